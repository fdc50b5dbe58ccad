/*
 * Shows the students of one section with their unpaid fees, absences and marks, and works out who
 * may sit the first and the second exam attempt. The constructor reads m_facts once, and it shapes
 * the rest: the number of mark columns, the absence rate and the input of the rules. The chkNghi
 * box chooses between absences typed by hand and absences counted from attendance, and its state
 * goes along to loading, saving and deleting. XetThiL1 and XetThiL2 only fill grid cells; Save is
 * what stores the verdicts.
 */
#include "exams/frmXetThi.h"

#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/controls/bmSheet.h"
#include "shared/modDeclares.h"
#include "shared/modDocso.h"
#include "timetable/SectionCounts.h"
#include "shared/modFillbar.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QToolButton>

namespace {

const QString kXetThiTag = QStringLiteral("Xét điều kiện thi");
const QColor kMarkBack(0xE4, 0xEB, 0xFC); // &H00FCEBE4& as the grid draws it

// Keeps three states apart: not yet decided gives an empty cell, while a decision gives "1" or
// "0".
QString bitText(const std::optional<bool> &v)
{
    return v ? QString(*v ? QStringLiteral("1") : QStringLiteral("0")) : QString();
}

} // namespace

frmXetThi::frmXetThi(const QString &maLHP, QWidget *parent) : ListWindow(parent)
{
    setObjectName(QStringLiteral("frmXetThi"));
    // "Lớp : " and the section's name print as written.
    subtitle = listwin::Subtitle::AsTyped;
    cmdXetL1 = addButton(QStringLiteral("cmdXetL1"), QStringLiteral("Xét điều kiện L1"), QStringLiteral("Xét L1"),
                         [this] { cmdXetL1_Click(); });
    cmdXetL2 = addButton(QStringLiteral("cmdXetL2"), QStringLiteral("Xét điều kiện L2"), QStringLiteral("Xét L2"),
                         [this] { cmdXetL2_Click(); });
    chkNghi = new QCheckBox(QStringLiteral("Nhập số tiết nghỉ"), bmBar);
    chkNghi->setObjectName(QStringLiteral("chkNghi"));
    barLayout->addWidget(chkNghi);
    cmdSave = addButton(QStringLiteral("cmdSave"), QStringLiteral("Lưu dữ liệu"), QStringLiteral("Lưu"), [this] { Save(); });
    cmdDel = addButton(QStringLiteral("cmdDel"), QStringLiteral("Xóa dữ liệu"), QStringLiteral("Xóa"), [this] { cmdDel_Click(); });
    // Offers to save pending changes first and leaves the rows alone when TestSave returns false.
    reload = [this] {
        if (TestSave())
            LoadRows();
    };
    cmdRefresh = addButton(QStringLiteral("cmdRefresh"), QStringLiteral("Cập nhật lại danh sách"), QStringLiteral("Nạp lại"),
                           [this] { cmdRefresh_Click(); });
    cmdPaste = addButton(QStringLiteral("cmdPaste"), QStringLiteral("Dán từ Clipboard"), QStringLiteral("Dán"),
                         [this] { cmdPaste_Click(); });
    cmdPrint = addButton(QStringLiteral("cmdPrint"), QStringLiteral("In danh sách từ Grid"), QStringLiteral("In"),
                         [this] { cmdPrint_Click(); });
    cmdExcel = addButton(QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"),
                         [this] { cmdExcel_Click(); });
    cmdSX = addButton(QStringLiteral("cmdSX"), QStringLiteral("Sắp xếp danh sách"), QStringLiteral("Sắp xếp"), [this] { cmdSX_Click(); });
    cmdFilter = addButton(QStringLiteral("cmdFilter"), QStringLiteral("Lọc danh sách"), QStringLiteral("Lọc"),
                          [this] { cmdFilter_Click(); });
    barLayout->addStretch(1);
    connectGrid();
    connect(chkNghi, &QCheckBox::clicked, this, [this] { chkNghi_Click(); });
    // A change to a student's absences settles that row's first attempt again at once, without
    // cmdXetL1.
    connect(Grid, &bmSheet::CellChanged, this, [this](int row, int col) {
        if (col == colNghi)
            XetThiL1(row);
    });

    // Must come before SetupGrid, which adds one column per entry of m_facts.marks, and before
    // anything that calls colL1().
    m_facts = exams::sectionFacts(gConnection, maLHP);
    SetupGrid();
    SetRight();
    // Setting the box from code does not emit clicked, so chkNghi_Click is called by hand. That
    // call also binds SavedRows and does the first load.
    chkNghi->setChecked(modTKB::CoDiemdanh(maLHP));
    chkNghi_Click();
}

// The mark columns vary in number, so the columns after them are found at run time. The marks
// start at column 10; with three of them they fill 10 to 12 and this returns 13.
int frmXetThi::colL1() const
{
    return colMarks + int(m_facts.marks.size());
}

