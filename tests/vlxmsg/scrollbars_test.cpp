#include "vlxmsg/cScrollBars.h"

#include <gtest/gtest.h>
#include <QScrollBar>

namespace {

struct Events {
    QList<QPair<char, int>> seen; // 'S' scroll / 'C' change, bar
    explicit Events(cScrollBars &sb)
    {
        QObject::connect(&sb, &cScrollBars::Scroll, [this](EFSScrollBarConstants b) { seen.append({'S', b}); });
        QObject::connect(&sb, &cScrollBars::Change, [this](EFSScrollBarConstants b) { seen.append({'C', b}); });
    }
};

TEST(ScrollBars, ValueModel)
{
    QWidget w;
    w.resize(300, 200);
    w.show();
    cScrollBars sb;
    sb.Create(&w);
    Events ev(sb);
    const auto V = efsVertical;

    sb.setLargeChange(V, 10);
    sb.setMax(V, 100);
    EXPECT_EQ(sb.Max(V), 100);
    EXPECT_EQ(sb.LargeChange(V), 10);
    sb.setLargeChange(V, 20); // keeps Max
    EXPECT_EQ(sb.Max(V), 100);
    sb.setLargeChange(V, 10);
    auto *qbar = w.findChild<QScrollBar *>(QStringLiteral("vScroll"));
    ASSERT_TRUE(qbar);
    EXPECT_EQ(qbar->maximum(), 101); // the highest position a page of 10 allows on 0..110

    // Line steps stop at Max; page steps and the thumb reach Max + 1.
    sb.setValue(V, 99);
    EXPECT_EQ(ev.seen, (QList<QPair<char, int>>{{'C', V}}));
    sb.setValue(V, 99); // same value: no event
    EXPECT_EQ(ev.seen.size(), 1);
    sb.setSmallChange(V, 5);
    qbar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(sb.Value(V), 100);
    EXPECT_EQ(qbar->value(), 100);
    qbar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(sb.Value(V), 100);
    qbar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(sb.Value(V), 101);
    qbar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(sb.Value(V), 0);
    qbar->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(sb.Value(V), 0);
    EXPECT_EQ(ev.seen.size(), 4); // 99, 100, 101, 0: each a Change
    for (const auto &e : ev.seen)
        EXPECT_EQ(e.first, 'C');

    // A thumb drag raises Scroll for each new position and no Change at its end.
    ev.seen.clear();
    qbar->setSliderDown(true);
    qbar->setSliderPosition(30);
    qbar->setSliderPosition(45);
    qbar->setSliderPosition(45);
    qbar->setSliderDown(false);
    EXPECT_EQ(ev.seen, (QList<QPair<char, int>>{{'S', V}, {'S', V}}));
    EXPECT_EQ(sb.Value(V), 45);

    // Lowering Max under the value moves it and tells so.
    ev.seen.clear();
    sb.setMax(V, 20);
    EXPECT_EQ(sb.Value(V), 21);
    EXPECT_EQ(ev.seen, (QList<QPair<char, int>>{{'C', V}}));
    sb.setMin(V, 30); // the range only: no event
    EXPECT_EQ(sb.Min(V), 30);
    EXPECT_EQ(sb.Max(V), 20 + 0); // max - page stays as it was
    EXPECT_EQ(ev.seen.size(), 1);

    // The horizontal bar has a model of its own.
    EXPECT_EQ(sb.Value(efsHorizontal), 0);
    sb.WindowProc(efsHorizontal, 1);
    EXPECT_EQ(sb.Value(efsHorizontal), 1);
    EXPECT_EQ(ev.seen.last(), (QPair<char, int>{'C', efsHorizontal}));
}

TEST(ScrollBars, VisibilityStyleAndRelease)
{
    QWidget w;
    w.resize(300, 200);
    w.show();
    {
        cScrollBars sb;
        sb.Create(&w);
        EXPECT_TRUE(sb.CanBeFlat());
        auto *h = w.findChild<QScrollBar *>(QStringLiteral("hScroll"));
        auto *v = w.findChild<QScrollBar *>(QStringLiteral("vScroll"));
        sb.setOrientation(efsoVertical);
        EXPECT_TRUE(h->isHidden());
        EXPECT_FALSE(v->isHidden());
        EXPECT_EQ(v->geometry().right(), 299);
        EXPECT_EQ(v->height(), 200);
        EXPECT_EQ(w.contentsMargins().right(), v->width()); // the bar takes its band
        EXPECT_EQ(w.contentsMargins().bottom(), 0);
        sb.setVisible(efsHorizontal, true);
        EXPECT_TRUE(sb.Visible(efsHorizontal));
        EXPECT_EQ(v->height(), 200 - h->height());
        sb.setStyle(efsFlat);
        EXPECT_EQ(sb.Style(), efsFlat);
        EXPECT_NE(v->style(), h->style()); // only the vertical bar was styled
        sb.setEnabled(efsVertical, false);
        EXPECT_FALSE(v->isEnabled());
        w.resize(400, 250);
        EXPECT_EQ(v->geometry().right(), 399);
    }
    EXPECT_TRUE(w.findChildren<QScrollBar *>().isEmpty());
    EXPECT_EQ(w.contentsMargins(), QMargins());
}

} // namespace
