#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

// One filter condition with its value read once, so a column of many rows is
// tested without converting the value again for every cell.
namespace gridfilter {

class Condition {
public:
    // op is one of the operator texts of modGrid::Dieukien (spaces around it
    // ignored); any other text makes a condition no cell meets.
    Condition(const QString &op, const QString &value, int dataType);
    bool test(const QString &cell) const;

private:
    int m_op = 0; // 1..10, 0 unknown
    int m_class = 0;
    QString m_value;
    QString m_lower;
    QString m_key;
    double m_number = 0;
    QDateTime m_date;
};

// The distinct values of a column in ascending order of the column's class:
// texts by Vietnamese sort key, numbers by value, dates by date after the
// empty cells and before texts that are no date. Values that the filter
// holds equal (letter case aside) appear once.
QStringList orderValues(const QStringList &values, int dataType);

} // namespace gridfilter
