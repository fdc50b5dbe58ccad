// The period grid, week lists and week-range texts: pure arithmetic, no database.
#include "timetable/PeriodGrid.h"
#include "timetable/SectionCounts.h"

#include "shared/Globals.h"

#include <gtest/gtest.h>

using namespace modTKB;

namespace {

// Checks conversions between period numbers, clock times, dates and week lists by comparing
// results with literal values. Table-driven cases feed most of the period checks, and a failing
// row prints its input. Times travel as minute counts built by hm and are turned back into text by
// GioText for comparison. Two globals, the start hours of the day's parts and the language flag,
// steer some results, so a test that changes one must put it back before the next test runs.
int hm(int h, int m)
{
    return Phut(h, m);
}

// Restores the evening start after a test that moves it.
struct EveningStart {
    // The member initializer copies the whole array before the body overwrites the evening hour,
    // so the copy holds the old value.
    explicit EveningStart(int hour) : saved(gGioBuoi) { gGioBuoi[2] = hour; }
    // Runs on an early return from a failed ASSERT too, so the moved hour can't leak into later
    // tests.
    ~EveningStart() { gGioBuoi = saved; }
    std::array<int, 3> saved;
};

// The expected spans follow from 50-minute periods, six to each part of the day. Period 5 starts
// at 07:00 + 4 × 50 minutes = 10:20, and three periods from there end at 12:50.
TEST(PeriodGrid, PeriodsToClockTime)
{
    struct Case {
        int tiet, sotiet;
        const char *span;
    } cases[] = {
        {1, 1, "07:00-07:50"}, {7, 6, "13:00-18:00"}, {5, 3, "10:20-12:50"}, // not cut at the end of the morning
        {13, 6, "19:00-00:00"},                                             // one whole day prints 00:00
        {4, 2, "09:30-11:10"}, {18, 1, "23:10-00:00"},
    };
    for (const Case &c : cases) {
        int s = 0, e = 0;
        ASSERT_TRUE(TietSangGio(c.tiet, c.sotiet, s, e)) << c.tiet;
        EXPECT_EQ(GioText(s) + "-" + GioText(e), c.span) << c.tiet << "+" << c.sotiet;
    }
    int s = -1, e = -1;
    // Valid start periods run from 1 to 18, so the numbers just outside both ends are refused.
    EXPECT_FALSE(TietSangGio(0, 2, s, e));
    EXPECT_FALSE(TietSangGio(19, 1, s, e));
    int e13 = 0;
    TietSangGio(13, 6, s, e13);
    // The end stays 1440 as a number, which keeps it greater than the start; the wrap to 00:00
    // appears in the text.
    EXPECT_EQ(e13, 1440);
}

TEST(PeriodGrid, EveningFollowsTheProfile)
{
    EveningStart evening(18);
    int s = 0, e = 0;
    TietSangGio(13, 1, s, e);
    EXPECT_EQ(GioText(s), "18:00");
    TietSangGio(18, 1, s, e);
    EXPECT_EQ(GioText(e), "23:00");
    EXPECT_EQ(TietBatdau(hm(18, 0)), 13);
}

// Times round to the nearest period boundary: 07:25 still starts period 1, while 07:26 starts
// period 2. Zero means no period. Noon can end period 6 but starts none, and 23:59 gives start 19,
// one past the last period.
TEST(PeriodGrid, ClockTimeToPeriods)
{
    struct Case {
        int h, m, start, end;
    } cases[] = {
        {7, 0, 1, 0},   {7, 25, 1, 0},  {7, 26, 2, 1},  {7, 50, 2, 1},  {7, 51, 2, 1},  {8, 16, 3, 2},
        {11, 40, 7, 6}, {12, 0, 0, 6},  {12, 30, 0, 0}, {13, 0, 7, 0},  {0, 0, 0, 0},   {23, 59, 19, 18},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TietBatdau(hm(c.h, c.m)), c.start) << c.h << ":" << c.m;
        EXPECT_EQ(TietKetthuc(hm(c.h, c.m)), c.end) << c.h << ":" << c.m;
    }
}

