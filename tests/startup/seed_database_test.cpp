/*
 * Checks what a database start leaves behind by reading the tables back through a live connection.
 * One group of tests works on a database that is already seeded: it compares reports, rights,
 * column sets and menus with fixed tables, then starts again and compares row snapshots. The other
 * group upgrades first, plants rows or drops columns as an older database would have them, runs
 * the repairs and reads the outcome. Order matters there, as the repairs react to what is stored
 * when they run. Some tests also touch state outside the database: the institution profile, the
 * birth date field name and the error log file.
 */
#include "testkit/SchemaTest.h"
#include "testkit/Guard.h"

#include "reports/PaperSizes.h"
#include "shared/Profile.h"
#include "shared/Version.h"
#include "shared/db/Recordset.h"
#include "startup/UpgradeSeeds.h"
#include "startup/modSchema.h"
#include "startup/seed/StartChecks.h"
#include "shared/ErrorLog.h"

#include <QFile>

#include <QSqlRecord>

using namespace db;

namespace {

// The seeded tables in one comparable form.
QStringList seededRows(Connection &c)
{
    // Each row becomes one text line and the lines are gathered table by table in the fixed order
    // of the list. Two snapshots are therefore equal exactly when every table yields the same set
    // of lines, and a failed comparison shows the table name at the start of each differing line.
    // A table missing from the list is not watched by the tests that compare snapshots.
    QStringList out;
    for (const char *table : {"Baocao", "Dorongcot", "NoidungBC", "Noidung", "Rights", "TabCfg", "TabCfgGV", "TabCfgHV",
                              "Danhmuc", "Hocphan", "t_MenuAdmin", "t_MenuGiaovien", "t_MenuSinhvien"}) {
        // Rows are collected per table so that the sort below stays within one table.
        QStringList rows;
        c.forEach(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)), {}, [&](const QSqlQuery &q) {
            QStringList values;
            // The column count comes from the result itself, so a column added to a table later
            // enters the snapshot without a change here.
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            // A row with the values a, NULL and 3 in Dorongcot reads "Dorongcot:a|<null>|3". The
            // marker keeps NULL apart from an empty string, which toString() alone would turn into
            // the same text.
            rows << QLatin1String(table) + QLatin1Char(':') + values.join(QLatin1Char('|'));
        });
        // The SELECT has no ORDER BY, so the database may return the same rows in another order
        // after an update. Sorting takes that order out of the comparison.
        rows.sort();
        out += rows;
    }
    return out;
}

// The tests of this fixture read the seeds without an upgrade of their own, so they rely on the
// base class to hand over a connection whose database has already been brought to the current
// version.
class SeededDatabase : public testkit::SchemaTest {
protected:
    // Reads the first value of any query as a number, not just a count(*); some checks fetch a TT,
    // an ID or a lock this way. A NULL comes back as 0, so where NULL and 0 must differ the query
    // itself has to test for NULL.
    int count(const QString &sql, const Params &p = {}) { return conn().scalar(sql, p).toInt(); }
    // The text counterpart of count(): a NULL comes back as an empty string.
    QString text(const QString &sql, const Params &p = {}) { return conn().scalar(sql, p).toString(); }
    // Runs every step again, as on a database whose stored version was lost.
    void startAgainFromVersion10()
    {
        // With the version set back to 10, the next start takes the database for an old one and
        // goes through the upgrade steps over rows that are already there. The ASSERT below leaves
        // only this helper when it fails; the calling test goes on to its own checks.
        testkit::seeded(conn(), QStringLiteral("UPDATE Version SET VersionID = 10"));
        modSchema::BringToCurrent(conn());
        ASSERT_EQ(modSchema::StoredVersion(conn()), version::kSchema);
    }
};

// Columns and texts of every report that the upgrade and the start seed.
TEST_P(SeededDatabase, EveryReportHasItsColumnsTextsAndRight)
{
    // Expected row counts per report code. A place among the rights is not unique: TUIDETHI and
    // TUIBAITHI both stand at 25, GCNTNTHS and QDGDTLV both at 33. Zeros are real expectations
    // too: QDGDTLV has texts but no columns, BK_HPN has columns but no texts. Adding a seeded
    // column or text to a report means changing its numbers here.
    const struct {
        const char *code;
        int columns, texts, rightTT; // rightTT 0: the report's right has another code
    } reports[] = {
        {"KQDKH", 10, 16, 16},    {"BDSVTN", 13, 28, 17},    {"BDSVHT", 13, 26, 18},    {"BDSVHK", 18, 31, 19},
        {"GCN", 4, 11, 20},       {"DSTHIGD1", 12, 25, 21},  {"GCN2", 2, 10, 22},       {"GCNTNTT", 7, 20, 23},
        {"GCNKQHT", 15, 28, 24},  {"TUIDETHI", 4, 15, 25},   {"TUIBAITHI", 5, 13, 25},  {"BTKHK", 16, 19, 26},
        {"BTKTL", 12, 11, 27},    {"BTKNH", 16, 19, 28},     {"PLHDGD", 16, 25, 29},    {"BDSVNH", 18, 31, 19},
        {"BDSVTNTHS", 16, 28, 30}, {"BDSVHTTHS", 13, 25, 31}, {"QDHDCLV", 5, 33, 32},   {"GCNTNTHS", 4, 8, 33},
        {"QDGDTLV", 0, 24, 33},   {"QDGDTLVDS", 7, 11, 34},  {"QDCNTNDS", 16, 20, 35},  {"DSBTNTHS", 15, 20, 36},
        {"QDHDCLVDS", 10, 13, 37}, {"TMHDTHS", 2, 11, 38},   {"BDSVTL", 13, 24, 39},    {"BDSVTLTHS", 13, 23, 40},
        {"DSDDA", 9, 13, 0},      {"BDLHP1", 10, 18, 0},     {"BDLHP2", 11, 26, 0},      {"DSTHI", 0, 28, 0},
        {"TKBGV", 0, 9, 0},       {"TKBSV", 0, 9, 0},        {"TKBPH", 0, 9, 0},        {"TKBLHP", 0, 9, 0},
        {"BK_HPN", 11, 0, 0},
    };
    for (const auto &r : reports) {
        // Adds the report code to each failure message of this pass, as the checks below are the
        // same for every report.
        SCOPED_TRACE(r.code);
        const QString code = QLatin1String(r.code);
        // Exactly one settings row: 0 would mean the report was not seeded, 2 that a step inserted
        // it again.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Baocao WHERE MaBC = ?"), {code}), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Dorongcot WHERE MaBC = ?"), {code}), r.columns);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NoidungBC WHERE MaBC = ?"), {code}), r.texts);
        // Column orders run from 1 without gaps (the transcripts share one place by design).
        if (r.columns > 0) {
            // The highest order must equal the number of columns, so KQDKH with 10 columns has to
            // end at place 10.
            EXPECT_EQ(count(QStringLiteral("SELECT max(TT) FROM Dorongcot WHERE MaBC = ?"), {code}),
                      r.columns);
        }
        if (r.rightTT) {
            // A report's right carries the report code behind "BC_", so KQDKH is guarded by
            // BC_KQDKH, which hangs below the node BC.
            Recordset right = Recordset::open(conn(), QStringLiteral("SELECT * FROM Noidung WHERE MaND = ?"),
                                              {QStringLiteral("BC_") + code});
            // The fields are read from this row next, so the test stops here if the row is missing
            // or doubled. ASSERT ends the whole test, so the reports after this one are not
            // checked in that run.
            ASSERT_EQ(right.RecordCount(), 1);
            EXPECT_EQ(right[QStringLiteral("MaNDcha")].toString(), QStringLiteral("BC"));
            EXPECT_EQ(right[QStringLiteral("TT")].toInt(), r.rightTT);
            // The right is labelled with the report's own name. Renaming a report in the seeds
            // therefore has to change both rows.
            EXPECT_EQ(right[QStringLiteral("Noidung")].toString(),
                      text(QStringLiteral("SELECT TenBC FROM Baocao WHERE MaBC = ?"), {code}));
        }
    }
    // Every seeded text has its label, no order, and no height unless given.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NoidungBC WHERE Noidung IS NULL OR NoidungVN IS NULL OR TT IS NOT NULL")),
              0);
    // Counts the texts of all reports that come with a height. A stored 0 is counted as well,
    // since only NULL means that no height was given.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NoidungBC WHERE ChieucaoVN IS NOT NULL")), 33);
}

