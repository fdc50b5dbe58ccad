// Term summaries opened on several workstations while a grade changes: each
// round one workstation changes the round's student's grade and opens the
// summary, three others open it at the same time. The average stored at the
// end is the one the new grade gives: a summary that read the old grade
// never stores its figure over the newer one.
#include "RaceData.h"
#include "testkit/Guard.h"

#include "attendance/modHocbong.h"
#include "results/Conduct.h"
#include "testkit/SavedRows.h"
#include "grades/modDiem.h"
#include "graduation/modXetTN.h"
#include "shared/db/LockedWrite.h"
#include "shared/Globals.h"
#include "shared/db/OwnerLock.h"
#include "shared/db/Recordset.h"
#include "shared/db/Value.h"
#include "summaries/modTongket.h"
#include "testkit/Race.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

using namespace racedata;

namespace summaryraces {

const QString kCourse = QStringLiteral("0911");

QString sectionOf()
{
    return kTerm + kUnit + kCourse + QStringLiteral("01");
}

modTongket::Options termSummary()
{
    modTongket::Options o;
    o.kind = modTongket::Kind::Term;
    o.period = kTerm;
    return o;
}

race::Outcome open(const QString &maSV)
{
    return race::attempt([&] { modTongket::load(termSummary(), {kLop}, {maSV}); });
}

// The grade written as the grade engine writes one, under its section's lock,
// then the summary opened on that workstation.
race::Outcome regrade(const QString &maSV)
{
    return race::attempt([&] {
        const auto enrolled = [&] {
            if (gConnection.scalar(QStringLiteral("SELECT MaSV FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?"), {maSV, sectionOf()}).isNull())
                throw db::DbError(QStringLiteral("not enrolled"));
        };
        db::lockedWrite(gConnection, {QStringLiteral("a grade"), {{QStringLiteral("SinhvienLopHP"), QStringList{sectionOf()}}}, {}, {}}, enrolled,
                        [&] {
                            gConnection.exec(
                                QStringLiteral("UPDATE SinhvienLopHP SET DHP = 8, DHPBon = 3.5, DHPChu = 'B+' WHERE MaSV = ? AND MaLHP = ?"),
                                {maSV, sectionOf()});
                        });
        modTongket::load(termSummary(), {kLop}, {maSV});
    });
}

const bool summaryCase = race::registerCase({
    .name = "summary figures",
    .shape = {4, 30},
    .prepare =
        [](const race::Shape &s) {
            institution();
            students(s.rounds);
            course(kCourse, QStringLiteral("Đại số"));
            section(kTerm, kCourse, 1, 1000);
            for (int n = 1; n <= s.rounds; ++n)
                enrol(student(n), sectionOf(), 0);
            gConnection.exec(QStringLiteral("UPDATE SinhvienLopHP SET DHP = 5, DHPBon = 1, DHPChu = 'D' WHERE MaLHP = ?"), {sectionOf()});
        },
    .begin = [](int) { signIn(QStringLiteral("admin")); },
    .act = [](int writer, int round) { return writer == 0 ? regrade(student(round + 1)) : open(student(round + 1)); },
    .check =
        [](int round, const QVector<race::Outcome> &outcomes, race::Tally &t) {
            t.declare(QStringLiteral("stale averages stored"));
            t.declare(QStringLiteral("grades lost"));
            if (!outcomes.at(0).ok)
                return;
            const QString maSV = student(round + 1);
            if (number(QStringLiteral("SELECT COUNT(*) FROM SinhvienLopHP WHERE MaSV = ? AND DHP = 8"), {maSV}) != 1)
                t.add(QStringLiteral("grades lost"));
            const db::Value dtb =
                gConnection.scalar(QStringLiteral("SELECT DTB FROM TongketHK WHERE MaSV = ? AND MaHK = ?"), {maSV, kTerm});
            if (dtb.isNull() || qAbs(dtb.toDouble() - 8.0) > 1e-4)
                t.add(QStringLiteral("stale averages stored"));
        },
    .finish = {},
    .expected = [](const QString &) { return false; },
});


// Figures stored on opening against the save of what they are computed
// from, each held between its reads and its commit while the other starts:
// the term summary, the standing, graduation and scholarship reviews and
// every stored average (of a student, of the home classes), each against a
// grade save, and the cumulative conduct mark against a conduct save; each
// once held itself and once meeting a held save. Held, the opening keeps the
// save waiting until it commits; meeting a held save, it waits and computes
// from the saved figures, storing what a fresh opening stores.
namespace heldfigures {

const QString kCourse = QStringLiteral("0912");
const QString kYear = kTerm.left(2);
const QString kSavedWhileHeld = QStringLiteral("A save was done while the figures were held.");
const QString kOpenedWhileHeld = QStringLiteral("Figures were stored while a save was held.");
std::unique_ptr<QTemporaryDir> signalFolder;

const QString kTermFigures = QStringLiteral("SELECT DTB, DTBTL, SotinchiTL FROM TongketHK WHERE MaSV = ? AND MaHK = ?");
const QString kStudentFigures = QStringLiteral("SELECT DTBTL, DTBTLBon, SotinchiTL FROM Sinhvien WHERE MaSV = ? AND MaL = ?");

struct Opening {
    const char *name;
    std::function<void(const QString &maSV)> open;
    // Three figures it stores for the student (MaSV and period bound).
    QString stored;
    QString period;
    // Computed from the conduct marks, so met by their save rather than a grade save.
    bool conduct = false;
};

const QVector<Opening> &openings()
{
    static const QVector<Opening> table{
        {"term summary", [](const QString &maSV) { modTongket::load(termSummary(), {kLop}, {maSV}); }, kTermFigures, kTerm},
        {"standing review", [](const QString &) { modDiem::reviewStanding({kLop}, {kTerm}); }, kTermFigures, kTerm},
        {"graduation review",
         [](const QString &) { graduation::reviewClass(graduation::loadRequirements(kLop, {}), {0}, graduation::ReviewOptions{}); },
         kStudentFigures, kLop},
        {"scholarship review", [](const QString &) { scholarship::loadClass(kLop, kTerm); },
         QStringLiteral("SELECT DTBHB, NULL, NULL FROM TongketHK WHERE MaSV = ? AND MaHK = ?"), kTerm},
        {"term average", [](const QString &maSV) { modDiem::TinhTBHK(maSV, kTerm, QStringLiteral("DHP")); }, kTermFigures, kTerm},
        {"year average", [](const QString &maSV) { modDiem::TinhTBNH(maSV, kYear, QStringLiteral("DHP")); },
         QStringLiteral("SELECT DTB, NULL, NULL FROM TongketNH WHERE MaSV = ? AND MaNH = ?"), kYear},
        {"cumulative average", [](const QString &maSV) { modDiem::TinhTBTL(maSV, kTerm, QStringLiteral("DHP")); }, kTermFigures, kTerm},
        {"term scholarship average", [](const QString &maSV) { modDiem::TinhTBHocbongHK(maSV, kTerm); },
         QStringLiteral("SELECT DTBHB, NULL, NULL FROM TongketHK WHERE MaSV = ? AND MaHK = ?"), kTerm},
        {"year scholarship average", [](const QString &maSV) { modDiem::TinhTBHocbongNH(maSV, kYear); },
         QStringLiteral("SELECT DTBHB, NULL, NULL FROM TongketNH WHERE MaSV = ? AND MaNH = ?"), kYear},
        {"term averages of the class", [](const QString &) { modDiem::termAveragesOfClasses({kLop}, kTerm, QStringLiteral("DHP")); },
         kTermFigures, kTerm},
        {"cumulative averages of the class",
         [](const QString &) { modDiem::cumulativeAveragesOfClasses({kLop}, kTerm, QStringLiteral("DHP")); }, kTermFigures, kTerm},
        {"whole-course average", [](const QString &maSV) { modDiem::TinhTBToankhoa(maSV, QStringLiteral("DHP")); }, kStudentFigures, kLop},
        {"cumulative conduct mark", [](const QString &maSV) { modDiem::CapnhatDiemRLTL(maSV); },
         QStringLiteral("SELECT DiemRLTL, NULL, NULL FROM Sinhvien WHERE MaSV = ? AND MaL = ?"), kLop, true},
    };
    return table;
}

// Each opening twice in a row: even rounds hold the opening, odd ones the save.
const Opening &openingOf(int round)
{
    return openings().at((round / 2) % openings().size());
}

bool openingHeld(int round)
{
    return round % 2 == 0;
}

// What the opening stores for the student.
QVariantList stored(const Opening &o, const QString &maSV)
{
    const db::Recordset r = gConnection.query(o.stored, {maSV, o.period});
    QVariantList out;
    for (int i = 0; i < 3; ++i)
        out << (r.isEmpty() || r.at(0, i).isNull() ? QVariant() : QVariant(db::numberText(r.at(0, i).toDouble())));
    return out;
}

// The conduct marks of the student's year, saved as the conduct window saves them.
void saveConduct(const QString &maSV)
{
    const gridsave::Table t = conduct::saveTable(kYear, QStringLiteral("w"), QStringLiteral("a"), QStringLiteral("n"));
    gridsave::Row r = testkit::loadedRow(t, {maSV});
    r.values[0] = r.shown[0] = QStringLiteral("82");
    QVector<gridsave::Row> rows{r};
    gridsave::save(t, rows);
}

// The two workstations tell each other where they are by files of the round.
QString mark(int round, const char *what)
{
    return QStringLiteral("%1/%2.%3").arg(qEnvironmentVariable("CAD_HELD_FIGURES"), QString::number(round), QLatin1String(what));
}

void say(int round, const char *what)
{
    QFile f(mark(round, what));
    f.open(QIODevice::WriteOnly);
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(10);
    }
    return true;
}

bool seen(int round, const char *what)
{
    return QFile::exists(mark(round, what));
}

// Holds c's commit until the other workstation's action of the round has
// finished or is seen waiting: on PostgreSQL a session of the database
// waiting for a lock, on SQLite half a second (a busy wait shows nowhere).
// True when it finished while held.
bool hold(db::Connection &c, int round)
{
    say(round, "held");
    waitFor([&] { return seen(round, "started"); }, 10000);
    const auto waiting = [&] {
        if (!c.isPostgres())
            return false;
        c.exec(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
        return c.scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                       "AND wait_event_type = 'Lock'"))
                   .toInt()
               > 0;
    };
    waitFor([&] { return seen(round, "done") || waiting(); }, c.isPostgres() ? 10000 : 500);
    return seen(round, "done");
}

