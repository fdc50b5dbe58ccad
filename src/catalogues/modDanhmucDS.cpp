/*
 * Edits any table the Danhmuc list names without code of its own for that table. Columns turns the
 * database's column description into a Layout, and loading, checking, saving, ordering and
 * deleting all work from it. Rows travel as lists of cell texts in the order of Layout.columns:
 * cellText makes the text from a stored value, typed makes the bound value from the text.
 * saveTable and orderTable write nothing themselves; they return objects whose callbacks do it
 * later, under one lock per catalogue. Check has to pass before those callbacks run, since they
 * drop conversion errors.
 */
#include "catalogues/modDanhmucDS.h"
#include "shared/db/Dialect.h"

#include "shared/CodeMaker.h"
#include "shared/Globals.h"
#include "shared/db/Catalogue.h"
#include "shared/db/CodeList.h"
#include "shared/db/LocalDb.h"
#include "shared/db/Recordset.h"
#include "shared/db/SchemaOps.h"
#include "shared/db/Value.h"
#include "shared/grid/GridOrder.h"
#include "shared/modHethong.h"
#include "shared/modSQLsys.h"
#include "startup/modSchema.h"

#include <QSqlQuery>

namespace catalogues::danhmuc {

namespace {

// Keyed by catalogue and column together, so a column name that occurs in two catalogues has
// separate settings in each.
db::TableDef danhmucCfgTable()
{
    using namespace db::col;
    return {QStringLiteral("DanhmucCfg"),
            {text(QStringLiteral("MaDM"), 50), text(QStringLiteral("MaFld"), 50), integer(QStringLiteral("Dorong")),
             text(QStringLiteral("Tieude"), 200)},
            {QStringLiteral("MaDM"), QStringLiteral("MaFld")},
            {},
            {}};
}

// Captions and widths (pixels) of the catalogues a new database lists, as
// the local file is installed with them.
struct CfgSeed {
    const char *maDM, *maFld;
    int dorong;
    const char *tieude;
};
const CfgSeed kInstalledCfg[] = {
    {"ChuctrachHD", "MaCTHD", 90, "Mã chức trách"},
    {"ChuctrachHD", "Chuctrach", 220, "Chức trách hội đồng"},
    {"ChuctrachHD", "ChuctrachEN", 220, "Chức trách (tiếng Anh)"},
    {"ChuctrachHD", "Thulao", 100, "Thù lao"},
    {"Ngaynghile", "MaNNL", 90, "Mã ngày nghỉ"},
    {"Ngaynghile", "Ngaynghile", 90, "Ngày nghỉ lễ"},
    {"Quoctich", "MaQT", 90, "Mã quốc tịch"},
    {"Quoctich", "Quoctich", 220, "Quốc tịch"},
    {"Quoctich", "Macdinh", 80, "Mặc định"},
};

void fillInstalledCfg(db::Connection &local)
{
    for (const CfgSeed &r : kInstalledCfg)
        local.exec(QStringLiteral("INSERT INTO DanhmucCfg (MaDM, MaFld, Dorong, Tieude) VALUES (?, ?, ?, ?)"),
                   {QString::fromUtf8(r.maDM), QString::fromUtf8(r.maFld), r.dorong, QString::fromUtf8(r.tieude)});
}

// The workstation's column settings live in the local scratch file.
[[maybe_unused]] const bool kCfgRegistered = [] {
    // Runs as the initialiser of a namespace-level constant, so the table and its first rows are
    // registered without a call from elsewhere. The returned true serves only to give the constant
    // a value.
    localdb::AddTable(danhmucCfgTable(), fillInstalledCfg);
    return true;
}();

// Readers pass false and never create the table; the writer passes true. After creating, the table
// is looked up again instead of being taken for granted, so false always means the settings cannot
// be used.
bool localCfgReady(bool create)
{
    if (!gLocalDB.isOpen())
        return false;
    if (gLocalDB.tableExists(QStringLiteral("DanhmucCfg")))
        return true;
    if (!create)
        return false;
    modSchema::EnsureLocalTables(gLocalDB);
    return gLocalDB.tableExists(QStringLiteral("DanhmucCfg"));
}

bool same(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// A number as typed, for a number column; a date, for a date column.
QVariant typed(const Column &c, const QString &cell, bool *ok)
{
    *ok = true;
    // A blank cell becomes Null with ok left true. Whether the column accepts Null is a separate
    // question, which Check answers from Column::nullable.
    const QString t = cell.trimmed();
    if (t.isEmpty())
        return {};
    switch (c.kind) {
    case KindNumber: {
        double v = 0;
        *ok = number(t, v);
        return v;
    }
    case KindDate: {
        const QDate d = parseDate(t);
        *ok = d.isValid();
        return d;
    }
    case KindCheck:
        // Any text but "0" counts as ticked, so "1" and "x" both give 1; a blank cell has already
        // returned Null.
        return t == QLatin1String("0") ? 0 : 1;
    default:
        return t;
    }
}

// Both LoadRows and the save's read callback use this, so a loaded cell and the same value read
// again later give identical text. A change of format here has to stay one that typed can read
// back.
QString cellText(const Column &c, const db::Value &v)
{
    if (v.isNull())
        return {};
    switch (c.kind) {
    case KindCheck:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case KindDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    default:
        return v.toString();
    }
}

QString staleText()
{
    return QStringLiteral("Mục %1 của danh mục vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại danh mục rồi "
                          "sửa lại.");
}

std::function<void(const QVector<gridsave::Row> &)> lockCatalogue(const Layout &l)
{
    // Captures a copy of the table name, so the callback does not depend on the Layout still
    // existing when the save runs.
    return [table = l.cat.table](const QVector<gridsave::Row> &) { db::dialect::lockName(gConnection, QStringLiteral("Danhmuc"), table); };
}

// Reads the keys stored at this moment, not those in the grid, so a new code also takes account of
// rows other workstations have added.
QStringList keysOf(const Layout &l)
{
    QStringList keys;
    const QString key = l.columns.at(l.key).name;
    gConnection.forEach(QStringLiteral("SELECT %1 FROM %2").arg(key, l.cat.table), {},
                        [&keys](const QSqlQuery &q) { keys << q.value(0).toString(); });
    return keys;
}

} // namespace

QVector<Catalogue> LoadDanhmuc()
{
    QVector<Catalogue> out;
    db::Recordset rs = gConnection.query(QStringLiteral("SELECT MaDM, TenDM, MaND, PrimaryKey FROM Danhmuc ORDER BY %1").arg(db::dialect::orderText(gConnection, QStringLiteral("TenDM"))));
    for (int i = 0; i < rs.rowCount(); ++i) {
        Catalogue c;
        c.table = rs.at(i, 0).toString().trimmed();
        c.name = rs.at(i, 1).toString();
        c.right = rs.at(i, 2).toString().trimmed();
        c.keyName = rs.at(i, 3).toString().trimmed();
        // A listed name that is not a plain identifier gets -1 without a lookup, the same value as
        // a table the database lacks.
        c.id = db::isIdentifier(c.table) ? modSQLsys::GetObjectID(c.table) : -1;
        out.append(c);
    }
    return out;
}

// A type number not listed here falls to text, so its cells skip the number and date tests of
// typed.
Kind GetKieuCotDM(int xtype)
{
    switch (xtype) {
    case 48:
    case 52:
    case 56:
    case 59:
    // Other number types of the catalogue read the same way.
    case 60:
    case 62:
    case 106:
    case 108:
    case 127:
        return KindNumber;
    case 61:
        return KindDate;
    case 104:
        return KindCheck;
    default:
        return KindText;
    }
}

Layout Columns(const Catalogue &cat)
{
    // When a test below fails, the caller gets this layout with no columns and key -1: LoadRows
    // then returns no rows, and saveTable, orderTable and Delete throw.
    Layout l;
    l.cat = cat;
    // Only a table that Danhmuc lists and the database holds.
    const bool listed = !gConnection.scalar(QStringLiteral("SELECT MaDM FROM Danhmuc WHERE MaDM = ?"), {cat.table}).isNull();
    if (!listed || !db::isIdentifier(cat.table) || !gConnection.tableExists(cat.table))
        return l;
    // From here on the SQL uses the name checkedTable returned, not the one passed in.
    l.cat.table = db::checkedTable(gConnection, cat.table);
    for (const db::ColumnInfo &ci : db::columnsOf(gConnection, l.cat.table)) {
        if (ci.xtype == 34 || !db::isIdentifier(ci.name))
            continue;
        if (same(ci.name, "TT")) {
            l.hasTT = true;
            continue;
        }
        Column c;
        c.name = ci.name;
        c.kind = GetKieuCotDM(ci.xtype);
        c.nullable = !ci.notNull;
        // The position among the kept columns, not in the table. For a table with the columns key,
        // TT, name, the name column gets 1. The positions key, identity and noDelete index the
        // cells of a row in the same way.
        const int at = int(l.columns.size());
        if (!cat.keyName.isEmpty() && ci.name.compare(cat.keyName, Qt::CaseInsensitive) == 0) {
            l.key = at;
            c.readOnly = true;
            c.visible = false;
            c.nullable = false; // a key never takes Null
        }
        if (ci.identity) {
            l.identity = at;
            c.readOnly = true;
            c.visible = false;
        }
        // Hidden columns stay in the layout, so their cells are still loaded with the row. Delete
        // depends on that to see the NoDelete mark.
        if (same(ci.name, "NoDelete") || modSQLsys::GetColumnDesc(l.cat.table, ci.name) == QLatin1String("Hide")) {
            c.readOnly = true;
            c.visible = false;
        }
        if (same(ci.name, "NoDelete"))
            l.noDelete = at;
        c.caption = GetDanhmucCfg(l.cat.table, ci.name, QStringLiteral("Tieude"));
        c.width = GetDanhmucCfg(l.cat.table, ci.name, QStringLiteral("Dorong")).toInt();
        // Also catches a stored width that is not a number, since toInt gives 0 for it.
        if (c.width <= 0)
            c.width = 90;
        l.columns.append(c);
    }
    return l;
}

QVector<QStringList> LoadRows(const Layout &l)
{
    QVector<QStringList> rows;
    if (l.columns.isEmpty())
        return rows;
    // The columns are selected in layout order, so cell i of a row belongs to columns[i].
    QStringList names;
    for (const Column &c : l.columns)
        names << c.name;
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), l.cat.table);
    if (l.hasTT)
        sql += QStringLiteral(" ORDER BY TT");
    // The key settles the order of rows with equal TT. With both, the clause reads ORDER BY TT,
    // key; without TT it is ORDER BY key.
    if (l.key >= 0)
        sql += (l.hasTT ? QStringLiteral(", ") : QStringLiteral(" ORDER BY ")) + l.columns.at(l.key).name;
    db::Recordset rs = gConnection.query(sql);
    for (int r = 0; r < rs.rowCount(); ++r) {
        QStringList cells;
        for (int i = 0; i < l.columns.size(); ++i)
            cells << cellText(l.columns.at(i), rs.at(r, i));
        rows.append(cells);
    }
    return rows;
}

