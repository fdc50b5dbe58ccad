#pragma once
#include "shared/db/PersonIdentity.h"
#include <QHash>
// The data side of the teacher list: its lookups (the foreign keys of
// Giaovien), its column sets, the set-based load of the teachers of units,
// the code and number makers, the row checks, the writing of rows and the
// deletes that refuse a teacher something still names. No widgets here.
#include "shared/ListColumns.h"

#include <QPair>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

namespace teacherlist {

using listcols::EditRow;
using listcols::ListColumn;
using listcols::LookupItems;

// The window's name in the activity log.
QString Tag();

// The teacher columns a column set may show, in order.
QStringList ListFields();
// Reads the foreign keys of Giaovien into gDSTruongGV / gSoTruongGV.
void LoadDSTruongGV();
// The teacher list as the shared list machinery sees it (lookups of gDSTruongGV).
listcols::ListShape Shape();
// The columns of TabCfgGV shown, then those of TabCfgGV2 whose column exists; MaGV first.
QVector<ListColumn> ColumnSet();

// ----- the listing -----

// "ORDER BY" text of a listing: a column of Giaovien, or "Ten, Holot";
// descending puts DESC on each. Anything else orders by TT.
QString OrderBy(const QString &field, bool ascending);

struct ListRow {
    QString maGV;
    QString maDV; // the unit he is listed under
    persons::Identity identity; // as loaded, shown or not
    QStringList texts; // one per column of the set
    QStringList datas; // lookup codes
};
struct ListData {
    QVector<ListRow> rows;
    QStringList codes; // the listed codes, sorted
    // Each teacher's stored order (TT) as read, which the list's order save
    // compares with (gridsave::orderAsRead).
    QVector<QPair<QString, QVariant>> order;
    QString clashes;               // the warning of logins equal to a staff name ("" for none)
    // Who each teacher is, read with the rows (a code is reused at once).
    persons::Loaded persons;
};
// One query: the teachers of the units in the order given, with their stored
// order and whether their login is a staff name; lookup names come from the
// items already loaded.
ListData ReadList(const QVector<ListColumn> &columns, const QVector<LookupItems> &lookups, const QStringList &units,
                  const QString &field, bool ascending);
// Writes TT = 1, 2, 3 ... in the order given, in one transaction, to the
// teachers of the units as the list showed them (shown: each one's
// ListRow::identity by upper-case code): a teacher added, deleted or given
// another number, name or date of birth elsewhere since is refused
// (gridsave::Stale, naming him) and nothing is written.
void Renumber(const QStringList &units, const QString &field, bool ascending, const persons::Loaded &shown);

// ----- codes and numbers -----

// The unit's next teacher code "unit_NNN": the first free serial after the
// unbroken run 001, 002, ... of the unit's codes in the list, passing over
// serials that a stored teacher holds (moved away, or added elsewhere).
// "" when the unit code is not 3 characters or 999 is reached.
QString NextTeacherCode(const QString &unit, const QStringList &listCodes, const QSet<int> &storedSerials);
// The serials of the stored codes "unit_NNN".
QSet<int> StoredSerials(const QString &unit);
// NextTeacherCode against the stored teachers.
QString TaoMaGV(const QString &unit, const QStringList &listCodes);

// The next teacher number from the numbers of the list: the first gap of
// their run whose number nobody holds, else the first number after the run
// that nobody holds. "" and a message when the serial outgrows its width.
QString NextTeacherNumber(int width, const QStringList &numbers, const std::function<bool(const QString &)> &taken,
                          QString *message = nullptr);
// A student or a teacher holds the number (it is also a sign-in name).
bool NumberTaken(const QString &maso);
// OPTION/DodaiSTT (default 2) and OPTION/TaoMaGV (automatic numbers).
int SerialWidth();
bool AutoNumbers();

// ----- checks and writing -----

// The check of the rows first..last (0-based) before a save; see listcols::CheckRows.
listcols::CheckResult CheckRows(const QVector<ListColumn> &columns, const QVector<EditRow> &rows, int first, int last);

// The words a number typed by hand that another teacher holds is refused
// with: in the record form, and in the list (its check and its save).
QString MsgNumberTaken();
QString MsgListNumberTaken();
// Whether a teacher other than maGV (any teacher, when adding) holds the
// number maso typed by hand; read inside a save under the number's own lock,
// held to the save's end (taken after the account names and, when adding,
// the unit's codes), so two saves of one number, from the list or the record
// form, never pass together.
bool TypedNumberTaken(const QString &maso, const QString &maGV, bool adding);

// A new teacher row of the unit the proposed code ("unit_NNN") begins with,
// under that code, or under the unit's next free code when the proposal is
// taken (another workstation stored it meanwhile); retried when a code is
// taken while inserting. Its place (TT) is made under the unit's lock, so
// teachers added to one unit at once never share one: place (the list's row)
// in a unit without places, else past the unit's greatest place, or place
// when that is higher. Returns the code; DbError without a unit.
QString InsertNewTeacher(const QString &proposed, int place, const QStringList &columns, const db::Params &values);

// The save of the teacher list's grid (listcols::SaveTable), keyed by MaGV,
// the unit never written: a changed row writes its changed columns; an added
// row is inserted by InsertNewTeacher at its grid row's place under its
// proposed code (the code used put into the row's key), and gets its log entry; a number made
// automatically that someone took meanwhile is made again. Hoten and the
// short names follow. A teacher deleted elsewhere is refused, never made again.
// Refused without the add or the edit right, checked where it writes.
gridsave::Table SaveTable(const QVector<ListColumn> &columns, const QVector<listcols::LookupItems> &lookups);
// The Delete of the teacher list (gridsave::erase): each teacher as the
// window loaded him, held first; one whom something still names (Referenced)
// stays and his name goes to *kept. Refused without the delete right.
gridsave::Table DeleteTable(const QVector<ListColumn> &columns, const QVector<listcols::LookupItems> &lookups, QStringList *kept);

// Codes of the list that no Giaovien row has.
QStringList MissingCodes(const QStringList &codes);
// The list order (TT) through the grid save's order: a teacher reordered or
// deleted elsewhere since the load is refused; the listed units are held
// after the teachers; logged with note.
gridsave::Table OrderTable(const QStringList &units, const QString &note);

// ----- deleting -----

// The codes among these that something still names: a course section, an
// exam room, a supervised thesis or a defence committee.
QSet<QString> Referenced(const QStringList &codes);
bool TontaiDulieuGV(const QString &maGV);
// Deletes a teacher with the dependent rows; refused (DbError) while the
// teacher is named anywhere. One transaction.
void DeleteTeacher(const QString &maGV);

} // namespace teacherlist
