/*
 * Paints a cLogo onto a PictureBox and reads single pixels back from the box's surface to check
 * the gradient, the icon, the caption and when a redraw happens. The drawing object is set before
 * Draw or a colour change is expected to show on it; the box's size, font and palette are changed
 * between draws to steer the result. The font conversion is checked separately, without drawing.
 */
#include "vlxmsg/PictureBox.h"
#include "vlxmsg/cLogo.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

// Works out the expected colour at fraction f; nearbyint rounds halves to even by default, and red
// to blue at 0.01 gives 252, 0, 3.
QColor between(QColor a, QColor b, double f)
{
    auto mix = [f](int x, int y) { return int(std::nearbyint(x + f * (y - x))); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

TEST(Logo, GradientBands)
{
    PictureBox box;
    box.resize(40, 100);
    cLogo logo;
    // Colours are packed with red in the lowest byte and blue in the third.
    logo.setStartColor(0x000000FF); // red
    logo.setEndColor(0x00FF0000);   // blue
    ASSERT_NO_THROW(logo.setDrawingObject(&box));
    logo.setCaption(QString());
    logo.Draw();
    const QImage &img = box.surface();
    const QColor red(255, 0, 0), blue(0, 0, 255);
    EXPECT_EQ(img.pixelColor(20, 99), red);
    EXPECT_EQ(img.pixelColor(20, 98), red);
    // At height 100 the bottom two rows are pure start colour; the rows checked above them fit the
    // fraction (98 - y) / 100, so row 97 gives 0.01 and row 0 gives 0.98.
    EXPECT_EQ(img.pixelColor(20, 97), between(red, blue, 0.01));
    EXPECT_EQ(img.pixelColor(20, 0), between(red, blue, 0.98));

    // 600 pixels: bands of two.
    box.resize(40, 600);
    logo.Draw();
    EXPECT_EQ(box.surface().pixelColor(5, 599), red);
    EXPECT_EQ(box.surface().pixelColor(5, 596), red);
    EXPECT_EQ(box.surface().pixelColor(5, 594), between(red, blue, 2 / 600.0));
    EXPECT_EQ(box.surface().pixelColor(5, 595), box.surface().pixelColor(5, 594));

    // A height argument paints as for a box that high.
    box.surface().fill(Qt::white);
    logo.Draw(95);
    EXPECT_EQ(box.surface().pixelColor(5, 99), red);
    EXPECT_EQ(box.surface().pixelColor(5, 0), between(red, blue, 0.98));
    EXPECT_EQ(box.surface().pixelColor(5, 100), QColor(Qt::white));
}

TEST(Logo, IconCaptionAndColours)
{
    PictureBox box;
    box.resize(40, 200);
    cLogo logo;
    logo.setDrawingObject(&box);
    QList<QPixmap> list;
    for (int i = 0; i < 4; ++i) {
        QPixmap pm(16, 16);
        pm.fill(i == 3 ? Qt::green : Qt::red);
        list << pm;
    }
    logo.sethImageList(list);
    logo.setIconIndex(3);
    logo.setEndColor(0);
    logo.Draw();
    // The 16 pixel icon is centred, (40 - 16) / 2 = 12, and covers columns 12 to 27 and rows 182
    // to 197, two pixels above the bottom.
    EXPECT_EQ(box.surface().pixelColor(12, 182), QColor(Qt::green));
    EXPECT_EQ(box.surface().pixelColor(27, 197), QColor(Qt::green));
    EXPECT_EQ(box.surface().pixelColor(11, 182), QColor(Qt::black));

    // The caption runs upwards from the left edge, above the icon.
    logo.setIconIndex(0);
    QPalette pal = box.palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    box.setPalette(pal);
    box.setFont(QFont(QStringLiteral("DejaVu Sans"), 12, QFont::Bold));
    logo.setCaption(QStringLiteral("CADMOSTEL"));
    logo.Draw();
    const QImage &img = box.surface();
    // Start and end colours are both black here, so other pixels belong to the caption. If nothing
    // were drawn, top would stay at 200 and the length check would fail.
    int top = 200, bottom = -1, right = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) != QColor(Qt::black)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                right = std::max(right, x);
            }
    EXPECT_LE(bottom, 198);
    EXPECT_GT(198 - top, 60); // longer than it is wide: written upwards
    EXPECT_LT(right, 24);

    // Setting a colour to its value does not draw; another value draws at once.
    box.surface().fill(Qt::white);
    logo.setStartColor(logo.StartColor());
    EXPECT_EQ(box.surface().pixelColor(30, 199), QColor(Qt::white));
    logo.setStartColor(0x0000FF00);
    EXPECT_EQ(box.surface().pixelColor(30, 199), QColor(Qt::green));

    // The end colour starts as the button face of the moment.
    cLogo fresh;
    EXPECT_EQ(fresh.EndColor(), 0x8000000Fu);
    EXPECT_EQ(fresh.StartColor(), 0u);

    // Only a picture box can be drawn on.
    QWidget plain;
    EXPECT_THROW(logo.setDrawingObject(&plain), std::invalid_argument);
}

TEST(Logo, CaptionFont)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSize(10);
    f.setItalic(true);
    f.setUnderline(true);
    cLogo::LogFont lf;
    ASSERT_TRUE(cLogo::FontToLogFont(f, 96, lf));
    EXPECT_EQ(lf.height, -13); // MulDiv(10, 96, 72) = 13.33
    EXPECT_EQ(lf.weight, 400);
    EXPECT_TRUE(lf.italic);
    EXPECT_TRUE(lf.underline);
    EXPECT_FALSE(lf.strikeOut);
    EXPECT_EQ(lf.escapement, 900);
    f.setBold(true);
    f.setPointSizeF(8.5); // halves to even: 8
    ASSERT_TRUE(cLogo::FontToLogFont(f, 120, lf));
    EXPECT_EQ(lf.height, -13); // MulDiv(8, 120, 72) = 13.33
    EXPECT_EQ(lf.weight, 700);
    // A Windows LOGFONT face name has room for 32 characters including the closing null, so 31 is
    // the longest name that fits.
    f.setFamily(QString(32, QLatin1Char('A')));
    EXPECT_FALSE(cLogo::FontToLogFont(f, 96, lf));
}

} // namespace
