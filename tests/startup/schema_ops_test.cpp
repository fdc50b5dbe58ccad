/*
 * Changes the schema of a test database and checks the result through the catalogue, through the
 * rows kept, and through writes that must succeed or throw. Changes run in a SchemaTransaction
 * opened by testkit::schemaChange for the tests' own tables, and they count once commit() has
 * returned; where a change fails, the tests expect the former state. The foreign key tests start
 * from the linked tables of makeFamily(). Repeated changes are expected to return false and do
 * nothing.
 */
#include "testkit/TestDb.h"
#include "testkit/Guard.h"
#include "testkit/SchemaTest.h"

#include "shared/db/Catalogue.h"
#include "shared/db/Dialect.h"
#include "shared/db/Recordset.h"
#include "shared/db/SchemaOps.h"
#include "shared/modSQLsys.h"

using namespace db;
using namespace db::col;

namespace {

// The tables these tests make, change and write.
const QStringList kOwnTables{"P", "Q", "C", "T", "Mau", "CT"};

class SchemaOps : public testkit::DbTest {
protected:
    // A fatal failure or a skip in the base SetUp() returns from that function alone, so it has to
    // be asked for here; otherwise ensureTypes would run on a connection that may not be open.
    void SetUp() override
    {
        testkit::DbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        dialect::ensureTypes(conn());
    }

    // Gives -1 for a column that does not exist, so a comparison with a type code then fails with
    // a visible value.
    int xtype(const QString &table, const QString &column)
    {
        for (const ColumnInfo &ci : columnsOf(conn(), table))
            if (ci.name.compare(column, Qt::CaseInsensitive) == 0)
                return ci.xtype;
        return -1;
    }

    // The key's columns are joined with commas, so a key of two columns matches only when asked
    // for as "a,b". Names are compared without case, onUpdate exactly.
    bool hasForeignKey(const QString &table, const QString &column, const QString &refTable, const QString &onUpdate)
    {
        for (const ForeignKeyInfo &fk : foreignKeysOf(conn(), table))
            if (fk.columns.join(QLatin1Char(',')).compare(column, Qt::CaseInsensitive) == 0
                && fk.refTable.compare(refTable, Qt::CaseInsensitive) == 0 && fk.onUpdate == onUpdate)
                return true;
        return false;
    }

