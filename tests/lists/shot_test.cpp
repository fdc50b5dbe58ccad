// Pictures of the lists windows on a generated institution, and its class
// list printed by the renderer for a class, its major and its course year.
#include "testkit/ShotTest.h"
#include "testkit/Tools.h"

#include <QDir>
#include <QFile>

namespace {

// Both tests take their subjects from the database by query, so they name no fixed class, section
// or student. The first passes a window name, a picture file name and key=value arguments to
// shoot, and an empty string coming back counts as success. The second runs the separate renderer
// program once for each scope and judges it by its exit code and the text read back from the PDF.
class ListShots : public testkit::ShotTest {};

TEST_F(ListShots, ConditionsRecordsPositionsAndTheClassListDialog)
{
    // The class with the most students wins; equal counts fall to the lower code, so the same data
    // gives the same class on each run.
    const QString maL = pick(QStringLiteral("SELECT MaL FROM Sinhvien WHERE MaL LIKE 'C%' GROUP BY MaL ORDER BY count(*) DESC, MaL LIMIT 1"));
    ASSERT_FALSE(maL.isEmpty());
    // Quoted codes joined by commas form a ready SQL list: for C12ABC01 the pattern is C12%, which
    // takes in each class sharing those three characters.
    const QString classes = pick(QStringLiteral("SELECT group_concat(quote(MaL), ',') FROM Lop WHERE MaL LIKE ?"), {maL.left(3) + QLatin1Char('%')});
    // The inner query sorts by TT first, because group_concat is given no order of its own.
    const QString students = pick(QStringLiteral("SELECT group_concat(quote(MaSV), ',') FROM (SELECT MaSV FROM Sinhvien WHERE MaL = ? ORDER BY TT)"),
                                  {maL});
    const QString section = pick(QStringLiteral("SELECT MaLHP FROM SinhvienLopHP GROUP BY MaLHP ORDER BY count(*) DESC, MaLHP LIMIT 1"));
    // MaHK sorts as text, so 121 comes before 113 here and the latest term with a row for this
    // class is taken.
    const QString term = pick(QStringLiteral("SELECT MaHK FROM TongketHK A INNER JOIN Sinhvien B ON A.MaSV = B.MaSV WHERE B.MaL = ? "
                                             "ORDER BY MaHK DESC LIMIT 1"),
                              {maL});
    EXPECT_EQ(shoot(QStringLiteral("frmFilterDK"), QStringLiteral("frmFilterDK.png"),
                    {QStringLiteral("Key=") + maL.left(3), QStringLiteral("Classes=''," ) + classes}),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmDieukien"), QStringLiteral("frmDieukien.png"), {QStringLiteral("IDTT=003")}), "");
    EXPECT_EQ(shoot(QStringLiteral("frmFilter"), QStringLiteral("frmFilter.png"), {QStringLiteral("Students=''," ) + students}), "");
    EXPECT_EQ(shoot(QStringLiteral("frmChucvu"), QStringLiteral("frmChucvu.png"), {QStringLiteral("Key=") + maL, QStringLiteral("MaHK=") + term}),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmChucvuLopHP"), QStringLiteral("frmChucvuLopHP.png"), {QStringLiteral("Key=") + section}), "");
    EXPECT_EQ(shoot(QStringLiteral("frmOptDSLop"), QStringLiteral("frmOptDSLop.png"), {QStringLiteral("MaL=") + maL}), "");
}

TEST_F(ListShots, TheRendererPrintsTheClassListOfAClassItsMajorAndItsCourseYear)
{
    ASSERT_TRUE(QFile::exists(testkit::toolPath(QStringLiteral("cadmostel-render")))) << "build cadmostel-render first";
    const QString maL = pick(QStringLiteral("SELECT MaL FROM Sinhvien WHERE MaL LIKE 'C%' GROUP BY MaL ORDER BY count(*) DESC, MaL LIMIT 1"));
    const QString first = pick(QStringLiteral("SELECT Holot || ' ' || Ten FROM Sinhvien WHERE MaL = ? AND Tinhtrang = 0 ORDER BY TT LIMIT 1"),
                               {maL});
    const QString tenlop = pick(QStringLiteral("SELECT Tenlop FROM Lop WHERE MaL = ?"), {maL});
    // Each scope writes its own PDF, dslop0.pdf to dslop2.pdf, so no run can pass on the text of
    // an earlier one.
    for (int scope = 0; scope <= 2; ++scope) {
        const QString out = QDir(home()).filePath(QStringLiteral("dslop%1.pdf").arg(scope));
        const testkit::ToolRun run = testkit::runTool(
            QStringLiteral("cadmostel-render"),
            {QStringLiteral("--home"), home(), QStringLiteral("--user"), QStringLiteral("admin"), QStringLiteral("--show"),
             QStringLiteral("ShowRptDSLop"), QStringLiteral("--arg"), QStringLiteral("MaL=") + maL, QStringLiteral("--arg"),
             QStringLiteral("Intheo=%1").arg(scope), QStringLiteral("--out"), out});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString() << run.out.toStdString();
        const QString text = testkit::pdfText(out);
        EXPECT_TRUE(text.contains(QStringLiteral("DANH SÁCH"))) << scope;
        EXPECT_TRUE(text.contains(QStringLiteral("Họ tên cha"))) << scope;
        // Only the last word of the name is sought: "Nguyễn Văn An" gives "An".
        EXPECT_TRUE(text.contains(first.section(QLatin1Char(' '), -1))) << scope << text.toStdString();
        if (scope == 0) {
            EXPECT_TRUE(text.toUpper().contains(tenlop.toUpper())) << text.toStdString();
        }
    }
}

} // namespace
