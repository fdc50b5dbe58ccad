/*
 * Brings the stored averages and credits of TongketHK, TongketNH and Sinhvien in line with what
 * the grade engine computes. It first gathers the periods of each class, the summary rows that
 * exist and the students a sheet lists, then loads the classes in batches and decides for each
 * student and period whether to update, create or skip. Rows to create are only collected in that
 * loop and are inserted before the final flush of the updates, so that their updates have rows to
 * land on.
 */
#include "gen/Figures.h"

#include "grades/StudentRecord.h"
#include "shared/Globals.h"
#include "shared/db/DbError.h"
#include "shared/db/RowUpdate.h"
#include "students/StudentList.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace gen {

namespace {

using grades::Figure;
using grades::GradeColumn;

// Both halves are upper-cased so that codes differing only in case meet: "sv01" and "251" give
// "SV01|251". The bar keeps pairs such as "A1", "2" and "A", "12" apart.
QString key(const QString &a, const QString &b)
{
    return a.toUpper() + QLatin1Char('|') + b.toUpper();
}

// The periods (terms or years) each class has summary rows of, in order.
QHash<QString, QStringList> periodsOfClasses(db::Connection &c, const QString &table, const QString &period)
{
    // DISTINCT works on the spelling in the database, so two spellings of one class can both bring
    // the same period; the set under the upper-cased class merges them.
    QHash<QString, QSet<QString>> seen;
    c.forEach(QStringLiteral("SELECT DISTINCT S.MaL, T.%2 FROM %1 T JOIN Sinhvien S ON S.MaSV = T.MaSV").arg(table, period), {},
              [&](const QSqlQuery &q) { seen[q.value(0).toString().toUpper()].insert(q.value(1).toString()); });
    QHash<QString, QStringList> out;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        QStringList periods(it.value().cbegin(), it.value().cend());
        // The set has no order, and the terms must come out ascending for the cumulative walk
        // below: "251", "252", "261".
        periods.sort(Qt::CaseInsensitive);
        out.insert(it.key(), periods);
    }
    return out;
}

QSet<QString> rowKeys(db::Connection &c, const QString &table, const QString &period)
{
    QSet<QString> out;
    c.forEach(QStringLiteral("SELECT MaSV, %2 FROM %1").arg(table, period), {},
              [&](const QSqlQuery &q) { out.insert(key(q.value(0).toString(), q.value(1).toString())); });
    return out;
}

} // namespace

