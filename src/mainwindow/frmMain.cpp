#include "mainwindow/frmMain.h"

#include "fillbar/StatusBar.h"
#include "mainwindow/MainLists.h"
#include "mainwindow/bmCmdBar.h"
#include "mainwindow/modMenu.h"
#include "mainwindow/modWatch.h"
#include "shared/AccountChanged.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/MainHost.h"
#include "shared/Paths.h"
#include "shared/Profile.h"
#include "shared/controls/bmLabel.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTreeView.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modFiles.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"
#include "shared/modDeclares.h"
#include "shared/modMessage.h"
#include "shared/modNetRenew.h"
#include "shared/WindowManagement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QMenuBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

namespace {

QPointer<frmMain> &theMain()
{
    static QPointer<frmMain> w;
    return w;
}

// Pixels of a length the layout gives in twips.
int twipsX(const QWidget *w, int twips)
{
    return qRound(twips * w->logicalDpiX() / 1440.0);
}

// What the bars show when the menu file cannot be read: enough to leave.
const char *const kFallbackMenu = R"(
band MENU menubar
  group mnuHethong "&Hệ thống"
    item mnuHT_ReLogin "Đăng nhập lại"
    item mnuHT_Exit "Thoát"
  group mnuTrogiup "&Trợ giúp"
    item mnuTG_Tacgia "Giới thiệu"
band STANDARD toolbar
)";

// Working windows that fill the work area after every arrangement.
bool arrangedByName(const QString &name)
{
    static const char *const prefixes[] = {"frmDS",      "frmNhapdiem", "frmHocphi",  "frmHoso",     "frmXet",
                                           "frmFilter",  "frmTKB",      "frmDanhsach", "frmThongke", "frmDangky",
                                           "frmHocbong", "frmTongket",  "frmChucvu",  "frmSoluong",  "frmPhongthi",
                                           "frmGiaovien", "frmThongtin", "frmDetai",  "frmHoidong"};
    static const char *const exact[] = {"frmPrev",      "frmNhatky", "frmDiemdanh", "frmRenluyen",
                                        "frmBangTN",    "frmMienchuyen", "frmHoanthi"};
    for (const char *p : prefixes)
        if (name.startsWith(QLatin1String(p)))
            return true;
    for (const char *e : exact)
        if (name == QLatin1String(e))
            return true;
    return false;
}

} // namespace

frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    // Load, in the order of the window's load.
    modMessage::ShowWaiting();
    gMainDaMo = true;
    theMain() = this;
    setObjectName(QStringLiteral("frmMain"));
    setAttribute(Qt::WA_DeleteOnClose);

    MDITab = new QMdiArea(this);
    MDITab->setObjectName(QStringLiteral("MDITab"));
    MDITab->setViewMode(QMdiArea::TabbedView);
    MDITab->setTabsClosable(true);
    MDITab->setTabsMovable(true);
    MDITab->setDocumentMode(true);
    // Only the working windows of the arrangement fill the work area.
    MDITab->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    mainhost::setMainWindow(this, MDITab);
    // The working windows follow the work area's size (it has none until the window shows).
    MDITab->viewport()->installEventFilter(this);

    LoadMenuFile();
    buildLeftPane();
    // The catalogue dialogs rebuild the home-class tree after they save.
    mainhost::setTreeLop(bmTreeLSH, imgListTree);
    vSplit = new QSplitter(Qt::Horizontal, this);
    vSplit->setObjectName(QStringLiteral("vSplit"));
    vSplit->addWidget(LeftPan);
    vSplit->addWidget(MDITab);
    vSplit->setStretchFactor(1, 1);
    vSplit->setCollapsible(0, false);
    vSplit->setCollapsible(1, false);
    // The work area would otherwise take the largest minimum of the windows
    // it holds as its own: the main window grew past its screen and the
    // splitter squeezed the tree pane each time a wide window opened. A
    // window wider or taller than the area scrolls in it instead.
    MDITab->setMinimumSize(twipsX(this, 2500), 200);
    MDITab->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MDITab->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(vSplit);
    // The left pane stops 2500 twips from the left edge (or at its four tabs)
    // and at half the window's width.
    LeftPan->setMinimumWidth(twipsX(this, 2500));
    // A width the user drags is his: kept from then on, within the limit.
    connect(vSplit, &QSplitter::splitterMoved, this, [this] {
        const QList<int> sizes = vSplit->sizes();
        if (sizes.size() == 2) {
            const int limit = paneLimit();
            if (sizes.at(0) > limit)
                vSplit->setSizes({limit, sizes.at(0) + sizes.at(1) - limit});
            m_draggedPane = std::min(sizes.at(0), limit);
        }
        XepCuaso();
    });
    buildStatusBar();
    SetupGrids();
    QCoreApplication::processEvents();

    OpenListWindows();
    SetupTimkiem();
    QCoreApplication::processEvents();

    placeOnScreen();
    lblEdu->setText(gDonvi + QStringLiteral(" - ") + gDonviCQ);
    setWindowTitle(LoadCaption());
    ApplyMenuState();
    ChonTab(1);
    ShowMasterTools();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);
    Timer1->start();
    Timer1_Timer();
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(2000);
    connect(Timer2, &QTimer::timeout, this, &frmMain::Timer2_Timer);
    Timer2->start();
    timNetRenew = new QTimer(this);
    timNetRenew->setObjectName(QStringLiteral("timNetRenew"));
    timNetRenew->setInterval(60000);
    connect(timNetRenew, &QTimer::timeout, this, &frmMain::timNetRenew_Timer);
    timNetRenew->start();

    mainhost::setPopupMenuHandler([this](const QString &band) { ShowPopupMenu(band); });
    mainhost::setMenuCommandHandler([this](const QString &key) { ChonMenu(key); });
    account::onChanged(this, [this] { ReLogin(); });
    modMessage::HideWaiting();
}

