#pragma once
// cadmostel-readcheck: reads printed reports back as a reader does, from the
// PDF alone (poppler's words with their boxes, the page sizes and the page
// pictures), and counts what a reader finds wrong on each page. Beside each
// PDF the renderer writes what it was given to lay (FILE.laid.json: the
// documents by their identities, the parts of a table printed in parts, the
// letterhead, the printable area): the check holds what prints against it,
// never the layout's own account of where things went.
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

namespace readcheck {

enum Kind {
    WrongHeading,    // a page whose marker or headings are not those of the part its rows belong to
    AboveLetterhead, // text printed above the letterhead
    OpenGrid,        // a grid whose column rules end with no closing rule
    SplitUnit,       // a document over more than one page though it fits one
    StrandedLast,    // a last page of at most two rows and the closing block that the page before had room for
    EnglishPaper,    // English on other paper or more sheets than its Vietnamese, without a reason that holds
    MixedCodes,      // codes of one column printed at more than one size
    BadHyphen,       // a word broken where its language's patterns do not allow
    KindCount
};
QString kindName(Kind k);

struct Word {
    QString text;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0; // points from the page's top left
    double height() const { return y1 - y0; }
};

// A rule read off the page's picture (points): a vertical one has x0 == x1,
// a horizontal one y0 == y1.
struct Rule {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct PdfPage {
    double width = 0, height = 0; // points
    QVector<Word> words;          // in poppler's reading order
    bool ruled = false;           // its rules were read
    QVector<Rule> verticals, horizontals;
    // Column rules whose foot no rule closes (their feet, points).
    QVector<Rule> openFeet;
};
// Reads the rules of a page picture (grey, one dot a point) into the page,
// leaving out strokes inside its words.
void readRules(const QImage &picture, PdfPage &page);

// What the renderer was given to lay (FILE.laid.json).
struct Laid {
    QString report, language; // language: "vi" or "en"
    QString turnedBecause;
    QStringList letterhead;               // the title's topmost lines
    QVector<QStringList> documents;       // identities, in order
    struct Part {
        QString marker;
        QStringList headings, values;
    };
    QVector<Part> parts;
    double printTop = 0, printBottom = 0; // the printable area's top and bottom (points)
    QJsonObject toJson() const;
    static Laid fromJson(const QJsonObject &o);
};

struct Finding {
    Kind kind;
    int page; // from 1; 0 for the whole file
    QString detail;
};

// Reads a PDF's pages: its words (pdftotext -bbox) and, with pictures, the
// page pictures (pdftoppm). Empty when read, else why not.
QString readPdf(const QString &file, QVector<PdfPage> &pages, bool pictures = true);
// Reads FILE.laid.json beside a PDF. Empty when read, else why not.
QString readLaid(const QString &pdf, Laid &laid);
QString laidPath(const QString &pdf);

// What a reader finds on the pages of one printed report.
QVector<Finding> checkReport(const QVector<PdfPage> &pages, const Laid &laid);
// An English report against its Vietnamese: paper and sheets.
QVector<Finding> checkPair(const QVector<PdfPage> &vi, const QVector<PdfPage> &en, const Laid &enLaid);

using Counts = std::array<int, KindCount>;
Counts countOf(const QVector<Finding> &findings);

} // namespace readcheck
