#pragma once
// The class list: the columns of the class-list column set (TabCfg) chosen
// for printing, the print conditions and up to three sort criteria, kept as
// structured choices and compiled into one bound query over the column set's
// own columns; the students of a class, its major or its course year read
// once, with names from one map per look-up table and the parents' names
// from one read of the family table.
#include "shared/grid/GridSave.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace classlist {

// A row of the column set as the dialog and the report use it.
struct SetRow {
    qint64 id = 0;      // TabCfg.ID; 0 for a blank column added for one printing
    QString tblName;    // SinhVien, Dantoc, Tongiao, Khuvuc, DTCS, Chinhsach or QuanheGD
    QString fldName;    // Sinhvien column, family field, or "xxx" for a blank column
    QString tencot;     // title printed over the column
    QString tengoi;     // the column's name in the dialog
    int type = 0;       // kind for conditions: 0 text, 1 number, 2 quoted value
    bool inDs = false;  // printed
    int wdth = 0;       // printed width in pixels
    int algn = 0;       // 0 left, 1 right, 2 centre
    bool blank() const { return id == 0 || fldName.compare(QLatin1String("xxx"), Qt::CaseInsensitive) == 0; }
};

// Every row of TabCfg in STT order.
QVector<SetRow> LoadSet();
// The rows marked for printing, in STT order.
QVector<SetRow> PrintedColumns();
// The rows of Sinhvien columns offered for conditions and sorting, in ID
// order, each with the kind it is compared as: its Type, or for a Type 0 on
// a number or date column the column's own kind.
QVector<SetRow> Offered();

// The grid save of the dialog's choices: a row's key is its ID, its fields
// InDS (1 or 0), Tengoi, Wdth, Algn and STT as stored; the rows are locked
// and a row changed or gone elsewhere since the load is refused.
gridsave::Table ChoicesTable();
// The rows in that form by gridsave::idOf of their IDs: what the dialog keeps at its load.
QHash<QString, QStringList> StoredChoices(const QVector<SetRow> &rows);
// Writes the dialog's choices of the stored rows (InDs, Tengoi, Wdth, Algn,
// STT = place) that changed since the load (loaded: StoredChoices) through
// the grid save, in one transaction; blank columns are never stored. Throws
// gridsave::Refused for a row changed elsewhere, nothing written.
void StoreChoices(const QVector<SetRow> &rowsInOrder, const QVector<int> &places, const QHash<QString, QStringList> &loaded);
// The account may store the shared column choices (the student column-set right).
bool MayStoreChoices();

// The operators the dialog offers for a kind.
QStringList Operators(int type);

enum class Connector { None, And, Or };
struct PrintCondition {
    Connector connector = Connector::None; // None for the first
    qint64 columnId = 0;
    QString fldName;
    int type = 0;
    QString op;      // ">", ">=", "<", "<=", "=", "<>" or "Like N"
    QString value;   // trimmed, as typed
    bool approx = false;
    // The line the dialog shows: connector, column, operator and value.
    QString text() const;
};
// Checks a condition before it is added; "" when it may be, else the message.
QString CheckCondition(const PrintCondition &c);

struct SortKey {
    qint64 columnId = 0;
    QString fldName;
    bool desc = false;
};

struct Request {
    QString maL;    // the class chosen in the tree
    int scope = 0;  // 0 the class, 1 its major in its course year, 2 its course year
    QVector<SetRow> columns; // printed columns in order
    QVector<PrintCondition> conditions;
    QVector<SortKey> sorts;
};

// The cell texts of the students the request selects, one list per student,
// one text per column: the student's own values (dates dd/MM/yyyy, sex as
// Nam/Nữ, coded columns as names), names looked up in the catalogues, the
// parents' names and occupations, blank for blank columns. Throws DbError
// for a condition or sort on a column the set does not offer.
QVector<QStringList> LoadRows(const Request &request);

} // namespace classlist
