#include "teachers/frmHosoGV.h"

#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListColumns.h"
#include "shared/ListFillers.h"
#include "shared/ListWindow.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/DbError.h"
#include "shared/grid/modGrid.h"
#include "shared/modDeclares.h"
#include "shared/modFiles.h"
#include "shared/modHoso.h"
#include "shared/modMessage.h"
#include "teachers/TeacherList.h"
#include "teachers/frmDSGV.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace teacherrecord;

namespace {

struct TeacherGridColumn {
    const char *caption;
    int width;
    int align;
    int kind;
};

// Columns after "Stt", in grid order.
const QVector<TeacherGridColumn> &teacherGridColumns(Grid g)
{
    constexpr int L = bmSheet::AlignLeft;
    constexpr int C = bmSheet::AlignCenter;
    static const QVector<TeacherGridColumn> family{
        {"Quan hệ", 80, C, bmSheet::KindLookup},  {"Họ và tên", 130, L, bmSheet::KindText},
        {"Năm sinh", 60, C, bmSheet::KindNumber}, {"Nghề nghiệp", 90, C, bmSheet::KindText},
        {"Hộ khẩu", 120, C, bmSheet::KindText},   {"Ghi chú", 100, C, bmSheet::KindText}};
    static const QVector<TeacherGridColumn> work{
        {"Từ năm", 60, C, bmSheet::KindNumber}, {"Đến năm", 60, C, bmSheet::KindNumber}, {"Làm gì", 160, L, bmSheet::KindText},
        {"Nơi đâu", 150, L, bmSheet::KindText}, {"Chức vụ", 150, L, bmSheet::KindText}};
    return g == Family ? family : work;
}

constexpr int kRecordGridRows = 10;

} // namespace

frmHosoGV::frmHosoGV(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmHosoGV"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 0, 3, 3);
    layout->setSpacing(2);
    buildToolbar();
    auto *picNen = new QScrollArea(this);
    picNen->setObjectName(QStringLiteral("picNen"));
    picNen->setWidgetResizable(true);
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("picNenIn"));
    new QVBoxLayout(panel);
    buildFields(panel);
    buildGrids(panel);
    picNen->setWidget(panel);
    layout->addWidget(picNen, 1);

    fillLookups();
    SetupGrid();
    SetRight();
    DaSua = false;
    m_unit = gKeyDV.size() == 3 ? gKeyDV : QString();
    m_lstMaGV = m_unit.isEmpty() ? QStringList() : NavigationList(m_unit);
    bThem = gMaGVChon.isEmpty();
    MaGV = bThem && !m_unit.isEmpty() ? modHoso::TaoMaGVDonvi(m_unit) : gMaGVChon;
    m_pos = gMaGVChon.isEmpty() ? -1 : int(m_lstMaGV.indexOf(gMaGVChon));
    field(QStringLiteral("Maso"))->setEnabled(!teacherlist::AutoNumbers());
    if (bThem)
        proposeNumber();
    field(QStringLiteral("MaGV"))->setText(MaGV);
    LoadHosoGV(MaGV);
    if (bThem)
        SetTieude(QString());
    resize(780, 620);
}

frmHosoGV::~frmHosoGV() = default;

