#pragma once
#include "shared/ListWindow.h"

#include <QDate>
#include <QStringList>

class QToolButton;
class bmTxCombo;

// How far the teaching of course sections has come: for each section its
// planned periods, the periods timetabled in each week of the term up to a
// chosen week, their total and what remains.
class frmTKBThongkeLHP : public ListWindow {
    Q_OBJECT
public:
    // sections: the sections to follow; maHK: their term; title: the print's second line.
    frmTKBThongkeLHP(const QStringList &sections, const QString &maHK, const QString &title, QWidget *parent = nullptr);

    enum { colMaLHP = 2, colTenlop, colHocphan, colGiaovien, colTongsotiet, colTuan1 };

    // Columns for weeks 1 to the number given.
    void SetupGrid(int weeks);
    void LoadData();
    void cboTuan_Click();
    void cmdRefresh_Click();
    void Grid_DblClick(int row, int col);
    int weeks() const { return m_weeks; }

    bmTxCombo *cboTuan = nullptr;
    QToolButton *cmdRefresh = nullptr, *cmdPrint = nullptr, *cmdSX = nullptr, *cmdFilter = nullptr, *cmdExcel = nullptr;

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;

private:
    QStringList m_sections;
    QString m_maHK, m_title;
    QDate m_first; // the first week's first date
    int m_weeks = 0;
};
