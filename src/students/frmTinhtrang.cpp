/*
 * Records, shows, cancels and ends a student's status, with one tab each for leave (1), withdrawal
 * (2) and graduation (3); 0 means no status. loadRecord takes a snapshot, m_loaded, reads the
 * status and limits tabs and buttons to what it permits. The actions check their input and then
 * hand the snapshot to a statuschange call inside run, which turns a conflict or database error
 * into a message and the result false. gDongY becomes true and the dialog is accepted only after
 * such a call has succeeded.
 */
#include "students/frmTinhtrang.h"

#include "lists/frmPickers.h"
#include "shared/StaleRefusal.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/DbError.h"
#include "shared/grid/CellText.h"
#include "shared/modDeclares.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"
#include "students/StatusChange.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kTagTinhtrang = QStringLiteral("Thiết lập tình trạng");

// Blank or unreadable text gives a null date, so the checks below need just isValid(); a time part
// is dropped.
QDate dateOf(const QLineEdit *e)
{
    const QDateTime d = celltext::parseDate(e->text());
    return d.isValid() ? d.date() : QDate();
}

// An invalid date leaves the box as it is instead of emptying it. 5 March 2024 is written as
// 05/03/2024.
void setDate(QLineEdit *e, const QDate &d)
{
    if (d.isValid())
        e->setText(d.toString(QStringLiteral("dd/MM/yyyy")));
}

// An empty code leaves the present selection alone.
void selectTerm(bmTxCombo *c, const QString &code)
{
    if (!code.isEmpty())
        c->setListIndex(c->FindItem(code, bmTxCombo::bmSItemText));
}

// A check that failed: its warning and the focus on its control.
bool refuse(const QString &message, QWidget *focus)
{
    modMessage::MsgWarning(message);
    // Null is passed when no control of the dialog can cure the problem, as with a student not yet
    // approved for graduation.
    if (focus)
        focus->setFocus();
    // The constant result lets a check warn, move the focus and fail in one return statement.
    return false;
}

} // namespace

