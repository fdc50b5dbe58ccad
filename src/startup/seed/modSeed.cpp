/*
 * Writes the rows that schema upgrades seed: grid column sets, report columns and texts, rights,
 * portal menu entries and whole reports. Static seed tables arrive as spans of UTF-8 C strings;
 * the span overloads convert them and call the single-row overload once per entry. Existing rows
 * are kept by one of two means, a count query before the insert or ON CONFLICT DO NOTHING, but the
 * menu inserts have neither. A report is built from these parts, with its Baocao row deciding
 * whether anything is written at all. The connection comes from the caller, and no transaction is
 * opened here.
 */
#include "startup/seed/modSeed.h"

#include "shared/Profile.h"

#include <cmath>

namespace modSeed {

namespace {

// A null pointer gives a null QString, so a seed may leave a field out; the isEmpty tests in
// ThemNoidungBC then treat it as not given.
QString u(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// A column-set row of the student, teacher or master's-student grid: every
// flag and style 0; the seeded rows of the upgrades are hidden, width 100.
void addColumnSetRow(db::Connection &c, const QString &table, const QVariant &id, const QString &fldName, const QString &tblName,
                     const QString &tengoi, const QString &tenCot, int stt, int width = 100, bool show = false)
{
    // The pair TblName and FldName identifies a column. A row already there is left as it is,
    // including its width and visibility.
    if (hasRow(c, QStringLiteral("SELECT count(*) FROM %1 WHERE TblName = ? AND FldName = ?").arg(table),
               {tblName, fldName}))
        return;
    db::Params params;
    QString columns = QStringLiteral("FldName, TblName, Tengoi, TenCot, Width, Wdth, Show, InDS, Align, Algn, "
                                     "ColStyle, Type, STT, KeyA");
    QString marks = QStringLiteral("?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, ?, '0'");
    // The ID goes to the front of columns, marks and params alike, because values bind by
    // position. It must enter params before the other values are appended.
    if (id.isValid()) {
        columns.prepend(QStringLiteral("ID, "));
        marks.prepend(QStringLiteral("?, "));
        params << id;
    }
    // The width is bound twice, for Width and Wdth, so both start equal.
    params << fldName << tblName << tengoi << tenCot << width << width << (show ? 1 : 0) << stt;
    c.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns, marks), params);
}

} // namespace

void ThemDorongcot(db::Connection &c, const QString &maBC, const QString &maCot, const QString &tencot, int dorong, int tt)
{
    // A row that clashes with a unique key is skipped silently, so the stored heading and width
    // survive a repeated run.
    c.exec(QStringLiteral("INSERT INTO Dorongcot (MaBC, MaCot, Tencot, Dorong, TT) VALUES (?, ?, ?, ?, ?) "
                          "ON CONFLICT DO NOTHING"),
           {maBC, maCot, tencot, dorong, tt});
}

void ThemNoidung(db::Connection &c, const QString &maND, const QString &noidung, const QString &maNDCha, int tt)
{
    c.exec(QStringLiteral("INSERT INTO Noidung (MaND, Noidung, MaNDcha, TT) VALUES (?, ?, ?, ?) "
                          "ON CONFLICT DO NOTHING"),
           {maND, noidung, maNDCha, tt});
}

void ThemTabCfg(db::Connection &c, const QString &fldName, const QString &caption)
{
    // The student set names its table "SinhVien"; texts compare without case.
    addColumnSetRow(c, QStringLiteral("TabCfg"), QVariant(), fldName, QStringLiteral("SinhVien"), caption, caption, 50);
}

void ThemTabCfgGV(db::Connection &c, int id, const QString &fldName, const QString &caption)
{
    addColumnSetRow(c, QStringLiteral("TabCfgGV"), id, fldName, QStringLiteral("Giaovien"), caption, caption, 50);
}

void ThemCotCoso(db::Connection &c, const BaseColumn &col)
{
    // A positive id selects the teacher grid, whose rows carry an ID; 0 or less selects the
    // student grid, where no ID is written.
    const bool teacher = col.id > 0;
    addColumnSetRow(c, teacher ? QStringLiteral("TabCfgGV") : QStringLiteral("TabCfg"), teacher ? QVariant(col.id) : QVariant(),
                    u(col.fldName), teacher ? QStringLiteral("Giaovien") : QStringLiteral("SinhVien"), u(col.caption),
                    u(col.caption), col.stt, col.width, col.show);
}

