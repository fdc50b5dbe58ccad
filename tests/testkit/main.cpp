// Test runner of every area: an offscreen application, a temporary workstation
// folder for the whole run, the institution defaults and the shared state.
#include "shared/Application.h"
#include "shared/Profile.h"
#include "shared/modGlobal.h"
#include "testkit/Guard.h"
#include "testkit/Race.h"
#include "testkit/SchemaTest.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("CADMOSTEL_HOME"))
        qputenv("CADMOSTEL_HOME", home.path().toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    CadApplication app(argc, argv);
    profile() = InstitutionProfile();
    modGlobal::SetupGlobal();
    // A writer of a race case started by a test of this executable.
    if (const std::optional<int> writer = race::runWorkerIfAsked()) {
        gConnection.close();
        gLocalDB.close();
        return *writer;
    }
    testkit::installGuard();
    const int rc = RUN_ALL_TESTS();
    testkit::dropSchemaTemplates();
    gConnection.close();
    gLocalDB.close();
    return rc;
}
