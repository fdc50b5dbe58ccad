// The generic grid print and the report settings as a user goes through them,
// checked on the files the tools write: the renderer prints a list window's
// grid to PDF (read back with pdftotext), the settings window changes the
// margins and a signer's title and the next print shows them, and the
// screenshot tool pictures both windows.
#include "GridFixture.h"

#include "reports/GridPrint.h"
#include "reports/ReportExtras.h"
#include "reports/ShowReport.h"
#include "reports/frmBaocaoSetup.h"
#include "reports/frmPrint.h"
#include "reports/frmReportDialogs.h"
#include "shared/controls/MessageBox.h"
#include "shared/modDeclares.h"
#include "testkit/Guard.h"
#include "testkit/Tools.h"

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace reporttest;

namespace {

using testkit::runTool;
using GridToolRun = testkit::ToolRun;

QString pdfText(const QString &file, bool boxes = false)
{
    return testkit::pdfText(file, {boxes ? QStringLiteral("-bbox") : QStringLiteral("-layout")});
}

// Left edge (points) of the first word of the PDF equal to the text.
double leftOf(const QString &bbox, const QString &word)
{
    const QRegularExpression re(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>%1</word>").arg(QRegularExpression::escape(word)));
    const auto m = re.match(bbox);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

class GridRender : public GridPrintTest {
protected:
    void SetUp() override
    {
        GridPrintTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(m_home.isValid());
        testkit::writeWorkstation(m_home.path(), settings());
        auto &c = conn();
        addBaocao(c, QStringLiteral("DSGRID"),
                  {{QStringLiteral("TenBC"), QStringLiteral("In danh sách từ lưới")},
                   {QStringLiteral("Tieude"), QStringLiteral("DANH SÁCH")},
                   {QStringLiteral("RowHeight"), 330},
                   {QStringLiteral("HeaderHeight"), 450},
                   {QStringLiteral("CVNguoiky"), QStringLiteral("TRƯỞNG PHÒNG ĐÀO TẠO")},
                   {QStringLiteral("Nguoiky"), QStringLiteral("Nguyễn Văn An")}});
        testkit::seeded(c, QStringLiteral("DELETE FROM KhoGiay"));
        testkit::seeded(c, QStringLiteral("INSERT INTO KhoGiay (MaKG, Khogiay) VALUES (9, 'A4')"));
        testkit::seeded(c, QStringLiteral("INSERT INTO Users (MaUser, Name, Quantri) VALUES ('admin', 'Quản trị', 1)"));
        testkit::seeded(c, QStringLiteral("INSERT INTO Rights (MaUser, MaND, Ok) VALUES ('admin', 'BC_DSGRID', 1), ('admin', 'HT_BC', 1)"));
        gMaUser = QStringLiteral("admin");
        gLaQuantri = true;
    }
    void TearDown() override
    {
        // Back to the run's own local file.
        gLocalDB.close();
        GridPrintTest::TearDown();
    }
    GridToolRun render(const QString &out, const QStringList &args = {})
    {
        QStringList all{QStringLiteral("--home"), m_home.path(), QStringLiteral("--user"), QStringLiteral("admin"),
                        QStringLiteral("--show"), QStringLiteral("ShowRptPrint"), QStringLiteral("--out"), out};
        for (const QString &a : args)
            all << QStringLiteral("--arg") << a;
        return runTool(QStringLiteral("cadmostel-render"), all);
    }
    // This process works on the workstation's own local file, as the program there would.
    void useWorkstationLocalFile()
    {
        gLocalDB.close();
        db::ConnectionSettings s;
        s.database = m_home.filePath(QStringLiteral("Cadmostel.local.db"));
        ASSERT_EQ(gLocalDB.open(s), QString());
        modGridPrint::localTables();
    }
    QString file(const QString &name) const { return m_home.filePath(name); }
    // A setting of the fixture list, kept as an earlier print left it.
    void keep(const QString &name, const QString &value)
    {
        testkit::seeded(conn(), QStringLiteral("INSERT INTO IniString (iSection, iName, iValue) VALUES ('demoDanhsach', ?, ?)"),
                        {name, value});
    }

    QTemporaryDir m_home;
};

TEST_P(GridRender, ListWindowGridToPdf)
{
    // Options kept for the fixture list earlier: the birth date not printed, a wider name.
    keep(QStringLiteral("ColShow05"), QStringLiteral("0"));
    keep(QStringLiteral("ColWidth03"), QStringLiteral("160"));
    const GridToolRun r = render(file(QStringLiteral("ds.pdf")),
                         {QStringLiteral("form=demoDanhsach"), QStringLiteral("hide=2,7"),
                          QStringLiteral("gTieude1=DANH SÁCH SINH VIÊN"), QStringLiteral("gTieude2=Năm học 2023 - 2024")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString text = pdfText(file(QStringLiteral("ds.pdf")));
    for (const char *t : {"DANH SÁCH SINH VIÊN", "Năm học 2023 - 2024", "HỌ VÀ TÊN", "Mã SV", "Lớp", "C21CNTT001",
                          "Nguyễn Văn", "CNTT K21B", "TRƯỞNG PHÒNG ĐÀO TẠO", "Nguyễn Văn An", "CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Ngày sinh")));
    EXPECT_FALSE(text.contains(QStringLiteral("C21CNTT002")));
    EXPECT_FALSE(text.contains(QStringLiteral("ghi chú")));
    // 22 rows numbered without gaps; the tick-box column prints x.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\b22\\s+C21CNTT024\\b"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\bC21CNTT005\\b.*\\bx\\b")))) << text.toStdString();

    // Without titles handed over, those kept for the window print.
    keep(QStringLiteral("Tieude1"), QStringLiteral("DANH SÁCH ĐÃ LƯU"));
    const GridToolRun saved = render(file(QStringLiteral("saved.pdf")), {QStringLiteral("form=demoDanhsach")});
    ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    EXPECT_TRUE(pdfText(file(QStringLiteral("saved.pdf"))).contains(QStringLiteral("DANH SÁCH ĐÃ LƯU")));

    const GridToolRun refused = render(file(QStringLiteral("none.pdf")), {QStringLiteral("form=frmNobody")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("none.pdf"))));
}

TEST_P(GridRender, OptionsWindowThenSettingsThenPrint)
{
    useWorkstationLocalFile();
    QStringList students;
    for (int i = 1; i <= 8; ++i)
        students << QStringLiteral("SV%1|Trần Thị|Mai|%2|K22").arg(i, 3, 10, QLatin1Char('0')).arg(i % 2);
    auto grid = classGrid(students);
    ColDefs cells;
    AddColDef(cells, QStringLiteral("Cộng danh sách: 8 sinh viên"), 7, 0);
    SaveDataAdd(cells);

    // A fee-style list hands an extra row under the table: the columns stay as the caller laid them.
    gGrid = grid.get();
    gThamso = QStringLiteral("frmDSSV");
    gTieude1 = QStringLiteral("danh sách ký nhận");
    report::setPreviewHost([](QWidget *w, const QString &, const QString &) { delete w; });
    {
        frmPrint w;
        EXPECT_FALSE(w.cmdAddRow->isEnabled());
        w.txtTieude2->setText(QStringLiteral("Đợt 1"));
        w.cmdOK_Click();
        ASSERT_TRUE(gDongY);
    }
    // The preview the window opened printed the extra row; it belonged to that print only.
    ASSERT_TRUE(gBaocao);
    EXPECT_TRUE(captionsOf(*gBaocao).contains(QStringLiteral("Cộng danh sách: 8 sinh viên")));
    // The titles the window hands to the report, as the program's report takes them.
    const QStringList titles{QStringLiteral("gTieude1=") + gTieude1, QStringLiteral("gTieude2=") + gTieude2};
    EXPECT_EQ(gTieude1, QStringLiteral("DANH SÁCH KÝ NHẬN"));
    const GridToolRun again = render(file(QStringLiteral("again.pdf")), titles);
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    const QString e = pdfText(file(QStringLiteral("again.pdf")));
    for (const char *t : {"DANH SÁCH KÝ NHẬN", "Đợt 1", "K22"})
        EXPECT_TRUE(e.contains(QString::fromUtf8(t))) << t << "\n" << e.toStdString();
    EXPECT_FALSE(e.contains(QStringLiteral("Cộng danh sách")));

    // With the extra row gone the user may add a blank column to sign in, and
    // leaves the class out.
    gGrid = grid.get();
    gThamso = QStringLiteral("frmDSSV");
    {
        frmPrint w;
        ASSERT_TRUE(w.cmdAddRow->isEnabled());
        w.cmdAddRow_Click();
        w.Grid->setCellText(8, 2, QStringLiteral("Ký nhận"));
        w.Grid->setCellText(8, 3, QStringLiteral("120"));
        w.Grid->setCellText(6, 7, QStringLiteral("0"));
        w.txtTieude2->setText(QStringLiteral("Đợt 1"));
        w.cmdOK_Click();
        ASSERT_TRUE(gDongY);
    }
    report::setPreviewHost({});
    const GridToolRun first = render(file(QStringLiteral("a.pdf")), titles);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const QString a = pdfText(file(QStringLiteral("a.pdf")));
    for (const char *t : {"DANH SÁCH KÝ NHẬN", "Đợt 1", "Ký nhận", "SV008", "TRƯỞNG PHÒNG ĐÀO TẠO"})
        EXPECT_TRUE(a.contains(QString::fromUtf8(t))) << t << "\n" << a.toStdString();
    EXPECT_FALSE(a.contains(QStringLiteral("K22")));
    EXPECT_FALSE(a.contains(QStringLiteral("Cộng danh sách")));
    const double before = leftOf(pdfText(file(QStringLiteral("a.pdf")), true), QStringLiteral("Ký"));
    ASSERT_GT(before, 0);

    // Page set-up of the print: a wider left margin and another signer.
    QStringList messages;
    controls::setMessageHandler([&](const controls::MessageRequest &m) {
        messages << m.text;
        return int(controls::AnsOK);
    });
    {
        frmBaocaoSetup setup(nullptr, QStringLiteral("DSGRID"));
        ASSERT_EQ(setup.currentCode(), QStringLiteral("DSGRID"));
        frmLegiay margins(setup.currentCode(), &setup);
        margins.txtTrai->setText(QStringLiteral("40"));
        margins.cmdOK_Click();
        setup.txtCv->setText(QStringLiteral("KT. HIỆU TRƯỞNG"));
        ASSERT_TRUE(setup.cmdLuu_Click()) << messages.join(QLatin1Char('\n')).toStdString();
    }
    controls::setMessageHandler({});
    const GridToolRun second = render(file(QStringLiteral("b.pdf")), titles);
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    const QString b = pdfText(file(QStringLiteral("b.pdf")));
    EXPECT_TRUE(b.contains(QStringLiteral("KT. HIỆU TRƯỞNG"))) << b.toStdString();
    EXPECT_FALSE(b.contains(QStringLiteral("TRƯỞNG PHÒNG ĐÀO TẠO")));
    // 30 mm more on the left moves the centred table 15 mm (42.5 points) right.
    EXPECT_NEAR(leftOf(pdfText(file(QStringLiteral("b.pdf")), true), QStringLiteral("Ký")) - before, 42.5, 1.5);
}

TEST_P(GridRender, WindowPictures)
{
    const struct {
        const char *window;
        QStringList args;
    } shots[] = {{"frmPrint", {QStringLiteral("form=demoDanhsach"), QStringLiteral("Tieude1=Danh sách sinh viên")}},
                 {"frmBaocaoSetup", {QStringLiteral("MaBC=DSGRID")}}};
    for (const auto &s : shots) {
        const QString out = file(QLatin1String(s.window) + QStringLiteral(".png"));
        QStringList args{QStringLiteral("--home"), m_home.path(), QStringLiteral("--user"), QStringLiteral("admin"),
                         QStringLiteral("--window"), QLatin1String(s.window), QStringLiteral("--out"), out};
        for (const QString &a : s.args)
            args << QStringLiteral("--arg") << a;
        const GridToolRun r = runTool(QStringLiteral("cadmostel-shot"), args);
        ASSERT_EQ(r.exitCode, 0) << s.window << r.err.toStdString();
        const QImage img(out);
        ASSERT_FALSE(img.isNull()) << s.window;
        EXPECT_GT(img.width(), 300);
        EXPECT_GT(img.height(), 300);
    }
}

CAD_DB_TEST(GridRender);

} // namespace
