#pragma once
// The elective groups of a major's frame (frmCTDT_NhomTC) or of a class's
// curriculum (frmCTDTTT_NhomTC): one dialog, the Loai says which.
#include "curriculum/modCTDT.h"
#include "shared/grid/GridSave.h"

#include <QDialog>

class bmSheet;
class bmTxCombo;
class QPushButton;

class frmNhomTC : public QDialog {
    Q_OBJECT
public:
    frmNhomTC(modCTDT::Loai loai, const QString &owner, QWidget *parent = nullptr);

    void SetupGrid();
    void LoadData();
    void cmdNew_Click();
    void cmdDel_Click();
    void cmdSave_Click();

    bmSheet *Grid = nullptr;
    bmTxCombo *cboNhomHP = nullptr;
    bmTxCombo *cboDieukien = nullptr;
    QPushButton *cmdSave = nullptr, *cmdNew = nullptr, *cmdDel = nullptr, *cmdExit = nullptr;

private:
    bool mayEdit();

    modCTDT::Loai m_loai;
    QString m_owner;
    gridsave::GridRows m_rows;
};
