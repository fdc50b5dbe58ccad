// Payments and receipt numbers: numbering by start, year and type, the
// writes with their allocation and log entry. Several workstations at once:
// tests/concurrency.
#include "FeesDb.h"

#include "fees/Payments.h"
#include "fees/modHocphi.h"
#include "shared/StaleRefusal.h"
#include "shared/Globals.h"
#include "shared/modDeclares.h"
#include "testkit/Refusal.h"
#include "testkit/Tools.h"

#include <QSet>

using namespace feestest;
using namespace modHocphi;

namespace {

const QString kPayer = QStringLiteral("C23CNT01_001");

PaymentLog logOf(const QString &action)
{
    return {QStringLiteral("Thu học phí"), action,
            [](const Payment &p) { return QStringLiteral("%1 - %2 - %3").arg(p.maSV).arg(p.sotienthu()).arg(p.soCT); }};
}

Payment payment(const QString &maSV, const QString &maHK, const QString &maKT, qint64 amount, const QString &maLPT,
                const QDate &day)
{
    Payment p;
    p.maSV = maSV;
    p.person = shownStudent(maSV);
    p.maHK = maHK;
    p.maKT = maKT;
    p.sotien = amount;
    p.maLPT = maLPT;
    p.ngaynop = day;
    p.lydo = QStringLiteral("Nộp học phí");
    return p;
}

class Payments : public FeesDb {
protected:
    void SetUp() override
    {
        FeesDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        student(kPayer);
        student(QStringLiteral("C23CNT01_002"));
    }
};

TEST_P(Payments, NumbersRunByTypeAndYearFromTheirStart)
{
    testkit::setIni(QStringLiteral("PHIEUTHU"), QStringLiteral("NA_2031"), QStringLiteral("500"));
    const QDate y31(2031, 3, 1), y32(2032, 1, 2);
    const struct {
        const char *type;
        QDate day;
        qint64 number;
    } rows[] = {
        {"NA", y31, 500},          // the start number of the settings
        {"NA", y31, 501},          // highest + 1
        {"NB", y31, 1},            // another type: its own numbering, start 1 when not set
        {"NA", y32, 1},            // a new year starts again
        {"NA", y31.addDays(90), 502},
        {"NB", y31, 2},
    };
    for (const auto &r : rows) {
        const QString type = QLatin1String(r.type);
        EXPECT_EQ(SoPhieuthuMoi(type, r.day.year()), r.number) << r.type << " " << r.day.year();
        const Payment p = addPayment(payment(kPayer, QStringLiteral("000"), QStringLiteral("KTX"), 1500000, type, r.day),
                                     logOf(QStringLiteral("Thu mới")));
        EXPECT_EQ(p.soCT, r.number) << r.type << " " << r.day.year();
    }
    // A number typed by hand belongs to no numbering and may repeat one.
    Payment typed = payment(kPayer, QStringLiteral("000"), QStringLiteral("KTX"), 10000, {}, y31);
    typed.soCT = 500;
    EXPECT_EQ(addPayment(typed, logOf(QStringLiteral("Thu mới"))).soCT, 500);
    EXPECT_EQ(SoPhieuthuMoi(QStringLiteral("NA"), 2031), 503);
    // Lan counts the student's payments of the term over every fee item.
    EXPECT_EQ(count(QStringLiteral("SELECT MAX(Lan) FROM Hocphi WHERE MaSV = ? AND MaHK = '000'"), {kPayer}), 7);
    // Receipt numbers have no 16-bit ceiling.
    testkit::setIni(QStringLiteral("PHIEUTHU"), QStringLiteral("NC_2031"), QStringLiteral("40000"));
    EXPECT_EQ(addPayment(payment(kPayer, QStringLiteral("000"), QStringLiteral("KTX"), 1, QStringLiteral("NC"), y31),
                         logOf(QStringLiteral("Thu mới")))
                  .soCT,
              40000);
}

TEST_P(Payments, SaveAllocatesAndLogsInOneTransactionAndOnlyTheOwnerChangesIt)
{
    section(QStringLiteral("231CDM000101"), 0);
    enrol(kPayer, QStringLiteral("231CDM000101"), 1000000, 0);
    Payment p = payment(kPayer, QStringLiteral("231"), MaKTHocphi, 600000, QStringLiteral("HP"), QDate(2023, 9, 5));
    p.thue = 10;
    p = addPayment(p, logOf(QStringLiteral("Thu mới")));
    EXPECT_EQ(p.lan, 1);
    EXPECT_EQ(held(kPayer, QStringLiteral("231CDM000101")), 600000);
    EXPECT_EQ(count(QStringLiteral("SELECT Sotienthu FROM Hocphi WHERE MaSV = ? AND Lan = 1"), {kPayer}), 660000);
    EXPECT_EQ(value(QStringLiteral("SELECT Ghichu FROM Nhatky")).toString(), QStringLiteral("%1 - 660000 - 1").arg(kPayer));
    Payment second = addPayment(payment(kPayer, QStringLiteral("231"), MaKTHocphi, 300000, QStringLiteral("HP"), QDate(2023, 9, 6)),
                                logOf(QStringLiteral("Thu mới")));
    EXPECT_EQ(second.lan, 2);
    EXPECT_EQ(second.soCT, 2);

    // Another account may neither change nor delete them.
    const QString me = gMaUser;
    gMaUser = QStringLiteral("khach");
    p.sotien = 1;
    EXPECT_THROW(updatePayment(p, logOf(QStringLiteral("Sửa thông tin"))), db::DbError);
    EXPECT_THROW(deletePayment(shownStudent(kPayer), p.id, logOf(QStringLiteral("Xóa"))), db::DbError);
    gMaUser = me;
    EXPECT_EQ(count(QStringLiteral("SELECT Sotien FROM Hocphi WHERE MaSV = ? AND Lan = 1"), {kPayer}), 600000);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), 2);

    // The owner lowers the first; the allocation follows; the receipt's type
    // and number stay, and the payment handed back for its receipt is the stored one.
    p.sotien = 100000;
    p.soCT = 999;
    p.maLPT = QStringLiteral("HQ");
    const Payment rewritten = updatePayment(p, logOf(QStringLiteral("Sửa thông tin")));
    EXPECT_EQ(rewritten.soCT, 1);
    EXPECT_EQ(rewritten.maLPT, QStringLiteral("HP"));
    EXPECT_EQ(rewritten.sotien, 100000);
    EXPECT_EQ(readPayment(kPayer, QStringLiteral("231"), 1)->soCT, 1);
    EXPECT_EQ(readPayment(kPayer, QStringLiteral("231"), 1)->maLPT, QStringLiteral("HP"));
    EXPECT_EQ(readPayment(kPayer, QStringLiteral("231"), 1)->sotienthu(), 110000);
    EXPECT_EQ(held(kPayer, QStringLiteral("231CDM000101")), 400000);

    // Deleting the first renumbers the second and takes its money back.
    deletePayment(shownStudent(kPayer), p.id, logOf(QStringLiteral("Xóa")));
    const auto left = readPayment(kPayer, QStringLiteral("231"), 1);
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(left->sotien, 300000);
    EXPECT_FALSE(readPayment(kPayer, QStringLiteral("231"), 2).has_value());
    EXPECT_EQ(held(kPayer, QStringLiteral("231CDM000101")), 300000);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), 4);

    // A payment without a date is refused and writes nothing.
    EXPECT_THROW(addPayment(payment(kPayer, QStringLiteral("231"), MaKTHocphi, 5, {}, QDate()), logOf(QStringLiteral("Thu mới"))),
                 db::DbError);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hocphi")), 1);
}

