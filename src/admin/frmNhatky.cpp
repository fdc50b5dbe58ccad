/*
 * Shows the activity log between two dates and lets ticked rows be deleted. A change of date or
 * the refresh button runs Refresh, which reads the rows of all accounts, counts them by account
 * and rebuilds the chooser from those counts. Choosing an account runs Load, which reads the same
 * span for that account alone. Both go through fill, which gathers the rows by column and hands
 * whole columns to the grid; a successful deletion ends in Refresh as well.
 */
#include "admin/frmNhatky.h"

#include "reports/ShowSuccess.h"
#include "shared/DayBox.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modFillbar.h"
#include "shared/modHethong.h"
#include "shared/modMessage.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <array>
#include <vector>

namespace {

// Rows between two steps of the progress display: a step per row would spend
// more on the event loop than on the rows.
constexpr int kStep = 1000;

// The same pattern is used to parse From and To in the registration below.
QString dayText(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

frmNhatky::frmNhatky(const QDate &first, const QDate &last, QWidget *parent) : ListWindow(parent)
{
    setObjectName(QStringLiteral("frmNhatky"));
    setWindowTitle(modNhatky::LogWindow());
    // Nothing typed here is kept: closing asks nothing.
    asksBeforeClosing = false;
    reload = [this] { Refresh(); };

    barLayout->addWidget(new QLabel(QStringLiteral("Từ ngày :"), bmBar));
    fromDay = listwin::DayBox(bmBar, QStringLiteral("fromDay"));
    barLayout->addWidget(fromDay);
    barLayout->addWidget(new QLabel(QStringLiteral("Đến ngày :"), bmBar));
    toDay = listwin::DayBox(bmBar, QStringLiteral("toDay"));
    barLayout->addWidget(toDay);
    barLayout->addWidget(new QLabel(QStringLiteral("Người dùng :"), bmBar));
    cboUser = new bmTxCombo(bmBar);
    cboUser->setObjectName(QStringLiteral("cboUser"));
    cboUser->setMinimumWidth(220);
    barLayout->addWidget(cboUser);
    cmdRefresh = addButton(QStringLiteral("cmdRefresh"), QStringLiteral("Cập nhật lại danh sách"), QStringLiteral("Nạp lại"),
                           [this] { Refresh(); });
    cmdCheck = addButton(QStringLiteral("cmdCheck"), QStringLiteral("Chọn tất cả"), QStringLiteral("Chọn hết"),
                         [this] { cmdCheck_Click(); });
    cmdDel = addButton(QStringLiteral("cmdDel"), QStringLiteral("Xóa các mục được chọn"), QStringLiteral("Xóa"),
                       [this] { cmdDel_Click(); });
    cmdCopy = addButton(QStringLiteral("cmdCopy"), QStringLiteral("Sao chép dữ liệu"), QStringLiteral("Sao chép"),
                        [this] { Grid->CopyToClipboard(); });
    cmdPrint = addButton(QStringLiteral("cmdPrint"), QStringLiteral("In danh sách từ Grid"), QStringLiteral("In"),
                         [this] { cmdPrint_Click(); });
    cmdExcel = addButton(QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"),
                         [this] { cmdExcel_Click(); });
    cmdSX = addButton(QStringLiteral("cmdSX"), QStringLiteral("Sắp xếp danh sách"), QStringLiteral("Sắp xếp"), [this] { cmdSX_Click(); });
    cmdFilter = addButton(QStringLiteral("cmdFilter"), QStringLiteral("Lọc danh sách"), QStringLiteral("Lọc"),
                          [this] { cmdFilter_Click(); });
    barLayout->addStretch(1);
    connectGrid();

    SetupGrid();
    const QDate today = QDate::currentDate();
    toDay->setDate(last.isValid() ? last : today);
    // An invalid date stands for one not given. Opened on 15 March without arguments, the window
    // starts at 5 March.
    fromDay->setDate(first.isValid() ? first : today.addDays(-10));
    // Connected after the dates are set, so that setting them does not trigger a load each; the
    // Refresh below does the single first one.
    connect(fromDay, &QDateEdit::dateChanged, this, [this] { Refresh(); });
    connect(toDay, &QDateEdit::dateChanged, this, [this] { Refresh(); });
    // Runs Load and not Refresh, which would rebuild the chooser and throw away the choice just
    // made.
    connect(cboUser, &bmTxCombo::Click, this, [this] { Load(); });
    Refresh();
    SetRight();
}

void frmNhatky::SetupGrid()
{
    using S = bmSheet;
    // The order of the columns must match the Column enum, which counts from 1. The grid is
    // editable for the sake of the tick column; the others are fixed text. The ID column supplies
    // the key that cmdDel_Click deletes by.
    Grid->ClearRows(true);
    Grid->AddColumn({}, QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Chọn"), S::AlignCenter, 40, true, S::KindCheck);
    Grid->AddColumn({}, QStringLiteral("Thời gian"), S::AlignCenter, 150, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Người dùng"), S::AlignLeft, 80, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Cửa sổ"), S::AlignLeft, 150, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Công việc"), S::AlignLeft, 100, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Ghi chú"), S::AlignLeft, 400, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("ID"), S::AlignLeft, 100, false, S::KindFixedText);
    Grid->setEditable(true);
}

void frmNhatky::SetRight()
{
    // Pruning the log is an administrator's work.
    cmdDel->setEnabled(gLaQuantri && modHethong::IsQuantri(gMaUser));
}

void frmNhatky::Refresh()
{
    // An invalid date stops the refresh before anything is read, so the rows and the chooser stay
    // as they were.
    if (!fromDay->date().isValid()) {
        modMessage::MsgWarning(QStringLiteral("Từ ngày không hợp lệ."));
        fromDay->setFocus();
        return;
    }
    if (!toDay->date().isValid()) {
        modMessage::MsgWarning(QStringLiteral("Đến ngày không hợp lệ."));
        toDay->setFocus();
        return;
    }
    // The rows of every account first; the chooser is made from what they hold.
    QHash<QString, qint64> counts;
    fill(modNhatky::kAll, &counts);
    // Rebuilding the chooser would otherwise raise Click and make Load read the log a second time.
    // The grid already holds the rows of all accounts, which matches the entry selected below.
    const QSignalBlocker quiet(cboUser);
    cboUser->Clear();
    for (const modNhatky::UserItem &u : modNhatky::Items(counts))
        cboUser->AddItem(u.text, -1, false, -1, u.key, u.rows);
    // "All": a choice made before is not kept.
    cboUser->setListIndex(cboUser->ListCount() - 1);
}

void frmNhatky::Load()
{
    // An entry's text shows the account for reading, while SelItemText gives back the key it was
    // added with. Without a key the grid is left alone.
    const QString key = cboUser->SelItemText();
    if (!key.isEmpty())
        fill(key, nullptr);
}

void frmNhatky::fill(const QString &key, QHash<QString, qint64> *counts)
{
    setProperty("loading", true);
    {
        Busy busy(this);
        // One read, counted as it arrives: no count is asked for first, and
        // what another workstation logs meanwhile cannot make the two differ.
        std::array<std::vector<QString>, colID + 1> texts;
        // The array is indexed by column number, so it has colID + 1 = 9 slots, of which 0 and
        // colChon stay empty. Every row adds one text to each data column, which keeps their
        // lengths equal.
        modNhatky::Load(fromDay->date(), toDay->date(), key, [&](const modNhatky::Row &row) {
            texts[colThoigian].push_back(row.thoigian);
            texts[colUser].push_back(row.user);
            texts[colCuaso].push_back(row.cuaso);
            texts[colCongviec].push_back(row.congviec);
            texts[colGhichu].push_back(row.ghichu);
            texts[colID].push_back(QString::number(row.id));
            if (counts)
                ++(*counts)[row.key];
        });
        // Any of the data columns would give the same count.
        const int rows = int(texts[colThoigian].size());
        modFillbar::Progress progress(rows, QStringLiteral(" Đang nạp dữ liệu . . ."));
        // Redrawing is off while the rows are replaced, so the grid is not painted half filled,
        // and it must be switched on again below.
        Grid->setRedraw(false);
        Grid->ClearRows();
        Grid->setRows(rows);
        // The grid takes whole columns; the row numbers are made in steps
        // that advance the display.
        std::vector<QString> &stt = texts[colStt];
        stt.reserve(size_t(rows));
        // With 2500 rows the display advances at 1000 and at 2000.
        for (int r = 1; r <= rows; ++r) {
            stt.push_back(QString::number(r));
            if (r % kStep == 0)
                progress.step(kStep);
        }
        // The tick column is passed over because its slot is empty. The texts are moved out, so
        // they must not be used after this loop.
        for (int c = colStt; c <= colID; ++c)
            if (c != colChon)
                Grid->setColumnTexts(c, std::move(texts[size_t(c)]));
        Grid->setRedraw(true);
    }
    // Filters set on the former rows do not carry over to the new ones.
    DropFilters();
    setProperty("loading", false);
}

// Ticks every row, including those a filter hides, and pressing it again does not untick them.
// cmdDel_Click leaves the hidden ones out.
void frmNhatky::cmdCheck_Click()
{
    Busy busy(this);
    Grid->setRedraw(false);
    for (int r = 1; r <= Grid->Rows(); ++r)
        Grid->setCellText(r, colChon, QStringLiteral("1"));
    Grid->setRedraw(true);
}

void frmNhatky::cmdDel_Click()
{
    // The ticked rows shown: a filter's hidden rows are never deleted.
    QVector<gridsave::Row> rows;
    for (int r = 1; r <= Grid->Rows(); ++r)
        if (Grid->RowSelected(r) && Grid->CellText(r, colChon) == QLatin1String("1")) {
            gridsave::Row row;
            row.gridRow = r;
            // The row is identified by its log ID and not by its place in the grid, so sorting
            // does not change what is deleted.
            row.key = QStringList{Grid->CellText(r, colID)};
            row.name = Grid->CellText(r, colThoigian);
            rows << row;
        }
    if (rows.isEmpty()) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn mục nào để xóa."));
        return;
    }
    // The number asked about is what will really be deleted: with 12 rows ticked and 5 of them
    // hidden, it is 7.
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa %1 mục được chọn?").arg(rows.size())))
        return;
    // Busy lives inside the try block, so it has ended before the warning appears. After a failure
    // the list is not reloaded, and the ticks remain for another try.
    try {
        Busy busy(this);
        gridsave::erase(modNhatky::DeleteTable(), rows);
    } catch (const db::DbError &e) {
        modMessage::MsgWarning(e.text());
        return;
    }
    ShowSuccess(QStringLiteral("Xóa xong"));
    // Reads the log again, which renumbers the rows, brings the counts in the chooser up to date
    // and returns it to all accounts.
    Refresh();
}

void frmNhatky::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = modNhatky::LogWindow();
    tieude2 = QStringLiteral("Từ ngày %1 đến ngày %2").arg(dayText(fromDay->date()), dayText(toDay->date()));
}

// From, To: the span shown at first (dd/MM/yyyy), the ten days up to today when absent.
CAD_REGISTER_FORM(frmNhatky, {}, [](const forms::Args &a) -> QWidget * {
    // A missing or unreadable text parses to an invalid date, for which the constructor puts its
    // default. A date written as 2015-03-05 therefore counts as not given.
    return new frmNhatky(QDate::fromString(a.value(QStringLiteral("From")), QStringLiteral("dd/MM/yyyy")),
                         QDate::fromString(a.value(QStringLiteral("To")), QStringLiteral("dd/MM/yyyy")));
})
