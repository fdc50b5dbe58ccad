// The two payment windows as a cashier uses them: a day of tuition payments
// (two payments, a change, a deletion that renumbers) with the allocation
// over the sections after each step and the receipt numbers, the checks of
// the amount, the owner rule, and the other fees sharing one numbering.
#include "FeesDb.h"
#include "MessageBoxes.h"

#include "feewindows/frmThuHocphi.h"
#include "feewindows/frmThuKhoankhac.h"
#include "fees/modHocphi.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDeclares.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QPushButton>

using namespace feestest;

namespace {

const QString kSV = QStringLiteral("C23CNT01_001");
const QString kA = QStringLiteral("231CNT0101AA"), kB = QStringLiteral("231CNT0102BB");

void ini(const char *section, const char *key, const QString &value)
{
    modDeclares::WriteIni(QLatin1String(section), QLatin1String(key), value);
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

TEST_P(PaymentWindows, AmountIsReadOnceAndMustBeAboveZero)
{
    ini("OPTION", "Sophieuthutudong", QStringLiteral("0"));
    const struct {
        const char *typed;
        qint64 stored; // 0: refused
    } cases[] = {{"0", 0}, {"abc", 0}, {"-5", 0}, {"0.4", 0}, {"1,500,000", 1500000}, {"250000.5", 250000}};
    auto w = open();
    for (const auto &c : cases) {
        Boxes boxes;
        conn().exec(QStringLiteral("DELETE FROM Hocphi"));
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

TEST_P(PaymentWindows, AnotherAccountsPaymentCannotBeChangedOrDeleted)
{
    row("Users", {{"MaUser", QStringLiteral("khac")}, {"Name", QStringLiteral("Người khác")}, {"Quantri", 0}});
    pay(kSV, QStringLiteral("231"), 700000);
    conn().exec(QStringLiteral("UPDATE Hocphi SET MaUser = 'khac'"));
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

TEST_P(PaymentWindows, SearchFindsByPrefixWithoutChoosing)
{
    student(QStringLiteral("C23CNT01_002"), QStringLiteral("nguyễn thị"), QStringLiteral("Bình"));
    student(QStringLiteral("C23CNT01_003"), QStringLiteral("Trần Ngọc"), QStringLiteral("Chi"));
    conn().exec(QStringLiteral("UPDATE Sinhvien SET Tinhtrang = 0, Maso = substr(MaSV, 10, 3)"));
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
