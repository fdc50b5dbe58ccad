// The printed timetables of a generated institution, both engines, with the
// arguments the reports are shown at their fullest with (modInTKB::Samples):
// in the weekly report of each kind every class and sitting of the week is a
// cell in its day's column, level with its first period's number, as tall as
// its rows (grown with their text), overlapping no other cell, and its text is read back from the PDF;
// the term report of the busiest teacher over ten weeks has one block for each
// week a plain query finds him busy in.
#include "gen/Generator.h"
#include "testkit/TestDb.h"
#include "testkit/Tools.h"

#include "reports/Layout.h"
#include "reports/Render.h"
#include "reports/ReportText.h"
#include "timetable/PeriodGrid.h"
#include "timetableviews/print/rptTKB.h"

#include <QTemporaryDir>

using namespace modInTKB;

namespace print_generated_test {

class PrintGenerated : public testkit::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        gen::Options o;
        o.students = 300;
        o.seed = 7;
        gen::fill(conn(), o);
    }
    QTemporaryDir dir;
};

bool near(qreal a, qreal b)
{
    return std::abs(a - b) < 1;
}

TEST_P(PrintGenerated, EveryItemOfTheWeekIsACellInItsDayAndPeriod)
{
    for (const WeekOf of : allKinds()) {
        SCOPED_TRACE(kindOf(of).weeklyRoutine);
        const QVector<Sample> samples = Samples(of, false);
        ASSERT_FALSE(samples.isEmpty());
        // The busiest week, and a week holding a one-period block.
        for (const Sample &sample : samples) {
            SCOPED_TRACE(sample.label.toStdString());
            const report::ReportArgs &args = sample.args;
            const report::PreparedReport p = MakeWeeklyReport(of, args);
            const QStringList blocks = static_cast<const WeeklyTimetableReport &>(*p.report).blockCodes();
            ASSERT_FALSE(blocks.isEmpty());
            const GridStyle st = GridStyle::load(QLatin1String(kindOf(of).reportCode));
            const QDate first = modTKB::DocNgay(args.value(QStringLiteral("Tuan")));
            const Data data = Data::load(conn(), of, blocks, first, first.addDays(6));

            const QVector<report::Page> pages = report::Layout(*p.report).run();
            const QString file = dir.filePath(QStringLiteral("tkb.pdf"));
            report::exportPdf(pages, file);
            const QString text = testkit::pdfText(file).simplified();

            // Every cell label of the report with its page, and the grid's left edge.
            struct Placed {
                int page;
                QRectF rect;
            };
            QMultiHash<QString, Placed> cells;
            QVector<Placed> numbers[7];
            qreal left = -1;
            for (const report::Page &page : pages)
                for (const report::PlacedControl &pc : report::placedControls(page)) {
                    if (pc.control->type() != report::ControlType::Label)
                        continue;
                    const QString caption = static_cast<const report::Label *>(pc.control)->caption;
                    if (caption == st.buoi && left < 0)
                        left = pc.rect.left();
                    cells.insert(caption, {page.number, pc.rect});
                    bool isNumber = false;
                    const int n = caption.toInt(&isNumber);
                    if (isNumber && n >= 1 && n <= 6)
                        numbers[n] << Placed{page.number, pc.rect};
                }
            ASSERT_GE(left, 0);
            // The grid as wide as the paper prints it: an upright page narrows it a little.
            ASSERT_FALSE(numbers[1].isEmpty());
            const qreal scale = (numbers[1].first().rect.left() - left) / kBuoiRong;

            int shown = 0;
            QVector<Placed> placed;
            for (const QString &code : blocks) {
                const Week week = BuildWeek(data, code, first);
                for (const Band &band : week.bands)
                    for (const Cell &cell : band.cells) {
                        const QString caption = cell.lines.join(QLatin1Char('\n'));
                        const qreal x = left + (kBuoiRong + kTietRong + cell.day * kNgayRong) * scale;
                        // The cell in its day's column, level with its first period's number
                        // and ending with its last (rows grow with a wrapped text, never shrink).
                        bool found = false;
                        const auto level = [&](int period, const Placed &c, bool top) {
                            for (const Placed &n : numbers[period])
                                if (n.page == c.page && near(n.rect.left(), left + kBuoiRong * scale) &&
                                    near(top ? n.rect.top() : n.rect.bottom(), top ? c.rect.top() : c.rect.bottom()))
                                    return true;
                            return false;
                        };
                        for (auto it = cells.constFind(caption); it != cells.cend() && it.key() == caption && !found; ++it) {
                            const Placed &c = it.value();
                            if (!near(c.rect.left(), x) || c.rect.height() < cell.rows * st.rowHeight - 1)
                                continue;
                            found = level(cell.row + 1, c, true) && level(cell.row + cell.rows, c, false);
                            if (found)
                                placed << c;
                        }
                        EXPECT_TRUE(found) << code.toStdString() << " day " << cell.day << " row " << cell.row << ": "
                                           << caption.toStdString();
                        EXPECT_TRUE(text.contains(cell.lines.first().section(QLatin1Char(' '), 0, 0))) << caption.toStdString();
                        ++shown;
                    }
            }
            EXPECT_GT(shown, 0);
            for (int i = 0; i < placed.size(); ++i)
                for (int j = i + 1; j < placed.size(); ++j)
                    if (placed[i].page == placed[j].page) {
                        const QRectF both = placed[i].rect.intersected(placed[j].rect);
                        EXPECT_FALSE(both.width() > 1 && both.height() > 1) << "cells overlap";
                    }
        }
    }
}

