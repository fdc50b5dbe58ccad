#include "grades/StudentRecord.h"
#include "grades/modDiem.h"

#include "shared/Globals.h"
#include "shared/Rounding.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/OwnerLock.h"
#include "shared/db/Recordset.h"
#include "shared/db/RowUpdate.h"
#include "shared/db/LockedWrite.h"
#include "shared/modFillbar.h"

#include <optional>
#include <vector>

namespace modDiem {

using grades::Figure;
using grades::GradeColumn;
using grades::StudentRecord;

namespace {

constexpr unsigned kStandingParts = grades::Curriculum | grades::Results | grades::Disciplines | grades::Terms;

QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

void storeVerdict(const QString &maSV, const QString &maHK, const grades::Verdict &v)
{
    gConnection.exec(QStringLiteral("UPDATE TongketHK SET XHnam = ?, XHhoc = ?, SttHK = ?, KQxetHV = ?, GhichuKQxetHV = ? "
                                    "WHERE MaSV = ? AND MaHK = ?"),
                     {v.year, v.rating, v.ordinal, textOrNull(v.verdict), textOrNull(v.reason), maSV, maHK});
}

// The term rows a review changes, written at the end: the new rows first
// in one insert, then the figures of every changed row in one multi-row
// update (one statement on PostgreSQL whatever the number of rows).
class TermRowWriter {
public:
    void create(const QString &maSV, const QString &maHK) { m_created << db::Params{maSV, maHK}; }
    void update(const QString &maSV, const QString &maHK, const QVariantList &figures)
    {
        m_updated.append({{maSV, maHK}, figures});
    }

