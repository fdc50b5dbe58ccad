// Every key of the installed menu file, from one table: with the node its
// action needs it opens its window (by name, as a child with its caption or
// modally) or previews its report (by the report right it sets); with no node
// and with a node of the wrong kind it warns and opens nothing; without its
// right, or for a teacher where teachers are shut out, it is disabled. A key
// whose window or report the program does not register yet stays disabled and
// is named; it joins the checks as soon as its window is registered.
#include "FakeLists.h"
#include "testkit/Guard.h"
#include "MainDb.h"

#include "mainwindow/MenuFile.h"
#include "mainwindow/bmCmdBar.h"
#include "mainwindow/frmMain.h"
#include "reports/ShowReport.h"
#include "shared/FormRegistry.h"
#include "shared/Paths.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTreeView.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace keys_test {

using Dispatch = frmMain::Dispatch;

// What a key's action needs chosen before it opens anything.
enum class Sel {
    None,         // nothing
    Class,        // a class of the class tree
    MasterClass,  // a master's class
    AnyClassNode, // any node of the class tree with classes under it
    ClassTree3,   // a course year or below with classes under it
    ClassTree6,   // a major or below
    ClassTree8,   // a class
    Section,      // a section of the section tree
    SectionTree3, // a term or below with sections under it
    SectionTree6, // a unit of a term or below
    ExamRooms,    // a term or below with courses under it
    Course,       // exactly a course node
    Units,        // a unit of the units tree
    RoomGroups,   // a room group
    Chosen,       // the chosen students
    ChosenMaster, // the chosen students, of the master's level
    ChosenLHP,    // the chosen section students
    ChosenGV,     // the chosen teachers
    ChosenPH,     // the chosen rooms
    Row,          // the current row of a list window: driven by the list windows' own tests
    Own,          // acts on the program itself (exit, help files, panels): rights only here
};

struct Row {
    const char *key;
    Sel sel;
    const char *window;  // opened by name, or nullptr
    bool child;          // as a child window (else modally)
    const char *caption; // a child's caption begins with it
    const char *report;  // the report right of the preview, or nullptr
    const char *right;   // the staff right the key needs, or nullptr
    bool teachers;       // open to a teacher
};

constexpr bool C = true, M = false, T = true, S = false;