void frmHosoGV::buildToolbar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("bmBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(2);
    const auto button = [&](QToolButton *&b, const char *name, const char *tip, const char *text, void (frmHosoGV::*slot)()) {
        b = listwin::ToolButton(bar, QLatin1String(name), QString::fromUtf8(tip), QString::fromUtf8(text));
        row->addWidget(b);
        if (slot)
            connect(b, &QToolButton::clicked, this, [this, slot] { (this->*slot)(); });
    };
    button(cmdSave, "cmdSave", "Lưu hồ sơ (Ctrl+S)", "Lưu", nullptr);
    connect(cmdSave, &QToolButton::clicked, this, [this] { cmdSave_Click(); });
    button(cmdNew, "cmdNew", "Thêm hồ sơ (Ctrl+N)", "Thêm", &frmHosoGV::cmdNew_Click);
    button(cmdDel, "cmdDel", "Xóa hồ sơ (Ctrl+X)", "Xóa", &frmHosoGV::cmdDel_Click);
    button(cmdPrev, "cmdPrev", "Hồ sơ trước (Ctrl+,)", "◀", &frmHosoGV::cmdPrev_Click);
    button(cmdNext, "cmdNext", "Hồ sơ sau (Ctrl+.)", "▶", &frmHosoGV::cmdNext_Click);
    button(cmdPrintSYLL, "cmdPrintSYLL", "In sơ yếu lí lịch", "In", nullptr);
    button(cmdChonanhHS, "cmdChonanhHS", "Chọn hình ảnh (Ctrl+H)", "Ảnh", &frmHosoGV::cmdChonanhHS_Click);
    button(cmdXoaanhHS, "cmdXoaanhHS", "Xóa hình ảnh (Ctrl+Z)", "Xóa ảnh", &frmHosoGV::cmdXoaanhHS_Click);
    row->addStretch();
    lblThutu = new QLabel(bar);
    lblThutu->setObjectName(QStringLiteral("lblThutu"));
    lblThutu->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(lblThutu);
    static_cast<QVBoxLayout *>(layout())->addWidget(bar);

    // The keys the buttons' tips name, within this window only.
    const std::pair<const char *, QToolButton *> keys[] = {{"Ctrl+S", cmdSave},   {"Ctrl+N", cmdNew},       {"Ctrl+X", cmdDel},
                                                           {"Ctrl+,", cmdPrev},   {"Ctrl+.", cmdNext},      {"Ctrl+H", cmdChonanhHS},
                                                           {"Ctrl+Z", cmdXoaanhHS}};
    for (const auto &[key, b] : keys) {
        auto *shortcut = new QShortcut(QKeySequence(QLatin1String(key)), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, b, [b] {
            if (b->isEnabled())
                b->click();
        });
    }
}

void frmHosoGV::buildFields(QWidget *panel)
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
    grid->addWidget(picAnhHsOut, 0, 0, 6, 1, Qt::AlignTop | Qt::AlignHCenter);

    // Every edit counts as a change of the record.
    const auto box = [&](const QString &column) {
        const auto it = std::find_if(BoundFields().cbegin(), BoundFields().cend(),
                                     [&](const BoundField &b) { return b.column == column; });
        auto *e = new QLineEdit(panel);
        e->setObjectName(it->control);
        e->setProperty("Tag", column);
        if (it->date)
            e->setAlignment(Qt::AlignCenter);
        m_fields.insert(column, e);
        connect(e, &QLineEdit::textEdited, this, [this] { DaSua = true; });
        return e;
    };
    const auto combo = [&](const QString &column) {
        const auto it = std::find_if(LookupBoxes().cbegin(), LookupBoxes().cend(),
                                     [&](const LookupBox &b) { return b.column == column; });
        auto *c = new bmTxCombo(panel);
        c->setObjectName(it->control);
        c->setDisplayEllipsis(true);
        m_boxes.insert(column, c);
        connect(c, &bmTxCombo::Click, this, [this] {
            if (!m_loading)
                DaSua = true;
        });
        return c;
    };
    const auto label = [&](const char *text) { return new QLabel(QString::fromUtf8(text), panel); };
    int row = 0;
    const auto pair = [&](const char *l1, QWidget *f1, const char *l2 = nullptr, QWidget *f2 = nullptr) {
        grid->addWidget(label(l1), row, 1);
        if (!l2) {
            grid->addWidget(f1, row, 2, 1, 3);
        } else {
            grid->addWidget(f1, row, 2);
            grid->addWidget(label(l2), row, 3);
            grid->addWidget(f2, row, 4);
        }
        ++row;
    };
    QLineEdit *maGV = box(QStringLiteral("MaGV"));
    maGV->setReadOnly(true);
    maGV->setEnabled(false);
    pair("Mã giáo viên :", box(QStringLiteral("Maso")), "ID :", maGV);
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
    pair("Tên viết tắt :", box(QStringLiteral("Viettat")), "Chức vụ :", combo(QStringLiteral("MaCV")));
    pair("Ngày sinh :", box(QStringLiteral("Ngaysinh")), "Nơi sinh :", box(QStringLiteral("Noisinh")));
    pair("Nguyên quán :", box(QStringLiteral("Nguyenquan")));
    pair("Hộ khẩu :", box(QStringLiteral("Hokhau")));
    pair("Học hàm :", combo(QStringLiteral("MaHH")), "Học vị :", combo(QStringLiteral("MaHV")));
    pair("Dân tộc :", combo(QStringLiteral("MaDT")), "Tôn giáo :", combo(QStringLiteral("MaTG")));
    pair("Diện chính sách :", combo(QStringLiteral("MaDCS")), "T.phần gia đình :", combo(QStringLiteral("MaTPGD")));
    pair("Ngày vào Đoàn :", box(QStringLiteral("DoanTN")), "Ngày vào Đảng :", box(QStringLiteral("DangCS")));
    pair("Ngày chính thức :", box(QStringLiteral("DangCSCT")), "Số CMND :", box(QStringLiteral("SoCMND")));
    pair("Ngày cấp :", box(QStringLiteral("NgaycapCMND")), "Nơi cấp :", box(QStringLiteral("NoicapCMND")));
    pair("Cơ quan công tác :", box(QStringLiteral("Coquancongtac")), "Khen thưởng :", box(QStringLiteral("Khenthuong")));
    pair("Địa chỉ liên lạc :", box(QStringLiteral("Diachi")));
    pair("Điện thoại :", box(QStringLiteral("Dienthoai")), "Email :", box(QStringLiteral("Email")));
    pair("Ghi chú :", box(QStringLiteral("Ghichu")));
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(4, 1);
}

