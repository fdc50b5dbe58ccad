/*
 * Runs the chosen show-routines over their samples against the open database, prints a line for
 * each sample that finishes or fails, and closes with the totals that decide the exit code. One
 * guard object holds the reports' language for the whole run. Two more wrap a single sample, one
 * for the workstation file and one for the Baocao rows, and undo their changes when it ends,
 * whether normally, by continue or by an exception. Inside them a sample goes through the
 * hand-over globals, the right check, make, run, the optional export and the fault count, in that
 * order. A failing sample is counted and the run goes on with the next.
 */
#include "RenderAll.h"

#include "ReadCheck.h"

#include "reports/LayoutAudit.h"
#include "reports/Render.h"
#include "reports/ShowReport.h"
#include "reports/frmPrev.h"
#include "shared/Globals.h"
#include "shared/db/DbError.h"
#include "shared/db/LockedWrite.h"
#include "shared/db/Connection.h"
#include "shared/modDeclares.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QJsonDocument>
#include <QPair>
#include <QSqlQuery>

namespace renderall {

void print(FILE *f, const QString &text)
{
    // A null stream drops the line, which is how Options::out set to null silences run().
    if (!f)
        return;
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), f);
    // Flushed per line so that progress shows during a long run and keeps its order with what goes
    // to stderr.
    std::fflush(f);
}

// The first line is the count, even with no faults. run() relies on this: it puts first() into the
// report's own line and prints the rest below it.
QStringList faultLines(const std::vector<report::LayoutFault> &faults, const QString &reportCode)
{
    if (faults.empty())
        return {QStringLiteral("layout: 0 faults")};
    // The number is that of the faults passed in, not of the lines describeFaults() makes of them.
    QStringList out{QStringLiteral("layout: %1 faults").arg(faults.size())};
    for (const QString &line : report::describeFaults(faults, reportCode))
        out << QStringLiteral("  ") + line;
    return out;
}

