// Every report of the program, as cadmostel-render --all prints it with the
// samples each show-routine registers, on a small generated institution in
// Vietnamese and in English: the layout audit finds nothing, a reader-side
// check of the PDFs finds nothing, and the reports that used to lose text
// read back with pdftotext -bbox with every word inside the printable area
// and their longest values whole.
#include "reports/PaperSizes.h"
#include "reports/ReportText.h"
#include "shared/db/Connection.h"
#include "shared/db/Recordset.h"
#include "testkit/Tools.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <future>
#include <iterator>
#include <vector>

namespace render_all_test {

// A generated institution, its reports printed by cadmostel-render --all in
// each language.
struct Generated {
    QTemporaryDir dir;
    QString error;
    QHash<QString, testkit::ToolRun> runs; // by language
};

// The small institution most checks read, and a larger one of another seed
// (its room exam lists hold 20 students).
struct Institution {
    const char *seed, *students;
    bool pdfs;
};
const Institution kInstitutions[] = {{"1", "300", true}, {"3", "600", false}};

Generated &generated(int institution = 0)
{
    static Generated g[std::size(kInstitutions)];
    return g[institution];
}

QString home(int institution = 0)
{
    return generated(institution).dir.filePath(QStringLiteral("home"));
}

QString pdfFolder(const QString &language)
{
    return generated().dir.filePath(language);
}

struct Word {
    QString text;
    double x0, y0, x1, y1;
};
struct PdfPage {
    double width = 0, height = 0;
    QVector<Word> words;
};

// The pages and words of pdftotext -bbox, in its reading order.
QVector<PdfPage> wordsOf(const QString &file)
{
    QVector<PdfPage> pages;
    const QString xml = testkit::pdfText(file, {QStringLiteral("-bbox")});
    static const QRegularExpression page(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.-]+)\" yMin=\"([\\d.-]+)\" xMax=\"([\\d.-]+)\" yMax=\"([\\d.-]+)\">([^<]*)</word>"));
    for (const QString &part : xml.split(QStringLiteral("</page>"))) {
        const QRegularExpressionMatch p = page.match(part);
        if (!p.hasMatch())
            continue;
        PdfPage pg;
        pg.width = p.captured(1).toDouble();
        pg.height = p.captured(2).toDouble();
        for (auto it = word.globalMatch(part); it.hasNext();) {
            const QRegularExpressionMatch w = it.next();
            QString text = w.captured(5);
            text.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                .replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&quot;"), QStringLiteral("\""));
            pg.words.append({text, w.captured(1).toDouble(), w.captured(2).toDouble(), w.captured(3).toDouble(),
                             w.captured(4).toDouble()});
        }
        pages.append(pg);
    }
    return pages;
}

// True when the words of value print whole and in order, close to each other
// (a wrapped cell reads on over its next lines).
bool printedWhole(const QVector<PdfPage> &pages, const QString &value)
{
    const QStringList tokens = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const PdfPage &p : pages)
        for (int i = 0; i < p.words.size(); ++i) {
            if (p.words.at(i).text != tokens.first())
                continue;
            int at = i, k = 1;
            for (int j = i + 1; j < p.words.size() && j <= at + 40 && k < tokens.size(); ++j)
                if (p.words.at(j).text == tokens.at(k)) {
                    at = j;
                    ++k;
                }
            if (k == tokens.size())
                return true;
        }
    return false;
}

