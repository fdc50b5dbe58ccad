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

// A row as a window loads it now: its fields as the table reads them.
inline gridsave::Row loadedRow(const gridsave::Table &table, const QStringList &key, const QString &name = QStringLiteral("dòng"))
{
    gridsave::Row r = changedRow(key, {}, {}, name);
    r.loaded = table.read({r}).value(r.id(), QStringList(table.fields.size(), QString()));
    r.values = r.shown = r.loaded;
    return r;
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
