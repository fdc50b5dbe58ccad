// The graduation rules on a small class: each student is one case of the
// verdict and classification, reviewed together; both engines.
#include "GraduationDb.h"

#include "graduation/modXetTN.h"

#include <QHash>
#include "testkit/Guard.h"

namespace graduation_test {

using graduation::StudentReview;

class GraduationRules : public GraduationDb {
protected:
    QHash<QString, StudentReview> review(const QString &maCNG = {})
    {
        graduation::ReviewOptions o;
        o.today = kToday;
        o.displayScale = QStringLiteral("Bon");
        o.classificationScale = QStringLiteral("Bon");
        QHash<QString, StudentReview> out;
        for (const StudentReview &s : graduation::reviewClass(graduation::loadRequirements(kClass, maCNG), {0}, o))
            out.insert(s.maSV, s);
        return out;
    }
    static QString sv(int n) { return kClass + QStringLiteral("_%1").arg(n, 3, 10, QLatin1Char('0')); }
};

TEST_P(GraduationRules, VerdictsAndClassifications)
{
    const QStringList all = allCourses();
    const auto without = [&](const QString &c) {
        QStringList l = all;
        l.removeAll(c);
        return l;
    };
    student(sv(1), all);
    student(sv(2), without(QStringLiteral("2003")) << QStringLiteral("2004")); // 5 elective credits
    student(sv(3), QStringList(all) << QStringLiteral("2004"));             // 7 elective credits
    student(sv(4), all);
    conduct(sv(4), 49);
    student(sv(5), {});
    for (const QString &c : all)
        result(sv(5), c, true); // every course exempted: no average
    student(sv(6), all);
    enrol(sv(6), QStringLiteral("1002"), QStringLiteral("201"), 3.0, 8.5); // re-sat: 6 credits
    enrol(sv(6), QStringLiteral("1003"), QStringLiteral("201"), -1, 8.5);  // no first attempt: 1 credit
    student(sv(7), all);
    enrol(sv(7), QStringLiteral("1002"), QStringLiteral("201"), 3.0, 8.5);
    student(sv(8), all);
    discipline(sv(8), kToday.addDays(-1));
    student(sv(9), all);
    discipline(sv(9), kToday);
    student(sv(10), without(QStringLiteral("1003")));
    student(sv(11), without(QStringLiteral("3001")));
    student(sv(12), all);
    conduct(sv(12), 50);

    const QHash<QString, StudentReview> got = review();
    const struct {
        int n;
        const char *verdict, *classification;
    } cases[] = {
        {1, "", "Giỏi"},
        {2, "Số TCTL tự chọn nhóm 1 < 6", ""},
        {3, "", "Giỏi"}, // 7 of 6 under "=": the quota is reached

        {4, "Điểm RL < 50", ""},
        {5, "ĐTB TL < 2.00", ""},
        {6, "", "Khá"},  // retakes 7 of 120: 5.8 %
        {7, "", "Giỏi"}, // retakes 6 of 120: 5 %
        {8, "", "Khá"},  // a past discipline lowers the class
        {9, "Đang bị kỷ luật", ""},
        {10, "Số TCTL bắt buộc < 112", ""},
        {11, "Số TCTL điều kiện < 2", ""},
        {12, "", "Giỏi"},
    };
    ASSERT_EQ(got.size(), int(std::size(cases)));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.n);
        const StudentReview &s = got.value(sv(c.n));
        EXPECT_EQ(s.verdict, QString::fromUtf8(c.verdict));
        EXPECT_EQ(s.classification, QString::fromUtf8(c.classification));
    }
    // What the rows show besides the verdict.
    EXPECT_EQ(got.value(sv(1)).groups, QVector<float>{6});
    EXPECT_EQ(got.value(sv(3)).groups, QVector<float>{7});
    EXPECT_FLOAT_EQ(got.value(sv(1)).gpaBon, 3.4f);
    EXPECT_FLOAT_EQ(got.value(sv(6)).retakeCredits, 7);
    EXPECT_EQ(got.value(sv(6)).retakeNames, QStringLiteral("HP1002 (6), HP1003 (1)"));
    EXPECT_EQ(got.value(sv(8)).discipline, QString());
    EXPECT_EQ(got.value(sv(8)).disciplineCount, 1);
    EXPECT_EQ(got.value(sv(9)).discipline, QStringLiteral("Khiển trách: Vi phạm quy chế thi (01/06/2025)"));
    EXPECT_FLOAT_EQ(got.value(sv(4)).conduct, 49);
    EXPECT_EQ(got.value(sv(5)).grades.first(), QStringLiteral("M"));
    // The refresh stored the averages and the conduct score it judged by.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT DTBTLBon FROM Sinhvien WHERE MaSV = ?"), {sv(1)}).toDouble(), 3.4);
    EXPECT_TRUE(value(QStringLiteral("SELECT DTBTLBon FROM Sinhvien WHERE MaSV = ?"), {sv(5)}).isNull());
    EXPECT_EQ(value(QStringLiteral("SELECT DiemRLTL FROM Sinhvien WHERE MaSV = ?"), {sv(4)}).toInt(), 49);
}

