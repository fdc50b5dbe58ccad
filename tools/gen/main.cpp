// cadmostel-gen: a workstation folder with a generated institution, for tests,
// benchmarks and trying the program on realistic data.
#include "gen/Generator.h"

#include "shared/db/DbError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

// Exit codes tell a calling script what happened: 0 for success or a printed help text, 2 for a
// command line that cannot be used, 1 for a generation that failed. Only generate() does real
// work, so nothing here creates anything before the options have passed their check.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("cadmostel-gen"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Creates a workstation folder with a generated institution."));
    const QCommandLineOption help = p.addHelpOption();
    const QCommandLineOption home(QStringLiteral("home"), QStringLiteral("Workstation folder to create."), QStringLiteral("DIR"));
    const QCommandLineOption pg(QStringLiteral("pg"),
                                QStringLiteral("PostgreSQL database, \"host=... port=... user=... dbname=...\" (default: SQLite in DIR)."),
                                QStringLiteral("CONNINFO"));
    const QCommandLineOption students(QStringLiteral("students"), QStringLiteral("Number of students (default 500)."),
                                      QStringLiteral("N"), QStringLiteral("500"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the data (default 1)."), QStringLiteral("S"),
                                  QStringLiteral("1"));
    const QCommandLineOption password(QStringLiteral("admin-password"),
                                      QStringLiteral("Password of the accounts admin and gv (default admin)."),
                                      QStringLiteral("P"), QStringLiteral("admin"));
    const QCommandLineOption today(QStringLiteral("today"),
                                   QStringLiteral("The day the calendar is laid around, dd/MM/yyyy (default: today); its "
                                                  "school year is the last one."),
                                   QStringLiteral("DATE"));
    const QCommandLineOption replace(QStringLiteral("replace"), QStringLiteral("Make an existing database anew."));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("Print nothing but errors."));
    p.addOptions({home, pg, students, seed, password, today, replace, quiet});

    QTextStream out(stdout), err(stderr);
    // Parsed here rather than by process(), which ends the program from inside.
    if (!p.parse(app.arguments())) {
        err << "cadmostel-gen: " << p.errorText() << '\n';
        return 2;
    }
    // Answered ahead of the option check below, so --help works alone, without --home.
    if (p.isSet(help)) {
        out << p.helpText();
        return 0;
    }
    // toInt and toULongLong return 0 on bad text, and 0 could also have been typed. The flags tell
    // the two apart: "12x" gives 0 with okN false and ends at the usage text.
    bool okN = false, okS = false;
    gen::Options o;
    o.home = p.value(home);
    o.pg = p.value(pg);
    o.students = p.value(students).toInt(&okN);
    o.seed = p.value(seed).toULongLong(&okS);
    o.adminPassword = p.value(password);
    o.replace = p.isSet(replace);
    // A date that does not exist, such as 31/02/2024, parses to an invalid QDate and is refused by
    // the isValid() test below. Without --today the field keeps the value Options starts with,
    // which has to pass the same test.
    if (p.isSet(today))
        o.today = QDate::fromString(p.value(today), QStringLiteral("dd/MM/yyyy"));
    if (o.home.isEmpty() || !okN || !okS || !o.today.isValid() || !p.positionalArguments().isEmpty()) {
        err << "usage: cadmostel-gen --home DIR [--pg CONNINFO] --students N --seed S [--today dd/MM/yyyy] "
               "[--admin-password P] [--replace]\n";
        return 2;
    }
    const bool verbose = !p.isSet(quiet);
    // With --quiet the callback stays unset. The lambda holds out by reference, so out must live
    // until generate() returns. Each line is flushed at once, to show during a long run.
    if (verbose)
        o.progress = [&](const QString &s) { out << s << '\n' << Qt::flush; };
    try {
        const gen::Summary s = gen::generate(o);
        if (verbose) {
            qint64 total = 0;
            // Names are padded to 22 characters on the right and counts to 9 on the left, so that
            // both line up as columns.
            for (const auto &r : s.rows) {
                out << QStringLiteral("  %1 %2\n").arg(r.first, -22).arg(r.second, 9);
                total += r.second;
            }
            out << QStringLiteral("%1 rows in %2 s; %3\n").arg(total).arg(s.seconds, 0, 'f', 1).arg(o.home);
        }
    } catch (const db::DbError &e) {
        // Has its own handler because the message comes from text(), not what(). It stands before
        // the general handler, as handlers are tried in order.
        err << "cadmostel-gen: " << e.text() << '\n';
        return 1;
    } catch (const std::exception &e) {
        err << "cadmostel-gen: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
