// The set-based graduation review of generated classes against a plain
// reference that asks the database one value at a time, as the rules are
// written: every figure of every student and the stored averages.
#include "graduation/modXetTN.h"

#include "fees/modHocphi.h"
#include "gen/Generator.h"
#include "grades/modDiem.h"
#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/db/Value.h"
#include "shared/modGlobal.h"
#include "testkit/TestDb.h"

#include <QSqlQuery>

namespace graduation_differential {

// ---- the reference ---------------------------------------------------------

struct Ref {
    // Key of the curriculum part under review. The curriculum queries bind these two first and
    // also accept courses of the common part 000.
    QString maL, maCNG;
    // Pass mark on the ten-point scale; build replaces it by the one for the first letter of the
    // class code.
    float pass = 4;
    QStringList compulsory, conditional;
    // The group lists run in parallel: index g means the same group in codes, courses, quotas and
    // rules.
    QStringList groupCodes;
    QVector<QStringList> groupCourses;
    QVector<float> toChoose;
    QStringList rules;
    // The total holds the quotas of the elective groups, not the credits of all courses they
    // offer.
    float reqCompulsory = 0, reqConditional = 0, total = 0;

    // Lists curriculum courses that match an extra condition. Placeholders in the tail are filled
    // from extra, after the class and specialisation. The sort order matters, because the test
    // compares whole lists with those of the review.
    QStringList codes(const QString &tail, const db::Params &extra = {})
    {
        QStringList out;
        db::Params p{maL, maCNG};
        p << extra;
        gConnection.forEach(QStringLiteral("SELECT A.MaHP FROM CTDTLop A, Hocphan B WHERE A.MaHP = B.MaHP AND A.MaL = ? "
                                           "AND (A.MaCN = '000' OR A.MaCN = ?) ") + tail + QStringLiteral(" ORDER BY A.MaCN, A.ID, A.MaHP"),
                            p, [&](const QSqlQuery &q) { out << q.value(0).toString(); });
        return out;
    }

    float sumCredits(const QStringList &list)
    {
        db::Params p{maL, maCNG};
        // The codes of the list follow the two values already in p, so this condition has to stay
        // last in the statement.
        const QString in = db::codelist::in(gConnection, QStringLiteral("MaHP"), list, p);
        return gConnection.scalar(QStringLiteral("SELECT sum(Sotinchi) FROM CTDTLop WHERE MaL = ? AND (MaCN = '000' OR MaCN = ?) AND ") + in, p)
            .toFloat();
    }

    // Loads the requirements of one curriculum part. The group lists are appended to and not
    // cleared, so call it once on a fresh object. The two key fields must be set before codes or
    // sumCredits is used.
    void build(const QString &cls, const QString &cn)
    {
        maL = cls;
        maCNG = cn;
        pass = modGlobal::GetDiemDat(cls.left(1));
        // Together with the group query below this splits the curriculum: conditional courses by
        // their flag, the others by whether they belong to an elective group.
        compulsory = codes(QStringLiteral("AND A.Dieukien = 0 AND A.MaNHPTC IS NULL"));
        conditional = codes(QStringLiteral("AND A.Dieukien = 1"));
        // Sorting by group code fixes the index of each group, which later selects the review's
        // figure and appears, plus one, in the verdict text.
        gConnection.forEach(QStringLiteral("SELECT MaNHPTC FROM CTDTLop WHERE MaL = ? AND (MaCN = '000' OR MaCN = ?) "
                                           "AND NOT (MaNHPTC IS NULL) GROUP BY MaNHPTC ORDER BY MaNHPTC"),
                            {maL, maCNG}, [&](const QSqlQuery &q) { groupCodes << q.value(0).toString(); });
        for (const QString &g : std::as_const(groupCodes)) {
            groupCourses << codes(QStringLiteral("AND A.Dieukien = 0 AND A.MaNHPTC = ?"), {g});
            const db::Value n = gConnection.scalar(QStringLiteral("SELECT SoTCchon FROM NhomHPTCLop WHERE MaL = ? AND MaNHPTC = ?"), {maL, g});
            toChoose << n.toFloat();
            rules << gConnection.scalar(QStringLiteral("SELECT Dieukienchon FROM NhomHPTCLop WHERE MaL = ? AND MaNHPTC = ?"), {maL, g})
                         .toString()
                         .trimmed();
        }
        reqCompulsory = sumCredits(compulsory);
        reqConditional = sumCredits(conditional);
        total = reqCompulsory + reqConditional;
        // For instance, 112 compulsory credits, 2 conditional ones and a single quota of 6 make
        // 120.
        for (float f : std::as_const(toChoose))
            total += f;
    }