namespace {

// Every report's language set for the run, put back as it was at the end.
class LanguageForRun {
public:
    // A negative mode means the stored languages stay, and then neither constructor nor destructor
    // touches the database.
    explicit LanguageForRun(int mode) : m_active(mode >= 0)
    {
        if (!m_active)
            return;
        // The old values must be read before the update below, which overwrites the language of
        // all rows at once.
        gConnection.forEach(QStringLiteral("SELECT MaBC, Ngonngu FROM Baocao"), {}, [&](const QSqlQuery &q) {
            m_stored.append({q.value(0).toString(), q.value(1)});
        });
        gConnection.exec(QStringLiteral("UPDATE Baocao SET Ngonngu = ?"), {mode});
    }
    // Runs when run() returns, after the last sample, so the samples share one language setting.
    ~LanguageForRun()
    {
        if (!m_active)
            return;
        // An exception leaving a destructor would end the program, so a failed restore is only
        // told on stderr.
        try {
            // One transaction around the row-by-row updates, so the languages go back together.
            db::Transaction t(gConnection);
            for (const auto &s : std::as_const(m_stored))
                gConnection.exec(QStringLiteral("UPDATE Baocao SET Ngonngu = ? WHERE MaBC = ?"), {s.second, s.first});
            t.commit();
        } catch (const std::exception &e) {
            print(stderr, QStringLiteral("Không đặt lại được ngôn ngữ báo cáo: ") + QString::fromUtf8(e.what()));
        }
    }

private:
    bool m_active;
    // Report code and its old language. The language stays a QVariant so that a NULL goes back as
    // NULL and not as 0.
    QVector<QPair<QString, QVariant>> m_stored;
};

// Report settings of every Baocao row a sample sets ("Baocao/HeaderHeight"),
// put back as they were after it.
class ReportRowsForSample {
public:
    explicit ReportRowsForSample(const QMap<QString, QString> &settings)
    {
        static const QStringList columns{QStringLiteral("HeaderHeight"), QStringLiteral("RowHeight")};
        for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
            if (!it.key().startsWith(QLatin1String("Baocao/")))
                continue;
            // Drops the 7 characters of "Baocao/": "Baocao/RowHeight" gives "RowHeight".
            const QString column = it.key().mid(7);
            // A column name cannot be bound as a parameter and goes into the SQL text, so just the
            // two listed names pass. Another name is skipped without a message.
            if (!columns.contains(column))
                continue;
            // The first callback saves the old values and the second overwrites them, both within
            // one locked write. The new value goes to all reports, not just the one being sampled,
            // and text that is no number becomes 0.
            db::lockedWrite(gConnection, everyReport(), [&] {
                gConnection.forEach(QStringLiteral("SELECT MaBC, %1 FROM Baocao").arg(column), {}, [&](const QSqlQuery &q) {
                    m_stored.append({column, q.value(0).toString(), q.value(1)});
                });
            }, [&] { gConnection.exec(QStringLiteral("UPDATE Baocao SET %1 = ?").arg(column), {it.value().toDouble()}); });
        }
    }
    ~ReportRowsForSample()
    {
        if (m_stored.isEmpty())
            return;
        try {
            // Put back on the reports still stored.
            QSet<QString> present;
            // The codes present are read in the same locked write as the updates, so a report
            // deleted while the sample ran is left out and not written to.
            db::lockedWrite(
                gConnection, everyReport(),
                [&] {
                    gConnection.forEach(QStringLiteral("SELECT MaBC FROM Baocao"), {},
                                        [&present](const QSqlQuery &q) { present.insert(q.value(0).toString()); });
                },
                [&] {
                    for (const Stored &s : std::as_const(m_stored))
                        if (present.contains(s.maBC))
                            gConnection.exec(QStringLiteral("UPDATE Baocao SET %1 = ? WHERE MaBC = ?").arg(s.column),
                                             {s.value, s.maBC});
                });
        } catch (const std::exception &e) {
            print(stderr, QStringLiteral("Không đặt lại được thiết lập báo cáo: ") + QString::fromUtf8(e.what()));
        }
    }

private:
    // Every report's row, held while the samples' settings are set and put back.
    static db::WritePlan everyReport()
    {
        return {QStringLiteral("sample report settings"), {{QStringLiteral("Baocao"), QStringLiteral("SELECT MaBC FROM Baocao"), {}}}, {}, {}};
    }
    // One old value of one column of one report. A sample that sets both heights over 40 reports
    // stores 80 of these.
    struct Stored {
        QString column, maBC;
        QVariant value;
    };
    QVector<Stored> m_stored;
};

// The workstation file as it was before a sample's settings, written back after.
class SettingsForSample {
public:
    explicit SettingsForSample(const QMap<QString, QString> &settings)
    {
        // Settings under "Baocao/" belong to ReportRowsForSample. When there are no others, or
        // none at all, m_active stays false and the file is neither read nor rewritten.
        if (std::none_of(settings.keyBegin(), settings.keyEnd(), [](const QString &k) { return !k.startsWith(QLatin1String("Baocao/")); }))
            return;
        QFile f(modDeclares::iniPath());
        m_existed = f.open(QIODevice::ReadOnly);
        // The raw bytes are kept, not the parsed keys, so comments, order and encoding come back
        // as they were.
        if (m_existed)
            m_bytes = f.readAll();
        // Set before the first write, since from here on the file differs from the saved bytes.
        m_active = true;
        for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
            if (it.key().startsWith(QLatin1String("Baocao/")))
                continue;
            // Splits at the first slash, so "A/B/C" is key "B/C" in section "A".
            const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
            // Thrown as a DbError so that run() reports it as this sample's error and does not
            // print the report with half its settings.
            if (const filewrite::Written w = modDeclares::WriteIni(it.key().left(slash), it.key().mid(slash + 1), it.value()); !w)
                throw db::DbError(w.error);
        }
    }
    ~SettingsForSample()
    {
        if (!m_active)
            return;
        // A file that did not exist before is removed again. An empty one counts as existing and
        // is written back empty.
        if (!m_existed)
            QFile::remove(modDeclares::iniPath());
        else if (const filewrite::Written w = filewrite::writeFile(modDeclares::iniPath(), m_bytes, filewrite::Access::OwnerOnly); !w)
            qWarning("%s", qPrintable(w.error));
    }

private:
    bool m_active = false;
    // Tells a missing file from an empty one, which m_bytes alone cannot do.
    bool m_existed = false;
    QByteArray m_bytes;
};

