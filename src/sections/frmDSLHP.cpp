/*
 * Lists either course sections or the students of one section in a single grid, as CheDoSV()
 * decides at each load. LoadData rebuilds the columns for that mode and fills the rows for the
 * node in gKeyLHP, after which SetRight matches the buttons to mode and rights. In student mode a
 * checkbox switches between enrolled students and registrations not yet applied. The student load
 * also keeps the order and identities it read, because SaveOrder and cmdDel_Click pass them on for
 * comparison. m_orderLHP stays empty while there is no order to save.
 */
#include "sections/frmDSLHP.h"

#include "catalogues/Common.h"
#include "reports/ShowSuccess.h"
#include "sections/modDSLHP.h"
#include "sections/modDangky.h"
#include "fees/modHocphi.h"
#include "shared/FormRegistry.h"
#include "shared/MainHost.h"
#include "shared/RecordText.h"
#include "shared/StaleRefusal.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/DbError.h"
#include "shared/db/Value.h"
#include "shared/grid/GridSave.h"
#include "shared/modDeclares.h"
#include "shared/modMessage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QToolButton>

namespace {

// The window's name in the activity log.
const QString kDSTag = QStringLiteral("DS lớp học phần");

QString cellOf(const QVariant &v)
{
    return v.isNull() ? QString() : db::Value(v).toString();
}

// Turns a database flag into the grid's check text: any nonzero value, such as -1, gives "1".
// Callers test for null first, so that an unset flag can be shown differently from 0.
QString checkOf(const QVariant &v)
{
    return db::Value(v).toInt() != 0 ? QStringLiteral("1") : QStringLiteral("0");
}

// Calls a navigation member of the main window (ShowLHP, ShowGV, ShowSV).
void showInMain(const char *member, const QString &code)
{
    // The member is looked up by name at run time, so renaming it in the main window breaks the
    // call without a compile error. The direct connection runs it before this function returns;
    // with no main window nothing happens.
    if (QWidget *w = mainhost::mainWindow())
        QMetaObject::invokeMethod(w, member, Qt::DirectConnection, Q_ARG(QString, code));
}

} // namespace

frmDSLHP::frmDSLHP(QWidget *parent) : ListWindow(parent)
{
    setObjectName(QStringLiteral("frmDSLHP"));
    setWindowTitle(QStringLiteral("Ds lớp HP"));
    asksBeforeClosing = false;
    reload = [this] { LoadData(); };
    resize(960, 520);

    cmdSave = addButton(QStringLiteral("cmdSave"), QStringLiteral("Lưu kết quả"), QStringLiteral("Lưu"), [this] { cmdSave_Click(); });
    cmdSaveSX = addButton(QStringLiteral("cmdSaveSX"), QStringLiteral("Lưu thứ tự danh sách"), QStringLiteral("Lưu thứ tự"),
                          [this] { cmdSaveSX_Click(); });
    cmdUpdate = addButton(QStringLiteral("cmdUpdate"), QStringLiteral("Cập nhật dữ liệu đăng ký"), QStringLiteral("Cập nhật"),
                          [this] { cmdUpdate_Click(); });
    cmdDel = addButton(QStringLiteral("cmdDel"), QStringLiteral("Xóa tên sinh viên"), QStringLiteral("Xóa"), [this] { cmdDel_Click(); });
    cmdHocphi = addButton(QStringLiteral("cmdHocphi"), QStringLiteral("Cập nhật học phí"), QStringLiteral("Học phí"),
                          [this] { cmdHocphi_Click(); });
    cmdRefresh = addButton(QStringLiteral("cmdRefresh"), QStringLiteral("Cập nhật lại danh sách"), QStringLiteral("Nạp lại"),
                           [this] { LoadData(); });
    cmdSX = addButton(QStringLiteral("cmdSX"), QStringLiteral("Sắp xếp danh sách"), QStringLiteral("Sắp xếp"), [this] { cmdSX_Click(); });
    cmdPrint = addButton(QStringLiteral("cmdPrint"), QStringLiteral("In danh sách từ Grid"), QStringLiteral("In"),
                         [this] { cmdPrint_Click(); });
    cmdFilter = addButton(QStringLiteral("cmdFilter"), QStringLiteral("Lọc danh sách"), QStringLiteral("Lọc"),
                          [this] { cmdFilter_Click(); });
    cmdExcel = addButton(QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"),
                         [this] { cmdExcel_Click(); });
    chkDangky = new QCheckBox(QStringLiteral("Chưa cập nhật (0)"), bmBar);
    chkDangky->setObjectName(QStringLiteral("chkDangky"));
    barLayout->addWidget(chkDangky);
    barLayout->addStretch();
    // clicked is emitted for the user's clicks but not for setChecked, so code can preset the box
    // without triggering a query. Only the rows are reloaded here, since both student lists share
    // the columns SetupGridSV made.
    connect(chkDangky, &QCheckBox::clicked, this, [this] {
        loadSVLopHP(gKeyLHP);
        SetRight();
    });

    connectGrid();
    connect(Grid, &bmSheet::DblClick, this, [this](int row, int col) { cellEvent(row, col); });
    // Keeps the global gMaSVChon on the student of the current row. Section rows carry no student
    // code, and a column set without MaSV leaves ttMaSV at a value treated as absent, so both
    // cases leave the global alone.
    connect(Grid, &bmSheet::RowChange, this, [this](int row) {
        if (CheDoSV() && row > 0 && ttMaSV > 0)
            gMaSVChon = Grid->CellText(row, ttMaSV);
    });
    SetupGridLHP();
    SetRight();
}

