/*
 * Reviews one class for graduation and shows each student's grades, credits, conduct and verdict
 * beside the decision columns. Choosing a specialisation drives the rest: ChonChuyennganh loads
 * the requirements into m_req, SetupGrid builds the columns from them, and LoadReview fills a row
 * for each student from graduation::reviewClass. Course and group cells are placed by index, so
 * the columns and the rows must come from the same m_req. cmdXet_Click turns the classification
 * column into ticks, and classificationsNow repeats the judgement for the save.
 */
#include "graduation/frmXetTotnghiep.h"

#include "grades/modDiem.h"
#include "mainwindow/frmMain.h"
#include "reports/ShowSuccess.h"
#include "results/modRenluyen.h"
#include "sections/frmKetquaHocphan.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/Profile.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/grid/modGrid.h"
#include "shared/modDeclares.h"
#include "shared/modDocso.h"
#include "shared/modFillbar.h"
#include "shared/modHethong.h"
#include "shared/modMessage.h"
#include "students/StudentList.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QSet>
#include <QToolButton>

namespace {

const QString kXetTNTag = QStringLiteral("Xét tốt nghiệp");
const QColor kWhite(255, 255, 255), kBlue(228, 235, 252), kYellow(255, 255, 192), kGreen(192, 255, 192),
    kGrey(224, 224, 224), kRed(255, 192, 192);

} // namespace

// Sets up the bar and the initial scale, then lets LoadComboCN make the first review. The scale
// and the detail box must exist before that call, because SetupGrid and LoadReview read them.
frmXetTotnghiep::frmXetTotnghiep(const QString &maL, QWidget *parent) : GraduationReview(maL, kXetTNTag, parent)
{
    setObjectName(QStringLiteral("frmXetTotnghiep"));
    addSaveButton();
    addListButtons();
    barLayout->addWidget(new QLabel(QStringLiteral("Thang điểm"), bmBar));
    optThang4 = new QRadioButton(QStringLiteral("4"), bmBar);
    optThang4->setObjectName(QStringLiteral("optThang4"));
    optThang10 = new QRadioButton(QStringLiteral("10"), bmBar);
    optThang10->setObjectName(QStringLiteral("optThang10"));
    // The group makes the two scale buttons exclude each other.
    auto *scale = new QButtonGroup(this);
    scale->addButton(optThang4);
    scale->addButton(optThang10);
    barLayout->addWidget(optThang4);
    barLayout->addWidget(optThang10);
    chkChitiet = new QCheckBox(QStringLiteral("Chi tiết"), bmBar);
    chkChitiet->setObjectName(QStringLiteral("chkChitiet"));
    barLayout->addWidget(chkChitiet);
    addDecisionButtons();
    barLayout->addWidget(new QLabel(QStringLiteral("Chuyên ngành :"), bmBar));
    cboCN = new bmTxCombo(bmBar);
    cboCN->setObjectName(QStringLiteral("cboCN"));
    cboCN->setEditable(true);
    cboCN->setMinimumWidth(160);
    barLayout->addWidget(cboCN);
    barLayout->addStretch(1);
    lblTongTC = new QLabel(bmBar);
    lblTongTC->setObjectName(QStringLiteral("lblTongTC"));
    lblTongTC->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    barLayout->addWidget(lblTongTC);

    connect(cboCN, &bmTxCombo::Click, this, [this] { ChonChuyennganh(); });
    // Typing in the combo leaves no specialisation until an item is chosen again.
    connect(cboCN, &QComboBox::editTextChanged, this, [this](const QString &text) {
        // Only the code is cleared here. m_req and the rows on screen still belong to the last
        // item chosen, until ChonChuyennganh runs again.
        if (cboCN->ListIndex() < 0 || text != cboCN->List(cboCN->ListIndex()))
            m_maCNG.clear();
    });
    // clicked answers the user alone: the setChecked call further down does not fire it, so no
    // review is attempted before the requirements are loaded.
    connect(optThang4, &QRadioButton::clicked, this, [this] {
        // "Bon" selects scale 4 and an empty string scale 10. The choice reaches the review only
        // as its display scale; the classification scale is taken from modDiem::ThangXeploai.
        m_thang = QStringLiteral("Bon");
        LoadReview();
    });
    connect(optThang10, &QRadioButton::clicked, this, [this] {
        m_thang.clear();
        LoadReview();
    });
    connect(chkChitiet, &QCheckBox::clicked, this, [this] { showDetail(); });
    connect(Grid, &bmSheet::DblClick, this, [this](int row, int col) { openCourse(row, col); });

    // The institution's classification scale is the scale shown first.
    m_thang = profile().XeploaiThang10 ? QString() : QStringLiteral("Bon");
    (m_thang.isEmpty() ? optThang10 : optThang4)->setChecked(true);
    LoadComboCN();
    SetRight();
}

