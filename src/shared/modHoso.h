#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// Student and teacher codes and numbers, study history, year counts and the
// deletion of a student or a teacher with everything that hangs on them.
namespace modHoso {

// Messages of the code makers.
QString MsgLopDu();    // a class already has 999 student codes
QString MsgDonviDu();  // a unit already has 999 teacher codes
QString MsgSTTQuaDai(); // the student-number serial has outgrown its width

// Holds the class's codes until the transaction ends: two workstations adding
// or moving students into one class make their codes one after the other,
// and a class is deleted only while nobody saves into it.
void LockClassCodes(const QString &maL);
// A class students are added or brought back into: its row held against its
// Delete (recordsave::ParentGone, naming it, when it went meanwhile), then its
// codes. The row before the codes, as the class's Delete and a move into the
// class take them, so none of them waits for another in a circle.
void HoldClassForNewStudents(const QString &maL);
// The same for the teacher codes of a unit.
void LockTeacherCodes(const QString &maDV);
// The class's first free student code: class code + "_" + 3 digits, the
// first gap in the serials from 001; "" when 001 to 999 are all taken.
// Takes the class's lock first, so the code stays free until the transaction ends.
QString TaoMaSVLop(const QString &maL);
// The unit's first free teacher code: unit code + 3 digits (codes with "_"
// between count too); "" when 001 to 999 are all taken.
QString TaoMaGVDonvi(const QString &maDV);
// The next free student number: prefix + the first free serial of DodaiSTT
// digits (INI OPTION, default 2). "" when the serial outgrows that width;
// the message to show (modMessage::MsgCritical) is then set in *message.
QString TaoMasoSV(const QString &prefix, QString *message = nullptr);

// Writes a new student (teacher) row under the class's (unit's) first free
// code inside one transaction, retrying when another workstation takes the
// code meanwhile; insert(code) writes the row. Throws DbError with MsgLopDu
// (MsgDonviDu) when the class (unit) is full. Returns the code used.
QString ThemSVLop(const QString &maL, const std::function<void(const QString &maSV)> &insert);
QString ThemGVDonvi(const QString &maDV, const std::function<void(const QString &maGV)> &insert);

bool TontaiMaSV(const QString &maSV);
bool TontaiMaGV(const QString &maGV);
// The number is taken: by any student when the record is new, else by
// another student than maSV. The same for teachers. An empty number is no
// number and is never taken.
bool TrungMasoSV(const QString &maso, const QString &maSV, bool moi);
// The database holds each student number once (its unique index is there):
// read once per connection.
bool MasoSVDuynhat();
bool TrungMasoGV(const QString &maso, const QString &maGV, bool moi);
// Their statement for Sinhvien (teachers: Giaovien), binding the number and,
// for a record not new, its code.
QString TrungMasoSql(bool teachers, bool moi);

// One study-history row with the server's time; an empty note is stored empty.
void GhiQTHoctap(const QString &maSV, const QString &noidung, const QString &ghichu);
// Recomputes Tuoidoi, Tuoidang and Tuoidoan of the students whose code begins
// with the prefix; only the students whose stored ages differ are written.
void TinhTuoiSV(const QString &prefix);

// Inside a transaction, holds a student about to be deleted and the sections
// he is in or asked for: a payment or a registration being saved for him is
// waited for, and one that comes later finds him gone.
void HoldStudentForDelete(const QString &maSV);
// Deletes a student and every row that hangs on the student code, in one
// transaction with its log entry; the registration counts of the student's
// sections go down by the enrolments deleted.
void XoaSVHet(const QString &maSV);
// The tables XoaSVHet writes, for the save whose scope it runs in.
QStringList StudentDeleteTables();
// Deletes a teacher with work history and family in one transaction with its
// log entry. Refused (DbError) while the teacher teaches a section,
// invigilates an exam room, supervises a thesis, sits on a committee or
// advises a home class.
void XoaGVHet(const QString &maGV);
// The tables XoaGVHet writes.
QStringList TeacherDeleteTables();
// Inside a save that writes rows naming teachers (a supervisor, a committee
// member): holds those teachers until the transaction ends, so a delete of
// one waits for the save and then counts its rows (XoaGVHet refuses), and
// returns the codes among them that no longer exist, which the save must
// refuse. Empty codes are skipped.
QStringList HoldTeachers(const QStringList &codes);

} // namespace modHoso
