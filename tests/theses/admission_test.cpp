// The admission to the thesis defence on a small class: the verdict rules one
// condition at a time in their order, a Null average, discipline ending today,
// tuition owed shown but not tested; a load that writes nothing; the save
// storing flags, notes (apostrophes kept, empty as Null) and averages with its
// log entry in one transaction, and an over-long note refused before anything
// is written.
#include "ThesesDb.h"

#include "shared/controls/bmSheet.h"
#include "shared/db/Value.h"
#include "theses/frmXetBaoveLV.h"
#include "theses/modXetBaove.h"
#include "testkit/Guard.h"

namespace theses_test {

// Adds a small curriculum to the shared class and gives student 1 the grades to meet it. The
// helpers are public because the cases of the verdict test change the data through a reference to
// the fixture.
class Admission : public ThesesDb {
public:
    void SetUp() override
    {
        ThesesDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        testkit::seeded(conn(), QStringLiteral("DELETE FROM Rights WHERE MaUser = 'admin' AND MaND = 'TK_XETBVLV'"));
        testkit::seeded(conn(), QStringLiteral("DELETE FROM HinhthucKL WHERE MaHTKL = 'KL1'"));
        row("Rights", {{"MaUser", QStringLiteral("admin")}, {"MaND", QStringLiteral("TK_XETBVLV")}, {"Ok", 1}});
        row("NhomHPTC", {{"MaNHPTC", QStringLiteral("G1")}, {"NhomHPTC", QStringLiteral("TC1")}});
        row("NhomHPTCLop", {{"MaL", kClass}, {"MaNHPTC", QStringLiteral("G1")}, {"Dieukienchon", QStringLiteral("=")}, {"SoTCchon", 6}});
        row("HinhthucKL", {{"MaHTKL", QStringLiteral("KL1")}, {"HinhthucKL", QStringLiteral("Khiển trách")}, {"XetTN", 1}});
        // Compulsory courses worth 3 + 2 credits, three electives of 3 for a group that needs 6,
        // and a conditional course of 2. Course 3000 looks compulsory, and its 10 credits would
        // show in the totals if it were not left out.
        const struct {
            const char *maHP;
            int credits, dieukien;
            const char *group;
        } courses[] = {{"M01", 3, 0, nullptr}, {"M02", 2, 0, nullptr}, {"E01", 3, 0, "G1"}, {"E02", 3, 0, "G1"},
                       {"E03", 3, 0, "G1"},    {"C01", 2, 1, nullptr}, {"3000", 10, 0, nullptr}};
        int id = 0;
        for (const auto &c : courses) {
            const QString maHP = QLatin1String(c.maHP);
            testkit::seeded(conn(), QStringLiteral("DELETE FROM Hocphan WHERE MaHP = ?"), {maHP});
            row("Hocphan", {{"MaHP", maHP}, {"Hocphan", QStringLiteral("Học phần ") + maHP}, {"Viettat", QStringLiteral("HP") + maHP}});
            row("CTDTLop", {{"MaL", kClass}, {"MaHP", maHP}, {"MaCN", QStringLiteral("000")}, {"Sotinchi", c.credits},
                            {"Dieukien", c.dieukien}, {"MaNHPTC", c.group ? QVariant(QLatin1String(c.group)) : QVariant()},
                            {"Khongtinhdiem", 0}, {"Hocky", 1}, {"ID", ++id}});
        }
        // Student 1 meets every condition unless a case changes it.
        for (const char *maHP : {"M01", "M02", "E01", "E02", "C01"})
            grade(1, maHP, 7.0);
    }
    // Replaces the student's grade for a course; a negative dhp just removes it. The four-point
    // value is simplified to 3.0 from 7 upwards and 2.0 below, so even a failing 3.5 is stored
    // with 2.0.
    void grade(int n, const char *maHP, double dhp)
    {
        testkit::seeded(conn(), QStringLiteral("DELETE FROM Ketqua WHERE MaSV = ? AND MaHP = ?"), {sv(n), QLatin1String(maHP)});
        if (dhp < 0)
            return;
        row("Ketqua", {{"MaSV", sv(n)}, {"MaHP", QLatin1String(maHP)}, {"Loai", 0}, {"MaHK", QStringLiteral("231")}, {"DHP", dhp},
                       {"DHPBon", dhp >= 7 ? 3.0 : 2.0}});
    }
    // Clears the graded row first, then stores one of Loai 1 with no grade, which the review shows
    // as "M".
    void exempt(int n, const char *maHP)
    {
        grade(n, maHP, -1);
        row("Ketqua", {{"MaSV", sv(n)}, {"MaHP", QLatin1String(maHP)}, {"Loai", 1}, {"MaHK", QStringLiteral("231")}});
    }
    void discipline(int n, const QDate &until)
    {
        row("QTKyluat", {{"MaSV", sv(n)}, {"MaHK", QStringLiteral("232")}, {"MaHTKL", QStringLiteral("KL1")},
                         {"Lydo", QStringLiteral("Vi phạm quy chế thi")}, {"Denngay", until}});
    }
    // Loads the curriculum afresh on each call, so a case that changes a group's rule takes
    // effect. A missing student fails the test and yields a default row, whose values mean
    // nothing.
    xetbaove::Admission of(int n, const QString &scale = QString())
    {
        const xetbaove::Curriculum c = xetbaove::loadCurriculum(kClass, {});
        for (const xetbaove::Admission &a : xetbaove::review(c, {0}, scale, m_today))
            if (a.maSV == sv(n))
                return a;
        ADD_FAILURE() << "no row of " << sv(n).toStdString();
        return {};
    }
    db::Value value(const char *column, int n)
    {
        // A column name cannot be a bound parameter, so it is put into the text; callers pass
        // literals.
        return conn().scalar(QStringLiteral("SELECT %1 FROM Sinhvien WHERE MaSV = ?").arg(QLatin1String(column)), {sv(n)});
    }
    QString stored(const char *column, int n) { return value(column, n).toString(); }
    double number(const char *column, int n) { return value(column, n).toDouble(); }

