/*
 * Builds the date texts and one-line exam summaries printed on section and exam room sheets. Each
 * public function queries the teaching slots or the exam tables through gConnection, turns missing
 * facts into dotted placeholders and joins the result with label words from the current report's
 * texts. Those texts must therefore be loaded before the functions that add labels are called.
 * DongLichThi gives the section line and the exam room line the same layout, and NgayRpt formats
 * the dates for all of them.
 */
#include "timetable/ExamTexts.h"

#include "timetable/PeriodGrid.h"

#include "reports/ReportText.h"
#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/db/Value.h"

#include <QSet>
#include <QVector>

namespace modTKB {

namespace {

// Guards the choice of table and key column, which are inserted into the SQL text and cannot be
// bound as parameters.
bool attemptOk(int lanThi)
{
    return lanThi == 1 || lanThi == 2;
}

// Any attempt other than 1 maps to the second table, so callers test attemptOk first; the same
// holds for keyOf.
QString tableOf(int lanThi)
{
    return lanThi == 1 ? QStringLiteral("Phongthi1") : QStringLiteral("Phongthi2");
}

// The column has the same name in SinhvienLopHP and in the exam table, which lets the joins use it
// on both sides.
QString keyOf(int lanThi)
{
    return lanThi == 1 ? QStringLiteral("MaPT1") : QStringLiteral("MaPT2");
}

QString dateOf(const QString &sql, const db::Params &p)
{
    // MIN or MAX over no rows gives Null, which becomes an invalid date and so prints as the
    // dotted date.
    return NgayRpt(gConnection.scalar(sql, p).toDate());
}

QString startText(int gio, int phut)
{
    // Numbers are not padded: 7 and 5 give 7h5, 13 and 30 give 13h30.
    return QStringLiteral("%1h%2").arg(gio).arg(phut);
}

QString roomName(const QString &maPH)
{
    return gConnection.scalar(QStringLiteral("SELECT Tenphong FROM Phonghoc WHERE MaPH = ?"), {maPH}).toString();
}

// A value's key for counting distinct values the way GROUP BY does: Nulls
// together, texts without regard to case.
QString groupKey(const QVariant &v)
{
    // The control character keeps Null apart from an empty text, which would otherwise count as
    // the same value.
    return v.isNull() ? QStringLiteral("\x01") : db::Value(v).toString().toUpper();
}

} // namespace

QString NgayRpt(const QDate &d)
{
    return d.isValid() ? FormatNgayRpt(NgayText(d), true) : NgayTrongRpt();
}

// Inserts the facts exactly as given, so callers must already have replaced missing ones by
// placeholders.
QString DongLichThi(const QString &ngay, const QString &thoigian, const QString &gio, const QString &phong)
{
    return GetNoidungBC(QStringLiteral("ngaythi")) + QStringLiteral(": ") + ngay + QStringLiteral(" * ") +
           GetNoidungBC(QStringLiteral("thoigianthi")) + QStringLiteral(": ") + thoigian + QLatin1Char(' ') +
           GetNoidungBC(QStringLiteral("phut")) + QStringLiteral(", ") + GetNoidungBC(QStringLiteral("tu")) +
           QLatin1Char(' ') + gio + QStringLiteral(" * ") + GetNoidungBC(QStringLiteral("phongthi")) + QStringLiteral(": ") +
           phong;
}

QString NgayDauLopHP(const QString &maLHP)
{
    return dateOf(QStringLiteral("SELECT MIN(Ngay) FROM TKB WHERE MaLHP = ?"), {maLHP});
}

QString NgayCuoiLopHP(const QString &maLHP)
{
    return dateOf(QStringLiteral("SELECT MAX(Ngay) FROM TKB WHERE MaLHP = ?"), {maLHP});
}

QString NgayDauPhongthi(const QString &maPT, int lanThi)
{
    if (!attemptOk(lanThi))
        return NgayTrongRpt();
    // The subquery finds every section with a candidate in this exam room, so the date spans all
    // of them and not just one section. The column name is filled in by arg, the room code is
    // bound.
    return dateOf(QStringLiteral("SELECT MIN(Ngay) FROM TKB WHERE MaLHP IN (SELECT MaLHP FROM SinhvienLopHP WHERE %1 = ?)")
                      .arg(keyOf(lanThi)),
                  {maPT});
}

QString NgayCuoiPhongthi(const QString &maPT, int lanThi)
{
    if (!attemptOk(lanThi))
        return NgayTrongRpt();
    return dateOf(QStringLiteral("SELECT MAX(Ngay) FROM TKB WHERE MaLHP IN (SELECT MaLHP FROM SinhvienLopHP WHERE %1 = ?)")
                      .arg(keyOf(lanThi)),
                  {maPT});
}

QString LichThiLopHP(const QString &maLHP, int lanThi)
{
    // The section's exam rooms of the attempt: a fact is printed only when
    // every room agrees on it.
    struct Room {
        QVariant ngay, gio, phut, thoigian, maPH;
    };
    // Holds one entry per enrolled student with an exam room, so the same room is usually
    // repeated; the distinct counts below make the repeats harmless. An invalid attempt leaves it
    // empty and the line is all placeholders.
    QVector<Room> rooms;
    if (attemptOk(lanThi))
        gConnection.forEach(QStringLiteral("SELECT B.Ngay, B.Gio, B.Phut, B.Thoigian, B.MaPH FROM SinhvienLopHP A "
                                           "JOIN %1 B ON A.%2 = B.%2 WHERE A.MaLHP = ?")
                                .arg(tableOf(lanThi), keyOf(lanThi)),
                            {maLHP}, [&](const QSqlQuery &q) {
                                // A date that is Null or cannot be read becomes a Null variant, so
                                // all such rows count as one value.
                                rooms.append({db::Value(q.value(0)).toDate().isValid() ? QVariant(db::Value(q.value(0)).toDate())
                                                                                       : QVariant(),
                                              q.value(1), q.value(2), q.value(3), q.value(4)});
                            });
    // Counts the different keys over all rows. Each fact is judged by itself: two rooms with the
    // same date, start and length but different places print everything except the room.
    auto distinct = [&](auto key) {
        QSet<QString> seen;
        for (const Room &r : rooms)
            seen.insert(key(r));
        return seen.size();
    };
    const bool one = !rooms.isEmpty();
    QString ngay = NgayTrongRpt(), gio = QLatin1String(kThieuGio), thoigian = QLatin1String(kThieu),
            phong = QLatin1String(kThieu);
    // The Null test is still needed after the count, because rows that all lack a date also agree
    // on one value.
    if (one && distinct([](const Room &r) { return groupKey(r.ngay); }) == 1 && !rooms.first().ngay.isNull())
        ngay = NgayRpt(rooms.first().ngay.toDate());
    // The date is part of the key, so 7h30 on two different days counts as two starts and prints
    // the placeholder.
    if (one &&
        distinct([](const Room &r) { return groupKey(r.ngay) + '|' + groupKey(r.gio) + '|' + groupKey(r.phut); }) == 1 &&
        !rooms.first().gio.isNull() && !rooms.first().phut.isNull())
        gio = startText(rooms.first().gio.toInt(), rooms.first().phut.toInt());
    if (one && distinct([](const Room &r) { return groupKey(r.thoigian); }) == 1 && !rooms.first().thoigian.isNull())
        thoigian = QString::number(rooms.first().thoigian.toInt());
    if (one && distinct([](const Room &r) { return groupKey(r.maPH); }) == 1 && !rooms.first().maPH.isNull())
        phong = roomName(rooms.first().maPH.toString());
    return DongLichThi(ngay, thoigian, gio, phong);
}

QString LichThiPhongthi(const QString &maPT, int lanThi)
{
    if (!attemptOk(lanThi))
        return QString();
    const db::Recordset rs =
        gConnection.query(QStringLiteral("SELECT Ngay, Gio, Phut, Thoigian, MaPH FROM %1 WHERE %2 = ?").arg(tableOf(lanThi), keyOf(lanThi)),
                          {maPT});
    // A missing exam room gives the empty text, whereas a row with Null fields still gives a line
    // with placeholders.
    if (rs.rowCount() == 0)
        return QString();
    const db::Value gio = rs.at(0, 1), phut = rs.at(0, 2), thoigian = rs.at(0, 3), maPH = rs.at(0, 4);
    // The start needs both hour and minute; if either is Null the whole time is dotted.
    return DongLichThi(NgayRpt(rs.at(0, 0).toDate()), thoigian.isNull() ? QLatin1String(kThieu) : QString::number(thoigian.toInt()),
                       gio.isNull() || phut.isNull() ? QLatin1String(kThieuGio) : startText(gio.toInt(), phut.toInt()),
                       maPH.isNull() ? QLatin1String(kThieu) : roomName(maPH.toString()));
}

QString ThongtinBDLopHP(const QString &maLHP)
{
    QString periods = gConnection.scalar(QStringLiteral("SELECT Tongsotiet FROM LopHP WHERE MaLHP = ?"), {maLHP}).toString();
    // Covers both a section without a row and a Null period count.
    if (periods.isEmpty())
        periods = QLatin1String(kThieu);
    // The exam date of the first attempt only, when every room agrees on it.
    QSet<QString> dates;
    QDate date;
    gConnection.forEach(QStringLiteral("SELECT B.Ngay FROM SinhvienLopHP A JOIN Phongthi1 B ON A.MaPT1 = B.MaPT1 "
                                       "WHERE A.MaLHP = ?"),
                        {maLHP}, [&](const QSqlQuery &q) {
                            // Keeps the date of the last row read. It is used only when the set
                            // holds one key, and then every row has that same date.
                            date = db::Value(q.value(0)).toDate();
                            dates.insert(groupKey(date.isValid() ? QVariant(date) : QVariant()));
                        });
    // No rows, or differing dates, give the dotted date. If the single key stands for Null, date
    // is invalid and NgayRpt prints the dots as well.
    const QString exam = dates.size() == 1 ? NgayRpt(date) : NgayTrongRpt();
    return GetNoidungBC(QStringLiteral("sotiet")) + QStringLiteral(": ") + periods + QStringLiteral(" * ") +
           GetNoidungBC(QStringLiteral("tungay")) + QStringLiteral(": ") + NgayDauLopHP(maLHP) + QLatin1Char(' ') +
           GetNoidungBC(QStringLiteral("denngay")) + QStringLiteral(": ") + NgayCuoiLopHP(maLHP) + QStringLiteral(" * ") +
           GetNoidungBC(QStringLiteral("ngaythi")) + QStringLiteral(": ") + exam;
}

} // namespace modTKB
