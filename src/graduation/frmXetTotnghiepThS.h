#pragma once
// The graduation review of one master's class: thesis title, admission to the
// defence and thesis grade of every student; a student admitted to the
// defence with a thesis grade of at least 5.5 graduates.
#include "graduation/GraduationReview.h"

class frmXetTotnghiepThS : public GraduationReview {
    Q_OBJECT
public:
    explicit frmXetTotnghiepThS(const QString &maL, QWidget *parent = nullptr);

    enum Column {
        colMaHV = 2,
        colMaso,
        colHolot,
        colTen,
        colNgaysinh,
        colDetai,
        colBaove,
        colDiemLV,
        colDuocTN,
        colHockyTN,
        colGhichuTN
    };

    void SetupGrid() override;
    bool LoadReview() override;
    void cmdXet_Click() override;

private:
    void openThesis(int row, int col);
};
