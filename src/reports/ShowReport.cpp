/*
 * Keeps named show-routines and runs them, and opens the preview windows for the reports they
 * make. Routines, samples and batch forms may be registered in any order, as they meet under one
 * name; only an entry with a make function can be found or run. ShowPreview and ShowPreviewModal
 * store the report in gBaocao before building the window. The hand-over globals are reached by
 * name through one table.
 */
#include "reports/ShowReport.h"

#include "reports/frmPrev.h"
#include "shared/Globals.h"
#include "shared/modGlobal.h"

#include <QApplication>
#include <mutex>

namespace report {

namespace {
QMap<QString, ShowRoutineEntry> &registry()
{
    // Built at first use, so a registration made during static initialisation of another source
    // file finds the map ready.
    static QMap<QString, ShowRoutineEntry> r;
    return r;
}

QMap<QString, BatchRoutine> &batches()
{
    static QMap<QString, BatchRoutine> b;
    return b;
}

PreviewHost &host()
{
    static PreviewHost h;
    return h;
}

void keepInBaocao(std::shared_ptr<Report> r)
{
    static std::once_flag once;
    // Registered once however many previews open; the hook releases whichever report is held when
    // it runs.
    std::call_once(once, [] { modGlobal::addUnloadHook([] { gBaocao.reset(); }); });
    gBaocao = std::move(r);
}
} // namespace

void registerShowRoutine(const QString &name, const QString &rightCode, ShowRoutine make, SampleMaker samples)
{
    // Samples given before the routine (another area's) are kept.
    if (!samples)
        samples = registry().value(name).samples;
    registry().insert(name, {name, rightCode, std::move(make), std::move(samples)});
}

void registerReportSamples(const QString &name, SampleMaker samples)
{
    // Creates an entry without make when the routine is not there yet; findShowRoutine treats that
    // as not registered.
    ShowRoutineEntry &e = registry()[name];
    e.name = name;
    e.samples = std::move(samples);
}

const ShowRoutineEntry *findShowRoutine(const QString &name)
{
    const auto it = registry().constFind(name);
    return it == registry().constEnd() || !it.value().make ? nullptr : &it.value();
}

QStringList showRoutineNames()
{
    QStringList names;
    for (auto it = registry().cbegin(); it != registry().cend(); ++it)
        if (it.value().make)
            names << it.key();
    return names;
}

void registerBatchRoutine(const QString &name, BatchRoutine run)
{
    batches().insert(name, std::move(run));
}

void runShowRoutine(const QString &name, const QVector<ReportArgs> &runs, const ReportSink &each)
{
    const ShowRoutineEntry *e = findShowRoutine(name);
    if (!e)
        return;
    const auto batch = batches().constFind(name);
    if (batch != batches().constEnd() && *batch) {
        (*batch)(runs, each);
        return;
    }
    for (const ReportArgs &a : runs)
        if (!each(e->make(a)))
            return;
}

namespace {
const QMap<QString, QString *> &handOverGlobals()
{
    // Setting and clearing share this table: a global left out of it is neither set by name nor
    // emptied here.
    static const QMap<QString, QString *> globals{
        {QStringLiteral("gMaHK"), &gMaHK},       {QStringLiteral("gMaNH"), &gMaNH},
        {QStringLiteral("gDSGV"), &gDSGV},       {QStringLiteral("gDSLop"), &gDSLop},
        {QStringLiteral("gDSSV"), &gDSSV},       {QStringLiteral("gDSPH"), &gDSPH},
        {QStringLiteral("gDSLopHP"), &gDSLopHP}, {QStringLiteral("gTieude1"), &gTieude1},
        {QStringLiteral("gTieude2"), &gTieude2}, {QStringLiteral("gTieude3"), &gTieude3},
        {QStringLiteral("gMaNDBaocao"), &gMaNDBaocao},
    };
    return globals;
}
} // namespace

void clearHandOverGlobals()
{
    for (QString *g : handOverGlobals())
        g->clear();
}

bool setHandOverGlobal(const QString &name, const QString &value)
{
    QString *g = handOverGlobals().value(name);
    if (!g)
        return false;
    *g = value;
    return true;
}

void setPreviewHost(PreviewHost h)
{
    host() = std::move(h);
}

frmPrev *ShowPreview(PreparedReport prepared, const QString &formClose)
{
    keepInBaocao(prepared.report);
    auto *w = new frmPrev();
    w->ARV->setReport(prepared.report);
    w->ARV->setWindowTitle(prepared.title);
    if (host()) {
        // The host gets the caption and formClose and is left to show the window; nothing below
        // runs then.
        host()(w, prepared.title, formClose);
        return w;
    }
    w->setWindowTitle(prepared.title);
    if (!formClose.isEmpty())
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != w && top->objectName() == formClose && top->isVisible()) {
                // Only the first visible window of that name is closed.
                top->close();
                break;
            }
    w->resize(1000, 760);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void ShowPreviewModal(PreparedReport prepared)
{
    keepInBaocao(prepared.report);
    // The window is destroyed when this function returns, while gBaocao keeps its own hold on the
    // report.
    std::unique_ptr<frmPrev2> w(new frmPrev2());
    w->ARV->setReport(prepared.report);
    w->ARV->setWindowTitle(prepared.title);
    w->setWindowTitle(prepared.title);
    w->exec();
}

} // namespace report
