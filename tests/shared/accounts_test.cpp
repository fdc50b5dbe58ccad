// Activity log, rights and stored passwords.
#include "testkit/ServicesDb.h"
#include "testkit/Guard.h"
#include "testkit/Race.h"

#include "shared/db/Recordset.h"
#include "shared/db/StatementCount.h"
#include "shared/modDeclares.h"
#include "shared/modHethong.h"

#include <ctime>

using namespace modHethong;

namespace {

class Accounts : public testkit::ServicesDb {};

// Writes five entries and reads them back in ID order, which is the order of the calls. MaUser is
// never passed to GhiNhatky: "admin" comes from the global that the fixture sets.
TEST_P(Accounts, LogKeepsEveryValueAsGiven)
{
    GhiNhatky(QStringLiteral("Đăng nhập"), QStringLiteral("&Thêm sinh viên"), QStringLiteral("  O'Neil - C12ABC01  "));
    GhiNhatky(QString(), QStringLiteral("Xoá & sửa"), QStringLiteral("   "));
    GhiNhatky(QStringLiteral("Lý lịch giáo viên"), QString(), QString());
    // Names whose letters all lie below U+0100 are Unicode as well, not Windows-1258.
    GhiNhatky(QStringLiteral("Hoãn thi"), QString(), QString());
    GhiNhatky(QStringLiteral("Nhóm phòng"), QString(), QString());
    db::Recordset rs = conn().query(QStringLiteral("SELECT MaUser, Cuaso, Congviec, Ghichu, Thoigian FROM Nhatky ORDER BY ID"));
    ASSERT_EQ(rs.RecordCount(), 5);
    EXPECT_EQ(rs[QStringLiteral("MaUser")].toString(), QStringLiteral("admin"));
    EXPECT_EQ(rs[QStringLiteral("Cuaso")].toString(), QStringLiteral("Đăng nhập"));
    EXPECT_EQ(rs[QStringLiteral("Congviec")].toString(), QStringLiteral("Thêm sinh viên"));
    // The outer blanks are gone, while the apostrophe arrives unchanged.
    EXPECT_EQ(rs[QStringLiteral("Ghichu")].toString(), QStringLiteral("O'Neil - C12ABC01"));
    EXPECT_TRUE(rs[QStringLiteral("Thoigian")].toDateTime().isValid());
    rs.MoveNext();
    // A null and an empty QString compare equal, so this accepts either form of an absent window
    // name.
    EXPECT_EQ(rs[QStringLiteral("Cuaso")].toString(), QString());
    // Just the ampersand is dropped, so the blanks on both sides of it remain as two.
    EXPECT_EQ(rs[QStringLiteral("Congviec")].toString(), QStringLiteral("Xoá  sửa"));
    // A note of blanks alone is stored as NULL, not as an empty text.
    EXPECT_TRUE(rs[QStringLiteral("Ghichu")].isNull());
    rs.MoveNext();
    EXPECT_EQ(rs[QStringLiteral("Cuaso")].toString(), QStringLiteral("Lý lịch giáo viên"));
    rs.MoveNext();
    EXPECT_EQ(rs[QStringLiteral("Cuaso")].toString(), QStringLiteral("Hoãn thi"));
    rs.MoveNext();
    EXPECT_EQ(rs[QStringLiteral("Cuaso")].toString(), QStringLiteral("Nhóm phòng"));
}

TEST_P(Accounts, LogTextsLongerThanTheirColumnsAreCut)
{
    const QString note = QStringLiteral("Nguyễn Văn A - ").repeated(40);   // 600 characters
    const QString window = QStringLiteral("Thu học phí ").repeated(20);     // 240
    const QString action = QStringLiteral("&Sửa ") + QString(600, QLatin1Char('x'));
    GhiNhatky(window, action, note);
    db::Recordset rs = conn().query(QStringLiteral("SELECT Cuaso, Congviec, Ghichu FROM Nhatky"));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs[QStringLiteral("Cuaso")].toString(), window.left(200));
    // The expected text is cut after the ampersand is removed. Cutting the raw text first would
    // leave it one character shorter.
    EXPECT_EQ(rs[QStringLiteral("Congviec")].toString(), (QStringLiteral("Sửa ") + QString(600, QLatin1Char('x'))).left(500));
    EXPECT_EQ(rs[QStringLiteral("Ghichu")].toString(), note.trimmed().left(500));
}

