// The scholarship review of a class read in a few queries against the values
// asked one at a time, as the review describes them, on a generated
// institution: credits, the stored scholarship average, the low-mark lists,
// terms studied, awards and discipline of every student, for a term and for
// its school year; both engines.
#include "attendance/modHocbong.h"

#include "gen/Generator.h"
#include "grades/modDiem.h"
#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/db/Recordset.h"
#include "shared/modGlobal.h"
#include "testkit/TestDb.h"

namespace scholarship_differential {

// The courses of one student with a first-attempt mark below 5, one query.
scholarship::LowMarks lowMarks(const QString &sv, const QString &code, const QString &column)
{
    const bool year = scholarship::isYear(code);
    const db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT Tenlop, MaHP, %1 FROM SinhvienLopHP A, LopHP B WHERE A.MaLHP = B.MaLHP AND MaSV = ? AND %2 "
                       "AND %1 < 5 ORDER BY Thoidiem NULLS FIRST, A.MaLHP")
            .arg(column, year ? QStringLiteral("substr(MaHK, 1, 2) = ?") : QStringLiteral("MaHK = ?")),
        {sv, code});
    scholarship::LowMarks out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out.add(rs.at(r, 0).toString(),
                modGlobal::GetFieldValue(QStringLiteral("Hocphan"), QStringLiteral("MaHP"), rs.at(r, 1).toString(),
                                         QStringLiteral("Viettat")),
                rs.at(r, 2).toFloat());
    return out;
}

QString row(const scholarship::Row &r)
{
    return QStringList{r.maSV,
                       QString::number(double(r.tcDangky)),
                       QString::number(double(r.tcMoi)),
                       r.dtbhb.isNull() ? QStringLiteral("-") : QString::number(r.dtbhb.toDouble(), 'f', 2),
                       QString::number(r.lowGrades.count),
                       r.lowGrades.list,
                       QString::number(r.lowExams.count),
                       r.lowExams.list,
                       r.soKy,
                       r.khenthuong,
                       r.kyluat}
        .join(QLatin1Char('|'));
}

// One student's row as the review asks for it, value by value.
QString reference(const scholarship::Row &listed, const QString &code)
{
    const bool year = scholarship::isYear(code);
    const QString sv = listed.maSV;
    scholarship::Row r;
    r.maSV = sv;
    r.tcDangky = year ? modDiem::TongSotinchiNH(sv, code, false) : modDiem::TongSotinchiHK(sv, code, false);
    r.tcMoi = year ? modDiem::TongSotinchiNH(sv, code, true) : modDiem::TongSotinchiHK(sv, code, true);
    if (year)
        modDiem::TinhTBHocbongNH(sv, code);
    else
        modDiem::TinhTBHocbongHK(sv, code);
    r.dtbhb = gConnection
                  .scalar(year ? QStringLiteral("SELECT DTBHB FROM TongketNH WHERE MaSV = ? AND MaNH = ?")
                               : QStringLiteral("SELECT DTBHB FROM TongketHK WHERE MaSV = ? AND MaHK = ?"),
                          {sv, code})
                  .variant();
    r.lowGrades = lowMarks(sv, code, QStringLiteral("DHP1"));
    r.lowExams = lowMarks(sv, code, QStringLiteral("CT1"));
    const QString first = modGlobal::GetFieldValue(QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), sv, QStringLiteral("MaHKdau"));
    if (!first.isEmpty())
        r.soKy = QString::number(year ? modDiem::SonamGiua(first, code) : modDiem::SohockyGiua(first, code));
    r.khenthuong = year ? modDiem::DSKhenthuongNH(sv, code) : modDiem::DSKhenthuongHK(sv, code);
    r.kyluat = year ? modDiem::DSKyluatNH(sv, code) : modDiem::DSKyluatHK(sv, code);
    return row(r);
}

class ScholarshipDifferential : public testkit::DbTest {
protected:
    void SetUp() override
    {
        testkit::DbTest::SetUp();
        if (HasFatalFailure())
            return;
        m_saved = profile();
        gen::Options o;
        o.students = 300;
        o.seed = 17;
        gen::fill(conn(), o);
    }
    void TearDown() override
    {
        profile() = m_saved;
        testkit::DbTest::TearDown();
    }
    InstitutionProfile m_saved;
};

TEST_P(ScholarshipDifferential, ClassReviewMatchesTheOneQueryReference)
{
    const QString cls = conn()
                            .scalar(QStringLiteral("SELECT S.MaL FROM Sinhvien S JOIN SinhvienLopHP A ON S.MaSV = A.MaSV "
                                                   "WHERE A.DHP1 < 5 GROUP BY S.MaL ORDER BY count(*) DESC, S.MaL LIMIT 1"))
                            .toString();
    ASSERT_FALSE(cls.isEmpty());
    const QString term = conn()
                             .scalar(QStringLiteral("SELECT B.MaHK FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                                    "JOIN Sinhvien S ON A.MaSV = S.MaSV WHERE S.MaL = ? AND A.DHP1 < 5 "
                                                    "GROUP BY B.MaHK ORDER BY count(*) DESC, B.MaHK LIMIT 1"),
                                     {cls})
                             .toString();
    ASSERT_EQ(term.size(), 3);
    for (const QString &code : {term, term.left(2)}) {
        const QVector<scholarship::Row> rows = scholarship::loadClass(cls, code);
        ASSERT_FALSE(rows.isEmpty());
        QStringList fast, slow;
        int listed = 0;
        for (const scholarship::Row &r : rows) {
            fast << row(r);
            listed += r.lowGrades.count;
        }
        // The reference recomputes every average from nothing.
        conn().exec(scholarship::isYear(code) ? QStringLiteral("UPDATE TongketNH SET DTBHB = NULL WHERE MaNH = ?")
                                              : QStringLiteral("UPDATE TongketHK SET DTBHB = NULL WHERE MaHK = ?"),
                    {code});
        for (const scholarship::Row &r : rows)
            slow << reference(r, code);
        EXPECT_GT(listed, 0) << code.toStdString();
        EXPECT_EQ(fast, slow) << code.toStdString();
    }
}

CAD_DB_TEST(ScholarshipDifferential);

} // namespace scholarship_differential
