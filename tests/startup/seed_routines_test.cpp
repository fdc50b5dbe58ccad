/*
 * Runs the seeding routines on a small set of hand-created tables and checks the rows they leave
 * behind. The fixture creates the tables, then opens a schema change that stays held while the
 * test body runs and is committed in teardown. Test bodies prepare a state with small insert
 * helpers or direct SQL, call one or more routines, and read the result back. Several tests run
 * the same routine twice, because a repeated run must neither duplicate rows, shift them again nor
 * overwrite an edit. The shared profile supplies installation values, so the fixture saves it
 * before the test body and puts it back afterwards.
 */
#include "startup/SchemaTables.h"
#include "testkit/TestDb.h"
#include "testkit/SchemaTest.h"

#include "shared/Profile.h"
#include "shared/db/Dialect.h"
#include "shared/db/Recordset.h"
#include "shared/db/SchemaOps.h"
#include "testkit/Guard.h"
#include "startup/UpgradeSeeds.h"
#include "startup/seed/modSeed.h"

using namespace modSeed;

namespace {

// The seeded tables alone, in their base layout, so the routines can be tried
// on small hand-made states. Each test runs inside the schema's transaction,
// as the upgrade runs the routines.
class SeedRoutines : public testkit::DbTest {
protected:
    void SetUp() override
    {
        testkit::DbTest::SetUp();
        // A fatal failure or a skip in the base setup returns to this method rather than ending
        // it, so the state has to be tested before any table is created.
        if (HasFatalFailure() || IsSkipped())
            return;
        makeTables();
        // Opened after makeTables, so the held change starts with the tables in place and the
        // fixture's own CREATE statements are not part of it.
        m_upgrade = testkit::heldSchemaChange(conn(), schemaTables::currentTableNames());
    }
    // Creates parents before the tables that refer to them: Baocao before NoidungBC, and Noidung
    // before Rights. Type names come from the dialect helpers, so one set of statements can serve
    // different databases.
    void makeTables()
    {
        const testkit::Seeding seed("the seeded tables in their base layout");
        auto &c = conn();
        using namespace db::dialect;
        ensureTypes(c);
        const QString t10 = typeText(c, 10), t50 = typeText(c, 50), t200 = typeText(c, 200), i = typeInt(c);
        // The statement is left open here. The loop below appends one column per name, and the
        // exec after it adds the last two columns and the closing parenthesis.
        QString baocao = QStringLiteral("CREATE TABLE Baocao (MaBC %1 PRIMARY KEY, TenBC %2").arg(t10, t200);
        for (const char *col : {"DvCT", "Noiky", "Ngayky", "Nguoiky", "CVNguoiky", "KyTL", "TL", "NguoikyTL",
                                "CVNguoikyTL", "Horizontal", "RowHeight", "Use", "NguoikyLeft", "CVNguoikyLeft",
                                "KyTLLeft", "TLLeft", "NguoikyTLLeft", "CVNguoikyTLLeft", "SysDate", "Tieude",
                                "HeaderHeight", "MaKG", "Width", "Height", "Letrai", "Lephai", "Letren", "Leduoi"}) {
            const QString name = QLatin1String(col);
            // Ngayky gets the date type, names in the list get an integer, and the rest fall
            // through to text. The list is split and compared by whole name: a plain substring
            // search would find TL inside KyTL and TLLeft inside KyTLLeft and turn both text
            // columns into integers.
            const QString type = name == QLatin1String("Ngayky") ? typeDateTime(c)
                                 : QStringLiteral("DvCT KyTL Horizontal RowHeight Use KyTLLeft SysDate HeaderHeight "
                                                  "MaKG Width Height Letrai Lephai Letren Leduoi")
                                           .split(QLatin1Char(' '))
                                           .contains(name)
                                     ? i
                                     : t200;
            baocao += QStringLiteral(", %1 %2").arg(name, type);
        }
        // The defaults fill Ngonngu with 0 and TiengAnh with 1 when an insert omits them, as the
        // report helper does. The report block test expects these same two values.
        c.exec(baocao + QStringLiteral(", Ngonngu %1 DEFAULT 0, TiengAnh %1 DEFAULT 1)").arg(i));
        // The key pairs report and column code, so a code such as mahp may occur in several
        // reports but once in each.
        c.exec(QStringLiteral("CREATE TABLE Dorongcot (MaBC %1, MaCot %2, Tencot %3, Dorong %4, TT %4, Tenhienthi %3, "
                              "Show %4, Align %4, PRIMARY KEY (MaBC, MaCot))")
                   .arg(t10, t50, t200, i));
        // A text row needs its report to exist first, which is why tests add a Baocao row before
        // they add texts. The cascades make texts follow a renamed report code and vanish with a
        // deleted report.
        c.exec(QStringLiteral("CREATE TABLE NoidungBC (MaBC %1 REFERENCES Baocao (MaBC) ON UPDATE CASCADE ON DELETE "
                              "CASCADE, MaNDBC %2, Noidung %3, NoidungVN %4, NoidungEN %4, TT %5, ChieucaoVN %5, "
                              "ChieucaoEN %5, PRIMARY KEY (MaBC, MaNDBC))")
                   .arg(t10, t50, t200, typeText(c, 3000), i));
        c.exec(QStringLiteral("CREATE TABLE Noidung (MaND %1 PRIMARY KEY, Noidung %2, MaNDcha %1, TT %3)").arg(t50, t200, i));
        // This reference has no cascade, unlike the one in NoidungBC. While a grant points at a
        // code, the code's Noidung row can be neither deleted nor renamed, so a routine that
        // retires a code has to deal with its grants first.
        c.exec(QStringLiteral("CREATE TABLE Rights (MaUser %1, MaND %1 REFERENCES Noidung (MaND), Ok %2, "
                              "PRIMARY KEY (MaUser, MaND))")
                   .arg(t50, typeBit(c)));
        // Column list shared by the three TabCfg tables, which differ only in how ID is declared.
        // It carries the closing parenthesis, so each statement below just puts its ID column in
        // front.
        const QString cfg = QStringLiteral("FldName %1, TblName %1, Tengoi %2, TenCot %1, Width %3, Wdth %3, Show %4, "
                                           "InDS %4, Align %3, Algn %5, ColStyle %6, Type %5, STT %5, KeyA %7)")
                                .arg(typeText(c, 20), t50, i, typeBit(c), typeTinyInt(c), typeSmallInt(c), t50);
        c.exec(QStringLiteral("CREATE TABLE TabCfg (ID %1, ").arg(typeIdentity(c)) + cfg);
        c.exec(QStringLiteral("CREATE TABLE TabCfgHV (ID %1, ").arg(typeIdentity(c)) + cfg);
        // ID is a plain key here, not a generated one, because the caller of ThemTabCfgGV chooses
        // it: the tests pass 24 and expect to read 24 back.
        c.exec(QStringLiteral("CREATE TABLE TabCfgGV (ID %1 PRIMARY KEY, ").arg(i) + cfg);
        for (const char *t : {"t_MenuAdmin", "t_MenuGiaovien", "t_MenuSinhvien"})
            c.exec(QStringLiteral("CREATE TABLE %1 (ID %2, Text %3, URL %3, TT %4, Parent %4, IDLang %5)")
                       .arg(QLatin1String(t), typeIdentity(c), t200, i, t50));
        c.exec(QStringLiteral("CREATE TABLE Danhmuc (MaDM %1 PRIMARY KEY, TenDM %2, MaND %1, PrimaryKey %1)").arg(t50, t200));
        c.exec(QStringLiteral("CREATE TABLE Hocphan (MaHP %1 PRIMARY KEY, Hocphan %2, Viettat %2, HocphanEN %2, "
                              "ViettatEN %2, HocphanVN %2, ViettatVN %2)")
                   .arg(t10, t200));
        c.exec(QStringLiteral("CREATE TABLE IniString (iSection %1, iName %1, iValue %2, PRIMARY KEY (iSection, iName))")
                   .arg(t50, typeText(c, 2000)));
        // Copied before the test body runs, since tests change NoiKy, NguoiKy and DungNhapdiem2 in
        // the shared object and later tests must not see those values.
        m_saved = profile();
    }
    void TearDown() override
    {
        // The pointer is empty when setup stopped before opening the change, so it is tested
        // first. Commit and reset come before the base teardown; left to the destructor, the
        // transaction object would outlive that teardown.
        if (m_upgrade)
            m_upgrade->commit();
        m_upgrade.reset();
        profile() = m_saved;
        testkit::DbTest::TearDown();
    }

