/*
 * Keeps the column filters of each window in a local database table and applies them to the
 * window's grid. WindowKey names the window, SaveFilter stores one row per window and column, and
 * LocGrid reads those rows back and shows or hides grid rows by them. Saving or removing a filter
 * does not touch the grid; LocGrid has to run afterwards. LoadGiatri offers a column's distinct
 * values, read through the same GiatriLoc that LocGrid tests. Stored rows go when the window is
 * destroyed or XoaFilterGrid is called.
 */
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/LocalDb.h"
#include "shared/db/Recordset.h"
#include "shared/db/Value.h"
#include "shared/grid/GridConditions.h"
#include "shared/grid/modGrid.h"

#include <QRandomGenerator>
#include <QSet>
#include <QWidget>
#include <algorithm>

namespace modGrid {

namespace {

// The scratch tables of the filter dialog in this workstation's local file.
[[maybe_unused]] const bool kLocalTables = [] {
    using namespace db::col;
    const QString slot = QStringLiteral("%1%2");
    QVector<db::ColumnDef> filter{text(QStringLiteral("Hwnd"), 50).required(), text(QStringLiteral("Cot"), 10).required(),
                                  integer(QStringLiteral("CntDk"))};
    // Gives DK0, GT0, And1, DK1, GT1, And2, DK2, GT2: the first condition has nothing before it to
    // join, so there is no And0. These columns are not required, since SaveFilter writes null into
    // the slots a filter does not use.
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            filter.append(bit(slot.arg(QStringLiteral("And")).arg(i)));
        filter.append(text(slot.arg(QStringLiteral("DK")).arg(i), 50));
        filter.append(longText(slot.arg(QStringLiteral("GT")).arg(i)));
    }
    localdb::AddTable({QStringLiteral("FilterGrid"), filter, {QStringLiteral("Hwnd"), QStringLiteral("Cot")}, {}, {}});
    localdb::AddTable({QStringLiteral("Thongke"), {longText(QStringLiteral("Giatri"))}, {}, {}, {}});
    return true;
}();

// The local file, opened when the sign-in has not opened it (tools, pictures).
db::Connection &localDb()
{
    db::Connection &c = gLocalDB;
    if (!c.isOpen()) {
        localdb::Create();
        db::ConnectionSettings s;
        s.database = localdb::File();
        const QString err = c.open(s);
        if (!err.isEmpty())
            throw db::DbError(err);
    }
    // Checked on every call, since a connection opened elsewhere may lead to a file without these
    // tables.
    if (!c.tableExists(QStringLiteral("FilterGrid")) || !c.tableExists(QStringLiteral("Thongke")))
        localdb::EnsureTables(c);
    return c;
}

// A run token keeps keys of this run apart from rows an earlier run left.
const QString &runToken()
{
    static const QString run = QString::number(QRandomGenerator::system()->generate64(), 16);
    return run;
}

// Keys of this run under which a filter was stored. A window key of this run
// that never stored one has no rows to drop: reloading or closing such a
// window writes nothing to the local file.
QSet<QString> &keysWithFilters()
{
    static QSet<QString> keys;
    return keys;
}

bool mayHoldFilters(const QString &key)
{
    // A key without this run's prefix is taken to have rows, because the set knows only what this
    // run stored.
    return !key.startsWith(runToken() + QLatin1Char('-')) || keysWithFilters().contains(key);
}

void dropWindowFilters(const QString &key)
{
    if (!mayHoldFilters(key))
        return;
    keysWithFilters().remove(key);
    try {
        // Uses gLocalDB directly, not localDb(), so that closing a window never opens the file or
        // creates tables.
        if (gLocalDB.isOpen() && gLocalDB.tableExists(QStringLiteral("FilterGrid")))
            gLocalDB.exec(QStringLiteral("DELETE FROM FilterGrid WHERE Hwnd = ?"), {key});
    } catch (const db::DbError &) {
        // The window is gone; a row left behind belongs to no window.
    }
}

} // namespace

QString WindowKey(QWidget *window)
{
    if (!window)
        return {};
    static const char *const kProperty = "cadFilterKey";
    const QVariant known = window->property(kProperty);
    // The key lives on the widget itself, so later calls return the same one and the cleanup below
    // is connected only once.
    if (known.isValid())
        return known.toString();
    static int counter = 0;
    const QString key = QStringLiteral("%1-%2").arg(runToken()).arg(++counter);
    window->setProperty(kProperty, key);
    // The lambda holds its own copy of the key and does not touch the window, which is already
    // being destroyed when it runs.
    QObject::connect(window, &QObject::destroyed, [key] { dropWindowFilters(key); });
    return key;
}

