/*
 * Reads and stores thesis topics, defence committees and defence details. The reading functions
 * query by class or by a list of students and put rows from separate queries together through
 * upper-cased student codes, so a difference in case does not split a student. BangDetai and
 * BangHoidong save nothing when called: they return a gridsave table whose functions the save runs
 * later, which is why those functions hold copies of the attempt, roles, teachers and log entry.
 * Both tables pass newly named teachers through the same check and write the activity log in their
 * finish step.
 */
#include "theses/modLuanvan.h"

#include "shared/Globals.h"
#include "shared/StaleRefusal.h"
#include "shared/grid/CellText.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/DbError.h"
#include "shared/db/Recordset.h"
#include "shared/modHethong.h"
#include "shared/modHoso.h"

#include <QSqlQuery>

namespace modLuanvan {

namespace {

// detaiAt reads these columns by position, with the supervisor's name from Giaovien at 11, so a
// change of order here has to be made there as well.
const QString kDetaiColumns = QStringLiteral(
    "S.MaSV, S.Maso, S.Holot, S.Ten, S.MaL, S.Ngaysinh, S.QDDetai, S.NgayQDDetai, S.TenDetai, S.TenDetaiEN, S.MaGVHD, "
    "G.Hoten, S.GhichuDetai");

// "S.Tinhtrang IN (?, ...)" with the statuses bound.
QString statusCondition(const QList<int> &statuses, db::Params &params)
{
    // "IN ()" is not valid SQL in general, so an empty list becomes a condition that no row meets:
    // no statuses shown, no students.
    if (statuses.isEmpty())
        return QStringLiteral("1=0");
    QStringList marks;
    // Two statuses give "S.Tinhtrang IN (?,?)" and append two values behind those already in
    // params. The caller must therefore place this condition after the marks it has bound before.
    for (int s : statuses) {
        marks << QStringLiteral("?");
        params << s;
    }
    return QStringLiteral("S.Tinhtrang IN (%1)").arg(marks.join(QLatin1Char(',')));
}

// A row of a query that selects kDetaiColumns first.
Detai detaiAt(const db::Recordset &rs, int r)
{
    Detai d;
    d.maSV = rs.at(r, 0).toString();
    d.maso = rs.at(r, 1).toString();
    d.holot = rs.at(r, 2).toString();
    d.ten = rs.at(r, 3).toString();
    d.maL = rs.at(r, 4).toString();
    d.ngaysinh = rs.at(r, 5).toDate();
    d.qdDetai = rs.at(r, 6).toString();
    d.ngayQDDetai = rs.at(r, 7).toDate();
    d.tenDetai = rs.at(r, 8).toString();
    d.tenDetaiEN = rs.at(r, 9).toString();
    d.maGVHD = rs.at(r, 10).toString();
    d.tenGVHD = rs.at(r, 11).toString();
    d.ghichu = rs.at(r, 12).toString();
    // The person is built from the values as read, not from the texts converted above.
    d.person = persons::fromValues(d.maSV, rs.at(r, 1).variant(), rs.at(r, 2).variant(), rs.at(r, 3).variant(),
                                   rs.at(r, 5).variant());
    return d;
}

QVector<Detai> detaiRows(const db::Recordset &rs)
{
    QVector<Detai> out;
    out.reserve(rs.rowCount());
    for (int r = 0; r < rs.rowCount(); ++r)
        out << detaiAt(rs, r);
    return out;
}

// first is the column where kBaoveColumns begins in the query: 1 after the student code in
// HoidongLop, 2 after code and attempt in DotbaoveCuoi.
Baove baoveAt(const db::Recordset &rs, int r, int first)
{
    Baove b;
    b.qdHoidong = rs.at(r, first).toString();
    b.ngayQDHoidong = rs.at(r, first + 1).toDate();
    b.ngaybaove = rs.at(r, first + 2).toDate();
    b.giobaove = rs.at(r, first + 3).toString();
    b.diadiembaove = rs.at(r, first + 4).toString();
    b.ghichu = rs.at(r, first + 5).toString();
    return b;
}

// The students of a class with a shown status (only those admitted to the
// defence when asked), in class order.
QVector<Detai> classStudents(const QString &maL, const QList<int> &statuses, bool admittedOnly)
{
    // The class code is bound first because its mark comes first in the WHERE clause;
    // statusCondition then adds the statuses behind it.
    db::Params p{maL};
    const QString status = statusCondition(statuses, p);
    // The left join keeps students who have no supervisor yet; their supervisor name comes out
    // empty.
    const db::Recordset rs = gConnection.query(QStringLiteral("SELECT %1 FROM Sinhvien S LEFT JOIN Giaovien G ON G.MaGV = S.MaGVHD "
                                                              "WHERE S.MaL = ? AND %2%3 ORDER BY S.TT, S.MaSV")
                                                   .arg(kDetaiColumns, status, admittedOnly ? QStringLiteral(" AND S.BaoveLV = 1") : QString()),
                                               p);
    return detaiRows(rs);
}

// baoveAt reads these by position, so both must keep the same order.
const QString kBaoveColumns = QStringLiteral("B.QDHoidong, B.NgayQDHoidong, B.Ngaybaove, B.Giobaove, B.Diadiembaove, B.Ghichu");

} // namespace

// The result tells whether the text is acceptable, not whether there is a date: blank text gives
// true with an invalid date, unreadable text gives false. Callers that need a date must look at
// both.
bool DocNgay(const QString &text, QDate &date)
{
    date = QDate();
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    date = celltext::parseDate(t).date();
    return date.isValid();
}

// No date becomes empty text, which DocNgay accepts again as no date.
QString NgayText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString NgayKhongHopLe(const QString &hoten, const QString &maso)
{
    QString who = hoten.trimmed();
    // The student number is added in brackets only when there is one: "M01" gives " (M01)" after
    // the name.
    if (!maso.trimmed().isEmpty())
        who += QStringLiteral(" (%1)").arg(maso.trimmed());
    return QStringLiteral("Ngày tháng không hợp lệ.\r\nHọc viên: %1.").arg(who);
}

QVector<Detai> DetaiLop(const QString &maL, const QList<int> &statuses)
{
    return classStudents(maL, statuses, false);
}

// Takes students of several classes, whatever their status, sorted by class name and then by their
// order in the class. The inner join leaves out a student whose class is not in Lop.
QVector<Detai> DetaiSinhvien(const QStringList &maSVs)
{
    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("S.MaSV"), maSVs, p);
    const db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT %1 FROM Sinhvien S INNER JOIN Lop L ON L.MaL = S.MaL LEFT JOIN Giaovien G ON G.MaGV = S.MaGVHD "
                       "WHERE %2 ORDER BY %3, S.TT, S.MaSV")
            .arg(kDetaiColumns, in, db::dialect::orderText(gConnection, QStringLiteral("L.Tenlop"))),
        p);
    return detaiRows(rs);
}

