// Elective groups of a frame and of a class: save, delete and the groups that
// curriculum rows still name.
#include "CurriculumDb.h"

#include "curriculum/modNhomTC.h"

using modCTDT::Loai;
using modNhomTC::Nhom;

namespace {

class ElectiveGroups : public curriculumtest::CurriculumDb {};

TEST_P(ElectiveGroups, SaveRewritesTheGroupsInGridOrder)
{
    const QVector<Nhom> loaded = modNhomTC::LoadData(Loai::Khung, QStringLiteral("CABC"));
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded.at(1).tenNhom, QStringLiteral("Nhóm 2"));
    EXPECT_EQ(loaded.at(1).dieukienchon, QStringLiteral(">="));
    EXPECT_EQ(loaded.at(1).soTCchon, QStringLiteral("2"));

    // G2 first, G1 with new credits, G3 added; the same group twice is stored once with the lower row's values.
    const QVector<Nhom> grid{{"G2", "", ">=", "2"}, {"G1", "", "=", "6"}, {"G3", "", "=", "1"}, {"G3", "", ">=", "2.5"}};
    EXPECT_FALSE(modNhomTC::Luu(Loai::Khung, QStringLiteral("CABC"), grid).has_value());
    EXPECT_EQ(groups(QStringLiteral("CABC")), (QStringList{"G2 >= 2 #1", "G1 = 6 #2", "G3 >= 2.5 #4"}));
}

TEST_P(ElectiveGroups, IncompleteRowsAndGroupsInUseAreRefusedWritingNothing)
{
    const QString cls = QStringLiteral("C15ABC01");
    modCTDT::ApKhungCTDT(cls);
    const QStringList before = groups(cls);
    const struct {
        QVector<Nhom> grid;
        const char *text;
        int row;
    } cases[] = {
        {{{"G1", "", "=", "4"}, {"G2", "", "", "2"}}, "Dữ liệu không hợp lệ.", 2},
        {{{"G1", "", "=", ""}, {"G2", "", ">=", "2"}}, "Dữ liệu không hợp lệ.", 1},
        {{{"G1", "", "=", "4"}, {"", "", ">=", "2"}}, "Dữ liệu không hợp lệ.", 2},
        {{{"G1", "", "=", "4"}, {"G2", "", ">=", "abc"}}, "Dữ liệu không hợp lệ.", 2},
        // G2 leaves the grid while the course Hoá still names it.
        {{{"G1", "", "=", "4"}, {"G3", "", "=", "1"}}, "Nhóm đang được sử dụng, không xoá được: Nhóm 2 (Hoá).", 0},
        // Switching a row to another group removes the old one all the same.
        {{{"G3", "", "=", "4"}, {"G2", "", ">=", "2"}}, "Nhóm đang được sử dụng, không xoá được: Nhóm 1 (Lý).", 0},
    };
    for (const auto &c : cases) {
        const auto loi = modNhomTC::Luu(Loai::Lop, cls, c.grid);
        ASSERT_TRUE(loi.has_value()) << c.text;
        EXPECT_EQ(loi->text, QString::fromUtf8(c.text));
        EXPECT_EQ(loi->row, c.row) << c.text;
        EXPECT_EQ(groups(cls), before) << c.text;
    }

    // A saved grid without the groups in use deletes only the free ones.
    conn().exec(QStringLiteral("UPDATE CTDTLop SET MaNHPTC = NULL WHERE MaL = ? AND MaHP = '0103'"), {cls});
    EXPECT_FALSE(modNhomTC::Luu(Loai::Lop, cls, QVector<Nhom>{{"G1", "", "=", "4"}}).has_value());
    EXPECT_EQ(groups(cls), QStringList{"G1 = 4 #1"});
}

TEST_P(ElectiveGroups, DeleteRefusesAGroupInUse)
{
    EXPECT_TRUE(modNhomTC::NhomDangdung(Loai::Khung, QStringLiteral("CABC"), QStringLiteral("G1")));
    EXPECT_FALSE(modNhomTC::Xoa(Loai::Khung, QStringLiteral("CABC"), QStringLiteral("G1")));
    conn().exec(QStringLiteral("UPDATE CTDT SET MaNHPTC = NULL WHERE MaNG = 'CABC' AND MaHP = '0102'"));
    EXPECT_TRUE(modNhomTC::Xoa(Loai::Khung, QStringLiteral("CABC"), QStringLiteral("G1")));
    EXPECT_EQ(groups(QStringLiteral("CABC")), QStringList{"G2 >= 2 #2"});
    // A class's use does not hold the frame's group, and the other way round.
    EXPECT_FALSE(modNhomTC::NhomDangdung(Loai::Lop, QStringLiteral("C15ABC01"), QStringLiteral("G2")));
}

CAD_DB_TEST(ElectiveGroups);

} // namespace
