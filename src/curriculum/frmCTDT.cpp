/*
 * Edits a curriculum as two grids, one for the common part and one for the chosen specialisation,
 * for either a major or a class. A click in the tree sets the owner, then fills the term and group
 * lists, the common grid, the specialisations and the second grid, in that order. Edits stay in
 * the grids until a save checks both, writes the changed rows in one transaction and reloads them.
 * A copy takes two steps: the button remembers the source and the next tree click supplies the
 * target. Snapshots of the stored curriculum are handed to the copy and to the frame button's
 * write, so they must be renewed whenever this window changes the tables itself.
 */
#include "curriculum/frmCTDT.h"

#include "curriculum/frmNhomTC.h"
#include "curriculum/frmRB.h"
#include "curriculum/modNhomTC.h"
#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/ListWindow.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTreeView.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/DbError.h"
#include "shared/db/Value.h"
#include "shared/grid/modGrid.h"
#include "shared/modDeclares.h"
#include "shared/modMessage.h"
#include "shared/modTree.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace modCTDT;

namespace {

// Column numbers count from 1 and must follow the order of the AddColumn calls in SetupGrid, since
// cells are addressed by these numbers alone.
enum { ColStt = 1, ColHocphan, ColHocky, ColSotinchi, ColDieukien, ColKhongtinhdiem, ColNhom, ColLT, ColTH, ColLuu, ColID };

// The trailing constant holds its bytes as blue, green, red, so its last byte E4 is the red given
// first here.
const QColor kPageColor(0xE4, 0xEB, 0xFC); // &HFCEBE4

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QToolButton *pictureButton(QWidget *parent, const char *name, QStyle::StandardPixmap icon, const QString &tip)
{
    QToolButton *b = listwin::ToolButton(parent, QLatin1String(name), tip, QString());
    b->setIcon(parent->style()->standardIcon(icon));
    return b;
}

// Created hidden: SetupGrid hands each one to a grid column as its pick list.
bmTxCombo *cellCombo(QWidget *parent, const QString &name)
{
    auto *c = new bmTxCombo(parent);
    c->setObjectName(name);
    c->setDisplayEllipsis(true);
    c->hide();
    return c;
}

// An absent number becomes an empty cell, which keeps it apart from a stored 0.
QString numberCell(bool has, double v)
{
    return has ? db::numberText(v) : QString();
}

// One right out of the list is enough, and the search stops at the first one held. The warning is
// shown here, so callers just return on false.
bool mayRun(std::initializer_list<QString> rights)
{
    for (const QString &r : rights)
        if (modDeclares::CheckRight(r))
            return true;
    modMessage::MsgWarning(QStringLiteral("Không được phân quyền sử dụng."));
    return false;
}

} // namespace