class RenderAll : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        for (int i = 0; i < int(std::size(kInstitutions)); ++i) {
            Generated &g = generated(i);
            if (!g.runs.isEmpty() || !g.error.isEmpty())
                continue;
            const Institution &in = kInstitutions[i];
            const testkit::ToolRun gen = testkit::runTool(
                QStringLiteral("cadmostel-gen"), {QStringLiteral("--home"), home(i), QStringLiteral("--students"), QLatin1String(in.students),
                                                  QStringLiteral("--seed"), QLatin1String(in.seed), QStringLiteral("--quiet")});
            if (gen.exitCode != 0) {
                g.error = QStringLiteral("cadmostel-gen: ") + gen.err;
                continue;
            }
            for (const QString &language : {QStringLiteral("vi"), QStringLiteral("en")}) {
                QStringList args{QStringLiteral("--home"), home(i), QStringLiteral("--user"), QStringLiteral("admin"),
                                 QStringLiteral("--all"), QStringLiteral("--lang"), language};
                if (in.pdfs)
                    args << QStringLiteral("--out") << g.dir.filePath(language);
                g.runs.insert(language, testkit::runTool(QStringLiteral("cadmostel-render"), args, 600000));
            }
        }
    }

    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(testkit::toolPath(QStringLiteral("cadmostel-render")))) << "build cadmostel-render first";
        for (int i = 0; i < int(std::size(kInstitutions)); ++i)
            ASSERT_TRUE(generated(i).error.isEmpty()) << generated(i).error.toStdString();
        db::ConnectionSettings s;
        s.database = QDir(home()).filePath(QStringLiteral("Cadmostel.db"));
        ASSERT_EQ(m_db.open(s), "");
    }

    QString pick(const QString &sql, const db::Params &params = {}) { return m_db.scalar(sql, params).toString(); }

    // The printable area of a report's paper in points, from its settings row.
    QRectF printable(const QString &maBC, const PdfPage &page)
    {
        const db::Recordset rs =
            m_db.query(QStringLiteral("SELECT Letrai, Lephai, Letren, Leduoi FROM Baocao WHERE MaBC = ?"), {maBC});
        EXPECT_FALSE(rs.isEmpty()) << maBC.toStdString();
        const auto pt = [&](int column) { return rs.isEmpty() ? 0.0 : rs.at(0, column).toDouble() * report::kTwipsPerMm / 20; };
        return QRectF(QPointF(pt(0), pt(2)), QPointF(page.width - pt(1), page.height - pt(3)));
    }

    db::Connection m_db;
};

// The PDF of a routine's sample by its label, as --all numbered it.
QString sampleFile(const QString &language, const QString &routine, const QString &label)
{
    int n = 0;
    for (const QString &line : generated().runs.value(language).out.split(QLatin1Char('\n'))) {
        if (!line.startsWith(routine + QStringLiteral(" [")))
            continue;
        ++n;
        if (line.startsWith(routine + QStringLiteral(" [") + label + QLatin1Char(']')))
            return QDir(pdfFolder(language)).filePath(QStringLiteral("%1-%2.pdf").arg(routine).arg(n));
    }
    return {};
}