namespace {

// %1 is the kind of data and %2 the student. The tables below put the text "%1" in place of %2;
// both are replaced in a single pass, so that inserted mark survives for the student's name to be
// filled in later.
const QString kStale = QStringLiteral("%1 của %2 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại danh sách rồi sửa lại.");

// Refuses the save when a teacher a row names anew (in one of the fields) is
// no longer a teacher, or no longer the teacher the window offered (his code
// given to another since). The teachers stay held until the save ends, so a
// delete of one of them waits for it and then sees the new reference; a code
// the row already held is left as it was.
void checkTeachers(const QVector<gridsave::Row> &rows, const QVector<int> &fields, const persons::Loaded &offered)
{
    // Blank cells are passed over, so taking a teacher out of a row needs no check.
    QStringList codes;
    for (const gridsave::Row &r : rows)
        for (int f : fields)
            if (r.changed(f) && !r.values.at(f).trimmed().isEmpty())
                codes << r.values.at(f).trimmed();
    // The shared refusal: the reload offers the teachers as they are now.
    const QStringList missing = modHoso::HoldTeachers(codes);
    if (!missing.isEmpty())
        throw gridsave::Stale(refusal::text(QStringLiteral("Giáo viên %1").arg(missing.join(QStringLiteral(", "))),
                                            refusal::Kind::Deleted));
    // Compared after the teachers are held, so the answer still stands when the rows are written.
    const QStringList changed = persons::notAsOffered(gConnection, persons::Kind::Teacher, codes, offered);
    if (!changed.isEmpty())
        throw gridsave::Stale(refusal::text(QStringLiteral("Giáo viên %1").arg(gridsave::namesText(changed)), refusal::Kind::Changed));
}

void writeLog(const LogEntry &log)
{
    modHethong::GhiNhatky(log.cuaso, log.congviec, log.ghichu);
}

// The order here fixes the positions of the defence fields in BangHoidong: read, write and
// TruongBaove all go through this list by index. The kind decides how a value is shown and stored;
// the two dates differ from the trimmed texts.
const QVector<gridsave::Column> &baoveColumns()
{
    using K = gridsave::Kind;
    static const QVector<gridsave::Column> cols{{QStringLiteral("QDHoidong"), K::Trimmed}, {QStringLiteral("NgayQDHoidong"), K::Date},
                                                {QStringLiteral("Ngaybaove"), K::Date},    {QStringLiteral("Giobaove"), K::Trimmed},
                                                {QStringLiteral("Diadiembaove"), K::Trimmed}, {QStringLiteral("Ghichu"), K::Trimmed}};
    return cols;
}

} // namespace

