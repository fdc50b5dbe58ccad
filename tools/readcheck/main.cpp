// cadmostel-readcheck [--verbose] FOLDER [ENGLISH_FOLDER]
// Reads every report PDF of a folder that cadmostel-render --all --out wrote
// (with the FILE.laid.json beside each) as a reader does, and counts per kind
// what it finds wrong on the pages. Given the folder of a run in Vietnamese
// and then that of the same institution in English, it holds each English
// report against its Vietnamese too. One line per report with findings (--verbose: each
// finding), then the counts; exit 0 when there are none, 1 when there are,
// 2 when a file could not be read.
#include "ReadCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QVector>
#include <cstdio>

using namespace readcheck;

namespace {

void print(const QString &text)
{
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

QString countsText(const Counts &c)
{
    QStringList parts;
    for (int k = 0; k < KindCount; ++k)
        parts << QStringLiteral("%1 %2").arg(kindName(Kind(k))).arg(c[size_t(k)]);
    return parts.join(QStringLiteral(", "));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool verbose = args.removeAll(QStringLiteral("--verbose")) > 0;
    if (args.isEmpty() || args.size() > 2) {
        print(QStringLiteral("usage: cadmostel-readcheck [--verbose] FOLDER [ENGLISH_FOLDER]"));
        return 2;
    }
    Counts total{};
    int files = 0, pages = 0, unread = 0;
    // Each folder's pages by file name, for the pairs.
    QVector<QMap<QString, QVector<PdfPage>>> byFolder(args.size());
    QVector<QMap<QString, Laid>> laidBy(args.size());
    const auto report = [&](const QString &name, const QVector<Finding> &found) {
        const Counts c = countOf(found);
        for (int k = 0; k < KindCount; ++k)
            total[size_t(k)] += c[size_t(k)];
        if (found.isEmpty())
            return;
        QStringList kinds;
        for (int k = 0; k < KindCount; ++k)
            if (c[size_t(k)])
                kinds << QStringLiteral("%1 %2").arg(kindName(Kind(k))).arg(c[size_t(k)]);
        print(QStringLiteral("%1: %2").arg(name, kinds.join(QStringLiteral(", "))));
        if (verbose)
            for (const Finding &f : found)
                print(QStringLiteral("  p%1 %2: %3").arg(f.page).arg(kindName(f.kind), f.detail));
    };
    for (int f = 0; f < args.size(); ++f) {
        const QString &folder = args.at(f);
        const QDir dir(folder);
        const QStringList pdfs = dir.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
        if (pdfs.isEmpty()) {
            print(QStringLiteral("%1: no report PDFs").arg(folder));
            ++unread;
        }
        for (const QString &name : pdfs) {
            const QString path = dir.filePath(name);
            QVector<PdfPage> read;
            Laid laid;
            QString error = readLaid(path, laid);
            if (error.isEmpty())
                error = readPdf(path, read);
            if (!error.isEmpty()) {
                print(error);
                ++unread;
                continue;
            }
            ++files;
            pages += int(read.size());
            report(QStringLiteral("%1 (%2)").arg(dir.filePath(QFileInfo(name).completeBaseName()), laid.report), checkReport(read, laid));
            // Only the pages' sizes are needed for the pairs.
            for (PdfPage &p : read) {
                p.words.clear();
                p.verticals.clear();
                p.horizontals.clear();
            }
            byFolder[f].insert(name, read);
            laidBy[f].insert(name, laid);
        }
    }
    if (args.size() == 2) {
        const auto &vi = byFolder.first();
        const auto &en = byFolder.last();
        for (auto it = en.cbegin(); it != en.cend(); ++it)
            if (vi.contains(it.key()))
                report(QStringLiteral("English against Vietnamese %1 (%2)").arg(QFileInfo(it.key()).completeBaseName(), laidBy.last()[it.key()].report),
                       checkPair(vi.value(it.key()), it.value(), laidBy.last()[it.key()]));
    }
    int all = 0;
    for (const int n : total)
        all += n;
    print(QStringLiteral("readcheck: %1 reports, %2 pages, %3 findings: %4%5")
              .arg(files)
              .arg(pages)
              .arg(all)
              .arg(countsText(total), unread ? QStringLiteral("; %1 files could not be read").arg(unread) : QString()));
    return unread ? 2 : all ? 1 : 0;
}