QStringList LoadOrder(const Layout &l)
{
    QStringList out;
    if (!l.hasTT || l.columns.isEmpty())
        return out;
    // Has to sort exactly as LoadRows does, because the caller matches the nth text here to the
    // nth row there.
    QString sql = QStringLiteral("SELECT TT FROM %1 ORDER BY TT").arg(l.cat.table);
    if (l.key >= 0)
        sql += QStringLiteral(", ") + l.columns.at(l.key).name;
    gConnection.forEach(sql, {}, [&out](const QSqlQuery &q) { out << db::Value(q.value(0)).toString(); });
    return out;
}

QString TaoMaDM(const QStringList &keys)
{
    // Keys that are not whole numbers are passed over, and gaps are not refilled: "001", "007" and
    // "A12" leave m at 7, so the next key is "008". With no numeric key at all it is "001".
    int m = 0;
    for (const QString &k : keys) {
        bool ok = false;
        const int v = k.trimmed().toInt(&ok);
        if (ok && v > m)
            m = v;
    }
    return nextSerial(m, 3, 999);
}

QString NoCodeLeft()
{
    return QStringLiteral("Đã dùng hết mã của danh mục này.");
}

QString GetDanhmucCfg(const QString &table, const QString &column, const QString &setting)
{
    // Any setting other than Dorong is treated as Tieude. The column name put into the SQL is
    // therefore one of two literals, never the caller's text.
    const bool width = setting.compare(QLatin1String("Dorong"), Qt::CaseInsensitive) == 0;
    const QString fallback = width ? QStringLiteral("90") : column;
    try {
        if (!localCfgReady(false))
            return fallback;
        const db::Value v = gLocalDB.scalar(
            QStringLiteral("SELECT %1 FROM DanhmucCfg WHERE MaDM = ? AND MaFld = ?").arg(width ? QStringLiteral("Dorong")
                                                                                            : QStringLiteral("Tieude")),
            {table, column});
        // Null covers a missing row as well as a row without a caption. A column never configured
        // is thus titled with its own name.
        return v.isNull() ? fallback : v.toString();
    } catch (const db::DbError &) {
        return fallback;
    }
}

