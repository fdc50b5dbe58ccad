#include "shared/grid/GridSave.h"

#include "shared/Globals.h"
#include "shared/RecordSave.h"
#include "shared/StaleRefusal.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/LockedWrite.h"
#include "shared/db/StatementCount.h"
#include "shared/db/OwnerLock.h"
#include "shared/db/Value.h"
#include "shared/db/WriteGuard.h"
#include "shared/grid/CellText.h"
#include "shared/modDeclares.h"

#include <QSet>
#include <QSqlQuery>

namespace gridsave {

QString idOf(const QStringList &key)
{
    return key.join(QLatin1Char('|')).toUpper();
}

QString Row::id() const
{
    return idOf(key);
}

QString namesText(const QStringList &names)
{
    constexpr int kShown = 5;
    if (names.size() <= kShown)
        return names.join(QStringLiteral(", "));
    return names.mid(0, kShown).join(QStringLiteral(", ")) + QStringLiteral(" và %1 dòng khác").arg(names.size() - kShown);
}

namespace {

void requireRights(const Table &t)
{
    if (!t.rights.isEmpty() && modDeclares::rightsHeld(t.rights).isEmpty())
        throw Refused(t.noRightText);
}

// The refusal of persons no longer as their window showed them, by name.
void refusePersons(persons::Kind kind, const QStringList &names, const QString &notDone)
{
    if (names.isEmpty())
        return;
    const QString noun = kind == persons::Kind::Student ? QStringLiteral("Sinh viên") : QStringLiteral("Giáo viên");
    throw Stale(refusal::text(noun + QLatin1Char(' ') + namesText(names), refusal::Kind::Changed, notDone));
}

// Under the lock, in a list of persons: refuses the rows whose person no
// longer holds the code as loaded (moved away, his code given to another),
// naming the persons as the window loaded them. An added row of a person the
// load did not list has nothing to compare.
void requirePersonsAsLoaded(const Table &t, const QVector<Row> &rows, bool erasing)
{
    if (!t.person)
        return;
    QVector<persons::Identity> loaded;
    QVector<int> at;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).added && !rows.at(i).person.known())
            continue;
        loaded << rows.at(i).person;
        at << i;
    }
    QStringList names;
    for (int i : persons::notAsLoaded(gConnection, *t.person, loaded)) {
        const Row &r = rows.at(at.at(i));
        const QString name = r.person.known() ? r.person.shown() : r.name;
        if (!names.contains(name))
            names << name;
    }
    refusePersons(*t.person, names, erasing ? QStringLiteral("Chưa xóa dữ liệu nào.") : refusal::notSaved());
}

// Takes the table's lock. A lock that asked for no owner holds nothing: only
// rows the load did not list (adds of new codes) are written without one.
void takeLock(const Table &t, const QVector<Row> &rows)
{
    const qint64 asked = db::dialect::locksAsked();
    if (t.lock)
        t.lock(rows);
    if (db::dialect::locksAsked() != asked)
        return;
    for (const Row &r : rows)
        if (!r.added)
            throw Refused(db::nothingHeldText());
}

// Under the lock: the rows as stored now, after refusing rows not as loaded.
// A read and compare that sent no statement compared nothing but rows added.
QHash<QString, QStringList> readAsLoaded(const Table &t, QVector<Row> &rows, bool erasing)
{
    requirePersonsAsLoaded(t, rows, erasing);
    // The persons' read is no compare of the rows themselves.
    const qint64 sent = db::statementsSent();
    QHash<QString, QStringList> stored = t.read(rows);
    QStringList stale;
    if (t.compare) {
        stale = t.compare(rows, stored);
    } else {
        for (const Row &r : rows) {
            const auto it = stored.constFind(r.id());
            const bool gone = it == stored.constEnd();
            // An added row must still be new; any other must hold what was loaded.
            if (r.added ? !gone : (gone || *it != r.loaded))
                stale << r.name;
        }
    }
    if (!stale.isEmpty())
        throw Stale(t.staleText.arg(namesText(stale)));
    if (db::statementsSent() == sent)
        for (const Row &r : rows)
            if (!r.added)
                throw Refused(db::nothingHeldText());
    if (t.check)
        t.check(rows);
    return stored;
}

