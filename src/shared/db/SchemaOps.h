#pragma once
#include "shared/db/Connection.h"

#include <QStringList>
#include <QVector>
#include <memory>

// Schema as data and the changes the engines cannot all make in place.
//
// A table is described once (TableDef) and turned into DDL for the engine of
// the connection with the column types of db::dialect, so the catalogue reports
// the same SQL Server type codes on both engines. The change helpers test
// before they act and return whether they changed anything, so an upgrade can
// run them again on a database that already has the change.
//
// SQLite cannot add a foreign key, change a primary key or change a column's
// type in place: those rebuild the table (new table, copy, drop, rename) and
// keep its rows, indexes and the keys of other tables that point to it. A
// rebuild needs foreign-key enforcement off, which SQLite only allows outside
// a transaction: run schema changes inside a SchemaTransaction.

// The routines of the schema's machinery, which alone open a
// SchemaTransaction: the base schema, the upgrade, the indexes, the start
// checks, a list's own columns, and the test kit's (tests only, defined in the
// kit, which the program does not link).
namespace gridsave {
struct Row;
}
namespace modSchema {
enum class UpgradeResult;
void CreateBaseSchema(db::Connection &c);
UpgradeResult Upgrade(db::Connection &c, int target);
void EnsureIndexes(db::Connection &c);
} // namespace modSchema
namespace modSeed {
void runStartChecks(db::Connection &c);
}
namespace usercolumns {
void Save(const QString &reg, QVector<gridsave::Row> &rows);
void Delete(const QString &reg, const QVector<gridsave::Row> &rows);
} // namespace usercolumns
namespace db {
class SchemaTransaction;
}
namespace testkit {
db::SchemaTransaction schemaChange(db::Connection &c, const QStringList &tables);
std::unique_ptr<db::SchemaTransaction> heldSchemaChange(db::Connection &c, const QStringList &tables);
} // namespace testkit

namespace db {

enum class ColumnType { Text, LongText, TinyInt, SmallInt, Int, BigInt, Real, Float, DateTime, Bit, Image, Identity };

struct ColumnDef {
    QString name;
    ColumnType type = ColumnType::Text;
    int length = 0;        // Text only
    QString defaultValue;  // an SQL literal such as 0 or '000'; empty for none
    bool notNull = false;

