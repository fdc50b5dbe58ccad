// Every button of every registered window, pressed on a generated institution
// of both engines under the data layer's write guard: a write issued outside
// the shared saves (and the locked engine writes) fails the test, named with
// its window, button and statement; a window that fails to open fails it
// unless it is named below with the reason. The windows whose buttons wrote
// are the ones the two-workstation table must cover.
#include "StaleWindows.h"

#include "gen/Generator.h"
#include "mainwindow/MainLists.h"
#include "mainwindow/bmCmdBar.h"
#include "mainwindow/frmMain.h"
#include "reports/ShowReport.h"
#include "reports/ShowSuccess.h"
#include "reports/modRpt.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/controls/MessageBox.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTreeView.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/Recordset.h"
#include "shared/db/Value.h"
#include "shared/grid/GridSave.h"
#include "shared/db/LockedWrite.h"
#include "shared/db/WriteGuard.h"
#include "shared/modFillbar.h"
#include "shared/modMessage.h"
#include "testkit/DoneNotices.h"
#include "testkit/Guard.h"
#include "testkit/SchemaTest.h"
#include "testkit/TestDb.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>
#include <iostream>

namespace {

// Buttons and actions never pressed, by object name, and why.
const QHash<QString, QString> &notPressed()
{
    static const QHash<QString, QString> names{
        {QStringLiteral("cmdExit"), QStringLiteral("closes the window")},
        {QStringLiteral("cmdThoat"), QStringLiteral("closes the window")},
        {QStringLiteral("cmdClose"), QStringLiteral("closes the window")},
        {QStringLiteral("mnuHT_Exit"), QStringLiteral("quits the program")},
        {QStringLiteral("cmdPrint"), QStringLiteral("prints on the printer")},
        {QStringLiteral("actPrint"), QStringLiteral("prints on the printer")},
        {QStringLiteral("cmdPrintSYLL"), QStringLiteral("prints on the printer")},
        {QStringLiteral("cmdExcel"), QStringLiteral("exports to a file the user names")},
        {QStringLiteral("cmdHelp"), QStringLiteral("opens the user guide's file")},
        {QStringLiteral("cmdSend"), QStringLiteral("sends mail over the network")},
        {QStringLiteral("cmdConnect"), QStringLiteral("connects to another database")},
        {QStringLiteral("cmdLogin"), QStringLiteral("signs in again")},
        {QStringLiteral("cmdChonanhHS"), QStringLiteral("opens a picture file")},
        {QStringLiteral("cmdSetPic"), QStringLiteral("opens a picture file")},
        {QStringLiteral("cmdBrow"), QStringLiteral("opens a file")},
        {QStringLiteral("cmdBrowseLeft"), QStringLiteral("opens a file")},
        {QStringLiteral("cmdBrowseRight"), QStringLiteral("opens a file")}};
    return names;
}

// Main window keys never triggered, and why.
const QHash<QString, QString> &keysNotTriggered()
{
    static const QHash<QString, QString> keys{
        {QStringLiteral("mnuHT_Exit"), QStringLiteral("quits the program")},
        {QStringLiteral("mnuHT_ConnectDB"), QStringLiteral("connects the program to another database")},
        {QStringLiteral("mnuHT_ReLogin"), QStringLiteral("signs in again, as another account")},
        {QStringLiteral("mnuHT_Lock"), QStringLiteral("locks the program until the password is typed")},
        {QStringLiteral("mnuTG_Help"), QStringLiteral("opens the user guide's file")},
        {QStringLiteral("mnuTG_NetRenew"), QStringLiteral("starts the updater, which works over the network")},
        {QStringLiteral("mnuCC_Email"), QStringLiteral("the mail window, whose send goes over the network")}};
    return keys;
}

// Windows the sweep does not open, and why.
const QHash<QString, QString> &notSwept()
{
    static const QHash<QString, QString> names{
        {QStringLiteral("frmMain"), QStringLiteral("the main window: its keys open the registered windows, each swept on its own, "
                                                   "or end the session")},
        {QStringLiteral("frmConnectDB"), QStringLiteral("connects the program to another database; writes only the workstation's INI file")},
        {QStringLiteral("frmUpdate"), QStringLiteral("the updater: downloads over the network and swaps the program's files "
                                                     "(its own tests run it against a loopback server)")},
        {QStringLiteral("frmGuardProbe"), QStringLiteral("the guard's own probe (AWindowWritingOutsideTheSavesIsCaught)")},
        {QStringLiteral("frmStaleProbe0"), QStringLiteral("the two workstations' own probe (AStalePressThatLosesAnotherWorkstationsRowIsCaught)")},
        {QStringLiteral("frmStaleProbe1"), QStringLiteral("the two workstations' own probe (AStalePressThatLosesAnotherWorkstationsRowIsCaught)")}};
    return names;
}

// Windows that need more than the sample arguments to open, and why.
const QHash<QString, QString> &needsMore()
{
    static const QHash<QString, QString> names{
        {QStringLiteral("frmPrint"), QStringLiteral("a picture of another window's grid, opened by that window with its name")}};
    return names;
}

// Writing presses of windows with no grid case whose two-workstation case is
// kept in another test, by "window / button" ("window / *": all its presses).
const QHash<QString, QString> &coveredElsewhere()
{
    static const QHash<QString, QString> presses{
        {QStringLiteral("frmDiemdanhInfo / *"), QStringLiteral("Attendance.ADayChangedElsewhereSinceTheDialogOpenedIsRefusedAndNotWritten")},
        {QStringLiteral("frmDonvi / cmdOk"), QStringLiteral("StaleDialogs.ARecordChangedOrDeletedElsewhereIsRefusedAndNotWritten, "
                                                            "StaleDialogs.ATickMadeElsewhereIsKeptAndAStaleTickIsRefused "
                                                            "(tests/catalogues/stale_dialogs_test.cpp)")},
        {QStringLiteral("frmKhoahocThS / cmdSave"), QStringLiteral("StaleDialogs (tests/catalogues/stale_dialogs_test.cpp)")},
        {QStringLiteral("frmNhomphong / cmdOk"), QStringLiteral("RoomsTest.AGroupChangedOrDeletedElsewhereIsNotWrittenOver, "
                                                                "RoomsTest.AGroupTickMadeElsewhereIsKeptAndAStaleTickIsRefused")},
        {QStringLiteral("frmThuHocphi / cmdSave"), QStringLiteral("PaymentWindows.AStaleWindowCannotRewriteAPaymentChangedOnAnotherWorkstation")},
        {QStringLiteral("frmThuKhoankhac / cmdSave"), QStringLiteral("PaymentWindows.AStaleWindowCannotRewriteAPaymentChangedOnAnotherWorkstation")},
        {QStringLiteral("frmThuHocphi / cmdDel"), QStringLiteral("Payments.AStaleWindowDoesNotRewriteOrDeleteAPaymentChangedOnAnotherWorkstation")},
        {QStringLiteral("frmThuHocphi / cmdTTHP"), QStringLiteral("PaymentWindows.AStaleSectionOrderIsRefusedAndTheOtherWorkstationsStays")},
        {QStringLiteral("frmThuKhoankhac / cmdDel"), QStringLiteral("Payments.AStaleWindowDoesNotRewriteOrDeleteAPaymentChangedOnAnotherWorkstation")},
        {QStringLiteral("frmTinhtrang / cmdOk"), QStringLiteral("StatusChange.AStudentChangedOrDeletedElsewhereIsRefusedAndNotWritten")},
        {QStringLiteral("frmTinhtrang / cmdDel"), QStringLiteral("StatusChange.ACancelOfAStudentChangedElsewhereIsRefusedAndNotWritten")},
        {QStringLiteral("frmThutuLop / cmdChon"), QStringLiteral("StaleWindows (tests/stalewindows/stale_lists_test.cpp)")},
        {QStringLiteral("frmFilterDK / cmdDel"), QStringLiteral("StaleWindows (tests/stalewindows/stale_lists_test.cpp)")},
        {QStringLiteral("frmFilterDK / cmdSaveSX"), QStringLiteral("StaleWindows (tests/stalewindows/stale_lists_test.cpp)")},
        {QStringLiteral("frmFilterDK / cmdEdit"), QStringLiteral("Conditions.KeysDatesAndChecksOfASave (tests/lists/conditions_test.cpp)")},
        {QStringLiteral("frmPhongthiHieuchinh / cmdDel"), QStringLiteral("StaleWindows (tests/stalewindows/stale_lists_test.cpp)")},
        {QStringLiteral("frmPhongthiHieuchinh / cmdSaveTT"), QStringLiteral("StaleWindows (tests/stalewindows/stale_lists_test.cpp)")},
        {QStringLiteral("frmNoidungBC / cmdOK"), QStringLiteral("StaleWindows (tests/stalewindows/stale_lists_test.cpp)")},
        {QStringLiteral("frmLegiay / cmdOK"), QStringLiteral("StaleWindows (tests/stalewindows/stale_lists_test.cpp)")},
        {QStringLiteral("frmKhogiayTC / cmdOK"), QStringLiteral("StaleWindows (tests/stalewindows/stale_lists_test.cpp)")},
        {QStringLiteral("frmOption / *"), QStringLiteral("Options.ASaveThatStopsWritesNothing (tests/admin/option_test.cpp)")},
        {QStringLiteral("frmOptDSLop / cmdOK"), QStringLiteral("ClassList.TheChoicesOfAColumnChangedElsewhereAreRefused (tests/lists/classlist_test.cpp)")},
        {QStringLiteral("frmHocphi_LopHP / cmdDel"), QStringLiteral("SectionWindows.RemovalTakesOnlyTheShownRowsAsLoaded (tests/feewindows/section_windows_test.cpp)")},
        {QStringLiteral("frmOptTongketHK / cmdOK"), QStringLiteral("Races.ASummaryNeverStoresAnAverageOfOlderGrades")},
        {QStringLiteral("frmOptTongketNH / cmdOK"), QStringLiteral("Races.ASummaryNeverStoresAnAverageOfOlderGrades")},
        {QStringLiteral("frmOptTongketTL / cmdOK"), QStringLiteral("Races.StoredFiguresWaitForAGradeSaveAndKeepItWaiting (the summaries' one load)")},
        {QStringLiteral("frmRight / *"), QStringLiteral("Rights.TwoWorkstationsOnOneAccountNeverLoseWhatTheOtherSaved")},
        {QStringLiteral("frmBaocaoSetup / *"), QStringLiteral("Settings.TwoWorkstationsKeepEachOthersChanges (tests/reports/report_settings_test.cpp)")}};
    return presses;
}

// Writing presses that no other workstation can hold stale, and why.
const QHash<QString, QString> &cannotBeStale()
{
    static const QHash<QString, QString> presses{
        {QStringLiteral("frmEmailSMTP / *"), QStringLiteral("the workstation's mail settings")},
        {QStringLiteral("frmLogin / (opening)"), QStringLiteral("the start-up steps at sign-in: nothing was loaded before")},
        {QStringLiteral("frmNhatky / cmdDel"), QStringLiteral("the log's rows, which no window edits")},
        {QStringLiteral("frmFilter / (opening)"), QStringLiteral("ages from the stored dates, under the students' lock: nothing typed")},
        {QStringLiteral("frmFilterDK / (opening)"), QStringLiteral("ages from the stored dates, under the students' lock: nothing typed")},
        {QStringLiteral("frmFilterDK / cmdRefresh"), QStringLiteral("ages from the stored dates, under the students' lock: nothing typed")},
        {QStringLiteral("frmFilterDK / cmdXemDS"), QStringLiteral("ages from the stored dates, under the students' lock: nothing typed")},
        {QStringLiteral("frmFilterDK / cmdNew"), QStringLiteral("ages from the stored dates, under the students' lock: nothing typed")}};
    return presses;
}

// The entry of a press in one of the lists above.
QString entryOf(const QHash<QString, QString> &list, const QString &window, const QString &button)
{
    return list.value(window + QStringLiteral(" / ") + button, list.value(window + QStringLiteral(" / *")));
}

// Presses known to write outside the shared saves, each with the change that
// brings it under them. An entry that no longer escapes is named in the
// output, to be removed.
const QHash<QString, QString> &knownEscapes()
{
    // Temporary: each entry leaves as soon as its mend is on main.
    static const QHash<QString, QString> presses;
    return presses;
}

struct Finding {
    QString window, button, statement;
};

// What one sweep found.
struct Sweep {
    QStringList failedToOpen;
    QStringList closedAtOpen; // windows that closed themselves as they opened, with what they said
    QStringList threw; // presses whose handler let an exception out (the program would end)
    QVector<Finding> violations;
    QMap<QString, QStringList> writers; // window: the buttons whose press wrote
    QHash<QString, QSet<QString>> tables; // "window / button": the tables its press wrote
    int pressed = 0;
};

void settle()
{
    QElapsedTimer t;
    t.start();
    int quiet = 0;
    while (t.elapsed() < 30000 && quiet < 3) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        quiet = modFillbar::isShowing() || modMessage::isWaitingShown() ? 0 : quiet + 1;
    }
}

