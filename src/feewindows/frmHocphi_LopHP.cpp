/*
 * Shows the fees of a set of course sections in one grid, in the layout picked by chkTonghop: a
 * row per enrolled student or a totals row per section. LoadAllSections drives it: it rebuilds the
 * columns with SetupGrid, looks up the sections in name order and hands each one to LoadData or
 * LoadTonghop. Loading, deleting, copying and printing all rely on the same column positions, so a
 * column moved in SetupGrid has to be followed in each of them. SavedRows keeps what was loaded
 * for the student layout, and cmdDel_Click deletes enrolments against that snapshot.
 */
#include "feewindows/frmHocphi_LopHP.h"

#include "feewindows/FeeGrid.h"
#include "fees/Money.h"
#include "fees/modHocphi.h"
#include "mainwindow/frmMain.h"
#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/CodeList.h"
#include "shared/modDeclares.h"
#include "shared/modFillbar.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"
#include "shared/modMessage.h"

#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QSet>
#include <QSqlQuery>
#include <QToolButton>

namespace {

using S = bmSheet;

// Grid columns count from 1 and column 1 is the running number, so the names start at 2 and must
// follow the student layout in SetupGrid: sHolot is 4, sHocphi 7, sConlai 11 and sLopHP 13.
// LoadData fills sMaSV to sTen and sHocphi to sConlai as unbroken runs, so nothing may be inserted
// inside them.
enum StudentColumn { sMaSV = 2, sMaso, sHolot, sTen, sNgaysinh, sHocphi, sMiengiam, sPhainop, sDanop, sConlai, sHoclai, sLopHP };

// A null fee gives an empty cell and not a zero, so a fee that was never set can be told from a
// fee of 0.
QString sectionFee(const QVariant &v)
{
    return v.isNull() ? QString() : FormatSo(fees::money(db::Value(v)));
}

} // namespace

// Builds the tool bar, then the grid, then loads the list. The virtual methods called from here
// run in this class's versions, because the base part is already constructed.
frmHocphi_LopHP::frmHocphi_LopHP(const QStringList &sections, const QString &nodeText, QWidget *parent)
    : ListWindow(parent), m_sections(sections), m_nodeText(nodeText)
{
    setObjectName(QStringLiteral("frmHocphi_LopHP"));
    asksBeforeClosing = false;
    cmdExcel = addButton(QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"),
                         [this] { cmdExcel_Click(); });
    cmdPrint = addButton(QStringLiteral("cmdPrint"), QStringLiteral("In danh sách từ Grid"), QStringLiteral("In"),
                         [this] { cmdPrintTotals_Click(); });
    cmdSX = addButton(QStringLiteral("cmdSX"), QStringLiteral("Sắp xếp danh sách"), QStringLiteral("Sắp xếp"),
                      [this] { cmdSX_Click(); });
    cmdFilter = addButton(QStringLiteral("cmdFilter"), QStringLiteral("Lọc danh sách"), QStringLiteral("Lọc"), [this] {
        // Column 1 is only the running number, so filtering needs a current column of 2 or more;
        // otherwise the user is told how to choose one.
        if (Grid->Col() <= 1) {
            modMessage::MsgWarning(QStringLiteral("Nhắp chọn một hàng bất kỳ tại cột cần lọc dữ liệu\r\n(hoặc) Nhắp chuột phải vào tiêu đề cột."));
            return;
        }
        cmdFilter_Click();
    });
    cmdDSchon = addButton(QStringLiteral("cmdDSchon"), QStringLiteral("Chuyển vào danh sách"), QStringLiteral("Chọn"),
                          [this] { cmdDSchon_Click(); });
    cmdShowHide = addButton(QStringLiteral("cmdShowHide"), QStringLiteral("Hiện / ẩn hàng cột"), QStringLiteral("Ẩn/hiện"),
                            [this] { feegrid::showHideColumns(Grid, this); });
    cmdRefresh = addButton(QStringLiteral("cmdRefresh"), QStringLiteral("Cập nhật lại danh sách"), QStringLiteral("Nạp lại"),
                           [this] { LoadAllSections(); });
    // Has to exist before SetupGrid is called at the end of the constructor, because tonghop()
    // reads the box without a null test.
    chkTonghop = new QCheckBox(QStringLiteral("Tổng hợp theo lớp"), bmBar);
    chkTonghop->setObjectName(QStringLiteral("chkTonghop"));
    barLayout->addWidget(chkTonghop);
    cmdDel = addButton(QStringLiteral("cmdDel"), QStringLiteral("Xóa tên sinh viên"), QStringLiteral("Xóa"),
                       [this] { cmdDel_Click(); });
    barLayout->addStretch(1);
    reload = [this] { LoadAllSections(); };
    // Either state of the box needs a full reload, since the two layouts differ in columns as well
    // as in rows.
    connect(chkTonghop, &QCheckBox::clicked, this, [this] { LoadAllSections(); });
    connectGrid();

    SetupGrid();
    LoadAllSections();
}

