// Pictures of the catalogue windows, taken by cadmostel-shot on the
// institution cadmostel-gen generates, signed in as its administrator. The
// pictures are written into the folder named by CAD_SHOT_OUT when it is set
// (to look at them), else into a temporary folder.
#include "shared/db/Connection.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class Shots : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_home = new QTemporaryDir;
        const QString gen = tool(QStringLiteral("cadmostel-gen"));
        QProcess p;
        p.start(gen, {QStringLiteral("--home"), s_home->path(), QStringLiteral("--students"), QStringLiteral("500"),
                      QStringLiteral("--seed"), QStringLiteral("1")});
        s_generated = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!s_generated)
            s_genError = p.readAllStandardError();
    }
    static void TearDownTestSuite()
    {
        delete s_home;
        s_home = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(tool(QStringLiteral("cadmostel-shot")))) << "build cadmostel-shot first";
        ASSERT_TRUE(s_generated) << s_genError.toStdString();
        m_out = qEnvironmentVariable("CAD_SHOT_OUT");
        if (m_out.isEmpty())
            m_out = s_home->path();
        QDir().mkpath(m_out);
        db::ConnectionSettings s;
        s.database = s_home->filePath(QStringLiteral("Cadmostel.db"));
        ASSERT_EQ(m_db.open(s), "");
    }
    void TearDown() override { m_db.close(); }

    static QString tool(const QString &name) { return QDir(QCoreApplication::applicationDirPath()).filePath(name); }
    QString pick(const QString &sql) { return m_db.scalar(sql).toString(); }

    // Pictures one window; returns what went wrong, "" when the picture is there.
    std::string shoot(const QString &window, const QString &out, const QStringList &args = {})
    {
        QStringList a{QStringLiteral("--home"), s_home->path(), QStringLiteral("--user"), QStringLiteral("admin"),
                      QStringLiteral("--window"), window, QStringLiteral("--out"), QDir(m_out).filePath(out)};
        for (const QString &arg : args)
            a << QStringLiteral("--arg") << arg;
        QProcess p;
        p.start(tool(QStringLiteral("cadmostel-shot")), a);
        if (!p.waitForFinished(60000))
            return "timed out";
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return "exit " + std::to_string(p.exitCode()) + ": " + p.readAllStandardError().toStdString();
        const QImage img(QDir(m_out).filePath(out));
        if (img.isNull() || img.width() < 150 || img.height() < 60)
            return "no picture";
        return {};
    }

    static QTemporaryDir *s_home;
    static bool s_generated;
    static QString s_genError;
    db::Connection m_db;
    QString m_out;
};

QTemporaryDir *Shots::s_home = nullptr;
bool Shots::s_generated = false;
QString Shots::s_genError;

TEST_F(Shots, CatalogueWindowAndDialogs)
{
    for (int tab = 1; tab <= 5; ++tab)
        EXPECT_EQ(shoot("frmDataSys", QStringLiteral("frmDataSys_%1.png").arg(tab), {QStringLiteral("tab=%1").arg(tab)}), "")
            << tab;
    EXPECT_EQ(shoot("frmHocky", "frmHocky.png"), "");
    EXPECT_EQ(shoot("frmNamhoc", "frmNamhoc.png"), "");
    const QString unit = pick("SELECT MaDV FROM Donvi WHERE MaDVcha <> '0' ORDER BY MaDV LIMIT 1");
    EXPECT_EQ(shoot("frmDonvi", "frmDonvi_add.png", {"add=1", "key=0"}), "");
    EXPECT_EQ(shoot("frmDonvi", "frmDonvi_edit.png", {"add=0", "key=" + unit}), "");
}

TEST_F(Shots, HomeClassDialogs)
{
    const QString cls = pick("SELECT MaL FROM Lop WHERE MaL LIKE 'C%' AND MaL NOT LIKE '%TS' ORDER BY MaL LIMIT 1");
    const QString major = cls.left(6);
    const QString cohort = pick("SELECT MaKH FROM Khoahoc WHERE MaKH LIKE 'T%' ORDER BY MaKH LIMIT 1");
    ASSERT_FALSE(cls.isEmpty());
    QStringList classes;
    m_db.forEach(QStringLiteral("SELECT MaL FROM Lop WHERE substr(MaL, 1, 6) = ?"), {major},
                 [&classes](const QSqlQuery &q) { classes << q.value(0).toString(); });
    EXPECT_EQ(shoot("frmLophoc", "frmLophoc_add.png", {"add=1", "key=" + major}), "");
    EXPECT_EQ(shoot("frmLophoc", "frmLophoc_edit.png", {"add=0", "key=" + cls}), "");
    EXPECT_EQ(shoot("frmNganhhoc", "frmNganhhoc_add.png", {"add=1", "key=" + cls.left(3)}), "");
    EXPECT_EQ(shoot("frmNganhhoc", "frmNganhhoc_edit.png", {"add=0", "key=" + major}), "");
    EXPECT_EQ(shoot("frmKhoahoc", "frmKhoahoc_add.png", {"add=1", "key=C"}), "");
    EXPECT_EQ(shoot("frmKhoahoc", "frmKhoahoc_edit.png", {"add=0", "key=" + cls.left(3)}), "");
    EXPECT_EQ(shoot("frmKhoahocThS", "frmKhoahocThS_edit.png", {"add=0", "key=" + cohort}), "");
    EXPECT_EQ(shoot("frmThutuLop", "frmThutuLop.png",
                    {"key=" + major, "classes=,'" + classes.join(QStringLiteral("','")) + "'"}),
              "");
}

} // namespace
