/*
 * Adapts the shared student record form to master's students by giving it data: column names,
 * rights, messages, a field list and a layout. The constructor passes the data from masters() and
 * Fields() to the base class, then builds boxes and grids, and last calls openClass with the
 * globals gKeyLSH and gMaSVChon. Those globals are the hand-over from the opener registered at the
 * end, which has to set them before it constructs the form.
 */
#include "postgraduate/frmHosoThS.h"

#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/controls/bmTxCombo.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

using namespace studentrecord;

namespace {

// codeColumn and numberColumn name two different columns, MaSV and Maso. Both also stand in the
// column list of Fields().
RecordForm::Kind masters()
{
    RecordForm::Kind k;
    k.codeColumn = QStringLiteral("MaSV");
    k.addRight = QStringLiteral("QL_HS_SV_ADD");
    k.editRight = QStringLiteral("QL_HS_SV_EDT");
    k.deleteRight = QStringLiteral("QL_HS_SV_DEL");
    k.saveQuestion = QStringLiteral("Bạn muốn lưu hồ sơ hiện tại hay không?");
    k.deleteQuestion = QStringLiteral("Bạn muốn xóa hồ sơ học viên hiện tại không?");
    k.noun = QStringLiteral("Hồ sơ học viên");
    k.numberColumn = QStringLiteral("Maso");
    k.noGroup = QStringLiteral("Phải chọn lớp.");
    return k;
}

} // namespace

const FieldSet &frmHosoThS::Fields()
{
    // Built once, on the first call; the reference stays valid until the program ends.
    static const FieldSet fields = [] {
        FieldSet f;
        // The columns that buildFields names in its studentBox calls stand here too, so keep the
        // two in step when a field is added.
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

// The master's record has no name in the activity log; the e-mail and the
// language level do not count as changes.
frmHosoThS::frmHosoThS(QWidget *parent)
    : StudentRecordForm(QStringLiteral("frmHosoThS"), masters(), Fields(), QString(),
                        {QStringLiteral("Email"), QStringLiteral("TrinhdoNN")}, 1, parent)
{
    // Boxes and grids have to exist before openClass puts a student into them.
    buildFields();
    buildGrids();
    openClass(gKeyLSH, gMaSVChon);
}

frmHosoThS::~frmHosoThS() = default;

void frmHosoThS::buildFields()
{
    QGridLayout *grid = fieldGrid();
    grid->addWidget(photoFrame(), 0, 0, 6, 1, Qt::AlignTop | Qt::AlignHCenter);
    addIdentityRows("Mã học viên :");
    addPolicyRow();
    studentRow("Tr.độ ngoại ngữ :", studentBox("TrinhdoNN"), "Trình độ văn hóa :", studentBox("TrinhdoVH"));
    addPartyRows();
    studentRow("Cơ quan công tác :", studentBox("Coquancongtac"));
    studentRow("Chức vụ công tác :", studentBox("Chucvucongtac"), "QĐ trúng tuyển :", studentBox("QDTrungtuyen"));
    studentRow("Email :", studentBox("Email"), "Điện thoại :", studentBox("Dienthoai"));
    studentRow("Địa chỉ liên lạc :", studentBox("Diachi"));
    studentRow("Ghi chú :", studentBox("Ghichu"));
    // The first degree in a column of its own under the photo, each label above its box.
    int r = 6;
    // The photo takes rows 0 to 5 of column 0, so r starts at 6 and moves on two rows per pair:
    // the first label is in row 6 with its box in row 7, the fifth in rows 14 and 15.
    for (const auto &[text, column] : {std::pair{"Trường đào tạo ĐH :", "TruongdaotaoDH"}, std::pair{"Ngành đào tạo ĐH :", "NganhdaotaoDH"},
                                       std::pair{"Hệ đào tạo ĐH :", "HedaotaoDH"}, std::pair{"Năm tốt nghiệp ĐH :", "NamtotnghiepDH"},
                                       std::pair{"Xếp loại TN ĐH :", "XeploaitotnghiepDH"}}) {
        grid->addWidget(addLabel(text), r++, 0);
        QLineEdit *e = studentBox(column);
        e->setMinimumWidth(150);
        grid->addWidget(e, r++, 0);
    }
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(4, 1);
}

// MaSV: the student shown (empty for a new record); Key: the class-tree node
// (the student's class when not given); Tab: the history tab shown (1 to 6).
CAD_REGISTER_FORM(frmHosoThS, {}, [](const forms::Args &a) -> QWidget * {
    // Set before the form is made, because its constructor reads both globals. Without Key, the
    // first eight characters of the student code serve as the class.
    gMaSVChon = a.value(QStringLiteral("MaSV"));
    gKeyLSH = a.value(QStringLiteral("Key"), gMaSVChon.left(8));
    auto *w = new frmHosoThS;
    w->showTab(a.value(QStringLiteral("Tab"), QStringLiteral("1")).toInt());
    return w;
})