gridsave::Table BangDetai(const LogEntry &log, const persons::Loaded &teachers)
{
    using K = gridsave::Kind;
    gridsave::Columns c;
    c.table = QStringLiteral("Sinhvien");
    c.keys = QStringList{QStringLiteral("MaSV")};
    // The position in this list is the field index used by the check below, where MaGVHD is 4.
    c.columns = {{QStringLiteral("QDDetai"), K::Trimmed},    {QStringLiteral("NgayQDDetai"), K::Date}, {QStringLiteral("TenDetai"), K::Trimmed},
                 {QStringLiteral("TenDetaiEN"), K::Trimmed}, {QStringLiteral("MaGVHD"), K::Trimmed},   {QStringLiteral("GhichuDetai"), K::Trimmed}};
    gridsave::Table t = gridsave::columnsTable(c, kStale.arg(QStringLiteral("Đề tài"), QStringLiteral("%1")));
    // Field 4 is MaGVHD, the one teacher among these columns; moving it in the list means changing
    // this index. The teachers are captured by value because the check runs after this function
    // has returned.
    t.check = [teachers](const QVector<gridsave::Row> &rows) { checkTeachers(rows, {4}, teachers); };
    t.finish = [log](const QVector<gridsave::Row> &) { writeLog(log); };
    return t;
}

// The prefix keeps a role's field apart from the defence fields: role "A" becomes "Hoidong.A",
// which cannot clash with a plain column name such as "Ghichu".
QString TruongThanhvien(const QString &maCTHD)
{
    return QStringLiteral("Hoidong.") + maCTHD;
}

const QStringList &TruongBaove()
{
    // Built once from baoveColumns, so the names follow its order without a second list to
    // maintain.
    static const QStringList fields = [] {
        QStringList f;
        for (const gridsave::Column &c : baoveColumns())
            f << c.name;
        return f;
    }();
    return fields;
}

