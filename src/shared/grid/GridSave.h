#pragma once
// One save for every window that edits a grid of rows, so that two
// workstations holding the same list never write over each other.
//
// The grid keeps what each row held when it was loaded (bmSheet::MarkLoaded)
// and so knows which rows and cells changed since, typed by the user or filled
// in code; bmSheet::HasChanges() is the window's unsaved flag. A save writes
// only those rows and only their changed fields, in one transaction: it locks
// the rows' owners, reads the rows again, and refuses, naming them, rows that
// another workstation changed or deleted since the load (the user reloads and
// decides); nothing of the save is written then. After it the stored values
// are the rows' new baseline, so a second save and a reload both work.
//
// A window ties its grid's columns to named fields once its columns exist,
// marks the grid loaded after each load and saves through a Table its logic
// layer builds (the read, lock and write of its rows):
//
//   m_rows.bind(Grid, {colMaSV}, {{"TenDetai", colTenDetai}, {"MaGVHD", colGVHD}},
//               [this](int r) { return studentName(r); });
//   ...fill the rows...; Grid->MarkLoaded();
//   m_rows.save(modLuanvan::topicsTable(log));  // throws db::DbError with the message to show
//
// Fields that are plain columns of one table need no code of their own:
// columnsTable builds the read, lock and write from a Columns description.
#include "shared/db/DbError.h"
#include "shared/db/PersonIdentity.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

class bmSheet;

namespace gridsave {

// A row to write: a grid row whose fields changed since the load.
struct Row {
    int gridRow = 0;
    QStringList key;    // the codes that find its stored row (a student; a student and a section)
    QString name;       // how a message names it
    bool added = false; // a row the load did not list
    QStringList loaded; // each field as the load showed it
    QStringList values; // each field now
    QStringList shown;  // each field's shown text (a lookup's name, else the value)
    QVector<int> cols;  // the grid column of each field (set by GridRows)
    // In a list of persons (Table::person): who the row is as the load read
    // him; not known for an added row of a person the load did not list.
    persons::Identity person;

    bool changed(int field) const { return loaded.at(field) != values.at(field); }
    QString id() const;
};
// The key codes in upper case joined by "|", as rows are matched.
QString idOf(const QStringList &key);

// The names of refused rows as a refusal gives them: a long list shows its
// first few and a count.
QString namesText(const QStringList &names);

// The save refused with the window's own message; nothing was written.
class Refused : public db::DbError {
public:
    using db::DbError::DbError;
};

// The refusal of rows changed or deleted elsewhere since the load (the
// table's staleText): the window offers to load its list again.
class Stale : public Refused {
public:
    using Refused::Refused;
};

// Writing one row failed (the database refused it, a value did not convert):
// the grid row it came from, so the window can show where; nothing was written.
class RowFailed : public db::DbError {
public:
    RowFailed(const db::DbError &failure, int gridRow) : db::DbError(failure, failure.text()), m_gridRow(gridRow) {}
    int gridRow() const { return m_gridRow; }

private:
    int m_gridRow = 0;
};

// How one window's rows are stored.
struct Table {
    QStringList fields;
    // Every table write, remove and finish write (the log's entries apart):
    // the save's write scope covers these and no other.
    QStringList tables;
    // The refusal of rows changed or deleted elsewhere since the load; %1 takes their names.
    QString staleText;
    // Takes the locks under which the rows are read again and written (their owners' rows).
    std::function<void(const QVector<Row> &rows)> lock;
    // The rows are students or teachers, or rows of one (Row::person): under
    // the lock, before anything else, the save or delete is refused (Stale,
    // the shared refusal naming the persons as the window loaded them) when
    // the person of any row written or removed no longer holds its code as
    // loaded. A row the load listed whose person is not known is refused too.
    std::optional<persons::Kind> person;
    // The stored fields of the rows in the form the load shows them, by Row::id();
    // a row that is gone is left out.
    std::function<QHash<QString, QStringList>(const QVector<Row> &rows)> read;
    // Optional, in place of comparing each row with what it was loaded as:
    // under the lock, with the rows as stored now (read), the names of the
    // rows changed elsewhere, which the save refuses; it may also settle what
    // each row writes (values) against what is stored (loaded).
    std::function<QStringList(QVector<Row> &rows, const QHash<QString, QStringList> &stored)> compare;
    // Optional, under the lock once the rows passed: refuses (Refused) what
    // else makes the save wrong, such as a teacher deleted meanwhile.
    std::function<void(const QVector<Row> &rows)> check;
    // Writes one row's changed fields; an added row is inserted and takes
    // the key it was stored under.
    std::function<void(Row &row)> write;
    // Optional, after the rows: the log entry, figures recomputed from what is stored.
    std::function<void(const QVector<Row> &rows)> finish;
    // For a Delete (erase): deletes one row, or empties its fields, as the
    // window's Delete means it; under the lock once the rows passed.
    std::function<void(const Row &row)> remove;
    // Optional: rights of which the signed-in account must hold one; checked
    // inside the transaction, since a window's buttons only show what the
    // rights were when it opened. Refused with noRightText.
    QStringList rights;
    QString noRightText = QStringLiteral("Bạn không có quyền thực hiện việc này, dữ liệu chưa được thay đổi.");
};

// Under the lock of a write that acts on persons a window showed (not
// through a Table): refuses (Stale, the shared refusal naming them as shown,
// notDone saying what was not done; empty: not saved) when any of them no
// longer holds his code as the window loaded him (moved away, his code given
// to another, or gone). One not known (a code alone) is refused too.
void requirePersonsAsShown(persons::Kind kind, const QVector<persons::Identity> &shown, const QString &notDone = {});

// Writes the rows in one transaction as described above; no rows, nothing
// happens. Throws Stale for rows changed elsewhere, Refused, RowFailed when a
// row's write failed, or db::DbError for any other failure, with nothing
// written. Afterwards every row's loaded and values hold what is stored.
void save(const Table &table, QVector<Row> &rows);

// A Delete of rows the window loaded (GridRows::shownLoaded: the rows shown,
// never a filter's hidden ones), in one transaction: takes the lock, reads
// the rows again and refuses, naming them, rows changed or deleted elsewhere
// since the load (Stale, nothing deleted), then removes each with
// table.remove and runs finish. No rows, nothing happens. Throws as save does.
void erase(const Table &table, const QVector<Row> &rows);

// ----- fields that are columns of one table -----

// How a column's value is shown and stored: a text (blank stored as Null),
// a text stored trimmed (blank as Null), a code (shown and stored trimmed,
// empty as Null), a date (dd/MM/yyyy), a tick (1 or 0; Null shown as 0), a
// tick that may be unset (Null shown empty, stored 1 or 0).
enum class Kind { Text, Trimmed, Code, Date, Flag, Tick };

struct Column {
    Column(const QString &n, Kind k = Kind::Text) : name(n), kind(k) {} // NOLINT: {"name", kind} in lists
    QString name;
    Kind kind = Kind::Text;
    // A column shown and stored its own way instead of by its kind.
    std::function<QString(const QVariant &stored)> show;
    std::function<QVariant(const QString &value, const Row &row)> store;

