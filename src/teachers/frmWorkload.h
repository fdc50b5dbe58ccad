#pragma once
#include "shared/grid/GridSave.h"
// The teaching and invigilation statistics of the chosen units for a term,
// the two lists behind its figures (a teacher's sections, his
// invigilations), and the grade-entry deadlines of the chosen sections.
#include "shared/ListWindow.h"

#include <QDialog>
#include <QStringList>

class bmSheet;
class bmTxCombo;
class QPushButton;
class QToolButton;

class frmGiaovienThongke : public ListWindow {
    Q_OBJECT
public:
    frmGiaovienThongke(const QStringList &units, const QString &nodeText, QWidget *parent = nullptr);

    void SetupGrid() override;
    // Lists the teachers of every chosen unit with their figures for the chosen term.
    void LoadAll();
    // The list behind the figure of the current cell.
    void cmdChitiet_Click();

    QToolButton *cmdChitiet = nullptr;
    QString maHK() const { return m_maHK; }

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;

private:
    QStringList m_units;
    QString m_nodeText, m_maHK;
};

// A teacher's sections (Sections) or invigilations (Invigilations) in a term.
class frmGiaovienChitiet : public QDialog {
    Q_OBJECT
public:
    enum Kind { Sections, Invigilations };
    frmGiaovienChitiet(Kind kind, const QString &maGV, const QString &maHK, QWidget *parent = nullptr);

    void LoadData(const QString &maGV, const QString &maHK);
    bmSheet *Grid = nullptr;
    bmTxCombo *cboHocky = nullptr;

private:
    void SetupGrid();
    Kind m_kind;
    QString m_maGV, m_maHK;
};

// The grade-entry flags, days and lock of the sections chosen in the section tree.
class frmThoihanGVND : public QDialog {
    Q_OBJECT
public:
    frmThoihanGVND(const QString &sections, const QString &treeKey, QWidget *parent = nullptr);

    void LoadData();
    // Checks every row, then writes them and locks every section by its dates.
    bool CapnhatLockND();
    bmSheet *Grid = nullptr;
    QPushButton *cmdSave = nullptr;

private:
    void SetupGrid();
    void SetRight();
    QString m_sections, m_key;
    gridsave::GridRows m_rows;
};
