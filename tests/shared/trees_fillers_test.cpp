// Navigation trees, list fillers and picture columns on a small institution.
#include "testkit/SchemaTest.h"

#include "grades/modDiem.h"
#include "shared/ListFillers.h"
#include "shared/controls/bmTreeView.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/Dialect.h"
#include "shared/db/Recordset.h"
#include "shared/db/StatementCount.h"
#include "shared/modFiles.h"
#include "shared/modTree.h"
#include "testkit/Guard.h"

#include <QBuffer>
#include <QDate>
#include <QTemporaryDir>

namespace {

// Gives the year as codes carry it, with its zero kept: 2009 becomes 09, so that a code keeps its
// fixed width.
QString twoDigits(int y)
{
    return QStringLiteral("%1").arg(y % 100, 2, 10, QLatin1Char('0'));
}

// Googletest makes a new object and runs SetUp for each test, so a test may leave the user, the
// kept keys and the rows changed without hurting the next one in this class.
class TreesFillers : public testkit::SchemaTest {
protected:
    void SetUp() override
    {
        testkit::SchemaTest::SetUp();
        // A failed ASSERT or a skip in the base returns only from the base's SetUp. Without this
        // check the code below would go on without a usable set-up.
        if (HasFatalFailure() || IsSkipped())
            return;
        db::Connection &c = conn();
        const testkit::Seeding seed("a small institution");
        // Rows of each table: the column list, then the values.
        const auto rows = [&](const QString &table, const QString &columns, const QList<db::Params> &values) {
            // Clears the whole table first, so the exact lists and counts the tests expect do not
            // depend on rows already there.
            c.exec(QStringLiteral("DELETE FROM %1").arg(table));
            for (const db::Params &p : values) {
                // One question mark per value, so three values give ?,?,?. Values are bound, but
                // table and column names cannot be and go into the text. Each row must have as
                // many values as the column list has names.
                QStringList marks;
                for (int k = 0; k < p.size(); ++k)
                    marks << QStringLiteral("?");
                c.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns, marks.join(QLatin1Char(','))),
                       p);
            }
        };
        // A course code is the level letter and two digits of its year. T16 is given no class
        // below, so it can stand for an empty branch.
        rows(QStringLiteral("Khoahoc"), QStringLiteral("MaKH, Khoahoc, Nam"),
             {{"C12", "Khóa 12", 2012}, {"C13", "Khóa 13", 2013}, {"C14", "Khóa 14", 2014}, {"T15", "Cao học 15", 2015},
              {"T16", "Cao học 16", 2016}});
        // A major code is the level letter and three letters. A class code joins the two: C12 and
        // ABC of CABC give C12ABC01. The 7 terms of CABC set the end of the class's term list
        // further down.
        rows(QStringLiteral("Nganhhoc"), QStringLiteral("MaNG, Tennganh, HeDT, SoHK"),
             {{"CABC", "Kế toán", "C", 7}, {"CXYZ", "Xây dựng", "C", 8}, {"TQTK", "Quản trị", "T", 4}});
        // C14 and T16 have no class at all, and C12ABCTS is there for the load flag that shows or
        // hides it. GV001 advises only C12ABC01, which is the class the teacher tests look for.
        rows(QStringLiteral("Lop"), QStringLiteral("MaL, Tenlop, TT, MaGV"),
             {{"C12ABC01", "Kế toán 12A", 1, "GV001"},
              {"C12ABC02", "Kế toán 12B", 2, QVariant()},
              {"C12ABCTS", "Tuyển sinh 12", 3, QVariant()},
              {"C13XYZ01", "Xây dựng 13", 4, QVariant()},
              {"T15QTK01", "Cao học QT 15", 5, "GV002"}});
        // C13XYZ01 has a row with Ok 0, so the tests can tell a refused class from a granted one:
        // a row alone is not a grant.
        rows(QStringLiteral("RightsLop"), QStringLiteral("MaUser, MaL, Ok"),
             {{"admin", "C12ABC01", 1}, {"admin", "C12ABC02", 1}, {"admin", "C12ABCTS", 1}, {"admin", "C13XYZ01", 0},
              {"admin", "T15QTK01", 1}});
        // The first digit gives the level, so 3101 belongs to T and the other two to C.
        rows(QStringLiteral("Hocphan"), QStringLiteral("MaHP, Hocphan"),
             {{"0101", "Toán"}, {"0201", "Lý"}, {"3101", "Kinh tế lượng"}});
        // Besides a proper chain TRU, KTO, BMT, this holds broken ones: LP1 and LP2 are each
        // other's parent, SELF is its own, and a unit is coded 0, the value that also marks the
        // top. A walk that trusted these rows would not end.
        rows(QStringLiteral("Donvi"), QStringLiteral("MaDV, Donvi, MaDVcha, MaDVgoc"),
             {{"TRU", "Trường", "0", "TRU"},
              {"KTO", "Khoa Kinh tế", "TRU", "KTO"},
              {"BMT", "Bộ môn Toán", "KTO", "KTO"},
              {"KXD", "Khoa Xây dựng", "TRU", "KXD"},
              {"LP1", "Vòng A", "LP2", "LP1"},
              {"LP2", "Vòng B", "LP1", "LP2"},
              {"SELF", "Tự lặp", "SELF", "SELF"},
              {"0", "Lặp về gốc", "KXD", "KXD"}});
        // admin is granted the broken units too, so when they are missing from the tree it is
        // because of their parents and not their rights. lan is granted BMT but none of the units
        // above it.
        QList<db::Params> units;
        for (const char *dv : {"TRU", "KTO", "BMT", "KXD", "LP1", "LP2", "SELF", "0"})
            units.append({"admin", dv, 1});
        units.append({"lan", "BMT", 1});
        rows(QStringLiteral("RightsDonvi"), QStringLiteral("MaUser, MaDV, Ok"), units);
        // The codes use the running calendar year, so tests on what is open this year hold in
        // later years too. m_now keeps the digits for them.
        const QString y = twoDigits(QDate::currentDate().year());
        m_now = y;
        // A section code has 12 characters: year, term, unit, course and number, as in year, 1,
        // KTO, 0101, 01. The second section is locked, and the one of 121 stands for an old year.
        rows(QStringLiteral("LopHP"), QStringLiteral("MaLHP, Tenlop, MaHP, MaDV, MaGV, LockND"),
             {{y + "1KTO010101", "Toán 1", "0101", "KTO", "GV001", 0},
              {y + "1KTO010102", "Toán 2", "0101", "KTO", "GV001", 1},
              {y + "2KTO020101", "Lý 1", "0201", "KTO", QVariant(), 0},
              {"121KTO010101", "Toán cũ", "0101", "KTO", QVariant(), 0},
              {y + "1KTO310101", "Kinh tế lượng 1", "3101", "KTO", QVariant(), 0}});
        QList<db::Params> sections;
        for (const QString &code :
             {y + "1KTO010101", y + "1KTO010102", y + "2KTO020101", QStringLiteral("121KTO010101"), y + "1KTO310101"})
            sections.append({"admin", code, 1});
        rows(QStringLiteral("RightsLopHP"), QStringLiteral("MaUser, MaLHP, Ok"), sections);
        rows(QStringLiteral("Nhomphong"), QStringLiteral("MaNP, Nhomphong, MaNPcha"),
             {{"NP1", "Nhà A", "0"}, {"NP2", "Phòng máy", "NP1"}});
        // The login an has no row here, so whatever the teacher sees of the room groups does not
        // come from rights rows.
        rows(QStringLiteral("RightsNhomphong"), QStringLiteral("MaUser, MaNP, Ok"),
             {{"admin", "NP1", 1}, {"admin", "NP2", 1}, {"lan", "NP2", 1}});
        rows(QStringLiteral("Giaovien"), QStringLiteral("MaGV, Hoten, MaDV, Maso"),
             {{"GV001", "Nguyễn An", "BMT", "an"}, {"GV002", "Trần Bình", "KTO", "binh"},
              {"GV003", "Lê Cường", "KXD", "cuong"}});
        rows(QStringLiteral("Hocky"), QStringLiteral("MaHK, Hocky"), {{"121", "Hk1 2012-2013"}});
        // The second row has no name, to show that a list leaves it out.
        rows(QStringLiteral("Chuyennganh"), QStringLiteral("MaCNG, Chuyennganh, MaNG"),
             {{"CABC1", "Kiểm toán", "CABC"}, {"CABC2", QVariant(), "CABC"}, {"CABC3", "Kế toán doanh nghiệp", "CABC"}});
        // TT orders the rows differently from their codes, Tày first, and the default is not the
        // first row. So neither the order nor the chosen row can come out right by accident. The
        // Null default must read as 0.
        rows(QStringLiteral("Dantoc"), QStringLiteral("MaDT, Dantoc, TT, Macdinh"),
             {{"01", "Kinh", 2, 1}, {"02", "Tày", 1, 0}, {"03", "Nùng", 3, QVariant()}});

