// The report renderer as a user runs it: the sample designer written to PDF,
// PNG, HTML and xlsx from a workstation folder, read back with the usual tools.
#include "ReportFixture.h"

#include "shared/Ini.h"
#include "shared/modHethong.h"
#include "testkit/Guard.h"
#include "testkit/Tools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

using namespace reporttest;

namespace {

using testkit::ToolRun;

// Runs the built cadmostel-render program as a separate process against the fixture's database and
// reads its PDF, PNG, HTML and xlsx files back with independent readers. SetUp writes a
// workstation file into a temporary home folder and seeds a sample report, its users and enough
// rows for two pages. The tests then start the tool, mostly through render(), and judge it by exit
// code, error text and the files it leaves behind. The seeded texts and the expected ones in
// kTexts belong together, so a change to one usually needs a change to the other.
class RenderTool : public ReportDbTest {
protected:
    void SetUp() override
    {
        ReportDbTest::SetUp();
        // A fatal assertion or a skip in the base SetUp only returns from that function, so
        // without this check the seeding below would carry on without a usable connection.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The tool is started by path and not linked into this test, so a missing build is named
        // here, before a failed process start shows up as a less telling error.
        ASSERT_TRUE(QFile::exists(testkit::toolPath(QStringLiteral("cadmostel-render")))) << "build cadmostel-render first";
        ASSERT_TRUE(m_home.isValid());
        // The workstation file points at this test's database.
        testkit::writeWorkstation(m_home.path(), settings());

        auto &c = conn();
        // MAU holds the layout and the signers. The sample lists rows of this same Baocao table,
        // which is why the R01 to R55 entries added below turn up as lines of the printed report.
        addBaocao(c, QStringLiteral("MAU"),
                  {{QStringLiteral("TenBC"), QStringLiteral("Danh sách báo cáo")},
                   {QStringLiteral("Noiky"), QStringLiteral("Thành phố Hồ Chí Minh")},
                   {QStringLiteral("CVNguoikyLeft"), QStringLiteral("NGƯỜI LẬP BIỂU")},
                   {QStringLiteral("NguoikyLeft"), QStringLiteral("Trần Thị Bình")},
                   {QStringLiteral("CVNguoiky"), QStringLiteral("HIỆU TRƯỞNG")},
                   {QStringLiteral("Nguoiky"), QStringLiteral("Nguyễn Văn An")},
                   {QStringLiteral("RowHeight"), 360},
                   {QStringLiteral("HeaderHeight"), 500}});
        // Enough rows for a second page, and a name that looks like a formula.
        for (int i = 1; i <= 55; ++i)
            addBaocao(c, QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0')),
                      {{QStringLiteral("TenBC"), QStringLiteral("Bảng điểm học phần số %1").arg(i)}});
        // Written as a formula, this title would read back from the xlsx with another cell type.
        // The test wants the four characters as plain text.
        addBaocao(c, QStringLiteral("ZF"), {{QStringLiteral("TenBC"), QStringLiteral("=1+2")}});
        addText(c, QStringLiteral("MAU"), QStringLiteral("tieude"), QStringLiteral("DANH SÁCH BÁO CÁO"), QStringLiteral("LIST OF REPORTS"));
        addText(c, QStringLiteral("MAU"), QStringLiteral("stt"), QStringLiteral("Số TT"), QStringLiteral("No."));
        addText(c, QStringLiteral("MAU"), QStringLiteral("mabc"), QStringLiteral("Mã báo cáo"), QStringLiteral("Code"));
        addText(c, QStringLiteral("MAU"), QStringLiteral("tenbc"), QStringLiteral("Tên báo cáo"), QStringLiteral("Name"));
        // The column keys match the text keys above: stt, mabc and tenbc each have a heading text
        // and a width, and the key is also what the workstation file uses to override the width.
        addColumn(c, QStringLiteral("MAU"), QStringLiteral("stt"), 1, 800);
        addColumn(c, QStringLiteral("MAU"), QStringLiteral("mabc"), 2, 1600);
        addColumn(c, QStringLiteral("MAU"), QStringLiteral("tenbc"), 3, 6000);
        addFont(c, QStringLiteral("MAU"), QStringLiteral("TDBC1"), QStringLiteral("Times New Roman"), 15);
        testkit::seeded(c, QStringLiteral("INSERT INTO Users (MaUser, Name, Quantri) VALUES ('admin', 'Quản trị', 1), ('khach', 'Khách', 0)"));
        // Only admin gets the right to the sample. khach exists as a user but has no row here, so
        // its refusal comes from the missing right and not from an unknown login.
        testkit::seeded(c, QStringLiteral("INSERT INTO Rights (MaUser, MaND, Ok) VALUES ('admin', 'BC_MAU', 1)"));
        // The refusal test signs this teacher in as gv01, the Maso value, not by the MaGV key.
        testkit::seeded(c, QStringLiteral("INSERT INTO Giaovien (MaGV, Maso, Holot, Ten) VALUES ('CDM001', 'gv01', 'Lê', 'Hoa')"));
    }