// The text of each page of a PDF.
QStringList pageTexts(const QString &file)
{
    QStringList pages = testkit::pdfText(file, {QStringLiteral("-layout")}).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

TEST_F(RenderAll, EveryReportInBothLanguagesPrintsWithoutALayoutFault)
{
    for (int i = 0; i < int(std::size(kInstitutions)); ++i)
        for (const QString &language : {QStringLiteral("vi"), QStringLiteral("en")}) {
            const testkit::ToolRun &run = generated(i).runs.value(language);
            SCOPED_TRACE(QStringLiteral("seed %1, %2 students, %3").arg(QLatin1String(kInstitutions[i].seed),
                                                                        QLatin1String(kInstitutions[i].students), language).toStdString());
            EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
            // One line per report, then the count of everything.
            EXPECT_TRUE(run.out.contains(QRegularExpression(QStringLiteral("\\d+ reports, \\d+ pages, 0 layout faults, 0 errors, "
                                                                           "0 routines without samples"))))
                << run.out.toStdString();
            EXPECT_GT(run.out.count(QStringLiteral("layout: 0 faults")), 40) << run.out.toStdString();
        }
}

// The same reports read back from their PDFs as a reader does (the check
// that does not rely on the layout's own account): nothing found in either
// language, nor between an English report and its Vietnamese.
TEST_F(RenderAll, AReaderFindsNothingWrongOnThePrintedPages)
{
    const testkit::ToolRun check = testkit::runTool(QStringLiteral("cadmostel-readcheck"),
                                                    {QStringLiteral("--verbose"), pdfFolder(QStringLiteral("vi")), pdfFolder(QStringLiteral("en"))},
                                                    600000);
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    EXPECT_TRUE(check.out.contains(QRegularExpression(QStringLiteral("readcheck: [1-9]\\d+ reports, \\d+ pages, 0 findings"))))
        << check.out.toStdString();
}

TEST_F(RenderAll, EveryReportPrintsOnItsStoredPaperUnlessTheAuditSaysWhyItTurnedIt)
{
    // The stored orientation of each report code; the seeds store the same
    // rows in every institution.
    QHash<QString, bool> storedTurned;
    m_db.forEach(QStringLiteral("SELECT MaBC, Horizontal FROM Baocao"), {},
                 [&](const QSqlQuery &q) { storedTurned.insert(q.value(0).toString().toUpper(), q.value(1).toInt() != 0); });
    // The paper is read on every page: a report whose pages are not all on one paper says so.
    static const QRegularExpression line(
        QStringLiteral("^(\\S+ \\[[^\\]]*\\]): \\d+ pages, (\\S*) (upright|turned|upright and turned \\([^)]*\\)), layout: .*$"),
        QRegularExpression::MultilineOption);
    for (int i = 0; i < int(std::size(kInstitutions)); ++i)
        for (const QString &language : {QStringLiteral("vi"), QStringLiteral("en")}) {
            int held = 0;
            for (auto it = line.globalMatch(generated(i).runs.value(language).out); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const QString code = m.captured(2).toUpper();
                SCOPED_TRACE((m.captured(1) + QLatin1Char(' ') + code + QLatin1Char(' ') + language).toStdString());
                ASSERT_TRUE(storedTurned.contains(code)) << "a report without its settings row";
                EXPECT_FALSE(m.captured(3).startsWith(QStringLiteral("upright and turned")));
                const bool printedTurned = m.captured(3) == QLatin1String("turned");
                if (m.captured(0).contains(QStringLiteral("paper turned: "))) {
                    // Only an upright page is turned, and only for a table it cannot print whole.
                    EXPECT_FALSE(storedTurned.value(code));
                    EXPECT_TRUE(printedTurned);
                } else {
                    EXPECT_EQ(printedTurned, storedTurned.value(code));
                    ++held;
                }
            }
            EXPECT_GT(held, 100);
        }
}

// The pages and paper of each sample of a run, by its routine and label.
struct Printed {
    int pages = 0;
    bool turned = false;
};
QHash<QString, Printed> printedOf(const QString &run)
{
    static const QRegularExpression line(QStringLiteral("^(\\S+ \\[[^\\]]*\\]): (\\d+) pages, \\S* (upright|turned)"),
                                         QRegularExpression::MultilineOption);
    QHash<QString, Printed> out;
    for (auto it = line.globalMatch(run); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out.insert(m.captured(1), {m.captured(2).toInt(), m.captured(3) == QLatin1String("turned")});
    }
    return out;
}

TEST_F(RenderAll, AFullExamRoomPrintsOnOneSheetAndEnglishTranscriptsAndSummariesOnThePaperAndSheetsOfTheirVietnamese)
{
    for (int i = 0; i < int(std::size(kInstitutions)); ++i) {
        const QHash<QString, Printed> vi = printedOf(generated(i).runs.value(QStringLiteral("vi")).out),
                                      en = printedOf(generated(i).runs.value(QStringLiteral("en")).out);
        SCOPED_TRACE(QStringLiteral("seed %1").arg(QLatin1String(kInstitutions[i].seed)).toStdString());
        // The room of the longest name: a full room of up to 40 is one page, in either language.
        const QString room = QStringLiteral("ShowRptDSThiPhong [long names]");
        ASSERT_TRUE(vi.contains(room) && en.contains(room));
        EXPECT_EQ(vi.value(room).pages, 1);
        EXPECT_EQ(en.value(room).pages, 1);
        // A master's transcript (each student's on one sheet) and the year's
        // and cumulative summaries: English on the paper and sheets of the Vietnamese.
        for (const QString &routine : {QStringLiteral("ShowRptBDSinhvienHTThS"), QStringLiteral("ShowRptTongketNH"),
                                       QStringLiteral("ShowRptTongketTL")}) {
            int samples = 0;
            for (auto it = vi.cbegin(); it != vi.cend(); ++it) {
                if (!it.key().startsWith(routine + QStringLiteral(" [")))
                    continue;
                ++samples;
                SCOPED_TRACE(it.key().toStdString());
                ASSERT_TRUE(en.contains(it.key()));
                EXPECT_EQ(en.value(it.key()).pages, it->pages);
                EXPECT_EQ(en.value(it.key()).turned, it->turned);
            }
            EXPECT_GE(samples, 2) << routine.toStdString();
        }
    }
    // The room of the small institution holds 40: every row on its one page.
    const QString file = sampleFile(QStringLiteral("vi"), QStringLiteral("ShowRptDSThiPhong"), QStringLiteral("long names"));
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    const QStringList pages = pageTexts(file);
    ASSERT_EQ(pages.size(), 1);
    static const QRegularExpression row(QStringLiteral("^\\s*(\\d+)\\s+\\S*\\d"), QRegularExpression::MultilineOption);
    int rows = 0;
    for (auto it = row.globalMatch(pages.first()); it.hasNext();)
        rows = std::max(rows, it.next().captured(1).toInt());
    EXPECT_EQ(rows, 40) << pages.first().toStdString();
}

// Five more institutions: the reports read in pairs print their English on
// the paper and the sheets of their Vietnamese, sample by sample.
TEST(RenderAllSeeds, EnglishPrintsOnThePaperAndSheetsOfItsVietnamese)
{
    const QStringList routines{QStringLiteral("ShowRptChungnhanKQHT"), QStringLiteral("ShowRptBDSinhvienTL"),
                               QStringLiteral("ShowRptTongketHK"),     QStringLiteral("ShowRptBDSinhvienQT"),
                               QStringLiteral("ShowRptBDSinhvienTNThS"), QStringLiteral("ShowRptDSLop"),
                               QStringLiteral("ShowRptBangTN"),        QStringLiteral("ShowRptTKBTuanGV")};
    struct Run {
        QString error;
        QHash<QString, QString> out; // by language
    };
    // Each institution made and printed apart, at once; its two languages one
    // after the other, as each sets the reports' language in its database.
    QTemporaryDir dir;
    std::vector<std::future<Run>> runs;
    for (const char *seed : {"11", "12", "13", "14", "15"})
        runs.push_back(std::async(std::launch::async, [&, seed] {
            Run run;
            const QString home = dir.filePath(QLatin1String(seed));
            const testkit::ToolRun gen = testkit::runTool(QStringLiteral("cadmostel-gen"),
                                                          {QStringLiteral("--home"), home, QStringLiteral("--students"), QStringLiteral("600"),
                                                           QStringLiteral("--seed"), QLatin1String(seed), QStringLiteral("--quiet")});
            if (gen.exitCode != 0) {
                run.error = gen.err;
                return run;
            }
            for (const QString &language : {QStringLiteral("vi"), QStringLiteral("en")}) {
                QStringList args{QStringLiteral("--home"), home, QStringLiteral("--user"), QStringLiteral("admin"), QStringLiteral("--all"),
                                 QStringLiteral("--lang"), language};
                for (const QString &r : routines)
                    args << QStringLiteral("--show") << r;
                const testkit::ToolRun printed = testkit::runTool(QStringLiteral("cadmostel-render"), args, 600000);
                if (printed.exitCode != 0)
                    run.error += printed.out + printed.err;
                run.out.insert(language, printed.out);
            }
            return run;
        }));
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(QStringLiteral("seed %1").arg(11 + int(i)).toStdString());
        const Run run = runs[i].get();
        ASSERT_TRUE(run.error.isEmpty()) << run.error.toStdString();
        const QHash<QString, Printed> vi = printedOf(run.out.value(QStringLiteral("vi"))), en = printedOf(run.out.value(QStringLiteral("en")));
        EXPECT_GE(vi.size(), routines.size());
        for (auto it = vi.cbegin(); it != vi.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            ASSERT_TRUE(en.contains(it.key()));
            EXPECT_EQ(en.value(it.key()).pages, it->pages);
            EXPECT_EQ(en.value(it.key()).turned, it->turned);
        }
    }
}

