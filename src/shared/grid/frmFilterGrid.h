#pragma once
#include <QDialog>

class bmLabel;
class bmSheet;
class bmTxCombo;
class QPushButton;
class QRadioButton;

// The filter dialog of one grid column: up to three conditions, each joined to
// what comes before it by "and" or "or". Its opener gives the column and the
// list window's key (WindowKey); the grid comes from gGrid, which it releases
// when it closes. OK saves the column's
// filter and applies every filter of the window; Remove drops this column's.
class frmFilterGrid : public QDialog {
    Q_OBJECT
public:
    frmFilterGrid(int col, const QString &windowKey, QWidget *parent = nullptr);
    ~frmFilterGrid() override;

    bmLabel *bmLabel6 = nullptr;
    bmLabel *lblTencot = nullptr;
    bmTxCombo *cboDK[3] = {};
    bmTxCombo *cboGT[3] = {};
    QRadioButton *optAnd[3] = {}; // lines 1 and 2
    QRadioButton *optOr[3] = {};
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdDel = nullptr;
    QPushButton *cmdExit = nullptr;

    // The buttons' handlers (public so the window can be driven without a screen).
    void cmdOK_Click();
    void cmdDel_Click();
    void cmdExit_Click();

private:
    void loadFilter();
    void applyFilters();

    bmSheet *m_grid = nullptr; // gGrid when the dialog opened
    int m_col = 0;
    QString m_window;
};
