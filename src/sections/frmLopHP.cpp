/*
 * Edits one course section, from filling the boxes to handing the checked values to
 * modLopHP::LuuLopHP. The constructor builds the controls and then calls loadData, which fills the
 * lists and, for an existing section, its stored values and a snapshot in m_loaded. cmdOk_Click
 * checks the boxes, collects them into one input record and saves it against that snapshot, so a
 * change made elsewhere is refused. After such a refusal loadData can run again in the open
 * dialog. The mode flag gThemMoi is read at loading and again at saving, so it must not change
 * while the dialog is open.
 */
#include "sections/frmLopHP.h"

#include "catalogues/AccountTicks.h"
#include "catalogues/Common.h"
#include "shared/StaleRefusal.h"
#include "shared/FormRegistry.h"
#include "shared/ListFillers.h"
#include "shared/Profile.h"
#include "shared/WindowManagement.h"
#include "shared/modDeclares.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/DbError.h"
#include "shared/db/Recordset.h"
#include "shared/modDocso.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"
#include "timetable/Clash.h"
#include "timetable/SectionCounts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The window's name in the activity log.
const QString kLogTag = QStringLiteral("Lớp học phần");
const QColor kPageColour(0xE4, 0xE9, 0xFC); // 16575460 as stored (blue, green, red)

enum Page { PageChung = 1, PageTKB = 2 };

