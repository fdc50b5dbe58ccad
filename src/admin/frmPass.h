#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

// The signed-in account's own password change.
class frmPass : public QDialog {
    Q_OBJECT
public:
    explicit frmPass(QWidget *parent = nullptr);

    QLineEdit *txtPassOld = nullptr;
    QLineEdit *txtPass = nullptr;
    QLineEdit *txtPassRe = nullptr;
    QPushButton *cmdLogin = nullptr;
    QPushButton *cmdExit = nullptr;

    // False when a check refused the change (the window stays open).
    bool cmdLogin_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_placed = false;
};