// One grid row covers several database rows: one in Hoidong per filled role and at most one in
// Baove that the save maintains for the attempt. The fields are the roles in the order given,
// followed by the six defence fields, and the functions below rely on that layout. The attempt is
// fixed when the table is made, so rows of other attempts are not touched.
gridsave::Table BangHoidong(Lanthu lan, const QStringList &roles, const LogEntry &log, const persons::Loaded &teachers)
{
    gridsave::Table t;
    for (const QString &role : roles)
        t.fields << TruongThanhvien(role);
    // Splits the field list in two: with five roles the members are fields 0 to 4 and the defence
    // fields 5 to 10.
    const int firstDefence = int(t.fields.size());
    t.fields << TruongBaove();
    t.tables = QStringList{QStringLiteral("Hoidong"), QStringLiteral("Baove")};
    t.staleText = kStale.arg(QStringLiteral("Hội đồng"), QStringLiteral("%1"));
    const auto codesOf = [](const QVector<gridsave::Row> &rows) {
        QStringList codes;
        for (const gridsave::Row &r : rows)
            codes << r.key.value(0);
        codes.removeDuplicates();
        return codes;
    };
    // The student rows are locked, not those in Hoidong or Baove, because the latter may not exist
    // yet. Saves that lock the same student this way wait for one another.
    t.lock = [codesOf](const QVector<gridsave::Row> &rows) {
        db::dialect::lockRows(gConnection, QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), codesOf(rows));
    };
    t.person = persons::Kind::Student;
    // Returns the stored values by upper-cased student code, laid out like t.fields and in the
    // form the grid shows, so the two can be compared text by text.
    t.read = [lan, roles, firstDefence, codesOf](const QVector<gridsave::Row> &rows) {
        QHash<QString, QStringList> out;
        db::Params p;
        const QStringList codes = codesOf(rows);
        const QString students = db::codelist::in(gConnection, QStringLiteral("MaSV"), codes, p);
        // The values of a student with nothing stored for the attempt. Defence fields go through
        // shownValue with a null, so an absent row and a row with null columns read the same.
        const QStringList empty = [&] {
            QStringList e;
            for (int i = 0; i < firstDefence + int(baoveColumns().size()); ++i)
                e << (i < firstDefence ? QString() : gridsave::shownValue(baoveColumns().at(i - firstDefence).kind, {}));
            return e;
        }();
        // Starts each student still in the database with blanks, which the two queries below
        // overwrite. A deleted student gets no entry and stays missing from the result.
        gConnection.forEach(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE %1").arg(students), p,
                            [&](const QSqlQuery &q) { out.insert(q.value(0).toString().toUpper(), empty); });
        // Turns a role code into its field index. A stored role that the window does not list
        // finds -1 and is ignored.
        QHash<QString, int> roleIndex;
        for (int i = 0; i < roles.size(); ++i)
            roleIndex.insert(roles.at(i).toUpper(), i);
        // The attempt goes in first because its mark stands before the list of codes; the Baove
        // query further down is bound the same way.
        db::Params h{lan.number()};
        gConnection.forEach(QStringLiteral("SELECT MaSV, MaCTHD, MaGV FROM Hoidong WHERE Lanthu = ? AND MaGV IS NOT NULL AND %1")
                                .arg(db::codelist::in(gConnection, QStringLiteral("MaSV"), codes, h)),
                            h, [&](const QSqlQuery &q) {
                                const auto it = out.find(q.value(0).toString().toUpper());
                                const int role = roleIndex.value(q.value(1).toString().toUpper(), -1);
                                if (it != out.end() && role >= 0)
                                    (*it)[role] = q.value(2).toString();
                            });
        QStringList cols;
        for (const gridsave::Column &c : baoveColumns())
            cols << c.name;
        db::Params b{lan.number()};
        gConnection.forEach(QStringLiteral("SELECT MaSV, %1 FROM Baove WHERE Lanthu = ? AND %2")
                                .arg(cols.join(QStringLiteral(", ")), db::codelist::in(gConnection, QStringLiteral("MaSV"), codes, b)),
                            b, [&](const QSqlQuery &q) {
                                const auto it = out.find(q.value(0).toString().toUpper());
                                if (it == out.end())
                                    return;
                                // Column 0 is the student code, so defence field i comes from
                                // column i + 1: Ngaybaove is field 2 and column 3.
                                for (int i = 0; i < baoveColumns().size(); ++i)
                                    (*it)[firstDefence + i] =
                                        gridsave::shownValue(baoveColumns().at(i).kind, db::Connection::dateValue(q.value(i + 1)));
                            });
        return out;
    };
    t.check = [firstDefence, teachers](const QVector<gridsave::Row> &rows) {
        // The fields before firstDefence hold teacher codes; the defence fields hold texts and
        // dates and are not looked up as teachers.
        QVector<int> members;
        for (int i = 0; i < firstDefence; ++i)
            members << i;
        checkTeachers(rows, members, teachers);
    };
    t.write = [lan, roles, firstDefence](gridsave::Row &r) {
        const QString maSV = r.key.value(0);
        for (int i = 0; i < firstDefence; ++i) {
            if (!r.changed(i))
                continue;
            // Delete and insert together cover a new member, a replaced one and a cleared one:
            // with a blank code the insert is skipped and the role has no row. Roles that did not
            // change keep their rows.
            gConnection.exec(QStringLiteral("DELETE FROM Hoidong WHERE MaSV = ? AND Lanthu = ? AND MaCTHD = ?"), {maSV, lan.number(), roles.at(i)});
            const QString code = r.values.at(i).trimmed();
            if (!code.isEmpty())
                gConnection.exec(QStringLiteral("INSERT INTO Hoidong (MaSV, Lanthu, MaCTHD, MaGV) VALUES (?, ?, ?, ?)"),
                                 {maSV, lan.number(), roles.at(i), code});
        }
        QStringList sets;
        db::Params values;
        bool changed = false, filled = false;
        // Goes through all six fields, changed or not, because the test for an empty row and the
        // insert both need the complete set.
        for (int i = 0; i < baoveColumns().size(); ++i) {
            const gridsave::Column &c = baoveColumns().at(i);
            const QVariant v = gridsave::storedValue(c.kind, r.values.at(firstDefence + i), r);
            changed = changed || r.changed(firstDefence + i);
            filled = filled || !v.isNull();
            sets << c.name;
            values << v;
        }
        // A change in the committee alone leaves the Baove row as it is.
        if (!changed)
            return;
        // A defence row is kept only while one of its fields is filled.
        const db::Params key{maSV, lan.number()};
        if (!filled) {
            gConnection.exec(QStringLiteral("DELETE FROM Baove WHERE MaSV = ? AND Lanthu = ?"), key);
            return;
        }
        // Sets the changed columns alone: if just the place was edited, the statement is "SET
        // Diadiembaove = ?" and the other columns keep what the database holds.
        QStringList assigned;
        db::Params changedValues;
        for (int i = 0; i < sets.size(); ++i)
            if (r.changed(firstDefence + i)) {
                assigned << sets.at(i) + QStringLiteral(" = ?");
                changedValues << values.at(i);
            }
        // The changed values come before the key, as their marks do in the statement. When no row
        // is updated, the insert below creates one.
        if (gConnection.exec(QStringLiteral("UPDATE Baove SET %1 WHERE MaSV = ? AND Lanthu = ?").arg(assigned.join(QStringLiteral(", "))),
                             changedValues + key) > 0)
            return;
        // Eight marks: the student, the attempt and the six defence columns. Another column in
        // baoveColumns needs another mark here.
        gConnection.exec(QStringLiteral("INSERT INTO Baove (MaSV, Lanthu, %1) VALUES (?, ?, ?, ?, ?, ?, ?, ?)").arg(sets.join(QStringLiteral(", "))),
                         key + values);
    };
    t.finish = [log](const QVector<gridsave::Row> &) { writeLog(log); };
    return t;
}

