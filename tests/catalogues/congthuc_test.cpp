// Grade formulas: weight sums in single precision, checks, saves and the in-use rule.
#include "CatalogueTest.h"
#include "testkit/Guard.h"

#include "catalogues/modCongthuc.h"
#include "testkit/SavedRows.h"

using namespace catalogues;

namespace {

// The formula saved as the page saves it, over what is stored now.
void save1(const QString &code, const QString &name, const QVector<congthuc::Row> &rows)
{
    // The loaded side of the row is read from the database at this moment, so the save finds the
    // formula unchanged since the load and cannot be refused as stale. A test of staleness has to
    // build its row by hand with an earlier text.
    QVector<gridsave::Row> one{testkit::changedRow({code}, {congthuc::Chitiet1(congthuc::Load1(code))}, {congthuc::Chitiet1(rows)})};
    gridsave::save(congthuc::saveTable1(name, rows), one);
}

void save2(const QString &code, const QString &name, const std::array<QString, 3> &counts)
{
    // As in save1, the stored counts are read afresh, so another save made in between goes
    // unnoticed here.
    QVector<gridsave::Row> one{testkit::changedRow({code}, {congthuc::Chitiet2(congthuc::Load2(code))}, {congthuc::Chitiet2(counts)})};
    gridsave::save(congthuc::saveTable2(name, counts), one);
}


// CT1 and H1 start as headers only: neither has components or counts until a test saves some.
class Congthuc : public cattest::CatalogueTest {
protected:
    void SetUp() override
    {
        cattest::CatalogueTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // TT runs against the codes: by place the order is 002, 003, 001. Only 001 is mandatory.
        rows("Loaidiem", "MaLD, Loaidiem, Viettat, Batbuoc, TT",
             {{"001", "Thi cuối kỳ", "Thi", 1, 3}, {"002", "Chuyên cần", "CC", 0, 1}, {"003", "Giữa kỳ", "GK", 0, 2}});
        rows("Congthuc1", "MaCT1, Congthuc", {{"CT1", "30-70"}});
        rows("Congthuc2", "MaCT2, Congthuc", {{"H1", "Hệ số"}});
    }
};

QVector<double> repeat(double w, int n)
{
    return QVector<double>(n, w);
}

TEST(Weights, SumInSinglePrecisionMustBeExactlyOne)
{
    EXPECT_TRUE(congthuc::WeightsSumToOne({0.3, 0.7}));
    EXPECT_TRUE(congthuc::WeightsSumToOne({0.1, 0.2, 0.7}));
    EXPECT_TRUE(congthuc::WeightsSumToOne({0.33, 0.33, 0.34}));
    EXPECT_TRUE(congthuc::WeightsSumToOne(repeat(0.2, 5)));
    // Equal to 1 on paper is not enough: ten times 0.1 added as floats comes to about 1.0000001.
    // Three times 0.3 is simply short, at 0.9.
    EXPECT_FALSE(congthuc::WeightsSumToOne(repeat(0.1, 10)));
    EXPECT_FALSE(congthuc::WeightsSumToOne(repeat(0.05, 20)));
    EXPECT_FALSE(congthuc::WeightsSumToOne(repeat(0.3, 3)));
}

TEST_P(Congthuc, ChecksOfAKindOneFormula)
{
    const auto components = congthuc::Components();
    ASSERT_EQ(components.size(), 3);
    EXPECT_EQ(components.first().name, "Chuyên cần"); // TT order
    struct Case {
        QVector<congthuc::Row> rows;
        QString text;
        int row;
    };
    // Row 0 means the fault concerns the formula as a whole; otherwise it is the row counted from
    // 1, the first of the two for a duplicate. The duplicate case also lacks the mandatory 001,
    // yet the duplicate is what gets reported, so that test comes first. In the case missing 001
    // the weights do reach 1, which leaves the mandatory test as the only one to fail.
    const Case cases[] = {
        {{{"002", "Chuyên cần", "0.3"}, {"001", "Thi cuối kỳ", "0.7"}}, "", 0},
        {{{"002", "Chuyên cần", "0.3"}, {"001", "Thi cuối kỳ", ""}}, "Chưa nhập đầy đủ thông tin.", 2},
        {{{"002", "Chuyên cần", "0.3"}, {"003", "Giữa kỳ", "0.2"}, {"002", "Chuyên cần", "0.5"}},
         "Trùng loại điểm tại các hàng 1 và 3.", 1},
        {{{"002", "Chuyên cần", "0.3"}, {"003", "Giữa kỳ", "0.7"}}, "Thiếu loại điểm Thi cuối kỳ.", 0},
        {{{"002", "Chuyên cần", "0.3"}, {"001", "Thi cuối kỳ", "0.3"}, {"003", "Giữa kỳ", "0.3"}},
         "Tổng các trọng số khác 1.", 0},
        // A pasted row names its component; the code is found by the name.
        {{{"", "giữa kỳ", "0.3"}, {"001", "Thi cuối kỳ", "0.7"}}, "", 0},
        {{{"", "Bài tập", "0.3"}, {"001", "Thi cuối kỳ", "0.7"}}, "Loại điểm \"Bài tập\" không có trong danh mục.", 1},
        // An empty formula: neither the mandatory nor the weight test runs.
        {{}, "", 0},
    };
    for (const Case &c : cases) {
        // Check1 gets a copy, so the case table stays as written.
        QVector<congthuc::Row> rows = c.rows;
        const Fault f = congthuc::Check1("CT1", rows, components);
        EXPECT_EQ(f.text, c.text);
        EXPECT_EQ(f.row, c.row) << c.text.toStdString();
    }
}

TEST_P(Congthuc, SavedFormulaKeepsItsComponentsWhenReopened)
{
    // Weights travel as text. They must come back as "0.1" and not as a longer rendering of the
    // nearest binary number, or the reopened grid would differ from what was typed.
    QVector<congthuc::Row> rows{{"002", "Chuyên cần", "0.1"}, {"003", "Giữa kỳ", "0.2"}, {"001", "Thi cuối kỳ", "0.7"}};
    ASSERT_FALSE(congthuc::Check1("CT1", rows, congthuc::Components()));
    save1("CT1", "30-70", rows);
    const QVector<congthuc::Row> back = congthuc::Load1("CT1");
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back[0].maLD, "002");
    EXPECT_EQ(back[0].weight, "0.1");
    EXPECT_EQ(back[1].weight, "0.2");
    EXPECT_EQ(back[2].maLD, "001");
    EXPECT_EQ(back[2].weight, "0.7");
    EXPECT_EQ(logRows(), QStringList{"Lưu | Công thức  30-70"});
    // Saved again as loaded, it still passes the checks and stays the same.
    QVector<congthuc::Row> again = back;
    EXPECT_FALSE(congthuc::Check1("CT1", again, congthuc::Components()));
    save1("CT1", "30-70", again);
    EXPECT_EQ(congthuc::Load1("CT1").size(), 3);
    // An empty grid empties the formula.
    save1("CT1", "30-70", {});
    // Saving no rows is a valid save that removes the components, and the CT1 header is not needed
    // to tell this apart from an error.
    EXPECT_TRUE(congthuc::Load1("CT1").isEmpty());
}