QSet<QWidget *> shownTopLevels()
{
    QSet<QWidget *> s;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            s.insert(w);
    return s;
}

// What a press reaches: a named button, an action of a menu or tool bar, a
// shortcut, or what a mouse does to a grid or tree of the window; fire does
// it as the user would, false when it cannot be done now.
struct Target {
    QString label;
    std::function<bool()> fire;
};

// The nodes of a tree a user clicks: the first, its first child, and the
// first leaf under it.
QTreeWidgetItem *nodeToClick(QTreeWidget *t, int n)
{
    QTreeWidgetItem *it = t->topLevelItemCount() ? t->topLevelItem(0) : nullptr;
    if (n == 0 || !it)
        return it;
    if (n == 1)
        return it->childCount() ? it->child(0) : nullptr;
    while (it->childCount())
        it = it->child(0);
    return it;
}

// A Delete empties what the other presses act on: it goes last.
bool deletes(const QString &label)
{
    const QString name = label.section(QLatin1Char('#'), 0, 0).toLower();
    return name.contains(QLatin1String("del")) || name.contains(QLatin1String("xoa"));
}

QVector<Target> targetsOf(QWidget *w)
{
    QVector<Target> out, last;
    QHash<QString, int> seen;
    const auto add = [&](const QString &name, std::function<bool()> fire) {
        const int n = seen[name]++;
        (deletes(name) ? last : out).append({n ? QStringLiteral("%1#%2").arg(name).arg(n) : name, std::move(fire)});
    };
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
        // Qt's own parts (a calendar's arrows, a tab bar's scrollers) have no name or a qt_ one.
        const QString name = b->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        if (auto *t = qobject_cast<QToolButton *>(b); t && t->defaultAction())
            continue; // pressed as its action
        add(name, [b = QPointer<QAbstractButton>(b)] {
            if (!b || !b->isEnabled() || b->isHidden())
                return false;
            b->click();
            return true;
        });
    }
    for (QAction *a : w->findChildren<QAction *>()) {
        if (a->isSeparator() || a->menu())
            continue;
        bool inMenu = false;
        for (QObject *o : a->associatedObjects())
            inMenu = inMenu || qobject_cast<QMenu *>(o) || qobject_cast<QToolBar *>(o);
        // An action of no menu is still reached by its shortcut.
        if (!inMenu && a->shortcut().isEmpty())
            continue;
        add(a->objectName().isEmpty() ? a->text().remove(QLatin1Char('&')) : a->objectName(), [a = QPointer<QAction>(a)] {
            if (!a || !a->isEnabled() || !a->isVisible())
                return false;
            a->trigger();
            return true;
        });
    }
    for (QShortcut *k : w->findChildren<QShortcut *>())
        add(QStringLiteral("shortcut %1").arg(k->key().toString()), [k = QPointer<QShortcut>(k)] {
            if (!k || !k->isEnabled())
                return false;
            emit k->activated();
            return true;
        });
    // The mouse on the grids: a double-click and a right-click on the first row.
    int n = 0;
    for (bmSheet *g : w->findChildren<bmSheet *>()) {
        const QString name = g->objectName().isEmpty() ? QStringLiteral("grid%1").arg(++n) : g->objectName();
        const auto onFirstRow = [g = QPointer<bmSheet>(g)](const std::function<void(bmSheet *, int)> &f) {
            if (!g || !g->isEnabled() || g->Rows() < 1)
                return false;
            int col = 1;
            while (col < g->Cols() && !g->ColVisible(col))
                ++col;
            g->setCurrentCell(1, col);
            f(g, col);
            return true;
        };
        add(name + QStringLiteral(" double-click"), [onFirstRow] {
            return onFirstRow([](bmSheet *g, int col) {
                emit g->Click(1, col);
                emit g->DblClick(1, col);
            });
        });
        add(name + QStringLiteral(" right-click"), [onFirstRow] {
            return onFirstRow([](bmSheet *g, int) {
                emit g->MouseDown(2, 0, 1, 1);
                emit g->MouseUp(2, 0, 1, 1);
                if (g->contextMenuPolicy() == Qt::CustomContextMenu)
                    emit g->customContextMenuRequested(QPoint(1, 1));
            });
        });
    }
    // The trees: nodes clicked as a mouse clicks them, the leaf double-clicked too.
    n = 0;
    for (QTreeWidget *t : w->findChildren<QTreeWidget *>()) {
        const QString name = t->objectName().isEmpty() ? QStringLiteral("tree%1").arg(++n) : t->objectName();
        for (int node = 0; node < 3; ++node)
            add(QStringLiteral("%1 click %2").arg(name).arg(node + 1), [t = QPointer<QTreeWidget>(t), node] {
                QTreeWidgetItem *it = t && t->isEnabled() ? nodeToClick(t, node) : nullptr;
                if (!it)
                    return false;
                t->setCurrentItem(it);
                emit t->itemClicked(it, 0);
                return true;
            });
        add(name + QStringLiteral(" double-click"), [t = QPointer<QTreeWidget>(t)] {
            QTreeWidgetItem *it = t && t->isEnabled() ? nodeToClick(t, 2) : nullptr;
            if (!it)
                return false;
            t->setCurrentItem(it);
            emit t->itemDoubleClicked(it, 0);
            return true;
        });
    }
    return out + last;
}

