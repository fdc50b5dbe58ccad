/*
 * Opens windows of one form over the same records and checks that what one window, A, has stored
 * survives an action from another that still holds older data. The three run functions take a
 * Case, find the saved grid, change a row in A, save it, then act from the other window. How a
 * save went is read from env: a new notice means it went through, a new box means the window said
 * something else. What is stored is then read back through a newly opened window or straight from
 * the tables. runGrid reports through test assertions, while runPress and runReusedCode return a
 * text that is empty when they have nothing to report.
 */
#include "StaleWindows.h"

#include "shared/Globals.h"
#include "shared/controls/SheetModel.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modFillbar.h"
#include "shared/modMessage.h"
#include "shared/db/Recordset.h"
#include "testkit/Guard.h"
#include "testkit/Refusal.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <QWidget>
#include <memory>
#include <optional>

namespace stale {

// The list is a static inside the function, so it is built on first use. A case added while
// another source file's globals are being initialised therefore finds it ready, whatever the
// initialisation order.
QVector<Case> &cases()
{
    static QVector<Case> all;
    return all;
}

// The constant result lets a call stand as the initialiser of a global variable, which is how a
// case can be registered before main runs.
bool addCase(Case c)
{
    cases().append(std::move(c));
    return true;
}

const QHash<QString, QString> &ownedElsewhere()
{
    // Record windows: one record, saved through the record form's own save.
    static const QHash<QString, QString> names{
        {QStringLiteral("frmHoso"), QStringLiteral("StaleRecordWindows (tests/students/stale_records_test.cpp)")},
        {QStringLiteral("frmHosoThS"), QStringLiteral("StaleRecordWindows (tests/students/stale_records_test.cpp)")},
        {QStringLiteral("frmHosoGV"), QStringLiteral("StaleRecordWindows (tests/students/stale_records_test.cpp)")}};
    return names;
}

namespace {

// Runs the event loop until five passes in a row find no progress bar, no waiting message and no
// "loading" property on the window. After 60 seconds it returns anyway and reports nothing, so
// callers must check the outcome themselves. w may be null, but it is read after each pass and
// must not be destroyed by the events handled here.
void settle(QWidget *w)
{
    QElapsedTimer t;
    t.start();
    int quiet = 0;
    while (t.elapsed() < 60000 && quiet < 5) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const bool busy = modFillbar::isShowing() || modMessage::isWaitingShown() || (w && w->property("loading").toBool());
        // One busy pass starts the count again: after four quiet passes and a busy one, five more
        // quiet ones are needed. This bridges the short gaps between two steps of a load.
        quiet = busy ? 0 : quiet + 1;
    }
}

// Deletes the window at the end of the owner's scope. A window that has already deleted itself
// must be released from its owner first, as runPress does, or it would be deleted twice.
struct Closer {
    void operator()(QWidget *w) const { delete w; }
};
using Window = std::unique_ptr<QWidget, Closer>;

bool editableKind(const bmSheet *g, int col)
{
    switch (g->ColDataType(col)) {
    case bmSheet::KindText:
    case bmSheet::KindNumber:
    case bmSheet::KindDate:
    case bmSheet::KindCheck:
        return true;
    case bmSheet::KindLookup:
        // A list with a single item offers nothing to change to, so kindValue would have no other
        // item to return.
        return g->ColCombo(col) && g->ColCombo(col)->ListCount() > 1;
    default:
        return false;
    }
}

// The first saved column of the row the user may change; lookups last.
int firstEditable(const bmSheet *g, int row)
{
    // Columns count from 1, so 0 means none. With a lookup in column 1, an unsaved column 2 and an
    // editable number in column 3, the result is 3; without column 3 it falls back to 1.
    int lookup = 0;
    for (int c = 1; c <= g->Cols(); ++c) {
        if (!g->ColSaved(c) || !g->CellEditable(row, c) || !editableKind(g, c))
            continue;
        if (g->ColDataType(c) != bmSheet::KindLookup)
            return c;
        if (!lookup)
            lookup = c;
    }
    return lookup;
}

QString shown(const bmSheet *g, int row, int col)
{
    // A lookup is compared by the code behind it, the part kindValue picks and setCell stores as
    // data, and not by the text it displays.
    return g->ColDataType(col) == bmSheet::KindLookup ? g->CellData(row, col) : g->CellText(row, col);
}

// Makes a value for the column's kind that the cell does not hold yet. The number n keeps the
// edits of one run apart: runGrid passes 0 to 3 for its four edits, so a value that lands in the
// wrong place can be recognised. A check box has two states and ignores n.
QString kindValue(bmSheet *g, int row, int col, int n)
{
    switch (g->ColDataType(col)) {
    case bmSheet::KindNumber: {
        // A mark of the scale, never the one the cell holds.
        const QString v = QString::number(6 + n);
        // With n = 0 the value is 6, or 1 when the cell already shows 6. For n from 0 to 3 the
        // first choices are 6 to 9 and the fallbacks 1 to 4, so the two ranges do not meet.
        return g->CellText(row, col).trimmed() == v ? QString::number(1 + n) : v;
    }
    case bmSheet::KindDate:
        // n = 3 gives 13/10/2024. The day is a valid October date up to n = 21; beyond that QDate
        // is invalid and the text is empty.
        return QDate(2024, 10, 10 + n).toString(QStringLiteral("dd/MM/yyyy"));
    case bmSheet::KindCheck:
        return g->CellText(row, col).trimmed() == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1");
    case bmSheet::KindLookup: {
        // Another item of the column's list than the one the cell holds.
        const bmTxCombo *combo = g->ColCombo(col);
        const QString now = g->CellData(row, col);
        QStringList codes;
        for (int i = 0; i < combo->ListCount(); ++i)
            if (!combo->ItemText(i).isEmpty() && combo->ItemText(i) != now)
                codes << combo->ItemText(i);
        // The remainder keeps the index inside the list: with items X, Y, Z and X in the cell,
        // codes is Y, Z, so n = 2 gives Y again and n = 3 gives Z. Empty means there is no other
        // item, and typeIntoFirstCell then moves on to the next cell.
        return codes.isEmpty() ? QString() : codes.at(n % codes.size());
    }
    default:
        return QStringLiteral("Ghi %1").arg(QChar(u'A' + n));
    }
}

void setCell(bmSheet *g, int row, int col, const QString &value)
{
    if (g->ColDataType(col) != bmSheet::KindLookup) {
        g->setCellText(row, col, value);
        return;
    }
    const bmTxCombo *combo = g->ColCombo(col);
    // A lookup cell needs both its display text and its code. The value given is the code, so the
    // matching list entry supplies the text.
    for (int i = 0; i < combo->ListCount(); ++i)
        if (combo->ItemText(i) == value) {
            g->SetCell(row, col, combo->List(i), value);
            return;
        }
    // A value that is not in the list is stored as text and code alike, so it is not lost.
    g->SetCell(row, col, value, value);
}

// A list that opens read-only is edited after its Edit button, as the user does.
void beginEdit(QWidget *w)
{
    // A missing or disabled button leaves the window untouched, so runGrid can call this before
    // each edit, including after a save that made the list read-only again.
    if (auto *btn = w->findChild<QAbstractButton *>(QStringLiteral("cmdEdit")); btn && btn->isEnabled()) {
        btn->click();
        settle(w);
    }
}

// The first column the save does not write whose cells tell every row apart
// (a code, a name), not the rows' running number: how a row is found again
// in a window opened later, whatever was deleted or moved meanwhile.
int identityColumn(const bmSheet *g)
{
    for (int c = 1; c <= g->Cols(); ++c) {
        if (g->ColSaved(c))
            continue;
        QSet<QString> seen;
        // With a single row, a cell holding "1" cannot be told from a running number, so numbered
        // starts false there and the column is accepted. An empty grid has no identity column.
        bool unique = g->Rows() > 0, numbered = g->Rows() > 1;
        for (int r = 1; r <= g->Rows() && unique; ++r) {
            // The separator keeps text and code apart, so "ab" with "c" differs from "a" with
            // "bc". It also makes an empty cell a key of length 1, which the next check rejects.
            const QString text = g->CellText(r, c).trimmed(), key = text + QChar(0x1f) + g->CellData(r, c).trimmed();
            unique = key.size() > 1 && !seen.contains(key);
            seen.insert(key);
            numbered = numbered && text == QString::number(r);
        }
        if (unique && !numbered)
            return c;
    }
    return 0;
}

QString identityOf(const bmSheet *g, int row, int col)
{
    // Must build the key exactly as identityColumn does; the uniqueness found there holds just for
    // this form of it.
    return g->CellText(row, col).trimmed() + QChar(0x1f) + g->CellData(row, col).trimmed();
}

// The first row the case may change and its column, as the save's protocol
// picks them; 0 when there is none.
int firstToChange(const Case &c, bmSheet *g, int *col)
{
    *col = c.col;
    // The caption is looked up when the case gives no column number. If neither yields a column,
    // firstEditable chooses one row by row.
    for (int k = 1; k <= g->Cols() && !c.caption.isEmpty() && !*col; ++k)
        if (g->ColSaved(k) && g->ColCaption(k) == c.caption)
            *col = k;
    for (int r = 1; r <= g->Rows(); ++r) {
        if (c.usable && !c.usable(g, r))
            continue;
        // A fixed column must be editable in this very row, otherwise the row is passed over and
        // not tried with another column.
        const int here = *col ? (g->CellEditable(r, *col) ? *col : 0) : firstEditable(g, r);
        if (here) {
            *col = here;
            return r;
        }
    }
    return 0;
}

} // namespace