// The order matters: the combos must exist before SetupGrid ties them to columns, and the tree
// must be loaded before the preselected key is looked up in it.
frmCTDT::frmCTDT(Loai loai, QWidget *parent) : QDialog(parent), m_loai(loai)
{
    const bool khung = loai == Loai::Khung;
    setObjectName(khung ? QStringLiteral("frmCTDT") : QStringLiteral("frmCTDTTT"));
    setWindowTitle(khung ? QStringLiteral("Khung chương trình đào tạo") : QStringLiteral("Chương trình đào tạo thực tế"));
    resize(1280, 660);

    imgListTree = bmImageList::treeImages(this);
    bmTree = new bmTreeView(this);
    bmTree->setObjectName(QStringLiteral("bmTree"));
    bmTree->setMinimumWidth(240);
    bmLabel5 = new QLabel(khung ? QStringLiteral("Ngành học :") : QStringLiteral("Ngành lớp :"), this);
    bmLabel5->setObjectName(QStringLiteral("bmLabel5"));

    bmTab = new QTabWidget(this);
    bmTab->setObjectName(QStringLiteral("bmTab"));
    QWidget *pages[2];
    for (int i = 0; i < 2; ++i) {
        pages[i] = new QWidget(bmTab);
        pages[i]->setObjectName(i == 0 ? QStringLiteral("CC") : QStringLiteral("CN"));
        // Without this a child page does not paint its own Window colour, and the palette set
        // below would not show.
        pages[i]->setAutoFillBackground(true);
        QPalette pal = pages[i]->palette();
        pal.setColor(QPalette::Window, kPageColor);
        pages[i]->setPalette(pal);
        Grid[i] = new bmSheet(pages[i]);
        Grid[i]->setObjectName(QStringLiteral("Grid%1").arg(i));
        cboHocphan[i] = cellCombo(pages[i], QStringLiteral("cboHocphan%1").arg(i));
        cboHocky[i] = cellCombo(pages[i], QStringLiteral("cboHocky%1").arg(i));
        cboNhomTC[i] = cellCombo(pages[i], QStringLiteral("cboNhomTC%1").arg(i));
    }
    cboCN = new bmTxCombo(pages[1]);
    cboCN->setObjectName(QStringLiteral("cboCN"));
    cboCN->setMinimumWidth(300);
    auto *ccLayout = new QVBoxLayout(pages[0]);
    ccLayout->addWidget(Grid[0]);
    auto *cnLayout = new QVBoxLayout(pages[1]);
    auto *cnTop = new QHBoxLayout;
    auto *bmLabel1 = new QLabel(QStringLiteral("Chuyên ngành :"), pages[1]);
    bmLabel1->setObjectName(QStringLiteral("bmLabel1"));
    cnTop->addWidget(bmLabel1);
    cnTop->addWidget(cboCN);
    cnTop->addStretch(1);
    cnLayout->addLayout(cnTop);
    cnLayout->addWidget(Grid[1]);
    bmTab->addTab(pages[0], QStringLiteral("Chung"));
    bmTab->addTab(pages[1], QStringLiteral("Chuyên ngành"));

    cmdSave = button(this, "cmdSave", QStringLiteral("&Lưu"));
    cmdExit = button(this, "cmdExit", khung ? QStringLiteral("T&hoát") : QStringLiteral("Thoát"));
    cmdCopy = button(this, "cmdCopy", QStringLiteral("Copy"));
    cmdNew = button(this, "cmdNew", QStringLiteral("&Thêm"));
    cmdInsert = button(this, "cmdInsert", QStringLiteral("&Chèn"));
    cmdDel = button(this, "cmdDel", QStringLiteral("&Xóa"));
    cmdRB = button(this, "cmdRB", QStringLiteral("Điều kiện"));
    cmdNhomTC = button(this, "cmdNhomTC", QStringLiteral("Nhóm TC"));
    cmdNhomTC->setToolTip(QStringLiteral("Nhóm học phần tự chọn"));
    // Stays null for a major. Code that touches this button tests the pointer first, and noteShown
    // uses it to tell whether a snapshot is needed.
    if (!khung)
        cmdStand = button(this, "cmdStand", QStringLiteral("Áp khung"));
    cmdExcel = pictureButton(this, "cmdExcel", QStyle::SP_DialogSaveButton, QStringLiteral("Chuyển sang Excel"));
    cmdNext = pictureButton(this, "cmdNext", QStyle::SP_ArrowDown, QStringLiteral("Di chuyển xuống"));
    cmdPrev = pictureButton(this, "cmdPrev", QStyle::SP_ArrowUp, QStringLiteral("Di chuyển lên"));
    cmdFilter = pictureButton(this, "cmdFilter", QStyle::SP_FileDialogContentsView, QStringLiteral("Lọc danh sách"));
    cmdPaste = pictureButton(this, "cmdPaste", QStyle::SP_FileDialogDetailedView, QStringLiteral("Dán từ Clipboard"));

    auto *left = new QVBoxLayout;
    left->addWidget(bmLabel5);
    left->addWidget(bmTree, 1);
    auto *tools = new QHBoxLayout;
    for (QToolButton *b : {cmdPaste, cmdExcel, cmdFilter, cmdPrev, cmdNext})
        tools->addWidget(b);
    tools->addStretch(1);
    // The list may hold the null cmdStand, hence the test inside the loop.
    for (QPushButton *b : {cmdNew, cmdInsert, cmdDel, cmdRB, cmdNhomTC, cmdStand, cmdCopy, cmdSave, cmdExit})
        if (b)
            tools->addWidget(b);
    auto *right = new QVBoxLayout;
    right->addWidget(bmTab, 1);
    right->addLayout(tools);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    connect(bmTree, &bmTreeView::NodeClick, this, &frmCTDT::bmTree_NodeClick);
    connect(cboCN, &bmTxCombo::Click, this, &frmCTDT::cboCN_Click);
    for (int i = 0; i < 2; ++i) {
        // The grid index is captured by value because the loop variable is gone by the time the
        // signal fires.
        connect(Grid[i], &bmSheet::CellEdited, this, [this, i](int row, int col) { termEdited(i, row, col); });
        connect(Grid[i], &bmSheet::HeaderRightClick, this, [this, i](int col) {
            SetBusy(false);
            modGrid::MoLocCot(this, Grid[i], col);
            SetBusy(true);
        });
    }
    connect(cmdSave, &QPushButton::clicked, this, &frmCTDT::cmdSave_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdCopy, &QPushButton::clicked, this, &frmCTDT::cmdCopy_Click);
    connect(cmdNew, &QPushButton::clicked, this, &frmCTDT::cmdNew_Click);
    connect(cmdInsert, &QPushButton::clicked, this, &frmCTDT::cmdInsert_Click);
    connect(cmdDel, &QPushButton::clicked, this, &frmCTDT::cmdDel_Click);
    connect(cmdRB, &QPushButton::clicked, this, &frmCTDT::cmdRB_Click);
    connect(cmdNhomTC, &QPushButton::clicked, this, &frmCTDT::cmdNhomTC_Click);
    if (cmdStand)
        connect(cmdStand, &QPushButton::clicked, this, &frmCTDT::cmdStand_Click);
    connect(cmdExcel, &QToolButton::clicked, this, &frmCTDT::cmdExcel_Click);
    connect(cmdNext, &QToolButton::clicked, this, &frmCTDT::cmdNext_Click);
    connect(cmdPrev, &QToolButton::clicked, this, &frmCTDT::cmdPrev_Click);
    connect(cmdFilter, &QToolButton::clicked, this, &frmCTDT::cmdFilter_Click);
    connect(cmdPaste, &QToolButton::clicked, this, &frmCTDT::cmdPaste_Click);

    // Opening: the tree preselects what the main window's class tree has chosen.
    modHethong::CenterForm(this, false, true);
    SetupGrid();
    // An empty previous key makes the first click on a node with a key differ in its first
    // character, so the course lists are loaded then.
    m_previousKey.clear();
    // The outside selection is read before the tree is loaded and looked up afterwards.
    gKeyLSHLuu = gKeyLSH;
    if (khung)
        modTree::LoadTreeNganh(bmTree, imgListTree, QStringLiteral("Quản lý Đào tạo"));
    else
        modTree::LoadTreeLop(bmTree, imgListTree, QStringLiteral("Tổ chức lớp sinh hoạt"), false, false);
    // Tabs are counted from 1 here, so this opens the common part.
    ChonTab(1);
    SetRight();
    // FindKey gives 0 when the key is not in the tree; the window then opens with no owner and
    // empty grids.
    if (const int node = bmTree->FindKey(gKeyLSHLuu.trimmed())) {
        bmTree->setSelectedNode(node);
        bmTree_NodeClick(node);
    }
}

