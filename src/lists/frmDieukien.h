#pragma once
// The editor of one saved condition set: its description and three condition
// grids. The conditions of a grid are joined by OR, the grids by AND. Saving
// stores the set and closes; Thoát closes without saving.
#include "lists/Conditions.h"

#include <QDialog>
#include <array>

class bmSheet;
class bmTxCombo;
class QLineEdit;
class QPushButton;

class frmDieukien : public QDialog {
    Q_OBJECT
public:
    // The set of that key; a key whose number is 0 ("000") opens a new set.
    explicit frmDieukien(const QString &idtt, QWidget *parent = nullptr);

    enum Column { colStt = 1, colCot, colPT, colGiatri, colKieu, colBang, colLK };

    // The key of the set edited: "000" until a new set is saved.
    QString key() const { return m_key; }

    void SetupGrid();
    // Puts an offered column (by its place in the list) or an operator into a row
    // of grid g (1 to 3), as picking it from the grid's list does.
    void pickColumn(int g, int row, int offered);
    void pickOperator(int g, int row, int op);
    // Checks and stores the set; closes on success. False when refused or failed.
    bool cmdSave_Click();
    void CmdExit_Click();

    QLineEdit *txtThongtin = nullptr;
    std::array<bmSheet *, conditions::kGroups> Grid{};
    std::array<bmTxCombo *, conditions::kGroups> cboCot{};
    std::array<bmTxCombo *, conditions::kGroups> cboPT{};
    QPushButton *cmdSave = nullptr, *CmdExit = nullptr;

    const QVector<conditions::OfferedColumn> &offered() const { return m_offered; }

private:
    void loadSet();
    // The row's column cell changed: the table, link and kind follow it.
    void columnChanged(int g, int row);

    QString m_key;
    recordsave::Snapshot m_loaded; // the set as loaded, compared when it is saved
    QVector<conditions::OfferedColumn> m_offered;
};