bool typeIntoFirstCell(bmSheet *g)
{
    // The first pass takes cells the save writes; the second accepts other visible, editable
    // cells, for windows whose saved columns offer nothing to type into. False means neither pass
    // found a cell.
    for (bool savedOnly : {true, false})
        for (int r = 1; r <= g->Rows(); ++r)
            for (int c = 1; c <= g->Cols(); ++c) {
                if ((savedOnly && !g->ColSaved(c)) || !g->ColVisible(c) || !g->CellEditable(r, c) || !editableKind(g, c))
                    continue;
                const QString v = kindValue(g, r, c, 0);
                if (v.isEmpty())
                    continue;
                g->setCurrentCell(r, c);
                // Through the model as an edit, so the window hears the change as it hears the user's.
                auto *model = static_cast<SheetModel *>(g->model());
                // Grid rows and columns count from 1 and the model's from 0, and the model may
                // show rows in another order. Cell (3, 2) is therefore asked for as viewRow(2) and
                // column 1.
                const int view = model->viewRow(r - 1);
                if (view < 0)
                    continue; // a row the grid does not show
                const QModelIndex at = model->index(view, c - 1);
                if (g->ColDataType(c) == bmSheet::KindCheck)
                    g->model()->setData(at, v == QLatin1String("1") ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
                else if (g->ColDataType(c) == bmSheet::KindLookup) {
                    // A lookup is written by code and not through setData, so the change signals
                    // are emitted by hand for the window's handlers.
                    setCell(g, r, c, v);
                    emit g->CellChanged(r, c);
                    emit g->CellValueChanged(r, c);
                } else
                    g->model()->setData(at, v, Qt::EditRole);
                // Emitted after the value is in place, so a handler that reads the cell finds the
                // new content.
                emit g->CellEdited(r, c);
                return true;
            }
    return false;
}

QWidget *open(const QString &form, const forms::Args &args)
{
    QWidget *w = forms::create(form, args);
    w->show();
    // Returning after the load has settled matters: the tests compare what a window held at this
    // moment. The caller owns the window.
    settle(w);
    return w;
}

// Prefers a visible grid with at least one saved column and falls back to the first hidden one;
// null when no grid has any. In Qt a widget on a page that is not shown is not visible, which is
// what tells the pages apart.
bmSheet *savedGrid(QWidget *window)
{
    // A window of several pages saves the grid of the page shown.
    bmSheet *hidden = nullptr;
    for (bmSheet *g : window->findChildren<bmSheet *>())
        for (int c = 1; c <= g->Cols(); ++c)
            if (g->ColSaved(c)) {
                if (g->isVisible())
                    return g;
                if (!hidden)
                    hidden = g;
                break;
            }
    return hidden;
}

void clickSave(QWidget *window)
{
    // The first name found is clicked and the other is not tried. Clicking a disabled button does
    // nothing, so callers see that as a save without a notice.
    for (const char *name : {"cmdSave", "cmdLuu"})
        if (auto *b = window->findChild<QAbstractButton *>(QLatin1String(name))) {
            b->click();
            settle(window);
            return;
        }
    ADD_FAILURE() << "no save button";
}

// Both windows load before either edits, so each starts from the same stored rows. The order is
// then fixed: A saves one row, B saves another, a stale window tries A's row, and A saves a second
// time. The gtest ASSERT macros return from the function on failure, and the Window owners then
// delete what was opened.
void runGrid(Env &env, const Case &c)
{
    const forms::Args args = c.args(env);
    Window a(open(c.form, args)), b(open(c.form, args));
    const auto edit = beginEdit;
    edit(a.get());
    // A window that loads its list again after its save shows the refusal
    // through a third one, loaded with A and B.
    Window third(c.reloadsAfterSave ? open(c.form, args) : nullptr);
    bmSheet *ga = savedGrid(a.get()), *gb = savedGrid(b.get());
    ASSERT_TRUE(ga && gb) << "no saved columns";
    // The later HasChanges checks mean something only if the grid starts without changes.
    ASSERT_FALSE(ga->HasChanges()) << "unsaved changes right after the load";
    // Two rows whose cell the user may change.
    int col = c.col, r1 = 0, r2 = 0;
    for (int k = 1; k <= ga->Cols() && !c.caption.isEmpty() && !col; ++k)
        if (ga->ColSaved(k) && ga->ColCaption(k) == c.caption)
            col = k;
    ASSERT_TRUE(c.caption.isEmpty() || col) << "no saved column " << c.caption.toStdString();
    for (int r = 1; r <= ga->Rows() && !r2; ++r) {
        if (c.usable && !c.usable(ga, r))
            continue;
        const int here = col ? (ga->CellEditable(r, col) ? col : 0) : firstEditable(ga, r);
        if (!here || (r1 && here != col))
            continue;
        // The first row found fixes the column for the second. If row 2 settles on column 4, row 3
        // counts only when its column 4 can be edited.
        col = here;
        (r1 ? r2 : r1) = r;
    }
    ASSERT_GT(r2, 0) << "fewer than two rows to change (" << ga->Rows() << " rows): " << env.boxes().join(QLatin1Char('|')).toStdString();
    const auto value = [&](bmSheet *g, int row, int n) { return c.value ? c.value(g, row, col, n) : kindValue(g, row, col, n); };
    const auto set = [&](QWidget *w, bmSheet *g, int row, const QString &v) {
        edit(w);
        if (c.set)
            c.set(w, g, row, col, v);
        else
            setCell(g, row, col, v);
    };
    const auto saved = [&](QWidget *w) {
        const qsizetype before = env.notices().size(), boxes = env.boxes().size();
        clickSave(w);
        // Counts are compared because env keeps adding to its lists. Going from 2 to 3 notices
        // with the boxes unchanged is a save; a new box makes it a failure even if a notice came
        // too.
        return env.notices().size() > before && env.boxes().size() == boxes;
    };
    const auto stored = [&](int row) {
        // A window opened now has to load from the database, so it shows what was stored and not
        // what A or B keep in memory. The row is found by number, which relies on both loads
        // listing the rows in the same order.
        Window fresh(open(c.form, args));
        bmSheet *g = savedGrid(fresh.get());
        return g && row <= g->Rows() ? shown(g, row, col) : QStringLiteral("<no row>");
    };

    // A changes row 1, B row 2: both saves go through and keep each other's row.
    const QString va = value(ga, r1, 0);
    set(a.get(), ga, r1, va);
    EXPECT_TRUE(ga->HasChanges()) << "a cell filled in code is an unsaved change";
    ASSERT_TRUE(saved(a.get())) << "A's save: " << env.boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(ga->HasChanges());
    const QString vb = value(gb, r2, 1);
    set(b.get(), gb, r2, vb);
    ASSERT_TRUE(saved(b.get())) << "B's save: " << env.boxes().join(QLatin1Char('|')).toStdString();
    // B loaded this row before A saved it. A save that wrote B's whole grid, and not just its
    // changed row, would put the old value back and be caught here.
    EXPECT_EQ(stored(r1), shown(ga, r1, col)) << "A's row lost";
    EXPECT_EQ(stored(r2), shown(gb, r2, col)) << "B's row not stored";
    const QString keptA = stored(r1);

    // B changing the row A changed is refused with the window's message.
    QWidget *stale = third ? third.get() : b.get();
    bmSheet *gs = third ? savedGrid(third.get()) : gb;
    ASSERT_TRUE(gs);
    const qsizetype boxes = env.boxes().size();
    set(stale, gs, r1, value(gs, r1, 2));
    EXPECT_FALSE(saved(stale)) << "B wrote over A's row";
    ASSERT_GT(env.boxes().size(), boxes) << "no message for the stale row";
    EXPECT_TRUE(testkit::isRefusal(env.boxes().last(), c.refusal, QStringLiteral("chưa được lưu")));
    EXPECT_EQ(stored(r1), keptA) << "the refused save changed the row";
    EXPECT_TRUE(gs->HasChanges()) << "the refused edit is kept for the user";
    // "Nạp lại": B shows what A stored, its refused edit dropped unasked.
    if (env.answer) {
        // The answer set here applies to the boxes that follow, so the second click gets the
        // refusal again and accepts its reload. It is set back to OK before the checks.
        env.answer(controls::AnsYes);
        const qsizetype before = env.boxes().size();
        clickSave(stale);
        settle(stale);
        env.answer(controls::AnsOK);
        // Exactly one more box is allowed: the refusal itself. A second one would mean the window
        // also asked about dropping the edit.
        EXPECT_EQ(env.boxes().size(), before + 1) << env.boxes().mid(before).join(QLatin1Char('|')).toStdString();
        if (bmSheet *g = savedGrid(stale)) {
            EXPECT_FALSE(g->HasChanges()) << "unsaved changes after Nạp lại";
            EXPECT_EQ(r1 <= g->Rows() ? shown(g, r1, col) : QString(), keptA) << "Nạp lại shows what is stored";
        }
    }

    // A second save of A, then its reload.
    const QString again = value(ga, r1, 3);
    set(a.get(), ga, r1, again);
    // A's own first save changed the stored row, so this passes only if the window took its saved
    // values as the new base to compare with.
    ASSERT_TRUE(saved(a.get())) << "A's second save: " << env.boxes().join(QLatin1Char('|')).toStdString();
    const QString second = shown(ga, r1, col);
    EXPECT_EQ(stored(r1), second);
    for (QAbstractButton *btn : a->findChildren<QAbstractButton *>())
        if (btn->objectName() == QLatin1String("cmdRefresh")) {
            btn->click();
            settle(a.get());
            // The grid is looked up again after the reload instead of trusting the earlier
            // pointer.
            bmSheet *g = savedGrid(a.get());
            ASSERT_TRUE(g);
            EXPECT_FALSE(g->HasChanges()) << "unsaved changes after the reload";
            EXPECT_EQ(shown(g, r1, col), second) << "the reload after the save";
            break;
        }
    // Nothing is asked when the windows close: the refused edit is dropped.
    gs->MarkLoaded();
}

// Checks that A's stored value outlives a press in a stale window. Without loadB, B is opened here
// before A saves; with loadB, the caller supplies the stale window and keeps its ownership.
// Without press, the test is whether merely opening the form after A's save changes the row.
QString runPress(Env &env, const Case &c, const std::function<void(QWidget *b)> &press,
                 const std::function<QWidget *(const forms::Args &args)> &loadB)
{
    const forms::Args args = c.args(env);
    Window a(open(c.form, args)), b(press && !loadB ? open(c.form, args) : nullptr);
    QPointer<QWidget> other(loadB ? loadB(args) : nullptr);
    if (loadB && !other)
        return QStringLiteral("the stale window did not load");
    beginEdit(a.get());
    bmSheet *ga = savedGrid(a.get());
    if (!ga)
        return QStringLiteral("no saved columns");
    // A's row and column, as the save's protocol picks them.
    int col = 0;
    const int row = firstToChange(c, ga, &col);
    if (!row)
        return QStringLiteral("no row to change (%1 rows)").arg(ga->Rows());
    // The column comes from those the save does not write, so A's edit cannot alter the key by
    // which the row is found later.
    const int idCol = identityColumn(ga);
    if (!idCol)
        return QStringLiteral("no column tells the rows apart");
    const QString id = identityOf(ga, row, idCol);

    const QString v = c.value ? c.value(ga, row, col, 0) : kindValue(ga, row, col, 0);
    if (c.set)
        c.set(a.get(), ga, row, col, v);
    else
        setCell(ga, row, col, v);
    const qsizetype notices = env.notices().size(), boxesBefore = env.boxes().size();
    clickSave(a.get());
    if (env.notices().size() == notices || env.boxes().size() != boxesBefore)
        return QStringLiteral("A's save: ") + env.boxes().mid(boxesBefore).join(QLatin1Char('|'));
    const QString kept = shown(ga, row, col);
    ga->MarkLoaded();

    // B presses with A's row current; its questions are answered yes.
    if (press) {
        QWidget *stale = other ? other.data() : b.get();
        if (bmSheet *gb = savedGrid(stale)) {
            // B's row of A's, found by its code (B may list the rows in another order).
            for (int r = 1; r <= gb->Rows(); ++r)
                if (identityOf(gb, r, idCol) == id)
                    gb->setCurrentCell(r, idCol);
        }
        const QPointer<QWidget> alive(stale);
        press(stale);
        // The press may have deleted the window. Releasing the pointer then stops b from deleting
        // it again; a window from loadB is not held by b, so it is left alone.
        if (!alive && !other)
            (void)b.release(); // the press closed it
        else if (bmSheet *gb = alive ? savedGrid(alive) : nullptr)
            gb->MarkLoaded(); // nothing is asked as it closes
    } else {
        b.reset(open(c.form, args));
    }
    Window fresh(open(c.form, args));
    bmSheet *g = savedGrid(fresh.get());
    if (!g)
        return QStringLiteral("no saved grid after the press");
    // The row is searched by its key because the press may have deleted or moved others. Not
    // finding it counts as a failure, just as a changed value does.
    for (int r = 1; r <= g->Rows(); ++r)
        if (identityOf(g, r, idCol) == id)
            return shown(g, r, col) == kept ? QString()
                                            : QStringLiteral("A's value \"%1\" became \"%2\"").arg(kept, shown(g, r, col));
    return QStringLiteral("A's row (%1) is gone").arg(ga->CellText(row, idCol));
}

namespace {

QString pickOne(Env &env, const QString &sql, const QString &code)
{
    // The code is pasted into the SQL text, where an apostrophe would end the literal early. Such
    // a cell is treated as naming nobody.
    return code.contains(QLatin1Char('\'')) ? QString() : env.pick(sql.arg(code));
}

} // namespace

// Finds whose record the row is by trying its cells as a person's code, first as a student and
// then as a teacher, and takes the first that yields a name. Empty means the row shows no such
// code.
std::optional<Holder> holderOf(Env &env, const bmSheet *g, int row)
{
    for (int c = 1; c <= g->Cols(); ++c) {
        const QString text = g->CellText(row, c).trimmed();
        // Short texts such as a running number "12" are skipped without a query; four characters
        // is the least that is tried.
        if (text.size() < 4 || g->ColDataType(c) == bmSheet::KindLookup)
            continue;
        for (bool student : {true, false}) {
            const QString name = pickOne(env,
                                         student ? QStringLiteral("SELECT Holot || ' ' || Ten FROM Sinhvien WHERE MaSV = '%1'")
                                                 : QStringLiteral("SELECT Holot || ' ' || Ten FROM Giaovien WHERE MaGV = '%1'"),
                                         text);
            if (!name.trimmed().isEmpty())
                return Holder{student, text, name.simplified()};
        }
    }
    return std::nullopt;
}

// What is stored under the code, in the tables the person's lists write.
QString storedUnder(const Holder &h)
{
    static const char *students[] = {"Sinhvien", "TongketHK",    "TongketNH",    "SinhvienLopHP", "Ketqua",
                                     "Hoidong",  "Baove",        "KetquaLopHP1", "KetquaLopHP2",  "Diemdanh",
                                     "Hocphi",   "Dangkyhoc"};
    QStringList rows;
    const auto read = [&](const QString &table, const QString &key) {
        const db::Recordset rs = gConnection.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, key), {h.code});
        for (int r = 0; r < rs.rowCount(); ++r) {
            QStringList cells{table};
            for (int c = 0; c < rs.fieldCount(); ++c)
                cells << rs.at(r, c).toString();
            rows << cells.join(QLatin1Char('|'));
        }
    };
    if (h.student)
        for (const char *t : students)
            read(QLatin1String(t), QStringLiteral("MaSV"));
    else
        read(QStringLiteral("Giaovien"), QStringLiteral("MaGV"));
    // Rows carry their table's name and are sorted, so two snapshots are equal whenever the
    // content is, whatever order the database returned it in.
    rows.sort();
    return rows.join(QLatin1Char('\n'));
}

