// The two payment windows as a cashier uses them: a day of tuition payments
// (two payments, a change, a deletion that renumbers) with the allocation
// over the sections after each step and the receipt numbers, the checks of
// the amount, the owner rule, and the other fees sharing one numbering.
#include "FeesDb.h"
#include "MessageBoxes.h"

#include "feewindows/frmThuHocphi.h"
#include "feewindows/frmThuKhoankhac.h"
#include "fees/modHocphi.h"
#include "reports/Layout.h"
#include "reports/frmPrev.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDeclares.h"
#include "testkit/Refusal.h"
#include "testkit/Tools.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QRadioButton>
#include <QPushButton>

using namespace feestest;

namespace {

const QString kSV = QStringLiteral("C23CNT01_001");
const QString kA = QStringLiteral("231CNT0101AA"), kB = QStringLiteral("231CNT0102BB");

void ini(const char *section, const char *key, const QString &value)
{
    testkit::setIni(QLatin1String(section), QLatin1String(key), value);
}

// Runs the action, closing each receipt preview it opens and keeping the
// texts printed on it.
QStringList printed(const std::function<void()> &action)
{
    QStringList texts;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *preview = qobject_cast<frmPrev2 *>(top);
            if (!preview || !preview->isVisible())
                continue;
            for (const report::Page &page : preview->ARV->pages())
                for (const report::PlacedControl &pc : report::placedControls(page))
                    if (pc.control->type() == report::ControlType::Label)
                        texts << static_cast<const report::Label *>(pc.control)->caption;
            preview->reject();
        }
    });
    closer.start();
    action();
    return texts;
}

class PaymentWindows : public FeesDb {
protected:
    void SetUp() override
    {
        FeesDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        student(kSV);
        row("Hocphan", {{"MaHP", QStringLiteral("0101")}, {"Hocphan", QStringLiteral("Toán cao cấp")}});
        for (const QString &s : {kA, kB})
            row("LopHP", {{"MaLHP", s}, {"MaHK", QStringLiteral("231")}, {"MaHP", QStringLiteral("0101")},
                          {"Tenlop", s.right(2)}, {"Tonghocphi", s == kA ? 2000000 : 1000000}});
        enrol(kSV, kA, 2000000, 0, 1, QDateTime(QDate(2023, 8, 1), QTime(8, 0)));
        enrol(kSV, kB, 1000000, 0, 2, QDateTime(QDate(2023, 8, 2), QTime(8, 0)));
        row("Loaiphieuthu", {{"MaLPT", QStringLiteral("Q1")}, {"Loaiphieuthu", QStringLiteral("Quầy 1")}});
        ini("OPTION", "Inphieuthu", QStringLiteral("0"));
        ini("OPTION", "Sophieuthutudong", QStringLiteral("1"));
        ini("PHIEUTHU", "Q1_2023", QStringLiteral("100"));
        gMaSVThu = kSV;
    }

    // The window on the student's term, with the receipt type chosen.
    std::unique_ptr<frmThuHocphi> open()
    {
        auto w = std::make_unique<frmThuHocphi>();
        w->cboHocky->setListIndex(w->cboHocky->FindItem(QStringLiteral("231"), bmTxCombo::bmSItemText));
        w->cboHocky_Click();
        return w;
    }

    static void typePayment(frmThuHocphi &w, const QString &amount)
    {
        w.txtNgaynop->setText(QStringLiteral("05/09/2023"));
        w.cboLoaiphieu->setListIndex(w.cboLoaiphieu->FindItem(QStringLiteral("Q1"), bmTxCombo::bmSItemText));
        emit w.cboLoaiphieu->Click(); // the number of the type's numbering
        w.txtSotien->setText(amount);
        w.TinhSotienthu();
    }

    QVector<QVector<qint64>> payments()
    {
        QVector<QVector<qint64>> out;
        const db::Recordset rs = conn().query(QStringLiteral("SELECT Lan, SoCT, Sotien FROM Hocphi WHERE MaSV = ? ORDER BY Lan"), {kSV});
        for (int r = 0; r < rs.rowCount(); ++r)
            out.append({rs.at(r, 0).toLongLong(), rs.at(r, 1).toLongLong(), rs.at(r, 2).toLongLong()});
        return out;
    }
};

