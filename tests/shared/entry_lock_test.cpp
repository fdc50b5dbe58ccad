// The sections' grade-entry lock follows their entry days by the clock, on
// both engines: open from the start of the first day up to and including the
// midnight that ends the last, locked after, whatever the days' stored form.
#include "testkit/ServicesDb.h"

#include "shared/Globals.h"
#include "shared/modDeclares.h"
#include "testkit/Guard.h"

#include <gtest/gtest.h>

namespace {

class EntryLock : public testkit::ServicesDb {};

TEST_P(EntryLock, TheLastDayIsOpenUpToItsMidnightAndLockedAfter)
{
    // One day of entry, 10/09; stored as the deadline window stores a day,
    // as a date-time at its midnight, and (SQLite) as the day's text alone
    // or with the ISO separator, as other writers of the file have it.
    struct Stored {
        const char *section;
        QVariant from, to;
    };
    QVector<Stored> stored{{"241CNT210501", QDate(2026, 9, 10), QDate(2026, 9, 10)},
                           {"241CNT210502", QDateTime(QDate(2026, 9, 10), QTime(0, 0)), QDateTime(QDate(2026, 9, 10), QTime(0, 0))}};
    if (!isPostgres()) {
        stored.append({"241CNT210503", QStringLiteral("2026-09-10"), QStringLiteral("2026-09-10")});
        stored.append({"241CNT210504", QStringLiteral("2026-09-10T00:00:00.000"), QStringLiteral("2026-09-10T00:00:00.000")});
    }
    for (const Stored &s : stored)
        row("LopHP", {{"MaLHP", QLatin1String(s.section)}, {"Tenlop", QLatin1String(s.section)}, {"MaHK", QStringLiteral("241")},
                      {"Nhapdiemtungay", s.from}, {"Nhapdiemdenngay", s.to}, {"LockND", 1}});
    // A section without days keeps its lock.
    row("LopHP", {{"MaLHP", QStringLiteral("241CNT210509")}, {"Tenlop", QStringLiteral("x")}, {"MaHK", QStringLiteral("241")},
                  {"LockND", 1}});

    const struct {
        QDateTime now;
        int lock;
    } moments[] = {
        {QDateTime(QDate(2026, 9, 9), QTime(23, 59)), 1},
        {QDateTime(QDate(2026, 9, 10), QTime(0, 0)), 0},
        {QDateTime(QDate(2026, 9, 10), QTime(23, 59)), 0},
        {QDateTime(QDate(2026, 9, 11), QTime(0, 0)), 0},
        {QDateTime(QDate(2026, 9, 11), QTime(0, 1)), 1},
        {QDateTime(QDate(2026, 9, 11), QTime(12, 0)), 1},
    };
    // Each moment as the workstation's clock gives it and as a server may
    // hand it over, in UTC.
    for (const auto &m : moments)
        for (const QDateTime &now : {m.now, m.now.toUTC()}) {
            modDeclares::UpdateEntryLocks(now, conn());
            for (const Stored &s : stored)
                EXPECT_EQ(value(QStringLiteral("SELECT LockND FROM LopHP WHERE MaLHP = ?"), {QLatin1String(s.section)}).toInt(), m.lock)
                    << s.section << " at " << now.toString(Qt::ISODate).toStdString();
            EXPECT_EQ(value(QStringLiteral("SELECT LockND FROM LopHP WHERE MaLHP = '241CNT210509'")).toInt(), 1);
        }
}

CAD_DB_TEST(EntryLock);

} // namespace
