/*
 * Shows students as grid rows, with one column per course between fixed and trailing fields, and
 * lets the note column be edited. Reload checks the choosers, lets pending notes be saved, copies
 * the choices into members, gets a Summary from modTongket::load, rebuilds the columns and fills
 * the rows. Saving, the print titles and an opened cell name the period by m_period rather than by
 * the chooser, so they refer to what the grid shows. Column positions depend on m_courses, so
 * SetupGrid has to follow each change of it. The factory at the end resolves the classes and
 * creates the window for a kind.
 */
#include "summaries/frmTongket.h"

#include "mainwindow/frmMain.h"
#include "reports/ShowSuccess.h"
#include "sections/frmKetquaHocphan.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDeclares.h"
#include "shared/modFillbar.h"
#include "shared/modMessage.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

using modTongket::Kind;

namespace {

// One trailing column. The order of the entries is the order on screen, and column() and fill()
// both follow it.
struct TrailingDef {
    frmTongket::Trailing field;
    const char *caption;
    int width;
    int align;
    int kind;
    bool twoDecimals;
};

// Term and Year share one list; Cumulative has its own, without period credits, period average,
// awards and discipline. The lists are static, so the returned reference stays valid after the
// call.
const QVector<TrailingDef> &trailingOf(Kind k)
{
    using T = frmTongket;
    using S = bmSheet;
    static const QVector<TrailingDef> periods{
        {T::tCreditsAll, "Số TC đăng ký", 60, S::AlignCenter, S::KindFixedNumber, false},
        {T::tCreditsNew, "Số TC mới", 60, S::AlignCenter, S::KindFixedNumber, false},
        {T::tAverage, "ĐTB", 60, S::AlignCenter, S::KindFixedNumber, true},
        {T::tClassification, "Xếp loại", 80, S::AlignCenter, S::KindFixedText, false},
        {T::tCumulative, "ĐTB tích lũy", 60, S::AlignCenter, S::KindFixedNumber, true},
        {T::tConduct, "Kết quả rèn luyện", 80, S::AlignCenter, S::KindFixedText, false},
        {T::tAwards, "Khen thưởng", 80, S::AlignLeft, S::KindFixedText, false},
        {T::tDiscipline, "Kỷ luật", 80, S::AlignLeft, S::KindFixedText, false},
        {T::tClass, "Lớp", 80, S::AlignCenter, S::KindFixedText, false},
        {T::tNote, "Ghi chú", 100, S::AlignLeft, S::KindText, false},
    };
    static const QVector<TrailingDef> cumulative{
        {T::tCumulative, "ĐTB tích lũy", 60, S::AlignCenter, S::KindFixedNumber, true},
        {T::tClassification, "Xếp loại", 80, S::AlignCenter, S::KindFixedText, false},
        {T::tCumulativeCredits, "Số TC tích lũy", 60, S::AlignCenter, S::KindFixedNumber, false},
        {T::tConduct, "Kết quả rèn luyện", 80, S::AlignCenter, S::KindFixedText, false},
        {T::tClass, "Lớp", 80, S::AlignCenter, S::KindFixedText, false},
        {T::tNote, "Ghi chú", 100, S::AlignLeft, S::KindText, false},
    };
    return k == Kind::Cumulative ? cumulative : periods;
}

// A field added to the enum without a case here shows as an empty cell.
QString fieldText(const modTongket::Row &r, frmTongket::Trailing t)
{
    switch (t) {
    case frmTongket::tCreditsAll: return r.creditsAll;
    case frmTongket::tCreditsNew: return r.creditsNew;
    case frmTongket::tAverage: return r.average;
    case frmTongket::tClassification: return r.classification;
    case frmTongket::tCumulative: return r.cumulative;
    case frmTongket::tCumulativeCredits: return r.cumulativeCredits;
    case frmTongket::tConduct: return r.conduct;
    case frmTongket::tAwards: return r.awards;
    case frmTongket::tDiscipline: return r.discipline;
    case frmTongket::tClass: return r.tenLop;
    case frmTongket::tNote: return r.note;
    }
    return {};
}

} // namespace

