// The main window on a generated institution, opened at the largest class:
// the class tree with the class chosen and the student list of that class;
// and every window the program registers, drawn in turn.
#include "testkit/ShotTest.h"
#include "testkit/Tools.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

class MainShots : public testkit::ShotTest {};

TEST_F(MainShots, TreesAndTheStudentListOfAClass)
{
    const QString cls = pick(QStringLiteral("SELECT MaL FROM Sinhvien GROUP BY MaL ORDER BY count(*) DESC, MaL LIMIT 1"));
    ASSERT_FALSE(cls.isEmpty());
    EXPECT_EQ(shoot(QStringLiteral("frmMain"), QStringLiteral("frmMain.png"), {QStringLiteral("Tab=1"), QStringLiteral("Key=") + cls},
                    picks(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL = ? AND Tinhtrang = 0"), {cls})),
              "");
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
