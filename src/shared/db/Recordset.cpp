/*
 * Reads a query's rows into compact cell blocks, then serves, searches and edits them through a
 * cursor. open() fills the cells by readSqliteRows() or readRows(), builds the name index and
 * decides whether the rows map to one table with its whole primary key. Reads go through cell(),
 * which decodes a cell on demand from its kind and 4-byte number. Edits gather in m_edit and
 * m_dirty from AddNew() or set() until Update() writes them to the table and then to the snapshot.
 * Moves, Find() and Delete() share m_pos, and deleted rows stay in place, marked in m_deleted.
 */
#include "shared/db/Recordset.h"

#include "shared/db/Catalogue.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlResult>
#include <QSqlField>
#include <QSqlRecord>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace db {

namespace {

// Thrown when the row's key no longer matches exactly one row, or when a field about to be written
// no longer holds the value that was read.
const QString kConflict = QStringLiteral(
    "Không cập nhật được: dòng dữ liệu đã bị người khác thay đổi hoặc xoá kể từ khi đọc.");

// Decides whether an edit really changes a field and whether the table still holds what was read.
// The two sides may come from different sources, so their types can differ for the same value.
bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool an = a.isNull() || !a.isValid();
    const bool bn = b.isNull() || !b.isValid();
    // Null equals only null: a null against an empty text counts as a change.
    if (an || bn)
        return an == bn;
    bool okA = false, okB = false;
    const double da = a.toDouble(&okA);
    const double db = b.toDouble(&okB);
    const auto numeric = [](const QVariant &v) {
        switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
            return true;
        default:
            return false;
        }
    };
    // Two numbers compare by value whatever their types, so an int 1 equals a double 1.0. A number
    // against a text falls through to the text comparison below.
    if (numeric(a) && numeric(b) && okA && okB)
        return da == db;
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    return Value(a).toString() == Value(b).toString();
}

