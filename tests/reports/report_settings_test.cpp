// The report settings window and its dialogs: what is loaded, checked and
// stored, in one transaction, only with the right.
#include "GridFixture.h"

#include "reports/BaocaoSetup.h"
#include "reports/frmBaocaoSetup.h"
#include "reports/frmReportDialogs.h"
#include "shared/controls/MessageBox.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDeclares.h"
#include "testkit/Guard.h"
#include "testkit/Refusal.h"
#include "testkit/Tools.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace reporttest;
using namespace modBaocaoSetup;

namespace {

// Drives the report settings through their whole path: Load reads a report into a ReportSettings,
// the test edits a copy, and Save gets both the loaded and the edited one, writes the differences
// and refuses stale ones. Later tests take the same path through the settings window and the small
// dialogs. The signed-in user, the message handler and the workstation file live outside the
// database, so SetUp and TearDown set and reset them for each test.
class Settings : public GridPrintTest {
protected:
    void SetUp() override
    {
        GridPrintTest::SetUp();
        // The base SetUp may have failed or skipped, and neither stops this function by itself.
        if (HasFatalFailure() || IsSkipped())
            return;
        auto &c = conn();
        // Both lookup tables are emptied first, so that the tests can rely on exactly three text
        // styles and three paper sizes. The TT values fix the order: fonts[0] is TDBC1, fonts[1]
        // is TDTAB and fonts[2] is NDTAB.
        testkit::seeded(c, QStringLiteral("DELETE FROM Kieuchu"));
        testkit::seeded(c, QStringLiteral("DELETE FROM KhoGiay"));
        testkit::seeded(c, QStringLiteral("INSERT INTO Kieuchu (MaKC, TenKC, TT) VALUES ('TDBC1', 'Tiêu đề 1', 1), "
                              "('TDTAB', 'Tiêu đề bảng', 2), ('NDTAB', 'Nội dung bảng', 3)"));
        testkit::seeded(c, QStringLiteral("INSERT INTO KhoGiay (MaKG, Khogiay) VALUES (9, 'A4'), (8, 'A3'), (255, 'Tùy chọn')"));
        addBaocao(c, QStringLiteral("DSGRID"),
                  {{QStringLiteral("TenBC"), QStringLiteral("In danh sách từ lưới")},
                   {QStringLiteral("Tieude"), QStringLiteral("DANH SÁCH")},
                   {QStringLiteral("TieudeEN"), QStringLiteral("LIST")},
                   {QStringLiteral("CVNguoiky"), QStringLiteral("TRƯỞNG PHÒNG")}});
        // A second report is needed for the switching test, and as one that teachers may not
        // change.
        addBaocao(c, QStringLiteral("DSLOP"), {{QStringLiteral("TenBC"), QStringLiteral("Danh sách lớp")}});
        // Only TDTAB gets a stored font, so after loading fonts[1] is on and the other two styles
        // are off.
        addFont(c, QStringLiteral("DSGRID"), QStringLiteral("TDTAB"), QStringLiteral("Times New Roman"), 12);
        addText(c, QStringLiteral("DSGRID"), QStringLiteral("tieude"), QStringLiteral("Danh sách"), QStringLiteral("List"));
        addColumn(c, QStringLiteral("DSGRID"), QStringLiteral("stt"), 1, 500);
        addColumn(c, QStringLiteral("DSGRID"), QStringLiteral("hoten"), 2, 2500);
        testkit::seeded(c, QStringLiteral("INSERT INTO Users (MaUser, Name, Quantri) VALUES ('admin', 'Quản trị', 1), ('khach', 'Khách', 0)"));
        // HT_BC is the right that lets staff change report settings. khach has no row here and
        // serves as the user who may only look.
        testkit::seeded(c, QStringLiteral("INSERT INTO Rights (MaUser, MaND, Ok) VALUES ('admin', 'HT_BC', 1)"));
        signIn(QStringLiteral("admin"), true);
        // Messages are collected and answered with OK, since a real message box would wait for a
        // click and hang the test. The lambda holds this fixture's pointer, so TearDown must put
        // the previous handler back before the fixture is gone.
        m_previous = controls::setMessageHandler([this](const controls::MessageRequest &r) {
            m_messages << r.text;
            return int(controls::AnsOK);
        });
    }
    void TearDown() override
    {
        controls::setMessageHandler(m_previous);
        // The settings window opens the report named by this entry, so a value left behind would
        // decide what a later test's window shows.
        testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("MaBC"), QString());
        GridPrintTest::TearDown();
    }
    // Login and staff flag are set separately, so a test can sign in a teacher whose login equals
    // that of a staff user.
    static void signIn(const QString &user, bool staff)
    {
        gMaUser = user;
        gLaQuantri = staff;
    }
    db::Value baocao(const char *column, const QString &code = QStringLiteral("DSGRID"))
    {
        // A column name cannot be a bound parameter and is pasted into the statement, so pass only
        // literals; the report code is bound.
        return conn().scalar(QStringLiteral("SELECT %1 FROM Baocao WHERE MaBC = ?").arg(QLatin1String(column)), {code});
    }
    // Each call loads afresh, so a change made by one case cannot reach the next.
    General valid()
    {
        General g = LoadGeneral(QStringLiteral("DSGRID"));
        return g;
    }

