#include "shared/db/Recordset.h"

#include "shared/db/Catalogue.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>
#include <cstring>

namespace db {

namespace {

const QString kConflict = QStringLiteral(
    "Không cập nhật được: dòng dữ liệu đã bị người khác thay đổi hoặc xoá kể từ khi đọc.");

bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool an = a.isNull() || !a.isValid();
    const bool bn = b.isNull() || !b.isValid();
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
    if (numeric(a) && numeric(b) && okA && okB)
        return da == db;
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    return Value(a).toString() == Value(b).toString();
}

// The one table a simple "select ... from T [alias] [where|order by ...]" reads.
QString singleTable(const QString &sql)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*select\\s+(.+?)\\s+from\\s+([A-Za-z_][A-Za-z0-9_]*)"
                       "(?:\\s+(?:as\\s+)?(?!where\\b|order\\b)[A-Za-z_][A-Za-z0-9_]*)?"
                       "\\s*(?:(?:where|order\\s+by)\\b.*)?;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(sql);
    if (!m.hasMatch())
        return {};
    const QString cols = m.captured(1).trimmed();
    if (cols.startsWith(QLatin1String("distinct"), Qt::CaseInsensitive) || cols.contains(QLatin1Char('(')))
        return {};
    // "from T where ... (select ... from U, V)" stays a one-table read; a comma or
    // join right after the table name does not reach here.
    return m.captured(2);
}


// A row as read, packed: a tag for each value, then its bytes. The rows of a
// snapshot follow one another in one byte array, each row's cell holding
// where it starts: 100,000 rows are then one growing array rather than 1.7
// million variants and their texts, or 100,000 small arrays to allocate and
// free; a value is unpacked when asked for.
// Rows with a value of another type (and rows changed here) are kept as lists
// of variants.
enum PackTag : char { TagNull, TagNullText, TagText, TagDateText, TagLongLong, TagInt, TagDouble, TagBytes, TagDateTime, TagBool, TagULongLong };

// The packed rows being written: the bytes in use are counted here and the
// array doubles, since QByteArray's resize costs more than the few bytes of
// one value. It starts small: most reads are a few rows, and a large first
// block is mapped and unmapped by the allocator on every read.
struct Packer {
    QByteArray bytes;
    qsizetype used = 0;

    // Room for n more bytes at the end.
    char *grow(qsizetype n)
    {
        if (bytes.size() - used < n)
            bytes.resize(std::max<qsizetype>(2 * bytes.size(), used + n + 2048));
        char *p = bytes.data() + used;
        used += n;
        return p;
    }
    QByteArray finish()
    {
        bytes.resize(used);
        bytes.squeeze();
        return std::move(bytes);
    }
};

template <typename T>
char *put(char *p, T v)
{
    std::memcpy(p, &v, sizeof v);
    return p + sizeof v;
}

