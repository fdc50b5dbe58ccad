/*
 * Builds the report settings dialog, and moves one report's settings between the stored data and
 * the form. The constructor builds the tabs, fills the lists and picks a report; loadReport() then
 * reads that report's settings and spreads them over the fields and the three grids. What was read
 * stays in m_loaded, and a save gathers the form back through general(), fonts(), columns() and
 * texts() and hands both to Save(). After a successful save the report is loaded again, so form
 * and m_loaded start level. m_code names the report being edited, m_bk tells whether it has the
 * wider columns grid, and SetRight() decides what the user may change.
 */
#include "reports/frmBaocaoSetup.h"

#include "reports/ShowSuccess.h"
#include "reports/frmReportDialogs.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/StaleRefusal.h"
#include "shared/grid/GridSave.h"
#include "shared/modDeclares.h"
#include "shared/modFiles.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace modBaocaoSetup;

namespace {

// Column numbers count from 1, in the order SetupGrid() adds the columns to Grid. A column added
// or moved there must move here too, or fillFonts() and fonts() would use the wrong cells.
enum FontCol { FHieuluc = 1, FNoidung, FFont, FSize, FMaKC };
// The same rule for GridNDBC: NMa holds the row's key, which texts() and the double click read
// back.
enum TextCol { NStt = 1, NMa, NNoidung, NVN, NEN };
// Columns grid: the width column and the default column move one to the right for BK_HP.
enum ColumnCol { DStt = 1, DMa, DTen };

// Room for a signature picture in pixels. The frame around it is 10 larger each way and the
// picture sits 5 in, which leaves an even rim: 210 x 100 around 200 x 90.
const QSize kPicture(200, 90);

// The object name matters beyond styling: KiemtraNhap() finds the field to focus by it.
QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// The parent also supplies the style the icon is drawn from, so it must not be null.
QToolButton *setupToolButton(QWidget *parent, const char *name, QStyle::StandardPixmap icon, const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(tip);
    return b;
}

} // namespace

// An empty maBC opens the report remembered in the ini file. The lists and grids have to be filled
// before chooseReport(), because loading a report selects entries in them.
frmBaocaoSetup::frmBaocaoSetup(QWidget *parent, const QString &maBC) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBaocaoSetup"));
    setWindowTitle(QStringLiteral("Hệ thống báo cáo"));
    setModal(true);

    cboBaocao = new bmTxCombo(this);
    cboBaocao->setObjectName(QStringLiteral("cboBaocao"));
    txtTieude = lineEdit(this, "txtTieude");
    bmTab = new QTabWidget(this);
    bmTab->setObjectName(QStringLiteral("bmTab"));
    bmTab->addTab(buildGeneralTab(), QStringLiteral("Thông tin chung"));
    bmTab->addTab(buildSignersTab(), QStringLiteral("Người ký"));
    bmTab->addTab(buildFontsTab(), QStringLiteral("Định dạng chữ"));
    bmTab->addTab(buildColumnsTab(), QStringLiteral("Độ rộng cột"));
    bmTab->addTab(buildTextsTab(), QStringLiteral("Nội dung"));
    cmdLuu = new QPushButton(QStringLiteral("Lưu"), this);
    cmdOK = new QPushButton(QStringLiteral("Đồng ý"), this);
    cmdExit = new QPushButton(QStringLiteral("Thoát"), this);
    cmdLuu->setObjectName(QStringLiteral("cmdLuu"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdExit->setObjectName(QStringLiteral("cmdExit"));

    auto *top = new QFormLayout;
    top->addRow(QStringLiteral("Tên báo cáo :"), cboBaocao);
    top->addRow(QStringLiteral("Tiêu đề :"), txtTieude);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdLuu);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(bmTab, 1);
    layout->addLayout(buttons);
    resize(760, 540);

    connect(cboBaocao, &bmTxCombo::Click, this, &frmBaocaoSetup::loadReport);
    // Saving from here leaves the dialog open; only cmdOK_Click uses the result to decide whether
    // to close.
    connect(cmdLuu, &QPushButton::clicked, this, [this] { cmdLuu_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, &frmBaocaoSetup::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);

    // Opening.
    SetupGrid();
    // Each entry carries the report's code beside its name. chooseReport() searches by that code
    // and loadReport() reads it back, so the name shown is free to change.
    for (const ReportItem &r : ReportList())
        cboBaocao->AddItem(r.name + QLatin1Char(' '), -1, false, -1, r.code);
    cboBaocao->setListIndex(-1);
    // Paper sizes must be in the list before a report loads, since loadReport() looks the stored
    // size up here by its code.
    modDeclares::LoadCombo(cboKG, QStringLiteral("KhoGiay"), QStringLiteral("Khogiay"), QStringLiteral("MaKG"),
                           QStringLiteral("Khogiay"));
    cboKG->setListIndex(-1);
    chooseReport(maBC.isEmpty() ? modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("MaBC"), QString()) : maBC);
    // With no report chosen loadReport() has not run, and so neither has the SetRight() that ends
    // it; this call sets the buttons and grids in that case.
    SetRight();
    bmTab->setCurrentIndex(0);
    modHethong::CenterForm(this, false, true);
}

