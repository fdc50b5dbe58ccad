/*
 * Turns a list's stored column settings into typed grid columns, fills their cells from the
 * database and writes edits back. ColumnSet decides the columns, the lookup loaders supply names
 * for foreign codes, and ReadCells combines the two into cell texts. ValueProblem, CheckRows and
 * FirstUnknownName examine what was typed, while SaveTable packs locking, reading, checking and
 * writing into callbacks that share CellValue's view of what is stored. A column's kind and its
 * one-based lookup number tie these steps together, so the lookup vector must keep the order of
 * the foreign keys it was loaded from.
 */
#include "shared/ListColumns.h"

#include "shared/ColumnAlign.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/Catalogue.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/Value.h"
#include "shared/grid/CellText.h"
#include "shared/modDeclares.h"
#include "shared/modDocso.h"
#include "shared/modGlobal.h"
#include "shared/modSQLsys.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <limits>

namespace listcols {

namespace {

// Keep this list in step with integerRange: a type added here without a case there gets the full
// 64-bit range.
bool isIntegerColumnType(int xtype)
{
    return xtype == 48 || xtype == 52 || xtype == 56 || xtype == 104 || xtype == 127;
}

// The values an integer type holds.
QPair<qint64, qint64> integerRange(int xtype)
{
    switch (xtype) {
    case 48:
        return {0, 255};
    case 52:
        return {-32768, 32767};
    case 56:
        return {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    case 104:
        return {0, 1};
    // Type 127 ends here, and so do the types that are not integers. For those the range has no
    // effect, because ValueProblem looks at it only when the column's integer flag is set.
    default:
        return {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
    }
}

} // namespace

// Rebuilds the moment from its date and time parts, which drops the parser's time zone but keeps
// the clock reading: a parsed midnight stays midnight of the same day. Text that does not parse
// gives an invalid QDateTime, which CellValue tests for.
QDateTime CellDate(const QString &text)
{
    const QDateTime utc = celltext::parseDate(text);
    return utc.isValid() ? QDateTime(utc.date(), utc.time()) : QDateTime();
}

// A value that is not a date is shown as its plain text, so odd content in a date column stays
// visible.
QString DateValueText(const QVariant &v)
{
    const db::Value value(v);
    const QDate d = value.toDate();
    return d.isValid() ? db::dayText(d) : value.toString();
}

// The list's own field names win over the catalogue's spelling, and an unknown name comes back
// unchanged. Other code compares keys case-sensitively, for example with codeKey, so names read
// from the settings tables have to pass through here first.
QString ListShape::spelling(const QString &name) const
{
    for (const QString &f : fields)
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    for (const QString &c : gConnection.columns(table))
        if (c.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return name;
}

// Counts from one so that 0 can mean "no lookup". The number is kept in ListColumn.lookup, and its
// users subtract one before indexing.
int ListShape::lookupIndexOf(const QString &key) const
{
    for (int i = 0; i < lookups.size(); ++i)
        if (lookups.at(i).KeyColumn.compare(key, Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

QVector<TruongFK> ForeignKeys(const QString &table, const QStringList &fields)
{
    ListShape spell;
    spell.table = table;
    spell.fields = fields;
    QVector<TruongFK> out;
    for (const db::ForeignKeyInfo &fk : db::foreignKeysOf(gConnection, table)) {
        // A cell holds a single code, so a key made of several columns cannot be shown as a
        // lookup.
        if (fk.columns.size() != 1 || fk.refColumns.size() != 1)
            continue;
        const QVector<db::ColumnInfo> cols = db::columnsOf(gConnection, fk.refTable);
        QString nameColumn;
        // The loop stops one short of the end because it reads the column after the match. With
        // columns Ma, Ten, Diachi and key Ma the name column is Ten; a key in last place finds
        // none.
        for (int i = 0; i + 1 < cols.size(); ++i)
            if (cols.at(i).name.compare(fk.refColumns.first(), Qt::CaseInsensitive) == 0)
                nameColumn = cols.at(i + 1).name;
        // A referenced table with nothing after its key has no names to show.
        if (nameColumn.isEmpty())
            continue;
        // The stored key is the list table's column, in the list's spelling, since that is what
        // lookupIndexOf compares with.
        out.append({spell.spelling(fk.columns.first()), nameColumn, fk.refTable});
    }
    return out;
}

// Both maps hold positions in codes and names, so the two lists must grow together and keep their
// order. One map is keyed by the exact code, the other by its lower-case form.
void LookupItems::add(const QString &code, const QString &name)
{
    const int at = int(codes.size());
    byCode.insert(code.toLower(), at);
    m_stored.insert(code, at);
    codes << code;
    names << name;
}

// The exact spelling is tried first, so "a1" and "A1" can each keep their own name. The lower-case
// map only serves a code written in a different case from the stored one.
QString LookupItems::nameOf(const QString &code) const
{
    auto it = m_stored.constFind(code);
    if (it == m_stored.constEnd()) {
        it = byCode.constFind(code.toLower());
        if (it == byCode.constEnd())
            return {};
    }
    return names.at(*it);
}

// Searches in load order, so when several entries share a name the first one loaded supplies the
// code. Blank text gives no code, even if some entry has an empty name.
QString LookupItems::codeOf(const QString &name) const
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return {};
    for (int k = 0; k < names.size(); ++k)
        if (names.at(k).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return codes.at(k);
    return {};
}

LookupItems LoadLookupItems(const TruongFK &fk)
{
    LookupItems items;
    const QString table = db::checkedTable(gConnection, fk.Table);
    const QString name = db::checkedColumn(gConnection, table, fk.NameColumn);
    // The referenced column bears the list column's name.
    const QString key = db::checkedColumn(gConnection, table, fk.KeyColumn);
    gConnection.forEach(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %4")
                            .arg(key, name, table, db::dialect::orderText(gConnection, name)), {},
                        [&](const QSqlQuery &q) { items.add(q.value(0).toString(), db::Value(q.value(1)).toString()); });
    return items;
}

// Asks for every key by its zero-based place and leaves the reading to the overload below, so full
// and partial loads behave alike.
QVector<LookupItems> LoadLookups(const QVector<TruongFK> &fks)
{
    QVector<LookupItems> out(fks.size());
    QVector<int> entries;
    for (int i = 0; i < int(fks.size()); ++i)
        entries << i;
    LoadLookups(fks, entries, out);
    return out;
}

void LoadLookups(const QVector<TruongFK> &fks, const QVector<int> &entries, QVector<LookupItems> &out)
{
    // The lookups asked for in one read, whatever their number: each table's
    // rows tagged with its place, in the order of their names.
    if (entries.isEmpty())
        return;
    QStringList parts;
    for (const int i : entries) {
        const TruongFK &fk = fks.at(i);
        const QString table = db::checkedTable(gConnection, fk.Table);
        const QString name = db::checkedColumn(gConnection, table, fk.NameColumn);
        const QString key = db::checkedColumn(gConnection, table, fk.KeyColumn);
        // Starting from an empty entry makes a repeated load replace the old items instead of
        // adding to them.
        out[i] = LookupItems();
        // The casts give all branches of the UNION the same types, as one table may have numeric
        // codes and another text. The tag n leads each row back to its entry: asking for entries 0
        // and 2 makes two SELECTs tagged 0 and 2, and out[1] is left untouched.
        parts << QStringLiteral("SELECT %1 AS n, CAST(%2 AS TEXT) AS code, CAST(%3 AS TEXT) AS name FROM %4")
                     .arg(i)
                     .arg(key, name, table);
    }
    gConnection.forEach(QStringLiteral("SELECT n, code, name FROM (%1) U ORDER BY n, %2")
                            .arg(parts.join(QStringLiteral(" UNION ALL ")), db::dialect::orderText(gConnection, QStringLiteral("U.name"))),
                        {}, [&](const QSqlQuery &q) {
                            out[q.value(0).toInt()].add(q.value(1).toString(), db::Value(q.value(2)).toString());
                        });
}

// Sizes the items and the read flags to the new keys, so one index serves all three vectors.
// Everything loaded earlier is forgotten and will be read again when needed.
void Lookups::reset(const QVector<TruongFK> &fks)
{
    m_fks = fks;
    m_items = QVector<LookupItems>(fks.size());
    m_read = QVector<bool>(fks.size(), false);
}

// Loads just the lookups that the given columns use and that have not been read yet. The result
// holds their one-based numbers, so a caller can tell which ones were newly filled.
QVector<int> Lookups::need(const QVector<ListColumn> &columns)
{
    QVector<int> entries;
    for (const ListColumn &c : columns) {
        // A column without a lookup has 0 here, which becomes -1 and fails the range test below.
        const int i = c.lookup - 1;
        if (i >= 0 && i < m_read.size() && !m_read.at(i) && !entries.contains(i))
            entries << i;
    }
    std::sort(entries.begin(), entries.end());
    LoadLookups(m_fks, entries, m_items);
    // The flags are set after the load, so an exception from it leaves these entries to be asked
    // for again. The same pass turns places into numbers: {0, 2} is returned as {1, 3}.
    for (int &i : entries) {
        m_read[i] = true;
        ++i;
    }
    return entries;
}

// Number 0 and numbers past the end give a shared empty lookup. It is static because the function
// returns a reference, which must outlive the call.
const LookupItems &Lookups::at(int entry) const
{
    static const LookupItems none;
    return entry >= 1 && entry <= m_items.size() ? m_items.at(entry - 1) : none;
}

int KindOf(const ListShape &shape, const QString &key, int xtype)
{
    int kind = modSQLsys::KieuCotOf(xtype, QString());
    // Only columns of this type can be made read-only here: the code column, and Maso when the
    // shape names an automatic numbering option whose setting is not zero. Other types keep the
    // kind that KieuCotOf gives them.
    if (xtype == 231) {
        if (key == shape.codeKey)
            kind = bmSheet::KindFixedText;
        else if (key == QLatin1String("Maso") && !shape.autoNumberOption.isEmpty()
                 && LeadingNumber(modDeclares::ReadIni(QStringLiteral("OPTION"), shape.autoNumberOption, QStringLiteral("0"))) != 0)
            kind = bmSheet::KindFixedText;
    }
    return kind;
}

QVector<ListColumn> ColumnSet(const ListShape &shape)
{
    // Refreshed before anything else, because the type map and spelling both rely on the catalogue
    // and a stale one would hide new columns or keep dropped ones.
    gConnection.refreshCatalogue(shape.table);
    QVector<ListColumn> out;
    QSet<QString> taken;
    // One catalogue read gives the type of every column.
    QHash<QString, int> xtypes; // lower-case column -> type code
    for (const db::ColumnInfo &ci : db::columnsOf(gConnection, shape.table))
        xtypes.insert(ci.name.toLower(), ci.xtype);
    // Adds one column unless it is already taken. The first row for a column wins, and the list's
    // own set is read before the user's, so a column named in both keeps the caption, alignment
    // and width of the list's set.
    const auto add = [&](const QString &fld, const QString &caption, int align, int width, bool user) {
        const QString key = shape.spelling(fld.trimmed());
        // A column the table no longer has (dropped elsewhere) is not shown.
        if (key.isEmpty() || taken.contains(key.toLower()) || !xtypes.contains(key.toLower()))
            return;
        ListColumn c;
        c.key = key;
        c.caption = caption;
        c.align = align;
        c.width = std::max(0, width);
        // Columns from the user's set get no lookup even when they are foreign keys; they show the
        // stored value by its type.
        c.lookup = user ? 0 : shape.lookupIndexOf(key);
        const int xtype = xtypes.value(key.toLower(), -1);
        c.kind = c.lookup ? int(bmSheet::KindLookup) : KindOf(shape, key, xtype);
        // The integer columns take whole numbers their type holds; the sex
        // column 0 (male) or 1 (female).
        c.integer = isIntegerColumnType(xtype);
        const QPair<qint64, qint64> range =
            key.compare(QLatin1String("Gioitinh"), Qt::CaseInsensitive) == 0 ? QPair<qint64, qint64>(0, 1) : integerRange(xtype);
        c.low = range.first;
        c.high = range.second;
        taken.insert(key.toLower());
        out << c;
    };
    // Rows are read first: the catalogue questions below are queries of their own.
    struct SetRow {
        QString fld, caption;
        int align, width;
        bool user;
    };
    QVector<SetRow> rows;
    // Makes the row callback for either set. It reads by position, so both queries must select the
    // name, caption, alignment and width in this order.
    const auto read = [&rows](bool user) {
        return [&rows, user](const QSqlQuery &q) {
            rows.append({q.value(0).toString().trimmed(), db::Value(q.value(1)).toString(),
                         columnalign::FromAlign(q.value(2)), q.value(3).toInt(), user});
        };
    };
    // The set names come from the list's own shape, never from the user.
    if (db::isIdentifier(shape.set) && gConnection.tableExists(shape.set))
        gConnection.forEach(QStringLiteral("SELECT FldName, TenCot, Align, Width FROM %1 WHERE TblName = ? AND Show = 1 "
                                           "ORDER BY STT, ID")
                                .arg(shape.set),
                            {shape.table}, read(false));
    if (db::isIdentifier(shape.userSet) && gConnection.tableExists(shape.userSet))
        gConnection.forEach(QStringLiteral("SELECT FldName, Tencot, Align, Width FROM %1 WHERE Show = 1 ORDER BY TT").arg(shape.userSet),
                            {}, read(true));
    for (const SetRow &r : std::as_const(rows)) {
        if (r.user) {
            // A user column needs a valid identifier that KiemtraCotSys accepts, whereas a column
            // of the list's own set must be one of shape.fields.
            if (db::isIdentifier(r.fld) && modGlobal::KiemtraCotSys(shape.table, r.fld))
                add(r.fld, r.caption, r.align, r.width, true);
            continue;
        }
        bool listed = false;
        for (const QString &f : shape.fields)
            listed = listed || f.compare(r.fld, Qt::CaseInsensitive) == 0;
        if (listed)
            add(r.fld, r.caption, r.align, r.width, false);
    }
    // Rows are addressed by their code: it leads the columns, hidden when the set does not show it.
    const auto code =
        std::find_if(out.begin(), out.end(), [&shape](const ListColumn &c) { return c.key == shape.codeKey; });
    if (code == out.end()) {
        ListColumn c;
        c.key = shape.codeKey;
        c.caption = QStringLiteral("ID");
        c.kind = bmSheet::KindFixedText;
        out.prepend(c);
    } else if (code != out.begin()) {
        // Copied before the erase, which invalidates the iterator it is read from.
        const ListColumn c = *code;
        out.erase(code);
        out.prepend(c);
    }
    return out;
}

// Appends one text and one data entry for each column, blank ones included, so both lists stay
// parallel to columns. The first argument is the query position of the first cell, which lets a
// caller select other values ahead of them.
void ReadCells(const QSqlQuery &q, int first, const QVector<bool> &dates, const QVector<ListColumn> &columns,
               const QVector<LookupItems> &lookups, QStringList &texts, QStringList &datas)
{
    texts.reserve(columns.size());
    datas.reserve(columns.size());
    for (int i = 0; i < columns.size(); ++i) {
        const QVariant v = db::Connection::readValue(q, first + i, dates);
        const ListColumn &c = columns.at(i);
        QString text, code;
        if (!v.isNull()) {
            if (c.lookup > 0 && c.lookup <= lookups.size()) {
                code = db::Value(v).toString();
                text = lookups.at(c.lookup - 1).nameOf(code);
                // A code that the lookup has no name for leaves both text and code empty.
                // FirstUnknownName therefore sees a blank cell and not a mistyped name.
                if (text.isEmpty())
                    code.clear();
            } else if (c.kind == bmSheet::KindCheck || c.kind == bmSheet::KindFixedCheck) {
                text = db::Value(v).toBool() ? QStringLiteral("1") : QStringLiteral("0");
            } else if (c.kind == bmSheet::KindDate || c.kind == bmSheet::KindFixedDate) {
                text = DateValueText(v);
            } else {
                text = db::Value(v).toString();
            }
        }
        texts << text;
        datas << code;
    }
}

// Asks CellValue about an empty cell of each column and keeps the columns it does not skip, so the
// rule about which kinds are stored lives in one place.
QStringList SavedKeys(const QVector<ListColumn> &columns, const QStringList &kept)
{
    QStringList keys;
    for (const ListColumn &c : columns) {
        bool skip = false;
        CellValue(c, QString(), QString(), &skip);
        if (!skip && !kept.contains(c.key, Qt::CaseInsensitive))
            keys << c.key;
    }
    return keys;
}

// Builds the callbacks that gridsave runs later. They capture their data by value because they
// outlive this call, so later changes to the caller's columns or lookups do not reach them.
gridsave::Table SaveTable(const ListSave &s, const QString &staleText)
{
    // The code column is left out of the saved fields because it addresses the row in the UPDATE
    // and is not itself edited.
    const QStringList keys = SavedKeys(s.columns, s.kept + QStringList{s.shape.codeKey});
    // Built in the order of keys, so index i means the same column in t.fields, in saved and in
    // each row's shown and values. The callbacks below depend on this.
    QVector<ListColumn> saved;
    for (const QString &k : keys)
        for (const ListColumn &c : s.columns)
            if (c.key == k)
                saved << c;
    gridsave::Table t;
    t.fields = keys;
    t.staleText = staleText;
    const QString table = s.shape.table, code = s.shape.codeKey;
    t.tables = QStringList{table};
    t.person = persons::kindOfTable(table);
    t.lock = [table, code](const QVector<gridsave::Row> &rows) {
        QStringList codes;
        for (const gridsave::Row &r : rows)
            if (!r.added)
                codes << r.key.value(0);
        db::dialect::lockRows(gConnection, table, code, codes);
    };
    // An added row's code is only proposed: the insert makes it afresh when taken.
    t.read = [table, code, saved, lookups = s.lookups](const QVector<gridsave::Row> &rows) {
        QHash<QString, QStringList> out;
        QStringList codes;
        for (const gridsave::Row &r : rows)
            if (!r.added)
                codes << r.key.value(0);
        // With only added rows there is nothing stored to compare with, so no query is made.
        if (codes.isEmpty())
            return out;
        QString select = QStringLiteral("SELECT %1").arg(code);
        for (const ListColumn &c : saved)
            select += QStringLiteral(", ") + db::checkedColumn(gConnection, table, c.key);
        db::Params p;
        QVector<bool> dates;
        gConnection.forEach(select + QStringLiteral(" FROM %1 WHERE %2").arg(table, db::codelist::in(gConnection, code, codes, p)), p,
                            [&](const QSqlQuery &q) {
                                // Found once from the first row and reused, since the columns of a
                                // result stay the same from row to row.
                                if (dates.isEmpty())
                                    dates = db::Connection::dateColumns(q);
                                QStringList texts, datas, values;
                                ReadCells(q, 1, dates, saved, lookups, texts, datas);
                                // A lookup is represented by its code and other kinds by their
                                // shown text. This matches how the write callback uses a row's
                                // values, where a lookup's code is taken from.
                                for (int i = 0; i < saved.size(); ++i)
                                    values << (saved.at(i).kind == bmSheet::KindLookup ? datas.at(i) : texts.at(i));
                                out.insert(gridsave::idOf({db::Value(q.value(0)).toString()}), values);
                            });
        return out;
    };
    // Before any write: a value typed into a column that cannot hold it.
    t.check = [saved](const QVector<gridsave::Row> &rows) {
        for (const gridsave::Row &r : rows)
            for (int i = 0; i < saved.size(); ++i) {
                // Untouched cells of a stored row are not examined, so an old value that would be
                // refused today does not stop the user from saving another column. Added rows are
                // checked in full.
                if (!r.added && !r.changed(i))
                    continue;
                const QString problem = ValueProblem(saved.at(i), r.shown.value(i));
                if (!problem.isEmpty())
                    throw gridsave::Refused(QStringLiteral("%1: cột \"%2\" %3, không nhận \"%4\". Dữ liệu chưa được lưu.")
                                                .arg(r.name, saved.at(i).caption, problem, r.shown.value(i).trimmed()));
            }
    };
    t.write = [table, code, saved, insert = s.insert, written = s.written](gridsave::Row &r) {
        QStringList names;
        db::Params values;
        for (int i = 0; i < saved.size(); ++i) {
            // Only changed cells of a stored row go into the UPDATE, which leaves its other
            // columns as they are in the database.
            if (!r.added && !r.changed(i))
                continue;
            bool skip = false;
            const QVariant v = CellValue(saved.at(i), r.shown.value(i), r.values.at(i), &skip);
            if (skip)
                continue;
            names << db::checkedColumn(gConnection, table, saved.at(i).key);
            values << v;
        }
        if (r.added) {
            insert(r, names, values);
        } else if (!names.isEmpty()) {
            // The key is bound last because its mark follows those of the SET list: two changed
            // cells give "SET A = ?, B = ? WHERE code = ?" with three values. When no column
            // remains to be written, no statement is run.
            gConnection.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, SetList(names), code), values + db::Params{r.key.value(0)});
        }
        // Called after inserts and updates alike, also when a stored row needed no UPDATE.
        if (written)
            written(r);
    };
    return t;
}

// Returns the end of a sentence that the check callback completes with the row name, caption and
// typed text, or an empty string when the value is acceptable. Blank cells pass for every kind.
QString ValueProblem(const ListColumn &column, const QString &cellText)
{
    const QString text = cellText.trimmed();
    if (text.isEmpty())
        return {};
    switch (column.kind) {
    case bmSheet::KindCheck:
        return celltext::isNumeric(text) ? QString() : QStringLiteral("chỉ nhận 0 hoặc 1");
    case bmSheet::KindDate:
        return celltext::isDate(text) ? QString() : QStringLiteral("chỉ nhận ngày dạng dd/mm/yyyy");
    case bmSheet::KindNumber: {
        if (!celltext::isNumeric(text))
            return QStringLiteral("chỉ nhận số");
        if (!column.integer)
            return {};
        const double v = celltext::leadingNumber(text);
        // A fraction fails as well as a number outside the range: with limits 0 to 255, both 12.5
        // and 256 are refused while 255 passes.
        if (v != std::floor(v) || v < double(column.low) || v > double(column.high))
            return QStringLiteral("chỉ nhận số nguyên từ %1 đến %2").arg(column.low).arg(column.high);
        return {};
    }
    default:
        return {};
    }
}

// Gives the value to bind for a cell. A null result and skip mean different things: null clears
// the column, while skip leaves the column out of the statement.
QVariant CellValue(const ListColumn &column, const QString &cellText, const QString &data, bool *skip)
{
    *skip = false;
    const QString text = cellText.trimmed();
    switch (column.kind) {
    case bmSheet::KindFixedNumber:
    case bmSheet::KindFixedDate:
    case bmSheet::KindFixedCheck:
        *skip = true;
        return {};
    case bmSheet::KindCheck: {
        const double v = LeadingNumber(text);
        return column.integer ? QVariant(qint64(std::llround(v))) : QVariant(v);
    }
    case bmSheet::KindLookup:
        // What is stored is the code held in data, not the name on the screen; a cell without a
        // code stores null.
        return data.isEmpty() ? QVariant() : QVariant(data);
    case bmSheet::KindNumber: {
        if (text.isEmpty())
            return {};
        const double v = celltext::leadingNumber(text);
        return column.integer ? QVariant(qint64(std::llround(v))) : QVariant(v);
    }
    case bmSheet::KindDate: {
        if (text.isEmpty())
            return {};
        const QDateTime d = CellDate(text);
        // Text that does not parse is passed on as typed. In a save through SaveTable,
        // ValueProblem has already examined the cell.
        return d.isValid() ? QVariant(d) : QVariant(text);
    }
    default:
        if (text.isEmpty())
            return {};
        // A birth date kept as text is stored in one form.
        if (column.key.compare(QLatin1String("Ngaysinh2"), Qt::CaseInsensitive) == 0) {
            // A text read as 5 March 1990 is stored as 05/03/1990, and text that is not a date is
            // kept as typed, because this column may hold either.
            const QDateTime d = CellDate(text);
            if (d.isValid())
                return d.date().toString(QStringLiteral("dd/MM/yyyy"));
        }
        return text;
    }
}

// Begins with one mark and adds another for each further column, so columns must name at least
// one; three columns give "?, ?, ?". Names enter the SQL text as they are and have to be checked
// identifiers by then.
QString InsertSql(const QString &table, const QStringList &columns, const QString &returning)
{
    QString marks = QStringLiteral("?");
    for (int i = 1; i < columns.size(); ++i)
        marks += QStringLiteral(", ?");
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QStringLiteral(", ")), marks);
    if (!returning.isEmpty())
        sql += QStringLiteral(" RETURNING ") + returning;
    return sql;
}

// The marks follow the order of columns, so values must be bound in that order. An empty list
// gives an empty string, which would not form a valid UPDATE.
QString SetList(const QStringList &columns)
{
    QStringList sets;
    for (const QString &c : columns)
        sets << c + QStringLiteral(" = ?");
    return sets.join(QStringLiteral(", "));
}

// Checks rows first to last and stops at the first problem, giving its row, column and message.
// Required names and numbers are tested before the types of the row's other cells.
CheckResult CheckRows(const ListShape &shape, const QVector<ListColumn> &columns, const QVector<EditRow> &rows, int first,
                      int last, const QString &duplicateNumber)
{
    CheckResult result;
    int holot = -1, ten = -1, maso = -1;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).key == QLatin1String("Holot"))
            holot = i;
        else if (columns.at(i).key == QLatin1String("Ten"))
            ten = i;
        else if (columns.at(i).key == QLatin1String("Maso"))
            maso = i;
    }
    // Who holds the list's numbers in the database, read at once.
    QHash<QString, QStringList> holders;
    if (maso >= 0) {
        QStringList numbers;
        for (int r = first; r <= last && r < rows.size(); ++r) {
            const QString n = rows.at(r).texts.value(maso).trimmed();
            if (!n.isEmpty())
                numbers << n;
        }
        if (!numbers.isEmpty()) {
            db::Params p;
            const QString in = db::codelist::in(gConnection, QStringLiteral("Maso"), numbers, p);
            const QString table = db::checkedTable(gConnection, shape.table);
            const QString key = db::checkedColumn(gConnection, table, shape.codeKey);
            // A number can have several holders in the table, so each lower-case number keeps a
            // list of record codes.
            gConnection.forEach(QStringLiteral("SELECT Maso, %1 FROM %2 WHERE %3").arg(key, table, in), p,
                                [&](const QSqlQuery &q) { holders[q.value(0).toString().toLower()] << q.value(1).toString(); });
        }
    }
    QHash<QString, int> seen; // number -> first row of the list holding it
    // Rows above the checked range are entered beforehand, so checking row 5 alone still finds a
    // number already used in rows 0 to 4. Blank numbers are not entered and never clash.
    if (maso >= 0)
        for (int r = 0; r < first && r < rows.size(); ++r) {
            const QString n = rows.at(r).texts.value(maso).trimmed().toLower();
            if (!n.isEmpty() && !seen.contains(n))
                seen.insert(n, r);
        }
    const auto fail = [&](int row, int col, const QString &message) {
        result.row = row;
        result.col = col;
        result.message = message;
        return result;
    };
    for (int r = first; r <= last && r < rows.size(); ++r) {
        const EditRow &row = rows.at(r);
        if (holot >= 0 && row.texts.value(holot).trimmed().isEmpty())
            return fail(r, holot, QStringLiteral("Họ lót không được rỗng."));
        if (ten >= 0 && row.texts.value(ten).trimmed().isEmpty())
            return fail(r, ten, QStringLiteral("Tên không được rỗng."));
        if (maso >= 0) {
            const QString n = row.texts.value(maso).trimmed();
            if (!n.isEmpty()) {
                const QString key = n.toLower();
                bool held = seen.contains(key);
                // A stored row whose number is unchanged since loading is not held against the
                // database, so a duplicate that already existed does not block other edits. A
                // clash inside the list still counts, since seen is asked separately.
                const bool asLoaded = !row.isNew && row.loadedNumber && row.loadedNumber->trimmed() == n;
                // For a new row any holder is a clash; for a stored row only a holder with a
                // different code is, as it would otherwise clash with itself.
                for (const QString &other : holders.value(key))
                    held = held || (!asLoaded && (row.isNew || other.compare(row.code, Qt::CaseInsensitive) != 0));
                if (held)
                    return fail(r, maso, duplicateNumber);
                seen.insert(key, r);
            }
        }
        for (int c = 0; c < columns.size(); ++c) {
            const QString text = row.texts.value(c).trimmed();
            if (text.isEmpty())
                continue;
            // A type error is reported with column -1, so the caller learns the row but not the
            // cell.
            if (columns.at(c).kind == bmSheet::KindNumber && !celltext::isNumeric(text))
                return fail(r, -1, QStringLiteral("Dữ liệu không phải là kiểu số."));
            if (columns.at(c).kind == bmSheet::KindDate && !celltext::isDate(text))
                return fail(r, -1, QStringLiteral("Dữ liệu không phải là kiểu ngày tháng."));
        }
    }
    return result;
}

