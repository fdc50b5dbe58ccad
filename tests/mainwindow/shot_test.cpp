// The main window on a generated institution, opened at the largest class
// and at the largest section: the tree with the node chosen and, in front,
// the students of that class or section; and every window the program
// registers, drawn in turn.
#include "testkit/ShotTest.h"
#include "testkit/Tools.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

class MainShots : public testkit::ShotTest {};

TEST_F(MainShots, TreesAndInFrontTheStudentsOfAClassOrASection)
{
    const QString cls = pick(QStringLiteral("SELECT MaL FROM Sinhvien GROUP BY MaL ORDER BY count(*) DESC, MaL LIMIT 1"));
    // A university section: its tree key is the level letter C and its code.
    const QString section = pick(QStringLiteral("SELECT MaLHP FROM SinhvienLopHP WHERE substr(MaLHP, 7, 1) IN ('0', '1', '2') "
                                                "GROUP BY MaLHP ORDER BY count(*) DESC, MaLHP LIMIT 1"));
    ASSERT_FALSE(cls.isEmpty());
    ASSERT_FALSE(section.isEmpty());
    const struct {
        QString name, tab, key;
        QStringList students;
    } cases[] = {
        {QStringLiteral("frmMain.png"), QStringLiteral("Tab=1"), cls,
         picks(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL = ? AND Tinhtrang = 0"), {cls})},
        {QStringLiteral("frmMain-section.png"), QStringLiteral("Tab=2"), QStringLiteral("C") + section,
         picks(QStringLiteral("SELECT MaSV FROM SinhvienLopHP WHERE MaLHP = ?"), {section})},
    };
    for (const auto &c : cases) {
        ASSERT_FALSE(c.students.isEmpty());
        EXPECT_EQ(shoot(QStringLiteral("frmMain"), c.name, {c.tab, QStringLiteral("Key=") + c.key}, c.students), "") << c.name.toStdString();
    }
}

TEST_F(MainShots, EveryRegisteredWindowIsDrawn)
{
    QTemporaryDir scratch;
    const QString out = qEnvironmentVariableIsSet("CAD_SHOT_OUT") ? QDir(m_out).filePath(QStringLiteral("all")) : scratch.path();
    const testkit::ToolRun r = testkit::runTool(
        QStringLiteral("cadmostel-shot"),
        {QStringLiteral("--home"), home(), QStringLiteral("--user"), QStringLiteral("admin"), QStringLiteral("--all"), out}, 840000);
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.out) << qPrintable(r.err.right(4000));
    EXPECT_TRUE(r.out.contains(QStringLiteral(" windows drawn, 0 not"))) << qPrintable(r.out);
    EXPECT_FALSE(QDir(out).entryList({QStringLiteral("*.png")}).isEmpty());
}

} // namespace