template <typename T>
T take(const char *&p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

char *tagged(Packer &out, PackTag tag, qsizetype n)
{
    char *p = out.grow(1 + n);
    *p = char(tag);
    return p + 1;
}

bool pack(Packer &out, const QVariant &v, bool date)
{
    if (v.isNull()) {
        put<qint32>(tagged(out, TagNull, 4), v.metaType().id());
        return true;
    }
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString &s = *static_cast<const QString *>(v.constData());
        if (s.isNull()) {
            tagged(out, TagNullText, 0);
            return true;
        }
        const qsizetype bytes = s.size() * qsizetype(sizeof(QChar));
        char *p = put<qint32>(tagged(out, date ? TagDateText : TagText, 4 + bytes), qint32(s.size()));
        std::memcpy(p, s.constData(), size_t(bytes));
        return true;
    }
    case QMetaType::LongLong:
        put<qint64>(tagged(out, TagLongLong, 8), v.toLongLong());
        return true;
    case QMetaType::Int:
        put<qint32>(tagged(out, TagInt, 4), v.toInt());
        return true;
    case QMetaType::Double:
        put<double>(tagged(out, TagDouble, 8), v.toDouble());
        return true;
    case QMetaType::ULongLong: // what PostgreSQL's driver gives for some bigints
        put<quint64>(tagged(out, TagULongLong, 8), v.toULongLong());
        return true;
    case QMetaType::Bool: // PostgreSQL's booleans
        put<qint8>(tagged(out, TagBool, 1), qint8(v.toBool()));
        return true;
    case QMetaType::QDateTime: {
        // PostgreSQL's timestamps: the day and time, rebuilt in the same zone.
        const QDateTime &dt = *static_cast<const QDateTime *>(v.constData());
        if (!dt.isValid() || (dt.timeSpec() != Qt::LocalTime && dt.timeSpec() != Qt::UTC))
            return false;
        char *p = put<qint64>(tagged(out, TagDateTime, 8 + 4 + 1), dt.date().toJulianDay());
        p = put<qint32>(p, dt.time().msecsSinceStartOfDay());
        put<qint8>(p, qint8(dt.timeSpec()));
        return true;
    }
    case QMetaType::QByteArray: {
        const QByteArray &b = *static_cast<const QByteArray *>(v.constData());
        if (b.isNull())
            return false;
        char *p = put<qint32>(tagged(out, TagBytes, 4 + b.size()), qint32(b.size()));
        std::memcpy(p, b.constData(), size_t(b.size()));
        return true;
    }
    default:
        return false;
    }
}

// The value of one field of a packed row.
QVariant unpack(const char *p, int field)
{
    for (int i = 0;; ++i) {
        const char tag = *p++;
        const bool wanted = i == field;
        switch (tag) {
        case TagNull: {
            const int id = take<qint32>(p);
            if (wanted)
                return QVariant(QMetaType(id));
            break;
        }
        case TagNullText:
            if (wanted)
                return QVariant(QString());
            break;
        case TagText:
        case TagDateText: {
            const qint32 n = take<qint32>(p);
            if (wanted) {
                QVariant v(QString(reinterpret_cast<const QChar *>(p), n));
                return tag == TagDateText ? Connection::dateValue(v) : v;
            }
            p += qsizetype(n) * qsizetype(sizeof(QChar));
            break;
        }
        case TagLongLong: {
            const qint64 v = take<qint64>(p);
            if (wanted)
                return QVariant(qlonglong(v));
            break;
        }
        case TagInt: {
            const qint32 v = take<qint32>(p);
            if (wanted)
                return QVariant(int(v));
            break;
        }
        case TagDouble: {
            const double v = take<double>(p);
            if (wanted)
                return QVariant(v);
            break;
        }
        case TagULongLong: {
            const quint64 v = take<quint64>(p);
            if (wanted)
                return QVariant(qulonglong(v));
            break;
        }
        case TagBool: {
            const qint8 v = take<qint8>(p);
            if (wanted)
                return QVariant(v != 0);
            break;
        }
        case TagDateTime: {
            const qint64 day = take<qint64>(p);
            const qint32 ms = take<qint32>(p);
            const qint8 spec = take<qint8>(p);
            if (wanted)
                return QVariant(QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(ms), Qt::TimeSpec(spec)));
            break;
        }
        default: { // TagBytes
            const qint32 n = take<qint32>(p);
            if (wanted)
                return QVariant(QByteArray(p, n));
            p += n;
            break;
        }
        }
    }
}

} // namespace

int Recordset::fieldIndex(const QString &name) const
{
    // The name as the query spelled it is found without making a lower-case copy.
    const auto it = m_index.constFind(name);
    if (it != m_index.constEnd())
        return it.value();
    return m_index.value(name.trimmed().toLower(), -1);
}

QStringList Recordset::readFields(const QSqlQuery &q)
{
    QStringList f;
    const QSqlRecord r = q.record();
    f.reserve(r.count());
    for (int i = 0; i < r.count(); ++i)
        f << r.fieldName(i);
    return f;
}

