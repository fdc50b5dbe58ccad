/*
 * Checks how report texts and titles are chosen by language, using rows in real Baocao and
 * NoidungBC tables that are created before each test. LoadNoidungBC reads one report's texts and
 * leaves its state in the globals gTiengViet and gSoNoidungBC. GetNoidungBC takes no report code,
 * so it answers for the report loaded last and needs that load first. GetTruongBaocao takes the
 * code itself and is also called here for reports that were not the last one loaded.
 */
#include "testkit/Guard.h"
#include "testkit/TestDb.h"

#include "reports/ReportText.h"
#include "shared/db/Dialect.h"

namespace {

class ReportTexts : public testkit::DbTest {
protected:
    void SetUp() override
    {
        testkit::DbTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns only from that function, so it has
        // to be tested here before the connection is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        auto &c = conn();
        using namespace db::dialect;
        ensureTypes(c);
        testkit::seeded(c, QStringLiteral("CREATE TABLE Baocao (MaBC %1 PRIMARY KEY, Ngonngu %2, Tieude %3, TieudeEN %3)")
                   .arg(typeText(c, 20), typeTinyInt(c), typeText(c, 200)));
        // The key is the pair of columns, so several reports can each hold a text under the same
        // name, as R0 to R6 do with "tieude".
        testkit::seeded(c, QStringLiteral("CREATE TABLE NoidungBC (MaBC %1, MaNDBC %1, NoidungVN %2, NoidungEN %2, "
                              "ChieucaoVN %3, ChieucaoEN %3, PRIMARY KEY (MaBC, MaNDBC))")
                   .arg(typeText(c, 20), typeText(c, 500), typeReal(c)));
    }
    // The mode is a QVariant so that a NULL language can be stored as well as a number.
    void report(const QString &code, const QVariant &mode)
    {
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Baocao (MaBC, Ngonngu, Tieude, TieudeEN) VALUES (?, ?, ?, ?)"),
                    {code, mode, QStringLiteral("Bảng điểm"), QStringLiteral("Transcript")});
    }
    // Leaving out h binds NULL as the height, which RowHeights relies on for its text "b".
    void text(const QString &code, const QString &key, const QVariant &vn, const QVariant &en, const QVariant &h = {})
    {
        testkit::seeded(conn(), QStringLiteral("INSERT INTO NoidungBC (MaBC, MaNDBC, NoidungVN, NoidungEN, ChieucaoVN) VALUES (?, ?, ?, ?, ?)"),
                    {code, key, vn, en, h});
    }
};

TEST_P(ReportTexts, LanguageModes)
{
    struct Case { QVariant mode; QVariant vn; QVariant en; bool vietFirst; const char *expected; };
    // Mode 0 gives Vietnamese, 1 English, 2 both with Vietnamese first, 3 both with English first,
    // and NULL acts as 0. When one side is empty or NULL the separator goes too: mode 3 with no
    // Vietnamese gives "List", not "List/ ".
    const Case cases[] = {
        {0, QStringLiteral("Danh sách"), QStringLiteral("List"), true, "Danh sách"},
        {1, QStringLiteral("Danh sách"), QStringLiteral("List"), false, "List"},
        {2, QStringLiteral("Danh sách"), QStringLiteral("List"), true, "Danh sách/ List"},
        {3, QStringLiteral("Danh sách"), QStringLiteral("List"), false, "List/ Danh sách"},
        {3, QString(), QStringLiteral("List"), false, "List"},
        {2, QStringLiteral("Danh sách"), QVariant(), true, "Danh sách"},
        {QVariant(), QStringLiteral("Danh sách"), QStringLiteral("List"), true, "Danh sách"},
    };
    int i = 0;
    for (const Case &c : cases) {
        const QString code = QStringLiteral("R%1").arg(i++);
        report(code, c.mode);
        text(code, QStringLiteral("tieude"), c.vn, c.en);
        LoadNoidungBC(code);
        EXPECT_EQ(gTiengViet, c.vietFirst) << code.toStdString();
        EXPECT_EQ(GetNoidungBC(QStringLiteral("tieude")), QString::fromUtf8(c.expected)) << code.toStdString();
        // Keys are matched by exact case, and an unknown key gives an empty string.
        EXPECT_EQ(GetNoidungBC(QStringLiteral("TIEUDE")), QString());
    }
    // R6 was loaded just before with one text, so a count of 0 shows that loading an absent report
    // clears the earlier one.
    LoadNoidungBC(QStringLiteral("missing"));
    EXPECT_TRUE(gTiengViet);
    EXPECT_EQ(gSoNoidungBC, 0);
    EXPECT_EQ(GetTruongBaocao(QStringLiteral("R2"), QStringLiteral("Tieude")), QStringLiteral("Bảng điểm/ Transcript"));
    EXPECT_EQ(GetTruongBaocao(QStringLiteral("missing"), QStringLiteral("Tieude")), QString());
    // A mode outside 0 to 3 selects neither text.
    EXPECT_EQ(ChonNgonngu(7, QStringLiteral("a"), QStringLiteral("b")), QString());
}