// clang-format off
const Row kRows[] = {
    // System.
    {"mnuHT_KhungCT", Sel::None, "frmCTDT", M, "", nullptr, nullptr, T},
    {"mnuHT_SolieuHT", Sel::None, "frmDataSys", M, "", nullptr, nullptr, T},
    {"mnuHT_Baocao", Sel::None, "frmBaocaoSetup", M, "", nullptr, nullptr, T},
    {"mnuHT_Tuychon", Sel::None, "frmOption", M, "", nullptr, nullptr, T},
    {"mnuHT_Phanquyen", Sel::None, "frmRight", M, "", nullptr, "HT_RIGHT", S},
    {"mnuHT_Matkhau", Sel::None, "frmPass", M, "", nullptr, nullptr, T},
    {"mnuHT_Nhatky", Sel::None, "frmNhatky", C, "Nhật ký sử dụng", nullptr, "HT_NHATKY", S},
    {"mnuHT_ConnectDB", Sel::Own, nullptr, M, "", nullptr, "HT_RIGHT", S},
    {"mnuHT_ReLogin", Sel::None, "frmLogin2", M, "", nullptr, nullptr, T},
    {"mnuHT_Lock", Sel::None, "frmLock", M, "", nullptr, nullptr, S},
    {"mnuHT_Show", Sel::Own, nullptr, M, "", nullptr, nullptr, T},
    {"mnuHT_Exit", Sel::Own, nullptr, M, "", nullptr, nullptr, T},
    // Management.
    {"mnuQL_CTTT", Sel::None, "frmCTDTTT", M, "", nullptr, nullptr, T},
    {"mnuQL_KLDangky", Sel::ClassTree3, "frmDangkyKhoiluong", C, "KL đăng ký ", nullptr, nullptr, T},
    {"mnuQL_DkChuyennganh", Sel::ClassTree6, "frmDangkyCN", C, "Đăng ký CN", nullptr, nullptr, T},
    {"mnuQL_KQ_NhapL1", Sel::Section, "frmNhapdiem1", C, "Nhập điểm ", nullptr, nullptr, T},
    {"mnuQL_KQ_NhapL2", Sel::Section, "frmNhapdiem1L2", C, "Nhập điểm L2 ", nullptr, nullptr, T},
    {"mnuQL_KQ_NhapL1P", Sel::Course, "frmNhapdiemP1", C, "Nhập điểm phòng", nullptr, nullptr, S},
    {"mnuQL_KQ_NhapL2P", Sel::Course, "frmNhapdiemP1L2", C, "Nhập điểm phòng L2", nullptr, nullptr, S},
    {"mnuQL_KQ_NhapPhong", Sel::Course, "frmPhongthiNhapdiem", C, "Điểm thi phòng", nullptr, nullptr, S},
    {"mnuQL_Diemdanh", Sel::Section, "frmDiemdanh", C, "Điểm danh ", nullptr, nullptr, T},
    {"mnuQL_XetDkMon", Sel::Section, "frmXetThi", C, "Xét thi ", nullptr, nullptr, T},
    {"mnuQL_Hoanthi", Sel::SectionTree3, "frmHoanthi", C, "Hoãn thi ", nullptr, nullptr, T},
    {"mnuQL_TKBLHP", Sel::Section, "frmTKBTuan", M, "", nullptr, nullptr, T},
    {"mnuQL_TKBNLHP", Sel::None, "frmTKBTuanNLHP", M, "", nullptr, nullptr, T},
    {"mnuQL_Tiendo", Sel::SectionTree3, "frmTKBThongkeLHP", C, "Quản lý tiến độ", nullptr, nullptr, T},
    {"mnuQL_ThoihanGVND", Sel::SectionTree3, "frmThoihanGVND", M, "", nullptr, nullptr, T},
    {"mnuQL_HP_ThuHP", Sel::None, "frmThuHocphi", M, "", nullptr, "QL_HP_NHAPHP", S},
    {"mnuQL_HP_ThuKK", Sel::None, "frmThuKhoankhac", M, "", nullptr, "QL_HP_NHAPKK", S},
    {"mnuQL_XetHV", Sel::ClassTree3, "frmXetHocvu", C, "Xét học vụ ", nullptr, nullptr, T},
    {"mnuQL_Renluyen", Sel::Class, "frmRenluyen", C, "KQ rèn luyện ", nullptr, nullptr, T},
    {"mnuQL_XetHBHK", Sel::ClassTree3, "frmHocbongHK", C, "Xét HB học kỳ ", nullptr, nullptr, T},
    {"mnuQL_XetHBNH", Sel::ClassTree3, "frmHocbongNH", C, "Xét HB năm học ", nullptr, nullptr, T},
    {"mnuQL_TongketHK", Sel::ClassTree3, "frmTongketHK", C, "Tổng kết học kỳ ", nullptr, nullptr, T},
    {"mnuQL_TongketNH", Sel::ClassTree3, "frmTongketNH", C, "Tổng kết năm học ", nullptr, nullptr, T},
    {"mnuQL_TongketTL", Sel::ClassTree3, "frmTongketTL", C, "Tổng kết tích lũy ", nullptr, nullptr, T},
    {"mnuQL_CvuLopSH", Sel::Class, "frmChucvu", C, "Chức vụ ", nullptr, nullptr, T},
    {"mnuQL_CvuLopHP", Sel::Section, "frmChucvuLopHP", C, "Chức vụ ", nullptr, nullptr, T},
    {"mnuQL_XetTN", Sel::Class, "frmXetTotnghiep", C, "Xét tốt nghiệp ", nullptr, nullptr, T},
    {"mnuQL_BangTN", Sel::ClassTree3, "frmBangTN", C, "Thông tin cấp bằng ", nullptr, nullptr, T},
    {"mnuQL_Detai", Sel::MasterClass, "frmDetai", C, "Đề tài ", nullptr, nullptr, T},
    {"mnuQL_Hoidong", Sel::MasterClass, "frmHoidong", C, "Hội đồng ", nullptr, nullptr, T},
    {"mnuQL_XetBVLV", Sel::MasterClass, "frmXetBaoveLV", C, "Xét bảo vệ LV ", nullptr, nullptr, T},
    // Exam rooms.
    {"mnuPT_Tochuc", Sel::Course, "frmPhongthiTochuc", M, "", nullptr, nullptr, T},
    {"mnuPT_HieuchinhDS", Sel::Course, "frmPhongthiHieuchinh", C, "Ds sv phòng thi", nullptr, nullptr, T},
    {"mnuPT_Lichthi", Sel::ExamRooms, "frmPhongthiLich", C, "Ds phòng thi", nullptr, nullptr, T},
    // Reports.
    {"mnuBC_DsLop", Sel::Class, "frmOptDSLop", M, "", nullptr, nullptr, T},
    {"mnuBC_BDSVHK", Sel::ClassTree8, "frmHocky", M, "", "BC_BDSVHK", nullptr, S},
    {"mnuBC_BDSVNH", Sel::ClassTree8, "frmNamhoc", M, "", "BC_BDSVNH", nullptr, S},
    {"mnuBC_BDSVQT", Sel::ClassTree8, nullptr, M, "", "BC_BDSVQT", nullptr, S},
    {"mnuBC_BDSVTL", Sel::ClassTree8, nullptr, M, "", "BC_BDSVTL", nullptr, S},
    {"mnuBC_BDSVHT", Sel::ClassTree8, nullptr, M, "", "BC_BDSVHT", nullptr, S},
    {"mnuBC_BDSVTN", Sel::ClassTree8, nullptr, M, "", "BC_BDSVTN", nullptr, S},
    {"mnuBC_GCNKQHT", Sel::ClassTree8, nullptr, M, "", "BC_GCNKQHT", nullptr, T},
    {"mnuBC_BTKHK", Sel::ClassTree6, "frmOptTongketHK", M, "", nullptr, nullptr, S},
    {"mnuBC_BTKNH", Sel::ClassTree6, "frmOptTongketNH", M, "", nullptr, nullptr, S},
    {"mnuBC_BTKTL", Sel::ClassTree6, "frmOptTongketTL", M, "", nullptr, nullptr, S},
    {"mnuBC_KqDangky", Sel::ClassTree8, "frmHocky", M, "", "BC_KQDKH", nullptr, S},
    {"mnuBC_BangTN", Sel::ClassTree3, nullptr, M, "", "BC_DSBTN", nullptr, S},
    {"mnuBC_DSGD", Sel::SectionTree6, nullptr, M, "", "BC_DSGDLHP", nullptr, T},
    {"mnuBC_DSDD", Sel::SectionTree6, nullptr, M, "", "BC_DSDDA", nullptr, T},
    {"mnuBC_BDLopHP", Sel::SectionTree6, nullptr, M, "", "BC_BDLHP", nullptr, T},
    {"mnuBCDsThiL1", Sel::SectionTree6, nullptr, M, "", "BC_DSTHI", nullptr, S},
    {"mnuBCDsThiL2", Sel::SectionTree6, nullptr, M, "", "BC_DSTHI", nullptr, S},
    {"mnuBCDsThiL1Phong", Sel::Course, nullptr, M, "", "BC_DSTHI", nullptr, S},
    {"mnuBCDsThiL2Phong", Sel::Course, nullptr, M, "", "BC_DSTHI", nullptr, S},
    {"mnuBCDsThiGDL1", Sel::SectionTree6, nullptr, M, "", "BC_DSTHIGD1", nullptr, S},
    {"mnuBCDsThiGDL1Phong", Sel::Course, nullptr, M, "", "BC_DSTHIGD1", nullptr, S},
    {"mnuBC_Tuidethi", Sel::ExamRooms, nullptr, M, "", "BC_TUIDETHI", nullptr, S},
    {"mnuBC_Tuibaithi", Sel::ExamRooms, nullptr, M, "", "BC_TUIBAITHI", nullptr, S},
    {"mnuBC_BK_NoNhom", Sel::None, "frmOptDsNopHPhi", M, "", nullptr, nullptr, S},
    {"mnuBC_BK_Nhom", Sel::None, "frmOptDsNopHPhiNhom", M, "", nullptr, nullptr, S},
    {"mnuBC_MauPT", Sel::None, nullptr, M, "", "BC_BLAI", nullptr, T},
    {"mnuBC_TKBLHP", Sel::SectionTree3, "frmChonTuan", M, "", nullptr, nullptr, T},
    {"mnuBC_TKBGV", Sel::Units, "frmChonTuan", M, "", nullptr, nullptr, T},
    {"mnuBC_TKBSV", Sel::ClassTree3, "frmChonTuan", M, "", nullptr, nullptr, T},
    {"mnuBC_TKBPH", Sel::RoomGroups, "frmChonTuan", M, "", nullptr, nullptr, T},
    {"mnuBC_PhulucHDGD", Sel::Units, "frmHocky", M, "", "BC_PLHDGD", nullptr, T},
    // Tools.
    {"mnuCC_HocphiLSH", Sel::ClassTree3, "frmHocphi", C, "Thống kê học phí ", nullptr, "CC_TKHP", S},
    {"mnuCC_HocphiLHP", Sel::SectionTree3, "frmHocphi_LopHP", C, "Thống kê học phí ", nullptr, "CC_TKHP", S},
    {"mnuCC_FilterHS", Sel::ClassTree3, "frmFilter", C, "Danh mục hồ sơ ", nullptr, "CC_LOCHS", T},
    {"mnuCC_ThongkeDK", Sel::ClassTree3, "frmFilterDK", C, "Thống kê dữ liệu ", nullptr, "CC_TKHS", T},
    {"mnuCC_TKSLmolop", Sel::AnyClassNode, "frmSoluongMolop", C, "Thống kê mở lớp ", nullptr, "CC_TKSLML", S},
    {"mnuCC_TKDangky", Sel::ClassTree3, "frmDangkyThongke", C, "Thống kê đăng ký ", nullptr, "CC_TKDK", S},
    {"mnuCC_TKTonghop", Sel::Own, nullptr, M, "", nullptr, "CC_TKTH", S},
    {"mnuCC_TKLichSV", Sel::ClassTree6, "frmTKBThongkeSV", C, "Thống kê TKB SV", nullptr, "CC_TKTKB_SV", T},
    {"mnuCC_TKLichGV", Sel::Units, "frmTKBThongkeGV", C, "Thống kê TKB GV", nullptr, "CC_TKTKB_GV", T},
    {"mnuCC_TKLichPH", Sel::RoomGroups, "frmTKBThongkePH", C, "Thống kê TKB phòng", nullptr, "CC_TKTKB_PH", T},
    {"mnuCC_TKGiangday", Sel::Units, "frmGiaovienThongke", C, "TK giảng dạy", nullptr, "CC_TKGD", S},
    {"mnuCC_Phanlop", Sel::Own, nullptr, M, "", nullptr, nullptr, S},
    {"mnuCC_Email", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    // Help.
    {"mnuTG_Help", Sel::Own, nullptr, M, "", nullptr, nullptr, T},
    {"mnuTG_NetRenew", Sel::Own, nullptr, M, "", nullptr, nullptr, T},
    {"mnuTG_Tacgia", Sel::None, "frmAbout", M, "", nullptr, nullptr, T},
    // The student list of a class.
    {"mnuHS_Chitiet", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    {"mnuHS_NewSV", Sel::Row, nullptr, M, "", nullptr, "QL_HS_SV_ADD", S},
    {"mnuHS_SaveSV", Sel::Row, nullptr, M, "", nullptr, "QL_HS_SV_EDT", S},
    {"mnuHS_DelSV", Sel::Row, nullptr, M, "", nullptr, "QL_HS_SV_DEL", S},
    {"mnuHS_DSXL", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    {"mnuHS_DSXLAll", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    {"mnuHS_Dangky", Sel::Row, nullptr, M, "", nullptr, "QL_DKHP", S},
    {"mnuHS_TKBTuan", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    {"mnuHS_Thongtin", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    {"mnuHS_Mienchuyen", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    {"mnuHS_Tinhtrang", Sel::Row, nullptr, M, "", nullptr, nullptr, S},
    {"mnuHS_Chuyenlop", Sel::Row, nullptr, M, "", nullptr, "QL_HS_SV_MOVE", S},
    {"mnuHS_Saochep", Sel::Own, nullptr, M, "", nullptr, "QL_HS_SV_COPY", S},
    {"mnuHS_HP_ThuHP", Sel::Row, nullptr, M, "", nullptr, "QL_HP_NHAPHP", S},
    {"mnuHS_HP_ThuKK", Sel::Row, nullptr, M, "", nullptr, "QL_HP_NHAPKK", S},
    // The students of a section.
    {"mnuSV_DSChon", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    {"mnuSV_DSChonAll", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    {"mnuSV_XoaSV", Sel::Row, nullptr, M, "", nullptr, "TC_LHP_XOADS", S},
    // The teachers of a unit.
    {"mnuGV_Chitiet", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    {"mnuGV_New", Sel::Row, nullptr, M, "", nullptr, "QL_HS_GV_ADD", S},
    {"mnuGV_Save", Sel::Row, nullptr, M, "", nullptr, "QL_HS_GV_EDT", S},
    {"mnuGV_Del", Sel::Row, nullptr, M, "", nullptr, "QL_HS_GV_DEL", S},
    {"mnuGV_DSChon", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    {"mnuGV_DSChonAll", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    {"mnuGV_DSLopHP", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    {"mnuGV_TKBTuan", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    {"mnuGV_ChuyenDV", Sel::Row, nullptr, M, "", nullptr, "QL_HS_GV_MOVE", S},
    // The rooms of a group.
    {"mnuPH_New", Sel::Row, nullptr, M, "", nullptr, "DL_PH_ADD", S},
    {"mnuPH_Save", Sel::Row, nullptr, M, "", nullptr, "DL_PH_ADD", S},
    {"mnuPH_Del", Sel::Row, nullptr, M, "", nullptr, "DL_PH_DEL", S},
    {"mnuPH_DSChon", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    {"mnuPH_DSChonAll", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    {"mnuPH_TKB", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    {"mnuPH_Move", Sel::Row, nullptr, M, "", nullptr, "DL_PH_MOVE", S},
    // The chosen students.
    {"mnuDS_Hoso", Sel::Chosen, "frmFilter", C, "Danh mục hồ sơ", nullptr, nullptr, T},
    {"mnuDS_TKTKBSV", Sel::Chosen, "frmTKBThongkeSV", C, "Thống kê TKB SV", nullptr, "CC_TKTKB_SV", T},
    {"mnuDS_BDSVHK", Sel::Chosen, "frmHocky", M, "", "BC_BDSVHK", nullptr, S},
    {"mnuDS_BDSVNH", Sel::Chosen, "frmNamhoc", M, "", "BC_BDSVNH", nullptr, S},
    {"mnuDS_BDSVQT", Sel::Chosen, nullptr, M, "", "BC_BDSVQT", nullptr, S},
    {"mnuDS_BDSVTL", Sel::Chosen, nullptr, M, "", "BC_BDSVTL", nullptr, S},
    {"mnuDS_BDSVHT", Sel::Chosen, nullptr, M, "", "BC_BDSVHT", nullptr, S},
    {"mnuDS_BDSVTN", Sel::Chosen, nullptr, M, "", "BC_BDSVTN", nullptr, S},
    {"mnuDS_BTKHK", Sel::Chosen, "frmOptTongketHK", M, "", nullptr, nullptr, T},
    {"mnuDS_BTKNH", Sel::Chosen, "frmOptTongketNH", M, "", nullptr, nullptr, T},
    {"mnuDS_BTKTL", Sel::Chosen, "frmOptTongketTL", M, "", nullptr, nullptr, T},
    {"mnuDS_GiayCN", Sel::Chosen, nullptr, M, "", "BC_GCN", nullptr, S},
    {"mnuDS_GiayCN2", Sel::Chosen, nullptr, M, "", "BC_GCN2", nullptr, T},
    {"mnuDS_GiayCNTNTT", Sel::Row, nullptr, M, "", nullptr, nullptr, S},
    {"mnuDS_GCNKQHT", Sel::Chosen, nullptr, M, "", "BC_GCNKQHT", nullptr, T},
    {"mnuDS_theSV", Sel::Chosen, nullptr, M, "", "BC_THESV", nullptr, S},
    {"mnuDS_QDDetaiLV", Sel::ChosenMaster, nullptr, M, "", "BC_QDGDTLV", nullptr, T},
    {"mnuDS_QDDetaiLVDS", Sel::ChosenMaster, nullptr, M, "", "BC_QDGDTLVDS", nullptr, T},
    {"mnuDS_QDHoidongCLV", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    {"mnuDS_QDHoidongCLVDS", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    {"mnuDS_TMHDCLV", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    {"mnuDS_QDTotnghiepDS", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    {"mnuDS_Dangky", Sel::Row, nullptr, M, "", nullptr, nullptr, S},
    {"mnuDS_Chuyenlop", Sel::Row, nullptr, M, "", nullptr, "QL_HS_SV_MOVE", S},
    {"mnuDS_Saochep", Sel::Own, nullptr, M, "", nullptr, "QL_HS_SV_COPY", S},
    {"mnuDS_XoaPT", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    {"mnuDS_XoaDS", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    // The chosen section students, teachers and rooms.
    {"mnuDSLHP_DSthiL1", Sel::ChosenLHP, nullptr, M, "", "BC_DSTHI", nullptr, S},
    {"mnuDSLHP_DSthiL2", Sel::ChosenLHP, nullptr, M, "", "BC_DSTHI", nullptr, S},
    {"mnuDSLHP_DSthiL1Phong", Sel::Row, nullptr, M, "", nullptr, nullptr, S},
    {"mnuDSLHP_DSthiL2Phong", Sel::Row, nullptr, M, "", nullptr, nullptr, S},
    {"mnuDSLHP_DSthiGDL1", Sel::Row, nullptr, M, "", nullptr, nullptr, S},
    {"mnuDSLHP_DSthiGDL1Phong", Sel::Row, nullptr, M, "", nullptr, nullptr, S},
    {"mnuDSLHP_XoaPT", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    {"mnuDSLHP_XoaDS", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    {"mnuDSGV_TKTKBGV", Sel::ChosenGV, "frmTKBThongkeGV", C, "Thống kê TKB GV", nullptr, "CC_TKTKB_GV", T},
    {"mnuDSGV_ChuyenDV", Sel::Row, nullptr, M, "", nullptr, "QL_HS_GV_MOVE", S},
    {"mnuDSGV_PhulucHDGD", Sel::ChosenGV, "frmHocky", M, "", "BC_PLHDGD", nullptr, T},
    {"mnuDSGV_SaochepDV", Sel::Own, nullptr, M, "", nullptr, nullptr, S},
    {"mnuDSGV_XoaPT", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    {"mnuDSGV_XoaDS", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    {"mnuDSPH_XoaPT", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    {"mnuDSPH_XoaDS", Sel::Row, nullptr, M, "", nullptr, nullptr, T},
    {"mnuDSPH_TKTKBPH", Sel::ChosenPH, "frmTKBThongkePH", C, "Thống kê TKB PH", nullptr, "CC_TKTKB_PH", T},
};
// clang-format on

// The keys whose windows or reports the program does not have yet: they stay
// disabled, and are named. Remove a key here when its window lands.
const QSet<QString> kAwaited;

class MenuKeys : public MainDb {
protected:
    void SetUp() override
    {
        MainDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        report::setPreviewHost([this](QWidget *p, const QString &caption, const QString &) {
            previews << (gMaNDBaocao + QLatin1Char('|') + caption);
            delete p;
        });
        // Section 1 takes its grades by formula 1; course 0101 has an exam room for each attempt.
        row("Congthuc1", {{"MaCT1", "CT1"}, {"Congthuc", "30-70"}});
        testkit::seeded(conn(), QStringLiteral("UPDATE LopHP SET MaKND = 1, MaCT1 = ? WHERE MaLHP = ?"), {QStringLiteral("CT1"), QStringLiteral("121KTO010101")});
        // A graduate for the graduation transcript.
        testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Totnghiep = 1 WHERE MaSV = ?"), {QStringLiteral("C12ABC01_001")});
        row("Phongthi1", {{"MaPT1", "1210101A"}, {"Phongthi", "A"}});
        row("Phongthi2", {{"MaPT2", "1210101C"}, {"Phongthi", "C"}});
        // The room's student sits the section graded by formula 1, so the room has a formula.
        testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET MaPT1 = ? WHERE MaSV = ? AND MaLHP = ?"),
                    {QStringLiteral("1210101A"), QStringLiteral("C12ABC01_001"), QStringLiteral("121KTO010101")});
        // A room without one would ask for it: no dialog may wait for an answer here.
        registerFakeForm(QStringLiteral("frmOptDSGDThi1"), true);
        w = new frmMain;
        for (QTimer *t : {w->Timer1, w->Timer2, w->timNetRenew})
            t->stop();
        for (QMdiSubWindow *s : w->MDITab->subWindowList())
            lists << s;
    }
    void TearDown() override
    {
        report::setPreviewHost({});
        delete w;
        MainDb::TearDown();
    }

    // The tree's tab in front, even when a list window of another tab was the
    // last one activated (the user clicks the tab itself then).
    void showTab(int tab)
    {
        w->ChonTab(tab);
        if (w->currentTab() != tab)
            w->bmTab->setCurrentIndex(tab - 1);
    }

    // Chooses the node a selection passes with (right), fails with (wrong),
    // or nothing; returns the warning expected when it fails.
    QString choose(Sel sel, int which)
    {
        const auto lsh = [this](const char *right, const char *wrong, int which) {
            showTab(1);
            gKeyLSH = which == 0 ? QLatin1String(right) : which == 1 ? QLatin1String(wrong) : QString();
            w->bmTreeLSH->setSelectedNode(w->bmTreeLSH->FindKey(gKeyLSH));
        };
        const auto lhp = [this](const char *right, const char *wrong, int which) {
            showTab(2);
            gBacDTLHP = QStringLiteral("C");
            gKeyLHP = which == 0 ? QLatin1String(right) : which == 1 ? QLatin1String(wrong) : QString();
            w->bmTreeLHP->setSelectedNode(w->bmTreeLHP->FindKey(gBacDTLHP + gKeyLHP));
        };
        const auto chosen = [this](bmSheet *grid, int tab, const QString &data, int which) {
            w->ChonTab(tab);
            grid->ClearRows();
            if (which == 0)
                w->AddChosenRow(grid, QStringLiteral("x"), data);
        };
        switch (sel) {
        case Sel::Class:
            lsh("C12ABC01", "C12", which);
            return QStringLiteral("Phải chọn lớp.");
        case Sel::MasterClass:
            lsh("T15QTK01", "C12ABC01", which);
            return which == 1 ? QStringLiteral("Không áp dụng cho bậc ĐH-CĐ.") : QStringLiteral("Phải chọn lớp.");
        case Sel::AnyClassNode:
            lsh("C", "", which);
            return {};
        case Sel::ClassTree3:
            lsh("C12", "C", which);
            return QStringLiteral("Chỉ được chọn mức cao nhất là khóa học.");
        case Sel::ClassTree6:
            lsh("C12ABC", "C12", which);
            return QStringLiteral("Chỉ được chọn mức cao nhất là ngành học.");
        case Sel::ClassTree8:
            lsh("C12ABC01", "C12ABC", which);
            return QStringLiteral("Chỉ được chọn mức cao nhất là lớp.");
        case Sel::Section:
            lhp("121KTO010101", "121KTO0101", which);
            return QStringLiteral("Chưa chọn lớp học phần.");
        case Sel::SectionTree3:
            lhp("121", "12", which);
            return QStringLiteral("Chỉ được chọn mức cao nhất là học kỳ.");
        case Sel::SectionTree6:
            lhp("121KTO", "121", which);
            return QStringLiteral("Chỉ được chọn mức cao nhất là khoa.");
        case Sel::ExamRooms:
            lhp("121", "12", which);
            return QStringLiteral("Chỉ được chọn mức cao nhất là học kỳ.");
        case Sel::Course:
            lhp("121KTO0101", "121KTO010101", which);
            return QStringLiteral("Chưa chọn học phần.");
        case Sel::Units:
            w->ChonTab(3);
            gKeyDV = which == 0 ? QStringLiteral("KTO") : which == 1 ? QStringLiteral("0") : QString();
            return QStringLiteral("Chưa chọn đơn vị.");
        case Sel::RoomGroups:
            w->ChonTab(4);
            gKeyNP = which == 0 ? QStringLiteral("NP2") : which == 1 ? QStringLiteral("0") : QString();
            return QStringLiteral("Chưa chọn nhóm phòng.");
        case Sel::Chosen:
            chosen(w->GridDS, 1, QStringLiteral("C12ABC01_001"), which);
            return QStringLiteral("Danh sách chọn rỗng.");
        case Sel::ChosenMaster:
            chosen(w->GridDS, 1, which == 1 ? QStringLiteral("C12ABC01_001") : QStringLiteral("T15QTK01_001"), which < 2 ? 0 : 2);
            return which == 1 ? QStringLiteral("Chỉ áp dụng cho bậc Thạc sĩ.") : QStringLiteral("Danh sách chọn rỗng.");
        case Sel::ChosenLHP:
            chosen(w->GridDSLHP, 2, QStringLiteral("C12ABC01_001121KTO010101"), which);
            return QStringLiteral("Danh sách chọn rỗng.");
        case Sel::ChosenGV:
            chosen(w->GridDSGV, 3, QStringLiteral("KTO001"), which);
            return QStringLiteral("Danh sách chọn rỗng.");
        case Sel::ChosenPH:
            chosen(w->GridDSPH, 4, QStringLiteral("P101"), which);
            return QStringLiteral("Danh sách chọn rỗng.");
        case Sel::None:
        case Sel::Row:
        case Sel::Own:
            break;
        }
        return {};
    }
    // A selection that has a wrong kind of node besides none at all.
    static bool hasWrongKind(Sel sel)
    {
        switch (sel) {
        case Sel::Chosen:
        case Sel::ChosenLHP:
        case Sel::ChosenGV:
        case Sel::ChosenPH:
            return false;
        default:
            return true;
        }
    }

    // The child windows opened since the test began, by form name, with their captions.
    QMap<QString, QString> children()
    {
        QMap<QString, QString> out;
        for (QMdiSubWindow *s : w->MDITab->subWindowList())
            if (!lists.contains(s) && s->widget())
                out.insert(s->widget()->objectName(), s->widget()->windowTitle());
        return out;
    }
    void closeChildren()
    {
        for (QMdiSubWindow *s : w->MDITab->subWindowList())
            if (!lists.contains(s))
                delete s;
    }

    QPointer<frmMain> w;
    QList<QMdiSubWindow *> lists;
    QStringList previews;
};

// The keys whose windows and reports the program registers.
bool registered(const frmMain::MenuCommand &c, QStringList *missing = nullptr)
{
    bool ok = true;
    for (const QString &f : c.forms)
        if (!programForms().contains(f)) {
            ok = false;
            if (missing)
                *missing << f;
        }
    for (const QString &r : c.reports)
        if (!report::findShowRoutine(r)) {
            ok = false;
            if (missing)
                *missing << r;
        }
    return ok;
}

TEST_P(MenuKeys, EveryKeyOfTheMenuFileOpensItsWindowOrReportWarnsOrIsShut)
{
    const menufile::MenuFile file = menufile::load(paths::programFile(QString::fromLatin1(menufile::kFileName)));
    QMainWindow host;
    bmCmdBar bar(&host);
    bar.load(file);
    QMap<QString, const Row *> table;
    for (const Row &r : kRows)
        table.insert(QLatin1String(r.key), &r);
    for (const QString &k : bar.itemKeys())
        EXPECT_TRUE(table.contains(k)) << "no row for the menu key " << qPrintable(k);

    // Every right the table names is held first.
    QStringList rights;
    for (const Row &r : kRows)
        if (r.right && !rights.contains(QLatin1String(r.right)))
            rights << QLatin1String(r.right);
    grant(QStringLiteral("admin"), rights);
    w->ApplyMenuState();

    QStringList awaited;
    // One row; a fatal failure ends the row, not the table.
    const auto run = [&](const Row &r) {
        const QString key = QLatin1String(r.key);
        SCOPED_TRACE(r.key);
        const frmMain::MenuCommand *c = frmMain::command(key);
        ASSERT_TRUE(c);
        QStringList missing;
        if (!registered(*c, &missing)) {
            // Nothing to open yet: shut, and named.
            EXPECT_EQ(w->check(key), Dispatch::Unavailable);
            EXPECT_FALSE(w->bmCmdBar1->action(key)->isEnabled());
            awaited << key + QStringLiteral(" (") + missing.join(QStringLiteral(", ")) + QLatin1Char(')');
            EXPECT_TRUE(kAwaited.contains(key)) << "stays disabled for want of " << qPrintable(missing.join(QLatin1Char(',')));
            return;
        }
        EXPECT_EQ(w->check(key), Dispatch::Ran);
        EXPECT_TRUE(w->bmCmdBar1->action(key)->isEnabled());
        if (r.sel == Sel::Row || r.sel == Sel::Own)
            return;

        // Stand-ins for the working windows: the test sees them open by name.
        for (const QString &f : c->forms)
            if (!QStringList{QStringLiteral("frmDS"), QStringLiteral("frmDSLHP"), QStringLiteral("frmDSGV"), QStringLiteral("frmDSPH")}
                     .contains(f))
                registerFakeForm(f, !r.child);

        // With no node and with the wrong kind: the warning, and nothing opens.
        for (int which : {2, 1}) {
            if (r.sel == Sel::None || r.sel == Sel::AnyClassNode || (which == 1 && !hasWrongKind(r.sel)))
                continue;
            const QString warning = choose(r.sel, which);
            messages.clear();
            openedForms().clear();
            previews.clear();
            EXPECT_EQ(w->ChonMenu(key), Dispatch::Ran);
            EXPECT_EQ(messages, QStringList{warning}) << (which == 2 ? "no node" : "wrong node");
            EXPECT_TRUE(openedForms().isEmpty()) << qPrintable(openedForms().join(QLatin1Char(',')));
            EXPECT_TRUE(previews.isEmpty()) << qPrintable(previews.join(QLatin1Char(',')));
            closeChildren();
        }

        // With the right node: its window, as a child or modally, or its report.
        choose(r.sel, 0);
        messages.clear();
        openedForms().clear();
        previews.clear();
        gMaNDBaocao.clear();
        EXPECT_EQ(w->ChonMenu(key), Dispatch::Ran);
        if (r.window) {
            const QString name = QLatin1String(r.window);
            EXPECT_EQ(openedForms(), QStringList{name}) << qPrintable(messages.join(QLatin1Char('|')));
            const QMap<QString, QString> open = children();
            if (r.child) {
                ASSERT_TRUE(open.contains(name)) << "not a child window";
                EXPECT_TRUE(open.value(name).startsWith(QString::fromUtf8(r.caption))) << qPrintable(open.value(name));
            } else {
                EXPECT_FALSE(open.contains(name)) << "a modal window";
            }
        }
        if (r.report) {
            // One preview per section or room chosen, each testing the report's right.
            EXPECT_FALSE(previews.isEmpty()) << qPrintable(messages.join(QLatin1Char('|')));
            for (const QString &p : std::as_const(previews))
                EXPECT_TRUE(p.startsWith(QLatin1String(r.report) + QLatin1Char('|'))) << qPrintable(p);
        } else {
            EXPECT_TRUE(previews.isEmpty()) << qPrintable(previews.join(QLatin1Char(',')));
        }
        if (!r.window && !r.report)
            ADD_FAILURE() << "a row with a selection opens something";
        closeChildren();
    };
    for (const Row &r : kRows) {
        run(r);
        closeChildren();
    }
    if (!awaited.isEmpty())
        std::fprintf(stderr, "keys waiting for their windows: %s\n", qPrintable(awaited.join(QStringLiteral("; "))));

    // Without its right a key is shut; a teacher finds the keys of the staff shut.
    grant(QStringLiteral("admin"), {});
    w->ApplyMenuState();
    const auto shut = [this](const Row &r, bool open, const char *who) {
        const QString key = QLatin1String(r.key);
        if (!registered(*frmMain::command(key)))
            return;
        EXPECT_EQ(w->check(key), open ? Dispatch::Ran : Dispatch::Refused) << r.key << who;
        EXPECT_EQ(w->bmCmdBar1->action(key)->isEnabled(), open) << r.key << who;
    };
    for (const Row &r : kRows)
        shut(r, !r.right, " without rights");
    signInTeacher(QStringLiteral("an"), QStringLiteral("BMT001"));
    w->ApplyMenuState();
    for (const Row &r : kRows)
        shut(r, r.teachers, " teacher");
}

CAD_DB_TEST(MenuKeys);

} // namespace keys_test
