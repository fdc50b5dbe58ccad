// Extra print rows and the course note of the summary tables.
#include "ReportFixture.h"

#include "reports/ReportExtras.h"
#include "reports/ReportText.h"
#include "shared/modDeclares.h"
#include "testkit/Guard.h"
#include "testkit/Tools.h"

#include <QTemporaryDir>

using namespace reporttest;

namespace {

// Checks two report helpers: the numbered course note that AddGhichuBangdiem puts in a report
// footer, and the rows that AddColDef and SaveDataAdd store in DataAdd. SetUp seeds six courses
// and the note's title in both languages, then loads the report's texts. The note tests build a
// fresh report per call and compare its footer labels as strings; the row test works on a
// temporary local database. Language and ini options outlive a test, so SetUp sets the first and
// TearDown resets the second.
class Extras : public ReportDbTest {
protected:
    void SetUp() override
    {
        ReportDbTest::SetUp();
        // A fatal failure or skip in the base SetUp only returns from that function, so it has to
        // be checked here before conn() is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Set for each test because CourseNote switches to English before it ends.
        gTiengViet = true;
        const struct {
            const char *code, *shortName, *name, *shortEN, *nameEN;
        } courses[] = {{"0001", "CTDL", "Cấu trúc dữ liệu", "DS", "Data structures"},
                       {"0002", "GT1", "Giải tích 1", "CAL1", "Calculus 1"},
                       {"0003", "TRR", "Toán rời rạc", "DM", "Discrete mathematics"},
                       {"0004", "VL", "Vật lý", "PHY", "Physics"},
                       {"0005", "HH", "Hóa học", "CHE", "Chemistry"},
                       {"0006", "SH", "Sinh học", "BIO", "Biology"}};
        for (const auto &c : courses)
            testkit::seeded(conn(), QStringLiteral("INSERT INTO Hocphan (MaHP, Viettat, Hocphan, ViettatEN, HocphanEN) VALUES (?, ?, ?, ?, ?)"),
                        {QString::fromUtf8(c.code), QString::fromUtf8(c.shortName), QString::fromUtf8(c.name),
                         QString::fromUtf8(c.shortEN), QString::fromUtf8(c.nameEN)});
        addBaocao(conn(), QStringLiteral("BTKHK"));
        addText(conn(), QStringLiteral("BTKHK"), QStringLiteral("ghichu"), QStringLiteral("Ghi chú"), QStringLiteral("Notes"));
        // Comes after the inserts so that the report and its ghichu text are already in the
        // database.
        LoadNoidungBC(QStringLiteral("BTKHK"));
    }
    void TearDown() override
    {
        // CourseNote first expects no note without writing this option itself, so a 1 left by an
        // earlier run would fail it.
        testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("ShowGhichuBangdiem"), QStringLiteral("0"));
        testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("SocotGhichuBangdiem"), QStringLiteral("4"));
        ReportDbTest::TearDown();
    }
    // Labels of the report footer as "caption@left,top,width".
    static QStringList note(const report::Report &r)
    {
        QStringList out;
        const report::Section &s = r.reportFooter();
        for (int i = 0; i < s.count(); ++i) {
            // The rule above the note is a Line, so it is left out here and checked separately.
            if (s.at(i)->type() != report::ControlType::Label)
                continue;
            const auto *l = static_cast<const report::Label *>(s.at(i));
            // Only the width is rounded: a third of 10000 shows as 3333 in the width but as
            // 3333.33 in the left edge.
            out << QStringLiteral("%1@%2,%3,%4").arg(l->caption).arg(l->left).arg(l->top).arg(qRound(l->width));
        }
        return out;
    }
    static std::unique_ptr<report::Report> report()
    {
        auto r = std::make_unique<report::Report>();
        r->pageSettings.paperSize = report::PageSettings::CustomPaper;
        // 12000 less two margins of 1000 leaves a print width of 10000, which the expected
        // positions divide.
        r->pageSettings.paperWidth = 12000;
        r->pageSettings.leftMargin = r->pageSettings.rightMargin = 1000;
        return r;
    }
};

