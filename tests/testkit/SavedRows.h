#pragma once
// Rows as a window hands them to a grid save (shared/grid/GridSave.h), for
// tests that drive a save without its window.
#include "lists/UserColumns.h"
#include "shared/Globals.h"
#include "shared/grid/GridSave.h"

namespace testkit {

// A row the window loaded as `loaded` and now holds as `values`.
inline gridsave::Row changedRow(const QStringList &key, const QStringList &loaded, const QStringList &values,
                                const QString &name = QStringLiteral("dòng"))
{
    gridsave::Row r;
    r.key = key;
    r.name = name;
    r.loaded = loaded;
    r.values = values;
    r.shown = values;
    return r;
}

// In a list of persons, who each row is as a window's load reads it with
// the row: the person stored now under its first key code, or under `code`
// for a list of one person's rows.
inline void loadPersons(const gridsave::Table &table, QVector<gridsave::Row> &rows, const QString &code = {})
{
    if (!table.person)
        return;
    for (gridsave::Row &r : rows) {
        const QString of = code.isEmpty() ? r.key.value(0) : code;
        r.person = persons::find(persons::read(gConnection, *table.person, {of}), of);
    }
}

// A row as a window loads it now: its fields as the table reads them.
inline gridsave::Row loadedRow(const gridsave::Table &table, const QStringList &key, const QString &name = QStringLiteral("dòng"))
{
    QVector<gridsave::Row> r{changedRow(key, {}, {}, name)};
    loadPersons(table, r);
    r[0].loaded = table.read(r).value(r[0].id(), QStringList(table.fields.size(), QString()));
    r[0].values = r[0].shown = r[0].loaded;
    return r[0];
}

// A row added in the window, not yet stored.
inline gridsave::Row addedRow(const QStringList &values, const QStringList &key = {})
{
    gridsave::Row r = changedRow(key, QStringList(values.size(), QString()), values);
    r.added = true;
    return r;
}

// The institution's own columns added as the column editor adds them.
inline void addUserColumns(const QString &reg, const QVector<usercolumns::UserColumn> &columns)
{
    QVector<gridsave::Row> rows;
    for (int i = 0; i < columns.size(); ++i) {
        const usercolumns::UserColumn &u = columns.at(i);
        rows << addedRow({u.tencot, u.kieu, u.show ? QStringLiteral("1") : QStringLiteral("0"), QString::number(u.width),
                          QString::number(u.align), QString::number(i + 1)});
    }
    usercolumns::Save(reg, rows);
}

} // namespace testkit