void ThemTabCfgHV(db::Connection &c, int stt, const QString &fldName, const QString &tengoi, const QString &tenCot)
{
    addColumnSetRow(c, QStringLiteral("TabCfgHV"), QVariant(), fldName, QStringLiteral("Sinhvien"), tengoi, tenCot, stt);
}

// An empty noidungVN falls back to noidung. A height of -1 means not given, whereas 0 is a real
// value and is written.
void ThemNoidungBC(db::Connection &c, const QString &maBC, const QString &maNDBC, const QString &noidung, const QString &noidungVN,
                   const QString &noidungEN, int chieucaoVN, int chieucaoEN)
{
    // Columns that get no value are left out, so the heights are only named
    // where given (older tables have no height columns).
    QString columns = QStringLiteral("MaBC, MaNDBC, Noidung, NoidungVN");
    db::Params params{maBC, maNDBC, noidung, noidungVN.isEmpty() ? noidung : noidungVN};
    if (!noidungEN.isEmpty()) {
        columns += QStringLiteral(", NoidungEN");
        params << noidungEN;
    }
    if (chieucaoVN != -1) {
        columns += QStringLiteral(", ChieucaoVN");
        params << chieucaoVN;
    }
    if (chieucaoEN != -1) {
        columns += QStringLiteral(", ChieucaoEN");
        params << chieucaoEN;
    }
    // One mark per bound value, the first already in place. With no English text, chieucaoVN 20
    // and chieucaoEN -1, there are five columns, five params and five marks. An optional column
    // added above must append exactly one param.
    QString marks = QStringLiteral("?");
    for (int i = 1; i < params.size(); ++i)
        marks += QStringLiteral(", ?");
    c.exec(
        QStringLiteral("INSERT INTO NoidungBC (%1) VALUES (%2) ON CONFLICT DO NOTHING").arg(columns, marks), params);
}

// A plain insert with no test for an existing entry, so the caller has to check first. The same
// holds for the two other menu functions.
void ThemMenuAdmin(db::Connection &c, const QString &text, const QString &url, int tt, int parent)
{
    c.exec(QStringLiteral("INSERT INTO t_MenuAdmin (Text, URL, TT, Parent) VALUES (?, ?, ?, ?)"),
           {text, url, tt, parent});
}

void ThemMenuGiaovien(db::Connection &c, const QString &text, const QString &url, int tt, int parent, const QString &idLang)
{
    c.exec(QStringLiteral("INSERT INTO t_MenuGiaovien (Text, URL, TT, Parent, IDLang) VALUES (?, ?, ?, ?, ?)"),
           {text, url, tt, parent, idLang});
}

void ThemMenuSinhvien(db::Connection &c, const QString &text, const QString &url, int tt, int parent, const QString &idLang)
{
    c.exec(QStringLiteral("INSERT INTO t_MenuSinhvien (Text, URL, TT, Parent, IDLang) VALUES (?, ?, ?, ?, ?)"),
           {text, url, tt, parent, idLang});
}

void ThemDorongcot(db::Connection &c, const char *maBC, std::span<const ColumnSeed> columns)
{
    const QString code = u(maBC);
    for (const ColumnSeed &col : columns)
        ThemDorongcot(c, code, u(col.maCot), u(col.tencot), col.dorong, col.tt);
}

void ThemNoidungBC(db::Connection &c, const char *maBC, std::span<const TextSeed> texts)
{
    const QString code = u(maBC);
    for (const TextSeed &t : texts)
        ThemNoidungBC(c, code, u(t.maNDBC), u(t.noidung), u(t.noidungVN), u(t.noidungEN), t.chieucaoVN, t.chieucaoEN);
}

void ThemNoidung(db::Connection &c, std::span<const RightSeed> rights)
{
    for (const RightSeed &r : rights)
        ThemNoidung(c, u(r.maND), u(r.noidung), u(r.maNDCha), r.tt);
}

bool reportExists(db::Connection &c, const QString &maBC)
{
    return hasRow(c, QStringLiteral("SELECT count(*) FROM Baocao WHERE MaBC = ?"), {maBC});
}