// The one table a simple "select ... from T [alias] [where|order by ...]" reads.
QString singleTable(const QString &sql)
{
    // Matches the whole statement. "select id, ten from T t order by ten" gives T; "from A, B" or
    // "from A join B on ..." fails, because after the name and one optional alias only WHERE,
    // ORDER BY, a semicolon or the end may follow.
    static const QRegularExpression re(
        QStringLiteral("^\\s*select\\s+(.+?)\\s+from\\s+([A-Za-z_][A-Za-z0-9_]*)"
                       "(?:\\s+(?:as\\s+)?(?!where\\b|order\\b)[A-Za-z_][A-Za-z0-9_]*)?"
                       "\\s*(?:(?:where|order\\s+by)\\b.*)?;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(sql);
    if (!m.hasMatch())
        return {};
    // A DISTINCT row can stand for several table rows, and a parenthesis means a computed column
    // or a subquery in the list. Either makes the query read-only, by way of an empty table name.
    const QString cols = m.captured(1).trimmed();
    if (cols.startsWith(QLatin1String("distinct"), Qt::CaseInsensitive) || cols.contains(QLatin1Char('(')))
        return {};
    // "from T where ... (select ... from U, V)" stays a one-table read; a comma or
    // join right after the table name does not reach here.
    return m.captured(2);
}


// How a cell is kept. Rows are read once, as the engine hands them over,
// into three arrays (kinds, numbers or offsets, bytes); a cell becomes a
// value only when it is asked for, so a walk that reads two fields of a wide
// row pays for those two.
enum RsCell : char {
    CellNull,     // Null of the column's type
    CellInt32,    // SQLite integer that fits in the cell's number
    CellInt64,    // SQLite integer, its 8 bytes kept
    CellDouble,   // SQLite real, its 8 bytes kept
    CellText,     // UTF-8 text
    CellDateText, // UTF-8 text of a SQLite date column
    CellBytes,    // SQLite blob
    CellPgText,   // PostgreSQL's text of the value, turned by the column's type
    CellVariant,  // a value kept whole (rows changed here, other drivers)
};

// How a PostgreSQL column's texts become values, as its driver makes them.
enum PgColumn : char { PgString, PgBool, PgLongLong, PgInt, PgDouble, PgDate, PgTime, PgDateTime, PgBytes };

// Fixed once per column when the result is read, and used later by pgValue() and pgNullType(). A
// type not listed, such as uuid, stays text.
PgColumn pgColumnOf(Oid oid)
{
    switch (oid) {
    case 16: // bool
        return PgBool;
    case 20: // int8
        return PgLongLong;
    case 21: case 23: case 24: case 28: case 29: case 2278: // int2, int4, regproc, xid, cid, and the driver's "oid"
        return PgInt;
    case 700: case 701: case 1700: // float4, float8, numeric
        return PgDouble;
    case 702: case 703: case 1082: // abstime, reltime, date
        return PgDate;
    case 1083: case 1266: // time, timetz
        return PgTime;
    case 1114: case 1184: // timestamp, timestamptz
        return PgDateTime;
    case 17: // bytea
        return PgBytes;
    default:
        return PgString;
    }
}

// A null still carries its column's type, so a null in an int4 column is a null int rather than an
// invalid QVariant.
QMetaType pgNullType(char type)
{
    switch (PgColumn(type)) {
    case PgBool: return QMetaType::fromType<bool>();
    case PgLongLong: return QMetaType::fromType<qlonglong>();
    case PgInt: return QMetaType::fromType<int>();
    case PgDouble: return QMetaType::fromType<double>();
    case PgDate: return QMetaType::fromType<QDate>();
    case PgTime: return QMetaType::fromType<QTime>();
    case PgDateTime: return QMetaType::fromType<QDateTime>();
    case PgBytes: return QMetaType::fromType<QByteArray>();
    default: return QMetaType::fromType<QString>();
    }
}

// A PostgreSQL text (n bytes and a NUL) as the value its column's type gives.
QVariant pgValue(char type, const char *val, qsizetype n)
{
    switch (PgColumn(type)) {
    case PgBool:
        return QVariant(val[0] == 't');
    case PgLongLong:
        // Non-negative values come back as unsigned and negative ones as signed, so the QVariant
        // type can differ between rows of one int8 column. fromRawData() avoids copying the
        // digits.
        if (val[0] == '-')
            return QByteArray::fromRawData(val, n).toLongLong();
        return QByteArray::fromRawData(val, n).toULongLong();
    // atoi() reads up to the NUL, so val must be terminated; ByteWriter::add() writes that NUL for
    // stored cells.
    case PgInt:
        return std::atoi(val);
    case PgDouble: {
        bool ok = false;
        const double d = QByteArray::fromRawData(val, n).toDouble(&ok);
        // Special values are tried only after the plain parse fails. A text that matches none of
        // them gives an invalid QVariant, not zero.
        if (ok)
            return d;
        if (qstricmp(val, "NaN") == 0)
            return qQNaN();
        if (qstricmp(val, "Infinity") == 0)
            return qInf();
        if (qstricmp(val, "-Infinity") == 0)
            return -qInf();
        return QVariant();
    }
    case PgDate:
        return QVariant(QDate::fromString(QString::fromLatin1(val, n), Qt::ISODate));
    case PgTime:
        return QVariant(QTime::fromString(QString::fromLatin1(val, n), Qt::ISODate));
    case PgDateTime: {
        QString text = QString::fromLatin1(val, n);
        // Too short to hold a date: "infinity" and "-infinity" have 8 and 9 characters and end
        // here as a null date-time.
        if (text.size() < 10)
            return QVariant(QDateTime());
        // PostgreSQL may write the zone as hours only. In "2024-01-05 10:20:30+07" the third
        // character from the end is '+', so the text becomes "...+07:00", which the ISO parser
        // takes. With no zone that character is ':', and nothing is added.
        const QChar sign = text.at(text.size() - 3);
        if (sign == QLatin1Char('-') || sign == QLatin1Char('+'))
            text += QLatin1String(":00");
        return QVariant(QDateTime::fromString(text, Qt::ISODate).toLocalTime());
    }
    case PgBytes: {
        size_t len = 0;
        unsigned char *data = PQunescapeBytea(reinterpret_cast<const unsigned char *>(val), &len);
        // Copies the bytes before the libpq buffer is released; that buffer has to go back through
        // PQfreemem().
        QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(len));
        PQfreemem(data);
        return bytes;
    }
    default:
        return QString::fromUtf8(val, n);
    }
}

// The cells and their bytes are kept in blocks that never move once full:
// a read of many rows copies no block as it grows, and its blocks, below the
// size the allocator maps afresh, are reused by the next read rather than
// faulted in page by page. Only the first block of each grows (doubling),
// since most reads are a few rows.
constexpr int kCellBits = 16; // 65,536 cells a block
constexpr qsizetype kCellBlock = qsizetype(1) << kCellBits;
// A cell's 32-bit number splits at this bit: the low 18 bits are the place in the block, the high
// 14 the block. That allows 16,384 blocks, 4 GB of bytes in one result. Changing it moves both
// limits.
constexpr int kByteBits = 18; // 256 KB a block of bytes
constexpr qsizetype kByteBlock = qsizetype(1) << kByteBits;

// Sets cell `at` (a row's cells follow one another), growing the blocks.
void setCell(QVector<QByteArray> &kinds, QVector<QByteArray> &numbers, qsizetype at, char kind, quint32 number)
{
    // Cell 70,000 lies in block 1 at offset 70,000 - 65,536 = 4,464.
    const qsizetype block = at >> kCellBits;
    const qsizetype off = at & (kCellBlock - 1);
    while (kinds.size() <= block) {
        kinds.append(QByteArray());
        numbers.append(QByteArray());
    }
    QByteArray &k = kinds[block];
    QByteArray &n = numbers[block];
    if (k.size() <= off) {
        // Block 0 starts at 256 cells and doubles up to the full 65,536; later blocks get their
        // full size at once. The numbers block grows in step, 4 bytes to a cell, so one offset
        // serves both.
        const qsizetype size = block > 0 ? kCellBlock : std::min(kCellBlock, std::max<qsizetype>({256, 2 * k.size(), off + 1}));
        k.resize(size);
        n.resize(4 * size);
    }
    k.data()[off] = kind;
    std::memcpy(n.data() + 4 * off, &number, 4);
}

// Writes cells one after another, touching the block lists only when a
// block is full.
struct CellWriter {
    // The lists belong to the Recordset being filled. While the writer is in use nothing else may
    // resize them, since kind and number below point straight into the current blocks.
    QVector<QByteArray> &kinds;
    QVector<QByteArray> &numbers;
    qsizetype count = 0;
    char *kind = nullptr;
    char *number = nullptr;
    qsizetype room = 0; // cells left in the current block

    void put(char k, quint32 n)
    {
        // Reached for the very first cell and whenever the allocated part is used up. The first
        // call allocates 256 cells and leaves room at 255, so the next 255 puts only move pointers
        // and the 257th cell comes back here.
        if (room == 0) {
            // The first block grows by doubling; setCell makes room, then
            // the rest of the block is written here.
            setCell(kinds, numbers, count, k, n);
            const qsizetype off = count & (kCellBlock - 1);
            // Cells come strictly in order, so the last block is the one setCell() just wrote to.
            // The pointers are taken anew because growing a block can move its memory.
            QByteArray &kb = kinds.last();
            room = kb.size() - off - 1;
            kind = kb.data() + off + 1;
            number = numbers.last().data() + 4 * (off + 1);
            ++count;
            return;
        }
        *kind++ = k;
        std::memcpy(number, &n, 4);
        number += 4;
        --room;
        ++count;
    }
};

// Drops the unused end of the last blocks.
void trimCells(QVector<QByteArray> &kinds, QVector<QByteArray> &numbers, qsizetype count)
{
    // With no cells there are no blocks, and last() below needs one.
    if (count == 0) {
        kinds.clear();
        numbers.clear();
        return;
    }
    // Cells used in the last block, 1 to 65,536. For 70,000 cells it is 4,464; for exactly 65,536
    // it is 65,536 and not 0, which is why 1 is taken off before the mask and added after.
    const qsizetype last = ((count - 1) & (kCellBlock - 1)) + 1;
    kinds.last().resize(last);
    kinds.last().squeeze();
    numbers.last().resize(4 * last);
    numbers.last().squeeze();
}

// The bytes of texts and wide numbers; a cell's number says where they
// start: the block in its high bits, the place in the block in the low.
struct ByteWriter {
    QVector<QByteArray> blocks;
    qsizetype used = 0; // in the last block

    // Whether n bytes of a value fit in a block (with their length and NUL).
    static bool fits(qsizetype n) { return n + 5 <= kByteBlock; }

    // Reserves n bytes, never split across two blocks, and packs their position into where: block
    // 2 at place 100 gives 2 * 262,144 + 100 = 524,388. The pointer is good only until the next
    // call, which may grow and move the block.
    char *room(qsizetype n, quint32 &where)
    {
        if (blocks.isEmpty() || used + n > kByteBlock) {
            // One block more and its index would not fit in the 14 bits left for it, so positions
            // would wrap round to earlier data.
            if (blocks.size() >= (qsizetype(1) << (32 - kByteBits)))
                throw DbError(QStringLiteral("Dữ liệu đọc quá lớn, hãy chọn ít dòng hơn."));
            // Cuts the tail that was too small for this value. Positions already given out lie
            // before used and stay valid.
            if (!blocks.isEmpty())
                blocks.last().resize(used);
            // The first block starts empty and is grown below as needed; the others are allocated
            // whole and left uninitialized, since only written bytes are read back.
            blocks.append(blocks.isEmpty() ? QByteArray() : QByteArray(kByteBlock, Qt::Uninitialized));
            used = 0;
        }
        QByteArray &b = blocks.last();
        if (b.size() < used + n)
            b.resize(std::min(kByteBlock, std::max({used + n, qsizetype(2048), 2 * b.size()})));
        where = quint32((blocks.size() - 1) << kByteBits) | quint32(used);
        char *p = b.data() + used;
        used += n;
        return p;
    }
    // Keeps n bytes as [length][bytes][NUL].
    quint32 add(const void *data, qsizetype n)
    {
        quint32 where = 0;
        char *p = room(4 + n + 1, where);
        const qint32 len = qint32(n);
        std::memcpy(p, &len, 4);
        // SQLite gives a null pointer for an empty blob, and memcpy must not be handed one.
        if (n > 0)
            std::memcpy(p + 4, data, size_t(n));
        // atoi(), qstricmp() and PQunescapeBytea() in pgValue() stop at this NUL and do not look
        // at the length.
        p[4 + n] = '\0';
        return where;
    }
    // Keeps the 8 bytes of a number.
    template <typename T>
    quint32 addNumber(T v)
    {
        static_assert(sizeof(T) == 8);
        quint32 where = 0;
        // Copied bytewise because texts of any length come before it, so the place need not be
        // aligned for an 8-byte type; readAt() reads it back the same way.
        std::memcpy(room(8, where), &v, 8);
        return where;
    }
    // Hands the blocks over by move, so the writer is spent afterwards.
    QVector<QByteArray> finish()
    {
        if (!blocks.isEmpty()) {
            blocks.last().resize(used);
            blocks.last().squeeze();
        }
        return std::move(blocks);
    }
};

// A result read into cells: each cell its kind and a number (the value, or
// where its bytes start); a value too long for a block of bytes is kept whole.
struct RowsWriter {
    RowsWriter(QVector<QByteArray> &k, QVector<QByteArray> &n, QVector<QVariant> &v) : kinds(k), numbers(n), variants(v) {}
    QVector<QByteArray> &kinds;
    QVector<QByteArray> &numbers;
    QVector<QVariant> &variants;
    ByteWriter bytes;
    // Must stay declared after kinds and numbers: members are initialized in order of declaration,
    // and this one binds to those references.
    CellWriter cells{kinds, numbers};

    void put(char kind, quint32 number) { cells.put(kind, number); }
    void putWhole(const QVariant &v)
    {
        // The size before the append is the index the value is about to get.
        put(CellVariant, quint32(variants.size()));
        variants.append(v);
    }
    QVector<QByteArray> finish()
    {
        trimCells(kinds, numbers, cells.count);
        return bytes.finish();
    }
};

// Reads through memcpy because the stored bytes can start at any address. T has to be a plain type
// such as an integer or a double.
template <typename T>
T readAt(const char *p)
{
    T out;
    std::memcpy(&out, p, sizeof out);
    return out;
}

} // namespace

