// The sitting of an exam room: the field checks as a table, the part-of-day
// rule, the clash tests that leave the room's own sitting out and change no
// row, the stored periods of a short sitting, the clearing, and the schedule
// rows with their graders; both engines.
#include "ExamDb.h"

#include "exams/Sitting.h"
#include "exams/modPhongthi.h"

#include "shared/db/Recordset.h"
#include "testkit/Guard.h"

using namespace examdb;

namespace {

// Builds a complete sitting from the date as typed, with a place by default and no teachers. A
// case then spells out just the field it is about.
exams::SittingInput input(const char *ngay, int gio, int phut, int thoigian, const char *ph = "A101")
{
    exams::SittingInput in;
    in.ngay = QString::fromLatin1(ngay);
    in.gio = gio;
    in.phut = phut;
    in.thoigian = thoigian;
    in.maPH = QString::fromLatin1(ph);
    return in;
}

// Checks the input alone, without a database, against the first and last day of a term. An empty
// message means that the sitting is accepted.
TEST(ExamSitting, FieldChecks)
{
    const QDate start(2024, 9, 2), end(2024, 12, 22);
    const QString outside = QStringLiteral("Ngày ngoài thời gian học kỳ (02/09/2024-22/12/2024)");
    // Both ends of the term are valid days, and -1 stands for a number not entered. A sitting may
    // end exactly at the end of its part of the day: 10:00 plus 120 minutes ends at 12:00 and
    // passes, 11:00 plus 90 ends at 12:30 and fails. 22:00 plus 120 reaches midnight and passes,
    // while starts at 12:00 and 6:45 are refused.
    struct Case {
        exams::SittingInput in;
        QString message;
    } cases[] = {
        {input("02/09/2024", 7, 0, 90), {}},
        {input("22/12/2024", 13, 30, 60), {}},
        {input("", 7, 0, 90), "Chưa nhập ngày."},
        {input("01/09/2024", 7, 0, 90), outside},
        {input("23/12/2024", 7, 0, 90), outside},
        {input("09/09/2024", -1, 0, 90), "Chưa nhập giờ."},
        {input("09/09/2024", 7, -1, 90), "Chưa nhập phút."},
        {input("09/09/2024", 7, 0, -1), "Chưa nhập thời gian."},
        {input("09/09/2024", 7, 0, 90, ""), "Chưa nhập phòng."},
        {input("09/09/2024", 10, 0, 120), {}},
        {input("09/09/2024", 11, 0, 90), "Thời gian vượt khỏi buổi hiện tại."},
        {input("09/09/2024", 12, 0, 30), "Thời gian vượt khỏi buổi hiện tại."},
        {input("09/09/2024", 22, 0, 120), {}},
        {input("09/09/2024", 6, 45, 30), "Thời gian vượt khỏi buổi hiện tại."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(exams::checkSitting(c.in, start, end).message, c.message) << c.in.ngay.toStdString() << " " << c.in.gio;
    exams::SittingInput same = input("09/09/2024", 7, 0, 90);
    // One teacher in both invigilator fields is an error, reported on the first of them so that
    // the editor can point there.
    same.maGV1 = same.maGV2 = QStringLiteral("GV1");
    EXPECT_EQ(exams::checkSitting(same, start, end).field, exams::SittingField::Teacher1);
    same.maGV2.clear();
    same.maGVCT = QStringLiteral("GV1"); // the grader may be an invigilator
    EXPECT_EQ(exams::checkSitting(same, start, end).message, "");
}

// Adds a text picture of the stored rows, so that a test can show that a refused or read-only call
// changed nothing.
class ExamSittingDb : public ExamDb {
protected:
    // Every column of both exam-room tables and of the enrolments, as text.
    QString snapshot()
    {
        QString all;
        // Sorting by key makes two pictures of unchanged rows equal, whatever order the engine
        // would return them in.
        for (const char *sql : {"SELECT * FROM Phongthi1 ORDER BY MaPT1", "SELECT * FROM SinhvienLopHP ORDER BY MaSV, MaLHP"}) {
            const db::Recordset rs = conn().query(QLatin1String(sql));
            for (int r = 0; r < rs.rowCount(); ++r)
                for (int c = 0; c < rs.fieldCount(); ++c)
                    all += rs.at(r, c).toString() + QLatin1Char('|');
        }
        return all;
    }
};

// Asks for clashes of room P1 with its own stored time and with the time of room Q1, comparing the
// stored rows before and after.
TEST_P(ExamSittingDb, ClashTestsChangeNothingAndSkipTheOwnSitting)
{
    const QDate mon(2024, 9, 9);
    room(1, "241010101", "P1", {{"Ngay", mon}, {"Gio", 7}, {"Phut", 0}, {"Thoigian", 90}, {"Tiet", 1}, {"Sotiet", 2},
                                {"MaGV1", "GV1"}, {"MaPH", "A101"}});
    room(1, "241010201", "Q1", {{"Ngay", mon}, {"Gio", 13}, {"Phut", 0}, {"Thoigian", 60}, {"MaGV1", "GV2"}, {"MaPH", "A102"}});
    enrol(sv(1), kS1, {{"MaPT1", "241010101"}});
    enrol(sv(2), kS1, {{"MaPT1", "241010101"}});
    // SV02 sits in both rooms, so moving P1 onto the afternoon of Q1 makes him clash with himself.
    enrol(sv(2), kS3, {{"MaPT1", "241010201"}});
    const QString before = snapshot();

    // The stored sitting again, unchanged: no clash with itself.
    exams::SittingInput same = input("09/09/2024", 7, 0, 90);
    same.maGV1 = QStringLiteral("GV1");
    EXPECT_EQ(exams::sittingClash(conn(), "241010101", 1, same), "");
    // Moved onto the other room's afternoon: the second invigilator first, then the room, then a candidate.
    exams::SittingInput moved = input("09/09/2024", 13, 30, 30, "A102");
    // 13:30 to 14:00 lies inside the 13:00 to 14:00 of Q1, and teacher, place and candidate clash
    // all at once. Only the first clash is reported, so each step below removes one cause to
    // reveal the next.
    moved.maGV2 = QStringLiteral("GV2");
    EXPECT_TRUE(exams::sittingClash(conn(), "241010101", 1, moved).startsWith("Giáo viên Trần Thị Bình bị trùng lịch ngày 09/09/2024:"));
    moved.maGV2.clear();
    EXPECT_TRUE(exams::sittingClash(conn(), "241010101", 1, moved).startsWith("Phòng Phòng A102 bị trùng lịch"));
    moved.maPH = QStringLiteral("A101");
    const QString m = exams::sittingClash(conn(), "241010101", 1, moved);
    EXPECT_TRUE(m.startsWith("Sinh viên Lê Văn B bị trùng lịch ngày 09/09/2024:\r\n- Phòng thi Q1")) << m.toStdString();
    EXPECT_EQ(snapshot(), before);
}

// Saves a short sitting, reads it back, then clears it. The two operations touch different
// columns, which the checks after each of them spell out.
TEST_P(ExamSittingDb, SaveStoresPeriodsAndClearKeepsThem)
{
    room(1, "241010101", "P1", {{"MaGVCT", "GV2"}});
    exams::SittingInput in = input("09/09/2024", 7, 30, 30);
    in.maGV2 = QStringLiteral("GV1");
    in.teachers = persons::read(conn(), persons::Kind::Teacher, {in.maGV2}); // as the editor offered him
    // A note of blanks is stored as NULL, not as spaces.
    in.ghichu = QStringLiteral("   ");
    // The snapshot is taken right before the save, so it matches the stored row and the check for
    // a changed sitting lets it through.
    ASSERT_TRUE(exams::saveSitting(conn(), "241010101", 1, in, exams::sittingSnapshot(conn(), "241010101", 1), "w", "Lưu", "n").saved);
    exams::ExamRoom r;
    ASSERT_TRUE(exams::loadRoom(conn(), "241010101", 1, r));
    EXPECT_EQ(r.ngay, QDate(2024, 9, 9));
    // 7:30 lies past the middle of period 1: the span is counted from period 2,
    // and half an hour still takes one period.
    EXPECT_EQ(r.tiet, 2);
    EXPECT_EQ(r.sotiet, 1);
    EXPECT_TRUE(r.maGV1.isEmpty());
    EXPECT_EQ(r.maGV2, "GV1");
    EXPECT_TRUE(r.maGVCT.isEmpty()); // none chosen
    EXPECT_TRUE(value("SELECT Ghichu FROM Phongthi1").isNull());
    EXPECT_EQ(r.lichText(), "09/09/2024 (07:30-08:00)");
    // A room code that does not exist gives saved as false, without an exception.
    EXPECT_FALSE(exams::saveSitting(conn(), "241019999", 1, in, {}, "w", "Lưu", "n").saved);

    // The save above emptied the grader because none was chosen. He is put back here to show that
    // clearing leaves him alone.
    testkit::seeded(conn(), "UPDATE Phongthi1 SET MaGVCT = 'GV2'");
    exams::clearSitting(conn(), "241010101", 1, exams::sittingSnapshot(conn(), "241010101", 1), "w", "Xóa", "n");
    ASSERT_TRUE(exams::loadRoom(conn(), "241010101", 1, r));
    // Clearing removes the date, the time, the invigilators and the place. Periods and grader
    // stay, so a stored period is no sign that the room has a sitting.
    EXPECT_FALSE(r.ngay.isValid());
    EXPECT_FALSE(r.coGio);
    EXPECT_TRUE(r.maGV2.isEmpty());
    EXPECT_TRUE(r.maPH.isEmpty());
    EXPECT_EQ(r.tiet, 2);
    EXPECT_EQ(r.sotiet, 1);
    EXPECT_EQ(r.maGVCT, "GV2");
    // One log row for the save and one for the clearing. The save to the unknown room logged
    // nothing.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nhatky"), 2);
}

// Two things can change after the editor opens: another room of the same candidate, which must
// show up as a clash, and the room itself, which must be refused as stale.
TEST_P(ExamSittingDb, SaveChecksAgainAndRefusesASittingChangedSinceTheLoad)
{
    const QDate mon(2024, 9, 9);
    room(1, "241010101", "P1");
    room(1, "241010201", "Q1");
    enrol(sv(1), kS1, {{"MaPT1", "241010101"}});
    enrol(sv(1), kS3, {{"MaPT1", "241010201"}});
    const recordsave::Snapshot opened = exams::sittingSnapshot(conn(), "241010101", 1);
    // After the editor opened, the candidate's other room got that morning.
    testkit::seeded(conn(), "UPDATE Phongthi1 SET Ngay = ?, Gio = 7, Phut = 0, Thoigian = 90, MaPH = 'A102' WHERE MaPT1 = '241010201'", {mon});
    const QString before = snapshot();
    // The snapshot of 241010101 still matches, because the change was made to the other room. The
    // save therefore gets as far as the clash test, where 7:30 to 8:30 meets the 7:00 to 8:30
    // stored meanwhile.
    const exams::SittingSave s = exams::saveSitting(conn(), "241010101", 1, input("09/09/2024", 7, 30, 60), opened, "w", "Lưu", "n");
    EXPECT_FALSE(s.saved);
    EXPECT_TRUE(s.clash.startsWith("Sinh viên")) << s.clash.toStdString();
    EXPECT_EQ(snapshot(), before);

    // Another workstation stored a sitting for the room: neither saved over nor cleared.
    testkit::seeded(conn(), "UPDATE Phongthi1 SET Ngay = ?, Gio = 13, Phut = 0, Thoigian = 60, MaPH = 'A101' WHERE MaPT1 = '241010101'", {mon});
    const QString changed = snapshot();
    // The wanted day, 10/09, is free for the candidate, so the exception comes from the outdated
    // snapshot and not from a clash.
    EXPECT_THROW((void)exams::saveSitting(conn(), "241010101", 1, input("10/09/2024", 7, 0, 60), opened, "w", "Lưu", "n"),
                 recordsave::Stale);
    EXPECT_THROW(exams::clearSitting(conn(), "241010101", 1, opened, "w", "Xóa", "n"), recordsave::Stale);
    EXPECT_EQ(snapshot(), changed);
    // Neither the clash nor the two refusals leave a log row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nhatky"), 0);
}

// Lists the rooms of several courses with the names joined in, then fills the graders from the
// teachers of the sections seated in each room.
TEST_P(ExamSittingDb, ScheduleRowsAndGraders)
{
    room(1, "241010102", "B", {{"Ngay", QDate(2024, 9, 9)}, {"Gio", 7}, {"Phut", 0}, {"Thoigian", 90}, {"MaGV1", "GV2"},
                               {"MaPH", "A102"}});
    room(1, "241010101", "A", {{"MaGVCT", "GV2"}});
    room(1, "241010201", "C");
    room(1, "241999901", "Orphan"); // no course row: not listed
    room(2, "241010101", "Other attempt");
    enrol(sv(1), kS1, {{"MaPT1", "241010102"}});
    enrol(sv(2), kS2, {{"MaPT1", "241010101"}});
    enrol(sv(3), kS1, {{"MaPT1", "241010101"}});
    enrol(sv(4), kS3, {{"MaPT1", "241010201"}});

    // Courses are named by term and course code together. The rows come sorted by course name and
    // then room name, not in the order the rooms were added.
    const QVector<exams::ScheduleRow> rows = exams::scheduleRows(conn(), {"2410101", "2410102", "2419999"}, 1);
    QStringList names;
    for (const exams::ScheduleRow &s : rows)
        names << s.hocphan + "/" + s.room.phongthi;
    EXPECT_EQ(names, (QStringList{"Cơ sở dữ liệu/A", "Cơ sở dữ liệu/B", "Lập trình Web/C"}));
    EXPECT_EQ(rows[1].gv1, "Trần Thị Bình");
    EXPECT_EQ(rows[1].phong, "Phòng A102");

    // A room gets a grader when its sections share one teacher. Room A mixes kS1 and kS2, so the
    // GV2 stored there is replaced by NULL.
    exams::setGraders(conn(), {"241010101", "241010102", "241010201"}, 1);
    EXPECT_TRUE(value("SELECT MaGVCT FROM Phongthi1 WHERE MaPT1 = '241010101'").isNull()); // two teachers
    EXPECT_EQ(str("SELECT MaGVCT FROM Phongthi1 WHERE MaPT1 = '241010102'"), "GV1");
    EXPECT_EQ(str("SELECT MaGVCT FROM Phongthi1 WHERE MaPT1 = '241010201'"), "GV1");

    // Pressed on a list shown before another workstation deleted one of its
    // rooms and added one: only the rooms shown are written, none revived.
    room(1, "241010104", "E");
    // The list still names room 241010104, deleted below, and does not know 241010103. The deleted
    // room must not reappear, and the new one keeps its GV2.
    const QStringList shown{"241010101", "241010102", "241010104"};
    room(1, "241010103", "D", {{"MaGVCT", "GV2"}});
    testkit::seeded(conn(), "DELETE FROM Phongthi1 WHERE MaPT1 = '241010104'");
    exams::setGraders(conn(), shown, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Phongthi1 WHERE MaPT1 = '241010104'"), 0);
    EXPECT_EQ(str("SELECT MaGVCT FROM Phongthi1 WHERE MaPT1 = '241010103'"), "GV2");
    EXPECT_EQ(str("SELECT MaGVCT FROM Phongthi1 WHERE MaPT1 = '241010102'"), "GV1");
}

} // namespace

// Runs the database tests of this suite. ExamSitting is a plain TEST suite and is not named here.
CAD_DB_TEST(ExamSittingDb);
