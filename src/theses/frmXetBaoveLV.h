#pragma once
// The review admitting the master's students of one home class to their
// thesis defence: the results of the class curriculum for the chosen
// specialisation, the credits earned against those required, the average,
// retakes, discipline, tuition owed and the verdict; the review button ticks
// the admission from the verdicts, the staff may change ticks and notes, and
// the save stores those that changed, with the averages computed again.
#include "results/ClassReviewWindow.h"
#include "theses/modXetBaove.h"

class bmTxCombo;

class frmXetBaoveLV : public ClassReviewWindow {
    Q_OBJECT
public:
    explicit frmXetBaoveLV(const QString &maL, QWidget *parent = nullptr);

    enum FixedColumn { colStt = 1, colMaSV, colMaso, colHolot, colTen, colNgaysinh, colFirstCourse };

    void SetupGrid() override;
    // Reloads the rows (nothing is written).
    void LoadData();
    void SetRight() override;
    bool Save() override;

    // The chosen entry of the specialisation combo: columns, needs and rows again.
    void ChonChuyennganh();
    // Ticks the admission of every row from its verdict.
    void cmdXet_Click();

    QString classCode() const { return m_maL; }
    const xetbaove::Curriculum &curriculum() const { return m_ct; }
    int courseColumns() const { return int(m_ct.columns.size()); }
    // The columns after the course columns.
    int colDTB = 0, colTCTL = 0, colBatbuoc = 0, colNhom1 = 0, colDieukien = 0, colTCThilai = 0, colHPThilai = 0,
        colTCCaithien = 0, colHPCaithien = 0, colKyluat = 0, colSoKyluat = 0, colHocphi = 0, colKetqua = 0, colBaove = 0,
        colGhichu = 0;

    QToolButton *cmdXet = nullptr;
    bmTxCombo *cboCN = nullptr;
    QLabel *lblTongTC = nullptr;

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;

private:
    void LoadChuyennganh();
    void openCourse(int row, int col);

    QString m_maL, m_maCNG;
    xetbaove::Curriculum m_ct;
};