    QStringList m_messages;
    controls::MessageHandler m_previous;
};

TEST_P(Settings, ChecksRunInOrder)
{
    // Each case breaks one field of a valid report, so the number that comes back names the check
    // that caught it. Check 0 means nothing was wrong, and tab says where the window should lead
    // the user.
    struct Case {
        const char *what;
        std::function<void(QString &, General &)> change;
        int check;
        int tab;
    };
    // Some cases mark limits of the rules: blanks count as empty for the unit and the place, an
    // English half alone is title enough, 31/02/2024 has the right form but is no date, and a bad
    // signing date is reported even while the report is dated today.
    const Case cases[] = {
        {"valid", [](QString &, General &) {}, 0, 0},
        {"no report", [](QString &code, General &) { code.clear(); }, 1, 0},
        {"no title", [](QString &, General &g) { g.tieude.clear(); }, 2, 0},
        {"title only in English", [](QString &, General &g) { g.tieude = QStringLiteral("/ LIST"); }, 0, 0},
        {"empty unit", [](QString &, General &g) { g.capBanhanh = 2; g.donvitructhuoc = QStringLiteral("  "); }, 3, 1},
        {"no paper", [](QString &, General &g) { g.maKG = -1; }, 4, 1},
        {"bad date", [](QString &, General &g) { g.ngayky = QStringLiteral("31/02/2024"); }, 5, 1},
        {"bad date while dated today", [](QString &, General &g) { g.sysDate = true; g.ngayky = QStringLiteral("x"); }, 5, 1},
        {"good date", [](QString &, General &g) { g.ngayky = QStringLiteral("05/01/2024"); }, 0, 0},
        {"no place", [](QString &, General &g) { g.noiky = QStringLiteral(" "); }, 6, 1},
        {"zero row height", [](QString &, General &g) { g.rowHeight = QStringLiteral("0"); }, 7, 1},
        {"row height not a number", [](QString &, General &g) { g.rowHeight = QStringLiteral("cao"); }, 7, 1},
        {"heading height", [](QString &, General &g) { g.headerHeight = QStringLiteral("-5"); }, 8, 1},
        {"no signer title", [](QString &, General &g) { g.cv.clear(); }, 9, 2},
    };
    for (const Case &c : cases) {
        QString code = QStringLiteral("DSGRID");
        General g = valid();
        c.change(code, g);
        const Problem p = KiemtraNhap(code, g);
        EXPECT_EQ(p.check, c.check) << c.what;
        EXPECT_EQ(p.tab, c.tab) << c.what;
    }
}

