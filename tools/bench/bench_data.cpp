// The data layer on the generated institution: a Recordset walk and the
// student lists of a class and of a course year, each beside a plain read of
// the same rows. Figures only; nothing is asserted.
#include "BenchKit.h"

#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/db/Recordset.h"
#include "shared/modDeclares.h"

namespace {

// 100,000 enrolments in the order the table holds them.
const QString kWalk = QStringLiteral("SELECT * FROM SinhvienLopHP LIMIT 100000");

// The student list window's query: the chosen classes, the shown statuses.
QString studentList(db::Connection &c, const QStringList &classes, db::Params &params)
{
    const QString in = db::codelist::in(c, QStringLiteral("MaL"), classes, params);
    params << 0;
    return QStringLiteral("SELECT * FROM Sinhvien WHERE %1 AND Tinhtrang IN (?) ORDER BY MaL, TT").arg(in);
}

QStringList classesOf(db::Connection &c, const QString &pattern, int limit)
{
    QStringList out;
    c.forEach(QStringLiteral("SELECT MaL FROM Lop WHERE MaL LIKE ? AND Tuyensinh = 0 ORDER BY MaL LIMIT %1").arg(limit), {pattern},
              [&](const QSqlQuery &q) { out << q.value(0).toString(); });
    return out;
}

// Walks a snapshot the way windows do: every row, a few fields by name.
void walk(benchmark::State &st, const QString &sql, const db::Params &params)
{
    qint64 rows = 0;
    for (auto _ : st) {
        db::Recordset rs;
        modDeclares::OpenRS(rs, sql, params);
        rows = 0;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            benchmark::DoNotOptimize(rs[QStringLiteral("MaSV")].toString());
            benchmark::DoNotOptimize(rs[QStringLiteral("TT")].toInt());
            ++rows;
        }
    }
    st.counters["rows"] = double(rows);
}

void floorOf(benchmark::State &st, db::Connection &c, const QString &sql, const db::Params &params)
{
    qint64 rows = 0;
    for (auto _ : st)
        rows = benchkit::readAll(c, sql, params);
    st.counters["rows"] = double(rows);
}

const bool registered = [] {
    benchkit::figure(
        "OpenRS walk, 100,000 rows", [](benchmark::State &st, db::Connection &) { walk(st, kWalk, {}); },
        [](benchmark::State &st, db::Connection &c) { floorOf(st, c, kWalk, {}); });

    // One class of the 2022 intake, and the whole intake.
    const auto list = [](const QString &pattern, int limit, bool floor) {
        return [=](benchmark::State &st, db::Connection &c) {
            db::Params params;
            const QString sql = studentList(c, classesOf(c, pattern, limit), params);
            if (floor)
                floorOf(st, c, sql, params);
            else
                walk(st, sql, params);
        };
    };
    benchkit::figure("Student list of a class", list(QStringLiteral("C22%"), 1, false), list(QStringLiteral("C22%"), 1, true));
    benchkit::figure("Student list of a course year", list(QStringLiteral("C22%"), 1000, false),
                     list(QStringLiteral("C22%"), 1000, true));

    // Trees: the main window's four trees (home classes, course sections, units
    // and teachers, room groups) are timed here once their builders are on main.

    // Cascaded delete: deleting a class's students with every row that hangs off
    // them is timed here once the cascaded deletes are on main.
    return true;
}();

} // namespace

BENCHKIT_MAIN()
