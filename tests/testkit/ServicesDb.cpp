/*
 * Puts each test in a fixed signed-in state on a fresh schema database: account admin,
 * administrator rights, Vietnamese on. These are process-wide globals, so SetUp saves them before
 * anything can fail and TearDown puts them back. The row, count and value helpers all work on the
 * test's shared connection.
 */
#include "testkit/ServicesDb.h"
#include "testkit/Guard.h"

#include <QStringList>

namespace testkit {

void ServicesDb::SetUp()
{
    m_savedLanguage = gTiengViet;
    m_savedUser = gMaUser;
    m_savedQuantri = gLaQuantri;
    SchemaTest::SetUp();
    if (HasFatalFailure() || IsSkipped())
        return;
    gMaUser = QStringLiteral("admin");
    gLaQuantri = true;
    gTiengViet = true;
}

void ServicesDb::TearDown()
{
    gTiengViet = m_savedLanguage;
    gMaUser = m_savedUser;
    gLaQuantri = m_savedQuantri;
    // Reset to a fixed name rather than a saved one, so a test may change it freely.
    gNgaysinhField = QStringLiteral("Ngaysinh");
    SchemaTest::TearDown();
}

void ServicesDb::row(const char *table, std::initializer_list<Field> fields)
{
    insertRow(conn(), table, fields);
}

void insertRow(db::Connection &c, const char *table, std::initializer_list<Field> fields)
{
    const Seeding seed("a test's row");
    QStringList names, marks;
    db::Params params;
    for (const Field &f : fields) {
        names << QLatin1String(f.first);
        marks << QStringLiteral("?");
        params << f.second;
    }
    // Table and column names go into the text as they are; only values are bound. Two fields A and
    // B on T give INSERT INTO T (A, B) VALUES (?, ?).
    c.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(QLatin1String(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                params);
}

int ServicesDb::count(const QString &sql, const db::Params &params)
{
    return conn().scalar(sql, params).toInt();
}

QVariant ServicesDb::value(const QString &sql, const db::Params &params)
{
    return conn().scalar(sql, params).variant();
}

} // namespace testkit
