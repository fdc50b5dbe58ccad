#include "shared/grid/GridOrder.h"

#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/db/Connection.h"
#include "shared/db/OwnerLock.h"
#include "shared/db/Value.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace gridsave {

namespace {

// A stored place as the order's list holds it.
QString orderText(const QVariant &stored)
{
    const db::Value v(stored);
    return v.isNull() ? QString() : QString::number(v.toInt());
}

// Rows by place (no place first), then by code: the same rule on both sides
// of a compare, whatever order the list's own read gave to equal places.
bool placeBefore(const QString &placeA, const QString &idA, const QString &placeB, const QString &idB)
{
    if (placeA.isEmpty() != placeB.isEmpty())
        return placeA.isEmpty();
    if (!placeA.isEmpty() && placeA.toInt() != placeB.toInt())
        return placeA.toInt() < placeB.toInt();
    return idA < idB;
}

// The rows (indexes into places) in their order by place.
QVector<int> byPlace(const QVector<int> &rows, const QStringList &places, const QStringList &ids)
{
    QVector<int> out = rows;
    std::sort(out.begin(), out.end(),
              [&](int a, int b) { return placeBefore(places.at(a), ids.at(a), places.at(b), ids.at(b)); });
    return out;
}

// The entries of seq that do not belong to one longest increasing run of it:
// the fewest rows whose move explains the difference between two orders.
QVector<int> outsideLongestRun(const QVector<int> &seq)
{
    QVector<int> tails;           // index into seq of the smallest tail of each run length
    QVector<int> before(seq.size(), -1);
    for (int i = 0; i < seq.size(); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), seq.at(i),
                                         [&seq](int t, int value) { return seq.at(t) < value; });
        const int len = int(at - tails.begin());
        if (len > 0)
            before[i] = tails.at(len - 1);
        if (at == tails.end())
            tails.append(i);
        else
            *at = i;
    }
    QVector<bool> kept(seq.size(), false);
    for (int i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = before.at(i))
        kept[i] = true;
    QVector<int> out;
    for (int i = 0; i < seq.size(); ++i)
        if (!kept.at(i))
            out << i;
    return out;
}

// The condition that finds the group's rows.
QString membersOf(const Group &group, db::Params &p)
{
    return group.wholeTable ? QStringLiteral("1 = 1") : db::codelist::in(gConnection, group.column, group.values, p);
}

// The places of the group's rows the list does not show, as stored now.
QSet<int> hiddenPlaces(const QString &table, const QString &keyColumn, const QString &orderColumn,
                       const QVector<QPair<QString, QVariant>> &fixed, const Group &group, const QVector<Row> &rows)
{
    QSet<int> out;
    if (group.isEmpty() && fixed.isEmpty())
        return out;
    QSet<QString> listed;
    for (const Row &r : rows)
        listed.insert(r.id());
    db::Params p;
    QStringList where;
    if (!group.isEmpty())
        where << membersOf(group, p);
    for (const auto &f : fixed) {
        where << f.first + QStringLiteral(" = ?");
        p << f.second;
    }
    gConnection.forEach(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4")
                            .arg(keyColumn, orderColumn, table, where.join(QStringLiteral(" AND "))),
                        p, [&](const QSqlQuery &q) {
                            if (listed.contains(idOf({db::Value(q.value(0)).toString()})))
                                return;
                            const db::Value v(q.value(1));
                            if (!v.isNull())
                                out.insert(v.toInt());
                        });
    return out;
}

// Under the lock: the rows gone, and the fewest rows whose place among the
// listed rows differs between the order as loaded and as stored now; when
// there are none, each row's place is numbered in the list's order around
// the hidden places and compared with what is stored now.
QStringList settleOrder(QVector<Row> &rows, const QHash<QString, QStringList> &stored, const QSet<int> &hidden)
{
    QStringList stale;
    QVector<int> present;
    QStringList ids, loadedPlaces, storedPlaces;
    for (int i = 0; i < rows.size(); ++i) {
        const Row &r = rows.at(i);
        const auto it = stored.constFind(r.id());
        ids << r.id();
        loadedPlaces << r.loaded.value(0);
        storedPlaces << (it == stored.constEnd() ? QString() : it->value(0));
        if (it == stored.constEnd())
            stale << r.name;
        else
            present << i;
    }
    const QVector<int> asLoaded = byPlace(present, loadedPlaces, ids);
    const QVector<int> asStored = byPlace(present, storedPlaces, ids);
    QHash<int, int> loadedRank;
    for (int k = 0; k < asLoaded.size(); ++k)
        loadedRank.insert(asLoaded.at(k), k);
    QVector<int> seq;
    for (const int i : asStored)
        seq << loadedRank.value(i);
    for (const int k : outsideLongestRun(seq))
        stale << rows.at(asStored.at(k)).name;
    if (!stale.isEmpty())
        return stale;

    int place = 0;
    for (int i = 0; i < rows.size(); ++i) {
        do
            ++place;
        while (hidden.contains(place));
        Row &r = rows[i];
        // A row the list shows where it was loaded is not placed by this
        // save: it keeps no place as shown to differ from.
        if (r.shown.isEmpty() || r.shown == QStringList{loadedPlaces.at(i)})
            r.shown = QStringList{QString::number(place)};
        r.loaded = QStringList{storedPlaces.at(i)};
        r.values = QStringList{QString::number(place)};
    }
    return {};
}

