#pragma once
// Postponed exams of the enrolments of the chosen course sections, their
// registration to sit later, and the run that closes expired postponements.
#include "exams/Postponement.h"
#include "shared/ListWindow.h"

class frmHoanthi : public ListWindow {
    Q_OBJECT
public:
    // sections: quoted list of section codes.
    explicit frmHoanthi(const QString &sections, QWidget *parent = nullptr);

    enum Column { colMaSV = 2, colMaso, colHolot, colTen, colNgaysinh, colThiL1, colThiL2, colHoanthi, colThoihan, colLydo,
                  colDangky, colGhichuDK, colDaThiL1, colDaThiL2, colQuahan, colMaLHP, colLopHP };

    void SetupGrid() override;
    void SetRight() override;
    bool Save() override;
    void LoadRows();
    void cmdQuahan_Click();

    QToolButton *cmdRefresh = nullptr, *cmdSave = nullptr, *cmdQuahan = nullptr, *cmdPrint = nullptr, *cmdSX = nullptr,
                *cmdFilter = nullptr, *cmdExcel = nullptr, *cmdPaste = nullptr;

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;

private:
    QString m_list;
    QStringList m_sections;
};
