// Saved condition sets and the record list on the generated institution:
// the counts of ten saved sets over a whole course year (every set counted
// in one statement) beside the same counts made plainly, and the record list
// of 5,000 chosen students opened whole (column set, one read, names from the
// look-up maps, the grid) beside a plain read of the same columns, rows and
// look-ups.
#include "BenchKit.h"

#include "lists/Conditions.h"
#include "lists/RecordList.h"
#include "lists/frmFilter.h"
#include "lists/frmFilterDK.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/Value.h"
#include "students/StudentList.h"

#include <QApplication>
#include <QSqlQuery>
#include <memory>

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

// Ten sets of every kind of condition: numbers, dates, texts, a look-up,
// groups, in place of the saved ones, which keep puts back at the end.
void tenSets(db::Connection &c, benchkit::Keep &keep)
{
    using namespace conditions;
    keep.add(QStringLiteral("Thongtin"), QStringLiteral("1 = 1"));
    keep.add(QStringLiteral("Dieukien"), QStringLiteral("1 = 1"));
    keep.take();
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

// The statistics window as its user has it open on the course year, shown;
// each run counts the sets again into it and paints it.
void countSets(benchmark::State &st, db::Connection &c)
{
    benchkit::quietPlatform();
    benchkit::Keep keep(c);
    tenSets(c, keep);
    const QStringList classes = courseYear(c);
    auto w = std::make_unique<frmFilterDK>(classes.value(0).left(3), classes);
    benchkit::showAsUser(*w);
    qint64 total = 0;
    for (auto _ : st) {
        w->LoadData();
        QCoreApplication::processEvents();
    }
    for (int r = 1; r <= w->Grid->Rows(); ++r)
        total += w->Grid->CellText(r, frmFilterDK::colSoluong).toLongLong();
    w.reset();
    keep.putBack();
    st.counters["classes"] = double(classes.size());
    st.counters["selected"] = double(total);
}

// The counts' floor: the saved sets read as the job reads them (their
// stored order with them), each condition made plainly into its test (the
// sets are the bench's own, so nothing is checked against the catalogue),
// and the ten sets counted in one statement over the course year's shown
// students, as the job counts them; the window's cells (number, set, count,
// share of classSize) shown in grid.
qint64 countPlainly(db::Connection &c, const QStringList &classes, const QList<int> &statuses, qint64 classSize, benchkit::PlainGrid &grid)
{
    using namespace conditions;
    QStringList ids, names;
    benchkit::forEach(c, QStringLiteral("SELECT IDTT, Thongtin, TT FROM Thongtin ORDER BY TT, IDTT"), {}, [&](const QSqlQuery &q) {
        ids << q.value(0).toString().toLower();
        names << q.value(1).toString();
    });
    struct Test {
        int group;
        QString text;
        QVariant value;
    };
    QHash<QString, QVector<Test>> tests; // by set
    QStringList joined;                  // linked table and key, by alias number
    QString joins;
    benchkit::forEach(c, QStringLiteral("SELECT IDTT, Nhom, Tieudecot, Tencot, Pheptoan, Giatri, KieuDL, Tenbang, TencotLK "
                                        "FROM Dieukien ORDER BY IDTT, Nhom, TT"),
                      {}, [&](const QSqlQuery &q) {
                          QString expr = QStringLiteral("Sinhvien.") + q.value(3).toString();
                          const QString link = q.value(8).toString();
                          if (!link.isEmpty()) {
                              const QString key = q.value(7).toString() + QLatin1Char('.') + link;
                              if (!joined.contains(key)) {
                                  joined << key;
                                  joins += QStringLiteral(" LEFT JOIN %1 L%2 ON Sinhvien.%3 = L%2.%3").arg(q.value(7).toString()).arg(joined.size()).arg(link);
                              }
                              expr = QStringLiteral("L%1.%2").arg(joined.indexOf(key) + 1).arg(q.value(3).toString());
                          }
                          const int op = q.value(4).toInt(), kind = q.value(6).toInt();
                          const QString value = q.value(5).toString();
                          static const char *const compare[] = {"=", ">", ">=", "<", "<=", "<>"};
                          Test t{q.value(1).toInt(), {}, {}};
                          if (op >= OpEqual && op <= OpNotEqual) {
                              t.text = QStringLiteral("%1 %2 %3").arg(expr, QLatin1String(compare[op - OpEqual]),
                                                                      kind == KindText ? db::dialect::codeParameter(c) : QStringLiteral("?"));
                              t.value = kind == KindNumber ? QVariant(value.toDouble())
                                        : kind == KindDate ? QVariant(QDateTime(QDate::fromString(value, QStringLiteral("dd/MM/yyyy")), QTime(0, 0)))
                                                           : QVariant(value);
                          } else {
                              t.text = QStringLiteral("%1 LIKE %2 ESCAPE '\\'").arg(expr, db::dialect::codeParameter(c));
                              if (op == OpNotContains)
                                  t.text = QStringLiteral("NOT (%1)").arg(t.text);
                              t.value = db::dialect::likePattern(value, op != OpBegins, op != OpEnds);
                          }
                          tests[q.value(0).toString().toLower()] << t;
                      });
    // A set's groups are joined by AND, the tests of a group by OR.
    QStringList counts;
    db::Params params;
    for (const QString &id : std::as_const(ids)) {
        QStringList groups;
        for (int g = 1; g <= kGroups; ++g) {
            QStringList any;
            for (const Test &t : tests.value(id))
                if (t.group == g) {
                    any << t.text;
                    params << t.value;
                }
            if (!any.isEmpty())
                groups << QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        }
        counts << (groups.isEmpty() ? QStringLiteral("count(*)")
                                    : QStringLiteral("count(CASE WHEN %1 THEN 1 END)").arg(groups.join(QStringLiteral(" AND "))));
    }
    const QString classIn = db::codelist::in(c, QStringLiteral("Sinhvien.MaL"), classes, params);
    QStringList marks;
    for (const int status : statuses) {
        marks << QStringLiteral("?");
        params << status;
    }
    qint64 total = 0;
    QVector<QString> cells;
    benchkit::forEach(c, QStringLiteral("SELECT %1 FROM Sinhvien%2 WHERE %3 AND Sinhvien.Tinhtrang IN (%4)")
                             .arg(counts.join(QStringLiteral(", ")), joins, classIn, marks.join(QStringLiteral(", "))),
                      params, [&](const QSqlQuery &q) {
                          for (int k = 0; k < counts.size(); ++k) {
                              const qint64 n = q.value(k).toLongLong();
                              total += n;
                              cells << QString::number(k + 1) << names.at(k) << QString::number(n)
                                    << (classSize == 0 ? QString()
                                        : n == 0       ? QStringLiteral("0 %")
                                                       : QString::number(double(n) / double(classSize) * 100.0, 'f', 2) + QStringLiteral(" %"));
                          }
                      });
    grid.show(4, std::move(cells));
    return total;
}

void countFloor(benchmark::State &st, db::Connection &c)
{
    benchkit::Keep keep(c);
    tenSets(c, keep);
    const QStringList classes = courseYear(c);
    const QList<int> statuses = studentlist::ShownStatuses();
    // The classes' size, read once as the window reads it when it opens.
    const qint64 classSize = conditions::ClassSize(classes, statuses);
    benchkit::quietPlatform();
    benchkit::PlainGrid grid;
    grid.showWindow();
    qint64 total = 0;
    for (auto _ : st) {
        total = countPlainly(c, classes, statuses, classSize, grid);
        QCoreApplication::processEvents();
    }
    // The same counts as the job's, or the floor is no floor of it.
    qint64 job = 0;
    {
        const benchkit::Untimed check;
        for (const conditions::SetCount &s : conditions::CountAll(classes, statuses))
            job += s.count;
    }
    keep.putBack();
    if (job != total)
        st.SkipWithError("the floor's counts differ from the job's");
    st.counters["selected"] = double(total);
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
    benchkit::quietPlatform();
    int rows = 0;
    for (auto _ : st) {
        auto w = std::make_unique<frmFilter>(source);
        w->LoadData();
        benchkit::showAsUser(*w);
        rows = w->Grid->Rows();
        const benchkit::BetweenRuns between(st);
        w.reset();
    }
    st.counters["rows"] = rows;
}

// The record list's floor: the register's column set, the chosen students'
// columns of the list's column set (the hidden ones too, as the window reads
// them to show them again) with their class names in the list's order, the
// code and name of each look-up a column names (one statement), and the
// right the window checks; the cells the window shows (its number, the
// shown columns with the names of coded cells and dates as days, the class)
// in a plain grid shown as a window.
void readRecordList(benchmark::State &st, db::Connection &c)
{
    enum Kind { Text, Date, Check, Lookup };
    struct Shown {
        int at; // in the query's row
        Kind kind;
        int names; // the look-up's map
    };
    const QVector<recordlist::Column> columns = [] {
        const benchkit::Untimed setup; // the window's columns, taken as a list floor takes its shown columns
        return recordlist::Columns();
    }();
    QStringList select{QStringLiteral("B.Tenlop")}, lookups;
    const QVector<TruongFK> fks = gDSTruongSV.mid(0, gSoTruongSV);
    QVector<int> namesOf(fks.size(), -1);
    QVector<Shown> shown;
    for (const recordlist::Column &col : columns) {
        select << QStringLiteral("A.") + col.col.key;
        int names = -1;
        if (col.col.lookup > 0 && col.col.lookup <= fks.size()) {
            int &n = namesOf[col.col.lookup - 1];
            if (n < 0) {
                n = int(lookups.size());
                const TruongFK &fk = fks.at(col.col.lookup - 1);
                lookups << QStringLiteral("SELECT %1, %2, %3 FROM %4").arg(n).arg(fk.KeyColumn, fk.NameColumn, fk.Table);
            }
            names = n;
        }
        const int kind = col.col.kind;
        if (col.shown)
            shown.append({int(select.size()) - 1,
                          names >= 0                                                           ? Lookup
                          : kind == bmSheet::KindDate || kind == bmSheet::KindFixedDate   ? Date
                          : kind == bmSheet::KindCheck || kind == bmSheet::KindFixedCheck ? Check
                                                                                           : Text,
                          names});
    }
    db::Params params;
    const QString sql = QStringLiteral("SELECT %1 FROM Sinhvien A INNER JOIN Lop B ON A.MaL = B.MaL WHERE %2 ORDER BY %3, A.TT, A.MaSV")
                            .arg(select.join(QStringLiteral(", ")), db::codelist::in(c, QStringLiteral("A.MaSV"), chosen(c), params),
                                 db::dialect::orderText(c, QStringLiteral("B.Tenlop")));
    benchkit::quietPlatform();
    benchkit::PlainNotices notices;
    qint64 rows = 0;
    for (auto _ : st) {
        auto grid = std::make_unique<benchkit::PlainGrid>();
        // The window's waiting notice, up while it loads.
        notices.waiting();
        benchkit::readAll(c, QStringLiteral("SELECT FldName, Tencot, Align, Width FROM TabCfg2 WHERE Show = 1 ORDER BY TT"));
        benchkit::readAll(c, QStringLiteral("SELECT Ok FROM Rights WHERE MaUser = ? AND MaND = ?"), {gMaUser, QStringLiteral("CC_CLOP")});
        QVector<QHash<QString, QString>> names(lookups.size());
        if (!lookups.isEmpty())
            benchkit::forEach(c, lookups.join(QStringLiteral(" UNION ALL ")), {},
                              [&names](const QSqlQuery &q) { names[q.value(0).toInt()].insert(q.value(1).toString(), q.value(2).toString()); });
        QVector<QString> cells;
        qint64 n = 0;
        benchkit::forEach(c, sql, params, [&](const QSqlQuery &q) {
            cells << QString::number(++n);
            for (const Shown &s : std::as_const(shown)) {
                const QVariant v = q.value(s.at);
                if (v.isNull()) {
                    cells << QString();
                    continue;
                }
                switch (s.kind) {
                case Lookup:
                    cells << names.at(s.names).value(v.toString());
                    break;
                case Date: {
                    const QDate d = db::Value(v).toDate();
                    cells << (d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : v.toString());
                    break;
                }
                case Check:
                    cells << (db::Value(v).toBool() ? QStringLiteral("1") : QStringLiteral("0"));
                    break;
                case Text:
                    cells << v.toString();
                    break;
                }
            }
            cells << q.value(0).toString();
        });
        grid->show(int(shown.size()) + 2, std::move(cells));
        notices.ready();
        grid->showWindow();
        rows = n;
        const benchkit::BetweenRuns between(st);
        grid.reset();
    }
    st.counters["rows"] = double(rows);
}

const bool registered = [] {
    benchkit::figure("Counts of ten saved sets over a course year", countSets, countFloor);
    benchkit::figure("Record list of 5,000 students", openRecordList, readRecordList);
    return true;
}();

} // namespace

BENCHKIT_MAIN()
