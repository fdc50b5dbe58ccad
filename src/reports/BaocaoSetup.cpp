/*
 * Loads a report's settings into plain structs, checks what was typed, and writes back what
 * differs from the loaded copy. Load gathers a snapshot of the Baocao row and the general, font,
 * column and text parts; the caller hands that copy and the edited one to Save. Save works out the
 * differences first, then opens a transaction, locks the report and has each part compared with
 * its loaded state before writing. The margin, paper-size and single-text dialogs take a shorter
 * path: a snapshot from ReadBaocao or ReadNoidungBC, then one guarded UPDATE. Database work shares
 * gConnection, and refusals leave as exceptions, so an uncommitted transaction is what keeps a
 * refused save out of the database.
 */
#include "reports/BaocaoSetup.h"
#include "shared/db/Dialect.h"
#include "shared/db/OwnerLock.h"

#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/db/Recordset.h"
#include "shared/grid/GridSave.h"
#include "shared/db/CodeList.h"
#include "shared/modDeclares.h"
#include "shared/modFiles.h"
#include "shared/modHethong.h"
#include "vlxmsg/clsMsg.h"

#include <QDate>
#include <QMap>
#include <QFile>
#include <QStringList>
#include <algorithm>

namespace modBaocaoSetup {

namespace {

// Serves both directions: LoadGeneral formats Ngayky with it, and isDate and reportValues parse
// with it, so a loaded date passes the check and comes back as the same day.
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// Turns a refusal by MayChange into an exception. The saving functions call it inside their
// transaction, before their first UPDATE.
void requireRight(const QString &maBC)
{
    if (!MayChange(maBC))
        throw db::DbError(QStringLiteral("Bạn không có quyền thay đổi thiết lập báo cáo."));
}

// MayChange tests against this list, while ReportList spells the same five codes in its SQL; a
// code added to one must be added to the other, or teachers see a report they cannot change, or
// the reverse.
const QStringList &teacherReports()
{
    static const QStringList codes{QStringLiteral("BDLHP1"), QStringLiteral("BDLHP2"), QStringLiteral("DSDDA"),
                                   QStringLiteral("DSGRID"), QStringLiteral("DSTHIGD1")};
    return codes;
}

// LoadGeneral decides the picture's state from the column being Null or not, never from this
// result. Bytes that do not decode therefore give an empty image beside the state kHavePicture,
// which changedValues leaves alone.
QImage pictureOf(const db::Recordset &rs, const QString &column)
{
    try {
        return modSaveBitmap::LoadPictureField(rs, column);
    } catch (const db::DbError &) {
        return {}; // not a picture: shown empty, kept unless the user replaces it
    }
}

} // namespace

double numberOf(const QString &text)
{
    return vlx::Val(text);
}

// An impossible day such as 31/02/2024 fails as well as a wrong layout. Empty text fails too, so a
// caller that allows no date has to test for that first, as KiemtraNhap does.
bool isDate(const QString &text)
{
    return QDate::fromString(text.trimmed(), kDateFormat).isValid();
}

// With gLaQuantri set, the right alone decides and maBC plays no part. Otherwise a user must be
// signed in and the code must be listed, ignoring outer blanks and case: " bdlhp1 " matches
// BDLHP1.
bool MayChange(const QString &maBC)
{
    if (gLaQuantri)
        return modDeclares::CheckRight(kRight);
    // A signed-in teacher changes the settings of the reports the list offers.
    return !gMaUser.isEmpty() && teacherReports().contains(maBC.trimmed(), Qt::CaseInsensitive);
}

QVector<ReportItem> ReportList()
{
    // A condition that holds for every row, so the WHERE clause stays valid when no restriction
    // applies.
    QString where = QStringLiteral("1=1");
    if (!gLaQuantri)
        where = QStringLiteral("MaBC IN ('BDLHP1', 'BDLHP2', 'DSDDA', 'DSGRID', 'DSTHIGD1')");
    QVector<ReportItem> out;
    gConnection.forEach(QStringLiteral("SELECT MaBC, TenBC FROM Baocao WHERE %1 ORDER BY %2").arg(where, db::dialect::orderText(gConnection, QStringLiteral("TenBC"))), {},
                        [&](const QSqlQuery &q) {
                            out.append({q.value(0).toString(), db::Value(q.value(1)).toString()});
                        });
    return out;
}

// A report without a row gives the struct's defaults with exists false, not an error, so callers
// have to look at exists.
General LoadGeneral(const QString &maBC)
{
    General g;
    const db::Recordset rs = gConnection.query(QStringLiteral("SELECT * FROM Baocao WHERE MaBC = ?"), {maBC});
    if (rs.Eof())
        return g;
    g.exists = true;
    auto text = [&](const char *c) { return rs.value(QLatin1String(c)).toString(); };
    // The texts read through GetTruongRS are a column and its EN twin joined into one box.
    // reportValues takes them apart again with SplitVNEN, so joining and splitting must keep to
    // the same separator.
    g.tieude = GetTruongRS(rs, QStringLiteral("Tieude"));
    g.noiky = GetTruongRS(rs, QStringLiteral("Noiky"));
    const db::Value ngayky = rs.value(QStringLiteral("Ngayky"));
    g.ngayky = ngayky.isNull() ? QString() : ngayky.toDate().toString(kDateFormat);
    const db::Value sysDate = rs.value(QStringLiteral("SysDate"));
    // Null counts as ticked, the same as the default in General; only a stored 0 turns the system
    // date off.
    g.sysDate = sysDate.isNull() || sysDate.toInt() != 0;
    g.rowHeight = text("RowHeight");
    g.headerHeight = text("HeaderHeight");
    g.tl = GetTruongRS(rs, QStringLiteral("TL"));
    g.tl2 = GetTruongRS(rs, QStringLiteral("TL2"));
    g.cv = GetTruongRS(rs, QStringLiteral("CVNguoiky"));
    g.ht = GetTruongRS(rs, QStringLiteral("Nguoiky"));
    g.tlLeft = GetTruongRS(rs, QStringLiteral("TLLeft"));
    g.tlLeft2 = GetTruongRS(rs, QStringLiteral("TLLeft2"));
    g.cvLeft = GetTruongRS(rs, QStringLiteral("CVNguoikyLeft"));
    g.htLeft = GetTruongRS(rs, QStringLiteral("NguoikyLeft"));
    // Each side fills two fields: the state that the save goes by and the image that is only
    // shown.
    for (const char *side : {"ChukyLeft", "ChukyRight"}) {
        const bool left = qstrcmp(side, "ChukyLeft") == 0;
        const bool stored = !rs.value(QLatin1String(side)).isNull();
        (left ? g.chukyLeft : g.chukyRight) = stored ? kHavePicture : QString();
        (left ? g.pictureLeft : g.pictureRight) = stored ? pictureOf(rs, QLatin1String(side)) : QImage();
    }
    g.horizontal = rs.value(QStringLiteral("Horizontal")).toInt() != 0;
    const db::Value maKG = rs.value(QStringLiteral("MaKG"));
    // Null becomes -1, which check 4 of KiemtraNhap refuses, so a paper size has to be picked
    // before saving.
    g.maKG = maKG.isNull() ? -1 : maKG.toInt();
    const db::Value dvtt = rs.value(QStringLiteral("Dvtructhuoc"));
    const db::Value dvct = rs.value(QStringLiteral("DvCT"));
    // Dvtructhuoc outranks DvCT: when it is not Null the level is 2, whatever DvCT holds.
    // Otherwise a non-zero DvCT gives 0, a zero gives 1 and Null gives -1. reportValues does the
    // reverse, writing DvCT 1 for level 0, and the unit's name for level 2 alone.
    if (!dvtt.isNull()) {
        g.capBanhanh = 2;
        g.donvitructhuoc = dvtt.toString();
    } else {
        g.capBanhanh = dvct.isNull() ? -1 : dvct.toInt() != 0 ? 0 : 1;
    }
    const db::Value ngonngu = rs.value(QStringLiteral("Ngonngu"));
    // The -1 for Null makes reportValues leave the column out, so a language that was never chosen
    // is not written.
    g.ngonngu = ngonngu.isNull() ? -1 : ngonngu.toInt();
    g.tiengAnh = rs.value(QStringLiteral("TiengAnh")).toInt() != 0;
    return g;
}

// Works in two passes: Kieuchu supplies every style in its TT order, switched off and with the
// defaults of FontRow, then the report's Dinhdang rows switch on and fill in the styles they name.
QVector<FontRow> LoadFonts(const QString &maBC)
{
    QVector<FontRow> rows;
    gConnection.forEach(QStringLiteral("SELECT MaKC, TenKC FROM Kieuchu ORDER BY TT"), {}, [&](const QSqlQuery &q) {
        FontRow r;
        r.maKC = q.value(0).toString();
        r.tenKC = db::Value(q.value(1)).toString();
        rows << r;
    });
    gConnection.forEach(QStringLiteral("SELECT MaKC, Font, SizeA FROM Dinhdang WHERE MaBC = ?"), {maBC},
                        [&](const QSqlQuery &q) {
                            const QString maKC = q.value(0).toString();
                            // A linear search that ignores case; a Dinhdang row whose style is not
                            // in Kieuchu matches nothing and is dropped.
                            for (FontRow &r : rows) {
                                if (r.maKC.compare(maKC, Qt::CaseInsensitive) != 0)
                                    continue;
                                r.on = true;
                                r.font = db::Value(q.value(1)).toString();
                                // A Null size is kept as empty text rather than 0, because the
                                // save stores empty text as Null again and gives 0 a different
                                // meaning.
                                r.size = q.value(2).isNull() ? QString() : db::numberText(q.value(2).toDouble());
                                break;
                            }
                        });
    return rows;
}

QVector<ColumnRow> LoadColumns(const QString &maBC)
{
    QVector<ColumnRow> rows;
    // The fee list keeps its widths in the database for everyone; other reports take this
    // workstation's width, with the stored one as fallback.
    const bool bk = maBC.compare(kBangkeHP, Qt::CaseInsensitive) == 0;
    gConnection.forEach(QStringLiteral("SELECT MaCot, Tencot, Tenhienthi, Dorong, Show, TT FROM Dorongcot WHERE MaBC = ? ORDER BY TT"),
                        {maBC}, [&](const QSqlQuery &q) {
                            ColumnRow r;
                            r.maCot = q.value(0).toString();
                            r.tt = q.value(5).toInt();
                            r.tencot = db::Value(q.value(1)).toString();
                            r.tenhienthi = db::Value(q.value(2)).toString();
                            r.defaultWidth = db::Value(q.value(3)).toString();
                            r.show = q.value(4).toInt() != 0;
                            // Looked up by report code and column code, the same pair under which
                            // Save writes the widths.
                            r.width = bk ? r.defaultWidth : modDeclares::ReadIni(maBC, r.maCot, r.defaultWidth);
                            rows << r;
                        });
    return rows;
}

QVector<TextRow> LoadTexts(const QString &maBC)
{
    QVector<TextRow> rows;
    gConnection.forEach(QStringLiteral("SELECT MaNDBC, Noidung, NoidungVN, NoidungEN FROM NoidungBC WHERE MaBC = ? ORDER BY %1").arg(db::dialect::orderText(gConnection, QStringLiteral("Noidung"))),
                        {maBC}, [&](const QSqlQuery &q) {
                            // The braces fill TextRow by position, so the SELECT's column order
                            // has to follow the struct's field order.
                            rows.append({q.value(0).toString(), db::Value(q.value(1)).toString(),
                                         db::Value(q.value(2)).toString(), db::Value(q.value(3)).toString()});
                        });
    return rows;
}

// Stops at the first failure, so the order of the tests decides which warning the user meets
// first, and each number belongs to its place in that order.
Problem KiemtraNhap(const QString &maBC, const General &g)
{
    if (maBC.isEmpty())
        return {1, QStringLiteral("Chưa chọn báo cáo."), 0, QStringLiteral("cboBaocao")};
    if (g.tieude.isEmpty())
        return {2, QStringLiteral("Chưa nhập tiêu đề báo cáo."), 0, QStringLiteral("txtTieude")};
    // Only level 2 prints a typed unit, so an empty name is accepted at the other levels.
    if (g.capBanhanh == 2 && g.donvitructhuoc.trimmed().isEmpty())
        return {3, QStringLiteral("Chưa nhập đơn vị trực thuộc."), 1, QStringLiteral("txtDonvitructhuoc")};
    if (g.maKG < 0)
        return {4, QStringLiteral("Chưa chọn khổ giấy."), 1, QStringLiteral("cboKG")};
    // An invalid date refuses the save even while the system date is ticked.
    if (!g.ngayky.trimmed().isEmpty() && !isDate(g.ngayky))
        return {5, QStringLiteral("Ngày không hợp lệ."), 1, g.sysDate ? QString() : QStringLiteral("txtNgayky")};
    if (g.noiky.trimmed().isEmpty())
        return {6, QStringLiteral("Chưa nhập địa danh."), 1, QStringLiteral("txtNoiky")};
    // numberOf gives 0 for empty or non-numeric text, so this one comparison refuses "", "abc",
    // "0" and "-3" alike.
    if (numberOf(g.rowHeight) <= 0)
        return {7, QStringLiteral("Độ cao hàng không hợp lệ."), 1, QStringLiteral("txtRowHeight")};
    if (numberOf(g.headerHeight) <= 0)
        return {8, QStringLiteral("Độ cao hàng tiêu đề không hợp lệ."), 1, QStringLiteral("txtHeaderHeight")};
    if (g.cv.trimmed().isEmpty())
        return {9, QStringLiteral("Chưa nhập chức vụ người ký."), 2, QStringLiteral("txtCv")};
    return {};
}

namespace {

// Load, Save and the dialogs all address the row through this key, so a snapshot and its later
// comparison concern the same row.
recordsave::RowRef reportRow(const QString &maBC)
{
    return {QStringLiteral("Baocao"), {{QStringLiteral("MaBC"), maBC}}};
}

// The report's settings, texts, fonts and widths are written under its row's lock.
void lockReport(const QString &maBC)
{
    // Save takes this lock itself, and each of the three grid tables carries it as its lock step,
    // so the report's parts queue behind one row instead of locking separately.
    db::dialect::lockRows(gConnection, QStringLiteral("Baocao"), QStringLiteral("MaBC"), {maBC});
}

// Parallel to the array joined in reportValues: entry i here names the column for text i there.
// Reordering or inserting in only one of them would store texts under the wrong columns.
// RefusalWhat also derives the captions of the EN columns from this list.
const char *const kJoined[] = {"Tieude", "Noiky", "TL", "TL2", "CVNguoiky", "Nguoiky", "TLLeft", "TLLeft2", "CVNguoikyLeft",
                               "NguoikyLeft"};
// Left then right, the same order as the pairs in changedValues, which picks the column by index.
const char *const kPictures[] = {"ChukyLeft", "ChukyRight"};

// The Baocao columns a save writes and their values for the window's boxes.
QMap<QString, QVariant> reportValues(const General &g)
{
    QMap<QString, QVariant> v;
    v.insert(QStringLiteral("DvCT"), g.capBanhanh == 0 ? 1 : 0);
    // Leaving level 2 writes Null here, so an old unit name cannot bring level 2 back at the next
    // load.
    v.insert(QStringLiteral("Dvtructhuoc"), g.capBanhanh == 2 ? QVariant(g.donvitructhuoc) : QVariant());
    const QString *joined[] = {&g.tieude, &g.noiky, &g.tl, &g.tl2, &g.cv, &g.ht, &g.tlLeft, &g.tlLeft2, &g.cvLeft, &g.htLeft};
    // Each text gives two entries, for example Tieude and TieudeEN.
    for (int i = 0; i < int(std::size(kJoined)); ++i) {
        const QPair<QVariant, QVariant> parts = SplitVNEN(*joined[i]);
        v.insert(QLatin1String(kJoined[i]), parts.first);
        v.insert(QLatin1String(kJoined[i]) + QStringLiteral("EN"), parts.second);
    }
    const QString ngayky = g.ngayky.trimmed();
    // No date is stored as Null. Other text is expected to have passed isDate already, since the
    // parse result is not tested here.
    v.insert(QStringLiteral("Ngayky"), ngayky.isEmpty() ? QVariant() : QVariant(QDate::fromString(ngayky, kDateFormat)));
    v.insert(QStringLiteral("SysDate"), g.sysDate ? 1 : 0);
    // The fraction is cut off, not rounded: 300.9 is stored as 300.
    v.insert(QStringLiteral("RowHeight"), int(numberOf(g.rowHeight)));
    v.insert(QStringLiteral("HeaderHeight"), int(numberOf(g.headerHeight)));
    v.insert(QStringLiteral("Horizontal"), g.horizontal ? 1 : 0);
    v.insert(QStringLiteral("MaKG"), g.maKG);
    // A chosen language is held to 0..3, so 5 would become 3; a negative one adds no entry and the
    // stored value stays.
    if (g.ngonngu >= 0)
        v.insert(QStringLiteral("Ngonngu"), std::clamp(g.ngonngu, 0, 3));
    return v;
}

QStringList reportColumns()
{
    // The column names are taken from the values of a default General, so a column added to
    // reportValues joins the snapshot by itself. Ngonngu is added by hand because the default of
    // -1 leaves it out, and the pictures because changedValues handles them apart. The snapshot
    // thus covers every column that changedValues can return.
    QStringList out = reportValues(General{}).keys();
    out << QStringLiteral("Ngonngu");
    for (const char *p : kPictures)
        out << QLatin1String(p);
    out.removeDuplicates();
    return out;
}

// The Baocao columns whose values differ between the two.
QMap<QString, QVariant> changedValues(const General &loaded, const General &now)
{
    // Both sides go through reportValues, so they are compared as they would be stored, not as
    // typed: a row height changed from "300" to "300.4" is 300 on both sides and is not written.
    const QMap<QString, QVariant> was = reportValues(loaded);
    QMap<QString, QVariant> out;
    const QMap<QString, QVariant> is = reportValues(now);
    // A key that only the edited side has, such as Ngonngu when none was stored, is compared with
    // an empty QVariant.
    for (auto it = is.cbegin(); it != is.cend(); ++it)
        if (recordsave::comparable(was.value(it.key())) != recordsave::comparable(it.value()))
            out.insert(it.key(), it.value());
    const QString *pictures[2][2] = {{&loaded.chukyLeft, &now.chukyLeft}, {&loaded.chukyRight, &now.chukyRight}};
    for (int i = 0; i < 2; ++i) {
        const QString &state = *pictures[i][1];
        // Nothing to write when the state is as loaded or says to keep the stored picture. What
        // remains is either empty text, which clears the column, or the path of a chosen file.
        if (state == *pictures[i][0] || state == kHavePicture)
            continue;
        if (state.isEmpty()) {
            out.insert(QLatin1String(kPictures[i]), QVariant());
            continue;
        }
        // Save calls this before it opens its transaction, so an unreadable file ends the save
        // with nothing written and no lock held while the file is read.
        QFile f(state);
        if (!f.open(QIODevice::ReadOnly))
            throw db::DbError(QStringLiteral("Không đọc được tệp tin %1.").arg(state));
        out.insert(QLatin1String(kPictures[i]), f.readAll());
    }
    return out;
}

// The report row's changed columns, with the student card's captions that repeat them.
void writeReportRow(const QString &maBC, const QMap<QString, QVariant> &changed, const General &g)
{
    const QStringList stored = gConnection.columns(QStringLiteral("Baocao"));
    QStringList sets;
    db::Params p;
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        // An English twin an older database lacks is not written.
        if (!stored.contains(it.key(), Qt::CaseInsensitive))
            continue;
        // Column names become part of the statement and come from the fixed lists above; the
        // values are bound. Both lists grow together, so the placeholders stay in step.
        sets << it.key() + QStringLiteral(" = ?");
        p << it.value();
    }
    // Also skips the card's captions below: with no column to write, they are left as they are.
    if (sets.isEmpty())
        return;
    // Bound last, because the WHERE placeholder follows those of the SET list.
    p << maBC;
    gConnection.exec(QStringLiteral("UPDATE Baocao SET %1 WHERE MaBC = ?").arg(sets.join(QStringLiteral(", "))), p);
    // For this report, all four captions are rewritten on any change to the row, even one that
    // touches none of these texts. A place "Hà Nội" gives the caption "Hà Nội, ngày".
    if (maBC.compare(QStringLiteral("TH_SV"), Qt::CaseInsensitive) != 0)
        return;
    // The student card prints these texts as they stand, "/" and all.
    const std::pair<QString, QString> card[] = {{QStringLiteral("lblDN"), g.noiky + QStringLiteral(", ngày")},
                                                 {QStringLiteral("lblCvNky"), g.cv},
                                                 {QStringLiteral("lblNky"), g.ht},
                                                 {QStringLiteral("tieude"), g.tieude}};
    for (const auto &[obj, caption] : card)
        gConnection.exec(QStringLiteral("UPDATE TheSV SET Caption = ? WHERE MaObj = ?"), {caption, obj});
}

// A part's rows (fonts, columns, texts) by their keys, as loaded and now;
// the rows to write are those whose fields changed.
struct Part {
    // Trimmed keys, whose position later gives the row number. The two field maps go by id, while
    // names goes by the trimmed key itself.
    QStringList keys; // in the window's order
    QHash<QString, QStringList> loaded, now; // by gridsave::idOf
    QHash<QString, QString> names;

