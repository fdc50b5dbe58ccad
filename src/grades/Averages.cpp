/*
 * Computes averages and writes them to the summary rows of a term (TongketHK), a year (TongketNH)
 * or the student (Sinhvien). A routine first turns the column name into a GradeColumn and a target
 * column, so an unsupported one throws before anything is locked or written. It then gives
 * db::lockedWrite a plan of what to hold, a compute step and a store step, which share their
 * result through a local variable captured by reference. The single-student averages go through
 * storeOne, while the class routines describe their students to the plan by a query.
 */
#include "grades/StudentRecord.h"
#include "grades/modDiem.h"

#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/db/DbError.h"
#include "shared/db/LockedWrite.h"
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
    // DHPChu holds letters, which have no average, so it leaves the switch and reaches the throw
    // below. With no default label the compiler can warn when a new GradeColumn is not handled
    // here.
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
    // Just two grade columns have a cumulative counterpart; DHP1, DHP2 and DHPChu end in the
    // throw.
    if (c == GradeColumn::DHP)
        return QStringLiteral("DTBTL");
    if (c == GradeColumn::DHPBon)
        return QStringLiteral("DTBTLBon");
    throw db::DbError(QStringLiteral("Điểm tích lũy chỉ tính theo cột DHP hoặc DHPBon."));
}

void storeTerm(const QString &maSV, const QString &maHK, const QString &column, const Figure &f)
{
    // An UPDATE of a missing row changes nothing, so the row has to be made first when the figure
    // asks for one. Without createsRow a student who has no row stays without one.
    if (f.createsRow)
        grades::createTermRow(maSV, maHK);
    // A column name cannot be a bound parameter, so it is put into the text. It comes from
    // averageColumn or is the literal DTBHB, not the caller's own string.
    gConnection.exec(QStringLiteral("UPDATE TongketHK SET %1 = ? WHERE MaSV = ? AND MaHK = ?").arg(column),
                     {grades::averageValue(f.value), maSV, maHK});
}

void storeYear(const QString &maSV, const QString &maNH, const QString &column, const Figure &f)
{
    // Same order as in storeTerm, but the row is keyed by year instead of term.
    if (f.createsRow)
        grades::createYearRow(maSV, maNH);
    gConnection.exec(QStringLiteral("UPDATE TongketNH SET %1 = ? WHERE MaSV = ? AND MaNH = ?").arg(column),
                     {grades::averageValue(f.value), maSV, maNH});
}

void storeCumulative(const QString &maSV, const QString &maHK, const QString &column, const Figure &f)
{
    if (f.createsRow)
        grades::createTermRow(maSV, maHK);
    // The credits are written with the average they belong to. DTBTL and DTBTLBon share the one
    // SotinchiTL of the row, so whichever is stored last sets it.
    gConnection.exec(QStringLiteral("UPDATE TongketHK SET %1 = ?, SotinchiTL = ? WHERE MaSV = ? AND MaHK = ?").arg(column),
                     {grades::averageValue(f.value), grades::creditsValue(f.credits), maSV, maHK});
}

// Flags naming the parts of a student's record to load. The cumulative figure is computed from the
// stored course results as well, hence the extra flag in the second set.
constexpr unsigned kAverageParts = grades::Curriculum | grades::Enrolments;
constexpr unsigned kCumulativeParts = grades::Curriculum | grades::Enrolments | grades::Results;

// One student's figure: computed with the student's row and sections held, so
// a grade save in progress is waited for, then stored in the same transaction.
void storeOne(const QString &what, const QString &table, const QString &maSV, const std::function<void()> &compute,
              const std::function<void()> &store)
{
    // The table given here must be the one that the store step writes, because the plan names the
    // student's rows in it. The second list adds the student's grades, which the compute step
    // reads.
    const db::WritePlan plan{what, {{table, QStringList{maSV}}}, {db::gradesOf(gConnection, {maSV})}, {}};
    db::lockedWrite(gConnection, plan, compute, store);
}