    // Adds the credits of the listed courses the student has passed, looking up each grade on its
    // own.
    float earned(const QString &sv, const QStringList &list)
    {
        db::Params p{maL, maCNG};
        const QString in = db::codelist::in(gConnection, QStringLiteral("MaHP"), list, p);
        float sum = 0;
        gConnection.forEach(QStringLiteral("SELECT MaHP, Sotinchi FROM CTDTLop WHERE MaL = ? AND (MaCN = '000' OR MaCN = ?) AND ") + in, p,
                            [&](const QSqlQuery &q) {
                                const QString g = modDiem::GetDiemKetqua(sv, q.value(0).toString(), QStringLiteral("DHP"));
                                // The exemption mark M has to be tested before the conversion,
                                // since it would read as 0 and count as failed. An empty grade
                                // means no result.
                                if (!g.isEmpty() && (g == QLatin1String("M") || g.toFloat() >= pass))
                                    sum += db::Value(q.value(1)).toFloat();
                            });
        return sum;
    }

    // Finds courses that were not passed cleanly in the first term they were taken. With a pass
    // mark of 4, a first grade of 3.0 followed by a final 6.0 in that term still puts the course
    // on the list.
    QStringList retakes(const QString &sv)
    {
        QStringList out;
        gConnection.forEach(QStringLiteral("SELECT B.MaHP, min(B.MaHK) FROM SinhvienLopHP A, LopHP B WHERE A.MaLHP = B.MaLHP "
                                           "AND A.MaSV = ? GROUP BY B.MaHP ORDER BY B.MaHP"),
                            {sv}, [&](const QSqlQuery &q) {
                                const QString hp = q.value(0).toString(), hk = q.value(1).toString();
                                const QString f = modDiem::GetDiemHKHP(sv, hp, hk, QStringLiteral("DHP"));
                                const QString f1 = modDiem::GetDiemHKHP(sv, hp, hk, QStringLiteral("DHP1"));
                                // Without a final grade the course is not judged yet. A missing
                                // first grade counts as 0, so a final 7.0 alone also lists the
                                // course.
                                if (!f.isEmpty() && (f.toFloat() < pass || (f1.isEmpty() ? 0.0f : f1.toFloat()) < pass))
                                    out << hp;
                            });
        return out;
    }

    // Courses taken more than once that are not already retakes, so no course appears in both
    // lists. The student comes first in p because that placeholder precedes the excluded codes.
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

    // Gives the credit sum and a text such as "HP1002 (6), HP1003 (1)". Courses outside the
    // curriculum part drop out, so fewer names than list entries may appear. Both outputs are
    // overwritten, which lets the caller reuse its variables.
    void creditsAndNames(const QStringList &list, float &credits, QString &names)
    {
        db::Params p{maL, maCNG};
        const QString in = db::codelist::in(gConnection, QStringLiteral("MaHP"), list, p);
        credits = 0;
        QStringList parts;
        gConnection.forEach(QStringLiteral("SELECT MaHP, Sotinchi FROM CTDTLop WHERE MaL = ? AND (MaCN = '000' OR MaCN = ?) AND ") + in
                                + QStringLiteral(" ORDER BY MaCN, ID, MaHP"),
                            p, [&](const QSqlQuery &q) {
                                const float c = db::Value(q.value(1)).toFloat();
                                credits += c;
                                // The format writes whole credits without decimals, 3 as "3" and
                                // 2.5 as "2.5", and the review's text has to match it exactly.
                                parts << modGlobal::GetFieldValue(QStringLiteral("Hocphan"), QStringLiteral("MaHP"), q.value(0).toString(),
                                                                  QStringLiteral("Viettat"))
                                             + QStringLiteral(" (") + QString::number(double(c), 'g', 7) + QLatin1Char(')');
                            });
        names = parts.join(QStringLiteral(", "));
    }

