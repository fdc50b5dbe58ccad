/*
 * Reads, checks, copies and saves curricula, kept for a major as a frame or for a class, by
 * running the same statements on the tables that bang names for the Loai. LoadPart lists the rows
 * of one part, Kiemtra judges edited rows, and BangPhan and XoaPhan describe to gridsave how they
 * are saved or deleted. The three copies of whole curricula take a listing made earlier by
 * ChupCTDT, compare it again inside lockedWrite and only then write. Constraint texts have their
 * own read and write, guarded by a snapshot of the row.
 */
#include "curriculum/modCTDT.h"

#include "shared/grid/CellText.h"

#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/RecordSave.h"
#include "shared/RecordText.h"
#include "shared/StaleRefusal.h"
#include "shared/db/CodeList.h"
#include "shared/db/Connection.h"
#include "shared/db/OwnerLock.h"
#include "shared/db/LockedWrite.h"
#include "shared/db/Recordset.h"
#include "shared/grid/GridSave.h"
#include "shared/modDeclares.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"

#include <QtMath>

using db::Params;

namespace modCTDT {

namespace {

// A value read from a row, bound again as it was: a Null stays Null (a bound
// Null text would otherwise become an empty text).
QVariant stored(const db::Value &v)
{
    return v.isNull() ? QVariant() : v.variant();
}

bool same(const QString &a, const QString &b)
{
    // Case is ignored, for column names as well as for class codes.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Updates the row of the key, or adds it when there is none. cols[0..keys-1] are the key.
void upsert(db::Connection &c, const QString &table, const QStringList &cols, const QVariantList &vals, int keys)
{
    // The SET values go into p first and the key values after them, in the order of the question
    // marks. For MaNG, MaNHPTC, Dieukienchon, SoTCchon, TT with keys = 2, p holds the values 3, 4,
    // 5 and then 1, 2, while the INSERT takes vals as they stand.
    QStringList sets, where;
    Params p;
    for (int i = keys; i < cols.size(); ++i) {
        sets << cols.at(i) + QStringLiteral(" = ?");
        p << vals.at(i);
    }
    for (int i = 0; i < keys; ++i) {
        where << cols.at(i) + QStringLiteral(" = ?");
        p << vals.at(i);
    }
    // An UPDATE that reached a row is the whole job. It and the INSERT are two separate
    // statements, so the callers run this inside lockedWrite; otherwise another session could add
    // the row in between.
    if (!sets.isEmpty()
        && c.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(QStringLiteral(", ")),
                                                                 where.join(QStringLiteral(" AND "))),
                  p) > 0)
        return;
    // With key columns only there is nothing to update, so the row is looked for instead. In that
    // case p holds just the key values and fits this WHERE.
    if (sets.isEmpty() && c.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(table, where.join(QStringLiteral(" AND "))),
                                   p).toInt() == 1)
        return;
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    c.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
           vals);
}

// Copies rows of a curriculum table onto an owner, every column by name:
// the owner column takes the target, the term is moved by delta years, the
// rest travels as it is. Returns the copied courses.
QStringList copyRows(db::Connection &c, const Bang &from, const Bang &to, const db::Recordset &rows,
                     const QString &target, int delta)
{
    // The target's columns decide: a field only the source has is dropped, and one only the target
    // has is filled with Null.
    const QStringList cols = c.columns(to.table);
    // The key first: owner, course, part.
    QStringList ordered{to.owner, QStringLiteral("MaHP"), QStringLiteral("MaCN")};
    for (const QString &col : cols)
        if (!same(col, to.owner) && !same(col, QLatin1String("MaHP")) && !same(col, QLatin1String("MaCN")))
            ordered << col;
    QStringList courses;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QVariantList vals;
        for (const QString &col : ordered) {
            // The owner test has to come before the general case. Within one table from.owner is
            // the same column as to.owner, and the last test would turn it into Null. Between
            // tables, that last test keeps the source's owner code out of the target.
            if (same(col, to.owner))
                vals << target;
            else if (same(col, QLatin1String("MaHK")))
                vals << DoiHocky(stored(rows.at(r, col)), delta);
            else if (rows.hasField(col) && !same(col, from.owner))
                vals << stored(rows.at(r, col));
            else
                vals << QVariant();
        }
        // The 3 counts the key columns at the front of ordered. A row that exists already is
        // overwritten in all its other columns, the constraint texts included.
        upsert(c, to.table, ordered, vals, 3);
        courses << rows.at(r, QStringLiteral("MaHP")).toString();
    }
    return courses;
}

