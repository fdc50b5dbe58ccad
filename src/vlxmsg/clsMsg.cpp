/*
 * Asks the user for one or two texts, shows message boxes and reads numbers out of text. MyInput
 * turns the starting values into text, runs the input dialog, then collects the answers from the
 * dialog class's static members and passes the second through vlx::Val. The message functions all
 * hand their arguments and the stored caption to MBoxMod::ShowMBox, and What alone uses the
 * result.
 */
#include "vlxmsg/clsMsg.h"

#include "vlxmsg/MBox.h"
#include "vlxmsg/frmInput.h"

#include <QDate>
#include <QDateTime>
#include <QLineEdit>
#include <QLabel>

#include <stdexcept>

namespace {

// The usual text form of a value: numbers without grouping and with ".",
// dates as dd/MM/yyyy (with the time when there is one), nothing as "".
QString variantText(const QVariant &v)
{
    if (!v.isValid())
        return QString();
    // A null string is let through and becomes empty text; a null of another type, such as a null
    // date, throws.
    if (v.isNull() && v.typeId() != QMetaType::QString)
        throw std::invalid_argument("Invalid use of Null");
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3". Very large
        // values switch to an exponent, so 1e15 gives "1e+15".
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A time of exactly midnight counts as no time, so the date stands alone.
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    default:
        return v.toString();
    }
}

} // namespace

bool clsMsg::MyInput(const QString &Msg1, const QVariant &Value1, const QString &msg2,
                     const QVariant &Value2, bool Num)
{
    Q_UNUSED(Num);
    const QString text1 = variantText(Value1);
    // Value2 is converted only when there is a second prompt, so a Null there does not throw if
    // msg2 is empty.
    const QString text2 = msg2.isEmpty() ? QString() : variantText(Value2);

    frmInput dlg;
    dlg.setWindowTitle(m_caption);
    dlg.msgText->setText(Msg1);
    dlg.Text1->setText(text1);
    if (!msg2.isEmpty()) {
        dlg.Label2->setText(msg2);
        dlg.Text2->setText(text2);
    }
    dlg.arrange(!msg2.isEmpty());
    dlg.exec();

    m_retString = frmInput::lastText1;
    m_retString2 = frmInput::lastText2;
    m_retNumber = vlx::Val(m_retString2);
    return !m_retString.isEmpty();
}

void clsMsg::MsgBx(const QString &mess, MBoxButtons button, IconValue Icon, MBoxStyle Style)
{
    MBoxMod::ShowMBox(mess, Style, button, Icon, m_caption);
}

// Shows the same box as MsgBx: nothing here marks an error beyond the Icon and Style the caller
// passes.
void clsMsg::Error(const QString &mess, MBoxButtons button, IconValue Icon, MBoxStyle Style)
{
    MBoxMod::ShowMBox(mess, Style, button, Icon, m_caption);
}

void clsMsg::Warning(const QString &mess, MBoxButtons button, IconValue Icon, MBoxStyle Style)
{
    MBoxMod::ShowMBox(mess, Style, button, Icon, m_caption);
}

bool clsMsg::What(const QString &mess, MBoxButtons button, IconValue Icon, MBoxStyle Style)
{
    return MBoxMod::ShowMBox(mess, Style, button, Icon, m_caption) == 0;
}

namespace vlx {

double Val(const QString &text)
{
    // Blanks go first, so digits join across them: "1 2.5" gives 12.5.
    QString s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            s.append(c);
    }
    int i = 0;
    const int n = int(s.size());
    // Reading past the end, or a character outside Latin-1, gives '\0', which ends every digit
    // loop below without a bounds check. Upper-casing lets "&h", "e" and "d" match too.
    auto at = [&](int k) { return k < n ? s.at(k).toUpper().toLatin1() : '\0'; };

    if (at(0) == '&') {
        const char kind = at(1);
        const int base = kind == 'H' ? 16 : kind == 'O' ? 8 : 0;
        if (base == 0)
            return 0;
        double v = 0;
        for (i = 2; i < n; ++i) {
            const char c = at(i);
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (base == 16 && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            // The first character that is no digit of the base ends the number: "&H1G" gives 1,
            // and so does "&O18".
            if (d < 0 || d >= base)
                break;
            v = v * base + d;
        }
        return v;
    }

    QByteArray num;
    if (at(i) == '+' || at(i) == '-')
        num.append(at(i++));
    bool digits = false;
    while (at(i) >= '0' && at(i) <= '9') {
        num.append(at(i++));
        digits = true;
    }
    if (at(i) == '.') {
        num.append(at(i++));
        while (at(i) >= '0' && at(i) <= '9') {
            num.append(at(i++));
            digits = true;
        }
    }
    // A sign or a point alone is no number and gives 0, while "-.5" has a digit and gives -0.5.
    if (!digits)
        return 0;
    if (at(i) == 'E' || at(i) == 'D') {
        QByteArray exp("e");
        int k = i + 1;
        if (at(k) == '+' || at(k) == '-')
            exp.append(at(k++));
        bool expDigits = false;
        while (at(k) >= '0' && at(k) <= '9') {
            exp.append(at(k++));
            expDigits = true;
        }
        // The exponent is joined on only if it has digits, so "3E+" gives 3. "1.5D2" is rewritten
        // as "1.5e2" and gives 150.
        if (expDigits)
            num.append(exp);
    }
    return num.toDouble(); // the C locale, whatever the process locale
}

} // namespace vlx
