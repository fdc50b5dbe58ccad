#pragma once
// The one record save of the record windows (a student's, a teacher's
// record). Two workstations may hold the same record in stale windows: a
// window updates or deletes its record only while it is stored as the window
// loaded it, never re-creates one deleted meanwhile, and checks inside the
// save what it checked before (a number another record took meanwhile).
#include "shared/db/Connection.h"
#include "shared/db/PersonIdentity.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <stdexcept>

namespace recordsave {

// What a record window loaded of its record, value by name: the columns of
// the record's row it writes, and each row of its sub-tables under the
// table's name and the row's key.
using Snapshot = QMap<QString, QVariant>;
// A value as the comparison sees it: Null is one value whatever its type.
QVariant comparable(const QVariant &v);
// Whether a value read back from the store is the one the window gives its
// column, compared by the column's kind: a Null is one value whatever type
// it is read back with; a number is one whatever width the engine reads it
// with (SQLite gives every integer as 64 bits, the window an int or a bool);
// a date is one as a date or as a date and midnight. A value stored as
// another kind (a text in a number column) differs, so it is written again.
bool sameStored(const QVariant &stored, const QVariant &shown);

// The stored record is not as the window loaded it: changed or deleted on
// another workstation (or in another window) since. Nothing was written.
// columns: the stored columns found changed, lower case, when the compare
// knows them; detail: the part of the record that changed in the user's
// words ("Lề trái", "quyền xem của tài khoản X") when the thrower knows it.
class Stale : public std::runtime_error {
public:
    enum Kind { Changed, Deleted };
    Stale(Kind kind, const QString &code, const QStringList &columns = {}, const QString &detail = {});
    Kind kind() const { return m_kind; }
    QString code() const { return m_code; }
    QStringList columns() const { return m_columns; }
    QString detail() const { return m_detail; }
    QString text() const { return textOf(m_kind); }
    // The words for a record the thrower cannot name; a window names it
    // through refuse().
    static QString textOf(Kind kind);

private:
    Kind m_kind;
    QString m_code;
    QStringList m_columns;
    QString m_detail;
};

// A check the save repeats inside its transaction refused the record (a
// number another record took meanwhile); column: the field it concerns.
class Refused : public std::runtime_error {
public:
    explicit Refused(const QString &text, const QString &column = {});
    QString text() const { return m_text; }
    QString column() const { return m_column; }

private:
    QString m_text;
    QString m_column;
};

// A person's record (a row of Sinhvien or Giaovien by its code): its
// snapshot holds the person's identity as loaded (persons::columnNames, by
// lower-case name) beside what the window writes, so the compare refuses the
// record when another person holds the code now. The identity of such a
// snapshot, and whether a stale concerns it (the person the window showed is
// not the one stored under the code: another number, or, where none was
// loaded, other names or date of birth).
persons::Identity identityOf(const Snapshot &loaded, const QString &code);
bool personChanged(const Stale &stale, const Snapshot &loaded);

// Inside the save's (delete's) transaction: holds the record's row against
// other workstations' writes until the transaction ends (for a delete also
// against writes of rows that name it), then compares what is stored now, as
// read() gives it, with what the window loaded (a person's record: with his
// identity, which loaded must hold, else db::DbError). Throws Stale; Refused
// when the snapshot loaded is empty (a compare of nothing). table and
// keyColumn come from the program. Once it passed, the rest of the transaction
// is the record save's (a write scope) for writes of table and of the tables
// named in alsoWrites (the record's sub-tables), and of no other.
void requireAsLoaded(db::Connection &c, const QString &table, const QString &keyColumn, const QString &code,
                     const Snapshot &loaded, const std::function<Snapshot()> &read, bool deleting = false,
                     const QStringList &alsoWrites = {});

// A row a new row names (a section's term, course and unit; a student's
// class; a teacher's unit; a room's group; a slot's or a request's section),
// and how the window named it ("Học kỳ 1 năm học 2023-2024").
struct Parent {
    QString table, key, code;
    QString what;
    // A person (a class's or a section's teacher) as the window offered him:
    // his code may be another's by now, which refuses as a change naming
    // him so. Needed for a parent of a person table.
    persons::Identity person{};
};
// A parent deleted since the window offered it: the shared refusal's text,
// naming it; nothing was written.
class ParentGone : public db::DbError {
public:
    using db::DbError::DbError;
};
// Inside the save's transaction, before it writes the rows naming them:
// holds each parent against its Delete until the transaction ends, and
// throws ParentGone for one deleted meanwhile (or a person not as offered). The parent's Delete holds the
// parent's row (dialect::RowLock::Delete) before it asks whether anything
// names it, so the two run one after the other and neither misses the other.
void requireParents(db::Connection &c, const QVector<Parent> &parents);
// The Delete of a row others name as their parent (a term, a course): holds
// its row as requireParents expects, before it asks whether it is in use.
void holdParent(db::Connection &c, const QString &table, const QString &key, const QString &code);

// An add, which has no stored record to compare: after the caller's lock and
// its checks (a code or a name taken meanwhile), the rest of the transaction
// is the record save's for writes of these tables.
void adding(db::Connection &c, const QStringList &tables);

// One stored row a dialog edits: its table and its key columns with their
// values. Table and column names come from the program.
struct RowRef {
    QString table;
    QVector<QPair<QString, QVariant>> key;
    QString code() const; // the key values joined by "|", as messages name the row
};

// The columns of the row as the comparison sees them, by lower-case name
// (those the table has); empty when there is no such row.
Snapshot readRow(db::Connection &c, const RowRef &row, const QStringList &columns);

// requireAsLoaded for a dialog's row: inside the save's transaction, holds the
// row and throws Stale unless it is stored and its columns named in loaded
// (as readRow gave them at the load) hold the same values. An empty loaded
// means the dialog found no row: Stale (deleted).
void requireRowAsLoaded(db::Connection &c, const RowRef &row, const Snapshot &loaded, bool deleting = false,
                        const QStringList &alsoWrites = {});

// The stale's changed columns in a window's words (captions by lower-case
// column; a column without one is left out), each once, joined by ", ".
QString fieldsOf(const Stale &stale, const QHash<QString, QString> &captions);

// What a refused save says it did not do: the user's change was not stored.
QString notSavedText();
// The shared refusal (refusal::offer) of a save or delete the record save
// refused: what names the record as the window shows it ("Báo cáo Danh sách
// lớp", "Lớp học phần 1230101001 Toán cao cấp"), followed by the stale's
// detail in brackets; notDone what was not done.
// "Nạp lại" runs reload (a deleted record's window may close instead): true
// then; Esc keeps the window and its edits.
bool refuse(const Stale &stale, const QString &what, const std::function<void()> &reload,
            const QString &notDone = notSavedText());

} // namespace recordsave
