#pragma once
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The connection settings of this workstation (INI section OPTION): server,
// login, password (kept scrambled), database, and whether later starts
// connect without asking. An empty server means the embedded database file.
//
// Start-up use (gKetnoiKhoidong true when it is built): OK opens the shared
// connection with the typed values and saves them only when that works, then
// the dialog is accepted; Exit rejects it and the start ends. Menu use: the
// caller sets gKetnoiKhoidong false and cmdOK's caption to "Đồng ý" first; OK
// saves what was typed without testing it and the running connection stays.
class frmConnectDB : public QDialog {
    Q_OBJECT
public:
    explicit frmConnectDB(QWidget *parent = nullptr);

    QLabel *bmLabel5 = nullptr;
    QLabel *bmLabel1 = nullptr;
    QLabel *bmLabel2 = nullptr;
    QLabel *bmLabel3 = nullptr;
    QLineEdit *txtServer = nullptr;
    QLineEdit *txtUser = nullptr;
    QLineEdit *txtPass = nullptr;
    QLineEdit *txtDBName = nullptr;
    QCheckBox *chkDisplay = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdExit = nullptr;

    // Writes the five keys from the controls; false (and says why) when the file was not written.
    bool SaveSetting();
    void SetButtonsEnabled(bool enabled);
    // True once Exit was chosen during start-up.
    bool exitChosen() const { return m_exit; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void cmdOK_Click();
    void cmdExit_Click();

    bool m_exit = false;
};
