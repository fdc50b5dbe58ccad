/*
 * Reads tables, columns, foreign keys and object ids from the catalogue of SQLite or PostgreSQL
 * and returns them in one common form. Type names are reduced to a base name and then mapped to a
 * numeric type code, so callers need not know the engine. Column and foreign key lists are stored
 * on the connection after the first read and served from there until its facts are reset. The
 * checking functions at the end let a name through only if it is a plain identifier that the
 * connection knows.
 */
#include "shared/db/Catalogue.h"

#include <QRegularExpression>

namespace db {

namespace {

// Lower-cases a declared type and cuts off its length and qualifiers: "NVARCHAR(50)" gives
// "nvarchar", "timestamp(3) without time zone" gives "timestamp". The bracket is cut first, which
// also drops what follows it.
QString baseType(QString t)
{
    t = t.trimmed().toLower();
    const int paren = t.indexOf(QLatin1Char('('));
    if (paren >= 0)
        t = t.left(paren).trimmed();
    // "timestamp(3) without time zone" and the like
    const int space = t.indexOf(QLatin1Char(' '));
    // Names starting with "double" or "character" keep their second word, because xtypeOf has to
    // tell "character varying" (167) from "character" (175).
    if (space >= 0 && !t.startsWith(QLatin1String("double")) && !t.startsWith(QLatin1String("character")))
        t = t.left(space);
    return t;
}

} // namespace

bool isIdentifier(const QString &s)
{
    // Static, so the pattern is compiled once and not at each call.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
}

// Accepts a raw or an already reduced type name, since baseType leaves a reduced name as it is.
// "decimal(18,2)" becomes "decimal" and gives 106.
int xtypeOf(const QString &typeName)
{
    const QString t = baseType(typeName);
    if (t == QLatin1String("tinyint"))
        return 48;
    if (t == QLatin1String("smallint") || t == QLatin1String("int2"))
        return 52;
    if (t == QLatin1String("int") || t == QLatin1String("integer") || t == QLatin1String("int4"))
        return 56;
    if (t == QLatin1String("bigint") || t == QLatin1String("int8"))
        return 127;
    if (t == QLatin1String("real") || t == QLatin1String("float4"))
        return 59;
    if (t == QLatin1String("float") || t == QLatin1String("float8") || t == QLatin1String("double")
        || t == QLatin1String("double precision"))
        return 62;
    if (t == QLatin1String("money"))
        return 60;
    if (t == QLatin1String("datetime") || t == QLatin1String("timestamp") || t == QLatin1String("date")
        || t == QLatin1String("smalldatetime"))
        return 61;
    if (t == QLatin1String("bit") || t == QLatin1String("sqlbit") || t == QLatin1String("bool")
        || t == QLatin1String("boolean"))
        return 104;
    if (t == QLatin1String("decimal"))
        return 106;
    if (t == QLatin1String("numeric"))
        return 108;
    if (t == QLatin1String("varchar") || t == QLatin1String("character varying"))
        return 167;
    if (t == QLatin1String("char") || t == QLatin1String("character") || t == QLatin1String("bpchar"))
        return 175;
    if (t == QLatin1String("nchar"))
        return 239;
    if (t == QLatin1String("ntext"))
        return 99;
    if (t == QLatin1String("nvarchar") || t == QLatin1String("citext") || t == QLatin1String("text"))
        return 231;
    if (t == QLatin1String("image") || t == QLatin1String("blob") || t == QLatin1String("bytea"))
        return 34;
    // A type outside the list gives 0, which is also the default of ColumnInfo::xtype.
    return 0;
}

// Lists tables by name, without views. SQLite's internal sqlite_ tables are left out, and
// PostgreSQL is limited to the current schema.
QStringList tables(Connection &c)
{
    QStringList out;
    if (c.isSQLite()) {
        c.forEach(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"),
                  {}, [&](const QSqlQuery &q) { out << q.value(0).toString(); });
    } else {
        // Relation kinds r and p are ordinary and partitioned tables.
        c.forEach(QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                 "WHERE n.nspname = current_schema() AND c.relkind IN ('r','p') ORDER BY c.relname"),
                  {}, [&](const QSqlQuery &q) { out << q.value(0).toString(); });
    }
    return out;
}