        // The tree loaders read these globals and some write them back, so they are set anew for
        // each test.
        staff(QStringLiteral("admin"));
        gKeyLSHLuu = QStringLiteral("C");
        gBacDTLHPLuu = QStringLiteral("C");
        gKeyLHPLuu.clear();
        gKeyDVLuu.clear();
        gKeyNPLuu.clear();
    }

    // lan is also set up this way and still sees only what is granted, so the true flag does not
    // by itself open everything.
    static void staff(const QString &user)
    {
        gMaUser = user;
        gLaQuantri = true;
        gMaGV.clear();
    }
    // With the flag false and a teacher code set, the loaders go by the teacher's own classes and
    // sections.
    static void teacher(const QString &login, const QString &maGV)
    {
        gMaUser = login;
        gLaQuantri = false;
        gMaGV = maGV;
    }

    // Every key of the tree, depth first.
    static QStringList keys(const bmTreeView &t, int node = 0)
    {
        // Node 0 stands above the first level, so the default argument walks the whole tree. A key
        // is added before those under it, so comparing the list checks both nesting and the order
        // of siblings.
        QStringList out;
        for (int child : t.ChildNodes(node)) {
            out << t.NodeKey(child);
            out << keys(t, child);
        }
        return out;
    }

    // Must stay above images, whose initialiser takes this object's address; members are
    // initialised in the order they are declared.
    bmTreeView tree;
    bmImageList *images = bmImageList::treeImages(&tree);
    QString m_now;
};