struct Coverage {
    QStringList missing, owed;              // presses with no case; known escapes, whose case comes with their fix
    QMap<QString, QStringList> gridPresses; // a grid window's presses other than its save, run by two workstations
};

const stale::Case *gridCaseOf(const QString &form)
{
    for (const stale::Case &c : stale::cases())
        if (c.form == form && !c.run)
            return &c;
    return nullptr;
}

// How each writing press keeps what another workstation saved.
Coverage coverageOf(const QMap<QString, QStringList> &writers)
{
    Coverage out;
    for (auto it = writers.cbegin(); it != writers.cend(); ++it) {
        if (stale::ownedElsewhere().contains(it.key()))
            continue;
        for (const QString &b : it.value()) {
            const QString press = it.key() + QStringLiteral(" / ") + b;
            if (gridCaseOf(it.key())) {
                if (b != QLatin1String("cmdSave") && b != QLatin1String("cmdLuu"))
                    out.gridPresses[it.key()] << b; // the save is its case's
            } else if (!entryOf(coveredElsewhere(), it.key(), b).isEmpty() || !entryOf(cannotBeStale(), it.key(), b).isEmpty()) {
                continue;
            } else if (knownEscapes().contains(press)) {
                out.owed << press;
            } else {
                out.missing << press;
            }
        }
    }
    return out;
}

class EveryButton : public testkit::DbTest {
protected:
    void SetUp() override
    {
        testkit::DbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        generate();
        m_user = gMaUser;
        m_quantri = gLaQuantri;
        gMaUser = QStringLiteral("admin");
        gLaQuantri = true;
        // A move a previous run's key left waiting would be made by this run's first tree click.
        gChuyenSV = gChuyenGV = gChuyenPH = false;
        env.boxes = [this] { return m_boxes; };
        env.notices = [this] { return m_notices.texts; };
        env.pick = [this](const QString &sql) { return db::Value(conn().scalar(sql)).toString(); };
        // Every question is answered yes (OK), as a user pressing on would.
        m_previous = controls::setMessageHandler([this](const controls::MessageRequest &r) {
            m_boxes << r.text;
            switch (r.flags & 7) {
            case controls::MsgOK:
            case controls::MsgOKCancel:
                return int(controls::AnsOK);
            case controls::MsgYesNoCancel:
            case controls::MsgYesNoButtons:
            case controls::MsgReloadCancel:
                return int(controls::AnsYes);
            case controls::MsgAbortRetryIgnore:
                return int(controls::AnsIgnore);
            default:
                return int(controls::AnsCancel); // a retry would ask again for ever
            }
        });
    }
    void TearDown() override
    {
        db::writeguard::disable();
        controls::setMessageHandler(m_previous);
        gMaUser = m_user;
        gLaQuantri = m_quantri;
        testkit::DbTest::TearDown();
    }

    static void generate()
    {
        gen::Options o;
        o.students = 200;
        o.seed = 5;
        gen::fill(gConnection, o);
    }

    // Runs f on an institution generated anew, then returns to the test's own.
    void onNewInstitution(const std::function<void()> &f)
    {
        const db::ConnectionSettings fresh = testkit::createDatabase(engine(), QStringLiteral("presses"));
        gConnection.close();
        const QString err = gConnection.open(fresh);
        if (err.isEmpty()) {
            generate();
            f();
        } else {
            ADD_FAILURE() << err.toStdString();
        }
        gConnection.close();
        testkit::dropDatabase(engine(), fresh);
        ASSERT_TRUE(gConnection.open(settings()).isEmpty());
    }

    // The arguments a window opens with: its two-workstation case's, else samples of the data.
    forms::Args argsFor(const QString &name)
    {
        for (const stale::Case &c : stale::cases())
            if (c.form == name && c.args)
                return c.args(env);
        if (m_sample.isEmpty()) {
            const QString maL = env.pick(QStringLiteral("SELECT MIN(MaL) FROM Sinhvien WHERE MaL LIKE 'C%'"));
            const QString section = env.pick(QStringLiteral("SELECT MIN(MaLHP) FROM SinhvienLopHP"));
            m_sample = {{QStringLiteral("MaSV"), env.pick(QStringLiteral("SELECT MIN(MaSV) FROM Sinhvien WHERE MaL LIKE 'C%'"))},
                        {QStringLiteral("MaL"), maL},
                        {QStringLiteral("MaLHP"), section},
                        {QStringLiteral("MaNG"), env.pick(QStringLiteral("SELECT MIN(MaNG) FROM Nganhhoc"))},
                        {QStringLiteral("MaHK"), env.pick(QStringLiteral("SELECT MAX(MaHK) FROM LopHP"))},
                        {QStringLiteral("Codes"), QStringLiteral("'%1'").arg(maL)},
                        {QStringLiteral("Ngay"), QStringLiteral("01/01/2024")},
                        {QStringLiteral("Tiet"), QStringLiteral("1")}};
            gKeyLSH = maL;
            gKeyLHP = section;
        }
        forms::Args a;
        for (const QString &k : forms::requiredArgs(name))
            a.insert(k, m_sample.value(k));
        // The payment windows open on a student who has paid, so their presses reach his payments.
        if (name == QLatin1String("frmThuHocphi") || name == QLatin1String("frmThuKhoankhac")) {
            const QString maSV = env.pick(QStringLiteral("SELECT MIN(MaSV) FROM Hocphi"));
            a.insert(QStringLiteral("MaSV"), maSV);
            a.insert(QStringLiteral("MaHK"), env.pick(QStringLiteral("SELECT MAX(MaHK) FROM Hocphi WHERE MaSV = '%1'").arg(maSV)));
        }
        return a;
    }