frmCTDT::~frmCTDT() = default;

// Builds both grids alike and binds their columns to table fields. The Stt column is left out of
// the binding because it only shows a position; the stored order travels in the hidden ID column.
void frmCTDT::SetupGrid()
{
    for (int i = 0; i < 2; ++i) {
        bmSheet *g = Grid[i];
        g->ClearRows(true);
        g->AddColumn(QStringLiteral("Stt"), QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedText);
        g->AddColumn(QStringLiteral("Hocphan"), QStringLiteral("Tên học phần"), bmSheet::AlignLeft, 280, true, bmSheet::KindLookup);
        g->AddColumn(QStringLiteral("Hocky"), QStringLiteral("Học kỳ"), bmSheet::AlignLeft, 100, true, bmSheet::KindLookup);
        g->AddColumn(QStringLiteral("Sotinchi"), QStringLiteral("Số tín chỉ"), bmSheet::AlignRight, 70, true, bmSheet::KindNumber);
        g->AddColumn(QStringLiteral("Dieukien"), QStringLiteral("Điều kiện"), bmSheet::AlignCenter, 70, true, bmSheet::KindCheck);
        g->AddColumn(QStringLiteral("Khongtinhdiem"), QStringLiteral("K.tính điểm"), bmSheet::AlignCenter, 80, true,
                     bmSheet::KindCheck);
        g->AddColumn(QStringLiteral("NhomTC"), QStringLiteral("Nhóm tự chọn"), bmSheet::AlignLeft, 130, true, bmSheet::KindLookup);
        g->AddColumn(QStringLiteral("SotinchiLT"), QStringLiteral("Số TC LT"), bmSheet::AlignRight, 65, true, bmSheet::KindNumber);
        g->AddColumn(QStringLiteral("SotinchiTH"), QStringLiteral("Số TC TH"), bmSheet::AlignRight, 65, true, bmSheet::KindNumber);
        // The course a row was loaded with: a delete removes that stored row, and no other.
        g->AddColumn(QStringLiteral("Luu"), QStringLiteral("Luu"), bmSheet::AlignLeft, 0, false, bmSheet::KindFixedText);
        g->AddColumn(QStringLiteral("ID"), QStringLiteral("ID"), bmSheet::AlignLeft, 0, false, bmSheet::KindFixedText);
        // From here on these three columns carry two values per cell: the name shown and the code
        // behind it.
        g->setColCombo(ColHocphan, cboHocphan[i]);
        g->setColCombo(ColHocky, cboHocky[i]);
        g->setColCombo(ColNhom, cboNhomTC[i]);
        // The hidden Luu column is the row's key, not the course column. If a row loaded with
        // course A is changed to B, the course cell says B while Luu still says A, so the change
        // is still tied to the stored row of A.
        m_rows[i].bind(g, {ColLuu},
                       {{QStringLiteral("MaHP"), ColHocphan},
                        {QStringLiteral("MaHK"), ColHocky},
                        {QStringLiteral("Sotinchi"), ColSotinchi},
                        {QStringLiteral("Dieukien"), ColDieukien},
                        {QStringLiteral("Khongtinhdiem"), ColKhongtinhdiem},
                        {QStringLiteral("MaNHPTC"), ColNhom},
                        {QStringLiteral("SotinchiLT"), ColLT},
                        {QStringLiteral("SotinchiTH"), ColTH},
                        {QStringLiteral("ID"), ColID}},
                       [g](int row) { return g->CellText(row, ColHocphan); });
    }
}