Recordset Recordset::open(Connection &c, const QString &sql, const Params &params)
{
    Recordset rs;
    rs.m_conn = &c;
    QSqlQuery q = c.select(sql, params);
    rs.m_fields = readFields(q);
    for (int i = 0; i < rs.m_fields.size(); ++i)
        rs.m_index.insert(rs.m_fields.at(i).toLower(), i);
    // Each name also as spelled, where it names the same column as its lower-case form.
    for (int i = 0; i < rs.m_fields.size(); ++i)
        if (rs.m_index.value(rs.m_fields.at(i).toLower()) == i)
            rs.m_index.insert(rs.m_fields.at(i), i);
    const int n = int(rs.m_fields.size());
    QVector<bool> dates;
    bool first = true;
    Packer rows;
    while (q.next()) {
        if (first) {
            dates = Connection::dateColumns(q);
            dates.resize(n);
            first = false;
        }
        // Packed in place; a row that cannot be packed is taken back and kept
        // as its values, each read from the driver once (a PostgreSQL
        // timestamp costs a time-zone look-up every time it is read).
        const qsizetype start = rows.used;
        int packed = 0;
        QVariant failed;
        for (; packed < n; ++packed) {
            QVariant v = q.value(packed);
            if (!pack(rows, v, dates.at(packed))) {
                failed = std::move(v);
                break;
            }
        }
        if (packed == n) {
            rs.m_cells.append(QVariant(qlonglong(start)));
        } else {
            QVector<QVariant> row(n);
            const char *p = rows.bytes.constData() + start;
            for (int i = 0; i < packed; ++i)
                row[i] = unpack(p, i);
            rows.used = start;
            row[packed] = dates.at(packed) ? Connection::dateValue(failed) : failed;
            for (int i = packed + 1; i < n; ++i)
                row[i] = Connection::readValue(q, i, dates);
            rs.m_cells.append(QVariant(row));
        }
        ++rs.m_rowCount;
    }
    q.finish();
    rs.m_packed = rows.finish();
    rs.m_deleted.fill(false, rs.m_rowCount);
    rs.m_pos = 0;

    const QString table = singleTable(sql);
    if (!table.isEmpty() && c.tableExists(table)) {
        const QStringList pk = c.primaryKey(table);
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
    if (!isIdentifier(table) || !c.tableExists(table))
        throw DbError(QStringLiteral("Bảng không tồn tại: %1").arg(table));
    QString sql = QStringLiteral("SELECT * FROM ") + table;
    if (!where.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!orderBy.trimmed().isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    Recordset rs = open(c, sql, params);
    if (!rs.isUpdatable())
        throw DbError(QStringLiteral("Bảng %1 không có khoá chính.").arg(table));
    return rs;
}

void Recordset::setAbsolutePosition(int row)
{
    m_pos = qBound(-1, row, m_rowCount);
}

void Recordset::Move(int n)
{
    m_pos = qBound(-1, m_pos + n, m_rowCount);
}

void Recordset::MoveFirst()
{
    m_pos = 0;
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
    return m_pos >= m_rowCount || RecordCount() == 0;
}

bool Recordset::Bof() const
{
    return m_pos < 0 || RecordCount() == 0;
}

void Recordset::requireRow() const
{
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
    if (m_editMode == EditAdd)
        return Value(m_edit.value(field));
    requireRow();
    if (m_editMode == EditChange)
        return Value(m_edit.value(field));
    return Value(field >= 0 && field < m_fields.size() ? cell(m_pos, field) : QVariant());
}

Value Recordset::at(int row, int field) const
{
    Q_ASSERT(row >= 0 && row < m_rowCount && field >= 0 && field < m_fields.size());
    return Value(cell(row, field));
}

QVariant Recordset::cell(int row, int field) const
{
    const QVariant &r = m_cells.at(row);
    if (r.typeId() == QMetaType::LongLong)
        return unpack(m_packed.constData() + *static_cast<const qlonglong *>(r.constData()), field);
    return static_cast<const QVector<QVariant> *>(r.constData())->value(field);
}

QVector<QVariant> Recordset::rowValues(int row) const
{
    QVector<QVariant> out(m_fields.size());
    for (int i = 0; i < out.size(); ++i)
        out[i] = cell(row, i);
    return out;
}

void Recordset::storeRow(int row, const QVector<QVariant> &values)
{
    QVector<QVariant> kept = values;
    kept.resize(m_fields.size());
    if (row == m_rowCount) {
        m_cells.append(QVariant(kept));
        ++m_rowCount;
    } else {
        m_cells[row] = QVariant(kept);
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
    if (raw.size() >= 2 && ((raw.startsWith(QLatin1Char('\'')) && raw.endsWith(QLatin1Char('\'')))
                            || (raw.startsWith(QLatin1Char('#')) && raw.endsWith(QLatin1Char('#'))))) {
        raw = raw.mid(1, raw.size() - 2);
        quoted = true;
    }
    QRegularExpression like;
    if (op == QLatin1String("like")) {
        QString pattern = QRegularExpression::escape(raw);
        pattern.replace(QLatin1String("\\*"), QLatin1String(".*")).replace(QLatin1String("%"), QLatin1String(".*"));
        like = QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$'),
                                  QRegularExpression::CaseInsensitiveOption);
    }
    bool targetNum = false;
    const double target = raw.toDouble(&targetNum);
    Q_UNUSED(quoted);
    for (MoveFirst(); !Eof(); MoveNext()) {
        const Value v(cell(m_pos, col));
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
    for (MoveFirst(); !Eof(); MoveNext()) {
        if (QString::compare(Value(cell(m_pos, col)).toString(), target, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void Recordset::requireUpdatable() const
{
    if (m_table.isEmpty() || !m_conn)
        throw DbError(QStringLiteral("Dữ liệu này chỉ đọc, không cập nhật được."));
}

void Recordset::AddNew()
{
    requireUpdatable();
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
    if (m_editMode == EditNone) {
        requireRow();
        m_editMode = EditChange;
        m_edit = rowValues(m_pos);
        m_dirty = QVector<bool>(m_fields.size(), false);
    }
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
        sql += QStringLiteral(" RETURNING ") + returning.join(QLatin1Char(','));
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
        keyParams << orig.at(fieldIndex(k));
    }
    const QString keyWhere = keyTerms.join(QStringLiteral(" AND "));
    Transaction tx(c);
    {
        QString check = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                            .arg(changed.join(QLatin1Char(',')), m_table, keyWhere);
        if (c.isPostgres())
            check += QStringLiteral(" FOR UPDATE");
        QSqlQuery q = c.select(check, keyParams);
        if (!q.next())
            throw DbError(kConflict);
        const QVector<bool> dates = Connection::dateColumns(q);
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
    params << keyParams;
    const int n = c.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                             .arg(m_table, sets.join(QStringLiteral(", ")), keyWhere),
                         params);
    if (n != 1)
        throw DbError(kConflict);
    tx.commit();
    storeRow(m_pos, m_edit);
    CancelUpdate();
}

void Recordset::Delete()
{
    requireUpdatable();
    CancelUpdate();
    requireRow();
    const QVector<QVariant> orig = rowValues(m_pos);
    QStringList keyTerms;
    Params keyParams;
    for (const QString &k : m_pk) {
        keyTerms << k + QStringLiteral(" = ?");
        keyParams << orig.at(fieldIndex(k));
    }
    const int n = m_conn->exec(QStringLiteral("DELETE FROM %1 WHERE %2")
                                   .arg(m_table, keyTerms.join(QStringLiteral(" AND "))),
                               keyParams);
    if (n != 1)
        throw DbError(kConflict);
    m_deleted[m_pos] = true;
    ++m_deletedCount;
}

} // namespace db