TEST_P(GraduationRules, RetakesAndImprovements)
{
    student(sv(1), allCourses());
    // Passed at the second attempt in the first term: a re-sit.
    enrol(sv(1), QStringLiteral("1002"), QStringLiteral("201"), 3.0, 6.0);
    // No final grade in the first term, passed later: not listed.
    enrol(sv(1), QStringLiteral("2001"), QStringLiteral("201"), 2.0, -1);
    enrol(sv(1), QStringLiteral("2001"), QStringLiteral("202"), 7.0, 7.0);
    // Two sections passed at the first attempt: an improvement.
    enrol(sv(1), QStringLiteral("2002"), QStringLiteral("201"), 6.0, 6.0);
    enrol(sv(1), QStringLiteral("2002"), QStringLiteral("202"), 8.0, 8.0);
    // A retake outside the curriculum stays listed but adds nothing.
    enrol(sv(1), QStringLiteral("9999"), QStringLiteral("201"), 1.0, 5.0);

    const StudentReview s = review().value(sv(1));
    EXPECT_EQ(s.retakes, (QStringList{QStringLiteral("1002"), QStringLiteral("9999")}));
    EXPECT_FLOAT_EQ(s.retakeCredits, 6);
    EXPECT_EQ(s.improvements, (QStringList{QStringLiteral("2001"), QStringLiteral("2002")}));
    EXPECT_EQ(s.improvementNames, QStringLiteral("HP2001 (2), HP2002 (2)"));
}

TEST_P(GraduationRules, GroupsJoinTheirRuleRowsByCode)
{
    // A second group sorts before G1 and has no rule row: pairing by position would give it G1's rule.
    row("Hocphan", {{"MaHP", QStringLiteral("2101")}, {"Hocphan", QStringLiteral("Học phần 2101")}, {"Viettat", QStringLiteral("HP2101")}});
    row("CTDTLop", {{"MaL", kClass}, {"MaHP", QStringLiteral("2101")}, {"MaCN", QStringLiteral("000")}, {"Sotinchi", 3},
                    {"Dieukien", 0}, {"MaNHPTC", QStringLiteral("A0")}, {"Khongtinhdiem", 0}, {"ID", 20}});
    graduation::Requirements req = graduation::loadRequirements(kClass, {});
    ASSERT_EQ(req.groups.size(), 2);
    EXPECT_EQ(req.groups.at(0).code, QStringLiteral("A0"));
    EXPECT_EQ(req.groupWithoutRule(), QStringLiteral("A0"));
    EXPECT_EQ(req.groups.at(1).rule, QStringLiteral("="));
    EXPECT_FLOAT_EQ(req.groups.at(1).toChoose, 6);
    EXPECT_FLOAT_EQ(req.total, 120);

    row("NhomHPTCLop", {{"MaL", kClass}, {"MaNHPTC", QStringLiteral("A0")}, {"Dieukienchon", QStringLiteral(">=")}, {"SoTCchon", 3}});
    req = graduation::loadRequirements(kClass, {});
    EXPECT_EQ(req.groupWithoutRule(), QString());
    student(sv(1), allCourses());
    EXPECT_EQ(review().value(sv(1)).verdict, QStringLiteral("Số TCTL tự chọn nhóm 1 < 3"));
}

TEST_P(GraduationRules, ClassWithoutCurriculumIsJudgedByAverageAlone)
{
    testkit::seeded(conn(), QStringLiteral("DELETE FROM CTDTLop"));
    testkit::seeded(conn(), QStringLiteral("DELETE FROM NhomHPTCLop"));
    student(sv(1), {});
    const graduation::Requirements req = graduation::loadRequirements(kClass, {});
    EXPECT_FLOAT_EQ(req.total, 0);
    EXPECT_FLOAT_EQ(graduation::retakeShare(req, 3), 0);
    // Nothing counts toward an average without a curriculum.
    EXPECT_EQ(review().value(sv(1)).verdict, QStringLiteral("ĐTB TL < 2.00"));
}

CAD_DB_TEST(GraduationRules);

} // namespace graduation_test