// Fills the specialisations and makes the first review through the explicit ChonChuyennganh at the
// end.
void frmXetTotnghiep::LoadComboCN()
{
    cboCN->Clear();
    // The first item carries an empty code and stands for no specialisation, so the list has a
    // valid choice even when the query returns nothing.
    cboCN->AddItem(QStringLiteral("Không thiết lập"), -1, false, -1, QString());
    // The code looked up is the class code's first character followed by its fourth to sixth:
    // ABCDEFG gives ADEF.
    const QString maNG = m_maL.left(1) + m_maL.mid(3, 3);
    gConnection.forEach(QStringLiteral("SELECT Chuyennganh, MaCNG FROM Chuyennganh WHERE MaNG = ? ORDER BY Chuyennganh"), {maNG},
                        [this](const QSqlQuery &q) {
                            const QString name = q.value(0).toString();
                            if (!name.isEmpty())
                                cboCN->AddItem(name, -1, false, -1, q.value(1).toString());
                        });
    cboCN->setListIndex(0);
    ChonChuyennganh();
}

// Order matters here: the requirements come first because SetupGrid makes its course and group
// columns from them, and the review comes last because it needs those columns.
void frmXetTotnghiep::ChonChuyennganh()
{
    m_maCNG = cboCN->ListIndex() >= 0 ? cboCN->SelItemText() : QString();
    m_req = graduation::loadRequirements(m_maL, m_maCNG);
    SetupGrid();
    lblTongTC->setText(QStringLiteral("Tổng số tín chỉ quy định : ") + graduation::singleText(m_req.total));
    // A total of zero only warns; the class is still listed.
    if (m_req.total == 0.0f)
        modMessage::MsgWarning(QStringLiteral("Lớp chưa có chương trình đào tạo: không tính được tỷ lệ tín chỉ học lại."));
    LoadReview();
}

