/*
 * Shows, for a chosen term, the least and most credits each student may take, beside the standing
 * after the previous term, the debt and the credits enrolled. NapHocky drives the loading: it
 * settles unsaved changes, fixes the term and its predecessor, has the predecessor's standing
 * reviewed, then loads the rows through LoadData. Those two term codes are the state shared by
 * loading, saving and printing. GanKLDKMacdinh only fills cells; Save checks the rows changed
 * since loading and stores them under the loaded term.
 */
#include "registration/frmDangkyKhoiluong.h"

#include "fees/modHocphi.h"
#include "grades/StudentRecord.h"
#include "grades/modDiem.h"
#include "mainwindow/frmMain.h"
#include "reports/ShowSuccess.h"
#include "results/Roster.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/DbError.h"
#include "shared/db/Value.h"
#include "shared/modDeclares.h"
#include "shared/modDocso.h"
#include "shared/modFillbar.h"
#include "shared/modMessage.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QRadioButton>
#include <QSqlQuery>
#include <QToolButton>

namespace {

// A null gives an empty cell, which keeps a value never set apart from a real 0. Whole numbers
// come out without decimals: 18.0 becomes "18" and 18.5 stays "18.5".
QString kldkNumber(const QVariant &v)
{
    return v.isNull() ? QString() : QString::number(db::Value(v).toDouble());
}

} // namespace

frmDangkyKhoiluong::frmDangkyKhoiluong(const QStringList &classes, const QString &title, QWidget *parent)
    : ClassReviewWindow(QString(), colMaSV, colHolot, colTen, parent), m_title(title)
{
    setObjectName(QStringLiteral("frmDangkyKhoiluong"));
    DSLop = classes;
    cmdKLDK = addButton(QStringLiteral("cmdKLDK"), QStringLiteral("Nạp khối lượng mặc định"), QStringLiteral("Mặc định"),
                        [this] { GanKLDKMacdinh(); });
    addReviewButton(Btn::Save, {}, QStringLiteral("Lưu kết quả"));
    addReviewButton(Btn::Paste);
    addReviewButton(Btn::Print);
    addReviewButton(Btn::Excel);
    addReviewButton(Btn::Sort);
    addReviewButton(Btn::Filter);
    addReviewButton(Btn::Refresh, [this] { NapHocky(); });
    // The first callback loads the chosen term; the second forgets it. While m_maHK is empty Save
    // refuses and SetRight keeps the save button disabled.
    addPeriodChooser(false, [this] { NapHocky(); }, [this] { m_maHK.clear(); });
    // A change of scale needs a full reload, because LoadData picks the column of the average in
    // its query according to m_thang.
    addScaleOptions(QStringLiteral("Bon"), [this] { NapHocky(); });
    barLayout->addStretch(1);

    reload = [this] { NapHocky(); };
    connectGrid();

    // The columns must exist before the term list is filled, since a chosen term leads to rows
    // being loaded.
    SetupGrid();
    modGlobal::LoadComboHocky(cboHocky, DSLop.isEmpty() ? QString() : DSLop.first().left(1), true, true);
    // Choosing the running term loads it at once.
    if (cboHocky->ListIndex() >= 0 && cboHocky->SelItemText().size() == 3)
        NapHocky();
}