// The students of the home classes, as a query for the lock rules.
QString studentsOf(const QStringList &classes, db::Params &p)
{
    // The placeholders of the returned text are filled from p, so the two must be passed on
    // together. The class routines hand the same pair to both the table entry and gradesOf.
    return QStringLiteral("SELECT MaSV FROM Sinhvien WHERE %1").arg(db::codelist::in(gConnection, QStringLiteral("MaL"), classes, p));
}

} // namespace

void TinhTBHK(const QString &maSV, const QString &maHK, const QString &column)
{
    const GradeColumn c = grades::gradeColumn(column);
    const QString target = averageColumn(c);
    // Compute fills f and store reads it. Both run before storeOne returns, so capturing the local
    // by reference holds.
    Figure f;
    storeOne(QStringLiteral("term average"), QStringLiteral("TongketHK"), maSV,
             [&] { f = grades::termAverage(grades::loadStudent(maSV, kAverageParts), maHK, c); },
             [&] { storeTerm(maSV, maHK, target, f); });
}

void TinhTBNH(const QString &maSV, const QString &maNH, const QString &column)
{
    const GradeColumn c = grades::gradeColumn(column);
    const QString target = averageColumn(c);
    Figure f;
    // The table has to change along with the store function: storeYear writes TongketNH, where
    // storeTerm writes TongketHK.
    storeOne(QStringLiteral("year average"), QStringLiteral("TongketNH"), maSV,
             [&] { f = grades::yearAverage(grades::loadStudent(maSV, kAverageParts), maNH, c); },
             [&] { storeYear(maSV, maNH, target, f); });
}

void TinhTBHocbongHK(const QString &maSV, const QString &maHK)
{
    Figure f;
    // The scholarship average takes no grade column from the caller, and its target is always
    // DTBHB. The year version uses the same column name in TongketNH.
    storeOne(QStringLiteral("term scholarship average"), QStringLiteral("TongketHK"), maSV,
             [&] { f = grades::scholarshipTerm(grades::loadStudent(maSV, kAverageParts), maHK); },
             [&] { storeTerm(maSV, maHK, QStringLiteral("DTBHB"), f); });
}

void TinhTBHocbongNH(const QString &maSV, const QString &maNH)
{
    Figure f;
    storeOne(QStringLiteral("year scholarship average"), QStringLiteral("TongketNH"), maSV,
             [&] { f = grades::scholarshipYear(grades::loadStudent(maSV, kAverageParts), maNH); },
             [&] { storeYear(maSV, maNH, QStringLiteral("DTBHB"), f); });
}

void TinhTBTL(const QString &maSV, const QString &maHK, const QString &column)
{
    const GradeColumn c = grades::gradeColumn(column);
    const QString target = cumulativeColumn(c);
    Figure f;
    // The figure carries both the average and the credits, so storeCumulative is used here and not
    // storeTerm.
    storeOne(QStringLiteral("cumulative average"), QStringLiteral("TongketHK"), maSV,
             [&] { f = grades::cumulative(grades::loadStudent(maSV, kCumulativeParts), maHK, c); },
             [&] { storeCumulative(maSV, maHK, target, f); });
}

void TinhTBToankhoa(const QString &maSV, const QString &column)
{
    const GradeColumn c = grades::gradeColumn(column);
    const QString target = cumulativeColumn(c);
    Figure f;
    // This figure goes on the student's own row in Sinhvien, so there is no summary row to create
    // and createsRow is not looked at. Enrolments are not loaded, unlike for the cumulative
    // average of a term.
    storeOne(
        QStringLiteral("whole-course average"), QStringLiteral("Sinhvien"), maSV,
        [&] { f = grades::wholeCourse(grades::loadStudent(maSV, grades::Curriculum | grades::Results), c); },
        [&] {
            gConnection.exec(QStringLiteral("UPDATE Sinhvien SET %1 = ?, SotinchiTL = ? WHERE MaSV = ?").arg(target),
                             {grades::averageValue(f.value), grades::creditsValue(f.credits), maSV});
        });
}

