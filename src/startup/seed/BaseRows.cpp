/*
 * Fills a new database through one entry point, BaseRows, which works on the caller's connection
 * and keeps no state between calls. Constant tables supply the rights, the report settings and the
 * list columns, and modSeed helpers write them. The rights go in first because the grade entry
 * rights that follow count on the tree being there. Reports are checked one by one before they are
 * added, while rights and columns go straight to their helpers. Paper sizes, text styles and the
 * rows of other areas come last, from functions defined elsewhere.
 */
#include "startup/UpgradeSeeds.h"
#include "startup/seed/modSeed.h"
#include "startup/seed/SeedHooks.h"

// The rows a new database starts with before any upgrade step: the rights
// tree with the codes the program checks (the steps add theirs under these
// parents) and the settings rows of the reports whose designers exist from the
// start (the upgrade writes texts for eight of them), and the base columns
// of the student and teacher lists. Names and orders are
// defaults that the administrator may change.
namespace seed {

using modSeed::ReportSeed;
using modSeed::RightSeed;

namespace {

// Each row gives code, name, parent code and order. A parent stands above its children in the
// table, as QL, QL_KQHT, QL_KQHT_NDL1 and QL_KQHT_NDL1_HS do, so a new row belongs below its
// parent. The third field decides the place in the tree and the prefix does not: TC_LSH_KH hangs
// under DL. Orders count within one parent and may leave gaps or repeat: QL goes from 10 to 20,
// and the four timetable rights under BC share 15. ROOT is the one row with an empty parent.
const RightSeed kBaseRights[] = {
    {"ROOT", "Chương trình", "", 0},
    {"HT", "Hệ thống", "ROOT", 1},
    {"QL", "Quản lý", "ROOT", 2},
    {"DL", "Danh mục", "ROOT", 3},
    {"TK", "Tổng kết", "ROOT", 4},
    {"CC", "Công cụ", "ROOT", 5},
    {"BC", "Báo cáo", "ROOT", 6},

    {"HT_RIGHT", "Phân quyền sử dụng", "HT", 1},
    {"HT_NHATKY", "Nhật ký sử dụng", "HT", 2},
    {"HT_BC", "Thiết lập báo cáo", "HT", 3},

    {"QL_HS_SV_ADD", "Thêm hồ sơ sinh viên", "QL", 1},
    {"QL_HS_SV_EDT", "Sửa hồ sơ sinh viên", "QL", 2},
    {"QL_HS_SV_DEL", "Xóa hồ sơ sinh viên", "QL", 3},
    {"QL_HS_SV_MOVE", "Chuyển lớp sinh viên", "QL", 4},
    {"QL_HS_SV_COPY", "Sao chép hồ sơ sinh viên", "QL", 5},
    {"QL_HS_SV_BL", "Thiết lập tình trạng", "QL", 6},
    {"QL_HS_GV_ADD", "Thêm hồ sơ giáo viên", "QL", 7},
    {"QL_HS_GV_EDT", "Sửa hồ sơ giáo viên", "QL", 8},
    {"QL_HS_GV_DEL", "Xóa hồ sơ giáo viên", "QL", 9},
    {"QL_HS_GV_MOVE", "Chuyển đơn vị giáo viên", "QL", 10},
    {"QL_CT_KHU_ADD", "Thêm chương trình khung", "QL", 20},
    {"QL_CT_KHU_EDT", "Sửa chương trình khung", "QL", 21},
    {"QL_CT_KHU_DEL", "Xóa chương trình khung", "QL", 22},
    {"QL_CT_TT_ADD", "Thêm chương trình đào tạo lớp", "QL", 23},
    {"QL_CT_TT_EDT", "Sửa chương trình đào tạo lớp", "QL", 24},
    {"QL_CT_TT_DEL", "Xóa chương trình đào tạo lớp", "QL", 25},
    {"QL_DKHP", "Đăng ký học phần", "QL", 26},
    {"QL_TKB_LHP", "Thời khóa biểu lớp học phần", "QL", 27},
    {"QL_TCNT", "Tổ chức thi", "QL", 28},
    {"QL_KQHT", "Kết quả học tập", "QL", 29},
    {"QL_KQRL", "Kết quả rèn luyện", "QL", 30},
    {"QL_CV_LSH", "Cố vấn lớp sinh hoạt", "QL", 31},
    {"QL_CV_LHP", "Cố vấn lớp học phần", "QL", 32},
    {"QL_HP_BK", "Bảng kê học phí", "QL", 33},
    {"QL_HP_NHAPHP", "Thu học phí", "QL", 34},
    {"QL_HP_NHAPKK", "Thu các khoản khác", "QL", 35},
    {"QL_BTN", "Bằng tốt nghiệp", "QL", 36},
    {"QL_KQHT_NDL1", "Nhập điểm lần 1", "QL_KQHT", 1},
    {"QL_KQHT_NDL2", "Nhập điểm lần 2", "QL_KQHT", 2},
    {"QL_KQHT_NDTL", "Nhập điểm thi", "QL_KQHT", 7},
    {"QL_KQHT_NDL1_HS", "Nhập điểm hệ số", "QL_KQHT_NDL1", 0},

    {"DL_HP", "Học phần", "DL", 1},
    {"DL_HP_ADD", "Thêm", "DL_HP", 1},
    {"DL_HP_EDT", "Sửa", "DL_HP", 2},
    {"DL_HP_DEL", "Xóa", "DL_HP", 3},
    {"DL_CT", "Công thức tính điểm", "DL", 2},
    {"DL_CT_ADD", "Thêm", "DL_CT", 1},
    {"DL_CT_EDT", "Sửa", "DL_CT", 2},
    {"DL_CT_DEL", "Xóa", "DL_CT", 3},
    {"DL_HK", "Học kỳ", "DL", 3},
    {"DL_HK_ADD", "Thêm", "DL_HK", 1},
    {"DL_HK_EDT", "Sửa", "DL_HK", 2},
    {"DL_HK_DEL", "Xóa", "DL_HK", 3},
    {"DL_PH_ADD", "Thêm phòng học", "DL", 4},
    {"DL_PH_EDT", "Sửa phòng học", "DL", 5},
    {"DL_PH_DEL", "Xóa phòng học", "DL", 6},
    {"DL_PH_MOVE", "Chuyển nhóm phòng", "DL", 7},
    {"TC_LSH_KH", "Khóa học", "DL", 10},
    {"TC_LSH_KH_ADD", "Thêm", "TC_LSH_KH", 1},
    {"TC_LSH_KH_EDT", "Sửa", "TC_LSH_KH", 2},
    {"TC_LSH_KH_DEL", "Xóa", "TC_LSH_KH", 3},
    {"TC_LSH_NG", "Ngành học", "DL", 11},
    {"TC_LSH_NG_ADD", "Thêm", "TC_LSH_NG", 1},
    {"TC_LSH_NG_EDT", "Sửa", "TC_LSH_NG", 2},
    {"TC_LSH_NG_DEL", "Xóa", "TC_LSH_NG", 3},
    {"TC_LSH_LO", "Lớp sinh hoạt", "DL", 12},
    {"TC_LSH_LO_ADD", "Thêm", "TC_LSH_LO", 1},
    {"TC_LSH_LO_EDT", "Sửa", "TC_LSH_LO", 2},
    {"TC_LSH_LO_DEL", "Xóa", "TC_LSH_LO", 3},
    {"TC_LHP", "Lớp học phần", "DL", 13},
    {"TC_LHP_ADD", "Thêm", "TC_LHP", 1},
    {"TC_LHP_EDT", "Sửa", "TC_LHP", 2},
    {"TC_LHP_DEL", "Xóa", "TC_LHP", 3},
    {"TC_LHP_CNDS", "Cập nhật danh sách đăng ký", "TC_LHP", 4},
    {"TC_LHP_KHOADK", "Khóa đăng ký", "TC_LHP", 5},
    {"TC_LHP_XOADS", "Xóa sinh viên khỏi lớp học phần", "TC_LHP", 6},
    {"TC_DV", "Đơn vị", "DL", 14},
    {"TC_DV_ADD", "Thêm", "TC_DV", 1},
    {"TC_DV_EDT", "Sửa", "TC_DV", 2},
    {"TC_DV_DEL", "Xóa", "TC_DV", 3},
    {"TC_NP", "Nhóm phòng", "DL", 15},
    {"TC_NP_ADD", "Thêm", "TC_NP", 1},
    {"TC_NP_EDT", "Sửa", "TC_NP", 2},
    {"TC_NP_DEL", "Xóa", "TC_NP", 3},

    {"TK_HK", "Tổng kết học kỳ", "TK", 2},
    {"TK_TL", "Tổng kết tích lũy", "TK", 3},
    {"TK_XETHBHK", "Xét học bổng học kỳ", "TK", 4},
    {"TK_XETHVHK", "Xét học vụ học kỳ", "TK", 6},
    {"TK_XETTN", "Xét tốt nghiệp", "TK", 7},
    {"TK_XETHP", "Xét điều kiện dự thi", "TK", 9},

    {"CC_TKHP", "Thống kê học phí", "CC", 1},
    {"CC_TKSLML", "Thống kê số lượng mở lớp", "CC", 2},
    {"CC_LOCHS", "Lọc hồ sơ", "CC", 3},
    {"CC_TKHS", "Thống kê hồ sơ", "CC", 4},
    {"CC_TKTH", "Thống kê tổng hợp", "CC", 5},
    {"CC_TKSL", "Thống kê số lượng", "CC", 6},
    {"CC_CLOP", "Sao chép đến lớp", "CC", 10},

    {"BC_BDLHP", "Bảng điểm lớp học phần", "BC", 1},
    {"BC_BDLHP1", "Bảng điểm lớp học phần 1", "BC", 2},
    {"BC_BDLHP2", "Bảng điểm lớp học phần 2", "BC", 3},
    {"BC_DSGDLHP", "Danh sách ghi điểm lớp học phần", "BC", 4},
    {"BC_DSTHI", "Danh sách thi", "BC", 5},
    {"BC_DSDDA", "Danh sách điểm danh", "BC", 6},
    {"BC_BDSVQT", "Bảng điểm quá trình học tập", "BC", 7},
    {"BC_DSBTN", "Sổ cấp bằng tốt nghiệp", "BC", 8},
    {"BC_BKHP", "Bảng kê học phí", "BC", 9},
    {"BC_BKHPN", "Bảng kê học phí theo nhóm", "BC", 10},
    {"BC_BLAI", "Biên lai thu tiền", "BC", 11},
    {"BC_DSLOP", "Danh sách lớp", "BC", 12},
    {"BC_DSGRID", "Bản in dữ liệu", "BC", 13},
    {"BC_THESV", "Thẻ sinh viên", "BC", 14},
    {"BC_TKBTLHP", "Thời khóa biểu lớp học phần", "BC", 15},
    {"BC_TKBTGV", "Thời khóa biểu giáo viên", "BC", 15},
    {"BC_TKBTSV", "Thời khóa biểu sinh viên", "BC", 15},
    {"BC_TKBTPH", "Thời khóa biểu phòng", "BC", 15},
};

// Code, name, title, landscape, row height, header height, margins; no right
// of their own here (the report rights above have their own codes).
const ReportSeed kBaseReports[] = {
    {"BDLHP1", "Bảng điểm lớp học phần 1", "Bảng điểm học phần", 0, 300, 600, 13, 13, 9, 9, 0},
    {"BDLHP2", "Bảng điểm lớp học phần 2", "Bảng điểm học phần", 0, 300, 600, 13, 13, 9, 9, 0},
    {"BDSVQT", "Bảng điểm quá trình học tập", "Bảng điểm quá trình học tập", 0, 300, 600, 13, 13, 9, 9, 0},
    {"BK_HP", "Bảng kê học phí", "Bảng kê học phí", 0, 300, 600, 13, 13, 9, 9, 0},
    {"BK_HPN", "Bảng kê học phí theo nhóm", "Bảng kê học phí", 0, 300, 600, 13, 13, 9, 9, 0},
    {"B_LAI", "Biên lai thu tiền", "Biên lai thu tiền", 0, 300, 600, 13, 13, 9, 9, 0},
    {"DSBTN", "Sổ cấp bằng", "Sổ gốc cấp bằng tốt nghiệp", 1, 300, 600, 13, 13, 9, 9, 0},
    {"DSDDA", "Danh sách điểm danh", "Danh sách điểm danh", 1, 300, 600, 13, 13, 9, 9, 0},
    {"DSGRID", "Bản in dữ liệu", "Danh sách", 0, 300, 600, 13, 13, 9, 9, 0},
    {"DSLOP", "Danh sách lớp", "Danh sách sinh viên", 0, 300, 600, 13, 13, 9, 9, 0},
    {"DSTHI", "Danh sách thi", "Danh sách thi", 0, 300, 600, 13, 13, 9, 9, 0},
    {"TH_SV", "Thẻ sinh viên", "Thẻ sinh viên", 0, 300, 300, 13, 13, 9, 9, 0},
    {"TKBGV", "Thời khóa biểu giáo viên", "Thời khóa biểu", 1, 300, 600, 13, 13, 9, 9, 0},
    {"TKBLHP", "Thời khóa biểu lớp học phần", "Thời khóa biểu", 1, 300, 600, 13, 13, 9, 9, 0},
    {"TKBPH", "Thời khóa biểu phòng", "Thời khóa biểu", 1, 300, 600, 13, 13, 9, 9, 0},
    {"TKBSV", "Thời khóa biểu sinh viên", "Thời khóa biểu", 1, 300, 600, 13, 13, 9, 9, 0},
};

// The columns of the student and teacher lists that the upgrades do not add:
// the names, birth and the home columns are shown, the rest can be chosen.
using modSeed::BaseColumn;
// In the student rows, whose first field is 0, the order runs from 1 to 27 without a gap, so a
// column put in between means renumbering those after it. The flag at the end marks what is shown
// from the start: Maso, Holot, Ten, Gioitinh, Ngaysinh and Noisinh have it, while MaSV stands
// first in order and is still hidden. Gioitinh is headed "Nữ" (female), so the heading names one
// value of the field and not the field itself.
const BaseColumn kBaseColumns[] = {
    {0, "MaSV", "Mã sinh viên", 1, 90, false},
    {0, "Maso", "Mã số SV", 2, 90, true},
    {0, "Holot", "Họ lót", 3, 150, true},
    {0, "Ten", "Tên", 4, 70, true},
    {0, "Gioitinh", "Nữ", 5, 40, true},
    {0, "Ngaysinh", "Ngày sinh", 6, 85, true},
    {0, "Noisinh", "Nơi sinh", 7, 120, true},
    {0, "Nguyenquan", "Nguyên quán", 8, 120, false},
    {0, "Hokhau", "Hộ khẩu", 9, 150, false},
    {0, "Diachi", "Địa chỉ", 10, 150, false},
    {0, "Dienthoai", "Điện thoại", 11, 100, false},
    {0, "TrinhdoVH", "Trình độ văn hóa", 12, 100, false},
    {0, "NgayDoanTN", "Ngày vào đoàn", 13, 85, false},
    {0, "NgayDangCS", "Ngày vào đảng", 14, 85, false},
    {0, "NgayDangCSCT", "Ngày vào đảng CT", 15, 85, false},
    {0, "SoCMND", "Số CMND", 16, 100, false},
    {0, "NgaycapCMND", "Ngày cấp CMND", 17, 85, false},
    {0, "NoicapCMND", "Nơi cấp CMND", 18, 100, false},
    {0, "Sotaikhoan", "Số tài khoản", 19, 100, false},
    {0, "Khenthuong", "Khen thưởng", 20, 120, false},
    {0, "Ghichu", "Ghi chú", 21, 150, false},
    {0, "Mon1", "Môn 1", 22, 50, false},
    {0, "Mon2", "Môn 2", 23, 50, false},
    {0, "Mon3", "Môn 3", 24, 50, false},
    {0, "DiemUt", "Điểm ưu tiên", 25, 60, false},
    {0, "Thuong", "Điểm thưởng", 26, 60, false},
    {0, "Tong", "Tổng điểm", 27, 60, false},

    {1, "MaGV", "Mã giáo viên", 1, 90, false},
    {2, "Maso", "Mã số", 2, 90, true},
    {3, "Holot", "Họ lót", 3, 150, true},
    {4, "Ten", "Tên", 4, 70, true},
    {5, "Gioitinh", "Nữ", 5, 40, true},
    {6, "Ngaysinh", "Ngày sinh", 6, 85, true},
    {7, "Noisinh", "Nơi sinh", 7, 120, false},
    {8, "Hokhau", "Hộ khẩu", 8, 150, false},
    {9, "Diachi", "Địa chỉ", 9, 150, false},
    {10, "Dienthoai", "Điện thoại", 10, 100, true},
    {11, "MaQT", "Quốc tịch", 11, 100, false},
    {12, "MaDV", "Đơn vị", 12, 150, false},
};

} // namespace

// Writes the base rows in a fixed order: rights, grade entry rights, reports, list columns, paper
// sizes and styles, then the added rows of the other areas. No transaction is opened here, so
// whether a failure halfway leaves the earlier rows behind depends on the caller. Nothing is
// returned either, and the steps have no result that this function looks at.
void BaseRows(db::Connection &c)
{
    // The whole table goes over in one call. The call passes no row count and the table has no end
    // row, so the length has to come from the array type; turning kBaseRights into a plain pointer
    // would lose it. This call must stay ahead of the next one, which relies on QL_KQHT_NDL1_HS
    // being in the tree.
    modSeed::ThemNoidung(c, kBaseRights);
    // The base tree has QL_KQHT_NDL1_HS, so step 49 would skip these.
    AddGradeEntryRights(c);
    // The check is made for each report and not once for the table, so a half-filled database gets
    // just the missing rows. If BDLHP1 is there and BDLHP2 is not, the first is left with its
    // present settings and the second is added with the defaults. Report codes are not the right
    // codes without "BC_": the right BC_BKHP goes with the report BK_HP, and BC_THESV with TH_SV,
    // so neither can be worked out from the other.
    for (const ReportSeed &r : kBaseReports)
        if (!modSeed::reportExists(c, QString::fromUtf8(r.maBC)))
            modSeed::addReportRow(c, r);
    // Unlike the report loop, this one has no check of its own, so what happens to a column that
    // is already there is decided inside ThemCotCoso. The rows are handed over one at a time, in
    // table order.
    for (const BaseColumn &col : kBaseColumns)
        modSeed::ThemCotCoso(c, col);
    // Looks up each paper size and style key before inserting it, so a name already in the
    // database is kept. A style's order number is its place in the style table and counts the
    // skipped rows too: if DV_CQ and DONVI exist, QHIEU still gets 3. The custom paper entry is
    // added after the known sizes, under its own code.
    InstallationRows(c);
    // Rows of the areas above (the card report's default layout).
    runAddedBaseRows(c);
}

} // namespace seed
