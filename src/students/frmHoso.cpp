/*
 * Sets up the student record form for undergraduates: the base class receives the rights, texts
 * and column names, and this code adds the field layout and the computed admission marks. The
 * constructor builds fields and grids before it opens the class and student held in gKeyLSH and
 * gMaSVChon, which the registered factory at the end sets just before construction. Changes flow
 * one way: region and category give the priority points, and these together with the marks give
 * the total.
 */
#include "students/frmHoso.h"

#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/Value.h"
#include "students/StudentList.h"

#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>

using namespace studentrecord;

namespace {

RecordForm::Kind undergraduate()
{
    RecordForm::Kind k;
    k.codeColumn = QStringLiteral("MaSV");
    k.addRight = QStringLiteral("QL_HS_SV_ADD");
    k.editRight = QStringLiteral("QL_HS_SV_EDT");
    k.deleteRight = QStringLiteral("QL_HS_SV_DEL");
    k.saveQuestion = QStringLiteral("Bạn muốn lưu hồ sơ hiện tại hay không?");
    k.deleteQuestion = QStringLiteral("Bạn muốn xóa hồ sơ sinh viên hiện tại không?");
    k.noun = QStringLiteral("Hồ sơ sinh viên");
    k.numberColumn = QStringLiteral("Maso");
    k.noGroup = QStringLiteral("Phải chọn lớp.");
    return k;
}

} // namespace

frmHoso::frmHoso(QWidget *parent)
    : StudentRecordForm(QStringLiteral("frmHoso"), undergraduate(), UndergraduateFields(), QStringLiteral("Hồ sơ chi tiết"),
                        // The e-mail, the exam number and the total do not count as changes.
                        {QStringLiteral("Email"), QStringLiteral("SBDThiDH"), QStringLiteral("Tong")}, 2, parent)
{
    buildFields();
    buildGrids();
    openClass(gKeyLSH, gMaSVChon);
}

frmHoso::~frmHoso() = default;

void frmHoso::buildFields()
{
    QGridLayout *grid = fieldGrid();
    grid->addWidget(photoFrame(), 0, 0, 6, 2, Qt::AlignTop | Qt::AlignHCenter);
    addIdentityRows("Mã sinh viên :");
    studentRow("Khu vực TS :", studentCombo(cboKV, "cboKV", "MaKV", "Khuvuc", "Khuvuc"), "Đối tượng :",
               studentCombo(cboDTCS, "cboDTCS", "MaDTCS", "DTCS", "DTCS"));
    studentRow("Đạo đức :", studentCombo(cboDD, "cboDD", "MaDD"), "Trình độ văn hóa :", studentBox("TrinhdoVH"));
    addPolicyRow();
    addPartyRows();
    studentRow("Số tài khoản :", studentBox("Sotaikhoan"), "Email :", studentBox("Email"));
    studentRow("Địa chỉ liên lạc :", studentBox("Diachi"));
    studentRow("Điện thoại :", studentBox("Dienthoai"), "Ghi chú :", studentBox("Ghichu"));
    // The admission strip under the photo; the total follows the marks.
    int strip = 6;
    for (const auto &[text, column] : {std::pair{"SBD :", "SBDThiDH"}, std::pair{"Ưu tiên :", "DiemUt"},
                                       std::pair{"Môn 1 :", "Mon1"}, std::pair{"Môn 2 :", "Mon2"}, std::pair{"Môn 3 :", "Mon3"},
                                       std::pair{"Thưởng :", "Thuong"}, std::pair{"Tổng điểm :", "Tong"}}) {
        QLineEdit *e = studentBox(column);
        e->setMaximumWidth(QLatin1String(column) == QLatin1String("SBDThiDH") ? 80 : 40);
        // Columns listed in numbers feed the total; Tong is left out because it is the result.
        // textEdited fires for typing but not for setText, so filling the boxes from code does not
        // recompute anything here.
        if (UndergraduateFields().numbers.contains(QLatin1String(column)) && QLatin1String(column) != QLatin1String("Tong"))
            connect(e, &QLineEdit::textEdited, this, [this] { recomputeTotal(); });
        grid->addWidget(addLabel(text), strip, 0);
        grid->addWidget(e, strip, 1);
        ++strip;
    }
    // Looked up after the loop above, which creates both boxes.
    txtDiemUt = field(QStringLiteral("DiemUt"));
    txtTong = field(QStringLiteral("Tong"));
    // Blocks typing, while recomputeTotal can still write through setText.
    txtTong->setReadOnly(true);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);

    // The fixed conduct grades.
    for (const auto &g : ConductGrades())
        cboDD->AddItem(g.second, -1, false, -1, g.first);
    cboDD->setListIndex(-1);
    // The points follow the region and the category the user picks.
    connect(cboKV, &bmTxCombo::Click, this, [this] { recomputePoints(); });
    connect(cboDTCS, &bmTxCombo::Click, this, [this] { recomputePoints(); });
    // Lets eventFilter see the focus reaching this combo.
    cboDTCS->installEventFilter(this);
}

// Recomputes the points when the category combo gains focus. DaSua is set only if the text really
// differs: "1" turning into "2" marks a change, "1" staying "1" does not. Skipped while loading,
// so that filling in a record does not count as an edit.
bool frmHoso::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cboDTCS && event->type() == QEvent::FocusIn && !loading()) {
        const QString before = txtDiemUt->text();
        recomputePoints();
        if (txtDiemUt->text() != before)
            DaSua = true;
    }
    return StudentRecordForm::eventFilter(watched, event);
}

void frmHoso::clearRecord()
{
    StudentRecordForm::clearRecord();
    cboDD->setListIndex(-1);
}

// Overwrites the points box, then calls recomputeTotal itself, because setText does not emit the
// textEdited signal that the marks rely on.
void frmHoso::recomputePoints()
{
    txtDiemUt->setText(db::numberText(double(GetDiemUT(cboKV->SelItemText(), cboDTCS->SelItemText()))));
    recomputeTotal();
}

void frmHoso::recomputeTotal()
{
    txtTong->setText(TongText(txtDiemUt->text(), field(QStringLiteral("Mon1"))->text(), field(QStringLiteral("Mon2"))->text(),
                              field(QStringLiteral("Mon3"))->text(), field(QStringLiteral("Thuong"))->text()));
}

// MaSV: the student shown (empty for a new record); Key: the class-tree node
// (the student's class when not given).
CAD_REGISTER_FORM(frmHoso, {}, [](const forms::Args &a) -> QWidget * {
    gMaSVChon = a.value(QStringLiteral("MaSV"));
    // Without a Key the first eight characters of the student code serve as the class:
    // "C123456701" gives "C1234567". Both globals must be set before the constructor reads them.
    gKeyLSH = a.value(QStringLiteral("Key"), gMaSVChon.left(8));
    return new frmHoso;
})
