/*
 * Shows the scholarship figures of several home classes for one term or school year, and lets a
 * note per student be edited, saved and printed. Picking a period runs ChonKy, which reads all the
 * classes in one call, parks their rows in m_loaded and has LoadAll list them through LoadData.
 * m_code holds the period the listed rows belong to, so saving and the print titles go by it and
 * not by the chooser. The opener at the end turns the form arguments into a class list and may
 * load a period at once.
 */
#include "attendance/frmHocbong.h"

#include "attendance/modHocbong.h"
#include "mainwindow/frmMain.h"
#include "reports/ShowSuccess.h"
#include "results/modRenluyen.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/DbError.h"
#include "shared/modDeclares.h"
#include "shared/modFillbar.h"
#include "shared/modMessage.h"

#include <QScopeGuard>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

// QString::number keeps up to six significant digits and drops trailing zeros, so 15 credits show
// as 15 and two and a half as 2.5.
QString creditText(float v)
{
    return QString::number(double(v));
}

} // namespace

// The order of steps matters: SetupGrid reads DSLop to decide on the class column and chkChitiet
// to decide on the course lists, so both are set before it runs.
frmHocbong::frmHocbong(Period period, const QStringList &classes, const QString &title, QWidget *parent)
    : ClassReviewWindow(QString(), colMaSV, colHolot, colTen, parent), m_period(period), m_title(title)
{
    setObjectName(period == Period::Year ? QStringLiteral("frmHocbongNH") : QStringLiteral("frmHocbongHK"));
    DSLop = classes;
    // Typing in the chooser leaves no term (year) chosen until a line is picked again.
    bmTxCombo *combo = addPeriodChooser(period == Period::Year, [this] { ChonKy(); }, [this] {
        m_code.clear();
        updateButtons();
    });
    chkChitiet = new QCheckBox(QStringLiteral("Hiển thị chi tiết"), bmBar);
    chkChitiet->setObjectName(QStringLiteral("chkChitiet"));
    barLayout->addWidget(chkChitiet);
    addReviewButton(Btn::Save);
    addReviewButton(Btn::Excel);
    addReviewButton(Btn::Paste);
    addReviewButton(Btn::Print, [this] {
        if (checkChoice())
            cmdPrint_Click();
    });
    addReviewButton(Btn::Filter);
    addReviewButton(Btn::Refresh, [this] { ChonKy(); });
    addReviewButton(Btn::Sort);
    barLayout->addStretch(1);

    reload = [this] { ChonKy(); };
    connect(chkChitiet, &QCheckBox::clicked, this, [this] { chkChitiet_Click(); });
    connectGrid();

    SetupGrid();
    // The term list is narrowed by the first character of the first class code only, or by an
    // empty string when there are no classes.
    if (period == Period::Year)
        modGlobal::LoadComboNamhoc(combo);
    else
        modGlobal::LoadComboHocky(combo, DSLop.isEmpty() ? QString() : DSLop.first().left(1), true, true);
    updateButtons();
}

// The table below must stay in the order of the Column enum. Its first entry, the running number,
// is column 1 and has no enum name; colMaSV follows as 2. A column added to one must be added to
// the other at the same place.
void frmHocbong::SetupGrid()
{
    Grid->ClearRows(true);
    using S = bmSheet;
    const struct {
        const char *caption;
        int width;
        int align;
        int kind;
    } cols[] = {
        {"Stt", 30, S::AlignCenter, S::KindFixedText},
        {"MaSV", 100, S::AlignCenter, S::KindFixedText},
        {"Mã số", 100, S::AlignCenter, S::KindFixedText},
        {"Họ lót", 140, S::AlignLeft, S::KindFixedText},
        {"Tên", 60, S::AlignLeft, S::KindFixedText},
        {"Ngày sinh", 80, S::AlignCenter, S::KindFixedDate},
        {"Kết quả rèn luyện", 80, S::AlignCenter, S::KindFixedText},
        {"Số TC đăng ký", 60, S::AlignCenter, S::KindFixedNumber},
        {"Số TC mới", 60, S::AlignCenter, S::KindFixedNumber},
        {"ĐTB xét học bổng", 60, S::AlignCenter, S::KindFixedNumber},
        {"Xếp loại", 80, S::AlignCenter, S::KindFixedText},
        {"Số HP có ĐHP < 5", 60, S::AlignCenter, S::KindFixedNumber},
        {"Danh sách HP có ĐHP < 5", 120, S::AlignLeft, S::KindFixedText},
        {"Số HP có Đthi < 5", 60, S::AlignCenter, S::KindFixedNumber},
        {"Danh sách HP có Đthi < 5", 120, S::AlignLeft, S::KindFixedText},
        {"Số HK đã học", 60, S::AlignCenter, S::KindFixedNumber},
        {"Khen thưởng", 80, S::AlignLeft, S::KindFixedText},
        {"Kỷ luật", 80, S::AlignLeft, S::KindFixedText},
        {"Lớp", 80, S::AlignCenter, S::KindFixedText},
        {"Ghi chú", 100, S::AlignLeft, S::KindText},
    };
    int c = 0;
    for (const auto &col : cols) {
        ++c;
        // The student code stays in each row though its column is hidden. The class column would
        // repeat one value when a single class is listed, so it needs at least two.
        bool shown = true;
        if (c == colMaSV)
            shown = false;
        else if (c == colLop)
            shown = DSLop.size() > 1;
        else if (c == colDSHPDuoi5 || c == colDSThiDuoi5)
            shown = chkChitiet && chkChitiet->isChecked();
        QString caption = QString::fromUtf8(col.caption);
        if (c == colSoKy && m_period == Period::Year)
            caption = QStringLiteral("Số NH đã học");
        Grid->AddColumn({}, caption, col.align, col.width, shown, col.kind, {}, {},
                        c == colDTBHB ? QStringLiteral("0.00") : QString());
    }
    // The note is the one column not of a fixed kind, and the one field bound to a stored column
    // here.
    bindStudentFields({{QStringLiteral("GhichuHB"), colGhichu}});
}

