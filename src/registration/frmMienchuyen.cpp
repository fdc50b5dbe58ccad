/*
 * Lists a student's curriculum with the results already held, and lets a user with the QL_MHCD
 * right enter exemptions and transferred grades. LoadData reads the student's Ketqua rows into a
 * hash, then walks the curriculum and fills one grid row per course from it. The user edits type,
 * transferred grade, term and note in the grid; Save checks the rows, writes them through SaveRows
 * and loads again. The scale buttons only change which stored grade is shown, and saving is
 * possible on the 10-point scale alone. Reloading and switching scale both ask TestSave first,
 * because LoadData replaces the grid's contents.
 */
#include "registration/frmMienchuyen.h"

#include "grades/modDiem.h"
#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/DbError.h"
#include "shared/db/Value.h"
#include "shared/modDeclares.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QRadioButton>
#include <QSqlQuery>
#include <QToolButton>

namespace {

const QString kMienchuyenWindow = QStringLiteral("Miễn học, chuyển điểm");
const QColor kMienchuyenFailed(255, 192, 192);

QString mcText(const QVariant &v)
{
    return v.isNull() ? QString() : db::Value(v).toString();
}

// NULL becomes an empty text, so a missing grade does not look like 0.0. Other values get one
// decimal: 8 gives "8.0".
QString mcGrade(const QVariant &v)
{
    return v.isNull() ? QString() : QString::number(db::Value(v).toDouble(), 'f', 1);
}

} // namespace

frmMienchuyen::frmMienchuyen(const QString &maSV, QWidget *parent) : ListWindow(parent), m_maSV(maSV)
{
    setObjectName(QStringLiteral("frmMienchuyen"));
    setWindowTitle(GetHotenSV(m_maSV));
    // The student's name, number and birth date print as written.
    subtitle = listwin::Subtitle::AsTyped;
    cmdSave = addButton(QStringLiteral("cmdSave"), QStringLiteral("Lưu dữ liệu"), QStringLiteral("Lưu"), [this] { Save(); });
    cmdExcel = addButton(QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"),
                         [this] { cmdExcel_Click(); });
    cmdPrint = addButton(QStringLiteral("cmdPrint"), QStringLiteral("In danh sách từ Grid"), QStringLiteral("In"),
                         [this] { cmdPrint_Click(); });
    cmdFilter = addButton(QStringLiteral("cmdFilter"), QStringLiteral("Lọc danh sách"), QStringLiteral("Lọc"),
                          [this] { cmdFilter_Click(); });
    cmdRefresh = addButton(QStringLiteral("cmdRefresh"), QStringLiteral("Cập nhật lại danh sách"), QStringLiteral("Nạp lại"),
                           [this] { cmdRefresh_Click(); });
    cmdSX = addButton(QStringLiteral("cmdSX"), QStringLiteral("Sắp xếp danh sách"), QStringLiteral("Sắp xếp"),
                      [this] { cmdSX_Click(); });
    barLayout->addWidget(new QLabel(QStringLiteral("Thang điểm"), bmBar));
    optThang10 = new QRadioButton(QStringLiteral("10"), bmBar);
    optThang10->setObjectName(QStringLiteral("optThang10"));
    optThang4 = new QRadioButton(QStringLiteral("4"), bmBar);
    optThang4->setObjectName(QStringLiteral("optThang4"));
    auto *group = new QButtonGroup(this);
    group->addButton(optThang10);
    group->addButton(optThang4);
    optThang10->setChecked(true);
    barLayout->addWidget(optThang10);
    barLayout->addWidget(optThang4);
    barLayout->addStretch(1);

    // These two combos are not placed on the bar: they stay hidden and SetupGrid attaches them to
    // the type and term columns, so both must exist before it runs. The item data "1" and "2" are
    // the Loai codes that rows() reads back from the cell.
    cboLoai = new bmTxCombo(this);
    cboLoai->setObjectName(QStringLiteral("cboLoai"));
    // The empty line takes a recognised result away.
    cboLoai->AddItem(QString(), -1, false, -1, QString());
    cboLoai->AddItem(modMienchuyen::kMienhoc, -1, false, -1, QStringLiteral("1"));
    cboLoai->AddItem(modMienchuyen::kChuyendiem, -1, false, -1, QStringLiteral("2"));
    cboLoai->hide();
    cboHockyCell = new bmTxCombo(this);
    cboHockyCell->setObjectName(QStringLiteral("cboHocky"));
    try {
        // The first eight characters of the student code are the class code; LoadData cuts it the
        // same way to match CTDTLop.MaL.
        modGlobal::LoadComboHockyLop(cboHockyCell, m_maSV.left(8));
    } catch (const db::DbError &e) {
        // A major without its number of terms offers no term; the list still shows.
        modMessage::MsgWarning(e.text(), false);
    }
    cboHockyCell->hide();

    // If TestSave returns false the grid is left as it is, so edits are not overwritten by a
    // reload.
    reload = [this] {
        if (TestSave())
            LoadData();
    };
    connect(optThang10, &QRadioButton::clicked, this, [this] { changeScale(QString()); });
    connect(optThang4, &QRadioButton::clicked, this, [this] { changeScale(QStringLiteral("Bon")); });
    connect(Grid, &bmSheet::CellValueChanged, this, [this](int r, int c) { cellChanged(r, c); });
    connect(Grid, &bmSheet::DblClick, this, [this](int r, int c) { cellDblClick(r, c); });
    connectGrid();

    SetupGrid();
    LoadData();
    SetRight();
}