TEST_P(Settings, SaveStoresEverythingWithBoundTexts)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("chuky.png"));
    // The size of 40 by 20 is what the reload below uses to recognise the stored picture.
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(picture));

    // The loaded state stays untouched next to the edited copy, because Save needs both to tell
    // what was changed.
    const ReportSettings loaded = Load(QStringLiteral("DSGRID"));
    ReportSettings now = loaded;
    General &g = now.general;
    // One input field holds two columns: Tieude and TieudeEN are shown joined by a slash and a
    // blank.
    EXPECT_EQ(g.tieude, QStringLiteral("DANH SÁCH/ LIST"));
    // This title has four slashes, and only the last one, with a blank after it, may separate the
    // languages. Splitting at the first would cut the decision number in two.
    g.tieude = QStringLiteral("Số 12/QĐ-ĐHX ngày 01/02/2024 / Decision no. 12");
    g.noiky = QStringLiteral("Hà Nội");
    g.ngayky = QStringLiteral("05/01/2024");
    g.sysDate = false;
    // The fraction is dropped and not rounded: 320.7 is stored as 320, and the column width 2600.9
    // below as 2600.
    g.rowHeight = QStringLiteral("320.7");
    g.ht = QStringLiteral("Nguyễn Văn O'Brien");
    g.capBanhanh = 2;
    g.donvitructhuoc = QStringLiteral("Khoa Công nghệ");
    g.horizontal = true;
    g.maKG = 8;
    g.ngonngu = 2;
    g.chukyRight = picture;
    QVector<FontRow> &fonts = now.fonts;
    // Indexing past the end of a QVector is undefined, so the test stops here if the styles did
    // not load.
    ASSERT_EQ(fonts.size(), 3);
    EXPECT_TRUE(fonts[1].on);
    EXPECT_EQ(fonts[1].font, QStringLiteral("Times New Roman"));
    EXPECT_FALSE(fonts[0].on);
    // A style without a stored row still loads with a font name, ready to be switched on.
    EXPECT_EQ(fonts[0].font, QStringLiteral("Arial"));
    fonts[0].on = true;
    fonts[0].size = QStringLiteral("0");
    // Switching a style off deletes its row. TDBC1 is added and TDTAB removed, which is why one
    // Dinhdang row is expected after the save.
    fonts[1].on = false;
    now.columns[1].width = QStringLiteral("2600.9");
    now.texts[0].en.clear();

    Save(QStringLiteral("DSGRID"), QStringLiteral("In danh sách từ lưới"), loaded, now);
    EXPECT_EQ(baocao("Tieude").toString(), QStringLiteral("Số 12/QĐ-ĐHX ngày 01/02/2024"));
    EXPECT_EQ(baocao("TieudeEN").toString(), QStringLiteral("Decision no. 12"));
    // The new place has no slash, so the English half that was there before is cleared to NULL and
    // does not linger beside the new Vietnamese text.
    EXPECT_TRUE(baocao("NoikyEN").isNull());
    EXPECT_EQ(baocao("Nguoiky").toString(), QStringLiteral("Nguyễn Văn O'Brien"));
    EXPECT_EQ(baocao("Ngayky").toDate(), QDate(2024, 1, 5));
    EXPECT_EQ(baocao("SysDate").toInt(), 0);
    EXPECT_EQ(baocao("RowHeight").toInt(), 320);
    // The chosen level is not stored as it stands: level 2 becomes DvCT 0 with the unit's name in
    // Dvtructhuoc, and the reload below turns that back into 2.
    EXPECT_EQ(baocao("DvCT").toInt(), 0);
    EXPECT_EQ(baocao("Dvtructhuoc").toString(), QStringLiteral("Khoa Công nghệ"));
    EXPECT_EQ(baocao("Horizontal").toInt(), 1);
    EXPECT_EQ(baocao("MaKG").toInt(), 8);
    EXPECT_EQ(baocao("Ngonngu").toInt(), 2);
    EXPECT_FALSE(baocao("ChukyRight").isNull());
    EXPECT_TRUE(baocao("ChukyLeft").isNull());
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Dinhdang WHERE MaBC = 'DSGRID'")).toInt(), 1);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT SizeA FROM Dinhdang WHERE MaKC = 'TDBC1'")).toInt(), 0);
    // For this report the column widths belong to the workstation and are written to its ini file
    // under the report code.
    EXPECT_EQ(modDeclares::ReadIni(QStringLiteral("DSGRID"), QStringLiteral("hoten")), QStringLiteral("2600"));
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT NoidungEN FROM NoidungBC WHERE MaNDBC = 'tieude'")).isNull());
    // The second argument of Save is the name under which the change is logged.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Nhatky WHERE Ghichu = 'In danh sách từ lưới'")).toInt(), 1);

    // Reloading shows the stored picture and keeps it on the next save.
    ReportSettings back = Load(QStringLiteral("DSGRID"));
    // After loading, the field holds a marker in place of a file path. Saving with the marker must
    // keep the stored picture, which the second save below proves by changing only the place.
    EXPECT_EQ(back.general.chukyRight, kHavePicture);
    EXPECT_EQ(back.general.pictureRight.size(), QSize(40, 20));
    EXPECT_EQ(back.general.ngayky, QStringLiteral("05/01/2024"));
    EXPECT_EQ(back.general.capBanhanh, 2);
    ReportSettings again = back;
    again.general.noiky = QStringLiteral("Huế");
    Save(QStringLiteral("DSGRID"), QString(), back, again);
    EXPECT_FALSE(baocao("ChukyRight").isNull());
    EXPECT_EQ(baocao("Noiky").toString(), QStringLiteral("Huế"));
}

