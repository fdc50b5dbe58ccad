#pragma once
// The class-list print dialog: which columns of the class-list column set
// are printed, their names, widths, alignment and order, blank columns for
// this printing, print conditions, up to three sort criteria and the scope
// (the class, its major, its course year). OK keeps the column choices
// (with the column-set right) and shows the class list.
#include "lists/ClassList.h"

#include <QDialog>
#include <array>

class bmSheet;
class bmTxCombo;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmOptDSLop : public QDialog {
    Q_OBJECT
public:
    explicit frmOptDSLop(QWidget *parent = nullptr);

    enum Column { colStt = 1, colID, colUse, colName, colWidth, colAlign, colRow };

    void SetupGrid();
    void LoadCot();
    void cmdAdd_Click();
    void cmdNext_Click();
    void cmdPrev_Click();
    // Refills the operators for the column chosen in cboDk.
    void cboDk_Click();
    void cmdAddDk_Click();
    void cmdDelDk_Click();
    // Checks the sort criteria, keeps the column choices and shows the list;
    // false when refused.
    bool cmdOk_Click();
    void cmdPageSetup_Click();

    // What OK prints, from the dialog as it stands.
    classlist::Request request() const;
    const QVector<classlist::PrintCondition> &printConditions() const { return m_conditions; }

    bmSheet *Grid = nullptr;
    bmSheet *GridDk = nullptr;
    bmTxCombo *cboAlign = nullptr;
    std::array<bmTxCombo *, 3> cboTcSx{};
    std::array<QRadioButton *, 3> optTang{}, optGiam{};
    bmTxCombo *cboDk = nullptr, *cboQh = nullptr;
    QLineEdit *txtGiatri = nullptr;
    QCheckBox *chkGandung = nullptr;
    QRadioButton *optAnd = nullptr, *optOr = nullptr;
    QRadioButton *optLop = nullptr, *optNganh = nullptr, *optKhoa = nullptr;
    QPushButton *cmdOK = nullptr, *cmdExit = nullptr, *cmdPageSetup = nullptr, *cmdAdd = nullptr, *cmdNext = nullptr,
                *cmdPrev = nullptr, *cmdAddDk = nullptr, *cmdDelDk = nullptr;

private:
    // Sort list k names a column (its first line is the empty one).
    bool sortChosen(int k) const;
    // The column set row a grid row stands for, with the grid's choices.
    classlist::SetRow rowAt(int r) const;
    void swapRows(int a, int b);
    void setConnectorsEnabled();

    QString m_maL;
    QVector<classlist::SetRow> m_stored;   // rows as loaded; index kept in colRow
    QHash<QString, QStringList> m_loaded;  // their stored choices as loaded (classlist::StoredChoices)
    QVector<classlist::SetRow> m_offered;  // columns for conditions and sorting
    QVector<classlist::PrintCondition> m_conditions;
};