TEST_P(Congthuc, AFailedSaveKeepsTheFormulaWhole)
{
    save1("CT1", "30-70", {{"002", "Chuyên cần", "0.3"}, {"001", "Thi cuối kỳ", "0.7"}});
    // The same component twice breaks the second insert: nothing of the save stays.
    EXPECT_THROW(save1("CT1", "30-70", {{"003", "Giữa kỳ", "0.5"}, {"003", "Giữa kỳ", "0.5"}}), db::DbError);
    const auto back = congthuc::Load1("CT1");
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].maLD, "002");
    // The single entry belongs to the first save; the failed one rolled back its log entry along
    // with its rows.
    EXPECT_EQ(logRows().size(), 1);
}

TEST_P(Congthuc, FormulaWithEnteredGradesCanNeitherBeSavedNorDeleted)
{
    // Use is found in two steps: LopHP ties a section to its formulas, and Nhapdiem shows that
    // grades were entered for that section. The first row alone does not lock the formula.
    rows("LopHP", "MaLHP, MaCT1, MaCT2", {{"231CDM000101", "CT1", "H1"}});
    EXPECT_FALSE(congthuc::CongthucDaSudung("CT1", 1)); // used, but no grades yet
    rows("Nhapdiem", "MaLHP, MaUser", {{"231CDM000101", "admin"}});
    EXPECT_TRUE(congthuc::CongthucDaSudung("CT1", 1));
    EXPECT_TRUE(congthuc::CongthucDaSudung("H1", 2));
    // One mandatory component with weight 1 passes the other checks, so only the in-use rule can
    // produce the fault.
    QVector<congthuc::Row> rows1{{"001", "Thi cuối kỳ", "1"}};
    EXPECT_EQ(congthuc::Check1("CT1", rows1, congthuc::Components()).text, "Công thức đã được sử dụng.");
    EXPECT_EQ(congthuc::Check2("H1", {"1", "1", "1"}).text, "Công thức đã được sử dụng.");
}

