// Default settings of the whole-course transcript on a new database: the
// report row comes with the base rows, its columns and texts from here, the
// same columns as the term transcript.
#include "startup/seed/SeedHooks.h"
#include "startup/seed/modSeed.h"

namespace {

using modSeed::ColumnSeed;
using modSeed::TextSeed;

// Widths that fit the report's margins.
const ColumnSeed kWholeCourseColumns[] = {
    {"tieudetrai", "Tiêu đề trái", 1800, 1}, {"noidungtrai", "Nội dung trái", 3800, 2},
    {"tieudephai", "Tiêu đề phải", 1800, 3}, {"noidungphai", "Nội dung phải", 2400, 4},
    {"stt", "Số thứ tự", 400, 5},            {"malhp", "Mã lớp học phần", 1200, 6},
    {"tenlhp", "Tên lớp học phần", 1000, 7}, {"mahp", "Mã học phần", 0, 8},
    {"hocphan", "Học phần", 3100, 9},        {"sotc", "Số tín chỉ", 500, 10},
    {"dhp10l1", "ĐHP L1 thang 10", 500, 11}, {"dhpchul1", "ĐHP L1 chữ", 500, 12},
    {"dhp4l1", "ĐHP L1 thang 4", 500, 13},   {"dhp10", "ĐHP thang 10", 500, 14},
    {"dhpchu", "ĐHP chữ", 500, 15},          {"dhp4", "ĐHP thang 4", 500, 16},
    {"dkmoi", "Đăng ký mới", 600, 17},       {"ghichu", "Ghi chú", 500, 18},
};

// Each row holds a key, the Vietnamese text and the English text. layoutParticulars passes
// hovaten, ngaysinh, lop, khoahoc and others to GetNoidungBC under the same keys, so a key renamed
// here must be renamed there too. The six mark columns have no text under their own keys; dhpl1,
// dhp, diem10, diemchu and diem4 serve instead.
const TextSeed kWholeCourseTexts[] = {
    {"so", "Số: . . . . . . . . . /KQHT", "No: . . . . . . . . . /KQHT"},
    {"hovaten", "Họ và tên", "Student name"},
    {"maso", "Mã số SV", "Student ID"},
    {"ngaysinh", "Ngày sinh", "Date of birth"},
    {"noisinh", "Nơi sinh", "Place of birth"},
    {"lop", "Lớp", "Class"},
    {"khoahoc", "Khóa học", "Course Duration"},
    {"bacdaotao", "Bậc đào tạo", "Bac dao tao"},
    {"hedaotao", "Hệ đào tạo", "He dao tao"},
    {"chinhquy", "Chính quy", "Full time"},
    {"nganhdaotao", "Ngành đào tạo", "Specialization"},
    {"chuyennganh", "Chuyên ngành", "Specialization"},
    {"stt", "Stt", "No"},
    {"malhp", "Mã LHP", "ID Class"},
    {"tenlhp", "Tên lớp", "Class name"},
    {"mahp", "Mã HP", "Subject ID"},
    {"hocphan", "Học phần", "Subject"},
    {"sotc", "Số TC", "Credit"},
    {"dhpl1", "Đhp L1", "1st Mark"},
    {"dhp", "Đhp", "Mark"},
    {"diem10", "10", "10 Grading"},
    {"diemchu", "Chữ", "Word"},
    {"diem4", "4", "4 Grading"},
    {"dkmoi", "Đ.ký mới", "D.ky moi"},
    {"ghichu", "Ghi chú", "Note"},
    {"ketqua", "Kết quả", "Result"},
    {"sotcdangky", "Số tín chỉ đăng ký", "So tin chi dang ky"},
    {"sotcmoi", "Số tín chỉ mới", "So tin chi moi"},
    {"dtbhocky", "Điểm trung bình học kỳ", "Diem trung binh hoc ky"},
    {"dtbtichluy", "Điểm trung bình tích lũy", "Diem trung binh tich luy"},
    {"sotctichluytudau", "Số tín chỉ tích lũy từ đầu", "So tin chi tich luy tu dau"},
    {"diemrenluyen", "Điểm rèn luyện", "Diem ren luyen"},
};

// Columns and texts must go in under the same report code. It is BDSVQT here, without the BC_ that
// stands before it in the registration of the show-routine.
void SeedWholeCourse(db::Connection &c)
{
    // The mahp column goes in with width 0, which TimCotCuoi passes over when it looks for the
    // last visible column; the other columns are 400 or wider.
    modSeed::ThemDorongcot(c, "BDSVQT", kWholeCourseColumns);
    modSeed::ThemNoidungBC(c, "BDSVQT", kWholeCourseTexts);
}

// Only the address of SeedWholeCourse is handed over during static initialisation. The function
// needs a connection, which whoever calls it later must supply.
[[maybe_unused]] const bool kTranscriptSeeds = [] {
    seed::addBaseRows(&SeedWholeCourse);
    return true;
}();

} // namespace