// Builds the general tab. The defaults are set before the signals are connected, so building the
// page triggers none of the handlers.
QWidget *frmBaocaoSetup::buildGeneralTab()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TT"));
    auto *level = new QGroupBox(QStringLiteral("Cấp ban hành"), page);
    optDv0 = new QRadioButton(QStringLiteral("Đơn vị chủ quản"), level);
    optDv1 = new QRadioButton(QStringLiteral("Đơn vị"), level);
    optDv2 = new QRadioButton(QStringLiteral("Đơn vị trực thuộc"), level);
    optDv0->setObjectName(QStringLiteral("optDv0"));
    optDv1->setObjectName(QStringLiteral("optDv1"));
    optDv2->setObjectName(QStringLiteral("optDv2"));
    optDv1->setChecked(true);
    txtDonvitructhuoc = lineEdit(level, "txtDonvitructhuoc");
    auto *levelLayout = new QGridLayout(level);
    levelLayout->addWidget(optDv0, 0, 0);
    levelLayout->addWidget(optDv1, 1, 0);
    levelLayout->addWidget(optDv2, 2, 0);
    levelLayout->addWidget(txtDonvitructhuoc, 2, 1);

    auto *paper = new QGroupBox(QStringLiteral("Khổ giấy, lề giấy"), page);
    optDoc = new QRadioButton(QStringLiteral("Đứng"), paper);
    optNgang = new QRadioButton(QStringLiteral("Ngang"), paper);
    optDoc->setObjectName(QStringLiteral("optDoc"));
    optNgang->setObjectName(QStringLiteral("optNgang"));
    optDoc->setChecked(true);
    cboKG = new bmTxCombo(paper);
    cboKG->setObjectName(QStringLiteral("cboKG"));
    cmdTC = setupToolButton(paper, "cmdTC", QStyle::SP_FileDialogDetailedView, QStringLiteral("Tùy chọn khổ giấy"));
    cmdLegiay = setupToolButton(paper, "cmdLegiay", QStyle::SP_FileDialogListView, QStringLiteral("Thiết lập lề giấy"));
    auto *orientation = new QButtonGroup(paper);
    orientation->addButton(optDoc);
    orientation->addButton(optNgang);
    auto *paperLayout = new QGridLayout(paper);
    paperLayout->addWidget(optDoc, 0, 0);
    paperLayout->addWidget(optNgang, 0, 1);
    paperLayout->addWidget(cboKG, 1, 0, 1, 2);
    paperLayout->addWidget(cmdTC, 1, 2);
    paperLayout->addWidget(cmdLegiay, 1, 3);

    txtNoiky = lineEdit(page, "txtNoiky");
    txtNgayky = lineEdit(page, "txtNgayky");
    txtNgayky->setPlaceholderText(QStringLiteral("dd/MM/yyyy"));
    chkSysDate = new QCheckBox(QStringLiteral("Sử dụng ngày hệ thống"), page);
    chkSysDate->setObjectName(QStringLiteral("chkSysDate"));
    auto *heights = new QGroupBox(QStringLiteral("Chiều cao"), page);
    txtRowHeight = lineEdit(heights, "txtRowHeight");
    txtHeaderHeight = lineEdit(heights, "txtHeaderHeight");
    auto *heightLayout = new QFormLayout(heights);
    heightLayout->addRow(QStringLiteral("Hàng (*):"), txtRowHeight);
    heightLayout->addRow(QStringLiteral("Tiêu đề (*):"), txtHeaderHeight);

    auto *place = new QFormLayout;
    place->addRow(QStringLiteral("Nơi ký (*):"), txtNoiky);
    auto *date = new QHBoxLayout;
    date->addWidget(txtNgayky);
    date->addWidget(chkSysDate);
    place->addRow(QStringLiteral("Ngày ký:"), date);

    auto *layout = new QGridLayout(page);
    layout->addWidget(level, 0, 0);
    layout->addWidget(paper, 0, 1);
    layout->addLayout(place, 1, 0);
    layout->addWidget(heights, 1, 1);
    layout->setRowStretch(2, 1);

    // Moving from one level to another toggles two buttons, so updateDonvi() runs twice. That does
    // no harm, as it works only from the present state of optDv2.
    for (QRadioButton *o : {optDv0, optDv1, optDv2})
        connect(o, &QRadioButton::toggled, this, &frmBaocaoSetup::updateDonvi);
    // The typed signing date counts for nothing while the system date is used, so its field is
    // closed but keeps its text.
    connect(chkSysDate, &QCheckBox::toggled, this, [this](bool on) { txtNgayky->setEnabled(!on); });
    // Typing in the paper list turns cmdTC off, since the text may no longer match an entry. The
    // connection below turns it on again once an entry with code 255 is selected and the user may
    // edit.
    connect(cboKG, &QComboBox::editTextChanged, this, [this] { cmdTC->setEnabled(false); });
    connect(cboKG, &QComboBox::currentIndexChanged, this,
            [this] { cmdTC->setEnabled(m_canEdit && cboKG->SelItemText() == QLatin1String("255")); });
    connect(cmdTC, &QToolButton::clicked, this, &frmBaocaoSetup::cmdTC_Click);
    connect(cmdLegiay, &QToolButton::clicked, this, &frmBaocaoSetup::cmdLegiay_Click);
    return page;
}

