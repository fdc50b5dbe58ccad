/*
 * Edits the final exam marks of the candidates in one exam room. Choosing an attempt through
 * chonLan refills the room combo, chonPhong takes the selected room into m_maPT, and LoadRoom
 * fills the grid and marks it as loaded. Save and cmdDel_Click check the room, the user's right
 * and the sections' mark kinds before they hand a table from roomMarksTable to the shared
 * row-saving code. m_lan decides the room list, the candidates and the right needed, so it must be
 * set before a load or SetRight.
 */
#include "exams/frmPhongthiNhapdiem.h"

#include "exams/RoomMarks.h"
#include "exams/modPhongthi.h"

#include "reports/ShowReport.h"
#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/MainHost.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDeclares.h"
#include "shared/modFillbar.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

namespace {

const QString kNhapdiemTag = QStringLiteral("Nhập điểm phòng thi");
const QString kBadMark = QStringLiteral("Điểm không hợp lệ.");

// The member is found by name at run time, so it must be a slot or invokable method taking one
// QString; a renamed one still compiles here but is not called. Nothing happens without a main
// window.
void showSectionOrStudent(const char *member, const QString &code)
{
    if (QWidget *w = mainhost::mainWindow())
        QMetaObject::invokeMethod(w, member, Qt::DirectConnection, Q_ARG(QString, code));
}

} // namespace

// The key holds term, unit and course: "0510120034" gives term "051" and course "0034". The three
// unit characters in between are skipped.
frmPhongthiNhapdiem::frmPhongthiNhapdiem(const QString &key, QWidget *parent)
    : ListWindow(parent), m_maHK(key.left(3)), m_maHP(key.mid(6, 4))
{
    setObjectName(QStringLiteral("frmPhongthiNhapdiem"));
    optLan1 = new QRadioButton(QStringLiteral("Lần 1"), bmBar);
    optLan1->setObjectName(QStringLiteral("optLan1"));
    optLan2 = new QRadioButton(QStringLiteral("Lần 2"), bmBar);
    optLan2->setObjectName(QStringLiteral("optLan2"));
    barLayout->addWidget(optLan1);
    barLayout->addWidget(optLan2);
    barLayout->addWidget(new QLabel(QStringLiteral("Phòng thi :"), bmBar));
    cboPhongthi = new bmTxCombo(bmBar);
    cboPhongthi->setObjectName(QStringLiteral("cboPhongthi"));
    cboPhongthi->setEditable(true);
    cboPhongthi->setMinimumWidth(120);
    barLayout->addWidget(cboPhongthi);
    cmdSave = addButton(QStringLiteral("cmdSave"), QStringLiteral("Lưu dữ liệu"), QStringLiteral("Lưu"), [this] { Save(); });
    cmdDel = addButton(QStringLiteral("cmdDel"), QStringLiteral("Xóa dữ liệu"), QStringLiteral("Xóa"), [this] { cmdDel_Click(); });
    cmdCopy = addButton(QStringLiteral("cmdCopy"), QStringLiteral("Sao chép vào Clipboard"), QStringLiteral("Chép"),
                        [this] { Grid->CopyToClipboard(); });
    cmdPaste = addButton(QStringLiteral("cmdPaste"), QStringLiteral("Dán từ Clipboard"), QStringLiteral("Dán"), [this] {
        cmdPaste_Click();
        // Pasted marks pass the same check as typed ones.
        for (int r = 1; r <= Grid->Rows(); ++r)
            checkMarkCell(r, colDiem);
    });
    // TestSave runs first, since chonPhong clears the grid and edits still pending would be gone
    // with it.
    reload = [this] {
        if (TestSave() && KiemtraPhongthi())
            chonPhong();
    };
    cmdRefresh = addButton(QStringLiteral("cmdRefresh"), QStringLiteral("Cập nhật lại danh sách"), QStringLiteral("Nạp lại"),
                           [this] { cmdRefresh_Click(); });
    cmdPrint = addButton(QStringLiteral("cmdPrint"), QStringLiteral("Danh sách thi"), QStringLiteral("In"), [this] {
        if (!KiemtraPhongthi())
            return;
        gMaNDBaocao = QStringLiteral("BC_DSTHI");
        const report::ShowRoutineEntry *e = report::findShowRoutine(QStringLiteral("ShowRptDSThiPhong"));
        if (!e) {
            modMessage::MsgWarning(QStringLiteral("Chức năng này chưa có trong chương trình."));
            return;
        }
        modGlobal::LoadDorongcot(QStringLiteral("DSTHI"));
        report::ShowPreview(e->make({{QStringLiteral("MaPT"), m_maPT}, {QStringLiteral("Lanthi"), QString::number(m_lan)}}));
    });
    cmdExcel = addButton(QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"),
                         [this] { cmdExcel_Click(); });
    cmdSX = addButton(QStringLiteral("cmdSX"), QStringLiteral("Sắp xếp danh sách"), QStringLiteral("Sắp xếp"), [this] { cmdSX_Click(); });
    cmdFilter = addButton(QStringLiteral("cmdFilter"), QStringLiteral("Lọc danh sách"), QStringLiteral("Lọc"),
                          [this] { cmdFilter_Click(); });
    lblHocphan = new QLabel(bmBar);
    lblHocphan->setObjectName(QStringLiteral("lblHocphan"));
    barLayout->addSpacing(30);
    barLayout->addWidget(lblHocphan, 1);
    connectGrid();
    lblHocphan->setText(modGlobal::GetFieldValue(QStringLiteral("Hocphan"), QStringLiteral("MaHP"), m_maHP, QStringLiteral("Hocphan")) +
                        QStringLiteral(" (") + modGlobal::TenHocky(m_maHK, true) + QLatin1Char(')'));
    connect(optLan1, &QRadioButton::clicked, this, [this] { chonLan(1); });
    connect(optLan2, &QRadioButton::clicked, this, [this] { chonLan(2); });
    connect(cboPhongthi, &bmTxCombo::Click, this, [this] { chonPhong(); });
    // The combo can be typed in. Text that no longer matches the selected entry clears m_maPT, so
    // the code of the earlier room is not kept under a different name.
    connect(cboPhongthi, &QComboBox::editTextChanged, this, [this](const QString &text) {
        if (cboPhongthi->ListIndex() < 0 || text != cboPhongthi->List(cboPhongthi->ListIndex()))
            m_maPT.clear();
    });
    connect(Grid, &bmSheet::CellEdited, this, [this](int row, int col) { checkMarkCell(row, col); });
    connect(Grid, &bmSheet::DblClick, this, [this](int row, int col) {
        if (row < 1)
            return;
        if (col == colLopHP)
            showSectionOrStudent("ShowLHP", Grid->CellData(row, colLopHP));
        else if (col == colLopSH)
            showSectionOrStudent("ShowSV", Grid->CellText(row, colMaSV));
    });
    SetupGrid();
    // setChecked does not emit clicked, so chonLan has to be called here for the first attempt's
    // rooms to load. The grid columns must exist by then, because chonLan goes on to fill the grid
    // through LoadRoom.
    optLan1->setChecked(true);
    chonLan(1);
    SetRight();
}

