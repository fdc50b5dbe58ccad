/*
 * Makes codes for new students and teachers, tests whether codes and numbers are in use, and
 * brings students' stored ages into line with their dates. A new code takes the lowest free serial
 * under its class or unit: the code lock is taken, the serials in use are read and the first gap
 * is chosen, so the lock has to last until the new row is inserted. Ages are first compared
 * without a lock, and only students whose values differ are read again and written under one. The
 * modGlobal functions at the end answer short questions from the database or from the global field
 * lists.
 */
#include "shared/modHoso.h"

#include "shared/CodeMaker.h"
#include "shared/Globals.h"
#include "shared/RecordSave.h"
#include "shared/db/Catalogue.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/OwnerLock.h"
#include "shared/db/Recordset.h"
#include "shared/db/SchemaOps.h"
#include "shared/db/LockedWrite.h"
#include "shared/modDeclares.h"
#include "shared/modDocso.h"

#include <QSet>
#include <cmath>

namespace {
// True when the query gives a row.
bool exists(const QString &sql, const db::Params &params)
{
    // Each query passed here selects the constant 1, so a null result can only mean no row.
    // Selecting a column that may hold Null would make an existing row look absent.
    return !gConnection.scalar(sql, params).isNull();
}
} // namespace

namespace modHoso {

namespace {

// Serials in use among the codes of one column that begin with a prefix:
// the number that the text after the prefix starts with (0 when none).
QSet<qint64> serialsInUse(const QString &sql, const QString &prefix, int serialFrom)
{
    QSet<qint64> used;
    gConnection.forEach(sql, {db::dialect::likePrefix(prefix)}, [&](const QSqlQuery &q) {
        const QString code = q.value(0).toString();
        // A negative serialFrom takes the last three characters, so "K60A_007" gives 7; otherwise
        // the serial starts at that position. Text without a number enters the set as 0, which has
        // no effect because firstFree starts at 1.
        const QString serial = serialFrom < 0 ? code.right(3) : code.mid(serialFrom);
        used.insert(qint64(LeadingNumber(serial)));
    });
    return used;
}

// Fills gaps: with 1, 2 and 4 in use the answer is 3, so the serial of a deleted record is given
// out again. 0 can stand for "none free" because it is never a candidate.
qint64 firstFree(const QSet<qint64> &used, qint64 max)
{
    for (qint64 n = 1; n <= max; ++n)
        if (!used.contains(n))
            return n;
    return 0;
}

// 7 gives "007". A number above 999 would come out longer instead of being cut, so callers limit
// the serial to 999 first.
QString serial3(qint64 n)
{
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

} // namespace

QString MsgLopDu()
{
    return QStringLiteral("Lớp đã dùng hết mã sinh viên từ 001 đến 999.");
}

QString MsgDonviDu()
{
    return QStringLiteral("Đơn vị đã dùng hết mã giáo viên từ 001 đến 999.");
}

QString MsgSTTQuaDai()
{
    return QStringLiteral("Số lượng SV trong lớp vượt quá độ dài của STT.");
}

void LockClassCodes(const QString &maL)
{
    db::dialect::lockName(gConnection, QStringLiteral("Lop"), maL);
}

// The class row is dealt with first and the lock on its codes second. Code that needs both should
// keep this order, or two transactions could each wait for the other.
void HoldClassForNewStudents(const QString &maL)
{
    recordsave::requireParents(gConnection, {{QStringLiteral("Lop"), QStringLiteral("MaL"), maL, QStringLiteral("Lớp ") + maL}});
    LockClassCodes(maL);
}

// With K60A_001 and K60A_003 in use, class K60A gets K60A_002. An empty result means that serials
// 1 to 999 are all in use.
QString TaoMaSVLop(const QString &maL)
{
    // The lock comes before the read; the other way round, two workstations could read the same
    // serials and choose the same code.
    LockClassCodes(maL);
    const QSet<qint64> used =
        serialsInUse(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE %1").arg(db::dialect::likeLiteral(QStringLiteral("MaSV"))),
                     maL, -1);
    const qint64 n = firstFree(used, 999);
    return n == 0 ? QString() : maL + QLatin1Char('_') + serial3(n);
}

void LockTeacherCodes(const QString &maDV)
{
    db::dialect::lockName(gConnection, QStringLiteral("Giaovien"), maDV);
}

// Works as TaoMaSVLop does, under the unit's own lock, but joins unit and serial without an
// underscore: unit TOAN gets TOAN001 first.
QString TaoMaGVDonvi(const QString &maDV)
{
    LockTeacherCodes(maDV);
    const QSet<qint64> used =
        serialsInUse(QStringLiteral("SELECT MaGV FROM Giaovien WHERE %1").arg(db::dialect::likeLiteral(QStringLiteral("MaGV"))),
                     maDV, -1);
    const qint64 n = firstFree(used, 999);
    return n == 0 ? QString() : maDV + serial3(n);
}

// Takes no lock itself, so the number returned is one that was free when the numbers were read.
// message may be null; it is set only when no serial is left, together with an empty result.
QString TaoMasoSV(const QString &prefix, QString *message)
{
    // The workstation setting gives the number of digits in the serial. A missing setting, a text
    // without a number and a value below 1 all end as 2, and anything above 9 is brought down to
    // 9.
    int width = int(LeadingNumber(modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("DodaiSTT"), QStringLiteral("2"))));
    if (width < 1)
        width = 2;
    width = std::min(width, 9);
    const QSet<qint64> used = serialsInUse(
        QStringLiteral("SELECT Maso FROM Sinhvien WHERE %1").arg(db::dialect::likeLiteral(QStringLiteral("Maso"))), prefix,
        int(prefix.size()));
    // The largest serial of that width: 2 digits give 99, 3 give 999.
    const qint64 largest = qint64(std::pow(10.0, width)) - 1;
    const qint64 n = firstFree(used, largest);
    if (n == 0) {
        if (message)
            *message = MsgSTTQuaDai();
        return {};
    }
    return prefix + QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

// Joins three steps for one insert: TaoMaSVLop makes the code, insert writes the row under the
// code it is handed, and TontaiMaSV tells whether a code exists. MsgLopDu is the text for a class
// with no serial left.
QString ThemSVLop(const QString &maL, const std::function<void(const QString &)> &insert)
{
    return db::insertWithFreshCode(
        gConnection, [&] { return TaoMaSVLop(maL); }, insert, [](const QString &code) { return TontaiMaSV(code); },
        MsgLopDu());
}

QString ThemGVDonvi(const QString &maDV, const std::function<void(const QString &)> &insert)
{
    return db::insertWithFreshCode(
        gConnection, [&] { return TaoMaGVDonvi(maDV); }, insert, [](const QString &code) { return TontaiMaGV(code); },
        MsgDonviDu());
}

// Returns the codes that have no teacher, so an empty list means that all were found. Blank codes
// are skipped and not reported as missing.
QStringList HoldTeachers(const QStringList &codes)
{
    QStringList wanted;
    for (const QString &code : codes)
        if (!code.trimmed().isEmpty())
            wanted << code;
    if (wanted.isEmpty())
        return {};
    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaGV"), wanted, p);
    QSet<QString> found;
    // Rows are locked in code order. Two saves with overlapping teachers then meet at the same row
    // first, where differing orders could leave each waiting for the other.
    gConnection.forEach(QStringLiteral("SELECT MaGV FROM Giaovien WHERE %1 ORDER BY MaGV%2")
                            .arg(in, db::dialect::rowLockClause(gConnection, db::dialect::RowLock::Keep)),
                        p, [&found](const QSqlQuery &q) { found.insert(q.value(0).toString().toLower()); });
    QStringList missing;
    // Compared in lower case, so "gv01" finds GV01. A missing code is reported once, in the
    // spelling it first had: "gv9" and "GV9" give just "gv9".
    for (const QString &code : std::as_const(wanted))
        if (!found.contains(code.toLower()) && !missing.contains(code, Qt::CaseInsensitive))
            missing << code;
    return missing;
}

bool TontaiMaSV(const QString &maSV)
{
    return exists(QStringLiteral("SELECT 1 FROM Sinhvien WHERE MaSV = ? LIMIT 1"), {maSV});
}

bool TontaiMaGV(const QString &maGV)
{
    return exists(QStringLiteral("SELECT 1 FROM Giaovien WHERE MaGV = ? LIMIT 1"), {maGV});
}

// moi decides how many values the caller binds: the number alone for a new record, or the number
// and then the record's own code, which keeps it from clashing with itself. An empty number never
// counts as a duplicate.
QString TrungMasoSql(bool teachers, bool moi)
{
    // The number's index holds only numbers given: its condition stands in
    // the query so that the index answers it, where a bound value alone (it
    // could be the empty text) leaves the table to be read through.
    return QStringLiteral("SELECT 1 FROM %1 WHERE Maso = ? AND Maso IS NOT NULL AND Maso <> ''%2 LIMIT 1")
        .arg(teachers ? QStringLiteral("Giaovien") : QStringLiteral("Sinhvien"),
             moi ? QString() : teachers ? QStringLiteral(" AND MaGV <> ?") : QStringLiteral(" AND MaSV <> ?"));
}

bool TrungMasoSV(const QString &maso, const QString &maSV, bool moi)
{
    return exists(TrungMasoSql(false, moi), moi ? db::Params{maso} : db::Params{maso, maSV});
}

// Asks the database once and keeps the answer with the connection. A false is kept as well,
// because the test is on the pointer and not on the value. An index created later goes unnoticed
// while the kept answer stands. The type stored must remain const bool, as the cast relies on it.
bool MasoSVDuynhat()
{
    const QString key = QStringLiteral("modHoso/UX_Sinhvien_Maso");
    if (const auto known = gConnection.fact(key))
        return *std::static_pointer_cast<const bool>(known);
    const bool unique = db::schema::objectExists(gConnection, QStringLiteral("UX_Sinhvien_Maso"));
    gConnection.keepFact(key, std::make_shared<const bool>(unique));
    return unique;
}

bool TrungMasoGV(const QString &maso, const QString &maGV, bool moi)
{
    return exists(TrungMasoSql(true, moi), moi ? db::Params{maso} : db::Params{maso, maGV});
}

void GhiQTHoctap(const QString &maSV, const QString &noidung, const QString &ghichu)
{
    // Lop is stored as an empty text, not as Null, and the time is the database server's.
    gConnection.exec(QStringLiteral("INSERT INTO QTHoctap (MaSV, Thoigian, Noidung, Lop, Ghichu) VALUES (?, %1, ?, '', ?)")
                         .arg(db::dialect::now(gConnection)),
                     {maSV, noidung, ghichu});
}

namespace {

// A student's ages as his dates give them this year, and as stored.
struct Ages {
    QString maSV;
    // Both lists hold Tuoidoi, Tuoidang and Tuoidoan in this order. sameAges compares them by
    // index and the UPDATE in TinhTuoiSV binds them by index, so a change of order must be made in
    // all these places.
    QVariantList computed, stored;
};

// The ages of the students a condition on Sinhvien picks (its text from the
// program, its values bound), with what is stored of them.
QVector<Ages> readAges(const QString &where, const db::Params &params)
{
    // A column name cannot be bound as a value, so the configured name goes through checkedColumn
    // before it enters the SQL text.
    const QString birth = db::checkedColumn(gConnection, QStringLiteral("Sinhvien"), gNgaysinhField);
    // Ages are plain differences of years by this workstation's clock: someone born 20 calendar
    // years ago counts as 20 from 1 January, even if the birthday is still to come.
    const int year = QDate::currentDate().year();
    // Years since a date column's value; Null stays Null.
    const auto yearsSince = [year](const db::Value &v, const QString &maSV, const char *column) -> QVariant {
        // A Null date gives a Null age, but a value that is not a date throws and ends the whole
        // read, naming the student and the column. The birth value is treated more mildly below,
        // where an unreadable one leaves the age Null.
        if (v.isNull())
            return {};
        const QDate d = v.toDate();
        if (!d.isValid())
            throw db::DbError(QStringLiteral("Giá trị %1 của sinh viên %2 không phải là ngày: %3")
                                  .arg(QLatin1String(column), maSV, v.toString()));
        return year - d.year();
    };
    // The loop reads the columns by position, 0 for MaSV up to 6 for Tuoidoan, so the order of
    // this SELECT must match it.
    const db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT MaSV, %1 AS Sinh, NgayDangCS, NgayDoanTN, Tuoidoi, Tuoidang, Tuoidoan FROM Sinhvien WHERE %2")
            .arg(birth, where),
        params);
    QVector<Ages> out;
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QString maSV = rs.at(r, 0).toString();
        const db::Value born = rs.at(r, 1);
        QVariant tuoidoi;
        if (!born.isNull()) {
            const QDate d = born.toDate();
            if (d.isValid()) {
                tuoidoi = year - d.year();
            } else {
                // A year kept as text ("1990").
                const QString text = born.toString().trimmed();
                // Only a text that starts like a number is read. Without this test a word would be
                // read as year 0 and give an age equal to the current year.
                if (!text.isEmpty() && (text.at(0).isDigit() || text.at(0) == QLatin1Char('.')))
                    tuoidoi = year - int(LeadingNumber(text));
            }
        }
        out << Ages{maSV,
                    {tuoidoi, yearsSince(rs.at(r, 2), maSV, "NgayDangCS"), yearsSince(rs.at(r, 3), maSV, "NgayDoanTN")},
                    {rs.at(r, 4).variant(), rs.at(r, 5).variant(), rs.at(r, 6).variant()}};
    }
    return out;
}

// Null equals only Null, so an age that has to be cleared also counts as a difference. Values are
// compared as whole numbers, whatever type the column returned.
bool sameAges(const Ages &a)
{
    for (int i = 0; i < 3; ++i) {
        const QVariant &c = a.computed.at(i), &s = a.stored.at(i);
        if (c.isNull() != s.isNull() || (!c.isNull() && c.toLongLong() != s.toLongLong()))
            return false;
    }
    return true;
}

} // namespace

