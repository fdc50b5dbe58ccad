#include "fees/ClassStatement.h"

#include "fees/Money.h"
#include "fees/modHocphi.h"
#include "grades/StudentRecord.h"
#include "shared/Globals.h"
#include "shared/modDocso.h"

#include <QDate>
#include <QHash>
#include <QSqlQuery>

namespace modHocphi {

namespace {

// The statuses shown in lists (gTinhtrangHienthi, "1,0,0,0" style or codes).
QString shownStatuses(db::Params &params)
{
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

QVector<StatementStudent> listedStudents(const QString &maL)
{
    db::Params params{maL};
    const QString in = shownStatuses(params);
    QVector<StatementStudent> out;
    gConnection.forEach(QStringLiteral("SELECT MaSV, Maso, Holot, Ten, Ngaysinh, Sotaikhoan FROM Sinhvien "
                                       "WHERE MaL = ? AND Tinhtrang IN (%1) ORDER BY TT, MaSV")
                            .arg(in),
                        params, [&out](const QSqlQuery &q) {
                            StatementStudent s;
                            s.maSV = q.value(0).toString();
                            s.maso = q.value(1).toString();
                            s.holot = q.value(2).toString();
                            s.ten = q.value(3).toString();
                            const QDate born = q.value(4).toDate();
                            s.ngaysinh = born.isValid() ? born.toString(QStringLiteral("dd/MM/yyyy")) : QString();
                            s.sotaikhoan = q.value(5).toString();
                            out << s;
                        });
    return out;
}

struct Charges {
    qint64 hocphi = 0, miengiam = 0, phainop = 0;
};

// Enrolment sums of the class's students, by the term test on the section's term.
QHash<QString, Charges> chargesOf(const QString &maL, const QString &termTest, const QString &maHK)
{
    db::Params p{maL};
    if (!termTest.isEmpty())
        p << maHK;
    QHash<QString, Charges> out;
    gConnection.forEach(QStringLiteral("SELECT B.MaSV, SUM(B.Hocphi), SUM(B.HocphiMiengiam), "
                                       "SUM(B.HocphiPhainop) FROM LopHP A JOIN SinhvienLopHP B "
                                       "ON A.MaLHP = B.MaLHP JOIN Sinhvien S ON S.MaSV = B.MaSV WHERE S.MaL = ?%1 "
                                       "GROUP BY B.MaSV")
                            .arg(termTest),
                        p, [&out](const QSqlQuery &q) {
                            Charges &c = out[q.value(0).toString()];
                            c.hocphi = fees::money(db::Value(q.value(1)));
                            c.miengiam = fees::money(db::Value(q.value(2)));
                            c.phainop = fees::money(db::Value(q.value(3)));
                        });
    return out;
}

// Tuition paid by the class's students, by student and by the term written
// on the payment.
QHash<QString, QMap<QString, qint64>> paymentsOf(const QString &maL, const QString &termTest, const QString &maHK)
{
    db::Params p{maL, MaKTHocphi};
    if (!termTest.isEmpty())
        p << maHK;
    QHash<QString, QMap<QString, qint64>> out;
    gConnection.forEach(QStringLiteral("SELECT H.MaSV, H.MaHK, SUM(H.Sotien) FROM Hocphi H "
                                       "JOIN Sinhvien S ON S.MaSV = H.MaSV WHERE S.MaL = ? AND H.MaKT = ?%1 "
                                       "GROUP BY H.MaSV, H.MaHK")
                            .arg(termTest),
                        p, [&out](const QSqlQuery &q) {
                            out[q.value(0).toString()][q.value(1).toString()] = fees::money(db::Value(q.value(2)));
                        });
    return out;
}

void appendOwing(QString &text, const QString &tenlop, const QString &viettat, const db::Value &owed)
{
    text += QStringLiteral("; ") + tenlop + QStringLiteral(" (") + viettat + QStringLiteral(") ") + FormatSo(fees::money(owed));
}

} // namespace

QVector<StatementStudent> ThongkeHocphiHK(const QString &maL, const QString &maHK)
{
    QVector<StatementStudent> out = listedStudents(maL);
    if (out.isEmpty())
        return out;
    const QHash<QString, Charges> term = chargesOf(maL, QStringLiteral(" AND A.MaHK = ?"), maHK);
    const QHash<QString, Charges> upTo = chargesOf(maL, QStringLiteral(" AND A.MaHK <= ?"), maHK);
    const QHash<QString, QMap<QString, qint64>> paid = paymentsOf(maL, QStringLiteral(" AND H.MaHK <= ?"), maHK);

    QHash<QString, QString> owing;
    gConnection.forEach(QStringLiteral("SELECT A.MaSV, B.Tenlop, C.Viettat, A.HocphiConlai FROM SinhvienLopHP A "
                                       "JOIN LopHP B ON A.MaLHP = B.MaLHP JOIN Hocphan C ON B.MaHP = C.MaHP "
                                       "JOIN Sinhvien S ON S.MaSV = A.MaSV WHERE S.MaL = ? AND B.MaHK <= ? "
                                       "AND A.HocphiConlai > 0 ORDER BY A.MaSV, A.Thoidiem, A.MaLHP"),
                        {maL, maHK}, [&owing](const QSqlQuery &q) {
                            appendOwing(owing[q.value(0).toString()], q.value(1).toString(), q.value(2).toString(),
                                        db::Value(q.value(3)));
                        });

    QHash<QString, const grades::StudentRecord *> records;
    const QVector<grades::StudentRecord> loaded = grades::loadClasses({maL}, grades::Curriculum | grades::Enrolments);
    for (const grades::StudentRecord &r : loaded)
        records.insert(r.maSV, &r);

    for (StatementStudent &s : out) {
        if (const grades::StudentRecord *r = records.value(s.maSV)) {
            s.tcDangky = grades::creditsOfTerm(*r, maHK, false);
            s.tcMoi = grades::creditsOfTerm(*r, maHK, true);
        }
        const Charges t = term.value(s.maSV), u = upTo.value(s.maSV);
        const QMap<QString, qint64> byTerm = paid.value(s.maSV);
        qint64 paidUpTo = 0;
        for (auto it = byTerm.cbegin(); it != byTerm.cend(); ++it)
            paidUpTo += it.value();
        s.hocphi = t.hocphi;
        s.miengiam = t.miengiam;
        s.phainop = t.phainop;
        s.danop = byTerm.value(maHK);
        s.conthieu = t.phainop - s.danop;
        s.conthieuLuyke = u.phainop - paidUpTo;
        s.ghichu = owing.value(s.maSV).mid(2);
    }
    return out;
}

QVector<StatementStudent> ThongkeHocphiTK(const QString &maL, const QStringList &terms)
{
    QVector<StatementStudent> out = listedStudents(maL);
    if (out.isEmpty())
        return out;
    const QHash<QString, Charges> all = chargesOf(maL, {}, {});
    const QHash<QString, QMap<QString, qint64>> paid = paymentsOf(maL, {}, {});
    for (StatementStudent &s : out) {
        const Charges c = all.value(s.maSV);
        const QMap<QString, qint64> byTerm = paid.value(s.maSV);
        s.hocphi = c.hocphi;
        s.miengiam = c.miengiam;
        s.phainop = c.phainop;
        for (auto it = byTerm.cbegin(); it != byTerm.cend(); ++it)
            s.tongDanop += it.value();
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
    c.conthieuLuyke = TongPhainopNhomDenHK(maL, maHK) - TongDanopNhomDenHK(maL, maHK, MaKTHocphi);
    return c;
}

QStringList HockyDanopLop(const QStringList &classes)
{
    QStringList out;
    if (classes.isEmpty())
        return out;
    // Students of the classes: codes that begin with one of the class codes.
    db::Params params{MaKTHocphi};
    QStringList tests;
    for (const QString &maL : classes) {
        tests << QStringLiteral("substr(MaSV, 1, %1) = ?").arg(maL.size());
        params << maL;
    }
    gConnection.forEach(QStringLiteral("SELECT MaHK FROM Hocphi WHERE MaKT = ? AND (%1) GROUP BY MaHK ORDER BY MaHK")
                            .arg(tests.join(QStringLiteral(" OR "))),
                        params, [&out](const QSqlQuery &q) { out << q.value(0).toString(); });
    return out;
}

QString GetLHPConno(const QString &maSV, const QString &maHK)
{
    QString text;
    gConnection.forEach(QStringLiteral("SELECT B.Tenlop, C.Viettat, A.HocphiConlai FROM SinhvienLopHP A "
                                       "JOIN LopHP B ON A.MaLHP = B.MaLHP JOIN Hocphan C ON B.MaHP = C.MaHP "
                                       "WHERE A.MaSV = ? AND B.MaHK <= ? AND A.HocphiConlai > 0 ORDER BY A.Thoidiem, A.MaLHP"),
                        {maSV, maHK}, [&text](const QSqlQuery &q) {
                            appendOwing(text, q.value(0).toString(), q.value(1).toString(), db::Value(q.value(2)));
                        });
    return text.mid(2);
}

} // namespace modHocphi