// Only a key of the exact length for this kind of owner counts, so grouping nodes give an empty
// result. m_owner is not reset on such a node and still holds the last valid owner, so test
// owner() before using m_owner.
QString frmCTDT::owner() const
{
    return m_key.size() == bang(m_loai).keyLength ? m_key : QString();
}

// For the second grid this is the code behind the combo's selected entry, not its visible name. An
// empty result makes LoadGrid leave the grid empty and the save skip it.
QString frmCTDT::part(int grid) const
{
    return grid == 0 ? kMaCNChung : cboCN->SelItemText();
}

// Anything other than the second tab, including Qt's -1 for no tab, maps to 0, so the result can
// always index the two-element arrays.
int frmCTDT::shown() const
{
    return bmTab->currentIndex() == 1 ? 1 : 0;
}

QString frmCTDT::noOwnerText() const
{
    return m_loai == Loai::Khung ? QStringLiteral("Chưa chọn ngành học.") : QStringLiteral("Chưa chọn lớp.");
}

QString frmCTDT::nodeText() const
{
    return bmTree->NodeText(bmTree->SelectedNode());
}

// Takes 1 or 2, while grids and Qt's tab index count from 0; a caller holding a grid number passes
// it plus 1.
void frmCTDT::ChonTab(int n)
{
    bmTab->setCurrentIndex(n - 1);
}

// Enables the buttons from the current user's rights. Moving rows needs any one of the three
// rights, while saving, copying and editing cells need add or edit.
void frmCTDT::SetRight()
{
    const Bang &b = bang(m_loai);
    const bool add = modDeclares::CheckRight(b.rightAdd);
    const bool edt = modDeclares::CheckRight(b.rightEdit);
    const bool del = modDeclares::CheckRight(b.rightDel);
    cmdNew->setEnabled(add);
    cmdInsert->setEnabled(add);
    cmdDel->setEnabled(del);
    cmdNhomTC->setEnabled(edt);
    cmdRB->setEnabled(edt);
    if (cmdStand)
        cmdStand->setEnabled(edt);
    cmdNext->setEnabled(add || edt || del);
    cmdPrev->setEnabled(add || edt || del);
    cmdSave->setEnabled(add || edt);
    cmdCopy->setEnabled(add || edt);
    Grid[0]->setEditable(add || edt);
    Grid[1]->setEditable(add || edt);
}

// The argument runs against the name: callers pass false before the work and true after it. Rights
// are applied again on true, since a general enabling of the window would otherwise also enable
// buttons the user has no right to.
void frmCTDT::SetBusy(bool on)
{
    listwin::SetBusy(this, on);
    if (on)
        SetRight();
}

bool frmCTDT::busyRun(const std::function<void()> &work)
{
    // The scope object lives inside the try block, so it is destroyed before the catch body runs
    // and the message appears after the busy state has ended.
    try {
        listwin::BusyScope busy([this](bool on) { SetBusy(on); });
        work();
        return true;
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: ") + e.text());
        return false;
    }
}

// Warns when the tree's current node is no owner; focusTree decides whether the cursor is also
// sent to the tree.
bool frmCTDT::ownerChosen(bool focusTree)
{
    if (!owner().isEmpty())
        return true;
    modMessage::MsgWarning(noOwnerText());
    if (focusTree)
        bmTree->setFocus();
    return false;
}

// The common tab needs no specialisation and passes at once. On the other tab a list index below 0
// means nothing is chosen.
bool frmCTDT::specChosenForTab()
{
    if (shown() == 0 || cboCN->ListIndex() >= 0)
        return true;
    ChonTab(2);
    modMessage::MsgWarning(QStringLiteral("Chưa chọn chuyên ngành."));
    cboCN->setFocus();
    return false;
}