    void flush()
    {
        db::insertMissing(gConnection, QStringLiteral("TongketHK"), {QStringLiteral("MaSV"), QStringLiteral("MaHK")}, m_created);
        // In the order of grades::StoredTerm's figures.
        db::RowUpdate figures(gConnection, QStringLiteral("TongketHK"), {QStringLiteral("MaSV"), QStringLiteral("MaHK")},
                              {{QStringLiteral("DTB"), db::ColumnType::Real},
                               {QStringLiteral("DTBTL"), db::ColumnType::Real},
                               {QStringLiteral("DTBBon"), db::ColumnType::Real},
                               {QStringLiteral("DTBTLBon"), db::ColumnType::Real},
                               {QStringLiteral("SotinchiTL"), db::ColumnType::Real},
                               {QStringLiteral("XHnam"), db::ColumnType::Int},
                               {QStringLiteral("XHhoc"), db::ColumnType::Int},
                               {QStringLiteral("SttHK"), db::ColumnType::Int},
                               {QStringLiteral("KQxetHV"), db::ColumnType::Text},
                               {QStringLiteral("GhichuKQxetHV"), db::ColumnType::Text}});
        for (const auto &[key, values] : std::as_const(m_updated))
            figures.add(key, values);
        figures.flush();
        m_created.clear();
        m_updated.clear();
    }

private:
    QVector<db::Params> m_created;
    QVector<std::pair<db::Params, db::Params>> m_updated;
};

} // namespace

int NamthuSV(float sotinchiTL, float sotinchiCTDT, int sohockyCTDT)
{
    if (sohockyCTDT == 0)
        return 0;
    const qint64 perYear = rounding::halfEven(double(sotinchiCTDT) / (double(sohockyCTDT) / 2.0));
    // A curriculum of almost no credits gives no year of study rather than a division by zero.
    if (perYear == 0)
        return 0;
    const qint64 year = rounding::halfEven(double(sotinchiTL)) / perYear + 1;
    return int(qMin<qint64>(year, 6));
}

int DemKyluatHocvu(const QString &maSV, const QString &maHK)
{
    return grades::disciplineCount(grades::loadStudent(maSV, grades::Disciplines), maHK);
}

int DemCanhcao(const QString &maSV, const QString &maHK)
{
    return grades::warningCount(grades::loadStudent(maSV, grades::Terms), maHK);
}

void XetHocvuSV(const QString &maSV, const QString &maHK)
{
    // As the class review: the verdict is judged and stored with the student's sections and row held.
    const db::WritePlan plan{
        QStringLiteral("standing review"), {{QStringLiteral("TongketHK"), QStringList{maSV}}}, {db::gradesOf(gConnection, {maSV})}, {}};
    std::optional<grades::Verdict> verdict;
    const auto judge = [&] {
        const db::Recordset row = gConnection.query(
            QStringLiteral("SELECT DTBBon, DTBTLBon, SotinchiTL FROM TongketHK WHERE MaSV = ? AND MaHK = ?"), {maSV, maHK});
        // Without a summary row the student keeps no verdict.
        if (row.isEmpty())
            return;
        const auto figure = [&](int i) { return row.at(0, i).isNull() ? kNoGrade : row.at(0, i).toFloat(); };
        const StudentRecord s = grades::loadStudent(maSV, kStandingParts);
        verdict = grades::standing(s, maHK, figure(0), figure(1), figure(2));
    };
    db::lockedWrite(gConnection, plan, judge, [&] {
        if (verdict)
            storeVerdict(maSV, maHK, *verdict);
    });
}

void XetHocvuLop(const QString &maL, const QString &maHK)
{
    reviewStanding({maL}, {maHK});
}

void reviewStanding(const QStringList &classes, const QStringList &terms, QVector<grades::StudentRecord> *loaded)
{
    using namespace grades;
    // The review reads the students' records once their rows and their
    // sections are held and stores its figures before letting them go, so a
    // grade save, review or summary of another workstation acts before or
    // after it, never across it.
    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaL"), classes, p);
    const QString ofClasses = QStringLiteral("SELECT MaSV FROM Sinhvien WHERE %1").arg(in);
    const db::WritePlan plan{
        QStringLiteral("standing review"), {{QStringLiteral("TongketHK"), ofClasses, p}}, {db::gradesOf(gConnection, ofClasses, p)}, {}};
    QVector<StudentRecord> students;
    TermRowWriter writer;
    const auto review = [&] {
        students = loadClasses(classes, Everything);
        modFillbar::Progress progress(qint32(students.size() * terms.size()), QStringLiteral(" Đang xét học vụ . . ."));
        // Each student's cumulative figures carried from one term to the next.
        std::vector<CumulativeWalk> walks;
        walks.reserve(std::size_t(students.size()));
        for (const StudentRecord &s : std::as_const(students))
            walks.emplace_back(s);
        // Terms in order: a verdict counts as an earlier warning for the terms after it.
        for (const QString &maHK : terms) {
            for (int i = 0; i < int(students.size()); ++i) {
                StudentRecord &s = students[i];
                // The averages first, so the review judges the grades as they stand.
                const Figure dtb = termAverage(s, maHK, GradeColumn::DHP);
                const Figure bon = termAverage(s, maHK, GradeColumn::DHPBon);
                const auto [dtbtl, tlBon] = walks[std::size_t(i)].atBoth(maHK);
                StoredTerm *row = s.termRow(maHK);
                if (!row) {
                    if (!(dtb.createsRow || dtbtl.createsRow || bon.createsRow || tlBon.createsRow)) {
                        progress.step();
                        continue;
                    }
                    writer.create(s.maSV, maHK);
                    QVariantList empty;
                    for (int i = 0; i < kTermFigureCount; ++i)
                        empty << QVariant();
                    s.terms << StoredTerm{maHK, QString(), empty};
                    row = &s.terms.last();
                }
                const Verdict v = standing(s, maHK, bon.value, tlBon.value, tlBon.credits);
                const QVariantList figures{averageValue(dtb.value),   averageValue(dtbtl.value),  averageValue(bon.value),
                                           averageValue(tlBon.value), creditsValue(tlBon.credits), v.year,
                                           v.rating,                  v.ordinal,                  textOrNull(v.verdict),
                                           textOrNull(v.reason)};
                if (!sameFigures(row->figures, figures)) {
                    writer.update(s.maSV, maHK, figures);
                    row->figures = figures;
                }
                row->verdict = v.verdict;
                progress.step();
            }
        }
    };
    db::lockedWrite(gConnection, plan, review, [&] { writer.flush(); });
    if (loaded)
        *loaded = std::move(students);
}

} // namespace modDiem
