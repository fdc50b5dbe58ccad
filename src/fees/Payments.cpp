#include "fees/Payments.h"

#include "fees/modHocphi.h"
#include "shared/Globals.h"
#include "shared/StaleRefusal.h"
#include "shared/db/Dialect.h"
#include "shared/db/Recordset.h"
#include "shared/db/LockedWrite.h"
#include "shared/grid/GridSave.h"
#include "shared/modDeclares.h"
#include "shared/modDocso.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"

#include <QDateTime>

namespace modHocphi {

namespace {

const QString kNotDeleted = QStringLiteral("Chưa xóa lần nộp nào.");
const QString kNotOwner = QStringLiteral("Chỉ người đã thu khoản này mới được sửa hoặc xóa nó.");
// What a save says when another workstation's write of the same student or
// numbering still stood in its way (a database that stayed busy).
const QString kMayKhac = QStringLiteral("Máy khác đang lưu khoản thu của sinh viên này nên chưa lưu được. Hãy lưu lại.");

QString yearOf(const QString &column)
{
    return db::dialect::year(gConnection, column);
}

// Start of a year's numbering from the workstation settings.
qint64 startNumber(const QString &maLPT, int year)
{
    const QString text = modDeclares::ReadIni(QStringLiteral("PHIEUTHU"), QStringLiteral("%1_%2").arg(maLPT).arg(year),
                                              QStringLiteral("1"));
    const double n = LeadingNumber(text);
    return n >= 1 && n < 9e15 ? qint64(n) : 1;
}

// Under the student's row, which the caller holds.
qint64 nextLan(const QString &maSV, const QString &maHK)
{
    return fees::money(gConnection.scalar(QStringLiteral("SELECT MAX(Lan) FROM Hocphi WHERE MaSV = ? AND MaHK = ?"),
                                          {maSV, maHK})) + 1;
}

// Every write of a student's payments holds his row first: Lan, the
// renumbering and the allocation that follows read what another
// workstation's write of the same student has committed. The allocation
// writes his enrolments' fee columns under their sections' lock, as every
// write of enrolments does.
db::WritePlan paymentPlan(const QString &what, const QString &maSV)
{
    const QStringList student{maSV};
    return {what,
            {{QStringLiteral("Hocphi"), student},
             {QStringLiteral("DanhsachthuCT"), student},
             {QStringLiteral("SinhvienLopHP"), QStringLiteral("SELECT MaLHP FROM SinhvienLopHP WHERE MaSV = ?"), {maSV}}},
            {},
            {}};
}

// The numbering of a receipt type in a year is held until the payment that
// takes its next number commits.
void lockNumbering(const QString &maLPT, int year)
{
    db::dialect::lockName(gConnection, QStringLiteral("Hocphi.SoCT"), QStringLiteral("%1|%2").arg(maLPT).arg(year));
}

void check(const Payment &p)
{
    if (p.maSV.trimmed().isEmpty())
        throw db::DbError(QStringLiteral("Chưa chọn sinh viên."));
    if (p.maHK.trimmed().isEmpty() || p.maKT.trimmed().isEmpty())
        throw db::DbError(QStringLiteral("Chưa chọn học kỳ hoặc khoản thu."));
    if (!p.ngaynop.isValid())
        throw db::DbError(QStringLiteral("Ngày nộp không hợp lệ."));
    if (p.sotien <= 0 || p.sotien > modGlobal::kTienToida)
        throw db::DbError(QStringLiteral("Số tiền không hợp lệ."));
    if (p.thue < 0)
        throw db::DbError(QStringLiteral("Thuế suất không hợp lệ."));
    (void)p.sotienthu(); // refuses a tax that does not fit 64 bits
}

// Tuition is collected under one right, the other fees under another.
void requireCollectRight(const Payment &p)
{
    modDeclares::RequireRight({p.maHK == MaHKToankhoa ? QStringLiteral("QL_HP_NHAPKK") : QStringLiteral("QL_HP_NHAPHP")});
}

QVariant orNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

void writeLog(const PaymentLog &log, const Payment &p)
{
    modHethong::GhiNhatky(log.cuaso, log.congviec, log.note ? log.note(p) : QString());
}

// What the payment windows show of a payment: a difference means another
// workstation changed it since it was read. Lan is left out: it follows the
// deletes of the student's other payments.
bool sameAsShown(const Payment &stored, const Payment &loaded)
{
    return stored.maKT == loaded.maKT && stored.ngaynop == loaded.ngaynop && stored.sotien == loaded.sotien &&
           stored.thue == loaded.thue && stored.lydo == loaded.lydo && stored.ghichu == loaded.ghichu &&
           stored.hinhthuc == loaded.hinhthuc && stored.soCT == loaded.soCT && stored.maLPT == loaded.maLPT &&
           stored.maUser.compare(loaded.maUser, Qt::CaseInsensitive) == 0;
}

// A payment changed elsewhere since the window showed it: the shared refusal's words.
gridsave::Stale changedElsewhere(const QString &student, const QString &notDone = refusal::notSaved())
{
    return gridsave::Stale(refusal::text(QStringLiteral("Lần nộp này của %1").arg(student), refusal::Kind::Changed, notDone));
}

// Under the student's lock: the student the window showed still holds the
// code. Codes are given again at once, so a payment never lands on, nor is
// taken from, whoever holds the code now or no one.
void requireStudentAsShown(const persons::Identity &shown, const QString &maSV, const QString &notDone = refusal::notSaved())
{
    if (shown.code.compare(maSV, Qt::CaseInsensitive) == 0
        && persons::notAsLoaded(gConnection, persons::Kind::Student, {shown}).isEmpty())
        return;
    throw gridsave::Stale(refusal::text(QStringLiteral("Sinh viên ") + (shown.known() ? shown.shown() : maSV.trimmed()),
                                        refusal::Kind::Changed, notDone));
}

void requireOwner(const Payment &stored)
{
    if (stored.maUser.compare(gMaUser, Qt::CaseInsensitive) != 0)
        throw db::DbError(kNotOwner);
}

} // namespace

qint64 SoPhieuthuMoi(const QString &maLPT, int year)
{
    const db::Value top =
        gConnection.scalar(QStringLiteral("SELECT MAX(SoCT) FROM Hocphi WHERE MaLPT = ? AND %1 = ?").arg(yearOf(QStringLiteral("Ngaynop"))),
                           {maLPT, year});
    return top.isNull() ? startNumber(maLPT, year) : fees::money(top) + 1;
}

Payment addPayment(Payment p, const PaymentLog &log)
{
    return db::DbError::reworded(kMayKhac, [&]() -> Payment {
        check(p);
        p.maUser = gMaUser;
        const auto recheck = [&] {
            requireStudentAsShown(p.person, p.maSV);
            requireCollectRight(p);
            p.lan = nextLan(p.maSV, p.maHK);
            if (!p.maLPT.isEmpty()) {
                lockNumbering(p.maLPT, p.ngaynop.year());
                p.soCT = SoPhieuthuMoi(p.maLPT, p.ngaynop.year());
            }
        };
        db::lockedWrite(gConnection, paymentPlan(QStringLiteral("payment add"), p.maSV), recheck, [&] {
            gConnection.exec(QStringLiteral("INSERT INTO Hocphi (MaSV, MaHK, MaKT, Lan, Lydo, Ghichu, SoCT, Sotien, thue, "
                                            "Sotienthu, MaLPT, Ngaynop, MaUser, Hinhthucthanhtoan, IDDST) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                             {p.maSV, p.maHK, p.maKT, p.lan, p.lydo.trimmed(), p.ghichu.trimmed(), p.soCT, p.sotien, p.thue,
                              p.sotienthu(), orNull(p.maLPT), QDateTime(p.ngaynop, QTime(0, 0)), p.maUser,
                              orNull(p.hinhthuc.trimmed()), p.iddst});
            p.id = gConnection.scalar(QStringLiteral("SELECT ID FROM Hocphi WHERE MaSV = ? AND MaHK = ? AND Lan = ?"),
                                      {p.maSV, p.maHK, p.lan})
                       .toLongLong();
            if (p.maKT == MaKTHocphi)
                PhanboHocphiSV(p.maSV);
            writeLog(log, p);
        });
        return p;
    });
}

Payment updatePayment(const Payment &p, const PaymentLog &log, const QString &fromMaKT, const std::optional<Payment> &loaded)
{
    return db::DbError::reworded(kMayKhac, [&]() -> Payment {
        check(p);
        const QString storedKT = fromMaKT.isEmpty() ? p.maKT : fromMaKT;
        std::optional<Payment> stored;
        const auto recheck = [&] {
            requireStudentAsShown(p.person, p.maSV);
            stored = readPayment(p.id);
            if (!stored || stored->maSV.compare(p.maSV, Qt::CaseInsensitive) != 0
                || stored->maHK.compare(p.maHK, Qt::CaseInsensitive) != 0 || stored->maKT != storedKT)
                throw db::DbError(kPaymentGone);
            requireOwner(*stored);
            if (loaded && !sameAsShown(*stored, *loaded))
                throw changedElsewhere(p.person.shown());
        };
        Payment q = p;
        db::lockedWrite(gConnection, paymentPlan(QStringLiteral("payment save"), p.maSV), recheck, [&] {
            q.lan = stored->lan;
            q.maUser = gMaUser;
            // A receipt already handed out keeps its type and number.
            q.maLPT = stored->maLPT;
            q.soCT = stored->soCT;
            q.iddst = stored->iddst;
            gConnection.exec(QStringLiteral("UPDATE Hocphi SET MaKT = ?, Lydo = ?, Ghichu = ?, SoCT = ?, Sotien = ?, thue = ?, "
                                            "Sotienthu = ?, MaLPT = ?, Ngaynop = ?, MaUser = ?, Hinhthucthanhtoan = ? WHERE ID = ?"),
                             {q.maKT, q.lydo.trimmed(), q.ghichu.trimmed(), q.soCT, q.sotien, q.thue, q.sotienthu(), orNull(q.maLPT),
                              QDateTime(q.ngaynop, QTime(0, 0)), q.maUser, orNull(q.hinhthuc.trimmed()), q.id});
            if (q.maKT == MaKTHocphi || storedKT == MaKTHocphi)
                PhanboHocphiSV(q.maSV);
            writeLog(log, q);
            // What is stored, as a window reads it, is the next edit's baseline.
            q = readPayment(q.id).value_or(q);
        });
        return q;
    });
}

void deletePayment(const persons::Identity &student, qint64 id, const PaymentLog &log, const std::optional<Payment> &loaded)
{
    const QString &maSV = student.code;
    db::DbError::reworded(kMayKhac, [&]() {
        std::optional<Payment> stored;
        const auto recheck = [&] {
            requireStudentAsShown(student, maSV, kNotDeleted);
            stored = readPayment(id);
            if (!stored || stored->maSV.compare(maSV, Qt::CaseInsensitive) != 0)
                throw db::DbError(kPaymentGone);
            requireOwner(*stored);
            if (loaded && !sameAsShown(*stored, *loaded))
                throw changedElsewhere(student.shown(), kNotDeleted);
        };
        db::lockedWrite(gConnection, paymentPlan(QStringLiteral("payment delete"), maSV), recheck, [&] {
            const QString maHK = stored->maHK;
            if (!stored->iddst.isNull() && !stored->iddst.toString().isEmpty())
                gConnection.exec(QStringLiteral("UPDATE DanhsachthuCT SET Capnhat = 0 WHERE IDDST = ?"), {stored->iddst});
            gConnection.exec(QStringLiteral("DELETE FROM Hocphi WHERE ID = ?"), {id});
            // Close the gap in two passes so no intermediate value collides.
            gConnection.exec(QStringLiteral("UPDATE Hocphi SET Lan = -Lan WHERE MaSV = ? AND MaHK = ? AND Lan > ?"),
                             {maSV, maHK, stored->lan});
            gConnection.exec(QStringLiteral("UPDATE Hocphi SET Lan = -Lan - 1 WHERE MaSV = ? AND MaHK = ? AND Lan < 0"), {maSV, maHK});
            if (stored->maKT == MaKTHocphi)
                PhanboHocphiSV(maSV);
            writeLog(log, *stored);
        });
    });
}

namespace {

std::optional<Payment> readOne(const QString &where, const db::Params &params)
{
    // The student is read with the row: who it is, not only his code.
    db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT H.MaSV, H.MaHK, H.MaKT, H.Lan, H.SoCT, H.MaLPT, H.Ngaynop, H.Sotien, H.thue, H.Lydo, H.Ghichu, "
                       "H.Hinhthucthanhtoan, H.MaUser, H.IDDST, H.ID, SV.MaSV, %1 FROM Hocphi H "
                       "LEFT JOIN Sinhvien SV ON SV.MaSV = H.MaSV WHERE %2")
            .arg(persons::columns(QStringLiteral("SV")), where),
        params);
    if (rs.isEmpty())
        return std::nullopt;
    Payment p;
    p.maSV = rs.at(0, 0).toString();
    p.maHK = rs.at(0, 1).toString();
    p.maKT = rs.at(0, 2).toString();
    p.lan = fees::money(rs.at(0, 3));
    p.soCT = fees::money(rs.at(0, 4));
    p.maLPT = rs.at(0, 5).toString();
    p.ngaynop = rs.at(0, 6).toDate();
    p.sotien = fees::money(rs.at(0, 7));
    p.thue = int(fees::money(rs.at(0, 8)));
    p.lydo = rs.at(0, 9).toString();
    p.ghichu = rs.at(0, 10).toString();
    p.hinhthuc = rs.at(0, 11).toString();
    p.maUser = rs.at(0, 12).toString();
    p.iddst = rs.at(0, 13).variant();
    p.id = rs.at(0, 14).toLongLong();
    if (!rs.at(0, 15).isNull())
        p.person = persons::fromValues(rs.at(0, 15).toString(), rs.at(0, 16).variant(), rs.at(0, 17).variant(),
                                       rs.at(0, 18).variant(), rs.at(0, 19).variant());
    return p;
}

} // namespace