    QString shown(const QVariant &stored) const;
    QVariant stored(const QString &value, const Row &row) const;
};

struct Columns {
    QString table;
    QStringList keys;                        // its columns holding Row::key, in order
    QVector<QPair<QString, QVariant>> fixed; // key columns with one value for the whole grid (the term)
    QVector<Column> columns;                 // the fields, named as the columns
    // When the fields' row may be missing (a summary row made for the first
    // note): the table whose row the grid lists, found by the same key
    // columns, and what makes the missing row before it is written.
    QString owner;
    std::function<void(const Row &row)> create;
    // The rows locked first: a table and its column holding Row::key's first code.
    QString lockTable = QStringLiteral("Sinhvien");
    QString lockKey = QStringLiteral("MaSV");
};

// A Table over such columns (check and finish are left to the caller). A key
// or fixed column MaSV or MaGV makes it a list of persons (Table::person).
Table columnsTable(const Columns &columns, const QString &staleText);

// A stored value as the load shows it, and a shown value as it is stored;
// a date that names no day is refused, naming the row.
QString shownValue(Kind kind, const QVariant &stored);
QVariant storedValue(Kind kind, const QString &value, const Row &row);

// ----- the grid side -----

class GridRows {
public:
    struct Field {
        QString name;
        int col = 0;
    };
    // Ties the grid's columns to named fields and marks them saved. keyCols
    // hold Row::key (a cell's data when it has one, else its text); name
    // gives how a message names a row. A lookup column's
    // field is its cell data (the code), any other its text.
    void bind(bmSheet *grid, const QList<int> &keyCols, const QVector<Field> &fields, std::function<QString(int row)> name);
    bmSheet *grid() const { return m_grid; }
    // For a list of persons, after each load: the persons as the load read
    // them, found by the key code at keyIndex (-1: the list is one person's
    // rows, the one person of loaded). Rows take their Row::person from it.
    void setPersons(const persons::Loaded &loaded, int keyIndex = 0);
    // The same for a load in parts (class by class): adds to those known,
    // a code read again taking its identity as read now.
    void addPersons(const persons::Loaded &loaded);
    persons::Identity personOf(const QStringList &key) const;
    int column(const QString &field) const;

    // The grid rows whose fields changed since the load, with these fields in this order.
    QVector<Row> changed(const QStringList &fields) const;
    // The rows a Delete acts on: those shown (a filter's hidden rows are
    // left out) that the load listed, with these fields as loaded.
    QVector<Row> shownLoaded(const QStringList &fields) const;
    // One grid row with these fields as loaded, for a delete of that row.
    Row loadedRow(int gridRow, const QStringList &fields) const;
    // After a save: the rows' cells show what is stored (an added row its
    // key too), which becomes their baseline.
    void saved(const QVector<Row> &rows);
    // changed, save and saved in one step.
    void save(const Table &table);

    // How the window loads these rows again. A refusal of rows changed
    // elsewhere (Stale) offers it; without one it only says why. A window
    // may name its own reload function instead, read when it is needed.
    void setReload(std::function<void()> reload) { m_reload = std::move(reload); }
    void setReloadFrom(const std::function<void()> *reload) { m_reloadOf = reload; }
    std::function<void()> reload() const { return m_reloadOf ? *m_reloadOf : m_reload; }

private:
    bool isLookup(int col) const;
    QVector<int> columns(const QStringList &fields) const;
    Row asLoaded(int gridRow, const QVector<int> &cols) const;
    QString keyOf(int row, int col) const;

    bmSheet *m_grid = nullptr;
    QList<int> m_keyCols;
    QVector<Field> m_fields;
    std::function<QString(int)> m_name;
    persons::Loaded m_persons;
    int m_personKey = 0;
    std::function<void()> m_reload;
    const std::function<void()> *m_reloadOf = nullptr;
};

// A cell as its list showed it: its text at the load (or the last save) in a
// saved column of a row the load listed, else its text now.
QString shownText(const bmSheet *grid, int row, int col);

// The order column of a list the user may reorder: rows moved take their
// places as their order; otherwise an added row comes after the last loaded one.
void numberOrder(bmSheet *grid, int col, bool moved);

} // namespace gridsave
