#include "reports/ShowSuccess.h"

#include "reports/frmSuccess.h"
#include "shared/Globals.h"

#include <QApplication>

void ShowSuccess(const QString &text)
{
    try {
        gThamso = text;
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return; // no windows in tools that run without a screen
        frmSuccess notice(QApplication::activeWindow());
        notice.exec();
    } catch (...) {
    }
}
