/*
 * Reviews the academic standing of a set of classes for one term and lists the outcome in a grid
 * where the note column alone takes typing. Picking a term, refreshing or switching the scale
 * leads to XetHocvu, which runs the grade engine, has readClasses fetch the surrounding data for
 * the whole class list at once, and then loads the grid. LoadData adds the rows of one class, from
 * that shared data when it is present or from its own reading otherwise. m_maHK holds the term
 * last reviewed; the buttons, the save and the print titles depend on it, so it changes only after
 * pending edits are settled.
 */
#include "results/frmXetHocvu.h"

#include "fees/modHocphi.h"
#include "grades/StudentRecord.h"
#include "grades/modDiem.h"
#include "mainwindow/frmMain.h"
#include "reports/ShowSuccess.h"
#include "results/Roster.h"
#include "results/modRenluyen.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/CodeList.h"
#include "shared/modDeclares.h"
#include "shared/modDocso.h"
#include "shared/modFillbar.h"
#include "shared/modHethong.h"
#include "shared/modMessage.h"

#include <QHBoxLayout>
#include <QScopeGuard>
#include <QHash>
#include <QSqlQuery>
#include <QToolButton>

namespace {

const QString kXetHocvuTag = QStringLiteral("Xét học vụ HK");

// A null stays blank, so a figure that was never stored cannot be mistaken for 0. Whole values
// lose their decimals: 12.0 gives "12" and 7.25 gives "7.25".
QString numberText(const QVariant &v)
{
    return v.isNull() ? QString() : QString::number(v.toDouble());
}

} // namespace

frmXetHocvu::frmXetHocvu(const QStringList &classes, const QString &title, QWidget *parent)
    : ClassReviewWindow(kXetHocvuTag, colMaSV, colHolot, colTen, parent), m_title(title)
{
    setObjectName(QStringLiteral("frmXetHocvu"));
    // Set before SetupGrid and the term chooser are run below: the first decides from it whether
    // the class column shows, the second takes the first character of the first class code.
    DSLop = classes;
    addReviewButton(Btn::Save, {}, QStringLiteral("Lưu kết quả"));
    addReviewButton(Btn::Excel);
    addReviewButton(Btn::Refresh, [this] { XetHocvu(); });
    addReviewButton(Btn::Print);
    addReviewButton(Btn::Filter);
    addReviewButton(Btn::Sort);
    addReviewButton(Btn::ChosenList);
    // Typing in the chooser leaves no term chosen until a line is picked again.
    addPeriodChooser(false, [this] { XetHocvu(); }, [this] {
        m_maHK.clear();
        updateTermButtons();
    });
    addScaleOptions(QStringLiteral("Bon"), [this] { XetHocvu(); });
    barLayout->addStretch(1);

    // The reload hook runs the full review, so a reload computes the standing again instead of
    // just listing the stored figures.
    reload = [this] { XetHocvu(); };
    connectGrid();

    SetupGrid();
    modGlobal::LoadComboHocky(cboHocky, DSLop.isEmpty() ? QString() : DSLop.first().left(1), false, true);
    updateTermButtons();
}

void frmXetHocvu::SetupGrid()
{
    Grid->ClearRows(true);
    using S = bmSheet;
    // The entries must stay in the order of the Column enum. The loop counts from 1 and compares
    // that count with colMaSV, colLop and the others, so an entry added or moved here alone would
    // shift captions away from the values LoadData writes.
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
        {"ĐTB học kỳ", 60, S::AlignCenter, S::KindFixedNumber},
        {"ĐTB tích lũy", 60, S::AlignCenter, S::KindFixedNumber},
        {"Số TC tích lũy", 60, S::AlignCenter, S::KindFixedNumber},
        {"Xếp hạng năm ĐT", 60, S::AlignCenter, S::KindFixedNumber},
        {"Xếp hạng học lực", 90, S::AlignCenter, S::KindFixedNumber},
        {"Số HK đã học", 60, S::AlignCenter, S::KindFixedNumber},
        {"Kỷ luật", 80, S::AlignLeft, S::KindFixedText},
        {"Số lần bị kỷ luật", 60, S::AlignCenter, S::KindFixedNumber},
        {"Học phí thiếu", 80, S::AlignRight, S::KindFixedNumber},
        {"Kết quả xét", 80, S::AlignCenter, S::KindFixedText},
        {"Ghi chú xét", 120, S::AlignLeft, S::KindFixedText},
        {"Lớp", 80, S::AlignCenter, S::KindFixedText},
        {"Ghi chú", 100, S::AlignLeft, S::KindText},
    };
    int c = 0;
    for (const auto &col : cols) {
        ++c;
        // The student code stays in the grid as a hidden column, and the class column shows only
        // when more than one class is listed.
        const bool shown = c == colMaSV ? false : c == colLop ? DSLop.size() > 1 : true;
        const QString format = (c == colDTB || c == colDTBTL) ? QStringLiteral("0.00") : QString();
        Grid->AddColumn({}, QString::fromUtf8(col.caption), col.align, col.width, shown, col.kind, {}, {}, format);
    }
    // Ties the stored field GhichuHV to the note column, the one column above that is not of a
    // fixed kind.
    bindStudentFields({{QStringLiteral("GhichuHV"), colGhichu}});
}