    int count(const QString &sql, const db::Params &params = {}) { return conn().scalar(sql, params).toInt(); }
    db::Recordset row(const QString &sql, const db::Params &params)
    {
        db::Recordset rs = db::Recordset::open(conn(), sql, params);
        // This is EXPECT and not ASSERT because googletest's fatal assertions need a function
        // returning void. A wrong count is recorded with the SQL text, and the recordset is still
        // handed to the caller.
        EXPECT_EQ(rs.RecordCount(), 1) << sql.toStdString();
        return rs;
    }
    // Fills just the code and the name. That is enough for tests in which the existence of a
    // report row is what matters, either as parent of its texts or to stop a block from being
    // added.
    void report(const QString &code)
    {
        conn().exec(QStringLiteral("INSERT INTO Baocao (MaBC, TenBC) VALUES (?, ?)"), {code, code});
    }
    // The name is set to the code itself, so a test can later tell whether a routine kept the old
    // name or wrote a new one. MaNDcha has no foreign key, so the parent given here need not
    // exist.
    void right(const QString &code, const QString &parent = QStringLiteral("ROOT"))
    {
        conn().exec(QStringLiteral("INSERT INTO Noidung (MaND, Noidung, MaNDcha, TT) VALUES (?, ?, ?, 0)"),
                    {code, code, parent});
    }
    // The code must already be in Noidung, because Rights refers to it; call right first.
    void grant(const QString &user, const QString &code, int ok)
    {
        conn().exec(QStringLiteral("INSERT INTO Rights (MaUser, MaND, Ok) VALUES (?, ?, ?)"), {user, code, ok});
    }
    QVariant okOf(const QString &user, const QString &code)
    {
        return conn().scalar(QStringLiteral("SELECT Ok FROM Rights WHERE MaUser = ? AND MaND = ?"), {user, code}).variant();
    }

private:
    InstitutionProfile m_saved;
    std::unique_ptr<db::SchemaTransaction> m_upgrade;
};

TEST_P(SeedRoutines, ReportTextDefaultsNullsAndHeights)
{
    report(QStringLiteral("R"));
    // Row a leaves both language texts null and passes negative heights. The Vietnamese text then
    // falls back to the label, while the English text and the two heights stay NULL.
    ThemNoidungBC(conn(), QStringLiteral("R"), QStringLiteral("a"), QStringLiteral("Nhãn"), {}, {}, -1, -1);
    // Row b gives both texts and uses 0 as the English height. Zero is a real height here; it is
    // the negative value that means none.
    ThemNoidungBC(conn(), QStringLiteral("R"), QStringLiteral("b"), QStringLiteral("Nhãn"), QStringLiteral("Văn bản"),
                  QStringLiteral("Text"), 600, 0);
    db::Recordset a = row(QStringLiteral("SELECT * FROM NoidungBC WHERE MaNDBC = ?"), {QStringLiteral("a")});
    EXPECT_EQ(a[QStringLiteral("Noidung")].toString(), QStringLiteral("Nhãn"));
    EXPECT_EQ(a[QStringLiteral("NoidungVN")].toString(), QStringLiteral("Nhãn"));
    EXPECT_TRUE(a[QStringLiteral("NoidungEN")].isNull());
    EXPECT_TRUE(a[QStringLiteral("ChieucaoVN")].isNull());
    EXPECT_TRUE(a[QStringLiteral("ChieucaoEN")].isNull());
    EXPECT_TRUE(a[QStringLiteral("TT")].isNull());
    db::Recordset b = row(QStringLiteral("SELECT * FROM NoidungBC WHERE MaNDBC = ?"), {QStringLiteral("b")});
    EXPECT_EQ(b[QStringLiteral("Noidung")].toString(), QStringLiteral("Nhãn"));
    EXPECT_EQ(b[QStringLiteral("NoidungVN")].toString(), QStringLiteral("Văn bản"));
    EXPECT_EQ(b[QStringLiteral("NoidungEN")].toString(), QStringLiteral("Text"));
    EXPECT_EQ(b[QStringLiteral("ChieucaoVN")].toInt(), 600);
    EXPECT_EQ(b[QStringLiteral("ChieucaoEN")].toInt(), 0);
    // Needed beside the toInt check above, because a NULL would also convert to 0.
    EXPECT_FALSE(b[QStringLiteral("ChieucaoEN")].isNull());

    // Without heights the routine works on a table that has no height columns yet.
    conn().exec(QStringLiteral("DROP TABLE NoidungBC"));
    // TT is missing here along with the heights, so the insert must not name that column either.
    // The reference to Baocao is left out as well.
    conn().exec(QStringLiteral("CREATE TABLE NoidungBC (MaBC %1, MaNDBC %1, Noidung %1, NoidungVN %1, NoidungEN %1, "
                               "PRIMARY KEY (MaBC, MaNDBC))")
                    .arg(db::dialect::typeText(conn(), 200)));
    ThemNoidungBC(conn(), QStringLiteral("R"), QStringLiteral("a"), QStringLiteral("Nhãn"), {}, QStringLiteral("Label"), -1, -1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NoidungBC")), 1);
}

// Every test-first routine: a second call with other values adds nothing and
// leaves the row as it was (a user's edit survives).
TEST_P(SeedRoutines, SecondCallChangesNothing)
{
    report(QStringLiteral("R"));
    struct Case {
        const char *table;
        std::function<void(const QString &)> add; // called with a text that differs between calls
        const char *edit;                          // what a user changes afterwards
        const char *check;                         // reads the edited field back
    };
    // Each case works on its own table, which starts empty, so the edits need no WHERE clause and
    // the row count can cover the whole table.
    const Case cases[] = {
        {"Dorongcot", [this](const QString &t) { ThemDorongcot(conn(), QStringLiteral("R"), QStringLiteral("stt"), t, 400, 1); },
         "UPDATE Dorongcot SET Tencot = 'edited', Dorong = 999", "SELECT Tencot FROM Dorongcot"},
        {"NoidungBC",
         [this](const QString &t) {
             // The Vietnamese text is null and so follows the label t. A second call that wrongly
             // updated the row would therefore show up in NoidungVN, the field that is read back.
             ThemNoidungBC(conn(), QStringLiteral("R"), QStringLiteral("stt"), t, {}, QStringLiteral("No"), -1, -1);
         },
         "UPDATE NoidungBC SET NoidungVN = 'edited'", "SELECT NoidungVN FROM NoidungBC"},
        {"Noidung", [this](const QString &t) { ThemNoidung(conn(), QStringLiteral("QL_X"), t, QStringLiteral("QL"), 3); },
         "UPDATE Noidung SET Noidung = 'edited'", "SELECT Noidung FROM Noidung"},
        {"TabCfg", [this](const QString &t) { ThemTabCfg(conn(), QStringLiteral("MaDT"), t); },
         "UPDATE TabCfg SET Tengoi = 'edited', Show = 1", "SELECT Tengoi FROM TabCfg"},
        {"TabCfgGV", [this](const QString &t) { ThemTabCfgGV(conn(), 24, QStringLiteral("MaDT"), t); },
         "UPDATE TabCfgGV SET Tengoi = 'edited'", "SELECT Tengoi FROM TabCfgGV"},
        {"TabCfgHV", [this](const QString &t) { ThemTabCfgHV(conn(), 11, QStringLiteral("MaDT"), t, t); },
         "UPDATE TabCfgHV SET Tengoi = 'edited'", "SELECT Tengoi FROM TabCfgHV"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        c.add(QStringLiteral("Dân tộc"));
        conn().exec(QLatin1String(c.edit));
        // The text differs from the first call on purpose. An update would read back as this text
        // instead of edited, and an insert would raise the count to 2.
        c.add(QStringLiteral("Khác"));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(c.table))), 1);
        EXPECT_EQ(conn().scalar(QLatin1String(c.check)).toString(), QStringLiteral("edited"));
    }
}

