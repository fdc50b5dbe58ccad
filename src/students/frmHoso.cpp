#include "students/frmHoso.h"

#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListWindow.h"
#include "shared/Paths.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/DbError.h"
#include "shared/modDeclares.h"
#include "shared/modFiles.h"
#include "shared/modGlobal.h"
#include "shared/modHoso.h"
#include "shared/modMessage.h"
#include "students/frmDS.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace studentrecord;

namespace {

// The form's name in the activity log.
const QString kTagHoso = QStringLiteral("Hồ sơ chi tiết");

// Boxes whose typing does not count as a change of the record.
bool quietBox(const QString &column)
{
    return column == QLatin1String("MaSV") || column == QLatin1String("Email") || column == QLatin1String("SBDThiDH")
           || column == QLatin1String("Tong");
}

} // namespace

frmHoso::frmHoso(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmHoso"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 0, 3, 3);
    layout->setSpacing(2);
    buildToolbar();
    picNen = new QScrollArea(this);
    picNen->setObjectName(QStringLiteral("picNen"));
    picNen->setWidgetResizable(true);
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("picNenIn"));
    new QVBoxLayout(panel);
    buildFields(panel);
    buildGrids(panel);
    picNen->setWidget(panel);
    layout->addWidget(picNen, 1);

    // Loading as the window opens.
    fillLookups();
    SetupGrid();
    SetRight();
    DaSua = false;
    m_classCode = gKeyLSH.size() == 8 ? gKeyLSH : QString();
    m_prefix = m_classCode.isEmpty() ? QString()
                                     : modGlobal::GetFieldValue(QStringLiteral("Lop"), QStringLiteral("MaL"), m_classCode,
                                                                QStringLiteral("Ma_L"));
    m_lstMaSV = m_classCode.isEmpty() ? QStringList() : NavigationList(m_classCode);
    bThem = gMaSVChon.isEmpty();
    MaSV = bThem && !m_classCode.isEmpty() ? modHoso::TaoMaSVLop(m_classCode) : gMaSVChon;
    m_pos = int(m_lstMaSV.indexOf(gMaSVChon));
    if (gMaSVChon.isEmpty())
        m_pos = -1;
    const bool autoNumber = studentlist::AutoNumbers();
    txtMaso->setEnabled(!autoNumber);
    QString numberMessage;
    if (autoNumber && !m_prefix.isEmpty())
        txtMaso->setText(modHoso::TaoMasoSV(m_prefix, &numberMessage));
    txtMaSV->setText(MaSV);
    LoadHosoSV(MaSV);
    if (bThem && !numberMessage.isEmpty())
        modMessage::MsgCritical(numberMessage);
    if (bThem)
        SetTieude(QString());
    resize(780, 620);
}

frmHoso::~frmHoso() = default;

void frmHoso::buildToolbar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("bmBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(2);
    const auto button = [&](QToolButton *&b, const char *name, const char *tip, const char *text, void (frmHoso::*slot)()) {
        b = listwin::ToolButton(bar, QLatin1String(name), QString::fromUtf8(tip), QString::fromUtf8(text));
        row->addWidget(b);
        if (slot)
            connect(b, &QToolButton::clicked, this, [this, slot] { (this->*slot)(); });
    };
    button(cmdSave, "cmdSave", "Lưu hồ sơ (Ctrl+S)", "Lưu", nullptr);
    connect(cmdSave, &QToolButton::clicked, this, [this] { cmdSave_Click(); });
    button(cmdNew, "cmdNew", "Thêm hồ sơ (Ctrl+N)", "Thêm", &frmHoso::cmdNew_Click);
    button(cmdDel, "cmdDel", "Xóa hồ sơ (Ctrl+X)", "Xóa", &frmHoso::cmdDel_Click);
    button(cmdPrev, "cmdPrev", "Hồ sơ trước (Ctrl+<)", "◀", &frmHoso::cmdPrev_Click);
    button(cmdNext, "cmdNext", "Hồ sơ sau (Ctrl+>)", "▶", &frmHoso::cmdNext_Click);
    button(cmdPrintSYLL, "cmdPrintSYLL", "In sơ yếu lí lịch (Ctrl+P)", "In", nullptr);
    button(cmdChonanhHS, "cmdChonanhHS", "Chọn hình ảnh (Ctrl+H)", "Ảnh", &frmHoso::cmdChonanhHS_Click);
    button(cmdXoaanhHS, "cmdXoaanhHS", "Xóa hình ảnh (Ctrl+Z)", "Xóa ảnh", &frmHoso::cmdXoaanhHS_Click);
    row->addStretch();
    lblThutu = new QLabel(bar);
    lblThutu->setObjectName(QStringLiteral("lblThutu"));
    lblThutu->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(lblThutu);
    static_cast<QVBoxLayout *>(layout())->addWidget(bar);
}

