#pragma once
#include <QDialog>

class QPushButton;
class QToolButton;
class WeekGrid;
class bmTxCombo;

// The week of a section group: the class slots of the group's sections in the
// group's term, one week of that term at a time, read-only details of a slot
// on a double-click and a copy to a spreadsheet.
class frmTKBTuanNLHP : public QDialog {
    Q_OBJECT
public:
    // maNLHP: the group shown at open (none: the user picks one).
    explicit frmTKBTuanNLHP(const QString &maNLHP, QWidget *parent = nullptr);

    void cboNhomLHP_Click();
    void cboTuan_Click();
    void Grid_DblClick(int row, int col);
    void cmdExcel_Click();

    QString maNLHP() const { return m_maNLHP; }
    QString maHK() const { return m_maHK; }

    bmTxCombo *cboNhomLHP = nullptr, *cboTuan = nullptr;
    WeekGrid *Grid = nullptr;
    QToolButton *cmdExcel = nullptr;
    QPushButton *cmdExit = nullptr;

private:
    QString m_maNLHP, m_maHK;
};
