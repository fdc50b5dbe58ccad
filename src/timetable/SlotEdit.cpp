/*
 * Saves, deletes and copies the timetable slots of a course section and keeps the section's own
 * summary of them in step. Saves, deletes and week copies run through db::lockedWrite with two
 * callbacks: the first rereads the stored slots and throws recordsave::Stale when they differ from
 * what the window loaded, the second writes. Snapshots from slotSnapshot and weekSlots have the
 * same keys and value types, which is what makes that comparison work. After the slot rows change,
 * LopHP is refreshed from them inside the same write.
 */
#include "timetable/SlotEdit.h"

#include "timetable/Clash.h"
#include "timetable/PeriodGrid.h"
#include "timetable/SectionCounts.h"
#include "timetable/SlotLock.h"
#include "timetable/WeekCopy.h"
#include "timetable/WeekQueries.h"

#include "shared/RecordSave.h"
#include "shared/RecordText.h"
#include "shared/db/OwnerLock.h"
#include "shared/db/LockedWrite.h"
#include "shared/db/Recordset.h"
#include "shared/db/Value.h"
#include "shared/modHethong.h"

#include <QSqlQuery>

namespace timetable {

QString LogSlot()
{
    return QStringLiteral("Chi tiết TKB tuần");
}

QString LogWeek()
{
    return QStringLiteral("Thời khóa biểu");
}

namespace {

// The parts of a LopHP row that the checks and the log need. The strings stay empty when the
// section has no row, and tongsotiet keeps the raw value so that planned() can tell a number from
// an unset one.
struct Section {
    QString tenlop, maGV, maNLHP;
    db::Value tongsotiet;
};

Section sectionOf(const QString &maLHP)
{
    Section s;
    const db::Recordset rs =
        gConnection.query(QStringLiteral("SELECT Tenlop, MaGV, MaNLHP, Tongsotiet FROM LopHP WHERE MaLHP = ?"), {maLHP});
    if (rs.rowCount() > 0) {
        s.tenlop = rs.at(0, 0).toString();
        s.maGV = rs.at(0, 1).toString();
        s.maNLHP = rs.at(0, 2).toString();
        s.tongsotiet = rs.at(0, 3);
    }
    return s;
}

// The planned periods read as a number; a section without one has none to place.
int planned(const Section &s)
{
    // A fraction is cut off, not rounded: 45.5 planned periods count as 45.
    bool ok = false;
    const double n = s.tongsotiet.toDouble(&ok);
    return ok ? int(n) : 0;
}

// Gives the section name, the date, the first period and the number of periods in brackets, so a
// slot of 3 periods from period 7 ends in "- 7 (3)".
QString logNote(const QString &tenlop, const SlotKey &k, int sotiet)
{
    return tenlop + QStringLiteral(" - ") + modTKB::NgayText(k.ngay) + QStringLiteral(" - ") + QString::number(k.tiet) +
           QStringLiteral(" (") + QString::number(sotiet) + QLatin1Char(')');
}

// A write of a section's slots: its timetable, its attendance and the
// section's own summary of them, under the section's lock (and what a
// placement's checks read).
db::WritePlan slotsPlan(const QString &what, const QString &maLHP, std::optional<db::Placement> placement = std::nullopt)
{
    const QStringList section{maLHP};
    return {what,
            {{QStringLiteral("TKB"), section}, {QStringLiteral("Diemdanh"), section}, {QStringLiteral("LopHP"), section}},
            {},
            std::move(placement)};
}

// Must run after the slot rows are written and inside the same write: the timetable text is
// rebuilt from the TKB rows as they stand at that moment.
void updateSection(const QString &maLHP)
{
    CapnhatTKBLopHP(maLHP);
    modTKB::CapnhatTuanhoc(maLHP);
}

} // namespace

SlotCheck checkSlot(const SlotKey &k, const SlotEntry &e, bool studentsAccepted)
{
    // The checks that need only the entry come first, so an incomplete entry is refused before any
    // query runs. The order matters beyond that, because only the first failure is reported.
    if (e.maPH.isEmpty())
        return {SlotCheck::Room, QStringLiteral("Chưa chọn phòng học.")};
    if (e.sotiet < 1)
        return {SlotCheck::Periods, QStringLiteral("Chưa chọn số tiết học.")};
    if (e.sotiet > e.sotietTrong)
        return {SlotCheck::TooMany, QStringLiteral("Số tiết vượt quá số tiết trống.")};

    const Section s = sectionOf(k.maLHP);
    const QString ngay = modTKB::NgayText(k.ngay);
    // Names the slot being replaced, so that saving a slot again over its own periods does not
    // clash with itself.
    Exclude ex;
    ex.maLHP = k.maLHP;
    ex.ngay = k.ngay;
    ex.tiet = k.tiet;
    // A section without a teacher has no teacher to clash with.
    const QString t = s.maGV.isEmpty() ? QString() : modTKB::KiemtraTrungGV(s.maGV, ngay, k.tiet, e.sotiet, ex);
    const QString r = modTKB::KiemtraTrungPH(e.maPH, ngay, k.tiet, e.sotiet, ex);
    // Teacher and room clashes are reported together, teacher first. Either half may be empty, in
    // which case the text begins or ends with the line break.
    if (!t.isEmpty() || !r.isEmpty())
        return {SlotCheck::TeacherRoom, t + QStringLiteral("\r\n") + r};
    const QString g = modTKB::KiemtraTrungNhomLHP(s.maNLHP, k.maLHP, ngay, k.tiet, e.sotiet, ex);
    if (!g.isEmpty())
        return {SlotCheck::Group, g};
    // Only this check can be waived by the user. The total below is still tested after the student
    // clashes were accepted.
    if (!studentsAccepted) {
        const QString sv = modTKB::KiemtraTrungDSSV(k.maLHP, ngay, k.tiet, e.sotiet, ex);
        if (!sv.isEmpty())
            return {SlotCheck::Students, QStringLiteral("Bạn có chấp nhận lưu dữ liệu không ?\r\n") + sv};
    }
    // The stored slot with this key is left out of the sum because the entry takes its place. With
    // 45 periods planned and 42 in the other slots, an entry of 3 gives 45 and passes, while 4
    // gives 46 and is stopped.
    const int others = gConnection
                           .scalar(QStringLiteral("SELECT SUM(Sotiet) FROM TKB WHERE MaLHP = ? AND NOT (Ngay = ? AND Tiet = ?)"),
                                   {k.maLHP, k.ngay, k.tiet})
                           .toInt();
    if (planned(s) < others + e.sotiet)
        return {SlotCheck::Total, QStringLiteral("Nhân bản vượt tổng số tiết.")};
    return {};
}

// The keys and conversions here must match those in weekSlots, since snapshots from both are
// compared with each other.
recordsave::Snapshot slotSnapshot(const SlotKey &k)
{
    recordsave::Snapshot out;
    const db::Recordset rs = gConnection.query(QStringLiteral("SELECT MaPH, Sotiet, Ghichu FROM TKB WHERE MaLHP = ? AND Ngay = ? AND Tiet = ?"),
                                               {k.maLHP, k.ngay, k.tiet});
    if (rs.rowCount() > 0) {
        out.insert(QStringLiteral("MaPH"), rs.at(0, 0).toString());
        out.insert(QStringLiteral("Sotiet"), rs.at(0, 1).toInt());
        out.insert(QStringLiteral("Ghichu"), rs.at(0, 2).toString());
    }
    return out;
}

namespace {

// The slot is stored as the editor loaded it: none in add mode, else the same row.
void requireSlotAsLoaded(const SlotKey &k, const recordsave::Snapshot &loaded)
{
    const recordsave::Snapshot now = slotSnapshot(k);
    // An empty snapshot stands for "no slot". Loaded but gone is reported as Deleted; empty when
    // loaded but stored now falls through to the size test, 3 values against 0, and is reported as
    // Changed. Empty on both sides passes, which is the normal case for a new slot.
    if (!loaded.isEmpty() && now.isEmpty())
        throw recordsave::Stale(recordsave::Stale::Deleted, k.maLHP);
    bool same = now.size() == loaded.size();
    for (auto it = now.cbegin(); same && it != now.cend(); ++it)
        same = recordsave::comparable(loaded.value(it.key())) == recordsave::comparable(it.value());
    if (!same)
        throw recordsave::Stale(recordsave::Stale::Changed, k.maLHP);
}

} // namespace

SlotCheck saveSlot(const SlotKey &k, const SlotEntry &e, bool studentsAccepted, const recordsave::Snapshot &loaded)
{
    // Both are filled by the first callback and used by the second, and c is also the result, so
    // they have to outlive the two callbacks.
    Section s;
    SlotCheck c;
    const db::WritePlan plan = slotsPlan(QStringLiteral("timetable slot"), k.maLHP, sectionSlots(gConnection, k.maLHP, {e.maPH}));
    db::lockedWrite(
        gConnection, plan,
        [&] {
            // A section deleted since the editor opened takes no slot.
            recordsave::requireParents(gConnection, {{QStringLiteral("LopHP"), QStringLiteral("MaLHP"), k.maLHP,
                                                      QStringLiteral("Lớp học phần ") + k.maLHP}});
            s = sectionOf(k.maLHP);
            requireSlotAsLoaded(k, loaded);
            // Callers may have run checkSlot before, but that answer can be outdated by now. This
            // run decides, on data read under the lock.
            c = checkSlot(k, e, studentsAccepted);
        },
        [&] {
            // A failed check is not an error: the callback ends without writing and the caller
            // receives the reason in the result.
            if (c.stop != SlotCheck::None)
                return;
            // Delete and insert serve both a new slot and a changed one, as the delete matches no
            // row for a new key. Only this key is replaced, so a slot stored under another date or
            // first period is left alone.
            gConnection.exec(QStringLiteral("DELETE FROM TKB WHERE MaLHP = ? AND Ngay = ? AND Tiet = ?"), {k.maLHP, k.ngay, k.tiet});
            const QVariant note = e.ghichu.trimmed().isEmpty() ? QVariant() : QVariant(e.ghichu);
            gConnection.exec(QStringLiteral("INSERT INTO TKB (MaLHP, Ngay, Tiet, MaPH, Sotiet, Ghichu) VALUES (?, ?, ?, ?, ?, ?)"),
                             {k.maLHP, k.ngay, k.tiet, e.maPH, e.sotiet, note});
            updateSection(k.maLHP);
            modHethong::GhiNhatky(LogSlot(), QStringLiteral("Lưu"), logNote(s.tenlop, k, e.sotiet));
        });
    return c;
}

namespace {

// Deletes the stored slot; the attendance of its part of the day goes with it
// only when no other slot of the section is left in that part on that date,
// otherwise only its periods are unticked.
void removeSlot(const SlotKey &k)
{
    const int buoi = modTKB::BuoiCuaTiet(k.tiet);
    const int dau = modTKB::TietDauBuoi(buoi), cuoi = modTKB::TietCuoiBuoi(buoi);
    // The stored length has to be read before the row is deleted, because it decides which
    // attendance periods are unticked further down.
    const db::Value stored =
        gConnection.scalar(QStringLiteral("SELECT Sotiet FROM TKB WHERE MaLHP = ? AND Ngay = ? AND Tiet = ?"), {k.maLHP, k.ngay, k.tiet});
    gConnection.exec(QStringLiteral("DELETE FROM TKB WHERE MaLHP = ? AND Ngay = ? AND Tiet = ?"), {k.maLHP, k.ngay, k.tiet});
    // Counted after the delete, so the removed slot is not among those found.
    const bool othersLeft = gConnection
                                .scalar(QStringLiteral("SELECT COUNT(*) FROM TKB WHERE MaLHP = ? AND Ngay = ? AND Tiet >= ? AND Tiet <= ?"),
                                        {k.maLHP, k.ngay, dau, cuoi})
                                .toInt() > 0;
    if (!othersLeft) {
        gConnection.exec(QStringLiteral("DELETE FROM Diemdanh WHERE MaLHP = ? AND Ngay = ? AND Buoi = ?"), {k.maLHP, k.ngay, buoi});
        return;
    }
    // Another slot of the part keeps its attendance: only the deleted
    // periods are unticked, and the count of periods missed follows.
    const int last = std::min(cuoi, k.tiet + std::max(1, stored.toInt()) - 1);
    QStringList sets;
    for (int t = k.tiet; t <= last; ++t)
        sets << QStringLiteral("Tiet%1 = 0").arg(t - dau + 1); // Tiet1..Tiet6, from the period grid
    if (sets.isEmpty())
        return;
    gConnection.exec(QStringLiteral("UPDATE Diemdanh SET %1 WHERE MaLHP = ? AND Ngay = ? AND Buoi = ?").arg(sets.join(QStringLiteral(", "))),
                     {k.maLHP, k.ngay, buoi});
    // A separate statement, because in standard SQL the right-hand sides of an UPDATE see the
    // values from before it. Joined to the one above, the sum would still count the periods just
    // unticked.
    gConnection.exec(QStringLiteral("UPDATE Diemdanh SET Sotietvang = COALESCE(Tiet1, 0) + COALESCE(Tiet2, 0) + "
                                    "COALESCE(Tiet3, 0) + COALESCE(Tiet4, 0) + COALESCE(Tiet5, 0) + COALESCE(Tiet6, 0) "
                                    "WHERE MaLHP = ? AND Ngay = ? AND Buoi = ?"),
                     {k.maLHP, k.ngay, buoi});
}

} // namespace

// The sotiet passed in goes only into the log note; the periods actually removed are taken from
// the stored row.
void deleteSlot(const SlotKey &k, int sotiet, const recordsave::Snapshot &loaded)
{
    const Section s = sectionOf(k.maLHP);
    const auto recheck = [&] { requireSlotAsLoaded(k, loaded); };
    db::lockedWrite(gConnection, slotsPlan(QStringLiteral("timetable slot delete"), k.maLHP), recheck, [&] {
        removeSlot(k);
        updateSection(k.maLHP);
        modHethong::GhiNhatky(LogSlot(), QStringLiteral("Xóa"), logNote(s.tenlop, k, sotiet));
    });
}

QString phongTruoc(const SlotKey &k)
{
    // Only the date is bounded, so a slot later on the same day counts too and, having the higher
    // period, comes first.
    const db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT MaPH FROM TKB WHERE MaLHP = ? AND Ngay <= ? ORDER BY Ngay DESC, Tiet DESC"), {k.maLHP, k.ngay});
    return rs.rowCount() > 0 ? rs.at(0, 0).toString() : QString();
}

QVector<QDate> termWeeks(const QString &maLHP)
{
    const QString maHK = gConnection.scalar(QStringLiteral("SELECT MaHK FROM LopHP WHERE MaLHP = ?"), {maLHP}).toString();
    QDate start, end;
    // The level comes from the four characters of the section code that start at index 6; it
    // selects which start and end dates of the term apply.
    modTKB::KhoangHocky(maHK, GetBacDTHP(maLHP.mid(6, 4)), start, end);
    QVector<QDate> weeks;
    for (const modTKB::WeekItem &w : modTKB::TuanHocky(start, end, QDate::currentDate()).items)
        weeks << w.first;
    return weeks;
}

QString tkbText(const QString &maLHP)
{
    struct Slot {
        QDate ngay;
        int tiet, sotiet;
        QString phong;
    };
    QVector<Slot> meetings;
    // The left join keeps a slot whose room has no Phonghoc row; it is then shown without a room
    // name. The order by date and period is also the order of the parts in the text.
    gConnection.forEach(QStringLiteral("SELECT A.Ngay, A.Tiet, A.Sotiet, B.Tenphong FROM TKB A LEFT JOIN Phonghoc B ON B.MaPH = A.MaPH "
                                       "WHERE A.MaLHP = ? ORDER BY A.Ngay, A.Tiet"),
                        {maLHP}, [&](const QSqlQuery &q) {
                            meetings.append({db::Value(q.value(0)).toDate(), q.value(1).toInt(), q.value(2).toInt(),
                                          q.value(3).toString()});
                        });
    if (meetings.isEmpty())
        return {};
    // Stops at the first week with a slot, so later weeks never show in the text. A slot of 3
    // periods from 7 is written as (7-9). Slots that all lie outside the term's weeks give an
    // empty text.
    for (const QDate &w : termWeeks(maLHP)) {
        QStringList parts;
        for (const Slot &s : std::as_const(meetings))
            if (s.ngay >= w && s.ngay <= w.addDays(6))
                parts << modTKB::TenThuNgan(s.ngay) + QLatin1Char('(') + QString::number(s.tiet) + QLatin1Char('-') +
                             QString::number(s.tiet + s.sotiet - 1) + QLatin1Char(')') + s.phong;
        if (!parts.isEmpty())
            return parts.join(QLatin1Char(','));
    }
    return {};
}

void CapnhatTKBLopHP(const QString &maLHP)
{
    const QString text = tkbText(maLHP);
    gConnection.exec(QStringLiteral("UPDATE LopHP SET TKB = ? WHERE MaLHP = ?"), {text.isEmpty() ? QVariant() : QVariant(text), maLHP});
}

QVector<ShownSlot> weekSlots(const QString &maLHP, const QDate &first)
{
    QVector<ShownSlot> out;
    // The upper bound is exclusive, giving exactly seven days. The sort order is needed too:
    // requireWeekAsShown compares two such lists position by position.
    gConnection.forEach(QStringLiteral("SELECT Ngay, Tiet, MaPH, Sotiet, Ghichu FROM TKB WHERE MaLHP = ? AND Ngay >= ? AND Ngay < ? "
                                       "ORDER BY Ngay, Tiet"),
                        {maLHP, first, first.addDays(7)}, [&](const QSqlQuery &q) {
                            ShownSlot slot;
                            slot.key = {maLHP, db::Value(q.value(0)).toDate(), q.value(1).toInt()};
                            // As slotSnapshot reads one slot.
                            slot.loaded.insert(QStringLiteral("MaPH"), q.value(2).toString());
                            slot.loaded.insert(QStringLiteral("Sotiet"), q.value(3).toInt());
                            slot.loaded.insert(QStringLiteral("Ghichu"), q.value(4).toString());
                            out << slot;
                        });
    return out;
}

namespace {

// Under the section's lock: the week holds the slots shown, each as shown,
// and no other.
void requireWeekAsShown(const QString &maLHP, const QDate &first, const QVector<ShownSlot> &shown)
{
    const QVector<ShownSlot> now = weekSlots(maLHP, first);
    // The sizes are compared first, which also keeps shown.at(i) within range in the loop.
    bool same = now.size() == shown.size();
    for (qsizetype i = 0; same && i < now.size(); ++i) {
        const ShownSlot &a = now.at(i), &b = shown.at(i);
        same = a.key.ngay == b.key.ngay && a.key.tiet == b.key.tiet && a.loaded.keys() == b.loaded.keys();
        for (auto it = a.loaded.cbegin(); same && it != a.loaded.cend(); ++it)
            same = recordsave::comparable(it.value()) == recordsave::comparable(b.loaded.value(it.key()));
    }
    if (!same)
        throw recordsave::Stale(recordsave::Stale::Changed, maLHP);
}

} // namespace

void deleteWeek(const QString &maLHP, const QString &weekCaption, const QVector<ShownSlot> &shown)
{
    const Section s = sectionOf(maLHP);
    // Every slot shown is stored as shown; a slot placed since stays.
    const auto recheck = [&] {
        for (const ShownSlot &slot : shown)
            requireSlotAsLoaded(slot.key, slot.loaded);
    };
    db::lockedWrite(gConnection, slotsPlan(QStringLiteral("timetable week delete"), maLHP), recheck, [&] {
        // Slots go one at a time, so two in the same part of a day work out: the first removal
        // only unticks its periods, the second finds no slot left and deletes the attendance rows.
        for (const ShownSlot &slot : shown)
            removeSlot(slot.key);
        updateSection(maLHP);
        modHethong::GhiNhatky(LogWeek(), QStringLiteral("Xóa tuần"), weekCaption + QStringLiteral(" - ") + s.tenlop);
    });
}

int pasteBudget(const QString &maLHP, const QDate &source)
{
    // With 45 planned, 40 placed and 9 in the source week, the budget is min(5, 9) = 5. It is
    // negative when more periods are placed than planned.
    const int left = planned(sectionOf(maLHP)) - modTKB::TongSotietLopHP(maLHP);
    const int week = modTKB::SotietTuan(maLHP, modTKB::NgayText(source));
    return std::min(left, week);
}

QStringList pasteWeek(const QString &maLHP, const QDate &source, const QDate &target, int budget, const QVector<ShownSlot> &shown)
{
    QStringList warnings;
    // The budget shown was read before: what is left is read again under the copy's lock.
    db::lockedWrite(
        gConnection, slotsPlan(QStringLiteral("timetable week paste"), maLHP, weekCopyPlacement(gConnection, maLHP, source)),
        [&] {
            // The target week is checked here, since it is the one written to, whereas
            // copyToLaterWeeks checks its source week.
            requireWeekAsShown(maLHP, target, shown);
            // The budget can only shrink: if the window showed 9 but 5 are left now, 5 is used.
            budget = std::min(budget, pasteBudget(maLHP, source));
        },
        [&] {
            warnings = copyWeek(gConnection, maLHP, source, target, budget).warnings;
            updateSection(maLHP);
        });
    return warnings;
}

LaterWeeks copyToLaterWeeks(const QString &maLHP, const QDate &source, const QDate &last, const QVector<ShownSlot> &shown)
{
    LaterWeeks r;
    int left = 0, week = 0;
    db::lockedWrite(
        gConnection, slotsPlan(QStringLiteral("timetable later weeks"), maLHP, weekCopyPlacement(gConnection, maLHP, source)),
        [&] {
            requireWeekAsShown(maLHP, source, shown);
            // The total and both limits are read under the lock, so they still hold when the copy
            // below uses them.
            r.total = planned(sectionOf(maLHP));
            left = r.total - modTKB::TongSotietLopHP(maLHP);
            week = modTKB::SotietTuan(maLHP, modTKB::NgayText(source));
        },
        [&] {
            QVector<QDate> targets;
            // Steps by whole weeks from the source, which is itself left out. A source on the 2nd
            // with last on the 23rd gives the 9th, 16th and 23rd; there are no targets when last
            // is less than a week away.
            for (QDate t = source.addDays(7); t <= last; t = t.addDays(7))
                targets << t;
            r.warnings = copyWeeks(gConnection, maLHP, source, targets, left, week).warnings;
            modTKB::CapnhatTuanhoc(maLHP);
        });
    // Counted from the stored slots after the write, so it includes those placed before the copy.
    r.placed = modTKB::TongSotietLopHP(maLHP);
    return r;
}

} // namespace timetable