// Only visibility changes: LoadData fills both lists whether they are shown or not, so ticking the
// box needs no reload.
void frmHocbong::chkChitiet_Click()
{
    const bool on = chkChitiet->isChecked();
    Grid->setColVisible(colDSHPDuoi5, on);
    Grid->setColVisible(colDSThiDuoi5, on);
}

// Each period has its own right. The buttons are refreshed last because Save is enabled by the
// editable state just set on the grid.
void frmHocbong::SetRight()
{
    const bool may = modDeclares::CheckRight(m_period == Period::Year ? QStringLiteral("TK_XETHBNH") : QStringLiteral("TK_XETHBHK"));
    Grid->setEditable(may);
    cmdPaste->setEnabled(may);
    updateButtons();
}

// Both a loaded code and a picked line are needed, since typing in the chooser clears m_code while
// the old rows are still listed. Printing needs no right to edit; saving does.
void frmHocbong::updateButtons()
{
    const bool chosen = !m_code.isEmpty() && chooser()->ListIndex() >= 0;
    cmdSave->setEnabled(chosen && Grid->Editable());
    cmdPrint->setEnabled(chosen);
}

bool frmHocbong::checkChoice()
{
    return m_period == Period::Year ? KiemtraNamhoc() : KiemtraHocky();
}

// When the check fails or TestSave returns false, m_code and the listed rows stay as they were.
void frmHocbong::ChonKy()
{
    if (!checkChoice()) {
        updateButtons();
        return;
    }
    // Unsaved notes are saved under the term (year) they were loaded for.
    if (!TestSave())
        return;
    // From here on Save and the print titles refer to the new period, so this must come after
    // TestSave.
    m_code = chooser()->SelItemText();
    setProperty("loading", true);
    {
        Busy busy(this);
        // Every class's averages are stored in one transaction, then listed class by class.
        const QVector<QVector<scholarship::Row>> rows = scholarship::loadClasses(DSLop, m_code);
        // loadClasses must return one row list per class in the order of DSLop, as the index alone
        // pairs them.
        for (qsizetype i = 0; i < DSLop.size(); ++i)
            m_loaded.insert(DSLop.at(i), rows.at(i));
        m_names = GetTenlops(DSLop);
        // Empties both caches even when LoadAll throws. Rows left behind would otherwise be taken
        // by a later LoadData call under another period.
        const auto forget = qScopeGuard([this] {
            m_loaded.clear();
            m_names.reset();
        });
        LoadAll();
    }
    Grid->MarkLoaded();
    setProperty("loading", false);
}

