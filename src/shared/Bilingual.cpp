#include "shared/Bilingual.h"

QString NoiVNEN(const QString &first, const QString &second)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + QStringLiteral("/ ") + second;
}
