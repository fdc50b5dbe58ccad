/*
 * Opens, finds, closes, positions and enables the program's windows, whether they sit in the MDI
 * work area or stand alone. ShowMDIForm records each window in a shared list, and loadedForms
 * merges that list with the work area and the top-level widgets; the closing functions search the
 * result. Closing goes through frameOf, so an MDI window leaves together with its frame. Since a
 * close or the events after it can delete other windows, code that goes on after a close holds
 * guarded pointers, and code with raw pointers stops at the first close.
 */
#include "shared/WindowManagement.h"

#include "shared/Globals.h"
#include "shared/MainHost.h"
#include "shared/Paths.h"
#include "shared/frmDropShadow.h"
#include "shared/modFiles.h"
#include "shared/modMessage.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QUrl>
#include <QWindow>

namespace modHethong {

namespace {
// Windows opened through ShowMDIForm, in opening order.
QList<QPointer<QWidget>> &opened()
{
    // The guarded pointers turn null when a window is deleted elsewhere; such entries stay until
    // loadedForms sweeps them out.
    static QList<QPointer<QWidget>> list;
    return list;
}

// The widget to close for a window: its MDI frame when it has one.
QWidget *frameOf(QWidget *w)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        return sub;
    return w;
}
} // namespace

// Merges three sources without duplicates: recorded windows first, then work area contents in
// creation order, then named top-level widgets. Unnamed top-level widgets are left out. The result
// holds raw pointers, valid only until something deletes a window.
QList<QWidget *> loadedForms()
{
    QList<QWidget *> out;
    auto &list = opened();
    list.removeAll(QPointer<QWidget>());
    for (const QPointer<QWidget> &p : list)
        out << p.data();
    if (QMdiArea *mdi = mainhost::mdiArea())
        for (QMdiSubWindow *sub : mdi->subWindowList(QMdiArea::CreationOrder))
            if (sub->widget() && !out.contains(sub->widget()))
                out << sub->widget();
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!out.contains(w) && !qobject_cast<QMdiSubWindow *>(w) && !w->objectName().isEmpty())
                out << w;
    return out;
}

void ShowMDIForm(QWidget *w, const QString &caption, const QString &other)
{
    if (!w)
        return;
    QCoreApplication::processEvents();
    w->setWindowTitle(caption);
    w->setAttribute(Qt::WA_DeleteOnClose);
    // A window shown again keeps its first place in the list.
    if (!opened().contains(w))
        opened().append(w);
    if (QMdiArea *mdi = mainhost::mdiArea()) {
        // A window already in the work area keeps its frame; only a new one is wrapped. Either way
        // the frame is then resized to fill the viewport.
        QMdiSubWindow *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        if (!sub) {
            sub = mdi->addSubWindow(w);
            sub->setAttribute(Qt::WA_DeleteOnClose);
        }
        sub->setGeometry(QRect(QPoint(0, 0), mdi->viewport()->size()));
    }
    // The window named by other closes before the new one is shown. Only the first match closes,
    // and the loop must end there because the close may invalidate the remaining raw pointers.
    if (!other.isEmpty()) {
        for (QWidget *x : loadedForms()) {
            if (x != w && x->objectName() == other) {
                frameOf(x)->close();
                break;
            }
        }
    }
    frameOf(w)->show();
    w->show();
    frameOf(w)->raise();
    if (QMdiArea *mdi = mainhost::mdiArea())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            mdi->setActiveSubWindow(sub);
    w->activateWindow();
}

// A dialog runs its own modal loop. Any other widget is made application modal and events are
// pumped here until it is hidden or destroyed, so the caller resumes only afterwards.
void ShowModalWindow(QWidget *w)
{
    if (auto *d = qobject_cast<QDialog *>(w)) {
        d->exec();
        return;
    }
    // The window may delete itself while events run; the guard then turns null, which ends the
    // loop and skips the final close.
    QPointer<QWidget> p(w);
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    QEventLoop loop;
    QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    while (p && p->isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 100);
    if (p)
        p->close();
}

