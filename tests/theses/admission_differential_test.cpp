// The set-based admission review of generated master's classes against a
// plain reference that asks the database one value at a time, as the rules
// are written: every grade cell, figure and verdict of every student, the
// averages the grade module would store, and a load that stores nothing.
#include "theses/modXetBaove.h"

#include "fees/modHocphi.h"
#include "gen/Generator.h"
#include "grades/modDiem.h"
#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/db/Value.h"
#include "shared/modGlobal.h"
#include "testkit/Guard.h"
#include "testkit/TestDb.h"

#include <QSqlQuery>

namespace admission_differential {

// Seven significant digits hide the float's binary tail and drop trailing zeros: 5.4f reads "5.4"
// and 5 reads "5". Verdicts and course lists are compared as text, so this has to match the
// wording of the review.
QString single(float v)
{
    return QString::number(double(v), 'g', 7);
}

// ---- the reference ---------------------------------------------------------

struct Ref {
    // The class and specialisation under review. The curriculum queries bind them as their first
    // two parameters and take the rows of '000', the common part, together with those of maCN.
    QString maL, maCN;
    // The initial value is replaced by build(), which must run before any method that judges a
    // grade.
    float pass = 4;
    QStringList required, conditional, groupCodes;
    // groupCourses, need and rule run parallel to groupCodes: index g means the same group in all
    // four, and the verdict shows it as g + 1.
    QVector<QStringList> groupCourses;
    QVector<float> need;
    QStringList rule;
    float reqNeed = 0, condNeed = 0;