void frmDSLHP::SetupGridLHP()
{
    Grid->ClearRows(true);
    struct Col {
        const char *caption;
        int width, align, kind;
    };
    // The position in this array is the grid column, counted from 1: Stt is 1, Mã LHP is 2 and
    // Khóa Đăng ký is 11. The Col constants used by loadLopHP must follow the same order, so a
    // column inserted here shifts the ones after it.
    const Col cols[] = {
        {"Stt", 30, bmSheet::AlignCenter, bmSheet::KindFixedText},
        {"Mã LHP", 110, bmSheet::AlignLeft, bmSheet::KindFixedText},
        {"Tên lớp", 110, bmSheet::AlignLeft, bmSheet::KindFixedText},
        {"Học phần", 220, bmSheet::AlignLeft, bmSheet::KindFixedText},
        {"Giáo viên", 140, bmSheet::AlignLeft, bmSheet::KindFixedText},
        {"Số lượng tối đa", 60, bmSheet::AlignRight, bmSheet::KindFixedNumber},
        {"Số lượng đăng ký", 60, bmSheet::AlignRight, bmSheet::KindFixedNumber},
        {"Chưa cập nhật", 60, bmSheet::AlignRight, bmSheet::KindFixedNumber},
        {"Thời khóa biểu", 100, bmSheet::AlignLeft, bmSheet::KindFixedText},
        {"Tuần học", 80, bmSheet::AlignLeft, bmSheet::KindFixedText},
        {"Khóa Đăng ký", 60, bmSheet::AlignCenter, bmSheet::KindCheck},
        {"Khóa GV nhập điểm", 80, bmSheet::AlignCenter, bmSheet::KindFixedCheck},
        {"Số tín chỉ", 50, bmSheet::AlignRight, bmSheet::KindFixedNumber},
        {"Số tiết", 50, bmSheet::AlignRight, bmSheet::KindFixedNumber},
        {"Số tiết TKB", 50, bmSheet::AlignRight, bmSheet::KindFixedNumber},
    };
    for (const Col &c : cols)
        Grid->AddColumn(QString(), QString::fromUtf8(c.caption), c.align, c.width, true, c.kind);
    Grid->setEditable(true);
    // Rows are saved under their section code, with LockDK as the one field written back; it is
    // also the one column above that isn't of a fixed kind. The lambda gives a row its readable
    // name, the class name followed by the code in brackets.
    SavedRows.bind(Grid, {ColMaLHP}, {{QStringLiteral("LockDK"), ColLockDK}},
                   [this](int row) { return QStringLiteral("%1 (%2)").arg(Grid->CellText(row, ColTenlop), Grid->CellText(row, ColMaLHP)); });
}

