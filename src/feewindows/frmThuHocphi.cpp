/*
 * Takes, changes and deletes a student's tuition payments for one term, and keeps the order of
 * that term's course sections. Choosing a student or a term reloads the sections and then the
 * payments; the debt summed from the sections becomes the amount offered for the next payment.
 * Selecting a payment row loads it for rewriting, while no selected row means that a save adds
 * one. Writes are compared with what the window had loaded, and when gridsave::Stale comes back
 * the user is offered a reload. The current student and term sit in m_maSV and m_maHK, and the
 * loaders only clear their part when either is empty.
 */
#include "feewindows/frmThuHocphi.h"

#include "fees/Money.h"
#include "fees/Payments.h"
#include "fees/modHocphi.h"
#include "mainwindow/frmMain.h"
#include "reports/ShowSuccess.h"
#include "shared/grid/GridSave.h"
#include "shared/StaleRefusal.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/ListWindow.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/grid/GridOrder.h"
#include "shared/db/Dialect.h"
#include "shared/modDeclares.h"
#include "shared/modDocso.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"
#include "shared/modUniAbc.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using S = bmSheet;

// Names this window in the log entries of saves and deletions.
const QString kCuasoHP = QStringLiteral("Thu học phí");

// Each call is a lookup of its own, and LoadLannop makes one for every payment row.
QString userName(const QString &maUser)
{
    return modGlobal::GetFieldValue(QStringLiteral("Users"), QStringLiteral("MaUser"), maUser, QStringLiteral("Name"));
}

} // namespace

