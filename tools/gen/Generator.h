#pragma once
#include "shared/db/Connection.h"

#include <QDate>
#include <QPair>
#include <QString>
#include <QVector>
#include <functional>

// The generated institution: a workstation folder whose INI file opens a
// database that holds the program's current schema and a deterministic,
// realistic institution (units, majors, curricula, classes, students with their
// records, teachers, sections over five school years with registrations,
// grades, exams, timetables, attendance, fees and receipts, accounts). The
// last school year is the one holding the day of the run.
namespace gen {

struct Options {
    QString home;                  // workstation folder: Cadmostel.ini, and the SQLite file
    QString pg;                    // PostgreSQL conninfo ("host=... port=... user=... dbname=..."); empty: SQLite
    int students = 500;
    quint64 seed = 1;
    QDate today = QDate::currentDate(); // the day the calendar is laid around
    QString adminPassword = QStringLiteral("admin");
    bool replace = false;          // drop an existing database first instead of refusing
    std::function<void(const QString &)> progress; // notes of the steps, for the command line
};

struct Summary {
    QVector<QPair<QString, qint64>> rows; // rows written per table
    double seconds = 0;
    db::ConnectionSettings settings;       // what the INI file points at
};

// Fixed facts of every generated institution.
inline constexpr const char *kAdminUser = "admin";
inline constexpr const char *kTeacherLogin = "gv"; // Giaovien.Maso; the same password as the administrator
inline constexpr const char *kDatabaseFile = "Cadmostel.db";

// The term under way on the day, without grades yet: term 1 from August,
// term 2 from January to July ("261" on 14/12/2026, "252" on 10/03/2026).
QString currentTerm(const QDate &today = QDate::currentDate());

// Creates the workstation folder, its INI file and the database (SQLite in the
// folder, or the PostgreSQL database of o.pg, created when missing), brings the
// schema to the program's version and fills it. Throws db::DbError with a
// message on failure; an existing database is refused unless o.replace.
Summary generate(const Options &o);

// Fills an open, empty database: the program's own upgrade first, then the
// institution, in one transaction. c is the shared connection (gConnection):
// the figures the grade engine keeps are computed by it.
Summary fill(db::Connection &c, const Options &o);

// Writes the connection keys of section OPTION that the program reads at start.
void writeIni(const QString &home, const db::ConnectionSettings &s);

} // namespace gen
