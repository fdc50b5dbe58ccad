// Exam rooms and their candidates: the room lookups, the split and the room
// codes, and the placement with its seats, clash skips, postponed candidates,
// guard against a second placement and its rollback, on both engines; and the
// placement of a generated course against one guarded update per candidate.
#include "ExamDb.h"
#include "testkit/Guard.h"
#include "testkit/SavedRows.h"

#include "exams/Placement.h"
#include "exams/modPhongthi.h"

#include "gen/Generator.h"
#include "shared/RecordText.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/CodeList.h"
#include "shared/db/DbError.h"
#include "shared/db/Value.h"
#include "timetable/Clash.h"
#include "timetable/Occupancy.h"
#include "timetable/PeriodGrid.h"

using namespace examdb;

namespace {

// Adds nothing to ExamDb. It exists so that the room tests form a suite of their own, which
// CAD_DB_TEST below can name and run per engine.
class ExamRooms : public ExamDb {};

// Builds one attempt 1 room with candidates of three sections, one with a single candidate and one
// left empty, then asks the same lookups about each of them. The sections differ in formula and
// teacher, so agreement and disagreement are both met.
TEST_P(ExamRooms, LookupsOfARoom)
{
    // F1 goes to the sections kS1 and kS2, while the third section keeps no formula. That gap is
    // what separates the two formula lookups further down.
    row("Congthuc1", {{"MaCT1", "F1"}});
    testkit::seeded(conn(), "UPDATE LopHP SET MaCT1 = 'F1' WHERE MaLHP = ?", {kS1});
    // A third section of the course, no formula, taught by GV1.
    row("LopHP", {{"MaLHP", "241XYZ010101"}, {"Tenlop", "CSDL.3"}, {"MaHK", "241"}, {"MaHP", "0101"}, {"MaGV", "GV1"}});
    testkit::seeded(conn(), "UPDATE LopHP SET MaCT1 = 'F1' WHERE MaLHP = ?", {kS2});
    // A room code is the term, the course and a two-digit serial: 241, 0101 and 01. The names run
    // against the codes (serial 01 is P2, serial 02 is P1), so the combo check can tell sorting by
    // name from sorting by code.
    room(1, "241010101", "P2");
    room(1, "241010102", "P1");
    room(1, "241010103", "P3");
    room(1, "242010101", "Q1");
    // The same code as the attempt 1 room P2, but in the table of attempt 2. The two attempts
    // number their rooms independently, so a code identifies a room only together with its
    // attempt.
    room(2, "241010101", "R1");
    enrol(sv(1), kS1, {{"MaPT1", "241010101"}});
    enrol(sv(2), kS2, {{"MaPT1", "241010101"}});
    // The one candidate who holds a room in both attempts, which is why the count for attempt 2
    // comes to 1 and not 3 or 0.
    enrol(sv(3), "241XYZ010101", {{"MaPT1", "241010101"}, {"MaPT2", "241010101"}});
    enrol(sv(4), kS1, {{"MaPT1", "241010102"}});

    using namespace modPhongthi;
    // Empty room: neutral answers.
    EXPECT_EQ(DemSVPhongthi("241010103", 1), 0);
    // The list begins with a quoted empty string for the empty room as well as for the filled one,
    // so the text can stand inside an SQL IN list even when no section is found.
    EXPECT_EQ(GetDSLHPPhongthi("241010103", 1), "''");
    EXPECT_EQ(GetMaCT1Phongthi("241010103", 1), "");
    EXPECT_EQ(GetMaGVPhongthi("241010103", 1), "");
    // An empty room counts as having its formula, because no section in it lacks one. Callers that
    // need candidates have to test the count as well.
    EXPECT_TRUE(PhongthiCoCongthuc("241010103", 1, 1));
    // Three sections: two share F1, one has none; two teachers.
    EXPECT_EQ(DemSVPhongthi("241010101", 1), 3);
    EXPECT_EQ(DemSVPhongthi("241010101", 2), 1); // attempt 2 counts MaPT2 only
    EXPECT_EQ(GetDSLHPPhongthi("241010101", 1), "'','241ABC010101','241ABC010102','241XYZ010101'");
    // The section without a formula does not hide the F1 of the other two, so a formula found here
    // does not mean that every section has it. That question belongs to PhongthiCoCongthuc, which
    // answers false for the same room.
    EXPECT_EQ(GetMaCT1Phongthi("241010101", 1), "F1");
    EXPECT_FALSE(PhongthiCoCongthuc("241010101", 1, 1));
    EXPECT_EQ(GetMaGVPhongthi("241010101", 1), "");
    // This room holds one candidate of kS1, so the teacher of that section is the single teacher
    // of the room.
    EXPECT_EQ(GetMaGVPhongthi("241010102", 1), "GV1");
    // A section without a teacher beside one with: no single teacher.
    testkit::seeded(conn(), "UPDATE LopHP SET MaGV = NULL WHERE MaLHP = ?", {kS2});
    // Moving the candidate of kS2 puts a section with no teacher beside kS1 with GV1. Unlike a
    // missing formula, a missing teacher makes the answer empty.
    testkit::seeded(conn(), "UPDATE SinhvienLopHP SET MaPT1 = '241010102' WHERE MaSV = ?", {sv(2)});
    EXPECT_EQ(GetMaGVPhongthi("241010102", 1), "");
    // Any attempt but 1 and 2 names no table.
    EXPECT_EQ(DemSVPhongthi("241010101", 3), 0);

    bmTxCombo combo;
    // The list shows the room name and carries the room code as the item's text. Three entries
    // remain: Q1 belongs to term 242 and R1 to attempt 2.
    LoadPhongthiCombo(&combo, "241", "0101", 1);
    ASSERT_EQ(combo.ListCount(), 3); // the other term's room is not listed
    EXPECT_EQ(combo.List(0), "P1");
    EXPECT_EQ(combo.ItemText(0), "241010102");
    EXPECT_EQ(combo.List(2), "P3");
}

// Pure arithmetic and text parsing, so it is a plain TEST without a database.
TEST(ExamSplit, SharesAndTypedShares)
{
    // 10 over 3 rooms is 3 each with 1 left over, and the remainder goes to the first rooms one by
    // one: 4, 3, 3. With 2 over 3 the base share is 0 and the first two rooms get 1.
    EXPECT_EQ(exams::phanboDeu(10, 3), (QVector<int>{4, 3, 3}));
    EXPECT_EQ(exams::phanboDeu(2, 3), (QVector<int>{1, 1, 0}));
    // No rooms gives an empty split instead of a division by zero.
    EXPECT_TRUE(exams::phanboDeu(5, 0).isEmpty());
    // The typed number is rounded down before its sign is dropped: 2.7 becomes 2, while -2.5
    // becomes -3 and then 3. Blank text counts as 0, and text that is no number is refused.
    struct Case {
        const char *typed;
        bool ok;
        int share;
    } cases[] = {{"-3", true, 3}, {"2.7", true, 2}, {"-2.5", true, 3}, {"", true, 0}, {" 4 ", true, 4}, {"abc", false, 0}};
    for (const Case &c : cases) {
        // Starts at a value that no case expects, so a call that reports success without setting
        // the share fails the comparison.
        int share = -1;
        EXPECT_EQ(exams::soluongThem(QString::fromLatin1(c.typed), share), c.ok) << c.typed;
        if (c.ok) {
            EXPECT_EQ(share, c.share) << c.typed;
        }
    }
}

// Follows one course from its first room code to the last possible serial, then saves room lists
// through place with no candidates, so that only the handling of the rooms is under test.
TEST_P(ExamRooms, RoomCodesCountPerAttemptAndStopAt99)
{
    EXPECT_EQ(exams::nextRoomCode(conn(), 1, "241", "0101"), "241010101");
    // The next serial is the highest one in use plus 1, not the number of rooms: a single room
    // with serial 07 leads to 08. Gaps below the highest serial are not filled.
    room(1, "241010107", "P7");
    room(2, "241010112", "Q12");
    EXPECT_EQ(exams::nextRoomCode(conn(), 1, "241", "0101"), "241010108");
    EXPECT_EQ(exams::nextRoomCode(conn(), 2, "241", "0101"), "241010113");
    // With serial 99 in use a two-digit serial has no successor, and the empty string reports it.
    // Callers must check for that before they use the code.
    room(1, "241010199", "P99");
    EXPECT_EQ(exams::nextRoomCode(conn(), 1, "241", "0101"), "");
    // A course code with a wildcard character counts its own rooms only.
    EXPECT_EQ(exams::nextRoomCode(conn(), 1, "241", "01_1"), "24101_101");
    // An underscore matches any one character in a LIKE pattern. Read that way, 24_ would also
    // find the rooms of term 241, where serial 99 is taken, and the answer would be empty instead
    // of serial 01.
    EXPECT_EQ(exams::nextRoomCode(conn(), 1, "24_", "0101"), "24_010101");
    EXPECT_TRUE(exams::roomsOfCourse(conn(), "24_", "0101", 1).isEmpty());
    EXPECT_TRUE(exams::roomsOfCourses(conn(), {QStringLiteral("2410%")}, 1).isEmpty());
    EXPECT_EQ(exams::roomsOfCourse(conn(), "241", "0101", 1).size(), 2);

    // Two new rooms get consecutive serials in order; the hundredth is refused, nothing written.
    testkit::seeded(conn(), "DELETE FROM Phongthi1 WHERE MaPT1 = '241010199'");
    // A plan row holds the code, the name, the number of candidates and the name as loaded. An
    // empty code asks for a new room, and place writes the code it gave back into the row, so the
    // vector must be modifiable.
    QVector<exams::RoomPlan> rooms{{{}, "N1", 0, {}}, {{}, "N2", 0, {}}};
    exams::place(conn(), 1, "241", "0101", rooms, {}, "w", "a", "n");
    EXPECT_EQ(rooms[0].maPT, "241010108");
    EXPECT_EQ(rooms[1].maPT, "241010109");
    room(1, "241010199", "P99");
    // The rename of 241010108 is valid by itself and stands before the new room that finds no
    // serial. The name read afterwards is still N1, which shows that the failure took the rename
    // back too.
    QVector<exams::RoomPlan> more{{"241010108", "Renamed", 0, "N1"}, {{}, "N100", 0, {}}};
    EXPECT_THROW(exams::place(conn(), 1, "241", "0101", more, {}, "w", "a", "n"), db::DbError);
    EXPECT_EQ(str("SELECT Phongthi FROM Phongthi1 WHERE MaPT1 = '241010108'"), "N1");

    // A listed room deleted (150) or renamed (109) elsewhere since the list's
    // load is refused and never made again; nothing of the save is written.
    testkit::seeded(conn(), "DELETE FROM Phongthi1 WHERE MaPT1 = '241010199'");
    testkit::seeded(conn(), "UPDATE Phongthi1 SET Phongthi = 'Elsewhere' WHERE MaPT1 = '241010109'");
    // Both plans start with a valid rename and end with the stale row, so a save that stopped
    // halfway would leave the name Renamed behind.
    const QVector<exams::RoomPlan> stalePlans[] = {
        {{"241010108", "Renamed", 0, "N1"}, {"241010150", "Back", 0, "Back"}},
        {{"241010108", "Renamed", 0, "N1"}, {"241010109", "N2b", 0, "N2"}},
    };
    // Copies the plan, because place takes a modifiable list and stalePlans is const.
    for (QVector<exams::RoomPlan> plan : stalePlans) {
        EXPECT_THROW(exams::place(conn(), 1, "241", "0101", plan, {}, "w", "a", "n"), gridsave::Refused) << plan[1].maPT.toStdString();
        EXPECT_EQ(str("SELECT Phongthi FROM Phongthi1 WHERE MaPT1 = '241010108'"), "N1");
    }
    // The room missing from the table must not come back as a new one just because its row carries
    // a code.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Phongthi1 WHERE MaPT1 = '241010150'"), 0);

    // As loaded: the renamed rooms take their names, the others keep theirs.
    QVector<exams::RoomPlan> named{{"241010108", "Renamed", 0, "N1"}, {"241010109", "N2b", 0, "Elsewhere"}, {"241010107", "P7", 0, "P7"}};
    // Room 09 is accepted now since its loaded name, Elsewhere, equals the stored one. P7 has the
    // same name as loaded and as wanted, so its row passes through unchanged.
    exams::place(conn(), 1, "241", "0101", named, {}, "w", "a", "n");
    EXPECT_EQ(str("SELECT Phongthi FROM Phongthi1 WHERE MaPT1 = '241010108'"), "Renamed");
    EXPECT_EQ(str("SELECT Phongthi FROM Phongthi1 WHERE MaPT1 = '241010109'"), "N2b");
    EXPECT_EQ(str("SELECT Phongthi FROM Phongthi1 WHERE MaPT1 = '241010107'"), "P7");
}

// Seven candidates go into two rooms of attempt 2, with one clash and one postponed candidate
// among them. The same call is then repeated to show that a second placement adds nobody twice.
TEST_P(ExamRooms, PlacementSeatsClashesAndPostponed)
{
    // Room 01 already seats 30; room 02 sits on Monday 09/09 at 7:00 for 90 minutes.
    room(2, "241010101", "P1");
    room(2, "241010102", "P2", {{"Ngay", QDate(2024, 9, 9)}, {"Gio", 7}, {"Phut", 0}, {"Thoigian", 90}});
    row("Sinhvien", {{"MaSV", "OLD"}, {"Holot", "Cũ"}, {"Ten", "Z"}});
    // Seat 30 is taken by a student of another section. New seats continue after the highest seat
    // in the room, so the first newcomer gets 31.
    enrol("OLD", kS3, {{"MaPT2", "241010101"}, {"TTPT2", 30}});
    for (int i = 1; i <= 6; ++i)
        enrol(sv(i), kS1, {{"ThiL2", 1}});
    // The postponed candidate comes from a second section, which is why the checks below look up
    // an enrolment by student and section together.
    enrol(sv(7), kS2, {{"ThiL2", 1}, {"Hoanthi", 1}, {"Dangkythi", 1}});
    // SV05 has a class in periods 1-2 of that Monday.
    enrol(sv(5), kS3);
    // These periods overlap the sitting of P2. P1 has no date, so the same class is no obstacle
    // there.
    slot(kS3, QDate(2024, 9, 9), 1, 2);

    // Quotas of 3 and 4: SV01 to SV03 fill P1, then SV04 to SV07 are tried in P2, where SV05 drops
    // out.
    QVector<exams::RoomPlan> rooms{{"241010101", "P1", 3, "P1"}, {"241010102", "P2", 4, "P2"}};
    QVector<exams::PlacementCandidate> cands;
    for (int i = 1; i <= 6; ++i)
        cands.append({sv(i), kS1, false});
    cands.append({sv(7), kS2, true});
    const exams::PlacementResult r = exams::place(conn(), 2, "241", "0101", rooms, cands, "w", "Lưu", "n");

    // Six of seven are placed, and the one left out is reported with a warning. He uses up no
    // seat: SV04 has seat 1 and SV06 seat 2.
    EXPECT_EQ(r.placed, 6);
    ASSERT_EQ(r.warnings.size(), 1);
    EXPECT_TRUE(r.warnings[0].startsWith("Không thể xếp sinh viên vào phòng P2\r\nSinh viên Lê Văn E bị trùng lịch ngày 09/09/2024:"))
        << r.warnings[0].toStdString();
    // placedRows holds positions in the candidate list counted from 0, so 4 is SV05.
    EXPECT_FALSE(r.placedRows.contains(4));
    struct Seat {
        int i;
        const char *room;
        int seat;
    } seats[] = {{1, "241010101", 31}, {2, "241010101", 32}, {3, "241010101", 33}, {4, "241010102", 1}, {6, "241010102", 2},
                 {7, "241010102", 3}};
    for (const Seat &s : seats) {
        const QString maLHP = s.i == 7 ? kS2 : kS1;
        EXPECT_EQ(str("SELECT MaPT2 FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?", {sv(s.i), maLHP}), s.room) << s.i;
        EXPECT_EQ(value("SELECT TTPT2 FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?", {sv(s.i), maLHP}).toInt(), s.seat) << s.i;
    }
    EXPECT_TRUE(value("SELECT MaPT2 FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?", {sv(5), kS1}).isNull());
    // Placing a postponed candidate also sets his DaThi flag for the attempt. The count after it
    // shows that nobody else got the flag.
    EXPECT_EQ(value("SELECT DaThiL2 FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?", {sv(7), kS2}).toInt(), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SinhvienLopHP WHERE DaThiL2 = 1"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SinhvienLopHP WHERE MaPT1 IS NOT NULL"), 0); // attempt 1 untouched
    // One log row for the whole placement, not one per candidate.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nhatky"), 1);

