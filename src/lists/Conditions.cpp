/*
 * Keeps named sets of filter conditions on students, checks and stores them, and compiles them
 * into counts and lists of student codes. Load reads a set with a snapshot of its stored text,
 * Check settles what was typed, and Save compares the snapshot with the database before it
 * overwrites a set. Within a group one true condition is enough, while every group that has
 * conditions must hold. setTest builds this SQL for Compile and CountAlike, passing conditions
 * through checkedSource so that names are checked first. DisplaySql makes a separate readable
 * copy, which is stored but not run here.
 */
#include "lists/Conditions.h"

#include "lists/RecordList.h"
#include "shared/Globals.h"
#include "shared/ListColumns.h"
#include "shared/db/Catalogue.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "students/rptInThe.h"
#include "shared/grid/GridOrder.h"

#include <QHash>
#include <QLocale>
#include <QSqlQuery>

namespace conditions {

namespace {

const QString kSinhvien = QStringLiteral("Sinhvien");

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Gives 0 when the column is not found, which KindOfXtype counts as text.
int xtypeOf(const QString &table, const QString &column)
{
    for (const db::ColumnInfo &ci : db::columnsOf(gConnection, table))
        if (same(ci.name, column))
            return ci.xtype;
    return 0;
}

// The table and column a condition tests, as the catalogue and the foreign
// keys of Sinhvien allow them; throws DbError for anything else.
struct Source {
    QString table;  // checked table name
    QString column; // checked column name
    QString link;   // checked key column, "" for Sinhvien's own columns
    int kind = KindText;
};

// The kind comes from the database and not from c.kind, so a stored set is compared by the
// column's present type.
Source checkedSource(const Condition &c)
{
    Source s;
    // A student column must come without a link. With one, the condition has to match an entry of
    // the foreign-key list like any other.
    if (same(c.table.trimmed(), kSinhvien) && c.link.trimmed().isEmpty()) {
        s.table = kSinhvien;
    } else {
        recordlist::EnsureLookups();
        for (int i = 0; i < gSoTruongSV && i < gDSTruongSV.size(); ++i) {
            const TruongFK &fk = gDSTruongSV.at(i);
            if (same(fk.Table, c.table.trimmed()) && same(fk.KeyColumn, c.link.trimmed())) {
                s.table = db::checkedTable(gConnection, fk.Table);
                s.link = db::checkedColumn(gConnection, kSinhvien, fk.KeyColumn);
                // Only the check matters here, not the result: setTest joins on the same column
                // name at both ends, so the key must exist in the linked table as well as in
                // Sinhvien.
                db::checkedColumn(gConnection, s.table, s.link);
                break;
            }
        }
        if (s.table.isEmpty())
            throw db::DbError(QStringLiteral("Bảng %1 không được dùng trong điều kiện lọc.").arg(c.table));
    }
    s.column = db::checkedColumn(gConnection, s.table, c.column);
    s.kind = KindOfXtype(xtypeOf(s.table, s.column));
    return s;
}

// The C locale fixes the decimal sign whatever the workstation's settings: 7.5 is a number, 7,5 is
// not. Check and predicate both use this, so a value accepted at entry is read the same way when
// the query is built.
bool numberValue(const QString &text, double *v)
{
    bool ok = false;
    *v = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok;
}

// An empty text tells predicate that the operator is a text match or unknown.
QString comparison(int op)
{
    switch (op) {
    case OpEqual:
        return QStringLiteral("=");
    case OpGreater:
        return QStringLiteral(">");
    case OpGreaterEqual:
        return QStringLiteral(">=");
    case OpLess:
        return QStringLiteral("<");
    case OpLessEqual:
        return QStringLiteral("<=");
    case OpNotEqual:
        return QStringLiteral("<>");
    default:
        return {};
    }
}

// One condition as SQL over expr with its value appended to params.
QString predicate(const QString &expr, const Condition &c, int kind, db::Params &params)
{
    // Comparisons are settled wholly in the switch, where each case appends one value and writes
    // one mark for it. Only text matches and unknown operators get past it.
    const QString cmp = comparison(c.op);
    if (!cmp.isEmpty()) {
        switch (kind) {
        case KindNumber: {
            double v = 0;
            if (!numberValue(c.value, &v))
                throw db::DbError(QStringLiteral("Giá trị \"%1\" của cột %2 không phải là số.").arg(c.value, c.caption));
            params << v;
            return QStringLiteral("(%1 %2 ?)").arg(expr, cmp);
        }
        case KindDate: {
            const QDateTime d = listcols::CellDate(c.value);
            if (!d.isValid())
                throw db::DbError(QStringLiteral("Kiểu ngày tháng không hợp lệ."));
            params << QDateTime(d.date(), QTime(0, 0));
            return QStringLiteral("(%1 %2 ?)").arg(expr, cmp);
        }
        default:
            params << c.value;
            return QStringLiteral("(%1 %2 %3)").arg(expr, cmp, db::dialect::codeParameter(gConnection));
        }
    }
    // The text operators are tested as a range, so they must stay together in the enumeration,
    // from OpBegins to OpNotContains.
    if (c.op < OpBegins || c.op > OpNotContains)
        throw db::DbError(QStringLiteral("Phép toán không hợp lệ."));
    if (kind == KindDate)
        throw db::DbError(QStringLiteral("Phép toán không áp dụng được cho kiểu ngày tháng."));
    // The typed text is matched as it stands: % and _ in it are no wildcards.
    params << db::dialect::likePattern(c.value, c.op != OpBegins, c.op != OpEnds);
    // LIKE works on text, so a number is cast first. A condition that begins with 12 then finds
    // 12, 120 and 1250.
    const QString subject = kind == KindNumber ? QStringLiteral("CAST(%1 AS TEXT)").arg(expr) : expr;
    const QString like = QStringLiteral("%1 LIKE %2 ESCAPE '\\'").arg(subject, db::dialect::codeParameter(gConnection));
    // A null column makes LIKE neither true nor false, and NOT does not change that, so
    // OpNotContains does not select such a student.
    return c.op == OpNotContains ? QStringLiteral("(NOT (%1))").arg(like) : QStringLiteral("(%1)").arg(like);
}

// The predicate text of older programs, kept readable in sSQL.
QString displayPredicate(const Condition &c)
{
    // Uses the condition's own names and writes the value into the text with its quotes doubled.
    // OpBegins with An on Sinhvien.Ten gives (Sinhvien.Ten Like N'An%').
    const QString col = c.table + QLatin1Char('.') + c.column;
    QString v = c.value;
    v.replace(QLatin1Char('\''), QLatin1String("''"));
    switch (c.op) {
    case OpBegins:
        return QStringLiteral("(%1 Like N'%2%')").arg(col, v);
    case OpEnds:
        return QStringLiteral("(%1 Like N'%%2')").arg(col, v);
    case OpContains:
        return QStringLiteral("(%1 Like N'%%2%')").arg(col, v);
    case OpNotContains:
        return QStringLiteral("(Not(%1 Like N'%%2%'))").arg(col, v);
    default:
        break;
    }
    QString form;
    if (c.kind == KindNumber) {
        form = v;
    } else if (c.kind == KindDate) {
        // Month and day are padded to two digits, so 5 September 2001 is written as 2001-09-05.
        const QDate d = listcols::CellDate(c.value).date();
        form = QStringLiteral("CONVERT(DATETIME, '%1-%2-%3', 102)")
                   .arg(d.year())
                   .arg(d.month(), 2, 10, QLatin1Char('0'))
                   .arg(d.day(), 2, 10, QLatin1Char('0'));
    } else {
        form = QStringLiteral("N'%1'").arg(v);
    }
    return QStringLiteral("(%1%2%3)").arg(col, TenPheptoan(c.op), form);
}

// An empty IN list is not valid SQL, so with no status the test becomes 1=0 and nothing is
// selected.
QString statusIn(const QList<int> &statuses, db::Params &params)
{
    QStringList marks;
    for (int s : statuses) {
        marks << QStringLiteral("?");
        params << s;
    }
    return marks.isEmpty() ? QStringLiteral("1=0") : QStringLiteral("Sinhvien.Tinhtrang IN (%1)").arg(marks.join(QStringLiteral(", ")));
}

} // namespace

// The comparisons keep their SQL signs because displayPredicate puts this text into the stored
// copy; a caption in place of a sign would end up there.
QString TenPheptoan(int op)
{
    switch (op) {
    case OpEqual:
    case OpGreater:
    case OpGreaterEqual:
    case OpLess:
    case OpLessEqual:
    case OpNotEqual:
        return comparison(op);
    case OpBegins:
        return QStringLiteral("Bắt đầu bởi");
    case OpEnds:
        return QStringLiteral("Kết thúc bởi");
    case OpContains:
        return QStringLiteral("Chứa");
    case OpNotContains:
        return QStringLiteral("Không chứa");
    default:
        return {};
    }
}

// Codes not listed, 0 for an unknown column among them, count as text. ClassList.cpp uses the same
// mapping, so a change here also alters its comparisons, its sorting and the way it prints dates.
int KindOfXtype(int xtype)
{
    switch (xtype) {
    case 48:
    case 52:
    case 56:
    case 127:
    case 59:
    case 62:
    case 106:
    case 108:
    case 104:
        return KindNumber;
    case 58:
    case 61:
        return KindDate;
    default:
        return KindText;
    }
}

// table and link keep their defaults here; OnLookup sets them afterwards.
Condition OnColumn(int group, const QString &column, int op, const QString &value, int kind)
{
    Condition c;
    c.group = group;
    c.caption = column;
    c.column = column;
    c.op = op;
    c.value = value;
    c.kind = kind;
    return c;
}

// The test falls on the linked table's name column, as text, while link names the key that ties it
// to Sinhvien. checkedSource accepts the pair only if the foreign-key list holds it.
Condition OnLookup(int group, const QString &caption, const QString &table, const QString &nameColumn, const QString &link, int op,
                   const QString &value)
{
    Condition c = OnColumn(group, nameColumn, op, value, KindText);
    c.caption = caption;
    c.table = table;
    c.link = link;
    return c;
}

// An empty id, one that is not a number and 000 all give 0 and count as new, so Load reads nothing
// and Save makes a key.
bool IsNewKey(const QString &id)
{
    return id.trimmed().toInt() == 0;
}

QVector<OfferedColumn> OfferedColumns()
{
    recordlist::EnsureLookups();
    QHash<QString, int> xtypes; // lower-case Sinhvien column -> type code
    for (const db::ColumnInfo &ci : db::columnsOf(gConnection, kSinhvien))
        xtypes.insert(ci.name.toLower(), ci.xtype);
    QVector<OfferedColumn> out;
    for (const recordlist::LayoutRow &r : recordlist::LoadLayout()) {
        const auto it = xtypes.constFind(r.tencot.toLower());
        // Pictures (type 34) are never tested.
        if (it == xtypes.constEnd() || *it == 34 || !db::isIdentifier(r.tencot))
            continue;
        OfferedColumn o;
        o.caption = r.tenhienthi;
        o.column = r.tencot;
        o.table = kSinhvien;
        o.kind = KindOfXtype(*it);
        // A coded column is offered through its name: the test moves to the linked table's name
        // column and the code column becomes the link. The kind is taken again from the name
        // column, since that is what will be compared.
        for (int i = 0; i < gSoTruongSV && i < gDSTruongSV.size(); ++i) {
            const TruongFK &fk = gDSTruongSV.at(i);
            if (same(fk.KeyColumn, r.tencot)) {
                o.column = fk.NameColumn;
                o.table = fk.Table;
                o.link = fk.KeyColumn;
                o.kind = KindOfXtype(xtypeOf(fk.Table, fk.NameColumn));
                break;
            }
        }
        out << o;
    }
    return out;
}

namespace {

// Every column of a condition row, in this order; a read of them gives a
// Condition and a line of the set's text.
const QString kConditionColumns = QStringLiteral("Nhom, TT, Tieudecot, Tencot, Pheptoan, Giatri, KieuDL, Tenbang, TencotLK");
// Must equal the number of names in kConditionColumns, as conditionLine reads that many cells. A
// smaller count would leave changes in the last columns unnoticed.
constexpr int kConditionColumnCount = 9;

// first is where the condition columns start: 0 in readSet, 1 in CountAll, which selects IDTT
// before them. Position first + 1 is TT, which is not kept because the order of the rows already
// carries it.
Condition conditionOf(const QSqlQuery &q, int first)
{
    Condition c;
    c.group = q.value(first).toInt();
    c.caption = db::Value(q.value(first + 2)).toString();
    c.column = db::Value(q.value(first + 3)).toString().trimmed();
    c.op = q.value(first + 4).toInt();
    c.value = db::Value(q.value(first + 5)).toString();
    c.kind = q.value(first + 6).toInt();
    c.table = db::Value(q.value(first + 7)).toString().trimmed();
    c.link = db::Value(q.value(first + 8)).toString().trimmed();
    return c;
}

// A stored value in the set's text; Null apart from every text.
QString cellOf(const QVariant &v)
{
    // Null gets a sign of its own, so a change between null and an empty text still counts as a
    // change to the set.
    const db::Value value(v);
    return value.isNull() ? QStringLiteral("\u2400") : value.toString();
}

QString conditionLine(const QSqlQuery &q, int first)
{
    QStringList cells;
    for (int i = 0; i < kConditionColumnCount; ++i)
        cells << cellOf(q.value(first + i));
    // The separator keeps cells apart: ab, c and a, bc must not give the same line.
    return cells.join(QChar(0x1f));
}

// A set as one text: its description, its stored readable copy and every
// column of every condition row, whatever its group. Two reads of a set
// compare whole through it; the rows' order in the read does not count.
QString setText(const QVariant &thongtin, const QVariant &sql, QStringList conditions)
{
    conditions.sort();
    // Lines are parted by another character than the cells within them, so the two kinds of border
    // cannot be confused.
    return (QStringList{cellOf(thongtin), cellOf(sql)} + conditions).join(QChar(0x1e));
}

struct StoredSet {
    bool found = false;
    QString thongtin;
    QVector<Condition> conditions; // groups 1 to 3, in order
    QString text;                  // setText of what was read
};

StoredSet readSet(const QString &id)
{
    StoredSet out;
    const db::Recordset row = gConnection.query(QStringLiteral("SELECT Thongtin, sSQL FROM Thongtin WHERE IDTT = ?"), {id});
    if (row.isEmpty())
        return out;
    out.found = true;
    out.thongtin = row.at(0, 0).toString();
    QStringList lines;
    gConnection.forEach(QStringLiteral("SELECT %1 FROM Dieukien WHERE IDTT = ? ORDER BY Nhom, TT").arg(kConditionColumns), {id},
                        [&](const QSqlQuery &q) {
                            // The line is kept before the group is tested. A row outside groups 1
                            // to kGroups is not loaded as a condition, yet a change to it still
                            // alters the text that a save compares.
                            lines << conditionLine(q, 0);
                            const Condition c = conditionOf(q, 0);
                            if (c.group >= 1 && c.group <= kGroups)
                                out.conditions << c;
                        });
    out.text = setText(row.at(0, 0).variant(), row.at(0, 1).variant(), lines);
    return out;
}

// The set as a save compares it: empty when it is not stored.
recordsave::Snapshot snapshotOf(const StoredSet &set)
{
    return set.found ? recordsave::Snapshot{{QStringLiteral("set"), set.text}} : recordsave::Snapshot{};
}

} // namespace

// A key that is not stored gives a set without conditions and with an empty snapshot, much like a
// new one. A caller that must tell them apart has to ask the table, as TaoDanhsach does.
ConditionSet Load(const QString &id)
{
    ConditionSet set;
    set.id = id;
    if (IsNewKey(id))
        return set;
    const StoredSet stored = readSet(id);
    set.loaded = snapshotOf(stored);
    set.thongtin = stored.thongtin;
    set.conditions = stored.conditions;
    return set;
}

// Returns the first problem with the index of its condition, or -1 when it concerns the whole set.
// Incomplete conditions are passed over, not refused. conds is changed on the way, since accepted
// dates are rewritten in one form.
Problem Check(QVector<Condition> &conds, const QString &thongtin)
{
    int complete = 0;
    for (int i = 0; i < conds.size(); ++i) {
        Condition &c = conds[i];
        if (!c.complete())
            continue;
        if (c.kind == KindDate) {
            if (c.op >= OpBegins)
                return {i, QStringLiteral("Phép toán không áp dụng được cho kiểu ngày tháng.")};
            const QDateTime d = listcols::CellDate(c.value);
            if (!d.isValid())
                return {i, QStringLiteral("Kiểu ngày tháng không hợp lệ.")};
            c.value = d.date().toString(QStringLiteral("dd/MM/yyyy"));
        } else if (c.kind == KindNumber && c.op < OpBegins) {
            // Only comparisons need a full number. Text matches skip this test, so a part of a
            // number may be searched for in any form.
            double v = 0;
            if (!numberValue(c.value, &v))
                return {i, QStringLiteral("Giá trị phải là số.")};
        }
        ++complete;
    }
    if (complete == 0)
        return {-1, QStringLiteral("Chưa nhập điều kiện để lọc.")};
    if (thongtin.trimmed().isEmpty())
        return {-1, QStringLiteral("Chưa nhập thông tin.")};
    return {};
}

// Takes the highest number in use plus one, so gaps are not filled: with 001 and 007 stored the
// next key is 008. From 999 on it returns an empty text, which Save turns into an error. Save
// calls it after taking the lock, as two workstations reading the same highest number would make
// the same key.
QString TaoIDTT()
{
    int n = 0;
    gConnection.forEach(QStringLiteral("SELECT IDTT FROM Thongtin"), {}, [&n](const QSqlQuery &q) {
        n = std::max(n, db::Value(q.value(0)).toString().trimmed().toInt());
    });
    return n >= 999 ? QString() : QStringLiteral("%1").arg(n + 1, 3, 10, QLatin1Char('0'));
}

QString Save(ConditionSet &set)
{
    // Conditions are filtered and checked before the transaction starts, so a refused column
    // leaves the database untouched. Incomplete ones and those outside groups 1 to kGroups are
    // dropped without a message.
    QVector<Condition> kept;
    for (const Condition &c : std::as_const(set.conditions))
        if (c.complete() && c.group >= 1 && c.group <= kGroups) {
            checkedSource(c);
            kept << c;
        }
    // The sort brings each group together, which the numbering below needs, and is stable so that
    // conditions keep their entered order within a group.
    std::stable_sort(kept.begin(), kept.end(), [](const Condition &a, const Condition &b) { return a.group < b.group; });

    db::Transaction tx(gConnection);
    // Keys are made one workstation at a time; the primary key refuses a clash.
    db::dialect::lockName(gConnection, QStringLiteral("Thongtin"), QStringLiteral("IDTT"));
    QString id = set.id.trimmed();
    if (!IsNewKey(id)) {
        // Never written over a set another workstation changed (its text or any
        // column of any condition), nor brought back once deleted.
        recordsave::requireAsLoaded(gConnection, QStringLiteral("Thongtin"), QStringLiteral("IDTT"), id, set.loaded,
                                    [&id] { return snapshotOf(readSet(id)); }, false, {QStringLiteral("Dieukien")});
        gConnection.exec(QStringLiteral("UPDATE Thongtin SET Thongtin = ? WHERE IDTT = ?"), {set.thongtin, id});
    } else {
        recordsave::adding(gConnection, {QStringLiteral("Thongtin"), QStringLiteral("Dieukien")});
        id = TaoIDTT();
        if (id.isEmpty())
            throw db::DbError(QStringLiteral("Đã dùng hết mã điều kiện từ 001 đến 999."));
        // CountAll sorts by TT and then IDTT, so a new set is listed after those with a lower TT.
        gConnection.exec(QStringLiteral("INSERT INTO Thongtin (IDTT, Thongtin, TT) VALUES (?, ?, 999)"), {id, set.thongtin});
    }
    // The rows are replaced as a whole rather than matched one by one, which also removes rows
    // whose group lies outside the range.
    gConnection.exec(QStringLiteral("DELETE FROM Dieukien WHERE IDTT = ?"), {id});
    int group = 0, tt = 0;
    for (const Condition &c : std::as_const(kept)) {
        // TT restarts at 1 in each group: conditions in groups 1, 1, 3 get TT 1, 2, 1.
        tt = c.group == group ? tt + 1 : 1;
        group = c.group;
        gConnection.exec(QStringLiteral("INSERT INTO Dieukien (IDTT, Nhom, TT, Tieudecot, Tencot, Pheptoan, Giatri, KieuDL, Tenbang, "
                                        "TencotLK) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {id, c.group, tt, c.caption, c.column, c.op, c.value, c.kind, c.table,
                          c.link.isEmpty() ? QVariant() : QVariant(c.link)});
    }
    gConnection.exec(QStringLiteral("UPDATE Thongtin SET sSQL = ? WHERE IDTT = ?"), {DisplaySql(kept), id});
    // Read back before the commit, so the snapshot holds what this save wrote. A second save of
    // the same set is then compared with it and not with the text of the first load.
    set.loaded = snapshotOf(readSet(id));
    tx.commit();
    // The caller's id and conditions change only after the commit, so a new set gets no key from a
    // save that failed.
    set.id = id;
    set.conditions = kept;
    return id;
}

// Both deletes share one transaction, so neither conditions without their set nor a set stripped
// of its conditions can remain.
void Delete(const QString &id)
{
    db::Transaction tx(gConnection);
    gConnection.exec(QStringLiteral("DELETE FROM Dieukien WHERE IDTT = ?"), {id});
    gConnection.exec(QStringLiteral("DELETE FROM Thongtin WHERE IDTT = ?"), {id});
    tx.commit();
}

// A grid row's key is IDTT, and the whole set's text is its single field. A change to any
// condition elsewhere therefore counts as a change to the row.
gridsave::Table deleteTable()
{
    gridsave::Table t;
    t.fields = QStringList{QStringLiteral("Set")};
    t.tables = QStringList{QStringLiteral("Thongtin"), QStringLiteral("Dieukien")};
    t.staleText =
        QStringLiteral("Thông tin %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Chưa xóa dữ liệu nào; hãy nạp lại danh sách.");
    t.lock = [](const QVector<gridsave::Row> &rows) {
        QStringList codes;
        for (const gridsave::Row &r : rows)
            codes << r.key.value(0);
        codes.removeDuplicates();
        db::dialect::lockRows(gConnection, QStringLiteral("Thongtin"), QStringLiteral("IDTT"), codes, db::dialect::RowLock::Delete);
    };
    t.read = [](const QVector<gridsave::Row> &rows) {
        QHash<QString, QStringList> out;
        for (const gridsave::Row &r : rows) {
            const StoredSet stored = readSet(r.key.value(0));
            // A set that is no longer stored gets no entry, which sets it apart from one that was
            // merely changed.
            if (stored.found)
                out.insert(r.id(), {stored.text});
        }
        return out;
    };
    t.remove = [](const gridsave::Row &r) { Delete(r.key.value(0)); };
    t.rights = QStringList{QStringLiteral("CC_TKSL")};
    return t;
}

gridsave::Table orderTable()
{
    gridsave::Table t = gridsave::orderTable(
        QStringLiteral("Thongtin"), QStringLiteral("IDTT"), QStringLiteral("TT"),
        QStringLiteral("Thứ tự của %1 vừa được sửa hoặc đã bị xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại danh sách."));
    t.rights = QStringList{QStringLiteral("CC_TKSL")};
    return t;
}

// Each linked table and key is joined once, then each group adds one bracket. With A in group 1
// and B and C in group 2, each a bracketed predicate, the text after where is (A)And(BOrC).
QString DisplaySql(const QVector<Condition> &conds)
{
    QString select = QStringLiteral("select MaSV from Sinhvien");
    QString w;
    QStringList joined;
    for (const Condition &c : conds) {
        if (!c.complete() || c.link.isEmpty())
            continue;
        const QString key = c.table.toLower() + QLatin1Char('.') + c.link.toLower();
        if (joined.contains(key))
            continue;
        joined << key;
        select += QStringLiteral(", ") + c.table;
        w += QStringLiteral("And(Sinhvien.%1=%2.%1)").arg(c.link, c.table);
    }
    for (int g = 1; g <= kGroups; ++g) {
        QStringList preds;
        for (const Condition &c : conds)
            if (c.complete() && c.group == g)
                preds << displayPredicate(c);
        if (!preds.isEmpty())
            w += QStringLiteral("And(") + preds.join(QStringLiteral("Or")) + QLatin1Char(')');
    }
    // Each part was added with And in front; the first has nothing before it, so its three letters
    // are removed.
    if (w.startsWith(QLatin1String("And")))
        w.remove(0, 3);
    return w.isEmpty() ? select : select + QStringLiteral(" where ") + w;
}

namespace {

// A set's conditions as one test over Sinhvien and its linked tables ("" for
// none), their values appended to params. One alias per linked table and key
// column, so a table reached through two keys is joined twice; the aliases
// (joinKeys) and their joins are shared by the sets compiled with them.
QString setTest(const QVector<Condition> &conds, QStringList &joinKeys, QString &joins, db::Params &params)
{
    // joinKeys, joins and params grow as the conditions are walked, so an exception halfway leaves
    // them partly filled. CountAll passes copies for that reason.
    QStringList groups;
    for (int g = 1; g <= kGroups; ++g) {
        QStringList preds;
        for (const Condition &c : conds) {
            if (!c.complete() || c.group != g)
                continue;
            const Source s = checkedSource(c);
            QString expr;
            if (s.link.isEmpty()) {
                expr = QStringLiteral("Sinhvien.") + s.column;
            } else {
                // The position in joinKeys plus one is the alias number: the first table and key
                // become L1, the next pair L2, and a later condition on the first pair finds L1
                // again.
                const QString key = s.table.toLower() + QLatin1Char('.') + s.link.toLower();
                int n = int(joinKeys.indexOf(key));
                if (n < 0) {
                    joinKeys << key;
                    n = int(joinKeys.size()) - 1;
                    // Left joins: a student without a linked row is judged by the other conditions alone.
                    joins += QStringLiteral(" LEFT JOIN %1 L%2 ON Sinhvien.%3 = L%2.%3").arg(s.table).arg(n + 1).arg(s.link);
                }
                expr = QStringLiteral("L%1.%2").arg(n + 1).arg(s.column);
            }
            preds << predicate(expr, c, s.kind, params);
        }
        // A group without conditions adds no term, so it does not restrict the result.
        if (!preds.isEmpty())
            groups << QLatin1Char('(') + preds.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    return groups.join(QStringLiteral(" AND "));
}

} // namespace

Query Compile(const QVector<Condition> &conds, const QStringList &classes, const QList<int> &statuses, bool countOnly)
{
    Query q;
    QStringList joinKeys;
    QString joins;
    db::Params condParams;
    // The conditions are compiled first but their values wait in a list of their own. In the
    // statement the marks come as classes, statuses, conditions, and q.params must follow that
    // order.
    const QString test = setTest(conds, joinKeys, joins, condParams);
    const QString classIn = db::codelist::in(gConnection, QStringLiteral("Sinhvien.MaL"), classes, q.params);
    const QString statusTerm = statusIn(statuses, q.params);
    q.params += condParams;
    q.sql = QStringLiteral("SELECT %1 FROM Sinhvien%2 WHERE %3 AND %4")
                .arg(countOnly ? QStringLiteral("count(*)") : QStringLiteral("Sinhvien.MaSV"), joins, classIn, statusTerm);
    if (!test.isEmpty())
        q.sql += QStringLiteral(" AND ") + test;
    if (!countOnly)
        q.sql += QStringLiteral(" ORDER BY Sinhvien.MaL, Sinhvien.TT, Sinhvien.MaSV");
    return q;
}

// A set that cannot be compiled or run keeps its place in the list, with its message in error, and
// does not stop the others from being counted.
QVector<SetCount> CountAll(const QStringList &classes, const QList<int> &statuses)
{
    QVector<SetCount> out;
    QVector<QPair<QVariant, QVariant>> texts; // each set's description and readable copy
    gConnection.forEach(QStringLiteral("SELECT IDTT, Thongtin, sSQL FROM Thongtin ORDER BY TT, IDTT"), {}, [&](const QSqlQuery &q) {
        out.append({db::Value(q.value(0)).toString(), db::Value(q.value(1)).toString(), 0, {}, {}});
        texts.append({q.value(1), q.value(2)});
    });
    // The conditions of every set in one read.
    QHash<QString, QVector<Condition>> byId;
    QHash<QString, QStringList> lines;
    gConnection.forEach(QStringLiteral("SELECT IDTT, %1 FROM Dieukien ORDER BY IDTT, Nhom, TT").arg(kConditionColumns), {},
                        [&](const QSqlQuery &q) {
                            const QString id = db::Value(q.value(0)).toString().toLower();
                            byId[id] << conditionOf(q, 1);
                            lines[id] << conditionLine(q, 1);
                        });
    // Built by the same setText as in readSet, so the text kept with the list can be compared with
    // a later read of the set.
    for (int i = 0; i < out.size(); ++i)
        out[i].loaded = setText(texts.at(i).first, texts.at(i).second, lines.value(out.at(i).id.toLower()));
    // Every set counts the same students: one read counts them all, a count
    // per set. The linked tables are joined on their keys, so a join one set
    // needs adds no row to another's count.
    QStringList joinKeys, counts;
    QString joins;
    db::Params countParams;
    QVector<int> counted;
    for (int i = 0; i < out.size(); ++i) {
        try {
            // Working on copies means that a set refused halfway leaves no join and no value
            // behind; they are taken over only once its test is complete.
            QStringList keys = joinKeys;
            QString j = joins;
            db::Params p;
            const QString test = setTest(byId.value(out.at(i).id.toLower()), keys, j, p);
            joinKeys = keys;
            joins = j;
            countParams += p;
            // CASE gives null where the test is not true and count skips nulls, so each result
            // column counts its own set. A set without conditions counts every student in the
            // chosen classes and statuses.
            counts << (test.isEmpty() ? QStringLiteral("count(*)") : QStringLiteral("count(CASE WHEN %1 THEN 1 END)").arg(test));
            counted << i;
        } catch (const db::DbError &e) {
            out[i].error = e.text();
        }
    }
    if (counted.isEmpty())
        return out;
    // The sets' values come first because their marks stand in the select list, ahead of the class
    // and status marks. Compile has its conditions last instead.
    db::Params params = countParams;
    const QString classIn = db::codelist::in(gConnection, QStringLiteral("Sinhvien.MaL"), classes, params);
    const QString statusTerm = statusIn(statuses, params);
    try {
        gConnection.forEach(QStringLiteral("SELECT %1 FROM Sinhvien%2 WHERE %3 AND %4")
                                .arg(counts.join(QStringLiteral(", ")), joins, classIn, statusTerm),
                            params, [&](const QSqlQuery &q) {
                                // Refused sets have no result column, so k goes through counted:
                                // if only sets 0 and 2 compiled, column 1 belongs to set 2.
                                for (int k = 0; k < counted.size(); ++k)
                                    out[counted.at(k)].count = q.value(k).toLongLong();
                            });
    } catch (const db::DbError &) {
        // A set the server refuses: each set alone, so that it alone says why.
        for (const int i : std::as_const(counted)) {
            try {
                const Query q = Compile(byId.value(out.at(i).id.toLower()), classes, statuses, true);
                out[i].count = gConnection.scalar(q.sql, q.params).toLongLong();
            } catch (const db::DbError &e) {
                out[i].error = e.text();
            }
        }
    }
    return out;
}

// Without conditions Compile adds no test, so this counts the same students that CountAll draws
// its counts from.
qint64 ClassSize(const QStringList &classes, const QList<int> &statuses)
{
    const Query q = Compile({}, classes, statuses, true);
    return gConnection.scalar(q.sql, q.params).toLongLong();
}

// An empty class gives an empty text, as there is nothing to divide by. Otherwise 1 of 3 gives
// 33.33 %, and none gives 0 % without decimals.
QString TinhTile(qint64 count, qint64 classSize)
{
    if (classSize == 0)
        return {};
    if (count == 0)
        return QStringLiteral("0 %");
    return QString::number(double(count) / double(classSize) * 100.0, 'f', 2) + QStringLiteral(" %");
}

QStringList TaoDanhsach(const QString &id, const QStringList &classes, const QList<int> &statuses)
{
    QStringList codes;
    // Asked first because Load gives a missing set no conditions, and Compile without conditions
    // selects every student in the classes. A set deleted meanwhile thus yields an empty list.
    if (!gConnection.scalar(QStringLiteral("SELECT 1 FROM Thongtin WHERE IDTT = ?"), {id}).isNull()) {
        const Query q = Compile(Load(id).conditions, classes, statuses, false);
        gConnection.forEach(q.sql, q.params, [&codes](const QSqlQuery &r) { codes << db::Value(r.value(0)).toString(); });
    }
    // The same writer as the student cards: this program's rows only, in one transaction.
    studentcards::FillWorkingList(codes);
    return codes;
}

} // namespace conditions
