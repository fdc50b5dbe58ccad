/*
 * Creates and alters tables, columns, indexes and keys on PostgreSQL and SQLite from
 * engine-neutral definitions. PostgreSQL is changed with ALTER TABLE, guided by its catalogue. On
 * SQLite a new column type, primary key or foreign key means reading the table into a SqliteTable,
 * editing that description and writing the table again from it. Such a rebuild needs foreign keys
 * off, which SchemaTransaction arranges before its transaction begins; its commit then checks the
 * rows before the keys go back on. The functions that create or add something return false when it
 * is already there, so an upgrade can be run again.
 */
#include "shared/db/SchemaOps.h"

#include "shared/db/Dialect.h"
#include "shared/db/WriteGuard.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <sqlite3.h>

namespace db {

namespace {

// Names are compared without regard to case, as both engines do for unquoted identifiers.
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString joined(const QStringList &names)
{
    return names.join(QStringLiteral(", "));
}

// Tells createTableSql to leave out its separate PRIMARY KEY clause.
bool hasIdentity(const TableDef &t)
{
    for (const ColumnDef &c : t.columns)
        if (c.type == ColumnType::Identity)
            return true;
    return false;
}

// Gives a constraint clause that fits both inside CREATE TABLE and after ALTER TABLE ... ADD.
// Without the cascade flags no action is written, and the engine's default, NO ACTION, holds.
QString foreignKeySql(const ForeignKeyDef &fk)
{
    QString s = QStringLiteral("CONSTRAINT %1 FOREIGN KEY (%2) REFERENCES %3 (%4)")
                    .arg(fk.name, joined(fk.columns), fk.refTable, joined(fk.refColumns));
    if (fk.updateCascade)
        s += QStringLiteral(" ON UPDATE CASCADE");
    if (fk.deleteCascade)
        s += QStringLiteral(" ON DELETE CASCADE");
    return s;
}

// ---- SQLite table rebuild ----------------------------------------------------

struct SqliteColumn {
    QString name;
    // The declared type without its collation, which has a field of its own so that
    // changeColumnType can compare the two separately.
    QString declType;
    QString collation; // empty for the default (BINARY)
    bool notNull = false;
    // SQL text as it stands after DEFAULT, quotes included; empty means no default.
    QString defaultValue;
    bool autoIncrement = false;

    QString sql() const
    {
        QString s = name;
        if (!declType.isEmpty())
            s += QLatin1Char(' ') + declType;
        if (!collation.isEmpty())
            s += QStringLiteral(" COLLATE ") + collation;
        // SQLite accepts AUTOINCREMENT only as part of the column's own PRIMARY KEY, so the key is
        // written here and not as a table constraint. readSqliteTable empties
        // SqliteTable::primaryKey for such a table to match.
        if (autoIncrement)
            s += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
        else if (notNull)
            s += QStringLiteral(" NOT NULL");
        if (!defaultValue.isEmpty())
            s += QStringLiteral(" DEFAULT ") + defaultValue;
        return s;
    }
};

// A foreign key as SQLite reports it, with its actions kept as text. sql() turns it back into a
// clause for CREATE TABLE.
struct SqliteForeignKey {
    QString name; // empty when the key was declared without a name
    QStringList columns;
    QString refTable;
    QStringList refColumns;
    QString onUpdate;
    QString onDelete;

    QString sql() const
    {
        QString s;
        if (!name.isEmpty())
            s = QStringLiteral("CONSTRAINT %1 ").arg(name);
        s += QStringLiteral("FOREIGN KEY (%1) REFERENCES %2").arg(joined(columns), refTable);
        bool anyRef = false;
        // SQLite reports no target column when the key was declared as REFERENCES table alone,
        // meaning the primary key of that table. Those names arrive here as empty strings, and the
        // list is then left out so that the key keeps its short form.
        for (const QString &r : refColumns)
            anyRef = anyRef || !r.isEmpty();
        if (anyRef)
            s += QStringLiteral(" (%1)").arg(joined(refColumns));
        // NO ACTION is what SQLite assumes when nothing is written, so it needs no clause.
        if (!onUpdate.isEmpty() && onUpdate != QLatin1String("NO ACTION"))
            s += QStringLiteral(" ON UPDATE ") + onUpdate;
        if (!onDelete.isEmpty() && onDelete != QLatin1String("NO ACTION"))
            s += QStringLiteral(" ON DELETE ") + onDelete;
        return s;
    }
};

// What a rebuild knows of a table. Whatever is not held here is lost when the table is written
// again, so a new kind of column or constraint needs a place here, in readSqliteTable and in
// rebuildSqliteTable.
struct SqliteTable {
    QString name;
    QVector<SqliteColumn> columns;
    // In key order, which can differ from column order; empty when the key is declared with an
    // AUTOINCREMENT column.
    QStringList primaryKey;
    QString primaryKeyName;
    QVector<SqliteForeignKey> foreignKeys;
    QStringList uniques;    // column lists of UNIQUE constraints
    QStringList dependents; // CREATE INDEX / CREATE TRIGGER texts

