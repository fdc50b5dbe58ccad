// What the fees engine registers with the layers below it: the allocation
// after enrolment changes and the receipts' show-routines.
#include "fees/PaymentLists.h"
#include "fees/modHocphi.h"
#include "fees/rptPhieuthu.h"
#include "shared/ChangeHooks.h"

namespace {
[[maybe_unused]] const bool kFeesHooks = [] {
    changehooks::onEnrolmentsChanged([](const QString &maSV) { modHocphi::PhanboHocphiSV(maSV); });
    receipts::RegisterShowRoutines();
    modHocphi::RegisterListRoutines();
    return true;
}();
} // namespace