std::optional<Payment> readPayment(qint64 id)
{
    return readOne(QStringLiteral("H.ID = ?"), {id});
}

std::optional<Payment> readPayment(const QString &maSV, const QString &maHK, qint64 lan)
{
    return readOne(QStringLiteral("H.MaSV = ? AND H.MaHK = ? AND H.Lan = ?"), {maSV, maHK, lan});
}

gridsave::Table orderTable(const QString &maSV)
{
    gridsave::Column order(QStringLiteral("TTHP"), gridsave::Kind::Trimmed);
    order.store = [](const QString &value, const gridsave::Row &) { return QVariant(value.trimmed().toInt()); };
    gridsave::Columns c;
    c.table = QStringLiteral("SinhvienLopHP");
    c.keys = QStringList{QStringLiteral("MaSV"), QStringLiteral("MaLHP")};
    c.columns = {order};
    gridsave::Table t = gridsave::columnsTable(
        c, QStringLiteral("Lớp học phần %1 của sinh viên vừa được sửa thứ tự hoặc bị xóa ở máy khác hoặc cửa sổ khác. Thứ tự chưa được lưu; "
                          "hãy nạp lại rồi sắp lại."));
    t.finish = [maSV](const QVector<gridsave::Row> &) { PhanboHocphiSV(maSV); };
    return t;
}

} // namespace modHocphi
