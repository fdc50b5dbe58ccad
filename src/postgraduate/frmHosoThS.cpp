#include "postgraduate/frmHosoThS.h"

#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/controls/bmTxCombo.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

using namespace studentrecord;

namespace {

RecordForm::Kind masters()
{
    RecordForm::Kind k;
    k.codeColumn = QStringLiteral("MaSV");
    k.addRight = QStringLiteral("QL_HS_SV_ADD");
    k.editRight = QStringLiteral("QL_HS_SV_EDT");
    k.deleteRight = QStringLiteral("QL_HS_SV_DEL");
    k.saveQuestion = QStringLiteral("Bạn muốn lưu hồ sơ hiện tại hay không?");
    k.deleteQuestion = QStringLiteral("Bạn muốn xóa hồ sơ học viên hiện tại không?");
    k.noGroup = QStringLiteral("Phải chọn lớp.");
    return k;
}

} // namespace

const FieldSet &frmHosoThS::Fields()
{
    static const FieldSet fields = [] {
        FieldSet f;
        for (const char *c : {"Maso", "MaSV", "Ngaysinh", "Noisinh", "Hokhau", "TrinhdoVH", "NgayDoanTN", "NgayDangCS", "SoCMND",
                              "Email", "Diachi", "Dienthoai", "Ghichu", "Nguyenquan", "Tenthuonggoi", "NgayDangCSCT",
                              "QDTrungtuyen", "NoicapCMND", "NgaycapCMND", "TrinhdoNN", "Chucvucongtac", "Coquancongtac",
                              "TruongdaotaoDH", "NganhdaotaoDH", "HedaotaoDH", "NamtotnghiepDH", "XeploaitotnghiepDH"})
            f.columns << QLatin1String(c);
        for (const char *c : {"MaQT", "MaDT", "MaTG", "MaDCS", "MaTPGD"})
            f.lookups << QLatin1String(c);
        f.numberTaken = QStringLiteral("Mã HV này đã tồn tại.");
        return f;
    }();
    return fields;
}

// The master's record has no name in the activity log.
frmHosoThS::frmHosoThS(QWidget *parent) : StudentRecordForm(QStringLiteral("frmHosoThS"), masters(), Fields(), QString(), parent)
{
    buildFields();
    buildGrids();
    openClass(gKeyLSH, gMaSVChon);
}

frmHosoThS::~frmHosoThS() = default;

void frmHosoThS::buildFields()
{
    QGridLayout *grid = fieldGrid();
    grid->addWidget(photoFrame(), 0, 0, 6, 1, Qt::AlignTop | Qt::AlignHCenter);
    // The e-mail and the language level do not count as changes.
    const auto box = [&](const char *column) {
        const QString c = QLatin1String(column);
        return addBox(c, c != QLatin1String("Email") && c != QLatin1String("TrinhdoNN"));
    };
    const auto combo = [&](bmTxCombo *&c, const char *control, const char *column, const char *table, const char *name) {
        c = addCombo({QLatin1String(control), QLatin1String(column), QLatin1String(table), QLatin1String(name)});
        return c;
    };
    const auto row = [&](const char *l1, QWidget *f1, const char *l2 = nullptr, QWidget *f2 = nullptr) {
        addRow(1, l1, f1, l2, f2);
    };
    row("Mã học viên :", box("Maso"), "ID :", box("MaSV"));
    QWidget *gender = genderOptions();
    row("Họ và tên :", txtHoten, "", gender);
    row("Ngày sinh :", box("Ngaysinh"), "Nơi sinh :", box("Noisinh"));
    row("Tên thường gọi :", box("Tenthuonggoi"), "Quốc tịch :", combo(cboQT, "cboQT", "MaQT", "Quoctich", "Quoctich"));
    row("Nguyên quán :", box("Nguyenquan"));
    row("Hộ khẩu :", box("Hokhau"));
    row("Dân tộc :", combo(cboDT, "cboDT", "MaDT", "Dantoc", "Dantoc"), "Tôn giáo :",
        combo(cboTG, "cboTG", "MaTG", "Tongiao", "Tongiao"));
    row("Diện chính sách :", combo(cboDCS, "cboDCS", "MaDCS", "Chinhsach", "TenDCS"), "T.phần gia đình :",
        combo(cboTPGD, "cboTPGD", "MaTPGD", "TPGD", "TPGD"));
    row("Tr.độ ngoại ngữ :", box("TrinhdoNN"), "Trình độ văn hóa :", box("TrinhdoVH"));
    row("Ngày vào Đoàn :", box("NgayDoanTN"), "Ngày vào Đảng :", box("NgayDangCS"));
    row("Ngày chính thức :", box("NgayDangCSCT"), "Số CMND :", box("SoCMND"));
    row("Ngày cấp :", box("NgaycapCMND"), "Nơi cấp :", box("NoicapCMND"));
    row("Cơ quan công tác :", box("Coquancongtac"));
    row("Chức vụ công tác :", box("Chucvucongtac"), "QĐ trúng tuyển :", box("QDTrungtuyen"));
    row("Email :", box("Email"), "Điện thoại :", box("Dienthoai"));
    row("Địa chỉ liên lạc :", box("Diachi"));
    row("Ghi chú :", box("Ghichu"));
    // The first degree in a column of its own under the photo, each label above its box.
    int r = 6;
    for (const auto &[text, column] : {std::pair{"Trường đào tạo ĐH :", "TruongdaotaoDH"}, std::pair{"Ngành đào tạo ĐH :", "NganhdaotaoDH"},
                                       std::pair{"Hệ đào tạo ĐH :", "HedaotaoDH"}, std::pair{"Năm tốt nghiệp ĐH :", "NamtotnghiepDH"},
                                       std::pair{"Xếp loại TN ĐH :", "XeploaitotnghiepDH"}}) {
        grid->addWidget(addLabel(text), r++, 0);
        QLineEdit *e = box(column);
        e->setMinimumWidth(150);
        grid->addWidget(e, r++, 0);
    }
    for (const char *c : {"Maso", "MaSV", "SoCMND", "NoicapCMND", "Dienthoai", "NamtotnghiepDH"})
        field(QLatin1String(c))->setAlignment(Qt::AlignCenter);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(4, 1);
}

// MaSV: the student shown (empty for a new record); Key: the class-tree node
// (the student's class when not given); Tab: the history tab shown (1 to 6).
CAD_REGISTER_FORM(frmHosoThS, {}, [](const forms::Args &a) -> QWidget * {
    gMaSVChon = a.value(QStringLiteral("MaSV"));
    gKeyLSH = a.value(QStringLiteral("Key"), gMaSVChon.left(8));
    auto *w = new frmHosoThS;
    w->showTab(a.value(QStringLiteral("Tab"), QStringLiteral("1")).toInt());
    return w;
})
