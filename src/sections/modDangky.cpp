#include "sections/modDangky.h"

#include "fees/modHocphi.h"
#include "shared/db/Dialect.h"
#include "shared/db/LockedWrite.h"
#include "shared/db/Recordset.h"
#include "shared/grid/GridSave.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"

namespace {

const QString kRecount = QStringLiteral(
    "UPDATE LopHP SET Dadangky = (SELECT count(*) FROM Dangkyhoc WHERE Dangkyhoc.MaLHP = LopHP.MaLHP) WHERE MaLHP = ?");

// Enrolments of the same course in an earlier term than the section's (term
// codes are three digits, so text order is number order).
const QString kEarlier = QStringLiteral(
    "EXISTS (SELECT 1 FROM SinhvienLopHP E JOIN LopHP F ON F.MaLHP = E.MaLHP, LopHP L "
    "WHERE L.MaLHP = ? AND E.MaSV = %1 AND F.MaHP = L.MaHP AND F.MaHK < L.MaHK)");

// The same test for many students at once: the students enrolled in the
// section's course in an earlier term, found once.
const QString kEarlierStudents = QStringLiteral(
    "%1 IN (SELECT E.MaSV FROM SinhvienLopHP E JOIN LopHP F ON F.MaLHP = E.MaLHP "
    "JOIN LopHP L ON F.MaHP = L.MaHP AND F.MaHK < L.MaHK WHERE L.MaLHP = ?)");

// What the move says when another workstation's write still stood in its
// way (a database that stayed busy).
const QString kMayKhac =
    QStringLiteral("Máy khác đang đăng ký vào lớp học phần này nên chưa cập nhật được. Hãy cập nhật lại.");

} // namespace

namespace modDangky {

int CapnhatDangky(const QString &maLHP)
{
    return db::DbError::reworded(kMayKhac, [&]() -> int {
        db::Connection &c = gConnection;
        const QStringList section{maLHP};
        // The section is held before its requests are read: a registration
        // waits until the move has committed (and is then pending for the next
        // one), so every request marked moved below is one this move enrolled.
        const db::WritePlan plan{QStringLiteral("requests moved into enrolments"),
                                 {{QStringLiteral("LopHP"), section},
                                  {QStringLiteral("SinhvienLopHP"), section},
                                  {QStringLiteral("Dangkyhoc"), section}},
                                 {},
                                 {}};
        QStringList moved;
        db::lockedWrite(
            c, plan,
            [&] {
                c.forEach(QStringLiteral("SELECT MaSV FROM Dangkyhoc WHERE MaLHP = ? AND Capnhat = 0 ORDER BY Thoidiem, MaSV"),
                          {maLHP}, [&](const QSqlQuery &q) { moved << q.value(0).toString(); });
                // Then the moved students, whose tuition is charged and spread below.
                db::lockOwners(c, QStringLiteral("Hocphi"), moved);
            },
            [&] {
                // A student already enrolled keeps his row, its three columns
                // rewritten; the others are enrolled with them in one insert.
                const bool anyEnrolled =
                    c.scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM SinhvienLopHP S JOIN Dangkyhoc D "
                                            "ON D.MaSV = S.MaSV AND D.MaLHP = S.MaLHP WHERE S.MaLHP = ? AND D.Capnhat = 0 "
                                            "LIMIT 1) X"),
                             {maLHP})
                        .toInt()
                    > 0;
                if (anyEnrolled)
                    c.exec(QStringLiteral("UPDATE SinhvienLopHP SET ThiL1 = 1, "
                                          "Thoidiem = (SELECT D.Thoidiem FROM Dangkyhoc D WHERE D.MaSV = SinhvienLopHP.MaSV "
                                          "AND D.MaLHP = SinhvienLopHP.MaLHP), "
                                          "Dangkymoi = CASE WHEN %1 THEN 0 ELSE 1 END "
                                          "WHERE MaLHP = ? AND MaSV IN (SELECT MaSV FROM Dangkyhoc WHERE MaLHP = ? AND Capnhat = 0)")
                               .arg(kEarlier.arg(QStringLiteral("SinhvienLopHP.MaSV"))),
                           {maLHP, maLHP, maLHP});
                c.exec(QStringLiteral("INSERT INTO SinhvienLopHP (MaSV, MaLHP, Thoidiem, ThiL1, Dangkymoi) "
                                      "SELECT D.MaSV, D.MaLHP, D.Thoidiem, 1, CASE WHEN %1 THEN 0 ELSE 1 END FROM Dangkyhoc D "
                                      "WHERE D.MaLHP = ? AND D.Capnhat = 0 AND NOT EXISTS "
                                      "(SELECT 1 FROM SinhvienLopHP S WHERE S.MaSV = D.MaSV AND S.MaLHP = D.MaLHP)")
                           .arg(kEarlierStudents.arg(QStringLiteral("D.MaSV"))),
                       {maLHP, maLHP});

                // Tuition of the moved students only: their enrolment here
                // charged, then their payments spread where they differ.
                modHocphi::CapnhatHocphiDS(moved, maLHP);
                c.exec(QStringLiteral("UPDATE Dangkyhoc SET Capnhat = 1 WHERE MaLHP = ? AND Capnhat = 0"), {maLHP});
                c.exec(kRecount, {maLHP});
            });
        return int(moved.size());
    });
}

bool XoaSVLopHP(const persons::Identity &student, const QString &maLHP, const QString &logWindow, const QString &logAction,
                const QString &note)
{
    const QString &maSV = student.code;
    bool removed = false;
    bool enrolled = false;
    const db::WritePlan plan{QStringLiteral("removal from a section"), {{QStringLiteral("LopHP"), QStringList{maLHP}}}, {}, {}};
    db::lockedWrite(
        gConnection, plan,
        [&] {
            // Codes are given again at once: the enrolment is that of the
            // student the list showed, not of whoever holds his code now.
            gridsave::requirePersonsAsShown(persons::Kind::Student, {student}, QStringLiteral("Chưa xóa dữ liệu nào."));
            // Enrolled, or a request still waiting for a place.
            enrolled = !gConnection.scalar(QStringLiteral("SELECT MaSV FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ? "
                                                          "UNION SELECT MaSV FROM Dangkyhoc WHERE MaSV = ? AND MaLHP = ?"),
                                           {maSV, maLHP, maSV, maLHP})
                            .isNull();
        },
        [&] {
            if (!enrolled)
                return;
            // The grade is read under the locks the removal takes.
            removed = modGlobal::XoaSVLopHP(student, maLHP);
            if (!removed)
                return;
            gConnection.exec(kRecount, {maLHP});
            modHethong::GhiNhatky(logWindow, logAction, note);
        });
    return removed;
}

int DemDangkyChuaCapnhat(const QString &maLHP)
{
    return gConnection.scalar(QStringLiteral("SELECT count(*) FROM Dangkyhoc WHERE MaLHP = ? AND Capnhat = 0"), {maLHP})
        .toInt();
}

bool KiemtraDangkymoi(const QString &maSV, const QString &maLHP)
{
    return gConnection.scalar(QStringLiteral("SELECT CASE WHEN %1 THEN 0 ELSE 1 END").arg(kEarlier.arg(QStringLiteral("?"))),
                              {maLHP, maSV})
               .toInt() == 1;
}

} // namespace modDangky
