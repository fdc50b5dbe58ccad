// The scholarship review of a class and the attendance of a section, read in a
// few queries, against the values asked one at a time as the windows describe
// them, on a generated institution: credits, the stored scholarship average,
// the low-mark lists, terms studied, awards and discipline of every student for
// a term and its school year; every attendance cell and total of a section for
// one week and for all its dates; both engines.
#include "attendance/modDiemdanh.h"
#include "attendance/modHocbong.h"

#include "gen/Generator.h"
#include "grades/modDiem.h"
#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/db/Recordset.h"
#include "shared/modGlobal.h"
#include "testkit/Guard.h"
#include "testkit/TestDb.h"
#include "timetable/PeriodGrid.h"
#include "timetable/SectionCounts.h"

namespace attendance_differential {

// The courses of one student with a first-attempt mark below 5, one query.
scholarship::LowMarks lowMarks(const QString &sv, const QString &code, const QString &column)
{
    // A year code is the first two characters of its terms' codes, so "12" takes in term "121"
    // through the substr condition, while a term code is compared whole.
    const bool year = scholarship::isYear(code);
    // The column name is put into the SQL text, so it must come from code; callers pass DHP1 or
    // CT1. A NULL mark fails the comparison and is not counted as low. NULLS FIRST is spelled out
    // because SQLite and PostgreSQL place NULLs differently by default, and A.MaLHP settles equal
    // times.
    const db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT Tenlop, MaHP, %1 FROM SinhvienLopHP A, LopHP B WHERE A.MaLHP = B.MaLHP AND MaSV = ? AND %2 "
                       "AND %1 < 5 ORDER BY Thoidiem NULLS FIRST, A.MaLHP")
            .arg(column, year ? QStringLiteral("substr(MaHK, 1, 2) = ?") : QStringLiteral("MaHK = ?")),
        {sv, code});
    scholarship::LowMarks out;
    // Looks up each course's Viettat with a separate query. The order of the rows matters, because
    // the list text is compared as well as the count.
    for (int r = 0; r < rs.rowCount(); ++r)
        out.add(rs.at(r, 0).toString(),
                modGlobal::GetFieldValue(QStringLiteral("Hocphan"), QStringLiteral("MaHP"), rs.at(r, 1).toString(),
                                         QStringLiteral("Viettat")),
                rs.at(r, 2).toFloat());
    return out;
}

// Flattens a row to one string, so that whole classes compare as string lists and a mismatch shows
// the values. The average is compared to two decimals, and a NULL average prints "-", which keeps
// it apart from 0.00.
QString row(const scholarship::Row &r)
{
    return QStringList{r.maSV,
                       QString::number(double(r.tcDangky)),
                       QString::number(double(r.tcMoi)),
                       r.dtbhb.isNull() ? QStringLiteral("-") : QString::number(r.dtbhb.toDouble(), 'f', 2),
                       QString::number(r.lowGrades.count),
                       r.lowGrades.list,
                       QString::number(r.lowExams.count),
                       r.lowExams.list,
                       r.soKy,
                       r.khenthuong,
                       r.kyluat}
        .join(QLatin1Char('|'));
}