TEST_P(Payments, TypedReceiptNumberStaysWhenThePaymentIsChanged)
{
    Payment p = payment(kPayer, QStringLiteral("000"), QStringLiteral("KTX"), 1500000, {}, QDate(2031, 3, 1));
    p.soCT = 100;
    p = addPayment(p, logOf(QStringLiteral("Thu mới")));
    p.soCT = 101;
    p.sotien = 1400000;
    const Payment stored = updatePayment(p, logOf(QStringLiteral("Sửa thông tin")));
    EXPECT_EQ(stored.soCT, 100);
    EXPECT_EQ(readPayment(kPayer, QStringLiteral("000"), p.lan)->soCT, 100);
    EXPECT_EQ(readPayment(kPayer, QStringLiteral("000"), p.lan)->sotien, 1400000);
}

TEST_P(Payments, WritesRefuseWhatNoWindowMayStore)
{
    section(QStringLiteral("231CDM000101"), 0);
    enrol(kPayer, QStringLiteral("231CDM000101"), 1000000, 0);
    const QDate day(2023, 9, 5);
    const auto tuition = [&](qint64 amount, int rate) {
        Payment p = payment(kPayer, QStringLiteral("231"), MaKTHocphi, amount, {}, day);
        p.soCT = 7;
        p.thue = rate;
        return p;
    };
    // No amount, a negative one, an amount past the cap, a tax that does not fit 64 bits.
    const struct {
        qint64 amount;
        int rate;
    } bad[] = {{0, 0}, {-500000, 0}, {1'000'000'000'000'000, 0}, {9'000'000'000'000'000, 10}, {900'000'000'000'000, 2'000'000'000}};
    for (const auto &b : bad)
        EXPECT_THROW(addPayment(tuition(b.amount, b.rate), logOf(QStringLiteral("Thu mới"))), db::DbError) << b.amount;
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hocphi")), 0);
    EXPECT_EQ(held(kPayer, QStringLiteral("231CDM000101")), 0);

    // The right to collect is read inside the transaction: tuition needs
    // QL_HP_NHAPHP, the other fees QL_HP_NHAPKK.
    testkit::seeded(conn(), QStringLiteral("UPDATE Rights SET Ok = 0 WHERE MaUser = ? AND MaND = 'QL_HP_NHAPHP'"), {gMaUser});
    EXPECT_THROW(addPayment(tuition(500000, 0), logOf(QStringLiteral("Thu mới"))), db::DbError);
    Payment other = payment(kPayer, QStringLiteral("000"), QStringLiteral("KTX"), 1500000, {}, day);
    EXPECT_EQ(addPayment(other, logOf(QStringLiteral("Thu mới"))).lan, 1);
    testkit::seeded(conn(), QStringLiteral("UPDATE Rights SET Ok = 0 WHERE MaUser = ?"), {gMaUser});
    EXPECT_THROW(addPayment(other, logOf(QStringLiteral("Thu mới"))), db::DbError);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hocphi")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), 1);

    // A payment whose log entry cannot be written is not stored either.
    testkit::seeded(conn(), QStringLiteral("UPDATE Rights SET Ok = 1 WHERE MaUser = ?"), {gMaUser});
    testkit::seeded(conn(), QStringLiteral("ALTER TABLE Nhatky RENAME TO NhatkyCu"));
    EXPECT_THROW(addPayment(tuition(500000, 0), logOf(QStringLiteral("Thu mới"))), db::DbError);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hocphi WHERE MaHK = '231'")), 0);
    EXPECT_EQ(held(kPayer, QStringLiteral("231CDM000101")), 0);
}

TEST_P(Payments, APaymentKeepsItsIdentityWhileLanIsRenumbered)
{
    QList<Payment> stored;
    for (int k = 1; k <= 3; ++k) {
        Payment p = payment(kPayer, QStringLiteral("231"), MaKTHocphi, 100000 * k, {}, QDate(2023, 9, k));
        p.soCT = 70 + k;
        stored << addPayment(p, logOf(QStringLiteral("Thu mới")));
    }
    EXPECT_EQ(stored.at(2).lan, 3);
    // Another window deletes the first: the third is now Lan 2, and the
    // window that still shows it as Lan 3 changes that very payment.
    deletePayment(shownStudent(kPayer), stored.at(0).id, logOf(QStringLiteral("Xóa")));
    Payment shown = stored.at(2);
    shown.ghichu = QStringLiteral("đã sửa");
    EXPECT_EQ(updatePayment(shown, logOf(QStringLiteral("Sửa thông tin"))).lan, 2);
    EXPECT_EQ(value(QStringLiteral("SELECT Ghichu FROM Hocphi WHERE SoCT = 73")).toString(), QStringLiteral("đã sửa"));
    EXPECT_EQ(value(QStringLiteral("SELECT Lan FROM Hocphi WHERE SoCT = 73")).toInt(), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hocphi WHERE Ghichu = 'đã sửa'")), 1);
    // A payment already deleted is refused, not looked for under its old Lan.
    try {
        updatePayment(stored.at(0), logOf(QStringLiteral("Sửa thông tin")));
        ADD_FAILURE() << "a deleted payment was changed";
    } catch (const db::DbError &e) {
        EXPECT_EQ(e.text(), kPaymentGone);
    }
    // The newest deleted, the next payment never gets its identity again.
    deletePayment(shownStudent(kPayer), stored.at(2).id, logOf(QStringLiteral("Xóa")));
    const Payment next = addPayment(payment(kPayer, QStringLiteral("231"), MaKTHocphi, 5000, {}, QDate(2023, 9, 9)),
                                    logOf(QStringLiteral("Thu mới")));
    EXPECT_GT(next.id, stored.at(2).id);
    EXPECT_EQ(next.lan, 2);
    // Rows written without it (a fixture, an import) get one as well.
    pay(kPayer, QStringLiteral("232"), 1, MaKTHocphi, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hocphi WHERE ID IS NULL")), 0);
    EXPECT_GT(count(QStringLiteral("SELECT ID FROM Hocphi WHERE MaHK = '232'")), next.id);
}

TEST_P(Payments, AStaleWindowDoesNotRewriteOrDeleteAPaymentChangedOnAnotherWorkstation)
{
    // Two workstations of the same cashier show the same payment.
    const Payment first = addPayment(payment(kPayer, QStringLiteral("000"), QStringLiteral("KTX"), 500000, {}, QDate(2031, 3, 1)),
                                     logOf(QStringLiteral("Thu mới")));
    const Payment shownA = *readPayment(first.id), shownB = *readPayment(first.id);

    Payment a = shownA;
    a.sotien = 400000;
    const Payment storedA = updatePayment(a, logOf(QStringLiteral("Sửa thông tin")), {}, shownA);
    EXPECT_EQ(storedA.sotien, 400000);

    // B, still showing the first amount, changes the note: refused, naming the student.
    Payment b = shownB;
    b.ghichu = QStringLiteral("từ máy B");
    try {
        updatePayment(b, logOf(QStringLiteral("Sửa thông tin")), {}, shownB);
        ADD_FAILURE() << "a stale window rewrote the payment";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("Nguyễn Văn An")) && e.text().contains(QStringLiteral("máy khác"))) << e.text().toStdString();
    }
    EXPECT_EQ(readPayment(first.id)->sotien, 400000);
    EXPECT_TRUE(readPayment(first.id)->ghichu.isEmpty());

    // A's second change starts from what its first stored, the trimmed texts included.
    a = storedA;
    a.lydo = QStringLiteral("  Ở ký túc xá  ");
    const Payment again = updatePayment(a, logOf(QStringLiteral("Sửa thông tin")), {}, storedA);
    a = again;
    a.sotien = 300000;
    EXPECT_EQ(updatePayment(a, logOf(QStringLiteral("Sửa thông tin")), {}, again).sotien, 300000);
    EXPECT_EQ(readPayment(first.id)->lydo, QStringLiteral("Ở ký túc xá"));

    // B, still showing the first amount, deletes it: refused as a record window refuses; A's payment stays.
    try {
        deletePayment(shownStudent(kPayer), first.id, logOf(QStringLiteral("Xóa")), shownB);
        ADD_FAILURE() << "a stale window deleted the payment";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("Lần nộp này của ")) && e.text().contains(QStringLiteral("Nguyễn Văn An"))
                    && e.text().contains(refusal::elsewhere()) && e.text().endsWith(QStringLiteral("Chưa xóa lần nộp nào.")))
            << e.text().toStdString();
    }
    ASSERT_TRUE(readPayment(first.id).has_value());
    EXPECT_EQ(readPayment(first.id)->sotien, 300000);
    // Shown as stored, it goes.
    deletePayment(shownStudent(kPayer), first.id, logOf(QStringLiteral("Xóa")), readPayment(first.id));
    EXPECT_FALSE(readPayment(first.id).has_value());
}

