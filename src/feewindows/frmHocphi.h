#pragma once
// The tuition statement of the home classes chosen in the class tree: for a
// term one row per listed student (credits, charges, paid, owed in the term
// and up to it, the sections still owing) or one totals row per class; for the
// whole course one row per student with what he paid under each term.
#include "fees/ClassStatement.h"
#include "shared/ListWindow.h"

class QCheckBox;

class frmHocphi : public ListWindow {
    Q_OBJECT
public:
    frmHocphi(const QStringList &classes, const QString &nodeText, QWidget *parent = nullptr);

    enum Layout { PerStudent, PerClass, WholeCourse };
    Layout layout() const;
    QString chosenKey() const { return m_key; }
    // The number columns the print totals.
    int firstTotal() const;
    int lastTotal() const;

    void SetupGrid() override;
    void SetRight() override;
    void SetBusy(bool on) override;

    // The term combo's choice and cmdRefresh.
    void cboHocky_Click();
    void chkTonghop_Click();
    // Opens the student of the row in the tuition-by-section dialog.
    void MoSinhvien(int row, int col);
    void cmdDSchon_Click();
    void cmdPrintTotals_Click();

    QToolButton *cmdChitiet = nullptr, *cmdDSchon = nullptr, *cmdPrint = nullptr, *cmdExcel = nullptr, *cmdSX = nullptr,
                *cmdFilter = nullptr, *cmdShowHide = nullptr, *cmdRefresh = nullptr;
    QCheckBox *chkTonghop = nullptr;
    // Terms of the whole-course columns.
    QStringList terms() const { return m_terms; }

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;

private:
    void loadRows();
    void addStudentRows(const QString &tenLop, const QVector<modHocphi::StatementStudent> &students);
    void addCourseRows(const QString &tenLop, const QVector<modHocphi::StatementStudent> &students);
    void addClassRow(const QString &maL);

    QString m_nodeText;
    QString m_key;
    QStringList m_terms;
};