// A report whose English title was never filled in prints its own in English.
TEST_P(ReportTexts, AnEmptyEnglishTitleIsTheReportsOwn)
{
    // A title of only spaces counts as empty, XYZ has no English default and so yields nothing,
    // and mode 0 never needs one.
    const struct {
        const char *code;
        int mode;
        QVariant en;
        const char *expected;
    } cases[] = {
        {"BTKHK", 1, QVariant(), "Summary of results"},
        {"BDSVQT", 1, QStringLiteral("  "), "Transcript of studies"},
        {"DSLOP", 3, QVariant(), "Student list/ Bảng điểm"},
        {"KQDKH", 2, QVariant(), "Bảng điểm/ Course registration results"},
        {"PLHDGD", 1, QStringLiteral("Annex"), "Annex"},
        {"PLHDGD", 0, QVariant(), "Bảng điểm"},
        {"XYZ", 1, QVariant(), ""},
    };
    for (const auto &c : cases) {
        const QString code = QLatin1String(c.code);
        // PLHDGD occurs twice, and its second insert would break the primary key without this
        // delete.
        testkit::seeded(conn(), QStringLiteral("DELETE FROM Baocao WHERE MaBC = ?"), {code});
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Baocao (MaBC, Ngonngu, Tieude, TieudeEN) VALUES (?, ?, ?, ?)"),
                    {code, c.mode, QStringLiteral("Bảng điểm"), c.en});
        EXPECT_EQ(GetTruongBaocao(code, QStringLiteral("Tieude")), QString::fromUtf8(c.expected)) << c.code << " " << c.mode;
    }
    // The title of a report that names its own English default keeps it.
    EXPECT_EQ(GetTieudeBaocao(QStringLiteral("XYZ"), QStringLiteral("Danh sách"), QStringLiteral("Exam list")), QStringLiteral("Exam list"));
    EXPECT_EQ(GetTieudeBaocao(QStringLiteral("BTKHK"), QStringLiteral("Bảng"), QString()), QStringLiteral("Summary of results"));
}

TEST_P(ReportTexts, RowHeights)
{
    report(QStringLiteral("H"), 0);
    text(QStringLiteral("H"), QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("y"), 315.5);
    text(QStringLiteral("H"), QStringLiteral("b"), QStringLiteral("x"), QStringLiteral("y"));
    LoadNoidungBC(QStringLiteral("H"));
    // 315.5 is exact in binary, so it survives the trip through the REAL column.
    EXPECT_FLOAT_EQ(GetChieucaoND(QStringLiteral("H"), QStringLiteral("a")), 315.5f);
    EXPECT_EQ(GetChieucaoND(QStringLiteral("H"), QStringLiteral("b")), 0.0f);
    EXPECT_EQ(GetChieucaoND(QStringLiteral("H"), QStringLiteral("none")), 0.0f);
}

CAD_DB_TEST(ReportTexts);

} // namespace