frmTinhtrang::frmTinhtrang(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTinhtrang"));
    setWindowTitle(QStringLiteral("Thiết lập tình trạng"));
    setModal(true);
    // A callable member, so the way a class is chosen can be replaced. Cancelling the picker gives
    // an empty string, which cmdHoctiep_Click treats as giving up; otherwise the choice arrives
    // through gLopChon.
    pickClass = [this] {
        frmBrowLop picker(this);
        return picker.exec() == QDialog::Accepted ? gLopChon : QString();
    };

    bmTab = new QTabWidget(this);
    bmTab->setObjectName(QStringLiteral("bmTab"));
    const auto page = [this](const char *name, const char *caption) {
        auto *w = new QWidget(bmTab);
        w->setObjectName(QLatin1String(name));
        bmTab->addTab(w, QString::fromUtf8(caption));
        auto *form = new QFormLayout(w);
        return form;
    };
    // Creates a box, stores it in the member passed by reference and adds it to the page. The
    // length limit applies to text set by the loaders too, not just to typing.
    const auto text = [this](QLineEdit *&e, const char *name, QFormLayout *form, const char *label, int length) {
        e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(length);
        form->addRow(QString::fromUtf8(label), e);
    };
    // A plain text box with a format hint; the text is not checked while typing but parsed by
    // dateOf when it is needed.
    const auto date = [this](QLineEdit *&e, const char *name, QFormLayout *form, const char *label) {
        e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setPlaceholderText(QStringLiteral("dd/mm/yyyy"));
        e->setMaximumWidth(110);
        form->addRow(QString::fromUtf8(label), e);
    };
    const auto term = [this](bmTxCombo *&c, const char *name, QFormLayout *form, const char *label) {
        c = new bmTxCombo(this);
        c->setObjectName(QLatin1String(name));
        form->addRow(QString::fromUtf8(label), c);
    };
    // The order of the three pages carries meaning: a page's number counted from 1 is the status
    // code, so BL is 1, TH is 2 and TN is 3. TabClick and save rely on it.
    QFormLayout *bl = page("BL", "Bảo lưu");
    text(txtQuyetdinhBL, "txtQuyetdinhBL", bl, "Quyết định :", 200);
    date(licBatdauBL, "licBatdauBL", bl, "Ngày bắt đầu :");
    term(cboHKBatdauBL, "cboHKBatdauBL", bl, "Học kỳ bắt đầu :");
    date(licKetthucBL, "licKetthucBL", bl, "Ngày kết thúc :");
    text(txtLydoBL, "txtLydoBL", bl, "Lý do :", 200);
    text(txtGhichuBL, "txtGhichuBL", bl, "Ghi chú :", 200);
    date(licHoctiepBL, "licHoctiepBL", bl, "Ngày học tiếp :");
    term(cboHKHoctiepBL, "cboHKHoctiepBL", bl, "Học kỳ học tiếp :");
    QFormLayout *th = page("TH", "Thôi học");
    text(txtQuyetdinhTH, "txtQuyetdinhTH", th, "Quyết định :", 200);
    date(licBatdauTH, "licBatdauTH", th, "Ngày bắt đầu :");
    term(cboHKBatdauTH, "cboHKBatdauTH", th, "Học kỳ bắt đầu :");
    text(txtLydoTH, "txtLydoTH", th, "Lý do :", 200);
    text(txtGhichuTH, "txtGhichuTH", th, "Ghi chú :", 200);
    QFormLayout *tn = page("TN", "Tốt nghiệp");
    text(txtSoQD, "txtSoQD", tn, "Quyết định :", 100);
    date(licNgaykyQD, "licNgaykyQD", tn, "Ngày ký QĐ :");
    text(txtNguoikyQD, "txtNguoikyQD", tn, "Người ký QĐ :", 100);
    text(txtSohieubang, "txtSohieubang", tn, "Số hiệu bằng :", 50);
    date(licNgaykybang, "licNgaykybang", tn, "Ngày ký bằng :");
    text(txtNguoikybang, "txtNguoikybang", tn, "Người ký bằng :", 100);
    text(txtSovaoso, "txtSovaoso", tn, "Số vào sổ :", 50);
    term(cboHKBatdauTN, "cboHKBatdauTN", tn, "Học kỳ bắt đầu :");
    text(txtGhichuTN, "txtGhichuTN", tn, "Ghi chú :", 200);

    cmdOk = new QPushButton(QStringLiteral("Đồng ý"), this);
    cmdHoctiep = new QPushButton(QStringLiteral("Học tiếp"), this);
    cmdDel = new QPushButton(QStringLiteral("Hủy"), this);
    cmdExit = new QPushButton(QStringLiteral("Thoát"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {cmdOk, cmdHoctiep, cmdDel, cmdExit}) {
        b->setObjectName(b == cmdOk ? QStringLiteral("cmdOk")
                                    : b == cmdHoctiep ? QStringLiteral("cmdHoctiep")
                                                      : b == cmdDel ? QStringLiteral("cmdDel") : QStringLiteral("cmdExit"));
        buttons->addWidget(b);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bmTab);
    layout->addLayout(buttons);
    connect(cmdOk, &QPushButton::clicked, this, &frmTinhtrang::cmdOk_Click);
    connect(cmdDel, &QPushButton::clicked, this, &frmTinhtrang::cmdDel_Click);
    connect(cmdHoctiep, &QPushButton::clicked, this, &frmTinhtrang::cmdHoctiep_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmTinhtrang::cmdExit_Click);
    // Connected after the pages exist, so adding them does not call TabClick. The signal counts
    // from 0, TabClick from 1.
    connect(bmTab, &QTabWidget::currentChanged, this, [this](int index) { TabClick(index + 1); });

    m_maSV = gMaSVChon;
    const QString level = m_maSV.left(1);
    // The term lists are filled before loadRecord, because selectTerm can find a stored term only
    // in a filled list.
    modGlobal::LoadComboHocky(cboHKBatdauBL, level, false, true);
    modGlobal::LoadComboHocky(cboHKBatdauTH, level, false, true);
    modGlobal::LoadComboHocky(cboHKHoctiepBL, level, false, false);
    modGlobal::LoadComboHocky(cboHKBatdauTN, level, false, false);
    loadRecord();
    modHethong::CenterForm(this, false, true);
}

// Fills the dialog at the start and again after a conflict reported by run. A student without a
// status gets suggested dates; one with a status gets the stored data on its tab.
void frmTinhtrang::loadRecord()
{
    // Read before the fields: a change made between the two reads is then
    // refused at the action instead of written over.
    m_loaded = statuschange::LoadedOf(m_maSV);
    m_status = statuschange::CurrentStatus(m_maSV);
    if (m_status == 0) {
        const QDate today = QDate::currentDate();
        for (QLineEdit *e : {licBatdauBL, licBatdauTH, licNgaykyQD, licNgaykybang})
            setDate(e, today);
        // Counts days, not a calendar year: from 1 March 2023 it suggests 29 February 2024.
        setDate(licKetthucBL, today.addDays(365));
        TabClick(1);
    } else {
        // m_status must be set by now, since TabClick uses it to decide which tabs stay enabled.
        TabClick(m_status);
        if (m_status == 1)
            LoadBaoluu();
        else if (m_status == 2)
            LoadThoihoc();
        else if (m_status == 3)
            LoadTotnghiep();
    }
    // The states are set afresh, as an earlier load may have left other ones. SetRight comes last
    // because it can only take buttons away.
    cmdOk->setEnabled(true);
    cmdDel->setEnabled(m_status != 0);
    cmdHoctiep->setEnabled(m_status == 1);
    SetRight();
}

// Runs one write and returns true only if it threw nothing, which is what callers wait for before
// closing. A database error shows its text and leaves the entries in place for another try.
// Exceptions of other types pass through to the caller.
bool frmTinhtrang::run(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const recordsave::Stale &e) {
        // Named as the dialog loaded him: the code may be another student's now.
        const persons::Identity shown = recordsave::identityOf(m_loaded, m_maSV);
        // After a conflict the dialog closes if the record was deleted or the code now stands for
        // another person; otherwise it reloads, which replaces the snapshot so that a new attempt
        // can start from current data. The callback holds e by reference, so it is valid only
        // inside this handler.
        recordsave::refuse(e, QStringLiteral("Tình trạng của sinh viên ") + shown.shown(), [this, &e] {
            if (e.kind() == recordsave::Stale::Deleted || recordsave::personChanged(e, m_loaded))
                cmdExit_Click();
            else
                loadRecord();
        });
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(e.text());
    }
    return false;
}

