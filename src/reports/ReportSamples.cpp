/*
 * Picks sample arguments from the database by sorting for extremes: longest names, fullest class,
 * term with most grades. Each picker sends its SQL through pickAll on gConnection, pick keeping
 * only the first row. Every ORDER BY ends in a code column, so ties fall the same way on the same
 * data. Other functions quote codes or build and vary a sample.
 */
#include "reports/ReportSamples.h"

#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/db/Value.h"

#include <QSqlQuery>

namespace report::samples {

QString pick(const QString &sql, const db::Params &params)
{
    // The whole result is read before its first row is taken, so a query for one value should
    // carry its own LIMIT 1.
    const QStringList all = pickAll(sql, params);
    return all.isEmpty() ? QString() : all.first();
}

QStringList pickAll(const QString &sql, const db::Params &params)
{
    QStringList out;
    gConnection.forEach(sql, params, [&](const QSqlQuery &q) { out << db::Value(q.value(0)).toString(); });
    return out;
}

QStringList longestNamedStudents(int count, const QString &level)
{
    return pickAll(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE (? = '' OR substr(MaL, 1, 1) = ?) "
                                  "ORDER BY length(Holot) + length(Ten) DESC, MaSV LIMIT ?"),
                   {level, level, count});
}

QStringList largestClass(int count, const QString &level)
{
    // Settles on one class first, the lowest MaL among equals, so that the second query never
    // mixes students of two classes.
    const QString maL = pick(QStringLiteral("SELECT MaL FROM Sinhvien WHERE MaL IS NOT NULL AND (? = '' OR substr(MaL, 1, 1) = ?) "
                                            "GROUP BY MaL ORDER BY count(*) DESC, MaL LIMIT 1"),
                             {level, level});
    return pickAll(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL = ? ORDER BY TT, MaSV LIMIT ?"), {maL, count});
}

QString longestSpecialisedStudent(const QString &level)
{
    return pick(QStringLiteral("SELECT A.MaSV FROM Sinhvien A JOIN Chuyennganh C ON C.MaCNG = A.MaCNG "
                               "WHERE (? = '' OR substr(A.MaL, 1, 1) = ?) "
                               "ORDER BY length(C.Chuyennganh) DESC, length(A.Holot) + length(A.Ten) DESC, A.MaSV LIMIT 1"),
                {level, level});
}

QString sectionOfLongestName()
{
    return pick(QStringLiteral("SELECT B.MaLHP FROM SinhvienLopHP B JOIN Sinhvien A ON A.MaSV = B.MaSV "
                               "ORDER BY length(A.Holot) + length(A.Ten) DESC, B.MaLHP LIMIT 1"));
}

QString examRoomOfLongestName()
{
    return pick(QStringLiteral("SELECT B.MaPT1 FROM SinhvienLopHP B JOIN Sinhvien A ON A.MaSV = B.MaSV "
                               "WHERE B.MaPT1 IS NOT NULL ORDER BY length(A.Holot) + length(A.Ten) DESC, B.MaPT1 LIMIT 1"));
}

// count(A.DHP) skips Null grades while count(*) takes every section: a term with 3 of 5 graded
// goes before one with 1 of 8.
QString busiestTermOf(const QString &maSV)
{
    // Graded sections first: a term still under way prints no figures.
    return pick(QStringLiteral("SELECT B.MaHK FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE A.MaSV = ? "
                               "GROUP BY B.MaHK ORDER BY count(A.DHP) DESC, count(*) DESC, B.MaHK DESC LIMIT 1"),
                {maSV});
}

QString quoted(const QStringList &codes)
{
    return db::codelist::make(codes);
}

// Works on its own copy, so both variants can be laid on one sample: twoBlocks(lowHeadings(s))
// carries both settings and both label endings.
ReportSample twoBlocks(ReportSample s)
{
    s.label += QStringLiteral(", two course blocks");
    s.settings.insert(QStringLiteral("OPTION/SocotBD"), QStringLiteral("2"));
    return s;
}

ReportSample lowHeadings(ReportSample s)
{
    s.label += QStringLiteral(", heading rows of 200 twips");
    s.settings.insert(QStringLiteral("Baocao/HeaderHeight"), QStringLiteral("200"));
    return s;
}

ReportSample sample(const QString &label, const ReportArgs &args, const QMap<QString, QString> &settings)
{
    return ReportSample{label, args, settings};
}

} // namespace report::samples
