// Report heading, signature block and font pass, checked on the report and on laid-out pages.
#include "ReportFixture.h"

#include "reports/Layout.h"
#include "reports/ReportBuilders.h"
#include "reports/ReportHeader.h"
#include "shared/modDeclares.h"
#include "testkit/Tools.h"

#include <QBuffer>
#include <QDate>
#include <QTemporaryDir>

using namespace reporttest;
using report::Label;

namespace {

// A print width of 10000 twips: custom paper 12000 wide, side margins 1000.
std::unique_ptr<report::Report> widthTenThousand()
{
    auto r = std::make_unique<report::Report>();
    report::PageSettings &ps = r->pageSettings;
    ps.paperSize = report::PageSettings::CustomPaper;
    ps.paperWidth = 12000;
    ps.paperHeight = 16838;
    // Half of the remaining 10000 twips is the 5000 that recurs in the expected positions as the
    // column width and as the left edge of the right column. Changing a side margin here shifts
    // nearly all of them.
    ps.leftMargin = ps.rightMargin = ps.topMargin = ps.bottomMargin = 1000;
    return r;
}

// Returns the first label whose caption matches exactly, letter case included, or nullptr when
// there is none, so callers assert on the pointer before using it. The section keeps ownership,
// and the pointer is good only while the report lives.
const Label *labelOf(const report::Section &s, const QString &caption)
{
    // The type test has to come first, because the static_cast to Label is unchecked and a section
    // also holds lines and images.
    for (int i = 0; i < s.count(); ++i)
        if (s.at(i)->type() == report::ControlType::Label && static_cast<const Label *>(s.at(i))->caption == caption)
            return static_cast<const Label *>(s.at(i));
    return nullptr;
}

// The order is left, top, width, height. The vectors are compared with exact float equality, which
// works because the expected positions are whole or half twips.
QVector<float> rectOf(const Label &l)
{
    return {l.left, l.top, l.width, l.height};
}

// The cast is unchecked, so the caller must already know that the control is a Line. The result
// holds two end points, not a position and a size as rectOf gives.
QVector<float> lineOf(const report::Control *c)
{
    const auto *l = static_cast<const report::Line *>(c);
    return {l->x1, l->y1, l->x2, l->y2};
}

// Two pieces of state outlive a single test: the global language flag, set before each test, and
// the logo setting, overwritten after each one.
class Heading : public ReportDbTest {
protected:
    void SetUp() override
    {
        ReportDbTest::SetUp();
        gTiengViet = true;
    }
    void TearDown() override
    {
        // HeaderPositionsWithAndWithoutLogo leaves this setting pointing at a file in a temporary
        // directory that is gone by now, or at a name it never created. Overwriting it keeps that
        // path out of the next test.
        testkit::setIni(QStringLiteral("COMPANY"), QStringLiteral("Logo"), QString());
        ReportDbTest::TearDown();
    }
};

// Builds the same heading with and without a logo and checks it twice: as controls in section
// coordinates, then as placed on a page, where the margins are added.
TEST_P(Heading, HeaderPositionsWithAndWithoutLogo)
{
    addBaocao(conn(), QStringLiteral("DS"));
    QTemporaryDir dir;
    // QTemporaryDir deletes its directory when it goes out of scope, so the logo exists only while
    // this test body runs.
    const QString logo = dir.filePath(QStringLiteral("logo.png"));
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(logo));

