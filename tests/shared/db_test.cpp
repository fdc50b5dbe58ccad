/*
 * Runs the data layer against real databases and checks what comes back: kept reads, walks, record
 * sets, transactions, catalogue facts, worded errors, the shared saves and the guard that watches
 * writes. The DataLayer fixture builds a small schema of classes and students for each test, and
 * its tests branch on isPostgres() where SQLite and PostgreSQL behave apart. Bare writes are
 * mostly made under a testkit::Seeding, whose lifetime tells the guard that the test is making its
 * own data. The guard tests swap in a GuardRecorder, which collects reports and gives the kit's
 * guard back when it goes. Two tests at the end need no database: they only check how statement
 * texts are read.
 */
#include "testkit/TestDb.h"
#include "testkit/SchemaTest.h"

#include "shared/ErrorLog.h"
#include "shared/db/Catalogue.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/Recordset.h"
#include "shared/db/StatementCount.h"
#include "shared/db/LockedWrite.h"
#include "shared/db/SchemaOps.h"
#include "shared/db/WriteGuard.h"
#include "shared/RecordSave.h"
#include "shared/grid/GridSave.h"
#include "testkit/Guard.h"
#include "shared/db/RowUpdate.h"
#include "shared/modDeclares.h"
#include "shared/modGlobal.h"
#include "shared/modSQLsys.h"
#include "shared/modSysDate.h"
#include "testkit/Tools.h"

#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <functional>
#include <type_traits>
#include <sys/stat.h>

using namespace db;

namespace {

// Starting data shared by the tests: class C12ABC01 with students _001 to _005, class C12ABC02
// with none, an empty settings table and an empty log. Many expected figures below come straight
// from these rows (5 students, 6 after an add, 4 after a delete), so a row or column changed here
// has to be followed through the tests.
class DataLayer : public testkit::DbTest {
protected:
    // Calls the base SetUp first, because conn() is used from here on, then creates the tables in
    // the order their keys need: Lop before Sinhvien, which refers to it. The rows follow the same
    // order, classes before the students that name them.
    void SetUp() override
    {
        testkit::DbTest::SetUp();
        // A fatal failure or a skip in googletest only returns from the function it happened in,
        // so the base SetUp can have stopped early and still come back here. Without this check
        // the lines below would go on with a connection that may not be there.
        if (HasFatalFailure() || IsSkipped())
            return;
        Connection &c = conn();
        // Lives until SetUp returns, so all the tables and rows below are made under it; once it
        // is gone the test's own writes are judged again.
        const testkit::Seeding seed("two classes and their students");
        dialect::ensureTypes(c);
        c.exec(QStringLiteral("CREATE TABLE Lop (MaL %1 PRIMARY KEY, Tenlop %2)")
                   .arg(dialect::typeText(c, 8), dialect::typeText(c, 100)));
        // MaSV and Maso share %1, the 12-character text. The key to Lop cascades on update, which
        // KeysCascadeOnUpdate relies on, and has no action on delete, so deleting a class that
        // still has students is refused, which ClashesAreWordedByTheProgram relies on.
        c.exec(QStringLiteral("CREATE TABLE Sinhvien (MaSV %1 PRIMARY KEY, Maso %1, Holot %2, Ten %3, "
                              "MaL %4 REFERENCES Lop(MaL) ON UPDATE CASCADE, Ngaysinh %5, Tinhtrang %6, "
                              "Diem %7, Nu %8, Anh %9)")
                   .arg(dialect::typeText(c, 12), dialect::typeText(c, 50), dialect::typeText(c, 20),
                        dialect::typeText(c, 8), dialect::typeDateTime(c), dialect::typeTinyInt(c),
                        dialect::typeReal(c), dialect::typeBit(c), dialect::typeImage(c)));
        // The key is the pair of section and name, so the same name may stand in several sections.
        // iValue may be Null, and SettingsTable stores one to see that it reads as a missing
        // setting.
        c.exec(QStringLiteral("CREATE TABLE IniString (iSection %1 NOT NULL, iName %1 NOT NULL, iValue %2, "
                              "PRIMARY KEY (iSection, iName))")
                   .arg(dialect::typeText(c, 50), dialect::typeText(c, 2000)));
        c.exec(QStringLiteral("CREATE TABLE Nhatky (ID %1, Ghichu %2)")
                   .arg(dialect::typeIdentity(c), dialect::typeText(c, 200)));
        c.exec(QStringLiteral("INSERT INTO Lop (MaL, Tenlop) VALUES (?, ?)"), {QStringLiteral("C12ABC01"), QStringLiteral("Lớp A")});
        c.exec(QStringLiteral("INSERT INTO Lop (MaL, Tenlop) VALUES (?, ?)"), {QStringLiteral("C12ABC02"), QStringLiteral("Lớp B")});
        // Each student's values follow from i. For i = 2: code C12ABC01_002 (padded to three
        // digits), name Tên2, born 2 January 2000, Tinhtrang 0, Diem 8.4, Nu 0. Maso and Anh are
        // left out and so stay Null, which later tests use as their Null text and their empty
        // picture.
        for (int i = 1; i <= 5; ++i)
            c.exec(QStringLiteral("INSERT INTO Sinhvien (MaSV, Holot, Ten, MaL, Ngaysinh, Tinhtrang, Diem, Nu) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                   {QStringLiteral("C12ABC01_%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Nguyễn Văn"),
                    QStringLiteral("Tên%1").arg(i), QStringLiteral("C12ABC01"), QDate(2000, 1, i), i % 2,
                    6.4f + float(i), i % 2});
    }
};

// Kept reads answer a repeated lookup without a statement, each by its own
// values; a write forgets them, and so does the end of the scope.
TEST_P(DataLayer, KeptReadsRepeatNoStatementAndAWriteForgetsThem)
{
    const testkit::Seeding seed("renames the kept reads must forget");
    Connection &c = conn();
    const QString name = QStringLiteral("SELECT Tenlop FROM Lop WHERE MaL = ?");
    const QString rows = QStringLiteral("SELECT MaSV, Ten FROM Sinhvien WHERE MaL = ? ORDER BY MaSV");
    const QString a = QStringLiteral("C12ABC01"), b = QStringLiteral("C12ABC02");
    {
        // Reads are kept only while this object lives, to the end of the block. The update after
        // the block shows the other side: from there a read goes to the server again.
        Connection::ReadsKept keep(c);
        EXPECT_EQ(c.scalar(name, {a}).toString(), QStringLiteral("Lớp A"));
        EXPECT_EQ(c.scalar(name, {b}).toString(), QStringLiteral("Lớp B"));
        // Moves its own copy to the last row. The same read below must still start at Tên1, so a
        // copy's position must not reach the snapshot that is kept.
        Recordset first = c.query(rows, {a});
        first.MoveLast();
        // Taken after each of the three reads has run once. The same three reads follow, and the
        // counter must not move; two of them share one text and differ only in the bound code, so
        // an answer kept by text alone would give class A's name for class B.
        const qint64 before = statementsSent();
        EXPECT_EQ(c.scalar(name, {a}).toString(), QStringLiteral("Lớp A"));
        EXPECT_EQ(c.scalar(name, {b}).toString(), QStringLiteral("Lớp B"));
        // A kept snapshot comes back at its first row, whatever a copy did since.
        const Recordset again = c.query(rows, {a});
        EXPECT_EQ(statementsSent(), before);
        EXPECT_EQ(again.rowCount(), 5);
        EXPECT_EQ(again.value(QStringLiteral("Ten")).toString(), QStringLiteral("Tên1"));

        // The kept answer for this read is still "Lớp A". The read that follows gives the new name
        // only if the write made the connection forget it.
        c.exec(QStringLiteral("UPDATE Lop SET Tenlop = ? WHERE MaL = ?"), {QStringLiteral("Lớp A1"), a});
        EXPECT_EQ(c.scalar(name, {a}).toString(), QStringLiteral("Lớp A1"));
        // Inside a transaction every read runs: it may be one that locks.
        c.begin();
        // Counted after begin(), so whatever begin() sends is left out. Both reads are the same
        // and the scope still keeps reads, yet each must be sent: the counter goes up by exactly
        // 2.
        const qint64 inside = statementsSent();
        c.scalar(name, {b});
        c.scalar(name, {b});
        EXPECT_EQ(statementsSent(), inside + 2);
        c.rollback();
    }
    c.exec(QStringLiteral("UPDATE Lop SET Tenlop = ? WHERE MaL = ?"), {QStringLiteral("Lớp B1"), b});
    // Counted after the update, so the one statement expected is the read itself. The text and
    // value were read several times within the scope, so a rise of 0 would mean that an answer
    // outlived it.
    const qint64 after = statementsSent();
    EXPECT_EQ(c.scalar(name, {b}).toString(), QStringLiteral("Lớp B1"));
    EXPECT_EQ(statementsSent(), after + 1);
}

// A walk whose callback runs other queries still sees every row.
TEST_P(DataLayer, WalkWithQueriesInsideSeesEveryRow)
{
    const testkit::Seeding seed("the walk's own writes");
    Connection &c = conn();
    QStringList seen;
    // The callback reads another table and then updates the very table being walked, while the
    // walk is still open. The update leaves MaSV, the column the walk sorts by, as it is, so the
    // order of the rows cannot shift under it.
    c.forEach(QStringLiteral("SELECT MaSV, MaL FROM Sinhvien ORDER BY MaSV"), {}, [&](const QSqlQuery &q) {
        const QString name = c.scalar(QStringLiteral("SELECT Tenlop FROM Lop WHERE MaL = ?"), {q.value(1)}).toString();
        c.exec(QStringLiteral("UPDATE Sinhvien SET Maso = ? WHERE MaSV = ?"), {name, q.value(0)});
        seen << q.value(0).toString();
    });
    EXPECT_EQ(seen.size(), 5);
    // Checks the writes as well as the visits: all five students belong to C12ABC01, so the name
    // looked up for each is "Lớp A" and five rows must now hold it in Maso.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE Maso = ?"), {QStringLiteral("Lớp A")}).toInt(), 5);
}

// A walk run again reuses its statement: the same text inside its own
// callback, a callback that throws half-way, and a write after both.
TEST_P(DataLayer, RepeatedWalksNestAndSurviveAThrowingCallback)
{
    const testkit::Seeding seed("a delete after the walks");
    Connection &c = conn();
    const QString sql = QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL = ? ORDER BY MaSV");
    int outer = 0, inner = 0;
    // The inner walk has the same text and value as the outer one, which is still open. If both
    // used one statement, the inner walk would run it to its end and the outer would stop after
    // its first row. The right figures are 5 outer rows and 5 x 5 = 25 inner ones.
    c.forEach(sql, {QStringLiteral("C12ABC01")}, [&](const QSqlQuery &) {
        ++outer;
        c.forEach(sql, {QStringLiteral("C12ABC01")}, [&](const QSqlQuery &) { ++inner; });
    });
    EXPECT_EQ(outer, 5);
    EXPECT_EQ(inner, 25);

    // Leaves the walk at its second row, C12ABC01_002, with three rows unread. The exception must
    // come out unchanged, and the statement must be fit for use again, which the next walk checks
    // by starting from _001.
    EXPECT_THROW(c.forEach(sql, {QStringLiteral("C12ABC01")},
                           [](const QSqlQuery &q) {
                               if (q.value(0).toString().endsWith(QLatin1String("002")))
                                   throw DbError(QStringLiteral("dừng"));
                           }),
                 DbError);
    QStringList again;
    c.forEach(sql, {QStringLiteral("C12ABC01")}, [&](const QSqlQuery &q) { again << q.value(0).toString(); });
    EXPECT_EQ(again.size(), 5);
    EXPECT_EQ(again.first(), QStringLiteral("C12ABC01_001")) << "the walk starts again from its first row";
    // Nothing left open holds the table against a write.
    EXPECT_EQ(c.exec(QStringLiteral("DELETE FROM Sinhvien WHERE MaSV = ?"), {QStringLiteral("C12ABC01_005")}), 1);
    int left = 0;
    c.forEach(sql, {QStringLiteral("C12ABC01")}, [&](const QSqlQuery &) { ++left; });
    EXPECT_EQ(left, 4);
    // The walk fails before its first row because Sinhvien has no such column. That has to come
    // out as a DbError and not as a walk over no rows.
    EXPECT_THROW(c.forEach(QStringLiteral("SELECT Khong FROM Sinhvien WHERE MaL = ?"), {QStringLiteral("x")},
                           [](const QSqlQuery &) {}),
                 DbError);
}

// A snapshot keeps its rows as the engine gave them; every value of every
// column type, null or not, reads back as the driver gives it (dates as the
// data layer reads them), whatever the read.
TEST_P(DataLayer, RecordsetValuesMatchThePlainQueryForEveryType)
{
    const testkit::Seeding seed("a table of every column type");
    Connection &c = conn();
    c.exec(QStringLiteral("CREATE TABLE Kieu (ID %1, T %2, N %3, S %4, I %5, B %6, R %7, F %8, D %9, X %10, A %11)")
               .arg(dialect::typeIdentity(c), dialect::typeText(c, 20), dialect::typeLongText(c), dialect::typeSmallInt(c),
                    dialect::typeInt(c), dialect::typeBigInt(c), dialect::typeReal(c), dialect::typeFloat(c),
                    dialect::typeDateTime(c), dialect::typeBit(c), dialect::typeImage(c)));
    const QString insert = QStringLiteral("INSERT INTO Kieu (T, N, S, I, B, R, F, D, X, A) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Ordinary values chosen to need their column's width: 70000 does not fit in 16 bits,
    // 9000000000 does not fit in 32, and the picture begins with a zero byte, which would cut it
    // short if it were handled as a C string.
    c.exec(insert, {QStringLiteral("Nguyễn"), QStringLiteral("dài"), 3, 70000, Q_INT64_C(9000000000), 6.5f, 7.25,
                    QDateTime(QDate(2024, 5, 6), QTime(7, 30, 15)), 1, QByteArray::fromHex("00016162")});
    // A row with nothing but its ID: null strings for the two texts and empty variants for the
    // rest. Together with the next row, which holds an empty text, zeros and an empty picture, it
    // checks that a snapshot keeps Null and empty apart just as the plain read does.
    c.exec(insert, {QString(), QString(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                    QVariant()});
    // Zeros, negatives and empties, which must not turn into Null. The time is left invalid, and
    // QDateTime then takes midnight of the given day.
    c.exec(insert, {QStringLiteral(""), QStringLiteral("x"), -1, 0, Q_INT64_C(-5), 0.0f, -2.5, QDateTime(QDate(2001, 2, 3), QTime()),
                    0, QByteArray("")});
    // Enough rows to outgrow the first block of kept bytes, with times of
    // day, long texts and the highest numbers.
    {
        // All 300 inserts go into one transaction, so they are committed once and not row by row.
        Transaction tx(c);
        // Each column runs through its own cycle so that sizes and values vary along the rows. At
        // i = 62 the big integer reaches 1 << 62, the largest used here; every seventh row has a
        // text of 3000 letters, each taking several bytes in UTF-8; every fifth has a Null
        // picture. Days stop at 28, so each month gives a valid date.
        for (int i = 0; i < 300; ++i)
            c.exec(insert, {QStringLiteral("Tên %1 ư").arg(i), QString(i % 7 == 0 ? 3000 : i, QChar(0x1EA0 + i % 20)), i % 100,
                            i * 1000 - 7, Q_INT64_C(1) << (i % 63), float(i) / 8, i / 3.0 - 50,
                            QDateTime(QDate(2020, 1 + i % 12, 1 + i % 28), QTime(i % 24, i % 60, i % 60, i % 1000)),
                            i % 2, i % 5 == 0 ? QVariant() : QVariant(QByteArray(i % 40, char(i)))});
        tx.commit();
    }
    // Whole rows, rows of a bound value, and figures the engines compute.
    const QVector<QPair<QString, Params>> reads{
        {QStringLiteral("SELECT * FROM Kieu ORDER BY ID"), {}},
        {QStringLiteral("SELECT D, T, ID FROM Kieu WHERE S > ? OR S IS NULL ORDER BY ID"), {50}},
        {QStringLiteral("SELECT S, count(*), sum(F), sum(I), max(D), min(T), avg(R), S > ? AS Tren FROM Kieu GROUP BY S ORDER BY S"), {10}},
        {QStringLiteral("SELECT * FROM Kieu WHERE ID < 0"), {}},
        // More cells than one block holds.
        {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 7000) "
                        "SELECT i, 'x' || i, i * 0.5, i * 3000000000, NULL, i % 3 = 0, i, 'y', i - 1, i + 1 FROM n ORDER BY i"),
         {}},
    };
    // The reads cover the full table, a filter that puts the date column first, grouped figures
    // whose types the engine decides, a result with no rows, and a generated one of 7000 rows by
    // 10 columns, or 70000 cells. That last one holds numbers up to 7000 x 3000000000, past 32
    // bits, and a column that is Null throughout.
    for (const auto &[sql, params] : reads) {
        SCOPED_TRACE(sql.toStdString());
        // Twice: the second read runs the connection's kept statement again.
        for (int pass = 0; pass < 2; ++pass) {
            // The same read is made in two ways: as a snapshot and through the plain query, which
            // serves as the reference. They are then walked side by side, so no expected values
            // have to be written out here.
            const Recordset rs = Recordset::open(c, sql, params);
            QSqlQuery q = c.select(sql, params);
            ASSERT_EQ(rs.fieldCount(), q.record().count());
            // Filled on the first row and used for the rest, since which columns are dates is a
            // fact of the result and not of a row. With no rows it stays empty and is not used.
            QVector<bool> dates;
            int row = 0;
            while (q.next()) {
                if (row == 0)
                    dates = Connection::dateColumns(q);
                ASSERT_LT(row, rs.rowCount());
                for (int i = 0; i < rs.fieldCount(); ++i) {
                    EXPECT_EQ(rs.fieldName(i), q.record().fieldName(i));
                    const QVariant want = Connection::readValue(q, i, dates);
                    const QVariant got = rs.at(row, i).variant();
                    EXPECT_EQ(got.isNull(), want.isNull()) << row << " " << rs.fieldName(i).toStdString();
                    // Compared apart from the value, because QVariant in Qt 6 finds numbers of
                    // different types equal: an int 3 and a qint64 3 would pass the check on the
                    // next line.
                    EXPECT_EQ(got.metaType(), want.metaType()) << row << " " << rs.fieldName(i).toStdString();
                    EXPECT_EQ(got, want) << row << " " << rs.fieldName(i).toStdString();
                    // Equality of QDateTime compares the moment, so a local time and the same
                    // moment in UTC would count as equal. The time specification therefore needs a
                    // check of its own.
                    if (want.typeId() == QMetaType::QDateTime) {
                        EXPECT_EQ(got.toDateTime().timeSpec(), want.toDateTime().timeSpec());
                    }
                }
                ++row;
            }
            // The loop only shows that the snapshot has no fewer rows than the query; this also
            // rules out rows too many.
            EXPECT_EQ(row, rs.rowCount());
        }
    }
    // Three rows written by hand and 300 from the loop.
    EXPECT_EQ(Recordset::open(c, reads.first().first).rowCount(), 303);
}

// A read whose statement stays prepared sees its table as it is now: a
// column renamed or added since it last ran is named and read as a new
// statement would read it.
TEST_P(DataLayer, AKeptReadSeesItsTableAsChangedSinceItRan)
{
    const testkit::Seeding seed("a table changed between two reads");
    Connection &c = conn();
    c.exec(QStringLiteral("CREATE TABLE Doi (ID %1, T %2)").arg(dialect::typeInt(c), dialect::typeText(c, 20)));
    c.exec(QStringLiteral("INSERT INTO Doi (ID, T) VALUES (1, ?)"), {QStringLiteral("a")});
    const QString sql = QStringLiteral("SELECT * FROM Doi");
    // Runs the text once so that its statement is prepared before the table changes. Names are
    // compared in lower case because PostgreSQL folds unquoted names to lower case while SQLite
    // keeps them as written.
    EXPECT_EQ(Recordset::open(c, sql).fieldName(1).toLower(), QStringLiteral("t"));
    c.exec(QStringLiteral("ALTER TABLE Doi RENAME COLUMN T TO Ten"));
    // The text is the same as before the rename, so a statement kept without another look at the
    // table could still give the old name "t". The value is checked too: a rename must not lose or
    // move it.
    const Recordset renamed = Recordset::open(c, sql);
    ASSERT_EQ(renamed.fieldCount(), 2);
    EXPECT_EQ(renamed.fieldName(1).toLower(), QStringLiteral("ten"));
    EXPECT_EQ(renamed.at(0, 1).toString(), QStringLiteral("a"));
    c.exec(QStringLiteral("ALTER TABLE Doi ADD COLUMN D %1").arg(dialect::typeDateTime(c)));
    // The table has one row, so no WHERE is needed. Without a value the new column would be Null,
    // and a Null could not show whether the column is read as a date.
    c.exec(QStringLiteral("UPDATE Doi SET D = ?"), {QDate(2024, 5, 6)});
    const Recordset added = Recordset::open(c, sql);
    ASSERT_EQ(added.fieldCount(), 3);
    EXPECT_EQ(added.fieldName(2).toLower(), QStringLiteral("d"));
    // Read as a date, not as the text SQLite keeps.
    EXPECT_NE(added.at(0, 2).variant().typeId(), QMetaType::QString);
    EXPECT_EQ(added.at(0, 2).variant().toDate(), QDate(2024, 5, 6));
}

// A read and a write run again between many other statements (a chunked
// update between a job's lookups) stay prepared: the connection drops the
// statements used least recently, not the ones prepared first.
TEST_P(DataLayer, StatementsRunBetweenManyOthersStayPrepared)
{
    const testkit::Seeding seed("renames between many statements");
    Connection &c = conn();
    const QString read = QStringLiteral("SELECT Tenlop FROM Lop WHERE MaL = ?");
    const QString write = QStringLiteral("UPDATE Lop SET Tenlop = ? WHERE MaL = ?");
    const QString a = QStringLiteral("C12ABC01"), b = QStringLiteral("C12ABC02");
    // The read and the write run once before the count is taken, so both are already prepared and
    // any later preparation of them would show.
    c.scalar(read, {a});
    c.exec(write, {QStringLiteral("Lớp A"), a});
    const qint64 before = statementsPrepared();
    const int others = 250; // well past what the connection keeps
    // Each round uses the two watched statements and two texts not seen before, such as "... AND 7
    // = 7" for i = 7, because arg() fills both places of %1. So only two other statements come
    // between two uses of a watched one, although it was prepared before all of them.
    for (int i = 0; i < others; ++i) {
        const QString name = QStringLiteral("Lớp %1").arg(i);
        EXPECT_EQ(c.exec(write, {name, a}), 1);
        EXPECT_EQ(c.scalar(read, {a}).toString(), name);
        // The condition is true for each i; the number is there only to make the text new, so that
        // a statement has to be prepared for it.
        c.scalar(QStringLiteral("SELECT Tenlop FROM Lop WHERE MaL = ? AND %1 = %1").arg(i), {b});
        c.exec(QStringLiteral("UPDATE Lop SET Tenlop = Tenlop WHERE MaL = ? AND %1 = %1").arg(i), {b});
    }
    // Each other text prepared once, the two run between them never again.
    EXPECT_EQ(statementsPrepared() - before, 2 * others);
}

// Saves a name made of quotes, a semicolon and SQL words through the record set, then looks for it
// in two ways: by key through GetFieldValue, and by the name itself as a bound value. Both must
// give the text unchanged, so the update has to carry it as a value and not as part of the
// statement.
TEST_P(DataLayer, QuoteRoundTripsThroughRecordsetUpdate)
{
    const testkit::Seeding seed("the record set's own update, tried bare");
    // The read takes one table with all its columns, the key MaSV among them; compare the join in
    // DeleteAndNavigation, which is read-only.
    Recordset rs = Recordset::open(conn(), QStringLiteral("select * from Sinhvien where MaSV = ?"),
                                   {QStringLiteral("C12ABC01_001")});
    ASSERT_TRUE(rs.isUpdatable());
    ASSERT_EQ(rs.RecordCount(), 1);
    const QString name = QStringLiteral("O'Brien \"x\" ; DROP TABLE Lop; --");
    rs.set(QStringLiteral("Ten"), name);
    rs.Update();
    EXPECT_EQ(modGlobal::GetFieldValue(QStringLiteral("Sinhvien"), QStringLiteral("MaSV"),
                                       QStringLiteral("C12ABC01_001"), QStringLiteral("Ten")),
              name);
    // Found again by the quoted value, through a bound parameter.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE Ten = ?"), {name}).toString(),
              QStringLiteral("C12ABC01_001"));