QString tenLop(const QString &maL)
{
    return modGlobal::GetFieldValue(QStringLiteral("Lop"), QStringLiteral("MaL"), maL, QStringLiteral("Tenlop"));
}

QString tenNganh(const QString &maNG)
{
    return modGlobal::GetFieldValue(QStringLiteral("Nganhhoc"), QStringLiteral("MaNG"), maNG, QStringLiteral("Tennganh"));
}

} // namespace

// Holds the names that differ between the two kinds. The values are given by position, beginning
// with the table, the owner column, the group table and the rights to add, edit and delete, so
// both entries must keep the same order. Both are static, so a caller may hold on to the
// reference.
const Bang &bang(Loai loai)
{
    static const Bang khung{QStringLiteral("CTDT"),         QStringLiteral("MaNG"),         QStringLiteral("NhomHPTCNganh"),
                            QStringLiteral("QL_CT_KHU_ADD"), QStringLiteral("QL_CT_KHU_EDT"), QStringLiteral("QL_CT_KHU_DEL"),
                            QStringLiteral("Khung CT đào tạo"), 4};
    static const Bang lop{QStringLiteral("CTDTLop"),       QStringLiteral("MaL"),           QStringLiteral("NhomHPTCLop"),
                          QStringLiteral("QL_CT_TT_ADD"),  QStringLiteral("QL_CT_TT_EDT"),  QStringLiteral("QL_CT_TT_DEL"),
                          QStringLiteral("CT đào tạo thực tế"), 8};
    return loai == Loai::Khung ? khung : lop;
}

// The major's code is the first character of the class code and the fourth to sixth: D20CNT1 gives
// DCNT.
QString NganhLop(const QString &maL)
{
    return maL.left(1) + maL.mid(3, 3);
}

// Gives the class's starting year as two digits, the form in which term codes carry it.
int NamKhoaLop(const QString &maL)
{
    bool ok = false;
    if (maL.startsWith(QLatin1Char('T'), Qt::CaseInsensitive)) {
        // A master's class numbers its cohort; its terms count from the cohort's first year.
        const int nam = gConnection.scalar(QStringLiteral("SELECT Nam FROM Khoahoc WHERE MaKH = ?"), {maL.left(3)})
                            .toString()
                            .trimmed()
                            .toInt(&ok);
        // A year of 2021 gives 21. Without a usable year the method goes on to the digits in the
        // class code itself.
        if (ok && nam > 0)
            return nam % 100;
    }
    // D20CNT1 gives 20 from its second and third characters. When they are not a number the result
    // is 0.
    const int y = maL.mid(1, 2).toInt(&ok);
    return ok ? y : 0;
}

// Moves a term code by whole years: the first two digits are the year and the last character is
// the term, so 101 moved by 10 becomes 201. Null stays Null, and a code that does not begin with
// two digits or is shorter than three characters comes back as it was.
QVariant DoiHocky(const QVariant &maHK, int delta)
{
    if (maHK.isNull() || !maHK.isValid())
        return QVariant();
    const QString code = maHK.toString();
    bool ok = code.size() >= 3 && code.at(0).isDigit() && code.at(1).isDigit();
    const int year = code.left(2).toInt() + delta;
    // The year must still fit two digits. Moving 951 by 10 would give 105, so 951 is returned
    // unchanged.
    ok = ok && year >= 0 && year <= 99;
    if (!ok)
        return maHK;
    // Padded to two digits, so year 5 is written 05 and the code keeps its length. Only the last
    // character is carried over, which suits codes of exactly three characters.
    return QStringLiteral("%1").arg(year, 2, 10, QLatin1Char('0')) + code.right(1);
}

// A frame has no calendar years: its first year is numbered 10, hence the 9. Code 121 is shown as
// 1 (Năm 3).
QString TenHockyCTDT(const QString &code)
{
    const int year = code.left(2).toInt() - 9;
    return code.right(1) + QStringLiteral(" (Năm %1)").arg(year);
}

// Builds the choice of terms for a frame: a heading for each year, followed by its terms. A major
// whose SoHK is not a number gets an empty list.
QVector<MucHocky> DSHockyCTDT(const QString &maNG)
{
    QVector<MucHocky> items;
    bool ok = false;
    const int soHK = modGlobal::GetFieldValue(QStringLiteral("Nganhhoc"), QStringLiteral("MaNG"), maNG, QStringLiteral("SoHK"))
                         .trimmed()
                         .toInt(&ok);
    if (!ok)
        return items;
    const int perYear = GetLoaiBang(maNG.left(1), true);
    int y = 1;
    // Two terms of SoHK make one year, so 8 gives four years and 5 gives three. perYear does not
    // change that; it only sets how many terms are listed under each heading.
    for (int i = 1; i <= soHK; i += 2, ++y) {
        const QString yy = QString::number(9 + y);
        // The heading's code has two digits, such as 10, and the terms below it have three, 101
        // and 102. Kiemtra wants three characters, so a heading cannot pass as a term.
        items << MucHocky{QStringLiteral("Năm thứ %1").arg(y), yy};
        for (int j = 1; j <= perYear; ++j)
            items << MucHocky{QStringLiteral("- Học kỳ %1").arg(j), yy + QString::number(j)};
    }
    return items;
}