// Sets the first choices, connects the signals and only then lays out the grid and fills the
// period chooser. While m_loading is true the attempt chooser's handler updates the scale options
// but does not load.
frmTongket::frmTongket(Kind kind, const QStringList &classes, const QString &title, QWidget *parent)
    // The student code and name sit in the fixed columns 2, 4 and 5.
    : ClassReviewWindow(QString::fromUtf8(modTongket::spec(kind).logTag), 2, 4, 5, parent), m_kind(kind), m_title(title)
{
    const modTongket::Spec &sp = modTongket::spec(kind);
    setObjectName(QLatin1String(sp.form));
    DSLop = classes;
    // No scale is in force until a period is loaded.
    m_thang.clear();
    m_loading = true;
    addReviewButton(Btn::Save);
    addReviewButton(Btn::Excel);
    addReviewButton(Btn::Paste);
    addReviewButton(Btn::Print, [this] {
        if (checkPeriod())
            cmdPrint_Click();
    });
    addReviewButton(Btn::Filter);
    addReviewButton(Btn::Refresh, [this] { Reload(); });
    addReviewButton(Btn::Sort);
    // Typing in the chooser leaves no period chosen until a line is picked again.
    cboPeriod = addPeriodChooser(sp.yearly, [this] { Reload(); }, [this] {
        // With m_period empty, updateButtons() turns Save and Print off, so no note is stored
        // under a period that is no longer chosen.
        m_period.clear();
        updateButtons();
    });
    if (sp.hasAttempt) {
        auto *lblLan = new QLabel(QStringLiteral("Lần :"), bmBar);
        lblLan->setObjectName(QStringLiteral("bmLabel2"));
        barLayout->addWidget(lblLan);
        cboLan = new bmTxCombo(bmBar);
        cboLan->setObjectName(QStringLiteral("cboLan"));
        // The last argument is what SelItemText() returns: 1 and 2 name an attempt, while the
        // third line carries no text, which showScale() and Reload() take as the final result.
        cboLan->AddItem(QStringLiteral("1"), -1, false, -1, QStringLiteral("1"));
        cboLan->AddItem(QStringLiteral("2"), -1, false, -1, QStringLiteral("2"));
        cboLan->AddItem(QStringLiteral("Cuối"), -1, false, -1, QString());
        cboLan->setListIndex(2);
        barLayout->addWidget(cboLan);
    }
    lblThang = new QLabel(QStringLiteral("Thang điểm"), bmBar);
    lblThang->setObjectName(QStringLiteral("lblThang"));
    barLayout->addWidget(lblThang);
    optThang10 = new QRadioButton(QStringLiteral("10"), bmBar);
    optThang10->setObjectName(QStringLiteral("optThang10"));
    optThang4 = new QRadioButton(QStringLiteral("4"), bmBar);
    optThang4->setObjectName(QStringLiteral("optThang4"));
    optThangChu = new QRadioButton(QStringLiteral("Chữ"), bmBar);
    optThangChu->setObjectName(QStringLiteral("optThangChu"));
    auto *group = new QButtonGroup(this);
    for (QRadioButton *b : {optThang10, optThang4, optThangChu}) {
        group->addButton(b);
        barLayout->addWidget(b);
    }
    barLayout->addStretch(1);
    // The options start on the institution's classification scale.
    if (gThangXeploai == QLatin1String("Bon"))
        optThang4->setChecked(true);
    else
        optThang10->setChecked(true);

    reload = [this] { Reload(); };
    if (cboLan)
        connect(cboLan, &bmTxCombo::Click, this, [this] {
            showScale();
            if (!m_loading)
                Reload();
        });
    // clicked is emitted for the user's clicks and not for setChecked(), so the initial choice
    // above does not load.
    for (QRadioButton *b : {optThang10, optThang4, optThangChu})
        connect(b, &QRadioButton::clicked, this, [this] { Reload(); });
    connectGrid();
    connect(Grid, &bmSheet::DblClick, this, [this](int row, int col) { cellActivated(row, col); });

    // The first layout has no courses: a term window starts with 6 fixed and 10 trailing columns,
    // the note in column 16. The next load replaces it.
    showScale();
    SetupGrid();
    if (sp.yearly)
        modGlobal::LoadComboNamhoc(cboPeriod);
    else
        modGlobal::LoadComboHocky(cboPeriod, DSLop.isEmpty() ? QString() : DSLop.first().left(1), true, true);
    m_loading = false;
    updateButtons();
}