// The columns must be added in the order of the col constants, since LoadRoom, gridMarks and the
// handlers address cells by number.
void frmPhongthiNhapdiem::SetupGrid()
{
    using S = bmSheet;
    Grid->ClearRows(true);
    Grid->AddColumn({}, QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("MaSV"), S::AlignCenter, 40, false, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Mã số"), S::AlignCenter, 100, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Họ lót"), S::AlignLeft, 140, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Tên"), S::AlignLeft, 60, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Ngày sinh"), S::AlignCenter, 80, true, S::KindFixedDate);
    Grid->AddColumn({}, QStringLiteral("Điểm thi CK"), S::AlignCenter, 60, true, S::KindNumber);
    Grid->AddColumn({}, QStringLiteral("Lớp học phần"), S::AlignLeft, 110, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Lớp sinh hoạt"), S::AlignLeft, 100, true, S::KindFixedText);
    // A row is identified by student and section together, and the mark is the value tracked. The
    // last argument builds the name for a row in the form "Họ lót Tên (Mã số)"; trimmed drops the
    // leading blank when Họ lót is empty.
    SavedRows.bind(Grid, {colMaSV, colLopHP}, {{QStringLiteral("Diem"), colDiem}}, [this](int row) {
        return (Grid->CellText(row, colHolot) + QLatin1Char(' ') + Grid->CellText(row, colTen)).trimmed() +
               QStringLiteral(" (%1)").arg(Grid->CellText(row, colMaso).trimmed());
    });
}

QString frmPhongthiNhapdiem::rightCode() const
{
    return exams::roomMarksRight(m_lan);
}

