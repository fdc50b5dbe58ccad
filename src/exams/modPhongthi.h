#pragma once
// Exam rooms of one course in one term per attempt (Phongthi1, Phongthi2) and
// their candidates (enrolments placed in a room, with a seat number). The
// attempt picks fixed table and column names; any attempt but 1 or 2 has no
// rooms and no candidates.
#include "shared/db/PersonIdentity.h"
#include "shared/Globals.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

class bmTxCombo;

namespace exams {

// Table and column names of one attempt.
struct Attempt {
    int n;
    QString table;    // Phongthi1
    QString key;      // MaPT1: the room table's key and the enrolment's room
    QString seat;     // TTPT1
    QString eligible; // ThiL1
    QString sat;      // DaThiL1
    QString mark;     // CT1: the attempt's exam mark
};
// nullptr for anything but 1 or 2.
const Attempt *attempt(int n);

// One exam room row.
struct ExamRoom {
    QString maPT, phongthi;
    QDate ngay;          // invalid: no sitting yet
    bool coGio = false;  // Gio and Phut both set
    bool gioSet = false, phutSet = false;
    int gio = 0, phut = 0, thoigian = 0, tiet = 0, sotiet = 0;
    bool coThoigian = false;
    QString maGV1, maGV2, maPH, ghichu, maGVCT;

    // "dd/MM/yyyy (hh:mm-hh:mm)", "" without a date.
    QString lichText() const;
};

// The rooms whose code starts with the term and course codes, by name.
QVector<ExamRoom> roomsOfCourse(db::Connection &c, const QString &maHK, const QString &maHP, int lan);
// The rooms of several term+course prefixes (7 characters each).
QVector<ExamRoom> roomsOfCourses(db::Connection &c, const QStringList &prefixes, int lan);
bool loadRoom(db::Connection &c, const QString &maPT, int lan, ExamRoom &room);

// A row of the exam schedule: the room with its course and the names of its
// invigilators, physical room and grader.
struct ScheduleRow {
    ExamRoom room;
    QString hocphan, gv1, gv2, phong, gvct;
};
// Rooms of the term+course prefixes whose course exists, by course name,
// course code and room name; one room when maPT is given.
QVector<ScheduleRow> scheduleRows(db::Connection &c, const QStringList &prefixes, int lan, const QString &maPT = {});
// Sets the grader of every room to its sections' one teacher (none when
// several or none); one transaction.
void setGraders(db::Connection &c, const QStringList &rooms, int lan);

// A candidate of a room: the enrolment and its student.
struct Candidate {
    QString maSV, maso, holot, ten;
    QDate ngaysinh;
    persons::Identity person; // who the student is, as read
    QString maLHP, tenlop, maL;
    int seat = 0;          // 0: none stored
    QString dangkymoi;     // "1", "0" or "" for Null
    QString ct;            // the attempt's exam mark of the enrolment, "" for Null
};
// Everyone placed in the room whatever the section or term, by seat, then
// given name and family names.
QVector<Candidate> candidatesOfRoom(db::Connection &c, const QString &maPT, int lan);
// Candidates per room code (upper case) for many rooms at once.
QHash<QString, int> candidateCounts(db::Connection &c, const QStringList &rooms, int lan);

} // namespace exams

namespace modPhongthi {

// Candidates in the room; 0 for an empty code.
int DemSVPhongthi(const QString &maPT, int lan);
// The course's rooms of the term by name: shown text the name, key the code.
void LoadPhongthiCombo(bmTxCombo *combo, const QString &maHK, const QString &maHP, int lan);
// Quoted list of the sections that have candidates in the room ("''" for none).
QString GetDSLHPPhongthi(const QString &maPT, int lan);
// The one kind-1 formula of the room's sections (sections without one do not
// count); "" when none or several.
QString GetMaCT1Phongthi(const QString &maPT, int lan);
// The one teacher of the room's sections; "" when none, several, or a section
// without a teacher beside one with.
QString GetMaGVPhongthi(const QString &maPT, int lan);
// True when every section with candidates in the room has its formula of the
// kind (1 or 2) set; true for a room without candidates.
bool PhongthiCoCongthuc(const QString &maPT, int lan, int kind);

} // namespace modPhongthi
