#pragma once
#include "admin/modEmail.h"

#include <QDialog>
#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QThread;
class QToolButton;
class bmSheet;

// Composes one message (recipients handed over in gThamso, copies, subject,
// plain-text body, attached files) and sends it. The send runs on a worker
// thread with progress and can be cancelled; the window stays responsive.
class frmEmailSend : public QDialog {
    Q_OBJECT
public:
    explicit frmEmailSend(QWidget *parent = nullptr);
    ~frmEmailSend() override;

    QLineEdit *txtTo = nullptr;
    QLineEdit *txtCc = nullptr;
    QLineEdit *txtSubject = nullptr;
    QPlainTextEdit *txtMessage = nullptr;
    bmSheet *Grid = nullptr;
    QToolButton *cmdAdd = nullptr;
    QToolButton *cmdDel = nullptr;
    QPushButton *cmdSetting = nullptr;
    QPushButton *cmdSend = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdExit = nullptr;
    QProgressBar *prgSend = nullptr;

    // Grid columns.
    enum { colStt = 1, colPath, colName, colSize };

    void SetupGrid();
    // Appends one attachment row.
    void AddFile(const QString &path);
    void cmdDel_Click();
    // Checks the message and, after the question, starts the send; false
    // when it was refused or not confirmed.
    bool GuiEmail();
    bool isBusy() const { return m_thread != nullptr; }
    // The size column's text: megabytes to three decimals.
    static QString SizeText(qint64 bytes);

signals:
    // The send has ended, on the window's thread; ok when the server accepted the message.
    void sendFinished(bool ok);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void SetBusy(bool busy);
    void sendDone(const modEmail::Message &m, const modEmail::SendResult &r);

    bool m_placed = false;
    QThread *m_thread = nullptr;
    std::shared_ptr<modEmail::SendControl> m_control;
};
