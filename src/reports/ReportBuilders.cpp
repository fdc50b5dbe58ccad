/*
 * Sets up a report's paper and margins from the database and places labels, lines and pictures in
 * its sections. The placing functions go through sectionOf, which maps a section name to a section
 * only if that kind of control accepts it; otherwise they add nothing and return nullptr.
 * SetupPage comes before anything that depends on the paper, since the title functions at the end
 * move labels already placed to match a page width. Controls belong to their section, and the
 * returned pointers serve for further settings.
 */
#include "reports/ReportBuilders.h"

#include "reports/PaperSizes.h"
#include "shared/Globals.h"
#include "shared/db/Recordset.h"

#include <QFileInfo>

using report::Report;

namespace {

// The name must match an accepted one exactly, case included. An accepted group name still gives
// nullptr while the report has no group section of that name.
report::Section *sectionOf(Report &r, const QString &name, std::initializer_list<const char *> accepted)
{
    for (const char *a : accepted)
        if (name == QLatin1String(a))
            return r.section(name);
    return nullptr;
}

// A setting the page set-up converts without a test must hold a value.
float requiredNumber(const db::Recordset &rs, const char *column, const QString &maBC)
{
    const db::Value v = rs.value(QLatin1String(column));
    bool ok = false;
    const float f = v.toFloat(&ok);
    // Only a null or non-numeric value is refused; a zero, such as a margin of 0, passes.
    if (v.isNull() || !ok)
        throw db::DbError(QStringLiteral("Thiết lập trang của báo cáo %1 thiếu giá trị %2.")
                              .arg(maBC, QLatin1String(column)));
    return f;
}

} // namespace

// The width left between the side margins, on the paper as turned by the orientation: the default
// 11906 less 1440 on each side leaves 9026 twips.
float PrintWidthOf(const Report &r)
{
    return r.paperWidth() - r.pageSettings.leftMargin - r.pageSettings.rightMargin;
}

void SetupPage(Report &r, const QString &maBC)
{
    const float f = report::kTwipsPerMm;
    report::PageSettings &ps = r.pageSettings;
    db::Recordset rs = gConnection.query(QStringLiteral("SELECT * FROM Baocao WHERE MaBC = ?"), {maBC});
    // Without a settings row the report gets upright paper of code 9 and keeps the margins it
    // already had.
    if (rs.Eof()) {
        ps.orientation = report::PageSettings::Portrait;
        ps.paperSize = 9;
    } else {
        ps.orientation = rs.value(QStringLiteral("Horizontal")).toInt() != 0 ? report::PageSettings::Landscape
                                                                             : report::PageSettings::Portrait;
        ps.paperSize = int(requiredNumber(rs, "MaKG", maBC));
        // Height and Width are required for a custom paper only. They describe the sheet before
        // turning, because Report::paperSize() swaps them for landscape: a sheet 210 wide and 297
        // high then prints 297 wide.
        if (ps.paperSize == report::PageSettings::CustomPaper) {
            ps.paperHeight = requiredNumber(rs, "Height", maBC) * f;
            ps.paperWidth = requiredNumber(rs, "Width", maBC) * f;
        }
        ps.leftMargin = requiredNumber(rs, "Letrai", maBC) * f;
        ps.rightMargin = requiredNumber(rs, "Lephai", maBC) * f;
        ps.topMargin = requiredNumber(rs, "Letren", maBC) * f;
        ps.bottomMargin = requiredNumber(rs, "Leduoi", maBC) * f;
    }
    // Comes last because it is worked out from the orientation, paper and margins set above.
    r.printWidth = PrintWidthOf(r);
}