// The position in this list is the operator's number: Condition takes the index plus one, and
// TenDieukien(7) gives the text at index 6, "Bắt đầu bởi". Reordering or inserting here changes
// what the conditions do.
const QStringList &Dieukien()
{
    static const QStringList ops{QStringLiteral("="),           QStringLiteral(">"),
                                 QStringLiteral(">="),          QStringLiteral("<"),
                                 QStringLiteral("<="),          QStringLiteral("<>"),
                                 QStringLiteral("Bắt đầu bởi"), QStringLiteral("Kết thúc bởi"),
                                 QStringLiteral("Chứa"),        QStringLiteral("Không chứa")};
    return ops;
}

QString TenDieukien(int number)
{
    return number >= 1 && number <= Dieukien().size() ? Dieukien().at(number - 1) : QString();
}

// Converts the value anew on each call; for a whole column, build one Condition and reuse it as
// LocGrid does.
bool KiemDieukien(const QString &cell, const QString &value, const QString &op, int dataType)
{
    return gridfilter::Condition(op, value, dataType).test(cell);
}

QString GiatriLoc(const bmSheet *grid, int row, int col)
{
    if (GetCanhle(grid->ColDataType(col)) == 1)
        return db::numberText(grid->CellNumber(row, col));
    return grid->CellText(row, col);
}

namespace {
// The filter of column col that the recordset's current FilterGrid row holds.
ColumnFilter filterOfRow(const db::Recordset &rs, int col)
{
    ColumnFilter f;
    f.col = col;
    // CntDk counts the conditions after the first, so 0 means one condition. The clamp keeps the
    // slot names within 0 to 2, and the loop always reads slot 0, so the result has at least one
    // operator; LocGrid relies on that.
    const int count = std::clamp(rs[QStringLiteral("CntDk")].toInt(), 0, 2);
    for (int i = 0; i <= count; ++i) {
        f.ops << rs[QStringLiteral("DK%1").arg(i)].toString();
        f.values << rs[QStringLiteral("GT%1").arg(i)].toString();
        if (i > 0)
            f.join[i] = rs[QStringLiteral("And%1").arg(i)].toBool();
    }
    return f;
}
} // namespace

ColumnFilter ReadFilter(const QString &window, int col)
{
    db::Recordset rs = localDb().query(QStringLiteral("SELECT * FROM FilterGrid WHERE Hwnd = ? AND Cot = ?"),
                                       {window, QString::number(col)});
    return rs.isEmpty() ? ColumnFilter() : filterOfRow(rs, col);
}

void SaveFilter(const QString &window, const ColumnFilter &filter)
{
    db::Connection &c = localDb();
    // At least one condition is stored, even for an empty filter: its empty operator matches none
    // in Dieukien, so no cell meets it. Conditions past the third are dropped.
    const int count = std::clamp(int(filter.ops.size()), 1, 3);
    db::Params p{window, QString::number(filter.col), count - 1};
    // The values must follow the column order of the INSERT below. With two conditions, CntDk is
    // 1, And1, DK1 and GT1 are filled, and And2, DK2 and GT2 are null.
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            p << (i < count ? QVariant(filter.join[i] ? 1 : 0) : QVariant());
        p << (i < count ? QVariant(filter.ops.value(i)) : QVariant());
        p << (i < count ? QVariant(filter.values.value(i)) : QVariant());
    }
    // Noted before the write: if the write fails, the cost is one needless delete later, whereas a
    // stored row with no note would never be dropped.
    keysWithFilters().insert(window);
    db::Transaction tx(c);
    c.exec(QStringLiteral("DELETE FROM FilterGrid WHERE Hwnd = ? AND Cot = ?"), {window, QString::number(filter.col)});
    c.exec(QStringLiteral("INSERT INTO FilterGrid (Hwnd, Cot, CntDk, DK0, GT0, And1, DK1, GT1, And2, DK2, GT2) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           p);
    tx.commit();
}

// The key stays in keysWithFilters, because other columns of the window may still have filters.
void RemoveFilter(const QString &window, int col)
{
    localDb().exec(QStringLiteral("DELETE FROM FilterGrid WHERE Hwnd = ? AND Cot = ?"), {window, QString::number(col)});
}

int LocGrid(bmSheet *grid, const QString &window)
{
    if (!grid)
        return 0;
    QVector<ColumnFilter> filters;
    // Read before the grid is changed, so a database error leaves its rows as they were.
    db::Recordset rs = localDb().query(QStringLiteral("SELECT * FROM FilterGrid WHERE Hwnd = ?"), {window});
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        bool ok = false;
        const int col = rs[QStringLiteral("Cot")].toString().trimmed().toInt(&ok);
        if (ok && col >= 1 && col <= grid->Cols())
            filters.append(filterOfRow(rs, col));
    }
    // The order does not affect which rows stay, since a row must pass every column's filter.
    std::sort(filters.begin(), filters.end(), [](const ColumnFilter &a, const ColumnFilter &b) { return a.col < b.col; });

    const bool redraw = grid->Redraw();
    grid->setRedraw(false);
    const int rows = grid->Rows();
    for (int r = 1; r <= rows; ++r)
        grid->setRowSelected(r, true);
    for (const ColumnFilter &f : filters) {
        const int kind = grid->ColDataType(f.col);
        QVector<gridfilter::Condition> conds;
        for (int i = 0; i < f.ops.size(); ++i)
            conds.append(gridfilter::Condition(f.ops.at(i), f.values.value(i), kind));
        // Conditions of one column combine from left to right; columns by "and".
        for (int r = 1; r <= rows; ++r) {
            // A row hidden by an earlier column must stay hidden; testing it again could set it
            // back to shown.
            if (!grid->RowSelected(r))
                continue;
            const QString cell = GiatriLoc(grid, r, f.col);
            bool keep = conds.at(0).test(cell);
            for (int i = 1; i < conds.size(); ++i) {
                const bool g = conds.at(i).test(cell);
                // There is no precedence of "and" over "or": A or B and C means (A or B) and C.
                // With A true and B and C false the row is hidden, though A or (B and C) would
                // keep it.
                keep = f.join[i] ? (keep && g) : (keep || g);
            }
            grid->setRowSelected(r, keep);
        }
    }
    grid->setRedraw(redraw);
    return grid->ShownRows();
}