    ColumnDef withDefault(const QString &literal) const
    {
        ColumnDef c = *this;
        c.defaultValue = literal;
        return c;
    }
    ColumnDef required() const
    {
        ColumnDef c = *this;
        c.notNull = true;
        return c;
    }
};

// Shorthands for schema tables: col::text("MaSV", 12), col::bit("Show").withDefault("0").
namespace col {
inline ColumnDef text(const QString &n, int length) { return {n, ColumnType::Text, length, {}, false}; }
inline ColumnDef longText(const QString &n) { return {n, ColumnType::LongText, 0, {}, false}; }
inline ColumnDef tinyInt(const QString &n) { return {n, ColumnType::TinyInt, 0, {}, false}; }
inline ColumnDef smallInt(const QString &n) { return {n, ColumnType::SmallInt, 0, {}, false}; }
inline ColumnDef integer(const QString &n) { return {n, ColumnType::Int, 0, {}, false}; }
inline ColumnDef bigInt(const QString &n) { return {n, ColumnType::BigInt, 0, {}, false}; }
inline ColumnDef real(const QString &n) { return {n, ColumnType::Real, 0, {}, false}; }
inline ColumnDef floatNumber(const QString &n) { return {n, ColumnType::Float, 0, {}, false}; }
inline ColumnDef dateTime(const QString &n) { return {n, ColumnType::DateTime, 0, {}, false}; }
inline ColumnDef bit(const QString &n) { return {n, ColumnType::Bit, 0, {}, false}; }
inline ColumnDef image(const QString &n) { return {n, ColumnType::Image, 0, {}, false}; }
// A self-numbering integer key; the table needs no other primary key.
inline ColumnDef identity(const QString &n) { return {n, ColumnType::Identity, 0, {}, true}; }
} // namespace col

struct ForeignKeyDef {
    QString name;
    QStringList columns;
    QString refTable;
    QStringList refColumns;
    bool updateCascade = false;
    bool deleteCascade = false;
};

struct IndexDef {
    QString name;
    // Column names; "year(column)" stands for the calendar year of a date column.
    QStringList columns;
    bool unique = false;
};

struct TableDef {
    QString name;
    QVector<ColumnDef> columns;
    QStringList primaryKey; // named PK_<table>; empty for none
    QVector<ForeignKeyDef> foreignKeys;
    QVector<IndexDef> indexes;
};

namespace schema {

// Name of the primary key constraint of a table.
QString primaryKeyName(const QString &table);
// "type" and "name type [NOT NULL] [DEFAULT d]" of a column on this engine.
QString typeSql(const Connection &c, const ColumnDef &col);
QString columnSql(const Connection &c, const ColumnDef &col);
QString createTableSql(const Connection &c, const TableDef &t);

bool hasTable(Connection &c, const QString &table);
bool hasColumn(Connection &c, const QString &table, const QString &column);
// True when the database holds a table, index or constraint of that name
// (compared without regard to case).
bool objectExists(Connection &c, const QString &name);

// Creates the table with its indexes when no table of that name exists.
bool createTable(Connection &c, const TableDef &t);
// where: a partial index over the rows meeting that condition (the
// program's own text, never a value from outside).
bool createIndex(Connection &c, const QString &table, const IndexDef &index, const QString &where = {});
// Adds the column when the table lacks it. Rows already there get Null, as on
// the original server, unless the column is NOT NULL (then they get its default).
bool addColumn(Connection &c, const QString &table, const ColumnDef &col);
// Adds a row identity to a table that has a key of its own: a whole number
// that the database gives every new row (PostgreSQL: an identity column;
// SQLite: a trigger counting in sqlite_sequence), never changes and is never
// given again, even after the newest row is deleted; rows already there are
// numbered. A unique index UX_<table>_<column> holds it. Returns whether it
// was added.
bool addRowIdentity(Connection &c, const QString &table, const QString &column);
// Adds the foreign key when no object of its name exists.
bool addForeignKey(Connection &c, const QString &table, const ForeignKeyDef &fk);
// Gives the column the type, default and nullability of col when its type differs;
// values are converted as the engine converts them.
bool changeColumnType(Connection &c, const QString &table, const ColumnDef &col);
// Replaces the table's primary key by one over the columns (named PK_<table>);
// the columns become NOT NULL; keys of other tables that point to the table stay.
void changePrimaryKey(Connection &c, const QString &table, const QStringList &columns);
// Columns of the primary key in order.
QStringList primaryKey(Connection &c, const QString &table);

} // namespace schema

// The transaction that schema changes run in: it takes the database-wide
// schema lock (PostgreSQL: an advisory lock; SQLite: the write lock of BEGIN
// IMMEDIATE) so two programs never change the schema at once, and on SQLite it
// turns foreign-key enforcement off for its length so tables can be rebuilt;
// commit() then checks every foreign key before committing. Must be the
// outermost transaction on SQLite. Under the schema lock its writes are the
// shared machinery's (a WriteScope) for the tables it names: the upgrade
// names the schema's, a list's own column the tables of that list.
// Only the schema's machinery opens one, naming the tables it may change
// and write, so DDL written anywhere else has no transaction to run in.
class WriteScope;
class SchemaTransaction {
public:
    ~SchemaTransaction();
    void commit();
    SchemaTransaction(const SchemaTransaction &) = delete;
    SchemaTransaction &operator=(const SchemaTransaction &) = delete;

    static constexpr qint64 kLockKey = 0x4341444d53434845; // "CADMSCHE"

private:
    SchemaTransaction(Connection &c, const QStringList &tables);
    friend void ::modSchema::CreateBaseSchema(db::Connection &);
    friend ::modSchema::UpgradeResult(::modSchema::Upgrade)(db::Connection &, int);
    friend void ::modSchema::EnsureIndexes(db::Connection &);
    friend void ::modSeed::runStartChecks(db::Connection &);
    friend void ::usercolumns::Save(const QString &, QVector<gridsave::Row> &);
    friend void ::usercolumns::Delete(const QString &, const QVector<gridsave::Row> &);
    friend SchemaTransaction(::testkit::schemaChange)(db::Connection &, const QStringList &);
    friend std::unique_ptr<SchemaTransaction>(::testkit::heldSchemaChange)(db::Connection &, const QStringList &);

    void restore();

    Connection &m_c;
    bool m_done = false;
    bool m_foreignKeysOff = false;
    int m_busyTimeout = -1;
    // SQLite: the rows changed and the schema's version when it began, to
    // tell whether anything was done while the foreign keys were off.
    qint64 m_changesAtStart = -1;
    qint64 m_schemaAtStart = -1;
    std::unique_ptr<WriteScope> m_scope;
};

} // namespace db