    int columnIndex(const QString &n) const
    {
        for (int i = 0; i < columns.size(); ++i)
            if (sameName(columns.at(i).name, n))
                return i;
        return -1;
    }
};

// Gets the raw SQLite connection from the Qt driver. The variant holds a pointer to the handle, so
// its type name is checked before the cast: with another driver the same bytes would be read as
// something else.
void *sqliteHandle(Connection &c)
{
    const QVariant h = c.database().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("Không đọc được cấu trúc cơ sở dữ liệu SQLite."));
    return *static_cast<void *const *>(h.data());
}

void requireForeignKeysOff(Connection &c, const QString &table)
{
    if (c.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt() != 0)
        throw DbError(QStringLiteral("Thay đổi cấu trúc bảng %1 phải chạy trong giao dịch thay đổi cấu trúc.").arg(table));
}

SqliteTable readSqliteTable(Connection &c, const QString &table)
{
    SqliteTable t;
    // The caller may spell the name in another case. The stored spelling is taken once and used
    // from here on, since the lookups below compare it exactly.
    t.name = c.scalar(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                      {table})
                 .toString();
    if (t.name.isEmpty())
        throw DbError(QStringLiteral("Không có bảng %1.").arg(table));
    const QString createSql =
        c.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {t.name}).toString();
    // SqliteTable has no place for a CHECK, so a rebuild would drop it silently; such a table is
    // refused instead.
    static const QRegularExpression check(QStringLiteral("\\bCHECK\\s*\\("), QRegularExpression::CaseInsensitiveOption);
    if (check.match(createSql).hasMatch())
        throw DbError(QStringLiteral("Bảng %1 có ràng buộc CHECK, không dựng lại được.").arg(t.name));

