#pragma once
// The least and the most credits each student of the chosen home classes may
// take in a term, with a note, beside the student's standing after the
// previous term, the tuition owed and the credits already enrolled.
#include "registration/modGhinhan.h"
#include "results/ClassReviewWindow.h"

class frmDangkyKhoiluong : public ClassReviewWindow {
    Q_OBJECT
public:
    frmDangkyKhoiluong(const QStringList &classes, const QString &title, QWidget *parent = nullptr);

    enum Column {
        colMaSV = 2,
        colMaso,
        colHolot,
        colTen,
        colNgaysinh,
        colDTBTL,
        colTCTL,
        colXHnam,
        colXHhoc,
        colHocphi,
        colXetHV,
        colMin,
        colMax,
        colDangky,
        colMoi,
        colGhichu,
        colLop
    };

    void SetupGrid() override;
    void LoadData(const QString &maL) override;
    void SetRight() override;
    bool Save() override;

    // The term chooser's Click, the refresh button and the scale options.
    void NapHocky();
    void GanKLDKMacdinh();
    QVector<modKhoiluong::Dong> rows() const;

    QString termCode() const { return m_maHK; }

    QToolButton *cmdKLDK = nullptr;

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;

private:
    QString m_title;
    QString m_maHK, m_truoc;
};
