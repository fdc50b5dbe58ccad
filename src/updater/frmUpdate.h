#pragma once
// The updater's one window: lists the program folder's files, connects to the
// update server and checks the version file's signature, fetches the files it
// names with one coloured bar per file into a staging folder, swaps them into
// the program folder when every file arrived whole, and reports the result.
#include "updater/modUpdate.h"

#include <QColor>
#include <QDialog>
#include <QSet>
#include <QUrl>

class Downloader;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmUpdate : public QDialog {
    Q_OBJECT
public:
    // programFolder: the folder of the installed program; updateFolder: the
    // update folder's address (ending in "/").
    frmUpdate(const QString &programFolder, const QUrl &updateFolder, QWidget *parent = nullptr);
    ~frmUpdate() override;

    QLabel *bmSkin = nullptr;
    QPushButton *bmButton1 = nullptr;
    QLabel *picPicture = nullptr;
    QLabel *lblCadmos = nullptr;
    QLabel *lblVersion = nullptr;
    QTreeWidget *lstList = nullptr;
    QTreeWidget *lstDownload = nullptr;
    QLabel *lblStatus = nullptr;
    QLabel *lblClick = nullptr;
    QLabel *lblButton = nullptr;
    QLabel *lblEnd = nullptr;
    QPushButton *cmdHelp = nullptr;
    QPushButton *cmdConnect = nullptr;
    QPushButton *cmdUpdate = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdFinish = nullptr;
    Downloader *Downloader1 = nullptr;

    QString ServerVersion;
    QString LocalVersion;
    bool gConnected = false;
    QVector<modUpdate::FileEntry> gFileList;

    void cmdConnect_Click();
    void cmdUpdate_Click();
    void cmdHelp_Click();
    void cmdCancel_Click();
    void cmdFinish_Click();

    // True while a batch runs.
    bool isUpdating() const { return m_updating; }
    // The bar of download row i (nullptr when there is none).
    QProgressBar *bar(int row) const;
    // Colour k of the seven bar colours.
    static QColor barColor(int k);

signals:
    // The batch of an update ended (after its messages), successful or not.
    void updateFinished(bool ok);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void UpdSetBusy(bool ready);
    void UpdSetStatus(const QString &text);
    void UpdShowHint(const QString &click, const QString &button, const QString &end);
    void UpdFinishMode(const QString &text, bool isError);
    // Ends a running batch unfinished: reads cancelled, staging removed.
    void UpdStopBatch();
    void UpdRefreshBars();
    void UpdGetServerVersion();
    void UpdAddFileNode(const QString &name);
    void DownloadaFile(const QString &vCaption, const QUrl &vURL, const QString &vFileName);
    void UpdStartDownload(const QUrl &url, const QString &path, const QString &text);
    QTreeWidgetItem *row(const QString &path) const;
    void markRowFailed(QTreeWidgetItem *item, const QString &status);
    QString contactLines(const QString &afterName) const;

    void Downloader1_DownloadProgress(qint64 CurBytes, qint64 MaxBytes, const QString &SaveFile);
    void Downloader1_DownloadError(const QString &SaveFile, const QString &Error);
    void Downloader1_DownloadComplete(qint64 MaxBytes, const QString &SaveFile);
    void Downloader1_DownloadAllComplete(const QStringList &FileNotDownload);

    QString m_programFolder;
    QUrl m_updateFolder;
    QStringList m_refused;  // names of the version file that were refused
    QString m_untrusted;    // why the last version file read was not trusted
    QStringList m_batch;    // the file names of the running batch
    QSet<QString> m_arrived; // those whose download was written to the staging folder
    QString m_why;           // why the running batch cannot end well, told with its one failure message
    bool m_updating = false;
    bool m_hideContact = false;
    QPoint m_dragFrom;
};
