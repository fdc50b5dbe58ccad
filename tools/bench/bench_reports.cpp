// A table report of 48,995 rows (1,634 pages): pagination alone, the PDF engine writing the
// laid pages, and pagination with the PDF written page by page, beside the
// floor: a QPdfWriter drawing the same texts and lines at the same places
// without the report engine. Each is timed three times and its least time
// goes to the table printed at the end. Figures only; nothing is asserted.
#include "BenchKit.h"
#include "reports/Layout.h"
#include "reports/Render.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <map>
#include <unistd.h>

namespace {

// The first four columns hold a row number, a code and two name parts, and the loop in FetchData
// fills the rest, so fewer than four columns would put its fixed indexes out of range.
constexpr int kColumns = 8;
constexpr float kRow = 300;
// Meant as 1,000 pages of 49 rows; the layout fits fewer rows a page and
// makes 1,634 (the table prints the count), kept so figures compare.
constexpr int kRows = 44 + 49 * 999;

// Builds its bands once in the constructor and then serves rows by rewriting the same detail
// labels. The row counter is not set back, so a report can be laid out once; a second run needs a
// new object.
class TableReport : public report::Report {
public:
    TableReport()
    {
        pageSettings.leftMargin = pageSettings.rightMargin = 567;
        pageSettings.topMargin = pageSettings.bottomMargin = 567;
        // The width left between the two side margins, 567 + 567 = 1134, which the columns then
        // share equally.
        printWidth = paperWidth() - 1134;
        const float w = printWidth / kColumns;
        report::Label *title = reportHeader().addLabel();
        title->caption = QStringLiteral("DANH SÁCH SINH VIÊN");
        title->width = printWidth;
        title->height = 600;
        title->fontSize = 14;
        title->bold = true;
        title->alignment = report::AlignCenter;
        reportHeader().height = 1500;
        for (int c = 0; c < kColumns; ++c) {
            report::Label *h = pageHeader().addLabel();
            h->caption = QStringLiteral("Cột %1").arg(c + 1);
            h->left = c * w;
            h->width = w;
            h->height = 500;
            h->bold = true;
            h->alignment = report::AlignCenter;
            h->verticalAlignment = report::AlignMiddle;
            h->borderLeft = h->borderRight = h->borderTop = h->borderBottom = report::BorderThick;
            report::Label *d = detail().addLabel();
            d->left = c * w;
            d->width = w;
            d->height = kRow;
            d->verticalAlignment = report::AlignMiddle;
            // No top border here: the bottom line of the row or column heading above already
            // closes the cell.
            d->borderLeft = d->borderRight = d->borderBottom = report::BorderThin;
            m_cells.append(d);
        }
        m_page = pageFooter().addLabel();
        m_page->width = printWidth;
        m_page->height = 300;
        m_page->alignment = report::AlignRight;
        // The page number is known only while the page is being formatted, so the caption is set
        // in the handler. It captures this, so the report must stay where it was built; a copy's
        // handler would still write to the first object's label.
        pageFooter().onFormat = [this] { m_page->caption = QStringLiteral("Trang %1").arg(pageNumber()); };
    }
    // Ends the data on the call after the last row: calls 1 to 48,995 fill the labels and the next
    // one sets eof without touching them.
    void FetchData(bool &eof) override
    {
        eof = m_row >= kRows;
        if (eof)
            return;
        ++m_row;
        m_cells[0]->caption = QString::number(m_row);
        // The suffix is the row number modulo 1000, padded to three digits, so row 1007 gives
        // C09CNT01_007 and codes repeat after a thousand rows.
        m_cells[1]->caption = QStringLiteral("C09CNT01_%1").arg(m_row % 1000, 3, 10, QLatin1Char('0'));
        m_cells[2]->caption = QStringLiteral("Nguyễn Thị Phương");
        m_cells[3]->caption = QStringLiteral("Thảo");
        // Makes repeatable figures from 0.0 to 9.9 without a random source: row 15 in column index
        // 4 gives 15 * 7 = 105, then 5, shown as 0.5.
        for (int c = 4; c < kColumns; ++c)
            m_cells[c]->caption = QString::number((m_row * (c + 3)) % 100 / 10.0, 'f', 1);
    }

private:
    // The detail labels in column order, whose captions FetchData overwrites for the next row.
    QVector<report::Label *> m_cells;
    report::Label *m_page = nullptr;
    int m_row = 0;
};

// Counts the pages and leaves them with the caller, so the memory figures show the layout's own
// use and not a pile of kept pages.
class Discard : public report::PageSink {
public:
    void pageDone(report::Page &&) override { ++pages; }
    int pages = 0;
};

// Finds the line of the process status that starts with the field, colon included, and turns its
// kB into MB: "VmRSS:  20480 kB" gives 20.0. Returns 0 when the file can't be opened or has no
// such line.
double megabytes(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Lets the peak resident size start again from the current one (Linux 4.0+).
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The report is built inside the timed loop, because its row counter is spent after one layout.
// The peak is reset first, as the benchmarks share one process and an earlier one's peak would
// otherwise show here.
void BM_Layout1000Pages(benchmark::State &state)
{
    int pages = 0;
    resetPeak();
    const double before = megabytes("VmRSS:");
    for (auto _ : state) {
        TableReport r;
        Discard sink;
        report::Layout(r).run(sink);
        pages = sink.pages;
    }
    state.counters["pages"] = pages;
    state.counters["peak_MB"] = megabytes("VmHWM:");
    // The high-water mark outlives the report, so it can be read after the loop has freed
    // everything.
    state.counters["growth_MB"] = megabytes("VmHWM:") - before;
}

// Layout hands its pages to the PDF sink as they are done, so laying out and writing are timed
// together. Closing the document with finish is part of the time and also gives the page count.
void BM_Pdf1000Pages(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.pdf"));
    int pages = 0;
    resetPeak();
    const double before = megabytes("VmRSS:");
    for (auto _ : state) {
        TableReport r;
        report::PdfSink sink(path);
        report::Layout(r).run(sink);
        pages = sink.finish();
    }
    state.counters["pages"] = pages;
    // Read after the loop, when the sink is finished and destroyed, and before the temporary
    // directory goes with its file.
    state.counters["pdf_MB"] = QFileInfo(path).size() / 1048576.0;
    state.counters["peak_MB"] = megabytes("VmHWM:");
    state.counters["growth_MB"] = megabytes("VmHWM:") - before;
}

// Moves the pages in as they come, so that they can be written again and again after the layout is
// over.
class Keep : public report::PageSink {
public:
    void pageDone(report::Page &&page) override { pages.append(std::move(page)); }
    QVector<report::Page> pages;
};

// The engine's own share: the pages laid out once, untimed, then written.
void BM_PdfPagesOnly(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.pdf"));
    TableReport r; // the pages point into its bands
    // Declared after the report so that it is destroyed first, while the bands its pages point
    // into still exist.
    Keep laid;
    report::Layout(r).run(laid);
    for (auto _ : state)
        report::exportPdf(laid.pages, path);
    state.counters["pages"] = double(laid.pages.size());
    state.counters["pdf_MB"] = QFileInfo(path).size() / 1048576.0;
}

// The floor: the finished pages written with a plain QPainter, one pen per
// line width, one font change per text of another font.
void BM_Pdf1000PagesFloor(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("floor.pdf"));
    benchkit::PlainPages flat;
    {
        // The inner block ends the report before the timing starts, so the write below works from
        // what flat has gathered and not from live bands.
        TableReport r;
        report::Layout(r).run(flat);
    }
    for (auto _ : state)
        flat.write(path);
    state.counters["pages"] = double(flat.pages());
    state.counters["pdf_MB"] = QFileInfo(path).size() / 1048576.0;
}

// Repetitions of each benchmark, also printed in the table's heading. One iteration per repetition
// makes each a single full run, and ReportAggregatesOnly hands the reporter the aggregates, of
// which it keeps the median.
constexpr int kTimes = 5;
BENCHMARK(BM_Layout1000Pages)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kTimes)->ReportAggregatesOnly(true);
BENCHMARK(BM_PdfPagesOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kTimes)->ReportAggregatesOnly(true);
BENCHMARK(BM_Pdf1000PagesFloor)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kTimes)->ReportAggregatesOnly(true);
BENCHMARK(BM_Pdf1000Pages)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kTimes)->ReportAggregatesOnly(true);