    // Checks nothing itself and hands back exit code and both outputs, so the same call serves
    // runs that must succeed and runs that must fail. The extra arguments go after the fixed ones.
    ToolRun render(const QString &user, const QString &show, const QString &out, const QStringList &extra = {})
    {
        const QStringList args{QStringLiteral("--home"), m_home.path(), QStringLiteral("--user"), user,
                               QStringLiteral("--show"), show, QStringLiteral("--out"), out};
        return testkit::runTool(QStringLiteral("cadmostel-render"), args + extra);
    }
    QString outFile(const QString &name) const { return m_home.filePath(name); }

    // A failure comes back as a marker text with the program's error output instead of an
    // assertion. The caller's check for an expected text then fails and prints the cause; a check
    // that some text is absent would pass on the marker, so use this only with checks for
    // presence.
    static QString runText(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        // waitForFinished is also false when the program could not be started, so a missing tool
        // ends here too. After a timeout the QProcess destructor kills the process that is still
        // running.
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // googletest builds a new fixture for each test, so every test has its own home folder, and
    // the workstation file and rendered files in it go when the fixture is destroyed.
    QTemporaryDir m_home;
};

// These are UTF-8 bytes and must pass through QString::fromUtf8 before comparing. PDF and HTML are
// searched for them as substrings, but the xlsx check asks a QStringList, which matches whole
// cells only, so each entry has to be the full text of one cell.
const char *const kTexts[] = {"DANH SÁCH BÁO CÁO", "Thời gian in: Bảng A", "CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM",
                              "BỘ GIÁO DỤC VÀ ĐÀO TẠO", "Tên báo cáo", "Bảng điểm học phần số 7", "HIỆU TRƯỞNG",
                              "Nguyễn Văn An", "NGƯỜI LẬP BIỂU", "Trần Thị Bình"};

TEST_P(RenderTool, SampleInFourFormats)
{
    // The second kTexts entry comes from this argument and not from the database, so all four runs
    // must pass it. Only the extension of the output name differs between them.
    const QStringList tieude2{QStringLiteral("--arg"), QStringLiteral("Tieude2=Thời gian in: Bảng A")};

    const ToolRun pdf = render(QStringLiteral("admin"), QStringLiteral("ShowRptMau"), outFile(QStringLiteral("mau.pdf")), tieude2);
    ASSERT_EQ(pdf.exitCode, 0) << pdf.err.toStdString();
    const QString text = runText(QStringLiteral("pdftotext"), {outFile(QStringLiteral("mau.pdf")), QStringLiteral("-")});
    for (const char *t : kTexts)
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
    const QString info = runText(QStringLiteral("pdfinfo"), {outFile(QStringLiteral("mau.pdf"))});
    // The word boundary keeps 20 or 25 pages from passing as 2.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b")))) << info.toStdString();
    // A4 is 11906 by 16838 twentieths of a point, which is 595.3 by 841.9 points, so both 841 and
    // 842 are accepted.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts")))) << info.toStdString();
    // The heading row repeats on the second page.
    const QString page2 = runText(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("2"),
                                                               outFile(QStringLiteral("mau.pdf")), QStringLiteral("-")});
    EXPECT_TRUE(page2.contains(QStringLiteral("Tên báo cáo"))) << page2.toStdString();

