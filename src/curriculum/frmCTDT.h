#pragma once
// The curriculum editor: the frame of a major (frmCTDT) or the curriculum of
// a home class (frmCTDTTT). One window; what differs between the two is the
// tree, the owner's code, the term list and texts, the copy, the rights and
// the frame button of the class editor, all taken from its Loai.
#include "curriculum/modCTDT.h"
#include "shared/grid/GridSave.h"

#include <QDialog>
#include <functional>

class bmImageList;
class bmSheet;
class bmTreeView;
class bmTxCombo;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;

class frmCTDT : public QDialog {
    Q_OBJECT
public:
    explicit frmCTDT(modCTDT::Loai loai, QWidget *parent = nullptr);
    ~frmCTDT() override;

    void SetupGrid();

    modCTDT::Loai loai() const { return m_loai; }
    // The owner (major or class) chosen in the tree; "" when the current node is none.
    QString owner() const;
    // The part of a grid: "000" or the chosen specialisation ("" when none).
    QString part(int grid) const;

    bmTreeView *bmTree = nullptr;
    bmImageList *imgListTree = nullptr;
    QLabel *bmLabel5 = nullptr;
    QTabWidget *bmTab = nullptr;
    bmSheet *Grid[2] = {};
    bmTxCombo *cboHocphan[2] = {};
    bmTxCombo *cboHocky[2] = {};
    bmTxCombo *cboNhomTC[2] = {};
    bmTxCombo *cboCN = nullptr;
    QPushButton *cmdSave = nullptr, *cmdExit = nullptr, *cmdCopy = nullptr, *cmdNew = nullptr, *cmdInsert = nullptr,
                *cmdDel = nullptr, *cmdRB = nullptr, *cmdNhomTC = nullptr, *cmdStand = nullptr;
    QToolButton *cmdExcel = nullptr, *cmdNext = nullptr, *cmdPrev = nullptr, *cmdFilter = nullptr, *cmdPaste = nullptr;

    void bmTree_NodeClick(int node);
    void cboCN_Click();
    void ChonTab(int n);
    void cmdSave_Click();
    void cmdNew_Click();
    void cmdInsert_Click();
    void cmdDel_Click();
    void cmdNext_Click();
    void cmdPrev_Click();
    void cmdCopy_Click();
    void cmdStand_Click();
    void cmdRB_Click();
    void cmdNhomTC_Click();
    void cmdPaste_Click();
    void cmdExcel_Click();
    void cmdFilter_Click();
    void SetRight();
    void SetBusy(bool on);

private:
    int shown() const;
    bmSheet *shownGrid() const { return Grid[shown()]; }
    QVector<modCTDT::Dong> rowsOf(int grid) const;
    void LoadGrid(int grid, const QString &part);
    void LoadComboNhomTC();
    void LoadLists();
    void loadSpecialisations();
    void termEdited(int grid, int row, int col);
    void mapTerms(int grid);
    // The refusals every owner action shares; true when the action may go on.
    bool ownerChosen(bool focusTree);
    // Runs a write while the window is busy; a database error is shown and gives false.
    bool busyRun(const std::function<void()> &work);
    bool specChosenForTab();
    QString noOwnerText() const;
    QString nodeText() const;
    // The order each row is stored with: its position once rows were moved,
    // else the stored order, an added row after the last.
    void numberRows(int grid);
    // Takes the owner's curriculum as the window now shows it.
    void noteShown();

    modCTDT::Loai m_loai;
    gridsave::GridRows m_rows[2];
    bool m_moved[2] = {false, false};
    QString m_copySource;
    // The source when Copy was pressed and the target when it was clicked, as the copy compares them.
    modCTDT::CopyShown m_copyShown;
    // The class's curriculum as last loaded or saved here: the frame is applied over it only so.
    QStringList m_shown;
    QString m_key, m_previousKey;
    QString m_owner;
};
