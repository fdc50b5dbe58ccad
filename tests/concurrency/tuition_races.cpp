// Payments under several workstations: a student's payments of two terms
// all allocated, four cashiers' receipt numbers and Lan drawn once each with
// no payment refused, and edits and deletes of a student's payments made at
// once each reaching the payment its window shows.
#include "RaceData.h"

#include "fees/Payments.h"
#include "fees/modHocphi.h"
#include "shared/Globals.h"
#include "shared/modDeclares.h"
#include "testkit/Race.h"
#include "testkit/Tools.h"

#include <QDateTime>
#include <QHash>
#include <QSqlQuery>

using namespace racedata;
using namespace modHocphi;

namespace {

PaymentLog logOf(const QString &action)
{
    return {QStringLiteral("Thu học phí"), action, [](const Payment &p) { return p.maSV + QStringLiteral(" - ") + p.lydo; }};
}

Payment tuition(const QString &maSV, const QString &maHK, qint64 amount, const QString &maLPT)
{
    Payment p;
    p.maSV = maSV;
    p.person = persons::find(persons::read(gConnection, persons::Kind::Student, {maSV}), maSV); // as the window shows him
    p.maHK = maHK;
    p.maKT = MaKTHocphi;
    p.sotien = amount;
    p.maLPT = maLPT;
    p.soCT = 7;
    p.ngaynop = QDate(2024, 9, 5);
    p.lydo = QStringLiteral("Học phí");
    return p;
}

// Four cashiers take payments of one student at the same moment, two in each
// of two terms; his enrolments of both terms owe more than he pays. After
// each round everything he paid is allocated.
const QString kEarly = kTerm + kUnit + QStringLiteral("010101"), kLate = kLater + kUnit + QStringLiteral("010201");
constexpr qint64 kAmounts[] = {300000, 200000, 100000, 50000};

const bool allocationCase = race::registerCase({
    .name = "tuition allocation",
    .shape = {},
    .prepare =
        [](const race::Shape &s) {
            institution();
            students(s.rounds);
            course(QStringLiteral("0101"), QStringLiteral("Toán cao cấp"));
            course(QStringLiteral("0102"), QStringLiteral("Vật lý"));
            section(kTerm, QStringLiteral("0101"), 1, 1000, 2000000);
            section(kLater, QStringLiteral("0102"), 1, 1000, 2000000);
            for (int n = 1; n <= s.rounds; ++n) {
                enrol(student(n), kEarly, 2000000);
                enrol(student(n), kLate, 2000000);
            }
        },
    .begin = [](int writer) { signIn(cashier(writer)); },
    .act =
        [](int writer, int round) {
            return race::attempt([&] {
                // Two with a receipt type's numbering, two with numbers typed by hand.
                addPayment(tuition(student(round + 1), writer % 2 == 0 ? kTerm : kLater, kAmounts[writer],
                                   writer < 2 ? QStringLiteral("HP") : QString()),
                           logOf(QStringLiteral("Thu mới")));
            });
        },
    .check =
        [](int round, const QVector<race::Outcome> &, race::Tally &t) {
            const QString sv = student(round + 1);
            const qint64 paid = number(QStringLiteral("SELECT COALESCE(SUM(Sotien), 0) FROM Hocphi WHERE MaSV = ? AND MaKT = '555'"), {sv});
            const qint64 held = number(QStringLiteral("SELECT COALESCE(SUM(HocphiDanop), 0) FROM SinhvienLopHP WHERE MaSV = ?"), {sv});
            t.add(QStringLiteral("unallocated tuition"), paid != held ? 1 : 0);
            t.add(QStringLiteral("unallocated amount"), paid - held);
            t.add(QStringLiteral("broken enrolments"),
                  number(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE MaSV = ? AND "
                                        "HocphiDanop + HocphiConlai <> HocphiPhainop"),
                         {sv}));
        },
    .finish = {},
    .expected = {},
});

// Four cashiers take payments with receipts of one type and year at the same
// moment, two by two for one student and term: every payment is stored, the
// receipt numbers run from the year's start number without a gap or a
// repeat, and so does each student's Lan. The type's numbers of the year
// before stay apart.
const QString kYear = QStringLiteral("Ngaynop >= '2030-01-01'");

