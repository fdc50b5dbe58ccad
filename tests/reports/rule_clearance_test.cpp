// Text fitting keeps every label's text clear of the rules at its top and
// bottom. It finds them among a band's rules sorted down the band; the walk
// over every rule for every label that it replaced (a transcript band holds
// hundreds of bordered cells) is kept here as the reference, and both must
// give the same clearance for every label of every report, and for the same
// labels moved onto and just past the edges of the reach.
#include "RenderAll.h"
#include "ToolSignIn.h"
#include "rptMau.h"

#include "reports/BandFit.h"
#include "reports/modRpt.h"
#include "shared/Globals.h"
#include "testkit/Tools.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <set>

namespace {

using report::kOnLine;
using report::kRuleClear;
using report::RuleAcross;
using report::RuleClearance;

// Every rule looked at for every label, as text fitting did.
RuleClearance walkEveryRule(const std::vector<RuleAcross> &across, qreal left, qreal right, float top, float bottom)
{
    float above = -1, below = -1;
    for (const RuleAcross &r : across) {
        if (r.from >= right || r.to <= left)
            continue;
        if (r.at <= top + kOnLine && r.at >= top - kRuleClear && (above < 0 || top - r.at < above))
            above = std::max(0.0f, top - r.at);
        if (r.at >= bottom - kOnLine && r.at <= bottom + kRuleClear && (below < 0 || r.at - bottom < below))
            below = std::max(0.0f, r.at - bottom);
    }
    return {above, below};
}

// Both ways for one text; the first difference is reported with what it was about.
struct Comparison {
    qint64 labels = 0;
    QStringList differences;

    void check(const std::vector<RuleAcross> &rules, const report::RulesNear &near, qreal left, qreal right, float top,
               float bottom, const QString &what)
    {
        ++labels;
        const RuleClearance want = walkEveryRule(rules, left, right, top, bottom);
        const RuleClearance got = near.around(left, right, top, bottom);
        if ((want.above != got.above || want.below != got.below) && differences.size() < 10)
            differences << QStringLiteral("%1 at %2..%3: walk %4/%5, sorted %6/%7")
                               .arg(what)
                               .arg(top)
                               .arg(bottom)
                               .arg(want.above)
                               .arg(want.below)
                               .arg(got.above)
                               .arg(got.below);
    }
};

// Moves that put a box's sides onto the ends of the reach and just past them.
const float kMoves[] = {0, kOnLine, -kOnLine, kRuleClear, -kRuleClear, kRuleClear + kOnLine, -kRuleClear - kOnLine,
                        kRuleClear + 0.01f, -kRuleClear - 0.01f, 7.25f};

void compareBand(const report::BandContent &band, const QString &what, Comparison &out)
{
    const std::vector<RuleAcross> rules = report::rulesAcross(band);
    const report::RulesNear near(rules);
    for (size_t i = 0; i < band.controls.size(); ++i) {
        const report::Control &c = *band.controls[i];
        if (!c.visible || c.type() != report::ControlType::Label)
            continue;
        const auto &l = static_cast<const report::Label &>(c);
        const QRectF text = report::textRect(l);
        if (text.isEmpty())
            continue;
        for (const float dy : kMoves)
            out.check(rules, near, text.left(), text.right(), l.top + dy, l.top + l.height + dy,
                      QStringLiteral("%1, %2").arg(what, report::controlName(l, int(i))));
    }
}

TEST(RuleClearance, SmallBandsEdgesAndOrderMatchTheWalk)
{
    // Rules on the box's sides, at the ends of the reach and past them,
    // inside the box, touching the text's ends only, and given unsorted.
    const float top = 1000, bottom = 1300;
    const std::vector<RuleAcross> rules{
        {bottom + kRuleClear, 0, 500},        {top, 0, 500},          {top - kRuleClear, 100, 200},
        {top - kRuleClear - 0.01f, 0, 500},   {top + kOnLine, 0, 500}, {top + 0.6f, 0, 500},
        {bottom - kOnLine, 300, 301},         {bottom + 5, 400, 1000}, {bottom + 5, 0, 100},
        {bottom + 3, 1000, 2000},             {top - 4, 120, 180},     {bottom, 150, 160},
    };
    Comparison cmp;
    for (size_t n = 0; n <= rules.size(); ++n) {
        const std::vector<RuleAcross> some(rules.begin(), rules.begin() + qsizetype(n));
        const report::RulesNear near(some);
        for (const qreal left : {0.0, 100.0, 150.0, 400.0})
            for (const qreal right : {100.0, 160.0, 500.0, 1000.0})
                for (const float dy : kMoves)
                    if (left < right)
                        cmp.check(some, near, left, right, top + dy, bottom + dy, QStringLiteral("%1 rules").arg(n));
    }
    EXPECT_TRUE(cmp.differences.isEmpty()) << cmp.differences.join(QLatin1Char('\n')).toStdString();
    // The nearest rule wins: one on the box's side, whatever stands further out.
    const report::RulesNear near(rules);
    const RuleClearance c = near.around(110, 190, top, bottom);
    EXPECT_EQ(c.above, 0.0f);
    EXPECT_EQ(c.below, 0.0f);
    // Only rules over the text's width count.
    const RuleClearance right = near.around(600, 900, top, bottom);
    EXPECT_EQ(right.above, -1.0f);
    EXPECT_EQ(right.below, 5.0f);
}

TEST(RuleClearance, EveryReportsLabelsMatchTheWalk)
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    const testkit::ToolRun gen =
        testkit::runTool(QStringLiteral("cadmostel-gen"), {QStringLiteral("--home"), home, QStringLiteral("--students"),
                                                           QStringLiteral("300"), QStringLiteral("--seed"), QStringLiteral("1"),
                                                           QStringLiteral("--quiet")});
    ASSERT_EQ(gen.exitCode, 0) << gen.err.toStdString();
    db::ConnectionSettings s;
    s.database = QDir(home).filePath(QStringLiteral("Cadmostel.db"));
    ASSERT_EQ(gConnection.open(s), QString());
    ASSERT_EQ(toolfixtures::signIn(QStringLiteral("admin")), QString());
    modRpt::RegisterShowRoutines();
    registerRptMau();

    Comparison cmp;
    int reports = 0;
    renderall::Options o;
    o.out = nullptr;
    o.laidOut = [&](const QString &head, const QVector<report::Page> &pages) {
        ++reports;
        // A band printed on several pages is compared once.
        std::set<const report::BandContent *> seen;
        for (const report::Page &p : pages)
            for (const report::PlacedBand &b : p.bands)
                if (b.content && seen.insert(b.content.get()).second)
                    compareBand(*b.content, QStringLiteral("%1 %2").arg(head, b.section), cmp);
    };
    // Every report ran and was compared.
    EXPECT_EQ(renderall::run(o), 0);
    gConnection.close();
    EXPECT_GT(reports, 40);
    EXPECT_GT(cmp.labels, 10000);
    EXPECT_TRUE(cmp.differences.isEmpty()) << cmp.differences.join(QLatin1Char('\n')).toStdString();
}

} // namespace
