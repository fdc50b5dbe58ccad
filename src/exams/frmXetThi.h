#pragma once
// Exam eligibility of one course section: both attempts reviewed from tuition
// owed, missed periods and the attempt-1 grade, changed by hand where needed,
// and saved into the enrolments.
#include "exams/modXetThi.h"
#include "shared/ListWindow.h"

class QCheckBox;

class frmXetThi : public ListWindow {
    Q_OBJECT
public:
    explicit frmXetThi(const QString &maLHP, QWidget *parent = nullptr);

    enum Column { colMaSV = 2, colMaso, colHolot, colTen, colNgaysinh, colHocphi, colNghi, colTile, colMarks };
    // The columns after the mark columns.
    int colL1() const;
    int colCT1() const { return colL1() + 1; }
    int colDHP1() const { return colL1() + 2; }
    int colL2() const { return colL1() + 3; }
    int colGhichu() const { return colL1() + 4; }

    void SetupGrid() override;
    void SetRight() override;
    bool Save() override;
    void LoadRows();
    void XetThiL1(int row);
    void XetThiL2(int row);
    void cmdXetL1_Click();
    void cmdXetL2_Click();
    void cmdDel_Click();
    void chkNghi_Click();

    QToolButton *cmdXetL1 = nullptr, *cmdXetL2 = nullptr, *cmdSave = nullptr, *cmdDel = nullptr, *cmdRefresh = nullptr,
                *cmdPaste = nullptr, *cmdPrint = nullptr, *cmdExcel = nullptr, *cmdSX = nullptr, *cmdFilter = nullptr;
    QCheckBox *chkNghi = nullptr;

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;

private:
    exams::SectionFacts m_facts;
};