QVector<frmTongket::Trailing> frmTongket::trailing() const
{
    QVector<Trailing> out;
    for (const TrailingDef &d : trailingOf(m_kind))
        out << d.field;
    return out;
}

// Columns count from 1. With 3 courses on the term sheet, the courses take columns 7 to 9, and
// tAverage, third in its list (i = 2), is column 6 + 3 + 1 + 2 = 12. Hidden columns count too.
int frmTongket::column(Trailing t) const
{
    const int i = int(trailing().indexOf(t));
    return i < 0 ? 0 : kFixedColumns + courseCount() + 1 + i;
}

modTongket::Options frmTongket::options() const
{
    modTongket::Options o;
    o.kind = m_kind;
    o.period = m_period;
    o.attempt = m_attempt;
    o.scale = m_thang;
    o.letter = m_letter;
    return o;
}

void frmTongket::showScale()
{
    // The scale counts for the final result only.
    const bool final = !cboLan || (cboLan->ListIndex() >= 0 && cboLan->SelItemText().isEmpty());
    // The buttons are hidden, not unchecked, so the scale picked before returns together with the
    // final result.
    for (QWidget *w : {static_cast<QWidget *>(lblThang), static_cast<QWidget *>(optThang10), static_cast<QWidget *>(optThang4),
                       static_cast<QWidget *>(optThangChu)})
        w->setVisible(final);
}

// Adds all columns anew to an emptied grid. m_courses must already hold the courses to show.
void frmTongket::SetupGrid()
{
    Grid->ClearRows(true);
    using S = bmSheet;
    const struct {
        const char *caption;
        int width;
        int align;
        int kind;
    } fixed[] = {
        {"Stt", 30, S::AlignCenter, S::KindFixedText},      {"MaSV", 100, S::AlignCenter, S::KindFixedText},
        {"Mã số", 100, S::AlignCenter, S::KindFixedText},   {"Họ lót", 140, S::AlignLeft, S::KindFixedText},
        {"Tên", 60, S::AlignLeft, S::KindFixedText},        {"Ngày sinh", 80, S::AlignCenter, S::KindFixedDate},
    };
    int c = 0;
    for (const auto &col : fixed) {
        // Column 2, the student code, is added hidden. cellActivated() reads it by number, so it
        // has to keep its place.
        ++c;
        Grid->AddColumn({}, QString::fromUtf8(col.caption), col.align, col.width, c != 2, col.kind);
    }
    // The course code becomes the column's tag, by which cellActivated() tells a course column
    // from the others.
    for (const modTongket::Course &course : std::as_const(m_courses))
        Grid->AddColumn({}, course.caption(), S::AlignCenter, 60, true, S::KindFixedNumber, {}, course.maHP);
    for (const TrailingDef &d : trailingOf(m_kind)) {
        // With a single class this column would repeat one value and is hidden. It is still added,
        // so the numbers from column() hold in both cases.
        const bool shown = d.field != tClass || DSLop.size() > 1;
        Grid->AddColumn({}, QString::fromUtf8(d.caption), d.align, d.width, shown, d.kind, {}, {},
                        d.twoDecimals ? QStringLiteral("0.00") : QString());
    }
    // The note's column moves with the number of courses, so the binding is renewed with each
    // layout.
    bindStudentFields({{QLatin1String(modTongket::spec(m_kind).noteColumn), column(tNote)}});
}

