#include "shared/db/RowUpdate.h"

#include "shared/db/Dialect.h"

namespace db {

namespace {
// Rows per statement: well inside both engines' limits on bound values.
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

} // namespace db