void SaveDanhmucCfg(const QString &table, const QString &column, int width)
{
    if (!localCfgReady(true))
        return;
    // No row updated means the column has no settings yet, so one is inserted. It sets no Tieude,
    // and the caption goes on falling back to the column name.
    if (gLocalDB.exec(QStringLiteral("UPDATE DanhmucCfg SET Dorong = ? WHERE MaDM = ? AND MaFld = ?"), {width, table, column}) == 0)
        gLocalDB.exec(QStringLiteral("INSERT INTO DanhmucCfg (MaDM, MaFld, Dorong) VALUES (?, ?, ?)"), {table, column, width});
}

// Looks for repeated keys over the whole grid first, then goes through the cells row by row, and
// returns the first fault found.
Fault Check(const Layout &l, const QVector<QStringList> &rows)
{
    if (l.key >= 0) {
        for (int i = 0; i < rows.size(); ++i) {
            const QString k = rows.at(i).value(l.key);
            // Empty keys are not duplicates of one another. The cell loop below reports them as
            // empty, because Columns marks the key as not nullable, unless the key is the
            // self-numbering column.
            if (k.isEmpty())
                continue;
            for (int j = 0; j < rows.size(); ++j)
                if (j != i && rows.at(j).value(l.key) == k)
                    return fault(QStringLiteral("Dữ liệu khóa chính trùng nhau tại các hàng %1 và %2.").arg(i + 1).arg(j + 1),
                                 i + 1);
        }
    }
    for (int i = 0; i < rows.size(); ++i) {
        for (int j = 0; j < l.columns.size(); ++j) {
            // The database fills this column and the save never writes it, so an added row may
            // leave it empty.
            if (j == l.identity)
                continue;
            const Column &c = l.columns.at(j);
            const QString cell = rows.at(i).value(j);
            // Grid positions count from 1 and the layout starts at the second grid column: the
            // cell at i = 0, j = 2 is reported as row 1, column 4.
            if (cell.trimmed().isEmpty() && !c.nullable)
                return fault(QStringLiteral("Dữ liệu trên cột %1 không thể rỗng.").arg(c.caption), i + 1, j + 2);
            bool ok = true;
            // Only ok matters here; the converted value is dropped. A blank cell that got this far
            // is allowed and converts without error.
            typed(c, cell, &ok);
            if (!ok)
                return fault(QStringLiteral("Dữ liệu trên cột %1 không hợp lệ.").arg(c.caption), i + 1, j + 2);
        }
    }
    return {};
}

