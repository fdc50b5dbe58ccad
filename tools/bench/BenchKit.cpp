#include "BenchKit.h"

#include <QApplication>

#include "gen/Generator.h"
#include "grades/StudentRecord.h"
#include "shared/Application.h"
#include "shared/FileWrite.h"
#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTreeView.h"
#include "reports/Render.h"
#include "reports/ShowSuccess.h"
#include "shared/ListWindow.h"
#include "shared/db/CodeList.h"
#include "shared/db/DbError.h"
#include "shared/db/Dialect.h"
#include "shared/db/RowUpdate.h"
#include "shared/db/StatementCount.h"
#include "shared/modGlobal.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDriver>
#include <sqlite3.h>
#include <QPainter>
#include <QRegularExpression>
#include <QPdfWriter>
#include <QSqlRecord>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <tuple>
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
    QString home, conninfo; // what a second run of the process is given to find it
    QString dropDatabase;
};
Institution s_institutions[2];
std::unique_ptr<QTemporaryDir> s_tempHome;
int s_current = -1;

const char *const kFloor = "/floor";
// The figure (or floor, its name ending in kFloor) that runs now, by its own
// name; and the largest window each figure showed through showAsUser, which
// its floor's windows take (a window whose least size is more than the usual).
std::string s_running;
std::map<std::string, QSize> s_shownSize;
// The widths of the shown columns of the largest grid each figure's window
// showed at the end of a run, which its floor's plain grids take where the
// floor gives none.
std::map<std::string, QVector<int>> s_shownWidths;
// A figure's repetitions and each one's least time.
constexpr int kRepetitions = 5;
constexpr double kRepetitionTime = 0.1;

// What each figure's floor does, noted while it runs and printed under the
// table: the tables its plain reads read, the pages it writes, anything else.
struct FloorNote {
    std::vector<std::string> tables;
    int pages = -1;
    std::vector<std::string> also;
};
std::map<std::string, FloorNote> &floorNotes()
{
    static std::map<std::string, FloorNote> notes;
    return notes;
}
FloorNote *s_floorNote = nullptr;
qint64 s_putBackStatements = 0; // sent untimed (Keep::putBack, BetweenRuns)

// ---- what the statements of a figure and of its floor read ----------------

// The statement texts one body sent on SQLite in its first run, and those of
// them a floor sent as its plain reads.
struct Trace {
    std::set<std::string> sent, floorReads;
    bool done = false;
};
std::map<std::string, Trace> &traces() // by figure name, its floor's with kFloor added
{
    static std::map<std::string, Trace> t;
    return t;
}
Trace *s_tracing = nullptr;

// The bench's own keeping of rows is no part of what a figure reads.
struct Untraced {
    Untraced() : saved(s_tracing) { s_tracing = nullptr; }
    ~Untraced() { s_tracing = saved; }
    Trace *saved;
};

sqlite3 *s_tracedHandle = nullptr;
bool s_printStatements = false;

// What one statement text reads and writes, as SQLite's authorizer reports it
// while preparing the text: table -> columns read, and the tables written.
struct Access {
    std::map<std::string, std::set<std::string>> reads;
    std::set<std::string> writes;
    void merge(const Access &o)
    {
        for (const auto &[t, cols] : o.reads)
            reads[t].insert(cols.begin(), cols.end());
        writes.insert(o.writes.begin(), o.writes.end());
    }
};

sqlite3 *sqliteHandle(db::Connection &c)
{
    if (!c.isSQLite())
        return nullptr;
    const QVariant h = c.database().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.constData());
}

int traceStatement(unsigned, void *, void *stmt, void *text)
{
    const char *sql = static_cast<const char *>(text);
    if (s_printStatements) {
        char *expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(stmt));
        std::fprintf(stderr, "sql: %s\n", expanded ? expanded : "");
        sqlite3_free(expanded);
    }
    // Trigger bodies come as comments; the statement that fired them is enough.
    if (s_tracing && sql && std::strncmp(sql, "--", 2) != 0
        && sqlite3_db_handle(static_cast<sqlite3_stmt *>(stmt)) == s_tracedHandle)
        s_tracing->sent.insert(sql);
    return 0;
}

int authorize(void *data, int action, const char *a, const char *b, const char *database, const char *)
{
    auto *access = static_cast<Access *>(data);
    if (!a || !database || std::strcmp(database, "main") != 0 || std::strncmp(a, "sqlite_", 7) == 0)
        return SQLITE_OK;
    switch (action) {
    case SQLITE_READ:
        if (b && *b)
            access->reads[a].insert(b);
        break;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        access->writes.insert(a);
        break;
    default:
        break;
    }
    return SQLITE_OK;
}

// Each text analysed once on the connection it ran on (its functions and
// collations are there); a text that no longer prepares (a scratch table
// gone) counts as reading nothing.
const Access &accessOf(sqlite3 *h, const std::string &sql)
{
    static std::map<std::string, Access> known;
    const auto it = known.find(sql);
    if (it != known.end())
        return it->second;
    static const Access none;
    if (!h)
        return none;
    Access a;
    sqlite3_set_authorizer(h, authorize, &a);
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK)
        sqlite3_finalize(stmt);
    sqlite3_set_authorizer(h, nullptr, nullptr);
    return known[sql] = a;
}

// Runs a body, the first time of each figure and floor on SQLite with its
// statements kept for the table.
void traced(const std::string &key, db::Connection &c, const std::function<void()> &run)
{
    sqlite3 *h = sqliteHandle(c);
    Trace &t = traces()[key];
    if (!h || t.done) {
        run();
        return;
    }
    s_tracing = &t;
    s_tracedHandle = h;
    struct Stop {
        ~Stop() { s_tracing = nullptr; }
    } stop;
    run();
    t.done = true;
    // Analysed while the connection is open: every text, even the bench's
    // own choices, so that the table needs no connection.
    for (const std::string &sql : t.sent)
        accessOf(h, sql);
}

Access accessOfTexts(const std::set<std::string> &texts)
{
    Access all;
    for (const std::string &sql : texts)
        all.merge(accessOf(nullptr, sql));
    return all;
}

void printAccess(const std::string &figure)
{
    const auto job = traces().find(figure), floor = traces().find(figure + kFloor);
    if (job == traces().end() || floor == traces().end() || !job->second.done || !floor->second.done)
        return;
    // Statements both send alike are the bench's choice of data (the course
    // year, the section), unless the floor reads them as its own.
    std::set<std::string> jobTexts, floorTexts;
    for (const std::string &sql : job->second.sent)
        if (!floor->second.sent.count(sql) || floor->second.floorReads.count(sql))
            jobTexts.insert(sql);
    for (const std::string &sql : floor->second.sent)
        if (!job->second.sent.count(sql) || floor->second.floorReads.count(sql))
            floorTexts.insert(sql);
    const Access a = accessOfTexts(jobTexts), b = accessOfTexts(floorTexts);
    std::set<std::string> tables;
    for (const auto &r : a.reads)
        tables.insert(r.first);
    for (const auto &r : b.reads)
        tables.insert(r.first);
    std::string line;
    for (const std::string &t : tables) {
        const auto x = a.reads.find(t), y = b.reads.find(t);
        const std::string jn = x == a.reads.end() ? "-" : std::to_string(x->second.size());
        const std::string fn = y == b.reads.end() ? "-" : std::to_string(y->second.size());
        // A star marks a table whose columns differ, not only in number.
        const bool same = x != a.reads.end() && y != b.reads.end() && x->second == y->second;
        line += (line.empty() ? "" : ", ") + t + " " + jn + "|" + fn + (same || jn == "-" || fn == "-" ? "" : "*");
    }
    const auto writes = [](const Access &x) {
        std::string w;
        for (const std::string &t : x.writes)
            w += (w.empty() ? "" : " ") + t;
        return w.empty() ? std::string("-") : w;
    };
    std::printf("  %s: %s", figure.c_str(), line.empty() ? "no table" : line.c_str());
    if (!a.writes.empty() || !b.writes.empty())
        std::printf("; writes %s|%s", writes(a).c_str(), writes(b).c_str());
    std::printf("\n");
    // Where the two differ, the columns only one of them reads.
    const auto only = [](const std::set<std::string> &x, const std::set<std::string> &y) {
        std::string out;
        for (const std::string &col : x)
            if (!y.count(col))
                out += (out.empty() ? "" : " ") + col;
        return out.empty() ? std::string("-") : out;
    };
    // CADMOSTEL_BENCH_STATEMENTS=1 lists the statement texts themselves, to write a floor from.
    if (qEnvironmentVariableIsSet("CADMOSTEL_BENCH_STATEMENTS")) {
        const auto shown = [](const std::string &sql) { return sql.size() <= 400 ? sql : sql.substr(0, 400) + " ..."; };
        for (const std::string &sql : jobTexts)
            std::printf("    job: %s\n", shown(sql).c_str());
        for (const std::string &sql : floorTexts)
            std::printf("    floor: %s\n", shown(sql).c_str());
    }
    static const std::set<std::string> none;
    for (const std::string &t : tables) {
        const auto x = a.reads.find(t), y = b.reads.find(t);
        const std::set<std::string> &jc = x == a.reads.end() ? none : x->second, &fc = y == b.reads.end() ? none : y->second;
        if (jc != fc)
            std::printf("    %s: job only %s; floor only %s\n", t.c_str(), only(jc, fc).c_str(), only(fc, jc).c_str());
    }
}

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