TEST_P(Settings, ANullFontSizeStaysNull)
{
    testkit::seeded(conn(), QStringLiteral("UPDATE Dinhdang SET SizeA = NULL WHERE MaBC = 'DSGRID'"));
    const ReportSettings loaded = Load(QStringLiteral("DSGRID"));
    ASSERT_TRUE(loaded.fonts[1].on);
    // NULL loads as an empty text, unlike a stored 0, so the two can be told apart when saving.
    EXPECT_EQ(loaded.fonts[1].size, QString());
    ReportSettings now = loaded;
    // Only the font name changes, yet the style's row is written again. The size must go back as
    // NULL and not as 0, and the row must not be doubled.
    now.fonts[1].font = QStringLiteral("Liberation Serif");
    Save(QStringLiteral("DSGRID"), QString(), loaded, now);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Dinhdang WHERE MaBC = 'DSGRID' AND SizeA IS NULL")).toInt(), 1);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Dinhdang WHERE MaBC = 'DSGRID'")).toInt(), 1);
}

TEST_P(Settings, StudentCardTextsAndFeeListColumns)
{
    auto &c = conn();
    addBaocao(c, QStringLiteral("TH_SV"), {{QStringLiteral("CVNguoiky"), QStringLiteral("HIỆU TRƯỞNG")}});
    testkit::seeded(c, QStringLiteral("DELETE FROM TheSV"));
    // The student card keeps its captions in its own table, so Save has to carry the signer and
    // place over to these labels. They start as x to make a missed update visible.
    testkit::seeded(c, QStringLiteral("INSERT INTO TheSV (MaObj, Caption) VALUES ('lblDN', 'x'), ('lblCvNky', 'x'), ('lblNky', 'x'), ('tieude', 'x')"));
    const ReportSettings card = Load(QStringLiteral("TH_SV"));
    ReportSettings cardNow = card;
    General &g = cardNow.general;
    g.noiky = QStringLiteral("Đà Nẵng");
    // Quotes and SQL words in a name must arrive as plain text, which holds only if the value is
    // bound and not pasted into the statement.
    g.ht = QStringLiteral("Lê Văn A'); DROP TABLE TheSV; --");
    g.tieude = QStringLiteral("THẺ SINH VIÊN");
    Save(QStringLiteral("TH_SV"), QString(), card, cardNow);
    // The label is built from the place, here Đà Nẵng, followed by the fixed words for the date.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT Caption FROM TheSV WHERE MaObj = 'lblDN'")).toString(), QStringLiteral("Đà Nẵng, ngày"));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT Caption FROM TheSV WHERE MaObj = 'lblNky'")).toString(), g.ht);

    addBaocao(c, QStringLiteral("BK_HP"));
    for (int i = 1; i <= 3; ++i)
        testkit::seeded(c, QStringLiteral("INSERT INTO Dorongcot (MaBC, MaCot, Tencot, Tenhienthi, Dorong, TT, Show) VALUES ('BK_HP', ?, ?, ?, 1000, ?, 1)"),
               {QStringLiteral("c%1").arg(i), QStringLiteral("Cột %1").arg(i), QStringLiteral("Hiển thị %1").arg(i), i});
    const ReportSettings bkLoaded = Load(QStringLiteral("BK_HP"));
    ReportSettings bk = bkLoaded;
    QVector<ColumnRow> &cols = bk.columns;
    // The position in the vector becomes the stored order. After the swap cols[1] is c3 and
    // cols[2] is c2, so the edits that follow hit those columns: c3 gets the new caption and c2
    // the width 1200.
    std::swap(cols[1], cols[2]);
    cols[1].tenhienthi = QStringLiteral("Số tiền 'đã nộp'");
    cols[0].show = false;
    cols[2].width = QStringLiteral("1200");
    bk.general.cv = QStringLiteral("KẾ TOÁN");
    Save(QStringLiteral("BK_HP"), QString(), bkLoaded, bk);
    // Reading by TT must give c1, c3, c2. The fields are fetched by position: 0 is the code, 2 the
    // caption, 3 the width and 4 the visible flag.
    db::Recordset rs = c.query(QStringLiteral("SELECT MaCot, TT, Tenhienthi, Dorong, Show FROM Dorongcot WHERE MaBC = 'BK_HP' ORDER BY TT"));
    ASSERT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(rs.value(0).toString(), QStringLiteral("c1"));
    EXPECT_EQ(rs.value(4).toInt(), 0);
    rs.MoveNext();
    EXPECT_EQ(rs.value(0).toString(), QStringLiteral("c3"));
    EXPECT_EQ(rs.value(2).toString(), QStringLiteral("Số tiền 'đã nộp'"));
    rs.MoveNext();
    EXPECT_EQ(rs.value(3).toInt(), 1200);
    // The workstation file is not written for the fee list.
    EXPECT_EQ(modDeclares::ReadIni(QStringLiteral("BK_HP"), QStringLiteral("c1"), QStringLiteral("none")), QStringLiteral("none"));

    cols[0].width = QStringLiteral("-5");
    EXPECT_THROW(Save(QStringLiteral("BK_HP"), QString(), bkLoaded, bk), db::DbError);
}