// Replaces a grid's rows with the stored ones of one part. The clearing comes before the owner
// test, so a node that is no owner or an empty part code leaves an empty grid rather than the
// previous owner's rows. Unsaved rows are dropped.
void frmCTDT::LoadGrid(int grid, const QString &partCode)
{
    bmSheet *g = Grid[grid];
    g->ClearRows();
    // The rows about to be loaded are in stored order, so earlier moves no longer count.
    m_moved[grid] = false;
    modGrid::XoaFilterGrid(g, modGrid::WindowKey(this));
    if (owner().isEmpty() || partCode.isEmpty())
        return;
    // Switched off only after the early return, so that path cannot leave the grid without
    // redrawing.
    g->setRedraw(false);
    const QVector<Dong> rows = LoadPart(m_loai, m_owner, partCode);
    for (int a = 0; a < rows.size(); ++a) {
        const Dong &d = rows.at(a);
        const int r = g->AddRow();
        g->setCellText(r, ColStt, QString::number(a + 1));
        // The name is what the user sees and the code goes along as cell data; rowsOf reads both
        // back.
        g->SetCell(r, ColHocphan, d.tenHP, d.maHP);
        if (!d.maHK.isEmpty())
            g->SetCell(r, ColHocky, d.tenHK, d.maHK);
        g->setCellText(r, ColSotinchi, numberCell(d.coSotinchi, d.sotinchi));
        // Any stored value other than 1 shows as unticked.
        g->setCellText(r, ColDieukien, d.dieukien == 1 ? QStringLiteral("1") : QStringLiteral("0"));
        g->setCellText(r, ColKhongtinhdiem, d.khongtinhdiem == 1 ? QStringLiteral("1") : QStringLiteral("0"));
        if (!d.maNHPTC.isEmpty())
            g->SetCell(r, ColNhom, d.tenNhom, d.maNHPTC);
        g->setCellText(r, ColLT, numberCell(d.coLT, d.lt));
        g->setCellText(r, ColTH, numberCell(d.coTH, d.th));
        // Keeps the loaded course code apart from the editable cell, as the key for later changes
        // and deletes.
        g->setCellText(r, ColLuu, d.maHP);
        g->setCellText(r, ColID, d.id);
    }
    g->setRedraw(true);
    // Must follow the filling: it marks these rows as the loaded state, which cmdDel_Click later
    // asks for through RowLoaded.
    g->MarkLoaded();
    // The snapshot is taken per owner, not per part, so loading the common grid is enough;
    // changing the specialisation does not renew it.
    if (grid == 0)
        noteShown();
}

// The snapshot is built from the kind and the owner alone, so unsaved cells are not part of it.
// For a major, or with no owner, it is an empty list.
void frmCTDT::noteShown()
{
    // Only a class's curriculum is written over whole from this window (the frame applied to it).
    m_shown = cmdStand && !owner().isEmpty() ? ChupCTDT(m_loai, m_owner) : QStringList();
}

// Call it before m_rows[grid].changed(), because the ID column is one of the bound fields and a
// new order must be there to be seen as a change.
void frmCTDT::numberRows(int grid)
{
    gridsave::numberOrder(Grid[grid], ColID, m_moved[grid]);
}

// Grid rows count from 1 and the vector from 0, so grid row 1 is element 0. The result serves the
// check before saving: the id and the flags for absent numbers are not filled, and the save itself
// reads the grid through m_rows.
QVector<Dong> frmCTDT::rowsOf(int grid) const
{
    const bmSheet *g = Grid[grid];
    QVector<Dong> rows;
    for (int r = 1; r <= g->Rows(); ++r) {
        Dong d;
        d.tenHP = g->CellText(r, ColHocphan);
        d.maHP = g->CellData(r, ColHocphan);
        d.tenHK = g->CellText(r, ColHocky);
        d.maHK = g->CellData(r, ColHocky);
        d.sotinchi = g->CellNumber(r, ColSotinchi);
        d.dieukien = g->CellNumber(r, ColDieukien);
        d.khongtinhdiem = g->CellNumber(r, ColKhongtinhdiem);
        d.tenNhom = g->CellText(r, ColNhom);
        d.maNHPTC = g->CellData(r, ColNhom);
        d.lt = g->CellNumber(r, ColLT);
        d.th = g->CellNumber(r, ColTH);
        rows << d;
    }
    return rows;
}

// Fills the group list of both grids; with no owner both are left empty. The last argument of
// AddItem is the code that goes with the name.
void frmCTDT::LoadComboNhomTC()
{
    const QVector<modNhomTC::Nhom> groups = owner().isEmpty() ? QVector<modNhomTC::Nhom>() : modNhomTC::LoadData(m_loai, m_owner);
    for (bmTxCombo *c : cboNhomTC) {
        c->Clear();
        for (const modNhomTC::Nhom &n : groups)
            c->AddItem(n.tenNhom, -1, false, -1, n.maNHPTC);
    }
}

// Needs m_owner to be valid already, which is why it is called only inside the owner test of
// bmTree_NodeClick. The course lists are not filled here, as they depend only on the first
// character of the key.
void frmCTDT::LoadLists()
{
    for (bmTxCombo *c : cboHocky) {
        c->Clear();
        if (m_loai == Loai::Khung) {
            for (const MucHocky &m : DSHockyCTDT(m_owner))
                c->AddItem(m.text, -1, false, -1, m.code);
        } else {
            // The error is handled for each combo here so that the rest of the click, the groups
            // and both grids, still loads.
            try {
                modGlobal::LoadComboHockyLop(c, m_owner);
            } catch (const db::DbError &) {
                // A major without a number of terms offers no term.
                c->Clear();
            }
        }
    }
    LoadComboNhomTC();
}

// Specialisations belong to a major, so a class is first turned into its major. The second grid
// then loads for whatever entry the combo has selected after filling, or stays empty if there is
// none.
void frmCTDT::loadSpecialisations()
{
    const QString maNG = m_loai == Loai::Khung ? m_owner : NganhLop(m_owner);
    modHethong::LoadComboChuyennganh(cboCN, maNG);
    LoadGrid(1, part(1));
}