    // Adds through the same record set. After Update() the current row has to be the new one,
    // which reading Ten from rs shows, and the table goes from 5 to 6 students. MaL must name an
    // existing class or the key to Lop would refuse the row.
    rs.AddNew();
    rs.set(QStringLiteral("MaSV"), QStringLiteral("C12ABC01_009"));
    rs.set(QStringLiteral("Ten"), QStringLiteral("D'Arcy"));
    rs.set(QStringLiteral("MaL"), QStringLiteral("C12ABC01"));
    rs.Update();
    EXPECT_EQ(rs[QStringLiteral("Ten")].toString(), QStringLiteral("D'Arcy"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT count(*) FROM Sinhvien")).toInt(), 6);
}

// The record set reads, a second connection changes one of the rows, then the record set tries to
// save that row. Update() must notice that the stored row is no longer the one it read and throw,
// leaving the other connection's value in place.
TEST_P(DataLayer, ConcurrentChangeMakesUpdateFailAndChangesNothing)
{
    const testkit::Seeding seed("the record set's own update, tried bare");
    // Read before the other connection writes, so for student _001 this snapshot holds Tên1 while
    // the table will hold Khác. That difference is what Update() has to find.
    Recordset rs = Recordset::open(conn(), QStringLiteral("select * from Sinhvien order by MaSV"));
    ASSERT_TRUE(rs.isUpdatable());
    auto other = openSecond();
    other->exec(QStringLiteral("UPDATE Sinhvien SET Ten = ? WHERE MaSV = ?"),
                {QStringLiteral("Khác"), QStringLiteral("C12ABC01_001")});
    rs.MoveFirst();
    // Sets two columns, only one of which the other side changed. Neither may be saved: further
    // down Holot must still be the original value, so a refused row is refused as a whole.
    rs.set(QStringLiteral("Ten"), QStringLiteral("Mới"));
    rs.set(QStringLiteral("Holot"), QStringLiteral("Trần"));
    try {
        rs.Update();
        FAIL() << "update over a changed row succeeded";
    } catch (const DbError &e) {
        EXPECT_FALSE(e.text().isEmpty());
    }
    // Closes the second connection before the table is read again, so what follows rests on this
    // connection alone.
    other.reset();
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Ten FROM Sinhvien WHERE MaSV = 'C12ABC01_001'")).toString(),
              QStringLiteral("Khác"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Holot FROM Sinhvien WHERE MaSV = 'C12ABC01_001'")).toString(),
              QStringLiteral("Nguyễn Văn"));
    // The connection is still usable: no transaction was left open.
    EXPECT_EQ(conn().transactionDepth(), 0);
    // Drops the refused edit before moving on. The next row, _002, was not touched by the other
    // connection, so saving it must work: one refused update does not spoil the record set.
    rs.CancelUpdate();
    rs.MoveNext();
    rs.set(QStringLiteral("Ten"), QStringLiteral("Được"));
    rs.Update();
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Ten FROM Sinhvien WHERE MaSV = 'C12ABC01_002'")).toString(),
              QStringLiteral("Được"));
}

// Walks one record set through counting, deleting and searching, with each step starting from the
// position the last one left. A step added or taken out shifts the rows that the later checks
// expect.
TEST_P(DataLayer, DeleteAndNavigation)
{
    const testkit::Seeding seed("the record set's own delete, tried bare");
    Recordset rs = Recordset::open(conn(), QStringLiteral("select MaSV, Ten from Sinhvien order by MaSV"));
    EXPECT_EQ(modDeclares::DemRS(rs), 5);
    rs.MoveNext();
    rs.MoveNext();
    // Two moves lead to the third of five rows, so rows 3, 4 and 5 are counted. The helper moves
    // the record set, which is why the next line expects to be on _001 again.
    EXPECT_EQ(modDeclares::DemRS(rs), 3); // counts from the current row, then goes to the first
    EXPECT_EQ(rs[QStringLiteral("MaSV")].toString(), QStringLiteral("C12ABC01_001"));
    rs.MoveNext();
    // Deletes _002, the current row. The next MoveNext must land on _003: the delete may not move
    // on by itself, or _003 would be skipped.
    rs.Delete();
    rs.MoveNext();
    EXPECT_EQ(rs[QStringLiteral("MaSV")].toString(), QStringLiteral("C12ABC01_003"));
    EXPECT_EQ(rs.RecordCount(), 4);
    // The criterion is in lower case and the stored name is Tên5, so the search has to ignore
    // case, with an accented letter in the text. It starts from _003 and finds _005.
    modDeclares::TimRS(rs, QStringLiteral("Ten = 'tên5'"));
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs[QStringLiteral("MaSV")].toString(), QStringLiteral("C12ABC01_005"));
    // A search without a match leaves the record set at its end. The next search is for Tên1, a
    // name that is still in the set, and must stay at the end too.
    modDeclares::TimRS(rs, QStringLiteral("Ten = 'nobody'"));
    EXPECT_TRUE(rs.Eof());
    modDeclares::TimRS(rs, QStringLiteral("Ten = 'Tên1'")); // already at EOF: no search
    EXPECT_TRUE(rs.Eof());

