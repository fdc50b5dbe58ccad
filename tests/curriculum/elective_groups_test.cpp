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
    modCTDT::ApKhungCTDT(cls);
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