    // Lists the curriculum's course codes that meet a further condition. The tail comes after the
    // class and specialisation in the SQL, so its values in extra are bound after those two. The
    // ordering matters because the test compares the lists element by element.
    QStringList codes(const QString &tail, const db::Params &extra = {})
    {
        QStringList out;
        db::Params p{maL, maCN};
        p << extra;
        gConnection.forEach(QStringLiteral("SELECT A.MaHP FROM CTDTLop A, Hocphan B WHERE A.MaHP = B.MaHP AND A.MaL = ? "
                                           "AND (A.MaCN = '000' OR A.MaCN = ?) ") + tail + QStringLiteral(" ORDER BY A.MaCN, A.ID, A.MaHP"),
                            p, [&](const QSqlQuery &q) { out << q.value(0).toString(); });
        return out;
    }
    // Totals the credits the curriculum gives to the listed courses. The list condition is built
    // while p already holds the class and specialisation, so its placeholders have to follow
    // theirs in the statement.
    float listCredits(const QStringList &list)
    {
        db::Params p{maL, maCN};
        const QString in = db::codelist::in(gConnection, QStringLiteral("MaHP"), list, p);
        return gConnection.scalar(QStringLiteral("SELECT sum(Sotinchi) FROM CTDTLop WHERE MaL = ? AND (MaCN = '000' OR MaCN = ?) AND ") + in, p)
            .toFloat();
    }
    // Loads the curriculum side of the reference once per class and specialisation. The credit
    // needs at the end are summed from the lists filled before them, so the order of the steps
    // counts.
    void build(const QString &cls, const QString &cn)
    {
        maL = cls;
        maCN = cn;
        pass = modGlobal::GetDiemDat(cls.left(1));
        // A course is compulsory when it is neither conditional nor in an elective group. Course
        // 3000 is left out by code here and in the two queries below.
        required = codes(QStringLiteral("AND A.Dieukien = 0 AND A.MaNHPTC IS NULL AND A.MaHP <> '3000'"));
        conditional = codes(QStringLiteral("AND A.Dieukien = 1 AND A.MaHP <> '3000'"));
        // Groups are found without looking at Dieukien, while their courses below must have
        // Dieukien = 0. A group holding nothing but conditional courses therefore keeps its place
        // in the numbering, with an empty course list.
        gConnection.forEach(QStringLiteral("SELECT MaNHPTC FROM CTDTLop WHERE MaL = ? AND (MaCN = '000' OR MaCN = ?) "
                                           "AND NOT (MaNHPTC IS NULL) AND MaHP <> '3000' GROUP BY MaNHPTC ORDER BY MaNHPTC"),
                            {maL, maCN}, [&](const QSqlQuery &q) { groupCodes << q.value(0).toString(); });
        for (const QString &g : std::as_const(groupCodes)) {
            groupCourses << codes(QStringLiteral("AND A.Dieukien = 0 AND A.MaNHPTC = ?"), {g});
            need << gConnection.scalar(QStringLiteral("SELECT SoTCchon FROM NhomHPTCLop WHERE MaL = ? AND MaNHPTC = ?"), {maL, g}).toFloat();
            // Trimmed because verdict() compares the rule with "=" and ">=" exactly, and a padding
            // blank would make neither match.
            rule << gConnection.scalar(QStringLiteral("SELECT Dieukienchon FROM NhomHPTCLop WHERE MaL = ? AND MaNHPTC = ?"), {maL, g})
                        .toString()
                        .trimmed();
        }
        reqNeed = listCredits(required);
        condNeed = listCredits(conditional);
    }
    // Sums the credits of the listed courses the student has passed, asking the grade module for
    // one course at a time. This slow path shares no set-based SQL with the review it checks.
    float passed(const QString &sv, const QStringList &list)
    {
        db::Params p{maL, maCN};
        const QString in = db::codelist::in(gConnection, QStringLiteral("MaHP"), list, p);
        float sum = 0;
        gConnection.forEach(QStringLiteral("SELECT MaHP, Sotinchi FROM CTDTLop WHERE MaL = ? AND (MaCN = '000' OR MaCN = ?) AND ") + in, p,
                            [&](const QSqlQuery &q) {
                                // The ten-point grade decides a pass, whichever scale the review
                                // is showing.
                                const QString r = modDiem::GetDiemKetqua(sv, q.value(0).toString(), QStringLiteral("DHP"));
                                // "M" has to be tested before the conversion, since toFloat()
                                // gives 0 for it and the credits would be lost. An empty result
                                // earns nothing, and a grade equal to the pass mark counts.
                                if (!r.isEmpty() && (r == QLatin1String("M") || r.toFloat() >= pass))
                                    sum += db::Value(q.value(1)).toFloat();
                            });
        return sum;
    }
    // Finds the courses whose first attempt was failed. The smallest term code stands for the
    // first attempt, so term 231 is judged before 232, whatever grade came later.
    QStringList retakes(const QString &sv)
    {
        QStringList out;
        gConnection.forEach(QStringLiteral("SELECT B.MaHP, min(B.MaHK) FROM SinhvienLopHP A, LopHP B WHERE A.MaLHP = B.MaLHP "
                                           "AND A.MaSV = ? GROUP BY B.MaHP ORDER BY B.MaHP"),
                            {sv}, [&](const QSqlQuery &q) {
                                const QString hp = q.value(0).toString(), hk = q.value(1).toString();
                                const QString p1 = modDiem::GetDiemHKHP(sv, hp, hk, QStringLiteral("DHP"));
                                const QString q1 = modDiem::GetDiemHKHP(sv, hp, hk, QStringLiteral("DHP1"));
                                // Either grade below the pass mark makes a failed attempt. A
                                // missing DHP1 counts as 0, so DHP 7 without DHP1 is listed when
                                // the pass mark is 4; a missing DHP leaves the course out.
                                if (!p1.isEmpty() && (p1.toFloat() < pass || (q1.isEmpty() ? 0.0f : q1.toFloat()) < pass))
                                    out << hp;
                            });
        return out;
    }
    // Courses taken more than once without a failed first attempt. The retaken ones are excluded
    // in the SQL, so no course is counted both as a retake and as an improvement.
    QStringList improvements(const QString &sv, const QStringList &retaken)
    {
        db::Params p{sv};
        const QString notIn = db::codelist::notIn(gConnection, QStringLiteral("B.MaHP"), retaken, p);
        QStringList out;
        gConnection.forEach(QStringLiteral("SELECT B.MaHP FROM SinhvienLopHP A, LopHP B WHERE A.MaLHP = B.MaLHP AND A.MaSV = ? AND ")
                                + notIn + QStringLiteral(" GROUP BY B.MaHP HAVING count(A.MaSV) > 1 ORDER BY B.MaHP"),
                            p, [&](const QSqlQuery &q) { out << q.value(0).toString(); });
        return out;
    }
    // Turns a course list into its credit total and a text such as "HPM02 (2)", joined by commas.
    // Courses outside the curriculum drop out here, even when the student retook them.
    void creditsAndNames(const QStringList &list, float &credits, QString &names)
    {
        db::Params p{maL, maCN};
        const QString in = db::codelist::in(gConnection, QStringLiteral("MaHP"), list, p);
        // Reset because the test passes the same variable for retakes and then for improvements;
        // names is overwritten at the end.
        credits = 0;
        QStringList parts;
        gConnection.forEach(QStringLiteral("SELECT MaHP, Sotinchi FROM CTDTLop WHERE MaL = ? AND (MaCN = '000' OR MaCN = ?) AND ") + in
                                + QStringLiteral(" ORDER BY MaCN, ID, MaHP"),
                            p, [&](const QSqlQuery &q) {
                                const float c = db::Value(q.value(1)).toFloat();
                                credits += c;
                                parts << modGlobal::GetFieldValue(QStringLiteral("Hocphan"), QStringLiteral("MaHP"), q.value(0).toString(),
                                                                  QStringLiteral("Viettat"))
                                             + QStringLiteral(" (") + single(c) + QLatin1Char(')');
                            });
        names = parts.join(QStringLiteral(", "));
    }
    // Describes the measures that bear on graduation (XetTN = 1) and are still running. One that
    // ends on today is included, and an empty text means that nothing stands against the student.
    QString discipline(const QString &sv, const QDate &today)
    {
        QStringList parts;
        gConnection.forEach(QStringLiteral("SELECT B.HinhthucKL, A.Lydo, A.Denngay FROM QTKyluat A, HinhthucKL B WHERE A.MaHTKL = B.MaHTKL "
                                           "AND A.MaSV = ? AND B.XetTN = 1 AND A.Denngay >= ? ORDER BY A.MaHK, A.TT"),
                            {sv, today}, [&](const QSqlQuery &q) {
                                parts << db::Value(q.value(0)).toString() + QStringLiteral(": ") + db::Value(q.value(1)).toString()
                                             + QStringLiteral(" (") + db::Value(q.value(2)).toDate().toString(QStringLiteral("dd/MM/yyyy"))
                                             + QLatin1Char(')');
                            });
        return parts.join(QStringLiteral(", "));
    }
    // Returns the first unmet condition, or an empty text for an admitted student. The order of
    // the tests is part of the rule, as several may fail at once. The average is handed in because
    // the scale of the load decides which one is tested.
    QString verdict(const QString &sv, const QDate &today, const db::Value &average)
    {
        if (passed(sv, required) < reqNeed)
            return QStringLiteral("Số TCTL bắt buộc < ") + single(reqNeed);
        for (int g = 0; g < int(groupCodes.size()); ++g) {
            const float got = passed(sv, groupCourses.at(g));
            // Despite the "<>" in its message, the "=" rule fails only on too few credits: with a
            // need of 6, a student with 9 passes. A rule text other than the two tested sets no
            // condition.
            if (rule.at(g) == QLatin1String("=") && got < need.at(g))
                return QStringLiteral("Số TCTL tự chọn nhóm %1 <> ").arg(g + 1) + single(need.at(g));
            if (rule.at(g) == QLatin1String(">=") && got < need.at(g))
                return QStringLiteral("Số TCTL tự chọn nhóm %1 < ").arg(g + 1) + single(need.at(g));
        }
        if (passed(sv, conditional) < condNeed)
            return QStringLiteral("Số TCTL điều kiện < ") + single(condNeed);
        // A Null average fails like a low one, while exactly 5.5 passes.
        if (average.isNull() || average.toFloat() < 5.5f)
            return QStringLiteral("ĐTB TL < 5.5");
        if (!discipline(sv, today).isEmpty())
            return QStringLiteral("Đang bị kỷ luật");
        return {};
    }
};

class AdmissionDifferential : public testkit::DbTest {
protected:
    void SetUp() override
    {
        testkit::DbTest::SetUp();
        if (HasFatalFailure())
            return;
        gen::Options o;
        o.students = 1000;
        // A fixed seed repeats the same data on each run, so the counts checked at the end of the
        // test do not vary by chance.
        o.seed = 5;
        // A calendar whose master's classes have finished their courses, so
        // that both verdicts occur.
        o.today = QDate(2025, 3, 1);
        gen::fill(conn(), o);
    }
    // Flattens the stored averages and admission flags of a class into one string, ordered by
    // student, so that two snapshots can be compared to show whether a load wrote anything.
    QString averages(const QString &maL)
    {
        QStringList v;
        conn().forEach(QStringLiteral("SELECT MaSV, DTBTL, DTBTLBon, SotinchiTL, BaoveLV FROM Sinhvien WHERE MaL = ? ORDER BY MaSV"), {maL},
                       [&](const QSqlQuery &q) {
                           for (int i = 0; i < 5; ++i)
                               v << db::Value(q.value(i)).toString();
                       });
        return v.join(QLatin1Char('|'));
    }
};

// Walks through each class with each specialisation, on both scales, and compares the review with
// the reference student by student. The grade module's recomputation writes to the student rows,
// so each snapshot, comparison and restore has to keep its place in the loop.
TEST_P(AdmissionDifferential, SetBasedReviewEqualsTheRulesOneValueAtATime)
{
    const QDate today(2024, 6, 1);
    const QList<int> statuses{0, 1, 2, 3};
    // The master's classes with the most students, each with its common part
    // alone and with every specialisation of its major.
    QVector<QPair<QString, QString>> parts;
    QStringList classes;
    // The class code breaks ties in size, so the same four classes are picked each time.
    conn().forEach(QStringLiteral("SELECT MaL FROM Sinhvien WHERE MaL LIKE 'T%' GROUP BY MaL ORDER BY count(*) DESC, MaL LIMIT 4"), {},
                   [&](const QSqlQuery &q) { classes << q.value(0).toString(); });
    // With no class the loops below would compare nothing.
    ASSERT_FALSE(classes.isEmpty());
    for (const QString &maL : std::as_const(classes)) {
        parts << qMakePair(maL, QString());
        // The major's code is the class's first letter and the three characters from position 3:
        // T23QTK01 gives T and QTK, so TQTK.
        conn().forEach(QStringLiteral("SELECT MaCNG FROM Chuyennganh WHERE MaNG = ? ORDER BY MaCNG"), {maL.left(1) + maL.mid(3, 3)},
                       [&](const QSqlQuery &q) { parts << qMakePair(maL, q.value(0).toString()); });
    }
    int students = 0, admitted = 0;
    // The paths the curricula take: their conditional courses, their elective
    // groups, and a specialisation's own courses beside the common part.
    int withConditional = 0, withGroups = 0, withOwnCourses = 0;
    QHash<QString, int> commonPart;
    // The common part of a class was added before its specialisations, so its course count is
    // already known when a specialisation is compared with it.
    for (const auto &[maL, maCN] : std::as_const(parts)) {
        SCOPED_TRACE((maL + QLatin1Char('/') + maCN).toStdString());
        Ref ref;
        ref.build(maL, maCN);
        const xetbaove::Curriculum c = xetbaove::loadCurriculum(maL, maCN);
        withConditional += c.conditional.isEmpty() ? 0 : 1;
        withGroups += c.groups.isEmpty() ? 0 : 1;
        if (maCN.isEmpty())
            commonPart.insert(maL, int(c.compulsory.size()));
        else if (c.compulsory.size() > commonPart.value(maL))
            ++withOwnCourses;
        EXPECT_EQ(c.compulsory, ref.required);
        EXPECT_EQ(c.conditional, ref.conditional);
        // Fatal, because the groups are compared by index further down.
        ASSERT_EQ(c.groups.size(), ref.groupCodes.size());
        EXPECT_FLOAT_EQ(c.requiredCompulsory, ref.reqNeed);
        EXPECT_FLOAT_EQ(c.requiredConditional, ref.condNeed);

        for (const QString &scale : {QStringLiteral("Bon"), QString()}) {
            // Taken anew for each scale, since the recomputation further down has rewritten
            // DTBTLBon and SotinchiTL by the time the second scale starts.
            const QString before = averages(maL);
            const QVector<xetbaove::Admission> got = xetbaove::review(c, statuses, scale, today);
            // A load stores nothing.
            ASSERT_EQ(averages(maL), before);
            QStringList expectedCodes;
            {
                // Students are matched by the class code at the start of their own code, with one
                // placeholder per status: four statuses give "?,?,?,?".
                db::Params p{maL + QLatin1Char('%')};
                QStringList marks;
                for (int s : statuses) {
                    marks << QStringLiteral("?");
                    p << s;
                }
                conn().forEach(QStringLiteral("SELECT A.MaSV FROM Sinhvien A, Lop B WHERE A.MaL = B.MaL AND A.MaSV LIKE ? AND A.Tinhtrang IN (%1) "
                                              "ORDER BY A.MaL, A.TT, A.MaSV")
                                   .arg(marks.join(QLatin1Char(','))),
                               p, [&](const QSqlQuery &q) { expectedCodes << q.value(0).toString(); });
            }
            QStringList gotCodes;
            for (const xetbaove::Admission &a : got)
                gotCodes << a.maSV;
            // Checks the order as well as the set of students, and stops here because comparing
            // figures row by row means little with the wrong rows.
            ASSERT_EQ(gotCodes, expectedCodes);

            for (const xetbaove::Admission &a : got) {
                SCOPED_TRACE(a.maSV.toStdString());
                for (int i = 0; i < int(c.columns.size()); ++i)
                    EXPECT_EQ(a.grades.at(i), modDiem::GetDiemKetqua(a.maSV, c.columns.at(i).maHP, QStringLiteral("DHP") + scale));
                EXPECT_FLOAT_EQ(a.compulsory, ref.passed(a.maSV, ref.required));
                for (int g = 0; g < int(ref.groupCodes.size()); ++g)
                    EXPECT_FLOAT_EQ(a.groups.value(g), ref.passed(a.maSV, ref.groupCourses.at(g)));
                EXPECT_FLOAT_EQ(a.conditional, ref.passed(a.maSV, ref.conditional));
                const QStringList retaken = ref.retakes(a.maSV);
                float credits = 0;
                QString names;
                ref.creditsAndNames(retaken, credits, names);
                EXPECT_FLOAT_EQ(a.retakeCredits, credits);
                EXPECT_EQ(a.retakeNames, names);
                ref.creditsAndNames(ref.improvements(a.maSV, retaken), credits, names);
                EXPECT_FLOAT_EQ(a.improvementCredits, credits);
                EXPECT_EQ(a.improvementNames, names);
                EXPECT_EQ(a.discipline, ref.discipline(a.maSV, today));
                // Counts the measures without a date condition, so one that has ended is in this
                // number but not in the discipline text.
                EXPECT_EQ(a.disciplineCount, conn().scalar(QStringLiteral("SELECT count(A.MaSV) FROM QTKyluat A, HinhthucKL B WHERE "
                                                                          "A.MaHTKL = B.MaHTKL AND A.MaSV = ? AND B.XetTN = 1"),
                                                           {a.maSV})
                                                 .toInt());
                EXPECT_EQ(a.owed, modHocphi::TongConthieuSV(a.maSV));

                // The grade module's own recomputation, as the load of the rules stores it.
                const db::Value storedTen = conn().scalar(QStringLiteral("SELECT DTBTL FROM Sinhvien WHERE MaSV = ?"), {a.maSV});
                modDiem::TinhTBToankhoa(a.maSV, QStringLiteral("DHPBon"));
                // On the four-point scale DTBTL is not recomputed, so the comparison below expects
                // the review to report the stored figure.
                if (scale.isEmpty())
                    modDiem::TinhTBToankhoa(a.maSV, QStringLiteral("DHP"));
                const auto text = [](const QVariant &v) { return db::Value(v).toString(); };
                // Reads the column back after the recomputation, giving the value the grade module
                // has just stored.
                const auto now = [&](const char *col) {
                    return conn().scalar(QStringLiteral("SELECT %1 FROM Sinhvien WHERE MaSV = ?").arg(QLatin1String(col)), {a.maSV}).toString();
                };
                EXPECT_EQ(text(a.dtbtlBon), now("DTBTLBon"));
                EXPECT_EQ(text(a.sotinchiTL), now("SotinchiTL"));
                EXPECT_EQ(text(a.dtbtl), now("DTBTL"));
                // The ten-point load tests the average just computed; the four-point load tests
                // the one that was stored before.
                const db::Value tested = scale.isEmpty() ? conn().scalar(QStringLiteral("SELECT DTBTL FROM Sinhvien WHERE MaSV = ?"), {a.maSV})
                                                         : storedTen;
                EXPECT_EQ(a.verdict, ref.verdict(a.maSV, today, tested));
                // Put the stored figures back so the next scale starts from the same data.
                testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET DTBTL = ? WHERE MaSV = ?"), {storedTen.isNull() ? QVariant(QMetaType(QMetaType::Double)) : QVariant(storedTen.toDouble()), a.maSV});
                // Counts comparisons, not people: a student is counted again for each scale and
                // each specialisation.
                ++students;
                if (a.verdict.isEmpty())
                    ++admitted;
            }
        }
    }
    // These counts keep the test from passing on data that never reaches conditional courses,
    // elective groups or a specialisation's own courses.
    EXPECT_GT(withConditional, 0);
    EXPECT_GT(withGroups, 0);
    EXPECT_GT(withOwnCourses, 0);
    // The data exercise both outcomes.
    EXPECT_GT(students, 20);
    EXPECT_GT(admitted, 0);
    EXPECT_LT(admitted, students);
}

CAD_DB_TEST(AdmissionDifferential);

} // namespace admission_differential
