#include "shared/db/LockedWrite.h"

#include "shared/db/CodeList.h"
#include "shared/db/SqliteTurn.h"
#include "shared/db/StatementCount.h"
#include "shared/db/WriteGuard.h"

#include <QMap>
#include <stdexcept>

namespace db {

namespace {

// Owners in the one locking order: rooms, teachers, sections, students, then
// other owning rows by table, then names.
int rankOf(const Owner &o)
{
    if (o.byName())
        return 5;
    static const char *const first[] = {"Phonghoc", "Giaovien", "LopHP", "Sinhvien"};
    for (int i = 0; i < 4; ++i)
        if (o.table.compare(QLatin1String(first[i]), Qt::CaseInsensitive) == 0)
            return i;
    return 4;
}

struct OwnerLocks {
    Owner owner;
    QStringList codes;
    QVector<QPair<QString, Params>> queries;
    QString queryTable; // a table of the rule, for lockOwnersIn
    dialect::RowLock how = dialect::RowLock::Write;
};

// How strongly rows are held, weakest first.
int strength(dialect::RowLock how)
{
    switch (how) {
    case dialect::RowLock::Keep:
        return 0;
    case dialect::RowLock::Read:
        return 1;
    case dialect::RowLock::Write:
        return 2;
    case dialect::RowLock::Delete:
        return 3;
    }
    return 2;
}

void stronger(dialect::RowLock &held, dialect::RowLock how)
{
    if (strength(how) > strength(held))
        held = how;
}

// The owner whose rows figures are computed from while they are held shared
// (gradesOf): its readers and writers queue for their turn first.
bool queued(const Owner &o)
{
    static const QString table = ownerOf(QStringLiteral("SinhvienLopHP"))->table;
    return !o.byName() && o.table.compare(table, Qt::CaseInsensitive) == 0;
}

// The plan's part among the queued owner's readers and writers.
SqliteTurn::Kind turnOf(const WritePlan &plan)
{
    SqliteTurn::Kind kind = SqliteTurn::None;
    for (const TableRows &t : plan.writes + plan.reads) {
        const std::optional<Owner> o = ownerOf(t.table);
        if (!o || !queued(*o) || t.how == dialect::RowLock::Keep)
            continue;
        if (t.how != dialect::RowLock::Read)
            return SqliteTurn::Writer;
        kind = SqliteTurn::Reader;
    }
    return plan.placement && !plan.placement->sections.isEmpty() ? SqliteTurn::Writer : kind;
}

void takeLocks(Connection &c, const WritePlan &plan, bool first)
{
    QMap<QString, OwnerLocks> byOwner; // by rank and owner, so the map's order is the locking order
    const auto slot = [&byOwner](const Owner &o, const QString &ruleTable) -> OwnerLocks & {
        const QString key = QStringLiteral("%1|%2|%3|%4").arg(rankOf(o)).arg(o.table, o.space, o.whole).toLower();
        auto it = byOwner.find(key);
        if (it == byOwner.end()) {
            OwnerLocks h;
            h.owner = o;
            h.queryTable = ruleTable;
            h.how = dialect::RowLock::Keep;
            it = byOwner.insert(key, h);
        }
        return *it;
    };
    for (const TableRows &t : plan.writes + plan.reads) {
        const std::optional<Owner> o = ownerOf(t.table);
        if (!o)
            throw std::logic_error("no owner rule for table " + t.table.toStdString());
        OwnerLocks &h = slot(*o, t.table);
        h.codes << t.owners;
        if (!t.ownersQuery.isEmpty())
            h.queries.append({t.ownersQuery, t.ownersParams});
        stronger(h.how, t.how);
    }
    if (plan.placement) {
        const Placement &p = *plan.placement;
        const auto add = [&](const QString &ruleTable, const QStringList &codes) {
            OwnerLocks &h = slot(*ownerOf(ruleTable), ruleTable);
            h.codes << codes;
            stronger(h.how, dialect::RowLock::Write);
        };
        add(QStringLiteral("Phonghoc"), p.rooms);
        add(QStringLiteral("Giaovien"), p.teachers);
        add(QStringLiteral("LopHP"), p.sections);
        add(QStringLiteral("Sinhvien"), p.students);
        if (!p.studentsQuery.isEmpty())
            slot(*ownerOf(QStringLiteral("Sinhvien")), QStringLiteral("Sinhvien")).queries.append({p.studentsQuery, p.studentsParams});
    }
    // The queued owner first in the order with one query of rows (the
    // sections of some students' enrolments): its turns and its rows in one
    // statement.
    const OwnerLocks *once = nullptr;
    if (first && !byOwner.isEmpty()) {
        const OwnerLocks &h = byOwner.first();
        if (queued(h.owner) && h.codes.isEmpty() && h.queries.size() == 1)
            once = &h;
    }
    if (first)
        for (const OwnerLocks &h : std::as_const(byOwner))
            if (queued(h.owner) && &h != once)
                dialect::queueRows(c, h.owner.table, h.owner.key, h.codes, h.queries, h.how);
    for (const OwnerLocks &h : std::as_const(byOwner)) {
        if (&h == once) {
            dialect::queueAndLockRowsIn(c, h.owner.table, h.owner.key, h.queries.first().first, h.queries.first().second, h.how);
            continue;
        }
        lockOwnersOf(c, h.owner, h.codes, h.how);
        for (const auto &q : h.queries)
            lockOwnersIn(c, h.queryTable, q.first, q.second, h.how);
    }
}

} // namespace

TableRows gradesOf(Connection &c, const QString &studentsQuery, const Params &params)
{
    // PostgreSQL finds the students first and their enrolments by its index:
    // joined, it hashes every enrolment's case-blind code to match a few
    // hundred students, for the turn and again for the lock.
    const QString students = c.isPostgres() ? QStringLiteral("MaSV = ANY(ARRAY(%1))").arg(studentsQuery)
                                            : QStringLiteral("MaSV IN (%1)").arg(studentsQuery);
    return {QStringLiteral("SinhvienLopHP"), QStringLiteral("SELECT MaLHP FROM SinhvienLopHP WHERE %1").arg(students), params,
            dialect::RowLock::Read};
}

TableRows gradesOf(Connection &c, const QStringList &students)
{
    // The enrolments by the codes themselves: every enrolment's student is a
    // student row, and the server plans the lock without a join to them.
    Params p;
    const QString in = codelist::inOne(c, QStringLiteral("MaSV"), students, p);
    return {QStringLiteral("SinhvienLopHP"), QStringLiteral("SELECT MaLHP FROM SinhvienLopHP WHERE %1").arg(in), p, dialect::RowLock::Read};
}

QVector<TableRows> cascadeRows(Connection &c, const QString &table, const QStringList &columns, const QStringList &codes)
{
    QVector<TableRows> out;
    for (const writeguard::Cascade &k : writeguard::cascadesOf(table, columns, false)) {
        const std::optional<Owner> o = ownerOf(k.table);
        if (!o)
            throw std::logic_error("no owner rule for table " + k.table.toStdString() + ", which a cascade from "
                                   + table.toStdString() + " writes");
        if (o->byName() && !o->whole.isEmpty()) {
            out.append({k.table, QStringList{o->whole}});
            continue;
        }
        // The owner's code as the owned table holds it: the owner's key
        // column, or for owners by name the rest of the table's key.
        QString ownerColumn = o->key;
        if (o->byName())
            for (const QString &col : writeguard::declaredKey(k.table))
                if (!k.columns.contains(col, Qt::CaseInsensitive)) {
                    ownerColumn = col;
                    break;
                }
        if (ownerColumn.isEmpty())
            throw std::logic_error("no owner column in " + k.table.toStdString());
        Params p;
        const QString in = codelist::inOne(c, k.columns.value(0), codes, p);
        out.append({k.table, QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(ownerColumn, k.table, in), p});
    }
    return out;
}

namespace {

// The plan's turn and owner locks, in one transaction (a savepoint inside the
// caller's), then run with the tables it writes, then the commit.
void underLocks(Connection &c, const WritePlan &plan, const std::function<void(const QStringList &)> &run)
{
    QStringList tables;
    for (const TableRows &t : plan.writes)
        tables << t.table;
    // Turns are the transaction's first locks, never taken inside a caller's
    // transaction: it may hold rows a queuer ahead of it waits for.
    const bool first = c.transactionDepth() == 0;
    const SqliteTurn turn(c, first ? turnOf(plan) : SqliteTurn::None);
    Transaction tx(c);
    takeLocks(c, plan, first);
    run(tables);
    tx.commit();
}

} // namespace

QString nothingHeldText()
{
    return QStringLiteral("Không xác định được dữ liệu cần ghi, dữ liệu chưa được thay đổi.");
}

namespace {

// Whether the plan's lock of a table it writes holds an owner at run time:
// a code that is not blank, a query, or a rule that locks one name whatever
// the owners.
bool owned(const TableRows &t)
{
    if (!t.ownersQuery.isEmpty())
        return true;
    if (const std::optional<Owner> o = ownerOf(t.table); o && o->byName() && !o->whole.isEmpty())
        return true;
    for (const QString &code : t.owners)
        if (!code.trimmed().isEmpty())
            return true;
    return false;
}

} // namespace

void lockedWrite(Connection &c, const WritePlan &plan, const std::function<void()> &recheck,
                 const std::function<void()> &write)
{
    // A write with nothing compared under its locks writes what its window
    // showed on trust: only an add (lockedAdd) goes without.
    if (!recheck)
        throw std::logic_error("no re-check in " + plan.what.toStdString());
    underLocks(c, plan, [&](const QStringList &) {
        const qint64 sent = statementsSent();
        recheck();
        // What nothing holds may only be added to: a table whose owners came
        // out empty.
        QStringList held, addsOnly;
        for (const TableRows &t : plan.writes)
            (owned(t) ? held : addsOnly) << t.table;
        // A re-check that sent no statement compared nothing with what the
        // window showed: the write may only add rows of new codes, and any
        // other statement of it is refused as it is sent, on every engine,
        // guard or no guard (nothing of the write stays).
        if (statementsSent() == sent) {
            const WriteScope adds(c, plan.what, held + addsOnly, WriteScope::Writes::AddsOrRefused);
            write();
            return;
        }
        const WriteScope scope(c, plan.what, held);
        const WriteScope adds(c, plan.what, addsOnly, WriteScope::Writes::AddsOnly);
        write();
    });
}

void lockedAdd(Connection &c, const WritePlan &plan, const std::function<void()> &write)
{
    underLocks(c, plan, [&](const QStringList &tables) {
        const WriteScope scope(c, plan.what, tables, WriteScope::Writes::AddsOnly);
        write();
    });
}

} // namespace db