QString TenHocky(Loai loai, const QString &code)
{
    return loai == Loai::Khung ? TenHockyCTDT(code) : modGlobal::TenHockyNgan(code, true);
}

// Lists one part with the names of courses and groups. A row whose course is not in Hocphan is
// left out by the inner join, while a missing group only leaves its name empty. Rows without a
// term come first, the others by term and then by ID.
QVector<Dong> LoadPart(Loai loai, const QString &owner, const QString &part)
{
    const Bang &b = bang(loai);
    QVector<Dong> out;
    gConnection.forEach(
        QStringLiteral("SELECT A.MaHP, B.Hocphan, A.MaHK, A.Sotinchi, A.Dieukien, A.Khongtinhdiem, A.MaNHPTC, N.NhomHPTC, "
                       "A.SotinchiLT, A.SotinchiTH, A.ID FROM %1 A INNER JOIN Hocphan B ON A.MaHP = B.MaHP "
                       "LEFT JOIN NhomHPTC N ON N.MaNHPTC = A.MaNHPTC WHERE A.%2 = ? AND A.MaCN = ? "
                       "ORDER BY CASE WHEN A.MaHK IS NULL THEN 0 ELSE 1 END, A.MaHK, A.ID")
            .arg(b.table, b.owner),
        {owner, part}, [&](const QSqlQuery &q) {
            // Fields are read by position, so the SELECT list and the numbers below have to change
            // together.
            const auto v = [&](int i) { return db::Value(q.value(i)); };
            Dong d;
            d.maHP = v(0).toString();
            d.tenHP = v(1).toString();
            // No name is made for a Null term; for a frame, an empty code would otherwise be shown
            // as year -9.
            if (!v(2).isNull()) {
                d.maHK = v(2).toString();
                d.tenHK = TenHocky(loai, d.maHK);
            }
            // This flag, like coLT and coTH below, records whether a value is stored at all, which
            // the number alone does not tell from a stored 0.
            d.coSotinchi = !v(3).isNull();
            d.sotinchi = v(3).toDouble();
            d.dieukien = v(4).toBool() ? 1 : 0;
            d.khongtinhdiem = v(5).toBool() ? 1 : 0;
            if (!v(6).isNull()) {
                d.maNHPTC = v(6).toString();
                d.tenNhom = v(7).toString();
            }
            d.coLT = !v(8).isNull();
            d.lt = v(8).toDouble();
            d.coTH = !v(9).isNull();
            d.th = v(9).toDouble();
            d.id = v(10).toString();
            out << d;
        });
    return out;
}