void frmHosoGV::buildGrids(QWidget *panel)
{
    bmTab = new QTabWidget(panel);
    bmTab->setObjectName(QStringLiteral("bmTab"));
    GridQHGD = new bmSheet(bmTab);
    GridQHGD->setObjectName(QStringLiteral("GridQHGD"));
    GridQTHT = new bmSheet(bmTab);
    GridQTHT->setObjectName(QStringLiteral("GridQTHT"));
    bmTab->addTab(GridQHGD, QStringLiteral("Quan hệ gia đình"));
    bmTab->addTab(GridQTHT, QStringLiteral("Quá trình học tập"));
    bmTab->setMinimumHeight(200);
    static_cast<QVBoxLayout *>(panel->layout())->addWidget(bmTab, 1);

    cboQH = new bmTxCombo(this);
    cboQH->setObjectName(QStringLiteral("cboQH"));
    cboQH->setDisplayEllipsis(true);
    cboQH->hide();
    for (bmSheet *g : {GridQHGD, GridQTHT}) {
        g->setEditable(true);
        connect(g, &bmSheet::CellChanged, this, [this](int, int) {
            if (!m_loading)
                DaSua = true;
        });
        connect(g, &bmSheet::EditorClose, this, [g] { g->setFocus(); });
    }
    connect(GridQHGD, &bmSheet::BeforeEdit, this, [this](int row, int col, bool *) {
        if (GridQHGD->ColDataType(col) == bmSheet::KindLookup)
            modGrid::ShowCellEditor(GridQHGD, row, col, cboQH, 1, 0, 0);
    });
    connect(GridQHGD, &bmSheet::GotFocus, this, [this] { cboQH->hide(); });
    // The chosen relation's code is what the save stores, whatever the cell shows.
    connect(cboQH, &bmTxCombo::Click, this, [this] {
        const int i = cboQH->ListIndex();
        if (i < 0 || GridQHGD->Row() == 0 || GridQHGD->Col() == 0)
            return;
        GridQHGD->setRedraw(false);
        GridQHGD->SetCell(GridQHGD->Row(), GridQHGD->Col(), cboQH->List(i), cboQH->ItemText(i));
        GridQHGD->setRedraw(true);
        DaSua = true;
        GridQHGD->EndEdit();
    });
}

