// The opening forecast and the registration statistics, computed on records
// read once, against the counts made query by query as the windows describe
// them, on a generated course year.
#include "curriculum/RuleChecks.h"
#include "gen/Generator.h"
#include "grades/modDiem.h"
#include "registration/modThongkeDK.h"
#include "shared/db/CodeList.h"
#include "shared/db/Recordset.h"
#include "shared/modGlobal.h"
#include "students/StudentList.h"
#include "testkit/TestDb.h"

#include <QSet>

namespace {

// Computes every expected figure with plain queries and per-student rule calls, then compares it
// with what DuBaoMolop and ThongkeDangky return for the same classes and term. The helpers read
// the database afresh on each call and share no state. Results are matched by position, so the
// ORDER BY of the course, class and student queries is part of what is checked, and a changed
// order there shows up as wrong rows.
class ForecastDifferential : public testkit::DbTest {
protected:
    db::Connection &c() { return conn(); }

    // Keeps the first column of each row in the order the query gives it. Callers index the result
    // against the module's output, so sorting or removing duplicates here would break them.
    QStringList column(const QString &sql, const db::Params &p)
    {
        QStringList out;
        c().forEach(sql, p, [&](const QSqlQuery &q) { out << q.value(0).toString(); });
        return out;
    }
    // The statuses are joined as bare integers and pasted into an IN (...) list, so they need no
    // bound parameters.
    QString shown()
    {
        QStringList s;
        for (int n : studentlist::ShownStatuses())
            s << QString::number(n);
        return s.join(QLatin1Char(','));
    }
    // Credits of a student's enrolments of the term (first-time ones only when
    // asked), each course counted with its credits in his class's curriculum
    // (common part or his specialisation), 0 outside it.
    float creditsOfTerm(const QString &maSV, const QString &term, bool onlyNew)
    {
        const QString spec = c().scalar(QStringLiteral("SELECT MaCNG FROM Sinhvien WHERE MaSV = ?"), {maSV}).toString();
        float sum = 0;
        // There is no GROUP BY, so a student enrolled in two sections of one course in the term
        // has its credits added twice.
        for (const QString &hp : column(QStringLiteral("SELECT B.MaHP FROM SinhvienLopHP A, LopHP B WHERE A.MaLHP = B.MaLHP "
                                                       "AND A.MaSV = ? AND B.MaHK = ?%1")
                                            .arg(onlyNew ? QStringLiteral(" AND A.Dangkymoi = 1") : QString()),
                                        {maSV, term})) {
            // The first eight characters of a student code are his class code. Ordering by MaCN
            // puts the common part '000' ahead of a specialisation such as 'MA1', so the common
            // row's credits come first when a course stands in both.
            const db::Value credits = c().scalar(QStringLiteral("SELECT Sotinchi FROM CTDTLop WHERE MaL = ? AND MaHP = ? "
                                                                "AND (MaCN = '000' OR MaCN = ?) ORDER BY MaCN"),
                                                 {maSV.left(8), hp, spec});
            sum += credits.isNull() ? 0.0f : credits.toFloat();
        }
        return sum;
    }
    // The courses a student is expected to take: the walk over his class's curriculum.
    QSet<QString> expectedCourses(const QString &maSV, const QString &term, const QString &ref)
    {
        const db::Value xh = c().scalar(QStringLiteral("SELECT XHhoc FROM TongketHK WHERE MaSV = ? AND MaHK = ?"), {maSV, ref});
        // A missing or empty rank is treated like rank 1 and gives a quota of 10 credits; any
        // other rank gives 7.
        const float quota = (xh.isNull() || xh.toString().isEmpty() || xh.toString() == QLatin1String("1")) ? 10 : 7;
        QSet<QString> out;
        float sum = 0;
        // The order decides the result: the walk stops at the quota, so the courses early in this
        // order are taken and later ones may never be looked at.
        const db::Recordset rows = c().query(QStringLiteral("SELECT MaHP, Sotinchi FROM CTDTLop WHERE MaL = ? ORDER BY MaCN, MaHK, ID"),
                                             {maSV.left(8)});
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QString hp = rows.at(r, 0).toString();
            // Any grade text at all up to the reference term rules the course out here, not just a
            // pass. A course skipped for one of the three reasons adds no credits, so the walk
            // goes further down the curriculum.
            if (!modDiem::GetDiemTLHP(maSV, hp, ref, QStringLiteral("DHP")).isEmpty() || !modCTDT::KiemtraNhomTuchon(maSV, hp, term)
                || !modCTDT::KiemtraDieukienHP(maSV, hp, term))
                continue;
            // Stored in upper case because the caller looks courses up with toUpper(); both sides
            // must fold the case in the same way.
            out.insert(hp.toUpper());
            sum += float(rows.at(r, 1).toDouble());
            // Tested after adding, so the course that reaches the quota is kept and the sum may
            // pass it. With a quota of 10 and courses of 3 credits the sums run 3, 6, 9, 12 and
            // four courses are taken.
            if (sum >= quota)
                break;
        }
        return out;
    }
};