// Rebuilds all columns for the current m_req. The number of courses and elective groups differs
// between curricula, so the positions after them are kept in fields and must be assigned again on
// each call.
void frmXetTotnghiep::SetupGrid()
{
    Grid->ClearRows(true);
    using S = bmSheet;
    const bool detail = chkChitiet->isChecked();
    // Returns the new column's number, which is stored for the columns that other methods address
    // later.
    const auto add = [this](const QString &caption, int width, int align, int kind, const QColor &back = QColor(),
                            bool shown = true, const QString &format = QString()) {
        return Grid->AddColumn({}, caption, align, width, shown, kind, back, {}, format);
    };
    add(QStringLiteral("Stt"), 30, S::AlignCenter, S::KindFixedText);
    add(QStringLiteral("MaSV"), 100, S::AlignCenter, S::KindFixedText, {}, false);
    add(QStringLiteral("Mã số"), 100, S::AlignCenter, S::KindFixedText);
    add(QStringLiteral("Họ lót"), 140, S::AlignLeft, S::KindFixedText);
    add(QStringLiteral("Tên"), 60, S::AlignLeft, S::KindFixedText);
    add(QStringLiteral("Ngày sinh"), 80, S::AlignCenter, S::KindFixedDate);
    // Course columns are made even when detail is off, only hidden, so showDetail can reveal them
    // without another review. Their order is that of m_req.columns, which LoadReview relies on.
    for (const graduation::CourseColumn &c : std::as_const(m_req.columns)) {
        QColor back = kWhite;
        // Neighbouring elective groups are told apart by parity: group 2 is blue and group 3
        // yellow. Conditional courses are green and the remaining ones white.
        if (c.category == graduation::Category::Group)
            back = c.group % 2 == 0 ? kBlue : kYellow;
        else if (c.category == graduation::Category::Conditional)
            back = kGreen;
        const int col = add(c.caption, 60, S::AlignCenter, S::KindFixedNumber, back, detail);
        // openCourse depends on both settings: the tag marks the column as a course and the key
        // says which one.
        Grid->setColKey(col, c.maHP);
        Grid->setColTag(col, QStringLiteral("HP"));
    }
    colDTB = add(QStringLiteral("ĐTB tích lũy"), 60, S::AlignCenter, S::KindFixedNumber, {}, true, QStringLiteral("0.00"));
    colTCTL = add(QStringLiteral("Tổng số TCTL"), 60, S::AlignCenter, S::KindFixedNumber, kBlue);
    colBatbuoc = add(QStringLiteral("Số TCTL bắt buộc"), 60, S::AlignCenter, S::KindFixedNumber, kBlue);
    // The number the next column will get. With 10 courses the columns before it number 19, so the
    // groups start at 20; two groups take 20 and 21, and colDieukien becomes 22. Without groups it
    // equals colDieukien, and no group cell is written.
    colNhom1 = Grid->Cols() + 1;
    for (const graduation::ElectiveGroup &g : std::as_const(m_req.groups))
        add(QStringLiteral("Số TCTL tự chọn ") + g.shortName, 90, S::AlignCenter, S::KindFixedNumber, kBlue);
    colDieukien = add(QStringLiteral("Số TCTL điều kiện"), 60, S::AlignCenter, S::KindFixedNumber, kBlue);
    colTCThilai = add(QStringLiteral("Số TC học, thi lại"), 60, S::AlignCenter, S::KindFixedNumber, kYellow);
    colHPThilai = add(QStringLiteral("Các HP học lại, thi lại"), 100, S::AlignLeft, S::KindFixedText, kYellow, detail);
    colTCCaithien = add(QStringLiteral("Số TC học cải thiện"), 60, S::AlignCenter, S::KindFixedNumber, kYellow);
    colHPCaithien = add(QStringLiteral("Các HP học cải thiện"), 100, S::AlignLeft, S::KindFixedText, kYellow, detail);
    Grid->setColTag(colHPThilai, QStringLiteral("DS"));
    Grid->setColTag(colHPCaithien, QStringLiteral("DS"));
    colRenluyen = add(QStringLiteral("Kết quả rèn luyện"), 80, S::AlignCenter, S::KindFixedText, kBlue);
    colKyluat = add(QStringLiteral("Kỷ luật"), 80, S::AlignLeft, S::KindFixedText, kBlue);
    colSoKyluat = add(QStringLiteral("Số lần bị kỷ luật"), 60, S::AlignCenter, S::KindFixedNumber, kBlue);
    colHocphi = add(QStringLiteral("Học phí thiếu"), 80, S::AlignRight, S::KindFixedNumber);
    colKetqua = add(QStringLiteral("Kết quả xét"), 120, S::AlignLeft, S::KindFixedText);
    colHang = add(QStringLiteral("Hạng tốt nghiệp"), 80, S::AlignCenter, S::KindFixedText);
    colTotnghiep = add(QStringLiteral("Tốt nghiệp"), 50, S::AlignCenter, S::KindCheck);
    colHocky = add(QStringLiteral("Học kỳ tốt nghiệp"), 100, S::AlignCenter, S::KindLookup);
    colGhichu = add(QStringLiteral("Ghi chú"), 100, S::AlignLeft, S::KindText);

    // Has to follow the last column, since the decision columns it works on have just received
    // their numbers.
    setupTermChooser();
}

// Changes visibility only, so the rows and any decisions entered in them stay. The columns
// switched here must be those SetupGrid creates with detail as their shown flag.
void frmXetTotnghiep::showDetail()
{
    const bool on = chkChitiet->isChecked();
    for (int c = colFirstCourse; c < colFirstCourse + courseColumns(); ++c)
        Grid->setColVisible(c, on);
    Grid->setColVisible(colHPThilai, on);
    Grid->setColVisible(colHPCaithien, on);
}