    auto *handle = static_cast<sqlite3 *>(sqliteHandle(c));
    const QByteArray tableUtf8 = t.name.toUtf8();
    QVector<QPair<int, QString>> pk;
    // The pk column is 0 outside the key, otherwise the place in the key counted from 1. For
    // columns A, B with PRIMARY KEY (B, A) the pairs are (2, A) and (1, B), and the sort below
    // gives B, A.
    c.forEach(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) ORDER BY cid"),
              {t.name}, [&](const QSqlQuery &q) {
                  SqliteColumn col;
                  col.name = q.value(0).toString();
                  col.declType = q.value(1).toString();
                  col.notNull = q.value(2).toInt() != 0;
                  col.defaultValue = q.value(3).isNull() ? QString() : q.value(3).toString();
                  const char *type = nullptr;
                  const char *coll = nullptr;
                  int nn = 0, isPk = 0, autoinc = 0;
                  const QByteArray colUtf8 = col.name.toUtf8();
                  if (sqlite3_table_column_metadata(handle, "main", tableUtf8.constData(), colUtf8.constData(), &type,
                                                    &coll, &nn, &isPk, &autoinc)
                      == SQLITE_OK) {
                      if (coll && qstricmp(coll, "BINARY") != 0)
                          col.collation = QString::fromUtf8(coll);
                      col.autoIncrement = autoinc != 0;
                  }
                  if (q.value(4).toInt() > 0)
                      pk.append({q.value(4).toInt(), col.name});
                  t.columns.append(col);
              });
    std::sort(pk.begin(), pk.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &p : pk)
        t.primaryKey << p.second;
    // SqliteColumn::sql() writes PRIMARY KEY for this column itself; a second clause for the table
    // would make CREATE TABLE fail.
    for (const SqliteColumn &col : t.columns)
        if (col.autoIncrement)
            t.primaryKey.clear(); // declared with the column

    // A name given to the key is kept for the rebuild; a key declared without one stays unnamed.
    static const QRegularExpression pkName(QStringLiteral("\\bCONSTRAINT\\s+\"?(\\w+)\"?\\s+PRIMARY\\s+KEY"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto pkMatch = pkName.match(createSql);
    if (pkMatch.hasMatch())
        t.primaryKeyName = pkMatch.captured(1);

    // Names of the foreign keys, from the table's text: the catalogue does not keep them.
    static const QRegularExpression fkName(
        QStringLiteral("\\bCONSTRAINT\\s+\"?(\\w+)\"?\\s+FOREIGN\\s+KEY\\s*\\(([^)]*)\\)\\s*REFERENCES\\s+\"?(\\w+)\"?"),
        QRegularExpression::CaseInsensitiveOption);
    QHash<QString, QString> names;
    // Makes the text and the catalogue agree on one lookup key, without spaces, quotes or case:
    // FOREIGN KEY ("MaSV", MaLHP) REFERENCES LopHP becomes masv,malhp|lophp.
    const auto fkKey = [](QStringList cols, const QString &ref) {
        for (QString &s : cols)
            s = s.trimmed().remove(QLatin1Char('"')).toLower();
        return cols.join(QLatin1Char(',')) + QLatin1Char('|') + ref.toLower();
    };
    for (auto it = fkName.globalMatch(createSql); it.hasNext();) {
        const auto m = it.next();
        names.insert(fkKey(m.captured(2).split(QLatin1Char(',')), m.captured(3)), m.captured(1));
    }
    // Ids start at 0, so -1 makes the first row open a new key.
    int current = -1;
    // One row comes per column of a key, and the order by id, seq keeps the columns of one key
    // together. Rows (0,0), (0,1), (1,0) give two keys, the first with two columns and the second
    // with one.
    c.forEach(QStringLiteral("SELECT id, \"table\", \"from\", \"to\", on_update, on_delete "
                             "FROM pragma_foreign_key_list(?) ORDER BY id, seq"),
              {t.name}, [&](const QSqlQuery &q) {
                  if (q.value(0).toInt() != current) {
                      current = q.value(0).toInt();
                      SqliteForeignKey fk;
                      fk.refTable = q.value(1).toString();
                      fk.onUpdate = q.value(4).toString().toUpper();
                      fk.onDelete = q.value(5).toString().toUpper();
                      t.foreignKeys.append(fk);
                  }
                  t.foreignKeys.last().columns << q.value(2).toString();
                  t.foreignKeys.last().refColumns << q.value(3).toString();
              });
    // Names can be looked up only now that the column lists are complete. A key not found in the
    // text gets an empty name and is written without CONSTRAINT.
    for (SqliteForeignKey &fk : t.foreignKeys)
        fk.name = names.value(fkKey(fk.columns, fk.refTable));

    QStringList uniqueIndexes;
    // Origin 'u' marks the indexes behind UNIQUE constraints. Those made with CREATE INDEX are
    // collected below as dependents, and the primary key's own index comes back with the key.
    c.forEach(QStringLiteral("SELECT name FROM pragma_index_list(?) WHERE origin = 'u' ORDER BY seq"), {t.name},
              [&](const QSqlQuery &q) { uniqueIndexes << q.value(0).toString(); });
    for (const QString &ix : uniqueIndexes) {
        QStringList cols;
        c.forEach(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), {ix},
                  [&](const QSqlQuery &q) { cols << q.value(0).toString(); });
        t.uniques << joined(cols);
    }
    // Indexes that SQLite makes for constraints have no SQL text and are skipped, since the
    // constraints make them again. Sorting by type puts the indexes before the triggers.
    c.forEach(QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') "
                             "AND tbl_name = ? AND sql IS NOT NULL ORDER BY type, name"),
              {t.name}, [&](const QSqlQuery &q) { t.dependents << q.value(0).toString(); });
    return t;
}

// Writes the table again from its description: new table, copy of the rows,
// old table dropped, new one renamed, indexes and triggers made again.
void rebuildSqliteTable(Connection &c, const SqliteTable &t)
{
    requireForeignKeysOff(c, t.name);
    // The copy is built under another name while the old table still holds the rows.
    const QString tmp = t.name + QStringLiteral("_rebuild");
    QStringList parts;
    for (const SqliteColumn &col : t.columns)
        parts << col.sql();
    if (!t.primaryKey.isEmpty()) {
        QString pk = QStringLiteral("PRIMARY KEY (%1)").arg(joined(t.primaryKey));
        if (!t.primaryKeyName.isEmpty())
            pk.prepend(QStringLiteral("CONSTRAINT %1 ").arg(t.primaryKeyName));
        parts << pk;
    }
    for (const QString &u : t.uniques)
        parts << QStringLiteral("UNIQUE (%1)").arg(u);
    for (const SqliteForeignKey &fk : t.foreignKeys)
        parts << fk.sql();

    QStringList names;
    for (const SqliteColumn &col : t.columns)
        names << col.name;

    // sqlite_sequence exists only once a database has had an AUTOINCREMENT table, and reading it
    // before that would fail. The counter is read now because DROP TABLE removes the table's row
    // from it.
    const bool hasSequence = c.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_sequence'")).toInt() > 0;
    Value oldSequence;
    if (hasSequence)
        oldSequence = c.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {t.name});

    // A table left under the temporary name would make the CREATE below fail.
    c.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(tmp));
    c.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(tmp, parts.join(QStringLiteral(", "))));
    // Columns are matched by name, so each name in the description must exist in the old table.
    // Values pass through the new column types, and a NULL in a column that is now NOT NULL, or a
    // duplicate in a new key, stops the copy here.
    c.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4").arg(tmp, joined(names), joined(names), t.name));
    // The old table is dropped before the new one takes its name, so references in other tables
    // keep naming t.name and meet the new table. Renaming the old one out of the way could make
    // them follow it.
    c.exec(QStringLiteral("DROP TABLE %1").arg(t.name));
    c.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(tmp, t.name));
    // These texts name the table by its final name, so they run after the rename. It also means
    // that no trigger fires while the rows are copied.
    for (const QString &sql : t.dependents)
        c.exec(sql);
    // The copy sets the counter from the highest number still present. If rows up to 95 were given
    // out but 90 is the highest left, max(90, 95) keeps 95 and the next row gets 96, not a number
    // used before. The INSERT covers a table without a counter row.
    if (!oldSequence.isNull()) {
        if (c.exec(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"),
                   {oldSequence.toLongLong(), t.name})
            == 0)
            c.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
                   {t.name, oldSequence.toLongLong()});
    }
    c.resetCaches();
}