    // Parent P (key referenced by child C with a cascade), Q the table P will point to.
    void makeFamily()
    {
        Connection &c = conn();
        SchemaTransaction tx = testkit::schemaChange(c, kOwnTables);
        schema::createTable(c, {"Q", {text("MaQ", 10), text("TenQ", 50)}, {"MaQ"}, {}, {}});
        // P has no primary key: ID numbers the rows, and the unique index on MaP is what C's
        // foreign key refers to. P must therefore exist with its index before C is made, and a
        // rebuild of P must bring the index back.
        schema::createTable(c, {"P",
                                {identity("ID"), text("MaP", 10).required(), text("MaQ", 10), text("Ten", 50),
                                 integer("Diem").withDefault("0")},
                                {},
                                {},
                                {{"IX_P_MaP", {"MaP"}, true}}});
        schema::createTable(c, {"C",
                                {text("MaP", 10), integer("Lan")},
                                {"MaP", "Lan"},
                                {{"FK_C_P", {"MaP"}, "P", {"MaP"}, true, false}},
                                {}});
        // p1 and p2 will point to q1, while p3 gets Null. A foreign key accepts Null, so the key
        // on MaQ can be added later without a violation.
        testkit::seeded(c, QStringLiteral("INSERT INTO Q (MaQ, TenQ) VALUES ('q1', 'Một')"));
        for (int i = 1; i <= 3; ++i)
            testkit::seeded(c, QStringLiteral("INSERT INTO P (MaP, MaQ, Ten) VALUES (?, ?, ?)"),
                   {QStringLiteral("p%1").arg(i), i == 3 ? QVariant() : QVariant(QStringLiteral("q1")), QStringLiteral("Tên %1").arg(i)});
        testkit::seeded(c, QStringLiteral("INSERT INTO C (MaP, Lan) VALUES ('p1', 1), ('p1', 2), ('p2', 1)"));
        // A deleted top row: the numbering must not hand its number out again.
        testkit::seeded(c, QStringLiteral("INSERT INTO P (MaP, Ten) VALUES ('p9', 'x')"));
        // p1 to p3 take the numbers 1 to 3 and p9 takes 4. A numbering worked out from the highest
        // row left would give 4 again; the next row must get at least 5.
        testkit::seeded(c, QStringLiteral("DELETE FROM P WHERE MaP = 'p9'"));
        tx.commit();
    }
};

TEST_P(SchemaOps, GeneratedTypesReportServerTypeCodesAndCompareWithoutCase)
{
    Connection &c = conn();
    const TableDef t{"Mau",
                     {text("Ma", 10), longText("Dai"), tinyInt("Nho"), smallInt("Vua"), integer("So"), bigInt("Lon"),
                      real("Diem"), floatNumber("Kep"), dateTime("Ngay"), bit("Co").withDefault("0"), image("Anh")},
                     {"Ma"},
                     {},
                     {}};
    {
        SchemaTransaction tx = testkit::schemaChange(c, kOwnTables);
        EXPECT_TRUE(schema::createTable(c, t));
        EXPECT_FALSE(schema::createTable(c, t));
        tx.commit();
    }
    const QVector<QPair<const char *, int>> expected{{"Ma", 231}, {"Nho", 48},  {"Vua", 52},  {"So", 56},
                                                     {"Lon", 127}, {"Diem", 59}, {"Kep", 62},  {"Ngay", 61},
                                                     {"Co", 104},  {"Anh", 34}};
    for (const auto &e : expected)
        EXPECT_EQ(xtype(QStringLiteral("Mau"), QLatin1String(e.first)), e.second) << e.first;
    EXPECT_EQ(modSQLsys::GetKieuCot(QStringLiteral("Mau"), QStringLiteral("So")), 1);
    EXPECT_EQ(modSQLsys::GetKieuCot(QStringLiteral("Mau"), QStringLiteral("Ngay")), 2);
    EXPECT_EQ(modSQLsys::GetKieuCot(QStringLiteral("Mau"), QStringLiteral("Co")), 6);
    EXPECT_EQ(modSQLsys::GetKieuCot(QStringLiteral("Mau"), QStringLiteral("Ma")), 0);

    // The length is given because the first byte is 0; without it QByteArray would read an empty C
    // string and the test would store no bytes.
    testkit::seeded(c, QStringLiteral("INSERT INTO Mau (Ma, Anh) VALUES (?, ?)"), {QStringLiteral("AbC"), QByteArray("\x00\x01\xff", 3)});
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM Mau WHERE Ma = ?"), {QStringLiteral("aBc")}).toInt(), 1);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT Co FROM Mau")).toInt(), 0);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT Anh FROM Mau")).toByteArray(), QByteArray("\x00\x01\xff", 3));
    // "ABC" differs from the stored "AbC" in case alone, so the primary key must ignore case just
    // as the comparison above does.
    EXPECT_THROW(testkit::seeded(c, QStringLiteral("INSERT INTO Mau (Ma) VALUES ('ABC')")), DbError);
}

TEST_P(SchemaOps, AddedColumnLeavesExistingRowsNullUnlessRequired)
{
    Connection &c = conn();
    {
        SchemaTransaction tx = testkit::schemaChange(c, kOwnTables);
        schema::createTable(c, {"T", {text("Ma", 10)}, {"Ma"}, {}, {}});
        tx.commit();
    }
    testkit::seeded(c, QStringLiteral("INSERT INTO T (Ma) VALUES ('a')"));
    {
        SchemaTransaction tx = testkit::schemaChange(c, kOwnTables);
        // Row "a" exists before the columns do. Co has a default but is not required, so "a" keeps
        // Null and just the later row "b" gets 0. Phan is required and cannot be Null, so its
        // default "000" goes into "a" as well.
        EXPECT_TRUE(schema::addColumn(c, QStringLiteral("T"), bit("Co").withDefault("0")));
        EXPECT_FALSE(schema::addColumn(c, QStringLiteral("t"), bit("CO").withDefault("0")));
        EXPECT_TRUE(schema::addColumn(c, QStringLiteral("T"), text("Phan", 10).withDefault("'000'").required()));
        tx.commit();
    }
    testkit::seeded(c, QStringLiteral("INSERT INTO T (Ma) VALUES ('b')"));
    Recordset rs = c.query(QStringLiteral("SELECT Ma, Co, Phan FROM T ORDER BY Ma"));
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_TRUE(rs[QStringLiteral("Co")].isNull());
    EXPECT_EQ(rs[QStringLiteral("Phan")].toString(), QStringLiteral("000"));
    rs.MoveNext();
    EXPECT_EQ(rs[QStringLiteral("Co")].toInt(), 0);
    EXPECT_EQ(rs[QStringLiteral("Phan")].toString(), QStringLiteral("000"));
}