TEST_P(TreesFillers, ClassTreeShowsGrantedClassesAndPrunesByTheKeptKey)
{
    // The kept key is C, from SetUp. It matches each C branch, so C14ABC stays without a class,
    // while T16 is pruned. C12ABCTS appears in this load, where the first flag is true, and not in
    // the next, where it is false.
    modTree::LoadTreeLop(&tree, images, QStringLiteral("Lớp sinh hoạt"), true, false);
    // The flag must be down again once the tree is filled.
    EXPECT_FALSE(gDangChonNut);
    EXPECT_EQ(keys(tree), (QStringList{"R", "C", "C12", "C12ABC", "C12ABC01", "C12ABC02", "C12ABCTS", "C12XYZ", "C13",
                                       "C13ABC", "C13XYZ", "C14", "C14ABC", "C14XYZ", "T", "T15", "T15QTK", "T15QTK01"}))
        << "with the kept key C every undergraduate year and major stays; an empty T year goes";
    EXPECT_EQ(tree.NodeText(tree.FindKey(QStringLiteral("C12ABC"))), QStringLiteral("Kế toán"));
    EXPECT_EQ(tree.NodeText(tree.FindKey(QStringLiteral("R"))), QStringLiteral("Lớp sinh hoạt"));
    EXPECT_TRUE(tree.item(tree.FindKey(QStringLiteral("C12")))->font(0).bold());
    EXPECT_FALSE(tree.item(tree.FindKey(QStringLiteral("C12ABC01")))->font(0).bold());
    EXPECT_TRUE(tree.Expanded(tree.FindKey(QStringLiteral("C"))));

    // The blank at the end must not stop the key from being found: the class's node still ends up
    // expanded.
    gKeyLSHLuu = QStringLiteral("C12ABC01 ");
    modTree::LoadTreeLop(&tree, images, QStringLiteral("Lớp"), false, false);
    // With a class as the kept key, only branches leading to visible classes remain. C13 goes
    // because its one class is refused, and C12XYZ because it has none.
    EXPECT_EQ(keys(tree), (QStringList{"R", "C", "C12", "C12ABC", "C12ABC01", "C12ABC02", "T", "T15", "T15QTK",
                                       "T15QTK01"}));
    EXPECT_TRUE(tree.Expanded(tree.FindKey(QStringLiteral("C12ABC01"))));

    // A kept course-and-major key keeps that major even without classes.
    gKeyLSHLuu = QStringLiteral("C14XYZ");
    modTree::LoadTreeLop(&tree, images, QStringLiteral("Lớp"), false, false);
    EXPECT_TRUE(tree.KeyExists(QStringLiteral("C14XYZ")));
    // Only the kept major is spared: C14 stays as its parent, but its sibling C14ABC has neither
    // classes nor the key.
    EXPECT_FALSE(tree.KeyExists(QStringLiteral("C14ABC")));
    EXPECT_FALSE(tree.KeyExists(QStringLiteral("C13")));

    // Everything, empty branches included.
    modTree::LoadTreeLop(&tree, images, QStringLiteral("Lớp"), true, true);
    // T16QTK comes from pairing each course with each major of its level, not from a class. The
    // second flag keeps such pairs but does not override the rights.
    EXPECT_TRUE(tree.KeyExists(QStringLiteral("T16QTK")));
    EXPECT_FALSE(tree.KeyExists(QStringLiteral("C13XYZ01"))) << "not granted";

    // An account without scope rows sees the top and level nodes only.
    staff(QStringLiteral("lan"));
    // The kept key names a class lan may not see. It must not bring that class or its branch back.
    gKeyLSHLuu = QStringLiteral("C12ABC01");
    modTree::LoadTreeLop(&tree, images, QStringLiteral("Lớp"), true, false);
    EXPECT_EQ(keys(tree), (QStringList{"R", "C", "T"}));

    // A teacher sees the classes he advises.
    teacher(QStringLiteral("an"), QStringLiteral("GV001"));
    // an has no rows in RightsLop, so C12ABC01 comes from the class's adviser GV001. T stays
    // although nothing is under it, as it did for lan.
    modTree::LoadTreeLop(&tree, images, QStringLiteral("Lớp"), false, false);
    EXPECT_EQ(keys(tree), (QStringList{"R", "C", "C12", "C12ABC", "C12ABC01", "T"}));
}