// Returns the first problem found, or nullopt when there is none. A Loi names the part, 0 for the
// common rows and 1 for the specialisation's, and the row counted from 1, with 0 for no particular
// row. The common rows pass all their own tests before the others are looked at, so the order of
// the tests decides which message the user sees.
std::optional<Loi> Kiemtra(const QVector<Dong> &chung, const QVector<Dong> &chuyennganh, bool specChosen)
{
    QStringList all;
    for (int k = 0; k < 2; ++k) {
        const QVector<Dong> &rows = k == 0 ? chung : chuyennganh;
        // Rows without a chosen specialisation have no part to be stored under. An empty list
        // passes even then.
        if (k == 1 && !specChosen && !rows.isEmpty())
            return Loi{QStringLiteral("Chưa chọn chuyên ngành."), 1, 0};
        for (int i = 0; i < rows.size(); ++i) {
            const Dong &d = rows.at(i);
            if (d.tenHP.trimmed().isEmpty() || d.maHP.trimmed().isEmpty())
                return Loi{QStringLiteral("Chưa chọn học phần."), k, i + 1};
            // The stored term is the cell's code: a text without a term code is no term.
            if (d.tenHK.trimmed().isEmpty() || d.maHK.trimmed().size() != 3)
                return Loi{QStringLiteral("Chưa chọn học kỳ."), k, i + 1};
            if (d.sotinchi == 0)
                return Loi{QStringLiteral("Số tín chỉ không hợp lệ."), k, i + 1};
        }
        // Courses are compared by name, not by code, and the later row is the one reported: the
        // same name in rows 2 and 5 points to row 5.
        for (int l = 0; l < rows.size(); ++l)
            for (int m = l + 1; m < rows.size(); ++m)
                if (rows.at(l).tenHP == rows.at(m).tenHP)
                    return Loi{QStringLiteral("Học phần %1 bị lặp ở hàng %2 và %3.").arg(rows.at(l).tenHP).arg(l + 1).arg(m + 1),
                               k, m + 1};
        for (const Dong &d : rows)
            all << d.tenHP;
        for (int i = 0; i < rows.size(); ++i)
            if (rows.at(i).dieukien == 1 && !rows.at(i).maNHPTC.trimmed().isEmpty())
                return Loi{QStringLiteral("Học phần không thể vừa điều kiện và vừa tự chọn."), k, i + 1};
        // Credits are doubles, and sums of fractions are rarely exact: 1.1 + 2.2 is not quite 3.3.
        // A difference of up to 1e-9 therefore counts as equal.
        for (int i = 0; i < rows.size(); ++i)
            if (qAbs(rows.at(i).lt + rows.at(i).th - rows.at(i).sotinchi) > 1e-9)
                return Loi{QStringLiteral("Số tín chỉ LT và TH không bằng tổng số tín chỉ."), k, i + 1};
    }
    // Each part was found free of repeats above, so a pair found here has one row in each part.
    // The list begins with the common rows, which makes l + 1 the row number in the common part.
    for (int l = 0; l < all.size(); ++l)
        for (int m = l + 1; m < all.size(); ++m)
            if (all.at(l) == all.at(m))
                return Loi{QStringLiteral("Học phần chung và chuyên ngành bị lặp."), 0, l + 1};
    return std::nullopt;
}

// Describes how the rows of one part are compared, locked, checked and stored. The functions put
// into the table capture what they need by value, because they run after this call has returned.
gridsave::Table BangPhan(Loai loai, const QString &owner, const QString &part, const QString &action, const QString &note)
{
    const Bang &b = bang(loai);
    using K = gridsave::Kind;
    // A number shown as stored (none empty), stored as the cell reads it (none 0).
    const auto number = [](const QString &name) {
        gridsave::Column c(name);
        c.show = [](const QVariant &v) { return db::Value(v).isNull() ? QString() : db::numberText(db::Value(v).toDouble()); };
        c.store = [](const QString &value, const gridsave::Row &) { return celltext::leadingNumber(value); };
        return c;
    };
    gridsave::Column order(QStringLiteral("ID"), K::Trimmed);
    // The ID goes to the database as a whole number; a text that is not one gives 0.
    order.store = [](const QString &value, const gridsave::Row &) { return value.trimmed().toInt(); };
    gridsave::Columns c;
    c.table = b.table;
    // The course alone is the key of a row here, because owner and part are the same for all the
    // rows and are given as fixed values.
    c.keys = QStringList{QStringLiteral("MaHP")};
    c.fixed = {{b.owner, owner}, {QStringLiteral("MaCN"), part}};
    // MaHP has to stay first: the check and write functions below read the course as value 0.
    c.columns = {{QStringLiteral("MaHP"), K::Code}, {QStringLiteral("MaHK"), K::Trimmed}, number(QStringLiteral("Sotinchi")),
                 {QStringLiteral("Dieukien"), K::Flag}, {QStringLiteral("Khongtinhdiem"), K::Flag}, {QStringLiteral("MaNHPTC"), K::Trimmed},
                 number(QStringLiteral("SotinchiLT")), number(QStringLiteral("SotinchiTH")), order};
    // The lock is on the owner's own record, not on curriculum rows, so it also covers courses
    // that are only being added.
    c.lockTable = loai == Loai::Khung ? QStringLiteral("Nganhhoc") : QStringLiteral("Lop");
    c.lockKey = b.owner;
    gridsave::Table t = gridsave::columnsTable(
        c, QStringLiteral("Học phần %1 của chương trình vừa được sửa, thêm hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại "
                          "rồi sửa lại."));
    // Every row locks the one owner.
    const auto lock = t.lock;
    // The lock from columnsTable is called with a single row whose key is replaced by the owner,
    // since the rows' own keys are course codes. It is copied beforehand because calling t.lock in
    // here would call this function again. Without rows an empty list is passed on.
    t.lock = [lock, owner](const QVector<gridsave::Row> &rows) {
        QVector<gridsave::Row> one;
        if (!rows.isEmpty()) {
            one << rows.first();
            one.first().key = QStringList{owner};
        }
        lock(one);
    };
    // A course deleted since the editor offered it is no curriculum's: held
    // against its Delete, which asks under that hold whether a curriculum names it.
    t.check = [](const QVector<gridsave::Row> &rows) {
        QVector<recordsave::Parent> courses;
        for (const gridsave::Row &r : rows) {
            const QString maHP = r.values.at(0).trimmed();
            // Only a row that brings in a course needs the test: a new one, or one whose value 0,
            // the course, was changed. A row with nothing but new credits is not tested.
            if ((r.added || r.changed(0)) && !maHP.isEmpty())
                courses.append({QStringLiteral("Hocphan"), QStringLiteral("MaHP"), maHP, QStringLiteral("Học phần ") + maHP});
        }
        recordsave::requireParents(gConnection, courses);
    };
    const auto write = t.write;
    t.write = [write](gridsave::Row &r) {
        // An added row is stored under its course; a row that took another
        // course is found under it from now on.
        if (r.added)
            r.key = QStringList{r.values.at(0).trimmed()};
        // For a changed course the key is still the old one at this point, which is how the stored
        // row is identified. HP01 turned into HP02 is written with the key HP01 and carries HP02
        // afterwards.
        write(r);
        r.key = QStringList{r.values.at(0).trimmed()};
    };
    // Gets all the rows but makes one log entry, with the action and note given by the caller.
    t.finish = [b, action, note](const QVector<gridsave::Row> &) { modHethong::GhiNhatky(b.cuaso, action, note); };
    return t;
}

