/*
 * Runs a registered case as several processes of this same program acting on one database at once,
 * and tallies how their actions ended. The test process starts the writers, waits for "ready" from
 * each, then per round sends "go <round> <tick>", reads one "done" line per writer, sorts the
 * outcomes and lets the case check the data. A started copy finds CAD_RACE_CASE in its
 * environment, and runWorkerIfAsked makes it a writer until it reads "end". Both sides look the
 * case up by name in their own registry, so it must be registered in each process before run or
 * runWorkerIfAsked is called.
 */
#include "testkit/Race.h"

#include "shared/Globals.h"
#include "testkit/Guard.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QProcess>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace race {

namespace {

// The map is built on first use, so a case registered during static initialisation of another
// source finds it ready.
std::map<std::string, Case> &registry()
{
    static std::map<std::string, Case> cases;
    return cases;
}

// Writers start their actions this long after the test process gives the
// tick, so every writer has read it before it comes.
constexpr qint64 kLeadMicroseconds = 15000;
// Each wait for output starts this limit anew, so it bounds a writer's silence, not the length of
// a round.
constexpr int kAnswerTimeoutMs = 120000;

qint64 nowMicroseconds()
{
    // The system clock, because the tick is compared in other processes and needs an epoch they
    // share.
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Marks the lines meant for the test process; next() skips whatever else the program prints on its
// standard output.
const char *const kLine = "RACE ";
// The start of an outcome's text for an action that wrote outside the shared saves.
const QString kOutsideSaves = QStringLiteral("write outside the shared saves, ");

void say(const QString &line)
{
    // The flush matters: output to a pipe is buffered, and the test process would wait for a line
    // still held in the writer.
    std::cout << kLine << line.toStdString() << std::endl;
}

QString encode(const QString &text)
{
    // Base64 has no spaces or line breaks, so a text of several words stays one field of a "done"
    // line, which is split at spaces.
    return QString::fromLatin1(text.toUtf8().toBase64());
}

QString decode(const QString &text)
{
    return QString::fromUtf8(QByteArray::fromBase64(text.toLatin1()));
}

QString runtimeFolder()
{
    // Static, so the folder lasts until the test process exits and outlives the writers using it.
    // Qt expects such a folder to be open to its owner only.
    static QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir.path();
}

// One writer process seen from the test process.
class Writer {
public:
    Writer(const std::string &name, int index, const Shape &shape, const db::ConnectionSettings &s)
    {
        // Starting from the test's own environment lets settings such as CADMOSTEL_GUARD_LOG reach
        // the writer as well.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CAD_RACE_CASE"), QString::fromStdString(name));
        // The writer checks its writes when the test that starts it does.
        if (!db::writeguard::on())
            env.insert(QStringLiteral("CADMOSTEL_GUARD"), QStringLiteral("0"));
        env.insert(QStringLiteral("CAD_RACE_WRITER"), QString::number(index));
        env.insert(QStringLiteral("CAD_RACE_WRITERS"), QString::number(shape.writers));
        env.insert(QStringLiteral("CAD_RACE_ROUNDS"), QString::number(shape.rounds));
        env.insert(QStringLiteral("CAD_RACE_SERVER"), s.server);
        env.insert(QStringLiteral("CAD_RACE_USER"), s.user);
        env.insert(QStringLiteral("CAD_RACE_PASSWORD"), s.password);
        env.insert(QStringLiteral("CAD_RACE_DB"), s.database);
        // Qt wants a folder of its own for the run-time files of a program without a desktop.
        if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
        m_p.setProcessEnvironment(env);
        // Errors go straight to the test's own error stream, leaving standard output to the
        // protocol.
        m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_p.start(QCoreApplication::applicationFilePath(), {});
    }
    ~Writer()
    {
        // Reached with a live process when run() gives up early: the remaining writers are killed
        // rather than left waiting for a round.
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished(5000);
        }
    }

    // The next line the writer says, without its mark; nothing when it
    // stopped or did not answer in time.
    std::optional<QString> next()
    {
        for (;;) {
            while (!m_p.canReadLine()) {
                if (m_p.state() == QProcess::NotRunning || !m_p.waitForReadyRead(kAnswerTimeoutMs)) {
                    // Asked again because a writer that has stopped, or answered at the last
                    // moment, may have left a whole line to read.
                    if (!m_p.canReadLine())
                        return std::nullopt;
                }
            }
            const QString line = QString::fromUtf8(m_p.readLine()).trimmed();
            if (line.startsWith(QLatin1String(kLine)))
                return line.mid(int(qstrlen(kLine)));
        }
    }
    void tell(const QString &line)
    {
        m_p.write((line + QLatin1Char('\n')).toUtf8());
        m_p.waitForBytesWritten(5000);
    }
    bool end()
    {
        tell(QStringLiteral("end"));
        // Closing the channel also ends the writer's read loop, which stops at end of input as
        // well as at "end".
        m_p.closeWriteChannel();
        return m_p.waitForFinished(kAnswerTimeoutMs) && m_p.exitStatus() == QProcess::NormalExit && m_p.exitCode() == 0;
    }

private:
    QProcess m_p;
};

void print(const Tally &t)
{
    QStringList counts, notes;
    for (auto it = t.counts().cbegin(); it != t.counts().cend(); ++it)
        counts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    for (auto it = t.notes().cbegin(); it != t.notes().cend(); ++it)
        notes << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    std::cout << "[race] " << t.caseName.toStdString() << " on " << t.engine.toStdString() << ", " << t.writers
              << " writers x " << t.rounds << " rounds: " << counts.join(QStringLiteral(", ")).toStdString() << std::endl;
    if (!notes.isEmpty())
        std::cout << "[race]   " << notes.join(QStringLiteral("; ")).toStdString() << std::endl;
}

} // namespace