// The order here has to match the column constants and colL1() with its followers: nine fixed
// columns, the section's marks, then the first attempt's tick, CT1, DHP1, the second attempt's
// tick and the note.
void frmXetThi::SetupGrid()
{
    using S = bmSheet;
    Grid->ClearRows(true);
    Grid->AddColumn({}, QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("MaSV"), S::AlignCenter, 35, false, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Mã số"), S::AlignCenter, 100, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Họ lót"), S::AlignLeft, 140, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Tên"), S::AlignLeft, 60, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Ngày sinh"), S::AlignCenter, 80, true, S::KindFixedDate);
    Grid->AddColumn({}, QStringLiteral("Học phí thiếu"), S::AlignRight, 70, true, S::KindFixedNumber);
    Grid->AddColumn({}, QStringLiteral("Số tiết nghỉ học"), S::AlignCenter, 65, true, S::KindFixedNumber);
    Grid->AddColumn({}, QStringLiteral("Tỉ lệ nghỉ (%)"), S::AlignCenter, 65, true, S::KindFixedNumber);
    for (const exams::MarkColumn &m : std::as_const(m_facts.marks))
        Grid->AddColumn(m.key, m.caption, S::AlignCenter, 40, true, S::KindFixedNumber, kMarkBack);
    Grid->AddColumn({}, QStringLiteral("Được thi L1"), S::AlignCenter, 55, true, S::KindCheck);
    Grid->AddColumn(QStringLiteral("CT1"), QStringLiteral("Thi CK L1"), S::AlignCenter, 40, true, S::KindFixedNumber, kMarkBack);
    Grid->AddColumn(QStringLiteral("DHP1"), QStringLiteral("ĐHP L1"), S::AlignCenter, 40, true, S::KindFixedNumber, kMarkBack,
                    {}, QStringLiteral("0.0"));
    Grid->AddColumn({}, QStringLiteral("Được thi L2"), S::AlignCenter, 55, true, S::KindCheck);
    Grid->AddColumn({}, QStringLiteral("Ghi chú"), S::AlignLeft, 100, true, S::KindText);
}

void frmXetThi::SetRight()
{
    const bool right = modDeclares::CheckRight(QStringLiteral("QL_PT_XETHP"));
    for (QToolButton *b : {cmdXetL1, cmdXetL2, cmdSave, cmdDel, cmdPaste})
        b->setEnabled(right);
    Grid->setEditable(right);
}

// Switches the source of the absences: makes their column editable or fixed, binds the fields to
// save accordingly, then reloads. The binding has to precede LoadRows, which passes the persons to
// SavedRows and marks the rows as loaded.
void frmXetThi::chkNghi_Click()
{
    Grid->setColDataType(colNghi, chkNghi->isChecked() ? bmSheet::KindNumber : bmSheet::KindFixedNumber);
    // Counts typed by hand are saved; counted from the attendance, they are not.
    QVector<gridsave::GridRows::Field> fields{
        {QStringLiteral("ThiL1"), colL1()}, {QStringLiteral("ThiL2"), colL2()}, {QStringLiteral("GhichuXetThi"), colGhichu()}};
    if (chkNghi->isChecked())
        fields.append({QStringLiteral("Sotietnghi"), colNghi});
    // Rows are identified by colMaSV. The lambda labels a row with the full name followed by the
    // number in brackets.
    SavedRows.bind(Grid, {colMaSV}, fields, [this](int row) {
        return (Grid->CellText(row, colHolot) + QLatin1Char(' ') + Grid->CellText(row, colTen)).trimmed() +
               QStringLiteral(" (%1)").arg(Grid->CellText(row, colMaso).trimmed());
    });
    LoadRows();
}

// Replaces all rows with what is stored, without asking about unsaved edits; callers that need the
// question, such as reload, ask first.
void frmXetThi::LoadRows()
{
    setProperty("loading", true);
    Grid->ClearRows();
    {
        Busy busy(this);
        const QVector<exams::ReviewRow> rows = exams::loadReview(gConnection, m_facts, chkNghi->isChecked());
        SavedRows.setPersons(persons::loadedOf(rows));
        modFillbar::Progress progress(int(rows.size()), QStringLiteral(" Đang nạp dữ liệu . . ."));
        Grid->setRedraw(false);
        for (const exams::ReviewRow &r : rows) {
            const int i = Grid->AddRow();
            Grid->setCellText(i, 1, QString::number(i));
            Grid->setCellText(i, colMaSV, r.maSV);
            Grid->setCellText(i, colMaso, r.maso);
            Grid->setCellText(i, colHolot, r.holot);
            Grid->setCellText(i, colTen, r.ten);
            Grid->setCellText(i, colNgaysinh, r.ngaysinh.isValid() ? r.ngaysinh.toString(QStringLiteral("dd/MM/yyyy")) : QString());
            Grid->setCellText(i, colHocphi, FormatSo(r.hocphiConlai));
            // No absences leave the cell blank rather than showing 0, and a rate that cannot be
            // given stays blank too.
            if (r.tietNghi != 0)
                Grid->setCellText(i, colNghi, QString::number(r.tietNghi));
            if (const auto rate = exams::tileNghi(r.tietNghi, m_facts.tongSotiet))
                Grid->setCellText(i, colTile, QString::number(*rate));
            // Marks are fetched by key, not by position, so each lands in the column SetupGrid
            // made for that key.
            for (int k = 0; k < m_facts.marks.size(); ++k)
                Grid->setCellText(i, colMarks + k, r.marks.value(m_facts.marks.at(k).key));
            Grid->setCellText(i, colL1(), bitText(r.thiL1));
            Grid->setCellText(i, colCT1(), r.ct1);
            Grid->setCellText(i, colDHP1(), r.dhp1);
            Grid->setCellText(i, colL2(), bitText(r.thiL2));
            Grid->setCellText(i, colGhichu(), r.ghichu);
            progress.step();
        }
        Grid->setRedraw(true);
    }
    // Has to follow the filling, so that the loaded values are the starting point for finding
    // later changes.
    Grid->MarkLoaded();
    setProperty("loading", false);
}

