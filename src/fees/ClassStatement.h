#pragma once
// The tuition statement of a home class: every listed student's tuition
// figures of a term (or of every term), read for the whole class in a few
// grouped queries and put together in memory, and the class's own totals.
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

namespace modHocphi {

struct StatementStudent {
    QString maSV, maso, holot, ten, ngaysinh, sotaikhoan;
    // Term statement.
    float tcDangky = 0, tcMoi = 0;
    qint64 hocphi = 0, miengiam = 0, phainop = 0, danop = 0, conthieu = 0, conthieuLuyke = 0;
    QString ghichu; // the sections still owing up to the term
    // Whole-course statement: tuition paid under each term, and in all.
    QMap<QString, qint64> danopHK;
    qint64 tongDanop = 0;
};

// The students of the class whose status is shown in lists, in list order
// (TT), with the figures of the term.
QVector<StatementStudent> ThongkeHocphiHK(const QString &maL, const QString &maHK);
// The same students with the all-terms figures and what each paid under
// each of the terms.
QVector<StatementStudent> ThongkeHocphiTK(const QString &maL, const QStringList &terms);
// The same for several classes at once (a faculty's), one list per class in
// the order given, read in a fixed number of statements whatever the number
// of classes.
QVector<QVector<StatementStudent>> ThongkeHocphiHK(const QStringList &classes, const QString &maHK);
QVector<QVector<StatementStudent>> ThongkeHocphiTK(const QStringList &classes, const QStringList &terms);

// Totals of every student of the class, whatever his status.
struct StatementClass {
    qint64 hocphi = 0, miengiam = 0, phainop = 0, danop = 0, conthieu = 0, conthieuLuyke = 0;
};
StatementClass ThongkeHocphiLop(const QString &maL, const QString &maHK);

// The terms under which a student of the classes paid tuition, ascending.
QStringList HockyDanopLop(const QStringList &classes);

// The sections on which the student still owes up to the term, in the order
// he was enrolled: "section (course) owed; ...".
QString GetLHPConno(const QString &maSV, const QString &maHK);

} // namespace modHocphi
