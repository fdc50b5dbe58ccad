// The generic grid print: options kept per list window, the local print
// tables, the generic report's layout, and the options window.
#include "GridFixture.h"

#include "reports/GridPrint.h"
#include "reports/ReportExtras.h"
#include "reports/Render.h"
#include "reports/ShowReport.h"
#include "reports/frmPrev.h"
#include "reports/frmPrint.h"
#include "reports/modRpt.h"
#include "reports/rptPrint.h"
#include "shared/controls/MessageBox.h"
#include "shared/modDeclares.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <memory>

using namespace reporttest;
using modGridPrint::PrintColumn;

namespace {

// Fields are split by a bar: code, surname with middle name, given name, 0 or 1 for the tick
// column, class. The order and the ticks matter to the expected counts: in the first five students
// two are ticked, which gives the 40.00% checked further down.
const QStringList kStudents{
    QStringLiteral("SV001|Nguyễn Văn|An|0|K21A"),  QStringLiteral("SV002|Trần Thị|Bình|1|K21A"),
    QStringLiteral("SV003|Lê Hoàng|Cường|0|K21A"), QStringLiteral("SV004|Phạm Thị|Dung|1|K21B"),
    QStringLiteral("SV005|Vũ Đức|Hải|0|K21B"),     QStringLiteral("SV006|Đỗ Thị|Lan|1|K21B")};

class GridPrint : public GridPrintTest {
protected:
    db::Connection &local() { return modGridPrint::localTables(); }
    // Reads Fld1, Fld2 and so on until the table has no such field, so the length of the result is
    // the number of data fields the last storeTables made. An unknown TT gives an empty list, not
    // blanks.
    QStringList dataRow(int tt)
    {
        db::Recordset rs = local().query(QStringLiteral("SELECT * FROM Data WHERE TT = ?"), {tt});
        QStringList out;
        for (int i = 1; !rs.Eof() && rs.hasField(QStringLiteral("Fld%1").arg(i)); ++i)
            out << rs.value(QStringLiteral("Fld%1").arg(i)).toString();
        return out;
    }
};

TEST_P(GridPrint, TablesHoldTheShownRowsNumberedAgain)
{
    auto grid = classGrid(kStudents);
    // Six students less rows 2 and 5 leave source rows 1, 3, 4 and 6, which must come out as TT 1
    // to 4. The hidden column keeps the source number, so "ẩn 3" in stored row 2 proves which row
    // was taken.
    grid->setRowSelected(2, false); // hidden by a filter
    grid->setRowSelected(5, false);
    QVector<PrintColumn> cols = modGridPrint::loadColumns(*grid, QStringLiteral("frmDS"));
    // The class grid has seven columns, so 8 is the first number with no grid column behind it.
    // Its data field is therefore stored empty.
    cols << modGridPrint::addedColumn(8);
    // A list whose first column is not a row number still gets the running number there.
    grid->setCellText(3, 1, QStringLiteral("x"));
    modGridPrint::storeTables(*grid, cols);

    db::Recordset cfg = local().query(QStringLiteral("SELECT * FROM Config ORDER BY TT"));
    // Seven grid columns and the added one: the hidden column has a Config row too, so that Config
    // rows and Data fields stay in step.
    ASSERT_EQ(cfg.RecordCount(), 8);
    EXPECT_EQ(cfg.value(QStringLiteral("Align")).toInt(), 1); // the first column is centred
    // Moves on from the first record, so six steps reach the seventh column.
    cfg.Move(6);
    EXPECT_EQ(cfg.value(QStringLiteral("Fld")).toString(), QStringLiteral("Ghi chú"));
    EXPECT_EQ(cfg.value(QStringLiteral("Hienthi")).toInt(), 0); // kept, not printed
    cfg.MoveNext();
    EXPECT_EQ(cfg.value(QStringLiteral("Fld")).toString(), QStringLiteral("Nhập tên cột"));
    EXPECT_EQ(cfg.value(QStringLiteral("Width")).toInt(), 80);

    EXPECT_EQ(local().scalar(QStringLiteral("SELECT COUNT(*) FROM Data")).toInt(), 4);
    const QStringList rows[] = {dataRow(1), dataRow(2), dataRow(3), dataRow(4)};
    // A tick cell of 0 is stored as an empty text and a 1 as "x". The hidden column's text is
    // stored as well; leaving it out of the print is up to the report.
    EXPECT_EQ(rows[0], (QStringList{"1", "SV001", "Nguyễn Văn", "An", "", "K21A", "ẩn 1", ""}));
    EXPECT_EQ(rows[1], (QStringList{"2", "SV003", "Lê Hoàng", "Cường", "", "K21A", "ẩn 3", ""}));
    EXPECT_EQ(rows[2], (QStringList{"3", "SV004", "Phạm Thị", "Dung", "x", "K21B", "ẩn 4", ""}));
    // Stored row 4 is source row 6, SV006, whose tick is set.
    EXPECT_EQ(rows[3].at(0), QStringLiteral("4"));
    EXPECT_EQ(rows[3].at(4), QStringLiteral("x"));
}

TEST_P(GridPrint, AGridOfManyColumnsGetsAsManyDataFields)
{
    auto grid = std::make_unique<bmSheet>();
    for (int c = 1; c <= 45; ++c)
        grid->AddColumn(QStringLiteral("c%1").arg(c), QStringLiteral("Cột %1").arg(c));
    // Row 1 stays blank and is still stored, so the filled grid row 2 is found under TT 2.
    grid->setRows(2);
    for (int c = 1; c <= 45; ++c)
        grid->setCellText(2, c, QStringLiteral("ô %1").arg(c));
    QVector<PrintColumn> cols = modGridPrint::loadColumns(*grid, QStringLiteral("frmWide"));
    cols << modGridPrint::addedColumn(46) << modGridPrint::addedColumn(47);
    modGridPrint::storeTables(*grid, cols);
    const QStringList row = dataRow(2);
    // 45 grid columns and two added ones make Fld1 to Fld47; index 44 is Fld45, the last one with
    // grid data.
    ASSERT_EQ(row.size(), 47);
    EXPECT_EQ(row.at(44), QStringLiteral("ô 45"));
    // A narrower print afterwards does not keep the old fields.
    modGridPrint::storeTables(*grid, cols.mid(0, 3));
    EXPECT_EQ(dataRow(1).size(), 3);
}

TEST_P(GridPrint, OptionsAreKeptPerWindowUnderTheCallerColumn)
{
    auto grid = classGrid(kStudents);
    QVector<PrintColumn> cols = modGridPrint::loadColumns(*grid, QStringLiteral("frmDS"));
    // Must be taken before the edits below: saveOptions receives it beside the new options as the
    // state at opening, both as shown and as stored.
    const modGridPrint::LoadedOptions loaded{modGridPrint::optionsOf(QString(), QString(), QString(), cols),
                                             modGridPrint::readStoredOptions(QStringLiteral("frmDS"))};
    cols[2].width = 170;
    cols[2].title = QStringLiteral("Họ đệm");
    cols[5].show = false;
    // After the swap the widened column stands at index 3 but is still the caller's column 3, so
    // its width of 170 has to land under ColWidth03 and not ColWidth04.
    std::swap(cols[2], cols[3]); // moved: options follow the column, not the position
    cols << modGridPrint::addedColumn(8);
    // The first title goes in in small letters and is read back in capitals.
    modGridPrint::saveOptions(QStringLiteral("frmDS"), loaded,
                              modGridPrint::optionsOf(QStringLiteral("danh sách lớp"), QStringLiteral("Năm học 2023/2024"), QString(), cols));

    EXPECT_EQ(modDeclares::ReadIniDB(QStringLiteral("frmDS"), QStringLiteral("Tieude1")), QStringLiteral("DANH SÁCH LỚP"));
    EXPECT_EQ(modDeclares::ReadIniDB(QStringLiteral("frmDS"), QStringLiteral("ColWidth03")), QStringLiteral("170"));
    EXPECT_EQ(modDeclares::ReadIniDB(QStringLiteral("frmDS"), QStringLiteral("ColShow06")), QStringLiteral("0"));
    // An added column has no caller column to belong to, so nothing is stored for it and the read
    // falls back to the given default.
    EXPECT_EQ(modDeclares::ReadIniDB(QStringLiteral("frmDS"), QStringLiteral("ColTitle08"), QStringLiteral("none")),
              QStringLiteral("none"));

    // Loading follows the grid's own order and size: the swap and the added column are gone, while
    // title, width and show flag are back on the columns they were set for.
    const QVector<PrintColumn> again = modGridPrint::loadColumns(*grid, QStringLiteral("frmDS"));
    ASSERT_EQ(again.size(), 7);
    EXPECT_EQ(again[2].title, QStringLiteral("Họ đệm"));
    EXPECT_EQ(again[2].width, 170);
    EXPECT_EQ(again[3].title, QStringLiteral("Tên"));
    EXPECT_FALSE(again[5].show);
    EXPECT_FALSE(again[6].show); // hidden in the grid, never saved otherwise
    // Another window keeps its own.
    EXPECT_EQ(modGridPrint::loadColumns(*grid, QStringLiteral("frmOther"))[2].width, 130);
    // Key numbers have two digits, as in ColWidth03; of a three-digit column number only the last
    // two remain, so 100 gives 00.
    EXPECT_EQ(modGridPrint::iniKey(QStringLiteral("ColShow"), 100), QStringLiteral("ColShow00"));
}

// The report over a class list: full-name heading, hidden columns, a turned
// heading, counts per value, extra rows spanning columns, centring.
TEST_P(GridPrint, ReportLaysOutTheTable)
{
    addBaocao(conn(), QStringLiteral("DSGRID"),
              {{QStringLiteral("RowHeight"), 360}, {QStringLiteral("HeaderHeight"), 500},
               {QStringLiteral("CVNguoiky"), QStringLiteral("TRƯỞNG PHÒNG")}});
    auto grid = classGrid(kStudents.mid(0, 5));
    QVector<PrintColumn> cols = modGridPrint::loadColumns(*grid, QStringLiteral("frmDS"));
    // Asks for a count line per value under the table. With two ticks in five rows it reads x 2
    // (40.00%).
    cols[4].thongke = true; // Nữ
    cols[5].huong = 6;      // Lớp, turned
    modGridPrint::storeTables(*grid, cols);
    ColDefs cells;
    // The third argument is the number of columns a cell covers. The spans 3, 1 and 3 add up to
    // the grid's seven columns, with the hidden one counted in.
    AddColDef(cells, QStringLiteral("Tổng cộng"), 3, 2);
    AddColDef(cells, QStringLiteral("5"), 1, 1);
    AddColDef(cells, QStringLiteral("hết"), 3, 0); // Nữ, Lớp and the hidden Ghi chú
    SaveDataAdd(cells);
    gTieude1 = QStringLiteral("DANH SÁCH SINH VIÊN");

    auto r = std::make_shared<rptPrint>();
    r->SetupReport();
    // 1670 is 1170 of fixed height, 400 for the first title and 100 below; the empty second and
    // third titles add nothing.
    EXPECT_FLOAT_EQ(r->reportHeader().height, 1670); // only the first title takes room
    const QStringList text = captionsOf(*r);
    // The surname and given name columns share one heading, so the surname column's own title must
    // not appear.
    EXPECT_TRUE(text.contains(QStringLiteral("HỌ VÀ TÊN")));
    EXPECT_FALSE(text.contains(QStringLiteral("Họ lót")));
    EXPECT_FALSE(text.contains(QStringLiteral("Ghi chú")));
    EXPECT_FALSE(text.contains(QStringLiteral("ẩn 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Tổng cộng")));
    EXPECT_TRUE(text.contains(QStringLiteral("TRƯỞNG PHÒNG")));
    EXPECT_TRUE(text.contains(QStringLiteral("Nữ :    x 2 (40.00%)"))) << text.join(QLatin1Char('\n')).toStdString();

    report::Section &head = r->pageHeader();
    // Hidden columns keep a label too, with no width, so a label's index is always its column
    // number less one in the checks below.
    ASSERT_EQ(head.count(), 7);
    auto cell = [&](report::Section &s, int i) { return static_cast<report::Label *>(s.at(i)); };
    // Column widths are kept in pixels and the report measures in twips, 15 to a pixel: 35 pixels
    // become 525 twips.
    EXPECT_FLOAT_EQ(cell(head, 0)->width, 35 * 15);
    EXPECT_EQ(cell(head, 0)->borderLeft, report::BorderThick);
    EXPECT_FLOAT_EQ(cell(head, 2)->width, (130 + 60) * 15); // surname and name under one heading
    // The surname's label has been widened over this place, so the given name's heading label is
    // there but not drawn.
    EXPECT_FALSE(cell(head, 3)->visible);
    EXPECT_EQ(cell(head, 5)->angle, 900);
    EXPECT_EQ(cell(head, 5)->borderRight, report::BorderThick); // the last shown column
    EXPECT_FLOAT_EQ(cell(head, 6)->width, 0);
    // The six shown columns make 440 pixels, or 6600 twips. The print width left over is halved to
    // give the left edge of the first column.
    const float total = (35 + 90 + 130 + 60 + 35 + 90) * 15;
    EXPECT_NEAR(cell(head, 0)->left, (r->printWidth - total) / 2, 0.5);
    report::Section &row = r->detail();
    EXPECT_EQ(cell(row, 3)->borderLeft, report::BorderNone); // no line between surname and name
    EXPECT_EQ(cell(row, 5)->alignment, report::AlignRight);
    EXPECT_EQ(cell(row, 0)->alignment, report::AlignCenter);

    // Extra cells line up with the columns; the hidden column adds no width.
    QVector<report::Label *> extra;
    // The footer also holds other labels, such as the signer's title, so the extra cells are
    // picked out by caption. They keep the order in which they were added, which the indexes below
    // rely on.
    for (int i = 0; i < r->reportFooter().count(); ++i) {
        auto *l = dynamic_cast<report::Label *>(r->reportFooter().at(i));
        if (l && QStringList{QStringLiteral("Tổng cộng"), QStringLiteral("5"), QStringLiteral("hết")}.contains(l->caption))
            extra << l;
    }
    ASSERT_EQ(extra.size(), 3);
    // Three columns of 35, 90 and 130 pixels make 3825 twips, so the next cell has to start where
    // column 4 does.
    EXPECT_FLOAT_EQ(extra[0]->width, (35 + 90 + 130) * 15);
    EXPECT_FLOAT_EQ(extra[1]->left, cell(head, 3)->left);
    // The cell covers columns 5 to 7, but the hidden seventh has no width: 125 pixels, or 1875
    // twips. It still closes the table with the thick right border.
    EXPECT_FLOAT_EQ(extra[2]->width, (35 + 90) * 15);
    EXPECT_EQ(extra[2]->borderRight, report::BorderThick);

    // The extra rows belonged to that print only.
    EXPECT_EQ(local().scalar(QStringLiteral("SELECT COUNT(*) FROM DataAdd")).toInt(), 0);
    // Built from the same Config and Data tables; only DataAdd was emptied by the first report, so
    // the table prints again without its extra rows.
    auto second = std::make_shared<rptPrint>();
    second->SetupReport();
    EXPECT_FALSE(captionsOf(*second).contains(QStringLiteral("Tổng cộng")));
}

TEST_P(GridPrint, ACellThatWrapsMakesItsRowTallerAndNothingIsCut)
{
    // RowHeight is the least height of a row: the short second row stays at 300, and only the
    // wrapping first row may go beyond it.
    addBaocao(conn(), QStringLiteral("DSGRID"), {{QStringLiteral("RowHeight"), 300}, {QStringLiteral("HeaderHeight"), 500}});
    auto grid = classGrid({QStringLiteral("SV001|Nguyễn Văn|An|0|Thành phố Hồ Chí Minh"), QStringLiteral("SV002|Trần Thị|Bình|1|K21A")});
    modGridPrint::storeTables(*grid, modGridPrint::loadColumns(*grid, QStringLiteral("frmDS")));
    auto r = std::make_shared<rptPrint>();
    r->SetupReport();
    QVector<float> rows;
    // Heights are read from the pages laid out by run(), because rows grow per record there and
    // the detail section alone shows only the design.
    for (const report::Page &p : r->run())
        for (const report::PlacedBand &b : p.bands) {
            if (b.kind != report::SectionKind::Detail)
                continue;
            rows << b.height;
            for (const auto &c : b.content->controls) {
                if (c->type() != report::ControlType::Label)
                    continue;
                const auto *l = static_cast<const report::Label *>(c.get());
                // Every cell of the row is as tall as the row, and its text fits inside.
                EXPECT_FLOAT_EQ(l->height, b.height) << qPrintable(l->caption);
                EXPECT_LE(report::captionHeight(*l), l->height) << qPrintable(l->caption);
            }
        }
    ASSERT_EQ(rows.size(), 2);
    EXPECT_GT(rows[0], 300) << "the long place name takes more than one line";
    EXPECT_FLOAT_EQ(rows[1], 300);
}

TEST(ReportText, AFixedLabelTooNarrowForItsTextShrinksTheText)
{
    // The student card's heading: 3500 twips wide.
    report::Label l;
    l.width = 3500;
    l.height = 360;
    l.fontSize = 14;
    l.bold = true;
    l.wordWrap = false;
    l.caption = QStringLiteral("THẺ SINH VIÊN");
    EXPECT_FLOAT_EQ(report::drawnFontSize(l), 14) << "a short heading keeps its size";
    l.caption = QStringLiteral("THẺ SINH VIÊN/ STUDENT IDENTITY CARD");
    const float size = report::drawnFontSize(l);
    EXPECT_LT(size, 14);
    EXPECT_GT(size, 4);
    // At that size the heading stands on one line of the label's width.
    report::Label drawn = l;
    // Measures with wrapping switched on: if the text at the reduced size is no taller in the
    // label's width than in one far too wide to wrap, it fits on a single line.
    drawn.fontSize = size;
    drawn.wordWrap = true;
    report::Label wide = drawn;
    wide.width = 100000;
    EXPECT_FLOAT_EQ(report::captionHeight(drawn), report::captionHeight(wide));
    // A wrapping label keeps its size: it grows instead.
    l.wordWrap = true;
    EXPECT_FLOAT_EQ(report::drawnFontSize(l), 14);
}

TEST_P(GridPrint, EmptyDataStillPrintsHeadingsAndCountLines)
{
    auto grid = classGrid(kStudents.mid(0, 2));
    // With both rows unselected storeTables writes the columns to Config but no row to Data, which
    // is the case the report must survive.
    grid->setRowSelected(1, false);
    grid->setRowSelected(2, false);
    QVector<PrintColumn> cols = modGridPrint::loadColumns(*grid, QStringLiteral("frmDS"));
    cols[5].thongke = true;
    modGridPrint::storeTables(*grid, cols);
    gTieude1 = QStringLiteral("A");
    gTieude3 = QStringLiteral("C");
    auto r = std::make_shared<rptPrint>();
    r->SetupReport();
    // The first title takes 400 and the third 300, while the empty second one leaves no gap
    // between them.
    EXPECT_FLOAT_EQ(r->reportHeader().height, 1170 + 400 + 300 + 100);
    const QStringList text = captionsOf(*r);
    // The count line is printed with its label and no values, so there is no percentage worked out
    // of zero rows.
    EXPECT_TRUE(text.contains(QStringLiteral("Lớp : ")));
    EXPECT_FALSE(text.contains(QStringLiteral("SV001")));
}

// Stands in for the program's preview host while it lives. The host hands over the window, so the
// catcher owns it and deletes it at the end. The callback holds this object's address, hence the
// host is cleared in the destructor.
class PreviewCatcher {
public:
    PreviewCatcher()
    {
        report::setPreviewHost([this](QWidget *w, const QString &caption, const QString &close) {
            captions << caption;
            closed << close;
            windows.emplace_back(w);
        });
    }
    ~PreviewCatcher() { report::setPreviewHost({}); }
    QStringList captions, closed;
    std::vector<std::unique_ptr<QWidget>> windows;
};

// Answers each message box with OK and keeps its text, so no box waits for a user. The handler
// that was set before is put back on destruction.
struct Boxes {
    Boxes()
    {
        previous = controls::setMessageHandler([this](const controls::MessageRequest &r) {
            texts << r.text;
            return int(controls::AnsOK);
        });
    }
    ~Boxes() { controls::setMessageHandler(previous); }
    QStringList texts;
    controls::MessageHandler previous;
};

TEST_P(GridPrint, OptionsWindowStoresWhatTheUserArranged)
{
    addBaocao(conn(), QStringLiteral("DSGRID"));
    auto grid = classGrid(kStudents);
    // frmPrint takes its grid, the window name for stored options and the titles from these
    // globals, so they must be set before it is constructed.
    gGrid = grid.get();
    gThamso = QStringLiteral("frmDSSV");
    gTieude1 = QStringLiteral("danh sách");
    gTieude2 = QStringLiteral("Lớp K21");
    gLaQuantri = true;
    gMaUser = QStringLiteral("admin");

    frmPrint w;
    EXPECT_EQ(w.txtTieude1->text(), QStringLiteral("DANH SÁCH"));
    // The window's grid has one row per column of the printed list: cell 1 is the position, 2 the
    // title, 3 the width and 7 the show tick.
    ASSERT_EQ(w.Grid->Rows(), 7);
    EXPECT_EQ(w.Grid->CellText(7, 7), QStringLiteral("0")); // the hidden column starts unticked
    EXPECT_TRUE(w.cmdAddRow->isEnabled());

    // Move "Tên" above "Họ lót", add a column, untick the class.
    w.Grid->setCurrentCell(4, 2);
    w.cmdPrev_Click();
    // The selection goes along with the moved row, so a second click would move the same column
    // further up.
    EXPECT_EQ(w.Grid->Row(), 3);
    EXPECT_EQ(w.Grid->CellText(3, 2), QStringLiteral("Tên"));
    EXPECT_EQ(w.Grid->CellText(3, 1), QStringLiteral("3")); // position numbers stay
    w.cmdAddRow_Click();
    ASSERT_EQ(w.Grid->Rows(), 8);
    EXPECT_EQ(w.Grid->CellText(8, 2), QStringLiteral("Nhập tên cột"));
    w.Grid->setCellText(8, 2, QStringLiteral("Ký tên"));
    w.Grid->setCellText(6, 7, QStringLiteral("0"));
    // Row 3 now holds "Tên", the caller's column 4, so this width is expected under ColWidth04
    // further down.
    w.Grid->setCellText(3, 3, QStringLiteral("75"));
    w.txtTieude3->setText(QStringLiteral("Học kỳ 1"));

    // Has to be in place before OK, which opens the preview through the host.
    PreviewCatcher previews;
    w.cmdOK_Click();
    EXPECT_TRUE(gDongY);
    // OK uses up the handed-over grid and window name, so whoever opens the window again must set
    // both first.
    EXPECT_EQ(gGrid, nullptr);
    EXPECT_TRUE(gThamso.isEmpty());
    EXPECT_EQ(gMaNDBaocao, QStringLiteral("BC_DSGRID"));
    ASSERT_EQ(previews.captions, QStringList{QStringLiteral("Bản in dữ liệu")});
    EXPECT_EQ(previews.closed, QStringList{QStringLiteral("frmPrint")});

    // Data follows the arranged order, given name before surname. The unticked class is still
    // stored, as is the added column, whose title lives in Config only.
    EXPECT_EQ(dataRow(2), (QStringList{"2", "SV002", "Bình", "Trần Thị", "x", "K21A", "ẩn 2", ""}));
    EXPECT_EQ(local().scalar(QStringLiteral("SELECT Fld FROM Config WHERE TT = 8")).toString(), QStringLiteral("Ký tên"));
    EXPECT_EQ(modDeclares::ReadIniDB(QStringLiteral("frmDSSV"), QStringLiteral("ColWidth04")), QStringLiteral("75"));
    EXPECT_EQ(modDeclares::ReadIniDB(QStringLiteral("frmDSSV"), QStringLiteral("Tieude3")), QStringLiteral("Học kỳ 1"));

    // The next opening shows what was kept.
    gGrid = grid.get();
    gThamso = QStringLiteral("frmDSSV");
    frmPrint again;
    // The move is not kept: "Tên" is back on row 4, and its width of 75 came back with it.
    EXPECT_EQ(again.Grid->CellText(4, 3), QStringLiteral("75"));
    EXPECT_EQ(again.Grid->CellText(6, 7), QStringLiteral("0"));
    // Defaults bring back the grid's own settings.
    again.cmdDefault_Click();
    EXPECT_EQ(again.Grid->CellText(4, 3), QStringLiteral("60"));
    EXPECT_EQ(again.Grid->CellText(6, 7), QStringLiteral("1"));
    again.cmdExit_Click();
    EXPECT_FALSE(gDongY);
}

// Two workstations hold the print options of one list window: an option B
// changed after A opened is refused at A's OK with the window's message (A
// prints nothing and B's option stays); an option only A changed is kept
// beside B's.
TEST_P(GridPrint, AStaleOptionIsRefusedAndTheOthersOptionsStay)
{
    addBaocao(conn(), QStringLiteral("DSGRID"));
    auto grid = classGrid(kStudents);
    QStringList messages;
    const controls::MessageHandler previous = controls::setMessageHandler([&messages](const controls::MessageRequest &r) {
        messages << r.text;
        return int(controls::AnsOK);
    });
    // Sets the globals afresh for each window, since an OK in one of them clears the grid and the
    // window name.
    const auto open = [&grid] {
        gGrid = grid.get();
        gThamso = QStringLiteral("frmDSSV");
        gTieude1 = QStringLiteral("danh sách");
        return std::make_unique<frmPrint>();
    };
    PreviewCatcher previews;
    // In the first pass both windows change column 3 and A is refused; in the second A changes
    // column 5 and both changes stand. B writes 93 and then 95, so the width left by the first
    // pass cannot satisfy the second.
    for (const int aColumn : {3, 5}) {
        SCOPED_TRACE(aColumn);
        // Both windows must be open before either saves; only then does A hold values older than
        // B's.
        auto a = open();
        auto b = open();
        b->Grid->setCellText(3, 3, QStringLiteral("%1").arg(90 + aColumn));
        b->cmdOK_Click();
        ASSERT_TRUE(gDongY) << messages.join(QLatin1Char('|')).toStdString();
        a->Grid->setCellText(aColumn, 3, QStringLiteral("55"));
        // Drops what came up before, so that the count below covers A's OK alone.
        messages.clear();
        a->cmdOK_Click();
        const QString width = modDeclares::ReadIniDB(QStringLiteral("frmDSSV"), QStringLiteral("ColWidth03"));
        EXPECT_EQ(width, QString::number(90 + aColumn)) << "B's width stays";
        if (aColumn == 3) {
            EXPECT_FALSE(gDongY);
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages.at(0).contains(QStringLiteral("ở máy khác"))) << messages.at(0).toStdString();
        } else {
            EXPECT_TRUE(gDongY) << messages.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(modDeclares::ReadIniDB(QStringLiteral("frmDSSV"), QStringLiteral("ColWidth05")), QStringLiteral("55"));
        }
    }
    controls::setMessageHandler(previous);
}

