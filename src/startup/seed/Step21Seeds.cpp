/*
 * Seeds the database rows that an upgrade step adds for master's students: reports with their
 * columns and texts, grid columns, catalogues, rights, menu entries and a thesis course. The
 * constant tables hold the literals, and the public functions pass them with the caller's
 * connection to shared helpers or run SQL directly. No state is kept between calls, so whatever
 * one function leaves for another lies in the database. Some functions test for an existing row
 * before writing, while others update on every call and overwrite what is there. Call order
 * matters where functions touch the same report: the course-code column shifts places that the
 * note column gives as fixed numbers.
 */
#include "startup/UpgradeSeeds.h"

#include "startup/seed/modSeed.h"

namespace seed {

using namespace modSeed;

namespace {

// Settings rows: code, name, title, landscape, row height, header height,
// margins (left, right, top, bottom), order of the report's right.
const ReportSeed kBDSVTNTHS{"BDSVTNTHS", "Bảng điểm cá nhân tốt nghiệp - Thạc sĩ", "Bảng điểm cao học", 1, 360, 600, 13, 13, 9, 9, 30};
// The only report here whose columns are not listed in this file: ThemBaocao_BDSVHTTHS pairs it
// with kMasterTranscriptColumns, so a change of that layout must be made where that table is
// defined.
const ReportSeed kBDSVHTTHS{"BDSVHTTHS", "Bảng điểm cá nhân học tập - Thạc sĩ", "Bảng điểm học tập", 1, 600, 600, 13, 13, 9, 9, 31};
const ReportSeed kGCNTNTHS{"GCNTNTHS", "Giấy chứng nhận tốt nghiệp - Thạc sĩ", "Giấy chứng nhận", 0, 350, 350, 13, 13, 9, 9, 33};
const ReportSeed kDSBTNTHS{"DSBTNTHS", "Sổ cấp bằng tốt nghiệp - Thạc sĩ", "Sổ gốc cấp bằng Thạc sĩ", 1, 600, 600, 13, 13, 9, 9, 36};
const ReportSeed kQDHDCLV{"QDHDCLV", "Quyết định hội đồng chấm luận văn", "Quyết định", 0, 700, 700, 20, 20, 9, 9, 32};
// The decision and its attached list are two separate reports. This one is portrait and has no
// columns, while QDGDTLVDS below is landscape and carries the table.
const ReportSeed kQDGDTLV{"QDGDTLV", "Quyết định giao đề tài luận văn", "Quyết định", 0, 700, 700, 20, 20, 9, 9, 33};
const ReportSeed kQDGDTLVDS{"QDGDTLVDS", "Quyết định giao đề tài luận văn (DS kèm theo)", "Danh sách đề tài luận văn và phân công cán bộ hướng dẫn học viên cao học", 1, 600, 600, 13, 13, 9, 9, 34};
const ReportSeed kQDCNTNDS{"QDCNTNDS", "Quyết định công nhận tốt nghiệp (DS kèm theo)", "Danh sách học viên được công nhận tốt nghiệp và cấp bằng Thạc sĩ", 1, 600, 600, 13, 13, 9, 9, 35};
// Portrait with the 700 row height of the decisions, but with the narrower side margins of 13 that
// the other lists use, since its six table columns add up to 10000.
const ReportSeed kQDHDCLVDS{"QDHDCLVDS", "Quyết định hội đồng chấm luận văn (DS thù lao)", "Danh sách thù lao hội đồng chấm luận văn Thạc sĩ", 0, 700, 700, 13, 13, 9, 9, 37};

// Columns (key, caption, width, order) and texts (key, label, English,
// Vietnamese when it differs from the label, heights).
const ColumnSeed kBDSVTNTHSColumns[] = {
    {"tieudetrai", "Tiêu đề trái", 1800, 1},
    {"noidungtrai", "Nội dung trái", 3800, 2},
    {"tieudephai", "Tiêu đề phải", 1800, 3},
    {"noidungphai", "Nội dung phải", 2400, 4},
    {"stt", "Số thứ tự", 500, 5},
    {"hocky", "Học kỳ", 1100, 6},
    {"mahp", "Mã học phần", 1200, 7},
    {"hocphan", "Tên học phần", 4000, 8},
    {"sotc", "Số tín chỉ", 800, 9},
    {"diem10", "Điểm thang 10", 800, 10},
    {"diemchu", "Điểm chữ", 800, 11},
    {"diem4", "Điểm thang 4", 800, 12},
    {"ghichu", "Ghi chú", 800, 13},
    {"stthd", "Số thứ tự hội đồng", 500, 14},
    {"chuctrachhd", "Chức trách hội đồng", 2500, 15},
    {"hotenhd", "Họ tên thành viên hội đồng", 5000, 16},
};
// Rows without a fourth value take the label as their Vietnamese text, so "diem10" reads "10" in
// Vietnamese and "10 Grading" in English. The keys from "diemluanvan" on belong to the thesis
// part, whose committee table uses columns 14 to 16 of the layout above.
const TextSeed kBDSVTNTHSTexts[] = {
    {"hovaten", "Họ và tên", "Student name"},
    {"maso", "Mã số HV", "Student ID"},
    {"ngaysinh", "Ngày sinh", "Date of birth"},
    {"noisinh", "Nơi sinh", "Place of birth"},
    {"lop", "Lớp", "Class"},
    {"bacdaotao", "Bậc đào tạo", "Bac dao tao"},
    {"nganhdaotao", "Ngành đào tạo", "Specialization"},
    {"chuyennganh", "Chuyên ngành", "Specialization"},
    {"khoahoc", "Khóa học", "Course Duration"},
    {"hedaotao", "Hệ đào tạo", "He dao tao"},
    {"chinhquy", "Chính quy", "Full time"},
    {"stt", "Stt", "No"},
    {"hocky", "Học kỳ", "Hoc ky"},
    {"mahp", "Mã HP", "Subject ID"},
    {"hocphan", "Tên học phần", "Subject"},
    {"sotc", "Số TC", "Credit"},
    {"thangdiem", "Thang điểm", "Mark"},
    {"diem10", "10", "10 Grading"},
    {"diem4", "4", "4 Grading"},
    {"diemchu", "Chữ", "Word"},
    {"ghichu", "Ghi chú", "Note"},
    {"so", "Số: . . . . . . . . . /KQHT", "No: . . . . . . . . . /KQHT"},
    {"dtbtichluy", "Điểm trung bình chung", "Average mark"},
    {"sotctichluy", "Tổng số tín chỉ tích lũy", "Total accumulated credit"},
    {"diemluanvan", "Điểm luận văn", "Mark of thesis"},
    {"detai", "Đề tài", "Thesis title"},
    {"baovengay", "Bảo vệ ngày", "Defense date"},
    {"taihoidong", "tại Hội đồng chấm luận văn gồm", "at Committee including"},
};
// The first 22 rows, up to "so", repeat those of kBDSVTNTHSTexts, so a wording change usually has
// to be made in both tables. The tail differs: conduct result and credits studied stand here in
// place of the average mark and the thesis rows.
const TextSeed kBDSVHTTHSTexts[] = {
    {"hovaten", "Họ và tên", "Student name"},
    {"maso", "Mã số HV", "Student ID"},
    {"ngaysinh", "Ngày sinh", "Date of birth"},
    {"noisinh", "Nơi sinh", "Place of birth"},
    {"lop", "Lớp", "Class"},
    {"bacdaotao", "Bậc đào tạo", "Bac dao tao"},
    {"nganhdaotao", "Ngành đào tạo", "Specialization"},
    {"chuyennganh", "Chuyên ngành", "Specialization"},
    {"khoahoc", "Khóa học", "Course Duration"},
    {"hedaotao", "Hệ đào tạo", "He dao tao"},
    {"chinhquy", "Chính quy", "Full time"},
    {"stt", "Stt", "No"},
    {"hocky", "Học kỳ", "Hoc ky"},
    {"mahp", "Mã HP", "Subject ID"},
    {"hocphan", "Tên học phần", "Subject"},
    {"sotc", "Số TC", "Credit"},
    {"thangdiem", "Thang điểm", "Mark"},
    {"diem10", "10", "10 Grading"},
    {"diem4", "4", "4 Grading"},
    {"diemchu", "Chữ", "Word"},
    {"ghichu", "Ghi chú", "Note"},
    {"so", "Số: . . . . . . . . . /KQHT", "No: . . . . . . . . . /KQHT"},
    {"ketquarenluyen", "Kết quả rèn luyện", "Cultivation result"},
    {"sotcdahoc", "Tổng số tín chỉ đã học", "Tong so tin chi da hoc"},
    {"sotctichluy", "Tổng số tín chỉ tích lũy", "Tong so tin chi tich luy"},
};
// This certificate has no table of records, only the four widths of its left and right heading and
// content cells, which add up to 8800.
const ColumnSeed kGCNTNTHSColumns[] = {
    {"tieudetrai", "Tiêu đề trái", 1500, 1},
    {"noidungtrai", "Nội dung trái", 3500, 2},
    {"tieudephai", "Tiêu đề phải", 1500, 3},
    {"noidungphai", "Nội dung phải", 2300, 4},
};
// "noidung" is the one row whose label differs from its Vietnamese text, so that text is spelled
// out as the fourth value. It is also the one row with explicit heights, 1500 for both languages.
const TextSeed kGCNTNTHSTexts[] = {
    {"so", "Số: . . . . . . . . . /CN-SĐH", "No: . . . . . . . . . /CN-SDH"},
    {"hieutruong", "Hiệu trưởng", "Headmaster"},
    {"chungnhan", "Chứng nhận", "Certified"},
    {"sinhvien", "Học viên", "Student"},
    {"maso", "Mã số HV", "ID Student"},
    {"ngaysinh", "Ngày sinh", "Date of birth"},
    {"noisinh", "Nơi sinh", "Place of birth"},
    {"noidung", "Nội dung chứng nhận", "Da hoan thanh chuong trinh Thac si . . .", "Đã hoàn thành chương trình Thạc sĩ . . .", 1500, 1500},
};
// The two columns of width 0, "qdhoidong" and "ngaybaove", still hold places 11 and 12, so giving
// them a width later needs no renumbering. The other widths add up to 15300, and a widened column
// adds to that.
const ColumnSeed kDSBTNTHSColumns[] = {
    {"stt", "Số thứ tự", 500, 1},
    {"sovaoso", "Số vào sổ", 1300, 2},
    {"sohieu", "Số hiệu văn bằng", 1000, 3},
    {"holot", "Họ lót", 2100, 4},
    {"ten", "Tên", 900, 5},
    {"ngaysinh", "Ngày sinh", 1300, 6},
    {"noisinh", "Nơi sinh", 1300, 7},
    {"gioitinh", "Giới tính", 800, 8},
    {"dantoc", "Dân tộc", 1200, 9},
    {"quoctich", "Quốc tịch", 1300, 10},
    {"qdhoidong", "QĐ hội đồng chấm LV", 0, 11},
    {"ngaybaove", "Ngày bảo vệ", 0, 12},
    {"ngaynhan", "Ngày nhận", 1300, 13},
    {"kynhan", "Ký nhận", 1300, 14},
    {"ghichu", "Ghi chú", 1000, 15},
};
// The names in angle brackets, such as <soqdtn>, are part of the stored text and must stay spelled
// alike in both languages. The name is split into columns "holot" and "ten" in the layout, but
// there is only one header text for it, "hovaten".
const TextSeed kDSBTNTHSTexts[] = {
    {"tieudebosung", "Tiêu đề bổ sung", "Year 2015", "Năm 2015", -1, -1},
    {"noidung1", "Quyết định công nhận tốt nghiệp", "Quyet dinh cong nhan tot nghiep so: <soqdtn>, do <nguoikyqdtn> ky ngay <ngaykyqdtn>", "Quyết định công nhận tốt nghiệp số: <soqdtn>, do <nguoikyqdtn> ký ngày <ngaykyqdtn>", -1, -1},
    {"noidung2", "Người ký bằng", "Van bang tot nghiep do <nguoikybang> ky ngay <ngaykybang>", "Văn bằng tốt nghiệp do <nguoikybang> ký ngày <ngaykybang>", -1, -1},
    {"noidung3", "Chuyên ngành", "Chuyen nganh: Khoa hoc may tinh", "Chuyên ngành: Khoa học máy tính", -1, -1},
    {"stt", "Stt", "No"},
    {"sovaoso", "Số vào sổ", "So vao so"},
    {"sohieu", "Số hiệu bằng", "So hieu bang"},
    {"hovaten", "Họ và tên", "Ho va ten"},
    {"ngaysinh", "Ngày sinh", "Date of birth"},
    {"noisinh", "Nơi sinh", "Place of birth"},
    {"gioitinh", "Giới tính", "Gioi tinh"},
    {"dantoc", "Dân tộc", "Dan toc"},
    {"quoctich", "Quốc tịch", "Quoc tich"},
    {"qdhoidong", "QĐ hội đồng chấm LV", "QD hoi dong cham LV"},
    {"ngaybaove", "Ngày bảo vệ", "Ngay bao ve"},
    {"ngaynhan", "Ngày nhận", "Ngay nhan"},
    {"kynhan", "Ký nhận", "Ky nhan"},
    {"ghichu", "Ghi chú", "Note"},
    {"danhsachco", "Danh sách có", "Danh sach co"},
    {"hocvien", "học viên", "students"},
};
// These are the columns of the committee member table only, 9500 wide in all. The wording of the
// decision itself is in the texts below.
const ColumnSeed kQDHDCLVColumns[] = {
    {"stt", "Số thứ tự", 500, 1},
    {"hovaten", "Họ và tên", 3200, 2},
    {"coquan", "Cơ quan công tác", 3000, 3},
    {"chuctrach", "Chức trách trong hội đồng", 1800, 4},
    {"ghichu", "Ghi chú", 1000, 5},
};
// The nullptr in the numbered rows keeps the Vietnamese text equal to the label; it has to be
// written out because the two heights come after it. "quyetdinh" without a number is a key of its
// own, beside "quyetdinh1" to "quyetdinh5".
const TextSeed kQDHDCLVTexts[] = {
    {"so", "Số: . . . . . . . . . /QĐ-SĐH", "No: . . . . . . . . . /QD-SDH"},
    {"veviec", "Về việc thành lập Hội đồng chấm luận văn thạc sĩ", "Ve viec thanh lap Hoi dong cham luan van thac si"},
    {"hieutruong", "Hiệu trưởng", "Hieu truong"},
    {"cancu1", "Căn cứ 1", "Can cu 1", nullptr, 500, 500},
    {"cancu2", "Căn cứ 2", "Can cu 2", nullptr, 500, 500},
    {"cancu3", "Căn cứ 3", "Can cu 3", nullptr, 500, 500},
    {"cancu4", "Căn cứ 4", "Can cu 4", nullptr, 500, 500},
    {"cancu5", "Căn cứ 5", "Can cu 5", nullptr, 500, 500},
    {"cancu6", "Căn cứ 6", "Can cu 6", nullptr, 500, 500},
    {"cancu7", "Căn cứ 7", "Can cu 7", nullptr, 500, 500},
    {"dieu", "Điều", "Dieu"},
    {"quyetdinh1", "Quyết định 1", "Quyet dinh 1", nullptr, 500, 500},
    {"quyetdinh2", "Quyết định 2", "Quyet dinh 2", nullptr, 500, 500},
    {"quyetdinh3", "Quyết định 3", "Quyet dinh 3", nullptr, 500, 500},
    {"quyetdinh4", "Quyết định 4", "Quyet dinh 4", nullptr, 500, 500},
    {"quyetdinh5", "Quyết định 5", "Quyet dinh 5", nullptr, 500, 500},
    {"quyetdinh", "Quyết định", "Quyet dinh"},
    {"detai", "Đề tài", "De tai"},
    {"chuyennganh", "Chuyên ngành", "Chuyen nganh"},
    {"maso", "Mã số", "Ma so"},
    {"dsthanhvien", "Danh sách các thành viên của Hội đồng kèm theo Quyết định này", "Danh sach cac thanh vien cua Hoi dong kem theo Quyet dinh nay"},
    {"dshoidong", "Danh sách hội đồng chấm luận văn thạc sĩ", "Danh sach hoi dong cham luan van thac si"},
    {"noinhan", "Nơi nhận", "Noi nhan"},
    {"noinhan1", "- Như Điều 3;", "- Nhu Dieu 3"},
    {"noinhan2", "- Lưu: VT, ĐT.", "- Luu: VT, DT."},
    {"banhanhkemtheo", "Ban hành kèm theo Quyết định số: . . . . . . . /QĐ-SĐH ngày . . . tháng . . . năm 20 . . . của Hiệu trưởng", "Ban hanh kem theo Quyet dinh so: . . . . . . . /QD-SDH ngay . . . thang . . . nam 20 . . . cua Hieu truong"},
    {"stt", "Stt", "No"},
    {"hovaten", "Họ và tên", "Ho va ten"},
    {"coquan", "Cơ quan công tác", "Co quan cong tac"},
    {"chuctrach", "Chức trách trong Hội đồng", "Chuc trach trong Hoi dong"},
    {"ghichu", "Ghi chú", "Note"},
    {"hoidonggom", "Hội đồng gồm", "Hoi dong gom"},
    {"thanhvien", "thành viên", "thanh vien"},
};
// Most keys match those of kQDHDCLVTexts, but the rows are stored under another report code, so
// the two decisions can be worded separately. The member table's keys are absent because this
// report has no columns; "canbohuongdan" is added for the supervisor.
const TextSeed kQDGDTLVTexts[] = {
    {"so", "Số: . . . . . . . . . /QĐ-SĐH", "No: . . . . . . . . . /QD-SDH"},
    {"veviec", "Về việc giao đề tài luận văn thạc sĩ và phân công cán bộ hướng dẫn", "Ve viec giao de tai luan van thac si va phan cong can bo huong dan"},
    {"hieutruong", "Hiệu trưởng", "Hieu truong"},
    {"cancu1", "Căn cứ 1", "Can cu 1", nullptr, 500, 500},
    {"cancu2", "Căn cứ 2", "Can cu 2", nullptr, 500, 500},
    {"cancu3", "Căn cứ 3", "Can cu 3", nullptr, 500, 500},
    {"cancu4", "Căn cứ 4", "Can cu 4", nullptr, 500, 500},
    {"cancu5", "Căn cứ 5", "Can cu 5", nullptr, 500, 500},
    {"cancu6", "Căn cứ 6", "Can cu 6", nullptr, 500, 500},
    {"cancu7", "Căn cứ 7", "Can cu 7", nullptr, 500, 500},
    {"dieu", "Điều", "Dieu"},
    {"quyetdinh1", "Quyết định 1", "Quyet dinh 1", nullptr, 500, 500},
    {"quyetdinh2", "Quyết định 2", "Quyet dinh 2", nullptr, 500, 500},
    {"quyetdinh3", "Quyết định 3", "Quyet dinh 3", nullptr, 500, 500},
    {"quyetdinh4", "Quyết định 4", "Quyet dinh 4", nullptr, 500, 500},
    {"quyetdinh5", "Quyết định 5", "Quyet dinh 5", nullptr, 500, 500},
    {"quyetdinh", "Quyết định", "Quyet dinh"},
    {"detai", "Đề tài", "De tai"},
    {"chuyennganh", "Chuyên ngành", "Chuyen nganh"},
    {"maso", "Mã số", "Ma so"},
    {"canbohuongdan", "Cán bộ hướng dẫn", "Can bo huong dan"},
    {"noinhan", "Nơi nhận", "Noi nhan"},
    {"noinhan1", "- Như Điều 3;", "- Nhu Dieu 3"},
    {"noinhan2", "- Lưu: VT, ĐT.", "- Luu: VT, DT."},
};
// The widths add up to 15300, the same total as the degree register's, which is also landscape
// with side margins of 13. The thesis title takes the largest share, 5200.
const ColumnSeed kQDGDTLVDSColumns[] = {
    {"stt", "Số thứ tự", 500, 1},
    {"maso", "Mã số", 1300, 2},
    {"hovaten", "Họ và tên", 2600, 3},
    {"lop", "Lớp", 1200, 4},
    {"tendetai", "Tên đề tài", 5200, 5},
    {"canbohuongdan", "Cán bộ hướng dẫn", 3500, 6},
    {"ghichu", "Ghi chú", 1000, 7},
};
// "tieudebosung" has no English text at all, hence the nullptr in third place; its Vietnamese text
// falls back to the label. The keys "danhsachco" and "hocvien" are not in this table because they
// are written separately, from kQDGDTLVDSMoreTexts.
const TextSeed kQDGDTLVDSTexts[] = {
    {"banhanhkemtheo", "Ban hành kèm theo Quyết định số: . . . . . . . /QĐ-SĐH ngày . . . tháng . . . năm 20 . . . của Hiệu trưởng", "Ban hanh kem theo Quyet dinh so: . . . . . . . /QD-SDH ngay . . . thang . . . nam 20 . . . cua Hieu truong"},
    {"tieudebosung", "Tiêu đề bổ sung", nullptr},
    {"stt", "Stt", "No"},
    {"maso", "Mã HV", "Student ID"},
    {"hovaten", "Họ và tên", "Student name"},
    {"lop", "Lớp", "Class"},
    {"tendetai", "Tên đề tài", "Thesis name"},
    {"canbohuongdan", "Cán bộ hướng dẫn", "Can bo huong dan"},
    {"ghichu", "Ghi chú", "Note"},
};
// Written after the block on every run.
const TextSeed kQDGDTLVDSMoreTexts[] = {
    {"danhsachco", "Danh sách có", "Danh sach co"},
    {"hocvien", "học viên", "students"},
};
// Five columns start with width 0: "gioitinh", "lop", "qdhoidong", "canbohuongdan" and
// "ngaybaove". They keep their places in the order, and the remaining eleven widths add up to
// 16000.
const ColumnSeed kQDCNTNDSColumns[] = {
    {"stt", "Số thứ tự", 500, 1},
    {"maso", "Mã số", 1300, 2},
    {"hovaten", "Họ và tên", 2600, 3},
    {"gioitinh", "Giới tính", 0, 4},
    {"ngaysinh", "Ngày sinh", 1300, 5},
    {"noisinh", "Nơi sinh", 1300, 6},
    {"lop", "Lớp", 0, 7},
    {"qdtrungtuyen", "Số, ngày QĐ trúng tuyển", 1500, 8},
    {"qdhoidong", "Số, ngày QĐ hội đồng chấm LV", 0, 9},
    {"tendetai", "Tên đề tài", 3400, 10},
    {"canbohuongdan", "Cán bộ hướng dẫn", 0, 11},
    {"chuyennganh", "Chuyên ngành", 1500, 12},
    {"ngaybaove", "Ngày bảo vệ LV", 0, 13},
    {"diemtbc", "Điểm TBC các môn", 800, 14},
    {"diemluanvan", "Điểm LV", 800, 15},
    {"ghichu", "Ghi chú", 1000, 16},
};
// Every column key of the layout above has a header text here, including the five of width 0, so
// widening one of them later does not leave it without a caption.
const TextSeed kQDCNTNDSTexts[] = {
    {"banhanhkemtheo", "Ban hành kèm theo Quyết định số: . . . . . . . /QĐ-SĐH ngày . . . tháng . . . năm 20 . . . của Hiệu trưởng", "Ban hanh kem theo Quyet dinh so: . . . . . . . /QD-SDH ngay . . . thang . . . nam 20 . . . cua Hieu truong"},
    {"tieudebosung", "Tiêu đề bổ sung", nullptr},
    {"stt", "Stt", "No"},
    {"maso", "Mã HV", "Student ID"},
    {"hovaten", "Họ và tên", "Student name"},
    {"gioitinh", "Giới tính", "Gioi tinh"},
    {"ngaysinh", "Ngày sinh", "Date of birth"},
    {"noisinh", "Nơi sinh", "Place of birth"},
    {"lop", "Lớp", "Class"},
    {"qdtrungtuyen", "Số, ngày QĐ trúng tuyển", "So, ngay QD trung tuyen"},
    {"qdhoidong", "Số, ngày QĐ hội đồng chấm LV", "So, ngay QD hoi dong cham LV"},
    {"tendetai", "Tên đề tài", "Thesis name"},
    {"canbohuongdan", "Cán bộ hướng dẫn", "Can bo huong dan"},
    {"chuyennganh", "Chuyên ngành", "Chuyen nganh"},
    {"ngaybaove", "Ngày bảo vệ LV", "Ngay bao ve LV"},
    {"diemtbc", "Điểm TBC", "Diem TBC"},
    {"diemluanvan", "Điểm LV", "Diem LV"},
    {"ghichu", "Ghi chú", "Note"},
    {"danhsachco", "Danh sách có", "Danh sach co"},
    {"hocvien", "học viên", "students"},
};
// Places 1 to 4 are the heading cells and add up to 8500; places 5 to 10 are the payment table and
// add up to 10000. The two groups are laid out separately, so their widths are not meant to be
// summed together.
const ColumnSeed kQDHDCLVDSColumns[] = {
    {"tieudetrai", "Tiêu đề trái", 1500, 1},
    {"noidungtrai", "Nội dung trái", 3500, 2},
    {"tieudephai", "Tiêu đề phải", 1500, 3},
    {"noidungphai", "Nội dung phải", 2000, 4},
    {"stt", "Số thứ tự", 500, 5},
    {"hovaten", "Họ và tên", 3000, 6},
    {"coquan", "Cơ quan công tác", 2500, 7},
    {"chuctrach", "Chức trách hội đồng", 1500, 8},
    {"sotien", "Số tiền", 1200, 9},
    {"kynhan", "Ký nhận", 1300, 10},
};
// "hocvien" is the caption before the student's name here, while the list reports use the same key
// for the word after the number of students. Keys have a meaning only within their report.
const TextSeed kQDHDCLVDSTexts[] = {
    {"hocvien", "Của học viên", "Student name"},
    {"maso", "Mã số", "Student ID"},
    {"ngaysinh", "Ngày sinh", "Date of birth"},
    {"noisinh", "Nơi sinh", "Place of birth"},
    {"ngaybaove", "Ngày bảo vệ", "Ngay bao ve"},
    {"stt", "Stt", "No"},
    {"hovaten", "Họ và tên", "Ho va ten"},
    {"coquan", "Cơ quan công tác", "Co quan cong tac"},
    {"chuctrach", "Chức trách hội đồng", "Chuc trach hoi dong"},
    {"sotien", "Số tiền", "So tien"},
    {"kynhan", "Ký nhận", "Ky nhan"},
    {"tongcong", "Tổng cộng", "Tong cong"},
    {"vietbangchu", "Viết bằng chữ", "Viet bang chu"},
};

// One field of the master's student grid: its place, the database field, the full name and the
// shorter column heading, passed on to ThemTabCfgHV in this order.
struct MasterColumn {
    int stt;
    const char *fldName;
    const char *tengoi;
    const char *tenCot;
};
// "MaSV" must stay the first entry, because ThemTabCfgHV_Hocvien adjusts that row right after the
// first insertion. Were it further down, the update would run before its row had been added.
// Nationality is not in this list; ThemTabCfg_Quoctich adds it at place 36.
const MasterColumn kMasterColumns[] = {
    {1, "MaSV", "Mã học viên", "Mã HV"},
    {2, "Maso", "Mã HV", "Mã HV"},
    {3, "Holot", "Họ lót", "Họ lót"},
    {4, "Ten", "Tên", "Tên"},
    {5, "Tenthuonggoi", "Tên thường gọi", "Tên thường gọi"},
    {6, "Ngaysinh", "Ngày sinh", "Ngày sinh"},
    {7, "Gioitinh", "Giới nữ", "Nữ"},
    {8, "Noisinh", "Nơi sinh", "Nơi sinh"},
    {9, "Nguyenquan", "Nguyên quán", "Nguyên quán"},
    {10, "Hokhau", "Hộ khẩu", "Hộ khẩu"},
    {11, "MaDT", "Dân tộc", "Dân tộc"},
    {12, "MaTG", "Tôn giáo", "Tôn giáo"},
    {13, "MaDCS", "Diện chính sách", "Diện chính sách"},
    {14, "MaTPGD", "Thành phần gia đình", "Thành phần gia đình"},
    {15, "TrinhdoVH", "Trình độ văn hóa", "Trình độ văn hóa"},
    {16, "TrinhdoNN", "Trình độ ngoại ngữ", "Trình độ ngoại ngữ"},
    {17, "DoanTN", "Ngày vào đoàn", "Ngày vào đoàn"},
    {18, "DangCS", "Ngày vào đảng", "Ngày vào đảng"},
    {19, "DangCSCT", "Ngày vào đảng CT", "Ngày vào đảng CT"},
    {20, "SoCMND", "Số CMND", "Số CMND"},
    {21, "NgaycapCMND", "Ngày cấp CMND", "Ngày cấp CMND"},
    {22, "NoicapCMND", "Nơi cấp CMND", "Nơi cấp CMND"},
    {23, "Diachi", "Địa chỉ liên hệ", "Địa chỉ"},
    {24, "Dienthoai", "Điện thoại", "Điện thoại"},
    {25, "Sotaikhoan", "Số tài khoản", "Số tài khoản"},
    {25, "Email", "Địa chỉ email", "Email"},
    {26, "Coquancongtac", "Cơ quan công tác", "Cơ quan công tác"},
    {27, "Chucvucongtac", "Chức vụ công tác", "Chức vụ công tác"},
    {28, "TruongdaotaoDH", "Trường đào tạo ĐH", "Trường đào tạo ĐH"},
    {29, "NganhdaotaoDH", "Ngành đào tạo ĐH", "Ngành đào tạo ĐH"},
    {30, "HedaotaoDH", "Hệ đào tạo ĐH", "Hệ đào tạo ĐH"},
    {31, "NamtotnghiepDH", "Năm tốt nghiệp ĐH", "Năm tốt nghiệp ĐH"},
    {32, "XeploaitotnghiepDH", "Xếp loại TN ĐH", "Xếp loại TN ĐH"},
    {33, "Ghichu", "Ghi chú", "Ghi chú"},
};

} // namespace

namespace {

// The literals hold accented Vietnamese as UTF-8 bytes, so they are decoded explicitly here
// instead of relying on another conversion. This file therefore has to stay saved as UTF-8.
QString u(const char *s)
{
    return QString::fromUtf8(s);
}

void addOneText(db::Connection &c, const char *maBC, const TextSeed &t)
{
    // The span is a view of the caller's single row and copies nothing, so it is valid only while
    // this call runs.
    ThemNoidungBC(c, maBC, std::span<const TextSeed>(&t, 1));
}

// A lookup table of the catalogue editor with its four rights, unless listed already.
void addCatalogue(db::Connection &c, const char *maDM, const char *tenDM, const char *maND, const char *primaryKey,
                  const char *rightName)
{
    // The catalogue row alone decides: when it exists, the four rights are not looked at either,
    // so a right deleted later is not brought back by another run.
    if (hasRow(c, QStringLiteral("SELECT count(*) FROM Danhmuc WHERE MaDM = ?"), {u(maDM)}))
        return;
    c.exec(QStringLiteral("INSERT INTO Danhmuc (MaDM, TenDM, MaND, PrimaryKey) VALUES (?, ?, ?, ?)"),
           {u(maDM), u(tenDM), u(maND), u(primaryKey)});
    // The right's code is also the stem and the parent of the three others. For the nationality
    // catalogue, DL_QT goes under DL at place 200, and DL_QT_ADD, DL_QT_EDT and DL_QT_DEL go under
    // DL_QT at 201 to 203.
    const QString code = u(maND);
    ThemNoidung(c, code, u(rightName), QStringLiteral("DL"), 200);
    ThemNoidung(c, code + QStringLiteral("_ADD"), QStringLiteral("Thêm"), code, 201);
    ThemNoidung(c, code + QStringLiteral("_EDT"), QStringLiteral("Sửa"), code, 202);
    ThemNoidung(c, code + QStringLiteral("_DEL"), QStringLiteral("Xóa"), code, 203);
}

// A value of the shared settings table, or the default when it has none.
QString setting(db::Connection &c, const QString &section, const QString &name, const QString &def)
{
    const db::Value v = c.scalar(QStringLiteral("SELECT iValue FROM IniString WHERE iSection = ? AND iName = ?"),
                                 {section, name});
    // Only a null result gives the default; there is no test for empty text here.
    return v.isNull() ? def : v.toString();
}

} // namespace

// Fills the grid in table order and then gives the student code its special width. The update is
// not tied to a fresh insertion, so each call sets the width of MaSV back to 0, even if someone
// has changed it.
void ThemTabCfgHV_Hocvien(db::Connection &c)
{
    bool first = true;
    for (const MasterColumn &col : kMasterColumns) {
        ThemTabCfgHV(c, col.stt, u(col.fldName), u(col.tengoi), u(col.tenCot));
        if (first) {
            // The student code is in the set but shown with no width.
            c.exec(QStringLiteral("UPDATE TabCfgHV SET Width = 0, Show = 1 WHERE FldName = ? AND TblName = ?"),
                   {QStringLiteral("MaSV"), QStringLiteral("Sinhvien")});
            // Clearing the flag limits the update to the first pass; its parameters are fixed, so
            // repeating it for the other fields would only run the same statement again.
            first = false;
        }
    }
}

// Adds two texts to a report that must come from elsewhere, as no settings row or column is
// written for it here.
void ThemNoidungBC_BDLHP2_21(db::Connection &c)
{
    static const TextSeed texts[] = {{"hs1", "Hs1", "Hs1"}, {"hs2", "Hs2", "Hs2"}};
    ThemNoidungBC(c, "BDLHP2", texts);
}

void ThemDanhmuc_ChuctrachHD(db::Connection &c)
{
    // The arguments are the catalogue code, its title, the code of its right, its key field and
    // the title of the right, in that order. The same text serves as both titles.
    addCatalogue(c, "ChuctrachHD", "Chức trách hội đồng", "DL_CTHD", "MaCTHD", "Chức trách hội đồng");
}

void ThemNoidung_Detai(db::Connection &c)
{
    // The values are code, title, parent and place. The three rights added under QL in this file
    // take places 16, 17 and 18, so a further one has to avoid these.
    addOneRight(c, {"QL_DETAI", "Đề tài luận văn", "QL", 16});
}

void ThemNoidung_Hoidong(db::Connection &c)
{
    addOneRight(c, {"QL_HOIDONG", "Hội đồng chấm luận văn", "QL", 17});
}

// Gives three existing certificates the word for a master's student. The key is the same in all of
// them, but each report gets its own row and can be reworded alone.
void ThemNoidungBC_Hocvien(db::Connection &c)
{
    static const TextSeed text{"hocvien", "Học viên", "Student"};
    for (const char *code : {"GCN2", "GCN", "GCNTNTT"})
        addOneText(c, code, text);
}

void ThemNoidung_Mienhoc(db::Connection &c)
{
    addOneRight(c, {"QL_MHCD", "Miễn học, chuyển điểm", "QL", 18});
}

// Adds the note column and its header text to three transcripts. The places are fixed numbers and
// no neighbour is moved, unlike in ThemDorongcot_MaHPBangdiem. If that function runs later, it
// pushes the note of BDSVHT and BDSVTN from 12 to 13; run in the other order, the note would be
// placed at 12 among columns already shifted.
void ThemDorongcot_GhichuBangdiem(db::Connection &c)
{
    static const TextSeed text{"ghichu", "Ghi chú", "Note"};
    const struct {
        const char *code;
        int tt;
    } notes[] = {{"BDSVHT", 12}, {"BDSVTN", 12}, {"GCNKQHT", 15}};
    for (const auto &n : notes) {
        ThemDorongcot(c, u(n.code), QStringLiteral("ghichu"), QStringLiteral("Ghi chú"), 1200, n.tt);
        addOneText(c, n.code, text);
    }
}

void ThemMenuSinhvien_Tichluy(db::Connection &c)
{
    // One test covers both languages, because the Vietnamese and English entries share the same
    // page link. If either is found, neither is added. The pattern has no closing wildcard, so the
    // link has to end with the page name.
    if (hasMenu(c, "t_MenuSinhvien", "%Page=xemdiemtichluy"))
        return;
    const QString page = QStringLiteral("Sinhvien.aspx?Page=xemdiemtichluy");
    ThemMenuSinhvien(c, QStringLiteral("Kết quả tích lũy"), page, 3, 5, QStringLiteral("VN"));
    ThemMenuSinhvien(c, QStringLiteral("Cumulative results"), page, 3, 5, QStringLiteral("EN"));
}

// Reorganises the exam rights: drops QL_TCNT, retitles QL_PT, moves TK_XETHP under it as
// QL_PT_XETHP and adds the right of postponed exams. A second run finds the old code gone and the
// new one present, so the move changes nothing more.
void DoiNoidung_Phongthi(db::Connection &c)
{
    const QString oldCode = QStringLiteral("TK_XETHP");
    const QString newCode = QStringLiteral("QL_PT_XETHP");
    // The grants go before the item they refer to, so no Rights row is left pointing at a code
    // that no longer exists.
    c.exec(QStringLiteral("DELETE FROM Rights WHERE MaND = ?"), {QStringLiteral("QL_TCNT")});
    c.exec(QStringLiteral("DELETE FROM Noidung WHERE MaND = ?"), {QStringLiteral("QL_TCNT")});
    c.exec(QStringLiteral("UPDATE Noidung SET Noidung = ? WHERE MaND = ?"),
           {QStringLiteral("Thi kết thúc học phần"), QStringLiteral("QL_PT")});

    // The exam-eligibility right moves into the exam group under its new code,
    // first among its siblings. The item is copied and the old one dropped
    // (rather than renamed in place) so that Rights rows can follow it whatever
    // their key to Noidung does; a new code that is there already wins.
    if (hasRight(c, oldCode) && !hasRight(c, newCode))
        c.exec(QStringLiteral("INSERT INTO Noidung (MaND, Noidung, MaNDcha, TT) "
                              "SELECT ?, Noidung, ?, -2 FROM Noidung WHERE MaND = ?"),
               {newCode, QStringLiteral("QL_PT"), oldCode});
    // Tested again because the new item may have been there already or just been copied. If
    // neither code exists, nothing is moved or deleted. Example: A holds the old right and has the
    // new one with Ok = 0, B has only the old row. A's new row becomes 1, B's row is recoded, and
    // A's leftover old row is then deleted.
    if (hasRight(c, newCode)) {
        // Every account that held the old right holds the new one.
        c.exec(QStringLiteral("UPDATE Rights SET Ok = 1 WHERE MaND = ? AND (Ok IS NULL OR Ok <> 1) AND MaUser IN "
                              "(SELECT MaUser FROM Rights WHERE MaND = ? AND Ok = 1)"),
               {newCode, oldCode});
        // Recodes the rows of accounts that have none for the new code, keeping their Ok value as
        // it is. Leaving out the others prevents two rows for the same account and right.
        c.exec(QStringLiteral("UPDATE Rights SET MaND = ? WHERE MaND = ? AND MaUser NOT IN "
                              "(SELECT MaUser FROM Rights WHERE MaND = ?)"),
               {newCode, oldCode, newCode});
        // What still has the old code belongs to accounts that already had a row for the new one,
        // and their grant was carried over above. Deleting earlier would lose grants, and the item
        // itself can go only after these rows.
        c.exec(QStringLiteral("DELETE FROM Rights WHERE MaND = ?"), {oldCode});
        c.exec(QStringLiteral("DELETE FROM Noidung WHERE MaND = ?"), {oldCode});
    }

    // Place -1 puts this right directly after the moved one, which was inserted at -2. It stands
    // outside the block above, so it is added whether or not there was anything to move.
    ThemNoidung(c, QStringLiteral("QL_PT_HOANTHI"), QStringLiteral("Hoãn thi"), QStringLiteral("QL_PT"), -1);
}

void ThemBaocao_BDSVTNTHS(db::Connection &c)
{
    // The renaming below happens only when the report has just been added, so names edited
    // afterwards survive later runs.
    if (!addReport(c, kBDSVTNTHS, kBDSVTNTHSColumns, kBDSVTNTHSTexts))
        return;
    // With the master's transcripts in the list, these four get names of the same pattern, which
    // differ from the new ones by the missing master's suffix.
    const struct {
        const char *code;
        const char *name;
    } names[] = {
        {"BDSVHK", "Bảng điểm cá nhân học kỳ"},
        {"BDSVHT", "Bảng điểm cá nhân học tập"},
        {"BDSVNH", "Bảng điểm cá nhân năm học"},
        {"BDSVTN", "Bảng điểm cá nhân tốt nghiệp"},
    };
    for (const auto &n : names)
        c.exec(QStringLiteral("UPDATE Baocao SET TenBC = ? WHERE MaBC = ?"), {u(n.name), u(n.code)});
    // A report's right carries its name too, under the report code with the prefix BC_, for
    // example BC_BDSVHK. Both tables have to be updated, or the report and its right would show
    // different names.
    for (const auto &n : names)
        c.exec(QStringLiteral("UPDATE Noidung SET Noidung = ? WHERE MaND = ?"),
               {u(n.name), QStringLiteral("BC_") + u(n.code)});
}

void ThemHocphan_Luanvan(db::Connection &c)
{
    // The course code is the only test, so an existing course 3000 is left as it is, whatever its
    // name.
    if (hasRow(c, QStringLiteral("SELECT count(*) FROM Hocphan WHERE MaHP = ?"), {QStringLiteral("3000")}))
        return;
    const QString name = QStringLiteral("Luận văn thạc sĩ");
    const QString shortName = QStringLiteral("Luận văn");
    // The Vietnamese name is written twice, to the general columns and to the VN ones, and
    // "Thesis" serves as both the full and the short English name. The parameters must follow the
    // column list.
    c.exec(QStringLiteral("INSERT INTO Hocphan (MaHP, Hocphan, Viettat, HocphanEN, ViettatEN, HocphanVN, "
                          "ViettatVN) VALUES (?, ?, ?, ?, ?, ?, ?)"),
           {QStringLiteral("3000"), name, shortName, QStringLiteral("Thesis"), QStringLiteral("Thesis"), name,
                      shortName});
}

// Inserts the course code column into the middle of four transcripts, with width 0 so that the
// printed layout does not change until someone widens it.
void ThemDorongcot_MaHPBangdiem(db::Connection &c)
{
    static const TextSeed text{"mahp", "Mã HP", "Subject ID"};
    const struct {
        const char *code;
        int tt;
    } reports[] = {{"BDSVTN", 7}, {"BDSVHT", 7}, {"BDSVNH", 8}, {"BDSVHK", 8}};
    for (const auto &r : reports) {
        const QString code = u(r.code);
        // This test is what makes the function repeatable: without it, each run would shift the
        // columns by one more place. It also skips the text, which is therefore added only
        // together with the column.
        if (hasReportColumn(c, code, QStringLiteral("mahp")))
            continue;
        // Opens a gap before the insertion. For BDSVTN, columns at 7, 8 and 9 move to 8, 9 and 10,
        // and place 7 becomes free. Done after the insertion, the shift would move the new column
        // as well.
        c.exec(QStringLiteral("UPDATE Dorongcot SET TT = TT + 1 WHERE MaBC = ? AND TT >= ?"), {code, r.tt});
        ThemDorongcot(c, code, QStringLiteral("mahp"), QStringLiteral("Mã học phần"), 0, r.tt);
        addOneText(c, r.code, text);
    }
}

void ThemBaocao_BDSVHTTHS(db::Connection &c)
{
    addReport(c, kBDSVHTTHS, kMasterTranscriptColumns, kBDSVHTTHSTexts);
}

void ThemMenuAdmin_Slider(db::Connection &c)
{
    // The closing wildcard also finds a link with further parameters after the page name, so such
    // an entry is not doubled.
    if (!hasMenu(c, "t_MenuAdmin", "%Page=slider_edit%"))
        ThemMenuAdmin(c, QStringLiteral("Slider"), QStringLiteral("Admin.aspx?Page=slider_edit"), 11, 5);
}

// Carries certificate wording from the shared settings into the report texts, so that what a
// school has already entered there is kept. The settings are only read, not removed, and the
// defaults in the table apply where a value is missing.
void ChepNoidungBC_IniString(db::Connection &c)
{
    // Each row names the target (report, key, label), the source section with its four setting
    // names, and the default texts and height. One default height serves both languages.
    const struct {
        const char *code, *key, *label, *section;
        const char *vnName, *enName, *heightName, *heightENName;
        const char *vn, *en;
        int height;
    } rows[] = {
        {"GCN", "noidung", "Nội dung chứng nhận", "GiayCN", "txtNoidung", "txtNoidungEN", "txtChieucao",
         "txtChieucaoEN", "Hiện đang là sinh viên lớp <lop> . . .", "Hien dang la sinh vien lop <lop> . . .", 1000},
        {"GCN2", "noidung1", "Nội dung trước thông tin sinh viên", "GiayCN2", "txtNoidung1", "txtNoidung1EN",
         "txtChieucao1", "txtChieucao1EN", "Chứng nhận sinh viên có tên sau đây . . .",
         "Chung nhan sinh vien co ten sau day . . .", 1000},
        {"GCN2", "noidung2", "Nội dung sau thông tin sinh viên", "GiayCN2", "txtNoidung2", "txtNoidung2EN",
         "txtChieucao2", "txtChieucao2EN", "Ghi chú . . .", "Ghi chu . . .", 500},
        {"GCNTNTT", "noidung1", "Nội dung sau thông tin sinh viên", "GiayCNTNTT", "txtNoidung1", "txtNoidung1EN",
         "txtChieucao1", "txtChieucao1EN", "Đã được công nhận tốt nghiệp . . .", "Da duoc cong nhan tot nghiep . . .",
         600},
        {"GCNTNTT", "noidung2", "Nội dung sau xếp loại tốt nghiệp", "GiayCNTNTT", "txtNoidung2", "txtNoidung2EN",
         "txtChieucao2", "txtChieucao2EN", "Giấy chứng nhận có giá trị trong vòng 3 tháng kể từ ngày ký",
         "Giay chung nhan co gia tri trong vong 3 thang ke tu ngay ky", 600},
    };
    for (const auto &r : rows) {
        const QString section = u(r.section);
        // Settings are read as text, so the default height is needed as a string here and as a
        // number for heightSetting. With nothing stored for "noidung2" of GCN2, both heights start
        // from "500" with 500 as the fallback number, and the texts are the two defaults of that
        // row.
        const QString def = QString::number(r.height);
        const QString vn = setting(c, section, u(r.vnName), u(r.vn));
        const QString en = setting(c, section, u(r.enName), u(r.en));
        const int h = heightSetting(setting(c, section, u(r.heightName), def), r.height);
        const int hEN = heightSetting(setting(c, section, u(r.heightENName), def), r.height);
        ThemNoidungBC(c, u(r.code), u(r.key), u(r.label), vn, en, h, hEN);
    }
}

void ThemBaocao_QDHDCLV(db::Connection &c)
{
    addReport(c, kQDHDCLV, kQDHDCLVColumns, kQDHDCLVTexts);
}

void ThemTabCfgGV_Coquancongtac(db::Connection &c)
{
    // Adds the workplace to the teacher grid at place 39; the student grid gets a field of the
    // same name through kMasterColumns.
    ThemTabCfgGV(c, 39, QStringLiteral("Coquancongtac"), QStringLiteral("Cơ quan công tác"));
}

void ThemBaocao_GCNTNTHS(db::Connection &c)
{
    addReport(c, kGCNTNTHS, kGCNTNTHSColumns, kGCNTNTHSTexts);
}

// Adds the number line to the three general certificates. Its ending differs from the one in
// kGCNTNTHSTexts, which is why the master's certificate is not in this list.
void ThemNoidungBC_SoChungnhan(db::Connection &c)
{
    static const TextSeed text{"so", "Số: . . . . . . . . . /CN-ĐH", "No: . . . . . . . . . /CN-DH"};
    for (const char *code : {"GCN", "GCN2", "GCNTNTT"})
        addOneText(c, code, text);
}

void ThemBaocao_QDGDTLV(db::Connection &c)
{
    // The empty braces stand for no columns: this decision is running text, and its table is the
    // separate report QDGDTLVDS.
    addReport(c, kQDGDTLV, {}, kQDGDTLVTexts);
}

void ThemBaocao_QDGDTLVDS(db::Connection &c)
{
    addReport(c, kQDGDTLVDS, kQDGDTLVDSColumns, kQDGDTLVDSTexts);
}

// Kept apart from ThemBaocao_QDGDTLVDS, so these two texts also reach a database in which that
// report already exists.
void ThemNoidungBC_QDGDTLVDS_21(db::Connection &c)
{
    ThemNoidungBC(c, "QDGDTLVDS", kQDGDTLVDSMoreTexts);
}

void ThemDanhmuc_Ngaynghile(db::Connection &c)
{
    addCatalogue(c, "Ngaynghile", "Ngày nghỉ lễ", "DL_NNL", "MaNNL", "Ngày nghỉ lễ");
}

void ThemNoidung_XetBaove(db::Connection &c)
{
    addOneRight(c, {"TK_XETBVLV", "Xét điều kiện bảo vệ luận văn", "TK", 8});
}

void ThemBaocao_QDCNTNDS(db::Connection &c)
{
    addReport(c, kQDCNTNDS, kQDCNTNDSColumns, kQDCNTNDSTexts);
}

// Nationality goes into two column sets: the general one without a place number, and the master's
// at place 36, behind the last place, 33, of kMasterColumns. The field MaQT is the key of the
// catalogue that ThemDanhmuc_Quoctich registers.
void ThemTabCfg_Quoctich(db::Connection &c)
{
    ThemTabCfg(c, QStringLiteral("MaQT"), QStringLiteral("Quốc tịch"));
    ThemTabCfgHV(c, 36, QStringLiteral("MaQT"), QStringLiteral("Quốc tịch"), QStringLiteral("Quốc tịch"));
}

void ThemDanhmuc_Quoctich(db::Connection &c)
{
    addCatalogue(c, "Quoctich", "Quốc tịch", "DL_QT", "MaQT", "Quốc tịch");
}

// An update without a condition on the old name: every call sets this title again, and nothing
// happens when the report does not exist. The master's register has the same name with a suffix.
void DoiTenBaocao_DSBTN(db::Connection &c)
{
    c.exec(QStringLiteral("UPDATE Baocao SET TenBC = ? WHERE MaBC = ?"),
           {QStringLiteral("Sổ cấp bằng tốt nghiệp"), QStringLiteral("DSBTN")});
}

void ThemBaocao_DSBTNTHS(db::Connection &c)
{
    addReport(c, kDSBTNTHS, kDSBTNTHSColumns, kDSBTNTHSTexts);
}

void ThemBaocao_QDHDCLVDS(db::Connection &c)
{
    // The committee's payment list has its own settings, columns and texts, so adding it does not
    // depend on the decision report QDHDCLV being present.
    addReport(c, kQDHDCLVDS, kQDHDCLVDSColumns, kQDHDCLVDSTexts);
}

} // namespace seed
