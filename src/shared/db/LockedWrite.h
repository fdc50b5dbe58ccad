#pragma once
// The one locked write of the data layer, for every write that is no grid
// save and no record save (an engine's stored figures, a calendar change, a
// move, a settings row): it takes the owner locks the lock rules name for
// the tables it writes, runs the caller's re-check or compare against what
// the window showed, and only then opens the write scope naming those
// tables and runs the write, all in one transaction.
//
//   db::lockedWrite(gConnection, {QStringLiteral("students' ages"), {{QStringLiteral("Sinhvien"), codes}}, {}, {}},
//                   [&] { now = readAges(codes); },          // under the lock; throws to refuse
//                   [&] { ...UPDATE Sinhvien... });
#include "shared/db/Connection.h"
#include "shared/db/Dialect.h"
#include "shared/db/OwnerLock.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

namespace db {

// Rows of a table the write writes or computes from, by their owners under
// the table's lock rule (ownerOf): the owners' codes, or the query giving them.
struct TableRows {
    TableRows(const QString &t, const QStringList &codes, dialect::RowLock h = dialect::RowLock::Write)
        : table(t), owners(codes), how(h)
    {
    }
    TableRows(const QString &t, const QString &query, const Params &params, dialect::RowLock h = dialect::RowLock::Write)
        : table(t), ownersQuery(query), ownersParams(params), how(h)
    {
    }
    QString table;
    QStringList owners;
    QString ownersQuery;
    Params ownersParams;
    dialect::RowLock how = dialect::RowLock::Write;
};

struct WritePlan {
    QString what;              // how the guard's reports name it
    QVector<TableRows> writes; // every table it writes, each with a lock rule
    // Rows it reads to compute what it stores (a summary's grades): their
    // owners are locked too, so a write of them in progress is waited for.
    QVector<TableRows> reads;
    // A write of the calendar: its clash lock (rooms, teachers, sections,
    // students), taken in the one order with the tables' owners.
    std::optional<Placement> placement;
};

// The grades figures of these students are computed from: the sections of
// their enrolments, held shared (other figures may read them at once, a
// grade save waits). studentsQuery gives the students' codes.
TableRows gradesOf(Connection &c, const QString &studentsQuery, const Params &params);
TableRows gradesOf(Connection &c, const QStringList &students);

// The rows a change of a key sets off through the schema's cascades (keys
// ON UPDATE CASCADE pointing to the columns it sets): for each table a
// cascade writes, its rows holding the codes, by their owners under the
// table's rule. A plan that changes such a key writes these beside the table
// itself. std::logic_error for a table without a rule.
QVector<TableRows> cascadeRows(Connection &c, const QString &table, const QStringList &columns, const QStringList &codes);

// What a save says when its lock asked for no owner or its compare read
// nothing at run time (an owner list that came out empty) while it would
// rewrite stored rows: it writes nothing, since nothing held them.
QString nothingHeldText();

// In one transaction (a savepoint inside the caller's): locks the owners of
// the rows of the plan, written and read, in the one order (rooms, teachers, sections,
// students, other owners, names), runs recheck, which throws to refuse
// (nothing written), then opens the scope naming the tables it writes and runs
// write, and commits. std::logic_error for a table without a lock rule. A
// table whose owners came out empty at run time may only be added to (the
// scope lets inserts of new codes through there and nothing else). A
// re-check that sent no statement compared nothing: the write may only add
// rows of new codes; any other statement of it is refused as it is sent
// (DbError with nothingHeldText(), nothing of the write kept), at run time
// whether the guard is on or not.
void lockedWrite(Connection &c, const WritePlan &plan, const std::function<void()> &recheck,
                 const std::function<void()> &write);
// A write that only adds rows keyed by new codes (a unique key refuses one
// taken meanwhile), so it has nothing stored to compare: the locks of the
// plan, then write in a scope that lets plain inserts of its tables through
// and nothing else.
void lockedAdd(Connection &c, const WritePlan &plan, const std::function<void()> &write);

} // namespace db