// Builds on BangPhan, so a deletion locks the same owner and works with the same fields as a save.
// Only the refusal text, the delete statement and the required right are replaced.
gridsave::Table XoaPhan(Loai loai, const QString &owner, const QString &part, const QString &action, const QString &note)
{
    const Bang &b = bang(loai);
    gridsave::Table t = BangPhan(loai, owner, part, action, note);
    t.staleText = QStringLiteral("Học phần %1 của chương trình vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Chưa xóa học phần nào; hãy nạp lại "
                                 "rồi xóa lại.");
    // The row's key holds just the course, so owner and part come from the captured values.
    // Without the part in the condition, the same course in another part of this curriculum would
    // be deleted too.
    t.remove = [b, owner, part](const gridsave::Row &r) {
        gConnection.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND MaHP = ? AND MaCN = ?").arg(b.table, b.owner),
                         {owner, r.key.value(0), part});
    };
    t.rights = QStringList{b.rightDel};
    return t;
}

// Looks in the given part only; the same course in another part does not count.
bool CoDong(Loai loai, const QString &owner, const QString &maHP, const QString &part)
{
    const Bang &b = bang(loai);
    return gConnection
               .scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ? AND MaHP = ? AND MaCN = ?").arg(b.table, b.owner),
                       {owner, maHP, part})
               .toInt()
           > 0;
}

namespace {

// A curriculum written over only as the window showed it: the refusal when it changed since.
// The shared refusal: the window offers to load the curriculum again.
gridsave::Stale changedSinceShown(Loai loai, const QString &owner, const QString &action)
{
    // The refusal is returned and the throw is left to the caller. The action completes the
    // sentence "Chưa ...", so it has to be a verb phrase such as "sao chép".
    const bool frame = loai == Loai::Khung;
    const QString what = QStringLiteral("Chương trình đào tạo của %1 %2")
                             .arg(frame ? QStringLiteral("ngành") : QStringLiteral("lớp"), frame ? tenNganh(owner) : tenLop(owner));
    return gridsave::Stale(refusal::text(what, refusal::Kind::Changed, QStringLiteral("Chưa %1.").arg(action)));
}

} // namespace

