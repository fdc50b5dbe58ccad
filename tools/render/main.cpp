// cadmostel-render --home DIR --user NAME --show SHOWROUTINE [--arg KEY=VALUE]...
//                  --out FILE.(pdf|png|html|xlsx)
// cadmostel-render --home DIR --user NAME --all [--lang vi|en] [--show SHOWROUTINE]... [--out FOLDER]
// Runs a show-routine against the database of a workstation folder, as the
// signed-in user would from the program, and writes the report to a file
// instead of a preview. Arguments named like a hand-over global (gMaHK,
// gDSLop, gTieude1, gMaNDBaocao, ...) set that global first; the others go to
// the routine. ShowRptPrint with --arg form=WINDOW prints the grid of a
// registered list window with the print options saved for it. After the
// report, the layout audit: "layout: 0 faults" or the list.
// With --all, every registered routine runs with each of its sample
// arguments (the --show ones alone when given), in the reports' stored
// languages or all in Vietnamese or English (--lang, for the run only): one
// line per report with its pages and layout faults, PDFs in FOLDER when given;
// the exit code is 1 when any report failed, had a fault or no samples.
#include "RenderAll.h"
#include "ToolSignIn.h"
#include "rptMau.h"

#include "reports/Render.h"
#include "reports/ShowReport.h"
#include "reports/frmPrev.h"
#include "reports/modRpt.h"
#include "shared/Application.h"
#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/modGlobal.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

using renderall::print;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Home and the other options are read before the application exists,
    // since the workstation folder is fixed at start.
    QString home;
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "--home") == 0)
            home = QString::fromLocal8Bit(argv[i + 1]);
    if (!home.isEmpty())
        qputenv("CADMOSTEL_HOME", QDir(home).absolutePath().toLocal8Bit());

    CadApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a report of a workstation's database to a file."));
    const QCommandLineOption help = parser.addHelpOption();
    parser.addOption({QStringLiteral("home"), QStringLiteral("Workstation folder (Cadmostel.ini)."), QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("user"), QStringLiteral("Account that runs the report."), QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("show"), QStringLiteral("Show-routine to run."), QStringLiteral("SHOWROUTINE")});
    parser.addOption({QStringLiteral("arg"), QStringLiteral("Argument of the routine (repeatable)."),
                      QStringLiteral("KEY=VALUE")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("Output file: .pdf, .png, .html or .xlsx (with --all, a folder for PDFs)."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("all"), QStringLiteral("Every show-routine with its sample arguments.")});
    parser.addOption({QStringLiteral("lang"), QStringLiteral("With --all: every report in vi or en for the run."),
                      QStringLiteral("vi|en")});
    // Parsed here rather than by process(), which would end the program from
    // inside, with the database connection still to close.
    if (!parser.parse(app.arguments())) {
        print(stderr, parser.errorText());
        return 2;
    }
    if (parser.isSet(help)) {
        print(stdout, parser.helpText());
        return 0;
    }
    const bool all = parser.isSet(QStringLiteral("all"));
    const QString lang = parser.value(QStringLiteral("lang"));
    if (!parser.isSet(QStringLiteral("home")) || !parser.isSet(QStringLiteral("user"))
        || (!all && (!parser.isSet(QStringLiteral("show")) || !parser.isSet(QStringLiteral("out"))))
        || (!lang.isEmpty() && lang != QLatin1String("vi") && lang != QLatin1String("en"))) {
        print(stderr, parser.helpText());
        return 2;
    }

    modRpt::RegisterShowRoutines();
    registerRptMau();
    const QString routine = parser.value(QStringLiteral("show"));
    const report::ShowRoutineEntry *entry = report::findShowRoutine(routine);
    for (const QString &name : parser.values(QStringLiteral("show")))
        if (!report::findShowRoutine(name)) {
            print(stderr, QStringLiteral("Không có show-routine %1. Có: %2")
                              .arg(name, report::showRoutineNames().join(QStringLiteral(", "))));
            return 2;
        }
    report::ReportArgs args;
    for (const QString &kv : parser.values(QStringLiteral("arg"))) {
        const int eq = kv.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            print(stderr, QStringLiteral("Đối số không hợp lệ: %1 (cần KEY=VALUE).").arg(kv));
            return 2;
        }
        args.insert(kv.left(eq), kv.mid(eq + 1));
    }

    try {
        loadProfile();
        modGlobal::SetupGlobal();
        const QString error = modGlobal::OpenConnection();
        if (!error.isEmpty()) {
            print(stderr, QStringLiteral("Không kết nối được cơ sở dữ liệu: ") + error);
            return 1;
        }
        const QString signInError = toolfixtures::signIn(parser.value(QStringLiteral("user")));
        if (!signInError.isEmpty()) {
            print(stderr, signInError);
            return 1;
        }
        if (all) {
            renderall::Options o;
            o.language = lang;
            if (parser.isSet(QStringLiteral("out")))
                o.outDir = QFileInfo(parser.value(QStringLiteral("out"))).absoluteFilePath();
            o.only = parser.values(QStringLiteral("show"));
            const int rc = renderall::run(o);
            modGlobal::UnloadAll(true);
            return rc;
        }
        gMaNDBaocao = entry->rightCode;
        for (auto it = args.cbegin(); it != args.cend(); ++it)
            report::setHandOverGlobal(it.key(), it.value());
        if (!KiemtraQuyenBC()) {
            print(stderr, QStringLiteral("Tài khoản %1 không có quyền in báo cáo %2.").arg(gMaUser, gMaNDBaocao));
            return 1;
        }
        const report::PreparedReport prepared = entry->make(args);
        const QString out = QFileInfo(parser.value(QStringLiteral("out"))).absoluteFilePath();
        const QVector<report::Page> &pages = prepared.report->run();
        report::exportByExtension(pages, out, prepared.title);
        print(stdout, QStringLiteral("%1: %2 trang → %3").arg(routine).arg(pages.size()).arg(out));
        if (prepared.report->nothingToPrint())
            print(stdout, QStringLiteral("%1: không có dữ liệu để in").arg(routine));
        for (const QString &line : renderall::faultLines(prepared.report->layoutFaults(), prepared.report->reportCode))
            print(stdout, line);
    } catch (const db::DbError &e) {
        print(stderr, e.text());
        modGlobal::UnloadAll(true);
        return 1;
    } catch (const std::exception &e) {
        print(stderr, QString::fromUtf8(e.what()));
        modGlobal::UnloadAll(true);
        return 1;
    }
    modGlobal::UnloadAll(true);
    return 0;
}