TEST_P(SeededDatabase, SampleColumnsAndTextsAsSpecified)
{
    // One or two columns of many reports, with label, width and place. A width of 0 is a seeded
    // value in its own right, as for mahp in the transcripts BDSVTN and BDSVTL. The places must
    // fit the column counts of the test above: ghichu at 13 is the last of the 13 columns of
    // BDSVTN.
    const struct {
        const char *code, *maCot, *tencot;
        int dorong, tt;
    } columns[] = {
        {"KQDKH", "tuanhoc", "Tuần học", 1100, 8},
        {"BDSVTN", "mahp", "Mã học phần", 0, 7},
        {"BDSVTN", "ghichu", "Ghi chú", 1200, 13},
        {"BDSVHT", "nam", "Năm thứ", 700, 6},
        {"BDSVHK", "tieudetrai", "Tiêu đề trái", 1800, 1},
        {"BDSVHK", "stt", "Số thứ tự", 400, 5},
        {"BDSVHK", "dhp10l1", "ĐHP L1 thang 10", 500, 11},
        {"BDSVNH", "dkmoi", "Đăng ký mới", 600, 17},
        {"GCN", "noidungphai", "Nội dung phải", 2300, 4},
        {"DSTHIGD1", "soto", "Số tờ giấy thi (số đề)", 600, 7},
        {"GCN2", "noidung", "Nội dung", 3500, 2},
        {"GCNTNTT", "quyetdinhtn", "Quyết định tốt nghiệp", 2600, 7},
        {"GCNKQHT", "noidungtrai", "Nội dung trái", 3800, 2},
        {"GCNKQHT", "ghichu", "Ghi chú", 1200, 15},
        {"TUIBAITHI", "tieude", "Tiêu đề", 2000, 5},
        {"BTKHK", "khenthuong", "Khen thưởng", 1500, 14},
        {"BTKTL", "sotctichluy", "Số tín chỉ tích lũy", 700, 10},
        {"BTKNH", "kyluat", "Kỷ luật", 1500, 15},
        {"PLHDGD", "thanhtien", "Thành tiền", 1200, 15},
        {"BDSVTNTHS", "hotenhd", "Họ tên thành viên hội đồng", 5000, 16},
        {"BDSVHTTHS", "ghichu", "Ghi chú", 800, 13},
        {"QDHDCLV", "chuctrach", "Chức trách trong hội đồng", 1800, 4},
        {"QDGDTLVDS", "tendetai", "Tên đề tài", 5200, 5},
        {"QDCNTNDS", "qdtrungtuyen", "Số, ngày QĐ trúng tuyển", 1500, 8},
        {"DSBTNTHS", "sohieu", "Số hiệu văn bằng", 1000, 3},
        {"QDHDCLVDS", "sotien", "Số tiền", 1200, 9},
        {"TMHDTHS", "noidung", "Nội dung", 5000, 2},
        {"BDSVTL", "mahp", "Mã học phần", 0, 7},
        {"BDSVTLTHS", "hocky", "Học kỳ", 1100, 6},
        {"BK_HPN", "Maso", "Mã số sinh viên", 1300, 2},
    };
    for (const auto &s : columns) {
        SCOPED_TRACE(std::string(s.code) + "." + s.maCot);
        // Report and column code together pick the row, because codes such as ghichu or noidung
        // occur in several reports.
        Recordset rs = Recordset::open(conn(), QStringLiteral("SELECT * FROM Dorongcot WHERE MaBC = ? AND MaCot = ?"),
                                       {QLatin1String(s.code), QLatin1String(s.maCot)});
        ASSERT_EQ(rs.RecordCount(), 1);
        EXPECT_EQ(rs[QStringLiteral("Tencot")].toString(), QString::fromUtf8(s.tencot));
        EXPECT_EQ(rs[QStringLiteral("Dorong")].toInt(), s.dorong);
        EXPECT_EQ(rs[QStringLiteral("TT")].toInt(), s.tt);
    }

    // English texts first seeded as Vietnamese without its accents read in
    // English once the start checks have run.
    const struct {
        // A null vn means that the Vietnamese text is the label itself, which holds for most rows.
        // A null en means that NoidungEN must be NULL in the database, as for tieudebosung in
        // QDGDTLVDS, and not merely that the check is skipped.
        const char *code, *key, *label, *vn, *en;
        int hVN, hEN; // -1: Null
    } texts[] = {
        {"DSDDA", "caclandiemdanh", "Các lần điểm danh", nullptr, "Times roll", -1, -1},
        {"BDLHP1", "tungay", "Thời gian học từ", nullptr, "Start date", -1, -1},
        {"BDLHP2", "denngay", "đến", nullptr, "End date", -1, -1},
        {"BDLHP2", "hs2", "Hs2", nullptr, "Hs2", -1, -1},
        {"DSTHI", "sobaikhongdat", "Không đạt", nullptr, "Failed", -1, -1},
        {"BDSVHK", "so", "Số: . . . . . . . . . /KQHK", nullptr, "No: . . . . . . . . . /KQHK", -1, -1},
        {"BDSVNH", "dtbnamhoc", "Điểm trung bình năm học", nullptr, "School year average", -1, -1},
        {"BDSVHT", "mahp", "Mã HP", nullptr, "Subject ID", -1, -1},
        {"BDSVTN", "ketquarenluyen", "Kết quả rèn luyện", nullptr, "Cultivation result", -1, -1},
        {"GCN", "noidung", "Nội dung chứng nhận", "Hiện đang là sinh viên lớp <lop> . . .",
         "Is currently a student of class <lop> . . .", 1000, 1000},
        {"GCN", "so", "Số: . . . . . . . . . /CN-ĐH", nullptr, "No: . . . . . . . . . /CN-DH", -1, -1},
        {"GCN", "masv", "Mã số SV", nullptr, "ID Student", -1, -1},
        {"KQDKH", "masv", "Mã số", nullptr, "ID Student", -1, -1},
        {"TKBGV", "sang", "Sáng", nullptr, "Morn", -1, -1},
        {"TKBLHP", "tungay", "Từ ngày", nullptr, "Start date", -1, -1},
        {"DSTHIGD1", "sosvcodiemqt", "Số sv có điểm quá trình", nullptr, "Total students having mid-term score", -1, -1},
        {"GCN2", "sinhvien", "Sinh viên", nullptr, "Student' name", -1, -1},
        {"GCN2", "masv", "Mã số", nullptr, "ID number", -1, -1},
        {"GCN2", "noidung2", "Nội dung sau thông tin sinh viên", "Ghi chú . . .", "Note . . .", 500, 500},
        {"GCNTNTT", "hocvien", "Học viên", nullptr, "Student", -1, -1},
        {"GCNKQHT", "datotnghiep", "Đã tốt nghiệp . . .", nullptr, "Graduated from the . . .", -1, -1},
        {"TUIDETHI", "huongdan", "Hướng dẫn làm bài", nullptr, "Instruction for final exam", -1, -1},
        {"TUIBAITHI", "canbocoithi", "Cán bộ coi thi", nullptr, "Proctor", -1, -1},
        {"BTKHK", "khenthuong", "Khen thưởng", nullptr, "Bonus", -1, -1},
        {"BTKNH", "khongxl", "Không XL", nullptr, "Unknown", -1, -1},
        {"PLHDGD", "hopdongso", "Hợp đồng số", nullptr, "Attached to agreement no", -1, -1},
        {"PLHDGD", "thuetncn", "Thuế thu nhập cá nhân (10%)", nullptr, "Tax (10%)", -1, -1},
        {"BDSVTNTHS", "taihoidong", "tại Hội đồng chấm luận văn gồm", nullptr, "at Committee including", -1, -1},
        {"BDSVHTTHS", "sotcdahoc", "Tổng số tín chỉ đã học", nullptr, "Total credits taken", -1, -1},
        {"QDHDCLV", "noinhan2", "- Lưu: VT, ĐT.", nullptr, "- Filed: Records office, Academic affairs.", -1, -1},
        {"QDHDCLV", "cancu3", "Căn cứ 3", nullptr, "Basis 3", 500, 500},
        {"GCNTNTHS", "noidung", "Nội dung chứng nhận", "Đã hoàn thành chương trình Thạc sĩ . . .",
         "Has completed the master's programme . . .", 1500, 1500},
        {"QDGDTLV", "veviec", "Về việc giao đề tài luận văn thạc sĩ và phân công cán bộ hướng dẫn", nullptr,
         "On assigning master's thesis topics and supervisors", -1, -1},
        {"QDGDTLVDS", "tieudebosung", "Tiêu đề bổ sung", nullptr, nullptr, -1, -1},
        {"QDGDTLVDS", "hocvien", "học viên", nullptr, "students", -1, -1},
        {"QDCNTNDS", "diemtbc", "Điểm TBC", nullptr, "GPA", -1, -1},
        {"DSBTNTHS", "noidung2", "Người ký bằng", "Văn bằng tốt nghiệp do <nguoikybang> ký ngày <ngaykybang>",
         "Diploma signed by <nguoikybang> on <ngaykybang>", -1, -1},
        {"QDHDCLVDS", "hocvien", "Của học viên", nullptr, "Student name", -1, -1},
        {"TMHDTHS", "hanhanh", "Hân hạnh được đón tiếp!", nullptr, "We look forward to welcoming you!", -1, -1},
        {"TMHDTHS", "ghichu1", "Nội dung ghi chú 1",
         "- Nếu quý Thầy/Cô không tham dự được, đề nghị chuyển lại luận văn và thư mời cho Nhà trường trước ngày bảo "
         "vệ 7 ngày",
         "- If you cannot attend, please return the thesis and this letter to the university 7 days before the defence.",
         600, 600},
        {"TMHDTHS", "ghichu3", "Nội dung ghi chú 3", nullptr, nullptr, 0, 0},
        {"BDSVTL", "masv", "Mã số SV", nullptr, "Student ID", -1, -1},
        {"BDSVTLTHS", "maso", "Mã số HV", nullptr, "Student ID", -1, -1},
    };
    for (const auto &t : texts) {
        SCOPED_TRACE(std::string(t.code) + "." + t.key);
        Recordset rs = Recordset::open(conn(), QStringLiteral("SELECT * FROM NoidungBC WHERE MaBC = ? AND MaNDBC = ?"),
                                       {QLatin1String(t.code), QLatin1String(t.key)});
        ASSERT_EQ(rs.RecordCount(), 1);
        EXPECT_EQ(rs[QStringLiteral("Noidung")].toString(), QString::fromUtf8(t.label));
        // Falls back on the label: GCN.so expects its label again in NoidungVN, while GCN.noidung
        // has a label and a separate sentence with the <lop> placeholder.
        EXPECT_EQ(rs[QStringLiteral("NoidungVN")].toString(), QString::fromUtf8(t.vn ? t.vn : t.label));
        if (t.en) {
            EXPECT_EQ(rs[QStringLiteral("NoidungEN")].toString(), QString::fromUtf8(t.en));
        } else {
            // Tests for NULL explicitly, since toString() would give an empty string for NULL and
            // for an empty text alike.
            EXPECT_TRUE(rs[QStringLiteral("NoidungEN")].isNull());
        }
        // Runs the same check for the Vietnamese and the English height. GCN.noidung expects 1000
        // in both, GCN.so expects NULL in both.
        for (const auto &[column, height] : {std::pair{"ChieucaoVN", t.hVN}, std::pair{"ChieucaoEN", t.hEN}}) {
            if (height < 0) {
                EXPECT_TRUE(rs[QLatin1String(column)].isNull()) << column;
            } else {
                EXPECT_EQ(rs[QLatin1String(column)].toInt(), height) << column;
            }
        }
    }
    // Keys one report of a pair leaves out.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NoidungBC WHERE MaBC = 'BDSVTL' AND MaNDBC = 'maso'")), 0);
    // The two transcripts name the student number under different keys: BDSVTL has masv, BDSVTLTHS
    // has maso. Each must lack the key of the other, so code that fills both reports cannot count
    // on one shared key.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NoidungBC WHERE MaBC = 'BDSVTLTHS' AND MaNDBC IN ('masv', 'nam')")),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NoidungBC WHERE MaBC = 'PLHDGD' AND MaNDBC = 'kyngay'")), 0);

    // Settings rows.
    const struct {
        // A null tieude limits the check to the report name. This is the case for DSBTN, whose
        // remaining numbers are only fillers and are never compared.
        const char *code, *tenBC, *tieude;
        int horizontal, rowHeight, headerHeight, letrai, letren;
    } rows[] = {
        {"KQDKH", "Kết quả đăng ký học", "KẾT QUẢ ĐĂNG KÝ HỌC", 0, 300, 600, 6, 6},
        {"BDSVHK", "Bảng điểm cá nhân học kỳ", "BẢNG ĐIỂM HỌC TẬP", 0, 300, 600, 6, 6},
        {"PLHDGD", "Phụ lục hợp đồng giảng dạy", "PHỤ LỤC HỢP ĐỒNG GIẢNG DẠY", 1, 360, 600, 13, 9},
        {"QDHDCLV", "Quyết định hội đồng chấm luận văn", "QUYẾT ĐỊNH", 0, 700, 700, 20, 9},
        {"DSBTN", "Sổ cấp bằng tốt nghiệp", nullptr, -1, 0, 0, 0, 0},
        {"TMHDTHS", "Thư mời hội đồng chấm LV Thạc sĩ", "THƯ MỜI", 0, 360, 360, 13, 9},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.code);
        Recordset rs = Recordset::open(conn(), QStringLiteral("SELECT * FROM Baocao WHERE MaBC = ?"), {QLatin1String(r.code)});
        ASSERT_EQ(rs.RecordCount(), 1);
        EXPECT_EQ(rs[QStringLiteral("TenBC")].toString(), QString::fromUtf8(r.tenBC));
        if (!r.tieude)
            continue;
        EXPECT_EQ(rs[QStringLiteral("Tieude")].toString(), QString::fromUtf8(r.tieude));
        EXPECT_EQ(rs[QStringLiteral("Horizontal")].toInt(), r.horizontal);
        EXPECT_EQ(rs[QStringLiteral("RowHeight")].toInt(), r.rowHeight);
        EXPECT_EQ(rs[QStringLiteral("HeaderHeight")].toInt(), r.headerHeight);
        EXPECT_EQ(rs[QStringLiteral("Letrai")].toInt(), r.letrai);
        EXPECT_EQ(rs[QStringLiteral("Letren")].toInt(), r.letren);
        // From here on the values are the same for every report in the table that has a title.
        // Paper code 9 is the one that KhoGiay lists as A4 210 x 297 mm.
        EXPECT_EQ(rs[QStringLiteral("CVNguoiky")].toString(), QStringLiteral("Người lập"));
        EXPECT_EQ(rs[QStringLiteral("MaKG")].toInt(), 9);
        EXPECT_EQ(rs[QStringLiteral("Ngonngu")].toInt(), 0);
        EXPECT_EQ(rs[QStringLiteral("TiengAnh")].toInt(), 1);
    }
    // Compared with a fixed text here, whereas the first test only checks that the right and the
    // report carry the same name, which would also hold if both were wrong in the same way.
    EXPECT_EQ(text(QStringLiteral("SELECT Noidung FROM Noidung WHERE MaND = 'BC_BDSVTN'")),
              QStringLiteral("Bảng điểm cá nhân tốt nghiệp"));
}