// Builds both signature boxes with one lambda, which differs by side only in captions and object
// names. Its slots capture left by value because they run long after this method has returned.
QWidget *frmBaocaoSetup::buildSignersTab()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("NK"));
    auto side = [&](bool left) {
        auto *box = new QGroupBox(left ? QStringLiteral("Người ký bên trái") : QStringLiteral("Người ký bên phải"), page);
        QLineEdit *tl = lineEdit(box, left ? "txtTlLeft" : "txtTl");
        QLineEdit *tl2 = lineEdit(box, left ? "txtTlLeft2" : "txtTl2");
        QLineEdit *cv = lineEdit(box, left ? "txtCvLeft" : "txtCv");
        QLineEdit *ht = lineEdit(box, left ? "txtHtLeft" : "txtHt");
        auto *frame = new QFrame(box);
        frame->setObjectName(left ? QStringLiteral("picChukyLeftOut") : QStringLiteral("picChukyRightOut"));
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFixedSize(kPicture + QSize(10, 10));
        auto *pic = new QLabel(frame);
        pic->setObjectName(left ? QStringLiteral("picChukyLeft") : QStringLiteral("picChukyRight"));
        pic->setAlignment(Qt::AlignCenter);
        pic->setGeometry(5, 5, kPicture.width(), kPicture.height());
        QToolButton *browse = setupToolButton(box, left ? "cmdBrowseLeft" : "cmdBrowseRight", QStyle::SP_DirOpenIcon,
                                         QStringLiteral("Chọn hình ảnh chữ ký"));
        QToolButton *del = setupToolButton(box, left ? "cmdDelLeft" : "cmdDelRight", QStyle::SP_TrashIcon,
                                      QStringLiteral("Xoá hình ảnh chữ ký"));
        auto *form = new QFormLayout(box);
        form->addRow(QStringLiteral("Thừa lệnh, thay mặt :"), tl);
        form->addRow(QString(), tl2);
        form->addRow(left ? QStringLiteral("Chức vụ người ký :") : QStringLiteral("Chức vụ người ký (*):"), cv);
        form->addRow(QStringLiteral("Họ tên người ký :"), ht);
        auto *pictureRow = new QGridLayout;
        pictureRow->addWidget(frame, 0, 0, 3, 1, Qt::AlignTop | Qt::AlignLeft);
        pictureRow->addWidget(browse, 0, 1);
        pictureRow->addWidget(del, 1, 1);
        pictureRow->setRowStretch(2, 1);
        pictureRow->setColumnStretch(2, 1);
        form->addRow(QStringLiteral("Chữ ký :"), pictureRow);
        connect(browse, &QToolButton::clicked, this, [this, left] {
            const QString path = modFiles::ShowOpenDialog(
                this, QStringLiteral("Jpeg files (*.jpg)|*.jpg|Gif files (*.gif)|*.gif|Png files (*.png)|*.png"), 1,
                QStringLiteral("Hinh anh chu ky"));
            // An empty path must stop here: setPicture() takes one as the order to remove the
            // signature.
            if (!path.isEmpty())
                setPicture(left, path);
        });
        connect(del, &QToolButton::clicked, this, [this, left] { setPicture(left, QString()); });
        // The widgets made for this side are kept in the members that loadReport(), general() and
        // showPicture() use.
        if (left) {
            txtTlLeft = tl, txtTlLeft2 = tl2, txtCvLeft = cv, txtHtLeft = ht;
            picChukyLeft = pic, cmdBrowseLeft = browse, cmdDelLeft = del;
        } else {
            txtTl = tl, txtTl2 = tl2, txtCv = cv, txtHt = ht;
            picChukyRight = pic, cmdBrowseRight = browse, cmdDelRight = del;
        }
        return box;
    };
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(side(true));
    layout->addWidget(side(false));
    return page;
}

// Builds the fonts tab: the grid of text parts, with a button that sets the font of the current
// row or, with chkAll ticked, of every row.
QWidget *frmBaocaoSetup::buildFontsTab()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("DD"));
    Grid = new bmSheet(page);
    Grid->setObjectName(QStringLiteral("Grid"));
    cmdFont = setupToolButton(page, "cmdFont", QStyle::SP_FileDialogContentsView, QStringLiteral("Định dạng font chữ"));
    chkAll = new QCheckBox(QStringLiteral("Định dạng cho tất cả các nội dung"), page);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    auto *tools = new QHBoxLayout;
    tools->addWidget(cmdFont);
    tools->addWidget(chkAll);
    tools->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(tools);
    layout->addWidget(Grid, 1);
    connect(cmdFont, &QToolButton::clicked, this, [this] {
        if (Grid->Row() < 1) {
            modMessage::MsgWarning(QStringLiteral("Cần chọn mục để định dạng."));
            Grid->setFocus();
            return;
        }
        bool ok = false;
        const QFont start(Grid->CellText(Grid->Row(), FFont), int(numberOf(Grid->CellText(Grid->Row(), FSize))));
        const QFont chosen = QFontDialog::getFont(&ok, start, this);
        // Cancelling the font dialog leaves the grid as it was.
        if (ok)
            applyFont(chosen.family(), chosen.pointSizeF());
    });
    return page;
}