// Turns a neutral definition into the form a rebuild uses. An Identity column is refused, as a
// rebuild cannot make an existing column number itself.
SqliteColumn sqliteColumn(const Connection &c, const ColumnDef &def)
{
    if (def.type == ColumnType::Identity)
        throw DbError(QStringLiteral("Không đổi được cột %1 thành cột tự đánh số.").arg(def.name));
    SqliteColumn col;
    col.name = def.name;
    const QString type = schema::typeSql(c, def);
    static const QRegularExpression collate(QStringLiteral("\\s+COLLATE\\s+"), QRegularExpression::CaseInsensitiveOption);
    // A type text such as "TEXT COLLATE NOCASE" splits into TEXT and NOCASE; without COLLATE the
    // second part is missing and value(1) gives an empty collation.
    const QStringList parts = type.split(collate);
    col.declType = parts.value(0).trimmed();
    col.collation = parts.value(1).trimmed();
    col.notNull = def.notNull;
    col.defaultValue = def.defaultValue;
    return col;
}

// ---- PostgreSQL ----------------------------------------------------------------

struct PgColumnType {
    QString type;
    // Tells a missing column from one whose type text is empty.
    bool found = false;
};

// Reads a column's current type in lower case, for comparison with typeSql(). A domain gives its
// own name, another type its full form with modifiers, such as character varying(50). Both names
// are lowered because PostgreSQL folds unquoted identifiers that way, and dropped columns are
// excluded because their rows stay in pg_attribute.
PgColumnType pgColumnType(Connection &c, const QString &table, const QString &column)
{
    PgColumnType r;
    c.forEach(QStringLiteral("SELECT CASE WHEN t.typtype = 'd' THEN t.typname ELSE format_type(a.atttypid, a.atttypmod) END "
                             "FROM pg_attribute a "
                             "JOIN pg_class k ON k.oid = a.attrelid "
                             "JOIN pg_namespace n ON n.oid = k.relnamespace AND n.nspname = current_schema() "
                             "JOIN pg_type t ON t.oid = a.atttypid "
                             "WHERE k.relname = lower(?) AND a.attname = lower(?) AND a.attnum > 0 AND NOT a.attisdropped"),
              {table, column}, [&](const QSqlQuery &q) {
                  r.type = q.value(0).toString().toLower();
                  r.found = true;
              });
    return r;
}

} // namespace