// One student's row as the review asks for it, value by value.
QString reference(const scholarship::Row &listed, const QString &code)
{
    const bool year = scholarship::isYear(code);
    // Only the student's code is taken from the listed row. Every other value is worked out again,
    // so an error in the listing cannot carry over into the reference.
    const QString sv = listed.maSV;
    scholarship::Row r;
    r.maSV = sv;
    r.tcDangky = year ? modDiem::TongSotinchiNH(sv, code, false) : modDiem::TongSotinchiHK(sv, code, false);
    r.tcMoi = year ? modDiem::TongSotinchiNH(sv, code, true) : modDiem::TongSotinchiHK(sv, code, true);
    // These calls store the average in the summary table, and the query after them reads it back.
    // They must run first, since the test has set DTBHB to NULL by then.
    if (year)
        modDiem::TinhTBHocbongNH(sv, code);
    else
        modDiem::TinhTBHocbongHK(sv, code);
    r.dtbhb = gConnection
                  .scalar(year ? QStringLiteral("SELECT DTBHB FROM TongketNH WHERE MaSV = ? AND MaNH = ?")
                               : QStringLiteral("SELECT DTBHB FROM TongketHK WHERE MaSV = ? AND MaHK = ?"),
                          {sv, code})
                  .variant();
    r.lowGrades = lowMarks(sv, code, QStringLiteral("DHP1"));
    r.lowExams = lowMarks(sv, code, QStringLiteral("CT1"));
    // Without a first term there is nothing to count from, and soKy stays empty. Otherwise it
    // counts years or terms from MaHKdau to the code.
    const QString first = modGlobal::GetFieldValue(QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), sv, QStringLiteral("MaHKdau"));
    if (!first.isEmpty())
        r.soKy = QString::number(year ? modDiem::SonamGiua(first, code) : modDiem::SohockyGiua(first, code));
    r.khenthuong = year ? modDiem::DSKhenthuongNH(sv, code) : modDiem::DSKhenthuongHK(sv, code);
    r.kyluat = year ? modDiem::DSKyluatNH(sv, code) : modDiem::DSKyluatHK(sv, code);
    return row(r);
}

class Differential : public testkit::DbTest {
protected:
    void SetUp() override
    {
        testkit::DbTest::SetUp();
        if (HasFatalFailure())
            return;
        // The profile is global to the process, so it is saved before the data is generated, and
        // TearDown puts it back for the tests that follow.
        m_saved = profile();
        gen::Options o;
        // The size and seed are fixed, so that a failure can be repeated. The tests still find
        // their class, term and section by query and do not rely on particular generated codes.
        o.students = 300;
        o.seed = 17;
        gen::fill(conn(), o);
    }
    void TearDown() override
    {
        profile() = m_saved;
        testkit::DbTest::TearDown();
    }
    InstitutionProfile m_saved;
};

TEST_P(Differential, ClassReviewMatchesTheOneQueryReference)
{
    // Takes the class with the most first-attempt marks below 5, so that the low-mark lists have
    // something to compare. Ordering by S.MaL as well makes the choice definite when counts are
    // equal.
    const QString cls = conn()
                            .scalar(QStringLiteral("SELECT S.MaL FROM Sinhvien S JOIN SinhvienLopHP A ON S.MaSV = A.MaSV "
                                                   "WHERE A.DHP1 < 5 GROUP BY S.MaL ORDER BY count(*) DESC, S.MaL LIMIT 1"))
                            .toString();
    ASSERT_FALSE(cls.isEmpty());
    const QString term = conn()
                             .scalar(QStringLiteral("SELECT B.MaHK FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                                    "JOIN Sinhvien S ON A.MaSV = S.MaSV WHERE S.MaL = ? AND A.DHP1 < 5 "
                                                    "GROUP BY B.MaHK ORDER BY count(*) DESC, B.MaHK LIMIT 1"),
                                     {cls})
                             .toString();
    // The loop below cuts the year code from the first two characters of the term, for example
    // "12" from "121", which relies on a three-character term code.
    ASSERT_EQ(term.size(), 3);
    for (const QString &code : {term, term.left(2)}) {
        // The class is loaded and its rows flattened before the averages are cleared. The
        // reference then has to fill them itself and cannot pass by reading what this call stored.
        const QVector<scholarship::Row> rows = scholarship::loadClass(cls, code);
        ASSERT_FALSE(rows.isEmpty());
        QStringList fast, slow;
        int listed = 0;
        for (const scholarship::Row &r : rows) {
            fast << row(r);
            listed += r.lowGrades.count;
        }
        // The reference recomputes every average from nothing.
        testkit::seeded(conn(), scholarship::isYear(code) ? QStringLiteral("UPDATE TongketNH SET DTBHB = NULL WHERE MaNH = ?")
                                                          : QStringLiteral("UPDATE TongketHK SET DTBHB = NULL WHERE MaHK = ?"),
                                {code});
        for (const scholarship::Row &r : rows)
            slow << reference(r, code);
        // Guards against a comparison in which no student has a low grade and the lists agree only
        // because they are empty.
        EXPECT_GT(listed, 0) << code.toStdString();
        EXPECT_EQ(fast, slow) << code.toStdString();
    }
}

