#pragma once
// Registering students into a course section and cancelling a registration.
// The tests run in the order of the window that asks; the first that fails
// answers its message and nothing is written. The tests and the writes run in
// one transaction that holds the section row, so the section's lock, its free
// places and the students' earlier registrations are read as they are when
// the requests are written: two workstations filling the last places of a
// section cannot both take them.
#include "shared/db/PersonIdentity.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace modDangkyHP {

// Who asks: the registration window of one student, or the registration of a
// list into one section (capacity for the whole list first, then each
// student's tests, each message headed by the student's name).
enum class Cach { MotSV, DanhSach };

// A refused registration or cancel: the message as shown, the student of the
// list it names (-1 none), and whether the window puts the focus on its
// section grid.
struct Loi {
    QString text;
    int index = -1;
    bool focusSections = false;
    bool ok() const { return text.isEmpty(); }
};

inline const QString kDaKhoa = QStringLiteral("Lớp học phần đã bị khóa.");
inline const QString kDaDangkyLHP = QStringLiteral("Lớp học phần đã được đăng ký.");
inline const QString kDuSoluong = QStringLiteral("Lớp học phần đã đủ số lượng.");
inline const QString kDaDangkyHP = QStringLiteral("Học phần đã được đăng ký.");
inline const QString kKhongThuocCN = QStringLiteral("Học phần không thuộc chuyên ngành.");
inline const QString kChuaChonLHP = QStringLiteral("Chưa chọn lớp học phần.");
inline const QString kViphamSonghanh = QStringLiteral("Vi phạm điều kiện song hành các học phần:");
inline const QString kDaCoDiem = QStringLiteral("Sinh viên đã có điểm.");

// Every test for every student, without writing: the first failure of each
// student in the window's order ("" when the student passes), after the
// section's own tests (lock, capacity of the whole list), whose failure is
// returned in `section`.
struct KetquaKiemtra {
    QString section;
    QVector<Loi> students;
};
KetquaKiemtra KiemtraTatca(const QStringList &students, const QString &maLHP, Cach cach);
// The first failure in the window's order; ok() when every test passes.
Loi Kiemtra(const QStringList &students, const QString &maLHP, Cach cach);

// Tests, then writes a pending request per student, recounts the section
// and writes one activity-log entry per student, all in one transaction.
// The students are those the window showed (each code with who he is): when
// any of them no longer holds his code as shown (moved away, his code
// given to another, or gone) the whole request is refused (gridsave::Stale,
// the shared refusal naming him as shown) and nothing is written.
// logWindow, logAction: the log's window and action texts.
Loi Dangky(const QVector<persons::Identity> &students, const QString &maLHP, Cach cach, const QDateTime &when,
           const QString &logWindow, const QString &logAction);

// Cancels the student's registration of the section: refused when another
// registration of the term needs this course as its parallel course, when
// the section is locked, or when the student has a grade row there, tested in
// that order; else the request, the enrolment with its marks and attendance
// go, the section is recounted and the student's payments are spread again,
// with the log entry, in one transaction. shownLocked: the lock as the
// window shows it, which refuses like the stored one. The student is the
// one the window showed: one no longer holding his code as shown is refused
// first (gridsave::Stale, as Dangky refuses him) and nothing is written.
Loi Huy(const persons::Identity &student, const QString &maLHP, const QString &logWindow, const QString &logAction,
        bool shownLocked = false);

} // namespace modDangkyHP
