#include "students/frmHoso.h"

#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/Value.h"
#include "students/StudentList.h"

#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>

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
    k.noGroup = QStringLiteral("Phải chọn lớp.");
    return k;
}

bool undergraduateNumber(const QString &column)
{
    return UndergraduateFields().numbers.contains(column);
}

} // namespace

frmHoso::frmHoso(QWidget *parent)
    : StudentRecordForm(QStringLiteral("frmHoso"), undergraduate(), UndergraduateFields(), QStringLiteral("Hồ sơ chi tiết"),
                        parent)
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

    const QRegularExpression numberText(QStringLiteral("^-?[0-9]*\\.?[0-9]*$"));
    // The e-mail, the exam number and the total do not count as changes.
    const auto box = [&](const char *name) {
        const QString column = QLatin1String(name);
        const bool quiet = column == QLatin1String("Email") || column == QLatin1String("SBDThiDH") || column == QLatin1String("Tong");
        QLineEdit *e = addBox(column, !quiet);
        if (column == QLatin1String("Maso") || column == QLatin1String("TrinhdoVH") || column == QLatin1String("SoCMND")
            || column == QLatin1String("NoicapCMND") || column == QLatin1String("Sotaikhoan") || column == QLatin1String("Dienthoai"))
            e->setAlignment(Qt::AlignCenter);
        if (undergraduateNumber(column)) {
            e->setValidator(new QRegularExpressionValidator(numberText, e));
            if (!quiet)
                connect(e, &QLineEdit::textEdited, this, [this] { recomputeTotal(); });
        }
        if (column == QLatin1String("SoCMND"))
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*$")), e));
        return e;
    };
    const auto combo = [&](bmTxCombo *&c, const char *control, const char *column, const char *table = nullptr,
                           const char *name = nullptr) {
        c = addCombo({QLatin1String(control), QLatin1String(column), QLatin1String(table), QLatin1String(name)});
        return c;
    };
    const auto row = [&](const char *l1, QWidget *f1, const char *l2 = nullptr, QWidget *f2 = nullptr) {
        addRow(2, l1, f1, l2, f2);
    };
    row("Mã sinh viên :", box("Maso"), "ID :", box("MaSV"));
    QWidget *gender = genderOptions();
    row("Họ và tên :", txtHoten, "", gender);
    row("Ngày sinh :", box("Ngaysinh"), "Nơi sinh :", box("Noisinh"));
    row("Tên thường gọi :", box("Tenthuonggoi"), "Quốc tịch :", combo(cboQT, "cboQT", "MaQT", "Quoctich", "Quoctich"));
    row("Nguyên quán :", box("Nguyenquan"));
    row("Hộ khẩu :", box("Hokhau"));
    row("Dân tộc :", combo(cboDT, "cboDT", "MaDT", "Dantoc", "Dantoc"), "Tôn giáo :",
        combo(cboTG, "cboTG", "MaTG", "Tongiao", "Tongiao"));
    row("Khu vực TS :", combo(cboKV, "cboKV", "MaKV", "Khuvuc", "Khuvuc"), "Đối tượng :",
        combo(cboDTCS, "cboDTCS", "MaDTCS", "DTCS", "DTCS"));
    row("Đạo đức :", combo(cboDD, "cboDD", "MaDD"), "Trình độ văn hóa :", box("TrinhdoVH"));
    row("Diện chính sách :", combo(cboDCS, "cboDCS", "MaDCS", "Chinhsach", "TenDCS"), "T.phần gia đình :",
        combo(cboTPGD, "cboTPGD", "MaTPGD", "TPGD", "TPGD"));
    row("Ngày vào Đoàn :", box("NgayDoanTN"), "Ngày vào Đảng :", box("NgayDangCS"));
    row("Ngày chính thức :", box("NgayDangCSCT"), "Số CMND :", box("SoCMND"));
    row("Ngày cấp :", box("NgaycapCMND"), "Nơi cấp :", box("NoicapCMND"));
    row("Số tài khoản :", box("Sotaikhoan"), "Email :", box("Email"));
    row("Địa chỉ liên lạc :", box("Diachi"));
    row("Điện thoại :", box("Dienthoai"), "Ghi chú :", box("Ghichu"));
    // The admission strip under the photo.
    int strip = 6;
    for (const auto &[text, column] : {std::pair{"SBD :", "SBDThiDH"}, std::pair{"Ưu tiên :", "DiemUt"},
                                       std::pair{"Môn 1 :", "Mon1"}, std::pair{"Môn 2 :", "Mon2"}, std::pair{"Môn 3 :", "Mon3"},
                                       std::pair{"Thưởng :", "Thuong"}, std::pair{"Tổng điểm :", "Tong"}}) {
        QLineEdit *e = box(column);
        e->setMaximumWidth(QLatin1String(column) == QLatin1String("SBDThiDH") ? 80 : 40);
        grid->addWidget(addLabel(text), strip, 0);
        grid->addWidget(e, strip, 1);
        ++strip;
    }
    txtDiemUt = field(QStringLiteral("DiemUt"));
    txtTong = field(QStringLiteral("Tong"));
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
    cboDTCS->installEventFilter(this);
}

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
    gKeyLSH = a.value(QStringLiteral("Key"), gMaSVChon.left(8));
    return new frmHoso;
})