// Builds the columns tab without giving GridDR its columns: they depend on the report, so
// setupColumnsGrid() adds them at each load. The two move buttons are shown by loadReport() for
// BK_HP alone.
QWidget *frmBaocaoSetup::buildColumnsTab()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("DR"));
    GridDR = new bmSheet(page);
    GridDR->setObjectName(QStringLiteral("GridDR"));
    cmdDefault = setupToolButton(page, "cmdDefault", QStyle::SP_BrowserReload, QStringLiteral("Độ rộng cột mặc định"));
    cmdNext = setupToolButton(page, "cmdNext", QStyle::SP_ArrowDown, QStringLiteral("Di chuyển xuống"));
    cmdPrev = setupToolButton(page, "cmdPrev", QStyle::SP_ArrowUp, QStringLiteral("Di chuyển lên"));
    auto *tools = new QHBoxLayout;
    tools->addWidget(new QLabel(QStringLiteral("Danh sách cột :"), page));
    tools->addStretch();
    tools->addWidget(cmdNext);
    tools->addWidget(cmdPrev);
    tools->addWidget(cmdDefault);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(tools);
    layout->addWidget(GridDR, 1);
    connect(cmdDefault, &QToolButton::clicked, this, &frmBaocaoSetup::cmdDefault_Click);
    connect(cmdNext, &QToolButton::clicked, this, &frmBaocaoSetup::cmdNext_Click);
    connect(cmdPrev, &QToolButton::clicked, this, &frmBaocaoSetup::cmdPrev_Click);
    return page;
}

