/*
 * Lets a cashier find a student, view or type one payment and print its receipt. buildLayout() has
 * to run first, because LoadDSSV() and the methods used after it need its widgets. LoadDSSV()
 * reads the students into memory, TimSV() filters them into GridSV, and a row change goes through
 * chooseStudent() to setStudent(), which keeps m_maSV and m_person in step. resetFields() prepares
 * the boxes for a new payment and showPayment() fills them from a stored one, while
 * paymentFromFields() checks them and reads them back.
 */
#include "feewindows/PaymentEntry.h"

#include "fees/rptPhieuthu.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/ListWindow.h"
#include "shared/Profile.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDeclares.h"
#include "shared/modDocso.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"
#include "shared/modSysDate.h"
#include "shared/modUniAbc.h"
#include "students/StudentList.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

using S = bmSheet;

// The highest tax rate a payment may carry, in percent.
constexpr qint64 kThueToida = 1000;

QLineEdit *box(QWidget *parent, const char *name, bool readOnly = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    return e;
}

} // namespace

PaymentEntry::PaymentEntry(const QString &formName, const QString &title, QWidget *parent) : QDialog(parent)
{
    setObjectName(formName);
    setWindowTitle(title);
    setModal(true);
}

// Builds the window from top to bottom. middle and extraField may be null and then take no place;
// extraLabel is used only together with extraField. GridLN gets no columns here.
void PaymentEntry::buildLayout(QWidget *middle, QWidget *extraLabel, QWidget *extraField)
{
    auto *layout = new QVBoxLayout(this);
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Tìm theo :"), this));
    auto *group = new QButtonGroup(this);
    const char *captions[] = {"Mã số", "Họ và tên", "Lớp SH"};
    for (int i = 0; i < 3; ++i) {
        optTheo[i] = new QRadioButton(QString::fromUtf8(captions[i]), this);
        optTheo[i]->setObjectName(QStringLiteral("optTheo%1").arg(i));
        group->addButton(optTheo[i], i);
        search->addWidget(optTheo[i]);
        // clicked is not emitted by setChecked(), so restoring the search mode in LoadDSSV()
        // starts no search.
        connect(optTheo[i], &QRadioButton::clicked, this, [this] {
            TimSV();
            txtNoidung->setFocus();
        });
    }
    search->addWidget(new QLabel(QStringLiteral("Nội dung :"), this));
    txtNoidung = box(this, "txtNoidung");
    search->addWidget(txtNoidung, 1);
    layout->addLayout(search);
    // textEdited, unlike textChanged, is silent when the program sets the text. m_busy holds off a
    // second search while TimSV() is filling the grid.
    connect(txtNoidung, &QLineEdit::textEdited, this, [this] {
        if (!m_busy)
            TimSV();
    });

    GridSV = new bmSheet(this);
    GridSV->setObjectName(QStringLiteral("GridSV"));
    // The column order is shared with addStudentRow(), which fills columns 1 to 7 in turn, and
    // with chooseStudent(), which reads the student code from the hidden column 2. Inserting a
    // column means changing both.
    GridSV->AddColumn({}, QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
    GridSV->AddColumn({}, QStringLiteral("MaSV"), S::AlignCenter, 100, false, S::KindFixedText);
    GridSV->AddColumn({}, QStringLiteral("Mã số"), S::AlignCenter, 100, true, S::KindFixedText);
    GridSV->AddColumn({}, QStringLiteral("Họ lót"), S::AlignLeft, 150, true, S::KindFixedText);
    GridSV->AddColumn({}, QStringLiteral("Tên"), S::AlignLeft, 60, true, S::KindFixedText);
    GridSV->AddColumn({}, QStringLiteral("Ngày sinh"), S::AlignCenter, 80, true, S::KindFixedDate);
    GridSV->AddColumn({}, QStringLiteral("Lớp"), S::AlignCenter, 70, true, S::KindFixedText);
    GridSV->setMinimumHeight(110);
    layout->addWidget(GridSV, 1);
    connect(GridSV, &bmSheet::RowChange, this, [this](int row) { chooseStudent(row); });

    if (middle)
        layout->addWidget(middle, 2);

    layout->addWidget(new QLabel(QStringLiteral("Danh sách các lần nộp :"), this));
    GridLN = new bmSheet(this);
    GridLN->setObjectName(QStringLiteral("GridLN"));
    GridLN->setMinimumHeight(90);
    layout->addWidget(GridLN, 1);

    layout->addWidget(new QLabel(QStringLiteral("Chi tiết các lần nộp :"), this));
    auto *fields = new QGridLayout;
    int row = 0;
    if (extraField) {
        fields->addWidget(extraLabel, row, 0);
        fields->addWidget(extraField, row, 1, 1, 3);
        ++row;
    }
    txtSophieu = box(this, "txtSophieu");
    cboLoaiphieu = new bmTxCombo(this);
    cboLoaiphieu->setObjectName(QStringLiteral("cboLoaiphieu"));
    txtNgaynop = box(this, "txtNgaynop");
    txtSotien = box(this, "txtSotien");
    txtThue = box(this, "txtThue");
    txtSotienthu = box(this, "txtSotienthu", true);
    txtLydo = box(this, "txtLydo");
    txtHinhthuc = box(this, "txtHinhthuc");
    txtGhichu = box(this, "txtGhichu");
    const auto put = [&](const char *caption, QWidget *w, int r, int c, int span = 1) {
        fields->addWidget(new QLabel(QString::fromUtf8(caption), this), r, c);
        fields->addWidget(w, r, c + 1, 1, span);
    };
    put("Số phiếu :", txtSophieu, row, 0);
    put("Loại phiếu :", cboLoaiphieu, row++, 2);
    put("Ngày nộp :", txtNgaynop, row, 0);
    put("Số tiền :", txtSotien, row++, 2);
    put("Thuế (%) :", txtThue, row, 0);
    put("Phải thu :", txtSotienthu, row++, 2);
    put("Lý do :", txtLydo, row++, 0, 3);
    put("Hình thức thanh toán :", txtHinhthuc, row++, 0, 3);
    put("Ghi chú :", txtGhichu, row++, 0, 3);
    layout->addLayout(fields);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const auto button = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        // A push button in a QDialog is auto-default unless told otherwise, and Enter in a text
        // box would then press one.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    cmdNew = button("cmdNew", "&Thêm");
    cmdSave = button("cmdSave", "&Lưu");
    cmdDel = button("cmdDel", "&Xóa");
    cmdExit = button("cmdExit", "T&hoát");
    layout->addLayout(buttons);

    connect(cmdNew, &QPushButton::clicked, this, [this] { cmdNew_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    // Only typing recalculates. showPayment() sets both boxes by program and shows the stored
    // payment's own sotienthu() instead.
    connect(txtSotien, &QLineEdit::textEdited, this, [this] { TinhSotienthu(); });
    connect(txtThue, &QLineEdit::textEdited, this, [this] { TinhSotienthu(); });
    connect(txtSotien, &QLineEdit::editingFinished, this, [this] {
        if (const std::optional<qint64> amount = modGlobal::DocTien(txtSotien->text()))
            txtSotien->setText(FormatSo(*amount));
    });
    connect(cboLoaiphieu, &bmTxCombo::Click, this, [this] { chooseReceiptType(); });
    resize(820, 720);
}

void PaymentEntry::LoadDSSV()
{
    modDeclares::LoadCombo(cboLoaiphieu, QStringLiteral("Loaiphieuthu"), QStringLiteral("Loaiphieuthu"), QStringLiteral("MaLPT"),
                           QStringLiteral("Loaiphieuthu"));
    cboLoaiphieu->setListIndex(-1);
    m_autoNumber = LeadingNumber(modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("Sophieuthutudong"),
                                                      QStringLiteral("0")))
                   != 0;
    m_printMode = int(LeadingNumber(modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("Inphieuthu"), QStringLiteral("1"))));
    const int mode = int(LeadingNumber(modDeclares::ReadIni(iniSection(), QStringLiteral("Timtheo"), QStringLiteral("0"))));
    // A stored mode outside 0 to 2 checks no button, and TimSV() then searches by student number.
    for (int i = 0; i < 3; ++i)
        optTheo[i]->setChecked(i == mode);

    readStudents();
    // The student handed over by the main window, even when his status is not listed.
    if (gMaSVThu.size() == 12) {
        // Comes after readStudents(), because setStudent() and listed() search that list. A listed
        // student also gets a row; one who is not listed becomes the current student without a
        // row.
        setStudent(gMaSVThu);
        if (const StudentItem *s = listed(gMaSVThu))
            addStudentRow(*s);
    }
}

// Compares codes without regard to case and gives null when there is no match. The pointer leads
// into m_students, so it must not be kept past the next readStudents().
const PaymentEntry::StudentItem *PaymentEntry::listed(const QString &maSV) const
{
    for (const StudentItem &s : m_students)
        if (s.person.code.compare(maSV, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

void PaymentEntry::readStudents()
{
    m_students.clear();
    db::Params params;
    QStringList marks;
    // One placeholder goes with each bound value: three statuses give ?,?,? and three parameters
    // in the same order.
    for (int s : studentlist::ShownStatuses()) {
        marks << QStringLiteral("?");
        params << s;
    }
    // Who each student is is read with him: a payment compares it.
    gConnection.forEach(QStringLiteral("SELECT A.MaSV, %1, B.Tenlop FROM Sinhvien A "
                                       "JOIN Lop B ON A.MaL = B.MaL WHERE A.Tinhtrang IN (%2) ORDER BY A.Ten, A.Holot, A.MaSV")
                            .arg(persons::columns(QStringLiteral("A")), marks.join(QLatin1Char(','))),
                        params, [this](const QSqlQuery &q) {
                            // Column 0 is the code and column 5 the class name, so
                            // persons::columns() has to yield exactly four columns; one more or
                            // fewer would shift Tenlop.
                            m_students.append({persons::fromQuery(q, 1, q.value(0).toString()), q.value(5).toString()});
                        });
}

void PaymentEntry::addStudentRow(const StudentItem &s)
{
    const int r = GridSV->AddRow();
    const QString cells[] = {QString::number(r), s.person.code, s.person.number, s.person.family, s.person.name,
                             s.person.born.isValid() ? s.person.born.toString(QStringLiteral("dd/MM/yyyy")) : QString(), s.tenlop};
    for (int c = 0; c < 7; ++c)
        GridSV->setCellText(r, c + 1, cells[c]);
}

// Sets code and person together, so a payment does not pair one student's code with another's
// identity. For a listed student the identity is the one read with the list, not a fresh one,
// which lets reloadStudentsIfAnother() notice a later change.
void PaymentEntry::setStudent(const QString &maSV)
{
    m_maSV = maSV;
    if (maSV.isEmpty())
        m_person = {};
    else if (const StudentItem *s = listed(maSV))
        m_person = s->person;
    else { // handed over though his status is not listed
        m_person = persons::find(persons::read(gConnection, persons::Kind::Student, {maSV}), maSV);
        if (!m_person.known())
            m_person.code = maSV; // no one: a payment names the code and is refused
    }
}

// Returns false while the chosen student is still the person who was loaded. Otherwise, and also
// when none is chosen, the list is read again and TimSV() drops the choice, so after true the
// caller has no student to work with.
bool PaymentEntry::reloadStudentsIfAnother()
{
    if (!m_maSV.isEmpty() && persons::notAsLoaded(gConnection, persons::Kind::Student, {m_person}).isEmpty())
        return false;
    readStudents();
    TimSV();
    return true;
}

void PaymentEntry::TimSV()
{
    // Rows appear without a student being chosen: the cashier picks one.
    GridSV->blockSignals(true);
    // With signals blocked, clearing and refilling the grid does not reach chooseStudent(), so the
    // choice is dropped by hand and studentChosen() is called directly. An empty search text
    // leaves the grid empty.
    GridSV->ClearRows();
    setStudent({});
    studentChosen();
    const QString text = txtNoidung->text().toLower();
    if (!text.isEmpty()) {
        m_busy = true;
        GridSV->setRedraw(false);
        const int mode = optTheo[1]->isChecked() ? 1 : optTheo[2]->isChecked() ? 2 : 0;
        for (const StudentItem &s : std::as_const(m_students)) {
            const QString key = mode == 0 ? s.person.number
                                : mode == 1 ? s.person.family + QLatin1Char(' ') + s.person.name
                                            : s.tenlop;
            // Case is ignored and only the beginning of the key counts. In mode 1 the key starts
            // with the family name, so a given name further along is not matched.
            if (key.toLower().startsWith(text))
                addStudentRow(s);
        }
        GridSV->setRedraw(true);
        GridSV->setRow(0);
        m_busy = false;
    }
    GridSV->blockSignals(false);
}

void PaymentEntry::chooseStudent(int row)
{
    // Row 0 or a row past the end means no choice and clears the student.
    setStudent(row >= 1 && row <= GridSV->Rows() ? GridSV->CellText(row, 2) : QString());
    studentChosen();
}

void PaymentEntry::TinhSotienthu()
{
    const std::optional<qint64> amount = modGlobal::DocTien(txtSotien->text());
    // The rate limit is the one paymentFromFields() applies: 1000 still passes and 1001 empties
    // the box. That method also demands an amount above 0.
    const std::optional<qint64> rate = modGlobal::DocTien(txtThue->text());
    // While a box holds no valid number there is nothing to collect yet.
    if (!amount || !rate || *rate > kThueToida) {
        txtSotienthu->clear();
        return;
    }
    txtSotienthu->setText(FormatSo(fees::collectedOf(*amount, *rate)));
}

// Prepares the boxes for a new payment and forgets the shown one, so there is nothing to delete.
// The amount, the reason and the sum to collect are not touched here.
void PaymentEntry::resetFields()
{
    m_shown.reset();
    txtSophieu->clear();
    txtGhichu->clear();
    txtNgaynop->setText(modSysDate::GetServerNow(QStringLiteral("dd/MM/yyyy")));
    txtThue->setText(modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("Thue"), QStringLiteral("0")));
    txtHinhthuc->setText(modDeclares::ReadIniText(iniSection(), QStringLiteral("Hinhthucthanhtoan"), QStringLiteral("Tiền mặt"),
                                                  modUniAbc::Stored::TCVN3));
    cboLoaiphieu->setListIndex(-1);
    // With automatic numbering the cashier picks a type and chooseReceiptType() fills in the
    // number, so number and date are locked. Without it both are typed and the type box is locked.
    txtSophieu->setEnabled(!m_autoNumber);
    txtNgaynop->setEnabled(!m_autoNumber);
    cboLoaiphieu->setEnabled(m_autoNumber);
    cmdSave->setEnabled(true);
    cmdDel->setEnabled(false);
}

void PaymentEntry::showPayment(const modHocphi::Payment &p)
{
    m_shown = p;
    txtSotien->setText(FormatSo(p.sotien));
    const bool typed = p.maLPT.isEmpty();
    // The receipt of a stored payment is handed out: its type and number stay.
    txtSophieu->setEnabled(false);
    txtNgaynop->setEnabled(typed);
    cboLoaiphieu->setEnabled(false);
    // The number and date are written after this, so a number that a change of type might put into
    // txtSophieu does not stay. A payment without a type shows none and keeps its date editable.
    cboLoaiphieu->setListIndex(typed ? -1 : cboLoaiphieu->FindItem(p.maLPT, bmTxCombo::bmSItemText));
    txtSophieu->setText(QString::number(p.soCT));
    txtNgaynop->setText(p.ngaynop.toString(QStringLiteral("dd/MM/yyyy")));
    txtThue->setText(QString::number(p.thue));
    txtSotienthu->setText(FormatSo(p.sotienthu()));
    txtLydo->setText(p.lydo);
    txtGhichu->setText(p.ghichu);
    txtHinhthuc->setText(p.hinhthuc);
    setOwnerButtons(p.maUser);
}

// Saving and deleting are open only to the user named in the payment, compared without regard to
// case.
void PaymentEntry::setOwnerButtons(const QString &maUser)
{
    const bool own = maUser.compare(gMaUser, Qt::CaseInsensitive) == 0;
    cmdSave->setEnabled(own);
    cmdDel->setEnabled(own);
}

// The new number is asked for by receipt type and year, so a valid date is needed first. Without
// one the choice of type is taken back and the focus goes to the date.
void PaymentEntry::chooseReceiptType()
{
    const QDate d = QDate::fromString(txtNgaynop->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) {
        modMessage::MsgWarning(QStringLiteral("Ngày nộp không hợp lệ."));
        cboLoaiphieu->setListIndex(-1);
        txtNgaynop->setFocus();
        return;
    }
    txtSophieu->setText(QString::number(modHocphi::SoPhieuthuMoi(cboLoaiphieu->SelItemText(), d.year())));
}

// The first check that fails warns, moves the focus to its box if that is enabled, and ends with
// no payment. The student is the one held in m_maSV and m_person. maHK, lan and maUser are not
// filled in here.
std::optional<modHocphi::Payment> PaymentEntry::paymentFromFields()
{
    const auto fail = [](const QString &text, QWidget *focus) -> std::optional<modHocphi::Payment> {
        modMessage::MsgWarning(text);
        if (focus && focus->isEnabled())
            focus->setFocus();
        return std::nullopt;
    };
    if (cboLoaiphieu->isEnabled() && cboLoaiphieu->ListIndex() < 0)
        return fail(QStringLiteral("Chưa chọn loại phiếu thu."), cboLoaiphieu);
    bool ok = false;
    // toLongLong() takes the whole text or nothing: 12a, 1.500 and an empty box all fail.
    const qint64 soCT = txtSophieu->text().trimmed().toLongLong(&ok);
    if (!ok)
        return fail(QStringLiteral("Số phiếu thu không hợp lệ."), txtSophieu);
    const QDate day = QDate::fromString(txtNgaynop->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!day.isValid())
        return fail(QStringLiteral("Ngày nộp không hợp lệ."), txtNgaynop);
    // Whole dong: "1.500" is one thousand five hundred, "1,5" no amount at all.
    const std::optional<qint64> amount = modGlobal::DocTien(txtSotien->text());
    if (!amount || *amount <= 0)
        return fail(QStringLiteral("Số tiền không hợp lệ."), txtSotien);
    const std::optional<qint64> rate = modGlobal::DocTien(txtThue->text());
    if (!rate || *rate > kThueToida)
        return fail(QStringLiteral("Thuế suất không hợp lệ."), txtThue);
    // A box set by program emits no textEdited, so the sum shown is brought up to date here.
    TinhSotienthu();
    modHocphi::Payment p;
    p.maSV = m_maSV;
    p.person = m_person;
    p.soCT = soCT;
    // A locked type box gives an empty maLPT. It is locked without automatic numbering and also
    // while a stored payment is shown.
    p.maLPT = cboLoaiphieu->isEnabled() ? cboLoaiphieu->SelItemText() : QString();
    p.ngaynop = day;
    p.sotien = *amount;
    p.thue = int(*rate);
    p.lydo = txtLydo->text().trimmed();
    p.ghichu = txtGhichu->text().trimmed();
    p.hinhthuc = txtHinhthuc->text().trimmed();
    return p;
}

// The lambda captures nothing and builds its text from the payment it is handed, so it does not
// depend on the dialog still being open. The text runs: student, reason, sum collected, receipt
// number.
modHocphi::PaymentLog PaymentEntry::logFor(const QString &cuaso, const QString &action) const
{
    return {cuaso, action, [](const modHocphi::Payment &p) {
                return GetSVHienthi(p.maSV) + QStringLiteral(" - ") + p.lydo + QStringLiteral(" - ") + FormatSo(p.sotienthu())
                       + QStringLiteral(" - ") + QString::number(p.soCT);
            }};
}

void PaymentEntry::printReceipt(const modHocphi::Payment &p, bool copy, const QString &loaiphi)
{
    if (m_printMode == 0)
        return;
    // Mode 1 sets both flags and mode 2 only innoidung. Another value than 0 sets neither, yet the
    // print call is still made.
    const bool inmau = m_printMode == 1;
    const bool innoidung = m_printMode == 1 || m_printMode == 2;
    const QString soCT = QString::number(p.soCT);
    try {
        switch (profile().MauPhieuthu) {
        case 1:
            modHocphi::InPhieuthu153(loaiphi, p.hinhthuc, soCT, p.ngaynop, p.maSV, p.lydo, p.sotienthu(), copy, inmau,
                                     innoidung);
            break;
        case 2:
            // Takes neither flag, and names the payment by student, maHK and lan.
            // paymentFromFields() leaves the last two unset, so they have to be filled in before a
            // new payment is printed this way.
            modHocphi::InPhieuthuGTGT(p.maSV, p.maHK, p.lan, copy);
            break;
        default:
            modHocphi::InPhieuthu(soCT, p.ngaynop, p.maSV, p.lydo, p.sotienthu(), copy, inmau, innoidung);
            break;
        }
    } catch (const db::DbError &e) {
        // The payment is stored; only its receipt failed.
        modMessage::MsgWarning(e.text());
    }
}

void PaymentEntry::SetBusy(bool idle)
{
    // The parameter is the idle state: SetBusy(false) shows the busy pointer and SetBusy(true)
    // takes it away.
    listwin::ShowBusyPointer(!idle);
}

void PaymentEntry::cmdNew_Click()
{
    // Blocked so that dropping the selected payment does not set off a RowChange handler, which
    // could fill the boxes again.
    GridLN->blockSignals(true);
    GridLN->setRow(0);
    GridLN->blockSignals(false);
    XoaTrang();
    if (txtSophieu->isEnabled())
        txtSophieu->setFocus();
    else
        cboLoaiphieu->setFocus();
    cmdSave->setEnabled(true);
    m_new = true;
}

void PaymentEntry::cmdExit_Click()
{
    // Cleared so that the next LoadDSSV() does not start with this student again.
    gMaSVThu.clear();
    modDeclares::WriteIniOrWarn(iniSection(), QStringLiteral("Timtheo"),
                                QString::number(optTheo[0]->isChecked() ? 0 : optTheo[1]->isChecked() ? 1 : 2),
                                QStringLiteral("Cách tìm chưa được nhớ cho lần sau."));
    accept();
}
