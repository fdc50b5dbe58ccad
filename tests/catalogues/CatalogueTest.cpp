/*
 * Prepares and undoes the shared state of the catalogue tests. Each test starts from the base
 * fixture's database, a fresh set of session globals and one user row, with message boxes answered
 * by a handler that records them. The helpers then insert rows, grant rights and read values back
 * over the same connection.
 */
#include "CatalogueTest.h"
#include "testkit/Guard.h"

#include "shared/Globals.h"
#include "shared/db/Recordset.h"

namespace cattest {

void CatalogueTest::SetUp()
{
    testkit::SchemaTest::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so its outcome is asked here
    // before the connection is used.
    if (HasFatalFailure() || IsSkipped())
        return;
    gMaUser = QStringLiteral("admin");
    gLaQuantri = true;
    gMaGV.clear();
    gKeyLSH.clear();
    gKeyLSHLuu.clear();
    gKeyDV.clear();
    gKeyDVLuu.clear();
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Users (MaUser, Name, Quantri) VALUES ('admin', 'Quản trị', 1)"));
    m_previous = controls::setMessageHandler([this](const controls::MessageRequest &r) {
        boxes << r.text;
        boxFlags << r.flags;
        // Reads answer when the box appears, so a test can change its reply between two boxes.
        return ((r.flags & 7) == controls::MsgYesNoButtons || (r.flags & 7) == controls::MsgReloadCancel) ? answer : int(controls::AnsOK);
    });
}

void CatalogueTest::TearDown()
{
    // The handler captures this fixture and must not outlive it.
    controls::setMessageHandler(m_previous);
    testkit::SchemaTest::TearDown();
}

void CatalogueTest::rows(const QString &table, const QString &columns, const QList<db::Params> &values)
{
    // Three values give "?, ?, ?, " and, with the last two characters cut, "?, ?, ?".
    for (const db::Params &p : values)
        testkit::seeded(conn(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(table, columns, QStringLiteral("?, ").repeated(int(p.size())).chopped(2)),
                    p);
}

QString CatalogueTest::one(const QString &sql, const db::Params &params)
{
    return conn().scalar(sql, params).toString();
}

int CatalogueTest::count(const QString &sql, const db::Params &params)
{
    return conn().scalar(sql, params).toInt();
}

void CatalogueTest::grant(const QStringList &rights)
{
    for (const QString &r : rights)
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Rights (MaUser, MaND, Ok) VALUES (?, ?, 1)"), {gMaUser, r});
}

QStringList CatalogueTest::logRows()
{
    QStringList out;
    db::Recordset rs = conn().query(QStringLiteral("SELECT Congviec, Ghichu FROM Nhatky ORDER BY ID"));
    for (int i = 0; i < rs.rowCount(); ++i)
        out << rs.at(i, 0).toString() + QStringLiteral(" | ") + rs.at(i, 1).toString();
    return out;
}

} // namespace cattest