// Classes read together give each class's rows, in the order asked, and store
// the same averages as each class read alone.
TEST_P(Differential, ClassesReadTogetherMatchEachClassReadAlone)
{
    QStringList classes;
    // Sorted by size and not by code, so the two classes need not be in alphabetical order, and
    // results returned in another order than asked would show.
    conn().forEach(QStringLiteral("SELECT MaL FROM Sinhvien GROUP BY MaL ORDER BY count(*) DESC, MaL DESC LIMIT 2"), {},
                   [&](const QSqlQuery &q) { classes << q.value(0).toString(); });
    ASSERT_EQ(classes.size(), 2);
    db::Params params{classes.at(0), classes.at(1)};
    const QString term = conn()
                             .scalar(QStringLiteral("SELECT B.MaHK FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                                    "JOIN Sinhvien S ON A.MaSV = S.MaSV WHERE S.MaL IN (?, ?) AND A.DHP1 IS NOT NULL "
                                                    "GROUP BY B.MaHK ORDER BY count(*) DESC, B.MaHK LIMIT 1"),
                                     params)
                             .toString();
    ASSERT_EQ(term.size(), 3);
    for (const QString &code : {term, term.left(2)}) {
        const QString table = scholarship::isYear(code) ? QStringLiteral("TongketNH") : QStringLiteral("TongketHK");
        const QString key = scholarship::isYear(code) ? QStringLiteral("MaNH") : QStringLiteral("MaHK");
        // Wipes the averages for this code before each way of loading, so that stored() shows only
        // what that way has written.
        const auto clear = [&] {
            testkit::seeded(conn(), QStringLiteral("UPDATE %1 SET DTBHB = NULL WHERE %2 = ?").arg(table, key), {code});
        };
        // Reads every row for the code, not only those of the two classes, so an average written
        // for a student outside them would show up as a difference.
        const auto stored = [&] {
            QStringList out;
            conn().forEach(QStringLiteral("SELECT MaSV, DTBHB FROM %1 WHERE %2 = ? ORDER BY MaSV").arg(table, key), {code},
                           [&](const QSqlQuery &q) { out << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString(); });
            return out;
        };
        clear();
        const QVector<QVector<scholarship::Row>> together = scholarship::loadClasses(classes, code);
        const QStringList storedTogether = stored();
        // The result of the joint load has to be captured before this second clearing, which
        // prepares the table for the classes read alone.
        clear();
        ASSERT_EQ(together.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QStringList fast, alone;
            for (const scholarship::Row &r : together.at(i))
                fast << row(r);
            for (const scholarship::Row &r : scholarship::loadClass(classes.at(i), code))
                alone << row(r);
            EXPECT_FALSE(fast.isEmpty());
            EXPECT_EQ(fast, alone) << code.toStdString() << ' ' << classes.at(i).toStdString();
        }
        // Compared only after both classes have been loaded alone, because each of those loads
        // stores the averages of its own class.
        EXPECT_EQ(storedTogether, stored()) << code.toStdString();
    }
}