// Expects that reportExists was checked, as the insert has no conflict clause. Place and signer
// come from the institution profile, and the signing date is bound as NULL. The page is 210 by 297
// even when r.horizontal is set.
void addReportRow(db::Connection &c, const ReportSeed &r, bool withLanguage)
{
    QString columns = QStringLiteral(
        "MaBC, TenBC, DvCT, Noiky, Ngayky, Nguoiky, CVNguoiky, KyTL, TL, NguoikyTL, CVNguoikyTL, Horizontal, "
        "RowHeight, Use, NguoikyLeft, CVNguoikyLeft, KyTLLeft, TLLeft, NguoikyTLLeft, CVNguoikyTLLeft, SysDate, "
        "Tieude, HeaderHeight, MaKG, Width, Height, Letrai, Lephai, Letren, Leduoi");
    QString marks = QStringLiteral("?, ?, 0, ?, ?, ?, ?, 0, '', '', '', ?, ?, 1, '', '', 0, '', '', '', 1, ?, ?, "
                                   "9, 210, 297, ?, ?, ?, ?");
    // The language columns take constants, so the parameter list below fits both forms of the
    // statement.
    if (withLanguage) {
        columns += QStringLiteral(", Ngonngu, TiengAnh");
        marks += QStringLiteral(", 0, 1");
    }
    const InstitutionProfile &p = profile();
    c.exec(QStringLiteral("INSERT INTO Baocao (%1) VALUES (%2)").arg(columns, marks),
           {u(r.maBC), u(r.tenBC), p.NoiKy, QVariant(), p.NguoiKy.toUpper(), QStringLiteral("Người lập"),
            r.horizontal, r.rowHeight, u(r.tieude).toUpper(), r.headerHeight, r.letrai, r.lephai, r.letren, r.leduoi});
}

// The right's code is the report code behind "BC_", placed under the parent "BC": DSBTNTHS gives
// BC_DSBTNTHS.
void addReportRight(db::Connection &c, const ReportSeed &r)
{
    ThemNoidung(c, QStringLiteral("BC_") + u(r.maBC), u(r.tenBC), QStringLiteral("BC"), r.rightTT);
}

// Returns true only when the report was added, so a caller can tie further changes to that. An
// existing report gets nothing, not even columns, texts or a right it lacks.
bool addReport(db::Connection &c, const ReportSeed &r, std::span<const ColumnSeed> columns, std::span<const TextSeed> texts)
{
    if (reportExists(c, u(r.maBC)))
        return false;
    addReportRow(c, r);
    ThemDorongcot(c, r.maBC, columns);
    ThemNoidungBC(c, r.maBC, texts);
    addReportRight(c, r);
    return true;
}

// Like addReport, but the right is written before the texts. textRoutine may be null; it runs
// last, and only for a newly added report.
bool addReportRightFirst(db::Connection &c, const ReportSeed &r, std::span<const ColumnSeed> columns, std::span<const TextSeed> texts,
                         void (*textRoutine)(db::Connection &), bool withLanguage)
{
    if (reportExists(c, u(r.maBC)))
        return false;
    addReportRow(c, r, withLanguage);
    ThemDorongcot(c, r.maBC, columns);
    addReportRight(c, r);
    ThemNoidungBC(c, r.maBC, texts);
    if (textRoutine)
        textRoutine(c);
    return true;
}

// Reads an optional sign, digits and one decimal part, then stops: "12.5 mm" gives 12, "13.5"
// gives 14, and "1e3" gives 1.
int heightSetting(const QString &text, int def)
{
    // The leading number of the text, as far as it reads as one.
    const QString t = text.trimmed();
    int end = 0;
    if (end < t.size() && (t[end] == QLatin1Char('+') || t[end] == QLatin1Char('-')))
        ++end;
    while (end < t.size() && t[end].isDigit())
        ++end;
    if (end < t.size() && t[end] == QLatin1Char('.')) {
        ++end;
        while (end < t.size() && t[end].isDigit())
            ++end;
    }
    bool ok = false;
    const double v = t.left(end).toDouble(&ok);
    // Text without a leading number, such as "abc", "-" or an empty string, yields 0 and not def.
    if (!ok)
        return 0;
    // Rounding comes before the range test, so 32767.4 is accepted as 32767 while 32767.5 becomes
    // 32768 and returns def.
    const double r = std::nearbyint(v); // the default rounding: halves to even
    // A stored value that is no height at all must not block the upgrade.
    if (r < -32768 || r > 32767)
        return def;
    return int(r);
}

} // namespace modSeed
