// Exam rooms and their candidates: the room lookups, the split and the room
// codes, and the placement with its seats, clash skips, postponed candidates,
// guard against a second placement and its rollback, on both engines.
#include "ExamDb.h"

#include "exams/Placement.h"
#include "exams/modPhongthi.h"

#include "shared/controls/bmTxCombo.h"
#include "shared/db/DbError.h"

using namespace examdb;

namespace {

class ExamRooms : public ExamDb {};

TEST_P(ExamRooms, LookupsOfARoom)
{
    row("Congthuc1", {{"MaCT1", "F1"}});
    conn().exec("UPDATE LopHP SET MaCT1 = 'F1' WHERE MaLHP = ?", {kS1});
    // A third section of the course, no formula, taught by GV1.
    row("LopHP", {{"MaLHP", "241XYZ010101"}, {"Tenlop", "CSDL.3"}, {"MaHK", "241"}, {"MaHP", "0101"}, {"MaGV", "GV1"}});
    conn().exec("UPDATE LopHP SET MaCT1 = 'F1' WHERE MaLHP = ?", {kS2});
    room(1, "241010101", "P2");
    room(1, "241010102", "P1");
    room(1, "241010103", "P3");
    room(1, "242010101", "Q1");
    room(2, "241010101", "R1");
    enrol(sv(1), kS1, {{"MaPT1", "241010101"}});
    enrol(sv(2), kS2, {{"MaPT1", "241010101"}});
    enrol(sv(3), "241XYZ010101", {{"MaPT1", "241010101"}, {"MaPT2", "241010101"}});
    enrol(sv(4), kS1, {{"MaPT1", "241010102"}});

    using namespace modPhongthi;
    // Empty room: neutral answers.
    EXPECT_EQ(DemSVPhongthi("241010103", 1), 0);
    EXPECT_EQ(GetDSLHPPhongthi("241010103", 1), "''");
    EXPECT_EQ(GetMaCT1Phongthi("241010103", 1), "");
    EXPECT_EQ(GetMaGVPhongthi("241010103", 1), "");
    EXPECT_TRUE(PhongthiCoCongthuc("241010103", 1, 1));
    // Three sections: two share F1, one has none; two teachers.
    EXPECT_EQ(DemSVPhongthi("241010101", 1), 3);
    EXPECT_EQ(DemSVPhongthi("241010101", 2), 1); // attempt 2 counts MaPT2 only
    EXPECT_EQ(GetDSLHPPhongthi("241010101", 1), "'','241ABC010101','241ABC010102','241XYZ010101'");
    EXPECT_EQ(GetMaCT1Phongthi("241010101", 1), "F1");
    EXPECT_FALSE(PhongthiCoCongthuc("241010101", 1, 1));
    EXPECT_EQ(GetMaGVPhongthi("241010101", 1), "");
    EXPECT_EQ(GetMaGVPhongthi("241010102", 1), "GV1");
    // A section without a teacher beside one with: no single teacher.
    conn().exec("UPDATE LopHP SET MaGV = NULL WHERE MaLHP = ?", {kS2});
    conn().exec("UPDATE SinhvienLopHP SET MaPT1 = '241010102' WHERE MaSV = ?", {sv(2)});
    EXPECT_EQ(GetMaGVPhongthi("241010102", 1), "");
    // Any attempt but 1 and 2 names no table.
    EXPECT_EQ(DemSVPhongthi("241010101", 3), 0);

    bmTxCombo combo;
    LoadPhongthiCombo(&combo, "241", "0101", 1);
    ASSERT_EQ(combo.ListCount(), 3); // the other term's room is not listed
    EXPECT_EQ(combo.List(0), "P1");
    EXPECT_EQ(combo.ItemText(0), "241010102");
    EXPECT_EQ(combo.List(2), "P3");
}

TEST(ExamSplit, SharesAndTypedShares)
{
    EXPECT_EQ(exams::phanboDeu(10, 3), (QVector<int>{4, 3, 3}));
    EXPECT_EQ(exams::phanboDeu(2, 3), (QVector<int>{1, 1, 0}));
    EXPECT_TRUE(exams::phanboDeu(5, 0).isEmpty());
    struct Case {
        const char *typed;
        bool ok;
        int share;
    } cases[] = {{"-3", true, 3}, {"2.7", true, 2}, {"-2.5", true, 3}, {"", true, 0}, {" 4 ", true, 4}, {"abc", false, 0}};
    for (const Case &c : cases) {
        int share = -1;
        EXPECT_EQ(exams::soluongThem(QString::fromLatin1(c.typed), share), c.ok) << c.typed;
        if (c.ok) {
            EXPECT_EQ(share, c.share) << c.typed;
        }
    }
}

TEST_P(ExamRooms, RoomCodesCountPerAttemptAndStopAt99)
{
    EXPECT_EQ(exams::nextRoomCode(conn(), 1, "241", "0101"), "241010101");
    room(1, "241010107", "P7");
    room(2, "241010112", "Q12");
    EXPECT_EQ(exams::nextRoomCode(conn(), 1, "241", "0101"), "241010108");
    EXPECT_EQ(exams::nextRoomCode(conn(), 2, "241", "0101"), "241010113");
    room(1, "241010199", "P99");
    EXPECT_EQ(exams::nextRoomCode(conn(), 1, "241", "0101"), "");

    // Two new rooms get consecutive serials in order; the hundredth is refused, nothing written.
    conn().exec("DELETE FROM Phongthi1 WHERE MaPT1 = '241010199'");
    QVector<exams::RoomPlan> rooms{{{}, "N1", 0}, {{}, "N2", 0}};
    exams::place(conn(), 1, "241", "0101", rooms, {}, "w", "a", "n");
    EXPECT_EQ(rooms[0].maPT, "241010108");
    EXPECT_EQ(rooms[1].maPT, "241010109");
    room(1, "241010199", "P99");
    QVector<exams::RoomPlan> more{{"241010108", "Renamed", 0}, {{}, "N100", 0}};
    EXPECT_THROW(exams::place(conn(), 1, "241", "0101", more, {}, "w", "a", "n"), db::DbError);
    EXPECT_EQ(str("SELECT Phongthi FROM Phongthi1 WHERE MaPT1 = '241010108'"), "N1");
}

TEST_P(ExamRooms, PlacementSeatsClashesAndPostponed)
{
    // Room 01 already seats 30; room 02 sits on Monday 09/09 at 7:00 for 90 minutes.
    room(2, "241010101", "P1");
    room(2, "241010102", "P2", {{"Ngay", QDate(2024, 9, 9)}, {"Gio", 7}, {"Phut", 0}, {"Thoigian", 90}});
    row("Sinhvien", {{"MaSV", "OLD"}, {"Holot", "Cũ"}, {"Ten", "Z"}});
    enrol("OLD", kS3, {{"MaPT2", "241010101"}, {"TTPT2", 30}});
    for (int i = 1; i <= 6; ++i)
        enrol(sv(i), kS1, {{"ThiL2", 1}});
    enrol(sv(7), kS2, {{"ThiL2", 1}, {"Hoanthi", 1}, {"Dangkythi", 1}});
    // SV05 has a class in periods 1-2 of that Monday.
    enrol(sv(5), kS3);
    slot(kS3, QDate(2024, 9, 9), 1, 2);

    QVector<exams::RoomPlan> rooms{{"241010101", "P1", 3}, {"241010102", "P2", 4}};
    QVector<exams::PlacementCandidate> cands;
    for (int i = 1; i <= 6; ++i)
        cands.append({sv(i), kS1, false});
    cands.append({sv(7), kS2, true});
    const exams::PlacementResult r = exams::place(conn(), 2, "241", "0101", rooms, cands, "w", "Lưu", "n");

    EXPECT_EQ(r.placed, 6);
    ASSERT_EQ(r.warnings.size(), 1);
    EXPECT_TRUE(r.warnings[0].startsWith("Không thể xếp sinh viên vào phòng P2\r\nSinh viên Lê Văn E bị trùng lịch ngày 09/09/2024:"))
        << r.warnings[0].toStdString();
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
    EXPECT_EQ(value("SELECT DaThiL2 FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?", {sv(7), kS2}).toInt(), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SinhvienLopHP WHERE DaThiL2 = 1"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SinhvienLopHP WHERE MaPT1 IS NOT NULL"), 0); // attempt 1 untouched
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nhatky"), 1);

