#include "vlxmsg/cSetDfltPrinter.h"

#include <gtest/gtest.h>
#include <QPrinterInfo>

namespace {

TEST(DefaultPrinter, RecordsAndRefuses)
{
    const QString before = QPrinterInfo::defaultPrinterName();
    {
        cSetDfltPrinter p;
        EXPECT_EQ(p.InititialPrinterDevName(), before);
        EXPECT_EQ(p.CurrentPrinterDevName(), before);
        // The current name needs nothing of the system.
        EXPECT_TRUE(p.SetPrinterAsDefault(before));
        // A printer the system does not know is refused and changes nothing.
        EXPECT_FALSE(p.SetPrinterAsDefault(QStringLiteral("No such printer; -d x")));
        EXPECT_FALSE(p.SetPrinterAsDefault(QString(before.isEmpty() ? QStringLiteral("x") : QString())));
        EXPECT_EQ(p.CurrentPrinterDevName(), before);
        EXPECT_TRUE(cSetDfltPrinter::libraryPrinter().isEmpty());
    }
    EXPECT_EQ(QPrinterInfo::defaultPrinterName(), before);
}

} // namespace
