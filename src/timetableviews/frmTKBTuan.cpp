/*
 * Shows and edits the timetable of one course section, a week at a time. Choosing a week sets the
 * grid to its first date; LoadTuan then draws it and keeps in m_shownSlots the slots the user is
 * looking at. Paste, copy and delete hand these slots to the functions that write, which refuse
 * with Stale if the stored timetable has changed since; the user is then told that nothing was
 * done and offered a reload. The edit buttons follow the account's right, which SetRight applies
 * again after each busy spell.
 */
#include "timetableviews/frmTKBTuan.h"

#include "reports/ShowReport.h"
#include "reports/ShowSuccess.h"
#include "timetableviews/WeekGrid.h"
#include "timetableviews/frmChonTuan.h"
#include "timetableviews/frmChonTuan2.h"
#include "timetableviews/frmTKBTuanDetail.h"

#include "shared/StaleRefusal.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/DbError.h"
#include "shared/db/Recordset.h"
#include "shared/grid/modGrid.h"
#include "shared/modDeclares.h"
#include "shared/modMessage.h"
#include "timetable/PeriodGrid.h"
#include "timetable/SectionCounts.h"
#include "timetable/SlotEdit.h"
#include "timetable/WeekQueries.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace timetable;

namespace {

QToolButton *sectionButton(QWidget *parent, const char *name, const char *text, const char *tip)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromUtf8(text));
    b->setToolTip(QString::fromUtf8(tip));
    return b;
}

// Enter on a day cell opens the period as a double-click does.
class EnterOpens : public QObject {
public:
    // The grid is the parent and so deletes the filter along with itself.
    EnterOpens(WeekGrid *g, frmTKBTuan *w) : QObject(g), m_g(g), m_w(w) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(e)->key();
        // Other keys, and Enter in the period column, go on to the grid as usual.
        if ((key != Qt::Key_Return && key != Qt::Key_Enter) || m_g->Col() < 2)
            return false;
        m_w->Grid_DblClick(m_g->Row(), m_g->Col());
        // Keeps the key from travelling on to the dialog, where Enter presses the default button
        // and could close the window through cmdExit.
        return true;
    }

private:
    WeekGrid *m_g;
    frmTKBTuan *m_w;
};

} // namespace

