/*
 * Validates and compares dotted version strings, embeds the build's version in the binary as
 * tagged text, and hands that version out whole or as a short number. The two string functions
 * work independently: compare accepts text that isWellFormed would refuse.
 */
#include "shared/Version.h"

#include <QRegularExpression>
#include <QStringList>

// Kept in every program file that links this (see kFileVersionTag).
extern "C" [[gnu::used]] const char cadmostelFileVersion[] = "CadmostelFileVersion=" CADMOSTEL_VERSION;

namespace version {

bool isWellFormed(const QString &v)
{
    static const QRegularExpression re(QStringLiteral("^\\d{1,9}(\\.\\d{1,9}){0,3}$"));
    return re.match(v.trimmed()).hasMatch();
}

int compare(const QString &a, const QString &b)
{
    const QStringList pa = a.trimmed().split(QLatin1Char('.'));
    const QStringList pb = b.trimmed().split(QLatin1Char('.'));
    const int n = int(std::max(pa.size(), pb.size()));
    for (int i = 0; i < n; ++i) {
        // A missing or non-numeric part becomes 0, so 2.2 equals 2.2.0.
        const qint64 x = i < pa.size() ? pa.at(i).toLongLong() : 0;
        const qint64 y = i < pb.size() ? pb.at(i).toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace version

namespace modNetRenew {

QString GetExeVersion()
{
    return QString::fromLatin1(version::kProgram);
}

int GetExeVersionShort()
{
    QString s = GetExeVersion();
    s.remove(QLatin1Char('.'));
    return s.left(2).toInt();
}

} // namespace modNetRenew
