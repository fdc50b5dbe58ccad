/*
 * Answers questions about a student's credits, course grades, discipline and awards, and creates
 * the summary rows of a term or year. The credit and grade routines load a StudentRecord with the
 * parts that the question needs and leave the calculation to the grades functions. The discipline
 * and award lists query their tables directly, with listsOf as the common query and yearList
 * joining the terms of a year. No record is kept between calls, so each question reads the
 * database again.
 */
#include "grades/StudentRecord.h"
#include "grades/modDiem.h"

#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/db/Recordset.h"

namespace modDiem {

using grades::GradeColumn;
using grades::StudentRecord;

namespace {

// The measures of a term, "kind: reason, ...", of each of the students (by
// upper-case code; a student without any is absent), in one query.
QHash<QString, QString> listsOf(const QString &table, const QString &kindTable, const QString &kindKey, const QString &kindName,
                                const QStringList &maSVs, const QString &maHK)
{
    // Keyed by the code in upper case, so that a code stored in another case still meets the one
    // asked for. Whoever looks up a student must use toUpper, as listOf does.
    QHash<QString, QStringList> entries;
    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("K.MaSV"), maSVs, p);
    // The term is added after the codes because its placeholder follows the IN condition in the
    // text; the other way round the values would be bound to the wrong places.
    p << maHK;
    // One arg call puts in all five texts, so a percent sign inside an inserted text is not
    // replaced again. The ORDER BY settles the order in which a student's measures are joined.
    gConnection.forEach(QStringLiteral("SELECT K.MaSV, H.%3, K.Lydo FROM %1 K JOIN %2 H ON K.%4 = H.%4 "
                                       "WHERE %5 AND K.MaHK = ? ORDER BY K.MaSV, K.TT, K.ID")
                            .arg(table, kindTable, kindName, kindKey, in),
                        p, [&](const QSqlQuery &q) {
                            entries[q.value(0).toString().toUpper()] << q.value(1).toString() + QStringLiteral(": ") + q.value(2).toString();
                        });
    QHash<QString, QString> out;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        out.insert(it.key(), it.value().join(QStringLiteral(", ")));
    return out;
}

QString listOf(const QString &table, const QString &kindTable, const QString &kindKey, const QString &kindName,
               const QString &maSV, const QString &maHK)
{
    // A student without measures is absent from the hash, and value then gives an empty string.
    return listsOf(table, kindTable, kindKey, kindName, {maSV}, maHK).value(maSV.toUpper());
}

QString yearList(const std::function<QString(const QString &)> &ofTerm, const QString &maNH)
{
    QStringList parts;
    // A term code is the year's code followed by 1, 2 or 3: year "23" asks for "231", "232" and
    // "233". Terms without an entry are left out, so no stray comma appears.
    for (const char *t : {"1", "2", "3"}) {
        const QString entry = ofTerm(maNH + QLatin1String(t));
        if (!entry.isEmpty())
            parts << entry;
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

void TaoTongketHK(const QString &maSV, const QString &maHK)
{
    grades::createTermRow(maSV, maHK);
}

void TaoTongketNH(const QString &maSV, const QString &maNH)
{
    grades::createYearRow(maSV, maNH);
}

float GetSotinchiCTDT(const QString &maSV, const QString &maHP)
{
    return grades::credits(grades::loadStudent(maSV, grades::Curriculum), maHP);
}

float TongSotinchiHK(const QString &maSV, const QString &maHK, bool onlyNew)
{
    return grades::creditsOfTerm(grades::loadStudent(maSV, grades::Curriculum | grades::Enrolments), maHK, onlyNew);
}

float TongSotinchiNH(const QString &maSV, const QString &maNH, bool onlyNew)
{
    // Loaded once and used for the three terms, instead of calling TongSotinchiHK three times with
    // a load each.
    const StudentRecord s = grades::loadStudent(maSV, grades::Curriculum | grades::Enrolments);
    float sum = 0.0f;
    for (const char *t : {"1", "2", "3"})
        sum += grades::creditsOfTerm(s, maNH + QLatin1String(t), onlyNew);
    return sum;
}

float TongSotinchiCTDT(const QString &maSV)
{
    return grades::curriculumCredits(grades::loadStudent(maSV, grades::Curriculum));
}

int SohockyCTDT(const QString &maSV)
{
    return grades::curriculumTerms(grades::loadStudent(maSV, grades::Curriculum));
}

int mostTerms(int n)
{
    // The allowance grows with the length of the curriculum: 5 terms allow 7, 6 allow 10, 9 allow
    // 13 and 10 allow 16.
    if (n < 6)
        return n + 2;
    if (n <= 9)
        return n + 4;
    return n + 6;
}

int SohockyToida(const QString &maSV)
{
    return mostTerms(SohockyCTDT(maSV));
}

float SotinchiDatNhom(const QString &maSV, const QString &maNHPTC, const QString &maHK)
{
    // Needs all three parts: the curriculum, the enrolments and the results.
    return grades::passedInGroup(grades::loadStudent(maSV, grades::Curriculum | grades::Enrolments | grades::Results),
                                 maNHPTC, maHK);
}

float SotinchiNo(const QString &maSV)
{
    return grades::failedCredits(grades::loadStudent(maSV, grades::Curriculum | grades::Results));
}

QString GetDiemKetqua(const QString &maSV, const QString &maHP, const QString &column)
{
    const GradeColumn c = grades::gradeColumn(column);
    // The record stays in a local variable because r points into it.
    const StudentRecord s = grades::loadStudent(maSV, grades::Results, maHP);
    const grades::Result *r = s.result(maHP);
    if (!r)
        return {};
    // Loai 1 gives "M" in place of a grade, whichever column was asked for. Results written from a
    // section have Loai 0 and go on to resultValue.
    if (r->loai == 1)
        return QStringLiteral("M");
    return grades::resultValue(*r, c);
}

QString GetDiemTLHP(const QString &maSV, const QString &maHP, const QString &maHK, const QString &column)
{
    const GradeColumn c = grades::gradeColumn(column);
    // Enrolments are loaded besides the results because the answer is limited by term, unlike in
    // GetDiemKetqua.
    return grades::bestUpTo(grades::loadStudent(maSV, grades::Enrolments | grades::Results, maHP), maHP, maHK, c);
}

QString GetDiemHKHP(const QString &maSV, const QString &maHP, const QString &maHK, const QString &column)
{
    const GradeColumn c = grades::gradeColumn(column);
    const StudentRecord s = grades::loadStudent(maSV, grades::Enrolments, maHP);
    // The term must match as a whole, without regard to case. If no enrolment in the course fits,
    // the pointer is null and the answer is an empty string.
    const grades::Enrolment *e = grades::bestEnrolment(
        s, maHP, [&](const grades::Enrolment &x) { return QString::compare(x.maHK, maHK, Qt::CaseInsensitive) == 0; });
    return e ? grades::enrolmentValue(*e, c) : QString();
}

QString GetDiemNHHP(const QString &maSV, const QString &maHP, const QString &maNH, const QString &column)
{
    const GradeColumn c = grades::gradeColumn(column);
    const StudentRecord s = grades::loadStudent(maSV, grades::Enrolments, maHP);
    // A year matches by prefix: "23" takes in the enrolments of "231", "232" and "233", and the
    // best among them counts.
    const grades::Enrolment *e = grades::bestEnrolment(
        s, maHP, [&](const grades::Enrolment &x) { return x.maHK.startsWith(maNH, Qt::CaseInsensitive); });
    return e ? grades::enrolmentValue(*e, c) : QString();
}

bool CoHPTrongCTDT(const QString &maSV, const QString &maHP)
{
    return grades::loadStudent(maSV, grades::Curriculum).curriculumRow(maHP) != nullptr;
}

bool CoDiemLHP(const QString &maSV, const QString &maLHP)
{
    // The query gives one row or none, so a Null scalar means that neither table knows the pair. A
    // section's marks are in one table or the other depending on its kind, so both are asked and
    // the two codes are bound twice. A row is enough, even with its marks still empty.
    return !gConnection
                .scalar(QStringLiteral("SELECT 1 WHERE EXISTS (SELECT 1 FROM KetquaLopHP1 WHERE MaSV = ? AND MaLHP = ?) "
                                       "OR EXISTS (SELECT 1 FROM KetquaLopHP2 WHERE MaSV = ? AND MaLHP = ?)"),
                        {maSV, maLHP, maSV, maLHP})
                .isNull();
}

QString DSKyluatHK(const QString &maSV, const QString &maHK)
{
    // HinhthucKL is both the table of kinds and the column in it that holds the name, hence the
    // repeated argument.
    return listOf(QStringLiteral("QTKyluat"), QStringLiteral("HinhthucKL"), QStringLiteral("MaHTKL"),
                  QStringLiteral("HinhthucKL"), maSV, maHK);
}

QHash<QString, QString> DSKyluatHKCacSV(const QStringList &maSVs, const QString &maHK)
{
    // One query serves the whole list, where DSKyluatHK would need one for each student. The keys
    // of the result are upper-case codes.
    return listsOf(QStringLiteral("QTKyluat"), QStringLiteral("HinhthucKL"), QStringLiteral("MaHTKL"), QStringLiteral("HinhthucKL"),
                   maSVs, maHK);
}

QString DSKyluatNH(const QString &maSV, const QString &maNH)
{
    // Runs one query for each of the three terms, and the entries come out in term order.
    return yearList([&](const QString &t) { return DSKyluatHK(maSV, t); }, maNH);
}

QString DSKhenthuongHK(const QString &maSV, const QString &maHK)
{
    // Awards have the same table layout as discipline, so only the names differ from DSKyluatHK.
    return listOf(QStringLiteral("QTKhenthuong"), QStringLiteral("HinhthucKT"), QStringLiteral("MaHTKT"),
                  QStringLiteral("HinhthucKT"), maSV, maHK);
}

QString DSKhenthuongNH(const QString &maSV, const QString &maNH)
{
    return yearList([&](const QString &t) { return DSKhenthuongHK(maSV, t); }, maNH);
}

} // namespace modDiem
