#pragma once
#include "shared/db/DbError.h"
#include "shared/db/PersonIdentity.h"

#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// The grade entry of one course section: its columns from the section's
// formula, its students and marks read in a few queries, a row's grades from
// the grade engine, and the save and delete of the whole grid, each in one
// transaction with its log entry.
namespace gradeentry {

// Which member of the grade-entry family: formula kind 1 or 2, exam attempt 1
// or 2, one section or the candidates of one exam room (kind 1 only).
struct Variant {
    int kind = 1;
    int attempt = 1;
    bool byRoom = false;
};

enum class Role { Coursework, Mean, Exam, AttemptGrade, Grade, Letter, FourPoint, Fail, Note };

struct Column {
    QString key; // also the field of the mark table
    QString caption;
    Role role = Role::Coursework;
    float weight = 0.0f; // kind 1: the component's or the exam's weight
    int coefficient = 0; // kind 2: 1, 2 or 3
    int attempt = 0;     // exam and attempt-grade columns
    bool editable = false;
};

struct Student {
    QString maSV, maso, holot, ten;
    QString maLHP; // the student's own section (a room holds several)
    QDate ngaysinh;
    persons::Identity person; // who the row is, as the sheet loaded him
    int thiL1 = -1; // admitted to the first attempt: 1, 0, or -1 when not recorded
    QStringList cells;  // one text per column, "" for none
    QStringList loaded; // the cells as read, for the check against other saves
    bool stored = false; // its mark row was there when loaded or last saved
};

struct Sheet {
    Variant variant;
    QString maLHP, tenlop, maHP;
    // By room: the term, the chosen room (empty until one is chosen) and its name.
    QString maHK, room, roomName, tenHP;
    float diemDat = 5.0f;
    bool mayEditCoursework = false;
    bool mayEditExam = false;
    QVector<Column> columns;
    QVector<Student> students;
    // The user asked for every grade to be computed again since the load or
    // the last save: a row whose grades then differ is a change of his too.
    bool recomputed = false;
    // The formula the columns were built from (MaCT1 or MaCT2 by the kind)
    // and its details as read then: the weights and components of kind 1 in
    // column order, the three counts of kind 2. A save computes with them
    // only while the sections still name that formula and it still holds them.
    QString formula, formulaRead;

    int column(const QString &key) const;
    bool mayEdit() const { return mayEditCoursework || mayEditExam; }
    // Delete clears marks of every kind the attempt holds, so it needs every right.
    bool mayDelete() const;
    QString markTable() const { return variant.kind == 2 ? QStringLiteral("KetquaLopHP2") : QStringLiteral("KetquaLopHP1"); }
};

// The section's formula kind from LopHP.MaKND (0 when unknown).
int sectionKind(const QString &maLHP);

// Reads the section, the entry rights of the signed-in account, the columns
// and every student with his marks. Throws db::DbError.
Sheet load(const QString &maLHP, Variant variant);
// The by-room sheet of a course in a term: the rights, no room chosen yet.
Sheet loadRoomSheet(const QString &maHK, const QString &maHP, int attempt);
// The exam rooms of the course in the term for the attempt, (code, name) by name.
QVector<QPair<QString, QString>> examRooms(const QString &maHK, const QString &maHP, int attempt);
// Chooses a room: its sections must share one kind-1 formula. Returns the
// warning that refuses it (the sheet then has no room), or "" when the
// columns and candidates are loaded.
QString chooseRoom(Sheet &sheet, const QString &room, const QString &roomName);
// Reads the formula, the students and the marks again. True when the
// formula changed since the sheet read it: its columns were built again.
bool reload(Sheet &sheet);

// A typed mark: empty, or a number from 0 to 10.
bool validMark(const QString &text);

// Recomputes the computed cells of one student through the grade engine.
void computeRow(const Sheet &sheet, Student &student);
void computeAll(Sheet &sheet);

// The check copy: a second entry of a kind-1 section's first-attempt marks by
// the accounts marked for cross-checking. True when it holds marks.
bool hasCheckCopy(const Sheet &sheet);
// The cells (student index, column index) whose mark differs from the check
// copy; marks the copy leaves empty and students it lacks are not compared.
QVector<QPair<int, int>> checkCopyMismatches(const Sheet &sheet);

// A save or delete the program refuses with its own message (a right or the
// teachers' lock gone since the sheet was read, a mark that is no mark, a save
// from another workstation at the same moment): nothing is written.
class Refused : public db::DbError {
public:
    using db::DbError::DbError;
};

// A refusal because marks the sheet showed, or its formula (or the formula
// its sections name), were changed elsewhere since it was read: nothing is
// written; the window offers to read the sheet again, formula included.
class Stale : public Refused {
public:
    using Refused::Refused;
};

inline const QString kSavedElsewhere = QStringLiteral(
    "Bảng điểm vừa được lưu ở máy khác, dữ liệu chưa được lưu. Hãy nạp lại danh sách rồi lưu lần nữa.");

// How a refusal names the marks of these students (number and name each):
// "Điểm của sinh viên …" or "Điểm của các sinh viên …", five at most.
QString marksOf(const QStringList &students);

struct SaveResult {
    // Students whose marks another save changed since they were read: nothing is written.
    QStringList conflicts;
    // By room: sections outside the account's scope, whose candidates are not written.
    QStringList skipped;
    int written = 0; // rows written
};

// Saves every student's editable marks, the grades, the enrolment, the course
// results, the entry record and the log in one transaction. Typed marks are
// checked and stored in the form a load shows them, which becomes the sheet's
// baseline for the next save; a row not written (by room: a section outside
// the scope) shows its marks as loaded again. The rights, the sections' scope
// and the teachers' lock are read again inside the transaction, under a lock
// of the sections' rows, and the formula under its own lock. Throws Stale
// (the formula), Refused, or db::DbError for any other failure.
SaveResult save(Sheet &sheet, const QString &window);

// Deletes the section's grades of the variant's attempt in one transaction,
// under the same checks, and reloads the sheet. By room, returns the sections
// left out as outside the account's scope.
QStringList deleteGrades(Sheet &sheet, const QString &window);

} // namespace gradeentry
