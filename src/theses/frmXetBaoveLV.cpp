/*
 * Reviews the master's students of one class for admission to the thesis defence. The constructor
 * ends by filling the specialisation combo, which goes on to read the curriculum, build the
 * columns and load the rows, in that order. The curriculum in m_ct is the shared state: the
 * columns are laid out from it and the rows are reviewed against it, so the two must not come from
 * different curricula. The review button turns ticks in the grid from the verdict texts and writes
 * nothing to the database; that is left to Save.
 */
#include "theses/frmXetBaoveLV.h"

#include "grades/modDiem.h"
#include "reports/ShowSuccess.h"
#include "sections/frmKetquaHocphan.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDeclares.h"
#include "shared/modDocso.h"
#include "shared/modFillbar.h"
#include "shared/modMessage.h"
#include "students/StudentList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSqlQuery>
#include <QToolButton>

namespace {

// The window's name in the activity log.
const QString kXetBaoveTag = QStringLiteral("Xét điều kiện bảo vệ LV");
// One right governs saving, the review button and editing in the grid. SetRight applies it to the
// controls and Save asks for it again.
const QString kXetBaoveRight = QStringLiteral("TK_XETBVLV");
// Tags of the course columns and of the two course-list columns.
const QString kXetBaoveCourseTag = QStringLiteral("HP"), kXetBaoveListTag = QStringLiteral("x");

} // namespace


frmXetBaoveLV::frmXetBaoveLV(const QString &maL, QWidget *parent)
    : ClassReviewWindow(kXetBaoveTag, colMaSV, colHolot, colTen, parent), m_maL(maL)
{
    setObjectName(QStringLiteral("frmXetBaoveLV"));
    DSLop = QStringList{maL};
    addReviewButton(Btn::Save);
    addReviewButton(Btn::Excel);
    // An empty grid is not printed.
    addReviewButton(Btn::Print, [this] { cmdPrintRows_Click(); });
    addReviewButton(Btn::Filter);
    addReviewButton(Btn::Refresh);
    addReviewButton(Btn::Sort);
    addScaleOptions(modDiem::ThangXeploai(), [this] { LoadData(); });
    addReviewButton(Btn::ChosenList);
    cmdXet = addButton(QStringLiteral("cmdXet"), QStringLiteral("Xét điều kiện bảo vệ"), QStringLiteral("Xét"), [this] { cmdXet_Click(); });
    lblTongTC = new QLabel(bmBar);
    lblTongTC->setObjectName(QStringLiteral("lblTongTC"));
    addReviewButton(Btn::ShowHide);
    barLayout->addWidget(new QLabel(QStringLiteral("Chuyên ngành :"), bmBar));
    cboCN = new bmTxCombo(bmBar);
    cboCN->setObjectName(QStringLiteral("cboCN"));
    cboCN->setEditable(true);
    cboCN->setMinimumWidth(160);
    barLayout->addWidget(cboCN);
    barLayout->addStretch(1);
    // Right-aligned with the grid's right edge.
    lblTongTC->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    barLayout->addWidget(lblTongTC);

    // A reload clears the grid, so TestSave is asked first; when it answers false the rows and
    // their edits stay as they are.
    reload = [this] {
        if (TestSave())
            LoadData();
    };
    connectGrid();
    connect(cboCN, &bmTxCombo::Click, this, [this] { ChonChuyennganh(); });
    // Typing in the combo leaves no specialisation chosen; nothing is reloaded.
    connect(cboCN, &QComboBox::editTextChanged, this, [this](const QString &text) {
        // Picking an entry puts its own text in the box, so the code is kept; a different text
        // empties it. m_ct and the rows still belong to the last choice until ChonChuyennganh runs
        // again.
        if (cboCN->ListIndex() < 0 || text != cboCN->List(cboCN->ListIndex()))
            m_maCNG.clear();
    });
    connect(Grid, &bmSheet::DblClick, this, [this](int row, int col) { openCourse(row, col); });
    // Builds the columns and loads the rows through ChonChuyennganh, which reads cboCN and writes
    // to lblTongTC, so both must exist by now.
    LoadChuyennganh();
    SetRight();
}