    void load(const QString &key, const QStringList &fields) { loaded.insert(gridsave::idOf({key.trimmed()}), fields); }
    void show(const QString &key, const QStringList &fields, const QString &name)
    {
        keys << key.trimmed();
        now.insert(gridsave::idOf({key.trimmed()}), fields);
        names.insert(key.trimmed(), name);
    }
    // Goes through the rows as now shown. A key that was not loaded is skipped, and a loaded key
    // that is no longer shown is not looked at, so this yields changes to existing rows only,
    // never additions or removals.
    QVector<gridsave::Row> changed() const
    {
        QVector<gridsave::Row> rows;
        for (int i = 0; i < keys.size(); ++i) {
            const QString id = gridsave::idOf({keys.at(i)});
            const auto was = loaded.constFind(id);
            if (was == loaded.cend() || *was == now.value(id))
                continue;
            gridsave::Row r;
            // Counted from 1: the first key, i = 0, is row 1.
            r.gridRow = i + 1;
            r.key = QStringList{keys.at(i)};
            // Refusal messages use this name, so a blank one falls back to the key.
            r.name = names.value(keys.at(i)).trimmed().isEmpty() ? keys.at(i) : names.value(keys.at(i));
            r.loaded = *was;
            r.values = r.shown = now.value(id);
            rows << r;
        }
        return rows;
    }
};

// A font row as the save compares it: off, or on with its font and size.
QStringList fontFields(const FontRow &f)
{
    // An unticked style drops its font and size, so editing those while it stays off is no change.
    // The order of the three fields must follow t.fields in fontsTable, and its write step reads
    // them by position.
    return f.on ? QStringList{QStringLiteral("1"), f.font, f.size.trimmed()} : QStringList{QStringLiteral("0"), QString(), QString()};
}

gridsave::Table fontsTable(const QString &maBC)
{
    // Built by hand rather than through gridsave::columnsTable because "on" is no column: a style
    // is on when its Dinhdang row exists and off when it does not.
    gridsave::Table t;
    t.fields = QStringList{QStringLiteral("on"), QStringLiteral("Font"), QStringLiteral("SizeA")};
    t.tables = QStringList{QStringLiteral("Dinhdang")};
    t.staleText = QStringLiteral("Định dạng chữ %1 của báo cáo vừa được sửa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu.");
    t.lock = [maBC](const QVector<gridsave::Row> &) { lockReport(maBC); };
    t.read = [maBC](const QVector<gridsave::Row> &rows) {
        QHash<QString, QStringList> out;
        QStringList styles;
        // Every requested style starts as off and the query then overwrites those that have a row.
        // A row deleted elsewhere thus reads as off and differs from a style loaded as on.
        for (const gridsave::Row &r : rows) {
            styles << r.key.value(0);
            out.insert(r.id(), fontFields(FontRow{}));
        }
        // The report code goes in first, since its placeholder stands before the condition on the
        // styles.
        db::Params p{maBC};
        gConnection.forEach(QStringLiteral("SELECT MaKC, Font, SizeA FROM Dinhdang WHERE MaBC = ? AND %1")
                                .arg(db::codelist::in(gConnection, QStringLiteral("MaKC"), styles, p)),
                            p, [&out](const QSqlQuery &q) {
                                // Font and size must be turned into text exactly as LoadFonts does
                                // it, Null size included; a different spelling of the same number
                                // would look like someone else's change.
                                FontRow f;
                                f.on = true;
                                f.font = db::Value(q.value(1)).toString();
                                f.size = q.value(2).isNull() ? QString() : db::numberText(q.value(2).toDouble());
                                out.insert(gridsave::idOf({q.value(0).toString()}), fontFields(f));
                            });
        return out;
    };
    t.write = [maBC](gridsave::Row &r) {
        // Deleting first lets one path serve all cases: switching off ends after the DELETE, while
        // switching on or altering a style goes on to the INSERT without meeting an old row.
        const QString maKC = r.key.value(0);
        gConnection.exec(QStringLiteral("DELETE FROM Dinhdang WHERE MaBC = ? AND MaKC = ?"), {maBC, maKC});
        if (r.values.value(0) != QLatin1String("1"))
            return;
        // An empty size stays Null (the design's size); only a 0 hides the style.
        const QString size = r.values.value(2);
        gConnection.exec(QStringLiteral("INSERT INTO Dinhdang (MaBC, MaKC, Font, SizeA) VALUES (?, ?, ?, ?)"),
                         {maBC, maKC, r.values.value(1), size.isEmpty() ? QVariant() : QVariant(numberOf(size))});
    };
    return t;
}

// The fee list's columns, stored in the database (Dorongcot): order, heading, width, shown.
QStringList columnFields(const ColumnRow &c, int tt)
{
    // These fields must follow the order of c.columns in columnsTable: TT, Tenhienthi, Dorong,
    // Show. The width is reduced to a whole number here as well, so "120" and "120.6" compare as
    // equal.
    return {QString::number(tt), c.tenhienthi, QString::number(int(numberOf(c.width))),
            c.show ? QStringLiteral("1") : QStringLiteral("0")};
}

gridsave::Table columnsTable(const QString &maBC)
{
    gridsave::Columns c;
    c.table = QStringLiteral("Dorongcot");
    c.keys = QStringList{QStringLiteral("MaCot")};
    // Ties every row to this report; MaCot alone does not say which report's column is meant.
    c.fixed = {{QStringLiteral("MaBC"), maBC}};
    // show turns the stored value into the text that is compared with the loaded fields, and store
    // turns the edited text into the value written. Both use whole numbers, in line with
    // columnFields.
    const auto number = [](const QString &name) {
        gridsave::Column col(name);
        col.show = [](const QVariant &v) { return QString::number(db::Value(v).toInt()); };
        col.store = [](const QString &value, const gridsave::Row &) { return QVariant(int(numberOf(value))); };
        return col;
    };
    gridsave::Column heading(QStringLiteral("Tenhienthi"));
    heading.show = [](const QVariant &v) { return db::Value(v).toString(); };
    heading.store = [](const QString &value, const gridsave::Row &) { return QVariant(value); };
    c.columns = {number(QStringLiteral("TT")), heading, number(QStringLiteral("Dorong")), {QStringLiteral("Show"), gridsave::Kind::Flag}};
    gridsave::Table t = gridsave::columnsTable(
        c, QStringLiteral("Cột %1 của báo cáo vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu."));
    t.lock = [maBC](const QVector<gridsave::Row> &) { lockReport(maBC); };
    return t;
}

// Covers the two texts only, in the order vn, en that Save uses when it fills the rows. Their
// heights are edited through SaveNoidungBC and stay untouched here.
gridsave::Table textsTable(const QString &maBC)
{
    gridsave::Columns c;
    c.table = QStringLiteral("NoidungBC");
    c.keys = QStringList{QStringLiteral("MaNDBC")};
    c.fixed = {{QStringLiteral("MaBC"), maBC}};
    c.columns = {{QStringLiteral("NoidungVN"), gridsave::Kind::Text}, {QStringLiteral("NoidungEN"), gridsave::Kind::Text}};
    gridsave::Table t = gridsave::columnsTable(
        c, QStringLiteral("Nội dung %1 của báo cáo vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu."));
    t.lock = [maBC](const QVector<gridsave::Row> &) { lockReport(maBC); };
    return t;
}

} // namespace