namespace schema {

// The one rule for primary key names, shared by createTableSql and changePrimaryKey.
QString primaryKeyName(const QString &table)
{
    return QStringLiteral("PK_") + table;
}

// Maps a neutral type to the engine's text. The length counts for Text alone, and a type outside
// the switch gives an empty string.
QString typeSql(const Connection &c, const ColumnDef &col)
{
    switch (col.type) {
    case ColumnType::Text:
        return dialect::typeText(c, col.length);
    case ColumnType::LongText:
        return dialect::typeLongText(c);
    case ColumnType::TinyInt:
        return dialect::typeTinyInt(c);
    case ColumnType::SmallInt:
        return dialect::typeSmallInt(c);
    case ColumnType::Int:
        return dialect::typeInt(c);
    case ColumnType::BigInt:
        return dialect::typeBigInt(c);
    case ColumnType::Real:
        return dialect::typeReal(c);
    case ColumnType::Float:
        return dialect::typeFloat(c);
    case ColumnType::DateTime:
        return dialect::typeDateTime(c);
    case ColumnType::Bit:
        return dialect::typeBit(c);
    case ColumnType::Image:
        return dialect::typeImage(c);
    case ColumnType::Identity:
        return dialect::typeIdentity(c);
    }
    return {};
}

// Column clause for CREATE TABLE and ADD COLUMN. The default goes in as raw SQL, so a text default
// must bring its own quotes. NOT NULL is not added to an Identity column.
QString columnSql(const Connection &c, const ColumnDef &col)
{
    QString s = col.name + QLatin1Char(' ') + typeSql(c, col);
    if (col.notNull && col.type != ColumnType::Identity)
        s += QStringLiteral(" NOT NULL");
    if (!col.defaultValue.isEmpty())
        s += QStringLiteral(" DEFAULT ") + col.defaultValue;
    return s;
}

QString createTableSql(const Connection &c, const TableDef &t)
{
    QStringList parts;
    // Each column is copied so that key columns can be made NOT NULL without touching the caller's
    // definition. SQLite would otherwise accept NULL in most primary keys.
    for (ColumnDef col : t.columns) {
        for (const QString &k : t.primaryKey)
            if (sameName(k, col.name))
                col.notNull = true;
        parts << columnSql(c, col);
    }
    // With an Identity column no key clause is added, even if primaryKey is filled in; the key
    // then rests on the type text of that column.
    if (!t.primaryKey.isEmpty() && !hasIdentity(t))
        parts << QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)").arg(primaryKeyName(t.name), joined(t.primaryKey));
    for (const ForeignKeyDef &fk : t.foreignKeys)
        parts << foreignKeySql(fk);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(t.name, parts.join(QStringLiteral(", ")));
}

bool hasTable(Connection &c, const QString &table)
{
    return c.tableExists(table);
}

bool hasColumn(Connection &c, const QString &table, const QString &column)
{
    const QString want = column.trimmed();
    for (const QString &name : c.columns(table))
        if (sameName(name.trimmed(), want))
            return true;
    return false;
}

// Looks for a table, index or constraint of this name, whatever its definition. Callers that skip
// work on a true result therefore need a new name when a definition changes.
bool objectExists(Connection &c, const QString &name)
{
    if (c.isPostgres())
        return c.scalar(QStringLiteral("SELECT (SELECT count(*) FROM pg_class k JOIN pg_namespace n ON n.oid = k.relnamespace "
                                       "WHERE n.nspname = current_schema() AND k.relname = lower(?)) "
                                       "+ (SELECT count(*) FROM pg_constraint k JOIN pg_namespace n ON n.oid = k.connamespace "
                                       "WHERE n.nspname = current_schema() AND k.conname = lower(?))"),
                        {name, name})
                   .toInt()
               > 0;
    if (c.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ? COLLATE NOCASE"), {name}).toInt() > 0)
        return true;
    // SQLite keeps constraint names nowhere but in the text of CREATE TABLE. The space required
    // after the name keeps FK_A from matching FK_A_B.
    const QRegularExpression re(QStringLiteral("\\bCONSTRAINT\\s+\"?%1\"?\\s").arg(QRegularExpression::escape(name)),
                                QRegularExpression::CaseInsensitiveOption);
    bool found = false;
    c.forEach(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND sql IS NOT NULL"), {},
              [&](const QSqlQuery &q) { found = found || re.match(q.value(0).toString()).hasMatch(); });
    return found;
}

// A table that already exists is left untouched: neither its columns nor its indexes are compared
// with the definition.
bool createTable(Connection &c, const TableDef &t)
{
    if (hasTable(c, t.name))
        return false;
    c.exec(createTableSql(c, t));
    for (const IndexDef &ix : t.indexes)
        createIndex(c, t.name, ix);
    return true;
}

// Does nothing if the name is taken. A non-empty where makes a partial index and is put into the
// statement as raw SQL.
bool createIndex(Connection &c, const QString &table, const IndexDef &index, const QString &where)
{
    if (objectExists(c, index.name))
        return false;
    // "year(column)" keys the calendar year of a date column on either engine.
    QStringList keys;
    for (const QString &col : index.columns) {
        // Cuts the column out of the call: "year(Ngay)" has 10 characters, so mid(5, 4) gives
        // Ngay. The added brackets mark the key as an expression, which CREATE INDEX requires.
        if (col.startsWith(QLatin1String("year("), Qt::CaseInsensitive) && col.endsWith(QLatin1Char(')')))
            keys << QStringLiteral("(%1)").arg(dialect::year(c, col.mid(5, col.size() - 6)));
        else
            keys << col;
    }
    c.exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)%5")
               .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), index.name, table, joined(keys),
                    where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
    return true;
}