TEST_P(Settings, AFailedSaveLeavesEverythingAsItWas)
{
    // A width of its own in the workstation file makes it visible if the failed save touches that
    // file, which no database rollback would undo.
    testkit::setIni(QStringLiteral("DSGRID"), QStringLiteral("stt"), QStringLiteral("777"));
    const ReportSettings loaded = Load(QStringLiteral("DSGRID"));
    ReportSettings now = loaded;
    // One change for each part of the save: the report row, a new style, a changed style and a
    // text.
    now.general.noiky = QStringLiteral("Huế");
    now.fonts[0].on = true;
    now.fonts[1].font = QStringLiteral("Liberation Serif");
    now.texts[0].vn = QStringLiteral("Danh sách mới");
    // The text's row went meanwhile: the last part of the save is refused, after the row and the fonts were written.
    testkit::seeded(conn(), QStringLiteral("DELETE FROM NoidungBC WHERE MaBC = 'DSGRID'"));
    EXPECT_THROW(Save(QStringLiteral("DSGRID"), QString(), loaded, now), db::DbError);
    EXPECT_EQ(baocao("Noiky").toString(), QStringLiteral("Hà Nội"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Font FROM Dinhdang WHERE MaBC = 'DSGRID' AND MaKC = 'TDTAB'")).toString(),
              QStringLiteral("Times New Roman"));
    EXPECT_EQ(modDeclares::ReadIni(QStringLiteral("DSGRID"), QStringLiteral("stt")), QStringLiteral("777"));
    // An open transaction left on the connection would swallow whatever is written next.
    EXPECT_EQ(conn().transactionDepth(), 0);
    // The style switched on above would make this 2 if its insert had survived.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Dinhdang WHERE MaBC = 'DSGRID'")).toInt(), 1);
    // A report whose row has gone stores nothing.
    EXPECT_THROW(Save(QStringLiteral("GONE"), QString(), Load(QStringLiteral("GONE")), now), recordsave::Stale);
}

TEST_P(Settings, WritesNeedTheRight)
{
    // The margins as the dialog loads them, which its save compares with.
    const auto margins = [](const char *code) {
        return ReadBaocao(QLatin1String(code), {QStringLiteral("Letrai"), QStringLiteral("Lephai"), QStringLiteral("Letren"),
                                                QStringLiteral("Leduoi")});
    };
    signIn(QStringLiteral("khach"), true);
    const ReportSettings loaded = Load(QStringLiteral("DSGRID"));
    ReportSettings now = loaded;
    now.general.noiky = QStringLiteral("Huế");
    EXPECT_THROW(Save(QStringLiteral("DSGRID"), QString(), loaded, now), db::DbError);
    EXPECT_THROW(SaveLegiay(QStringLiteral("DSGRID"), 5, 5, 5, 5, margins("DSGRID")), db::DbError);
    EXPECT_EQ(baocao("Letrai").toInt(), 10);
    // A teacher whose login equals a staff account gets no staff right: only
    // the five reports teachers see may be changed.
    signIn(QStringLiteral("admin"), false);
    // The same login with the staff flag off loses the HT_BC right. DSLOP is refused, while DSGRID
    // below is accepted as one of the teachers' reports.
    EXPECT_THROW(SaveLegiay(QStringLiteral("DSLOP"), 5, 5, 5, 5, margins("DSLOP")), db::DbError);
    SaveLegiay(QStringLiteral("DSGRID"), 7, 7, 7, 7, margins("DSGRID"));
    EXPECT_EQ(baocao("Letrai").toInt(), 7);
    // Teachers see their five reports only.
    addBaocao(conn(), QStringLiteral("BDLHP1"), {{QStringLiteral("TenBC"), QStringLiteral("Bảng điểm")}});
    QStringList codes;
    for (const ReportItem &r : ReportList())
        codes << r.code;
    // DSLOP exists but is missing from the list a teacher gets.
    EXPECT_EQ(codes, (QStringList{"BDLHP1", "DSGRID"}));
    // and the window lets them change and save those.
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("MaBC"), QStringLiteral("DSGRID"));
    {
        // The inner block destroys this window before the user is switched, as the rights shown
        // depend on who is signed in.
        frmBaocaoSetup w;
        EXPECT_EQ(w.currentCode(), QStringLiteral("DSGRID"));
        EXPECT_TRUE(w.cmdLuu->isEnabled());
        EXPECT_TRUE(w.cmdLegiay->isEnabled());
        EXPECT_TRUE(w.Grid->Editable());
    }
    // Staff without the right look, not change.
    signIn(QStringLiteral("khach"), true);
    frmBaocaoSetup w;
    EXPECT_FALSE(w.cmdLuu->isEnabled());
    EXPECT_FALSE(w.cmdLegiay->isEnabled());
    EXPECT_FALSE(w.Grid->Editable());
}