// Overwrites the label's position, text, font, borders and wrapping, but leaves its name, tag,
// colours, angle and dataField alone, so those may be set before or after. The borders are passed
// left, right, top, bottom.
void SetLabelProps(report::Label &l, float left, float top, float width, float height, const QString &caption,
                   const QString &fontName, bool bold, bool italic, bool underline, float fontSize, int alignment,
                   int verticalAlignment, const QString &formatKey, int borderLeft, int borderRight,
                   int borderTop, int borderBottom)
{
    l.left = left;
    l.top = top;
    l.width = width;
    l.height = height;
    // A label with zero width or height is hidden, so it does not count in
    // Section::contentHeight(): at top 500 with height 0 it cannot stretch a section 300 high.
    l.visible = width != 0 && height != 0;
    l.wordWrap = true;
    l.caption = caption;
    l.fontName = fontName;
    l.fontSize = fontSize;
    l.bold = bold;
    l.italic = italic;
    l.underline = underline;
    l.alignment = alignment;
    l.verticalAlignment = verticalAlignment;
    l.opaque = false;
    l.borderLeft = borderLeft;
    l.borderRight = borderRight;
    l.borderTop = borderTop;
    l.borderBottom = borderBottom;
    l.formatKey = formatKey;
}

// Group sections and the page footer are not accepted here, so a caller passing a section name
// must be ready for nullptr.
report::Label *AddRptLabel(Report &r, float left, float top, float width, float height, const QString &caption,
                           const QString &fontName, bool bold, bool italic, bool underline, float fontSize,
                           int alignment, int verticalAlignment, const QString &formatKey, int borderLeft,
                           int borderRight, int borderTop, int borderBottom, const QString &section)
{
    report::Section *s = sectionOf(r, section, {"ReportHeader", "PageHeader", "Detail", "ReportFooter"});
    if (!s)
        return nullptr;
    report::Label *l = s->addLabel();
    SetLabelProps(*l, left, top, width, height, caption, fontName, bold, italic, underline, fontSize, alignment,
                  verticalAlignment, formatKey, borderLeft, borderRight, borderTop, borderBottom);
    return l;
}

// Section goes into QStringLiteral, so it must be a string literal. The four names used below are
// sections the Report constructor makes, so these functions do not return nullptr for want of a
// section.
#define CAD_LABEL_IN(Function, Section)                                                                           \
    report::Label *Function(Report &r, float left, float top, float width, float height, const QString &caption,   \
                            const QString &fontName, bool bold, bool italic, bool underline, float fontSize,       \
                            int alignment, int verticalAlignment, const QString &formatKey, int borderLeft,        \
                            int borderRight, int borderTop, int borderBottom)                                      \
    {                                                                                                              \
        return AddRptLabel(r, left, top, width, height, caption, fontName, bold, italic, underline, fontSize,      \
                           alignment, verticalAlignment, formatKey, borderLeft, borderRight, borderTop,            \
                           borderBottom, QStringLiteral(Section));                                                 \
    }
CAD_LABEL_IN(AddLabelReportHeader, "ReportHeader")
CAD_LABEL_IN(AddLabelPageHeader, "PageHeader")
CAD_LABEL_IN(AddLabelDetail, "Detail")
CAD_LABEL_IN(AddLabelReportFooter, "ReportFooter")
#undef CAD_LABEL_IN

void SetLineProps(report::Line &l, float x1, float y1, float x2, float y2, int thickness, int lineStyle)
{
    l.x1 = x1;
    l.y1 = y1;
    l.x2 = x2;
    l.y2 = y2;
    l.lineStyle = lineStyle;
    l.thickness = thickness;
}

// Unlike labels, lines may also go into the group sections.
report::Line *AddRptLine(Report &r, float x1, float y1, float x2, float y2, int thickness, int lineStyle,
                         const QString &section)
{
    report::Section *s =
        sectionOf(r, section, {"ReportHeader", "PageHeader", "Detail", "gFooter", "gHeader", "ReportFooter"});
    if (!s)
        return nullptr;
    report::Line *l = s->addLine();
    SetLineProps(*l, x1, y1, x2, y2, thickness, lineStyle);
    return l;
}

#define CAD_LINE_IN(Function, Section)                                                                            \
    report::Line *Function(Report &r, float x1, float y1, float x2, float y2, int thickness, int lineStyle)       \
    {                                                                                                              \
        return AddRptLine(r, x1, y1, x2, y2, thickness, lineStyle, QStringLiteral(Section));                       \
    }