frmThuHocphi::frmThuHocphi(QWidget *parent) : PaymentEntry(QStringLiteral("frmThuHocphi"), QStringLiteral("Thu học phí"), parent)
{
    auto *middle = new QWidget(this);
    auto *ml = new QVBoxLayout(middle);
    ml->setContentsMargins(0, 0, 0, 0);
    auto *termLine = new QHBoxLayout;
    termLine->addWidget(new QLabel(QStringLiteral("Học kỳ :"), middle));
    cboHocky = new bmTxCombo(middle);
    cboHocky->setObjectName(QStringLiteral("cboHocky"));
    cboHocky->setEditable(true);
    cboHocky->setMinimumWidth(160);
    termLine->addWidget(cboHocky);
    // Adds a caption and a right-aligned display field to the term line, in the order of the
    // calls. The captions are narrow literals with Vietnamese letters, hence fromUtf8.
    const auto readOnly = [&](const char *label, const char *name) {
        termLine->addWidget(new QLabel(QString::fromUtf8(label), middle));
        auto *e = new QLineEdit(middle);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        termLine->addWidget(e);
        return e;
    };
    txtMiengiam = readOnly("Giảm (%) :", "txtMiengiam");
    txtCon = readOnly("Còn thiếu :", "txtCon");
    txtConluyke = readOnly("Lũy kế :", "txtConluyke");
    ml->addLayout(termLine);
    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Danh sách lớp học phần (học phần có dấu x là học lại hoặc cải thiện) :"), middle), 1);
    cmdPrev = listwin::ToolButton(middle, QStringLiteral("cmdPrev"), QStringLiteral("Di chuyển lên"), QStringLiteral("▲"));
    cmdNext = listwin::ToolButton(middle, QStringLiteral("cmdNext"), QStringLiteral("Di chuyển xuống"), QStringLiteral("▼"));
    cmdTTHP = listwin::ToolButton(middle, QStringLiteral("cmdTTHP"), QStringLiteral("Lưu thứ tự danh sách"), QStringLiteral("Lưu thứ tự"));
    head->addWidget(cmdPrev);
    head->addWidget(cmdNext);
    head->addWidget(cmdTTHP);
    ml->addLayout(head);
    GridLHP = new bmSheet(middle);
    GridLHP->setObjectName(QStringLiteral("GridLHP"));
    // Cells are addressed by number from 1 in this order: 2 is the section code, 3 the class name,
    // 4 the subject and 5 to 7 the amounts. Inserting a column shifts the numbers used in the
    // loader, the double click and the order save.
    GridLHP->AddColumn({}, QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
    GridLHP->AddColumn({}, QStringLiteral("MaLHP"), S::AlignCenter, 100, false, S::KindFixedText);
    GridLHP->AddColumn({}, QStringLiteral("Tên lớp"), S::AlignCenter, 100, true, S::KindFixedText);
    GridLHP->AddColumn({}, QStringLiteral("Học phần"), S::AlignLeft, 150, true, S::KindFixedText);
    for (const char *c : {"Phải nộp", "Đã nộp", "Còn thiếu"})
        GridLHP->AddColumn({}, QString::fromUtf8(c), S::AlignRight, 70, true, S::KindFixedNumber);
    ml->addWidget(GridLHP, 1);

    // GridLN and the buttons connected below are not created here but come from the base class.
    // The code touches them only after this call, and that order should stay.
    buildLayout(middle, nullptr, nullptr);
    GridLN->AddColumn({}, QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
    GridLN->AddColumn({}, QStringLiteral("Số phiếu"), S::AlignCenter, 100, true, S::KindFixedText);
    GridLN->AddColumn({}, QStringLiteral("Số tiền"), S::AlignRight, 70, true, S::KindFixedNumber);
    GridLN->AddColumn({}, QStringLiteral("Ngày nộp"), S::AlignCenter, 80, true, S::KindFixedDate);
    GridLN->AddColumn({}, QStringLiteral("Người thu"), S::AlignLeft, 140, true, S::KindFixedText);
    GridLN->AddColumn({}, QStringLiteral("Ghi chú"), S::AlignLeft, 70, true, S::KindFixedText);

    connect(cboHocky, &bmTxCombo::Click, this, [this] { cboHocky_Click(); });
    // Picking an entry leaves the text equal to it and returns here, as the Click handler does the
    // loading. Any other text means no term is chosen, so the loaders run with an empty m_maHK and
    // just clear the window.
    connect(cboHocky, &QComboBox::editTextChanged, this, [this](const QString &text) {
        if (cboHocky->ListIndex() >= 0 && text == cboHocky->List(cboHocky->ListIndex()))
            return;
        m_maHK.clear();
        LoadLHP();
        LoadLannop();
        HienthiMiengiam();
    });
    connect(GridLN, &bmSheet::RowChange, this, [this](int row) {
        if (row >= 1)
            HienthiLannop(row);
    });
    // Only the class name column opens a section. The totals row has no code in column 2 and is
    // ignored. The code is copied out of the grid before accept() closes the window.
    connect(GridLHP, &bmSheet::DblClick, this, [this](int row, int col) {
        if (row < 1 || col != 3 || GridLHP->CellText(row, 2).isEmpty())
            return;
        const QString maLHP = GridLHP->CellText(row, 2);
        accept();
        if (frmMain *m = frmMain::instance())
            m->ShowLHP(maLHP);
    });
    // textEdited fires for typing but not for setText, so filling the amount from code does not
    // come through here. Typing an amount replaces the reason, even one entered by hand.
    connect(txtSotien, &QLineEdit::textEdited, this, [this] { txtLydo->setText(LydoMacdinh()); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(cmdPrev, &QToolButton::clicked, this, [this] { cmdPrev_Click(); });
    connect(cmdNext, &QToolButton::clicked, this, [this] { cmdNext_Click(); });
    connect(cmdTTHP, &QToolButton::clicked, this, [this] { cmdTTHP_Click(); });

    LoadDSSV();
    if (GridSV->Rows() > 0) {
        // Selecting the first student must not set off a row handler while the term is still
        // unknown; the loads at the end of the constructor run once for both.
        GridSV->blockSignals(true);
        GridSV->setRow(1);
        GridSV->blockSignals(false);
    }
    // The term list opens on the running term, which counts as chosen.
    modGlobal::LoadComboHocky(cboHocky, m_maSV.left(1), true, true);
    // Without a three-character key m_maHK stays empty, and the loads below leave the grids blank.
    if (cboHocky->SelItemText().size() == 3)
        m_maHK = cboHocky->SelItemText();
    LoadLHP();
    LoadLannop();
    HienthiMiengiam();
}

// Reloads for the current student while keeping the term. The discount comes last because LoadLHP
// clears its field.
void frmThuHocphi::studentChosen()
{
    LoadLHP();
    LoadLannop();
    HienthiMiengiam();
}

void frmThuHocphi::cboHocky_Click()
{
    const QString key = cboHocky->SelItemText();
    // An entry whose key is not three characters long is no usable term. It is deselected, and the
    // method returns before m_maHK is assigned.
    if (key.size() != 3) {
        modMessage::MsgWarning(QStringLiteral("Cần phải chọn học kỳ."));
        cboHocky->setListIndex(-1);
        cboHocky->setFocus();
        return;
    }
    m_maHK = key;
    LoadLHP();
    LoadLannop();
}

// Clears everything before testing for a student and a term, so an incomplete choice shows an
// empty list and zero totals instead of the previous student's. XoaTrang runs twice: here with a
// zero debt for the early return, and at the end with the debt just summed.
void frmThuHocphi::LoadLHP()
{
    GridLHP->ClearRows();
    m_orderLoaded.clear();
    txtConluyke->clear();
    txtMiengiam->clear();
    txtCon->clear();
    m_payable = m_paid = m_owed = 0;
    XoaTrang();
    if (m_maSV.isEmpty() || m_maHK.isEmpty())
        return;
    // The sections are those of whoever holds the code: a save compares him
    // with the student the list showed (m_person).
    gConnection.forEach(QStringLiteral("SELECT B.MaLHP, A.Tenlop, C.Hocphan, B.Dangkymoi, B.HocphiPhainop, B.HocphiDanop, "
                                       "B.HocphiConlai, B.TTHP FROM LopHP A JOIN SinhvienLopHP B ON A.MaLHP = B.MaLHP "
                                       "JOIN Hocphan C ON A.MaHP = C.MaHP WHERE B.MaSV = ? AND A.MaHK = ? "
                                       "ORDER BY B.TTHP, B.Thoidiem, B.MaLHP"),
                        {m_maSV, m_maHK}, [this](const QSqlQuery &q) {
                            const int r = GridLHP->AddRow();
                            GridLHP->setCellText(r, 1, QString::number(r));
                            GridLHP->setCellText(r, 2, q.value(0).toString());
                            GridLHP->setCellText(r, 3, q.value(1).toString());
                            // Keeps the stored order number of each section under its code;
                            // cmdTTHP_Click compares against it to find what moved.
                            m_orderLoaded.insert(gridsave::idOf({q.value(0).toString()}), gridsave::shownValue(gridsave::Kind::Trimmed, q.value(7)));
                            // A Dangkymoi of zero gets the x mark explained above the grid, and so
                            // does NULL, which toInt() turns into 0.
                            GridLHP->setCellText(r, 4, q.value(2).toString()
                                                           + (q.value(3).toInt() != 0 ? QString() : QStringLiteral(" (x)")));
                            // One index ties query column, grid column and total together: i = 2
                            // reads HocphiConlai from query column 6, writes grid column 7 and
                            // adds to m_owed. A NULL amount leaves its cell blank and adds
                            // nothing.
                            qint64 *totals[] = {&m_payable, &m_paid, &m_owed};
                            for (int i = 0; i < 3; ++i) {
                                if (q.value(4 + i).isNull())
                                    continue;
                                const qint64 v = fees::money(db::Value(q.value(4 + i)));
                                GridLHP->setCellText(r, 5 + i, FormatSo(v));
                                *totals[i] += v;
                            }
                        });
    // The totals row exists only when there are sections. It must stay last and keep column 2
    // empty, because the move buttons go by its position and the double click and order save by
    // the missing code.
    if (GridLHP->Rows() > 0) {
        const int r = GridLHP->AddRow();
        GridLHP->setCellText(r, 4, QStringLiteral("Tổng cộng :"));
        GridLHP->setCellText(r, 5, FormatSo(m_payable));
        GridLHP->setCellText(r, 6, FormatSo(m_paid));
        GridLHP->setCellText(r, 7, FormatSo(m_owed));
        GridLHP->setRowBackColor(r, QColor(0xE4, 0xEB, 0xFC));
    }
    // Both figures are asked from modHocphi and not taken from the totals of the grid.
    txtConluyke->setText(FormatSo(modHocphi::TongConthieuDenHK(m_maSV, m_maHK)));
    txtCon->setText(FormatSo(modHocphi::TongConthieuHK(m_maSV, m_maHK)));
    XoaTrang();
}

// An empty lookup result leaves the field blank, so a missing discount is not shown as 0 %.
void frmThuHocphi::HienthiMiengiam()
{
    txtMiengiam->clear();
    if (m_maSV.isEmpty() || m_maHK.isEmpty())
        return;
    const QString v = modGlobal::GetFieldValue2(QStringLiteral("TongketHK"), QStringLiteral("MaSV"), m_maSV, QStringLiteral("MaHK"),
                                                m_maHK, QStringLiteral("Miengiam"));
    if (!v.isEmpty())
        txtMiengiam->setText(v + QStringLiteral(" %"));
}

// Lists the payments with signals blocked around clearing and selecting, since a RowChange in
// between would load a payment into the fields.
void frmThuHocphi::LoadLannop()
{
    GridLN->blockSignals(true);
    GridLN->ClearRows();
    GridLN->blockSignals(false);
    XoaTrang();
    if (m_maSV.isEmpty() || m_maHK.isEmpty())
        return;
    // A row keeps its payment's identity: Lan moves when another workstation
    // deletes an earlier payment.
    gConnection.forEach(QStringLiteral("SELECT ID, SoCT, Sotien, Ngaynop, MaUser, Ghichu FROM Hocphi "
                                       "WHERE MaSV = ? AND MaHK = ? AND MaKT = ? ORDER BY Lan"),
                        {m_maSV, m_maHK, modHocphi::MaKTHocphi}, [this](const QSqlQuery &q) {
                            const int r = GridLN->AddRow();
                            // The payment's ID travels as the data of the first cell; showing,
                            // rewriting and deleting read it from there and not from the visible
                            // number.
                            GridLN->SetCell(r, 1, QString::number(r), q.value(0).toString());
                            GridLN->setCellText(r, 2, q.value(1).toString());
                            GridLN->setCellText(r, 3, FormatSo(fees::money(db::Value(q.value(2)))));
                            GridLN->setCellText(r, 4, q.value(3).toDate().toString(QStringLiteral("dd/MM/yyyy")));
                            GridLN->setCellText(r, 5, userName(q.value(4).toString()));
                            GridLN->setCellText(r, 6, q.value(5).toString());
                        });
    // Row 0 means that no payment is selected, which makes the next save add a new one.
    GridLN->blockSignals(true);
    GridLN->setRow(0);
    GridLN->blockSignals(false);
}

// Takes the highest number and not the count: with payments 1 and 3 stored the result is 4. This
// window uses it only for the wording of the reason.
qint64 frmThuHocphi::LanMoi() const
{
    return fees::money(gConnection.scalar(QStringLiteral("SELECT MAX(Lan) FROM Hocphi WHERE MaSV = ? AND MaHK = ? AND MaKT = ?"),
                                          {m_maSV, m_maHK, modHocphi::MaKTHocphi}))
           + 1;
}

QString frmThuHocphi::LydoMacdinh() const
{
    QString text = QStringLiteral("Học phí ");
    if (m_maHK.isEmpty())
        return text;
    text += modGlobal::TenHocky(m_maHK, true);
    const qint64 n = LanMoi();
    // From the second payment on, the number is always named. A first payment gets it only if it
    // leaves a debt: with 5,000,000 owed, typing 2,000,000 adds "(lần 1)", while typing 5,000,000
    // adds nothing.
    if (n > 1 || (n == 1 && m_owed > modGlobal::ValTien(txtSotien->text())))
        text += QStringLiteral(" (lần %1)").arg(n);
    return text;
}

// Puts the fields back to a proposal for a new payment. The amount must be set before the reason,
// because LydoMacdinh reads it to tell a partial payment from a full one. m_owed is the debt from
// the last LoadLHP.
void frmThuHocphi::XoaTrang()
{
    resetFields();
    txtSotien->setText(FormatSo(m_owed));
    txtLydo->setText(LydoMacdinh());
    TinhSotienthu();
}

// Reads the payment afresh by its ID instead of copying the grid cells. The fields are reset
// first, so if the payment no longer exists they do not keep the values of the one shown before.
void frmThuHocphi::HienthiLannop(int row)
{
    m_new = false;
    XoaTrang();
    const std::optional<modHocphi::Payment> p = modHocphi::readPayment(GridLN->CellData(row, 1).toLongLong());
    if (!p)
        return;
    showPayment(*p);
}

// Shared by saving a payment and saving the order. m_maHK is tested besides the list because
// typing over the term clears it.
bool frmThuHocphi::checkOwn()
{
    if (m_maSV.isEmpty()) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn sinh viên."));
        return false;
    }
    if (cboHocky->ListIndex() < 0) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn học kỳ."));
        cboHocky->setFocus();
        return false;
    }
    if (cboHocky->SelItemText().size() != 3 || m_maHK.isEmpty()) {
        modMessage::MsgWarning(QStringLiteral("Cần phải chọn học kỳ."));
        cboHocky->setFocus();
        return false;
    }
    return true;
}

void frmThuHocphi::cmdSave_Click()
{
    if (!checkOwn())
        return;
    // An empty result ends the save before anything is written. The fee kind and the term are
    // filled in here, from this window.
    std::optional<modHocphi::Payment> p = paymentFromFields();
    if (!p)
        return;
    p->maHK = m_maHK;
    p->maKT = modHocphi::MaKTHocphi;
    const int row = GridLN->Row();
    // A rewrite needs a selected row and m_new cleared. With row 0, as after each reload, the
    // payment is added. This is settled before the write because the reload resets the row.
    const bool rewrite = row >= 1 && row <= GridLN->Rows() && !m_new;
    try {
        // The scope ends when the try block is left, also by an exception, so the warnings in the
        // handlers appear with the busy state already over.
        listwin::BusyScope busy([this](bool on) { SetBusy(on); });
        if (rewrite) {
            // The ID names the stored payment and m_shown is the state to compare it with. On
            // success the returned payment becomes the new m_shown, the basis for a further
            // change.
            p->id = GridLN->CellData(row, 1).toLongLong();
            *p = modHocphi::updatePayment(*p, logFor(kCuasoHP, QStringLiteral("Sửa thông tin")), {}, m_shown);
            m_shown = *p;
        } else {
            *p = modHocphi::addPayment(*p, logFor(kCuasoHP, QStringLiteral("Thu mới")));
        }
    } catch (const gridsave::Stale &e) {
        showStored(e, row);
        return;
    } catch (const db::DbError &e) {
        modMessage::MsgWarning(e.text());
        return;
    }
    // The number comes from the payment the write returned, not from what the field held before.
    txtSophieu->setText(QString::number(p->soCT));
    // Remembers the payment method for the next time. A failure here only warns, because the
    // payment is already stored and must not look refused.
    if (const filewrite::Written w =
            modDeclares::WriteIniText(iniSection(), QStringLiteral("Hinhthucthanhtoan"), txtHinhthuc->text(), modUniAbc::Stored::TCVN3);
        !w)
        modMessage::MsgWarning(w.error + QStringLiteral("\r\nKhoản thu đã được lưu; hình thức thanh toán chưa được nhớ cho lần sau."));
    // The payment and its allocation are committed: the receipt comes after.
    printReceipt(*p, rewrite, QStringLiteral("Học phí"));
    // Runs after the receipt, since reloading resets the fields. Sections go before payments so
    // that the amount offered is the debt left after this save.
    LoadLHP();
    LoadLannop();
    txtNoidung->setFocus();
}

// Used by saving and deleting alike. The row is captured by value because the action may run after
// this method has returned.
void frmThuHocphi::showStored(const gridsave::Stale &e, int row)
{
    // "Nạp lại" shows the payments as stored, the refused one again.
    refusal::offer(e.text(), [this, row] {
        // When this returns true the reload has been dealt with there, and the old row is not
        // selected again.
        if (reloadStudentsIfAnother())
            return;
        LoadLHP();
        LoadLannop();
        // The list may have become shorter in the meantime, and row is 0 when the refused save was
        // a new payment; neither case selects anything.
        if (row >= 1 && row <= GridLN->Rows()) {
            GridLN->setRow(row);
            HienthiLannop(row);
        }
    });
}

// Works on the selected row and asks for confirmation only after row, student and term have been
// checked.
void frmThuHocphi::cmdDel_Click()
{
    const int row = GridLN->Row();
    if (row < 1 || row > GridLN->Rows()) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn lần nộp cần xóa."));
        return;
    }
    if (m_maSV.isEmpty()) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn sinh viên."));
        return;
    }
    if (m_maHK.size() != 3) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn học kỳ."));
        cboHocky->setFocus();
        return;
    }
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa lần nộp học phí này không?")))
        return;
    // Compared with the payment as the window shows it.
    const qint64 id = GridLN->CellData(row, 1).toLongLong();
    try {
        listwin::BusyScope busy([this](bool on) { SetBusy(on); });
        // m_shown is passed only when it belongs to the selected payment. Otherwise nothing is
        // passed, so the payment is not compared with the values of a different one.
        modHocphi::deletePayment(m_person, id, logFor(kCuasoHP, QStringLiteral("Xóa")), m_shown && m_shown->id == id ? m_shown : std::nullopt);
    } catch (const gridsave::Stale &e) {
        showStored(e, row);
        return;
    } catch (const db::DbError &e) {
        modMessage::MsgWarning(e.text());
        return;
    }
    // The sections are read again as well, because their paid and owed amounts follow the
    // payments.
    LoadLHP();
    LoadLannop();
    ShowSuccess(QStringLiteral("Xóa xong"));
}

