#pragma once
// The tuition of the course sections chosen in the section tree: one row per
// enrolled student with his fee columns, or one totals row per section; the
// shown students can be copied to the main window's list or taken out of
// their sections when they have no grade yet.
#include "shared/ListWindow.h"

class QCheckBox;

class frmHocphi_LopHP : public ListWindow {
    Q_OBJECT
public:
    frmHocphi_LopHP(const QStringList &sections, const QString &nodeText, QWidget *parent = nullptr);

    bool tonghop() const;
    void SetupGrid() override;
    void SetRight() override;
    // Reloads every section in the current layout (chkTonghop, cmdRefresh).
    void LoadAllSections();
    void cmdDel_Click();
    void cmdDSchon_Click();
    void cmdPrintTotals_Click();

    QToolButton *cmdExcel = nullptr, *cmdPrint = nullptr, *cmdSX = nullptr, *cmdFilter = nullptr, *cmdDSchon = nullptr,
                *cmdShowHide = nullptr, *cmdRefresh = nullptr, *cmdDel = nullptr;
    QCheckBox *chkTonghop = nullptr;

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;

private:
    void LoadData(const QString &maLHP) override;
    void LoadTonghop(const QString &maLHP);
    // The Delete of the students shown: their enrolments as loaded (the fee
    // columns compared), each taken out of its section with its log entry
    // unless he has a grade (then left in *kept); the right checked where it writes.
    gridsave::Table deleteTable(QVector<gridsave::Row> *kept) const;

    QStringList m_sections;
    QString m_nodeText;
};
