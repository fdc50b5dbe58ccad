/*
 * Runs cFlatControl against real Qt widgets and compares the look it reports, the geometry it sets
 * and the pixels it paints. The text box case walks through hover, focus and the loss of both; the
 * combo case follows the popup and then a refused attachment. Look changes may arrive late, so the
 * tests keep the event loop turning until the expected state or a timeout, and the assertion after
 * the wait decides.
 */
#include "vlxmsg/cFlatControl.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QLineEdit>

namespace {

// Gives up quietly after ms, so a caller that needs the condition must check it afterwards.
void waitFor(const std::function<bool()> &done, int ms = 1000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void enter(QWidget *w)
{
    const QPoint p(3, 3);
    QEnterEvent ev(p, p, w->mapToGlobal(p));
    QCoreApplication::sendEvent(w, &ev);
}

TEST(FlatControl, TextBoxBorderFollowsHoverAndFocus)
{
    QWidget window;
    window.resize(300, 200);
    auto *text = new QLineEdit(&window);
    text->setGeometry(20, 30, 120, 24);
    auto *other = new QLineEdit(&window);
    other->setGeometry(20, 100, 120, 24);
    window.show();
    window.activateWindow();
    waitFor([&] { return window.isActiveWindow(); });
    // Focus goes elsewhere first, since a focused box is expected to be Hot and the Normal check
    // below would fail.
    other->setFocus();

    cFlatControl flat;
    flat.Attach(text);
    EXPECT_EQ(text->geometry(), QRect(22, 32, 116, 20)); // the band for the border
    EXPECT_FALSE(flat.DroppedDown());
    EXPECT_EQ(flat.look(), cFlatControl::Normal);

    // The mouse over the unfocused box draws it hot until the pointer leaves.
    QCursor::setPos(text->mapToGlobal(QPoint(5, 5)));
    enter(text);
    EXPECT_EQ(flat.look(), cFlatControl::Hot);
    // The test sends no leave event: the pointer just moves outside both boxes, and the look must
    // return to Normal while events are processed.
    QCursor::setPos(window.mapToGlobal(QPoint(250, 180)));
    waitFor([&] { return flat.look() == cFlatControl::Normal; });
    EXPECT_EQ(flat.look(), cFlatControl::Normal);

    // The border is painted around the box, in the window's pixels: flat in button face.
    const QRgb face = window.palette().color(QPalette::Button).rgb();
    const QImage normal = window.grab().toImage();
    // Columns 20 and 21 are the band left free when the box moved from x 20 to 22.
    EXPECT_EQ(normal.pixel(20, 40), face);
    EXPECT_EQ(normal.pixel(21, 40), face);

    text->setFocus();
    waitFor([&] { return text->hasFocus(); });
    EXPECT_EQ(flat.look(), cFlatControl::Hot);
    const QImage hot = window.grab().toImage();
    EXPECT_EQ(hot.pixel(20, 40), window.palette().color(QPalette::Dark).rgb());  // left: shadow
    EXPECT_EQ(hot.pixel(139, 40), window.palette().color(QPalette::Light).rgb()); // right: highlight
    other->setFocus();
    waitFor([&] { return other->hasFocus(); });
    EXPECT_EQ(flat.look(), cFlatControl::Normal);
}

TEST(FlatControl, ComboAndErrors)
{
    QWidget window;
    window.resize(300, 200);
    auto *combo = new QComboBox(&window);
    combo->addItems({QStringLiteral("Một"), QStringLiteral("Hai")});
    combo->setGeometry(10, 10, 150, 24);
    window.show();
    cFlatControl flat;
    flat.Attach(combo);
    EXPECT_EQ(combo->geometry(), QRect(10, 10, 150, 24)); // a combo is not moved
    combo->showPopup();
    waitFor([&] { return flat.DroppedDown(); });
    EXPECT_TRUE(flat.DroppedDown());
    EXPECT_EQ(flat.look(), cFlatControl::Dropped);
    combo->hidePopup();
    waitFor([&] { return !flat.DroppedDown(); });
    EXPECT_NE(flat.look(), cFlatControl::Dropped);

    QObject notAWidget;
    try {
        flat.Attach(&notAWidget);
        ADD_FAILURE() << "no error";
    } catch (const vlx::Error &e) {
        EXPECT_EQ(e.number(), 0x80040419u);
        EXPECT_EQ(e.source(), QStringLiteral("vlxMsg.cFlatControl"));
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("Incorrect control type")));
    }
    // The refused Attach also lets go of the combo, rather than keeping the earlier attachment.
    EXPECT_FALSE(flat.DroppedDown());
    EXPECT_EQ(flat.look(), 0); // nothing attached
}

} // namespace
