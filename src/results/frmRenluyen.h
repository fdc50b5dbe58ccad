#pragma once
// Conduct scores of one home class for one school year: the two term scores
// entered, the year and cumulative scores computed, each with its band, and a
// note; saving writes them and recomputes the cumulative scores of the
// students' later years.
#include "shared/ListWindow.h"

class QCheckBox;
class QLabel;

class frmRenluyen : public ListWindow {
    Q_OBJECT
public:
    explicit frmRenluyen(const QString &maL, QWidget *parent = nullptr);

    enum Column {
        colMaSV = 2,
        colMaso,
        colHolot,
        colTen,
        colNgaysinh,
        colHK1,
        colXLHK1,
        colHK2,
        colXLHK2,
        colNam,
        colXLNam,
        colTL,
        colXLTL,
        colGhichu
    };

    void SetupGrid() override;
    // Loads the class's students for the kept year code.
    void LoadData(const QString &maL) override;
    void SetRight() override;
    bool Save() override;

    // The year chooser's Click and the refresh button.
    void cboNamhoc_Click();
    void cmdDel_Click();
    void chkXeploai_Click();
    void chkNhaphang_Click();
    // Recomputes the bands, the year score and the cumulative score of a row.
    void TinhRLTichluy(int row);
    // Checks a term-score cell the user left: an invalid score is refused and emptied.
    void checkScoreCell(int row, int col);

    QString yearCode() const { return m_maNH; }

    QToolButton *cmdSave = nullptr, *cmdDel = nullptr, *cmdPaste = nullptr, *cmdPrint = nullptr, *cmdExcel = nullptr,
                *cmdFilter = nullptr, *cmdRefresh = nullptr;
    QCheckBox *chkNhaphang = nullptr, *chkXeploai = nullptr;

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;
    void AfterPaste() override;

private:
    // Save and Print need a chosen year: off while the chooser holds none.
    void updateYearButtons();
    bool yearChosen() const;

    QString m_maL;
    QString m_maNH; // year code of the rows shown
    QLabel *lblHocky = nullptr;
};
