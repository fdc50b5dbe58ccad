#pragma once
// Term, year and cumulative summaries of home classes: the course columns and
// every student's row, built from one set-based load of the students'
// enrolments, results, curricula and summary rows. The three summaries differ
// only in the data of their Spec; the windows and the sheets read the same rows.
#include "shared/db/PersonIdentity.h"
#include "shared/grid/GridSave.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>

namespace modTongket {

enum class Kind { Term, Year, Cumulative };

// What differs between the three summaries.
struct Spec {
    Kind kind;
    const char *form;       // the grid window
    const char *optForm;    // the sheet's options dialog
    const char *reportCode; // Baocao row of the sheet
    const char *routine;    // show-routine of the sheet
    const char *right;      // right that saves the window's notes
    const char *logTag;     // the window's name in the activity log
    const char *sheetName;  // the sheet's name in the activity log
    const char *caption;    // "Tổng kết học kỳ " + node text
    const char *printTitle; // first print title of the grid, before the period's name
    const char *noteColumn; // the note the window saves
    bool yearly;            // the period is a school year (2 characters)
    bool hasAttempt;        // first, second or final attempt
};
const Spec &spec(Kind kind);
Kind kindOfForm(const QString &formName);

// What a load shows: the period (term code, or school-year code for the year
// summary), the exam attempt ("1", "2" or "" for the final result) and the
// scale ("" 10-point, "Bon" 4-point; letters are the 4-point scale shown as letters).
struct Options {
    Kind kind = Kind::Term;
    QString period;
    QString attempt;
    QString scale;
    bool letter = false;
};

// A course column: code, short names and the credits the chosen classes'
// curricula agree on ("" when they give different values).
struct Course {
    QString maHP, viettat, viettatEN, credits;
    QString caption() const; // "Viettat (credits)" or "Viettat"
};

// What decides a course cell's shade and underline.
struct Cell {
    QString text;
    bool enrolled = false;     // an enrolment in the period (term and year)
    bool isNew = false;        // the earliest enrolment of the period is a first registration
    bool inCurriculum = true;  // the course is in the student's own curriculum (cumulative)
    bool failed = false;       // the best letter up to the term fails and the cell is no exemption
    int enrolments = 0;        // enrolments up to the term (cumulative)
};

// Background of a course cell; Clear is the sheet's transparent cell.
enum class Shade { Clear, White, Grey, Green, Red };
Shade windowShade(Kind kind, const Cell &c);
Shade sheetShade(Kind kind, const Cell &c);
bool sheetUnderline(Kind kind, const Cell &c);
QColor shadeColor(Shade s);

struct Row {
    QString maSV, maso, holot, ten, ngaysinh /* dd/MM/yyyy */, maL, tenLop;
    QVector<Cell> cells; // one per course column
    QString creditsAll, creditsNew;     // term and year
    QString average;                    // term or year average ("0.00")
    QString cumulative;                 // cumulative average ("0.00")
    QString cumulativeCredits;          // cumulative summary
    QString classification;             // of the term/year average, or of the cumulative one
    int classNumber = 0;                // 1-7; 0 none
    bool classified = false;            // the figure it counts for exists
    QString conduct;                    // conduct band
    int conductBand = 0;
    bool hasConduct = false;
    QString awards, discipline;         // term and year
    QString note;
    persons::Identity person;           // who the student is, as read
};

struct Summary {
    QVector<Course> courses;
    QVector<Row> rows;
};

// Students of home classes whose status the lists show, class by class in
// the given order, each by its order in the class.
QStringList studentsOfClasses(const QStringList &classes);
// Students of a code list, by class name and order in the class; the classes
// they belong to, when given, are read instead of every code.
QStringList studentsOfList(const QStringList &codes, const QStringList &classes = {});

// The course columns: courses of the chosen classes' curricula that a student
// of those classes (by code) took in the period (cumulative: up to the term,
// with recorded results), in curriculum order.
QVector<Course> courseColumns(const Options &o, const QStringList &classes);

// Recomputes and stores the period's figures of the students (one
// transaction, rows that already hold them left alone) and returns the
// columns and the rows in the students' order.
Summary load(const Options &o, const QStringList &classes, const QStringList &students);

// The save of the period's notes (the Spec's noteColumn, empty as Null),
// keyed by MaSV: a note creates the summary row it belongs to. The saving
// right is read again inside the save; the log entry goes with the rows.
gridsave::Table notesTable(Kind kind, const QString &period, const QString &logWindow, const QString &logAction,
                           const QString &logNote);

} // namespace modTongket
