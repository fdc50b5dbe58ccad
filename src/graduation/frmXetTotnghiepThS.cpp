/*
 * Shows one grid row per master's student as read by graduation::reviewMasters, and lets the staff
 * work out and adjust who graduates. The constructor hands this grid's decision columns to the
 * inherited members, then builds the columns, loads the rows and calls SetRight last. The review
 * button judges the texts standing in the grid and does not read the database again. A double
 * click on the thesis grade opens the course results window, which gets its selection through
 * global variables.
 */
#include "graduation/frmXetTotnghiepThS.h"

#include "graduation/modXetTN.h"
#include "reports/ShowSuccess.h"
#include "sections/frmKetquaHocphan.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/modFillbar.h"
#include "students/StudentList.h"

frmXetTotnghiepThS::frmXetTotnghiepThS(const QString &maL, QWidget *parent)
    : GraduationReview(maL, QStringLiteral("Xét tốt nghiệp ThS"), parent)
{
    setObjectName(QStringLiteral("frmXetTotnghiepThS"));
    addListButtons();
    addDecisionButtons();
    barLayout->addStretch(1);
    // The inherited members must hold this grid's column numbers before SetupGrid and LoadReview
    // run below.
    colTotnghiep = colDuocTN;
    colHocky = colHockyTN;
    colGhichu = colGhichuTN;
    connect(Grid, &bmSheet::DblClick, this, [this](int row, int col) { openThesis(row, col); });
    SetupGrid();
    LoadReview();
    SetRight();
}

void frmXetTotnghiepThS::SetupGrid()
{
    Grid->ClearRows(true);
    using S = bmSheet;
    // Columns are numbered by their position in this table, so its order must match the Column
    // enum: the eighth entry is the admission to the defence and colBaove is 8. An entry added to
    // one needs its counterpart in the other.
    const struct {
        const char *caption;
        int width, align, kind;
    } cols[] = {
        {"Stt", 30, S::AlignCenter, S::KindFixedText},
        {"MaHV", 100, S::AlignCenter, S::KindFixedText},
        {"Mã số", 100, S::AlignCenter, S::KindFixedText},
        {"Họ lót", 140, S::AlignLeft, S::KindFixedText},
        {"Tên", 60, S::AlignLeft, S::KindFixedText},
        {"Ngày sinh", 80, S::AlignCenter, S::KindFixedDate},
        {"Đề tài luận văn", 300, S::AlignLeft, S::KindFixedText},
        {"Được bảo vệ LV", 70, S::AlignCenter, S::KindFixedCheck},
        {"Điểm luận văn", 70, S::AlignCenter, S::KindFixedNumber},
        {"Được tốt nghiệp", 70, S::AlignCenter, S::KindCheck},
        {"Học kỳ tốt nghiệp", 100, S::AlignCenter, S::KindLookup},
        {"Ghi chú", 100, S::AlignLeft, S::KindText},
    };
    int c = 0;
    for (const auto &col : cols) {
        ++c;
        Grid->AddColumn({}, QString::fromUtf8(col.caption), col.align, col.width, c != colMaHV, col.kind);
    }
    setupTermChooser();
}

bool frmXetTotnghiepThS::LoadReview()
{
    // The property brackets the whole fill, so a handler that looks at it can tell cells written
    // here from edits made by the user.
    setProperty("loading", true);
    Grid->ClearRows();
    m_loaded.clear();
    DropFilters();
    {
        Busy busy(this);
        const QVector<graduation::MasterReview> rows = graduation::reviewMasters(m_maL, studentlist::ShownStatuses());
        // The identities kept for later come from the same rows the grid is about to show, not
        // from a second read.
        SavedRows.setPersons(persons::loadedOf(rows));
        modFillbar::Progress progress(qint32(rows.size()), QStringLiteral(" Đang nạp dữ liệu . . ."));
        for (const graduation::MasterReview &s : rows) {
            const int r = Grid->AddRow();
            Grid->setCellText(r, 1, QString::number(r));
            Grid->setCellText(r, colMaHV, s.maSV);
            Grid->setCellText(r, colMaso, s.maso);
            Grid->setCellText(r, colHolot, s.holot);
            Grid->setCellText(r, colTen, s.ten);
            if (s.ngaysinh.isValid())
                Grid->setCellText(r, colNgaysinh, s.ngaysinh.toString(QStringLiteral("dd/MM/yyyy")));
            Grid->setCellText(r, colDetai, s.tenDetai);
            // A null leaves the cell empty, here and for the graduation tick below, so an
            // undecided student stays distinct from a stored 0.
            if (!s.baoveLV.isNull())
                Grid->setCellText(r, colBaove, s.baoveLV.toInt() != 0 ? QStringLiteral("1") : QStringLiteral("0"));
            Grid->setCellText(r, colDiemLV, s.thesisGrade);
            if (!s.totnghiep.isNull())
                Grid->setCellText(r, colDuocTN, s.totnghiep.toInt() != 0 ? QStringLiteral("1") : QStringLiteral("0"));
            // The key is the upper-case code, so a lookup in m_loaded has to upper-case its code
            // too.
            m_loaded.insert(s.maSV.toUpper(), s.tinhtrang);
            if (!s.maHKTN.isEmpty())
                Grid->SetCell(r, colHockyTN, modGlobal::TenHockyNgan(s.maHKTN, true), s.maHKTN);
            if (!s.ghichu.isEmpty())
                Grid->setCellText(r, colGhichuTN, s.ghichu);
            progress.step();
        }
    }
    Grid->MarkLoaded();
    setProperty("loading", false);
    return true;
}

// Overwrites the tick of every row, including those set by hand, and stores nothing in the
// database. An admission of "1" with an empty grade gives 0, because an empty text reads as the
// number 0.
void frmXetTotnghiepThS::cmdXet_Click()
{
    {
        Busy busy(this);
        modFillbar::Progress progress(Grid->Rows(), QStringLiteral(" Đang xét điều kiện . . ."));
        for (int r = 1; r <= Grid->Rows(); ++r) {
            const bool yes = graduation::masterGraduates(Grid->CellText(r, colBaove), Grid->CellText(r, colDiemLV));
            Grid->setCellText(r, colDuocTN, yes ? QStringLiteral("1") : QStringLiteral("0"));
            progress.step();
        }
    }
    ShowSuccess(QStringLiteral("Xét xong"));
}

void frmXetTotnghiepThS::openThesis(int row, int col)
{
    if (row <= 0 || col != colDiemLV)
        return;
    // The globals are set before the dialog is constructed, so that it finds the student and the
    // thesis course already chosen.
    gMaSVChon = Grid->CellText(row, colMaHV);
    gMaHPChon = graduation::kMaHPLuanvan;
    gMaHK = QStringLiteral("501");
    frmKetquaHocphan dlg(this);
    dlg.exec();
}

// Key: the class code (gKeyLSH when absent).
CAD_REGISTER_FORM(frmXetTotnghiepThS, {}, [](const forms::Args &a) -> QWidget * {
    QString key = a.value(QStringLiteral("Key"));
    if (key.isEmpty())
        key = gKeyLSH;
    return new frmXetTotnghiepThS(key);
})