// A freshly filled PostgreSQL database vacuumed at once, as a database in
// use stands: else the server vacuums every filled table about a minute
// later, in the middle of some figures, and the first reads of each row
// write its visibility hints meanwhile.
void vacuum(const db::ConnectionSettings &settings)
{
    db::Connection c;
    const QString err = c.open(settings);
    if (!err.isEmpty())
        throw db::DbError(err);
    c.exec(QStringLiteral("VACUUM"));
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
        o.today = today();
        o.replace = true;
        const gen::Summary s = gen::generate(o);
        if (!pg.isEmpty())
            vacuum(s.settings);
        std::printf("generated %d students on %s in %.1f s\n", students, pg.isEmpty() ? "SQLite" : "PostgreSQL", s.seconds);
        return s.settings;
    };

    Institution &lite = s_institutions[int(Engine::SQLite)];
    const QString home = qEnvironmentVariable("CADMOSTEL_BENCH_HOME");
    if (!home.isEmpty()) {
        lite.settings.database = home + QLatin1Char('/') + QLatin1String(gen::kDatabaseFile);
        lite.home = home;
    } else {
        s_tempHome = std::make_unique<QTemporaryDir>();
        lite.home = s_tempHome->filePath(QStringLiteral("sqlite"));
        lite.settings = generate(lite.home, {});
    }
    lite.available = true;

    Institution &pg = s_institutions[int(Engine::PostgreSQL)];
    const QString given = qEnvironmentVariable("CADMOSTEL_BENCH_PG");
    const QString cluster = qEnvironmentVariable("CADMOSTEL_TEST_PG");
    if (!given.isEmpty()) {
        pg.settings = db::settingsFromConninfo(given);
        pg.conninfo = given;
        pg.available = true;
    } else if (!cluster.isEmpty()) {
        const QString name = QStringLiteral("cadbench_%1").arg(QCoreApplication::applicationPid());
        pg.conninfo = conninfoWith(cluster, name);
        pg.settings = generate(s_tempHome ? s_tempHome->filePath(QStringLiteral("pg")) : QDir::tempPath() + QStringLiteral("/") + name,
                               pg.conninfo);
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

// The content of every table of each institution, by engine and table: its
// rows, and the sum of a hash of each row (of every value it holds), which
// no order of the rows changes. The bench leaves every table as it found
// it, and a figure that leaves one otherwise fails the program, naming it.
struct TableSum {
    qint64 rows = 0;
    QString sum;
    bool operator==(const TableSum &o) const { return rows == o.rows && sum == o.sum; }
};
using TableSums = std::map<std::string, TableSum>;

// SQLite: cad_rowhash(v, ...) hashes the values it is given (their types and
// bytes); cad_hashsum(h, ...) hashes the row's hashes into one and sums them
// over the rows (wrapping, as a number has no order).
quint64 mix(quint64 h)
{
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    return h ^ (h >> 31);
}

quint64 fnv(quint64 h, const void *data, size_t n)
{
    const auto *b = static_cast<const unsigned char *>(data);
    for (size_t i = 0; i < n; ++i)
        h = (h ^ b[i]) * 0x100000001b3ULL;
    return h;
}

quint64 hashValues(int argc, sqlite3_value **argv)
{
    quint64 h = 0xcbf29ce484222325ULL;
    for (int i = 0; i < argc; ++i) {
        const unsigned char type = static_cast<unsigned char>(sqlite3_value_type(argv[i]));
        h = fnv(h, &type, 1);
        switch (type) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_value_int64(argv[i]);
            h = fnv(h, &v, sizeof v);
            break;
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_value_double(argv[i]);
            h = fnv(h, &v, sizeof v);
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const void *bytes = type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(argv[i])) : sqlite3_value_blob(argv[i]);
            const int n = sqlite3_value_bytes(argv[i]);
            h = fnv(h, &n, sizeof n);
            if (n > 0)
                h = fnv(h, bytes, size_t(n));
            break;
        }
        default:
            break;
        }
    }
    return mix(h);
}

void rowHash(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sqlite3_result_int64(ctx, sqlite3_int64(hashValues(argc, argv)));
}

void hashSumStep(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    auto *sum = static_cast<quint64 *>(sqlite3_aggregate_context(ctx, sizeof(quint64)));
    if (sum)
        *sum += hashValues(argc, argv);
}

void hashSumFinal(sqlite3_context *ctx)
{
    auto *sum = static_cast<quint64 *>(sqlite3_aggregate_context(ctx, 0));
    sqlite3_result_text(ctx, QByteArray::number(sum ? *sum : 0, 16).constData(), -1, SQLITE_TRANSIENT);
}

TableSums tableSums()
{
    TableSums out;
    for (const Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
        if (!s_institutions[int(e)].available)
            continue;
        db::Connection &c = openOn(e);
        if (sqlite3 *h = sqliteHandle(c)) {
            sqlite3_create_function_v2(h, "cad_rowhash", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, rowHash, nullptr, nullptr,
                                       nullptr);
            sqlite3_create_function_v2(h, "cad_hashsum", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, hashSumStep,
                                       hashSumFinal, nullptr);
        }
        QStringList tables = c.database().tables(QSql::Tables);
        tables.sort(Qt::CaseInsensitive);
        const QStringList skipped{QStringLiteral("sqlite_sequence"), QStringLiteral("sqlite_stat1")};
        for (const QString &t : std::as_const(tables)) {
            if (skipped.contains(t, Qt::CaseInsensitive))
                continue;
            QString sql;
            if (c.isPostgres()) {
                sql = QStringLiteral("SELECT count(*), COALESCE(sum(hashtextextended(T::text, 0)), 0)::text FROM %1 T").arg(t);
            } else {
                // A function takes at most 127 values: the columns in groups.
                const QStringList columns = c.columns(t);
                QStringList groups;
                for (qsizetype i = 0; i < columns.size(); i += 100)
                    groups << QStringLiteral("cad_rowhash(%1)").arg(columns.mid(i, 100).join(QStringLiteral(", ")));
                sql = QStringLiteral("SELECT count(*), cad_hashsum(%1) FROM %2").arg(groups.join(QStringLiteral(", ")), t);
            }
            c.forEach(sql, {}, [&](const QSqlQuery &q) {
                out[std::string(engineName(e)) + " " + t.toStdString()] = {q.value(0).toLongLong(), q.value(1).toString()};
            });
        }
    }
    return out;
}

// Prints each table whose content differs; returns whether any did.
bool tablesDiffer(const TableSums &before, const TableSums &after)
{
    bool differ = false;
    for (const auto &[table, now] : after) {
        const auto was = before.find(table);
        if (was == before.end()) {
            std::fprintf(stderr, "the bench made %s (%lld rows)\n", table.c_str(), now.rows);
            differ = true;
        } else if (!(was->second == now)) {
            if (was->second.rows != now.rows)
                std::fprintf(stderr, "the bench changed %s: %lld rows before, %lld after\n", table.c_str(), was->second.rows, now.rows);
            else
                std::fprintf(stderr, "the bench changed %s: its %lld rows hold other values than before\n", table.c_str(), now.rows);
            differ = true;
        }
    }
    for (const auto &[table, was] : before)
        if (!after.count(table)) {
            std::fprintf(stderr, "the bench removed %s (%lld rows)\n", table.c_str(), was.rows);
            differ = true;
        }
    return differ;
}

// The figure's own name, without what the library adds for its options.
std::string ownName(std::string name)
{
    for (const std::string option : {"/real_time", "/min_time:", "/min_warmup_time:", "/repeats:"}) {
        const auto at = name.find(option);
        if (at != std::string::npos) {
            const auto end = name.find('/', at + 1);
            name.erase(at, end == std::string::npos ? std::string::npos : end - at);
        }
    }
    return name;
}

// Whether a full name is a floor's.
bool isFloor(const std::string &name)
{
    return name.size() > std::strlen(kFloor) && name.compare(name.size() - std::strlen(kFloor), std::string::npos, kFloor) == 0;
}

// The processor the figures were taken on, as the kernel names it.
std::string cpuModel()
{
    QFile f(QStringLiteral("/proc/cpuinfo"));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("model name")) {
                const int colon = line.indexOf(':');
                if (colon >= 0)
                    return line.mid(colon + 1).trimmed().toStdString();
            }
    return "an unnamed processor";
}

// Keeps the console output and gathers the times for the table.
class Reporter : public benchmark::ConsoleReporter {
public:
    Reporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    // A figure's median over its repetitions, real and CPU time (cpu < 0: not measured).
    struct Time {
        double value = -1;
        std::string unit;
        double cpu = -1;
    };
    std::map<std::string, Time> times;
    std::vector<std::string> order;