void frmTongket::SetRight()
{
    const bool right = modDeclares::CheckRight(QLatin1String(modTongket::spec(m_kind).right));
    // The grid's state is set before updateButtons() runs, because Save is enabled by it.
    Grid->setEditable(right);
    cmdPaste->setEnabled(right);
    updateButtons();
}

void frmTongket::updateButtons()
{
    // A period counts as chosen when it has been loaded and the chooser still has a line selected.
    const bool chosen = !m_period.isEmpty() && cboPeriod->ListIndex() >= 0;
    cmdSave->setEnabled(chosen && Grid->Editable());
    cmdPrint->setEnabled(chosen);
}

// The cumulative window has no attempt chooser and skips the second test.
bool frmTongket::checkPeriod()
{
    const bool ok = modTongket::spec(m_kind).yearly ? KiemtraNamhoc() : KiemtraHocky();
    if (!ok)
        return false;
    if (cboLan && cboLan->ListIndex() < 0) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn lần."));
        cboLan->setFocus();
        return false;
    }
    return true;
}

void frmTongket::Reload()
{
    if (!checkPeriod()) {
        updateButtons();
        return;
    }
    // Unsaved notes are saved under the period still current, before it changes.
    if (!TestSave())
        return;
    m_period = cboPeriod->SelItemText();
    m_attempt = cboLan ? cboLan->SelItemText() : QString();
    const bool final = m_attempt.isEmpty();
    // Letters are derived from 4-point marks, so the 4 and the letter option both load the Bon
    // scale and m_letter tells them apart. With attempt 1, an option 4 left checked has no effect:
    // m_thang is empty and m_letter false.
    m_thang = final && (optThang4->isChecked() || optThangChu->isChecked()) ? QStringLiteral("Bon") : QString();
    m_letter = final && optThangChu->isChecked();
    setProperty("loading", true);
    {
        Busy busy(this);
        const QStringList students = modTongket::studentsOfClasses(DSLop);
        const modTongket::Summary s = modTongket::load(options(), DSLop, students);
        // The courses are set first because SetupGrid() makes a column for each, and the rows come
        // after it because it empties the grid.
        m_courses = s.courses;
        SetupGrid();
        DropFilters();
        fill(s);
        SavedRows.setPersons(persons::loadedOf(s.rows));
    }
    Grid->MarkLoaded();
    setProperty("loading", false);
}

void frmTongket::fill(const modTongket::Summary &s)
{
    const int first = kFixedColumns + 1;
    const QVector<Trailing> fields = trailing();
    modFillbar::Progress progress(int(s.rows.size()), QStringLiteral(" Đang nạp dữ liệu . . ."));
    // Redraw is off during the loop so that the grid is not repainted for each cell.
    Grid->setRedraw(false);
    for (const modTongket::Row &row : s.rows) {
        const int r = Grid->AddRow();
        Grid->setCellText(r, 1, QString::number(r));
        Grid->setCellText(r, 2, row.maSV);
        Grid->setCellText(r, 3, row.maso);
        Grid->setCellText(r, 4, row.holot);
        Grid->setCellText(r, 5, row.ten);
        Grid->setCellText(r, 6, row.ngaysinh);
        for (int i = 0; i < int(row.cells.size()); ++i) {
            const modTongket::Cell &cell = row.cells.at(i);
            Grid->setCellText(r, first + i, cell.text);
            Grid->setCellBackColor(r, first + i, modTongket::shadeColor(modTongket::windowShade(m_kind, cell)));
        }
        // This is the arithmetic of column(): with 3 courses the first trailing field lands in
        // column 7 + 3 = 10.
        for (int i = 0; i < int(fields.size()); ++i)
            Grid->setCellText(r, first + courseCount() + i, fieldText(row, fields.at(i)));
        progress.step();
    }
    Grid->setRedraw(true);
}