void frmHoso::buildFields(QWidget *panel)
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    static_cast<QVBoxLayout *>(panel->layout())->addLayout(grid);

    picAnhHsOut = new QFrame(panel);
    picAnhHsOut->setObjectName(QStringLiteral("picAnhHsOut"));
    picAnhHsOut->setFrameShape(QFrame::Box);
    picAnhHsOut->setFixedSize(111, 133);
    picAnhHsIn = new QLabel(picAnhHsOut);
    picAnhHsIn->setObjectName(QStringLiteral("picAnhHsIn"));
    picAnhHsIn->setAlignment(Qt::AlignCenter);
    picAnhHsIn->setGeometry(1, 1, 109, 131);
    grid->addWidget(picAnhHsOut, 0, 0, 6, 2, Qt::AlignTop | Qt::AlignHCenter);

    const QRegularExpression numberText(QStringLiteral("^-?[0-9]*\\.?[0-9]*$"));
    const auto box = [&](const QString &column) {
        auto *e = new QLineEdit(panel);
        e->setObjectName(QStringLiteral("txt") + column);
        e->setProperty("Tag", column);
        m_fields.insert(column, e);
        if (IsDateField(column) || column == QLatin1String("Maso") || column == QLatin1String("TrinhdoVH")
            || column == QLatin1String("SoCMND") || column == QLatin1String("NoicapCMND")
            || column == QLatin1String("Sotaikhoan") || column == QLatin1String("Dienthoai"))
            e->setAlignment(Qt::AlignCenter);
        if (IsNumberField(column))
            e->setValidator(new QRegularExpressionValidator(numberText, e));
        if (column == QLatin1String("SoCMND"))
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*$")), e));
        if (!quietBox(column))
            connect(e, &QLineEdit::textEdited, this, [this, column] {
                if (IsNumberField(column))
                    recomputeTotal();
                DaSua = true;
            });
        return e;
    };
    const auto combo = [&](bmTxCombo *&c, const QString &name, const QString &column) {
        c = new bmTxCombo(panel);
        c->setObjectName(name);
        c->setDisplayEllipsis(true);
        m_boxes.insert(column, c);
        connect(c, &bmTxCombo::Click, this, [this] { DaSua = true; });
        return c;
    };
    const auto label = [&](const char *text) { return new QLabel(QString::fromUtf8(text), panel); };
    // Left and right columns of label and field pairs, wide fields across both.
    int row = 0;
    const auto pair = [&](const char *l1, QWidget *f1, const char *l2 = nullptr, QWidget *f2 = nullptr) {
        grid->addWidget(label(l1), row, 2);
        if (!l2) {
            grid->addWidget(f1, row, 3, 1, 3);
        } else {
            grid->addWidget(f1, row, 3);
            grid->addWidget(label(l2), row, 4);
            grid->addWidget(f2, row, 5);
        }
        ++row;
    };
    txtMaso = box(QStringLiteral("Maso"));
    txtMaSV = box(QStringLiteral("MaSV"));
    txtMaSV->setReadOnly(true);
    txtMaSV->setEnabled(false);
    txtMaSV->setFocusPolicy(Qt::NoFocus);
    pair("Mã sinh viên :", txtMaso, "ID :", txtMaSV);
    txtHoten = new QLineEdit(panel);
    txtHoten->setObjectName(QStringLiteral("txtHoten"));
    connect(txtHoten, &QLineEdit::textEdited, this, [this] { DaSua = true; });
    auto *gender = new QWidget(panel);
    auto *gl = new QHBoxLayout(gender);
    gl->setContentsMargins(0, 0, 0, 0);
    optGT[0] = new QRadioButton(QStringLiteral("Nam"), gender);
    optGT[1] = new QRadioButton(QStringLiteral("Nữ"), gender);
    for (int i = 0; i < 2; ++i) {
        optGT[i]->setObjectName(QStringLiteral("optGT%1").arg(i));
        gl->addWidget(optGT[i]);
        connect(optGT[i], &QRadioButton::clicked, this, [this] { DaSua = true; });
    }
    gl->addStretch();
    optGT[0]->setChecked(true);
    pair("Họ và tên :", txtHoten, "", gender);
    pair("Ngày sinh :", box(QStringLiteral("Ngaysinh")), "Nơi sinh :", box(QStringLiteral("Noisinh")));
    QLineEdit *tenthuonggoi = box(QStringLiteral("Tenthuonggoi"));
    pair("Tên thường gọi :", tenthuonggoi, "Quốc tịch :", combo(cboQT, QStringLiteral("cboQT"), QStringLiteral("MaQT")));
    pair("Nguyên quán :", box(QStringLiteral("Nguyenquan")));
    pair("Hộ khẩu :", box(QStringLiteral("Hokhau")));
    pair("Dân tộc :", combo(cboDT, QStringLiteral("cboDT"), QStringLiteral("MaDT")), "Tôn giáo :",
         combo(cboTG, QStringLiteral("cboTG"), QStringLiteral("MaTG")));
    pair("Khu vực TS :", combo(cboKV, QStringLiteral("cboKV"), QStringLiteral("MaKV")), "Đối tượng :",
         combo(cboDTCS, QStringLiteral("cboDTCS"), QStringLiteral("MaDTCS")));
    pair("Đạo đức :", combo(cboDD, QStringLiteral("cboDD"), QStringLiteral("MaDD")), "Trình độ văn hóa :",
         box(QStringLiteral("TrinhdoVH")));
    pair("Diện chính sách :", combo(cboDCS, QStringLiteral("cboDCS"), QStringLiteral("MaDCS")), "T.phần gia đình :",
         combo(cboTPGD, QStringLiteral("cboTPGD"), QStringLiteral("MaTPGD")));
    pair("Ngày vào Đoàn :", box(QStringLiteral("NgayDoanTN")), "Ngày vào Đảng :", box(QStringLiteral("NgayDangCS")));
    pair("Ngày chính thức :", box(QStringLiteral("NgayDangCSCT")), "Số CMND :", box(QStringLiteral("SoCMND")));
    pair("Ngày cấp :", box(QStringLiteral("NgaycapCMND")), "Nơi cấp :", box(QStringLiteral("NoicapCMND")));
    pair("Số tài khoản :", box(QStringLiteral("Sotaikhoan")), "Email :", box(QStringLiteral("Email")));
    pair("Địa chỉ liên lạc :", box(QStringLiteral("Diachi")));
    pair("Điện thoại :", box(QStringLiteral("Dienthoai")), "Ghi chú :", box(QStringLiteral("Ghichu")));
    // The admission strip under the photo.
    int strip = 6;
    for (const auto &[text, column] : {std::pair{"SBD :", "SBDThiDH"}, std::pair{"Ưu tiên :", "DiemUt"},
                                       std::pair{"Môn 1 :", "Mon1"}, std::pair{"Môn 2 :", "Mon2"}, std::pair{"Môn 3 :", "Mon3"},
                                       std::pair{"Thưởng :", "Thuong"}, std::pair{"Tổng điểm :", "Tong"}}) {
        QLineEdit *e = box(QLatin1String(column));
        e->setMaximumWidth(QLatin1String(column) == QLatin1String("SBDThiDH") ? 80 : 40);
        grid->addWidget(label(text), strip, 0);
        grid->addWidget(e, strip, 1);
        ++strip;
    }
    txtDiemUt = field(QStringLiteral("DiemUt"));
    txtTong = field(QStringLiteral("Tong"));
    txtTong->setReadOnly(true);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);

    // The points follow the region and the category the user picks.
    connect(cboKV, &bmTxCombo::Click, this, [this] { recomputePoints(); });
    connect(cboDTCS, &bmTxCombo::Click, this, [this] { recomputePoints(); });
    cboDTCS->installEventFilter(this);
}