    // The same list again (as a second workstation would send it): only the
    // one left out is placed, in the first room; nobody is placed twice.
    const exams::PlacementResult again = exams::place(conn(), 2, "241", "0101", rooms, cands, "w", "Lưu", "n");
    EXPECT_EQ(again.placed, 1);
    EXPECT_EQ(again.warnings.size(), 6);
    EXPECT_EQ(str("SELECT MaPT2 FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?", {sv(5), kS1}), "241010101");
    EXPECT_EQ(value("SELECT TTPT2 FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?", {sv(5), kS1}).toInt(), 34);
    EXPECT_EQ(value("SELECT TTPT2 FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?", {sv(1), kS1}).toInt(), 31);
    EXPECT_EQ(str("SELECT MaPT2 FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?", {sv(6), kS1}), "241010102");
}

TEST_P(ExamRooms, WaitingCandidates)
{
    enrol(sv(2), kS1, {{"ThiL1", 1}});
    enrol(sv(1), kS2, {{"ThiL1", 1}});
    enrol(sv(3), kS1, {{"ThiL1", 0}});                      // not eligible
    enrol(sv(4), kS1, {{"ThiL1", 1}, {"MaPT1", QVariant()}, {"Hoanthi", 1}, {"Dangkythi", 1}}); // postponed here
    room(1, "241010101", "P1");
    enrol(sv(5), kS1, {{"ThiL1", 1}, {"MaPT1", "241010101"}}); // placed already
    // Another term's section of the course, postponed.
    row("LopHP", {{"MaLHP", "232ABC010101"}, {"Tenlop", "CSDL.cu"}, {"MaHK", "232"}, {"MaHP", "0101"}});
    enrol(sv(6), "232ABC010101", {{"ThiL1", 1}, {"Hoanthi", 1}, {"Dangkythi", 1}});
    enrol(sv(7), "232ABC010101", {{"ThiL1", 1}, {"Hoanthi", 1}, {"Dangkythi", 1}, {"QuahanHoanthi", 1}}); // expired
    enrol(sv(8), "232ABC010101", {{"ThiL1", 1}, {"Hoanthi", 1}, {"Dangkythi", 0}});                       // not registered
    enrol(sv(9), "232ABC010101", {{"ThiL1", 1}, {"Hoanthi", 1}, {"Dangkythi", 1}, {"DaThiL1", 1}});      // sat

    const QVector<exams::Waiting> w = exams::waitingCandidates(conn(), 1, {kS1, kS2}, "0101");
    QStringList got;
    for (const exams::Waiting &k : w)
        got << k.maSV + (k.postponed ? "*" : "");
    EXPECT_EQ(got, (QStringList{sv(1), sv(2), sv(4) + "*", sv(6) + "*"}));
}