bool frmHocphi_LopHP::tonghop() const
{
    return chkTonghop->isChecked();
}

// Defines the columns for the current state of chkTonghop. It runs again at each load, so the
// layout can change between loads without reopening the window.
void frmHocphi_LopHP::SetupGrid()
{
    // The totals layout returns before SavedRows.bind, because its rows are sections and have no
    // enrolment behind them. The delete is shut out in this layout by SetRight and again by
    // cmdDel_Click.
    if (tonghop()) {
        feegrid::defineColumns(Grid, {
                                         {"Stt", 30, S::AlignCenter, S::KindFixedText, true},
                                         {"MaL", 100, S::AlignCenter, S::KindFixedText, false},
                                         {"Lớp", 150, S::AlignCenter, S::KindFixedText, true},
                                         {"Học phí", 80, S::AlignRight, S::KindFixedNumber, true},
                                         {"Miễn giảm", 80, S::AlignRight, S::KindFixedNumber, true},
                                         {"Phải nộp", 80, S::AlignRight, S::KindFixedNumber, true},
                                         {"Đã nộp", 80, S::AlignRight, S::KindFixedNumber, true},
                                         {"Còn thiếu", 80, S::AlignRight, S::KindFixedNumber, true},
                                         {"Ghi chú", 100, S::AlignCenter, S::KindFixedText, true},
                                     });
        return;
    }
    feegrid::defineColumns(Grid, {
                                     {"Stt", 30, S::AlignCenter, S::KindFixedText, true},
                                     {"MaSV", 100, S::AlignCenter, S::KindFixedText, false},
                                     {"Mã số", 100, S::AlignCenter, S::KindFixedText, true},
                                     {"Họ lót", 140, S::AlignLeft, S::KindFixedText, true},
                                     {"Tên", 60, S::AlignLeft, S::KindFixedText, true},
                                     {"Ngày sinh", 80, S::AlignCenter, S::KindFixedDate, true},
                                     {"Học phí", 80, S::AlignRight, S::KindFixedNumber, true},
                                     {"Miễn giảm", 80, S::AlignRight, S::KindFixedNumber, true},
                                     {"Phải nộp", 80, S::AlignRight, S::KindFixedNumber, true},
                                     {"Đã nộp", 80, S::AlignRight, S::KindFixedNumber, true},
                                     {"Còn thiếu", 80, S::AlignRight, S::KindFixedNumber, true},
                                     {"Học lại, cải thiện", 80, S::AlignCenter, S::KindFixedCheck, true},
                                     {"Lớp học phần", 100, S::AlignCenter, S::KindFixedText, true},
                                 });
    // A Delete compares each enrolment's fees with what the list loaded.
    SavedRows.bind(Grid, {sMaSV, sLopHP},
                   {{QStringLiteral("Hocphi"), sHocphi},
                    {QStringLiteral("HocphiMiengiam"), sMiengiam},
                    {QStringLiteral("HocphiPhainop"), sPhainop},
                    {QStringLiteral("HocphiDanop"), sDanop},
                    {QStringLiteral("HocphiConlai"), sConlai}},
                   [this](int row) {
                       // Gives the text that stands for a row, with the section name in brackets
                       // because a student enrolled in two of the sections has two rows. Only the
                       // name part is trimmed, so an empty Holot leaves no leading space.
                       return (Grid->CellText(row, sHolot) + QLatin1Char(' ') + Grid->CellText(row, sTen)).trimmed() +
                              QStringLiteral(" (%1)").arg(Grid->CellText(row, sLopHP));
                   });
}

