/*
 * Supplies the label texts of eighteen reports, in Vietnamese and English. Each function pairs one
 * report code with one table and passes both to modSeed::ThemNoidungBC on the caller's connection;
 * no state is shared beyond the constant tables. A row holds the key, the Vietnamese text and the
 * English text. Some English texts are Vietnamese without accents, and these are the exact strings
 * that modSeed::renewEnglishTexts looks for, so a change to one here has to be made in its table
 * too.
 */
#include "startup/seed/modSeed.h"

// Default texts of the reports whose designers print them by key: one table
// per report code, in the order the texts are added. A report that holds a key
// already keeps its own text.
namespace seed {

using modSeed::TextSeed;

namespace {

// The marks for absent and present, "VM" and "CM", are the same in both languages here. The
// renewal of the English texts turns them into "Abs" and "Pres" by matching these two letters, so
// they must stay exactly as they are.
const TextSeed kTextDSDDA[] = {
    {"hocky", "Học kỳ", "Semester"},
    {"hocphan", "Học phần", "Subject"},
    {"giaovien", "Giáo viên", "Teacher"},
    {"stt", "Stt", "No"},
    {"maso", "Mã số", "ID"},
    {"hovaten", "Họ và tên", "Full name"},
    {"ngaysinh", "Ngày sinh", "DOB"},
    {"lop", "Lớp", "Class"},
    {"caclandiemdanh", "Các lần điểm danh", "Times roll"},
    {"tong", "Tổng", "Total"},
    {"ghichu", "Ghi chú", "Note"},
    {"vangmat", "VM", "VM"},
    {"comat", "CM", "CM"},
};
// In Vietnamese tungay and denngay read as one phrase, "Thời gian học từ" one date "đến" another,
// while the English texts are two separate labels. The same keys have other words in the timetable
// table, so a text belongs to its report and not to its key.
const TextSeed kTextBDLHP1[] = {
    {"hocky", "Học kỳ", "Semester"},
    {"hocphan", "Học phần", "Subject"},
    {"giaovien", "Giáo viên", "Teacher"},
    {"sotiet", "Số tiết", "Hours"},
    {"tungay", "Thời gian học từ", "Start date"},
    {"denngay", "đến", "End date"},
    {"ngaythi", "Ngày thi", "Exam date"},
    {"stt", "Stt", "No"},
    {"maso", "Mã số", "ID"},
    {"hovaten", "Họ và tên", "Full name"},
    {"ngaysinh", "Ngày sinh", "DOB"},
    {"lop", "Lớp", "Class"},
    {"diemdgbp", "Điểm ĐGBP", "Score"},
    {"dhp", "Đhp", "Result"},
    {"l1", "L1", "1st"},
    {"l2", "L2", "2nd"},
    {"l3", "L3", "3rd"},
    {"ghichu", "Ghi chú", "Note"},
};
// Repeats the rows of kTextBDLHP1 except diemdgbp, which gives way to seven rows from kiemtra to
// dtb. The common rows are copies, so a new wording has to be entered in both tables if the two
// reports are to agree.
const TextSeed kTextBDLHP2[] = {
    {"hocky", "Học kỳ", "Semester"},
    {"hocphan", "Học phần", "Subject"},
    {"giaovien", "Giáo viên", "Teacher"},
    {"sotiet", "Số tiết", "Hours"},
    {"tungay", "Thời gian học từ", "Start date"},
    {"denngay", "đến", "End date"},
    {"ngaythi", "Ngày thi", "Exam date"},
    {"stt", "Stt", "No"},
    {"maso", "Mã số", "ID"},
    {"hovaten", "Họ và tên", "Full name"},
    {"ngaysinh", "Ngày sinh", "DOB"},
    {"lop", "Lớp", "Class"},
    {"kiemtra", "Kiểm tra", "Score"},
    {"cc", "CC", "CC"},
    {"tx", "TX", "Regular"},
    {"dk", "ĐK", "Periodic"},
    {"gk", "GK", "Mid-term"},
    {"thi", "Thi", "Final"},
    {"dtb", "Đtb", "Aver"},
    {"dhp", "Đhp", "Result"},
    {"l1", "L1", "1st"},
    {"l2", "L2", "2nd"},
    {"l3", "L3", "3rd"},
    {"ghichu", "Ghi chú", "Note"},
};
// Six texts of the closing counts start at socomat, and four of them are unaccented Vietnamese
// that the renewal replaces: "So co mat" becomes "Present" and "Khong dat" becomes "Failed".
// "Attendence" is a key of that renewal as well and becomes "Scripts", so its spelling has to be
// the same in both places. There are rows for l2 and l3 but none for l1.
const TextSeed kTextDSTHI[] = {
    {"hocky", "Học kỳ", "Semester"},
    {"l2", "L2", "2nd"},
    {"l3", "L3", "3rd"},
    {"hocphan", "Học phần", "Subject"},
    {"giaovien", "Giáo viên", "Teacher"},
    {"ngaythi", "Ngày thi", "Exam date"},
    {"thoigianthi", "Thời gian thi", "Exam time"},
    {"phut", "phút", "minutes"},
    {"tu", "từ", "from"},
    {"den", "đến", "to"},
    {"phongthi", "Phòng thi", "Exam room"},
    {"stt", "Stt", "No"},
    {"maso", "Mã số", "ID"},
    {"hovaten", "Họ và tên", "Full name"},
    {"ngaysinh", "Ngày sinh", "DOB"},
    {"lop", "Lớp", "Class"},
    {"soto", "Số tờ (đề)", "Shs"},
    {"diemthi", "Điểm thi", "Result"},
    {"diemso", "Số", "Number"},
    {"diemchu", "Chữ", "Word"},
    {"kyten", "Ký tên", "Signature"},
    {"ghichu", "Ghi chú", "Note"},
    {"socomat", "Số có mặt", "So co mat"},
    {"sovangmat", "Vắng mặt", "Vang mat"},
    {"sobaithi", "Số bài thi", "Attendence"},
    {"sotogiaythi", "Tờ giấy thi", "Total sheets"},
    {"sobaidat", "Số bài đạt", "So bai dat"},
    {"sobaikhongdat", "Không đạt", "Khong dat"},
};
// The text of dtbhocky is also an old text of the whole-course transcript. For this report the
// renewal makes it plain "Semester average", because the wording with the 4-point scale is limited
// to the code BDSVQT.
const TextSeed kTextBDSVHK[] = {
    {"hocky", "Học kỳ", "Semester"},
    {"hovaten", "Họ và tên", "Student name"},
    {"ngaysinh", "Ngày sinh", "Date of birth"},
    {"noisinh", "Nơi sinh", "Place of birth"},
    {"nganhdaotao", "Ngành đào tạo", "Specialization"},
    {"lop", "Lớp", "Class"},
    {"khoahoc", "Khóa học", "Course Duration"},
    {"bacdaotao", "Bậc đào tạo", "Bac dao tao"},
    {"hedaotao", "Hệ đào tạo", "He dao tao"},
    {"chinhquy", "Chính quy", "Full time"},
    {"stt", "Stt", "No"},
    {"malhp", "Mã LHP", "ID Class"},
    {"tenlhp", "Tên lớp", "Class name"},
    {"hocphan", "Học phần", "Subject"},
    {"sotc", "Số TC", "Credit"},
    {"dhpl1", "Đhp L1", "1st Mark"},
    {"dhp", "Đhp", "Mark"},
    {"diemchu", "Chữ", "Word"},
    {"dkmoi", "Đ.ký mới", "D.ky moi"},
    {"ghichu", "Ghi chú", "Note"},
    {"sotcdangky", "Số tín chỉ đăng ký", "So tin chi dang ky"},
    {"sotcmoi", "Số tín chỉ mới", "So tin chi moi"},
    {"dtbhocky", "Điểm trung bình học kỳ", "Diem trung binh hoc ky"},
    {"dtbtichluy", "Điểm trung bình tích lũy", "Diem trung binh tich luy"},
};
// The first 24 rows follow kTextBDSVHK, with namhoc in place of hocky and dtbnamhoc in place of
// dtbhocky. Six more come after them, from masv on. nganhdaotao and chuyennganh differ in
// Vietnamese but are both "Specialization" in English, so the English text cannot tell them apart.
const TextSeed kTextBDSVNH[] = {
    {"namhoc", "Năm học", "School year"},
    {"hovaten", "Họ và tên", "Student name"},
    {"ngaysinh", "Ngày sinh", "Date of birth"},
    {"noisinh", "Nơi sinh", "Place of birth"},
    {"nganhdaotao", "Ngành đào tạo", "Specialization"},
    {"lop", "Lớp", "Class"},
    {"khoahoc", "Khóa học", "Course Duration"},
    {"bacdaotao", "Bậc đào tạo", "Bac dao tao"},
    {"hedaotao", "Hệ đào tạo", "He dao tao"},
    {"chinhquy", "Chính quy", "Full time"},
    {"stt", "Stt", "No"},
    {"malhp", "Mã LHP", "ID Class"},
    {"tenlhp", "Tên lớp", "Class name"},
    {"hocphan", "Học phần", "Subject"},
    {"sotc", "Số TC", "Credit"},
    {"dhpl1", "Đhp L1", "1st Mark"},
    {"dhp", "Đhp", "Mark"},
    {"diemchu", "Chữ", "Word"},
    {"dkmoi", "Đ.ký mới", "D.ky moi"},
    {"ghichu", "Ghi chú", "Note"},
    {"sotcdangky", "Số tín chỉ đăng ký", "So tin chi dang ky"},
    {"sotcmoi", "Số tín chỉ mới", "So tin chi moi"},
    {"dtbnamhoc", "Điểm trung bình năm học", "Diem trung binh nam hoc"},
    {"dtbtichluy", "Điểm trung bình tích lũy", "Diem trung binh tich luy"},
    {"masv", "Mã số SV", "Student ID"},
    {"so", "Số: . . . . . . . . . /KQHK", "No: . . . . . . . . . /KQHK"},
    {"diem10", "10", "10 Grading"},
    {"diem4", "4", "4 Grading"},
    {"chuyennganh", "Chuyên ngành", "Specialization"},
    {"ketquarenluyen", "Kết quả rèn luyện", "Cultivation result"},
};
// Ends with two credit totals that are easy to mix up: sotcdahoc counts the credits taken and
// sotctichluy the credits accumulated. This table has no row for an average.
const TextSeed kTextBDSVHT[] = {
    {"hovaten", "Họ và tên", "Student name"},
    {"ngaysinh", "Ngày sinh", "Date of birth"},
    {"noisinh", "Nơi sinh", "Place of birth"},
    {"nganhdaotao", "Ngành đào tạo", "Specialization"},
    {"lop", "Lớp", "Class"},
    {"khoahoc", "Khóa học", "Course Duration"},
    {"bacdaotao", "Bậc đào tạo", "Bac dao tao"},
    {"hedaotao", "Hệ đào tạo", "He dao tao"},
    {"chinhquy", "Chính quy", "Full time"},
    {"stt", "Stt", "No"},
    {"hocky", "Học kỳ", "Semester"},
    {"hocphan", "Học phần", "Subject"},
    {"sotc", "Số TC", "Credit"},
    {"thangdiem", "Thang điểm", "Mark"},
    {"diemchu", "Chữ", "Word"},
    {"sotcdahoc", "Tổng số tín chỉ đã học", "Tong so tin chi da hoc"},
    {"sotctichluy", "Tổng số tín chỉ tích lũy", "Tong so tin chi tich luy"},
};
// Opens with the same fifteen rows as kTextBDSVHT, up to diemchu. The averages on the 10-point and
// the 4-point scale have a key each, dtbc10 and dtbc4, so both can be printed side by side.
const TextSeed kTextBDSVTN[] = {
    {"hovaten", "Họ và tên", "Student name"},
    {"ngaysinh", "Ngày sinh", "Date of birth"},
    {"noisinh", "Nơi sinh", "Place of birth"},
    {"nganhdaotao", "Ngành đào tạo", "Specialization"},
    {"lop", "Lớp", "Class"},
    {"khoahoc", "Khóa học", "Course Duration"},
    {"bacdaotao", "Bậc đào tạo", "Bac dao tao"},
    {"hedaotao", "Hệ đào tạo", "He dao tao"},
    {"chinhquy", "Chính quy", "Full time"},
    {"stt", "Stt", "No"},
    {"hocky", "Học kỳ", "Semester"},
    {"hocphan", "Học phần", "Subject"},
    {"sotc", "Số TC", "Credit"},
    {"thangdiem", "Thang điểm", "Mark"},
    {"diemchu", "Chữ", "Word"},
    {"dtbc10", "Điểm trung bình chung (thang điểm 10)", "Diem trung binh chung (thang diem 10)"},
    {"dtbc4", "Điểm trung bình chung (thang điểm 4)", "Diem trung binh chung (thang diem 4)"},
    {"sotctichluy", "Tổng số tín chỉ tích lũy", "Tong so tin chi tich luy"},
    {"xeploaitn", "Xếp loại tốt nghiệp", "Xep loai tot nghiep"},
};
// None of these English texts is a key of the later renewal, so they stay as seeded. "ID number"
// belongs to socmnd here, while in kTextGCN2 the same words belong to masv.
const TextSeed kTextGCN[] = {
    {"hieutruong", "Hiệu trưởng", "Headmaster"},
    {"chungnhan", "Chứng nhận", "Certified"},
    {"sinhvien", "Sinh viên", "Student"},
    {"masv", "Mã số SV", "ID Student"},
    {"ngaysinh", "Ngày sinh", "Date of birth"},
    {"noisinh", "Nơi sinh", "Place of birth"},
    {"socmnd", "Số CMND", "ID number"},
    {"ngaycapcmnd", "Ngày cấp", "Grant date"},
};
// The English is already final and the renewal does not touch it. masv is used here for what
// several other lists call maso, and a report that asks for the wrong one of the two would not
// find its text in this table.
const TextSeed kTextKQDKH[] = {
    {"hocky", "Học kỳ", "Semester"},
    {"hovaten", "Họ và tên", "Student name"},
    {"ngaysinh", "Ngày sinh", "Date of birth"},
    {"masv", "Mã số", "ID Student"},
    {"lop", "Lớp", "Class"},
    {"stt", "Stt", "No"},
    {"malhp", "Mã LHP", "ID Class"},
    {"tenlhp", "Tên lớp", "Class name"},
    {"hocphan", "Học phần", "Subject"},
    {"giaovien", "Giáo viên", "Teacher"},
    {"sotc", "Số TC", "Credit"},
    {"tkb", "Thời khóa biểu", "Schedule"},
    {"tuanhoc", "Tuần học", "Weeks"},
    {"hocphi", "Học phí", "Tuition"},
    {"ghichu", "Ghi chú", "Note"},
    {"tongcong", "Tổng cộng", "Total"},
};
// The four timetables (teacher, student, room, section) print the same texts.
const TextSeed kTextTKB[] = {
    {"hocky", "Học kỳ", "Semester"},
    {"tuan", "Tuần", "Week"},
    {"buoi", "Buổi", "Buoi"},
    {"tiet", "Tiết", "Hour"},
    {"sang", "Sáng", "Morn"},
    {"chieu", "Chiều", "After"},
    {"toi", "Tối", "Even"},
    {"tungay", "Từ ngày", "Start date"},
    {"denngay", "Đến ngày", "End date"},
};
// Close to kTextDSTHI but not a subset of it: it has l1, a single diem in place of diemthi, diemso
// and diemchu, and tungay and denngay as a start and an end date. It has tu without den.
// "Attendence" appears here too, and the renewal changes it in both reports with one statement.
const TextSeed kTextDSTHIGD1[] = {
    {"hocky", "Học kỳ", "Semester"},
    {"l1", "L1", "1st"},
    {"l2", "L2", "2nd"},
    {"l3", "L3", "3rd"},
    {"hocphan", "Học phần", "Subject"},
    {"ngaythi", "Ngày thi", "Exam date"},
    {"thoigianthi", "Thời gian thi", "Exam time"},
    {"phut", "phút", "minutes"},
    {"tu", "từ", "from"},
    {"phongthi", "Phòng thi", "Exam room"},
    {"tungay", "Ngày bắt đầu", "Start date"},
    {"denngay", "Ngày kết thúc", "End date"},
    {"stt", "Stt", "No"},
    {"maso", "Mã số", "ID"},
    {"hovaten", "Họ và tên", "Full name"},
    {"ngaysinh", "Ngày sinh", "DOB"},
    {"lop", "Lớp", "Class"},
    {"soto", "Số tờ (đề)", "Shs"},
    {"kyten", "Ký tên", "Signature"},
    {"diem", "Điểm", "Score"},
    {"dhp", "Đhp", "Result"},
    {"ghichu", "Ghi chú", "Note"},
    {"sobaithi", "Số bài thi", "Attendence"},
    {"sotogiaythi", "Tờ giấy thi", "Total sheets"},
    {"sosvcodiemqt", "Số sv có điểm quá trình", "Total students having mid-term score"},
};
// The shortest table, with no rows for hieutruong or chungnhan, which kTextGCN and the two
// certificate tables below do have.
const TextSeed kTextGCN2[] = {
    {"sinhvien", "Sinh viên", "Student' name"},
    {"masv", "Mã số", "ID number"},
    {"ngaysinh", "Ngày sinh", "Date of birth"},
    {"noisinh", "Nơi sinh", "Place of birth"},
    {"khoahoc", "Khóa học", "Course duration"},
    {"nganhhoc", "Ngành học", "Specialized"},
};
// nganhhoc is "Ngành đào tạo" and "Major" here, but "Ngành học" and "Specialized" in kTextGCN2, so
// rows cannot be copied between the two by key alone.
const TextSeed kTextGCNTNTT[] = {
    {"hieutruong", "Hiệu trưởng", "Headmaster"},
    {"chungnhan", "Chứng nhận", "Certified"},
    {"sinhvien", "Sinh viên", "Student"},
    {"gioitinh", "Giới tính", "Gender"},
    {"ngaysinh", "Ngày sinh", "Date of birth"},
    {"noisinh", "Nơi sinh", "Place of birth"},
    {"lop", "Lớp", "Class"},
    {"masv", "Mã số SV", "Student ID"},
    {"hedaotao", "Hệ đào tạo", "Mode of study"},
    {"chinhquy", "Chính quy", "Full time"},
    {"khoahoc", "Khóa học", "Course duration"},
    {"nganhhoc", "Ngành đào tạo", "Major"},
    {"chuyennganh", "Chuyên ngành", "Specialization"},
    {"dtbtn", "Điểm trung bình chung", "Grade point average"},
    {"xeploaitn", "Xếp loại tốt nghiệp", "Graduation grade"},
    {"quyetdinhtn", "Quyết định tốt nghiệp", "Graduation issue number"},
};
// Contains all sixteen rows of kTextGCNTNTT with the same wording, and adds a number line,
// datotnghiep and the headings of a mark table from stt on. diemchu is "Letter" here, where the
// transcripts have "Word".
const TextSeed kTextGCNKQHT[] = {
    {"so", "Số: . . . . . . . . . /CNKQHT", "No: . . . . . . . . . /CNKQHT"},
    {"hieutruong", "Hiệu trưởng", "Headmaster"},
    {"chungnhan", "Chứng nhận", "Certified"},
    {"sinhvien", "Sinh viên", "Student"},
    {"gioitinh", "Giới tính", "Gender"},
    {"ngaysinh", "Ngày sinh", "Date of birth"},
    {"noisinh", "Nơi sinh", "Place of birth"},
    {"lop", "Lớp", "Class"},
    {"masv", "Mã số SV", "Student ID"},
    {"hedaotao", "Hệ đào tạo", "Mode of study"},
    {"chinhquy", "Chính quy", "Full time"},
    {"khoahoc", "Khóa học", "Course duration"},
    {"nganhhoc", "Ngành đào tạo", "Major"},
    {"chuyennganh", "Chuyên ngành", "Specialization"},
    {"datotnghiep", "Đã tốt nghiệp . . .", "Graduated from the . . ."},
    {"dtbtn", "Điểm trung bình chung", "Grade point average"},
    {"xeploaitn", "Xếp loại tốt nghiệp", "Graduation grade"},
    {"quyetdinhtn", "Quyết định tốt nghiệp", "Graduation issue number"},
    {"stt", "Stt", "No"},
    {"nam", "Năm thứ", "Year"},
    {"hocphan", "Tên học phần", "Subject"},
    {"sotc", "Số TC", "Credit"},
    {"diem", "Điểm", "Mark"},
    {"diem10", "10", "10 Grading"},
    {"diem4", "4", "4 Grading"},
    {"diemchu", "Chữ", "Letter"},
};

} // namespace

// The code has to be spelled as in the report's settings row, here the DSDDA of the base reports,
// since it is what ties the texts to the report.
void ThemNoidungBC_DSDDA(db::Connection &c)
{
    modSeed::ThemNoidungBC(c, "DSDDA", kTextDSDDA);
}

void ThemNoidungBC_BDLHP1(db::Connection &c)
{
    modSeed::ThemNoidungBC(c, "BDLHP1", kTextBDLHP1);
}

void ThemNoidungBC_BDLHP2(db::Connection &c)
{
    modSeed::ThemNoidungBC(c, "BDLHP2", kTextBDLHP2);
}

void ThemNoidungBC_DSTHI(db::Connection &c)
{
    modSeed::ThemNoidungBC(c, "DSTHI", kTextDSTHI);
}

// BDSVHK is not in the base report table, so its settings row has to come from another step than
// the report loop of BaseRows.
void ThemNoidungBC_BDSVHK(db::Connection &c)
{
    modSeed::ThemNoidungBC(c, "BDSVHK", kTextBDSVHK);
}

void ThemNoidungBC_BDSVNH(db::Connection &c)
{
    modSeed::ThemNoidungBC(c, "BDSVNH", kTextBDSVNH);
}

void ThemNoidungBC_BDSVHT(db::Connection &c)
{
    modSeed::ThemNoidungBC(c, "BDSVHT", kTextBDSVHT);
}

void ThemNoidungBC_BDSVTN(db::Connection &c)
{
    modSeed::ThemNoidungBC(c, "BDSVTN", kTextBDSVTN);
}

void ThemNoidungBC_GCN(db::Connection &c)
{
    modSeed::ThemNoidungBC(c, "GCN", kTextGCN);
}

void ThemNoidungBC_KQDKH(db::Connection &c)
{
    modSeed::ThemNoidungBC(c, "KQDKH", kTextKQDKH);
}

// Four functions write the same table under four codes, so each timetable gets rows of its own.
// Rewording the teacher timetable in the database leaves the other three as they are, while a
// change to kTextTKB reaches the seed of all four.
void ThemNoidungBC_TKBGV(db::Connection &c)
{
    modSeed::ThemNoidungBC(c, "TKBGV", kTextTKB);
}

void ThemNoidungBC_TKBSV(db::Connection &c)
{
    modSeed::ThemNoidungBC(c, "TKBSV", kTextTKB);
}

void ThemNoidungBC_TKBPH(db::Connection &c)
{
    modSeed::ThemNoidungBC(c, "TKBPH", kTextTKB);
}

void ThemNoidungBC_TKBLHP(db::Connection &c)
{
    modSeed::ThemNoidungBC(c, "TKBLHP", kTextTKB);
}

// DSTHIGD1 is a report code of its own, so texts stored under DSTHI do not serve it, even where
// the key and the words are equal.
void ThemNoidungBC_DSTHIGD1(db::Connection &c)
{
    modSeed::ThemNoidungBC(c, "DSTHIGD1", kTextDSTHIGD1);
}

void ThemNoidungBC_GCN2(db::Connection &c)
{
    modSeed::ThemNoidungBC(c, "GCN2", kTextGCN2);
}

void ThemNoidungBC_GCNTNTT(db::Connection &c)
{
    modSeed::ThemNoidungBC(c, "GCNTNTT", kTextGCNTNTT);
}

// The codes GCN, GCN2, GCNTNTT and GCNKQHT begin alike but are separate reports, each with its own
// table. A key added to one of them is not seen by the others.
void ThemNoidungBC_GCNKQHT(db::Connection &c)
{
    modSeed::ThemNoidungBC(c, "GCNKQHT", kTextGCNKQHT);
}

} // namespace seed
