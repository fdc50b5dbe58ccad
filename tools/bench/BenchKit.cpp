#include "BenchKit.h"

#include "gen/Generator.h"
#include "shared/Application.h"
#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/db/DbError.h"
#include "shared/modGlobal.h"

#include <QDir>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <unistd.h>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace benchkit {

namespace {

struct Figure {
    std::string name;
    Body body, floor;
};

std::vector<Figure> &figures()
{
    static std::vector<Figure> v;
    return v;
}

// The institution of each engine: its connection settings, and what to remove at the end.
struct Institution {
    bool available = false;
    db::ConnectionSettings settings;
    QString dropDatabase;
};
Institution s_institutions[2];
std::unique_ptr<QTemporaryDir> s_tempHome;
int s_current = -1;

const char *const kFloor = "/floor";

db::Connection &openOn(Engine e)
{
    const int k = int(e);
    if (s_current != k) {
        const QString err = gConnection.open(s_institutions[k].settings);
        if (!err.isEmpty())
            throw db::DbError(err);
        s_current = k;
    }
    return gConnection;
}

QString conninfoWith(const QString &conninfo, const QString &database)
{
    QStringList parts;
    for (const QString &p : conninfo.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (!p.startsWith(QLatin1String("dbname=")))
            parts << p;
    parts << QStringLiteral("dbname=") + database;
    return parts.join(QLatin1Char(' '));
}

void prepare()
{
    const int students = qEnvironmentVariableIsSet("CADMOSTEL_BENCH_STUDENTS")
                             ? qEnvironmentVariableIntValue("CADMOSTEL_BENCH_STUDENTS")
                             : 20000;
    const auto generate = [&](const QString &home, const QString &pg) {
        gen::Options o;
        o.home = home;
        o.pg = pg;
        o.students = students;
        o.seed = 1;
        o.replace = true;
        const gen::Summary s = gen::generate(o);
        std::printf("generated %d students on %s in %.1f s\n", students, pg.isEmpty() ? "SQLite" : "PostgreSQL", s.seconds);
        return s.settings;
    };

    Institution &lite = s_institutions[int(Engine::SQLite)];
    const QString home = qEnvironmentVariable("CADMOSTEL_BENCH_HOME");
    if (!home.isEmpty()) {
        lite.settings.database = home + QLatin1Char('/') + QLatin1String(gen::kDatabaseFile);
    } else {
        s_tempHome = std::make_unique<QTemporaryDir>();
        lite.settings = generate(s_tempHome->filePath(QStringLiteral("sqlite")), {});
    }
    lite.available = true;

    Institution &pg = s_institutions[int(Engine::PostgreSQL)];
    const QString given = qEnvironmentVariable("CADMOSTEL_BENCH_PG");
    const QString cluster = qEnvironmentVariable("CADMOSTEL_TEST_PG");
    if (!given.isEmpty()) {
        pg.settings = db::settingsFromConninfo(given);
        pg.available = true;
    } else if (!cluster.isEmpty()) {
        const QString name = QStringLiteral("cadbench_%1").arg(QCoreApplication::applicationPid());
        pg.settings = generate(s_tempHome ? s_tempHome->filePath(QStringLiteral("pg")) : QDir::tempPath() + QStringLiteral("/") + name,
                               conninfoWith(cluster, name));
        pg.dropDatabase = name;
        pg.available = true;
    }
}

void cleanup()
{
    gConnection.close();
    const Institution &pg = s_institutions[int(Engine::PostgreSQL)];
    if (pg.dropDatabase.isEmpty())
        return;
    db::Connection admin;
    db::ConnectionSettings s = pg.settings;
    s.database = QStringLiteral("postgres");
    if (admin.open(s).isEmpty()) {
        try {
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pg.dropDatabase));
        } catch (const db::DbError &) {
        }
    }
}