// Builds the student columns from the user's column set, so their number and positions vary. Stt
// comes first and the class column last, with the set between them. loadSVLopHP relies on this
// layout and on m_columns and m_lookups being filled here beforehand.
void frmDSLHP::SetupGridSV()
{
    Grid->ClearRows(true);
    studentlist::LoadDSTruongSV();
    m_lookups = listcols::LoadLookups(gDSTruongSV);
    m_columns = studentlist::ColumnSet(QStringLiteral("C"));
    Grid->AddColumn(QString(), QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedText);
    for (const studentlist::ListColumn &c : std::as_const(m_columns)) {
        int kind = bmSheet::KindFixedText;
        // Check columns stay checks but become read-only, and the other kinds are shown as fixed
        // text. c.kind itself is left unchanged, because loadSVLopHP still needs it to format
        // dates and flags.
        if (c.kind == bmSheet::KindCheck || c.kind == bmSheet::KindFixedCheck)
            kind = bmSheet::KindFixedCheck;
        // A column of width 0 is still added, though not shown. Leaving it out would shift the
        // later columns away from the j + 2 position at which loadSVLopHP writes them.
        const int col = Grid->AddColumn(c.key, c.caption, c.align, c.width, c.width != 0, kind);
        // The column set's width is the user's.
        if (c.width > 0)
            Grid->setColWidth(col, c.width);
    }
    Grid->AddColumn(QString(), QStringLiteral("Lớp sinh hoạt"), bmSheet::AlignLeft, 100, true, bmSheet::KindFixedText);
    Grid->setEditable(false);
    // Looked up only after the columns exist, because the column set decides where they stand. The
    // rest of the window tests ttMaSV > 0 before relying on the student code column.
    ttMaSV = Grid->ColIndex(QStringLiteral("MaSV"));
    ttHolot = Grid->ColIndex(QStringLiteral("Holot"));
    ttTen = Grid->ColIndex(QStringLiteral("Ten"));
}

void frmDSLHP::LoadData()
{
    // A right click on a student opens the main window's student menu; sections have none.
    popupMenu = CheDoSV() ? QStringLiteral("mnuSV") : QString();
    if (CheDoSV())
        LoadDataSV(gKeyLHP);
    else
        LoadDataLHP(gKeyLHP);
}

void frmDSLHP::LoadDataLHP(const QString &key)
{
    // Forgets the order of the previous student list before sections are shown. With m_orderLHP
    // empty, OrderMoved answers false and SaveOrder refuses, so section rows can't be saved as an
    // enrolment order.
    m_order.clear();
    m_orderLHP.clear();
    KeepOrder(0);
    SetupGridLHP();
    loadLopHP(key);
    SetRight();
}

void frmDSLHP::LoadDataSV(const QString &maLHP)
{
    SetupGridSV();
    loadSVLopHP(maLHP);
    SetRight();
}

// Fetches the complete result before adding rows, so a failed query leaves an empty grid and not a
// partial one. Redrawing is off during the fill and has to be switched on again on the error path
// too.
void frmDSLHP::loadLopHP(const QString &key)
{
    Busy busy(this);
    Grid->ClearRows();
    Grid->setRedraw(false);
    QVector<modDSLHP::DongLHP> rows;
    try {
        rows = modDSLHP::DanhsachLHP(key, gBacDTLHP, modDSLHP::NguoiXemHientai());
    } catch (const db::DbError &e) {
        Grid->setRedraw(true);
        modMessage::MsgCritical(e.text());
        return;
    }
    for (const modDSLHP::DongLHP &d : std::as_const(rows)) {
        const int r = Grid->AddRow();
        Grid->setCellText(r, 1, QString::number(r));
        Grid->setCellText(r, ColMaLHP, d.maLHP);
        Grid->setCellText(r, ColTenlop, d.tenlop);
        Grid->setCellText(r, ColHocphan, d.hocphan);
        // The cell shows the teacher's name and carries the teacher's code as its data; cellEvent
        // reads that data to open the teacher.
        Grid->SetCell(r, ColGiaovien, d.giaovien, d.maGV);
        Grid->setCellText(r, ColSoluong, cellOf(d.soluong));
        Grid->setCellText(r, ColDadangky, cellOf(d.dadangky));
        Grid->setCellText(r, ColChuaCapnhat, QString::number(d.chuaCapnhat));
        Grid->setCellText(r, ColTKB, cellOf(d.tkb));
        Grid->setCellText(r, ColTuanhoc, cellOf(d.tuanhoc));
        // A null lock gives an empty cell, not "0", so an unset flag stays distinct from an open
        // one.
        Grid->setCellText(r, ColLockDK, d.lockDK.isNull() ? QString() : checkOf(d.lockDK));
        Grid->setCellText(r, ColLockND, d.lockND.isNull() ? QString() : checkOf(d.lockND));
        Grid->setCellText(r, ColSoTC, cellOf(d.soTC));
        Grid->setCellText(r, ColTongsotiet, cellOf(d.tongsotiet));
        Grid->setCellText(r, ColSotietTKB, QString::number(d.sotietTKB));
    }
    Grid->setRedraw(true);
    Grid->MarkLoaded();
}