    // The same list again (as a second workstation would send it): only the
    // one left out is placed, in the first room; nobody is placed twice.
    const exams::PlacementResult again = exams::place(conn(), 2, "241", "0101", rooms, cands, "w", "Lưu", "n");
    // The six already seated are refused with a warning each and take nothing from the quota of
    // P1. SV05 therefore lands there, after seat 33, and the seats of the others stay as they
    // were.
    EXPECT_EQ(again.placed, 1);
    EXPECT_EQ(again.warnings.size(), 6);
    EXPECT_EQ(str("SELECT MaPT2 FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?", {sv(5), kS1}), "241010101");
    EXPECT_EQ(value("SELECT TTPT2 FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?", {sv(5), kS1}).toInt(), 34);
    EXPECT_EQ(value("SELECT TTPT2 FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?", {sv(1), kS1}).toInt(), 31);
    EXPECT_EQ(str("SELECT MaPT2 FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?", {sv(6), kS1}), "241010102");
}

// Gives each reason for being left off the list a candidate of his own. The students of the other
// term start from one accepted pattern and each differ from it in a single flag.
TEST_P(ExamRooms, WaitingCandidates)
{
    // SV02 is stored before SV01 and belongs to the earlier section, so the expected order shows
    // sorting by student, not by section or insertion.
    enrol(sv(2), kS1, {{"ThiL1", 1}});
    enrol(sv(1), kS2, {{"ThiL1", 1}});
    enrol(sv(3), kS1, {{"ThiL1", 0}});                      // not eligible
    enrol(sv(4), kS1, {{"ThiL1", 1}, {"MaPT1", QVariant()}, {"Hoanthi", 1}, {"Dangkythi", 1}}); // postponed here
    room(1, "241010101", "P1");
    enrol(sv(5), kS1, {{"ThiL1", 1}, {"MaPT1", "241010101"}}); // placed already
    // Another term's section of the course, postponed.
    row("LopHP", {{"MaLHP", "232ABC010101"}, {"Tenlop", "CSDL.cu"}, {"MaHK", "232"}, {"MaHP", "0101"}});
    // The accepted pattern: eligible, postponed, registered, not expired, not sat and without a
    // room. The four enrolments after it break one of these conditions each.
    enrol(sv(6), "232ABC010101", {{"ThiL1", 1}, {"Hoanthi", 1}, {"Dangkythi", 1}});
    enrol(sv(7), "232ABC010101", {{"ThiL1", 1}, {"Hoanthi", 1}, {"Dangkythi", 1}, {"QuahanHoanthi", 1}}); // expired
    enrol(sv(8), "232ABC010101", {{"ThiL1", 1}, {"Hoanthi", 1}, {"Dangkythi", 0}});                       // not registered
    enrol(sv(9), "232ABC010101", {{"ThiL1", 1}, {"Hoanthi", 1}, {"Dangkythi", 1}, {"DaThiL1", 1}});      // sat
    enrol(sv(10), "232ABC010101", {{"ThiL1", 1}, {"Hoanthi", 1}, {"Dangkythi", 1}, {"MaPT1", "241010101"}}); // placed already

    // The sections passed are those of term 241. The course code in the last argument is what
    // brings in postponed candidates from section 232ABC010101.
    const QVector<exams::Waiting> w = exams::waitingCandidates(conn(), 1, {kS1, kS2}, "0101");
    QStringList got;
    // The star carries the postponed flag into the compared text, so order and flag are checked at
    // once.
    for (const exams::Waiting &k : w)
        got << k.maSV + (k.postponed ? "*" : "");
    EXPECT_EQ(got, (QStringList{sv(1), sv(2), sv(4) + "*", sv(6) + "*"}));
}

