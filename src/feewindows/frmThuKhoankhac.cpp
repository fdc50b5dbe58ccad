/*
 * Lists the chosen student's payments outside term tuition and lets one at a time be added,
 * rewritten or deleted. Loading the student's payments clears the entry fields and leaves no row
 * selected; selecting a row reads that payment again from the database and fills the fields from
 * it. The save chooses between adding and rewriting from the selected row and m_new. The payment
 * as shown goes along with a rewrite or deletion, so one changed elsewhere in the meantime comes
 * back as gridsave::Stale and the window offers a reload. m_maKT follows the combo and is empty
 * while no listed item is chosen.
 */
#include "feewindows/frmThuKhoankhac.h"

#include "fees/Money.h"
#include "fees/modHocphi.h"
#include "reports/ShowSuccess.h"
#include "shared/grid/GridSave.h"
#include "shared/StaleRefusal.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListWindow.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDeclares.h"
#include "shared/modDocso.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"
#include "shared/modUniAbc.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace {

using S = bmSheet;

// Window name handed to logFor with each addition, change and deletion.
const QString kCuasoKK = QStringLiteral("Thu các khoản khác");

// Grid columns count from 1 and column 1 is the row number, so the names start at 2. They follow
// the AddColumn order in the constructor: lnMaKT is 6 and lnID is 7, the two hidden columns.
// Moving a column there means moving its name here.
enum LnColumn { lnSoCT = 2, lnSotien, lnNgaynop, lnNguoithu, lnMaKT, lnID, lnGhichu };

} // namespace

frmThuKhoankhac::frmThuKhoankhac(QWidget *parent)
    : PaymentEntry(QStringLiteral("frmThuKhoankhac"), QStringLiteral("Thu các khoản khác"), parent)
{
    cboKhoanthu = new bmTxCombo(this);
    cboKhoanthu->setObjectName(QStringLiteral("cboKhoanthu"));
    cboKhoanthu->setEditable(true);
    buildLayout(nullptr, new QLabel(QStringLiteral("Khoản thu :"), this), cboKhoanthu);
    GridLN->AddColumn({}, QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
    GridLN->AddColumn({}, QStringLiteral("Số phiếu"), S::AlignCenter, 100, true, S::KindFixedText);
    GridLN->AddColumn({}, QStringLiteral("Số tiền"), S::AlignRight, 70, true, S::KindFixedNumber);
    GridLN->AddColumn({}, QStringLiteral("Ngày nộp"), S::AlignCenter, 80, true, S::KindFixedDate);
    GridLN->AddColumn({}, QStringLiteral("Người thu"), S::AlignLeft, 140, true, S::KindFixedText);
    GridLN->AddColumn({}, QStringLiteral("MaKT"), S::AlignCenter, 60, false, S::KindFixedText);
    GridLN->AddColumn({}, QStringLiteral("ID"), S::AlignCenter, 40, false, S::KindFixedText);
    GridLN->AddColumn({}, QStringLiteral("Ghi chú"), S::AlignLeft, 70, true, S::KindFixedText);

    connect(cboKhoanthu, &bmTxCombo::Click, this, [this] { cboKhoanthu_Click(); });
    // Text equal to the chosen entry comes from choosing it and changes nothing. Any other text,
    // even one letter more, drops the item and the fields proposed for it, so a payment cannot be
    // stored under an item the combo no longer shows.
    connect(cboKhoanthu, &QComboBox::editTextChanged, this, [this](const QString &text) {
        if (cboKhoanthu->ListIndex() >= 0 && text == cboKhoanthu->List(cboKhoanthu->ListIndex()))
            return;
        m_maKT.clear();
        XoaTrang();
    });
    // Row 0 means that no payment is selected, so there is nothing to show for it.
    connect(GridLN, &bmSheet::RowChange, this, [this](int row) {
        if (row >= 1)
            HienthiLannop(row);
    });
    // Ready for editing: the plain whole number.
    txtSotien->installEventFilter(this);
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });

    LoadDSSV();
    LoadKhoanthu();
    // The signals are blocked so that selecting the first student runs no handler; LoadLannop
    // below then fills the payments once everything is in place.
    if (GridSV->Rows() > 0) {
        GridSV->blockSignals(true);
        GridSV->setRow(1);
        GridSV->blockSignals(false);
    }
    LoadLannop();
}