TEST_P(TreesFillers, SectionTreeFollowsSectionCodes)
{
    modTree::LoadTreeLopHP(&tree, images);
    const QString y = m_now;
    // Each key is the level letter and a longer and longer start of the section code: year, term,
    // unit, course, whole code. The level is not in the section code but comes from the course, so
    // 3101 opens a branch under T with the same year, term and unit.
    EXPECT_EQ(keys(tree), (QStringList{"C", "C12", "C121", "C121KTO", "C121KTO0101", "C121KTO010101", "C" + y,
                                       "C" + y + "1", "C" + y + "1KTO", "C" + y + "1KTO0101", "C" + y + "1KTO010101",
                                       "C" + y + "1KTO010102", "C" + y + "2", "C" + y + "2KTO", "C" + y + "2KTO0201",
                                       "C" + y + "2KTO020101", "T", "T" + y, "T" + y + "1", "T" + y + "1KTO",
                                       "T" + y + "1KTO3101", "T" + y + "1KTO310101"}));
    // The node shows the school year, which starts in the year the code names and ends in the
    // next.
    const int year = QDate::currentDate().year();
    EXPECT_EQ(tree.NodeText(tree.FindKey("C" + y)), QStringLiteral("%1 - %2").arg(year).arg(year + 1));
    EXPECT_EQ(tree.NodeText(tree.FindKey("C" + y + "2")), QStringLiteral("Học kỳ 2"));
    EXPECT_EQ(tree.NodeText(tree.FindKey("C" + y + "1KTO")), QStringLiteral("Khoa Kinh tế"));
    EXPECT_EQ(tree.NodeText(tree.FindKey("C" + y + "1KTO0101")), QStringLiteral("Toán"));
    EXPECT_EQ(tree.NodeText(tree.FindKey("C" + y + "1KTO010102")), QStringLiteral("Toán 2"));
    EXPECT_TRUE(tree.Expanded(tree.FindKey("C" + y + "2KTO"))) << "this year's units are open";
    EXPECT_FALSE(tree.Expanded(tree.FindKey(QStringLiteral("C121")))) << "old years are closed";
    EXPECT_FALSE(tree.Expanded(tree.FindKey("C" + y + "2KTO0201"))) << "course nodes are closed";
    // SetUp left the key empty, so the load chose one itself: the first three characters of a
    // section code, year and term, without the level letter that the node keys carry.
    EXPECT_EQ(gKeyLHPLuu, y + "1") << "filled from the last section";

    // A teacher sees his own sections still open for grade entry.
    teacher(QStringLiteral("an"), QStringLiteral("GV001"));
    // GV001 has two sections, and the one ending in 02 is locked, so only the other is shown.
    // Levels stay even when empty, here T.
    modTree::LoadTreeLopHP(&tree, images);
    EXPECT_EQ(keys(tree), (QStringList{"C", "C" + y, "C" + y + "1", "C" + y + "1KTO", "C" + y + "1KTO0101",
                                       "C" + y + "1KTO010101", "T"}));
}