// Makes a class's curriculum follow its major's frame: matching rows are overwritten, missing ones
// added, the rest removed and the groups replaced. The listing in shown is what the user saw; when
// the class no longer matches it, the refusal comes before anything is written.
void ApKhungCTDT(const QString &maL, const QStringList &shown)
{
    const Bang &khung = bang(Loai::Khung);
    const Bang &lop = bang(Loai::Lop);
    db::Connection &c = gConnection;
    // The class is held, as its curriculum's grid save holds it, before its
    // major and the frame are read; the rows are then written as the reset's.
    const db::WritePlan plan{QStringLiteral("class curriculum reset"),
                             {{QStringLiteral("CTDTLop"), {maL}}, {QStringLiteral("NhomHPTCLop"), {maL}}},
                             {},
                             {}};
    // Filled by recheck and used by the write step, so the rows copied are those read under the
    // lock.
    QString maNG;
    db::Recordset frame;
    const auto recheck = [&] {
        modDeclares::RequireRight({lop.rightEdit});
        if (ChupCTDT(Loai::Lop, maL) != shown)
            throw changedSinceShown(Loai::Lop, maL, QStringLiteral("áp khung"));
        maNG = NganhLop(maL);
        frame = c.query(QStringLiteral("SELECT * FROM CTDT WHERE MaNG = ?"), {maNG});
    };
    db::lockedWrite(c, plan, recheck, [&] {
        // Frame terms begin at year 10, so the shift is the class's year less 10. For a class of
        // year 20 the shift is 10, and 112 becomes 212.
        copyRows(c, khung, lop, frame, maL, NamKhoaLop(maL) - 10);
        // Course and part must both match. A course that the frame holds in another part has just
        // been added there by copyRows, and its old row goes here. When the frame has no rows,
        // every row of the class goes.
        c.exec(QStringLiteral("DELETE FROM CTDTLop WHERE MaL = ? AND NOT EXISTS (SELECT 1 FROM CTDT F WHERE F.MaNG = ? "
                              "AND F.MaHP = CTDTLop.MaHP AND F.MaCN = CTDTLop.MaCN)"),
               {maL, maNG});
        // The old groups go first, so the INSERT cannot meet a group the class already has. Rules
        // and credits set for this class alone are not kept.
        c.exec(QStringLiteral("DELETE FROM NhomHPTCLop WHERE MaL = ?"), {maL});
        c.exec(QStringLiteral("INSERT INTO NhomHPTCLop (MaL, MaNHPTC, Dieukienchon, SoTCchon, TT) "
                              "SELECT ?, MaNHPTC, Dieukienchon, SoTCchon, TT FROM NhomHPTCNganh WHERE MaNG = ?"),
               {maL, maNG});
        modHethong::GhiNhatky(lop.cuaso, QStringLiteral("Sao chép khung CTĐT"), tenLop(maL));
    });
}

namespace {

// Under the owners' lock: the source and the target are as the window showed them.
void requireCopyAsShown(Loai loai, const QString &source, const QString &target, const CopyShown &shown)
{
    // The source is compared as well as the target, because a source edited meanwhile would copy
    // something the user never saw.
    if (ChupCTDT(loai, source) != shown.source)
        throw changedSinceShown(loai, source, QStringLiteral("sao chép"));
    if (ChupCTDT(loai, target) != shown.target)
        throw changedSinceShown(loai, target, QStringLiteral("sao chép"));
}

} // namespace

// Writes an owner's curriculum rows and groups as plain texts, so that two readings can be
// compared as lists. The table name at the front keeps the two sorts of row apart. All columns are
// read, so a change counts even in one that LoadPart does not list.
QStringList ChupCTDT(Loai loai, const QString &owner)
{
    const Bang &b = bang(loai);
    QStringList rows;
    for (const QString &table : {b.table, b.groups}) {
        const db::Recordset rs = gConnection.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, b.owner), {owner});
        for (int r = 0; r < rs.rowCount(); ++r) {
            QStringList values{table};
            // Null gets a mark of its own; as an empty text it could not be told from a stored
            // empty text.
            for (int f = 0; f < rs.fieldCount(); ++f)
                values << (rs.at(r, f).isNull() ? QStringLiteral("\\N") : rs.at(r, f).toString());
            rows << values.join(QLatin1Char('\t'));
        }
    }
    // The queries ask for no order, so the database may return the same rows differently each
    // time. Sorting makes equal contents equal lists.
    rows.sort();
    return rows;
}

