#pragma once
// The term review of academic standing for the home classes chosen in the
// class tree: choosing a term recomputes every student's averages, credits and
// verdict through the grade engine, then lists them with conduct, credits,
// discipline, tuition owed and a note the staff may save.
#include "grades/StudentRecord.h"
#include "results/ClassReviewWindow.h"

class frmXetHocvu : public ClassReviewWindow {
    Q_OBJECT
public:
    frmXetHocvu(const QStringList &classes, const QString &title, QWidget *parent = nullptr);

    enum Column {
        colMaSV = 2,
        colMaso,
        colHolot,
        colTen,
        colNgaysinh,
        colRenluyen,
        colTCDangky,
        colTCMoi,
        colDTB,
        colDTBTL,
        colTCTL,
        colXHnam,
        colXHhoc,
        colSttHK,
        colKyluat,
        colSoKyluat,
        colHocphi,
        colKQ,
        colGhichuKQ,
        colLop,
        colGhichu
    };

    void SetupGrid() override;
    void LoadData(const QString &maL) override;
    void SetRight() override;
    bool Save() override;

    // The term chooser's Click, the refresh button and the scale switch.
    void XetHocvu();
    // Hands the rows the filters left shown, not the highlighted ones.
    void cmdDSchon_Click() override;

    QString termCode() const { return m_maHK; }

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;

private:
    void updateTermButtons();

    QString m_title;
    QString m_maHK;
    // The records the review just read, listed without reading them again.
    QVector<grades::StudentRecord> m_reviewed;
    bool m_haveReviewed = false;
};