frmTKBTuan::frmTKBTuan(const QString &maLHP, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_maLHP(maLHP.trimmed())
{
    setObjectName(QStringLiteral("frmTKBTuan"));
    cboTuan = new bmTxCombo(this);
    cboTuan->setObjectName(QStringLiteral("cboTuan"));
    cboTuan->setMinimumWidth(220);
    Grid = new WeekGrid(this);
    cmdPaste = sectionButton(this, "cmdPaste", "Lấy tuần trước", "Lấy TKB tuần trước");
    cmdCopy = sectionButton(this, "cmdCopy", "Nhân bản", "Nhân bản TKB đến tuần");
    cmdDel = sectionButton(this, "cmdDel", "Xóa", "Xóa tất cả dữ liệu");
    cmdPrint = sectionButton(this, "cmdPrint", "In", "In thời khóa biểu");
    cmdExcel = sectionButton(this, "cmdExcel", "Excel", "Chuyển sang Excel");
    cmdExit = new QPushButton(QStringLiteral("&Thoát"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Tuần :"), this));
    top->addWidget(cboTuan);
    top->addStretch();
    for (QToolButton *b : {cmdPaste, cmdCopy, cmdDel, cmdPrint, cmdExcel})
        top->addWidget(b);
    WeekGrid::LayOut(this, top, Grid, cmdExit);

    connect(cboTuan, &bmTxCombo::Click, this, &frmTKBTuan::cboTuan_Click);
    connect(Grid, &bmSheet::DblClick, this, &frmTKBTuan::Grid_DblClick);
    Grid->installEventFilter(new EnterOpens(Grid, this));
    connect(cmdPaste, &QToolButton::clicked, this, &frmTKBTuan::cmdPaste_Click);
    connect(cmdCopy, &QToolButton::clicked, this, &frmTKBTuan::cmdCopy_Click);
    connect(cmdDel, &QToolButton::clicked, this, &frmTKBTuan::cmdDel_Click);
    connect(cmdPrint, &QToolButton::clicked, this, &frmTKBTuan::cmdPrint_Click);
    connect(cmdExcel, &QToolButton::clicked, this, &frmTKBTuan::cmdExcel_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);

    modHethong::CenterForm(this, false, true);
    // Characters 7 to 10 of the section code select the training level; it must be set before the
    // week list is filled, and both week pickers get it later.
    m_bacDT = GetBacDTHP(m_maLHP.mid(6, 4));
    const db::Recordset rs = gConnection.query(QStringLiteral("SELECT MaHK, Tenlop FROM LopHP WHERE MaLHP = ?"), {m_maLHP});
    // If the section is not found, term and name stay empty and the window still opens, with no
    // name in its title.
    if (rs.rowCount() > 0) {
        m_maHK = rs.at(0, 0).toString();
        m_tenlop = rs.at(0, 1).toString();
    }
    setWindowTitle(QStringLiteral("Thời khóa biểu - ") + m_tenlop);
    modTKB::NapTuanHocky(m_maHK, *cboTuan, m_bacDT);
    // Comes after the combo is filled, because the paste button depends on the selected position.
    SetRight();
    if (cboTuan->ListIndex() >= 0)
        cboTuan_Click();
}

void frmTKBTuan::SetRight()
{
    const bool right = modDeclares::CheckRight(QStringLiteral("QL_TKB_LHP"));
    cmdDel->setEnabled(right);
    // Pasting takes the week before, so it is off for the first entry (0) and when no week is
    // selected (-1).
    cmdPaste->setEnabled(right && cboTuan->ListIndex() > 0);
    cmdPrint->setEnabled(right);
    // The copy writes up to a whole term: it needs the same right.
    cmdCopy->setEnabled(right);
}

// The argument is the enabled state: SetBusy(false) starts the wait and SetBusy(true) ends it.
// Override cursors stack up, so each start needs exactly one end.
void frmTKBTuan::SetBusy(bool enabled)
{
    if (enabled)
        QApplication::restoreOverrideCursor();
    else
        QApplication::setOverrideCursor(Qt::WaitCursor);
    modGlobal::SetFormEnabled(this, enabled);
    // Enabling the whole form could also switch on buttons the account has no right to, so the
    // rights are applied again.
    if (enabled)
        SetRight();
}

// The button's enabled state stands for the right. A disabled button sends no clicks, so the
// warning is for handlers that are called directly.
bool frmTKBTuan::mayEdit(QWidget *button) const
{
    if (button->isEnabled())
        return true;
    modMessage::MsgWarning(QStringLiteral("Không được phân quyền sử dụng."));
    return false;
}

// With msg false it only answers the question; with true it also warns and moves the focus to the
// week list.
bool frmTKBTuan::weekChosen(bool msg)
{
    if (cboTuan->ListIndex() >= 0 && Grid->first().isValid())
        return true;
    if (msg) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn tuần."));
        cboTuan->setFocus();
    }
    return false;
}

void frmTKBTuan::LoadTuan()
{
    // Cleared first, so that an invalid week or a failed read does not leave another week's slots
    // behind for the next write to be compared with.
    m_shownSlots.clear();
    if (!Grid->first().isValid())
        return;
    // Read before the drawing: a change made between the two reads is then missing from the
    // snapshot, and a later write is refused. The other way round, slots the user never saw could
    // pass as seen.
    m_shownSlots = weekSlots(m_maLHP, Grid->first());
    Grid->Draw(buildWeek(gConnection, WeekOf::Section, m_maLHP, Grid->first()));
}

void frmTKBTuan::offerReload(const QString &notDone)
{
    const QString what = QStringLiteral("Thời khóa biểu tuần %1 của lớp học phần %2").arg(cboTuan->SelItemText().trimmed(), m_tenlop);
    refusal::offer(refusal::text(what, refusal::Kind::Changed, notDone), [this] { LoadTuan(); });
}

void frmTKBTuan::cboTuan_Click()
{
    const QDate first = modTKB::DocNgay(cboTuan->SelItemText());
    // An entry whose text holds no date leaves the grid as it is.
    if (!first.isValid())
        return;
    // LoadTuan takes its week from Grid->first(), so the grid has to be set up before it runs.
    Grid->SetupGrid(first);
    SetBusy(false);
    try {
        LoadTuan();
    } catch (const db::DbError &e) {
        // Ends the wait before the message, which would otherwise appear under the wait cursor.
        SetBusy(true);
        modMessage::MsgCritical(e.text());
        return;
    }
    SetBusy(true);
}

// Tells whether a row can be opened: the first row of a part of the day, a row whose colour
// differs from the one above, or a free row below another of the same free colour. Lower rows of a
// coloured block fail the test, so a block opens only from its top.
bool frmTKBTuan::LaTietDau(int r, int col) const
{
    if (r % modTKB::kTietBuoi == 1 || r <= 1)
        return true;
    const quint32 a = Grid->Colour(r, col), b = Grid->Colour(r - 1, col);
    return a != b || (a == kMauTrang && b == kMauTrang) || (a == kMauXam && b == kMauXam);
}

// Counts the rows from r that a slot could fill, its own included, up to the end of the part of
// the day or the next block of another colour. With 6 periods to a part and r = 8, e is 12: the
// result is 5, or 3 if row 11 belongs to another block.
int frmTKBTuan::DemTietTrong(int r, int col) const
{
    const quint32 k = Grid->Colour(r, col);
    const int e = modTKB::kTietBuoi * ((r - 1) / modTKB::kTietBuoi + 1);
    for (int i = r; i <= e; ++i) {
        const quint32 c = Grid->Colour(i, col);
        if (c != k && c != kMauTrang && c != kMauXam)
            return i - r;
    }
    return e - r + 1;
}

void frmTKBTuan::Grid_DblClick(int r, int col)
{
    if (col < 2 || r < 1)
        return;
    if (!weekChosen(true))
        return;
    if (!LaTietDau(r, col)) {
        modMessage::MsgWarning(QStringLiteral("Phải chọn tiết học đầu tiên."));
        return;
    }
    gChoSua = true;
    // Reset before the dialog opens, so a consent left over from an earlier dialog is not taken
    // for this one.
    gDongY = false;
    frmTKBTuanDetail dlg(m_maLHP, Grid->ColKey(col), r, DemTietTrong(r, col), true, this);
    // The editor keeps the section's timetable text and weeks in step itself.
    if (dlg.exec() == QDialog::Accepted && gDongY)
        LoadTuan();
    // Returns the keyboard to the grid, so that Enter opens the next period.
    Grid->setFocus();
}

void frmTKBTuan::cmdPaste_Click()
{
    if (!mayEdit(cmdPaste) || !weekChosen(true))
        return;
    const int i = cboTuan->ListIndex();
    // ItemText(i - 1) below needs an earlier entry.
    if (i == 0) {
        modMessage::MsgWarning(QStringLiteral("Không áp dụng cho tuần đầu tiên."));
        return;
    }
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn sao chép dữ liệu tuần trước?")))
        return;
    const QString source = cboTuan->ItemText(i - 1), target = cboTuan->SelItemText();
    // The number of periods that may still be pasted; with none left, the paste stops before
    // anything is written.
    const int budget = pasteBudget(m_maLHP, modTKB::DocNgay(source));
    if (budget <= 0) {
        modMessage::MsgWarning(QStringLiteral("Đã nhân bản đủ số tiết."));
        return;
    }
    QStringList warnings;
    try {
        warnings = pasteWeek(m_maLHP, modTKB::DocNgay(source), modTKB::DocNgay(target), budget, m_shownSlots);
    } catch (const recordsave::Stale &) {
        offerReload(QStringLiteral("Chưa sao chép tiết nào."));
        return;
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(e.text());
        return;
    }
    // Clashes met while copying, shown once the copy is stored.
    for (const QString &w : std::as_const(warnings))
        modMessage::MsgWarning(w);
    LoadTuan();
}

void frmTKBTuan::cmdCopy_Click()
{
    if (!mayEdit(cmdCopy) || !weekChosen(true))
        return;
    const QString shown = cboTuan->SelItemText();
    // A week without slots has nothing to copy, so the user is told before having to pick a
    // target.
    if (!modTKB::CoLichLopHPTuan(m_maLHP, shown)) {
        modMessage::MsgWarning(QStringLiteral("Tuần hiện tại chưa có TKB."));
        return;
    }
    frmChonTuan2 pick(m_bacDT, m_maLHP.left(3), QStringLiteral("Nhân bản TKB đến tuần?"), this);
    // The picker leaves its week in gTuanChon; it counts only if the dialog was accepted and
    // gDongY is set.
    if (pick.exec() != QDialog::Accepted || !gDongY)
        return;
    const QDate first = modTKB::DocNgay(shown), last = modTKB::DocNgay(gTuanChon);
    // The shown week itself is refused as a target too, as the copy fills only weeks after it.
    if (!last.isValid() || last <= first) {
        modMessage::MsgWarning(QStringLiteral("Chỉ nhân bản đến các tuần nằm sau."));
        return;
    }
    // Off while the copy runs; each handled way out below switches it on again, before any message
    // is shown.
    cmdCopy->setEnabled(false);
    LaterWeeks r;
    try {
        r = copyToLaterWeeks(m_maLHP, first, last, m_shownSlots);
    } catch (const recordsave::Stale &) {
        cmdCopy->setEnabled(true);
        offerReload(QStringLiteral("Chưa nhân bản tiết nào."));
        return;
    } catch (const db::DbError &e) {
        cmdCopy->setEnabled(true);
        modMessage::MsgCritical(e.text());
        return;
    }
    for (const QString &w : std::as_const(r.warnings))
        modMessage::MsgWarning(w);
    // Not every period need find a place: with 12 of 15 placed, the message reads 12/15. The shown
    // week is only the source, so it is not reloaded.
    modMessage::MsgInfo(QStringLiteral("Đã nhân bản được %1/%2 tiết.").arg(r.placed).arg(r.total));
    cmdCopy->setEnabled(true);
}

void frmTKBTuan::cmdDel_Click()
{
    if (!mayEdit(cmdDel) || !weekChosen(true))
        return;
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa toàn bộ dữ liệu?")))
        return;
    try {
        deleteWeek(m_maLHP, cboTuan->Text(), m_shownSlots);
    } catch (const recordsave::Stale &) {
        offerReload(QStringLiteral("Chưa xóa tiết nào."));
        return;
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(e.text());
        return;
    }
    // Redraws the emptied week and renews m_shownSlots, which still describes the deleted slots.
    LoadTuan();
    ShowSuccess(QStringLiteral("Xóa xong"));
}

void frmTKBTuan::cmdPrint_Click()
{
    if (!mayEdit(cmdPrint) || !weekChosen(true))
        return;
    frmChonTuan pick(m_bacDT, m_maLHP.left(3), this);
    pick.exec();
    // The outcome is taken from the two globals and not from exec(): if either is empty, no range
    // was chosen.
    if (gTuantu.isEmpty() || gTuanden.isEmpty())
        return;
    // The report is looked up by name at run time, so a program built without it gives a message
    // here.
    const report::ShowRoutineEntry *e = report::findShowRoutine(QStringLiteral("ShowRptTKBHocky"));
    if (!e) {
        modMessage::MsgInfo(QStringLiteral("Chức năng này chưa có trong chương trình."));
        return;
    }
    gMaNDBaocao = QStringLiteral("BC_TKBTLHP");
    report::ShowPreview(e->make({{QStringLiteral("MaLHP"), m_maLHP},
                                 {QStringLiteral("Tuantu"), gTuantu},
                                 {QStringLiteral("Tuanden"), gTuanden},
                                 {QStringLiteral("MaHKTuan"), gMaHKTuan},
                                 {QStringLiteral("Tenlop"), m_tenlop}}));
    close();
}

void frmTKBTuan::cmdExcel_Click()
{
    modGrid::ExportGridExcel(Grid);
}

CAD_REGISTER_FORM(frmTKBTuan, {}, [](const forms::Args &a) {
    // The main window opens it on the section chosen in its section tree.
    return new frmTKBTuan(a.contains(QStringLiteral("MaLHP")) ? a.value(QStringLiteral("MaLHP")) : gKeyLHP);
})