// The order of the AddColumn calls must follow enum Column, with the running number in the unnamed
// column 1: colMaHP is 2 and colLoaiCu, the last, is 12. Those two are hidden but needed, since
// rows() reads the course code and the stored type from them.
void frmMienchuyen::SetupGrid()
{
    using S = bmSheet;
    Grid->ClearRows(true);
    Grid->AddColumn({}, QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("MaHP"), S::AlignCenter, 40, false, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Học phần"), S::AlignLeft, 220, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Số tín chỉ"), S::AlignCenter, 50, true, S::KindFixedNumber);
    Grid->AddColumn({}, QStringLiteral("Điều kiện"), S::AlignCenter, 40, true, S::KindFixedCheck);
    Grid->AddColumn({}, QStringLiteral("Nhóm tự chọn"), S::AlignLeft, 70, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("ĐHP học tích lũy"), S::AlignCenter, 60, true, S::KindFixedNumber);
    Grid->AddColumn({}, QStringLiteral("Loại"), S::AlignLeft, 110, true, S::KindLookup);
    Grid->AddColumn({}, QStringLiteral("ĐHP chuyển"), S::AlignCenter, 60, true, S::KindNumber);
    Grid->AddColumn({}, QStringLiteral("Học kỳ áp dụng"), S::AlignCenter, 100, true, S::KindLookup);
    Grid->AddColumn({}, QStringLiteral("Ghi chú"), S::AlignLeft, 220, true, S::KindText);
    Grid->AddColumn({}, QStringLiteral("Loại old"), S::AlignLeft, 110, false, S::KindFixedNumber);
    Grid->setColCombo(colLoai, cboLoai);
    Grid->setColCombo(colHocky, cboHockyCell);
    // Ties rows to their course code and five columns to their field names. DiemTL is among them
    // although the user cannot type in that column. The last argument supplies the course name for
    // a row.
    SavedRows.bind(Grid, {colMaHP},
                   {{QStringLiteral("Loai"), colLoai},
                    {QStringLiteral("DiemChuyen"), colDiemChuyen},
                    {QStringLiteral("MaHK"), colHocky},
                    {QStringLiteral("Ghichu"), colGhichu},
                    {QStringLiteral("DiemTL"), colDiemTL}},
                   [this](int row) { return Grid->CellText(row, colHocphan); });
}

