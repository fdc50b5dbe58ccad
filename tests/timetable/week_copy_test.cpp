// The week copy: the budget, holidays, refused slots and their warnings, both engines.
#include "TimetableDb.h"

#include "shared/MessageBoxes.h"
#include "timetable/WeekCopy.h"
#include "testkit/Guard.h"

using namespace ttdb;
using timetable::copyWeek;
using timetable::copyWeeks;

namespace {

class WeekCopy : public TimetableDb {
protected:
    void SetUp() override
    {
        TimetableDb::SetUp();
        // Week 1 of CSDL.2 (GV1): Monday 1-3 in A101, Monday 7-9 in A101, Tuesday 1-2 in A102.
        slot(kS3, kStart, 1, 3, "A101");
        slot(kS3, kStart, 7, 3, "A101");
        slot(kS3, kStart.addDays(1), 1, 2, "A102");
        testkit::seeded(conn(), "UPDATE TKB SET Ghichu = 'Thực hành'");
    }

    QString target(int day, int tiet)
    {
        const QVariant v = value("SELECT Sotiet FROM TKB WHERE MaLHP = ? AND Ngay = ? AND Tiet = ?",
                                 {kS3, week3.addDays(day), tiet});
        return v.isNull() ? QStringLiteral("-") : v.toString();
    }

    const QDate week3 = kStart.addDays(14);
};

TEST_P(WeekCopy, BudgetIsSpentInDateThenPeriodOrder)
{
    struct Case {
        int budget, written;
        const char *mon1, *mon7, *tue1;
    } cases[] = {
        {5, 5, "3", "2", "-"},  // the second slot shortened, the third passed over
        {8, 8, "3", "3", "2"},
        {20, 8, "3", "3", "2"},
        {0, 0, "-", "-", "-"},
        {-3, 0, "-", "-", "-"},
    };
    for (const Case &c : cases) {
        testkit::seeded(conn(), "DELETE FROM TKB WHERE Ngay >= ?", {week3});
        const timetable::CopyResult r = copyWeek(conn(), kS3, kStart, week3, c.budget);
        EXPECT_EQ(r.written, c.written) << c.budget;
        EXPECT_TRUE(r.warnings.isEmpty());
        EXPECT_EQ(target(0, 1), c.mon1) << c.budget;
        EXPECT_EQ(target(0, 7), c.mon7) << c.budget;
        EXPECT_EQ(target(1, 1), c.tue1) << c.budget;
    }
    // The copy keeps the room and leaves the note behind.
    copyWeek(conn(), kS3, kStart, week3, 8);
    EXPECT_EQ(value("SELECT MaPH FROM TKB WHERE MaLHP = ? AND Ngay = ?", {kS3, week3.addDays(1)}), "A102");
    EXPECT_EQ(count("SELECT COUNT(*) FROM TKB WHERE Ngay >= ? AND Ghichu IS NULL", {week3}), 3);
    // A source week without slots copies nothing.
    EXPECT_EQ(copyWeek(conn(), kS3, kStart.addDays(7), week3.addDays(7), 10).written, 0);
}

TEST_P(WeekCopy, HolidaysAndClashesPassSlotsOver)
{
    row("Ngaynghile", {{"MaNNL", "QK"}, {"Ngaynghile", week3}});
    // Tuesday 1-2 in A102 is taken by LTW.1 (GV2): the room alone clashes.
    slot(kS2, week3.addDays(1), 2, 1, "A102");
    Boxes boxes;
    const int n = modTKB::NhanbanTuan(kS3, "02/09/2024", "16/09/2024", 4);
    // The holiday's slots use none of the budget; the refused one neither.
    EXPECT_EQ(n, 0);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts.first(), "\r\nPhòng Phòng A102 bị trùng lịch ngày 17/09/2024:\r\n- Tiết 2 : lớp LTW.1 (Bình)");
    EXPECT_EQ(slotCount(kS3), 3);

    // A teacher and student clash at once shows only the teacher and room warning.
    testkit::seeded(conn(), "DELETE FROM Ngaynghile");
    testkit::seeded(conn(), "DELETE FROM TKB WHERE MaLHP = ?", {kS2});
    slot(kS1, week3, 2, 1, "A102");
    enrol("SV1", kS1, 1);
    enrol("SV1", kS3, 1);
    const timetable::CopyResult r = copyWeek(conn(), kS3, kStart, week3, 8);
    ASSERT_EQ(r.warnings.size(), 1);
    EXPECT_EQ(r.warnings.first(), "Giáo viên Nguyễn Văn An bị trùng lịch ngày 16/09/2024:\r\n- Tiết 2 : lớp CSDL.1 (CSDL)\r\n");
    EXPECT_EQ(r.written, 5);
    EXPECT_EQ(target(0, 1), "-");
}

TEST_P(WeekCopy, StudentsGroupAndTheSectionsOwnSlots)
{
    // The group test only runs for a section in a group; CSDL.1 and LTW.1 share N1.
    slot(kS1, kStart, 1, 2, "A101");
    slot(kS2, week3, 2, 2, "A102");
    timetable::CopyResult r = copyWeek(conn(), kS1, kStart, week3, 2);
    ASSERT_EQ(r.warnings.size(), 1);
    EXPECT_EQ(r.warnings.first(), "Nhóm lớp (Nhóm 1) bị trùng lịch ngày 16/09/2024:\r\n- Tiết 2 : lớp LTW.1 (Bình)");
    EXPECT_EQ(r.written, 0);

    // A student of CSDL.2 enrolled in LTW.1 as well.
    enrol("SV2", kS2, 1);
    enrol("SV2", kS3, 1);
    r = copyWeek(conn(), kS3, kStart, week3, 8);
    ASSERT_EQ(r.warnings.size(), 1);
    EXPECT_EQ(r.warnings.first(), "Có 1 sinh viên bị trùng lịch:\r\n1. Phạm Thị Dung\r\nNgày 16/09/2024:"
                                  "\r\n- Tiết 2 : lớp LTW.1 (LTW)\r\n- Tiết 3 : lớp LTW.1 (LTW)");
    EXPECT_EQ(r.written, 5);

    // Copying again into the same week meets the section's own slots.
    r = copyWeek(conn(), kS3, kStart, week3, 8);
    EXPECT_EQ(r.written, 0);
    EXPECT_EQ(r.warnings.size(), 3);
}

TEST_P(WeekCopy, LaterWeeksShareWhatIsLeft)
{
    QVector<QDate> targets;
    for (int w = 2; w <= 5; ++w)
        targets << kStart.addDays(7 * (w - 1));
    // 20 periods left, 8 a week: 8, 8, then 4, then nothing.
    const timetable::CopyResult r = copyWeeks(conn(), kS3, kStart, targets, 20, 8);
    EXPECT_EQ(r.written, 20);
    EXPECT_EQ(count("SELECT SUM(Sotiet) FROM TKB WHERE MaLHP = ?", {kS3}), 28);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TKB WHERE MaLHP = ? AND Ngay >= ?", {kS3, targets.last()}), 0);
}

CAD_DB_TEST(WeekCopy);

} // namespace
