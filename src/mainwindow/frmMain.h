#pragma once
// The program's main window: command bars from the menu file, the left pane
// with the four trees and their search frames, the child windows in a tabbed
// work area, the status bar with progress and clock, the connection watchdog
// and the update check. Every command reaches ChonMenu by its menu key.
//
// The window is split by concern over several files: frmMain.cpp (shell,
// load, unload, timers, rights, re-login), frmMainTrees.cpp (tabs, trees,
// selection checks, navigation), frmMainTreeEdit.cpp (the trees' add, edit
// and delete buttons), frmMainSearch.cpp (search frames and chosen lists),
// frmMainCommands.cpp (the dispatcher and the system, management and help
// commands) and frmMainLists.cpp (context menus, moves and tools).
#include <QMainWindow>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <functional>

namespace modMain {
struct Shown;
struct ShownNode;
}

class bmCmdBar;
class bmImageList;
class bmLabel;
class bmSheet;
class bmTreeView;
class bmTxCombo;
class QGroupBox;
class QLineEdit;
class QMdiArea;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QToolButton;

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // The main window while it is open; nullptr otherwise.
    static frmMain *instance();

    // ----- controls -----
    bmCmdBar *bmCmdBar1 = nullptr;
    bmLabel *lblEdu = nullptr;
    QSplitter *vSplit = nullptr; // left pane | work area
    QWidget *LeftPan = nullptr;
    QSplitter *hSplit = nullptr; // trees | search frames
    QWidget *FrameTC = nullptr;
    QTabWidget *bmTab = nullptr;
    QWidget *picLSH = nullptr, *picLHP = nullptr, *picDV = nullptr, *picNP = nullptr;
    bmTreeView *bmTreeLSH = nullptr, *bmTreeLHP = nullptr, *bmTreeDV = nullptr, *bmTreeNP = nullptr;
    bmImageList *imgListTree = nullptr;
    QToolButton *cmdAdd = nullptr, *cmdEdit = nullptr, *cmdDel = nullptr, *cmdTT = nullptr, *cmdViewall = nullptr,
                *cmdCheck = nullptr, *cmdRefresh = nullptr;
    QToolButton *cmdAddLHP = nullptr, *cmdEditLHP = nullptr, *cmdDelLHP = nullptr, *cmdCheckLHP = nullptr,
                *cmdRefreshLHP = nullptr;
    QToolButton *cmdAddDV = nullptr, *cmdEditDV = nullptr, *cmdDelDV = nullptr, *cmdCheckDV = nullptr,
                *cmdRefreshDV = nullptr;
    QToolButton *cmdAddNP = nullptr, *cmdEditNP = nullptr, *cmdDelNP = nullptr, *cmdCheckNP = nullptr,
                *cmdRefreshNP = nullptr;
    QStackedWidget *searchFrames = nullptr;
    QGroupBox *FrameTK = nullptr, *FrameTKLHP = nullptr, *FrameTKGV = nullptr, *FrameTKPH = nullptr;
    bmTxCombo *cboNdTk = nullptr, *cboNdTkLHP = nullptr, *cboNdTkGV = nullptr, *cboNdTkPH = nullptr;
    QLineEdit *txtInfo = nullptr, *txtInfoLHP = nullptr, *txtInfoGV = nullptr, *txtInfoPH = nullptr;
    QToolButton *cmdFind = nullptr, *cmdFindLHP = nullptr, *cmdFindGV = nullptr, *cmdFindPH = nullptr;
    bmSheet *GridDS = nullptr, *GridDSLHP = nullptr, *GridDSGV = nullptr, *GridDSPH = nullptr;
    QMdiArea *MDITab = nullptr;
    bmLabel *BoxDay = nullptr, *BoxTime = nullptr;
    QTimer *Timer1 = nullptr, *Timer2 = nullptr, *timNetRenew = nullptr;

    // ----- shell -----
    // The list window of a left tab (1 to 4); nullptr while its subsystem is missing.
    QWidget *listWindow(int tab) const;
    // Brings the list window of a left tab to the front of the work area.
    void ShowListWindow(int tab);
    void ResizeMe();
    // Fills the work area with the working windows of the arrangement list.
    void XepCuaso();
    // The window caption of the load and of a re-login.
    static QString LoadCaption();
    static QString ReLoginCaption();
    // Clock tick.
    void Timer1_Timer();
    // Watchdog and update check ticks (their timers pause while they run).
    void Timer2_Timer();
    void timNetRenew_Timer();

    // Where the main window opens: the size the user left it at (saved;
    // none: 1100 x 760) centred in the screen's free area, maximised when
    // the user left it so or when that size with the desktop's frame does
    // not fit; normal is where it comes back to un-maximised, within the area.
    struct Placement {
        QRect normal;
        bool maximized = false;
    };
    static Placement placement(const QSize &saved, bool savedMaximized, const QRect &available, const QMargins &frame);

    // ----- tabs and trees -----
    int currentTab() const;
    void ChonTab(int tab);
    // buildTree false: the caller has built the tab's tree already.
    void bmTab_Click(int tab, bool buildTree = true);
    bmTreeView *tree(int tab) const;
    // The node click of a tab's tree.
    void NodeClick(int tab, int node);
    void bmTreeLSH_NodeClick(int node);
    void bmTreeLHP_NodeClick(int node);
    void bmTreeDV_NodeClick(int node);
    // Before a click or tick replaces the tab's list: false when the list
    // keeps its unsaved edits (its question was answered so, or the save
    // failed); the tree then shows listedKey's node again.
    bool listMayReload(int tab, const QString &listedKey);
    void bmTreeNP_NodeClick(int node);
    void NodeCheck(int tab, int node);
    // The master's tools of the toolbar show while a master's node is chosen.
    void ShowMasterTools();
    void cmdCheck_Click(int tab);
    void cmdRefresh_Click(int tab);
    // Builds the tree of a tab as its tab change does.
    void BuildTree(int tab);
    // Builds the tab's tree if it has no nodes yet.
    void BuildTreeOnce(int tab);
    // Selection checks: they bring their tab to the front first.
    bool SelectNode(int keyLen, bool msg);
    bool SelectLop(bool msg);
    bool SelectDSLop(int keyLen, bool msg);
    bool SelectLopHP(bool msg);
    bool SelectDSLopHP(int keyLen, bool msg);
    bool SelectDonvi(bool msg);
    bool SelectDSDonvi(bool msg);
    bool SelectNhomphong(bool msg);
    bool SelectDSNhomphong(bool msg);
    bool SelectDSPhongthi(bool msg);
    QString SelectedNodeText() const;
    QString SelectedNodeTextLHP() const;
    QString SelectedNodeTextDV() const;
    QString SelectedNodeTextNP() const;
    // Tree walkers: append the codes under a node to their list.
    void TaoDSLop(int node);
    void TaoDSLopHP(int node);
    void TaoDSDonvi(int node);
    void TaoDSNhomphong(int node);
    void TaoDSPhongthi(int node);
    // Quoted codes of the exam rooms of a course in a term for an attempt (1 or 2), "''" first.
    static QString TaoDSPhongthiHocphan(const QString &maHK, const QString &maHP, int lan);

    // ----- navigation -----
    Q_INVOKABLE void ShowSV(const QString &maSV);
    Q_INVOKABLE void ShowSVLHP(const QString &maSV, const QString &maLHP);
    Q_INVOKABLE void ShowGV(const QString &maGV);
    Q_INVOKABLE void ShowLHP(const QString &maLHP);
    void ShowPH(const QString &maPH);
    void ShowPopupMenu(const QString &band);
    // Brings a tab to the front and clicks the node of that key, as a user would.
    void ShowNode(int tab, const QString &key);
    // False: hourglass; true: normal pointer. Events run once either way.
    void SetEnabled(bool on);
    // This program's working list Danhsach from the chosen students.
    void TaoDanhsachTimkiem();

    // ----- tree buttons: add, edit, delete -----
    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdDel_Click();
    void cmdTT_Click();
    void cmdViewall_Click();
    void cmdAddLHP_Click();
    void cmdEditLHP_Click();
    void cmdDelLHP_Click();
    void cmdAddDV_Click();
    void cmdEditDV_Click();
    void cmdDelDV_Click();
    void cmdAddNP_Click();
    void cmdEditNP_Click();
    void cmdDelNP_Click();

    // ----- search frames and chosen lists -----
    void SetupGrids();
    void SetupTimkiem();
    void cmdFind_Click();
    void cmdFindLHP_Click();
    void cmdFindGV_Click();
    void cmdFindPH_Click();
    // The chosen list of a tab (GridDS .. GridDSPH).
    bmSheet *chosenList(int tab) const;
    // Opens the record of a chosen list's row.
    void OpenChosenRow(int tab, int row);
    // Adds a row to a chosen list: its text and code, and what its list
    // showed of it (a list window's ShownRow, a search's row) for a move to
    // compare; without that, its text is the name it showed.
    void AddChosenRow(bmSheet *grid, const QString &text, const QString &data, const QVariantMap &shown = {});
    // The rows of a chosen list as their lists showed them.
    QVector<modMain::Shown> chosenShown(bmSheet *grid) const;
    // Checks of the chosen lists (each shows its warning).
    bool KiemtraDSChon(int n);
    bool KhacLopHP();
    bool KhacPhongthi(int lan);
    bool KhacDonvi();
    bool DSLHPRong();
    bool DSGVRong();
    bool DSPHRong();
    // Readers of the chosen lists (quoted code lists).
    QString DSSVChon(const QString &flagColumn = QString());
    QString DSLopChon();
    QString DSSVChonLHP();
    QString DSGVChon();
    QString DSPHChon();

    // The current row of a list window's grid; 0 (after the warning) when none.
    int currentListRow(int tab, const QString &warning);

    // ----- rights and re-login -----
    void ApDungQuyenUser();
    void ApDungQuyenGV();
    // Menu rights of the signed-in account and the commands that exist.
    void ApplyMenuState();
    void ReLogin();

    // ----- dispatcher -----
    enum class Dispatch { Ran, Unknown, Unavailable, Refused };
    struct MenuCommand {
        QString key;
        // Windows (form names) and reports (show-routines) the command needs.
        QStringList forms;
        QStringList reports;
        // Empty while the command belongs to a part of the program not built yet.
        std::function<void(frmMain &)> run;
    };
    static const QVector<MenuCommand> &commands();
    static const MenuCommand *command(const QString &key);
    // True when the command is built and every window and report it needs exists.
    static bool commandAvailable(const QString &key);
    // What a dispatch of the key would do, without doing it.
    Dispatch check(const QString &key) const;
    Dispatch ChonMenu(const QString &key);

    // ----- opening windows and reports -----
    // Opens a dialog by form name modally; false (with a message) when it does not exist.
    bool ShowModal(const QString &formName, const QMap<QString, QString> &args = {});
    // A new child window of the work area; the one window of that name when single.
    QWidget *OpenChild(const QString &formName, const QString &caption, bool single = false,
                       const QMap<QString, QString> &args = {});
    // Runs a show-routine by name after its hand-over globals are set.
    void RunReport(const QString &routine, const QMap<QString, QString> &args = {});

    // ----- moves -----
    // The waiting move (modMain::gChuyenTu) into the class, unit or room
    // group, then its done notice; a failure is said. A chosen row no longer
    // as its list showed it is the grids' stale refusal: the tree of the tab
    // shows again the node listed before the click (listedKey), and the
    // refusal offers to load again the list the move was chosen from.
    enum class MoveEnd { Moved, Failed, Stale };
    MoveEnd ChuyenLop(const QString &maL, const QString &listedKey);
    MoveEnd ChuyenDonvi(const QString &maDV, const QString &listedKey);
    MoveEnd ChuyenNhomphong(const QString &maNP, const QString &listedKey);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLeftPane();
    // The left pane's width after a resize: 3600 twips, or what the trees
    // need to show the names in sight whole, on every tab built.
    int leftPaneWidth() const;
    // The pane's width taken again once the events in hand have run.
    void fitPaneSoon();
    // The fit asked for, done at once (before the window is painted).
    void fitPaneNow();
    bool m_paneFitPending = false;
    // The widest the pane may be: half the window, and never into the work
    // area's own minimum.
    int paneLimit() const;
    // Opens within the screen (placement), as the user left it.
    void placeOnScreen();
    // Keeps the size the user leaves the window at, when it changed.
    void saveSize();
    QSize m_savedSize;
    bool m_savedMax = false;
    QRect m_placed; // where placeOnScreen put it
    // The width the user dragged the pane to (0: none yet): kept across
    // nodes, tabs and resizes as far as the limit allows.
    int m_draggedPane = 0;
    QWidget *buildTreePanel(int tab);
    QGroupBox *buildSearchFrame(int tab);
    void buildStatusBar();
    void LoadMenuFile();
    void OpenListWindows();
    void Unload();
    void SelectTreeNode(int tab, const QString &key);
    bool SelectRowByCode(int tab, const QString &column, const QString &code);
    void runCommand(const MenuCommand &c);
    // The parts of the dispatcher's table: system, management, exam rooms,
    // reports and help; the list windows' and chosen lists' menus and the tools.
    static QVector<MenuCommand> systemCommands();
    static QVector<MenuCommand> listCommands();
    // Form or show-routine names of a command.
    static QStringList names(std::initializer_list<const char *> list);
    // The root caption of the class tree.
    static QString classTreeCaption();
    // The student of the class list's current row (gMaSVChon set to it); "" after the warning when none.
    QString currentStudent();

    MoveEnd runMove(int tab, const QString &listedKey, const QString &failure, const std::function<void()> &move);
    // A tab's node as its tree shows it: key and text.
    modMain::ShownNode shownNode(int tab, const QString &key) const;
    // The section tree built again, and the section selected read as shown (noteSection).
    void LoadTreeLHP();
    // The selected section's rows (modMain::SectionRows), read as it is
    // selected or its tree built: what the section's Delete compares.
    void noteSection();
    QString m_sectionKey;
    QStringList m_sectionRows;

    QPointer<QWidget> m_lists[5];
    QWidget *m_tabWindow = nullptr; // list window last activated through the window tabs
    bool m_unloading = false;
    bool m_unloaded = false;
    QString m_keyLSHTruoc;
};