int Recordset::fieldIndex(const QString &name) const
{
    // A name asked for again (a walk's names are the same texts on every row)
    // is found in its slot without hashing it.
    const quintptr where = quintptr(name.constData());
    // Picks one of 8 slots from the address of the text. The address is only a hint: the name
    // itself is compared before the slot is used, so a shared slot costs a lookup and never gives
    // a wrong column. This const method writes to m_recent, so one Recordset must not be read from
    // two threads at once.
    RecentName &slot = m_recent[((where >> 3) ^ (where >> 9)) & 7];
    if (slot.index >= 0 && slot.name == name)
        return slot.index;
    // The name as the query spelled it is found without making a lower-case copy.
    const auto it = m_index.constFind(name);
    // The second try trims and lowers the name, so " MaSo " finds a column keyed "maso".
    const int i = it != m_index.constEnd() ? it.value() : m_index.value(name.trimmed().toLower(), -1);
    // Unknown names are not remembered; each request for one goes through both lookups.
    if (i >= 0) {
        slot.name = name;
        slot.index = i;
    }
    return i;
}

void Recordset::readRows(QSqlQuery &q)
{
    // The type name of the driver's native handle tells whether libpq's result can be read
    // directly, without making a QVariant for each value.
    const QVariant h = q.result() ? q.result()->handle() : QVariant();
    const char *handleType = h.isValid() ? h.typeName() : "";
    RowsWriter w(m_kinds, m_numbers, m_variants);
    const auto finish = [&](int rows) {
        m_rowCount = rows;
        m_bytes = w.finish();
    };

    // Qt names the handle by libpq's struct.
    if (qstrcmp(handleType, "pg_result*") == 0 || qstrcmp(handleType, "PGresult*") == 0) {
        // The driver took the whole result: its texts are copied as they are.
        const PGresult *res = *static_cast<PGresult *const *>(h.constData());
        // The driver still owns res, so it is not cleared here. A null result reads as no columns
        // and no rows.
        const int n = res ? PQnfields(res) : 0;
        const int rows = res ? PQntuples(res) : 0;
        for (int i = 0; i < n; ++i) {
            m_fields << QString::fromUtf8(PQfname(res, i));
            m_columnTypes.append(pgColumnOf(PQftype(res, i)));
        }
        for (int r = 0; r < rows; ++r) {
            for (int i = 0; i < n; ++i) {
                // Has to come before the text is read: libpq returns an empty string for a null,
                // which would look like a real empty text.
                if (PQgetisnull(res, r, i)) {
                    w.put(CellNull, 0);
                    continue;
                }
                const int len = PQgetlength(res, r, i);
                // A value too long for a block is converted at once and kept as a QVariant; the
                // rest wait as text until cell() asks for them.
                if (ByteWriter::fits(len))
                    w.put(CellPgText, w.bytes.add(PQgetvalue(res, r, i), len));
                else
                    w.putWhole(pgValue(m_columnTypes.at(i), PQgetvalue(res, r, i), len));
            }
        }
        finish(rows);
        return;
    }

    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        m_fields << record.fieldName(i);
    const int n = int(m_fields.size());
    m_columnTypes.fill(PgString, n);

    // Another driver: its values kept whole.
    int rows = 0;
    QVector<bool> dates;
    while (q.next()) {
        // The date columns are worked out once, with the query standing on its first row, and
        // reused for the rest.
        if (rows == 0)
            dates = Connection::dateColumns(q);
        for (int i = 0; i < n; ++i)
            w.putWhole(Connection::readValue(q, i, dates));
        ++rows;
    }
    finish(rows);
}