void TinhTuoiSV(const QString &prefix)
{
    QStringList changed;
    // This first read takes no lock and only picks candidates; the values written come from the
    // second read.
    for (const Ages &a : readAges(db::dialect::likeLiteral(QStringLiteral("MaSV")), {db::dialect::likePrefix(prefix)}))
        if (!sameAges(a))
            changed << a.maSV;
    // Most openings find every age as stored and write nothing. The others
    // write only the students whose ages differ, read again once held, so a
    // date saved meanwhile on another workstation is what the age follows.
    if (changed.isEmpty())
        return;
    QVector<Ages> now;
    const db::WritePlan plan{QStringLiteral("students' ages"), {{QStringLiteral("Sinhvien"), changed}}, {}, {}};
    db::lockedWrite(
        gConnection, plan,
        [&] {
            db::Params p;
            const QString in = db::codelist::in(gConnection, QStringLiteral("MaSV"), changed, p);
            // Assigned and not appended, so running this step again would replace the earlier
            // values. A student deleted in the meantime is simply absent.
            now = readAges(in, p);
        },
        [&] {
            // Tested once more, because another workstation may have stored the right ages between
            // the two reads.
            for (const Ages &a : std::as_const(now))
                if (!sameAges(a))
                    gConnection.exec(QStringLiteral("UPDATE Sinhvien SET Tuoidoi = ?, Tuoidang = ?, Tuoidoan = ? WHERE MaSV = ?"),
                                     {a.computed.at(0), a.computed.at(1), a.computed.at(2), a.maSV});
        });
}

} // namespace modHoso

