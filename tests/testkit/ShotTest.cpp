/*
 * Takes pictures of windows through an external tool and judges whether each one is usable.
 * SetUpTestSuite generates one data folder per process, SetUp opens its database, and pick and
 * picks read from it the texts a test expects. shoot then runs the picture tool on the same folder
 * and checks exit code, errors, image and texts in that order, returning the first problem found.
 */
#include "testkit/ShotTest.h"

#include "testkit/Tools.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QSqlQuery>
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
    // Shared by every suite in the process; the temporary folder goes when the static is destroyed
    // at exit.
    static Generated g;
    return g;
}

} // namespace

void ShotTest::SetUpTestSuite()
{
    Generated &g = generated();
    // Either a success or a recorded error means the generator has run, so a failure is reported
    // by each SetUp but not retried. This relies on error never staying empty after a failure,
    // hence the fallback text below.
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

QStringList ShotTest::picks(const QString &sql, const db::Params &params)
{
    QStringList out;
    m_db.forEach(sql, params, [&out](const QSqlQuery &q) { out << q.value(0).toString(); });
    return out;
}

std::string ShotTest::shoot(const QString &window, const QString &out, const QStringList &args, const QStringList &shows)
{
    // The suffix is appended to the whole name: a.png gets its texts in a.png.txt.
    const QString textsFile = QDir(m_out).filePath(out + QStringLiteral(".txt"));
    QStringList a{QStringLiteral("--home"), home(), QStringLiteral("--user"), QStringLiteral("admin"), QStringLiteral("--window"),
                  window, QStringLiteral("--texts"), textsFile, QStringLiteral("--out"), QDir(m_out).filePath(out)};
    for (const QString &arg : args)
        a << QStringLiteral("--arg") << arg;
    // Cleared first, so a failed shot does not leave the previous window's texts behind.
    m_texts.clear();
    const ToolRun r = runTool(QStringLiteral("cadmostel-shot"), a, 60000);
    if (r.exitCode != 0)
        return "exit " + std::to_string(r.exitCode) + ": " + r.err.toStdString();
    // The tool can exit with 0 and still have reported a critical message, so its error output is
    // searched too.
    if (r.err.contains(QStringLiteral("cadmostel-shot: critical:")))
        return "an error while loading: " + r.err.toStdString();
    const QImage img(QDir(m_out).filePath(out));
    if (img.isNull() || img.width() < 150 || img.height() < 60)
        return "no picture";
    // A drawn window has more than a background and one colour of text.
    QSet<QRgb> colours;
    // Samples every third pixel both ways and stops at the third colour. A blank 300 by 150
    // picture costs the full 100 × 50 = 5000 samples, a drawn one usually far fewer.
    for (int y = 0; y < img.height() && colours.size() < 3; y += 3)
        for (int x = 0; x < img.width() && colours.size() < 3; x += 3)
            colours.insert(img.pixel(x, y));
    if (colours.size() < 3)
        return "a blank picture";
    QFile f(textsFile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return "no texts of the window";
    m_texts = QString::fromUtf8(f.readAll());
    // Letter case is ignored and the first missing text is reported. m_texts is already filled, so
    // shownTexts still works after this failure.
    for (const QString &s : shows)
        if (!m_texts.contains(s, Qt::CaseInsensitive))
            return "the window does not show \"" + s.toStdString() + "\"";
    return {};
}

} // namespace testkit