TEST_P(Settings, DialogsStoreSingleValues)
{
    {
        frmLegiay d(QStringLiteral("DSGRID"));
        EXPECT_EQ(d.txtTrai->text(), QStringLiteral("10"));
        // Zero counts as not entered and brings up the message. A negative value is refused too,
        // so the stored margin is still 10 after both attempts.
        d.txtPhai->setText(QStringLiteral("0"));
        d.cmdOK_Click();
        EXPECT_EQ(m_messages, QStringList{QStringLiteral("Chưa nhập kích thước.")});
        d.txtPhai->setText(QStringLiteral("-3"));
        d.cmdOK_Click();
        EXPECT_EQ(baocao("Lephai").toInt(), 10);
        // Margins keep their fraction, unlike row heights and column widths.
        d.txtTrai->setText(QStringLiteral("25.5"));
        d.txtPhai->setText(QStringLiteral("15"));
        d.cmdOK_Click();
        EXPECT_DOUBLE_EQ(baocao("Letrai").toDouble(), 25.5);
        EXPECT_EQ(baocao("Lephai").toInt(), 15);
    }
    {
        frmKhogiayTC d(QStringLiteral("DSGRID"));
        d.txtWidth->setText(QStringLiteral("300"));
        d.txtHeight->setText(QStringLiteral("120"));
        d.cmdOK_Click();
        EXPECT_EQ(baocao("Width").toInt(), 300);
        EXPECT_EQ(baocao("Height").toInt(), 120);
    }
    {
        frmNoidungBC d(QStringLiteral("DSGRID"), QStringLiteral("tieude"));
        EXPECT_EQ(d.txtNoidungVN->toPlainText(), QStringLiteral("Danh sách"));
        // The outer blanks belong to the text and must stay: 17 characters with the blanks plus
        // 2900 gives the 2917 expected below, so nothing is trimmed or cut off.
        d.txtNoidungVN->setPlainText(QStringLiteral("  Danh sách lớp  ") + QString(2900, QLatin1Char('x')));
        // A text of nothing but blanks is stored as NULL.
        d.txtNoidungEN->setPlainText(QStringLiteral("   "));
        d.txtChieucaoVN->setText(QStringLiteral("450"));
        d.cmdOK_Click();
        // This global tells the caller that the dialog was confirmed.
        EXPECT_TRUE(gDongY);
    }
    db::Recordset rs = conn().query(QStringLiteral("SELECT * FROM NoidungBC WHERE MaBC = 'DSGRID' AND MaNDBC = 'tieude'"));
    EXPECT_EQ(rs[QStringLiteral("NoidungVN")].toString().size(), 2917);
    EXPECT_TRUE(rs[QStringLiteral("NoidungVN")].toString().startsWith(QStringLiteral("  Danh sách lớp  ")));
    EXPECT_TRUE(rs[QStringLiteral("NoidungEN")].isNull());
    EXPECT_EQ(rs[QStringLiteral("ChieucaoVN")].toInt(), 450);
    EXPECT_TRUE(rs[QStringLiteral("ChieucaoEN")].isNull());
}