void frmXetHocvu::SetRight()
{
    // The grid's editable state is set first because updateTermButtons reads it to decide whether
    // saving is offered.
    Grid->setEditable(modDeclares::CheckRight(QStringLiteral("TK_XETHVHK")));
    updateTermButtons();
}

void frmXetHocvu::updateTermButtons()
{
    // Both conditions are needed: m_maHK is the term that was reviewed, while the list index tells
    // whether the chooser still stands on a line. Printing needs no more than this; saving needs
    // an editable grid as well.
    const bool chosen = !m_maHK.isEmpty() && cboHocky->ListIndex() >= 0;
    cmdSave->setEnabled(chosen && Grid->Editable());
    cmdPrint->setEnabled(chosen);
}

void frmXetHocvu::XetHocvu()
{
    if (!KiemtraHocky()) {
        updateTermButtons();
        return;
    }
    // Pending edits are settled while m_maHK still names the term they belong to, since Save
    // writes under that code. A refusal leaves the old term and its rows in place.
    if (!TestSave())
        return;
    m_maHK = cboHocky->SelItemText();
    setProperty("loading", true);
    {
        Busy busy(this);
        // Runs ahead of readClasses, so the summary rows are read after the grade engine has
        // finished with the term.
        modDiem::reviewStanding(DSLop, {m_maHK}, &m_reviewed);
        m_haveReviewed = true;
        // The records and class data serve this one load. The guard drops them when the block
        // ends, also when an exception leaves it, so a later LoadData cannot list figures from an
        // earlier review.
        const auto forget = qScopeGuard([this] {
            m_haveReviewed = false;
            m_reviewed.clear();
            m_classData.reset();
        });
        // Filled before LoadAll, so that LoadData finds it and does not query class by class.
        m_classData = readClasses(DSLop);
        LoadAll();
    }
    Grid->MarkLoaded();
    setProperty("loading", false);
}

frmXetHocvu::ClassData frmXetHocvu::readClasses(const QStringList &classes) const
{
    ClassData d;
    const QVector<QVector<results::Student>> students = results::classesStudents(classes);
    QStringList codes;
    // The two lists run in parallel: entry i of students belongs to class i. The student codes of
    // all classes are gathered along the way for the two bulk queries at the end.
    for (int i = 0; i < int(classes.size()); ++i) {
        d.students.insert(classes.at(i).toUpper(), students.at(i));
        for (const results::Student &s : students.at(i))
            codes << s.maSV;
    }
    d.names = GetTenlops(classes);
    // The classes' summary rows of the term.
    const QString dtb = QStringLiteral("DTB") + m_thang, dtbtl = QStringLiteral("DTBTL") + m_thang;
    db::Params p;
    // The class condition comes before the term in the WHERE clause, so its values enter p first
    // and the term code is appended after them. Swapping the two would bind values to the wrong
    // placeholders.
    const QString in = db::codelist::in(gConnection, QStringLiteral("B.MaL"), classes, p);
    p << m_maHK;
    // m_thang picks which pair of average columns is read. Column names cannot be bound as
    // parameters, so they are put into the text.
    gConnection.forEach(QStringLiteral("SELECT A.MaSV, A.DiemRL, A.%1, A.%2, A.SotinchiTL, A.XHnam, A.XHhoc, A.SttHK, A.KQxetHV, "
                                       "A.GhichuKQxetHV, A.GhichuHV FROM TongketHK A INNER JOIN Sinhvien B ON A.MaSV = B.MaSV "
                                       "WHERE %3 AND A.MaHK = ?")
                            .arg(dtb, dtbtl, in),
                        p, [&d](const QSqlQuery &q) {
                            // The student code becomes the key and the other ten columns move down
                            // by one: v[0] is DiemRL, v[1] and v[2] are the averages, v[9] is
                            // GhichuHV. LoadData reads by these positions, so a change to the
                            // SELECT order has to be made there too.
                            QVector<QVariant> v;
                            for (int i = 1; i <= 10; ++i)
                                v << q.value(i);
                            d.summary.insert(q.value(0).toString(), v);
                        });
    // The measures of the term and what is owed, for every student at once.
    d.measures = modDiem::DSKyluatHKCacSV(codes, m_maHK);
    d.owed = modHocphi::TongConthieuDenHKCacSV(codes, m_maHK);
    return d;
}