Table makeOrderTable(const QString &table, const QString &keyColumn, const QVector<QPair<QString, QVariant>> &fixed,
                     const QString &orderColumn, const QString &staleText, const Group &group)
{
    Columns c;
    c.table = table;
    c.keys = QStringList{keyColumn};
    c.fixed = fixed;
    Column order(orderColumn);
    order.show = orderText;
    order.store = [](const QString &value, const Row &) { return value.isEmpty() ? QVariant() : QVariant(value.toInt()); };
    c.columns = {order};
    c.lockTable = table;
    c.lockKey = keyColumn;
    // A list of persons (keyed by MaSV or MaGV) compares each row's person
    // as listed (Listed::person) besides the places its list showed.
    Table t = columnsTable(c, staleText);
    if (!group.isEmpty()) {
        // The rows the list does not show are read too: locked with the
        // listed ones, in one statement, by the table's owner rule.
        t.lock = [table, keyColumn, group](const QVector<Row> &rows) {
            QStringList codes;
            for (const Row &r : rows)
                codes << r.key.value(0);
            db::Params p;
            const QString listed = db::codelist::in(gConnection, keyColumn, codes, p);
            const QString members = membersOf(group, p);
            db::lockOwnersIn(gConnection, table,
                             QStringLiteral("SELECT %1 FROM %2 WHERE %3 OR %4").arg(keyColumn, table, listed, members), p);
        };
    }
    t.compare = [=](QVector<Row> &rows, const QHash<QString, QStringList> &stored) {
        return settleOrder(rows, stored, hiddenPlaces(table, keyColumn, orderColumn, fixed, group, rows));
    };
    return t;
}

} // namespace

Table orderTable(const QString &table, const QString &keyColumn, const QString &orderColumn, const QString &staleText,
                 const Group &group)
{
    return makeOrderTable(table, keyColumn, {}, orderColumn, staleText, group);
}

Table orderTable(const QString &table, const QString &keyColumn, const QVector<QPair<QString, QVariant>> &fixed,
                 const QString &orderColumn, const QString &staleText)
{
    return makeOrderTable(table, keyColumn, fixed, orderColumn, staleText, {});
}

QHash<QString, QString> readOrder(const Table &order, const QStringList &codes)
{
    QVector<Row> rows;
    for (const QString &code : codes) {
        Row r;
        r.key = QStringList{code};
        rows << r;
    }
    QHash<QString, QString> out;
    if (rows.isEmpty())
        return out;
    const QHash<QString, QStringList> stored = order.read(rows);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        out.insert(it.key(), it.value().value(0));
    return out;
}

QHash<QString, QString> orderAsRead(const QVector<QPair<QString, QVariant>> &stored)
{
    QHash<QString, QString> out;
    for (const auto &[code, value] : stored)
        out.insert(idOf({code}), orderText(value));
    return out;
}

QVector<Row> orderRows(const QVector<Listed> &list, const QHash<QString, QString> &loaded, bool always)
{
    // The places of the rows loaded that the list does not show: the listed
    // rows are shown around them.
    QSet<QString> listed;
    for (const Listed &l : list)
        listed.insert(idOf({l.code}));
    QSet<int> hidden;
    for (auto it = loaded.cbegin(); it != loaded.cend(); ++it)
        if (!listed.contains(it.key()) && !it.value().isEmpty())
            hidden.insert(it.value().toInt());
    QVector<Row> out;
    bool moved = always;
    int place = 0;
    for (int i = 0; i < list.size(); ++i) {
        do
            ++place;
        while (hidden.contains(place));
        Row r;
        r.gridRow = i + 1;
        r.key = QStringList{list.at(i).code};
        r.name = list.at(i).name;
        r.person = list.at(i).person;
        r.loaded = QStringList{loaded.value(r.id())};
        r.values = QStringList{QString::number(i + 1)};
        r.shown = QStringList{QString::number(place)};
        moved = moved || r.loaded != r.values;
        out << r;
    }
    return moved ? out : QVector<Row>{};
}

QStringList displaced(const QVector<Row> &saved)
{
    QStringList out;
    for (const Row &r : saved)
        if (!r.shown.isEmpty() && r.shown != r.values)
            out << r.name;
    return out;
}

QVector<Row> saveWithOrder(const Table &table, QVector<Row> &rows, const ShownOrder &order, bool moved)
{
    const bool adds = std::any_of(rows.cbegin(), rows.cend(), [](const Row &r) { return r.added; });
    if (!adds && !moved) {
        save(table, rows);
        return {};
    }
    const QVector<Row> before = rows;
    QVector<Row> placed;
    try {
        db::Transaction tx(gConnection);
        save(table, rows);
        const Table placing = order.table(rows);
        const QVector<Listed> list = order.listed(rows);
        // A row just added is in the order at the place its insert gave it.
        QHash<QString, QString> loaded = *order.loaded;
        QStringList fresh;
        for (const Listed &l : list)
            if (!loaded.contains(idOf({l.code})))
                fresh << l.code;
        if (!fresh.isEmpty())
            loaded.insert(readOrder(placing, fresh));
        placed = orderRows(list, loaded);
        save(placing, placed);
        tx.commit();
        for (auto it = loaded.cbegin(); it != loaded.cend(); ++it)
            order.loaded->insert(it.key(), it.value());
    } catch (...) {
        rows = before;
        throw;
    }
    for (const Row &r : std::as_const(placed))
        order.loaded->insert(r.id(), r.values.value(0));
    return placed;
}

bool orderMoved(const QStringList &kept, const QStringList &now)
{
    QSet<QString> inKept, inNow;
    for (const QString &c : kept)
        inKept.insert(idOf({c}));
    for (const QString &c : now)
        inNow.insert(idOf({c}));
    QStringList a, b;
    for (const QString &c : kept)
        if (inNow.contains(idOf({c})))
            a << idOf({c});
    for (const QString &c : now)
        if (inKept.contains(idOf({c})))
            b << idOf({c});
    return a != b;
}

} // namespace gridsave
