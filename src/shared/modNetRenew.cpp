/*
 * Downloads small files from the update folder and picks version texts and file pairs out of them
 * by plain marker search, without an XML parser. The waiting path runs from FetchSmallFile, which
 * spins a local event loop, through the UTF-8 text of FetchVersionFile to VersionOf; the
 * asynchronous path sends its own request under the same limits and hands the result to a
 * callback. A failed download becomes empty text, so callers see "no answer" rather than an
 * exception. The text is then judged by IsNewer or split by ReadFilePairs, whose result
 * ServerNameOf searches in order.
 */
#include "shared/modNetRenew.h"

#include "shared/Profile.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace modNetRenew {

namespace {
// A version file is a few hundred bytes; anything far larger is not one.
constexpr qint64 kMaxVersionFile = 1 << 20;

// The text between the first open and the first close marker; "" when either
// is missing or they come in the wrong order. end gets the position after close.
QString between(const QString &text, const QString &open, const QString &close, qsizetype *end = nullptr)
{
    const qsizetype a = text.indexOf(open);
    const qsizetype b = text.indexOf(close);
    // This also covers a missing close marker: b is then -1, below any a + open.size(). For
    // "<Version>2.2</Version>", a is 0 and b is 12, so mid(9, 3) gives "2.2".
    if (a < 0 || b < a + open.size())
        return {};
    if (end)
        *end = b + close.size();
    return text.mid(a + open.size(), b - a - open.size());
}

// The text between open and close, both searched from *from on; *from moves
// past close. When either is missing *whole becomes false.
QStringView inside(QStringView text, QStringView open, QStringView close, qsizetype *from, bool *whole)
{
    // Once one part was missing, later calls do nothing, so a caller can chain several and test
    // *whole once at the end.
    if (!*whole)
        return {};
    const qsizetype a = text.indexOf(open, *from);
    // The close marker is searched only behind the open one, so a stray close marker in front is
    // skipped; between() would give up there.
    const qsizetype b = a < 0 ? -1 : text.indexOf(close, a + open.size());
    if (b < 0) {
        *whole = false;
        return {};
    }
    *from = b + close.size();
    return text.mid(a + open.size(), b - a - open.size());
}
} // namespace

QUrl UpdateFolder()
{
    QString server = profile().UpdateServer.trimmed();
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    // The closing slash must stay: resolved() in VersionFileUrl would otherwise replace the last
    // folder name instead of adding the file name to it.
    return QUrl(server + QStringLiteral("/Images/News/sys/Cadmostel_NetRenew/"));
}

QUrl VersionFileUrl()
{
    return UpdateFolder().resolved(QUrl(QStringLiteral("CadmostelNetRenew.xml")));
}

// The count is passes, not milliseconds. Any pending event may run here, user input included, so
// callers must expect their surroundings to change.
void DelayEvents(int count)
{
    for (int i = 0; i < count; ++i)
        QCoreApplication::processEvents();
}

QString GetServerVersion()
{
    return GetServerVersion(VersionFileUrl());
}

QString GetServerVersion(const QUrl &url, int timeoutMs)
{
    const QString text = FetchVersionFile(url, timeoutMs);
    DelayEvents(100);
    return VersionOf(text);
}

void GetServerVersionAsync(QObject *context, std::function<void(const QString &)> done, const QUrl &url, int timeoutMs)
{
    if (!context)
        return;
    // Even this immediate failure is reported from the event loop, so done never runs before the
    // call has returned.
    if (!url.isValid()) {
        QTimer::singleShot(0, context, [done] { done(QString()); });
        return;
    }
    // The manager goes when the answer came or when the context goes,
    // whichever is first; an answer after the context is gone is dropped.
    auto *manager = new QNetworkAccessManager;
    const QPointer<QObject> ctx(context);
    // deleteLater only queues the deletion, so the reply can still finish after the context died;
    // the QPointer is what keeps done from being called then.
    QObject::connect(context, &QObject::destroyed, manager, &QObject::deleteLater);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = manager->get(request);
    // The transfer time-out starts again whenever bytes arrive; this timer limits the whole
    // download, so a slow trickle ends too. As a child of the reply it goes with it.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    // Exactly 1048576 bytes still pass. Going over aborts the reply, which then finishes with an
    // error and so yields "".
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxVersionFile)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, manager, [reply, manager, ctx, done] {
        // A reply without an HTTP status gives 0 here and is refused by the range test.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QString text;
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
            text = QString::fromUtf8(reply->readAll());
        // The reply is still emitting its signal, so neither object may be deleted directly here.
        reply->deleteLater();
        manager->deleteLater();
        if (ctx)
            done(VersionOf(text));
    });
    timer->start(timeoutMs);
}

QString FetchVersionFile(const QUrl &url, int timeoutMs, bool *ok)
{
    return QString::fromUtf8(FetchSmallFile(url, timeoutMs, ok));
}

