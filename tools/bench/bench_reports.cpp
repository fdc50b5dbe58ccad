// A 1,000-page table report: pagination alone, and pagination with the PDF
// written page by page, beside its floor: a QPdfWriter drawing the same texts
// and lines at the same places without the report engine. Figures only;
// nothing is asserted.
#include "BenchKit.h"
#include "reports/Layout.h"
#include "reports/Render.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

constexpr int kColumns = 8;
constexpr float kRow = 300;
// 49 rows fit a page of this layout, 44 on the first, which holds the report
// header too: 1,000 pages.
constexpr int kRows = 44 + 49 * 999;

class TableReport : public report::Report {
public:
    TableReport()
    {
        pageSettings.leftMargin = pageSettings.rightMargin = 567;
        pageSettings.topMargin = pageSettings.bottomMargin = 567;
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
            d->borderLeft = d->borderRight = d->borderBottom = report::BorderThin;
            m_cells.append(d);
        }
        m_page = pageFooter().addLabel();
        m_page->width = printWidth;
        m_page->height = 300;
        m_page->alignment = report::AlignRight;
        pageFooter().onFormat = [this] { m_page->caption = QStringLiteral("Trang %1").arg(pageNumber()); };
    }
    void FetchData(bool &eof) override
    {
        eof = m_row >= kRows;
        if (eof)
            return;
        ++m_row;
        m_cells[0]->caption = QString::number(m_row);
        m_cells[1]->caption = QStringLiteral("C09CNT01_%1").arg(m_row % 1000, 3, 10, QLatin1Char('0'));
        m_cells[2]->caption = QStringLiteral("Nguyễn Thị Phương");
        m_cells[3]->caption = QStringLiteral("Thảo");
        for (int c = 4; c < kColumns; ++c)
            m_cells[c]->caption = QString::number((m_row * (c + 3)) % 100 / 10.0, 'f', 1);
    }

private:
    QVector<report::Label *> m_cells;
    report::Label *m_page = nullptr;
    int m_row = 0;
};

class Discard : public report::PageSink {
public:
    void pageDone(report::Page &&) override { ++pages; }
    int pages = 0;
};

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
    state.counters["growth_MB"] = megabytes("VmHWM:") - before;
}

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
    state.counters["pdf_MB"] = QFileInfo(path).size() / 1048576.0;
    state.counters["peak_MB"] = megabytes("VmHWM:");
    state.counters["growth_MB"] = megabytes("VmHWM:") - before;
}

// The floor: the finished pages written with a plain QPainter, one pen per
// line width, one font change per text of another font.
void BM_Pdf1000PagesFloor(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("floor.pdf"));
    benchkit::PlainPages flat;
    {
        TableReport r;
        report::Layout(r).run(flat);
    }
    for (auto _ : state)
        flat.write(path);
    state.counters["pages"] = double(flat.pages());
    state.counters["pdf_MB"] = QFileInfo(path).size() / 1048576.0;
}

BENCHMARK(BM_Layout1000Pages)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Pdf1000Pages)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Pdf1000PagesFloor)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchkit::quietPlatform();
    QGuiApplication app(argc, argv);
    report::ensureReportFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