// Fixes where each argument lands. The number goes to ID in TabCfgGV (24, with STT at 50) but to
// STT in TabCfgHV (11). The first text given to ThemTabCfgHV is the long name and ends up in
// Tengoi.
TEST_P(SeedRoutines, ColumnSetRows)
{
    ThemTabCfg(conn(), QStringLiteral("MaDT"), QStringLiteral("Dân tộc"));
    ThemTabCfgGV(conn(), 24, QStringLiteral("MaDT"), QStringLiteral("Dân tộc"));
    ThemTabCfgHV(conn(), 11, QStringLiteral("MaDT"), QStringLiteral("Dân tộc dài"), QStringLiteral("Dân tộc"));
    db::Recordset s = row(QStringLiteral("SELECT * FROM TabCfg WHERE FldName = ?"), {QStringLiteral("MaDT")});
    EXPECT_EQ(s[QStringLiteral("TblName")].toString(), QStringLiteral("SinhVien"));
    EXPECT_EQ(s[QStringLiteral("Tengoi")].toString(), QStringLiteral("Dân tộc"));
    EXPECT_EQ(s[QStringLiteral("TenCot")].toString(), QStringLiteral("Dân tộc"));
    EXPECT_EQ(s[QStringLiteral("Width")].toInt(), 100);
    EXPECT_EQ(s[QStringLiteral("Wdth")].toInt(), 100);
    EXPECT_EQ(s[QStringLiteral("Show")].toInt(), 0);
    EXPECT_EQ(s[QStringLiteral("STT")].toInt(), 50);
    // Trimmed so that padding blanks around the stored text do not matter.
    EXPECT_EQ(s[QStringLiteral("KeyA")].toString().trimmed(), QStringLiteral("0"));
    db::Recordset g = row(QStringLiteral("SELECT * FROM TabCfgGV"), {});
    EXPECT_EQ(g[QStringLiteral("ID")].toInt(), 24);
    EXPECT_EQ(g[QStringLiteral("TblName")].toString(), QStringLiteral("Giaovien"));
    EXPECT_EQ(g[QStringLiteral("STT")].toInt(), 50);
    db::Recordset h = row(QStringLiteral("SELECT * FROM TabCfgHV"), {});
    EXPECT_EQ(h[QStringLiteral("TblName")].toString(), QStringLiteral("Sinhvien"));
    EXPECT_EQ(h[QStringLiteral("Tengoi")].toString(), QStringLiteral("Dân tộc dài"));
    EXPECT_EQ(h[QStringLiteral("STT")].toInt(), 11);
    // The student set is found again under either spelling of its table.
    conn().exec(QStringLiteral("UPDATE TabCfg SET TblName = 'Sinhvien'"));
    // The lower-case madt also shows that the field name is matched without regard to case;
    // otherwise this call would add a second row.
    ThemTabCfg(conn(), QStringLiteral("madt"), QStringLiteral("x"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TabCfg")), 1);
}

// Follows the values of one report seed into four tables: the settings row, its column widths, its
// texts and its entry in the rights tree.
TEST_P(SeedRoutines, ReportBlockBindsInstallationValues)
{
    profile().NoiKy = QStringLiteral("Đà Nẵng");
    // The apostrophe would break a statement that pasted the name in unescaped. The expected
    // signer is upper case, so the conversion has to handle accented letters too.
    profile().NguoiKy = QStringLiteral("Nguyễn Văn O'Neil");
    const ColumnSeed columns[] = {{"stt", "Số thứ tự", 500, 1}, {"ten", "Tên", 900, 2}};
    const TextSeed texts[] = {{"stt", "Stt", "No"}};
    // The numbers can be traced in the checks below: 1 is read back as Horizontal, 700 as
    // RowHeight, 600 as HeaderHeight, 20 as Letrai, 9 as Leduoi, and 33 as TT of the rights entry
    // BC_QDX.
    const ReportSeed r{"QDX", "Quyết định thử", "Quyết định", 1, 700, 600, 20, 20, 9, 9, 33};
    EXPECT_TRUE(addReport(conn(), r, columns, texts));
    db::Recordset b = row(QStringLiteral("SELECT * FROM Baocao WHERE MaBC = ?"), {QStringLiteral("QDX")});
    EXPECT_EQ(b[QStringLiteral("TenBC")].toString(), QStringLiteral("Quyết định thử"));
    EXPECT_EQ(b[QStringLiteral("Tieude")].toString(), QStringLiteral("QUYẾT ĐỊNH"));
    EXPECT_EQ(b[QStringLiteral("Noiky")].toString(), QStringLiteral("Đà Nẵng"));
    EXPECT_EQ(b[QStringLiteral("Nguoiky")].toString(), QStringLiteral("NGUYỄN VĂN O'NEIL"));
    EXPECT_EQ(b[QStringLiteral("CVNguoiky")].toString(), QStringLiteral("Người lập"));
    EXPECT_TRUE(b[QStringLiteral("Ngayky")].isNull());
    EXPECT_EQ(b[QStringLiteral("Horizontal")].toInt(), 1);
    EXPECT_EQ(b[QStringLiteral("RowHeight")].toInt(), 700);
    EXPECT_EQ(b[QStringLiteral("HeaderHeight")].toInt(), 600);
    EXPECT_EQ(b[QStringLiteral("MaKG")].toInt(), 9);
    EXPECT_EQ(b[QStringLiteral("Width")].toInt(), 210);
    EXPECT_EQ(b[QStringLiteral("Height")].toInt(), 297);
    EXPECT_EQ(b[QStringLiteral("Letrai")].toInt(), 20);
    EXPECT_EQ(b[QStringLiteral("Leduoi")].toInt(), 9);
    EXPECT_EQ(b[QStringLiteral("SysDate")].toInt(), 1);
    EXPECT_EQ(b[QStringLiteral("Use")].toInt(), 1);
    EXPECT_EQ(b[QStringLiteral("TL")].toString(), QString());
    // The column must hold an empty text, not NULL. The toString comparison above cannot separate
    // the two, since a null value also converts to an empty string.
    EXPECT_FALSE(b[QStringLiteral("TL")].isNull());
    EXPECT_EQ(b[QStringLiteral("Ngonngu")].toInt(), 0);
    EXPECT_EQ(b[QStringLiteral("TiengAnh")].toInt(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Dorongcot WHERE MaBC = 'QDX'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NoidungBC WHERE MaBC = 'QDX'")), 1);
    db::Recordset n = row(QStringLiteral("SELECT * FROM Noidung WHERE MaND = ?"), {QStringLiteral("BC_QDX")});
    EXPECT_EQ(n[QStringLiteral("Noidung")].toString(), QStringLiteral("Quyết định thử"));
    EXPECT_EQ(n[QStringLiteral("MaNDcha")].toString(), QStringLiteral("BC"));
    EXPECT_EQ(n[QStringLiteral("TT")].toInt(), 33);

    // An existing settings row stops the whole block: nothing is completed.
    conn().exec(QStringLiteral("DELETE FROM Dorongcot"));
    EXPECT_FALSE(addReport(conn(), r, columns, texts));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Dorongcot")), 0);
}

TEST_P(SeedRoutines, ExamEligibilityRightKeepsItsGrants)
{
    // Base tree with the old code only: it moves under the exam group.
    right(QStringLiteral("QL_PT"), QStringLiteral("QL"));
    right(QStringLiteral("TK_XETHP"), QStringLiteral("TK"));
    // QL_TCNT is removed rather than moved. It gets a grant below so that the removal has to clear
    // Rights before the code itself can go.
    right(QStringLiteral("QL_TCNT"), QStringLiteral("QL"));
    grant(QStringLiteral("an"), QStringLiteral("TK_XETHP"), 1);
    grant(QStringLiteral("binh"), QStringLiteral("TK_XETHP"), 0);
    grant(QStringLiteral("an"), QStringLiteral("QL_TCNT"), 1);
    seed::DoiNoidung_Phongthi(conn());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Noidung WHERE MaND IN ('TK_XETHP', 'QL_TCNT')")), 0);
    db::Recordset n = row(QStringLiteral("SELECT * FROM Noidung WHERE MaND = ?"), {QStringLiteral("QL_PT_XETHP")});
    // The helper wrote the code as the name, so finding the old code here proves that the name was
    // carried over to the new row.
    EXPECT_EQ(n[QStringLiteral("Noidung")].toString(), QStringLiteral("TK_XETHP"));
    EXPECT_EQ(n[QStringLiteral("MaNDcha")].toString(), QStringLiteral("QL_PT"));
    EXPECT_EQ(n[QStringLiteral("TT")].toInt(), -2);
    EXPECT_EQ(okOf(QStringLiteral("an"), QStringLiteral("QL_PT_XETHP")).toInt(), 1);
    EXPECT_EQ(okOf(QStringLiteral("binh"), QStringLiteral("QL_PT_XETHP")).toInt(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Rights WHERE MaND IN ('TK_XETHP', 'QL_TCNT')")), 0);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Noidung FROM Noidung WHERE MaND = 'QL_PT'")).toString(),
              QStringLiteral("Thi kết thúc học phần"));
    // The setup never adds QL_PT_HOANTHI, so the routine has to create it. Its -1 and the -2 of
    // the moved code both lie below the 0 that the helper gives to other entries.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT TT FROM Noidung WHERE MaND = 'QL_PT_HOANTHI'")).toInt(), -1);
}

TEST_P(SeedRoutines, ExamEligibilityRightMergesIntoAnExistingCode)
{
    // The base tree may hold both codes, and the rights form writes a row for
    // every code: a grant under either code survives as a grant of the new one.
    right(QStringLiteral("QL_PT"), QStringLiteral("QL"));
    right(QStringLiteral("TK_XETHP"), QStringLiteral("TK"));
    right(QStringLiteral("QL_PT_XETHP"), QStringLiteral("QL_PT"));
    // Rights is keyed by user and code, so simply renaming the code in these rows would collide
    // for an and binh, who hold both. The outcome is the larger value: an has 1 and 0 and keeps 1,
    // binh has 0 and 1 and keeps 1, and chi has just the old row and gets a new one with 1.
    grant(QStringLiteral("an"), QStringLiteral("TK_XETHP"), 1);
    grant(QStringLiteral("an"), QStringLiteral("QL_PT_XETHP"), 0);
    grant(QStringLiteral("binh"), QStringLiteral("TK_XETHP"), 0);
    grant(QStringLiteral("binh"), QStringLiteral("QL_PT_XETHP"), 1);
    grant(QStringLiteral("chi"), QStringLiteral("TK_XETHP"), 1);
    seed::DoiNoidung_Phongthi(conn());
    EXPECT_EQ(okOf(QStringLiteral("an"), QStringLiteral("QL_PT_XETHP")).toInt(), 1);
    EXPECT_EQ(okOf(QStringLiteral("binh"), QStringLiteral("QL_PT_XETHP")).toInt(), 1);
    EXPECT_EQ(okOf(QStringLiteral("chi"), QStringLiteral("QL_PT_XETHP")).toInt(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Rights WHERE MaND = 'TK_XETHP'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Noidung WHERE MaND = 'TK_XETHP'")), 0);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT MaNDcha FROM Noidung WHERE MaND = 'QL_PT_XETHP'")).toString(),
              QStringLiteral("QL_PT"));

    // A tree without either code: nothing is created.
    conn().exec(QStringLiteral("DELETE FROM Rights"));
    // The grants are deleted first because Rights still refers to this code. QL_PT stays, so the
    // routine finds the exam group but neither eligibility code.
    conn().exec(QStringLiteral("DELETE FROM Noidung WHERE MaND = 'QL_PT_XETHP'"));
    seed::DoiNoidung_Phongthi(conn());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Noidung WHERE MaND LIKE '%XETHP'")), 0);
}

TEST_P(SeedRoutines, HeightSettings)
{
    // The second argument, 77, is returned for numbers outside the range, such as 99999 and
    // -40000. Text without a leading number, such as abc, gives 0 and not 77. Halves go to the
    // even neighbour: 12.5 becomes 12 and 13.5 becomes 14. Trailing text is ignored, so 250px
    // gives 250.
    const struct {
        const char *text;
        int expected;
    } cases[] = {{"1000", 1000}, {" 600 ", 600}, {"12.5", 12}, {"13.5", 14}, {"-3", -3}, {"250px", 250},
                 {"", 0},        {"abc", 0},     {"99999", 77}, {"-40000", 77}};
    for (const auto &c : cases)
        EXPECT_EQ(heightSetting(QLatin1String(c.text), 77), c.expected) << c.text;
}

TEST_P(SeedRoutines, CertificateTextsComeFromOldSettings)
{
    for (const char *code : {"GCN", "GCN2", "GCNTNTT"})
        report(QLatin1String(code));
    auto set = [&](const char *section, const char *name, const QString &value) {
        conn().exec(QStringLiteral("INSERT INTO IniString (iSection, iName, iValue) VALUES (?, ?, ?)"),
                    {QLatin1String(section), QLatin1String(name), value});
    };
    set("GiayCN2", "txtNoidung1", QStringLiteral("Văn bản riêng"));
    set("GiayCN2", "txtChieucao1", QStringLiteral("800"));
    set("GiayCN2", "txtNoidung2", QString());
    // Stands for a text that was already edited. The copy has to leave it alone, as the last check
    // confirms.
    ThemNoidungBC(conn(), QStringLiteral("GCNTNTT"), QStringLiteral("noidung1"), QStringLiteral("Sửa rồi"), {}, {}, -1, -1);
    seed::ChepNoidungBC_IniString(conn());
    // Includes the row added by hand above, so the copy itself contributes four.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NoidungBC")), 5);
    db::Recordset gcn = row(QStringLiteral("SELECT * FROM NoidungBC WHERE MaBC = 'GCN'"), {});
    EXPECT_EQ(gcn[QStringLiteral("Noidung")].toString(), QStringLiteral("Nội dung chứng nhận"));
    // No settings were stored for GCN, so its texts and its height of 1000 are the routine's own
    // defaults.
    EXPECT_EQ(gcn[QStringLiteral("NoidungVN")].toString(), QStringLiteral("Hiện đang là sinh viên lớp <lop> . . ."));
    EXPECT_EQ(gcn[QStringLiteral("NoidungEN")].toString(), QStringLiteral("Hien dang la sinh vien lop <lop> . . ."));
    EXPECT_EQ(gcn[QStringLiteral("ChieucaoVN")].toInt(), 1000);
    db::Recordset one = row(QStringLiteral("SELECT * FROM NoidungBC WHERE MaBC = 'GCN2' AND MaNDBC = 'noidung1'"), {});
    EXPECT_EQ(one[QStringLiteral("NoidungVN")].toString(), QStringLiteral("Văn bản riêng"));
    EXPECT_EQ(one[QStringLiteral("ChieucaoVN")].toInt(), 800);
    // The stored 800 applies to the Vietnamese height alone; the English one keeps the default of
    // 1000.
    EXPECT_EQ(one[QStringLiteral("ChieucaoEN")].toInt(), 1000);
    // A stored empty text gives the label.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT NoidungVN FROM NoidungBC WHERE MaBC = 'GCN2' AND MaNDBC = 'noidung2'"))
                  .toString(),
              QStringLiteral("Nội dung sau thông tin sinh viên"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Noidung FROM NoidungBC WHERE MaBC = 'GCNTNTT' AND MaNDBC = 'noidung1'"))
                  .toString(),
              QStringLiteral("Sửa rồi"));
}

TEST_P(SeedRoutines, ColumnMovesHappenOnce)
{
    // A transcript in the old layout is laid out anew; BDSVHK's columns move down for the header.
    for (const char *code : {"KQDKH", "BDSVHT", "BDSVTN", "BDSVHK", "BDSVNH"})
        report(QLatin1String(code));
    // The first reports add nothing: their rows exist.
    for (auto *add : {&seed::ThemBaocao_KQDKH, &seed::ThemBaocao_BDSVTN, &seed::ThemBaocao_BDSVHT, &seed::ThemBaocao_BDSVHK})
        add(conn());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Dorongcot")), 0);
    // Builds the old layout of seven columns, with hocky in second place. The new layout of BDSVHT
    // has eleven columns and no hocky.
    for (const char *code : {"BDSVHT", "BDSVTN"})
        for (int tt = 1; tt <= 7; ++tt)
            ThemDorongcot(conn(), QLatin1String(code), tt == 2 ? QStringLiteral("hocky") : QStringLiteral("c%1").arg(tt),
                          QStringLiteral("x"), 500, tt);
    // Thirteen columns at places 1 to 13. The routine adds four, giving 17, and moves the existing
    // ones down by four, so k1 goes from 1 to 5.
    for (int tt = 1; tt <= 13; ++tt)
        ThemDorongcot(conn(), QStringLiteral("BDSVHK"), QStringLiteral("k%1").arg(tt), QStringLiteral("x"), 500, tt);
    // The second round must find the work done. Shifting again would put k1 at 9 instead of 5.
    for (int round = 0; round < 2; ++round) {
        seed::ThemDorongcot_BangdiemMoi(conn());
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Dorongcot WHERE MaBC = 'BDSVHT'")), 11);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Dorongcot WHERE MaBC = 'BDSVHT' AND MaCot = 'hocky'")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NoidungBC WHERE MaBC = 'BDSVTN'")), 5);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Dorongcot WHERE MaBC = 'BDSVHK'")), 17);
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT TT FROM Dorongcot WHERE MaBC = 'BDSVHK' AND MaCot = 'k1'")).toInt(), 5);
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT NoidungVN FROM NoidungBC WHERE MaBC = 'BDSVHK' AND MaNDBC = 'so'"))
                      .toString(),
                  QStringLiteral("Số: . . . . . . . . . /KQHK"));
    }
    // The course code goes in at place 7 (8 in the term transcripts); later columns move once.
    for (int round = 0; round < 2; ++round) {
        seed::ThemDorongcot_MaHPBangdiem(conn());
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT TT FROM Dorongcot WHERE MaBC = 'BDSVTN' AND MaCot = 'mahp'")).toInt(), 7);
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT TT FROM Dorongcot WHERE MaBC = 'BDSVTN' AND MaCot = 'nam'")).toInt(), 6);
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT TT FROM Dorongcot WHERE MaBC = 'BDSVTN' AND MaCot = 'hocphan'")).toInt(), 8);
        // After the shift by four, k3 stands at 7 and k4 at 8. The course code takes place 8, so
        // k3 stays and k4 moves to 9; a second shift would take it to 10.
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT TT FROM Dorongcot WHERE MaBC = 'BDSVHK' AND MaCot = 'k3'")).toInt(), 7);
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT TT FROM Dorongcot WHERE MaBC = 'BDSVHK' AND MaCot = 'k4'")).toInt(), 9);
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Dorong FROM Dorongcot WHERE MaBC = 'BDSVNH' AND MaCot = 'mahp'")).toInt(), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NoidungBC WHERE MaNDBC = 'mahp'")), 4);
    }
}