// Blocks the caller but keeps events running until the reply finishes, fails or is aborted. An
// empty file and a failure both return no bytes; only *ok tells them apart.
QByteArray FetchSmallFile(const QUrl &url, int timeoutMs, bool *ok)
{
    if (ok)
        *ok = false;
    if (!url.isValid() || !QCoreApplication::instance())
        return {};
    QByteArray bytes;
    try {
        QNetworkAccessManager manager;
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setTransferTimeout(timeoutMs);
        QNetworkReply *reply = manager.get(request);
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            if (received > kMaxVersionFile)
                reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        timer.start(timeoutMs);
        // A reply that has already finished would not emit again, and the loop would never quit.
        // User input is held back during the wait, so a click cannot start other work in the
        // middle of it.
        if (!reply->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
            bytes = reply->readAll();
            if (ok)
                *ok = true;
        }
        delete reply;
    } catch (...) {
        // Takes back a true set before the exception, so ok never stands beside discarded bytes.
        if (ok)
            *ok = false;
        return {};
    }
    return bytes;
}

QString VersionOf(const QString &versionFile)
{
    return between(versionFile, QStringLiteral("<Version>"), QStringLiteral("</Version>"));
}

bool IsNewer(const QString &serverVersion, const QString &programVersion)
{
    // A malformed server text never counts as newer and never reaches the comparison; the
    // program's own version is not checked here.
    if (!version::isWellFormed(serverVersion))
        return false;
    return version::compare(serverVersion, programVersion) > 0;
}

bool IsPlainFileName(const QString &name)
{
    // ".." is refused anywhere in the name, so "a..b" fails as well.
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    return true;
}

QVector<FilePair> ReadFilePairs(const QString &versionFile, QStringList *refused)
{
    // CR LF pairs and blanks carry no meaning: dropped in one pass.
    QString text(versionFile.size(), Qt::Uninitialized);
    // The output is never longer than the input, so the buffer needs no growth and is cut to
    // length at the end.
    QChar *out = text.data();
    const QChar *in = versionFile.constData();
    const QChar *const stop = in + versionFile.size();
    for (; in != stop; ++in) {
        // Blanks inside names go too: "My File.dll" is read as "MyFile.dll".
        if (*in == QLatin1Char(' '))
            continue;
        // Only the pair is dropped; a lone CR or LF stays and later makes the name holding it fail
        // IsPlainFileName.
        if (*in == QLatin1Char('\r') && in + 1 != stop && in[1] == QLatin1Char('\n')) {
            ++in;
            continue;
        }
        *out++ = *in;
    }
    text.truncate(out - text.constData());
    // The views below point into text, so it must not change from here on.
    const QStringView all(text);
    const QStringView open1(u"<File1>");
    QVector<FilePair> pairs;
    // Each pair is read inside its own stretch of text, up to the next <File1>,
    // so a pair that lacks a part never takes the next one's, and the whole
    // text is walked once.
    for (qsizetype at = all.indexOf(open1); at >= 0;) {
        const qsizetype next = all.indexOf(open1, at + open1.size());
        const QStringView pair = all.mid(at, (next < 0 ? all.size() : next) - at);
        at = next;
        qsizetype end = 0;
        bool whole = true;
        // end carries the position from one call to the next, so <File2> counts only after
        // </File1>.
        const QStringView local = inside(pair, u"<File1>", u"</File1>", &end, &whole);
        const QStringView server = inside(pair, u"<File2>", u"</File2>", &end, &whole);
        if (!whole) {
            if (refused)
                refused->append(pair.left(80).toString());
            continue;
        }
        FilePair p{local.toString(), server.toString(), {}, -1};
        const QStringView tail = pair.mid(end);
        // Hash and size are each searched from the start of the tail, so they may come in either
        // order, and lacking one does not affect the other.
        qsizetype after = 0;
        bool found = true;
        const QStringView hash = inside(tail, u"<SHA256>", u"</SHA256>", &after, &found);
        if (found)
            p.sha256 = hash.toString().toLower();
        after = 0;
        found = true;
        const QStringView size = inside(tail, u"<Size>", u"</Size>", &after, &found);
        bool number = false;
        const qint64 n = found ? size.toLongLong(&number) : -1;
        // "+5", "-5", an empty text and a non-number leave the size at -1, meaning not given; "0"
        // is a real size.
        if (number && n >= 0 && !size.startsWith(u'+'))
            p.size = n;
        // One bad name drops the whole pair, but only the offending names are reported.
        if (IsPlainFileName(p.local) && IsPlainFileName(p.server))
            pairs.append(p);
        else if (refused)
            for (const QString &name : {p.local, p.server})
                if (!IsPlainFileName(name))
                    refused->append(name);
    }
    return pairs;
}

QString ServerNameOf(const QString &localName, const QVector<FilePair> &pairs)
{
    // The first match wins, so the order of the pairs matters. With the pair a.dll and a.bin,
    // "x/a.dll" becomes "x/a.bin"; a name that matches no pair comes back unchanged.
    for (const FilePair &p : pairs)
        if (localName.contains(p.local)) {
            QString s = localName;
            return s.replace(p.local, p.server);
        }
    return localName;
}

} // namespace modNetRenew