gridsave::Table saveTable(const Layout &l)
{
    // Stored rows are read, updated and matched by key, so a catalogue without one cannot be
    // saved.
    if (l.key < 0)
        throw db::DbError(QStringLiteral("Danh mục %1 không có cột khóa chính.").arg(l.cat.name));
    const Column keyCol = l.columns.at(l.key);
    // The fields: every column but the self-numbering one, then TT.
    QVector<int> written;
    gridsave::Table t;
    t.tables = QStringList{l.cat.table};
    for (int j = 0; j < l.columns.size(); ++j)
        if (j != l.identity) {
            // Maps a field number to a layout column. With four columns and the self-numbering one
            // at 0, written is {1, 2, 3}, so field 0 is column 1.
            written << j;
            t.fields << l.columns.at(j).name;
        }
    t.staleText = staleText();
    // One writer of the catalogue at a time; its keys are made under the same lock.
    t.lock = lockCatalogue(l);
    // Returns the stored texts of the rows that were loaded, for comparison with what the window
    // holds. A row deleted meanwhile simply has no entry in the result.
    t.read = [l, keyCol, written](const QVector<gridsave::Row> &rows) {
        QHash<QString, QStringList> out;
        QStringList keys;
        for (const gridsave::Row &r : rows)
            if (!r.added)
                keys << r.key.value(0);
        // With only added rows there is nothing stored to compare, and the query would have an
        // empty key list.
        if (keys.isEmpty())
            return out;
        // The key comes first and may appear again among the fields, which is why field k is read
        // from result column k + 1 below.
        QStringList names{keyCol.name};
        for (int j : written)
            names << l.columns.at(j).name;
        db::Params p;
        const db::Recordset rs = gConnection.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                                       .arg(names.join(QStringLiteral(", ")), l.cat.table,
                                                            db::codelist::in(gConnection, keyCol.name, keys, p)),
                                                   p);
        for (int r = 0; r < rs.rowCount(); ++r) {
            QStringList values;
            for (int k = 0; k < written.size(); ++k)
                values << cellText(l.columns.at(written.at(k)), rs.at(r, k + 1));
            out.insert(gridsave::idOf({cellText(keyCol, rs.at(r, 0)).trimmed()}), values);
        }
        return out;
    };
    t.write = [l, keyCol, written](gridsave::Row &r) {
        const auto value = [&](int field) -> QVariant {
            bool ok = true;
            // The ok flag goes unread, so a cell that Check would refuse is not stopped here.
            return typed(l.columns.at(written.at(field)), r.values.at(field), &ok);
        };
        const int keyField = int(written.indexOf(l.key));
        if (r.added) {
            // Past every place stored, under the catalogue's lock; the order
            // saved with the rows then puts it where the grid shows it.
            const QVariant tt = l.hasTT ? QVariant(db::placePast(gConnection, QStringLiteral("SELECT MAX(TT) FROM %1").arg(l.cat.table), {},
                                                                 r.gridRow))
                                        : QVariant();
            const auto taken = [&](const QString &k) {
                return !gConnection.query(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(keyCol.name, l.cat.table), {k}).isEmpty();
            };
            bool first = true;
            const QString proposed = r.values.value(keyField).trimmed();
            const QString made = db::insertWithFreshCode(
                gConnection,
                [&]() -> QString {
                    // The key the window showed is offered once, if still free. Otherwise, and on
                    // every later call, the code comes from the keys now stored: when "008" was
                    // proposed but has been taken and is the highest, the row gets "009".
                    const QString k = first && !proposed.isEmpty() && !taken(proposed) ? proposed : TaoMaDM(keysOf(l));
                    first = false;
                    return k;
                },
                [&](const QString &k) {
                    QStringList cols;
                    db::Params p;
                    for (int f = 0; f < r.values.size(); ++f) {
                        cols << l.columns.at(written.at(f)).name;
                        // The key field takes the code being tried, not the cell's text, so each
                        // attempt inserts its own code.
                        p << (f == keyField ? QVariant(k) : value(f));
                    }
                    if (l.hasTT) {
                        cols << QStringLiteral("TT");
                        p << tt;
                    }
                    // One "?, " per column with the last two characters cut off: three columns
                    // give "?, ?, ?".
                    gConnection.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                         .arg(l.cat.table, cols.join(QStringLiteral(", ")),
                                              QStringLiteral("?, ").repeated(int(cols.size())).chopped(2)),
                                     p);
                },
                taken, NoCodeLeft());
            // The code stored can differ from the one proposed, so the cell and the row's key are
            // both set to it; later steps that find the row by key depend on this.
            r.values[keyField] = made;
            r.key = QStringList{made};
            return;
        }
        QStringList sets;
        db::Params p;
        for (int f = 0; f < r.values.size(); ++f) {
            // Only changed fields are written, which leaves the others as they are stored.
            if (!r.changed(f))
                continue;
            sets << l.columns.at(written.at(f)).name + QStringLiteral(" = ?");
            p << value(f);
        }
        // Without this, a row with no changed field would produce an UPDATE with an empty SET
        // list.
        if (sets.isEmpty())
            return;
        bool ok = true;
        // Finds the row by its key as loaded; the SET list may already carry a new key.
        p << typed(keyCol, r.key.value(0), &ok);
        gConnection.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(l.cat.table, sets.join(QStringLiteral(", ")), keyCol.name), p);
        // A row given another key is found under it from now on.
        if (keyField >= 0)
            r.key = QStringList{r.values.at(keyField).trimmed()};
    };
    t.finish = [name = l.cat.name](const QVector<gridsave::Row> &) {
        modHethong::GhiNhatky(kLogDataSys, QStringLiteral("&Lưu"), QStringLiteral("Danh mục ") + name);
    };
    return t;
}

