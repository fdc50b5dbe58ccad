/*
 * Manages the extra columns an institution adds to Sinhvien or Giaovien together with the register
 * rows that describe them. A register name is first checked against a fixed list, and TableOf()
 * derives the data table from it. Load() reads the register and drops rows whose column is gone;
 * saveTable() supplies the lock, read and write steps that the grid save runs, and Delete() takes
 * the same table and adds a remove step. Save() and Delete() wrap the grid save in a schema
 * transaction, since a row may add, retype or drop a real column. Names and types are put into SQL
 * text, so they come from NextName(), Types() or a passed name check.
 */
#include "lists/UserColumns.h"

#include "shared/ColumnAlign.h"
#include "shared/Globals.h"
#include "shared/db/Catalogue.h"
#include "shared/db/CodeList.h"
#include "shared/db/DbError.h"
#include "shared/db/Dialect.h"
#include "shared/db/SchemaOps.h"
#include "shared/db/Value.h"
#include "shared/grid/CellText.h"
#include "shared/modDeclares.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

namespace usercolumns {

namespace {

const QString kSinhvien = QStringLiteral("Sinhvien");
const QString kGiaovien = QStringLiteral("Giaovien");

// The shared type items carry an empty column name; the name is set on a copy so that the list
// stays as it is.
db::ColumnDef named(const TypeItem &t, const QString &name)
{
    db::ColumnDef d = t.def;
    d.name = name;
    return d;
}

QString checkedRegister(const QString &reg)
{
    // Returns the constant's own spelling, not the caller's: "tabcfg2" comes back as "TabCfg2".
    // Callers build SQL from the result and compare it by exact case, and a table name cannot be
    // bound as a parameter.
    for (const char *known : {"TabCfg2", "TabCfgHV2", "TabCfgGV2"})
        if (reg.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return QLatin1String(known);
    throw db::DbError(QStringLiteral("Không có bảng cột mở rộng %1.").arg(reg));
}

// A type change keeps every value or is refused, on both engines alike
// (SQLite would keep a text it cannot convert in a number column).
void checkConvertible(db::Connection &c, const QString &table, const QString &name, const TypeItem &target)
{
    int current = 0;
    for (const db::ColumnInfo &ci : db::columnsOf(c, table))
        if (ci.name.compare(name, Qt::CaseInsensitive) == 0)
            current = ci.xtype;
    // An unchanged type code, or a target of 231, needs no look at the data. Otherwise the
    // distinct values are tested, so a long column with few different values is checked quickly.
    const int wanted = db::xtypeOf(target.kieu);
    if (current == wanted || wanted == 231)
        return;
    const bool fromNumber = current == 48 || current == 52 || current == 56 || current == 59 || current == 62
                            || current == 104 || current == 127;
    // Keeps the first value that fails, for the message; once it is set, the remaining records are
    // passed over.
    QString bad;
    c.forEach(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL").arg(name, table), {},
              [&](const QSqlQuery &q) {
                  if (!bad.isEmpty())
                      return;
                  const QString text = db::Value(q.value(0)).toString().trimmed();
                  bool ok = false;
                  switch (target.def.type) {
                  case db::ColumnType::Int: {
                      text.toLongLong(&ok);
                      if (!ok && fromNumber)
                          text.toDouble(&ok);
                      break;
                  }
                  case db::ColumnType::Real:
                      text.toDouble(&ok);
                      ok = ok && (fromNumber || current == 231);
                      break;
                  case db::ColumnType::DateTime:
                      // A number column is not turned into dates. Otherwise either reading is
                      // enough: a date as a cell shows it, or one the database layer can parse.
                      ok = !fromNumber && (celltext::isDate(text) || db::parseDateTime(text).isValid());
                      break;
                  case db::ColumnType::Bit:
                      // Just the texts 0 and 1 pass; "2" or "true" refuses the whole change.
                      ok = text == QLatin1String("0") || text == QLatin1String("1");
                      break;
                  default:
                      ok = true;
                  }
                  if (!ok)
                      bad = text;
              });
    // Thrown before the column is altered, because the caller runs this check ahead of
    // changeColumnType.
    if (!bad.isEmpty())
        throw db::DbError(QStringLiteral("Giá trị \"%1\" của cột %2 không đổi được sang kiểu %3.").arg(bad, name, target.label));
}

} // namespace

const QVector<TypeItem> &Types()
{
    // Built once and kept until the program ends, which is why TypeOf() may hand out pointers into
    // it.
    static const QVector<TypeItem> types{
        {QStringLiteral("Chuỗi"), QStringLiteral("nvarchar(250)"), db::col::text(QString(), 250)},
        {QStringLiteral("Số nguyên"), QStringLiteral("int"), db::col::integer(QString())},
        {QStringLiteral("Số thực"), QStringLiteral("real"), db::col::real(QString())},
        {QStringLiteral("Ngày"), QStringLiteral("datetime"), db::col::dateTime(QString())},
        {QStringLiteral("Chọn"), QStringLiteral("bit"), db::col::bit(QString())},
    };
    return types;
}

const TypeItem *TypeOf(const QString &kieu)
{
    // Blanks around the text and its case are ignored, so " INT " finds int. The length is part of
    // the name: nvarchar(100) matches nothing and gives nullptr.
    for (const TypeItem &t : Types())
        if (t.kieu.compare(kieu.trimmed(), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QString TypeLabel(const QString &kieu)
{
    const TypeItem *t = TypeOf(kieu);
    return t ? t->label : QString();
}

const QVector<AlignItem> &Alignments()
{
    static const QVector<AlignItem> items = [] {
        QVector<AlignItem> v;
        for (const QString &w : columnalign::Words())
            v.append({w, columnalign::FromWord(w)});
        return v;
    }();
    return items;
}

QString AlignLabel(int code)
{
    return columnalign::Word(code);
}

bool IsUserColumnName(const QString &name)
{
    // Exactly two digits: "fld07" passes, "Fld7" and "Fld100" do not. Code that puts a column name
    // into a DDL statement relies on this check.
    static const QRegularExpression re(QStringLiteral("^Fld[0-9]{2}$"), QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

QString RegisterName()
{
    const QString set = modDeclares::ReadIni(QStringLiteral("GLOBAL"), QStringLiteral("TabCfg"), QStringLiteral("TabCfg")).trimmed();
    return set.compare(QLatin1String("TabCfgHV"), Qt::CaseInsensitive) == 0 ? QStringLiteral("TabCfgHV2")
                                                                            : QStringLiteral("TabCfg2");
}

QVector<UserColumn> Load(const QString &reg)
{
    // From here on the list's own spelling is used, since the name goes into the query text.
    const QString table = checkedRegister(reg);
    // A column another workstation added or dropped since the last read is known.
    gConnection.refreshCatalogue(TableOf(table));
    // The records are collected first and filtered afterwards, so the column checks run once the
    // reading query is finished.
    QVector<UserColumn> rows;
    gConnection.forEach(QStringLiteral("SELECT FldName, Tencot, Kieu, Width, Align, Show, TT FROM %1 ORDER BY TT").arg(table), {},
                        [&rows](const QSqlQuery &q) {
                            UserColumn u;
                            // Trimmed because the name pattern leaves no room for blanks; a padded
                            // name would be filtered out below.
                            u.fldName = q.value(0).toString().trimmed();
                            u.tencot = db::Value(q.value(1)).toString();
                            u.kieu = db::Value(q.value(2)).toString();
                            u.width = q.value(3).toInt();
                            u.align = columnalign::FromAlign(q.value(4));
                            u.show = db::Value(q.value(5)).toBool();
                            u.tt = q.value(6).toInt();
                            rows << u;
                        });
    // Only the institution's own columns, and only those still in the table.
    const QString target = TableOf(table);
    QVector<UserColumn> out;
    for (const UserColumn &u : std::as_const(rows))
        if (IsUserColumnName(u.fldName) && db::schema::hasColumn(gConnection, target, u.fldName))
            out << u;
    return out;
}

QString NextName(const QStringList &existing)
{
    QSet<int> taken;
    // The name check comes first, so the last two characters are known to be digits. Columns such
    // as MaSV are passed over. With Fld01, Fld03 and MaSV present, taken is {1, 3} and the result
    // is Fld02.
    for (const QString &n : existing)
        if (IsUserColumnName(n))
            taken.insert(n.right(2).toInt());
    // The first free of Fld01 to Fld99, then Fld00.
    for (int n = 1; n <= 99; ++n)
        if (!taken.contains(n))
            return QStringLiteral("Fld%1").arg(n, 2, 10, QLatin1Char('0'));
    return taken.contains(0) ? QString() : QStringLiteral("Fld00");
}

QString TaoTenFldSV()
{
    // Looks at the table itself and not at the register, so a column whose register row is missing
    // still blocks its name.
    return NextName(gConnection.columns(kSinhvien));
}

QString TaoTenFldGV()
{
    return NextName(gConnection.columns(kGiaovien));
}

QString TableOf(const QString &reg)
{
    return checkedRegister(reg) == QLatin1String("TabCfgGV2") ? kGiaovien : kSinhvien;
}

gridsave::Table saveTable(const QString &reg)
{
    // Places in a row's values, in the order of t.fields. read() below must return its texts in
    // this order too, though its SELECT lists Width and Align before Show.
    enum { fTencot, fKieu, fShow, fWidth, fAlign, fTT };
    const QString table = checkedRegister(reg);
    const QString target = TableOf(table);
    gridsave::Table t;
    t.fields = QStringList{QStringLiteral("Tencot"), QStringLiteral("Kieu"), QStringLiteral("Show"),
                           QStringLiteral("Width"), QStringLiteral("Align"), QStringLiteral("TT")};
    t.tables = QStringList{table, target};
    t.staleText = QStringLiteral("Cột %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy mở lại danh sách cột rồi sửa lại.");
    // The register's rows are held while they are read again and written.
    t.lock = [table](const QVector<gridsave::Row> &rows) {
        // An added row has no stored row to hold yet, so it is left out here and in read().
        QStringList names;
        for (const gridsave::Row &r : rows)
            if (!r.added)
                names << r.key.value(0);
        db::dialect::lockRows(gConnection, table, QStringLiteral("FldName"), names);
    };
    t.read = [table](const QVector<gridsave::Row> &rows) {
        QHash<QString, QStringList> out;
        QStringList names;
        for (const gridsave::Row &r : rows)
            if (!r.added)
                names << r.key.value(0);
        // With nothing but added rows there is nothing stored to fetch, and no query is made for
        // an empty name list.
        if (names.isEmpty())
            return out;
        db::Params p;
        gConnection.forEach(QStringLiteral("SELECT FldName, Tencot, Kieu, Width, Align, Show, TT FROM %1 WHERE %2")
                                .arg(table, db::codelist::in(gConnection, QStringLiteral("FldName"), names, p)),
                            p, [&out](const QSqlQuery &q) {
                                // The values are brought to one written form, flags as 1 or 0 and
                                // numbers without padding, because they are compared as texts with
                                // what the editor loaded.
                                out.insert(gridsave::idOf({q.value(0).toString().trimmed()}),
                                           {db::Value(q.value(1)).toString(), db::Value(q.value(2)).toString(),
                                            db::Value(q.value(5)).toBool() ? QStringLiteral("1") : QStringLiteral("0"),
                                            QString::number(q.value(3).toInt()), QString::number(columnalign::FromAlign(q.value(4))),
                                            QString::number(q.value(6).toInt())});
                            });
        return out;
    };
    t.write = [table, target](gridsave::Row &r) {
        // Checked before anything is altered, so an unknown type stops the row with the table
        // untouched.
        const TypeItem *type = TypeOf(r.values.at(fKieu));
        if (!type)
            throw gridsave::Refused(QStringLiteral("Kiểu dữ liệu \"%1\" không hợp lệ.").arg(r.values.at(fKieu)));
        QString name = r.key.value(0);
        // A new column is made for an added row, and also when the row's key is no proper name or
        // its column no longer exists. The name list is asked again for each such row, after the
        // columns of earlier rows were added.
        if (r.added || !IsUserColumnName(name) || !db::schema::hasColumn(gConnection, target, name)) {
            name = NextName(gConnection.columns(target));
            if (name.isEmpty())
                throw gridsave::Refused(QStringLiteral("Đã dùng hết các tên cột từ Fld00 đến Fld99."));
            db::schema::addColumn(gConnection, target, named(*type, name));
        } else if (r.changed(fKieu)) {
            // The order matters: the values are tested while the column still has its old type.
            checkConvertible(gConnection, target, name, *type);
            db::schema::changeColumnType(gConnection, target, named(*type, name));
        }
        // One list serves both statements, so INSERT and UPDATE name the fields in the same order
        // with FldName last. Kieu is stored in the spelling of the type list, and any non-zero
        // Show becomes 1.
        const db::Params values{r.values.at(fTencot).trimmed(), int(celltext::leadingNumber(r.values.at(fWidth))), r.values.at(fAlign).toInt(),
                                celltext::leadingNumber(r.values.at(fShow)) != 0 ? 1 : 0, type->kieu, r.values.at(fTT).toInt(), name};
        // Asked of the register and not judged by r.added: a freshly named column may meet a
        // leftover register row of that name, which is then overwritten instead of doubled.
        if (gConnection.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE FldName = ?").arg(table), {name}).isNull())
            gConnection.exec(QStringLiteral("INSERT INTO %1 (Tencot, Width, Align, Show, Kieu, TT, FldName) VALUES (?, ?, ?, ?, ?, ?, ?)")
                                 .arg(table),
                             values);
        else
            gConnection.exec(QStringLiteral("UPDATE %1 SET Tencot = ?, Width = ?, Align = ?, Show = ?, Kieu = ?, TT = ? WHERE FldName = ?")
                                 .arg(table),
                             values);
        // Gives the caller's row the name its column received, so a later save of that row finds
        // it.
        r.key = QStringList{name};
    };
    return t;
}

void Delete(const QString &reg, const QVector<gridsave::Row> &rows)
{
    // Starting from the save's table brings along its lock and read steps, so a deletion is
    // checked against the stored rows just as a save is.
    gridsave::Table t = saveTable(reg);
    const QString table = checkedRegister(reg);
    const QString target = TableOf(table);
    t.staleText = QStringLiteral("Cột %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Chưa xóa cột nào; hãy mở lại danh sách cột.");
    // The right depends on the register: HT_DSMR_GV for TabCfgGV2, HT_DSMR_SV for the other two.
    t.rights = QStringList{table == QLatin1String("TabCfgGV2") ? QStringLiteral("HT_DSMR_GV") : QStringLiteral("HT_DSMR_SV")};
    t.remove = [table, target](const gridsave::Row &r) {
        const QString fldName = r.key.value(0);
        // The name is joined into the DROP COLUMN text below, so one outside the pattern is
        // refused. This also keeps a built-in column such as MaSV from being dropped.
        if (!IsUserColumnName(fldName))
            throw gridsave::Refused(QStringLiteral("%1 không phải là cột mở rộng.").arg(fldName));
        // A column that is already gone is no error; its register row is removed all the same.
        if (db::schema::hasColumn(gConnection, target, fldName))
            gConnection.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(target, fldName));
        gConnection.exec(QStringLiteral("DELETE FROM %1 WHERE FldName = ?").arg(table), {fldName});
    };
    // Every change of a register's columns runs in one schema transaction
    // (which the table's DDL needs) naming the tables it may change besides
    // those the grid save's own scope names.
    db::SchemaTransaction tx(gConnection, {table, target});
    gridsave::erase(t, rows);
    tx.commit();
}

void Save(const QString &reg, QVector<gridsave::Row> &rows)
{
    db::SchemaTransaction tx(gConnection, {});
    // rows is changed in place, as added rows get their new names as keys. If the save throws, the
    // commit below is not reached.
    gridsave::save(saveTable(reg), rows);
    tx.commit();
}

} // namespace usercolumns
