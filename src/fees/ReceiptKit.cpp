/*
 * Builds the detail band of a receipt from labels, lines and pictures, and supplies the settings,
 * dates and numbers printed on it. Labels are placed first with a tag naming their caption;
 * applyCaptions then walks the finished band and fills the texts in, so it must run after the last
 * tagged label is added. CopyStack holds the vertical position between copies: the caller draws at
 * top(), then calls next(). The arg helpers turn the text arguments of a show-routine into flags,
 * dates and money.
 */
#include "fees/ReceiptKit.h"

#include "fees/Money.h"
#include "reports/ReportBuilders.h"
#include "shared/Globals.h"
#include "shared/modDeclares.h"
#include "shared/modDocso.h"
#include "shared/modGlobal.h"
#include "shared/modUniAbc.h"

#include <QFileInfo>
#include <cmath>

namespace receipts {

report::Label *ThemNhan(report::Report &r, float left, float top, float width, float height, const QString &caption,
                        const QString &tag, const QString &formatKey, const QString &fontName, bool bold, bool italic,
                        float size, int alignment)
{
    report::Label *l = r.detail().addLabel();
    l->left = left;
    l->top = top;
    l->width = width;
    l->height = height;
    l->caption = caption;
    l->tag = tag;
    l->formatKey = formatKey;
    l->fontName = fontName;
    l->bold = bold;
    l->italic = italic;
    l->underline = false;
    l->fontSize = size;
    l->alignment = alignment;
    // A receipt line never grows: a text too long for it is set smaller.
    l->wordWrap = false;
    return l;
}

report::Line *ThemDuong(report::Report &r, float x1, float y1, float x2, float y2, int weight, int style)
{
    report::Line *l = r.detail().addLine();
    l->x1 = x1;
    l->y1 = y1;
    l->x2 = x2;
    l->y2 = y2;
    l->thickness = weight;
    l->lineStyle = style;
    return l;
}

report::Image *ThemAnh(report::Report &r, float left, float top, float width, float height, const QString &path)
{
    QString p = path;
    return AddImageDetail(r, left, top, width, height, p);
}

void applyCaptions(report::Report &r, const QString &iniSection)
{
    report::Section &d = r.detail();
    for (int i = 0; i < d.count(); ++i) {
        report::Control *c = d.at(i);
        if (c->tag.isEmpty() || c->type() != report::ControlType::Label)
            continue;
        auto *l = static_cast<report::Label *>(c);
        // The last two characters of the tag are the suffix, the rest is the key: "Title_U" looks
        // up "Title" and prints it in capitals.
        const QString text = iniText(iniSection, c->tag.left(c->tag.size() - 2));
        l->caption = c->tag.endsWith(QLatin1Char('U')) ? text.toUpper() : text;
    }
}

QString iniText(const QString &section, const QString &key, const QString &def)
{
    return modDeclares::ReadIniText(section, key, def, modUniAbc::Stored::TCVN3);
}

qint64 iniNumber(const QString &section, const QString &key, qint64 def)
{
    // The default goes through text as well, so a missing key is parsed back to def by the same
    // path as a stored value.
    const QString text = modDeclares::ReadIni(section, key, QString::number(def)).trimmed();
    bool ok = false;
    const double v = text.toDouble(&ok);
    // The bound keeps the cast within qint64 and the double exact to the unit. A fraction is cut
    // toward zero: "12.7" gives 12 and "-12.7" gives -12.
    return ok && std::isfinite(v) && std::fabs(v) < 1e15 ? qint64(std::trunc(v)) : def;
}

QString logoPath()
{
    const QString p = modDeclares::ReadIni(QStringLiteral("COMPANY"), QStringLiteral("Logo"), QString()).trimmed();
    return !p.isEmpty() && QFileInfo(p).isFile() ? p : QString();
}

QString cashierName()
{
    return modGlobal::GetFieldValue(QStringLiteral("Users"), QStringLiteral("MaUser"), gMaUser, QStringLiteral("Name"));
}

QString ngayText(const QDate &d)
{
    return QStringLiteral("Ngày %1 tháng %2 năm %3").arg(d.day()).arg(d.month()).arg(d.year());
}

QString receiptNumber(const QString &soCT, int width)
{
    // With width 6, "123" becomes "00000123" and is cut to "000123"; "12345678" keeps only
    // "345678". An empty number gives five zeros, one character short of the width.
    return (QString(width - 1, QLatin1Char('0')) + soCT).right(width);
}

CopyStack::CopyStack(float pageHeight, float topMargin, float bottomMargin, float startOffset)
    : m_h(pageHeight), m_top(topMargin), m_bottom(bottomMargin), m_y0(startOffset), m_y(startOffset)
{
}

bool CopyStack::next(float &cutY)
{
    // The page the copy just drawn lies on, and its position within it.
    const double page = m_h > 0 ? std::floor((double(m_y) + 0.5) / m_h) : 0;
    const double pageTop = page * m_h;
    const double end = double(m_y) + kPitch;
    // With a page of 16000, both margins 500 and no start offset, the first copy ends at 7290 and
    // 500 + 7290 + 7290 + 500 = 15580 fits: the cut goes to 7790 and the next copy to 8290. That
    // one ends at 15580, a third would not fit, so the position moves to 16000 and cutY is left
    // untouched.
    if (m_bottom + (end - pageTop) + kPitch + m_top > m_h) {
        m_y = float(pageTop + m_h + m_y0);
        return false;
    }
    cutY = float(end + m_bottom);
    m_y = float(end + m_bottom + m_top);
    return true;
}

bool argFlag(const report::ReportArgs &args, const QString &key, bool def)
{
    const QString v = args.value(key).trimmed().toLower();
    if (v.isEmpty())
        return def;
    // Other non-empty text counts as false, even where def is true.
    return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes");
}

QDate argDate(const report::ReportArgs &args, const QString &key)
{
    const QString v = args.value(key).trimmed();
    if (v.isEmpty())
        return QDate::currentDate();
    const QDate d = QDate::fromString(v, QStringLiteral("d/M/yyyy"));
    // Text that fits neither form gives an invalid date, which the caller has to check; only empty
    // text means today.
    return d.isValid() ? d : QDate::fromString(v, Qt::ISODate);
}

qint64 argMoney(const report::ReportArgs &args, const QString &key)
{
    return modGlobal::ValTien(args.value(key));
}

} // namespace receipts