void Recordset::readSqliteRows(Connection &c, sqlite3_stmt *stmt, Connection::SqliteColumns &known, const QString &sql)
{
    RowsWriter w(m_kinds, m_numbers, m_variants);
    // Told after the first step: a statement SQLite prepares anew runs then.
    int rc = sqlite3_step(stmt);
    const Connection::SqliteColumns &columns = Connection::describe(stmt, known);
    const int n = int(columns.names.size());
    m_fields = columns.names;
    // SQLite cells carry their own kind, so this type matters only for nulls, which cell() returns
    // as null strings.
    m_columnTypes.fill(PgString, n);
    const QVector<bool> &dates = columns.dates;
    int rows = 0;
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt), ++rows) {
        for (int i = 0; i < n; ++i) {
            // SQLite types each value, not each column, so one column can hold cells of different
            // kinds.
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER: {
                const qint64 whole = sqlite3_column_int64(stmt, i);
                // A value such as 3,000,000,000 exceeds 2,147,483,647 and goes to the byte blocks.
                // One in range sits in the number itself: -1 is stored as 4,294,967,295 and cell()
                // turns it back through qint32.
                if (whole >= std::numeric_limits<qint32>::min() && whole <= std::numeric_limits<qint32>::max())
                    w.put(CellInt32, quint32(qint32(whole)));
                else
                    w.put(CellInt64, w.bytes.addNumber<qint64>(whole));
                break;
            }
            case SQLITE_FLOAT:
                w.put(CellDouble, w.bytes.addNumber<double>(sqlite3_column_double(stmt, i)));
                break;
            case SQLITE_NULL:
                w.put(CellNull, 0);
                break;
            case SQLITE_BLOB: {
                // SQLite owns this memory and may release it at the next step, so the bytes are
                // copied before the loop moves on.
                const void *blob = sqlite3_column_blob(stmt, i);
                const int len = sqlite3_column_bytes(stmt, i);
                if (ByteWriter::fits(len))
                    w.put(CellBytes, w.bytes.add(blob, len));
                else
                    w.putWhole(QByteArray(static_cast<const char *>(blob), len));
                break;
            }
            default: {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
                // Asked after sqlite3_column_text(), which may convert the value to UTF-8; the
                // length is then that of the converted text.
                const int len = sqlite3_column_bytes(stmt, i);
                if (ByteWriter::fits(len)) {
                    w.put(dates.at(i) ? CellDateText : CellText, w.bytes.add(text, len));
                } else {
                    const QVariant v(QString::fromUtf8(text, len));
                    w.putWhole(dates.at(i) ? Connection::dateValue(v) : v);
                }
                break;
            }
            }
        }
    }
    // The loop stops on any code but SQLITE_ROW, so this is where an error midway is told from the
    // true end of the rows.
    if (rc != SQLITE_DONE)
        c.failSqlite("Unable to fetch row", sql);
    m_rowCount = rows;
    m_bytes = w.finish();
}