const bool receiptsCase = race::registerCase({
    .name = "receipt numbers",
    .shape = {},
    .prepare =
        [](const race::Shape &s) {
            institution();
            students(s.rounds * 2);
            testkit::setIni(QStringLiteral("PHIEUTHU"), QStringLiteral("PT_2030"), QStringLiteral("101"));
            pay(student(1), MaHKToankhoa, 1, 5000, 101, cashier(0));
            gConnection.exec(QStringLiteral("UPDATE Hocphi SET MaLPT = 'PT', MaKT = 'BHYT', Ngaynop = ?"),
                             {QDateTime(QDate(2029, 12, 31), QTime(0, 0))});
        },
    .begin = [](int writer) { signIn(cashier(writer)); },
    .act =
        [](int writer, int round) {
            return race::attempt([&] {
                Payment p = tuition(student(round * 2 + writer / 2 + 1), MaHKToankhoa, 563220, QStringLiteral("PT"));
                p.maKT = QStringLiteral("BHYT");
                p.ngaynop = QDate(2030, 5, 1);
                addPayment(p, logOf(QStringLiteral("Thu mới")));
            });
        },
    .check = {},
    .finish =
        [](race::Tally &t) {
            const qint64 all = number(QStringLiteral("SELECT count(*) FROM Hocphi WHERE MaLPT = 'PT' AND %1").arg(kYear));
            const qint64 distinct =
                number(QStringLiteral("SELECT count(DISTINCT SoCT) FROM Hocphi WHERE MaLPT = 'PT' AND %1").arg(kYear));
            const qint64 lowest = number(QStringLiteral("SELECT MIN(SoCT) FROM Hocphi WHERE MaLPT = 'PT' AND %1").arg(kYear));
            const qint64 highest = number(QStringLiteral("SELECT MAX(SoCT) FROM Hocphi WHERE MaLPT = 'PT' AND %1").arg(kYear));
            t.add(QStringLiteral("repeated receipt numbers"), all - distinct);
            t.add(QStringLiteral("receipt number gaps"), std::abs(lowest - 101) + (highest - lowest + 1 - distinct));
            t.add(QStringLiteral("lost updates"), t.notes().value(QStringLiteral("done")) - all);
            t.add(QStringLiteral("numbers of another year changed"),
                  number(QStringLiteral("SELECT count(*) FROM Hocphi WHERE MaLPT = 'PT' AND SoCT = 101 AND Ngaynop < '2030-01-01'")) == 1 ? 0 : 1);
            t.add(QStringLiteral("Lan gaps"),
                  number(QStringLiteral("SELECT count(*) FROM (SELECT MaSV, MaHK FROM Hocphi GROUP BY MaSV, MaHK "
                                        "HAVING MAX(Lan) <> count(*) OR MIN(Lan) <> 1) G")));
            t.add(QStringLiteral("log entries missing"), all - number(QStringLiteral("SELECT count(*) FROM Nhatky")));
        },
    .expected = {},
});

// A student's four payments of one cashier, shown in four windows at once:
// two delete the first and the second, two change the third and the fourth.
// Each must reach the payment its window shows, whatever the others did to
// the Lan numbers meanwhile.
QHash<QString, Payment> &shown()
{
    static QHash<QString, Payment> payments;
    return payments;
}

QString shownKey(int round, int k)
{
    return QStringLiteral("%1/%2").arg(round).arg(k);
}

qint64 receiptOf(int round, int k)
{
    return 1000 * (round + 1) + k;
}

const bool identityCase = race::registerCase({
    .name = "payment identity",
    .shape = {},
    .prepare =
        [](const race::Shape &s) {
            institution();
            students(s.rounds);
            for (int r = 0; r < s.rounds; ++r)
                for (int k = 1; k <= 4; ++k)
                    pay(student(r + 1), kTerm, k, 100000 * k, receiptOf(r, k), QStringLiteral("admin"));
        },
    .begin =
        [](int) {
            signIn(QStringLiteral("admin"));
            // What each window shows: the payments as read before anyone acts.
            gConnection.forEach(QStringLiteral("SELECT ID, SoCT FROM Hocphi"), {}, [](const QSqlQuery &q) {
                const qint64 soCT = q.value(1).toLongLong();
                shown().insert(shownKey(int(soCT / 1000) - 1, int(soCT % 1000)), *readPayment(q.value(0).toLongLong()));
            });
        },
    .act =
        [](int writer, int round) {
            return race::attempt([&] {
                const Payment p = shown().value(shownKey(round, writer + 1));
                if (writer < 2) {
                    deletePayment(p.person, p.id, logOf(QStringLiteral("Xóa")));
                } else {
                    Payment changed = p;
                    changed.ghichu = QStringLiteral("sửa %1").arg(writer);
                    updatePayment(changed, logOf(QStringLiteral("Sửa thông tin")));
                }
            });
        },
    .check =
        [](int round, const QVector<race::Outcome> &, race::Tally &t) {
            t.declare(QStringLiteral("wrong receipts changed"));
            t.declare(QStringLiteral("lost updates"));
            QHash<qint64, QString> left;
            QList<qint64> lans;
            gConnection.forEach(QStringLiteral("SELECT SoCT, Ghichu, Lan FROM Hocphi WHERE MaSV = ? ORDER BY Lan"),
                                {student(round + 1)}, [&](const QSqlQuery &q) {
                                    left.insert(q.value(0).toLongLong(), q.value(1).toString());
                                    lans << q.value(2).toLongLong();
                                });
            // The first two gone, the last two kept with their own change.
            for (int k = 1; k <= 2; ++k)
                if (left.contains(receiptOf(round, k)))
                    t.add(QStringLiteral("wrong receipts changed"));
            for (int k = 3; k <= 4; ++k) {
                if (!left.contains(receiptOf(round, k)))
                    t.add(QStringLiteral("wrong receipts changed"));
                else if (left.value(receiptOf(round, k)) != QStringLiteral("sửa %1").arg(k - 1))
                    t.add(QStringLiteral("lost updates"));
            }
            t.add(QStringLiteral("Lan gaps"), lans == QList<qint64>{1, 2} ? 0 : 1);
        },
    .finish = {},
    .expected = {},
});

} // namespace