void frmXetHocvu::LoadData(const QString &maL)
{
    // Declared outside the if because data below refers to it until the method ends. It is filled
    // only when no review has prepared m_classData.
    std::optional<ClassData> own;
    if (!m_classData)
        own = readClasses({maL});
    const ClassData &data = m_classData ? *m_classData : *own;
    const QString tenLop = data.names.value(maL.toUpper());
    const QVector<results::Student> students = data.students.value(maL.toUpper());
    SavedRows.addPersons(persons::loadedOf(students));
    const QHash<QString, QVector<QVariant>> &summary = data.summary;
    const QHash<QString, QString> &measures = data.measures;
    const QMap<QString, qint64> &owed = data.owed;
    modFillbar::Progress progress(int(students.size()), QStringLiteral(" Đang nạp dữ liệu . . ."));
    // The credits of the term come from every student's record, read once for the class.
    QVector<grades::StudentRecord> records;
    if (!m_haveReviewed)
        records = grades::loadClasses({maL}, grades::Curriculum | grades::Enrolments | grades::Disciplines);
    QHash<QString, const grades::StudentRecord *> recordOf;
    // The map points into m_reviewed or records without copying, so neither may change while it is
    // in use. m_reviewed covers all reviewed classes and is filtered by class here; records was
    // read for this class alone.
    for (const grades::StudentRecord &rec : std::as_const(m_haveReviewed ? m_reviewed : records)) {
        if (!m_haveReviewed || rec.maL.compare(maL, Qt::CaseInsensitive) == 0)
            recordOf.insert(rec.maSV.toUpper(), &rec);
    }
    const auto credits = [&](const QString &maSV, bool onlyNew) {
        const grades::StudentRecord *rec = recordOf.value(maSV.toUpper());
        // A student without a record in the map is asked for singly through modDiem, so the cell
        // is still filled. The discipline count below follows the same pattern.
        return rec ? grades::creditsOfTerm(*rec, m_maHK, onlyNew) : modDiem::TongSotinchiHK(maSV, m_maHK, onlyNew);
    };
    const auto disciplines = [&](const QString &maSV) {
        const grades::StudentRecord *rec = recordOf.value(maSV.toUpper());
        return rec ? grades::disciplineCount(*rec, m_maHK) : modDiem::DemKyluatHocvu(maSV, m_maHK);
    };
    for (const results::Student &s : students) {
        const int r = Grid->AddRow();
        // The number is the grid row itself, so it runs on when a second class is added below the
        // first.
        Grid->setCellText(r, 1, QString::number(r));
        Grid->setCellText(r, colMaSV, s.maSV);
        Grid->setCellText(r, colMaso, s.maso);
        Grid->setCellText(r, colHolot, s.holot);
        Grid->setCellText(r, colTen, s.ten);
        Grid->setCellText(r, colNgaysinh, s.ngaysinh);
        Grid->setCellText(r, colTCDangky, QString::number(double(credits(s.maSV, false))));
        Grid->setCellText(r, colTCMoi, QString::number(double(credits(s.maSV, true))));
        // Looked up by the code as stored, whereas measures and owed use the upper-case code. A
        // student without a summary row keeps these cells blank, but still gets credits,
        // discipline and tuition.
        const auto it = summary.constFind(s.maSV);
        if (it != summary.constEnd()) {
            const QVector<QVariant> &v = *it;
            // The score goes through text to its band: 85 becomes "85" and then "Tốt". A null
            // leaves the cell empty.
            if (!v[0].isNull())
                Grid->setCellText(r, colRenluyen, modRenluyen::XeploaiRL(QString::number(v[0].toDouble())));
            // Averages keep two decimals, so 7.5 shows as "7.50".
            Grid->setCellText(r, colDTB, v[1].isNull() ? QString() : QString::number(v[1].toDouble(), 'f', 2));
            Grid->setCellText(r, colDTBTL, v[2].isNull() ? QString() : QString::number(v[2].toDouble(), 'f', 2));
            Grid->setCellText(r, colTCTL, numberText(v[3]));
            Grid->setCellText(r, colXHnam, numberText(v[4]));
            // Zero reads "Yếu" and every other stored number "Bình thường"; a null stays blank so
            // that it is not taken for zero.
            if (!v[5].isNull())
                Grid->setCellText(r, colXHhoc, v[5].toInt() == 0 ? QStringLiteral("Yếu") : QStringLiteral("Bình thường"));
            Grid->setCellText(r, colSttHK, numberText(v[6]));
            Grid->setCellText(r, colKQ, v[7].toString());
            Grid->setCellText(r, colGhichuKQ, v[8].toString());
            Grid->setCellText(r, colGhichu, v[9].toString());
        }
        Grid->setCellText(r, colKyluat, measures.value(s.maSV.toUpper()));
        Grid->setCellText(r, colSoKyluat, QString::number(disciplines(s.maSV)));
        // A student missing from the map counts as owing 0, the default of the lookup.
        Grid->setCellText(r, colHocphi, FormatSo(owed.value(s.maSV.toUpper())));
        Grid->setCellText(r, colLop, tenLop);
        progress.step();
    }
    Grid->MarkLoaded();
}