// Keeps the console output and each figure's median real and CPU time over its runs.
class Reporter : public benchmark::ConsoleReporter {
public:
    Reporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}
    struct Median {
        // Negative means not measured, as when a command-line filter leaves the benchmark out.
        double real = -1, cpu = -1; // ms
    };
    std::map<std::string, Median> medians; // by the figure's name without the library's options
    // Taken from the last median that carries the counter; the benchmarks lay out the same report.
    int pages = 0;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median" || r.error_occurred)
                continue;
            std::string name = r.run_name.str();
            // The library appends its options to the name, as in
            // BM_PdfPagesOnly/iterations:1/repeats:5; cutting at the first slash gives the key
            // that printTable looks up.
            name = name.substr(0, name.find('/'));
            if (const auto n = r.counters.find("pages"); n != r.counters.end())
                pages = int(n->second.value);
            medians[name] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()}; // every figure is in ms
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Call it after the benchmarks have run, since ReportRuns is what fills the medians.
    void printTable() const
    {
        const auto get = [&](const char *name) {
            const auto at = medians.find(name);
            return at == medians.end() ? Median() : at->second;
        };
        const Median layout = get("BM_Layout1000Pages"), pages = get("BM_PdfPagesOnly"), plain = get("BM_Pdf1000PagesFloor"),
                     whole = get("BM_Pdf1000Pages");
        std::printf("\non %d logical CPUs, median of %d runs each\n\n%-48s %12s %12s %8s %12s %12s %8s\n", QThread::idealThreadCount(),
                    kTimes, "figure", "time", "floor", "ratio", "cpu", "floor cpu", "ratio");
        // Takes the arrays by reference so that sizeof gives their real sizes. Without a floor
        // both texts keep their dash; a time of 300 over a floor of 200 gives the ratio 1.50.
        const auto cell = [](double t, double floor, char (&floorText)[32], char (&ratio)[16]) {
            if (floor > 0) {
                std::snprintf(floorText, sizeof floorText, "%.2f ms", floor);
                if (t > 0)
                    std::snprintf(ratio, sizeof ratio, "%.2f", t / floor);
            }
        };
        const auto row = [&](const char *figure, const Median &t, const Median &floor) {
            char floorText[32] = "-", ratio[16] = "-", floorCpu[32] = "-", cpuRatio[16] = "-";
            cell(t.real, floor.real, floorText, ratio);
            cell(t.cpu, floor.cpu, floorCpu, cpuRatio);
            std::printf("%-48s %9.2f ms %12s %8s %9.2f ms %12s %8s\n", figure, t.real, floorText, ratio, t.cpu, floorCpu, cpuRatio);
        };
        const std::string n = std::to_string(this->pages);
        // The whole job has no floor of its own, so it is held against the layout time plus the
        // plain writing: 800 + 400 = 1200 ms, and a job of 1500 ms shows 1.25. If either part was
        // not measured there is no floor.
        const Median both = layout.real > 0 && plain.real > 0 ? Median{layout.real + plain.real, layout.cpu + plain.cpu} : Median();
        row(("Layout of " + n + " pages").c_str(), layout, Median());
        row(("PDF engine writing the " + n + " laid pages").c_str(), pages, plain);
        row(("Layout and PDF of " + n + " pages").c_str(), whole, both);
        std::printf("\nfloor: the same pages, words, fonts and strokes written with a plain QPdfWriter and QPainter; "
                    "layout and PDF against the layout and that floor; cpu: the timed thread's\n");
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, whose constructor picks the platform plugin. A
    // platform set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchkit::quietPlatform();
    QGuiApplication app(argc, argv);
    // Fonts need the application object, and the layouts need the fonts, so this sits between the
    // two.
    report::ensureReportFonts();
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable();
    benchmark::Shutdown();
    return 0;
}
