#pragma once
// What the three receipt designers share: labels, lines and pictures placed
// by twips in the detail band, caption texts from the workstation settings,
// the stacking of copies down the pages, and the small texts of a receipt.
#include "reports/Report.h"
#include "reports/ShowReport.h"

#include <QDate>
#include <QString>

namespace receipts {

// A label of the detail band. tag is the caption key followed by "_L" (or
// "_U" for capitals) for a caption of the template, empty otherwise.
report::Label *ThemNhan(report::Report &r, float left, float top, float width, float height, const QString &caption,
                        const QString &tag, const QString &formatKey, const QString &fontName, bool bold, bool italic,
                        float size, int alignment);
// A line of the detail band; style 1 solid, 2 dashed.
report::Line *ThemDuong(report::Report &r, float x1, float y1, float x2, float y2, int weight, int style);
// A picture of the detail band; a blank box when the file is missing or unreadable.
report::Image *ThemAnh(report::Report &r, float left, float top, float width, float height, const QString &path);

// Every tagged label of the detail band takes its caption from the section
// of the workstation file (TCVN3, converted), in capitals for a "U" tag; a
// missing key gives an empty caption.
void applyCaptions(report::Report &r, const QString &iniSection);

// A workstation setting held in TCVN3, converted; def (Unicode) when the key is missing.
QString iniText(const QString &section, const QString &key, const QString &def = {});
// A whole-number setting; a value that is no number gives def.
qint64 iniNumber(const QString &section, const QString &key, qint64 def);

// The logo picture of the workstation settings (trimmed); empty when none.
QString logoPath();
// The signed-in account's name, printed as the cashier.
QString cashierName();
// "Ngày d tháng m năm yyyy".
QString ngayText(const QDate &d);
// The last width characters of zeros followed by the receipt number.
QString receiptNumber(const QString &soCT, int width);

// Places the copies of a receipt down the detail band: each copy is 7290
// twips high; another copy follows on the same page when it fits below the
// last one (with the bottom and top margins between them, where the cut line
// goes), else it starts startOffset below the top of the next page. The fit
// is tested by the position within the current page, so copies never overlap.
class CopyStack {
public:
    static constexpr float kPitch = 7290;
    // pageHeight: paper height less the top and bottom margins.
    CopyStack(float pageHeight, float topMargin, float bottomMargin, float startOffset);
    // Top of the copy to draw now.
    float top() const { return m_y; }
    // After a copy is drawn: moves on; returns true and sets cutY when a cut
    // line belongs below it (another copy fits on its page).
    bool next(float &cutY);

private:
    float m_h, m_top, m_bottom, m_y0, m_y;
};

// Show-routine argument helpers: texts of the tool's KEY=VALUE pairs.
bool argFlag(const report::ReportArgs &args, const QString &key, bool def);
QDate argDate(const report::ReportArgs &args, const QString &key);
qint64 argMoney(const report::ReportArgs &args, const QString &key);

} // namespace receipts
