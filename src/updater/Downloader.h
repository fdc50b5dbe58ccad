#pragma once
// The updater's downloader: fetches files from the update server, one
// request per file, into local files, and reports progress, failure and
// completion per file and the end of each batch. A file whose length and
// hash are given is written only when it has exactly those.
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVector>

class QNetworkAccessManager;
class QNetworkReply;

class Downloader : public QObject {
    Q_OBJECT
public:
    // Status of a pending read: running, failed, all data received and written.
    enum Status : quint8 { Failed = 0, Received = 6, Running = 255 };

    explicit Downloader(QObject *parent = nullptr);
    ~Downloader() override;

    // Starts the read of Url into the local file SaveFile (a path stands at
    // most once in a batch). A read that cannot start shows why and is not
    // added to the batch. With Size (bytes) and Sha256 (lower-case hex) the
    // read fails unless the body has exactly that length and hash, whatever
    // the server's headers say.
    void BeginDownload(const QUrl &Url, const QString &SaveFile, qint64 Size = -1, const QString &Sha256 = {});
    // Cancels every pending read (their files are not written) and empties the lists.
    bool CancelAllDownload();

    // A read that receives nothing for this long fails (milliseconds).
    void setReadTimeout(int ms) { m_readTimeout = ms; }
    int readTimeout() const { return m_readTimeout; }
    // A read still running after this long fails, however steadily bytes come (milliseconds).
    void setTimeLimit(int ms) { m_timeLimit = ms; }
    int timeLimit() const { return m_timeLimit; }

    const QStringList &PendingFiles() const { return m_files; }
    const QVector<quint8> &PendingStatus() const { return m_status; }
    // Why the files of the last batch that could not be written were not
    // (each a sentence naming the file and the cause), kept until the next
    // batch starts. A full disk fails every file of a batch alike: the host
    // tells them in its one message at the batch's end, not one box a file.
    const QStringList &WriteFailures() const { return m_writeFailures; }

signals:
    void DownloadProgress(qint64 CurBytes, qint64 MaxBytes, const QString &SaveFile);
    // Error: "Error" when the read failed, "Denied" when the file could not be written (WriteFailures() says why).
    void DownloadError(const QString &SaveFile, const QString &Error);
    void DownloadComplete(qint64 MaxBytes, const QString &SaveFile);
    // Once per batch, when no read is running any more: the paths that did not arrive.
    void DownloadAllComplete(const QStringList &FileNotDownload);

private:
    struct Expected {
        qint64 size = -1;
        QString sha256;
    };
    void finished(QNetworkReply *reply, const QString &path);
    void setStatus(const QString &path, quint8 status);
    void UpdCheckAllDone();

    QNetworkAccessManager *m_net = nullptr;
    QHash<QString, QNetworkReply *> m_reads;
    QHash<QString, Expected> m_expected;
    QStringList m_files;
    QVector<quint8> m_status;
    QStringList m_writeFailures;
    int m_readTimeout = 30000;
    int m_timeLimit = 15 * 60 * 1000;
};