    // Dialogs: one of the program's that a press opens is confirmed once
    // (its OK with what it shows), as a user pressing on would, and its
    // writes count to the press; one still open after that, one with no OK
    // and any other (a file or printer dialog) is cancelled. Menus shown
    // with exec() are closed.
    void answerDialogs(std::function<bool(QWidget *)> ours)
    {
        m_confirmed.clear();
        m_clicking = 0;
        m_dialogs.disconnect();
        m_dialogs.setInterval(10);
        QObject::connect(&m_dialogs, &QTimer::timeout, [this, ours] {
            if (QWidget *p = QApplication::activePopupWidget())
                p->close();
            QWidget *m = QApplication::activeModalWidget();
            if (!m || ours(m))
                return;
            const bool confirmed = m_confirmed.contains(m);
            if (confirmed && m_clicking > 0)
                return; // its OK is running
            if (!confirmed && m->objectName().startsWith(QLatin1String("frm")))
                if (QAbstractButton *ok = okButton(m)) {
                    m_confirmed.insert(m);
                    // Clicked from the event loop, so that a dialog its OK opens is answered too.
                    ++m_clicking;
                    QTimer::singleShot(0, [this, ok = QPointer<QAbstractButton>(ok), dialog = QPointer<QWidget>(m)] {
                        // The user of the workstation that acts first changes what the dialog shows.
                        if (dialog && m_typeInDialogs)
                            typeInto(dialog);
                        if (ok)
                            ok->click();
                        --m_clicking;
                    });
                    return;
                }
            if (auto *d = qobject_cast<QDialog *>(m))
                d->reject();
            else
                m->close();
        });
        m_dialogs.start();
    }

