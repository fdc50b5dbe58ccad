#pragma once
#include "shared/db/Connection.h"
#include "shared/db/Value.h"

#include <QStringList>
#include <QVector>

namespace db {

// A static snapshot of a query's rows that can be walked forward and back,
// searched, and written back through: AddNew / set / Update / Delete reach the
// table by its primary key, with an optimistic check that the changed fields
// still hold what was read.
class Recordset {
public:
    Recordset() = default;

    // Runs the query. When it reads one table (select ... from T [where ...]
    // [order by ...]) and its primary key is among the columns, the snapshot
    // is updatable.
    static Recordset open(Connection &c, const QString &sql, const Params &params = {});
    // An updatable snapshot of table rows: "select * from table [where ...]".
    static Recordset openTable(Connection &c, const QString &table, const QString &where = {},
                               const Params &params = {}, const QString &orderBy = {});

    int fieldCount() const { return int(m_fields.size()); }
    QString fieldName(int i) const { return m_fields.value(i); }
    // The name in lower case, as the record's fields are looked up.
    QString fieldKey(int i) const { return m_keys.value(i); }
    const QStringList &fieldNames() const { return m_fields; }
    int fieldIndex(const QString &name) const;
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }

    // Rows still present (deleted rows are skipped by every move).
    int RecordCount() const;
    bool isEmpty() const { return RecordCount() == 0; }
    bool Eof() const;
    bool Bof() const;
    // Index of the current row in the snapshot; rowCount()/at() address the same rows.
    int AbsolutePosition() const { return m_pos; }
    void setAbsolutePosition(int row);
    int rowCount() const { return m_rowCount; }
    bool isDeleted(int row) const { return m_deleted.at(row); }
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(int n);

    // Field of the current row; throws DbError at BOF/EOF or for an unknown field.
    Value operator[](const QString &field) const { return value(field); }
    Value value(const QString &field) const;
    Value value(int field) const;
    // Field of any row, for whole-table loops.
    Value at(int row, int field) const;
    Value at(int row, const QString &field) const;

    // Searches forward from the first row for a row that meets the criterion
    // ("Field = 'value'", "Field>3", "Name LIKE 'Ng*'"); at EOF when none.
    // Does nothing when the recordset is already at EOF.
    void Find(const QString &criterion);
    // Same, with a column and a value compared as texts (case-insensitive, as the database does).
    bool FindValue(const QString &field, const QVariant &value);

    bool isUpdatable() const { return !m_table.isEmpty(); }
    QString tableName() const { return m_table; }
    void AddNew();
    void set(const QString &field, const QVariant &value);
    void Update();
    void CancelUpdate();
    void Delete();
    bool isEditing() const { return m_editMode != EditNone; }

private:
    enum EditMode { EditNone, EditChange, EditAdd };
    void requireRow() const;
    void requireUpdatable() const;
    // Reads the rows of an executed query into the cells, whichever engine.
    void readRows(QSqlQuery &q);
    void readSqliteRows(Connection &c, sqlite3_stmt *stmt, Connection::SqliteColumns &known, const QString &sql);
    // A stored value: rows are kept as the engine gave them (texts in UTF-8)
    // and a value is made when asked for.
    QVariant cell(int row, int field) const;
    QVector<QVariant> rowValues(int row) const;
    void storeRow(int row, const QVector<QVariant> &values);

    Connection *m_conn = nullptr;
    QStringList m_fields;
    QStringList m_keys;          // lower-case names
    QHash<QString, int> m_index; // lower-case name -> column
    // The last names asked for, each in a slot chosen by where its text lies:
    // a walk asks for the same few names on every row.
    struct RecentName {
        QString name;
        int index = -1;
    };
    mutable RecentName m_recent[8];
    // Every cell of every row, row after row, in blocks: its kind, and a
    // 4-byte number in m_numbers, the value or where its bytes start in
    // m_bytes (or its place in m_variants).
    QVector<QByteArray> m_kinds;
    QVector<QByteArray> m_numbers;
    QVector<QByteArray> m_bytes;
    QVector<QVariant> m_variants;
    // How a column's PostgreSQL texts become values.
    QByteArray m_columnTypes;
    int m_rowCount = 0;
    QVector<bool> m_deleted;
    int m_deletedCount = 0;
    int m_pos = 0;
    QString m_table;
    QStringList m_pk;
    EditMode m_editMode = EditNone;
    QVector<QVariant> m_edit;
    QVector<bool> m_dirty;
};

} // namespace db
