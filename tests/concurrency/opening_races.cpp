// A grade save beside eight workstations opening the class's term summary
// without pause: each opening holds the grades' sections shared while it
// computes, and the save needs them alone. The save waits for the openings
// under way, never for those that began after it: its longest wait is
// printed and must stay within a few seconds.
#include "RaceData.h"

#include "results/GradeEntry.h"
#include "shared/Globals.h"
#include "summaries/modTongket.h"
#include "testkit/Race.h"

#include <QElapsedTimer>
#include <QThread>
#include <iostream>

using namespace racedata;

namespace openingraces {

const QString kCourse = QStringLiteral("0913");
constexpr int kStudents = 40; // five for each of the eight openers
// How long the openers open in each round, and the longest wait of a save allowed.
constexpr qint64 kRoundMs = 8000;
constexpr qint64 kMostWaitMs = 4000;
// Before the first save, the openers have a head start to fill the server's queue.
constexpr qint64 kHeadStartMs = 500;

QString sectionOf()
{
    return kTerm + kUnit + kCourse + QStringLiteral("01");
}

// The students whose summary writer w opens: five of the section's each,
// so that the openers never wait for each other, only the save for them.
QStringList studentsOf(int writer)
{
    QStringList out;
    for (int n = 1; n <= 5; ++n)
        out << student((writer - 1) * 5 + n);
    return out;
}

// Opens the term summary of the writer's students until the round's time is up.
race::Outcome openWithoutPause(int writer)
{
    modTongket::Options o;
    o.kind = modTongket::Kind::Term;
    o.period = kTerm;
    const QStringList students = studentsOf(writer);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kRoundMs) {
        const race::Outcome done = race::attempt([&] { modTongket::load(o, {kLop}, students); });
        if (!done.ok)
            return done;
    }
    return race::Outcome::done();
}

// Saves a student's marks again and again while the openers open; done with
// the longest wait of a save in milliseconds.
race::Outcome saveBesideOpenings(int round)
{
    QThread::msleep(kHeadStartMs);
    qint64 longest = 0;
    QElapsedTimer t;
    t.start();
    for (int n = 0; t.elapsed() < kRoundMs - kHeadStartMs - 500; ++n) {
        const race::Outcome o = race::attempt([&] {
            gradeentry::Sheet sheet = gradeentry::load(sectionOf(), {1, 1});
            gradeentry::Student &st = sheet.students[(round * 7 + n) % kStudents];
            const QString mark = QString::number(1 + (round + n) % 9);
            for (const char *key : {"C01", "C02", "CT1"})
                st.cells[sheet.column(QLatin1String(key))] = mark;
            QElapsedTimer wait;
            wait.start();
            if (!gradeentry::save(sheet, QStringLiteral("Nhập điểm")).conflicts.isEmpty())
                throw db::DbError(gradeentry::kSavedElsewhere);
            longest = std::max(longest, wait.elapsed());
        });
        if (!o.ok)
            return o;
        QThread::msleep(100);
    }
    return {true, QString::number(longest)};
}

qint64 longestWait = 0;

const bool registered = race::registerCase({
    .name = "grade save beside openings",
    .shape = {9, 3},
    .prepare =
        [](const race::Shape &) {
            longestWait = 0;
            institution();
            students(kStudents);
            course(kCourse, QStringLiteral("Xác suất"));
            gradedSection(kCourse, kStudents);
        },
    .begin = [](int) { signIn(QStringLiteral("admin")); },
    .act = [](int writer, int round) { return writer == 0 ? saveBesideOpenings(round) : openWithoutPause(writer); },
    .check =
        [](int, const QVector<race::Outcome> &outcomes, race::Tally &t) {
            t.declare(QStringLiteral("grade saves waiting longer than the openings under way"));
            if (!outcomes.at(0).ok)
                return;
            const qint64 wait = outcomes.at(0).text.toLongLong();
            longestWait = std::max(longestWait, wait);
            if (wait > kMostWaitMs)
                t.add(QStringLiteral("grade saves waiting longer than the openings under way"));
        },
    .finish = [](race::Tally &t) {
        std::cout << "[race] grade save beside 8 openers on " << t.engine.toStdString() << ": longest wait " << longestWait << " ms"
                  << std::endl;
    },
    .expected = [](const QString &) { return false; },
});

} // namespace openingraces
