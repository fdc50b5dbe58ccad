// Saved condition sets and the record list on the generated institution:
// the counts of ten saved sets over a whole course year (one query per set)
// beside one read of the course year's students, and the record list of
// 5,000 chosen students opened whole (column set, one read, names from the
// look-up maps, the grid) beside a plain read of the same rows.
#include "BenchKit.h"

#include "lists/Conditions.h"
#include "lists/frmFilter.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/CodeList.h"
#include "students/StudentList.h"

namespace {

using conditions::Condition;

Condition cond(int group, const char *column, int op, const char *value, int kind)
{
    return conditions::OnColumn(group, QLatin1String(column), op, QString::fromUtf8(value), kind);
}

Condition ethnic(int group, int op, const char *value)
{
    return conditions::OnLookup(group, QStringLiteral("Dân tộc"), QStringLiteral("Dantoc"), QStringLiteral("Dantoc"), QStringLiteral("MaDT"), op,
                                QString::fromUtf8(value));
}

// Ten sets of every kind of condition: numbers, dates, texts, a look-up, groups.
void tenSets(db::Connection &c)
{
    using namespace conditions;
    c.exec(QStringLiteral("DELETE FROM Dieukien"));
    c.exec(QStringLiteral("DELETE FROM Thongtin"));
    const QVector<QVector<Condition>> sets = {
        {cond(1, "Gioitinh", OpEqual, "1", KindNumber)},
        {ethnic(1, OpNotEqual, "Kinh")},
        {cond(1, "Ten", OpBegins, "N", KindText), cond(2, "Ngaysinh", OpLess, "01/01/2004", KindDate)},
        {cond(1, "Dienthoai", OpContains, "098", KindText)},
        {cond(1, "Holot", OpContains, "Thị", KindText), cond(1, "Holot", OpBegins, "Lê", KindText)},
        {cond(1, "Ngaysinh", OpGreaterEqual, "01/06/2003", KindDate), cond(2, "Gioitinh", OpEqual, "0", KindNumber)},
        {cond(1, "Ten", OpEnds, "h", KindText), cond(2, "Noisinh", OpNotContains, "Hà", KindText)},
        {ethnic(1, OpEqual, "Kinh"), cond(2, "Ten", OpGreater, "M", KindText)},
        {cond(1, "Email", OpContains, "@", KindText), cond(2, "Ngaysinh", OpLessEqual, "31/12/2003", KindDate),
         cond(3, "Gioitinh", OpNotEqual, "1", KindNumber)},
        {cond(1, "Holot", OpNotContains, "Văn", KindText)},
    };
    int n = 0;
    for (const QVector<Condition> &conds : sets) {
        ConditionSet s;
        s.thongtin = QStringLiteral("Bộ điều kiện %1").arg(++n);
        s.conditions = conds;
        Save(s);
    }
}

// The classes of the course year with the most students.
QStringList courseYear(db::Connection &c)
{
    const QString year = c.scalar(QStringLiteral("SELECT substr(MaL, 1, 3) FROM Sinhvien GROUP BY substr(MaL, 1, 3) "
                                                  "ORDER BY count(*) DESC, substr(MaL, 1, 3)"))
                             .toString();
    QStringList classes;
    c.forEach(QStringLiteral("SELECT MaL FROM Lop WHERE substr(MaL, 1, 3) = ? ORDER BY MaL"), {year},
              [&classes](const QSqlQuery &q) { classes << q.value(0).toString(); });
    return classes;
}

void countSets(benchmark::State &st, db::Connection &c)
{
    tenSets(c);
    const QStringList classes = courseYear(c);
    const QList<int> statuses = studentlist::ShownStatuses();
    qint64 total = 0;
    for (auto _ : st) {
        total = 0;
        for (const conditions::SetCount &s : conditions::CountAll(classes, statuses))
            total += s.count;
    }
    st.counters["classes"] = double(classes.size());
    st.counters["selected"] = double(total);
}

void readCourseYear(benchmark::State &st, db::Connection &c)
{
    db::Params params;
    const QString sql = QStringLiteral("SELECT * FROM Sinhvien WHERE %1").arg(db::codelist::in(c, QStringLiteral("MaL"), courseYear(c), params));
    qint64 rows = 0;
    for (auto _ : st)
        rows = benchkit::readAll(c, sql, params);
    st.counters["rows"] = double(rows);
}

QStringList chosen(db::Connection &c)
{
    QStringList codes;
    c.forEach(QStringLiteral("SELECT MaSV FROM Sinhvien ORDER BY MaSV"), {}, [&codes](const QSqlQuery &q) {
        if (codes.size() < 5000)
            codes << q.value(0).toString();
    });
    return codes;
}

void openRecordList(benchmark::State &st, db::Connection &c)
{
    recordlist::Source source;
    source.codes = chosen(c);
    int rows = 0;
    for (auto _ : st) {
        frmFilter w(source);
        w.LoadData();
        rows = w.Grid->Rows();
    }
    st.counters["rows"] = rows;
}

void readRecordList(benchmark::State &st, db::Connection &c)
{
    db::Params params;
    const QString sql = QStringLiteral("SELECT A.*, B.Tenlop FROM Sinhvien A INNER JOIN Lop B ON A.MaL = B.MaL WHERE %1")
                            .arg(db::codelist::in(c, QStringLiteral("A.MaSV"), chosen(c), params));
    qint64 rows = 0;
    for (auto _ : st)
        rows = benchkit::readAll(c, sql, params);
    st.counters["rows"] = double(rows);
}

const bool registered = [] {
    benchkit::figure("Counts of ten saved sets over a course year", countSets, readCourseYear);
    benchkit::figure("Record list of 5,000 students", openRecordList, readRecordList);
    return true;
}();

} // namespace

BENCHKIT_MAIN()