TEST_P(TreesFillers, UnitAndRoomGroupTreesStopAtLoopsAndHiddenParents)
{
    // Units are reached only by going down from the top. TRU names 0 as its parent and leads to
    // the others; LP1, LP2 and SELF hang from themselves and are not reached. The row coded 0 lies
    // under KXD and would start the walk over if it were followed.
    modTree::LoadTreeDonvi(&tree, images);
    EXPECT_EQ(keys(tree), (QStringList{"0", "TRU", "KTO", "BMT", "KXD"}))
        << "loops and self-parents never show; a unit coded 0 cannot loop back to the top";
    EXPECT_EQ(tree.NodeText(tree.FindKey(QStringLiteral("0"))), QStringLiteral("Tổ chức đơn vị"));
    // Only the unit directly under the top is bold; KTO, one level lower, is not.
    EXPECT_TRUE(tree.item(tree.FindKey(QStringLiteral("TRU")))->font(0).bold());
    EXPECT_FALSE(tree.item(tree.FindKey(QStringLiteral("KTO")))->font(0).bold());

    staff(QStringLiteral("lan"));
    modTree::LoadTreeDonvi(&tree, images);
    EXPECT_EQ(keys(tree), QStringList{"0"}) << "a granted unit under a hidden parent is missing";

    teacher(QStringLiteral("an"), QStringLiteral("GV001"));
    // The teacher has no rights row for room groups, yet both are listed, with the kept key set to
    // the inner one.
    gKeyNPLuu = QStringLiteral("NP2");
    modTree::LoadTreeNhomphong(&tree, images);
    EXPECT_EQ(keys(tree), (QStringList{"0", "NP1", "NP2"}));
    EXPECT_EQ(tree.NodeText(tree.FindKey(QStringLiteral("0"))), QStringLiteral("Tổ chức nhóm phòng"));
}

TEST_P(TreesFillers, MajorTreeListsMajorsWithVisibleClasses)
{
    // The loader cuts the kept class key to its major: the level letter and the letters after the
    // year, C and ABC.
    gKeyLSHLuu = QStringLiteral("C12ABC01");
    modTree::LoadTreeNganh(&tree, images, QStringLiteral("Ngành"));
    EXPECT_EQ(keys(tree), (QStringList{"R", "C", "CABC", "T", "TQTK"}));
    EXPECT_EQ(gKeyLSHLuu, QStringLiteral("CABC"));
    // Follows the same rule as the tree above, where CXYZ is missing too. The next line shows that
    // the code is matched whatever its letter case.
    EXPECT_FALSE(modTree::CoLopNganh(QStringLiteral("CXYZ"))) << "its only class is not granted";
    EXPECT_TRUE(modTree::CoLopNganh(QStringLiteral("cabc")));
    teacher(QStringLiteral("an"), QStringLiteral("GV001"));
    EXPECT_TRUE(modTree::CoLopNganh(QStringLiteral("CXYZ"))) << "a teacher's answer covers every class";
    // A key that is already a major must be left alone. Cut like a class key, by position, CABC
    // would keep only its first and fourth letters.
    gKeyLSHLuu = QStringLiteral("CABC");
    modTree::LoadTreeNganh(&tree, images, QStringLiteral("Ngành"));
    EXPECT_EQ(gKeyLSHLuu, QStringLiteral("CABC"));
}

TEST_P(TreesFillers, TermAndYearListsCoverTheDataUpToNextYear)
{
    // The first two digits of a term code are the year its school year starts in. The expected
    // values are computed this way so that the test does not go out of date.
    const int running = 2000 + modDiem::HockyHientai().left(2).toInt();
    EXPECT_EQ(modGlobal::FirstSchoolYear(), 2012) << "the oldest section is of 2012-2013";
    EXPECT_EQ(modGlobal::LastSchoolYear(), running + 1);
    // Both ends count, hence the second 1: with 2024 running, the list goes from 2012 to 2025 and
    // has 14 years.
    const int years = running + 1 - 2012 + 1;

    bmTxCombo c;
    modGlobal::LoadComboHocky(&c, QStringLiteral("C"), true, true);
    // Each year has its own item and three terms below it, so item 3 is 123. Without the first
    // flag C has two terms, three items a year. T has four items either way, because its third
    // term does not depend on the flag.
    EXPECT_EQ(c.ListCount(), years * 4);
    EXPECT_EQ(c.List(0), QStringLiteral("2012 - 2013"));
    EXPECT_EQ(c.ItemText(0), QStringLiteral("12"));
    EXPECT_EQ(c.List(1), QStringLiteral("- Học kỳ 1"));
    EXPECT_EQ(c.ItemText(3), QStringLiteral("123"));
    EXPECT_EQ(c.SelItemText(), modDiem::HockyHientai()) << "the running term is selected";
    modGlobal::LoadComboHocky(&c, QStringLiteral("T"), false, false);
    EXPECT_EQ(c.ListCount(), years * 4);
    // With the last flag false nothing is chosen, so a caller must expect -1.
    EXPECT_EQ(c.ListIndex(), -1);
    modGlobal::LoadComboHocky(&c, QStringLiteral("C"), false, false);
    EXPECT_EQ(c.ListCount(), years * 3);
    modGlobal::LoadComboHocky(&c, QStringLiteral("X"), false, true);
    EXPECT_EQ(c.ListCount(), years) << "another level has year items only";

    modGlobal::LoadComboHockyLop(&c, QStringLiteral("C12ABC01"));
    QStringList got;
    for (int i = 0; i < c.ListCount(); ++i)
        got << c.ItemText(i);
    // The major has 7 terms, and only terms 1 and 2 count towards them: 121, 122, 131, 132, 141,
    // 142 and 151 make seven. The third terms in between are listed but not counted, and the list
    // stops after the seventh, so 15 has one term.
    EXPECT_EQ(got, (QStringList{"12", "121", "122", "123", "13", "131", "132", "133", "14", "141", "142", "143", "15", "151"}));
    EXPECT_EQ(c.ListIndex(), -1);
    modGlobal::LoadComboHockyLop(&c, QStringLiteral("T15QTK01"));
    EXPECT_EQ(c.ItemText(0), QStringLiteral("15")) << "a master's class starts at its course year";
    // A class that is not in the table raises an error, since its starting year and number of
    // terms cannot be found.
    EXPECT_THROW(modGlobal::LoadComboHockyLop(&c, QStringLiteral("C12NONE1")), db::DbError);

    modGlobal::LoadComboNamhoc(&c);
    EXPECT_EQ(c.ListCount(), years);
    // In the second half of a school year the calendar year is already one ahead, so the two lists
    // choose by different rules: this one by the running term, LoadComboNam by today's date.
    EXPECT_EQ(c.SelItemText(), twoDigits(running)) << "the running school year, not the calendar year's";
    modGlobal::LoadComboNam(&c, true);
    EXPECT_EQ(c.List(0), QStringLiteral("2012"));
    EXPECT_EQ(c.SelItemText(), QString::number(QDate::currentDate().year()));
    EXPECT_EQ(c.ItemText(c.ListCount() - 1), QString::number(QDate::currentDate().year() + 1));
}

