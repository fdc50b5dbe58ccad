// Term summaries opened on several workstations while a grade changes: each
// round one workstation changes the round's student's grade and opens the
// summary, three others open it at the same time. The average stored at the
// end is the one the new grade gives: a summary that read the old grade
// never stores its figure over the newer one.
#include "RaceData.h"
#include "testkit/Guard.h"

#include "attendance/modHocbong.h"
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
        db::lockedWrite(gConnection, {QStringLiteral("a grade"), {{QStringLiteral("SinhvienLopHP"), QStringList{sectionOf()}}}, {}, {}}, {},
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


// Figures stored on opening against a grade save, each held between its
// reads and its commit while the other starts: a term summary, the standing
// review, the graduation review and the scholarship review, each once held
// itself and once meeting a held grade save. Held, the opening keeps the grade save waiting until it
// commits; meeting a held save, it waits and computes from the saved grade,
// storing what a fresh opening stores.
namespace heldfigures {

const QString kCourse = QStringLiteral("0912");
const QString kSavedWhileHeld = QStringLiteral("A grade was saved while the figures were held.");
const QString kOpenedWhileHeld = QStringLiteral("Figures were stored while a grade save was held.");
std::unique_ptr<QTemporaryDir> signalFolder;

enum class Opening { Summary, Standing, Graduation, Scholarship };

Opening openingOf(int round)
{
    return Opening((round / 2) % 4);
}

// Even rounds hold the opening, odd ones the grade save.
bool openingHeld(int round)
{
    return round % 2 == 0;
}

void open(Opening o, const QString &maSV)
{
    switch (o) {
    case Opening::Summary:
        modTongket::load(termSummary(), {kLop}, {maSV});
        break;
    case Opening::Standing:
        modDiem::reviewStanding({kLop}, {kTerm});
        break;
    case Opening::Graduation:
        graduation::reviewClass(graduation::loadRequirements(kLop, {}), {0}, graduation::ReviewOptions{});
        break;
    case Opening::Scholarship:
        scholarship::loadClass(kLop, kTerm);
        break;
    }
}

// What the opening stores for the student.
QVariantList stored(Opening o, const QString &maSV)
{
    const QString sql = o == Opening::Graduation
                            ? QStringLiteral("SELECT DTBTL, DTBTLBon, SotinchiTL FROM Sinhvien WHERE MaSV = ? AND '' = ?")
                        : o == Opening::Scholarship
                            ? QStringLiteral("SELECT DTBHB, NULL, NULL FROM TongketHK WHERE MaSV = ? AND MaHK = ?")
                            : QStringLiteral("SELECT DTB, DTBTL, SotinchiTL FROM TongketHK WHERE MaSV = ? AND MaHK = ?");
    const db::Recordset r = gConnection.query(sql, {maSV, o == Opening::Graduation ? QString() : kTerm});
    QVariantList out;
    for (int i = 0; i < 3; ++i)
        out << (r.isEmpty() || r.at(0, i).isNull() ? QVariant() : QVariant(db::numberText(r.at(0, i).toDouble())));
    return out;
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

const bool heldCase = race::registerCase({
    .name = "figures held against a grade save",
    .shape = {2, 8},
    .prepare =
        [](const race::Shape &s) {
            signalFolder = std::make_unique<QTemporaryDir>();
            qputenv("CAD_HELD_FIGURES", signalFolder->path().toLocal8Bit());
            institution();
            students(s.rounds);
            course(kCourse, QStringLiteral("Giải tích"));
            gradedSection(kCourse, s.rounds);
        },
    .begin = [](int) { signIn(QStringLiteral("admin")); },
    .act =
        [](int writer, int round) {
            const QString maSV = student(round + 1);
            const Opening o = openingOf(round);
            if (writer == 0) {
                const auto action = [&] { open(o, maSV); };
                return openingHeld(round) ? held(round, kSavedWhileHeld, [] { return true; }, action) : meet(round, action);
            }
            const auto action = [&] { enterGrades(gradedSectionCode(), maSV, QStringLiteral("8")); };
            if (openingHeld(round))
                return meet(round, action);
            // Held once its grade is written, not on an earlier commit of the save.
            const auto gradeWritten = [&] {
                return !gConnection
                            .scalar(QStringLiteral("SELECT DHP FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?"),
                                    {maSV, gradedSectionCode()})
                            .isNull();
            };
            return held(round, kOpenedWhileHeld, gradeWritten, action);
        },
    .check =
        [](int round, const QVector<race::Outcome> &outcomes, race::Tally &t) {
            t.declare(QStringLiteral("grades saved while figures were held"));
            t.declare(QStringLiteral("figures stored while a grade save was held"));
            t.declare(QStringLiteral("stale figures stored"));
            t.declare(QStringLiteral("grades lost"));
            const QString maSV = student(round + 1);
            const bool opened = outcomes.at(0).ok || outcomes.at(0).text == kSavedWhileHeld;
            const bool saved = outcomes.at(1).ok || outcomes.at(1).text == kOpenedWhileHeld;
            if (outcomes.at(0).text == kSavedWhileHeld)
                t.add(QStringLiteral("grades saved while figures were held"));
            if (outcomes.at(1).text == kOpenedWhileHeld)
                t.add(QStringLiteral("figures stored while a grade save was held"));
            if (saved && number(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE MaSV = ? AND DHP IS NOT NULL"), {maSV}) != 1)
                t.add(QStringLiteral("grades lost"));
            if (openingHeld(round) || !opened || !saved)
                return;
            // Met by a held save, the opening stored what an opening now stores.
            const Opening o = openingOf(round);
            const QVariantList before = stored(o, maSV);
            signIn(QStringLiteral("admin"));
            open(o, maSV);
            if (stored(o, maSV) != before)
                t.add(QStringLiteral("stale figures stored"));
        },
    .finish = {},
    .expected = [](const QString &text) { return text == kSavedWhileHeld || text == kOpenedWhileHeld; },
});

} // namespace heldfigures

} // namespace summaryraces
