/*
 * Lists the students of one or more home classes and lets an entitled user choose each one's
 * specialisation from a combo limited to one major. The constructor builds in dependency order:
 * class list and major, then the combo, then the columns that use it, then the rows, and finally
 * the rights. LoadData fills the rows of one class, keeping the specialisation's code behind the
 * name shown. Save tests the same right that enables the editing, closes the open cell and hands
 * the changes to SaveRows. The form factory at the end turns the caller's arguments into a class
 * list and a title.
 */
#include "registration/frmDangkyCN.h"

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
#include "shared/modFillbar.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"

#include <QHash>
#include <QSqlQuery>
#include <QToolButton>

namespace {

const QString kDangkyCNWindow = QStringLiteral("Đăng ký chuyên ngành");

} // namespace

frmDangkyCN::frmDangkyCN(const QStringList &classes, const QString &title, QWidget *parent)
    : ClassReviewWindow(QString(), colMaSV, colHolot, colTen, parent), m_title(title)
{
    setObjectName(QStringLiteral("frmDangkyCN"));
    // The class list comes first because the major, the combo and the visibility of the class
    // column all depend on it. Only the first class decides the major: a code such as D21ABC01
    // gives D plus ABC, so DABC. With an empty list the major stays empty.
    DSLop = classes;
    // The major of the first class: its level letter and characters 4 to 6.
    if (!DSLop.isEmpty())
        m_maNG = DSLop.first().left(1) + DSLop.first().mid(3, 3);
    for (const Btn b : {Btn::Save, Btn::Excel, Btn::Print, Btn::Sort, Btn::Filter, Btn::Refresh, Btn::ChosenList})
        addReviewButton(b);
    barLayout->addStretch(1);

    cboCN = new bmTxCombo(this);
    cboCN->setObjectName(QStringLiteral("cboCN"));
    // The combo is never placed in a layout; SetupGrid lends it to the specialisation column as
    // that column's editor.
    cboCN->hide();
    // No empty line is offered; a student without a specialisation keeps an empty cell.
    gConnection.forEach(QStringLiteral("SELECT MaCNG, Chuyennganh FROM Chuyennganh WHERE MaNG = ? ORDER BY Chuyennganh, MaCNG"),
                        {m_maNG}, [this](const QSqlQuery &q) {
                            // The name is the text the user sees, and MaCNG goes along as the
                            // item's own code, which is what the bound field needs.
                            cboCN->AddItem(db::Value(q.value(1)).toString(), -1, false, -1, q.value(0).toString());
                        });

    // When TestSave answers false the grid stays as it is. MarkLoaded has to follow the filling,
    // so that freshly loaded cells do not count as the user's changes.
    reload = [this] {
        if (TestSave()) {
            Busy busy(this);
            LoadAll();
            Grid->MarkLoaded();
        }
    };
    connectGrid();
    SetupGrid();
    {
        Busy busy(this);
        LoadAll();
    }
    Grid->MarkLoaded();
    SetRight();
}

// The columns must be added in the order of the Column enum: Stt is column 1, and the enum starts
// with colMaSV = 2. Moving one here without the enum would put values under the wrong heading.
void frmDangkyCN::SetupGrid()
{
    using S = bmSheet;
    Grid->ClearRows(true);
    Grid->AddColumn({}, QStringLiteral("Stt"), S::AlignLeft, 30, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("MaSV"), S::AlignLeft, 100, false, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Mã số"), S::AlignCenter, 100, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Họ lót"), S::AlignLeft, 140, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Tên"), S::AlignLeft, 60, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Ngày sinh"), S::AlignCenter, 80, true, S::KindFixedDate);
    Grid->AddColumn({}, QStringLiteral("Chuyên ngành"), S::AlignLeft, 250, true, S::KindLookup);
    // The class is shown only when several classes are listed together; with one it would repeat
    // the same text in every row.
    Grid->AddColumn({}, QStringLiteral("Lớp"), S::AlignLeft, 100, DSLop.size() > 1, S::KindFixedText);
    Grid->setColCombo(colChuyennganh, cboCN);
    bindStudentFields({{QStringLiteral("MaCNG"), colChuyennganh}});
}

