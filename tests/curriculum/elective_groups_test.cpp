// Elective groups of a frame and of a class: save, delete and the groups that
// curriculum rows still name.
#include "CurriculumDb.h"

#include "curriculum/modNhomTC.h"
#include "testkit/SavedRows.h"

using modCTDT::Loai;
using modNhomTC::Nhom;

namespace {

class ElectiveGroups : public curriculumtest::CurriculumDb {};

// The groups as the grid shows them, a row each.
QVector<gridsave::Row> shownGroups(Loai loai, const QString &owner)
{
    QVector<gridsave::Row> rows;
    for (const Nhom &n : modNhomTC::LoadData(loai, owner)) {
        const QStringList f{n.maNHPTC, n.dieukienchon, n.soTCchon};
        rows << testkit::changedRow({n.maNHPTC}, f, f, n.tenNhom);
        rows.last().gridRow = int(rows.size());
    }
    return rows;
}

TEST_P(ElectiveGroups, SaveWritesTheChangedAndAddedGroupsAtTheirRows)
{
    const QVector<gridsave::Row> loaded = shownGroups(Loai::Khung, QStringLiteral("CABC"));
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded.at(1).loaded, (QStringList{"G2", ">=", "2"}));

    // G1 takes new credits, G3 is added as the third row; G2 is left as it was.
    QVector<gridsave::Row> rows{loaded.at(0), testkit::addedRow({"G3", "=", "1"})};
    rows[0].values[2] = QStringLiteral("6");
    rows[1].gridRow = 3;
    gridsave::save(modNhomTC::BangNhom(Loai::Khung, QStringLiteral("CABC")), rows);
    EXPECT_EQ(groups(QStringLiteral("CABC")), (QStringList{"G1 = 6 #1", "G2 >= 2 #2", "G3 = 1 #3"}));
}

TEST_P(ElectiveGroups, IncompleteRowsAndGroupsLeftInUseAreRefusedWritingNothing)
{
    const struct {
        QVector<Nhom> grid;
        int row;
    } cases[] = {
        {{{"G1", "", "=", "4"}, {"G2", "", "", "2"}}, 2},
        {{{"G1", "", "=", ""}, {"G2", "", ">=", "2"}}, 1},
        {{{"G1", "", "=", "4"}, {"", "", ">=", "2"}}, 2},
        {{{"G1", "", "=", "4"}, {"G2", "", ">=", "abc"}}, 2},
    };
    for (const auto &c : cases) {
        const auto loi = modNhomTC::Kiemtra(c.grid);
        ASSERT_TRUE(loi.has_value()) << c.row;
        EXPECT_EQ(loi->text, QStringLiteral("Dữ liệu không hợp lệ."));
        EXPECT_EQ(loi->row, c.row);
    }

    // A row switched to another group while a course still names the old one.
    const QString cls = QStringLiteral("C15ABC01");
    applyFrame(cls);
    const QStringList before = groups(cls);
    QVector<gridsave::Row> rows{shownGroups(Loai::Lop, cls).at(1)};
    rows[0].values[0] = QStringLiteral("G3");
    try {
        gridsave::save(modNhomTC::BangNhom(Loai::Lop, cls), rows);
        ADD_FAILURE() << "a group in use left";
    } catch (const gridsave::Refused &e) {
        EXPECT_EQ(e.text(), QStringLiteral("Nhóm đang được sử dụng, không đổi được: Nhóm 2 (Hoá)."));
    }
    EXPECT_EQ(groups(cls), before);
}

// A key one save gives twice is named as such, with its rows; a key another
// workstation stored since the load keeps the words of a stale list.
TEST_P(ElectiveGroups, AKeyRepeatedInOneSaveIsNamedNotBlamedOnAnotherWorkstation)
{
    QVector<gridsave::Row> twice{testkit::addedRow({"G3", "=", "1"}, {"G3"}), testkit::addedRow({"G3", ">=", "5"}, {"G3"})};
    twice[0].gridRow = 3;
    twice[1].gridRow = 4;
    twice[0].name = twice[1].name = QStringLiteral("Nhóm 3");
    try {
        gridsave::save(modNhomTC::BangNhom(Loai::Khung, QStringLiteral("CABC")), twice);
        ADD_FAILURE() << "a key stored twice";
    } catch (const gridsave::RowFailed &e) {
        EXPECT_EQ(e.gridRow(), 4);
        EXPECT_EQ(e.text(), QStringLiteral("Hàng 3 và hàng 4 trùng nhau (Nhóm 3). Dữ liệu chưa được lưu."));
    }
    EXPECT_EQ(groups(QStringLiteral("CABC")), (QStringList{"G1 = 4 #1", "G2 >= 2 #2"}));

    QVector<gridsave::Row> added{testkit::addedRow({"G3", "=", "1"}, {"G3"})};
    added[0].gridRow = 3;
    added[0].name = QStringLiteral("Nhóm 3");
    testkit::seeded(conn(), QStringLiteral("INSERT INTO NhomHPTCNganh (MaNG, MaNHPTC, Dieukienchon, SoTCchon, TT) VALUES ('CABC', 'G3', '=', 2, 3)"));
    try {
        gridsave::save(modNhomTC::BangNhom(Loai::Khung, QStringLiteral("CABC")), added);
        ADD_FAILURE() << "a stale list saved";
    } catch (const gridsave::Refused &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("ở máy khác"))) << e.text().toStdString();
    }
}

TEST_P(ElectiveGroups, DeleteRefusesAGroupInUse)
{
    const gridsave::Row g1 = shownGroups(Loai::Khung, QStringLiteral("CABC")).at(0);
    const auto erase = [&] { gridsave::erase(modNhomTC::Xoa(Loai::Khung, QStringLiteral("CABC")), {g1}); };
    EXPECT_TRUE(modNhomTC::NhomDangdung(Loai::Khung, QStringLiteral("CABC"), QStringLiteral("G1")));
    try {
        erase();
        ADD_FAILURE() << "a group in use deleted";
    } catch (const gridsave::Refused &e) {
        EXPECT_EQ(e.text(), QStringLiteral("Nhóm đang được sử dụng."));
    }
    EXPECT_EQ(groups(QStringLiteral("CABC")).size(), 2);
    testkit::seeded(conn(), QStringLiteral("UPDATE CTDT SET MaNHPTC = NULL WHERE MaNG = 'CABC' AND MaHP = '0102'"));
    erase();
    EXPECT_EQ(groups(QStringLiteral("CABC")), QStringList{"G2 >= 2 #2"});
    // A class's use does not hold the frame's group, and the other way round.
    EXPECT_FALSE(modNhomTC::NhomDangdung(Loai::Lop, QStringLiteral("C15ABC01"), QStringLiteral("G2")));
}

CAD_DB_TEST(ElectiveGroups);

} // namespace
