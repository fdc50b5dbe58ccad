// cadmostel-shot [--home DIR [--user NAME]] --window FORMNAME [--arg KEY=VALUE]...
//                [--size WxH] [--timeout SECONDS] [--texts FILE.txt] --out FILE.png
// cadmostel-shot --home DIR --user NAME --all OUTDIR [--timeout SECONDS]
//
// Opens the workstation folder DIR (its Cadmostel.ini names the database;
// without --home a throw-away folder, enough for windows that need no
// account), signs in as NAME (a staff account of Users or a teacher's login of
// Giaovien) without the sign-in window, builds the window registered as
// FORMNAME with the arguments given, waits until it has loaded and writes a
// PNG of it; with --texts, also the texts the window shows (its title,
// labels, buttons, boxes, tabs, and the headings and cells of its grids,
// lists and trees; of a work area's child windows only the front one's), one
// a line. Exits non-zero with a message when it cannot.
// Every message box the window raises is answered harmlessly and written to
// the error output as "cadmostel-shot: message: TEXT", a critical one as
// "cadmostel-shot: critical: TEXT".
//
// With --all it draws every registered window in turn into OUTDIR/FORMNAME.png,
// the arguments a window needs taken from the first rows of the database, and
// exits non-zero after naming each window it could not draw.
#include "ToolSignIn.h"
#include "reports/modRpt.h"
#include "shared/Application.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/controls/MessageBox.h"
#include "shared/db/Recordset.h"
#include "shared/modFillbar.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>
#include <QTextEdit>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <cstdio>

namespace {

const char *const kUsage = "usage: cadmostel-shot [--home DIR [--user NAME]] --window FORMNAME "
                           "[--arg KEY=VALUE]... [--size WxH] [--timeout SECONDS] [--texts FILE.txt] --out FILE.png";

struct Options {
    bool help = false;
    QString home, user, window, out, texts, all;
    forms::Args args;
    QSize size;
    int timeoutSeconds = 60;
};

int fail(const QString &text, int code = 2)
{
    std::fprintf(stderr, "cadmostel-shot: %s\n", qPrintable(text));
    return code;
}

bool parse(int argc, char **argv, Options &o, QString &error)
{
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        const auto next = [&](QString &into) {
            if (i + 1 >= argc) {
                error = a + QStringLiteral(" needs a value");
                return false;
            }
            into = QString::fromLocal8Bit(argv[++i]);
            return true;
        };
        QString v;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            o.help = true;
            return true;
        } else if (a == QLatin1String("--home")) {
            if (!next(o.home))
                return false;
        } else if (a == QLatin1String("--user")) {
            if (!next(o.user))
                return false;
        } else if (a == QLatin1String("--window")) {
            if (!next(o.window))
                return false;
        } else if (a == QLatin1String("--all")) {
            if (!next(o.all))
                return false;
        } else if (a == QLatin1String("--out")) {
            if (!next(o.out))
                return false;
        } else if (a == QLatin1String("--texts")) {
            if (!next(o.texts))
                return false;
        } else if (a == QLatin1String("--arg")) {
            if (!next(v))
                return false;
            const int eq = v.indexOf(QLatin1Char('='));
            if (eq <= 0) {
                error = QStringLiteral("--arg wants KEY=VALUE, not ") + v;
                return false;
            }
            o.args.insert(v.left(eq), v.mid(eq + 1));
        } else if (a == QLatin1String("--size")) {
            if (!next(v))
                return false;
            const QStringList wh = v.split(QLatin1Char('x'));
            if (wh.size() != 2 || wh[0].toInt() <= 0 || wh[1].toInt() <= 0) {
                error = QStringLiteral("--size wants WIDTHxHEIGHT, not ") + v;
                return false;
            }
            o.size = QSize(wh[0].toInt(), wh[1].toInt());
        } else if (a == QLatin1String("--timeout")) {
            if (!next(v))
                return false;
            o.timeoutSeconds = v.toInt();
        } else {
            error = QStringLiteral("unknown argument ") + a;
            return false;
        }
    }
    if (o.home.isEmpty() && !o.user.isEmpty()) {
        error = QStringLiteral("--user needs --home, the workstation folder whose database holds the account");
        return false;
    }
    if (!o.all.isEmpty()) {
        if (o.user.isEmpty() || !o.window.isEmpty()) {
            error = QStringLiteral("--all needs --home and --user, and no --window");
            return false;
        }
        return true;
    }
    if (o.window.isEmpty() || o.out.isEmpty()) {
        error = QString::fromLatin1(kUsage);
        return false;
    }
    return true;
}

void addText(QStringList &out, const QString &text)
{
    const QString t = text.simplified();
    if (!t.isEmpty())
        out << t;
}