TEST_P(SchemaOps, AddedForeignKeyKeepsRowsIndexesNumberingAndDependentKeys)
{
    makeFamily();
    Connection &c = conn();
    {
        SchemaTransaction tx = testkit::schemaChange(c, kOwnTables);
        EXPECT_TRUE(schema::addForeignKey(c, QStringLiteral("P"), {"FK_P_Q", {"MaQ"}, "Q", {"MaQ"}, true, false}));
        EXPECT_FALSE(schema::addForeignKey(c, QStringLiteral("P"), {"fk_p_q", {"MaQ"}, "Q", {"MaQ"}, true, false}));
        tx.commit();
    }
    EXPECT_TRUE(schema::objectExists(c, QStringLiteral("FK_P_Q")));
    EXPECT_TRUE(hasForeignKey(QStringLiteral("P"), QStringLiteral("MaQ"), QStringLiteral("Q"), QStringLiteral("CASCADE")));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM P")).toInt(), 3);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT Ten FROM P WHERE MaP = 'p2'")).toString(), QStringLiteral("Tên 2"));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT Diem FROM P WHERE MaP = 'p2'")).toInt(), 0);
    // The unique index survived the rebuild.
    EXPECT_THROW(testkit::seeded(c, QStringLiteral("INSERT INTO P (MaP) VALUES ('P1')")), DbError);
    // The numbering goes on after the highest number ever given.
    testkit::seeded(c, QStringLiteral("INSERT INTO P (MaP) VALUES ('p5')"));
    // The test is for at least 5 and not for 5 itself, since the refused insert above may have
    // used up a number: a PostgreSQL sequence does not take one back.
    EXPECT_GE(c.scalar(QStringLiteral("SELECT ID FROM P WHERE MaP = 'p5'")).toInt(), 5);
    // The new key cascades and refuses; the child's key on P still cascades.
    testkit::seeded(c, QStringLiteral("UPDATE Q SET MaQ = 'q2' WHERE MaQ = 'q1'"));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM P WHERE MaQ = 'q2'")).toInt(), 2);
    // p3 held Null until now. "zz" has no row in Q, so the new key must refuse it.
    EXPECT_THROW(testkit::seeded(c, QStringLiteral("UPDATE P SET MaQ = 'zz' WHERE MaP = 'p3'")), DbError);
    testkit::seeded(c, QStringLiteral("UPDATE P SET MaP = 'p7' WHERE MaP = 'p1'"));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM C WHERE MaP = 'p7'")).toInt(), 2);
    EXPECT_TRUE(hasForeignKey(QStringLiteral("C"), QStringLiteral("MaP"), QStringLiteral("P"), QStringLiteral("CASCADE")));
}

TEST_P(SchemaOps, ForeignKeyThatRowsViolateIsRefusedAndNothingChanges)
{
    makeFamily();
    Connection &c = conn();
    // "khong" has no row in Q. This is accepted now, as the key does not exist yet, and stands in
    // the way when it is added.
    testkit::seeded(c, QStringLiteral("UPDATE P SET MaQ = 'khong' WHERE MaP = 'p3'"));
    // The whole change sits inside the macro, so it may throw at addForeignKey or at commit().
    // Either way tx is destroyed without a finished commit, which must roll the change back.
    EXPECT_THROW(
        {
            SchemaTransaction tx = testkit::schemaChange(c, kOwnTables);
            schema::addForeignKey(c, QStringLiteral("P"), {"FK_P_Q", {"MaQ"}, "Q", {"MaQ"}, true, false});
            tx.commit();
        },
        DbError);
    EXPECT_FALSE(schema::objectExists(c, QStringLiteral("FK_P_Q")));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM P")).toInt(), 3);
    // Enforcement is back on after the failed change.
    EXPECT_THROW(testkit::seeded(c, QStringLiteral("INSERT INTO C (MaP, Lan) VALUES ('none', 1)")), DbError);
}