// Copying, printing and export are left alone here. Save and cmdDel_Click check the right again
// themselves.
void frmPhongthiNhapdiem::SetRight()
{
    const bool right = modDeclares::CheckRight(rightCode());
    cmdSave->setEnabled(right);
    cmdDel->setEnabled(right);
    cmdPaste->setEnabled(right);
    Grid->setEditable(right);
}

void frmPhongthiNhapdiem::chonLan(int lan)
{
    // m_lan comes first: the room list, the candidates and rightCode all depend on it.
    m_lan = lan;
    modPhongthi::LoadPhongthiCombo(cboPhongthi, m_maHK, m_maHP, m_lan);
    // The old room came from the previous list; it is cleared so that its code does not linger
    // when the new list is empty.
    m_maPT.clear();
    if (cboPhongthi->ListCount() > 0) {
        cboPhongthi->setListIndex(0);
        chonPhong();
    } else {
        Grid->ClearRows();
    }
    SetRight();
}

void frmPhongthiNhapdiem::chonPhong()
{
    if (cboPhongthi->ListIndex() < 0)
        return;
    m_maPT = cboPhongthi->SelItemText();
    LoadRoom();
}

void frmPhongthiNhapdiem::LoadRoom()
{
    setProperty("loading", true);
    Grid->ClearRows();
    {
        Busy busy(this);
        const QVector<exams::Candidate> list = exams::candidatesOfRoom(gConnection, m_maPT, m_lan);
        SavedRows.setPersons(persons::loadedOf(list));
        modFillbar::Progress progress(int(list.size()), QStringLiteral(" Đang nạp danh sách . . ."));
        // Names are looked up once per class: candidates sharing the first 8 characters of MaSV
        // reuse the entry, so 40 students of one class cost one GetTenlop call.
        QHash<QString, QString> classNames;
        Grid->setRedraw(false);
        for (const exams::Candidate &k : list) {
            const int r = Grid->AddRow();
            Grid->setCellText(r, 1, QString::number(r));
            Grid->setCellText(r, colMaSV, k.maSV);
            Grid->setCellText(r, colMaso, k.maso);
            Grid->setCellText(r, colHolot, k.holot);
            Grid->setCellText(r, colTen, k.ten);
            Grid->setCellText(r, colNgaysinh, k.ngaysinh.isValid() ? k.ngaysinh.toString(QStringLiteral("dd/MM/yyyy")) : QString());
            Grid->setCellText(r, colDiem, k.ct);
            // The cell shows the section name and carries its code as data; gridMarks, the
            // deletion and the double click read the code from there.
            Grid->SetCell(r, colLopHP, k.tenlop, k.maLHP);
            const QString maL = k.maSV.left(8);
            auto it = classNames.find(maL);
            if (it == classNames.end())
                it = classNames.insert(maL, GetTenlop(maL));
            Grid->SetCell(r, colLopSH, *it, k.maL);
            progress.step();
        }
        Grid->setRedraw(true);
    }
    // Must follow the fill, so that the marks just loaded are the starting state and do not count
    // as edits.
    Grid->MarkLoaded();
    setProperty("loading", false);
}

bool frmPhongthiNhapdiem::KiemtraPhongthi()
{
    if (cboPhongthi->ListIndex() >= 0)
        return true;
    modMessage::MsgWarning(QStringLiteral("Chưa chọn phòng thi."));
    cboPhongthi->setFocus();
    return false;
}

void frmPhongthiNhapdiem::checkMarkCell(int row, int col)
{
    if (col != colDiem)
        return;
    std::optional<float> mark;
    if (!exams::parseExamMark(Grid->CellText(row, col), mark)) {
        modMessage::MsgWarning(kBadMark);
        // The bad text is replaced by a blank; the mark that stood there before is not brought
        // back.
        Grid->setCellText(row, col, QString());
    }
}

namespace {

// Reads the rows of the grid into a list of marks. A bad mark does not stop the loop: its row is
// still added and ok turns false, so the caller must test ok before using the list. Without an ok
// pointer, bad marks pass unreported.
QVector<exams::RoomMark> gridMarks(const bmSheet *g, bool *ok = nullptr)
{
    QVector<exams::RoomMark> rows;
    if (ok)
        *ok = true;
    for (int r = 1; r <= g->Rows(); ++r) {
        exams::RoomMark m{g->CellText(r, frmPhongthiNhapdiem::colMaSV), g->CellData(r, frmPhongthiNhapdiem::colLopHP), {}};
        if (!exams::parseExamMark(g->CellText(r, frmPhongthiNhapdiem::colDiem), m.mark) && ok)
            *ok = false;
        rows.append(m);
    }
    return rows;
}

} // namespace

