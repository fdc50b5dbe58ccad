/*
 * Tests grid cells against one filter condition and puts a column's values in order. A condition
 * converts its value once, when built, by the class GetCanhle gives the data type: 0 makes a sort
 * key, 1 a number, any other a date. A test then converts only the cell and compares the two.
 * orderValues sorts by the same conversions and lets an equality condition decide which neighbours
 * count as one value.
 */
#include "shared/grid/GridConditions.h"

#include "shared/grid/CellText.h"
#include "shared/grid/modGrid.h"
#include "shared/modUniAbc.h"

#include <algorithm>
#include <numeric>

namespace gridfilter {

namespace {

// The numbers are positions in modGrid::Dieukien() plus one, so both lists must keep the same
// order. An operator text that is not found gives index -1 and so 0, which no name here uses.
enum Op { Equal = 1, Greater, GreaterEqual, Less, LessEqual, Different, BeginsWith, EndsWith, Contains, NotContains };

template <typename T>
int compare(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool holds(int op, int cmp)
{
    switch (op) {
    case Equal:
        return cmp == 0;
    case Greater:
        return cmp > 0;
    case GreaterEqual:
        return cmp >= 0;
    case Less:
        return cmp < 0;
    case LessEqual:
        return cmp <= 0;
    case Different:
        return cmp != 0;
    default:
        return false;
    }
}

} // namespace

Condition::Condition(const QString &op, const QString &value, int dataType)
    : m_op(int(modGrid::Dieukien().indexOf(op.trimmed())) + 1), m_class(modGrid::GetCanhle(dataType)),
      m_value(value), m_lower(value.toLower())
{
    // The four text operators need only m_lower, set above. They are last in the enum, so this one
    // comparison covers them.
    if (m_op >= BeginsWith)
        return;
    if (m_class == 0)
        m_key = modUniAbc::TaoKhoaSapxep(value);
    else if (m_class == 1)
        m_number = celltext::leadingNumber(value);
    else
        m_date = celltext::parseDate(value);
}

bool Condition::test(const QString &cell) const
{
    switch (m_op) {
    case BeginsWith:
        return cell.toLower().startsWith(m_lower);
    case EndsWith:
        return cell.toLower().endsWith(m_lower);
    case Contains:
    case NotContains: {
        // An empty value occurs in every text but an empty one.
        const bool found = m_lower.isEmpty() ? !cell.isEmpty() : cell.toLower().contains(m_lower);
        return m_op == Contains ? found : !found;
    }
    case 0:
        return false;
    default:
        break;
    }
    int cmp = 0;
    if (m_class == 0) {
        cmp = compare(modUniAbc::TaoKhoaSapxep(cell), m_key);
    } else if (m_class == 1) {
        cmp = compare(celltext::leadingNumber(cell), m_number);
    } else {
        // Dates are compared only when both sides are dates. Otherwise both sides are compared as
        // lower-case text, so "=" can still match a word in a date column.
        const QDateTime d = m_date.isValid() ? celltext::parseDate(cell) : QDateTime();
        cmp = d.isValid() ? compare(d, m_date) : compare(cell.toLower(), m_lower);
    }
    return holds(m_op, cmp);
}

QStringList orderValues(const QStringList &values, int dataType)
{
    const int cls = modGrid::GetCanhle(dataType);
    const int n = int(values.size());
    std::vector<int> idx(static_cast<size_t>(n));
    std::iota(idx.begin(), idx.end(), 0);
    if (cls == 0) {
        std::vector<QString> keys(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            keys[size_t(i)] = modUniAbc::TaoKhoaSapxep(values.at(i));
        std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    } else if (cls == 1) {
        std::vector<double> v(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            v[size_t(i)] = celltext::leadingNumber(values.at(i));
        std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return v[size_t(a)] < v[size_t(b)]; });
    } else {
        // Empty cells first, then dates, then the texts that name no date.
        struct Key {
            int group;
            QDateTime date;
            QString lower;
        };
        std::vector<Key> keys(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const QString &t = values.at(i);
            const QDateTime d = celltext::parseDate(t);
            keys[size_t(i)] = {t.isEmpty() ? 0 : d.isValid() ? 1 : 2, d, t.toLower()};
        }
        // The groups keep the order consistent, as stable_sort requires: with date pairs compared
        // by date but mixed pairs by text, a could come before b, b before c and c before a.
        std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
            const Key &x = keys[size_t(a)], &y = keys[size_t(b)];
            if (x.group != y.group)
                return x.group < y.group;
            return x.group == 1 ? x.date < y.date : x.lower < y.lower;
        });
    }
    QStringList out;
    for (int i : idx) {
        const QString &v = values.at(i);
        // Looking at the last kept value is enough, because equal values are neighbours after the
        // sort. The sort is stable, so the spelling that came first in values is kept.
        if (!out.isEmpty() && Condition(QStringLiteral("="), out.last(), dataType).test(v))
            continue;
        out << v;
    }
    return out;
}

} // namespace gridfilter
