/*
 * Edits the program's options in a modal dialog of five tabs: the unit with its logo, the columns
 * of the student and the teacher lists, general options and receipts. The constructor builds the
 * tabs first and then loads them. cmdSave_Click is the way back: it checks both column grids, lets
 * the Save methods gather their values in one Writer, writes the file and then stores the column
 * sets. m_loadedDS and m_loadedGV hold the columns as last stored, for columnsets::Save to compare
 * with.
 */
#include "admin/frmOption.h"

#include "admin/modOption.h"
#include "lists/frmOptionDS.h"
#include "shared/ListFillers.h"
#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/MainHost.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDeclares.h"
#include "shared/modFiles.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace modOption;

namespace {

// The panels' background (&HFCEBE4).
const QColor kPanel(228, 235, 252);
// Used both for the fixed size of the frame and for the scaling in setLogo, so the picture fits
// whatever size is set here.
const QSize kLogoFrame(220, 120);

// The object name repeats the member's name, so a widget can be found by it with findChild.
QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &caption)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// A list of the numbers of a list key.
bmTxCombo *numberList(QWidget *parent, const char *name, const ListKey &k)
{
    // The entries run from first to last, both included, in rising order, so an entry's index is
    // its number minus first. For a key from 2 to 5 the entries are 2, 3, 4, 5, and index 1 is the
    // number 3. Loading and saving both convert by this order, so entries must not be sorted or
    // left out.
    auto *c = new bmTxCombo(parent);
    c->setObjectName(QLatin1String(name));
    for (int n = k.first; n <= k.last; ++n)
        c->AddItem(QString::number(n));
    c->setMinimumWidth(60);
    return c;
}

// Turns a stored number into its place in the list; valueAt does the reverse when saving.
void selectNumber(bmTxCombo *c, const ListKey &k, int number)
{
    c->setListIndex(ListIndex(k, number));
}

QWidget *panel(QWidget *parent, const char *name)
{
    auto *p = new QWidget(parent);
    p->setObjectName(QLatin1String(name));
    // A child widget does not paint its own background by default; without this the palette colour
    // set below would not show.
    p->setAutoFillBackground(true);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, kPanel);
    p->setPalette(pal);
    return p;
}

} // namespace

