// Specializations: codes over all majors, saves, and deletes that follow the students.
#include "CatalogueTest.h"
#include "testkit/Guard.h"

#include "catalogues/modChuyennganhDS.h"
#include "testkit/SavedRows.h"

using namespace catalogues;

namespace {

// Three majors to hang specializations on: two at level C, of which CXYZ is itself a
// specialization row, and one at level T.
class Chuyennganh : public cattest::CatalogueTest {
protected:
    void SetUp() override
    {
        cattest::CatalogueTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        rows("Nganhhoc", "MaNG, Tennganh, Dacdiem, Chuyennganh, Thuocnganh, HeDT",
             {{"CABC", "Kế toán", "Kế toán doanh nghiệp", 0, QVariant(), "C"},
              {"CXYZ", "Mạng", "Mạng máy tính", 1, "Công nghệ thông tin", "C"},
              {"TQTK", "Quản trị", "Quản trị kinh doanh", 0, QVariant(), "T"}});
    }
};

TEST_P(Chuyennganh, MajorsOfALevel)
{
    const auto majors = chuyennganh::Majors("C");
    ASSERT_EQ(majors.size(), 2);
    EXPECT_EQ(majors[0].second, "Kế toán doanh nghiệp");
    EXPECT_EQ(majors[1].second, "Công nghệ thông tin"); // a specialization row shows its major
    EXPECT_EQ(chuyennganh::Majors("T").size(), 1);
    // A level letter is matched literally.
    EXPECT_TRUE(chuyennganh::Majors("%").isEmpty());
}

TEST_P(Chuyennganh, NewRowsGetConsecutiveCodesOverAllMajors)
{
    // Check returns a Fault that tests false when the rows may be saved. Both codes are blank
    // here, which is valid for new rows since the save assigns them.
    QVector<chuyennganh::Row> list{{"", "Kiểm toán", ""}, {"", "Thuế", "Tax"}};
    ASSERT_FALSE(chuyennganh::Check("C", "CABC", list));
    // Fields: Chuyennganh, ChuyennganhEN.
    QVector<gridsave::Row> grid{testkit::addedRow({"Kiểm toán", ""}), testkit::addedRow({"Thuế", "Tax"})};
    // The save writes each generated code back into the grid row's key, so the caller learns it
    // without a reload.
    gridsave::save(chuyennganh::saveTable("CABC"), grid);
    EXPECT_EQ(grid[0].key, QStringList{"001"});
    EXPECT_EQ(grid[1].key, QStringList{"002"});
    // A different major carries on with 003 instead of starting at 001, because the code alone
    // identifies a specialization.
    QVector<gridsave::Row> other{testkit::addedRow({"Mạng", ""})};
    gridsave::save(chuyennganh::saveTable("CXYZ"), other);
    EXPECT_EQ(other[0].key, QStringList{"003"});
    EXPECT_EQ(one("SELECT ChuyennganhEN FROM Chuyennganh WHERE MaCNG = '001'"), "");
    // one() turns NULL into an empty text, so only the raw scalar shows that a blank English name
    // is stored as NULL.
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT ChuyennganhEN FROM Chuyennganh WHERE MaCNG = '001'")).isNull());
    // One entry for each added row: two from the first save and one from the second.
    EXPECT_EQ(logRows().size(), 3);
    // Renaming a stored one writes no log entry.
    QVector<gridsave::Row> again{testkit::loadedRow(chuyennganh::saveTable("CABC"), {"001"})};
    // The blanks around the new name are trimmed before it is stored, and the code stays 001.
    again[0].values[0] = QStringLiteral(" Kiểm toán nội bộ ");
    gridsave::save(chuyennganh::saveTable("CABC"), again);
    EXPECT_EQ(one("SELECT Chuyennganh FROM Chuyennganh WHERE MaCNG = '001'"), "Kiểm toán nội bộ");
    EXPECT_EQ(logRows().size(), 3);
}

TEST_P(Chuyennganh, CodesStopAt999)
{
    rows("Chuyennganh", "MaCNG, Chuyennganh, MaNG", {{"998", "A", "CABC"}});
    EXPECT_EQ(chuyennganh::TaoMaCNG(), "999");
    rows("Chuyennganh", "MaCNG, Chuyennganh, MaNG", {{"999", "B", "CABC"}});
    // Never "000", the common part of the curricula.
    EXPECT_EQ(chuyennganh::TaoMaCNG(), "");
    // With 999 taken there is no code left to give, so the save throws and the table keeps its two
    // rows.
    QVector<gridsave::Row> grid{testkit::addedRow({"C", ""})};
    EXPECT_THROW(gridsave::save(chuyennganh::saveTable("CABC"), grid), db::DbError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Chuyennganh"), 2);
}

TEST_P(Chuyennganh, ChecksAndDeletes)
{
    EXPECT_EQ(chuyennganh::Check("C", "", {}).text, "Chưa chọn chuyên ngành.");
    // A name of blanks counts as empty. Fault rows count from 1, so the second entry is reported
    // as row 2.
    const Fault blank = chuyennganh::Check("C", "CABC", {{"", "A", ""}, {"", "  ", ""}});
    EXPECT_EQ(blank.text, "Chưa nhập đầy đủ thông tin.");
    EXPECT_EQ(blank.row, 2);
    EXPECT_EQ(chuyennganh::Check("C", "CABC", {{"", "Thuế", ""}, {"", " Thuế", ""}}).text,
              "Chuyên ngành trùng nhau tại hàng 1 và 2.");
    // Names are compared after trimming but with their case, so " Thuế" repeats "Thuế" while
    // "THUẾ" does not.
    EXPECT_FALSE(chuyennganh::Check("C", "CABC", {{"", "Thuế", ""}, {"", "THUẾ", ""}}));

    rows("Chuyennganh", "MaCNG, Chuyennganh, MaNG", {{"001", "Kiểm toán", "CABC"}, {"002", "Thuế", "CABC"}});
    // Only the curriculum row makes 001 count as used. The student holding 002 does not block its
    // deletion.
    rows("CTDTLop", "MaL, MaHP, MaCN", {{"C15ABC01", "0001", "001"}});
    rows("Sinhvien", "MaSV, MaL, Holot, Ten, MaCNG", {{"C15ABC01_001", "C15ABC01", "Lê", "An", "002"}});
    EXPECT_TRUE(chuyennganh::ChuyennganhDaSudung("001"));
    EXPECT_FALSE(chuyennganh::ChuyennganhDaSudung("002"));
    // Delete runs inside a save covering both tables because it also clears MaCNG of the students
    // who held the code. The student row itself stays, and the name passed in serves the log
    // entry.
    testkit::insideSave(conn(), {QStringLiteral("Chuyennganh"), QStringLiteral("Sinhvien")}, [] { chuyennganh::Delete("002", "Thuế"); });
    EXPECT_EQ(count("SELECT COUNT(*) FROM Chuyennganh"), 1);
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT MaCNG FROM Sinhvien")).isNull());
    EXPECT_EQ(logRows(), QStringList{"Xoá chuyên ngành | Thuế"});
}

CAD_DB_TEST(Chuyennganh);

} // namespace