namespace modGlobal {

bool KiemtraNhapdiem(const QString &maLHP)
{
    return exists(QStringLiteral("SELECT 1 FROM Nhapdiem WHERE MaLHP = ? LIMIT 1"), {maLHP});
}

// The test is for Null, so a grade of 0 counts as a grade, and an enrolment without one does not.
bool CoDHP(const QString &maSV, const QString &maLHP)
{
    return exists(QStringLiteral("SELECT 1 FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ? AND DHP IS NOT NULL LIMIT 1"),
                  {maSV, maLHP});
}

bool KiemtraGVCN(const QString &maGV, const QString &maL)
{
    return exists(QStringLiteral("SELECT 1 FROM Lop WHERE MaL = ? AND MaGV = ? LIMIT 1"), {maL, maGV});
}

// The search stops at the end of the list or at gSoTruongSV, whichever comes first, so entries
// beyond that count are ignored. A match at index 2 gives 3, and the first of several equal
// columns wins.
int IndexFieldSV(const QString &column)
{
    for (int i = 0; i < gDSTruongSV.size() && i < gSoTruongSV; ++i)
        if (gDSTruongSV.at(i).KeyColumn == column)
            return i + 1;
    return 0;
}

// The same search over the teacher list, limited by gSoTruongGV.
int IndexFieldGV(const QString &column)
{
    for (int i = 0; i < gDSTruongGV.size() && i < gSoTruongGV; ++i)
        if (gDSTruongGV.at(i).KeyColumn == column)
            return i + 1;
    return 0;
}

} // namespace modGlobal