// An unknown report does not throw for want of its row: general.exists stays false, and the fonts
// still list every style.
ReportSettings Load(const QString &maBC)
{
    ReportSettings s;
    // Read before the rest, so a change between the reads is refused at the save.
    s.stored = recordsave::readRow(gConnection, reportRow(maBC), reportColumns());
    s.general = LoadGeneral(maBC);
    s.fonts = LoadFonts(maBC);
    s.columns = LoadColumns(maBC);
    s.texts = LoadTexts(maBC);
    return s;
}

void Save(const QString &maBC, const QString &reportName, const ReportSettings &loaded, const ReportSettings &now)
{
    // An early refusal, before files are read or a transaction is opened; the check is repeated
    // inside the transaction.
    requireRight(maBC);
    const bool bk = maBC.compare(kBangkeHP, Qt::CaseInsensitive) == 0;
    // Typed numbers are checked before anything is written.
    for (const ColumnRow &c : now.columns) {
        bool ok = false;
        const double w = c.width.trimmed().toDouble(&ok);
        if (!ok || w < 0)
            throw db::DbError(QStringLiteral("Độ rộng cột \"%1\" không hợp lệ.").arg(c.tencot));
    }
    // Done ahead of the transaction because it may read picture files from disk.
    const QMap<QString, QVariant> changed = changedValues(loaded.general, now.general);

    Part fonts, columns, texts;
    for (const FontRow &f : loaded.fonts)
        fonts.load(f.maKC, fontFields(f));
    for (const FontRow &f : now.fonts)
        fonts.show(f.maKC, fontFields(f), f.tenKC);
    // For other reports this part stays empty, so the column save below receives no rows and
    // Dorongcot is not changed.
    if (bk) {
        for (const ColumnRow &col : loaded.columns)
            columns.load(col.maCot, columnFields(col, col.tt));
        // The position in the list becomes the new order, while the loaded side keeps the stored
        // TT. With stored orders 1, 2, 5 the third column now has 3 against 5 and is written even
        // if nobody moved it. Moving the third of 1, 2, 3 to the front renumbers all three.
        for (int i = 0; i < now.columns.size(); ++i)
            columns.show(now.columns.at(i).maCot, columnFields(now.columns.at(i), i + 1), now.columns.at(i).tencot);
    }
    for (const TextRow &t : loaded.texts)
        texts.load(t.maNDBC, {t.vn, t.en});
    for (const TextRow &t : now.texts)
        texts.show(t.maNDBC, {t.vn, t.en}, t.noidung);
    QVector<gridsave::Row> fontRows = fonts.changed(), columnRows = columns.changed(), textRows = texts.changed();

    db::Connection &c = gConnection;
    db::Transaction tx(c);
    requireRight(maBC);
    // Taken before any comparison, so that another save under the same lock cannot slip in between
    // comparing and writing.
    lockReport(maBC);
    // Needed on its own because the row comparison below is skipped when no Baocao column changed;
    // a deleted report must still refuse a save of fonts or texts alone.
    if (c.scalar(QStringLiteral("SELECT MaBC FROM Baocao WHERE MaBC = ?"), {maBC}).isNull())
        throw recordsave::Stale(recordsave::Stale::Deleted, maBC);
    // The row is compared only when something in it is to be written. A save that changes just a
    // font is therefore not refused because another workstation altered the title.
    if (!changed.isEmpty()) {
        // The student card repeats some of the row's texts.
        recordsave::requireRowAsLoaded(c, reportRow(maBC), loaded.stored, false, {QStringLiteral("TheSV")});
        writeReportRow(maBC, changed, now.general);
    }
    // Each call compares its own rows with what was loaded. A refusal in the last one leaves the
    // transaction uncommitted, so the parts written before it do not stay either.
    gridsave::save(fontsTable(maBC), fontRows);
    gridsave::save(columnsTable(maBC), columnRows);
    gridsave::save(textsTable(maBC), textRows);
    // Logged before the commit, so an exception from it also leaves the save uncommitted.
    modHethong::GhiNhatky(QStringLiteral("Định dạng báo cáo"), QStringLiteral("Lưu"), reportName);
    tx.commit();

    // This workstation's widths go to its own file once the database has the rest.
    if (!bk) {
        // The file cannot take part in the transaction, so it is written after the commit; before
        // it, a failed commit would leave new widths beside old settings. Every column goes in,
        // changed or not, as a whole number: "85.5" becomes "85".
        QVector<IniEntry> widths;
        for (const ColumnRow &col : now.columns)
            widths.append({maBC, col.maCot, QString::number(int(numberOf(col.width)))});
        if (const filewrite::Written w = modDeclares::WriteIni(widths); !w)
            throw db::DbError(w.error
                              + QStringLiteral("\r\nCác thiết lập khác của báo cáo đã được lưu; độ rộng cột trên máy này chưa được lưu."));
    }
}

