#pragma once
#include "shared/RecordSave.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class bmTxCombo;

// The intake dialog of university and college courses: adds the intake of a
// chosen year under the level node "C" (gThemMoi) or edits the intake gKeyLSH.
// A save sets gKeyLSHLuu to the intake and rebuilds the home-class tree.
class frmKhoahoc : public QDialog {
    Q_OBJECT
public:
    explicit frmKhoahoc(QWidget *parent = nullptr);
    void cmdOk_Click();
    void cboKH_Click();

    bmTxCombo *cboKH = nullptr;
    QLineEdit *txtTenkhoa = nullptr, *txtNgayKG = nullptr, *txtSoluong = nullptr;
    QPushButton *cmdOk = nullptr, *CmdExit = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadRecord();

    bool m_adding = false;
    QString m_key;
    recordsave::Snapshot m_stored;
};

// The master's cohort dialog: cohorts are numbered T01, T02 ... and carry
// their first year; adds under the level node "T" or edits the cohort gKeyLSH.
class frmKhoahocThS : public QDialog {
    Q_OBJECT
public:
    explicit frmKhoahocThS(QWidget *parent = nullptr);
    void cmdSave_Click();

    QLineEdit *txtKhoahoc = nullptr, *txtTenkhoa = nullptr, *txtNgayKG = nullptr, *txtSoluong = nullptr;
    bmTxCombo *cboNam = nullptr;
    QPushButton *cmdSave = nullptr, *cmdExit = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadRecord();

    bool m_adding = false;
    QString m_key;
    recordsave::Snapshot m_stored;
};
