#pragma once
#include "shared/Globals.h"
#include "shared/db/Connection.h"
#include "shared/db/RowUpdate.h"
#include "shared/db/SchemaOps.h"

#include "reports/Layout.h"

#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QFont>
#include <QLineF>
#include <QPageLayout>
#include <QHash>
#include <QSet>
#include <QRectF>
#include <QAbstractTableModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <map>
#include <string>

class bmImageList;

// Shared machinery of the benchmarks that run on the generated institution.
//
// A bench file registers figures and ends with BENCHKIT_MAIN():
//
//   static const bool registered = [] {
//       benchkit::figure("Student list of a class",
//                        [](benchmark::State &st, db::Connection &c) { for (auto _ : st) { ... } },
//                        [](benchmark::State &st, db::Connection &c) { for (auto _ : st) benchkit::readAll(c, sql, p); });
//       return true;
//   }();
//   BENCHKIT_MAIN()
//
// Every figure runs on SQLite and, when the run has a PostgreSQL cluster
// (CADMOSTEL_TEST_PG, as make bench gives), on PostgreSQL, always against the
// shared connection gConnection opened on that engine's institution. The floor
// of a figure is a plain query that reads the same rows once, and for a report
// also the PDF engine's own floor for the same pages and texts (PlainPages);
// the table printed at the end shows each figure's time beside its floor.
// Every figure and floor runs once untimed first, so that what a process does
// once (fonts, styles, the first statements) is not taken for the job's cost,
// and shows the statements it sent per run (its setup spread over its runs).
// Each figure is timed in five repetitions of at least 0.1 s (at least one
// run each) and the table gives their median, real time and the timed
// thread's CPU time, each beside its floor's.
//
// A write figure commits in every timed run: what it changes is put back
// (and figures it stores only where they differ are made stale again)
// untimed after each run (Keep). Each program takes a checksum of the content
// of every table of each institution before and after its figures and fails
// on a difference, naming the table.
//
// The institution comes from the run: make bench generates it once
// (tools/bench.sh sets CADMOSTEL_BENCH_HOME to a workstation folder with the
// SQLite file and CADMOSTEL_BENCH_PG to the PostgreSQL database). A bench run by
// itself generates its own, of CADMOSTEL_BENCH_STUDENTS students (20,000).
// Either is laid around the day CADMOSTEL_BENCH_TODAY (dd/MM/yyyy; today when
// unset), so that figures of runs on different days compare.
//
// Under the table the run prints, for each figure, the tables and the number
// of their columns its statements read beside those its floor reads (SQLite's
// own analysis of every statement each sent in its first run; statements both
// send alike are the bench's choice of data and left out), under a table
// whose columns differ those only one of them reads (with
// CADMOSTEL_BENCH_STATEMENTS=1 also the statement texts), and, for the
// heaviest figures, their least time in runs of their own that take turns
// with Qt's default hash and with QT_HASH_SEED=0: a figure whose hot loop
// hashes texts moves with the hash function.
namespace benchkit {

// The day the institution is laid around, and the term under way on it.
QDate today();
QString currentTerm();

enum class Engine { SQLite, PostgreSQL };
const char *engineName(Engine e);

using Body = std::function<void(benchmark::State &, db::Connection &)>;
// Registers a figure on every engine; floor may be empty for a figure without one.
void figure(const std::string &name, Body body, Body floor = {});

// Reads every column of every row of a query once, as the program's own
// reads do (its prepared statement kept), nothing kept: the floor of a
// figure. Returns the number of rows.
qint64 readAll(db::Connection &c, const QString &sql, const db::Params &params = {});
// A floor's own write, run as the program runs it: shown among what the
// floor writes even where the job sends the same text.
void exec(db::Connection &c, const QString &sql, const db::Params &params = {});
// A floor's read whose rows it uses (each handed to fn): counted as readAll's.
void forEach(db::Connection &c, const QString &sql, const db::Params &params, const std::function<void(const QSqlQuery &)> &fn);
// The reads of a load of the student records of some classes, each once, as
// the grade engine reads them: the students, and the parts asked for
// (grades::Part: curriculum, enrolments, results, discipline, registrations,
// term figures). A floor's share for the jobs built on those records.
// Returns the number of rows. A floor that computes on the rows takes each
// through row, with its part (0 for the students: code, class, specialisation,
// first term) and the query on it.
using RecordRow = std::function<void(unsigned part, const QSqlQuery &)>;
qint64 readRecords(db::Connection &c, const QStringList &classes, unsigned parts, const RecordRow &row = {});
// Term and cumulative averages computed plainly on the rows of readRecords
// (students, curriculum, enrolments, results), for the floors of the jobs
// that compute them, keyed by numbers: a course's credits from the student's
// home-class curriculum (a course kept out of averages left out); a term's
// credit-weighted mean of its grades; up to a term, the credit-weighted
// mean of each course's best grade (or its recorded result) and its credits;
// both on the 10- and 4-point scales.
class PlainAverages {
public:
    // terms: those to compute, in order.
    explicit PlainAverages(const QStringList &terms);
    // The rows of readRecords, handed on.
    RecordRow row();
    struct Figures {
        float term = -1, termBon = -1, cumulative = -1, cumulativeBon = -1, credits = 0;
    };
    // Computes each student's figures for every term; per student, per term.
    const QVector<QVector<Figures>> &compute();
    int students() const { return int(m_students.size()); }
    const QString &student(int i) const { return m_students.at(i); }

private:
    struct Grade {
        int student, course, term; // term: 2k + 1 for the k-th term asked for, 2k for one before it (2n after all)
        float ten, four;
    };
    int courseOf(const QString &code);
    int termOf(const QString &term) const;
    QStringList m_terms;
    QHash<QString, int> m_courses, m_homes, m_studentAt;
    QVector<QString> m_students;
    QVector<int> m_homeOf;
    QHash<quint64, float> m_credits; // home << 32 | course; absent: outside the curriculum or averages
    QVector<Grade> m_grades;
    QVector<QVector<Figures>> m_out;
};
// A report's settings read as the report engine reads them (its record
// whole, fonts, column widths and texts); returns the rows read.
qint64 readReportSettings(db::Connection &c, const QString &report);
// A transcript floor's first read: the students whole, with their classes'
// names, in the transcripts' order; the codes the other reads bind come
// back each once (home classes, intakes, majors, specialisations).
struct TranscriptKeys {
    QStringList homes, intakes, majors, specialisations;
};
qint64 readTranscriptStudents(db::Connection &c, const QStringList &students, TranscriptKeys &keys);
// The columns of a timetable slot (TKB A joined to LopHP B) and of an exam
// sitting (Phongthi1 or Phongthi2 P) as the timetable reads them: dates as
// days, on PostgreSQL without a time-zone conversion per value.
QString slotColumns(db::Connection &c);
QString sittingColumns(db::Connection &c, int attempt);
// The names a timetable shows for the rooms, courses and teachers met, each
// code once, in one statement per table; returns the rows read.
qint64 readTimetableNames(db::Connection &c, const QSet<QString> &rooms, const QSet<QString> &courses, const QSet<QString> &teachers);
// A list window's frame, for its floor: its column set (set, rows of table)
// and the register's (userSet), the rights it checks, and the look-ups its
// table's columns name (key, name, table).
struct ListWindow {
    QString table, set, userSet;
    QStringList rights;
    QVector<TruongFK> lookups;
    // The columns the window shows, in its order (read untimed, as it reads them).
    QStringList shown(db::Connection &c) const;
    // Reads the column sets, the rights and, in one statement, the code and
    // name of each look-up a shown column names; returns the rows read.
    qint64 readFrame(db::Connection &c, const QStringList &shown) const;
};
// A tree built with a plain model, for a tree's floor: one item per node,
// under the node of a parent key (the root for an empty or unknown key).
class PlainTree {
public:
    PlainTree();
    // Adds a node once per key, with the picture of that number when the
    // tree has pictures; returns false when the key was there.
    bool add(const QString &parentKey, const QString &key, const QString &caption, int image = 0);
    // Opens the node of a key (none: nothing) with its ancestors, as the
    // window opens the nodes it shows open.
    void open(const QString &key);
    // The pictures of the nodes, for a window that shows them (none by default).
    void setImages(const bmImageList *images) { m_images = images; }
    int nodes() const { return int(m_items.size()); }
    void clear();
    QStandardItemModel *model() { return &m_model; }
    // Shows the tree in a plain view as a window, as a window opened for
    // its user is shown; what is built after shows in it.
    void showWindow();
    // Its view, to be laid out in a plain window.
    QTreeView *view() { return &m_view; }

private:
    QStandardItemModel m_model;
    QTreeView m_view;
    QHash<QString, QStandardItem *> m_items;
    const bmImageList *m_images = nullptr;
};
// A list shown with a plain model, for a list window's floor: a table view
// over the texts of the cells it reads, as a window must show them.
// Shows a window as a user meets it: at the size every figure and floor
// uses (so a window and its floor show as many cells), painted. The size
// is 1024 x 700 (in a process a figure starts, CADMOSTEL_BENCH_WINDOW=WxH
// where given); a floor's window takes the size of the largest window its
// figure showed (one whose least size is more than the usual).
void showAsUser(QWidget &window);
// Shows a window at the size it takes by itself (the main window, fitted to
// the screen), painted; its figure's floor takes that size as above.
void showAsOpened(QWidget &window);
// The size showAsUser gives a window now.
QSize userSize();

class PlainGrid {
public:
    PlainGrid();
    // Reads a query's rows into the grid in place of what it showed, counted
    // as readAll's; returns the rows.
    qint64 fill(db::Connection &c, const QString &sql, const db::Params &params = {});
    // Shows cells a floor computed: texts row after row, columns to a row.
    void show(int columns, QVector<QString> &&cells);
    // The widths of the columns as its window shows them: the same cells
    // drawn alike, no text cut off that the window shows whole. Not given,
    // a floor's grid takes those of the largest grid its figure's window
    // showed when its run ended (BetweenRuns) where that grid showed as many
    // columns, else 80 px each.
    void setWidths(const QVector<int> &widths);
    // Shows again the rows from first on that a save changed, and no other.
    void changed(int first, int rows);
    // Shows the grid as a window, as a window opened for its user is shown.
    void showWindow();
    // Its view, to be laid out in a plain window (the grid must go first).
    QTableView *view() { return &m_view; }

private:
    // The cells as texts, row after row: what a view needs and no more.
    class Model : public QAbstractTableModel {
    public:
        int rowCount(const QModelIndex &parent = {}) const override;
        int columnCount(const QModelIndex &parent = {}) const override;
        QVariant data(const QModelIndex &index, int role) const override;
        void reset(int columns, QVector<QString> &&cells);
        void changed(int first, int rows);

