#pragma once
#include "shared/Globals.h"
#include "shared/db/Connection.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// Who is busy when: the class slots (TKB) and the exam sittings of both
// attempts (Phongthi1, Phongthi2) of students, teachers, rooms, sections or
// section groups over a range of dates. Every clash test and every weekly
// occupancy question is answered from one load of this kind: one query for
// the slots and one for each exam table, whatever the number of people,
// rooms or days asked about.
namespace timetable {

enum class Owner { Student, Teacher, Room, Section, Group };

// A student's classes come from his registration requests (Dangkyhoc), his
// enrolments (SinhvienLopHP) or either (a section counted once); his exams
// always from his enrolments' exam rooms.
enum class StudentClasses { Registered, Enrolled, Either };

struct Busy {
    QString owner;  // the student, teacher, room, section or group it belongs to
    QDate ngay;
    int tiet = 0;   // first period (0 for a sitting outside the grid)
    int sotiet = 0;
    int attempt = 0; // 0: a class slot; 1 or 2: an exam sitting of that attempt
    QString maPH;
    // A class slot; a student's exam sitting carries the course of the
    // section whose enrolment holds it in maHP.
    QString maLHP, tenlop, maHP, maGV;
    QString ghichu;         // the slot's note
    bool coGhichu = false;  // false for a Null note
    // An exam sitting; a sitting without a start time has no clock span.
    QString maPT, phongthi;
    bool coGio = false;
    int gio = 0, phut = 0, thoigian = 0;
    int giamthi = 0; // a teacher's sitting: 1 or 2, the invigilator column that names him

    bool isExam() const { return attempt != 0; }
    // Last period for the weekly layouts: a sitting stored with no periods
    // still takes one.
    int tietCuoi() const { return tiet + (isExam() ? std::max(1, sotiet) : sotiet) - 1; }
    // Clock span in minutes from midnight; false when it has none.
    bool span(int &batdau, int &ketthuc) const;
};

} // namespace timetable

// Texts, a date and numbers: moved in memory as they are.
Q_DECLARE_TYPEINFO(timetable::Busy, Q_RELOCATABLE_TYPE);

namespace timetable {

// What to load. Codes are compared as the database compares them (without
// regard to case).
struct Request {
    Owner owner = Owner::Teacher;
    QStringList codes;          // the owners asked about
    bool everyone = false;      // every owner instead of the codes
    QString studentsOfSection;  // Student: the students enrolled in this section instead of the codes
    QStringList studentsOfSections; // Student: the students enrolled in any of these sections instead of the codes
    StudentClasses classes = StudentClasses::Registered;
    bool exams = true;          // Section and Group have none
    // Class slots of the sections of this term only; unset: any term. A term
    // not known (empty) matches no section.
    std::optional<QString> term;
    // Teacher: a sitting where he holds both invigilator seats is one item
    // per seat (giamthi 1 and 2), as the busy list shows it.
    bool eachSeat = false;
    QDate from, to;             // both days included

    // What every timetable view, busy count, busy list and print shows of
    // its owners: a student's classes are his requests and his enrolments
    // together, each section once; sections and groups have no exams.
    static Request view(Owner owner, const QStringList &codes, const QDate &from, const QDate &to);
};

// A stored slot or sitting left out of a test (the one being edited), so that
// no caller has to change stored rows to test them.
struct Exclude {
    QString maLHP;    // a slot: section, date and first period
    QDate ngay;
    int tiet = 0;
    QString maPT;     // a sitting: exam room code and attempt
    int attempt = 0;
    bool matches(const Busy &b) const;
};

class Occupancy {
public:
    static Occupancy load(db::Connection &c, const Request &r);

    // Owners in no particular order, and every item of one owner in order:
    // date, class slots before the sittings of attempt 1 and 2, first period,
    // then code.
    QStringList owners() const;
    int size() const;
    const QVector<Busy> &of(const QString &owner) const;
    // Items of one owner on one date, in the same order.
    QVector<const Busy *> on(const QString &owner, const QDate &d) const;
    void add(const Busy &b);
    // Removes every owner's slot of a section on a date from a first period
    // (a slot replaced).
    void removeSlot(const QString &maLHP, const QDate &d, int tiet);

private:
    QHash<QString, QVector<Busy>> m_byOwner; // upper-case owner
};

} // namespace timetable
