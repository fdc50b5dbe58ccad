#pragma once
#include "fees/Money.h"
#include "shared/db/PersonIdentity.h"
#include "shared/grid/GridSave.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// Payments of students (table Hocphi) and the numbering of their receipts.
// Every write is one transaction holding the row, the tuition allocation
// that follows it and its log entry; receipts are printed after the commit.
namespace modHocphi {

// The number a receipt of the type would get in the calendar year: the
// highest number of that type and year plus 1, or, for the first of the year,
// the start number of the workstation settings (section PHIEUTHU, key
// type + "_" + year; 1 when missing). Only a proposal: the number is made
// again inside the transaction that stores the payment, under a lock on the
// type and year, so two workstations never draw the same one.
qint64 SoPhieuthuMoi(const QString &maLPT, int year);

struct Payment {
    qint64 id = 0;         // the row's identity: set when stored, never changes
    QString maSV;
    // The student the payment is taken for, as the window showed him (read
    // with the row when read): codes are given again at once, so every write
    // compares him under its lock.
    persons::Identity person;
    QString maHK;          // the term, or "000" for the other fees
    QString maKT;          // fee item; "555" is tuition
    qint64 lan = 0;        // made when the payment is added
    qint64 soCT = 0;       // receipt number: typed, or made from maLPT
    QString maLPT;         // receipt type that numbers it; empty when typed by hand
    QDate ngaynop;
    qint64 sotien = 0;     // before tax
    int thue = 0;          // tax rate in percent
    QString lydo, ghichu, hinhthuc;
    QString maUser;        // filled from the row when read
    QVariant iddst;        // collection-list line, Null when none
    qint64 tax() const { return fees::taxOf(sotien, thue); }
    qint64 sotienthu() const { return fees::collectedOf(sotien, thue); }
};

// The activity-log entry of a payment write: window name, action and a note
// made from the payment as stored (its Lan and receipt number included).
struct PaymentLog {
    QString cuaso;
    QString congviec;
    std::function<QString(const Payment &)> note;
};

// Adds the payment for the signed-in account, which must hold the right to
// collect tuition (QL_HP_NHAPHP) or, for the other fees, QL_HP_NHAPKK,
// checked inside the transaction. An amount of 0 or less, above
// modGlobal::kTienToida, or whose tax does not fit 64 bits is refused. Lan is the next of the
// student's payments of that term (over every fee item); with a receipt type
// the receipt number is made from its numbering. Both are made inside the
// transaction, Lan under the student's row (which every payment write and
// allocation of the student holds first) and the receipt number under a lock
// on its type and year, so nothing is drawn twice and nothing is retried.
// Tuition is spread again over the enrolments. A student no longer stored as
// p.person (his code gone or held by another) is refused with the shared
// refusal (gridsave::Stale) naming him as shown, and nothing is written.
// Returns the payment as stored, with its identity. Throws DbError with the
// message to show.
Payment addPayment(Payment p, const PaymentLog &log);

// Rewrites the stored payment p.id (of p's student and term) with p's values,
// keeping its Lan and its receipt type and number as stored (the receipt
// handed out is that one). Only the account that entered the payment may
// change it. With fromMaKT the stored row is the one of that item and moves
// to p's item. A student no longer stored as p.person is refused as addPayment
// refuses him. With loaded (the payment as the window read it), a payment
// changed on another workstation since is refused, naming the student, and
// nothing is written. Returns the payment as stored, whose receipt is printed.
Payment updatePayment(const Payment &p, const PaymentLog &log, const QString &fromMaKT = {},
                      const std::optional<Payment> &loaded = std::nullopt);

// Deletes the student's payment of that identity, releases its
// collection-list line and numbers the student's remaining payments of the
// term 1, 2, 3 ... again. Only the account that entered it may delete it.
// The student (by his code) is compared as the window showed him, as
// addPayment compares him. With loaded (the payment as the window showed
// it), a payment changed on another workstation since is refused with the
// record windows' message and nothing is deleted.
void deletePayment(const persons::Identity &student, qint64 id, const PaymentLog &log, const std::optional<Payment> &loaded = std::nullopt);

// The stored payment of that identity, with its student as stored now.
std::optional<Payment> readPayment(qint64 id);
// The stored payment of the student and term with that Lan.
std::optional<Payment> readPayment(const QString &maSV, const QString &maHK, qint64 lan);

// The payment order (TTHP) of the student's enrolments, saved from the
// payment window's section list: a row per enrolment whose place moved, key
// {MaSV, MaLHP}, its one field TTHP as loaded and its new place. An enrolment
// reordered or dropped elsewhere since the load is refused, naming it; the
// student's payments are spread again in the same transaction.
gridsave::Table orderTable(const QString &maSV);

// Shown when the payment a window shows is no longer stored as it was shown.
inline const QString kPaymentGone = QStringLiteral("Không tìm thấy lần nộp này. Có thể máy khác vừa xóa nó; hãy tải lại danh sách.");

} // namespace modHocphi
