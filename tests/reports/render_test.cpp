// Renderers: spreadsheet cells from label edges, drawing of every control kind,
// the barcode, and the designer shapes that take their rows from a data source.
#include "Cells.h"
#include "ReportFixture.h"

#include "reports/Render.h"
#include "shared/FileWrite.h"
#include "testkit/Tools.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QImage>
#include <QLocale>
#include <QPrinter>
#include <QTemporaryDir>

using namespace report;

namespace {

using reporttest::cell;

QString cellsText(const Grid &g)
{
    QStringList out;
    for (const GridCell &c : g.cells)
        out << QStringLiteral("%1:%2,%3-%4,%5").arg(c.label->caption).arg(c.row).arg(c.col).arg(c.lastRow).arg(c.lastCol);
    return out.join(QLatin1Char(' '));
}

// Two rows of a two-column table under a title.
class TableReport : public Report {
public:
    TableReport()
    {
        pageSettings.leftMargin = pageSettings.topMargin = 1000;
        // The heading's second column starts 10 twips off the row cells' edge: one boundary.
        cell(reportHeader(), 0, 0, 3000, 400, QStringLiteral("TIÊU ĐỀ"), 0);
        cell(reportHeader(), 5000, 0, 100, 100, QString(), 0); // empty and unbordered: no cell
        cell(pageHeader(), 0, 0, 1000, 500, QStringLiteral("STT"));
        cell(pageHeader(), 1010, 0, 1990, 500, QStringLiteral("Họ và tên"));
        m_a = cell(detail(), 0, 0, 1000, 300, QString());
        m_b = cell(detail(), 1000, 0, 2000, 300, QString());
    }
    void FetchData(bool &eof) override
    {
        eof = m_row == 2;
        if (eof)
            return;
        ++m_row;
        m_a->caption = QString::number(m_row);
        m_b->caption = m_row == 1 ? QStringLiteral("=SUM(A1)") : QString();
    }

private:
    Label *m_a, *m_b;
    int m_row = 0;
};

TEST(Render, SpreadsheetCellsFromLabelEdges)
{
    TableReport r;
    const QVector<Page> pages = Layout(r).run();
    const Grid g = buildGrid(pages);
    EXPECT_EQ(cellsText(g).toStdString(), std::string("TIÊU ĐỀ:0,0-0,1 STT:1,0-1,0 Họ và tên:1,1-1,1 "
                                           "1:2,0-2,0 =SUM(A1):2,1-2,1 2:3,0-3,0 :3,1-3,1"));
    EXPECT_EQ(g.columnWidths, QVector<float>({1000, 2000}));
    EXPECT_EQ(g.rowHeights, QVector<float>({400, 500, 300, 300}));
}

// A table long enough for three pages: the page header (the heading row)
// and the report title reach the sheet once, the heading row is the print
// title, the pages follow without gaps and the title adds no column.
class LongTableReport : public Report {
public:
    LongTableReport()
    {
        pageSettings.leftMargin = pageSettings.topMargin = 1000;
        cell(reportHeader(), 200, 0, 5000, 400, QStringLiteral("DANH SÁCH"), 0); // off the table's edges
        cell(pageHeader(), 0, 0, 1000, 500, QStringLiteral("STT"));
        cell(pageHeader(), 1000, 0, 2000, 500, QStringLiteral("Ngày sinh"));
        cell(pageHeader(), 3000, 0, 2000, 500, QStringLiteral("Học phí"));
        m_stt = cell(detail(), 0, 0, 1000, 300, QString());
        m_date = cell(detail(), 1000, 0, 2000, 300, QString());
        m_fee = cell(detail(), 3000, 0, 2000, 300, QString());
    }
    static constexpr int kRows = 134;
    void FetchData(bool &eof) override
    {
        eof = m_row == kRows;
        if (eof)
            return;
        ++m_row;
        m_stt->caption = QString::number(m_row);
        m_date->caption = QDate(2003, 1, 1).addDays(m_row).toString(QStringLiteral("dd/MM/yyyy"));
        m_fee->caption = QLocale(QLocale::English).toString(qint64(m_row) * 1250000);
    }

private:
    Label *m_stt, *m_date, *m_fee;
    int m_row = 0;
};

TEST(Render, SpreadsheetOfManyPagesHasOneHeadingRow)
{
    LongTableReport r;
    const QVector<Page> pages = Layout(r).run();
    ASSERT_GE(pages.size(), 3);
    const Grid g = buildGrid(pages);
    EXPECT_EQ(g.columnWidths, QVector<float>({1000, 2000, 2000}));
    int headings = 0;
    for (const GridCell &c : g.cells)
        headings += c.label->caption == QStringLiteral("STT");
    EXPECT_EQ(headings, 1);
    EXPECT_EQ(g.titleFirst, 1);
    EXPECT_EQ(g.titleLast, 1);
    // Title, heading, then one row per line of the table, each 300 high.
    ASSERT_EQ(g.rowHeights.size(), 2 + LongTableReport::kRows);
    EXPECT_EQ(g.rowHeights.mid(2), QVector<float>(LongTableReport::kRows, 300));
    for (const GridCell &c : g.cells) {
        if (c.label->caption == QStringLiteral("DANH SÁCH")) {
            EXPECT_EQ(c.lastCol, 2); // the title spans the table instead of adding a column
        }
    }
}

TEST(Render, TypedValuesOfCellTexts)
{
    struct Case {
        const char *text;
        CellValue::Kind kind;
        double number;
        int decimals;
    };
    const Case cases[] = {
        {"12", CellValue::Number, 12, 0},
        {"-3", CellValue::Number, -3, 0},
        {"0", CellValue::Number, 0, 0},
        {"8.50", CellValue::Number, 8.5, 2},
        {"1,250,000", CellValue::Number, 1250000, 0},
        {"0.5", CellValue::Number, 0.5, 1},
        {"0308", CellValue::Text, 0, 0},            // a code keeps its leading zero
        {"1,25", CellValue::Text, 0, 0},            // not a thousands group
        {"1.2.3", CellValue::Text, 0, 0},
        {"1234567890123456", CellValue::Text, 0, 0}, // more digits than a number keeps
        {"=1+2", CellValue::Text, 0, 0},
        {"C2100101", CellValue::Text, 0, 0},
        {"", CellValue::Text, 0, 0},
        {"05/03/2009", CellValue::Date, 0, 0},
        {"31/02/2009", CellValue::Text, 0, 0},
        {"5/3/2009", CellValue::Text, 0, 0},
    };
    for (const Case &c : cases) {
        const CellValue v = typedValue(QString::fromUtf8(c.text));
        EXPECT_EQ(v.kind, c.kind) << c.text;
        if (c.kind == CellValue::Number) {
            EXPECT_DOUBLE_EQ(v.number, c.number) << c.text;
            EXPECT_EQ(v.decimals, c.decimals) << c.text;
        }
    }
    EXPECT_EQ(typedValue(QStringLiteral("05/03/2009")).date, QDate(2009, 3, 5));
    EXPECT_TRUE(typedValue(QStringLiteral("1,250,000")).thousands);
}

TEST(Render, Code128)
{
    // "Code 128" in set B: start 104, data, checksum, stop; 11 modules a symbol, 13 for the stop.
    const QVector<int> m = code128Modules(QStringLiteral("C09CNT01_001"));
    int modules = 0;
    for (int w : m)
        modules += w;
    EXPECT_EQ(modules, 11 * (1 + 12 + 1) + 13);
    EXPECT_EQ(m.mid(0, 6), QVector<int>({2, 1, 1, 2, 1, 4})); // start B
    EXPECT_EQ(m.mid(m.size() - 7), QVector<int>({2, 3, 3, 1, 1, 1, 2})); // stop
    // The checksum of "A": (104 + 1 * 33) % 103 = 34 -> 131123.
    const QVector<int> a = code128Modules(QStringLiteral("A"));
    EXPECT_EQ(a.mid(12, 6), QVector<int>({1, 3, 1, 1, 2, 3}));
}

TEST(Render, EveryControlKindDraws)
{
    Report r;
    r.pageSettings.paperSize = PageSettings::CustomPaper;
    r.pageSettings.paperWidth = 7200;
    r.pageSettings.paperHeight = 4320;
    r.pageSettings.leftMargin = r.pageSettings.rightMargin = r.pageSettings.topMargin = r.pageSettings.bottomMargin = 360;
    Section &d = r.detail();
    Label *turned = cell(d, 0, 0, 600, 2000, QStringLiteral("Xoay"), 7);
    turned->angle = 900;
    Label *filled = cell(d, 800, 0, 2000, 600, QStringLiteral("Nền"), 0);
    filled->opaque = true;
    filled->backColor = QColor(200, 0, 0);
    Line *line = d.addLine();
    line->x1 = 800;
    line->y1 = 800;
    line->x2 = 6000;
    line->y2 = 800;
    line->thickness = 2;
    Rectangle *box = d.addRectangle();
    box->left = 800;
    box->top = 1000;
    box->width = 1000;
    box->height = 1000;
    Image *img = d.addImage();
    img->left = 2000;
    img->top = 1000;
    img->width = 2000;
    img->height = 1000;
    img->picture = QImage(10, 10, QImage::Format_RGB32);
    img->picture.fill(Qt::blue);
    Barcode *code = d.addBarcode();
    code->left = 4200;
    code->top = 1000;
    code->width = 2200; // inside the print width (6480), so the layout leaves the row where it is
    code->height = 1000;
    code->caption = QStringLiteral("C09CNT01_001");
    const QVector<Page> pages = Layout(r).run();
    QTemporaryDir dir;
    const QStringList files = exportPng(pages, dir.filePath(QStringLiteral("all.png")), 144);
    ASSERT_EQ(files.size(), 1);
    const QImage png(files.first());
    ASSERT_EQ(png.size(), QSize(720, 432));
    auto at = [&](float x, float y) { return png.pixelColor(int(x / 10), int(y / 10)); };
    // Twips of the page: margin 360 plus the control's position, 10 twips a pixel at 144 dpi.
    EXPECT_EQ(at(360 + 1800, 360 + 300), QColor(200, 0, 0));        // opaque label
    EXPECT_EQ(at(360 + 3000, 360 + 1500), QColor(Qt::blue));         // square picture centred in its box
    EXPECT_EQ(at(360 + 2200, 360 + 1500), QColor(Qt::white));        // beside it, kept in proportion
    EXPECT_EQ(at(360 + 3000, 360 + 800), QColor(Qt::black));         // the line
    EXPECT_LT(at(360 + 800, 360 + 1500).lightness(), 128);           // the box's left side
    EXPECT_EQ(at(360 + 1300, 360 + 1500), QColor(Qt::white));        // inside the box
    int dark = 0;
    for (int x = 4200; x < 6400; x += 10)
        dark += at(360 + x, 360 + 1300).lightness() < 128;
    EXPECT_GT(dark, 40); // bars
    EXPECT_EQ(at(360 + 300, 360 + 2000 - 10), QColor(Qt::black));    // thick bottom border of the turned label

    // Over an older, longer printing: its last pages go with it; a file past a gap is none of its pages.
    for (const char *older : {"all_2.png", "all_3.png", "all_5.png"}) {
        QFile f(dir.filePath(QLatin1String(older)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("older printing") > 0);
    }
    EXPECT_EQ(exportPng(pages, dir.filePath(QStringLiteral("all.png")), 144), files);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*all*")}, QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("all.png"), QStringLiteral("all_5.png")}));

    for (const char *ext : {"x.html", "x.xlsx", "x.pdf"}) {
        const QString path = dir.filePath(QLatin1String(ext));
        exportByExtension(pages, path);
        EXPECT_GT(QFileInfo(path).size(), 200) << ext;
    }
    EXPECT_THROW(exportByExtension(pages, dir.filePath(QStringLiteral("x.doc"))), std::runtime_error);

    // The printer path, on a printer that writes a file.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    printPages(pages, printer);
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("printed.pdf"))).size(), 200);
    EXPECT_NEAR(printer.pageLayout().fullRectPoints().width(), 7200 / 20.0, 1);
}