// Both buttons work on student rows, so the totals layout turns them off. Deleting also needs the
// user's right, while copying does not.
void frmHocphi_LopHP::SetRight()
{
    cmdDel->setEnabled(!tonghop() && modDeclares::CheckRight(QStringLiteral("TC_LHP_XOADS")));
    cmdDSchon->setEnabled(!tonghop());
}

// Clears the grid once and then lets each section append its rows. The columns are set up before
// that, because chkTonghop may have changed since the last load.
void frmHocphi_LopHP::LoadAllSections()
{
    setProperty("loading", true);
    SetupGrid();
    {
        Busy busy(this);
        Grid->ClearRows();
        // The sections in name order.
        db::Params params;
        // The call receives params together with the codes, and the query below must be given that
        // same object, since the condition text and its values belong together.
        const QString in = db::codelist::in(gConnection, QStringLiteral("MaLHP"), m_sections, params);
        // Only codes found in LopHP come back, so a section deleted since the window was opened
        // gives no rows. MaLHP as second sort key keeps sections of equal name in a fixed order.
        const db::Recordset rs = gConnection.query(QStringLiteral("SELECT MaLHP FROM LopHP WHERE %1 ORDER BY Tenlop, MaLHP").arg(in), params);
        modFillbar::Progress progress(rs.rowCount(), QStringLiteral(" Đang nạp dữ liệu . . ."));
        for (int i = 0; i < rs.rowCount(); ++i) {
            if (tonghop())
                LoadTonghop(rs.at(i, 0).toString());
            else
                LoadData(rs.at(i, 0).toString());
            progress.step();
        }
    }
    Grid->MarkLoaded();
    setProperty("loading", false);
}

// Appends the students of one section without clearing the grid, so the running number goes on
// from one section to the next. The inner join leaves out an enrolment whose student record does
// not exist.
void frmHocphi_LopHP::LoadData(const QString &maLHP)
{
    const QString tenlop = modGlobal::GetFieldValue(QStringLiteral("LopHP"), QStringLiteral("MaLHP"), maLHP, QStringLiteral("Tenlop"));
    persons::Loaded shown;
    gConnection.forEach(QStringLiteral("SELECT A.MaSV, A.Maso, A.Holot, A.Ten, A.Ngaysinh, B.Hocphi, B.HocphiMiengiam, "
                                       "B.HocphiPhainop, B.HocphiDanop, B.HocphiConlai, B.Dangkymoi FROM Sinhvien A "
                                       "JOIN SinhvienLopHP B ON A.MaSV = B.MaSV WHERE B.MaLHP = ? ORDER BY B.TT, A.MaSV"),
                        {maLHP}, [&](const QSqlQuery &q) {
                            // AddRow returns the new row's number, which also serves as its
                            // running number: after a first section with 30 students the next
                            // section starts at 31.
                            const int r = Grid->AddRow();
                            Grid->setCellText(r, 1, QString::number(r));
                            // Fields 0 to 3 of the query go to columns 2 to 5, sMaSV to sTen. The
                            // SELECT and the enum have to keep the same order.
                            for (int c = 0; c < 4; ++c)
                                Grid->setCellText(r, sMaSV + c, q.value(c).toString());
                            const QDate born = q.value(4).toDate();
                            Grid->setCellText(r, sNgaysinh, born.isValid() ? born.toString(QStringLiteral("dd/MM/yyyy")) : QString());
                            // Fields 5 to 9 go to columns 7 to 11. For example HocphiDanop is
                            // field 8, so c is 3 and the column is 10, sDanop.
                            for (int c = 0; c < 5; ++c)
                                Grid->setCellText(r, sHocphi + c, sectionFee(q.value(5 + c)));
                            // The column shows the opposite of Dangkymoi: a new registration gives
                            // "0" and any other enrolment "1". A null Dangkymoi converts to 0 and
                            // so counts as a retake.
                            Grid->setCellText(r, sHoclai, q.value(10).toInt() != 0 ? QStringLiteral("0") : QStringLiteral("1"));
                            // The cell is given the section's code along with its name. The column
                            // is the second part of the row key bound in SetupGrid, where MaLHP is
                            // needed, and a name alone need not be unique.
                            Grid->SetCell(r, sLopHP, tenlop, maLHP);
                            persons::add(shown, persons::fromQuery(q, 1, q.value(0).toString()));
                        });
    // LoadData runs once per section, so the persons are added to those of the sections before and
    // do not replace them.
    SavedRows.addPersons(shown);
}