// Takes a new node as the owner, carries out a pending copy onto it if the user agrees, and then
// loads everything for it. The copy comes before the loading so that the grids show its result;
// after a refused or failed copy the stored rows are loaded all the same.
void frmCTDT::bmTree_NodeClick(int node)
{
    // While this shared flag is set the click is ignored completely, and a pending copy stays
    // pending.
    if (gDangChonNut)
        return;
    m_key = bmTree->NodeKey(node).trimmed();
    for (int i = 0; i < 2; ++i) {
        // An open cell editor is closed before its row is removed.
        Grid[i]->EndEdit();
        Grid[i]->ClearRows();
        // The course list depends on the key's first character alone: going from one key starting
        // with A to another starting with A keeps it, going to one starting with B reloads it.
        if (m_key.left(1) != m_previousKey.left(1))
            modHocphan::LoadComboHocphan(cboHocphan[i], m_key.left(1));
    }
    cboCN->Clear();
    if (!owner().isEmpty()) {
        m_owner = m_key;
        // The target as it stands when the user is asked: the copy writes it only so.
        if (!m_copySource.isEmpty())
            m_copyShown.target = ChupCTDT(m_loai, m_owner);
        if (!m_copySource.isEmpty() && modMessage::MsgYesNo(QStringLiteral("Bạn muốn sao chép CTĐT không?"))) {
            // The comparison ignores case, so a class is recognised as itself even if its code is
            // written differently.
            if (m_loai == Loai::Lop && m_copySource.compare(m_owner, Qt::CaseInsensitive) == 0) {
                modMessage::MsgWarning(QStringLiteral("Không thể sao chép chương trình đào tạo của một lớp sang chính lớp đó."));
            } else if (busyRun([&] {
                           if (m_loai == Loai::Khung)
                               SaochepCTDT(m_copySource, m_owner, m_copyShown);
                           else
                               SaochepCTDTLop(m_copySource, m_owner, m_copyShown);
                       })) {
                ShowSuccess(QStringLiteral("Sao chép xong"));
            }
        }
        LoadLists();
        LoadGrid(0, kMaCNChung);
        loadSpecialisations();
    }
    // A copy request lasts for one click. Answering No, a failure or a click on a grouping node
    // ends it too, and Copy must be pressed again.
    m_copySource.clear();
    m_previousKey = m_key;
}

void frmCTDT::cboCN_Click()
{
    LoadGrid(1, part(1));
}

// Runs after a cell edit and acts on the term column only. Codes of exactly three characters are
// terms and get their full name as text; an emptied cell is accepted; anything else is reported
// and cleared.
void frmCTDT::termEdited(int grid, int row, int col)
{
    if (col != ColHocky)
        return;
    bmSheet *g = Grid[grid];
    const QString code = g->CellData(row, col);
    if (code.size() == 3) {
        g->setCellText(row, col, TenHocky(m_loai, code));
        return;
    }
    if (code.isEmpty() && g->CellText(row, col).isEmpty())
        return;
    // A school-year line is no term.
    modMessage::MsgWarning(QStringLiteral("Chưa chọn học kỳ."));
    // Text and code are cleared together, so no name is left without its code.
    g->SetCell(row, col, QString(), QString());
}

// Gives pasted terms their codes. A cell may hold either the code or the full name: if the list
// has code 012, both the text 012 and the name TenHocky gives for it end up as that name with code
// 012. List lines whose code is not three characters long are skipped, and a text that matches
// nothing empties the cell.
void frmCTDT::mapTerms(int grid)
{
    bmSheet *g = Grid[grid];
    const bmTxCombo *terms = cboHocky[grid];
    for (int r = 1; r <= g->Rows(); ++r) {
        const QString text = g->CellText(r, ColHocky).trimmed();
        if (text.isEmpty())
            continue;
        QString found;
        for (int i = 0; i < terms->ListCount() && found.isEmpty(); ++i) {
            const QString code = terms->ItemText(i);
            if (code.size() == 3 && (code == text || TenHocky(m_loai, code) == text))
                found = code;
        }
        g->SetCell(r, ColHocky, found.isEmpty() ? QString() : TenHocky(m_loai, found), found);
    }
}

