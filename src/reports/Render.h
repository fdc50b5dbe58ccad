#pragma once
// Drawing laid-out pages: on any QPainter (preview, printer), and the exports
// to PDF, PNG, HTML and spreadsheet files. Failures throw std::runtime_error
// with a message for the user.
#include "reports/Layout.h"
#include "shared/FileWrite.h"

#include <QDate>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <stdexcept>

class QPainter;
class QPrinter;
class QPdfWriter;

namespace report {

// Liberation Sans / Serif stand in for Arial / Times New Roman and DejaVu Sans
// for Tahoma; fonts missing from the system are loaded from the program's
// "fonts" folder. Runs once; every renderer calls it.
void ensureReportFonts();

// The page layout (paper, orientation, no margins) of a page; printers get
// the nearest standard paper, files the exact size.
QPageLayout pageLayoutOf(const Page &page, bool exact = false);

// The height (twips) a wrapping label's caption takes in the label's width.
float captionHeight(const Label &l);
// The font size a label is drawn at: a label that does not wrap shrinks its
// text to fit its width rather than being cut.
float drawnFontSize(const Label &l);

// Paints a page; the painter's coordinates must be twips from the paper's corner.
void paintPage(QPainter &painter, const Page &page);
// What a page's painting keeps to draw at its end; one for the pages of a
// document lets them reuse its buffers.
class PageBatch;
void paintPage(QPainter &painter, const Page &page, PageBatch &batch);

// Writes pages to a PDF file as they come, so long reports need not be kept.
class PdfSink : public PageSink {
public:
    explicit PdfSink(const QString &path, const QString &title = {});
    ~PdfSink() override;
    void pageDone(Page &&page) override;
    // Ends the file; returns the number of pages written.
    int finish();

private:
    std::runtime_error writeFailure();

    QString m_path;
    // The file replaces an older one only once the whole PDF is written.
    std::unique_ptr<filewrite::Writer> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<PageBatch> m_batch;
    int m_pages = 0;
};

void exportPdf(const QVector<Page> &pages, const QString &path, const QString &title = {});
// One picture per page: the first page to path, page n to "<base>_<n>.<ext>".
// Every page replaces its old file, or none does. Returns the files written.
QStringList exportPng(const QVector<Page> &pages, const QString &path, int dpi = 150);
void exportHtml(const QVector<Page> &pages, const QString &path, const QString &title = {});
// Spreadsheet: the cells are rebuilt from the edges of the labels.
void exportXlsx(const QVector<Page> &pages, const QString &path);
// Chooses the format by the file's extension: pdf, png, html/htm, xlsx/xls.
void exportByExtension(const QVector<Page> &pages, const QString &path, const QString &title = {});

// The error an export throws when it cannot write the file.
std::runtime_error writeError(const QString &path);

// Prints every page on a printer set up for the report's paper.
void printPages(const QVector<Page> &pages, QPrinter &printer);

// Spreadsheet cells rebuilt from label edges (what exportXlsx writes); the
// cells point at labels of the pages, which must outlive the grid.
struct GridCell {
    const Label *label = nullptr;
    int row = 0, col = 0;       // 0-based, top left of the cell
    int lastRow = 0, lastCol = 0; // bottom right (equal for a single cell)
    bool merged() const { return lastRow > row || lastCol > col; }
};
struct Grid {
    QVector<float> columnWidths; // twips
    QVector<float> rowHeights;   // twips
    QVector<GridCell> cells;
    // The rows of the page header, printed once: the sheet's print titles (-1 for none).
    int titleFirst = -1, titleLast = -1;
};
Grid buildGrid(const QVector<Page> &pages);

// What a cell's text holds: a number as the reports print it (thousands
// commas, a decimal dot, no leading zero), a dd/MM/yyyy date, or plain text.
struct CellValue {
    enum Kind { Text, Number, Date } kind = Text;
    double number = 0;
    int decimals = 0;
    bool thousands = false;
    QDate date;
};
CellValue typedValue(const QString &text);

// Bar and space widths in modules of a Code 128 (set B) symbol of the text,
// starting with a bar; characters outside set B print as "?".
QVector<int> code128Modules(const QString &text);

} // namespace report