// Adds one row for a section even when it has no students, since the row does not depend on any
// enrolment being found.
void frmHocphi_LopHP::LoadTonghop(const QString &maLHP)
{
    const int r = Grid->AddRow();
    Grid->setCellText(r, 1, QString::number(r));
    Grid->setCellText(r, 2, maLHP);
    Grid->setCellText(r, 3, modGlobal::GetFieldValue(QStringLiteral("LopHP"), QStringLiteral("MaLHP"), maLHP, QStringLiteral("Tenlop")));
    // The order of the sums must match the columns, as they are written one after another from
    // column 4: the fee total lands in 4 and the outstanding amount in 8. Column 9, the remark, is
    // left empty.
    const qint64 sums[] = {modHocphi::TongHocphiLopHP(maLHP), modHocphi::TongMiengiamLopHP(maLHP),
                           modHocphi::TongPhainopLopHP(maLHP), modHocphi::TongDanopLopHP(maLHP),
                           modHocphi::TongConlaiLopHP(maLHP)};
    int c = 4;
    for (qint64 v : sums)
        Grid->setCellText(r, c++, FormatSo(v));
}

// Only describes the delete; DeleteShown carries it out. The vector behind kept belongs to the
// caller and has to live until the delete has finished, because the caller reads from it who
// stayed.
gridsave::Table frmHocphi_LopHP::deleteTable(QVector<gridsave::Row> *kept) const
{
    feegrid::Removal r;
    // Same order as the key columns sMaSV and sLopHP bound in SetupGrid; swapping one list without
    // the other would pair student codes with section codes.
    r.keys = QStringList{QStringLiteral("MaSV"), QStringLiteral("MaLHP")};
    r.staleText = QStringLiteral("Học phí của %1 vừa được sửa hoặc sinh viên đã bị xóa khỏi lớp ở máy khác hoặc cửa sổ khác. Chưa xóa sinh viên nào; hãy nạp "
                                 "lại danh sách.");
    // The action text is taken from the button, so a new tooltip on cmdDel changes it as well.
    r.action = cmdDel->toolTip();
    r.note = [](const QString &maSV, const QString &maLHP) { return GetSVHienthi(maSV) + QStringLiteral(" - ") + modGlobal::GetTenLHP(maLHP); };
    return feegrid::removalTable(r, kept);
}