// Adds a column if it is missing. Existing rows get the default when the column is NOT NULL,
// otherwise NULL. A NOT NULL column needs a default here: SQLite refuses one without it, and so
// does PostgreSQL once the table has rows.
bool addColumn(Connection &c, const QString &table, const ColumnDef &col)
{
    if (hasColumn(c, table, col.name))
        return false;
    if (col.defaultValue.isEmpty() || col.notNull) {
        c.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, columnSql(c, col)));
        return true;
    }
    // Both engines give existing rows the default; the original server left them Null.
    if (c.isPostgres()) {
        // Added bare, the column is NULL in existing rows; a default set afterwards applies to
        // later inserts only.
        ColumnDef bare = col;
        bare.defaultValue.clear();
        c.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, columnSql(c, bare)));
        c.exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET DEFAULT %3").arg(table, col.name, col.defaultValue));
    } else {
        // SQLite cannot set a default on an existing column, so it is added with the default and
        // the rows are cleared after. The UPDATE has no WHERE and would wipe real data in an older
        // column; the hasColumn test above is what prevents that.
        c.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, columnSql(c, col)));
        c.exec(QStringLiteral("UPDATE %1 SET %2 = NULL").arg(table, col.name));
    }
    return true;
}

// Gives a table a self-numbering column that is not its primary key. PostgreSQL numbers old and
// new rows itself; on SQLite the rowid numbers the old rows, and a trigger with a stored counter
// numbers the new ones.
bool addRowIdentity(Connection &c, const QString &table, const QString &column)
{
    if (hasColumn(c, table, column))
        return false;
    if (c.isPostgres()) {
        c.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 bigint GENERATED BY DEFAULT AS IDENTITY").arg(table, column));
    } else {
        c.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, dialect::typeBigInt(c)));
        c.exec(QStringLiteral("UPDATE %1 SET %2 = rowid").arg(table, column));
        // The highest number given is kept where SQLite keeps its own, under a
        // name no table has; a database without any self-numbering table gets
        // that store from a table made and dropped for it.
        if (c.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_sequence'")).toInt() == 0) {
            // sqlite_sequence cannot be created directly, but it stays once the table that caused
            // it is dropped.
            c.exec(QStringLiteral("CREATE TABLE cad_sequence_maker (i INTEGER PRIMARY KEY AUTOINCREMENT)"));
            c.exec(QStringLiteral("DROP TABLE cad_sequence_maker"));
        }
        // The dot keeps the counter apart from entries named after a table alone, so the DROP
        // TABLE of a rebuild leaves it in place.
        const QString counter = table + QLatin1Char('.') + column;
        // Nothing in sqlite_sequence forbids two rows of one name, so an old counter is removed
        // before the new one starts at the highest number, or at 0 for an empty table.
        c.exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {counter});
        c.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ?, COALESCE(MAX(%1), 0) FROM %2").arg(column, table),
               {counter});
        // A row stored with a number of its own moves the counter past it.
        c.exec(QStringLiteral("CREATE TRIGGER TR_%1_%2 AFTER INSERT ON %1 WHEN NEW.%2 IS NULL BEGIN "
                              "UPDATE sqlite_sequence SET seq = max(seq, COALESCE((SELECT MAX(%2) FROM %1), 0)) + 1 "
                              "WHERE name = '%3'; "
                              "UPDATE %1 SET %2 = (SELECT seq FROM sqlite_sequence WHERE name = '%3') WHERE rowid = NEW.rowid; "
                              "END")
                   .arg(table, column, counter));
    }
    // Keeps the numbers distinct and lets the trigger find MAX without reading the whole table. A
    // new row is briefly NULL before it is numbered, which a unique index allows.
    createIndex(c, table, IndexDef{QStringLiteral("UX_%1_%2").arg(table, column), {column}, true});
    return true;
}

// On SQLite the key is added to the description and the table rebuilt. That does not test existing
// rows against the new key; SchemaTransaction::commit does.
bool addForeignKey(Connection &c, const QString &table, const ForeignKeyDef &fk)
{
    if (objectExists(c, fk.name))
        return false;
    if (c.isPostgres()) {
        c.exec(QStringLiteral("ALTER TABLE %1 ADD %2").arg(table, foreignKeySql(fk)));
        return true;
    }
    SqliteTable t = readSqliteTable(c, table);
    SqliteForeignKey k;
    k.name = fk.name;
    k.columns = fk.columns;
    k.refTable = fk.refTable;
    k.refColumns = fk.refColumns;
    k.onUpdate = fk.updateCascade ? QStringLiteral("CASCADE") : QString();
    k.onDelete = fk.deleteCascade ? QStringLiteral("CASCADE") : QString();
    t.foreignKeys.append(k);
    rebuildSqliteTable(c, t);
    return true;
}

