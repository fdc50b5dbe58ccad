// Every button of every registered window, pressed on a generated institution
// of both engines under the data layer's write guard: a write issued outside
// the shared saves (and the locked engine writes) fails the test, named with
// its window, button and statement; a window that fails to open fails it
// unless it is named below with the reason. The windows whose buttons wrote
// are the ones the two-workstation table must cover.
#include "StaleWindows.h"

#include "gen/Generator.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/controls/MessageBox.h"
#include "shared/db/Value.h"
#include "shared/db/WriteGuard.h"
#include "shared/modFillbar.h"
#include "shared/modMessage.h"
#include "testkit/DoneNotices.h"
#include "testkit/TestDb.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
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
        {QStringLiteral("cmdPageSetup"), QStringLiteral("the printer's page dialog")},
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

// Windows the sweep does not open, and why.
const QHash<QString, QString> &notSwept()
{
    static const QHash<QString, QString> names{
        {QStringLiteral("frmMain"), QStringLiteral("the main window: its keys open the registered windows, each swept on its own, "
                                                   "or end the session")},
        {QStringLiteral("frmConnectDB"), QStringLiteral("connects the program to another database; writes only the workstation's INI file")},
        {QStringLiteral("frmUpdate"), QStringLiteral("the updater: downloads over the network and swaps the program's files "
                                                     "(its own tests run it against a loopback server)")},
        {QStringLiteral("frmGuardProbe"), QStringLiteral("the guard's own probe (AWindowWritingOutsideTheSavesIsCaught)")}};
    return names;
}

// Windows that need more than the sample arguments to open, and why.
const QHash<QString, QString> &needsMore()
{
    static const QHash<QString, QString> names{
        {QStringLiteral("frmPrint"), QStringLiteral("a picture of another window's grid, opened by that window with its name")}};
    return names;
}

// Windows whose buttons write but which have no two-workstation case yet, and why.
const QHash<QString, QString> &writesWithoutCase()
{
    static const QHash<QString, QString> names{
        {QStringLiteral("frmBaocaoSetup"), QStringLiteral("the report settings of the workstation")},
        {QStringLiteral("frmDiemdanhInfo"), QStringLiteral("one student's absences of one class date, rewritten whole")},
        {QStringLiteral("frmDieukien"), QStringLiteral("one saved condition set")},
        {QStringLiteral("frmEmailSMTP"), QStringLiteral("the workstation's mail settings")},
        {QStringLiteral("frmKhoahocThS"), QStringLiteral("one master's course year from its fields")},
        {QStringLiteral("frmOption"), QStringLiteral("the workstation's options and column sets")},
        {QStringLiteral("frmPhongthiLichInfo"), QStringLiteral("the sitting of one exam room from its fields")},
        {QStringLiteral("frmRight"), QStringLiteral("the rights and scopes of one account")},
        {QStringLiteral("frmTKBTuanDetail"), QStringLiteral("one timetable slot, through the clash tests")},
        {QStringLiteral("frmThuHocphi"), QStringLiteral("one payment from the fields, by its id, the cashier's own")},
        {QStringLiteral("frmThuKhoankhac"), QStringLiteral("one payment from the fields, by its id, the cashier's own")},
        // Record dialogs: their stale cases are in their areas' tests (StaleDialogs, RoomsTest, StatusChange, Curriculum).
        {QStringLiteral("frmCTDT_RB"), QStringLiteral("one course's conditions from its fields, through the record save")},
        {QStringLiteral("frmCTDTTT_RB"), QStringLiteral("one course's conditions from its fields, through the record save")},
        {QStringLiteral("frmDonvi"), QStringLiteral("one unit from its fields, through the record save")},
        {QStringLiteral("frmNhomphong"), QStringLiteral("one room group from its fields, through the record save")},
        {QStringLiteral("frmTinhtrang"), QStringLiteral("one student's status from its fields, through the record save")},
        // Figures and flags computed, not typed: stored under their owners' locks by the engines' writes.
        {QStringLiteral("frmFilter"), QStringLiteral("stores the ages that differ from the dates, under the students' lock (RecordCodes)")},
        {QStringLiteral("frmLogin"), QStringLiteral("the start-up steps at sign-in under the schema's lock; the sections' entry locks "
                                                    "that differ from their dates under the sections' lock")},
        {QStringLiteral("frmOptTongketHK"), QStringLiteral("stores the term summary's figures under the students' lock (Races)")},
        {QStringLiteral("frmOptTongketNH"), QStringLiteral("stores the year summary's figures under the students' lock (Races)")},
        // Below: their writes escape the shared saves today (knownEscapes); each gets its case with its fix.
        {QStringLiteral("frmNoidungBC"), QStringLiteral("one report text from its fields")},
        {QStringLiteral("frmFilterDK"), QStringLiteral("its Delete and order are list rows")},
        {QStringLiteral("frmNhatky"), QStringLiteral("the log's Delete, rows nobody edits")},
        {QStringLiteral("frmOptDSLop"), QStringLiteral("the workstation's list columns")},
        {QStringLiteral("frmPhongthiHieuchinh"), QStringLiteral("its Delete of one candidate's room")},
        {QStringLiteral("frmThutuLop"), QStringLiteral("the classes' order")}};
    return names;
}

