/*
 * Fills or draws the letterhead and signature block of a report and applies the stored fonts, all
 * driven by the report code. The Baocao row decides the unit lines, date, place and signers, while
 * Dinhdang rows are matched to controls by format key. A designed report has its named labels
 * filled by SetupRptHeader; otherwise the Build functions add controls at top and move top below
 * what they drew, so they are called in page order. Fonts reach only controls that already exist,
 * so ApplyDinhdang has to run after the builders. The language follows the global gTiengViet at
 * the time of each call.
 */
#include "reports/ReportHeader.h"

#include "reports/ReportBuilders.h"
#include "reports/ReportText.h"
#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/db/Recordset.h"
#include "shared/modDeclares.h"
#include "shared/modGlobal.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>

using report::Label;
using report::Report;

namespace {

// Passed by callers instead of a text or date to leave that line out. The match is exact; an empty
// free text still adds its label and takes up the row.
const QString kNo = QStringLiteral("No");

// The result may be empty, so callers test Eof before reading a field.
db::Recordset baocaoRow(const QString &maBC)
{
    return gConnection.query(QStringLiteral("SELECT * FROM Baocao WHERE MaBC = ?"), {maBC});
}

QString mottoLine1()
{
    return gTiengViet ? QStringLiteral("CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM")
                      : QStringLiteral("THE SOCIALIST REPUBLIC OF VIETNAM");
}

QString mottoLine2()
{
    return gTiengViet ? QStringLiteral("Độc lập - Tự do - Hạnh phúc")
                      : QStringLiteral("Independence - Freedom - Happiness");
}

// An empty result means no logo, and the heading builders then reserve no room for one. A path
// that is not an existing file counts as no logo.
QString logoPath()
{
    const QString path = modDeclares::ReadIni(QStringLiteral("COMPANY"), QStringLiteral("Logo"), QString()).trimmed();
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

// Date of a stored value, which may be a date or a text column.
QString dateText(const db::Value &v)
{
    // Null gives an empty text. A value that does not convert to a valid date is returned as its
    // own trimmed text, so a hand-written date still prints.
    if (v.isNull())
        return {};
    const QDate d = v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : v.toString().trimmed();
}

void applyFont(report::Control *c, const QString &font, const db::Value &size)
{
    // A Null size keeps the designed size; 0 hides the control.
    if (!size.isNull() && size.toFloat() == 0) {
        // Nothing here makes a control visible again, so a later row with the same key cannot undo
        // the hiding.
        c->visible = false;
        return;
    }
    // The type is tested before each cast. Other kinds of control have no font set here, though a
    // size of 0 hides them as well.
    if (c->type() == report::ControlType::Label) {
        auto *l = static_cast<Label *>(c);
        if (!font.isEmpty())
            l->fontName = font;
        if (!size.isNull())
            l->fontSize = size.toFloat();
    } else if (c->type() == report::ControlType::Barcode) {
        auto *b = static_cast<report::Barcode *>(c);
        if (!font.isEmpty())
            b->fontName = font;
        if (!size.isNull())
            b->fontSize = size.toFloat();
    }
}

// The heading's unit lines from the report's Baocao row.
void unitsOf(const db::Recordset &rs, QString &upper, QString &lower)
{
    const QString donvi = gTiengViet ? gDonvi : gDonviEN;
    const QString donviCQ = gTiengViet ? gDonviCQ : gDonviCQEN;
    const QString donviCT = gTiengViet ? gDonviCT : gDonviCTEN;
    // The column is looked for first because the row may come without it; its absence is treated
    // like Null.
    const db::Value tructhuoc = rs.hasField(QStringLiteral("Dvtructhuoc")) ? rs.value(QStringLiteral("Dvtructhuoc"))
                                                                           : db::Value();
    // A subordinate unit takes priority over DvCT: the organisation goes on the upper line and the
    // unit on the lower, in the case it was entered.
    if (!tructhuoc.isNull()) {
        upper = donvi.toUpper();
        lower = tructhuoc.toString();
        return;
    }
    const db::Value dvct = rs.value(QStringLiteral("DvCT"));
    // Only a stored 0 puts gDonvi on the lower line. Null or another number moves both lines one
    // level up, to gDonviCT over gDonviCQ.
    if (!dvct.isNull() && dvct.toInt() == 0) {
        upper = donviCQ.toUpper();
        lower = donvi.toUpper();
    } else {
        upper = donviCT.toUpper();
        lower = donviCQ.toUpper();
    }
}

// The signature picture stored in the row's column, under a signer's title
// label of "Detail" or "ReportFooter".
void addSignaturePicture(Report &r, const db::Recordset &rs, const QString &column, const Label &title,
                         const QString &section)
{
    // Checked before r.section(section) is dereferenced below.
    if (section != QLatin1String("Detail") && section != QLatin1String("ReportFooter"))
        return;
    if (!rs.hasField(column))
        return;
    const db::Value v = rs.value(column);
    if (v.isNull())
        return;
    report::Image *img = r.section(section)->addImage();
    // Centred under the title: a title at 5000 with width 5000 puts the picture at 5000 + (5000 -
    // 2805) / 2 = 6097.5. The 500 downwards clears the 300 high title row.
    img->left = title.left + (title.width - 2805) / 2;
    img->top = title.top + 500;
    img->width = 2805;
    img->height = 1065;
    // Bytes that Qt cannot read as a picture give a null QImage; the box is added all the same.
    img->picture = QImage::fromData(v.toByteArray());
}

} // namespace

void GetDonviBaocao(const QString &maBC, QString &upper, QString &lower)
{
    // Cleared first, so an unknown report code gives two empty lines rather than the caller's old
    // texts.
    upper.clear();
    lower.clear();
    const db::Recordset rs = baocaoRow(maBC);
    if (!rs.Eof())
        unitsOf(rs, upper, lower);
}

void SetupRptHeader(Report &r, const QString &maBC, float)
{
    try {
        db::Recordset rs = baocaoRow(maBC);
        if (rs.Eof())
            return;
        QString upper, lower;
        unitsOf(rs, upper, lower);
        const QString line1 = mottoLine1(), line2 = mottoLine2();
        // Labels are recognised by their exact name, and only in these two sections. Labels with
        // other names keep their captions.
        for (report::Section *s : {&r.reportHeader(), &r.detail()})
            for (int i = 0; i < s->count(); ++i) {
                if (s->at(i)->type() != report::ControlType::Label)
                    continue;
                auto *l = static_cast<Label *>(s->at(i));
                if (l->name == QLatin1String("lblDonviCQ"))
                    l->caption = upper;
                else if (l->name == QLatin1String("lblDonvi"))
                    l->caption = lower;
                else if (l->name == QLatin1String("lblVietNam"))
                    l->caption = line1;
                else if (l->name == QLatin1String("lblDoclap"))
                    l->caption = line2;
            }
        // A stored 0 turns off only the stored fonts; the captions above are already set by then.
        // Null counts as on.
        const db::Value use = rs.value(QStringLiteral("Use"));
        if (!use.isNull() && use.toInt() == 0)
            return;
        ApplyDinhdang(maBC, {&r.reportHeader(), &r.pageHeader(), &r.detail(), &r.reportFooter()});
    } catch (const std::exception &) {
        // The report keeps its designed fonts.
    }
}

// Restyles the controls of the given sections whose format key equals a row's MaKC. A non-empty
// key limits the work to that one style, as the course note does with its own key.
void ApplyDinhdang(const QString &maBC, std::initializer_list<report::Section *> sections, const QString &key)
{
    QString sql = QStringLiteral("SELECT MaKC, Font, SizeA FROM Dinhdang WHERE MaBC = ?");
    db::Params params{maBC};
    if (!key.isEmpty()) {
        sql += QStringLiteral(" AND MaKC = ?");
        params << key;
    }
    db::Recordset fonts = gConnection.query(sql, params);
    for (fonts.MoveFirst(); !fonts.Eof(); fonts.MoveNext()) {
        // With a key given, the caller's spelling is used for the comparison below, which is
        // case-sensitive.
        const QString rowKey = key.isEmpty() ? fonts.value(QStringLiteral("MaKC")).toString() : key;
        const QString font = fonts.value(QStringLiteral("Font")).toString().trimmed();
        const db::Value size = fonts.value(QStringLiteral("SizeA"));
        // Controls without a format key have an empty one too, so a row with an empty MaKC would
        // otherwise restyle all of them.
        if (rowKey.isEmpty())
            continue;
        for (report::Section *s : sections)
            for (int i = 0; i < s->count(); ++i)
                if (s->at(i)->formatKey == rowKey)
                    applyFont(s->at(i), font, size);
    }
}

// Erases the keys that ApplyDinhdang matches on, so it may run only after the last font pass;
// later passes would find nothing to style.
void ClearHyperlinks(Report &r)
{
    for (report::Section *s : r.sections())
        for (int i = 0; i < s->count(); ++i)
            s->at(i)->formatKey.clear();
}

// Draws two blocks side by side, units in the left half and motto in the right, each centred in
// its half. On return top is the place where the next content can start.
void BuildRptHeader(Report &r, const QString &maBC, float &top, const QString &freeText, const QString &dateText,
                    const QString &section)
{
    const float T = top;
    const float W = PrintWidthOf(r);
    QString upper, lower;
    GetDonviBaocao(maBC, upper, lower);
    QString logo = logoPath();
    const float G = logo.isEmpty() ? 0 : 700;
    const float L = profile().TieudeDonviRong ? 5200 : 5000;
    const float R = 5000;
    // With W = 11000, L = 5000 and a logo, X0 is 250, the unit text starts at XL = 950 with width
    // A = 4300, and the motto starts at XR = 5750. The logo takes its 700 out of the left block,
    // so the block as a whole stays centred.
    const float X0 = (W / 2 - L) / 2;
    const float XL = X0 + G;
    const float A = L - G;
    const float XR = W / 2 + (W / 2 - R) / 2;
    const QString arial = QStringLiteral("Arial");
    if (G != 0)
        AddRptImage(r, X0, T, 700, 700, logo, section);
    AddRptLabel(r, XL, T + 100, A, 300, upper.toUpper(), arial, false, false, false, 10, 2, 0,
                QStringLiteral("DV_CQ"), 0, 0, 0, 0, section);
    AddRptLabel(r, XR, T + 100, 5000, 300, mottoLine1(), arial, true, false, false, 10, 2, 0, QStringLiteral("QHIEU"),
                0, 0, 0, 0, section);
    AddRptLabel(r, XL, T + 400, A, 300, lower.toUpper(), arial, true, false, false, 10, 2, 0, QStringLiteral("DONVI"),
                0, 0, 0, 0, section);
    AddRptLabel(r, XR, T + 400, 5000, 300, mottoLine2(), arial, true, false, false, 10, 2, 0, QStringLiteral("CHEDO"),
                0, 0, 0, 0, section);
    // A rule 1500 long, centred under the unit text: with A = 4300 it runs from XL + 1400 to XL +
    // 2900. The motto's rule leaves 1200 free on each side of its 5000.
    AddRptLine(r, XL + (A - 1500) / 2, T + 670, XL + A - (A - 1500) / 2, T + 670, 2, 1, section);
    AddRptLine(r, XR + 1200, T + 670, XR + 3800, T + 670, 2, 1, section);
    // Without a third row the heading ends at the rules. If either text is wanted the row is
    // counted in full, 800 + 300 = 1100, even when the other side is left out.
    if (freeText == kNo && dateText == kNo) {
        top = T + 670;
        return;
    }
    if (freeText != kNo)
        AddRptLabel(r, XL, T + 800, A, 300, freeText, arial, false, false, false, 10, 2, 1, QStringLiteral("NDKHAC"),
                    0, 0, 0, 0, section);
    if (dateText != kNo)
        AddRptLabel(r, XR, T + 800, 5000, 300, GetNoiNgayky(maBC, dateText), arial, false, true, false, 10, 2, 1,
                    QStringLiteral("NGAKY"), 0, 0, 0, 0, section);
    top = T + 1100;
}

// The heading without the motto: one block centred on the print width, logo included. With W =
// 11000, L = 5200 and a logo, the block starts at 2900 and its text at 3600 with width 4500.
void BuildRptHeaderDonvi(Report &r, const QString &maBC, float &top, const QString &section)
{
    const float T = top;
    const float W = PrintWidthOf(r);
    QString upper, lower;
    GetDonviBaocao(maBC, upper, lower);
    QString logo = logoPath();
    const float G = logo.isEmpty() ? 0 : 700;
    const float L = profile().TieudeDonviRong ? 5500 : 5200;
    const float X0 = (W - L) / 2;
    const float XL = X0 + G;
    const float A = L - G;
    const QString arial = QStringLiteral("Arial");
    if (G != 0)
        AddRptImage(r, X0, T, 700, 700, logo, section);
    AddRptLabel(r, XL, T + 100, A, 400, upper.toUpper(), arial, false, false, false, 10, 2, 0,
                QStringLiteral("DV_CQ"), 0, 0, 0, 0, section);
    AddRptLabel(r, XL, T + 400, A, 400, lower.toUpper(), arial, true, false, false, 10, 2, 0, QStringLiteral("DONVI"),
                0, 0, 0, 0, section);
    AddRptLine(r, XL + (A - 1500) / 2, T + 700, XL + A - (A - 1500) / 2, T + 700, 2, 1, section);
    top = T + 700;
}

QString GetNgayky(const QString &maBC)
{
    db::Recordset rs = baocaoRow(maBC);
    if (rs.Eof())
        return {};
    // A non-zero SysDate wins over the stored Ngayky and gives today's date, so the same report
    // prints another date tomorrow. Without a Baocao row the result is empty.
    const db::Value sysDate = rs.value(QStringLiteral("SysDate"));
    if (!sysDate.isNull() && sysDate.toInt() != 0)
        return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    return dateText(rs.value(QStringLiteral("Ngayky")));
}

QString GetNoiNgayky(const QString &maBC, const QString &dateTextIn)
{
    const QString place = modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), maBC,
                                                   gTiengViet ? QStringLiteral("Noiky") : QStringLiteral("NoikyEN"));
    const QString date = gTiengViet ? FormatNgayVN(dateTextIn) : FormatNgayEN(dateTextIn);
    // Without a place the line starts with the date.
    return place.trimmed().isEmpty() ? date : place + QStringLiteral(", ") + date;
}