bool frmThuKhoankhac::eventFilter(QObject *watched, QEvent *event)
{
    // Plain digits to edit; a text that is no amount stays as typed.
    if (watched == txtSotien && event->type() == QEvent::FocusIn) {
        const QString t = txtSotien->text().trimmed();
        if (t.isEmpty())
            txtSotien->setText(QStringLiteral("0"));
        else if (const std::optional<qint64> amount = modGlobal::DocTien(t))
            txtSotien->setText(QString::number(*amount));
    }
    // The filter runs before the field handles the event, so the text is already plain when the
    // base class and then the field get the focus change.
    return PaymentEntry::eventFilter(watched, event);
}

// Shows the item names and keeps each MaKT as the entry's item text, by which FindItem and
// SelItemText work. The item of the last save is chosen again; if it is no longer listed, the
// combo has no choice and m_maKT is empty.
void frmThuKhoankhac::LoadKhoanthu()
{
    cboKhoanthu->Clear();
    gConnection.forEach(QStringLiteral("SELECT MaKT, Khoanthu FROM Khoanthu WHERE MaKT <> 'HPHL' AND MaKT <> 'LPTL' "
                                       "ORDER BY Khoanthu, MaKT"),
                        {}, [this](const QSqlQuery &q) {
                            cboKhoanthu->AddItem(q.value(1).toString(), -1, false, -1, q.value(0).toString());
                        });
    const QString last = modDeclares::ReadIni(iniSection(), QStringLiteral("MaKT"), QString()).trimmed();
    const int at = last.isEmpty() ? -1 : cboKhoanthu->FindItem(last, bmTxCombo::bmSItemText);
    cboKhoanthu->setListIndex(at);
    m_maKT = at >= 0 ? last : QString();
}

// Proposes the reason and amount remembered for the chosen item, under keys ending in its code:
// item K1 reads Lydo_K1 and Sotien_K1. With nothing remembered, the reason is the item's name and
// the amount is empty.
void frmThuKhoankhac::proposeForItem()
{
    if (m_maKT.isEmpty()) {
        txtLydo->clear();
        txtSotien->clear();
        return;
    }
    const QString name = cboKhoanthu->List(cboKhoanthu->ListIndex());
    // The reason must be read with the same encoding, CP1258, in which cmdSave_Click writes it.
    txtLydo->setText(modDeclares::ReadIniText(iniSection(), QStringLiteral("Lydo_") + m_maKT, name, modUniAbc::Stored::CP1258));
    txtSotien->setText(modDeclares::ReadIni(iniSection(), QStringLiteral("Sotien_") + m_maKT, QString()));
    TinhSotienthu();
}

// While m_busy is set only the code is taken over, so a payment being shown keeps its own reason
// and amount.
void frmThuKhoankhac::cboKhoanthu_Click()
{
    m_maKT = cboKhoanthu->SelItemText();
    if (!m_busy)
        proposeForItem();
}

void frmThuKhoankhac::studentChosen()
{
    // The payments come first because loading them clears the fields; the second call then takes
    // the item from the combo again, as typing may have emptied m_maKT.
    LoadLannop();
    cboKhoanthu_Click();
}

void frmThuKhoankhac::XoaTrang()
{
    resetFields();
    proposeForItem();
    // proposeForItem returns before this calculation when no item is chosen, so it is repeated
    // here.
    TinhSotienthu();
}

