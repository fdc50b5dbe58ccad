#include "theses/frmDetai.h"

#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/Headings.h"
#include "shared/ListFillers.h"
#include "shared/Profile.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDeclares.h"
#include "shared/modFillbar.h"
#include "shared/modMessage.h"
#include "students/StudentList.h"
#include "theses/modLuanvan.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

// The window's name in the activity log.
const QString kDetaiTag = QStringLiteral("Đề tài luận văn");

} // namespace

frmDetai::frmDetai(const QString &maL, QWidget *parent) : ListWindow(parent), m_maL(maL)
{
    setObjectName(QStringLiteral("frmDetai"));
    DSLop = QStringList{maL};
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
    barLayout->addStretch(1);
    reload = [this] {
        if (TestSave())
            LoadData(m_maL);
    };
    connectGrid();
    cboGV = addCellCombo(QStringLiteral("cboGV"), [](int col) { return col == colGVHD; }, [this] { cboGV_Click(); });

    // The main window fits it to its work area; this is the size of its own.
    resize(1100, 480);
    SetupGrid();
    LoadData(m_maL);
    SetRight();
}

void frmDetai::SetupGrid()
{
    Grid->ClearRows(true);
    using S = bmSheet;
    const struct {
        const char *caption;
        int align, width;
        bool shown;
        int kind;
    } cols[] = {
        {"Stt", S::AlignLeft, 30, true, S::KindFixedText},
        {"MaSV", S::AlignLeft, 100, false, S::KindFixedText},
        {"Mã số", S::AlignCenter, 100, true, S::KindFixedText},
        {"Họ lót", S::AlignLeft, 140, true, S::KindFixedText},
        {"Tên", S::AlignLeft, 60, true, S::KindFixedText},
        {"Ngày sinh", S::AlignCenter, 80, true, S::KindFixedDate},
        {"Số QĐ đề tài", S::AlignLeft, 100, true, S::KindText},
        {"Ngày QĐ đề tài", S::AlignCenter, 80, true, S::KindDate},
        {"Tên đề tài", S::AlignLeft, 250, true, S::KindText},
        // Loaded and saved either way; shown only where the institution keeps English titles.
        {"Tên đề tài EN", S::AlignLeft, 250, profile().HienTenDetaiEN, S::KindText},
        {"Giáo viên hướng dẫn", S::AlignLeft, 150, true, S::KindLookup},
        {"Ghi chú", S::AlignLeft, 100, true, S::KindText},
    };
    for (const auto &c : cols)
        Grid->AddColumn({}, QString::fromUtf8(c.caption), c.align, c.width, c.shown, c.kind);
    // The teachers by top unit, read once for the window's life.
    modGlobal::LoadComboGV(cboGV);
    cboGV->hide();
}

void frmDetai::LoadData(const QString &maL)
{
    setProperty("loading", true);
    Grid->ClearRows();
    const QVector<modLuanvan::Detai> rows = modLuanvan::DetaiLop(maL, studentlist::ShownStatuses());
    {
        Busy busy(this);
        modFillbar::Progress progress(int(rows.size()), QStringLiteral("Đang nạp dữ liệu . . ."));
        Grid->setRedraw(false);
        for (const modLuanvan::Detai &d : rows) {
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
            // A code without a teacher row shows no name but keeps its code.
            if (!d.maGVHD.isEmpty())
                Grid->SetCell(r, colGVHD, d.tenGVHD, d.maGVHD);
            Grid->setCellText(r, colGhichu, d.ghichu);
            progress.step();
        }
        Grid->setRedraw(true);
    }
    DaSua = false;
    setProperty("loading", false);
}

void frmDetai::SetRight()
{
    const bool right = modDeclares::CheckRight(QStringLiteral("QL_DETAI"));
    cmdSave->setEnabled(right);
    cmdPaste->setEnabled(right);
    Grid->setEditable(right);
}

void frmDetai::cboGV_Click()
{
    teachercells::ChonGiaovien(Grid, cboGV);
    DaSua = true;
}

void frmDetai::BeforePaste()
{
    m_pasted.before(Grid, {colGVHD});
}

void frmDetai::AfterPaste()
{
    m_pasted.after(Grid, cboGV);
}

bool frmDetai::Save()
{
    if (!modDeclares::CheckRight(QStringLiteral("QL_DETAI")))
        return false;
    Grid->EndEdit();
    // Every date is read before anything is written.
    QVector<modLuanvan::Detai> rows;
    rows.reserve(Grid->Rows());
    for (int r = 1; r <= Grid->Rows(); ++r) {
        modLuanvan::Detai d;
        d.maSV = Grid->CellText(r, colMaSV);
        if (!modLuanvan::DocNgay(Grid->CellText(r, colNgayQDDetai), d.ngayQDDetai)) {
            Grid->setCurrentCell(r, colNgayQDDetai);
            modMessage::MsgWarning(modLuanvan::NgayKhongHopLe(Grid->CellText(r, colHolot) + QLatin1Char(' ') + Grid->CellText(r, colTen),
                                                             Grid->CellText(r, colMaso)));
            Grid->setFocus();
            return false;
        }
        d.qdDetai = Grid->CellText(r, colQDDetai);
        d.tenDetai = Grid->CellText(r, colTenDetai);
        d.tenDetaiEN = Grid->CellText(r, colTenDetaiEN);
        d.maGVHD = Grid->CellData(r, colGVHD);
        d.ghichu = Grid->CellText(r, colGhichu);
        rows << d;
    }
    {
        Busy busy(this);
        modFillbar::Progress progress(int(rows.size()), QStringLiteral(" Đang lưu dữ liệu . . ."));
        modLuanvan::LuuDetai(rows, {kDetaiTag, cmdSave->toolTip(), GetTenlop(m_maL)}, [&progress] { progress.step(); });
    }
    DaSua = false;
    ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

void frmDetai::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = QStringLiteral("Đề tài luận văn tốt nghiệp");
    tieude2 = GetTieudeLopHienthi(m_maL);
}

// Key: the master's class (the class tree's selected class when absent).
CAD_REGISTER_FORM(frmDetai, {}, [](const forms::Args &a) -> QWidget * {
    const QString key = a.value(QStringLiteral("Key"), gKeyLSH).trimmed();
    return new frmDetai(key);
})
