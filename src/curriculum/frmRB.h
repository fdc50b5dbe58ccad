#pragma once
// The constraints of one curriculum row (frmCTDT_RB for a frame row,
// frmCTDTTT_RB for a class row): per kind three groups of up to five courses.
#include "curriculum/modCTDT.h"
#include "curriculum/modRangbuoc.h"

#include <QDialog>

class bmSheet;
class bmTxCombo;
class QPushButton;
class QTabWidget;

class frmRB : public QDialog {
    Q_OBJECT
public:
    frmRB(modCTDT::Loai loai, const QString &owner, const QString &part, const QString &maHP, QWidget *parent = nullptr);

    void LoadRangbuoc();
    // OK: writes the three texts and closes; nothing when the row has gone.
    void LuuRangbuoc();

    static constexpr int kSoNhom = 3;
    static constexpr int kSoDong = 5;
    QTabWidget *bmTab = nullptr;
    // Grids and course lists by kind (Tienquyet, Hoctruoc, Songhanh) and group.
    bmSheet *GridNhom[modRangbuoc::kSoLoai][kSoNhom] = {};
    bmTxCombo *cboHocphan[modRangbuoc::kSoLoai][kSoNhom] = {};
    QPushButton *cmdOK = nullptr, *cmdExit = nullptr;

private:
    void SetupGridNhom(bmSheet *grid);

    modCTDT::Loai m_loai;
    QString m_owner, m_part, m_maHP;
    recordsave::Snapshot m_loaded; // the row's texts as loaded
    // Groups past the third of a stored text: not shown, written back as they were.
    modRangbuoc::Rangbuoc m_extra[modRangbuoc::kSoLoai];
};
