// Pictures of the catalogue windows on a generated institution.
#include "testkit/ShotTest.h"

namespace {

// Opens the catalogue windows with given settings and writes a picture of each to a PNG file. The
// keys are read from the generated data, with a fixed order and a limit of one, so the same data
// gives the same choice. An empty result from shoot means success; other text shows up in the
// failed comparison.
class Shots : public testkit::ShotTest {};

TEST_F(Shots, CatalogueWindowAndDialogs)
{
    for (int tab = 1; tab <= 5; ++tab)
        EXPECT_EQ(shoot("frmDataSys", QStringLiteral("frmDataSys_%1.png").arg(tab), {QStringLiteral("tab=%1").arg(tab)}), "")
            << tab;
    EXPECT_EQ(shoot("frmHocky", "frmHocky.png"), "");
    EXPECT_EQ(shoot("frmNamhoc", "frmNamhoc.png"), "");
    // A unit whose parent is not '0', so the edit picture shows one below the top level.
    const QString unit = pick("SELECT MaDV FROM Donvi WHERE MaDVcha <> '0' ORDER BY MaDV LIMIT 1");
    EXPECT_EQ(shoot("frmDonvi", "frmDonvi_add.png", {"add=1", "key=0"}), "");
    EXPECT_EQ(shoot("frmDonvi", "frmDonvi_edit.png", {"add=0", "key=" + unit},
                    picks(QStringLiteral("SELECT Donvi FROM Donvi WHERE MaDV = ?"), {unit})),
              "");
}

TEST_F(Shots, HomeClassDialogs)
{
    const QString cls = pick("SELECT MaL FROM Lop WHERE MaL LIKE 'C%' AND MaL NOT LIKE '%TS' ORDER BY MaL LIMIT 1");
    // Six characters give intake and major, three the intake alone; the dialogs below take their
    // keys from these cuts.
    const QString major = cls.left(6);
    const QString cohort = pick("SELECT MaKH FROM Khoahoc WHERE MaKH LIKE 'T%' ORDER BY MaKH LIMIT 1");
    // Most keys below are cut from this code, so the test stops if there is none.
    ASSERT_FALSE(cls.isEmpty());
    QStringList classes;
    m_db.forEach(QStringLiteral("SELECT MaL FROM Lop WHERE substr(MaL, 1, 6) = ?"), {major},
                 [&classes](const QSqlQuery &q) { classes << q.value(0).toString(); });
    EXPECT_EQ(shoot("frmLophoc", "frmLophoc_add.png", {"add=1", "key=" + major}), "");
    // The second half of the query adds the home teacher's name and gives no row for a class
    // without one.
    EXPECT_EQ(shoot("frmLophoc", "frmLophoc_edit.png", {"add=0", "key=" + cls},
                    picks(QStringLiteral("SELECT Tenlop FROM Lop WHERE MaL = ? UNION ALL "
                                         "SELECT G.Hoten FROM Lop L JOIN Giaovien G ON G.MaGV = L.MaGV WHERE L.MaL = ?"),
                          {cls, cls})),
              "");
    EXPECT_EQ(shoot("frmNganhhoc", "frmNganhhoc_add.png", {"add=1", "key=" + cls.left(3)}), "");
    EXPECT_EQ(shoot("frmNganhhoc", "frmNganhhoc_edit.png", {"add=0", "key=" + major}), "");
    EXPECT_EQ(shoot("frmKhoahoc", "frmKhoahoc_add.png", {"add=1", "key=C"}), "");
    EXPECT_EQ(shoot("frmKhoahoc", "frmKhoahoc_edit.png", {"add=0", "key=" + cls.left(3)}), "");
    EXPECT_EQ(shoot("frmKhoahocThS", "frmKhoahocThS_edit.png", {"add=0", "key=" + cohort}), "");
    // The codes are quoted and joined behind a leading comma, the form ",'A','B'" that the window
    // expects in its list of classes.
    EXPECT_EQ(shoot("frmThutuLop", "frmThutuLop.png", {"key=" + major, "classes=,'" + classes.join(QStringLiteral("','")) + "'"},
                    classes),
              "");
}

} // namespace
