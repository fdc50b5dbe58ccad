#pragma once
#include <QDialog>

class bmLabel;
class bmSheet;
class bmTxCombo;
class QPushButton;
class QRadioButton;

// The sort dialog of the list windows: up to three key columns of the grid
// that gGrid names, each ascending or descending. The criteria chain: the
// second and third open once the one before is chosen, and clearing one
// clears and closes those after it.
class frmSapxepGrid : public QDialog {
    Q_OBJECT
public:
    explicit frmSapxepGrid(QWidget *parent = nullptr);
    ~frmSapxepGrid() override;

    // The list windows' sort button: gGrid is set to the grid for the
    // dialog's life and released after it.
    static void ShowFor(bmSheet *grid, QWidget *parent = nullptr);

    bmLabel *lblGVCN = nullptr;
    bmLabel *bmLabel1 = nullptr;
    bmLabel *bmLabel2 = nullptr;
    bmTxCombo *cboTC[3] = {};
    QRadioButton *optTang[3] = {};
    QRadioButton *optGiam[3] = {};
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdExit = nullptr;

    // The buttons' handlers (public so the window can be driven without a screen).
    void cmdOK_Click();
    void cmdExit_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetBusy(bool enabled);
    void criterionChanged(int k);
    void criterionClicked(int k);
    void enableCriterion(int k, bool on);

    bmSheet *m_grid = nullptr; // gGrid when the dialog opened
};
