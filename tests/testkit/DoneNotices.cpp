/*
 * An application-wide event filter, in place from construction to destruction, that copies gThamso
 * at the moment a frmSuccess window shows.
 */
#include "testkit/DoneNotices.h"

#include "shared/Globals.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace testkit {

DoneNotices::DoneNotices()
{
    qApp->installEventFilter(this);
}

DoneNotices::~DoneNotices()
{
    qApp->removeEventFilter(this);
}

bool DoneNotices::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::Show && o->objectName() == QLatin1String("frmSuccess")) {
        texts << gThamso;
        // Queued so the show event finishes before the close.
        QTimer::singleShot(0, static_cast<QWidget *>(o), &QWidget::close);
    }
    return false;
}

} // namespace testkit