void SaochepCTDTLop(const QString &source, const QString &target, const CopyShown &shown)
{
    // Refused before any lock is taken. With one class on both sides, the statements below would
    // delete its groups and then find none to copy back. Case and outer spaces are ignored in the
    // comparison.
    if (same(source.trimmed(), target.trimmed()))
        throw db::DbError(QStringLiteral("Không thể sao chép chương trình đào tạo của một lớp sang chính lớp đó."));
    const Bang &lop = bang(Loai::Lop);
    db::Connection &c = gConnection;
    // Both classes are held as their curriculum saves hold them: the source
    // read and the target written as shown.
    const db::WritePlan plan{QStringLiteral("class curriculum copy"),
                             {{QStringLiteral("CTDTLop"), QStringList{source, target}}, {QStringLiteral("NhomHPTCLop"), QStringList{target}}},
                             {},
                             {}};
    db::lockedWrite(c, plan, [&] {
        modDeclares::RequireRight({lop.rightAdd, lop.rightEdit});
        requireCopyAsShown(Loai::Lop, source, target, shown);
    }, [&] {
        // The common part is always copied. Specialisations belong to a major, so they are copied
        // only between classes of the same major; otherwise the target's specialisation rows are
        // not touched.
        QStringList parts{kMaCNChung};
        if (same(NganhLop(source), NganhLop(target))) {
            c.forEach(QStringLiteral("SELECT MaCNG FROM Chuyennganh WHERE MaNG = ? ORDER BY MaCNG"), {NganhLop(source)},
                      [&](const QSqlQuery &q) { parts << db::Value(q.value(0)).toString(); });
        }
        // From a class of year 20 to one of year 22 the shift is 2, so term 201 becomes 221.
        const int delta = NamKhoaLop(target) - NamKhoaLop(source);
        for (const QString &part : parts) {
            const db::Recordset rows =
                c.query(QStringLiteral("SELECT * FROM CTDTLop WHERE MaL = ? AND MaCN = ?"), {source, part});
            copyRows(c, lop, lop, rows, target, delta);
            // Removes what the source lacks, within this part only. It follows the copy, so rows
            // found in both classes are updated in place.
            c.exec(QStringLiteral("DELETE FROM CTDTLop WHERE MaL = ? AND MaCN = ? AND NOT EXISTS (SELECT 1 FROM CTDTLop S "
                                  "WHERE S.MaL = ? AND S.MaCN = CTDTLop.MaCN AND S.MaHP = CTDTLop.MaHP)"),
                   {target, part, source});
        }
        c.exec(QStringLiteral("DELETE FROM NhomHPTCLop WHERE MaL = ?"), {target});
        c.exec(QStringLiteral("INSERT INTO NhomHPTCLop (MaL, MaNHPTC, Dieukienchon, SoTCchon, TT) "
                              "SELECT ?, MaNHPTC, Dieukienchon, SoTCchon, TT FROM NhomHPTCLop WHERE MaL = ?"),
               {target, source});
        modHethong::GhiNhatky(lop.cuaso, QStringLiteral("Sao chép"), tenLop(source) + QStringLiteral(" -> ") + tenLop(target));
    });
}

// Copies only the common part of a frame, so the target keeps its specialisation rows. The terms
// are not shifted, because all frames count from the same first year.
void SaochepCTDT(const QString &source, const QString &target, const CopyShown &shown)
{
    const Bang &khung = bang(Loai::Khung);
    db::Connection &c = gConnection;
    // Both majors are held as their frame saves hold them.
    const db::WritePlan plan{QStringLiteral("frame copy"),
                             {{QStringLiteral("CTDT"), QStringList{source, target}}, {QStringLiteral("NhomHPTCNganh"), QStringList{target}}},
                             {},
                             {}};
    db::lockedWrite(c, plan, [&] {
        modDeclares::RequireRight({khung.rightAdd, khung.rightEdit});
        requireCopyAsShown(Loai::Khung, source, target, shown);
    }, [&] {
        const db::Recordset rows =
            c.query(QStringLiteral("SELECT * FROM CTDT WHERE MaNG = ? AND MaCN = ?"), {source, kMaCNChung});
        const QStringList courses = copyRows(c, khung, khung, rows, target, 0);
        // Holds the values for the two question marks that stand before the notIn condition, so
        // that condition has to stay last in the statement.
        Params p{target, kMaCNChung};
        c.exec(QStringLiteral("DELETE FROM CTDT WHERE MaNG = ? AND MaCN = ? AND %1")
                   .arg(db::codelist::notIn(c, QStringLiteral("MaHP"), courses, p)),
               p);
        QStringList groups;
        const db::Recordset sourceGroups = c.query(
            QStringLiteral("SELECT MaNHPTC, Dieukienchon, SoTCchon, TT FROM NhomHPTCNganh WHERE MaNG = ?"), {source});
        // Groups are updated one by one, not emptied and refilled as for a class, because the
        // specialisation rows left in the target may use groups the source does not have.
        for (int r = 0; r < sourceGroups.rowCount(); ++r) {
            groups << sourceGroups.at(r, 0).toString();
            upsert(c, QStringLiteral("NhomHPTCNganh"),
                   {QStringLiteral("MaNG"), QStringLiteral("MaNHPTC"), QStringLiteral("Dieukienchon"), QStringLiteral("SoTCchon"),
                    QStringLiteral("TT")},
                   {target, stored(sourceGroups.at(r, 0)), stored(sourceGroups.at(r, 1)), stored(sourceGroups.at(r, 2)),
                    stored(sourceGroups.at(r, 3))},
                   2);
        }
        // A group that a row of the target still names stays, so no row is left without its group.
        Params g{target};
        // Has to run after the common rows are copied and cleared, so that it looks at the rows
        // that remain. A group unknown to the source goes when only a removed row named it, and
        // stays when a specialisation row still does.
        c.exec(QStringLiteral("DELETE FROM NhomHPTCNganh WHERE MaNG = ? AND %1 AND NOT EXISTS (SELECT 1 FROM CTDT F "
                              "WHERE F.MaNG = NhomHPTCNganh.MaNG AND F.MaNHPTC = NhomHPTCNganh.MaNHPTC)")
                   .arg(db::codelist::notIn(c, QStringLiteral("MaNHPTC"), groups, g)),
               g);
        modHethong::GhiNhatky(khung.cuaso, QStringLiteral("Sao chép"), tenNganh(source) + QStringLiteral(" -> ") + tenNganh(target));
    });
}

