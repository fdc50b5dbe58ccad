/*
 * Shows the timetable week of one teacher, student or room, with m_kind deciding the texts, name
 * lookup and report. Weeks come from two pairs of lists, term with its weeks and year with its
 * weeks, and chkHocky decides which pair is visible. Choosing a term or year refills its week
 * list, and every such path ends in cboTuan_Click, which draws the selected week. Printing asks
 * for a range of weeks in a separate dialog, takes the answer from globals and hands it to a
 * report routine found by name.
 */
#include "timetableviews/frmTKBTuanXem.h"

#include "reports/ShowReport.h"
#include "timetableviews/WeekGrid.h"
#include "timetableviews/frmChonTuan.h"
#include "timetableviews/frmTKBTuanDetail.h"

#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/RecordText.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/DbError.h"
#include "shared/grid/modGrid.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"
#include "timetable/PeriodGrid.h"
#include "timetable/SectionCounts.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using namespace timetable;

namespace {

// Holds pointers only and owns nothing; kindText fills them with string literals, which live as
// long as the program.
struct KindText {
    const char *form, *rightCode, *routine, *codeArg;
};

// Room and Section both leave the switch and get the room's texts. As there is no default label, a
// compiler that checks enums can warn when WeekOf gains a value.
KindText kindText(WeekOf k)
{
    switch (k) {
    case WeekOf::Teacher:
        return {"frmTKBTuanGV", "BC_TKBTGV", "ShowRptTKBHockyGV", "MaGV"};
    case WeekOf::Student:
        return {"frmTKBTuanSV", "BC_TKBTSV", "ShowRptTKBHockySV", "MaSV"};
    case WeekOf::Room:
    case WeekOf::Section:
        break;
    }
    return {"frmTKBTuanPH", "BC_TKBTPH", "ShowRptTKBHockyPH", "MaPH"};
}

bmTxCombo *viewCombo(QWidget *parent, const char *name, int width)
{
    auto *c = new bmTxCombo(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setMinimumWidth(width);
    return c;
}

QToolButton *viewButton(QWidget *parent, const char *name, const char *text, const char *tip)
{
    // Caption and tip are read as UTF-8 because they contain Vietnamese letters, which Latin-1
    // would garble.
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromUtf8(text));
    b->setToolTip(QString::fromUtf8(tip));
    return b;
}

} // namespace