void frmXetBaoveLV::LoadChuyennganh()
{
    cboCN->Clear();
    // The first entry carries an empty specialisation code, so the class can also be reviewed
    // without one.
    cboCN->AddItem(QStringLiteral("Không thiết lập"), -1, false, -1, QString());
    // The key is the first character of the class code and its fourth to sixth: "ABCDEFG" gives
    // "ADEF". The second and third characters are skipped, and a code shorter than six characters
    // gives a shorter key.
    const QString maNG = m_maL.left(1) + m_maL.mid(3, 3);
    gConnection.forEach(QStringLiteral("SELECT Chuyennganh, MaCNG FROM Chuyennganh WHERE MaNG = ? ORDER BY Chuyennganh"), {maNG},
                        [this](const QSqlQuery &q) {
                            // A specialisation without a name would be a blank entry, so it is
                            // left out.
                            if (!q.value(0).isNull())
                                cboCN->AddItem(q.value(0).toString(), -1, false, -1, q.value(1).toString());
                        });
    cboCN->setListIndex(0);
    ChonChuyennganh();
}

// The order of the steps matters: the curriculum depends on the chosen code, SetupGrid makes a
// column for each course and group of m_ct, and LoadData fills cells by the column numbers
// SetupGrid has set.
void frmXetBaoveLV::ChonChuyennganh()
{
    m_maCNG = cboCN->ListIndex() >= 0 ? cboCN->SelItemText() : QString();
    m_ct = xetbaove::loadCurriculum(m_maL, m_maCNG);
    SetupGrid();
    lblTongTC->setText(QStringLiteral("Tổng số tín chỉ quy định : ") + graduation::singleText(m_ct.total));
    LoadData();
}

void frmXetBaoveLV::SetupGrid()
{
    Grid->ClearRows(true);
    using S = bmSheet;
    const auto add = [this](const QString &caption, int width, int align, int kind, const QColor &back = QColor(), bool shown = true,
                            const QString &format = QString()) { return Grid->AddColumn({}, caption, align, width, shown, kind, back, {}, format); };
    // These six columns must be added in the order of FixedColumn, because LoadData writes to them
    // by those numbers. MaHV is hidden, but openCourse needs its value.
    add(QStringLiteral("Stt"), 30, S::AlignCenter, S::KindFixedText);
    add(QStringLiteral("MaHV"), 100, S::AlignCenter, S::KindFixedText, {}, false);
    add(QStringLiteral("Mã số"), 100, S::AlignCenter, S::KindFixedText);
    add(QStringLiteral("Họ lót"), 140, S::AlignLeft, S::KindFixedText);
    add(QStringLiteral("Tên"), 60, S::AlignLeft, S::KindFixedText);
    add(QStringLiteral("Ngày sinh"), 80, S::AlignCenter, S::KindFixedDate);
    for (const graduation::CourseColumn &c : std::as_const(m_ct.columns)) {
        QColor back = classreview::kWhite;
        // Elective groups alternate in colour so that neighbours can be told apart: group 2 is
        // blue, group 3 yellow.
        if (c.category == graduation::Category::Group)
            back = c.group % 2 == 0 ? classreview::kLightBlue : classreview::kLightYellow;
        else if (c.category == graduation::Category::Conditional)
            back = classreview::kLightGreen;
        // Conditional courses get a column too, but it starts hidden. Course i of m_ct.columns
        // lands in colFirstCourse + i, so with colFirstCourse at 7 the third course is column 9;
        // leaving a course out here would shift the grades LoadData writes.
        const int col = add(c.caption, 60, S::AlignCenter, S::KindFixedNumber, back, c.category != graduation::Category::Conditional);
        // openCourse takes the course code from this key, and the tag tells it that the column is
        // a course at all.
        Grid->setColKey(col, c.maHP);
        Grid->setColTag(col, kXetBaoveCourseTag);
    }
    colDTB = add(QStringLiteral("ĐTB tích lũy"), 60, S::AlignCenter, S::KindFixedNumber, {}, true, QStringLiteral("0.00"));
    colTCTL = add(QStringLiteral("Tổng số TCTL"), 60, S::AlignCenter, S::KindFixedNumber, classreview::kLightBlue);
    colBatbuoc = add(QStringLiteral("Số TCTL bắt buộc"), 60, S::AlignCenter, S::KindFixedNumber, classreview::kLightBlue);
    // The number the first group column will get, taken before it is added: after 19 columns it is
    // 20. With no elective groups it equals colDieukien, and no group value is written.
    colNhom1 = Grid->Cols() + 1;
    for (const graduation::ElectiveGroup &g : std::as_const(m_ct.groups))
        add(QStringLiteral("Số TCTL tự chọn ") + g.shortName, 90, S::AlignCenter, S::KindFixedNumber, classreview::kLightBlue);
    colDieukien = add(QStringLiteral("Số TCTL điều kiện"), 60, S::AlignCenter, S::KindFixedNumber, classreview::kLightBlue);
    // The four retake and improvement columns start hidden, yet LoadData fills them like the
    // others.
    colTCThilai = add(QStringLiteral("Số TC học, thi lại"), 60, S::AlignCenter, S::KindFixedNumber, classreview::kLightYellow, false);
    colHPThilai = add(QStringLiteral("Các HP học lại, thi lại"), 100, S::AlignLeft, S::KindFixedText, classreview::kLightYellow, false);
    colTCCaithien = add(QStringLiteral("Số TC học cải thiện"), 60, S::AlignCenter, S::KindFixedNumber, classreview::kLightYellow, false);
    colHPCaithien = add(QStringLiteral("Các HP học cải thiện"), 100, S::AlignLeft, S::KindFixedText, classreview::kLightYellow, false);
    Grid->setColTag(colHPThilai, kXetBaoveListTag);
    Grid->setColTag(colHPCaithien, kXetBaoveListTag);
    colKyluat = add(QStringLiteral("Kỷ luật"), 80, S::AlignLeft, S::KindFixedText, classreview::kLightBlue);
    colSoKyluat = add(QStringLiteral("Số lần bị kỷ luật"), 60, S::AlignCenter, S::KindFixedNumber, classreview::kLightBlue);
    colHocphi = add(QStringLiteral("Học phí thiếu"), 80, S::AlignRight, S::KindFixedNumber);
    colKetqua = add(QStringLiteral("Kết quả xét"), 120, S::AlignLeft, S::KindFixedText);
    colBaove = add(QStringLiteral("Được bảo vệ LV"), 70, S::AlignCenter, S::KindCheck);
    colGhichu = add(QStringLiteral("Ghi chú"), 100, S::AlignLeft, S::KindText);
    // The tick and the note are the two columns the user can edit. Their numbers move with the
    // count of courses and groups, so they are bound to their fields again each time the columns
    // are built.
    bindStudentFields({{QStringLiteral("BaoveLV"), colBaove}, {QStringLiteral("GhichuBaoveLV"), colGhichu}});
}