Outcome attempt(const std::function<void()> &action)
{
    // Turns database errors and standard exceptions into refusals with their text; anything else
    // thrown passes through.
    try {
        action();
        return Outcome::done();
    } catch (const db::DbError &e) {
        return Outcome::refused(e.text());
    } catch (const std::exception &e) {
        return Outcome::refused(QString::fromUtf8(e.what()));
    }
}

bool registerCase(Case c)
{
    // Copied first, because the case is moved into the map with its name. A second case of the
    // same name replaces the first.
    const std::string name = c.name;
    registry()[name] = std::move(c);
    return true;
}

bool looksLikeServerText(const QString &text)
{
    static const QRegularExpression server(
        QStringLiteral("duplicate key|violates|constraint|deadlock|could not serialize|serialization|database is locked|"
                       "table is locked|lock timeout|canceling statement|SQLSTATE|ERROR:|syntax error|no such |relation \"|"
                       "QPSQL|QSQLITE|Unable to|out of range"),
        QRegularExpression::CaseInsensitiveOption);
    // Matches anywhere in the text and in any case: "Deadlock detected" is caught by "deadlock",
    // and so is an application message that happens to contain such a word.
    return server.match(text).hasMatch();
}

Tally run(const std::string &name, const db::ConnectionSettings &settings)
{
    Tally t;
    t.caseName = QString::fromStdString(name);
    t.engine = settings.server.trimmed().isEmpty() ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
    for (const char *always : {"refused", "server texts", "writer failures", "writes outside the shared saves"})
        t.declare(QLatin1String(always));
    const auto found = registry().find(name);
    if (found == registry().end()) {
        ADD_FAILURE() << "no race case named " << name;
        t.add(QStringLiteral("writer failures"));
        return t;
    }
    const Case &c = found->second;
    t.writers = c.shape.writers;
    t.rounds = c.shape.rounds;
    if (c.prepare) {
        const testkit::Seeding seed("the case's data");
        c.prepare(c.shape);
    }

    // All are started before any is waited for, so they start up and open their connections side
    // by side.
    std::vector<std::unique_ptr<Writer>> writers;
    for (int w = 0; w < c.shape.writers; ++w)
        writers.push_back(std::make_unique<Writer>(name, w, c.shape, settings));
    // Returning the tally from here leaves run(), which destroys the writers and so stops those
    // still running.
    const auto failed = [&](const QString &why) {
        ADD_FAILURE() << name << ": " << why.toStdString();
        t.add(QStringLiteral("writer failures"));
        print(t);
        return t;
    };
    for (int w = 0; w < c.shape.writers; ++w) {
        // A writer says "ready" only after its connection is open and the case's begin has run, so
        // none of that falls into the first round.
        const std::optional<QString> ready = writers[size_t(w)]->next();
        if (!ready || *ready != QLatin1String("ready"))
            return failed(QStringLiteral("writer %1 did not start: %2").arg(w).arg(ready.value_or(QStringLiteral("no answer"))));
    }

    for (int r = 0; r < c.shape.rounds; ++r) {
        // One tick for all: at 1,000,000 the writers are told 1,015,000, so those told first sleep
        // until the last has been told too.
        const qint64 tick = nowMicroseconds() + kLeadMicroseconds;
        for (auto &w : writers)
            w->tell(QStringLiteral("go %1 %2").arg(r).arg(tick));
        QVector<Outcome> outcomes;
        // Answers are read in writer order, whichever finishes first, so outcomes.at(w) belongs to
        // writer w.
        for (int w = 0; w < c.shape.writers; ++w) {
            const std::optional<QString> answer = writers[size_t(w)]->next();
            const QStringList parts = answer.value_or(QString()).split(QLatin1Char(' '));
            // An outcome without text arrives as "done 4 1" once trimmed, so three parts are
            // enough. The round number must match, or answers would be credited to the wrong
            // round.
            if (!answer || parts.size() < 3 || parts.at(0) != QLatin1String("done") || parts.at(1).toInt() != r)
                return failed(QStringLiteral("writer %1 gave no answer in round %2").arg(w).arg(r));
            Outcome o;
            o.ok = parts.at(2) == QLatin1String("1");
            o.text = parts.size() > 3 ? decode(parts.at(3)) : QString();
            outcomes.append(o);
        }
        for (const Outcome &o : std::as_const(outcomes)) {
            // The order decides: a write outside the saves counts even if the action succeeded,
            // and a server text counts before the case's expected() is asked, so a case cannot
            // accept one as an expected refusal.
            if (o.text.startsWith(kOutsideSaves)) {
                t.add(QStringLiteral("writes outside the shared saves"));
                t.note(o.text.left(160));
            } else if (o.ok) {
                t.note(QStringLiteral("done"));
            } else if (looksLikeServerText(o.text)) {
                t.add(QStringLiteral("server texts"));
                t.note(QStringLiteral("server text \"%1\"").arg(o.text.left(120)));
            } else if (c.expected && c.expected(o.text)) {
                t.note(QStringLiteral("expected refusal \"%1\"").arg(o.text.left(60)));
            } else {
                t.add(QStringLiteral("refused"));
                t.note(QStringLiteral("refusal \"%1\"").arg(o.text.left(120)));
            }
        }
        // Every writer has answered and is waiting for its next line, so the check sees the data
        // between rounds.
        if (c.check) {
            const testkit::Seeding seed("the case's check");
            c.check(r, outcomes, t);
        }
    }
    // The writers are gone before finish looks at the data; an exit code other than 0 counts as a
    // failure.
    for (int w = 0; w < c.shape.writers; ++w)
        if (!writers[size_t(w)]->end())
            return failed(QStringLiteral("writer %1 did not end cleanly").arg(w));
    if (c.finish) {
        const testkit::Seeding seed("the case's check");
        c.finish(t);
    }
    print(t);
    return t;
}