// Checks both grids together, whichever tab is visible, before anything is written. With no
// changed rows nothing is stored, but the grids are still reloaded.
void frmCTDT::cmdSave_Click()
{
    if (owner().isEmpty()) {
        modMessage::MsgWarning(m_loai == Loai::Khung ? QStringLiteral("Chưa chọn ngành.") : QStringLiteral("Chưa chọn lớp."));
        return;
    }
    const Bang &b = bang(m_loai);
    if (!mayRun({b.rightAdd, b.rightEdit}))
        return;
    // A value still being typed must reach its cell before the rows are read.
    Grid[0]->EndEdit();
    Grid[1]->EndEdit();
    const QVector<Dong> chung = rowsOf(0);
    const QVector<Dong> cn = rowsOf(1);
    if (const std::optional<Loi> loi = Kiemtra(chung, cn, cboCN->ListIndex() >= 0)) {
        ChonTab(loi->grid + 1);
        // Row 0 is no grid row; it stands for a problem with the specialisation choice, so the
        // cursor goes to the combo.
        if (loi->row == 0) {
            modMessage::MsgWarning(loi->text);
            cboCN->setFocus();
            return;
        }
        Grid[loi->grid]->setRow(loi->row);
        modMessage::MsgWarning(loi->text);
        Grid[loi->grid]->setFocus();
        return;
    }
    // Both parts in one transaction; the log entry once.
    QVector<gridsave::Row> rows[2];
    gridsave::Table tables[2];
    for (int i = 0; i < 2; ++i) {
        // Without a chosen specialisation there is no part to store under, so the second grid's
        // row list stays empty and is passed over below.
        if (i == 1 && part(1).isEmpty())
            continue;
        numberRows(i);
        tables[i] = BangPhan(m_loai, m_owner, part(i), cmdSave->text(), nodeText());
        rows[i] = m_rows[i].changed(tables[i].fields);
    }
    // When the common part has changes, its own finish step does the logging and the second one is
    // dropped. If only the specialisation changed, the second one is kept.
    if (!rows[0].isEmpty())
        tables[1].finish = {};
    // An error in either part leaves before commit, so neither is stored, and the grids keep the
    // user's edits because the reload below is not reached.
    if (!busyRun([&] {
            db::Transaction tx(gConnection);
            for (int i = 0; i < 2; ++i)
                if (!rows[i].isEmpty())
                    gridsave::save(tables[i], rows[i]);
            tx.commit();
        }))
        return;
    // Reloading also resets the moved flags, the loaded state and, through the common grid, the
    // snapshot.
    LoadGrid(0, kMaCNChung);
    LoadGrid(1, part(1));
    ShowSuccess(QStringLiteral("Lưu xong"));
}

// The row goes to the end and m_moved is left alone, so the rows above keep their stored order.
void frmCTDT::cmdNew_Click()
{
    bmSheet *g = shownGrid();
    const int r = g->AddRow();
    g->setCurrentCell(r, ColHocphan);
    g->setFocus();
}

// Inserts above the current row; with no current row it only sets the focus. Inserting at row 3 of
// 5 renumbers rows 3 to 6.
void frmCTDT::cmdInsert_Click()
{
    bmSheet *g = shownGrid();
    const int r = g->Row();
    if (r > 0) {
        // The rows below move down whole, with what they were loaded as.
        g->InsertRow(r);
        for (int k = r; k <= g->Rows(); ++k)
            g->setCellText(k, ColStt, QString::number(k));
        // From now on positions decide the order, so the rows pushed down are numbered anew when
        // saving.
        m_moved[shown()] = true;
        g->setCurrentCell(r, ColHocphan);
    }
    g->setFocus();
}

void frmCTDT::cmdNext_Click()
{
    bmSheet *g = shownGrid();
    const int r = g->Row();
    // The last row has nothing below it to swap with. The selection follows the moved row, so
    // repeated presses carry the same row on.
    if (r > 0 && r < g->Rows()) {
        modGrid::DoiCotGrid(g, r, r + 1);
        m_moved[shown()] = true;
        g->setRow(r + 1);
    }
    g->setFocus();
}

void frmCTDT::cmdPrev_Click()
{
    bmSheet *g = shownGrid();
    const int r = g->Row();
    // Row 1 is already at the top, and 0 means no current row.
    if (r > 1) {
        modGrid::DoiCotGrid(g, r, r - 1);
        m_moved[shown()] = true;
        g->setRow(r - 1);
    }
    g->setFocus();
}

// Deletes one row at once, without waiting for a save. The grid row is removed only after the
// stored one is gone, so a refusal or an error leaves the grid as it was.
void frmCTDT::cmdDel_Click()
{
    if (shown() == 1 && cboCN->ListIndex() < 0) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn chuyên ngành."));
        cboCN->setFocus();
        return;
    }
    if (!ownerChosen(false))
        return;
    bmSheet *g = shownGrid();
    const int r = g->Row();
    if (r == 0) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn học phần."));
        return;
    }
    if (!mayRun({bang(m_loai).rightDel}))
        return;
    // Read before the removal, for the text passed along with the delete.
    const QString name = g->CellText(r, ColHocphan);
    const QString stored = g->CellText(r, ColLuu);
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xoá học phần hiện tại không?")))
        return;
    // A row that was never loaded from the table has no stored row to delete;
    // a loaded one must still be stored as loaded.
    if (!stored.isEmpty() && g->RowLoaded(r)) {
        const gridsave::Table table = XoaPhan(m_loai, m_owner, part(shown()), cmdDel->text(), nodeText() + QStringLiteral(" - ") + name);
        try {
            gridsave::erase(table, {m_rows[shown()].loadedRow(r, table.fields)});
        } catch (const gridsave::Refused &e) {
            modMessage::MsgWarning(e.text());
            return;
        } catch (const db::DbError &e) {
            modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: ") + e.text());
            return;
        }
    }
    g->RemoveRow(r);
    // This window's own delete has changed the stored curriculum; without a new snapshot the old
    // one would no longer match when the frame is applied.
    noteShown();
    ShowSuccess(QStringLiteral("Xóa xong"));
}