// The gHeader and gFooter versions return nullptr until addGroup has made sections of those names,
// which are its defaults.
CAD_LINE_IN(AddLineReportHeader, "ReportHeader")
CAD_LINE_IN(AddLinePageHeader, "PageHeader")
CAD_LINE_IN(AddLineDetail, "Detail")
CAD_LINE_IN(AddLineGHeader, "gHeader")
CAD_LINE_IN(AddLineGFooter, "gFooter")
CAD_LINE_IN(AddLineReportFooter, "ReportFooter")
#undef CAD_LINE_IN

void AddBoxDetail(Report &r, float x1, float y1, float x2, float y2, int thickness, int lineStyle)
{
    // The box is four separate lines drawn round from corner (x1, y1): top, right, bottom, left
    // when x1 < x2 and y1 < y2. Each line starts where the one before ended, so the outline
    // closes.
    AddLineDetail(r, x1, y1, x2, y1, thickness, lineStyle);
    AddLineDetail(r, x2, y1, x2, y2, thickness, lineStyle);
    AddLineDetail(r, x2, y2, x1, y2, thickness, lineStyle);
    AddLineDetail(r, x1, y2, x1, y1, thickness, lineStyle);
}

report::Image *AddRptImage(Report &r, float left, float top, float width, float height, QString &path,
                           const QString &section)
{
    // Trims the caller's own string, even when the section is then refused.
    path = path.trimmed();
    report::Section *s = sectionOf(r, section, {"ReportHeader", "Detail", "gHeader"});
    if (!s)
        return nullptr;
    report::Image *img = s->addImage();
    img->left = left;
    img->top = top;
    img->width = width;
    img->height = height;
    const QFileInfo fi(path);
    // A missing file or a folder also leaves the picture null. The image control stays in the
    // section and its box still counts towards the section's height, so the layout does not depend
    // on the file.
    if (!path.isEmpty() && fi.isFile())
        img->picture.load(path); // an unreadable file leaves the picture empty
    return img;
}

report::Image *AddImageReportHeader(Report &r, float left, float top, float width, float height, QString &path)
{
    return AddRptImage(r, left, top, width, height, path, QStringLiteral("ReportHeader"));
}

report::Image *AddImageDetail(Report &r, float left, float top, float width, float height, QString &path)
{
    return AddRptImage(r, left, top, width, height, path, QStringLiteral("Detail"));
}

report::Image *AddImageGHeader(Report &r, float left, float top, float width, float height, QString &path)
{
    return AddRptImage(r, left, top, width, height, path, QStringLiteral("gHeader"));
}

// Call it after the page is set up and the detail labels are placed and tagged, and only once:
// "hs" labels move by a relative shift that a second call would add again.
void KeoTieudeRpt(Report &r)
{
    // The page as it stands now; 11909 (not A4's 11906) is the width the
    // "hs" labels were laid out for.
    const float w = PrintWidthOf(r);
    // Half the difference in paper width keeps the labels centred as before: paper 16838 wide
    // moves them right by 2464.5 twips, 11906 moves them left by 1.5.
    const float shift = float((r.paperWidth() - 11909.0f) / 2.0f);
    report::Section &s = r.detail();
    for (int i = 0; i < s.count(); ++i) {
        report::Control *c = s.at(i);
        if (c->type() != report::ControlType::Label)
            continue;
        auto *l = static_cast<report::Label *>(c);
        if (l->tag == QLatin1String("tde")) {
            // The box sticks out 1000 twips on both sides, so its middle stays at w / 2: for w =
            // 9026 it runs from -1000 to 10026, with its middle at 4513. A centred caption gains
            // room without moving.
            l->left = -1000;
            l->width = w + 2000;
        } else if (l->tag == QLatin1String("hs")) {
            l->left += shift;
        }
    }
}

// Does the same for "tde" labels of the report header, but with a width the caller chooses, and
// leaves "hs" labels where they are. Positions are set outright, so it can be repeated with a new
// width.
void KeoTieudeRptHeader(Report &r, float width)
{
    report::Section &s = r.reportHeader();
    for (int i = 0; i < s.count(); ++i) {
        report::Control *c = s.at(i);
        // The type is tested before the cast below, since other controls can carry the same tag.
        if (c->tag != QLatin1String("tde") || c->type() != report::ControlType::Label)
            continue;
        auto *l = static_cast<report::Label *>(c);
        l->left = -1000;
        l->width = width + 2000;
    }
}