gridsave::Table orderTable(const Layout &l, bool logged)
{
    // Needs both: TT holds the order and the key tells which row each place belongs to.
    if (l.key < 0 || !l.hasTT)
        throw db::DbError(QStringLiteral("Danh mục %1 không có thứ tự.").arg(l.cat.name));
    gridsave::Group all;
    all.wholeTable = true;
    gridsave::Table t = gridsave::orderTable(l.cat.table, l.columns.at(l.key).name, QStringLiteral("TT"), staleText(), all);
    // The same lock as saveTable's, so one workstation cannot reorder while another is reading
    // MAX(TT) for a new row.
    t.lock = lockCatalogue(l);
    if (logged)
        t.finish = [name = l.cat.name](const QVector<gridsave::Row> &) {
            modHethong::GhiNhatky(kLogDataSys, QStringLiteral("&Lưu"), QStringLiteral("Danh mục ") + name);
        };
    return t;
}

void SaveWidths(const Layout &l, const QVector<int> &widths)
{
    // Widths are this workstation's preference: a failure there loses no data.
    try {
        // widths[0] belongs to columns[0], so the caller leaves out the grid's first column. The
        // try surrounds the whole loop: the first failure also ends the saving of the remaining
        // widths.
        for (int j = 0; j < l.columns.size() && j < widths.size(); ++j)
            SaveDanhmucCfg(l.cat.table, l.columns.at(j).name, widths.at(j));
    } catch (const db::DbError &) {
    }
}