// The other side: starts once the holder holds, says when it is done.
race::Outcome meet(int round, const std::function<void()> &action)
{
    waitFor([&] { return seen(round, "held"); }, 10000);
    say(round, "started");
    const race::Outcome o = race::attempt(action);
    say(round, "done");
    return o;
}

// Runs the action with the first commit of the shared connection held as
// `hold` holds it (when holdIf, asked on that commit, agrees); done but told
// as `fault` when the other action finished meanwhile.
race::Outcome held(int round, const QString &fault, const std::function<bool()> &holdIf, const std::function<void()> &action)
{
    bool finishedWhileHeld = false, done = false;
    db::testing::beforeCommit() = [&](db::Connection &c) {
        if (done || &c != &gConnection || !holdIf())
            return;
        done = true;
        finishedWhileHeld = hold(c, round);
    };
    race::Outcome o = race::attempt(action);
    db::testing::beforeCommit() = {};
    if (o.ok && finishedWhileHeld)
        o = race::Outcome::refused(fault);
    return o;
}

QString gradedSectionCode()
{
    return kTerm + kUnit + kCourse + QStringLiteral("01");
}

// The save the opening meets has written the student's grade (or conduct mark).
bool savedFor(const Opening &o, const QString &maSV)
{
    return o.conduct ? number(QStringLiteral("SELECT count(*) FROM TongketHK WHERE MaSV = ? AND MaHK = ? AND DiemRL IS NOT NULL"), {maSV, kTerm}) == 1
                     : number(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ? AND DHP IS NOT NULL"),
                              {maSV, gradedSectionCode()})
                           == 1;
}