Recordset Recordset::open(Connection &c, const QString &sql, const Params &params)
{
    Recordset rs;
    // Kept as a plain pointer and used by Update() and Delete(), so the connection must outlive a
    // snapshot that is written through.
    rs.m_conn = &c;
    // Through the connection's kept statement; PostgreSQL's driver takes the
    // whole result at once.
    if (c.isSQLite())
        c.withSqlite(sql, params, [&](sqlite3_stmt *stmt, Connection::SqliteColumns &known) {
            rs.readSqliteRows(c, stmt, known, sql);
        });
    else
        c.withStatement(sql, params, !c.isPostgres(), [&](QSqlQuery &q) { rs.readRows(q); });
    // A program opens the same few texts again and again: the index of
    // their names and the table they read are made once per text, and
    // shared while the text gives the same names.
    struct Names {
        QStringList fields, keys;
        QHash<QString, int> index;
        QString table;
    };
    // One cache for each thread, so it needs no lock.
    thread_local QHash<QString, Names> known;
    auto it = known.constFind(sql);
    // The same text can return other columns later, for example "select *" after the table gained
    // one, so the names are compared before the entry is reused.
    if (it == known.constEnd() || it->fields != rs.m_fields) {
        Names n;
        n.fields = rs.m_fields;
        for (int i = 0; i < rs.m_fields.size(); ++i) {
            n.keys << rs.m_fields.at(i).toLower();
            // When two columns share a name the later one wins, because the insert replaces the
            // earlier index.
            n.index.insert(n.keys.at(i), i);
        }
        // Each name also as spelled, where it names the same column as its lower-case form.
        for (int i = 0; i < rs.m_fields.size(); ++i)
            if (n.index.value(n.keys.at(i)) == i)
                n.index.insert(rs.m_fields.at(i), i);
        n.table = singleTable(sql);
        // Bounds the cache by emptying it whole. That invalidates the iterator, which the insert
        // below sets again.
        if (known.size() >= 1000)
            known.clear();
        it = known.insert(sql, std::move(n));
    }
    // Takes the cached lists, so snapshots of the same text share their strings instead of each
    // keeping its own.
    rs.m_fields = it->fields;
    rs.m_keys = it->keys;
    rs.m_index = it->index;
    rs.m_deleted.fill(false, rs.m_rowCount);
    rs.m_pos = 0;

    const QString table = it->table;
    if (!table.isEmpty() && c.tableExists(table)) {
        const QStringList pk = c.primaryKey(table);
        // Each key column has to be among the fields, because Update() and Delete() build their
        // WHERE from the snapshot's key values. Otherwise m_table stays empty, which marks the
        // snapshot read-only.
        bool all = !pk.isEmpty();
        for (const QString &k : pk)
            all = all && rs.fieldIndex(k) >= 0;
        if (all) {
            rs.m_table = table;
            rs.m_pk = pk;
        }
    }
    return rs;
}

