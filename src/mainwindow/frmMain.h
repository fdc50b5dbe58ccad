#pragma once
#include <QMainWindow>

class QLabel;

// Stand-in main window until the real one is built: titled "Cadmostel",
// registered as "frmMain", with the system menu's lock, re-login and exit and
// the about box. It shows who is signed in and follows a re-login.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // Sets the window for the signed-in account (at load and after a re-login).
    void ApplyAccount();

private:
    QLabel *m_account = nullptr;
    QAction *m_lock = nullptr;
};
