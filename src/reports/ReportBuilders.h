#pragma once
// Page set-up from a report's settings row and the builders that designers use
// to add labels, lines, boxes and pictures to a section by its name.
#include "reports/Report.h"

#include <QString>

// Paper, orientation and margins from the Baocao row of the report code; no
// row gives portrait A4 with the designer's margins. Sets the print width.
void SetupPage(report::Report &r, const QString &maBC);

// Adds a label to "ReportHeader", "PageHeader", "Detail" or "ReportFooter"
// (exact names) and sets it up; another name adds nothing and gives nullptr.
// Alignment 0 left, 1 right, 2 centre; vertical 0 top, 1 middle; border
// styles 0 none, 1 thin, 7 thick.
report::Label *AddRptLabel(report::Report &r, float left, float top, float width, float height,
                           const QString &caption, const QString &fontName, bool bold, bool italic,
                           bool underline, float fontSize, int alignment, int verticalAlignment,
                           const QString &formatKey, int borderLeft, int borderRight, int borderTop,
                           int borderBottom, const QString &section);
report::Label *AddLabelReportHeader(report::Report &r, float left, float top, float width, float height,
                                    const QString &caption, const QString &fontName, bool bold, bool italic,
                                    bool underline, float fontSize, int alignment, int verticalAlignment,
                                    const QString &formatKey, int borderLeft = 0, int borderRight = 0,
                                    int borderTop = 0, int borderBottom = 0);
report::Label *AddLabelPageHeader(report::Report &r, float left, float top, float width, float height,
                                  const QString &caption, const QString &fontName, bool bold, bool italic,
                                  bool underline, float fontSize, int alignment, int verticalAlignment,
                                  const QString &formatKey, int borderLeft = 0, int borderRight = 0,
                                  int borderTop = 0, int borderBottom = 0);
report::Label *AddLabelDetail(report::Report &r, float left, float top, float width, float height,
                              const QString &caption, const QString &fontName, bool bold, bool italic,
                              bool underline, float fontSize, int alignment, int verticalAlignment,
                              const QString &formatKey, int borderLeft = 0, int borderRight = 0,
                              int borderTop = 0, int borderBottom = 0);
report::Label *AddLabelReportFooter(report::Report &r, float left, float top, float width, float height,
                                    const QString &caption, const QString &fontName, bool bold, bool italic,
                                    bool underline, float fontSize, int alignment, int verticalAlignment,
                                    const QString &formatKey, int borderLeft = 0, int borderRight = 0,
                                    int borderTop = 0, int borderBottom = 0);
// Sets every property of a label; a zero width or height leaves it hidden.
void SetLabelProps(report::Label &l, float left, float top, float width, float height, const QString &caption,
                   const QString &fontName, bool bold, bool italic, bool underline, float fontSize, int alignment,
                   int verticalAlignment, const QString &formatKey, int borderLeft, int borderRight,
                   int borderTop, int borderBottom);

// Adds a line to "ReportHeader", "PageHeader", "Detail", "gFooter", "gHeader"
// or "ReportFooter"; another name adds nothing.
report::Line *AddRptLine(report::Report &r, float x1, float y1, float x2, float y2, int thickness, int lineStyle,
                         const QString &section);
report::Line *AddLineReportHeader(report::Report &r, float x1, float y1, float x2, float y2, int thickness = 1,
                                  int lineStyle = 1);
report::Line *AddLinePageHeader(report::Report &r, float x1, float y1, float x2, float y2, int thickness = 1,
                                int lineStyle = 1);
report::Line *AddLineDetail(report::Report &r, float x1, float y1, float x2, float y2, int thickness = 1,
                            int lineStyle = 1);
report::Line *AddLineGHeader(report::Report &r, float x1, float y1, float x2, float y2, int thickness = 1,
                             int lineStyle = 1);
report::Line *AddLineGFooter(report::Report &r, float x1, float y1, float x2, float y2, int thickness = 1,
                             int lineStyle = 1);
report::Line *AddLineReportFooter(report::Report &r, float x1, float y1, float x2, float y2, int thickness = 1,
                                  int lineStyle = 1);
void SetLineProps(report::Line &l, float x1, float y1, float x2, float y2, int thickness, int lineStyle);
// A box in "Detail" drawn as four lines: top, right, bottom, left.
void AddBoxDetail(report::Report &r, float x1, float y1, float x2, float y2, int thickness, int lineStyle);

// Adds a picture box to "ReportHeader", "Detail" or "gHeader" and loads the
// picture file when it exists; the path is trimmed in place. Never fails: a
// missing or unreadable file leaves the box blank.
report::Image *AddRptImage(report::Report &r, float left, float top, float width, float height, QString &path,
                           const QString &section);
report::Image *AddImageReportHeader(report::Report &r, float left, float top, float width, float height,
                                    QString &path);
report::Image *AddImageDetail(report::Report &r, float left, float top, float width, float height, QString &path);
report::Image *AddImageGHeader(report::Report &r, float left, float top, float width, float height, QString &path);

// Title labels across the page: "tde" labels of the detail span the printable
// width plus 1000 twips each side; "hs" labels follow the paper's centre.
void KeoTieudeRpt(report::Report &r);
// Title labels of the report header (tag "tde") span the width, 1000 twips
// beyond it on each side, so centred titles stay centred on the page.
void KeoTieudeRptHeader(report::Report &r, float width);
// Print width of the report as the builders use it: paper width less the side margins.
float PrintWidthOf(const report::Report &r);