TEST_P(TreesFillers, LookupTeacherAndCourseLists)
{
    bmTxCombo c;
    modDeclares::LoadCombo(&c, QStringLiteral("Dantoc"), QStringLiteral("Dantoc"), QStringLiteral("MaDT"));
    ASSERT_EQ(c.ListCount(), 3);
    EXPECT_EQ(c.List(0), QStringLiteral("Tày")) << "ordered by TT";
    EXPECT_EQ(c.ListIndex(), 1) << "the default row";
    // An item's data holds the default mark: 1 for Kinh, and 0 for Nùng, whose column is Null.
    EXPECT_EQ(c.ItemData(1), 1);
    EXPECT_EQ(c.ItemData(2), 0);
    // A given sort replaces the order by TT, and a direction after the column is accepted.
    modDeclares::LoadCombo(&c, QStringLiteral("Dantoc"), QStringLiteral("Dantoc"), QStringLiteral("MaDT"),
                           QStringLiteral("Dantoc DESC"));
    EXPECT_EQ(c.List(0), QStringLiteral("Tày"));
    EXPECT_EQ(c.List(2), QStringLiteral("Kinh"));
    // Names and sort text become part of the statement, as they cannot be bound, so anything
    // beyond a plain name and a direction must be refused before it is sent. The count below
    // confirms that no row went.
    EXPECT_THROW(modDeclares::LoadCombo(&c, QStringLiteral("Dantoc"), QStringLiteral("Dantoc"), QStringLiteral("MaDT"),
                                        QStringLiteral("TT; DELETE FROM Dantoc")),
                 db::DbError);
    EXPECT_THROW(modDeclares::LoadCombo(&c, QStringLiteral("Dantoc x"), QStringLiteral("Dantoc"), QStringLiteral("MaDT")),
                 db::DbError);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Dantoc")).toInt(), 3);
    modDeclares::LoadCombo(&c, QStringLiteral("Hocphan"), QStringLiteral("Hocphan"), QStringLiteral("MaHP"));
    EXPECT_EQ(c.List(0), QStringLiteral("Kinh tế lượng")) << "no TT: by the display column";
    // Hocphan has no default row to offer, so nothing is chosen.
    EXPECT_EQ(c.ListIndex(), -1);

    // With true the search goes by code, with false by the shown text. A miss gives 0, the same as
    // a hit on the first row, so the result alone does not tell a caller whether the value was
    // found.
    EXPECT_EQ(modDeclares::TimTrongCombo(&c, QStringLiteral("0101"), true), 2);
    EXPECT_EQ(modDeclares::TimTrongCombo(&c, QStringLiteral("3101"), true), 0);
    EXPECT_EQ(modDeclares::TimTrongCombo(&c, QStringLiteral("nothing"), true), 0);
    EXPECT_EQ(modDeclares::TimTrongCombo(&c, QStringLiteral("toán"), false), 0) << "exact, letter case counts";

    modGlobal::LoadComboGV(&c);
    QStringList items;
    for (int i = 0; i < c.ListCount(); ++i)
        items << c.List(i) + QLatin1Char('|') + c.ItemText(i);
    // Teachers are grouped under the head unit of their own: Nguyễn An belongs to BMT, whose head
    // unit is KTO. A heading carries no code, so a caller must expect an empty one when a heading
    // is picked.
    EXPECT_EQ(items, (QStringList{"Khoa Kinh tế|", "- Nguyễn An|GV001", "- Trần Bình|GV002", "Khoa Xây dựng|",
                                  "- Lê Cường|GV003"}));

    modHethong::LoadComboHeDT(&c);
    EXPECT_EQ(c.SelItemText(), QStringLiteral("C"));
    EXPECT_EQ(c.List(1), QStringLiteral("Thạc sĩ"));
    modHethong::LoadComboChuyennganh(&c, QStringLiteral("CABC"));
    EXPECT_EQ(c.ListCount(), 2) << "rows without a name are skipped";
    EXPECT_EQ(c.ListIndex(), 0);
    modHethong::LoadComboChuyennganh(&c, QStringLiteral("CXYZ"));
    EXPECT_EQ(c.ListIndex(), -1);
    // The level picks courses by their first digit, giving the two of C here and 3101 for T. With
    // no level the list is emptied, not filled with everything.
    modHocphan::LoadComboHocphan(&c, QStringLiteral("C"));
    EXPECT_EQ(c.ListCount(), 2);
    EXPECT_EQ(c.List(0), QStringLiteral("Lý"));
    modHocphan::LoadComboHocphan(&c, QStringLiteral("T"));
    EXPECT_EQ(c.ItemText(0), QStringLiteral("3101"));
    modHocphan::LoadComboHocphan(&c, QString());
    EXPECT_EQ(c.ListCount(), 0);
}