    // A fixed day, so that the measures ending today or yesterday do not depend on the clock.
    const QDate m_today = QDate(2025, 5, 20);
};

TEST_P(Admission, CurriculumLeavesTheThesisOutAndTotalsTheNeeds)
{
    const xetbaove::Curriculum c = xetbaove::loadCurriculum(kClass, {});
    EXPECT_EQ(c.compulsory, (QStringList{QStringLiteral("M01"), QStringLiteral("M02")}));
    EXPECT_EQ(c.conditional, QStringList{QStringLiteral("C01")});
    ASSERT_EQ(c.groups.size(), 1);
    EXPECT_EQ(c.groups.at(0).shortName, QStringLiteral("TC1"));
    EXPECT_FLOAT_EQ(c.requiredCompulsory, 5);
    // The group adds the 6 credits it requires, not the 9 its three courses offer, which makes 13
    // in all.
    EXPECT_FLOAT_EQ(c.total, 5 + 6 + 2);
    QStringList captions;
    for (const graduation::CourseColumn &col : c.columns)
        captions << col.caption;
    EXPECT_EQ(captions.join(QLatin1Char('|')), QStringLiteral("HPM01 (3)|HPM02 (2)|HPE01 (3)|HPE02 (3)|HPE03 (3)|HPC01 (2)"));
}

// Each condition failing alone, in the order the verdict tests them; then
// several at once give the first.
TEST_P(Admission, VerdictNamesTheFirstUnmetCondition)
{
    // Each case starts from a student who meets everything and changes what its name says. An
    // empty verdict means admitted.
    const struct Case {
        const char *name;
        std::function<void(Admission &)> change;
        const char *verdict;
    } cases[] = {
        {"all met", [](Admission &) {}, ""},
        {"a compulsory course failed", [](Admission &t) { t.grade(1, "M02", 3.0); }, "Số TCTL bắt buộc < 5"},
        {"a group short of its credits", [](Admission &t) { t.grade(1, "E02", -1); }, "Số TCTL tự chọn nhóm 1 <> 6"},
        {"a group over its credits under =", [](Admission &t) { t.grade(1, "E03", 8.0); }, ""},
        {"a group short under >=",
         [](Admission &t) {
             testkit::seeded(gConnection, QStringLiteral("UPDATE NhomHPTCLop SET Dieukienchon = '>='"));
             t.grade(1, "E02", -1);
         },
         "Số TCTL tự chọn nhóm 1 < 6"},
        {"a group over its credits under >=",
         [](Admission &t) {
             testkit::seeded(gConnection, QStringLiteral("UPDATE NhomHPTCLop SET Dieukienchon = '>='"));
             t.grade(1, "E03", 8.0);
         },
         ""},
        {"the conditional course missing", [](Admission &t) { t.grade(1, "C01", -1); }, "Số TCTL điều kiện < 2"},
        {"an average just below 5.5",
         [](Admission &t) {
             // With 5.4 in each course the average is 5.4 whatever the credit weights, and each
             // course is still passed, so the average is the one condition left to fail.
             for (const char *hp : {"M01", "M02", "E01", "E02", "C01"})
                 t.grade(1, hp, 5.4);
         },
         "ĐTB TL < 5.5"},
        {"an average of exactly 5.5",
         [](Admission &t) {
             for (const char *hp : {"M01", "M02", "E01", "E02", "C01"})
                 t.grade(1, hp, 5.5);
         },
         ""},
        {"no graded course: a Null average",
         [](Admission &t) {
             // Exempted courses earn their credits but carry no number to average, so the credit
             // tests pass and the average is Null.
             for (const char *hp : {"M01", "M02", "E01", "E02", "C01"})
                 t.exempt(1, hp);
         },
         "ĐTB TL < 5.5"},
        {"a measure ending today", [](Admission &t) { t.discipline(1, t.m_today); }, "Đang bị kỷ luật"},
        {"a measure that ended yesterday", [](Admission &t) { t.discipline(1, t.m_today.addDays(-1)); }, ""},
        {"several at once",
         [](Admission &t) {
             // The conditional course, the group and the discipline all fail here; the group is
             // tested before the other two, so its text is expected.
             t.grade(1, "C01", -1);
             t.grade(1, "E02", -1);
             t.discipline(1, t.m_today);
         },
         "Số TCTL tự chọn nhóm 1 <> 6"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so the rule, the measures and the grades are put back
        // before each change. Otherwise a ">=" or an extra E03 would leak into the next case.
        testkit::seeded(conn(), QStringLiteral("UPDATE NhomHPTCLop SET Dieukienchon = '='"));
        testkit::seeded(conn(), QStringLiteral("DELETE FROM QTKyluat"));
        for (const char *maHP : {"M01", "M02", "E01", "E02", "C01"})
            grade(1, maHP, 7.0);
        grade(1, "E03", -1);
        c.change(*this);
        EXPECT_EQ(of(1).verdict, QString::fromUtf8(c.verdict));
    }
}

TEST_P(Admission, FiguresShownAndWhatTheyLeaveUntested)
{
    exempt(1, "E01");
    discipline(1, m_today.addDays(-1));
    // Tuition owed and the retaken course are shown, not tested.
    row("LopHP", {{"MaLHP", QStringLiteral("231TKTM0201")}, {"MaHK", QStringLiteral("231")}, {"MaHP", QStringLiteral("M02")}, {"MaKND", 1}});
    // Course M02 is taken in two terms: the first, with 3.0, is below the pass mark and makes it a
    // retake. The 7.0 in Ketqua still earns its credits, so the verdict stays empty.
    row("LopHP", {{"MaLHP", QStringLiteral("232TKTM0201")}, {"MaHK", QStringLiteral("232")}, {"MaHP", QStringLiteral("M02")}, {"MaKND", 1}});
    row("SinhvienLopHP", {{"MaSV", sv(1)}, {"MaLHP", QStringLiteral("231TKTM0201")}, {"Dangkymoi", 1}, {"DHP1", 2.0}, {"DHP", 3.0},
                          {"HocphiPhainop", 1500000}});
    row("SinhvienLopHP", {{"MaSV", sv(1)}, {"MaLHP", QStringLiteral("232TKTM0201")}, {"Dangkymoi", 0}, {"DHP1", 7.0}, {"DHP", 7.0},
                          {"HocphiPhainop", 500000}});
    const xetbaove::Admission a = of(1);
    EXPECT_EQ(a.verdict, QString());
    // The fees of both registrations, 1500000 + 500000, with nothing paid.
    EXPECT_EQ(a.owed, 2000000);
    EXPECT_EQ(a.retakeNames, QStringLiteral("HPM02 (2)"));
    // The measure that ended yesterday is counted but not described, and it does not block the
    // admission.
    EXPECT_EQ(a.disciplineCount, 1);
    EXPECT_TRUE(a.discipline.isEmpty());
    // The exemption counts its credits and is never failed; grades on the scale shown.
    EXPECT_EQ(a.grades.at(2), QStringLiteral("M"));
    EXPECT_FALSE(a.failed.at(2));
    // The exempted E01 and the passed E02 give 3 + 3 credits.
    EXPECT_FLOAT_EQ(a.groups.value(0), 6);
    EXPECT_EQ(of(1, QStringLiteral("Bon")).grades.at(0), QStringLiteral("3.0"));
    // A four-point grade shown red by its ten-point grade below the pass mark.
    grade(1, "M01", 3.5);
    // The helper stores 3.5 with the four-point value 2.0. The cell shows that value, while the
    // failed mark comes from 3.5 on the ten-point scale.
    const xetbaove::Admission low = of(1, QStringLiteral("Bon"));
    EXPECT_EQ(low.grades.at(0), QStringLiteral("2.0"));
    EXPECT_TRUE(low.failed.at(0));
}

// The ten-point scale tests the average it computes; the four-point scale
// tests the stored one. Neither load writes.
TEST_P(Admission, LoadsWriteNothingAndTheScaleChoosesTheTestedAverage)
{
    // The stored average lies below 5.5 while the grades give 7.0, so the two scales must reach
    // different verdicts.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET DTBTL = 5.0, DTBTLBon = NULL, SotinchiTL = NULL WHERE MaSV = ?"), {sv(1)});
    const xetbaove::Admission ten = of(1);
    EXPECT_EQ(ten.verdict, QString());
    EXPECT_DOUBLE_EQ(ten.averageTested.toDouble(), 7.0);
    // The credits of the five graded courses: 3 + 2 + 3 + 3 + 2.
    EXPECT_DOUBLE_EQ(ten.sotinchiTL.toDouble(), 13.0);
    const xetbaove::Admission four = of(1, QStringLiteral("Bon"));
    EXPECT_EQ(four.verdict, QStringLiteral("ĐTB TL < 5.5"));
    EXPECT_DOUBLE_EQ(four.averageShown.toDouble(), 3.0);
    // Read after both loads: a stored average or a figure filled in for a Null would show here.
    EXPECT_DOUBLE_EQ(number("DTBTL", 1), 5.0);
    EXPECT_TRUE(value("DTBTLBon", 1).isNull());
    EXPECT_TRUE(value("SotinchiTL", 1).isNull());
}

TEST_P(Admission, WindowReviewsSavesAndRefusesALongNote)
{
    frmXetBaoveLV w(kClass);
    w.optThang10->click();
    bmSheet *g = w.Grid;
    ASSERT_EQ(g->Rows(), 3);
    EXPECT_EQ(w.lblTongTC->text(), QStringLiteral("Tổng số tín chỉ quy định : 13"));
    EXPECT_EQ(g->CellText(1, w.colKetqua), QString());
    // Student 2 has no grades, so the first condition already fails with 0 of 5 credits.
    EXPECT_EQ(g->CellText(2, w.colKetqua), QStringLiteral("Số TCTL bắt buộc < 5"));
    // Student 3 was not admitted; student 2 was: the review turns both round.
    ASSERT_FALSE(w.DaSua());
    // Unticked by hand so that the review has a tick to set in row 1 as well as one to clear in
    // row 2.
    g->setCellText(1, w.colBaove, QStringLiteral("0"));
    w.cmdXet_Click();
    EXPECT_EQ(g->CellText(1, w.colBaove), QStringLiteral("1"));
    EXPECT_EQ(g->CellText(2, w.colBaove), QStringLiteral("0"));
    // Ticks turned by the review are unsaved changes: Refresh or closing asks first.
    EXPECT_TRUE(w.DaSua());
    // The database still holds the old flag: the review changes the grid, and the save stores it.
    EXPECT_EQ(number("BaoveLV", 2), 1);

    const int before = logs();
    g->setCellText(1, w.colGhichu, QStringLiteral("Đủ điều kiện, O'Neil hướng dẫn"));
    // One character over the limit, placed in the last row. The valid note in row 1 must stay
    // unwritten as well, which shows that the notes are checked before the first write.
    g->setCellText(3, w.colGhichu, QString(201, QLatin1Char('x')));
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(number("BaoveLV", 1), 1);
    EXPECT_TRUE(value("GhichuBaoveLV", 1).isNull());
    EXPECT_EQ(logs(), before);

    // Exactly 200 characters are accepted, the other side of the limit.
    g->setCellText(3, w.colGhichu, QString(200, QLatin1Char('x')));
    g->setCellText(2, w.colGhichu, QString());
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(stored("GhichuBaoveLV", 1), QStringLiteral("Đủ điều kiện, O'Neil hướng dẫn"));
    EXPECT_TRUE(value("GhichuBaoveLV", 2).isNull());
    EXPECT_EQ(stored("GhichuBaoveLV", 3).size(), 200);
    EXPECT_EQ(number("BaoveLV", 2), 0);
    EXPECT_EQ(number("BaoveLV", 1), 1);
    // The averages the load computed are stored by the save.
    EXPECT_DOUBLE_EQ(number("DTBTL", 1), 7.0);
    EXPECT_DOUBLE_EQ(number("DTBTLBon", 1), 3.0);
    EXPECT_DOUBLE_EQ(number("SotinchiTL", 1), 13.0);
    // The whole save adds one log row, not one per student, and the refused save added none.
    EXPECT_EQ(logs(), before + 1);
    // A review that turns no tick leaves nothing unsaved.
    EXPECT_FALSE(w.DaSua());
    w.cmdXet_Click();
    EXPECT_FALSE(w.DaSua());
}

CAD_DB_TEST(Admission);

} // namespace theses_test
