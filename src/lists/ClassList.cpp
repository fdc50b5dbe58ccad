/*
 * Compiles the choices made for a printed class list into bound SQL and turns the answer into rows
 * of text. The column set is read from TabCfg through readRow, and the same SetRow then serves
 * printing, conditions, sorting and the saving of the dialog's choices. LoadRows works in stages:
 * it resolves the columns to cells and look-up maps, builds the filter and the order, reads the
 * parents when they are printed, and queries Sinhvien. Column names are checked against the
 * database catalogue, while typed values travel as parameters. Parameters are positional, so they
 * must be added in the order of their marks.
 */
#include "lists/ClassList.h"

#include "lists/Conditions.h"
#include "lists/RecordList.h"
#include "shared/Globals.h"
#include "shared/ListColumns.h"
#include "shared/db/Catalogue.h"
#include "shared/db/Dialect.h"
#include "shared/db/Value.h"
#include "shared/modDeclares.h"
#include "shared/modDocso.h"
#include "students/StudentList.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace classlist {

namespace {

const QString kSinhvien = QStringLiteral("Sinhvien");
// The text ends in N so that PrintCondition::text() can put the quoted value straight after it.
// For SQL it is only a token: condPredicate recognises it and writes its own LIKE.
const QString kLike = QStringLiteral("Like N");

// Only the first text is trimmed, so b must come without outer spaces.
bool same(const QString &a, const char *b)
{
    return a.trimmed().compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The catalogues a column row may name, with the student column that holds
// the code and the catalogue's name column.
struct Catalogue {
    const char *table, *key, *name;
};
// The middle name serves twice in LoadRows: it is the code column selected from Sinhvien and the
// key column by which loadMap reads the catalogue itself.
const Catalogue kCatalogues[] = {{"Dantoc", "MaDT", "Dantoc"},  {"Tongiao", "MaTG", "Tongiao"},  {"Khuvuc", "MaKV", "Khuvuc"},
                                 {"DTCS", "MaDTCS", "DTCS"},    {"Chinhsach", "MaDCS", "TenDCS"}};

// Null means that the name is none of the listed catalogues, which lets LoadRows go on to its next
// case.
const Catalogue *catalogueOf(const QString &table)
{
    for (const Catalogue &c : kCatalogues)
        if (same(table, c.table))
            return &c;
    return nullptr;
}

// The family fields: the relation and the family table's column.
struct FamilyField {
    const char *field, *relation, *column;
};
// The order matters: LoadRows keeps the position here in Cell::family and uses it as the index
// into a student's four parent texts. Hotencha is 0, Hotenme 1, Nghenghiepcha 2 and Nghenghiepme
// 3, so a change here needs the same change where those texts are filled.
const FamilyField kFamily[] = {{"Hotencha", "BO", "Hoten"},
                               {"Hotenme", "ME", "Hoten"},
                               {"Nghenghiepcha", "BO", "Nghenghiep"},
                               {"Nghenghiepme", "ME", "Nghenghiep"}};

// Reads by position, so the indexes 0 to 8 must follow the order of kRowColumns. Table and field
// names are trimmed because they are compared later; the two titles keep their spaces.
SetRow readRow(const QSqlQuery &q)
{
    SetRow r;
    r.id = q.value(0).toLongLong();
    r.tblName = db::Value(q.value(1)).toString().trimmed();
    r.fldName = db::Value(q.value(2)).toString().trimmed();
    r.tencot = db::Value(q.value(3)).toString();
    r.tengoi = db::Value(q.value(4)).toString();
    r.type = q.value(5).toInt();
    r.inDs = db::Value(q.value(6)).toBool();
    r.wdth = q.value(7).toInt();
    r.algn = q.value(8).toInt();
    return r;
}

const QString kRowColumns = QStringLiteral("ID, TblName, FldName, TenCot, Tengoi, Type, InDS, Wdth, Algn");

// Keys are lower case, so callers must lower a name before looking it up. A missing name gives 0
// through value(), which conditions::KindOfXtype takes as text.
QHash<QString, int> studentXtypes()
{
    QHash<QString, int> x;
    for (const db::ColumnInfo &ci : db::columnsOf(gConnection, kSinhvien))
        x.insert(ci.name.toLower(), ci.xtype);
    return x;
}

// The offered row of a condition or sort, matched by ID and column name.
const SetRow *offeredRow(const QVector<SetRow> &offered, qint64 id, const QString &fld)
{
    // ID and name must both match: the ID alone would accept a choice whose row now stands for
    // another field. The pointer leads into the caller's vector, which must outlive it unchanged.
    for (const SetRow &r : offered)
        if (r.id == id && r.fldName.compare(fld, Qt::CaseInsensitive) == 0)
            return &r;
    throw db::DbError(QStringLiteral("Cột %1 không có trong danh sách cột của danh sách lớp.").arg(fld));
}

// Builds one test and appends its one value to params, so calls must follow the order in which the
// tests are joined. The operators allowed come from the offered row's type, not from the type the
// condition carries, while the form of the value comes from the column's real kind.
QString condPredicate(const PrintCondition &c, const SetRow &row, int columnKind, db::Params &params)
{
    const QString col = QStringLiteral("Sinhvien.") + db::checkedColumn(gConnection, kSinhvien, row.fldName);
    if (!Operators(row.type).contains(c.op))
        throw db::DbError(QStringLiteral("Phép toán không hợp lệ: %1").arg(c.op));
    if (c.op == kLike) {
        // approx puts a wildcard on both sides or on neither: with it, An also finds Lan Anh.
        params << db::dialect::likePattern(c.value, c.approx, c.approx);
        return QStringLiteral("(%1 LIKE %2 ESCAPE '\\')").arg(col, db::dialect::codeParameter(gConnection));
    }
    switch (columnKind) {
    case conditions::KindNumber:
        params << LeadingNumber(c.value);
        return QStringLiteral("(%1 %2 ?)").arg(col, c.op);
    case conditions::KindDate: {
        const QDateTime d = listcols::CellDate(c.value);
        if (!d.isValid())
            throw db::DbError(QStringLiteral("Ngày không hợp lệ: %1").arg(c.value));
        // The time is cut to midnight, so a condition on 05/09/2001 compares with 05/09/2001
        // 00:00.
        params << QDateTime(d.date(), QTime(0, 0));
        return QStringLiteral("(%1 %2 ?)").arg(col, c.op);
    }
    default:
        // A text column may still be marked as type 1. The number read from the value is then sent
        // as text, because the column holds text; other values go as typed.
        params << (row.type == 1 ? QVariant(QString::fromLatin1(QByteArray::number(LeadingNumber(c.value)))) : QVariant(c.value));
        return QStringLiteral("(%1 %2 %3)").arg(col, c.op, db::dialect::codeParameter(gConnection));
    }
}

} // namespace

// ID breaks ties in STT, so rows with the same place come in the same order at each load.
QVector<SetRow> LoadSet()
{
    QVector<SetRow> out;
    gConnection.forEach(QStringLiteral("SELECT %1 FROM TabCfg ORDER BY STT, ID").arg(kRowColumns), {},
                        [&out](const QSqlQuery &q) { out << readRow(q); });
    return out;
}

QVector<SetRow> PrintedColumns()
{
    QVector<SetRow> out;
    gConnection.forEach(QStringLiteral("SELECT %1 FROM TabCfg WHERE InDS = 1 ORDER BY STT, ID").arg(kRowColumns), {},
                        [&out](const QSqlQuery &q) { out << readRow(q); });
    return out;
}

// A TabCfg row whose column is gone from Sinhvien is dropped without a message. A condition or
// sort that still names it is then refused by offeredRow.
QVector<SetRow> Offered()
{
    const QHash<QString, int> xtypes = studentXtypes();
    QVector<SetRow> out;
    gConnection.forEach(QStringLiteral("SELECT %1 FROM TabCfg WHERE TblName = %2 ORDER BY ID")
                            .arg(kRowColumns, db::dialect::codeParameter(gConnection)),
                        {QStringLiteral("SinhVien")}, [&](const QSqlQuery &q) {
                            SetRow r = readRow(q);
                            const auto it = xtypes.constFind(r.fldName.toLower());
                            // Only columns the student table has are compared or sorted on.
                            if (it == xtypes.constEnd() || !db::isIdentifier(r.fldName))
                                return;
                            // Types 1 and 2 stay as stored; any other is worked out from the
                            // column. A type 0 row on a date column becomes 2, while on a text
                            // column it stays 0 and so gets only the Like operator.
                            if (r.type != 1 && r.type != 2) {
                                const int kind = conditions::KindOfXtype(*it);
                                r.type = kind == conditions::KindNumber ? 1 : kind == conditions::KindDate ? 2 : 0;
                            }
                            out << r;
                        });
    return out;
}

// Either right is enough. ChoicesTable names the same two, so a change of rights concerns both
// places.
bool MayStoreChoices()
{
    return modDeclares::CheckRight(QStringLiteral("QL_HS_SV_ADD")) || modDeclares::CheckRight(QStringLiteral("QL_HS_SV_EDT"));
}

// Each show function turns a database value into the text that is compared, and each store
// function turns a text back for writing. The shown form must equal what StoreChoices builds, or
// an untouched row would look changed.
gridsave::Table ChoicesTable()
{
    const auto number = [](const QVariant &v) { return QString::number(db::Value(v).toInt()); };
    const auto stored = [](const QString &value, const gridsave::Row &) { return QVariant(value.toInt()); };
    gridsave::Column inDs(QStringLiteral("InDS")), name(QStringLiteral("Tengoi")), width(QStringLiteral("Wdth")),
        align(QStringLiteral("Algn")), order(QStringLiteral("STT"));
    inDs.show = [](const QVariant &v) { return db::Value(v).toBool() ? QStringLiteral("1") : QStringLiteral("0"); };
    name.show = [](const QVariant &v) { return db::Value(v).toString(); };
    name.store = [](const QString &value, const gridsave::Row &) { return QVariant(value); };
    width.show = align.show = order.show = number;
    inDs.store = width.store = align.store = order.store = stored;
    gridsave::Columns c;
    c.table = QStringLiteral("TabCfg");
    c.keys = QStringList{QStringLiteral("ID")};
    // StoreChoices fills its five texts by position in this order, so the two lists must change
    // together.
    c.columns = {inDs, name, width, align, order};
    c.lockTable = c.table;
    c.lockKey = QStringLiteral("ID");
    gridsave::Table t = gridsave::columnsTable(
        c, QStringLiteral("Cột %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Chưa lưu các cột đã chọn; hãy mở lại cửa sổ."));
    t.rights = QStringList{QStringLiteral("QL_HS_SV_ADD"), QStringLiteral("QL_HS_SV_EDT")};
    return t;
}

// With no stored row among the given ones there is nothing to ask for, and an empty map is
// returned without a read.
QHash<QString, QStringList> StoredChoices(const QVector<SetRow> &rows)
{
    QVector<gridsave::Row> keys;
    for (const SetRow &r : rows)
        if (!r.blank()) {
            gridsave::Row k;
            k.key = QStringList{QString::number(r.id)};
            keys << k;
        }
    return keys.isEmpty() ? QHash<QString, QStringList>{} : ChoicesTable().read(keys);
}

// Blank rows are skipped but still take up a position. With no places given, the rows A, blank, B
// store A as 1 and B as 3.
void StoreChoices(const QVector<SetRow> &rowsInOrder, const QVector<int> &places, const QHash<QString, QStringList> &loaded)
{
    QVector<gridsave::Row> rows;
    for (int i = 0; i < rowsInOrder.size(); ++i) {
        const SetRow &r = rowsInOrder.at(i);
        if (r.blank())
            continue;
        gridsave::Row row;
        row.gridRow = places.value(i, i + 1);
        row.key = QStringList{QString::number(r.id)};
        row.name = QStringLiteral("\"%1\"").arg(r.tengoi);
        // A row not found in loaded gets five empty texts. Its own texts are never all empty, as
        // InDS is 1 or 0, so it is handed to the save rather than passed over.
        row.loaded = loaded.value(row.id(), QStringList(5, QString()));
        row.values = row.shown = QStringList{r.inDs ? QStringLiteral("1") : QStringLiteral("0"), r.tengoi, QString::number(r.wdth),
                                             QString::number(r.algn), QString::number(places.value(i, i + 1))};
        // Only the columns whose choices changed are written.
        if (row.values != row.loaded)
            rows << row;
    }
    gridsave::save(ChoicesTable(), rows);
}

// Types other than 0 get the six comparisons. condPredicate writes an accepted comparison into the
// statement as it stands, so each text here must be valid SQL.
QStringList Operators(int type)
{
    if (type == 0)
        return {kLike};
    return {QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral("="), QStringLiteral("<>")};
}

// For display only, as LoadRows compiles from the fields and not from this text. The connector
// And, the field Hoten, the operator Like N and the value An with approx give And Hoten Like
// N'%An%'.
QString PrintCondition::text() const
{
    QString t;
    if (connector == Connector::And)
        t = QStringLiteral("And ");
    else if (connector == Connector::Or)
        t = QStringLiteral("Or ");
    t += fldName + QLatin1Char(' ') + op;
    switch (type) {
    case 1:
        // Shows the number read from the value rather than the typed text, with up to 15
        // significant digits.
        t += QString::number(LeadingNumber(value), 'g', 15);
        break;
    case 2:
        t += QLatin1Char('\'') + value + QLatin1Char('\'');
        break;
    case 0: {
        const QString w = approx ? QStringLiteral("%") : QString();
        t += QLatin1Char('\'') + w + value + w + QLatin1Char('\'');
        break;
    }
    default:
        break;
    }
    return t;
}

// An unreadable date is refused only where the column really is a date. A type 2 condition on a
// text column takes any value, since condPredicate then sends it as typed.
QString CheckCondition(const PrintCondition &c)
{
    if (!Operators(c.type).contains(c.op))
        return QStringLiteral("Phép toán không hợp lệ.");
    if (c.type == 2) {
        const QHash<QString, int> xtypes = studentXtypes();
        if (conditions::KindOfXtype(xtypes.value(c.fldName.toLower())) == conditions::KindDate && !listcols::CellDate(c.value).isValid())
            return QStringLiteral("Ngày không hợp lệ.");
    }
    return {};
}

// The stages depend on one another: cells hold positions in the select, so columns are resolved
// before the query is built, and the parents are read before the main query because its callback
// looks them up.
QVector<QStringList> LoadRows(const Request &request)
{
    recordlist::EnsureLookups();
    const QHash<QString, int> xtypes = studentXtypes();
    const QVector<SetRow> offered = Offered();

    // The student columns read: printed columns of the student table, and the
    // code columns of the catalogues printed.
    QStringList select{QStringLiteral("Sinhvien.MaSV")};
    QHash<QString, int> at; // lower-case column -> position in the select
    // Adds a column to the select once and returns its position, or -1 for a name that Sinhvien
    // lacks. Position 0 is the MaSV put there above, so the first column needed gets 1, and a
    // second request for it gets 1 again.
    const auto need = [&](const QString &column) {
        const QString lower = column.toLower();
        if (!xtypes.contains(lower) || !db::isIdentifier(column))
            return -1;
        if (!at.contains(lower)) {
            at.insert(lower, int(select.size()));
            select << QStringLiteral("Sinhvien.") + column;
        }
        return at.value(lower);
    };
    struct Cell {
        enum Kind { Blank, Value, Sex, Lookup, Family } kind = Blank;
        int column = -1;      // position in the select
        int lookup = -1;      // map of a look-up
        int family = -1;      // index into kFamily
        bool date = false;
    };
    QVector<Cell> cells;
    QVector<QHash<QString, QString>> maps; // lower-case code -> name
    QHash<QString, int> mapOf;             // table -> map
    // Reads a catalogue once per table and returns the index of its map. Codes are trimmed and
    // lowered here, and the look-up of a student's value must do the same to meet them.
    const auto loadMap = [&](const QString &table, const QString &key, const QString &name) {
        const QString id = table.toLower();
        if (!mapOf.contains(id)) {
            QHash<QString, QString> m;
            gConnection.forEach(QStringLiteral("SELECT %1, %2 FROM %3")
                                    .arg(db::checkedColumn(gConnection, table, key), db::checkedColumn(gConnection, table, name),
                                         db::checkedTable(gConnection, table)),
                                {}, [&m](const QSqlQuery &q) {
                                    m.insert(db::Value(q.value(0)).toString().trimmed().toLower(), db::Value(q.value(1)).toString());
                                });
            mapOf.insert(id, int(maps.size()));
            maps << m;
        }
        return mapOf.value(id);
    };
    bool family = false;
    // Each requested column yields exactly one cell. One that cannot be resolved stays Blank, so
    // the other texts keep their places under the printed titles.
    for (const SetRow &r : request.columns) {
        Cell c;
        if (r.blank()) {
            // A blank column prints nothing.
        } else if (same(r.tblName, "SinhVien")) {
            c.column = need(r.fldName);
            if (c.column >= 0) {
                const int xtype = xtypes.value(r.fldName.toLower());
                c.date = conditions::KindOfXtype(xtype) == conditions::KindDate;
                if (same(r.fldName, "Gioitinh")) {
                    c.kind = Cell::Sex;
                } else {
                    c.kind = Cell::Value;
                    // A coded column prints the name its code stands for.
                    for (int i = 0; i < gSoTruongSV && i < gDSTruongSV.size(); ++i)
                        if (gDSTruongSV.at(i).KeyColumn.compare(r.fldName, Qt::CaseInsensitive) == 0) {
                            c.kind = Cell::Lookup;
                            c.lookup = loadMap(gDSTruongSV.at(i).Table, gDSTruongSV.at(i).KeyColumn, gDSTruongSV.at(i).NameColumn);
                        }
                }
            }
        } else if (const Catalogue *cat = catalogueOf(r.tblName)) {
            c.column = need(QLatin1String(cat->key));
            if (c.column >= 0) {
                c.kind = Cell::Lookup;
                c.lookup = loadMap(QLatin1String(cat->table), QLatin1String(cat->key), QLatin1String(cat->name));
            }
        } else if (same(r.tblName, "QuanheGD")) {
            for (int f = 0; f < int(std::size(kFamily)); ++f)
                if (same(r.fldName, kFamily[f].field)) {
                    c.kind = Cell::Family;
                    c.family = f;
                    family = true;
                }
        }
        cells << c;
    }

    // Where: the scope by the code's prefix, the shown statuses, the conditions.
    db::Params params;
    // Student codes are matched by the start of the class code, and a shorter start covers a wider
    // group. For the class code ABCDEFGH, scope 0 matches ABCDEFGH, scope 1 ABCDEF and scope 2
    // ABC, each followed by anything.
    const int prefix = request.scope == 1 ? 6 : request.scope == 2 ? 3 : 8;
    QString where = db::dialect::likeLiteral(QStringLiteral("Sinhvien.MaSV"));
    params << db::dialect::likePattern(request.maL.left(prefix), false, true);
    QStringList marks;
    for (int s : studentlist::ShownStatuses()) {
        marks << QStringLiteral("?");
        params << s;
    }
    where += QStringLiteral(" AND Sinhvien.Tinhtrang IN (%1)").arg(marks.join(QStringLiteral(", ")));
    // Copied before the conditions are added, so the parents' query can repeat the scope with just
    // the values its marks need.
    const db::Params scopeParams = params;
    const QString scopeWhere = where;
    if (!request.conditions.isEmpty()) {
        QString conds;
        // The conditions are joined without inner brackets, so SQL binds AND before OR: A Or B And
        // C is read as A or (B and C). The outer brackets added afterwards keep an OR from
        // reaching past the class and status terms. The first connector is not used.
        for (int i = 0; i < request.conditions.size(); ++i) {
            const PrintCondition &c = request.conditions.at(i);
            const SetRow *row = offeredRow(offered, c.columnId, c.fldName);
            if (i > 0)
                conds += c.connector == Connector::Or ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
            conds += condPredicate(c, *row, conditions::KindOfXtype(xtypes.value(row->fldName.toLower())), params);
        }
        where += QStringLiteral(" AND (") + conds + QLatin1Char(')');
    }
    QStringList order;
    for (const SortKey &s : request.sorts) {
        const SetRow *row = offeredRow(offered, s.columnId, s.fldName);
        const QString col = QStringLiteral("Sinhvien.") + db::checkedColumn(gConnection, kSinhvien, row->fldName);
        // Text columns are ordered through the dialect's own expression, numbers and dates by
        // their plain value.
        const bool text = conditions::KindOfXtype(xtypes.value(row->fldName.toLower())) == conditions::KindText;
        order << (text ? db::dialect::orderText(gConnection, col) : col) + (s.desc ? QStringLiteral(" DESC") : QString());
    }
    // Within equal criteria the place in the class decides, whatever the class
    // (a major's or course year's list mixes its classes by place).
    order << QStringLiteral("Sinhvien.TT") << QStringLiteral("Sinhvien.MaSV");

    // The parents' rows of the students in scope, read once.
    QHash<QString, QStringList> parents; // lower-case MaSV -> father's, mother's name, father's, mother's occupation
    // Rows arrive by MaSV and TT, so the first one met for a relation has its lowest TT, and later
    // ones are dropped. Codes are lowered to match the key the main query looks up.
    if (family) {
        QSet<QString> seen; // the first row of each relation counts
        gConnection.forEach(QStringLiteral("SELECT Q.MaSV, Q.MaQH, Q.Hoten, Q.Nghenghiep FROM QuanheGD Q INNER JOIN Sinhvien "
                                           "ON Sinhvien.MaSV = Q.MaSV WHERE %1 AND Q.MaQH IN (?, ?) ORDER BY Q.MaSV, Q.TT")
                                .arg(scopeWhere),
                            scopeParams + db::Params{QStringLiteral("BO"), QStringLiteral("ME")}, [&](const QSqlQuery &q) {
                                const QString maSV = db::Value(q.value(0)).toString().toLower();
                                // The filter admits only BO and ME, so a row that is not the
                                // father's is the mother's.
                                const bool father = db::Value(q.value(1)).toString().trimmed().compare(QLatin1String("BO"), Qt::CaseInsensitive) == 0;
                                if (seen.contains(maSV + (father ? QStringLiteral("|BO") : QStringLiteral("|ME"))))
                                    return;
                                seen.insert(maSV + (father ? QStringLiteral("|BO") : QStringLiteral("|ME")));
                                QStringList &p = parents[maSV];
                                if (p.isEmpty())
                                    p = QStringList{QString(), QString(), QString(), QString()};
                                // These positions are the indexes of kFamily. Both parents share
                                // one list that starts with four empty texts, so a missing parent
                                // leaves blanks.
                                p[father ? 0 : 1] = db::Value(q.value(2)).toString();
                                p[father ? 2 : 3] = db::Value(q.value(3)).toString();
                            });
    }

    QVector<QStringList> rows;
    QVector<bool> dates;
    bool first = true;
    gConnection.forEach(QStringLiteral("SELECT %1 FROM Sinhvien WHERE %2 ORDER BY %3")
                            .arg(select.join(QStringLiteral(", ")), where, order.join(QStringLiteral(", "))),
                        params, [&](const QSqlQuery &q) {
                            // The date columns are the same for the whole result and need an open
                            // query, so they are worked out at the first row.
                            if (first) {
                                dates = db::Connection::dateColumns(q);
                                first = false;
                            }
                            const QString maSV = db::Value(q.value(0)).toString().toLower();
                            QStringList texts;
                            for (const Cell &c : std::as_const(cells)) {
                                QString t;
                                // Blank and Family cells have no column of their own; their -1
                                // must not reach readValue.
                                const QVariant v = c.column >= 0 ? db::Connection::readValue(q, c.column, dates) : QVariant();
                                switch (c.kind) {
                                case Cell::Value:
                                    if (!v.isNull())
                                        t = (c.date ? listcols::DateValueText(v) : db::Value(v).toString()).trimmed();
                                    break;
                                case Cell::Sex:
                                    // The column is headed "Nữ": it marks the women, as the lists' grids do.
                                    if (!v.isNull() && db::Value(v).toDouble() != 0)
                                        t = QStringLiteral("x");
                                    break;
                                case Cell::Lookup:
                                    // A code that the catalogue lacks prints as an empty text, not
                                    // as the code.
                                    if (!v.isNull())
                                        t = maps.at(c.lookup).value(db::Value(v).toString().trimmed().toLower());
                                    break;
                                case Cell::Family: {
                                    const auto it = parents.constFind(maSV);
                                    if (it != parents.constEnd())
                                        t = it->at(c.family);
                                    break;
                                }
                                case Cell::Blank:
                                    break;
                                }
                                // Added whatever the cell's kind, so a row has as many texts as
                                // the request has columns.
                                texts << t;
                            }
                            rows << texts;
                        });
    return rows;
}

} // namespace classlist