// Text in a lookup cell with no code beside it is a name that was not matched. The search runs row
// by row and gives {-1, -1} when every such cell is blank or has its code.
QPair<int, int> FirstUnknownName(const QVector<ListColumn> &columns, const QVector<EditRow> &rows)
{
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < columns.size(); ++c)
            if (columns.at(c).kind == bmSheet::KindLookup && !rows.at(r).texts.value(c).trimmed().isEmpty()
                && rows.at(r).datas.value(c).isEmpty())
                return {r, c};
    return {-1, -1};
}

// Compares in lower case on both sides but returns the codes in the caller's spelling and order; a
// code passed twice is returned twice if missing. Table and key go into the SQL text as given, so
// they must be known identifiers.
QStringList MissingCodes(const QString &table, const QString &key, const QStringList &codes)
{
    if (codes.isEmpty())
        return {};
    db::Params p;
    const QString in = db::codelist::in(gConnection, key, codes, p);
    QSet<QString> stored;
    gConnection.forEach(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(key, table, in), p,
                        [&](const QSqlQuery &q) { stored.insert(q.value(0).toString().toLower()); });
    QStringList missing;
    for (const QString &c : codes)
        if (!stored.contains(c.toLower()))
            missing << c;
    return missing;
}

} // namespace listcols