// Keeps the console output and gathers the times for the table.
class Reporter : public benchmark::ConsoleReporter {
public:
    Reporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    struct Time {
        double value = -1;
        std::string unit;
    };
    std::map<std::string, Time> times;
    std::vector<std::string> order;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            std::string name = r.benchmark_name();
            const std::string realTime = "/real_time";
            if (name.size() > realTime.size() && name.compare(name.size() - realTime.size(), std::string::npos, realTime) == 0)
                name.resize(name.size() - realTime.size());
            if (!times.count(name))
                order.push_back(name);
            times[name] = {r.GetAdjustedRealTime(), benchmark::GetTimeUnitString(r.time_unit)};
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printTable() const
    {
        std::printf("\n%-48s %-11s %12s %12s %8s\n", "figure", "engine", "time", "floor", "ratio");
        for (const std::string &name : order) {
            if (name.size() > std::strlen(kFloor) && name.compare(name.size() - std::strlen(kFloor), std::string::npos, kFloor) == 0)
                continue;
            const auto slash = name.rfind('/');
            const std::string figure = slash == std::string::npos ? name : name.substr(0, slash);
            const std::string engine = slash == std::string::npos ? std::string() : name.substr(slash + 1);
            const Time t = times.at(name);
            const auto floor = times.find(name + kFloor);
            char timeText[32], floorText[32] = "-", ratioText[16] = "-";
            std::snprintf(timeText, sizeof timeText, "%.2f %s", t.value, t.unit.c_str());
            if (floor != times.end() && floor->second.value > 0) {
                std::snprintf(floorText, sizeof floorText, "%.2f %s", floor->second.value, floor->second.unit.c_str());
                if (floor->second.unit == t.unit)
                    std::snprintf(ratioText, sizeof ratioText, "%.2f", t.value / floor->second.value);
            }
            std::printf("%-48s %-11s %12s %12s %8s\n", figure.c_str(), engine.c_str(), timeText, floorText, ratioText);
        }
    }
};

} // namespace

const char *engineName(Engine e)
{
    return e == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

void figure(const std::string &name, Body body, Body floor)
{
    figures().push_back({name, std::move(body), std::move(floor)});
}

void quietPlatform()
{
    static const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (type != QtCriticalMsg && type != QtFatalMsg
                && ((context.category && std::strncmp(context.category, "qt.qpa", 6) == 0)
                    || text.startsWith(QLatin1String("This plugin does not support"))
                    || text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR"))))
                return;
            if (previous)
                previous(type, context, text);
        });
}

qint64 readAll(db::Connection &c, const QString &sql, const db::Params &params)
{
    QSqlQuery q = c.select(sql, params);
    qint64 rows = 0;
    const int columns = q.record().count();
    while (q.next()) {
        for (int i = 0; i < columns; ++i)
            benchmark::DoNotOptimize(q.value(i));
        ++rows;
    }
    return rows;
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    quietPlatform();
    CadApplication app(argc, argv);
    profile() = InstitutionProfile();
    modGlobal::SetupGlobal();
    // Signed in as the generated administrator, who sees everything.
    gMaUser = QLatin1String(gen::kAdminUser);
    gLaQuantri = true;
    benchmark::Initialize(&argc, argv);
    try {
        prepare();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "benchmark institution: %s\n", e.what());
        return 1;
    }
    for (const Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
        if (!s_institutions[int(e)].available)
            continue;
        for (const Figure &f : figures()) {
            const auto add = [&](const std::string &name, const Body &body) {
                benchmark::RegisterBenchmark(name.c_str(), [e, body](benchmark::State &st) {
                    try {
                        body(st, openOn(e));
                    } catch (const std::exception &ex) {
                        st.SkipWithError(ex.what());
                    }
                })->Unit(benchmark::kMillisecond)->UseRealTime();
            };
            const std::string name = f.name + "/" + engineName(e);
            add(name, f.body);
            if (f.floor)
                add(name + kFloor, f.floor);
        }
    }
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable();
    benchmark::Shutdown();
    cleanup();
    return 0;
}

} // namespace benchkit
