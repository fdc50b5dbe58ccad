#pragma once
// The printed timetable grid of one entity and one week: the entity is a
// course section, a teacher, a student or a room (the kind is data), and its
// week is one band per part of the day in which one of its classes or exam
// sittings starts, each band as many period rows as that part needs, with a
// cell for each class or sitting in its day and first period. The data of a
// whole set of entities over a run of weeks is loaded once (Data::load); the
// weeks are then built from memory (BuildWeek) and drawn by Bands.h. The weekly
// and term timetable reports and the timetable windows share both.
#include "timetable/Occupancy.h"
#include "timetable/WeekView.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace modInTKB {

using timetable::WeekOf;

// What differs between the four kinds of entity.
struct Kind {
    WeekOf of;
    const char *reportCode;    // report settings and texts shared by both reports
    const char *rightCode;     // right that lets the preview print and export
    const char *weeklyRoutine; // show-routines of the weekly and the term report
    const char *termRoutine;
    const char *codeArg;       // argument names of the routines: one code, a quoted list
    const char *listArg;
    const char *weeklyCaption; // preview caption of the weekly report
    float weekTitleHeight;     // week title row of the term report (twips)
};
const Kind &kindOf(WeekOf of);
// The four kinds, sections first.
const QVector<WeekOf> &allKinds();

// Part of the day (0 morning, 1 afternoon, 2 evening) that a first period
// starts, -1 outside the grid (a sitting stored without periods).
int PartOf(int tiet);
// Periods an item takes: an item stored with 0 or no periods takes one.
int Span(const timetable::Busy &b);

// The timetable of a set of entities of one kind over a run of dates, and the
// names its cells show. A bounded number of queries whatever the size of the
// set or the run: one for the class slots, one per exam attempt, one per name
// table.
struct Data {
    WeekOf of = WeekOf::Teacher;
    QDate from, to;
    timetable::Occupancy busy;
    timetable::WeekNames names;

    static Data load(db::Connection &c, WeekOf of, const QStringList &codes, const QDate &from, const QDate &to);
    // True when the entity has a class or sitting dated in the seven days from first.
    bool busyIn(const QString &code, const QDate &first) const;
};

struct Cell {
    int day = 0;      // 0 to 6 from the week's first date
    int row = 0;      // first row in the band, from 0
    int rows = 1;     // rows it covers
    QStringList lines;
    // The class or sitting runs past the part of the day: the cell stops at
    // the band's last row and its last line ends with kTiep.
    bool continues = false;
    // As on the timetable windows: "MaLHP$date$period" or "MaPT$attempt".
    QString key;
};

// Mark of a cell that goes on into the next part of the day.
inline const QString kTiep = QStringLiteral(" \u2193");

struct Band {
    int buoi = 0;
    int rows = 0; // period rows, 1 to 6
    QVector<Cell> cells; // by day, then row
};

struct Week {
    QDate first;
    bool busy = false;   // anything dated in the seven days, in the grid or not
    QVector<Band> bands; // parts of the day in order; none without an item in the grid
};

// The week of one entity from its first date; the data must cover it.
Week BuildWeek(const Data &d, const QString &code, const QDate &first);

// The lines of the cell of an item as the kind shows it: the class (name and
// periods; room and course, room and teacher, or teacher; the note in
// brackets) or the sitting ("Thi" and course; room and sitting; clock span),
// as many of the three lines as its periods, never more than shown rows.
QStringList CellLines(WeekOf of, const timetable::Busy &b, const timetable::WeekNames &n, int rows);

// The entities of a quoted list (or plain codes) that exist, in the report's
// order (teachers and students by given name then family name, sections by
// name, rooms by name), with the text of their name rows on the weekly report.
struct Entity {
    QString code;
    QString name;    // the name row of the weekly report
    QString caption; // the short name: term report's third title and preview caption
};
QVector<Entity> LoadEntities(db::Connection &c, WeekOf of, const QStringList &codes);

} // namespace modInTKB