// Lets the database itself refuse one candidate in the middle, so that place has to undo the new
// rooms, the seats already given and the log entry.
TEST_P(ExamRooms, PlacementRollsBackWhole)
{
    for (int i = 1; i <= 4; ++i)
        enrol(sv(i), kS1, {{"ThiL1", 1}});
    // The third placement fails inside the database.
    if (isPostgres()) {
        // PostgreSQL runs a trigger through a separate function. The test on MaPT1 lets updates
        // pass that give SV03 no room.
        testkit::seeded(conn(), "CREATE FUNCTION refuse_sv03() RETURNS trigger AS $$ BEGIN IF NEW.MaSV = 'SV03' AND NEW.MaPT1 IS NOT NULL "
                                "THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
        testkit::seeded(conn(), "CREATE TRIGGER refuse_sv03 BEFORE UPDATE ON SinhvienLopHP FOR EACH ROW EXECUTE FUNCTION refuse_sv03()");
    } else {
        // In SQLite, ABORT undoes the failing statement alone and leaves the transaction open. The
        // earlier rows disappear only if the whole transaction is rolled back.
        testkit::seeded(conn(), "CREATE TRIGGER refuse_sv03 BEFORE UPDATE ON SinhvienLopHP WHEN NEW.MaSV = 'SV03' AND NEW.MaPT1 IS NOT NULL "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    // Both rooms are new and take two candidates each, so SV03 would be the first one in P2.
    QVector<exams::RoomPlan> rooms{{{}, "P1", 2, {}}, {{}, "P2", 2, {}}};
    QVector<exams::PlacementCandidate> cands;
    for (int i = 1; i <= 4; ++i)
        cands.append({sv(i), kS1, false});
    EXPECT_THROW(exams::place(conn(), 1, "241", "0101", rooms, cands, "w", "a", "n"), db::DbError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Phongthi1"), 0);
    // Covers SV01 and SV02 as well, who come before the refused candidate in the list.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SinhvienLopHP WHERE MaPT1 IS NOT NULL OR TTPT1 IS NOT NULL"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nhatky"), 0);
}

// Covers the two ways a seated candidate is changed later, removal and reseating. Both compare the
// row as loaded with the row as stored before they write.
TEST_P(ExamRooms, RemovalAndSeatOrder)
{
    room(1, "241010101", "P1");
    // SV01 and SV02 share seat 5 and SV03 has seat 2, so SV03 must be listed first although he was
    // added last.
    enrol(sv(1), kS1, {{"MaPT1", "241010101"}, {"TTPT1", 5}, {"MaPT2", QVariant()}});
    enrol(sv(2), kS1, {{"MaPT1", "241010101"}, {"TTPT1", 5}, {"DaThiL1", 1}});
    enrol(sv(3), kS2, {{"MaPT1", "241010101"}, {"TTPT1", 2}});
    const QVector<exams::Candidate> before = exams::candidatesOfRoom(conn(), "241010101", 1);
    ASSERT_EQ(before.size(), 3);
    EXPECT_EQ(before[0].maSV, sv(3)); // seat order, then given name

    // A candidate taken out elsewhere since the list's load is refused, and nobody else is taken out with him.
    row("Rights", {{"MaUser", gMaUser}, {"MaND", "QL_PT_HCDS"}, {"Ok", 1}});
    const gridsave::Table remove = exams::candidatesTable(1, "w", "Xóa tên sinh viên", "n");
    // Loaded while SV01 still has his room. The update that follows makes this copy out of date.
    const gridsave::Row stale = testkit::loadedRow(remove, {sv(1), kS1});
    ASSERT_EQ(stale.loaded, (QStringList{"241010101", "5"}));
    testkit::seeded(conn(), "UPDATE SinhvienLopHP SET MaPT1 = NULL WHERE MaSV = ?", {sv(1)});
    // The valid row comes first and the stale one second. SV02 keeps his room, so the refusal
    // covers the whole call and not just the stale row.
    EXPECT_THROW(gridsave::erase(remove, {testkit::loadedRow(remove, {sv(2), kS1}), stale}), gridsave::Refused);
    EXPECT_EQ(str("SELECT MaPT1 FROM SinhvienLopHP WHERE MaSV = ?", {sv(2)}), "241010101");
    // Puts SV01 back for the seat order below. His seat number was not touched, so he is again in
    // this room at seat 5.
    testkit::seeded(conn(), "UPDATE SinhvienLopHP SET MaPT1 = '241010101' WHERE MaSV = ?", {sv(1)});

    // Removal empties the room and the DaThi flag but leaves the old seat number. A seat number
    // alone is therefore no sign that someone is placed.
    gridsave::erase(remove, {testkit::loadedRow(remove, {sv(2), kS1})});
    EXPECT_TRUE(value("SELECT MaPT1 FROM SinhvienLopHP WHERE MaSV = ?", {sv(2)}).isNull());
    EXPECT_TRUE(value("SELECT DaThiL1 FROM SinhvienLopHP WHERE MaSV = ?", {sv(2)}).isNull());
    EXPECT_EQ(value("SELECT TTPT1 FROM SinhvienLopHP WHERE MaSV = ?", {sv(2)}).toInt(), 5);

    // The seat order writes the seats that moved, each compared with the
    // seat loaded: one reseated elsewhere refuses the whole order.
    const gridsave::Table seats = exams::seatOrderTable(1);
    // The loaded part stays at seat 5 while values and shown get seat 1. The save needs both: the
    // old seat for the comparison and the new one for the write.
    gridsave::Row moved = testkit::loadedRow(seats, {sv(1), kS1});
    ASSERT_EQ(moved.loaded, (QStringList{"241010101", "5"}));
    moved.values = moved.shown = QStringList{"241010101", "1"};
    gridsave::Row reseated = testkit::loadedRow(seats, {sv(3), kS2});
    // Pretends that the list was loaded with seat 4, while the database holds 2, as if another
    // workstation had reseated SV03 in the meantime.
    reseated.loaded[1] = QStringLiteral("4");
    reseated.values = reseated.shown = QStringList{"241010101", "3"};
    QVector<gridsave::Row> both{moved, reseated};
    EXPECT_THROW(gridsave::save(seats, both), gridsave::Refused);
    EXPECT_EQ(value("SELECT TTPT1 FROM SinhvienLopHP WHERE MaSV = ?", {sv(1)}).toInt(), 5);
    // The same change for SV01 goes through without the stale row beside it, so the refusal above
    // was not caused by this row.
    QVector<gridsave::Row> one{moved};
    gridsave::save(seats, one);
    EXPECT_EQ(value("SELECT TTPT1 FROM SinhvienLopHP WHERE MaSV = ?", {sv(1)}).toInt(), 1);
    EXPECT_EQ(value("SELECT TTPT1 FROM SinhvienLopHP WHERE MaSV = ?", {sv(3)}).toInt(), 2);
}

} // namespace

// googletest runs a TEST_P suite only once it is instantiated with parameters. ExamSplit uses
// plain TEST and does not need this.
CAD_DB_TEST(ExamRooms);

// ---- The placement against one guarded update per candidate ---------------

namespace {

// Separate from ExamRooms because its test fills the database from the generator instead of using
// the small ExamDb rows.
class PlacementDifferential : public testkit::DbTest {};

// What each enrolment of the sections holds for attempt 1.
QStringList roomState(db::Connection &c, const QStringList &sections)
{
    QStringList out;
    db::Params p;
    // in returns the condition text and adds the section codes to p, so it has to run before the
    // query that binds p.
    const QString in = db::codelist::in(c, QStringLiteral("MaLHP"), sections, p);
    c.forEach(QStringLiteral("SELECT MaSV, MaLHP, MaPT1, TTPT1, ThiL1, DaThiL1 FROM SinhvienLopHP WHERE %1 ORDER BY MaSV, MaLHP").arg(in),
              p, [&out](const QSqlQuery &q) {
                  QStringList f;
                  // NULL becomes a dash, which keeps a missing room or seat apart from an empty
                  // text or a 0.
                  for (int i = 0; i < 6; ++i)
                      f << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString().toUpper());
                  out << f.join(QLatin1Char('|'));
              });
    return out;
}

// Runs place and a plain loop over the same starting data, rolling back after each, and compares
// counts, warnings and stored rows. The loop reads and writes one candidate at a time, so a
// shortcut in place that changes a result shows up here.
TEST_P(PlacementDifferential, RoomsAndSeatsMatchTheReference)
{
    gen::Options o;
    o.students = 300;
    o.seed = 7;
    gen::fill(conn(), o);
    db::Connection &c = conn();
    // The course with the most enrolments, all of it waiting for attempt 1.
    QString maHK, maHP;
    // The extra sort by term and course settles ties, so both engines pick the same course.
    c.forEach("SELECT B.MaHK, B.MaHP FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP GROUP BY B.MaHK, B.MaHP "
              "ORDER BY COUNT(*) DESC, B.MaHK, B.MaHP LIMIT 1",
              {}, [&](const QSqlQuery &q) {
                  maHK = q.value(0).toString();
                  maHP = q.value(1).toString();
              });
    QStringList sections;
    c.forEach("SELECT MaLHP FROM LopHP WHERE MaHK = ? AND MaHP = ? ORDER BY MaLHP", {maHK, maHP},
              [&](const QSqlQuery &q) { sections << q.value(0).toString(); });
    ASSERT_FALSE(sections.isEmpty());
    {
        // Every enrolment of the course becomes eligible, without room or seat and not sat,
        // whatever the generator stored.
        db::Params p;
        const QString in = db::codelist::in(c, QStringLiteral("MaLHP"), sections, p);
        testkit::seeded(c, QStringLiteral("UPDATE SinhvienLopHP SET MaPT1 = NULL, TTPT1 = NULL, ThiL1 = 1, DaThiL1 = 0 WHERE %1").arg(in), p);
    }
    // Clears the course's generated rooms, so the codes 01 to 03 can be inserted below.
    testkit::seeded(c, "DELETE FROM Phongthi1 WHERE MaPT1 LIKE ?", {maHK + maHP + QLatin1Char('%')});
    // The second room sits during a class of the first section, so its students clash.
    QDate day;
    int tiet = 0, sotiet = 0;
    c.forEach("SELECT Ngay, Tiet, Sotiet FROM TKB WHERE MaLHP = ? ORDER BY Ngay, Tiet LIMIT 1", {sections.first()},
              [&](const QSqlQuery &q) {
                  day = db::Value(q.value(0)).toDate();
                  tiet = q.value(1).toInt();
                  sotiet = q.value(2).toInt();
              });
    ASSERT_TRUE(day.isValid()) << "the generated section has a timetable";
    int from = 0, to = 0;
    // Turns the periods into minutes of the day, which are split again into hour and minute for
    // the room: 450 would be stored as 7 and 30.
    ASSERT_TRUE(modTKB::TietSangGio(tiet, sotiet, from, to));
    const QString prefix = maHK + maHP;
    // The first room sits 400 days after that class, well away from it, so that its clashes come
    // from the two exams added below.
    testkit::seeded(c, "INSERT INTO Phongthi1 (MaPT1, Phongthi, Ngay, Gio, Phut, Thoigian) VALUES (?, 'P1', ?, 7, 0, 60)",
                       {prefix + "01", day.addDays(400)});
    testkit::seeded(c, "INSERT INTO Phongthi1 (MaPT1, Phongthi, Ngay, Gio, Phut, Thoigian) VALUES (?, 'P2', ?, ?, ?, 60)",
                       {prefix + "02", day, from / 60, from % 60});
    // The third room has no date, and a room without one is not tested for clashes.
    testkit::seeded(c, "INSERT INTO Phongthi1 (MaPT1, Phongthi) VALUES (?, 'P3')", {prefix + "03"});

    QVector<exams::PlacementCandidate> cands;
    for (const exams::Waiting &w : exams::waitingCandidates(c, 1, sections, maHP))
        cands.append({w.maSV, w.maLHP, false});
    // The positions 0 to 4 get special roles below. With more than 12 candidates a share is at
    // least 4, so the first room is still open when position 4 is reached.
    ASSERT_GT(cands.size(), 12);
    // A postponed candidate, as the list shows one.
    cands[2].postponed = true;
    // The flags in the database go with the one set in the list, so both sides describe the same
    // postponed candidate.
    testkit::seeded(c, "UPDATE SinhvienLopHP SET Hoanthi = 1, Dangkythi = 1 WHERE MaSV = ? AND MaLHP = ?", {cands[2].maSV, cands[2].maLHP});
    // An enrolment listed twice can be placed once at most, since the guard wants MaPT1 still
    // NULL.
    cands.append(cands.at(1)); // the same enrolment twice
    // One placed beforehand, as from another workstation.
    testkit::seeded(c, "UPDATE SinhvienLopHP SET MaPT1 = ?, TTPT1 = 40 WHERE MaSV = ? AND MaLHP = ?", {prefix + "03", cands[3].maSV, cands[3].maLHP});
    // Two candidates already sit another course's exam (each attempt) during the first room.
    for (int n : {1, 2}) {
        // Position 0 gets the other exam in attempt 1 and position 4 in attempt 2, so the clash
        // test has to look at the rooms of both attempts.
        const exams::PlacementCandidate &k = cands.at(n == 1 ? 0 : 4);
        // The student code goes in first because its placeholder stands before those that notIn
        // adds.
        db::Params p{k.maSV};
        const QString other = c.scalar(QStringLiteral("SELECT MaLHP FROM SinhvienLopHP WHERE MaSV = ? AND %1 LIMIT 1")
                                           .arg(db::codelist::notIn(c, QStringLiteral("MaLHP"), sections, p)),
                                       p)
                                  .toString();
        ASSERT_FALSE(other.isEmpty()) << "the generated student has another course";
        // The leading X keeps this code from matching the prefix of the course's own rooms.
        const QString code = QStringLiteral("X%1").arg(n) + prefix;
        // 7:30 to 8:30 overlaps the first room's 7:00 to 8:00 by half an hour.
        testkit::seeded(c, QStringLiteral("INSERT INTO Phongthi%1 (MaPT%1, Phongthi, Ngay, Gio, Phut, Thoigian) VALUES (?, 'X', ?, 7, 30, 60)").arg(n),
                           {code, day.addDays(400)});
        testkit::seeded(c, QStringLiteral("UPDATE SinhvienLopHP SET MaPT%1 = ? WHERE MaSV = ? AND MaLHP = ?").arg(n), {code, k.maSV, other});
    }
    // Rounded down, so a remainder is possible: 14 candidates give shares of 4. The last room
    // takes whatever is left.
    const int share = int(cands.size()) / 3;
    const QVector<exams::RoomPlan> plan{
        {prefix + "01", "P1", share, "P1"}, {prefix + "02", "P2", share, "P2"}, {prefix + "03", "P3", share, "P3"}};

    // The rows must be read before the rollback, which then gives the reference loop the same
    // starting data.
    c.begin();
    QVector<exams::RoomPlan> rooms = plan;
    const exams::PlacementResult got = exams::place(c, 1, maHK, maHP, rooms, cands, "w", "a", "n");
    const QStringList gotState = roomState(c, sections);
    c.rollback();

    // The reference: each candidate's timetable read on its own, then one
    // guarded update per candidate, as the room organisation describes it.
    c.begin();
    exams::PlacementResult want;
    timetable::Clashes clashes(c);
    struct Room {
        QString code, name;
        QDate ngay;
        int gio = 0, phut = 0, thoigian = 0;
        int quota;
    };
    QVector<Room> fill;
    for (const exams::RoomPlan &r : plan) {
        Room x{r.maPT, r.phongthi, {}, 0, 0, 0, r.quota};
        c.forEach("SELECT Ngay, Gio, Phut, Thoigian FROM Phongthi1 WHERE MaPT1 = ?", {r.maPT}, [&](const QSqlQuery &q) {
            x.ngay = db::Value(q.value(0)).toDate();
            x.gio = q.value(1).toInt();
            x.phut = q.value(2).toInt();
            x.thoigian = q.value(3).toInt();
        });
        fill.append(x);
    }
    // MAX over a room without candidates is NULL and reads as 0, so its first seat is 1. The third
    // room already holds seat 40 and continues with 41.
    const auto lastSeat = [&](const QString &code) {
        return c.scalar("SELECT MAX(TTPT1) FROM SinhvienLopHP WHERE MaPT1 = ?", {code}).toInt();
    };
    int room = 0, inRoom = 0, seat = lastSeat(fill[0].code) + 1;
    for (int i = 0; i < cands.size(); ++i) {
        const exams::PlacementCandidate &k = cands.at(i);
        const Room &r = fill.at(room);
        if (r.ngay.isValid()) {
            timetable::Request req;
            req.owner = timetable::Owner::Student;
            req.classes = timetable::StudentClasses::Enrolled;
            req.codes = {k.maSV};
            req.from = req.to = r.ngay;
            const timetable::Occupancy occ = timetable::Occupancy::load(c, req);
            const QString clash = clashes.studentSitting(occ, k.maSV, r.ngay, modTKB::NgayText(r.ngay), r.gio, r.phut, r.thoigian);
            // A clash skips the candidate without moving on the seat, the quota or the room, and
            // he is not tried again in a later room.
            if (!clash.isEmpty()) {
                want.warnings << QStringLiteral("Không thể xếp sinh viên vào phòng ") + r.name + QStringLiteral("\r\n") + clash;
                continue;
            }
        }
        // Zero changed rows means that the enrolment already has a room. The condition on MaPT1
        // makes check and write one statement, and the seat stays free for the next candidate.
        if (testkit::seeded(c, "UPDATE SinhvienLopHP SET MaPT1 = ?, TTPT1 = ?, ThiL1 = 1 WHERE MaSV = ? AND MaLHP = ? AND MaPT1 IS NULL",
                               {r.code, seat, k.maSV, k.maLHP}) == 0) {
            want.warnings << QStringLiteral("Sinh viên ") + GetHotenSV(k.maSV) + QStringLiteral(" đã được xếp phòng thi, không xếp lại.");
            continue;
        }
        if (k.postponed)
            testkit::seeded(c, "UPDATE SinhvienLopHP SET DaThiL1 = 1 WHERE MaSV = ? AND MaLHP = ?", {k.maSV, k.maLHP});
        ++want.placed;
        ++seat;
        ++inRoom;
        // A room closes when its quota of placed candidates is reached, so skipped ones do not
        // count. The last room never closes. The next seat is read from the new room, which may
        // already have candidates.
        if (room < fill.size() - 1 && inRoom >= fill.at(room).quota) {
            ++room;
            inRoom = 0;
            seat = lastSeat(fill.at(room).code) + 1;
        }
    }
    const QStringList wantState = roomState(c, sections);
    c.rollback();

    EXPECT_EQ(got.placed, want.placed);
    // Compares the texts and their order, so place must also report in the order of the list.
    EXPECT_EQ(got.warnings, want.warnings);
    EXPECT_EQ(gotState, wantState);
    // Without this check the two sides could agree on data in which no one was ever refused.
    EXPECT_GT(want.warnings.size(), 2) << "clashes and the placed ones are met";
    EXPECT_EQ(want.warnings.filter(QStringLiteral("phòng P1\r\n")).size(), 2) << "both exams of another course are met";
    EXPECT_GE(want.placed, share);
}

} // namespace

CAD_DB_TEST(PlacementDifferential);