// Clears the rows, the remembered statuses and the filters before judging the class again. The
// loading property is set for the whole fill and must be reset on both ways out. Returns false,
// with an empty grid, when an elective group has no rule.
bool frmXetTotnghiep::LoadReview()
{
    setProperty("loading", true);
    Grid->ClearRows();
    m_loaded.clear();
    DropFilters();
    const QString missing = m_req.groupWithoutRule();
    if (!missing.isEmpty()) {
        // Without the group's credits to choose and rule, no verdict of the class would be right.
        Grid->MarkLoaded();
        setProperty("loading", false);
        modMessage::MsgWarning(QStringLiteral("Nhóm tự chọn %1 chưa có quy định số tín chỉ phải chọn trong chương trình của lớp. "
                                              "Không xét tốt nghiệp được.")
                                   .arg(missing));
        return false;
    }
    {
        Busy busy(this);
        graduation::ReviewOptions o;
        // Two scales go in: one for the grades on show, the other for the classification. Changing
        // the buttons therefore does not change the scale that graduates are classified on.
        o.displayScale = m_thang;
        o.classificationScale = modDiem::ThangXeploai();
        const QVector<graduation::StudentReview> rows = graduation::reviewClass(m_req, studentlist::ShownStatuses(), o);
        SavedRows.setPersons(persons::loadedOf(rows));
        modFillbar::Progress progress(qint32(rows.size()), QStringLiteral(" Đang nạp dữ liệu . . ."));
        Grid->setRedraw(false);
        for (const graduation::StudentReview &s : rows) {
            const int r = Grid->AddRow();
            Grid->setCellText(r, 1, QString::number(r));
            Grid->setCellText(r, colMaSV, s.maSV);
            Grid->setCellText(r, colMaso, s.maso);
            Grid->setCellText(r, colHolot, s.holot);
            Grid->setCellText(r, colTen, s.ten);
            if (s.ngaysinh.isValid())
                Grid->setCellText(r, colNgaysinh, s.ngaysinh.toString(QStringLiteral("dd/MM/yyyy")));
            // grades and states run parallel to m_req.columns, so index i belongs to column
            // colFirstCourse + i. Grey marks a course outside the curriculum and red a failed one;
            // a failed course whose grade is "M" keeps its column colour.
            for (int i = 0; i < courseColumns(); ++i) {
                const int c = colFirstCourse + i;
                Grid->setCellText(r, c, s.grades.at(i));
                if (s.states.at(i) == graduation::CellState::OutsideCurriculum)
                    Grid->setCellBackColor(r, c, kGrey);
                else if (s.states.at(i) == graduation::CellState::Failed && s.grades.at(i) != QLatin1String("M"))
                    Grid->setCellBackColor(r, c, kRed);
            }
            // A missing average leaves the cell empty instead of showing 0.00; a value of 2.5 is
            // written as 2.50.
            if (!s.gpaShown.isNull())
                Grid->setCellText(r, colDTB, QString::number(s.gpaShown.toDouble(), 'f', 2));
            if (!s.creditsTL.isNull())
                Grid->setCellText(r, colTCTL, graduation::singleText(float(s.creditsTL.toDouble())));
            Grid->setCellText(r, colBatbuoc, graduation::singleText(s.compulsory));
            // Group credits follow the order of m_req.groups, the order in which SetupGrid added
            // their columns from colNhom1 on.
            for (int g = 0; g < int(s.groups.size()); ++g)
                Grid->setCellText(r, colNhom1 + g, graduation::singleText(s.groups.at(g)));
            Grid->setCellText(r, colDieukien, graduation::singleText(s.conditional));
            Grid->setCellText(r, colTCThilai, graduation::singleText(s.retakeCredits));
            Grid->setCellText(r, colHPThilai, s.retakeNames);
            Grid->setCellText(r, colTCCaithien, graduation::singleText(s.improvementCredits));
            Grid->setCellText(r, colHPCaithien, s.improvementNames);
            // A conduct value of -1 means there is no result, and the cell stays empty.
            if (s.conduct != -1.0f)
                Grid->setCellText(r, colRenluyen, modRenluyen::XeploaiRL(graduation::singleText(s.conduct)));
            Grid->setCellText(r, colKyluat, s.discipline);
            Grid->setCellText(r, colSoKyluat, QString::number(s.disciplineCount));
            Grid->setCellText(r, colHocphi, FormatSo(s.owed));
            Grid->setCellText(r, colKetqua, s.verdict);
            Grid->setCellText(r, colHang, s.classification);
            // A null decision leaves the tick cell unset, which keeps a student not yet decided
            // apart from one stored as 0.
            if (!s.totnghiep.isNull())
                Grid->setCellText(r, colTotnghiep, s.totnghiep.toInt() != 0 ? QStringLiteral("1") : QStringLiteral("0"));
            // The upper-case key makes the later lookup independent of how the code is written.
            m_loaded.insert(s.maSV.toUpper(), s.tinhtrang);
            // The cell shows the short term name and holds the term code as its value.
            if (!s.maHKTN.isEmpty())
                Grid->SetCell(r, colHocky, modGlobal::TenHockyNgan(s.maHKTN, true), s.maHKTN);
            if (!s.ghichu.isEmpty())
                Grid->setCellText(r, colGhichu, s.ghichu);
            progress.step();
        }
        Grid->setRedraw(true);
    }
    Grid->MarkLoaded();
    setProperty("loading", false);
    return true;
}