// Fills the student grid from one of two sources. With the box ticked it reads Dangkyhoc rows
// whose Capnhat is 0, by registration time; otherwise it reads the enrolments in SinhvienLopHP, by
// their TT. The columns must already have been set up by SetupGridSV.
void frmDSLHP::loadSVLopHP(const QString &maLHP)
{
    Busy busy(this);
    Grid->ClearRows();
    // Counted in both states of the box, so its caption shows waiting registrations even while the
    // enrolled students are listed.
    const int pending = modDangky::DemDangkyChuaCapnhat(maLHP);
    chkDangky->setText(QStringLiteral("Chưa cập nhật (%1)").arg(pending));
    // Column names come from the column set, kept to real columns of Sinhvien.
    const QStringList real = gConnection.columns(QStringLiteral("Sinhvien"));
    QStringList select;
    // A column name can't be bound as a query parameter, so just names found in Sinhvien go into
    // the SQL text. An unknown key selects NULL instead of being dropped, which keeps value j of
    // the query matched to column j of the set.
    for (const studentlist::ListColumn &c : std::as_const(m_columns))
        select << (real.contains(c.key, Qt::CaseInsensitive) ? QStringLiteral("S.") + c.key : QStringLiteral("NULL"));
    select << QStringLiteral("L.Tenlop");
    // The enrolments' order comes with the rows, in the same read: the
    // order's save compares against what the grid shows.
    const bool enrolled = !chkDangky->isChecked();
    // Who each student is, whatever columns the set shows: the order's save
    // and the removal compare him (his code may be another's by then).
    select << (enrolled ? QStringLiteral("E.TT") : QStringLiteral("NULL")) << QStringLiteral("S.MaSV")
           << persons::columns(QStringLiteral("S"));
    // Cleared before the query runs, so that a failed load leaves no order from an earlier section
    // that could still be saved.
    m_order.clear();
    m_persons.clear();
    m_orderLHP.clear();
    KeepOrder(0);
    // Enrolments without a TT come first, then the numbered ones, with the student code settling
    // ties so that repeated loads give the same order.
    const QString from = chkDangky->isChecked()
                             ? QStringLiteral("FROM Sinhvien S JOIN Dangkyhoc E ON E.MaSV = S.MaSV LEFT JOIN Lop L ON L.MaL = S.MaL "
                                              "WHERE E.MaLHP = ? AND E.Capnhat = 0 ORDER BY E.Thoidiem, S.MaSV")
                             : QStringLiteral("FROM Sinhvien S JOIN SinhvienLopHP E ON E.MaSV = S.MaSV LEFT JOIN Lop L ON L.MaL = S.MaL "
                                              "WHERE E.MaLHP = ? ORDER BY E.TT NULLS FIRST, S.MaSV");
    Grid->setRedraw(false);
    QVector<QPair<QString, QVariant>> order;
    try {
        gConnection.forEach(QStringLiteral("SELECT %1 %2").arg(select.join(QStringLiteral(", ")), from), {maLHP},
                            [&](const QSqlQuery &q) {
                                const int r = Grid->AddRow();
                                Grid->setCellText(r, 1, QString::number(r));
                                // Query values count from 0 and grid columns from 1, with Stt in
                                // front, hence j + 2. With 10 columns in the set, values 0 to 9 go
                                // to grid columns 2 to 11 and value 10, the class name, to column
                                // 12. Value 11 is then TT, 12 the student code, and the identity
                                // columns start at 13.
                                for (int j = 0; j < m_columns.size(); ++j) {
                                    const studentlist::ListColumn &c = m_columns.at(j);
                                    const QVariant v = q.value(j);
                                    QString text;
                                    if (v.isNull())
                                        text.clear();
                                    else if (c.lookup > 0 && c.lookup <= m_lookups.size())
                                        text = m_lookups.at(c.lookup - 1).nameOf(v.toString());
                                    else if (c.kind == bmSheet::KindCheck || c.kind == bmSheet::KindFixedCheck)
                                        text = checkOf(v);
                                    else if (c.kind == bmSheet::KindDate || c.kind == bmSheet::KindFixedDate)
                                        text = studentlist::DateValueText(v);
                                    else
                                        text = db::Value(v).toString();
                                    Grid->setCellText(r, j + 2, text);
                                }
                                Grid->setCellText(r, int(m_columns.size()) + 2, q.value(int(m_columns.size())).toString());
                                const int at = int(m_columns.size()) + 1;
                                if (enrolled)
                                    order.append({Grid->CellText(r, ttMaSV), q.value(at)});
                                persons::add(m_persons, persons::fromQuery(q, at + 2, db::Value(q.value(at + 1)).toString()));
                            });
    } catch (const db::DbError &e) {
        Grid->setRedraw(true);
        modMessage::MsgCritical(e.text());
        return;
    }
    Grid->setRedraw(true);
    // Reached only after a complete read. Waiting registrations have no TT to save, and without
    // the student code column the rows can't be matched to enrolments, so in both cases m_orderLHP
    // stays empty and order saving remains off.
    if (enrolled && ttMaSV > 0) {
        m_orderLHP = maLHP;
        m_order = gridsave::orderAsRead(order);
        KeepOrder(ttMaSV);
    }
}

