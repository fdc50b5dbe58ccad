#pragma once
// The data side of the student list: its lookups (the foreign keys of
// Sinhvien), its column sets, the set-based load of a class list, the code and
// number makers, the row checks and the writing of rows. No widgets here.
#include "shared/db/PersonIdentity.h"
#include "shared/Globals.h"
#include "shared/ListColumns.h"
#include "shared/db/Connection.h"
#include "shared/grid/GridOrder.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

class bmSheet;

namespace studentlist {

// ----- dates -----

// The local date (and time) a cell's or a box's text names; invalid when none.
QDateTime CellDate(const QString &text);
// A stored value as the lists show a date: dd/MM/yyyy, its text when it is no date.
QString DateValueText(const QVariant &v);

// ----- lookups -----

// Reads the foreign keys of Sinhvien into gDSTruongSV / gSoTruongSV: the key
// column (spelled as the student column), the name column that follows it in
// the referenced table, and the table.
void LoadDSTruongSV();

// The items of one lookup, in the order of its name column.
using LookupItems = listcols::LookupItems;
LookupItems LoadLookupItems(const TruongFK &fk);

// ----- column sets -----

// The student columns a column set may show, in the catalogue's order.
QStringList ListFields();

using ListColumn = listcols::ListColumn;
// The columns of the level's set ("T": TabCfgHV, else TabCfg) shown in the
// list, then the user-added columns of its register (TabCfg2 / TabCfgHV2)
// whose column exists. The student code is always first (hidden when the set
// does not show it), since the list's rows are addressed by it.
QVector<ListColumn> ColumnSet(const QString &level);

// ----- the list -----

// "Bảo lưu", "Thôi học", "Tốt nghiệp"; "" for studying and unknown values.
QString TenTinhtrang(int tinhtrang);
// The statuses the workstation lists (gTinhtrangHienthi); a setting that
// lists none shows the studying students.
QList<int> ShownStatuses();

struct ListRow {
    QString maSV;
    QString maL;
    persons::Identity identity; // as loaded, shown or not
    QStringList texts; // one per column of the set
    QStringList datas; // lookup codes
    QString tenlop;
    int tinhtrang = 0;
    QString quyetdinh;
    QString batdau;
    QString ketthuc;
};
struct ListData {
    QVector<ListRow> rows;  // students of the shown statuses, by class and TT
    QStringList allCodes;   // every student of the classes, sorted
    // The stored place (TT) of every student of the classes, as the order's
    // save compares it: read with the rows, so the two cannot differ.
    QHash<QString, QString> order;
    // Who each student is, read with the rows (a code is reused at once).
    persons::Loaded persons;
};
// One query for the students, one for the status decisions of those on
// leave or dropped out; lookup names come from the items already loaded.
ListData ReadList(const QVector<ListColumn> &columns, const QVector<LookupItems> &lookups, const QStringList &classes,
                  const QList<int> &statuses);

// ----- codes and numbers -----

// The class's first free student code after the run of serials from 001 in
// the sorted codes; "" when no class is given or 999 is reached.
QString NextStudentCode(const QString &maL, const QStringList &sortedCodes);
// The next student number of a prefix from the numbers in the list (those
// beginning with the prefix): the first gap of their run whose number nobody
// holds, else the first number after the run that nobody holds (taken asks
// the database). An empty list gives the first number without asking. "" and
// a message when the serial outgrows its width.
QString NextStudentNumber(const QString &prefix, int width, const QStringList &numbers,
                          const std::function<bool(const QString &)> &taken, QString *message = nullptr);
// The workstation's serial width (OPTION/DodaiSTT, default 2) and automatic numbering (OPTION/TaoMaSV).
int SerialWidth();
bool AutoNumbers();

// ----- checks and writing -----

// A row as the grid holds it.
struct EditRow {
    QString maSV;
    bool isNew = false; // made in the grid, not loaded
    int tt = 0;         // position in the list
    QStringList texts;
    QStringList datas;
    std::optional<QString> loadedNumber; // a stored row's number as loaded (listcols::EditRow)
};

// The first row that fails the list's checks: empty family or given name,
// a student number another student holds (or another row of the list holds),
// a number or date column holding something else. row -1 when all pass;
// col is the column of the set to make current, -1 for the whole row.
struct CheckResult {
    int row = -1;
    int col = -1;
    QString message;
};
CheckResult CheckRows(const QVector<ListColumn> &columns, const QVector<EditRow> &rows, int first, int last);

// The save of the student list's grid (listcols::SaveTable), keyed by MaSV:
// a changed row writes its changed columns, an added row is inserted at its
// grid row's place in the class (TT) under its code, or the class's next free
// code when another workstation took it meanwhile (put into the row's key),
// with the "Nhập mới" history entry and the window's log entry; every row
// written gets its admission total again. A student deleted elsewhere is
// refused, never made again.
// Held where it writes: an account holding neither the add nor the edit
// right is refused.
gridsave::Table SaveTable(const QVector<ListColumn> &columns, const QVector<LookupItems> &lookups, const QString &cuaso);
// The Delete of the student list (gridsave::erase): each student as the
// window loaded him, with all his rows (modHoso::XoaSVHet), his sections and
// himself held first; refused without the delete right.
gridsave::Table DeleteTable(const QVector<ListColumn> &columns, const QVector<LookupItems> &lookups, const QString &cuaso);

// The value a cell writes into its column by kind; invalid QVariant() means
// Null; *skip is set for kinds that are not written.
using listcols::CellValue;

// The admission total: Mon1 + Mon2 + Mon3, plus DiemUT and Thuong where they
// are given; Null when one of the three subjects is Null. The SQL expression
// over Sinhvien's columns and the same sum of typed values.
QString TongSql();
QVariant TinhTong(const QVariant &mon1, const QVariant &mon2, const QVariant &mon3, const QVariant &diemUT,
                  const QVariant &thuong);

// A new student row under the code proposed, or under the class's next free
// code when the proposal is taken (another workstation stored it meanwhile)
// or not of the class; retried when a code is taken while inserting. Its
// position (TT) is made under the class's lock, so students added to one
// class at once never share one: place (the list's row, 0 from the record
// form) in a class without numbers, else past the class's greatest number,
// or place when that is higher. Returns the code.
QString InsertNewStudent(const QString &proposed, const QString &maL, int place, const QStringList &columns,
                         const db::Params &values);
// "INSERT INTO table (columns) VALUES (?, ...)", with " RETURNING column" when given.
QString InsertSql(const QString &table, const QStringList &columns, const QString &returning = {});
// "a = ?, b = ?" for an UPDATE of the columns.
QString SetList(const QStringList &columns);

// Codes of the list that no Sinhvien row has (order save: each must be stored first).
QStringList MissingCodes(const QStringList &codes);
// The stored list order (TT) of the classes' students through the grid
// save: every listed student is checked against the order the list loaded
// (ListData::order) and refused when moved or deleted elsewhere since; the
// students the list does not show keep their places and the listed ones are
// numbered around them. The log entry is the window's, naming note.
gridsave::Table OrderTable(const QStringList &classes, const QString &logWindow, const QString &note);

// How a message names the student of a list's row: "Holot Ten (number)", the
// student code in place of the number when the list shows none.
QString RowName(const bmSheet *grid, int row);

} // namespace studentlist