// Counted from 1 and therefore equal to the status code of the page.
int frmTinhtrang::currentTab() const
{
    return bmTab->currentIndex() + 1;
}

// Decides which tab is shown. With status 0 the requested tab opens and all are enabled. With
// status 1 to 3 the request is overruled: at m_status 2 a call for tab 1 opens tab 2 and disables
// the other two.
void frmTinhtrang::TabClick(int tab)
{
    // Changing the current tab or disabling it emits currentChanged, which leads back here; the
    // flag stops that inner call from ruling again.
    if (m_ruling)
        return;
    const int wanted = m_status >= 1 && m_status <= 3 && tab != m_status ? m_status : tab;
    m_ruling = true;
    bmTab->setCurrentIndex(wanted - 1);
    for (int i = 0; i < bmTab->count(); ++i)
        bmTab->setTabEnabled(i, m_status == 0 || i == m_status - 1);
    m_ruling = false;
}

// Narrows the states set by loadRecord and never widens them: a button already disabled stays so
// even for a user who holds the right.
void frmTinhtrang::SetRight()
{
    const bool may = modDeclares::CheckRight(QStringLiteral("QL_HS_SV_BL"));
    for (QPushButton *b : {cmdOk, cmdHoctiep, cmdDel})
        b->setEnabled(b->isEnabled() && may);
}

// Shows the stored leave. Without a row the boxes stay as they are. A resume date and term are
// filled in too if stored, where cmdHoctiep_Click will read them.
void frmTinhtrang::LoadBaoluu()
{
    const statuschange::StatusRow r = statuschange::StatusRowOf(m_maSV, 1);
    if (!r.found)
        return;
    txtQuyetdinhBL->setText(r.quyetdinh);
    setDate(licBatdauBL, r.ngaybatdau);
    selectTerm(cboHKBatdauBL, r.maHKbatdau);
    setDate(licKetthucBL, r.ngayketthuc);
    txtLydoBL->setText(r.lydo);
    txtGhichuBL->setText(r.ghithem);
    setDate(licHoctiepBL, r.ngayhoctiep);
    selectTerm(cboHKHoctiepBL, r.maHKhoctiep);
}

// Works like LoadBaoluu, without the end and resume fields that this page does not have.
void frmTinhtrang::LoadThoihoc()
{
    const statuschange::StatusRow r = statuschange::StatusRowOf(m_maSV, 2);
    if (!r.found)
        return;
    txtQuyetdinhTH->setText(r.quyetdinh);
    setDate(licBatdauTH, r.ngaybatdau);
    selectTerm(cboHKBatdauTH, r.maHKbatdau);
    txtLydoTH->setText(r.lydo);
    txtGhichuTH->setText(r.ghithem);
}