    const ToolRun png = render(QStringLiteral("admin"), QStringLiteral("ShowRptMau"), outFile(QStringLiteral("mau.png")), tieude2);
    ASSERT_EQ(png.exitCode, 0) << png.err.toStdString();
    // A PNG holds one page: the first page keeps the requested name and the second gets _2 before
    // the extension.
    for (const QString &file : {outFile(QStringLiteral("mau.png")), outFile(QStringLiteral("mau_2.png"))}) {
        const QImage img(file);
        ASSERT_FALSE(img.isNull()) << file.toStdString();
        // A4 at 150 dpi, and the file says so.
        EXPECT_EQ(img.size(), QSize(1240, 1754));
        // Size in pixels over stored density gives the paper size in inches. 150 dpi is stored as
        // about 5906 dots per metre, times 0.0254 is 150.01, and 1240 / 150.01 = 8.266 against
        // 11906 / 1440 = 8.268, well inside the tolerance that the rounding to whole dots needs.
        EXPECT_NEAR(img.width() / (img.dotsPerMeterX() * 0.0254), 11906 / 1440.0, 0.01);
        EXPECT_NEAR(img.height() / (img.dotsPerMeterY() * 0.0254), 16838 / 1440.0, 0.01);
    }

    const ToolRun html = render(QStringLiteral("admin"), QStringLiteral("ShowRptMau"), outFile(QStringLiteral("mau.html")), tieude2);
    ASSERT_EQ(html.exitCode, 0) << html.err.toStdString();
    QFile hf(outFile(QStringLiteral("mau.html")));
    ASSERT_TRUE(hf.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(hf.readAll());
    for (const char *t : kTexts)
        EXPECT_TRUE(page.contains(QString::fromUtf8(t))) << t;
    EXPECT_EQ(page.count(QStringLiteral("class=\"p\"")), 2);
    EXPECT_FALSE(page.contains(QStringLiteral("TDBC1"))); // format keys never reach the output

    const ToolRun xlsx = render(QStringLiteral("admin"), QStringLiteral("ShowRptMau"), outFile(QStringLiteral("mau.xlsx")), tieude2);
    ASSERT_EQ(xlsx.exitCode, 0) << xlsx.err.toStdString();
    // Read back as a spreadsheet user would: typed numbers, one heading row
    // (the print titles), no empty spacer column.
    const QString script = QStringLiteral(
        "import json, sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
        "cells = [{'v': c.value if isinstance(c.value, (int, float)) else str(c.value), 't': c.data_type, 'bold': bool(c.font.b)}"
        " for row in ws.iter_rows() for c in row if c.value is not None]\n"
        "used = {c.column for row in ws.iter_rows() for c in row if c.value is not None}\n"
        "merged = {col for r in ws.merged_cells.ranges for col in range(r.min_col, r.max_col + 1)}\n"
        "empty = [k for k in range(1, ws.max_column + 1) if k not in used and k not in merged]\n"
        "print(json.dumps({'cells': cells, 'merged': len(ws.merged_cells.ranges), 'titles': str(ws.print_title_rows or ''),"
        " 'empty': empty}))\n");
    // With -c the first argument after the script is sys.argv[1], the workbook. json.dumps escapes
    // non-ASCII characters by default, so the Vietnamese texts survive whatever encoding Python
    // picks for its output.
    const QString json = runText(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, outFile(QStringLiteral("mau.xlsx"))});
    const QJsonObject book = QJsonDocument::fromJson(json.toUtf8()).object();
    // The failure marker of runText is not JSON, so it parses to an empty object and is printed
    // here.
    ASSERT_FALSE(book.isEmpty()) << json.toStdString();
    QStringList values;
    QList<int> numbers;
    for (const QJsonValue &v : book.value(QStringLiteral("cells")).toArray()) {
        const QJsonObject cell = v.toObject();
        if (cell.value(QStringLiteral("t")).toString() == QStringLiteral("n")) {
            numbers << cell.value(QStringLiteral("v")).toInt();
            continue;
        }
        values << cell.value(QStringLiteral("v")).toString();
        // openpyxl gives a formula the type f, so a title stored as a formula would fail here
        // before its text is looked for.
        EXPECT_EQ(cell.value(QStringLiteral("t")).toString(), QStringLiteral("s")) << cell.value(QStringLiteral("v")).toString().toStdString();
        if (cell.value(QStringLiteral("v")).toString() == QStringLiteral("Tên báo cáo")) {
            EXPECT_TRUE(cell.value(QStringLiteral("bold")).toBool());
        }
    }
    for (const char *t : kTexts)
        EXPECT_TRUE(values.contains(QString::fromUtf8(t))) << t;
    EXPECT_TRUE(values.contains(QStringLiteral("=1+2")));
    // The row numbers of both pages are numbers; the heading row is there once.
    EXPECT_TRUE(numbers.contains(1) && numbers.contains(2)) << json.toStdString();
    EXPECT_EQ(values.count(QStringLiteral("Tên báo cáo")), 1);
    EXPECT_FALSE(book.value(QStringLiteral("titles")).toString().isEmpty()) << json.toStdString();
    // The script leaves out columns covered by a merged range, so a column counts as empty only if
    // it has neither a value nor a share in a merge.
    EXPECT_TRUE(book.value(QStringLiteral("empty")).toArray().isEmpty()) << json.toStdString();
    EXPECT_GT(book.value(QStringLiteral("merged")).toInt(), 0); // the titles span the table
}

// The tool on a nearly full disk, as a user runs it (a stand-in disk under the
// program: the system takes part of a write, then refuses): the report is not
// written, the tool says the disk is full and fails, and the old file stays
// byte for byte; an export whose temporary folder is full says so in the
// program's words and keeps the target too.
TEST_P(RenderTool, ANearlyFullDiskLeavesTheOldFileAndSaysSo)
{
    // The output folder is kept apart from m_home because the shim limits one folder; the
    // workstation file must stay readable and writable as usual.
    QTemporaryDir out;
    const QByteArray old = QByteArray("<html>old list</html>").repeated(20000);
    for (const char *name : {"DSLop.html", "DSLop.pdf", "DSLop.png", "DSLop.xlsx"}) {
        const QString file = QDir(out.path()).filePath(QLatin1String(name));
        // A run without the shim proves that the format works and gives the size from which the
        // space limits are chosen.
        const ToolRun whole = render(QStringLiteral("admin"), QStringLiteral("ShowRptMau"), file);
        ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();
        const qint64 size = QFileInfo(file).size();
        for (const qint64 room : {qint64(4096), qint64(8 * 4096), size / 2}) {
            // A report that fits would simply succeed. With a size of 30000 bytes, the limits 4096
            // and 15000 are tried and 32768 is skipped.
            if (room >= size)
                continue;
            SCOPED_TRACE(std::string(name) + " room " + std::to_string(room));
            {
                // The old content is put back for every limit, since the full run above replaced
                // it. The inner block closes the file, so its bytes are on disk before the tool
                // starts.
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
            }
            const ToolRun run = testkit::runTool(
                QStringLiteral("cadmostel-render"),
                {QStringLiteral("--home"), m_home.path(), QStringLiteral("--user"), QStringLiteral("admin"), QStringLiteral("--show"),
                 QStringLiteral("ShowRptMau"), QStringLiteral("--out"), file},
                testkit::withDiskShim({out.path(), room, {}}));
            EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
            EXPECT_TRUE(run.err.contains(QStringLiteral("ổ đĩa đã đầy"))) << run.err.toStdString();
            EXPECT_FALSE(run.out.contains(QStringLiteral("trang →"))) << run.out.toStdString();
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // The comparison sits in EXPECT_TRUE, so a failure does not print two texts of 420,000
            // bytes (21 times 20000).
            EXPECT_TRUE(f.readAll() == old);
        }
    }
    // The spreadsheet library builds its file in the temporary folder first.
    QTemporaryDir temp;
    const QString file = QDir(out.path()).filePath(QStringLiteral("DSLop.xlsx"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
    }
    // Now the temporary folder has no room and the output folder is unlimited, so the failure can
    // only come from building the workbook. TMPDIR below is what sends the tool's temporary files
    // there.
    QProcessEnvironment env = testkit::withDiskShim({temp.path(), 0, {}});
    env.insert(QStringLiteral("TMPDIR"), temp.path());
    const ToolRun run = testkit::runTool(QStringLiteral("cadmostel-render"),
                                         {QStringLiteral("--home"), m_home.path(), QStringLiteral("--user"), QStringLiteral("admin"),
                                          QStringLiteral("--show"), QStringLiteral("ShowRptMau"), QStringLiteral("--out"), file},
                                         env);
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
    // The program's own words (the library's notes to the error output are no message of it).
    QString said;
    // Picks the program's own line out of the error output. If there is none, said stays empty and
    // the checks for its content fail.
    for (const QString &line : run.err.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Không ghi được tệp")))
            said = line;
    EXPECT_TRUE(said.contains(QStringLiteral("ổ đĩa đã đầy"))) << run.err.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("thư mục tạm ") + QDir::toNativeSeparators(temp.path()))) << run.err.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("zip"), Qt::CaseInsensitive)) << said.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll() == old);
}