    static QAbstractButton *okButton(QWidget *dialog)
    {
        for (const char *name : {"cmdOK", "cmdOk", "cmdSave", "cmdLuu", "cmdChon"})
            for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>(QLatin1String(name)))
                if (b->window() == dialog && b->isEnabled() && !b->isHidden())
                    return b;
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->window() == dialog && b->isDefault() && b->isEnabled() && !b->isHidden())
                return b;
        return nullptr;
    }

    // Presses one button or action of the window, then confirms and closes
    // the windows it opened; false when the window has no such target
    // enabled. An exception let out by the handler is added to threw.
    bool press(QPointer<QWidget> w, const QString &label, QStringList *threw)
    {
        if (label == QLatin1String("(closing)")) {
            if (auto *sheet = stale::savedGrid(w))
                sheet->MarkLoaded(); // nothing is asked as the window closes
            delete w;
            settle();
            return true;
        }
        std::function<bool()> fire;
        for (const Target &t : targetsOf(w))
            if (t.label == label)
                fire = t.fire;
        if (!fire)
            return false;
        const QSet<QWidget *> shown = shownTopLevels();
        try {
            if (!fire())
                return false;
            settle();
        } catch (const std::exception &e) {
            *threw << QStringLiteral("%1 / %2: %3").arg(w ? w->objectName() : QString(), label, QString::fromUtf8(e.what()));
        }
        QList<QPointer<QWidget>> opened;
        for (QWidget *t : shownTopLevels())
            if (t != w && !shown.contains(t))
                opened << t;
        for (const QPointer<QWidget> &t : std::as_const(opened)) {
            if (QAbstractButton *ok = t && t->objectName().startsWith(QLatin1String("frm")) ? okButton(t) : nullptr) {
                ok->click();
                settle();
            }
            if (t) {
                t->close();
                t->deleteLater();
            }
        }
        settle();
        return true;
    }

    // Opens each window, presses each of its buttons and actions, and closes
    // whatever the press opened; dialogs are answered as answerDialogs says.
    Sweep sweep(const QStringList &names)
    {
        Sweep s;
        QString window, button;
        QSet<QString> seen; // a statement repeated for each row is listed once
        db::writeguard::enable(
            [&](const db::writeguard::Write &w) {
                if (button.isNull())
                    return; // a case's own test data, made before its window opens
                const QString key = window + QLatin1Char('\n') + button + QLatin1Char('\n') + w.statement;
                if (!seen.contains(key)) {
                    seen.insert(key);
                    s.violations.append({window, button, w.statement});
                }
            },
            [&](const db::writeguard::Write &wr) {
                if (button.isNull())
                    return;
                QStringList &b = s.writers[window];
                if (!b.contains(button))
                    b << button;
                s.tables[window + QStringLiteral(" / ") + button].insert(wr.table);
            });
        QPointer<QWidget> w;
        answerDialogs([&w](QWidget *m) { return m == w; });
        // CADMOSTEL_SWEEP_TRACE=1 names each press as it happens (a press that crashes).
        const bool trace = qEnvironmentVariableIsSet("CADMOSTEL_SWEEP_TRACE");
        // Each window is swept on a copy of the institution as it was before
        // the sweep: what one window's presses did never decides what
        // another's find, whatever the order or the set of windows swept.
        argsFor(QString()); // the samples, read once from the institution itself
        gConnection.close();
        for (const QString &name : names) {
            const db::ConnectionSettings copy = testkit::copyDatabase(engine(), settings(), QStringLiteral("window"));
            if (const QString err = gConnection.open(copy); !err.isEmpty()) {
                s.failedToOpen << name + QStringLiteral(": ") + err;
                continue;
            }
            const struct Drop {
                testkit::Engine e;
                db::ConnectionSettings copy;
                ~Drop()
                {
                    gConnection.close();
                    testkit::dropDatabase(e, copy);
                }
            } drop{engine(), copy};
            window = name;
            const QSet<QWidget *> before = shownTopLevels();
            w = nullptr;
            const auto open = [&]() -> bool {
                try {
                    button = QString();
                    const forms::Args args = argsFor(name);
                    button = QStringLiteral("(opening)");
                    const qsizetype boxes = m_boxes.size();
                    w = forms::create(name, args);
                    w->show();
                    settle();
                    // A window may close itself at once (nothing to show): counted, with what it said.
                    if (!w)
                        s.closedAtOpen << name + QStringLiteral(": ") + m_boxes.mid(boxes).join(QLatin1Char('|'));
                } catch (const std::exception &e) {
                    if (!needsMore().contains(name))
                        s.failedToOpen << name + QStringLiteral(": ") + QString::fromUtf8(e.what());
                    return false;
                }
                if (!w)
                    return false;
                // The user types into each grid before he presses anything.
                button = QStringLiteral("(typing)");
                for (bmSheet *g : w->findChildren<bmSheet *>())
                    if (g->isVisibleTo(w))
                        stale::typeIntoFirstCell(g);
                settle();
                button = QStringLiteral("(idle)");
                return true;
            };
            if (!open())
                continue;
            const QVector<Target> targets = targetsOf(w);
            QStringList labels;
            for (const Target &t : targets)
                labels << t.label;
            for (int i = 0; i < labels.size(); ++i) {
                const QString &label = labels.at(i);
                if (notPressed().contains(label.section(QLatin1Char('#'), 0, 0)))
                    continue;
                // A press that closed the window: the rest are pressed on it opened again.
                if (!w && !open())
                    break;
                button = label;
                if (trace)
                    std::cerr << name.toStdString() << " / " << label.toStdString() << std::endl;
                if (press(w, label, &s.threw))
                    ++s.pressed;
                // What a window writes while nothing is pressed is its own (a timer's, say).
                button = QStringLiteral("(idle)");
                settle();
            }
            button = QStringLiteral("(closing)");
            if (w)
                press(w, button, &s.threw);
            for (QWidget *t : shownTopLevels())
                if (!before.contains(t)) {
                    t->close();
                    t->deleteLater();
                }
            settle();
        }
        m_dialogs.stop();
        // The guard stays on, as the kit has it, for what the test runs next.
        testkit::guardOn();
        EXPECT_TRUE(gConnection.open(settings()).isEmpty());
        return s;
    }

    // The two workstations for each of these presses of a grid window with a
    // case: what went wrong, by press.
    QMap<QString, QString> stalePresses(const QMap<QString, QStringList> &writers)
    {
        QMap<QString, QString> failed;
        answerDialogs([](QWidget *m) { return m->objectName() == QLatin1String("frmMain"); });
        for (auto it = writers.cbegin(); it != writers.cend(); ++it) {
            const stale::Case *c = gridCaseOf(it.key());
            if (!c)
                continue;
            for (const QString &label : it.value()) {
                QString pressFailed;
                const auto pressB = [&](QWidget *b) {
                    QStringList threw;
                    if (!press(b, label, &threw))
                        pressFailed = QStringLiteral("not enabled in the stale window");
                    else if (!threw.isEmpty())
                        pressFailed = threw.join(QLatin1Char('|'));
                };
                const QString why = stale::runPress(env, *c, label == QLatin1String("(opening)") ? nullptr : std::function(pressB));
                if (!why.isEmpty() || !pressFailed.isEmpty())
                    failed.insert(it.key() + QStringLiteral(" / ") + label, pressFailed.isEmpty() ? why : pressFailed);
            }
        }
        m_dialogs.stop();
        return failed;
    }

    // What a user changes in a window before its press: the first field he
    // may type in, an account tick, the first cell of each grid.
    static void typeInto(QWidget *w)
    {
        for (QLineEdit *e : w->findChildren<QLineEdit *>()) {
            if (!e->isEnabled() || !e->isVisibleTo(w) || e->isReadOnly() || qobject_cast<QAbstractSpinBox *>(e->parent())
                || qobject_cast<QComboBox *>(e->parent()))
                continue;
            const QString t = e->text().trimmed();
            bool number = false;
            const double n = t.toDouble(&number);
            const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
            const QString v = number        ? QString::number(n + 1)
                              : d.isValid() ? d.addDays(1).toString(QStringLiteral("dd/MM/yyyy"))
                              : t.isEmpty() ? QStringLiteral("Ghi B")
                                            : t + QStringLiteral(" B");
            e->setText(v);
            emit e->textEdited(v);
            emit e->editingFinished();
            break;
        }
        for (bmTxCombo *c : w->findChildren<bmTxCombo *>())
            if (c->CheckBoxes() && c->isEnabled())
                for (int i = 0; i < c->ListCount(); ++i)
                    if (!c->Checked(i)) {
                        c->setChecked(i, true);
                        break;
                    }
        for (bmSheet *g : w->findChildren<bmSheet *>())
            if (g->isVisibleTo(w))
                stale::typeIntoFirstCell(g);
        settle();
    }

    // The rows of tables as text, by table and key (a row of no key by its
    // whole text): what a press's writes are compared by.
    using Rows = QHash<QString, QString>;
    static QHash<QString, Rows> snapshot(const QSet<QString> &tables)
    {
        QHash<QString, Rows> out;
        for (const QString &t : tables) {
            Rows &rows = out[t.toLower()];
            try {
                const QStringList key = gConnection.primaryKey(t);
                gConnection.forEach(QStringLiteral("SELECT * FROM ") + t, {}, [&](const QSqlQuery &q) {
                    const QSqlRecord rec = q.record();
                    QStringList all, k;
                    for (int i = 0; i < rec.count(); ++i) {
                        const QString v = q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString();
                        all << v;
                        if (key.contains(rec.fieldName(i), Qt::CaseInsensitive))
                            k << v.toLower();
                    }
                    QString id = key.isEmpty() ? all.join(QChar(0x1f)) : k.join(QChar(0x1f));
                    for (int n = 0; key.isEmpty() && rows.contains(id); ++n)
                        id = all.join(QChar(0x1f)) + QStringLiteral("#%1").arg(n);
                    rows.insert(id, all.join(QChar(0x1f)));
                });
            } catch (const db::DbError &) {
                // Not a table of the database (a scratch table of the workstation).
            }
        }
        return out;
    }

    // The rows that differ between two snapshots, as "table key".
    static QVector<QPair<QString, QString>> changedRows(const QHash<QString, Rows> &before, const QHash<QString, Rows> &after)
    {
        QVector<QPair<QString, QString>> out;
        for (auto t = after.cbegin(); t != after.cend(); ++t) {
            if (t.key() == QLatin1String("nhatky"))
                continue; // the log's new rows tell nothing of what was kept
            const Rows was = before.value(t.key());
            QSet<QString> keys(t.value().keyBegin(), t.value().keyEnd());
            keys.unite(QSet<QString>(was.keyBegin(), was.keyEnd()));
            for (const QString &k : keys)
                if (was.value(k, QStringLiteral("<none>")) != t.value().value(k, QStringLiteral("<none>")))
                    out.append({t.key(), k});
        }
        return out;
    }

    // Two workstations for a press of any window: A and B open on the same
    // arguments; the user of B changes what he may (typeInto) and presses;
    // A, stale, then presses the same. Every row B's press changed must be
    // left as B left it (A refused, or wrote elsewhere). Not run (ran false)
    // when B's press changed nothing the test can see.
    struct TwoRun {
        bool ran = false;
        QString fault, note;
    };
    TwoRun twoWorkstations(const QString &form, const QString &label, const QSet<QString> &tables)
    {
        TwoRun out;
        QPointer<QWidget> a, b;
        answerDialogs([&a, &b](QWidget *m) { return m == a || m == b; });
        const auto closeAll = [&] {
            for (QPointer<QWidget> *w : {&a, &b})
                if (*w) {
                    for (bmSheet *g : (*w)->findChildren<bmSheet *>())
                        g->MarkLoaded();
                    delete *w;
                }
            settle();
            m_dialogs.stop();
        };
        try {
            const forms::Args args = argsFor(form);
            a = forms::create(form, args);
            a->show();
            settle();
            b = forms::create(form, args);
            b->show();
            settle();
        } catch (const std::exception &e) {
            out.note = QStringLiteral("did not open: ") + QString::fromUtf8(e.what());
            closeAll();
            return out;
        }
        if (!a || !b) {
            out.note = QStringLiteral("closed itself at open");
            closeAll();
            return out;
        }
        typeInto(b);
        const QHash<QString, Rows> before = snapshot(tables);
        QStringList threw;
        m_typeInDialogs = true;
        press(b, label, &threw);
        m_typeInDialogs = false;
        const QHash<QString, Rows> mid = snapshot(tables);
        const QVector<QPair<QString, QString>> changed = changedRows(before, mid);
        if (changed.isEmpty() || !a) {
            out.note = changed.isEmpty() ? QStringLiteral("B's press changed nothing") : QStringLiteral("A closed");
            closeAll();
            return out;
        }
        out.ran = true;
        const qsizetype boxes = m_boxes.size();
        if (!press(a, label, &threw))
            out.note = QStringLiteral("not enabled in the stale window");
        const QHash<QString, Rows> after = snapshot(tables);
        QStringList lost;
        for (const auto &[table, key] : changed)
            if (after.value(table).value(key, QStringLiteral("<none>")) != mid.value(table).value(key, QStringLiteral("<none>")))
                lost << QStringLiteral("%1 (%2)").arg(table, QString(key).replace(QChar(0x1f), QLatin1Char(',')));
        if (!lost.isEmpty())
            out.fault = QStringLiteral("A's stale press changed %1 row(s) B's press wrote: %2; A was told: %3")
                            .arg(lost.size())
                            .arg(lost.mid(0, 3).join(QStringLiteral(", ")), m_boxes.mid(boxes).join(QLatin1Char('|')));
        if (!threw.isEmpty())
            out.fault += QStringLiteral(" let an exception out: ") + threw.join(QLatin1Char('|'));
        closeAll();
        return out;
    }

    // The two workstations for every writing press of a window with no grid
    // case (or of a grid window's press its case does not reach), by press.
    QMap<QString, TwoRun> recordPresses(const Sweep &s)
    {
        QMap<QString, TwoRun> out;
        for (auto it = s.writers.cbegin(); it != s.writers.cend(); ++it) {
            if (stale::ownedElsewhere().contains(it.key()) || gridCaseOf(it.key()))
                continue;
            for (const QString &label : it.value()) {
                if (label.startsWith(QLatin1Char('(')))
                    continue; // an opening, a closing, typing or no press: no stale press to make
                const QString press = it.key() + QStringLiteral(" / ") + label;
                out.insert(press, twoWorkstations(it.key(), label, s.tables.value(press)));
            }
        }
        return out;
    }

    stale::Env env;
    QStringList m_boxes;
    testkit::DoneNotices m_notices;
    controls::MessageHandler m_previous;
    forms::Args m_sample;
    QString m_user;
    bool m_quantri = false;
    QTimer m_dialogs;
    QSet<QWidget *> m_confirmed;
    int m_clicking = 0;
    bool m_typeInDialogs = false; // dialogs a press opens are changed before their OK
};

