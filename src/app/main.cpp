#include "reports/modRpt.h"
#include "shared/Application.h"
#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/modGlobal.h"

#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv)
{
    CadApplication app(argc, argv);
    loadProfile();
    modGlobal::SetupGlobal();
    modRpt::RegisterShowRoutines();

    QMainWindow w;
    w.setObjectName(QStringLiteral("frmMain"));
    w.setWindowTitle(QStringLiteral("Cadmostel"));
    const QString error = modGlobal::OpenConnection();
    auto *label = new QLabel(error.isEmpty() ? gTieude : error, &w);
    label->setAlignment(Qt::AlignCenter);
    w.setCentralWidget(label);
    w.resize(1024, 700);
    w.show();
    const int rc = app.exec();
    modGlobal::UnloadAll(false);
    return rc;
}
