// Deleting a student, a teacher or one enrolment, children first, each as
// one transaction.
#include "shared/ChangeHooks.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"
#include "shared/modHoso.h"
#include "shared/db/Dialect.h"
#include "shared/db/LockedWrite.h"
#include "shared/grid/GridSave.h"

namespace {

// Tables holding rows of a student, in the order they are emptied.
const char *const kStudentTables[] = {
    "Diemdanh",      "Dangkyhoc",      "Danhsachthu", "Hocphi",   "Ketqua",      "KetquaLopHP1", "KetquaLopHP2",
    "KetquaLopHP1DC", "KetquaLopHP2DC", "QTCongtac",   "QTHoctap", "QTKhenthuong", "QTKyluat",     "QTTamtru",
    "QuanheGD",      "TongketHK",      "TongketNH",   "SinhvienLopHP", "Hoidong", "Baove",
};

// Tables holding a student's rows of one section.
const char *const kEnrolmentTables[] = {
    "KetquaLopHP1", "KetquaLopHP1DC", "KetquaLopHP2", "KetquaLopHP2DC", "Dangkyhoc", "Diemdanh",
};

// What a refused removal from a section says was not done.
const QString kNotRemoved = QStringLiteral("Chưa xóa dữ liệu nào.");

// Exam-room columns naming invigilators.
const char *const kInvigilatorColumns[] = {"MaGV1", "MaGV2", "MaGVCT"};

int countWhere(const QString &table, const QString &column, const QString &value)
{
    return gConnection.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(table, column), {value}).toInt();
}

} // namespace

namespace modHoso {

void HoldStudentForDelete(const QString &maSV)
{
    // Sections first, then the student, in the order every write of
    // enrolments and payments holds them.
    const QString ofStudent = QStringLiteral("SELECT MaLHP FROM SinhvienLopHP WHERE MaSV = ? UNION "
                                             "SELECT MaLHP FROM Dangkyhoc WHERE MaSV = ?");
    db::dialect::lockRowsIn(gConnection, QStringLiteral("LopHP"), QStringLiteral("MaLHP"), ofStudent, {maSV, maSV});
    db::dialect::lockRows(gConnection, QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), {maSV}, db::dialect::RowLock::Delete);
}

void XoaSVHet(const QString &maSV)
{
    db::Transaction tx(gConnection);
    HoldStudentForDelete(maSV);
    // The sections lose the student's enrolments from their counts.
    gConnection.exec(QStringLiteral("UPDATE LopHP SET Dadangky = Dadangky - 1 WHERE Dadangky > 0 "
                                    "AND MaLHP IN (SELECT MaLHP FROM SinhvienLopHP WHERE MaSV = ?)"),
                     {maSV});
    for (const char *table : kStudentTables)
        gConnection.exec(QStringLiteral("DELETE FROM %1 WHERE MaSV = ?").arg(QLatin1String(table)), {maSV});
    // The log entry goes with the delete: both stay or neither.
    modHethong::GhiNhatky(QString(), QStringLiteral("Xoá sinh viên"), GetSVHienthi(maSV));
    gConnection.exec(QStringLiteral("DELETE FROM Sinhvien WHERE MaSV = ?"), {maSV});
    tx.commit();
}

QStringList StudentDeleteTables()
{
    QStringList out{QStringLiteral("Sinhvien"), QStringLiteral("LopHP")};
    for (const char *table : kStudentTables)
        out << QLatin1String(table);
    return out;
}

QStringList TeacherDeleteTables()
{
    return {QStringLiteral("Giaovien"), QStringLiteral("QTCongtacGV"), QStringLiteral("QuanheGDGV")};
}