// Compares the logged time with the current time and allows two minutes for a slow run.
TEST_P(Accounts, LogTimeIsTheDatabaseClockInLocalTime)
{
    // The embedded database's clock is this machine's: in local time, not UTC.
    const QByteArray savedTz = qgetenv("TZ");
    if (!isPostgres()) {
        // A zone seven hours from UTC makes a mistake visible: a UTC time taken as local would be
        // 25,200 seconds off. On a machine that itself runs in UTC both would look the same.
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        tzset();
    }
    GhiNhatky(QString(), QStringLiteral("x"), QString());
    const QDateTime logged = value(QStringLiteral("SELECT Thoigian FROM Nhatky")).toDateTime();
    const qint64 skew = std::abs(logged.secsTo(QDateTime::currentDateTime()));
    // A null array means that TZ was not set at all, which differs from set but empty, so it is
    // removed again instead of being set to nothing.
    if (savedTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedTz);
    // The C library keeps the zone it last read, so it has to be told again after the variable is
    // put back.
    tzset();
    EXPECT_LT(skew, 120) << logged.toString().toStdString();
}

TEST_P(Accounts, FailedLogFailsTheWorkItLogs)
{
    row("Users", {{"MaUser", QStringLiteral("a")}});
    // Renaming the table makes the log insert fail while Users stays usable, so the update before
    // it can succeed first.
    testkit::seeded(conn(), QStringLiteral("ALTER TABLE Nhatky RENAME TO NhatkyCu"));
    // The work and its log entry are one: a log row that cannot be written
    // takes the work down with it, nothing commits unlogged.
    const auto work = [&] {
        db::Transaction tx(conn());
        testkit::seeded(conn(), QStringLiteral("UPDATE Users SET Name = ? WHERE MaUser = ?"), {QStringLiteral("Tên"), QStringLiteral("a")});
        GhiNhatky(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"));
        tx.commit();
    };
    // The exception leaves `work` before commit(), so the transaction ends by its destructor. The
    // depth of 0 shows that none stays open, and the NULL name shows that the update was undone.
    EXPECT_THROW(work(), db::DbError);
    EXPECT_EQ(conn().transactionDepth(), 0);
    EXPECT_TRUE(value(QStringLiteral("SELECT Name FROM Users WHERE MaUser = ?"), {QStringLiteral("a")}).isNull());
    // Outside a transaction the failure reaches the caller as well.
    EXPECT_THROW(GhiNhatky(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")), db::DbError);
}

// Workstations logging at once, each its own line every round.
QString logNote(int writer, int round)
{
    // Writer and round together make the text unique, so one query can find exactly the line of
    // one attempt: writer 2 in round 3 writes "vòng 3 máy 2".
    return QStringLiteral("vòng %1 máy %2").arg(round).arg(writer);
}

// Registered while the program's globals are initialised, before any test body runs. The test
// below finds the case by its name, so both strings must stay equal.
const bool logLinesCase = race::registerCase({
    .name = "log lines at once",
    .shape = {4, 10},
    .prepare = {},
    .begin = [](int writer) { gMaUser = QStringLiteral("may%1").arg(writer); },
    .act = [](int writer, int round) { return race::attempt([&] { GhiNhatky(QStringLiteral("Đăng nhập"), QString(), logNote(writer, round)); }); },
    .check =
        [](int round, const QVector<race::Outcome> &outcomes, race::Tally &t) {
            t.declare(QStringLiteral("log lines lost"));
            t.declare(QStringLiteral("log lines doubled"));
            for (int w = 0; w < outcomes.size(); ++w) {
                const int n = gConnection
                                  .scalar(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Ghichu = ? AND MaUser = ?"),
                                          {logNote(w, round), QStringLiteral("may%1").arg(w)})
                                  .toInt();
                // Lost means that the call reported success but no line exists; an attempt that
                // failed is not counted here.
                if (outcomes.at(w).ok && n == 0)
                    t.add(QStringLiteral("log lines lost"));
                // Counts the surplus lines: three matches add 2, one match adds 0, and the max
                // keeps a missing line from adding -1. Failed attempts are included.
                t.add(QStringLiteral("log lines doubled"), std::max(0, n - 1));
            }
        },
    .finish = {},
    .expected = {},
});

TEST_P(Accounts, LogLinesWrittenAtOnceOnSeveralWorkstationsAreAllKept)
{
    race::expectClean(race::run("log lines at once", settings()));
}

TEST_P(Accounts, RightsBelongToStaffAccountsOnly)
{
    // A right can be refused in two ways, by a row with Ok = 0 or by having no row. Both must read
    // as false.
    row("Rights", {{"MaUser", QStringLiteral("admin")}, {"MaND", QStringLiteral("QL_HS_SV_ADD")}, {"Ok", 1}});
    row("Rights", {{"MaUser", QStringLiteral("admin")}, {"MaND", QStringLiteral("QL_HS_SV_DEL")}, {"Ok", 0}});
    EXPECT_TRUE(modDeclares::CheckRight(QStringLiteral("QL_HS_SV_ADD")));
    EXPECT_FALSE(modDeclares::CheckRight(QStringLiteral("QL_HS_SV_DEL")));
    EXPECT_FALSE(modDeclares::CheckRight(QStringLiteral("QL_HS_GV_ADD")));
    // The quotes and the OR are part of the code looked up, so this must match no row, although
    // the same text pasted into SQL would match them all.
    EXPECT_FALSE(modDeclares::CheckRight(QStringLiteral("QL_HS_SV_ADD' OR '1'='1")));
    // A window's rights read at once answer as CheckRight does, in one statement however many.
    row("Rights", {{"MaUser", QStringLiteral("admin")}, {"MaND", QStringLiteral("QL_DKHP")}, {"Ok", 1}});
    const QStringList codes{QStringLiteral("ql_hs_sv_add"), QStringLiteral("QL_HS_SV_DEL"), QStringLiteral("QL_HS_GV_ADD"),
                            QStringLiteral("QL_DKHP"), QStringLiteral("QL_HS_SV_ADD' OR '1'='1")};
    // Read right before the constructor, since the CheckRight calls in the loop below send
    // statements of their own.
    const qint64 before = db::statementsSent();
    const modDeclares::Rights rights(codes);
    EXPECT_EQ(db::statementsSent() - before, 1);
    for (const QString &code : codes)
        EXPECT_EQ(rights.has(code), modDeclares::CheckRight(code)) << code.toStdString();
    // A teacher whose login is "admin" is not the staff account "admin".
    gLaQuantri = false;
    // The account name and its rows are unchanged; the flag alone turns the granted right into a
    // refusal. TearDown restores the flag.
    EXPECT_FALSE(modDeclares::CheckRight(QStringLiteral("QL_HS_SV_ADD")));
}

// The accounts differ in letter case, name and Quantri, so each rule of the list shows in one of
// them.
TEST_P(Accounts, AdministratorsAndUserCombo)
{
    row("Users", {{"MaUser", QStringLiteral("Admin")}, {"Name", QStringLiteral(" Quản trị ")}, {"Quantri", 1}});
    row("Users", {{"MaUser", QStringLiteral("KETOAN")}, {"Quantri", 0}});
    row("Users", {{"MaUser", QStringLiteral("daotao")}, {"Name", QStringLiteral("Phòng Đào tạo")}});
    EXPECT_TRUE(IsQuantri(QStringLiteral("Admin")));
    EXPECT_FALSE(IsQuantri(QStringLiteral("KETOAN")));
    // This account was inserted without a Quantri value, and the next code has no row; both count
    // as not an administrator.
    EXPECT_FALSE(IsQuantri(QStringLiteral("daotao")));
    EXPECT_FALSE(IsQuantri(QStringLiteral("nobody")));

    // Spelled unlike the stored "KETOAN", so that finding the signed-in account depends on
    // ignoring case.
    gMaUser = QStringLiteral("KeToan");
    const QVector<ComboUserItem> items = ComboUserItems();
    ASSERT_EQ(items.size(), 3);
    // The text shows the code in lower case and the trimmed name, while the key keeps the stored
    // spelling for lookups. The order ignores case too: by plain character codes "KETOAN" would
    // come before "daotao".
    EXPECT_EQ(items[0].text, QStringLiteral("admin - Quản trị"));
    EXPECT_EQ(items[0].key, QStringLiteral("Admin"));
    // Ticked without being signed in: this is the account with Quantri = 1.
    EXPECT_TRUE(items[0].ticked);
    EXPECT_EQ(items[1].text, QStringLiteral("daotao - Phòng Đào tạo"));
    EXPECT_FALSE(items[1].ticked);
    EXPECT_EQ(items[1].data, 0);
    // Without a name the text is the code alone, with no dangling dash.
    EXPECT_EQ(items[2].text, QStringLiteral("ketoan"));
    EXPECT_TRUE(items[2].ticked); // the signed-in account, whatever the case
    EXPECT_EQ(items[2].data, 1);
}

CAD_DB_TEST(Accounts);

// Covers the current hash format and the two older stored forms. A match on an older form answers
// YesRehash, which tells the caller that the stored value is due for replacement by a hash.
TEST(Passwords, HashesAndLegacyValues)
{
    const QString hash = HashPassword(QStringLiteral(" Mật khẩu1 "));
    EXPECT_TRUE(IsPasswordHash(hash));
    EXPECT_FALSE(hash.contains(QStringLiteral("Mật")));
    // Two hashes of one password differ, so stored hashes can't be compared as text; CheckPassword
    // has to do it.
    EXPECT_NE(hash, HashPassword(QStringLiteral("Mật khẩu1"))); // salted
    // A stored hash is recognised whatever legacy form is named, as the first two rows show. Outer
    // blanks are ignored, on the typed side and in a stored plain text, but letter case counts. A
    // NULL stored value matches nothing.
    const struct { db::Value stored; const char *typed; LegacyPassword legacy; PasswordMatch expected; } cases[] = {
        {QVariant(hash), "Mật khẩu1", LegacyPassword::Plain, PasswordMatch::Yes},
        {QVariant(hash), "  Mật khẩu1", LegacyPassword::Scrambled, PasswordMatch::Yes},
        {QVariant(hash), "mật khẩu1", LegacyPassword::Plain, PasswordMatch::No},
        {QVariant(ScrambleText(QStringLiteral("secret"))), " secret ", LegacyPassword::Scrambled, PasswordMatch::YesRehash},
        {QVariant(ScrambleText(QStringLiteral("secret"))), "Secret", LegacyPassword::Scrambled, PasswordMatch::No},
        {QVariant(QStringLiteral("gv123 ")), "gv123", LegacyPassword::Plain, PasswordMatch::YesRehash},
        {QVariant(QStringLiteral("")), "   ", LegacyPassword::Scrambled, PasswordMatch::YesRehash},
        {QVariant(), "", LegacyPassword::Plain, PasswordMatch::No},
    };
    // The typed texts are narrow strings holding Vietnamese letters in UTF-8, so they are decoded
    // as such before the check.
    for (const auto &c : cases)
        EXPECT_EQ(CheckPassword(c.stored, QString::fromUtf8(c.typed), c.legacy), c.expected) << c.typed;
}

} // namespace
