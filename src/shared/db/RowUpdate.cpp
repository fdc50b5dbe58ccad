#include "shared/db/RowUpdate.h"

#include "shared/db/Dialect.h"

#include <QSet>

namespace db {

namespace {
// Rows per statement on SQLite: well inside its limit on bound values.
constexpr int kChunk = 200;
} // namespace

RowUpdate::RowUpdate(Connection &c, const QString &table, const QStringList &keys, const QVector<Column> &columns)
    : m_c(c), m_table(table), m_keys(keys), m_columns(columns)
{
}

void RowUpdate::add(const Params &key, const Params &values)
{
    Params row = key;
    row += values;
    m_rows.append(row);
}

namespace {

// One element of a PostgreSQL array literal: NULL, a number as it is, any
// other value quoted with its quotes and backslashes escaped.
QString arrayElement(const QVariant &value)
{
    const QVariant v = Connection::bindable(value);
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return v.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 17);
    default:
        break;
    }
    QString text = v.toString();
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QString RowUpdate::arrayStatement() const
{
    // One array per column, unnested side by side: the same text whatever
    // the number of rows, so the server plans it once.
    QStringList arrays, names, sets, match;
    for (int i = 0; i < m_keys.size(); ++i) {
        arrays << QStringLiteral("CAST(? AS citext[])");
        names << QStringLiteral("k%1").arg(i);
        match << QStringLiteral("%1.%2 = V.k%3").arg(m_table, m_keys.at(i)).arg(i);
    }
    for (int i = 0; i < m_columns.size(); ++i) {
        ColumnDef def;
        def.name = m_columns.at(i).name;
        def.type = m_columns.at(i).type;
        arrays << QStringLiteral("CAST(? AS %1[])").arg(schema::typeSql(m_c, def));
        names << QStringLiteral("v%1").arg(i);
        sets << QStringLiteral("%1 = V.v%2").arg(m_columns.at(i).name).arg(i);
    }
    // The rows are also picked by their first key from its own array: without
    // it a plan made for the array's real size joins by hashing the whole
    // table's (case-blind, slowly hashed) codes instead of reading the few
    // rows by the index.
    return QStringLiteral("UPDATE %1 SET %2 FROM unnest(%3) AS V (%4) WHERE %5 AND %1.%6 = ANY(CAST(? AS citext[]))")
        .arg(m_table, sets.join(QStringLiteral(", ")), arrays.join(QStringLiteral(", ")), names.join(QStringLiteral(", ")),
             match.join(QStringLiteral(" AND ")), m_keys.first());
}

QString RowUpdate::statement(int rows) const
{
    // PostgreSQL types the values of a list from the values alone: each is cast
    // to its column's type (codes to the case-blind text they are compared with).
    QStringList marks;
    const QString code = dialect::codeParameter(m_c);
    for (int i = 0; i < m_keys.size(); ++i)
        marks << code;
    for (const Column &col : m_columns) {
        ColumnDef def;
        def.name = col.name;
        def.type = col.type;
        marks << (m_c.isPostgres() ? QStringLiteral("CAST(? AS %1)").arg(schema::typeSql(m_c, def)) : QStringLiteral("?"));
    }
    const QString tuple = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    QStringList tuples;
    for (int r = 0; r < rows; ++r)
        tuples << tuple;

    QStringList names, sets, match;
    for (int i = 0; i < m_keys.size(); ++i) {
        names << QStringLiteral("k%1").arg(i);
        match << QStringLiteral("%1.%2 = V.k%3").arg(m_table, m_keys.at(i)).arg(i);
    }
    for (int i = 0; i < m_columns.size(); ++i) {
        names << QStringLiteral("v%1").arg(i);
        sets << QStringLiteral("%1 = V.v%2").arg(m_columns.at(i).name).arg(i);
    }
    return QStringLiteral("WITH V (%1) AS (VALUES %2) UPDATE %3 SET %4 FROM V WHERE %5")
        .arg(names.join(QStringLiteral(", ")), tuples.join(QStringLiteral(", ")), m_table, sets.join(QStringLiteral(", ")),
             match.join(QStringLiteral(" AND ")));
}

int RowUpdate::flush()
{
    if (m_rows.isEmpty())
        return 0;
    if (m_c.isPostgres()) {
        const int width = int(m_keys.size() + m_columns.size());
        Params p;
        for (int col = 0; col < width; ++col) {
            QStringList elements;
            for (const Params &row : std::as_const(m_rows))
                elements << arrayElement(row.value(col));
            p << QVariant(QLatin1Char('{') + elements.join(QLatin1Char(',')) + QLatin1Char('}'));
        }
        QStringList firstKeys;
        QSet<QString> seen;
        for (const Params &row : std::as_const(m_rows)) {
            const QString element = arrayElement(row.value(0));
            if (!seen.contains(element)) {
                seen.insert(element);
                firstKeys << element;
            }
        }
        p << QVariant(QLatin1Char('{') + firstKeys.join(QLatin1Char(',')) + QLatin1Char('}'));
        m_rows.clear();
        return m_c.exec(arrayStatement(), p);
    }
    int changed = 0;
    for (int from = 0; from < m_rows.size(); from += kChunk) {
        const int n = std::min(kChunk, int(m_rows.size()) - from);
        Params p;
        for (int r = from; r < from + n; ++r)
            p += m_rows.at(r);
        changed += m_c.exec(statement(n), p);
    }
    m_rows.clear();
    return changed;
}

int insertMissing(Connection &c, const QString &table, const QStringList &columns, const QVector<Params> &rows)
{
    const QString tuple = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    int inserted = 0;
    for (int from = 0; from < rows.size(); from += kChunk) {
        const int n = std::min(kChunk, int(rows.size()) - from);
        Params p;
        for (int r = from; r < from + n; ++r)
            p += rows.at(r);
        inserted += c.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES %3 ON CONFLICT DO NOTHING")
                               .arg(table, columns.join(QStringLiteral(", ")), QStringList(n, tuple).join(QStringLiteral(", "))),
                           p);
    }
    return inserted;
}

} // namespace db