bool frmXetHocvu::Save()
{
    if (!KiemtraHocky() || m_maHK.isEmpty())
        return false;
    // Closes the cell being edited, so that text still in its editor is part of the grid when the
    // rows are saved.
    Grid->EndEdit();
    // Names just the note for writing, under the reviewed term. The message is for the case where
    // a row was changed or deleted elsewhere since it was loaded.
    gridsave::Table table = grades::summaryTable(
        m_maHK, {{QStringLiteral("GhichuHV"), gridsave::Kind::Text}},
        QStringLiteral("Ghi chú học vụ của %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại danh sách rồi sửa lại."));
    table.check = [](const QVector<gridsave::Row> &) {
        // The right may have been taken since the window was opened.
        if (!modDeclares::CheckRight(QStringLiteral("TK_XETHVHK")))
            throw gridsave::Refused(QStringLiteral("Bạn không có quyền lưu kết quả xét học vụ, dữ liệu chưa được lưu."));
    };
    // Built ahead of the save and captured by value, so the log entry names the class title and
    // term this save was started for.
    const QString note = m_title + QStringLiteral(" - ") + modGlobal::TenHocky(m_maHK, true);
    table.finish = [this, note](const QVector<gridsave::Row> &) { modHethong::GhiNhatky(m_tag, cmdSave->toolTip(), note); };
    if (!SaveRows(table))
        return false;
    ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

void frmXetHocvu::cmdDSchon_Click()
{
    QList<int> shown;
    for (int r = 1; r <= Grid->Rows(); ++r) {
        if (Grid->RowSelected(r))
            shown << r;
    }
    fillChosenList(shown);
}

void frmXetHocvu::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = QStringLiteral("Kết quả xét học vụ ") + modGlobal::TenHocky(m_maHK, false);
    tieude2 = m_title;
}

// Classes: the quoted class list (gDSLop when absent); Title: the node's text.
CAD_REGISTER_FORM(frmXetHocvu, {}, [](const forms::Args &a) -> QWidget * {
    // The class list travels through the global gDSLop. The previous value is kept and put back
    // right after LoadDSLop, so opening this window does not change the selection other code sees.
    const QString saved = gDSLop;
    if (a.contains(QStringLiteral("Classes")))
        gDSLop = a.value(QStringLiteral("Classes"));
    QStringList classes;
    modGlobal::LoadDSLop(classes);
    gDSLop = saved;
    QString title = a.value(QStringLiteral("Title"));
    if (title.isEmpty())
        title = frmMain::instance() ? frmMain::instance()->SelectedNodeText() : QString();
    auto *w = new frmXetHocvu(classes, title);
    const QString term = a.value(QStringLiteral("MaHK"));
    if (!term.isEmpty())
        w->cboHocky->setListIndex(w->cboHocky->FindItem(term, bmTxCombo::bmSItemText));
    // Opening on the running term reviews it at once.
    if (w->cboHocky->ListIndex() >= 0 && w->cboHocky->SelItemText().size() == 3)
        w->XetHocvu();
    return w;
})
