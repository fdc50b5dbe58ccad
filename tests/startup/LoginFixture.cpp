/*
 * Prepares the surroundings of the sign-in tests and gives them helpers to fill and read the
 * database. Before a test the ini file is deleted, the session globals are emptied, and message
 * boxes go to a handler that records the text and returns answer; afterwards this is undone.
 * Account rows go in through the fixture's connection, and what a sign-in left is read back from
 * there or from the ini file.
 */
#include "LoginFixture.h"
#include "testkit/Guard.h"

#include "shared/Globals.h"
#include "shared/modDeclares.h"

#include <QFile>

void LoginDb::SetUp()
{
    SchemaTest::SetUp();
    QFile::remove(modDeclares::iniPath());
    gMaUser.clear();
    gLaQuantri = false;
    gMaGV.clear();
    m_previous = controls::setMessageHandler([this](const controls::MessageRequest &r) {
        messages << r.text;
        return answer;
    });
}

void LoginDb::TearDown()
{
    // The handler captures this, so it must be replaced before the fixture is destroyed.
    controls::setMessageHandler(m_previous);
    QFile::remove(modDeclares::iniPath());
    gLocalDB.close();
    gMaUser.clear();
    gLaQuantri = false;
    gMaGV.clear();
    SchemaTest::TearDown();
}

void LoginDb::staff(const QString &name, const QVariant &storedPass)
{
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Users (MaUser, pass, Quantri) VALUES (?, ?, 0)"), {name, storedPass});
}

void LoginDb::teacher(const QString &maGV, const QString &maso, const QVariant &storedPass)
{
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Giaovien (MaGV, Maso, Matkhau, Holot, Ten) VALUES (?, ?, ?, ?, ?)"),
                {maGV, maso, storedPass, QStringLiteral("Nguyễn Văn"), QStringLiteral("An")});
}

void LoginDb::grant(const QString &user, const QString &maND)
{
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Rights (MaUser, MaND, Ok) VALUES (?, ?, 1)"), {user, maND});
}

int LoginDb::count(const QString &sql, const db::Params &params)
{
    return conn().scalar(sql, params).toInt();
}

QString LoginDb::stored(const QString &sql, const db::Params &params)
{
    return conn().scalar(sql, params).toString();
}

QString LoginDb::ini(const QString &key)
{
    // The default tells a missing key from an empty one.
    return modDeclares::ReadIni(QStringLiteral("OPTION"), key, QStringLiteral("<none>"));
}
