#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The lock window over the running program: only the signed-in account's own
// password closes it (there is no other way out).
class frmLock : public QDialog {
    Q_OBJECT
public:
    explicit frmLock(QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;
    QLabel *lblNote = nullptr;
    QLabel *bmLabel5 = nullptr;
    QLabel *bmLabel1 = nullptr;
    QLineEdit *txtUser = nullptr;
    QLineEdit *txtPass = nullptr;
    QPushButton *cmdLogin = nullptr;

    bool unlocked() const { return m_unlocked; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void cmdLogin_Click();

    bool m_unlocked = false;
    bool m_placed = false;
};