TEST_P(PrintGenerated, ATeachersTermReportHasABlockPerBusyWeek)
{
    const QVector<Sample> samples = Samples(WeekOf::Teacher, true);
    ASSERT_EQ(samples.size(), 1);
    const report::ReportArgs &args = samples.first().args;
    const QString code = args.value(QStringLiteral("MaGV"));
    const QDate from = modTKB::DocNgay(args.value(QStringLiteral("Tuantu")));
    const QDate to = modTKB::DocNgay(args.value(QStringLiteral("Tuanden")));
    ASSERT_EQ(from.daysTo(to), 63);
    QVector<int> busy;
    for (int w = 0; w < 10; ++w) {
        const db::Params p{code, from.addDays(7 * w), from.addDays(7 * w + 7)};
        const db::Params p2{code, code, from.addDays(7 * w), from.addDays(7 * w + 7)};
        const int n = conn().scalar("SELECT COUNT(*) FROM TKB A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE B.MaGV = ? "
                                    "AND A.Ngay >= ? AND A.Ngay < ?",
                                    p)
                          .toInt() +
                      conn().scalar("SELECT COUNT(*) FROM Phongthi1 WHERE (MaGV1 = ? OR MaGV2 = ?) AND Ngay >= ? AND Ngay < ?", p2).toInt() +
                      conn().scalar("SELECT COUNT(*) FROM Phongthi2 WHERE (MaGV1 = ? OR MaGV2 = ?) AND Ngay >= ? AND Ngay < ?", p2).toInt();
        if (n > 0)
            busy << w + 1;
    }
    ASSERT_FALSE(busy.isEmpty());
    const report::PreparedReport r = MakeTermReport(WeekOf::Teacher, args);
    EXPECT_EQ(static_cast<const TermTimetableReport &>(*r.report).blockWeeks(), busy);
    const QVector<report::Page> pages = report::Layout(*r.report).run();
    const QString file = dir.filePath(QStringLiteral("hk.pdf"));
    report::exportPdf(pages, file);
    const QString text = testkit::pdfText(file).simplified();
    const QString word = GetNoidungBC(QStringLiteral("tuan"));
    for (int w : busy)
        EXPECT_TRUE(text.contains(word + QLatin1Char(' ') + QString::number(w))) << w;
    EXPECT_EQ(text.count(word + QLatin1Char(' ')), busy.size()) << text.toStdString();
}

} // namespace print_generated_test

using print_generated_test::PrintGenerated;
CAD_DB_TEST(PrintGenerated);