// Does not filter by part, so courses from the whole curriculum are offered. The code as second
// sort field keeps courses of the same name in a steady order.
QVector<MucHocky> HocphanKhac(Loai loai, const QString &owner, const QString &maHP)
{
    const Bang &b = bang(loai);
    QVector<MucHocky> out;
    gConnection.forEach(QStringLiteral("SELECT B.Hocphan, A.MaHP FROM %1 A INNER JOIN Hocphan B ON A.MaHP = B.MaHP "
                                       "WHERE A.%2 = ? AND A.MaHP <> ? ORDER BY B.Hocphan, A.MaHP")
                            .arg(b.table, b.owner),
                        {owner, maHP}, [&](const QSqlQuery &q) {
                            out << MucHocky{db::Value(q.value(0)).toString(), db::Value(q.value(1)).toString()};
                        });
    return out;
}

// An empty result means the row does not exist, while a row without constraints gives three Null
// values. The order of the three is the order of the pages in frmRB.
std::optional<QVector<QVariant>> DocRangbuoc(Loai loai, const QString &owner, const QString &part, const QString &maHP)
{
    const Bang &b = bang(loai);
    const db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT Tienquyet, Hoctruoc, Songhanh FROM %1 WHERE %2 = ? AND MaCN = ? AND MaHP = ?").arg(b.table, b.owner),
        {owner, part, maHP});
    if (rs.rowCount() == 0)
        return std::nullopt;
    return QVector<QVariant>{stored(rs.at(0, 0)), stored(rs.at(0, 1)), stored(rs.at(0, 2))};
}

namespace {
// Names the row in one place, so that the snapshot and the comparison before the write cannot
// speak of different rows.
recordsave::RowRef rangbuocRow(Loai loai, const QString &owner, const QString &part, const QString &maHP)
{
    const Bang &b = bang(loai);
    return {b.table, {{b.owner, owner}, {QStringLiteral("MaCN"), part}, {QStringLiteral("MaHP"), maHP}}};
}
} // namespace

// Takes in just the three constraint texts, the same fields that GhiRangbuoc writes.
recordsave::Snapshot RangbuocStored(Loai loai, const QString &owner, const QString &part, const QString &maHP)
{
    return recordsave::readRow(gConnection, rangbuocRow(loai, owner, part, maHP),
                               {QStringLiteral("Tienquyet"), QStringLiteral("Hoctruoc"), QStringLiteral("Songhanh")});
}

// The comparison with the loaded texts and the UPDATE share one transaction. A row that was
// changed or deleted meanwhile raises the Stale that frmRB catches, and then neither the UPDATE
// nor the commit is reached.
void GhiRangbuoc(Loai loai, const QString &owner, const QString &part, const QString &maHP, const recordsave::Snapshot &loaded,
                 const QVector<QVariant> &texts)
{
    const Bang &b = bang(loai);
    // An emptied text is stored as Null. So is one missing from the list, because value(i) gives
    // an invalid QVariant past the end; callers must therefore pass all three texts, the unchanged
    // ones too.
    const auto text = [&](int i) {
        const QVariant v = texts.value(i);
        return v.isNull() || v.toString().isEmpty() ? QVariant() : v;
    };
    db::Transaction tx(gConnection);
    recordsave::requireRowAsLoaded(gConnection, rangbuocRow(loai, owner, part, maHP), loaded);
    gConnection.exec(QStringLiteral("UPDATE %1 SET Tienquyet = ?, Hoctruoc = ?, Songhanh = ? "
                                    "WHERE %2 = ? AND MaCN = ? AND MaHP = ?")
                         .arg(b.table, b.owner),
                     {text(0), text(1), text(2), owner, part, maHP});
    tx.commit();
}

} // namespace modCTDT