// Reloads the payments and ends with row 0 selected and the fields ready for a new entry. Without
// a student the grid stays empty. It is also the last step after a save or deletion, so row
// numbers held from before may point to another payment.
void frmThuKhoankhac::LoadLannop()
{
    // Blocked so that emptying the grid does not run HienthiLannop on rows that are going away.
    GridLN->blockSignals(true);
    GridLN->ClearRows();
    GridLN->blockSignals(false);
    XoaTrang();
    if (!m_maSV.isEmpty()) {
        // The hidden column keeps the payment's identity, which never changes.
        gConnection.forEach(QStringLiteral("SELECT SoCT, Sotien, Ngaynop, MaUser, MaKT, ID, Ghichu FROM Hocphi "
                                           "WHERE MaSV = ? AND MaHK = ? AND MaKT <> 'LPTL' ORDER BY Ngaynop, SoCT, Lan"),
                            {m_maSV, modHocphi::MaHKToankhoa}, [this](const QSqlQuery &q) {
                                const int r = GridLN->AddRow();
                                GridLN->setCellText(r, 1, QString::number(r));
                                GridLN->setCellText(r, lnSoCT, q.value(0).toString());
                                GridLN->setCellText(r, lnSotien, FormatSo(fees::money(db::Value(q.value(1)))));
                                GridLN->setCellText(r, lnNgaynop, q.value(2).toDate().toString(QStringLiteral("dd/MM/yyyy")));
                                GridLN->setCellText(r, lnNguoithu,
                                                    modGlobal::GetFieldValue(QStringLiteral("Users"), QStringLiteral("MaUser"),
                                                                             q.value(3).toString(), QStringLiteral("Name")));
                                GridLN->setCellText(r, lnMaKT, q.value(4).toString());
                                GridLN->setCellText(r, lnID, q.value(5).toString());
                                GridLN->setCellText(r, lnGhichu, q.value(6).toString());
                            });
    }
    GridLN->blockSignals(true);
    GridLN->setRow(0);
    GridLN->blockSignals(false);
    // True only for an empty list. With payments listed but row 0 selected a save still adds,
    // because cmdSave_Click also asks for a row of at least 1.
    m_new = GridLN->Rows() == 0;
}

// Reads the payment by its ID instead of taking the grid's texts. If it is not found, the fields
// stay as XoaTrang left them.
void frmThuKhoankhac::HienthiLannop(int row)
{
    m_busy = true;
    XoaTrang();
    const std::optional<modHocphi::Payment> p = modHocphi::readPayment(GridLN->CellText(row, lnID).toLongLong());
    if (p) {
        showPayment(*p);
        const int at = cboKhoanthu->FindItem(p->maKT, bmTxCombo::bmSItemText);
        // Without the block, changing the combo could run its text handler, whose XoaTrang would
        // wipe the payment just shown.
        cboKhoanthu->blockSignals(true);
        cboKhoanthu->setListIndex(at);
        cboKhoanthu->blockSignals(false);
        // An item missing from the combo, such as one LoadKhoanthu filters out, leaves m_maKT
        // empty, so checkOwn asks for an item before a rewrite. m_shownMaKT still keeps the stored
        // item.
        m_maKT = at >= 0 ? p->maKT : QString();
        m_shownMaKT = p->maKT;
    }
    m_busy = false;
    m_new = false;
}

bool frmThuKhoankhac::checkOwn()
{
    if (m_maSV.isEmpty()) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn sinh viên."));
        return false;
    }
    // Both are tested because typing over an item empties m_maKT even where the combo keeps its
    // index.
    if (cboKhoanthu->ListIndex() < 0 || m_maKT.isEmpty()) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn khoản thu."));
        return false;
    }
    return true;
}

