#pragma once
#include "timetable/Occupancy.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

// The clash tests asked before a slot or an exam sitting is written. Each
// reads only, and answers the empty text when nothing clashes, otherwise a
// header naming who clashes and on which date, then one line per clashing
// class meeting or exam sitting (CR LF between lines, none at the end). Dates
// are texts in the short date form and go into the header as given.
// Periods against periods compare period by period; anything against an exam
// sitting compares clock time, spans that only touch do not clash. A stored
// slot or sitting that is being edited is left out through Exclude. A date
// text that cannot be read finds nothing.
namespace modTKB {

using timetable::Exclude;

QString KiemtraTrungGV(const QString &maGV, const QString &ngay, int tiet, int sotiet, const Exclude &ex = {});
QString KiemtraTrungGVThi(const QString &maGV, const QString &ngay, int gio, int phut, int thoigian,
                          const Exclude &ex = {});
QString KiemtraTrungPH(const QString &maPH, const QString &ngay, int tiet, int sotiet, const Exclude &ex = {});
QString KiemtraTrungPHThi(const QString &maPH, const QString &ngay, int gio, int phut, int thoigian,
                          const Exclude &ex = {});
// dangky: the student's classes from his registration requests, else from his enrolments.
QString KiemtraTrungSV(const QString &maSV, const QString &ngay, int tiet, int sotiet, bool dangky,
                       const Exclude &ex = {});
QString KiemtraTrungSVThi(const QString &maSV, const QString &ngay, int gio, int phut, int thoigian,
                          const Exclude &ex = {});
// Every slot of a section against the student's registered classes and exams.
QString KiemtraTrungLopHP(const QString &maSV, const QString &maLHP);
// The same for a list of students at once; one answer per student, in order.
QStringList KiemtraTrungLopHPDS(const QStringList &dsSV, const QString &maLHP);
// A new slot of a section against each of its enrolled students.
QString KiemtraTrungDSSV(const QString &maLHP, const QString &ngay, int tiet, int sotiet, const Exclude &ex = {});
// A new slot of a section against the other sections of its group; an empty
// group clashes with nothing.
QString KiemtraTrungNhomLHP(const QString &maNLHP, const QString &maLHP, const QString &ngay, int tiet, int sotiet,
                            const Exclude &ex = {});

} // namespace modTKB

namespace timetable {

// The same tests on occupancies already loaded (the week copy tests many
// slots against one load). The occupancy must cover the date.
class ClashNames;

struct EnrolledStudent {
    QString maSV, hoten;
};

class Clashes {
public:
    explicit Clashes(db::Connection &c);
    ~Clashes();
    Clashes(const Clashes &) = delete;
    Clashes &operator=(const Clashes &) = delete;

    QString teacher(const Occupancy &o, const QString &maGV, const QDate &d, const QString &ngay, int tiet, int sotiet,
                    const Exclude &ex = {});
    QString room(const Occupancy &o, const QString &maPH, const QDate &d, const QString &ngay, int tiet, int sotiet,
                 const Exclude &ex = {});
    // The lines of one student under the header "Ngày <date>:", or "".
    QString student(const Occupancy &o, const QString &maSV, const QDate &d, const QString &ngay, int tiet, int sotiet,
                    const Exclude &ex = {});
    QString students(const Occupancy &o, const QVector<EnrolledStudent> &list, const QDate &d, const QString &ngay,
                     int tiet, int sotiet, const Exclude &ex = {});
    QString group(const Occupancy &o, const QString &maNLHP, const QString &maLHP, const QDate &d, const QString &ngay,
                  int tiet, int sotiet, const Exclude &ex = {});
    // An exam sitting (start hour, minute, length) against a teacher, a room
    // or a student, with the texts of KiemtraTrungGVThi, ...PHThi, ...SVThi.
    QString teacherSitting(const Occupancy &o, const QString &maGV, const QDate &d, const QString &ngay, int gio, int phut,
                           int thoigian, const Exclude &ex = {});
    QString roomSitting(const Occupancy &o, const QString &maPH, const QDate &d, const QString &ngay, int gio, int phut,
                        int thoigian, const Exclude &ex = {});
    QString studentSitting(const Occupancy &o, const QString &maSV, const QDate &d, const QString &ngay, int gio, int phut,
                           int thoigian, const Exclude &ex = {});

    // The enrolled students of a section in their order.
    static QVector<EnrolledStudent> enrolled(db::Connection &c, const QString &maLHP);

private:
    db::Connection &m_c;
    std::unique_ptr<ClashNames> m_names;
};

} // namespace timetable