// Has to run after each change of list or checkbox, since the result depends on both. With the box
// ticked and all three rights held, cmdUpdate is enabled while cmdSaveSX and cmdDel are disabled;
// unticking it reverses that. Saving the order needs none of these rights. Save, cmdUpdate_Click
// and cmdDel_Click check their right again themselves.
void frmDSLHP::SetRight()
{
    const bool sv = CheDoSV();
    const bool pending = sv && chkDangky->isChecked();
    const modDeclares::Rights rights({QStringLiteral("TC_LHP_KHOADK"), QStringLiteral("TC_LHP_CNDS"), QStringLiteral("TC_LHP_XOADS")});
    const bool khoa = rights.has(QStringLiteral("TC_LHP_KHOADK"));
    cmdSave->setEnabled(!sv && khoa);
    chkDangky->setVisible(sv);
    cmdSaveSX->setEnabled(sv && !pending);
    cmdUpdate->setVisible(sv);
    cmdUpdate->setEnabled(pending && rights.has(QStringLiteral("TC_LHP_CNDS")));
    cmdDel->setVisible(sv);
    cmdDel->setEnabled(sv && !pending && rights.has(QStringLiteral("TC_LHP_XOADS")));
    // The lock column exists only in the section layout. Without the right it becomes a fixed
    // check, so the flags remain visible but can't be edited.
    if (!sv && Grid->Cols() >= ColLockDK)
        Grid->setColDataType(ColLockDK, khoa ? bmSheet::KindCheck : bmSheet::KindFixedCheck);
}

void frmDSLHP::cellEvent(int row, int col)
{
    if (row <= 0)
        return;
    if (CheDoSV()) {
        // Among students only the last column reacts, which is the class column SetupGridSV
        // appends after the column set.
        if (col == Grid->Cols())
            showInMain("ShowSV", Grid->CellText(row, 2));
    } else if (col == ColTenlop) {
        showInMain("ShowLHP", Grid->CellText(row, ColMaLHP));
    } else if (col == ColGiaovien) {
        showInMain("ShowGV", Grid->CellData(row, ColGiaovien));
    }
}

