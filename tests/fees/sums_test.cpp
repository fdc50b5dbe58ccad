// Tuition sums per student, home class and section: enrolments count by their
// section's term, payments by the term written on them.
#include "FeesDb.h"

#include "fees/modHocphi.h"
#include "shared/controls/bmSheet.h"

using namespace feestest;
using namespace modHocphi;

namespace {

// A and B share the class prefix C23CNT01, while the third student is in C23CNT02 but takes the
// same section. That tells class totals from section totals.
const QString kA = QStringLiteral("C23CNT01_001");
const QString kB = QStringLiteral("C23CNT01_002");
const QString kOther = QStringLiteral("C23CNT02_001");

// Fixture whose amounts are picked so that the sums can be told apart: a late payment, an
// overpayment, an exemption, whole-course fees under term 000 and a student of another class.
class Sums : public FeesDb {
protected:
    void SetUp() override
    {
        FeesDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        row("Lop", {{"MaL", QStringLiteral("C23CNT02")}, {"Tenlop", QStringLiteral("CNTT 2023 B")}});
        for (const QString &s : {kA, kB, kOther})
            student(s);
        // The first three characters of a section code are its term: 231CDM000101 belongs to 231
        // and 232CDM000201 to 232.
        section(QStringLiteral("231CDM000101"), 0);
        section(QStringLiteral("232CDM000201"), 0);
        // A: 1,000,000 in 231 with 100,000 exempt; 2,000,000 in 232. B: 500,000 in 231.
        row("SinhvienLopHP", {{"MaSV", kA}, {"MaLHP", QStringLiteral("231CDM000101")}, {"Hocphi", 1000000},
                              {"HocphiMiengiam", 100000}, {"HocphiPhainop", 900000}, {"HocphiDanop", 900000},
                              {"HocphiConlai", 0}});
        enrol(kA, QStringLiteral("232CDM000201"), 2000000, 0);
        enrol(kB, QStringLiteral("231CDM000101"), 500000, 500000);
        enrol(kOther, QStringLiteral("231CDM000101"), 700000, 0);
        // A paid 231's tuition late, in 232; B paid more than he owed; both paid a whole-course fee.
        pay(kA, QStringLiteral("232"), 900000);
        pay(kB, QStringLiteral("231"), 800000);
        pay(kA, QStringLiteral("000"), 50000, QStringLiteral("BHYT"));
        pay(kB, QStringLiteral("000"), 70000, QStringLiteral("BHYT"));
        // A payment of 100 from the other class would show at once in a class total, as 800,100
        // instead of 800,000.
        pay(kOther, QStringLiteral("231"), 100);
    }
};

TEST_P(Sums, PerStudentTermUpToTermAndAllTerms)
{
    const QString t1 = QStringLiteral("231"), t2 = QStringLiteral("232");
    // Whole-course fees stay out of the tuition debt. A owes 900,000 for 231, and 2,000,000 -
    // 900,000 = 1,100,000 for 232, which makes 2,000,000 up to 232; his 50,000 of BHYT changes
    // none of these. An overpayment stays negative: 500,000 - 800,000 = -300,000.
    const struct {
        const char *what;
        qint64 got, want;
    } rows[] = {
        {"charged 231", TongHocphiHK(kA, t1), 1000000},
        {"exempt 231", TongMiengiamHK(kA, t1), 100000},
        {"payable 232", TongPhainopHK(kA, t2), 2000000},
        {"paid 231", TongDanopHK(kA, t1, MaKTHocphi), 0},
        // The late payment lowers the later term's owed total, not the earlier's.
        {"owed 231", TongConthieuHK(kA, t1), 900000},
        {"owed 232", TongConthieuHK(kA, t2), 1100000},
        {"owed up to 232", TongConthieuDenHK(kA, t2), 2000000},
        {"owed up to 231", TongConthieuDenHK(kA, t1), 900000},
        {"whole-course fee up to 231", TongDanopDenHK(kA, t1, QStringLiteral("BHYT")), 50000},
        {"owed all terms", TongConthieuSV(kA), 2000000},
        {"charged all terms", TongHocphiSV(kA), 3000000},
        {"exempt all terms", TongMiengiamSV(kA), 100000},
        {"allocated", TongPhanboSV(kA), 900000},
        {"overpaid", TongConthieuSV(kB), -300000},
        {"nothing", TongHocphiSV(QStringLiteral("C99XXX99_999")), 0},
    };
    // EXPECT lets the loop go on after a mismatch, and the label tells which sum was wrong.
    for (const auto &r : rows)
        EXPECT_EQ(r.got, r.want) << r.what;
}

TEST_P(Sums, ClassAndSectionTotals)
{
    const QString c = QStringLiteral("C23CNT01"), t1 = QStringLiteral("231"), t2 = QStringLiteral("232");
    // 1,000,000 of A plus 500,000 of B. The other student's 700,000 in the same section is left
    // out because his class differs.
    EXPECT_EQ(TongHocphiNhomHK(c, t1), 1500000);
    EXPECT_EQ(TongMiengiamNhomHK(c, t1), 100000);
    EXPECT_EQ(TongPhainopNhomHK(c, t1), 1400000);
    EXPECT_EQ(TongDanopNhomHK(c, t1, MaKTHocphi), 800000);
    // 1,400,000 payable less the 800,000 B paid under 231. A's 900,000 is written on 232 and does
    // not count yet.
    EXPECT_EQ(TongConthieuNhomHK(c, t1), 600000);
    EXPECT_EQ(TongPhainopNhomDenHK(c, t2), 3400000);
    EXPECT_EQ(TongDanopNhomDenHK(c, t2, QStringLiteral("BHYT")), 120000);
    // 1,400,000 + 2,000,000 payable less 900,000 + 800,000 paid. The 120,000 of BHYT is not taken
    // off.
    EXPECT_EQ(TongConthieuNhomDenHK(c, t2), 1700000);
    // A code with a wildcard matches nothing but itself.
    EXPECT_EQ(TongHocphiNhomHK(QStringLiteral("C23CNT0_"), t1), 0);

    const QString s = QStringLiteral("231CDM000101");
    // A section crosses classes: 1,000,000 + 500,000 + 700,000.
    EXPECT_EQ(TongHocphiLopHP(s), 2200000);
    EXPECT_EQ(TongMiengiamLopHP(s), 100000);
    EXPECT_EQ(TongPhainopLopHP(s), 2100000);
    // Comes from the paid amounts on the enrolment rows, 900,000 + 500,000 + 0, and not from the
    // payments, where B alone has 800,000.
    EXPECT_EQ(TongDanopLopHP(s), 1400000);
    EXPECT_EQ(TongConlaiLopHP(s), 700000);
}

TEST_P(Sums, GroupedClassSumsMatchThePerStudentTotals)
{
    const QString c = QStringLiteral("C23CNT01");
    for (const QString &t : {QStringLiteral("231"), QStringLiteral("232")}) {
        // The grouped call returns the whole class keyed by student. B has no enrolment in 232, so
        // for him the comparison also covers a student with nothing charged.
        const auto term = TongHocphiCacSV(c, t, Span::Term);
        const auto upTo = TongHocphiCacSV(c, t, Span::UpToTerm);
        for (const QString &sv : {kA, kB}) {
            EXPECT_EQ(term.value(sv).charged, TongHocphiHK(sv, t)) << sv.toStdString() << t.toStdString();
            EXPECT_EQ(term.value(sv).exempted, TongMiengiamHK(sv, t));
            EXPECT_EQ(term.value(sv).owed(), TongConthieuHK(sv, t));
            EXPECT_EQ(upTo.value(sv).owed(), TongConthieuDenHK(sv, t));
        }
    }
    const auto all = TongHocphiCacSV(c, {}, Span::AllTerms);
    // Both students of the class and nobody from C23CNT02.
    EXPECT_EQ(all.size(), 2);
    EXPECT_EQ(all.value(kA).owed(), TongConthieuSV(kA));
    EXPECT_EQ(all.value(kB).owed(), -300000);
}

TEST_P(Sums, GenericColumnTotalRoundsItsRunningTotal)
{
    const QString pair = QStringLiteral("SELECT %1 AS v UNION ALL SELECT %2 UNION ALL SELECT NULL");
    // Rounding happens after each addition: 0 + 0.5 rounds to 0, and so does the next 0 + 0.5,
    // where rounding once at the end would give 1. The NULL row adds nothing.
    EXPECT_EQ(TongTruong(pair.arg(QStringLiteral("0.5"), QStringLiteral("0.5")), {}, QStringLiteral("v")), 0);
    EXPECT_EQ(TongTruong(pair.arg(QStringLiteral("1"), QStringLiteral("0.5")), {}, QStringLiteral("v")), 2);
    // 800,000 of tuition plus 70,000 of BHYT: the function adds whatever the query returns,
    // without regard to the fee item.
    EXPECT_EQ(TongTruong(QStringLiteral("SELECT Sotien FROM Hocphi WHERE MaSV = ?"), {kB}, QStringLiteral("Sotien")), 870000);
    EXPECT_EQ(TongTruong(QStringLiteral("SELECT Sotien FROM Hocphi WHERE MaSV = ?"), {QStringLiteral("none")},
                         QStringLiteral("Sotien")),
              0);
}

TEST_P(Sums, FractionsLeftByOlderDataAreRoundedOnceHalvesToEven)
{
    if (isPostgres())
        GTEST_SKIP() << "the money columns are bigint on PostgreSQL: no fraction can be stored";
    // C (class C23CNT02) holds exemptions of 1, 0.5 and 0.25 + 0.25 in three sections of 241.
    const QString c = QStringLiteral("C23CNT02_002");
    student(c);
    const struct {
        const char *section;
        double exempt;
    } rows[] = {{"241CDM000101", 1}, {"241CDM000102", 0.5}, {"241CDM000103", 0.25}, {"241CDM000104", 0.25}};
    for (const auto &r : rows) {
        section(QLatin1String(r.section), 0);
        // Written directly, because the payable and remaining amounts must carry the same fraction
        // as the exemption, such as 999.5 for an exemption of 0.5.
        row("SinhvienLopHP", {{"MaSV", c}, {"MaLHP", QLatin1String(r.section)}, {"Hocphi", 1000},
                              {"HocphiMiengiam", r.exempt}, {"HocphiPhainop", 1000 - r.exempt}, {"HocphiDanop", 0},
                              {"HocphiConlai", 1000 - r.exempt}});
    }
    // 2 exempt in all (not the 1 that truncating each sum to whole dong gives), 3998 payable.
    EXPECT_EQ(TongMiengiamHK(c, QStringLiteral("241")), 2);
    EXPECT_EQ(TongMiengiamSV(c), 2);
    EXPECT_EQ(TongPhainopHK(c, QStringLiteral("241")), 3998);
    // Nothing was paid, so the debt equals the payable 4 × 1,000 - 2.
    EXPECT_EQ(TongConthieuSV(c), 3998);
    EXPECT_EQ(TongMiengiamNhomHK(QStringLiteral("C23CNT02"), QStringLiteral("241")), 2);
    EXPECT_EQ(TongHocphiCacSV(QStringLiteral("C23CNT02"), QStringLiteral("241"), Span::Term).value(c).exempted, 2);
    // One section alone: 0.5 is 0, halves to even.
    EXPECT_EQ(TongMiengiamLopHP(QStringLiteral("241CDM000102")), 0);
}

CAD_DB_TEST(Sums);

// A grid's column total takes the shown rows only, and the leading number of
// each cell ("1,200,000 đ" is 1200000).
TEST(GridTotals, ShownRowsOfOneColumn)
{
    bmSheet grid;
    grid.AddColumn(QStringLiteral("Ten"), QStringLiteral("Tên"));
    grid.AddColumn(QStringLiteral("Sotien"), QStringLiteral("Số tiền"));
    grid.setRows(4);
    const char *cells[] = {"1,200,000 đ", "300000", "", "50000"};
    // Grid rows and columns count from 1 while the array counts from 0, hence r - 1.
    for (int r = 1; r <= 4; ++r)
        grid.setCellText(r, 2, QLatin1String(cells[r - 1]));
    for (int r = 1; r <= 4; ++r)
        grid.setRowSelected(r, true);
    // 1,200,000 + 300,000 + 0 + 50,000: the empty cell counts as 0.
    EXPECT_DOUBLE_EQ(TongCotChon(grid, 2), 1550000);
    // Taking row 2 out of the selection lowers the total by its 300,000.
    grid.setRowSelected(2, false);
    EXPECT_DOUBLE_EQ(TongCotChon(grid, 2), 1250000);
    // The cells of column 1 were never filled, and a column without numbers adds up to 0.
    EXPECT_DOUBLE_EQ(TongCotChon(grid, 1), 0);
}

} // namespace
