#pragma once
// The main window's work on the database, without widgets: the tests that
// refuse a delete while a node still holds records, the deletes of tree nodes
// with what hangs on them, the lists that expand a selection through the
// database, the moves of students, teachers and rooms, and the program's own
// working list Danhsach.
#include "shared/db/DbError.h"
#include "shared/db/PersonIdentity.h"
#include "shared/grid/GridSave.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <optional>

namespace modMain {

// The main window's name in the activity log.
QString LogWindow();

// ----- refusal tests: true while a dependent row exists -----
// A class of the course year (its code begins with the key).
bool TontaiLopKhoa(const QString &maKH);
// A class of the major in any course year of its level (key of a major node:
// level letter, two course-year characters, three major characters; or the
// major's code: level letter, three major characters).
bool TontaiLopNganh(const QString &keyNganh);
bool TontaiSVLop(const QString &maL);
bool TontaiSVLopHP(const QString &maLHP);
bool TontaiDonviCon(const QString &maDV);
bool TontaiGVDonvi(const QString &maDV);
bool TontaiLopHPDonvi(const QString &maDV);
bool TontaiNhomphongCon(const QString &maNP);
bool TontaiPhongNhom(const QString &maNP);

// ----- deletes of tree nodes -----
enum class Node { Khoahoc, Nganh, Lop, LopHP, Donvi, Nhomphong };
// The warning that refuses deleting the node while rows still hang on it
// (the refusal tests above, in order); "" when it may go.
QString DeleteRefusal(Node node, const QString &code);
// A delete refused inside its transaction: its text is the warning to show.
class DeleteRefused : public db::DbError {
public:
    using db::DbError::DbError;
};
// A node as its tree showed it: the code (a major's MaNG), the node's text
// and, for units and room groups, the code of the node it hangs under. A
// section carries besides the rows its Delete removes with it, as they were
// when the section was selected (SectionRows): a section's code is given
// again to the next section of its course, so neither code nor name alone
// tells that it is still the one shown.
struct ShownNode {
    QString code;
    QString text;
    std::optional<QString> parent;
    std::optional<QStringList> rows;
};
// A section's row and how many rows of each kind hang on it, as a Delete of
// the section compares them.
QStringList SectionRows(const QString &maLHP);
// The refusal of a Delete whose node is no longer as its tree showed it (the
// shared stale refusal, naming the node as the tree did): nothing deleted.
class NodeChanged : public gridsave::Stale {
public:
    using gridsave::Stale::Stale;
};
// Each deletes the rows that hang on the node, children first, then the node's
// own row, all in one transaction: a failing statement leaves everything as
// it was and throws DbError. Under the locks the node is compared with what
// its tree showed (NodeChanged) and the refusal is tested again
// (DeleteRefused), nothing deleted. The caller writes the log entry afterwards.
void XoaKhoahoc(const ShownNode &node);
void XoaNganh(const ShownNode &node);
void XoaLop(const ShownNode &node);
void XoaLopHP(const ShownNode &node);
void XoaDonvi(const ShownNode &node);
void XoaNhomphong(const ShownNode &node);

// ----- lists expanded through the database (quoted code lists in and out) -----
// Students of the classes whose status the lists show.
QString DSSVLop(const QString &dsLop);
// Students enrolled in the sections, once per enrolment.
QString DSSVLopHP(const QString &dsLopHP);
QString DSGVDonvi(const QString &dsDonvi);
QString DSPHNhomphong(const QString &dsNhomphong);
// Exam rooms of attempt 1 or 2 whose code begins with the term and course codes.
QString DSPhongthiHocphan(const QString &maHK, const QString &maHP, int lan);
// Mail addresses of the students (teachers) in list order, ", " between them;
// a value that is no single address (line breaks, blanks, not one "@") is
// left out, so it cannot add recipients or header lines. "" when none.
QString DSEmailSV(const QString &dsSV);
QString DSEmailGV(const QString &dsGV);
// A single address as the mail window accepts it: one "@", no blanks or line breaks.
bool IsMailAddress(const QString &address);

// ----- moves -----
// A move is chosen in a list and done on a click of its target in the tree.
// It acts on each chosen row as its list showed it: a person's code alone
// names nobody, since a moved or deleted person's code is given at once to
// the next one. Each move runs in one transaction under the moved rows'
// locks and the right to move them, compares every chosen row with what is
// stored now and is refused (Moved, nothing moved) when one changed, moved
// or went since its list showed it; a target gone or changed since its tree
// showed it is refused alike (TargetChanged), a full class with DbError.
// Its log entries are written in the same transaction.
enum class Move { Student, Teacher, Room };
// A chosen row as its list showed it. A person carries his identity as the
// list loaded it, whatever columns it showed; a row without it is refused,
// never taken as the person now holding the code.
struct Shown {
    QString code;
    std::optional<QString> owner;  // the class, unit or room group it was listed under
    std::optional<QString> name;   // a room's name; a person's family and given name where a list gave only that
    std::optional<persons::Identity> person; // a person as his list loaded him
    // From a list's ShownRow: keys "code", "owner", "name" and the identity's (personshown::put).
    static Shown fromMap(const QVariantMap &map);
};
// The identity of a person as stored now, in a shown row's keys with
// "name": for a chosen list that takes a row from a window that does not
// carry it, at the moment the row is put there. Empty when there is none.
QVariantMap PersonNow(Move kind, const QString &code);
// The refusal of a move whose chosen rows are no longer as their list showed
// them: the shared stale refusal, naming them as loaded (a person by name
// and number, never by code); codes() are theirs.
class Moved : public gridsave::Stale {
public:
    Moved(const QString &text, const QStringList &codes) : gridsave::Stale(text), m_codes(codes) {}
    const QStringList &codes() const { return m_codes; }

private:
    QStringList m_codes;
};
// The refusal of a move whose target was deleted or changed since its tree
// showed it: the shared stale refusal naming the target as the tree did.
class TargetChanged : public gridsave::Stale {
public:
    using gridsave::Stale::Stale;
};
// The waiting move (with gChuyenSV, gChuyenGV, gChuyenPH): the rows chosen,
// and whether they were chosen in a chosen list or in a list window.
struct Waiting {
    QVector<Shown> rows;
    bool fromChosenList = false;
};
inline Waiting gChuyenTu;
// Moves the students (in their order number) into the class, each under the
// class's next free code; the referring rows follow the new code through the
// database; one log entry per student. Returns the last new code. Also
// refused when the class is full. The target is the class as its tree showed it.
QString ChuyenLop(const QVector<Shown> &students, const ShownNode &target);
// Moves the teachers into the unit; their codes stay. One log entry per teacher.
void ChuyenDonvi(const QVector<Shown> &teachers, const ShownNode &target);
// Moves the room into the group, and logs it.
void ChuyenNhomphong(const Shown &room, const ShownNode &target);

// ----- the working list Danhsach of this program -----
// Replaces this program's rows by the codes, numbered from 1, in one
// transaction; other programs' rows stay untouched.
void GhiDanhsach(const QStringList &codes);
// This program's rows in their order.
QStringList DocDanhsach();

} // namespace modMain