QString listed(const QVector<Finding> &found)
{
    QString out;
    for (const Finding &f : found)
        out += QStringLiteral("\n  %1 / %2: %3").arg(f.window, f.button, f.statement);
    return out;
}

TEST_P(EveryButton, EveryButtonOfEveryWindowWritesThroughTheSharedSaves)
{
    // CADMOSTEL_SWEEP_ONLY=frmA,frmB sweeps those windows alone while one is worked on.
    QStringList names = forms::names();
    const QStringList only = qEnvironmentVariable("CADMOSTEL_SWEEP_ONLY").split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (!only.isEmpty())
        names = only;
    for (auto it = notSwept().cbegin(); it != notSwept().cend(); ++it)
        names.removeAll(it.key());
    const Sweep s = sweep(names);
    std::cout << "windows: " << names.size() << ", presses: " << s.pressed << std::endl;
    std::cout << "windows that closed themselves at open: " << s.closedAtOpen.size();
    if (!s.closedAtOpen.isEmpty())
        std::cout << "\n  " << s.closedAtOpen.join(QStringLiteral("\n  ")).toStdString();
    std::cout << std::endl;
    EXPECT_TRUE(s.failedToOpen.isEmpty()) << "windows that do not open with the sample arguments:\n  "
                                          << s.failedToOpen.join(QStringLiteral("\n  ")).toStdString();
    QVector<Finding> escapes;
    QSet<QString> escaped;
    for (const Finding &f : s.violations) {
        const QString press = f.window + QStringLiteral(" / ") + f.button;
        escaped.insert(press);
        if (!knownEscapes().contains(press))
            escapes << f;
    }
    for (auto it = knownEscapes().cbegin(); it != knownEscapes().cend(); ++it)
        if (names.contains(it.key().section(QLatin1Char(' '), 0, 0)) && !escaped.contains(it.key()))
            std::cout << "not seen escaping on this engine (remove it once neither engine shows it): " << it.key().toStdString() << std::endl;
    EXPECT_TRUE(escapes.isEmpty()) << "writes outside the shared saves:" << listed(escapes).toStdString();
    EXPECT_TRUE(s.threw.isEmpty()) << "presses that let an exception out:\n  " << s.threw.join(QStringLiteral("\n  ")).toStdString();

    // Every press that writes keeps what another workstation saved: a grid
    // window's save by its case, its other presses by the same two windows
    // here; a window of no grid by a case of its own elsewhere, or a reason.
    const Coverage cover = coverageOf(s.writers);
    const QStringList &owed = cover.owed;
    const QMap<QString, QStringList> &gridPresses = cover.gridPresses;
    if (!owed.isEmpty())
        std::cout << "known escapes awaiting their case with their fix: " << owed.join(QStringLiteral(", ")).toStdString() << std::endl;
    // The sweep deleted and changed whatever its presses reached: the two workstations start anew.
    QMap<QString, QString> failed;
    QMap<QString, TwoRun> records;
    onNewInstitution([&] {
        failed = stalePresses(gridPresses);
        records = recordPresses(s);
    });
    std::cout << "writing presses run by two workstations:";
    for (auto it = gridPresses.cbegin(); it != gridPresses.cend(); ++it)
        std::cout << " " << it.key().toStdString() << " (" << it.value().join(QStringLiteral(", ")).toStdString() << ")";
    QStringList unseen;
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        if (it->ran)
            std::cout << " " << it.key().toStdString();
        else
            unseen << it.key() + QStringLiteral(": ") + it->note;
        if (!it->fault.isEmpty())
            failed.insert(it.key(), it->fault);
    }
    std::cout << std::endl;
    if (!unseen.isEmpty())
        std::cout << "writing presses whose stale run saw no change to keep:\n  " << unseen.join(QStringLiteral("\n  ")).toStdString() << std::endl;
    // A press the two workstations could not run needs its case elsewhere or a reason.
    QStringList missing;
    for (const QString &press : cover.missing)
        if (!records.value(press).ran)
            missing << press;
    EXPECT_TRUE(missing.isEmpty()) << "writing presses with no two-workstation case:\n  " << missing.join(QStringLiteral("\n  ")).toStdString();
    QStringList faults;
    for (auto it = failed.cbegin(); it != failed.cend(); ++it) {
        const QString line = it.key() + QStringLiteral(": ") + it.value();
        if (knownEscapes().contains(it.key()))
            std::cout << "known escape, stale: " << line.toStdString() << std::endl;
        else
            faults << line;
    }
    EXPECT_TRUE(faults.isEmpty()) << "presses of a stale window that lost what another workstation saved:\n  "
                                  << faults.join(QStringLiteral("\n  ")).toStdString();
}