QWidget *frmBaocaoSetup::buildTextsTab()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("ND"));
    auto *language = new QGroupBox(QStringLiteral("Ngôn ngữ sử dụng :"), page);
    auto *row = new QHBoxLayout(language);
    // The position in this list is the stored language number: loadReport() checks optNN[ngonngu]
    // and general() turns the checked button back into its index. Reordering the captions would
    // change the meaning of settings already saved.
    const char *captions[] = {"Việt", "Anh", "Việt - Anh", "Anh - Việt"};
    for (int i = 0; i < 4; ++i) {
        optNN[i] = new QRadioButton(QString::fromUtf8(captions[i]), language);
        optNN[i]->setObjectName(QStringLiteral("optNN%1").arg(i));
        row->addWidget(optNN[i]);
    }
    optNN[0]->setChecked(true);
    GridNDBC = new bmSheet(page);
    GridNDBC->setObjectName(QStringLiteral("GridNDBC"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(language);
    layout->addWidget(GridNDBC, 1);
    connect(GridNDBC, &bmSheet::DblClick, this, &frmBaocaoSetup::GridNDBC_DblClick);
    return page;
}

// Lays out the two grids whose columns are the same for every report, hence once per dialog. The
// order must match FontCol and TextCol. The makc and mandbc columns are there so that each row can
// be traced back to its stored record when the grid is read.
void frmBaocaoSetup::SetupGrid()
{
    Grid->ClearRows(true);
    Grid->AddColumn(QStringLiteral("hieuluc"), QStringLiteral("Hiệu lực"), bmSheet::AlignCenter, 60, true, bmSheet::KindCheck);
    Grid->AddColumn(QStringLiteral("noidung"), QStringLiteral("Nội dung"), bmSheet::AlignLeft, 260, true, bmSheet::KindFixedText);
    Grid->AddColumn(QStringLiteral("font"), QStringLiteral("Tên font"), bmSheet::AlignLeft, 160, true, bmSheet::KindText);
    Grid->AddColumn(QStringLiteral("size"), QStringLiteral("Kích thước"), bmSheet::AlignRight, 75, true, bmSheet::KindNumber);
    Grid->AddColumn(QStringLiteral("makc"), QStringLiteral("Mã nội dung"), bmSheet::AlignLeft, 10, false, bmSheet::KindFixedText);
    Grid->setEditable(true);

    GridNDBC->ClearRows(true);
    GridNDBC->AddColumn(QStringLiteral("stt"), QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedNumber);
    GridNDBC->AddColumn(QStringLiteral("mandbc"), QStringLiteral("MaNDBC"), bmSheet::AlignLeft, 60, false, bmSheet::KindFixedText);
    GridNDBC->AddColumn(QStringLiteral("noidung"), QStringLiteral("Nội dung"), bmSheet::AlignLeft, 220, true, bmSheet::KindFixedText);
    GridNDBC->AddColumn(QStringLiteral("vn"), QStringLiteral("Tiếng Việt"), bmSheet::AlignLeft, 250, true, bmSheet::KindText);
    GridNDBC->AddColumn(QStringLiteral("en"), QStringLiteral("Tiếng Anh"), bmSheet::AlignLeft, 250, true, bmSheet::KindText);
    GridNDBC->setEditable(true);
}

// Lays out the columns grid afresh for each report. The plain order is stt 1, macot 2, tencot 3,
// dorong 4, default 5; for BK_HP tenhienthi takes 4, which pushes dorong to 5 and default to 6,
// and show comes last at 7. fillColumns(), columns() and cmdDefault_Click() use these numbers and
// must change with them.
void frmBaocaoSetup::setupColumnsGrid(bool bk)
{
    GridDR->ClearRows(true);
    GridDR->AddColumn(QStringLiteral("stt"), QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedNumber);
    GridDR->AddColumn(QStringLiteral("macot"), QStringLiteral("Mã cột"), bmSheet::AlignLeft, 80, false, bmSheet::KindFixedText);
    GridDR->AddColumn(QStringLiteral("tencot"), QStringLiteral("Tên cột"), bmSheet::AlignLeft, bk ? 220 : 400, true,
                      bmSheet::KindFixedText);
    if (bk)
        GridDR->AddColumn(QStringLiteral("tenhienthi"), QStringLiteral("Tên hiển thị"), bmSheet::AlignLeft, 80, true,
                          bmSheet::KindText);
    GridDR->AddColumn(QStringLiteral("dorong"), QStringLiteral("Độ rộng"), bmSheet::AlignRight, 80, true, bmSheet::KindNumber);
    GridDR->AddColumn(QStringLiteral("default"), QStringLiteral("Default"), bmSheet::AlignRight, 60, false,
                      bmSheet::KindFixedNumber);
    if (bk)
        GridDR->AddColumn(QStringLiteral("show"), QStringLiteral("Hiển thị"), bmSheet::AlignCenter, 60, true, bmSheet::KindCheck);
    GridDR->setEditable(m_canEdit);
}

// Selects a report by its code and loads it. An empty or unlisted code leaves nothing selected and
// clears m_code, which the margin and default width buttons answer with a warning.
void frmBaocaoSetup::chooseReport(const QString &maBC)
{
    const int i = maBC.isEmpty() ? -1 : cboBaocao->FindItem(maBC, bmTxCombo::bmSItemText);
    cboBaocao->setListIndex(i);
    if (i >= 0)
        loadReport();
    else
        m_code.clear();
}

// Fills the whole form from storage and drops anything typed but not saved. It runs when a report
// is picked, after a save, and when a refused save offers the stored data again.
void frmBaocaoSetup::loadReport()
{
    SetBusy(true);
    m_code = cboBaocao->SelItemText();
    // m_bk has to be settled before the grid is laid out and filled, because both steps take their
    // column numbers from it.
    m_bk = m_code.compare(kBangkeHP, Qt::CaseInsensitive) == 0;
    setupColumnsGrid(m_bk);
    cmdNext->setVisible(m_bk);
    cmdPrev->setVisible(m_bk);
    // Kept whole as the state the form started from; Save() gets it next to the new values.
    m_loaded = modBaocaoSetup::Load(m_code);
    const General &g = m_loaded.general;
    txtTieude->setText(g.tieude);
    txtNoiky->setText(g.noiky);
    txtNgayky->setText(g.ngayky);
    chkSysDate->setChecked(g.sysDate);
    // Set outright, because the checkbox signals only a change: going from one report to another
    // with the same setting would not fire it.
    txtNgayky->setEnabled(!g.sysDate);
    txtRowHeight->setText(g.rowHeight);
    txtHeaderHeight->setText(g.headerHeight);
    txtTl->setText(g.tl);
    txtTl2->setText(g.tl2);
    txtCv->setText(g.cv);
    txtHt->setText(g.ht);
    txtTlLeft->setText(g.tlLeft);
    txtTlLeft2->setText(g.tlLeft2);
    txtCvLeft->setText(g.cvLeft);
    txtHtLeft->setText(g.htLeft);
    // These hold the signature as stored until setPicture() puts a new path, or an empty one for
    // removal, in their place. general() passes them on, so an untouched signature goes back just
    // as it came.
    m_stateLeft = g.chukyLeft;
    m_stateRight = g.chukyRight;
    showPicture(true, g.pictureLeft);
    showPicture(false, g.pictureRight);
    optNgang->setChecked(g.horizontal);
    optDoc->setChecked(!g.horizontal);
    // A negative maKG means no paper size is set; general() gives -1 back for an empty selection.
    cboKG->setListIndex(g.maKG < 0 ? -1 : cboKG->FindItem(QString::number(g.maKG), bmTxCombo::bmSItemText));
    // Only level 2 has a unit name of its own, so for the other levels the field is emptied.
    if (g.capBanhanh == 2) {
        optDv2->setChecked(true);
        txtDonvitructhuoc->setText(g.donvitructhuoc);
    } else {
        if (g.capBanhanh == 0)
            optDv0->setChecked(true);
        else if (g.capBanhanh == 1)
            optDv1->setChecked(true);
        txtDonvitructhuoc->clear();
    }
    // Called directly because no toggled signal comes when the new report has the same level as
    // the last one.
    updateDonvi();
    fillFonts(m_loaded.fonts);
    fillColumns(m_loaded.columns);
    fillTexts(m_loaded.texts);
    // A stored number outside 0 to 3 would index past the four buttons, so it is passed over.
    if (g.ngonngu >= 0 && g.ngonngu <= 3)
        optNN[g.ngonngu]->setChecked(true);
    // Choices 1 to 3 all involve English and are open only when the report has English texts.
    // general() reads tiengAnh back from the enabled state of optNN[1], so nothing else may enable
    // or disable these buttons.
    for (int i = 1; i <= 3; ++i)
        optNN[i]->setEnabled(g.tiengAnh);
    SetBusy(false);
}

// Leaving level 2 erases the unit name at once; going back to it starts with an empty field.
void frmBaocaoSetup::updateDonvi()
{
    const bool own = optDv2->isChecked();
    if (!own)
        txtDonvitructhuoc->clear();
    txtDonvitructhuoc->setEnabled(own);
}

// Grid rows count from 1 and the list from 0, so entry 0 goes to row 1. The check column takes "1"
// or "0", and fonts() counts any number but zero as on.
void frmBaocaoSetup::fillFonts(const QVector<FontRow> &rows)
{
    Grid->ClearRows();
    Grid->setRows(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const FontRow &f = rows.at(i);
        const int r = i + 1;
        Grid->setCellText(r, FHieuluc, f.on ? QStringLiteral("1") : QStringLiteral("0"));
        Grid->setCellText(r, FNoidung, f.tenKC);
        Grid->setCellText(r, FFont, f.font);
        Grid->setCellText(r, FSize, f.size);
        Grid->setCellText(r, FMaKC, f.maKC);
    }
}

void frmBaocaoSetup::fillColumns(const QVector<ColumnRow> &rows)
{
    // No ClearRows() is needed here, since loadReport() calls setupColumnsGrid() first and that
    // clears the grid.
    GridDR->setRows(int(rows.size()));
    // The default width always sits one column right of the width: 5 and 6 for BK_HP, 4 and 5
    // otherwise.
    const int width = m_bk ? 5 : 4;
    for (int i = 0; i < rows.size(); ++i) {
        const ColumnRow &c = rows.at(i);
        const int r = i + 1;
        GridDR->setCellText(r, DStt, QString::number(r));
        GridDR->setCellText(r, DMa, c.maCot);
        GridDR->setCellText(r, DTen, c.tencot);
        if (m_bk) {
            GridDR->setCellText(r, 4, c.tenhienthi);
            GridDR->setCellText(r, 7, c.show ? QStringLiteral("1") : QStringLiteral("0"));
        }
        GridDR->setCellText(r, width, c.width);
        GridDR->setCellText(r, width + 1, c.defaultWidth);
    }
}

void frmBaocaoSetup::fillTexts(const QVector<TextRow> &rows)
{
    GridNDBC->ClearRows();
    GridNDBC->setRows(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const TextRow &t = rows.at(i);
        const int r = i + 1;
        // The running number is for show; texts() does not read it back.
        GridNDBC->setCellText(r, NStt, QString::number(r));
        GridNDBC->setCellText(r, NMa, t.maNDBC);
        GridNDBC->setCellText(r, NNoidung, t.noidung);
        GridNDBC->setCellText(r, NVN, t.vn);
        GridNDBC->setCellText(r, NEN, t.en);
    }
}

// Shows a picture scaled to fit kPicture with its proportions kept: 400 x 100 becomes 200 x 50,
// and 300 x 300 becomes 90 x 90. Only the screen copy is scaled. A null image empties the label.
void frmBaocaoSetup::showPicture(bool left, const QImage &picture)
{
    QLabel *pic = left ? picChukyLeft : picChukyRight;
    if (picture.isNull())
        pic->clear();
    else
        pic->setPixmap(QPixmap::fromImage(picture.scaled(kPicture, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Takes a newly picked signature, or removes it when the path is empty. Nothing is stored yet: the
// path waits in m_stateLeft or m_stateRight for the next save.
void frmBaocaoSetup::setPicture(bool left, const QString &path)
{
    QImage picture;
    if (!path.isEmpty() && !picture.load(path)) {
        modMessage::MsgWarning(QStringLiteral("Không đọc được hình ảnh %1.").arg(path));
        // Leaving before the state changes keeps the earlier signature, both on screen and for the
        // save.
        return;
    }
    (left ? m_stateLeft : m_stateRight) = path;
    showPicture(left, picture);
}

// Reads the form back, the reverse of what loadReport() fills in; a setting added to one must be
// added to the other. The pictures themselves are not returned, only the signature states.
General frmBaocaoSetup::general() const
{
    General g;
    g.exists = !m_code.isEmpty();
    g.tieude = txtTieude->text();
    g.noiky = txtNoiky->text();
    g.ngayky = txtNgayky->text();
    g.sysDate = chkSysDate->isChecked();
    g.rowHeight = txtRowHeight->text();
    g.headerHeight = txtHeaderHeight->text();
    g.tl = txtTl->text();
    g.tl2 = txtTl2->text();
    g.cv = txtCv->text();
    g.ht = txtHt->text();
    g.tlLeft = txtTlLeft->text();
    g.tlLeft2 = txtTlLeft2->text();
    g.cvLeft = txtCvLeft->text();
    g.htLeft = txtHtLeft->text();
    // Level 1 is what remains when neither of the other two buttons is checked.
    g.capBanhanh = optDv0->isChecked() ? 0 : optDv2->isChecked() ? 2 : 1;
    g.donvitructhuoc = txtDonvitructhuoc->text();
    g.horizontal = optNgang->isChecked();
    const QString kg = cboKG->SelItemText();
    // Without a selected entry, or with one that has no code, the paper size is -1, which
    // loadReport() shows as no selection.
    g.maKG = cboKG->ListIndex() < 0 || kg.isEmpty() ? -1 : kg.toInt();
    // Starts from the last language and lets the loop replace it: if none of buttons 0 to 2 is
    // checked, the answer is 3.
    g.ngonngu = 3;
    for (int i = 0; i < 3; ++i)
        if (optNN[i]->isChecked())
            g.ngonngu = i;
    g.tiengAnh = optNN[1]->isEnabled();
    g.chukyLeft = m_stateLeft;
    g.chukyRight = m_stateRight;
    return g;
}

// Returns all rows, the ones switched off included, in grid order. Sizes stay as the text in the
// cell and are not converted here.
QVector<FontRow> frmBaocaoSetup::fonts() const
{
    QVector<FontRow> rows;
    for (int r = 1; r <= Grid->Rows(); ++r) {
        FontRow f;
        f.on = Grid->CellNumber(r, FHieuluc) != 0;
        f.tenKC = Grid->CellText(r, FNoidung);
        f.font = Grid->CellText(r, FFont);
        f.size = Grid->CellText(r, FSize);
        f.maKC = Grid->CellText(r, FMaKC);
        rows << f;
    }
    return rows;
}

// Returns the columns in the order they stand on screen, so moves made with cmdNext and cmdPrev
// show up as a changed order.
QVector<ColumnRow> frmBaocaoSetup::columns() const
{
    QVector<ColumnRow> rows;
    const int width = m_bk ? 5 : 4;
    for (int r = 1; r <= GridDR->Rows(); ++r) {
        ColumnRow c;
        c.maCot = GridDR->CellText(r, DMa);
        c.tencot = GridDR->CellText(r, DTen);
        // Other reports have no such columns, so both fields keep the defaults of ColumnRow.
        if (m_bk) {
            c.tenhienthi = GridDR->CellText(r, 4);
            c.show = GridDR->CellNumber(r, 7) != 0;
        }
        c.width = GridDR->CellText(r, width);
        c.defaultWidth = GridDR->CellText(r, width + 1);
        rows << c;
    }
    return rows;
}

// The braces fill TextRow by position, so the cells must be listed in the order of its fields.
QVector<TextRow> frmBaocaoSetup::texts() const
{
    QVector<TextRow> rows;
    for (int r = 1; r <= GridNDBC->Rows(); ++r)
        rows.append({GridNDBC->CellText(r, NMa), GridNDBC->CellText(r, NNoidung), GridNDBC->CellText(r, NVN),
                     GridNDBC->CellText(r, NEN)});
    return rows;
}

// Checks the general settings through the module's function of the same name; the qualifier is
// needed, as a bare call would find this method. At the first problem it warns and leads the user
// to the field. The tab number counts from 1, so tab 2 opens index 1, the signers.
bool frmBaocaoSetup::KiemtraNhap()
{
    const Problem p = modBaocaoSetup::KiemtraNhap(m_code, general());
    if (p.check == 0)
        return true;
    modMessage::MsgWarning(p.message);
    if (p.tab > 0)
        bmTab->setCurrentIndex(p.tab - 1);
    // The page is brought forward before this, so the field is on show when it takes the focus.
    if (!p.focus.isEmpty())
        if (auto *w = findChild<QWidget *>(p.focus))
            w->setFocus();
    return false;
}

// Saves the form and returns true only when everything was stored. On any refusal the dialog stays
// open, and the busy state is ended before the message appears, so that no wait cursor lies over
// it.
bool frmBaocaoSetup::cmdLuu_Click()
{
    // Ends any cell edit still open, so that the grids are read with the last typed value in them.
    for (bmSheet *g : {Grid, GridDR, GridNDBC})
        g->EndEdit();
    if (!KiemtraNhap())
        return false;
    ReportSettings now;
    now.general = general();
    now.fonts = fonts();
    now.columns = columns();
    now.texts = texts();
    SetBusy(true);
    try {
        Save(m_code, cboBaocao->Text(), m_loaded, now);
    } catch (const recordsave::Stale &e) {
        SetBusy(false);
        // Accepting the stored data runs loadReport(), which replaces what the user had typed.
        recordsave::refuse(e, modBaocaoSetup::RefusalWhat(m_code, e), [this] { loadReport(); });
        return false;
    } catch (const gridsave::Stale &e) {
        // A row another workstation changed since the load: offered again as stored.
        SetBusy(false);
        refusal::offer(e.text(), [this] { loadReport(); });
        return false;
    } catch (const gridsave::Refused &e) {
        SetBusy(false);
        modMessage::MsgWarning(e.text());
        return false;
    } catch (const db::DbError &e) {
        SetBusy(false);
        modMessage::MsgCritical(e.text());
        return false;
    }
    SetBusy(false);
    // What is stored now is shown, and is what the next save compares with.
    loadReport();
    ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

// Closes the dialog only after a successful save; otherwise the entries stay on the form to be
// corrected.
void frmBaocaoSetup::cmdOK_Click()
{
    if (cmdLuu_Click())
        accept();
}

// Writes a font into the current row, or into every row when chkAll is ticked, and switches each
// row it touches on. The change lives in the grid until the next save.
void frmBaocaoSetup::applyFont(const QString &family, double size)
{
    const int current = Grid->Row();
    for (int r = 1; r <= Grid->Rows(); ++r) {
        if (!chkAll->isChecked() && r != current)
            continue;
        Grid->setCellText(r, FHieuluc, QStringLiteral("1"));
        Grid->setCellText(r, FFont, family);
        Grid->setCellText(r, FSize, db::numberText(size));
    }
}

// Opens the text editor for a row when its content column is double-clicked; the Vietnamese and
// English cells are left to editing in place. Rows below 1 are no data rows.
void frmBaocaoSetup::GridNDBC_DblClick(int row, int col)
{
    if (row < 1 || col != NNoidung || !m_canEdit)
        return;
    const QString maNDBC = GridNDBC->CellText(row, NMa);
    frmNoidungBC dialog(m_code, maNDBC, this);
    dialog.exec();
    // The dialog reports its outcome through this global, so it is read straight after exec().
    if (!gDongY)
        return;
    // The dialog returns no text, so both languages are fetched again from the table by report and
    // text code.
    const QString vn = modGlobal::GetFieldValue2(QStringLiteral("NoidungBC"), QStringLiteral("MaBC"), m_code,
                                                 QStringLiteral("MaNDBC"), maNDBC, QStringLiteral("NoidungVN"));
    const QString en = modGlobal::GetFieldValue2(QStringLiteral("NoidungBC"), QStringLiteral("MaBC"), m_code,
                                                 QStringLiteral("MaNDBC"), maNDBC, QStringLiteral("NoidungEN"));
    GridNDBC->setCellText(row, NVN, vn);
    GridNDBC->setCellText(row, NEN, en);
    // The dialog stored the text: it is the row's loaded text from now on.
    for (TextRow &t : m_loaded.texts)
        if (t.maNDBC.compare(maNDBC, Qt::CaseInsensitive) == 0) {
            // Without this the next save would compare with the text from before the dialog, and
            // the user's own change would look like someone else's.
            t.vn = vn;
            t.en = en;
        }
}

// Copies the default widths over the current ones, from column 6 to 5 for BK_HP and from 5 to 4
// otherwise. Nothing is stored until the user saves.
void frmBaocaoSetup::cmdDefault_Click()
{
    if (m_code.isEmpty()) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn báo cáo."));
        cboBaocao->setFocus();
        return;
    }
    const int width = m_bk ? 5 : 4;
    for (int r = 1; r <= GridDR->Rows(); ++r)
        GridDR->setCellText(r, width, GridDR->CellText(r, width + 1));
    ShowSuccess(QStringLiteral("Nạp xong"));
    GridDR->setFocus();
}

// Moves the current column one place down; the last row and an empty selection are ignored.
void frmBaocaoSetup::cmdNext_Click()
{
    const int r = GridDR->Row();
    if (!m_bk || r < 1 || r >= GridDR->Rows())
        return;
    GridDR->SwapRows(r, r + 1, DMa);
    // The cursor follows the moved row, so repeated clicks carry it further. It is kept at DTen or
    // to the right, so from column 1 it lands on 3.
    GridDR->setCurrentCell(r + 1, qMax(GridDR->Col(), int(DTen)));
}

void frmBaocaoSetup::cmdPrev_Click()
{
    const int r = GridDR->Row();
    // Covers both the first row, which has nowhere to go, and no current row at all.
    if (!m_bk || r <= 1)
        return;
    GridDR->SwapRows(r, r - 1, DMa);
    GridDR->setCurrentCell(r - 1, qMax(GridDR->Col(), int(DTen)));
}

void frmBaocaoSetup::cmdLegiay_Click()
{
    if (m_code.isEmpty()) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn báo cáo."));
        return;
    }
    // The dialog is given the report's code and not the values on this form, and nothing here is
    // reloaded when it closes.
    frmLegiay dialog(m_code, this);
    dialog.exec();
}

void frmBaocaoSetup::cmdTC_Click()
{
    if (cboKG->ListIndex() < 0) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn khổ giấy."));
        return;
    }
    frmKhogiayTC dialog(m_code, this);
    dialog.exec();
}

// Turns the wait cursor on or off and holds back saving meanwhile. Override cursors stack up in
// Qt, so each call with true needs exactly one with false on every way out, the error paths
// included.
void frmBaocaoSetup::SetBusy(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    cmdOK->setEnabled(!busy);
    cmdLuu->setEnabled(!busy);
    // Lets the cursor and buttons repaint before the long work starts. The save buttons are
    // already disabled by then, so a click still waiting in the queue cannot start a second save.
    QCoreApplication::processEvents();
    // The lines above enable the save buttons for everyone; this takes them away again from users
    // who may only read.
    if (!busy)
        SetRight();
}

// Works out m_canEdit and applies it to the buttons and grids. setupColumnsGrid(), the paper
// list's handler and the double click read the flag too, so it is renewed here whenever a busy
// spell ends.
void frmBaocaoSetup::SetRight()
{
    // Staff without the right read the settings; teachers change the reports their list offers.
    m_canEdit = gLaQuantri ? modDeclares::CheckRight(kRight) : !gMaUser.isEmpty();
    for (QWidget *w : std::initializer_list<QWidget *>{cmdOK, cmdLuu, cmdFont, cmdLegiay, cmdDefault, cmdNext, cmdPrev})
        w->setEnabled(m_canEdit);
    // The same condition as in the handler connected in buildGeneralTab(); the two must stay
    // alike.
    cmdTC->setEnabled(m_canEdit && cboKG->SelItemText() == QLatin1String("255"));
    for (bmSheet *g : {Grid, GridDR, GridNDBC})
        g->setEditable(m_canEdit);
}

// Arguments: MaBC (optional) is the report to open with, as a page set-up button gives it.
CAD_REGISTER_FORM(frmBaocaoSetup, ({}), [](const forms::Args &a) -> QWidget * {
    // The form has no parent, so whoever asked for it owns it. The optional tab argument counts
    // from 1 and is held within the five pages: 3 opens index 2, 9 opens the last, and 0 or a text
    // that is no number opens the first. It is applied after construction because the constructor
    // itself goes to the first tab.
    auto *w = new frmBaocaoSetup(nullptr, a.value(QStringLiteral("MaBC")));
    if (a.contains(QStringLiteral("tab")))
        w->bmTab->setCurrentIndex(qBound(0, a.value(QStringLiteral("tab")).toInt() - 1, 4));
    return w;
})
