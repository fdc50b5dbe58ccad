/*
 * Turns the write guard on around each test and supplies the helpers that mark a write as allowed.
 * installGuard adds a listener that calls guardOn when a test starts and disables the guard when
 * it ends; guardOn hands the guard reportWrite as its report and Seeding::active as its exemption.
 * The other helpers run a statement as seeding, or a routine inside the transaction and scope that
 * a save would give it.
 */
#include "testkit/Guard.h"

#include "gen/Filling.h"
#include "shared/Globals.h"
#include "shared/RecordSave.h"
#include "shared/db/LockedWrite.h"
#include "shared/db/WriteGuard.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QMutex>

namespace testkit {

namespace {

// A depth, not a flag, so that an inner Seeding ending does not end the outer one; each thread has
// its own count.
thread_local int t_seeding = 0;
bool s_installed = false;

QString currentTest()
{
    const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
    // A race writer process runs outside any test, so its reports carry the case name from the
    // environment instead.
    if (!t)
        return QStringLiteral("race writer ") + qEnvironmentVariable("CAD_RACE_CASE");
    return QString::fromUtf8(t->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(t->name());
}

class GuardEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override
    {
        guardOn();
    }
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        db::writeguard::disable();
    }
};

} // namespace

Seeding::Seeding(const char *)
{
    ++t_seeding;
}

Seeding::~Seeding()
{
    --t_seeding;
}

bool Seeding::active()
{
    return t_seeding > 0 || gen::filling();
}

int seeded(db::Connection &c, const QString &sql, const db::Params &params)
{
    const Seeding seed("a test's statement");
    return c.exec(sql, params);
}

void asGradeSave(const QStringList &sections, const QStringList &courses, const std::function<void()> &run)
{
    QVector<db::TableRows> writes;
    // An empty list adds no entry, so a caller may pass only sections or only courses.
    if (!courses.isEmpty())
        writes.append({QStringLiteral("Ketqua"), courses});
    if (!sections.isEmpty())
        for (const char *t : {"KetquaLopHP1", "KetquaLopHP2", "SinhvienLopHP"})
            writes.append({QLatin1String(t), sections});
    // As the grade save does, it computes from its sections as they stand under their locks.
    const auto stored = [&sections, &courses] {
        for (const QString &s : sections)
            if (gConnection.scalar(QStringLiteral("SELECT MaLHP FROM LopHP WHERE MaLHP = ?"), {s}).isNull())
                throw db::DbError(QStringLiteral("no section ") + s);
        // The course results it recomputes, read as they stand.
        for (const QString &c : courses)
            gConnection.scalar(QStringLiteral("SELECT count(*) FROM Ketqua WHERE MaHP = ?"), {c});
    };
    db::lockedWrite(gConnection, {QStringLiteral("grade recomputation"), writes, {}, {}}, stored, run);
}

void insideSave(db::Connection &c, const QStringList &tables, const std::function<void()> &run)
{
    // If run throws, the commit is not reached; the write scope ends before the commit.
    db::Transaction tx(c);
    {
        const db::WriteScope scope(c, QStringLiteral("a save's body"), tables);
        run();
    }
    tx.commit();
}

bool guardLogging()
{
    return !qEnvironmentVariableIsEmpty("CADMOSTEL_GUARD_LOG");
}

void reportWrite(const db::writeguard::Write &w)
{
    // Read once, at the first report: changing the variable later in the process does not move the
    // log.
    static const QString log = qEnvironmentVariable("CADMOSTEL_GUARD_LOG");
    if (!log.isEmpty()) {
        static QMutex m;
        const QMutexLocker lock(&m);
        QFile f(log);
        if (f.open(QIODevice::Append | QIODevice::Text))
            f.write((QStringList{currentTest(), w.reason, w.table, w.statement}.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
        return;
    }
    ADD_FAILURE() << "write outside the shared saves (" << w.reason.toStdString() << "), table " << w.table.toStdString()
                  << ": " << w.statement.toStdString();
}

void guardOn()
{
    // Without s_installed the guard goes off, so a test that restores it under CADMOSTEL_GUARD=0
    // does not start checks the run had declined.
    if (s_installed)
        db::writeguard::enable(reportWrite, {}, &Seeding::active);
    else
        db::writeguard::disable();
}

bool guardWanted()
{
    // An unset variable counts as wanted, and a log file asks for the guard even when
    // CADMOSTEL_GUARD is 0.
    return qEnvironmentVariable("CADMOSTEL_GUARD") != QLatin1String("0") || guardLogging();
}

void installGuard()
{
    if (!guardWanted())
        return;
    // guardOn reads this at each test start, so installGuard has to run before the tests do. The
    // listener added next belongs to the test framework, which deletes it.
    s_installed = true;
    ::testing::UnitTest::GetInstance()->listeners().Append(new GuardEachTest);
}

} // namespace testkit
