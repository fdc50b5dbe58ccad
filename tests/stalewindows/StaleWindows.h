#pragma once
// Two workstations holding stale windows, the table of every registered
// window that saves. A case names the window and how to open it on the
// generated institution; the shared protocol (runGrid) then runs it:
//
//   windows A and B are loaded before either saves; A changes row 1 and
//   saves, B changes row 2 and saves, and a window opened afterwards shows
//   both changes (row 1 keeps A's); B changing row 1 is refused with the
//   shared refusal and row 1 still holds A's value; the refusal's "Nạp lại"
//   shows B A's value with nothing unsaved; A saves row 1 a second time, and
//   its reload shows that value with nothing unsaved.
//
// A grid window needs only form and args; col, value and set are there for
// a window whose first editable saved column takes only some values. A
// window that is no grid (a record window) gives its own run instead and
// registers its case from its own file with stale::addCase:
//
//   stale::Case c;
//   c.form = "frmHoso"; c.args = ...; c.run = [](stale::Env &env, const stale::Case &c) { ... };
//   const bool added = stale::addCase(c);
#include "shared/FormRegistry.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

class QWidget;
class bmSheet;

namespace stale {

// What a case runs with: the generated institution is the shared
// connection; messages and done notices are recorded.
struct Env {
    // The texts of the message boxes and done notices ("Lưu xong") so far.
    std::function<QStringList()> boxes, notices;
    // A value of the generated database ("" when none).
    std::function<QString(const QString &sql)> pick;
    // The answer the message boxes get from now on (controls::Ans...).
    std::function<void(int answer)> answer;
};

struct Case {
    QString form;
    // The window's arguments on the generated institution.
    std::function<forms::Args(Env &env)> args;
    // The grid column changed (0: the first saved column the user may edit),
    // or the saved column of this caption.
    int col = 0;
    QString caption;
    // The rows the protocol may change (empty: any whose cell the user may edit).
    std::function<bool(bmSheet *grid, int row)> usable;
    // The value written by a workstation's n-th change of a cell (0: empty: by the column's kind).
    std::function<QString(bmSheet *grid, int row, int col, int n)> value;
    // Sets a cell as the user would (empty: the cell's text, or its code in a lookup).
    std::function<void(QWidget *window, bmSheet *grid, int row, int col, const QString &value)> set;
    // The window loads its list again after a save (its later edits start from what is stored).
    bool reloadsAfterSave = false;
    // Words of the window's refusal of a row changed elsewhere, besides
    // those every refusal says.
    QString refusal;
    // The whole protocol, for a window that is no grid.
    std::function<void(Env &env, const Case &c)> run;
};

// The table: the grid windows of this file, then what others add.
QVector<Case> &cases();
bool addCase(Case c);

// Windows with a save whose two-workstation cases are kept in another test
// (the record windows), with the test that holds them.
const QHash<QString, QString> &ownedElsewhere();

// The protocol above for a grid window.
void runGrid(Env &env, const Case &c);

// The same two workstations for any other press of a grid window that
// writes (a Delete, a bulk button, the window's opening): A and B are loaded
// before either acts; A changes a row (as above) and saves; B, stale, runs
// the press with that row current (for the opening, B opens after A's save).
// B may refuse; either way a window opened afterwards must show A's row,
// found by its code, with A's value. Returns what went wrong, empty when
// the press held. B may be a window of another's (the main window's list),
// loaded on the case's arguments by loadB and left open.
QString runPress(Env &env, const Case &c, const std::function<void(QWidget *b)> &press,
                 const std::function<QWidget *(const forms::Args &args)> &loadB = {});

// A code reused under a stale window: A and B are loaded; another
// workstation moves the person of the row A changes (a student, a teacher)
// out of his class or unit and another person in, who takes his code (as
// the program's first free serial does); A's save, and B's Delete with that
// row current, are refused, naming the person as A showed him, and nothing
// stored under the code (the other person's record and rows) changes.
// Returns what went wrong, empty when both held; *ran is false when the
// window's rows name no person.
QString runReusedCode(Env &env, const Case &c, bool *ran);

// The student or teacher of a row, and what runReusedCode does to him.
struct Holder {
    bool student = true;
    QString code, name; // the code and "Holot Ten" as stored
};
// The person a row is: a cell whose text is a stored person's code (a
// lookup's code names a value of the row, not the row).
std::optional<Holder> holderOf(Env &env, const bmSheet *g, int row);
// What is stored under the person's code, in the tables his windows write.
QString storedUnder(const Holder &h);
// Another workstation moves him away (a new code elsewhere) and another
// person of another class or unit in under his code. Returns the other's
// name (empty when none could be found); undo puts both back.
QString takeCode(Env &env, const Holder &h, std::function<void()> *undo);
// What went wrong with an action that had to be refused naming s (the
// boxes and done notices since those counts): nothing said, said done, not
// the shared refusal naming him, naming the taker (unless the window lists
// him too, under his code before), or a write under the code (before:
// storedUnder before the action). Empty when it held.
QString refusedNaming(Env &env, const Holder &s, const QString &taker, const QString &before, qsizetype boxes,
                      qsizetype notices, const QString &what, const QString &notDone, bool takerListed = false);

// Types, as a user would, into the first cell of the grid the user may
// change (a saved column's first); false when it has none.
bool typeIntoFirstCell(bmSheet *grid);

// Opens a registered window as the main window would, loaded.
QWidget *open(const QString &form, const forms::Args &args);
// Clicks the window's save button (cmdSave or cmdLuu).
void clickSave(QWidget *window);
// The grid whose columns a save writes, or null.
bmSheet *savedGrid(QWidget *window);

} // namespace stale
