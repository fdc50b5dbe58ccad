#pragma once
// Student positions: the students of one home class with the position each
// holds in the chosen term (frmChucvu), or the students of one course section
// with their position in it (frmChucvuLopHP). One window serves both; the
// term is the only thing a section lacks. A user who may edit picks a
// position per student and saves the list, or, for a class, copies the
// positions of the term before.
#include "lists/Positions.h"
#include "shared/ListWindow.h"

class QLabel;

class frmChucvu : public ListWindow {
    Q_OBJECT
public:
    explicit frmChucvu(const positions::Place &place, QWidget *parent = nullptr);

    enum Column { colStt = 1, colMaSV, colMaso, colHolot, colTen, colNgaysinh, colChucvu };

    bool forSection() const { return m_place.section(); }
    // The term whose positions are shown ("" while none is chosen).
    QString termCode() const { return m_place.maHK; }

    void SetupGrid() override;
    void LoadData();
    void SetRight() override;
    // Writes every row's position with the log entry; false when refused.
    bool Save() override;
    // A term line must be chosen and still be the one shown.
    bool KiemtraHocky();

    // The term chooser's Click and the refresh button: offers to save, then loads.
    void cboHocky_Click();
    void cmdRefresh_Click();
    // The positions of the term before, after the question about unsaved edits.
    void cmdCopy_Click();
    // The generic print of the list; a class's list only under the term it shows.
    void cmdPrint_Click();

    QToolButton *cmdRefresh = nullptr, *cmdSave = nullptr, *cmdPrint = nullptr, *cmdSX = nullptr, *cmdFilter = nullptr,
                *cmdExcel = nullptr, *cmdCopy = nullptr;
    bmTxCombo *cboCV = nullptr;

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;

private:
    bool mayEdit() const;
    QString logWindow() const;

    positions::Place m_place;
    QString m_sectionName;
    QLabel *lblHocky = nullptr;
};
