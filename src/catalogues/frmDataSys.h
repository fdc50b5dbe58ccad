#pragma once
#include "catalogues/Common.h"
#include "catalogues/modCongthuc.h"
#include "catalogues/modDanhmucDS.h"
#include "shared/ListWindow.h"
#include "shared/grid/GridSave.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class bmSheet;
class bmTxCombo;

// The modal catalogue window "Số liệu hệ thống": five pages (course units,
// lookup catalogues, grade formulas, terms, specializations) sharing one row
// of buttons. The frame lives in frmDataSys.cpp, each page's work in its own
// file (frmDataSysHP, DM, CT, HK, CN).
class frmDataSys : public QDialog {
    Q_OBJECT
public:
    // Tab numbers, 1 to 5, as the tab control orders the pages.
    enum Tab { TabHP = 1, TabDM = 2, TabCT = 3, TabHK = 4, TabCN = 5 };

    explicit frmDataSys(QWidget *parent = nullptr);
    ~frmDataSys() override;

    void SetupGridHP();
    void SetupGridCT();
    void SetupGridHK();
    void SetupGridCN();
    // Enables Add, Edit, Delete and Save by the current page's right code.
    void SetRight();
    // false: busy (waiting notice, controls off); true: ready again, rights re-applied.
    void SetBusy(bool ready);

    // The frame's handlers, also driven by the tests.
    void bmTab_Click(int tab);
    void cmdNew_Click();
    void cmdEdit_Click();
    void cmdDel_Click();
    void cmdSave_Click();
    void cmdExcel_Click();
    void cmdPaste_Click();
    void cmdSX_Click();
    void cmdNext_Click();
    void cmdPrev_Click();
    int currentTab() const;
    QString currentRight() const { return m_right; }

    // Page choices, as a click on their lists runs them.
    void cboBacDT_Click();
    void cboDanhmuc_Click();
    void cboKieunhapdiem_Click();
    void cboCongthuc_Click();
    void cboHocky_Click();
    void cboBacDTCN_Click();
    void cboNganh_Click();

    QTabWidget *bmTab = nullptr;
    QPushButton *cmdNew = nullptr, *cmdEdit = nullptr, *cmdDel = nullptr, *cmdSave = nullptr, *cmdExit = nullptr;
    QToolButton *cmdExcel = nullptr, *cmdPaste = nullptr, *cmdSX = nullptr, *cmdNext = nullptr, *cmdPrev = nullptr;
    // Course units.
    bmTxCombo *cboBacDT = nullptr;
    bmSheet *GridHP = nullptr;
    // Catalogues.
    bmTxCombo *cboDanhmuc = nullptr;
    bmSheet *GridDM = nullptr;
    // Grade formulas.
    bmTxCombo *cboKieunhapdiem = nullptr, *cboCongthuc = nullptr, *cboLoaidiem = nullptr;
    bmSheet *GridCT1 = nullptr, *GridCT2 = nullptr;
    // Terms.
    bmTxCombo *cboBacDTHK = nullptr, *cboNamhoc = nullptr;
    bmSheet *GridHK = nullptr;
    // Specializations.
    bmTxCombo *cboBacDTCN = nullptr, *cboNganh = nullptr;
    bmSheet *GridCN = nullptr;

private:
    // Busy while a save writes; ready again however it ends. Going ready
    // reads the rights again, which may fail as the save did: the shared
    // scope keeps that inside its destructor.
    class Busy : public listwin::BusyScope {
    public:
        explicit Busy(frmDataSys *w) : BusyScope([w](bool ready) { w->SetBusy(ready); }) {}
    };

    // A page: the lists above with their labels (and buttons at the right), the grid below.
    QWidget *makePage(const char *name, const QList<QPair<QString, QWidget *>> &lists, QWidget *body,
                      const QList<QWidget *> &trailing = {});
    QWidget *buildPageHP();
    QWidget *buildPageDM();
    QWidget *buildPageCT();
    QWidget *buildPageHK();
    QWidget *buildPageCN();
    void connectPages();

    // Course units.
    void LoadHocphan();
    void AddHP();
    void SaveHocphan();
    void DeleteHP();
    // Catalogues.
    void LoadDanhmuc();
    // A catalogue is chosen and its table has its key column; warns when not.
    bool catalogueReady();
    void AddDM();
    void SaveDanhmuc();
    void DeleteDM();
    // Ties the chosen catalogue's columns to the fields its save writes.
    void bindDanhmuc();
    // Grade formulas.
    void LoadKieunhapdiem();
    int kind() const;
    void AddCT();
    void SaveCongthuc();
    void DeleteCT();
    // Terms.
    void FillListsHK();
    void LoadHocky();
    void SaveHocky();
    void DeleteHK();
    // Specializations.
    void FillListsCN();
    void LoadChuyennganh();
    void AddCN();
    void SaveChuyennganh();
    void DeleteCN();

    // A page's Delete of its grid row r: a row the load listed is compared
    // with the load and removed by remove in one transaction
    // (gridsave::erase), a row changed or deleted elsewhere since is refused
    // with the message shown (false); a row never stored needs nothing. True
    // when the grid row may go. Other failures are thrown.
    bool eraseRow(const gridsave::GridRows &rows, gridsave::Table table, int r,
                  const std::function<void(const gridsave::Row &)> &remove);
    bmSheet *currentGrid() const;
    // Shows a refused check and moves to its cell or control.
    void showFault(const catalogues::Fault &f, bmSheet *grid);
    // Appends an empty editable row and returns it.
    int appendRow(bmSheet *grid);
    // Numbers column 1 (Stt) 1, 2, 3 ... from the top.
    static void renumber(bmSheet *grid);

    QString m_right;
    // What each page's grid saves.
    gridsave::GridRows m_rowsHP, m_rowsDM, m_rowsHK, m_rowsCN;
    QString m_formulaLoaded; // the chosen formula's details as loaded (congthuc::Chitiet1, 2)
    // The catalogue's order as loaded (or saved since): each row's TT by key,
    // and the keys in the grid's order then.
    QHash<QString, QString> m_orderDM;
    QStringList m_keptDM;
    QStringList keysDM() const;
    QString nameDM(int row) const;
    QVector<catalogues::danhmuc::Catalogue> m_catalogues;
    catalogues::danhmuc::Layout m_layout;
    QVector<catalogues::congthuc::Component> m_components;
    QStackedWidget *m_formulaGrids = nullptr;
};
