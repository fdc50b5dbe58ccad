// The blocks of the weekly timetables of a section, a teacher, a student and a
// room: which meetings show, their lines, colours and keys, both engines.
#include "TimetableDb.h"

#include "timetable/WeekView.h"
#include "testkit/Guard.h"

using namespace ttdb;
using namespace timetable;

namespace {

class WeekViews : public TimetableDb {
protected:
    void SetUp() override
    {
        TimetableDb::SetUp();
        const QDate mon = kStart, tue = kStart.addDays(1), wed = kStart.addDays(2);
        slot(kS1, mon, 1, 3, "A101");
        slot(kS3, mon, 5, 3, "A102"); // crosses into the afternoon
        slot(kS1, tue, 7, 1, "A101");
        slot(kS3, tue, 9, 2, "A101");
        // A sitting starting with a class, one invigilated as second invigilator,
        // and one stored without periods.
        sitting(1, "241010101", mon, 7, 0, 90, 1, 2, "GV1", {}, "A102");
        sitting(2, "241010102", tue, 7, 0, 90, 2, 2, "GV2", "GV1", "A102");
        sitting(1, "241010103", wed, 9, 30, 30, 3, 0, "GV1", {}, "A101");
        registerFor("SV1", kS1);
        enrol("SV1", kS3, 1, "241010101");
    }
    // The block drawn at a day and first period, or null.
    static const WeekBlock *at(const WeekView &v, int day, int tiet)
    {
        for (const WeekBlock &b : v.blocks)
            if (b.day == day && b.tiet == tiet)
                return &b;
        return nullptr;
    }
    static QString lines(const WeekBlock *b)
    {
        return b ? b->lines[0] + "|" + b->lines[1] + "|" + b->lines[2] : QStringLiteral("-");
    }
};

TEST_P(WeekViews, TeacherSeesClassesAndInvigilationsInScanOrder)
{
    const WeekView v = buildWeek(conn(), WeekOf::Teacher, "GV1", kStart);
    struct Case {
        int day, tiet;
        const char *text;
        quint32 colour;
        int rows;
    } cases[] = {
        {0, 1, "CSDL.1 (3t)|Phòng A101|CSDL", kMauXanh, 3}, // Monday: an even column starts green
        {0, 5, "CSDL.2 (3t)|Phòng A102|CSDL", kMauCam, 3},
        {1, 2, "Thi CSDL|Phòng A102 (02)|", kMauCam, 2},      // odd column starts orange; no clock row with two periods
        {1, 7, "CSDL.1 (1t)||", kMauXanh, 1},
        {1, 9, "CSDL.2 (2t)|Phòng A101|", kMauCam, 2},
        {2, 3, "Thi CSDL||", kMauXanh, 1},                  // no periods stored: one row, the scan goes on
    };
    for (const Case &c : cases) {
        const WeekBlock *b = at(v, c.day, c.tiet);
        ASSERT_NE(b, nullptr) << c.day << "/" << c.tiet;
        EXPECT_EQ(lines(b), QString::fromUtf8(c.text)) << c.day << "/" << c.tiet;
        EXPECT_EQ(b->colour, c.colour) << c.day << "/" << c.tiet;
        EXPECT_EQ(b->rows, c.rows) << c.day << "/" << c.tiet;
    }
    EXPECT_EQ(v.blocks.size(), 6) << "the sitting starting with a class is not shown";
    EXPECT_EQ(at(v, 0, 1)->key, kS1 + "$02/09/2024$1");
    EXPECT_EQ(at(v, 1, 2)->key, "241010102$2");

    // Three or more periods of a sitting show its clock time.
    testkit::seeded(conn(), "UPDATE Phongthi2 SET Sotiet = 3");
    EXPECT_EQ(lines(at(buildWeek(conn(), WeekOf::Teacher, "GV1", kStart), 1, 2)), "Thi CSDL|Phòng A102 (02)|07:00-08:30");
    // Another week is empty.
    EXPECT_TRUE(buildWeek(conn(), WeekOf::Teacher, "GV1", kStart.addDays(7)).blocks.isEmpty());
}

TEST_P(WeekViews, StudentRoomAndSectionShowTheirOwnLines)
{
    // The student sees the classes he asked for or is enrolled in and the sittings he is placed in.
    const WeekView sv = buildWeek(conn(), WeekOf::Student, "SV1", kStart);
    EXPECT_EQ(lines(at(sv, 0, 1)), "CSDL.1 (3t)|Phòng A101|An");
    EXPECT_EQ(lines(at(sv, 0, 5)), "CSDL.2 (3t)|Phòng A102|An") << "enrolled without a request";
    EXPECT_EQ(lines(at(sv, 1, 7)), "CSDL.1 (1t)||");
    EXPECT_EQ(sv.blocks.size(), 4) << "the sitting at period 1 falls inside the class";
    testkit::seeded(conn(), "UPDATE Phongthi1 SET Tiet = 4, Sotiet = 1 WHERE MaPT1 = '241010101'");
    EXPECT_EQ(lines(at(buildWeek(conn(), WeekOf::Student, "SV1", kStart), 0, 4)), "Thi CSDL||");

    const WeekView ph = buildWeek(conn(), WeekOf::Room, "A101", kStart);
    EXPECT_EQ(lines(at(ph, 0, 1)), "CSDL.1 (3t)|An|CSDL");
    EXPECT_EQ(lines(at(ph, 2, 3)), "Thi CSDL||");

    // A section's slots: Monday's first is orange, Tuesday's first green, then they alternate.
    slot(kS1, kStart, 4, 2, "A102");
    const WeekView lhp = buildWeek(conn(), WeekOf::Section, kS1, kStart);
    EXPECT_EQ(at(lhp, 0, 1)->colour, kMauCam);
    EXPECT_EQ(at(lhp, 0, 4)->colour, kMauXanh);
    EXPECT_EQ(at(lhp, 1, 7)->colour, kMauXanh);
    EXPECT_EQ(lines(at(lhp, 0, 1)), "CSDL.1 (3t)|Phòng A101|An");
    EXPECT_EQ(lines(at(lhp, 0, 4)), "CSDL.1 (2t)|Phòng A102|");
}

TEST(WeekColours, SwapAndRowColours)
{
    EXPECT_EQ(DoiMau(kMauCam), kMauXanh);
    EXPECT_EQ(DoiMau(kMauXanh), kMauCam);
    EXPECT_EQ(DoiMau(kMauTrang), 0u);
    EXPECT_EQ(MauTiet(6), kMauTrang);
    EXPECT_EQ(MauTiet(7), kMauXam);
    EXPECT_EQ(MauTiet(12), kMauXam);
    EXPECT_EQ(MauTiet(13), kMauTrang);
}

} // namespace

CAD_DB_TEST(WeekViews);
