#pragma once
// Thesis topics of one master's class: for each student with a shown status
// the number and date of the decision assigning the topic, the title, the
// English title, the supervisor (picked from the teachers by top unit) and a
// note, edited in the grid and written back to the students' rows.
#include "shared/ListWindow.h"
#include "theses/TeacherCells.h"

class bmTxCombo;

class frmDetai : public ListWindow {
    Q_OBJECT
public:
    explicit frmDetai(const QString &maL, QWidget *parent = nullptr);

    enum Column {
        colStt = 1,
        colMaSV,
        colMaso,
        colHolot,
        colTen,
        colNgaysinh,
        colQDDetai,
        colNgayQDDetai,
        colTenDetai,
        colTenDetaiEN,
        colGVHD,
        colGhichu
    };

    void SetupGrid() override;
    void LoadData(const QString &maL) override;
    void SetRight() override;
    bool Save() override;
    void cboGV_Click();

    QString classCode() const { return m_maL; }

    bmTxCombo *cboGV = nullptr;
    QToolButton *cmdSave = nullptr, *cmdExcel = nullptr, *cmdPrint = nullptr, *cmdSX = nullptr, *cmdFilter = nullptr,
                *cmdRefresh = nullptr, *cmdPaste = nullptr;

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;
    void BeforePaste() override;
    void AfterPaste() override;

private:
    QString m_maL;
    teachercells::PastedTeachers m_pasted;
};