// The count is end − start + 1, raised to 1 when it falls lower. For 07:30-08:00 the start rounds
// to period 2 and the end to period 1, giving 0, so one period is reported.
TEST(PeriodGrid, SpanToPeriodsNeverBelowOne)
{
    struct Case {
        int from, to, tiet, sotiet;
    } cases[] = {
        {hm(7, 0), hm(9, 30), 1, 3},
        {hm(7, 30), hm(9, 0), 2, 1},
        // Shorter than a period: rounds to no period, still takes one.
        {hm(7, 30), hm(8, 0), 2, 1},
        {hm(7, 45), hm(8, 15), 2, 1},
        {hm(13, 0), hm(15, 0), 7, 2},
    };
    for (const Case &c : cases) {
        int tiet = -1, sotiet = -1;
        GioSangTiet(c.from, c.to, tiet, sotiet);
        EXPECT_EQ(tiet, c.tiet) << GioText(c.from).toStdString();
        EXPECT_EQ(sotiet, c.sotiet) << GioText(c.from).toStdString() << "-" << GioText(c.to).toStdString();
    }
}

TEST(PeriodGrid, MinutesAndSpans)
{
    EXPECT_EQ(KhoangGio(7, 30, 90), "07:30-09:00");
    EXPECT_EQ(KhoangGio(11, 0, 60), "11:00-12:00");
    // A span that crosses midnight wraps round the clock; the minute count below does likewise.
    EXPECT_EQ(KhoangGio(23, 30, 60), "23:30-00:30");
    EXPECT_EQ(SoPhut(hm(9, 30), hm(9, 55)), 25);
    EXPECT_EQ(SoPhut(hm(23, 50), hm(0, 10)), 20);
}

TEST(Calendar, WeekdayNamesAndDates)
{
    EXPECT_EQ(TenThu(QDate(2024, 9, 2)), "Thứ 2");
    EXPECT_EQ(TenThu(QDate(2024, 9, 7)), "Thứ 7");
    EXPECT_EQ(TenThu(QDate(2024, 9, 8)), "Chủ nhật");
    EXPECT_EQ(TenThuNgan(QDate(2024, 9, 3)), "T3");
    EXPECT_EQ(TenThuNgan(QDate(2024, 9, 8)), "CN");
    // The flag is restored by hand further down. EXPECT lets the test continue after a failure, so
    // that line is still reached; an ASSERT in between could skip it.
    const bool saved = gTiengViet;
    gTiengViet = true;
    EXPECT_EQ(TieudeNgay(QDate(2024, 9, 2)), "Thứ 2\r\n02/09/2024");
    gTiengViet = false;
    EXPECT_EQ(TieudeNgay(QDate(2024, 9, 2)), "Mon\r\n2 Sep, 24");
    gTiengViet = saved;
    EXPECT_EQ(DocNgay("05/09/2024"), QDate(2024, 9, 5));
    EXPECT_EQ(DocNgay("5/9/2024"), QDate(2024, 9, 5));
    EXPECT_FALSE(DocNgay("2024-13-05").isValid());
}

// Dates are written digit by digit; Qt's own "dd/MM/yyyy" is the reference,
// including the years outside four digits and a date that is not one.
TEST(Calendar, DateTextMatchesQtFormat)
{
    EXPECT_EQ(NgayText(QDate(2025, 9, 8)), "08/09/2025");
    EXPECT_EQ(NgayText(QDate(2024, 12, 31)), "31/12/2024");
    EXPECT_EQ(NgayText(QDate()), "");
    for (const QDate &d : {QDate(1, 1, 1), QDate(999, 3, 4), QDate(1000, 10, 10), QDate(2024, 2, 29), QDate(9999, 12, 31),
                           QDate(10000, 1, 1), QDate(-5, 6, 7)})
        EXPECT_EQ(NgayText(d), d.toString(QStringLiteral("dd/MM/yyyy"))) << d.toString(Qt::ISODate).toStdString();
}

