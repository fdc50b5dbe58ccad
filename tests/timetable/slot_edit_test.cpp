// The slot editor's save and delete, the section's timetable text and the
// copy into later weeks, both engines.
#include "TimetableDb.h"

#include "timetable/SlotEdit.h"
#include "testkit/Guard.h"

using namespace ttdb;
using namespace timetable;

namespace {

class SlotEdit : public TimetableDb {
protected:
    void SetUp() override
    {
        TimetableDb::SetUp();
        testkit::seeded(conn(), "UPDATE LopHP SET Tongsotiet = 45");
    }
    static SlotKey key(const QString &maLHP, int day, int tiet) { return {maLHP, kStart.addDays(day), tiet}; }
    static SlotEntry entry(const QString &maPH, int sotiet, int trong = 6, const QString &note = {})
    {
        return {maPH, sotiet, note, trong};
    }
    QVariant tkb(const QString &maLHP) { return value("SELECT TKB FROM LopHP WHERE MaLHP = ?", {maLHP}); }
    // A save from an editor that loaded the slot as it is now.
    static void save(const SlotKey &k, const SlotEntry &e)
    {
        const SlotCheck c = saveSlot(k, e, false, slotSnapshot(k));
        EXPECT_EQ(c.stop, SlotCheck::None) << c.text.toStdString();
    }
    static void remove(const SlotKey &k, int sotiet) { deleteSlot(k, sotiet, slotSnapshot(k)); }
};

TEST_P(SlotEdit, SaveChecksStopAtTheFirstFaultWithItsMessage)
{
    // CSDL.1 (GV1, group N1) on Monday 1-3 in A101; CSDL.2 and LTW.1 are tried against it.
    slot(kS1, kStart, 1, 3, "A101");
    struct Case {
        const char *what;
        QString maLHP, maPH;
        int tiet, sotiet, trong;
        SlotCheck::Stop stop;
        const char *starts; // the message's start ("": no message)
    } cases[] = {
        {"no room", kS3, "", 4, 2, 6, SlotCheck::Room, "Chưa chọn phòng học."},
        {"no periods", kS3, "A102", 4, 0, 6, SlotCheck::Periods, "Chưa chọn số tiết học."},
        {"more than free", kS3, "A102", 4, 3, 2, SlotCheck::TooMany, "Số tiết vượt quá số tiết trống."},
        {"equal to free", kS3, "A102", 4, 2, 2, SlotCheck::None, ""},
        {"teacher", kS3, "A102", 3, 2, 6, SlotCheck::TeacherRoom, "Giáo viên"},
        {"room only", kS4, "A101", 2, 1, 6, SlotCheck::TeacherRoom, "\r\n"},
        {"group", kS2, "A102", 2, 2, 6, SlotCheck::Group, "Nhóm lớp (Nhóm 1)"},
        {"touching", kS3, "A101", 4, 3, 3, SlotCheck::None, ""},
    };
    for (const Case &c : cases) {
        const SlotCheck r = checkSlot({c.maLHP, kStart, c.tiet}, entry(c.maPH, c.sotiet, c.trong), false);
        EXPECT_EQ(r.stop, c.stop) << c.what << ": " << r.text.toStdString();
        if (*c.starts)
            EXPECT_TRUE(r.text.startsWith(QString::fromUtf8(c.starts))) << c.what << ": " << r.text.toStdString();
        else
            EXPECT_TRUE(r.text.isEmpty()) << c.what << ": " << r.text.toStdString();
    }
    // Teacher and room at once: one message, the teacher's part first.
    const SlotCheck both = checkSlot({kS3, kStart, 2}, entry("A101", 2), false);
    ASSERT_EQ(both.stop, SlotCheck::TeacherRoom);
    EXPECT_TRUE(both.text.startsWith("Giáo viên Nguyễn Văn An")) << both.text.toStdString();
    EXPECT_GT(both.text.indexOf("\r\nPhòng Phòng A101"), 0) << both.text.toStdString();
    EXPECT_EQ(slotCount(kS3), 0) << "a check writes nothing";
}

TEST_P(SlotEdit, TheSlotBeingReplacedClashesWithNothingAndTheTotalIsKept)
{
    slot(kS3, kStart, 1, 3, "A101");
    // The same slot saved again with another room and a note.
    EXPECT_EQ(checkSlot(key(kS3, 0, 1), entry("A102", 3), false).stop, SlotCheck::None);
    testkit::seeded(conn(), "UPDATE LopHP SET Tongsotiet = 5 WHERE MaLHP = ?", {kS3});
    EXPECT_EQ(checkSlot(key(kS3, 0, 1), entry("A101", 5), false).stop, SlotCheck::None) << "replaced, not added";
    const SlotCheck over = checkSlot(key(kS3, 1, 1), entry("A101", 3), false);
    EXPECT_EQ(over.stop, SlotCheck::Total);
    EXPECT_EQ(over.text, "Nhân bản vượt tổng số tiết.");
    EXPECT_EQ(checkSlot(key(kS3, 1, 1), entry("A101", 2), false).stop, SlotCheck::None) << "exactly the total";
}

TEST_P(SlotEdit, StudentClashesAskAndMayBeAccepted)
{
    enrol("SV1", kS3, 1);
    enrol("SV1", kS4, 1);
    slot(kS4, kStart, 1, 2, "A102");
    const SlotCheck asked = checkSlot(key(kS3, 0, 2), entry("A101", 2), false);
    EXPECT_EQ(asked.stop, SlotCheck::Students);
    EXPECT_TRUE(asked.text.startsWith("Bạn có chấp nhận lưu dữ liệu không ?\r\n")) << asked.text.toStdString();
    EXPECT_NE(asked.text.indexOf("Cường"), -1);
    EXPECT_EQ(checkSlot(key(kS3, 0, 2), entry("A101", 2), true).stop, SlotCheck::None);
}

TEST_P(SlotEdit, SaveChecksAgainAndRefusesWhatWasPlacedSinceTheEditorOpened)
{
    // The editor of CSDL.2 opened on an empty period; meanwhile CSDL.1 took
    // the room (and its teacher) at that time.
    const recordsave::Snapshot opened = slotSnapshot(key(kS3, 0, 1));
    slot(kS1, kStart, 1, 3, "A101");
    const SlotCheck c = saveSlot(key(kS3, 0, 1), entry("A101", 2), true, opened);
    EXPECT_EQ(c.stop, SlotCheck::TeacherRoom);
    EXPECT_NE(c.text.indexOf("Phòng Phòng A101"), -1) << c.text.toStdString();
    EXPECT_EQ(slotCount(kS3), 0);

    // A student clash found by the save asks, unless it was accepted.
    enrol("SV1", kS3, 1);
    enrol("SV1", kS4, 1);
    slot(kS4, kStart, 7, 2, "A102");
    EXPECT_EQ(saveSlot(key(kS3, 0, 7), entry("A101", 2), false, {}).stop, SlotCheck::Students);
    EXPECT_EQ(slotCount(kS3), 0);
    EXPECT_EQ(saveSlot(key(kS3, 0, 7), entry("A101", 2), true, {}).stop, SlotCheck::None);
    EXPECT_EQ(slotCount(kS3), 1);
}

TEST_P(SlotEdit, ASlotChangedOrGoneSinceTheLoadIsNeitherSavedNorDeleted)
{
    slot(kS3, kStart, 1, 2, "A101");
    const SlotKey k = key(kS3, 0, 1);
    const recordsave::Snapshot loaded = slotSnapshot(k);
    struct Case {
        const char *what;
        const char *elsewhere; // what another workstation did after the load
        recordsave::Stale::Kind kind;
    } cases[] = {
        {"moved to another room", "UPDATE TKB SET MaPH = 'A102' WHERE MaLHP = ?", recordsave::Stale::Changed},
        {"a note added", "UPDATE TKB SET Ghichu = 'Thi giữa kỳ' WHERE MaLHP = ?", recordsave::Stale::Changed},
        {"deleted", "DELETE FROM TKB WHERE MaLHP = ?", recordsave::Stale::Deleted},
    };
    for (const Case &c : cases) {
        testkit::seeded(conn(), "DELETE FROM TKB WHERE MaLHP = ?", {kS3});
        slot(kS3, kStart, 1, 2, "A101");
        testkit::seeded(conn(), QString::fromUtf8(c.elsewhere), {kS3});
        const recordsave::Snapshot now = slotSnapshot(k);
        for (bool deleting : {false, true}) {
            try {
                if (deleting)
                    deleteSlot(k, 2, loaded);
                else
                    (void)saveSlot(k, entry("A102", 2), true, loaded);
                ADD_FAILURE() << c.what << (deleting ? ": deleted" : ": saved");
            } catch (const recordsave::Stale &e) {
                EXPECT_EQ(e.kind(), c.kind) << c.what;
            }
            EXPECT_TRUE(slotSnapshot(k) == now) << c.what << ": what the other workstation stored stays";
        }
    }
    // An editor opened on an empty period does not replace a slot placed there since.
    testkit::seeded(conn(), "DELETE FROM TKB WHERE MaLHP = ?", {kS3});
    const recordsave::Snapshot empty = slotSnapshot(k);
    slot(kS3, kStart, 1, 2, "A101");
    EXPECT_THROW((void)saveSlot(k, entry("A102", 2), true, empty), recordsave::Stale);
    EXPECT_EQ(slotSnapshot(k).value("MaPH"), "A101");
}

TEST_P(SlotEdit, SaveKeepsTheTimetableTextAndNoteAndLogs)
{
    save(key(kS3, 7, 1), entry("A101", 3, 6, "   "));
    save(key(kS3, 10, 7), entry("A102", 3, 6, " Thực hành "));
    EXPECT_EQ(tkb(kS3), "T2(1-3)Phòng A101,T5(7-9)Phòng A102");
    EXPECT_EQ(value("SELECT Tuanhoc FROM LopHP WHERE MaLHP = ?", {kS3}), "2");
    EXPECT_TRUE(value("SELECT Ghichu FROM TKB WHERE MaLHP = ? AND Tiet = 1", {kS3}).isNull()) << "blank note";
    EXPECT_EQ(value("SELECT Ghichu FROM TKB WHERE MaLHP = ? AND Tiet = 7", {kS3}), " Thực hành ");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nhatky WHERE Cuaso = ? AND Ghichu = ?",
                    {LogSlot(), QStringLiteral("CSDL.2 - 09/09/2024 - 1 (3)")}),
              1);

    // A later week does not change the text; the first week with slots does.
    save(key(kS3, 14, 13), entry("A102", 2));
    save(key(kS3, 0, 4), entry("A102", 2));
    EXPECT_EQ(tkb(kS3), "T2(4-5)Phòng A102");
    deleteWeek(kS3, "Tuần 01 (02/09/2024)", weekSlots(kS3, kStart));
    EXPECT_EQ(tkb(kS3), "T2(1-3)Phòng A101,T5(7-9)Phòng A102");
    deleteWeek(kS3, "Tuần 02 (09/09/2024)", weekSlots(kS3, kStart.addDays(7)));
    deleteWeek(kS3, "Tuần 03 (16/09/2024)", weekSlots(kS3, kStart.addDays(14)));
    EXPECT_TRUE(tkb(kS3).isNull()) << "no slot left";
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nhatky WHERE Cuaso = ? AND Congviec <> ''", {LogWeek()}), 3);
}