TEST_P(SeedRoutines, PortalMenusAreAddedOnce)
{
    // Switched on because the teacher menu rows checked below must point to the nhapdiem2 page.
    profile().DungNhapdiem2 = true;
    // An entry with this URL already exists under another text. The routine is expected to rename
    // it instead of adding a second Vietnamese one, and it counts among the six rows below.
    conn().exec(QStringLiteral("INSERT INTO t_MenuSinhvien (Text, URL, TT, Parent, IDLang) VALUES ('x', "
                               "'Sinhvien.aspx?Page=hocphi', 1, 5, 'VN')"));
    // The menu tables declare no unique key on URL and language, so the database would accept
    // repeats. The totals after two rounds show that the routines look before they insert.
    for (int round = 0; round < 2; ++round) {
        seed::ThemMenuSinhvien_Hocphi(conn());
        seed::ThemMenuGiaovien_Nhapdiem(conn());
        seed::ThemMenu_DangkyChuyennganh(conn());
        seed::ThemMenuSinhvien_Tichluy(conn());
        seed::ThemMenuAdmin_Slider(conn());
    }
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Text FROM t_MenuSinhvien WHERE URL = 'Sinhvien.aspx?Page=hocphi'")).toString(),
              QStringLiteral("Học phí lớp học phần"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM t_MenuSinhvien")), 6);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM t_MenuGiaovien WHERE URL = 'Giaovien.aspx?Page=nhapdiem2'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM t_MenuAdmin")), 2);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Text FROM t_MenuGiaovien WHERE IDLang = 'EN'")).toString(),
              QStringLiteral("Input result"));
}