// Runs fn on each row; a database failure names the grid row it came from.
template <typename Rows, typename Fn>
void eachRow(Rows &rows, Fn fn)
{
    for (int i = 0; i < rows.size(); ++i) {
        auto &r = rows[i];
        try {
            fn(r);
        } catch (const Refused &) {
            throw;
        } catch (const recordsave::ParentGone &) {
            // A parent of an added row deleted meanwhile: the shared refusal names it.
            throw;
        } catch (const db::DbError &e) {
            // Every row passed the check above under the lock, so a key
            // refused now is one this save gives twice, not another
            // workstation's: the rows that repeat are named.
            if (e.kind() == db::DbError::Kind::Duplicate && !r.id().isEmpty())
                for (int j = 0; j < i; ++j)
                    if (rows.at(j).id() == r.id())
                        throw RowFailed(db::DbError(e, QStringLiteral("Hàng %1 và hàng %2 trùng nhau (%3). Dữ liệu chưa được lưu.")
                                                           .arg(rows.at(j).gridRow)
                                                           .arg(r.gridRow)
                                                           .arg(r.name)),
                                        r.gridRow);
            throw RowFailed(e, r.gridRow);
        }
    }
}

} // namespace

void requirePersonsAsShown(persons::Kind kind, const QVector<persons::Identity> &shown, const QString &notDone)
{
    QStringList names;
    for (int i : persons::notAsLoaded(gConnection, kind, shown))
        if (const QString name = shown.at(i).shown(); !names.contains(name))
            names << name;
    refusePersons(kind, names, notDone.isEmpty() ? refusal::notSaved() : notDone);
}

void save(const Table &t, QVector<Row> &rows)
{
    if (rows.isEmpty())
        return;
    db::Transaction tx(gConnection);
    requireRights(t);
    takeLock(t, rows);
    QHash<QString, QStringList> stored = readAsLoaded(t, rows, false);
    // The rows passed: the save's writes are its own from here.
    const db::WriteScope scope(gConnection, QStringLiteral("grid save"), t.tables);
    eachRow(rows, [&t](Row &r) { t.write(r); });
    if (t.finish)
        t.finish(rows);
    // What the rows hold now, in the form a load shows it, is their next
    // baseline; an added row is stored now.
    for (Row &r : rows)
        r.added = false;
    stored = t.read(rows);
    // A save may write a person's own names or number, or add a person (a
    // list's new row, by its first key code): who each is as stored now is
    // what the next save compares.
    const auto codeOf = [](const Row &r) { return r.person.known() ? r.person.code : r.key.value(0); };
    persons::Loaded now;
    if (t.person) {
        QStringList codes;
        for (const Row &r : rows)
            codes << codeOf(r);
        now = persons::read(gConnection, *t.person, codes);
    }
    tx.commit();
    for (Row &r : rows) {
        const auto it = stored.constFind(r.id());
        if (it != stored.constEnd())
            r.values = *it;
        r.loaded = r.values;
        if (t.person)
            r.person = persons::find(now, codeOf(r));
    }
}

void erase(const Table &t, const QVector<Row> &rows)
{
    if (rows.isEmpty())
        return;
    if (!t.remove)
        throw db::DbError(QStringLiteral("Danh sách này không xóa được."));
    db::Transaction tx(gConnection);
    requireRights(t);
    takeLock(t, rows);
    QVector<Row> compared = rows;
    readAsLoaded(t, compared, true);
    const db::WriteScope scope(gConnection, QStringLiteral("grid delete"), t.tables);
    eachRow(rows, [&t](const Row &r) { t.remove(r); });
    if (t.finish)
        t.finish(rows);
    tx.commit();
}

// ----- columns of one table -----

