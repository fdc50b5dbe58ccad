/*
 * Adds up tuition charged, exempted, payable and paid for a student, a home class, a course
 * section or a list of students. Charges come from the fee columns of SinhvienLopHP and payments
 * from Hocphi; what is still owed is the difference of the two. The public functions choose a
 * column and a term test, and a few private helpers build the SQL and bind its values. Since each
 * condition carries its own placeholder, the values must be bound in the order the conditions
 * stand in the text. Nothing is written or kept between calls.
 */
#include "fees/Money.h"
#include "fees/modHocphi.h"

#include "shared/Globals.h"
#include "shared/Rounding.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/Recordset.h"

#include <QSqlQuery>

namespace modHocphi {

namespace {

// The fee columns a total may add up (fixed names, never from input).
enum class Col { Hocphi, HocphiMiengiam, HocphiPhainop, HocphiDanop, HocphiConlai };

// A column name can't be bound as a parameter, so it is spliced into the SQL text; going through
// the enum limits it to these five names.
QString colName(Col c)
{
    switch (c) {
    case Col::Hocphi:
        return QStringLiteral("Hocphi");
    case Col::HocphiMiengiam:
        return QStringLiteral("HocphiMiengiam");
    case Col::HocphiPhainop:
        return QStringLiteral("HocphiPhainop");
    case Col::HocphiDanop:
        return QStringLiteral("HocphiDanop");
    case Col::HocphiConlai:
        return QStringLiteral("HocphiConlai");
    }
    return {};
}

// SUM over no rows is Null in SQL, so what an empty selection yields is decided by fees::money
// alone.
qint64 total(const QString &sql, const db::Params &params)
{
    return fees::money(gConnection.scalar(sql, params));
}

// Students of a home class: codes that begin with the class code.
QString classCondition(const QString &column)
{
    // Holds the placeholder for which classPattern gives the value; use the two together.
    return db::dialect::likeLiteral(column);
}

QString classPattern(const QString &maL)
{
    return db::dialect::likePrefix(maL);
}

// None adds neither a condition nor a value. UpTo compares the codes as the database orders them,
// so "up to" is right only while term codes sort in the order of the terms: for "241", "233" and
// "241" count and "242" does not.
enum class TermTest { None, Equal, UpTo };

QString termCondition(const QString &column, TermTest t)
{
    switch (t) {
    case TermTest::None:
        return {};
    case TermTest::Equal:
        return QStringLiteral(" AND %1 = ?").arg(column);
    case TermTest::UpTo:
        return QStringLiteral(" AND %1 <= ?").arg(column);
    }
    return {};
}

// The term is bound only when the condition has a placeholder for it; otherwise the number of
// values would not match the statement. The inner join is there even without a term test, so an
// enrolment whose section is missing from LopHP is not counted.
qint64 studentEnrolments(Col c, const QString &maSV, const QString &maHK, TermTest t)
{
    db::Params p{maSV};
    if (t != TermTest::None)
        p << maHK;
    return total(QStringLiteral("SELECT SUM(B.%1) FROM LopHP A JOIN SinhvienLopHP B ON A.MaLHP = B.MaLHP "
                                "WHERE B.MaSV = ?%2")
                     .arg(colName(c), termCondition(QStringLiteral("A.MaHK"), t)),
                 p);
}

qint64 studentPayments(const QString &maSV, const QString &maHK, const QString &maKT, TermTest t)
{
    db::Params p{maSV};
    if (t != TermTest::None)
        p << maHK;
    // The payment kind is bound last because its condition stands after the term's in the text.
    p << maKT;
    return total(QStringLiteral("SELECT SUM(Sotien) FROM Hocphi WHERE MaSV = ?%1 AND MaKT = ?")
                     .arg(termCondition(QStringLiteral("MaHK"), t)),
                 p);
}

// Binds the term in every case, so t must be Equal or UpTo; with None there would be one value too
// many. classPayments has the same rule.
qint64 classEnrolments(Col c, const QString &maL, const QString &maHK, TermTest t)
{
    return total(QStringLiteral("SELECT SUM(B.%1) FROM LopHP A JOIN SinhvienLopHP B ON A.MaLHP = B.MaLHP "
                                "WHERE %2%3")
                     .arg(colName(c), classCondition(QStringLiteral("B.MaSV")), termCondition(QStringLiteral("A.MaHK"), t)),
                 {classPattern(maL), maHK});
}

qint64 classPayments(const QString &maL, const QString &maHK, const QString &maKT, TermTest t)
{
    return total(QStringLiteral("SELECT SUM(Sotien) FROM Hocphi WHERE %1%2 AND MaKT = ?")
                     .arg(classCondition(QStringLiteral("MaSV")), termCondition(QStringLiteral("MaHK"), t)),
                 {classPattern(maL), maHK, maKT});
}

qint64 sectionEnrolments(Col c, const QString &maLHP)
{
    // Reads the enrolments directly, without the join to LopHP: the section code is already the
    // condition.
    return total(QStringLiteral("SELECT SUM(%1) FROM SinhvienLopHP WHERE MaLHP = ?").arg(colName(c)), {maLHP});
}

} // namespace

// Adds one named column over the rows of a query given by the caller. A column the result lacks is
// an error even when there are no rows; Null values are skipped.
qint64 TongTruong(const QString &sql, const QVariantList &params, const QString &column)
{
    const db::Recordset rs = gConnection.query(sql, params);
    const int field = rs.fieldIndex(column);
    if (field < 0)
        throw db::DbError(QStringLiteral("Không có cột %1.").arg(column));
    double total = 0;
    for (int r = 0; r < rs.rowCount(); ++r) {
        const db::Value v = rs.at(r, field);
        // The running total is rounded after every row, not once at the end, so fractions can give
        // another result than a plain sum: 1.5 and 1.5 go to 2, then 3.5 to 4, where the plain sum
        // is 3. Moving the rounding out of the loop would change totals.
        if (!v.isNull())
            total = double(rounding::halfEven(total + v.toDouble()));
    }
    return qint64(total);
}

qint64 TongHocphiHK(const QString &maSV, const QString &maHK)
{
    return studentEnrolments(Col::Hocphi, maSV, maHK, TermTest::Equal);
}
qint64 TongMiengiamHK(const QString &maSV, const QString &maHK)
{
    return studentEnrolments(Col::HocphiMiengiam, maSV, maHK, TermTest::Equal);
}
qint64 TongPhainopHK(const QString &maSV, const QString &maHK)
{
    return studentEnrolments(Col::HocphiPhainop, maSV, maHK, TermTest::Equal);
}
qint64 TongDanopHK(const QString &maSV, const QString &maHK, const QString &maKT)
{
    return studentPayments(maSV, maHK, maKT, TermTest::Equal);
}
qint64 TongConthieuHK(const QString &maSV, const QString &maHK)
{
    // Only payments of the tuition kind reduce the debt. The result is negative when more was paid
    // than is payable: 5000000 payable and 6000000 paid give -1000000. The other Conthieu
    // functions subtract in the same way.
    const qint64 paid = TongDanopHK(maSV, maHK, MaKTHocphi);
    return TongPhainopHK(maSV, maHK) - paid;
}
qint64 TongPhainopDenHK(const QString &maSV, const QString &maHK)
{
    return studentEnrolments(Col::HocphiPhainop, maSV, maHK, TermTest::UpTo);
}
qint64 TongDanopDenHK(const QString &maSV, const QString &maHK, const QString &maKT)
{
    return studentPayments(maSV, maHK, maKT, TermTest::UpTo);
}
qint64 TongConthieuDenHK(const QString &maSV, const QString &maHK)
{
    const qint64 paid = TongDanopDenHK(maSV, maHK, MaKTHocphi);
    // Both sides use the same "up to" test, so an overpayment in an earlier term offsets a debt in
    // a later one.
    return TongPhainopDenHK(maSV, maHK) - paid;
}
qint64 TongHocphiSV(const QString &maSV)
{
    // The empty term is not used here: None leaves it out of both the text and the values.
    return studentEnrolments(Col::Hocphi, maSV, {}, TermTest::None);
}
qint64 TongMiengiamSV(const QString &maSV)
{
    return studentEnrolments(Col::HocphiMiengiam, maSV, {}, TermTest::None);
}
qint64 TongPhainopSV(const QString &maSV)
{
    return studentEnrolments(Col::HocphiPhainop, maSV, {}, TermTest::None);
}
qint64 TongDanopSV(const QString &maSV, const QString &maKT)
{
    return studentPayments(maSV, {}, maKT, TermTest::None);
}
qint64 TongConthieuSV(const QString &maSV)
{
    const qint64 paid = TongDanopSV(maSV, MaKTHocphi);
    return TongPhainopSV(maSV) - paid;
}

QMap<QString, qint64> TongConthieuDS(const QStringList &maSVs)
{
    // An empty term means all terms there.
    return TongConthieuDenHKCacSV(maSVs, {});
}
namespace {

// The tuition paid by each of the students (up to a term when asked), added
// to sums times sign, by upper-case student code.
void paidOf(const QStringList &maSVs, const QString &maHK, TermTest t, QMap<QString, qint64> &sums, int sign)
{
    db::Params p;
    // This call adds the student codes to p, so it must come before the term and the payment kind
    // are added.
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaSV"), maSVs, p);
    if (t != TermTest::None)
        p << maHK;
    p << MaKTHocphi;
    // Rows are added to the entry, not assigned, so codes that differ only in case end up in one
    // sum, and amounts already in the map are kept. That lets the caller pass sums holding the
    // payables and subtract with sign -1.
    gConnection.forEach(QStringLiteral("SELECT MaSV, SUM(Sotien) FROM Hocphi WHERE %1%2 AND MaKT = ? GROUP BY MaSV")
                            .arg(in, termCondition(QStringLiteral("MaHK"), t)),
                        p, [&](const QSqlQuery &q) { sums[q.value(0).toString().toUpper()] += sign * fees::money(q.value(1)); });
}

} // namespace

QMap<QString, qint64> TongConthieuDenHKCacSV(const QStringList &maSVs, const QString &maHK)
{
    const TermTest t = maHK.isEmpty() ? TermTest::None : TermTest::UpTo;
    // Starts with what is payable, then paidOf takes the payments off. A student with neither
    // enrolments nor payments gets no entry, so a missing key has to be read as nothing owed.
    QMap<QString, qint64> owed;
    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("B.MaSV"), maSVs, p);
    if (t != TermTest::None)
        p << maHK;
    gConnection.forEach(QStringLiteral("SELECT B.MaSV, SUM(B.HocphiPhainop) FROM LopHP A "
                                       "JOIN SinhvienLopHP B ON A.MaLHP = B.MaLHP WHERE %1%2 GROUP BY B.MaSV")
                            .arg(in, termCondition(QStringLiteral("A.MaHK"), t)),
                        p, [&](const QSqlQuery &q) { owed[q.value(0).toString().toUpper()] += fees::money(q.value(1)); });
    // A student who paid but has no counted enrolment enters the map here, with a negative amount.
    paidOf(maSVs, maHK, t, owed, -1);
    return owed;
}
QMap<QString, qint64> TongDanopHocphiDS(const QStringList &maSVs)
{
    QMap<QString, qint64> paid;
    // Students without a tuition payment are absent from the result, not listed with 0.
    paidOf(maSVs, {}, TermTest::None, paid, 1);
    return paid;
}
qint64 TongPhanboSV(const QString &maSV)
{
    // Sums what has been allocated to the enrolments, whereas TongDanopSV sums the payments
    // themselves; the two differ while money is not yet spread. Sections missing from LopHP count
    // here, as there is no join.
    return total(QStringLiteral("SELECT SUM(HocphiDanop) FROM SinhvienLopHP WHERE MaSV = ? AND HocphiDanop <> 0"),
                 {maSV});
}

