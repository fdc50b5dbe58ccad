/*
 * Checks a progress bar control through its properties, its drawn picture and its saved state. Bar
 * supplies an initialised control 200 pixels wide, so one percent of the range is two pixels of
 * fill. Only a put of Value redraws, so the drawing tests set range, colours, style and caption
 * first and Value last, then read the text, the fill width or single pixels. The other tests count
 * change notices, expect refused puts to leave the old value, and pass properties through a
 * PropertyBag into a control that was never initialised.
 */
#include "fillbar/Fillbar.h"
#include "shared/controls/Color.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QSignalSpy>

namespace {

// A fresh control as a host places it: created, then initialised.
struct Bar {
    Fillbar f;
    Bar()
    {
        f.InitProperties();
        f.resize(200, 20);
    }
};

TEST(Fillbar, NewInstanceHasTheInitialProperties)
{
    Bar b;
    EXPECT_EQ(b.f.Max(), 100);
    EXPECT_EQ(b.f.Min(), 0);
    EXPECT_EQ(b.f.Value(), 0);
    EXPECT_EQ(b.f.FillColor(), QColor(0, 0, 255));
    EXPECT_EQ(b.f.CaptionStyle(), Fillbar::eCap_PercentOnly);
    EXPECT_EQ(b.f.BackColor(), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(b.f.BorderStyle(), Fillbar::eBor_None);
    EXPECT_EQ(b.f.Appearance(), Fillbar::eApp_3D);
    EXPECT_EQ(b.f.picture().size(), QSize(200, 20));
}

TEST(Fillbar, CaptionAndFillFollowValueAndStyle)
{
    struct Case {
        int min, max, style;
        const char *caption;
        int value;
        const char *text;
        int fill; // pixels of 200
    };
    // Text and fill are derived separately: 1 of 8 is 12.5%, printed as 13% but filled to 25
    // pixels, not 26. Limits are applied before the ratio, so with Min 10 and Max 0 the value 5
    // lies above Max and fills the bar, although the plain ratio would be one half.
    const Case cases[] = {
        {0, 8, 2, "", 1, "13%", 25},              // 12.5 goes to 13
        {0, 100, 2, "", 150, "100%", 200},        // above Max: full
        {0, 100, 2, "", -5, "0%", 0},             // below Min: empty
        {5, 5, 3, "Đang nạp", 5, "", 0},          // Max = Min: only cleared
        {5, 5, 1, "Đang nạp", 5, "", 0},
        {0, 100, 3, "", 50, "50%", 100},          // no leading space without a caption
        {0, 100, 3, "Đang nạp", 50, "Đang nạp 50%", 100},
        {0, 100, 1, "", 50, "", 100},             // caption only, none given
        {0, 100, 1, "Đang nạp", 50, "Đang nạp", 100},
        {0, 100, 0, "Đang nạp", 50, "", 100},
        {0, 100, 7, "Đang nạp", 25, "Đang nạp 25%", 50}, // any other style draws like 3
        {10, 0, 2, "", 5, "100%", 200},           // Max below Min neither fails nor reports
    };
    for (const Case &c : cases) {
        // A new control for each case, so no caption or range carries over from the case before.
        Bar b;
        b.f.setMin(c.min);
        b.f.setMax(c.max);
        b.f.setCaptionStyle(c.style);
        b.f.setCaption(QString::fromUtf8(c.caption));
        b.f.setValue(c.value);
        EXPECT_EQ(b.f.Value(), c.value) << "Value is kept as put";
        EXPECT_EQ(b.f.drawnText(), QString::fromUtf8(c.text)) << c.min << "/" << c.max << " v" << c.value;
        EXPECT_EQ(b.f.drawnFill(), c.fill) << c.min << "/" << c.max << " v" << c.value;
    }
}

TEST(Fillbar, FillOverWhiteShowsTheFillColourAndPutsDoNotRedraw)
{
    Bar b;
    b.f.setCaptionStyle(Fillbar::eCap_None);
    // Over white the mixing cancels out: XOR with white inverts the fill colour and NOT inverts it
    // back.
    b.f.setBackColor(Qt::white);
    b.f.setFillColor(QColor(0x42, 0x75, 0xC6));
    b.f.setValue(50);
    // Value 50 of 100 fills the left 100 pixels, so x = 10 lies inside the fill and x = 150
    // outside.
    EXPECT_EQ(b.f.picture().pixelColor(10, 10), QColor(0x42, 0x75, 0xC6));
    EXPECT_EQ(b.f.picture().pixelColor(150, 10), QColor(Qt::white));
    // Over another background the fill is NOT(fill XOR back).
    b.f.setBackColor(QColor(0xAA, 0xC7, 0xEF));
    const QImage before = b.f.picture();
    b.f.setMax(50);
    b.f.setFillColor(Qt::red);
    b.f.setCaption(QStringLiteral("x"));
    EXPECT_EQ(b.f.picture(), before) << "only a Value put redraws";
    b.f.setFillColor(QColor(0x42, 0x75, 0xC6));
    // Max is still 50 from the puts above, so 10 fills a fifth, 40 pixels, and x = 5 lies inside.
    b.f.setValue(10);
    // Worked per channel: 42 XOR AA is E8 and its inverse 17, 75 with C7 gives 4D, C6 with EF
    // gives D6, so the pixel is 174DD6. The mask drops the alpha byte.
    const QRgb expect = ~(qRgb(0x42, 0x75, 0xC6) ^ qRgb(0xAA, 0xC7, 0xEF)) & 0xFFFFFF;
    EXPECT_EQ(b.f.picture().pixel(5, 10) & 0xFFFFFF, expect);
}

TEST(Fillbar, PutsCheckTheirRangeAndTrimTheCaption)
{
    Bar b;
    QSignalSpy changed(&b.f, &Fillbar::propertiesChanged);
    b.f.setCaption(QStringLiteral("  Đang  nạp  "));
    // Only the ends are trimmed; the double space inside stays.
    EXPECT_EQ(b.f.caption(), QStringLiteral("Đang  nạp"));
    EXPECT_THROW(b.f.setCaptionStyle(40000), FillbarError);
    EXPECT_THROW(b.f.setBorderStyle(-40000), FillbarError);
    EXPECT_EQ(b.f.CaptionStyle(), Fillbar::eCap_PercentOnly) << "a refused put changes nothing";
    EXPECT_THROW(b.f.setAppearance(0), FillbarError);
    EXPECT_EQ(b.f.Appearance(), Fillbar::eApp_3D);
    // Max and Min are not checked against each other, so a Max below Min is accepted.
    b.f.setMax(-7);
    b.f.setMin(1000);
    EXPECT_EQ(b.f.Max(), -7);
    // One notice each for caption, Max and Min. The three refused puts gave none.
    EXPECT_EQ(changed.count(), 3);
    b.f.setValue(3);
    EXPECT_EQ(changed.count(), 3) << "Value gives no change notice";
    b.f.putEnabled(false);
    EXPECT_FALSE(b.f.Enabled());
    EXPECT_EQ(changed.count(), 4);
}

TEST(Fillbar, SavedPropertiesRoundTripAndSkipBadEntries)
{
    Bar b;
    b.f.setMax(50);
    b.f.setCaption(QStringLiteral("Đang nạp"));
    // An OLE colour holds blue in its high byte and red in its low one, so C67542 is red 42, green
    // 75, blue C6.
    b.f.setFillColor(controls::oleColor(0x00C67542));
    b.f.setValue(30);
    PropertyBag bag;
    b.f.WriteProperties(bag);
    // Values equal to their write defaults are not stored.
    EXPECT_FALSE(bag.contains(QStringLiteral("min")));
    EXPECT_FALSE(bag.contains(QStringLiteral("Value")));
    EXPECT_TRUE(bag.contains(QStringLiteral("borderstyle"))) << "0 differs from the write default 1";
    EXPECT_TRUE(bag.contains(QStringLiteral("CaptionStyle")));
    EXPECT_EQ(bag.read(QStringLiteral("FILLCOLOR")).toLongLong(), 0x00C67542);

    // Loaded without InitProperties, so every property here comes from the bag or from a read
    // default.
    Fillbar loaded;
    loaded.ReadProperties(bag);
    EXPECT_EQ(loaded.Max(), 50);
    EXPECT_EQ(loaded.Value(), 0) << "Value is never saved";
    EXPECT_EQ(loaded.caption(), QStringLiteral("Đang nạp"));
    EXPECT_EQ(loaded.BorderStyle(), Fillbar::eBor_None);
    EXPECT_EQ(loaded.CaptionStyle(), Fillbar::eCap_PercentOnly);
    EXPECT_EQ(loaded.FillColor(), QColor(0x42, 0x75, 0xC6));

    // Missing entries take the read defaults; a bad one is skipped alone.
    PropertyBag sparse;
    sparse.write(QStringLiteral("Max"), QStringLiteral("not a number"));
    sparse.write(QStringLiteral("Caption"), QStringLiteral("ok"));
    sparse.write(QStringLiteral("CaptionStyle"), 99999);
    Fillbar other;
    other.ReadProperties(sparse);
    // The unreadable Max ends as 0, not as the 100 that InitProperties gives, and the entries
    // after it are still read.
    EXPECT_EQ(other.Max(), 0);
    EXPECT_EQ(other.caption(), QStringLiteral("ok"));
    // A missing border style reads as a fixed single border, which is why a bar without one has to
    // store its 0.
    EXPECT_EQ(other.BorderStyle(), Fillbar::eBor_FixedSingle);
    EXPECT_EQ(other.CaptionStyle(), 0) << "an overflowing entry is skipped";
    EXPECT_EQ(other.Min(), 0);
}

} // namespace
