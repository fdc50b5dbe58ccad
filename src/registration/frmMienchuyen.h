#pragma once
// A student's curriculum beside the results the student holds, where an
// entitled user records exemptions and transferred grades, each with the term
// from which it counts.
#include "registration/modGhinhan.h"
#include "shared/ListWindow.h"

class QRadioButton;

class frmMienchuyen : public ListWindow {
    Q_OBJECT
public:
    explicit frmMienchuyen(const QString &maSV, QWidget *parent = nullptr);

    enum Column {
        colMaHP = 2,
        colHocphan,
        colSotinchi,
        colDieukien,
        colNhom,
        colDiemTL,
        colLoai,
        colDiemChuyen,
        colHocky,
        colGhichu,
        colLoaiCu
    };

    void SetupGrid() override;
    void LoadData(const QString &maL = {}) override;
    void SetRight() override;
    bool Save() override;

    // The rows as the save reads them.
    QVector<modMienchuyen::Dong> rows() const;
    QString studentCode() const { return m_maSV; }

    QToolButton *cmdSave = nullptr, *cmdExcel = nullptr, *cmdPrint = nullptr, *cmdFilter = nullptr, *cmdRefresh = nullptr,
                *cmdSX = nullptr;
    QRadioButton *optThang10 = nullptr, *optThang4 = nullptr;
    bmTxCombo *cboLoai = nullptr, *cboHockyCell = nullptr;

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;

private:
    void cellChanged(int row, int col);
    void cellDblClick(int row, int col);
    void changeScale(const QString &suffix);

    QString m_maSV;
    QString m_thang; // "" 10-point scale, "Bon" 4-point scale
};