DeleteResult Delete(const Layout &l, const QStringList &row)
{
    if (l.key < 0)
        throw db::DbError(QStringLiteral("Danh mục %1 không có cột khóa chính.").arg(l.cat.name));
    // Judged from the row as the window holds it, where cellText has written a set check column as
    // "1".
    if (l.noDelete >= 0 && row.value(l.noDelete).trimmed() == QLatin1String("1"))
        return DeleteResult::NoDelete;
    const QString key = row.value(l.key).trimmed();
    db::Transaction tx(gConnection);
    // Applies to every table whose name begins with Khoanthu, in any case. For other catalogues, a
    // row still in use is refused only if the database itself rejects the DELETE.
    if (l.cat.table.left(8).compare(QLatin1String("Khoanthu"), Qt::CaseInsensitive) == 0
        && !gConnection.query(QStringLiteral("SELECT MaKT FROM Hocphi WHERE MaKT = ? LIMIT 1"), {key}).isEmpty())
        return DeleteResult::InUse;
    bool ok = true;
    gConnection.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(l.cat.table, l.columns.at(l.key).name),
                     {typed(l.columns.at(l.key), key, &ok)});
    // The note names the row by the grid's third column, the first after the key as a rule.
    modHethong::GhiNhatky(kLogDataSys, QStringLiteral("&Xóa"),
                          QStringLiteral("Danh mục ") + l.cat.name + QStringLiteral(" - ") + row.value(1));
    // The InUse return above leaves without reaching this, at a point where nothing has been
    // written.
    tx.commit();
    return DeleteResult::Deleted;
}

} // namespace catalogues::danhmuc