void expectClean(const Tally &t)
{
    // Only counts must be zero. Notes, which hold completed actions and expected refusals, are
    // printed but not judged, while a count that a case adds itself is held to zero too.
    for (auto it = t.counts().cbegin(); it != t.counts().cend(); ++it)
        EXPECT_EQ(it.value(), 0) << t.caseName.toStdString() << " on " << t.engine.toStdString() << ": "
                                 << it.key().toStdString();
}

std::optional<int> runWorkerIfAsked()
{
    const QString name = qEnvironmentVariable("CAD_RACE_CASE");
    // No value tells the caller that this is an ordinary test run; a value is the exit code of a
    // finished writer.
    if (name.isEmpty())
        return std::nullopt;
    const auto found = registry().find(name.toStdString());
    if (found == registry().end()) {
        std::cerr << "no race case named " << name.toStdString() << std::endl;
        // Leaving before "ready" makes the test process report that the writer did not start.
        return 2;
    }
    const Case &c = found->second;
    const int writer = qEnvironmentVariableIntValue("CAD_RACE_WRITER");
    db::ConnectionSettings s;
    s.server = qEnvironmentVariable("CAD_RACE_SERVER");
    s.user = qEnvironmentVariable("CAD_RACE_USER");
    s.password = qEnvironmentVariable("CAD_RACE_PASSWORD");
    s.database = qEnvironmentVariable("CAD_RACE_DB");
    const QString err = gConnection.open(s);
    if (!err.isEmpty()) {
        std::cerr << "writer " << writer << ": " << err.toStdString() << std::endl;
        return 3;
    }
    // The writer's actions are checked as every test's writes are: a write
    // outside the shared saves is told back with the round's outcome.
    QStringList outside;
    const bool logging = testkit::guardLogging();
    // The report refers to the local list of outside writes, so it must not be called after this
    // function returns.
    if (testkit::guardWanted())
        db::writeguard::enable(
            [&outside, logging](const db::writeguard::Write &w) {
                if (logging)
                    testkit::reportWrite(w);
                else
                    outside << w.reason + QStringLiteral(": ") + w.statement;
            },
            {}, &testkit::Seeding::active);
    if (c.begin) {
        const testkit::Seeding seed("the writer's account");
        c.begin(writer);
    }
    say(QStringLiteral("ready"));
    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList parts = QString::fromStdString(line).trimmed().split(QLatin1Char(' '));
        if (parts.value(0) == QLatin1String("end"))
            break;
        if (parts.value(0) != QLatin1String("go") || parts.size() < 3)
            continue;
        const int round = parts.at(1).toInt();
        const qint64 tick = parts.at(2).toLongLong();
        // A tick already past makes this return at once, so a late writer acts immediately instead
        // of missing the round.
        std::this_thread::sleep_until(std::chrono::system_clock::time_point(std::chrono::microseconds(tick)));
        Outcome o;
        // Emptied just before the action, so a write reported earlier is not charged to this
        // round.
        outside.clear();
        try {
            if (c.act)
                o = c.act(writer, round);
        } catch (...) {
            // The action's own failure, worded as attempt() words it.
            o = attempt([] { throw; });
        }
        // Keeps ok as the action gave it and replaces the text with the first such write; run()
        // recognises the outcome by this prefix.
        if (!outside.isEmpty())
            o = Outcome{o.ok, kOutsideSaves + outside.first()};
        say(QStringLiteral("done %1 %2 %3").arg(round).arg(o.ok ? 1 : 0).arg(encode(o.text)));
    }
    gConnection.close();
    return 0;
}

} // namespace race
