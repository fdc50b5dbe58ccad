#pragma once
// The data side of the student record form: the fields bound to Sinhvien, the
// five history tables behind its grids, reading one record, checking and
// writing it in one transaction, and the admission points. No widgets here.
#include "shared/RecordSave.h"

#include <QHash>
#include <QImage>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace studentrecord {

// The fields of one kind of student record (undergraduate, master's): the
// columns of the boxes bound to Sinhvien in the form's control order (a
// column starting "Ngay" holds a date), the look-up columns whose codes the
// form's lists hold, the numeric columns, whether the admission total is
// kept, and the message for a number another student holds.
struct FieldSet {
    QStringList columns;
    QStringList lookups;
    QStringList numbers;
    bool admissionTotal = false;
    QString numberTaken;
};
const FieldSet &UndergraduateFields();
bool IsDateField(const QString &column);
// The look-up lists of the undergraduate form: control, column, table, its
// name column (cboQT .. cboTPGD; the fixed conduct list cboDD apart).
struct LookupBox {
    QString control;
    QString column;
    QString table;
    QString nameColumn;
};
const QVector<LookupBox> &LookupBoxes();
// The four conduct grades of cboDD: code and text.
const QVector<QPair<QString, QString>> &ConductGrades();

// The five editable history grids, as the form numbers its tabs.
enum Sub { QHGD = 0, QTHT, TT, KT, KL, SubCount };
// Grid tab of a history table (1-based): QHGD 1, QTHT 2, TT 3, KT 5, KL 6.
int TabOf(Sub s);
QString TableOf(Sub s);

// One grid row: the cells of columns 2 .. n-1 (text and data) and the row key
// (last column); as read, also its stored place (TT).
struct SubRow {
    QString id;
    QStringList texts;
    QStringList datas;
    QString tt;
};

// A record as read for the form.
struct LoadedRecord {
    bool found = false;
    QHash<QString, QVariant> fields; // lower-case column -> value
    QImage photo;
    QVector<SubRow> rows[SubCount];
    QVariant field(const QString &column) const { return fields.value(column.toLower()); }
};
// fieldsOnly: the student row alone, without the photo and the history rows;
// decodePhoto false: the photo's bytes are read but not made a picture.
LoadedRecord LoadRecord(const QString &maSV, bool fieldsOnly = false, bool decodePhoto = true);
// The record as a form of the field set shows it: the columns it shows and
// compares, the photo and the history rows.
LoadedRecord LoadShown(const QString &maSV, const FieldSet &fields);
// What the save compares of a loaded record: the columns of the student row
// the form writes and the rows of the five history tables with their places.
recordsave::Snapshot SnapshotOf(const LoadedRecord &r, const FieldSet &fields);
// The columns of the student row a save reads again: those it compares and
// the family and residence copies it keeps.
QStringList SavedColumns(const FieldSet &fields);

// A record as the form holds it for a save.
struct RecordData {
    const FieldSet *fieldSet = &UndergraduateFields();
    QString maSV;
    QString classCode;  // the class the form works on
    QString masoPrefix; // the class's number prefix
    bool bThem = false;
    bool autoNumber = false; // the number box is made, not typed
    QString hoten;
    QHash<QString, QString> texts; // column -> box text (bound boxes)
    int gioitinh = 0;
    QHash<QString, QString> codes; // column -> chosen code ("" for none)
    QString anhHs;                 // "HavePicture", "" or a picture file
    QVector<SubRow> rows[SubCount];
    recordsave::Snapshot loaded; // the stored record as the form loaded it (not in add mode)
};

// A check that failed: the message, and where the focus goes (a bound column
// or "Hoten"; or a grid and its row, 0-based).
struct CheckFailure {
    QString message;
    QString column;
    int sub = -1;
    int row = -1;
    bool failed() const { return !message.isEmpty(); }
};
// The checks of the save in their order. The name and the number are trimmed
// in place; a number another student holds is replaced by the next free one
// when numbers are made (no message then).
CheckFailure CheckRecord(RecordData &d);

// What a save did: the code it saved under (another workstation may have
// taken the one the form made), whether it inserted the student, the number
// it stored, the keys of the history rows in grid order and the record as
// stored.
struct SaveResult {
    QString maSV;
    bool inserted = false;
    QString maso;
    QVector<QString> ids[SubCount];
    recordsave::Snapshot stored;
};
// Writes the record, its photo, the history rows and the copies kept in the
// student row in one transaction; for a new student also the "Nhập mới"
// history entry; one log entry either way. An update writes only the history
// rows that differ from what the form loaded (their cells or their place),
// the family and residence copies only when their rows were written, and
// reads back the student row and the history tables it wrote. Only add mode (bThem) inserts; an
// update writes only while the student is stored as loaded (else throws
// recordsave::Stale). The number is checked again, and made when numbers are
// made, under the class's lock inside the transaction (a number taken
// meanwhile: recordsave::Refused). Throws db::DbError; nothing is written
// then.
SaveResult SaveRecord(const RecordData &d, const QString &cuaso);
// Deletes the student with everything that names him while he is stored as
// loaded (else throws recordsave::Stale), in one transaction.
void DeleteRecord(const QString &maSV, const recordsave::Snapshot &loaded, const FieldSet &fields);
// Deletes one row of a history table of the student at once, and the copies
// kept in the student row follow (the father's and mother's names, the
// latest residence). False when the student has no such row. A row the
// record's snapshot holds goes only while it is stored as loaded: else
// recordsave::Stale (changed), nothing deleted.
bool DeleteSubRow(Sub s, qint64 id, const QString &maSV, const recordsave::Snapshot &loaded);

// Priority points of a region and a category by their codes; 0 without a row.
float GetDiemUT(const QString &maKV, const QString &maDTCS);
// The admission total as the form shows it (studentlist::TinhTong of the
// boxes); "" while one of the three subjects is empty.
QString TongText(const QString &diemUt, const QString &mon1, const QString &mon2, const QString &mon3,
                 const QString &thuong);
// The class's students of the shown statuses in TT order (the form's navigation list).
QStringList NavigationList(const QString &maL);
// The text of a date box or cell as the program writes dates; the text itself
// when it is no date.
QString DateText(const QString &text);

} // namespace studentrecord
