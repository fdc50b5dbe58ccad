#pragma once
// Print options of the generic grid print: titles and, per column of the
// caller's grid (gGrid, window name in gThamso), heading, width, printed or
// not and a count per value. OK stores them, fills the print tables and opens
// the generic report; Exit stores nothing.
#include "reports/GridPrint.h"

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;
class QToolButton;
class bmSheet;

class frmPrint : public QDialog {
    Q_OBJECT
public:
    explicit frmPrint(QWidget *parent = nullptr);
    ~frmPrint() override;

    QLineEdit *txtTieude1 = nullptr;
    QLineEdit *txtTieude2 = nullptr;
    QLineEdit *txtTieude3 = nullptr;
    bmSheet *Grid = nullptr;
    QToolButton *cmdNext = nullptr;
    QToolButton *cmdPrev = nullptr;
    QToolButton *cmdAddRow = nullptr;
    QToolButton *cmdDefault = nullptr;
    QPushButton *cmdPageSetup = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdExit = nullptr;

    // The options rows as they stand, in grid order.
    QVector<modGridPrint::PrintColumn> columns() const;

    void cmdNext_Click();
    void cmdPrev_Click();
    void cmdAddRow_Click();
    void cmdDefault_Click();
    void cmdPageSetup_Click();
    void cmdOK_Click();
    void cmdExit_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void SetupGridIn();
    // The stored options, then the caller's columns as they print.
    void loadOptions();
    void fillRow(int row, const modGridPrint::PrintColumn &c);
    void setBusy(bool busy);

    QPointer<bmSheet> m_caller;
    QString m_section;
    // The options as the window loaded them: what OK compares with.
    modGridPrint::LoadedOptions m_options;
    int m_callerCols = 0;
};