// The number counts a routine's samples from 1, so the first sample of ShowRptMau gives
// "ShowRptMau-1.pdf".
QString fileName(const QString &routine, int n)
{
    return QStringLiteral("%1-%2.pdf").arg(routine).arg(n);
}

// Beside a report's PDF, what it was given to lay, for the reader-side check.
void writeLaid(const report::Report &r, const QVector<report::Page> &pages, const QString &pdf)
{
    readcheck::Laid laid;
    laid.report = r.reportCode;
    laid.language = gTiengViet ? QStringLiteral("vi") : QStringLiteral("en");
    laid.turnedBecause = r.turnedBecause;
    laid.documents = QVector<QStringList>(r.laid.documents.cbegin(), r.laid.documents.cend());
    for (const report::Report::LaidPart &p : r.laid.parts)
        laid.parts.append({p.marker, p.headings, p.values});
    const QRectF area = report::printableArea(r);
    // The check works in units 20 times as large as the layout's: an area top of 1440 is written
    // as 72.
    laid.printTop = area.top() / 20;
    laid.printBottom = area.bottom() / 20;
    // The letterhead: the title's topmost lines.
    if (!pages.isEmpty()) {
        // Higher than a real position, so the first label that qualifies sets the top.
        double top = 1e9;
        QStringList lines;
        for (const report::PlacedControl &pc : report::placedControls(pages.first())) {
            // Only labels of a report header that does not repeat count. The type test also makes
            // the cast to Label below valid.
            if (pc.band->kind != report::SectionKind::ReportHeader || pc.band->repeat || pc.control->type() != report::ControlType::Label)
                continue;
            // Just the caption's first line, with its white space collapsed. A label left empty by
            // this cannot set the top.
            const QString text = static_cast<const report::Label *>(pc.control)->caption.section(QLatin1Char('\n'), 0, 0).simplified();
            if (text.isEmpty())
                continue;
            // A label more than 20 units higher starts the list anew, and one within 20 of the top
            // joins it. With tops 300, 290 and 100, the first two are collected together, then 100
            // clears them and stands alone.
            if (pc.rect.top() < top - 20) {
                top = pc.rect.top();
                lines.clear();
            }
            if (pc.rect.top() <= top + 20)
                lines << text;
        }
        laid.letterhead = lines;
    }
    // A failed write throws, and run() counts it as an error of the sample although its PDF is
    // already written.
    if (const filewrite::Written w = filewrite::writeFile(readcheck::laidPath(pdf), QJsonDocument(laid.toJson()).toJson()); !w)
        throw std::runtime_error(w.error.toStdString());
}

} // namespace