// Codes are given again at once: a window showing a student whose code
// passed to another, or to no one, since it showed him takes no payment for
// the code, and changes and deletes none of the payments it showed (they
// went with him). Each is refused naming him as shown; nothing is written.
TEST_P(Payments, APaymentForAStudentWhoseCodePassedElsewhereIsRefused)
{
    const QString kTaker = QStringLiteral("C23CNT01_003");
    const struct {
        const char *elsewhere;
        QString taker;
    } moves[] = {{"another student took the code", kTaker}, {"no one holds the code", {}}};
    const struct {
        const char *write;
        std::function<void(const Payment &shown)> run;
        QString notDone;
    } writes[] = {
        {"add",
         [](const Payment &shown) {
             Payment p = shown;
             p.id = 0;
             addPayment(p, logOf(QStringLiteral("Thu mới")));
         },
         refusal::notSaved()},
        {"update",
         [](const Payment &shown) {
             Payment p = shown;
             p.sotien = 1;
             updatePayment(p, logOf(QStringLiteral("Sửa thông tin")), {}, shown);
         },
         refusal::notSaved()},
        {"delete", [](const Payment &shown) { deletePayment(shown.person, shown.id, logOf(QStringLiteral("Xóa")), shown); },
         QStringLiteral("Chưa xóa lần nộp nào.")},
    };
    section(QStringLiteral("231CDM000101"), 0);
    const auto stored = [this] {
        QStringList rows;
        const db::Recordset rs = conn().query(QStringLiteral("SELECT ID, MaSV, Lan, Sotien FROM Hocphi ORDER BY ID"));
        for (int r = 0; r < rs.rowCount(); ++r)
            rows << QStringLiteral("%1 %2 %3 %4").arg(rs.at(r, 0).toString(), rs.at(r, 1).toString(), rs.at(r, 2).toString(),
                                                       rs.at(r, 3).toString());
        const db::Recordset held = conn().query(QStringLiteral("SELECT MaSV, HocphiDanop FROM SinhvienLopHP ORDER BY MaSV"));
        for (int r = 0; r < held.rowCount(); ++r)
            rows << held.at(r, 0).toString() + QStringLiteral(" held ") + held.at(r, 1).toString();
        return rows.join(QLatin1Char('|')) + QStringLiteral(" log %1").arg(count(QStringLiteral("SELECT count(*) FROM Nhatky")));
    };
    for (const auto &m : moves) {
        for (const auto &w : writes) {
            SCOPED_TRACE(std::string(m.elsewhere) + ", " + w.write);
            testkit::seeded(conn(), QStringLiteral("DELETE FROM Hocphi"));
            testkit::seeded(conn(), QStringLiteral("DELETE FROM SinhvienLopHP"));
            testkit::seeded(conn(), QStringLiteral("DELETE FROM Sinhvien"));
            student(kPayer);
            student(kTaker, QStringLiteral("Trần Thị"), QStringLiteral("Bình"));
            enrol(kPayer, QStringLiteral("231CDM000101"), 1000000, 0);
            enrol(kTaker, QStringLiteral("231CDM000101"), 1000000, 0);
            // The window shows An and his payment.
            const Payment shown = *readPayment(
                addPayment(payment(kPayer, QStringLiteral("231"), MaKTHocphi, 200000, {}, QDate(2023, 9, 5)), logOf(QStringLiteral("Thu mới")))
                    .id);
            ASSERT_EQ(shown.person.family, QStringLiteral("Nguyễn Văn"));
            passCode(kPayer, m.taker);
            const QString before = stored();
            try {
                w.run(shown);
                ADD_FAILURE() << "written for whoever holds the code";
            } catch (const db::DbError &e) {
                EXPECT_TRUE(testkit::isRefusal(e.text() + QStringLiteral("\r\n") + refusal::reloadOffer(),
                                               QStringLiteral("Sinh viên Nguyễn Văn An"), w.notDone));
                EXPECT_FALSE(e.text().contains(QStringLiteral("Bình"))) << e.text().toStdString();
            }
            EXPECT_EQ(stored(), before);
        }
    }
}

CAD_DB_TEST(Payments);

} // namespace
