/*
 * Converts constraint texts to groups of course codes and back, with Ghi leaving out the empty
 * codes and groups that Doc can return.
 */
#include "curriculum/modRangbuoc.h"

namespace modRangbuoc {

Rangbuoc Doc(const QString &text)
{
    Rangbuoc groups;
    QString s = text;
    for (;;) {
        const int close = s.indexOf(QLatin1Char(')'));
        if (close < 0)
            break;
        // For ('0101''0102') close is 13; dropping the quotes leaves 01010102, cut at 0 and 4.
        QString codes = s.mid(1, close - 1);
        codes.remove(QLatin1Char('\''));
        Nhom g;
        for (int i = 0; i < codes.size(); i += 4)
            g << codes.mid(i, 4);
        groups << g;
        s = s.mid(close + 1);
    }
    return groups;
}

QVariant Ghi(const Rangbuoc &groups)
{
    QString text;
    for (const Nhom &g : groups) {
        QString body;
        for (const QString &code : g)
            if (!code.isEmpty())
                body += QLatin1Char('\'') + code + QLatin1Char('\'');
        if (!body.isEmpty())
            text += QLatin1Char('(') + body + QLatin1Char(')');
    }
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace modRangbuoc