int run(const Options &o)
{
    // The values stored in Ngonngu: 1 for English, 0 for Vietnamese. Other text gives -1, which
    // leaves the stored languages alone.
    const int mode = o.language == QLatin1String("en") ? 1 : o.language == QLatin1String("vi") ? 0 : -1;
    if (!o.outDir.isEmpty())
        QDir().mkpath(o.outDir);
    // Must stay a named local of run(): its destructor puts the languages back at the return.
    LanguageForRun language(mode);
    int reports = 0, pages = 0, faults = 0, errors = 0, bare = 0;
    for (const QString &name : report::showRoutineNames()) {
        if (!o.only.isEmpty() && !o.only.contains(name))
            continue;
        const report::ShowRoutineEntry *entry = report::findShowRoutine(name);
        QVector<report::ReportSample> samples;
        try {
            // Choosing samples may query the database and throw. That counts as one error for the
            // routine, and the next routine still runs.
            if (entry->samples)
                samples = entry->samples();
        } catch (const std::exception &e) {
            print(o.out, QStringLiteral("%1: error choosing its samples: %2").arg(name, QString::fromUtf8(e.what())));
            ++errors;
            continue;
        }
        // A routine with no sample function counts as bare and makes the result 1, unlike one
        // whose function finds nothing in this database, which is only mentioned.
        if (!entry->samples) {
            print(o.out, QStringLiteral("%1: no sample arguments registered").arg(name));
            ++bare;
            continue;
        }
        // A routine may find nothing to print in this database (a designer of the tools).
        if (samples.isEmpty()) {
            print(o.out, QStringLiteral("%1: nothing to sample in this database").arg(name));
            continue;
        }
        for (int i = 0; i < samples.size(); ++i) {
            const report::ReportSample &s = samples.at(i);
            const QString head = QStringLiteral("%1 [%2]").arg(name, s.label);
            // Counted before the attempt, so the total of reports includes those that fail, while
            // pages and faults come only from those that finish.
            ++reports;
            try {
                // Both guards come before make() so that the report is built with the sample's
                // settings. They are undone in reverse order, before a catch block below prints
                // its line.
                SettingsForSample settings(s.settings);
                ReportRowsForSample rows(s.settings);
                // Without this, a global set by one sample would still hold in the next.
                report::clearHandOverGlobals();
                // Set ahead of the arguments, so a sample that passes gMaNDBaocao replaces the
                // routine's own code before the right is checked.
                gMaNDBaocao = entry->rightCode;
                for (auto it = s.args.cbegin(); it != s.args.cend(); ++it)
                    report::setHandOverGlobal(it.key(), it.value());
                if (!KiemtraQuyenBC()) {
                    print(o.out, QStringLiteral("%1: error: no right %2").arg(head, gMaNDBaocao));
                    ++errors;
                    continue;
                }
                const report::PreparedReport prepared = entry->make(s.args);
                const QVector<report::Page> &laid = prepared.report->run();
                if (o.laidOut)
                    o.laidOut(head, laid);
                if (!o.outDir.isEmpty()) {
                    const QString pdf = QDir(o.outDir).filePath(fileName(name, i + 1));
                    report::exportPdf(laid, pdf, prepared.title);
                    writeLaid(*prepared.report, laid, pdf);
                }
                const auto &found = prepared.report->layoutFaults();
                const QStringList lines = faultLines(found, prepared.report->reportCode);
                // The paper each report printed on, read on every page, with its code, so it can be
                // held against the stored one; a report whose pages are not all on one paper is a fault.
                const auto isTurned = [](const report::Page &p) { return p.width > p.height; };
                // Of 3 pages with 1 turned, the report is mixed and adds one fault; with 3 turned
                // it is turned. A report without pages is neither and prints as upright.
                const qsizetype turnedPages = std::count_if(laid.cbegin(), laid.cend(), isTurned);
                const bool turned = !laid.isEmpty() && turnedPages == laid.size();
                const bool mixed = turnedPages > 0 && turnedPages < laid.size();
                print(o.out, QStringLiteral("%1: %2 pages, %3 %4, %5%6%7")
                                  .arg(head)
                                  .arg(laid.size())
                                  .arg(prepared.report->reportCode,
                                       mixed  ? QStringLiteral("upright and turned (%1 of %2 pages turned)").arg(turnedPages).arg(laid.size())
                                       : turned ? QStringLiteral("turned")
                                                : QStringLiteral("upright"))
                                  .arg(lines.first(), prepared.report->nothingToPrint() ? QStringLiteral(", nothing to print")
                                                                                        : QString(),
                                       prepared.report->turnedBecause.isEmpty() ? QString()
                                                                                : QStringLiteral(", ") + prepared.report->turnedBecause));
                for (int k = 1; k < lines.size(); ++k)
                    print(o.out, lines.at(k));
                pages += int(laid.size());
                faults += int(found.size()) + (mixed ? 1 : 0);
            } catch (const db::DbError &e) {
                // DbError is caught apart from the general handler because its message comes from
                // text().
                print(o.out, QStringLiteral("%1: error: %2").arg(head, e.text()));
                ++errors;
            } catch (const std::exception &e) {
                print(o.out, QStringLiteral("%1: error: %2").arg(head, QString::fromUtf8(e.what())));
                ++errors;
            }
        }
    }
    print(o.out, QStringLiteral("%1 reports, %2 pages, %3 layout faults, %4 errors, %5 routines without samples")
                      .arg(reports).arg(pages).arg(faults).arg(errors).arg(bare));
    // Layout faults, errors and routines without a sample function each make the result 1.
    // Routines with nothing to sample do not.
    return faults == 0 && errors == 0 && bare == 0 ? 0 : 1;
}

} // namespace renderall