void frmDangkyKhoiluong::SetupGrid()
{
    Grid->ClearRows(true);
    using S = bmSheet;
    // The entries stand in the order of the Column enum. The counter is raised before use, so
    // "Stt" is column 1 and "MaSV" is column 2, equal to colMaSV; a new entry needs its enum value
    // at the same position.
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
        {"ĐTB tích lũy", 60, S::AlignCenter, S::KindFixedNumber},
        {"Số TC tích lũy", 60, S::AlignCenter, S::KindFixedNumber},
        {"Xếp hạng năm ĐT", 60, S::AlignCenter, S::KindFixedNumber},
        {"Xếp hạng học lực", 90, S::AlignCenter, S::KindFixedText},
        {"Học phí thiếu", 80, S::AlignRight, S::KindFixedNumber},
        {"Xét học vụ", 80, S::AlignCenter, S::KindFixedText},
        {"Số TC tối thiểu", 60, S::AlignCenter, S::KindNumber},
        {"Số TC tối đa", 60, S::AlignCenter, S::KindNumber},
        {"Số TC đăng ký", 60, S::AlignCenter, S::KindFixedNumber},
        {"Số TC mới", 60, S::AlignCenter, S::KindFixedNumber},
        {"Ghi chú", 100, S::AlignLeft, S::KindText},
        {"Lớp", 80, S::AlignCenter, S::KindFixedText},
    };
    int c = 0;
    for (const auto &col : cols) {
        ++c;
        // The student code is hidden but must stay in the grid, because rows() reads it from
        // there. The class appears only when more than one is listed.
        const bool shown = c == colMaSV ? false : c == colLop ? DSLop.size() > 1 : true;
        const QString format = c == colDTBTL ? QStringLiteral("0.00") : QString();
        Grid->AddColumn({}, QString::fromUtf8(col.caption), col.align, col.width, shown, col.kind, {}, {}, format);
    }
    // Just these three columns are tied to stored fields; the others are there for reference.
    bindStudentFields({{QStringLiteral("SotinchiMin"), colMin}, {QStringLiteral("SotinchiMax"), colMax}, {QStringLiteral("GhichuKLDK"), colGhichu}});
}

// Filling in defaults needs only the right, whereas saving also needs a loaded term, as the rows
// are stored under it.
void frmDangkyKhoiluong::SetRight()
{
    const bool right = modDeclares::CheckRight(QStringLiteral("QL_KLDK"));
    const bool chosen = !m_maHK.isEmpty();
    cmdSave->setEnabled(right && chosen);
    cmdKLDK->setEnabled(right);
    Grid->setEditable(right);
}

void frmDangkyKhoiluong::NapHocky()
{
    if (!KiemtraHocky())
        return;
    // Unsaved changes must be settled before m_maHK is replaced: Save stores under m_maHK, so
    // after the switch the old term's limits would be written to the new term.
    if (!TestSave())
        return;
    m_maHK = cboHocky->SelItemText();
    m_truoc = modDiem::HockyTruoc(m_maHK);
    // The property marks the window as loading until the end of the method; a database error is
    // caught below, so it is reset in that case too.
    setProperty("loading", true);
    try {
        Busy busy(this);
        // The previous term's standing is brought up to date first; a summer
        // term is reviewed only where its own review is asked for, never by
        // opening this list.
        if (!m_truoc.endsWith(QLatin1Char('3')))
            modDiem::reviewStanding(DSLop, {m_truoc});
        // This must follow the review, because LoadData reads the previous term's summary rows
        // that the review brings up to date.
        LoadAll();
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(e.text(), false);
    }
    Grid->MarkLoaded();
    setProperty("loading", false);
}

