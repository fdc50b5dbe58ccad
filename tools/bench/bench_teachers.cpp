// The teacher list window on the generated institution: every teacher of
// every unit listed at once (lookups, column set, the load and the grid) with
// eleven columns shown, five of them lookups, beside a plain read of the
// same rows. Figures only.
#include "BenchKit.h"

#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/CodeList.h"
#include "teachers/TeacherList.h"
#include "teachers/Workload.h"
#include "teachers/frmDSGV.h"

#include <QApplication>
#include <memory>

namespace {

// The columns the list shows while timing: names, dates and the lookups.
const char *const kTeacherShown[] = {"MaGV", "Maso", "Holot", "Ten", "Gioitinh", "Ngaysinh", "MaDT", "MaTG", "MaHH", "MaHV", "MaCV"};

// The column settings are put back once the figure is done (keep).
void showTeacherColumns(db::Connection &c, benchkit::Keep &keep)
{
    keep.add(QStringLiteral("TabCfgGV"), QStringLiteral("1 = 1"));
    keep.take();
    c.exec(QStringLiteral("UPDATE TabCfgGV SET Show = 0"));
    int stt = 1;
    for (const char *f : kTeacherShown) {
        const QString fld = QLatin1String(f);
        const int width = fld == QLatin1String("MaGV") ? 0 : 80;
        if (c.exec(QStringLiteral("UPDATE TabCfgGV SET Show = 1, Width = ?, STT = ? WHERE FldName = ? AND TblName = 'Giaovien'"),
                   {width, stt, fld})
            == 0) {
            const int id = c.scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM TabCfgGV")).toInt();
            c.exec(QStringLiteral("INSERT INTO TabCfgGV (ID, FldName, TblName, Tengoi, TenCot, Width, Show, Align, STT) "
                                  "VALUES (?, ?, 'Giaovien', ?, ?, ?, 1, 0, ?)"),
                   {id, fld, fld, fld, width, stt});
        }
        ++stt;
    }
}

QStringList allUnits(db::Connection &c)
{
    QStringList units;
    c.forEach(QStringLiteral("SELECT DISTINCT MaDV FROM Giaovien ORDER BY MaDV"), {},
              [&units](const QSqlQuery &q) { units << q.value(0).toString(); });
    return units;
}

void openTeacherList(benchmark::State &st, db::Connection &c)
{
    benchkit::Keep keep(c);
    showTeacherColumns(c, keep);
    const QString units = db::codelist::make(allUnits(c));
    benchkit::quietPlatform();
    int rows = 0;
    for (auto _ : st) {
        auto w = std::make_unique<frmDSGV>();
        w->SapxepDS(units, QStringLiteral("TT"), true, false);
        w->resize(1024, 700); // as the floor's grid
        w->show();
        QCoreApplication::processEvents();
        rows = w->Grid->Rows();
        const benchkit::BetweenRuns between(st);
        w.reset();
    }
    keep.putBack();
    st.counters["rows"] = rows;
}

// The floor: the window's frame (column sets, rights, the shown look-ups)
// and its teachers with the shown columns, in its order, in a plain grid
// shown as a window.
void readTeacherList(benchmark::State &st, db::Connection &c)
{
    benchkit::Keep keep(c);
    showTeacherColumns(c, keep);
    teacherlist::LoadDSTruongGV();
    const benchkit::ListWindow window{QStringLiteral("Giaovien"), QStringLiteral("TabCfgGV"), QStringLiteral("TabCfgGV2"),
                                      {QStringLiteral("QL_HS_GV_ADD"), QStringLiteral("QL_HS_GV_EDT"), QStringLiteral("QL_HS_GV_DEL"),
                                       QStringLiteral("QL_HS_GV_MOVE")},
                                      gDSTruongGV.mid(0, gSoTruongGV)};
    const QStringList shown = window.shown(c);
    QStringList columns{QStringLiteral("MaGV")};
    columns << shown;
    db::Params params;
    const QString sql = QStringLiteral("SELECT %1 FROM Giaovien WHERE %2 ORDER BY TT NULLS FIRST, MaGV")
                            .arg(columns.join(QStringLiteral(", ")), db::codelist::in(c, QStringLiteral("MaDV"), allUnits(c), params));
    benchkit::quietPlatform();
    qint64 rows = 0;
    for (auto _ : st) {
        auto grid = std::make_unique<benchkit::PlainGrid>();
        window.readFrame(c, shown);
        rows = grid->fill(c, sql, params);
        grid->showWindow();
        const benchkit::BetweenRuns between(st);
        grid.reset();
    }
    keep.putBack();
    st.counters["rows"] = double(rows);
}

// The term with the most sections, and every unit that has teachers.
QString busiestTerm(db::Connection &c)
{
    return c.scalar(QStringLiteral("SELECT MaHK FROM LopHP GROUP BY MaHK ORDER BY count(*) DESC, MaHK LIMIT 1")).toString();
}

QStringList teacherUnits(db::Connection &c)
{
    QStringList units;
    c.forEach(QStringLiteral("SELECT DISTINCT MaDV FROM Giaovien ORDER BY MaDV"), {}, [&](const QSqlQuery &q) { units << q.value(0).toString(); });
    return units;
}

void workloadFigures(benchmark::State &st, db::Connection &c)
{
    const QString term = busiestTerm(c);
    const QStringList units = teacherUnits(c);
    int rows = 0;
    for (auto _ : st)
        rows = int(workload::loadFigures(units, term).size());
    st.counters["rows"] = rows;
}

void readWorkload(benchmark::State &st, db::Connection &c)
{
    const QString term = busiestTerm(c);
    db::Params p1, p2;
    const QString units = db::codelist::in(c, QStringLiteral("MaDV"), teacherUnits(c), p1);
    p2 = p1;
    qint64 rows = 0;
    for (auto _ : st)
        rows = benchkit::readAll(c, QStringLiteral("SELECT MaDV, Donvi FROM Donvi WHERE ") + units, p1) +
               benchkit::readAll(c, QStringLiteral("SELECT MaGV, Maso, Holot, Ten, Ngaysinh, MaDV FROM Giaovien WHERE %1 ORDER BY TT, MaGV")
                                        .arg(units),
                                 p2) +
               benchkit::readAll(c, QStringLiteral("SELECT MaGV, sum(Tongsotiet) FROM LopHP WHERE MaHK = ? AND MaGV IS NOT NULL GROUP BY MaGV"),
                                 {term}) +
               benchkit::readAll(c, QStringLiteral("SELECT MaGV1, MaGV2 FROM Phongthi1 WHERE substr(MaPT1, 1, 3) = ? AND Phongthi IS NOT NULL"),
                                 {term}) +
               benchkit::readAll(c, QStringLiteral("SELECT MaGV1, MaGV2 FROM Phongthi2 WHERE substr(MaPT2, 1, 3) = ? AND Phongthi IS NOT NULL"),
                                 {term});
    st.counters["rows"] = double(rows);
}

const bool registered = [] {
    benchkit::figure("Teacher list of every unit", openTeacherList, readTeacherList);
    benchkit::figure("Teaching and invigilation figures of every unit, a term", workloadFigures, readWorkload);
    return true;
}();

} // namespace

BENCHKIT_MAIN()