    // xl and a are the left edge and width of the unit column. A logo takes 700 twips from its
    // left side, yet 700 + 4300 and 0 + 5000 both end at 5000, where the motto column starts. The
    // rule is 1500 wide and centred under the column: 700 + 4300 / 2 = 2850 gives 2100 to 3600,
    // and 2500 gives 1750 to 3250.
    struct Case {
        bool logo;
        float xl, a, ruleFrom, ruleTo;
    };
    for (const Case &c : {Case{true, 700, 4300, 2100, 3600}, Case{false, 0, 5000, 1750, 3250}}) {
        testkit::setIni(QStringLiteral("COMPANY"), QStringLiteral("Logo"), c.logo ? logo : QStringLiteral("none.png"));
        auto r = widthTenThousand();
        float top = 200;
        // "No" for both the free text and the date leaves out the third row, so top moves by 670
        // only. HeaderLinesAndUnits covers the form with that row, which moves it by 1100.
        BuildRptHeader(*r, QStringLiteral("DS"), top, QStringLiteral("No"), QStringLiteral("No"),
                       QStringLiteral("ReportHeader"));
        EXPECT_FLOAT_EQ(top, 200 + 670);
        const report::Section &rh = r->reportHeader();
        const Label *upper = labelOf(rh, QStringLiteral("BỘ GIÁO DỤC VÀ ĐÀO TẠO"));
        const Label *lower = labelOf(rh, QStringLiteral("TRƯỜNG ĐẠI HỌC CADMOSTEL"));
        const Label *motto1 = labelOf(rh, QStringLiteral("CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM"));
        const Label *motto2 = labelOf(rh, QStringLiteral("Độc lập - Tự do - Hạnh phúc"));
        ASSERT_TRUE(upper && lower && motto1 && motto2);
        // Section coordinates count from the starting top: the first row lies at 200 + 100 and the
        // second at 200 + 400.
        EXPECT_EQ(rectOf(*upper), QVector<float>({c.xl, 300, c.a, 300}));
        EXPECT_EQ(rectOf(*lower), QVector<float>({c.xl, 600, c.a, 300}));
        EXPECT_EQ(rectOf(*motto1), QVector<float>({5000, 300, 5000, 300}));
        EXPECT_EQ(rectOf(*motto2), QVector<float>({5000, 600, 5000, 300}));
        EXPECT_TRUE(lower->bold);
        EXPECT_FALSE(upper->bold);
        EXPECT_EQ(upper->formatKey, QStringLiteral("DV_CQ"));
        QVector<QVector<float>> lines;
        for (int i = 0; i < rh.count(); ++i) {
            if (rh.at(i)->type() == report::ControlType::Line)
                lines << lineOf(rh.at(i));
            if (rh.at(i)->type() == report::ControlType::Image) {
                const auto *image = static_cast<const report::Image *>(rh.at(i));
                EXPECT_EQ(QVector<float>({image->left, image->top, image->width, image->height}),
                          QVector<float>({0, 200, 700, 700}));
                EXPECT_FALSE(image->picture.isNull());
            }
        }
        // The comparison depends on order, so the unit's rule must be added before the motto's.
        // Both lie at 870, the value returned in top. The motto's rule is 2600 wide around 7500,
        // the middle of the right column.
        EXPECT_EQ(lines, QVector<QVector<float>>({{c.ruleFrom, 870, c.ruleTo, 870}, {6200, 870, 8800, 870}}));

        // On the laid-out page the heading sits inside the margins.
        const QVector<report::Page> pages = report::Layout(*r).run();
        ASSERT_EQ(pages.size(), 1);
        const auto placed = report::findLabels(pages.at(0), QStringLiteral("CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM"));
        ASSERT_EQ(placed.size(), 1);
        // The report header band starts at the top margin, so the label's own 300 is added to
        // 1000. Its left edge moves by the side margin in the same way.
        EXPECT_EQ(placed.at(0).rect, QRectF(1000 + 5000, 1000 + 300, 5000, 300));
    }
}

