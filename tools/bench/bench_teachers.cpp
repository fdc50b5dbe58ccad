// The teacher list window on the generated institution: every teacher of
// every unit listed at once (lookups, column set, the load and the grid) with
// eleven columns shown, five of them lookups, beside a plain read of the
// same rows shown as the window shows them. Figures only.
#include "BenchKit.h"

#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/CodeList.h"
#include "shared/db/Value.h"
#include "teachers/TeacherList.h"
#include "teachers/Workload.h"
#include "teachers/frmDSGV.h"

#include <QApplication>
#include <QSqlQuery>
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
        benchkit::showAsUser(*w);
        rows = w->Grid->Rows();
        const benchkit::BetweenRuns between(st);
        w.reset();
    }
    keep.putBack();
    st.counters["rows"] = rows;
}

// The floor: the window's frame (column sets, rights, the names of the
// look-ups its columns name) and its teachers with the set's columns, in its
// order; the cells the window shows (its number, the shown columns with
// names for codes and days for dates) in a plain grid shown as a window.
void readTeacherList(benchmark::State &st, db::Connection &c)
{
    benchkit::Keep keep(c);
    showTeacherColumns(c, keep);
    teacherlist::LoadDSTruongGV();
    const QVector<TruongFK> fks = gDSTruongGV.mid(0, gSoTruongGV);
    const benchkit::ListWindow window{QStringLiteral("Giaovien"), QStringLiteral("TabCfgGV"), QStringLiteral("TabCfgGV2"),
                                      {QStringLiteral("QL_HS_GV_ADD"), QStringLiteral("QL_HS_GV_EDT"), QStringLiteral("QL_HS_GV_DEL"),
                                       QStringLiteral("QL_HS_GV_MOVE")},
                                      fks};
    // The set's columns as the window takes them: what each shows.
    enum Kind { Text, Day, Tick, Name };
    struct Shown {
        int at; // in the query's row
        Kind kind;
        int names; // the look-up's map
    };
    QStringList columns{QStringLiteral("MaGV")}, lookups;
    QVector<int> mapOf(fks.size(), -1);
    QVector<Shown> shown;
    for (const listcols::ListColumn &col : teacherlist::ColumnSet()) {
        columns << col.key;
        Shown s{int(columns.size()) - 1,
                col.kind == bmSheet::KindDate || col.kind == bmSheet::KindFixedDate     ? Day
                : col.kind == bmSheet::KindCheck || col.kind == bmSheet::KindFixedCheck ? Tick
                                                                                         : Text,
                -1};
        if (col.lookup > 0 && col.lookup <= fks.size()) {
            int &map = mapOf[col.lookup - 1];
            if (map < 0) {
                map = int(lookups.size());
                const TruongFK &fk = fks.at(col.lookup - 1);
                lookups << QStringLiteral("SELECT %1, %2, %3 FROM %4").arg(map).arg(fk.KeyColumn, fk.NameColumn, fk.Table);
            }
            s.kind = Name;
            s.names = map;
        }
        if (col.width != 0)
            shown << s;
    }
    db::Params params;
    const QString sql = QStringLiteral("SELECT %1 FROM Giaovien WHERE %2 ORDER BY TT NULLS FIRST, MaGV")
                            .arg(columns.join(QStringLiteral(", ")), db::codelist::in(c, QStringLiteral("MaDV"), allUnits(c), params));
    benchkit::quietPlatform();
    benchkit::PlainNotices notices;
    qint64 rows = 0;
    for (auto _ : st) {
        auto grid = std::make_unique<benchkit::PlainGrid>();
        // The window's waiting notice, up while it loads.
        notices.waiting();
        window.readFrame(c, {});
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
                } else if (s.kind == Name) {
                    cells << names.at(s.names).value(v.toString());
                } else if (s.kind == Day) {
                    const QDate d = db::Value(v).toDate();
                    cells << (d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : v.toString());
                } else if (s.kind == Tick) {
                    cells << (db::Value(v).toBool() ? QStringLiteral("1") : QStringLiteral("0"));
                } else {
                    cells << v.toString();
                }
            }
        });
        grid->show(1 + int(shown.size()), std::move(cells));
        notices.ready();
        grid->showWindow();
        rows = n;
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