// Only records the source; the copying happens in bmTree_NodeClick when a target is clicked.
void frmCTDT::cmdCopy_Click()
{
    if (owner().isEmpty()) {
        modMessage::MsgWarning(noOwnerText());
        return;
    }
    // Cleared before the question, so pressing Copy again and answering No also cancels an earlier
    // request.
    m_copySource.clear();
    const QString how = m_loai == Loai::Khung ? QStringLiteral("Nếu có thì nhắp Yes rồi chọn lớp cần sao chép.")
                                              : QStringLiteral("Nếu chấp nhận thì nhắp Yes rồi chọn lớp cần sao chép tới.");
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn sao chép CTĐT không?\r\n") + how))
        return;
    m_copySource = m_owner;
    m_copyShown.source = ChupCTDT(m_loai, m_owner);
}

// Writes the frame over the class's curriculum, passing the last snapshot along. Both grids are
// reloaded afterwards, which drops unsaved edits and takes a new snapshot.
void frmCTDT::cmdStand_Click()
{
    if (owner().isEmpty()) {
        modMessage::MsgWarning(noOwnerText());
        return;
    }
    if (!mayRun({bang(m_loai).rightEdit}))
        return;
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn áp khung CTĐT cho lớp hiện tại?")))
        return;
    if (!busyRun([&] { ApKhungCTDT(m_owner, m_shown); }))
        return;
    LoadComboNhomTC();
    LoadGrid(0, kMaCNChung);
    loadSpecialisations();
    ShowSuccess(QStringLiteral("Sao chép xong"));
}

// Conditions are edited only for a course already stored in the visible part. The code comes from
// the current cell, so a row whose course was just changed is looked up under its new course and
// has to be saved first.
void frmCTDT::cmdRB_Click()
{
    if (!ownerChosen(true) || !specChosenForTab())
        return;
    bmSheet *g = shownGrid();
    const int r = g->Row();
    if (r == 0) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn học phần."));
        g->setFocus();
        return;
    }
    const QString code = g->CellData(r, ColHocphan);
    if (code.isEmpty() || !CoDong(m_loai, m_owner, code, part(shown()))) {
        modMessage::MsgWarning(QStringLiteral("Dữ liệu chưa được lưu."));
        g->setFocus();
        return;
    }
    frmRB dlg(m_loai, m_owner, part(shown()), code, this);
    dlg.exec();
    noteShown(); // what the dialog saved is the window's own
    g->setFocus();
}

// The dialog may change the groups, so the pick lists are filled again after it closes, however it
// was closed.
void frmCTDT::cmdNhomTC_Click()
{
    if (!ownerChosen(m_loai == Loai::Lop) || !specChosenForTab())
        return;
    frmNhomTC dlg(m_loai, m_owner, this);
    dlg.exec();
    LoadComboNhomTC();
    noteShown();
}

void frmCTDT::cmdPaste_Click()
{
    const int i = shown();
    modGrid::PasteGridClipboard(Grid[i], this, false);
    // Pasted names take their codes; a name no list holds is emptied, so no row is saved without its code.
    modGrid::MapCotCombo(Grid[i], ColHocphan, cboHocphan[i]);
    modGrid::MapCotCombo(Grid[i], ColNhom, cboNhomTC[i]);
    // Terms need their own matching, because the list also holds lines that are not terms.
    mapTerms(i);
}

void frmCTDT::cmdExcel_Click()
{
    modGrid::ExportGridExcel(shownGrid());
}

// Opens the filter for the current column; a right click on a header does the same for the column
// clicked.
void frmCTDT::cmdFilter_Click()
{
    SetBusy(false);
    modGrid::MoLocCot(this, shownGrid(), shownGrid()->Col());
    SetBusy(true);
}

namespace {

// Opened by name: --arg Key=<major or class code> preselects it, as the main window's tree does.
QWidget *makeEditor(Loai loai, const forms::Args &a)
{
    // Must be set before the window is built, since the constructor reads it to preselect a node.
    // Without the argument the current selection is kept.
    if (a.contains(QStringLiteral("Key")))
        gKeyLSH = a.value(QStringLiteral("Key"));
    return new frmCTDT(loai);
}

} // namespace

// Both names open the same class; the kind passed here is what separates the major's editor from
// the class's.
CAD_REGISTER_FORM(frmCTDT, {}, [](const forms::Args &a) { return makeEditor(Loai::Khung, a); })
CAD_REGISTER_FORM(frmCTDTTT, {}, [](const forms::Args &a) { return makeEditor(Loai::Lop, a); })
