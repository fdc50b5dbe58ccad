#include "theses/frmHoidong.h"

#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/Headings.h"
#include "shared/ListFillers.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDeclares.h"
#include "shared/modFillbar.h"
#include "shared/modMessage.h"
#include "students/StudentList.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

// The window's name in the activity log.
const QString kHoidongTag = QStringLiteral("Hội đồng chấm luận văn");

} // namespace

frmHoidong::frmHoidong(const QString &maL, QWidget *parent) : ListWindow(parent), m_maL(maL)
{
    setObjectName(QStringLiteral("frmHoidong"));
    DSLop = QStringList{maL};
    lblLanthu = new QLabel(QStringLiteral("Lần bảo vệ :"), bmBar);
    barLayout->addWidget(lblLanthu);
    cboLanthu = new bmTxCombo(bmBar);
    cboLanthu->setObjectName(QStringLiteral("cboLanthu"));
    cboLanthu->setMinimumWidth(50);
    barLayout->addWidget(cboLanthu);
    cmdSave = addButton(QStringLiteral("cmdSave"), QStringLiteral("Lưu dữ liệu"), QStringLiteral("Lưu"), [this] { Save(); });
    cmdExcel = addButton(QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"),
                         [this] { cmdExcel_Click(); });
    cmdPrint = addButton(QStringLiteral("cmdPrint"), QStringLiteral("In danh sách từ Grid"), QStringLiteral("In"), [this] {
        if (Grid->Cols() == 0 || Grid->Rows() == 0) {
            modMessage::MsgWarning(QStringLiteral("Không có dữ liệu để in."));
            return;
        }
        cmdPrint_Click();
    });
    cmdSX = addButton(QStringLiteral("cmdSX"), QStringLiteral("Sắp xếp danh sách"), QStringLiteral("Sắp xếp"), [this] { cmdSX_Click(); });
    cmdFilter = addButton(QStringLiteral("cmdFilter"), QStringLiteral("Lọc danh sách"), QStringLiteral("Lọc"),
                          [this] { cmdFilter_Click(); });
    cmdRefresh = addButton(QStringLiteral("cmdRefresh"), QStringLiteral("Cập nhật lại danh sách"), QStringLiteral("Nạp lại"),
                           [this] { cmdRefresh_Click(); });
    cmdPaste = addButton(QStringLiteral("cmdPaste"), QStringLiteral("Dán từ Clipboard"), QStringLiteral("Dán"),
                         [this] { cmdPaste_Click(); });
    cmdShowHide = addButton(QStringLiteral("cmdShowHide"), QStringLiteral("Hiện / ẩn hàng cột"), QStringLiteral("Ẩn/hiện"),
                            [this] { cmdShowHide_Click(); });
    barLayout->addStretch(1);
    reload = [this] { cboLanthu_Click(); };
    connectGrid();
    cboGV = addCellCombo(QStringLiteral("cboGV"), [this](int col) { return isRoleColumn(col); }, [this] { cboGV_Click(); });

    // The main window fits it to its work area; this is the size of its own.
    resize(1100, 480);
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
    const struct {
        const char *caption;
        int align, width;
        bool shown;
        int kind;
    } head[] = {
        {"Stt", S::AlignLeft, 30, true, S::KindFixedText},
        {"MaSV", S::AlignLeft, 100, false, S::KindFixedText},
        {"Mã số", S::AlignCenter, 100, true, S::KindFixedText},
        {"Họ lót", S::AlignLeft, 140, true, S::KindFixedText},
        {"Tên", S::AlignLeft, 60, true, S::KindFixedText},
        {"Ngày sinh", S::AlignCenter, 80, true, S::KindFixedDate},
        // The topic is context for the reader, hidden until shown by hand.
        {"Số QĐ đề tài", S::AlignLeft, 100, false, S::KindFixedText},
        {"Ngày QĐ đề tài", S::AlignCenter, 80, false, S::KindFixedText},
        {"Tên đề tài", S::AlignLeft, 250, false, S::KindFixedText},
        {"Tên đề tài EN", S::AlignLeft, 250, false, S::KindFixedText},
        {"Giáo viên hướng dẫn", S::AlignLeft, 150, false, S::KindFixedText},
    };
    for (const auto &c : head)
        Grid->AddColumn({}, QString::fromUtf8(c.caption), c.align, c.width, c.shown, c.kind);
    // One column per role; shown when the class already has a member in it.
    const QStringList used = modLuanvan::ChuctrachDaDung(m_maL);
    for (const modLuanvan::Chuctrach &role : modLuanvan::DanhsachChuctrach()) {
        const bool shown = used.contains(role.ma, Qt::CaseInsensitive);
        Grid->AddColumn({}, role.ten, S::AlignLeft, 150, shown, S::KindLookup, QColor(), role.ma);
    }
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
    // The teachers by top unit, read once for the window's life.
    modGlobal::LoadComboGV(cboGV);
    cboGV->hide();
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
    const modLuanvan::Lanthu chosen(cboLanthu->ListIndex() + 1);
    // Unsaved edits belong to the attempt shown; a save refused or failed
    // keeps them, with that attempt back in the box.
    if (!TestSave()) {
        const QSignalBlocker quiet(cboLanthu);
        cboLanthu->setListIndex(m_lan.number() - 1);
        return;
    }
    m_lan = chosen;
    LoadData(m_maL);
}