// Sorted by TT, with the role code settling ties so that the order stays the same from one call to
// the next.
QVector<Chuctrach> DanhsachChuctrach()
{
    const db::Recordset rs =
        gConnection.query(QStringLiteral("SELECT MaCTHD, Chuctrach, ChuctrachEN, TT FROM ChuctrachHD ORDER BY TT, MaCTHD"));
    QVector<Chuctrach> out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out << Chuctrach{rs.at(r, 0).toString(), rs.at(r, 1).toString(), rs.at(r, 2).toString(), rs.at(r, 3).toInt()};
    return out;
}

QStringList ChuctrachDaDung(const QString &maL)
{
    // The class's students are those whose code starts with the class code.
    QStringList out;
    // Looks at every attempt and every status, so a role that was filled just once in the class is
    // still returned.
    gConnection.forEach(QStringLiteral("SELECT DISTINCT MaCTHD FROM Hoidong WHERE %1").arg(db::dialect::likeLiteral(QStringLiteral("MaSV"))),
                        {db::dialect::likePattern(maL, false, true)},
                        [&out](const QSqlQuery &q) { out << q.value(0).toString(); });
    return out;
}

// Lists the class's admitted students, including those with no committee or defence yet: their
// members stay empty and baove stays without a value. Roles map to members by role code.
QVector<HoidongSV> HoidongLop(const QString &maL, Lanthu lan, const QList<int> &statuses)
{
    QVector<HoidongSV> out;
    QHash<QString, int> index;
    for (const Detai &d : classStudents(maL, statuses, true)) {
        // Remembers the student's position in out, so the two queries below can add to the right
        // entry without searching the list.
        index.insert(d.maSV.toUpper(), int(out.size()));
        out << HoidongSV{d, {}, std::nullopt};
    }
    if (out.isEmpty())
        return out;
    // The attempt's committees and defences of the whole class, one query each.
    gConnection.forEach(QStringLiteral("SELECT H.MaSV, H.MaCTHD, H.MaGV, G.Hoten FROM Hoidong H INNER JOIN Sinhvien S ON S.MaSV = H.MaSV "
                                       "LEFT JOIN Giaovien G ON G.MaGV = H.MaGV WHERE S.MaL = ? AND H.Lanthu = ? AND H.MaGV IS NOT NULL"),
                        {maL, lan.number()}, [&](const QSqlQuery &q) {
                            // The query covers the whole class, so it can return students who are
                            // not admitted or whose status is not shown; these are not in the
                            // index and are passed over.
                            const auto it = index.constFind(q.value(0).toString().toUpper());
                            if (it != index.constEnd())
                                out[*it].thanhvien.insert(q.value(1).toString(), Thanhvien{q.value(2).toString(), q.value(3).toString()});
                        });
    const db::Recordset bv = gConnection.query(
        QStringLiteral("SELECT B.MaSV, %1 FROM Baove B INNER JOIN Sinhvien S ON S.MaSV = B.MaSV WHERE S.MaL = ? AND B.Lanthu = ?")
            .arg(kBaoveColumns),
        {maL, lan.number()});
    for (int r = 0; r < bv.rowCount(); ++r) {
        const auto it = index.constFind(bv.at(r, 0).toString().toUpper());
        if (it != index.constEnd())
            out[*it].baove = baoveAt(bv, r, 1);
    }
    return out;
}