// The columns should be the ones the dialog edits: the comparison at the save can only notice
// changes in what was read here.
recordsave::Snapshot ReadBaocao(const QString &maBC, const QStringList &columns)
{
    return recordsave::readRow(gConnection, reportRow(maBC), columns);
}

// The comparison and the UPDATE share one transaction, and the comparison comes first because the
// UPDATE itself has no condition on the old margins. All four margins are written together.
void SaveLegiay(const QString &maBC, double trai, double phai, double tren, double duoi, const recordsave::Snapshot &loaded)
{
    db::Transaction tx(gConnection);
    requireRight(maBC);
    recordsave::requireRowAsLoaded(gConnection, reportRow(maBC), loaded);
    gConnection.exec(QStringLiteral("UPDATE Baocao SET Letrai = ?, Lephai = ?, Letren = ?, Leduoi = ? WHERE MaBC = ?"),
                     {trai, phai, tren, duoi, maBC});
    tx.commit();
}

void SaveKhogiay(const QString &maBC, double width, double height, const recordsave::Snapshot &loaded)
{
    db::Transaction tx(gConnection);
    requireRight(maBC);
    recordsave::requireRowAsLoaded(gConnection, reportRow(maBC), loaded);
    // Width and height lose their fraction here, 210.9 becoming 210, whereas SaveLegiay passes the
    // margins on as they are.
    gConnection.exec(QStringLiteral("UPDATE Baocao SET Width = ?, Height = ? WHERE MaBC = ?"), {int(width), int(height), maBC});
    tx.commit();
}

