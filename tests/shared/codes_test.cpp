// Record codes and numbers, record tests, study history and year counts.
#include "testkit/ServicesDb.h"
#include "testkit/Guard.h"
#include "testkit/Race.h"

#include "shared/CodeMaker.h"
#include "shared/RecordSave.h"
#include "shared/db/LockedWrite.h"
#include "shared/db/PersonIdentity.h"
#include "shared/db/WriteGuard.h"
#include "shared/modDeclares.h"
#include "shared/modGlobal.h"
#include "shared/modHoso.h"
#include "testkit/Tools.h"

#include <QSqlQuery>

using namespace modHoso;

namespace {

// Exercises the makers of record codes and numbers, the number checks, the age updates, the
// history lines and the comparison of persons against a test database. Tests seed rows through
// student, teacher or row, call the function under test, and read the outcome from its result,
// value or conn. Some of these functions also depend on shared state outside the database, such as
// gNgaysinhField, the gDSTruongSV list and the DodaiSTT option, so a test has to set that state
// before the call. One case with two writers is registered under a name during static
// initialisation and run by a later test.
class RecordCodes : public testkit::ServicesDb {
protected:
    // The default maso is an invalid QVariant, which is not the same as an empty string;
    // StudentNumbers passes an empty string on purpose to cover that second kind of missing
    // number.
    void student(const QString &maSV, const QVariant &maso = {})
    {
        row("Sinhvien", {{"MaSV", maSV}, {"Maso", maso}, {"Ten", QStringLiteral("X")}});
    }
    void teacher(const QString &maGV) { row("Giaovien", {{"MaGV", maGV}, {"Ten", QStringLiteral("Y")}}); }
};

// The makers take the lowest free serial of three digits, not the one after the highest. Asking
// reserves nothing: the same code is proposed again until a row holding it is stored.
TEST_P(RecordCodes, FirstFreeSerial)
{
    EXPECT_EQ(TaoMaSVLop(QStringLiteral("C12ABC01")), QStringLiteral("C12ABC01_001"));
    EXPECT_EQ(TaoMaGVDonvi(QStringLiteral("CDM")), QStringLiteral("CDM001"));
    // Storing 002 first leaves a gap below it. Counting the rows would propose 002 and taking the
    // highest plus one would propose 003, while the gap gives 001.
    student(QStringLiteral("C12ABC01_002"));
    EXPECT_EQ(TaoMaSVLop(QStringLiteral("C12ABC01")), QStringLiteral("C12ABC01_001"));
    student(QStringLiteral("C12ABC01_001"));
    student(QStringLiteral("C12ABC01_004"));
    student(QStringLiteral("C12ABC02_003")); // another class
    // 001, 002 and 004 are held, so the gap at 003 is next. The 003 stored for C12ABC02 must not
    // close it, because serials are counted within one class.
    EXPECT_EQ(TaoMaSVLop(QStringLiteral("C12ABC01")), QStringLiteral("C12ABC01_003"));
    student(QStringLiteral("C12ABC01_003"));
    // With 001 to 004 held there is no gap left, and the serial runs on past the highest.
    EXPECT_EQ(TaoMaSVLop(QStringLiteral("C12ABC01")), QStringLiteral("C12ABC01_005"));
    // Both teacher code forms hold serials.
    teacher(QStringLiteral("CDM001"));
    // The form with an underscore has to block serial 002. If it were overlooked, the answer below
    // would be CDM002 instead of CDM004.
    teacher(QStringLiteral("CDM_002"));
    teacher(QStringLiteral("CDM003"));
    // This serial belongs to another prefix; counting it would push the CDM answer on to 005.
    teacher(QStringLiteral("KHA004"));
    EXPECT_EQ(TaoMaGVDonvi(QStringLiteral("CDM")), QStringLiteral("CDM004"));
}

// ThemSVLop and ThemGVDonvi take the insert as a callback and hand it the proposed code. The test
// covers a class with no code left, a proposal that turns out to be taken, and an insert that
// fails for another reason.
TEST_P(RecordCodes, FullClassIsRefusedAndCollisionsRetried)
{
    {
        // One transaction turns 999 inserts into a single commit, and it is finished before the
        // makers are asked.
        db::Transaction tx(conn());
        // 999 is the last serial that fits three digits, and arg pads the smaller ones, so 7
        // becomes 007. After the loop the class has no free serial.
        for (int i = 1; i <= 999; ++i)
            student(QStringLiteral("C12ABC01_%1").arg(i, 3, 10, QLatin1Char('0')));
        tx.commit();
    }
    // The maker reports a full class with an empty string, while ThemSVLop below turns the same
    // state into a DbError carrying MsgLopDu.
    EXPECT_EQ(TaoMaSVLop(QStringLiteral("C12ABC01")), QString());
    int inserts = 0;
    try {
        // The callback only counts its calls, so a count of 0 afterwards proves that the refusal
        // came before an insert was tried.
        ThemSVLop(QStringLiteral("C12ABC01"), [&](const QString &) { ++inserts; });
        ADD_FAILURE() << "a full class took a new code";
    } catch (const db::DbError &e) {
        EXPECT_EQ(e.text(), MsgLopDu());
    }
    EXPECT_EQ(inserts, 0);

    // A proposal another workstation took meanwhile is retried with a new one.
    student(QStringLiteral("C12ABC02_001"));
    QStringList tried;
    // The first proposal is the code stored just above, so its insert collides and the maker is
    // asked again, this time for a real free serial. TontaiMaSV is handed in so that a taken code
    // can be told from other failures.
    const QString code = db::insertWithFreshCode(
        conn(),
        [&] { return tried.isEmpty() ? QStringLiteral("C12ABC02_001") : TaoMaSVLop(QStringLiteral("C12ABC02")); },
        [&](const QString &c) {
            // Noted before the insert so that a failed attempt is recorded too. The maker also
            // reads this list to switch from the taken code to TaoMaSVLop.
            tried << c;
            student(c);
        },
        [](const QString &c) { return TontaiMaSV(c); }, MsgLopDu());
    EXPECT_EQ(tried, QStringList({QStringLiteral("C12ABC02_001"), QStringLiteral("C12ABC02_002")}));
    EXPECT_EQ(code, QStringLiteral("C12ABC02_002"));
    const QString next = ThemGVDonvi(QStringLiteral("CDM"), [&](const QString &c) { teacher(c); });
    EXPECT_EQ(next, QStringLiteral("CDM001"));
    EXPECT_TRUE(TontaiMaGV(QStringLiteral("CDM001")));
    // Any other failure of the insert is not retried.
    EXPECT_THROW(ThemSVLop(QStringLiteral("C12ABC03"),
                           [&](const QString &) { testkit::seeded(conn(), QStringLiteral("INSERT INTO NoSuchTable VALUES (1)")); }),
                 db::DbError);
    // C12ABC03 has no students, so 001 is the code it would be offered; the failed insert must
    // leave nobody under it.
    EXPECT_FALSE(TontaiMaSV(QStringLiteral("C12ABC03_001")));
}

// TaoMasoSV puts the lowest free serial behind the prefix, with DodaiSTT setting how many digits
// it may have. TrungMasoSV and TrungMasoGV tell whether a number is already held, and their last
// argument decides whether the given code itself may hold it.
TEST_P(RecordCodes, StudentNumbers)
{
    QString message;
    EXPECT_EQ(TaoMasoSV(QStringLiteral("P"), &message), QStringLiteral("P01"));
    student(QStringLiteral("C1_001"), QStringLiteral("P01"));
    student(QStringLiteral("C1_003"), QStringLiteral("P03"));
    // P01 and P03 are held, so the gap P02 is filled, and message stays empty because a number was
    // found.
    EXPECT_EQ(TaoMasoSV(QStringLiteral("P"), &message), QStringLiteral("P02"));
    EXPECT_TRUE(message.isEmpty());
    {
        db::Transaction tx(conn());
        // Fills P04 to P99; with P01, P03 and the P02 added after the loop, no serial of two
        // digits is free. The extra 1 in the code (C1_104 for 4) keeps these rows clear of C1_001
        // to C1_003.
        for (int i = 4; i <= 99; ++i)
            student(QStringLiteral("C1_1%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')));
        student(QStringLiteral("C1_002"), QStringLiteral("P02"));
        tx.commit();
    }
    EXPECT_EQ(TaoMasoSV(QStringLiteral("P"), &message), QString());
    EXPECT_EQ(message, MsgSTTQuaDai());
    // With three digits allowed the answer is P100 and not P001, so the stored numbers of two
    // digits still count as serials 1 to 99.
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("DodaiSTT"), QStringLiteral("3"));
    EXPECT_EQ(TaoMasoSV(QStringLiteral("P")), QStringLiteral("P100"));
    // Back to the two digits that the first half of the test ran with, since the option is kept
    // outside the test's own variables.
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("DodaiSTT"), QStringLiteral("2"));

    // With true the given code is not excused, so P01 counts as taken even for C1_001, its holder.
    // With false that code is left out of the search, and only a different one such as C1_999
    // finds P01 taken.
    EXPECT_TRUE(TrungMasoSV(QStringLiteral("P01"), QStringLiteral("C1_001"), true));
    EXPECT_FALSE(TrungMasoSV(QStringLiteral("P01"), QStringLiteral("C1_001"), false));
    EXPECT_TRUE(TrungMasoSV(QStringLiteral("P01"), QStringLiteral("C1_999"), false));
    EXPECT_FALSE(TrungMasoSV(QStringLiteral("Q01"), QString(), true));
    row("Giaovien", {{"MaGV", QStringLiteral("CDM001")}, {"Maso", QStringLiteral("gv.an")}});
    EXPECT_TRUE(TrungMasoGV(QStringLiteral("gv.an"), QString(), true));
    EXPECT_FALSE(TrungMasoGV(QStringLiteral("gv.an"), QStringLiteral("CDM001"), false));
    // An empty number is no number: never taken, however many hold one.
    student(QStringLiteral("C1_201"), QStringLiteral(""));
    row("Giaovien", {{"MaGV", QStringLiteral("CDM002")}, {"Maso", QStringLiteral("")}});
    EXPECT_FALSE(TrungMasoSV(QString(""), QStringLiteral("C1_999"), false));
    EXPECT_FALSE(TrungMasoGV(QString(""), QString(), true));
}

// The number checks are answered by the numbers' index, never by reading
// the table through (a save checks the number twice).
TEST_P(RecordCodes, NumberChecksReadTheNumbersIndex)
{
    // Four statements are planned: students and teachers, each with and without the code to leave
    // out. With moi true the number is the only placeholder; otherwise the code is a second one.
    for (const bool teachers : {false, true})
        for (const bool moi : {true, false}) {
            // The values inline: a plan of the statement as it binds them.
            QString sql = TrungMasoSql(teachers, moi);
            // Replacing at indexOf changes only the first question mark, so the same search finds
            // the second one afterwards.
            sql.replace(sql.indexOf(QLatin1Char('?')), 1, QStringLiteral("'P01'"));
            if (!moi)
                sql.replace(sql.indexOf(QLatin1Char('?')), 1, QStringLiteral("'C1_001'"));
            QStringList plan;
            // SET LOCAL works only inside a transaction and ends with it, so the planner setting
            // below cannot reach later statements.
            db::Transaction tx(conn());
            if (isPostgres()) {
                // A table of a few rows is read through whatever the index.
                conn().exec(QStringLiteral("SET LOCAL enable_seqscan = off"));
                conn().forEach(QStringLiteral("EXPLAIN ") + sql, {}, [&](const QSqlQuery &q) { plan << q.value(0).toString(); });
            } else {
                // SQLite puts the readable part of its plan in the fourth column, whereas
                // PostgreSQL returns plan lines in the first.
                conn().forEach(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, {}, [&](const QSqlQuery &q) { plan << q.value(3).toString(); });
            }
            const QString index = teachers ? QStringLiteral("IX_Giaovien_Maso") : QStringLiteral("UX_Sinhvien_Maso");
            // PostgreSQL folds unquoted names to lower case, so UX_Sinhvien_Maso may appear in the
            // plan as ux_sinhvien_maso.
            EXPECT_TRUE(plan.join(QLatin1Char('\n')).contains(index, Qt::CaseInsensitive))
                << sql.toStdString() << "\n" << plan.join(QLatin1Char('\n')).toStdString();
        }
}

// The ages are plain differences of years, not completed years, and a missing date gives NULL. The
// steps build on each other: the second age run relies on what the first one stored, and the
// history and mark checks reuse the same students.
TEST_P(RecordCodes, TestsHistoryAndYearCounts)
{
    // A birth on 31 December shows that only the year counts: completed years would be one less on
    // any earlier day of the year.
    row("Sinhvien", {{"MaSV", QStringLiteral("C12ABC01_001")}, {"Ngaysinh", QDate(1990, 12, 31)}, {"NgayDangCS", QDate(2010, 1, 1)}});
    row("Sinhvien", {{"MaSV", QStringLiteral("C12ABC01_002")}, {"Ngaysinh2", QStringLiteral("1992")}, {"NgayDoanTN", QDate(2005, 3, 26)}});
    row("Sinhvien", {{"MaSV", QStringLiteral("C12ABC01_003")}, {"Ngaysinh2", QStringLiteral("15/08/1993")}});
    row("Sinhvien", {{"MaSV", QStringLiteral("C12ABC02_001")}, {"Ngaysinh", QDate(1980, 1, 1)}});
    const int year = QDate::currentDate().year();
    TinhTuoiSV(QStringLiteral("C12ABC01"));
    // A column name cannot be bound as a value, so it is put into the text, while the student's
    // code is bound.
    const auto age = [&](const char *col, const char *sv) {
        return value(QStringLiteral("SELECT %1 FROM Sinhvien WHERE MaSV = ?").arg(QLatin1String(col)), {QLatin1String(sv)});
    };
    EXPECT_EQ(age("Tuoidoi", "C12ABC01_001").toInt(), year - 1990);
    EXPECT_EQ(age("Tuoidang", "C12ABC01_001").toInt(), year - 2010);
    EXPECT_TRUE(age("Tuoidoan", "C12ABC01_001").isNull());
    // This student has only the text in Ngaysinh2, which is not the field being read yet.
    EXPECT_TRUE(age("Tuoidoi", "C12ABC01_002").isNull());
    EXPECT_EQ(age("Tuoidoan", "C12ABC01_002").toInt(), year - 2005);
    EXPECT_TRUE(age("Tuoidoi", "C12ABC02_001").isNull()); // another class

    // Opened again after one date was saved elsewhere: that student's ages
    // alone are written, as the shared machinery's write.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET NgayDoanTN = ? WHERE MaSV = ?"), {QDate(2006, 1, 1), QStringLiteral("C12ABC01_001")});
    QStringList outside, writes;
    // Watches the statements of the next call alone; guardOn then sets the usual guard again
    // before anything else is written.
    db::writeguard::enable([&](const db::writeguard::Write &w) { outside << w.statement; },
                           [&](const db::writeguard::Write &w) { writes << w.statement; });
    TinhTuoiSV(QStringLiteral("C12ABC01"));
    testkit::guardOn();
    EXPECT_TRUE(outside.isEmpty()) << outside.join(QLatin1Char('\n')).toStdString();
    // The first run already stored right ages for the class, and only one student's date has
    // changed since, so a single write is expected.
    EXPECT_EQ(writes.size(), 1) << writes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(age("Tuoidoan", "C12ABC01_001").toInt(), year - 2006);

    // Switches the source to the text column, where both a bare year (1992) and a full date
    // (15/08/1993) give a year. Student 001 has nothing there, so his earlier age must be cleared
    // to NULL, not left standing.
    gNgaysinhField = QStringLiteral("Ngaysinh2");
    TinhTuoiSV(QStringLiteral("C12ABC01"));
    EXPECT_EQ(age("Tuoidoi", "C12ABC01_002").toInt(), year - 1992);
    EXPECT_EQ(age("Tuoidoi", "C12ABC01_003").toInt(), year - 1993);
    EXPECT_TRUE(age("Tuoidoi", "C12ABC01_001").isNull());

    // History lines are written inside a save of the student, under his lock.
    const QString first = QStringLiteral("C12ABC01_001");
    // The first callback confirms that the student is still stored, the second writes. A failed
    // ASSERT leaves only the lambda it stands in, not the whole test.
    db::lockedWrite(
        conn(), {QStringLiteral("a student's history"), {{QStringLiteral("QTHoctap"), QStringList{first}}}, {}, {}},
        [&] { ASSERT_FALSE(conn().scalar(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaSV = ?"), {first}).isNull()); },
        [&] {
            // The apostrophe in the note has to come back unchanged, which would fail if the text
            // were pasted into the SQL unescaped.
            GhiQTHoctap(first, QStringLiteral("Chuyển lớp"), QStringLiteral("Lớp K'Nao"));
            GhiQTHoctap(first, QStringLiteral("Nhập mới"), QString());
        });
    // Sorting by Noidung fixes the order of the two lines, so the first record is the class change
    // with its note.
    db::Recordset rs = conn().query(QStringLiteral("SELECT Noidung, Lop, Ghichu, Thoigian FROM QTHoctap ORDER BY Noidung"));
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs[QStringLiteral("Ghichu")].toString(), QStringLiteral("Lớp K'Nao"));
    EXPECT_EQ(rs[QStringLiteral("Lop")].toString(), QString());
    EXPECT_TRUE(rs[QStringLiteral("Thoigian")].toDateTime().isValid());
    rs.MoveNext();
    // The null QString given as the note is stored as empty text, not as NULL.
    EXPECT_FALSE(rs[QStringLiteral("Ghichu")].isNull());

    row("Nhapdiem", {{"MaLHP", QStringLiteral("121CDM210501")}, {"MaUser", QStringLiteral("admin")}});
    // One student has a DHP value and the other none in the same MaLHP, so CoDHP must look at the
    // value and not just at the row.
    row("SinhvienLopHP", {{"MaSV", QStringLiteral("C12ABC01_001")}, {"MaLHP", QStringLiteral("121CDM210501")}, {"DHP", 7.5}});
    row("SinhvienLopHP", {{"MaSV", QStringLiteral("C12ABC01_002")}, {"MaLHP", QStringLiteral("121CDM210501")}});
    row("Lop", {{"MaL", QStringLiteral("C12ABC01")}, {"MaGV", QStringLiteral("CDM001")}});
    EXPECT_TRUE(modGlobal::KiemtraNhapdiem(QStringLiteral("121CDM210501")));
    EXPECT_FALSE(modGlobal::KiemtraNhapdiem(QStringLiteral("121CDM210502")));
    EXPECT_TRUE(modGlobal::CoDHP(QStringLiteral("C12ABC01_001"), QStringLiteral("121CDM210501")));
    EXPECT_FALSE(modGlobal::CoDHP(QStringLiteral("C12ABC01_002"), QStringLiteral("121CDM210501")));
    EXPECT_TRUE(modGlobal::KiemtraGVCN(QStringLiteral("CDM001"), QStringLiteral("C12ABC01")));
    EXPECT_FALSE(modGlobal::KiemtraGVCN(QStringLiteral("CDM002"), QStringLiteral("C12ABC01")));
    EXPECT_TRUE(TontaiMaSV(QStringLiteral("C12ABC01_001")));
    EXPECT_FALSE(TontaiMaSV(QStringLiteral("C12ABC01_009")));

    // The list and its count gSoTruongSV are separate globals and have to be set together.
    // IndexFieldSV counts from 1, so the second entry gives 2, and 0 means not found; the match
    // respects case, and IndexFieldGV does not look in this list.
    gDSTruongSV = {{QStringLiteral("MaDT"), QStringLiteral("Dantoc"), QStringLiteral("Dantoc")},
                   {QStringLiteral("MaTG"), QStringLiteral("Tongiao"), QStringLiteral("Tongiao")}};
    gSoTruongSV = 2;
    EXPECT_EQ(modGlobal::IndexFieldSV(QStringLiteral("MaTG")), 2);
    EXPECT_EQ(modGlobal::IndexFieldSV(QStringLiteral("matg")), 0);
    EXPECT_EQ(modGlobal::IndexFieldSV(QStringLiteral("Holot")), 0);
    EXPECT_EQ(modGlobal::IndexFieldGV(QStringLiteral("MaTG")), 0);
    // Both globals outlive the test, so the list and its count are emptied together.
    gDSTruongSV.clear();
    gSoTruongSV = 0;
}

// A class's ages brought up to date on one workstation while another saves
// the record of one of its students (a new birth date and name each round).
const QString kAgesClass = QStringLiteral("C12ABC01");
// Student 1 is the one whose record is saved; students 2 to 6 are touched only by the age update
// and keep their seeded birth date.
constexpr int kAgesStudents = 6;

QString agesStudent(int i)
{
    return QStringLiteral("C12ABC01_%1").arg(i, 3, 10, QLatin1Char('0'));
}

// Gives each round its own birth year, so a stored date or age can be traced to the round it came
// from. Round -1 stands for the seeded rows, which gives 1989.
int bornIn(int round)
{
    return 1990 + round;
}

// The variable exists so that registerCase runs during static initialisation, before a test asks
// for the case by its name.
const bool agesCase = race::registerCase({
    .name = "ages and a record save",
    .shape = {2, 12},
    .prepare =
        [](const race::Shape &) {
            // Seeding with round -1 makes 1989 the date before the save in round 0, which is what
            // the check computes as bornIn(round - 1).
            for (int i = 1; i <= kAgesStudents; ++i)
                gConnection.exec(QStringLiteral("INSERT INTO Sinhvien (MaSV, Ten, Ngaysinh, NgayDoanTN) VALUES (?, ?, ?, ?)"),
                                 {agesStudent(i), QStringLiteral("X"), QDate(bornIn(-1), 5, i), QDate(2008, 3, 26)});
        },
    .begin = [](int) { gNgaysinhField = QStringLiteral("Ngaysinh"); },
    .act =
        [](int writer, int round) {
            // Writer 0 updates the ages of the whole class, while the other writer saves one
            // student's record at the same time.
            if (writer == 0)
                return race::attempt([] { TinhTuoiSV(kAgesClass); });
            // The record window's save: what it loaded, held and compared, then written.
            return race::attempt([&] {
                const recordsave::RowRef row{QStringLiteral("Sinhvien"), {{QStringLiteral("MaSV"), agesStudent(1)}}};
                // Read before the transaction begins, as a window holds its loaded values for a
                // while before the user saves.
                const recordsave::Snapshot loaded =
                    recordsave::readRow(gConnection, row, persons::columnNames()); // who he is: Ten, Ngaysinh among it
                db::Transaction tx(gConnection);
                // The comparison belongs inside the transaction and before the UPDATE; made
                // earlier, it would leave a gap in which another write could go unnoticed.
                recordsave::requireRowAsLoaded(gConnection, row, loaded);
                gConnection.exec(QStringLiteral("UPDATE Sinhvien SET Ten = ?, Ngaysinh = ? WHERE MaSV = ?"),
                                 {QStringLiteral("Tên %1").arg(round), QDate(bornIn(round), 5, 1), agesStudent(1)});
                tx.commit();
            });
        },
    .check =
        [](int round, const QVector<race::Outcome> &outcomes, race::Tally &t) {
            t.declare(QStringLiteral("record saves lost"));
            t.declare(QStringLiteral("ages of no stored date"));
            const int year = QDate::currentDate().year();
            const db::Recordset saved = gConnection.query(QStringLiteral("SELECT Ten, Ngaysinh, Tuoidoi, Tuoidoan FROM Sinhvien WHERE MaSV = ?"),
                                                          {agesStudent(1)});
            // Judged only when the save reported success, because a refused save may rightly leave
            // the old name and date.
            if (outcomes.at(1).ok && (saved.at(0, 0).toString() != QStringLiteral("Tên %1").arg(round)
                                      || saved.at(0, 1).toDate().year() != bornIn(round)))
                t.add(QStringLiteral("record saves lost"));
            // Ages follow the date as it was stored before the save or after it.
            const int age = saved.at(0, 2).toInt();
            // In round 3 the save replaces 1992 with 1993, so the age may follow either year,
            // depending on which writer came first. NULL is tested apart because toInt would turn
            // it into 0.
            if (outcomes.at(0).ok && (saved.at(0, 2).isNull() || (age != year - bornIn(round) && age != year - bornIn(round - 1))
                                      || saved.at(0, 3).toInt() != year - 2008))
                t.add(QStringLiteral("ages of no stored date"));
            // Nobody saves these students, so only the age from their seeded year is right.
            for (int i = 2; i <= kAgesStudents; ++i)
                if (gConnection.scalar(QStringLiteral("SELECT Tuoidoi FROM Sinhvien WHERE MaSV = ?"), {agesStudent(i)}).toInt()
                    != year - bornIn(-1))
                    t.add(QStringLiteral("ages of no stored date"));
            // Every student's ages to write again next round.
            gConnection.exec(QStringLiteral("UPDATE Sinhvien SET Tuoidoi = NULL, Tuoidoan = NULL"));
        },
    .finish = {},
    .expected = {},
});

TEST_P(RecordCodes, AgesBroughtUpToDateWhileARecordIsSavedLoseNothing)
{
    race::expectClean(race::run("ages and a record save", settings()));
}

// A person is his code with his number, names and date of birth: what a
// window loaded is refused when any of them is stored otherwise now, the code
// held by another person or by nobody, and when it knows no person at all.
TEST_P(RecordCodes, APersonIsHisCodeWithHisNumberNamesAndBirthDate)
{
    // Maso starts without a value, so the cases below can tell an empty string, which is accepted,
    // from a real number, which is refused.
    row("Sinhvien", {{"MaSV", QStringLiteral("C12ABC01_001")}, {"Maso", QVariant()}, {"Holot", QStringLiteral("Nguyễn Văn")},
                     {"Ten", QStringLiteral("An")}, {"Ngaysinh", QDate(2004, 5, 6)}});
    const persons::Identity loaded =
        persons::find(persons::read(conn(), persons::Kind::Student, {QStringLiteral("C12ABC01_001")}), QStringLiteral("C12ABC01_001"));
    ASSERT_TRUE(loaded.known());
    EXPECT_EQ(loaded.shown(), QStringLiteral("Nguyễn Văn An"));
    // One state the stored row may have reached since loading: elsewhere is the statement that
    // brings it about, and refused tells whether the loaded person must then be rejected.
    struct Case {
        const char *name;
        const char *elsewhere; // another workstation's write, or none
        bool refused;
    };
    const Case cases[] = {
        {"as loaded", "", false},
        {"an empty number for none", "UPDATE Sinhvien SET Maso = '' WHERE MaSV = 'C12ABC01_001'", false},
        {"a number given", "UPDATE Sinhvien SET Maso = 'ABC1201' WHERE MaSV = 'C12ABC01_001'", true},
        {"another date of birth", "UPDATE Sinhvien SET Ngaysinh = '2004-05-07' WHERE MaSV = 'C12ABC01_001'", true},
        {"the code taken by another", "UPDATE Sinhvien SET Holot = 'Lê', Ten = 'Bình' WHERE MaSV = 'C12ABC01_001'", true},
        {"gone", "DELETE FROM Sinhvien WHERE MaSV = 'C12ABC01_001'", true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Each case is rolled back at the end, so the next one starts from the same stored person
        // even after the DELETE.
        conn().begin();
        if (*k.elsewhere)
            testkit::seeded(conn(), QString::fromUtf8(k.elsewhere));
        persons::Identity lower = loaded;
        lower.code = lower.code.toLower(); // a code compares as the database compares it
        // The result lists positions in the list passed in. Position 1 is the blank identity,
        // which is refused in every case; position 0 is the loaded person and appears only when
        // the case expects a refusal.
        const QVector<int> notAsLoaded = persons::notAsLoaded(conn(), persons::Kind::Student, {lower, persons::Identity()});
        EXPECT_EQ(notAsLoaded, k.refused ? QVector<int>({0, 1}) : QVector<int>({1}));
        conn().rollback();
    }
}

CAD_DB_TEST(RecordCodes);

} // namespace
