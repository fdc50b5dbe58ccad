/*
 * Checks how cSplitDDC turns pointer positions into a ghost rectangle and a new bar position. A
 * drag runs from mouse down through optional moves to mouse up, which drops the bar and ends the
 * drag. The first tests call these steps by hand; the last one attaches the splitters and sends
 * mouse events to the widgets instead. The splitter follows the global pointer, so the tests place
 * it with QCursor::setPos before a press or a move, and limits and ghosts are compared in screen
 * pixels.
 */
#include "Modal.h"
#include "vlxmsg/cSplitDDC.h"

#include <gtest/gtest.h>
#include <QCursor>
#include <QMainWindow>
#include <QMenuBar>

using namespace vlxtest;

namespace {

// A 400 x 300 host window with a bar.
struct Host {
    QWidget window;
    QWidget *bar;
    // The bar is 4 pixels thick, so centring it on the pointer puts its left edge 2 pixels before
    // the pointer.
    Host()
    {
        window.setGeometry(100, 80, 400, 300);
        bar = new QWidget(&window);
        bar->setGeometry(150, 0, 4, 300);
        window.show();
    }
    QPoint global(int x, int y) const { return window.mapToGlobal(QPoint(x, y)); }
};

TEST(Splitter, VerticalBarLimits)
{
    Host h;
    // Ghost rectangles are in screen coordinates, so the host's origin is added to the expected
    // offsets.
    const QPoint o = h.global(0, 0);
    cSplitDDC s;
    s.setOrientation(espVertical);
    s.setBorder(espbLeft, 50);
    s.setBorder(espbRight, 100);
    s.setSplitObject(h.bar);
    // min = 50, max = 400 - 100 = 300 in the host's pixels.
    const struct {
        // The pointer is clamped to 50..300 and the bar lands 2 pixels before it. At 120 the ghost
        // spans 118 to 122; 10 is clamped to 50, and the ghost spans 48 to 53, one pixel wider
        // than for a pointer exactly at 50.
        int x;
        int ghostLeft, ghostRight; // host pixels
        int drop;                  // the bar's new left
    } cases[] = {
        {120, 118, 122, 118}, {10, 48, 53, 48}, {50, 48, 52, 48}, {300, 298, 302, 298}, {350, 298, 303, 298},
    };
    for (const auto &c : cases) {
        QCursor::setPos(h.global(c.x, 150));
        // The coordinates passed in do not decide the outcome: -1, -1 is given, yet the ghost is
        // expected at the cursor position.
        s.SplitterMouseDown(&h.window, -1, -1);
        ASSERT_TRUE(s.isDragging());
        EXPECT_EQ(s.ghostRect(), (cSplitDDC::Rect{o.x() + c.ghostLeft, o.y(), o.x() + c.ghostRight, o.y() + 300}))
            << c.x;
        EXPECT_TRUE(s.SplitterFormMouseUp(0, 0));
        EXPECT_EQ(h.bar->x(), c.drop) << c.x;
        EXPECT_EQ(h.bar->y(), 0);
        EXPECT_FALSE(s.SplitterFormMouseUp(0, 0)); // once per drag
    }
    // The ghost follows the pointer between mouse down and mouse up.
    QCursor::setPos(h.global(100, 10));
    s.SplitterMouseDown(&h.window, 0, 0);
    QCursor::setPos(h.global(200, 10));
    s.SplitterFormMouseMove(0, 0);
    EXPECT_EQ(s.ghostRect().left, o.x() + 198);
    EXPECT_TRUE(s.SplitterFormMouseUp(0, 0));
    EXPECT_EQ(s.ghostRect(), cSplitDDC::Rect{});
}

TEST(Splitter, HorizontalBarLimitsAndBorders)
{
    Host h;
    h.bar->setGeometry(0, 100, 400, 4);
    const QPoint o = h.global(0, 0);
    cSplitDDC s;
    s.setSplitObject(h.bar);
    // This border is set only to be overwritten: the orientation call below resets left to 0.
    s.setBorder(espbLeft, 7);
    // Orientation after the split object replaces the borders.
    s.setOrientation(espHorizontal);
    EXPECT_EQ(s.Border(espbTop), 64);
    EXPECT_EQ(s.Border(espbBottom), 64);
    EXPECT_EQ(s.Border(espbLeft), 0);
    EXPECT_EQ(s.Border(espbRight), 0);
    EXPECT_EQ(h.bar->cursor().shape(), Qt::SizeVerCursor);
    // min = 64, max = 300 - 64 = 236; at exactly max the ghost is 5 wide.
    const struct {
        // At 235 the ghost is 4 high and at 236 it is 5, unlike the vertical bar, whose ghost
        // stays 4 wide at exactly its maximum of 300.
        int y, ghostTop, ghostBottom, drop;
    } cases[] = {{150, 148, 152, 148}, {236, 234, 239, 234}, {235, 233, 237, 233}, {5, 62, 67, 62}, {299, 234, 239, 234}};
    for (const auto &c : cases) {
        QCursor::setPos(h.global(20, c.y));
        s.SplitterMouseDown(&h.window, 0, 0);
        EXPECT_EQ(s.ghostRect(), (cSplitDDC::Rect{o.x(), o.y() + c.ghostTop, o.x() + 400, o.y() + c.ghostBottom})) << c.y;
        EXPECT_TRUE(s.SplitterFormMouseUp(0, 0));
        EXPECT_EQ(h.bar->y(), c.drop) << c.y;
        EXPECT_EQ(h.bar->x(), 0);
    }

    // Without a split object the borders stay; a bad border type is the caller's error.
    cSplitDDC t;
    t.setBorder(espbTop, 9);
    t.setOrientation(espHorizontal);
    EXPECT_EQ(t.Border(espbTop), 9);
    EXPECT_EQ(t.Border(espbLeft), 64);
    EXPECT_THROW(t.setBorder(ESplitBorderTypes(5), 1), std::out_of_range);
    EXPECT_THROW(t.Border(ESplitBorderTypes(0)), std::out_of_range);
    EXPECT_FALSE(t.SplitterFormMouseUp(0, 0));
}

TEST(Splitter, MainWindowLeavesOutMenuBar)
{
    QMainWindow mw;
    mw.menuBar()->addMenu(QStringLiteral("Tệp"));
    auto *central = new QWidget;
    mw.setCentralWidget(central);
    auto *bar = new QWidget(central);
    bar->setGeometry(0, 100, 50, 4);
    mw.setGeometry(50, 50, 500, 400);
    mw.show();
    cSplitDDC s;
    s.setSplitObject(bar);
    s.setOrientation(espHorizontal);
    // With no top border the limit is the lower edge of the menu bar; the pointer placed at y 1
    // lies inside the menu, so it is clamped.
    s.setBorder(espbTop, 0);
    QCursor::setPos(mw.mapToGlobal(QPoint(10, 1)));
    s.SplitterMouseDown(&mw, 0, 0);
    const int menuBottom = mw.mapToGlobal(QPoint(0, mw.menuBar()->height())).y();
    EXPECT_EQ(s.limitRect().top, menuBottom);
    EXPECT_EQ(s.ghostRect().top, menuBottom - 2);
    EXPECT_TRUE(s.SplitterFormMouseUp(0, 0));
    // The bar lies inside the central widget: it goes where the pointer was clamped.
    EXPECT_EQ(central->mapToGlobal(bar->pos()).y(), menuBottom - 2);
}

TEST(Splitter, AttachedToTwoBarsOfAWindow)
{
    Host h;
    auto *hbar = new QWidget(&h.window);
    hbar->setGeometry(0, 100, 150, 4);
    // A child created after its parent was shown stays hidden until it is shown itself.
    hbar->show();
    cSplitDDC vert, horz;
    vert.attach(&h.window, h.bar);
    horz.setOrientation(espHorizontal);
    horz.attach(&h.window, hbar);
    int vMoved = 0, hMoved = 0;
    QObject::connect(&vert, &cSplitDDC::splitMoved, [&] { ++vMoved; });
    QObject::connect(&horz, &cSplitDDC::splitMoved, [&] { ++hMoved; });

    QCursor::setPos(h.global(151, 20));
    mouse(h.bar, QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_TRUE(vert.isDragging());
    EXPECT_FALSE(horz.isDragging());
    QCursor::setPos(h.global(220, 20));
    // Move and release go to the host window here, while the second drag releases on the bar
    // itself; both must end the drag.
    mouse(&h.window, QEvent::MouseMove, Qt::LeftButton);
    EXPECT_EQ(vert.ghostRect().left, h.global(218, 0).x());
    mouse(&h.window, QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_EQ(vMoved, 1);
    EXPECT_EQ(hMoved, 0); // the other instance ignores a release that is not its own
    EXPECT_EQ(h.bar->x(), 218);

    QCursor::setPos(h.global(20, 101));
    mouse(hbar, QEvent::MouseButtonPress, Qt::LeftButton);
    QCursor::setPos(h.global(20, 180));
    mouse(hbar, QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_EQ(hMoved, 1);
    EXPECT_EQ(hbar->y(), 178);
    EXPECT_EQ(vMoved, 1);
}

} // namespace
