#pragma once
// The searches of the main window's four search frames, without widgets:
// the fields offered, and the search of students, students of sections,
// teachers and rooms that the signed-in account may see. Every typed text is
// a bound value matched literally ("%" and "_" are plain characters); field
// names come only from the column sets and are checked against the tables.
#include <QString>
#include <QVariantMap>
#include <QVector>

namespace modTimkiem {

enum class Khung { SinhVien, LopHP, GiaoVien, Phong };

// One item of a field list: what the user sees, the column searched (empty
// for the name search) and its type code (61 date, 104 bit, 231 text, ...).
struct Truong {
    QString caption;
    QString field;
    int xtype = 0;
};

// The field lists: the name search, the student (teacher) column set and,
// for students, the user-added columns that exist; rooms search by name or kind.
QVector<Truong> TruongSV();
QVector<Truong> TruongGV();
QVector<Truong> TruongPH();
// The column's type code; -1 when the table has no such column.
int GetFieldXType(const QString &table, const QString &column);

// One found record: the text shown and the key kept with it.
struct Dong {
    QString text;
    QString data;
    // A student's or teacher's row as found, for a move to compare: the
    // class or unit ("owner"), the name and a student's number.
    QVariantMap shown;
};

// What a search came to.
struct KetQua {
    enum Status {
        Found,      // rows (possibly none) were read
        NoText,     // "Chưa nhập nội dung." (warning)
        NoField,    // "Chưa chọn thông tin." (warning)
        NotFound,   // a name without a blank: "Không tìm thấy dữ liệu." without a query (information)
        BadValue,   // the text does not fit the field's type (warning)
    };
    Status status = Found;
    QString message;
    QVector<Dong> rows;
};

// Searches the frame's records for the typed text in the field (index into
// the frame's field list; -1 when none is chosen; 0 the name search for
// people). The rows come in the frame's order.
KetQua TimKiem(Khung khung, const QVector<Truong> &fields, int index, const QString &typed);

} // namespace modTimkiem
