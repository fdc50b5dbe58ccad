#include "updater/Downloader.h"

#include "shared/FileWrite.h"
#include "updater/modUpdate.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

Downloader::Downloader(QObject *parent) : QObject(parent), m_net(new QNetworkAccessManager(this)) {}

Downloader::~Downloader()
{
    if (!m_files.isEmpty())
        CancelAllDownload();
}

void Downloader::BeginDownload(const QUrl &Url, const QString &SaveFile, qint64 Size, const QString &Sha256)
{
    const QString scheme = Url.scheme().toLower();
    QString why;
    if (!Url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        why = QStringLiteral("Địa chỉ không hợp lệ: ") + Url.toString();
    else if (SaveFile.isEmpty() || m_reads.contains(SaveFile) || m_files.contains(SaveFile))
        why = QStringLiteral("Tệp tin đang được tải: ") + SaveFile;
    if (!why.isEmpty()) {
        modUpdate::UpdMsgError(QStringLiteral("Lỗi xảy ra khi gọi hàm BeginDownload()\r\n") + why);
        return;
    }
    // The first read of a batch: what the last batch could not write is told already.
    if (m_files.isEmpty())
        m_writeFailures.clear();
    QNetworkRequest request(Url);
    // Never from https down to http; certificates are verified (no error is ignored).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(m_readTimeout);
    QNetworkReply *reply = m_net->get(request);
    m_reads.insert(SaveFile, reply);
    m_expected.insert(SaveFile, {Size, Sha256});
    m_files << SaveFile;
    m_status << Running;
    // A server that trickles bytes passes the inactivity time-out; this one ends it.
    auto *limit = new QTimer(reply);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, reply, &QNetworkReply::abort);
    limit->start(m_timeLimit);
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply, SaveFile, Size](qint64 received, qint64 total) {
        // More than the file's length is not the file: no need to hold it all.
        if (Size >= 0 && received > Size) {
            reply->abort();
            return;
        }
        // An error page's bytes are no progress of the file.
        if (total > 0 && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
            emit DownloadProgress(received, total, SaveFile);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, SaveFile] { finished(reply, SaveFile); });
}

bool Downloader::CancelAllDownload()
{
    const auto reads = m_reads;
    m_reads.clear();
    m_expected.clear();
    for (QNetworkReply *reply : reads) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_files.clear();
    m_status.clear();
    return true;
}

void Downloader::finished(QNetworkReply *reply, const QString &path)
{
    if (m_reads.value(path) != reply)
        return;
    m_reads.remove(path);
    const Expected expected = m_expected.take(path);
    reply->deleteLater();

    const QByteArray data = reply->isOpen() ? reply->readAll() : QByteArray();
    const int http = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // Complete only with status 200, every byte the server announced, and the
    // length and hash the caller expects: a body cut short without a length is no file.
    const bool complete = reply->error() == QNetworkReply::NoError && http == 200
                          && (!length.isValid() || length.toLongLong() == data.size())
                          && (expected.size < 0 || expected.size == data.size())
                          && (expected.sha256.isEmpty()
                              || QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() == expected.sha256.toLatin1());
    if (!complete) {
        setStatus(path, Failed);
        emit DownloadError(path, QStringLiteral("Error"));
        UpdCheckAllDone();
        return;
    }
    // Files arrive in the staging folder, never in use: a failure there is the
    // disk's or the folder's, and the message names its cause.
    if (const filewrite::Written w = filewrite::writeFile(path, data); !w) {
        m_writeFailures << w.error;
        // A file that could not be written did not arrive: it fails the batch.
        setStatus(path, Failed);
        emit DownloadError(path, QStringLiteral("Denied"));
        UpdCheckAllDone();
        return;
    }
    setStatus(path, Received);
    emit DownloadComplete(data.size(), path);
    UpdCheckAllDone();
}

void Downloader::setStatus(const QString &path, quint8 status)
{
    const qsizetype i = m_files.indexOf(path);
    if (i >= 0)
        m_status[i] = status;
}

void Downloader::UpdCheckAllDone()
{
    QStringList failed;
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        if (m_status.at(i) == Running)
            return;
        if (m_status.at(i) == Failed)
            failed << m_files.at(i);
    }
    CancelAllDownload();
    emit DownloadAllComplete(failed);
}