bool frmDSLHP::Save()
{
    if (CheDoSV() || !catalogues::requireRight(QStringLiteral("TC_LHP_KHOADK")))
        return false;
    // Closes a cell still being edited, so its value is in the grid before SaveRows looks at the
    // rows.
    Grid->EndEdit();
    if (!SaveRows(modDSLHP::BangKhoaDK()))
        return false;
    ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

bool frmDSLHP::OrderMoved() const
{
    return !m_orderLHP.isEmpty() && ListWindow::OrderMoved();
}

bool frmDSLHP::SaveOrder()
{
    // The section whose enrolments the list shows, whatever node the tree holds now.
    if (m_orderLHP.isEmpty())
        return false;
    // Rows are collected from top to bottom as they now stand, so the list itself expresses the
    // new order. m_order goes along as the order that was read, and each student's identity is
    // found by code among those kept at load time.
    QVector<gridsave::Listed> list;
    for (int r = 1; r <= Grid->Rows(); ++r) {
        const QString code = Grid->CellText(r, ttMaSV);
        list.append({code, studentlist::RowName(Grid, r), persons::find(m_persons, code)});
    }
    if (!SaveListedOrder(modDSLHP::BangThutu(m_orderLHP), list, m_order))
        return false;
    ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

void frmDSLHP::cmdUpdate_Click()
{
    if (!CheDoSV() || !chkDangky->isChecked() || !catalogues::requireRight(QStringLiteral("TC_LHP_CNDS")))
        return;
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn cập nhật dữ liệu?")))
        return;
    try {
        Busy busy(this);
        modDangky::CapnhatDangky(gKeyLHP);
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(e.text());
        return;
    }
    // The box is still ticked, so the reload lists the registrations that remain waiting and
    // refreshes the count in its caption.
    LoadData();
    ShowSuccess(QStringLiteral("Cập nhật xong"));
}

void frmDSLHP::cmdDel_Click()
{
    // The grid may be showing sections, where a row isn't a student. Removal therefore needs a
    // 12-character section key as well as a selected row and a known student code column.
    if (gKeyLHP.size() != 12) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn lớp học phần."));
        return;
    }
    const int row = Grid->Row();
    if (row <= 0 || ttMaSV <= 0) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn sinh viên."));
        return;
    }
    if (!catalogues::requireRight(QStringLiteral("TC_LHP_XOADS")))
        return;
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa sinh viên khỏi lớp học phần?")))
        return;
    const QString maSV = Grid->CellText(row, ttMaSV);
    // Composed before the removal, while the student is still in the section; it pairs the
    // student's display text with the section's name.
    const QString note = GetSVHienthi(maSV) + QStringLiteral(" - ") +
                         gConnection.scalar(QStringLiteral("SELECT Tenlop FROM LopHP WHERE MaLHP = ?"), {gKeyLHP}).toString();
    // The student as the list loaded him; a code the load did not list is a code alone, refused.
    persons::Identity student = persons::find(m_persons, maSV);
    if (!student.known())
        student.code = maSV;
    bool removed = false;
    try {
        Busy busy(this);
        // There are three outcomes besides success: stale data offers a reload, a database error
        // is shown, and a false result means that marks already exist. In each of them the row
        // stays in the grid.
        removed = modDangky::XoaSVLopHP(student, gKeyLHP, kDSTag, cmdDel->toolTip(), note);
    } catch (const gridsave::Stale &e) {
        refusal::offer(e.text(), [this] { LoadData(); });
        return;
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(e.text());
        return;
    }
    if (!removed) {
        modMessage::MsgWarning(QStringLiteral("Không thể xóa vì sinh viên đã có điểm."));
        return;
    }
    Grid->RemoveRow(row);
    ShowSuccess(QStringLiteral("Xóa xong"));
}

void frmDSLHP::cmdHocphi_Click()
{
    // Rewrites every listed student's tuition: staff with the right to edit sections only.
    if (!gLaQuantri || !catalogues::requireRight(QStringLiteral("TC_LHP_EDT")))
        return;
    QStringList codes;
    // A student list stands for its one section, while a section list covers every row shown, so
    // the loaded node determines how many sections are recalculated.
    if (CheDoSV())
        codes << gKeyLHP;
    else
        for (int r = 1; r <= Grid->Rows(); ++r)
            codes << Grid->CellText(r, ColMaLHP);
    try {
        Busy busy(this);
        // One transaction spans all the sections, and commit is reached only when the loop has
        // finished. If the third of five fails, the first two aren't committed either.
        db::Transaction tx(gConnection);
        for (const QString &code : std::as_const(codes)) {
            // A section may have been deleted since the grid was loaded; it is skipped so that the
            // others are still processed.
            if (gConnection.scalar(QStringLiteral("SELECT count(*) FROM LopHP WHERE MaLHP = ?"), {code}).toInt() == 0)
                continue;
            modHocphi::CapnhatHocphiLopHP(code);
            modHocphi::PhanboHocphiLopHP(code);
        }
        tx.commit();
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(e.text());
    }
}

void frmDSLHP::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = (CheDoSV() ? QStringLiteral("Danh sách sinh viên") : QStringLiteral("Danh sách lớp học phần")).toUpper();
    tieude2.clear();
}

CAD_REGISTER_FORM(frmDSLHP, {}, [](const forms::Args &a) {
    // The screenshot tool and tests name the node; the main window sets it itself.
    if (a.contains(QStringLiteral("Key")))
        gKeyLHP = a.value(QStringLiteral("Key"));
    if (a.contains(QStringLiteral("BacDT")))
        gBacDTLHP = a.value(QStringLiteral("BacDT"));
    auto *w = new frmDSLHP;
    // Set before LoadData, which reads the box to choose the query. As setChecked doesn't emit
    // clicked, the list is loaded once, and without a Key the window keeps the empty section grid
    // from the constructor.
    if (a.value(QStringLiteral("Dangky")) == QLatin1String("1"))
        w->chkDangky->setChecked(true);
    if (a.contains(QStringLiteral("Key")))
        w->LoadData();
    return w;
})