// Adds the rows of one class. Summaries and enrolments are fetched for the whole class and looked
// up by upper-case student code; only the tuition owed is asked for student by student.
void frmDangkyKhoiluong::LoadData(const QString &maL)
{
    const QString tenLop = GetTenlop(maL);
    const QVector<results::Student> students = results::classStudents(maL);
    SavedRows.addPersons(persons::loadedOf(students));
    modFillbar::Progress progress(int(students.size()), QStringLiteral(" Đang nạp dữ liệu . . ."));
    // The class's summary rows of both terms and its enrolments, read once.
    QHash<QString, QVector<QVariant>> truoc, nay;
    // A column name cannot be a bound parameter, so it is inserted into the text from two fixed
    // choices, while the class and the term are bound.
    const QString dtbtl = m_thang.isEmpty() ? QStringLiteral("DTBTL") : QStringLiteral("DTBTLBon");
    gConnection.forEach(QStringLiteral("SELECT A.MaSV, A.%1, A.SotinchiTL, A.XHnam, A.XHhoc, A.KQxetHV FROM TongketHK A "
                                       "JOIN Sinhvien B ON A.MaSV = B.MaSV WHERE B.MaL = ? AND A.MaHK = ?")
                            .arg(dtbtl),
                        {maL, m_truoc}, [&](const QSqlQuery &q) {
                            // The stored order is what the row loop relies on: 0 average, 1
                            // credits accumulated, 2 XHnam, 3 XHhoc, 4 KQxetHV.
                            truoc.insert(q.value(0).toString().toUpper(),
                                         {q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)});
                        });
    gConnection.forEach(QStringLiteral("SELECT A.MaSV, A.SotinchiMin, A.SotinchiMax, A.GhichuKLDK FROM TongketHK A "
                                       "JOIN Sinhvien B ON A.MaSV = B.MaSV WHERE B.MaL = ? AND A.MaHK = ?"),
                        {maL, m_maHK}, [&](const QSqlQuery &q) {
                            nay.insert(q.value(0).toString().toUpper(), {q.value(1), q.value(2), q.value(3)});
                        });
    QHash<QString, grades::StudentRecord> records;
    for (const grades::StudentRecord &r : grades::loadClasses({maL}, grades::Curriculum | grades::Enrolments))
        records.insert(r.maSV.toUpper(), r);
    for (const results::Student &s : students) {
        const int r = Grid->AddRow();
        Grid->setCellText(r, 1, QString::number(r));
        Grid->setCellText(r, colMaSV, s.maSV);
        Grid->setCellText(r, colMaso, s.maso);
        Grid->setCellText(r, colHolot, s.holot);
        Grid->setCellText(r, colTen, s.ten);
        Grid->setCellText(r, colNgaysinh, s.ngaysinh);
        const auto t = truoc.constFind(s.maSV.toUpper());
        // A student with no summary row for the previous term keeps these cells empty.
        if (t != truoc.constEnd()) {
            const QVector<QVariant> &v = *t;
            // The average always carries two decimals, so 6.5 is shown as 6.50.
            Grid->setCellText(r, colDTBTL, v[0].isNull() ? QString() : QString::number(v[0].toDouble(), 'f', 2));
            Grid->setCellText(r, colTCTL, kldkNumber(v[1]));
            Grid->setCellText(r, colXHnam, kldkNumber(v[2]));
            // Zero becomes the weak rank and any other stored value the normal one; null stays
            // blank. The wording matters beyond display, because GanKLDKMacdinh passes this cell's
            // text to MacdinhKLDK to choose the default limits.
            if (!v[3].isNull())
                Grid->setCellText(r, colXHhoc, v[3].toInt() == 0 ? modKhoiluong::kYeu : modKhoiluong::kBinhthuong);
            Grid->setCellText(r, colXetHV, v[4].isNull() ? QString() : v[4].toString());
        }
        // The debt is counted up to the previous term, not the one being registered for.
        Grid->setCellText(r, colHocphi, FormatSo(modHocphi::TongConthieuDenHK(s.maSV, m_truoc)));
        const auto n = nay.constFind(s.maSV.toUpper());
        if (n != nay.constEnd()) {
            Grid->setCellText(r, colMin, kldkNumber((*n)[0]));
            Grid->setCellText(r, colMax, kldkNumber((*n)[1]));
            Grid->setCellText(r, colGhichu, (*n)[2].isNull() ? QString() : (*n)[2].toString());
        }
        // A student missing from the table yields a default-constructed record, so the lines below
        // need no test for it.
        const grades::StudentRecord rec = records.value(s.maSV.toUpper());
        // The two credit columns come from the same call; its last argument, false here and true
        // on the next line, makes the difference between all enrolled and new credits.
        Grid->setCellText(r, colDangky, QString::number(double(grades::creditsOfTerm(rec, m_maHK, false))));
        Grid->setCellText(r, colMoi, QString::number(double(grades::creditsOfTerm(rec, m_maHK, true))));
        Grid->setCellText(r, colLop, tenLop);
        progress.step();
    }
    Grid->MarkLoaded();
}