// Every key of the main window's menus, triggered on the generated
// institution under the guard: once with the trees on a class, a section, a
// unit and a room group, each chosen list holding one row, and once with
// the trees on their upper nodes (a course year, a term), as the keys ask
// for either. The windows a key opens are swept on their own and closed
// here; its dialogs are confirmed as a press's are.
TEST_P(EveryButton, EveryMenuKeyOfTheMainWindowWritesThroughTheSharedSaves)
{
    modRpt::RegisterShowRoutines();
    const QString maL = env.pick(QStringLiteral("SELECT MIN(MaL) FROM Sinhvien WHERE MaL LIKE 'C%'"));
    const QString maSV = env.pick(QStringLiteral("SELECT MIN(MaSV) FROM Sinhvien WHERE MaL = '%1'").arg(maL));
    const QString section = env.pick(QStringLiteral("SELECT MIN(MaLHP) FROM SinhvienLopHP"));
    const QString maGV = env.pick(QStringLiteral("SELECT MIN(MaGV) FROM Giaovien"));
    const QString maPH = env.pick(QStringLiteral("SELECT MIN(MaPH) FROM Phonghoc"));
    const QString maDV = env.pick(QStringLiteral("SELECT MaDV FROM Giaovien WHERE MaGV = '%1'").arg(maGV));
    const QString maNP = env.pick(QStringLiteral("SELECT MaNP FROM Phonghoc WHERE MaPH = '%1'").arg(maPH));

    QPointer<frmMain> w(static_cast<frmMain *>(forms::create(QStringLiteral("frmMain"))));
    ASSERT_TRUE(w);
    for (QTimer *t : {w->Timer1, w->Timer2, w->timNetRenew})
        t->stop();
    w->show();
    settle();
    report::setPreviewHost([](QWidget *p, const QString &, const QString &) { delete p; });
    const QList<QMdiSubWindow *> lists = w->MDITab->subWindowList();
    // What a key opened is closed; the list windows stay.
    const auto closeOpened = [&](const QSet<QWidget *> &shown) {
        for (QMdiSubWindow *sub : w->MDITab->subWindowList())
            if (!lists.contains(sub)) {
                if (auto *sheet = sub->widget() ? stale::savedGrid(sub->widget()) : nullptr)
                    sheet->MarkLoaded();
                delete sub;
            }
        for (QWidget *t : shownTopLevels())
            if (t != w && !shown.contains(t)) {
                t->close();
                t->deleteLater();
            }
        settle();
    };

    QString key;
    QVector<Finding> violations;
    QStringList writers, shut;
    QSet<QString> seen;
    db::writeguard::enable(
        [&](const db::writeguard::Write &wr) {
            if (!key.isEmpty() && !seen.contains(key + wr.statement)) {
                seen.insert(key + wr.statement);
                violations.append({QStringLiteral("frmMain"), key, wr.statement});
            }
        },
        [&](const db::writeguard::Write &) {
            if (!key.isEmpty() && !writers.contains(key))
                writers << key;
        });
    answerDialogs([&w](QWidget *m) { return m == w; });

    // A tree's node clicked as the mouse clicks it: selected, then the tree's click.
    const auto click = [](bmTreeView *tree, int node) {
        tree->setSelectedNode(node);
        if (QTreeWidgetItem *it = tree->item(node))
            emit tree->itemClicked(it, 0);
        settle();
    };
    const auto choose = [&](bool leaves) {
        key = QStringLiteral("(tree click)");
        w->ChonTab(2);
        gBacDTLHP = QStringLiteral("C");
        gKeyLHP = leaves ? section : section.left(3);
        click(w->bmTreeLHP, w->bmTreeLHP->FindKey(gBacDTLHP + gKeyLHP));
        w->ChonTab(3);
        gKeyDV = maDV;
        w->ChonTab(4);
        gKeyNP = maNP;
        w->ChonTab(1);
        gKeyLSH = leaves ? maL : maL.left(3);
        click(w->bmTreeLSH, w->bmTreeLSH->FindKey(gKeyLSH));
        key = QStringLiteral("(idle)");
        for (auto [grid, data] : {std::pair{w->GridDS, maSV}, {w->GridDSLHP, maSV + section}, {w->GridDSGV, maGV}, {w->GridDSPH, maPH}}) {
            grid->ClearRows();
            w->AddChosenRow(grid, data, data);
        }
        settle();
    };
    // The keys of a list act on its current row: the first, once the list has loaded.
    const auto pointRows = [&] {
        QElapsedTimer t;
        t.start();
        for (int tab = 1; tab <= 4; ++tab)
            if (QWidget *list = w->listWindow(tab)) {
                while (list->property("loading").toBool() && t.elapsed() < 30000)
                    settle();
                if (bmSheet *g = mainlists::grid(list); g && g->Rows() > 0 && g->Row() <= 0)
                    g->setRow(1);
            }
    };
    QStringList threw;
    int triggered = 0;
    for (bool leaves : {true, false}) {
        choose(leaves);
        for (const QString &k : w->bmCmdBar1->itemKeys()) {
            if (keysNotTriggered().contains(k) || !w)
                continue;
            QAction *a = w->bmCmdBar1->action(k);
            if (!a || !a->isEnabled()) {
                if (leaves)
                    shut << k;
                continue;
            }
            pointRows();
            key = k;
            ++triggered;
            const QSet<QWidget *> shown = shownTopLevels();
            try {
                a->trigger();
                settle();
            } catch (const std::exception &e) {
                threw << k + QStringLiteral(": ") + QString::fromUtf8(e.what());
            }
            key = QStringLiteral("(idle)");
            if (!w)
                break;
            closeOpened(shown);
        }
    }
    // The stale runs of the keys below run under the kit's guard.
    testkit::guardOn();
    ASSERT_TRUE(w) << "a key closed the main window";

    // A key that writes through a list window of the main window (its Delete
    // of the current student, say) runs stale: the list loaded, another
    // workstation's window of that list changes the row and saves, the key
    // acts on the row in the stale list.
    const QHash<QString, int> listTabs{
        {QStringLiteral("frmDS"), 1}, {QStringLiteral("frmDSLHP"), 2}, {QStringLiteral("frmDSGV"), 3}, {QStringLiteral("frmDSPH"), 4}};
    QStringList staleFaults, ranStale;
    for (const QString &k : std::as_const(writers)) {
        const frmMain::MenuCommand *command = frmMain::command(k);
        for (const QString &form : command ? command->forms : QStringList()) {
            const stale::Case *c = gridCaseOf(form);
            const int tab = listTabs.value(form);
            if (!c || !tab)
                continue;
            const auto load = [&](const forms::Args &args) -> QWidget * {
                const QString node = args.value(QStringLiteral("Key"));
                bmTreeView *trees[] = {w->bmTreeLSH, w->bmTreeLHP, w->bmTreeDV, w->bmTreeNP};
                QString *globals[] = {&gKeyLSH, &gKeyLHP, &gKeyDV, &gKeyNP};
                w->ChonTab(tab);
                if (tab == 2)
                    gBacDTLHP = args.value(QStringLiteral("BacDT"), QStringLiteral("C"));
                *globals[tab - 1] = node;
                trees[tab - 1]->setSelectedNode(trees[tab - 1]->FindKey(tab == 2 ? gBacDTLHP + node : node));
                settle();
                return w->listWindow(tab);
            };
            const auto trigger = [&](QWidget *) {
                const QSet<QWidget *> shown = shownTopLevels();
                if (QAction *a = w->bmCmdBar1->action(k); a && a->isEnabled()) {
                    a->trigger();
                    settle();
                }
                closeOpened(shown);
            };
            const QString why = stale::runPress(env, *c, trigger, load);
            ranStale << k;
            if (!why.isEmpty())
                staleFaults << k + QStringLiteral(" (") + form + QStringLiteral("): ") + why;
        }
    }
    m_dialogs.stop();
    report::setPreviewHost({});
    delete w;
    settle();
    std::cout << "menu keys run by two workstations: " << ranStale.join(QStringLiteral(", ")).toStdString() << std::endl;
    // Any other writing key writes through the windows it opens, whose presses have their cases.
    QStringList uncovered;
    for (const QString &k : std::as_const(writers)) {
        const frmMain::MenuCommand *command = frmMain::command(k);
        bool opensWindow = false;
        for (const QString &form : command ? command->forms : QStringList())
            opensWindow = opensWindow || !listTabs.contains(form);
        if (!ranStale.contains(k) && !opensWindow && !knownEscapes().contains(QStringLiteral("frmMain / ") + k))
            uncovered << k;
    }
    EXPECT_TRUE(uncovered.isEmpty()) << "menu keys that write with no two-workstation case: " << uncovered.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(staleFaults.isEmpty()) << "menu keys that lost what another workstation saved:\n  "
                                       << staleFaults.join(QStringLiteral("\n  ")).toStdString();

    std::cout << "menu keys triggered: " << triggered << "; writing: " << writers.join(QStringLiteral(", ")).toStdString()
              << "; disabled: " << shut.join(QStringLiteral(", ")).toStdString() << std::endl;
    // A key whose window has a known escape of its own writes through it.
    QVector<Finding> escapes;
    for (const Finding &f : std::as_const(violations)) {
        bool known = knownEscapes().contains(QStringLiteral("frmMain / ") + f.button);
        if (const frmMain::MenuCommand *c = frmMain::command(f.button))
            for (const QString &form : c->forms)
                for (auto it = knownEscapes().cbegin(); it != knownEscapes().cend(); ++it)
                    known = known || it.key().startsWith(form + QStringLiteral(" / "));
        if (known)
            std::cout << "known escape through its window: " << f.button.toStdString() << std::endl;
        else
            escapes << f;
    }
    EXPECT_TRUE(escapes.isEmpty()) << "writes outside the shared saves:" << listed(escapes).toStdString();
    EXPECT_TRUE(threw.isEmpty()) << "keys that let an exception out:\n  " << threw.join(QStringLiteral("\n  ")).toStdString();
}