// Rows written while the keys are off are checked at the commit, with no
// change of the schema beside them (a parent's row deleted, a child's row
// added); a change that wrote no row commits.
TEST_P(SchemaOps, RowsThatBreakAKeyWhileTheKeysAreOffAreRefusedAtTheCommit)
{
    makeFamily();
    Connection &c = conn();
    for (const char *sql : {"DELETE FROM P WHERE MaP = 'p2'", "INSERT INTO C (MaP, Lan) VALUES ('none', 1)"}) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(
            {
                SchemaTransaction tx = testkit::schemaChange(c, kOwnTables);
                c.exec(QLatin1String(sql));
                tx.commit();
            },
            DbError);
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM P WHERE MaP = 'p2'")).toInt(), 1);
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM C WHERE MaP = 'none'")).toInt(), 0);
    }
    SchemaTransaction tx = testkit::schemaChange(c, kOwnTables);
    // Both bad writes were rolled back, so no row has MaP "none" and the update touches nothing.
    c.exec(QStringLiteral("UPDATE C SET Lan = 3 WHERE MaP = 'none'"));
    EXPECT_NO_THROW(tx.commit());
}

TEST_P(SchemaOps, PrimaryKeyAndColumnTypeChangeKeepRows)
{
    Connection &c = conn();
    {
        SchemaTransaction tx = testkit::schemaChange(c, kOwnTables);
        schema::createTable(c, {"CT", {text("MaNG", 10), text("MaHP", 10), text("So", 20), text("Ghichu", 50)}, {"MaNG", "MaHP"}, {}, {}});
        tx.commit();
    }
    testkit::seeded(c, QStringLiteral("INSERT INTO CT (MaNG, MaHP, So, Ghichu) VALUES ('n', 'h1', '12', 'x'), ('n', 'h2', '7', NULL)"));
    {
        SchemaTransaction tx = testkit::schemaChange(c, kOwnTables);
        // The order matters: MaCN must exist and hold "000" in the old rows before it can join the
        // primary key, whose columns may not be Null.
        schema::addColumn(c, QStringLiteral("CT"), text("MaCN", 10).withDefault("'000'").required());
        schema::changePrimaryKey(c, QStringLiteral("CT"), {"MaNG", "MaHP", "MaCN"});
        EXPECT_TRUE(schema::changeColumnType(c, QStringLiteral("CT"), integer("So")));
        EXPECT_FALSE(schema::changeColumnType(c, QStringLiteral("CT"), integer("So")));
        tx.commit();
    }
    EXPECT_EQ(schema::primaryKey(c, QStringLiteral("CT")).join(QLatin1Char(',')).toLower(), QStringLiteral("mang,mahp,macn"));
    EXPECT_TRUE(schema::objectExists(c, QStringLiteral("PK_CT")));
    EXPECT_EQ(xtype(QStringLiteral("CT"), QStringLiteral("So")), 56);
    // The text "12" must have become the number 12, so adding 1 gives 13.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT So + 1 FROM CT WHERE MaHP = 'h1'")).toInt(), 13);
    // The old row ("n", "h1") now has MaCN "000", so the same pair with "001" is a new key. The
    // next insert repeats that key in capitals and must fail, which leaves two old rows and one
    // new one.
    testkit::seeded(c, QStringLiteral("INSERT INTO CT (MaNG, MaHP, MaCN) VALUES ('n', 'h1', '001')"));
    EXPECT_THROW(testkit::seeded(c, QStringLiteral("INSERT INTO CT (MaNG, MaHP, MaCN) VALUES ('N', 'H1', '001')")), DbError);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM CT")).toInt(), 3);
}

TEST_P(SchemaOps, SqliteRebuildOutsideASchemaTransactionIsRefused)
{
    if (isPostgres())
        GTEST_SKIP() << "PostgreSQL changes keys in place";
    makeFamily();
    EXPECT_THROW(schema::addForeignKey(conn(), QStringLiteral("P"), {"FK_P_Q", {"MaQ"}, "Q", {"MaQ"}, true, false}), DbError);
    // SQLite ignores a switch of foreign key enforcement inside an open transaction, so a schema
    // change that needs the keys off cannot start within another one and has to be refused at
    // once.
    Transaction outer(conn());
    EXPECT_THROW(SchemaTransaction inner = testkit::schemaChange(conn(), kOwnTables), DbError);
}

CAD_DB_TEST(SchemaOps);

} // namespace