// Graduation data sit in the student's own Sinhvien row, not in a status row as for 1 and 2. The
// value indexes follow the column order of the SELECT: 0 is QD, 4 is Ngayky and 7 is MaHKTN, so a
// column added in the middle shifts the later ones.
void frmTinhtrang::LoadTotnghiep()
{
    db::Recordset rs = gConnection.query(QStringLiteral("SELECT QD, NgaykyQD, NguoikyQD, Sohieu, Ngayky, Nguoiky, Sovaoso, MaHKTN "
                                                        "FROM Sinhvien WHERE MaSV = ?"),
                                         {m_maSV});
    if (rs.isEmpty())
        return;
    // A NULL column leaves its box untouched.
    const auto put = [&](QLineEdit *e, int i) {
        if (!rs.value(i).isNull())
            e->setText(rs.value(i).toString());
    };
    put(txtSoQD, 0);
    setDate(licNgaykyQD, rs.value(1).toDate());
    put(txtNguoikyQD, 2);
    put(txtSohieubang, 3);
    setDate(licNgaykybang, rs.value(4).toDate());
    put(txtNguoikybang, 5);
    put(txtSovaoso, 6);
    selectTerm(cboHKBatdauTN, rs.value(7).toString());
}

// Checks the page that is open and stops at the first problem, so the user sees one warning at a
// time with the focus on the control concerned. The notes are optional on all pages.
bool frmTinhtrang::KiemtraTinhtrang()
{
    const QString noDecision = QStringLiteral("Chưa nhập quyết định.");
    const QString noStart = QStringLiteral("Chưa nhập ngày bắt đầu.");
    const QString noTerm = QStringLiteral("Cần phải chọn học kỳ bắt đầu.");
    const QString noReason = QStringLiteral("Chưa nhập lý do.");
    switch (currentTab()) {
    case 1:
        if (txtQuyetdinhBL->text().trimmed().isEmpty())
            return refuse(noDecision, txtQuyetdinhBL);
        if (!dateOf(licBatdauBL).isValid())
            return refuse(noStart, licBatdauBL);
        // A chosen term has a three-character text; anything else, including no selection, counts
        // as missing.
        if (cboHKBatdauBL->SelItemText().size() != 3)
            return refuse(noTerm, cboHKBatdauBL);
        if (!dateOf(licKetthucBL).isValid())
            return refuse(QStringLiteral("Chưa nhập ngày kết thúc."), licKetthucBL);
        // Equal dates pass; only an end before the start is refused.
        if (dateOf(licKetthucBL) < dateOf(licBatdauBL))
            return refuse(QStringLiteral("Ngày bắt đầu sau ngày kết thúc."), licKetthucBL);
        if (txtLydoBL->text().trimmed().isEmpty())
            return refuse(noReason, txtLydoBL);
        return true;
    case 2:
        if (txtQuyetdinhTH->text().trimmed().isEmpty())
            return refuse(noDecision, txtQuyetdinhTH);
        if (!dateOf(licBatdauTH).isValid())
            return refuse(noStart, licBatdauTH);
        if (cboHKBatdauTH->SelItemText().size() != 3)
            return refuse(noTerm, cboHKBatdauTH);
        if (txtLydoTH->text().trimmed().isEmpty())
            return refuse(noReason, txtLydoTH);
        return true;
    default:
        // Comes first because nothing typed on this page can satisfy it: the student's Totnghiep
        // must already be 1. Of the boxes, only the decision, its date and the term are then
        // required; signers, diploma number, diploma date and register number may stay empty.
        if (modGlobal::GetFieldValue(QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), m_maSV, QStringLiteral("Totnghiep"))
                .toInt()
            != 1)
            return refuse(QStringLiteral("Sinh viên chưa được xét tốt nghiệp."), nullptr);
        if (txtSoQD->text().trimmed().isEmpty())
            return refuse(noDecision, txtSoQD);
        if (!dateOf(licNgaykyQD).isValid())
            return refuse(QStringLiteral("Chưa nhập ngày ký."), licNgaykyQD);
        if (cboHKBatdauTN->SelItemText().size() != 3)
            return refuse(noTerm, cboHKBatdauTN);
        return true;
    }
}

void frmTinhtrang::cmdOk_Click()
{
    // The button state is tested because a direct call of the handler would get past a disabled
    // button.
    if (!cmdOk->isEnabled() || !KiemtraTinhtrang())
        return;
    // Closed as saved only when the status was stored.
    if (!save(currentTab()))
        return;
    gDongY = true;
    accept();
}