TEST_P(ExamRooms, PlacementRollsBackWhole)
{
    for (int i = 1; i <= 4; ++i)
        enrol(sv(i), kS1, {{"ThiL1", 1}});
    // The third placement fails inside the database.
    if (isPostgres()) {
        conn().exec("CREATE FUNCTION refuse_sv03() RETURNS trigger AS $$ BEGIN IF NEW.MaSV = 'SV03' AND NEW.MaPT1 IS NOT NULL "
                    "THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
        conn().exec("CREATE TRIGGER refuse_sv03 BEFORE UPDATE ON SinhvienLopHP FOR EACH ROW EXECUTE FUNCTION refuse_sv03()");
    } else {
        conn().exec("CREATE TRIGGER refuse_sv03 BEFORE UPDATE ON SinhvienLopHP WHEN NEW.MaSV = 'SV03' AND NEW.MaPT1 IS NOT NULL "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    QVector<exams::RoomPlan> rooms{{{}, "P1", 2}, {{}, "P2", 2}};
    QVector<exams::PlacementCandidate> cands;
    for (int i = 1; i <= 4; ++i)
        cands.append({sv(i), kS1, false});
    EXPECT_THROW(exams::place(conn(), 1, "241", "0101", rooms, cands, "w", "a", "n"), db::DbError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Phongthi1"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SinhvienLopHP WHERE MaPT1 IS NOT NULL OR TTPT1 IS NOT NULL"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nhatky"), 0);
}

TEST_P(ExamRooms, RemovalAndSeatOrder)
{
    room(1, "241010101", "P1");
    enrol(sv(1), kS1, {{"MaPT1", "241010101"}, {"TTPT1", 5}, {"MaPT2", QVariant()}});
    enrol(sv(2), kS1, {{"MaPT1", "241010101"}, {"TTPT1", 5}, {"DaThiL1", 1}});
    enrol(sv(3), kS2, {{"MaPT1", "241010101"}, {"TTPT1", 2}});
    const QVector<exams::Candidate> before = exams::candidatesOfRoom(conn(), "241010101", 1);
    ASSERT_EQ(before.size(), 3);
    EXPECT_EQ(before[0].maSV, sv(3)); // seat order, then given name

    exams::removeCandidate(conn(), 1, sv(2), kS1, "w", "Xóa tên sinh viên", "n");
    EXPECT_TRUE(value("SELECT MaPT1 FROM SinhvienLopHP WHERE MaSV = ?", {sv(2)}).isNull());
    EXPECT_TRUE(value("SELECT DaThiL1 FROM SinhvienLopHP WHERE MaSV = ?", {sv(2)}).isNull());
    EXPECT_EQ(value("SELECT TTPT1 FROM SinhvienLopHP WHERE MaSV = ?", {sv(2)}).toInt(), 5);

    exams::saveSeatOrder(conn(), 1, {{sv(1), kS1}, {sv(3), kS2}});
    EXPECT_EQ(value("SELECT TTPT1 FROM SinhvienLopHP WHERE MaSV = ?", {sv(1)}).toInt(), 1);
    EXPECT_EQ(value("SELECT TTPT1 FROM SinhvienLopHP WHERE MaSV = ?", {sv(3)}).toInt(), 2);
}

} // namespace

CAD_DB_TEST(ExamRooms);