// Inside ChonKy the rows and names come from the caches; called on its own, it reads the class and
// its name itself. Names are looked up in upper case, rows by the code as it stands in DSLop.
// take() removes the rows, so each prepared list is used once.
void frmHocbong::LoadData(const QString &maL)
{
    const QString tenLop = m_names ? m_names->value(maL.toUpper()) : GetTenlop(maL);
    const QVector<scholarship::Row> rows = m_loaded.contains(maL) ? m_loaded.take(maL) : scholarship::loadClass(maL, m_code);
    SavedRows.addPersons(persons::loadedOf(rows));
    modFillbar::Progress progress(int(rows.size()), QStringLiteral(" Đang nạp dữ liệu . . ."));
    for (const scholarship::Row &s : rows) {
        // The row's own index serves as the running number, so numbering goes on when a further
        // class is appended.
        const int r = Grid->AddRow();
        Grid->setCellText(r, 1, QString::number(r));
        Grid->setCellText(r, colMaSV, s.maSV);
        Grid->setCellText(r, colMaso, s.maso);
        Grid->setCellText(r, colHolot, s.holot);
        Grid->setCellText(r, colTen, s.ten);
        Grid->setCellText(r, colNgaysinh, s.ngaysinh);
        // A missing conduct mark leaves the cell empty; converted to a number it would be graded
        // like a real 0.
        if (!s.diemRL.isNull())
            Grid->setCellText(r, colRenluyen, modRenluyen::XeploaiRL(QString::number(s.diemRL.toDouble())));
        Grid->setCellText(r, colTCDangky, creditText(s.tcDangky));
        Grid->setCellText(r, colTCMoi, creditText(s.tcMoi));
        // A missing average stays blank, so it can be told from 0.00.
        if (!s.dtbhb.isNull())
            Grid->setCellText(r, colDTBHB, QString::number(s.dtbhb.toDouble(), 'f', 2));
        // The class is taken from the unrounded value: an average of 7.996 is shown as 8.00 but
        // classified as 7.996.
        Grid->setCellText(r, colXeploai, scholarship::classify(s.dtbhb));
        Grid->setCellText(r, colSoHPDuoi5, QString::number(s.lowGrades.count));
        Grid->setCellText(r, colDSHPDuoi5, s.lowGrades.list);
        Grid->setCellText(r, colSoThiDuoi5, QString::number(s.lowExams.count));
        Grid->setCellText(r, colDSThiDuoi5, s.lowExams.list);
        Grid->setCellText(r, colSoKy, s.soKy);
        Grid->setCellText(r, colKhenthuong, s.khenthuong);
        Grid->setCellText(r, colKyluat, s.kyluat);
        Grid->setCellText(r, colLop, tenLop);
        Grid->setCellText(r, colGhichu, s.ghichu);
        progress.step();
    }
    Grid->MarkLoaded();
}

// Returns true only once SaveRows has succeeded. The chooser check alone is not enough, because
// the notes are stored under m_code, which may be empty.
bool frmHocbong::Save()
{
    if (!checkChoice() || m_code.isEmpty())
        return false;
    // Ended before the rows are collected, so that a note still being typed is saved with the
    // others.
    Grid->EndEdit();
    const bool year = m_period == Period::Year;
    if (!SaveRows(scholarship::notesTable(m_code, year ? QStringLiteral("Xét học bổng NH") : QStringLiteral("Xét học bổng HK"),
                                          cmdSave->toolTip(),
                                          m_title + QStringLiteral(" - ")
                                              + (year ? modGlobal::TenNamhoc(m_code, true) : modGlobal::TenHocky(m_code, true)))))
        return false;
    ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

void frmHocbong::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = QStringLiteral("Kết quả xét học bổng ")
              + (m_period == Period::Year ? modGlobal::TenNamhoc(m_code, false) : modGlobal::TenHocky(m_code, false));
    tieude2 = m_title;
}

namespace {

// Classes: the quoted class list (gDSLop when absent); Title: the node's text;
// MaHK or MaNH: the term or year to open on.
QWidget *openHocbong(frmHocbong::Period period, const forms::Args &a)
{
    // LoadDSLop takes its list from the global gDSLop, so the argument is swapped in for that one
    // call and the previous list put back for the rest of the program.
    const QString saved = gDSLop;
    if (a.contains(QStringLiteral("Classes")))
        gDSLop = a.value(QStringLiteral("Classes"));
    QStringList classes;
    modGlobal::LoadDSLop(classes);
    gDSLop = saved;
    // Without a title argument the selected node's text is used, or an empty title when there is
    // no main window.
    QString title = a.value(QStringLiteral("Title"));
    if (title.isEmpty())
        title = frmMain::instance() ? frmMain::instance()->SelectedNodeText() : QString();
    auto *w = new frmHocbong(period, classes, title);
    bmTxCombo *combo = w->chooser();
    // A given code replaces whatever line the constructor's filling left selected. Only a line
    // with a two-character year code or a three-character term code is loaded below; otherwise the
    // window opens with an empty grid.
    const QString code = a.value(period == frmHocbong::Period::Year ? QStringLiteral("MaNH") : QStringLiteral("MaHK"));
    if (!code.isEmpty())
        combo->setListIndex(combo->FindItem(code, bmTxCombo::bmSItemText));
    // Opening on the running term (year) loads it at once.
    if (combo->ListIndex() >= 0 && combo->SelItemText().size() == (period == frmHocbong::Period::Year ? 2 : 3))
        w->ChonKy();
    return w;
}

} // namespace

// Both names share one opener and match the object names set in the constructor.
CAD_REGISTER_FORM(frmHocbongHK, {}, [](const forms::Args &a) { return openHocbong(frmHocbong::Period::Term, a); })
CAD_REGISTER_FORM(frmHocbongNH, {}, [](const forms::Args &a) { return openHocbong(frmHocbong::Period::Year, a); })
