// The done and waiting notices by form name (pictures of windows).
#include "reports/frmSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/frmWaiting.h"

#include <QLabel>

CAD_REGISTER_FORM(frmSuccess, {}, [](const forms::Args &a) -> QWidget * {
    gThamso = a.value(QStringLiteral("text"), QStringLiteral("Lưu xong"));
    auto *w = new frmSuccess;
    // Kept on screen for the picture: the notice closes itself otherwise.
    w->setProperty("keepOpen", true);
    return w;
})

CAD_REGISTER_FORM(frmWaiting, {}, [](const forms::Args &) { return new frmWaiting; })