TEST_F(RenderAll, ReportsThatLostTextReadBackInsideThePrintableAreaWithTheirValuesWhole)
{
    // The student with the longest name heads the transcripts and his class's sheets.
    const QString longest = pick(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE substr(MaL, 1, 1) = 'C' "
                                                "ORDER BY length(Holot) + length(Ten) DESC, MaSV LIMIT 1"));
    const QString name = pick(QStringLiteral("SELECT Holot || ' ' || Ten FROM Sinhvien WHERE MaSV = ?"), {longest});
    ASSERT_FALSE(name.isEmpty());
    // The longest course name among the sections of the teacher of the annex sample.
    const QString annexCourse =
        pick(QStringLiteral("SELECT H.Hocphan FROM LopHP L JOIN Hocphan H ON H.MaHP = L.MaHP WHERE L.MaGV = ? AND L.MaHK = ? "
                            "ORDER BY length(H.Hocphan) DESC LIMIT 1"),
             {pick(QStringLiteral("SELECT MaGV FROM LopHP WHERE MaGV IS NOT NULL GROUP BY MaGV, MaHK "
                                  "ORDER BY count(*) DESC, MaGV, MaHK LIMIT 1")),
              pick(QStringLiteral("SELECT MaHK FROM LopHP WHERE MaGV IS NOT NULL GROUP BY MaGV, MaHK "
                                  "ORDER BY count(*) DESC, MaGV, MaHK LIMIT 1"))});
    // The longest thesis title among the master's students of the decision list.
    const QString thesis = pick(QStringLiteral("SELECT TenDetai FROM (SELECT TenDetai FROM Sinhvien WHERE substr(MaL, 1, 1) = 'T' "
                                               "ORDER BY length(Holot) + length(Ten) DESC, MaSV LIMIT 30) AS T "
                                               "ORDER BY length(TenDetai) DESC LIMIT 1"));
    // The student of the longest specialisation, in his own term transcript.
    const QString specialisation =
        pick(QStringLiteral("SELECT C.Chuyennganh FROM Sinhvien A JOIN Chuyennganh C ON C.MaCNG = A.MaCNG "
                            "WHERE substr(A.MaL, 1, 1) = 'C' ORDER BY length(C.Chuyennganh) DESC LIMIT 1"));
    // The student number and class of the longest name on the grade sheet: one
    // word each, kept on one line.
    const QString sheetStudent =
        pick(QStringLiteral("SELECT A.MaSV FROM SinhvienLopHP B JOIN Sinhvien A ON A.MaSV = B.MaSV JOIN LopHP L ON L.MaLHP = B.MaLHP "
                            "WHERE L.MaCT1 IS NOT NULL ORDER BY length(A.Holot) + length(A.Ten) DESC, B.MaLHP LIMIT 1"));
    const QString sheetNumber = pick(QStringLiteral("SELECT Maso FROM Sinhvien WHERE MaSV = ?"), {sheetStudent});
    const QString sheetClass =
        pick(QStringLiteral("SELECT L.Tenlop FROM Sinhvien A JOIN Lop L ON L.MaL = A.MaL WHERE A.MaSV = ?"), {sheetStudent});
    // The master's student with the longest name, and the longest defended thesis title.
    const QString master = pick(QStringLiteral("SELECT Holot || ' ' || Ten FROM Sinhvien WHERE substr(MaL, 1, 1) = 'T' "
                                               "ORDER BY length(Holot) + length(Ten) DESC, MaSV LIMIT 1"));
    const QString defended = pick(QStringLiteral("SELECT S.TenDetai FROM Sinhvien S, Baove B WHERE S.MaSV = B.MaSV "
                                                 "ORDER BY length(S.TenDetai) DESC, S.MaSV LIMIT 1"));
    // The longest family and middle name of the largest class.
    const QString largestClass = pick(QStringLiteral("SELECT MaL FROM Sinhvien WHERE MaL IS NOT NULL GROUP BY MaL "
                                                     "ORDER BY count(*) DESC, MaL LIMIT 1"));
    const QString holot =
        pick(QStringLiteral("SELECT Holot FROM Sinhvien WHERE MaL = ? ORDER BY length(Holot) DESC, MaSV LIMIT 1"), {largestClass});
    // The teacher of the longest name is printed beside the busiest one in the teachers' weekly timetable.
    const QString teacher = pick(QStringLiteral("SELECT Hoten FROM Giaovien ORDER BY length(Hoten) DESC, MaGV LIMIT 1"));
    struct Case {
        const char *file, *maBC;
        QStringList values;
    } cases[] = {
        {"ShowRptDSThiGD1LHP-2", "DSTHIGD1", {QStringLiteral("Stt"), QStringLiteral("Họ và tên"), QStringLiteral("Ghi chú")}},
        {"ShowRptDSThiLHP-1", "DSTHI", {QStringLiteral("Stt")}},
        {"ShowRptBDSinhvienTL-2", "BDSVTL", {name.toUpper()}},
        {"ShowRptBDSinhvienTN-2", "BDSVTN", {name.toUpper()}},
        {"ShowRptBDSinhvienHT-2", "BDSVHT", {name.toUpper()}},
        {"ShowRptChungnhanKQHT-2", "GCNKQHT", {name.toUpper()}},
        {"ShowRptBDSinhvienHK-1", "BDSVHK", {name.toUpper()}},
        {"ShowRptBDSinhvienHK-2", "BDSVHK", {specialisation}},
        {"ShowRptBDSinhvienNH-1", "BDSVNH", {name.toUpper()}},
        {"ShowRptBDSinhvienQT-1", "BDSVQT", {name.toUpper()}},
        {"ShowRptQDTotnghiepDS-1", "QDCNTNDS", {thesis}},
        {"ShowRptPhulucHDGD-1", "PLHDGD", {annexCourse, QStringLiteral("Người lập")}},
        {"ShowRptBangdiem1-1", "BDLHP1", {QStringLiteral("Stt"), sheetNumber, sheetClass}},
        {"ShowRptTongketHK-1", "BTKHK", {QStringLiteral("Stt")}},
        {"ShowRptBangTN-1", "DSBTN", {QStringLiteral("SỐ VÀO SỔ")}},
        {"ShowRptBangTNThS-1", "DSBTNTHS", {}},
        {"ShowRptBDSinhvienTNThS-1", "BDSVTNTHS", {master.toUpper(), defended, QStringLiteral("Người lập")}},
        {"ShowRptDSLop-1", "DSLOP", {holot}},
        {"ShowRptTKBTuanGV-1", "TKBGV", {teacher, QStringLiteral("Chủ nhật")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = QDir(pdfFolder(QStringLiteral("vi"))).filePath(QLatin1String(c.file) + QStringLiteral(".pdf"));
        ASSERT_TRUE(QFile::exists(file));
        const QVector<PdfPage> pages = wordsOf(file);
        ASSERT_FALSE(pages.isEmpty());
        int words = 0;
        for (const PdfPage &p : pages) {
            const QRectF area = printable(QLatin1String(c.maBC), p).adjusted(-1, -1, 1, 1);
            for (const Word &w : p.words) {
                ++words;
                EXPECT_TRUE(area.contains(QRectF(QPointF(w.x0, w.y0), QPointF(w.x1, w.y1))))
                    << w.text.toStdString() << " at " << w.x0 << "," << w.y0 << " - " << w.x1 << "," << w.y1;
            }
        }
        EXPECT_GT(words, 20);
        for (const QString &v : c.values) {
            ASSERT_FALSE(v.isEmpty());
            EXPECT_TRUE(printedWhole(pages, v)) << v.toStdString();
        }
    }
    // The exam sheet numbers its rows in full.
    const QVector<PdfPage> sheet =
        wordsOf(QDir(pdfFolder(QStringLiteral("vi"))).filePath(QStringLiteral("ShowRptDSThiGD1LHP-2.pdf")));
    QStringList numbers;
    for (const PdfPage &p : sheet)
        for (const Word &w : p.words)
            numbers << w.text;
    for (int n = 1; n <= 12; ++n)
        EXPECT_TRUE(numbers.contains(QString::number(n))) << n;
}

TEST_F(RenderAll, EveryPageOfAWholeClassTranscriptNamesItsStudent)
{
    const QString maL = pick(QStringLiteral("SELECT MaL FROM Sinhvien WHERE substr(MaL, 1, 1) = 'C' GROUP BY MaL "
                                            "ORDER BY count(*) DESC, MaL LIMIT 1"));
    const db::Recordset students =
        m_db.query(QStringLiteral("SELECT Holot || ' ' || Ten, Maso FROM Sinhvien WHERE MaL = ? ORDER BY TT, MaSV LIMIT 50"), {maL});
    ASSERT_GE(students.rowCount(), 20);
    for (const char *routine : {"ShowRptBDSinhvienQT", "ShowRptBDSinhvienTN", "ShowRptBDSinhvienHK"}) {
        SCOPED_TRACE(routine);
        const QString file = sampleFile(QStringLiteral("vi"), QLatin1String(routine), QStringLiteral("a whole class"));
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
        const QStringList pages = pageTexts(file);
        ASSERT_GE(pages.size(), students.rowCount());
        for (int p = 0; p < pages.size(); ++p) {
            const QString text = pages.at(p).simplified();
            bool named = false;
            for (int i = 0; i < students.rowCount() && !named; ++i)
                named = text.contains(students.at(i, 0).toString().toUpper()) && text.contains(students.at(i, 1).toString());
            EXPECT_TRUE(named) << "page " << p + 1;
        }
    }
}

TEST_F(RenderAll, EveryPageOfTheGroupedFeeListShowsItsGroupAndHeading)
{
    for (const char *label : {"by class", "by cashier"}) {
        SCOPED_TRACE(label);
        const QString file = sampleFile(QStringLiteral("vi"), QStringLiteral("ShowRptDSNopHphiNhom"), QLatin1String(label));
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
        const QStringList pages = pageTexts(file);
        ASSERT_GE(pages.size(), 2) << "the longest list runs over pages";
        const QString group = QLatin1String(label) == QLatin1String("by class") ? QStringLiteral("Lớp :") : QStringLiteral("Người thu :");
        for (int p = 0; p < pages.size(); ++p) {
            const QString text = pages.at(p).simplified();
            EXPECT_TRUE(text.contains(group)) << "page " << p + 1;
            EXPECT_TRUE(text.contains(QStringLiteral("Mã số")) && text.contains(QStringLiteral("Số tiền"))) << "page " << p + 1;
        }
    }
}

TEST_F(RenderAll, TheExamGradeSheetPrintsEveryStudentCodeWhole)
{
    const QString maLHP = pick(QStringLiteral("SELECT B.MaLHP FROM SinhvienLopHP B JOIN Sinhvien A ON A.MaSV = B.MaSV "
                                              "ORDER BY length(A.Holot) + length(A.Ten) DESC, B.MaLHP LIMIT 1"));
    const db::Recordset codes = m_db.query(
        QStringLiteral("SELECT A.Maso FROM SinhvienLopHP B JOIN Sinhvien A ON A.MaSV = B.MaSV WHERE B.MaLHP = ? AND A.Maso IS NOT NULL"),
        {maLHP});
    ASSERT_GE(codes.rowCount(), 10);
    for (const QString &language : {QStringLiteral("vi"), QStringLiteral("en")}) {
        SCOPED_TRACE(language.toStdString());
        const QString file = QDir(pdfFolder(language)).filePath(QStringLiteral("ShowRptDSThiGD1LHP-2.pdf"));
        QStringList words;
        for (const PdfPage &p : wordsOf(file))
            for (const Word &w : p.words)
                words << w.text;
        for (int i = 0; i < codes.rowCount(); ++i)
            EXPECT_TRUE(words.contains(codes.at(i, 0).toString())) << codes.at(i, 0).toString().toStdString();
    }
}

// In English every document has a title, English labels and its signer's
// caption under the last page. Reports the program prints in Vietnamese
// whatever their setting (their heading reads the Vietnamese motto) and the
// receipts are left aside; the covers carry no signature.
TEST_F(RenderAll, EnglishDocumentsHaveTheirTitleEnglishLabelsAndSigner)
{
    QStringList titles;
    m_db.forEach(QStringLiteral("SELECT MaBC FROM Baocao"), {}, [&](const QSqlQuery &q) {
        const QString title = defaultEnglishTitle(q.value(0).toString());
        EXPECT_FALSE(title.isEmpty()) << q.value(0).toString().toStdString();
        if (!title.isEmpty() && title != QLatin1String("List"))
            titles << title.toLower();
    });
    const QStringList vietnameseWords{QStringLiteral("Diem trung binh"), QStringLiteral("tin chi"),   QStringLiteral("Bac dao tao"),
                                      QStringLiteral("He dao tao"),      QStringLiteral("Chung nhan"), QStringLiteral("Danh sach"),
                                      QStringLiteral("Quyet dinh"),      QStringLiteral("Hoi dong"),   QStringLiteral("Ngay bao ve"),
                                      QStringLiteral("Can bo huong dan"), QStringLiteral("Gioi tinh"), QStringLiteral("Ho va ten"),
                                      QStringLiteral("Ky nhan"),         QStringLiteral("Buoi"),       QStringLiteral("Hoc ky"),
                                      QStringLiteral("Tong cong"),       QStringLiteral("So vao so"),  QStringLiteral("D.ky moi")};
    const QDir folder(pdfFolder(QStringLiteral("en")));
    int checked = 0;
    for (const QString &name : folder.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name)) {
        SCOPED_TRACE(name.toStdString());
        if (name.startsWith(QLatin1String("ShowRptPhieuthu")) || name.startsWith(QLatin1String("ShowRptInThe")))
            continue;
        const QString text = testkit::pdfText(folder.filePath(name));
        if (text.contains(QStringLiteral("CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM")))
            continue;
        ++checked;
        const QString flat = text.simplified();
        bool titled = false;
        for (const QString &t : std::as_const(titles))
            titled = titled || flat.toLower().contains(t);
        EXPECT_TRUE(titled) << flat.left(600).toStdString();
        for (const QString &w : vietnameseWords)
            EXPECT_FALSE(flat.contains(w)) << w.toStdString();
        if (name.startsWith(QLatin1String("ShowRptTui")))
            continue;
        QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        ASSERT_FALSE(pages.isEmpty());
        // A committee list issued with a decision follows the decision's signature.
        const QString &closing = text.contains(QStringLiteral("Issued with Decision")) ? text : pages.last();
        EXPECT_TRUE(closing.contains(QStringLiteral("Prepared by"))) << pages.last().right(400).toStdString();
    }
    EXPECT_GT(checked, 50);
}

} // namespace render_all_test
