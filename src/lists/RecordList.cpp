/*
 * Gives the list of chosen students its columns, rows and layout. Columns() joins two layouts, the
 * workstation's GridHosoCfg in gLocalDB and the register TabCfg2 in gConnection, and keeps the
 * names Sinhvien really has; Load() turns that result into one SELECT and reads its cells in the
 * same column order. A column's look-up number counts from 1 into gDSTruongSV, cut to gSoTruongSV,
 * so that list has to be loaded first and stay unchanged between the two calls. SaveLayout()
 * writes order, width and visibility back to the local table, where the next LoadLayout() finds
 * them.
 */
#include "lists/RecordList.h"

#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/Catalogue.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/LocalDb.h"
#include "shared/modGlobal.h"
#include "startup/SchemaTables.h"
#include "startup/modSchema.h"
#include "students/StudentList.h"

#include <QSet>
#include <QSqlQuery>

namespace recordlist {

namespace {

const QString kSinhvien = QStringLiteral("Sinhvien");

db::TableDef layoutTable()
{
    using namespace db::col;
    return {QStringLiteral("GridHosoCfg"),
            {text(QStringLiteral("Tencot"), 50), text(QStringLiteral("Tenhienthi"), 200), integer(QStringLiteral("Canchinh")),
             integer(QStringLiteral("Dorong")), integer(QStringLiteral("Hienthi")), integer(QStringLiteral("Thutu"))},
            {QStringLiteral("Tencot")},
            {},
            {}};
}

// The record columns a new workstation starts with: the code first (moving
// students into the chosen list needs it), names, birth, the coded columns.
struct InstalledRow {
    const char *tencot, *tenhienthi;
    int canchinh, dorong;
    bool hienthi;
};
const InstalledRow kInstalled[] = {
    {"MaSV", "Mã sinh viên", 1, 110, true},     {"Maso", "Mã số", 1, 80, true},
    {"Holot", "Họ lót", 0, 150, true},          {"Ten", "Tên", 0, 70, true},
    {"Gioitinh", "Nữ", 1, 40, true},            {"Ngaysinh", "Ngày sinh", 1, 85, true},
    {"Noisinh", "Nơi sinh", 0, 120, true},      {"MaDT", "Dân tộc", 0, 90, true},
    {"MaTG", "Tôn giáo", 0, 90, true},          {"MaKV", "Khu vực", 1, 70, true},
    {"MaDTCS", "Đối tượng", 0, 100, true},      {"MaDCS", "Diện chính sách", 0, 110, true},
    {"Diachi", "Địa chỉ", 0, 160, true},        {"Dienthoai", "Điện thoại", 0, 100, true},
    {"Email", "Email", 0, 150, true},           {"Hokhau", "Hộ khẩu", 0, 160, false},
    {"SoCMND", "Số CMND", 0, 100, false},       {"Ghichu", "Ghi chú", 0, 150, false},
};

void fillInstalled(db::Connection &local)
{
    // Places are numbered in array order from 1, since ++thutu runs before the value is bound:
    // MaSV gets 1, Maso 2 and the last entry, Ghichu, 18.
    int thutu = 0;
    for (const InstalledRow &r : kInstalled)
        local.exec(QStringLiteral("INSERT INTO GridHosoCfg (Tencot, Tenhienthi, Canchinh, Dorong, Hienthi, Thutu) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   {QLatin1String(r.tencot), QString::fromUtf8(r.tenhienthi), r.canchinh, r.dorong, r.hienthi ? 1 : 0, ++thutu});
}

// Each workstation keeps its record columns in its local file.
[[maybe_unused]] const bool kLayoutRegistered = [] {
    // Runs while the program's statics are initialised; the bool gives the call a place to stand.
    // fillInstalled is handed over as a callback and not run here.
    localdb::AddTable(layoutTable(), fillInstalled);
    return true;
}();

void openLocal()
{
    // An open file that lacks the table goes through Open() as well, because the callers query
    // GridHosoCfg straight afterwards.
    if (!gLocalDB.isOpen() || !gLocalDB.tableExists(QStringLiteral("GridHosoCfg")))
        localdb::Open();
}

listcols::ListShape shape()
{
    listcols::ListShape s;
    s.table = kSinhvien;
    s.set = QStringLiteral("TabCfg");
    s.userSet = QStringLiteral("TabCfg2");
    s.fields = studentlist::ListFields();
    s.codeKey = QStringLiteral("MaSV");
    s.autoNumberOption = QStringLiteral("TaoMaSV");
    // Cut to the count gSoTruongSV, as in Load(), so a look-up number found through this shape
    // points at the same entry there.
    s.lookups = gDSTruongSV.mid(0, gSoTruongSV);
    return s;
}

} // namespace

QString InstalledCaption(const QString &tencot)
{
    // Case does not matter: "maso" finds the caption stored for Maso. The captions are UTF-8 and
    // would come out garbled if read as Latin-1 like the names.
    for (const InstalledRow &r : kInstalled)
        if (tencot.compare(QLatin1String(r.tencot), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(r.tenhienthi);
    return {};
}

QVector<LayoutRow> LoadLayout()
{
    openLocal();
    QVector<LayoutRow> rows;
    gLocalDB.forEach(QStringLiteral("SELECT Tencot, Tenhienthi, Canchinh, Dorong, Hienthi, Thutu FROM GridHosoCfg "
                                    "ORDER BY Thutu, Tencot"),
                     {}, [&rows](const QSqlQuery &q) {
                         LayoutRow r;
                         r.tencot = db::Value(q.value(0)).toString().trimmed();
                         r.tenhienthi = db::Value(q.value(1)).toString();
                         r.canchinh = q.value(2).toInt();
                         r.dorong = q.value(3).toInt();
                         // Exactly 1 means shown; 0, Null or another number hides the column.
                         r.hienthi = q.value(4).toInt() == 1;
                         r.thutu = q.value(5).toInt();
                         rows << r;
                     });
    return rows;
}

void SaveLayout(const QVector<LayoutRow> &rows)
{
    openLocal();
    db::Transaction tx(gLocalDB);
    for (const LayoutRow &r : rows) {
        const db::Params values{r.thutu, r.dorong, r.hienthi ? 1 : 0, r.tencot};
        // No row touched means the column is not stored yet, so it is inserted. An existing row
        // keeps its caption and alignment, as the UPDATE sets just place, width and visibility.
        // Stored columns missing from the argument are left as they are.
        if (gLocalDB.exec(QStringLiteral("UPDATE GridHosoCfg SET Thutu = ?, Dorong = ?, Hienthi = ? WHERE Tencot = ?"), values) == 0)
            gLocalDB.exec(QStringLiteral("INSERT INTO GridHosoCfg (Tencot, Tenhienthi, Canchinh, Dorong, Hienthi, Thutu) "
                                         "VALUES (?, ?, 0, ?, ?, ?)"),
                          {r.tencot, r.tenhienthi, r.dorong, r.hienthi ? 1 : 0, r.thutu});
    }
    tx.commit();
}

void EnsureLookups()
{
    // A count of zero is taken as not loaded, so a load that found nothing is tried again at the
    // next call.
    if (gSoTruongSV == 0)
        studentlist::LoadDSTruongSV();
}

QVector<Column> Columns()
{
    // Must come before shape(), which copies the look-up list: from an empty copy no column would
    // be recognised as coded.
    EnsureLookups();
    // The columns are the database's as they are read (added or dropped elsewhere since).
    gConnection.refreshCatalogue(kSinhvien);
    const listcols::ListShape s = shape();
    QHash<QString, int> xtypes; // lower-case name -> type code
    for (const db::ColumnInfo &ci : db::columnsOf(gConnection, kSinhvien))
        xtypes.insert(ci.name.toLower(), ci.xtype);
    QVector<Column> out;
    QSet<QString> taken;
    // Both layouts pass through this one filter. A rejected name is skipped without an error, so a
    // layout row left behind by a dropped column does no harm to the others.
    const auto add = [&](const QString &name, const QString &caption, int align, int width, bool shown, bool user) {
        const QString lower = name.trimmed().toLower();
        // Only columns the catalogue knows ever reach the query.
        if (lower.isEmpty() || !xtypes.contains(lower) || taken.contains(lower) || !db::isIdentifier(name.trimmed()))
            return;
        // Compared in lower case and in order of arrival: the local rows are added first, so a
        // name that stands in both layouts keeps its local caption and width, and the register's
        // row is dropped.
        taken.insert(lower);
        Column c;
        c.col.key = s.spelling(name.trimmed());
        c.col.caption = caption;
        c.col.align = align >= 0 && align <= 2 ? align : 0;
        c.col.width = std::max(0, width);
        // Institution columns get look-up 0, so their stored text is shown as it is. For the rest
        // a non-zero number makes the cell fixed text, because it shows a name in place of the
        // code.
        c.col.lookup = user ? 0 : s.lookupIndexOf(c.col.key);
        c.col.kind = c.col.lookup ? int(bmSheet::KindFixedText) : listcols::KindOf(s, c.col.key, xtypes.value(lower));
        // A column without width counts as hidden even if its row says shown: a stored width of -5
        // becomes 0 above and gives shown = false.
        c.shown = shown && width > 0;
        c.user = user;
        out << c;
    };
    for (const LayoutRow &r : LoadLayout())
        add(r.tencot, r.tenhienthi, r.canchinh, r.dorong, r.hienthi, false);
    gConnection.forEach(QStringLiteral("SELECT FldName, Tencot, Align, Width FROM TabCfg2 WHERE Show = 1 ORDER BY TT"), {},
                        [&add](const QSqlQuery &q) {
                            add(q.value(0).toString(), db::Value(q.value(1)).toString(), q.value(2).toInt(), q.value(3).toInt(),
                                true, true);
                        });
    return out;
}

QVector<Row> Load(const Source &source, const QVector<Column> &columns)
{
    EnsureLookups();
    QVector<listcols::ListColumn> cols;
    // These two fixed fields take positions 0 and 1 of the result; the chosen columns follow from
    // position 2, the offset passed to ReadCells below. A field added here must move that offset
    // too.
    QStringList select{QStringLiteral("A.MaSV"), QStringLiteral("B.Tenlop")};
    for (const Column &c : columns) {
        cols << c.col;
        select << QStringLiteral("A.") + c.col.key;
    }
    // Only the look-up tables a shown column needs are read, once each.
    const QVector<TruongFK> fks = gDSTruongSV.mid(0, gSoTruongSV);
    // Zero-based places of the look-ups in use, without repeats and in step with shown. Columns
    // with look-ups 3, 0, 1 and 3 give needed = {2, 0}, so two tables are read.
    QVector<int> needed;
    QVector<TruongFK> shown;
    for (const listcols::ListColumn &c : std::as_const(cols))
        if (c.lookup > 0 && c.lookup <= fks.size() && !needed.contains(c.lookup - 1)) {
            needed << c.lookup - 1;
            shown << fks.at(c.lookup - 1);
        }
    const QVector<listcols::LookupItems> read = listcols::LoadLookups(shown);
    // Spread back to full length so that a column's own look-up number still finds its map;
    // entries no column uses stay empty. In the example read[0] goes to place 2 and read[1] to
    // place 0.
    QVector<listcols::LookupItems> lookups(fks.size());
    for (int i = 0; i < int(needed.size()); ++i)
        lookups[needed.at(i)] = read.at(i);

    QString sql;
    db::Params params;
    if (source.workingList) {
        // The LEFT JOIN keeps a listed student whose class is missing, with an empty class name.
        // The other branch joins Lop strictly and leaves such a student out.
        sql = QStringLiteral("SELECT %1 FROM Danhsach D INNER JOIN Sinhvien A ON A.MaSV = D.MaSV LEFT JOIN Lop B ON B.MaL = A.MaL "
                             "WHERE D.%2 = ? ORDER BY D.TT")
                  .arg(select.join(QStringLiteral(", ")), QLatin1String(schemaTables::kDanhsachScope));
        params << modSchema::DanhsachScope();
    } else {
        // codelist::in fills params while the text is being built, so the values are in place
        // before the query runs. The rows follow class and place, not the order of source.codes.
        sql = QStringLiteral("SELECT %1 FROM Sinhvien A INNER JOIN Lop B ON A.MaL = B.MaL WHERE %2 ORDER BY %3, A.TT, A.MaSV")
                  .arg(select.join(QStringLiteral(", ")), db::codelist::in(gConnection, QStringLiteral("A.MaSV"), source.codes, params),
                       db::dialect::orderText(gConnection, QStringLiteral("B.Tenlop")));
    }
    QVector<Row> rows;
    QVector<bool> dates;
    bool first = true;
    gConnection.forEach(sql, params, [&](const QSqlQuery &q) {
        if (first) {
            // Which fields hold dates is worked out on the first record and reused for the rest,
            // as it belongs to the query and not to the row.
            dates = db::Connection::dateColumns(q);
            first = false;
        }
        Row r;
        r.maSV = db::Value(q.value(0)).toString();
        r.tenlop = db::Value(q.value(1)).toString();
        listcols::ReadCells(q, 2, dates, cols, lookups, r.texts, r.datas);
        rows << r;
    });
    return rows;
}

QStringList FullNames(const QStringList &codes)
{
    QHash<QString, QString> names;
    db::Params params;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaSV"), codes, params);
    gConnection.forEach(QStringLiteral("SELECT MaSV, Holot, Ten FROM Sinhvien WHERE %1").arg(in), params, [&names](const QSqlQuery &q) {
        // Keyed in lower case because a requested code may differ in case from the stored one.
        names.insert(db::Value(q.value(0)).toString().toLower(),
                     db::Value(q.value(1)).toString() + QLatin1Char(' ') + db::Value(q.value(2)).toString());
    });
    // Built from the request and not from the result: order and repeats are kept, and the answer
    // has as many entries as codes, so callers can pair them by index.
    QStringList out;
    for (const QString &c : codes)
        out << names.value(c.toLower());
    return out;
}

} // namespace recordlist