    Recordset empty = Recordset::open(conn(), QStringLiteral("select * from Sinhvien where 1=0"));
    EXPECT_TRUE(empty.Eof());
    EXPECT_EQ(modDeclares::DemRS(empty), 0);
    // A join is read-only.
    Recordset joined = Recordset::open(conn(), QStringLiteral("select S.MaSV, L.Tenlop from Sinhvien S join Lop L on L.MaL = S.MaL"));
    EXPECT_FALSE(joined.isUpdatable());
    // The refusal comes already when a value is set, not when it is saved, so an edit that has
    // nowhere to go is not gathered first.
    EXPECT_THROW(joined.set(QStringLiteral("Tenlop"), QStringLiteral("x")), DbError);
}

// Checks how stored values turn into the texts and types that callers see, for single lookups,
// record set fields and sums. The expected figures come from the fixture's rows: student i has
// Diem 6.4 + i and was born on day i of January 2000.
TEST_P(DataLayer, FieldValuesAndTypes)
{
    const testkit::Seeding seed("a picture stored");
    using modGlobal::GetFieldValue;
    const QString t = QStringLiteral("Sinhvien"), k = QStringLiteral("MaSV");
    // A missing row and a Null column both compare equal to an empty text, so a caller cannot tell
    // them apart from this result. A stored zero is different and comes back as "0".
    EXPECT_EQ(GetFieldValue(t, k, QStringLiteral("nobody"), QStringLiteral("Ten")), QString());
    EXPECT_EQ(GetFieldValue(t, k, QStringLiteral("C12ABC01_001"), QStringLiteral("Maso")), QString()); // Null
    EXPECT_EQ(GetFieldValue(t, k, QStringLiteral("C12ABC01_002"), QStringLiteral("Tinhtrang")), QStringLiteral("0"));
    EXPECT_EQ(GetFieldValue(t, k, QStringLiteral("c12abc01_001"), QStringLiteral("Ten")), QStringLiteral("Tên1"));
    // Diem is a single-precision column. 7.4 has no exact binary form, so printing it after
    // widening to double would give a long tail of digits; the text must be the short one.
    EXPECT_EQ(GetFieldValue(t, k, QStringLiteral("C12ABC01_001"), QStringLiteral("Diem")), QStringLiteral("7.4"));
    // Dates come out as day/month/year: student 3 was born on 3 January 2000, so the text is
    // 03/01/2000 and not 01/03/2000.
    EXPECT_EQ(GetFieldValue(t, k, QStringLiteral("C12ABC01_003"), QStringLiteral("Ngaysinh")), QStringLiteral("03/01/2000"));
    EXPECT_EQ(modGlobal::GetFieldValue2(t, k, QStringLiteral("C12ABC01_004"), QStringLiteral("MaL"),
                                        QStringLiteral("C12ABC01"), QStringLiteral("Ten")),
              QStringLiteral("Tên4"));
    // Names that are not the catalogue's are refused, whatever they hold.
    EXPECT_THROW(GetFieldValue(QStringLiteral("Sinhvien; DROP TABLE Lop"), k, QStringLiteral("x"), QStringLiteral("Ten")), DbError);
    // An expression in the place of a column name throws, as does the plain name of a column that
    // does not exist on the next line. A missing row gives an empty text, a missing column gives
    // an exception.
    EXPECT_THROW(GetFieldValue(t, k, QStringLiteral("x"), QStringLiteral("(select 1)")), DbError);
    EXPECT_THROW(GetFieldValue(t, k, QStringLiteral("x"), QStringLiteral("NoSuchColumn")), DbError);

    Recordset rs = Recordset::open(conn(), QStringLiteral("select * from Sinhvien where MaSV = 'C12ABC01_001'"));
    EXPECT_EQ(rs[QStringLiteral("Ngaysinh")].toDate(), QDate(2000, 1, 1));
    EXPECT_EQ(rs[QStringLiteral("Diem")].toFloat(), 7.4f);
    EXPECT_TRUE(rs[QStringLiteral("Nu")].toBool());
    EXPECT_EQ(rs[QStringLiteral("Maso")].toString(), QString());
    EXPECT_TRUE(rs[QStringLiteral("Maso")].isNull());
    // A picture column keeps its bytes.
    QByteArray bytes(300, '\0');
    // The value wraps after 255, so zero bytes stand at positions 0 and 256. A path that stops at
    // a zero byte or goes through text would not give back the same 300 bytes.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i);
    rs.set(QStringLiteral("Anh"), bytes);
    rs.Update();
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Anh FROM Sinhvien WHERE MaSV = 'C12ABC01_001'")).toByteArray(), bytes);

    // The sum is 47.0 but is built from floats that are not exact, hence the comparison with a
    // small tolerance. The two sums after it are exact: no rows, and rows holding only Null, both
    // give 0.
    EXPECT_FLOAT_EQ(modGlobal::SumField(QStringLiteral("select Diem from Sinhvien"), QStringLiteral("Diem")),
                    7.4f + 8.4f + 9.4f + 10.4f + 11.4f);
    EXPECT_EQ(modGlobal::SumField(QStringLiteral("select Diem from Sinhvien where 1=0"), QStringLiteral("Diem")), 0.0f);
    EXPECT_EQ(modGlobal::SumField(QStringLiteral("select Maso from Sinhvien"), QStringLiteral("Maso")), 0.0f);

    // Dates bound from texts compare with stored dates on both engines.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE Ngaysinh >= ? AND Ngaysinh <= ?"),
                            {modSysDate::SqlDateTu(QStringLiteral("02/01/2000")), modSysDate::SqlDateDen(QStringLiteral("04/01/2000"))})
                  .toInt(),
              3);
    EXPECT_TRUE(modSysDate::ServerNow().isValid());
}

// Builds a condition for a list of codes and counts the students it finds. codelist::in returns
// the SQL and fills p with the values that belong to it, so the two have to be used together, and
// p starts empty for each count.
TEST_P(DataLayer, CodeListsAreBound)
{
    const auto count = [&](const QStringList &codes) {
        Params p;
        const QString where = codelist::in(conn(), QStringLiteral("MaSV"), codes, p);
        return conn().scalar(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE ") + where, p).toInt();
    };
    // An empty list must find nothing. Leaving the condition out, or writing one that is always
    // true, would return all five students.
    EXPECT_EQ(count({}), 0);
    EXPECT_EQ(count({QStringLiteral("C12ABC01_002")}), 1);
    QStringList many;
    // Gives C12ABC01_000 to C12ABC01_1999; three digits is a least width, so longer numbers stay
    // whole. Only 001 to 005 exist among the 2000 codes.
    for (int i = 0; i < 2000; ++i)
        many << QStringLiteral("C12ABC01_%1").arg(i, 3, 10, QLatin1Char('0'));
    EXPECT_EQ(count(many), 5);
    // 42000 codes in all, more than the 32766 parameters that SQLite takes by default in one
    // statement, so one parameter for each code would not do. The added codes match no student and
    // the count stays 5.
    QStringList huge = many;
    for (int i = 0; i < 40000; ++i)
        huge << QStringLiteral("X%1").arg(i);
    EXPECT_EQ(count(huge), 5);
    EXPECT_EQ(count({QStringLiteral("x') OR ('1'='1")}), 0);

    Params p;
    // This overload takes the list as one text of quoted codes with commas between them. The empty
    // code in front must neither match nor upset the reading of the others, so two students are
    // found.
    const QString where = codelist::in(conn(), QStringLiteral("MaSV"), QStringLiteral("'','C12ABC01_001','C12ABC01_003'"), p);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE ") + where, p).toInt(), 2);
}

// Searches by the beginning of a code with LIKE, where "_" and "%" have a meaning of their own.
// The prefix has to be escaped by likePrefix and the condition built by likeLiteral; the counts
// show that the two agree about the escape.
TEST_P(DataLayer, CodePrefixesMatchTheirCharactersOnly)
{
    const testkit::Seeding seed("a class with a wildcard in its code");
    // A class code with a wildcard character begins nothing but its own students' codes.
    conn().exec(QStringLiteral("INSERT INTO Lop (MaL, Tenlop) VALUES (?, ?)"), {QStringLiteral("C12_BC01"), QStringLiteral("Lớp _")});
    conn().exec(QStringLiteral("INSERT INTO Sinhvien (MaSV, MaL) VALUES (?, ?)"), {QStringLiteral("C12_BC01_001"), QStringLiteral("C12_BC01")});
    // Unescaped, the "_" of C12_BC01 would stand for any character and match the A of C12ABC01 as
    // well, giving 6 instead of 1. In the same way "C12%" would find all six students instead of
    // none.
    const auto count = [&](const QString &prefix) {
        return conn()
            .scalar(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE %1").arg(dialect::likeLiteral(QStringLiteral("MaSV"))),
                    {dialect::likePrefix(prefix)})
            .toInt();
    };
    EXPECT_EQ(count(QStringLiteral("C12ABC01")), 5);
    EXPECT_EQ(count(QStringLiteral("C12_BC01")), 1);
    EXPECT_EQ(count(QStringLiteral("C12%")), 0);
    EXPECT_EQ(count(QStringLiteral("C12\\")), 0);
    EXPECT_EQ(count(QStringLiteral("c12abc01_00")), 5); // codes compare in any case
    // An empty prefix begins every code, so it finds the five students of the fixture and the one
    // added here.
    EXPECT_EQ(count(QString()), 6);
}

// First a failure in the outer transaction takes back everything, a committed inner transaction
// included; then a failure in an inner one takes back only its own part. The Transaction objects
// roll back when they go out of scope without commit(), so the exception itself does the undoing.
TEST_P(DataLayer, TransactionRollsBackEveryStatement)
{
    const testkit::Seeding seed("the statements a rollback takes back");
    try {
        Transaction tx(conn());
        conn().exec(QStringLiteral("DELETE FROM Sinhvien WHERE MaSV = ?"), {QStringLiteral("C12ABC01_001")});
        conn().exec(QStringLiteral("UPDATE Lop SET Tenlop = ? WHERE MaL = ?"), {QStringLiteral("X"), QStringLiteral("C12ABC01")});
        {
            // Commits inside the open outer transaction, so the delete of _002 is not final. When
            // the duplicate key below throws, _001 and _002 both come back and the count is 5
            // again.
            Transaction inner(conn());
            conn().exec(QStringLiteral("DELETE FROM Sinhvien WHERE MaSV = ?"), {QStringLiteral("C12ABC01_002")});
            inner.commit();
        }
        conn().exec(QStringLiteral("INSERT INTO Lop (MaL) VALUES (?)"), {QStringLiteral("C12ABC01")}); // duplicate key
        tx.commit();
        FAIL() << "duplicate key accepted";
    } catch (const DbError &) {
    }
    EXPECT_EQ(conn().transactionDepth(), 0);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT count(*) FROM Sinhvien")).toInt(), 5);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Tenlop FROM Lop WHERE MaL = 'C12ABC01'")).toString(), QStringLiteral("Lớp A"));

    // An inner failure rolls back to its savepoint only.
    {
        Transaction tx(conn());
        conn().exec(QStringLiteral("DELETE FROM Sinhvien WHERE MaSV = ?"), {QStringLiteral("C12ABC01_005")});
        try {
            // Deletes _004, then fails on a class code that exists. Leaving this block must go
            // back to its savepoint before tx carries on: PostgreSQL refuses further work in a
            // transaction after an error until that is done.
            Transaction inner(conn());
            conn().exec(QStringLiteral("DELETE FROM Sinhvien WHERE MaSV = ?"), {QStringLiteral("C12ABC01_004")});
            conn().exec(QStringLiteral("INSERT INTO Lop (MaL) VALUES (?)"), {QStringLiteral("C12ABC02")});
            inner.commit();
        } catch (const DbError &) {
        }
        tx.commit();
    }
    // Only the outer delete of _005 is kept, so 5 - 1 = 4; with 3 the inner delete of _004 would
    // have survived its own failure.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT count(*) FROM Sinhvien")).toInt(), 4);
}

// Codes and rows bound as one value read back as they went in, whatever they hold.
TEST_P(DataLayer, CodesAndRowsBoundAsOneValue)
{
    const testkit::Seeding seed("classes with odd codes");
    Connection &c = conn();
    // A comma, a quote, a backslash and braces are characters that a list packed into one value
    // could mistake for its own punctuation. The last code is not new: it is C12ABC02 written in
    // lower case.
    const QStringList odd{QStringLiteral("A,B"), QStringLiteral("Q\"uote"), QStringLiteral("back\\slash"), QStringLiteral("{x}"),
                          QStringLiteral("c12abc02")};
    // Only the first four codes are inserted; the fifth names a class from the fixture. The search
    // with all five must therefore find five rows, the last by ignoring case.
    for (const QString &code : odd.mid(0, 4))
        c.exec(QStringLiteral("INSERT INTO Lop (MaL, Tenlop) VALUES (?, ?)"), {code, code});
    Params p;
    const QString in = codelist::inOne(c, QStringLiteral("MaL"), odd, p);
    QStringList found;
    c.forEach(QStringLiteral("SELECT MaL FROM Lop WHERE %1 ORDER BY Tenlop").arg(in), p,
              [&](const QSqlQuery &q) { found << q.value(0).toString(); });
    // Every odd code, and a code in another case.
    EXPECT_EQ(found.size(), 5) << found.join(QLatin1Char('|')).toStdString();
    Params none;
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM Lop WHERE %1").arg(codelist::inOne(c, QStringLiteral("MaL"), {}, none)), none).toInt(), 0);

    // One row with all its values, a quoted word among them, and one where only the key is set.
    // The key of the first is in lower case and still has to meet C12ABC01 when the rows are
    // joined to Lop.
    const QVector<QVariantList> rows{{QStringLiteral("c12abc01"), 7.25, 3, QStringLiteral("Lớp \"một\"")},
                                     {QStringLiteral("C12ABC02"), QVariant(), QVariant(), QVariant()}};
    Params r;
    const QString table = dialect::rowsTable(c, {QStringLiteral("code"), QStringLiteral("double precision"), QStringLiteral("integer"),
                                                 QStringLiteral("text")},
                                             rows, r);
    // The bound rows act as a table V whose columns are called column1, column2 and so on. The
    // second row's column4 is Null and must be written as Null, which the check on C12ABC02 shows,
    // rather than skipped or stored as an empty text.
    c.exec(QStringLiteral("UPDATE Lop SET Tenlop = V.column4 FROM %1 WHERE Lop.MaL = V.column1").arg(table), r);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT Tenlop FROM Lop WHERE MaL = 'C12ABC01'")).toString(), QStringLiteral("Lớp \"một\""));
    EXPECT_TRUE(c.scalar(QStringLiteral("SELECT Tenlop FROM Lop WHERE MaL = 'C12ABC02'")).isNull());
    Params v;
    // Builds the same rows again with fresh parameters, because each piece of SQL goes with the
    // values gathered while it was built.
    const QString again = dialect::rowsTable(c, {QStringLiteral("code"), QStringLiteral("double precision"), QStringLiteral("integer"),
                                                 QStringLiteral("text")},
                                             rows, v);
    // Doing sums on the columns shows that they arrive as numbers and not as texts: 7.25 x 2 =
    // 14.5 and 3 + 1 = 4. Sorting by "column2 IS NULL" puts the row with values first, so row 1 is
    // the one with the Nulls.
    const Recordset back = c.query(QStringLiteral("SELECT V.column2 * 2, V.column3 + 1, V.column2 IS NULL FROM %1 ORDER BY V.column2 IS NULL").arg(again), v);
    ASSERT_EQ(back.rowCount(), 2);
    EXPECT_DOUBLE_EQ(back.at(0, 0).toDouble(), 14.5);
    EXPECT_EQ(back.at(0, 1).toInt(), 4);
    EXPECT_EQ(back.at(1, 2).toInt(), 1);
}