// Stores the boxes of the given tab and returns the result of run. It checks nothing itself, so
// KiemtraTinhtrang has to pass first.
bool frmTinhtrang::save(int tab)
{
    if (tab == 3) {
        statuschange::GraduationData d;
        d.qd = txtSoQD->text();
        d.ngaykyQD = dateOf(licNgaykyQD);
        d.nguoikyQD = txtNguoikyQD->text();
        d.sohieu = txtSohieubang->text();
        d.ngayky = dateOf(licNgaykybang);
        d.nguoiky = txtNguoikybang->text();
        d.sovaoso = txtSovaoso->text();
        d.maHKTN = cboHKBatdauTN->SelItemText();
        return run([&] { statuschange::RecordGraduation(m_maSV, d, kTagTinhtrang, m_loaded); });
    }
    // Leave and withdrawal share one data type and one call, in which tab doubles as the status
    // code. The end date is filled for leave only and otherwise keeps its default.
    const bool leave = tab == 1;
    statuschange::LeaveData d;
    d.quyetdinh = (leave ? txtQuyetdinhBL : txtQuyetdinhTH)->text();
    d.batdau = dateOf(leave ? licBatdauBL : licBatdauTH);
    d.maHKbatdau = (leave ? cboHKBatdauBL : cboHKBatdauTH)->SelItemText();
    if (leave)
        d.ketthuc = dateOf(licKetthucBL);
    d.lydo = (leave ? txtLydoBL : txtLydoTH)->text();
    d.ghithem = (leave ? txtGhichuBL : txtGhichuTH)->text();
    return run([&] { statuschange::RecordLeave(m_maSV, tab, d, kTagTinhtrang, m_loaded); });
}

// Cancels the status that was loaded, named by m_status and not by the open tab, after the user
// confirms.
void frmTinhtrang::cmdDel_Click()
{
    if (!cmdDel->isEnabled() || m_status == 0)
        return;
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn hủy tình trạng hiện tại?")))
        return;
    if (!run([&] { statuschange::CancelStatus(m_maSV, m_status, kTagTinhtrang, m_loaded); }))
        return;
    gDongY = true;
    accept();
}

// Compares the resume data with the start shown on the same page. Resuming on the start day or in
// the start term passes. The date comparison is skipped when the start box holds no valid date.
bool frmTinhtrang::KiemtraHoctiep()
{
    const QDate hoctiep = dateOf(licHoctiepBL);
    if (!hoctiep.isValid())
        return refuse(QStringLiteral("Chưa nhập ngày học tiếp."), licHoctiepBL);
    const QString term = cboHKHoctiepBL->SelItemText();
    if (term.size() != 3)
        return refuse(QStringLiteral("Cần phải chọn học kỳ học tiếp."), cboHKHoctiepBL);
    if (dateOf(licBatdauBL).isValid() && dateOf(licBatdauBL) > hoctiep)
        return refuse(QStringLiteral("Ngày học tiếp trước ngày bắt đầu."), licHoctiepBL);
    // Terms are compared as text, character by character, so "232" comes after "231". With no
    // start term selected the right side is empty and the check passes.
    if (term < cboHKBatdauBL->SelItemText())
        return refuse(QStringLiteral("Học kỳ học tiếp trước học kỳ bắt đầu."), cboHKHoctiepBL);
    return true;
}

// Input checks, confirmation, class choice and class check come before the write, and stopping at
// one of them leaves the student unchanged and the dialog open.
void frmTinhtrang::cmdHoctiep_Click()
{
    if (!cmdHoctiep->isEnabled() || m_status != 1 || !KiemtraHoctiep())
        return;
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn chuyển sinh viên học tiếp?")))
        return;
    const QString maL = pickClass ? pickClass() : QString();
    // Covers both a cancelled picker and an unset pickClass.
    if (maL.isEmpty())
        return;
    const QString problem = statuschange::CheckResumeClass(m_maSV, maL);
    // CheckResumeClass answers with the text of the objection; an empty text means the class is
    // accepted.
    if (!problem.isEmpty()) {
        modMessage::MsgWarning(problem);
        return;
    }
    if (!run([&] { statuschange::Resume(m_maSV, maL, dateOf(licHoctiepBL), cboHKHoctiepBL->SelItemText(), kTagTinhtrang, m_loaded); }))
        return;
    gDongY = true;
    accept();
}

void frmTinhtrang::cmdExit_Click()
{
    // Written explicitly, since the global may still be true from an earlier action. run also
    // comes through here when the loaded student is gone.
    gDongY = false;
    reject();
}

CAD_REGISTER_FORM(frmTinhtrang, {"MaSV"}, [](const forms::Args &a) -> QWidget * {
    // Must precede the construction, because the constructor copies the student code from this
    // global.
    gMaSVChon = a.value(QStringLiteral("MaSV"));
    return new frmTinhtrang;
})