frmOption::frmOption(QWidget *parent) : QDialog(parent ? parent : mainhost::mainWindow())
{
    setObjectName(QStringLiteral("frmOption"));
    setWindowTitle(QStringLiteral("Tùy chọn hệ thống"));
    setModal(true);

    bmTab = new QTabWidget(this);
    bmTab->setObjectName(QStringLiteral("bmTab"));
    // The build methods create the widgets as well as lay them out, so they must run before the
    // connections and the Load methods that use those widgets.
    bmTab->addTab(buildUnitTab(), QStringLiteral("Đơn vị"));
    bmTab->addTab(buildSetTab(panel(this, "DS"), false), QStringLiteral("Danh sách"));
    bmTab->addTab(buildSetTab(panel(this, "DSGV"), true), QStringLiteral("Danh sách GV"));
    bmTab->addTab(buildOptionsTab(), QStringLiteral("Tùy chọn"));
    bmTab->addTab(buildReceiptTab(), QStringLiteral("Phiếu thu"));

    cmdSave = new QPushButton(QStringLiteral("Lưu"), this);
    cmdOK = new QPushButton(QStringLiteral("Đồng ý"), this);
    cmdExit = new QPushButton(QStringLiteral("Thoát"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bmTab, 1);
    layout->addLayout(buttons);
    resize(620, 520);

    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    // Connected before the options are loaded, so loading may already run these handlers. They
    // only enable or disable other widgets, which does no harm at that point.
    connect(chkMaSV, &QCheckBox::toggled, this, [this] { chkMaSV_Click(); });
    connect(chkGhichuBangdiem, &QCheckBox::toggled, this, [this] { chkGhichuBangdiem_Click(); });
    connect(chkInphieu, &QCheckBox::toggled, this, [this] { chkInphieu_Click(); });
    connect(cmdSetPic, &QPushButton::clicked, this, [this] { cmdSetPic_Click(); });
    connect(cmdClsPic, &QPushButton::clicked, this, [this] { cmdClsPic_Click(); });

    modHethong::CenterForm(this, false, true);
    // Prepares the grids before the column lists are loaded into them. The combo box is likewise
    // filled before its click handler is called by hand.
    SetupGrid();
    modHethong::LoadComboHeDT(cboBacDT);
    cboBacDT_Click();
    LoadCotDSGV();
    LoadDonvi();
    LoadOption();
    LoadPhieuthu();
    ChonTab(TabDonvi);
    SetRight();
}

QWidget *frmOption::buildUnitTab()
{
    DV = panel(this, "DV");
    txtNameDv = lineEdit(DV, "txtNameDv");
    txtNameDvcq = lineEdit(DV, "txtNameDvcq");
    // The names belong to the installation: shown, never saved from here.
    txtNameDv->setReadOnly(true);
    txtNameDvcq->setReadOnly(true);
    txtAddrDv = lineEdit(DV, "txtAddrDv");
    txtPhoneDv = lineEdit(DV, "txtPhoneDv");
    txtMSTDv = lineEdit(DV, "txtMSTDv");
    txtTaikhoanDv = lineEdit(DV, "txtTaikhoanDv");
    txtMaQHNS = lineEdit(DV, "txtMaQHNS");
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Tên đơn vị :"), txtNameDv);
    form->addRow(QStringLiteral("Tên đơn vị chủ quản :"), txtNameDvcq);
    form->addRow(QStringLiteral("Địa chỉ :"), txtAddrDv);
    form->addRow(QStringLiteral("Điện thoại :"), txtPhoneDv);
    form->addRow(QStringLiteral("Mã số thuế :"), txtMSTDv);
    form->addRow(QStringLiteral("Tài khoản :"), txtTaikhoanDv);
    form->addRow(QStringLiteral("Mã QHNS :"), txtMaQHNS);

    Picture1 = new QFrame(DV);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFrameShape(QFrame::StyledPanel);
    Picture1->setFixedSize(kLogoFrame);
    // The label is in no layout: setLogo sizes it and centres it by hand inside the fixed frame.
    Image1 = new QLabel(Picture1);
    Image1->setObjectName(QStringLiteral("Image1"));
    cmdSetPic = new QPushButton(QStringLiteral("Chọn logo"), DV);
    cmdSetPic->setObjectName(QStringLiteral("cmdSetPic"));
    cmdClsPic = new QPushButton(QStringLiteral("Xóa logo"), DV);
    cmdClsPic->setObjectName(QStringLiteral("cmdClsPic"));
    auto *logo = new QHBoxLayout;
    logo->addWidget(Picture1);
    auto *logoButtons = new QVBoxLayout;
    logoButtons->addWidget(cmdSetPic);
    logoButtons->addWidget(cmdClsPic);
    logoButtons->addStretch(1);
    logo->addLayout(logoButtons);
    logo->addStretch(1);

    auto *layout = new QVBoxLayout(DV);
    layout->addLayout(form);
    layout->addLayout(logo);
    layout->addStretch(1);
    return DV;
}

QWidget *frmOption::buildOptionsTab()
{
    TC = panel(this, "TC");
    chkAnhTheSV = checkBox(TC, "chkAnhTheSV", QStringLiteral("Thẻ sinh viên có ảnh"));
    // Each number list is built from the same ListKey constant that LoadOption and SaveOption use,
    // so the entries and the conversion of the index cannot drift apart.
    cboRowAdd = numberList(TC, "cboRowAdd", kRowAdds);
    txtTienFormat = lineEdit(TC, "txtTienFormat");
    txtThue = lineEdit(TC, "txtThue");
    // Room for the longest format without scrolling it.
    txtTienFormat->setMinimumWidth(160);
    chkMaSV = checkBox(TC, "chkMaSV", QStringLiteral("Tạo mã SV tự động (Mã lớp + STT), độ dài của STT :"));
    cboDodaiSTT = numberList(TC, "cboDodaiSTT", kDodaiSTT);
    cboSolanthi = numberList(TC, "cboSolanthi", kSolanthi);
    chkGhichuBangdiem =
        checkBox(TC, "chkGhichuBangdiem", QStringLiteral("Ghi chú viết tắt môn học cuối bảng điểm, số cột ghi chú :"));
    cboSocotGhichuBangdiem = numberList(TC, "cboSocotGhichuBangdiem", kSocotGhichu);
    chkRenluyen = checkBox(TC, "chkRenluyen", QStringLiteral("Hiển thị kết quả rèn luyện"));
    cboSocotBD = numberList(TC, "cboSocotBD", kSocotBD);
    cboDanhsach = new bmTxCombo(TC);
    cboDanhsach->setObjectName(QStringLiteral("cboDanhsach"));
    // Several statuses can be ticked at once; LoadOption fills the list.
    cboDanhsach->setCheckBoxes(true);
    cboDanhsach->setMinimumWidth(160);

    auto *grid = new QGridLayout;
    int row = 0;
    // Places one pair in the current row and moves on to the next. The counter is captured by
    // reference, so the order of the calls is the order on screen; a null right side leaves the
    // second column empty.
    const auto line = [&](QWidget *left, QWidget *right) {
        grid->addWidget(left, row, 0);
        if (right)
            grid->addWidget(right, row, 1, Qt::AlignLeft);
        ++row;
    };
    const auto label = [this](const QString &text) { return new QLabel(text, TC); };
    line(chkAnhTheSV, nullptr);
    line(label(QStringLiteral("Số hàng in thêm :")), cboRowAdd);
    line(label(QStringLiteral("Định dạng số :")), txtTienFormat);
    line(label(QStringLiteral("Thuế (%) :")), txtThue);
    line(chkMaSV, cboDodaiSTT);
    line(label(QStringLiteral("Số lần thi :")), cboSolanthi);
    line(chkGhichuBangdiem, cboSocotGhichuBangdiem);
    line(chkRenluyen, nullptr);
    line(label(QStringLiteral("Số cột bảng điểm :")), cboSocotBD);
    line(label(QStringLiteral("Hiển thị d/sách :")), cboDanhsach);
    // The unused third column and the row after the last line take the spare space. The ten lines
    // fill rows 0 to 9, so row stands at 10 here.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(row, 1);
    auto *layout = new QVBoxLayout(TC);
    layout->addLayout(grid);
    return TC;
}

QWidget *frmOption::buildReceiptTab()
{
    PT = panel(this, "PT");
    chkInphieu = checkBox(PT, "chkInphieu", QStringLiteral("In phiếu thu"));
    // Both radio buttons have the panel as parent, which is enough for Qt to make them exclude
    // each other. Another radio button placed directly on this panel would join the same group.
    optTatca = new QRadioButton(QStringLiteral("Tất cả nội dung"), PT);
    optTatca->setObjectName(QStringLiteral("optTatca"));
    optTheomau = new QRadioButton(QStringLiteral("Theo mẫu in sẵn"), PT);
    optTheomau->setObjectName(QStringLiteral("optTheomau"));
    chkSotudong = checkBox(PT, "chkSotudong", QStringLiteral("Số phiếu tự động"));
    cboSolien = numberList(PT, "cboSolien", kSolien);
    chkKengang = checkBox(PT, "chkKengang", QStringLiteral("Đường kẻ ngang"));
    txtMauso = lineEdit(PT, "txtMauso");
    txtKyhieu = lineEdit(PT, "txtKyhieu");
    txtIntai = lineEdit(PT, "txtIntai");

    auto *print = new QHBoxLayout;
    print->addWidget(chkInphieu);
    print->addWidget(optTatca);
    print->addWidget(optTheomau);
    print->addStretch(1);
    auto *copies = new QHBoxLayout;
    copies->addWidget(new QLabel(QStringLiteral("Số liên :"), PT));
    copies->addWidget(cboSolien);
    copies->addStretch(1);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Mẫu số (TT153) :"), txtMauso);
    form->addRow(QStringLiteral("Ký hiệu (TT153) :"), txtKyhieu);
    form->addRow(QStringLiteral("In tại (TT153) :"), txtIntai);
    auto *layout = new QVBoxLayout(PT);
    layout->addLayout(print);
    layout->addWidget(chkSotudong);
    layout->addLayout(copies);
    layout->addWidget(chkKengang);
    layout->addLayout(form);
    layout->addStretch(1);
    return PT;
}

// Tabs are numbered from 1, so 4 opens the page at index 3. Any number outside the range, 0
// included, leaves the current tab as it is.
void frmOption::ChonTab(int tab)
{
    if (tab >= 1 && tab <= bmTab->count())
        bmTab->setCurrentIndex(tab - 1);
}

void frmOption::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    if (QWidget *main = mainhost::mainWindow())
        main->activateWindow();
}