// Deletes in the database first and touches the grid only after that succeeded. The layout and the
// right are tested here again, so the method does not depend on the button being disabled.
void frmHocphi_LopHP::cmdDel_Click()
{
    if (tonghop() || !modDeclares::CheckRight(QStringLiteral("TC_LHP_XOADS")))
        return;
    QVector<gridsave::Row> kept, deleted;
    {
        // The block ends the busy state before the grid is updated and the messages appear. When
        // DeleteShown returns false the method leaves with the rows as they were.
        Busy busy(this);
        // The students shown only, in one transaction: a filter's hidden rows stay.
        if (!listwin::DeleteShown(SavedRows, deleteTable(&kept), QStringLiteral("Bạn muốn xóa %1 sinh viên khỏi lớp học phần?"),
                                  &deleted, QStringLiteral("Danh sách rỗng.")))
            return;
    }
    QSet<QString> stay;
    QStringList names;
    for (const gridsave::Row &r : std::as_const(kept)) {
        stay.insert(r.id());
        // The names are read now, while gridRow still points at the right row; the removals below
        // shift the rows.
        names << Grid->CellText(r.gridRow, sHolot) + QLatin1Char(' ') + Grid->CellText(r.gridRow, sTen);
    }
    // Goes from the last row to the first so that the remaining row numbers stay valid. Removing
    // row 3 before row 5 would turn the old row 5 into row 4, and the wrong student would vanish.
    // This relies on deleted being in ascending grid order.
    for (auto it = deleted.crbegin(); it != deleted.crend(); ++it)
        if (!stay.contains(it->id()))
            Grid->RemoveRow(it->gridRow);
    // The removals leave gaps in the running numbers, so column 1 is written again from 1.
    for (int r = 1; r <= Grid->Rows(); ++r)
        Grid->setCellText(r, 1, QString::number(r));
    Grid->MarkLoaded();
    // Each student kept is named in a warning of his own.
    for (const QString &name : std::as_const(names))
        modMessage::MsgWarning(QStringLiteral("Không thể xóa %1 vì đã có điểm.").arg(name));
    ShowSuccess(QStringLiteral("Xóa xong"));
}

void frmHocphi_LopHP::cmdDSchon_Click()
{
    // The column numbers passed below only fit the student layout. In the totals layout columns 2,
    // 4 and 5 hold the section code, the fee total and the reduction total.
    if (tonghop())
        return;
    feegrid::copyToChosenList(Grid, sMaSV, sHolot, sTen);
    ShowSuccess(QStringLiteral("Chuyển xong"));
}

// The second title is the node text given at opening, so it stays the same whatever the grid shows
// at the time of printing.
void frmHocphi_LopHP::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = QStringLiteral("Thống kê học phí ");
    tieude2 = m_nodeText;
}

// Totals run up to the last column but one: 7 to 12 in the student layout and 4 to 8 in the totals
// layout. The final column holds text, the section name or the remark, and is left out.
void frmHocphi_LopHP::cmdPrintTotals_Click()
{
    QString t1, t2;
    PrintTitles(t1, t2);
    // The retake column is totalled too: the number of shown retake enrolments.
    feegrid::printWithTotals(this, Grid, tonghop() ? 4 : 7, Grid->Cols() - 1, t1, t2);
}

// Sections: the quoted section list (gDSLopHP when absent); Title: the node's
// text; Tonghop=1: one row per section.
CAD_REGISTER_FORM(frmHocphi_LopHP, {}, [](const forms::Args &a) -> QWidget * {
    const QStringList sections = db::codelist::parse(a.value(QStringLiteral("Sections"), gDSLopHP));
    QString title = a.value(QStringLiteral("Title"));
    // Without a title the main window's selected section node supplies it; if there is no main
    // window either, the title stays empty.
    if (title.isEmpty() && frmMain::instance())
        title = frmMain::instance()->SelectedNodeTextLHP();
    auto *w = new frmHocphi_LopHP(sections, title);
    if (a.value(QStringLiteral("Tonghop")) == QLatin1String("1")) {
        // setChecked does not emit clicked, so the reload connected to the box does not run and
        // the list has to be loaded here in the new layout.
        w->chkTonghop->setChecked(true);
        w->LoadAllSections();
    }
    return w;
})