// A clash with another workstation comes out worded by the program, the
// server's text kept aside; so does every other failure, in the user's terms.
TEST_P(DataLayer, ClashesAreWordedByTheProgram)
{
    const testkit::Seeding seed("the statements the server refuses");
    Connection &c = conn();
    // Runs a statement that should fail and hands back the error for closer checks. If nothing is
    // thrown it records a failure and returns an empty error, so the cases after it still run.
    const auto failure = [&](Connection &on, const QString &sql, const db::Params &params = {}) -> DbError {
        try {
            on.exec(sql, params);
        } catch (const DbError &e) {
            return e;
        }
        ADD_FAILURE() << sql.toStdString() << " did not fail";
        return DbError(QString());
    };
    const DbError duplicate = failure(c, QStringLiteral("INSERT INTO Lop (MaL) VALUES ('C12ABC01')"));
    EXPECT_EQ(duplicate.kind(), DbError::Kind::Duplicate);
    EXPECT_EQ(duplicate.text(), DbError::clashText(DbError::Kind::Duplicate));
    EXPECT_NE(duplicate.serverText(), duplicate.text());
    EXPECT_EQ(QString::fromUtf8(duplicate.what()), duplicate.text());
    // A routine gives the clash its own words.
    try {
        // The new words replace only the text. The kind stays Duplicate, so code that decides by
        // kind still works after a routine has put the clash in its own terms.
        DbError::reworded(QStringLiteral("Lớp vừa được thêm ở máy khác."),
                          [&] { c.exec(QStringLiteral("INSERT INTO Lop (MaL) VALUES ('C12ABC02')")); });
        ADD_FAILURE() << "no clash";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("Lớp vừa được thêm ở máy khác."));
        EXPECT_EQ(e.kind(), DbError::Kind::Duplicate);
    }

    // Another workstation holds what this one must write.
    std::unique_ptr<Connection> other = openSecond();
    // Keeps a write open on this connection: PostgreSQL then holds the changed row, SQLite the
    // right to write to the whole database. That is why the other side below updates the same row
    // on the one and only asks to begin a write on the other.
    c.begin();
    c.exec(QStringLiteral("UPDATE Lop SET Tenlop = 'x' WHERE MaL = 'C12ABC01'"));
    // Shortens the wait for the lock to 100 milliseconds, so the second connection gives up soon
    // instead of holding up the test.
    other->exec(isPostgres() ? QStringLiteral("SET lock_timeout = 100") : QStringLiteral("PRAGMA busy_timeout = 100"));
    const DbError busy = failure(*other, isPostgres() ? QStringLiteral("UPDATE Lop SET Tenlop = 'y' WHERE MaL = 'C12ABC01'")
                                                      : QStringLiteral("BEGIN IMMEDIATE"));
    // Ends the blocking write before its result is checked, so that the tables below can be
    // created and class C12ABC01 keeps its name.
    c.rollback();
    EXPECT_EQ(busy.kind(), DbError::Kind::Busy);
    EXPECT_EQ(busy.text(), DbError::clashText(DbError::Kind::Busy));

    // Every constraint the server refuses is the program's message, and so
    // is any other failure; the server's text goes to the log.
    c.exec(QStringLiteral("CREATE TABLE Checked (n %1 CHECK (n > 0))").arg(dialect::typeInt(c)));
    // On SQLite an INTEGER PRIMARY KEY is the row's number and refuses a text, while ordinary
    // columns would simply store it. This makes it a table where both engines refuse 'x' for a
    // number.
    c.exec(QStringLiteral("CREATE TABLE Keyed (id INTEGER PRIMARY KEY)"));
    c.exec(QStringLiteral("CREATE TABLE Guarded (n %1)").arg(dialect::typeInt(c)));
    // The two engines write a refusing trigger differently: PostgreSQL needs a function that
    // raises, SQLite raises in the trigger's body. Both refuse any insert into Guarded with the
    // same words, so one pair of cases serves both.
    if (isPostgres()) {
        c.exec(QStringLiteral("CREATE FUNCTION refuse_guarded() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused here'; END $$ "
                              "LANGUAGE plpgsql"));
        c.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Guarded FOR EACH ROW EXECUTE FUNCTION refuse_guarded()"));
    } else {
        c.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Guarded BEGIN SELECT RAISE(ABORT, 'refused here'); END"));
    }
    // One refused statement and what the program should make of it. words is left empty for the
    // kinds whose message is taken from clashText; for Schema and Other it holds the beginning the
    // message must have.
    struct Case {
        const char *sql;
        DbError::Kind kind;
        const char *words = "";
        bool bound = false; // sent with a bound value, as the saves send theirs
    } cases[] = {
        {"INSERT INTO Sinhvien (MaSV, MaL) VALUES ('C12ABC09_001', 'C99XXX99')", DbError::Kind::Reference},
        {"DELETE FROM Lop WHERE MaL = 'C12ABC01'", DbError::Kind::Reference},
        {"INSERT INTO IniString (iSection, iName) VALUES (NULL, 'x')", DbError::Kind::Invalid},
        {"INSERT INTO Checked (n) VALUES (0)", DbError::Kind::Invalid},
        // A text where the column holds numbers.
        {"INSERT INTO Keyed (id) VALUES ('x')", DbError::Kind::Invalid},
        // A column or table gone (changed elsewhere), a statement the server cannot read.
        {"SELECT Missing FROM Lop", DbError::Kind::Schema, "Cấu trúc dữ liệu vừa được thay đổi ở máy khác"},
        {"SELECT MaL FROM Nowhere", DbError::Kind::Schema, "Cấu trúc dữ liệu vừa được thay đổi ở máy khác"},
        {"SELEC MaL FROM Lop", DbError::Kind::Other, "Cơ sở dữ liệu không thực hiện được thao tác này."},
        // A trigger's refusal is neither a lost connection nor the server's words.
        {"INSERT INTO Guarded (n) VALUES (7)", DbError::Kind::Other, "Cơ sở dữ liệu không thực hiện được thao tác này."},
        {"INSERT INTO Guarded (n) VALUES (?)", DbError::Kind::Other, "Cơ sở dữ liệu không thực hiện được thao tác này.", true},
    };
    // Starts with no log file, so the log read in the loop comes from these cases, and opening it
    // fails if nothing was written.
    QFile::remove(errorlog::file());
    for (const Case &k : cases) {
        const DbError e = failure(c, QLatin1String(k.sql), k.bound ? db::Params{7} : db::Params{});
        EXPECT_EQ(e.kind(), k.kind) << k.sql;
        EXPECT_NE(e.text(), e.serverText()) << k.sql;
        EXPECT_FALSE(race::looksLikeServerText(e.text())) << k.sql << " " << e.text().toStdString();
        // Schema and Other messages are checked by their beginning only, as more text may follow;
        // the remaining kinds must be exactly the fixed text for their kind.
        if (k.kind == DbError::Kind::Other || k.kind == DbError::Kind::Schema)
            EXPECT_TRUE(e.text().startsWith(QString::fromUtf8(k.words))) << k.sql << " " << e.serverText().toStdString();
        else
            EXPECT_EQ(e.text(), DbError::clashText(k.kind)) << k.sql;
        // Of the kinds in this table only Reference counts as a clash with another workstation.
        // Invalid values, a changed schema and other failures do not.
        EXPECT_EQ(e.isClash(), k.kind == DbError::Kind::Reference) << k.sql;
        QFile log(errorlog::file());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        // The server's text may run over several lines; simplified() turns each run of white space
        // into one space, the form in which the log is expected to hold it.
        EXPECT_TRUE(logged.contains(e.serverText().simplified())) << k.sql << logged.toStdString() << "|" << e.serverText().toStdString();
    }
}

// Another workstation adds a column to a table this one has read, then drops
// it: a statement kept from before reads the table's new shape, and the
// catalogue facts kept are forgotten at the next check, which finds nothing
// once nothing changed.
TEST_P(DataLayer, ColumnsChangedElsewhereAreKnownAtTheNextCheck)
{
    const testkit::Seeding seed("another workstation's columns");
    Connection &c = conn();
    auto other = openSecond();
    // Takes the state of Lop as the starting point, so the next call can show that a check with
    // nothing changed returns false.
    c.refreshCatalogue(QStringLiteral("Lop"));
    const QStringList before = c.columns(QStringLiteral("Lop"));
    EXPECT_FALSE(c.refreshCatalogue(QStringLiteral("Lop")));
    // Uses the same text each time, so from the second call on it goes through a statement the
    // connection already has. It counts the columns of the row it gets and would return 0 if the
    // class were missing.
    const auto width = [&c] {
        int n = 0;
        c.forEach(QStringLiteral("SELECT * FROM Lop WHERE MaL = ?"), {QStringLiteral("C12ABC01")},
                  [&n](const QSqlQuery &q) { n = q.record().count(); });
        return n;
    };
    const int shown = width();
    const auto has = [&c](const char *column) { return c.columns(QStringLiteral("Lop")).contains(QLatin1String(column), Qt::CaseInsensitive); };

    schema::addColumn(*other, QStringLiteral("Lop"), col::text(QStringLiteral("Fld01"), 50));
    // Two views of the same table differ here on purpose: a read sees the new column at once,
    // while the kept list of columns still lacks it until refreshCatalogue is called.
    EXPECT_EQ(width(), shown + 1);
    EXPECT_FALSE(has("Fld01")) << "the fact kept until the check";
    EXPECT_TRUE(c.refreshCatalogue(QStringLiteral("Lop")));
    EXPECT_TRUE(has("Fld01"));
    EXPECT_FALSE(c.refreshCatalogue(QStringLiteral("Lop")));

    // The way back: after the drop the read is narrow again at once, the check reports a change,
    // and the list of columns must equal the one taken at the start, order included.
    other->exec(QStringLiteral("ALTER TABLE Lop DROP COLUMN Fld01"));
    EXPECT_EQ(width(), shown);
    EXPECT_TRUE(c.refreshCatalogue(QStringLiteral("Lop")));
    EXPECT_EQ(c.columns(QStringLiteral("Lop")), before);
}

// The catalogue asked for several tables at once knows of each what it
// would have read alone (a missing table too), and asks nothing again.
TEST_P(DataLayer, TablesKnownAtOnceAnswerAsEachAlone)
{
    Connection &c = conn();
    auto other = openSecond();
    const QStringList tables{QStringLiteral("Sinhvien"), QStringLiteral("iniSTRING"), QStringLiteral("Nhatky"), QStringLiteral("Nothing")};
    // The reference: a second connection answers each table by itself. The list holds a name in
    // odd case and a table that does not exist, so both must come out the same when all are asked
    // together.
    QStringList alone;
    for (const QString &t : tables)
        alone << QStringLiteral("%1 %2 %3").arg(other->tableExists(t)).arg(other->columns(t).join(QLatin1Char(',')),
                                                                          other->primaryKey(t).join(QLatin1Char(',')));
    // Forgets what this connection learned during the set-up, so that knowTables really has to
    // ask.
    c.resetCaches();
    const qint64 before = statementsSent();
    // The first call may send one statement for all four tables and the second none. The questions
    // in the loop below must be answered from what is kept too, so the counter rises by 1 in all.
    c.knowTables(tables);
    c.knowTables(tables);
    QStringList known;
    // For the missing table only its existence is asked, and its columns and key are put in as
    // empty texts; that must match what the second connection gave for it.
    for (const QString &t : tables)
        known << QStringLiteral("%1 %2 %3").arg(c.tableExists(t)).arg(t == QLatin1String("Nothing") ? QString() : c.columns(t).join(QLatin1Char(',')),
                                                                      c.tableExists(t) ? c.primaryKey(t).join(QLatin1Char(',')) : QString());
    EXPECT_EQ(statementsSent(), before + 1);
    EXPECT_EQ(known, alone);
}

