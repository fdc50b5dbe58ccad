#pragma once
#include "shared/RecordSave.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <initializer_list>

class QDialog;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;
class bmSheet;

// What the catalogue windows and dialogs share: the first fault a check
// finds, the texts they log under, and the readings of typed values.
namespace catalogues {

// A refused check: the warning, and the grid cell (1-based; 0 = none) or the
// control the window moves to.
struct Fault {
    QString text;
    int row = 0;
    int col = 0;
    QString control;
    explicit operator bool() const { return !text.isEmpty(); }
};

inline Fault fault(const QString &text, int row = 0, int col = 0) { return {text, row, col, {}}; }
inline Fault faultAt(const QString &text, const QString &control) { return {text, 0, 0, control}; }

// Window names of the activity log.
inline const QString kLogDataSys = QStringLiteral("Số liệu hệ thống");
inline const QString kLogDonvi = QStringLiteral("Đơn vị");
inline const QString kLogLophoc = QStringLiteral("Thông tin lớp học");
inline const QString kLogNganhhoc = QStringLiteral("Thông tin ngành học");
inline const QString kLogKhoahoc = QStringLiteral("Thông tin khóa học");
inline const QString kLogKhoahocThS = QStringLiteral("Khóa Thạc sĩ");
inline const QString kLogThutuLop = QStringLiteral("Thứ tự lớp");

// A text to store, Null when it is empty.
QVariant textOrNull(const QString &s);
// The code after the highest number `highest` as `width` digits; "" past `last`.
QString nextSerial(int highest, int width, int last);

// True when a row of one of the tables holds the code in the column; tables
// and column come from the callers' fixed lists.
bool codeUsedIn(std::initializer_list<const char *> tables, const char *column, const QString &code);

// A date typed as dd/MM/yyyy (d/M/yyyy also); invalid when it is none.
QDate parseDate(const QString &text);
// A whole number typed with nothing else around it but blanks.
bool wholeNumber(const QString &text, int &value);
// A number typed with nothing else around it but blanks ("." decimals).
bool number(const QString &text, double &value);
// "Chủ nhật" for Sunday, else "Thứ " and the weekday number (2 = Monday).
QString tenThu(const QDate &d);

// The right an account needs to write: every write path checks it again,
// whatever the buttons showed. Shows "Không được phân quyền sử dụng." when
// it is missing.
bool requireRight(const QString &maND);
bool requireAnyRight(const QString &first, const QString &second);

// Parts of the small dialogs: a named line edit and button, the form above a
// right-aligned row of buttons, and a refused check shown with the focus
// moved to its control.
QLineEdit *lineEdit(QWidget *parent, const char *name, int minWidth = 0);
QPushButton *pushButton(QWidget *parent, const char *name, const QString &caption);
// A flat picture button with a tool tip; icon is a QStyle::StandardPixmap.
QToolButton *toolButton(QWidget *parent, const char *name, int icon, const QString &tip);
void layOutDialog(QDialog *d, QFormLayout *form, std::initializer_list<QPushButton *> buttons);
void showFault(QWidget *w, const Fault &f);
// A dialog opened by name: "add" (1 or 0) and "key" stand for gThemMoi and
// the tree key its caller would have set.
void takeDialogArgs(const QMap<QString, QString> &args, QString &key);

// Moves the grid's current row one place down (+1) or up (-1) with its
// cells from column 2 on; the row numbers of column 1 stay. Nothing without
// a current row or past either end.
void moveRow(bmSheet *grid, int step);

// Runs a dialog's save with its buttons off and the hourglass on. A database
// error is shown ("Lỗi xảy ra: " and its text) and answers false; the save's
// transaction has then left nothing behind. A record changed or deleted
// elsewhere since the dialog loaded it (recordsave::Stale) is the shared
// refusal naming it (what: the record as the dialog shows it); reload runs
// on "Nạp lại".
bool runSave(std::initializer_list<QWidget *> buttons, const std::function<void()> &save, const QString &what = {},
             const std::function<void(const recordsave::Stale &)> &reload = {});

// A row of a catalogue table found by its one key column.
inline recordsave::RowRef rowOf(const QString &table, const QString &keyColumn, const QString &code)
{
    return {table, {{keyColumn, code}}};
}

} // namespace catalogues