void frmHoidong::LoadData(const QString &maL)
{
    setProperty("loading", true);
    Grid->ClearRows();
    const QVector<modLuanvan::HoidongSV> rows = modLuanvan::HoidongLop(maL, m_lan, studentlist::ShownStatuses());
    QHash<QString, int> roleColumn;
    for (int c = kFirstRole; c <= lastRoleColumn(); ++c)
        roleColumn.insert(Grid->ColTag(c).toUpper(), c);
    {
        Busy busy(this);
        modFillbar::Progress progress(int(rows.size()), QStringLiteral("Đang nạp dữ liệu . . ."));
        Grid->setRedraw(false);
        for (const modLuanvan::HoidongSV &h : rows) {
            const modLuanvan::Detai &d = h.sv;
            const int r = Grid->AddRow();
            Grid->setCellText(r, colStt, QString::number(r));
            Grid->setCellText(r, colMaSV, d.maSV);
            Grid->setCellText(r, colMaso, d.maso);
            Grid->setCellText(r, colHolot, d.holot);
            Grid->setCellText(r, colTen, d.ten);
            Grid->setCellText(r, colNgaysinh, modLuanvan::NgayText(d.ngaysinh));
            Grid->setCellText(r, colQDDetai, d.qdDetai);
            Grid->setCellText(r, colNgayQDDetai, modLuanvan::NgayText(d.ngayQDDetai));
            Grid->setCellText(r, colTenDetai, d.tenDetai);
            Grid->setCellText(r, colTenDetaiEN, d.tenDetaiEN);
            Grid->setCellText(r, colGVHD, d.tenGVHD);
            for (auto it = h.thanhvien.constBegin(); it != h.thanhvien.constEnd(); ++it) {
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
    DaSua = false;
    setProperty("loading", false);
}

void frmHoidong::SetRight()
{
    const bool right = modDeclares::CheckRight(QStringLiteral("QL_HOIDONG"));
    cmdSave->setEnabled(right);
    cmdPaste->setEnabled(right);
    Grid->setEditable(right);
}

void frmHoidong::cboGV_Click()
{
    teachercells::ChonGiaovien(Grid, cboGV);
    DaSua = true;
}

void frmHoidong::BeforePaste()
{
    QList<int> roles;
    for (int c = kFirstRole; c <= lastRoleColumn(); ++c)
        roles << c;
    m_pasted.before(Grid, roles);
}

void frmHoidong::AfterPaste()
{
    m_pasted.after(Grid, cboGV);
}

bool frmHoidong::readRow(int row, modLuanvan::HoidongSV &out)
{
    out = {};
    out.sv.maSV = Grid->CellText(row, colMaSV);
    const auto refuse = [&](int col, const QString &text) {
        Grid->setCurrentCell(row, col);
        modMessage::MsgWarning(text);
        Grid->setFocus();
        return false;
    };
    const QString who = Grid->CellText(row, colHolot) + QLatin1Char(' ') + Grid->CellText(row, colTen);
    modLuanvan::Baove b;
    // Both dates are read before anything is written: a date the database
    // cannot take must not cost a student the defence row already stored.
    if (!modLuanvan::DocNgay(Grid->CellText(row, colNgaybaove()), b.ngaybaove))
        return refuse(colNgaybaove(), modLuanvan::NgayKhongHopLe(who, Grid->CellText(row, colMaso)));
    if (!modLuanvan::DocNgay(Grid->CellText(row, colNgayQDHoidong()), b.ngayQDHoidong))
        return refuse(colNgayQDHoidong(), modLuanvan::NgayKhongHopLe(who, Grid->CellText(row, colMaso)));
    QStringList codes;
    for (int c = kFirstRole; c <= lastRoleColumn(); ++c) {
        const QString code = Grid->CellData(row, c).trimmed();
        if (code.isEmpty())
            continue;
        if (codes.contains(code, Qt::CaseInsensitive))
            return refuse(c, QStringLiteral("Thành viên hội đồng bị trùng."));
        codes << code;
        out.thanhvien.insert(Grid->ColTag(c), modLuanvan::Thanhvien{code, Grid->CellText(row, c)});
    }
    b.qdHoidong = Grid->CellText(row, colQDHoidong());
    b.giobaove = Grid->CellText(row, colGiobaove());
    b.diadiembaove = Grid->CellText(row, colDiadiem());
    b.ghichu = Grid->CellText(row, colGhichu());
    for (int c = colQDHoidong(); c <= colGhichu(); ++c)
        if (!Grid->CellText(row, c).trimmed().isEmpty()) {
            out.baove = b;
            break;
        }
    return true;
}

bool frmHoidong::Save()
{
    if (!modDeclares::CheckRight(QStringLiteral("QL_HOIDONG")) || !KiemtraLanthu() || !m_lan.valid())
        return false;
    Grid->EndEdit();
    QVector<modLuanvan::HoidongSV> rows;
    rows.reserve(Grid->Rows());
    for (int r = 1; r <= Grid->Rows(); ++r) {
        modLuanvan::HoidongSV h;
        if (!readRow(r, h))
            return false;
        rows << h;
    }
    {
        Busy busy(this);
        modFillbar::Progress progress(int(rows.size()), QStringLiteral(" Đang lưu dữ liệu . . ."));
        modLuanvan::LuuHoidong(m_lan, rows,
                               {kHoidongTag, cmdSave->toolTip(), GetTenlop(m_maL) + QStringLiteral(" - L") + QString::number(m_lan.number())},
                               [&progress] { progress.step(); });
    }
    DaSua = false;
    ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

void frmHoidong::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = QStringLiteral("Hội đồng chấm luận văn tốt nghiệp");
    tieude2 = GetTieudeLopHienthi(m_maL);
}

// Key: the master's class (the class tree's selected class when absent);
// Lanthu: the attempt to show (1 when absent).
CAD_REGISTER_FORM(frmHoidong, {}, [](const forms::Args &a) -> QWidget * {
    const QString key = a.value(QStringLiteral("Key"), gKeyLSH).trimmed();
    auto *w = new frmHoidong(key);
    const int lan = a.value(QStringLiteral("Lanthu")).toInt();
    if (lan >= 2 && lan <= 3) {
        w->cboLanthu->setListIndex(lan - 1);
        w->cboLanthu_Click();
    }
    return w;
})