bool frmHoso::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cboDTCS && event->type() == QEvent::FocusIn && !m_loading) {
        const QString before = txtDiemUt->text();
        recomputePoints();
        if (txtDiemUt->text() != before)
            DaSua = true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmHoso::fillLookups()
{
    for (const LookupBox &b : LookupBoxes()) {
        bmTxCombo *box = m_boxes.value(b.column);
        box->Clear();
        gConnection.forEach(QStringLiteral("SELECT %1, %2, Macdinh FROM %3 ORDER BY TT").arg(b.column, b.nameColumn, b.table), {},
                            [box](const QSqlQuery &q) {
                                box->AddItem(db::Value(q.value(1)).toString(), -1, false, -1, q.value(0).toString(),
                                             db::Value(q.value(2)).toBool() ? 1 : 0);
                            });
        box->setListIndex(-1);
    }
    cboDD->Clear();
    for (const auto &g : ConductGrades())
        cboDD->AddItem(g.second, -1, false, -1, g.first);
    cboDD->setListIndex(-1);
}

void frmHoso::ChonMaCombo(bmTxCombo *box, const QString &code)
{
    for (int i = 0; i < box->ListCount(); ++i)
        if (box->ItemText(i) == code) {
            box->setListIndex(i);
            return;
        }
    box->setListIndex(-1);
}

int frmHoso::GetMacdinh(const bmTxCombo *box)
{
    for (int i = 0; i < box->ListCount(); ++i)
        if (box->ItemData(i) != 0)
            return i;
    return -1;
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

void frmHoso::SetRight()
{
    const bool add = modDeclares::CheckRight(QStringLiteral("QL_HS_SV_ADD"));
    const bool edit = modDeclares::CheckRight(QStringLiteral("QL_HS_SV_EDT"));
    cmdNew->setEnabled(add);
    cmdDel->setEnabled(modDeclares::CheckRight(QStringLiteral("QL_HS_SV_DEL")));
    for (QToolButton *b : {cmdSave, cmdThem, cmdXoa})
        b->setEnabled(add || edit);
}

void frmHoso::SetBusy(bool on)
{
    listwin::ShowBusyPointer(!on);
    for (QToolButton *b : {cmdSave, cmdNew, cmdDel, cmdPrev, cmdNext, cmdPrintSYLL, cmdChonanhHS, cmdXoaanhHS})
        b->setEnabled(on);
    QCoreApplication::processEvents();
    if (on)
        SetRight();
}

void frmHoso::showPosition()
{
    lblThutu->setText(QStringLiteral("%1/%2").arg(m_pos + 1).arg(m_lstMaSV.size()));
}

void frmHoso::showPhoto(const QImage &image)
{
    if (image.isNull()) {
        picAnhHsIn->clear();
        return;
    }
    picAnhHsIn->setPixmap(QPixmap::fromImage(image).scaled(picAnhHsIn->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void frmHoso::LoadHosoSV(const QString &maSV)
{
    lblThutu->clear();
    const LoadedRecord r = LoadRecord(maSV);
    if (!r.found)
        return;
    m_loading = true;
    const QVariant holot = r.field(QStringLiteral("Holot"));
    const QVariant ten = r.field(QStringLiteral("Ten"));
    txtHoten->setText(db::Value(holot).toString() + QLatin1Char(' ') + db::Value(ten).toString());
    txtHoten->setCursorPosition(0);
    for (const BoundField &b : BoundFields()) {
        const db::Value v(r.field(b.column));
        if (v.isNull())
            continue;
        QLineEdit *e = m_fields.value(b.column);
        e->setText(IsDateField(b.column) ? studentlist::DateValueText(v) : v.toString());
        // A value longer than its box shows its start, as one reads it.
        e->setCursorPosition(0);
    }
    showPosition();
    const db::Value gt(r.field(QStringLiteral("Gioitinh")));
    optGT[gt.isNull() || gt.toInt() == 0 ? 0 : 1]->setChecked(true);
    for (const QString &column : {QStringLiteral("MaQT"), QStringLiteral("MaDT"), QStringLiteral("MaTG"), QStringLiteral("MaKV"),
                                  QStringLiteral("MaDTCS"), QStringLiteral("MaDCS"), QStringLiteral("MaTPGD"), QStringLiteral("MaDD")}) {
        const db::Value v(r.field(column));
        if (v.isNull())
            m_boxes.value(column)->setListIndex(-1);
        else
            ChonMaCombo(m_boxes.value(column), v.toString());
    }
    if (!r.field(QStringLiteral("Hinh_anh")).isNull()) {
        showPhoto(r.photo);
        strAnhHs = QStringLiteral("HavePicture");
    } else {
        showPhoto(QImage());
        strAnhHs.clear();
    }
    SetupGrid();
    for (int s = 0; s < SubCount; ++s)
        fillGrid(Sub(s), r.rows[s]);
    LoadQTHoctap(maSV);
    SetTieude(txtHoten->text());
    QCoreApplication::processEvents();
    m_loading = false;
    DaSua = false;
}

void frmHoso::XoaTrang()
{
    m_loading = true;
    for (QLineEdit *e : std::as_const(m_fields))
        e->clear();
    txtHoten->clear();
    for (const LookupBox &b : LookupBoxes()) {
        bmTxCombo *box = m_boxes.value(b.column);
        box->setListIndex(GetMacdinh(box));
    }
    cboDD->setListIndex(-1);
    showPhoto(QImage());
    strAnhHs.clear();
    SetupGrid();
    m_loading = false;
}

void frmHoso::SetTieude(const QString &name)
{
    setWindowTitle(name.trimmed().isEmpty() ? QStringLiteral("Không tên") : name);
}

bool frmHoso::TestSave()
{
    const bool go = listwin::TestSave(DaSua, [this] { return cmdSave_Click(); },
                                      QStringLiteral("Bạn muốn lưu hồ sơ hiện tại hay không?"));
    if (go)
        DaSua = false;
    return go;
}

RecordData frmHoso::recordData() const
{
    RecordData d;
    d.maSV = MaSV;
    d.classCode = m_classCode;
    d.masoPrefix = m_prefix;
    d.bThem = bThem;
    d.autoNumber = !txtMaso->isEnabled();
    d.hoten = txtHoten->text();
    for (const BoundField &b : BoundFields())
        d.texts.insert(b.column, m_fields.value(b.column)->text());
    d.gioitinh = optGT[0]->isChecked() ? 0 : 1;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        d.codes.insert(it.key(), it.value()->SelItemText());
    d.anhHs = strAnhHs;
    for (int s = 0; s < SubCount; ++s)
        d.rows[s] = gridRows(Sub(s));
    return d;
}

bool frmHoso::cmdSave_Click()
{
    if (!cmdSave->isEnabled())
        return false;
    RecordData d = recordData();
    SaveResult saved;
    {
        listwin::BusyScope busy([this](bool on) { SetBusy(on); });
        const CheckFailure check = CheckRecord(d);
        txtHoten->setText(d.hoten);
        txtMaso->setText(d.texts.value(QStringLiteral("Maso")));
        if (check.failed()) {
            if (check.sub >= 0) {
                showTab(TabOf(Sub(check.sub)));
                gridOf(Sub(check.sub))->setRow(check.row + 1);
            }
            modMessage::MsgWarning(check.message);
            if (check.sub >= 0)
                gridOf(Sub(check.sub))->setFocus();
            else if (check.column == QLatin1String("Hoten"))
                txtHoten->setFocus();
            else if (QLineEdit *e = m_fields.value(check.column); e && check.column != QLatin1String("Maso"))
                e->setFocus();
            return false;
        }
        // A record not stored yet needs the class it is made in.
        if (!modHoso::TontaiMaSV(MaSV) && (m_classCode.size() != 8 || !MaSV.startsWith(m_classCode))) {
            modMessage::MsgWarning(QStringLiteral("Phải chọn lớp."));
            return false;
        }
        try {
            saved = SaveRecord(d, kTagHoso);
        } catch (const db::DbError &e) {
            modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: \r\n") + e.text());
            return false;
        }
        MaSV = saved.maSV;
        txtMaSV->setText(MaSV);
        for (int s = 0; s < SubCount; ++s)
            setGridIds(Sub(s), saved.ids[s]);
        if (saved.inserted && !m_lstMaSV.contains(MaSV)) {
            m_lstMaSV << MaSV;
            m_pos = int(m_lstMaSV.size()) - 1;
        }
        QCoreApplication::processEvents();
        LoadQTHoctap(MaSV);
        showPosition();
        CapnhatDS(MaSV);
        SetTieude(d.hoten);
    }
    bThem = false;
    DaSua = false;
    ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

void frmHoso::cmdNext_Click()
{
    if (!cmdNext->isEnabled() || !TestSave())
        return;
    listwin::BusyScope busy([this](bool on) { SetBusy(on); });
    XoaTrang();
    if (m_pos + 1 < m_lstMaSV.size())
        ++m_pos;
    MaSV = m_pos >= 0 ? m_lstMaSV.value(m_pos) : QString();
    txtMaSV->setText(MaSV);
    LoadHosoSV(MaSV);
    bThem = false;
}

void frmHoso::cmdPrev_Click()
{
    if (!cmdPrev->isEnabled() || !TestSave())
        return;
    listwin::BusyScope busy([this](bool on) { SetBusy(on); });
    XoaTrang();
    if (m_pos > 0)
        --m_pos;
    MaSV = m_pos >= 0 ? m_lstMaSV.value(m_pos) : QString();
    txtMaSV->setText(MaSV);
    LoadHosoSV(MaSV);
    bThem = false;
}

void frmHoso::cmdNew_Click()
{
    if (!cmdNew->isEnabled())
        return;
    if (m_classCode.size() != 8) {
        modMessage::MsgWarning(QStringLiteral("Phải chọn lớp."));
        return;
    }
    const QString code = modHoso::TaoMaSVLop(m_classCode);
    if (code.isEmpty()) {
        modMessage::MsgWarning(modHoso::MsgLopDu());
        return;
    }
    {
        listwin::BusyScope busy([this](bool on) { SetBusy(on); });
        XoaTrang();
        bThem = true;
        MaSV = code;
        txtMaSV->setText(MaSV);
        if (!txtMaso->isEnabled()) {
            QString message;
            txtMaso->setText(modHoso::TaoMasoSV(m_prefix, &message));
            if (!message.isEmpty())
                modMessage::MsgCritical(message);
        }
    }
    txtMaso->setFocus();
    SetTieude(QString());
}

void frmHoso::cmdDel_Click()
{
    if (!cmdDel->isEnabled())
        return;
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa hồ sơ sinh viên hiện tại không?")))
        return;
    listwin::BusyScope busy([this](bool on) { SetBusy(on); });
    // A record never stored is only dropped: nothing is deleted or logged and
    // the navigation list stays as it is.
    const bool stored = modHoso::TontaiMaSV(MaSV);
    if (stored) {
        modHoso::XoaSVHet(MaSV);
        XoaDongDS(MaSV);
    }
    const bool inList = stored && m_pos >= 0 && m_lstMaSV.value(m_pos) == MaSV;
    if (inList) {
        m_lstMaSV.removeAt(m_pos);
        if (m_pos >= m_lstMaSV.size())
            m_pos = int(m_lstMaSV.size()) - 1;
    } else if (stored) {
        m_lstMaSV.removeOne(MaSV);
        m_pos = std::min(m_pos, int(m_lstMaSV.size()) - 1);
    }
    XoaTrang();
    if (m_pos < 0) {
        MaSV = m_classCode.isEmpty() ? QString() : modHoso::TaoMaSVLop(m_classCode);
        lblThutu->clear();
    } else {
        MaSV = m_lstMaSV.value(m_pos);
        LoadHosoSV(MaSV);
    }
    txtMaSV->setText(MaSV);
    bThem = false;
    DaSua = false;
}

void frmHoso::cmdChonanhHS_Click()
{
    const QString path = modFiles::ChonAnhHoso(this);
    if (!path.isEmpty())
        ChonAnh(path);
}

bool frmHoso::ChonAnh(const QString &path)
{
    const QImage image = modFiles::DocAnhHoso(path);
    if (image.isNull())
        return false;
    strAnhHs = path;
    showPhoto(image);
    return true;
}

void frmHoso::cmdXoaanhHS_Click()
{
    showPhoto(QImage());
    strAnhHs.clear();
}

void frmHoso::XoaDongDS(const QString &maSV)
{
    frmDS *list = frmDS::instance();
    if (!list)
        return;
    if (const int r = list->rowOf(maSV))
        list->Grid->RemoveRow(r);
}

void frmHoso::CapnhatDS(const QString &maSV)
{
    frmDS *list = frmDS::instance();
    if (!list || list->Grid->Cols() < 7)
        return;
    const LoadedRecord rec = LoadRecord(maSV, true);
    if (!rec.found)
        return;
    bmSheet *g = list->Grid;
    int r = list->rowOf(maSV);
    if (r == 0) {
        r = g->AddRow();
        g->SetCell(r, 1, QString::number(r));
        g->SetCell(r, 2, maSV);
    }
    const QVector<studentlist::ListColumn> &cols = list->setColumns();
    for (int j = 3; j <= g->Cols() - 5 && j - 2 < cols.size(); ++j) {
        const studentlist::ListColumn &c = cols.at(j - 2);
        const db::Value v(rec.field(c.key));
        const QString text = v.toString();
        if (c.lookup > 0) {
            const studentlist::LookupItems &items = list->lookupItems(c.lookup);
            const auto it = items.byCode.constFind(text.toLower());
            if (it != items.byCode.constEnd())
                g->SetCell(r, j, items.names.at(*it), items.codes.at(*it));
        } else if (c.kind == bmSheet::KindCheck || c.kind == bmSheet::KindFixedCheck) {
            g->SetCell(r, j, v.toDouble() != 0 ? QStringLiteral("1") : QStringLiteral("0"));
        } else if (c.kind == bmSheet::KindDate || c.kind == bmSheet::KindFixedDate) {
            g->SetCell(r, j, studentlist::DateValueText(v));
        } else {
            g->SetCell(r, j, text);
        }
    }
}

void frmHoso::closeEvent(QCloseEvent *event)
{
    if (!TestSave()) {
        event->ignore();
        return;
    }
    for (bmSheet *g : {GridQHGD, GridQTHT, GridTT, GridHTT, GridKT, GridKL})
        g->ClearRows(true);
    QWidget::closeEvent(event);
}

// MaSV: the student shown (empty for a new record); Key: the class-tree node
// (the student's class when not given).
CAD_REGISTER_FORM(frmHoso, {}, [](const forms::Args &a) -> QWidget * {
    gMaSVChon = a.value(QStringLiteral("MaSV"));
    gKeyLSH = a.value(QStringLiteral("Key"), gMaSVChon.left(8));
    return new frmHoso;
})
