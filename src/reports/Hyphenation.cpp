/*
 * Finds the hyphenation points of English words with libhyphen. The pattern file is loaded on
 * first need and held until the program ends, and results are cached by lower-case word under a
 * mutex. A failed load leaves a null dictionary and an error text, so words simply get no points.
 */
#include "reports/Hyphenation.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <hyphen.h>

namespace report {

namespace {

struct Patterns {
    HyphenDict *dict = nullptr;
    QString error;
    Patterns()
    {
        const QByteArray path = QByteArrayLiteral(CAD_HYPHEN_EN_US);
        if (!QFile::exists(QString::fromLocal8Bit(path)))
            error = QStringLiteral("no English hyphenation patterns at %1").arg(QString::fromLocal8Bit(path));
        else if (!(dict = hnj_hyphen_load(path.constData())))
            error = QStringLiteral("the English hyphenation patterns at %1 could not be read").arg(QString::fromLocal8Bit(path));
    }
    ~Patterns()
    {
        if (dict)
            hnj_hyphen_free(dict);
    }
};

Patterns &patterns()
{
    static Patterns p;
    return p;
}

} // namespace

QString hyphenationError()
{
    return patterns().error;
}

QVector<int> hyphenPoints(QStringView word, bool english)
{
    // Two letters before the hyphen and three after need at least five.
    if (!english || word.size() < 5
        || !std::all_of(word.begin(), word.end(), [](QChar ch) { return ch.unicode() < 128 && ch.isLetter(); }))
        return {};
    // The same words come again on every page: each is asked once.
    static QMutex lock;
    static QHash<QString, QVector<int>> known;
    const QMutexLocker locked(&lock);
    const QString key = word.toString().toLower();
    if (const auto it = known.constFind(key); it != known.constEnd())
        return it.value();
    QVector<int> points;
    if (HyphenDict *dict = patterns().dict) {
        const QByteArray ascii = key.toLatin1();
        // libhyphen requires a buffer five bytes longer than the word.
        QByteArray hyphens(ascii.size() + 5, '\0');
        char **rep = nullptr;
        int *pos = nullptr, *cut = nullptr;
        // An odd digit at index i - 1 allows a break after i letters: index 1 gives point 2. For
        // six letters, i stops at 3, leaving three behind the hyphen.
        if (hnj_hyphen_hyphenate3(dict, ascii.constData(), int(ascii.size()), hyphens.data(), nullptr, &rep, &pos, &cut,
                                  2, 3, 2, 3) == 0)
            for (int i = 1; i + 3 <= ascii.size(); ++i)
                if (hyphens.at(i - 1) & 1)
                    points << i;
        // The library allocates these arrays with malloc, so they are released with free, each
        // replacement string before the array holding it.
        if (rep) {
            for (int i = 0; i < ascii.size(); ++i)
                free(rep[i]);
            free(rep);
        }
        free(pos);
        free(cut);
    }
    // Emptying the cache at 65536 words bounds its memory; dropped words are just worked out
    // again.
    if (known.size() >= 65536)
        known.clear();
    known.insert(key, points);
    return points;
}

bool hyphenAllowed(QStringView word, int at, bool english)
{
    return hyphenPoints(word, english).contains(at);
}

} // namespace report
