#pragma once
// The options of this workstation: institution data and logo, the general
// options and the receipt options (all in the INI file), and the column
// sets of the student and teacher lists (in the database). Save writes every
// tab and brings the shared extra-row count, the shown statuses and the two
// list windows up to date at once.
#include "admin/modColumnSets.h"

#include <QDialog>

class bmSheet;
class bmTxCombo;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace modOption {
class Writer;
}

class frmOption : public QDialog {
    Q_OBJECT
public:
    explicit frmOption(QWidget *parent = nullptr);

    // Tabs, 1-based: 1 unit, 2 student lists, 3 teacher list, 4 options, 5 receipts.
    enum Tab { TabDonvi = 1, TabDS, TabDSGV, TabOption, TabPhieuthu };
    QTabWidget *bmTab = nullptr;
    QWidget *DV = nullptr, *DS = nullptr, *DSGV = nullptr, *TC = nullptr, *PT = nullptr;
    QPushButton *cmdSave = nullptr, *cmdOK = nullptr, *cmdExit = nullptr;

    // Unit.
    QLineEdit *txtNameDv = nullptr, *txtNameDvcq = nullptr, *txtAddrDv = nullptr, *txtPhoneDv = nullptr,
              *txtMSTDv = nullptr, *txtTaikhoanDv = nullptr, *txtMaQHNS = nullptr;
    QFrame *Picture1 = nullptr;
    QLabel *Image1 = nullptr;
    QPushButton *cmdSetPic = nullptr, *cmdClsPic = nullptr;

    // Options.
    QCheckBox *chkAnhTheSV = nullptr, *chkMaSV = nullptr, *chkGhichuBangdiem = nullptr, *chkRenluyen = nullptr;
    bmTxCombo *cboRowAdd = nullptr, *cboDodaiSTT = nullptr, *cboSolanthi = nullptr, *cboSocotGhichuBangdiem = nullptr,
              *cboSocotBD = nullptr, *cboDanhsach = nullptr;
    QLineEdit *txtTienFormat = nullptr, *txtThue = nullptr;

    // Receipts.
    QCheckBox *chkInphieu = nullptr, *chkSotudong = nullptr, *chkKengang = nullptr;
    QRadioButton *optTatca = nullptr, *optTheomau = nullptr;
    bmTxCombo *cboSolien = nullptr;
    QLineEdit *txtMauso = nullptr, *txtKyhieu = nullptr, *txtIntai = nullptr;

    // Column sets.
    bmTxCombo *cboBacDT = nullptr;
    bmSheet *GridDS = nullptr, *GridDSGV = nullptr;
    bmTxCombo *cboAlign = nullptr, *cboAlignGV = nullptr;
    QToolButton *cmdPrev = nullptr, *cmdNext = nullptr, *cmdExtDS = nullptr, *cmdPrevGV = nullptr,
                *cmdNextGV = nullptr, *cmdExtGV = nullptr;
    // Grid columns of both sets.
    enum SetColumn { colStt = 1, colTengoi, colShow, colWidth, colAlign, colID, colFldName };

    void LoadDonvi();
    void LoadOption();
    void LoadPhieuthu();
    void SaveDonvi(modOption::Writer &w);
    void SaveOption(modOption::Writer &w);
    void SavePhieuthu(modOption::Writer &w);
    // Saves every tab; false after a warning or an error (the window keeps its values).
    bool cmdSave_Click();
    // Saves and closes; a save that stopped keeps the window open.
    void cmdOk_Click();
    void cmdExit_Click();
    void ChonTab(int tab);

    void chkMaSV_Click();
    void chkGhichuBangdiem_Click();
    void chkInphieu_Click();

    // The Open dialog, then setLogo with the chosen file.
    void cmdSetPic_Click();
    void cmdClsPic_Click();
    // Shows a chosen logo; nothing is copied or written before Save.
    void setLogo(const QString &path);
    QString logoPath() const { return m_logo; }

    // The column-set tabs.
    void SetupGrid();
    // Loads the set of the chosen level into GridDS (edits of the set shown before are dropped).
    void cboBacDT_Click();
    void LoadCotDSGV();
    void SetRight();
    void cmdNext_Click() { moveRow(GridDS, cmdNext, 1); }
    void cmdPrev_Click() { moveRow(GridDS, cmdPrev, -1); }
    void cmdNextGV_Click() { moveRow(GridDSGV, cmdNextGV, 1); }
    void cmdPrevGV_Click() { moveRow(GridDSGV, cmdPrevGV, -1); }
    // The editors of the columns the institution adds, shown modally.
    void cmdExtDS_Click();
    void cmdExtGV_Click();
    // The student set shown: TabCfg or TabCfgHV.
    QString studentSet() const { return m_table; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildUnitTab();
    QWidget *buildOptionsTab();
    QWidget *buildReceiptTab();
    // The panel of a column-set tab.
    QWidget *buildSetTab(QWidget *page, bool teachers);
    void fillGrid(bmSheet *grid, const QVector<columnsets::SetRow> &rows);
    // The grid's rows as the set stores them; false (with a warning, the cell
    // made current) when a width is no number.
    bool gridRows(bmSheet *grid, int tab, QVector<columnsets::SetRow> &rows);
    // Moves the current row one place down (1) or up (-1).
    void moveRow(bmSheet *grid, QToolButton *button, int step);
    bool checkLevel();

    QString m_logo;
    QString m_table;
    // The student and teacher sets' rows as loaded (columnsets::Stored).
    QHash<QString, QStringList> m_loadedDS, m_loadedGV;
};