// Checks the two unit lines first by themselves and then inside both kinds of heading. Rows QD and
// CT differ in DvCT, 1 against Null, and that changes which names fill the upper and lower lines.
TEST_P(Heading, HeaderLinesAndUnits)
{
    addBaocao(conn(), QStringLiteral("QD"), {{QStringLiteral("Dvtructhuoc"), QStringLiteral("Khoa Kinh tế")},
                                             {QStringLiteral("DvCT"), 1}});
    addBaocao(conn(), QStringLiteral("CT"), {{QStringLiteral("DvCT"), QVariant()}});
    QString upper, lower;
    GetDonviBaocao(QStringLiteral("QD"), upper, lower);
    EXPECT_EQ(upper, QStringLiteral("TRƯỜNG ĐẠI HỌC CADMOSTEL"));
    EXPECT_EQ(lower, QStringLiteral("Khoa Kinh tế"));
    GetDonviBaocao(QStringLiteral("CT"), upper, lower);
    EXPECT_EQ(upper, gDonviCT.toUpper());
    EXPECT_EQ(lower, QStringLiteral("BỘ GIÁO DỤC VÀ ĐÀO TẠO"));
    // Both strings still hold the names from the CT call, so this also shows that an unknown code
    // clears the outputs instead of leaving them untouched.
    GetDonviBaocao(QStringLiteral("NONE"), upper, lower);
    EXPECT_TRUE(upper.isEmpty() && lower.isEmpty());

    // The free text and the place-and-date line make a third row.
    auto r = widthTenThousand();
    float top = 0;
    BuildRptHeader(*r, QStringLiteral("QD"), top, QStringLiteral("Số: 12/QĐ"), QStringLiteral("05/01/2024"),
                   QStringLiteral("Detail"));
    // The third row starts at 800 and is 300 high, which gives 1100 from a top of 0.
    EXPECT_FLOAT_EQ(top, 1100);
    // GetDonviBaocao returned this name as stored, "Khoa Kinh tế". The heading puts it in
    // capitals, so the search must use the capital form.
    const Label *lowerLabel = labelOf(r->detail(), QStringLiteral("KHOA KINH TẾ"));
    ASSERT_NE(lowerLabel, nullptr);
    const Label *number = labelOf(r->detail(), QStringLiteral("Số: 12/QĐ"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(rectOf(*number), QVector<float>({0, 800, 5000, 300}));
    const Label *date = labelOf(r->detail(), QStringLiteral("Hà Nội, ngày 05 tháng 01 năm 2024"));
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(rectOf(*date), QVector<float>({5000, 800, 5000, 300}));
    EXPECT_TRUE(date->italic);
    EXPECT_EQ(date->formatKey, QStringLiteral("NGAKY"));

    // The short heading: one column centred on the page.
    auto s = widthTenThousand();
    top = 100;
    BuildRptHeaderDonvi(*s, QStringLiteral("QD"), top, QStringLiteral("ReportHeader"));
    EXPECT_FLOAT_EQ(top, 800);
    const Label *unit = labelOf(s->reportHeader(), QStringLiteral("KHOA KINH TẾ"));
    ASSERT_NE(unit, nullptr);
    // Centring gives (10000 - 5200) / 2 = 2400 for the left edge. The vertical position is the
    // starting 100 plus 400, while top itself moves on by 700.
    EXPECT_EQ(rectOf(*unit), QVector<float>({2400, 500, 5200, 400}));
}

// GetNoiNgayky turns a dd/MM/yyyy text into the place-and-date line, and GetNgayky chooses which
// date text a report starts from. The two are checked separately here.
TEST_P(Heading, PlaceAndDate)
{
    addBaocao(conn(), QStringLiteral("ND"));
    struct Case {
        bool vietnamese;
        const char *date;
        const char *expected;
    };
    // An empty date gives dots to fill in by hand. In Vietnamese the day keeps its leading zero,
    // but the month does so only in some cases: 01 stays "01" while 03 becomes "3". The English
    // form drops the zero from the day and writes the month as a word.
    const Case cases[] = {
        {true, "05/01/2024", "Hà Nội, ngày 05 tháng 01 năm 2024"},
        {true, "15/10/2024", "Hà Nội, ngày 15 tháng 10 năm 2024"},
        {true, "07/03/2024", "Hà Nội, ngày 07 tháng 3 năm 2024"},
        {true, "", "Hà Nội, ngày . . .  tháng . . .  năm  20 . . ."},
        {false, "05/01/2024", "Ha Noi, 5 January, 2024"},
        {false, "", "Ha Noi, . . . . . . . . . . . . . . . , 20 . . ."},
    };
    for (const Case &c : cases) {
        gTiengViet = c.vietnamese;
        EXPECT_EQ(GetNoiNgayky(QStringLiteral("ND"), QString::fromUtf8(c.date)), QString::fromUtf8(c.expected));
    }
    // The last case leaves the flag on English, and the checks below expect Vietnamese text.
    gTiengViet = true;
    // Without a place of signing the line starts with the date.
    EXPECT_EQ(GetNoiNgayky(QStringLiteral("NONE"), QStringLiteral("05/01/2024")), QStringLiteral("ngày 05 tháng 01 năm 2024"));
    // A place made only of spaces counts as no place, so the line must start with the date and
    // have no stray comma.
    addBaocao(conn(), QStringLiteral("BLANK"), {{QStringLiteral("Noiky"), QStringLiteral("  ")}});
    EXPECT_TRUE(GetNoiNgayky(QStringLiteral("BLANK"), QString()).startsWith(QStringLiteral("ngày . . .")));

    addBaocao(conn(), QStringLiteral("FIX"), {{QStringLiteral("SysDate"), 0},
                                              {QStringLiteral("Ngayky"), QDateTime(QDate(2024, 3, 15), QTime(0, 0))}});
    addBaocao(conn(), QStringLiteral("NODATE"), {{QStringLiteral("SysDate"), QVariant()}});
    // SysDate decides the source. ND gives today's date, FIX has 0 and gives its stored Ngayky,
    // and a Null SysDate gives an empty text, as does an unknown code.
    EXPECT_EQ(GetNgayky(QStringLiteral("ND")), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(GetNgayky(QStringLiteral("FIX")), QStringLiteral("15/03/2024"));
    EXPECT_EQ(GetNgayky(QStringLiteral("NODATE")), QString());
    EXPECT_EQ(GetNgayky(QStringLiteral("NONE")), QString());
}

// Checks one fully filled block row by row, then blocks with little or no data, where the labels
// must still be placed so that the space for signing remains.
TEST_P(Heading, SignatureBlock)
{
    QImage sign(60, 20, QImage::Format_RGB32);
    sign.fill(Qt::black);
    QByteArray png;
    // The buffer writes straight into png, so the array holds the complete encoded picture once
    // save returns. It is stored as the right signature below.
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    sign.save(&buf, "PNG");
    // Only the right signer has a title, and with Ngonngu 2 the Vietnamese and English titles are
    // joined into one label. The left signer has a name but no title and no picture.
    addBaocao(conn(), QStringLiteral("KY"), {{QStringLiteral("Ngonngu"), 2},
                                             {QStringLiteral("TL"), QStringLiteral("KT. HIỆU TRƯỞNG")},
                                             {QStringLiteral("CVNguoiky"), QStringLiteral("HIỆU TRƯỞNG")},
                                             {QStringLiteral("CVNguoikyEN"), QStringLiteral("RECTOR")},
                                             {QStringLiteral("Nguoiky"), QStringLiteral("Nguyễn Văn A")},
                                             {QStringLiteral("NguoikyLeft"), QStringLiteral("Trần Thị B")},
                                             {QStringLiteral("ChukyRight"), png}});
    addBaocao(conn(), QStringLiteral("EMPTY"));
    addBaocao(conn(), QStringLiteral("FIX"), {{QStringLiteral("SysDate"), 0},
                                              {QStringLiteral("Ngayky"), QDateTime(QDate(2024, 3, 15), QTime(0, 0))}});

    auto r = widthTenThousand();
    float top = 1000;
    BuildRptSignature(QStringLiteral("KY"), *r, top, QStringLiteral("05/01/2024"), QStringLiteral("ReportFooter"));
    // The terms are the date row, the TL row, the title with the room for signing, and the name
    // row. From 1000 they end at 3400, the bottom edge of the names placed at 3100.
    EXPECT_FLOAT_EQ(top, 1000 + 300 + 300 + 1500 + 300);
    const report::Section &rf = r->reportFooter();
    const Label *date = labelOf(rf, QStringLiteral("Hà Nội, ngày 05 tháng 01 năm 2024"));
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(rectOf(*date), QVector<float>({5000, 1000, 5000, 300}));
    EXPECT_EQ(date->fontName, QStringLiteral("Times New Roman"));
    const Label *tl = labelOf(rf, QStringLiteral("KT. HIỆU TRƯỞNG"));
    ASSERT_NE(tl, nullptr);
    EXPECT_EQ(rectOf(*tl), QVector<float>({5000, 1300, 5000, 300}));
    const Label *title = labelOf(rf, QStringLiteral("HIỆU TRƯỞNG/ RECTOR"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(rectOf(*title), QVector<float>({5000, 1600, 5000, 300}));
    EXPECT_EQ(title->formatKey, QStringLiteral("CVNKY"));
    const Label *name = labelOf(rf, QStringLiteral("Nguyễn Văn A"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(rectOf(*name), QVector<float>({5000, 3100, 5000, 300}));
    const Label *leftName = labelOf(rf, QStringLiteral("Trần Thị B"));
    ASSERT_NE(leftName, nullptr);
    EXPECT_EQ(rectOf(*leftName), QVector<float>({0, 3100, 5000, 300}));
    // The empty left title is still there; the left has no picture.
    const Label *emptyTitle = labelOf(rf, QString());
    ASSERT_NE(emptyTitle, nullptr);
    EXPECT_EQ(rectOf(*emptyTitle), QVector<float>({0, 1600, 5000, 300}));
    int images = 0;
    for (int i = 0; i < rf.count(); ++i)
        if (rf.at(i)->type() == report::ControlType::Image) {
            const auto *img = static_cast<const report::Image *>(rf.at(i));
            // The picture is centred in the right column: (5000 - 2805) / 2 = 1097.5, so its left
            // edge is 6097.5. Its top lies 500 below the title's.
            EXPECT_EQ(QVector<float>({img->left, img->top, img->width, img->height}),
                      QVector<float>({5000 + (5000 - 2805) / 2.0f, 2100, 2805, 1065}));
            // The control keeps the picture in its own pixels; the box of 2805 by 1065 twips only
            // says where it is drawn.
            EXPECT_EQ(img->picture.size(), QSize(60, 20));
            ++images;
        }
    EXPECT_EQ(images, 1);

    // Empty signers: titles and names still placed; 1800 twips, plus 300 for the date line.
    struct Case {
        const char *code;
        const char *date;
        float moved;
        const char *dateLine;
    };
    // The 1800 is 1500 for the title and signing room plus 300 for the name. These rows have no TL
    // line, which is why they move 300 less than KY did with a date. A null dateLine means that no
    // date label is expected.
    const Case cases[] = {
        {"EMPTY", "01/02/2024", 2100, "Hà Nội, ngày 01 tháng 02 năm 2024"},
        {"EMPTY", "No", 1800, nullptr},
        // The caller's "No" and the caller's date hold over the stored signing date.
        {"FIX", "No", 1800, nullptr},
        {"FIX", "01/02/2024", 2100, "Hà Nội, ngày 01 tháng 02 năm 2024"},
        {"NONE", "No", 1800, nullptr},
    };
    for (const Case &c : cases) {
        auto s = widthTenThousand();
        float t = 0;
        BuildRptSignature(QLatin1String(c.code), *s, t, QLatin1String(c.date), QStringLiteral("Detail"));
        EXPECT_FLOAT_EQ(t, c.moved) << c.code << " " << c.date;
        if (c.dateLine) {
            EXPECT_NE(labelOf(s->detail(), QString::fromUtf8(c.dateLine)), nullptr) << c.code;
        }
        // Two titles and two names make the four controls, even for a code that has no row. The
        // exact count also shows that no empty TL label or image is added.
        EXPECT_EQ(s->detail().count(), 4 + (c.dateLine ? 1 : 0)) << c.code;
    }
}

// Runs SetupRptHeader with the same font rows under two codes, one in use and one switched off by
// Use 0, so each difference in the result comes from that switch.
TEST_P(Heading, FontPass)
{
    addBaocao(conn(), QStringLiteral("F"));
    addBaocao(conn(), QStringLiteral("OFF"), {{QStringLiteral("Use"), 0}});
    for (const char *code : {"F", "OFF"}) {
        // The three sizes stand for three outcomes: 16 is applied, 0 hides the control, and Null
        // changes the font name but not the size.
        addFont(conn(), QLatin1String(code), QStringLiteral("TDBC1"), QStringLiteral("Times New Roman"), 16);
        addFont(conn(), QLatin1String(code), QStringLiteral("NDTAB"), QStringLiteral("Arial"), 0);
        addFont(conn(), QLatin1String(code), QStringLiteral("NDKHAC"), QStringLiteral("Tahoma"), QVariant());
    }
    for (const char *code : {"F", "OFF"}) {
        const bool on = QLatin1String(code) == QLatin1String("F");
        report::Report r;
        r.addGroup();
        // The name selects labels that get a fixed caption, and the key selects the font row, so
        // each label below tests one of the two routes.
        auto named = [&](report::Section &s, const char *name, const char *key) {
            Label *l = s.addLabel();
            l->name = QLatin1String(name);
            l->formatKey = QLatin1String(key);
            l->width = l->height = 100;
            return l;
        };
        Label *donvi = named(r.reportHeader(), "lblDonvi", "");
        Label *vietnam = named(r.detail(), "lblVietNam", "");
        Label *title = named(r.reportHeader(), "lblTieude1", "TDBC1");
        Label *cell = named(r.detail(), "cell", "NDTAB");
        Label *other = named(r.reportFooter(), "note", "NDKHAC");
        Label *footer = named(r.pageFooter(), "page", "TDBC1");
        Label *group = named(r.groupHeader(0), "group", "NDTAB");
        SetupRptHeader(r, QLatin1String(code));
        // These captions are filled in for both codes. Use 0 stops only the font changes, not the
        // texts.
        EXPECT_EQ(donvi->caption, QStringLiteral("TRƯỜNG ĐẠI HỌC CADMOSTEL"));
        EXPECT_EQ(vietnam->caption, QStringLiteral("CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM"));
        EXPECT_EQ(title->fontName, on ? QStringLiteral("Times New Roman") : QStringLiteral("Arial")) << code;
        EXPECT_FLOAT_EQ(title->fontSize, on ? 16 : 10);
        // The size of 0 in the NDTAB row hides the cell, but only when the code is in use.
        EXPECT_EQ(cell->visible, !on);
        EXPECT_EQ(other->fontName, on ? QStringLiteral("Tahoma") : QStringLiteral("Arial"));
        EXPECT_FLOAT_EQ(other->fontSize, 10); // a Null size keeps the designed size
        EXPECT_TRUE(other->visible);
        // Page footers and group sections are not part of the pass.
        EXPECT_EQ(footer->fontName, QStringLiteral("Arial"));
        EXPECT_TRUE(group->visible);
        // The keys must survive until the font pass has read them, so clearing comes last. Unlike
        // that pass, it also reaches page footers and group sections.
        ClearHyperlinks(r);
        for (report::Section *s : r.sections())
            for (int i = 0; i < s->count(); ++i)
                EXPECT_TRUE(s->at(i)->formatKey.isEmpty());
    }
}

CAD_DB_TEST(Heading);

} // namespace
