#pragma once
// Several workstations at once: a case is run by writer processes, each with
// its own connection to one test database, that act on the same clock tick
// round after round, while the test process checks what each round left.
//
// A case is registered at static initialisation in any test executable and
// run from a test of that executable (the writers are that executable started
// again; its main hands them to runWorker):
//
//   const bool registered = race::registerCase({
//       .name = "receipt numbers",
//       .prepare = [](const race::Shape &s) { ... rows in gConnection ... },
//       .begin = [](int writer) { gMaUser = QStringLiteral("quay%1").arg(writer); },
//       .act = [](int writer, int round) {
//           return race::attempt([&] { modHocphi::addPayment(...); });
//       },
//       .check = [](int round, const QVector<race::Outcome> &outcomes, race::Tally &t) {
//           t.add("doubled numbers", ...);
//       },
//   });
//
//   TEST_P(MyRaces, ReceiptNumbers) { race::expectClean(race::run("receipt numbers", settings())); }
//
// prepare, check and finish run in the test process on its connection
// (gConnection, the test database); begin and act in each writer on its own.
// Every writer's action of a round starts on one tick; the next round starts
// when all have answered and check has run. The tally counts what went wrong
// under names of the case's choosing, with three counts of every case:
// "refused" (an action that failed with a message the case does not expect),
// "server texts" (a message that is the database's own text rather than the
// program's) and "writer failures" (a writer that crashed or stopped
// answering). A clean run has every count at 0.
#include "shared/db/Connection.h"

#include <QMap>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>
#include <string>

namespace race {

// What one writer's action of one round came to: done, or refused with the
// message the program would show.
struct Outcome {
    bool ok = true;
    QString text;
    static Outcome done() { return {}; }
    static Outcome refused(const QString &text) { return {false, text}; }
};

// Runs an action of the program and turns a DbError (or any other exception)
// into a refusal with its text.
Outcome attempt(const std::function<void()> &action);

// Named counts of a run.
class Tally {
public:
    // Makes the count appear (at 0) even when nothing happens to it.
    void declare(const QString &name) { m_counts[name] += 0; }
    void add(const QString &name, qint64 n = 1) { m_counts[name] += n; }
    qint64 value(const QString &name) const { return m_counts.value(name); }
    const QMap<QString, qint64> &counts() const { return m_counts; }
    // Counts that are information, not faults (what was accepted, refusals the case expects).
    void note(const QString &name, qint64 n = 1) { m_notes[name] += n; }
    const QMap<QString, qint64> &notes() const { return m_notes; }
    QString caseName, engine;
    int writers = 0, rounds = 0;

private:
    QMap<QString, qint64> m_counts;
    QMap<QString, qint64> m_notes;
};

// What a case is run with.
struct Shape {
    int writers = 4;
    int rounds = 50;
};

struct Case {
    std::string name;
    Shape shape;
    // Test process, before the writers start: the data of every round.
    std::function<void(const Shape &)> prepare;
    // Writer process, once, after its connection opened (the signed-in account...).
    std::function<void(int writer)> begin;
    // Writer process: the writer's action in a round.
    std::function<Outcome(int writer, int round)> act;
    // Test process, after every writer has acted in the round: counts into the tally.
    std::function<void(int round, const QVector<Outcome> &outcomes, Tally &tally)> check;
    // Test process, after the last round.
    std::function<void(Tally &tally)> finish;
    // The refusals that are right answers (a full section, a course already
    // taken): counted as notes, not as "refused".
    std::function<bool(const QString &text)> expected;
};

// Registers a case of this executable; returns true (for a static initialiser).
bool registerCase(Case c);

// Runs a registered case on the database of those settings (which the test
// process has open as gConnection): prepares, starts the writers, drives the
// rounds and returns the tally. The counts are printed.
Tally run(const std::string &name, const db::ConnectionSettings &settings);

// Expects every count of the tally to be 0.
void expectClean(const Tally &tally);

// True when a message is the database's own text (a key, constraint, lock
// or syntax error as a server words it), which no window may show.
bool looksLikeServerText(const QString &text);

// For the test main: when this process was started as a writer, runs it and
// returns its exit code.
std::optional<int> runWorkerIfAsked();

} // namespace race
