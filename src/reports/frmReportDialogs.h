#pragma once
// Small dialogs of the report settings window, each storing its values on OK:
// the margins (frmLegiay), the custom paper size (frmKhogiayTC) and one fixed
// text with its label heights (frmNoidungBC). The opener names the row it
// edits: the report's code (MaBC), and the text's (MaNDBC).
#include "shared/RecordSave.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class frmLegiay : public QDialog {
    Q_OBJECT
public:
    explicit frmLegiay(const QString &maBC, QWidget *parent = nullptr);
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
    explicit frmKhogiayTC(const QString &maBC, QWidget *parent = nullptr);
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
    frmNoidungBC(const QString &maBC, const QString &maNDBC, QWidget *parent = nullptr);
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