qint64 TongHocphiNhomHK(const QString &maL, const QString &maHK)
{
    return classEnrolments(Col::Hocphi, maL, maHK, TermTest::Equal);
}
qint64 TongMiengiamNhomHK(const QString &maL, const QString &maHK)
{
    return classEnrolments(Col::HocphiMiengiam, maL, maHK, TermTest::Equal);
}
qint64 TongPhainopNhomHK(const QString &maL, const QString &maHK)
{
    return classEnrolments(Col::HocphiPhainop, maL, maHK, TermTest::Equal);
}
qint64 TongDanopNhomHK(const QString &maL, const QString &maHK, const QString &maKT)
{
    return classPayments(maL, maHK, maKT, TermTest::Equal);
}
qint64 TongConthieuNhomHK(const QString &maL, const QString &maHK)
{
    // The class totals subtract tuition payments from payables as the student totals do, so one
    // student's overpayment hides another's debt in the result.
    const qint64 paid = TongDanopNhomHK(maL, maHK, MaKTHocphi);
    return TongPhainopNhomHK(maL, maHK) - paid;
}
qint64 TongPhainopNhomDenHK(const QString &maL, const QString &maHK)
{
    return classEnrolments(Col::HocphiPhainop, maL, maHK, TermTest::UpTo);
}
qint64 TongDanopNhomDenHK(const QString &maL, const QString &maHK, const QString &maKT)
{
    return classPayments(maL, maHK, maKT, TermTest::UpTo);
}
qint64 TongConthieuNhomDenHK(const QString &maL, const QString &maHK)
{
    const qint64 paid = TongDanopNhomDenHK(maL, maHK, MaKTHocphi);
    return TongPhainopNhomDenHK(maL, maHK) - paid;
}