TEST_P(Settings, WindowLoadsEditsAndSaves)
{
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("MaBC"), QStringLiteral("DSGRID"));
    frmBaocaoSetup w;
    EXPECT_EQ(w.cboBaocao->ListCount(), 2);
    EXPECT_EQ(w.currentCode(), QStringLiteral("DSGRID"));
    EXPECT_EQ(w.txtTieude->text(), QStringLiteral("DANH SÁCH/ LIST"));
    // The combo box yields the paper's key and not its name; 9 is A4.
    EXPECT_EQ(w.cboKG->SelItemText(), QStringLiteral("9"));
    // The date is locked while the report is dated by the system, and the unit while the chosen
    // level does not need one.
    EXPECT_FALSE(w.txtNgayky->isEnabled());
    EXPECT_FALSE(w.txtDonvitructhuoc->isEnabled());
    // The window is never shown, so isVisible would be false for every control. isVisibleTo asks
    // whether the button would appear with its window.
    EXPECT_FALSE(w.cmdNext->isVisibleTo(&w));
    EXPECT_EQ(w.Grid->Rows(), 3);
    EXPECT_EQ(w.GridDR->Rows(), 2);
    EXPECT_EQ(w.GridNDBC->CellText(1, 4), QStringLiteral("Danh sách"));

    // The font button sets one style, or all of them.
    w.Grid->setCurrentCell(1, 2);
    w.applyFont(QStringLiteral("Liberation Serif"), 13);
    EXPECT_EQ(w.Grid->CellText(1, 1), QStringLiteral("1"));
    EXPECT_EQ(w.Grid->CellText(3, 1), QStringLiteral("0"));
    w.chkAll->setChecked(true);
    w.applyFont(QStringLiteral("Liberation Sans"), 11);
    EXPECT_EQ(w.Grid->CellText(3, 3), QStringLiteral("Liberation Sans"));

    // Default widths come back only into the grid.
    w.GridDR->setCellText(2, 4, QStringLiteral("99"));
    w.cmdDefault_Click();
    // 2500 is the width seeded for hoten.
    EXPECT_EQ(w.GridDR->CellText(2, 4), QStringLiteral("2500"));

    // A failing check keeps the window and shows its tab.
    w.txtCv->clear();
    w.cmdOK_Click();
    EXPECT_EQ(m_messages.last(), QStringLiteral("Chưa nhập chức vụ người ký."));
    // The check for the signer's title reports tab 2, which is index 1 in the tab widget.
    EXPECT_EQ(w.bmTab->currentIndex(), 1);
    EXPECT_EQ(baocao("CVNguoiky").toString(), QStringLiteral("TRƯỞNG PHÒNG"));

    w.txtCv->setText(QStringLiteral("PHÓ TRƯỞNG PHÒNG / DEPUTY HEAD"));
    w.optDv0->setChecked(true);
    w.optNN[3]->setChecked(true);
    ASSERT_TRUE(w.cmdLuu_Click());
    EXPECT_EQ(baocao("CVNguoiky").toString(), QStringLiteral("PHÓ TRƯỞNG PHÒNG"));
    EXPECT_EQ(baocao("CVNguoikyEN").toString(), QStringLiteral("DEPUTY HEAD"));
    // The first unit option is stored as 1, the opposite of the 0 that goes with a named unit.
    EXPECT_EQ(baocao("DvCT").toInt(), 1);
    EXPECT_EQ(baocao("Ngonngu").toInt(), 3);
    // This style had no row before. It was switched on and given its font by the run over all
    // styles, and this shows that the grid's state reached the database.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Font FROM Dinhdang WHERE MaKC = 'NDTAB'")).toString(),
              QStringLiteral("Liberation Sans"));

    // Choosing another report discards unsaved edits; no report: Save warns.
    w.txtNoiky->setText(QStringLiteral("bỏ đi"));
    w.chooseReport(QStringLiteral("DSLOP"));
    w.chooseReport(QStringLiteral("DSGRID"));
    EXPECT_EQ(w.txtNoiky->text(), QStringLiteral("Hà Nội/ Ha Noi"));
    // An unknown code leaves no report chosen, so the save stops at the first check and returns
    // false.
    w.chooseReport(QStringLiteral("NONE"));
    EXPECT_FALSE(w.cmdLuu_Click());
    EXPECT_EQ(m_messages.last(), QStringLiteral("Chưa chọn báo cáo."));
}