void CapnhatDiemRLTL(const QString &maSV)
{
    db::Value latest;
    // The list of grades to hold is empty because this mark is copied from the year rows and no
    // section grade is read.
    const db::WritePlan plan{QStringLiteral("cumulative conduct mark"), {{QStringLiteral("Sinhvien"), QStringList{maSV}}}, {}, {}};
    db::lockedWrite(
        gConnection, plan,
        [&] {
            // The highest MaNH that has a mark wins, and years without one are passed over. When
            // no year has a mark, the scalar is Null.
            latest = gConnection.scalar(
                QStringLiteral("SELECT DiemRLTL FROM TongketNH WHERE MaSV = ? AND DiemRLTL IS NOT NULL ORDER BY MaNH DESC LIMIT 1"),
                {maSV});
        },
        [&] {
            // With no mark in any year a Null of type Double is written, which clears a value left
            // in Sinhvien from before.
            gConnection.exec(QStringLiteral("UPDATE Sinhvien SET DiemRLTL = ? WHERE MaSV = ?"),
                             {latest.isNull() ? QVariant(QMetaType(QMetaType::Double))
                                              : QVariant(db::numberText(double(latest.toFloat())).toDouble()),
                              maSV});
        });
}

void termAveragesOfClasses(const QStringList &classes, const QString &maHK, const QString &column)
{
    const GradeColumn c = grades::gradeColumn(column);
    const QString target = averageColumn(c);
    db::Params p;
    const QString students = studentsOf(classes, p);
    const db::WritePlan plan{QStringLiteral("term averages"), {{QStringLiteral("TongketHK"), students, p}}, {db::gradesOf(gConnection, students, p)}, {}};
    QVector<StudentRecord> loaded;
    // The records are loaded in the compute step, and the averages are worked out while storing,
    // with one UPDATE for each student. Rows are rewritten even if the figure is the same.
    db::lockedWrite(
        gConnection, plan, [&] { loaded = grades::loadClasses(classes, kAverageParts); },
        [&] {
            for (const StudentRecord &s : std::as_const(loaded))
                storeTerm(s.maSV, maHK, target, grades::termAverage(s, maHK, c));
        });
}

void cumulativeAveragesOfClasses(const QStringList &classes, const QString &maHK, const QString &column)
{
    const GradeColumn c = grades::gradeColumn(column);
    const QString target = cumulativeColumn(c);
    // Index of the stored figure that matches target. It must follow cumulativeColumn, or new
    // values would be compared with the wrong column. Only DHP and DHPBon get this far, since the
    // call above throws for the others.
    const int at = c == GradeColumn::DHP ? grades::fDTBTL : grades::fDTBTLBon;
    // The changed rows are written together: the new ones first, then the figures.
    QVector<db::Params> created;
    // The order of the value columns here must match the {value, credits} given to figures.add
    // below.
    db::RowUpdate figures(gConnection, QStringLiteral("TongketHK"), {QStringLiteral("MaSV"), QStringLiteral("MaHK")},
                          {{target, db::ColumnType::Real}, {QStringLiteral("SotinchiTL"), db::ColumnType::Real}});
    const auto compute = [&] {
        // Terms is added so that termRow can find the rows already stored.
        QVector<StudentRecord> students = grades::loadClasses(classes, kCumulativeParts | grades::Terms);
        for (StudentRecord &s : students) {
            const Figure f = grades::cumulative(s, maHK, c);
            const QVariant value = grades::averageValue(f.value), credits = grades::creditsValue(f.credits);
            // A stored row with other figures goes to figures alone. A missing row that is wanted
            // goes to created and figures, so it is inserted and then filled.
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
    };
    db::Params p;
    const QString students = studentsOf(classes, p);
    const db::WritePlan plan{QStringLiteral("cumulative averages"), {{QStringLiteral("TongketHK"), students, p}},
                             {db::gradesOf(gConnection, students, p)}, {}};
    db::lockedWrite(gConnection, plan, compute, [&] {
        // The rows in created must exist before flush writes the figures into them.
        db::insertMissing(gConnection, QStringLiteral("TongketHK"), {QStringLiteral("MaSV"), QStringLiteral("MaHK")}, created);
        figures.flush();
    });
}

} // namespace modDiem