namespace {

// A text is found by both codes together, its own and its report's.
recordsave::RowRef noidungRow(const QString &maBC, const QString &maNDBC)
{
    return {QStringLiteral("NoidungBC"), {{QStringLiteral("MaBC"), maBC}, {QStringLiteral("MaNDBC"), maNDBC}}};
}

} // namespace

// The heights are read along with the texts, so a height changed elsewhere also makes the later
// save stale.
recordsave::Snapshot ReadNoidungBC(const QString &maBC, const QString &maNDBC)
{
    return recordsave::readRow(gConnection, noidungRow(maBC, maNDBC),
                               {QStringLiteral("NoidungVN"), QStringLiteral("ChieucaoVN"), QStringLiteral("NoidungEN"),
                                QStringLiteral("ChieucaoEN")});
}

void SaveNoidungBC(const QString &maBC, const QString &maNDBC, const recordsave::Snapshot &loaded, const QString &vn,
                   const QString &chieucaoVN, const QString &en, const QString &chieucaoEN)
{
    // Blank text means no height and is stored as Null, which differs from a typed "0", stored as
    // 0. Fractions are cut off.
    auto height = [](const QString &t) { return t.trimmed().isEmpty() ? QVariant() : QVariant(int(numberOf(t))); };
    // Trimming only decides whether there is any text; what is stored keeps its outer blanks.
    auto text = [](const QString &t) { return t.trimmed().isEmpty() ? QVariant() : QVariant(t); };
    db::Transaction tx(gConnection);
    requireRight(maBC);
    // The report's lock, which every write of its texts takes.
    db::lockOwners(gConnection, QStringLiteral("NoidungBC"), {maBC});
    // Comes after the lock, so the row compared is still the same when the UPDATE below runs.
    recordsave::requireRowAsLoaded(gConnection, noidungRow(maBC, maNDBC), loaded);
    gConnection.exec(QStringLiteral("UPDATE NoidungBC SET NoidungVN = ?, ChieucaoVN = ?, NoidungEN = ?, ChieucaoEN = ? "
                                    "WHERE MaBC = ? AND MaNDBC = ?"),
                     {text(vn), height(chieucaoVN), text(en), height(chieucaoEN), maBC, maNDBC});
    tx.commit();
}