// Many rows rewritten by key in a few statements: values, Nulls and codes
// written in another case reach their rows; rows not listed stay.
TEST_P(DataLayer, RowUpdateWritesEachRowByItsKey)
{
    const testkit::Seeding seed("the row update's own writes, tried bare");
    Connection &c = conn();
    Transaction rows(c);
    // Adds students _006 to _450 to class C12ABC02, 445 rows with Tinhtrang 1, Diem 1 and no name,
    // so each column the row update writes starts from a known value.
    for (int i = 6; i <= 450; ++i)
        c.exec(QStringLiteral("INSERT INTO Sinhvien (MaSV, MaL, Tinhtrang, Diem) VALUES (?, 'C12ABC02', 1, 1)"),
               {QStringLiteral("C12ABC02_%1").arg(i, 3, 10, QLatin1Char('0'))});
    rows.commit();
    // Names the table, then the key columns that find a row, then the columns to write with their
    // types. Each add() below gives its values in these two orders.
    RowUpdate u(c, QStringLiteral("Sinhvien"), {QStringLiteral("MaSV")},
                {{QStringLiteral("Tinhtrang"), ColumnType::TinyInt}, {QStringLiteral("Ten"), ColumnType::Text},
                 {QStringLiteral("Diem"), ColumnType::Real}});
    // Takes the even numbers from 6 to 450, (450 - 6) / 2 + 1 = 223 rows, with keys in lower case
    // though they are stored in upper case. For 448 the values are Tinhtrang 448 % 200 = 48, the
    // name "Tên 448" and a Null Diem.
    for (int i = 6; i <= 450; i += 2)
        u.add({QStringLiteral("c12abc02_%1").arg(i, 3, 10, QLatin1Char('0'))}, {i % 200, QStringLiteral("Tên %1").arg(i), QVariant()});
    // add() only gathers: all 223 rows wait until flush(), which returns how many it wrote and
    // leaves none waiting. A further flush at the end therefore writes 0.
    EXPECT_EQ(u.pending(), 223);
    EXPECT_EQ(u.flush(), 223);
    EXPECT_EQ(u.pending(), 0);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT Tinhtrang FROM Sinhvien WHERE MaSV = 'C12ABC02_448'")).toInt(), 48);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT Ten FROM Sinhvien WHERE MaSV = 'C12ABC02_448'")).toString(), QStringLiteral("Tên 448"));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE Diem IS NULL")).toInt(), 223);
    // 449 is odd and was not listed, so its name is still Null; the fixture's _001 keeps its name
    // too. An update that missed its key condition would show here.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT Ten FROM Sinhvien WHERE MaSV = 'C12ABC02_449'")).isNull(), true);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT Ten FROM Sinhvien WHERE MaSV = 'C12ABC01_001'")).toString(), QStringLiteral("Tên1"));
    EXPECT_EQ(u.flush(), 0);
}

TEST_P(DataLayer, KeysCascadeOnUpdate)
{
    const testkit::Seeding seed("a class code changed");
    // Changes the code of a class with five students. SQLite follows keys only on connections
    // where this has been turned on, so the count of 5 under the new code also shows that the
    // connection does that.
    conn().exec(QStringLiteral("UPDATE Lop SET MaL = ? WHERE MaL = ?"), {QStringLiteral("C12ABC09"), QStringLiteral("C12ABC01")});
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaL = 'C12ABC09'")).toInt(), 5);
}

TEST_P(DataLayer, SettingsTable)
{
    using namespace modDeclares;
    // Asked before the row exists, this gives the default. The same setting is asked again after
    // the insert and must give the stored text, so the first answer may not be kept as final.
    EXPECT_EQ(ReadIniDB(QStringLiteral("frmDSSV"), QStringLiteral("Tieude1"), QStringLiteral("def")), QStringLiteral("def"));
    {
        const testkit::Seeding seed("a setting, and one stored as Null");
        conn().exec(QStringLiteral("INSERT INTO IniString (iSection, iName, iValue) VALUES (?, ?, ?)"),
                    {QStringLiteral("frmDSSV"), QStringLiteral("Tieude1"), QStringLiteral("Danh sách 'C'")});
        conn().exec(QStringLiteral("INSERT INTO IniString (iSection, iName, iValue) VALUES ('S', 'N', NULL)"));
    }
    EXPECT_EQ(ReadIniDB(QStringLiteral("frmDSSV"), QStringLiteral("Tieude1"), QStringLiteral("def")), QStringLiteral("Danh sách 'C'"));
    // The row exists but its value is Null; that counts as not set, so the default comes back here
    // too and not an empty text.
    EXPECT_EQ(ReadIniDB(QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("def")), QStringLiteral("def"));
}

// Checks the questions about tables and columns: names in any case or with spaces around them,
// numbers for tables and columns, types, keys, identity columns, and that a change of the schema
// is seen in the next answer.
TEST_P(DataLayer, Catalogue)
{
    const testkit::Seeding seed("a column and a table added");
    using namespace modSQLsys;
    EXPECT_TRUE(modGlobal::KiemtraCot(QStringLiteral("Sinhvien"), QStringLiteral("tinhtrang")));
    EXPECT_TRUE(modGlobal::KiemtraCot(QStringLiteral("Sinhvien"), QStringLiteral(" MaSV ")));
    EXPECT_FALSE(modGlobal::KiemtraCot(QStringLiteral("Sinhvien"), QStringLiteral("Khong")));
    // KiemtraCot throws for a table that does not exist, while ColumnExists just below answers
    // false and GetObjectID gives -1. Callers of the first have to be sure of the table or catch
    // the error.
    EXPECT_THROW(modGlobal::KiemtraCot(QStringLiteral("NoTable"), QStringLiteral("x")), DbError);
    EXPECT_EQ(GetObjectID(QStringLiteral("NoTable")), -1);
    EXPECT_FALSE(ColumnExists(QStringLiteral("NoTable"), QStringLiteral("MaSV")));
    const qint64 id = GetObjectID(QStringLiteral("Sinhvien"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(GetObjectName(id).toLower(), QStringLiteral("sinhvien"));
    // Columns count from 1 in the order of the CREATE TABLE: MaSV 1, Maso 2, Holot 3.
    // GetColumnName has to turn the 3 back into the same column.
    EXPECT_EQ(GetColumnID(id, QStringLiteral("Holot")), 3);
    EXPECT_EQ(GetColumnName(id, 3).toLower(), QStringLiteral("holot"));

    // A column, the type number expected for it and the kind that GetKieuCot gives. A column that
    // does not exist gives -1 and 0 and does not throw.
    struct Row { const char *col; int xtype; int kind; };
    const Row rows[] = {
        {"Tinhtrang", 48, 1}, {"Diem", 59, 1}, {"Ngaysinh", 61, 2}, {"Nu", 104, 6},
        {"MaSV", 231, 8}, {"Maso", 231, 0}, {"Ten", 231, 0}, {"Anh", 34, 0}, {"Missing", -1, 0},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(GetXTypeByName(QStringLiteral("Sinhvien"), QLatin1String(r.col)), r.xtype) << r.col;
        EXPECT_EQ(GetKieuCot(QStringLiteral("Sinhvien"), QLatin1String(r.col)), r.kind) << r.col;
    }
    // The kind of Maso depends on a setting as well as on the column: 0 in the table above, 8
    // while TaoMaSV is "1". It is set to "0" afterwards so the rest of the test does not run with
    // it on.
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("TaoMaSV"), QStringLiteral("1"));
    EXPECT_EQ(GetKieuCot(QStringLiteral("Sinhvien"), QStringLiteral("Maso")), 8);
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("TaoMaSV"), QStringLiteral("0"));

    const auto fks = foreignKeysOf(conn(), QStringLiteral("Sinhvien"));
    ASSERT_EQ(fks.size(), 1);
    EXPECT_EQ(fks[0].refTable.toLower(), QStringLiteral("lop"));
    EXPECT_EQ(fks[0].onUpdate, QStringLiteral("CASCADE"));
    EXPECT_EQ(conn().primaryKey(QStringLiteral("IniString")).size(), 2);
    const auto cols = columnsOf(conn(), QStringLiteral("Nhatky"));
    ASSERT_EQ(cols.size(), 2);
    EXPECT_TRUE(cols[0].identity);
    EXPECT_FALSE(cols[1].identity);
    // The facts are kept per connection, and a schema change is seen at once.
    EXPECT_TRUE(foreignKeysOf(conn(), QStringLiteral("Lop2")).isEmpty());
    // Just before this line the keys of Lop2 were asked while that table did not exist, giving an
    // empty answer that may be kept. After these two statements Nhatky must show 3 columns and
    // Lop2 one key, so a change of the schema has to clear the earlier answers.
    conn().exec(QStringLiteral("ALTER TABLE Nhatky ADD Thoigian %1").arg(dialect::typeDateTime(conn())));
    conn().exec(QStringLiteral("CREATE TABLE Lop2 (MaL %1 PRIMARY KEY REFERENCES Lop(MaL))").arg(dialect::typeText(conn(), 8)));
    EXPECT_EQ(columnsOf(conn(), QStringLiteral("Nhatky")).size(), 3);
    EXPECT_EQ(foreignKeysOf(conn(), QStringLiteral("Lop2")).size(), 1);
}

// The database gives the ID, so the record set has to fetch it after the insert. The log starts
// empty for each test, and the second row must read 2, its own number and not that of the row
// before it.
TEST_P(DataLayer, IdentityRowsComeBackFromAddNew)
{
    Recordset rs = Recordset::openTable(conn(), QStringLiteral("Nhatky"));
    rs.AddNew();
    rs.set(QStringLiteral("Ghichu"), QStringLiteral("it's"));
    rs.Update();
    EXPECT_GT(rs[QStringLiteral("ID")].toInt(), 0);
    rs.AddNew();
    rs.set(QStringLiteral("Ghichu"), QStringLiteral("second"));
    rs.Update();
    EXPECT_EQ(rs[QStringLiteral("ID")].toInt(), 2);
}

TEST_P(DataLayer, LoadDorongcotPrefersWorkstationWidths)
{
    const testkit::Seeding seed("a report's column widths");
    Connection &c = conn();
    const QString bc = isPostgres() ? QStringLiteral("PG1") : QStringLiteral("BC1");
    c.exec(QStringLiteral("CREATE TABLE Dorongcot (MaBC %1, MaCot %1, Dorong %2, TT %2, PRIMARY KEY (MaBC, MaCot))")
               .arg(dialect::typeText(c, 20), dialect::typeInt(c)));
    // Inserted in the order B, A while TT gives A as 1 and B as 2. The result must follow TT:
    // entry 1 is A's width of 500 and entry 2 is B's.
    c.exec(QStringLiteral("INSERT INTO Dorongcot VALUES (?, 'B', 700, 2), (?, 'A', 500, 1)"), {bc, bc});
    // Gives column B its own width, under its name in lower case. It wins over the table's 700,
    // while A has no such setting and keeps 500 from the table.
    testkit::setIni(bc, QStringLiteral("b"), QStringLiteral("900"));
    modGlobal::LoadDorongcot(bc);
    ASSERT_EQ(gDorongcot.count(), 2);
    EXPECT_EQ(gDorongcot[1], 500);
    EXPECT_EQ(gDorongcot[2], 900);
    // A report without columns must empty the shared gDorongcot; otherwise the widths loaded
    // before would be used for the wrong report.
    modGlobal::LoadDorongcot(QStringLiteral("none"));
    EXPECT_TRUE(gDorongcot.isEmpty());
    // A width that is not a number makes the load throw a DbError instead of being read as 0 or
    // passed over for the table's width.
    testkit::setIni(bc, QStringLiteral("A"), QStringLiteral("wide"));
    EXPECT_THROW(modGlobal::LoadDorongcot(bc), DbError);
}

CAD_DB_TEST(DataLayer);

// Opens a new SQLite file and looks at the rights of the file and of the two that SQLite keeps
// beside it. It takes no part in the fixture, since it needs a file that does not exist yet.
TEST(SqliteFile, ANewDatabaseAndItsJournalFilesAreReadableByTheOwnerOnly)
{
    QTemporaryDir dir;
    // With this mask new files would normally be readable by the group and by others. If they are
    // not, the connection saw to it and not the settings of the account that runs the test. The
    // mask belongs to the whole process, so the old one is kept to be put back.
    const mode_t previous = ::umask(022);
    const QString file = dir.filePath(QStringLiteral("new.db"));
    Connection c;
    // The result is an error text, empty when the file opened. It is checked only after the mask
    // is restored, because a failed ASSERT returns at once and would leave the mask changed for
    // later tests.
    const QString error = c.open({QString(), QString(), QString(), file});
    {
        const testkit::Seeding seed("a table and a row, so the journal files are made");
        c.exec(QStringLiteral("CREATE TABLE t (a INTEGER)"));
        c.exec(QStringLiteral("INSERT INTO t (a) VALUES (1)"));
    }
    ::umask(previous);
    ASSERT_EQ(error, QString());
    const auto others = QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther;
    // Checked while the connection is open, because SQLite normally removes the -wal and -shm
    // files when the last connection closes. The empty suffix stands for the database file itself.
    for (const char *suffix : {"", "-wal", "-shm"}) {
        ASSERT_TRUE(QFile::exists(file + QLatin1String(suffix))) << suffix;
        EXPECT_EQ(QFile::permissions(file + QLatin1String(suffix)) & others, QFile::Permissions()) << suffix;
    }
    c.close();
}

// The guard's reports while a test runs; the kit's own guard again at its end.
struct GuardRecorder {
    // Three lists filled together: entry i of each describes the same reported write. Table names
    // are kept in lower case, so expected names below are written that way.
    QStringList statements, reasons, tables;
    GuardRecorder()
    {
        // The callback holds a pointer to this object, so it may not stay in place after the
        // object is gone; the destructor replaces it by turning the kit's guard on again.
        writeguard::enable([this](const writeguard::Write &w) {
            statements << w.statement;
            reasons << w.reason;
            tables << w.table.toLower();
        });
    }
    ~GuardRecorder() { testkit::guardOn(); }
    // Empties the three lists together, which keeps their entries matched and lets the next step
    // of a test compare against complete lists.
    void clear()
    {
        statements.clear();
        reasons.clear();
        tables.clear();
    }
};

// A re-check that finds the students as the test left them (it reads them,
// as a compare does: a re-check that reads nothing is refused).
const auto asShown = [] { gConnection.scalar(QStringLiteral("SELECT count(*) FROM Sinhvien")); };