const bool heldCase = race::registerCase({
    .name = "figures held against a grade save",
    .shape = {2, int(2 * openings().size())},
    .prepare =
        [](const race::Shape &s) {
            signalFolder = std::make_unique<QTemporaryDir>();
            qputenv("CAD_HELD_FIGURES", signalFolder->path().toLocal8Bit());
            institution();
            students(s.rounds);
            course(kCourse, QStringLiteral("Giải tích"));
            gradedSection(kCourse, s.rounds);
            put("Rights", {{"MaUser", QStringLiteral("admin")}, {"MaND", QStringLiteral("QL_KQRL")}, {"Ok", 1}});
        },
    .begin = [](int) { signIn(QStringLiteral("admin")); },
    .act =
        [](int writer, int round) {
            const QString maSV = student(round + 1);
            const Opening &o = openingOf(round);
            if (writer == 0) {
                const auto action = [&] { o.open(maSV); };
                return openingHeld(round) ? held(round, kSavedWhileHeld, [] { return true; }, action) : meet(round, action);
            }
            const auto action = [&] {
                if (o.conduct)
                    saveConduct(maSV);
                else
                    enterGrades(gradedSectionCode(), maSV, QStringLiteral("8"));
            };
            if (openingHeld(round))
                return meet(round, action);
            // Held once its figure is written, not on an earlier commit of the save.
            return held(round, kOpenedWhileHeld, [&] { return savedFor(o, maSV); }, action);
        },
    .check =
        [](int round, const QVector<race::Outcome> &outcomes, race::Tally &t) {
            t.declare(QStringLiteral("saves done while figures were held"));
            t.declare(QStringLiteral("figures stored while a save was held"));
            t.declare(QStringLiteral("stale figures stored"));
            t.declare(QStringLiteral("saves lost"));
            const QString maSV = student(round + 1);
            const Opening &o = openingOf(round);
            const QString which = QStringLiteral(" (%1)").arg(QLatin1String(o.name));
            const bool opened = outcomes.at(0).ok || outcomes.at(0).text == kSavedWhileHeld;
            const bool saved = outcomes.at(1).ok || outcomes.at(1).text == kOpenedWhileHeld;
            if (outcomes.at(0).text == kSavedWhileHeld)
                t.add(QStringLiteral("saves done while figures were held") + which);
            if (outcomes.at(1).text == kOpenedWhileHeld)
                t.add(QStringLiteral("figures stored while a save was held") + which);
            if (saved && !savedFor(o, maSV))
                t.add(QStringLiteral("saves lost") + which);
            if (openingHeld(round) || !opened || !saved)
                return;
            // Met by a held save, the opening stored what an opening now stores.
            const QVariantList before = stored(o, maSV);
            signIn(QStringLiteral("admin"));
            o.open(maSV);
            const QVariantList now = stored(o, maSV);
            if (now != before)
                t.add(QStringLiteral("stale figures stored") + which);
            if (now == QVariantList(3))
                t.add(QStringLiteral("no figure stored") + which);
        },
    .finish = {},
    .expected = [](const QString &text) { return text == kSavedWhileHeld || text == kOpenedWhileHeld; },
});

} // namespace heldfigures

} // namespace summaryraces
