#include "startup/seed/StartChecks.h"

#include "shared/ErrorLog.h"
#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/modDeclares.h"
#include "shared/db/SchemaOps.h"
#include "startup/SchemaTables.h"
#include "startup/modLogin.h"
#include "startup/seed/modSeed.h"

#include <QMap>
#include <cmath>

namespace modSeed {

namespace {

// Report templates that every start adds when their settings row is missing.
const ReportSeed kTMHDTHS{"TMHDTHS", "Thư mời hội đồng chấm LV Thạc sĩ", "Thư mời", 0, 360, 360, 13, 13, 9, 9, 38};
const ReportSeed kBDSVTL{"BDSVTL", "Bảng điểm cá nhân tích lũy", "Bảng điểm tích lũy", 0, 350, 650, 13, 13, 9, 9, 39};
const ReportSeed kBDSVTLTHS{"BDSVTLTHS", "Bảng điểm cá nhân tích lũy - Thạc sĩ", "Bảng điểm tích lũy", 0, 350, 650,
                            13, 13, 9, 9, 40};

const ColumnSeed kTMHDTHSColumns[] = {
    {"tieude", "Tiêu đề", 1500, 1},
    {"noidung", "Nội dung", 5000, 2},
};

const ColumnSeed kBDSVTLColumns[] = {
    {"tieudetrai", "Tiêu đề trái", 1800, 1},
    {"noidungtrai", "Nội dung trái", 3800, 2},
    {"tieudephai", "Tiêu đề phải", 1800, 3},
    {"noidungphai", "Nội dung phải", 2400, 4},
    {"stt", "Số thứ tự", 500, 5},
    {"nam", "Năm thứ", 700, 6},
    {"mahp", "Mã học phần", 0, 7},
    {"hocphan", "Tên học phần", 5000, 8},
    {"sotc", "Số tín chỉ", 900, 9},
    {"diem10", "Điểm thang 10", 900, 10},
    {"diemchu", "Điểm chữ", 900, 11},
    {"diem4", "Điểm thang 4", 900, 12},
    {"ghichu", "Ghi chú", 1200, 13},
};

const TextSeed kTMHDTHSTexts[] = {
    {"hieutruong", "Hiệu trưởng", "Hieu truong"},
    {"kinhmoi", "trân trọng kính mời", "tran trong kinh moi"},
    {"thamgia", "tham gia Hội đồng chấm luận văn thạc sĩ cho học viên",
     "tham gia Hoi dong cham luan van thac si cho hoc vien"},
    {"trachnhiem", "Trách nhiệm trong Hội đồng", "Trach nhiem trong Hoi dong"},
    {"thoigian", "Thời gian", "Thoi gian"},
    {"diadiem", "Địa điểm", "Dia diem"},
    {"hanhanh", "Hân hạnh được đón tiếp!", "Han hanh duoc don tiep!"},
    {"ghichu", "Ghi chú:", "Ghi chu:"},
    {"ghichu1", "Nội dung ghi chú 1",
     "- Neu quy Thay/Co khong tham du duoc, de nghi chuyen lai luan van va thu moi cho Nha truong truoc ngay bao ve 7 "
     "ngay.",
     "- Nếu quý Thầy/Cô không tham dự được, đề nghị chuyển lại luận văn và thư mời cho Nhà trường trước ngày bảo vệ 7 "
     "ngày",
     600, 600},
    {"ghichu2", "Nội dung ghi chú 2", "- De nghi Thay/Co gui lai nhan xet bang van ban sau buoi hop.",
     "- Đề nghị Thầy/Cô gửi lại nhận xét bằng văn bản sau buổi họp", 360, 360},
    {"ghichu3", "Nội dung ghi chú 3", nullptr, nullptr, 0, 0},
};

// The cumulative transcripts share one list: BDSVTL leaves out "maso", the
// master's one "masv" and "nam".
const TextSeed kCumulativeTexts[] = {
    {"so", "Số: . . . . . . . . . /KQHT", "No: . . . . . . . . . /KQHT"},
    {"masv", "Mã số SV", "Student ID"},
    {"maso", "Mã số HV", "Student ID"},
    {"hovaten", "Họ và tên", "Student name"},
    {"ngaysinh", "Ngày sinh", "Date of birth"},
    {"noisinh", "Nơi sinh", "Place of birth"},
    {"nganhdaotao", "Ngành đào tạo", "Specialization"},
    {"chuyennganh", "Chuyên ngành", "Specialization"},
    {"lop", "Lớp", "Class"},
    {"khoahoc", "Khóa học", "Course Duration"},
    {"bacdaotao", "Bậc đào tạo", "Bac dao tao"},
    {"hedaotao", "Hệ đào tạo", "He dao tao"},
    {"chinhquy", "Chính quy", "Full time"},
    {"stt", "Stt", "No"},
    {"hocky", "Học kỳ", "Semester"},
    {"nam", "Năm thứ", "Year"},
    {"mahp", "Mã HP", "Subject ID"},
    {"hocphan", "Học phần", "Subject"},
    {"sotc", "Số TC", "Credit"},
    {"thangdiem", "Thang điểm", "Mark"},
    {"diemchu", "Chữ", "Word"},
    {"diem10", "10", "10 Grading"},
    {"diem4", "4", "4 Grading"},
    {"ghichu", "Ghi chú", "Note"},
    {"sotctichluy", "Tổng số tín chỉ tích lũy", "Tong so tin chi tich luy"},
};

std::vector<TextSeed> cumulativeTexts(std::initializer_list<const char *> without)
{
    std::vector<TextSeed> texts;
    for (const TextSeed &t : kCumulativeTexts) {
        bool keep = true;
        for (const char *key : without)
            keep = keep && qstrcmp(t.maNDBC, key) != 0;
        if (keep)
            texts.push_back(t);
    }
    return texts;
}

// The whole-course transcript: its report row is a base row; its columns (those
// of the term transcript) and texts are added when the report has none.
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

void seedWholeCourse(db::Connection &c)
{
    const QString code = QStringLiteral("BDSVQT");
    if (!reportExists(c, code))
        return;
    if (db::Value(c.scalar(QStringLiteral("SELECT count(*) FROM Dorongcot WHERE MaBC = ?"), {code})).toInt() == 0)
        ThemDorongcot(c, "BDSVQT", kWholeCourseColumns);
    if (db::Value(c.scalar(QStringLiteral("SELECT count(*) FROM NoidungBC WHERE MaBC = ?"), {code})).toInt() == 0)
        ThemNoidungBC(c, "BDSVQT", kWholeCourseTexts);
}

// A section's fee total: rate times credits times the fee factor of its type,
// rounded to the nearest whole dong (halves to even).
void fillFeeTotals(db::Connection &c)
{
    struct Row {
        QString maLHP;
        qint64 total;
    };
    QVector<Row> rows;
    c.forEach(QStringLiteral("SELECT A.MaLHP, A.Hocphi, A.SoTC, B.HesoHocphi FROM LopHP A "
                             "LEFT JOIN LoaiLopHP B ON B.MaLLHP = A.MaLLHP"),
              {}, [&](const QSqlQuery &q) {
                  // A type without a factor counts as 1.
                  const double factor = q.value(3).isNull() ? 1.0 : db::Value(q.value(3)).toDouble();
                  const double v = db::Value(q.value(1)).toDouble() * db::Value(q.value(2)).toDouble() * factor;
                  rows.append({q.value(0).toString(), qint64(std::nearbyint(v))});
              });
    for (const Row &r : rows)
        c.exec(QStringLiteral("UPDATE LopHP SET Tonghocphi = ? WHERE MaLHP = ?"), {r.total, r.maLHP});
}

// The database's clock in the form stored dates have (local time, no zone):
// the file's machine for SQLite, the server's local time for PostgreSQL.
QDateTime serverNow(db::Connection &c)
{
    if (c.isSQLite())
        return QDateTime::currentDateTime();
    return c.scalar(QStringLiteral("SELECT LOCALTIMESTAMP")).toDateTime();
}

} // namespace

// The column sets of the two fee-payment lists, for an installation that has
// none yet: the plain list's shown columns (key, heading, twips, alignment 1
// left / 2 right / else centre) and the grouped list's eleven widths.
void seedFeeListColumns(db::Connection &c)
{
    if (c.scalar(QStringLiteral("SELECT count(*) FROM Dorongcot WHERE MaBC = 'BK_HP'")).toInt() == 0) {
        const struct {
            const char *key, *heading;
            int width, align;
        } plain[] = {{"STT", "Stt", 500, 0},           {"Maso", "Mã số", 1200, 0},       {"Holot", "Họ và", 1700, 1},
                     {"Ten", "tên", 700, 1},           {"Tenlop", "Lớp", 1100, 0},       {"SoCT", "Số phiếu", 900, 0},
                     {"Ngaynop", "Ngày nộp", 1100, 0}, {"Sotienthu", "Số tiền", 1300, 2}, {"Lydo", "Lý do", 2000, 1}};
        int tt = 0;
        for (const auto &col : plain)
            c.exec(QStringLiteral("INSERT INTO Dorongcot (MaBC, MaCot, Tencot, Tenhienthi, Dorong, TT, Show, Align) "
                                  "VALUES ('BK_HP', ?, ?, ?, ?, ?, 1, ?)"),
                   {QLatin1String(col.key), QString::fromUtf8(col.heading), QString::fromUtf8(col.heading), col.width, ++tt,
                    col.align});
    }
    if (c.scalar(QStringLiteral("SELECT count(*) FROM Dorongcot WHERE MaBC = 'BK_HPN'")).toInt() <= 1) {
        const struct {
            const char *key, *heading;
            int width;
        } grouped[] = {{"STT", "Stt", 500},             {"Maso", "Mã số", 1200},         {"Holot", "Họ lót", 1600},
                       {"Ten", "Tên", 700},             {"Ngaysinh", "Ngày sinh", 1100}, {"SoCT", "Số CT", 800},
                       {"Ngaynop", "Ngày nộp", 1100},   {"Sotien", "Số tiền", 1200},     {"Lydo", "Lý do", 2100},
                       {"Nguoithu", "Người thu", 1400}, {"Ghichu", "Ghi chú", 1000}};
        // The number column its upgrade step seeded at place 2 stays as it is.
        int tt = 0;
        for (const auto &col : grouped) {
            ++tt;
            if (c.scalar(QStringLiteral("SELECT count(*) FROM Dorongcot WHERE MaBC = 'BK_HPN' AND MaCot = ?"), {QLatin1String(col.key)})
                    .toInt() > 0)
                continue;
            c.exec(QStringLiteral("INSERT INTO Dorongcot (MaBC, MaCot, Tencot, Tenhienthi, Dorong, TT, Show, Align) "
                                  "VALUES ('BK_HPN', ?, ?, ?, ?, ?, 1, 0)"),
                   {QLatin1String(col.key), QString::fromUtf8(col.heading), QString::fromUtf8(col.heading), col.width, tt});
        }
    }
}

bool uniqueStudentNumbers(db::Connection &c)
{
    const db::IndexDef index{QStringLiteral("UX_Sinhvien_Maso"), {QStringLiteral("Maso")}, true};
    if (db::schema::objectExists(c, index.name))
        return true;
    // Numbers compare without regard to case, as the column does.
    QMap<QString, QStringList> holders;
    QMap<QString, QString> shown;
    c.forEach(QStringLiteral("SELECT Maso, MaSV FROM Sinhvien WHERE Maso IN (SELECT Maso FROM Sinhvien WHERE Maso IS NOT NULL "
                             "AND Maso <> '' GROUP BY Maso HAVING count(*) > 1) ORDER BY Maso, MaSV"),
              {}, [&](const QSqlQuery &q) {
                  const QString maso = db::Value(q.value(0)).toString();
                  holders[maso.toLower()] << db::Value(q.value(1)).toString();
                  shown.insert(maso.toLower(), maso);
              });
    QStringList doubled;
    for (auto it = holders.cbegin(); it != holders.cend(); ++it)
        doubled << QStringLiteral("%1 (%2)").arg(shown.value(it.key()), it.value().join(QStringLiteral(", ")));
    if (doubled.isEmpty()) {
        try {
            // A savepoint: a number stored twice meanwhile on another
            // workstation only postpones the index.
            db::Transaction made(c);
            db::schema::createIndex(c, QStringLiteral("Sinhvien"), index, QStringLiteral("Maso IS NOT NULL AND Maso <> ''"));
            made.commit();
            return true;
        } catch (const db::DbError &e) {
            doubled << e.serverText();
        }
    }
    errorlog::write(QStringLiteral("Chỉ mục mã số sinh viên"),
                    QStringLiteral("Chưa tạo được chỉ mục duy nhất của mã số sinh viên vì các mã số sau được dùng nhiều lần: ")
                        + doubled.join(QStringLiteral("; ")));
    return false;
}

void teacherNumberIndex(db::Connection &c)
{
    // Not unique: teachers' numbers were never held once by the database.
    db::schema::createIndex(c, QStringLiteral("Giaovien"), {QStringLiteral("IX_Giaovien_Maso"), {QStringLiteral("Maso")}, false},
                            QStringLiteral("Maso IS NOT NULL AND Maso <> ''"));
}

void runStartChecks(db::Connection &c)
{
    using namespace db::col;
    using db::schema::addColumn;
    // The start-up steps run one workstation at a time under the schema's
    // lock and write only rows not yet as this version keeps them.
    db::SchemaTransaction tx(c, schemaTables::currentTableNames());

    addColumn(c, QStringLiteral("Baove"), text(QStringLiteral("Giobaove"), 50));
    addColumn(c, QStringLiteral("Baove"), text(QStringLiteral("Diadiembaove"), 200));

    addReport(c, kTMHDTHS, kTMHDTHSColumns, kTMHDTHSTexts);

    // Courses that count in no average: those under a condition and the thesis.
    for (const QString &table : {QStringLiteral("CTDT"), QStringLiteral("CTDTLop")})
        if (addColumn(c, table, bit(QStringLiteral("Khongtinhdiem")).withDefault(QStringLiteral("0"))))
            c.exec(QStringLiteral("UPDATE %1 SET Khongtinhdiem = 1 WHERE Dieukien = 1 OR MaHP = ?").arg(table),
                   {QStringLiteral("3000")});

    c.exec(QStringLiteral("UPDATE LopHP SET Tongsotiet = 45 WHERE Tongsotiet IS NULL"));

    addReport(c, kBDSVTL, kBDSVTLColumns, cumulativeTexts({"maso"}));
    addReport(c, kBDSVTLTHS, kMasterTranscriptColumns, cumulativeTexts({"masv", "nam"}));
    seedWholeCourse(c);
    seedFeeListColumns(c);
    renewEnglishTexts(c);

    const QString qt = QStringLiteral("QTHoctap");
    addColumn(c, qt, text(QStringLiteral("Quyetdinh"), 200));
    addColumn(c, qt, dateTime(QStringLiteral("Ngaybatdau")));
    addColumn(c, qt, dateTime(QStringLiteral("Ngayketthuc")));
    addColumn(c, qt, text(QStringLiteral("Lydo"), 200));
    addColumn(c, qt, text(QStringLiteral("Ghithem"), 200));

    if (addColumn(c, QStringLiteral("LopHP"), bigInt(QStringLiteral("Tonghocphi"))))
        fillFeeTotals(c);
    // A payment's Lan is renumbered when an earlier one is deleted: windows
    // address a payment by this number, which never changes.
    db::schema::addRowIdentity(c, QStringLiteral("Hocphi"), QStringLiteral("ID"));

    addColumn(c, qt, text(QStringLiteral("MaHKbatdau"), 10));
    addColumn(c, qt, dateTime(QStringLiteral("Ngayhoctiep")));
    addColumn(c, qt, text(QStringLiteral("MaHKhoctiep"), 10));
    addColumn(c, QStringLiteral("Sinhvien"), text(QStringLiteral("MaHKTN"), 10));

    c.exec(QStringLiteral("UPDATE Noidung SET Noidung = ? WHERE MaND = ? AND (Noidung IS NULL OR Noidung <> ?)"),
           {QStringLiteral("Thiết lập tình trạng"), QStringLiteral("QL_HS_SV_BL"), QStringLiteral("Thiết lập tình trạng")});

    // The curriculum part joins the key of both curricula; rows there get the common part.
    const db::ColumnDef part = text(QStringLiteral("MaCN"), 10).withDefault(QStringLiteral("'000'")).required();
    if (addColumn(c, QStringLiteral("CTDT"), part))
        db::schema::changePrimaryKey(c, QStringLiteral("CTDT"),
                                     {QStringLiteral("MaNG"), QStringLiteral("MaHP"), QStringLiteral("MaCN")});
    if (addColumn(c, QStringLiteral("CTDTLop"), part))
        db::schema::changePrimaryKey(c, QStringLiteral("CTDTLop"),
                                     {QStringLiteral("MaL"), QStringLiteral("MaHP"), QStringLiteral("MaCN")});

    addColumn(c, qt, text(QStringLiteral("MaSVcu"), 12));

    // The registration result reads its ten widths by place: the weeks column
    // seeded on the timetable's place 7 moves to 8, tuition and note after it.
    c.exec(QStringLiteral("UPDATE Dorongcot SET TT = CASE MaCot WHEN 'tuanhoc' THEN 8 WHEN 'hocphi' THEN 9 ELSE 10 END "
                          "WHERE MaBC = 'KQDKH' AND MaCot IN ('tuanhoc', 'hocphi', 'ghichu') AND EXISTS "
                          "(SELECT 1 FROM Dorongcot D WHERE D.MaBC = 'KQDKH' AND D.MaCot = 'tuanhoc' AND D.TT = 7)"));

    // Columns the grade engine writes, for databases made before it.
    addColumn(c, QStringLiteral("TongketHK"), real(QStringLiteral("DTB1")));
    addColumn(c, QStringLiteral("TongketHK"), real(QStringLiteral("DTB2")));
    addColumn(c, QStringLiteral("HinhthucKL"), bit(QStringLiteral("XetHV")));

    if (profile().DungNgaysinh2) {
        c.exec(QStringLiteral("UPDATE TabCfg SET FldName = ? WHERE FldName = ? AND TblName = ?"),
               {QStringLiteral("Ngaysinh2"), QStringLiteral("Ngaysinh"), QStringLiteral("SinhVien")});
        c.exec(QStringLiteral("UPDATE GridConfig SET FldName = ? WHERE FldName = ?"),
               {QStringLiteral("Ngaysinh2"), QStringLiteral("Ngaysinh")});
    }
    // Student numbers are checked inside each save; the index backs it.
    uniqueStudentNumbers(c);
    teacherNumberIndex(c);

    const QString birthDate = modLogin::ChooseNgaysinhField(c);
    tx.commit();

    // The sections' grade-entry locks follow their dates at every sign-in:
    // a write of its own under the sections' lock, with the keys on, so a
    // day's new locks do not make the schema change check every table.
    modDeclares::UpdateEntryLocks(serverNow(c), c);

    gNgaysinhField = birthDate;
    // The local column set of the record grid follows, when the local file has it.
    if (profile().DungNgaysinh2 && gLocalDB.isOpen() && gLocalDB.tableExists(QStringLiteral("GridHosoCfg")))
        gLocalDB.exec(QStringLiteral("UPDATE GridHosoCfg SET Tencot = ? WHERE Tencot = ?"),
                      {QStringLiteral("Ngaysinh2"), QStringLiteral("Ngaysinh")});
}

} // namespace modSeed