void frmXetBaoveLV::SetRight()
{
    const bool may = modDeclares::CheckRight(kXetBaoveRight);
    cmdSave->setEnabled(may);
    cmdXet->setEnabled(may);
    Grid->setEditable(may);
}

void frmXetBaoveLV::LoadData()
{
    setProperty("loading", true);
    Grid->ClearRows();
    DropFilters();
    persons::Loaded loaded;
    {
        // The block ends the busy state and the progress before the rows are marked as loaded.
        Busy busy(this);
        const QVector<xetbaove::Admission> rows =
            xetbaove::review(m_ct, studentlist::ShownStatuses(), m_thang, QDate::currentDate());
        // Taken from the same review result as the cells, so the persons remembered for the save
        // match the rows on screen.
        loaded = persons::loadedOf(rows);
        modFillbar::Progress progress(qint32(rows.size()), QStringLiteral(" Đang nạp dữ liệu . . ."));
        Grid->setRedraw(false);
        for (const xetbaove::Admission &a : rows) {
            const int r = Grid->AddRow();
            Grid->setCellText(r, colStt, QString::number(r));
            Grid->setCellText(r, colMaSV, a.maSV);
            Grid->setCellText(r, colMaso, a.maso);
            Grid->setCellText(r, colHolot, a.holot);
            Grid->setCellText(r, colTen, a.ten);
            if (a.ngaysinh.isValid())
                Grid->setCellText(r, colNgaysinh, a.ngaysinh.toString(QStringLiteral("dd/MM/yyyy")));
            // grades and failed run parallel to m_ct.columns, so one index serves the value, the
            // red mark and the column.
            for (int i = 0; i < courseColumns(); ++i) {
                Grid->setCellText(r, colFirstCourse + i, a.grades.at(i));
                if (a.failed.at(i))
                    Grid->setCellBackColor(r, colFirstCourse + i, classreview::kLightRed);
            }
            // A student without an average gets an empty cell, not 0.00; an average of 7.456 shows
            // as 7.46.
            if (!a.averageShown.isNull())
                Grid->setCellText(r, colDTB, QString::number(a.averageShown.toDouble(), 'f', 2));
            if (!a.sotinchiTL.isNull())
                Grid->setCellText(r, colTCTL, graduation::singleText(float(a.sotinchiTL.toDouble())));
            Grid->setCellText(r, colBatbuoc, graduation::singleText(a.compulsory));
            for (int g = 0; g < int(a.groups.size()); ++g)
                Grid->setCellText(r, colNhom1 + g, graduation::singleText(a.groups.at(g)));
            Grid->setCellText(r, colDieukien, graduation::singleText(a.conditional));
            Grid->setCellText(r, colTCThilai, graduation::singleText(a.retakeCredits));
            Grid->setCellText(r, colHPThilai, a.retakeNames);
            Grid->setCellText(r, colTCCaithien, graduation::singleText(a.improvementCredits));
            Grid->setCellText(r, colHPCaithien, a.improvementNames);
            Grid->setCellText(r, colKyluat, a.discipline);
            Grid->setCellText(r, colSoKyluat, QString::number(a.disciplineCount));
            Grid->setCellText(r, colHocphi, FormatSo(a.owed));
            Grid->setCellText(r, colKetqua, a.verdict);
            Grid->setCellText(r, colBaove, a.baoveLV != 0 ? QStringLiteral("1") : QStringLiteral("0"));
            Grid->setCellText(r, colGhichu, a.ghichu);
            progress.step();
        }
        Grid->setRedraw(true);
    }
    // Must follow the filling: the cells as they stand now are what later ticks and notes are
    // compared with to find unsaved changes.
    Grid->MarkLoaded();
    SavedRows.setPersons(loaded);
    setProperty("loading", false);
}