// Draws, from top downwards, the date line, up to two optional rows, the signers' titles, a gap
// for signing and the names, with the left signer in the left half and the right signer in the
// right. top grows by 1800 at least and by 2700 with the date and both optional rows.
void BuildRptSignature(const QString &maBC, Report &r, float &top, const QString &dateTextIn, const QString &section)
{
    const float H = PrintWidthOf(r) / 2;
    db::Recordset rs = baocaoRow(maBC);
    const bool hasRow = !rs.Eof();
    // A designer that prints in Vietnamese whatever its setting says (it set
    // gTiengViet after loading its texts) signs in Vietnamese too.
    int mode = hasRow ? rs.value(QStringLiteral("Ngonngu")).toInt() : 0;
    if (mode == 1 && gTiengViet)
        mode = 0;
    // Without a Baocao row each text is empty, yet the title and name rows are still laid out, so
    // the height stays predictable.
    auto text = [&](const char *column) {
        if (!hasRow)
            return QString();
        // A signer entered in Vietnamese only still closes an English document:
        // a name reads the same, a title is better shown than left out.
        const QString t = GetTruongVNEN(rs, QLatin1String(column), mode);
        return t.isEmpty() && mode == 1 ? GetTruongVNEN(rs, QLatin1String(column), 0) : t;
    };
    // The caller's date stands as given: GetNgayky already applies the stored
    // date, and "No" leaves the line out where the heading carries it.
    const QString &date = dateTextIn;
    const QString arial = QStringLiteral("Arial");
    if (date != kNo) {
        AddRptLabel(r, H, top, H, 300, GetNoiNgayky(maBC, date), QStringLiteral("Times New Roman"), false, true, false,
                    10, 2, 1, QStringLiteral("NGAKY"), 0, 0, 0, 0, section);
        top += 300;
    }
    // Adds a left and a right label at the current top without moving it; the caller does that.
    // Both share one key, so one Dinhdang row styles the two sides alike. With always set, empty
    // texts get a label too.
    auto row = [&](const QString &left, const QString &right, const QString &key, bool always) {
        Label *l = nullptr, *rr = nullptr;
        if (always || !left.isEmpty())
            l = AddRptLabel(r, 0, top, H, 300, left, arial, true, false, false, 10, 2, 1, key, 0, 0, 0, 0, section);
        if (always || !right.isEmpty())
            rr = AddRptLabel(r, H, top, H, 300, right, arial, true, false, false, 10, 2, 1, key, 0, 0, 0, 0, section);
        return std::make_pair(l, rr);
    };
    for (const auto &[left, right] : {std::pair{"TLLeft", "TL"}, std::pair{"TLLeft2", "TL2"}}) {
        const QString a = text(left), b = text(right);
        // A pair with no text on either side takes no height, so the titles move up by 300 for
        // each one missing.
        if (!a.isEmpty() || !b.isEmpty()) {
            row(a, b, QStringLiteral("KY_TL"), false);
            top += 300;
        }
    }
    // The title labels are kept because the signature pictures are placed relative to them. The
    // 1500 below is the space for signing, and the names start after it.
    const auto titles = row(text("CVNguoikyLeft"), text("CVNguoiky"), QStringLiteral("CVNKY"), true);
    top += 1500;
    row(text("NguoikyLeft"), text("Nguoiky"), QStringLiteral("HTNKY"), true);
    top += 300;
    if (!hasRow)
        return;
    // The pointers are nullptr when the section name is not one that AddRptLabel knows.
    if (titles.second)
        addSignaturePicture(r, rs, QStringLiteral("ChukyRight"), *titles.second, section);
    if (titles.first)
        addSignaturePicture(r, rs, QStringLiteral("ChukyLeft"), *titles.first, section);
}

// For designers that place the signer's title themselves: the title must already have its final
// left, top and width, since the picture's place is worked out from them once. Another column
// name, an unknown report code or an empty column adds nothing.
void AddChukyImage(Report &r, const QString &maBC, const QString &column, const Label &title, const QString &section)
{
    if (column != QLatin1String("ChukyLeft") && column != QLatin1String("ChukyRight"))
        return;
    const db::Recordset rs = baocaoRow(maBC);
    if (!rs.Eof())
        addSignaturePicture(r, rs, column, title, section);
}