bmTxCombo *editorCombo(QWidget *parent, const char *name)
{
    auto *c = new bmTxCombo(parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

QLineEdit *editorBox(QWidget *parent, const char *name)
{
    auto *b = new QLineEdit(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// A null gives an empty box and a whole number has no decimals: 3.0 becomes 3, 2.5 stays 2.5. The
// point as decimal sign is what DocSo reads back at the save.
QString numberText(const db::Value &v)
{
    return v.isNull() ? QString() : QString::number(v.toDouble());
}

} // namespace

// The order matters: loadData writes into the combos and into m_users, which buildControls
// creates.
frmLopHP::frmLopHP(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLopHP"));
    setWindowTitle(QStringLiteral("Lớp học phần"));
    buildControls();
    modHethong::CenterForm(this, true, true);
    ChonTrang(PageChung);
    loadData();
}

void frmLopHP::buildControls()
{
    cboHocphan = editorCombo(this, "cboHocphan");
    txtTenlop = editorBox(this, "txtTenlop");
    cboHocky = editorCombo(this, "cboHocky");
    auto *top = new QFormLayout;
    top->addRow(QStringLiteral("Học phần :"), cboHocphan);
    top->addRow(QStringLiteral("Tên lớp :"), txtTenlop);
    top->addRow(QStringLiteral("Học kỳ :"), cboHocky);

    bmTab = new QTabWidget(this);
    bmTab->setObjectName(QStringLiteral("bmTab"));
    picCH = new QWidget;
    picCH->setObjectName(QStringLiteral("picCH"));
    picTKB = new QWidget;
    picTKB->setObjectName(QStringLiteral("picTKB"));
    for (QWidget *page : {picCH, picTKB}) {
        page->setAutoFillBackground(true);
        QPalette p = page->palette();
        p.setColor(QPalette::Window, kPageColour);
        page->setPalette(p);
    }
    bmTab->addTab(picCH, QStringLiteral("Chung"));
    bmTab->addTab(picTKB, QStringLiteral("Xếp TKB"));

    cboKieunhapdiem = editorCombo(picCH, "cboKieunhapdiem");
    cboLoaiLHP = editorCombo(picCH, "cboLoaiLHP");
    txtHocphi = editorBox(picCH, "txtHocphi");
    cboCongthuc = editorCombo(picCH, "cboCongthuc");
    cboUser = editorCombo(picCH, "cboUser");
    txtDongia = editorBox(picCH, "txtDongia");
    auto *ch = new QFormLayout(picCH);
    ch->addRow(QStringLiteral("Nhập điểm (*):"), cboKieunhapdiem);
    ch->addRow(QStringLiteral("Công thức (*):"), cboCongthuc);
    ch->addRow(QStringLiteral("Loại lớp (*):"), cboLoaiLHP);
    ch->addRow(QStringLiteral("Học phí tín chỉ (*):"), txtHocphi);
    ch->addRow(QStringLiteral("Đơn giá giảng :"), txtDongia);
    ch->addRow(QStringLiteral("Phân quyền :"), cboUser);

    cboGiaovien = editorCombo(picTKB, "cboGiaovien");
    txtSoTC = editorBox(picTKB, "txtSoTC");
    txtSotiet = editorBox(picTKB, "txtSotiet");
    txtSotiettuan = editorBox(picTKB, "txtSotiettuan");
    txtSolanmin = editorBox(picTKB, "txtSolanmin");
    txtSolanmax = editorBox(picTKB, "txtSolanmax");
    txtSosv = editorBox(picTKB, "txtSosv");
    cboLoaiphong = editorCombo(picTKB, "cboLoaiphong");
    cboNhomLHP = editorCombo(picTKB, "cboNhomLHP");
    auto *tkb = new QFormLayout(picTKB);
    tkb->addRow(QStringLiteral("Giáo viên (*):"), cboGiaovien);
    tkb->addRow(QStringLiteral("Số tín chỉ (*):"), txtSoTC);
    tkb->addRow(QStringLiteral("Số tiết (*):"), txtSotiet);
    tkb->addRow(QStringLiteral("Số tiết mỗi tuần :"), txtSotiettuan);
    tkb->addRow(QStringLiteral("Số lần tối thiểu :"), txtSolanmin);
    tkb->addRow(QStringLiteral("Số lần tối đa :"), txtSolanmax);
    tkb->addRow(QStringLiteral("Số sv tối đa (*):"), txtSosv);
    tkb->addRow(QStringLiteral("Loại phòng y/cầu :"), cboLoaiphong);
    tkb->addRow(QStringLiteral("Nhóm lớp :"), cboNhomLHP);

    cmdOk = new QPushButton(QStringLiteral("Lưu"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdExit = new QPushButton(QStringLiteral("Thoát"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdExit);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(bmTab);
    layout->addLayout(buttons);
    resize(520, 470);

    m_users = new catalogues::AccountTicks(cboUser, QStringLiteral("RightsLopHP"), QStringLiteral("MaLHP"));
    // Who sees a section is changed only by an account that may grant rights.
    cboUser->setEnabled(modDeclares::CheckRight(QStringLiteral("HT_RIGHT")));
    // The tab bar counts from 0 and ChonTrang from 1, so a click on the second tab passes 2.
    connect(bmTab, &QTabWidget::tabBarClicked, this, [this](int i) { ChonTrang(i + 1); });
    connect(cboHocky, &bmTxCombo::Click, this, &frmLopHP::cboHocky_Click);
    connect(cboGiaovien, &bmTxCombo::Click, this, &frmLopHP::cboGiaovien_Click);
    connect(cboKieunhapdiem, &bmTxCombo::Click, this, &frmLopHP::cboKieunhapdiem_Click);
    connect(cboLoaiLHP, &bmTxCombo::Click, this, &frmLopHP::cboLoaiLHP_Click);
    connect(txtHocphi, &QLineEdit::editingFinished, this, [this] { formatMoney(txtHocphi); });
    connect(txtDongia, &QLineEdit::editingFinished, this, [this] { formatMoney(txtDongia); });
    connect(cmdOk, &QPushButton::clicked, this, &frmLopHP::cmdOk_Click);
    // gDongY tells the opener how the dialog ended: false here, true after a successful save in
    // cmdOk_Click.
    connect(cmdExit, &QPushButton::clicked, this, [this] {
        gDongY = false;
        reject();
    });
}

// PageTKB opens the second tab; any other number falls back to the first.
void frmLopHP::ChonTrang(int n)
{
    bmTab->setCurrentIndex(n == PageTKB ? 1 : 0);
}

// Reads only as far as the text is a number: "12.5 abc" gives 12.5, "1,5" gives 1 and "abc" gives
// 0. A grouped amount such as "1.200.000" would give 1.2, which is why the money boxes go through
// modGlobal::DocTien instead.
double frmLopHP::DocSo(const QString &text)
{
    static const QRegularExpression leading(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch m = leading.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

// Without onClick the choice is made silently, which suits a stored value that should not bring up
// a handler's warning. A code that is not in the list runs no handler either.
void frmLopHP::selectByKey(bmTxCombo *combo, const QString &key, void (frmLopHP::*onClick)())
{
    const int i = combo->FindItem(key, bmTxCombo::bmSItemText);
    combo->setListIndex(i);
    // Choosing by code runs the same handling as a choice by the user.
    if (i >= 0 && onClick)
        (this->*onClick)();
}

// Also the reload after a refused save, so it refills each list and replaces what the user had
// typed with the stored values.
void frmLopHP::loadData()
{
    modGlobal::LoadComboHocky(cboHocky, gBacDTLHP, true, true);
    // The combo offers every term of the years; those stored are held to it at the save.
    m_storedTerms.clear();
    gConnection.forEach(QStringLiteral("SELECT MaHK FROM Hocky"), {},
                        [this](const QSqlQuery &q) { m_storedTerms.insert(q.value(0).toString().trimmed().toUpper()); });
    // The teachers are kept as they were read, so that the save passes on the record the user
    // chose from and not a newer one.
    m_teachers = modGlobal::LoadComboGV(cboGiaovien);
    modHocphan::LoadComboHocphan(cboHocphan, gBacDTLHP);
    modDeclares::LoadCombo(cboLoaiLHP, QStringLiteral("LoaiLopHP"), QStringLiteral("LoaiLHP"), QStringLiteral("MaLLHP"));
    modDeclares::LoadCombo(cboKieunhapdiem, QStringLiteral("Kieunhapdiem"), QStringLiteral("Kieunhapdiem"),
                           QStringLiteral("MaKND"));
    modDeclares::LoadCombo(cboLoaiphong, QStringLiteral("Loaiphong"), QStringLiteral("Loaiphong"), QStringLiteral("MaLP"),
                           QStringLiteral("Loaiphong"));
    modDeclares::LoadCombo(cboNhomLHP, QStringLiteral("NhomLHP"), QStringLiteral("Nhom"), QStringLiteral("MaNLHP"),
                           QStringLiteral("Nhom"));
    // A preselected default kind or type fills its dependent boxes as a choice would.
    if (cboKieunhapdiem->ListIndex() >= 0)
        cboKieunhapdiem_Click();
    if (cboLoaiLHP->ListIndex() >= 0)
        cboLoaiLHP_Click();

    // The new section takes its defaults from the node it was opened on, as far as the key
    // reaches: characters 1 to 3 are the term and 7 to 10 the course. A key "abcdefWXYZ" selects
    // term "abc" and course "WXYZ"; one of three characters selects only the term. m_loaded.code
    // stays empty, which cmdOk_Click takes to mean that nothing is placed in the timetable yet.
    if (gThemMoi) {
        if (gKeyLHP.size() > 2)
            selectByKey(cboHocky, gKeyLHP.left(3));
        if (gKeyLHP.size() > 9)
            selectByKey(cboHocphan, gKeyLHP.mid(6, 4));
        m_users->load();
        return;
    }
    m_loaded.code = gKeyLHP;
    // Read before the fields: a change made between the two reads is then
    // refused at the save instead of written over.
    m_loaded.stored = modLopHP::LoadStored(m_loaded.code);
    const db::Recordset rs =
        gConnection.query(QStringLiteral("SELECT * FROM LopHP WHERE MaLHP = ?"), {m_loaded.code});
    // The section is no longer stored: the boxes keep their defaults and the account list loads
    // without a section.
    if (rs.isEmpty()) {
        m_users->load();
        return;
    }
    selectByKey(cboHocky, rs[QStringLiteral("MaHK")].toString());
    selectByKey(cboHocphan, rs[QStringLiteral("MaHP")].toString());
    selectByKey(cboGiaovien, rs[QStringLiteral("MaGV")].toString());
    const int kind = rs[QStringLiteral("MaKND")].toInt();
    // The kind must come before the formula, because its handler clears cboCongthuc and loads the
    // formulas of that kind. In the reverse order the formula just selected would be lost.
    selectByKey(cboKieunhapdiem, rs[QStringLiteral("MaKND")].toString(), &frmLopHP::cboKieunhapdiem_Click);
    // The two kinds keep their formula in separate columns: kind 2 in MaCT2, otherwise MaCT1 is
    // read.
    selectByKey(cboCongthuc, rs[kind == 2 ? QStringLiteral("MaCT2") : QStringLiteral("MaCT1")].toString());
    // The handler puts the type's default fee in txtHocphi, so the stored fee has to be written
    // after this line or the default would replace it.
    selectByKey(cboLoaiLHP, rs[QStringLiteral("MaLLHP")].toString(), &frmLopHP::cboLoaiLHP_Click);
    txtTenlop->setText(rs[QStringLiteral("Tenlop")].toString());
    txtHocphi->setText(FormatSo(rs[QStringLiteral("Hocphi")].toLongLong()));
    const db::Value dongia = rs[QStringLiteral("Dongia")];
    // An unset rate stays blank, while a stored 0 is shown as an amount.
    txtDongia->setText(dongia.isNull() ? QString() : FormatSo(dongia.toLongLong()));
    txtSoTC->setText(numberText(rs[QStringLiteral("SoTC")]));
    txtSotiet->setText(numberText(rs[QStringLiteral("Tongsotiet")]));
    txtSotiettuan->setText(numberText(rs[QStringLiteral("Sotiettuan")]));
    txtSolanmin->setText(numberText(rs[QStringLiteral("Solanmin")]));
    txtSolanmax->setText(numberText(rs[QStringLiteral("Solanmax")]));
    txtSosv->setText(numberText(rs[QStringLiteral("Soluong")]));
    if (!rs[QStringLiteral("MaLP")].isNull())
        selectByKey(cboLoaiphong, rs[QStringLiteral("MaLP")].toString());
    if (!rs[QStringLiteral("MaNLHP")].isNull())
        selectByKey(cboNhomLHP, rs[QStringLiteral("MaNLHP")].toString());
    // Together with the code and stored, these describe the section before the edit; LuuLopHP
    // receives them beside the new input.
    m_loaded.maGV = rs[QStringLiteral("MaGV")].toString();
    m_loaded.maHP = rs[QStringLiteral("MaHP")].toString();
    m_loaded.hocphi = rs[QStringLiteral("Hocphi")].toLongLong();
    m_loaded.soTC = rs[QStringLiteral("SoTC")].toFloat();

    m_users->load(m_loaded.code);
    // What other records already depend on is locked. The term of a stored section stays fixed,
    // the course can change only while no registration names the section, the grade kind and
    // formula only while KiemtraNhapdiem reports no grades, and the teacher only while the section
    // has no timetable. Each state is set both ways except the term, so a reload can unlock a box
    // again.
    cboHocky->setEnabled(false);
    cboHocphan->setEnabled(gConnection.scalar(QStringLiteral("SELECT count(*) FROM Dangkyhoc WHERE MaLHP = ?"),
                                              {m_loaded.code})
                               .toInt() == 0);
    const bool graded = modGlobal::KiemtraNhapdiem(m_loaded.code);
    cboKieunhapdiem->setEnabled(!graded);
    cboCongthuc->setEnabled(!graded);
    cboGiaovien->setEnabled(!modTKB::CoTKB(m_loaded.code));
}

// Term codes have exactly three characters. Any other entry is deselected at once, and cmdOk_Click
// tests the length again because a selection made by code skips this handler.
void frmLopHP::cboHocky_Click()
{
    if (cboHocky->SelItemText().size() != 3) {
        modMessage::MsgWarning(QStringLiteral("Cần phải chọn học kỳ."));
        cboHocky->setListIndex(-1);
        cboHocky->setFocus();
    }
}

void frmLopHP::cboGiaovien_Click()
{
    if (cboGiaovien->SelItemText().isEmpty()) {
        modMessage::MsgWarning(QStringLiteral("Cần chọn giáo viên."));
        cboGiaovien->setListIndex(-1);
        cboGiaovien->setFocus();
    }
}

// The kind's number is part of the table and key names: kind 2 loads Congthuc2 by MaCT2. The list
// is cleared first, so changing the kind drops the chosen formula. For any other kind it stays
// empty and the save stops at the missing formula.
void frmLopHP::cboKieunhapdiem_Click()
{
    // Only the two kinds have formula tables.
    const int k = int(DocSo(cboKieunhapdiem->SelItemText()));
    cboCongthuc->Clear();
    if (k == 1 || k == 2)
        modDeclares::LoadCombo(cboCongthuc, QStringLiteral("Congthuc%1").arg(k), QStringLiteral("Congthuc"),
                               QStringLiteral("MaCT%1").arg(k));
}

// Choosing a type overwrites the fee box, including an amount typed by hand. The default is worked
// out from the type's HesoHocphi.
void frmLopHP::cboLoaiLHP_Click()
{
    const QVariant heso = gConnection.scalar(QStringLiteral("SELECT HesoHocphi FROM LoaiLopHP WHERE MaLLHP = ?"),
                                             {cboLoaiLHP->SelItemText()});
    txtHocphi->setText(FormatSo(modLopHP::HocphiMacdinh(heso)));
}

// Runs when the user leaves the box. The save reads the text again with the same DocTien, so the
// grouped form must remain readable to it.
void frmLopHP::formatMoney(QLineEdit *box)
{
    // A text that is no amount stays as typed, for the save to refuse.
    if (const std::optional<qint64> amount = modGlobal::DocTien(box->text()))
        box->setText(FormatSo(*amount));
}

// Page 0 stands for the fields above the tabs, which need no page change. The page is opened
// before the focus is set, since a box on a hidden page cannot show the cursor. The result is
// false in every case so that a check can end with return refuse(...).
bool frmLopHP::refuse(int page, const QString &warning, QWidget *focus)
{
    if (page)
        ChonTrang(page);
    modMessage::MsgWarning(warning);
    focus->setFocus();
    return false;
}

// One section of the group is enough to compare, because this check holds the members to a single
// term. A group without sections accepts any term. If its sections are in term "231" and "232" is
// selected, the save is refused.
bool frmLopHP::kiemtraNhomHocky(const QString &group)
{
    const QVariant term = gConnection.scalar(QStringLiteral("SELECT MaHK FROM LopHP WHERE MaNLHP = ? LIMIT 1"), {group});
    if (term.isNull() || term.toString() == cboHocky->SelItemText())
        return true;
    return refuse(PageTKB, QStringLiteral("Các lớp trong nhóm phải cùng học kỳ."), cboNhomLHP);
}

// Tests each timetable entry of the section against the group and stops at the first one that
// yields a message. A section without entries passes. The date goes over as text, so 5 March 2024
// is passed as 05/03/2024.
bool frmLopHP::kiemtraTrungNhom(const QString &code, const QString &group)
{
    const db::Recordset placed =
        gConnection.query(QStringLiteral("SELECT Ngay, Tiet, Sotiet FROM TKB WHERE MaLHP = ? ORDER BY Ngay, Tiet"), {code});
    for (int r = 0; r < placed.rowCount(); ++r) {
        const QString text = modTKB::KiemtraTrungNhomLHP(group, code, placed.at(r, 0).toDate().toString(QStringLiteral("dd/MM/yyyy")),
                                                         placed.at(r, 1).toInt(), placed.at(r, 2).toInt());
        if (!text.isEmpty())
            return refuse(PageTKB, text, cboNhomLHP);
    }
    return true;
}

// Checks run from the top fields through the first page to the second, and the first failure ends
// the save with its box in focus. The checks that query the group come after the plain ones, and
// nothing is written until all have passed.
void frmLopHP::cmdOk_Click()
{
    if (cboHocky->ListIndex() < 0)
        return void(refuse(0, QStringLiteral("Chưa chọn học kỳ."), cboHocky));
    if (txtTenlop->text().trimmed().isEmpty())
        return void(refuse(0, QStringLiteral("Chưa nhập tên lớp."), txtTenlop));
    if (cboHocky->SelItemText().size() != 3)
        return void(refuse(0, QStringLiteral("Cần phải chọn học kỳ."), cboHocky));
    if (cboHocphan->ListIndex() < 0)
        return void(refuse(0, QStringLiteral("Chưa chọn học phần."), cboHocphan));
    if (cboKieunhapdiem->ListIndex() < 0)
        return void(refuse(PageChung, QStringLiteral("Chưa chọn kiểu nhập điểm."), cboKieunhapdiem));
    if (cboCongthuc->ListIndex() < 0)
        return void(refuse(PageChung, QStringLiteral("Chưa chọn công thức điểm."), cboCongthuc));
    if (cboLoaiLHP->ListIndex() < 0)
        return void(refuse(PageChung, QStringLiteral("Chưa chọn loại lớp."), cboLoaiLHP));
    // DocTien gives no value for a text that is not an amount, and that is refused. A fee of 0
    // passes only where the profile's HocphiTuychon allows it.
    const std::optional<qint64> hocphi = modGlobal::DocTien(txtHocphi->text());
    if (!hocphi || (*hocphi == 0 && !profile().HocphiTuychon))
        return void(refuse(PageChung, QStringLiteral("Chưa nhập học phí."), txtHocphi));
    // The rate is optional: an empty box counts as 0, but text that is no amount is refused and
    // not read as 0.
    const bool noDongia = txtDongia->text().trimmed().isEmpty();
    const std::optional<qint64> dongia = noDongia ? std::optional<qint64>(0) : modGlobal::DocTien(txtDongia->text());
    if (!dongia)
        return void(refuse(PageChung, QStringLiteral("Đơn giá không hợp lệ."), txtDongia));
    if (cboGiaovien->ListIndex() < 0 || cboGiaovien->SelItemText().isEmpty())
        return void(refuse(PageTKB, QStringLiteral("Chưa chọn giáo viên."), cboGiaovien));
    if (DocSo(txtSoTC->text()) == 0)
        return void(refuse(PageTKB, QStringLiteral("Chưa nhập số tín chỉ."), txtSoTC));
    const double periods = DocSo(txtSotiet->text());
    if (periods == 0)
        return void(refuse(PageTKB, QStringLiteral("Chưa nhập số tiết."), txtSotiet));
    // The total may not fall below the periods already in the timetable: with 30 placed, 28 is
    // refused and 30 is accepted. A new section has none placed.
    const int placed = m_loaded.code.isEmpty() ? 0 : modTKB::TongSotietLopHP(m_loaded.code);
    if (periods < placed)
        return void(refuse(PageTKB, QStringLiteral("Số tiết < Số tiết phân bổ TKB (%1).").arg(placed), txtSotiet));
    if (DocSo(txtSosv->text()) == 0)
        return void(refuse(PageTKB, QStringLiteral("Chưa nhập số sinh viên."), txtSosv));
    // No group chosen gives an empty code, which skips both group checks. The clash check also
    // needs a stored section, as only that has timetable entries.
    const QString group = cboNhomLHP->ListIndex() >= 0 ? cboNhomLHP->SelItemText() : QString();
    if (!group.isEmpty() && !kiemtraNhomHocky(group))
        return;
    if (!group.isEmpty() && !m_loaded.code.isEmpty() && !kiemtraTrungNhom(m_loaded.code, group))
        return;
    // The opener checked the right; it is checked again where the write happens.
    if (!catalogues::requireRight(gThemMoi ? QStringLiteral("TC_LHP_ADD") : QStringLiteral("TC_LHP_EDT")))
        return;

    modLopHP::LopHPInput in;
    in.maHK = cboHocky->SelItemText();
    in.tenlop = txtTenlop->text();
    in.maHP = cboHocphan->SelItemText();
    in.maGV = cboGiaovien->SelItemText();
    in.teacher = persons::find(m_teachers, in.maGV);
    in.maKND = int(DocSo(cboKieunhapdiem->SelItemText()));
    in.maCT = cboCongthuc->SelItemText();
    in.maLLHP = cboLoaiLHP->SelItemText();
    in.maLP = cboLoaiphong->ListIndex() >= 0 ? cboLoaiphong->SelItemText() : QString();
    in.maNLHP = group;
    in.hocphi = *hocphi;
    in.dongia = *dongia;
    // Narrowed to float because the loaded value was read with toFloat. An unchanged 2.1 then
    // gives the same number, whereas the double 2.1 differs slightly from the float.
    in.soTC = double(float(DocSo(txtSoTC->text())));
    in.tongsotiet = int(periods);
    in.sotiettuan = int(DocSo(txtSotiettuan->text()));
    in.solanmin = int(DocSo(txtSolanmin->text()));
    in.solanmax = int(DocSo(txtSolanmax->text()));
    in.soluong = int(DocSo(txtSosv->text()));
    in.rights = m_users->changed();
    // Trimmed and upper-cased exactly as loadData stored the terms; otherwise a stored term could
    // look missing.
    in.termStored = m_storedTerms.contains(in.maHK.trimmed().toUpper());

    QString code;
    try {
        // A new section passes an empty snapshot, so nothing left in m_loaded is taken for its
        // earlier state.
        code = modLopHP::LuuLopHP(in, gThemMoi ? modLopHP::LoadedLopHP{} : m_loaded, kLogTag, cmdOk->text());
    } catch (const recordsave::Stale &e) {
        // A deleted section closes the dialog, since nothing is left to edit; a changed one is
        // loaded again, which discards the typed values. The callback holds e by reference, so it
        // must run before this handler ends.
        recordsave::refuse(e, QStringLiteral("Lớp học phần %1 %2").arg(m_loaded.code, txtTenlop->text()).simplified(), [this, &e] {
            if (e.kind() == recordsave::Stale::Deleted)
                reject();
            else
                loadData();
        });
        return;
    } catch (const recordsave::ParentGone &e) {
        // The term, course or unit it names went meanwhile: Nạp lại lists what is stored now.
        refusal::offer(e.text(), [this] { loadData(); });
        return;
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(e.text());
        return;
    }
    // Set only after the save succeeded, so the opener can find the section by its code and level.
    // A failed save returns earlier and leaves the dialog open.
    gKeyLHPLuu = code;
    gBacDTLHPLuu = gBacDTLHP;
    gDongY = true;
    accept();
}

CAD_REGISTER_FORM(frmLopHP, {}, [](const forms::Args &a) {
    // The screenshot tool and tests name the section and mode; the main window sets them itself.
    if (a.contains(QStringLiteral("MaLHP"))) {
        // A full 12-character code opens that section for editing. A shorter key starts a new one
        // with the key as its defaults, so both globals must be set before the dialog is
        // constructed.
        gKeyLHP = a.value(QStringLiteral("MaLHP"));
        gThemMoi = gKeyLHP.size() != 12;
    }
    if (a.contains(QStringLiteral("BacDT")))
        gBacDTLHP = a.value(QStringLiteral("BacDT"));
    auto *w = new frmLopHP;
    if (a.value(QStringLiteral("Trang")) == QLatin1String("2"))
        w->ChonTrang(2);
    return w;
})