TEST_P(SlotEdit, DeletingOneSlotKeepsAnotherSlotsAttendance)
{
    slot(kS3, kStart, 1, 2, "A101");
    slot(kS3, kStart, 4, 2, "A101");
    slot(kS3, kStart, 7, 2, "A101");
    for (const char *sv : {"SV1", "SV2"})
        row("Diemdanh", {{"MaSV", sv}, {"MaLHP", kS3}, {"Ngay", kStart}, {"Buoi", 0}, {"Tiet1", 1}, {"Tiet2", 1},
                         {"Tiet4", 1}, {"Phep", 0}, {"Sotietvang", 3}});
    row("Diemdanh", {{"MaSV", "SV1"}, {"MaLHP", kS3}, {"Ngay", kStart}, {"Buoi", 1}, {"Tiet1", 1}, {"Phep", 0},
                     {"Sotietvang", 1}});

    remove(key(kS3, 0, 1), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Diemdanh WHERE Buoi = 0 AND Tiet1 = 0 AND Tiet2 = 0 AND Tiet4 = 1 AND Sotietvang = 1"), 2)
        << "the other morning slot keeps its ticks";
    remove(key(kS3, 0, 4), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Diemdanh WHERE Buoi = 0"), 0) << "no morning slot is left";
    EXPECT_EQ(count("SELECT COUNT(*) FROM Diemdanh WHERE Buoi = 1"), 1) << "the afternoon is untouched";
    EXPECT_EQ(slotCount(kS3), 1);
}

TEST_P(SlotEdit, DeletingAWeekTakesItsAttendanceAsDeletingItsSlotsWould)
{
    // Week 1: Monday morning and Wednesday afternoon; week 2: Monday morning.
    slot(kS3, kStart, 1, 2, "A101");
    slot(kS3, kStart.addDays(2), 7, 2, "A101");
    slot(kS3, kStart.addDays(7), 1, 2, "A101");
    row("Diemdanh", {{"MaSV", "SV1"}, {"MaLHP", kS3}, {"Ngay", kStart}, {"Buoi", 0}, {"Tiet1", 1}, {"Phep", 0}, {"Sotietvang", 1}});
    row("Diemdanh", {{"MaSV", "SV1"}, {"MaLHP", kS3}, {"Ngay", kStart.addDays(2)}, {"Buoi", 1}, {"Tiet1", 1}, {"Phep", 0},
                     {"Sotietvang", 1}});
    row("Diemdanh", {{"MaSV", "SV1"}, {"MaLHP", kS3}, {"Ngay", kStart.addDays(7)}, {"Buoi", 0}, {"Tiet2", 1}, {"Phep", 0},
                     {"Sotietvang", 1}});
    // Another section's attendance on the same day stays.
    row("Diemdanh", {{"MaSV", "SV1"}, {"MaLHP", kS4}, {"Ngay", kStart}, {"Buoi", 0}, {"Tiet1", 1}, {"Phep", 0}, {"Sotietvang", 1}});

    deleteWeek(kS3, "Tuần 01 (02/09/2024)", weekSlots(kS3, kStart));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Diemdanh WHERE MaLHP = ? AND Ngay < ?", {kS3, kStart.addDays(7)}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Diemdanh WHERE MaLHP = ? AND Ngay = ?", {kS3, kStart.addDays(7)}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Diemdanh WHERE MaLHP = ?", {kS4}), 1);
    EXPECT_EQ(slotCount(kS3), 1);
}

// Two workstations hold the week: A's Delete removes the slots A was shown,
// never one B placed after A loaded the week (nor that part's attendance),
// and is refused whole when a slot shown was changed or deleted meanwhile.
TEST_P(SlotEdit, AWeekDeleteRemovesOnlyTheSlotsShownAsShown)
{
    slot(kS3, kStart, 1, 2, "A101");
    slot(kS3, kStart.addDays(2), 7, 2, "A101");
    const QVector<ShownSlot> shownA = weekSlots(kS3, kStart);
    // B places a slot on Monday morning and one on Friday, with attendance.
    slot(kS3, kStart, 4, 2, "A102");
    slot(kS3, kStart.addDays(4), 1, 2, "A102");
    row("Diemdanh", {{"MaSV", "SV1"}, {"MaLHP", kS3}, {"Ngay", kStart}, {"Buoi", 0}, {"Tiet1", 1}, {"Tiet4", 1}, {"Phep", 0},
                     {"Sotietvang", 2}});
    deleteWeek(kS3, "Tuần 01 (02/09/2024)", shownA);
    EXPECT_EQ(value("SELECT COUNT(*) || '|' || MIN(Tiet) || '|' || MAX(Tiet) FROM TKB WHERE MaLHP = ?", {kS3}), "2|1|4");
    EXPECT_EQ(count("SELECT COUNT(*) FROM TKB WHERE MaLHP = ? AND Ngay = ?", {kS3, kStart.addDays(4)}), 1);
    // B's morning slot keeps its attendance; A's periods are unticked.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Diemdanh WHERE MaLHP = ? AND Tiet1 = 0 AND Tiet4 = 1 AND Sotietvang = 1", {kS3}), 1);

    for (const char *elsewhere : {"changed", "deleted"}) {
        SCOPED_TRACE(elsewhere);
        const QVector<ShownSlot> shown = weekSlots(kS3, kStart);
        ASSERT_EQ(shown.size(), 2);
        if (QLatin1String(elsewhere) == QLatin1String("changed"))
            testkit::seeded(conn(), "UPDATE TKB SET MaPH = 'A101' WHERE MaLHP = ? AND Tiet = 4", {kS3});
        else
            testkit::seeded(conn(), "DELETE FROM TKB WHERE MaLHP = ? AND Tiet = 4", {kS3});
        EXPECT_THROW(deleteWeek(kS3, "Tuần 01 (02/09/2024)", shown), recordsave::Stale);
        EXPECT_EQ(count("SELECT COUNT(*) FROM TKB WHERE MaLHP = ? AND Ngay = ?", {kS3, kStart.addDays(4)}), 1)
            << "nothing of the week was deleted";
    }
}

TEST_P(SlotEdit, PasteAndCopyToLaterWeeksStopAtThePlannedTotal)
{
    // Week 1: Monday 1-3, Tuesday 1-2 (5 periods); 12 planned.
    slot(kS3, kStart, 1, 3, "A101");
    slot(kS3, kStart.addDays(1), 1, 2, "A102");
    // The paste from the week before: the smaller of what is left and the week's periods.
    testkit::seeded(conn(), "UPDATE LopHP SET Tongsotiet = 8 WHERE MaLHP = ?", {kS3});
    EXPECT_EQ(pasteBudget(kS3, kStart), 3);
    EXPECT_TRUE(pasteWeek(kS3, kStart, kStart.addDays(7), 3, weekSlots(kS3, kStart.addDays(7))).isEmpty());
    EXPECT_EQ(value("SELECT Tuanhoc FROM LopHP WHERE MaLHP = ?", {kS3}), "1-2");
    EXPECT_EQ(tkb(kS3), "T2(1-3)Phòng A101,T3(1-2)Phòng A102");
    testkit::seeded(conn(), "DELETE FROM TKB WHERE MaLHP = ? AND Ngay > ?", {kS3, kStart.addDays(6)});
    testkit::seeded(conn(), "UPDATE LopHP SET Tongsotiet = 12 WHERE MaLHP = ?", {kS3});
    EXPECT_EQ(pasteBudget(kS3, kStart), 5);
    const LaterWeeks r = copyToLaterWeeks(kS3, kStart, kStart.addDays(21), weekSlots(kS3, kStart));
    EXPECT_EQ(r.placed, 12);
    EXPECT_EQ(r.total, 12);
    EXPECT_TRUE(r.warnings.isEmpty());
    // Week 2 whole, week 3 the two periods left, week 4 nothing.
    EXPECT_EQ(count("SELECT SUM(Sotiet) FROM TKB WHERE MaLHP = ? AND Ngay >= ? AND Ngay < ?", {kS3, kStart.addDays(7), kStart.addDays(14)}), 5);
    EXPECT_EQ(count("SELECT SUM(Sotiet) FROM TKB WHERE MaLHP = ? AND Ngay >= ? AND Ngay < ?", {kS3, kStart.addDays(14), kStart.addDays(21)}), 2);
    EXPECT_EQ(value("SELECT Tuanhoc FROM LopHP WHERE MaLHP = ?", {kS3}), "1-3");

    // Everything placed: nothing more is written and the count is reported unchanged.
    const LaterWeeks again = copyToLaterWeeks(kS3, kStart, kStart.addDays(35), weekSlots(kS3, kStart));
    EXPECT_EQ(again.placed, 12);
    EXPECT_EQ(pasteBudget(kS3, kStart), 0);
    // A teacher clash in a target week is reported and that slot left out.
    testkit::seeded(conn(), "DELETE FROM TKB WHERE MaLHP = ? AND Ngay > ?", {kS3, kStart.addDays(6)});
    testkit::seeded(conn(), "UPDATE LopHP SET Tongsotiet = 45 WHERE MaLHP = ?", {kS3});
    slot(kS1, kStart.addDays(7), 1, 1, "A102");
    const LaterWeeks clash = copyToLaterWeeks(kS3, kStart, kStart.addDays(7), weekSlots(kS3, kStart));
    EXPECT_EQ(clash.warnings.size(), 1);
    EXPECT_EQ(clash.placed, 5 + 2);
}

} // namespace

CAD_DB_TEST(SlotEdit);
