#pragma once
// The floors of windows that more than one bench times (in the process of
// the figures, and opened the first time in a fresh process): the student
// list of some classes, a student's record window, and the cumulative
// summary window of a course year with the figures it stores, and the grade
// entry window of a section.
#include "BenchKit.h"

#include <QWidget>
#include <memory>
#include <vector>

namespace benchkit {

// The student list window's floor: its frame (column sets, rights, the
// names of the look-ups its columns name), its students with the set's
// columns and what the list shows beside them (class, status and its
// decision), in its order, and the latest status entry of those on leave or
// gone; in a plain grid, the cells the window shows: the number and the
// set's shown columns of the students of the shown statuses (names for
// codes, days for dates), the class where it lists more than one, and the
// status columns where the workstation shows them. The window's waiting
// notice is up while it loads.
class StudentListFloor {
public:
    // The register's look-ups and the set's columns, as the window takes
    // them (untimed, as a list floor takes its shown columns).
    StudentListFloor(db::Connection &c, const QStringList &classes);
    // Reads the frame and the rows into the grid; returns the rows.
    qint64 run(db::Connection &c, PlainGrid &grid) const;

private:
    struct Column {
        int kind; // 0 text, 1 day, 2 tick, 3 name of a code
        int names; // the look-up's map
        bool shown;
    };
    ListWindow m_window;
    QVector<Column> m_columns;
    QString m_sql, m_history, m_lookups;
    int m_maps = 0, m_shownColumns = 0;
    bool m_classShown = false, m_statusShown = false;
    QList<int> m_statuses;
    db::Params m_params, m_away;
};

// A student record window's floor: the columns of his row the window shows
// in a plain box for each field, his photo, the names of the register's
// look-ups in one statement, the rights its buttons show, his class's list
// (the window shows his place in it), and the history tables read as the
// window reads them, each grid's shown cells (its number, names for codes,
// days and terms as the window writes them) in a plain grid on a tab of its
// own (the window shows one at a time).
class RecordFloor {
public:
    RecordFloor(const QString &maSV, const QString &maL);
    // Builds the form on form, its grids (kept in grids, which must go
    // before the form) laid out in it; returns the rows.
    qint64 run(db::Connection &c, QWidget &form, std::vector<std::unique_ptr<PlainGrid>> &grids) const;

private:
    QString m_maSV, m_maL;
    QStringList m_lookups, m_boxes;
    QString m_row, m_class;
    db::Params m_classParams;
};

// The grade entry window's floor: the section's header and its weights'
// names, the rights the window checks, its students in their order and its
// mark rows, and the cells the window shows (its number, the student's
// number, names and birth day, the marks and grades of the shown columns as
// the window writes them) in a plain grid. The sheet's columns are the
// window's own, taken once untimed as a list floor takes its shown columns.
class GradeEntryFloor {
public:
    GradeEntryFloor(db::Connection &c, const QString &section);
    // Reads the rows into the grid; returns the rows read.
    qint64 run(db::Connection &c, PlainGrid &grid) const;

private:
    struct Shown {
        QString key;
        int role; // gradeentry::Role
    };
    QString m_section, m_formula;
    QVector<Shown> m_shown;
    // The widths of the window's shown columns, in order.
    QVector<int> m_widths;
};

// The course year (level C) with the most students among those already
// graded, its classes and its latest graded term. The newest intake has no
// grade yet: its summary is empty and would time nothing.
struct SummaryPick {
    QStringList classes;
    QString term;
    qint64 students = 0;
};
SummaryPick pickSummaryYear(db::Connection &c);

// The rows of the summary's own reads, for a floor that uses them: the
// students shown (code, number, names, birth date, class, its name, status),
// the stored term figures and the stored year figures.
struct SummaryUses {
    std::function<void(const QSqlQuery &)> students, term, year;
    RecordRow records;
};
// What the summary reads, once for all its classes: the look-ups the window
// opens with (window; not the sheet), the students with their names and
// classes, their records (curriculum, enrolments, results), the short names
// of the curriculum's courses, and the stored term and year figures it shows.
qint64 readSummaryRows(db::Connection &c, const SummaryPick &p, bool window, const SummaryUses *uses = nullptr);

// The cumulative figures the summary stores (TongketHK), and the condition
// on the term rows of the pick's students (its values in params).
const QStringList &summaryFigures();
QString summaryRows(db::Connection &c, const SummaryPick &p, db::Params &params);
// The students' rows of the term, their cumulative figures made stale before
// every run (as grades changed since the summary was last shown leave them),
// so that every run stores them as the first summary after a change does;
// and the log. Returns the condition on the term rows (its values in params).
QString keepSummaryFigures(Keep &keep, db::Connection &c, const SummaryPick &p, db::Params &params);

// The summary window's floor: what it reads, its figures computed with plain
// code on the rows read (each course's best mark up to the term, else its
// recorded result; the credit-weighted mean of the curriculum's marked
// courses, its classification and credits; the conduct band, the note),
// every cell the window shows laid out as texts in a plain grid, and the
// cumulative figures it stores computed plainly and written where they
// differ from those stored, in one committed multi-row update. The course
// columns are the window's own, taken once untimed as a list floor takes its
// shown columns.
class SummaryFloor {
public:
    SummaryFloor(db::Connection &c, const SummaryPick &p);
    // Returns the rows read.
    qint64 run(db::Connection &c, PlainGrid &grid) const;

private:
    SummaryPick m_pick;
    bool m_bon = false;
    QHash<QString, int> m_columnOf; // upper-case course code -> column
    QList<int> m_statuses;
};

} // namespace benchkit