bool frmTongket::Save()
{
    if (!checkPeriod() || m_period.isEmpty())
        return false;
    // Ends an open cell editor first, so that a note still being typed is among the rows saved.
    Grid->EndEdit();
    const modTongket::Spec &sp = modTongket::spec(m_kind);
    const QString periodName = sp.yearly ? modGlobal::TenNamhoc(m_period, true) : modGlobal::TenHocky(m_period, true);
    if (!SaveRows(modTongket::notesTable(m_kind, m_period, m_tag, cmdSave->toolTip(), m_title + QStringLiteral(" - ") + periodName)))
        return false;
    ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

void frmTongket::cellActivated(int row, int col)
{
    // Only course columns have a tag, so a double click on a name, an average or the note ends
    // here, as does one on a header or before a load.
    if (row < 1 || col < 1 || row > Grid->Rows() || col > Grid->Cols() || Grid->ColTag(col).isEmpty() || m_period.isEmpty())
        return;
    gMaSVChon = Grid->CellText(row, 2);
    // The dialog gets its student, term and course through these globals, so they are set before
    // it is built. A year stands for its third term here: year 15 becomes term 153.
    gMaHK = modTongket::spec(m_kind).yearly ? m_period + QLatin1Char('3') : m_period;
    gMaHPChon = Grid->ColTag(col);
    frmKetquaHocphan dlg(this);
    dlg.exec();
}

void frmTongket::PrintTitles(QString &tieude1, QString &tieude2) const
{
    const modTongket::Spec &sp = modTongket::spec(m_kind);
    tieude1 = QString::fromUtf8(sp.printTitle);
    if (m_kind == Kind::Term)
        tieude1 += modGlobal::TenHocky(m_period, false);
    else if (m_kind == Kind::Year)
        tieude1 += modGlobal::TenNamhoc(m_period, false);
    // Upper-casing comes after the period name is added, so that it covers the name as well. The
    // cumulative title names no period.
    tieude1 = tieude1.toUpper();
    tieude2 = m_title.toUpper();
}

namespace {

// Classes: the quoted class list (gDSLop when absent); Title: the node's text;
// Period: a term (school-year) code to load instead of the running one.
QWidget *makeSummary(Kind kind, const forms::Args &a)
{
    // LoadDSLop() takes its list from gDSLop, so the argument is put there for the call and the
    // running selection is restored right after it.
    const QString saved = gDSLop;
    if (a.contains(QStringLiteral("Classes")))
        gDSLop = a.value(QStringLiteral("Classes"));
    QStringList classes;
    modGlobal::LoadDSLop(classes);
    gDSLop = saved;
    QString title = a.value(QStringLiteral("Title"));
    if (title.isEmpty())
        title = frmMain::instance() ? frmMain::instance()->SelectedNodeText() : QString();
    auto *w = new frmTongket(kind, classes, title);
    const QString period = a.value(QStringLiteral("Period"));
    if (!period.isEmpty())
        w->cboPeriod->setListIndex(w->cboPeriod->FindItem(period, bmTxCombo::bmSItemText));
    // Opening on the running period loads it at once.
    const int length = modTongket::spec(kind).yearly ? 2 : 3;
    // A year code has 2 characters and a term code 3. A selected line with a code of another
    // length leaves the window open without this load.
    if (w->cboPeriod->ListIndex() >= 0 && w->cboPeriod->SelItemText().size() == length)
        w->Reload();
    return w;
}

} // namespace

// The three forms differ only in the kind they pass on, and each name is the form name in that
// kind's Spec.
CAD_REGISTER_FORM(frmTongketHK, {}, [](const forms::Args &a) { return makeSummary(Kind::Term, a); })
CAD_REGISTER_FORM(frmTongketNH, {}, [](const forms::Args &a) { return makeSummary(Kind::Year, a); })
CAD_REGISTER_FORM(frmTongketTL, {}, [](const forms::Args &a) { return makeSummary(Kind::Cumulative, a); })