QString ThongbaoSoHangText(int shown, int all)
{
    // Also keeps the division below from having a zero divisor. For 5 rows of 40 the text ends in
    // 5/40 (12.50%).
    if (all == 0)
        return {};
    const QString head = QStringLiteral("Số hàng được lọc là ");
    if (shown == 0)
        return head + QStringLiteral("0/%1 (0%)").arg(all);
    return head + QStringLiteral("%1/%2 (%3%)").arg(shown).arg(all).arg(double(shown) / all * 100.0, 0, 'f', 2);
}

void MarkFiltered(bmSheet *grid, int col, bool on)
{
    const QString caption = grid->ColCaption(col);
    // The caption itself is the record of the mark, so a repeated call neither adds a second mark
    // nor cuts into the caption.
    if (caption.endsWith(kFilterMark) == on)
        return;
    grid->setColCaption(col, on ? caption + kFilterMark : caption.chopped(kFilterMark.size()));
    grid->RefreshHeader();
}

void XoaFilterGrid(bmSheet *grid, const QString &window)
{
    if (grid)
        for (int c = 1; c <= grid->Cols(); ++c)
            MarkFiltered(grid, c, false);
    if (!mayHoldFilters(window))
        return;
    try {
        localDb().exec(QStringLiteral("DELETE FROM FilterGrid WHERE Hwnd = ?"), {window});
        // Forgotten only after the delete has succeeded, so a failed one is tried again at the
        // next call or when the window closes.
        keysWithFilters().remove(window);
    } catch (const db::DbError &) {
        // The window refills its grid whatever happens here.
    }
}

QStringList LoadGiatri(const bmSheet *grid, int col)
{
    QStringList values;
    if (!grid || col < 1 || col > grid->Cols())
        return values;
    db::Connection &c = localDb();
    {
        db::Transaction tx(c);
        // All windows share this one scratch table, so it is emptied before each use.
        c.exec(QStringLiteral("DELETE FROM Thongke"));
        // Takes every row, including those a filter hides, so the list does not shrink to what is
        // shown.
        for (int r = 1; r <= grid->Rows(); ++r)
            c.exec(QStringLiteral("INSERT INTO Thongke (Giatri) VALUES (?)"), {GiatriLoc(grid, r, col)});
        tx.commit();
    }
    c.forEach(QStringLiteral("SELECT Giatri FROM Thongke GROUP BY Giatri"), {},
              [&values](const QSqlQuery &q) { values << db::Value(q.value(0)).toString(); });
    // GROUP BY has removed repeated values; orderValues sorts the rest and merges those that
    // differ as text but are equal to the filter.
    return gridfilter::orderValues(values, grid->ColDataType(col));
}

} // namespace modGrid
