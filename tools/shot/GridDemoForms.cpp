// The grid tools' dialogs over a sample list of 40 students, for pictures:
// demoFilterGrid (--arg col=N, default the mark column, which carries a saved
// filter) and demoSapxepGrid.
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/grid/frmFilterGrid.h"
#include "shared/grid/frmSapxepGrid.h"
#include "shared/grid/modGrid.h"
#include "shared/modDeclares.h"

namespace {

const char *const kHolot[] = {"Nguyễn Văn", "Trần Thị", "Lê Hoàng", "Phạm Minh", "Đỗ Thu"};
const char *const kTen[] = {"An", "Bình", "Cúc", "Dũng", "Đức", "Giang", "Hà", "Khoa"};

// A list window's grid with its rows, owned by a hidden host widget whose
// window key the filters are kept under.
bmSheet *sampleList(QWidget *host)
{
    auto *g = new bmSheet(host);
    g->AddColumn(QString(), QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedText);
    g->AddColumn(QStringLiteral("MaSV"), QStringLiteral("Mã sinh viên"), bmSheet::AlignLeft, 0, false, bmSheet::KindFixedText);
    g->AddColumn(QStringLiteral("Holot"), QStringLiteral("Họ lót"), bmSheet::AlignLeft, 120, true, bmSheet::KindFixedText);
    g->AddColumn(QStringLiteral("Ten"), QStringLiteral("Tên"), bmSheet::AlignLeft, 60, true, bmSheet::KindFixedText);
    g->AddColumn(QStringLiteral("Ngaysinh"), QStringLiteral("Ngày sinh"), bmSheet::AlignCenter, 80, true, bmSheet::KindFixedDate);
    g->AddColumn(QStringLiteral("Diem"), QStringLiteral("Điểm"), bmSheet::AlignRight, 50, true, bmSheet::KindFixedNumber);
    g->setRedraw(false);
    for (int r = 1; r <= 40; ++r) {
        g->AddRow();
        g->SetCell(r, 1, QString::number(r));
        g->SetCell(r, 2, QStringLiteral("C12CNT01_%1").arg(r, 3, 10, QLatin1Char('0')));
        g->SetCell(r, 3, QString::fromUtf8(kHolot[r % 5]));
        g->SetCell(r, 4, QString::fromUtf8(kTen[(r * 3) % 8]));
        g->SetCell(r, 5, QStringLiteral("%1/%2/199%3").arg(1 + r % 28, 2, 10, QLatin1Char('0')).arg(1 + r % 12, 2, 10, QLatin1Char('0')).arg(r % 10));
        g->SetCell(r, 6, QString::number((r * 37 % 100) / 10.0, 'f', 1));
    }
    g->setRedraw(true);
    return g;
}

QWidget *filterDemo(const forms::Args &args)
{
    auto *host = new QWidget;
    bmSheet *grid = sampleList(host);
    const QString key = modGrid::WindowKey(host);
    modGrid::ColumnFilter f;
    f.col = 6;
    f.ops << QStringLiteral(">=") << QStringLiteral("<");
    f.values << QStringLiteral("5") << QStringLiteral("8");
    modGrid::SaveFilter(key, f);
    modGrid::LocGrid(grid, key);
    grid->setColCaption(6, grid->ColCaption(6) + QStringLiteral(" (*)"));

    const int col = args.value(QStringLiteral("col"), QStringLiteral("6")).toInt();
    gGrid = grid;
    auto *dlg = new frmFilterGrid(col, key);
    host->setParent(dlg); // goes with the dialog, and its filters with it
    host->hide();
    return dlg;
}

QWidget *sortDemo(const forms::Args &)
{
    auto *host = new QWidget;
    gGrid = sampleList(host);
    auto *dlg = new frmSapxepGrid;
    host->setParent(dlg);
    host->hide();
    return dlg;
}

} // namespace

CAD_REGISTER_FORM(demoFilterGrid, {}, filterDemo)
CAD_REGISTER_FORM(demoSapxepGrid, {}, sortDemo)