TEST_P(SeedRoutines, ContractAnnexTextsAreReplacedOnce)
{
    // With no signer in the profile, the report must still be added, with an empty Nguoiky.
    profile().NguoiKy.clear();
    seed::ThemBaocao_PLHDGD(conn());
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Horizontal FROM Baocao WHERE MaBC = 'PLHDGD'")).toInt(), 1);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Nguoiky FROM Baocao WHERE MaBC = 'PLHDGD'")).toString(), QString());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NoidungBC WHERE MaBC = 'PLHDGD'")), 25);
    seed::DoiNoidungBC_PLHDGD(conn());
    // The edit falls between two runs of the replacement. The second run, and the repeated report
    // block after it, must keep both this text and the count of 25.
    conn().exec(QStringLiteral("UPDATE NoidungBC SET NoidungVN = 'edited' WHERE MaNDBC = 'hopdongso'"));
    seed::DoiNoidungBC_PLHDGD(conn());
    seed::ThemBaocao_PLHDGD(conn());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NoidungBC WHERE MaBC = 'PLHDGD'")), 25);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NoidungBC WHERE MaNDBC IN ('hopdonggiangdayso', 'kyngay')")), 0);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT NoidungVN FROM NoidungBC WHERE MaNDBC = 'hopdongso'")).toString(),
              QStringLiteral("edited"));
}

// googletest runs TEST_P bodies only for a suite that has been instantiated, so the fixture has to
// be named here after its tests.
CAD_DB_TEST(SeedRoutines);

} // namespace