// Overwrites both limits in every row, including values already typed, which is why it asks first.
// Nothing reaches the database until Save.
void frmDangkyKhoiluong::GanKLDKMacdinh()
{
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn nạp khối lượng mặc định?")))
        return;
    for (int r = 1; r <= Grid->Rows(); ++r) {
        int min = 0, max = 0;
        modKhoiluong::MacdinhKLDK(Grid->CellText(r, colXHhoc), min, max);
        Grid->setCellText(r, colMin, QString::number(min));
        Grid->setCellText(r, colMax, QString::number(max));
    }
    ShowSuccess(QStringLiteral("Nạp xong"));
}

// Element i describes grid row i + 1, with no row left out; Save depends on this when it picks
// rows by number.
QVector<modKhoiluong::Dong> frmDangkyKhoiluong::rows() const
{
    QVector<modKhoiluong::Dong> out;
    for (int r = 1; r <= Grid->Rows(); ++r)
        out << modKhoiluong::Dong{Grid->CellText(r, colMaSV), Grid->CellNumber(r, colMin), Grid->CellNumber(r, colMax),
                                  Grid->CellNumber(r, colDangky), Grid->CellText(r, colGhichu)};
    return out;
}

bool frmDangkyKhoiluong::Save()
{
    if (!KiemtraHocky() || m_maHK.isEmpty() || !modDeclares::CheckRight(QStringLiteral("QL_KLDK")))
        return false;
    // An open cell must be closed before rows() reads the grid, or the value being typed would
    // escape both the check and the save.
    Grid->EndEdit();
    // Only the rows the user changed are checked: a row he left untouched is
    // not his to put right before his own change can be stored.
    const QVector<modKhoiluong::Dong> all = rows();
    // The two lists grow together: gridRows holds, for each entry to check, the grid row it came
    // from.
    QVector<modKhoiluong::Dong> list;
    QVector<int> gridRows;
    for (int r = 1; r <= Grid->Rows(); ++r)
        if (Grid->RowChangedSinceLoad(r)) {
            list << all.at(r - 1);
            gridRows << r;
        }
    if (const auto loi = modKhoiluong::Kiemtra(list)) {
        // The check counts rows from 1 within the changed ones only, so the number is translated
        // back. With grid rows 3 and 7 changed, an error in row 2 leads to gridRows.at(1), and the
        // cursor goes to row 7.
        Grid->setRow(gridRows.at(loi->row - 1));
        modMessage::MsgWarning(loi->text, false);
        Grid->setFocus();
        return false;
    }
    // The rows are stored under the term they were loaded for, not under whatever the chooser
    // shows.
    if (!SaveRows(modKhoiluong::BangKhoiluong(m_maHK)))
        return false;
    ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

void frmDangkyKhoiluong::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = QStringLiteral("Bảng khối lượng đăng ký học ") + modGlobal::TenHocky(m_maHK, false);
    tieude2 = m_title;
}

// Classes: the quoted class list (gDSLop when absent); Title: the node's text; MaHK: a term to open on.
CAD_REGISTER_FORM(frmDangkyKhoiluong, {}, [](const forms::Args &a) -> QWidget * {
    // The global class list is replaced just for the call of LoadDSLop, which takes its input from
    // there, and is then put back.
    const QString saved = gDSLop;
    if (a.contains(QStringLiteral("Classes")))
        gDSLop = a.value(QStringLiteral("Classes"));
    QStringList classes;
    modGlobal::LoadDSLop(classes);
    gDSLop = saved;
    QString title = a.value(QStringLiteral("Title"));
    if (title.isEmpty())
        title = frmMain::instance() ? frmMain::instance()->SelectedNodeText() : QString();
    auto *w = new frmDangkyKhoiluong(classes, title);
    const QString term = a.value(QStringLiteral("MaHK"));
    if (!term.isEmpty()) {
        // The constructor may already have loaded the running term, so the requested one is
        // selected and loaded on top of it.
        w->cboHocky->setListIndex(w->cboHocky->FindItem(term, bmTxCombo::bmSItemText));
        w->NapHocky();
    }
    return w;
})