// Writes outside the shared saves are reported with their statement, whatever
// entry they took (a plain statement, a record set's update or delete); so
// are writes inside a save to a table it does not name, and changes of the
// schema. Reads, row locks, the log's appends, temporary tables and what a
// save names are not; a record save's cover ends with its transaction.
TEST_P(DataLayer, WriteGuardReportsEveryWriteOutsideTheSharedSaves)
{
    Connection &c = conn();
    GuardRecorder guard;
    const QString first = QStringLiteral("C12ABC01_001");
    c.scalar(QStringLiteral("SELECT count(*) FROM Sinhvien"));
    {
        // Row locks are held only as long as their transaction, hence the block. It must leave no
        // report, like the read before it and the append to the log after it.
        Transaction tx(c);
        dialect::lockRows(c, QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), {first});
        tx.commit();
    }
    c.exec(QStringLiteral("INSERT INTO Nhatky (Ghichu) VALUES (?)"), {QStringLiteral("x")});
    EXPECT_EQ(guard.statements, QStringList());

    const QString update = QStringLiteral("UPDATE Sinhvien SET Ten = ? WHERE MaSV = ?");
    const QString rename = QStringLiteral("UPDATE Lop SET Tenlop = ? WHERE MaL = ?");
    c.exec(update, {QStringLiteral("A"), first});
    // An append to the log passes, as shown above, but deleting from it is an ordinary write and
    // is reported.
    c.exec(QStringLiteral("DELETE FROM Nhatky"));
    EXPECT_EQ(guard.statements, (QStringList{update, QStringLiteral("DELETE FROM Nhatky")}));
    EXPECT_EQ(guard.reasons.value(0), QStringLiteral("outside any scope"));

    // The locked write covers the tables it names, nested writes too, and no other.
    guard.clear();
    // A plan has a name for messages and the tables it covers, each with the owners whose rows are
    // to be held: here one student. Lop is left out on purpose.
    const WritePlan students{QStringLiteral("students"), {{QStringLiteral("Sinhvien"), QStringList{first}}}, {}, {}};
    // lockedWrite runs the re-check, here asShown, before the write. Both updates run, but only
    // the second is reported because it changes Lop, which the plan does not name. The guard in
    // these tests reports and does not stop the statement.
    lockedWrite(c, students, asShown, [&] {
        c.exec(update, {QStringLiteral("B"), first});
        c.exec(rename, {QStringLiteral("Lớp A1"), QStringLiteral("C12ABC01")});
    });
    EXPECT_EQ(guard.statements, QStringList{rename});
    EXPECT_TRUE(guard.reasons.last().contains(QLatin1String("\"students\""))) << guard.reasons.last().toStdString();
    EXPECT_FALSE(writeguard::inScope(c));

    // A refused re-check writes nothing and opens no scope.
    guard.clear();
    // The re-check throws, so the write after it must not run: the name stays "B" from the step
    // before, and the guard has nothing to report.
    EXPECT_THROW(lockedWrite(c, students, [] { throw DbError(QStringLiteral("refused")); }, [&] { c.exec(update, {QStringLiteral("C"), first}); }),
                 DbError);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT Ten FROM Sinhvien WHERE MaSV = ?"), {first}).toString(), QStringLiteral("B"));

    // The record save covers the rest of its transaction for the tables it names.
    const recordsave::RowRef lop{QStringLiteral("Lop"), {{QStringLiteral("MaL"), QStringLiteral("C12ABC02")}}};
    {
        Transaction tx(c);
        // Reads the class and at once compares it with itself, so the check passes and covers Lop
        // for the rest of tx. The rename after it is therefore not reported, while the update of
        // Sinhvien is.
        recordsave::requireRowAsLoaded(c, lop, recordsave::readRow(c, lop, {QStringLiteral("Tenlop")}));
        c.exec(rename, {QStringLiteral("Lớp B1"), QStringLiteral("C12ABC02")});
        {
            Transaction inner(c);
            inner.commit();
        }
        c.exec(update, {QStringLiteral("D"), first});
        tx.commit();
    }
    // The same rename as within the transaction, now after its commit, is reported: the cover is
    // gone. The list then holds the student update from inside and this rename, in that order.
    c.exec(rename, {QStringLiteral("Lớp B2"), QStringLiteral("C12ABC02")});
    EXPECT_EQ(guard.statements, (QStringList{update, rename}));

    // Changes of shared tables are writes; a temporary table is the connection's own.
    guard.clear();
    // Four statements that change the shared schema, in an order in which each can run. All four
    // are reported, and the three for the temporary table Tam that follow are not.
    const QStringList ddl{QStringLiteral("CREATE TABLE Moi (a INTEGER)"), QStringLiteral("CREATE INDEX ixMoi ON Moi (a)"),
                          QStringLiteral("ALTER TABLE Moi ADD COLUMN b INTEGER"), QStringLiteral("DROP TABLE Moi")};
    for (const QString &sql : ddl)
        c.exec(sql);
    c.exec(QStringLiteral("CREATE TEMPORARY TABLE Tam (a INTEGER)"));
    c.exec(QStringLiteral("INSERT INTO Tam (a) VALUES (1)"));
    c.exec(QStringLiteral("DROP TABLE Tam"));
    EXPECT_EQ(guard.statements, ddl);
    // Dropped, its name is no longer the connection's own.
    c.exec(QStringLiteral("CREATE TABLE Tam (a INTEGER)"));
    // The name Tam belonged to a temporary table until it was dropped. The new table of that name
    // is shared, so creating it counts: four reports become five.
    EXPECT_EQ(guard.statements.size(), ddl.size() + 1);
    {
        const testkit::Seeding seed("the test's table dropped");
        c.exec(QStringLiteral("DROP TABLE Tam"));
    }
    // The schema's own transaction: the tables it names, a table rebuilt through its copy included.
    guard.clear();
    {
        // The schema change names only Moi. Work on Moi and on its copy Moi_rebuild passes;
        // Lop_rebuild is judged by Lop, which is not named, so it is reported together with the
        // change to Lop itself.
        SchemaTransaction column = testkit::schemaChange(c, {QStringLiteral("Moi")});
        c.exec(QStringLiteral("CREATE TABLE Moi (a INTEGER)"));
        c.exec(QStringLiteral("ALTER TABLE Moi ADD COLUMN b INTEGER"));
        // A named table rebuilt through its copy, as a column's new type is made on SQLite.
        c.exec(QStringLiteral("CREATE TABLE Moi_rebuild (a INTEGER, b INTEGER)"));
        c.exec(QStringLiteral("INSERT INTO Moi_rebuild (a, b) SELECT a, b FROM Moi"));
        c.exec(QStringLiteral("DROP TABLE Moi_rebuild"));
        c.exec(QStringLiteral("CREATE TABLE Lop_rebuild (a INTEGER)"));
        c.exec(QStringLiteral("ALTER TABLE Lop ADD COLUMN c INTEGER"));
        column.commit();
    }
    EXPECT_EQ(guard.statements, (QStringList{QStringLiteral("CREATE TABLE Lop_rebuild (a INTEGER)"),
                                             QStringLiteral("ALTER TABLE Lop ADD COLUMN c INTEGER")}));

    guard.clear();
    Recordset rs = Recordset::open(c, QStringLiteral("select * from Sinhvien order by MaSV"));
    rs.MoveLast();
    rs.set(QStringLiteral("Ten"), QStringLiteral("E"));
    rs.Update();
    rs.Delete();
    // One update and one delete, both written by the record set itself, so only their beginnings
    // are compared. It shows that the guard sees statements that a test does not send by hand.
    ASSERT_EQ(guard.statements.size(), 2);
    EXPECT_TRUE(guard.statements.at(0).startsWith(QLatin1String("UPDATE Sinhvien"))) << guard.statements.at(0).toStdString();
    EXPECT_TRUE(guard.statements.at(1).startsWith(QLatin1String("DELETE FROM Sinhvien"))) << guard.statements.at(1).toStdString();

    // With the guard off the update still runs but adds no report, so the list stays at two. The
    // recorder's end then turns the kit's guard on again.
    writeguard::disable();
    c.exec(update, {QStringLiteral("F"), first});
    EXPECT_EQ(guard.statements.size(), 2);
}

