/*
 * Edits the committees of a class for one defence attempt at a time. m_lan is the attempt whose
 * rows are in the grid; it drives both loading and saving and changes in cboLanthu_Click() once
 * unsaved edits are dealt with. The role columns lie between the student columns and the defence
 * columns, each tagged with its role code, and the tags link a loaded member to his column and a
 * column to its saved field. Save() runs its checks over the changed rows before it writes.
 */
#include "theses/frmHoidong.h"

#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modFillbar.h"
#include "shared/modMessage.h"
#include "students/StudentList.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

frmHoidong::frmHoidong(const QString &maL, QWidget *parent)
    : ThesisListWindow(QStringLiteral("frmHoidong"), maL, QStringLiteral("Hội đồng chấm luận văn"), QStringLiteral("QL_HOIDONG"),
                       QStringLiteral("Hội đồng chấm luận văn tốt nghiệp"), parent)
{
    lblLanthu = new QLabel(QStringLiteral("Lần bảo vệ :"), bmBar);
    barLayout->addWidget(lblLanthu);
    cboLanthu = new bmTxCombo(bmBar);
    cboLanthu->setObjectName(QStringLiteral("cboLanthu"));
    cboLanthu->setMinimumWidth(50);
    barLayout->addWidget(cboLanthu);
    addListButtons();
    cmdShowHide = addButton(QStringLiteral("cmdShowHide"), QStringLiteral("Hiện / ẩn hàng cột"), QStringLiteral("Ẩn/hiện"),
                            [this] { cmdShowHide_Click(); });
    barLayout->addStretch(1);
    reload = [this] { cboLanthu_Click(); };

    // cboGV must exist by now, as SetupGrid() fills it through loadTeachers(), and the columns
    // must exist before the first load, which looks roles up by column tag.
    SetupGrid();
    for (const char *n : {"1", "2", "3"})
        cboLanthu->AddItem(QLatin1String(n), -1, false, -1, QLatin1String(n));
    connect(cboLanthu, &bmTxCombo::Click, this, [this] { cboLanthu_Click(); });
    // Opening shows attempt 1.
    cboLanthu->setListIndex(0);
    cboLanthu_Click();
    SetRight();
}

void frmHoidong::SetupGrid()
{
    Grid->ClearRows(true);
    using S = bmSheet;
    // The topic is context for the reader, hidden until shown by hand.
    addStudentColumns(false);
    // One column per role; shown when the class already has a member in it.
    const QStringList used = modLuanvan::ChuctrachDaDung(m_maL);
    for (const modLuanvan::Chuctrach &role : modLuanvan::DanhsachChuctrach()) {
        const bool shown = used.contains(role.ma, Qt::CaseInsensitive);
        // The role code is kept as the column's tag. LoadData() and Save() read it from there, so
        // hidden role columns are loaded, checked and saved like shown ones.
        Grid->AddColumn({}, role.ten, S::AlignLeft, 150, shown, S::KindLookup, QColor(), role.ma);
    }
    // The order has to match TruongBaove(): the fields below pair its entry i with column
    // colQDHoidong() + i, so entry 0 goes to the decision number and entry 5 to the note.
    const struct {
        const char *caption;
        int align, width, kind;
    } defence[] = {
        {"Số QĐ hội đồng", S::AlignLeft, 100, S::KindText},  {"Ngày QĐ hội đồng", S::AlignCenter, 80, S::KindDate},
        {"Ngày bảo vệ", S::AlignCenter, 80, S::KindDate},    {"Giờ bảo vệ", S::AlignCenter, 50, S::KindText},
        {"Địa điểm bảo vệ", S::AlignLeft, 150, S::KindText}, {"Ghi chú", S::AlignLeft, 100, S::KindText},
    };
    for (const auto &c : defence)
        Grid->AddColumn({}, QString::fromUtf8(c.caption), c.align, c.width, true, c.kind);
    QVector<gridsave::GridRows::Field> fields;
    for (int c = kFirstRole; c <= lastRoleColumn(); ++c)
        fields.append({modLuanvan::TruongThanhvien(Grid->ColTag(c)), c});
    for (int i = 0; i < kDefenceColumns; ++i)
        fields.append({modLuanvan::TruongBaove().at(i), colQDHoidong() + i});
    bindFields(fields);
    loadTeachers();
}

bool frmHoidong::KiemtraLanthu()
{
    if (cboLanthu->ListIndex() >= 0)
        return true;
    modMessage::MsgWarning(QStringLiteral("Chưa chọn lần."));
    cboLanthu->setFocus();
    return false;
}

void frmHoidong::cboLanthu_Click()
{
    if (!KiemtraLanthu())
        return;
    // List index 0 is attempt 1, so index 2 gives attempt 3.
    const modLuanvan::Lanthu chosen(cboLanthu->ListIndex() + 1);
    // Unsaved edits belong to the attempt shown; a save refused or failed
    // keeps them, with that attempt back in the box.
    if (!TestSave()) {
        // Without the blocker, setting the index back could emit Click and run this handler again.
        const QSignalBlocker quiet(cboLanthu);
        cboLanthu->setListIndex(m_lan.number() - 1);
        return;
    }
    // Changed only now: TestSave() above may save, and Save() writes under m_lan, which must still
    // be the old attempt.
    m_lan = chosen;
    LoadData(m_maL);
}