    // Lists graduation-relevant measures still in force. One whose last day is today is included;
    // one that ended yesterday is not.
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
};

// Runs on generated data instead of hand-made rows, so that the comparison meets combinations
// nobody listed.
class GraduationDifferential : public testkit::DbTest {
protected:
    void SetUp() override
    {
        testkit::DbTest::SetUp();
        if (HasFatalFailure())
            return;
        gen::Options o;
        o.students = 400;
        // A fixed seed makes every run see the same students, so a reported difference can be
        // reproduced.
        o.seed = 11;
        gen::fill(conn(), o);
    }
};

// Reviews each curriculum part once as a set, then recomputes every student's figures through Ref
// and the single-student functions and compares them field by field.
TEST_P(GraduationDifferential, SetBasedReviewEqualsTheRulesOneValueAtATime)
{
    // The day is fixed so that the measures in force do not depend on when the test runs.
    const QDate today(2024, 6, 1);
    // Each specialisation of the classes with the most graduates, then of two others.
    QVector<QPair<QString, QString>> parts;
    // Classes are ranked by their number of graduates, with the class code settling ties so that
    // the choice is the same each time. Grouping by specialisation then gives one entry per
    // curriculum part.
    conn().forEach(QStringLiteral("SELECT MaL, MaCNG FROM Sinhvien WHERE MaL LIKE 'C%' AND MaL IN (SELECT MaL FROM Sinhvien "
                                  "GROUP BY MaL ORDER BY sum(Totnghiep) DESC, MaL LIMIT 3) GROUP BY MaL, MaCNG ORDER BY MaL, MaCNG"),
                   {}, [&](const QSqlQuery &q) { parts << qMakePair(q.value(0).toString(), db::Value(q.value(1)).toString()); });
    ASSERT_GE(parts.size(), 3);
    int students = 0, verdicts = 0;
    for (const auto &[maL, maCNG] : std::as_const(parts)) {
        const graduation::Requirements req = graduation::loadRequirements(maL, maCNG);
        graduation::ReviewOptions o;
        o.displayScale.clear();
        // The classification has to use the four-point scale, as the expected value below is
        // worked out from DTBTLBon.
        o.classificationScale = QStringLiteral("Bon");
        o.today = today;
        const QVector<graduation::StudentReview> got = graduation::reviewClass(req, {0, 1, 2, 3}, o);
        // Joins the four stored figures into one string, so that a single comparison covers them
        // all and a failure shows them side by side.
        const auto stored = [&](const QString &sv) {
            QStringList v;
            for (const char *c : {"DTBTL", "DTBTLBon", "SotinchiTL", "DiemRLTL"})
                v << db::Value(conn().scalar(QStringLiteral("SELECT %1 FROM Sinhvien WHERE MaSV = ?").arg(QLatin1String(c)), {sv})).toString();
            return v.join(QLatin1Char('|'));
        };

        // A new reference for each part, because build appends to its group lists.
        Ref ref;
        ref.build(maL, maCNG);
        EXPECT_EQ(req.compulsory, ref.compulsory);
        EXPECT_EQ(req.conditional, ref.conditional);
        EXPECT_FLOAT_EQ(req.total, ref.total);
        for (const graduation::StudentReview &s : got) {
            SCOPED_TRACE(s.maSV.toStdString());
            // Must be read before the three calls below, which write the same columns; read later,
            // the comparison would only hold the functions against themselves.
            const QString byReview = stored(s.maSV);
            modDiem::TinhTBToankhoa(s.maSV, QStringLiteral("DHPBon"));
            modDiem::TinhTBToankhoa(s.maSV, QStringLiteral("DHP"));
            modDiem::CapnhatDiemRLTL(s.maSV);
            EXPECT_EQ(byReview, stored(s.maSV));

            EXPECT_FLOAT_EQ(s.compulsory, ref.earned(s.maSV, ref.compulsory));
            for (int g = 0; g < int(ref.groupCourses.size()); ++g)
                EXPECT_FLOAT_EQ(s.groups.value(g), ref.earned(s.maSV, ref.groupCourses.at(g)));
            EXPECT_FLOAT_EQ(s.conditional, ref.earned(s.maSV, ref.conditional));
            // The retake list is needed again further down, both for its credits and names and to
            // exclude its courses from the improvements.
            const QStringList retaken = ref.retakes(s.maSV);
            EXPECT_EQ(s.retakes, retaken);
            float credits = 0;
            QString names;
            ref.creditsAndNames(retaken, credits, names);
            EXPECT_FLOAT_EQ(s.retakeCredits, credits);
            EXPECT_EQ(s.retakeNames, names);
            const QStringList improved = ref.improvements(s.maSV, retaken);
            EXPECT_EQ(s.improvements, improved);
            ref.creditsAndNames(improved, credits, names);
            EXPECT_FLOAT_EQ(s.improvementCredits, credits);
            EXPECT_EQ(s.improvementNames, names);
            EXPECT_EQ(s.discipline, ref.discipline(s.maSV, today));
            // Unlike the text above, the count has no date condition: measures that have ended
            // still weigh on the classification.
            EXPECT_EQ(s.disciplineCount,
                      conn().scalar(QStringLiteral("SELECT count(A.MaSV) FROM QTKyluat A, HinhthucKL B WHERE A.MaHTKL = B.MaHTKL "
                                                   "AND A.MaSV = ? AND B.XetTN = 1"),
                                    {s.maSV})
                          .toInt());
            EXPECT_EQ(s.owed, modHocphi::TongConthieuSV(s.maSV));

            // The verdict, rule after rule.
            const db::Value rl = conn().scalar(QStringLiteral("SELECT DiemRLTL FROM Sinhvien WHERE MaSV = ?"), {s.maSV});
            // The value -1 marks a student without a conduct score, who is not held back by the
            // conduct rule.
            const float conduct = rl.isNull() ? -1.0f : rl.toFloat();
            const float bon = conn().scalar(QStringLiteral("SELECT DTBTLBon FROM Sinhvien WHERE MaSV = ?"), {s.maSV}).toFloat();
            // The first unmet rule gives the verdict and later ones are skipped, so the order is
            // part of the result: compulsory credits, elective groups, conditional credits,
            // average, conduct, discipline. An empty verdict means the student may graduate.
            QString verdict;
            if (s.compulsory < ref.reqCompulsory)
                verdict = QStringLiteral("Số TCTL bắt buộc < ") + QString::number(double(ref.reqCompulsory), 'g', 7);
            // The loop ends at the first group below its quota, and the text numbers groups from
            // 1.
            for (int g = 0; verdict.isEmpty() && g < int(ref.groupCodes.size()); ++g) {
                const float e = ref.earned(s.maSV, ref.groupCourses.at(g));
                const QString n = QString::number(double(ref.toChoose.at(g)), 'g', 7);
                // A group is met once its passed credits reach the quota, under "=" as under ">=".
                if ((ref.rules.at(g) == QLatin1String("=") || ref.rules.at(g) == QLatin1String(">=")) && e < ref.toChoose.at(g))
                    verdict = QStringLiteral("Số TCTL tự chọn nhóm %1 < ").arg(g + 1) + n;
            }
            if (verdict.isEmpty() && s.conditional < ref.reqConditional)
                verdict = QStringLiteral("Số TCTL điều kiện < ") + QString::number(double(ref.reqConditional), 'g', 7);
            // The limits themselves are enough: an average of exactly 2.00 passes, as does a
            // conduct score of 50 in the next rule.
            if (verdict.isEmpty() && bon < 2.0f)
                verdict = QStringLiteral("ĐTB TL < 2.00");
            if (verdict.isEmpty() && conduct != -1.0f && conduct < 50.0f)
                verdict = QStringLiteral("Điểm RL < 50");
            if (verdict.isEmpty() && !ref.discipline(s.maSV, today).isEmpty())
                verdict = QStringLiteral("Đang bị kỷ luật");
            EXPECT_EQ(s.verdict, verdict);
            // Only students without an obstacle are classified. The third argument is the share of
            // retaken credits in percent, so 6 of 120 gives 5; a curriculum without credits gives
            // 0 and avoids the division.
            const QString cls = verdict.isEmpty()
                                    ? modDiem::XeploaiTN(bon, QStringLiteral("Bon"), ref.total == 0 ? 0.0f : s.retakeCredits * 100.0f / ref.total,
                                                         s.disciplineCount)
                                    : QString();
            EXPECT_EQ(s.classification, cls);
            ++students;
            if (verdict.isEmpty())
                ++verdicts;
        }
    }
    // The data exercise both outcomes.
    EXPECT_GT(students, 20);
    // If all students passed, or all were held back, the comparison would leave one side of the
    // rules untested.
    EXPECT_GT(verdicts, 0);
    EXPECT_LT(verdicts, students);
}

CAD_DB_TEST(GraduationDifferential);

} // namespace graduation_differential
