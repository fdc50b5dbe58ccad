#pragma once
// One student's enrolments in the sections of a term with their fee columns;
// removes the student from a section that has no final grade yet.
#include "shared/grid/GridSave.h"

#include <QDialog>

class bmSheet;
class bmTxCombo;
class QLabel;
class QToolButton;
class QPushButton;

class frmHocphi_SV : public QDialog {
    Q_OBJECT
public:
    frmHocphi_SV(const QString &maSV, const QString &maHK, QWidget *parent = nullptr);

    void SetupGrid();
    void LoadData();
    void SetRight();
    void cboHocky_Click();
    void cmdXoa_Click();
    void Grid_Activate(int row, int col);
    QString chosenTerm() const { return m_maHK; }

    QLabel *bmSkin = nullptr;
    bmTxCombo *cboHocky = nullptr;
    bmSheet *Grid = nullptr;
    QToolButton *cmdRefresh = nullptr, *cmdSX = nullptr, *cmdFilter = nullptr, *cmdExcel = nullptr, *cmdXoa = nullptr;
    QPushButton *cmdThoat = nullptr;
    // The enrolments as loaded, which a removal compares.
    gridsave::GridRows SavedRows;

private:
    void setIdle(bool on);
    QString m_maSV, m_maHK;
};