TEST_P(SeededDatabase, RightsColumnSetsCataloguesCourseAndPortal)
{
    // Each code must be there exactly once, so the check catches a right that was never added as
    // well as one that two steps both inserted.
    for (const char *code :
         {"HT_DSMR", "HT_DSMR_SV", "HT_DSMR_GV", "QL_DD", "QL_PT", "QL_PT_TCT", "QL_PT_HCDS", "QL_PT_IDS", "QL_PT_LT",
          "QL_KQHT_NDL1P", "QL_KQHT_NDL2P", "CC_TKTKB", "CC_TKTKB_SV", "CC_TKTKB_GV", "CC_TKTKB_PH", "QL_KLDK", "CC_TKGD",
          "CC_TKDK", "TK_XETHBNH", "QL_KQHT_NDTL1P", "QL_KQHT_NDTL2P", "QL_THGVND", "DL_CN", "DL_CN_ADD", "DL_CN_EDT",
          "DL_CN_DEL", "QL_DKCN", "TK_NH", "DL_CTHD", "DL_CTHD_ADD", "DL_CTHD_EDT", "DL_CTHD_DEL", "QL_DETAI", "QL_HOIDONG",
          "QL_MHCD", "QL_PT_HOANTHI", "QL_PT_XETHP", "TK_XETBVLV", "DL_NNL", "DL_NNL_ADD", "DL_NNL_EDT", "DL_NNL_DEL",
          "DL_QT", "DL_QT_ADD", "DL_QT_EDT", "DL_QT_DEL"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Noidung WHERE MaND = ?"), {QLatin1String(code)}), 1) << code;
    // These rights must be absent from a finished database, whether a step removes them or nothing
    // ever adds them. A seed that brings one back fails here.
    for (const char *gone : {"TK_XETHP", "QL_TCNT", "TC_LHP_KHOAND"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Noidung WHERE MaND = ?"), {QLatin1String(gone)}), 0) << gone;
    // The base tree has QL_KQHT_NDL1_HS, on which the upgrade step skips the
    // coursework and exam entry items; a new database holds them all the same.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Noidung WHERE MaND LIKE 'QL_KQHT_NDL%_KTR'")), 4);
    // In LIKE an underscore stands for any single character, so the patterns match by shape rather
    // than by the literal underscores. A new code of the same shape raises these counts.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Noidung WHERE MaND LIKE 'QL_KQHT_NDL%_THI'")), 4);
    // A negative TT is a valid place: this item is seeded with -2 below QL_PT, so code that reads
    // the order must not take negative numbers for missing ones.
    Recordset pt = Recordset::open(conn(), QStringLiteral("SELECT * FROM Noidung WHERE MaND = 'QL_PT_XETHP'"));
    EXPECT_EQ(pt[QStringLiteral("MaNDcha")].toString(), QStringLiteral("QL_PT"));
    EXPECT_EQ(pt[QStringLiteral("TT")].toInt(), -2);
    EXPECT_EQ(text(QStringLiteral("SELECT Noidung FROM Noidung WHERE MaND = 'QL_PT'")), QStringLiteral("Thi kết thúc học phần"));
    EXPECT_EQ(text(QStringLiteral("SELECT Noidung FROM Noidung WHERE MaND = 'QL_HS_SV_BL'")),
              QStringLiteral("Thiết lập tình trạng"));
    EXPECT_EQ(text(QStringLiteral("SELECT Noidung FROM Noidung WHERE MaND = 'DL_CN_ADD'")), QStringLiteral("Thêm mới"));

    // The base columns and the ten of the upgrades: every column a student list may show.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TabCfg")), 37);
    // Only 6 of the 37 columns are shown at first. The ten added by the upgrades come in hidden
    // and share place 50, so they leave the list as it was until a user turns them on.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TabCfg WHERE Show = 1")), 6);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TabCfg WHERE TblName = 'SinhVien' AND STT = 50 AND Show = 0")), 10);
    EXPECT_EQ(text(QStringLiteral("SELECT Tengoi FROM TabCfg WHERE FldName = 'MaDTCS'")), QStringLiteral("Đối tượng"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TabCfgGV")), 32);
    // Twenty rows from ID 20 on with a highest ID of 39 fill the range 20 to 39 without a gap as
    // long as no ID repeats, and leave 12 of the 32 rows below it. New columns have to continue
    // after 39.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TabCfgGV WHERE ID >= 20")), 20);
    EXPECT_EQ(count(QStringLiteral("SELECT max(ID) FROM TabCfgGV")), 39);
    EXPECT_EQ(text(QStringLiteral("SELECT FldName FROM TabCfgGV WHERE ID = 38")), QStringLiteral("Khenthuong"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TabCfgHV")), 35);
    // Places in this set are not unique: two columns share 25.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TabCfgHV WHERE STT = 25")), 2);
    Recordset hv = Recordset::open(conn(), QStringLiteral("SELECT * FROM TabCfgHV WHERE FldName = 'MaSV'"));
    // The student number is switched on but has width 0, so Show and Width are independent
    // settings and one must not be derived from the other.
    EXPECT_EQ(hv[QStringLiteral("Width")].toInt(), 0);
    EXPECT_EQ(hv[QStringLiteral("Show")].toInt(), 1);
    EXPECT_EQ(hv[QStringLiteral("Tengoi")].toString(), QStringLiteral("Mã học viên"));
    EXPECT_EQ(text(QStringLiteral("SELECT TenCot FROM TabCfgHV WHERE FldName = 'Gioitinh'")), QStringLiteral("Nữ"));
    // Fetches the place itself and not a number of rows: the column MaQT stands at 36 although the
    // set has 35 rows.
    EXPECT_EQ(count(QStringLiteral("SELECT STT FROM TabCfgHV WHERE FldName = 'MaQT'")), 36);

    // Joins three columns so that one comparison covers them. In standard SQL a NULL operand makes
    // the whole result NULL, so a single unset column also fails the check.
    EXPECT_EQ(text(QStringLiteral("SELECT TenDM || '/' || MaND || '/' || PrimaryKey FROM Danhmuc WHERE MaDM = 'Quoctich'")),
              QStringLiteral("Quốc tịch/DL_QT/MaQT"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Danhmuc WHERE MaDM IN ('ChuctrachHD', 'Ngaynghile', 'Quoctich')")), 3);
    // Same joining for the four names of course 3000. The short Vietnamese name must repeat
    // Viettat, and the English name is filled although the other texts are Vietnamese.
    EXPECT_EQ(text(QStringLiteral("SELECT Hocphan || '/' || Viettat || '/' || HocphanEN || '/' || ViettatVN FROM Hocphan "
                                  "WHERE MaHP = '3000'")),
              QStringLiteral("Luận văn thạc sĩ/Luận văn/Thesis/Luận văn"));

    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM t_MenuSinhvien")), 5);
    EXPECT_EQ(text(QStringLiteral("SELECT Text FROM t_MenuSinhvien WHERE URL LIKE '%hocphinop'")), QStringLiteral("Học phí đã nộp"));
    // Two entries lead to the same page, so a URL does not identify a menu row and must not be
    // used as a key when seeding. The lecturer menu has the same case below.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM t_MenuSinhvien WHERE URL = 'Sinhvien.aspx?Page=xemdiemtichluy'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM t_MenuGiaovien WHERE URL = 'Giaovien.aspx?Page=nhapdiem1'")), 2);
    EXPECT_EQ(text(QStringLiteral("SELECT Text FROM t_MenuAdmin WHERE TT = 10")), QStringLiteral("Đăng ký chuyên ngành"));
    EXPECT_EQ(text(QStringLiteral("SELECT URL FROM t_MenuAdmin WHERE TT = 11")), QStringLiteral("Admin.aspx?Page=slider_edit"));
}

// Starting again, even with every upgrade step run again, adds and changes
// nothing, and what users edited stays.
TEST_P(SeededDatabase, StartingAgainKeepsEveryRowAndEveryEdit)
{
    Connection &c = conn();
    const QStringList before = seededRows(c);
    // The first run meets the current version and covers an ordinary start; the helper then covers
    // the replay of the steps. Both are compared with the same snapshot, so a row added by the
    // first run would show before the second begins.
    modSchema::BringToCurrent(c);
    EXPECT_EQ(seededRows(c), before);
    startAgainFromVersion10();
    EXPECT_EQ(seededRows(c), before);

    // Among them rows that the steps write on every run.
    const QStringList edits = {
        "UPDATE NoidungBC SET NoidungVN = 'Chuyên ngành (sửa)', NoidungEN = NULL WHERE MaBC = 'BDSVHK' AND MaNDBC = 'chuyennganh'",
        "UPDATE NoidungBC SET NoidungVN = 'HV', ChieucaoVN = 300 WHERE MaBC = 'GCN' AND MaNDBC = 'hocvien'",
        "UPDATE NoidungBC SET NoidungEN = 'List of' WHERE MaBC = 'QDGDTLVDS' AND MaNDBC = 'danhsachco'",
        "UPDATE NoidungBC SET NoidungVN = 'Người nhận' WHERE MaBC = 'QDHDCLV' AND MaNDBC = 'noinhan'",
        "UPDATE Dorongcot SET Dorong = 4321, Tenhienthi = 'Chú thích' WHERE MaBC = 'BDSVHT' AND MaCot = 'ghichu'",
        "UPDATE Dorongcot SET Dorong = 999 WHERE MaBC = 'BTKHK' AND MaCot = 'diemhp'",
        "UPDATE Baocao SET Tieude = 'BẢNG ĐIỂM', Nguoiky = 'TRẦN BÌNH' WHERE MaBC = 'BDSVTL'",
        "UPDATE TabCfgGV SET Show = 1, Tengoi = 'Nơi làm việc' WHERE FldName = 'Coquancongtac'",
        "UPDATE TabCfg SET Show = 1, Tengoi = 'Dân tộc (sửa)' WHERE FldName = 'MaDT'",
        "UPDATE Noidung SET Noidung = 'Xét bảo vệ', TT = 99 WHERE MaND = 'TK_XETBVLV'",
    };
    // The edits reach texts, columns, settings, column sets and rights, including a text set back
    // to NULL, which a step could mistake for one that was never filled.
    for (const QString &sql : edits)
        testkit::seeded(c, sql);
    const QStringList edited = seededRows(c);
    // Makes sure that the edits changed something. If none of the statements matched a row, the
    // comparison at the end would pass without proving anything.
    EXPECT_NE(edited, before);
    modSchema::BringToCurrent(c);
    startAgainFromVersion10();
    EXPECT_EQ(seededRows(c), edited);
}

// Runs the start checks three times on one database: without a birth date column in the set, with
// one while the profile flag is off, and with the flag on. Only the last run may switch the field
// name to Ngaysinh2, rename the stored grid column and drop the old column from the set.
TEST_P(SeededDatabase, BirthDateColumnFollowsTheStudentColumnSet)
{
    // The profile is reached through a shared reference, so a copy is kept and put back for the
    // tests that follow.
    const InstitutionProfile saved = profile();
    Connection &c = conn();
    modSeed::runStartChecks(c);
    EXPECT_EQ(gNgaysinhField, QStringLiteral("Ngaysinh"));
    testkit::seeded(c, QStringLiteral("INSERT INTO TabCfg (FldName, TblName, Tengoi, TenCot, STT) VALUES ('Ngaysinh', 'SinhVien', "
                          "'Ngày sinh', 'Ngày sinh', 5)"));
    testkit::seeded(c, QStringLiteral("INSERT INTO GridConfig (FldName) VALUES ('Ngaysinh')"));
    modSeed::runStartChecks(c);
    EXPECT_EQ(gNgaysinhField, QStringLiteral("Ngaysinh"));
    profile().DungNgaysinh2 = true;
    modSeed::runStartChecks(c);
    // Restored right after the run and before the checks, so a failing expectation cannot leave
    // the flag set.
    profile() = saved;
    EXPECT_EQ(gNgaysinhField, QStringLiteral("Ngaysinh2"));
    // The query has no WHERE and reads the first row, which is the one inserted above. It must
    // have been renamed in place, so that the user's grid settings go on applying to the new
    // field.
    EXPECT_EQ(text(QStringLiteral("SELECT FldName FROM GridConfig")), QStringLiteral("Ngaysinh2"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TabCfg WHERE FldName = 'Ngaysinh'")), 0);
}

// Gives each class another entry period around the same moment, runs the start checks once and
// reads the lock back. An expected 0 means that entry is open, 1 that it is locked.
TEST_P(SeededDatabase, GradeEntryLockFollowsTheEntryPeriod)
{
    Connection &c = conn();
    // Taken once so that all periods relate to the same instant. The margins of 120 seconds below
    // leave room for the time between this line and the start checks.
    const QDateTime now = QDateTime::currentDateTime();
    const struct {
        const char *maLHP;
        QVariant from, to;
        // Where the period decides, cases A to D begin with the opposite of the expected lock, so
        // the check has to write it. E and F hold 7, which is neither open nor locked, so any
        // write would show. In A the last day ended 23 hours 58 minutes ago and entry is still
        // open; in B it is 24 hours 2 minutes and the lock is set.
        QVariant lockBefore;
        int expected;
    } cases[] = {
        {"A", now.addDays(-5), now.addDays(-1).addSecs(120), 1, 0}, // the day after the last day is still open
        {"B", now.addDays(-5), now.addDays(-1).addSecs(-120), 0, 1},
        {"C", now.addSecs(3600), now.addDays(3), 0, 1},             // not begun
        {"D", now.addDays(-1), now.addDays(2), 1, 0},
        {"E", QVariant(), now.addDays(2), 7, 7},                     // no period: kept
        {"F", now.addDays(-1), QVariant(), 7, 7},
        {"G", now.addDays(-1), now.addDays(2), QVariant(), 0},      // never set: follows the period
        {"H", now.addDays(-5), now.addDays(-3), QVariant(), 1},
    };
    for (const auto &k : cases)
        testkit::seeded(c, QStringLiteral("INSERT INTO LopHP (MaLHP, Nhapdiemtungay, Nhapdiemdenngay, LockND) VALUES (?, ?, ?, ?)"),
               {QLatin1String(k.maLHP), k.from, k.to, k.lockBefore});
    // One run handles all eight classes, which also shows that rows without a full period do not
    // disturb the others.
    modSeed::runStartChecks(c);
    for (const auto &k : cases)
        EXPECT_EQ(count(QStringLiteral("SELECT LockND FROM LopHP WHERE MaLHP = ?"), {QLatin1String(k.maLHP)}), k.expected)
            << k.maLHP;
}

// The report settings window offers the paper sizes the engine knows and the
// text styles the report builders tag their labels with.
TEST_P(SeededDatabase, PaperSizesAndTextStylesOfANewDatabase)
{
    // Takes codes and names from the report engine's own list, so a paper added there without a
    // matching seed row fails here.
    for (const report::PaperName &p : report::knownPapers())
        EXPECT_EQ(text(QStringLiteral("SELECT Khogiay FROM KhoGiay WHERE MaKG = ?"), {p.code}), p.name) << p.code;
    // A fixed text next to the loop: the loop alone would accept any name on which the list and
    // the seeds agree.
    EXPECT_EQ(text(QStringLiteral("SELECT Khogiay FROM KhoGiay WHERE MaKG = 9")), QStringLiteral("A4 210 x 297 mm"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KhoGiay WHERE MaKG = 255")), 1);
    // Asks only for a name that is not empty, so the wording of a style may change freely while
    // its key may not.
    for (const char *key : {"DV_CQ", "DONVI", "QHIEU", "CHEDO", "NDKHAC", "NGAKY", "KY_TL", "CVNKY", "HTNKY", "TDBC1",
                            "TDBC2", "TDBC3", "TDTAB", "NDTAB", "GHICHU", "TD"})
        EXPECT_FALSE(text(QStringLiteral("SELECT TenKC FROM Kieuchu WHERE MaKC = ?"), {QString::fromLatin1(key)}).isEmpty())
            << key;
    // count(DISTINCT TT) skips NULL and repeated values, so both counts agree only if every style
    // has a place of its own. Three styles at 1, 2 and 2 would give 2 against 3.
    EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT TT) FROM Kieuchu")), count(QStringLiteral("SELECT count(*) FROM Kieuchu")));
}

// A TEST_P body runs only once its suite is instantiated with parameters, so each fixture here has
// a line of this kind after its tests.
CAD_DB_TEST(SeededDatabase);

// The repairs on a database that has just been upgraded from the base schema
// and holds rows from before.
class StartRepairs : public testkit::DbTest {
protected:
    // As in the other fixture, NULL reads as 0. The tests below call the upgrade themselves,
    // because they need to plant old rows between the upgrade and the repairs.
    int count(const QString &sql, const Params &p = {}) { return conn().scalar(sql, p).toInt(); }
};

// Student numbers stored twice before the unique index keep it from being
// made: the start goes on and names them in the log; once they are mended a
// start makes it, and then a number, but not an empty one, is held once.
TEST_P(StartRepairs, StudentNumbersStoredTwiceAreNamedAndTheIndexWaits)
{
    Connection &c = conn();
    ASSERT_EQ(modSchema::Upgrade(c), modSchema::UpgradeResult::Upgraded);
    // CNT01 and cnt01 differ only in case and count as the same number; CNT04 is stored twice as
    // it is; CNT03 is held once and must not be reported. Two empty and two NULL numbers show that
    // missing numbers are not duplicates of each other.
    const struct {
        const char *maSV, *maso;
    } stored[] = {{"C12ABC01_001", "CNT01"}, {"C12ABC01_002", "cnt01"}, {"C12ABC01_003", "CNT03"},
                  {"C12ABC01_004", "CNT04"}, {"C12ABC01_005", "CNT04"}, {"C12ABC01_006", ""},
                  {"C12ABC01_007", ""},      {"C12ABC01_008", nullptr}, {"C12ABC01_009", nullptr}};
    // An empty literal becomes an empty string that is not null, so students 006 and 007 store ''
    // while 008 and 009 store NULL. The two cases have to stay apart here.
    for (const auto &s : stored)
        testkit::seeded(c, QStringLiteral("INSERT INTO Sinhvien (MaSV, MaL, Maso) VALUES (?, 'C12ABC01', ?)"),
               {QLatin1String(s.maSV), s.maso ? QVariant(QString::fromLatin1(s.maso)) : QVariant()});
    // The log is a file that outlives a test, so it is removed first; what is read below then
    // comes from this run.
    QFile::remove(errorlog::file());
    ASSERT_NO_THROW(upgradeCalls::EveryStartRepairs(c));
    EXPECT_FALSE(db::schema::objectExists(c, QStringLiteral("UX_Sinhvien_Maso")));
    QFile log(errorlog::file());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    // Checks just the two students and not the number, since the group holds two spellings of it.
    // For CNT04 the spelling is the same, so the next check includes it.
    EXPECT_TRUE(logged.contains(QStringLiteral("C12ABC01_001, C12ABC01_002"))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("CNT04 (C12ABC01_004, C12ABC01_005)"))) << logged.toStdString();
    EXPECT_FALSE(logged.contains(QStringLiteral("CNT03"))) << logged.toStdString();

    // One student of each pair gets a free number. CNT01 to CNT05 are then held once each, and the
    // next start can build the index.
    testkit::seeded(c, QStringLiteral("UPDATE Sinhvien SET Maso = 'CNT02' WHERE MaSV = 'C12ABC01_002'"));
    testkit::seeded(c, QStringLiteral("UPDATE Sinhvien SET Maso = 'CNT05' WHERE MaSV = 'C12ABC01_005'"));
    upgradeCalls::EveryStartRepairs(c);
    EXPECT_TRUE(db::schema::objectExists(c, QStringLiteral("UX_Sinhvien_Maso")));
    // Written out instead of using EXPECT_THROW because the kind of the error matters: it has to
    // be reported as a duplicate and not as some other database failure. Cnt03 collides with the
    // CNT03 of student 003, which shows that the index ignores case too.
    try {
        testkit::seeded(c, QStringLiteral("UPDATE Sinhvien SET Maso = 'Cnt03' WHERE MaSV = 'C12ABC01_001'"));
        ADD_FAILURE() << "a number held twice";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Duplicate);
    }
    // A third empty number must be accepted after those of students 006 and 007, hence the count
    // of 3.
    testkit::seeded(c, QStringLiteral("INSERT INTO Sinhvien (MaSV, MaL, Maso) VALUES ('C12ABC01_010', 'C12ABC01', '')"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE Maso = ''")), 3);
}

// A database made before the grade engine gets the columns it writes.
TEST_P(StartRepairs, GradeEngineColumnsAreAddedToOlderDatabases)
{
    Connection &c = conn();
    ASSERT_EQ(modSchema::Upgrade(c), modSchema::UpgradeResult::Upgraded);
    // Dropping columns from an upgraded database imitates an older one. Two tables are touched, so
    // a repair that stops after the first is noticed.
    testkit::seeded(c, QStringLiteral("ALTER TABLE TongketHK DROP COLUMN DTB1"));
    testkit::seeded(c, QStringLiteral("ALTER TABLE HinhthucKL DROP COLUMN XetHV"));
    // Confirms that the column is really gone; otherwise the check after the repairs would pass
    // without any repair.
    ASSERT_FALSE(db::schema::hasColumn(c, QStringLiteral("TongketHK"), QStringLiteral("DTB1")));
    upgradeCalls::EveryStartRepairs(c);
    EXPECT_TRUE(db::schema::hasColumn(c, QStringLiteral("TongketHK"), QStringLiteral("DTB1")));
    // DTB2 was not dropped. It has to survive while its neighbour DTB1 is added again.
    EXPECT_TRUE(db::schema::hasColumn(c, QStringLiteral("TongketHK"), QStringLiteral("DTB2")));
    EXPECT_TRUE(db::schema::hasColumn(c, QStringLiteral("HinhthucKL"), QStringLiteral("XetHV")));
}

// Plants classes and curriculum rows that lack the newer values, runs the repairs and checks what
// was worked out from the old columns. A second run afterwards must not work it out again.
TEST_P(StartRepairs, AddedColumnsAreFilledFromExistingRows)
{
    Connection &c = conn();
    ASSERT_EQ(modSchema::Upgrade(c), modSchema::UpgradeResult::Upgraded);
    testkit::seeded(c, QStringLiteral("INSERT INTO LoaiLopHP (MaLLHP, LoaiLHP, HesoHocphi) VALUES ('LT', 'Lý thuyết', 1.5)"));
    // Each class covers one case: A a product ending in a half, B a type with no row in LoaiLopHP,
    // C no fee, D a plain product.
    testkit::seeded(c, QStringLiteral("INSERT INTO LopHP (MaLHP, Hocphi, SoTC, MaLLHP) VALUES ('A', 120001, 3, 'LT'), "
                          "('B', 100000, 2.5, 'XX'), ('C', NULL, 2, 'LT'), ('D', 150000, 2, 'LT')"));
    testkit::seeded(c, QStringLiteral("UPDATE LopHP SET Tongsotiet = 30 WHERE MaLHP = 'D'"));
    testkit::seeded(c, QStringLiteral("INSERT INTO CTDT (MaNG, MaHP, Dieukien) VALUES ('CABC', '0001', 0), ('CABC', '0002', 1), "
                          "('CABC', '3000', 0)"));
    testkit::seeded(c, QStringLiteral("INSERT INTO CTDTLop (MaL, MaHP, Dieukien) VALUES ('C12ABC01', '0001', 1)"));
    upgradeCalls::EveryStartRepairs(c);

    // 120001 x 3 x 1.5 = 540004.5 goes to the even neighbour; a type without a factor counts as 1.
    const struct {
        // For B, 100000 x 2.5 x 1 gives 250000; for D, 150000 x 2 x 1.5 gives 450000. C has no fee
        // and reads as 0.
        const char *maLHP;
        int total;
    } fees[] = {{"A", 540004}, {"B", 250000}, {"C", 0}, {"D", 450000}};
    for (const auto &f : fees)
        EXPECT_EQ(count(QStringLiteral("SELECT Tonghocphi FROM LopHP WHERE MaLHP = ?"), {QLatin1String(f.maLHP)}), f.total)
            << f.maLHP;
    // A, B and C were inserted without periods and all get 45, although their credits are 3, 2.5
    // and 2, so the value is not worked out from the credits. D keeps the 30 it already had.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LopHP WHERE Tongsotiet = 45")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT Tongsotiet FROM LopHP WHERE MaLHP = 'D'")), 30);
    // Course 0002 is marked because its Dieukien is 1, and 3000, the master's thesis, although its
    // Dieukien is 0. Course 0001 has neither reason and stays NULL rather than 0, as the next
    // check shows.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM CTDT WHERE Khongtinhdiem = 1")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM CTDT WHERE Khongtinhdiem IS NULL AND MaHP = '0001'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM CTDTLop WHERE Khongtinhdiem = 1")), 1);
    // Existing rows all move to part '000', which gives them a value for the column that now
    // belongs to the key.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM CTDT WHERE MaCN = '000'")), 3);
    // Lower case on both sides, so the check depends on the key columns and their order but not on
    // how the names are spelled in the schema.
    EXPECT_EQ(c.primaryKey(QStringLiteral("CTDT")).join(QLatin1Char(',')).toLower(), QStringLiteral("mang,mahp,macn"));
    EXPECT_EQ(c.primaryKey(QStringLiteral("CTDTLop")).join(QLatin1Char(',')).toLower(), QStringLiteral("mal,mahp,macn"));
    // A course may now be in the curriculum once per part.
    testkit::seeded(c, QStringLiteral("INSERT INTO CTDT (MaNG, MaHP, MaCN) VALUES ('CABC', '0001', '001')"));
    // Course 0001 is already held for '000' and '001' at this point, and a further row that names
    // no part must be refused.
    EXPECT_THROW(testkit::seeded(c, QStringLiteral("INSERT INTO CTDT (MaNG, MaHP) VALUES ('CABC', '0001')")), DbError);

    // A second run finds everything in place and leaves the totals alone.
    testkit::seeded(c, QStringLiteral("UPDATE LopHP SET Tonghocphi = 1 WHERE MaLHP = 'A'"));
    // The 1 stored in A cannot result from its fee, so a run that worked the totals out again
    // would bring back 540004 and fail the next check.
    upgradeCalls::EveryStartRepairs(c);
    EXPECT_EQ(count(QStringLiteral("SELECT Tonghocphi FROM LopHP WHERE MaLHP = 'A'")), 1);
    // The column lists are read after the second run, so they also show that repeating the repairs
    // removes nothing. Names are compared without regard to case.
    for (const char *column : {"Giobaove", "Diadiembaove"})
        EXPECT_TRUE(c.columns(QStringLiteral("Baove")).contains(QLatin1String(column), Qt::CaseInsensitive)) << column;
    for (const char *column : {"Quyetdinh", "Ngaybatdau", "Ngayketthuc", "Lydo", "Ghithem", "MaHKbatdau", "Ngayhoctiep",
                               "MaHKhoctiep", "MaSVcu"})
        EXPECT_TRUE(c.columns(QStringLiteral("QTHoctap")).contains(QLatin1String(column), Qt::CaseInsensitive)) << column;
    EXPECT_TRUE(c.columns(QStringLiteral("Sinhvien")).contains(QStringLiteral("MaHKTN"), Qt::CaseInsensitive));
}

// Without this line the repair tests above would be compiled but not run.
CAD_DB_TEST(StartRepairs);

} // namespace