QString shownValue(Kind kind, const QVariant &stored)
{
    const db::Value v(stored);
    if (v.isNull())
        return kind == Kind::Flag ? QStringLiteral("0") : QString();
    if (kind == Kind::Tick)
        return v.toInt() != 0 ? QStringLiteral("1") : QStringLiteral("0");
    switch (kind) {
    case Kind::Date: {
        const QDate d = v.toDate();
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    case Kind::Flag:
        return v.toInt() != 0 ? QStringLiteral("1") : QStringLiteral("0");
    case Kind::Code:
        return v.toString().trimmed();
    case Kind::Tick:
    case Kind::Text:
    case Kind::Trimmed:
        break;
    }
    return v.toString();
}

QVariant storedValue(Kind kind, const QString &value, const Row &row)
{
    switch (kind) {
    case Kind::Text:
        return value.trimmed().isEmpty() ? QVariant() : QVariant(value);
    case Kind::Trimmed:
    case Kind::Code: {
        const QString t = value.trimmed();
        return t.isEmpty() ? QVariant() : QVariant(t);
    }
    case Kind::Date: {
        const QString t = value.trimmed();
        if (t.isEmpty())
            return {};
        const QDate d = celltext::parseDate(t).date();
        if (!d.isValid())
            throw Refused(QStringLiteral("Ngày tháng không hợp lệ: \"%1\" (%2), dữ liệu chưa được lưu.").arg(t, row.name));
        return d;
    }
    case Kind::Flag:
    case Kind::Tick:
        return value.trimmed().toDouble() != 0 ? 1 : 0;
    }
    return {};
}

QString Column::shown(const QVariant &stored) const
{
    return show ? show(stored) : shownValue(kind, stored);
}

QVariant Column::stored(const QString &value, const Row &row) const
{
    return store ? store(value, row) : storedValue(kind, value, row);
}

namespace {

// "K.a IN (...) AND K.b IN (...)" over the rows' key codes; rows are matched
// by their whole key afterwards.
QString keyCondition(const QString &alias, const QStringList &keys, const QVector<Row> &rows, db::Params &p)
{
    QStringList terms;
    for (int k = 0; k < keys.size(); ++k) {
        QStringList codes;
        QSet<QString> seen;
        for (const Row &r : rows) {
            const QString code = r.key.value(k);
            if (!seen.contains(code.toUpper())) {
                seen.insert(code.toUpper());
                codes << code;
            }
        }
        terms << db::codelist::in(gConnection, alias + keys.at(k), codes, p);
    }
    return terms.join(QStringLiteral(" AND "));
}

QString fixedCondition(const QString &alias, const Columns &c, db::Params &p)
{
    QString out;
    for (const auto &f : c.fixed) {
        out += QStringLiteral(" AND %1%2 = ?").arg(alias, f.first);
        p << f.second;
    }
    return out;
}

QHash<QString, QStringList> readColumns(const Columns &c, const QVector<Row> &rows)
{
    QStringList selected;
    for (const QString &k : c.keys)
        selected << (c.owner.isEmpty() ? QStringLiteral("T.") : QStringLiteral("O.")) + k;
    for (const Column &col : c.columns)
        selected << QStringLiteral("T.") + col.name;
    db::Params p;
    QString sql;
    if (c.owner.isEmpty()) {
        const QString keys = keyCondition(QStringLiteral("T."), c.keys, rows, p);
        sql = QStringLiteral("SELECT %1 FROM %2 T WHERE %3").arg(selected.join(QStringLiteral(", ")), c.table, keys);
        sql += fixedCondition(QStringLiteral("T."), c, p);
    } else {
        QStringList on;
        for (const QString &k : c.keys)
            on << QStringLiteral("T.%1 = O.%1").arg(k);
        const QString fixed = fixedCondition(QStringLiteral("T."), c, p);
        const QString keys = keyCondition(QStringLiteral("O."), c.keys, rows, p);
        sql = QStringLiteral("SELECT %1 FROM %2 O LEFT JOIN %3 T ON %4%5 WHERE %6")
                  .arg(selected.join(QStringLiteral(", ")), c.owner, c.table, on.join(QStringLiteral(" AND ")), fixed, keys);
    }
    QHash<QString, QStringList> out;
    const int nk = int(c.keys.size());
    gConnection.forEach(sql, p, [&](const QSqlQuery &q) {
        QStringList key, values;
        for (int k = 0; k < nk; ++k)
            key << db::Value(q.value(k)).toString();
        for (int i = 0; i < c.columns.size(); ++i)
            values << c.columns.at(i).shown(db::Connection::dateValue(q.value(nk + i)));
        out.insert(idOf(key), values);
    });
    return out;
}

void writeColumns(const Columns &c, const Row &r)
{
    QStringList sets;
    db::Params values;
    QStringList keyed = c.keys;
    for (const auto &f : c.fixed)
        keyed << f.first;
    for (int i = 0; i < c.columns.size(); ++i) {
        // An added row's key columns are written once, as its key.
        if (r.added ? keyed.contains(c.columns.at(i).name, Qt::CaseInsensitive) : !r.changed(i))
            continue;
        sets << c.columns.at(i).name;
        values << c.columns.at(i).stored(r.values.at(i), r);
    }
    if (sets.isEmpty() && !r.added)
        return;
    if (r.added) {
        QStringList names = c.keys, marks;
        db::Params p;
        for (const QString &k : r.key)
            p << k;
        for (const auto &f : c.fixed) {
            names << f.first;
            p << f.second;
        }
        names << sets;
        p << values;
        for (int i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        gConnection.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(c.table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                         p);
        return;
    }
    QStringList where;
    db::Params p = values;
    for (int k = 0; k < c.keys.size(); ++k) {
        where << c.keys.at(k) + QStringLiteral(" = ?");
        p << r.key.value(k);
    }
    for (const auto &f : c.fixed) {
        where << f.first + QStringLiteral(" = ?");
        p << f.second;
    }
    for (QString &s : sets)
        s += QStringLiteral(" = ?");
    const QString sql =
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(c.table, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
    if (gConnection.exec(sql, p) > 0 || c.owner.isEmpty())
        return;
    // The fields' row is missing: a value that is all empty needs none.
    bool any = false;
    for (const QVariant &v : std::as_const(values))
        any = any || !v.isNull();
    if (!any || !c.create)
        return;
    c.create(r);
    gConnection.exec(sql, p);
}

// The lock of a table's rows: its owners by the data layer's rule, found
// among the fixed values or the key columns, else lockTable by the first key.
std::function<void(const QVector<Row> &)> ownerLock(const Columns &c)
{
    if (const std::optional<db::Owner> o = db::ownerOf(c.table)) {
        for (const auto &f : c.fixed)
            if (f.first.compare(o->key, Qt::CaseInsensitive) == 0)
                return [table = c.table, code = f.second.toString()](const QVector<Row> &) {
                    db::lockOwners(gConnection, table, {code});
                };
        for (qsizetype at = 0; at < c.keys.size(); ++at)
            if (c.keys.at(at).compare(o->key, Qt::CaseInsensitive) == 0)
                return [table = c.table, at](const QVector<Row> &rows) {
                    QStringList codes;
                    for (const Row &r : rows)
                        codes << r.key.value(at);
                    db::lockOwners(gConnection, table, codes);
                };
    }
    return [lockTable = c.lockTable, lockKey = c.lockKey](const QVector<Row> &rows) {
        QStringList codes;
        for (const Row &r : rows)
            codes << r.key.value(0);
        codes.removeDuplicates();
        db::dialect::lockRows(gConnection, lockTable, lockKey, codes);
    };
}

} // namespace

Table columnsTable(const Columns &c, const QString &staleText)
{
    Table t;
    for (const Column &col : c.columns)
        t.fields << col.name;
    t.tables = QStringList{c.table};
    t.staleText = staleText;
    t.lock = ownerLock(c);
    t.read = [c](const QVector<Row> &rows) { return readColumns(c, rows); };
    t.write = [c](Row &r) { writeColumns(c, r); };
    for (const QString &k : c.keys)
        if (!t.person)
            t.person = persons::kindOfKey(k);
    for (const auto &f : c.fixed)
        if (!t.person)
            t.person = persons::kindOfKey(f.first);
    return t;
}

// ----- the grid side -----

void GridRows::bind(bmSheet *grid, const QList<int> &keyCols, const QVector<Field> &fields, std::function<QString(int row)> name)
{
    // Columns of an earlier binding of the grid hold no field now.
    if (m_grid == grid)
        for (const Field &f : std::as_const(m_fields))
            grid->setColSaved(f.col, false);
    m_grid = grid;
    m_keyCols = keyCols;
    m_fields = fields;
    m_name = std::move(name);
    m_persons.clear();
    for (const Field &f : fields)
        grid->setColSaved(f.col);
}

void GridRows::setPersons(const persons::Loaded &loaded, int keyIndex)
{
    m_persons = loaded;
    m_personKey = keyIndex;
}

void GridRows::addPersons(const persons::Loaded &loaded)
{
    m_persons.insert(loaded);
}

persons::Identity GridRows::personOf(const QStringList &key) const
{
    if (m_personKey < 0)
        return m_persons.size() == 1 ? *m_persons.cbegin() : persons::Identity();
    return persons::find(m_persons, key.value(m_personKey));
}

int GridRows::column(const QString &field) const
{
    for (const Field &f : m_fields)
        if (f.name.compare(field, Qt::CaseInsensitive) == 0)
            return f.col;
    return 0;
}

QString GridRows::keyOf(int row, int col) const
{
    // A row is found by what it was loaded as, even when its key is a field
    // the user changed; a cell that shows a name keeps the code in its data.
    const bool loaded = m_grid->ColSaved(col) && m_grid->RowLoaded(row);
    const QString data = loaded ? m_grid->LoadedData(row, col) : m_grid->CellData(row, col);
    const QString text = loaded ? m_grid->LoadedText(row, col) : m_grid->CellText(row, col);
    return (data.isEmpty() ? text : data).trimmed();
}

bool GridRows::isLookup(int col) const
{
    return m_grid->ColDataType(col) == bmSheet::KindLookup;
}

QVector<Row> GridRows::changed(const QStringList &fields) const
{
    QVector<Row> out;
    if (!m_grid)
        return out;
    const QVector<int> cols = columns(fields);
    for (int r = 1; r <= m_grid->Rows(); ++r) {
        if (!m_grid->RowChangedSinceLoad(r))
            continue;
        Row row;
        row.gridRow = r;
        for (int c : m_keyCols)
            row.key << keyOf(r, c);
        row.name = m_name ? m_name(r) : row.key.join(QStringLiteral(" "));
        row.added = !m_grid->RowLoaded(r);
        row.person = personOf(row.key);
        for (int c : std::as_const(cols)) {
            const bool lookup = isLookup(c);
            row.loaded << (lookup ? m_grid->LoadedData(r, c) : m_grid->LoadedText(r, c));
            row.values << (lookup ? m_grid->CellData(r, c) : m_grid->CellText(r, c));
            row.shown << m_grid->CellText(r, c);
        }
        row.cols = cols;
        out << row;
    }
    return out;
}

QVector<int> GridRows::columns(const QStringList &fields) const
{
    QVector<int> cols;
    for (const QString &f : fields) {
        const int c = column(f);
        if (c <= 0)
            throw db::DbError(QStringLiteral("Lưới không có cột %1.").arg(f));
        cols << c;
    }
    return cols;
}

Row GridRows::asLoaded(int r, const QVector<int> &cols) const
{
    Row row;
    row.gridRow = r;
    for (int c : m_keyCols)
        row.key << keyOf(r, c);
    row.name = m_name ? m_name(r) : row.key.join(QStringLiteral(" "));
    row.person = personOf(row.key);
    for (int c : cols) {
        const bool lookup = isLookup(c);
        row.loaded << (lookup ? m_grid->LoadedData(r, c) : m_grid->LoadedText(r, c));
        row.shown << m_grid->CellText(r, c);
    }
    row.values = row.loaded;
    row.cols = cols;
    return row;
}

QVector<Row> GridRows::shownLoaded(const QStringList &fields) const
{
    QVector<Row> out;
    if (!m_grid)
        return out;
    const QVector<int> cols = columns(fields);
    for (int r = 1; r <= m_grid->Rows(); ++r)
        if (m_grid->RowSelected(r) && m_grid->RowLoaded(r))
            out << asLoaded(r, cols);
    return out;
}

Row GridRows::loadedRow(int gridRow, const QStringList &fields) const
{
    return asLoaded(gridRow, columns(fields));
}

void GridRows::saved(const QVector<Row> &rows)
{
    for (const Row &row : rows) {
        const int r = row.gridRow;
        if (r < 1 || r > m_grid->Rows())
            continue;
        for (int k = 0; k < m_keyCols.size() && k < row.key.size(); ++k) {
            const int c = m_keyCols.at(k);
            if (!m_grid->ColSaved(c) && m_grid->CellData(r, c).isEmpty() && m_grid->CellText(r, c) != row.key.at(k))
                m_grid->setCellText(r, c, row.key.at(k));
        }
        for (int i = 0; i < row.cols.size() && i < row.values.size(); ++i) {
            const int c = row.cols.at(i);
            const QString &v = row.values.at(i);
            if (!isLookup(c)) {
                if (m_grid->CellText(r, c) != v)
                    m_grid->setCellText(r, c, v);
            } else if (m_grid->CellData(r, c) != v) {
                // A code kept in another spelling keeps its name; no code, no name.
                m_grid->setCellData(r, c, v);
                if (v.isEmpty())
                    m_grid->setCellText(r, c, QString());
            }
        }
        m_grid->MarkRowLoaded(r);
        if (row.person.known())
            persons::add(m_persons, row.person);
    }
}

void GridRows::save(const Table &table)
{
    QVector<Row> rows = changed(table.fields);
    gridsave::save(table, rows);
    saved(rows);
}

void numberOrder(bmSheet *grid, int col, bool moved)
{
    int last = 0;
    for (int r = 1; r <= grid->Rows(); ++r) {
        if (moved)
            grid->setCellText(r, col, QString::number(r));
        else if (grid->RowLoaded(r))
            last = std::max(last, grid->CellText(r, col).toInt());
    }
    if (moved)
        return;
    for (int r = 1; r <= grid->Rows(); ++r)
        if (!grid->RowLoaded(r))
            grid->setCellText(r, col, QString::number(++last));
}

QString shownText(const bmSheet *grid, int row, int col)
{
    return grid->RowLoaded(row) && grid->ColSaved(col) ? grid->LoadedText(row, col) : grid->CellText(row, col);
}

} // namespace gridsave
