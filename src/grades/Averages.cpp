#include "grades/StudentRecord.h"
#include "grades/modDiem.h"

#include "shared/Globals.h"
#include "shared/db/DbError.h"
#include "shared/db/RowUpdate.h"
#include "shared/db/Value.h"

namespace modDiem {

using grades::Figure;
using grades::GradeColumn;
using grades::StudentRecord;

namespace {

// The stored column of an average: "DHP" in the grade column's name becomes "DTB".
QString averageColumn(GradeColumn c)
{
    switch (c) {
    case GradeColumn::DHP:
        return QStringLiteral("DTB");
    case GradeColumn::DHP1:
        return QStringLiteral("DTB1");
    case GradeColumn::DHP2:
        return QStringLiteral("DTB2");
    case GradeColumn::DHPBon:
        return QStringLiteral("DTBBon");
    case GradeColumn::DHPChu:
        break;
    }
    throw db::DbError(QStringLiteral("Cột điểm chữ không tính trung bình được."));
}

QString cumulativeColumn(GradeColumn c)
{
    if (c == GradeColumn::DHP)
        return QStringLiteral("DTBTL");
    if (c == GradeColumn::DHPBon)
        return QStringLiteral("DTBTLBon");
    throw db::DbError(QStringLiteral("Điểm tích lũy chỉ tính theo cột DHP hoặc DHPBon."));
}

void storeTerm(const QString &maSV, const QString &maHK, const QString &column, const Figure &f)
{
    if (f.createsRow)
        grades::createTermRow(maSV, maHK);
    gConnection.exec(QStringLiteral("UPDATE TongketHK SET %1 = ? WHERE MaSV = ? AND MaHK = ?").arg(column),
                     {grades::averageValue(f.value), maSV, maHK});
}

void storeYear(const QString &maSV, const QString &maNH, const QString &column, const Figure &f)
{
    if (f.createsRow)
        grades::createYearRow(maSV, maNH);
    gConnection.exec(QStringLiteral("UPDATE TongketNH SET %1 = ? WHERE MaSV = ? AND MaNH = ?").arg(column),
                     {grades::averageValue(f.value), maSV, maNH});
}

void storeCumulative(const QString &maSV, const QString &maHK, const QString &column, const Figure &f)
{
    if (f.createsRow)
        grades::createTermRow(maSV, maHK);
    gConnection.exec(QStringLiteral("UPDATE TongketHK SET %1 = ?, SotinchiTL = ? WHERE MaSV = ? AND MaHK = ?").arg(column),
                     {grades::averageValue(f.value), grades::creditsValue(f.credits), maSV, maHK});
}

constexpr unsigned kAverageParts = grades::Curriculum | grades::Enrolments;
constexpr unsigned kCumulativeParts = grades::Curriculum | grades::Enrolments | grades::Results;

} // namespace

void TinhTBHK(const QString &maSV, const QString &maHK, const QString &column)
{
    const GradeColumn c = grades::gradeColumn(column);
    const QString target = averageColumn(c);
    const Figure f = grades::termAverage(grades::loadStudent(maSV, kAverageParts), maHK, c);
    db::Transaction tx(gConnection);
    storeTerm(maSV, maHK, target, f);
    tx.commit();
}

void TinhTBNH(const QString &maSV, const QString &maNH, const QString &column)
{
    const GradeColumn c = grades::gradeColumn(column);
    const QString target = averageColumn(c);
    const Figure f = grades::yearAverage(grades::loadStudent(maSV, kAverageParts), maNH, c);
    db::Transaction tx(gConnection);
    storeYear(maSV, maNH, target, f);
    tx.commit();
}

void TinhTBHocbongHK(const QString &maSV, const QString &maHK)
{
    const Figure f = grades::scholarshipTerm(grades::loadStudent(maSV, kAverageParts), maHK);
    db::Transaction tx(gConnection);
    storeTerm(maSV, maHK, QStringLiteral("DTBHB"), f);
    tx.commit();
}

void TinhTBHocbongNH(const QString &maSV, const QString &maNH)
{
    const Figure f = grades::scholarshipYear(grades::loadStudent(maSV, kAverageParts), maNH);
    db::Transaction tx(gConnection);
    storeYear(maSV, maNH, QStringLiteral("DTBHB"), f);
    tx.commit();
}

void TinhTBTL(const QString &maSV, const QString &maHK, const QString &column)
{
    const GradeColumn c = grades::gradeColumn(column);
    const QString target = cumulativeColumn(c);
    const Figure f = grades::cumulative(grades::loadStudent(maSV, kCumulativeParts), maHK, c);
    db::Transaction tx(gConnection);
    storeCumulative(maSV, maHK, target, f);
    tx.commit();
}

void TinhTBToankhoa(const QString &maSV, const QString &column)
{
    const GradeColumn c = grades::gradeColumn(column);
    const QString target = cumulativeColumn(c);
    const Figure f = grades::wholeCourse(grades::loadStudent(maSV, grades::Curriculum | grades::Results), c);
    gConnection.exec(QStringLiteral("UPDATE Sinhvien SET %1 = ?, SotinchiTL = ? WHERE MaSV = ?").arg(target),
                     {grades::averageValue(f.value), grades::creditsValue(f.credits), maSV});
}

void CapnhatDiemRLTL(const QString &maSV)
{
    const db::Value latest = gConnection.scalar(
        QStringLiteral("SELECT DiemRLTL FROM TongketNH WHERE MaSV = ? AND DiemRLTL IS NOT NULL ORDER BY MaNH DESC LIMIT 1"),
        {maSV});
    gConnection.exec(QStringLiteral("UPDATE Sinhvien SET DiemRLTL = ? WHERE MaSV = ?"),
                     {latest.isNull() ? QVariant(QMetaType(QMetaType::Double))
                                      : QVariant(db::numberText(double(latest.toFloat())).toDouble()),
                      maSV});
}

void termAveragesOfClasses(const QStringList &classes, const QString &maHK, const QString &column)
{
    const GradeColumn c = grades::gradeColumn(column);
    const QString target = averageColumn(c);
    const QVector<StudentRecord> students = grades::loadClasses(classes, kAverageParts);
    db::Transaction tx(gConnection);
    for (const StudentRecord &s : students)
        storeTerm(s.maSV, maHK, target, grades::termAverage(s, maHK, c));
    tx.commit();
}

void cumulativeAveragesOfClasses(const QStringList &classes, const QString &maHK, const QString &column)
{
    const GradeColumn c = grades::gradeColumn(column);
    const QString target = cumulativeColumn(c);
    QVector<StudentRecord> students = grades::loadClasses(classes, kCumulativeParts | grades::Terms);
    const int at = c == GradeColumn::DHP ? grades::fDTBTL : grades::fDTBTLBon;
    // The changed rows are written together: the new ones first, then the figures.
    QVector<db::Params> created;
    db::RowUpdate figures(gConnection, QStringLiteral("TongketHK"), {QStringLiteral("MaSV"), QStringLiteral("MaHK")},
                          {{target, db::ColumnType::Real}, {QStringLiteral("SotinchiTL"), db::ColumnType::Real}});
    for (StudentRecord &s : students) {
        const Figure f = grades::cumulative(s, maHK, c);
        const QVariant value = grades::averageValue(f.value), credits = grades::creditsValue(f.credits);
        if (const grades::StoredTerm *row = s.termRow(maHK)) {
            // A row that already holds these figures is left alone.
            if (grades::sameFigures({row->figures.at(at), row->figures.at(grades::fSotinchiTL)}, {value, credits}))
                continue;
        } else if (f.createsRow) {
            created << db::Params{s.maSV, maHK};
        } else {
            // No row and nothing to store in one.
            continue;
        }
        figures.add({s.maSV, maHK}, {value, credits});
    }
    db::Transaction tx(gConnection);
    db::insertMissing(gConnection, QStringLiteral("TongketHK"), {QStringLiteral("MaSV"), QStringLiteral("MaHK")}, created);
    figures.flush();
    tx.commit();
}

} // namespace modDiem