Recordset Recordset::openTable(Connection &c, const QString &table, const QString &where,
                               const Params &params, const QString &orderBy)
{
    // The table name is joined into the SQL text and cannot be bound as a parameter, so it has to
    // be an identifier of an existing table. where and orderBy go in as written; values belong in
    // params.
    if (!isIdentifier(table) || !c.tableExists(table))
        throw DbError(QStringLiteral("Bảng không tồn tại: %1").arg(table));
    QString sql = QStringLiteral("SELECT * FROM ") + table;
    if (!where.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!orderBy.trimmed().isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    Recordset rs = open(c, sql, params);
    // SELECT * brings every column, so a snapshot that is not updatable here means no primary key
    // was found.
    if (!rs.isUpdatable())
        throw DbError(QStringLiteral("Bảng %1 không có khoá chính.").arg(table));
    return rs;
}

void Recordset::setAbsolutePosition(int row)
{
    // -1 stands for BOF and m_rowCount for EOF. With 5 rows, a request for 9 ends at 5. The index
    // counts deleted rows too.
    m_pos = qBound(-1, row, m_rowCount);
}

void Recordset::Move(int n)
{
    m_pos = qBound(-1, m_pos + n, m_rowCount);
}

void Recordset::MoveFirst()
{
    m_pos = 0;
    // Stops at m_rowCount, which is EOF, when every row is deleted or there are none.
    while (m_pos < m_rowCount && m_deleted.at(m_pos))
        ++m_pos;
}

void Recordset::MoveLast()
{
    m_pos = m_rowCount - 1;
    while (m_pos >= 0 && m_deleted.at(m_pos))
        --m_pos;
}

void Recordset::MoveNext()
{
    // At EOF the position stays put, so repeated calls do not run past m_rowCount.
    if (m_pos < m_rowCount)
        ++m_pos;
    while (m_pos < m_rowCount && m_deleted.at(m_pos))
        ++m_pos;
}

void Recordset::MovePrevious()
{
    if (m_pos >= 0)
        --m_pos;
    while (m_pos >= 0 && m_deleted.at(m_pos))
        --m_pos;
}

int Recordset::RecordCount() const
{
    return m_rowCount - m_deletedCount;
}

bool Recordset::Eof() const
{
    // With no rows left both Eof() and Bof() are true, wherever m_pos stands.
    return m_pos >= m_rowCount || RecordCount() == 0;
}

bool Recordset::Bof() const
{
    return m_pos < 0 || RecordCount() == 0;
}

void Recordset::requireRow() const
{
    // The current row can also be a deleted one: Delete() leaves m_pos where it was, and reading
    // fails until the next move.
    if (m_pos < 0 || m_pos >= m_rowCount || m_deleted.at(m_pos))
        throw DbError(QStringLiteral("Không có dòng hiện thời (BOF hoặc EOF)."));
}

Value Recordset::value(const QString &field) const
{
    const int i = fieldIndex(field);
    if (i < 0)
        throw DbError(QStringLiteral("Không có cột %1.").arg(field));
    return value(i);
}

Value Recordset::value(int field) const
{
    // Comes before requireRow() because a new row has no place in the snapshot yet and can be
    // filled even when there are no rows. While editing, reads return the pending values.
    if (m_editMode == EditAdd)
        return Value(m_edit.value(field));
    requireRow();
    if (m_editMode == EditChange)
        return Value(m_edit.value(field));
    // An index out of range gives a null value, while an unknown name throws in the overload
    // above.
    return Value(field >= 0 && field < m_fields.size() ? cell(m_pos, field) : QVariant());
}

Value Recordset::at(int row, int field) const
{
    // Checked in debug builds only, so callers keep both indexes in range. Reads the snapshot as
    // stored: pending edits do not show, and deleted rows can still be read.
    Q_ASSERT(row >= 0 && row < m_rowCount && field >= 0 && field < m_fields.size());
    return Value(cell(row, field));
}

QVariant Recordset::cell(int row, int field) const
{
    // Cells run row after row. With 10 fields, row 7,000 and field 3 give cell 70,003, which is
    // block 1, offset 4,467.
    const qsizetype at = qsizetype(row) * m_fields.size() + field;
    const qsizetype block = at >> kCellBits;
    const qsizetype off = at & (kCellBlock - 1);
    const quint32 v = readAt<quint32>(m_numbers.at(block).constData() + 4 * off);
    // Undoes the packing of ByteWriter::room(): the high bits choose the block, the low 18 the
    // place in it.
    const auto bytesAt = [this, v]() { return m_bytes.at(v >> kByteBits).constData() + (v & (kByteBlock - 1)); };
    const auto text = [&bytesAt]() {
        const char *p = bytesAt();
        // Stored bytes begin with their 4-byte length, so the text starts 4 bytes further on.
        return std::pair<const char *, qsizetype>(p + 4, readAt<qint32>(p));
    };
    switch (m_kinds.at(block).at(off)) {
    case CellNull:
        return QVariant(pgNullType(m_columnTypes.at(field)));
    case CellInt32:
        return QVariant(qlonglong(qint32(v)));
    case CellInt64:
        return QVariant(qlonglong(readAt<qint64>(bytesAt())));
    case CellDouble:
        return QVariant(readAt<double>(bytesAt()));
    case CellText: {
        const auto [s, n] = text();
        return QVariant(QString::fromUtf8(s, n));
    }
    case CellDateText: {
        const auto [s, n] = text();
        return Connection::dateValue(QVariant(QString::fromUtf8(s, n)));
    }
    case CellBytes: {
        const auto [s, n] = text();
        return QVariant(QByteArray(s, n));
    }
    case CellPgText: {
        const auto [s, n] = text();
        return pgValue(m_columnTypes.at(field), s, n);
    }
    default:
        return m_variants.at(qsizetype(v));
    }
}

QVector<QVariant> Recordset::rowValues(int row) const
{
    QVector<QVariant> out(m_fields.size());
    for (int i = 0; i < out.size(); ++i)
        out[i] = cell(row, i);
    return out;
}

// A row changed or added here keeps its values whole.
void Recordset::storeRow(int row, const QVector<QVariant> &values)
{
    const int n = int(m_fields.size());
    // A row equal to m_rowCount is an append. Its cells follow directly after the last ones, and
    // the caller must also add an entry to m_deleted.
    if (row == m_rowCount)
        ++m_rowCount;
    const qsizetype at = qsizetype(row) * n;
    for (int i = 0; i < n; ++i) {
        // Points the cell at a new entry in m_variants. What the cell held before stays in its
        // block or list, unused, until the snapshot goes.
        setCell(m_kinds, m_numbers, at + i, CellVariant, quint32(m_variants.size()));
        m_variants.append(values.value(i));
    }
}

Value Recordset::at(int row, const QString &field) const
{
    const int i = fieldIndex(field);
    if (i < 0)
        throw DbError(QStringLiteral("Không có cột %1.").arg(field));
    return at(row, i);
}

void Recordset::Find(const QString &criterion)
{
    if (Eof())
        return;
    // The two-character operators stand before the single ones; otherwise "SoLuong>=3" would be
    // read as ">" with the value "=3". The field may be written in square brackets.
    static const QRegularExpression re(
        QStringLiteral("^\\s*\\[?([A-Za-z_][A-Za-z0-9_]*)\\]?\\s*(<>|>=|<=|=|>|<|\\blike\\b)\\s*(.*?)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(criterion);
    if (!m.hasMatch())
        throw DbError(QStringLiteral("Điều kiện tìm không hợp lệ: %1").arg(criterion));
    const int col = fieldIndex(m.captured(1));
    if (col < 0)
        throw DbError(QStringLiteral("Không có cột %1.").arg(m.captured(1)));
    const QString op = m.captured(2).toLower();
    QString raw = m.captured(3);
    bool quoted = false;
    // Strips a matching pair of ' or # marks, so 'An' is compared as An and #2024-01-05# as the
    // bare date.
    if (raw.size() >= 2 && ((raw.startsWith(QLatin1Char('\'')) && raw.endsWith(QLatin1Char('\'')))
                            || (raw.startsWith(QLatin1Char('#')) && raw.endsWith(QLatin1Char('#'))))) {
        raw = raw.mid(1, raw.size() - 2);
        quoted = true;
    }
    QRegularExpression like;
    if (op == QLatin1String("like")) {
        QString pattern = QRegularExpression::escape(raw);
        pattern.replace(QLatin1String("\\*"), QLatin1String(".*")).replace(QLatin1String("%"), QLatin1String(".*"));
        // Anchored at both ends so that the whole value has to match: 'Ng*' becomes ^Ng.*$ and
        // finds "Nguyen" but not "Hong Ngoc".
        like = QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$'),
                                  QRegularExpression::CaseInsensitiveOption);
    }
    bool targetNum = false;
    const double target = raw.toDouble(&targetNum);
    Q_UNUSED(quoted);
    // Restarts from the first row on each call, so repeating a criterion finds the same row again.
    // A match returns with m_pos on it; running out of rows leaves EOF.
    for (MoveFirst(); !Eof(); MoveNext()) {
        const Value v(cell(m_pos, col));
        // A null meets no criterion, not even "<>", as in SQL.
        if (v.isNull())
            continue;
        int cmp;
        if (op == QLatin1String("like")) {
            if (like.match(v.toString()).hasMatch())
                return;
            continue;
        }
        bool num = false;
        const double d = v.toDouble(&num);
        // Numbers are compared as numbers only if both sides parse: 10 is above 9, while as texts
        // "10" would sort before "9".
        if (num && targetNum)
            cmp = d < target ? -1 : (d > target ? 1 : 0);
        else
            cmp = QString::compare(v.toString(), raw, Qt::CaseInsensitive);
        if ((op == QLatin1String("=") && cmp == 0) || (op == QLatin1String("<>") && cmp != 0)
            || (op == QLatin1String(">") && cmp > 0) || (op == QLatin1String("<") && cmp < 0)
            || (op == QLatin1String(">=") && cmp >= 0) || (op == QLatin1String("<=") && cmp <= 0))
            return;
    }
}

bool Recordset::FindValue(const QString &field, const QVariant &value)
{
    const int col = fieldIndex(field);
    if (col < 0)
        throw DbError(QStringLiteral("Không có cột %1.").arg(field));
    const QString target = Value(value).toString();
    // Starts over from the first row even when the recordset is at EOF, unlike Find(), and leaves
    // it at EOF when nothing matches.
    for (MoveFirst(); !Eof(); MoveNext()) {
        if (QString::compare(Value(cell(m_pos, col)).toString(), target, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void Recordset::requireUpdatable() const
{
    // m_table is set only by open(), once it has found a table whose whole key was read.
    if (m_table.isEmpty() || !m_conn)
        throw DbError(QStringLiteral("Dữ liệu này chỉ đọc, không cập nhật được."));
}

void Recordset::AddNew()
{
    requireUpdatable();
    // Starts from empty values with nothing marked dirty, and drops an edit already under way
    // without writing it. The position does not change until Update().
    m_editMode = EditAdd;
    m_edit = QVector<QVariant>(m_fields.size());
    m_dirty = QVector<bool>(m_fields.size(), false);
}

void Recordset::set(const QString &field, const QVariant &value)
{
    requireUpdatable();
    const int i = fieldIndex(field);
    if (i < 0)
        throw DbError(QStringLiteral("Không có cột %1.").arg(field));
    // The first set() on a row copies its values, and later calls add to that copy. Update() looks
    // at m_pos again, so the position must not move between the two.
    if (m_editMode == EditNone) {
        requireRow();
        m_editMode = EditChange;
        m_edit = rowValues(m_pos);
        m_dirty = QVector<bool>(m_fields.size(), false);
    }
    // Only the copy changes. The snapshot keeps the values as read, which Update() needs for its
    // conflict check.
    m_edit[i] = value;
    m_dirty[i] = true;
}

void Recordset::CancelUpdate()
{
    m_editMode = EditNone;
    m_edit.clear();
    m_dirty.clear();
}

void Recordset::Update()
{
    if (m_editMode == EditNone)
        return;
    requireUpdatable();
    Connection &c = *m_conn;
    QStringList returning;
    for (const QString &f : m_fields)
        if (isIdentifier(f))
            returning << f;

    if (m_editMode == EditAdd) {
        QStringList cols, marks;
        Params params;
        for (int i = 0; i < m_fields.size(); ++i) {
            // Columns never set are left out of the INSERT, so the database fills in their
            // defaults instead of receiving nulls.
            if (!m_dirty.at(i))
                continue;
            cols << m_fields.at(i);
            marks << QStringLiteral("?");
            params << m_edit.at(i);
        }
        QString sql = cols.isEmpty()
                          ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
                          : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(m_table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        // Brings back what the database filled in, such as a generated key, so the new row can be
        // updated or deleted later without reading it again.
        sql += QStringLiteral(" RETURNING ") + returning.join(QLatin1Char(','));
        // Starts from the values that were set; a column that cannot be returned keeps them.
        QVector<QVariant> row = m_edit;
        QSqlQuery q = c.select(sql, params);
        if (q.next()) {
            const QVector<bool> dates = Connection::dateColumns(q);
            for (int i = 0; i < returning.size(); ++i) {
                const int idx = fieldIndex(returning.at(i));
                if (idx >= 0)
                    row[idx] = Connection::readValue(q, i, dates);
            }
        }
        q.finish();
        storeRow(m_rowCount, row);
        // m_deleted needs one entry per row, in step with the m_rowCount that storeRow() just
        // raised.
        m_deleted.push_back(false);
        m_pos = m_rowCount - 1;
        CancelUpdate();
        return;
    }

    requireRow();
    const QVector<QVariant> orig = rowValues(m_pos);
    QStringList changed;
    QVector<int> changedIdx;
    for (int i = 0; i < m_fields.size(); ++i) {
        // A field set to the value it already had is dropped, so it neither gets written nor takes
        // part in the conflict check.
        if (m_dirty.at(i) && !sameValue(orig.at(i), m_edit.at(i))) {
            changed << m_fields.at(i);
            changedIdx << i;
        }
    }
    if (changed.isEmpty()) {
        CancelUpdate();
        return;
    }
    QStringList keyTerms;
    Params keyParams;
    for (const QString &k : m_pk) {
        keyTerms << k + QStringLiteral(" = ?");
        // Uses the key as read, not as edited, so the old row is still found when the edit changes
        // the key itself.
        keyParams << orig.at(fieldIndex(k));
    }
    const QString keyWhere = keyTerms.join(QStringLiteral(" AND "));
    // Opened before the check so that the check and the UPDATE belong to one transaction.
    Transaction tx(c);
    {
        QString check = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                            .arg(changed.join(QLatin1Char(',')), m_table, keyWhere);
        // Locks the row in PostgreSQL so that no one can change it between the check and the
        // UPDATE. SQLite has no such clause.
        if (c.isPostgres())
            check += QStringLiteral(" FOR UPDATE");
        QSqlQuery q = c.select(check, keyParams);
        if (!q.next())
            throw DbError(kConflict);
        const QVector<bool> dates = Connection::dateColumns(q);
        // Only the fields about to be written are compared. If someone else changed the phone
        // while this edit changes the name, both changes stand; if both changed the name, this one
        // fails.
        for (int j = 0; j < changedIdx.size(); ++j) {
            if (!sameValue(Connection::readValue(q, j, dates), orig.at(changedIdx.at(j))))
                throw DbError(kConflict);
        }
        q.finish();
    }
    QStringList sets;
    Params params;
    for (int j = 0; j < changedIdx.size(); ++j) {
        sets << changed.at(j) + QStringLiteral(" = ?");
        params << m_edit.at(changedIdx.at(j));
    }
    // The key values go last because their marks come after those of SET: "UPDATE T SET a = ?, b =
    // ? WHERE id = ?" takes a, b, id.
    params << keyParams;
    const int n = c.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                             .arg(m_table, sets.join(QStringLiteral(", ")), keyWhere),
                         params);
    // Tested before the commit, so an UPDATE that met no row is not taken for a success.
    if (n != 1)
        throw DbError(kConflict);
    tx.commit();
    // The snapshot changes only after the commit, so until then it holds the values as read.
    // Fields not edited keep what was read, even if the table has newer values.
    storeRow(m_pos, m_edit);
    CancelUpdate();
}

void Recordset::Delete()
{
    requireUpdatable();
    // Drops a pending edit or new row first; what gets deleted is the row at m_pos.
    CancelUpdate();
    requireRow();
    const QVector<QVariant> orig = rowValues(m_pos);
    QStringList keyTerms;
    Params keyParams;
    for (const QString &k : m_pk) {
        keyTerms << k + QStringLiteral(" = ?");
        keyParams << orig.at(fieldIndex(k));
    }
    // Matches by the key alone: changes others made to the remaining fields do not stop the
    // delete.
    const int n = m_conn->exec(QStringLiteral("DELETE FROM %1 WHERE %2")
                                   .arg(m_table, keyTerms.join(QStringLiteral(" AND "))),
                               keyParams);
    if (n != 1)
        throw DbError(kConflict);
    // The row keeps its place, so the indexes of other rows stay valid. m_pos stays on it too, and
    // the caller moves on before reading again.
    m_deleted[m_pos] = true;
    ++m_deletedCount;
}

} // namespace db