// The class argument is ignored: the student is fixed at construction, and the class comes from
// his code.
void frmMienchuyen::LoadData(const QString &)
{
    setProperty("loading", true);
    {
        Busy busy(this);
        Grid->ClearRows();
        // Who the student is, read before his rows: a code taken by another
        // student in between makes the save refuse, never write onto him.
        SavedRows.setPersons(persons::read(gConnection, persons::Kind::Student, {m_maSV}), -1);
        const QString pass = modGlobal::GetDiemChuDat(m_maSV.left(1));
        const QString maCNG = GetMaCNGSV(m_maSV);
        // The student's result rows, read once.
        struct Stored {
            int loai = 0;
            QVariant dhp, dhpBon, maHK, ghichu;
            QString dhpChu;
        };
        // Keys are upper-cased here and again at the lookup, so course codes match whatever their
        // case. Should two rows share a key, the later one replaces the earlier.
        QHash<QString, Stored> results;
        gConnection.forEach(QStringLiteral("SELECT MaHP, Loai, DHP, DHPBon, DHPChu, MaHK, Ghichu FROM Ketqua WHERE MaSV = ?"),
                            {m_maSV}, [&](const QSqlQuery &q) {
                                // The values follow the member order of Stored, not the order of
                                // the SELECT: DHPChu is field 4 in the query but the last member,
                                // so it is passed last.
                                results.insert(q.value(0).toString().toUpper(),
                                               Stored{q.value(1).toInt(), q.value(2), q.value(3), q.value(5), q.value(6),
                                                      mcText(q.value(4))});
                            });
        // Takes the courses with MaCN '000' and those of the student's own maCNG. The LEFT JOIN
        // keeps courses without an elective group, whose group cell is then empty. Results for
        // courses outside this list do not appear.
        gConnection.forEach(
            QStringLiteral("SELECT A.MaHP, B.Hocphan, A.Sotinchi, A.Dieukien, N.NhomHPTC FROM CTDTLop A "
                           "JOIN Hocphan B ON A.MaHP = B.MaHP LEFT JOIN NhomHPTC N ON N.MaNHPTC = A.MaNHPTC "
                           "WHERE A.MaL = ? AND (A.MaCN = '000' OR A.MaCN = ?) ORDER BY A.MaCN, A.MaHK, A.ID"),
            {m_maSV.left(8), maCNG}, [&](const QSqlQuery &q) {
                const int r = Grid->AddRow();
                const QString maHP = q.value(0).toString();
                Grid->setCellText(r, 1, QString::number(r));
                Grid->setCellText(r, colMaHP, maHP);
                Grid->setCellText(r, colHocphan, mcText(q.value(1)));
                Grid->setCellText(r, colSotinchi, mcText(q.value(2)));
                Grid->setCellText(r, colDieukien, q.value(3).toInt() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
                Grid->setCellText(r, colNhom, mcText(q.value(4)));
                const auto it = results.constFind(maHP.toUpper());
                // A course without a result row leaves colLoaiCu empty, which rows() turns into
                // -1; a stored row with type 0 gives 0 instead.
                if (it == results.constEnd())
                    return;
                const Stored &k = *it;
                // A recognised course is never shaded; a failed section grade is.
                const bool failed = k.loai == 0 && !k.dhpChu.isEmpty() && !modDiem::letterPasses(k.dhpChu, pass);
                // Two cases are shaded: type 0 with a non-empty letter that does not pass, and a
                // transferred grade, type 2, whose letter does not pass. The letter decides on
                // both scales, so switching scale does not change the shading.
                const QColor back = failed || (k.loai == 2 && !modDiem::letterPasses(k.dhpChu, pass))
                                        ? kMienchuyenFailed
                                        : QColor(Qt::white);
                const QVariant grade = m_thang.isEmpty() ? k.dhp : k.dhpBon;
                // The type decides where the grade goes: type 2 fills colDiemChuyen, type 0 fills
                // colDiemTL, and type 1 shows no grade. The cell shows the type's name and holds
                // its code as data.
                if (k.loai == 1 || k.loai == 2) {
                    Grid->SetCell(r, colLoai, modMienchuyen::TenLoai(k.loai), QString::number(k.loai));
                    if (k.loai == 2) {
                        Grid->setCellText(r, colDiemChuyen, mcGrade(grade));
                        Grid->setCellBackColor(r, colDiemChuyen, back);
                    }
                    if (!k.maHK.isNull())
                        Grid->SetCell(r, colHocky, modGlobal::TenHockyNgan(mcText(k.maHK), true), mcText(k.maHK));
                } else if (k.loai == 0) {
                    Grid->setCellText(r, colDiemTL, mcGrade(grade));
                    Grid->setCellBackColor(r, colDiemTL, back);
                }
                Grid->setCellText(r, colGhichu, mcText(k.ghichu));
                Grid->setCellText(r, colLoaiCu, QString::number(k.loai));
            });
    }
    Grid->MarkLoaded();
    setProperty("loading", false);
}

// Without the right the list can still be read. Save tests the right again itself, since it can be
// called without the button.
void frmMienchuyen::SetRight()
{
    const bool right = modDeclares::CheckRight(QStringLiteral("QL_MHCD"));
    cmdSave->setEnabled(right);
    Grid->setEditable(right);
}

void frmMienchuyen::cellChanged(int row, int col)
{
    if (col != colHocky || row <= 0)
        return;
    // A school-year line is no term.
    if (Grid->CellData(row, col).size() != 3) {
        modMessage::MsgWarning(QStringLiteral("Phải chọn học kỳ."), false);
        Grid->SetCell(row, col, QString(), QString());
    }
}

void frmMienchuyen::cellDblClick(int row, int col)
{
    if (row <= 0 || row > Grid->Rows() || col != colDiemTL || !forms::isRegistered(QStringLiteral("frmKetquaHocphan")))
        return;
    // The dialog is created without arguments and gets student, course and term through these
    // globals, so they must be set before forms::create. They keep the new values after it closes.
    gMaSVChon = m_maSV;
    gMaHPChon = Grid->CellText(row, colMaHP);
    gMaHK = QStringLiteral("501");
    try {
        if (auto *d = qobject_cast<QDialog *>(forms::create(QStringLiteral("frmKetquaHocphan"))))
            d->exec();
    } catch (const forms::FormError &e) {
        modMessage::MsgWarning(e.text(), false);
    }
}

void frmMienchuyen::changeScale(const QString &suffix)
{
    if (!TestSave())
        return;
    m_thang = suffix;
    LoadData();
}

// Grid rows count from 1. An empty type gives loai 0, an empty stored type gives loaiCu -1. So an
// exemption entered for a course without a result is loai 1, loaiCu -1, and a transferred grade
// taken away is loai 0, loaiCu 2.
QVector<modMienchuyen::Dong> frmMienchuyen::rows() const
{
    QVector<modMienchuyen::Dong> out;
    for (int r = 1; r <= Grid->Rows(); ++r) {
        modMienchuyen::Dong d;
        d.maHP = Grid->CellText(r, colMaHP);
        d.diemTL = Grid->CellText(r, colDiemTL);
        d.loai = Grid->CellText(r, colLoai).isEmpty() ? 0 : Grid->CellData(r, colLoai).toInt();
        d.diemChuyen = Grid->CellText(r, colDiemChuyen);
        d.maHK = Grid->CellData(r, colHocky);
        d.ghichu = Grid->CellText(r, colGhichu);
        d.loaiCu = Grid->CellText(r, colLoaiCu).isEmpty() ? -1 : Grid->CellText(r, colLoaiCu).toInt();
        out << d;
    }
    return out;
}

bool frmMienchuyen::Save()
{
    // On the other scale colDiemChuyen holds DHPBon values, which must not be written as 10-point
    // grades.
    if (!m_thang.isEmpty()) {
        modMessage::MsgWarning(QStringLiteral("Chỉ lưu ở thang điểm 10."), false);
        return false;
    }
    if (!modDeclares::CheckRight(QStringLiteral("QL_MHCD")))
        return false;
    // Closes an open cell editor first, so the value being typed is part of rows().
    Grid->EndEdit();
    const QVector<modMienchuyen::Dong> list = rows();
    // The row reported by the check is used directly as a grid row, so it has to count from 1 as
    // the grid does.
    if (const auto loi = modMienchuyen::Kiemtra(list)) {
        Grid->setRow(loi->row);
        modMessage::MsgWarning(loi->text, false);
        return false;
    }
    if (!SaveRows(modMienchuyen::BangKetqua(m_maSV, kMienchuyenWindow, cmdSave->toolTip(), GetSVHienthi(m_maSV))))
        return false;
    ShowSuccess(QStringLiteral("Lưu xong"));
    // Reads back what was stored, so colLoaiCu holds the new types before the next save compares
    // against them.
    LoadData();
    return true;
}

void frmMienchuyen::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = QStringLiteral("Bảng kết quả học tập");
    tieude2 = modGlobal::GetTenSVNgaysinh(m_maSV);
}

// MaSV: the student (gMaSVChon when absent).
CAD_REGISTER_FORM(frmMienchuyen, {}, [](const forms::Args &a) -> QWidget * {
    return new frmMienchuyen(a.value(QStringLiteral("MaSV"), gMaSVChon));
})