// The page's in-use check passed, then grades were saved with the formula
// before its Save or Delete ran: asked again where it writes, under the lock
// a grade save takes for the formula, it refuses and the formula stays.
TEST_P(Congthuc, GradesSavedAfterThePagesCheckStopItsSaveAndDelete)
{
    rows("LopHP", "MaLHP, MaCT1, MaCT2", {{"231CDM000101", "CT1", "H1"}});
    save1("CT1", "30-70", {{"002", "Chuyên cần", "0.3"}, {"001", "Thi cuối kỳ", "0.7"}});
    save2("H1", "Hệ số", {"3", "2", "1"});
    QVector<congthuc::Row> mine{{"002", "Chuyên cần", "0.4"}, {"001", "Thi cuối kỳ", "0.6"}};
    // These checks stand for the page's own test and must pass before the grades arrive, otherwise
    // the refusals below would prove nothing about the write itself.
    ASSERT_FALSE(congthuc::Check1("CT1", mine, congthuc::Components()));
    ASSERT_FALSE(congthuc::Check2("H1", {"1", "1", "1"}));
    rows("Nhapdiem", "MaLHP, MaUser", {{"231CDM000101", "admin"}});
    const QStringList logged = logRows();
    // A plain try is used because the text of the refusal is compared as well as its type.
    try {
        save1("CT1", "30-70", mine);
        ADD_FAILURE() << "a formula in use was changed";
    } catch (const gridsave::Refused &e) {
        EXPECT_EQ(e.text(), congthuc::InUseText());
    }
    EXPECT_THROW(save2("H1", "Hệ số", {"1", "1", "1"}), gridsave::Refused);
    gridsave::Table erase = congthuc::saveTable2("Hệ số", {});
    // The erase goes through the same save table, with the row's first key part handed to Delete2.
    erase.remove = [](const gridsave::Row &r) { congthuc::Delete2(r.key.value(0)); };
    const QString counts = congthuc::Chitiet2(congthuc::Load2("H1"));
    // Loaded and current counts are equal here, so the refusal cannot come from a stale row and
    // must come from the in-use rule.
    EXPECT_THROW(gridsave::erase(erase, {testkit::changedRow({"H1"}, {counts}, {counts})}), gridsave::Refused);
    EXPECT_EQ(congthuc::Load1("CT1").first().weight, "0.3");
    EXPECT_EQ(congthuc::Chitiet2(congthuc::Load2("H1")), "3;2;1");
    EXPECT_EQ(logRows(), logged);
}

TEST_P(Congthuc, KindTwoCountsAreOneRowSavedAndDeleted)
{
    EXPECT_EQ(congthuc::Check2("H1", {"2", "", "1"}).text, "Chưa nhập đầy đủ thông tin.");
    // For the counts, the fault's row is the coefficient: "x" stands second and gives 2.
    EXPECT_EQ(congthuc::Check2("H1", {"2", "x", "1"}).row, 2);
    // The grade entry has room for nine marks of each coefficient.
    EXPECT_TRUE(congthuc::Check2("H1", {"10", "0", "0"}));
    // Zero is a valid count, even for all three; only an empty or non-numeric cell, or one above
    // nine, is turned down.
    EXPECT_FALSE(congthuc::Check2("H1", {"0", "0", "0"}));
    save2("H1", "Hệ số", {"3", "2", "1"});
    save2("H1", "Hệ số", {"4", "2", "0"});
    // The second save replaced 3;2;1 with 4;2;0 in place, as a formula holds at most one row of
    // counts.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Congthuc2CT"), 1);
    const auto counts = congthuc::Load2("H1");
    EXPECT_EQ(counts[0], "4");
    EXPECT_EQ(counts[2], "0");
    const QStringList logged = logRows();
    testkit::insideSave(conn(), {QStringLiteral("Congthuc2CT")}, [] { congthuc::Delete2("H1"); });
    // An empty text means that no counts are stored, which differs from a stored "0".
    EXPECT_EQ(congthuc::Load2("H1")[0], "");
    EXPECT_EQ(logRows(), logged); // the counts' delete writes no log entry
    EXPECT_EQ(count("SELECT COUNT(*) FROM Congthuc2"), 1); // the header stays
}

TEST_P(Congthuc, AWindowLoadedBeforeAnotherSaveMayNotReplaceTheFormula)
{
    save1("CT1", "30-70", {{"002", "Chuyên cần", "0.3"}, {"001", "Thi cuối kỳ", "0.7"}});
    // Taken before the next save, this text is what a window opened at that time would still hold.
    const QString loaded = congthuc::Chitiet1(congthuc::Load1("CT1"));
    save1("CT1", "30-70", {{"003", "Giữa kỳ", "0.3"}, {"001", "Thi cuối kỳ", "0.7"}});
    const QVector<congthuc::Row> mine{{"002", "Chuyên cần", "0.4"}, {"001", "Thi cuối kỳ", "0.6"}};
    // The save compares this old loaded text with the stored formula. The stored one now begins
    // with 003, so the two differ and nothing is written, although the new weights are valid in
    // themselves.
    QVector<gridsave::Row> stale{testkit::changedRow({"CT1"}, {loaded}, {congthuc::Chitiet1(mine)})};
    EXPECT_THROW(gridsave::save(congthuc::saveTable1("30-70", mine), stale), gridsave::Refused);
    EXPECT_EQ(congthuc::Load1("CT1").first().maLD, "003");
}

CAD_DB_TEST(Congthuc);

} // namespace
