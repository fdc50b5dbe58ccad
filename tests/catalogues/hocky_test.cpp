// The term calendar: checks of a year, saves per level and deletes that keep the other level.
#include "CatalogueTest.h"
#include "testkit/Guard.h"

#include "catalogues/modHockyDS.h"
#include "testkit/SavedRows.h"
#include "shared/Profile.h"
#include "shared/db/Recordset.h"

using namespace catalogues;

namespace {

// The terms saved as the page saves them: each row over what is stored now.
void saveTerms(const QString &level, const QString &year, const QString &yearText, const QString &levelText,
               const QVector<hocky::Row> &terms)
{
    const gridsave::Table table = hocky::saveTable(level, year, yearText, levelText);
    QVector<gridsave::Row> rows;
    for (int n = 1; n <= terms.size(); ++n) {
        // Terms are numbered from 1 but the vector from 0. Starting from the stored row lets the
        // second level's save update the terms that the first one created.
        rows << testkit::loadedRow(table, {QString::number(n)});
        // The order is start, end, weeks, as the table's editable columns expect.
        rows.last().values = QStringList{terms.at(n - 1).start, terms.at(n - 1).end, terms.at(n - 1).weeks};
    }
    gridsave::save(table, rows);
}


class Hocky : public cattest::CatalogueTest {
protected:
    void TearDown() override
    {
        // The profile is shared by all tests, so the four-term setting must not leak into the next
        // one.
        profile().BonHockyNam = false;
        cattest::CatalogueTest::TearDown();
    }
};

// 04/09/2023 and 08/01/2024 are Mondays.
QVector<hocky::Row> year2023(const QString &w1 = "15", const QString &s2 = "08/01/2024", const QString &w2 = "15",
                             const QString &s3 = "06/05/2024", const QString &w3 = "6")
{
    // The ends stay empty because Check works them out: 15 weeks from 04/09/2023 is 105 days
    // counting the first, which gives 17/12/2023.
    return {{"04/09/2023", "", w1}, {s2, "", w2}, {s3, "", w3}};
}

TEST_P(Hocky, ChecksOfAYear)
{
    struct Case {
        QVector<hocky::Row> rows;
        QString text;
        int row;
    };
    // Rows are reported from 1, and 0 goes with an empty text. 28/08/2023 is itself a Monday, so
    // that case passes the weekday rule and reaches the order rule. In the overlap case term 2
    // lasts one week, 11/12 to 17/12/2023, so it collides with term 1 and not with term 3.
    const Case cases[] = {
        {year2023(), "", 0},
        {{{"", "", "15"}, {"08/01/2024", "", "15"}, {"06/05/2024", "", "6"}}, "Chưa nhập ngày đầu kỳ.", 1},
        {year2023("0"), "Số tuần không hợp lệ.", 1},
        {year2023("-3"), "Số tuần không hợp lệ.", 1},
        {year2023("mười"), "Số tuần không hợp lệ.", 1},
        {year2023(""), "Số tuần không hợp lệ.", 1},
        {year2023("15", "09/01/2024"), "Đầu kỳ phải là Thứ 2 (hiện nay là Thứ 3).", 2},
        {year2023("15", "07/01/2024"), "Đầu kỳ phải là Thứ 2 (hiện nay là Chủ nhật).", 2},
        {year2023("15", "31/02/2024"), "Ngày đầu kỳ không hợp lệ.", 2},
        {year2023("15", "28/08/2023"), "Ngày đầu học kỳ 1 lớn hơn học kỳ 2.", 2},
        // Term 1 ends on Sunday 17/12/2023: term 2 may start the next day, not on it.
        {year2023("15", "11/12/2023", "1"), "Trùng thời gian giữa học kỳ 2 và 1.", 2},
        {year2023("15", "18/12/2023", "15", "15/04/2024"), "", 0},
    };
    for (const Case &c : cases) {
        // Check writes the computed ends into the rows it is given, so each case works on a copy.
        QVector<hocky::Row> rows = c.rows;
        const Fault f = hocky::Check("C", "23", rows);
        EXPECT_EQ(f.text, c.text);
        EXPECT_EQ(f.row, c.row) << c.text.toStdString();
    }
    QVector<hocky::Row> rows = year2023();
    ASSERT_FALSE(hocky::Check("C", "23", rows));
    EXPECT_EQ(rows[0].end, "17/12/2023");
    EXPECT_EQ(rows[2].end, "16/06/2024");
    // The rows are valid here, so only the empty year can be at fault.
    EXPECT_EQ(hocky::Check("C", "", rows).text, "Chưa chọn năm học.");
}

TEST_P(Hocky, EachLevelWritesOnlyItsOwnColumns)
{
    QVector<hocky::Row> c = year2023();
    // Check has to run before the save, since saveTerms writes the ends that it fills in.
    ASSERT_FALSE(hocky::Check("C", "23", c));
    saveTerms("C", "23", "2023 - 2024", "Đại học, Cao đẳng", c);
    QVector<hocky::Row> t = {{"11/09/2023", "", "10"}, {"15/01/2024", "", "10"}, {"03/06/2024", "", "4"}};
    ASSERT_FALSE(hocky::Check("T", "23", t));
    saveTerms("T", "23", "2023 - 2024", "Thạc sĩ", t);

    db::Recordset rs = conn().query(QStringLiteral("SELECT MaHK, Hocky, Ngaybatdau, Ngayketthuc, Sotuan, NgaybatdauT, SotuanT "
                                                   "FROM Hocky ORDER BY MaHK"));
    // Both levels share one row per term, so the second save must not bring the count to six.
    ASSERT_EQ(rs.rowCount(), 3);
    // The key is the year followed by the term number: "23" and "1".
    EXPECT_EQ(rs.at(0, 0).toString(), "231");
    EXPECT_EQ(rs.at(0, 1).toString(), "Hk1 2023-2024");
    EXPECT_EQ(rs.at(0, 2).toDate(), QDate(2023, 9, 4));
    EXPECT_EQ(rs.at(0, 3).toDate(), QDate(2023, 12, 17));
    EXPECT_EQ(rs.at(0, 4).toInt(), 15);
    // The "T" level's start sits in its own column, beside the 04/09/2023 of level "C".
    EXPECT_EQ(rs.at(0, 5).toDate(), QDate(2023, 9, 11));
    EXPECT_EQ(rs.at(2, 6).toInt(), 4);
    EXPECT_EQ(hocky::Load("C", "23").at(1).start, "08/01/2024");
    EXPECT_EQ(hocky::Load("T", "23").at(1).weeks, "10");
    // A save is logged once for the year, not once per term.
    EXPECT_EQ(logRows(), (QStringList{"Lưu | Năm học 2023 - 2024 - Đại học, Cao đẳng", "Lưu | Năm học 2023 - 2024 - Thạc sĩ"}));
}

TEST_P(Hocky, DeletingOneLevelKeepsTheOtherLevelsDates)
{
    QVector<hocky::Row> c = year2023();
    ASSERT_FALSE(hocky::Check("C", "23", c));
    saveTerms("C", "23", "2023 - 2024", "C", c);
    QVector<hocky::Row> t = {{"11/09/2023", "", "10"}, {"15/01/2024", "", "10"}, {"03/06/2024", "", "4"}};
    ASSERT_FALSE(hocky::Check("T", "23", t));
    saveTerms("T", "23", "2023 - 2024", "T", t);

    const auto deleted = [this](const QString &level, const QString &code) {
        // The result starts as InUse, so a Delete that never ran cannot pass for a successful one.
        auto result = hocky::DeleteResult::InUse;
        testkit::insideSave(conn(), {QStringLiteral("Hocky")}, [&] { result = hocky::Delete(level, code); });
        return result;
    };
    EXPECT_EQ(deleted("T", "231"), hocky::DeleteResult::Deleted);
    EXPECT_EQ(hocky::Load("C", "23").at(0).start, "04/09/2023");
    // The term still has its place in the list for "T", with empty dates, because the row remains
    // for "C".
    EXPECT_EQ(hocky::Load("T", "23").at(0).start, "");
    // With neither level left, the term's row goes.
    EXPECT_EQ(deleted("C", "231"), hocky::DeleteResult::Deleted);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Hocky WHERE MaHK = '231'"), 0);
    // Terms 232 and 233 are left.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Hocky"), 2);
    // A term with a section, a summary or a payment stays.
    rows("LopHP", "MaLHP, MaHK", {{"232CDM000101", "232"}});
    // The section seeded above refers to term 232, so the delete is refused and the dates stay.
    EXPECT_EQ(deleted("C", "232"), hocky::DeleteResult::InUse);
    EXPECT_EQ(hocky::Load("C", "23").at(1).start, "08/01/2024");
    // The last entry is still the one for 231: a refused delete logs nothing.
    EXPECT_EQ(logRows().last(), "Xoá học kỳ | 231");
}

TEST_P(Hocky, FourTermInstitutions)
{
    EXPECT_EQ(hocky::TermCount("C"), 3);
    EXPECT_EQ(hocky::TermCount("T"), 3);
    profile().BonHockyNam = true;
    // The count follows the profile at the time of the call.
    EXPECT_EQ(hocky::TermCount("C"), 4);
    // No term of this year is stored, yet Load gives one row for each possible term.
    EXPECT_EQ(hocky::Load("C", "23").size(), 4);
}

CAD_DB_TEST(Hocky);

} // namespace
