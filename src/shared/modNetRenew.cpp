#include "shared/modNetRenew.h"

#include "shared/Profile.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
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
    if (a < 0 || b < a + open.size())
        return {};
    if (end)
        *end = b + close.size();
    return text.mid(a + open.size(), b - a - open.size());
}
} // namespace

QUrl UpdateFolder()
{
    QString server = profile().UpdateServer.trimmed();
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    return QUrl(server + QStringLiteral("/Images/News/sys/Cadmostel_NetRenew/"));
}

QUrl VersionFileUrl()
{
    return UpdateFolder().resolved(QUrl(QStringLiteral("CadmostelNetRenew.xml")));
}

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

QString FetchVersionFile(const QUrl &url, int timeoutMs, bool *ok)
{
    if (ok)
        *ok = false;
    if (!url.isValid() || !QCoreApplication::instance())
        return {};
    QString text;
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
        if (!reply->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
            text = QString::fromUtf8(reply->readAll());
            if (ok)
                *ok = true;
        }
        delete reply;
    } catch (...) {
        if (ok)
            *ok = false;
        return {};
    }
    return text;
}

QString VersionOf(const QString &versionFile)
{
    return between(versionFile, QStringLiteral("<Version>"), QStringLiteral("</Version>"));
}

bool IsNewer(const QString &serverVersion, const QString &programVersion)
{
    if (!version::isWellFormed(serverVersion))
        return false;
    return version::compare(serverVersion, programVersion) > 0;
}

bool IsPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    return true;
}

QVector<FilePair> ReadFilePairs(const QString &versionFile, QStringList *refused)
{
    QString text = versionFile;
    text.remove(QStringLiteral("\r\n"));
    text.remove(QLatin1Char(' '));
    QVector<FilePair> pairs;
    while (text.contains(QStringLiteral("<File1>"))) {
        qsizetype end = -1;
        const QString local = between(text, QStringLiteral("<File1>"), QStringLiteral("</File1>"));
        const QString server = between(text, QStringLiteral("<File2>"), QStringLiteral("</File2>"), &end);
        if (end < 0)
            break;
        // A hash belongs to this pair when it comes before the next pair.
        QString sha256;
        const qsizetype next = text.indexOf(QStringLiteral("<File1>"), end);
        const qsizetype hashAt = text.indexOf(QStringLiteral("<SHA256>"), end);
        if (hashAt >= 0 && (next < 0 || hashAt < next))
            sha256 = between(text.mid(end), QStringLiteral("<SHA256>"), QStringLiteral("</SHA256>")).toLower();
        if (IsPlainFileName(local) && IsPlainFileName(server))
            pairs.append({local, server, sha256});
        else if (refused)
            for (const QString &name : {local, server})
                if (!IsPlainFileName(name))
                    refused->append(name);
        text = text.mid(end);
    }
    return pairs;
}

QString ServerNameOf(const QString &localName, const QVector<FilePair> &pairs)
{
    for (const FilePair &p : pairs)
        if (localName.contains(p.local)) {
            QString s = localName;
            return s.replace(p.local, p.server);
        }
    return localName;
}

} // namespace modNetRenew
