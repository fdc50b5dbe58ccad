#pragma once
#include <QDate>
#include <QString>
#include <QVector>
#include <initializer_list>

class QWidget;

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
inline const QString kLogLophoc = QStringLiteral("Thông tin lớp học");
inline const QString kLogNganhhoc = QStringLiteral("Thông tin ngành học");
inline const QString kLogKhoahoc = QStringLiteral("Thông tin khóa học");
inline const QString kLogKhoahocThS = QStringLiteral("Khóa Thạc sĩ");
inline const QString kLogThutuLop = QStringLiteral("Thứ tự lớp");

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

// Keeps a dialog busy while a save writes (hourglass, its buttons off) and
// makes it usable again however the save ends.
class BusyCursor {
public:
    explicit BusyCursor(std::initializer_list<QWidget *> controls);
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    QVector<QWidget *> m_controls;
};

} // namespace catalogues