// The files an export of pages leaves: the path, and for pictures page n beside it.
QStringList exportedFiles(const QString &path, int pages)
{
    if (!path.endsWith(QLatin1String(".png")))
        return {path};
    QStringList files{path};
    for (int i = 2; i <= pages; ++i)
        files << path.chopped(4) + QStringLiteral("_%1.png").arg(i);
    return files;
}

QMap<QString, QByteArray> contents(const QStringList &files)
{
    QMap<QString, QByteArray> out;
    for (const QString &f : files) {
        QFile file(f);
        out.insert(f, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>"));
    }
    return out;
}

// Every kind of export on a disk that is full or takes only part of the file
// (from one 4 KiB page up): the export fails naming the full disk and the
// file, and every old file, every page of a picture export too, stays byte for
// byte; nothing new stands beside the old pages. First on the stand-in disk
// (every run), then on a real nearly full tmpfs where one can be mounted.
TEST(Render, AnExportOnAFullOrNearlyFullDiskSaysSoAndKeepsEveryOldFile)
{
    LongTableReport r;
    const QVector<Page> pages = Layout(r).run();
    ASSERT_GE(pages.size(), 3);
    const char *kinds[] = {"DSLop.html", "DSLop.pdf", "DSLop.png", "DSLop.xlsx"};
    QTemporaryDir whole;
    QMap<QString, qint64> sizes; // each kind's file when the disk has room
    for (const char *kind : kinds) {
        exportByExtension(pages, whole.filePath(QLatin1String(kind)));
        sizes.insert(QLatin1String(kind), QFileInfo(whole.filePath(QLatin1String(kind))).size());
    }
    // Runs one export over old files; returns what it said.
    const auto exportOver = [&](const QString &path) {
        for (const QString &f : exportedFiles(path, pages.size()))
            if (!QFile::exists(f)) {
                QFile old(f);
                EXPECT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old " + f.toUtf8()) > 0);
            }
        try {
            exportByExtension(pages, path);
        } catch (const std::runtime_error &e) {
            return QString::fromStdString(e.what());
        }
        return QString();
    };
    const auto check = [&](const QString &path, const QString &said, const QMap<QString, QByteArray> &before) {
        EXPECT_TRUE(said.contains(QStringLiteral("ổ đĩa đã đầy"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(QFileInfo(path).dir().path()))) << said.toStdString();
        EXPECT_EQ(contents(exportedFiles(path, pages.size())), before);
        // No temporary file stays beside them.
        QStringList left = QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral("filler"));
        QStringList expected;
        for (const QString &f : before.keys())
            expected << QFileInfo(f).fileName();
        left.sort();
        expected.sort();
        EXPECT_EQ(left, expected);
    };

    for (const char *kind : kinds) {
        for (const qint64 room : {qint64(0), qint64(4096), qint64(8 * 4096), sizes.value(QLatin1String(kind)) * 9 / 10}) {
            if (room >= sizes.value(QLatin1String(kind)))
                continue;
            SCOPED_TRACE(std::string(kind) + " room " + std::to_string(room));
            QTemporaryDir dir;
            const QString path = dir.filePath(QLatin1String(kind));
            exportOver(path); // the old files, then a whole export over them
            const auto before = contents(exportedFiles(path, pages.size()));
            filewrite::setRoomHook([&](const QString &p) { return QFileInfo(p).dir() == QDir(dir.path()) ? room : -1; });
            const QString said = exportOver(path);
            filewrite::setRoomHook({});
            check(path, said, before);
        }
    }
    {
        // Pictures: the third page finds the disk full after two were written.
        SCOPED_TRACE("third picture");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("DSLop.png"));
        exportOver(path);
        const auto before = contents(exportedFiles(path, pages.size()));
        filewrite::setRoomHook([&](const QString &p) { return p.endsWith(QLatin1String("_3.png")) ? 4096 : -1; });
        const QString said = exportOver(path);
        filewrite::setRoomHook({});
        check(path, said, before);
    }

    testkit::SmallDisk disk(1024 * 1024);
    if (!disk.skip().empty())
        GTEST_SKIP() << disk.skip();
    for (const char *kind : kinds) {
        for (const qint64 room : {qint64(4096), qint64(8 * 4096)}) {
            if (room >= sizes.value(QLatin1String(kind)))
                continue;
            SCOPED_TRACE(std::string("tmpfs ") + kind + " room " + std::to_string(room));
            const QString path = disk.filePath(QLatin1String(kind));
            for (const QString &f : QDir(disk.path()).entryList(QDir::Files | QDir::Hidden))
                QFile::remove(disk.filePath(f));
            exportOver(path);
            const auto before = contents(exportedFiles(path, pages.size()));
            disk.fill(room);
            const QString said = exportOver(path);
            check(path, said, before);
            disk.empty();
        }
    }
}