// Several lists in one read come out as each list's own fill: its rows in
// its table's order, the default row marked and chosen, a sort column's
// order with nothing chosen; once the catalogue is known, one statement.
TEST_P(TreesFillers, ListsReadTogetherMatchTheirOwnFills)
{
    // Writes down text, code and data of each row and then the chosen index, so one comparison
    // covers the whole state of a list.
    const auto items = [](const bmTxCombo &c) {
        QStringList out;
        for (int i = 0; i < c.ListCount(); ++i)
            out << QStringLiteral("%1|%2|%3").arg(c.List(i), c.ItemText(i)).arg(c.ItemData(i));
        return out << QString::number(c.ListIndex());
    };
    struct Case {
        const char *table, *display, *key, *sort;
    };
    const Case cases[] = {{"Dantoc", "Dantoc", "MaDT", ""}, {"Hocphan", "Hocphan", "MaHP", ""}, {"Dantoc", "Dantoc", "MaDT", "Dantoc"}};
    // The fills keep plain pointers to the lists. Holding each list through its own unique_ptr
    // keeps its address fixed while the vector grows.
    std::vector<std::unique_ptr<bmTxCombo>> together, alone;
    QVector<modDeclares::ComboFill> fills;
    for (const Case &k : cases) {
        together.push_back(std::make_unique<bmTxCombo>());
        // A row left from before, which the fill has to clear; otherwise it would show in the
        // comparison.
        together.back()->AddItem(QStringLiteral("stale"));
        fills.append({together.back().get(), QLatin1String(k.table), QLatin1String(k.display), QLatin1String(k.key), QLatin1String(k.sort)});
    }
    // The first call may also have to ask for table descriptions. It runs before the count is
    // taken, so the second call shows the plain cost: one statement for three lists.
    modDeclares::LoadCombos(fills);
    const qint64 before = db::statementsSent();
    modDeclares::LoadCombos(fills);
    EXPECT_EQ(db::statementsSent(), before + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &k = cases[i];
        bmTxCombo own;
        modDeclares::LoadCombo(&own, QLatin1String(k.table), QLatin1String(k.display), QLatin1String(k.key), QLatin1String(k.sort));
        // For a list with a sort column the two loaders differ in marks and choice. The single
        // fill is brought to the joint one's form here, which leaves rows, texts, codes and order
        // to be compared.
        if (*k.sort) {
            // A pick list: its rows in the column's order, none chosen or marked.
            for (int r = 0; r < own.ListCount(); ++r)
                own.setItemData(r, 0);
            own.setListIndex(-1);
        }
        EXPECT_EQ(items(*together[i]), items(own)) << k.table << " " << k.sort;
    }
    EXPECT_THROW(modDeclares::LoadCombos({{together[0].get(), QStringLiteral("Dantoc x"), QStringLiteral("Dantoc"), QStringLiteral("MaDT"), {}}}),
                 db::DbError);
}