TEST_P(ForecastDifferential, ForecastAndStatisticsEqualTheCountsQueryByQuery)
{
    gen::Options o;
    o.students = 150;
    gen::fill(conn(), o);
    const QString term = gen::currentTerm();
    // Grades and ranks are read as of this term, while the rule checks are asked about the term
    // being forecast.
    const QString ref = modDiem::HockyTruoc(term);
    // The smallest course year with studying students registered in the term.
    const QString year = c().scalar(QStringLiteral("SELECT substr(S.MaL, 1, 3) FROM Sinhvien S WHERE S.Tinhtrang = 0 AND EXISTS "
                                                   "(SELECT 1 FROM Dangkyhoc D JOIN LopHP L ON L.MaLHP = D.MaLHP "
                                                   "WHERE D.MaSV = S.MaSV AND L.MaHK = ?) "
                                                   "GROUP BY substr(S.MaL, 1, 3) ORDER BY count(*), 1 LIMIT 1"),
                                    {term})
                             .toString();
    // Classes without students are left out. The order by name and then code is used again below,
    // where the rows of the statistics are walked class by class.
    const QStringList classes =
        column(QStringLiteral("SELECT MaL FROM Lop WHERE substr(MaL, 1, 3) = ? AND MaL IN (SELECT MaL FROM Sinhvien) ORDER BY Tenlop, MaL"),
               {year});
    // Has to stop the test, because the next step calls first() on the list.
    ASSERT_FALSE(classes.isEmpty());
    // One threshold serves the whole list: the classes share their first three characters, so the
    // first letter is the same for each of them.
    const float P = modGlobal::GetDiemDat(classes.first().left(1));

    // ---- the forecast, course by course ----
    const QVector<modThongkeDK::DongDuBao> actual = modThongkeDK::DuBaoMolop(classes, term);
    db::Params pc;
    const QString inClasses = db::codelist::in(c(), QStringLiteral("MaL"), classes, pc);
    const QStringList courses = column(QStringLiteral("SELECT MaHP FROM Hocphan WHERE MaHP IN (SELECT MaHP FROM CTDTLop WHERE %1 "
                                                      "GROUP BY MaHP) ORDER BY Hocphan, MaHP")
                                           .arg(inClasses),
                                       pc);
    // Fatal on a mismatch, since the loop reads actual.at(i) for each expected course.
    ASSERT_EQ(actual.size(), courses.size());
    QHash<QString, QSet<QString>> expectedOf;
    int expectedTotal = 0, open = 0, eligibleTotal = 0, needTotal = 0;
    for (int i = 0; i < courses.size(); ++i) {
        const QString hp = courses.at(i);
        db::Params p;
        const QString byCode = db::codelist::in(c(), QStringLiteral("substr(A.MaSV, 1, 8)"), classes, p);
        // Parameters are bound by position: the class codes are already in p from the IN list, and
        // the course and reference term follow because their placeholders come later in the text.
        p << hp << ref;
        // A student is judged by his best grade over all sections of the course up to the
        // reference term. If all his grades are null, max() is null, neither condition holds and
        // he stays a candidate. The %2 is left open here and filled once for each of the two
        // lists.
        const QString graded = QStringLiteral("SELECT A.MaSV FROM SinhvienLopHP A, LopHP B WHERE A.MaLHP = B.MaLHP AND %1 "
                                              "AND B.MaHP = ? AND B.MaHK <= ? GROUP BY A.MaSV HAVING max(A.DHP) %2")
                                   .arg(byCode);
        const QStringList passed = column(graded.arg(QStringLiteral(">= 4")), p);
        const QStringList owing = column(graded.arg(QStringLiteral("< ") + QString::number(double(P))), p);
        // A fresh parameter list is needed, because p also carries the course and term of the
        // grade queries.
        db::Params pk;
        const QString inK = db::codelist::in(c(), QStringLiteral("MaL"), classes, pk);
        const QStringList candidates = column(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE %1 AND Tinhtrang IN (%2) ORDER BY MaSV")
                                                  .arg(inK, shown()),
                                              pk);
        int eligible = 0, need = 0, expected = 0;
        for (const QString &sv : candidates) {
            // Candidates are limited to the shown statuses, but the passed and owing lists are
            // not, so those two may hold students who never reach this loop.
            if (passed.contains(sv) || owing.contains(sv))
                continue;
            ++open;
            if (modCTDT::KiemtraDieukienHP(sv, hp, term)) {
                ++eligible;
                // The elective check is asked of eligible students only and adds 0 or 1, so need
                // can never exceed eligible.
                need += modCTDT::KiemtraNhomTuchon(sv, hp, term);
            }
            // The walk over the curriculum depends on the student and not on the course, so its
            // result is kept and reused for the remaining courses.
            if (!expectedOf.contains(sv))
                expectedOf.insert(sv, expectedCourses(sv, term, ref));
            expected += expectedOf.value(sv).contains(hp.toUpper());
        }
        const modThongkeDK::DongDuBao &a = actual.at(i);
        EXPECT_EQ(a.maHP, hp);
        EXPECT_EQ(a.tichluy, passed.size()) << hp.toStdString();
        EXPECT_EQ(a.nodiem, owing.size()) << hp.toStdString();
        EXPECT_EQ(a.dudieukien, eligible) << hp.toStdString();
        EXPECT_EQ(a.canhoc, need) << hp.toStdString();
        EXPECT_EQ(a.dukien, expected) << hp.toStdString();
        EXPECT_EQ(a.tong(), expected + int(owing.size()));
        expectedTotal += expected;
        eligibleTotal += eligible;
        needTotal += need;
    }
    // The generated year exercises the counts, the course rules and the full elective groups.
    EXPECT_GT(expectedTotal, 0);
    // Strict comparison is what makes the data meaningful: at least one candidate must fail a
    // course rule here, and at least one eligible student must be turned away by a full elective
    // group below. With equal totals the counts could match even if those rules were ignored.
    EXPECT_LT(eligibleTotal, open);
    EXPECT_LT(needTotal, eligibleTotal);

    // ---- the statistics, cell by cell, from both tables ----
    for (const auto nguon : {modThongkeDK::Nguon::Capnhat, modThongkeDK::Nguon::Dangky}) {
        // The same checks run on enrolments and then on registration requests; only the table name
        // and the retake column differ.
        const QString table = nguon == modThongkeDK::Nguon::Capnhat ? QStringLiteral("SinhvienLopHP") : QStringLiteral("Dangkyhoc");
        const modThongkeDK::Thongke t = modThongkeDK::ThongkeDangky(classes, term, nguon);
        db::Params p;
        const QString byCode = db::codelist::in(c(), QStringLiteral("substr(A.MaSV, 1, 8)"), classes, p);
        p << term;
        const QStringList registered =
            column(QStringLiteral("SELECT B.MaHP FROM %1 A, LopHP B WHERE A.MaLHP = B.MaLHP AND %2 AND B.MaHK = ? GROUP BY B.MaHP")
                       .arg(table, byCode),
                   p);
        // Kept in the curriculum of a chosen class, by mean part and mean order.
        struct Ranked {
            QString hp;
            double part, id;
        };
        QVector<Ranked> kept;
        for (const QString &hp : registered) {
            db::Params pr{hp};
            const QString inR = db::codelist::in(c(), QStringLiteral("MaL"), classes, pr);
            // The course code is placed in pr before the IN list adds the class codes, matching
            // the order of the placeholders.
            const db::Recordset rows = c().query(QStringLiteral("SELECT MaCN, ID FROM CTDTLop WHERE MaHP = ? AND %1").arg(inR), pr);
            if (rows.isEmpty())
                continue;
            double part = 0, id = 0;
            for (int r = 0; r < rows.rowCount(); ++r) {
                // toInt() gives 0 for a code that is not a number, so such a specialisation ranks
                // with the common part. A course with '000' in one class and '001' in another gets
                // a mean part of 0.5 and sorts between the two.
                part += rows.at(r, 0).toString().toInt();
                id += rows.at(r, 1).toDouble();
            }
            kept << Ranked{hp.toUpper(), part / rows.rowCount(), id / rows.rowCount()};
        }
        // The code as the last key gives courses with equal means a fixed place, which the
        // comparison by position needs.
        std::sort(kept.begin(), kept.end(), [](const Ranked &a, const Ranked &b) {
            return a.part != b.part ? a.part < b.part : a.id != b.id ? a.id < b.id : a.hp < b.hp;
        });
        ASSERT_EQ(t.courses.size(), kept.size());
        for (int i = 0; i < kept.size(); ++i)
            EXPECT_EQ(t.courses.at(i).maHP.toUpper(), kept.at(i).hp);
        // Runs on across the classes without a reset, because the statistics hold one continuous
        // list of students.
        int row = 0, filled = 0;
        for (const QString &maL : classes) {
            const QStringList students =
                column(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL = ? AND Tinhtrang IN (%1) ORDER BY TT, MaSV").arg(shown()), {maL});
            for (const QString &sv : students) {
                ASSERT_LT(row, t.rows.size());
                const modThongkeDK::DongSV &r = t.rows.at(row++);
                EXPECT_EQ(r.maSV, sv);
                for (int i = 0; i < kept.size(); ++i) {
                    // The third column is selected for the enrolment table only. When a student
                    // has several sections of one course, the first row, with the lowest section
                    // code, is the one the cell must show.
                    const db::Recordset cell =
                        c().query(QStringLiteral("SELECT B.Tenlop, A.MaLHP%1 FROM %2 A, LopHP B WHERE A.MaLHP = B.MaLHP AND A.MaSV = ? "
                                                 "AND B.MaHP = ? AND B.MaHK = ? ORDER BY A.MaLHP")
                                      .arg(nguon == modThongkeDK::Nguon::Capnhat ? QStringLiteral(", A.Dangkymoi") : QString(), table),
                                  {sv, kept.at(i).hp, term});
                    const modThongkeDK::O &o = r.cells.at(i);
                    EXPECT_EQ(o.maLHP, cell.isEmpty() ? QString() : cell.at(0, 1).toString()) << sv.toStdString();
                    EXPECT_EQ(o.tenlop, cell.isEmpty() ? QString() : cell.at(0, 0).toString());
                    // A retake needs a stored 0. Null does not count, and the source is tested
                    // first because column 2 does not exist for the requests table.
                    const bool retake = nguon == modThongkeDK::Nguon::Capnhat && !cell.isEmpty() && !cell.at(0, 2).isNull()
                                        && cell.at(0, 2).toInt() == 0;
                    EXPECT_EQ(o.hoclai, retake);
                    filled += !cell.isEmpty();
                }
                // Credits are expected from the enrolment table in both passes, since
                // creditsOfTerm reads SinhvienLopHP whatever the source of the cells.
                EXPECT_FLOAT_EQ(r.tc, creditsOfTerm(sv, term, false)) << sv.toStdString();
                EXPECT_FLOAT_EQ(r.tcMoi, creditsOfTerm(sv, term, true)) << sv.toStdString();
            }
        }
        // Catches surplus rows at the end, which the loop itself would not notice.
        EXPECT_EQ(row, t.rows.size());
        EXPECT_GT(filled, 0);
    }
}

CAD_DB_TEST(ForecastDifferential);

} // namespace