qint64 TongHocphiLopHP(const QString &maLHP)
{
    return sectionEnrolments(Col::Hocphi, maLHP);
}
qint64 TongMiengiamLopHP(const QString &maLHP)
{
    return sectionEnrolments(Col::HocphiMiengiam, maLHP);
}
qint64 TongPhainopLopHP(const QString &maLHP)
{
    return sectionEnrolments(Col::HocphiPhainop, maLHP);
}
qint64 TongDanopLopHP(const QString &maLHP)
{
    // The paid amount of a section is the allocation stored on its enrolments, since the payments
    // in Hocphi are summed here by student and term, not by section.
    return sectionEnrolments(Col::HocphiDanop, maLHP);
}
qint64 TongConlaiLopHP(const QString &maLHP)
{
    // Read from the stored column, not worked out from payments as the Conthieu totals are.
    return sectionEnrolments(Col::HocphiConlai, maLHP);
}

// Gives the sums for every student of a class with two grouped queries instead of several per
// student, merging the rows by student code.
QMap<QString, StudentSums> TongHocphiCacSV(const QString &maL, const QString &maHK, Span span)
{
    // Any span other than Term and UpToTerm covers all terms, and maHK is then ignored.
    const TermTest t = span == Span::Term ? TermTest::Equal : span == Span::UpToTerm ? TermTest::UpTo : TermTest::None;
    db::Params p{classPattern(maL)};
    if (t != TermTest::None)
        p << maHK;
    QMap<QString, StudentSums> out;
    gConnection.forEach(QStringLiteral("SELECT B.MaSV, SUM(B.Hocphi), SUM(B.HocphiMiengiam), "
                                       "SUM(B.HocphiPhainop) FROM LopHP A JOIN SinhvienLopHP B "
                                       "ON A.MaLHP = B.MaLHP WHERE %1%2 GROUP BY B.MaSV")
                            .arg(classCondition(QStringLiteral("B.MaSV")), termCondition(QStringLiteral("A.MaHK"), t)),
                        p, [&](const QSqlQuery &q) {
                            // The key is the code as the query returns it, not upper-cased as in
                            // TongConthieuDenHKCacSV; look students up accordingly.
                            StudentSums &s = out[q.value(0).toString()];
                            s.charged = fees::money(db::Value(q.value(1)));
                            s.exempted = fees::money(db::Value(q.value(2)));
                            s.payable = fees::money(db::Value(q.value(3)));
                        });
    // The payment query has the same class and term conditions in the same order, so it starts
    // from the same values and only adds the payment kind at the end.
    db::Params pp = p;
    pp << MaKTHocphi;
    // A student with payments but no counted enrolment still gets an entry, in which only paid is
    // assigned.
    gConnection.forEach(QStringLiteral("SELECT MaSV, SUM(Sotien) FROM Hocphi WHERE %1%2 AND MaKT = ? "
                                       "GROUP BY MaSV")
                            .arg(classCondition(QStringLiteral("MaSV")), termCondition(QStringLiteral("MaHK"), t)),
                        pp, [&](const QSqlQuery &q) { out[q.value(0).toString()].paid = fees::money(db::Value(q.value(1))); });
    return out;
}

} // namespace modHocphi