// Presses known to write outside the shared saves, each with the change that
// brings it under them. An entry that no longer escapes is named in the
// output, to be removed.
const QHash<QString, QString> &knownEscapes()
{
    static const QHash<QString, QString> presses{
        // Deletes through the shared save: the rows shown and loaded, compared.
        {QStringLiteral("frmXetThi / cmdDel"), QStringLiteral("fixed by a list row's Delete through the shared save")},
        {QStringLiteral("frmPhongthiHieuchinh / cmdDel"), QStringLiteral("fixed by a list row's Delete through the shared save")},
        {QStringLiteral("frmDataSys / cmdDel"), QStringLiteral("fixed by a list row's Delete through the shared save")},
        {QStringLiteral("frmFilterDK / cmdDel"), QStringLiteral("fixed by a list row's Delete through the shared save")},
        {QStringLiteral("frmNhatky / cmdDel"), QStringLiteral("fixed by a list row's Delete through the shared save")},
        // Dialogs with OK through the record save.
        {QStringLiteral("frmNoidungBC / cmdOK"), QStringLiteral("fixed by the report texts dialog through the record save")},
        // Bulk buttons writing only the rows they are about.
        {QStringLiteral("frmThutuLop / cmdChon"), QStringLiteral("fixed by the class order through the grid save")},
        {QStringLiteral("frmDSGV / cmdSaveSX"), QStringLiteral("fixed by the teacher order through the grid save")},
        {QStringLiteral("frmFilterDK / cmdSaveSX"), QStringLiteral("fixed by the condition order through the grid save")},
        {QStringLiteral("frmOptDSLop / cmdOK"), QStringLiteral("fixed by the list columns' settings through the grid save")},
        {QStringLiteral("frmOption / cmdSave"), QStringLiteral("fixed by the list columns' settings through the grid save")},
        {QStringLiteral("frmOption / cmdOK"), QStringLiteral("fixed by the list columns' settings through the grid save")},
        {QStringLiteral("frmPhongthiTochuc / cmdLuu"), QStringLiteral("fixed by the second-attempt rooms' save under the course's lock")}};
    return presses;
}

struct Finding {
    QString window, button, statement;
};

// What one sweep found.
struct Sweep {
    QStringList failedToOpen;
    QStringList threw; // presses whose handler let an exception out (the program would end)
    QVector<Finding> violations;
    QMap<QString, QStringList> writers; // window: the buttons whose press wrote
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

// What a press reaches: a named button, or an action of a menu or tool bar.
struct Target {
    QString label;
    QPointer<QObject> object;
};

QVector<Target> targetsOf(QWidget *w)
{
    QVector<Target> out;
    QHash<QString, int> seen;
    const auto add = [&](const QString &name, QObject *o) {
        const int n = seen[name]++;
        out.append({n ? QStringLiteral("%1#%2").arg(name).arg(n) : name, o});
    };
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
        // Qt's own parts (a calendar's arrows, a tab bar's scrollers) have no name or a qt_ one.
        const QString name = b->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        if (auto *t = qobject_cast<QToolButton *>(b); t && t->defaultAction())
            continue; // pressed as its action
        add(name, b);
    }
    for (QAction *a : w->findChildren<QAction *>()) {
        if (a->isSeparator() || a->menu())
            continue;
        bool inMenu = false;
        for (QObject *o : a->associatedObjects())
            inMenu = inMenu || qobject_cast<QMenu *>(o) || qobject_cast<QToolBar *>(o);
        if (!inMenu)
            continue;
        add(a->objectName().isEmpty() ? a->text().remove(QLatin1Char('&')) : a->objectName(), a);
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
        gen::Options o;
        o.students = 200;
        o.seed = 5;
        gen::fill(conn(), o);
        m_user = gMaUser;
        m_quantri = gLaQuantri;
        gMaUser = QStringLiteral("admin");
        gLaQuantri = true;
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
        return a;
    }

