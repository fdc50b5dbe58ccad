// The tuition engine: charges with exemptions, and the spreading of a
// student's tuition payments over his enrolments.
#include "FeesDb.h"

#include "fees/Money.h"
#include "fees/modHocphi.h"

using namespace feestest;
using namespace modHocphi;

namespace {

const QString kStudent = QStringLiteral("C23CNT01_001");

class TuitionEngine : public FeesDb {
protected:
    void SetUp() override
    {
        FeesDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        student(kStudent);
    }
};

TEST(FeesMoney, PercentagesAndTaxRoundOnceHalvesToEven)
{
    const struct {
        qint64 amount;
        double percent;
        qint64 share;
    } rows[] = {
        {1000000, double(33.3f), 333000}, // single precision 33.3 counts as typed
        {1000000, 0, 0},
        {1000000, 100, 1000000},
        {1000000, 50, 500000},
        {25, 10, 2},   // 2.5
        {35, 10, 4},   // 3.5
        {500, double(0.1f), 0}, // 0.5
        {1500, double(0.1f), 2}, // 1.5
        {1234565, 10, 123456}, // 123456.5
        {5000000000LL, 10, 500000000}, // beyond 32 bits
        // More than four decimals: the exact share 999,999.9 is rounded once, not
        // the share of a percentage first cut to 33.3333.
        {3000000, double(33.33333f), 1000000},
        {3000000, double(12.34567f), 370370}, // 370370.1
        {200000, double(0.000015f), 0},       // 0.03
    };
    for (const auto &r : rows)
        EXPECT_EQ(TinhMiengiam(r.amount, r.percent), r.share) << r.amount << " at " << r.percent;
    // The receipt adds up: collected = amount + tax.
    EXPECT_EQ(fees::taxOf(25, 10), 2);
    EXPECT_EQ(fees::collectedOf(25, 10), 27);
    EXPECT_EQ(fees::collectedOf(1234565, 10), 1234565 + 123456);
    EXPECT_EQ(fees::collectedOf(300000000, 10), 330000000);
    // A tax past 64 bits is refused, never wrapped.
    EXPECT_THROW(fees::taxOf(900'000'000'000'000, 2'000'000'000), db::DbError);
    EXPECT_THROW(fees::collectedOf(9'000'000'000'000'000'000, 10), db::DbError);
    EXPECT_EQ(fees::divHalfEven(-5, 2), -2);
    EXPECT_EQ(fees::divHalfEven(-7, 2), -4);
}

TEST_P(TuitionEngine, ChargeAppliesTheTermExemptionAndCapsWhatIsHeld)
{
    section(QStringLiteral("231CDM000101"), 1000000);
    section(QStringLiteral("232CDM000201"), 1000000);
    section(QStringLiteral("232CDM000301"), 800000);
    exemption(kStudent, QStringLiteral("231"), double(33.3f));
    exemption(kStudent, QStringLiteral("232"), 100);
    // A new row, one holding more than it will owe, one without an exemption row.
    row("SinhvienLopHP", {{"MaSV", kStudent}, {"MaLHP", QStringLiteral("231CDM000101")}});
    enrol(kStudent, QStringLiteral("232CDM000201"), 1000000, 600000);
    section(QStringLiteral("241CDM000401"), 700000);
    enrol(kStudent, QStringLiteral("241CDM000401"), 0, 0);

    TinhHocphiSV(kStudent, QStringLiteral("231CDM000101"));
    TinhHocphiSV(kStudent, QStringLiteral("232CDM000201"));
    TinhHocphiSV(kStudent, QStringLiteral("241CDM000401"));
    EXPECT_EQ(feesOf(kStudent, QStringLiteral("231CDM000101")), (Fees{1000000, 333000, 667000, 0, 667000}));
    // 100 percent: nothing payable, the 600,000 held is released.
    EXPECT_EQ(feesOf(kStudent, QStringLiteral("232CDM000201")), (Fees{1000000, 1000000, 0, 0, 0}));
    EXPECT_EQ(feesOf(kStudent, QStringLiteral("241CDM000401")), (Fees{700000, 0, 700000, 0, 700000}));
    // No enrolment: nothing is written.
    TinhHocphiSV(kStudent, QStringLiteral("232CDM000301"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE MaLHP = '232CDM000301'")), 0);
}

TEST_P(TuitionEngine, WorkedExampleGivesOldestTermFirstAndTakesBackNewestFirst)
{
    for (const char *lhp : {"131CDM000101", "131CDM000201", "132CDM000301"})
        section(QLatin1String(lhp), 0);
    enrol(kStudent, QStringLiteral("131CDM000101"), 3000000, 0, 2);
    enrol(kStudent, QStringLiteral("131CDM000201"), 2000000, 0, 1);
    enrol(kStudent, QStringLiteral("132CDM000301"), 1500000, 0);
    // Recorded in the later term, it still pays the older one first.
    pay(kStudent, QStringLiteral("132"), 3000000);
    pay(kStudent, QStringLiteral("132"), 1000000);
    pay(kStudent, QStringLiteral("000"), 900000, QStringLiteral("BHYT")); // another fee item: never allocated

    PhanboHocphiSV(kStudent);
    EXPECT_EQ(feesOf(kStudent, QStringLiteral("131CDM000201")).conlai, 0);
    EXPECT_EQ(feesOf(kStudent, QStringLiteral("131CDM000101")), (Fees{3000000, 0, 3000000, 2000000, 1000000}));
    EXPECT_EQ(feesOf(kStudent, QStringLiteral("132CDM000301")), (Fees{1500000, 0, 1500000, 0, 1500000}));
    EXPECT_EQ(TongPhanboSV(kStudent), 4000000);

    testkit::seeded(conn(), QStringLiteral("DELETE FROM Hocphi WHERE MaSV = ? AND MaKT = '555' AND Lan = 2"), {kStudent});
    PhanboHocphiSV(kStudent);
    EXPECT_EQ(feesOf(kStudent, QStringLiteral("131CDM000101")), (Fees{3000000, 0, 3000000, 1000000, 2000000}));
    EXPECT_EQ(held(kStudent, QStringLiteral("131CDM000201")), 2000000);
    EXPECT_EQ(TongPhanboSV(kStudent), 3000000);
}

TEST_P(TuitionEngine, OrderWithinATermAndWhatNeverMoves)
{
    for (const char *lhp : {"231CDM000101", "231CDM000201", "231CDM000301"})
        section(QLatin1String(lhp), 0);
    const QDateTime early(QDate(2023, 8, 1), QTime(8, 0)), late(QDate(2023, 8, 2), QTime(8, 0));
    enrol(kStudent, QStringLiteral("231CDM000101"), 100, 0, 1, early);
    enrol(kStudent, QStringLiteral("231CDM000201"), 100, 0, QVariant(), late); // no order: paid first, taken back last
    enrol(kStudent, QStringLiteral("231CDM000301"), 100, 0, 1, late);
    pay(kStudent, QStringLiteral("231"), 150);
    PhanboHocphiSV(kStudent);
    EXPECT_EQ(held(kStudent, QStringLiteral("231CDM000201")), 100);
    EXPECT_EQ(held(kStudent, QStringLiteral("231CDM000101")), 50);
    EXPECT_EQ(held(kStudent, QStringLiteral("231CDM000301")), 0);

    // A new payment order moves nothing by itself.
    testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET TTHP = 9 WHERE MaLHP = '231CDM000101'"));
    PhanboHocphiSV(kStudent);
    EXPECT_EQ(held(kStudent, QStringLiteral("231CDM000101")), 50);

    // Payments fall to 60: the highest order gives back first, the unordered one last.
    testkit::seeded(conn(), QStringLiteral("UPDATE Hocphi SET Sotien = 60 WHERE MaSV = ?"), {kStudent});
    PhanboHocphiSV(kStudent);
    EXPECT_EQ(held(kStudent, QStringLiteral("231CDM000101")), 0);
    EXPECT_EQ(held(kStudent, QStringLiteral("231CDM000201")), 60);
    EXPECT_EQ(feesOf(kStudent, QStringLiteral("231CDM000201")).conlai, 40);
}

TEST_P(TuitionEngine, ExcessWaitsForTheNextEnrolmentAndReleasedMoneyMovesOn)
{
    section(QStringLiteral("231CDM000101"), 500000);
    section(QStringLiteral("241CDM000201"), 300000);
    section(QStringLiteral("242CDM000301"), 400000);
    enrol(kStudent, QStringLiteral("231CDM000101"), 500000, 0);
    pay(kStudent, QStringLiteral("231"), 900000);
    PhanboHocphiSV(kStudent);
    EXPECT_EQ(feesOf(kStudent, QStringLiteral("231CDM000101")).conlai, 0);
    EXPECT_EQ(TongPhanboSV(kStudent), 500000); // 400,000 held by no row

    // A later enrolment, charged then allocated, receives the excess.
    row("SinhvienLopHP", {{"MaSV", kStudent}, {"MaLHP", QStringLiteral("241CDM000201")}, {"TTHP", 1}});
    TinhHocphiSV(kStudent, QStringLiteral("241CDM000201"));
    PhanboHocphiSV(kStudent);
    EXPECT_EQ(feesOf(kStudent, QStringLiteral("241CDM000201")), (Fees{300000, 0, 300000, 300000, 0}));

    // A full exemption on the oldest enrolment sends its money to the others.
    row("SinhvienLopHP", {{"MaSV", kStudent}, {"MaLHP", QStringLiteral("242CDM000301")}, {"TTHP", 1}});
    TinhHocphiSV(kStudent, QStringLiteral("242CDM000301"));
    exemption(kStudent, QStringLiteral("231"), 100);
    CapnhatHocphiLopHP(QStringLiteral("231CDM000101"));
    PhanboHocphiLopHP(QStringLiteral("231CDM000101"));
    EXPECT_EQ(feesOf(kStudent, QStringLiteral("231CDM000101")), (Fees{500000, 500000, 0, 0, 0}));
    EXPECT_EQ(feesOf(kStudent, QStringLiteral("242CDM000301")), (Fees{400000, 0, 400000, 400000, 0}));
    EXPECT_EQ(TongPhanboSV(kStudent), 700000);

    // Taking the enrolment away gives its money to what still owes.
    testkit::seeded(conn(), QStringLiteral("UPDATE Hocphi SET Sotien = 700000"));
    testkit::seeded(conn(), QStringLiteral("DELETE FROM SinhvienLopHP WHERE MaLHP = '241CDM000201'"));
    row("SinhvienLopHP", {{"MaSV", kStudent}, {"MaLHP", QStringLiteral("241CDM000201")}});
    TinhHocphiSV(kStudent, QStringLiteral("241CDM000201"));
    PhanboHocphiSV(kStudent);
    EXPECT_EQ(held(kStudent, QStringLiteral("241CDM000201")), 300000);
    EXPECT_EQ(held(kStudent, QStringLiteral("242CDM000301")), 400000);
}

TEST_P(TuitionEngine, AmountsBeyondThirtyTwoBits)
{
    section(QStringLiteral("231CDM000101"), 3000000000LL);
    row("SinhvienLopHP", {{"MaSV", kStudent}, {"MaLHP", QStringLiteral("231CDM000101")}});
    pay(kStudent, QStringLiteral("231"), 2500000000LL);
    pay(kStudent, QStringLiteral("231"), 400000000LL);
    CapnhatHocphiHK(QStringLiteral("231"));
    EXPECT_EQ(feesOf(kStudent, QStringLiteral("231CDM000101")), (Fees{3000000000LL, 0, 3000000000LL, 2900000000LL, 100000000}));
    EXPECT_EQ(TongDanopSV(kStudent, MaKTHocphi), 2900000000LL);
    EXPECT_EQ(TongConthieuHK(kStudent, QStringLiteral("231")), 100000000);
}

CAD_DB_TEST(TuitionEngine);

} // namespace