namespace {

// A catalogue fact read once per connection until its caches are reset (DDL, reconnect).
template <typename T, typename Read>
T kept(Connection &c, const QString &key, Read read)
{
    // The stored pointer has lost its type, so a key must always be used with the same T. The
    // prefixes "columns:" and "foreign keys:" keep the two kinds apart for one table.
    if (const std::shared_ptr<const void> f = c.fact(key))
        return *static_cast<const T *>(f.get());
    // The fact is stored only after read() returns, so a read that throws leaves nothing behind
    // and the next call tries again. Callers get a copy and may change it without touching the
    // stored one.
    auto fact = std::make_shared<const T>(read());
    c.keepFact(key, fact);
    return *fact;
}

// Declared ahead because the cached functions below call them before their definitions.
QVector<ColumnInfo> readColumns(Connection &c, const QString &table);
QVector<ForeignKeyInfo> readForeignKeys(Connection &c, const QString &table);

} // namespace

// The table name enters the key as spelled, so "Users" and "users" make two different keys. After
// a change to the table's structure the list is current only once the connection's facts have been
// reset.
QVector<ColumnInfo> columnsOf(Connection &c, const QString &table)
{
    return kept<QVector<ColumnInfo>>(c, QStringLiteral("columns:") + table, [&] { return readColumns(c, table); });
}

QVector<ForeignKeyInfo> foreignKeysOf(Connection &c, const QString &table)
{
    return kept<QVector<ForeignKeyInfo>>(c, QStringLiteral("foreign keys:") + table, [&] { return readForeignKeys(c, table); });
}

