// The cumulative summary of a whole course year on the generated institution:
// the window loaded for the year's latest graded term, and its sheet laid out
// and written to PDF, each beside a plain read of the rows it reads (and for
// the sheet, its pages written by a plain painter). Figures only.
#include "BenchKit.h"
#include "Floors.h"

#include "grades/StudentRecord.h"
#include "grades/modDiem.h"
#include "results/modRenluyen.h"
#include "students/StudentList.h"

#include "reports/Layout.h"
#include "reports/Render.h"
#include "reports/ReportText.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/modGlobal.h"
#include "summaries/frmTongket.h"
#include "summaries/rptTongket.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <memory>

namespace {

using Pick = benchkit::SummaryPick;
using Uses = benchkit::SummaryUses;

Pick pickYear(db::Connection &c)
{
    return benchkit::pickSummaryYear(c);
}

qint64 readRows(db::Connection &c, const Pick &p, bool window, const Uses *uses = nullptr)
{
    return benchkit::readSummaryRows(c, p, window, uses);
}

QString keepFigures(benchkit::Keep &keep, db::Connection &c, const Pick &p, db::Params &params)
{
    return benchkit::keepSummaryFigures(keep, c, p, params);
}

// The rows the job stores, learnt from one untimed run: the floor writes them.
QVector<QVariantList> written(benchkit::Keep &keep, db::Connection &c, const QString &rows, const db::Params &params,
                              const std::function<void()> &job)
{
    return benchkit::writtenBy(keep, c, QStringLiteral("TongketHK"), {QStringLiteral("MaSV"), QStringLiteral("MaHK")}, benchkit::summaryFigures(), rows,
                               params, job);
}

// The floor's write of them, committed.
void writeFigures(db::Connection &c, const QVector<QVariantList> &rows)
{
    db::Transaction tx(c);
    benchkit::updateRows(c, QStringLiteral("TongketHK"), {QStringLiteral("MaSV"), QStringLiteral("MaHK")}, benchkit::summaryFigures(), db::ColumnType::Real,
                         rows);
    tx.commit();
}

// The window as its user meets it: opened on the course year and shown, the
// term chosen and loaded, and the result painted.
std::unique_ptr<frmTongket> showWindow(const Pick &p)
{
    auto w = std::make_unique<frmTongket>(modTongket::Kind::Cumulative, p.classes, QStringLiteral("bench"));
    benchkit::showAsUser(*w);
    w->cboPeriod->setListIndex(w->cboPeriod->FindItem(p.term, bmTxCombo::bmSItemText));
    w->Reload();
    QCoreApplication::processEvents();
    return w;
}

void openWindow(benchmark::State &st, db::Connection &c)
{
    benchkit::quietPlatform();
    const Pick p = pickYear(c);
    gTinhtrangHienthi = QStringLiteral("0,1,2,3");
    benchkit::Keep keep(c);
    db::Params params;
    keepFigures(keep, c, p, params);
    int rows = 0;
    for (auto _ : st) {
        auto w = showWindow(p);
        rows = w->Grid->Rows();
        {
            const benchkit::BetweenRuns between(st);
            w.reset();
        }
        keep.putBack(st);
    }
    keep.putBack();
    st.counters["rows"] = rows;
    st.counters["classes"] = double(p.classes.size());
}

QVector<report::Page> sheetPages(const Pick &p, const QString &students, benchkit::Shares *shares = nullptr)
{
    modGlobal::LoadDorongcot(QStringLiteral("BTKTL"));
    LoadNoidungBC(QStringLiteral("BTKTL"));
    rptTongket r(modTongket::Kind::Cumulative);
    r.SetupReport(db::codelist::make(p.classes), p.term, {}, {}, false, students);
    if (shares)
        shares->lap("query");
    QVector<report::Page> out = report::Layout(r).run();
    if (shares)
        shares->lap("layout");
    return out;
}

void printSheet(benchmark::State &st, db::Connection &c)
{
    const Pick p = pickYear(c);
    gTinhtrangHienthi = QStringLiteral("0,1,2,3");
    const QString students = db::codelist::make(modTongket::studentsOfClasses(p.classes));
    benchkit::Keep keep(c);
    db::Params params;
    keepFigures(keep, c, p, params);
    QTemporaryDir dir;
    int pages = 0;
    benchkit::Shares shares;
    for (auto _ : st) {
        shares.start();
        const QVector<report::Page> out = sheetPages(p, students, &shares);
        report::exportPdf(out, dir.filePath(QStringLiteral("BTKTL.pdf")));
        shares.lap("pdf");
        pages = int(out.size());
        keep.putBack(st);
    }
    keep.putBack();
    st.counters["pages"] = pages;
    shares.report(st);
}

// The sheet's floor: its rows read once, its pages and texts written by a
// plain painter, and what it stores (the figures, its log line) committed.
void sheetFloor(benchmark::State &st, db::Connection &c)
{
    const Pick p = pickYear(c);
    gTinhtrangHienthi = QStringLiteral("0,1,2,3");
    const QString students = [&] {
        const benchkit::Untimed choice;
        return db::codelist::make(modTongket::studentsOfClasses(p.classes));
    }();
    benchkit::Keep keep(c);
    db::Params params;
    const QString rows = keepFigures(keep, c, p, params);
    const QVector<QVariantList> figures = written(keep, c, rows, params, [&] { sheetPages(p, students); });
    QString title;
    const benchkit::PlainPages pages = [&] {
        const benchkit::Untimed layout; // the job's own pages: laying them out is none of the floor's reads
        const QVector<report::Page> out = sheetPages(p, students);
        title = c.scalar(QStringLiteral("SELECT Ghichu FROM Nhatky WHERE ID = (SELECT MAX(ID) FROM Nhatky)")).toString();
        keep.again();
        return benchkit::PlainPages(out);
    }();
    benchkit::noteFloor("computes the cumulative averages plainly");
    benchkit::noteFloor("the figures the job stores, in one committed multi-row update, and its log line");
    const auto read = [&] {
        benchkit::PlainAverages averages({p.term});
        Uses uses;
        uses.records = averages.row();
        uses.students = uses.term = uses.year = [](const QSqlQuery &q) {
            for (int i = 0; i < q.record().count(); ++i)
                benchmark::DoNotOptimize(q.value(i));
        };
        const qint64 rows = readRows(c, p, false, &uses);
        benchmark::DoNotOptimize(averages.compute());
        return rows;
    };
    benchkit::pagesFloor(st, pages, read,
                         [&] {
                             writeFigures(c, figures);
                             benchkit::exec(c, QStringLiteral("INSERT INTO Nhatky (Thoigian, MaUser, Cuaso, Congviec, Ghichu) VALUES (%1, ?, ?, ?, ?)")
                                                   .arg(db::dialect::now(c)),
                                            {gMaUser, QString::fromUtf8(modTongket::spec(modTongket::Kind::Cumulative).sheetName), QString(), title});
                             keep.putBack(st);
                         });
    keep.putBack();
}

// The window's floor (benchkit::SummaryFloor): what it reads, its figures
// computed plainly, every cell it shows in a plain grid shown as a window,
// and the figures it stores written, committed.
void windowFloor(benchmark::State &st, db::Connection &c)
{
    benchkit::quietPlatform();
    const Pick p = pickYear(c);
    gTinhtrangHienthi = QStringLiteral("0,1,2,3");
    const benchkit::SummaryFloor floor(c, p);
    benchkit::Keep keep(c);
    db::Params params;
    keepFigures(keep, c, p, params);
    benchkit::noteFloor("computes the cumulative averages plainly");
    benchkit::noteFloor("the figures that differ from those stored, in one committed multi-row update");
    benchkit::PlainNotices notices;
    qint64 rows = 0;
    for (auto _ : st) {
        auto grid = std::make_unique<benchkit::PlainGrid>();
        // The window's waiting notice, up while it computes.
        notices.waiting();
        rows = floor.run(c, *grid);
        notices.ready();
        grid->showWindow();
        {
            const benchkit::BetweenRuns between(st);
            grid.reset();
        }
        keep.putBack(st);
    }
    keep.putBack();
    st.counters["rows"] = double(rows);
    st.counters["students"] = double(p.students);
}

const bool registered = [] {
    benchkit::figure("Cumulative summary window of a course year", openWindow, windowFloor);
    benchkit::figure("Cumulative summary sheet of a course year to PDF", printSheet, sheetFloor);
    return true;
}();

} // namespace

BENCHKIT_MAIN()