bool frmPhongthiNhapdiem::Save()
{
    if (!KiemtraPhongthi() || !modDeclares::CheckRight(rightCode()))
        return false;
    // A mark still being typed is in the cell editor, not yet in the cell; without this step the
    // check below could read the old text.
    Grid->EndEdit();
    bool ok = true;
    // These marks serve the checks only; SaveRows further down is given the table, not this list.
    const QVector<exams::RoomMark> marks = gridMarks(Grid, &ok);
    if (!ok) {
        modMessage::MsgWarning(kBadMark);
        return false;
    }
    // Every section needs its formula kind before anything is written.
    const QStringList noKind = exams::sectionsWithoutKind(gConnection, marks);
    // One missing kind stops the whole save, including the marks of sections that have theirs; the
    // message names those without one.
    if (!noKind.isEmpty()) {
        modMessage::MsgWarning(QStringLiteral("Lớp học phần chưa có kiểu nhập điểm: ") + noKind.join(QStringLiteral(", ")));
        return false;
    }
    exams::MarksSave save = exams::roomMarksTable(m_maPT, m_lan, kNhapdiemTag, cmdSave->toolTip(), GetPhongthiHienthi(m_maPT, m_lan));
    // Must run before save.result is read, as written and skippedSections report on the finished
    // save.
    if (!SaveRows(save.table))
        return false;
    if (!save.result->skippedSections.isEmpty()) {
        modMessage::MsgWarning(QStringLiteral("Đã lưu điểm thi của %1 sinh viên. Không lưu điểm các lớp học phần ngoài phạm vi "
                                              "quyền của bạn: ")
                                   .arg(save.result->written) +
                               save.result->skippedSections.join(QStringLiteral(", ")));
        // Still counts as saved: the marks within the user's rights were written and just the
        // other sections were left out.
        return true;
    }
    ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

void frmPhongthiNhapdiem::cmdDel_Click()
{
    if (!KiemtraPhongthi() || !modDeclares::CheckRight(rightCode()))
        return;
    // The rows shown only: a filter's hidden candidates keep their marks.
    QVector<exams::RoomMark> rows;
    for (int r = 1; r <= Grid->Rows(); ++r)
        if (Grid->RowSelected(r))
            rows.append({Grid->CellText(r, colMaSV), Grid->CellData(r, colLopHP), {}});
    const QStringList noKind = exams::sectionsWithoutKind(gConnection, rows);
    if (!noKind.isEmpty()) {
        modMessage::MsgWarning(QStringLiteral("Lớp học phần chưa có kiểu nhập điểm: ") + noKind.join(QStringLiteral(", ")));
        return;
    }
    exams::MarksSave save = exams::roomMarksTable(m_maPT, m_lan, kNhapdiemTag, cmdDel->toolTip(), GetPhongthiHienthi(m_maPT, m_lan));
    {
        Busy busy(this);
        if (!listwin::DeleteShown(SavedRows, save.table, QStringLiteral("Bạn muốn xóa điểm thi của %1 sinh viên đang hiển thị?")))
            return;
    }
    const exams::MarksResult &res = *save.result;
    if (!res.skippedSections.isEmpty())
        modMessage::MsgWarning(QStringLiteral("Đã xóa điểm thi của %1 sinh viên. Không xóa điểm các lớp học phần ngoài phạm vi "
                                              "quyền của bạn: ")
                                   .arg(res.written) +
                               res.skippedSections.join(QStringLiteral(", ")));
    else
        ShowSuccess(QStringLiteral("Xóa xong"));
    // Loads the room again so that the grid shows the marks as stored, including those of skipped
    // sections, which were not deleted.
    chonPhong();
}

// Key: the course node (term, unit, course); the section tree's selection when absent.
CAD_REGISTER_FORM(frmPhongthiNhapdiem, {}, [](const forms::Args &a) -> QWidget * {
    // gKeyLHP is used only when Key is absent. Trimming matters because the constructor cuts the
    // key by position: a leading blank would shift both term and course.
    return new frmPhongthiNhapdiem(a.value(QStringLiteral("Key"), gKeyLHP).trimmed());
})