QString RefusalWhat(const QString &maBC, const recordsave::Stale &stale, const QString &part)
{
    // Built once, on the first call. Keys are column names in lower case, and a new entry has to
    // follow that. Several columns may share a caption where one box covers them, as DvCT and
    // Dvtructhuoc do for the issuing level.
    static const QHash<QString, QString> captions = [] {
        const QPair<const char *, const char *> named[] = {
            {"tieude", "Tiêu đề"}, {"noiky", "Nơi ký"}, {"ngayky", "Ngày ký"}, {"sysdate", "Sử dụng ngày hệ thống"},
            {"rowheight", "Chiều cao hàng"}, {"headerheight", "Chiều cao tiêu đề"}, {"tl", "Thừa lệnh, thay mặt"},
            {"tl2", "Thừa lệnh, thay mặt"}, {"cvnguoiky", "Chức vụ người ký"}, {"nguoiky", "Họ tên người ký"},
            {"tlleft", "Thừa lệnh, thay mặt bên trái"}, {"tlleft2", "Thừa lệnh, thay mặt bên trái"},
            {"cvnguoikyleft", "Chức vụ người ký bên trái"}, {"nguoikyleft", "Họ tên người ký bên trái"},
            {"dvct", "Cấp ban hành"}, {"dvtructhuoc", "Cấp ban hành"}, {"horizontal", "Khổ giấy"}, {"makg", "Khổ giấy"},
            {"ngonngu", "Ngôn ngữ sử dụng"}, {"chukyleft", "Chữ ký bên trái"}, {"chukyright", "Chữ ký bên phải"},
            {"letrai", "Lề trái"}, {"lephai", "Lề phải"}, {"letren", "Lề trên"}, {"leduoi", "Lề dưới"},
            {"width", "Chiều rộng"}, {"height", "Chiều cao"}, {"noidungvn", "Nội dung tiếng Việt"},
            {"noidungen", "Nội dung tiếng Anh"}, {"chieucaovn", "Chiều cao tiếng Việt"}, {"chieucaoen", "Chiều cao tiếng Anh"}};
        // The named captions have to go in first, because the loop over kJoined looks each one up
        // to give it to its twin: "tieudeen" takes the caption of "tieude".
        QHash<QString, QString> h;
        for (const auto &n : named)
            h.insert(QLatin1String(n.first), QString::fromUtf8(n.second));
        // The English twins of the joined texts are the same boxes.
        for (const char *j : kJoined)
            h.insert(QString::fromLatin1(j).toLower() + QStringLiteral("en"), h.value(QString::fromLatin1(j).toLower()));
        return h;
    }();
    // Reading the name is only a nicety while another refusal is being reported, so a database
    // error here is swallowed and the report's code is used instead of hiding the first problem.
    QString name;
    try {
        name = db::Value(gConnection.scalar(QStringLiteral("SELECT TenBC FROM Baocao WHERE MaBC = ?"), {maBC})).toString().trimmed();
    } catch (const db::DbError &) {
    }
    const QString report = name.isEmpty() ? maBC : name;
    // With part "Lề giấy" and a report named X this gives "Lề giấy của báo cáo X". Passing both
    // values to one arg call keeps a "%1" inside a name from being replaced.
    const QString what = part.isEmpty() ? QStringLiteral("Báo cáo %1").arg(report)
                                        : QStringLiteral("%1 của báo cáo %2").arg(part, report);
    const QString fields = recordsave::fieldsOf(stale, captions);
    // The brackets are left out when no changed setting can be named.
    return fields.isEmpty() ? what : QStringLiteral("%1 (%2)").arg(what, fields);
}

} // namespace modBaocaoSetup