class BoundDesigner : public reporttest::ReportDbTest {};

TEST_P(BoundDesigner, RowsAndGroupsFromTheDataSource)
{
    testkit::seeded(conn(), QStringLiteral("DELETE FROM Hocphan")); // the program's schema seeds the thesis course
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Hocphan (MaHP, Viettat, Hocphan) VALUES "
                               "('0001', 'A', 'Một'), ('0002', 'A', 'Hai'), ('0003', 'B', 'Ba')"));
    Report r;
    Section &gh = r.addGroup();
    gh.dataField = QStringLiteral("Viettat");
    Label *group = gh.addLabel();
    group->dataField = QStringLiteral("Viettat");
    group->width = group->height = 300;
    Label *name = r.detail().addLabel();
    name->dataField = QStringLiteral("Hocphan");
    name->width = name->height = 300;
    r.setDataSource(conn().query(QStringLiteral("SELECT * FROM Hocphan ORDER BY MaHP")));
    const QVector<Page> pages = Layout(r).run();
    ASSERT_EQ(pages.size(), 1);
    QStringList order;
    for (const PlacedBand &b : pages.at(0).bands)
        order << static_cast<const Label &>(*b.content->controls.at(0)).caption;
    EXPECT_EQ(order.join(QLatin1Char(' ')).toStdString(), "A Một Hai B Ba");
}

CAD_DB_TEST(BoundDesigner);

} // namespace
