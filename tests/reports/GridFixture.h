#pragma once
// A caller's grid as a list window fills it, and the local print tables
// emptied for each test.
#include "ReportFixture.h"

#include "reports/Report.h"
#include "shared/controls/bmSheet.h"

#include <memory>

namespace reporttest {

// Columns: Stt, Mã SV, Họ lót, Tên, Nữ (tick box), Lớp, Ghi chú (hidden);
// one row per student given as "code|surname|name|female|class".
std::unique_ptr<bmSheet> classGrid(const QStringList &students);
// Every page's label captions, in drawing order.
QStringList captionsOf(report::Report &r);

class GridPrintTest : public ReportDbTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace reporttest