namespace {

// Fills the same ColumnInfo fields from either engine. The engines differ in where the primary
// key, the identity flag and the position come from. With no rows from the catalogue the result is
// empty, not an error.
QVector<ColumnInfo> readColumns(Connection &c, const QString &table)
{
    QVector<ColumnInfo> out;
    if (c.isSQLite()) {
        const QString ddl = c.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                                     {table})
                                .toString();
        const bool autoinc = ddl.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
        int pkCount = 0;
        c.forEach(QStringLiteral("SELECT cid, name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) ORDER BY cid"),
                  {table}, [&](const QSqlQuery &q) {
                      ColumnInfo ci;
                      // SQLite numbers columns from 0, while ordinal counts from 1.
                      ci.ordinal = q.value(0).toInt() + 1;
                      ci.name = q.value(1).toString();
                      ci.type = baseType(q.value(2).toString());
                      ci.xtype = xtypeOf(ci.type);
                      ci.notNull = q.value(3).toInt() != 0;
                      ci.defaultValue = q.value(4).toString();
                      ci.primaryKey = q.value(5).toInt() > 0;
                      if (ci.primaryKey)
                          ++pkCount;
                      out << ci;
                  });
        // An INTEGER PRIMARY KEY alone is the row id: it numbers itself.
        if (pkCount == 1) {
            // This has to wait until the rows are read, because only then is it known whether the
            // key has one column. A composite key gets no identity column, even if one of its
            // parts is an integer.
            for (ColumnInfo &ci : out)
                if (ci.primaryKey && (ci.type == QLatin1String("integer") || autoinc))
                    ci.identity = true;
        }
    } else {
        // Read before the column query starts, so that no second query runs inside the row
        // callback.
        const QStringList pk = c.primaryKey(table);
        // A domain is reported under its own name rather than its underlying type, so a domain
        // called tinyint still maps to 48. Identity covers both identity columns and those whose
        // default draws from a sequence with nextval. Positive attnum values leave out system
        // columns, and dropped columns stay in pg_attribute and must be filtered. The bound name
        // is lower-cased, as PostgreSQL does with unquoted names.
        c.forEach(QStringLiteral(
                      "SELECT a.attnum, a.attname, "
                      "CASE WHEN t.typtype = 'd' THEN t.typname ELSE format_type(a.atttypid, a.atttypmod) END, "
                      "a.attnotnull, pg_get_expr(d.adbin, d.adrelid), "
                      "(a.attidentity <> '' OR coalesce(pg_get_expr(d.adbin, d.adrelid), '') LIKE 'nextval(%') "
                      "FROM pg_attribute a "
                      "JOIN pg_class c ON c.oid = a.attrelid "
                      "JOIN pg_namespace n ON n.oid = c.relnamespace AND n.nspname = current_schema() "
                      "JOIN pg_type t ON t.oid = a.atttypid "
                      "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                      "WHERE c.relname = lower(?) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"),
                  {table}, [&](const QSqlQuery &q) {
                      ColumnInfo ci;
                      ci.name = q.value(1).toString();
                      ci.type = baseType(q.value(2).toString());
                      ci.xtype = xtypeOf(ci.type);
                      ci.notNull = q.value(3).toBool();
                      ci.defaultValue = q.value(4).toString();
                      ci.identity = q.value(5).toBool();
                      for (const QString &k : pk)
                          if (k.compare(ci.name, Qt::CaseInsensitive) == 0)
                              ci.primaryKey = true;
                      out << ci;
                  });
        // PostgreSQL does not reuse the number of a dropped column, so attnum can have gaps: 1, 2,
        // 4 becomes 1, 2, 3 here.
        for (int i = 0; i < out.size(); ++i)
            out[i].ordinal = i + 1;
    }
    return out;
}

// Both engines return one row per column pair, and the rows of one key are folded into a single
// ForeignKeyInfo. That works only because the queries sort by key first and by position within it,
// so columns and refColumns match index by index.
QVector<ForeignKeyInfo> readForeignKeys(Connection &c, const QString &table)
{
    QVector<ForeignKeyInfo> out;
    if (c.isSQLite()) {
        // Key ids start at 0, so -1 makes the first row open a new entry.
        int current = -1;
        c.forEach(QStringLiteral("SELECT id, seq, \"table\", \"from\", \"to\", on_update, on_delete "
                                 "FROM pragma_foreign_key_list(?) ORDER BY id, seq"),
                  {table}, [&](const QSqlQuery &q) {
                      const int id = q.value(0).toInt();
                      if (id != current) {
                          current = id;
                          ForeignKeyInfo fk;
                          fk.name = QStringLiteral("fk_%1_%2").arg(table).arg(id);
                          fk.refTable = q.value(2).toString();
                          fk.onUpdate = q.value(5).toString().toUpper();
                          fk.onDelete = q.value(6).toString().toUpper();
                          out << fk;
                      }
                      out.last().columns << q.value(3).toString();
                      out.last().refColumns << q.value(4).toString();
                  });
        // A key that names no referenced column points at the referenced primary key.
        for (ForeignKeyInfo &fk : out) {
            // The replacement happens only if no referenced column was named at all. It runs after
            // the query has finished, since primaryKey may need a query of its own.
            bool empty = true;
            for (const QString &r : fk.refColumns)
                empty = empty && r.isEmpty();
            if (empty)
                fk.refColumns = c.primaryKey(fk.refTable);
        }
    } else {
        // Spells PostgreSQL's one-letter action codes as SQLite writes them. Code "a" has no
        // branch of its own and falls through to NO ACTION.
        const auto action = [](const QString &code) {
            if (code == QLatin1String("c"))
                return QStringLiteral("CASCADE");
            if (code == QLatin1String("n"))
                return QStringLiteral("SET NULL");
            if (code == QLatin1String("d"))
                return QStringLiteral("SET DEFAULT");
            if (code == QLatin1String("r"))
                return QStringLiteral("RESTRICT");
            return QStringLiteral("NO ACTION");
        };
        // Unnesting conkey and confkey together pairs the first column with the first referenced
        // column, and so on; ord keeps that order. The two joins on pg_attribute then turn the
        // column numbers into names.
        c.forEach(QStringLiteral(
                      "SELECT con.conname, rc.relname, con.confupdtype, con.confdeltype, k.ord, a.attname, ra.attname "
                      "FROM pg_constraint con "
                      "JOIN pg_class c ON c.oid = con.conrelid "
                      "JOIN pg_namespace n ON n.oid = c.relnamespace AND n.nspname = current_schema() "
                      "JOIN pg_class rc ON rc.oid = con.confrelid "
                      "JOIN LATERAL unnest(con.conkey, con.confkey) WITH ORDINALITY AS k(col, refcol, ord) ON true "
                      "JOIN pg_attribute a ON a.attrelid = con.conrelid AND a.attnum = k.col "
                      "JOIN pg_attribute ra ON ra.attrelid = con.confrelid AND ra.attnum = k.refcol "
                      "WHERE con.contype = 'f' AND c.relname = lower(?) ORDER BY con.conname, k.ord"),
                  {table}, [&](const QSqlQuery &q) {
                      const QString name = q.value(0).toString();
                      // Rows arrive sorted by constraint name, so a changed name means a new key,
                      // and comparing with the last entry is enough.
                      if (out.isEmpty() || out.last().name != name) {
                          ForeignKeyInfo fk;
                          fk.name = name;
                          fk.refTable = q.value(1).toString();
                          fk.onUpdate = action(q.value(2).toString());
                          fk.onDelete = action(q.value(3).toString());
                          out << fk;
                      }
                      out.last().columns << q.value(5).toString();
                      out.last().refColumns << q.value(6).toString();
                  });
    }
    return out;
}

} // namespace

