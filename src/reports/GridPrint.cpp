/*
 * Moves a list grid into the local print tables and keeps its print options. PrintGrid leaves the
 * grid, window name and two titles in globals, runs frmPrint modally and takes the outcome from
 * gDongY. The other functions turn grid columns into PrintColumn rows, lay saved settings over
 * them, fill Config and Data, and write back the options that changed. Print tables are reached
 * through localTables, which registers their definitions first; stored options are read through
 * gConnection instead.
 */
#include "reports/GridPrint.h"

#include "reports/frmPrint.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/Dialect.h"
#include "shared/db/LocalDb.h"
#include "shared/db/SchemaOps.h"
#include "shared/db/Value.h"
#include "shared/grid/GridSave.h"
#include "shared/modDeclares.h"
#include "shared/modMessage.h"
#include "vlxmsg/clsMsg.h"

#include <QSqlQuery>
#include <QWidget>

namespace modGridPrint {

namespace {

void registerTables()
{
    using namespace db::col;
    // The static's initializer runs once per process, so repeated calls from localTables do not
    // register a table twice.
    static const bool done = [] {
        localdb::AddTable({QStringLiteral("Config"),
                                  {integer(QStringLiteral("TT")), text(QStringLiteral("Fld"), 255),
                                   floatNumber(QStringLiteral("Width")), integer(QStringLiteral("Align")),
                                   floatNumber(QStringLiteral("Huong")), floatNumber(QStringLiteral("Thongke")),
                                   floatNumber(QStringLiteral("Hienthi"))},
                                  {}, {}, {}});
        // Data and DataAdd get their cell columns when a print needs them.
        localdb::AddTable({QStringLiteral("Data"), {integer(QStringLiteral("TT"))}, {}, {}, {}});
        localdb::AddTable(
            {QStringLiteral("DataAdd"), {integer(QStringLiteral("TT")), integer(QStringLiteral("CntCol"))}, {}, {}, {}});
        return true;
    }();
    (void)done;
}

bool isTickKind(int kind)
{
    return kind == bmSheet::KindCheck || kind == bmSheet::KindFixedCheck;
}

int savedNumber(const QString &text)
{
    // The cast cuts a fraction toward zero: a value of 80.9 becomes width 80.
    return int(vlx::Val(text));
}

} // namespace

QString iniKey(const QString &name, int n)
{
    // Padding first and then taking two characters gives 7 the suffix 07 and leaves 12 as 12.
    return name + (QStringLiteral("00") + QString::number(n)).right(2);
}

// The grid supplies everything but thongke, which keeps the struct's default of false.
PrintColumn defaultColumn(const bmSheet &grid, int col)
{
    PrintColumn c;
    c.source = col;
    c.title = grid.ColCaption(col);
    c.width = grid.ColWidth(col);
    // Column 1 prints the running number storeTables writes, so it is centred whatever the grid
    // says.
    c.align = col == 1 ? bmSheet::AlignCenter : grid.ColAlignment(col);
    c.huong = grid.ColHeadOrientation(col);
    c.show = grid.ColVisible(col);
    c.kind = grid.ColDataType(col);
    return c;
}

// Only heading, width and tick can come from the stored options; alignment, orientation and kind
// are taken from the grid on every load.
QVector<PrintColumn> loadColumns(const bmSheet &grid, const QString &section)
{
    QVector<PrintColumn> out;
    for (int i = 1; i <= grid.Cols(); ++i) {
        PrintColumn c = defaultColumn(grid, i);
        c.title = modDeclares::ReadIniDB(section, iniKey(QStringLiteral("ColTitle"), i), c.title);
        // The grid's width goes in as the fallback text, so a column with nothing saved comes back
        // with the width it had.
        c.width = savedNumber(modDeclares::ReadIniDB(section, iniKey(QStringLiteral("ColWidth"), i), QString::number(c.width)));
        c.show = savedNumber(modDeclares::ReadIniDB(section, iniKey(QStringLiteral("ColShow"), i),
                                                   c.show ? QStringLiteral("1") : QStringLiteral("0")))
                 != 0;
        out << c;
    }
    return out;
}

PrintColumn addedColumn(int position)
{
    PrintColumn c;
    // The position must lie beyond the caller's last column: with 5 grid columns, 6 prints empty
    // cells, while 3 would print the cells of column 3.
    c.source = position;
    c.title = QStringLiteral("Nhập tên cột");
    c.width = 80;
    c.align = 0;
    c.huong = 2;
    c.thongke = false;
    c.show = true;
    // A negative kind is what makes optionsOf skip this column.
    c.kind = -1;
    return c;
}

db::Connection &localTables()
{
    // Registration comes before Open, so the definitions are in place when the file is opened.
    registerTables();
    localdb::Open();
    return gLocalDB;
}

bool hasExtraRows()
{
    db::Connection &c = localTables();
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM DataAdd")).toInt() > 0;
}

void storeTables(const bmSheet &grid, const QVector<PrintColumn> &columns)
{
    db::Connection &c = localTables();
    const int callerCols = grid.Cols();
    const int n = int(columns.size());
    // Both tables change under one transaction, so the headings of one print are not committed
    // without its rows.
    db::Transaction tx(c);
    c.exec(QStringLiteral("DELETE FROM Config"));
    for (int i = 0; i < n; ++i) {
        const PrintColumn &col = columns.at(i);
        // TT ties the two tables together: the column at index 2 becomes Config row 3 and fills
        // Fld3 in Data. Hidden columns are written too, with Hienthi 0, which keeps that numbering
        // intact.
        c.exec(QStringLiteral("INSERT INTO Config (TT, Fld, Width, Align, Huong, Thongke, Hienthi) VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {i + 1, col.title, col.width, col.align, col.huong, col.thongke ? 1 : 0, col.show ? 1 : 0});
    }

    // A fresh Data table with one text column per printed column, however many there are.
    QStringList defs{QStringLiteral("TT %1").arg(db::dialect::typeInt(c))};
    QStringList names{QStringLiteral("TT")};
    for (int i = 1; i <= n; ++i) {
        defs << QStringLiteral("Fld%1 %2").arg(i).arg(db::dialect::typeLongText(c));
        names << QStringLiteral("Fld%1").arg(i);
    }
    c.exec(QStringLiteral("DROP TABLE IF EXISTS Data"));
    c.exec(QStringLiteral("CREATE TABLE Data (%1)").arg(defs.join(QStringLiteral(", "))));
    // One placeholder for TT and one per column, less the trailing comma: two columns give
    // "?,?,?".
    const QString insert = QStringLiteral("INSERT INTO Data (%1) VALUES (%2)")
                               .arg(names.join(QLatin1Char(',')), QStringLiteral("?,").repeated(n + 1).chopped(1));
    // Counts printed rows, not grid rows: when row 2 of 3 is filtered out, rows 1 and 3 are
    // numbered 1 and 2.
    int m = 1;
    for (int r = 1; r <= grid.Rows(); ++r) {
        if (!grid.RowSelected(r))
            continue; // hidden by the grid's filter
        db::Params row{m};
        for (const PrintColumn &col : columns) {
            // The source picks the cell, not the place in the list, so a column the user moved
            // still carries its own data.
            const int src = col.source;
            if (src == 1)
                row << QString::number(m);
            else if (src > 1 && src <= callerCols)
                row << (isTickKind(col.kind) ? (grid.CellText(r, src) == QLatin1String("1") ? QStringLiteral("x") : QString())
                                             : grid.CellText(r, src));
            else
                row << QString();
        }
        c.exec(insert, row);
        ++m;
    }
    tx.commit();
}

Options optionsOf(const QString &tieude1, const QString &tieude2, const QString &tieude3, const QVector<PrintColumn> &columns)
{
    Options o;
    // Upper-cased here, so saveOptions compares and stores the title in capitals.
    o.insert(QStringLiteral("Tieude1"), tieude1.toUpper());
    o.insert(QStringLiteral("Tieude2"), tieude2);
    o.insert(QStringLiteral("Tieude3"), tieude3);
    // Kept under the caller's column number, which is how they are read back,
    // so a moved column keeps its options; added columns are not kept.
    for (const PrintColumn &col : columns) {
        if (col.kind < 0)
            continue;
        o.insert(iniKey(QStringLiteral("ColTitle"), col.source), col.title);
        o.insert(iniKey(QStringLiteral("ColWidth"), col.source), QString::number(col.width));
        o.insert(iniKey(QStringLiteral("ColShow"), col.source), col.show ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return o;
}

QHash<QString, QString> readStoredOptions(const QString &section)
{
    QHash<QString, QString> out;
    // Names are folded to upper case to match the lookup in saveOptions; if two differ only in
    // case, the one read last wins.
    gConnection.forEach(QStringLiteral("SELECT iName, iValue FROM IniString WHERE iSection = ?"), {section},
                        [&out](const QSqlQuery &q) { out.insert(q.value(0).toString().toUpper(), db::Value(q.value(1)).toString()); });
    return out;
}

void saveOptions(const QString &section, const LoadedOptions &loaded, const Options &now)
{
    QVector<gridsave::Row> rows;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // An option missing from shown counts as changed, even if its value is empty.
        if (loaded.shown.contains(it.key()) && loaded.shown.value(it.key()) == it.value())
            continue;
        gridsave::Row r;
        r.key = QStringList{it.key()};
        r.name = it.key();
        const auto stored = loaded.stored.constFind(it.key().toUpper());
        // Whether a row exists decides this, not whether the option was shown: a default the user
        // changed has no row yet and is added, while a stored one carries its old text for the
        // conflict check.
        r.added = stored == loaded.stored.cend();
        r.loaded = QStringList{r.added ? QString() : *stored};
        r.values = r.shown = QStringList{it.value()};
        rows << r;
    }
    gridsave::Columns c;
    c.table = QStringLiteral("IniString");
    c.keys = QStringList{QStringLiteral("iName")};
    // The section is the same for all rows, so iName alone is enough as the key.
    c.fixed = {{QStringLiteral("iSection"), section}};
    gridsave::Column value(QStringLiteral("iValue"));
    value.show = [](const QVariant &v) { return db::Value(v).toString(); };
    value.store = [](const QString &text, const gridsave::Row &) { return QVariant(text); };
    c.columns = {value};
    gridsave::Table t = gridsave::columnsTable(
        c, QStringLiteral("Tùy chọn in %1 vừa được sửa ở máy khác hoặc cửa sổ khác. Tùy chọn của bạn chưa được lưu."));
    // A section's rows, those not yet stored included, are held by its name.
    t.lock = [section](const QVector<gridsave::Row> &) { db::dialect::lockName(gConnection, QStringLiteral("IniString"), section); };
    gridsave::save(t, rows);
}

bool PrintGrid(bmSheet *grid, const QString &formName, const QString &tieude1, const QString &tieude2, QWidget *parent)
{
    // Tested before any global is set, so a refused grid leaves the previous values, gDongY
    // included, untouched.
    if (!grid || grid->Cols() == 0 || grid->Rows() == 0) {
        modMessage::MsgWarning(QStringLiteral("Không có dữ liệu để in."));
        return false;
    }
    // frmPrint's constructor receives only the parent, so these globals must be filled before it
    // is built.
    gGrid = grid;
    gThamso = formName;
    gTieude1 = tieude1;
    gTieude2 = tieude2;
    // Asked before the window opens, so leaving without printing clears DataAdd only if rows were
    // already waiting.
    const bool extraRows = hasExtraRows();
    frmPrint w(parent);
    w.exec();
    // Extra rows handed to a print that was not made must not reach the next one.
    if (!gDongY && extraRows)
        localTables().exec(QStringLiteral("DELETE FROM DataAdd"));
    return gDongY;
}

bmSheet *gridOf(QWidget *window)
{
    if (!window)
        return nullptr;
    // The search covers nested children too; the result is null when the window holds no bmSheet.
    if (auto *g = window->findChild<bmSheet *>(QStringLiteral("Grid")))
        return g;
    return window->findChild<bmSheet *>();
}

} // namespace modGridPrint