// ----- unit and logo -----

void frmOption::LoadDonvi()
{
    // The two names come from the globals, while the other fields are read from the stored
    // options.
    txtNameDv->setText(gDonvi);
    txtNameDvcq->setText(gDonviCQ);
    const Unit u = ReadUnit();
    txtAddrDv->setText(u.diachi);
    txtPhoneDv->setText(u.dienthoai);
    txtMSTDv->setText(u.mst);
    txtTaikhoanDv->setText(u.taikhoan);
    txtMaQHNS->setText(u.qhns);
    setLogo(modDeclares::ReadIni(kCompany, QStringLiteral("Logo"), QString()));
}

void frmOption::SaveDonvi(Writer &w)
{
    // The values are matched to the members of Unit by position: address, phone, tax code,
    // account, QHNS code. Their order must follow the declaration of that struct.
    WriteUnit(w, {txtAddrDv->text(), txtPhoneDv->text(), txtMSTDv->text(), txtTaikhoanDv->text(), txtMaQHNS->text()});
    // m_logo takes the path CopyLogo returns, so the option and a later save refer to that one and
    // no longer to the file the user picked.
    m_logo = CopyLogo(m_logo);
    w.put(kCompany, QStringLiteral("Logo"), m_logo);
}

// Remembers the path for the next save and shows the picture. A path whose file is missing or
// unreadable is still remembered; just the display stays empty.
void frmOption::setLogo(const QString &path)
{
    m_logo = path;
    QPixmap picture;
    if (!path.isEmpty() && modFiles::FileExists(path))
        picture.load(path);
    // A picture larger than the frame is shown whole, smaller.
    if (!picture.isNull() && (picture.width() > kLogoFrame.width() || picture.height() > kLogoFrame.height()))
        picture = picture.scaled(kLogoFrame, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Example for a frame of 220 by 120: a picture of 440 by 120 arrives here scaled to 220 by 60,
    // one of 100 by 50 unchanged. A null pixmap clears the label.
    Image1->setPixmap(picture);
    Image1->resize(picture.isNull() ? QSize(0, 0) : picture.size());
    // Centres by half the difference, so the picture of 220 by 60 lands at 0, 30. The label must
    // have its new size by now, since the offset is computed from it.
    Image1->move((Picture1->width() - Image1->width()) / 2, (Picture1->height() - Image1->height()) / 2);
}

void frmOption::cmdSetPic_Click()
{
    const QString path = modFiles::ShowOpenDialog(
        this, QStringLiteral("JPeg files (*.jpg)|*.jpg|Bitmap files (*.bmp)|*.bmp|Gif files (*.gif)|*.gif"), 1,
        QStringLiteral("Select Logo Picture"));
    // An empty path means that the dialog was cancelled; the present logo stays.
    if (path.isEmpty())
        return;
    // This is a preview: the file is copied and the option changed when the user saves.
    setLogo(path);
    modMessage::MsgInfo(QStringLiteral("Hình ảnh sẽ được sao chép vào thư mục Logo trong thư mục cài đặt."));
}

void frmOption::cmdClsPic_Click()
{
    // An empty path clears the picture and the remembered path; the stored option follows at the
    // next save.
    setLogo(QString());
}

// ----- options -----

void frmOption::LoadOption()
{
    // Any number but 0 counts as ticked. The last argument applies when the key is absent: photos
    // on the student cards are on by default, the other check boxes in this method are off.
    chkAnhTheSV->setChecked(ReadNumber(kOption, QStringLiteral("InAnhTheSV"), 1) != 0);
    // The count in use since start-up; the key itself is not read here.
    selectNumber(cboRowAdd, kRowAdds, ListIndex(kRowAdds, gRowAdds) < 0 ? kRowAdds.def : gRowAdds);
    selectNumber(cboSolanthi, kSolanthi, ReadList(kSolanthi));
    txtTienFormat->setText(modDeclares::ReadIni(kOption, QStringLiteral("TienFormat"), kTienFormatDefault));
    txtThue->setText(modDeclares::ReadIni(kOption, QStringLiteral("Thue"), kThueDefault));
    chkMaSV->setChecked(ReadNumber(kOption, QStringLiteral("TaoMaSV"), 0) != 0);
    selectNumber(cboDodaiSTT, kDodaiSTT, ReadList(kDodaiSTT));
    // Called by hand because toggled is not emitted when setChecked leaves the state as it was. A
    // box that starts unticked and loads unticked would otherwise leave the number list enabled.
    // The call after the next check box has the same reason.
    chkMaSV_Click();
    chkGhichuBangdiem->setChecked(ReadNumber(kOption, QStringLiteral("ShowGhichuBangdiem"), 0) != 0);
    chkGhichuBangdiem_Click();
    selectNumber(cboSocotGhichuBangdiem, kSocotGhichu, ReadList(kSocotGhichu));
    chkRenluyen->setChecked(ReadNumber(kOption, QStringLiteral("ShowRenluyen"), 0) != 0);
    selectNumber(cboSocotBD, kSocotBD, ReadList(kSocotBD));

    // StatusFlags gives one character for each status name, and position in the text is position
    // in the list: a value that starts with 101 ticks the first and third entries and leaves the
    // second unticked. The loop relies on the text being at least as long as the list of names.
    const QString flags = StatusFlags(modDeclares::ReadIni(kOption, QStringLiteral("HienthiDS"), kHienthiDSDefault));
    cboDanhsach->Clear();
    for (int i = 0; i < StatusNames().size(); ++i)
        cboDanhsach->AddItem(StatusNames().at(i), -1, flags.at(i) == QLatin1Char('1'));
    // Shows a fixed prompt in the closed box. It is set last, after the entries have been added.
    cboDanhsach->setText(QStringLiteral("Chọn hiển thị"));
}

// Only collects values in the writer; the file changes when cmdSave_Click calls write(). A new
// option needs its line here and its counterpart in LoadOption, with the same key.
void frmOption::SaveOption(Writer &w)
{
    w.putFlag(kOption, QStringLiteral("InAnhTheSV"), chkAnhTheSV->isChecked());
    // The list gives an index, and valueAt turns it back into the number that is stored.
    w.putNumber(kOption, kRowAdds.key, kRowAdds.valueAt(cboRowAdd->ListIndex()));
    w.putNumber(kOption, kSolanthi.key, kSolanthi.valueAt(cboSolanthi->ListIndex()));
    w.put(kOption, QStringLiteral("TienFormat"), txtTienFormat->text());
    w.put(kOption, QStringLiteral("Thue"), txtThue->text());
    w.putFlag(kOption, QStringLiteral("TaoMaSV"), chkMaSV->isChecked());
    w.putNumber(kOption, kDodaiSTT.key, kDodaiSTT.valueAt(cboDodaiSTT->ListIndex()));
    w.putFlag(kOption, QStringLiteral("ShowGhichuBangdiem"), chkGhichuBangdiem->isChecked());
    w.putNumber(kOption, kSocotGhichu.key, kSocotGhichu.valueAt(cboSocotGhichuBangdiem->ListIndex()));
    w.putFlag(kOption, QStringLiteral("ShowRenluyen"), chkRenluyen->isChecked());
    w.putNumber(kOption, kSocotBD.key, kSocotBD.valueAt(cboSocotBD->ListIndex()));

    QList<bool> shown;
    for (int i = 0; i < cboDanhsach->ListCount(); ++i)
        shown << cboDanhsach->Checked(i);
    // The flags are built in list order, the reverse of the loop in LoadOption. They can differ
    // from the ticks, so the ticks are set from them afterwards and the window shows what will be
    // stored.
    const QString flags = StoredStatusFlags(shown);
    // Nothing ticked shows the students who are studying again.
    for (int i = 0; i < cboDanhsach->ListCount(); ++i)
        cboDanhsach->setChecked(i, flags.at(i) == QLatin1Char('1'));
    w.put(kOption, QStringLiteral("HienthiDS"), flags);
}

void frmOption::chkMaSV_Click()
{
    // The length matters only while codes are made automatically. A disabled list keeps its
    // number, and SaveOption still writes it.
    cboDodaiSTT->setEnabled(chkMaSV->isChecked());
}

void frmOption::chkGhichuBangdiem_Click()
{
    cboSocotGhichuBangdiem->setEnabled(chkGhichuBangdiem->isChecked());
}

// ----- receipts -----

void frmOption::LoadPhieuthu()
{
    selectNumber(cboSolien, kSolien, ReadList(kSolien));
    // One number holds the check box and the radio buttons together: 0 is no printing, 1 is
    // everything, and other values mean the pre-printed form. With 0 stored, the form is
    // preselected but disabled until printing is ticked.
    const int mode = ReadLeading(kOption, QStringLiteral("Inphieuthu"), 1);
    chkInphieu->setChecked(mode != 0);
    // Any printing mode but 1 is the pre-printed form.
    (mode == 1 ? optTatca : optTheomau)->setChecked(true);
    chkInphieu_Click();
    chkSotudong->setChecked(ReadNumber(kOption, QStringLiteral("Sophieuthutudong"), 1) != 0);
    chkKengang->setChecked(ReadLeading(kOption, QStringLiteral("Duongkengang"), 1) != 0);
    // These three texts are read with ReadText and written with putText, unlike the plain texts of
    // LoadOption. The two calls belong together, so a change to one side needs the other.
    txtMauso->setText(ReadText(kPhieuthu153, QStringLiteral("Mauso"), QStringLiteral("01BLP2-001")));
    txtKyhieu->setText(ReadText(kPhieuthu153, QStringLiteral("Kyhieu"), QStringLiteral("AA-13T")));
    txtIntai->setText(ReadText(kPhieuthu153, QStringLiteral("Intai"), QStringLiteral("In tại Công ty in ... Mã số thuế ...")));
}

void frmOption::SavePhieuthu(Writer &w)
{
    w.putNumber(kOption, kSolien.key, kSolien.valueAt(cboSolien->ListIndex()));
    // Packs the check box and the radio buttons back into one number. A stored mode of 3 loads as
    // the pre-printed form and is therefore written back as 2.
    w.putNumber(kOption, QStringLiteral("Inphieuthu"), !chkInphieu->isChecked() ? 0 : optTatca->isChecked() ? 1 : 2);
    w.putFlag(kOption, QStringLiteral("Sophieuthutudong"), chkSotudong->isChecked());
    w.putFlag(kOption, QStringLiteral("Duongkengang"), chkKengang->isChecked());
    w.putText(kPhieuthu153, QStringLiteral("Mauso"), txtMauso->text());
    w.putText(kPhieuthu153, QStringLiteral("Kyhieu"), txtKyhieu->text());
    w.putText(kPhieuthu153, QStringLiteral("Intai"), txtIntai->text());
}

void frmOption::chkInphieu_Click()
{
    // Disabling keeps the choice, so unticking and ticking again within the same window brings it
    // back.
    optTatca->setEnabled(chkInphieu->isChecked());
    optTheomau->setEnabled(chkInphieu->isChecked());
}

// ----- save -----

bool frmOption::cmdSave_Click()
{
    if (!checkLevel())
        return false;
    // Everything typed is checked before anything is written.
    QVector<columnsets::SetRow> students, teachers;
    // The teachers' grid is looked at after the students' grid has passed, so one problem is
    // reported at a time. Nothing is stored if either fails.
    if (!gridRows(GridDS, TabDS, students) || !gridRows(GridDSGV, TabDSGV, teachers))
        return false;
    Writer w;
    // The three methods share one writer, so their options reach the file together in the single
    // write below.
    SaveDonvi(w);
    SaveOption(w);
    SavePhieuthu(w);
    // One write of the file: on a failure no option changed.
    if (const QString why = w.write(); !why.isEmpty()) {
        modMessage::MsgCritical(why + QStringLiteral("\r\nCác tùy chọn chưa được lưu."));
        return false;
    }
    // The running program takes over the new values after the file has been written, so a failed
    // write leaves the globals as they were.
    gRowAdds = kRowAdds.valueAt(cboRowAdd->ListIndex());
    gTinhtrangHienthi = modGlobal::GetHienthiDS();
    try {
        // Each entry names a table, the rows wanted now and the rows as last loaded or saved. By
        // this point the options are already in the file, so a failure here concerns the column
        // sets alone; the window stays open and the save can be repeated.
        columnsets::Save({{m_table, students, m_loadedDS}, {columnsets::kTabCfgGV, teachers, m_loadedGV}});
    } catch (const gridsave::Refused &e) {
        modMessage::MsgWarning(e.text());
        return false;
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(e.text());
        return false;
    }
    // What is stored now is what a second save compares with.
    m_loadedDS = columnsets::Stored(m_table, students);
    m_loadedGV = columnsets::Stored(columnsets::kTabCfgGV, teachers);
    // The lists take the new columns and the statuses shown at once.
    listrefresh::StudentList();
    listrefresh::TeacherList();
    ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

void frmOption::cmdOk_Click()
{
    // Closes after a complete save. On any refusal the window stays open with everything typed
    // still in place.
    if (cmdSave_Click())
        accept();
}

void frmOption::cmdExit_Click()
{
    // Leaves without asking; changes not yet saved are dropped.
    reject();
}

// tab: the tab shown at first (1 to 5), for pictures of each tab.
CAD_REGISTER_FORM(frmOption, {}, [](const forms::Args &a) -> QWidget * {
    auto *w = new frmOption;
    // Without the argument the first tab chosen by the constructor stays. Text that is no number
    // converts to 0, which ChonTab ignores.
    if (a.contains(QStringLiteral("tab")))
        w->ChonTab(a.value(QStringLiteral("tab")).toInt());
    return w;
})