// A write that compares nothing is refused with nothing written: a locked
// write with no re-check, a grid save whose lock asks for no owner or whose
// compare reads nothing, a record save of an empty snapshot. A locked write
// whose re-check reads nothing at run time is refused, even when its write
// reads first; one whose owners of a table came out empty at run time may
// only add there. An add needs no re-check; its scope lets
// inserts through and writes whose WHERE names exactly the rows they made:
// not "<> a new code", not an upsert over a stored row, not a row whose
// insert was refused.
TEST_P(DataLayer, WritesThatCompareNothingAreRefusedAndAddsOnlyAdd)
{
    Connection &c = conn();
    GuardRecorder guard;
    const QString first = QStringLiteral("C12ABC01_001");
    const QString rename = QStringLiteral("UPDATE Sinhvien SET Ten = ? WHERE MaSV = ?");
    // The write tried in each case below: it renames the first student to X. While nameOfFirst()
    // is not X, no such write has come through.
    const auto write = [&] { c.exec(rename, {QStringLiteral("X"), first}); };
    const auto nameOfFirst = [&] { return c.scalar(QStringLiteral("SELECT Ten FROM Sinhvien WHERE MaSV = ?"), {first}).toString(); };
    const WritePlan students{QStringLiteral("students"), {{QStringLiteral("Sinhvien"), QStringList{first}}}, {}, {}};
    // A plan whose owners are an empty and a blank code, as they may turn out at run time. There
    // is no row to hold, so a write under it has compared nothing in Sinhvien.
    const WritePlan unowned{QStringLiteral("students"), {{QStringLiteral("Sinhvien"), QStringList{QString(), QStringLiteral(" ")}}}, {}, {}};
    // Builds a grid save of one student around the lock that is passed in. With readsNothing the
    // read gives back no rows, so the compare has nothing to look at, though it reports no
    // difference. The other parts stay the same in each case, so the outcome depends on these two
    // choices.
    const auto grid = [&](std::function<void(const QVector<gridsave::Row> &)> lock, bool readsNothing) {
        gridsave::Table t;
        t.fields = QStringList{QStringLiteral("Ten")};
        t.tables = QStringList{QStringLiteral("Sinhvien")};
        t.staleText = QStringLiteral("%1");
        t.lock = std::move(lock);
        t.read = [&, readsNothing](const QVector<gridsave::Row> &) {
            QHash<QString, QStringList> out;
            if (!readsNothing)
                out.insert(first.toUpper(), {nameOfFirst()});
            return out;
        };
        // A compare that finds nothing changed, whatever is stored.
        t.compare = [](QVector<gridsave::Row> &, const QHash<QString, QStringList> &) { return QStringList(); };
        t.write = [&](gridsave::Row &) { write(); };
        QVector<gridsave::Row> rows(1);
        rows[0].key = QStringList{first};
        // Read just before the save, so the loaded name always equals the stored one. A refusal
        // can then not come from a stale row, only from the missing lock or compare.
        rows[0].loaded = QStringList{nameOfFirst()};
        rows[0].values = QStringList{QStringLiteral("X")};
        gridsave::save(t, rows);
    };
    const auto locksStudent = [&](const QVector<gridsave::Row> &) { dialect::lockRows(c, QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), {first}); };
    // Each entry is a way into a shared save that would write without having compared a row, with
    // a label for the failure message.
    const struct {
        const char *door;
        std::function<void()> run;
    } hollow[] = {
        {"a locked write with no re-check", [&] { lockedWrite(c, students, {}, write); }},
        {"a locked write whose re-check compares nothing", [&] { lockedWrite(c, students, [] {}, write); }},
        {"a locked write whose re-check compares nothing and whose write reads first",
         [&] {
             // The read here belongs to the write and not to the re-check, so it must not count as
             // a compare: the update after it is refused all the same.
             lockedWrite(c, students, [] {}, [&] {
                 (void)nameOfFirst();
                 write();
             });
         }},
        {"a grid save without a lock", [&] { grid({}, false); }},
        {"a grid save whose lock asks for no owner",
         [&] { grid([&](const QVector<gridsave::Row> &) { dialect::lockRows(c, QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), {QString()}); }, false); }},
        {"a grid save whose compare reads nothing", [&] { grid(locksStudent, true); }},
        {"a record save of an empty snapshot",
         [&] {
             Transaction tx(c);
             recordsave::requireAsLoaded(c, QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), first, {}, [] { return recordsave::Snapshot(); });
             write();
             tx.commit();
         }},
    };
    for (const auto &h : hollow) {
        // Takes any exception, because the refusals need not be of one type. The name check after
        // it matters as much: a save that wrote first and threw later without undoing it would be
        // caught there.
        EXPECT_ANY_THROW(h.run()) << h.door;
        EXPECT_NE(nameOfFirst(), QStringLiteral("X")) << h.door;
    }
    EXPECT_EQ(guard.statements, QStringList());
    // Judged, never run: a stored row rewritten where nothing was compared or held.
    const auto judged = [&] { writeguard::check(c, rename, {QStringLiteral("X"), first}); };
    // Nothing in this plan has an owner, so its scope allows inserts only. The rename is judged
    // without being sent, and the report must give that as its reason.
    lockedWrite(c, unowned, asShown, judged);
    EXPECT_EQ(guard.statements, QStringList{rename});
    EXPECT_TRUE(guard.reasons.value(0).contains(QLatin1String("only adds rows"))) << guard.reasons.value(0).toStdString();
    guard.clear();
    // The same grid save with its lock and a compare that reads goes through.
    grid(locksStudent, false);
    EXPECT_EQ(nameOfFirst(), QStringLiteral("X"));

    const QString added = QStringLiteral("C12ABC01_009");
    const QString insert = QStringLiteral("INSERT INTO Sinhvien (MaSV, Ten, MaL) VALUES (?, ?, ?)");
    const QString others = QStringLiteral("UPDATE Sinhvien SET Ten = ? WHERE MaSV <> ?");
    const QString upsert = QStringLiteral("INSERT INTO Sinhvien (MaSV, Ten, MaL) VALUES (?, ?, ?) ON CONFLICT (MaSV) DO UPDATE SET Ten = excluded.Ten");
    const QString replace = QStringLiteral("INSERT OR REPLACE INTO Sinhvien (MaSV, Ten, MaL) VALUES (?, ?, ?)");
    // Runs through an add in order. The upsert is judged before its row exists and is reported;
    // the insert passes, and after it the rename and the upsert of the new row pass. Then four are
    // reported: the stored student renamed, all rows but the new one, an upsert on the stored
    // code, and INSERT OR REPLACE even with the new code.
    lockedAdd(c, {QStringLiteral("a student added"), {{QStringLiteral("Sinhvien"), QStringList{added}}}, {}, {}}, [&] {
        // Read, never run: the guard judges the text with its values.
        writeguard::check(c, upsert, {added, QStringLiteral("Z"), QStringLiteral("C12ABC01")}); // its own insert is not yet made
        c.exec(insert, {added, QStringLiteral("Mới"), QStringLiteral("C12ABC01")});
        // The row it added, named by its new code, it may write on, an upsert too.
        c.exec(rename, {QStringLiteral("Mới"), added.toLower()});
        c.exec(upsert, {added, QStringLiteral("Mới"), QStringLiteral("C12ABC01")});
        writeguard::check(c, rename, {QStringLiteral("Y"), first});
        writeguard::check(c, others, {QStringLiteral("Y"), added});
        writeguard::check(c, upsert, {first, QStringLiteral("Y"), QStringLiteral("C12ABC01")});
        writeguard::check(c, replace, {added, QStringLiteral("Y"), QStringLiteral("C12ABC01")});
    });
    {
        // A code whose insert was refused (taken) is a stored row's.
        Transaction tx(c);
        // Opens an add's scope for the rest of this transaction. The insert uses a taken code and
        // fails, so the row is not the transaction's own, and a rename of it is reported. There is
        // no commit, so the block ends in a rollback.
        recordsave::adding(c, {QStringLiteral("Sinhvien")});
        EXPECT_THROW(c.exec(insert, {first, QStringLiteral("Trùng"), QStringLiteral("C12ABC01")}), DbError);
        writeguard::check(c, rename, {QStringLiteral("Y"), first});
    }
    // One from before the insert, four from after it and one from the refused insert, in the order
    // they were judged. The insert, and the rename and upsert of the new row, are missing from the
    // list because they passed.
    EXPECT_EQ(guard.statements, (QStringList{upsert, rename, others, upsert, replace, rename}));
    for (const QString &reason : std::as_const(guard.reasons))
        EXPECT_TRUE(reason.contains(QLatin1String("only adds rows"))) << reason.toStdString();
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT Ten FROM Sinhvien WHERE MaSV = ?"), {added}).toString(), QStringLiteral("Mới"));
    EXPECT_EQ(nameOfFirst(), QStringLiteral("X"));

    // A locked write whose re-check compares nothing may add a row of a new
    // code; any other statement of it is refused as it is sent, the guard
    // off as in the program, and nothing of the write stays.
    guard.clear();
    const QString another = QStringLiteral("C12ABC01_010");
    const WritePlan adds{QStringLiteral("students"), {{QStringLiteral("Sinhvien"), QStringList{another}}}, {}, {}};
    // The re-check reads nothing, yet the insert of a new code goes through without a report:
    // there is no stored row that it could have overwritten.
    lockedWrite(c, adds, [] {}, [&] { c.exec(insert, {another, QStringLiteral("Thêm"), QStringLiteral("C12ABC01")}); });
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT Ten FROM Sinhvien WHERE MaSV = ?"), {another}).toString(), QStringLiteral("Thêm"));
    EXPECT_EQ(guard.statements, QStringList());
    // With the guard off no report can be made, so the refusals below have to come from the locked
    // write itself, as exceptions.
    writeguard::disable();
    const QString third = QStringLiteral("C12ABC01_011");
    EXPECT_THROW(lockedWrite(c, students, [] {}, [&] { c.exec(rename, {QStringLiteral("Z"), first}); }), DbError);
    // The insert is allowed, the update after it would change every other student and is refused
    // as it is sent. The check for code _011 further down shows that the insert was taken back
    // with it.
    EXPECT_THROW(lockedWrite(c, adds, [] {}, [&] {
                     c.exec(insert, {third, QStringLiteral("Thêm"), QStringLiteral("C12ABC01")});
                     c.exec(others, {QStringLiteral("Y"), third});
                 }),
                 DbError);
    EXPECT_EQ(nameOfFirst(), QStringLiteral("X"));
    EXPECT_TRUE(c.scalar(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaSV = ?"), {third}).isNull());
    // Refusing belongs to the one write and must not stay on the connection, or later ordinary
    // statements would be refused too.
    EXPECT_FALSE(writeguard::refusing(c));
}

// Every shape of write either engine runs, sent outside any scope, is
// reported with the shared table it writes, or as unreadable; none passes as
// no write: a write through a temporary view (PostgreSQL writes a simple
// view's table, SQLite a view's trigger's), a trigger's body and a key's
// action (SQLite's own reading), and the shapes the reader cannot place.
TEST_P(DataLayer, TheGuardReportsEveryShapeOfWriteOnBothEngines)
{
    Connection &c = conn();
    GuardRecorder guard;
    // The connection's own temporary objects write no shared table.
    c.exec(QStringLiteral("CREATE TEMP VIEW vLop AS SELECT MaL, Tenlop FROM Lop"));
    // SQLite cannot write through a view without a trigger, so it gets one that passes the change
    // on to Lop, and a temporary table whose trigger writes Lop. PostgreSQL writes through a
    // simple view by itself. Creating these objects is no shared write, which the check after it
    // confirms.
    if (!isPostgres()) {
        c.exec(QStringLiteral("CREATE TEMP TRIGGER vLopWrite INSTEAD OF UPDATE ON vLop BEGIN "
                              "UPDATE Lop SET Tenlop = NEW.Tenlop WHERE MaL = OLD.MaL; END"));
        c.exec(QStringLiteral("CREATE TEMP TABLE tGuard (a INTEGER)"));
        c.exec(QStringLiteral("CREATE TEMP TRIGGER tGuardWrite AFTER INSERT ON tGuard BEGIN UPDATE Lop SET Tenlop = Tenlop; END"));
    }
    ASSERT_EQ(guard.statements, QStringList());

    // The table each engine is told the statement writes; "?": unreadable; "-": the engine runs no write.
    const struct {
        // The statement, then the table that must be reported on SQLite and on PostgreSQL. It can
        // be a table the text does not name: deleting from Baocao has to report noidungbc, which a
        // key's cascade empties as well.
        const char *sql;
        const char *sqlite, *pg;
    } shapes[] = {
        {"UPDATE Lop SET Tenlop = Tenlop WHERE MaL = ?", "lop", "lop"},
        {"UPDATE vLop SET Tenlop = Tenlop WHERE MaL = ?", "lop", "lop"},
        {"DELETE FROM Baocao WHERE MaBC = ?", "noidungbc", "noidungbc"},
        {"UPDATE Sinhvien SET MaSV = MaSV WHERE MaSV = ?", "sinhvienlophp", "sinhvienlophp"},
        {"INSERT INTO tGuard (a) VALUES (?)", "lop", "-"},
        {"INSERT INTO Lop (MaL) VALUES (?) ON CONFLICT (MaL) DO UPDATE SET Tenlop = excluded.Tenlop", "lop", "lop"},
        {"WITH gone AS (DELETE FROM Lop WHERE MaL = ? RETURNING MaL) SELECT count(*) FROM gone", "lop", "lop"},
        {"/* /* */ DELETE FROM Lop WHERE MaL = ?", "lop", "-"},
        {"SELECT (ARRAY['x]'])[1]; DELETE FROM Lop WHERE MaL = ?", "?", "lop"},
        {"SELECT * INTO Tam9 FROM Lop WHERE MaL = ?", "tam9", "tam9"},
        {"CREATE LOCAL TEMP TABLE Sinhvien (a INTEGER)", "sinhvien", "sinhvien"},
        {"COPY (DELETE FROM Lop WHERE MaL = ? RETURNING MaL) TO STDOUT", "lop", "lop"},
        {"MERGE INTO Lop L USING vLop V ON L.MaL = V.MaL WHEN MATCHED THEN DELETE", "lop", "lop"},
        {"CREATE FUNCTION wipe() RETURNS void AS $$ DELETE FROM Lop $$ LANGUAGE sql", "?", "?"},
        {"CREATE OR REPLACE RULE keep AS ON UPDATE TO Lop DO ALSO DELETE FROM Sinhvien", "?", "?"},
        {"EXECUTE wipe", "?", "?"},
        {"CALL wipe()", "?", "?"},
        {"DROP SCHEMA public CASCADE", "?", "?"},
        {"DROP TABLE Lop CASCADE", "?", "?"},
        {"ATTACH DATABASE 'other.db' AS other", "?", "?"},
    };
    for (const auto &k : shapes) {
        const QString expected = QString::fromUtf8(isPostgres() ? k.pg : k.sqlite);
        if (expected == QLatin1String("-"))
            continue;
        guard.clear();
        // The texts are only judged and not sent, so they may name tables that the test's database
        // lacks, and statements as large as DROP SCHEMA can stand among them. The one value passed
        // fits the shapes that have a parameter.
        writeguard::check(c, QString::fromUtf8(k.sql), {QStringLiteral("C12ABC01")});
        if (expected == QLatin1String("?")) {
            EXPECT_TRUE(guard.reasons.join(QLatin1Char('|')).contains(QLatin1String("cannot read"))) << k.sql;
            continue;
        }
        // Asks that the table is among those reported, not that it is the only one, since a write
        // with a cascade or a trigger can report several. None of the reasons may say that the
        // text could not be read.
        EXPECT_TRUE(guard.tables.contains(expected)) << k.sql << " reported " << guard.tables.join(QLatin1Char(',')).toStdString();
        for (const QString &reason : std::as_const(guard.reasons))
            EXPECT_FALSE(reason.contains(QLatin1String("cannot read"))) << k.sql << ": " << reason.toStdString();
    }
    {
        const testkit::Seeding seed("the test's temporary objects");
        // Dropping the view and the table also removes the temporary triggers that were attached
        // to them.
        c.exec(QStringLiteral("DROP VIEW vLop"));
        if (!isPostgres())
            c.exec(QStringLiteral("DROP TABLE tGuard"));
    }
}

// A key's cascade writes the tables that point to it: a scope that changes
// a student's code names them, one that sets another column need not.
TEST_P(DataLayer, WriteGuardSeesTheCascadesOfTheSchemasKeys)
{
    Connection &c = conn();
    GuardRecorder guard;
    // Gives the names of the tables that a change of the given columns, or a delete, would also
    // write by cascade, sorted so that they can be compared as a list.
    const auto cascaded = [](const QString &table, const QStringList &columns, bool deleting) {
        QStringList out;
        for (const writeguard::Cascade &k : writeguard::cascadesOf(table, columns, deleting))
            out << k.table;
        out.sort();
        return out;
    };
    const QStringList codeFollows = cascaded(QStringLiteral("Sinhvien"), {QStringLiteral("MaSV")}, false);
    // These tables have to be among those that follow a student's code; others may be too. The
    // complete list is used further down, where the guard's reports must match it exactly.
    for (const char *t : {"sinhvienlophp", "ketqualophp1", "ketqua", "tongkethk", "hocphi", "diemdanh", "qthoctap", "hoidong"})
        EXPECT_TRUE(codeFollows.contains(QLatin1String(t))) << t << " in " << codeFollows.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(cascaded(QStringLiteral("Sinhvien"), {QStringLiteral("Ten")}, false), QStringList());
    // A nationality's code, renamed, follows into the students and on from nowhere.
    EXPECT_EQ(cascaded(QStringLiteral("Quoctich"), {}, false), QStringList{QStringLiteral("sinhvien")});
    EXPECT_EQ(cascaded(QStringLiteral("Baocao"), {}, true), QStringList{QStringLiteral("noidungbc")});

    const QString first = QStringLiteral("C12ABC01_001");
    const QString move = QStringLiteral("UPDATE Sinhvien SET MaSV = ?, MaL = ? WHERE MaSV = ?");
    const WritePlan plan{QStringLiteral("a student's code"), {{QStringLiteral("Sinhvien"), QStringList{first}}}, {}, {}};
    // The guard reads the statements; the test's tables hold no cascade of their own.
    lockedWrite(c, plan, asShown, [&] {
        // The plan names Sinhvien alone. Changing MaSV writes the tables that follow the code as
        // well, and each of those is reported; the update of Ten and Diem touches no key and
        // passes.
        writeguard::check(c, move);
        writeguard::check(c, QStringLiteral("UPDATE Sinhvien SET Ten = ?, Diem = ? WHERE MaSV = ?"));
    });
    // Compared as sets, because the order of the reports and a table reported twice do not matter.
    // Sinhvien itself may not appear, as the plan covers it.
    EXPECT_EQ(QSet<QString>(guard.tables.cbegin(), guard.tables.cend()),
              QSet<QString>(codeFollows.cbegin(), codeFollows.cend()));
    for (const QString &reason : std::as_const(guard.reasons))
        EXPECT_TRUE(reason.endsWith(QLatin1String("written by a cascade from Sinhvien"))) << reason.toStdString();
    EXPECT_EQ(QSet<QString>(guard.statements.cbegin(), guard.statements.cend()).size(), 1);

    // Named, they pass.
    guard.clear();
    {
        // Names the student table and all that follow its code, so the same statement now gives no
        // report. The transaction is left without a commit, as nothing is written in it.
        SchemaTransaction named = testkit::schemaChange(c, QStringList{QStringLiteral("Sinhvien")} + codeFollows);
        writeguard::check(c, move);
    }
    EXPECT_EQ(guard.statements, QStringList());

    // A temporary table named like a shared one would hide it.
    guard.clear();
    // A temporary table has its own place ahead of the shared ones when a name is looked up, so
    // later statements on Sinhvien would reach it instead. It is reported although temporary
    // tables with other names are not.
    writeguard::check(c, QStringLiteral("CREATE TEMP TABLE Sinhvien (MaSV TEXT)"));
    EXPECT_EQ(guard.tables, QStringList{QStringLiteral("sinhvien")});
    EXPECT_TRUE(guard.reasons.value(0).contains(QLatin1String("temporary table named like"))) << guard.reasons.value(0).toStdString();
}

// A test's own data passes the guard while the test says it seeds.
TEST_P(DataLayer, SeedingIsLetThroughOnlyWhileItLasts)
{
    Connection &c = conn();
    GuardRecorder guard;
    // Replaces the recorder's callback with one that also passes Seeding::active, the question
    // whether a test is seeding just now. The same update is run twice: while the seed lives it
    // passes, after the block it is reported, so the list holds it once.
    writeguard::enable([&guard](const writeguard::Write &w) { guard.statements << w.statement; }, {}, &testkit::Seeding::active);
    const QString update = QStringLiteral("UPDATE Lop SET Tenlop = ? WHERE MaL = ?");
    {
        const testkit::Seeding seed("a class renamed");
        c.exec(update, {QStringLiteral("X"), QStringLiteral("C12ABC01")});
    }
    c.exec(update, {QStringLiteral("Y"), QStringLiteral("C12ABC01")});
    EXPECT_EQ(guard.statements, QStringList{update});
}

// A locked write takes the rule's lock of every table it writes and refuses a table without one.
TEST_P(DataLayer, LockedWriteTakesTheRulesLocks)
{
    Connection &c = conn();
    const WritePlan unknown{QStringLiteral("unknown"), {{QStringLiteral("Khongco"), QStringList{QStringLiteral("x")}}}, {}, {}};
    // Expects a std::logic_error: a table without a lock rule is a mistake in the calling code.
    // The table does not exist in the database either, and the refusal must come before anything
    // is written.
    EXPECT_THROW(lockedWrite(c, unknown, asShown, [] {}), std::logic_error);
    if (!isPostgres())
        return; // SQLite's write transaction holds the whole database
    const QString first = QStringLiteral("C12ABC01_001");
    auto other = openSecond();
    const WritePlan plan{QStringLiteral("students"),
                         {{QStringLiteral("Sinhvien"), QStringList{first}}, {QStringLiteral("IniString"), QStringList{QStringLiteral("OPTION")}}},
                         {},
                         {}};
    // The probes stand in the re-check, which runs after the locks are taken; the write itself is
    // empty. The second connection asks for the same student row and the same settings section and
    // must be turned away from both.
    lockedWrite(c, plan, [&] {
        // Makes a request for a held lock fail after 200 milliseconds. Without it the second
        // connection would wait for this one, which is itself waiting for the probe to return.
        other->exec(QStringLiteral("SET lock_timeout = 200"));
        // The student's row and the settings section are held while the write runs.
        EXPECT_THROW(other->scalar(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaSV = ? FOR UPDATE"), {first}), DbError);
        EXPECT_THROW(other->scalar(QStringLiteral("SELECT pg_advisory_lock(hashtext('IniString'), hashtext('OPTION'))")), DbError);
    }, [] {});
}

// What the guard reads a statement text to write, every shape either engine
// runs: "kind table" per write, or why it cannot be read; for either engine,
// for SQLite and for PostgreSQL, where they read a text apart (a null column:
// as for either). Nothing it cannot place reads as no write.
TEST(WriteGuard, ReadsEveryStatementShapeOrSaysItCannot)
{
    // writes is the reading when no engine is given, as "kind table" with the updated columns in
    // brackets, several writes joined by "; ". An empty text means that no shared write was found,
    // which is not the same as "cannot read".
    const struct {
        const char *sql;
        const char *writes;
        const char *sqlite = nullptr;
        const char *pg = nullptr;
    } cases[] = {
        {"INSERT INTO Sinhvien (MaSV) VALUES (?)", "insert Sinhvien"},
        {"  insert or replace into IniString VALUES (?, ?, ?)", "replace IniString"},
        {"REPLACE INTO Dorongcot VALUES (?)", "replace Dorongcot"},
        {"\n UPDATE Lop SET Tenlop = ?", "update Lop(tenlop)"},
        {"UPDATE ONLY \"Lop\" SET Tenlop = ?", "update Lop(tenlop)"},
        {"UPDATE Sinhvien AS s SET MaSV = ?, MaL = ? FROM Lop WHERE s.MaL = Lop.MaL", "update Sinhvien(masv,mal)"},
        {"UPDATE Lop SET (Tenlop, MaNG) = (?, ?)", "update Lop(tenlop,mang)"},
        {"delete from temp.Tam", "delete temp.Tam"},
        {"TRUNCATE TABLE Diem", "truncate Diem"},
        {"TRUNCATE a, ONLY b * RESTART IDENTITY", "truncate a; truncate b"},
        {"-- the class's name\nUPDATE Lop SET Tenlop = ?", "update Lop(tenlop)"},
        // Comments: PostgreSQL nests them, SQLite ends one at the first "*/".
        {"/* a /* nested */ note */ DELETE FROM Lop", "cannot read", "cannot read", "delete Lop"},
        {"/* /* */ DELETE FROM Lop", "cannot read", "delete Lop", "cannot read"},
        {"/* never ended DELETE FROM Lop", "cannot read"},
        // Brackets and backticks quote names on SQLite; PostgreSQL has subscripts.
        {"UPDATE `Lop` SET Tenlop = 'DELETE FROM Sinhvien'", "update Lop(tenlop)", nullptr, "cannot read"},
        {"INSERT INTO [Dorongcot] (MaBC) VALUES ('x')", "cannot read", "insert Dorongcot", "cannot read"},
        {"SELECT (ARRAY['x]'])[1]; DELETE FROM Sinhvien", "cannot read", "cannot read", "delete Sinhvien"},
        {"SELECT E'\\'', 1; DELETE FROM Lop", "cannot read", "cannot read", "delete Lop"},
        {"WITH x AS (SELECT 1) UPDATE Lop SET Tenlop = ? FROM x", "update Lop(tenlop)"},
        {"WITH x AS (SELECT 1) INSERT OR REPLACE INTO IniString SELECT * FROM x", "replace IniString"},
        {"WITH x AS (SELECT 1) REPLACE INTO IniString SELECT * FROM x", "replace IniString"},
        {"SELECT * FROM (SELECT 1) t WHERE EXISTS (SELECT 1)", ""},
        {"WITH gone AS (DELETE FROM Lop WHERE MaL = ? RETURNING MaL) SELECT count(*) FROM gone", "delete Lop"},
        {"WITH x AS (SELECT 1) SELECT * FROM x", ""},
        {"(SELECT 1) UNION (SELECT 2)", ""},
        {"EXPLAIN ANALYZE UPDATE Lop SET Tenlop = ?", "update Lop(tenlop)"},
        {"EXPLAIN (ANALYZE, BUFFERS) DELETE FROM Lop", "delete Lop"},
        {"EXPLAIN UPDATE Lop SET Tenlop = ?", ""},
        {"EXPLAIN QUERY PLAN DELETE FROM Lop", ""},
        {"SELECT 1; DELETE FROM Lop", "delete Lop"},
        {"UPDATE Lop SET Tenlop = 'a;b'; UPDATE Sinhvien SET Ten = ?;", "update Lop(tenlop); update Sinhvien(ten)"},
        {"DO $$ BEGIN UPDATE Lop SET Tenlop = 'x'; DELETE FROM Sinhvien; END $$", "cannot read", "cannot read",
         "update Lop(tenlop); delete Sinhvien"},
        {"DO $$ DECLARE n int; BEGIN SELECT count(*) INTO n FROM Lop; END $$", "cannot read", "cannot read", ""},
        {"DO LANGUAGE plpgsql $body$ BEGIN EXECUTE 'DELETE FROM ' || 'Lop'; END $body$", "cannot read"},
        {"INSERT INTO Ketqua (MaSV, MaHP) VALUES (?, ?) ON CONFLICT (MaSV, MaHP) DO UPDATE SET DHP = excluded.DHP",
         "insert Ketqua; update Ketqua(dhp)"},
        {"INSERT INTO Ketqua (MaSV) VALUES (?) ON CONFLICT DO NOTHING", "insert Ketqua"},
        {"MERGE INTO Lop L USING Tam T ON L.MaL = T.MaL WHEN MATCHED THEN UPDATE SET Tenlop = T.Ten "
         "WHEN NOT MATCHED THEN INSERT (MaL) VALUES (T.MaL) WHEN NOT MATCHED BY SOURCE THEN DELETE",
         "update Lop; delete Lop"},
        {"COPY (DELETE FROM Lop RETURNING MaL) TO STDOUT", "delete Lop"},
        {"COPY Lop (MaL) FROM STDIN", "insert Lop"},
        {"COPY Lop TO STDOUT", ""},
        {"SELECT MaSV FROM Sinhvien WHERE MaSV = ? FOR UPDATE", ""},
        {"SELECT MaLHP FROM LopHP FOR NO KEY UPDATE SKIP LOCKED", ""},
        {"SELECT Updated, replace(Ten, 'a', 'b') FROM Lop", ""},
        {"SELECT 1 AS delete", "cannot read"},
        // SELECT ... INTO makes a table.
        {"SELECT * INTO Tam2 FROM Lop", "schema Tam2"},
        {"SELECT MaL INTO TEMP TABLE Tam2 FROM Lop", "schema Tam2 temporary"},
        {"CREATE TABLE Tam (a INTEGER)", "schema Tam"},
        {"create temp table if not exists Tam (a INTEGER)", "schema Tam temporary"},
        {"CREATE LOCAL TEMP TABLE Tam (a int)", "schema Tam temporary"},
        {"CREATE TEMP VIEW v AS SELECT * FROM Sinhvien", "schema v temporary"},
        {"CREATE UNIQUE INDEX IF NOT EXISTS ixSV ON Sinhvien (Maso) WHERE Maso IS NOT NULL", "schema Sinhvien"},
        {"CREATE TABLE C (MaP TEXT REFERENCES P (MaP) ON UPDATE CASCADE ON DELETE CASCADE)", "schema C"},
        {"CREATE TRIGGER t AFTER INSERT ON Lop BEGIN UPDATE Sinhvien SET Ten = 'x'; DELETE FROM Nhatky; END; DELETE FROM Lop",
         "schema Lop; delete Lop"},
        {"ALTER TABLE \"Sinhvien\" DROP COLUMN Fld01", "schema Sinhvien"},
        {"DROP TABLE IF EXISTS Lop, Sinhvien", "schema Lop dropped; schema Sinhvien dropped"},
        {"DROP TABLE Lop CASCADE", "cannot read"},
        {"DROP SCHEMA public CASCADE", "cannot read"},
        {"CREATE SCHEMA other", "cannot read"},
        {"CREATE FUNCTION f() RETURNS trigger AS $$ BEGIN DELETE FROM Lop; RETURN NULL; END $$ LANGUAGE plpgsql", "cannot read"},
        {"CREATE OR REPLACE RULE r AS ON INSERT TO Lop DO ALSO DELETE FROM Sinhvien", "cannot read"},
        {"CREATE SEQUENCE s", "cannot read"},
        {"PREPARE wipe AS DELETE FROM Lop", "cannot read"},
        {"EXECUTE wipe", "cannot read"},
        {"DECLARE c CURSOR FOR SELECT 1", "cannot read"},
        {"REFRESH MATERIALIZED VIEW mv", "cannot read"},
        {"ATTACH DATABASE 'other.db' AS other", "cannot read"},
        {"CALL renumber()", "cannot read"},
        {"CREATE DATABASE t1", ""},
        {"DROP DATABASE IF EXISTS t1 WITH (FORCE)", ""},
        {"CREATE EXTENSION IF NOT EXISTS citext", ""},
        {"PRAGMA foreign_keys = OFF", ""},
        {"PRAGMA wal_checkpoint(TRUNCATE)", ""},
        {"SET search_path = public", ""},
        {"BEGIN IMMEDIATE", ""},
        {"VACUUM", ""},
    };
    const auto kindName = [](writeguard::TableWrite::Kind k) {
        // Indexed by the value of the enum, so the names have to stand in the order of
        // TableWrite::Kind; a kind added there needs its name here at the same place.
        static const char *const names[] = {"insert", "update", "delete", "replace", "truncate", "schema"};
        return QLatin1String(names[k]);
    };
    // Turns a reading into the short text used in the table. Columns are shown for updates only
    // and left out when none are known, as for MERGE, where the expected text is just "update
    // Lop".
    const auto reading = [&](const char *sql, Engine engine) {
        const writeguard::Reading r = writeguard::read(QString::fromUtf8(sql), engine);
        QStringList got;
        for (const writeguard::TableWrite &w : r.writes) {
            QString one = kindName(w.kind) + QLatin1Char(' ') + w.table;
            if (w.kind == writeguard::TableWrite::Update && !w.columns.isEmpty())
                one += QLatin1Char('(') + w.columns.join(QLatin1Char(',')) + QLatin1Char(')');
            if (w.temporary)
                one += QStringLiteral(" temporary");
            if (w.dropped)
                one += QStringLiteral(" dropped");
            got << one;
        }
        // If any part of the text could not be read, the writes found before it are not shown: a
        // partial reading counts as none.
        return r.unreadable.isEmpty() ? got.join(QStringLiteral("; ")) : QStringLiteral("cannot read");
    };
    for (const auto &k : cases) {
        // Each text is read three times: without an engine, as SQLite and as PostgreSQL. The last
        // two fall back on the first column where their own is null.
        EXPECT_EQ(reading(k.sql, Engine::None), QString::fromUtf8(k.writes)) << k.sql;
        EXPECT_EQ(reading(k.sql, Engine::SQLite), QString::fromUtf8(k.sqlite ? k.sqlite : k.writes)) << "SQLite: " << k.sql;
        EXPECT_EQ(reading(k.sql, Engine::PostgreSQL), QString::fromUtf8(k.pg ? k.pg : k.writes)) << "PostgreSQL: " << k.sql;
    }
}

// The rows a write's WHERE names, as an add's scope judges them: the parts
// "column = ?" of a conjunction; an OR, no WHERE, or any other comparison
// names rows it cannot tell.
TEST(WriteGuard, ReadsTheRowsAWriteNames)
{
    const struct {
        const char *sql;
        // The number is the place of the bound value, counted from 0 over the entire statement. In
        // "SET Ten = ? WHERE MaSV = ?" the name is 0 and the code 1, hence "masv:1". With (MaL = ?
        // OR 1 = 1) AND MaNG = ? only the last part names rows, by value 2.
        const char *terms; // "column:value ..."; "any": not a conjunction
    } cases[] = {
        {"UPDATE Sinhvien SET Ten = ? WHERE MaSV = ?", "masv:1"},
        {"DELETE FROM QuanheGD WHERE q.MaSV = ? AND STT = ?", "masv:0 stt:1"},
        {"UPDATE Nhomphong SET Ten = ? WHERE MaNP <> ?", ""},
        {"UPDATE Nhomphong SET Ten = ? WHERE ? = MaNP OR MaNP = ?", "any"},
        {"DELETE FROM Lop", "any"},
        {"UPDATE Lop SET Tenlop = ? WHERE MaL IN (?, ?)", ""},
        {"UPDATE Lop SET Tenlop = ? WHERE (MaL = ? OR 1 = 1) AND MaNG = ?", "mang:2"},
        {"INSERT INTO Ketqua (MaSV, MaHP, DHP) VALUES (?, ?, 5) ON CONFLICT (MaSV, MaHP) DO UPDATE SET DHP = 6", "masv:0 mahp:1"},
    };
    for (const auto &k : cases) {
        const writeguard::Reading r = writeguard::read(QString::fromUtf8(k.sql));
        ASSERT_FALSE(r.writes.isEmpty()) << k.sql;
        // The last write is the one with the rows to judge. An upsert reads as an insert followed
        // by an update, and the update's rows are those of the conflict columns, taken from the
        // inserted values: MaSV is value 0 and MaHP value 1.
        const writeguard::TableWrite &w = r.writes.last();
        QStringList terms;
        for (const auto &t : w.terms)
            terms << QStringLiteral("%1:%2").arg(t.first).arg(t.second);
        // Keeps two cases apart. "any" means that the condition is no conjunction, so no row is
        // pinned down; an empty text means a conjunction without a usable "column = ?" part, as
        // with "<>" or IN.
        EXPECT_EQ(w.conjunction ? terms.join(QLatin1Char(' ')) : QStringLiteral("any"), QString::fromUtf8(k.terms)) << k.sql;
    }
}

} // namespace
