// Grid tools on 100,000 rows: sorting by one and by three keys, filtering by a
// number and by a text, and the distinct values of a column. Figures only;
// nothing is asserted.
#include "BenchKit.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/grid/frmFilterGrid.h"
#include "shared/grid/modGrid.h"
#include "shared/modDeclares.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

namespace {

// Both the fill and the reported rows counter take this, so the figures stay tied to the real grid
// size when it changes.
constexpr int kRows = 100000;

// Seven family parts and twelve given names make at most 84 full names, so in 100,000 rows each
// name recurs over a thousand times and a sort by name meets long runs of equal keys.
const char *const kHolot[] = {"Nguyễn Văn", "Trần Thị", "Lê Hoàng", "Phạm Minh", "Đỗ Thu", "Vũ Đức", "Bùi Thị"};
const char *const kTen[] = {"An", "Bình", "Cúc", "Dũng", "Đức", "Giang", "Hà", "Khoa", "Lan", "Minh", "Ngọc", "Phương"};

// A student list: Stt, code, class, name, birth date (one in 50 empty), mark.
void fill(bmSheet &g, unsigned seed)
{
    g.ClearRows(true);
    g.AddColumn(QString(), QStringLiteral("Stt"), bmSheet::AlignCenter, 40, true, bmSheet::KindFixedText);
    g.AddColumn(QStringLiteral("MaSV"), QStringLiteral("Mã sinh viên"), bmSheet::AlignLeft, 100, true, bmSheet::KindFixedText);
    g.AddColumn(QStringLiteral("MaL"), QStringLiteral("Lớp"), bmSheet::AlignLeft, 80, true, bmSheet::KindFixedText);
    g.AddColumn(QStringLiteral("Hoten"), QStringLiteral("Họ tên"), bmSheet::AlignLeft, 160, true, bmSheet::KindFixedText);
    g.AddColumn(QStringLiteral("Ngaysinh"), QStringLiteral("Ngày sinh"), bmSheet::AlignCenter, 80, true, bmSheet::KindFixedDate);
    g.AddColumn(QStringLiteral("Diem"), QStringLiteral("Điểm"), bmSheet::AlignRight, 50, true, bmSheet::KindFixedNumber);
    // Redraw stays off until the last cell is set, so the grid need not repaint while some 600,000
    // cells are written.
    g.setRedraw(false);
    g.setRows(kRows);
    unsigned x = seed;
    // A linear congruential generator whose unsigned product wraps. The low eight bits are dropped
    // because they repeat with short periods, which the small moduli below would show. It advances
    // x by reference, so adding or removing a draw changes all later rows.
    const auto next = [&x] {
        x = x * 1103515245u + 12345u;
        return x >> 8;
    };
    // Grid rows and columns count from 1, hence the inclusive bound.
    for (int r = 1; r <= kRows; ++r) {
        g.SetCell(r, 1, QString::number(r));
        const int cls = int(next() % 200);
        // With cls 37 and r 1234 this gives C17CNT17_234. Both class parts depend only on cls %
        // 20, so there are 20 classes and at most 20,000 distinct codes.
        g.SetCell(r, 2, QStringLiteral("C%1CNT%2_%3").arg(10 + cls % 10).arg(cls % 20, 2, 10, QLatin1Char('0')).arg(r % 1000, 3, 10, QLatin1Char('0')));
        g.SetCell(r, 3, QStringLiteral("C%1CNT%2").arg(10 + cls % 10).arg(cls % 20, 2, 10, QLatin1Char('0')));
        g.SetCell(r, 4, QStringLiteral("%1 %2").arg(QString::fromUtf8(kHolot[next() % 7]), QString::fromUtf8(kTen[next() % 12])));
        // A draw divisible by 50 leaves the date cell unset. Days stop at 28 so that each date
        // exists in whichever month is drawn.
        if (next() % 50 != 0)
            g.SetCell(r, 5, QStringLiteral("%1/%2/%3").arg(1 + next() % 28, 2, 10, QLatin1Char('0')).arg(1 + next() % 12, 2, 10, QLatin1Char('0')).arg(1990 + next() % 15));
        // Draws 0 to 100 become marks 0.0 to 10.0 with one decimal, so 73 is written as 7.3.
        g.SetCell(r, 6, QString::number(double(next() % 101) / 10.0, 'f', 1));
    }
    g.setRedraw(true);
}

void BM_SortByName(benchmark::State &state)
{
    bmSheet g;
    for (auto _ : state) {
        state.PauseTiming();
        // Refilled untimed before each sort; otherwise later iterations would sort rows already in
        // order.
        fill(g, 7);
        state.ResumeTiming();
        modGrid::SapxepGrid(&g, 4, true);
    }
    state.counters["rows"] = kRows;
}

void BM_SortByClassDateMark(benchmark::State &state)
{
    bmSheet g;
    for (auto _ : state) {
        state.PauseTiming();
        fill(g, 11);
        state.ResumeTiming();
        // The 20 classes leave about 5,000 rows tied on column 3, which gives the date and mark
        // keys work to do.
        modGrid::SapxepGrid(&g, 3, true, 5, false, 6, false);
    }
    state.counters["rows"] = kRows;
}

void BM_FilterMarkAndName(benchmark::State &state)
{
    bmSheet g;
    fill(g, 13);
    QWidget window;
    const QString key = modGrid::WindowKey(&window);
    modGrid::ColumnFilter mark;
    mark.col = 6;
    // Operators and values pair by position: at least 5, and below 8.
    mark.ops << QStringLiteral(">=") << QStringLiteral("<");
    mark.values << QStringLiteral("5") << QStringLiteral("8");
    modGrid::SaveFilter(key, mark);
    modGrid::ColumnFilter name;
    name.col = 4;
    name.ops << QStringLiteral("Chứa");
    // Lower case on purpose of the data's spelling "Thị": it matches those names only if the
    // comparison ignores case.
    name.values << QStringLiteral("thị");
    modGrid::SaveFilter(key, name);
    int shown = 0;
    for (auto _ : state)
        shown = modGrid::LocGrid(&g, key);
    state.counters["rows"] = kRows;
    state.counters["shown"] = shown;
}

void BM_ValueListOfNames(benchmark::State &state)
{
    bmSheet g;
    fill(g, 17);
    qsizetype values = 0;
    for (auto _ : state)
        values = modGrid::LoadGiatri(&g, 4).size();
    state.counters["rows"] = kRows;
    state.counters["values"] = double(values);
}

// The dialog lists every distinct code three times; timed until it is
// shown and painted over its window, as its user meets it, and closed untimed.
void BM_FilterDialogOnCodes(benchmark::State &state)
{
    bmSheet g;
    fill(g, 19);
    QWidget window;
    benchkit::showAsUser(window);
    const QString key = modGrid::WindowKey(&window);
    for (auto _ : state) {
        // Set before the dialog is built and cleared only after it is destroyed, so the pointer is
        // valid for the dialog's whole life.
        gGrid = &g;
        auto dlg = std::make_unique<frmFilterGrid>(2, key, &window);
        dlg->show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(dlg->cboGT[0]);
        // The guard lasts to the end of the loop body, so it covers both the closing and the
        // clearing of gGrid.
        const benchkit::BetweenRuns between(state);
        dlg.reset();
        gGrid = nullptr;
    }
    state.counters["rows"] = kRows;
}

BENCHMARK(BM_SortByName)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SortByClassDateMark)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FilterMarkAndName)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ValueListOfNames)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
// One iteration per repetition, and each repetition calls the function again with a new grid and
// window.
BENCHMARK(BM_FilterDialogOnCodes)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    // The platform is chosen when QApplication is constructed, so the default must be set before
    // that; a value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The filters' local file lies in a folder of this run.
    QTemporaryDir home;
    qputenv("CADMOSTEL_HOME", home.path().toLocal8Bit());
    benchkit::quietPlatform();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closed before home goes out of scope and deletes the folder.
    gLocalDB.close();
    return 0;
}
