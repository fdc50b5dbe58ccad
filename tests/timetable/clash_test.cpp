// The clash tests on a small fixture, both engines: the message texts, the
// period and clock-time overlap rules, and what each test looks at.
#include "TimetableDb.h"

#include "timetable/Clash.h"
#include "testkit/Guard.h"

using namespace modTKB;
using namespace ttdb;

namespace {

const QDate kD(2024, 9, 10);  // Tuesday of week 2
const QDate kD2(2024, 9, 11); // the day of the exam sittings
const QString kDay = QStringLiteral("10/09/2024");
const QString kDay2 = QStringLiteral("11/09/2024");

class Clash : public TimetableDb {};

TEST_P(Clash, NothingPlannedClashesWithNothing)
{
    EXPECT_EQ(KiemtraTrungGV("GV1", kDay, 1, 6), "");
    EXPECT_EQ(KiemtraTrungGVThi("GV1", kDay, 7, 0, 90), "");
    EXPECT_EQ(KiemtraTrungPH("A101", kDay, 1, 6), "");
    EXPECT_EQ(KiemtraTrungPHThi("A101", kDay, 7, 0, 90), "");
    EXPECT_EQ(KiemtraTrungSV("SV1", kDay, 1, 6, true), "");
    EXPECT_EQ(KiemtraTrungSVThi("SV1", kDay, 7, 0, 90), "");
    EXPECT_EQ(KiemtraTrungLopHP("SV1", kS1), "");
    EXPECT_EQ(KiemtraTrungDSSV(kS1, kDay, 1, 6), "");
    EXPECT_EQ(KiemtraTrungNhomLHP("N1", kS1, kDay, 1, 6), "");
}

TEST_P(Clash, TeacherAndRoomAgainstSlots)
{
    slot(kS1, kD, 3, 2, "A101"); // periods 3-4 of GV1 in A101
    // One line per clashing period, naming the section and the course.
    EXPECT_EQ(KiemtraTrungGV("GV1", kDay, 1, 3),
              "Giáo viên Nguyễn Văn An bị trùng lịch ngày 10/09/2024:\r\n- Tiết 3 : lớp CSDL.1 (CSDL)");
    EXPECT_EQ(KiemtraTrungGV("gv1", kDay, 4, 3), // codes compare without regard to case
              "Giáo viên Nguyễn Văn An bị trùng lịch ngày 10/09/2024:\r\n- Tiết 4 : lớp CSDL.1 (CSDL)");
    EXPECT_EQ(KiemtraTrungGV("GV1", kDay, 5, 2), "");
    EXPECT_EQ(KiemtraTrungGV("GV2", kDay, 3, 2), "");
    EXPECT_EQ(KiemtraTrungGV("GV1", "11/09/2024", 3, 2), "");
    // The room names the teacher's abbreviation.
    EXPECT_EQ(KiemtraTrungPH("A101", kDay, 2, 4),
              "Phòng Phòng A101 bị trùng lịch ngày 10/09/2024:\r\n- Tiết 3 : lớp CSDL.1 (An)\r\n- Tiết 4 : lớp CSDL.1 (An)");
    EXPECT_EQ(KiemtraTrungPH("A102", kDay, 3, 2), "");
    // The stored slot itself is reported unless it is left out.
    EXPECT_NE(KiemtraTrungGV("GV1", kDay, 3, 2), "");
    const Exclude self{kS1, kD, 3, {}, 0};
    EXPECT_EQ(KiemtraTrungGV("GV1", kDay, 3, 2, self), "");
    EXPECT_EQ(KiemtraTrungPH("A101", kDay, 3, 2, self), "");
    // A sitting against the slot's clock time 08:40-10:20.
    EXPECT_EQ(KiemtraTrungGVThi("GV1", kDay, 10, 0, 60),
              "Giáo viên Nguyễn Văn An bị trùng lịch ngày 10/09/2024:\r\n- Tiết 3-4 : lớp CSDL.1 (CSDL)");
    EXPECT_EQ(KiemtraTrungGVThi("GV1", kDay, 10, 20, 60), ""); // only touches
    EXPECT_EQ(KiemtraTrungPHThi("A101", kDay, 8, 0, 45),
              "Phòng Phòng A101 bị trùng lịch ngày 10/09/2024:\r\n- Tiết 3-4 : lớp CSDL.1 (CSDL)");
}

TEST_P(Clash, InvigilationsByClockTime)
{
    const QString code = QStringLiteral("241010201"); // course 0102 (characters 4 to 7)
    sitting(1, code, kD2, 11, 10, 60, 5, 2, "GV1");
    // Periods 4-5 end at 11:10: a sitting from 11:10 only touches them.
    EXPECT_EQ(KiemtraTrungGV("GV1", kDay2, 4, 2), "");
    testkit::seeded(conn(), "UPDATE Phongthi1 SET Phut = 0");
    EXPECT_EQ(KiemtraTrungGV("GV1", kDay2, 4, 2),
              "Giáo viên Nguyễn Văn An bị trùng lịch ngày 11/09/2024:\r\n- Phòng thi 01 : Lập trình Web (lần 1, 11:00-12:00)");
    // The second invigilator counts; the grader does not; a sitting left out does not.
    sitting(2, "241010202", kD2, 11, 30, 30, 6, 1, QVariant(), "GV1", "A102");
    EXPECT_EQ(KiemtraTrungGVThi("GV1", kDay2, 11, 45, 30),
              "Giáo viên Nguyễn Văn An bị trùng lịch ngày 11/09/2024:"
              "\r\n- Phòng thi 01 : Lập trình Web (lần 1, 11:00-12:00)"
              "\r\n- Phòng thi 02 : Lập trình Web (lần 2, 11:30-12:00)");
    EXPECT_EQ(KiemtraTrungGVThi("GV1", kDay2, 11, 45, 30, Exclude{{}, {}, 0, "241010201", 1}),
              "Giáo viên Nguyễn Văn An bị trùng lịch ngày 11/09/2024:"
              "\r\n- Phòng thi 02 : Lập trình Web (lần 2, 11:30-12:00)");
    testkit::seeded(conn(), "UPDATE Phongthi2 SET MaGVCT = 'GV2'");
    EXPECT_EQ(KiemtraTrungGVThi("GV2", kDay2, 11, 0, 60), "");
    // The room test of a sitting looks at both attempts' sittings in the room.
    EXPECT_EQ(KiemtraTrungPHThi("A102", kDay2, 11, 0, 60),
              "Phòng Phòng A102 bị trùng lịch ngày 11/09/2024:\r\n- Phòng thi 02 : Lập trình Web (lần 2, 11:30-12:00)");
    // A room without a sitting date never clashes.
    sitting(1, "241010203", QDate(), 7, 0, 60, 1, 2, "GV1");
    EXPECT_EQ(KiemtraTrungGV("GV1", kDay2, 1, 3), "");
}

TEST_P(Clash, StudentsRegisteredEnrolledAndExams)
{
    slot(kS2, kD, 1, 2, "A102");
    slot(kS1, kD, 3, 2, "A101");
    registerFor("SV1", kS2);
    enrol("SV1", kS1, 1);
    // Registered but not enrolled: the registration test sees it, the enrolled one not.
    EXPECT_EQ(KiemtraTrungSV("SV1", kDay, 1, 2, true),
              "Ngày 10/09/2024:\r\n- Tiết 1 : lớp LTW.1 (LTW)\r\n- Tiết 2 : lớp LTW.1 (LTW)");
    EXPECT_EQ(KiemtraTrungSV("SV1", kDay, 1, 2, false), "");
    EXPECT_EQ(KiemtraTrungSV("SV1", kDay, 2, 3, false),
              "Ngày 10/09/2024:\r\n- Tiết 3 : lớp CSDL.1 (CSDL)\r\n- Tiết 4 : lớp CSDL.1 (CSDL)");
    // An exam sitting of the student clashes in both, from his candidate columns.
    sitting(1, "241010101", kD, 7, 0, 60, 1, 1, "GV2");
    testkit::seeded(conn(), "UPDATE SinhvienLopHP SET MaPT1 = '241010101' WHERE MaSV = 'SV1'");
    const QString exam = QStringLiteral("\r\n- Phòng thi 01 : Cơ sở dữ liệu (lần 1, 07:00-08:00)");
    EXPECT_EQ(KiemtraTrungSV("SV1", kDay, 1, 1, false), "Ngày 10/09/2024:" + exam);
    EXPECT_EQ(KiemtraTrungSV("SV1", kDay, 1, 1, true), "Ngày 10/09/2024:\r\n- Tiết 1 : lớp LTW.1 (LTW)" + exam);
    EXPECT_EQ(KiemtraTrungSVThi("SV1", kDay, 9, 0, 60),
              "Sinh viên Lê Văn Cường bị trùng lịch ngày 10/09/2024:\r\n- Tiết 3-4 : lớp CSDL.1 (CSDL)");
}

TEST_P(Clash, StudentsOfASectionNumberedInTheirOrder)
{
    slot(kS1, kD, 3, 2);
    enrol("SV1", kS1, 1);
    enrol("SV2", kS1, 2);
    enrol("SV1", kS3, 2);
    enrol("SV2", kS3, 1);
    const QString lines = QStringLiteral("\r\nNgày 10/09/2024:\r\n- Tiết 4 : lớp CSDL.1 (CSDL)");
    EXPECT_EQ(KiemtraTrungDSSV(kS3, kDay, 4, 2),
              "Có 2 sinh viên bị trùng lịch:\r\n1. Phạm Thị Dung" + lines + "\r\n2. Lê Văn Cường" + lines);
    // Only the students with a clash are numbered.
    testkit::seeded(conn(), "DELETE FROM SinhvienLopHP WHERE MaSV = 'SV2' AND MaLHP = ?", {kS1});
    EXPECT_EQ(KiemtraTrungDSSV(kS3, kDay, 4, 2), "Có 1 sinh viên bị trùng lịch:\r\n1. Lê Văn Cường" + lines);
    // The section's own slots count as well.
    EXPECT_EQ(KiemtraTrungDSSV(kS1, kDay, 4, 1), "Có 1 sinh viên bị trùng lịch:\r\n1. Lê Văn Cường" + lines);
    EXPECT_EQ(KiemtraTrungDSSV(kS1, kDay, 4, 1, Exclude{kS1, kD, 3, {}, 0}), "");
    EXPECT_EQ(KiemtraTrungDSSV(kS3, kDay, 5, 2), "");
    // A student without an order number is counted first on both engines.
    enrol("SV2", kS1, 0);
    testkit::seeded(conn(), "UPDATE SinhvienLopHP SET TT = NULL WHERE MaSV = 'SV2'");
    EXPECT_TRUE(KiemtraTrungDSSV(kS3, kDay, 4, 2).startsWith("Có 2 sinh viên bị trùng lịch:\r\n1. Phạm Thị Dung"));
}

TEST_P(Clash, RegistrationAgainstEverySlotOfASection)
{
    slot(kS2, kD, 1, 2, "A102");
    slot(kS2, kD.addDays(7), 1, 2, "A102");
    registerFor("SV1", kS2);
    slot(kS4, kD.addDays(14), 1, 1, "A101"); // no clash
    slot(kS4, kD.addDays(7), 2, 1, "A101");
    slot(kS4, kD, 2, 1, "A101");
    slot(kS4, kD, 1, 1, "A101");
    const QString want = QStringLiteral("Sinh viên bị trùng lịch."
                                        "\r\nNgày 10/09/2024:\r\n- Tiết 1 : lớp LTW.1 (LTW)"
                                        "\r\nNgày 10/09/2024:\r\n- Tiết 2 : lớp LTW.1 (LTW)"
                                        "\r\nNgày 17/09/2024:\r\n- Tiết 2 : lớp LTW.1 (LTW)");
    EXPECT_EQ(KiemtraTrungLopHP("SV1", kS4), want);
    EXPECT_EQ(KiemtraTrungLopHPDS({"SV2", "SV1", "SV9"}, kS4), (QStringList{"", want, ""}));
    EXPECT_EQ(KiemtraTrungLopHP("SV1", kS3), ""); // a section without slots
}

TEST_P(Clash, GroupLeavesTheSectionItselfOut)
{
    slot(kS2, kD, 1, 2, "A102");
    slot(kS1, kD, 1, 2, "A101");
    EXPECT_EQ(KiemtraTrungNhomLHP("N1", kS1, kDay, 2, 2),
              "Nhóm lớp (Nhóm 1) bị trùng lịch ngày 10/09/2024:\r\n- Tiết 2 : lớp LTW.1 (Bình)");
    EXPECT_EQ(KiemtraTrungNhomLHP("N1", kS2, kDay, 1, 2),
              "Nhóm lớp (Nhóm 1) bị trùng lịch ngày 10/09/2024:\r\n- Tiết 1 : lớp CSDL.1 (An)\r\n- Tiết 2 : lớp CSDL.1 (An)");
    EXPECT_EQ(KiemtraTrungNhomLHP("N1", kS2, kDay, 1, 2, Exclude{kS1, kD, 1, {}, 0}), "");
    EXPECT_EQ(KiemtraTrungNhomLHP("", kS3, kDay, 1, 2), "");
    // Tests read only.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TKB"), 2);
}

CAD_DB_TEST(Clash);

} // namespace