// Two workstations hold the settings window of one report. A save writes
// only what its window changed: B's text and signing place survive A's save
// of a font. A stale change of a text or of the report row that the other
// changed since is refused with the window's question and writes nothing.
TEST_P(Settings, TwoWorkstationsKeepEachOthersChanges)
{
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("MaBC"), QStringLiteral("DSGRID"));
    // Both windows load before either saves. That makes the copy in window a out of date as soon
    // as b has saved.
    frmBaocaoSetup a;
    frmBaocaoSetup b;
    b.GridNDBC->setCellText(1, 4, QStringLiteral("Danh sách B"));
    b.txtNoiky->setText(QStringLiteral("Huế"));
    ASSERT_TRUE(b.cmdLuu_Click()) << m_messages.join(QLatin1Char('|')).toStdString();
    a.Grid->setCellText(1, 1, QStringLiteral("1"));
    // The save goes through although b has changed a text and the report row since, because a
    // changed only a font.
    ASSERT_TRUE(a.cmdLuu_Click()) << m_messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT NoidungVN FROM NoidungBC WHERE MaNDBC = 'tieude'")).toString(),
              QStringLiteral("Danh sách B"));
    EXPECT_EQ(baocao("Noiky").toString(), QStringLiteral("Huế"));
    // The seeded TDTAB and the TDBC1 that a switched on.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Dinhdang WHERE MaBC = 'DSGRID'")).toInt(), 2);

    struct Case {
        const char *what;
        std::function<void(frmBaocaoSetup &)> editA, editB;
        // check is a query for one value, and kept is the value of A that must still be there
        // after B was refused.
        const char *check, *kept;
    };
    // In the second case the two edit different fields of the same row, and B is still refused:
    // the report row is compared as a whole. RowHeight must stay at 300, not B's 400.
    const Case cases[] = {
        {"a text", [](frmBaocaoSetup &w) { w.GridNDBC->setCellText(1, 4, QStringLiteral("Danh sách A")); },
         [](frmBaocaoSetup &w) { w.GridNDBC->setCellText(1, 4, QStringLiteral("Danh sách B2")); },
         "SELECT NoidungVN FROM NoidungBC WHERE MaNDBC = 'tieude'", "Danh sách A"},
        {"the report row", [](frmBaocaoSetup &w) { w.txtTieude->setText(QStringLiteral("BẢNG A")); },
         [](frmBaocaoSetup &w) { w.txtRowHeight->setText(QStringLiteral("400")); }, "SELECT Tieude || '|' || RowHeight FROM Baocao "
                                                                                      "WHERE MaBC = 'DSGRID'",
         "BẢNG A|300"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // B's window is stale: A saves after B loaded.
        c.editA(a);
        // This succeeds in the first case only because a successful save also refreshes what the
        // window holds as loaded; B had changed the same text before A's first save.
        ASSERT_TRUE(a.cmdLuu_Click());
        c.editB(b);
        m_messages.clear();
        EXPECT_FALSE(b.cmdLuu_Click());
        ASSERT_EQ(m_messages.size(), 1);
        EXPECT_TRUE(testkit::isRefusal(m_messages.at(0), QString(), QStringLiteral("chưa được lưu")));
        EXPECT_EQ(conn().scalar(QString::fromLatin1(c.check)).toString(), QString::fromUtf8(c.kept));
        // Reloading drops B's refused edit and brings its copy up to date, so the next case meets
        // only its own conflict.
        b.chooseReport(QStringLiteral("DSGRID"));
    }
}

CAD_DB_TEST(Settings);

} // namespace
