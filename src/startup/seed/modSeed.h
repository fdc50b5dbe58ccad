#pragma once
// Template rows that every database must hold: report settings, column widths
// and texts, rights items, column sets of the record grids and menu entries of
// the web portal. Every routine adds its row only when it is missing and never
// touches a row that exists, so the seeds can run again at any time and keep
// what users have edited. All values are bound; texts are Unicode.
#include "shared/db/Connection.h"

#include <QString>
#include <span>

namespace modSeed {

// One column of a report's table (Dorongcot).
struct ColumnSeed {
    const char *maCot;
    const char *tencot;
    int dorong; // twips
    int tt;
};

// One fixed text of a report (NoidungBC). The label is also the Vietnamese
// text unless noidungVN is given; a null English text stays Null, a height of
// -1 is not written.
struct TextSeed {
    const char *maNDBC;
    const char *noidung;
    const char *noidungEN;
    const char *noidungVN = nullptr;
    int chieucaoVN = -1;
    int chieucaoEN = -1;
};

// One item of the rights tree (Noidung).
struct RightSeed {
    const char *maND;
    const char *noidung;
    const char *maNDCha;
    int tt;
};

// The settings row of a report (Baocao) and the order of its right "BC_" + code.
struct ReportSeed {
    const char *maBC;
    const char *tenBC;
    const char *tieude; // stored upper-cased
    int horizontal;
    int rowHeight;
    int headerHeight;
    int letrai, lephai, letren, leduoi;
    int rightTT;
};

// A column of the base student (id 0) or teacher (id > 0) column set.
struct BaseColumn {
    int id;
    const char *fldName;
    const char *caption;
    int stt;
    int width; // pixels
    bool show;
};

// The columns of the master's transcripts, term by term (BDSVHTTHS) and
// cumulative (BDSVTLTHS).
inline constexpr ColumnSeed kMasterTranscriptColumns[] = {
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
};

// The nine routines that add one row each.
void ThemDorongcot(db::Connection &c, const QString &maBC, const QString &maCot, const QString &tencot, int dorong, int tt);
void ThemNoidung(db::Connection &c, const QString &maND, const QString &noidung, const QString &maNDCha, int tt);
void ThemTabCfg(db::Connection &c, const QString &fldName, const QString &caption);
void ThemTabCfgGV(db::Connection &c, int id, const QString &fldName, const QString &caption);
// A base column-set row, added when its field has none.
void ThemCotCoso(db::Connection &c, const BaseColumn &col);
void ThemTabCfgHV(db::Connection &c, int stt, const QString &fldName, const QString &tengoi, const QString &tenCot);
// An empty noidungVN stores the label; an empty noidungEN leaves Null; a height of -1 is not written.
void ThemNoidungBC(db::Connection &c, const QString &maBC, const QString &maNDBC, const QString &noidung,
                   const QString &noidungVN, const QString &noidungEN, int chieucaoVN, int chieucaoEN);
// The portal menus add unconditionally: their callers test for the page first.
void ThemMenuAdmin(db::Connection &c, const QString &text, const QString &url, int tt, int parent);
void ThemMenuGiaovien(db::Connection &c, const QString &text, const QString &url, int tt, int parent, const QString &idLang);
void ThemMenuSinhvien(db::Connection &c, const QString &text, const QString &url, int tt, int parent, const QString &idLang);

// The same routines over a table of rows, in its order.
void ThemDorongcot(db::Connection &c, const char *maBC, std::span<const ColumnSeed> columns);
void ThemNoidungBC(db::Connection &c, const char *maBC, std::span<const TextSeed> texts);
void ThemNoidung(db::Connection &c, std::span<const RightSeed> rights);

// True when Baocao has the report's row.
bool reportExists(db::Connection &c, const QString &maBC);
// Inserts the settings row of a new report with the common values: the
// installation's place of signing and default signer, A4, signing date the day
// of printing. withLanguage also names Ngonngu 0 and TiengAnh 1.
void addReportRow(db::Connection &c, const ReportSeed &r, bool withLanguage = false);
// The right "BC_" + code of a report, under BC.
void addReportRight(db::Connection &c, const ReportSeed &r);

// A whole new report when its Baocao row is missing: the row, its columns,
// then its texts and its right (or its right and then its texts). Returns true
// when the report was added; an existing row stops everything.
bool addReport(db::Connection &c, const ReportSeed &r, std::span<const ColumnSeed> columns,
               std::span<const TextSeed> texts);
bool addReportRightFirst(db::Connection &c, const ReportSeed &r, std::span<const ColumnSeed> columns,
                         std::span<const TextSeed> texts, void (*textRoutine)(db::Connection &) = nullptr,
                         bool withLanguage = false);

// The number at the start of a setting's text, to the nearest integer (halves
// to even); none gives 0, a value outside -32768..32767 gives the default.
int heightSetting(const QString &text, int def);


// A count query that finds at least one row.
inline bool hasRow(db::Connection &c, const QString &sql, const db::Params &params)
{
    return c.scalar(sql, params).toInt() > 0;
}

// A portal menu row whose URL matches the pattern.
inline bool hasMenu(db::Connection &c, const char *table, const char *pattern)
{
    return hasRow(c, QStringLiteral("SELECT count(*) FROM %1 WHERE URL LIKE ?").arg(QLatin1String(table)),
                  {QString::fromUtf8(pattern)});
}

// A report's column (Dorongcot) by its key.
inline bool hasReportColumn(db::Connection &c, const QString &maBC, const QString &maCot)
{
    return hasRow(c, QStringLiteral("SELECT count(*) FROM Dorongcot WHERE MaBC = ? AND MaCot = ?"), {maBC, maCot});
}

// An item of the rights tree (Noidung) by its code.
inline bool hasRight(db::Connection &c, const QString &maND)
{
    return hasRow(c, QStringLiteral("SELECT count(*) FROM Noidung WHERE MaND = ?"), {maND});
}

// One rights item.
inline void addOneRight(db::Connection &c, const RightSeed &r)
{
    ThemNoidung(c, std::span<const RightSeed>(&r, 1));
}

} // namespace modSeed

namespace seed {

// The default texts of eighteen reports, one routine per report code.
void ThemNoidungBC_DSDDA(db::Connection &c);
void ThemNoidungBC_BDLHP1(db::Connection &c);
void ThemNoidungBC_BDLHP2(db::Connection &c);
void ThemNoidungBC_DSTHI(db::Connection &c);
void ThemNoidungBC_BDSVHK(db::Connection &c);
void ThemNoidungBC_BDSVNH(db::Connection &c);
void ThemNoidungBC_BDSVHT(db::Connection &c);
void ThemNoidungBC_BDSVTN(db::Connection &c);
void ThemNoidungBC_GCN(db::Connection &c);
void ThemNoidungBC_KQDKH(db::Connection &c);
void ThemNoidungBC_TKBGV(db::Connection &c);
void ThemNoidungBC_TKBSV(db::Connection &c);
void ThemNoidungBC_TKBPH(db::Connection &c);
void ThemNoidungBC_TKBLHP(db::Connection &c);
void ThemNoidungBC_DSTHIGD1(db::Connection &c);
void ThemNoidungBC_GCN2(db::Connection &c);
void ThemNoidungBC_GCNTNTT(db::Connection &c);
void ThemNoidungBC_GCNKQHT(db::Connection &c);

} // namespace seed
