/*
 * Builds a sample student grid, collects the label texts of a report and gives each print test a
 * clean start. classGrid fills a sheet from "|"-separated lines, and captionsOf runs a report and
 * walks its pages. GridPrintTest empties the local print tables and the titles before a test and
 * resets the grid, parameter and user globals after it.
 */
#include "GridFixture.h"

#include "reports/GridPrint.h"
#include "reports/Layout.h"
#include "shared/Globals.h"

namespace reporttest {

std::unique_ptr<bmSheet> classGrid(const QStringList &students)
{
    auto g = std::make_unique<bmSheet>();
    g->AddColumn(QStringLiteral("tt"), QStringLiteral("Stt"), bmSheet::AlignCenter, 35, true, bmSheet::KindFixedNumber);
    g->AddColumn(QStringLiteral("masv"), QStringLiteral("Mã SV"), bmSheet::AlignLeft, 90, true, bmSheet::KindFixedText);
    g->AddColumn(QStringLiteral("holot"), QStringLiteral("Họ lót"), bmSheet::AlignLeft, 130, true, bmSheet::KindFixedText);
    g->AddColumn(QStringLiteral("ten"), QStringLiteral("Tên"), bmSheet::AlignLeft, 60, true, bmSheet::KindFixedText);
    g->AddColumn(QStringLiteral("nu"), QStringLiteral("Nữ"), bmSheet::AlignCenter, 35, true, bmSheet::KindFixedCheck);
    g->AddColumn(QStringLiteral("lop"), QStringLiteral("Lớp"), bmSheet::AlignRight, 90, true, bmSheet::KindFixedText);
    g->AddColumn(QStringLiteral("ghichu"), QStringLiteral("Ghi chú"), bmSheet::AlignLeft, 0, false, bmSheet::KindFixedText);
    g->setRows(int(students.size()));
    for (int i = 0; i < students.size(); ++i) {
        const QStringList f = students.at(i).split(QLatin1Char('|'));
        g->setCellText(i + 1, 1, QString::number(i + 1));
        // Column 1 holds the running number, so field 0 goes to column 2 and the class, field 4,
        // to column 6.
        for (int c = 0; c < f.size(); ++c)
            g->setCellText(i + 1, c + 2, f.at(c));
        // A text found nowhere else in the row, so a printed hidden column would be noticed.
        g->setCellText(i + 1, 7, QStringLiteral("ẩn %1").arg(i + 1));
    }
    return g;
}

QStringList captionsOf(report::Report &r)
{
    QStringList out;
    for (const report::Page &p : r.run())
        for (const report::PlacedControl &c : report::placedControls(p))
            if (c.control->type() == report::ControlType::Label)
                out << static_cast<const report::Label *>(c.control)->caption;
    return out;
}

void GridPrintTest::SetUp()
{
    ReportDbTest::SetUp();
    if (HasFatalFailure() || IsSkipped())
        return;
    // Reached through the print module's own connection, not through conn().
    db::Connection &local = modGridPrint::localTables();
    for (const char *t : {"Config", "Data", "DataAdd"})
        local.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    gTieude1.clear();
    gTieude2.clear();
    gTieude3.clear();
}

void GridPrintTest::TearDown()
{
    // The grid belongs to the test through a unique_ptr, so a pointer kept here would dangle.
    gGrid = nullptr;
    gThamso.clear();
    gMaUser.clear();
    gLaQuantri = false;
    ReportDbTest::TearDown();
}

} // namespace reporttest