// Uses the same requirements, statuses and options as LoadReview, so the two can differ only
// through changed data. The result is keyed by upper-case code; a student the review no longer
// lists is simply absent from it.
QHash<QString, QString> frmXetTotnghiep::classificationsNow(const QStringList &students)
{
    // The class is judged again on what is stored now, as the load judged it.
    graduation::ReviewOptions o;
    o.displayScale = m_thang;
    o.classificationScale = modDiem::ThangXeploai();
    // reviewClass judges the whole class, so the students asked for are picked out afterwards; the
    // set compares codes without regard to case.
    QSet<QString> wanted;
    for (const QString &s : students)
        wanted.insert(s.toUpper());
    QHash<QString, QString> out;
    for (const graduation::StudentReview &s : graduation::reviewClass(m_req, studentlist::ShownStatuses(), o))
        if (wanted.contains(s.maSV.toUpper()))
            out.insert(s.maSV.toUpper(), s.classification);
    return out;
}

// Ticks each row whose classification is filled and unticks the others, replacing ticks set by
// hand. It reads the grid as last loaded and stores nothing; that is left to the save.
void frmXetTotnghiep::cmdXet_Click()
{
    {
        Busy busy(this);
        modFillbar::Progress progress(Grid->Rows(), QStringLiteral(" Đang xét tốt nghiệp . . ."));
        for (int r = 1; r <= Grid->Rows(); ++r) {
            Grid->setCellText(r, colTotnghiep, Grid->CellText(r, colHang).isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
            progress.step();
        }
    }
    ShowSuccess(QStringLiteral("Xét xong"));
}

// Opens the student's results for the course double-clicked. Header clicks and columns without the
// "HP" tag are ignored.
void frmXetTotnghiep::openCourse(int row, int col)
{
    if (row <= 0 || col <= 0 || Grid->ColTag(col) != QLatin1String("HP"))
        return;
    // The dialog is given no student or course when it is created, so these globals have to be set
    // before that.
    gMaSVChon = Grid->CellText(row, colMaSV);
    gMaHPChon = Grid->ColKey(col);
    // A bound above every real term: all the student's sections of the course.
    gMaHK = QStringLiteral("501");
    frmKetquaHocphan dlg(this);
    dlg.exec();
}

// Key: the class code (gKeyLSH when absent).
CAD_REGISTER_FORM(frmXetTotnghiep, {}, [](const forms::Args &a) -> QWidget * {
    QString key = a.value(QStringLiteral("Key"));
    // A key passed as an empty string is treated like a missing one.
    if (key.isEmpty())
        key = gKeyLSH;
    return new frmXetTotnghiep(key);
})
