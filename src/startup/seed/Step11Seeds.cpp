/*
 * Writes the report settings, columns, texts, rights, menu entries and record-column captions of a
 * series of upgrade steps, one function to a step, all on the connection the caller passes in. The
 * constant tables hold the rows, and the functions hand them to the shared seeding helpers or run
 * small SQL statements of their own. Later steps build on rows of earlier ones: the new transcript
 * layout replaces or shifts columns seeded before, and the weeks column fills a place left free
 * for it. Where a step moves or deletes rows, it first looks for a key that tells whether that was
 * already done.
 */
#include "startup/UpgradeSeeds.h"

#include "shared/Profile.h"
#include "startup/seed/modSeed.h"

namespace seed {

using namespace modSeed;

namespace {

// Settings rows: code, name, title, landscape, row height, header height,
// margins (left, right, top, bottom), order of the report's right.
const ReportSeed kKQDKH{"KQDKH", "Kết quả đăng ký học", "Kết quả đăng ký học", 0, 300, 600, 6, 6, 6, 6, 16};
const ReportSeed kBDSVTN{"BDSVTN", "Bảng điểm sinh viên tốt nghiệp", "Bảng điểm tốt nghiệp", 0, 300, 600, 6, 6, 6, 6, 17};
const ReportSeed kBDSVHT{"BDSVHT", "Bảng điểm sinh viên học tập", "Bảng điểm học tập", 0, 300, 600, 6, 6, 6, 6, 18};
const ReportSeed kBDSVHK{"BDSVHK", "Bảng điểm sinh viên học kỳ", "Bảng điểm học tập", 0, 300, 600, 6, 6, 6, 6, 19};
const ReportSeed kGCN{"GCN", "Giấy chứng nhận", "Giấy chứng nhận", 0, 300, 300, 13, 13, 9, 9, 20};
const ReportSeed kDSTHIGD1{"DSTHIGD1", "Danh sách thi, ghi điểm (Hệ số bất kỳ)", "Danh sách thi, ghi điểm", 0, 300, 300, 13, 13, 9, 9, 21};
const ReportSeed kGCN2{"GCN2", "Giấy chứng nhận 2", "Giấy chứng nhận", 0, 300, 300, 13, 13, 9, 9, 22};
const ReportSeed kGCNTNTT{"GCNTNTT", "Giấy chứng nhận tốt nghiệp tạm thời", "Giấy chứng nhận tốt nghiệp", 0, 300, 300, 13, 13, 9, 9, 23};
const ReportSeed kGCNKQHT{"GCNKQHT", "Giấy chứng nhận kết quả học tập", "Giấy chứng nhận kết quả học tập", 0, 300, 600, 13, 13, 9, 9, 24};
const ReportSeed kTUIDETHI{"TUIDETHI", "Nhãn túi đựng đề thi", "Túi đựng đề thi", 0, 360, 360, 13, 13, 9, 9, 25};
// Has the same right order, 25, as TUIDETHI above; the numbers in this table are not unique.
const ReportSeed kTUIBAITHI{"TUIBAITHI", "Nhãn túi đựng bài thi", "Túi đựng bài thi", 0, 360, 360, 13, 13, 9, 9, 25};
const ReportSeed kBTKHK{"BTKHK", "Bảng tổng kết học kỳ", "Bảng tổng kết", 0, 360, 1360, 13, 13, 9, 9, 26};
const ReportSeed kBTKTL{"BTKTL", "Bảng tổng kết tích lũy", "Bảng tổng kết tích lũy", 0, 360, 1360, 13, 13, 9, 9, 27};
const ReportSeed kBTKNH{"BTKNH", "Bảng tổng kết năm học", "Bảng tổng kết", 0, 360, 1360, 13, 13, 9, 9, 28};
// The one report of this table with landscape set to 1.
const ReportSeed kPLHDGD{"PLHDGD", "Phụ lục hợp đồng giảng dạy", "Phụ lục hợp đồng giảng dạy", 1, 360, 600, 13, 13, 9, 9, 29};
// Shares right order 19 with BDSVHK, the semester transcript whose column set it follows.
const ReportSeed kBDSVNH{"BDSVNH", "Bảng điểm sinh viên năm học", "Bảng điểm học tập", 0, 300, 600, 6, 6, 6, 6, 19};

// Report columns: key, caption, width, order.
const ColumnSeed kKQDKHColumns[] = {
    {"stt", "Số thứ tự", 400, 1},
    {"malhp", "Mã lớp học phần", 1500, 2},
    {"tenlhp", "Tên lớp học phần", 1000, 3},
    {"hocphan", "Học phần", 3000, 4},
    {"giaovien", "Giáo viên", 2000, 5},
    {"sotc", "Số tín chỉ", 600, 6},
    {"tkb", "Thời khóa biểu", 1500, 7},
    // Place 8 is the weeks column a later step adds: every column has a place of its own.
    {"hocphi", "Học phí", 1000, 9},
    {"ghichu", "Ghi chú", 600, 10},
};
// First layout of both BDSVTN and BDSVHT. Its key "hocky" is what newTranscriptLayout looks for,
// so renaming or dropping it here would leave a newly seeded report in this layout for good.
const ColumnSeed kTranscriptOldColumns[] = {
    {"stt", "Số thứ tự", 400, 1},
    {"hocky", "Học kỳ", 500, 2},
    {"hocphan", "Tên học phần", 3000, 3},
    {"sotc", "Số tín chỉ", 500, 4},
    {"diem10", "Điểm thang 10", 500, 5},
    {"diemchu", "Điểm chữ", 500, 6},
    {"diem4", "Điểm thang 4", 500, 7},
};
// Replaces kTranscriptOldColumns. Places 1 to 4 are the header block and 5 to 11 the grade table,
// with "nam" where the old set had "hocky". The key "hocky" must not come back here, or the layout
// step would delete and rebuild the columns on every run.
const ColumnSeed kTranscriptNewColumns[] = {
    {"tieudetrai", "Tiêu đề trái", 1800, 1},
    {"noidungtrai", "Nội dung trái", 3800, 2},
    {"tieudephai", "Tiêu đề phải", 1800, 3},
    {"noidungphai", "Nội dung phải", 2400, 4},
    {"stt", "Số thứ tự", 500, 5},
    {"nam", "Năm thứ", 700, 6},
    {"hocphan", "Tên học phần", 5000, 7},
    {"sotc", "Số tín chỉ", 900, 8},
    {"diem10", "Điểm thang 10", 900, 9},
    {"diemchu", "Điểm chữ", 900, 10},
    {"diem4", "Điểm thang 4", 900, 11},
};
// Numbered from 1 as first seeded; ThemDorongcot_BangdiemMoi later adds 4 to each place, so "stt"
// goes from 1 to 5 and "ghichu" from 13 to 17.
const ColumnSeed kBDSVHKColumns[] = {
    {"stt", "Số thứ tự", 400, 1},
    {"malhp", "Mã lớp học phần", 1500, 2},
    {"tenlhp", "Tên lớp học phần", 1000, 3},
    {"hocphan", "Học phần", 3500, 4},
    {"sotc", "Số tín chỉ", 500, 5},
    {"dhp10l1", "ĐHP L1 thang 10", 500, 6},
    {"dhpchul1", "ĐHP L1 chữ", 500, 7},
    {"dhp4l1", "ĐHP L1 thang 4", 500, 8},
    {"dhp10", "ĐHP thang 10", 500, 9},
    {"dhpchu", "ĐHP chữ", 500, 10},
    {"dhp4", "ĐHP thang 4", 500, 11},
    {"dkmoi", "Đăng ký mới", 600, 12},
    {"ghichu", "Ghi chú", 500, 13},
};
// Takes places 1 to 4 after the BDSVHK columns have moved up. The number of rows here and the 4 in
// that shift must stay equal, or places collide or a gap opens.
const ColumnSeed kBDSVHKHeaderColumns[] = {
    {"tieudetrai", "Tiêu đề trái", 1800, 1},
    {"noidungtrai", "Nội dung trái", 3800, 2},
    {"tieudephai", "Tiêu đề phải", 1800, 3},
    {"noidungphai", "Nội dung phải", 2400, 4},
};
// The same result as BDSVHK after its shift, written out at once: the header block at 1 to 4, then
// the thirteen table columns at 5 to 17 with the same widths. A caption or width changed in one
// set has to be changed in the other to keep the two alike.
const ColumnSeed kBDSVNHColumns[] = {
    {"tieudetrai", "Tiêu đề trái", 1800, 1},
    {"noidungtrai", "Nội dung trái", 3800, 2},
    {"tieudephai", "Tiêu đề phải", 1800, 3},
    {"noidungphai", "Nội dung phải", 2400, 4},
    {"stt", "Số thứ tự", 400, 5},
    {"malhp", "Mã lớp học phần", 1500, 6},
    {"tenlhp", "Tên lớp học phần", 1000, 7},
    {"hocphan", "Học phần", 3500, 8},
    {"sotc", "Số tín chỉ", 500, 9},
    {"dhp10l1", "ĐHP L1 thang 10", 500, 10},
    {"dhpchul1", "ĐHP L1 chữ", 500, 11},
    {"dhp4l1", "ĐHP L1 thang 4", 500, 12},
    {"dhp10", "ĐHP thang 10", 500, 13},
    {"dhpchu", "ĐHP chữ", 500, 14},
    {"dhp4", "ĐHP thang 4", 500, 15},
    {"dkmoi", "Đăng ký mới", 600, 16},
    {"ghichu", "Ghi chú", 500, 17},
};
const ColumnSeed kGCNColumns[] = {
    {"tieudetrai", "Tiêu đề trái", 1500, 1},
    {"noidungtrai", "Nội dung trái", 3000, 2},
    {"tieudephai", "Tiêu đề phải", 1500, 3},
    {"noidungphai", "Nội dung phải", 2300, 4},
};
const ColumnSeed kDSTHIGD1Columns[] = {
    {"stt", "Số thứ tự", 400, 1},
    {"maso", "Mã số", 1000, 2},
    {"holot", "Họ lót", 2100, 3},
    {"ten", "Tên", 900, 4},
    {"ngaysinh", "Ngày sinh", 1200, 5},
    {"lop", "Lớp", 900, 6},
    {"soto", "Số tờ giấy thi (số đề)", 600, 7},
    {"kyten", "Ký tên", 1000, 8},
    {"dktra", "Điểm kiểm tra", 600, 9},
    {"dthi", "Điểm thi", 600, 10},
    {"dhp", "Điểm học phần", 600, 11},
    {"ghichu", "Ghi chú", 700, 12},
};
const ColumnSeed kGCN2Columns[] = {
    {"tieude", "Tiêu đề", 2000, 1},
    {"noidung", "Nội dung", 3500, 2},
};
const ColumnSeed kGCNTNTTColumns[] = {
    {"tieudetrai", "Tiêu đề trái", 1800, 1},
    {"noidungtrai", "Nội dung trái", 3000, 2},
    {"tieudephai", "Tiêu đề phải", 1800, 3},
    {"noidungphai", "Nội dung phải", 2400, 4},
    {"dtbtn", "Điểm trung bình chung", 2600, 5},
    {"xeploaitn", "Xếp loại tốt nghiệp", 2300, 6},
    {"quyetdinhtn", "Quyết định tốt nghiệp", 2600, 7},
};
// Joins two other sets: places 1 to 7 have the keys of kGCNTNTTColumns, with a wider "noidungtrai"
// (3800 against 3000), and places 8 to 14 are the grade table of kTranscriptNewColumns, which
// stands at 5 to 11 there.
const ColumnSeed kGCNKQHTColumns[] = {
    {"tieudetrai", "Tiêu đề trái", 1800, 1},
    {"noidungtrai", "Nội dung trái", 3800, 2},
    {"tieudephai", "Tiêu đề phải", 1800, 3},
    {"noidungphai", "Nội dung phải", 2400, 4},
    {"dtbtn", "Điểm trung bình chung", 2600, 5},
    {"xeploaitn", "Xếp loại tốt nghiệp", 2300, 6},
    {"quyetdinhtn", "Quyết định tốt nghiệp", 2600, 7},
    {"stt", "Số thứ tự", 500, 8},
    {"nam", "Năm thứ", 700, 9},
    {"hocphan", "Tên học phần", 5000, 10},
    {"sotc", "Số tín chỉ", 900, 11},
    {"diem10", "Điểm thang 10", 900, 12},
    {"diemchu", "Điểm chữ", 900, 13},
    {"diem4", "Điểm thang 4", 900, 14},
};
const ColumnSeed kTUIDETHIColumns[] = {
    {"tieudetrai", "Tiêu đề trái", 1500, 1},
    {"noidungtrai", "Nội dung trái", 2500, 2},
    {"tieudephai", "Tiêu đề phải", 1500, 3},
    {"noidungphai", "Nội dung phải", 2000, 4},
};
// The four columns of kTUIDETHIColumns with the same widths, and "tieude" added at place 5.
const ColumnSeed kTUIBAITHIColumns[] = {
    {"tieudetrai", "Tiêu đề trái", 1500, 1},
    {"noidungtrai", "Nội dung trái", 2500, 2},
    {"tieudephai", "Tiêu đề phải", 1500, 3},
    {"noidungphai", "Nội dung phải", 2000, 4},
    {"tieude", "Tiêu đề", 2000, 5},
};
// Seeded under two report codes, BTKHK and BTKNH, so an edit here changes what both get.
const ColumnSeed kBTKHKColumns[] = {
    {"stt", "Số thứ tự", 500, 1},
    {"maso", "Mã số sinh viên", 1000, 2},
    {"holot", "Họ lót", 2100, 3},
    {"ten", "Tên", 900, 4},
    {"ngaysinh", "Ngày sinh", 1200, 5},
    {"lop", "Lớp sinh hoạt", 1000, 6},
    {"diemhp", "Điểm học phần", 700, 7},
    {"sotcdangky", "Số tín chỉ đăng ký", 700, 8},
    {"sotcmoi", "Số tín chỉ mới", 700, 9},
    {"dtb", "Điểm trung bình", 700, 10},
    {"xeploai", "Xếp loại", 1200, 11},
    {"dtbtichluy", "Điểm trung bình tích lũy", 700, 12},
    {"kqrenluyen", "Kết quả rèn luyện", 1200, 13},
    {"khenthuong", "Khen thưởng", 1500, 14},
    {"kyluat", "Kỷ luật", 1500, 15},
    {"ghichu", "Ghi chú", 1000, 16},
};
const ColumnSeed kBTKTLColumns[] = {
    {"stt", "Số thứ tự", 500, 1},
    {"maso", "Mã số sinh viên", 1000, 2},
    {"holot", "Họ lót", 2100, 3},
    {"ten", "Tên", 900, 4},
    {"ngaysinh", "Ngày sinh", 1200, 5},
    {"lop", "Lớp sinh hoạt", 1000, 6},
    {"diemhp", "Điểm học phần", 700, 7},
    {"dtbtichluy", "Điểm trung bình tích lũy", 700, 8},
    {"xeploai", "Xếp loại", 1200, 9},
    {"sotctichluy", "Số tín chỉ tích lũy", 700, 10},
    {"kqrenluyen", "Kết quả rèn luyện", 1200, 11},
    {"ghichu", "Ghi chú", 1000, 12},
};
const ColumnSeed kPLHDGDColumns[] = {
    {"stt", "Số thứ tự", 500, 1},
    {"malhp", "Mã lớp học phần", 1400, 2},
    {"tenlhp", "Lớp", 1100, 3},
    {"hocphan", "Học phần", 2000, 4},
    {"sosinhvien", "Số sinh viên", 600, 5},
    {"thoikhoabieu", "Thời khóa biểu", 1400, 6},
    {"tuanhoc", "Tuần học", 1000, 7},
    {"sobuoi", "Số buổi", 600, 8},
    {"tungay", "Từ ngày", 1200, 9},
    {"denngay", "Đến ngày", 1200, 10},
    {"sotc", "Số tín chỉ", 600, 11},
    {"sotiet", "Số tiết", 600, 12},
    {"dongia", "Đơn giá", 900, 13},
    {"heso", "Hệ số", 600, 14},
    {"thanhtien", "Thành tiền", 1200, 15},
    {"ghichu", "Ghi chú", 600, 16},
};
// Texts that go with the new layout. The layout step deletes only columns, so these five keys join
// the texts the report already has instead of replacing them.
const TextSeed kTranscriptNewTexts[] = {
    {"nam", "Năm thứ", "Year"},
    {"masv", "Mã số SV", "Student ID"},
    {"so", "Số: . . . . . . . . . /KQHT", "No: . . . . . . . . . /KQHT"},
    {"diem10", "10", "10 Grading"},
    {"diem4", "4", "4 Grading"},
};
// Differs from kTranscriptNewTexts in two ways: there is no "nam", as the BDSVHK columns have
// none, and the number line ends in KQHK.
const TextSeed kBDSVHKNewTexts[] = {
    {"masv", "Mã số SV", "Student ID"},
    {"so", "Số: . . . . . . . . . /KQHK", "No: . . . . . . . . . /KQHK"},
    {"diem10", "10", "10 Grading"},
    {"diem4", "4", "4 Grading"},
};
const TextSeed kTUIDETHITexts[] = {
    {"hocphan", "Học phần", "Subject"},
    {"phongthi", "Phòng thi", "Exam room"},
    {"giaovien", "Giáo viên", "Lecturer"},
    {"ngaythi", "Ngày thi", "Exam date"},
    {"giothi", "Giờ thi", "Exam time"},
    {"phong", "Phòng", "Room"},
    {"thoigian", "Thời gian", "Duration"},
    {"phut", "phút", "minutes"},
    {"huongdan", "Hướng dẫn làm bài", "Instruction for final exam"},
    {"tailieu", "Sử dụng tài liệu", "Materials allowed"},
    {"tudien", "Từ điển", "Hard-copy dictionary"},
    {"tudiendienthu", "Từ điển điện tử", "Electronic dictionary"},
    {"yeucaukhac", "Yêu cầu khác", "Other requests"},
    {"co", "Có", "Yes"},
    {"khong", "Không", "No"},
};
const TextSeed kTUIBAITHITexts[] = {
    {"hocphan", "Học phần", "Subject"},
    {"phongthi", "Phòng thi", "Exam room"},
    {"ngaythi", "Ngày thi", "Exam date"},
    {"giothi", "Giờ thi", "Exam time"},
    {"phong", "Phòng", "Room"},
    {"thoigian", "Thời gian", "Duration"},
    {"phut", "phút", "minutes"},
    {"sobaithi", "Số bài thi", "Paper"},
    {"sotogiaythi", "Số tờ giấy thi", "Sheet"},
    {"canbocoithi", "Cán bộ coi thi", "Proctor"},
    {"giaovienchamthi", "Giáo viên chấm thi", "Examiner"},
    {"ghichu", "Ghi chú", "Note"},
    {"thoihan", "Thời hạn nộp", "Deadline"},
};
// Also seeded for BTKNH. Keys do not match the columns one to one: the single text "hovaten"
// stands beside the two columns "holot" and "ten", and "lan1", "lan2" and "khongxl" have no column
// at all.
const TextSeed kBTKHKTexts[] = {
    {"hocphan", "Học phần", "Subject"},
    {"stt", "Stt", "No"},
    {"maso", "Mã số", "ID"},
    {"hovaten", "Họ và tên", "Full name"},
    {"ngaysinh", "Ngày sinh", "DOB"},
    {"lop", "Lớp", "Class"},
    {"noisinh", "Nơi sinh", "POB"},
    {"sotcdangky", "Số TC đăng ký", "Register credit"},
    {"sotcmoi", "Số TC mới", "New credit"},
    {"dtb", "ĐTB", "Aver"},
    {"xeploai", "Xếp loại", "Classification"},
    {"dtbtichluy", "ĐTB tích lũy", "DTB tich luy"},
    {"kqrenluyen", "Kết quả rèn luyện", "Training results"},
    {"khenthuong", "Khen thưởng", "Bonus"},
    {"kyluat", "Kỷ luật", "Discipline"},
    {"ghichu", "Ghi chú", "Note"},
    {"lan1", "Lần 1", "1st"},
    {"lan2", "Lần 2", "2nd"},
    {"khongxl", "Không XL", "Unknown"},
};
const TextSeed kBTKTLTexts[] = {
    {"stt", "Stt", "No"},
    {"maso", "Mã số", "ID"},
    {"hovaten", "Họ và tên", "Full name"},
    {"ngaysinh", "Ngày sinh", "DOB"},
    {"lop", "Lớp", "Class"},
    {"dtbtichluy", "ĐTB tích lũy", "DTB tich luy"},
    {"xeploai", "Xếp loại", "Classification"},
    {"sotctichluy", "Số TC tích lũy", "Tich luy credit"},
    {"kqrenluyen", "Kết quả rèn luyện", "Training results"},
    {"ghichu", "Ghi chú", "Note"},
    {"khongxl", "Không XL", "Unknown"},
};
// The first two keys, "hopdonggiangdayso" and "kyngay", live only until DoiNoidungBC_PLHDGD
// exchanges them. That step recognises its work by the first one, so the key has to stay as it is
// here.
const TextSeed kPLHDGDTexts[] = {
    {"hopdonggiangdayso", "Hợp đồng giảng dạy số: . . . . /HDGD", "Attached to agreement no: . . . . /HDGD"},
    {"kyngay", "ký ngày . . . / . . . /2015", "signed on . . . . . . . . . . . . , 2015"},
    {"danhsachcachocphan", "Danh sách các học phần", "Subjects list"},
    {"hocky", "Học kỳ", "Semester"},
    {"namhoc", "Năm học", "School year"},
    {"stt", "Stt", "No"},
    {"malhp", "Mã lớp", "ID class"},
    {"tenlhp", "Lớp", "Class"},
    {"hocphan", "Học phần", "Subject"},
    {"sosinhvien", "Số SV", "COS"},
    {"thoikhoabieu", "Thời khóa biểu", "Schedule"},
    {"tuanhoc", "Tuần học", "Week"},
    {"sobuoi", "Số buổi", "Session"},
    {"tungay", "Từ ngày", "Start date"},
    {"denngay", "Đến ngày", "End date"},
    {"sotc", "Số TC", "Credit"},
    {"sotiet", "Số tiết", "Hours"},
    {"dongia", "Đơn giá", "Unit"},
    {"heso", "Hệ số", "Multi"},
    {"thanhtien", "Thành tiền", "Amount"},
    {"ghichu", "Ghi chú", "Note"},
    {"tongcong", "Tổng cộng", "Total"},
    {"thuetncn", "Thuế thu nhập cá nhân (10%)", "Tax (10%)"},
    {"tongcongsauthue", "Tổng cộng sau thuế", "After tax"},
    {"vietbangchu", "Viết bằng chữ", "In words"},
};

// Plain UTF-8 literals, so the table needs no QString objects built at program start;
// ThemTabCfg_Step11 converts them with fromUtf8 as it goes.
struct StudentColumn {
    const char *fldName;
    const char *caption;
};
const StudentColumn kStudentColumns[] = {
    {"MaDT", "Dân tộc"},
    {"MaTG", "Tôn giáo"},
    {"MaKV", "Khu vực"},
    {"MaDTCS", "Đối tượng"},
    {"MaDCS", "Diện chính sách"},
    {"MaTPGD", "Thành phần gia đình"},
    {"Tenthuonggoi", "Tên thường gọi"},
    {"SBDThiDH", "SBD"},
};

// Unlike the student columns, a teacher column carries a number that is passed on with its name
// and caption.
struct TeacherColumn {
    // Runs from 20 to 38 without a gap and is written out in each row, so moving a row within the
    // table does not change its number.
    int id;
    const char *fldName;
    const char *caption;
};
const TeacherColumn kTeacherColumns[] = {
    {20, "Viettat", "Tên viết tắt"},
    {21, "Nguyenquan", "Nguyên quán"},
    {22, "Email", "Email"},
    {23, "Chuyennganh", "Chuyên ngành"},
    {24, "MaDT", "Dân tộc"},
    {25, "MaTG", "Tôn giáo"},
    {26, "MaHH", "Học hàm"},
    {27, "MaHV", "Học vị"},
    {28, "MaCV", "Chức vụ"},
    {29, "MaDCS", "Diện chính sách"},
    {30, "MaTPGD", "Thành phần gia đình"},
    {31, "DoanTN", "Ngày vào đoàn"},
    {32, "DangCS", "Ngày vào đảng"},
    {33, "DangCSCT", "Ngày vào đảng CT"},
    {34, "SoCMND", "Số CMND"},
    {35, "NgaycapCMND", "Ngày cấp CMND"},
    {36, "NoicapCMND", "Nơi cấp CMND"},
    {37, "Sotaikhoan", "Số tài khoản"},
    {38, "Khenthuong", "Khen thưởng"},
};

// The parent HT_DSMR stands before the two rights that name it in their third value; keep that
// order, so that a parent is handed over before its children.
const RightSeed kColumnRights[] = {
    {"HT_DSMR", "Định nghĩa cột dữ liệu", "HT", 4},
    {"HT_DSMR_SV", "Hồ sơ sinh viên", "HT_DSMR", 1},
    {"HT_DSMR_GV", "Hồ sơ giáo viên", "HT_DSMR", 2},
};
// Covers two branches: QL_PT with its four children, and two entries under QL_KQHT. Those two,
// QL_KQHT_NDL1P and QL_KQHT_NDL2P, are parents in kGradeEntryRights, so this list has to be seeded
// before that one.
const RightSeed kExamRoomRights[] = {
    {"QL_PT", "Phòng thi", "QL", 12},
    {"QL_PT_TCT", "Tổ chức thi", "QL_PT", 1},
    {"QL_PT_HCDS", "Hiệu chỉnh danh sách", "QL_PT", 2},
    {"QL_PT_IDS", "In danh sách", "QL_PT", 3},
    {"QL_PT_LT", "Lịch thi", "QL_PT", 4},
    {"QL_KQHT_NDL1P", "Nhập điểm phòng lần 1", "QL_KQHT", 3},
    {"QL_KQHT_NDL2P", "Nhập điểm phòng lần 2", "QL_KQHT", 4},
};
const RightSeed kTimetableStatRights[] = {
    {"CC_TKTKB", "Thống kê thời khóa biểu", "CC", 7},
    {"CC_TKTKB_SV", "Sinh viên", "CC_TKTKB", 1},
    {"CC_TKTKB_GV", "Giáo viên", "CC_TKTKB", 2},
    {"CC_TKTKB_PH", "Lịch sử dụng phòng", "CC_TKTKB", 3},
};
// Three separate entries with no children here. The two under CC take orders 8 and 9, following
// CC_TKTKB at 7 in the timetable list.
const RightSeed kLoadStatRights[] = {
    {"QL_KLDK", "Khối lượng đăng ký", "QL", 13},
    {"CC_TKGD", "Thống kê giảng dạy", "CC", 8},
    {"CC_TKDK", "Thống kê đăng ký học", "CC", 9},
};
// Orders 5 and 6 continue the 3 and 4 that the exam-room list gives its entries under QL_KQHT.
const RightSeed kRoomExamEntryRights[] = {
    {"QL_KQHT_NDTL1P", "Nhập điểm thi phòng lần 1", "QL_KQHT", 5},
    {"QL_KQHT_NDTL2P", "Nhập điểm thi phòng lần 2", "QL_KQHT", 6},
};
// Splits each of four grade-entry rights into a pair: the code ending in _KTR at order 1 and the
// one ending in _THI at order 2. The captions repeat from pair to pair, so only the code tells the
// rights apart.
const RightSeed kGradeEntryRights[] = {
    {"QL_KQHT_NDL1_KTR", "Nhập điểm kiểm tra", "QL_KQHT_NDL1", 1},
    {"QL_KQHT_NDL1_THI", "Nhập điểm thi", "QL_KQHT_NDL1", 2},
    {"QL_KQHT_NDL2_KTR", "Nhập điểm kiểm tra", "QL_KQHT_NDL2", 1},
    {"QL_KQHT_NDL2_THI", "Nhập điểm thi", "QL_KQHT_NDL2", 2},
    {"QL_KQHT_NDL1P_KTR", "Nhập điểm kiểm tra", "QL_KQHT_NDL1P", 1},
    {"QL_KQHT_NDL1P_THI", "Nhập điểm thi", "QL_KQHT_NDL1P", 2},
    {"QL_KQHT_NDL2P_KTR", "Nhập điểm kiểm tra", "QL_KQHT_NDL2P", 1},
    {"QL_KQHT_NDL2P_THI", "Nhập điểm thi", "QL_KQHT_NDL2P", 2},
};
// DL_CN and its three children form one branch; QL_DKCN is an entry of its own under QL.
const RightSeed kSpecialisationRights[] = {
    {"DL_CN", "Chuyên ngành", "DL", 31},
    {"DL_CN_ADD", "Thêm mới", "DL_CN", 1},
    {"DL_CN_EDT", "Hiệu chỉnh", "DL_CN", 2},
    {"DL_CN_DEL", "Xóa", "DL_CN", 3},
    {"QL_DKCN", "Đăng ký chuyên ngành", "QL", 15},
};

// The new layout of BDSVHT or BDSVTN: only while the old "hocky" column is there.
void newTranscriptLayout(db::Connection &c, const char *maBC)
{
    // The test switches itself off: the new set has no "hocky", so a second run returns here and
    // leaves alone any width changed since the first.
    if (!hasReportColumn(c, QString::fromUtf8(maBC), QStringLiteral("hocky")))
        return;
    // The whole set goes, because the two layouts share keys at different places: "hocphan" moves
    // from 3 to 7 and "stt" from 1 to 5. Rows left behind would mix both layouts. Widths changed
    // in the old rows are lost with them.
    c.exec(QStringLiteral("DELETE FROM Dorongcot WHERE MaBC = ?"), {QString::fromUtf8(maBC)});
    ThemDorongcot(c, maBC, kTranscriptNewColumns);
    ThemNoidungBC(c, maBC, kTranscriptNewTexts);
}

} // namespace

// The first four reports get their texts later, with the report texts.
void ThemBaocao_KQDKH(db::Connection &c)
{
    addReportRightFirst(c, kKQDKH, kKQDKHColumns, {});
}

void ThemBaocao_BDSVTN(db::Connection &c)
{
    // Seeds the old layout, which ThemDorongcot_BangdiemMoi later exchanges; a database that goes
    // through both steps ends with kTranscriptNewColumns. BDSVHT takes the same way.
    addReportRightFirst(c, kBDSVTN, kTranscriptOldColumns, {});
}

void ThemBaocao_BDSVHT(db::Connection &c)
{
    addReportRightFirst(c, kBDSVHT, kTranscriptOldColumns, {});
}

void ThemBaocao_BDSVHK(db::Connection &c)
{
    addReportRightFirst(c, kBDSVHK, kBDSVHKColumns, {});
}

void ThemTabCfg_Step11(db::Connection &c)
{
    // Only name and caption are passed, with no number or place as the teachers' columns and the
    // report columns have.
    for (const StudentColumn &col : kStudentColumns)
        ThemTabCfg(c, QString::fromUtf8(col.fldName), QString::fromUtf8(col.caption));
}

void ThemNoidung_DinhnghiaCot(db::Connection &c)
{
    ThemNoidung(c, kColumnRights);
}

void ThemTabCfgGV_Step11(db::Connection &c)
{
    for (const TeacherColumn &col : kTeacherColumns)
        ThemTabCfgGV(c, col.id, QString::fromUtf8(col.fldName), QString::fromUtf8(col.caption));
}

void ThemTabCfg_Email(db::Connection &c)
{
    // A step apart from the eight student columns above; the teachers' table has its own Email
    // row, number 22.
    ThemTabCfg(c, QStringLiteral("Email"), QStringLiteral("Email"));
}

// Adds one column, 1100 wide, at the number kKQDKHColumns leaves open between "tkb" at 7 and
// "hocphi" at 9, so no other row has to be renumbered.
void ThemDorongcot_KQDKH_Tuanhoc(db::Connection &c)
{
    // After the timetable, before the tuition: the report reads its widths by place.
    ThemDorongcot(c, QStringLiteral("KQDKH"), QStringLiteral("tuanhoc"), QStringLiteral("Tuần học"), 1100, 8);
}

void ThemMenuSinhvien_Hocphi(db::Connection &c)
{
    // The pattern has no % at its end, so it matches a URL that ends in Page=hocphi but not
    // Page=hocphinop below. With a trailing % a repeated run would also rename the entry for paid
    // fees. Only the URL is tested, so matching entries in any language get this Vietnamese text.
    c.exec(QStringLiteral("UPDATE t_MenuSinhvien SET Text = ? WHERE URL LIKE ?"),
           {QStringLiteral("Học phí lớp học phần"), QStringLiteral("%Page=hocphi")});
    // The update above can be repeated without effect, but an insert can not, so the new entry is
    // added only when no URL ends in its page.
    if (!hasMenu(c, "t_MenuSinhvien", "%Page=hocphinop"))
        ThemMenuSinhvien(c, QStringLiteral("Học phí đã nộp"), QStringLiteral("Sinhvien.aspx?Page=hocphinop"), 4, 5,
                         QStringLiteral("VN"));
}

void ThemNoidung_Diemdanh(db::Connection &c)
{
    addOneRight(c, {"QL_DD", "Điểm danh sinh viên", "QL", 11});
}

void ThemNoidung_Phongthi(db::Connection &c)
{
    ThemNoidung(c, kExamRoomRights);
}

void ThemNoidung_ThongkeTKB(db::Connection &c)
{
    ThemNoidung(c, kTimetableStatRights);
}

void ThemNoidung_KhoiluongDangky(db::Connection &c)
{
    ThemNoidung(c, kLoadStatRights);
}

void ThemNoidung_HocbongNamhoc(db::Connection &c)
{
    addOneRight(c, {"TK_XETHBNH", "Xét học bổng năm học", "TK", 5});
}

void ThemBaocao_GCN(db::Connection &c)
{
    addReportRightFirst(c, kGCN, kGCNColumns, {});
}

// The text list is empty because the texts come from a function of this namespace, passed as a
// pointer. GCN2, GCNTNTT and GCNKQHT are seeded in the same way; GCN above passes neither texts
// nor a function.
void ThemBaocao_DSTHIGD1(db::Connection &c)
{
    addReportRightFirst(c, kDSTHIGD1, kDSTHIGD1Columns, {}, &seed::ThemNoidungBC_DSTHIGD1);
}

void ThemBaocao_GCN2(db::Connection &c)
{
    addReportRightFirst(c, kGCN2, kGCN2Columns, {}, &seed::ThemNoidungBC_GCN2);
}

void ThemBaocao_GCNTNTT(db::Connection &c)
{
    addReportRightFirst(c, kGCNTNTT, kGCNTNTTColumns, {}, &seed::ThemNoidungBC_GCNTNTT);
}

void ThemBaocao_GCNKQHT(db::Connection &c)
{
    addReportRightFirst(c, kGCNKQHT, kGCNKQHTColumns, {}, &seed::ThemNoidungBC_GCNKQHT);
}

// Brings three transcripts to the layout with a header block. BDSVHT and BDSVTN get a new column
// set, while BDSVHK keeps its rows and is extended. Each report is tested by itself, so one that
// is already converted does not hold back the others.
void ThemDorongcot_BangdiemMoi(db::Connection &c)
{
    newTranscriptLayout(c, "BDSVHT");
    newTranscriptLayout(c, "BDSVTN");
    // The header column "tieudetrai" marks a report whose places were already shifted. Without
    // this test a second run would add 4 again and move "stt" from 5 to 9.
    if (!hasReportColumn(c, QStringLiteral("BDSVHK"), QStringLiteral("tieudetrai"))) {
        // The shift must come before the insert: "stt" goes from 1 to 5 and places 1 to 4 become
        // free. In the other order the header rows would be moved as well, to 5 to 8. Updating in
        // place keeps the widths stored in the existing rows.
        c.exec(QStringLiteral("UPDATE Dorongcot SET TT = TT + 4 WHERE MaBC = ?"), {QStringLiteral("BDSVHK")});
        ThemDorongcot(c, "BDSVHK", kBDSVHKHeaderColumns);
        ThemNoidungBC(c, "BDSVHK", kBDSVHKNewTexts);
    }
}

void ThemBaocao_TUIDETHI(db::Connection &c)
{
    addReportRightFirst(c, kTUIDETHI, kTUIDETHIColumns, kTUIDETHITexts);
}

void ThemBaocao_TUIBAITHI(db::Connection &c)
{
    addReportRightFirst(c, kTUIBAITHI, kTUIBAITHIColumns, kTUIBAITHITexts);
}

void ThemNoidung_NhapdiemThiPhong(db::Connection &c)
{
    ThemNoidung(c, kRoomExamEntryRights);
}

void ThemBaocao_BTKHK(db::Connection &c)
{
    addReportRightFirst(c, kBTKHK, kBTKHKColumns, kBTKHKTexts);
}

void ThemBaocao_BTKTL(db::Connection &c)
{
    addReportRightFirst(c, kBTKTL, kBTKTLColumns, kBTKTLTexts);
}

void ThemNoidung_ThoihanNhapdiem(db::Connection &c)
{
    addOneRight(c, {"QL_THGVND", "Thời hạn giáo viên nhập điểm", "QL", 14});
}

void ThemNoidung_NhapdiemKiemtraThi(db::Connection &c)
{
    // A database that has QL_KQHT_NDL1_HS gets none of the eight rights from this step.
    // AddGradeEntryRights below makes no such test, so a caller that wants them regardless can use
    // it directly.
    if (hasRight(c, QStringLiteral("QL_KQHT_NDL1_HS")))
        return;
    AddGradeEntryRights(c);
}

void AddGradeEntryRights(db::Connection &c)
{
    ThemNoidung(c, kGradeEntryRights);
}

void ThemBaocao_BTKNH(db::Connection &c)
{
    // The report row alone decides: once it is found, the columns, both rights and the texts are
    // skipped too. As that row is written first, a run that fails halfway has to be rolled back as
    // a whole, or the rest would not be added by a repeat.
    if (reportExists(c, QStringLiteral("BTKNH")))
        return;
    addReportRow(c, kBTKNH);
    // Columns and texts come from the BTKHK tables but are stored under this report's own code, so
    // later changes to one report's rows do not touch the other's.
    ThemDorongcot(c, "BTKNH", kBTKHKColumns);
    addReportRight(c, kBTKNH);
    // A second right besides the report's own: this one belongs under TK, at order 1.
    addOneRight(c, {"TK_NH", "Tổng kết năm học", "TK", 1});
    ThemNoidungBC(c, "BTKNH", kBTKHKTexts);
}

void ThemBaocao_PLHDGD(db::Connection &c)
{
    addReportRightFirst(c, kPLHDGD, kPLHDGDColumns, kPLHDGDTexts);
}

void DoiNoidungBC_PLHDGD(db::Connection &c)
{
    const QString code = QStringLiteral("PLHDGD");
    // The first old key decides for both. After the exchange it is gone, so a repeat stops here; a
    // database that holds only "kyngay" is left as it is.
    if (!hasRow(c, QStringLiteral("SELECT count(*) FROM NoidungBC WHERE MaBC = ? AND MaNDBC = ?"),
                {code, QStringLiteral("hopdonggiangdayso")}))
        return;
    c.exec(QStringLiteral("DELETE FROM NoidungBC WHERE MaBC = ? AND MaNDBC = ?"),
           {code, QStringLiteral("hopdonggiangdayso")});
    c.exec(QStringLiteral("DELETE FROM NoidungBC WHERE MaBC = ? AND MaNDBC = ?"),
           {code, QStringLiteral("kyngay")});
    // The new texts are bare labels. The removed ones had dotted blanks and the year 2015 written
    // into them, so the number and date now have to come from outside the text.
    static const TextSeed texts[] = {
        {"hopdongso", "Hợp đồng số", "Attached to agreement no"},
        {"hopdongkyngay", "Ký ngày", "Signed on"},
    };
    ThemNoidungBC(c, "PLHDGD", texts);
}

void ThemMenuGiaovien_Nhapdiem(db::Connection &c)
{
    // The trailing % makes either entry page count, nhapdiem1 as well as nhapdiem2, and in either
    // language. A site that has one of them never gets a second entry from this step.
    if (hasMenu(c, "t_MenuGiaovien", "%Page=nhapdiem%"))
        return;
    // The profile is read only when the entry is first added. If DungNhapdiem2 changes afterwards,
    // the stored URL stays, because the test above then finds it.
    const QString page = profile().DungNhapdiem2 ? QStringLiteral("Giaovien.aspx?Page=nhapdiem2")
                                                 : QStringLiteral("Giaovien.aspx?Page=nhapdiem1");
    ThemMenuGiaovien(c, QStringLiteral("Nhập điểm"), page, 3, 0, QStringLiteral("VN"));
    ThemMenuGiaovien(c, QStringLiteral("Input result"), page, 3, 0, QStringLiteral("EN"));
}

void ThemNoidungBC_Chuyennganh(db::Connection &c)
{
    static const TextSeed text[] = {{"chuyennganh", "Chuyên ngành", "Specialization"}};
    // One shared text goes to the three transcripts. BDSVNH is not in the list, as its texts come
    // from ThemNoidungBC_BDSVNH.
    for (const char *code : {"BDSVTN", "BDSVHT", "BDSVHK"})
        ThemNoidungBC(c, code, text);
}

void ThemNoidung_Chuyennganh(db::Connection &c)
{
    ThemNoidung(c, kSpecialisationRights);
}

void ThemNoidungBC_Ketquarenluyen(db::Connection &c)
{
    static const TextSeed text[] = {{"ketquarenluyen", "Kết quả rèn luyện", "Cultivation result"}};
    // Reaches one report more than the step for "chuyennganh": the certificate GCNKQHT also gets
    // this text.
    for (const char *code : {"BDSVTN", "BDSVHT", "BDSVHK", "GCNKQHT"})
        ThemNoidungBC(c, code, text);
}

void ThemBaocao_BDSVNH(db::Connection &c)
{
    // Starts with the header block already in its columns, so ThemDorongcot_BangdiemMoi has
    // nothing to do for this report and does not name it.
    addReportRightFirst(c, kBDSVNH, kBDSVNHColumns, {}, &seed::ThemNoidungBC_BDSVNH, true);
}

void ThemMenu_DangkyChuyennganh(db::Connection &c)
{
    // The administrators' and the students' menus are tested apart, so an entry in one does not
    // keep the other from getting its own.
    if (!hasMenu(c, "t_MenuAdmin", "%Page=dangkycn%"))
        ThemMenuAdmin(c, QStringLiteral("Đăng ký chuyên ngành"), QStringLiteral("Admin.aspx?Page=dangkycn"), 10, 5);
    // One test covers both languages, since the two entries have the same URL. A test of its own
    // before the English insert would find the Vietnamese row just added and skip it.
    if (!hasMenu(c, "t_MenuSinhvien", "%Page=dkchuyennganh%")) {
        const QString page = QStringLiteral("Sinhvien.aspx?Page=dkchuyennganh");
        ThemMenuSinhvien(c, QStringLiteral("Đăng ký chuyên ngành"), page, 6, 4, QStringLiteral("VN"));
        ThemMenuSinhvien(c, QStringLiteral("Register specialized"), page, 6, 4, QStringLiteral("EN"));
    }
}

void ThemDorongcot_BKHPN_Maso(db::Connection &c)
{
    // Guards the shift as well as the insert: a repeat would push the later columns up once more
    // and store "Maso" twice.
    if (hasReportColumn(c, QStringLiteral("BK_HPN"), QStringLiteral("Maso")))
        return;
    // Opens place 2 before it is filled: place 1 stays, 2 becomes 3, 3 becomes 4. Inserting first
    // would move "Maso" itself to 3. When BK_HPN has no rows yet, nothing is shifted and "Maso"
    // becomes its only row, a state in which seedFeeListColumns still adds the other ten columns
    // around it.
    c.exec(QStringLiteral("UPDATE Dorongcot SET TT = TT + 1 WHERE MaBC = ? AND TT >= 2"),
           {QStringLiteral("BK_HPN")});
    ThemDorongcot(c, QStringLiteral("BK_HPN"), QStringLiteral("Maso"), QStringLiteral("Mã số sinh viên"), 1300, 2);
}

} // namespace seed
