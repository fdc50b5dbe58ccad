/*
 * Shows one week of a section group's class slots in a grid. Choosing a group stores its code,
 * reads its term from the database and fills the week list for that term; choosing a week then
 * loads the group's occupancy for seven days and draws it. The group handler ends by calling the
 * week handler, so the grid follows both lists. m_maNLHP and m_maHK carry the choice between the
 * two steps, which is why a group has to be chosen before a week can be drawn.
 */
#include "timetableviews/frmTKBTuanNLHP.h"

#include "timetableviews/WeekGrid.h"

#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/DbError.h"
#include "shared/grid/modGrid.h"
#include "shared/modMessage.h"
#include "timetable/PeriodGrid.h"
#include "timetable/SectionCounts.h"
#include "timetable/WeekView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace timetable;

frmTKBTuanNLHP::frmTKBTuanNLHP(const QString &maNLHP, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmTKBTuanNLHP"));
    setWindowTitle(QStringLiteral("Thời khóa biểu nhóm lớp"));
    auto *lblHocky = new QLabel(QStringLiteral("Nhóm lớp :"), this);
    lblHocky->setObjectName(QStringLiteral("lblHocky"));
    cboNhomLHP = new bmTxCombo(this);
    cboNhomLHP->setObjectName(QStringLiteral("cboNhomLHP"));
    cboNhomLHP->setMinimumWidth(220);
    cboNhomLHP->setEditable(true);
    auto *lblTuan = new QLabel(QStringLiteral("Tuần :"), this);
    lblTuan->setObjectName(QStringLiteral("bmLabel1"));
    cboTuan = new bmTxCombo(this);
    cboTuan->setObjectName(QStringLiteral("cboTuan"));
    cboTuan->setMinimumWidth(220);
    Grid = new WeekGrid(this);
    cmdExcel = new QToolButton(this);
    cmdExcel->setObjectName(QStringLiteral("cmdExcel"));
    cmdExcel->setText(QStringLiteral("Excel"));
    cmdExcel->setToolTip(QStringLiteral("Chuyển sang Excel"));
    cmdExit = new QPushButton(QStringLiteral("&Thoát"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));

    auto *top = new QHBoxLayout;
    top->addWidget(lblHocky);
    top->addWidget(cboNhomLHP);
    top->addWidget(lblTuan);
    top->addWidget(cboTuan);
    top->addStretch();
    top->addWidget(cmdExcel);
    WeekGrid::LayOut(this, top, Grid, cmdExit);

    connect(cboNhomLHP, &bmTxCombo::Click, this, &frmTKBTuanNLHP::cboNhomLHP_Click);
    // Typing another text forgets the group's term until a group is chosen.
    connect(cboNhomLHP, &QComboBox::editTextChanged, this, [this] { m_maHK.clear(); });
    connect(cboTuan, &bmTxCombo::Click, this, &frmTKBTuanNLHP::cboTuan_Click);
    connect(Grid, &bmSheet::DblClick, this, &frmTKBTuanNLHP::Grid_DblClick);
    connect(cmdExcel, &QToolButton::clicked, this, &frmTKBTuanNLHP::cmdExcel_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);

    modHethong::CenterForm(this, false, true);
    // The signals are connected by now, so when the group list cannot be loaded the dialog still
    // opens, without a group, and its exit button works.
    try {
        modDeclares::LoadCombo(cboNhomLHP, QStringLiteral("NhomLHP"), QStringLiteral("Nhom"), QStringLiteral("MaNLHP"),
                               QStringLiteral("Nhom DESC"));
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(e.text());
        return;
    }
    // The search is by the group's code, the value SelItemText returns, and not by the caption. A
    // blank code selects nothing and leaves the choice to the user.
    const int i = maNLHP.trimmed().isEmpty() ? -1 : cboNhomLHP->FindItem(maNLHP.trimmed(), bmTxCombo::bmSItemText);
    cboNhomLHP->setListIndex(i);
    // Called after the index is set, so m_maHK ends up filled even if the new text in the editable
    // list has just cleared it.
    if (i >= 0)
        cboNhomLHP_Click();
}

void frmTKBTuanNLHP::cboNhomLHP_Click()
{
    if (cboNhomLHP->ListIndex() < 0)
        return;
    m_maNLHP = cboNhomLHP->SelItemText();
    try {
        // Any one section's term: a group's sections share it.
        m_maHK = gConnection.scalar(QStringLiteral("SELECT MIN(MaHK) FROM LopHP WHERE MaNLHP = ?"), {m_maNLHP}).toString();
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(e.text());
        return;
    }
    // The term decides which weeks go into cboTuan, so it is read first. The direct call below
    // then draws whichever week is selected after the filling.
    modTKB::NapTuanHocky(m_maHK, *cboTuan, QString());
    cboTuan_Click();
}

void frmTKBTuanNLHP::cboTuan_Click()
{
    // No chosen week (a group without sections, a term without dates): the grid keeps what it showed.
    const QDate first = cboTuan->ListIndex() < 0 ? QDate() : modTKB::DocNgay(cboTuan->SelItemText());
    if (!first.isValid() || m_maNLHP.isEmpty())
        return;
    try {
        Request r;
        r.owner = Owner::Group;
        r.codes = QStringList{m_maNLHP};
        r.term = m_maHK;
        r.exams = false;
        r.from = first;
        // Six days on from the first makes seven dates with both ends counted: a week from
        // 02/09/2024 runs to 08/09/2024.
        r.to = first.addDays(6);
        // Loaded before SetupGrid, so a database error here leaves the week on screen untouched.
        const Occupancy o = Occupancy::load(gConnection, r);
        Grid->SetupGrid(first);
        // Laid out as a section's week: every slot in period order, room and teacher below.
        Grid->Draw(layoutWeek(WeekOf::Section, o, WeekNames::load(gConnection, o), m_maNLHP, first));
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(e.text());
    }
}

void frmTKBTuanNLHP::Grid_DblClick(int row, int col)
{
    // Row 0 and columns 0 and 1 are ignored; block data is read only from row 1 and column 2 on.
    if (row < 1 || col < 2)
        return;
    WeekGrid::OpenBlock(Grid->CellData(row, col), false, this);
}

void frmTKBTuanNLHP::cmdExcel_Click()
{
    modGrid::ExportGridExcel(Grid);
}

// MaNLHP: the group shown at open; Tuan: a week of its term to show (its first date).
CAD_REGISTER_FORM(frmTKBTuanNLHP, {}, [](const forms::Args &a) -> QWidget * {
    auto *w = new frmTKBTuanNLHP(a.value(QStringLiteral("MaNLHP")));
    const QString tuan = a.value(QStringLiteral("Tuan"));
    if (!tuan.isEmpty()) {
        // The constructor has already filled cboTuan if MaNLHP named a listed group, so the week
        // can be looked up by its first date. Where no week ends up selected, cboTuan_Click leaves
        // the grid as it is.
        w->cboTuan->setListIndex(w->cboTuan->FindItem(tuan, bmTxCombo::bmSItemText));
        w->cboTuan_Click();
    }
    return w;
})
