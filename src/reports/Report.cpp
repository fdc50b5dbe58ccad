/*
 * Creates a report's sections, hands them out by name or in printing order, copies bound rows into
 * label captions and keeps the laid-out pages. m_owned owns the sections; the other section
 * members only point into it. run() hands the report to Layout once and then returns the stored
 * pages, so the data source must be set before the first run.
 */
#include "reports/Report.h"

#include "reports/Layout.h"
#include "reports/PaperSizes.h"

#include <algorithm>

namespace report {

Control *Section::find(const QString &controlName) const
{
    for (const auto &c : m_controls)
        if (c->name == controlName)
            return c.get();
    return nullptr;
}

// The first control of that name decides: if it is a line or an image the result is nullptr, even
// when a label of the same name follows.
Label *Section::label(const QString &controlName) const
{
    Control *c = find(controlName);
    return c && c->type() == ControlType::Label ? static_cast<Label *>(c) : nullptr;
}

float Section::contentHeight() const
{
    float h = height;
    for (const auto &c : m_controls)
        if (c->visible)
            h = std::max(h, c->bottom());
    return h;
}

// started tells the first call from later ones, so an empty set returns false straight after
// MoveFirst. Once Eof is reached, further calls no longer move the rows.
bool nextRow(db::Recordset &rows, bool &started)
{
    if (!started) {
        started = true;
        rows.MoveFirst();
    } else if (!rows.Eof()) {
        rows.MoveNext();
    }
    return !rows.Eof();
}

Report::Report()
{
    m_reportHeader = makeSection(QStringLiteral("ReportHeader"), SectionKind::ReportHeader, 0);
    m_pageHeader = makeSection(QStringLiteral("PageHeader"), SectionKind::PageHeader, 0);
    m_detail = makeSection(QStringLiteral("Detail"), SectionKind::Detail, 0);
    m_pageFooter = makeSection(QStringLiteral("PageFooter"), SectionKind::PageFooter, 0);
    m_reportFooter = makeSection(QStringLiteral("ReportFooter"), SectionKind::ReportFooter, 0);
}

Report::~Report() = default;

Label Report::defaultIdentityStyle()
{
    Label l;
    l.name = QStringLiteral("lblDocument");
    l.height = 300;
    l.fontSize = 10;
    l.bold = true;
    l.verticalAlignment = AlignMiddle;
    return l;
}

Section *Report::makeSection(const QString &name, SectionKind kind, float height)
{
    m_owned.push_back(std::make_unique<Section>(name, kind, height));
    return m_owned.back().get();
}

QSizeF Report::paperSize() const
{
    QSizeF s = pageSettings.paperSize == PageSettings::CustomPaper
                   ? QSizeF(pageSettings.paperWidth, pageSettings.paperHeight)
                   : paperSizeTwips(pageSettings.paperSize);
    return pageSettings.orientation == PageSettings::Landscape ? s.transposed() : s;
}

float Report::paperWidth() const
{
    return float(paperSize().width());
}

float Report::paperHeight() const
{
    return float(paperSize().height());
}

Section *Report::section(const QString &name) const
{
    for (const auto &s : m_owned)
        if (s->name() == name)
            return s.get();
    return nullptr;
}

Section &Report::addGroup(const QString &headerName, const QString &footerName)
{
    m_groupHeaders.push_back(makeSection(headerName, SectionKind::GroupHeader, 0));
    m_groupFooters.push_back(makeSection(footerName, SectionKind::GroupFooter, 0));
    return *m_groupHeaders.back();
}

std::vector<Section *> Report::sections() const
{
    std::vector<Section *> out{m_reportHeader, m_pageHeader};
    out.insert(out.end(), m_groupHeaders.begin(), m_groupHeaders.end());
    out.push_back(m_detail);
    // Footers go in backwards so that the innermost group closes first: groups A then B give
    // headers A, B, the detail, then footers B, A.
    out.insert(out.end(), m_groupFooters.rbegin(), m_groupFooters.rend());
    out.push_back(m_pageFooter);
    out.push_back(m_reportFooter);
    return out;
}

void Report::setDataSource(db::Recordset rows)
{
    m_rows = std::move(rows);
    m_bound = true;
    m_boundStarted = false;
}

void Report::FetchData(bool &eof)
{
    if (!m_bound) {
        // The first call reads 0 and reports a row, the second reads 1 and reports the end.
        eof = m_defaultFetches++ > 0;
        return;
    }
    eof = !nextRow(m_rows, m_boundStarted);
    if (eof)
        return;
    // Bound labels are filled in every section, headers and footers included. At the end of the
    // data this is skipped, so captions keep the last row's values.
    for (Section *s : sections())
        for (int i = 0; i < s->count(); ++i)
            if (s->at(i)->type() == ControlType::Label) {
                auto *l = static_cast<Label *>(s->at(i));
                if (!l->dataField.isEmpty())
                    l->caption = m_rows.value(l->dataField).toString();
            }
}

const QVector<Page> &Report::run()
{
    if (!m_ran) {
        m_pages = std::make_unique<QVector<Page>>(Layout(*this).run());
        // Set only after the layout has returned, so an exception leaves hasRun() false.
        m_ran = true;
    }
    return *m_pages;
}

} // namespace report
