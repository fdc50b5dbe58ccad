/*
 * Reads fee payments for two lists, one plain and numbered, one meant for grouping by class or
 * cashier, and splits a numbered list into sheets. Both queries grow their SQL text and positional
 * parameters side by side, so a condition and its values must be added in the same order. Rows
 * come back sorted by the database and are copied by column position, so a change to a SELECT list
 * must be matched in the lambda below it. Nothing here writes to the database.
 */
#include "fees/PaymentLists.h"

#include "fees/Money.h"
#include "shared/Globals.h"
#include "shared/db/Catalogue.h"
#include "shared/db/Dialect.h"

#include <QDateTime>
#include <QSqlQuery>
#include <algorithm>

namespace modHocphi {

namespace {

// Payments are stored with midnight as their time, so comparing with the midnight of the last day
// still takes in that day.
QDateTime dayStart(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

// A birth date as the lists print it; a text column's value as it stands.
QString dayText(const QVariant &v)
{
    // Text that reads as an ISO date is reformatted too: 2001-05-09 becomes 09/05/2001. Null gives
    // an empty string.
    const QDate d = v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : v.toString();
}

// The direction applies to both columns of a two-column order, since arg replaces each %1; the
// tie-breakers the caller appends stay ascending.
QString orderBy(ListOrder order, bool descending)
{
    const QString d = descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    switch (order) {
    case ListOrder::Ngaynop:
        return QStringLiteral("B.Ngaynop%1, B.SoCT%1").arg(d);
    case ListOrder::Hoten:
        return QStringLiteral("A.Ten%1, A.Holot%1").arg(d);
    case ListOrder::SoCT:
        break;
    }
    return QStringLiteral("B.SoCT%1").arg(d);
}

} // namespace

QVector<PaymentListRow> DanhsachNopHphi(const PaymentListFilter &f)
{
    QVector<PaymentListRow> out;
    QVector<FeeMajor> items;
    for (const FeeMajor &fm : f.items)
        if (!items.contains(fm))
            items << fm;
    // Without a pair the WHERE clause would hold empty brackets, which is not valid SQL.
    if (items.isEmpty())
        return out;
    db::Params params;
    QStringList pairs;
    for (const FeeMajor &fm : std::as_const(items)) {
        // Item and major are tested as a pair, so an item ticked for one major does not let in
        // another major's payments.
        pairs << QStringLiteral("(substr(B.MaSV, 1, 1) || substr(B.MaSV, 4, 3) = ? AND B.MaKT = ?)");
        params << fm.major << fm.maKT;
    }
    QString period;
    if (f.byDate) {
        period = QStringLiteral("B.Ngaynop >= ? AND B.Ngaynop <= ?");
        params << dayStart(f.from) << dayStart(f.to);
    } else {
        // Numbering starts again each year, so a number range only has meaning within one. Receipt
        // types are not told apart: two types with the same number both appear.
        period = QStringLiteral("%1 = ? AND B.SoCT >= ? AND B.SoCT <= ?").arg(db::dialect::year(gConnection, QStringLiteral("B.Ngaynop")));
        params << f.year << f.fromSoCT << f.toSoCT;
    }
    gConnection.forEach(
        QStringLiteral("SELECT A.MaSV, A.Maso, A.Holot, A.Ten, A.Ngaysinh, A.Noisinh, B.SoCT, B.Ngaynop, B.Lydo, B.Sotienthu, "
                       "B.Ghichu, L.Tenlop, K.TenKH FROM Sinhvien A JOIN Hocphi B ON A.MaSV = B.MaSV "
                       "LEFT JOIN Lop L ON L.MaL = substr(B.MaSV, 1, 8) LEFT JOIN Khoahoc K ON K.MaKH = substr(B.MaSV, 1, 3) "
                       "WHERE (%1) AND %2 ORDER BY %3, B.MaSV, B.MaHK, B.Lan")
            .arg(pairs.join(QStringLiteral(" OR ")), period, orderBy(f.order, f.descending)),
        params, [&out](const QSqlQuery &q) {
            PaymentListRow r;
            // Taken before the row is appended, so the first row gets 1.
            r.tt = int(out.size()) + 1;
            r.maSV = q.value(0).toString();
            r.maso = q.value(1).toString();
            r.holot = q.value(2).toString();
            r.ten = q.value(3).toString();
            r.ngaysinh = dayText(q.value(4));
            r.noisinh = q.value(5).toString();
            r.soCT = fees::money(db::Value(q.value(6)));
            r.ngaynop = q.value(7).toDate();
            r.lydo = q.value(8).toString();
            // A missing amount stays Null here instead of becoming the 0 that money() would give.
            r.sotienthu = q.value(9).isNull() ? QVariant() : QVariant(fees::money(db::Value(q.value(9))));
            r.ghichu = q.value(10).toString();
            r.tenlop = q.value(11).toString();
            r.tenKH = q.value(12).toString();
            out << r;
        });
    return out;
}

// For 45 rows at 20 lines the sheets are 1-20, 21-40 and 41-45; a count of 0 gives no sheets.
QVector<QPair<int, int>> SheetsOf(int count, int lines)
{
    QVector<QPair<int, int>> out;
    // A step of 0 would never end the loop.
    lines = std::max(lines, 1);
    for (int first = 1; first <= count; first += lines)
        out.append({first, std::min(count, first + lines - 1)});
    return out;
}

QVector<GroupedListRow> DanhsachNopHphiNhom(const GroupedListOptions &o)
{
    db::Params params;
    QString where;
    if (o.byTerm) {
        where = QStringLiteral(" AND B.MaHK = ?");
        params << o.maHK;
    } else {
        where = QStringLiteral(" AND B.Ngaynop >= ? AND B.Ngaynop <= ?");
        params << dayStart(o.from) << dayStart(o.to);
    }
    // "ALL" adds no condition; otherwise the class is the first 8 characters of the student code.
    if (o.maL != QLatin1String("ALL")) {
        where += QStringLiteral(" AND substr(A.MaSV, 1, 8) = ?");
        params << o.maL;
    }
    if (o.maUser != QLatin1String("ALL")) {
        where += QStringLiteral(" AND D.MaUser = ?");
        params << o.maUser;
    }
    const QString order = o.phannhom == 1 ? QStringLiteral("substr(A.MaSV, 1, 8), B.SoCT") : QStringLiteral("D.Name, B.SoCT");
    // A column name cannot be bound as a parameter, so it goes through checkedColumn before
    // entering the SQL text.
    const QString born = db::checkedColumn(gConnection, QStringLiteral("Sinhvien"),
                                           gNgaysinhField.isEmpty() ? QStringLiteral("Ngaysinh") : gNgaysinhField);
    QVector<GroupedListRow> out;
    // Lop and Users are inner joins: a payment whose class or cashier has no row is left out,
    // while the plain list keeps one without a class.
    gConnection.forEach(
        QStringLiteral("SELECT substr(A.MaSV, 1, 8), C.Tenlop, D.MaUser, D.Name, A.Maso, A.Holot, A.Ten, A.%1, B.Sotienthu, "
                       "B.SoCT, B.Ngaynop, B.Lydo, B.Ghichu FROM Sinhvien A JOIN Hocphi B ON A.MaSV = B.MaSV "
                       "JOIN Lop C ON substr(A.MaSV, 1, 8) = C.MaL JOIN Users D ON B.MaUser = D.MaUser "
                       "WHERE 1 = 1%2 ORDER BY %3, B.MaSV, B.Lan")
            .arg(born, where, order),
        params, [&out](const QSqlQuery &q) {
            GroupedListRow r;
            r.maLop = q.value(0).toString();
            r.tenLop = q.value(1).toString();
            r.maUser = q.value(2).toString();
            r.name = q.value(3).toString();
            r.maso = q.value(4).toString();
            r.holot = q.value(5).toString();
            r.ten = q.value(6).toString();
            r.ngaysinh = dayText(q.value(7));
            r.sotienthu = fees::money(db::Value(q.value(8)));
            r.soCT = fees::money(db::Value(q.value(9)));
            r.ngaynop = q.value(10).toDate();
            r.lydo = q.value(11).toString();
            r.ghichu = q.value(12).toString();
            out << r;
        });
    return out;
}

} // namespace modHocphi
