/*
 * Runs the dialog that seats the candidates of one course into exam rooms for the first or second
 * attempt. LoadData fills GridSV with the waiting candidates and GridPT with the rooms of attempt
 * m_lan. Ticks in GridSV feed m_chosen, and the shares entered or spread in GridPT have to add up
 * to it. cmdLuu_Click checks both grids, hands them to exams::place as plans and candidates, then
 * drops the placed rows. Renaming and deleting listed rooms go through m_roomRows instead, so
 * SetupGrid, which creates the columns and binds m_roomRows, has to run before any load.
 */
#include "exams/frmPhongthiTochuc.h"

#include "exams/Placement.h"
#include "exams/modPhongthi.h"

#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListWindow.h"
#include "shared/MainHost.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/CodeList.h"
#include "shared/grid/frmSapxepGrid.h"
#include "shared/modDeclares.h"
#include "shared/modFillbar.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"
#include "shared/db/Dialect.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kTochucTag = QStringLiteral("Tổ chức phòng thi");

// Calls the main window's method by its name, so the compiler does not check it: member must name
// an invokable method that takes one QString. The direct connection runs it before this function
// returns. Without a main window nothing happens.
void showInMain(const char *member, const QString &code)
{
    if (QWidget *w = mainhost::mainWindow())
        QMetaObject::invokeMethod(w, member, Qt::DirectConnection, Q_ARG(QString, code));
}

} // namespace

