#pragma once
// The students of the home classes under the chosen node with their
// specialisation; an entitled user assigns each one a specialisation of the
// major.
#include "registration/modGhinhan.h"
#include "results/ClassReviewWindow.h"

class frmDangkyCN : public ClassReviewWindow {
    Q_OBJECT
public:
    frmDangkyCN(const QStringList &classes, const QString &title, QWidget *parent = nullptr);

    enum Column { colMaSV = 2, colMaso, colHolot, colTen, colNgaysinh, colChuyennganh, colLop };

    void SetupGrid() override;
    void LoadData(const QString &maL) override;
    void SetRight() override;
    bool Save() override;

    QString majorCode() const { return m_maNG; }

    bmTxCombo *cboCN = nullptr;

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;

private:
    bool mayEdit() const;

    QString m_title, m_maNG;
};