// A window whose button writes straight to a shared table is caught, named
// with its button and statement; the same write through a scope is not, but
// a press without a two-workstation case is named either way.
TEST_P(EveryButton, AWindowWritingOutsideTheSavesIsCaught)
{
    forms::registerForm(QStringLiteral("frmGuardProbe"), {}, [](const forms::Args &) {
        auto *w = new QWidget;
        auto *layout = new QVBoxLayout(w);
        auto *direct = new QPushButton(QStringLiteral("Ghi"), w);
        direct->setObjectName(QStringLiteral("cmdGhi"));
        QObject::connect(direct, &QPushButton::clicked, [] {
            gConnection.exec(QStringLiteral("UPDATE Lop SET Tenlop = Tenlop WHERE MaL = ?"), {gKeyLSH});
        });
        auto *scoped = new QPushButton(QStringLiteral("Lưu"), w);
        scoped->setObjectName(QStringLiteral("cmdLuu"));
        QObject::connect(scoped, &QPushButton::clicked, [] {
            const db::WritePlan plan{QStringLiteral("probe"), {{QStringLiteral("Lop"), QStringList{gKeyLSH}}}, {}, {}};
            db::lockedWrite(gConnection, plan, [] { gConnection.scalar(QStringLiteral("SELECT Tenlop FROM Lop WHERE MaL = ?"), {gKeyLSH}); }, [] {
                gConnection.exec(QStringLiteral("UPDATE Lop SET Tenlop = Tenlop WHERE MaL = ?"), {gKeyLSH});
            });
        });
        layout->addWidget(direct);
        layout->addWidget(scoped);
        return w;
    });
    argsFor(QStringLiteral("frmGuardProbe")); // the sample class
    const Sweep s = sweep({QStringLiteral("frmGuardProbe")});
    ASSERT_EQ(s.violations.size(), 1) << listed(s.violations).toStdString();
    EXPECT_EQ(s.violations.at(0).window, QStringLiteral("frmGuardProbe"));
    EXPECT_EQ(s.violations.at(0).button, QStringLiteral("cmdGhi"));
    EXPECT_TRUE(s.violations.at(0).statement.startsWith(QLatin1String("UPDATE Lop SET"))) << s.violations.at(0).statement.toStdString();
    EXPECT_EQ(s.writers.value(QStringLiteral("frmGuardProbe")), (QStringList{QStringLiteral("cmdGhi"), QStringLiteral("cmdLuu")}));
    // Neither press has a two-workstation case: both are named, the scoped one too.
    EXPECT_EQ(coverageOf(s.writers).missing,
              (QStringList{QStringLiteral("frmGuardProbe / cmdGhi"), QStringLiteral("frmGuardProbe / cmdLuu")}));
}

// The rooms of a group with their notes, saved through the grid save; its
// Delete empties the current room's note, compared as the save compares, or
// (blind) straight by its code, under a scope, as a faulty window would.
QWidget *staleProbe(const forms::Args &args, bool compared)
{
    auto *w = new QWidget;
    auto *layout = new QVBoxLayout(w);
    auto *grid = new bmSheet(w);
    const int colMa = grid->AddColumn(QStringLiteral("MaPH"), QStringLiteral("Mã phòng"));
    const int colGhichu = grid->AddColumn(QStringLiteral("Ghichu"), QStringLiteral("Ghi chú"));
    auto rows = std::make_shared<gridsave::GridRows>();
    rows->bind(grid, {colMa}, {{QStringLiteral("Ghichu"), colGhichu}}, [grid, colMa](int r) { return grid->CellText(r, colMa); });
    const db::Recordset rs = gConnection.query(QStringLiteral("SELECT MaPH, Ghichu FROM Phonghoc WHERE MaNP = ? ORDER BY MaPH"),
                                               {args.value(QStringLiteral("Key"))});
    for (int i = 0; i < rs.RecordCount(); ++i) {
        const int r = grid->AddRow();
        grid->setCellText(r, colMa, rs.at(i, 0).toString());
        grid->setCellText(r, colGhichu, rs.at(i, 1).toString());
    }
    grid->setEditable(true);
    grid->MarkLoaded();
    gridsave::Columns columns;
    columns.table = QStringLiteral("Phonghoc");
    columns.keys = {QStringLiteral("MaPH")};
    columns.columns = {{QStringLiteral("Ghichu")}};
    columns.lockTable = QStringLiteral("Phonghoc");
    columns.lockKey = QStringLiteral("MaPH");
    gridsave::Table table = gridsave::columnsTable(columns, QStringLiteral("%1 đã được sửa ở máy khác."));
    table.remove = [](const gridsave::Row &r) {
        gConnection.exec(QStringLiteral("UPDATE Phonghoc SET Ghichu = NULL WHERE MaPH = ?"), {r.key.value(0)});
    };
    const auto run = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const db::DbError &e) {
            modMessage::MsgWarning(e.text());
        }
    };
    auto *save = new QPushButton(QStringLiteral("Lưu"), w);
    save->setObjectName(QStringLiteral("cmdSave"));
    QObject::connect(save, &QPushButton::clicked, [=] {
        run([&] {
            rows->save(table);
            ShowSuccess(QStringLiteral("Lưu xong"));
        });
    });
    auto *del = new QPushButton(QStringLiteral("Xóa"), w);
    del->setObjectName(QStringLiteral("cmdDel"));
    QObject::connect(del, &QPushButton::clicked, [=] {
        const int r = grid->Row();
        if (r <= 0)
            return;
        run([&] {
            if (compared) {
                gridsave::erase(table, {rows->loadedRow(r, {QStringLiteral("Ghichu")})});
                return;
            }
            const gridsave::Row row = rows->loadedRow(r, {QStringLiteral("Ghichu")});
            const db::WritePlan plan{QStringLiteral("probe"), {{QStringLiteral("Phonghoc"), row.key}}, {}, {}};
            // A re-check that reads, but compares nothing of the row: blind.
            db::lockedWrite(gConnection, plan, [] { gConnection.scalar(QStringLiteral("SELECT count(*) FROM Phonghoc")); },
                            [&] { table.remove(row); });
        });
    });
    layout->addWidget(grid);
    layout->addWidget(save);
    layout->addWidget(del);
    return w;
}

// The two workstations find a press that writes over what another saved
// since its window loaded, though its write is the shared machinery's, and
// pass the same press once it compares.
TEST_P(EveryButton, AStalePressThatLosesAnotherWorkstationsRowIsCaught)
{
    for (const bool compared : {false, true}) {
        SCOPED_TRACE(compared ? "compared" : "blind");
        const QString form = QStringLiteral("frmStaleProbe%1").arg(int(compared));
        forms::registerForm(form, {}, [compared](const forms::Args &args) { return staleProbe(args, compared); });
        stale::Case c;
        c.form = form;
        c.col = 2;
        c.args = [](stale::Env &e) {
            return forms::Args{{QStringLiteral("Key"), e.pick(QStringLiteral("SELECT MaNP FROM Phonghoc GROUP BY MaNP HAVING count(*) >= 2 ORDER BY MaNP"))}};
        };
        answerDialogs([](QWidget *) { return false; });
        QStringList threw;
        const QString why = stale::runPress(env, c, [&](QWidget *b) { EXPECT_TRUE(press(b, QStringLiteral("cmdDel"), &threw)); });
        m_dialogs.stop();
        EXPECT_TRUE(threw.isEmpty()) << threw.join(QLatin1Char('|')).toStdString();
        if (compared) {
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
            EXPECT_TRUE(m_boxes.last().contains(QStringLiteral("ở máy khác"))) << m_boxes.last().toStdString();
        } else {
            EXPECT_TRUE(why.startsWith(QStringLiteral("A's value \"Ghi A\" became"))) << why.toStdString();
        }
    }
}

CAD_DB_TEST(EveryButton);

} // namespace