TEST_P(RenderTool, WorkstationColumnWidths)
{
    // A width of 0 in this workstation's file leaves the column out here only.
    ASSERT_TRUE(IniFile(m_home.filePath(QStringLiteral("Cadmostel.ini"))).write(QStringLiteral("MAU"), QStringLiteral("stt"), QStringLiteral("0")));
    const ToolRun html = render(QStringLiteral("admin"), QStringLiteral("ShowRptMau"), outFile(QStringLiteral("w.html")));
    ASSERT_EQ(html.exitCode, 0) << html.err.toStdString();
    QFile f(outFile(QStringLiteral("w.html")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(f.readAll());
    EXPECT_FALSE(page.contains(QStringLiteral("Số TT")));
    // A neighbouring heading must still be there; an empty page would pass the check before it as
    // well.
    EXPECT_TRUE(page.contains(QStringLiteral("Mã báo cáo")));
}

TEST_P(RenderTool, RefusesWithoutRightOrRoutine)
{
    const ToolRun guest = render(QStringLiteral("khach"), QStringLiteral("ShowRptMau"), outFile(QStringLiteral("x.pdf")));
    EXPECT_EQ(guest.exitCode, 1);
    EXPECT_TRUE(guest.err.contains(QStringLiteral("không có quyền"))) << guest.err.toStdString();
    const ToolRun teacher = render(QStringLiteral("gv01"), QStringLiteral("ShowRptMau"), outFile(QStringLiteral("x.pdf")));
    EXPECT_EQ(teacher.exitCode, 1);
    const ToolRun stranger = render(QStringLiteral("nobody"), QStringLiteral("ShowRptMau"), outFile(QStringLiteral("x.pdf")));
    EXPECT_EQ(stranger.exitCode, 1);
    EXPECT_TRUE(stranger.err.contains(QStringLiteral("nobody"))) << stranger.err.toStdString();
    // One check covers the three refused users, as all of them were given the same output name.
    EXPECT_FALSE(QFile::exists(outFile(QStringLiteral("x.pdf"))));
    const ToolRun unknown = render(QStringLiteral("admin"), QStringLiteral("ShowRptNone"), outFile(QStringLiteral("x.pdf")));
    // Exit code 2 marks a routine the tool does not know, and the message names one it does. A
    // refused user or an unsupported file extension ends with 1.
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("ShowRptMau"))) << unknown.err.toStdString();
    const ToolRun format = render(QStringLiteral("admin"), QStringLiteral("ShowRptMau"), outFile(QStringLiteral("x.doc")));
    EXPECT_EQ(format.exitCode, 1);
}

CAD_DB_TEST(RenderTool);

} // namespace