// The last attempt is the highest one in Baove, not in Hoidong. With defences stored for attempts
// 1 and 2 and a committee also for 3, the result is attempt 2 with its committee. A student
// without a Baove row is absent from the result, whose keys are upper-cased codes.
QHash<QString, Dotbaove> DotbaoveCuoi(const QStringList &maSVs)
{
    QHash<QString, Dotbaove> out;
    if (maSVs.isEmpty())
        return out;
    db::Params p;
    QString in = db::codelist::in(gConnection, QStringLiteral("B.MaSV"), maSVs, p);
    const db::Recordset bv = gConnection.query(
        QStringLiteral("SELECT B.MaSV, B.Lanthu, %1 FROM Baove B WHERE %2 AND B.Lanthu = (SELECT MAX(X.Lanthu) FROM Baove X WHERE X.MaSV = B.MaSV)")
            .arg(kBaoveColumns, in),
        p);
    for (int r = 0; r < bv.rowCount(); ++r) {
        Dotbaove d;
        d.lan = Lanthu(bv.at(r, 1).toInt());
        d.baove = baoveAt(bv, r, 2);
        out.insert(bv.at(r, 0).toString().toUpper(), d);
    }
    // codelist::in adds to the parameters it is given, so the codes bound for the first query must
    // go, or there would be more values than marks.
    p.clear();
    in = db::codelist::in(gConnection, QStringLiteral("H.MaSV"), maSVs, p);
    // The inner join drops members whose role is not in ChuctrachHD, while the left join keeps a
    // member whose teacher is not found. The sort by TT puts the members into each student's list
    // in role order.
    gConnection.forEach(
        QStringLiteral("SELECT H.MaSV, H.MaCTHD, H.MaGV, C.Chuctrach, C.ChuctrachEN, C.TT, G.Coquancongtac, C.Thulao FROM Hoidong H "
                       "INNER JOIN ChuctrachHD C ON C.MaCTHD = H.MaCTHD LEFT JOIN Giaovien G ON G.MaGV = H.MaGV WHERE %1 "
                       "AND H.Lanthu = (SELECT MAX(X.Lanthu) FROM Baove X WHERE X.MaSV = H.MaSV) ORDER BY H.MaSV, C.TT, H.MaCTHD")
            .arg(in),
        p, [&out](const QSqlQuery &q) {
            const auto it = out.find(q.value(0).toString().toUpper());
            if (it == out.end())
                return;
            it->thanhvien << ThanhvienHD{q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                                         q.value(5).toInt(), q.value(6).toString(), q.value(7).toLongLong()};
        });
    return out;
}

// With no defence stored, MAX gives NULL, which toInt turns into 0, so the result is then built
// from 0.
Lanthu LanCuoi(const QString &maSV)
{
    return Lanthu(gConnection.scalar(QStringLiteral("SELECT MAX(Lanthu) FROM Baove WHERE MaSV = ?"), {maSV}).toInt());
}

} // namespace modLuanvan