// One student's attendance line, cell by cell: the rows of each date in order
// of the part of the day, the totals of the week's rows or of every row.
QString attendanceReference(const QString &sv, const QString &maLHP, const QVector<QDate> &dates, const QDate &week)
{
    // An invalid week means all dates: the cells then cover every date passed in, and the totals
    // come from DemTietVang instead of the week query.
    QStringList cells;
    for (const QDate &d : dates) {
        QStringList tokens;
        // A morning row with 2 unexcused periods and an afternoon row with 1 excused give "S:2K
        // C:1P". The number is the stored Sotietvang, whereas the week totals below count the
        // period flags.
        gConnection.forEach(QStringLiteral("SELECT Buoi, Sotietvang, Phep FROM Diemdanh WHERE MaSV = ? AND MaLHP = ? AND Ngay = ? "
                                           "ORDER BY Buoi"),
                            {sv, maLHP, d}, [&](const QSqlQuery &q) {
                                const int b = q.value(0).toInt();
                                tokens << QStringLiteral("%1:%2%3")
                                              .arg(b == 0 ? QStringLiteral("S") : b == 1 ? QStringLiteral("C") : QStringLiteral("T"))
                                              .arg(q.value(1).toInt())
                                              .arg(q.value(2).toInt() == 1 ? QStringLiteral("P") : QStringLiteral("K"));
                            });
        cells << tokens.join(QLatin1Char(' '));
    }
    // Excused comes first, in the same order as the test appends totals.phep and totals.khong.
    for (int phep : {1, 0}) {
        if (!week.isValid()) {
            cells << QString::number(modTKB::DemTietVang(sv, maLHP, phep));
            continue;
        }
        int n = 0;
        // Both ends are included, so Monday to Monday plus 6 days is one full week. The timetable
        // is not consulted, and rows on days without a slot count too.
        gConnection.forEach(QStringLiteral("SELECT Tiet1, Tiet2, Tiet3, Tiet4, Tiet5, Tiet6 FROM Diemdanh WHERE MaSV = ? AND MaLHP = ? "
                                           "AND Phep = ? AND Ngay >= ? AND Ngay <= ?"),
                            {sv, maLHP, phep, week, week.addDays(6)}, [&](const QSqlQuery &q) {
                                for (int i = 0; i < 6; ++i)
                                    n += q.value(i).toInt() != 0 ? 1 : 0;
                            });
        cells << QString::number(n);
    }
    return sv + QLatin1Char('|') + cells.join(QLatin1Char('|'));
}

TEST_P(Differential, SectionAttendanceMatchesTheCellByCellReference)
{
    const QString section =
        conn().scalar(QStringLiteral("SELECT MaLHP FROM Diemdanh GROUP BY MaLHP ORDER BY count(*) DESC, MaLHP LIMIT 1")).toString();
    ASSERT_FALSE(section.isEmpty());
    // The week of the section's most absences, and every date.
    const QDate busiest = db::Value(conn().scalar(QStringLiteral("SELECT Ngay FROM Diemdanh WHERE MaLHP = ? GROUP BY Ngay "
                                                                 "ORDER BY count(*) DESC, Ngay LIMIT 1"),
                                                  {section}))
                              .toDate();
    ASSERT_TRUE(busiest.isValid());
    // dayOfWeek() is 1 for Monday, so a Wednesday goes back 3 - 1 = 2 days. The second, invalid
    // date asks for the whole section.
    for (const QDate &week : {busiest.addDays(-(busiest.dayOfWeek() - 1)), QDate()}) {
        const attendance::SectionSheet sheet = attendance::loadSection(section, week);
        QVector<QDate> dates;
        conn().forEach(QStringLiteral("SELECT DISTINCT Ngay FROM TKB WHERE MaLHP = ? ORDER BY Ngay"), {section},
                       [&](const QSqlQuery &q) {
                           const QDate d = db::Value(db::Connection::dateValue(q.value(0))).toDate();
                           // The week is applied here and not in the query, so this list of dates
                           // is worked out separately from the filter in loadSection.
                           if (!week.isValid() || (d >= week && d <= week.addDays(6)))
                               dates << d;
                       });
        EXPECT_EQ(sheet.dates, dates);
        QStringList fast, slow;
        int marked = 0;
        for (const attendance::StudentLine &s : sheet.students) {
            QStringList cells;
            for (const QDate &d : sheet.dates) {
                // A date without absences gives an empty text, matching the empty cell the
                // reference builds when its query finds no row.
                cells << s.texts.value(d);
                marked += s.texts.value(d).isEmpty() ? 0 : 1;
            }
            cells << QString::number(s.totals.phep) << QString::number(s.totals.khong);
            fast << s.maSV + QLatin1Char('|') + cells.join(QLatin1Char('|'));
            slow << attendanceReference(s.maSV, section, dates, week);
        }
        // The reference is computed only for the students the sheet lists, so a student left out
        // would go unnoticed in the comparison below. The count against the enrolments catches
        // that.
        EXPECT_EQ(int(sheet.students.size()),
                  conn().scalar(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE MaLHP = ?"), {section}).toInt());
        EXPECT_GT(marked, 0);
        EXPECT_EQ(fast, slow);
    }
}

CAD_DB_TEST(Differential);

} // namespace attendance_differential