    // The figures that failed (said by the library's own report).
    std::vector<std::string> failed;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.error_occurred)
                failed.push_back(r.benchmark_name());
            if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median" || r.error_occurred)
                continue;
            const std::string name = ownName(r.run_name.str());
            if (!times.count(name))
                order.push_back(name);
            times[name] = {r.GetAdjustedRealTime(), benchmark::GetTimeUnitString(r.time_unit), cpuOf(r)};
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The timed thread's CPU time, or, for a figure whose work runs in a
    // process it starts, that process's (its counter kChildCpu, seconds).
    static double cpuOf(const Run &r)
    {
        const auto child = r.counters.find(kChildCpu);
        if (child == r.counters.end())
            return r.GetAdjustedCPUTime();
        return child->second.value * benchmark::GetTimeUnitMultiplier(r.time_unit);
    }

    // The heaviest figures timed again, by full name, in runs of their own
    // that take turns with Qt's default hash and with QT_HASH_SEED=0, so that
    // the two differ in the hash function only; the least time of each way
    // over its runs (rounds), as the machine's other load only adds to a time.
    std::map<std::string, Time> again, seedZero;
    int rounds = 0, extraRounds = 0;

    // How far a name's least times of the two ways lie apart, the larger over
    // the smaller; 0 where it was not timed both ways.
    double moved(const std::string &name) const
    {
        const auto zero = seedZero.find(name), one = again.find(name);
        if (zero == seedZero.end() || one == again.end() || zero->second.unit != one->second.unit || zero->second.value <= 0
            || one->second.value <= 0)
            return 0;
        return std::max(one->second.value, zero->second.value) / std::min(one->second.value, zero->second.value);
    }

    // Among names, those whose two ways differ by more than the given factor.
    std::vector<std::string> movedMore(const std::vector<std::string> &names, double factor) const
    {
        std::vector<std::string> out;
        for (const std::string &name : names)
            if (moved(name) > factor)
                out.push_back(name);
        return out;
    }

    static void keepLeast(std::map<std::string, Time> &into, const std::map<std::string, Time> &from)
    {
        for (const auto &[name, t] : from) {
            const auto at = into.find(name);
            if (at == into.end())
                into[name] = t;
            else if (at->second.unit == t.unit)
                at->second = lesser(at->second, t);
        }
    }

    // A name's least time: its run here and, for a heavy figure and its
    // floor, their runs of their own with the default hash. Both sides of a
    // ratio get the same runs, so a spell of slower running in one run no
    // longer reads as the job's.
    Time least(const std::string &name) const
    {
        const auto here = times.find(name), own = again.find(name);
        const Time t = here == times.end() ? Time() : here->second;
        if (own == again.end())
            return t;
        if (t.value <= 0)
            return own->second;
        return own->second.unit == t.unit ? lesser(t, own->second) : t;
    }

    // The lesser real and the lesser CPU time of two of a name, each on its own.
    static Time lesser(const Time &a, const Time &b)
    {
        const auto least = [](double x, double y) { return x <= 0 ? y : y <= 0 ? x : std::min(x, y); };
        return {least(a.value, b.value), a.unit, least(a.cpu, b.cpu)};
    }

    void printTable() const
    {
        const bool seeds = !seedZero.empty();
        std::printf("\non %s, %d logical CPUs\n", cpuModel().c_str(), QThread::idealThreadCount());
        std::printf("\n%-48s %-11s %12s %12s %8s %12s %12s %8s", "figure", "engine", "time", "floor", "ratio", "cpu", "floor cpu",
                    "ratio");
        if (seeds)
            std::printf(" %12s %12s %7s", "default", "seed 0", "moved");
        std::printf("\n");
        for (const std::string &name : order) {
            if (isFloor(name))
                continue;
            const auto slash = name.rfind('/');
            const std::string figure = slash == std::string::npos ? name : name.substr(0, slash);
            const std::string engine = slash == std::string::npos ? std::string() : name.substr(slash + 1);
            const Time t = least(name), floor = least(name + kFloor);
            char timeText[32], floorText[32] = "-", ratioText[16] = "-";
            std::snprintf(timeText, sizeof timeText, "%.2f %s", t.value, t.unit.c_str());
            if (floor.value > 0) {
                std::snprintf(floorText, sizeof floorText, "%.2f %s", floor.value, floor.unit.c_str());
                if (floor.unit == t.unit)
                    std::snprintf(ratioText, sizeof ratioText, "%.2f", t.value / floor.value);
            }
            char cpuText[32] = "-", floorCpuText[32] = "-", cpuRatioText[16] = "-";
            if (t.cpu >= 0)
                std::snprintf(cpuText, sizeof cpuText, "%.2f %s", t.cpu, t.unit.c_str());
            if (floor.cpu >= 0) {
                std::snprintf(floorCpuText, sizeof floorCpuText, "%.2f %s", floor.cpu, floor.unit.c_str());
                if (floor.unit == t.unit && floor.cpu > 0 && t.cpu >= 0)
                    std::snprintf(cpuRatioText, sizeof cpuRatioText, "%.2f", t.cpu / floor.cpu);
            }
            std::printf("%-48s %-11s %12s %12s %8s %12s %12s %8s", figure.c_str(), engine.c_str(), timeText, floorText, ratioText, cpuText,
                        floorCpuText, cpuRatioText);
            if (const double by = moved(name); by > 0) {
                const Time &one = again.at(name), &zero = seedZero.at(name);
                std::printf(" %9.2f %s %9.2f %s %6.2fx", one.value, one.unit.c_str(), zero.value, zero.unit.c_str(), by);
            }
            std::printf("\n");
        }
        std::printf("\ntime, floor: the median real time of a run over %d repetitions of the figure's runs (a figure of "
                    "%.1f s or more: %d runs); cpu: the median CPU time of the timed thread (of the started process, "
                    "for a figure that starts one), the database server's left out on both sides; ratio: job / floor\n",
                    kRepetitions, kRepetitionTime, kRepetitions);
        if (seeds) {
            std::printf("\ntime, floor, cpu: the least of the figure's medians above and, for a figure of 50 ms or more and its "
                        "floor, their medians in runs of their own with Qt's default hash\n");
            std::printf("\ndefault: the least time of the figure in %d runs of its own with Qt's default hash; seed 0: the "
                        "same with QT_HASH_SEED=0 (Qt's plain string hash), the runs taking turns; moved: the larger of the "
                        "two over the smaller%s\n",
                        rounds,
                        extraRounds > 0 ? (", figures that moved more than a third timed again, alone, in up to "
                                           + std::to_string(extraRounds) + " more rounds")
                                              .c_str()
                                        : "");
        }
        if (floorNotes().empty())
            return;
        std::printf("\nfloors: each reads the rows its job reads once, with a plain forward-only query\n");
        for (const auto &[figure, note] : floorNotes()) {
            std::string text;
            for (const std::string &t : note.tables)
                text += (text.empty() ? "reads " : ", ") + t;
            if (note.pages >= 0)
                text += (text.empty() ? "" : "; ") + std::string("writes the job's ") + std::to_string(note.pages)
                        + " pages and texts with a plain QPdfWriter";
            for (const std::string &a : note.also)
                text += (text.empty() ? "" : "; ") + a;
            std::printf("  %s: %s\n", figure.c_str(), text.empty() ? "see its bench source" : text.c_str());
        }
        std::printf("\nwhat each figure and its floor read: table job|floor columns (* where they read other columns), "
                    "and the tables they write; under a table whose columns differ, those only one of them reads\n");
        for (const auto &[figure, note] : floorNotes())
            printAccess(figure);
    }

    // Heavy figures: those whose time reaches this, in milliseconds.
    std::vector<std::string> heavy(double ms) const
    {
        std::vector<std::string> out;
        for (const std::string &name : order) {
            if (isFloor(name))
                continue;
            const Time &t = times.at(name);
            const double factor = t.unit == "s" ? 1000 : t.unit == "ms" ? 1 : t.unit == "us" ? 0.001 : 0.000001;
            if (t.value * factor >= ms)
                out.push_back(name);
        }
        return out;
    }
};

// Runs the figures again in a second process on the same institutions, with
// Qt's default hash or its plain one (QT_HASH_SEED=0); their times by full name.
// What a figure (or its floor) showed its user, taken in a check run
// (CADMOSTEL_BENCH_CHECK=1): the largest window it showed, the notices it
// showed, and whether it ran a window modally (a notice that holds its
// user, with an event loop of its own and the window it stands over
// deactivated and painted again).
struct Shown {
    QSize window;
    int waiting = 0, saved = 0, modal = 0;
    bool operator==(const Shown &o) const
    {
        return window == o.window && (waiting > 0) == (o.waiting > 0) && (saved > 0) == (o.saved > 0) && (modal > 0) == (o.modal > 0);
    }
    std::string text() const
    {
        return std::to_string(window.width()) + "x" + std::to_string(window.height()) + (waiting > 0 ? ", waiting notice" : "")
               + (saved > 0 ? ", \"saved\" notice" : "") + (modal > 0 ? ", a modal window" : "");
    }
};
std::map<std::string, Shown> &shownBy()
{
    static std::map<std::string, Shown> m;
    return m;
}
Shown *s_shown = nullptr;

bool checkRun()
{
    return qEnvironmentVariableIntValue("CADMOSTEL_BENCH_CHECK") > 0;
}

// A notice's or a fade's window, told apart from the windows a figure shows.
bool isNotice(const QWidget *w)
{
    const QString name = w->objectName();
    return name == QLatin1String("frmWaiting") || name == QLatin1String("frmSuccess") || name == QLatin1String("fFadeRect")
           || w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup;
}

void noteWindow(const QSize &size)
{
    if (s_shown && qint64(size.width()) * size.height() > qint64(s_shown->window.width()) * s_shown->window.height())
        s_shown->window = size;
}

// Watches every window while a check run's figure runs. A window counts
// at the size it settled at (when it is hidden, or when the figure ends):
// a window that fits itself to the screen passes through the size it was
// asked for.
class ShownProbe : public QObject {
public:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (!s_shown || !o->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(o);
        if (!w->isWindow())
            return false;
        switch (e->type()) {
        case QEvent::Show:
            if (w->isModal())
                ++s_shown->modal;
            if (w->objectName() == QLatin1String("frmWaiting"))
                ++s_shown->waiting;
            else if (w->objectName() == QLatin1String("frmSuccess"))
                ++s_shown->saved;
            else if (!isNotice(w)) {
                settled(w);
                m_open[w] = w->size();
            }
            break;
        case QEvent::Resize:
            if (w->isVisible() && m_open.count(w))
                m_open[w] = w->size();
            break;
        case QEvent::Hide:
            settled(w);
            break;
        default:
            break;
        }
        return false;
    }

    // The figure's run over: the windows still shown count as they are.
    void finish()
    {
        for (const auto &[w, size] : m_open)
            noteWindow(size);
        m_open.clear();
    }

private:
    void settled(QWidget *w)
    {
        const auto at = m_open.find(w);
        if (at == m_open.end())
            return;
        noteWindow(at->second);
        m_open.erase(at);
    }

    std::map<QWidget *, QSize> m_open;
};
ShownProbe *s_probe = nullptr;

// The pairs whose floor showed otherwise than its figure, said on stderr; false when one did.
// A check that compared no pair (a filter that matched none) fails too.
bool floorsShowAsTheirWindows()
{
    bool same = true;
    int compared = 0;
    for (const auto &[name, job] : shownBy()) {
        if (isFloor(name))
            continue;
        const auto floor = shownBy().find(name + kFloor);
        if (floor == shownBy().end())
            continue;
        ++compared;
        if (floor->second == job)
            continue;
        std::fprintf(stderr, "%s: the window shows %s, its floor %s\n", name.c_str(), job.text().c_str(), floor->second.text().c_str());
        same = false;
    }
    if (compared == 0) {
        std::fprintf(stderr, "no figure ran beside its floor\n");
        return false;
    }
    std::fprintf(stderr, "%d figures compared with their floors\n", compared);
    return same;
}

// The unit of a run's time as the JSON output names it.
benchmark::TimeUnit timeUnitOf(const std::string &unit)
{
    for (const benchmark::TimeUnit u : {benchmark::kNanosecond, benchmark::kMicrosecond, benchmark::kMillisecond, benchmark::kSecond})
        if (unit == benchmark::GetTimeUnitString(u))
            return u;
    return benchmark::kMillisecond;
}

