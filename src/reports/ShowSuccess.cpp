#include "reports/ShowSuccess.h"

#include "reports/frmSuccess.h"
#include "shared/Globals.h"

#include <QApplication>
#include <QPointer>

void ShowSuccess(const QString &text)
{
    try {
        gThamso = text;
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return; // no windows in tools that run without a screen
        QWidget *owner = QApplication::activeWindow();
        // One notice per owner window, shown again at each action: building
        // a dialog and its window every time costs more than many a save.
        // A notice still up (an action done while it waits) gets its own.
        static QPointer<frmSuccess> kept;
        // A platform that leaves the closed notice active: its owner then.
        if (kept && owner == kept)
            owner = kept->parentWidget();
        if (kept && kept->isVisible()) {
            frmSuccess notice(owner);
            notice.exec();
            return;
        }
        if (!kept || kept->parentWidget() != owner) {
            delete kept;
            kept = new frmSuccess(owner);
        }
        kept->lblSuccess->setText(text);
        kept->exec();
    } catch (...) {
    }
}