// Headings and display texts of an item view's model, children included.
void addModel(QStringList &out, const QAbstractItemModel *m, const QModelIndex &parent, int &budget)
{
    if (!parent.isValid())
        for (int c = 0; c < m->columnCount(); ++c)
            addText(out, m->headerData(c, Qt::Horizontal).toString());
    for (int r = 0; r < m->rowCount(parent) && budget > 0; ++r) {
        for (int c = 0; c < m->columnCount(parent); ++c, --budget)
            addText(out, m->index(r, c, parent).data().toString());
        const QModelIndex first = m->index(r, 0, parent);
        if (m->hasChildren(first))
            addModel(out, m, first, budget);
    }
}

// A widget inside a child window of a work area that another child window
// covers: what is shown there is the front one's.
bool covered(const QWidget *c)
{
    for (const QWidget *p = c; p; p = p->parentWidget()) {
        const auto *sub = qobject_cast<const QMdiSubWindow *>(p);
        if (!sub || !sub->mdiArea())
            continue;
        QMdiSubWindow *front = nullptr;
        for (QMdiSubWindow *s : sub->mdiArea()->subWindowList(QMdiArea::StackingOrder))
            if (s->isVisible())
                front = s;
        if (front != sub)
            return true;
    }
    return false;
}

// What the window shows in words, for a test to compare with the data.
QStringList windowTexts(QWidget *w)
{
    QStringList out;
    addText(out, w->windowTitle());
    int budget = 200000;
    for (QWidget *c : w->findChildren<QWidget *>()) {
        if (!c->isVisibleTo(w) || covered(c))
            continue;
        if (auto *l = qobject_cast<QLabel *>(c))
            addText(out, l->text());
        else if (auto *b = qobject_cast<QAbstractButton *>(c))
            addText(out, b->text());
        else if (auto *e = qobject_cast<QLineEdit *>(c))
            addText(out, e->text());
        else if (auto *box = qobject_cast<QComboBox *>(c))
            addText(out, box->currentText());
        else if (auto *t = qobject_cast<QTextEdit *>(c))
            addText(out, t->toPlainText());
        else if (auto *tabs = qobject_cast<QTabBar *>(c))
            for (int i = 0; i < tabs->count(); ++i)
                addText(out, tabs->tabText(i));
        else if (auto *v = qobject_cast<QAbstractItemView *>(c); v && v->model())
            addModel(out, v->model(), {}, budget);
    }
    return out;
}

// Lets the window load: events run until no progress display, waiting notice
// or "loading" property is up, and stay quiet for a moment.
bool waitLoaded(QWidget *w, int timeoutSeconds)
{
    QElapsedTimer t;
    t.start();
    int quiet = 0;
    while (t.elapsed() < qint64(timeoutSeconds) * 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::sendPostedEvents();
        const bool busy = modFillbar::isShowing() || modMessage::isWaitingShown()
                          || w->property("loading").toBool();
        quiet = busy ? 0 : quiet + 1;
        if (quiet >= 10)
            return true;
        QThread::msleep(10);
    }
    return false;
}

// The value of each argument a registered window may need, from the first
// rows of the database (a term is the first three characters of a section).
forms::Args sampleArgs()
{
    forms::Args a;
    const auto first = [&a](const char *name, const char *sql) {
        const db::Value v = gConnection.scalar(QLatin1String(sql));
        if (!v.isNull())
            a.insert(QLatin1String(name), v.toString());
    };
    first("MaSV", "SELECT MaSV FROM Sinhvien ORDER BY MaSV LIMIT 1");
    first("MaL", "SELECT MaL FROM Lop ORDER BY MaL LIMIT 1");
    first("MaNG", "SELECT MaNG FROM Nganhhoc ORDER BY MaNG LIMIT 1");
    first("MaLHP", "SELECT MaLHP FROM TKB ORDER BY MaLHP, Ngay, Tiet LIMIT 1");
    if (!a.contains(QStringLiteral("MaLHP")))
        first("MaLHP", "SELECT MaLHP FROM LopHP ORDER BY MaLHP LIMIT 1");
    first("Ngay", "SELECT Ngay FROM TKB ORDER BY MaLHP, Ngay, Tiet LIMIT 1");
    first("Tiet", "SELECT Tiet FROM TKB ORDER BY MaLHP, Ngay, Tiet LIMIT 1");
    if (const db::Value d = gConnection.scalar(QStringLiteral("SELECT Ngay FROM TKB ORDER BY MaLHP, Ngay, Tiet LIMIT 1")); !d.isNull())
        a.insert(QStringLiteral("Ngay"), d.toDate().toString(QStringLiteral("dd/MM/yyyy")));
    a.insert(QStringLiteral("MaHK"), a.value(QStringLiteral("MaLHP")).left(3));
    a.insert(QStringLiteral("form"), QStringLiteral("demoDanhsach"));
    return a;
}