void frmXetBaoveLV::cmdXet_Click()
{
    {
        Busy busy(this);
        modFillbar::Progress progress(Grid->Rows(), QStringLiteral(" Đang xét điều kiện . . ."));
        for (int r = 1; r <= Grid->Rows(); ++r) {
            // An empty verdict means nothing stands against the student, so the row is ticked; any
            // text clears the tick. Ticks set by hand before are overwritten in both directions.
            const QString verdict = Grid->CellText(r, colKetqua).isEmpty() ? QStringLiteral("1") : QStringLiteral("0");
            // A tick the review turns differs from the loaded one: an unsaved change.
            Grid->setCellText(r, colBaove, verdict);
            progress.step();
        }
    }
    ShowSuccess(QStringLiteral("Xét xong"));
}

bool frmXetBaoveLV::Save()
{
    // The right holds where the save runs, not only on its button.
    if (!modDeclares::CheckRight(kXetBaoveRight))
        return false;
    // Closes the cell still being edited, so that its text is part of the check and the save.
    Grid->EndEdit();
    if (!notesFit(colGhichu, xetbaove::kGhichuMax))
        return false;
    // A refused or failed save returns false without the success message, which tells the caller
    // that the edits are still unsaved.
    if (!SaveRows(xetbaove::table(m_tag, cmdSave->toolTip(), GetTenlop(m_maL))))
        return false;
    ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

void frmXetBaoveLV::openCourse(int row, int col)
{
    // Double clicks on a header, or on a column that is not a course, do nothing.
    if (row <= 0 || col <= 0 || Grid->ColTag(col) != kXetBaoveCourseTag)
        return;
    // The student, course and term reach the dialog through these globals, so they are set before
    // it is created.
    gMaSVChon = Grid->CellText(row, colMaSV);
    gMaHPChon = Grid->ColKey(col);
    // A bound above every real term: all the student's sections of the course.
    gMaHK = QStringLiteral("501");
    frmKetquaHocphan dlg(this);
    dlg.exec();
}

void frmXetBaoveLV::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = QStringLiteral("Kết quả xét điều kiện bảo vệ luận văn");
    tieude2 = GetTenlop(m_maL).toUpper();
}

// Key: the class code (gKeyLSH when absent).
CAD_REGISTER_FORM(frmXetBaoveLV, {}, [](const forms::Args &a) -> QWidget * {
    QString key = a.value(QStringLiteral("Key"));
    if (key.isEmpty())
        key = gKeyLSH;
    return new frmXetBaoveLV(key);
})