frmMain::~frmMain()
{
    if (theMain() == this) {
        mainhost::setPopupMenuHandler({});
        mainhost::setMenuCommandHandler({});
    }
}

frmMain *frmMain::instance()
{
    return theMain();
}

QWidget *frmMain::listWindow(int tab) const
{
    return tab >= 1 && tab <= mainlists::kTabs ? m_lists[tab].data() : nullptr;
}

void frmMain::ShowListWindow(int tab)
{
    QWidget *w = listWindow(tab);
    auto *sub = w ? qobject_cast<QMdiSubWindow *>(w->parentWidget()) : nullptr;
    if (!sub)
        return;
    // The window tabs record the activation (and leave the left tab as it is).
    if (MDITab->activeSubWindow() != sub)
        MDITab->setActiveSubWindow(sub);
    sub->raise();
}

void frmMain::LoadMenuFile()
{
    bmCmdBar1 = new bmCmdBar(this);
    bmCmdBar1->setObjectName(QStringLiteral("bmCmdBar1"));
    const QString path = paths::programFile(QString::fromLatin1(menufile::kFileName));
    try {
        bmCmdBar1->load(menufile::load(path));
    } catch (const menufile::ParseError &e) {
        modMessage::MsgCritical(e.text() + QStringLiteral("\nChương trình chỉ hiện các lệnh tối thiểu."));
        bmCmdBar1->load(menufile::parse(QString::fromUtf8(kFallbackMenu)));
    }
    connect(bmCmdBar1, &bmCmdBar::ItemClick, this, [this](const QString &key) { ChonMenu(key); });
    // The institution line at the right end of the menu bar.
    lblEdu = new bmLabel(menuBar());
    lblEdu->setObjectName(QStringLiteral("lblEdu"));
    lblEdu->setContentsMargins(0, 0, 6, 0);
    menuBar()->setCornerWidget(lblEdu, Qt::TopRightCorner);
}

void frmMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBarPic"));
    fillbar::installStatusBar(bar);
    BoxDay = new bmLabel(bar);
    BoxDay->setObjectName(QStringLiteral("BoxDay"));
    BoxDay->setAlignment(Qt::AlignCenter);
    BoxDay->setMinimumWidth(80);
    BoxTime = new bmLabel(bar);
    BoxTime->setObjectName(QStringLiteral("BoxTime"));
    BoxTime->setAlignment(Qt::AlignCenter);
    BoxTime->setMinimumWidth(64);
    bar->addPermanentWidget(BoxDay);
    bar->addPermanentWidget(BoxTime);
}

