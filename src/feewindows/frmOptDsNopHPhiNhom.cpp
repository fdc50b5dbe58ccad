/*
 * Collects the settings of a grouped fee list in a modal dialog and opens the report from them.
 * The constructor builds the widgets, fills the lists and connects the signals last, so filling
 * runs none of the handlers here. Any change of period or grouping rewrites the second title from
 * the widgets' current state. A term counts as chosen only while m_maHKChon holds a
 * three-character key, which the term list's handlers set and clear. On OK the right is checked,
 * options() validates and gathers the values, and the report is built from that copy.
 */
#include "feewindows/frmOptDsNopHPhiNhom.h"

#include "lists/frmPickers.h"
#include "reports/ShowReport.h"
#include "reports/frmBaocaoSetup.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/RecordText.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDeclares.h"
#include "shared/modMessage.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QToolButton>

frmOptDsNopHPhiNhom::frmOptDsNopHPhiNhom(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOptDsNopHPhiNhom"));
    setWindowTitle(QStringLiteral("Bảng kê học phí"));
    setModal(true);
    auto *g = new QGridLayout(this);
    int row = 0;
    g->addWidget(new QLabel(QStringLiteral("Tiêu đề báo cáo :"), this), row++, 0, 1, 4);
    for (int i = 0; i < 2; ++i) {
        txtHdr[i] = new QLineEdit(this);
        txtHdr[i]->setObjectName(QStringLiteral("txtHdr%1").arg(i));
        txtHdr[i]->setAlignment(Qt::AlignCenter);
        g->addWidget(txtHdr[i], row++, 0, 1, 5);
    }
    optTG = new QRadioButton(QStringLiteral("Theo thời gian"), this);
    optTG->setObjectName(QStringLiteral("optTG"));
    optHK = new QRadioButton(QStringLiteral("Theo học kỳ"), this);
    optHK->setObjectName(QStringLiteral("optHK"));
    // Radio buttons under one parent exclude each other, so the period and the grouping each need
    // their own group. Without them, choosing a grouping would uncheck the period.
    auto *g1 = new QButtonGroup(this);
    g1->addButton(optTG);
    g1->addButton(optHK);
    optTG->setChecked(true);
    g->addWidget(optTG, row++, 0, 1, 2);
    fromDay = new QDateEdit(QDate::currentDate(), this);
    toDay = new QDateEdit(QDate::currentDate(), this);
    fromDay->setObjectName(QStringLiteral("fromDay"));
    toDay->setObjectName(QStringLiteral("toDay"));
    for (QDateEdit *d : {fromDay, toDay}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    // Widgets sharing a grid line use row as it stands, and the last one placed advances it. A
    // widget added at the end of a line must take over the increment.
    g->addWidget(new QLabel(QStringLiteral("Từ ngày :"), this), row, 0);
    g->addWidget(fromDay, row, 1);
    g->addWidget(new QLabel(QStringLiteral("Đến ngày :"), this), row, 2);
    g->addWidget(toDay, row++, 3, 1, 2);
    g->addWidget(optHK, row++, 0, 1, 2);
    cboHocky = new bmTxCombo(this);
    cboHocky->setObjectName(QStringLiteral("cboHocky"));
    cboHocky->setEditable(true);
    g->addWidget(new QLabel(QStringLiteral("Học kỳ :"), this), row, 0);
    g->addWidget(cboHocky, row++, 1);
    auto *strip = new QFrame(this);
    strip->setFrameShape(QFrame::HLine);
    g->addWidget(strip, row++, 0, 1, 5);
    cboNguoithu = new bmTxCombo(this);
    cboNguoithu->setObjectName(QStringLiteral("cboNguoithu"));
    cboLop = new bmTxCombo(this);
    cboLop->setObjectName(QStringLiteral("cboLop"));
    cmdBrow = new QToolButton(this);
    cmdBrow->setObjectName(QStringLiteral("cmdBrow"));
    cmdBrow->setToolTip(QStringLiteral("Chọn lớp trên cây phân cấp"));
    cmdBrow->setText(QStringLiteral("…"));
    g->addWidget(new QLabel(QStringLiteral("Người thu :"), this), row, 0);
    g->addWidget(cboNguoithu, row, 1);
    g->addWidget(new QLabel(QStringLiteral("Lớp :"), this), row, 2);
    g->addWidget(cboLop, row, 3);
    g->addWidget(cmdBrow, row++, 4);
    optLop = new QRadioButton(QStringLiteral("Theo từng lớp"), this);
    optLop->setObjectName(QStringLiteral("optLop"));
    optNguoithu = new QRadioButton(QStringLiteral("Theo từng người thu"), this);
    optNguoithu->setObjectName(QStringLiteral("optNguoithu"));
    auto *g2 = new QButtonGroup(this);
    g2->addButton(optLop);
    g2->addButton(optNguoithu);
    optLop->setChecked(true);
    g->addWidget(new QLabel(QStringLiteral("Phân nhóm :"), this), row, 0);
    g->addWidget(optLop, row, 1);
    g->addWidget(optNguoithu, row++, 2, 1, 3);
    auto *strip2 = new QFrame(this);
    strip2->setFrameShape(QFrame::HLine);
    g->addWidget(strip2, row++, 0, 1, 5);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdPageSetup = new QPushButton(QStringLiteral("Thiết lập"), this);
    cmdPageSetup->setObjectName(QStringLiteral("cmdPageSetup"));
    cmdOK = new QPushButton(QStringLiteral("Đồng ý"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdExit = new QPushButton(QStringLiteral("Thoát"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    for (QPushButton *b : {cmdPageSetup, cmdOK, cmdExit}) {
        // Push buttons in a QDialog are auto-default, so Enter in a title field would otherwise
        // press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    g->addLayout(buttons, row++, 0, 1, 5);

    // The user's key goes in as the last argument and options() reads it back with SelItemText;
    // the name is only what is displayed.
    gConnection.forEach(QStringLiteral("SELECT MaUser, Name FROM Users ORDER BY Name, MaUser"), {}, [this](const QSqlQuery &q) {
        cboNguoithu->AddItem(q.value(1).toString(), -1, false, -1, q.value(0).toString());
    });
    // The entry for everyone is added last, under the key ALL, and selected at once through the
    // index AddItem returns.
    cboNguoithu->setListIndex(cboNguoithu->AddItem(QStringLiteral("Tất cả"), -1, false, -1, QStringLiteral("ALL")));
    // Besides the class named in the condition, SQL also drops classes whose Tenlop is NULL,
    // because that comparison is never true for NULL.
    gConnection.forEach(QStringLiteral("SELECT MaL, Tenlop FROM Lop WHERE Tenlop <> 'T.sinh' ORDER BY Tenlop, MaL"), {},
                        [this](const QSqlQuery &q) {
                            cboLop->AddItem(q.value(1).toString(), -1, false, -1, q.value(0).toString());
                        });
    cboLop->setListIndex(cboLop->AddItem(QStringLiteral("Tất cả"), -1, false, -1, QStringLiteral("ALL")));
    // The term list opens on the running term, which counts as chosen.
    modGlobal::LoadComboHocky(cboHocky, QStringLiteral("C"), true, true);
    // If the selected entry has no three-character key, m_maHKChon stays empty and options()
    // refuses until a term is picked.
    if (cboHocky->SelItemText().size() == 3)
        m_maHKChon = cboHocky->SelItemText();
    cboHocky->setEnabled(false);
    txtHdr[0]->setText(QStringLiteral("BẢNG KÊ DANH SÁCH NỘP HỌC PHÍ"));
    // Reads the dates and both radio groups, so it has to follow their setup.
    TaoTieude2();
    cmdOK->setEnabled(modDeclares::CheckRight(QStringLiteral("QL_HP_BK")));

    // clicked fires for the user's action but not for setChecked(), so code that switches the
    // period must also set the enabled states and the title itself.
    connect(optTG, &QRadioButton::clicked, this, [this] {
        fromDay->setEnabled(true);
        toDay->setEnabled(true);
        cboHocky->setEnabled(false);
        TaoTieude2();
    });
    connect(optHK, &QRadioButton::clicked, this, [this] {
        fromDay->setEnabled(false);
        toDay->setEnabled(false);
        cboHocky->setEnabled(true);
        TaoTieude2();
    });
    for (QRadioButton *o : {optLop, optNguoithu})
        connect(o, &QRadioButton::clicked, this, [this] { TaoTieude2(); });
    for (QDateEdit *d : {fromDay, toDay})
        connect(d, &QDateEdit::dateChanged, this, [this] { TaoTieude2(); });
    connect(cboHocky, &bmTxCombo::Click, this, [this] {
        m_maHKChon = cboHocky->SelItemText();
        TaoTieude2();
    });
    // Typing over the term drops the key already chosen. Text equal to the selected entry keeps
    // it, and the index is tested first so that List() is not asked for a negative one.
    connect(cboHocky, &QComboBox::editTextChanged, this, [this](const QString &text) {
        if (cboHocky->ListIndex() < 0 || text != cboHocky->List(cboHocky->ListIndex()))
            m_maHKChon.clear();
    });
    connect(cmdBrow, &QToolButton::clicked, this, [this] { cmdBrow_Click(); });
    connect(cmdPageSetup, &QPushButton::clicked, this, [this] {
        frmBaocaoSetup dlg(this, QStringLiteral("BK_HPN"));
        dlg.exec();
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
}

// Replaces the whole second title, including words typed there by hand; the first title is left as
// it is. The dates appear in the fields' display format.
void frmOptDsNopHPhiNhom::TaoTieude2()
{
    const QString grouping = optLop->isChecked() ? QStringLiteral("In theo lớp") : QStringLiteral("In theo người thu");
    if (optTG->isChecked())
        txtHdr[1]->setText(QStringLiteral("Từ ngày : ") + fromDay->text() + QStringLiteral("   Đến ngày : ") + toDay->text()
                           + QStringLiteral(" - ") + grouping);
    else
        txtHdr[1]->setText(modGlobal::TenHocky(m_maHKChon, false) + QStringLiteral(" - ") + grouping);
}

void frmOptDsNopHPhiNhom::cmdBrow_Click()
{
    // gLopChon carries the answer back from the class tree. It is emptied first so that closing
    // the tree without a choice leaves the class list as it was, not set to an earlier pick.
    gLopChon.clear();
    frmBrowLop dlg(this);
    dlg.exec();
    if (!gLopChon.isEmpty())
        cboLop->setListIndex(cboLop->FindItem(gLopChon, bmTxCombo::bmSItemText));
}

std::optional<modHocphi::GroupedListOptions> frmOptDsNopHPhiNhom::options()
{
    // Every refusal warns, moves the focus to the widget concerned and yields an empty result, so
    // the checks below stop at the first failure.
    const auto fail = [](const QString &text, QWidget *focus) -> std::optional<modHocphi::GroupedListOptions> {
        modMessage::MsgWarning(text);
        focus->setFocus();
        return std::nullopt;
    };
    if (optHK->isChecked() && m_maHKChon.size() != 3)
        return fail(QStringLiteral("Chưa chọn học kỳ."), cboHocky);
    // The dates are checked in term mode too, since they are copied into the result whichever
    // period is in use.
    if (!fromDay->date().isValid())
        return fail(QStringLiteral("Từ ngày không hợp lệ."), fromDay);
    if (!toDay->date().isValid())
        return fail(QStringLiteral("Đến ngày không hợp lệ."), toDay);
    if (cboNguoithu->ListIndex() < 0)
        return fail(QStringLiteral("Chưa chọn người thu."), cboNguoithu);
    if (cboLop->ListIndex() < 0)
        return fail(QStringLiteral("Phải chọn lớp."), cboLop);
    modHocphi::GroupedListOptions o;
    // byTerm tells which period applies. The other one is filled in as well, and in date mode maHK
    // may be empty.
    o.byTerm = optHK->isChecked();
    o.maHK = m_maHKChon;
    o.from = fromDay->date();
    o.to = toDay->date();
    o.maUser = cboNguoithu->SelItemText();
    o.maL = cboLop->SelItemText();
    // 1 groups by class, 2 by cashier.
    o.phannhom = optLop->isChecked() ? 1 : 2;
    o.tieude1 = txtHdr[0]->text();
    o.tieude2 = txtHdr[1]->text();
    return o;
}

// The right is tested again although the button is disabled without it, because this method is
// public and can be called directly.
void frmOptDsNopHPhiNhom::cmdOK_Click()
{
    if (!modDeclares::CheckRight(QStringLiteral("QL_HP_BK")))
        return;
    const std::optional<modHocphi::GroupedListOptions> o = options();
    if (!o)
        return;
    // Set only once the options are accepted, so a refusal leaves the global report code
    // unchanged, and before the report is built and shown.
    gMaNDBaocao = QStringLiteral("BC_BKHPN");
    // The modal dialog leaves the screen before the preview opens. accept() is still needed
    // afterwards, since hiding alone does not give the Accepted result.
    hide();
    report::ShowPreview(modHocphi::makeDSNopHphiNhom(*o));
    accept();
}

// The dialog gets no parent, so no widget owns it and its lifetime is up to whoever receives the
// pointer.
CAD_REGISTER_FORM(frmOptDsNopHPhiNhom, {}, [](const forms::Args &) -> QWidget * { return new frmOptDsNopHPhiNhom; })