std::map<std::string, Reporter::Time> timesInChild(const QString &program, const std::vector<std::string> &names, bool seedZero,
                                                   int round)
{
    std::map<std::string, Reporter::Time> out;
    if (names.empty())
        return out;
    QStringList alternatives;
    for (const std::string &n : names) {
        std::string escaped;
        for (const char ch : n) {
            if (std::strchr(".^$|()[]{}*+?\\", ch))
                escaped += '\\';
            escaped += ch;
        }
        alternatives << QString::fromStdString(escaped);
    }
    QTemporaryDir dir;
    const QString json = dir.filePath(QStringLiteral("seed0.json"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (seedZero)
        env.insert(QStringLiteral("QT_HASH_SEED"), QStringLiteral("0"));
    else
        env.remove(QStringLiteral("QT_HASH_SEED"));
    env.insert(QStringLiteral("CADMOSTEL_BENCH_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("CADMOSTEL_BENCH_TODAY"), today().toString(QStringLiteral("dd/MM/yyyy")));
    env.insert(QStringLiteral("CADMOSTEL_BENCH_HOME"), s_institutions[int(Engine::SQLite)].home);
    if (s_institutions[int(Engine::PostgreSQL)].available)
        env.insert(QStringLiteral("CADMOSTEL_BENCH_PG"), s_institutions[int(Engine::PostgreSQL)].conninfo);
    else
        env.remove(QStringLiteral("CADMOSTEL_TEST_PG"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto floors = std::count_if(names.begin(), names.end(), isFloor);
    std::printf("\ntiming %zu figures%s again%s (round %d) ...\n", names.size() - size_t(floors),
                floors > 0 ? (" and " + std::to_string(floors) + " floors").c_str() : "", seedZero ? " with QT_HASH_SEED=0" : "", round);
    std::fflush(stdout);
    // Iterated as in the first run: a job's first timed run after its warm-up
    // is often slower than the next ones, and one run alone would time that.
    child.start(program, {QStringLiteral("--benchmark_filter=^(%1)/min_time").arg(alternatives.join(QLatin1Char('|'))),
                          QStringLiteral("--benchmark_out=") + json, QStringLiteral("--benchmark_out_format=json")});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        std::fprintf(stderr, "the second run failed\n");
        return out;
    }
    QFile f(json);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QJsonValue &v : QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("benchmarks")).toArray()) {
        const QJsonObject b = v.toObject();
        if (b.value(QStringLiteral("run_type")).toString() != QLatin1String("aggregate")
            || b.value(QStringLiteral("aggregate_name")).toString() != QLatin1String("median") || b.contains(QStringLiteral("error_occurred")))
            continue;
        const std::string unit = b.value(QStringLiteral("time_unit")).toString().toStdString();
        const QJsonValue childCpu = b.value(QString::fromLatin1(kChildCpu));
        const double cpu = childCpu.isDouble() ? childCpu.toDouble() * benchmark::GetTimeUnitMultiplier(timeUnitOf(unit))
                                               : b.value(QStringLiteral("cpu_time")).toDouble();
        out[ownName(b.value(QStringLiteral("run_name")).toString().toStdString())] = {b.value(QStringLiteral("real_time")).toDouble(), unit,
                                                                                       cpu};
    }
    return out;
}

} // namespace

QDate today()
{
    static const QDate day = [] {
        const QString given = qEnvironmentVariable("CADMOSTEL_BENCH_TODAY");
        const QDate d = QDate::fromString(given, QStringLiteral("dd/MM/yyyy"));
        return d.isValid() ? d : QDate::currentDate();
    }();
    return day;
}

QString currentTerm()
{
    return gen::currentTerm(today());
}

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

PlainPages::PlainPages(const QVector<report::Page> &pages)
{
    for (const report::Page &p : pages)
        add(p);
}

void PlainPages::pageDone(report::Page &&page)
{
    add(page);
}

void PlainPages::add(const report::Page &page)
{
    Flat f;
    f.layout = report::pageLayoutOf(page, true);
    for (const report::PlacedControl &pc : report::placedControls(page)) {
        if (pc.control->type() == report::ControlType::Line) {
            // A rule, drawn as a border of its weight.
            const auto &l = static_cast<const report::Line &>(*pc.control);
            const QPointF at(pc.band->x, pc.band->y - pc.band->sliceTop);
            f.strokes.append({QLineF(QPointF(l.x1, l.y1) + at, QPointF(l.x2, l.y2) + at), l.thickness > 1});
            continue;
        }
        if (pc.control->type() != report::ControlType::Label)
            continue;
        const auto &l = static_cast<const report::Label &>(*pc.control);
        const QRectF &r = pc.rect;
        if (!l.caption.isEmpty()) {
            int flags = l.alignment == report::AlignRight    ? Qt::AlignRight
                        : l.alignment == report::AlignCenter ? Qt::AlignHCenter
                                                             : Qt::AlignLeft;
            flags |= l.verticalAlignment == report::AlignMiddle ? Qt::AlignVCenter : Qt::AlignTop;
            const QString key = QStringLiteral("%1|%2|%3|%4").arg(l.fontName).arg(l.fontSize).arg(int(l.bold)).arg(int(l.italic));
            int font = int(m_fontKeys.indexOf(key));
            if (font < 0) {
                m_fontKeys << key;
                QFont qf(l.fontName);
                qf.setPixelSize(int(l.fontSize * 20 + 0.5f));
                qf.setBold(l.bold);
                qf.setItalic(l.italic);
                m_fonts << qf;
                font = int(m_fonts.size() - 1);
            }
            f.texts.append({r.adjusted(30, 0, -30, 0), flags, l.caption, font});
        }
        const auto side = [&](int style, QPointF a, QPointF z) {
            if (style != report::BorderNone)
                f.strokes.append({QLineF(a, z), style >= report::BorderThick});
        };
        side(l.borderTop, r.topLeft(), r.topRight());
        side(l.borderBottom, r.bottomLeft(), r.bottomRight());
        side(l.borderLeft, r.topLeft(), r.bottomLeft());
        side(l.borderRight, r.topRight(), r.bottomRight());
    }
    m_pages.append(std::move(f));
}

qint64 PlainPages::texts() const
{
    qint64 n = 0;
    for (const Flat &f : m_pages)
        n += f.texts.size();
    return n;
}

int PlainPages::write(const QString &path) const
{
    if (m_pages.isEmpty())
        return 0;
    QPen thin(Qt::black, 15), thick(Qt::black, 45);
    thin.setCapStyle(Qt::SquareCap);
    thick.setCapStyle(Qt::SquareCap);
    // Written as durably as the job's file: through the program's one file
    // write, flushed to disk and put in place at its commit.
    filewrite::Writer file(path);
    QPdfWriter writer(file.device());
    writer.setResolution(1440);
    writer.setPageLayout(m_pages.first().layout);
    QPainter p(&writer);
    p.setRenderHint(QPainter::Antialiasing);
    bool first = true;
    for (const Flat &page : m_pages) {
        if (!first) {
            writer.setPageLayout(page.layout);
            writer.newPage();
        }
        first = false;
        int font = -1;
        for (const Text &t : page.texts) {
            if (t.font != font)
                p.setFont(m_fonts.at(font = t.font));
            p.drawText(t.box, t.flags, t.text);
        }
        int pen = -1;
        for (const Stroke &s : page.strokes) {
            if (int(s.thick) != pen)
                p.setPen((pen = int(s.thick)) ? thick : thin);
            p.drawLine(s.line);
        }
    }
    p.end();
    if (const filewrite::Written w = file.finish(); !w)
        qFatal("%s", qPrintable(w.error));
    return int(m_pages.size());
}

QVector<QVariantList> rowsChangedBy(db::Connection &c, const QString &sql, const db::Params &params, int keyColumns,
                                    const std::function<void()> &job)
{
    const Untimed untimed;
    // Each row with its key, in the statement's order.
    const auto read = [&](const std::function<void(const QString &, const QVariantList &)> &take) {
        c.forEach(sql, params, [&](const QSqlQuery &q) {
            QVariantList row;
            QString key;
            for (int i = 0; i < q.record().count(); ++i) {
                row << (q.value(i).isNull() ? QVariant() : q.value(i));
                if (i < keyColumns)
                    key += q.value(i).toString().toUpper() + QChar(0x1f);
            }
            take(key, row);
        });
    };
    QHash<QString, QVariantList> before;
    read([&](const QString &key, const QVariantList &row) { before.insert(key, row); });
    job();
    // In the statement's order, not the hash's: the floor writes them in it.
    QVector<QVariantList> changed;
    read([&](const QString &key, const QVariantList &row) {
        if (before.value(key) != row)
            changed << row;
    });
    return changed;
}

void updateRows(db::Connection &c, const QString &table, const QStringList &key, const QStringList &columns, db::ColumnType type,
                const QVector<QVariantList> &rows)
{
    // The program's own multi-row update: the least statements a write of
    // these rows takes on either engine.
    QVector<db::RowUpdate::Column> cols;
    for (const QString &name : columns)
        cols.append({name, type});
    updateRows(c, table, key, cols, rows);
}

void updateRows(db::Connection &c, const QString &table, const QStringList &key, const QVector<db::RowUpdate::Column> &columns,
                const QVector<QVariantList> &rows)
{
    if (rows.isEmpty())
        return;
    db::RowUpdate update(c, table, key, columns);
    for (const QVariantList &row : rows)
        update.add(row.mid(0, key.size()), row.mid(key.size()));
    update.flush();
}

Untimed::Untimed() : m_saved(s_tracing)
{
    s_tracing = nullptr;
}

Untimed::~Untimed()
{
    s_tracing = static_cast<Trace *>(m_saved);
}

namespace {
std::vector<std::function<void(db::Connection &)>> &endings()
{
    static std::vector<std::function<void(db::Connection &)>> v;
    return v;
}
} // namespace

namespace {
std::map<std::string, std::function<int(int, char **)>> &childRuns()
{
    static std::map<std::string, std::function<int(int, char **)>> m;
    return m;
}
QString s_program;
std::unique_ptr<QTemporaryDir> s_pgHome; // a workstation whose settings open the PostgreSQL institution
} // namespace

void childRun(const std::string &name, std::function<int(int, char **)> run)
{
    childRuns()[name] = std::move(run);
}

Engine engineOf(const db::Connection &c)
{
    return c.isSQLite() ? Engine::SQLite : Engine::PostgreSQL;
}

void startChild(QProcess &child, Engine e, const std::string &name)
{
    QString home = s_institutions[int(e)].home;
    if (e == Engine::PostgreSQL) {
        if (!s_pgHome) {
            s_pgHome = std::make_unique<QTemporaryDir>();
            gen::writeIni(s_pgHome->path(), s_institutions[int(e)].settings);
        }
        home = s_pgHome->path();
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CADMOSTEL_HOME"), home);
    env.insert(QStringLiteral("CADMOSTEL_BENCH_RUN"), QString::fromStdString(name));
    env.insert(QStringLiteral("CADMOSTEL_BENCH_TODAY"), today().toString(QStringLiteral("dd/MM/yyyy")));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(s_program, {});
    if (!child.waitForStarted(-1))
        throw db::DbError(QStringLiteral("the process did not start"));
}

void atEnd(const std::function<void(db::Connection &)> &fn)
{
    endings().push_back(fn);
}

void noteFloor(const std::string &what)
{
    if (s_floorNote && std::find(s_floorNote->also.begin(), s_floorNote->also.end(), what) == s_floorNote->also.end())
        s_floorNote->also.push_back(what);
}

void pagesFloor(benchmark::State &st, const PlainPages &pages, const std::function<qint64()> &read, const std::function<void()> &write)
{
    if (s_floorNote)
        s_floorNote->pages = pages.pages();
    QTemporaryDir dir;
    qint64 rows = 0;
    for (auto _ : st) {
        rows = read();
        pages.write(dir.filePath(QStringLiteral("floor.pdf")));
        if (write)
            write();
    }
    st.counters["rows"] = double(rows);
    st.counters["pages"] = double(pages.pages());
}

void Shares::report(benchmark::State &st) const
{
    qint64 total = 0;
    for (const auto &part : m_ns)
        total += part.second;
    if (total <= 0)
        return;
    for (const auto &part : m_ns)
        st.counters[part.first + "_%"] = 100.0 * double(part.second) / double(total);
}

namespace {
// A text as SQLite's trace gives it: Qt's SQLite driver sends "?" marks as
// ":0", ":1", ... (a mark inside quotes or brackets is no mark).
std::string tracedText(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    QChar closing;
    int count = 0;
    for (const QChar ch : sql) {
        if (!closing.isNull()) {
            if (ch == closing)
                closing = QChar();
            out += ch;
        } else if (ch == QLatin1Char('?')) {
            out += QLatin1Char(':') + QString::number(count++);
        } else {
            if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('`'))
                closing = ch;
            else if (ch == QLatin1Char('['))
                closing = QLatin1Char(']');
            out += ch;
        }
    }
    return out.toStdString();
}

// A floor's own statement: the tables it reads noted for the table and its
// text kept among the floor's own.
void noteRead(const QString &sql)
{
    if (s_floorNote) {
        static const QRegularExpression table(QStringLiteral("\\b(?:from|join)\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                              QRegularExpression::CaseInsensitiveOption);
        for (auto it = table.globalMatch(sql); it.hasNext();) {
            const std::string t = it.next().captured(1).toStdString();
            std::vector<std::string> &tables = s_floorNote->tables;
            if (std::find(tables.begin(), tables.end(), t) == tables.end())
                tables.push_back(t);
        }
    }
    if (s_tracing && s_floorNote)
        s_tracing->floorReads.insert(tracedText(sql));
}
} // namespace

void exec(db::Connection &c, const QString &sql, const db::Params &params)
{
    noteRead(sql);
    c.exec(sql, params);
}

void forEach(db::Connection &c, const QString &sql, const db::Params &params, const std::function<void(const QSqlQuery &)> &fn)
{
    noteRead(sql);
    c.forEach(sql, params, fn);
}

qint64 readAll(db::Connection &c, const QString &sql, const db::Params &params)
{
    noteRead(sql);
    // Through the connection's kept statement and, on PostgreSQL, the whole
    // result at once, as the program reads: a statement prepared for every
    // run, or PostgreSQL's row-by-row stream of a forward-only query, costs
    // more than the read itself.
    qint64 rows = 0;
    int columns = -1;
    c.forEach(sql, params, [&](const QSqlQuery &q) {
        if (columns < 0)
            columns = q.record().count();
        for (int i = 0; i < columns; ++i)
            benchmark::DoNotOptimize(q.value(i));
        ++rows;
    });
    return rows;
}

qint64 readReportSettings(db::Connection &c, const QString &report)
{
    return readAll(c, QStringLiteral("SELECT * FROM Baocao WHERE MaBC = ?"), {report})
           + readAll(c, QStringLiteral("SELECT MaKC, Font, SizeA FROM Dinhdang WHERE MaBC = ?"), {report})
           + readAll(c, QStringLiteral("SELECT MaCot, Dorong FROM Dorongcot WHERE MaBC = ? ORDER BY TT"), {report})
           + readAll(c, QStringLiteral("SELECT MaNDBC, NoidungVN, NoidungEN FROM NoidungBC WHERE MaBC = ?"), {report});
}

qint64 readTranscriptStudents(db::Connection &c, const QStringList &students, TranscriptKeys &keys)
{
    const auto once = [](QStringList &list, const QString &code) {
        if (!code.isEmpty() && !list.contains(code, Qt::CaseInsensitive))
            list << code;
    };
    db::Params p;
    qint64 rows = 0;
    forEach(c, QStringLiteral("SELECT A.*, B.Tenlop FROM Sinhvien A, Lop B WHERE A.MaL = B.MaL AND %1 ORDER BY B.Tenlop, A.TT")
                   .arg(db::codelist::in(c, QStringLiteral("A.MaSV"), students, p)),
            p, [&](const QSqlQuery &q) {
                const int columns = q.record().count();
                for (int i = 0; i < columns; ++i)
                    benchmark::DoNotOptimize(q.value(i));
                const QString code = q.value(0).toString();
                once(keys.homes, code.left(8));
                once(keys.intakes, code.left(3));
                once(keys.majors, MajorOf(code));
                once(keys.specialisations, q.value(QStringLiteral("MaCNG")).toString());
                ++rows;
            });
    return rows;
}

QString slotColumns(db::Connection &c)
{
    return QStringLiteral("A.MaLHP, %1, A.Tiet, A.Sotiet, A.MaPH, B.Tenlop, B.MaHP, B.MaGV, A.Ghichu")
        .arg(db::dialect::dayValue(c, QStringLiteral("A.Ngay")));
}

QString sittingColumns(db::Connection &c, int attempt)
{
    return QStringLiteral("P.MaPT%1, P.Phongthi, %2, P.Gio, P.Phut, P.Thoigian, P.Tiet, P.Sotiet, P.MaPH, P.MaGV1, P.MaGV2")
        .arg(attempt)
        .arg(db::dialect::dayValue(c, QStringLiteral("P.Ngay")));
}

qint64 readTimetableNames(db::Connection &c, const QSet<QString> &rooms, const QSet<QString> &courses, const QSet<QString> &teachers)
{
    qint64 rows = 0;
    for (const auto &[table, key, name, set] : {std::tuple{"Phonghoc", "MaPH", "Tenphong", &rooms}, std::tuple{"Hocphan", "MaHP", "Viettat", &courses},
                                                std::tuple{"Giaovien", "MaGV", "Viettat", &teachers}}) {
        if (set->isEmpty())
            continue;
        // A list of the codes, as the timetable binds them.
        db::Params p;
        const QString in = db::codelist::in(c, QLatin1String(key), QStringList(set->begin(), set->end()), p);
        rows += readAll(c, QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4").arg(QLatin1String(key), QLatin1String(name), QLatin1String(table), in), p);
    }
    return rows;
}

int PlainGrid::Model::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || m_columns == 0 ? 0 : int(m_cells.size() / m_columns);
}

int PlainGrid::Model::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant PlainGrid::Model::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return m_cells.at(qsizetype(index.row()) * m_columns + index.column());
}

void PlainGrid::Model::reset(int columns, QVector<QString> &&cells)
{
    beginResetModel();
    m_columns = columns;
    m_cells = std::move(cells);
    endResetModel();
}

void PlainGrid::Model::changed(int first, int rows)
{
    if (rows > 0 && m_columns > 0)
        emit dataChanged(index(first, 0), index(first + rows - 1, m_columns - 1));
}

void PlainGrid::changed(int first, int rows)
{
    m_model.changed(first, rows);
}

QSize userSize()
{
    // A process started for a figure shows at the size its parent found the
    // window takes (a window whose least size is more than the usual).
    static const QSize given = [] {
        const QStringList said = qEnvironmentVariable("CADMOSTEL_BENCH_WINDOW").split(QLatin1Char('x'));
        const QSize s = said.size() == 2 ? QSize(said.at(0).toInt(), said.at(1).toInt()) : QSize();
        return s.isValid() && !s.isEmpty() ? s : QSize(1024, 700);
    }();
    // A floor's window at its figure's.
    if (isFloor(s_running)) {
        const auto shown = s_shownSize.find(s_running.substr(0, s_running.size() - std::strlen(kFloor)));
        if (shown != s_shownSize.end())
            return shown->second;
    }
    return given;
}

void showAsUser(QWidget &window)
{
    window.resize(userSize());
    showAsOpened(window);
}

void showAsOpened(QWidget &window)
{
    window.show();
    QCoreApplication::processEvents();
    if (!s_running.empty() && !isFloor(s_running)) {
        QSize &largest = s_shownSize[s_running];
        if (qint64(window.width()) * window.height() > qint64(largest.width()) * largest.height())
            largest = window.size();
    }
}

PlainGrid::PlainGrid()
{
    // The cells drawn as the program's grids draw theirs, by their own
    // delegate (a plain table view's default one lays each text out three
    // times and costs more than the windows' grids): one grid's, lent to
    // every plain grid, never shown, kept to the end of the process.
    static bmSheet *const drawing = new bmSheet;
    m_view.setModel(&m_model);
    m_view.setItemDelegate(drawing->itemDelegate());
    // One line to a cell, cut off at its end, as in the program's grids.
    m_view.setWordWrap(false);
    m_view.setTextElideMode(Qt::ElideRight);
    // Sized as the program's grids are, with no row header (their number is
    // a column of their own), so a floor shows as many cells as its window.
    m_view.verticalHeader()->hide();
    m_view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view.verticalHeader()->setDefaultSectionSize(m_view.fontMetrics().height() + 6);
    m_view.horizontalHeader()->setDefaultSectionSize(80);
}

void PlainGrid::show(int columns, QVector<QString> &&cells)
{
    m_model.reset(columns, std::move(cells));
    // A floor's grid that was given no widths takes those its figure's
    // window showed, when it shows as many columns.
    if (m_widths.isEmpty() && isFloor(s_running)) {
        const auto shown = s_shownWidths.find(s_running.substr(0, s_running.size() - std::strlen(kFloor)));
        if (shown != s_shownWidths.end() && shown->second.size() == columns)
            m_widths = shown->second;
    }
    for (int k = 0; k < int(m_widths.size()) && k < columns; ++k)
        m_view.setColumnWidth(k, m_widths.at(k));
}

void PlainGrid::setWidths(const QVector<int> &widths)
{
    m_widths = widths;
    for (int k = 0; k < int(m_widths.size()) && k < m_model.columnCount(); ++k)
        m_view.setColumnWidth(k, m_widths.at(k));
}

void PlainGrid::showWindow()
{
    showAsUser(m_view);
}

qint64 PlainGrid::fill(db::Connection &c, const QString &sql, const db::Params &params)
{
    noteRead(sql);
    QVector<QString> cells;
    qint64 rows = 0;
    int columns = -1;
    c.forEach(sql, params, [&](const QSqlQuery &q) {
        if (columns < 0)
            columns = q.record().count();
        for (int i = 0; i < columns; ++i)
            cells << q.value(i).toString();
        ++rows;
    });
    show(qMax(columns, 0), std::move(cells));
    return rows;
}

PlainTree::PlainTree()
{
    m_view.setModel(&m_model);
}

void PlainTree::showWindow()
{
    showAsUser(m_view);
}

bool PlainTree::add(const QString &parentKey, const QString &key, const QString &caption, int image)
{
    QStandardItem *&item = m_items[key];
    if (item)
        return false;
    item = new QStandardItem(caption);
    if (m_images && image > 0)
        item->setIcon(m_images->Image(image));
    QStandardItem *parent = parentKey.isEmpty() ? nullptr : m_items.value(parentKey);
    (parent ? parent : m_model.invisibleRootItem())->appendRow(item);
    return true;
}

void PlainTree::open(const QString &key)
{
    // An open node's ancestors are open already.
    for (QStandardItem *item = m_items.value(key); item; item = item->parent()) {
        const QModelIndex index = item->index();
        if (m_view.isExpanded(index))
            break;
        m_view.expand(index);
    }
}

void PlainTree::clear()
{
    m_items.clear();
    m_model.clear();
}

int groupTreeFloor(db::Connection &c, PlainTree &tree, const QString &sql, const db::Params &params, const QString &kept)
{
    tree.clear();
    // Parents first: the rows are kept, then hung under their parents from the top.
    QHash<QString, QVector<QPair<QString, QString>>> children;
    noteRead(sql);
    c.forEach(sql, params, [&](const QSqlQuery &q) {
        children[q.value(2).toString().toUpper()].append({q.value(0).toString(), q.value(1).toString()});
    });
    std::function<void(const QString &, const QString &, const QString &, int)> hang =
        [&](const QString &parent, const QString &key, const QString &name, int depth) {
            if (!tree.add(parent, key.toUpper(), name, depth == 0 ? 1 : 3))
                return;
            if (depth <= 2)
                tree.open(key.toUpper());
            for (const auto &child : children.value(key.toUpper()))
                hang(key.toUpper(), child.first, child.second, depth + 1);
        };
    hang(QString(), QStringLiteral("0"), QStringLiteral("0"), 0);
    tree.open(kept.toUpper());
    return tree.nodes();
}

int sectionTreeFloor(db::Connection &c, PlainTree &tree)
{
    tree.clear();
    // The sections, and the names of courses and units read apart, as the
    // tree reads them: joined in the statement, PostgreSQL compares the
    // sections' case-blind codes with every course's and unit's.
    const QString sql = QStringLiteral("SELECT A.MaLHP, A.Tenlop, A.MaHP, A.MaDV FROM LopHP A WHERE A.MaLHP IN "
                                       "(SELECT MaLHP FROM RightsLopHP WHERE MaUser = ? AND Ok = 1) ORDER BY A.MaLHP");
    const QString coursesSql = QStringLiteral("SELECT MaHP, Hocphan FROM Hocphan");
    const QString unitsSql = QStringLiteral("SELECT MaDV, Donvi FROM Donvi");
    QHash<QString, QString> courses, units;
    for (const auto &[names, text] : {std::pair{&courses, &coursesSql}, std::pair{&units, &unitsSql}}) {
        noteRead(*text);
        c.forEach(*text, {}, [&, names = names](const QSqlQuery &q) { names->insert(q.value(0).toString().toUpper(), q.value(1).toString()); });
    }
    noteRead(sql);
    // Under its level, a section hangs under the prefixes of its code (year,
    // term, course, group), made when first met.
    // Rows come in code order: a prefix the previous row of the same level
    // shares is there already.
    // The years, terms and units of this school year and the last are open.
    const int lengths[4] = {2, 3, 6, 10};
    const int images[4] = {1, 2, 3, 3};
    const int thisYear = QDate::currentDate().year();
    QString previous, previousLevel;
    c.forEach(sql, {gMaUser}, [&](const QSqlQuery &q) {
        const QString code = q.value(0).toString().toUpper();
        if (code.size() != 12)
            return;
        const QString level = GetBacDTHP(code.mid(6));
        if (level.isEmpty())
            return;
        const bool sameLevel = level == previousLevel;
        if (!sameLevel)
            tree.add(QString(), level, level, 1);
        const int start = 2000 + code.left(2).toInt();
        const bool open = start == thisYear || start == thisYear - 1;
        QString parent = level;
        for (int depth = 0; depth < 4; ++depth) {
            const int n = lengths[depth];
            const QString key = level + code.left(n);
            if (!sameLevel || QStringView(previous).left(n) != QStringView(code).left(n)) {
                tree.add(parent, key,
                         n == 6    ? units.value(q.value(3).toString().toUpper())
                         : n == 10 ? courses.value(q.value(2).toString().toUpper())
                                   : code.left(n),
                         images[depth]);
                if (open && depth < 3)
                    tree.open(key);
            }
            parent = key;
        }
        tree.add(parent, code, q.value(1).toString(), 5);
        previous = code;
        previousLevel = level;
    });
    tree.open((gBacDTLHPLuu + gKeyLHPLuu).toUpper());
    return tree.nodes();
}

int classTreeFloor(db::Connection &c, PlainTree &tree)
{
    tree.clear();
    tree.add(QString(), QStringLiteral("R"), QStringLiteral("R"), 1);
    tree.add(QStringLiteral("R"), QStringLiteral("C"), QStringLiteral("C"), 2);
    tree.add(QStringLiteral("R"), QStringLiteral("T"), QStringLiteral("T"), 2);
    // Majors by level, under every course year of their level; classes under
    // their course year and major (the first six characters of their code).
    const QString majorsSql = QStringLiteral("SELECT MaNG, Tennganh, HeDT FROM Nganhhoc ORDER BY ") + db::dialect::orderText(c, QStringLiteral("Tennganh"));
    const QString coursesSql = QStringLiteral("SELECT MaKH, Khoahoc FROM Khoahoc ORDER BY MaKH");
    const QString classesSql = QStringLiteral("SELECT A.MaL, A.Tenlop FROM Lop A INNER JOIN RightsLop B ON A.MaL = B.MaL "
                                              "WHERE B.MaUser = ? AND B.Ok = 1 ORDER BY A.TT, A.MaL");
    for (const QString *sql : {&majorsSql, &coursesSql, &classesSql})
        noteRead(*sql);
    QHash<QString, QVector<QPair<QString, QString>>> majors;
    c.forEach(majorsSql, {}, [&](const QSqlQuery &q) {
        majors[q.value(2).toString().toUpper()].append({q.value(0).toString(), q.value(1).toString()});
    });
    c.forEach(coursesSql, {}, [&](const QSqlQuery &q) {
        const QString course = q.value(0).toString().toUpper();
        const QString level = course.left(1);
        if (!tree.add(level, course, q.value(1).toString(), 3))
            return;
        tree.open(course);
        for (const auto &m : majors.value(level))
            tree.add(course, course + m.first.mid(1).toUpper(), m.second, 3);
    });
    c.forEach(classesSql, {gMaUser}, [&](const QSqlQuery &q) {
        const QString code = q.value(0).toString().toUpper();
        tree.add(code.left(6), code, q.value(1).toString(), 5);
    });
    tree.open(gKeyLSHLuu.trimmed().toUpper());
    return tree.nodes();
}

qint64 readRecords(db::Connection &c, const QStringList &classes, unsigned parts, const RecordRow &row)
{
    // Each part's rows read, or handed to row when the floor uses them.
    const auto read = [&](grades::Part part, const QString &sql, const db::Params &params) -> qint64 {
        if (!row)
            return readAll(c, sql, params);
        qint64 n = 0;
        forEach(c, sql, params, [&](const QSqlQuery &q) {
            row(part, q);
            ++n;
        });
        return n;
    };
    // The students first; their codes then bound as one value, and their
    // home classes as a list, as the grade engine binds them: not the
    // students' query again inside every read.
    db::Params p;
    const QString in = db::codelist::in(c, QStringLiteral("MaL"), classes, p);
    QStringList codes, homes;
    QSet<QString> seen;
    qint64 rows = 0;
    forEach(c, QStringLiteral("SELECT MaSV, MaL, MaCNG, MaHKdau FROM Sinhvien WHERE %1 ORDER BY MaL, TT, MaSV").arg(in), p,
            [&](const QSqlQuery &q) {
                for (int i = 1; i < 4; ++i)
                    benchmark::DoNotOptimize(q.value(i));
                if (row)
                    row(grades::Part(0), q);
                const QString code = q.value(0).toString();
                codes << code;
                if (!seen.contains(code.left(8).toUpper())) {
                    seen.insert(code.left(8).toUpper());
                    homes << code.left(8);
                }
                ++rows;
            });
    if (codes.isEmpty())
        return rows;
    const auto of = [&](const QString &column, db::Params &bound) { return db::codelist::inOne(c, column, codes, bound); };
    if (parts & grades::Curriculum) {
        db::Params h;
        rows += read(grades::Curriculum, QStringLiteral("SELECT MaL, MaHP, MaCN, Sotinchi, Hocky, MaNHPTC, Khongtinhdiem, Tienquyet, Hoctruoc, Songhanh "
                                          "FROM CTDTLop WHERE %1 ORDER BY MaL, MaHP, MaCN")
                                .arg(db::codelist::in(c, QStringLiteral("MaL"), homes, h)),
                        h);
    }
    if (parts & grades::Enrolments) {
        db::Params b;
        rows += read(grades::Enrolments, QStringLiteral("SELECT A.MaSV, B.MaHP, B.MaHK, A.MaLHP, A.DHP1, A.DHP2, A.DHP, A.DHPBon, A.DHPChu, A.Dangkymoi "
                                          "FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE %1 ORDER BY A.MaSV, A.MaLHP")
                                .arg(of(QStringLiteral("A.MaSV"), b)),
                        b);
    }
    if (parts & grades::Results) {
        db::Params b;
        rows += read(grades::Results, QStringLiteral("SELECT MaSV, MaHP, Loai, MaHK, DHP, DHPBon, DHPChu FROM Ketqua WHERE %1 ORDER BY MaSV, MaHP")
                                .arg(of(QStringLiteral("MaSV"), b)),
                        b);
    }
    if (parts & grades::Disciplines) {
        db::Params b;
        rows += read(grades::Disciplines, QStringLiteral("SELECT K.MaSV, K.MaHK, H.XetHV, H.XetTN, K.Denngay, H.HinhthucKL, K.Lydo FROM QTKyluat K "
                                          "LEFT JOIN HinhthucKL H ON K.MaHTKL = H.MaHTKL WHERE %1 ORDER BY K.MaSV, K.MaHK, K.TT")
                                .arg(of(QStringLiteral("K.MaSV"), b)),
                        b);
    }
    if (parts & grades::Registrations) {
        db::Params b;
        rows += read(grades::Registrations, QStringLiteral("SELECT A.MaSV, A.MaLHP, B.MaHP, B.MaHK FROM Dangkyhoc A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                          "WHERE %1 ORDER BY A.MaSV, A.MaLHP")
                                .arg(of(QStringLiteral("A.MaSV"), b)),
                        b);
    }
    if (parts & grades::Terms) {
        db::Params b;
        rows += read(grades::Terms, QStringLiteral("SELECT MaSV, MaHK, DTB, DTBTL, DTBBon, DTBTLBon, SotinchiTL, XHnam, XHhoc, SttHK, KQxetHV, "
                                          "GhichuKQxetHV FROM TongketHK WHERE %1")
                                .arg(of(QStringLiteral("MaSV"), b)),
                        b);
    }
    return rows;
}

PlainAverages::PlainAverages(const QStringList &terms) : m_terms(terms)
{
    for (QString &t : m_terms)
        t = t.toUpper();
}

int PlainAverages::courseOf(const QString &code)
{
    const QString key = code.toUpper();
    const auto it = m_courses.constFind(key);
    return it != m_courses.constEnd() ? *it : *m_courses.insert(key, int(m_courses.size()));
}

int PlainAverages::termOf(const QString &term) const
{
    // Terms compare as their codes do: a listed term k is 2k + 1, one before
    // the k-th listed term (or after all of them, k the count) is 2k.
    const QString t = term.toUpper();
    int i = 0;
    while (i < m_terms.size() && m_terms.at(i) < t)
        ++i;
    return i < m_terms.size() && m_terms.at(i) == t ? 2 * i + 1 : 2 * i;
}

RecordRow PlainAverages::row()
{
    return [this](unsigned part, const QSqlQuery &q) {
        if (part == 0) {
            const QString code = q.value(0).toString();
            m_studentAt.insert(code.toUpper(), int(m_students.size()));
            m_students << code;
            const QString home = code.left(8).toUpper();
            const auto h = m_homes.constFind(home);
            m_homeOf << (h != m_homes.constEnd() ? *h : *m_homes.insert(home, int(m_homes.size())));
            return;
        }
        if (part == grades::Curriculum) {
            const auto h = m_homes.constFind(q.value(0).toString().toUpper());
            if (h == m_homes.constEnd() || q.value(6).toInt() != 0)
                return;
            const quint64 key = quint64(*h) << 32 | quint64(courseOf(q.value(1).toString()));
            if (!m_credits.contains(key))
                m_credits.insert(key, q.value(3).toFloat());
            return;
        }
        if (part != grades::Enrolments && part != grades::Results)
            return;
        const int s = m_studentAt.value(q.value(0).toString().toUpper(), -1);
        if (s < 0)
            return;
        // Enrolments: MaSV, MaHP, MaHK, MaLHP, DHP1, DHP2, DHP, DHPBon; results: MaSV, MaHP, Loai, MaHK, DHP, DHPBon.
        const bool enrolment = part == grades::Enrolments;
        const int ten = enrolment ? 6 : 4;
        if (q.value(ten).isNull() || (!enrolment && q.value(2).toInt() == 1))
            return;
        m_grades.append({s, courseOf(q.value(1).toString()), termOf(q.value(enrolment ? 2 : 3).toString()), q.value(ten).toFloat(),
                         q.value(ten + 1).isNull() ? -1.0f : q.value(ten + 1).toFloat()});
    };
}

const QVector<QVector<PlainAverages::Figures>> &PlainAverages::compute()
{
    const int terms = int(m_terms.size());
    m_out = QVector<QVector<Figures>>(m_students.size(), QVector<Figures>(terms));
    std::stable_sort(m_grades.begin(), m_grades.end(),
                     [](const Grade &a, const Grade &b) { return a.student != b.student ? a.student < b.student : a.term < b.term; });
    QHash<int, std::pair<float, float>> best; // course -> best grades so far
    for (qsizetype g = 0; g < m_grades.size();) {
        const int s = m_grades.at(g).student;
        best.clear();
        QVector<Figures> &figures = m_out[s];
        for (int t = 0; t <= 2 * terms; ++t) {
            double sum = 0, sumBon = 0, weight = 0;
            for (; g < m_grades.size() && m_grades.at(g).student == s && m_grades.at(g).term == t; ++g) {
                const Grade &x = m_grades.at(g);
                const float k = m_credits.value(quint64(m_homeOf.at(s)) << 32 | quint64(x.course), -1);
                if (k <= 0)
                    continue;
                sum += double(x.ten) * k;
                sumBon += double(std::max(x.four, 0.0f)) * k;
                weight += k;
                auto &b = best[x.course];
                b.first = std::max(b.first, x.ten);
                b.second = std::max(b.second, x.four);
            }
            if (t % 2 == 0)
                continue; // a term between those asked for counts towards the cumulative figures only
            Figures &f = figures[t / 2];
            if (weight > 0) {
                f.term = float(sum / weight);
                f.termBon = float(sumBon / weight);
            }
            double all = 0, allBon = 0, credits = 0;
            for (auto it = best.cbegin(); it != best.cend(); ++it) {
                const float k = m_credits.value(quint64(m_homeOf.at(s)) << 32 | quint64(it.key()), -1);
                all += double(it->first) * k;
                allBon += double(std::max(it->second, 0.0f)) * k;
                credits += k;
            }
            if (credits > 0) {
                f.cumulative = float(all / credits);
                f.cumulativeBon = float(allBon / credits);
                f.credits = float(credits);
            }
        }
        while (g < m_grades.size() && m_grades.at(g).student == s)
            ++g;
    }
    return m_out;
}

namespace {

QString columnSetSql(const QString &set)
{
    return QStringLiteral("SELECT FldName, TenCot, Align, Width FROM %1 WHERE TblName = ? AND Show = 1 ORDER BY STT, ID").arg(set);
}

QString userSetSql(const QString &set)
{
    return QStringLiteral("SELECT FldName, Tencot, Align, Width FROM %1 WHERE Show = 1 ORDER BY TT").arg(set);
}

} // namespace

QStringList ListWindow::shown(db::Connection &c) const
{
    QStringList out;
    const auto add = [&out](const QSqlQuery &q) {
        const QString column = q.value(0).toString().trimmed();
        if (!out.contains(column, Qt::CaseInsensitive))
            out << column;
    };
    c.forEach(columnSetSql(set), {table}, add);
    c.forEach(userSetSql(userSet), {}, add);
    return out;
}

qint64 ListWindow::readFrame(db::Connection &c, const QStringList &shown) const
{
    qint64 rows = readAll(c, columnSetSql(set), {table}) + readAll(c, userSetSql(userSet));
    db::Params p{gMaUser};
    rows += readAll(c, QStringLiteral("SELECT MaND FROM Rights WHERE MaUser = ? AND Ok <> 0 AND %1")
                           .arg(db::codelist::in(c, QStringLiteral("MaND"), rights, p)),
                    p);
    QStringList parts;
    for (const TruongFK &fk : lookups)
        if (shown.contains(fk.KeyColumn, Qt::CaseInsensitive))
            parts << QStringLiteral("SELECT %1, %2 FROM %3").arg(fk.KeyColumn, fk.NameColumn, fk.Table);
    parts.removeDuplicates();
    if (!parts.isEmpty())
        rows += readAll(c, parts.join(QStringLiteral(" UNION ALL ")));
    return rows;
}

namespace {

int columnAt(const QStringList &columns, const QString &name)
{
    for (int i = 0; i < int(columns.size()); ++i)
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    throw db::DbError(QStringLiteral("No column %1").arg(name));
}

} // namespace

void Keep::add(const QString &table, const QString &where, const db::Params &params)
{
    Part p;
    p.table = table;
    p.where = where;
    p.params = params;
    p.columns = m_c.columns(table);
    // A table without a primary key is put back whole when its rows changed.
    p.key = m_c.primaryKey(table);
    m_parts.append(p);
}

void Keep::addLog()
{
    const Untraced untraced;
    add(QStringLiteral("Nhatky"), QStringLiteral("ID > ?"), {m_c.scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM Nhatky")).toLongLong()});
}

QHash<QString, QVariantList> Keep::read(Part &p)
{
    QHash<QString, QVariantList> rows;
    QVector<int> keyAt;
    for (const QString &k : p.key)
        keyAt << columnAt(p.columns, k);
    m_c.forEach(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(p.columns.join(QStringLiteral(", ")), p.table, p.where), p.params,
                [&](const QSqlQuery &q) {
                    QVariantList row;
                    row.reserve(p.columns.size());
                    for (int i = 0; i < p.columns.size(); ++i) {
                        // A Null goes back as a Null, not as the empty text SQLite reads it as.
                        const QVariant v = q.value(i);
                        row << (v.isNull() ? QVariant() : v);
                    }
                    QString key;
                    for (int i : keyAt)
                        key += row.at(i).toString().toUpper() + QChar(0x1f);
                    if (keyAt.isEmpty()) {
                        // The whole row, and which of its equals it is.
                        for (const QVariant &v : std::as_const(row))
                            key += (v.isNull() ? QStringLiteral("\\N") : v.toString()) + QChar(0x1f);
                        int n = 0;
                        while (rows.contains(key + QString::number(n)))
                            ++n;
                        key += QString::number(n);
                    }
                    rows.insert(key, row);
                });
    return rows;
}

void Keep::stale(const QString &table, const QStringList &columns, const QString &where, const db::Params &params)
{
    m_stale.append({table, where, columns, params});
}

void Keep::makeStale()
{
    if (m_stale.isEmpty())
        return;
    const qint64 before = db::statementsSent();
    const Untraced untraced;
    db::Transaction tx(m_c);
    for (const Stale &s : std::as_const(m_stale)) {
        QStringList sets;
        for (const QString &column : s.columns)
            sets << column + QStringLiteral(" = NULL");
        m_c.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(s.table, sets.join(QStringLiteral(", ")), s.where), s.params);
    }
    tx.commit();
    s_putBackStatements += db::statementsSent() - before;
}

void Keep::take()
{
    {
        const Untraced untraced;
        for (Part &p : m_parts)
            p.rows = read(p);
    }
    makeStale();
}

void Keep::putBack()
{
    const qint64 before = db::statementsSent();
    struct Count {
        qint64 before;
        ~Count() { s_putBackStatements += db::statementsSent() - before; }
    } count{before};
    const Untraced untraced;
    const auto same = [](const QVariant &a, const QVariant &b) {
        return a.isNull() == b.isNull() && (a.isNull() || a.toString() == b.toString());
    };
    db::Transaction tx(m_c);
    QVector<QHash<QString, QVariantList>> now;
    for (Part &p : m_parts)
        now << read(p);
    const auto keyTest = [](const Part &p) {
        QStringList t;
        for (const QString &k : p.key)
            t << k + QStringLiteral(" = ?");
        return t.join(QStringLiteral(" AND "));
    };
    const auto keyValues = [](const Part &p, const QVariantList &row) {
        db::Params v;
        for (const QString &k : p.key)
            v << row.at(columnAt(p.columns, k));
        return v;
    };
    for (int i = 0; i < int(m_parts.size()); ++i) {
        const Part &p = m_parts.at(i);
        const QString marks = QStringList(p.columns.size(), QStringLiteral("?")).join(QStringLiteral(", "));
        if (p.key.isEmpty()) {
            bool changed = now.at(i).size() != p.rows.size();
            for (auto it = p.rows.cbegin(); !changed && it != p.rows.cend(); ++it)
                changed = !now.at(i).contains(it.key());
            if (changed) {
                m_c.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(p.table, p.where), p.params);
                for (const QVariantList &row : p.rows)
                    m_c.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(p.table, p.columns.join(QStringLiteral(", ")), marks),
                             row);
            }
            continue;
        }
        for (auto it = p.rows.cbegin(); it != p.rows.cend(); ++it) {
            const auto found = now[i].constFind(it.key());
            if (found == now[i].cend()) {
                m_c.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(p.table, p.columns.join(QStringLiteral(", ")), marks),
                         it.value());
                continue;
            }
            QStringList sets;
            db::Params values;
            for (int c = 0; c < p.columns.size(); ++c)
                if (!same(it.value().at(c), found.value().at(c))) {
                    sets << p.columns.at(c) + QStringLiteral(" = ?");
                    values << it.value().at(c);
                }
            if (!sets.isEmpty())
                m_c.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(p.table, sets.join(QStringLiteral(", ")), keyTest(p)),
                         values + keyValues(p, it.value()));
        }
    }
    // Rows that were not there go last, once nothing put back names them.
    for (int i = int(m_parts.size()) - 1; i >= 0; --i) {
        const Part &p = m_parts.at(i);
        if (p.key.isEmpty())
            continue;
        for (auto it = now[i].cbegin(); it != now[i].cend(); ++it)
            if (!p.rows.contains(it.key()))
                m_c.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(p.table, keyTest(p)), keyValues(p, it.value()));
    }
    tx.commit();
}