void frmHosoGV::SetupGrid()
{
    for (Grid g : {Family, Work}) {
        bmSheet *s = g == Family ? GridQHGD : GridQTHT;
        s->ClearRows(true);
        s->AddColumn(QString(), QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedText);
        for (const TeacherGridColumn &c : teacherGridColumns(g))
            s->AddColumn(QString(), QString::fromUtf8(c.caption), c.align, c.width, true, c.kind);
        s->setRows(kRecordGridRows);
        for (int r = 1; r <= kRecordGridRows; ++r)
            s->SetCell(r, 1, QString::number(r));
    }
    cboQH->Clear();
    gConnection.forEach(QStringLiteral("SELECT MaQH, Quanhe FROM Quanhe ORDER BY Quanhe"), {}, [this](const QSqlQuery &q) {
        cboQH->AddItem(db::Value(q.value(1)).toString(), -1, false, -1, q.value(0).toString());
    });
    cboQH->setListIndex(-1);
}

void frmHosoGV::showTab(int tab)
{
    if (tab == 1 || tab == 2)
        bmTab->setCurrentIndex(tab - 1);
}

void frmHosoGV::fillGrid(Grid g, const QVector<GridRow> &rows)
{
    bmSheet *s = g == Family ? GridQHGD : GridQTHT;
    s->setRedraw(false);
    // Every stored row gets a grid row, past the tenth too.
    if (rows.size() > s->Rows())
        s->setRows(int(rows.size()));
    for (int r = 1; r <= s->Rows(); ++r)
        s->SetCell(r, 1, QString::number(r));
    for (int i = 0; i < rows.size(); ++i) {
        const GridRow &row = rows.at(i);
        for (int c = 0; c < row.texts.size(); ++c)
            s->SetCell(i + 1, c + 2, row.texts.at(c), c == 0 && g == Family ? row.key : QString());
    }
    s->setRedraw(true);
}

QVector<GridRow> frmHosoGV::gridRows(Grid g) const
{
    const bmSheet *s = g == Family ? GridQHGD : GridQTHT;
    QVector<GridRow> rows;
    for (int r = 1; r <= s->Rows(); ++r) {
        GridRow row;
        for (int c = 2; c <= s->Cols(); ++c)
            row.texts << s->CellText(r, c);
        if (g == Family)
            row.key = s->CellData(r, 2);
        rows << row;
    }
    return rows;
}

void frmHosoGV::fillLookups()
{
    for (const LookupBox &b : LookupBoxes()) {
        bmTxCombo *box = m_boxes.value(b.column);
        modDeclares::LoadCombo(box, b.table, b.nameColumn, b.column);
        box->setListIndex(-1);
    }
}

void frmHosoGV::proposeNumber()
{
    QLineEdit *maso = field(QStringLiteral("Maso"));
    if (maso->isEnabled() || m_unit.isEmpty())
        return;
    QString message;
    maso->setText(MakeNumber(m_unit, &message));
    if (!message.isEmpty())
        modMessage::MsgCritical(message);
}

void frmHosoGV::SetRight()
{
    const bool add = modDeclares::CheckRight(QStringLiteral("QL_HS_GV_ADD"));
    cmdNew->setEnabled(add);
    cmdDel->setEnabled(modDeclares::CheckRight(QStringLiteral("QL_HS_GV_DEL")));
    cmdSave->setEnabled(add || modDeclares::CheckRight(QStringLiteral("QL_HS_GV_EDT")));
}

void frmHosoGV::SetBusy(bool on)
{
    listwin::ShowBusyPointer(!on);
    for (QToolButton *b : {cmdSave, cmdNew, cmdDel, cmdPrev, cmdNext})
        b->setEnabled(on);
    QCoreApplication::processEvents();
    if (on)
        SetRight();
}

void frmHosoGV::showPosition()
{
    lblThutu->setText(QStringLiteral("%1/%2").arg(m_pos + 1).arg(m_lstMaGV.size()));
}