TEST(Calendar, WeeksOfATerm)
{
    const QDate start(2024, 9, 2);
    WeekList w = TuanHocky(start, QDate(2024, 12, 22), QDate(2024, 9, 18));
    // ASSERT, because first() and last() below need a list that isn't empty.
    ASSERT_EQ(w.items.size(), 16);
    EXPECT_EQ(w.items.first().caption, "Tuần 01 (02/09/2024)");
    EXPECT_EQ(w.items.last().caption, "Tuần 16 (16/12/2024)");
    EXPECT_EQ(w.items.last().first, QDate(2024, 12, 16));
    // The index counts from zero: 18/09 is 16 days after the start, and 16 / 7 gives 2.
    EXPECT_EQ(w.selected, 2); // today in week 3
    // A week whose first day is the end date is not listed.
    EXPECT_EQ(TuanHocky(start, QDate(2024, 12, 16), start).items.size(), 15);
    // Today outside the term: the first week.
    EXPECT_EQ(TuanHocky(start, QDate(2024, 12, 22), QDate(2025, 3, 1)).selected, 0);
    // One week only: nothing selected; no dates: no weeks.
    const WeekList one = TuanHocky(start, start.addDays(5), start);
    EXPECT_EQ(one.items.size(), 1);
    EXPECT_EQ(one.selected, -1);
    EXPECT_TRUE(TuanHocky(QDate(), start, start).items.isEmpty());
}

// Weeks begin on the year's Mondays. 2023 has its first on 2 January and 52 in all; 2024 starts on
// a Monday and is a leap year, so a 53rd falls on 30 December.
TEST(Calendar, WeeksOfAYear)
{
    const WeekList y23 = TuanNam(2023, QDate(2020, 1, 1));
    EXPECT_EQ(y23.items.size(), 52);
    EXPECT_EQ(y23.items.first().first, QDate(2023, 1, 2));
    EXPECT_EQ(y23.selected, 0);
    const WeekList y24 = TuanNam(2024, QDate(2024, 12, 31));
    EXPECT_EQ(y24.items.size(), 53);
    EXPECT_EQ(y24.items.last().first, QDate(2024, 12, 30));
    EXPECT_EQ(y24.selected, 52);
}

TEST(WeekRanges, TextOfTheWeeksWithSlots)
{
    // Takes week numbers counted from 1 and sets the matching flags, which count from 0.
    auto weeks = [](int total, std::initializer_list<int> with) {
        QVector<bool> v(total, false);
        for (int w : with)
            v[w - 1] = true;
        return TuanhocText(v);
    };
    EXPECT_EQ(weeks(15, {1, 2, 3, 5, 7}), "1-3,5,7");
    EXPECT_EQ(weeks(15, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), "1-15");
    // Two neighbouring weeks already form a range, not a comma pair.
    EXPECT_EQ(weeks(15, {14, 15}), "14-15");
    EXPECT_EQ(weeks(15, {15}), "15");
    EXPECT_EQ(weeks(15, {1, 2, 3, 4, 5, 7, 9, 10, 11, 12}), "1-5,7,9-12");
    EXPECT_EQ(weeks(15, {}), "");
    EXPECT_EQ(weeks(0, {}), "");
}

TEST(WeekRanges, LevelSuffixesAreAFixedList)
{
    // Starts non-empty so that the checks below prove the suffix is overwritten, even with an
    // empty one.
    QString s = "x";
    EXPECT_TRUE(HauToBac("", s));
    EXPECT_EQ(s, "");
    EXPECT_TRUE(HauToBac("C", s));
    EXPECT_EQ(s, "");
    EXPECT_TRUE(HauToBac("T", s));
    EXPECT_EQ(s, "T");
    // The whole text must match a listed level; beginning with T isn't enough.
    EXPECT_FALSE(HauToBac("T; DROP TABLE Hocky", s));
}

} // namespace