    // Opens each window, presses each of its buttons and actions, and closes
    // whatever the press opened; modal dialogs are closed as they show.
    Sweep sweep(const QStringList &names)
    {
        Sweep s;
        QString window, button;
        QSet<QString> seen; // a statement repeated for each row is listed once
        db::writeguard::enable(
            [&](const db::writeguard::Write &w) {
                const QString key = window + QLatin1Char('\n') + button + QLatin1Char('\n') + w.statement;
                if (!seen.contains(key)) {
                    seen.insert(key);
                    s.violations.append({window, button, w.statement});
                }
            },
            [&](const db::writeguard::Write &) {
                QStringList &b = s.writers[window];
                if (!b.contains(button))
                    b << button;
            });
        QPointer<QWidget> w;
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&w] {
            if (QWidget *p = QApplication::activePopupWidget())
                p->close(); // a menu shown with exec()
            if (QWidget *m = QApplication::activeModalWidget(); m && m != w) {
                if (auto *d = qobject_cast<QDialog *>(m))
                    d->reject();
                else
                    m->close();
            }
        });
        closer.start();
        // CADMOSTEL_SWEEP_TRACE=1 names each press as it happens (a press that crashes).
        const bool trace = qEnvironmentVariableIsSet("CADMOSTEL_SWEEP_TRACE");
        for (const QString &name : names) {
            window = name;
            const QSet<QWidget *> before = shownTopLevels();
            w = nullptr;
            const auto open = [&]() -> bool {
                button = QStringLiteral("(opening)");
                try {
                    w = forms::create(name, argsFor(name));
                    w->show();
                    settle();
                } catch (const std::exception &e) {
                    if (!needsMore().contains(name))
                        s.failedToOpen << name + QStringLiteral(": ") + QString::fromUtf8(e.what());
                    return false;
                }
                return !w.isNull(); // a window may close itself at once (nothing to show)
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
                QObject *o = nullptr;
                for (const Target &t : targetsOf(w))
                    if (t.label == label)
                        o = t.object;
                auto *b = qobject_cast<QAbstractButton *>(o);
                auto *a = qobject_cast<QAction *>(o);
                if (!(b ? b->isEnabled() && !b->isHidden() : a && a->isEnabled() && a->isVisible()))
                    continue;
                button = label;
                if (trace)
                    std::cerr << name.toStdString() << " / " << label.toStdString() << std::endl;
                const QSet<QWidget *> shown = shownTopLevels();
                ++s.pressed;
                try {
                    if (b)
                        b->click();
                    else
                        a->trigger();
                    settle();
                } catch (const std::exception &e) {
                    s.threw << QStringLiteral("%1 / %2: %3").arg(name, label, QString::fromUtf8(e.what()));
                }
                for (QWidget *t : shownTopLevels())
                    if (t != w && !shown.contains(t)) {
                        t->close();
                        t->deleteLater();
                    }
                settle();
            }
            button = QStringLiteral("(closing)");
            if (w) {
                if (auto *sheet = stale::savedGrid(w))
                    sheet->MarkLoaded(); // nothing is asked as the window closes
                delete w;
            }
            for (QWidget *t : shownTopLevels())
                if (!before.contains(t)) {
                    t->close();
                    t->deleteLater();
                }
            settle();
        }
        closer.stop();
        db::writeguard::disable();
        return s;
    }

    stale::Env env;
    QStringList m_boxes;
    testkit::DoneNotices m_notices;
    controls::MessageHandler m_previous;
    forms::Args m_sample;
    QString m_user;
    bool m_quantri = false;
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

    // Every window whose buttons write keeps what another workstation saved:
    // it has its case in the two-workstation table.
    QSet<QString> covered;
    for (const stale::Case &c : stale::cases())
        covered.insert(c.form);
    QStringList missing;
    for (auto it = s.writers.cbegin(); it != s.writers.cend(); ++it) {
        if (covered.contains(it.key()) || writesWithoutCase().contains(it.key()))
            continue;
        if (stale::ownedElsewhere().contains(it.key()))
            std::cout << it.key().toStdString() << ": covered by " << stale::ownedElsewhere().value(it.key()).toStdString()
                      << std::endl;
        else
            missing << it.key() + QStringLiteral(" (") + it.value().join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    EXPECT_TRUE(missing.isEmpty()) << "windows whose buttons write with no two-workstation case:\n  "
                                   << missing.join(QStringLiteral("\n  ")).toStdString();
    // A grid window's case runs its Save; its other writing presses are shown until each has its own.
    QStringList uncovered;
    for (auto it = s.writers.cbegin(); it != s.writers.cend(); ++it) {
        if (stale::ownedElsewhere().contains(it.key()))
            continue;
        for (const QString &b : it.value())
            if (!covered.contains(it.key()) || (b != QLatin1String("cmdSave") && b != QLatin1String("cmdLuu")))
                uncovered << it.key() + QStringLiteral(" / ") + b;
    }
    std::cout << "writing presses without a two-workstation case of their own: " << uncovered.join(QStringLiteral(", ")).toStdString()
              << std::endl;
}

// A window whose button writes straight to a shared table is caught, named
// with its button and statement; the same write through a scope is not.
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
            db::Transaction tx(gConnection);
            const db::WriteScope scope(gConnection, QStringLiteral("probe"));
            gConnection.exec(QStringLiteral("UPDATE Lop SET Tenlop = Tenlop WHERE MaL = ?"), {gKeyLSH});
            tx.commit();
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
}

CAD_DB_TEST(EveryButton);

} // namespace
