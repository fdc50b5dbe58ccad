#include "testkit/ShotTest.h"

#include "testkit/Tools.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace testkit {

namespace {

struct Generated {
    QTemporaryDir dir;
    bool ok = false;
    QString error;
};

Generated &generated()
{
    static Generated g;
    return g;
}

} // namespace

void ShotTest::SetUpTestSuite()
{
    Generated &g = generated();
    if (g.ok || !g.error.isEmpty())
        return;
    const ToolRun r = runTool(QStringLiteral("cadmostel-gen"), {QStringLiteral("--home"), g.dir.path(), QStringLiteral("--students"),
                                                                QStringLiteral("500"), QStringLiteral("--seed"), QStringLiteral("1"),
                                                                QStringLiteral("--quiet")});
    g.ok = r.exitCode == 0;
    if (!g.ok)
        g.error = r.err.isEmpty() ? QStringLiteral("cadmostel-gen failed") : r.err;
}

QString ShotTest::home()
{
    return generated().dir.path();
}

void ShotTest::SetUp()
{
    ASSERT_TRUE(QFile::exists(toolPath(QStringLiteral("cadmostel-shot")))) << "build cadmostel-shot first";
    ASSERT_TRUE(generated().ok) << generated().error.toStdString();
    m_out = qEnvironmentVariable("CAD_SHOT_OUT");
    if (m_out.isEmpty())
        m_out = home();
    QDir().mkpath(m_out);
    db::ConnectionSettings s;
    s.database = QDir(home()).filePath(QStringLiteral("Cadmostel.db"));
    ASSERT_EQ(m_db.open(s), "");
}

void ShotTest::TearDown()
{
    m_db.close();
}

QString ShotTest::pick(const QString &sql, const db::Params &params)
{
    return m_db.scalar(sql, params).toString();
}

std::string ShotTest::shoot(const QString &window, const QString &out, const QStringList &args)
{
    QStringList a{QStringLiteral("--home"), home(), QStringLiteral("--user"), QStringLiteral("admin"),
                  QStringLiteral("--window"), window, QStringLiteral("--out"), QDir(m_out).filePath(out)};
    for (const QString &arg : args)
        a << QStringLiteral("--arg") << arg;
    const ToolRun r = runTool(QStringLiteral("cadmostel-shot"), a, 60000);
    if (r.exitCode != 0)
        return "exit " + std::to_string(r.exitCode) + ": " + r.err.toStdString();
    const QImage img(QDir(m_out).filePath(out));
    if (img.isNull() || img.width() < 150 || img.height() < 60)
        return "no picture";
    return {};
}

} // namespace testkit