void frmHoidong::LoadData(const QString &maL)
{
    setProperty("loading", true);
    Grid->ClearRows();
    const QVector<modLuanvan::HoidongSV> rows = modLuanvan::HoidongLop(maL, m_lan, studentlist::ShownStatuses());
    QHash<QString, int> roleColumn;
    // Tags are put in upper case here and in the lookup below, so a role code differing in letter
    // case still finds its column.
    for (int c = kFirstRole; c <= lastRoleColumn(); ++c)
        roleColumn.insert(Grid->ColTag(c).toUpper(), c);
    {
        Busy busy(this);
        modFillbar::Progress progress(int(rows.size()), QStringLiteral("Đang nạp dữ liệu . . ."));
        Grid->setRedraw(false);
        for (const modLuanvan::HoidongSV &h : rows) {
            const int r = addStudentRow(h.sv);
            for (auto it = h.thanhvien.constBegin(); it != h.thanhvien.constEnd(); ++it) {
                // An unknown role yields 0, which is no column, so that member is not shown.
                const int c = roleColumn.value(it.key().toUpper());
                if (c > 0)
                    Grid->SetCell(r, c, it->hoten, it->maGV);
            }
            if (h.baove) {
                const modLuanvan::Baove &b = *h.baove;
                Grid->setCellText(r, colQDHoidong(), b.qdHoidong);
                Grid->setCellText(r, colNgayQDHoidong(), modLuanvan::NgayText(b.ngayQDHoidong));
                Grid->setCellText(r, colNgaybaove(), modLuanvan::NgayText(b.ngaybaove));
                Grid->setCellText(r, colGiobaove(), b.giobaove);
                Grid->setCellText(r, colDiadiem(), b.diadiembaove);
                Grid->setCellText(r, colGhichu(), b.ghichu);
            }
            progress.step();
        }
        Grid->setRedraw(true);
    }
    markLoaded();
    setProperty("loading", false);
}

QList<int> frmHoidong::teacherColumns() const
{
    QList<int> roles;
    for (int c = kFirstRole; c <= lastRoleColumn(); ++c)
        roles << c;
    return roles;
}

bool frmHoidong::rowFits(int row)
{
    // Codes are compared within the one row, so the same teacher may sit on other students'
    // committees. Empty roles are skipped: with GV01, an empty role and gv01, the third cell is
    // refused.
    QStringList codes;
    for (int c = kFirstRole; c <= lastRoleColumn(); ++c) {
        const QString code = Grid->CellData(row, c).trimmed();
        if (code.isEmpty())
            continue;
        if (codes.contains(code, Qt::CaseInsensitive)) {
            Grid->setCurrentCell(row, c);
            modMessage::MsgWarning(QStringLiteral("Thành viên hội đồng bị trùng."));
            Grid->setFocus();
            return false;
        }
        codes << code;
    }
    return true;
}

bool frmHoidong::Save()
{
    if (!mayWrite() || !KiemtraLanthu() || !m_lan.valid())
        return false;
    Grid->EndEdit();
    // Every role column is passed, hidden or empty ones too, in column order.
    QStringList roles;
    for (int c = kFirstRole; c <= lastRoleColumn(); ++c)
        roles << Grid->ColTag(c);
    const gridsave::Table table = modLuanvan::BangHoidong(
        m_lan, roles, {m_tag, cmdSave->toolTip(), GetTenlop(m_maL) + QStringLiteral(" - L") + QString::number(m_lan.number())},
        offeredTeachers());
    QVector<gridsave::Row> rows = SavedRows.changed(table.fields);
    // Both dates are read before anything is written: a date the database
    // cannot take must not cost a student the defence row already stored.
    if (!datesRead(rows, {colNgaybaove(), colNgayQDHoidong()}))
        return false;
    // All changed rows are checked before SaveRows(), so one doubled member stops the whole save
    // and leaves the second of the two cells current.
    for (const gridsave::Row &r : std::as_const(rows))
        if (!rowFits(r.gridRow))
            return false;
    if (!SaveRows(table, rows))
        return false;
    ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

// Key: the master's class (the class tree's selected class when absent);
// Lanthu: the attempt to show (1 when absent).
CAD_REGISTER_FORM(frmHoidong, {}, [](const forms::Args &a) -> QWidget * {
    const QString key = a.value(QStringLiteral("Key"), gKeyLSH).trimmed();
    auto *w = new frmHoidong(key);
    // A missing or unreadable Lanthu gives 0, and like 1 or a value above 3 it leaves the window
    // on attempt 1, which the constructor chose.
    const int lan = a.value(QStringLiteral("Lanthu")).toInt();
    if (lan >= 2 && lan <= 3) {
        w->cboLanthu->setListIndex(lan - 1);
        w->cboLanthu_Click();
    }
    return w;
})