// Another workstation moves the holder away (a new code elsewhere) and
// another person into his class or unit under his code. Returns the other
// person's name (empty when none could be found) and sets undo to put both
// back where they were, for the next case.
QString takeCode(Env &env, const Holder &h, std::function<void()> *undo)
{
    const auto move = [](const QString &table, const QString &key, const QString &owner, const QString &from, const QString &to,
                         const QString &in) {
        testkit::seeded(gConnection, QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %2 = ?").arg(table, key, owner), {to, in, from});
    };
    const QString table = h.student ? QStringLiteral("Sinhvien") : QStringLiteral("Giaovien");
    const QString key = h.student ? QStringLiteral("MaSV") : QStringLiteral("MaGV");
    const QString owner = h.student ? QStringLiteral("MaL") : QStringLiteral("MaDV");
    const QString home = env.pick(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = '%4'").arg(owner, table, key, h.code));
    // For a student in class A01 this is the lowest other class beginning with A. A teacher stays
    // in the same unit and changes only his code.
    const QString other = h.student ? env.pick(QStringLiteral("SELECT MIN(MaL) FROM Lop WHERE MaL <> '%1' AND MaL LIKE '%2%'").arg(home, home.left(1)))
                                    : home;
    // A student of the same level; a teacher of any other unit.
    const QString taker = env.pick(QStringLiteral("SELECT MIN(%1) FROM %2 WHERE %3 <> '%4' AND %1 LIKE '%5%'")
                                       .arg(key, table, owner, home, h.student ? h.code.left(1) : QString()));
    // Returning here leaves undo unset, so the caller must check the name before it may call undo.
    if (other.isEmpty() || taker.isEmpty())
        return {};
    const QString takerHome = env.pick(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = '%4'").arg(owner, table, key, taker));
    const QString name = env.pick(QStringLiteral("SELECT Holot || ' ' || Ten FROM %1 WHERE %2 = '%3'").arg(table, key, taker));
    const QString moved = QLatin1Char('Z') + h.code.mid(1); // a code of the same length no one holds
    // The holder has to leave first, for his code must be free before the taker gets it. A holder
    // with code 1234 becomes Z234.
    move(table, key, owner, h.code, moved, other);
    move(table, key, owner, taker, h.code, home);
    *undo = [=] {
        // Runs in the opposite order for the same reason: the taker gives the code back before the
        // holder returns to it.
        move(table, key, owner, h.code, taker, takerHome);
        move(table, key, owner, moved, h.code, home);
    };
    return name.simplified();
}

QString refusedNaming(Env &env, const Holder &s, const QString &taker, const QString &before, qsizetype boxes,
                      qsizetype notices, const QString &what, const QString &notDone, bool takerListed)
{
    QStringList wrong;
    // The counts passed in were taken before the action, so this holds just the boxes it caused.
    // The last one is judged, since a question may come before the refusal.
    const QStringList seen = env.boxes().mid(boxes);
    if (env.notices().size() > notices)
        wrong << what + QStringLiteral(": done");
    if (seen.isEmpty())
        wrong << what + QStringLiteral(": nothing said");
    else if (!testkit::isRefusal(seen.last(), s.name, notDone))
        wrong << what + QStringLiteral(": not the refusal naming %1: %2").arg(s.name, seen.join(QLatin1Char('|')));
    else if (!takerListed && taker != s.name && seen.last().contains(taker))
        wrong << what + QStringLiteral(": names %1, who holds the code now").arg(taker);
    // Compares the rows now under the code, which belong to the taker, with the snapshot from
    // before the action. A proper refusal that still wrote something is reported too.
    if (storedUnder(s) != before)
        wrong << what + QStringLiteral(": wrote onto %1").arg(taker);
    return wrong.join(QStringLiteral("; "));
}

QString runReusedCode(Env &env, const Case &c, bool *ran)
{
    *ran = false;
    const forms::Args args = c.args(env);
    Window a(open(c.form, args)), b(open(c.form, args));
    beginEdit(a.get());
    bmSheet *ga = savedGrid(a.get()), *gb = savedGrid(b.get());
    if (!ga || !gb)
        return QStringLiteral("no saved columns");
    int col = 0;
    const int row = firstToChange(c, ga, &col);
    if (!row)
        return QStringLiteral("no row to change (%1 rows)").arg(ga->Rows());
    const std::optional<Holder> shownHolder = holderOf(env, ga, row);
    if (!shownHolder)
        return {};
    *ran = true;
    const Holder &s = *shownHolder;
    const QString v = c.value ? c.value(ga, row, col, 0) : kindValue(ga, row, col, 0);
    if (c.set)
        c.set(a.get(), ga, row, col, v);
    else
        setCell(ga, row, col, v);

    std::function<void()> undo;
    const QString taker = takeCode(env, s, &undo);
    if (taker.isEmpty())
        return QStringLiteral("nobody to take %1's code").arg(s.code);
    // Created after the check above because undo is empty until takeCode succeeds. Being declared
    // after the windows, it puts both people back before they are deleted, on every later return.
    const auto putBack = qScopeGuard([&undo] { undo(); });
    // Taken after the code has changed hands, so it records the taker's rows, the ones a stale
    // save or delete would hit.
    const QString before = storedUnder(s);
    QStringList wrong;
    const auto refused = [&](const QString &what, qsizetype boxes, qsizetype notices, const QString &notDone) {
        const QString w = refusedNaming(env, s, taker, before, boxes, notices, what, notDone);
        if (!w.isEmpty())
            wrong << w;
    };
    qsizetype boxes = env.boxes().size(), notices = env.notices().size();
    clickSave(a.get());
    refused(QStringLiteral("save"), boxes, notices, refusal::notSaved());
    ga->MarkLoaded();

    // B's Delete with the row current; its question answered yes (and so its reload).
    for (const char *name : {"cmdDel", "cmdXoa"}) {
        auto *del = b->findChild<QAbstractButton *>(QLatin1String(name));
        if (!del || !del->isEnabled())
            continue;
        gb->setCurrentCell(row, col);
        env.answer(controls::AnsYes);
        boxes = env.boxes().size();
        notices = env.notices().size();
        del->click();
        settle(b.get());
        env.answer(controls::AnsOK);
        // The question, then the refusal; a Delete that asks nothing of these rows is no Delete of them.
        if (env.boxes().size() > boxes + 1)
            refused(QStringLiteral("delete"), boxes, notices, QString());
        else if (storedUnder(s) != before)
            wrong << QStringLiteral("delete: wrote onto %1").arg(taker);
        break;
    }
    if (bmSheet *g = savedGrid(b.get()))
        g->MarkLoaded();
    return wrong.join(QStringLiteral("; "));
}

} // namespace stale