QVector<QVariantList> writtenBy(Keep &keep, db::Connection &c, const QString &table, const QStringList &key, const QStringList &columns,
                                const QString &where, const db::Params &params, const std::function<void()> &job)
{
    const QString keys = key.join(QStringLiteral(", "));
    const QVector<QVariantList> out = rowsChangedBy(
        c, QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 ORDER BY %1").arg(keys, columns.join(QStringLiteral(", ")), table, where), params,
        int(key.size()), job);
    keep.again();
    return out;
}

void Keep::again()
{
    putBack();
    makeStale();
}

void Keep::putBack(benchmark::State &st)
{
    st.PauseTiming();
    putBack();
    makeStale();
    st.ResumeTiming();
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (const QByteArray run = qgetenv("CADMOSTEL_BENCH_RUN"); !run.isEmpty()) {
        const auto it = childRuns().find(run.toStdString());
        return it == childRuns().end() ? 2 : it->second(argc, argv);
    }
    quietPlatform();
    s_program = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    CadApplication app(argc, argv);
    profile() = InstitutionProfile();
    modGlobal::SetupGlobal();
    // Signed in as the generated administrator, who sees everything.
    gMaUser = QLatin1String(gen::kAdminUser);
    gLaQuantri = true;
    const QString program = QString::fromLocal8Bit(argv[0]);
    benchmark::Initialize(&argc, argv);
    // Every statement SQLite runs passes the trace: kept for a figure's first
    // run, and printed with CADMOSTEL_BENCH_TRACE=1 to find those a job repeats.
    s_printStatements = qEnvironmentVariableIsSet("CADMOSTEL_BENCH_TRACE");
    db::Connection::addSqliteInit([](void *handle) {
        sqlite3_trace_v2(static_cast<sqlite3 *>(handle), SQLITE_TRACE_STMT, traceStatement, nullptr);
    });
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
            const auto add = [&](const std::string &name, const std::string &key, const Body &body) {
                auto *b = benchmark::RegisterBenchmark(name.c_str(), [e, key, body, name](benchmark::State &st) {
                    // A check run watches what the figure shows.
                    struct Probing {
                        explicit Probing(Shown *p)
                        {
                            // A notice an earlier figure left up (the waiting
                            // notice goes a moment after its work) would not
                            // show again for this one: gone first.
                            if (p)
                                for (QWidget *w : QApplication::topLevelWidgets())
                                    if (w->objectName() == QLatin1String("frmWaiting") || w->objectName() == QLatin1String("frmSuccess"))
                                        w->hide();
                            s_shown = p;
                        }
                        ~Probing()
                        {
                            if (s_shown && s_probe)
                                s_probe->finish();
                            s_shown = nullptr;
                        }
                    } probing(checkRun() ? &shownBy()[ownName(name)] : nullptr);
                    struct Running {
                        explicit Running(const std::string &n) { s_running = n; }
                        ~Running() { s_running.clear(); }
                    } running(ownName(name));
                    try {
                        db::Connection &c = openOn(e);
                        const qint64 sent = db::statementsSent(), putBack = s_putBackStatements;
                        traced(key, c, [&] { body(st, c); });
                        // What was put back between runs is none of the figure's.
                        if (st.iterations() > 0)
                            st.counters["statements"] =
                                double(db::statementsSent() - sent - (s_putBackStatements - putBack)) / double(st.iterations());
                    } catch (const std::exception &ex) {
                        st.SkipWithError(ex.what());
                    }
                });
                // A check run runs each once: it looks at what they show, not how long.
                if (checkRun()) {
                    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
                    return;
                }
                b->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    // The library's own least time, given: without it the
                    // library skips the warm-up, and a figure whose one run
                    // takes the least time would be timed cold.
                    ->MinTime(kRepetitionTime)
                    ->MinWarmUpTime(0.001)
                    // Each figure its median over repetitions: a figure
                    // whose run outlasts the least time would otherwise be
                    // one run, decided by whatever else ran then.
                    ->Repetitions(kRepetitions)
                    ->ReportAggregatesOnly(true);
            };
            const std::string name = f.name + "/" + engineName(e);
            add(name, f.name, f.body);
            if (f.floor) {
                const std::string figureName = f.name;
                const Body floor = f.floor;
                add(name + kFloor, f.name + kFloor, [figureName, floor](benchmark::State &st, db::Connection &c) {
                    struct Noting {
                        explicit Noting(FloorNote *n) { s_floorNote = n; }
                        ~Noting() { s_floorNote = nullptr; }
                    } noting(&floorNotes()[figureName]);
                    floor(st, c);
                });
            }
        }
    }
    TableSums before;
    try {
        before = tableSums();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "benchmark institution: %s\n", e.what());
        return 1;
    }
    Reporter reporter;
    ShownProbe probe;
    if (checkRun()) {
        app.installEventFilter(&probe);
        s_probe = &probe;
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bool shownAlike = !checkRun() || floorsShowAsTheirWindows();
    // A check run's figure that failed checked nothing.
    if (checkRun() && !reporter.failed.empty()) {
        for (const std::string &name : reporter.failed)
            std::fprintf(stderr, "%s failed\n", name.c_str());
        shownAlike = false;
    }
    if (!checkRun() && !qEnvironmentVariableIsSet("QT_HASH_SEED") && !qEnvironmentVariableIsSet("CADMOSTEL_BENCH_CHILD")) {
        const std::vector<std::string> heavy = reporter.heavy(50);
        // The default way times their floors too, for the table's ratios.
        std::vector<std::string> withFloors = heavy;
        for (const std::string &name : heavy)
            if (reporter.times.count(name + kFloor))
                withFloors.push_back(name + kFloor);
        // Rounds of one run each way, default first: at least two, more while
        // another round fits the time allowed (CADMOSTEL_BENCH_HASH_SECONDS,
        // 60 s; CADMOSTEL_BENCH_HASH_ROUNDS at most, 4).
        bool ok = false;
        const int most = std::max(2, qEnvironmentVariableIntValue("CADMOSTEL_BENCH_HASH_ROUNDS", &ok));
        const int rounds = ok ? most : 4;
        const int seconds = qEnvironmentVariableIntValue("CADMOSTEL_BENCH_HASH_SECONDS", &ok);
        const qint64 allowed = 1000LL * (ok && seconds > 0 ? seconds : 60);
        QElapsedTimer spent;
        spent.start();
        for (int round = 1; !heavy.empty() && round <= rounds; ++round) {
            Reporter::keepLeast(reporter.again, timesInChild(program, withFloors, false, round));
            Reporter::keepLeast(reporter.seedZero, timesInChild(program, heavy, true, round));
            reporter.rounds = round;
            if (round >= 2 && spent.elapsed() + spent.elapsed() / round > allowed)
                break;
        }
        // The machine has spells of some seconds in which every process runs
        // up to 1.7 times slower (another's memory traffic through the shared
        // cache), and one over all runs of one way reads as a move. A figure
        // that moved more than a third is timed again, with the others that
        // did, in more rounds: a move the hash makes stays in every one.
        for (int extra = 1; extra <= 4; ++extra) {
            const std::vector<std::string> moved = reporter.movedMore(heavy, 4.0 / 3.0);
            if (moved.empty())
                break;
            Reporter::keepLeast(reporter.again, timesInChild(program, moved, false, reporter.rounds + extra));
            Reporter::keepLeast(reporter.seedZero, timesInChild(program, moved, true, reporter.rounds + extra));
            reporter.extraRounds = extra;
        }
    }
    reporter.printTable();
    benchmark::Shutdown();
    bool changed = true;
    try {
        for (const Engine e : {Engine::SQLite, Engine::PostgreSQL})
            if (s_institutions[int(e)].available)
                for (const auto &fn : endings())
                    fn(openOn(e));
        changed = tablesDiffer(before, tableSums());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "benchmark institution: %s\n", e.what());
    }
    cleanup();
    return changed || !shownAlike ? 1 : 0;
}