// Returns false when the type already matches, even if the default or NOT NULL differs. When the
// type does change, both are replaced by those in col, so col must describe the column in full.
bool changeColumnType(Connection &c, const QString &table, const ColumnDef &col)
{
    if (c.isPostgres()) {
        const PgColumnType current = pgColumnType(c, table, col.name);
        if (!current.found)
            throw DbError(QStringLiteral("Không có cột %1.%2.").arg(table, col.name));
        const QString target = typeSql(c, col).toLower();
        // PostgreSQL may report a longer name than the one asked for: "timestamp" has to match
        // "timestamp without time zone". The added space keeps a target from matching a type that
        // merely begins with the same letters.
        if (current.type == target || current.type.startsWith(target + QLatin1Char(' ')))
            return false;
        // The old default goes first, because PostgreSQL refuses the type change when it cannot
        // convert the default as well.
        c.exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 DROP DEFAULT").arg(table, col.name));
        // The explicit cast allows conversions PostgreSQL does not make by itself, such as text to
        // a number. A value that cannot be read as the new type stops the statement.
        c.exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3 USING CAST(%2 AS %3)").arg(table, col.name, target));
        if (!col.defaultValue.isEmpty())
            c.exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET DEFAULT %3").arg(table, col.name, col.defaultValue));
        // SET fails if a NULL is present, and DROP fails on a primary key column, so a key column
        // must come with notNull set.
        c.exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 %3 NOT NULL")
                   .arg(table, col.name, col.notNull ? QStringLiteral("SET") : QStringLiteral("DROP")));
        return true;
    }
    SqliteTable t = readSqliteTable(c, table);
    const int i = t.columnIndex(col.name);
    if (i < 0)
        throw DbError(QStringLiteral("Không có cột %1.%2.").arg(table, col.name));
    SqliteColumn wanted = sqliteColumn(c, col);
    const SqliteColumn &now = t.columns.at(i);
    if (sameName(now.declType, wanted.declType) && sameName(now.collation, wanted.collation))
        return false;
    // The rebuild copies by name, so the stored spelling is kept. It must be read before the next
    // line, as now refers to the element that line overwrites.
    wanted.name = now.name;
    t.columns[i] = wanted;
    rebuildSqliteTable(c, t);
    return true;
}

QStringList primaryKey(Connection &c, const QString &table)
{
    return c.primaryKey(table);
}