// Looks among tables and views on SQLite, but among all relations of the current schema on
// PostgreSQL. No match comes back as a null value and becomes -1.
qint64 objectId(Connection &c, const QString &name)
{
    Value v;
    if (c.isSQLite())
        v = c.scalar(QStringLiteral("SELECT rowid FROM sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE"),
                     {name});
    else
        v = c.scalar(QStringLiteral("SELECT CAST(c.oid AS bigint) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                    "WHERE n.nspname = current_schema() AND c.relname = lower(?)"),
                     {name});
    return v.isNull() ? -1 : v.toLongLong();
}

// Reverse of objectId for the same database. The SQLite lookup does not filter by type, so the id
// of an index or trigger yields that object's name.
QString objectName(Connection &c, qint64 id)
{
    if (c.isSQLite())
        return c.scalar(QStringLiteral("SELECT name FROM sqlite_master WHERE rowid = ?"), {id}).toString();
    return c.scalar(QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                   "WHERE n.nspname = current_schema() AND CAST(c.oid AS bigint) = ?"),
                    {id})
        .toString();
}

// Returns the trimmed name in the caller's spelling, not the catalogue's. The identifier test
// comes first, so tableExists is asked only about plain names.
QString checkedTable(Connection &c, const QString &table)
{
    const QString t = table.trimmed();
    if (!isIdentifier(t) || !c.tableExists(t))
        throw DbError(QStringLiteral("Bảng không hợp lệ: %1").arg(table));
    return t;
}

// Matches without regard to case and returns the caller's spelling, trimmed. Only the column is
// checked here; the table name goes to the connection as given and needs checkedTable first.
QString checkedColumn(Connection &c, const QString &table, const QString &column)
{
    const QString col = column.trimmed();
    if (isIdentifier(col)) {
        const QStringList cols = c.columns(table);
        for (const QString &known : cols)
            if (known.compare(col, Qt::CaseInsensitive) == 0)
                return col;
    }
    // Reached both by a malformed name and by one that the table does not have, so callers see the
    // same error for either.
    throw DbError(QStringLiteral("Cột không hợp lệ: %1.%2").arg(table, column));
}

} // namespace db
