/*
 * Builds the tuition figures by joining separately read sets in memory. listedStudents fixes the
 * rows and their order; chargesOf and paymentsOf return sums keyed by student code, and the list
 * forms of ThongkeHocphiHK and ThongkeHocphiTK look each listed student up in them, a missing
 * entry counting as zero. The single-class forms wrap those. SQL parameters are positional, so
 * values must be appended in the order their placeholders stand in the finished statement. Terms
 * are compared as text, which relies on term codes sorting in time order.
 */
#include "fees/ClassStatement.h"

#include "fees/Money.h"
#include "fees/modHocphi.h"
#include "grades/StudentRecord.h"
#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/modDocso.h"

#include <QDate>
#include <QHash>
#include <QSqlQuery>
#include <algorithm>

namespace modHocphi {

namespace {

// The statuses shown in lists (gTinhtrangHienthi, "1,0,0,0" style or codes).
QString shownStatuses(db::Params &params)
{
    // Quotes and spaces are stripped, entries that are not numbers are skipped and repeats are
    // dropped: "1,0,0,0" gives "?,?" with 1 and 0 bound. If nothing usable remains, status 0 alone
    // is shown, which also keeps the IN list from being empty.
    QStringList marks;
    QList<int> seen;
    for (const QString &s : gTinhtrangHienthi.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int v = QString(s).remove(QLatin1Char('\'')).trimmed().toInt(&ok);
        if (ok && !seen.contains(v)) {
            seen << v;
            marks << QStringLiteral("?");
            params << v;
        }
    }
    if (marks.isEmpty()) {
        marks << QStringLiteral("?");
        params << 0;
    }
    return marks.join(QLatin1Char(','));
}

// The classes' listed students, one list per class in the order given.
QVector<QVector<StatementStudent>> listedStudents(const QStringList &classes)
{
    QVector<QVector<StatementStudent>> out(classes.size());
    if (classes.isEmpty())
        return out;
    // Keys are upper case so that a row finds its class whatever the case of the code. Each key
    // holds a list of places because a class given twice must fill both of its lists.
    QHash<QString, QVector<int>> at; // upper class code -> its places in classes
    for (int i = 0; i < int(classes.size()); ++i)
        at[classes.at(i).toUpper()] << i;
    db::Params params;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaL"), classes, params);
    // Called after the class condition, since it appends to the same params and its placeholders
    // come second in the WHERE clause.
    const QString statuses = shownStatuses(params);
    // One ordering over all classes is enough: rows are appended as they arrive, so each class's
    // list keeps the TT, MaSV order.
    gConnection.forEach(QStringLiteral("SELECT MaL, MaSV, Maso, Holot, Ten, Ngaysinh, Sotaikhoan FROM Sinhvien "
                                       "WHERE %1 AND Tinhtrang IN (%2) ORDER BY TT, MaSV")
                            .arg(in, statuses),
                        params, [&](const QSqlQuery &q) {
                            StatementStudent s;
                            s.maSV = q.value(1).toString();
                            s.maso = q.value(2).toString();
                            s.holot = q.value(3).toString();
                            s.ten = q.value(4).toString();
                            const QDate born = q.value(5).toDate();
                            s.ngaysinh = born.isValid() ? born.toString(QStringLiteral("dd/MM/yyyy")) : QString();
                            s.sotaikhoan = q.value(6).toString();
                            // A class code that is not in the map gives an empty list of places,
                            // and the row is then left out.
                            for (int i : at.value(q.value(0).toString().toUpper()))
                                out[i] << s;
                        });
    return out;
}

// The students' class condition on Sinhvien S.
QString ofClasses(const QStringList &classes, db::Params &p)
{
    return db::codelist::in(gConnection, QStringLiteral("S.MaL"), classes, p);
}

// The first three are sums of the chosen term, or of all terms when none is given; phainopUpTo is
// filled only when a term is given.
struct Charges {
    qint64 hocphi = 0, miengiam = 0, phainop = 0;
    qint64 phainopUpTo = 0; // payable up to the term
};

// Enrolment sums of the classes' students: of the term, and payable up to it
// (or, without a term, of every term).
QHash<QString, Charges> chargesOf(const QStringList &classes, const QString &maHK)
{
    db::Params p;
    QString sums, test;
    if (maHK.isEmpty()) {
        // NULL holds the place of the fourth sum, so the row reader can use the same column
        // numbers in both cases.
        sums = QStringLiteral("SUM(B.Hocphi), SUM(B.HocphiMiengiam), SUM(B.HocphiPhainop), NULL");
    } else {
        // The WHERE clause lets earlier terms through for the last sum, while each CASE gives NULL
        // outside the chosen term and SUM ignores it. With 5,000,000 payable earlier and 3,000,000
        // in this term, phainop is 3,000,000 and phainopUpTo is 8,000,000.
        sums = QStringLiteral("SUM(CASE WHEN A.MaHK = ? THEN B.Hocphi END), SUM(CASE WHEN A.MaHK = ? THEN B.HocphiMiengiam END), "
                              "SUM(CASE WHEN A.MaHK = ? THEN B.HocphiPhainop END), SUM(B.HocphiPhainop)");
        p << maHK << maHK << maHK;
    }
    // The class codes are bound between the three terms of the CASE tests and the term limit,
    // matching their places in the statement.
    const QString in = ofClasses(classes, p);
    if (!maHK.isEmpty()) {
        test = QStringLiteral(" AND A.MaHK <= ?");
        p << maHK;
    }
    QHash<QString, Charges> out;
    gConnection.forEach(QStringLiteral("SELECT B.MaSV, %1 FROM LopHP A JOIN SinhvienLopHP B ON A.MaLHP = B.MaLHP "
                                       "JOIN Sinhvien S ON S.MaSV = B.MaSV WHERE %2%3 GROUP BY B.MaSV")
                            .arg(sums, in, test),
                        p, [&out](const QSqlQuery &q) {
                            Charges &c = out[q.value(0).toString()];
                            c.hocphi = fees::money(db::Value(q.value(1)));
                            c.miengiam = fees::money(db::Value(q.value(2)));
                            c.phainop = fees::money(db::Value(q.value(3)));
                            c.phainopUpTo = fees::money(db::Value(q.value(4)));
                        });
    return out;
}

// Tuition paid by the classes' students, by student and by the term written
// on the payment (up to the term when one is given).
QHash<QString, QMap<QString, qint64>> paymentsOf(const QStringList &classes, const QString &maHK)
{
    // The payment type comes first because its placeholder precedes the class condition.
    db::Params p{MaKTHocphi};
    const QString in = ofClasses(classes, p);
    QString test;
    if (!maHK.isEmpty()) {
        test = QStringLiteral(" AND H.MaHK <= ?");
        p << maHK;
    }
    QHash<QString, QMap<QString, qint64>> out;
    gConnection.forEach(QStringLiteral("SELECT H.MaSV, H.MaHK, SUM(H.Sotien) FROM Hocphi H "
                                       "JOIN Sinhvien S ON S.MaSV = H.MaSV WHERE H.MaKT = ? AND %1%2 "
                                       "GROUP BY H.MaSV, H.MaHK")
                            .arg(in, test),
                        p, [&out](const QSqlQuery &q) {
                            // Grouping by student and term gives one row per pair, so plain
                            // assignment loses nothing.
                            out[q.value(0).toString()][q.value(1).toString()] = fees::money(db::Value(q.value(2)));
                        });
    return out;
}

// Each entry starts with the separator, so callers cut the first two characters off the finished
// text; on an empty text that cut gives an empty text.
void appendOwing(QString &text, const QString &tenlop, const QString &viettat, const db::Value &owed)
{
    text += QStringLiteral("; ") + tenlop + QStringLiteral(" (") + viettat + QStringLiteral(") ") + FormatSo(fees::money(owed));
}

} // namespace

QVector<StatementStudent> ThongkeHocphiHK(const QString &maL, const QString &maHK)
{
    // The outer list has one entry for the one class; value(0) takes it.
    return ThongkeHocphiHK(QStringList{maL}, maHK).value(0);
}

QVector<StatementStudent> ThongkeHocphiTK(const QString &maL, const QStringList &terms)
{
    return ThongkeHocphiTK(QStringList{maL}, terms).value(0);
}

namespace {

bool noneListed(const QVector<QVector<StatementStudent>> &lists)
{
    // Also true when there are no classes at all, so both callers return before running the
    // grouped queries.
    return std::all_of(lists.cbegin(), lists.cend(), [](const QVector<StatementStudent> &v) { return v.isEmpty(); });
}

} // namespace

QVector<QVector<StatementStudent>> ThongkeHocphiHK(const QStringList &classes, const QString &maHK)
{
    QVector<QVector<StatementStudent>> out = listedStudents(classes);
    if (noneListed(out))
        return out;
    const QHash<QString, Charges> charges = chargesOf(classes, maHK);
    const QHash<QString, QMap<QString, qint64>> paid = paymentsOf(classes, maHK);

    // The text is built in the order the rows arrive, so sorting by Thoidiem and then MaLHP within
    // a student fixes the order of the sections in the note.
    QHash<QString, QString> owing;
    db::Params p;
    const QString in = ofClasses(classes, p);
    p << maHK;
    gConnection.forEach(QStringLiteral("SELECT A.MaSV, B.Tenlop, C.Viettat, A.HocphiConlai FROM SinhvienLopHP A "
                                       "JOIN LopHP B ON A.MaLHP = B.MaLHP JOIN Hocphan C ON B.MaHP = C.MaHP "
                                       "JOIN Sinhvien S ON S.MaSV = A.MaSV WHERE %1 AND B.MaHK <= ? "
                                       "AND A.HocphiConlai > 0 ORDER BY A.MaSV, A.Thoidiem, A.MaLHP")
                            .arg(in),
                        p, [&owing](const QSqlQuery &q) {
                            appendOwing(owing[q.value(0).toString()], q.value(1).toString(), q.value(2).toString(),
                                        db::Value(q.value(3)));
                        });

    // The map points into loaded, which must therefore stay alive and unchanged until the loop
    // below is done.
    QHash<QString, const grades::StudentRecord *> records;
    const QVector<grades::StudentRecord> loaded = grades::loadClasses(classes, grades::Curriculum | grades::Enrolments);
    for (const grades::StudentRecord &r : loaded)
        records.insert(r.maSV, &r);

    for (QVector<StatementStudent> &list : out)
        for (StatementStudent &s : list) {
            // A student without a record keeps 0 credits.
            if (const grades::StudentRecord *r = records.value(s.maSV)) {
                s.tcDangky = grades::creditsOfTerm(*r, maHK, false);
                s.tcMoi = grades::creditsOfTerm(*r, maHK, true);
            }
            const Charges c = charges.value(s.maSV);
            const QMap<QString, qint64> byTerm = paid.value(s.maSV);
            // The payments were already limited to the term and those before it, so adding up the
            // whole map gives what was paid up to the term.
            qint64 paidUpTo = 0;
            for (auto it = byTerm.cbegin(); it != byTerm.cend(); ++it)
                paidUpTo += it.value();
            s.hocphi = c.hocphi;
            s.miengiam = c.miengiam;
            s.phainop = c.phainop;
            s.danop = byTerm.value(maHK);
            // Counts only payments written on this term, and goes negative when more was paid than
            // charged. If 3,000,000 of 8,000,000 falls in this term, and 4,000,000 was paid
            // earlier and 3,000,000 now, conthieu is 0 and conthieuLuyke is 1,000,000.
            s.conthieu = c.phainop - s.danop;
            s.conthieuLuyke = c.phainopUpTo - paidUpTo;
            // The note rests on HocphiConlai of the enrolments, not on the two differences above.
            s.ghichu = owing.value(s.maSV).mid(2);
        }
    return out;
}

QVector<QVector<StatementStudent>> ThongkeHocphiTK(const QStringList &classes, const QStringList &terms)
{
    QVector<QVector<StatementStudent>> out = listedStudents(classes);
    if (noneListed(out))
        return out;
    // The empty term lifts the limit in both queries, so charges and payments cover the same span.
    const QHash<QString, Charges> all = chargesOf(classes, {});
    const QHash<QString, QMap<QString, qint64>> paid = paymentsOf(classes, {});
    for (QVector<StatementStudent> &list : out)
        for (StatementStudent &s : list) {
            const Charges c = all.value(s.maSV);
            const QMap<QString, qint64> byTerm = paid.value(s.maSV);
            s.hocphi = c.hocphi;
            s.miengiam = c.miengiam;
            s.phainop = c.phainop;
            // Adds payments under every term, including those not in terms, so the total can
            // exceed the sum of the term columns.
            for (auto it = byTerm.cbegin(); it != byTerm.cend(); ++it)
                s.tongDanop += it.value();
            // Every requested term gets an entry, 0 where nothing was paid, so a reader of danopHK
            // finds all the columns.
            for (const QString &t : terms)
                s.danopHK.insert(t, byTerm.value(t));
            s.conthieu = c.phainop - s.tongDanop;
        }
    return out;
}

StatementClass ThongkeHocphiLop(const QString &maL, const QString &maHK)
{
    StatementClass c;
    c.hocphi = TongHocphiNhomHK(maL, maHK);
    c.miengiam = TongMiengiamNhomHK(maL, maHK);
    c.phainop = TongPhainopNhomHK(maL, maHK);
    c.danop = TongDanopNhomHK(maL, maHK, MaKTHocphi);
    c.conthieu = c.phainop - c.danop;
    // The cumulative debt needs its own pair of totals up to the term, since the figures above
    // cover the term alone. Both sides use the same class and term.
    c.conthieuLuyke = TongPhainopNhomDenHK(maL, maHK) - TongDanopNhomDenHK(maL, maHK, MaKTHocphi);
    return c;
}

QStringList HockyDanopLop(const QStringList &classes)
{
    // An empty list returns before the query, because joining no tests would leave empty brackets
    // in the SQL.
    QStringList out;
    if (classes.isEmpty())
        return out;
    // Students of the classes: codes that begin with one of the class codes.
    db::Params params{MaKTHocphi};
    QStringList tests;
    for (const QString &maL : classes) {
        // The length of the class code is written into the SQL and the code itself is bound: a
        // code of five characters gives substr(MaSV, 1, 5) = ?. Membership is judged here by the
        // student code, not by Sinhvien.MaL as in the statements above.
        tests << QStringLiteral("substr(MaSV, 1, %1) = ?").arg(maL.size());
        params << maL;
    }
    // The brackets keep the payment type applied to all the OR tests, and grouping returns each
    // term once.
    gConnection.forEach(QStringLiteral("SELECT MaHK FROM Hocphi WHERE MaKT = ? AND (%1) GROUP BY MaHK ORDER BY MaHK")
                            .arg(tests.join(QStringLiteral(" OR "))),
                        params, [&out](const QSqlQuery &q) { out << q.value(0).toString(); });
    return out;
}

// Gives one student the same text as ghichu in ThongkeHocphiHK, with the same filters, order and
// appendOwing, so a change to one query belongs in the other too.
QString GetLHPConno(const QString &maSV, const QString &maHK)
{
    QString text;
    gConnection.forEach(QStringLiteral("SELECT B.Tenlop, C.Viettat, A.HocphiConlai FROM SinhvienLopHP A "
                                       "JOIN LopHP B ON A.MaLHP = B.MaLHP JOIN Hocphan C ON B.MaHP = C.MaHP "
                                       "WHERE A.MaSV = ? AND B.MaHK <= ? AND A.HocphiConlai > 0 ORDER BY A.Thoidiem, A.MaLHP"),
                        {maSV, maHK}, [&text](const QSqlQuery &q) {
                            appendOwing(text, q.value(0).toString(), q.value(1).toString(), db::Value(q.value(2)));
                        });
    // Drops the leading separator; a student who owes nothing gets an empty string.
    return text.mid(2);
}

} // namespace modHocphi
