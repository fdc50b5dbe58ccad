#pragma once
// One lock rule per table. A routine that reads rows and then writes them
// (a grid save, a grade save, an eligibility review, a clash check) first
// locks the rows that own them, inside its transaction; every routine
// writing a table locks the same owner for it, so two windows writing one
// table wait for each other, and the second reads what the first committed.
//
// The order of owners, which every routine keeps when it takes several:
// rooms, teachers, sections, students (each in code order). On SQLite the
// write transaction already holds the whole database.
#include "shared/db/Connection.h"
#include "shared/db/Dialect.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace db {

// The rows that own the rows of a table: a table and its key column; or,
// for owners that are no rows (a settings section), the space whose names
// are locked (dialect::lockName); or one name locked for the whole table
// whatever the owners (every account's rights).
struct Owner {
    QString table, key;
    QString space; // set: owners are names locked in this space
    QString whole; // set with space: the one name locked
    bool byName() const { return !space.isEmpty(); }
};
// The owner of a table's rows: a section owns its enrolments, marks,
// timetable slots and attendance; a student his tuition payments and term
// summaries and record of study; a class its curriculum; a major its frame; a report its settings, texts and
// widths; a grade formula its details; the accounts' one lock every
// account's rights. None for a table without a rule.
std::optional<Owner> ownerOf(const QString &table);

// Locks the owners, by their codes, of the rows of `table` the caller is
// about to check and write (std::logic_error for a table without a rule).
void lockOwners(Connection &c, const QString &table, const QStringList &ownerCodes,
                dialect::RowLock how = dialect::RowLock::Write);
// The same for owners a query gives ("SELECT MaLHP FROM SinhvienLopHP WHERE MaSV = ?").
void lockOwnersIn(Connection &c, const QString &table, const QString &ownerKeysQuery, const Params &params,
                  dialect::RowLock how = dialect::RowLock::Write);
// Locks owners of a rule by their codes (rows, or names in the rule's space).
void lockOwnersOf(Connection &c, const Owner &owner, const QStringList &ownerCodes,
                  dialect::RowLock how = dialect::RowLock::Write);

// What a write of the calendar (a class meeting, an exam sitting) places and
// checks for clashes: the room, the teachers, the sections it concerns and
// the students who attend. Its clash check and its write run after
// lockPlacement, so two placements sharing a room, a teacher, a section or a
// student run one after the other and the second sees the first.
struct Placement {
    QStringList rooms, teachers, sections, students;
    // Students too many to list: the query that gives their codes (used
    // instead of the list when set).
    QString studentsQuery;
    Params studentsParams;
};
void lockPlacement(Connection &c, const Placement &p);

} // namespace db
