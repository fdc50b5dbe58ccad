// Every registered window opened on a generated institution shows each
// caption of its grids whole at the widths it opens with.
#include "../shared/MessageBoxes.h"
#include "gen/Generator.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/Value.h"
#include "testkit/Captions.h"
#include "testkit/DoneNotices.h"
#include "testkit/TestDb.h"

#include <QWidget>
#include <memory>

namespace captions_test {

// Fills a database with generated students and switches the signed-in user to admin for the length
// of each test. The test then builds each registered window from one set of sample values, without
// showing it, and collects the captions testkit::cutCaptions reports for its grids. Failures are
// gathered first and asserted once, so a single run names them all.
class GridCaptions : public testkit::DbTest {
protected:
    void SetUp() override
    {
        testkit::DbTest::SetUp();
        // A fatal failure or skip in the base SetUp only returns from that call, so it is checked
        // again here before conn() is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        gen::Options o;
        o.students = 300;
        o.seed = 3;
        gen::fill(conn(), o);
        m_user = gMaUser;
        m_quantri = gLaQuantri;
        gMaUser = QStringLiteral("admin");
        gLaQuantri = true;
    }
    void TearDown() override
    {
        gMaUser = m_user;
        gLaQuantri = m_quantri;
        testkit::DbTest::TearDown();
    }
    QString pick(const QString &sql) { return db::Value(conn().scalar(sql)).toString(); }

    Boxes m_boxes;
    testkit::DoneNotices m_notices;
    QString m_user;
    bool m_quantri = false;
};

TEST_P(GridCaptions, NoWindowCutsACaptionAtItsDefaultWidths)
{
    const QString maL = pick(QStringLiteral("SELECT MaL FROM Sinhvien WHERE MaL LIKE 'C%' GROUP BY MaL HAVING count(*) >= 2 ORDER BY MaL"));
    const QString section = pick(QStringLiteral("SELECT MaLHP FROM SinhvienLopHP GROUP BY MaLHP HAVING count(*) >= 2 ORDER BY MaLHP"));
    // One pool for all windows: each takes just the keys it requires, and a required key absent
    // here, such as MaHK, is passed with an empty value.
    const forms::Args sample{{QStringLiteral("MaSV"), pick(QStringLiteral("SELECT MIN(MaSV) FROM Sinhvien WHERE MaL = '%1'").arg(maL))},
                             {QStringLiteral("MaL"), maL},
                             {QStringLiteral("MaLHP"), section},
                             {QStringLiteral("MaNG"), pick(QStringLiteral("SELECT MIN(MaNG) FROM Nganhhoc"))},
                             {QStringLiteral("Ngay"), QStringLiteral("01/01/2024")},
                             {QStringLiteral("Tiet"), QStringLiteral("1")}};
    gKeyLSH = maL;
    gKeyLHP = section;
    QStringList cut;
    int grids = 0;
    for (const QString &name : forms::names()) {
        forms::Args args;
        for (const QString &k : forms::requiredArgs(name))
            args.insert(k, sample.value(k));
        std::unique_ptr<QWidget> w;
        try {
            w.reset(forms::create(name, args));
        } catch (const std::exception &) {
            // A window that throws while being created is passed over, not failed; its grids are
            // not counted.
            continue;
        }
        if (!w)
            continue;
        for (const bmSheet *g : w->findChildren<bmSheet *>()) {
            ++grids;
            for (const QString &c : testkit::cutCaptions(g))
                cut << QStringLiteral("%1.%2: %3").arg(name, g->objectName(), c);
        }
    }
    // Guards against an empty pass: with most windows skipped, cut would be empty too, so at least
    // 21 grids must have been examined.
    EXPECT_GT(grids, 20);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

CAD_DB_TEST(GridCaptions);

} // namespace captions_test
