#pragma once
// Small dialogs of the report settings window, each storing its values on OK:
// the margins (frmLegiay), the custom paper size (frmKhogiayTC) and one fixed
// text with its label heights (frmNoidungBC). The opener names the row in the
// workstation file's GLOBAL section (MaBC, and MaNDBC for the text).
#include "shared/RecordSave.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class frmLegiay : public QDialog {
    Q_OBJECT
public:
    explicit frmLegiay(QWidget *parent = nullptr);
    QLineEdit *txtTrai = nullptr, *txtPhai = nullptr, *txtTren = nullptr, *txtDuoi = nullptr;
    QPushButton *cmdOK = nullptr, *cmdExit = nullptr;
    void cmdOK_Click();

private:
    // Fills the boxes with the stored row, which becomes what the save compares with.
    void loadRecord();
    QString m_code;
    recordsave::Snapshot m_loaded;
};

class frmKhogiayTC : public QDialog {
    Q_OBJECT
public:
    explicit frmKhogiayTC(QWidget *parent = nullptr);
    QLineEdit *txtWidth = nullptr, *txtHeight = nullptr;
    QPushButton *cmdOK = nullptr, *cmdExit = nullptr;
    void cmdOK_Click();

private:
    // Fills the boxes with the stored row, which becomes what the save compares with.
    void loadRecord();
    QString m_code;
    recordsave::Snapshot m_loaded;
};

class frmNoidungBC : public QDialog {
    Q_OBJECT
public:
    explicit frmNoidungBC(QWidget *parent = nullptr);
    QTabWidget *bmTab = nullptr;
    QPlainTextEdit *txtNoidungVN = nullptr, *txtNoidungEN = nullptr;
    QLineEdit *txtChieucaoVN = nullptr, *txtChieucaoEN = nullptr;
    QPushButton *cmdOK = nullptr, *cmdExit = nullptr;
    // Stores the texts and heights, sets gDongY and closes; a failing write keeps the dialog open.
    void cmdOK_Click();
    void cmdExit_Click();

private:
    // Fills the boxes with the stored row, which becomes what the save compares with.
    void loadRecord();
    QString m_code, m_maNDBC;
    recordsave::Snapshot m_loaded;
};