TEST_P(PaymentWindows, CashiersDay)
{
    Boxes boxes;
    boxes.answer = controls::AnsYes;
    auto w = open();
    ASSERT_EQ(w->currentStudent(), kSV);
    EXPECT_EQ(w->txtSotien->text(), QStringLiteral("3,000,000"));
    EXPECT_EQ(w->txtLydo->text(), QStringLiteral("Học phí Hk1 2023-2024"));

    // A part payment carries its number in the reason.
    typePayment(*w, QStringLiteral("1,000,000"));
    EXPECT_EQ(w->LydoMacdinh(), QStringLiteral("Học phí Hk1 2023-2024 (lần 1)"));
    w->cmdSave_Click();
    EXPECT_EQ(payments(), (QVector<QVector<qint64>>{{1, 100, 1000000}}));
    EXPECT_EQ(held(kSV, kA), 1000000);
    EXPECT_EQ(held(kSV, kB), 0);
    EXPECT_EQ(w->txtSotien->text(), QStringLiteral("2,000,000"));

    w->cmdNew_Click();
    typePayment(*w, QStringLiteral("1,500,000"));
    w->cmdSave_Click();
    EXPECT_EQ(payments(), (QVector<QVector<qint64>>{{1, 100, 1000000}, {2, 101, 1500000}}));
    EXPECT_EQ(held(kSV, kA), 2000000);
    EXPECT_EQ(held(kSV, kB), 500000);

    // Changing the first payment keeps its receipt number.
    w->GridLN->setRow(1);
    w->HienthiLannop(1);
    EXPECT_TRUE(w->cmdSave->isEnabled());
    w->txtSotien->setText(QStringLiteral("500,000"));
    w->cmdSave_Click();
    EXPECT_EQ(payments(), (QVector<QVector<qint64>>{{1, 100, 500000}, {2, 101, 1500000}}));
    EXPECT_EQ(held(kSV, kA), 2000000);
    EXPECT_EQ(held(kSV, kB), 0);

    // Deleting it numbers the other one 1.
    w->GridLN->setRow(1);
    w->HienthiLannop(1);
    w->cmdDel_Click();
    EXPECT_EQ(payments(), (QVector<QVector<qint64>>{{1, 101, 1500000}}));
    EXPECT_EQ(held(kSV, kA), 1500000);
    EXPECT_EQ(held(kSV, kB), 0);
    EXPECT_EQ(w->GridLN->Rows(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Cuaso = ?"), {QStringLiteral("Thu học phí")}), 4);
}

TEST_P(PaymentWindows, AStaleWindowCannotRewriteAPaymentChangedOnAnotherWorkstation)
{
    Boxes boxes;
    boxes.answer = controls::AnsYes;
    auto a = open();
    typePayment(*a, QStringLiteral("1,000,000"));
    a->cmdSave_Click();
    // Two workstations of the cashier show the payment.
    auto b = open();
    for (frmThuHocphi *w : {a.get(), b.get()}) {
        w->GridLN->setRow(1);
        w->HienthiLannop(1);
    }
    a->txtSotien->setText(QStringLiteral("800,000"));
    a->cmdSave_Click();
    b->txtSotien->setText(QStringLiteral("600,000"));
    b->cmdSave_Click();
    EXPECT_TRUE(boxes.texts.last().contains(QStringLiteral("Nguyễn Văn An")) && boxes.texts.last().contains(QStringLiteral("máy khác")))
        << boxes.texts.last().toStdString();
    EXPECT_EQ(payments(), (QVector<QVector<qint64>>{{1, 100, 800000}}));
    // Shown again, it is B's to change.
    b->GridLN->setRow(1);
    b->HienthiLannop(1);
    b->txtSotien->setText(QStringLiteral("600,000"));
    b->cmdSave_Click();
    EXPECT_EQ(payments(), (QVector<QVector<qint64>>{{1, 100, 600000}}));
}

// Two workstations show the student's sections in payment order; what one
// changes (the order, or the enrolment itself) makes the other's stale order
// refused with nothing written, until it loads the list again.
TEST_P(PaymentWindows, AStaleSectionOrderIsRefusedAndTheOtherWorkstationsStays)
{
    const QString kC = QStringLiteral("231CNT0103CC");
    row("LopHP", {{"MaLHP", kC}, {"MaHK", QStringLiteral("231")}, {"MaHP", QStringLiteral("0101")}, {"Tenlop", QStringLiteral("CC")},
                  {"Tonghocphi", 500000}});
    const auto orders = [this] {
        QStringList out;
        const db::Recordset rs = conn().query(QStringLiteral("SELECT MaLHP, TTHP FROM SinhvienLopHP WHERE MaSV = ? ORDER BY MaLHP"), {kSV});
        for (int r = 0; r < rs.rowCount(); ++r)
            out << rs.at(r, 0).toString().right(2) + QLatin1Char('=') + rs.at(r, 1).toString();
        return out;
    };
    const auto moveUp = [](frmThuHocphi &w, int row) {
        w.GridLHP->setRow(row);
        w.cmdPrev_Click();
    };
    const struct {
        const char *elsewhere;
        std::function<void(frmThuHocphi &)> change;
        QStringList stored;   // after the stale save was refused
        int movedAfterReload; // the row B moves up once it has loaded again
        QStringList reordered;
    } cases[] = {
        {"CC moved first",
         [&](frmThuHocphi &a) {
             moveUp(a, 3);
             moveUp(a, 2);
             a.cmdTTHP_Click();
         },
         {"AA=2", "BB=3", "CC=1"},
         3,
         {"AA=3", "BB=2", "CC=1"}},
        {"BB dropped",
         [&](frmThuHocphi &) { testkit::seeded(conn(), QStringLiteral("DELETE FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?"), {kSV, kB}); },
         {"AA=1", "CC=3"},
         2,
         {"AA=2", "CC=1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.elsewhere);
        testkit::seeded(conn(), QStringLiteral("DELETE FROM SinhvienLopHP WHERE MaSV = ?"), {kSV});
        enrol(kSV, kA, 2000000, 0, 1, QDateTime(QDate(2023, 8, 1), QTime(8, 0)));
        enrol(kSV, kB, 1000000, 0, 2, QDateTime(QDate(2023, 8, 2), QTime(8, 0)));
        enrol(kSV, kC, 500000, 0, 3, QDateTime(QDate(2023, 8, 3), QTime(8, 0)));
        Boxes boxes;
        boxes.answer = controls::AnsYes;
        auto a = open();
        auto b = open();
        c.change(*a);
        // B puts BB first over the list it loaded.
        moveUp(*b, 2);
        b->cmdTTHP_Click();
        ASSERT_FALSE(boxes.texts.isEmpty());
        EXPECT_TRUE(boxes.texts.last().contains(QStringLiteral("BB")) && boxes.texts.last().contains(QStringLiteral("máy khác")))
            << boxes.texts.last().toStdString();
        EXPECT_EQ(orders(), c.stored);
        // Loaded again, B's order is saved.
        b->LoadLHP();
        moveUp(*b, c.movedAfterReload);
        b->cmdTTHP_Click();
        EXPECT_EQ(orders(), c.reordered);
    }
}

TEST_P(PaymentWindows, AmountIsReadOnceAndMustBeAboveZero)
{
    ini("OPTION", "Sophieuthutudong", QStringLiteral("0"));
    const struct {
        const char *typed;
        qint64 stored; // 0: refused
    } cases[] = {{"0", 0},
                 {"abc", 0},
                 {"-5", 0},
                 {"0.4", 0},
                 {"1,500,000", 1500000},
                 {"250000.5", 0},   // whole dong: no decimal part
                 {"1,5", 0},
                 {"1.500", 1500},   // "." groups thousands as well
                 {"1.500.000", 1500000},
                 {" 2 500 000 ", 2500000},
                 {"12,34", 0},      // not a group of three
                 {"1000000000000000", 0}}; // past the cap
    auto w = open();
    for (const auto &c : cases) {
        Boxes boxes;
        testkit::seeded(conn(), QStringLiteral("DELETE FROM Hocphi"));
        w->cmdNew_Click();
        w->txtSophieu->setText(QStringLiteral("7"));
        w->txtNgaynop->setText(QStringLiteral("05/09/2023"));
        w->txtSotien->setText(QLatin1String(c.typed));
        w->cmdSave_Click();
        const qint64 stored = count(QStringLiteral("SELECT COALESCE(SUM(Sotien), 0) FROM Hocphi"));
        EXPECT_EQ(stored, c.stored) << c.typed;
        EXPECT_EQ(boxes.texts.contains(QStringLiteral("Số tiền không hợp lệ.")), c.stored == 0) << c.typed;
    }
}

TEST_P(PaymentWindows, StoredPaymentPrintsItsStoredReceiptNumber)
{
    ini("OPTION", "Inphieuthu", QStringLiteral("1")); // the plain receipt of the default profile
    Boxes boxes;
    auto w = open();
    typePayment(*w, QStringLiteral("1,000,000"));
    QStringList texts = printed([&] { w->cmdSave_Click(); });
    EXPECT_TRUE(texts.contains(QStringLiteral("Số : 000100"))) << texts.join(QLatin1Char('|')).toStdString();

    // Choosing the stored payment: its receipt type and number are shown, not offered.
    w->GridLN->setRow(1);
    w->HienthiLannop(1);
    EXPECT_EQ(w->txtSophieu->text(), QStringLiteral("100"));
    EXPECT_FALSE(w->txtSophieu->isEnabled());
    EXPECT_FALSE(w->cboLoaiphieu->isEnabled());
    // Even a type chosen again by code draws no number into the printed receipt.
    w->cboLoaiphieu->setListIndex(w->cboLoaiphieu->FindItem(QStringLiteral("Q1"), bmTxCombo::bmSItemText));
    emit w->cboLoaiphieu->Click();
    w->txtSotien->setText(QStringLiteral("900,000"));
    texts = printed([&] { w->cmdSave_Click(); });
    EXPECT_TRUE(texts.contains(QStringLiteral("Số : 000100"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Số : 000101")));
    EXPECT_TRUE(texts.contains(QStringLiteral("900,000")));
    EXPECT_EQ(payments(), (QVector<QVector<qint64>>{{1, 100, 900000}}));

    // 101 is still the next number, given once.
    w->cmdNew_Click();
    typePayment(*w, QStringLiteral("100,000"));
    printed([&] { w->cmdSave_Click(); });
    EXPECT_EQ(payments(), (QVector<QVector<qint64>>{{1, 100, 900000}, {2, 101, 100000}}));
}

TEST_P(PaymentWindows, AnotherAccountsPaymentCannotBeChangedOrDeleted)
{
    row("Users", {{"MaUser", QStringLiteral("khac")}, {"Name", QStringLiteral("Người khác")}, {"Quantri", 0}});
    pay(kSV, QStringLiteral("231"), 700000);
    testkit::seeded(conn(), QStringLiteral("UPDATE Hocphi SET MaUser = 'khac'"));
    Boxes boxes;
    boxes.answer = controls::AnsYes;
    auto w = open();
    ASSERT_EQ(w->GridLN->Rows(), 1);
    w->GridLN->setRow(1);
    w->HienthiLannop(1);
    EXPECT_FALSE(w->cmdSave->isEnabled());
    EXPECT_FALSE(w->cmdDel->isEnabled());
    // Even when the buttons are bypassed, the write refuses.
    w->txtSotien->setText(QStringLiteral("1"));
    w->cmdSave_Click();
    w->cmdDel_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT Sotien FROM Hocphi WHERE MaSV = ? AND Lan = 1"), {kSV}), 700000);
    EXPECT_EQ(boxes.texts.count(QStringLiteral("Chỉ người đã thu khoản này mới được sửa hoặc xóa nó.")), 2);
}

TEST_P(PaymentWindows, OtherFeesShareOneNumbering)
{
    ini("OPTION", "Sophieuthutudong", QStringLiteral("0"));
    row("Khoanthu", {{"MaKT", QStringLiteral("KTX")}, {"Khoanthu", QStringLiteral("Phí ký túc xá")}});
    row("Khoanthu", {{"MaKT", QStringLiteral("BHYT")}, {"Khoanthu", QStringLiteral("Bảo hiểm y tế")}});
    Boxes boxes;
    boxes.answer = controls::AnsYes;
    frmThuKhoankhac w;
    ASSERT_EQ(w.currentStudent(), kSV);
    EXPECT_TRUE(w.newMode());
    int n = 0;
    for (const char *item : {"KTX", "BHYT"}) {
        w.cboKhoanthu->setListIndex(w.cboKhoanthu->FindItem(QLatin1String(item), bmTxCombo::bmSItemText));
        w.cboKhoanthu_Click();
        if (n == 0) {
            EXPECT_EQ(w.txtLydo->text(), QStringLiteral("Phí ký túc xá")); // never saved: the item's name
        }
        w.txtSophieu->setText(QString::number(10 + n++));
        w.txtNgaynop->setText(QStringLiteral("0%1/09/2023").arg(n));
        w.txtSotien->setText(QStringLiteral("50,000"));
        w.cmdSave_Click();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hocphi WHERE MaHK = '000' AND ((MaKT = 'KTX' AND Lan = 1) OR "
                                   "(MaKT = 'BHYT' AND Lan = 2))")),
              2);
    // The amount last saved for an item is proposed again.
    w.cboKhoanthu->setListIndex(w.cboKhoanthu->FindItem(QStringLiteral("KTX"), bmTxCombo::bmSItemText));
    w.cboKhoanthu_Click();
    EXPECT_EQ(w.txtSotien->text(), QStringLiteral("50,000"));

    ASSERT_EQ(w.GridLN->Rows(), 2);
    w.GridLN->setRow(1);
    w.HienthiLannop(1);
    w.cmdDel_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT Lan FROM Hocphi WHERE MaHK = '000' AND MaKT = 'BHYT'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hocphi")), 1);
}

// The other-fee window keeps the data in step as the tuition window does: a
// tuition payment taken there is spread over the enrolments at once (else
// they show it owed until some later run), a deleted payment frees its
// collection-list line (else the line counts as posted for ever), and a tax
// rate that is no rate is refused.
TEST_P(PaymentWindows, OtherFeeWindowKeepsTuitionAndListsInStep)
{
    ini("OPTION", "Sophieuthutudong", QStringLiteral("0"));
    row("Khoanthu", {{"MaKT", QStringLiteral("555")}, {"Khoanthu", QStringLiteral("Học phí")}});
    Boxes boxes;
    boxes.answer = controls::AnsYes;
    frmThuKhoankhac w;
    w.cboKhoanthu->setListIndex(w.cboKhoanthu->FindItem(QStringLiteral("555"), bmTxCombo::bmSItemText));
    w.cboKhoanthu_Click();
    w.txtSophieu->setText(QStringLiteral("9"));
    w.txtNgaynop->setText(QStringLiteral("05/09/2023"));
    w.txtSotien->setText(QStringLiteral("2,500,000"));
    w.txtThue->setText(QStringLiteral("-10"));
    w.cmdSave_Click();
    EXPECT_TRUE(boxes.texts.contains(QStringLiteral("Thuế suất không hợp lệ.")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hocphi")), 0);
    w.txtThue->setText(QStringLiteral("0"));
    w.cmdSave_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hocphi WHERE MaHK = '000' AND MaKT = '555'")), 1);
    EXPECT_EQ(held(kSV, kA), 2000000);
    EXPECT_EQ(held(kSV, kB), 500000);

    // Posted from a collection line: deleting the payment frees the line.
    row("DanhsachthuCT", {{"Capnhat", 1}});
    testkit::seeded(conn(), QStringLiteral("UPDATE Hocphi SET IDDST = (SELECT MAX(IDDST) FROM DanhsachthuCT)"));
    ASSERT_EQ(w.GridLN->Rows(), 1);
    w.GridLN->setRow(1);
    w.HienthiLannop(1);
    w.cmdDel_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hocphi")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT Capnhat FROM DanhsachthuCT")), 0);
    EXPECT_EQ(held(kSV, kA), 0);
}

// Codes are given again at once: the windows showed An; he left and another
// student took his code. A payment taken for him, or the Delete of one he
// had, is refused naming him and nothing is written; "Nạp lại" reads the
// students again and chooses no one, so nobody else's payments appear
// under his name.
TEST_P(PaymentWindows, APaymentForAStudentWhoseCodeAnotherTookIsRefused)
{
    const QString kTaker = QStringLiteral("C23CNT01_003");
    student(kTaker, QStringLiteral("Trần Thị"), QStringLiteral("Bình"));
    row("Khoanthu", {{"MaKT", QStringLiteral("KTX")}, {"Khoanthu", QStringLiteral("Phí ký túc xá")}});
    pay(kSV, QStringLiteral("000"), 300000, QStringLiteral("KTX"));
    const auto stored = [this] {
        return count(QStringLiteral("SELECT count(*) FROM Hocphi")) * 1000 + count(QStringLiteral("SELECT count(*) FROM Nhatky"));
    };
    Boxes boxes;
    boxes.answer = controls::AnsYes;
    auto tuition = open();
    typePayment(*tuition, QStringLiteral("1,000,000"));
    frmThuKhoankhac other;
    ASSERT_EQ(other.GridLN->Rows(), 1);
    other.GridLN->setRow(1);
    other.HienthiLannop(1);
    passCode(kSV, kTaker);
    const qint64 before = stored();

    const auto lastBox = [&boxes] { return boxes.texts.isEmpty() ? QString() : boxes.texts.last(); };
    tuition->cmdSave_Click();
    EXPECT_TRUE(testkit::isRefusal(lastBox(), QStringLiteral("Nguyễn Văn An")));
    other.cmdDel_Click();
    EXPECT_TRUE(testkit::isRefusal(lastBox(), QStringLiteral("Nguyễn Văn An"), QStringLiteral("Chưa xóa lần nộp nào.")));
    EXPECT_FALSE(boxes.texts.join(QLatin1Char('|')).contains(QStringLiteral("Bình")));
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(held(QStringLiteral("C23CNT01_999"), kA), 0); // An's enrolment, under the code he moved to
    for (PaymentEntry *w : std::initializer_list<PaymentEntry *>{tuition.get(), &other}) {
        EXPECT_TRUE(w->currentStudent().isEmpty());
        EXPECT_EQ(w->GridLN->Rows(), 0);
    }
    EXPECT_EQ(tuition->GridLHP->Rows(), 0);
}

TEST_P(PaymentWindows, SearchFindsByPrefixWithoutChoosing)
{
    student(QStringLiteral("C23CNT01_002"), QStringLiteral("nguyễn thị"), QStringLiteral("Bình"));
    student(QStringLiteral("C23CNT01_003"), QStringLiteral("Trần Ngọc"), QStringLiteral("Chi"));
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Tinhtrang = 0, Maso = substr(MaSV, 10, 3)"));
    gTinhtrangHienthi = QStringLiteral("0");
    gMaSVThu.clear();
    frmThuHocphi w;
    const struct {
        int mode;
        const char *text;
        int found;
    } cases[] = {{1, "ng", 2}, {1, "NGUYỄN VĂN", 1}, {0, "00", 3}, {2, "cntt", 3}, {1, "", 0}, {1, "Ngọc", 0}};
    for (const auto &c : cases) {
        w.optTheo[c.mode]->setChecked(true);
        w.txtNoidung->setText(QString::fromUtf8(c.text));
        w.TimSV();
        EXPECT_EQ(w.GridSV->Rows(), c.found) << c.mode << " " << c.text;
        EXPECT_TRUE(w.currentStudent().isEmpty()) << c.text;
    }
}

CAD_DB_TEST(PaymentWindows);

} // namespace