// Run this after the grades and summary rows are written, since both are read back from the
// database. It opens no transaction of its own and relies on the caller's.
void storeEngineFigures(db::Connection &c)
{
    // The grade engine reads through the shared connection.
    if (&c != &gConnection)
        throw db::DbError(QStringLiteral("The institution's figures are computed on the shared connection."));
    QStringList classes;
    c.forEach(QStringLiteral("SELECT MaL FROM Lop"), {}, [&](const QSqlQuery &q) { classes << q.value(0).toString(); });
    QHash<QString, QStringList> termsOf = periodsOfClasses(c, QStringLiteral("TongketHK"), QStringLiteral("MaHK"));
    const QHash<QString, QStringList> yearsOf = periodsOfClasses(c, QStringLiteral("TongketNH"), QStringLiteral("MaNH"));
    // A school year's sheet keeps its cumulative figures in the year's last
    // term (its third), printed or not.
    for (auto it = yearsOf.cbegin(); it != yearsOf.cend(); ++it) {
        // The index operator adds an empty list for a class that has year rows but no term rows,
        // so that class gets its third terms too. Year "25" adds "253" unless it is there already.
        QStringList &terms = termsOf[it.key()];
        for (const QString &y : it.value())
            if (!terms.contains(y + QLatin1Char('3'), Qt::CaseInsensitive))
                terms << y + QLatin1Char('3');
        // The added terms stand at the end of the list until sorted: "251", "261", "253" becomes
        // "251", "253", "261".
        terms.sort(Qt::CaseInsensitive);
    }
    // Both key sets are taken before anything is inserted here, so a key missing from them means
    // the row has to be created.
    const QSet<QString> termRows = rowKeys(c, QStringLiteral("TongketHK"), QStringLiteral("MaHK"));
    const QSet<QString> yearRows = rowKeys(c, QStringLiteral("TongketNH"), QStringLiteral("MaNH"));
    // The students a summary sheet lists: only they get rows it would create.
    QSet<QString> listed;
    const QList<int> statuses = studentlist::ShownStatuses();
    c.forEach(QStringLiteral("SELECT MaSV, Tinhtrang FROM Sinhvien"), {}, [&](const QSqlQuery &q) {
        if (statuses.contains(q.value(1).toInt()))
            listed.insert(q.value(0).toString().toUpper());
    });

    using Col = db::RowUpdate::Column;
    const auto real = [](const char *name) { return Col{QLatin1String(name), db::ColumnType::Real}; };
    QVector<db::Params> newTerms, newYears;
    db::RowUpdate terms(c, QStringLiteral("TongketHK"), {QStringLiteral("MaSV"), QStringLiteral("MaHK")},
                        {real("DTB"), real("DTBBon"), real("DTBHB"), real("DTBTL"), real("DTBTLBon"), real("SotinchiTL")});
    db::RowUpdate years(c, QStringLiteral("TongketNH"), {QStringLiteral("MaSV"), QStringLiteral("MaNH")},
                        {real("DTB"), real("DTBBon"), real("DTB1"), real("DTB2"), real("DTBHB")});
    db::RowUpdate students(c, QStringLiteral("Sinhvien"), {QStringLiteral("MaSV")},
                           {real("DTBTL"), real("DTBTLBon"), real("SotinchiTL")});
    const auto value = [](const Figure &f) { return grades::averageValue(f.value); };

    // Some classes at a time keep the records in memory small.
    constexpr int kClassesAtOnce = 40;
    // The last batch may be short, as mid stops at the end of the list: 95 classes are loaded as
    // 40, 40 and 15.
    for (int from = 0; from < int(classes.size()); from += kClassesAtOnce) {
        const QVector<grades::StudentRecord> records =
            grades::loadClasses(classes.mid(from, kClassesAtOnce), grades::Curriculum | grades::Enrolments | grades::Results);
        for (const grades::StudentRecord &s : records) {
            const QStringList classTerms = termsOf.value(s.maL.toUpper());
            const QStringList classYears = yearsOf.value(s.maL.toUpper());
            const bool mayCreate = listed.contains(s.maSV.toUpper());
            // One walk serves all terms of the student and is asked in ascending order, also for
            // terms whose row is then skipped.
            grades::CumulativeWalk walk(s);
            for (const QString &t : classTerms) {
                const Figure dtb = grades::termAverage(s, t, GradeColumn::DHP);
                const Figure bon = grades::termAverage(s, t, GradeColumn::DHPBon);
                const Figure hb = grades::scholarshipTerm(s, t);
                const auto [tl, tlBon] = walk.atBoth(t, GradeColumn::DHP, GradeColumn::DHPBon);
                const bool exists = termRows.contains(key(s.maSV, t));
                // An existing row is updated whatever its figures or the student's status. A
                // missing one needs a listed student and at least one of these four figures asking
                // for a row; the scholarship average alone does not create one.
                if (!exists && (!mayCreate || (!dtb.createsRow && !bon.createsRow && !tl.createsRow && !tlBon.createsRow)))
                    continue;
                if (!exists)
                    newTerms << db::Params{s.maSV, t};
                // The credits come from the cumulative figure of the DHP column, not from its
                // DHPBon twin.
                terms.add({s.maSV, t}, {value(dtb), value(bon), value(hb), value(tl), value(tlBon), grades::creditsValue(tl.credits)});
            }
            for (const QString &y : classYears) {
                const Figure dtb = grades::yearAverage(s, y, GradeColumn::DHP);
                const Figure bon = grades::yearAverage(s, y, GradeColumn::DHPBon);
                const bool exists = yearRows.contains(key(s.maSV, y));
                // Same rule as for the terms, but only the two yearly averages decide; the other
                // three figures are computed just for rows that are kept.
                if (!exists && (!mayCreate || (!dtb.createsRow && !bon.createsRow)))
                    continue;
                if (!exists)
                    newYears << db::Params{s.maSV, y};
                years.add({s.maSV, y}, {value(dtb), value(bon), value(grades::yearAverage(s, y, GradeColumn::DHP1)),
                                        value(grades::yearAverage(s, y, GradeColumn::DHP2)), value(grades::scholarshipYear(s, y))});
            }
            const Figure whole = grades::wholeCourse(s, GradeColumn::DHP);
            // No listing test here: the student's own row exists already, so there is nothing to
            // create.
            students.add({s.maSV}, {value(whole), value(grades::wholeCourse(s, GradeColumn::DHPBon)), grades::creditsValue(whole.credits)});
        }
    }
    // The new rows carry only their keys; the figures reach them through the flushes that follow.
    db::insertMissing(c, QStringLiteral("TongketHK"), {QStringLiteral("MaSV"), QStringLiteral("MaHK")}, newTerms);
    db::insertMissing(c, QStringLiteral("TongketNH"), {QStringLiteral("MaSV"), QStringLiteral("MaNH")}, newYears);
    terms.flush();
    years.flush();
    students.flush();
}

} // namespace gen