void XoaGVHet(const QString &maGV)
{
    db::Transaction tx(gConnection);
    // Held before the references are counted: a save naming the teacher
    // (holding him with modHoso::HoldTeachers) either ends first and is
    // counted, or waits and then finds him gone.
    db::dialect::lockRows(gConnection, QStringLiteral("Giaovien"), QStringLiteral("MaGV"), {maGV}, db::dialect::RowLock::Delete);
    bool busy = countWhere(QStringLiteral("LopHP"), QStringLiteral("MaGV"), maGV) > 0;
    for (const char *table : {"Phongthi1", "Phongthi2"})
        for (const char *column : kInvigilatorColumns)
            if (!busy && modGlobal::KiemtraCotSys(QLatin1String(table), QLatin1String(column)))
                busy = countWhere(QLatin1String(table), QLatin1String(column), maGV) > 0;
    if (busy)
        throw db::DbError(QStringLiteral("Không xoá được giáo viên %1: giáo viên còn dạy lớp học phần hoặc coi thi.")
                              .arg(GetGVHienthi(maGV)));
    // A supervisor or committee member stays: a thesis must not lose them unnoticed.
    if (countWhere(QStringLiteral("Sinhvien"), QStringLiteral("MaGVHD"), maGV) > 0
        || countWhere(QStringLiteral("Hoidong"), QStringLiteral("MaGV"), maGV) > 0)
        throw db::DbError(
            QStringLiteral("Không xoá được giáo viên %1: giáo viên còn hướng dẫn luận văn hoặc ở trong hội đồng bảo vệ.")
                .arg(GetGVHienthi(maGV)));
    // A home class keeps its adviser: the class is given another one first.
    if (countWhere(QStringLiteral("Lop"), QStringLiteral("MaGV"), maGV) > 0)
        throw db::DbError(QStringLiteral("Không xoá được giáo viên %1: giáo viên còn là giáo viên chủ nhiệm của lớp.")
                              .arg(GetGVHienthi(maGV)));
    gConnection.exec(QStringLiteral("DELETE FROM QTCongtacGV WHERE MaGV = ?"), {maGV});
    gConnection.exec(QStringLiteral("DELETE FROM QuanheGDGV WHERE MaGV = ?"), {maGV});
    const QString note = GetGVHienthi(maGV);
    gConnection.exec(QStringLiteral("DELETE FROM Giaovien WHERE MaGV = ?"), {maGV});
    modHethong::GhiNhatky(QString(), QStringLiteral("Xoá giáo viên"), note);
    tx.commit();
}

} // namespace modHoso

namespace modGlobal {

QStringList EnrolmentDeleteTables()
{
    QStringList out{QStringLiteral("SinhvienLopHP"), QStringLiteral("LopHP")};
    for (const char *table : kEnrolmentTables)
        out << QLatin1String(table);
    return out;
}

bool XoaSVLopHP(const persons::Identity &student, const QString &maLHP)
{
    const QString &maSV = student.code;
    // Section, then student: the order every write of enrolments holds them
    // in; a grade save holds the section too, so the grade is read after it.
    // The student's payments are spread again over what he keeps.
    QVector<db::TableRows> writes;
    for (const QString &table : EnrolmentDeleteTables())
        writes.append({table, QStringList{maLHP}});
    const db::WritePlan plan{QStringLiteral("removal from a section"), writes, {{QStringLiteral("Hocphi"), QStringList{maSV}}}, {}};
    struct Graded {};
    try {
        db::lockedWrite(
            gConnection, plan,
            [&] {
                // Codes are given again at once: the student the window showed, under his lock.
                gridsave::requirePersonsAsShown(persons::Kind::Student, {student}, kNotRemoved);
                if (CoDHP(maSV, maLHP))
                    throw Graded{};
            },
            [&] {
                for (const char *table : kEnrolmentTables)
                    gConnection.exec(QStringLiteral("DELETE FROM %1 WHERE MaSV = ? AND MaLHP = ?").arg(QLatin1String(table)),
                                     {maSV, maLHP});
                const int removed =
                    gConnection.exec(QStringLiteral("DELETE FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?"), {maSV, maLHP});
                if (removed > 0)
                    gConnection.exec(QStringLiteral("UPDATE LopHP SET Dadangky = Dadangky - 1 WHERE MaLHP = ? AND Dadangky > 0"),
                                     {maLHP});
                changehooks::enrolmentsChanged(maSV);
            });
    } catch (const Graded &) {
        return false;
    }
    return true;
}

} // namespace modGlobal