// Codes and names are read into two tables before the loop, so filling a row needs no query of its
// own. Both are keyed in upper case, which makes the lookups ignore differences of letter case.
void frmDangkyCN::LoadData(const QString &maL)
{
    const QString tenLop = GetTenlop(maL);
    QHash<QString, QVariant> codes;
    gConnection.forEach(QStringLiteral("SELECT MaSV, MaCNG FROM Sinhvien WHERE MaL = ?"), {maL},
                        [&](const QSqlQuery &q) { codes.insert(q.value(0).toString().toUpper(), q.value(1)); });
    QHash<QString, QString> names;
    // All specialisations are read here, not just those of the major in the combo, so a student
    // holding one of another major still gets its name shown.
    gConnection.forEach(QStringLiteral("SELECT MaCNG, Chuyennganh FROM Chuyennganh"), {}, [&](const QSqlQuery &q) {
        names.insert(q.value(0).toString().toUpper(), db::Value(q.value(1)).toString());
    });
    const QVector<results::Student> students = results::classStudents(maL);
    // The identities of the students as loaded are handed to SavedRows along with the rows about
    // to be shown.
    SavedRows.addPersons(persons::loadedOf(students));
    modFillbar::Progress progress(int(students.size()), QStringLiteral(" Đang nạp dữ liệu . . ."));
    for (const results::Student &s : students) {
        const int r = Grid->AddRow();
        Grid->setCellText(r, 1, QString::number(r));
        Grid->setCellText(r, colMaSV, s.maSV);
        Grid->setCellText(r, colMaso, s.maso);
        Grid->setCellText(r, colHolot, s.holot);
        Grid->setCellText(r, colTen, s.ten);
        Grid->setCellText(r, colNgaysinh, s.ngaysinh);
        const QVariant code = codes.value(s.maSV.toUpper());
        // A student without a specialisation keeps an untouched cell. SetCell receives both the
        // name to show and the stored code.
        if (!code.isNull() && code.isValid())
            Grid->SetCell(r, colChuyennganh, names.value(code.toString().toUpper()), code.toString());
        Grid->setCellText(r, colLop, tenLop);
        progress.step();
    }
}

// For an administrator the right QL_DKCN alone decides, and its absence does not fall through to
// the adviser test. Anyone else needs a list of exactly one class, so a teacher who advises two
// classes cannot edit them when they are opened together.
bool frmDangkyCN::mayEdit() const
{
    if (gLaQuantri)
        return modDeclares::CheckRight(QStringLiteral("QL_DKCN"));
    // A teacher edits only the one class he advises, known by his teacher code.
    return DSLop.size() == 1 && modGlobal::KiemtraGVCN(gMaGV, DSLop.first());
}

void frmDangkyCN::SetRight()
{
    const bool right = mayEdit();
    cmdSave->setEnabled(right);
    Grid->setEditable(right);
}

bool frmDangkyCN::Save()
{
    // The right is tested again because Save does not rely on the button having been disabled.
    if (!mayEdit())
        return false;
    // The cell still being edited must be closed first, or its new value would not be among the
    // rows to save.
    Grid->EndEdit();
    if (!SaveRows(modChuyennganh::BangChuyennganh(kDangkyCNWindow, cmdSave->toolTip(), m_title)))
        return false;
    ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

void frmDangkyCN::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = QStringLiteral("Danh sách đăng ký chuyên ngành");
    tieude2 = m_title;
}

// Classes: the quoted class list (gDSLop when absent); Title: the node's text.
CAD_REGISTER_FORM(frmDangkyCN, {}, [](const forms::Args &a) -> QWidget * {
    // LoadDSLop receives only the list to fill, so the caller's classes are passed through the
    // global gDSLop, which gets its former value back straight afterwards.
    const QString saved = gDSLop;
    if (a.contains(QStringLiteral("Classes")))
        gDSLop = a.value(QStringLiteral("Classes"));
    QStringList classes;
    modGlobal::LoadDSLop(classes);
    gDSLop = saved;
    QString title = a.value(QStringLiteral("Title"));
    if (title.isEmpty())
        title = frmMain::instance() ? frmMain::instance()->SelectedNodeText() : QString();
    return new frmDangkyCN(classes, title);
})
