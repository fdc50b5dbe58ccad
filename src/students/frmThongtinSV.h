#pragma once
// The information window of the chosen student (gMaSVChon): the courses of
// the class curriculum with their results, tuition per term, term summaries,
// and awards, discipline and conduct per term. It writes nothing.
#include "students/StudentSummary.h"

#include <QDialog>

class QLabel;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QPushButton;
class bmSheet;

class frmThongtinSV : public QDialog {
    Q_OBJECT
public:
    explicit frmThongtinSV(QWidget *parent = nullptr);
    ~frmThongtinSV() override;

    void SetupGrid();
    void LoadData();
    void bmTab_TabClick(int tab); // 1-based
    void optThang4_Click();
    void optThang10_Click();
    void cmdExcel_Click();
    void cmdSX_Click();
    void cmdBDSinhvienHT_Click();
    void GridKQ_DblClick(int row, int col);
    void GridHP_DblClick(int row, int col);
    // The grid of the current tab.
    bmSheet *currentGrid() const;

    QString maSV() const { return m_maSV; }

    QTabWidget *bmTab = nullptr;
    bmSheet *GridKQ = nullptr, *GridHP = nullptr, *GridHV = nullptr, *GridRL = nullptr;
    QToolButton *cmdExcel = nullptr, *cmdSX = nullptr, *cmdBDSinhvienHT = nullptr;
    QLabel *lblThangdiem = nullptr;
    QRadioButton *optThang4 = nullptr, *optThang10 = nullptr;
    QPushButton *cmdExit = nullptr;

private:
    void LoadKetqua();
    void LoadHocphi();
    void LoadHocvu();
    void LoadRenluyen();

    QString m_maSV;
    QString m_scale; // "" 10-point, "Bon" 4-point
    QVector<studentsummary::TermRow> m_terms; // read once per load for the two term tabs
};