void shownInChild(const QSize &window, bool waiting, bool saved)
{
    noteWindow(window);
    if (s_shown) {
        s_shown->waiting += waiting ? 1 : 0;
        s_shown->saved += saved ? 1 : 0;
    }
}

Unwatched::Unwatched() : m_saved(s_shown)
{
    s_shown = nullptr;
}

Unwatched::~Unwatched()
{
    s_shown = static_cast<Shown *>(m_saved);
}

bool noticeShown(const char *name)
{
    for (const QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name))
            return true;
    return false;
}

QSize largestWindow()
{
    QSize largest;
    for (const QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !isNotice(w) && qint64(w->width()) * w->height() > qint64(largest.width()) * largest.height())
            largest = w->size();
    return largest;
}

void idle()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("fFadeRect"))
            w->close();
        // The last "saved" notice gone long since, without its fade.
        else if (w->objectName() == QLatin1String("frmSuccess"))
            w->hide();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The shown columns' widths of the largest grid of the shown windows, in
// the order they show.
QVector<int> shownGridWidths()
{
    const QTableView *largest = nullptr;
    qint64 area = 0;
    for (const QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || isNotice(w))
            continue;
        QList<const QTableView *> grids = w->findChildren<const QTableView *>();
        if (const auto *self = qobject_cast<const QTableView *>(w))
            grids << self;
        for (const QTableView *g : grids)
            if (g->isVisible() && g->model() && qint64(g->viewport()->width()) * g->viewport()->height() > area) {
                largest = g;
                area = qint64(g->viewport()->width()) * g->viewport()->height();
            }
    }
    QVector<int> widths;
    if (!largest)
        return widths;
    const QHeaderView *header = largest->horizontalHeader();
    for (int v = 0; v < header->count(); ++v)
        if (const int k = header->logicalIndex(v); !largest->isColumnHidden(k))
            widths << largest->columnWidth(k);
    return widths;
}

BetweenRuns::BetweenRuns(benchmark::State &st) : m_st(st), m_before(0), m_counted(0)
{
    m_st.PauseTiming();
    // The job's window as its run left it: its grid's columns, for its floor.
    if (!s_running.empty() && !isFloor(s_running))
        if (QVector<int> widths = shownGridWidths(); !widths.isEmpty())
            s_shownWidths[s_running] = std::move(widths);
    m_before = db::statementsSent();
    m_counted = s_putBackStatements;
}

BetweenRuns::~BetweenRuns()
{
    // Rows put back inside it are counted once.
    s_putBackStatements = m_counted + (db::statementsSent() - m_before);
    m_st.ResumeTiming();
}

void PlainNotices::waiting()
{
    listwin::ShowBusyPointer(true);
}

void PlainNotices::done(const QString &text)
{
    ready();
    ShowSuccess(text);
}

void PlainNotices::ready()
{
    listwin::ShowBusyPointer(false);
}

} // namespace benchkit