void frmHosoGV::showPhoto(const QImage &image)
{
    if (image.isNull())
        picAnhHsIn->clear();
    else
        picAnhHsIn->setPixmap(QPixmap::fromImage(image).scaled(picAnhHsIn->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void frmHosoGV::LoadHosoGV(const QString &maGV)
{
    lblThutu->clear();
    const LoadedRecord r = LoadRecord(maGV);
    if (!r.found)
        return;
    m_loading = true;
    txtHoten->setText(db::Value(r.field(QStringLiteral("Holot"))).toString() + QLatin1Char(' ')
                      + db::Value(r.field(QStringLiteral("Ten"))).toString());
    txtHoten->setCursorPosition(0);
    for (const BoundField &b : BoundFields()) {
        const db::Value v(r.field(b.column));
        if (v.isNull())
            continue;
        QLineEdit *e = m_fields.value(b.column);
        e->setText(b.date ? listcols::DateValueText(v.variant()) : v.toString());
        e->setCursorPosition(0);
    }
    showPosition();
    const db::Value gt(r.field(QStringLiteral("Gioitinh")));
    optGT[gt.isNull() || gt.toInt() == 0 ? 0 : 1]->setChecked(true);
    for (const LookupBox &b : LookupBoxes()) {
        bmTxCombo *box = m_boxes.value(b.column);
        const QString code = db::Value(r.field(b.column)).toString();
        int found = -1;
        for (int i = 0; i < box->ListCount() && !code.isEmpty(); ++i)
            if (box->ItemText(i) == code) {
                found = i;
                break;
            }
        box->setListIndex(found);
    }
    showPhoto(r.photo);
    strAnhHs = r.hasPhoto ? QStringLiteral("HavePicture") : QString();
    SetupGrid();
    fillGrid(Family, r.rows[Family]);
    fillGrid(Work, r.rows[Work]);
    SetTieude(txtHoten->text());
    m_loading = false;
    DaSua = false;
}

void frmHosoGV::XoaManhinh()
{
    m_loading = true;
    for (QLineEdit *e : std::as_const(m_fields))
        e->clear();
    txtHoten->clear();
    for (bmTxCombo *box : std::as_const(m_boxes)) {
        int def = -1;
        for (int i = 0; i < box->ListCount() && def < 0; ++i)
            if (box->ItemData(i) != 0)
                def = i;
        box->setListIndex(def);
    }
    showPhoto(QImage());
    strAnhHs.clear();
    SetupGrid();
    m_loading = false;
    DaSua = false;
}

void frmHosoGV::SetTieude(const QString &name)
{
    setWindowTitle(QStringLiteral("Gv ") + (name.trimmed().isEmpty() ? QStringLiteral("Không tên") : name.trimmed()));
}

bool frmHosoGV::TestSave()
{
    const bool go = listwin::TestSave(DaSua, [this] { return cmdSave_Click(); });
    if (go)
        DaSua = false;
    return go;
}

RecordData frmHosoGV::recordData() const
{
    RecordData d;
    d.maGV = MaGV;
    d.unit = m_unit;
    d.bThem = bThem;
    d.autoNumber = !field(QStringLiteral("Maso"))->isEnabled();
    d.hoten = txtHoten->text();
    for (const BoundField &b : BoundFields())
        d.texts.insert(b.column, m_fields.value(b.column)->text());
    d.gioitinh = optGT[0]->isChecked() ? 0 : 1;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        d.codes.insert(it.key(), it.value()->SelItemText());
    d.anhHs = strAnhHs;
    d.rows[Family] = gridRows(Family);
    d.rows[Work] = gridRows(Work);
    return d;
}

bool frmHosoGV::cmdSave_Click()
{
    if (!cmdSave->isEnabled())
        return false;
    // The right is checked where the save runs, not only by the button.
    if (!modDeclares::CheckRight(QStringLiteral("QL_HS_GV_ADD")) && !modDeclares::CheckRight(QStringLiteral("QL_HS_GV_EDT")))
        return false;
    RecordData d = recordData();
    SaveResult saved;
    {
        listwin::BusyScope busy([this](bool on) { SetBusy(on); });
        const CheckFailure check = CheckRecord(d);
        txtHoten->setText(d.hoten);
        field(QStringLiteral("Maso"))->setText(d.texts.value(QStringLiteral("Maso")));
        if (check.failed()) {
            modMessage::MsgWarning(check.message);
            if (check.column == QLatin1String("Hoten"))
                txtHoten->setFocus();
            else if (QLineEdit *e = m_fields.value(check.column))
                e->setFocus();
            return false;
        }
        try {
            saved = SaveRecord(d);
        } catch (const db::DbError &e) {
            modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: \r\n") + e.text());
            return false;
        }
        MaGV = saved.maGV;
        field(QStringLiteral("MaGV"))->setText(MaGV);
        if (saved.inserted && !m_lstMaGV.contains(MaGV)) {
            m_lstMaGV << MaGV;
            m_pos = int(m_lstMaGV.size()) - 1;
        }
        showPosition();
        CapnhatDSGV(MaGV);
        SetTieude(d.hoten);
    }
    bThem = false;
    DaSua = false;
    ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

void frmHosoGV::cmdNew_Click()
{
    if (!cmdNew->isEnabled())
        return;
    if (m_unit.isEmpty()) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn đơn vị."));
        return;
    }
    const QString code = modHoso::TaoMaGVDonvi(m_unit);
    if (code.isEmpty()) {
        modMessage::MsgWarning(modHoso::MsgDonviDu());
        return;
    }
    {
        listwin::BusyScope busy([this](bool on) { SetBusy(on); });
        XoaManhinh();
        bThem = true;
        MaGV = code;
        field(QStringLiteral("MaGV"))->setText(MaGV);
        proposeNumber();
    }
    if (field(QStringLiteral("Maso"))->isEnabled())
        field(QStringLiteral("Maso"))->setFocus();
    else
        txtHoten->setFocus();
    SetTieude(QString());
}

bool frmHosoGV::navigate(int step)
{
    if (!(step > 0 ? cmdNext : cmdPrev)->isEnabled() || !TestSave())
        return false;
    listwin::BusyScope busy([this](bool on) { SetBusy(on); });
    // Without a selected entry Next goes to the first one; Previous stays
    // where it is, so a record never ends with an empty code.
    int pos = m_pos;
    if (step > 0)
        pos = pos < 0 ? (m_lstMaGV.isEmpty() ? -1 : 0) : std::min(pos + 1, int(m_lstMaGV.size()) - 1);
    else if (pos > 0)
        --pos;
    if (pos < 0)
        return false;
    m_pos = pos;
    XoaManhinh();
    MaGV = m_lstMaGV.value(m_pos);
    field(QStringLiteral("MaGV"))->setText(MaGV);
    LoadHosoGV(MaGV);
    bThem = false;
    return true;
}

void frmHosoGV::cmdNext_Click()
{
    navigate(1);
}

void frmHosoGV::cmdPrev_Click()
{
    navigate(-1);
}

void frmHosoGV::cmdDel_Click()
{
    if (!cmdDel->isEnabled() || !modDeclares::CheckRight(QStringLiteral("QL_HS_GV_DEL")))
        return;
    const bool stored = modHoso::TontaiMaGV(MaGV);
    if (stored && teacherlist::TontaiDulieuGV(MaGV)) {
        modMessage::MsgWarning(QStringLiteral("Không thể xóa vì tồn tại dữ liệu liên quan."));
        return;
    }
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa hồ sơ giáo viên hiện tại không?")))
        return;
    listwin::BusyScope busy([this](bool on) { SetBusy(on); });
    if (stored) {
        try {
            teacherlist::DeleteTeacher(MaGV);
        } catch (const db::DbError &e) {
            modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: \r\n") + e.text());
            return;
        }
        XoaDongDSGV(MaGV);
    }
    const int at = int(m_lstMaGV.indexOf(MaGV));
    XoaManhinh();
    if (stored && at >= 0) {
        m_lstMaGV.removeAt(at);
        m_pos = std::min(at, int(m_lstMaGV.size()) - 1);
        MaGV = m_pos >= 0 ? m_lstMaGV.value(m_pos) : modHoso::TaoMaGVDonvi(m_unit);
        LoadHosoGV(MaGV);
    } else {
        MaGV = m_unit.isEmpty() ? QString() : modHoso::TaoMaGVDonvi(m_unit);
    }
    field(QStringLiteral("MaGV"))->setText(MaGV);
    ShowSuccess(QStringLiteral("Xóa xong"));
    bThem = false;
    DaSua = false;
}

void frmHosoGV::cmdChonanhHS_Click()
{
    const QString path = modFiles::ChonAnhHoso(this);
    if (!path.isEmpty())
        ChonAnh(path);
}

bool frmHosoGV::ChonAnh(const QString &path)
{
    const QImage image = modFiles::DocAnhHoso(path);
    if (image.isNull())
        return false;
    strAnhHs = path;
    showPhoto(image);
    DaSua = true;
    return true;
}

void frmHosoGV::cmdXoaanhHS_Click()
{
    showPhoto(QImage());
    if (!strAnhHs.isEmpty())
        DaSua = true;
    strAnhHs.clear();
}

void frmHosoGV::XoaDongDSGV(const QString &maGV)
{
    if (frmDSGV *list = frmDSGV::instance())
        if (const int r = list->rowOf(maGV))
            list->Grid->RemoveRow(r);
}

void frmHosoGV::CapnhatDSGV(const QString &maGV)
{
    frmDSGV *list = frmDSGV::instance();
    if (!list || list->ttMaGV == 0)
        return;
    const LoadedRecord rec = LoadRecord(maGV);
    if (!rec.found)
        return;
    bmSheet *g = list->Grid;
    int r = list->rowOf(maGV);
    if (r == 0) {
        r = g->AddRow();
        g->SetCell(r, 1, QString::number(r));
        g->SetCell(r, list->ttMaGV, maGV);
    }
    const QVector<listcols::ListColumn> &cols = list->setColumns();
    for (int j = 2; j <= g->Cols() && j - 2 < cols.size(); ++j) {
        const listcols::ListColumn &c = cols.at(j - 2);
        if (j == list->ttMaGV)
            continue;
        const db::Value v(rec.field(c.key));
        if (v.isNull()) {
            g->SetCell(r, j, QString(), QString());
        } else if (c.lookup > 0) {
            const listcols::LookupItems &items = list->lookupItems(c.lookup);
            const auto it = items.byCode.constFind(v.toString().toLower());
            g->SetCell(r, j, it != items.byCode.constEnd() ? items.names.at(*it) : QString(), v.toString());
        } else if (c.kind == bmSheet::KindCheck || c.kind == bmSheet::KindFixedCheck) {
            g->SetCell(r, j, v.toDouble() != 0 ? QStringLiteral("1") : QStringLiteral("0"));
        } else if (c.kind == bmSheet::KindDate || c.kind == bmSheet::KindFixedDate) {
            g->SetCell(r, j, listcols::DateValueText(v.variant()));
        } else {
            g->SetCell(r, j, v.toString());
        }
    }
}

void frmHosoGV::closeEvent(QCloseEvent *event)
{
    if (!TestSave()) {
        event->ignore();
        return;
    }
    GridQHGD->ClearRows(true);
    GridQTHT->ClearRows(true);
    QWidget::closeEvent(event);
}

// MaGV: the teacher shown (empty for a new record); Key: the unit. Without
// them the window opens on the teacher list's current row and unit.
CAD_REGISTER_FORM(frmHosoGV, {}, [](const forms::Args &a) -> QWidget * {
    if (a.contains(QStringLiteral("MaGV")))
        gMaGVChon = a.value(QStringLiteral("MaGV"));
    if (a.contains(QStringLiteral("Key")))
        gKeyDV = a.value(QStringLiteral("Key"));
    else if (!gMaGVChon.isEmpty() && gKeyDV.size() != 3)
        gKeyDV = gMaGVChon.left(3);
    return new frmHosoGV;
})