frmTKBTuanXem::frmTKBTuanXem(WeekOf kind, const QString &code, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_kind(kind), m_code(code.trimmed())
{
    setObjectName(QLatin1String(kindText(kind).form));
    chkHocky = new QCheckBox(QStringLiteral("Học kỳ"), this);
    chkHocky->setObjectName(QStringLiteral("chkHocky"));
    chkHocky->setChecked(true);
    cboHocky = viewCombo(this, "cboHocky", 160);
    cboNam = viewCombo(this, "cboNam", 160);
    cboTuan = viewCombo(this, "cboTuan", 220);
    cboTuannam = viewCombo(this, "cboTuannam", 220);
    Grid = new WeekGrid(this);
    cmdPrint = viewButton(this, "cmdPrint", "In", "In thời khóa biểu");
    cmdExcel = viewButton(this, "cmdExcel", "Excel", "Chuyển sang Excel");
    cmdExit = new QPushButton(QStringLiteral("&Thoát"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));

    auto *top = new QHBoxLayout;
    top->addWidget(chkHocky);
    top->addWidget(cboHocky);
    top->addWidget(cboNam);
    top->addWidget(new QLabel(QStringLiteral("Tuần :"), this));
    top->addWidget(cboTuan);
    top->addWidget(cboTuannam);
    top->addStretch();
    top->addWidget(cmdPrint);
    top->addWidget(cmdExcel);
    WeekGrid::LayOut(this, top, Grid, cmdExit);

    // clicked is not emitted by setChecked, so code that changes the box must call chkHocky_Click
    // itself, as ShowWeek does.
    connect(chkHocky, &QCheckBox::clicked, this, &frmTKBTuanXem::chkHocky_Click);
    connect(cboHocky, &bmTxCombo::Click, this, &frmTKBTuanXem::cboHocky_Click);
    connect(cboNam, &bmTxCombo::Click, this, &frmTKBTuanXem::cboNam_Click);
    // The lambdas tell the shared handler which of the two week lists was used.
    connect(cboTuan, &bmTxCombo::Click, this, [this] { cboTuan_Click(cboTuan); });
    connect(cboTuannam, &bmTxCombo::Click, this, [this] { cboTuan_Click(cboTuannam); });
    connect(Grid, &bmSheet::DblClick, this, &frmTKBTuanXem::Grid_DblClick);
    connect(cmdPrint, &QToolButton::clicked, this, &frmTKBTuanXem::cmdPrint_Click);
    connect(cmdExcel, &QToolButton::clicked, this, &frmTKBTuanXem::cmdExcel_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);

    modHethong::CenterForm(this, false, true);
    // The term list falls back to level "C" while m_bacDT stays empty, as happens for teachers and
    // rooms. A student code starting with "t" is raised to "T" and sets both to "T"; one starting
    // with another letter than C or T keeps the fallback.
    QString listLevel = QStringLiteral("C");
    switch (kind) {
    case WeekOf::Teacher:
        m_name = modGlobal::GetFieldValue(QStringLiteral("Giaovien"), QStringLiteral("MaGV"), m_code, QStringLiteral("Hoten"));
        break;
    case WeekOf::Student: {
        m_name = modGlobal::GetTenSV(m_code);
        // The student's level letter picks the term dates of his level.
        const QString l = m_code.left(1).toUpper();
        if (l == QLatin1String("C") || l == QLatin1String("T"))
            m_bacDT = listLevel = l;
        break;
    }
    case WeekOf::Room:
    case WeekOf::Section:
        m_name = modGlobal::GetFieldValue(QStringLiteral("Phonghoc"), QStringLiteral("MaPH"), m_code, QStringLiteral("Tenphong"));
        break;
    }
    setWindowTitle(QStringLiteral("Thời khóa biểu - ") + m_name);
    // The box starts checked and its handler does not run here, so the year's lists are hidden by
    // hand to match it.
    cboNam->hide();
    cboTuannam->hide();
    modGlobal::LoadComboHocky(cboHocky, listLevel, true, true);
    cboHocky_Click();
    // The year list is filled last, so the grid opens on the calendar week
    // holding today.
    modGlobal::LoadComboNam(cboNam, true);
    cboNam_Click();
}

bool frmTKBTuanXem::termMode() const
{
    return chkHocky->isChecked();
}

// The argument means enabled, not busy: false shows the wait cursor and disables the form, true
// undoes both. Qt stacks override cursors, so each false needs exactly one true, on error paths as
// well.
void frmTKBTuanXem::SetBusy(bool enabled)
{
    if (enabled)
        QApplication::restoreOverrideCursor();
    else
        QApplication::setOverrideCursor(Qt::WaitCursor);
    modGlobal::SetFormEnabled(this, enabled);
}

void frmTKBTuanXem::chkHocky_Click()
{
    const bool term = termMode();
    cboHocky->setVisible(term);
    cboTuan->setVisible(term);
    cboNam->setVisible(!term);
    cboTuannam->setVisible(!term);
    // Redraws at once from the list that has just become visible, so the grid may jump to another
    // week when the mode changes.
    cboTuan_Click(term ? cboTuan : cboTuannam);
}

void frmTKBTuanXem::cboHocky_Click()
{
    // Without a term the old weeks must go, or one of another term could still be picked. The grid
    // itself is not touched here.
    if (cboHocky->ListIndex() < 0) {
        cboTuan->Clear();
        return;
    }
    // m_bacDT is the student's level, or empty when none was found. The call after it draws the
    // week left selected in the refilled list.
    modTKB::NapTuanHocky(cboHocky->SelItemText(), *cboTuan, m_bacDT);
    cboTuan_Click(cboTuan);
}

void frmTKBTuanXem::cboNam_Click()
{
    if (cboNam->ListIndex() < 0) {
        cboTuannam->Clear();
        return;
    }
    modTKB::NapTuanNam(cboNam->SelItemText().toInt(), *cboTuannam);
    cboTuan_Click(cboTuannam);
}

void frmTKBTuanXem::cboTuan_Click(bmTxCombo *list)
{
    // A list without a chosen week (a term without dates) shows no week.
    const QDate first = list->ListIndex() < 0 ? QDate() : modTKB::DocNgay(list->SelItemText());
    if (!first.isValid()) {
        Grid->ClearRows(true);
        return;
    }
    SetBusy(false);
    try {
        Grid->SetupGrid(first);
        Grid->Draw(buildWeek(gConnection, m_kind, m_code, first));
    } catch (const db::DbError &e) {
        // Before the message, so the user answers it with the normal cursor and an enabled form.
        SetBusy(true);
        modMessage::MsgCritical(e.text());
        return;
    }
    SetBusy(true);
}

void frmTKBTuanXem::Grid_DblClick(int row, int col)
{
    // Clicks on row 0 or on columns 0 and 1 are ignored, as they are not read as blocks.
    if (row < 1 || col < 2)
        return;
    WeekGrid::OpenBlock(Grid->CellData(row, col), true, this);
}

void frmTKBTuanXem::cmdPrint_Click()
{
    QString key;
    if (termMode()) {
        if (cboHocky->ListIndex() < 0) {
            modMessage::MsgWarning(QStringLiteral("Chưa chọn học kỳ."));
            cboHocky->setFocus();
            return;
        }
        key = cboHocky->SelItemText();
        // A term's code must have exactly three characters to go on; an entry with a shorter or
        // longer one is refused and the focus returns to the list.
        if (key.size() != 3) {
            modMessage::MsgWarning(QStringLiteral("Cần chọn học kỳ."));
            cboHocky->setFocus();
            return;
        }
    } else {
        if (cboNam->ListIndex() < 0) {
            modMessage::MsgWarning(QStringLiteral("Chưa chọn năm."));
            cboNam->setFocus();
            return;
        }
        key = cboNam->SelItemText();
    }
    // The week picker gets the term or the year as its key, depending on the mode, and a level
    // only for a student.
    frmChonTuan pick(m_kind == WeekOf::Student ? m_bacDT : QString(), key, this);
    pick.exec();
    // The picker's answer is read from the globals, not from exec(). If either end of the range is
    // empty, nothing is printed and this dialog stays open.
    if (gTuantu.isEmpty() || gTuanden.isEmpty())
        return;
    const KindText t = kindText(m_kind);
    // A null entry means that no routine is registered under the name, so it is tested before
    // e->make is called.
    const report::ShowRoutineEntry *e = report::findShowRoutine(QLatin1String(t.routine));
    if (!e) {
        modMessage::MsgInfo(QStringLiteral("Chức năng này chưa có trong chương trình."));
        return;
    }
    // Set before the report is made, so code run by make and ShowPreview finds this report's code
    // and not that of an earlier one.
    gMaNDBaocao = QLatin1String(t.rightCode);
    report::ShowPreview(e->make({{QLatin1String(t.codeArg), m_code},
                                 {QStringLiteral("Tuantu"), gTuantu},
                                 {QStringLiteral("Tuanden"), gTuanden},
                                 {QStringLiteral("MaHKTuan"), gMaHKTuan},
                                 {QStringLiteral("Ten"), m_name}}));
    close();
}

void frmTKBTuanXem::ShowWeek(const QString &maHK, const QString &tuan)
{
    // The order matters: the term's handler refills cboTuan, so a week selected before it would be
    // lost. Checking the box and calling its handler comes last, which shows the term's lists and
    // draws the chosen week.
    cboHocky->setListIndex(cboHocky->FindItem(maHK, bmTxCombo::bmSItemText));
    cboHocky_Click();
    cboTuan->setListIndex(cboTuan->FindItem(tuan, bmTxCombo::bmSItemText));
    chkHocky->setChecked(true);
    chkHocky_Click();
}

void frmTKBTuanXem::cmdExcel_Click()
{
    modGrid::ExportGridExcel(Grid);
}

namespace {

// Opened by name on a chosen week: --arg MaHK=<term> --arg Tuan=<first date>.
QWidget *onWeek(frmTKBTuanXem *w, const forms::Args &a)
{
    // MaHK is used only together with Tuan. Without a week the dialog keeps what its constructor
    // showed.
    if (a.contains(QStringLiteral("Tuan")))
        w->ShowWeek(a.value(QStringLiteral("MaHK")), a.value(QStringLiteral("Tuan")));
    return w;
}

} // namespace

// The main window opens each on the teacher, student or room chosen in its lists.
CAD_REGISTER_FORM(frmTKBTuanGV, {}, [](const forms::Args &a) {
    return onWeek(new frmTKBTuanGV(a.contains(QStringLiteral("MaGV")) ? a.value(QStringLiteral("MaGV")) : gMaGVChon), a);
})
CAD_REGISTER_FORM(frmTKBTuanSV, {}, [](const forms::Args &a) {
    return onWeek(new frmTKBTuanSV(a.contains(QStringLiteral("MaSV")) ? a.value(QStringLiteral("MaSV")) : gMaSVChon), a);
})
CAD_REGISTER_FORM(frmTKBTuanPH, {}, [](const forms::Args &a) {
    return onWeek(new frmTKBTuanPH(a.contains(QStringLiteral("MaPH")) ? a.value(QStringLiteral("MaPH")) : gMaPHChon), a);
})
