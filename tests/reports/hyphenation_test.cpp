// Headings break words only where the language's patterns allow: English by
// the distribution's dictionary, Vietnamese never; a word no pattern breaks
// shrinks and then ends with "…".
#include "reports/Hyphenation.h"
#include "reports/TextFit.h"
#include "shared/Globals.h"

#include <gtest/gtest.h>

using namespace report;

namespace hyphenation_test {

// The word with a hyphen at every place it may break.
QString marked(const QString &word, bool english)
{
    QString out = word;
    const QVector<int> points = hyphenPoints(word, english);
    for (auto it = points.crbegin(); it != points.crend(); ++it)
        out.insert(*it, QLatin1Char('-'));
    return out;
}

TEST(Hyphenation, WordsBreakWhereTheirLanguagesPatternsAllow)
{
    ASSERT_EQ(hyphenationError(), QString());
    struct Case {
        const char *word;
        bool english;
        const char *breaks;
    };
    const Case cases[] = {
        // The breaks that used to fall at any letter ("resu-lts", "Regi-ster", "Class-ificat-ion").
        {"results", true, "re-sults"},
        {"Register", true, "Reg-is-ter"},
        {"Classification", true, "Clas-si-fi-ca-tion"},
        {"credits", true, "cred-its"},
        // No pattern breaks them: whole.
        {"Truong", true, "Truong"},
        {"Email", true, "Email"},
        // Codes, dates, numbers and letters beyond ASCII never break.
        {"DH23KT01", true, "DH23KT01"},
        {"23/10/2004", true, "23/10/2004"},
        {"Nghiệp", true, "Nghiệp"},
        // Nothing breaks in Vietnamese.
        {"Classification", false, "Classification"},
        {"Nguyen", false, "Nguyen"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(marked(QString::fromUtf8(c.word), c.english), QString::fromUtf8(c.breaks)) << c.word << (c.english ? " en" : " vi");
}

TEST(Hyphenation, AHeadingTooLongForItsLineBreaksOnlyAtAllowedPlaces)
{
    const bool was = gTiengViet;
    struct Case {
        const char *caption;
        bool english;
        const char *wholeWord; // a word that must break at allowed places, else end with "…"
        bool breaks;
    };
    const Case cases[] = {
        {"Classification", true, "Classification", true},
        {"Final Classification", true, "Classification", true},
        {"Truongtruong", true, "Truongtruong", false},
        {"Classification", false, "Classification", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        gTiengViet = !c.english;
        Label l;
        l.caption = QString::fromUtf8(c.caption);
        l.fontSize = kMinFontSize;
        l.breakWords = true;
        l.padding = 0;
        const FontEntry &fe = fontOf(l);
        const QString word = QString::fromUtf8(c.wholeWord);
        // A line narrower than the word but wide enough for its pieces.
        const qreal room = fe.advance(word) * 0.55;
        const QStringList lines = captionLines(l, fe, room);
        QString joined;
        int at = 0; // letters of the word before the hyphen
        for (const QString &line : lines) {
            if (!line.endsWith(QLatin1Char('-'))) {
                joined += line + QLatin1Char(' ');
                at = 0;
                continue;
            }
            joined += line.chopped(1);
            at += int(line.size()) - 1;
            EXPECT_TRUE(hyphenAllowed(word, at, c.english)) << lines.join(QLatin1Char('|')).toStdString();
            EXPECT_LE(fe.advance(line), room);
        }
        if (c.breaks) {
            EXPECT_GT(lines.size(), 1);
            EXPECT_TRUE(joined.contains(word)) << lines.join(QLatin1Char('|')).toStdString();
        } else {
            EXPECT_FALSE(lines.join(QString()).contains(QLatin1Char('-'))) << lines.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(lines.join(QString()).contains(QChar(0x2026))) << lines.join(QLatin1Char('|')).toStdString();
        }
    }
    gTiengViet = was;
}

} // namespace hyphenation_test