// Works in two passes: every window with edits is asked first, and closing starts only when none
// refused, so a refusal there leaves all windows open. A refused close in the second pass also
// returns false, but windows closed before it stay closed.
bool CloseLoadedForms(const QWidget *except)
{
    // Windows inside the work area count whether or not their tab is in front;
    // other windows only while they are shown.
    const auto ends = [except](QWidget *w) {
        if (!w || w == except || w->objectName() == QLatin1String("frmMain"))
            return false;
        // A frame other than the window itself means it sits in the work area.
        return frameOf(w) != w || w->isVisible();
    };
    QList<QPointer<QWidget>> forms;
    for (QWidget *w : loadedForms())
        if (ends(w))
            forms << w;
    // A window deleted during an earlier question casts to null and is passed over.
    for (const QPointer<QWidget> &w : std::as_const(forms))
        if (auto *edits = dynamic_cast<HoldsEdits *>(w.data()); edits && !edits->AskToSave())
            return false;
    for (const QPointer<QWidget> &w : std::as_const(forms)) {
        if (!w)
            continue;
        if (!frameOf(w)->close())
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}

// Closes only the first window with this name; returning at once keeps the loop off pointers the
// close may have invalidated.
void UnloadFormByName(const QString &name)
{
    for (QWidget *w : loadedForms()) {
        if (w->objectName() == name) {
            frameOf(w)->close();
            return;
        }
    }
}

void UnloadFormsByName(const QString &name)
{
    // Guarded before the first close: a close and the events after it can
    // delete another window of the list.
    QList<QPointer<QWidget>> forms;
    for (QWidget *w : loadedForms())
        forms << w;
    for (const QPointer<QWidget> &p : std::as_const(forms)) {
        if (!p || p->objectName() != name)
            continue;
        try {
            frameOf(p)->close();
        } catch (...) {
        }
        QCoreApplication::processEvents();
    }
}

// Centres on the screen when asked or when there is no main window, otherwise over the main
// window. Sizes include the window frame. A 400x300 window over a main window of 800x600 at (100,
// 50) lands at (300, 200).
void CenterForm(QWidget *w, bool onScreen, bool shadow)
{
    if (!w)
        return;
    const QSize size = w->frameGeometry().size();
    QPoint pos;
    QWidget *main = mainhost::mainWindow();
    if (onScreen || !main) {
        QScreen *s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
        const QRect g = s ? s->geometry() : QRect(0, 0, 1024, 768);
        pos = QPoint(g.x() + (g.width() - size.width()) / 2, g.y() + (g.height() - size.height()) / 2);
    } else {
        const QRect m = main->frameGeometry();
        pos = QPoint(m.x() + (m.width() - size.width()) / 2, m.y() + (m.height() - size.height()) / 2);
    }
    w->move(pos);
    if (shadow)
        AddDropShadow(w, false, 0, 0);
}

void AddDropShadow(QWidget *w, bool attach, float dx, float dy)
{
    if (!w)
        return;
    // Without a compositor the strips would be solid black over whatever lies below.
    const int strips = effects::Composited() ? 2 : 0;
    for (int type = 0; type < strips; ++type) {
        try {
            // With attach set and a main window present, the strip is constructed with the main
            // window instead of w, though setShadow still receives w.
            auto *strip = new frmDropShadow(attach && mainhost::mainWindow() ? mainhost::mainWindow() : w);
            strip->setShadowSize(6);
            strip->setShadowType(type);
            strip->setDxLeft(dx);
            strip->setDyTop(dy);
            strip->setShadow(w);
            strip->show();
        } catch (...) {
        }
    }
    w->activateWindow();
    w->setFocus();
}

void OpenFileInAppFolder(const QString &fileName)
{
    const QString folder = paths::programFolder();
    const QString path = paths::programFile(fileName);
    if (!modFiles::FileExists(path)) {
        modMessage::MsgCritical(QStringLiteral("Không tìm thấy tệp tin ") + fileName + QStringLiteral(" trong thư mục \n")
                                    + folder + QLatin1Char('.'),
                                true);
        return;
    }
    const QFileInfo fi(path);
    // Programs (the updater) are started, documents open in their viewer; both are shown normally.
    const QString suffix = fi.suffix().toLower();
    // The executable bit alone is not enough: a PDF that carries it still opens as a document.
    const bool program = fi.isExecutable()
                         && (suffix.isEmpty() || suffix == QLatin1String("sh") || suffix == QLatin1String("appimage"));
    if (program)
        QProcess::startDetached(path, {}, folder);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// Returns at once if gInXong is already true; otherwise it keeps dispatching events so that the
// code setting the flag can run.
void WaitPreviewClosed()
{
    while (!gInXong)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

// Accepts any widget inside the window, since window() climbs to the top level. Without a native
// handle yet, nothing happens.
void DragForm(QWidget *w)
{
    if (w && w->window()->windowHandle())
        w->window()->windowHandle()->startSystemMove();
}

int Max3(int a, int b, int c)
{
    // Ties fall through correctly: for 5, 5, 3 the first test fails and the second returns b,
    // which is 5.
    if (a > b && a > c)
        return a;
    return b > c ? b : c;
}

} // namespace modHethong

namespace modGlobal {

namespace {
bool keepsState(const QWidget *w)
{
    const QString n = w->objectName();
    return n.contains(QLatin1String("Grid")) || n.contains(QLatin1String("Frame"));
}

// A container that holds a grid or frame is left alone, or it would switch them off too.
bool holdsKept(const QWidget *w)
{
    for (const QWidget *c : w->findChildren<QWidget *>())
        if (!c->objectName().isEmpty() && keepsState(c))
            return true;
    return false;
}
} // namespace

// Switches the named descendants at every depth, not w itself. Grids and frames keep their state,
// but named controls inside them are still switched one by one. Unnamed widgets and those with a
// qt_ prefix are skipped.
void SetFormEnabled(QWidget *w, bool on)
{
    if (!w)
        return;
    for (QWidget *c : w->findChildren<QWidget *>()) {
        const QString n = c->objectName();
        if (n.isEmpty() || n.startsWith(QLatin1String("qt_")) || keepsState(c) || holdsKept(c))
            continue;
        try {
            c->setEnabled(on);
        } catch (...) {
        }
    }
}

} // namespace modGlobal
