#pragma once
// The data side of the teacher record form: the boxes bound to Giaovien, the
// look-ups, the family and work-history rows of its two grids, reading one
// record, the checks, and the save of the row, the photo and both grids in
// one transaction. No widgets here.
#include "shared/RecordSave.h"

#include <QHash>
#include <QImage>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace teacherrecord {

// A text box bound to a Giaovien column (all boxes but the full name), in the
// form's control order. A box whose name holds "Ngay" holds a date.
struct BoundField {
    QString control;
    QString column;
    bool date = false;
};
const QVector<BoundField> &BoundFields();

// The seven look-up boxes: control, Giaovien column, table, shown column.
struct LookupBox {
    QString control;
    QString column;
    QString table;
    QString nameColumn;
};
const QVector<LookupBox> &LookupBoxes();

// One row of a grid, columns 2 onwards as text; the family grid's relation
// cell also carries its code.
struct GridRow {
    QStringList texts;
    QString key;
};
// Work history: from year, to year, what, where, position.
// Family: relation name, full name, year of birth, occupation, residence, note.
enum Grid { Family = 0, Work, GridCount };

struct LoadedRecord {
    bool found = false;
    QHash<QString, QVariant> fields; // lower-case column -> value
    bool hasPhoto = false;
    QImage photo;
    QVector<GridRow> rows[GridCount];
    QVariant field(const QString &column) const { return fields.value(column.toLower()); }
};
// decodePhoto false: the photo's bytes are read but not made a picture.
LoadedRecord LoadRecord(const QString &maGV, bool decodePhoto = true);
// What the save compares of a loaded record: the columns of the teacher row
// the form writes and the rows of both grids' tables.
recordsave::Snapshot SnapshotOf(const LoadedRecord &r);

// The record as the form holds it.
struct RecordData {
    QString maGV;
    QString unit;
    bool bThem = false;
    bool autoNumber = false;
    QString hoten;
    QHash<QString, QString> texts; // column -> box text
    int gioitinh = 0;
    QHash<QString, QString> codes; // column -> chosen key ("" for none)
    QString anhHs;                 // "HavePicture", "" or a picture file
    QVector<GridRow> rows[GridCount];
    recordsave::Snapshot loaded; // the stored record as the form loaded it (not in add mode)
};

struct CheckFailure {
    QString message;
    QString column; // where the focus goes: a bound column or "Hoten"
    bool failed() const { return !message.isEmpty(); }
};
// The checks of the save in their order; the name and the number are trimmed
// in place, and a made number someone took is made again.
CheckFailure CheckRecord(RecordData &d);

struct SaveResult {
    QString maGV;
    bool inserted = false;
    QString maso;
    recordsave::Snapshot stored;
};
// Writes the teacher row, the photo, the short names, the log entry and both
// grids in one transaction. Only add mode (bThem) inserts: a new teacher
// whose code another workstation took meanwhile is stored under the unit's
// next free code; an update writes only while the teacher is stored as loaded
// (else throws recordsave::Stale). The number is checked again, and made when
// numbers are made, inside the transaction under the unit's lock (a number
// taken meanwhile: recordsave::Refused). Throws db::DbError; nothing is
// written then.
SaveResult SaveRecord(const RecordData &d);
// Deletes the teacher (as teacherlist::DeleteTeacher) while he is stored as
// loaded (else throws recordsave::Stale), in one transaction.
void DeleteRecord(const QString &maGV, const recordsave::Snapshot &loaded);

// The unit's next order number, read under the unit's lock: the greatest TT
// of the codes of the prefix + 1, 0 when none has one.
int TaoTTGV(const QString &prefix);
// The unit's teachers in TT order (the form's navigation list).
QStringList NavigationList(const QString &unit);
// A teacher number made for the unit: the unit code and the next free serial;
// "" and *message when the serial outgrows its width.
QString MakeNumber(const QString &unit, QString *message = nullptr);

} // namespace teacherrecord
