// The updater CadmostelNetRenew: one window that fetches newer program files
// into the folder it lies in. It takes no arguments and starts nothing.
#include "shared/Application.h"
#include "shared/Paths.h"
#include "shared/Profile.h"
#include "shared/modNetRenew.h"
#include "updater/frmUpdate.h"

int main(int argc, char **argv)
{
    CadApplication app(argc, argv);
    loadProfile();
    frmUpdate w(paths::programFolder(), modNetRenew::UpdateFolder());
    w.exec();
    return 0;
}