TEST_P(Extras, CourseNote)
{
    auto none = report();
    AddGhichuBangdiem(*none, QStringLiteral("BTKHK"), QStringLiteral("'','0001'"), 500);
    EXPECT_EQ(none->reportFooter().count(), 0); // the workstation does not ask for the note

    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("ShowGhichuBangdiem"), QStringLiteral("1"));
    struct Case {
        const char *columns;
        const char *list;
        QStringList expected;
    };
    // Columns are the smaller of the option and the number of courses: three courses give 10000 /
    // 3, six give four of 2500 with the fifth starting a new row. Rows step by 270, from 500 to
    // 770 to 1040. The leading '' adds no entry; with no course at all the title still prints,
    // 2500 wide. An unknown code keeps its number with blank names, and an option of 0 acts as one
    // column.
    const Case cases[] = {
        {"4", "'','0001','0002','0003'",
         {"Ghi chú:@0,500,3333", "(1) CTDL: Cấu trúc dữ liệu@0,770,3333", "(2) GT1: Giải tích 1@3333.33,770,3333",
          "(3) TRR: Toán rời rạc@6666.67,770,3333"}},
        {"4", "'','0001','0002','0003','0004','0005','0006'",
         {"Ghi chú:@0,500,2500", "(1) CTDL: Cấu trúc dữ liệu@0,770,2500", "(2) GT1: Giải tích 1@2500,770,2500",
          "(3) TRR: Toán rời rạc@5000,770,2500", "(4) VL: Vật lý@7500,770,2500", "(5) HH: Hóa học@0,1040,2500",
          "(6) SH: Sinh học@2500,1040,2500"}},
        {"4", "''", {"Ghi chú:@0,500,2500"}},
        {"4", "'','9999'", {"Ghi chú:@0,500,10000", "(1) : @0,770,10000"}},
        {"0", "'','0001','0002'", {"Ghi chú:@0,500,10000", "(1) CTDL: Cấu trúc dữ liệu@0,770,10000",
                                   "(2) GT1: Giải tích 1@0,1040,10000"}},
    };
    for (const Case &c : cases) {
        testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("SocotGhichuBangdiem"), QLatin1String(c.columns));
        auto r = report();
        AddGhichuBangdiem(*r, QStringLiteral("BTKHK"), QLatin1String(c.list), 500);
        EXPECT_EQ(note(*r), c.expected) << c.list;
        // Stops the test before the cast below could treat another control type as a Line.
        ASSERT_EQ(r->reportFooter().at(0)->type(), report::ControlType::Line);
        const auto *rule = static_cast<const report::Line *>(r->reportFooter().at(0));
        EXPECT_EQ(QVector<float>({rule->x1, rule->y1, rule->x2, rule->y2}), QVector<float>({0, 500, 10000, 500}));
    }

    // English names, and the font of the report's GHICHU style.
    addFont(conn(), QStringLiteral("BTKHK"), QStringLiteral("GHICHU"), QStringLiteral("Times New Roman"), 11);
    // The last case left this option at 0.
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("SocotGhichuBangdiem"), QStringLiteral("4"));
    gTiengViet = false;
    auto r = report();
    AddGhichuBangdiem(*r, QStringLiteral("BTKHK"), QStringLiteral("'','0002'"), 0);
    // Index 0 is the rule and 1 the title, so the first course is at 2.
    const auto *l = static_cast<const report::Label *>(r->reportFooter().at(2));
    EXPECT_EQ(l->caption, QStringLiteral("(1) CAL1: Calculus 1"));
    EXPECT_EQ(l->fontName, QStringLiteral("Times New Roman"));
    EXPECT_FLOAT_EQ(l->fontSize, 11);
    EXPECT_FALSE(l->wordWrap);
}

TEST_P(Extras, ExtraRowsAreAppended)
{
    QTemporaryDir dir;
    db::ConnectionSettings local;
    local.database = dir.filePath(QStringLiteral("local.db"));
    // open returns an error text, empty on success. The new file holds no earlier rows, so TT can
    // be expected to start at 1.
    ASSERT_EQ(gLocalDB.open(local), QString());
    ColDefs cells;
    AddColDef(cells, QStringLiteral("Tổng cộng : "), 3, 2);
    AddColDef(cells, QStringLiteral("1,500,000"), 1, 1);
    AddColDef(cells, QString(), 1, 0);
    SaveDataAdd(cells);
    // SaveDataAdd empties the list, so the same variable can collect the next row.
    EXPECT_TRUE(cells.isEmpty());
    AddColDef(cells, QStringLiteral("Hết"), 5, 0);
    SaveDataAdd(cells);
    db::Recordset rs = gLocalDB.query(QStringLiteral("SELECT * FROM DataAdd ORDER BY TT"));
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.value(QStringLiteral("TT")).toInt(), 1);
    // CntCol counts cells, not the columns they span: three cells, the blank one included, cover 3
    // + 1 + 1 = 5 columns.
    EXPECT_EQ(rs.value(QStringLiteral("CntCol")).toInt(), 3);
    EXPECT_EQ(rs.value(QStringLiteral("Fld1")).toString(), QStringLiteral("Tổng cộng : "));
    EXPECT_EQ(rs.value(QStringLiteral("Col1")).toInt(), 3);
    EXPECT_EQ(rs.value(QStringLiteral("Align1")).toInt(), 2);
    EXPECT_EQ(rs.value(QStringLiteral("Fld2")).toString(), QStringLiteral("1,500,000"));
    rs.MoveNext();
    // The second save adds a row after the first instead of replacing it.
    EXPECT_EQ(rs.value(QStringLiteral("TT")).toInt(), 2);
    EXPECT_EQ(rs.value(QStringLiteral("CntCol")).toInt(), 1);
    EXPECT_EQ(rs.value(QStringLiteral("Fld1")).toString(), QStringLiteral("Hết"));
    gLocalDB.close();
}

CAD_DB_TEST(Extras);

} // namespace