// Draws every registered window in turn; each that fails is named.
int drawAll(const Options &o)
{
    if (!QDir().mkpath(o.all))
        return fail(QStringLiteral("cannot use the folder ") + o.all);
    const forms::Args sample = sampleArgs();
    // The main window's choice that working windows read when they open: a class and a section.
    const QString cls = sample.value(QStringLiteral("MaL")), section = sample.value(QStringLiteral("MaLHP"));
    QStringList failed;
    int drawn = 0;
    QStringList names = forms::names();
    names.sort();
    for (const QString &name : names) {
        std::fprintf(stderr, "cadmostel-shot: drawing %s\n", qPrintable(name));
        std::fflush(stderr);
        QString why;
        try {
            gKeyLSH = cls;
            gKeyLHP = section;
            gBacDTLHP = cls.left(1);
            forms::Args args;
            for (const QString &k : forms::requiredArgs(name))
                args.insert(k, sample.value(k));
            QPointer<QWidget> w = forms::create(name, args);
            w->show();
            if (!waitLoaded(w, o.timeoutSeconds))
                why = QStringLiteral("did not finish loading");
            else if (!w)
                why = QStringLiteral("closed itself before it could be drawn");
            else if (w->grab().save(QDir(o.all).filePath(name + QStringLiteral(".png")), "PNG"))
                ++drawn;
            else
                why = QStringLiteral("no picture");
            delete w;
        } catch (const forms::FormError &e) {
            why = e.text();
        } catch (const db::DbError &e) {
            why = e.text();
        } catch (const std::exception &e) {
            why = QString::fromUtf8(e.what());
        }
        // What the window left open goes with it, and so does the grid it
        // handed over: the next window starts as if opened alone.
        gGrid = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible())
                top->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!why.isEmpty())
            failed << name + QStringLiteral(": ") + why;
    }
    for (const QString &f : failed)
        std::fprintf(stderr, "cadmostel-shot: cannot draw %s\n", qPrintable(f));
    std::printf("%d windows drawn, %d not\n", drawn, int(failed.size()));
    modGlobal::UnloadAll(true);
    return failed.isEmpty() ? 0 : 3;
}

} // namespace

int main(int argc, char **argv)
{
    Options o;
    QString error;
    if (!parse(argc, argv, o, error))
        return fail(error, 1);
    if (o.help) {
        std::printf("%s\n", kUsage);
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    if (o.home.isEmpty()) {
        if (!scratch.isValid())
            return fail(QStringLiteral("cannot make a temporary folder"));
        o.home = scratch.path();
    }
    if (!QDir().mkpath(o.home))
        return fail(QStringLiteral("cannot use the folder ") + o.home);
    qputenv("CADMOSTEL_HOME", QDir(o.home).absolutePath().toLocal8Bit());

    CadApplication app(argc, argv);
    // Nobody can answer a box here: say what it said and take the harmless answer.
    controls::setMessageHandler([](const controls::MessageRequest &r) {
        const bool critical = (r.flags & 0x70) == controls::MsgIconStop;
        std::fprintf(stderr, "cadmostel-shot: %s: %s\n", critical ? "critical" : "message", qPrintable(r.text));
        return (r.flags & 7) == controls::MsgYesNoButtons ? int(controls::AnsNo) : int(controls::AnsOK);
    });
    try {
        loadProfile();
        modGlobal::SetupGlobal();
        // The menus of a window offer the reports the program has.
        modRpt::RegisterShowRoutines();
        if (!o.user.isEmpty()) {
            const QString err = modGlobal::OpenConnection();
            if (!err.isEmpty())
                return fail(QStringLiteral("cannot open the database of %1: %2").arg(o.home, err));
            const QString who = toolfixtures::signIn(o.user);
            if (!who.isEmpty())
                return fail(who);
        }
        if (!o.all.isEmpty())
            return drawAll(o);
        QWidget *w = forms::create(o.window, o.args);
        if (o.size.isValid()) {
            // The size asked for, not the one the window would open at.
            w->setWindowState(Qt::WindowNoState);
            w->resize(o.size);
        }
        w->show();
        if (!waitLoaded(w, o.timeoutSeconds))
            return fail(QStringLiteral("the window %1 did not finish loading").arg(o.window));
        const QPixmap picture = w->grab();
        if (picture.isNull() || !picture.save(o.out, "PNG"))
            return fail(QStringLiteral("cannot write ") + o.out);
        if (!o.texts.isEmpty()) {
            QFile f(o.texts);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
                return fail(QStringLiteral("cannot write ") + o.texts);
            f.write((windowTexts(w).join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        }
        w->close();
        modGlobal::UnloadAll(true);
        return 0;
    } catch (const forms::FormError &e) {
        return fail(e.text());
    } catch (const db::DbError &e) {
        return fail(e.text());
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
}
