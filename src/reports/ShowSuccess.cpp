#include "reports/ShowSuccess.h"

#include "reports/frmSuccess.h"
#include "shared/Globals.h"

#include <QApplication>
#include <QDialog>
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
        static QPointer<frmSuccess> kept;
        // A platform that leaves the notice active: its owner then.
        if (kept && owner == kept)
            owner = kept->parentWidget();
        // A dialog often closes right after its action: its notice belongs to
        // the window it was opened from, so that it is still seen.
        while (owner && qobject_cast<QDialog *>(owner) && owner->parentWidget())
            owner = owner->parentWidget()->window();
        if (!kept || kept->parentWidget() != owner) {
            delete kept;
            kept = new frmSuccess(owner);
        }
        // A notice still up (an action done while it shows) takes the new
        // text and its 700 ms count again.
        kept->lblSuccess->setText(text);
        kept->showNotice();
    } catch (...) {
    }
}