void frmMain::OpenListWindows()
{
    for (int tab = 1; tab <= mainlists::kTabs; ++tab) {
        const QString name = mainlists::formName(tab);
        if (!forms::isRegistered(name))
            continue;
        QWidget *w = forms::open(name, {}, mainlists::caption(tab));
        m_lists[tab] = w;
        // The list windows stay from load to unload: their window tabs do not close them.
        w->installEventFilter(this);
        QCoreApplication::processEvents();
    }
    connect(MDITab, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
        if (!sub || !sub->widget())
            return;
        for (int tab = 1; tab <= mainlists::kTabs; ++tab) {
            if (m_lists[tab] && sub->widget() == m_lists[tab]) {
                // Recorded first, so the tab of the window itself does not change.
                m_tabWindow = m_lists[tab];
                ChonTab(tab);
                return;
            }
        }
    });
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (MDITab && watched == MDITab->viewport() && event->type() == QEvent::Resize) {
        XepCuaso();
        return false;
    }
    if (bmTreeLSH && watched == bmTreeLSH->viewport()) {
        const auto *m = static_cast<QMouseEvent *>(event);
        if (event->type() == QEvent::MouseButtonPress && m->button() == Qt::RightButton) {
            // The node under the pointer is selected and clicked before the menu opens.
            if (QTreeWidgetItem *it = bmTreeLSH->itemAt(m->position().toPoint())) {
                bmTreeLSH->setCurrentItem(it);
                bmTreeLSH_NodeClick(bmTreeLSH->nodeOf(it));
            }
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && m->button() == Qt::RightButton) {
            if (!gDangChonNut && (gKeyLSH.size() == 6 || gKeyLSH.size() == 8))
                ShowPopupMenu(QStringLiteral("mnuBC"));
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            for (int tab = 1; tab <= mainlists::kTabs; ++tab) {
                if (watched == chosenList(tab)) {
                    OpenChosenRow(tab, chosenList(tab)->Row());
                    return true;
                }
            }
        }
    }
    if (event->type() == QEvent::Close && !m_unloading) {
        for (int tab = 1; tab <= mainlists::kTabs; ++tab) {
            if (m_lists[tab] && watched == m_lists[tab]) {
                event->ignore();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

QString frmMain::LoadCaption()
{
    return QStringLiteral("He thong Quan ly dao tao Tin chi") + (gTieude.isEmpty() ? QStringLiteral(" ") : QStringLiteral(" - "))
           + gTieude + QStringLiteral(" (user: ") + gMaUser + QStringLiteral(")");
}

QString frmMain::ReLoginCaption()
{
    return QStringLiteral("He thong Quan ly dao tao") + (gTieude.isEmpty() ? QString() : QStringLiteral(" - ")) + gTieude
           + QStringLiteral(" (user: ") + gMaUser + QStringLiteral(")");
}

void frmMain::ResizeMe()
{
    if (isMinimized())
        return;
    // The left pane takes the width the user dragged it to, else the width
    // its names need up to two fifths of the window, whatever window is in
    // front; the trees take three quarters of its height.
    const int total = vSplit->width();
    const int limit = paneLimit();
    const int left = m_draggedPane > 0 ? std::min(m_draggedPane, limit)
                                       : std::max(LeftPan->minimumSizeHint().width(), std::min({leftPaneWidth(), total * 2 / 5, limit}));
    vSplit->setSizes({left, std::max(0, total - left)});
    const int h = hSplit->height();
    if (h > 0)
        hSplit->setSizes({h * 3 / 4, h - h * 3 / 4});
    XepCuaso();
}

int frmMain::leftPaneWidth() const
{
    const int fixed = twipsX(this, 3600);
    // The names cut at that width (the majors under their open course years,
    // a long unit or section) widen the pane, on whichever tab they are: the
    // widest name in sight of every tree built, so a tab brought forward
    // never cuts one. The pane's own margins and frames stay as they are,
    // measured on the tree in view, with room for a scroll bar.
    const bmTreeView *shown = tree(currentTab());
    if (!shown || !shown->isVisible() || shown->viewport()->width() <= 0)
        return fixed;
    int around = LeftPan->width() - shown->viewport()->width();
    if (!shown->verticalScrollBar()->isVisible())
        around += shown->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, shown);
    int widest = 0;
    for (int tab = 1; tab <= mainlists::kTabs; ++tab) {
        const bmTreeView *t = tree(tab);
        if (t && t->NodeCount() > 0)
            widest = std::max(widest, t->NamesWidth());
    }
    return std::max(fixed, around + widest);
}

int frmMain::paneLimit() const
{
    // Half the window, and never into the work area's own minimum. The
    // window in front does not narrow the pane: one too wide for the work
    // area scrolls in it.
    const int total = vSplit->width();
    const int limit = std::min(total / 2, total - vSplit->handleWidth() - MDITab->minimumWidth());
    return std::max(limit, LeftPan->minimumSizeHint().width());
}

void frmMain::fitPaneSoon()
{
    // Once, after the nodes opened or built together are in place.
    if (m_paneFitPending)
        return;
    m_paneFitPending = true;
    QTimer::singleShot(0, this, [this] { fitPaneNow(); });
}

void frmMain::fitPaneNow()
{
    if (!m_paneFitPending)
        return;
    m_paneFitPending = false;
    ResizeMe();
}

void frmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    // Once shown and laid out: the pane takes its width, and the list of the
    // tab in use comes in front (the work area activates no child window
    // before it shows, and then the last one opened).
    QTimer::singleShot(0, this, [this] {
        // The desktop's frame, known only now, may take the window opened at
        // its place past the screen's free area: then it is maximised.
        const QScreen *s = screen();
        if (s && windowState() == Qt::WindowNoState && size() == m_placed.size() && !s->availableGeometry().contains(frameGeometry()))
            showMaximized();
        ResizeMe();
        ShowListWindow(currentTab());
    });
}

frmMain::Placement frmMain::placement(const QSize &saved, bool savedMaximized, const QRect &available, const QMargins &frame)
{
    const QSize wanted = saved.isValid() && !saved.isEmpty() ? saved : QSize(1100, 760);
    const QRect room = available.marginsRemoved(frame);
    Placement p;
    p.maximized = savedMaximized || wanted.width() > room.width() || wanted.height() > room.height();
    // Un-maximised, it comes back whole within the free area.
    const QSize size = wanted.boundedTo(room.size());
    p.normal = QRect(QPoint(0, 0), size);
    p.normal.moveCenter(room.center());
    return p;
}

void frmMain::placeOnScreen()
{
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    // The frame the desktop will draw is not known before the window shows:
    // a caption bar's height above, a thin border elsewhere.
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const QMargins frame(4, caption + 4, 4, 4);
    const int w = modDeclares::ReadIni(QStringLiteral("frmMain"), QStringLiteral("Width"), QStringLiteral("0")).toInt();
    const int h = modDeclares::ReadIni(QStringLiteral("frmMain"), QStringLiteral("Height"), QStringLiteral("0")).toInt();
    const bool max = modDeclares::ReadIni(QStringLiteral("frmMain"), QStringLiteral("Max"), QStringLiteral("0")) == QLatin1String("1");
    m_savedSize = QSize(w, h);
    m_savedMax = max;
    const QSize saved = w > 0 && h > 0 ? m_savedSize.expandedTo(minimumSizeHint()) : QSize();
    const Placement p = placement(saved, max, s->availableGeometry(), frame);
    m_placed = p.normal;
    setGeometry(p.normal);
    if (p.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void frmMain::saveSize()
{
    // The size the user leaves the window at is where it opens next time.
    const QSize size = normalGeometry().isValid() ? normalGeometry().size() : this->size();
    const bool max = isMaximized();
    if (size == m_savedSize && max == m_savedMax)
        return;
    modDeclares::WriteIniOrWarn({{QStringLiteral("frmMain"), QStringLiteral("Width"), QString::number(size.width())},
                                 {QStringLiteral("frmMain"), QStringLiteral("Height"), QString::number(size.height())},
                                 {QStringLiteral("frmMain"), QStringLiteral("Max"), max ? QStringLiteral("1") : QStringLiteral("0")}},
                                QStringLiteral("Kích thước cửa sổ chính chưa được lưu."));
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    ResizeMe();
}

void frmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        modMessage::HideWaiting();
}

void frmMain::XepCuaso()
{
    if (!MDITab || isMinimized())
        return;
    try {
        const QRect area(QPoint(0, 0), MDITab->viewport()->size());
        for (QMdiSubWindow *sub : MDITab->subWindowList()) {
            QWidget *w = sub->widget();
            if (!w || !arrangedByName(w->objectName()))
                continue;
            // A window tab shows its window without a frame of its own; windows
            // opened before the work area had a size get it here. A window
            // already in its place is not drawn again.
            if (MDITab->viewMode() == QMdiArea::TabbedView) {
                if (sub->isMaximized())
                    continue;
                sub->showMaximized();
            } else {
                if (sub->geometry() == area)
                    continue;
                sub->setGeometry(area);
            }
            w->update();
        }
    } catch (...) {
        // A window that refuses its place ends this pass only.
    }
}

void frmMain::Timer1_Timer()
{
    const QDateTime now = QDateTime::currentDateTime();
    BoxTime->setText(now.toString(QStringLiteral("HH:mm:ss")));
    BoxDay->setText(now.date().toString(QStringLiteral("dd/MM/yyyy")));
}

void frmMain::Timer2_Timer()
{
    // Paused while the tick runs, so a tick never starts while a message of the previous one is open.
    Timer2->stop();
    modWatch::WatchdogHooks h;
    h.probe = [] { modWatch::ProbeConnection(); };
    h.reopen = [] { return modGlobal::OpenConnection(); };
    h.critical = [](const QString &text) { modMessage::MsgCritical(text); };
    h.endProgram = [] { modGlobal::UnloadAll(true); };
    const QPointer<frmMain> self(this);
    if (modWatch::WatchdogTick(h) != modWatch::WatchdogResult::Ended && self)
        Timer2->start();
}

void frmMain::timNetRenew_Timer()
{
    // The window never waits on the network: the offer comes with the answer,
    // and no answer is no offer. The timer rests until then.
    timNetRenew->stop();
    modNetRenew::GetServerVersionAsync(this, [this](const QString &serverVersion) {
        modWatch::UpdateHooks h;
        h.serverVersion = [serverVersion] { return serverVersion; };
        h.programVersion = [] { return modNetRenew::GetExeVersion(); };
        h.ask = [](const QString &q) { return modMessage::MsgYesNo(q); };
        h.startUpdater = [] { modHethong::OpenFileInAppFolder(QStringLiteral("CadmostelNetRenew")); };
        h.openPage = [](const QUrl &url) { QDesktopServices::openUrl(url); };
        const QPointer<frmMain> self(this);
        const modWatch::UpdateResult r = modWatch::UpdateTick(h, profile().ShowWebCapnhat);
        if (self && (r == modWatch::UpdateResult::NoAnswer || r == modWatch::UpdateResult::NotNewer))
            timNetRenew->start();
    }, modNetRenew::VersionFileUrl());
}

void frmMain::ApplyMenuState()
{
    for (const QString &key : bmCmdBar1->itemKeys())
        bmCmdBar1->setKeyAvailable(key, commandAvailable(key));
    if (gLaQuantri)
        ApDungQuyenUser();
    else
        ApDungQuyenGV();
    // An installation without the product's branding offers no guide and no update.
    for (const char *key : {"mnuTG_Help", "mnuTG_NetRenew"})
        bmCmdBar1->setKeyVisible(QLatin1String(key), !profile().AnThuonghieu());
}

void frmMain::ApDungQuyenUser()
{
    bmCmdBar1->enableAll();
    const QSet<QString> held = modMenu::HeldRights();
    for (const modMenu::RightRow &row : modMenu::RightRows())
        for (const QString &key : row.keys)
            bmCmdBar1->setKeyEnabled(key, modMenu::KeyAllowed(key, true, held));
}

void frmMain::ApDungQuyenGV()
{
    bmCmdBar1->enableAll();
    for (const QString &key : modMenu::TeacherClosedKeys())
        bmCmdBar1->setKeyEnabled(key, false);
}

void frmMain::ReLogin()
{
    modMessage::ShowWaiting();
    // Every other window goes, the list windows and the waiting notice stay.
    // Guarded before the first close: closing one window and the events after
    // it can delete another of the list (a fading notice, a window it owns).
    QList<QPointer<QWidget>> forms;
    for (QWidget *w : modHethong::loadedForms())
        forms << w;
    for (const QPointer<QWidget> &p : std::as_const(forms)) {
        if (!p || p == this)
            continue;
        const QString name = p->objectName();
        if (name.startsWith(QLatin1String("frmDS")) || name == QLatin1String("frmWaiting")
            || name == QLatin1String("Cadmostel"))
            continue;
        const bool child = qobject_cast<QMdiSubWindow *>(p->parentWidget()) != nullptr;
        if (!child && !p->isVisible())
            continue;
        if (child)
            p->parentWidget()->close();
        else
            p->close();
        QCoreApplication::processEvents();
    }
    gKeyLSHLuu = gKeyLSH;
    gKeyLHPLuu = gKeyLHP;
    gBacDTLHPLuu = gBacDTLHP;
    gKeyDVLuu = gKeyDV;
    gKeyNPLuu = gKeyNP;
    for (bmTreeView *t : {bmTreeLSH, bmTreeLHP, bmTreeDV, bmTreeNP})
        t->Clear();
    setWindowTitle(ReLoginCaption());
    GridDS->ClearRows();
    // The chosen lists of the previous account's other tabs go as well: the
    // new account may not see what they hold.
    GridDSLHP->ClearRows();
    GridDSGV->ClearRows();
    GridDSPH->ClearRows();
    m_tabWindow = nullptr;
    ChonTab(1);
    ApplyMenuState();
    // Every list window sets its buttons by the new account's rights.
    for (int tab = 1; tab <= mainlists::kTabs; ++tab)
        mainlists::call(m_lists[tab], QStringLiteral("SetRight"));
    modMessage::HideWaiting();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // Every window inside asks about its edits while the connection is open,
    // the main window's own lists included; one that refuses keeps the
    // program running.
    if (!m_unloaded) {
        m_unloading = true;
        if (!modHethong::CloseLoadedForms(this)) {
            m_unloading = false;
            event->ignore();
            return;
        }
    }
    Unload();
    event->accept();
}

void frmMain::Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_unloading = true;
    saveSize();
    for (QTimer *t : {Timer1, Timer2, timNetRenew})
        if (t)
            t->stop();
    modHethong::GhiNhatky(QStringLiteral("Đăng xuất"), QString(), QString());
    try {
        cboNdTk->Clear();
        GridDS->ClearRows();
    } catch (...) {
    }
    const QString localFile = gLocalDB.isOpen() ? gLocalDB.sqliteFile() : QString();
    try {
        if (gLocalDB.isOpen() && gLocalDB.tableExists(QStringLiteral("FilterGrid")))
            gLocalDB.exec(QStringLiteral("DELETE FROM FilterGrid"));
    } catch (...) {
    }
    mainhost::setPopupMenuHandler({});
    mainhost::setMenuCommandHandler({});
    modGlobal::UnloadAll(false);
    QCoreApplication::processEvents();
    // The program writes no scratch files of its own into the program folder
    // (temporary files clean themselves up), so nothing there is deleted by pattern.
    if (!localFile.isEmpty())
        modFiles::CompactLocalDB(localFile);
}

// Tab (1 to 4, default 1) and Key: a node to click once the window has
// loaded (the screenshot tool shows a list that way).
CAD_REGISTER_FORM(frmMain, {}, [](const forms::Args &a) -> QWidget * {
    auto *w = new frmMain;
    const QString key = a.value(QStringLiteral("Key")).trimmed();
    if (!key.isEmpty())
        w->ShowNode(qBound(1, a.value(QStringLiteral("Tab"), QStringLiteral("1")).toInt(), 4), key);
    return w;
})