// The key is cut by position: "241ABC0123" gives m_maHK "241" and m_maHP "0123". The unit in the
// middle, "ABC", is not kept, because the sections to draw candidates from arrive separately in
// sections.
frmPhongthiTochuc::frmPhongthiTochuc(const QString &key, const QStringList &sections, QWidget *parent)
    : QDialog(parent), m_maHK(key.left(3)), m_maHP(key.mid(6, 4)), m_sections(sections)
{
    setObjectName(QStringLiteral("frmPhongthiTochuc"));
    setWindowTitle(QStringLiteral("Tổ chức phòng thi - ") +
                   modGlobal::GetFieldValue(QStringLiteral("Hocphan"), QStringLiteral("MaHP"), m_maHP, QStringLiteral("Hocphan")) +
                   QStringLiteral(" (") + modGlobal::TenHocky(m_maHK, true) + QLatin1Char(')'));
    resize(1100, 620);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    optLan1 = new QRadioButton(QStringLiteral("Thi lần 1"), this);
    optLan1->setObjectName(QStringLiteral("optLan1"));
    optLan2 = new QRadioButton(QStringLiteral("Thi lần 2"), this);
    optLan2->setObjectName(QStringLiteral("optLan2"));
    bar->addWidget(optLan1);
    bar->addWidget(optLan2);
    // Only handlers of type void() fit this helper. cmdLuu_Click returns bool and cmdSX and cmdTKB
    // have no handler method, so those three are connected by hand.
    const auto button = [&](const char *name, const char *tip, const char *text, void (frmPhongthiTochuc::*handler)()) {
        QToolButton *b = listwin::ToolButton(this, QLatin1String(name), QString::fromUtf8(tip), QString::fromUtf8(text));
        bar->addWidget(b);
        // The handler is captured by value because the click comes long after the constructor's
        // locals are gone.
        connect(b, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
        return b;
    };
    cmdCheckAll = button("cmdCheckAll", "Chọn tất cả", "Chọn hết", &frmPhongthiTochuc::cmdCheckAll_Click);
    cmdPrev = button("cmdPrev", "Di chuyển lên", "Lên", &frmPhongthiTochuc::cmdPrev_Click);
    cmdNext = button("cmdNext", "Di chuyển xuống", "Xuống", &frmPhongthiTochuc::cmdNext_Click);
    cmdSX = listwin::ToolButton(this, QStringLiteral("cmdSX"), QStringLiteral("Sắp xếp danh sách"), QStringLiteral("Sắp xếp"));
    bar->addWidget(cmdSX);
    // GridSV is still null at this point. The lambda holds this and reads the member at click
    // time, when the grid exists; capturing the pointer itself here would keep the null.
    connect(cmdSX, &QToolButton::clicked, this, [this] { frmSapxepGrid::ShowFor(GridSV, this); });
    cmdTKB = listwin::ToolButton(this, QStringLiteral("cmdTKB"), QStringLiteral("Thời khóa biểu sinh viên"), QStringLiteral("TKB"));
    bar->addWidget(cmdTKB);
    connect(cmdTKB, &QToolButton::clicked, this, [this] {
        if (GridSV->Row() < 1) {
            modMessage::MsgWarning(QStringLiteral("Chưa chọn sinh viên."));
            return;
        }
        // The timetable form is opened only if it has been registered; otherwise the click does
        // nothing.
        if (forms::isRegistered(QStringLiteral("frmTKBTuanSV"))) {
            QWidget *w = forms::create(QStringLiteral("frmTKBTuanSV"), {{QStringLiteral("MaSV"), GridSV->CellText(GridSV->Row(), svMaSV)}});
            w->setWindowModality(Qt::ApplicationModal);
            w->show();
        }
    });
    bar->addSpacing(20);
    cmdAdd = button("cmdAdd", "Thêm phòng thi", "Thêm", &frmPhongthiTochuc::cmdAdd_Click);
    cmdDel = button("cmdDel", "Xóa phòng thi", "Xóa", &frmPhongthiTochuc::cmdDel_Click);
    cmdPhanbo = button("cmdPhanbo", "Phân bổ đều số lượng", "Phân bổ", &frmPhongthiTochuc::cmdPhanbo_Click);
    cmdSave = button("cmdSave", "Lưu tên phòng thi", "Lưu tên", &frmPhongthiTochuc::cmdSave_Click);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *grids = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    lblSV = new QLabel(this);
    GridSV = new bmSheet(this);
    GridSV->setObjectName(QStringLiteral("GridSV"));
    left->addWidget(lblSV);
    left->addWidget(GridSV, 1);
    auto *right = new QVBoxLayout;
    lblPT = new QLabel(this);
    GridPT = new bmSheet(this);
    GridPT->setObjectName(QStringLiteral("GridPT"));
    right->addWidget(lblPT);
    right->addWidget(GridPT, 1);
    grids->addLayout(left, 3);
    grids->addLayout(right, 2);
    layout->addLayout(grids, 1);

    auto *foot = new QHBoxLayout;
    foot->addStretch(1);
    cmdLuu = new QPushButton(QStringLiteral("Lưu"), this);
    cmdLuu->setObjectName(QStringLiteral("cmdLuu"));
    cmdClose = new QPushButton(QStringLiteral("Thoát"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    foot->addWidget(cmdLuu);
    foot->addWidget(cmdClose);
    layout->addLayout(foot);
    connect(cmdLuu, &QPushButton::clicked, this, [this] { cmdLuu_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);

    // The signal is clicked, not toggled, so setChecked at the end of the constructor does not
    // load by itself. A click reloads both grids and so drops the ticks and shares entered so far.
    connect(optLan1, &QRadioButton::clicked, this, [this] {
        m_lan = 1;
        LoadData();
    });
    connect(optLan2, &QRadioButton::clicked, this, [this] {
        m_lan = 2;
        LoadData();
    });
    // Keeps m_chosen in step with the tick column. Writes to other columns, such as the row
    // numbers, do not trigger a count.
    connect(GridSV, &bmSheet::CellChanged, this, [this](int, int col) {
        if (col == svChon)
            recount();
    });
    connect(GridPT, &bmSheet::CellEdited, this, [this](int, int col) {
        if (col == ptThem) {
            int sum = 0;
            TongSoluongThem(sum);
            lblPT->setText(QStringLiteral("Danh sách phòng thi (%1)").arg(sum));
        }
    });
    connect(GridSV, &bmSheet::DblClick, this, [this](int row, int col) {
        // Data rows start at 1, so a smaller row carries no student.
        if (row < 1)
            return;
        if (col == svTen || col == svNgaysinh) {
            // Reuses the button's handler, which works on the grid's current row and not on the
            // row passed to this lambda.
            cmdTKB->click();
        } else if (col == svLopHP) {
            // CellData holds the section's code, while the cell's text is its name. The code is
            // read before the dialog closes and is then passed to the main window.
            const QString code = GridSV->CellData(row, col);
            close();
            showInMain("ShowLHP", code);
        } else if (col == svLopSH) {
            const QString code = GridSV->CellText(row, svMaSV);
            close();
            showInMain("ShowSV", code);
        }
    });

    // The order matters: the columns must exist before rows are filled, and the attempt button is
    // set to match the initial m_lan of 1 before the first load.
    SetupGrid();
    optLan1->setChecked(true);
    LoadData();
    SetRight();
}

// Columns are numbered from 1 in the order they are added, and the SVColumn and PTColumn enums
// start at 2, after the row number. Adding, removing or moving a column here needs the same change
// in the enum, or the cells are written and read in the wrong place.
void frmPhongthiTochuc::SetupGrid()
{
    using S = bmSheet;
    GridSV->ClearRows(true);
    GridSV->AddColumn({}, QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
    GridSV->AddColumn({}, QStringLiteral("MaSV"), S::AlignCenter, 40, false, S::KindFixedText);
    GridSV->AddColumn({}, QStringLiteral("Chọn"), S::AlignCenter, 40, true, S::KindCheck);
    GridSV->AddColumn({}, QStringLiteral("Mã số"), S::AlignCenter, 100, true, S::KindFixedText);
    GridSV->AddColumn({}, QStringLiteral("Họ lót"), S::AlignLeft, 140, true, S::KindFixedText);
    GridSV->AddColumn({}, QStringLiteral("Tên"), S::AlignLeft, 60, true, S::KindFixedText);
    GridSV->AddColumn({}, QStringLiteral("Ngày sinh"), S::AlignCenter, 80, true, S::KindFixedDate);
    GridSV->AddColumn({}, QStringLiteral("Lớp học phần"), S::AlignLeft, 90, true, S::KindFixedText);
    GridSV->AddColumn({}, QStringLiteral("Lớp sinh hoạt"), S::AlignLeft, 90, true, S::KindFixedText);
    GridSV->AddColumn({}, QStringLiteral("Thi ghép"), S::AlignCenter, 40, true, S::KindFixedCheck);
    GridPT->ClearRows(true);
    GridPT->AddColumn({}, QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
    GridPT->AddColumn({}, QStringLiteral("MaPT"), S::AlignCenter, 40, false, S::KindFixedText);
    GridPT->AddColumn({}, QStringLiteral("Phòng thi"), S::AlignLeft, 80, true, S::KindText);
    GridPT->AddColumn({}, QStringLiteral("Lịch thi"), S::AlignLeft, 170, true, S::KindFixedText);
    GridPT->AddColumn({}, QStringLiteral("Số lượng hiện tại"), S::AlignCenter, 65, true, S::KindFixedNumber);
    GridPT->AddColumn({}, QStringLiteral("Số lượng thêm"), S::AlignCenter, 65, true, S::KindNumber);
    // MaPT identifies a row and Phongthi is the one field tracked for changes; the lambda supplies
    // the room's name as the row's label.
    m_roomRows.bind(GridPT, {ptMaPT}, {{QStringLiteral("Phongthi"), ptPhongthi}}, [this](int row) { return GridPT->CellText(row, ptPhongthi); });
    // Reloads the rooms alone, so the ticks in GridSV survive a reload after a save conflict.
    m_roomRows.setReload([this] { LoadPhongthi(); });
}

void frmPhongthiTochuc::SetRight()
{
    const bool right = modDeclares::CheckRight(QStringLiteral("QL_PT_TCT"));
    // The list type is spelled out because cmdLuu is a QPushButton and the others are
    // QToolButtons; the compiler cannot deduce a common type by itself.
    for (QWidget *w : std::initializer_list<QWidget *>{cmdLuu, cmdAdd, cmdDel, cmdPhanbo, cmdSave})
        w->setEnabled(right);
    GridSV->setEditable(right);
    GridPT->setEditable(right);
}

void frmPhongthiTochuc::SetBusy(bool on)
{
    listwin::SetBusy(this, on);
    if (on)
        SetRight();
}

void frmPhongthiTochuc::LoadData()
{
    setProperty("loading", true);
    {
        // The inner block ends the busy state before the loading property is cleared.
        listwin::BusyScope busy([this](bool on) { SetBusy(on); });
        LoadSinhvien();
        LoadPhongthi();
    }
    setProperty("loading", false);
}

QString frmPhongthiTochuc::titleSV() const
{
    return lblSV->text();
}

QString frmPhongthiTochuc::titlePT() const
{
    return lblPT->text();
}

// Starts from an empty selection: m_chosen returns to 0 and the title loses its count until the
// next recount.
void frmPhongthiTochuc::LoadSinhvien()
{
    m_chosen = 0;
    GridSV->ClearRows();
    lblSV->setText(QStringLiteral("Danh sách sinh viên"));
    const QVector<exams::Waiting> list = exams::waitingCandidates(gConnection, m_lan, m_sections, m_maHP);
    modFillbar::Progress progress(int(list.size()), QStringLiteral(" Đang nạp danh sách . . ."));
    GridSV->setRedraw(false);
    // Class names are looked up once per distinct first eight characters of MaSV. Forty candidates
    // sharing that prefix cost one GetTenlop call instead of forty.
    QHash<QString, QString> classNames;
    for (const exams::Waiting &w : list) {
        const int r = GridSV->AddRow();
        GridSV->setCellText(r, 1, QString::number(r));
        GridSV->setCellText(r, svMaSV, w.maSV);
        GridSV->setCellText(r, svChon, QStringLiteral("0"));
        GridSV->setCellText(r, svMaso, w.maso);
        GridSV->setCellText(r, svHolot, w.holot);
        GridSV->setCellText(r, svTen, w.ten);
        GridSV->setCellText(r, svNgaysinh, w.ngaysinh);
        // The cell shows the section's name and carries its code as data. The placement and the
        // double click both read the code back from there.
        GridSV->SetCell(r, svLopHP, w.tenlop, w.maLHP);
        const QString maL = w.maSV.left(8);
        auto it = classNames.find(maL);
        if (it == classNames.end())
            it = classNames.insert(maL, GetTenlop(maL));
        GridSV->SetCell(r, svLopSH, *it, w.maL);
        GridSV->setCellText(r, svThighep, w.postponed ? QStringLiteral("1") : QStringLiteral("0"));
        progress.step();
    }
    GridSV->setRedraw(true);
}

void frmPhongthiTochuc::LoadPhongthi()
{
    GridPT->ClearRows();
    const QVector<exams::ExamRoom> rooms = exams::roomsOfCourse(gConnection, m_maHK, m_maHP, m_lan);
    QStringList codes;
    for (const exams::ExamRoom &r : rooms)
        codes << r.maPT;
    // Counts are fetched for all the rooms in one call rather than room by room.
    const QHash<QString, int> counts = exams::candidateCounts(gConnection, codes, m_lan);
    modFillbar::Progress progress(int(rooms.size()), QStringLiteral(" Đang nạp phòng thi . . ."));
    for (const exams::ExamRoom &room : rooms) {
        const int r = GridPT->AddRow();
        GridPT->setCellText(r, 1, QString::number(r));
        GridPT->setCellText(r, ptMaPT, room.maPT);
        GridPT->setCellText(r, ptPhongthi, room.phongthi);
        GridPT->setCellText(r, ptLich, room.lichText());
        // The counts are looked up by upper-case code, and a room that is not in the result shows
        // 0.
        GridPT->setCellText(r, ptHientai, QString::number(counts.value(room.maPT.toUpper())));
        progress.step();
    }
    // Marks the filled rows as loaded. RowLoaded later tells them from rows added with
    // cmdAdd_Click, and their names at this moment are what a save or delete refers to. The share
    // column was left blank, so a reload clears the shares.
    GridPT->MarkLoaded();
    lblPT->setText(QStringLiteral("Danh sách phòng thi"));
}

// Counts the ticks from scratch instead of adjusting m_chosen by one, so repeated or bulk changes
// cannot make it drift.
void frmPhongthiTochuc::recount()
{
    int n = 0;
    for (int r = 1; r <= GridSV->Rows(); ++r)
        if (GridSV->CellText(r, svChon) == QLatin1String("1"))
            ++n;
    m_chosen = n;
    lblSV->setText(QStringLiteral("Danh sách sinh viên (%1)").arg(m_chosen));
}

// Stops at the first share that cannot be read and puts its row in badRow when the caller passed
// one. On false, sum covers only the rows before that one: with "20", "x", "5" it is 20 and badRow
// is 2.
bool frmPhongthiTochuc::TongSoluongThem(int &sum, int *badRow)
{
    sum = 0;
    for (int r = 1; r <= GridPT->Rows(); ++r) {
        int share = 0;
        if (!exams::soluongThem(GridPT->CellText(r, ptThem), share)) {
            if (badRow)
                *badRow = r;
            return false;
        }
        // Writes the share back in plain number form, but leaves a blank cell blank.
        if (!GridPT->CellText(r, ptThem).trimmed().isEmpty())
            GridPT->setCellText(r, ptThem, QString::number(share));
        sum += share;
    }
    return true;
}

// Adds the row to the grid only. Its MaPT stays empty, which is how cmdDel_Click recognises it,
// and the room is written when cmdLuu_Click places candidates.
void frmPhongthiTochuc::cmdAdd_Click()
{
    const int r = GridPT->AddRow();
    GridPT->setCellText(r, 1, QString::number(r));
    GridPT->setCurrentCell(r, ptPhongthi);
    GridPT->setFocus();
}

void frmPhongthiTochuc::cmdDel_Click()
{
    const int r = GridPT->Row();
    if (r < 1) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn phòng thi."));
        return;
    }
    const QString code = GridPT->CellText(r, ptMaPT);
    // A row without a code has nothing stored, so it goes without a question or a database call.
    if (code.isEmpty()) {
        GridPT->RemoveRow(r);
        return;
    }
    // Asks the database again instead of trusting the count column, which dates from the last
    // load. Any result other than 0 refuses the deletion.
    if (modPhongthi::DemSVPhongthi(code, m_lan) != 0) {
        modMessage::MsgWarning(QStringLiteral("Không thể xóa vì tồn tại sinh viên."));
        return;
    }
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa phòng thi ?")))
        return;
    // The room as the list loaded it; renamed or deleted elsewhere since, or
    // given a candidate meanwhile, it stays.
    if (GridPT->RowLoaded(r)) {
        const gridsave::Table table = exams::roomDeleteTable(m_lan);
        try {
            gridsave::erase(table, {m_roomRows.loadedRow(r, table.fields)});
        } catch (const db::DbError &e) {
            // The row stays in the grid after a failed delete, as the return skips RemoveRow.
            listwin::ShowSaveError(m_roomRows, e);
            return;
        }
    }
    GridPT->RemoveRow(r);
}

void frmPhongthiTochuc::cmdPhanbo_Click()
{
    // With no rooms there is nothing to spread the candidates over.
    if (GridPT->Rows() == 0)
        return;
    // Expects one share per room. The vector counts from 0 and the grid from 1, so row 1 takes
    // shares.at(0). Shares typed earlier are overwritten.
    const QVector<int> shares = exams::phanboDeu(m_chosen, GridPT->Rows());
    for (int r = 1; r <= GridPT->Rows(); ++r)
        GridPT->setCellText(r, ptThem, QString::number(shares.at(r - 1)));
    lblPT->setText(QStringLiteral("Danh sách phòng thi (%1)").arg(m_chosen));
}

// Returns false, with nothing placed, when a check refuses or the database fails. Returns true
// once exams::place has come back, even if it seated fewer candidates than were ticked.
bool frmPhongthiTochuc::cmdLuu_Click()
{
    // Checked here as well as in SetRight, because this method is public and can be called without
    // the button.
    if (!modDeclares::CheckRight(QStringLiteral("QL_PT_TCT")))
        return false;
    // Closes any cell still being edited before the names, shares and ticks are read.
    GridPT->EndEdit();
    GridSV->EndEdit();
    if (m_chosen == 0) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn sinh viên."));
        GridSV->setFocus();
        return false;
    }
    int sum = 0;
    for (int r = 1; r <= GridPT->Rows(); ++r) {
        if (GridPT->CellText(r, ptPhongthi).trimmed().isEmpty()) {
            modMessage::MsgWarning(QStringLiteral("Chưa nhập phòng thi."));
            GridPT->setCurrentCell(r, ptPhongthi);
            GridPT->setFocus();
            return false;
        }
    }
    int bad = 0;
    if (!TongSoluongThem(sum, &bad)) {
        modMessage::MsgWarning(QStringLiteral("Số lượng thêm không hợp lệ."));
        GridPT->setCurrentCell(bad, ptThem);
        GridPT->setFocus();
        return false;
    }
    // Compares each pair of rooms once; three rows give 1-2, 1-3 and 2-3. Outer spaces are ignored
    // but letter case counts, and the cursor goes to the later row of the pair.
    for (int i = 1; i < GridPT->Rows(); ++i)
        for (int j = i + 1; j <= GridPT->Rows(); ++j)
            if (GridPT->CellText(i, ptPhongthi).trimmed() == GridPT->CellText(j, ptPhongthi).trimmed()) {
                modMessage::MsgWarning(QStringLiteral("Trùng tên phòng thi hàng %1 và %2.").arg(i).arg(j));
                GridPT->setCurrentCell(j, ptPhongthi);
                GridPT->setFocus();
                return false;
            }
    // With 45 ticked, shares of 25 and 20 pass, while 25 and 15 stop here. An empty room list
    // stops here too, since its sum is 0 and m_chosen is at least 1.
    if (sum != m_chosen) {
        modMessage::MsgWarning(QStringLiteral("Tổng số lượng thêm khác %1.").arg(m_chosen));
        GridPT->setFocus();
        return false;
    }
    QVector<exams::RoomPlan> rooms;
    for (int r = 1; r <= GridPT->Rows(); ++r) {
        int share = 0;
        // The result can be ignored, because TongSoluongThem has already accepted every share.
        exams::soluongThem(GridPT->CellText(r, ptThem), share);
        // A listed room is written against its name as loaded.
        const QString loaded = GridPT->RowLoaded(r) ? m_roomRows.loadedRow(r, {QStringLiteral("Phongthi")}).loaded.value(0) : QString();
        rooms.append({GridPT->CellText(r, ptMaPT), GridPT->CellText(r, ptPhongthi), share, loaded});
    }
    QVector<exams::PlacementCandidate> candidates;
    // Runs parallel to candidates: entry k is the grid row that candidate k came from. The
    // placement reports indexes into candidates, and this list turns them back into rows.
    QVector<int> gridRows;
    for (int r = 1; r <= GridSV->Rows(); ++r) {
        if (GridSV->CellText(r, svChon) != QLatin1String("1"))
            continue;
        candidates.append({GridSV->CellText(r, svMaSV), GridSV->CellData(r, svLopHP), GridSV->CellText(r, svThighep) == QLatin1String("1")});
        gridRows.append(r);
    }
    exams::PlacementResult res;
    {
        listwin::BusyScope busy([this](bool on) { SetBusy(on); });
        try {
            res = exams::place(gConnection, m_lan, m_maHK, m_maHP, rooms, candidates, kTochucTag, cmdLuu->text(), windowTitle());
        } catch (const db::DbError &e) {
            // A room changed elsewhere: the room list may be loaded again; the ticks stay.
            listwin::ShowSaveError(m_roomRows, e);
            return false;
        }
    }
    // Warnings do not undo the placement; they are shown first and the outcome follows.
    if (!res.warnings.isEmpty())
        modMessage::MsgWarning(res.warnings.join(QStringLiteral("\r\n\r\n")));
    // Kept aside so that the remainder is worked out from the number sent to the placement,
    // whatever happens to m_chosen while rows are removed.
    const int chosen = m_chosen;
    if (res.placed == chosen)
        ShowSuccess(QStringLiteral("Xếp xong"));
    else
        ShowSuccess(QStringLiteral("Đã xếp %1/%2 sinh viên").arg(res.placed).arg(chosen));
    // Placed candidates leave the list; the others stay as they were, ticked.
    for (int k = int(gridRows.size()) - 1; k >= 0; --k)
        if (res.placedRows.contains(k))
            GridSV->RemoveRow(gridRows.at(k));
    for (int r = 1; r <= GridSV->Rows(); ++r)
        GridSV->setCellText(r, 1, QString::number(r));
    m_chosen = chosen - res.placed;
    lblSV->setText(QStringLiteral("Danh sách sinh viên (%1)").arg(m_chosen));
    // Fetches the new counts and the codes of rooms just created, and blanks the shares for the
    // next round.
    LoadPhongthi();
    return true;
}

void frmPhongthiTochuc::cmdSave_Click()
{
    if (!modDeclares::CheckRight(QStringLiteral("QL_PT_TCT")))
        return;
    GridPT->EndEdit();
    for (int r = 1; r <= GridPT->Rows(); ++r) {
        // Rows added by hand are checked as well, so an unnamed new row stops the save although it
        // would not be written here.
        if (GridPT->CellText(r, ptPhongthi).trimmed().isEmpty()) {
            modMessage::MsgWarning(QStringLiteral("Chưa nhập phòng thi."));
            GridPT->setCurrentCell(r, ptPhongthi);
            GridPT->setFocus();
            return;
        }
    }
    const gridsave::Table table = exams::roomNamesTable(m_lan);
    QVector<gridsave::Row> rows = m_roomRows.changed(table.fields);
    // A room added in the list is made by the placement, not here.
    rows.removeIf([](const gridsave::Row &r) { return r.added; });
    if (!listwin::SaveChanges(m_roomRows, table, rows))
        return;
    ShowSuccess(QStringLiteral("Lưu xong"));
}

void frmPhongthiTochuc::cmdCheckAll_Click()
{
    for (int r = 1; r <= GridSV->Rows(); ++r)
        GridSV->setCellText(r, svChon, QStringLiteral("1"));
    // Brings m_chosen and the title in line once all the ticks are set.
    recount();
    ShowSuccess(QStringLiteral("Chọn xong"));
}

// Swaps the current candidate with its neighbour; delta is -1 for up and 1 for down. At either end
// of the list, or with no row selected, nothing moves.
void frmPhongthiTochuc::moveCandidate(int delta)
{
    const int r = GridSV->Row();
    const int to = r + delta;
    if (r < 1 || to < 1 || to > GridSV->Rows())
        return;
    GridSV->SwapRows(r, to, 2);
    // The selection follows the moved candidate, so repeated clicks carry the same one further.
    // Without a current column it lands on svMaso.
    GridSV->setCurrentCell(to, GridSV->Col() > 0 ? GridSV->Col() : svMaso);
    GridSV->setFocus();
}

void frmPhongthiTochuc::cmdNext_Click()
{
    moveCandidate(1);
}

void frmPhongthiTochuc::cmdPrev_Click()
{
    moveCandidate(-1);
}

// Key: the course node (term, unit, course); Sections: its quoted section
// list (the main window's gDSLopHP, else every section of the course in the
// term under that unit).
CAD_REGISTER_FORM(frmPhongthiTochuc, {}, [](const forms::Args &a) -> QWidget * {
    const QString key = a.value(QStringLiteral("Key"), gKeyLHP).trimmed();
    QStringList sections = db::codelist::parse(a.value(QStringLiteral("Sections"), gDSLopHP));
    // The query runs only when neither the argument nor gDSLopHP gives a section. Its prefix is
    // the key's first ten characters, term, unit and course in turn.
    if (sections.isEmpty())
        gConnection.forEach(QStringLiteral("SELECT MaLHP FROM LopHP WHERE %1 ORDER BY MaLHP")
                                .arg(db::dialect::likeLiteral(QStringLiteral("MaLHP"))),
                            {db::dialect::likePrefix(key.left(3) + key.mid(3, 3) + key.mid(6, 4))},
                            [&](const QSqlQuery &q) { sections << q.value(0).toString(); });
    return new frmPhongthiTochuc(key, sections);
})