void frmThuHocphi::cmdPrev_Click()
{
    const int r = GridLHP->Row(), n = GridLHP->Rows();
    // The first section cannot go up and the totals row cannot move. With three sections n is 4,
    // so only rows 2 and 3 pass. The move changes the grid alone until cmdTTHP_Click stores it.
    if (r < 2 || r >= n)
        return;
    GridLHP->SwapRows(r, r - 1, 2);
    GridLHP->setRow(r - 1);
    GridLHP->setFocus();
}

void frmThuHocphi::cmdNext_Click()
{
    const int r = GridLHP->Row(), n = GridLHP->Rows();
    // The last section sits at n - 1 and would trade places with the totals row. With three
    // sections n is 4, so only rows 1 and 2 pass.
    if (r < 1 || r >= n - 1)
        return;
    GridLHP->SwapRows(r, r + 1, 2);
    GridLHP->setRow(r + 1);
    GridLHP->setFocus();
}

void frmThuHocphi::cmdTTHP_Click()
{
    if (!checkOwn())
        return;
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn lưu thứ tự lớp học phần?")))
        return;
    // Each section's place in the list is its order; only those whose place
    // differs from the order loaded are written, compared with it.
    QVector<gridsave::Listed> list;
    for (int i = 1; i <= GridLHP->Rows(); ++i)
        if (!GridLHP->CellText(i, 2).isEmpty()) // not the totals
            list.append({GridLHP->CellText(i, 2), GridLHP->CellText(i, 3)});
    // The rows come back keyed by section code alone, as m_orderLoaded is. The student code is
    // therefore put in front only after the comparison, to complete the key for the save.
    QVector<gridsave::Row> rows = gridsave::orderRows(list, m_orderLoaded);
    for (gridsave::Row &r : rows) {
        r.key.prepend(m_maSV);
        r.person = m_person;
    }
    try {
        listwin::BusyScope busy([this](bool on) { SetBusy(on); });
        gridsave::save(modHocphi::orderTable(m_maSV), rows);
    } catch (const gridsave::Stale &e) {
        // Only the sections are loaded again, as the payments were not touched. Moves not yet
        // saved are lost with it.
        refusal::offer(e.text(), [this] {
            if (!reloadStudentsIfAnother())
                LoadLHP();
        });
        return;
    } catch (const db::DbError &e) {
        modMessage::MsgWarning(e.text());
        return;
    }
    // Also refreshes m_orderLoaded, so a second save compares with the order just stored.
    LoadLHP();
    LoadLannop();
    ShowSuccess(QStringLiteral("Lưu xong"));
}

// MaSV: the student to preselect (gMaSVThu when absent); MaHK: a term to show
// instead of the running one.
CAD_REGISTER_FORM(frmThuHocphi, {}, [](const forms::Args &a) -> QWidget * {
    // Has to be set before the window is created: the constructor takes no student and loads the
    // list at once.
    if (a.contains(QStringLiteral("MaSV")))
        gMaSVThu = a.value(QStringLiteral("MaSV"));
    auto *w = new frmThuHocphi;
    // A negative index means the term is not in the list, and the window keeps the one it opened
    // on. Otherwise the handler is called directly, so loading does not depend on setListIndex
    // emitting Click.
    const int term = w->cboHocky->FindItem(a.value(QStringLiteral("MaHK")), bmTxCombo::bmSItemText);
    if (a.contains(QStringLiteral("MaHK")) && term >= 0) {
        w->cboHocky->setListIndex(term);
        w->cboHocky_Click();
    }
    return w;
})