// Stores first, then remembers the entries, prints and reloads. A failed store returns before
// these steps, so no receipt is printed for it.
void frmThuKhoankhac::cmdSave_Click()
{
    if (!checkOwn())
        return;
    std::optional<modHocphi::Payment> p = paymentFromFields();
    if (!p)
        return;
    p->maHK = modHocphi::MaHKToankhoa;
    p->maKT = m_maKT;
    const int row = GridLN->Row();
    // With three payments listed, row 0 adds a fourth and row 2 rewrites the second, provided
    // m_new is off.
    const bool rewrite = row >= 1 && row <= GridLN->Rows() && !m_new;
    try {
        listwin::BusyScope busy([this](bool on) { SetBusy(on); });
        // The item may have been changed in the combo, so the former one goes along in m_shownMaKT
        // beside the new p->maKT, together with the payment as shown.
        if (rewrite) {
            p->id = GridLN->CellText(row, lnID).toLongLong();
            *p = modHocphi::updatePayment(*p, logFor(kCuasoKK, QStringLiteral("Sửa thông tin")), m_shownMaKT, m_shown);
            m_shown = *p;
            m_shownMaKT = p->maKT;
        } else {
            *p = modHocphi::addPayment(*p, logFor(kCuasoKK, QStringLiteral("Thêm mới")));
        }
    } catch (const gridsave::Stale &e) {
        showStored(e, row);
        return;
    } catch (const db::DbError &e) {
        modMessage::MsgWarning(e.text());
        return;
    }
    const QString amountText = txtSotien->text();
    // What this workstation fills in next time; the payment is stored whatever happens here.
    if (const filewrite::Written w = modDeclares::WriteIni(
            {{iniSection(), QStringLiteral("MaKT"), m_maKT},
             {iniSection(), QStringLiteral("Lydo_") + m_maKT, modDeclares::IniTextValue(txtLydo->text(), modUniAbc::Stored::CP1258)},
             {iniSection(), QStringLiteral("Sotien_") + m_maKT, amountText},
             {iniSection(), QStringLiteral("Hinhthucthanhtoan"), modDeclares::IniTextValue(txtHinhthuc->text(), modUniAbc::Stored::TCVN3)}});
        !w)
        modMessage::MsgWarning(w.error + QStringLiteral("\r\nKhoản thu đã được lưu; lý do và số tiền chưa được nhớ cho lần sau."));
    printReceipt(*p, rewrite, cboKhoanthu->List(cboKhoanthu->ListIndex()));
    // Comes after WriteIni because the reload fills the fields again from the values just
    // remembered.
    LoadLannop();
    txtNoidung->setFocus();
}

void frmThuKhoankhac::showStored(const gridsave::Stale &e, int row)
{
    // "Nạp lại" shows the payments as stored, the refused one again.
    refusal::offer(e.text(), [this, row] {
        if (reloadStudentsIfAnother())
            return;
        LoadLannop();
        // The reloaded list may be shorter: a refused row 4 of a list that now has 3 shows
        // nothing. The row is found by position, not by ID, and a row of 0 only reloads the list.
        if (row >= 1 && row <= GridLN->Rows()) {
            GridLN->setRow(row);
            HienthiLannop(row);
        }
    });
}

void frmThuKhoankhac::cmdDel_Click()
{
    const int row = GridLN->Row();
    if (row < 1 || row > GridLN->Rows()) {
        modMessage::MsgWarning(QStringLiteral("Phải chọn lần nộp cần xóa."));
        return;
    }
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa lần nộp hiện tại?")))
        return;
    // Compared with the payment as the window shows it.
    const qint64 id = GridLN->CellText(row, lnID).toLongLong();
    try {
        listwin::BusyScope busy([this](bool on) { SetBusy(on); });
        // The shown payment is compared only if it is the one in this row. With ID 12 shown and ID
        // 15 selected, nullopt is passed instead of the wrong payment.
        modHocphi::deletePayment(m_person, id, logFor(kCuasoKK, QStringLiteral("Xóa")), m_shown && m_shown->id == id ? m_shown : std::nullopt);
    } catch (const gridsave::Stale &e) {
        showStored(e, row);
        return;
    } catch (const db::DbError &e) {
        modMessage::MsgWarning(e.text());
        return;
    }
    ShowSuccess(QStringLiteral("Xóa xong"));
    LoadLannop();
}

// MaSV: the student to preselect (gMaSVThu when absent).
CAD_REGISTER_FORM(frmThuKhoankhac, {}, [](const forms::Args &a) -> QWidget * {
    // Set before the window is built, since the constructor already loads the students and
    // payments.
    if (a.contains(QStringLiteral("MaSV")))
        gMaSVThu = a.value(QStringLiteral("MaSV"));
    return new frmThuKhoankhac;
})