TEST_P(TreesFillers, CodeArraysAndQuotedLists)
{
    // Lists of this form open with an empty entry, so they are valid in a statement even with no
    // code. The result holds only codes that exist, in code order: NOPE is dropped and 01 comes
    // before 02.
    gDSLop = QStringLiteral("'','C12ABC02','C12ABC01','NOPE'");
    QStringList codes{QStringLiteral("stale")};
    EXPECT_EQ(modGlobal::LoadDSLop(codes), 2);
    EXPECT_EQ(codes, (QStringList{"C12ABC01", "C12ABC02"}));
    // With no real code the array must be emptied too, or the codes of the earlier call would
    // remain.
    gDSDonvi = QStringLiteral("''");
    EXPECT_EQ(modGlobal::LoadDSDonvi(codes), 0);
    EXPECT_TRUE(codes.isEmpty());

    const QString y = m_now;
    const QString list = "'','" + y + "1KTO010102','" + y + "1KTO010101'";
    // Takes the first code after the empty entry in the list's own order, so the section ending in
    // 02 is given. GetTenLopHPs below returns the names in order instead, Toán 1 first.
    EXPECT_EQ(modHethong::CatMa12(list), y + "1KTO010102");
    EXPECT_EQ(modHethong::CatMa12b(list), y + "1KTO010102");
    EXPECT_EQ(modHethong::CatMa8(QStringLiteral("'','C12ABC01','C12ABC02'")), QStringLiteral("C12ABC01"));
    EXPECT_EQ(modHethong::DemMa12(list), 2);
    // The opening empty entry is not counted, and cutting a code from such a list gives an empty
    // text.
    EXPECT_EQ(modHethong::DemMa12(QStringLiteral("''")), 0);
    EXPECT_EQ(modHethong::CatMa12(QStringLiteral("''")), QString());
    EXPECT_EQ(modHethong::GetTenLopHPs(list), QStringLiteral("Toán 1, Toán 2"));
    EXPECT_EQ(modHethong::GetTenLopHPs(QStringLiteral("'','999XXX999999'")), QString());
    EXPECT_TRUE(modHethong::HasAt(QStringLiteral("a@b.vn")));
    EXPECT_FALSE(modHethong::HasAt(QStringLiteral("ab.vn")));
}

TEST_P(TreesFillers, PicturesRoundTripThroughAColumn)
{
    // Unequal sides would show width and height being swapped, and PNG is lossless, so the colour
    // read back can be compared exactly.
    QImage img(7, 5, QImage::Format_RGB32);
    img.fill(QColor(10, 200, 30));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(img.save(file));

    db::Recordset rs = db::Recordset::openTable(conn(), QStringLiteral("Giaovien"), QStringLiteral("MaGV = ?"), {"GV001"});
    EXPECT_TRUE(modSaveBitmap::LoadPictureField(rs, QStringLiteral("Hinh_anh")).isNull()) << "Null: no picture";
    // This only puts the file's bytes into the record; Update below writes them. The check then
    // opens a second record set, so it reads what the table holds and not what the first one kept.
    modSaveBitmap::SavePictureField(rs, QStringLiteral("Hinh_anh"), file);
    {
        const testkit::Seeding seed("the record set's update, tried bare");
        rs.Update();
    }
    db::Recordset again = db::Recordset::openTable(conn(), QStringLiteral("Giaovien"), QStringLiteral("MaGV = ?"), {"GV001"});
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is stored as it is and not encoded again, which the later size and colour checks
    // alone would not show.
    EXPECT_EQ(again[QStringLiteral("Hinh_anh")].toByteArray(), f.readAll()) << "byte for byte";
    const QImage back = modSaveBitmap::LoadPictureField(again, QStringLiteral("Hinh_anh"));
    EXPECT_EQ(back.size(), QSize(7, 5));
    EXPECT_EQ(back.pixelColor(3, 3), QColor(10, 200, 30));

    // Bytes that are not a picture raise an error, while Null gave an empty image above. A caller
    // can thus tell no picture from a damaged one.
    testkit::seeded(conn(), QStringLiteral("UPDATE Giaovien SET Hinh_anh = ? WHERE MaGV = 'GV001'"), {QByteArray("not a picture")});
    db::Recordset bad = db::Recordset::openTable(conn(), QStringLiteral("Giaovien"), QStringLiteral("MaGV = ?"), {"GV001"});
    EXPECT_THROW(modSaveBitmap::LoadPictureField(bad, QStringLiteral("Hinh_anh")), db::DbError);
    // A file that cannot be read throws as well, so a wrong path does not pass for an empty
    // picture.
    EXPECT_THROW(modSaveBitmap::SavePictureField(bad, QStringLiteral("Hinh_anh"), dir.filePath(QStringLiteral("none"))),
                 db::DbError);
}

} // namespace

CAD_DB_TEST(TreesFillers);
