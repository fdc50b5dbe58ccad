#include "BenchKit.h"

#include "gen/Generator.h"
#include "shared/Application.h"
#include "shared/Globals.h"
#include "shared/Profile.h"
#include "reports/Render.h"
#include "shared/db/DbError.h"
#include "shared/db/StatementCount.h"
#include "shared/modGlobal.h"

#include <QDir>
#include <sqlite3.h>
#include <QPainter>
#include <QRegularExpression>
#include <QPdfWriter>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <unistd.h>
#include <algorithm>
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
            // The figure's own name, without what the library adds for its options.
            std::string name = r.benchmark_name();
            for (const std::string option : {"/real_time", "/min_warmup_time:"}) {
                const auto at = name.find(option);
                if (at != std::string::npos) {
                    const auto end = name.find('/', at + 1);
                    name.erase(at, end == std::string::npos ? std::string::npos : end - at);
                }
            }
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
    QPdfWriter writer(path);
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
    return int(m_pages.size());
}

void noteFloor(const std::string &what)
{
    if (s_floorNote && std::find(s_floorNote->also.begin(), s_floorNote->also.end(), what) == s_floorNote->also.end())
        s_floorNote->also.push_back(what);
}

void pagesFloor(benchmark::State &st, const PlainPages &pages, const std::function<qint64()> &read)
{
    if (s_floorNote)
        s_floorNote->pages = pages.pages();
    QTemporaryDir dir;
    qint64 rows = 0;
    for (auto _ : st) {
        rows = read();
        pages.write(dir.filePath(QStringLiteral("floor.pdf")));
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

qint64 readAll(db::Connection &c, const QString &sql, const db::Params &params)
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
    // CADMOSTEL_BENCH_TRACE=1 prints every statement SQLite runs, to find the
    // ones a job repeats.
    if (qEnvironmentVariableIsSet("CADMOSTEL_BENCH_TRACE"))
        db::Connection::addSqliteInit([](void *handle) {
            sqlite3_trace_v2(
                static_cast<sqlite3 *>(handle), SQLITE_TRACE_STMT,
                [](unsigned, void *, void *stmt, void *) {
                    char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(stmt));
                    std::fprintf(stderr, "sql: %s\n", sql ? sql : "");
                    sqlite3_free(sql);
                    return 0;
                },
                nullptr);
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
            const auto add = [&](const std::string &name, const Body &body) {
                benchmark::RegisterBenchmark(name.c_str(), [e, body](benchmark::State &st) {
                    try {
                        db::Connection &c = openOn(e);
                        const qint64 sent = db::statementsSent();
                        body(st, c);
                        if (st.iterations() > 0)
                            st.counters["statements"] = double(db::statementsSent() - sent) / double(st.iterations());
                    } catch (const std::exception &ex) {
                        st.SkipWithError(ex.what());
                    }
                })->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.001);
            };
            const std::string name = f.name + "/" + engineName(e);
            add(name, f.body);
            if (f.floor) {
                const std::string figureName = f.name;
                const Body floor = f.floor;
                add(name + kFloor, [figureName, floor](benchmark::State &st, db::Connection &c) {
                    struct Noting {
                        explicit Noting(FloorNote *n) { s_floorNote = n; }
                        ~Noting() { s_floorNote = nullptr; }
                    } noting(&floorNotes()[figureName]);
                    floor(st, c);
                });
            }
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
