#include "timetable/WeekView.h"

#include "timetable/PeriodGrid.h"

#include "shared/db/CodeList.h"

#include <QSet>
#include <QStringBuilder>
#include <algorithm>
#include <optional>

namespace timetable {

quint32 DoiMau(quint32 mau)
{
    if (mau == kMauCam)
        return kMauXanh;
    if (mau == kMauXanh)
        return kMauCam;
    return 0;
}

quint32 MauTiet(int tiet)
{
    return modTKB::BuoiCuaTiet(tiet) == 1 ? kMauXam : kMauTrang;
}

namespace {

QString lookup(const QHash<QString, QString> &h, const QString &code)
{
    return h.value(code.toUpper());
}

// Code and name pairs of a fixed table for the codes asked about.
void readNames(db::Connection &c, const char *sql, const char *column, const QSet<QString> &codes,
               QHash<QString, QString> &out)
{
    if (codes.isEmpty())
        return;
    db::Params p;
    const QString in = db::codelist::in(c, QLatin1String(column), QStringList(codes.begin(), codes.end()), p);
    c.forEach(QLatin1String(sql) + in, p,
              [&](const QSqlQuery &q) { out.insert(q.value(0).toString().toUpper(), q.value(1).toString()); });
}

// The course of an exam room: characters 4 to 7 of its code.
QString examCourse(const Busy &b)
{
    return b.maPT.mid(3, 4);
}

Owner ownerOf(WeekOf kind)
{
    switch (kind) {
    case WeekOf::Section:
        return Owner::Section;
    case WeekOf::Teacher:
        return Owner::Teacher;
    case WeekOf::Student:
        return Owner::Student;
    case WeekOf::Room:
        return Owner::Room;
    }
    return Owner::Teacher;
}

// dayText: the text of the slot's date, made once for its day.
QString slotKey(const Busy &b, const QString &dayText)
{
    return b.maLHP % QLatin1Char('$') % dayText % QLatin1Char('$') % QString::number(b.tiet);
}

WeekBlock block(WeekOf kind, const Busy &b, const WeekNames &n, int day, const QString &dayText)
{
    WeekBlock w;
    w.day = day;
    w.tiet = b.tiet;
    w.sotiet = b.sotiet;
    // A meeting stored with no periods still shows on one row.
    w.rows = std::max(1, b.sotiet);
    if (b.isExam()) {
        w.lines[0] = QStringLiteral("Thi ") % n.course(examCourse(b));
        w.lines[1] = n.room(b.maPH) % QStringLiteral(" (") % b.phongthi % QLatin1Char(')');
        w.lines[2] = b.coGio ? modTKB::KhoangGio(b.gio, b.phut, b.thoigian) : QString();
        w.key = b.maPT % QLatin1Char('$') % QString::number(b.attempt);
    } else {
        w.lines[0] = b.tenlop % QStringLiteral(" (") % QString::number(b.sotiet) % QStringLiteral("t)");
        switch (kind) {
        case WeekOf::Section:
        case WeekOf::Student:
            w.lines[1] = n.room(b.maPH);
            w.lines[2] = n.teacher(b.maGV);
            break;
        case WeekOf::Teacher:
            w.lines[1] = n.room(b.maPH);
            w.lines[2] = n.course(b.maHP);
            break;
        case WeekOf::Room:
            w.lines[1] = n.teacher(b.maGV);
            w.lines[2] = n.course(b.maHP);
            break;
        }
        w.key = slotKey(b, dayText);
    }
    for (int i = 1; i < 3; ++i)
        if (b.sotiet <= i)
            w.lines[i].clear();
    return w;
}

// Class before a first-attempt sitting before a second-attempt one at the
// same first period, then by code, as the scan of a day meets them.
bool scanOrder(const Busy *a, const Busy *b)
{
    if (a->tiet != b->tiet)
        return a->tiet < b->tiet;
    if (a->attempt != b->attempt)
        return a->attempt < b->attempt;
    return (a->isExam() ? a->maPT : a->maLHP).compare(b->isExam() ? b->maPT : b->maLHP, Qt::CaseInsensitive) < 0;
}

} // namespace

WeekNames WeekNames::load(db::Connection &c, const Occupancy &o)
{
    QSet<QString> rooms, courses, teachers;
    // An owner's items mostly repeat the code before them (a room's own
    // code, a section's slots in a row): only a changed code is hashed.
    const auto insert = [](QSet<QString> &set, std::optional<QString> &last, const QString &code) {
        if (last == code)
            return;
        last = code;
        set.insert(code);
    };
    for (const QString &owner : o.owners()) {
        std::optional<QString> room, course, teacher;
        for (const Busy &b : o.of(owner)) {
            if (!b.maPH.isEmpty())
                insert(rooms, room, b.maPH);
            if (b.isExam()) {
                insert(courses, course, examCourse(b));
                continue;
            }
            if (!b.maHP.isEmpty())
                insert(courses, course, b.maHP);
            if (!b.maGV.isEmpty())
                insert(teachers, teacher, b.maGV);
        }
    }
    WeekNames n;
    readNames(c, "SELECT MaPH, Tenphong FROM Phonghoc WHERE ", "MaPH", rooms, n.rooms);
    readNames(c, "SELECT MaHP, Viettat FROM Hocphan WHERE ", "MaHP", courses, n.courses);
    readNames(c, "SELECT MaGV, Viettat FROM Giaovien WHERE ", "MaGV", teachers, n.teachers);
    return n;
}

QString WeekNames::room(const QString &maPH) const { return lookup(rooms, maPH); }
QString WeekNames::course(const QString &maHP) const { return lookup(courses, maHP); }
QString WeekNames::teacher(const QString &maGV) const { return lookup(teachers, maGV); }

Occupancy loadWeeks(db::Connection &c, WeekOf kind, const QString &code, const QDate &from, const QDate &to)
{
    if (code.isEmpty())
        return {};
    return Occupancy::load(c, Request::view(ownerOf(kind), QStringList{code}, from, to));
}

WeekView layoutWeek(WeekOf kind, const Occupancy &o, const WeekNames &names, const QString &code, const QDate &first)
{
    WeekView v;
    v.first = first;
    for (int day = 0; day < 7; ++day) {
        const int col = day + 2; // grid column of the day
        const QDate date = first.addDays(day);
        QVector<const Busy *> items = o.on(code, date);
        if (items.isEmpty())
            continue;
        std::stable_sort(items.begin(), items.end(), scanOrder);
        const QString dayText = modTKB::NgayText(date);
        if (kind == WeekOf::Section) {
            // Every slot of the section in period order, colours in turn.
            quint32 colour = col % 2 ? kMauCam : kMauXanh;
            for (const Busy *b : std::as_const(items)) {
                colour = DoiMau(colour);
                WeekBlock w = block(kind, *b, names, day, dayText);
                w.colour = colour;
                v.blocks.append(std::move(w));
            }
            continue;
        }
        // Each part of the day is scanned from its first period: a meeting
        // starting inside one already placed, or at the same period after a
        // class or an earlier attempt, is passed over.
        quint32 colour = col % 2 ? kMauCam : kMauXanh;
        for (int buoi = 0; buoi < 3; ++buoi) {
            int p = modTKB::TietDauBuoi(buoi);
            for (const Busy *b : std::as_const(items)) {
                if (modTKB::BuoiCuaTiet(b->tiet) != buoi || b->tiet < p)
                    continue;
                WeekBlock w = block(kind, *b, names, day, dayText);
                w.colour = colour;
                p = b->tiet + w.rows;
                v.blocks.append(std::move(w));
                colour = DoiMau(colour);
            }
        }
    }
    return v;
}

WeekView buildWeek(db::Connection &c, WeekOf kind, const QString &code, const QDate &first)
{
    const Occupancy o = loadWeeks(c, kind, code, first, first.addDays(6));
    return layoutWeek(kind, o, WeekNames::load(c, o), code, first);
}

} // namespace timetable