    private:
        int m_columns = 0;
        QVector<QString> m_cells;
    };
    Model m_model;
    QTableView m_view;
    QVector<int> m_widths;
};
// The floor of a tree of rows (key, name, parent key) in name order: each row
// under its parent, read as the tree reads them, the top two levels below
// the top node open and the node of the kept key too; returns the nodes built.
int groupTreeFloor(db::Connection &c, PlainTree &tree, const QString &sql, const db::Params &params,
                   const QString &kept = {});
// The floors of the section tree and the class tree, as the main window
// shows them to its user: the sections under their level, year, term,
// course and group, and the classes under their level, course year and
// major; each returns the nodes built. Open as the window opens them: the
// course years, the years, terms and units of this school year and the last,
// and the node of the kept key.
int sectionTreeFloor(db::Connection &c, PlainTree &tree);
int classTreeFloor(db::Connection &c, PlainTree &tree);

// While it lives, what a floor's setup sends (an untimed run of its job, to
// learn what the job writes) is not counted among the floor's reads.
class Untimed {
public:
    Untimed();
    ~Untimed();
    Untimed(const Untimed &) = delete;
    Untimed &operator=(const Untimed &) = delete;

private:
    void *m_saved;
};
// The rows of a statement (its first keyColumns columns the key) that a run
// of job changes, as they are after it: a write floor learns from one
// untimed run of its job which rows to write, in the statement's order.
QVector<QVariantList> rowsChangedBy(db::Connection &c, const QString &sql, const db::Params &params, int keyColumns,
                                    const std::function<void()> &job);
// One multi-row update of table (the program's own, db::RowUpdate) from rows
// laid out as rowsChangedBy gives them: the key columns, then the columns
// set, all of the given type.
void updateRows(db::Connection &c, const QString &table, const QStringList &key, const QStringList &columns, db::ColumnType type,
                const QVector<QVariantList> &rows);
// The same with each column's own type.
void updateRows(db::Connection &c, const QString &table, const QStringList &key, const QVector<db::RowUpdate::Column> &columns,
                const QVector<QVariantList> &rows);
class Keep;
// The rows of table (those where finds) that one untimed run of job writes:
// key columns, then columns, in key order; then the kept rows are put back
// and made stale again. A write floor writes them as the job's write.
QVector<QVariantList> writtenBy(Keep &keep, db::Connection &c, const QString &table, const QStringList &key, const QStringList &columns,
                                const QString &where, const db::Params &params, const std::function<void()> &job);
// Runs fn on each engine's institution once the figures are done, before the
// bench checks that every table holds the rows it held: for data a bench
// file lays once for several figures.
void atEnd(const std::function<void(db::Connection &)> &fn);
// Says what else a floor does than its plain reads and pages (printed under
// the table with the tables it read and the pages it wrote).
void noteFloor(const std::string &what);

// A user's window has idled before the click: what opening it posted
// (layouts, polish) is done, and the fade-out of the last "saved" notice
// (0.65 s) is over. Without this a save's runs would pay for the window's
// opening and paint the fades of every earlier run.
void idle();

// What a figure does between its timed runs (the window opened for its next
// run, closed after it): untimed, and neither its statements nor what they
// read are the figure's. Its floor does the same between its runs: a run that
// follows other work starts with the processor's caches holding that work,
// and a floor run back to back with itself would be timed warmer than its job.
class BetweenRuns {
public:
    explicit BetweenRuns(benchmark::State &st);
    ~BetweenRuns();
    BetweenRuns(const BetweenRuns &) = delete;
    BetweenRuns &operator=(const BetweenRuns &) = delete;

private:
    benchmark::State &m_st;
    const Untimed m_untraced;
    qint64 m_before, m_counted;
};

// What a save shows its user while and after it works: the program's own
// notices, as light as any plain widget showing the same (a waiting notice
// that never takes focus and paints a picture of its text; a "saved" notice
// shown, not run modally, gone 0.7 s later or at idle()), with the busy
// pointer the job sets beside them.
class PlainNotices {
public:
    void waiting();
    // The save done: the waiting notice goes, the "saved" notice shows.
    void done(const QString &text);
    // A load done: the waiting notice goes.
    void ready();
};

// Rows a write figure changes and commits, put back as they were after each
// run (untimed), so every run does the same work and the bench leaves the
// institution as it found it. Each part is a table and a condition on it,
// given parents before children; putting back inserts the rows the
// condition no longer finds and updates, by primary key, the rows whose
// values changed (parents first), then deletes the rows it finds now and did
// not find before (children first). A table without a primary key is put
// back whole when its rows changed.
class Keep {
public:
    Keep(db::Connection &c) : m_c(c) {}
    void add(const QString &table, const QString &where, const db::Params &params = {});
    // The activity-log rows a run writes (those after the last one now).
    void addLog();
    // Figures a job stores only where they differ from what is stored:
    // before every run (and by take) the columns of the rows of table that
    // where finds are emptied, as a change of the data they come from leaves
    // them, so that every run writes them. The rows must be kept by add.
    void stale(const QString &table, const QStringList &columns, const QString &where, const db::Params &params = {});
    // Reads the rows as they are now, then makes the stale figures stale.
    void take();
    // Puts them back in one committed transaction (the stale figures too).
    void putBack();
    // Runs of a figure: the write committed and timed, then put back (and
    // the figures made stale again) untimed.
    void putBack(benchmark::State &st);
    // Outside the runs (after an untimed run of the job): put back and made stale again.
    void again();

private:
    struct Part {
        QString table, where;
        db::Params params;
        QStringList columns, key;
        QHash<QString, QVariantList> rows; // by primary key
    };
    struct Stale {
        QString table, where;
        QStringList columns;
        db::Params params;
    };
    QHash<QString, QVariantList> read(Part &p);
    void makeStale();
    db::Connection &m_c;
    QVector<Part> m_parts;
    QVector<Stale> m_stale;
};

// The PDF engine's own floor for a report: its finished pages reduced to what
// ends on paper (texts in their boxes with their fonts, border strokes and rules), to be
// written with a plain QPdfWriter and QPainter, without the report engine.
class PlainPages : public report::PageSink {
public:
    PlainPages() = default;
    explicit PlainPages(const QVector<report::Page> &pages);
    void pageDone(report::Page &&page) override;
    // Writes the pages to one PDF; returns the number of pages.
    int write(const QString &path) const;
    int pages() const { return int(m_pages.size()); }
    qint64 texts() const;

private:
    void add(const report::Page &page);
    struct Text {
        QRectF box;
        int flags;
        QString text;
        int font;
    };
    struct Stroke {
        QLineF line;
        bool thick;
    };
    struct Flat {
        QPageLayout layout;
        QVector<Text> texts;
        QVector<Stroke> strokes;
    };
    QVector<Flat> m_pages;
    QStringList m_fontKeys;
    QVector<QFont> m_fonts;
};

// A report's floor: each run reads its rows once (read returns how many),
// writes the pages, then does what the job also writes (write; its rows put
// back there).
void pagesFloor(benchmark::State &st, const PlainPages &pages, const std::function<qint64()> &read,
                const std::function<void()> &write = {});

// Each part's share of a job's time (query, compute, write, PDF, ...), shown
// beside the figure as per-cent counters. lap(name) gives the time since the
// previous lap (or since start()) to that part.
class Shares {
public:
    void start() { m_clock.start(); }
    void lap(const char *part) { m_ns[part] += m_clock.nsecsElapsed(); m_clock.start(); }
    void report(benchmark::State &st) const;

private:
    QElapsedTimer m_clock;
    std::map<std::string, qint64> m_ns;
};

// Figures that time a fresh process: a bench file registers what the process
// runs under a name; the bench executable started with
// CADMOSTEL_BENCH_RUN=name runs it in place of the figures (before anything
// else, with its own application object) and returns its result.
void childRun(const std::string &name, std::function<int(int argc, char **argv)> run);
// A figure whose work runs in a process it starts sets this counter to that
// process's CPU time in a run (seconds; benchmark::Counter::kAvgIterations):
// the table's CPU time for it, the timed thread's own being only its waits.
inline constexpr const char *kChildCpu = "child_cpu";
// A check run (CADMOSTEL_BENCH_CHECK=1) runs every figure and floor once and
// fails when a floor shows otherwise than its figure: its largest window of
// another size, a notice the other lacks, a window run modally where the
// other runs none. A figure whose window a started process shows
// says its size here (the process's largestWindow()) and whether it showed
// the waiting and the "saved" notice (noticeShown()).
void shownInChild(const QSize &window, bool waiting, bool saved);
// While it lives, what shows is none of the figure's to a check run (a
// window opened untimed to learn its size).
class Unwatched {
public:
    Unwatched();
    ~Unwatched();
    Unwatched(const Unwatched &) = delete;
    Unwatched &operator=(const Unwatched &) = delete;

private:
    void *m_saved;
};
// Whether the process has shown the notice of that name (frmWaiting, frmSuccess).
bool noticeShown(const char *name);
// The largest window the process shows (notices left out).
QSize largestWindow();
// Starts this bench executable as such a process on the engine's
// institution (CADMOSTEL_HOME a workstation folder whose settings open it,
// the accounts of the generated institution), its output readable.
void startChild(QProcess &child, Engine e, const std::string &name);
// The engine of the connection a figure runs on.
Engine engineOf(const db::Connection &c);

// Keeps the platform plugin's remarks about windows shown without a screen
// (raise, propagateSizeHints, runtime folder) out of the figures' output.
void quietPlatform();

// Generates (or finds) the institutions, runs the registered figures and
// prints the table. The bench file's main.
int main(int argc, char **argv);

} // namespace benchkit

#define BENCHKIT_MAIN()                                                                                          \
    int main(int argc, char **argv)                                                                              \
    {                                                                                                            \
        return benchkit::main(argc, argv);                                                                       \
    }
