#include "shared/grid/GridOrder.h"

#include "shared/db/Value.h"

namespace gridsave {

namespace {

// A stored place as the order's list holds it.
QString orderText(const QVariant &stored)
{
    const db::Value v(stored);
    return v.isNull() ? QString() : QString::number(v.toInt());
}

} // namespace

Table orderTable(const QString &table, const QString &keyColumn, const QString &orderColumn, const QString &staleText)
{
    return orderTable(table, keyColumn, {}, orderColumn, staleText);
}

Table orderTable(const QString &table, const QString &keyColumn, const QVector<QPair<QString, QVariant>> &fixed,
                 const QString &orderColumn, const QString &staleText)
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
    return columnsTable(c, staleText);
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

QVector<Row> orderRows(const QVector<Listed> &list, const QHash<QString, QString> &loaded)
{
    QVector<Row> out;
    for (int i = 0; i < list.size(); ++i) {
        Row r;
        r.gridRow = i + 1;
        r.key = QStringList{list.at(i).code};
        r.name = list.at(i).name;
        r.loaded = QStringList{loaded.value(r.id())};
        r.values = r.shown = QStringList{QString::number(i + 1)};
        if (r.loaded != r.values)
            out << r;
    }
    return out;
}

} // namespace gridsave
