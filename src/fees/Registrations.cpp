// What the fees engine registers with the shared layer.
#include "fees/modHocphi.h"
#include "shared/ChangeHooks.h"

namespace {
[[maybe_unused]] const bool kFeesHooks = [] {
    changehooks::onEnrolmentsChanged([](const QString &maSV) { modHocphi::PhanboHocphiSV(maSV); });
    return true;
}();
} // namespace
