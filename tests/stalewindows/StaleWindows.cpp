#include "StaleWindows.h"

#include "shared/Globals.h"
#include "shared/controls/SheetModel.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modFillbar.h"
#include "shared/modMessage.h"
#include "testkit/Refusal.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QWidget>
#include <memory>

namespace stale {

QVector<Case> &cases()
{
    static QVector<Case> all;
    return all;
}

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

void settle(QWidget *w)
{
    QElapsedTimer t;
    t.start();
    int quiet = 0;
    while (t.elapsed() < 60000 && quiet < 5) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const bool busy = modFillbar::isShowing() || modMessage::isWaitingShown() || (w && w->property("loading").toBool());
        quiet = busy ? 0 : quiet + 1;
    }
}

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
        return g->ColCombo(col) && g->ColCombo(col)->ListCount() > 1;
    default:
        return false;
    }
}

// The first saved column of the row the user may change; lookups last.
int firstEditable(const bmSheet *g, int row)
{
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
    return g->ColDataType(col) == bmSheet::KindLookup ? g->CellData(row, col) : g->CellText(row, col);
}

QString kindValue(bmSheet *g, int row, int col, int n)
{
    switch (g->ColDataType(col)) {
    case bmSheet::KindNumber: {
        // A mark of the scale, never the one the cell holds.
        const QString v = QString::number(6 + n);
        return g->CellText(row, col).trimmed() == v ? QString::number(1 + n) : v;
    }
    case bmSheet::KindDate:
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
    for (int i = 0; i < combo->ListCount(); ++i)
        if (combo->ItemText(i) == value) {
            g->SetCell(row, col, combo->List(i), value);
            return;
        }
    g->SetCell(row, col, value, value);
}

// A list that opens read-only is edited after its Edit button, as the user does.
void beginEdit(QWidget *w)
{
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
        bool unique = g->Rows() > 0, numbered = g->Rows() > 1;
        for (int r = 1; r <= g->Rows() && unique; ++r) {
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
    return g->CellText(row, col).trimmed() + QChar(0x1f) + g->CellData(row, col).trimmed();
}

} // namespace

bool typeIntoFirstCell(bmSheet *g)
{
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
                const int view = model->viewRow(r - 1);
                if (view < 0)
                    continue; // a row the grid does not show
                const QModelIndex at = model->index(view, c - 1);
                if (g->ColDataType(c) == bmSheet::KindCheck)
                    g->model()->setData(at, v == QLatin1String("1") ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
                else if (g->ColDataType(c) == bmSheet::KindLookup) {
                    setCell(g, r, c, v);
                    emit g->CellChanged(r, c);
                    emit g->CellValueChanged(r, c);
                } else
                    g->model()->setData(at, v, Qt::EditRole);
                emit g->CellEdited(r, c);
                return true;
            }
    return false;
}

QWidget *open(const QString &form, const forms::Args &args)
{
    QWidget *w = forms::create(form, args);
    w->show();
    settle(w);
    return w;
}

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
    for (const char *name : {"cmdSave", "cmdLuu"})
        if (auto *b = window->findChild<QAbstractButton *>(QLatin1String(name))) {
            b->click();
            settle(window);
            return;
        }
    ADD_FAILURE() << "no save button";
}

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
        return env.notices().size() > before && env.boxes().size() == boxes;
    };
    const auto stored = [&](int row) {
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
        env.answer(controls::AnsYes);
        const qsizetype before = env.boxes().size();
        clickSave(stale);
        settle(stale);
        env.answer(controls::AnsOK);
        EXPECT_EQ(env.boxes().size(), before + 1) << env.boxes().mid(before).join(QLatin1Char('|')).toStdString();
        if (bmSheet *g = savedGrid(stale)) {
            EXPECT_FALSE(g->HasChanges()) << "unsaved changes after Nạp lại";
            EXPECT_EQ(r1 <= g->Rows() ? shown(g, r1, col) : QString(), keptA) << "Nạp lại shows what is stored";
        }
    }

    // A second save of A, then its reload.
    const QString again = value(ga, r1, 3);
    set(a.get(), ga, r1, again);
    ASSERT_TRUE(saved(a.get())) << "A's second save: " << env.boxes().join(QLatin1Char('|')).toStdString();
    const QString second = shown(ga, r1, col);
    EXPECT_EQ(stored(r1), second);
    for (QAbstractButton *btn : a->findChildren<QAbstractButton *>())
        if (btn->objectName() == QLatin1String("cmdRefresh")) {
            btn->click();
            settle(a.get());
            bmSheet *g = savedGrid(a.get());
            ASSERT_TRUE(g);
            EXPECT_FALSE(g->HasChanges()) << "unsaved changes after the reload";
            EXPECT_EQ(shown(g, r1, col), second) << "the reload after the save";
            break;
        }
    // Nothing is asked when the windows close: the refused edit is dropped.
    gs->MarkLoaded();
}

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
    int col = c.col, row = 0;
    for (int k = 1; k <= ga->Cols() && !c.caption.isEmpty() && !col; ++k)
        if (ga->ColSaved(k) && ga->ColCaption(k) == c.caption)
            col = k;
    for (int r = 1; r <= ga->Rows() && !row; ++r) {
        if (c.usable && !c.usable(ga, r))
            continue;
        const int here = col ? (ga->CellEditable(r, col) ? col : 0) : firstEditable(ga, r);
        if (here) {
            col = here;
            row = r;
        }
    }
    if (!row)
        return QStringLiteral("no row to change (%1 rows)").arg(ga->Rows());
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
    for (int r = 1; r <= g->Rows(); ++r)
        if (identityOf(g, r, idCol) == id)
            return shown(g, r, col) == kept ? QString()
                                            : QStringLiteral("A's value \"%1\" became \"%2\"").arg(kept, shown(g, r, col));
    return QStringLiteral("A's row (%1) is gone").arg(ga->CellText(row, idCol));
}

} // namespace stale