// Replaces the primary key without first checking whether it already has these columns. On both
// engines the new key takes the standard name.
void changePrimaryKey(Connection &c, const QString &table, const QStringList &columns)
{
    const QString name = primaryKeyName(table);
    if (c.isPostgres()) {
        struct Dependent {
            QString table, name, definition;
        };
        QVector<Dependent> dependents;
        // Foreign keys that point at this table can depend on its primary key, and PostgreSQL will
        // not drop the key under them. Their definitions are read first, because the text is gone
        // once they are dropped.
        c.forEach(QStringLiteral("SELECT ck.relname, k.conname, pg_get_constraintdef(k.oid) FROM pg_constraint k "
                                 "JOIN pg_class r ON r.oid = k.confrelid "
                                 "JOIN pg_namespace n ON n.oid = r.relnamespace AND n.nspname = current_schema() "
                                 "JOIN pg_class ck ON ck.oid = k.conrelid "
                                 "WHERE k.contype = 'f' AND r.relname = lower(?) ORDER BY ck.relname, k.conname"),
                  {table}, [&](const QSqlQuery &q) {
                      dependents.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
                  });
        // The old key may bear any name, so it is looked up; an empty result means the table has
        // no key to drop.
        const QString old = c.scalar(QStringLiteral("SELECT k.conname FROM pg_constraint k "
                                                    "JOIN pg_class r ON r.oid = k.conrelid "
                                                    "JOIN pg_namespace n ON n.oid = r.relnamespace AND n.nspname = current_schema() "
                                                    "WHERE k.contype = 'p' AND r.relname = lower(?)"),
                                     {table})
                                .toString();
        for (const Dependent &d : dependents)
            c.exec(QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(d.table, d.name));
        if (!old.isEmpty())
            c.exec(QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(table, old));
        c.exec(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 PRIMARY KEY (%3)").arg(table, name, joined(columns)));
        // Each foreign key returns with its old text. If the columns it points at are no longer
        // unique, as when a key on (A) becomes (A, B), PostgreSQL refuses it unless another unique
        // constraint covers A.
        for (const Dependent &d : dependents)
            c.exec(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 %3").arg(d.table, d.name, d.definition));
        return;
    }
    SqliteTable t = readSqliteTable(c, table);
    for (const SqliteColumn &col : t.columns)
        if (col.autoIncrement)
            throw DbError(QStringLiteral("Khóa chính của bảng %1 là cột tự đánh số, không đổi được.").arg(t.name));
    t.primaryKey.clear();
    // Each name is replaced by the stored spelling, and the column becomes NOT NULL because SQLite
    // would otherwise allow NULL in the key. Columns that leave the key keep the NOT NULL they
    // had.
    for (const QString &k : columns) {
        const int i = t.columnIndex(k);
        if (i < 0)
            throw DbError(QStringLiteral("Không có cột %1.%2.").arg(table, k));
        t.columns[i].notNull = true;
        t.primaryKey << t.columns.at(i).name;
    }
    t.primaryKeyName = name;
    rebuildSqliteTable(c, t);
}

} // namespace schema

SchemaTransaction::SchemaTransaction(Connection &c, const QStringList &tables) : m_c(c)
{
    if (c.isSQLite()) {
        if (c.transactionDepth() > 0)
            throw DbError(QStringLiteral("Thay đổi cấu trúc cơ sở dữ liệu không được chạy trong một giao dịch khác."));
        c.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
        m_foreignKeysOff = true;
        try {
            // Another program may be upgrading the same file: wait for it rather than fail.
            m_busyTimeout = c.scalar(QStringLiteral("PRAGMA busy_timeout")).toInt();
            // In milliseconds, so up to ten minutes. restore() puts the earlier value back.
            c.exec(QStringLiteral("PRAGMA busy_timeout = 600000"));
            c.begin();
            // Two marks for commit(): total_changes() grows with rows this connection writes, and
            // schema_version with changes of structure. If neither moves, there is nothing to
            // check.
            m_changesAtStart = c.scalar(QStringLiteral("SELECT total_changes()")).toLongLong();
            m_schemaAtStart = c.scalar(QStringLiteral("PRAGMA schema_version")).toLongLong();
        } catch (...) {
            restore();
            throw;
        }
    } else {
        c.begin();
        try {
            dialect::lockDatabase(c, kLockKey);
        } catch (...) {
            c.rollback();
            throw;
        }
    }
    // Whoever held the lock before may have changed the schema.
    c.resetCaches();
    m_scope.reset(new WriteScope(c, QStringLiteral("schema change"), tables));
}

// Without a completed commit() the changes are rolled back, also when its foreign key check threw.
// restore() comes last because foreign keys cannot be turned on while the transaction is open.
SchemaTransaction::~SchemaTransaction()
{
    m_scope.reset();
    if (!m_done)
        m_c.rollback();
    restore();
}

// Puts the connection's settings back. It is reached from a failed constructor, from commit() and
// from the destructor, so it must not throw DbError and must bear being called twice.
void SchemaTransaction::restore()
{
    try {
        if (m_busyTimeout >= 0)
            m_c.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(m_busyTimeout));
        if (m_foreignKeysOff)
            m_c.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    } catch (const DbError &) {
        // The connection is gone; a reopened one starts with the defaults.
    }
    // Marks the settings as restored, which makes a second call do nothing.
    m_busyTimeout = -1;
    m_foreignKeysOff = false;
}

// Ends the transaction for good; a second call returns at once. If the check finds a bad row it
// throws while m_done is still false, and the destructor then rolls back.
void SchemaTransaction::commit()
{
    if (m_done)
        return;
    // Rows written or tables rebuilt while the keys were off are checked
    // whole; a change that wrote nothing (a start of a database already as
    // this version keeps it) has broken nothing, and skips the scan of every
    // table.
    if (m_c.isSQLite()
        && (m_c.scalar(QStringLiteral("SELECT total_changes()")).toLongLong() != m_changesAtStart
            || m_c.scalar(QStringLiteral("PRAGMA schema_version")).toLongLong() != m_schemaAtStart)) {
        // Turning foreign keys on again does not test rows already stored, so this is the one
        // place where broken references are caught. The first one found is enough for the message.
        QString child, parent;
        m_c.forEach(QStringLiteral("PRAGMA foreign_key_check"), {}, [&](const QSqlQuery &q) {
            if (child.isEmpty()) {
                child = q.value(0).toString();
                parent = q.value(2).toString();
            }
        });
        if (!child.isEmpty())
            throw DbError(QStringLiteral("Bảng %1 có dòng không khớp khóa ngoại tới bảng %2.").arg(child, parent));
    }
    // From here on the destructor no longer rolls back. The write scope ends before the
    // transaction does, as in the destructor, and the settings follow once the transaction is
    // closed.
    m_done = true;
    m_scope.reset();
    m_c.commit();
    restore();
}

} // namespace db