// Feeds the row's absences, unpaid fees, rate and the section's total periods to the rule of the
// same name in exams. The absences and rate are written back as the rule returns them, and the
// verdict replaces any tick set by hand.
void frmXetThi::XetThiL1(int row)
{
    const exams::XetL1 r = exams::XetThiL1(Grid->CellText(row, colNghi), Grid->CellNumber(row, colHocphi),
                                           Grid->CellText(row, colTile), m_facts.tongSotiet);
    Grid->setCellText(row, colNghi, r.tietNghi);
    Grid->setCellText(row, colTile, r.tile);
    Grid->setCellText(row, colL1(), r.duocThi ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmXetThi::XetThiL2(int row)
{
    // Reads the first attempt's verdict from the grid, so a tick changed by hand counts, and an
    // empty cell counts as not allowed. When both verdicts are to be renewed, run the first
    // attempt before the second.
    const bool l1 = Grid->CellText(row, colL1()).trimmed() == QLatin1String("1");
    Grid->setCellText(row, colL2(), exams::XetThiL2(l1, Grid->CellText(row, colDHP1()), m_facts.diemDat) ? QStringLiteral("1")
                                                                                                           : QStringLiteral("0"));
}

// Decides every row in the grid but stores nothing; the verdicts stay in the cells until Save.
void frmXetThi::cmdXetL1_Click()
{
    Busy busy(this);
    const int n = Grid->Rows();
    modFillbar::Progress progress(n, QStringLiteral(" Đang xét điều kiện . . ."));
    for (int r = 1; r <= n; ++r) {
        XetThiL1(r);
        progress.step();
    }
}

void frmXetThi::cmdXetL2_Click()
{
    Busy busy(this);
    const int n = Grid->Rows();
    modFillbar::Progress progress(n, QStringLiteral(" Đang xét điều kiện . . ."));
    for (int r = 1; r <= n; ++r) {
        XetThiL2(r);
        progress.step();
    }
}

bool frmXetThi::Save()
{
    if (!modDeclares::CheckRight(QStringLiteral("QL_PT_XETHP")))
        return false;
    // Closes an open cell edit so that its value is part of what is compared and saved.
    Grid->EndEdit();
    // The table is built with the same chkNghi state as the bound fields, so the absences are
    // written only when they were typed by hand.
    if (!SaveRows(exams::reviewTable(m_facts.maLHP, chkNghi->isChecked(), kXetThiTag, cmdSave->toolTip(),
                                     modGlobal::GetTenLHP(m_facts.maLHP))))
        return false;
    ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

void frmXetThi::cmdDel_Click()
{
    if (!modDeclares::CheckRight(QStringLiteral("QL_PT_XETHP")))
        return;
    Grid->EndEdit();
    // Takes the chkNghi state as well, so that deleting matches the way the rows were loaded and
    // bound.
    const gridsave::Table table = exams::reviewDeleteTable(m_facts.maLHP, chkNghi->isChecked());
    {
        // The students shown only: a filter's hidden rows keep their review.
        if (!listwin::DeleteShown(SavedRows, table, QStringLiteral("Bạn muốn xoá kết quả xét thi của %1 sinh viên đang hiển thị?")))
            return;
        // Reached only after a completed delete; reloading shows what the database now holds for
        // these students.
        LoadRows();
    }
    ShowSuccess(QStringLiteral("Xóa xong"));
}

void frmXetThi::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = QStringLiteral("Danh sách xét điều kiện thi hết môn");
    tieude2 = QStringLiteral("Lớp : ") + modGlobal::GetTenLHP(m_facts.maLHP);
}

// Key: the section (the section tree's selected section when absent).
CAD_REGISTER_FORM(frmXetThi, {}, [](const forms::Args &a) -> QWidget * {
    // Without a Key argument the global gKeyLHP is used, and outer spaces are trimmed before it
    // serves as the section code.
    return new frmXetThi(a.value(QStringLiteral("Key"), gKeyLHP).trimmed());
})
