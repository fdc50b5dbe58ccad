// Record display texts, headings and the bilingual texts read from the database.
#include "testkit/ServicesDb.h"
#include "testkit/Guard.h"

#include "reports/ReportText.h"
#include "shared/Bilingual.h"
#include "shared/Headings.h"
#include "shared/Profile.h"
#include "shared/RecordText.h"
#include "shared/db/Recordset.h"

namespace {

// Gives each test a small school whose codes fit together. A student code is the class code, an
// underscore and a number; class C12ABC01 holds intake C12 and major CABC, the major being the
// level letter joined to the three letters in the middle. Gaps among the rows are intended: the
// tests check what is printed when a name, date, title or intake is absent, so filling one changes
// expected texts.
class RecordTexts : public testkit::ServicesDb {
protected:
    void SetUp() override
    {
        ServicesDb::SetUp();
        // Returning from the base SetUp after a fatal failure or a skip does not stop this
        // function, so it has to leave by itself before it touches a database that may not be
        // ready.
        if (HasFatalFailure() || IsSkipped())
            return;
        // C12 and T15 are the intakes with a row. C11, C13 and T16 have none, which the headings
        // test uses.
        row("Khoahoc", {{"MaKH", QStringLiteral("C12")}, {"Khoahoc", QStringLiteral("Khóa 2012 đại học")}, {"TenKH", QStringLiteral("2012-2016")}});
        row("Khoahoc", {{"MaKH", QStringLiteral("T15")}, {"Khoahoc", QStringLiteral("Cao học khóa 15")}, {"TenKH", QStringLiteral("15 (2015-2017)")}});
        // Chuyennganh 0 means that Dacdiem names the major itself. The slash inside it belongs to
        // the name and has to survive the joining and splitting of bilingual texts.
        row("Nganhhoc", {{"MaNG", QStringLiteral("CABC")}, {"Tennganh", QStringLiteral("Kế toán")}, {"Dacdiem", QStringLiteral("Kế toán/Kiểm toán")},
                         {"DacdiemEN", QStringLiteral("Accounting")}, {"Chuyennganh", 0}, {"BacDTHienthi", QStringLiteral("Đại học")},
                         {"BacDTViettat", QStringLiteral("DH")}, {"SoHK", 7}});
        // With Chuyennganh 1, Dacdiem names a specialization and Thuocnganh the major it belongs
        // to. The short level code carries the form of study, which GetHedaotaoLop turns into
        // words.
        row("Nganhhoc", {{"MaNG", QStringLiteral("CXYZ")}, {"Tennganh", QStringLiteral("Tin học")}, {"Dacdiem", QStringLiteral("Mạng máy tính")},
                         {"DacdiemEN", QStringLiteral("Networks")}, {"Chuyennganh", 1}, {"Thuocnganh", QStringLiteral("Công nghệ thông tin")},
                         {"ThuocnganhEN", QStringLiteral("Information technology")}, {"BacDTHienthi", QStringLiteral("Cao đẳng")},
                         {"BacDTViettat", QStringLiteral("CD_VLVH_BH")}, {"SoHK", 5}});
        // A vocational major without English names and without a number of terms; the headings
        // call it a trade and leave its specialization out.
        row("Nganhhoc", {{"MaNG", QStringLiteral("CSCN")}, {"Dacdiem", QStringLiteral("Điện dân dụng")}, {"Chuyennganh", 1},
                         {"Thuocnganh", QStringLiteral("Điện")}, {"BacDTHienthi", QStringLiteral("Sơ cấp nghề")},
                         {"BacDTViettat", QStringLiteral("SC_N")}});
        // No DacdiemEN here, so an English heading has to print the Vietnamese name.
        row("Nganhhoc", {{"MaNG", QStringLiteral("TQTK")}, {"Dacdiem", QStringLiteral("Quản trị kinh doanh")}, {"Chuyennganh", 0},
                         {"BacDTHienthi", QStringLiteral("Thạc sĩ")}, {"BacDTViettat", QStringLiteral("THS")}, {"SoHK", 4}});
        row("Lop", {{"MaL", QStringLiteral("C12ABC01")}, {"Tenlop", QStringLiteral("KT12A")}, {"MaNG", QStringLiteral("CABC")}, {"MaGV", QStringLiteral("CDM001")}});
        row("Lop", {{"MaL", QStringLiteral("C11XYZ01")}, {"Tenlop", QStringLiteral("Mạng 11")}, {"MaNG", QStringLiteral("CXYZ")}});
        row("Lop", {{"MaL", QStringLiteral("C13SCN01")}, {"Tenlop", QStringLiteral("Điện 13")}, {"MaNG", QStringLiteral("CSCN")}});
        row("Lop", {{"MaL", QStringLiteral("T15QTK01")}, {"Tenlop", QStringLiteral("QTKD 15")}, {"MaNG", QStringLiteral("TQTK")}});
        // Same major as the class before, but its intake has no row; the pair shows the heading
        // with and without an intake.
        row("Lop", {{"MaL", QStringLiteral("T16QTK01")}, {"Tenlop", QStringLiteral("QTKD 16")}, {"MaNG", QStringLiteral("TQTK")}});
        row("Chuyennganh", {{"MaCNG", QStringLiteral("KTDN")}, {"Chuyennganh", QStringLiteral("Kế toán doanh nghiệp")}, {"ChuyennganhEN", QStringLiteral("Corporate accounting")}});
        // The complete student. MaHKdau 071 is term 1 of 2007, the starting point for the course
        // years.
        row("Sinhvien", {{"MaSV", QStringLiteral("C12ABC01_001")}, {"Maso", QStringLiteral("KT001")}, {"Holot", QStringLiteral("Nguyễn Văn")},
                         {"Ten", QStringLiteral("An")}, {"Ngaysinh", QDate(1990, 6, 5)}, {"Noisinh", QStringLiteral("Hà Nội")},
                         {"MaHKdau", QStringLiteral("071")}, {"MaCNG", QStringLiteral("KTDN")}, {"QD", QStringLiteral("123/QĐ")},
                         {"NgaykyQD", QDate(2016, 6, 5)}});
        // The sparse student: no number, family name, birth date, birthplace, specialization or
        // decision.
        row("Sinhvien", {{"MaSV", QStringLiteral("C12ABC01_002")}, {"Ten", QStringLiteral("Bình")}, {"MaHKdau", QStringLiteral("07")}});
        row("Sinhvien", {{"MaSV", QStringLiteral("C11XYZ01_001")}, {"Holot", QStringLiteral("Trần")}, {"Ten", QStringLiteral("Cường")}, {"MaHKdau", QStringLiteral("071")}});
        row("Sinhvien", {{"MaSV", QStringLiteral("T15QTK01_001")}, {"Holot", QStringLiteral("Lê")}, {"Ten", QStringLiteral("Dung")}});
        row("Hocham", {{"MaHH", QStringLiteral("PGS")}, {"Viettat", QStringLiteral("PGS")}, {"ViettatEN", QStringLiteral("Assoc.Prof")}});
        row("Hocvi", {{"MaHV", QStringLiteral("TS")}, {"Viettat", QStringLiteral("TS")}, {"ViettatEN", QStringLiteral("Dr")}});
        // The three lecturers cover the title prefix: rank and degree, degree alone, neither.
        row("Giaovien", {{"MaGV", QStringLiteral("CDM001")}, {"Holot", QStringLiteral("Phạm Thị")}, {"Ten", QStringLiteral("Hoa")},
                         {"Hoten", QStringLiteral("Phạm Thị Hoa")}, {"MaHH", QStringLiteral("PGS")}, {"MaHV", QStringLiteral("TS")},
                         {"Ngaysinh", QDate(1970, 1, 2)}});
        row("Giaovien", {{"MaGV", QStringLiteral("CDM002")}, {"Holot", QStringLiteral("Võ")}, {"Ten", QStringLiteral("Nam")}, {"MaHV", QStringLiteral("TS")}});
        row("Giaovien", {{"MaGV", QStringLiteral("CDM003")}, {"Holot", QStringLiteral("Đỗ")}, {"Ten", QStringLiteral("Lan")}});
        row("Hocphan", {{"MaHP", QStringLiteral("2105")}, {"Hocphan", QStringLiteral("Kế toán tài chính")}});
        // The code starts with the term: 12 for the year 2012-2013 and 1 for the term within it.
        row("LopHP", {{"MaLHP", QStringLiteral("121CDM210501")}, {"Tenlop", QStringLiteral("KTTC-01")}, {"MaHP", QStringLiteral("2105")}, {"MaGV", QStringLiteral("CDM001")}});
        // Both room tables use the same code, so the test can tell which one was read by the room
        // name alone. Its parts are term 121, course 2105 and the number 01.
        row("Phongthi2", {{"MaPT2", QStringLiteral("121210501")}, {"Phongthi", QStringLiteral("P.201")}});
        row("Phongthi1", {{"MaPT1", QStringLiteral("121210501")}, {"Phongthi", QStringLiteral("P.101")}});
        row("Baocao", {{"MaBC", QStringLiteral("DS")}, {"Ngonngu", 0}});
        const char *texts[][3] = {{"sinhvien", "Sinh viên", "Student"}, {"hocvien", "Học viên", "Learner"}, {"lop", "Lớp", "Class"},
                                  {"hocphan", "Học phần", "Course"}, {"hocky", "Học kỳ", "Semester"}, {"giaovien", "Giảng viên", "Lecturer"}};
        // Each word gets a Vietnamese and an English text under the same report code.
        for (const auto &t : texts)
            row("NoidungBC", {{"MaBC", QStringLiteral("DS")}, {"MaNDBC", QString::fromUtf8(t[0])},
                              {"NoidungVN", QString::fromUtf8(t[1])}, {"NoidungEN", QString::fromUtf8(t[2])}});
        // Has to come after the rows above are in, because the report's words are loaded from
        // them.
        LoadNoidungBC(QStringLiteral("DS"));
    }
};

TEST_P(RecordTexts, StudentAndTeacherTexts)
{
    EXPECT_EQ(modGlobal::GetTenSV(QStringLiteral("C12ABC01_001")), QStringLiteral("KT001 - Nguyễn Văn An"));
    // The blank between family name and given name stays although there is no family name;
    // GetHotenSV, checked next, trims it.
    EXPECT_EQ(modGlobal::GetTenSV(QStringLiteral("C12ABC01_002")), QStringLiteral(" Bình"));
    EXPECT_EQ(GetHotenSV(QStringLiteral("C12ABC01_002")), QStringLiteral("Bình"));
    EXPECT_EQ(modGlobal::GetTenSVNgaysinh(QStringLiteral("C12ABC01_001")), QStringLiteral("Nguyễn Văn An - KT001 - 05/06/1990"));
    // A missing number and birth date take their separators with them, so no dashes are left
    // hanging.
    EXPECT_EQ(modGlobal::GetTenSVNgaysinh(QStringLiteral("C11XYZ01_001")), QStringLiteral("Trần Cường"));
    EXPECT_EQ(GetSVHienthi(QStringLiteral("C12ABC01_001")), QStringLiteral("Nguyễn Văn An - KT12A - 05/06/1990 - KT001"));
    EXPECT_EQ(GetGVHienthi(QStringLiteral("CDM001")), QStringLiteral("Phạm Thị Hoa - 02/01/1970"));
    // The rank comes before the degree, each closed by a full stop, then a blank and the name.
    // With one of them missing, its full stop goes too.
    EXPECT_EQ(modGlobal::GetTenGV(QStringLiteral("CDM001")), QStringLiteral("PGS.TS. Phạm Thị Hoa"));
    EXPECT_EQ(modGlobal::GetTenGV(QStringLiteral("CDM002")), QStringLiteral("TS. Võ Nam"));
    EXPECT_EQ(modGlobal::GetTenGV(QStringLiteral("CDM003")), QStringLiteral("Đỗ Lan"));
    EXPECT_EQ(GetTuSinhvien(QStringLiteral("C12ABC01_001")), QStringLiteral("Sinh viên"));
    // A class code works as well as a student code, and level T gives the word for learner instead
    // of student.
    EXPECT_EQ(GetTuSinhvien(QStringLiteral("T15QTK01")), QStringLiteral("Học viên"));
    EXPECT_EQ(GetTuSinhvien(QStringLiteral("X")), QString());

    // These functions take no language argument and follow this flag, unlike the headings. It
    // changes the date format and the titles, but not the names.
    gTiengViet = false;
    EXPECT_EQ(modGlobal::GetTenSVNgaysinh(QStringLiteral("C12ABC01_001")), QStringLiteral("Nguyễn Văn An - KT001 - 5 Jun, 1990"));
    EXPECT_EQ(modGlobal::GetTenGV(QStringLiteral("CDM001")), QStringLiteral("Assoc.Prof.Dr. Phạm Thị Hoa"));

    // Nothing found gives nothing.
    for (const QString &t : {modGlobal::GetTenSV(QStringLiteral("X")), modGlobal::GetTenSVNgaysinh(QStringLiteral("X")),
                             GetHotenSV(QStringLiteral("X")), GetSVHienthi(QStringLiteral("X")), GetGVHienthi(QStringLiteral("X")),
                             modGlobal::GetTenGV(QStringLiteral("X")), modGlobal::GetTenLHP(QStringLiteral("X")),
                             GetTenlop(QStringLiteral("X")), GetTenDonvi(QStringLiteral("X")), GetTennganh(QStringLiteral("X")),
                             GetTenKhoahoc(QStringLiteral("X")), GetMaCNGSV(QStringLiteral("X")),
                             modGlobal::GetBaove(QStringLiteral("X"), QStringLiteral("Ghichu"))})
        EXPECT_EQ(t, QString());
}

TEST_P(RecordTexts, ClassSectionAndRoomTexts)
{
    // The lookup ignores letter case, yet the code is printed as it was passed in, not as it is
    // stored.
    EXPECT_EQ(modGlobal::GetTenLHP(QStringLiteral("121cdm210501")), QStringLiteral("KTTC-01 - 121cdm210501 - Kế toán tài chính"));
    EXPECT_EQ(GetTenlop(QStringLiteral("C12ABC01")), QStringLiteral("KT12A"));
    EXPECT_EQ(GetTennganh(QStringLiteral("C12ABC01_001")), QStringLiteral("Kế toán"));
    // The text comes from the intake's Khoahoc column, put into capitals, accented letters
    // included.
    EXPECT_EQ(GetTenKhoahoc(QStringLiteral("C12")), QStringLiteral("KHÓA 2012 ĐẠI HỌC"));
    // The last argument picks the room table: 2 reads Phongthi2, 1 reads Phongthi1. In 121210501,
    // 12 gives 2012-2013, 1 gives the term and 2105 the course name.
    EXPECT_EQ(GetPhongthiHienthi(QStringLiteral("121210501"), 2), QStringLiteral("P.201 - Kế toán tài chính - Hk1 2012-2013"));
    EXPECT_EQ(GetPhongthiHienthi(QStringLiteral("121210501"), 1), QStringLiteral("P.101 - Kế toán tài chính - Hk1 2012-2013"));
    // Nothing is stored for this code. Room and course come out empty but the dashes stay, unlike
    // in the student texts, and the term is still taken from the code: 129 gives term 9 of
    // 2012-2013.
    EXPECT_EQ(GetPhongthiHienthi(QStringLiteral("129999901"), 1), QStringLiteral(" -  - Hk9 2012-2013"));

    row("Baove", {{"MaSV", QStringLiteral("C12ABC01_001")}, {"Lanthu", 1}, {"Ghichu", QStringLiteral("lần 1")}});
    row("Baove", {{"MaSV", QStringLiteral("C12ABC01_001")}, {"Lanthu", 2}, {"Ghichu", QStringLiteral("lần 2")}});
    // Of several rows for one student, the one with Lanthu 2 is read rather than the first.
    EXPECT_EQ(modGlobal::GetBaove(QStringLiteral("C12ABC01_001"), QStringLiteral("Ghichu")), QStringLiteral("lần 2"));
    // The second argument names a column, so a text that is not a column name must raise an error
    // instead of returning a value.
    EXPECT_THROW(modGlobal::GetBaove(QStringLiteral("C12ABC01_001"), QStringLiteral("Ghichu; DROP TABLE Baove")), db::DbError);

    // Course years: 7 terms add 4 years, 5 terms 2; other levels take the intake's name.
    EXPECT_EQ(modGlobal::GetKhoahocSV(QStringLiteral("C12ABC01_001")), QStringLiteral("2007 - 2011"));
    // Both students start in 2007. Half of 7 terms is 3.5 and becomes 4 years, giving 2011; half
    // of 5 is 2.5 and becomes 2, giving 2009. Rounding a half to the even number fits both, while
    // rounding it up would print 2010 here.
    EXPECT_EQ(modGlobal::GetKhoahocSV(QStringLiteral("C11XYZ01_001")), QStringLiteral("2007 - 2009"));
    // This student has no starting term; the text is the TenKH of intake T15.
    EXPECT_EQ(modGlobal::GetKhoahocSV(QStringLiteral("T15QTK01_001")), QStringLiteral("15 (2015-2017)"));
    // Neither this student nor the intake C13 has a row, so there is nothing to print.
    EXPECT_EQ(modGlobal::GetKhoahocSV(QStringLiteral("C13SCN01_001")), QString());
}

TEST_P(RecordTexts, TreeTopsEndOnEveryChain)
{
    // Pairs of unit and parent. "0" marks a top unit. LOW reaches TOP through MID, CY1 and CY2
    // point at each other, ORP names a parent that does not exist, and EMP has an empty one.
    const char *units[][2] = {{"TOP", "0"}, {"MID", "TOP"}, {"LOW", "MID"}, {"CY1", "CY2"}, {"CY2", "CY1"}, {"ORP", "GON"}, {"EMP", ""}};
    for (const auto &u : units)
        row("Donvi", {{"MaDV", QLatin1String(u[0])}, {"MaDVcha", QLatin1String(u[1])}});
    row("Nhomphong", {{"MaNP", QStringLiteral("A")}, {"MaNPcha", QStringLiteral("0")}});
    row("Nhomphong", {{"MaNP", QStringLiteral("A1")}, {"MaNPcha", QStringLiteral("A")}});
    EXPECT_EQ(modGlobal::GetDonviGoc(QStringLiteral("TOP")), QStringLiteral("TOP"));
    EXPECT_EQ(modGlobal::GetDonviGoc(QStringLiteral("LOW")), QStringLiteral("TOP"));
    // When the parent cannot be found, the climb stops at the last unit that exists, here the
    // starting one. An empty parent ends it the same way.
    EXPECT_EQ(modGlobal::GetDonviGoc(QStringLiteral("ORP")), QStringLiteral("ORP"));
    EXPECT_EQ(modGlobal::GetDonviGoc(QStringLiteral("EMP")), QStringLiteral("EMP"));
    // The point is that the call returns at all. Which of the two units it stops on is left open,
    // so either is accepted.
    const QString cycle = modGlobal::GetDonviGoc(QStringLiteral("CY1"));
    EXPECT_TRUE(cycle == QLatin1String("CY1") || cycle == QLatin1String("CY2"));
    EXPECT_EQ(modGlobal::GetNhomphongGoc(QStringLiteral("A1")), QStringLiteral("A"));
}

TEST_P(RecordTexts, Headings)
{
    // The language is passed to each heading call, so headings in both languages can be checked
    // under either state of the global flag.
    const ReportLanguage vn = ReportLanguage::Vietnamese, en = ReportLanguage::English;
    // The heading's language is the caller's: a flag an English report left
    // behind changes nothing.
    gTiengViet = false;
    // The intake prints as 2012, although its row's TenKH reads 2012-2016: at level C the year
    // comes from the code.
    EXPECT_EQ(GetTieudeLopHienthi(QStringLiteral("C12ABC01"), vn), QStringLiteral("LỚP KT12A (BẬC ĐẠI HỌC, NGÀNH KẾ TOÁN/KIỂM TOÁN, KHÓA 2012)"));
    // A specialization adds its own part after the major. Intake C11 has no row, yet 2011 is
    // printed, again from the code.
    EXPECT_EQ(GetTieudeLopHienthi(QStringLiteral("C11XYZ01"), vn),
              QStringLiteral("LỚP Mạng 11 (BẬC CAO ĐẲNG, NGÀNH CÔNG NGHỆ THÔNG TIN, C.NGÀNH MẠNG MÁY TÍNH, KHÓA 2011)"));
    // The word for trade replaces the word for major, and the specialization stored in Dacdiem is
    // not printed.
    EXPECT_EQ(GetTieudeLopHienthi(QStringLiteral("C13SCN01"), vn), QStringLiteral("LỚP Điện 13 (BẬC SƠ CẤP NGHỀ, NGHỀ ĐIỆN, KHÓA 2013)"));
    EXPECT_EQ(GetTieudeLopHienthi(QStringLiteral("T15QTK01"), vn), QStringLiteral("LỚP QTKD 15 (BẬC THẠC SĨ, NGÀNH QUẢN TRỊ KINH DOANH, KHÓA 15 (2015-2017))"));
    // At level T the intake text comes from the Khoahoc row, as for T15 above. T16 has no row, so
    // the whole part is dropped, its comma included.
    EXPECT_EQ(GetTieudeLopHienthi(QStringLiteral("T16QTK01"), vn), QStringLiteral("LỚP QTKD 16 (BẬC THẠC SĨ, NGÀNH QUẢN TRỊ KINH DOANH)"));
    EXPECT_EQ(GetTieudeLopHienthi(QStringLiteral("C99ZZZ01"), vn), QString());
    // For an unknown class this variant gives a line of 30 dots to write on, not an empty text: 29
    // times a dot and a blank, then a last dot.
    EXPECT_EQ(GetTieudeLop(QStringLiteral("C99ZZZ01"), QStringLiteral("x"), vn), QString(". ").repeated(29) + QLatin1Char('.'));
    // Takes the class code without its number: C11 and XYZ lead to major CXYZ. The specialization
    // is abbreviated differently here than in the class heading.
    EXPECT_EQ(GetTieudeNganhHienthi(QStringLiteral("C11XYZ"), vn), QStringLiteral("BẬC CAO ĐẲNG, NGÀNH CÔNG NGHỆ THÔNG TIN, CH NGÀNH MẠNG MÁY TÍNH, KHÓA 2011"));
    EXPECT_EQ(GetTieudeNganhHienthi(QStringLiteral("C99ZZZ"), vn), QString());
    // The functions checked next have no language argument, and their Vietnamese texts are
    // expected.
    gTiengViet = true;

    EXPECT_EQ(GetTenNganhLop(QStringLiteral("C12ABC01")), QStringLiteral("Kế toán/Kiểm toán"));
    EXPECT_EQ(GetTenNganhLop(QStringLiteral("C11XYZ01")), QStringLiteral("Công nghệ thông tin (chuyên ngành: Mạng máy tính)"));
    EXPECT_EQ(GetTenNganhLop(QStringLiteral("C13SCN01")), QStringLiteral("Điện"));
    EXPECT_EQ(GetHedaotaoLop(QStringLiteral("C12ABC01")), QStringLiteral("Chính quy"));
    // The level code CD_VLVH_BH yields both parts: the form of study and, in brackets, the second
    // degree. The plain code DH above gives full-time study.
    EXPECT_EQ(GetHedaotaoLop(QStringLiteral("C11XYZ01")), QStringLiteral("Vừa làm vừa học (Bằng hai)"));
    EXPECT_EQ(GetHedaotaoLop(QStringLiteral("T15QTK01")), QStringLiteral("Vừa làm vừa học"));
    // Any column of the class's major can be asked for by name; a number comes back as text.
    EXPECT_EQ(GetTruongNganhLop(QStringLiteral("C12ABC01"), QStringLiteral("SoHK")), QStringLiteral("7"));

    EXPECT_EQ(modGlobal::GetTieudeLHP(QStringLiteral("121CDM210501")), QStringLiteral("Lớp: KTTC-01, Học phần: Kế toán tài chính"));
    // The term digits 121 print as term 1 with the school year in brackets. The lecturer appears
    // without titles, unlike in GetTenGV.
    EXPECT_EQ(modGlobal::GetTieudeLHPGV(QStringLiteral("121CDM210501")), QStringLiteral("Học kỳ: 1 (2012-2013), Giảng viên: Phạm Thị Hoa"));
    EXPECT_EQ(modGlobal::GetTieudeLHP(QStringLiteral("X")), QString());

    // In English the names with an English one print it, the others stay;
    // the flag set for Vietnamese changes nothing either.
    EXPECT_EQ(GetTieudeLopHienthi(QStringLiteral("C12ABC01"), en), QStringLiteral("CLASS KT12A (BACHELOR, MAJOR ACCOUNTING, INTAKE 2012)"));
    // The level has no English name in this case, so it stays Vietnamese, while the major and the
    // specialization print the stored English names.
    EXPECT_EQ(GetTieudeLopHienthi(QStringLiteral("C11XYZ01"), en),
              QStringLiteral("CLASS Mạng 11 (CAO ĐẲNG, MAJOR INFORMATION TECHNOLOGY, SPECIALIZATION NETWORKS, INTAKE 2011)"));
    // The level is translated but the major has no English name, so both languages meet in one
    // heading.
    EXPECT_EQ(GetTieudeNganhHienthi(QStringLiteral("T15QTK"), en), QStringLiteral("MASTER, MAJOR QUẢN TRỊ KINH DOANH, INTAKE 15 (2015-2017)"));
}

TEST_P(RecordTexts, BilingualTexts)
{
    db::Recordset rs = db::Recordset::open(conn(), QStringLiteral("select * from Nganhhoc where MaNG = ?"), {QStringLiteral("CABC")});
    // The two names are joined by a slash and a blank. The bare slash within the Vietnamese name
    // is not a separator.
    EXPECT_EQ(GetTruongRS(rs, QStringLiteral("Dacdiem")), QStringLiteral("Kế toán/Kiểm toán/ Accounting"));
    // Joined and split again, a Vietnamese name holding "/" comes back whole.
    const struct { const char *text; QVariant vn; QVariant en; } cases[] = {
        {"Kế toán/Kiểm toán/ Accounting", QStringLiteral("Kế toán/Kiểm toán"), QStringLiteral("Accounting")},
        {" Tin học / Informatics ", QStringLiteral("Tin học"), QStringLiteral("Informatics")},
        {"Tin học", QStringLiteral("Tin học"), QVariant()},
        {"/ Informatics", QVariant(), QStringLiteral("Informatics")},
        {"A/ B/ C", QStringLiteral("A"), QStringLiteral("B/ C")},
    };
    const testkit::Seeding seed("the record set's update, tried bare");
    for (const auto &c : cases) {
        // The text is cut at the first slash followed by a blank: "A/ B/ C" gives "A" and "B/ C".
        // Both halves are trimmed, and an absent half is stored as null, as in "/ Informatics",
        // where the Vietnamese column becomes null.
        SetTruongRS(rs, QStringLiteral("Dacdiem"), QString::fromUtf8(c.text));
        rs.Update();
        // Read back with a separate query, so that the stored values are compared and not those
        // still held by the record set.
        const db::Recordset back = conn().query(QStringLiteral("SELECT Dacdiem, DacdiemEN FROM Nganhhoc WHERE MaNG = 'CABC'"));
        EXPECT_EQ(back[QStringLiteral("Dacdiem")].variant().toString(), c.vn.toString()) << c.text;
        // Null and an empty string both turn into an empty text, so the comparison above cannot
        // tell them apart; null has to be checked by itself.
        EXPECT_EQ(back[QStringLiteral("Dacdiem")].isNull(), c.vn.isNull()) << c.text;
        EXPECT_EQ(back[QStringLiteral("DacdiemEN")].isNull(), c.en.isNull()) << c.text;
        EXPECT_EQ(back[QStringLiteral("DacdiemEN")].toString(), c.en.toString()) << c.text;
    }
    // Moves past the one row the query returned. Asking for a field there gives an empty text, not
    // an error.
    rs.MoveNext();
    EXPECT_EQ(GetTruongRS(rs, QStringLiteral("Dacdiem")), QString());
}

TEST_P(RecordTexts, StudentMajorDecisionAndDegree)
{
    // The specialization comes from the student's own MaCNG. The next student has none, so the
    // brackets disappear.
    EXPECT_EQ(GetNganhSVText(QStringLiteral("C12ABC01_001")), QStringLiteral("Kế toán/Kiểm toán (Chuyên ngành: Kế toán doanh nghiệp)"));
    EXPECT_EQ(GetNganhSVText(QStringLiteral("C12ABC01_002")), QStringLiteral("Kế toán/Kiểm toán"));
    // This student has no MaCNG either; here the major's row is itself a specialization, so both
    // names come from that row.
    EXPECT_EQ(GetNganhSVText(QStringLiteral("C11XYZ01_001")), QStringLiteral("Công nghệ thông tin (Chuyên ngành: Mạng máy tính)"));
    EXPECT_EQ(GetQDSV(QStringLiteral("C12ABC01_001")), QStringLiteral("123/QĐ, ngày 05/06/2016"));
    EXPECT_EQ(GetQDSV(QStringLiteral("C12ABC01_002")), QString());
    EXPECT_EQ(GetTenBang(QStringLiteral("CABC")), QStringLiteral("Đại học"));
    EXPECT_EQ(GetTenBang(QStringLiteral("TQTK")), QStringLiteral("Thạc sĩ"));
    // A vocational level has no degree name.
    EXPECT_EQ(GetTenBang(QStringLiteral("CSCN")), QString());
    // A copy of the shared profile, put back below so that later checks and tests see the original
    // settings.
    const InstitutionProfile saved = profile();
    // This setting changes the Vietnamese degree name for the university level. The English one is
    // "Bachelor" either way, which is why it is checked both before and after the restore.
    profile().TenBangCunhan = true;
    EXPECT_EQ(GetTenBang(QStringLiteral("CABC")), QStringLiteral("Cử nhân"));

    gTiengViet = false;
    EXPECT_EQ(GetTenBang(QStringLiteral("CABC")), QStringLiteral("Bachelor"));
    profile() = saved;
    EXPECT_EQ(GetTenBang(QStringLiteral("CABC")), QStringLiteral("Bachelor"));
    EXPECT_EQ(GetNganhSVText(QStringLiteral("C12ABC01_001")), QStringLiteral("Accounting (Specialization: Corporate accounting)"));
    // Names without an English one print the Vietnamese one.
    testkit::seeded(gConnection, QStringLiteral("UPDATE Chuyennganh SET ChuyennganhEN = NULL WHERE MaCNG = 'KTDN'"));
    // One English name is set to null and the other to an empty string; both have to count as
    // missing.
    testkit::seeded(gConnection, QStringLiteral("UPDATE Nganhhoc SET DacdiemEN = '' WHERE MaNG = 'CABC'"));
    // The fallback works name by name: the label in the brackets stays English around the
    // Vietnamese names.
    EXPECT_EQ(GetNganhSVText(QStringLiteral("C12ABC01_001")), QStringLiteral("Kế toán/Kiểm toán (Specialization: Kế toán doanh nghiệp)"));
    // The month is written in full here, while GetTenSVNgaysinh shortens it to "Jun".
    EXPECT_EQ(GetQDSV(QStringLiteral("C12ABC01_001")), QStringLiteral("123/QĐ, on 5 June, 2016"));
}

TEST_P(RecordTexts, TemplateFillIn)
{
    const QString templ = QStringLiteral("<sinhvien> <hoten>, lớp <lop>, khóa <khoahoc>, <bachoc> <nganhhoc>, sinh ngày <ngaysinh> tại <noisinh>.");
    // The word for student is stored with a capital but filled in with small letters, as it may
    // stand in mid-sentence. The course years come from GetKhoahocSV's rule, and the major brings
    // its specialization in brackets.
    EXPECT_EQ(ThayTheTruongSV(QStringLiteral("C12ABC01_001"), templ),
              QStringLiteral("sinh viên Nguyễn Văn An, lớp KT12A, khóa 2007 - 2011, Đại học Kế toán/Kiểm toán "
                             "(Chuyên ngành: Kế toán doanh nghiệp), sinh ngày 05/06/1990 tại Hà Nội."));
    EXPECT_EQ(ThayTheTruongSV(QStringLiteral("C12ABC01_001"), QStringLiteral("Không có trường")), QStringLiteral("Không có trường"));
    // A placeholder without a value is replaced by nothing instead of staying in the text, so only
    // the characters around the two remain.
    EXPECT_EQ(ThayTheTruongSV(QStringLiteral("C12ABC01_002"), QStringLiteral("[<ngaysinh>|<noisinh>]")), QStringLiteral("[|]"));
}

// TEST_P cases run only once their suite is instantiated with parameters, so the fixture has to be
// named here.
CAD_DB_TEST(RecordTexts);

} // namespace