TEST_P(GridPrint, ExtraRowsFixTheColumnsAndAreDroppedWhenNothingIsPrinted)
{
    auto grid = classGrid(kStudents);
    ColDefs cells;
    // One cell across all seven columns. Its span relies on the caller's column order and number,
    // which is why moving and adding are switched off while such a row is waiting; going back to
    // the defaults stays possible.
    AddColDef(cells, QStringLiteral("Tổng"), 7, 0);
    SaveDataAdd(cells);
    gGrid = grid.get();
    gThamso = QStringLiteral("frmHocphi");
    {
        frmPrint w;
        EXPECT_FALSE(w.cmdNext->isEnabled());
        EXPECT_FALSE(w.cmdPrev->isEnabled());
        EXPECT_FALSE(w.cmdAddRow->isEnabled());
        EXPECT_TRUE(w.cmdDefault->isEnabled());
    }
    // Leaving through the print button's path without printing drops them.
    QTimer::singleShot(0, [] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<frmPrint *>(top))
                p->cmdExit_Click();
    });
    EXPECT_FALSE(modGridPrint::PrintGrid(grid.get(), QStringLiteral("frmHocphi"), QStringLiteral("a"), QString()));
    EXPECT_EQ(local().scalar(QStringLiteral("SELECT COUNT(*) FROM DataAdd")).toInt(), 0);
    // Leaving without printing must not leave column settings behind either, not just the extra
    // rows.
    EXPECT_EQ(local().scalar(QStringLiteral("SELECT COUNT(*) FROM Config")).toInt(), 0);

    Boxes boxes;
    auto empty = classGrid({});
    // A grid without rows is turned down with a message before any window opens, so no queued exit
    // is needed here.
    EXPECT_FALSE(modGridPrint::PrintGrid(empty.get(), QStringLiteral("frmX"), QString(), QString()));
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Không có dữ liệu để in.")});
}

CAD_DB_TEST(GridPrint);

} // namespace
