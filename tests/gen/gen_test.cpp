// The generated institution on both engines: sizes, code formats, keys
// between tables, accounts and rights, and the workstation file that the
// program's own connection routine opens.
#include "gen/Generator.h"
#include "gen/Model.h"
#include "lists/RecordList.h"

#include "shared/db/LockedWrite.h"
#include "shared/Globals.h"
#include "shared/db/Catalogue.h"
#include "shared/db/Recordset.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"
#include "timetable/SlotEdit.h"
#include "testkit/TestDb.h"
#include "testkit/Tools.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <QTemporaryDir>

using testkit::Engine;

namespace {

// Asked of the generator and expected back as the exact row count of Sinhvien.
constexpr int kStudents = 300;

// The test cluster's conninfo with another database name.
QString conninfoFor(const QString &database)
{
    // Needs a conninfo that already has a dbname entry, as only that entry is exchanged. Without
    // one the text comes back unchanged.
    QString info = qEnvironmentVariable("CADMOSTEL_TEST_PG");
    info.replace(QRegularExpression(QStringLiteral("dbname=\\S+")), QStringLiteral("dbname=") + database);
    return info;
}

// Runs the program's connection routine with a workstation folder's INI file.
QString openWithHome(const QString &home)
{
    // The variable is changed only for the duration of the call and then put back, so later code
    // in the process does not see this test's folder. The result is the error text, empty on
    // success, and on success gConnection stays open for the queries that follow.
    const QByteArray old = qgetenv("CADMOSTEL_HOME");
    qputenv("CADMOSTEL_HOME", home.toLocal8Bit());
    const QString err = modGlobal::OpenConnection();
    qputenv("CADMOSTEL_HOME", old);
    return err;
}

// Works on the program's global connection, so openWithHome must have succeeded first.
qint64 count(const QString &sql, const db::Params &params = {})
{
    return gConnection.scalar(sql, params).toLongLong();
}

// Every value of a column that does not match the pattern.
QStringList mismatches(const QString &sql, const QString &pattern)
{
    // The group makes the anchors hold for the whole pattern. Without it, a pattern with an
    // alternative at its top level would be anchored at one end only on each side.
    const QRegularExpression re(QStringLiteral("^(?:%1)$").arg(pattern));
    QStringList bad;
    gConnection.forEach(sql, {}, [&](const QSqlQuery &q) {
        const QString v = q.value(0).toString();
        // Five samples are enough to show what is wrong; the rest of the rows are read but not
        // kept.
        if (!re.match(v).hasMatch() && bad.size() < 5)
            bad << v;
    });
    return bad;
}

// A stored hash that sign-in accepts as it is.
bool passwordMatches(const QString &stored, const QString &password)
{
    // The form of the stored value is tested first, because CheckPassword is called with a legacy
    // mode and a match alone would not prove that a hash is stored.
    return modHethong::IsPasswordHash(stored)
           && modHethong::CheckPassword(db::Value(stored), password, modHethong::LegacyPassword::Scrambled)
                  == modHethong::PasswordMatch::Yes;
}

// Gives each test a temporary workstation folder and, on PostgreSQL, a database name of its own.
// SetUp only prepares the options; each test adjusts them, generates, and then opens the result
// through the folder's INI file.
class GeneratedInstitution : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        // Without a test cluster the PostgreSQL half fails instead of passing unnoticed. It is
        // skipped only when the variable asks for SQLite alone.
        if (GetParam() == Engine::PostgreSQL && testkit::postgresServer().server.isEmpty()) {
            if (qEnvironmentVariableIntValue("CADMOSTEL_TEST_SQLITE_ONLY"))
                GTEST_SKIP() << "PostgreSQL half skipped (CADMOSTEL_TEST_SQLITE_ONLY)";
            FAIL() << "No PostgreSQL test cluster: run the tests through tools/with-pg.sh (make test does).";
        }
        ASSERT_TRUE(m_home.isValid());
        m_options.home = m_home.path();
        m_options.students = kStudents;
        m_options.seed = 11;
        m_options.adminPassword = QStringLiteral("S3cret pass");
        if (GetParam() == Engine::PostgreSQL) {
            // A unique name keeps this test's database apart from others on the same cluster. On
            // SQLite the name stays empty, which TearDown reads as nothing to drop.
            m_database = testkit::uniqueName(QStringLiteral("gen"));
            m_options.pg = conninfoFor(m_database);
        }
    }
    void TearDown() override
    {
        // Closing comes first: PostgreSQL refuses to drop a database that still has a connection,
        // and the SQLite file lies in a folder that is about to be removed.
        gConnection.close();
        if (!m_database.isEmpty()) {
            db::ConnectionSettings s = testkit::postgresServer();
            s.database = m_database;
            testkit::dropDatabase(Engine::PostgreSQL, s);
        }
    }

    // Removed together with its content when the fixture is destroyed, which is after TearDown has
    // closed the connection.
    QTemporaryDir m_home;
    QString m_database;
    // Filled by SetUp with a fixed seed. Tests change single fields before they call the
    // generator.
    gen::Options m_options;
};

TEST_P(GeneratedInstitution, OpensThroughItsIniWithConsistentData)
{
    const gen::Summary summary = gen::generate(m_options);
    // The streamed part is evaluated only when the assertion fails, so the second call to
    // openWithHome runs just to fetch the error text.
    ASSERT_TRUE(openWithHome(m_home.path()).isEmpty()) << openWithHome(m_home.path()).toStdString();
    EXPECT_EQ(gConnection.engine(), GetParam() == Engine::SQLite ? db::Engine::SQLite : db::Engine::PostgreSQL);

    // Sizes and the spread of the institution.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien")), kStudents);
    for (const char *table : {"Donvi", "Khoahoc", "Nganhhoc", "Lop", "Giaovien", "Hocphan", "CTDT", "CTDTLop", "Hocky", "LopHP",
                              "Dangkyhoc", "SinhvienLopHP", "KetquaLopHP1", "Ketqua", "TongketHK", "TKB", "Phonghoc", "Nhomphong",
                              "Phongthi1", "Phongthi2", "Hocphi", "QuanheGD", "QTHoctap", "Diemdanh", "Users"})
        EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), 0) << table;
    // What the summary counts is there (beside rows the upgrade seeds, such as the thesis course).
    for (const auto &r : summary.rows) {
        // Summary entries whose name has a space, and the one called catalogues, are not table
        // names and cannot be counted by a query. For the others the table may hold more rows than
        // the summary says, but not fewer.
        if (!r.first.contains(QLatin1Char(' ')) && r.first != QLatin1String("catalogues")) {
            EXPECT_GE(count(QStringLiteral("SELECT count(*) FROM %1").arg(r.first)), r.second) << r.first.toStdString();
        }
    }
    EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM Rights")), 0);
    // The generated students are spread over exactly four statuses, so filters by status have
    // something to leave out.
    EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT Tinhtrang) FROM Sinhvien")), 4);
    // Home classes of about fifty.
    gConnection.forEach(QStringLiteral("SELECT MaL, count(*) FROM Sinhvien WHERE MaL LIKE 'C%' AND MaL NOT LIKE '%TS' GROUP BY MaL"),
                        {}, [](const QSqlQuery &q) {
                            // The query keeps classes whose code begins with C and does not end in
                            // TS. The bounds are wide because class sizes vary around the target.
                            EXPECT_GE(q.value(1).toInt(), 30) << q.value(0).toString().toStdString();
                            EXPECT_LE(q.value(1).toInt(), 70) << q.value(0).toString().toStdString();
                        });
    // Vietnamese names with diacritics, some with an apostrophe.
    EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE Holot LIKE ?"), {QStringLiteral("Nguyễn%")}), 0);
    // The patterns go in as parameters, so the apostrophe needs no escaping in the SQL.
    EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE Holot LIKE ? OR Ten LIKE ?"),
                    {QStringLiteral("%'%"), QStringLiteral("%'%")}),
              0);

    // Codes in their formats.
    const struct {
        const char *sql;
        // Must match the whole value. The pattern (?!) matches nothing at all, so a query paired
        // with it has to return no rows; such queries select the codes that break a rule between
        // columns.
        const char *pattern;
    } codes[] = {
        {"SELECT MaL FROM Lop", "[CT]\\d{5}(\\d{2}|TS)"},
        {"SELECT MaSV FROM Sinhvien", "[CT]\\d{5}(\\d{2}|TS)_\\d{3}"},
        {"SELECT MaSV FROM Sinhvien WHERE substr(MaSV, 1, 8) <> MaL", "(?!)"},
        {"SELECT MaNG FROM Nganhhoc", "[CT]\\d{3}"},
        {"SELECT MaL FROM Lop WHERE MaNG <> substr(MaL, 1, 1) || substr(MaL, 4, 3)", "(?!)"},
        {"SELECT MaKH FROM Khoahoc", "[CT]\\d{2}"},
        {"SELECT MaDV FROM Donvi", "[A-Z]{3}"},
        {"SELECT MaGV FROM Giaovien", "[A-Z]{3}\\d{3}"},
        {"SELECT MaGV FROM Giaovien WHERE substr(MaGV, 1, 3) <> MaDV", "(?!)"},
        {"SELECT MaHK FROM Hocky", "\\d{2}[123]"},
        {"SELECT MaHP FROM Hocphan", "[0-4]\\d{3}"},
        {"SELECT MaLHP FROM LopHP", "\\d{2}[12][A-Z]{3}\\d{4}\\d{2}"},
        {"SELECT MaLHP FROM LopHP WHERE MaLHP <> MaHK || MaDV || MaHP || substr(MaLHP, 11, 2)", "(?!)"},
        {"SELECT MaPT1 FROM Phongthi1", "\\d{3}\\d{4}\\d{2}"},
        {"SELECT MaPH FROM Phonghoc", "\\d{3}"},
        {"SELECT MaNP FROM Nhomphong", "\\d{3}"},
        {"SELECT MaHKdau FROM Sinhvien", "\\d{2}1"},
    };
    // The parts of a code repeat other codes. A class C2110101 belongs to intake C21 and major
    // C101, and a section 251ABC123401 is made of term 251, unit ABC, course 1234 and number 01.
    for (const auto &c : codes)
        EXPECT_EQ(mismatches(QLatin1String(c.sql), QLatin1String(c.pattern)), QStringList()) << c.sql;

    // Every declared key holds, and the references the schema leaves undeclared.
    for (const QString &table : db::tables(gConnection))
        for (const db::ForeignKeyInfo &fk : db::foreignKeysOf(gConnection, table)) {
            // A key may span several columns. A row with a null in one of them is left out, as SQL
            // does not enforce a foreign key for it either.
            QStringList join, notNull;
            for (int i = 0; i < fk.columns.size(); ++i) {
                join << QStringLiteral("p.%1 = c.%2").arg(fk.refColumns.at(i), fk.columns.at(i));
                notNull << QStringLiteral("c.%1 IS NOT NULL").arg(fk.columns.at(i));
            }
            // Counts the child rows without a parent, so 0 means that the key holds even if the
            // engine did not enforce it while the rows were written.
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 c WHERE %2 AND NOT EXISTS (SELECT 1 FROM %3 p WHERE %4)")
                                .arg(table, notNull.join(QStringLiteral(" AND ")), fk.refTable, join.join(QStringLiteral(" AND ")))),
                      0)
                << fk.name.toStdString();
        }
    // Each entry reads child table, child column, parent table, parent column. Several children
    // point to the same parent under another column name, such as MaGVHD to MaGV.
    const char *references[][4] = {
        {"Sinhvien", "MaL", "Lop", "MaL"},           {"Lop", "MaNG", "Nganhhoc", "MaNG"},
        {"Lop", "MaGV", "Giaovien", "MaGV"},         {"Giaovien", "MaDV", "Donvi", "MaDV"},
        {"Donvi", "MaDVcha", "Donvi", "MaDV"},       {"LopHP", "MaHK", "Hocky", "MaHK"},
        {"LopHP", "MaHP", "Hocphan", "MaHP"},        {"LopHP", "MaGV", "Giaovien", "MaGV"},
        {"LopHP", "MaDV", "Donvi", "MaDV"},          {"LopHP", "MaCT1", "Congthuc1", "MaCT1"},
        {"LopHP", "MaLLHP", "LoaiLopHP", "MaLLHP"}, {"SinhvienLopHP", "MaLHP", "LopHP", "MaLHP"},
        {"Dangkyhoc", "MaLHP", "LopHP", "MaLHP"},    {"KetquaLopHP1", "MaLHP", "LopHP", "MaLHP"},
        {"KetquaLopHP2", "MaLHP", "LopHP", "MaLHP"}, {"Ketqua", "MaHP", "Hocphan", "MaHP"},
        {"Ketqua", "MaLHP", "LopHP", "MaLHP"},       {"TKB", "MaLHP", "LopHP", "MaLHP"},
        {"TKB", "MaPH", "Phonghoc", "MaPH"},         {"Phonghoc", "MaNP", "Nhomphong", "MaNP"},
        {"Phonghoc", "MaLP", "Loaiphong", "MaLP"},   {"CTDT", "MaNG", "Nganhhoc", "MaNG"},
        {"CTDT", "MaHP", "Hocphan", "MaHP"},         {"CTDTLop", "MaL", "Lop", "MaL"},
        {"CTDTLop", "MaHP", "Hocphan", "MaHP"},      {"Hocphi", "MaKT", "Khoanthu", "MaKT"},
        {"Hocphi", "MaLPT", "Loaiphieuthu", "MaLPT"}, {"TongketHK", "MaHK", "Hocky", "MaHK"},
        {"Phongthi1", "MaGV1", "Giaovien", "MaGV"},  {"Phongthi2", "MaGVCT", "Giaovien", "MaGV"},
        {"Nhapdiem", "MaLHP", "LopHP", "MaLHP"},     {"Diemdanh", "MaLHP", "LopHP", "MaLHP"},
        {"RightsLop", "MaL", "Lop", "MaL"},          {"RightsLopHP", "MaLHP", "LopHP", "MaLHP"},
        {"RightsDonvi", "MaDV", "Donvi", "MaDV"},    {"RightsNhomphong", "MaNP", "Nhomphong", "MaNP"},
        {"Rights", "MaND", "Noidung", "MaND"},       {"Sinhvien", "MaGVHD", "Giaovien", "MaGV"},
        {"Hoidong", "MaGV", "Giaovien", "MaGV"},     {"Chuyennganh", "MaNG", "Nganhhoc", "MaNG"},
    };
    // Both null and '0' count as no reference here. Any other value must be found in the parent
    // table.
    for (const auto &r : references)
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 c WHERE c.%2 IS NOT NULL AND c.%2 <> '0' AND NOT EXISTS "
                                       "(SELECT 1 FROM %3 p WHERE p.%4 = c.%2)")
                            .arg(QLatin1String(r[0]), QLatin1String(r[1]), QLatin1String(r[2]), QLatin1String(r[3]))),
                  0)
            << r[0] << "." << r[1];
    // A class's intake and an enrolment's section term agree with the codes.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Lop WHERE NOT EXISTS (SELECT 1 FROM Khoahoc k WHERE k.MaKH = substr(Lop.MaL, 1, 3))")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Dangkyhoc WHERE MaHK <> substr(MaLHP, 1, 3)")), 0);

    // The term under way has enrolments without grades; earlier ones are graded.
    EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE substr(MaLHP, 1, 3) = ?"), {gen::currentTerm()}), 0);
    // An ungraded enrolment has a null DHP, not a zero. One graded row in the current term would
    // make this fail.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE substr(MaLHP, 1, 3) = ? AND DHP IS NOT NULL"),
                    {gen::currentTerm()}),
              0);
    EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE DHP2 IS NOT NULL")), 0);
    // The final grade may be raised above the first one, but must not fall below it.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE DHP IS NOT NULL AND DHP < DHP1")), 0);
    // The amount collected is the sum plus its tax in percent: 1,000,000 with a thue of 10 must be
    // stored as 1,100,000.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hocphi WHERE Sotienthu <> Sotien + Sotien * thue / 100")), 0);

    // The administrator holds every right and sees every class, section, unit and room group.
    db::Recordset admin = db::Recordset::open(gConnection, QStringLiteral("SELECT * FROM Users WHERE MaUser = ?"),
                                              {QLatin1String(gen::kAdminUser)});
    // Fatal, because the fields below are read from the current row and need exactly one account
    // to be there.
    ASSERT_EQ(admin.RecordCount(), 1);
    EXPECT_EQ(admin["Quantri"].toInt(), 1);
    EXPECT_TRUE(passwordMatches(admin["pass"].toString(), m_options.adminPassword));
    // The chosen password has to replace the obvious one, not stand beside it.
    EXPECT_FALSE(passwordMatches(admin["pass"].toString(), QStringLiteral("admin")));
    const QString teacherHash =
        gConnection.scalar(QStringLiteral("SELECT Matkhau FROM Giaovien WHERE Maso = ?"), {QLatin1String(gen::kTeacherLogin)}).toString();
    EXPECT_TRUE(passwordMatches(teacherHash, m_options.adminPassword));
    // Equal counts mean that the administrator has as many granted rights as there are entries in
    // Noidung, so an entry added there without a grant shows up here.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Rights WHERE Ok = 1 AND MaUser = 'admin'")),
              count(QStringLiteral("SELECT count(*) FROM Noidung")));
    // A training-office account that is no administrator, and a month of activity log.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Users WHERE Quantri = 0")), 1);
    EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM Nhatky")), 0);
    // Each entry pairs a rights table with the table of the things it grants, split at the colon.
    // The number of grants must equal the number of things.
    for (const char *scope : {"RightsLop:Lop", "RightsLopHP:LopHP", "RightsDonvi:Donvi", "RightsNhomphong:Nhomphong"}) {
        const QStringList t = QString::fromLatin1(scope).split(QLatin1Char(':'));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE Ok = 1 AND MaUser = 'admin'").arg(t.at(0))),
                  count(QStringLiteral("SELECT count(*) FROM %1").arg(t.at(1))))
            << scope;
    }
}

// The calendar is laid around the day of the run: its school year is the
// last one, and the term holding it is under way.
TEST_P(GeneratedInstitution, LastSchoolYearHoldsTheDayOfTheRun)
{
    const struct {
        QDate today;
        // The first two digits of a term are the year in which its school year begins. March 2026
        // falls in 2025-26 and gives 252, December 2026 gives 261, and 1 July 2025 is still 242.
        // The oldest intake began four years before that school year, so 25 goes with C21.
        const char *current, *firstIntake;
    } days[] = {{QDate(2026, 3, 10), "252", "C21"}, {QDate(2026, 12, 14), "261", "C22"}, {QDate(2025, 7, 1), "242", "C20"}};
    EXPECT_EQ(gen::currentTerm(QDate(2026, 3, 10)), QStringLiteral("252"));
    m_options.students = 60;
    // The three rounds write to the same folder and database, and without this the second one
    // would be refused.
    m_options.replace = true;
    for (const auto &d : days) {
        SCOPED_TRACE(d.current);
        m_options.today = d.today;
        gen::generate(m_options);
        ASSERT_TRUE(openWithHome(m_home.path()).isEmpty());
        const QString current = QLatin1String(d.current);
        EXPECT_EQ(gen::currentTerm(d.today), current);
        // Sections up to the term under way and none after it; that term has no grades.
        EXPECT_EQ(gConnection.scalar(QStringLiteral("SELECT max(MaHK) FROM LopHP")).toString(), current);
        EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE substr(MaLHP, 1, 3) = ?"), {current}), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE substr(MaLHP, 1, 3) = ? AND DHP IS NOT NULL"),
                        {current}),
                  0);
        // Restricted to the C intakes, because the T intakes are in the same table and may start
        // with another year.
        EXPECT_EQ(gConnection.scalar(QStringLiteral("SELECT min(MaKH) FROM Khoahoc WHERE MaKH LIKE 'C%'")).toString(),
                  QLatin1String(d.firstIntake));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hocky WHERE MaHK = ?"), {current}), 1);
        // The next round replaces the database, so it must not be held open by this connection.
        gConnection.close();
    }
}

// The fee columns of every enrolment add up as the tuition engine keeps them,
// and every timetabled section carries its timetable text.
TEST_P(GeneratedInstitution, FeeColumnsAddUpAndSectionsCarryTheirTimetable)
{
    gen::generate(m_options);
    ASSERT_TRUE(openWithHome(m_home.path()).isEmpty());
    // Both are counted so that the test cannot pass on an empty join or on data without a single
    // exemption.
    int checked = 0, exempted = 0;
    // The exemption is kept per student and term, not per section. The left join keeps enrolments
    // whose student has no summary row for that term.
    gConnection.forEach(QStringLiteral("SELECT B.MaSV, B.MaLHP, A.Tonghocphi, T.Miengiam, B.Hocphi, B.HocphiMiengiam, B.HocphiPhainop, "
                                       "B.HocphiDanop, B.HocphiConlai FROM SinhvienLopHP B JOIN LopHP A ON A.MaLHP = B.MaLHP "
                                       "LEFT JOIN TongketHK T ON T.MaSV = B.MaSV AND T.MaHK = A.MaHK"),
                        {}, [&](const QSqlQuery &q) {
                            const qint64 fee = q.value(2).toLongLong(), charged = q.value(4).toLongLong();
                            const qint64 exempt = q.value(5).toLongLong(), payable = q.value(6).toLongLong();
                            const qint64 paid = q.value(7).toLongLong(), owed = q.value(8).toLongLong();
                            // No summary row, or no percentage in it, means no exemption. For a
                            // fee of 3,000,000 at 50 percent, 1,500,000 is exempt and 1,500,000
                            // payable; with 1,000,000 paid, 500,000 is owed.
                            const double percent = q.value(3).isNull() ? 0.0 : q.value(3).toDouble();
                            const std::string at = (q.value(0).toString() + QLatin1Char('/') + q.value(1).toString()).toStdString();
                            EXPECT_EQ(charged, fee) << at;
                            // The term's exemption percentage of the charge, in whole dong.
                            EXPECT_EQ(exempt, qint64(std::llround(double(fee) * percent / 100.0))) << at;
                            EXPECT_EQ(payable, charged - exempt) << at;
                            EXPECT_EQ(owed, payable - paid) << at;
                            EXPECT_GE(paid, 0) << at;
                            // A section never holds more than its payable amount. What a student
                            // pays beyond that is not booked on the enrolment, which is why the
                            // sum check below allows the payments to be larger.
                            EXPECT_LE(paid, payable) << at;
                            ++checked;
                            exempted += exempt > 0;
                        });
    EXPECT_GT(checked, 1000);
    EXPECT_GT(exempted, 0);
    // What is held by the enrolments never exceeds what the student paid in tuition.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM (SELECT MaSV, SUM(HocphiDanop) AS held FROM SinhvienLopHP GROUP BY MaSV) H "
                                   "WHERE H.held > (SELECT COALESCE(SUM(Sotien), 0) FROM Hocphi P WHERE P.MaSV = H.MaSV "
                                   "AND P.MaKT = '555')")),
              0);

    // The timetable text of a section is its first week's meetings, as the program writes it.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LopHP A WHERE (A.TKB IS NULL) <> "
                                   "(NOT EXISTS (SELECT 1 FROM TKB B WHERE B.MaLHP = A.MaLHP))")),
              0);
    // The first forty sections in code order are enough, since each of them costs several queries
    // and a locked write.
    QStringList sample;
    gConnection.forEach(QStringLiteral("SELECT MaLHP FROM LopHP WHERE TKB IS NOT NULL ORDER BY MaLHP"), {},
                        [&](const QSqlQuery &q) {
                            if (sample.size() < 40)
                                sample << q.value(0).toString();
                        });
    ASSERT_FALSE(sample.isEmpty());
    for (const QString &s : std::as_const(sample)) {
        // Has to be read before the rewrite below, which overwrites the column. Reading the column
        // again afterwards then compares the generator's text with the program's own.
        const QString stored = gConnection.scalar(QStringLiteral("SELECT TKB FROM LopHP WHERE MaLHP = ?"), {s}).toString();
        // As a slot's save writes it: under the section's lock.
        db::lockedWrite(gConnection, {QStringLiteral("a section's timetable text"), {{QStringLiteral("LopHP"), QStringList{s}}}, {}, {}},
                        [&] { ASSERT_FALSE(gConnection.scalar(QStringLiteral("SELECT MaLHP FROM LopHP WHERE MaLHP = ?"), {s}).isNull()); },
                        [&] { timetable::CapnhatTKBLopHP(s); });
        EXPECT_EQ(stored, gConnection.scalar(QStringLiteral("SELECT TKB FROM LopHP WHERE MaLHP = ?"), {s}).toString()) << s.toStdString();
    }
}

// What a newcomer, a test or a bench meets is what an institution would have:
// defences that took place before the day of the run, condition sets
// captioned as the condition editor offers their columns, receipt captions in
// the workstation file, and master's curricula with specialisations, an
// elective group and a conditional course.
TEST_P(GeneratedInstitution, DataAsAnInstitutionHasThem)
{
    // A fixed day, so that what counts as past does not move with the date on which the test runs.
    m_options.today = QDate(2025, 3, 1);
    gen::generate(m_options);
    ASSERT_TRUE(openWithHome(m_home.path()).isEmpty());
    const QDate today = m_options.today;

    // Topics, committees and defences in their order, all before the day.
    EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM Baove")), 0);
    // Both orders are strict: the defence lies before the day, and the committee's decision before
    // the defence. Rows with a null date are not counted by the comparison.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Baove WHERE Ngaybaove >= ? OR NgayQDHoidong >= Ngaybaove"), {today}), 0);
    // The topic is decided before the committee, which completes the order topic, committee,
    // defence, day.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien S JOIN Baove B ON B.MaSV = S.MaSV WHERE S.NgayQDDetai >= B.NgayQDHoidong")),
              0);
    // The thesis grades belong to the term of the defence, a term that has begun.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Ketqua K LEFT JOIN Hocky H ON H.MaHK = K.MaHK "
                                   "WHERE K.MaHP = '3000' AND (H.MaHK IS NULL OR H.Ngaybatdau > ?)"),
                    {today}),
              0);

    // Condition sets name their columns as the user picks them.
    int conditionRows = 0;
    gConnection.forEach(QStringLiteral("SELECT Tieudecot, Tencot, Tenbang FROM Dieukien"), {}, [&](const QSqlQuery &q) {
        ++conditionRows;
        const QString caption = q.value(0).toString(), column = q.value(1).toString();
        EXPECT_NE(caption, column);
        // The caption lookup is held only against conditions on the student table, whose name is
        // compared without regard to case. For other tables it is enough that the caption is not
        // the bare column name.
        if (q.value(2).toString().compare(QLatin1String("Sinhvien"), Qt::CaseInsensitive) == 0) {
            EXPECT_EQ(caption, recordlist::InstalledCaption(column)) << column.toStdString();
        }
    });
    EXPECT_GT(conditionRows, 0);

    // The blank receipt prints its form under the unit's particulars: form
    // number, title and signatures (the field captions go with the content).
    const QString pdf = QDir(m_home.path()).filePath(QStringLiteral("blank.pdf"));
    // Runs the real tool as its own process, so the receipt captions must reach it through the
    // workstation folder and the database. The two arguments ask for the form to be printed and
    // the content to be left out.
    const testkit::ToolRun run = testkit::runTool(
        QStringLiteral("cadmostel-render"),
        {QStringLiteral("--home"), m_home.path(), QStringLiteral("--user"), QLatin1String(gen::kAdminUser), QStringLiteral("--show"),
         QStringLiteral("ShowRptPhieuthu"), QStringLiteral("--arg"), QStringLiteral("Inmau=1"), QStringLiteral("--arg"),
         QStringLiteral("Innoidung=0"), QStringLiteral("--out"), pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Runs of spaces and line breaks become single spaces, so a phrase still matches when the
    // layout breaks it over two lines.
    const QString blank = testkit::pdfText(pdf).simplified();
    for (const char *t : {"PHIẾU THU", "Mẫu số: C38-BB", "Bộ Tài chính", "Địa chỉ: Số 1 đường Cadmostel", "Người nộp tiền",
                          "Người thu tiền", "(Ký, ghi rõ họ tên)", "đối chiếu khi cần"})
        EXPECT_TRUE(blank.contains(QString::fromUtf8(t))) << t << "\n" << blank.toStdString();

    // Every master's class: a conditional course, an elective group with its
    // quota, and a course of each specialisation of its major, taken by that
    // specialisation's students only.
    const QStringList masters = [] {
        // Built in a lambda that is called at once, so that the list itself can be const.
        QStringList out;
        gConnection.forEach(QStringLiteral("SELECT MaL FROM Lop WHERE MaL LIKE 'T%' ORDER BY MaL"), {},
                            [&](const QSqlQuery &q) { out << q.value(0).toString(); });
        return out;
    }();
    ASSERT_FALSE(masters.isEmpty());
    for (const QString &maL : masters) {
        SCOPED_TRACE(maL.toStdString());
        EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM CTDTLop WHERE MaL = ? AND Dieukien = 1"), {maL}), 0);
        // More than one course has to belong to a group with a quota above zero, as a group of a
        // single course would leave nothing to choose.
        EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM CTDTLop A JOIN NhomHPTCLop G ON G.MaL = A.MaL AND G.MaNHPTC = A.MaNHPTC "
                                       "WHERE A.MaL = ? AND G.SoTCchon > 0"),
                        {maL}),
                  1);
        // The class letter and the fourth to sixth characters, as in the SQL check of the codes:
        // T2410101 belongs to major T101.
        const QString major = maL.left(1) + maL.mid(3, 3);
        // The join drops curriculum rows that name no known specialisation. Counting distinct
        // codes then shows that every specialisation of the major has at least one course.
        EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT A.MaCN) FROM CTDTLop A JOIN Chuyennganh C ON C.MaCNG = A.MaCN "
                                       "WHERE A.MaL = ? AND C.MaNG = ?"),
                        {maL, major}),
                  count(QStringLiteral("SELECT count(*) FROM Chuyennganh WHERE MaNG = ?"), {major}));
        // Without this, a major with no specialisations would satisfy the equality above as 0 = 0.
        EXPECT_GE(count(QStringLiteral("SELECT count(*) FROM Chuyennganh WHERE MaNG = ?"), {major}), 1);
        // Every student of the class must have a specialisation, and one of the class's own major.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaL = ? AND (MaCNG IS NULL OR MaCNG NOT IN "
                                       "(SELECT MaCNG FROM Chuyennganh WHERE MaNG = ?))"),
                        {maL, major}),
                  0);
        // Finds enrolments in a course that the curriculum keeps for another specialisation than
        // the student's. Courses under '000' are exempt.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SinhvienLopHP E JOIN Sinhvien S ON S.MaSV = E.MaSV "
                                       "JOIN LopHP L ON L.MaLHP = E.MaLHP JOIN CTDTLop A ON A.MaL = S.MaL AND A.MaHP = L.MaHP "
                                       "WHERE S.MaL = ? AND A.MaCN <> '000' AND A.MaCN <> S.MaCNG"),
                        {maL}),
                  0);
    }
}

// Every figure the grade engine keeps, as stored, one line per row.
QStringList storedFigures()
{
    // The three queries are each ordered by their key and appended in a fixed sequence, so two
    // calls can be compared line by line.
    QStringList rows;
    const auto read = [&](const QString &sql) {
        gConnection.forEach(sql, {}, [&](const QSqlQuery &q) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << db::Value(q.value(i)).toString();
            rows << values.join(QLatin1Char('|'));
        });
    };
    read(QStringLiteral("SELECT MaSV, MaHK, DTB, DTBBon, DTBTL, DTBTLBon, SotinchiTL FROM TongketHK ORDER BY MaSV, MaHK"));
    read(QStringLiteral("SELECT MaSV, MaNH, DTB, DTBBon, DTB1, DTB2 FROM TongketNH ORDER BY MaSV, MaNH"));
    read(QStringLiteral("SELECT MaSV, DTBTL, DTBTLBon, SotinchiTL FROM Sinhvien ORDER BY MaSV"));
    return rows;
}

// The figures are stored as the grade engine computes them: the summary
// sheets, which store what they compute, and the transcripts printed after
// them find nothing to change, so a transcript reads the same before and after.
TEST_P(GeneratedInstitution, PrintingSummariesChangesNoStoredFigure)
{
    gen::generate(m_options);
    ASSERT_TRUE(openWithHome(m_home.path()).isEmpty());
    const QStringList before = storedFigures();
    // Sinhvien alone gives one line per student, so a longer list shows that term or year
    // summaries are stored as well.
    ASSERT_GT(before.size(), kStudents);
    const auto render = [&](const QString &out) {
        return testkit::runTool(QStringLiteral("cadmostel-render"),
                                {QStringLiteral("--home"), m_home.path(), QStringLiteral("--user"), QLatin1String(gen::kAdminUser),
                                 QStringLiteral("--all"), QStringLiteral("--show"), QStringLiteral("ShowRptBDSinhvienHK"),
                                 QStringLiteral("--show"), QStringLiteral("ShowRptTongketHK"), QStringLiteral("--show"),
                                 QStringLiteral("ShowRptTongketNH"), QStringLiteral("--show"), QStringLiteral("ShowRptTongketTL"),
                                 QStringLiteral("--out"), QDir(m_home.path()).filePath(out)},
                                600000);
    };
    const testkit::ToolRun first = render(QStringLiteral("first"));
    // A batch over all samples is accepted with any exit code that is not negative, unlike the
    // runs for a single report, which must give 0.
    ASSERT_GE(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains(QLatin1String("ShowRptTongketHK"))) << first.out.toStdString();
    const QStringList after = storedFigures();
    // Not fatal, so the loop below can still name the first row that differs.
    EXPECT_EQ(after.size(), before.size());
    // Stops at the first difference. One missing row shifts all the rows after it, and reporting
    // each of them would bury the cause.
    for (int i = 0; i < int(std::min(before.size(), after.size())); ++i)
        if (before.at(i) != after.at(i)) {
            ADD_FAILURE() << "first change: " << before.at(i).toStdString() << " -> " << after.at(i).toStdString();
            break;
        }
    // The first run already gave the summaries their chance to store something, so the second
    // prints transcripts from whatever they left behind.
    const testkit::ToolRun second = render(QStringLiteral("second"));
    ASSERT_GE(second.exitCode, 0) << second.err.toStdString();
    const QDir firstDir(QDir(m_home.path()).filePath(QStringLiteral("first"))), secondDir(QDir(m_home.path()).filePath(QStringLiteral("second")));
    const QStringList transcripts = firstDir.entryList({QStringLiteral("ShowRptBDSinhvienHK*.pdf")});
    ASSERT_FALSE(transcripts.isEmpty()) << first.out.toStdString();
    // Compares the extracted text, not the files, as two PDF files may differ in their metadata
    // while showing the same page.
    for (const QString &pdf : transcripts)
        EXPECT_EQ(testkit::pdfText(firstDir.filePath(pdf)), testkit::pdfText(secondDir.filePath(pdf))) << pdf.toStdString();
}

// The samples of the master's reports and the thesis decisions have what they
// print: master's graduates with a thesis and its grade, decisions whose
// first page names the student, identity cards issued before the day.
TEST_P(GeneratedInstitution, SamplesHaveTheirRows)
{
    gen::generate(m_options);
    ASSERT_TRUE(openWithHome(m_home.path()).isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE NgaycapCMND >= ?"), {m_options.today}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Giaovien WHERE NgaycapCMND >= ?"), {m_options.today}), 0);
    // Picks the first student by code who meets all the conditions at once: a T class, graduated,
    // with a topic, a grade of at least 5.5 in course 3000 and a Sohieu. An empty result means
    // that no sample has everything the reports print.
    const QString graduate = gConnection
                                 .scalar(QStringLiteral("SELECT S.MaSV FROM Sinhvien S JOIN Ketqua K ON K.MaSV = S.MaSV AND K.MaHP = '3000' "
                                                        "WHERE S.MaL LIKE 'T%' AND S.Totnghiep = 1 AND S.TenDetai IS NOT NULL "
                                                        "AND K.DHP >= 5.5 AND S.Sohieu IS NOT NULL ORDER BY S.MaSV"))
                                 .toString();
    ASSERT_FALSE(graduate.isEmpty());
    EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE MaSV = ? AND DHP IS NOT NULL"), {graduate}), 0);
    const QString name = gConnection.scalar(QStringLiteral("SELECT Holot || ' ' || Ten FROM Sinhvien WHERE MaSV = ?"), {graduate}).toString();

    // Returns the path of the written file. A lambda that returns a value cannot use the fatal
    // assertions, so a failed run is only recorded, and the text check after it fails too.
    const auto render = [&](const QString &routine, const QString &arg, const QString &file) {
        const QString pdf = QDir(m_home.path()).filePath(file);
        const testkit::ToolRun run = testkit::runTool(
            QStringLiteral("cadmostel-render"), {QStringLiteral("--home"), m_home.path(), QStringLiteral("--user"), QLatin1String(gen::kAdminUser),
                                                 QStringLiteral("--show"), routine, QStringLiteral("--arg"), arg, QStringLiteral("--out"), pdf});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return pdf;
    };
    // A quoted list, separated by commas, whose first entry is empty. The class argument of the
    // register is built the same way from the first eight characters of the student code.
    const QString codes = QStringLiteral("'','%1'").arg(graduate);
    const QString registerPdf = render(QStringLiteral("ShowRptBangTNThS"), QStringLiteral("MaLs='','%1'").arg(graduate.left(8)),
                                     QStringLiteral("register.pdf"));
    EXPECT_TRUE(testkit::pdfText(registerPdf).simplified().contains(name)) << name.toStdString();
    const QString decision = render(QStringLiteral("ShowRptQDHoidongCLV"), QStringLiteral("DSSV=") + codes, QStringLiteral("decision.pdf"));
    // Extracts page one only, because a name that appears first on a later page must not count.
    const QString firstPage = testkit::pdfText(decision, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1")});
    EXPECT_TRUE(firstPage.simplified().contains(name)) << firstPage.toStdString();

    // In English every article's label keeps its number on its line.
    const QString folder = QDir(m_home.path()).filePath(QStringLiteral("en"));
    const testkit::ToolRun english = testkit::runTool(
        QStringLiteral("cadmostel-render"),
        {QStringLiteral("--home"), m_home.path(), QStringLiteral("--user"), QLatin1String(gen::kAdminUser), QStringLiteral("--all"),
         QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("--show"), QStringLiteral("ShowRptQDGiaodetaiLV"),
         QStringLiteral("--show"), QStringLiteral("ShowRptQDHoidongCLV"), QStringLiteral("--out"), folder},
        600000);
    ASSERT_GE(english.exitCode, 0) << english.err.toStdString();
    for (const char *routine : {"ShowRptQDGiaodetaiLV-1.pdf", "ShowRptQDHoidongCLV-1.pdf"}) {
        // Non-breaking spaces become plain ones so that the searches below can be written with an
        // ordinary space.
        const QString text = testkit::pdfText(QDir(folder).filePath(QLatin1String(routine))).replace(QChar(QChar::Nbsp), QLatin1Char(' '));
        EXPECT_TRUE(text.contains(QLatin1String("Article 1."))) << routine << "\n" << text.toStdString();
        // The pattern needs a space and a digit right after the word. A label cut off from its
        // number by a line break is counted on the left but not on the right, so the two counts
        // differ.
        EXPECT_EQ(text.count(QLatin1String("Article")), text.count(QRegularExpression(QStringLiteral("Article \\d")))) << routine;
    }
}

TEST_P(GeneratedInstitution, RefusesAnExistingDatabaseUnlessReplacing)
{
    m_options.students = 40;
    gen::generate(m_options);
    // The same options a second time: the database exists now and replace is off, so the generator
    // throws.
    EXPECT_THROW(gen::generate(m_options), db::DbError);
    m_options.replace = true;
    // A different number from the first run. Old rows left in place would give 40 or 85, and only
    // a real replacement gives 45.
    m_options.students = 45;
    gen::generate(m_options);
    ASSERT_TRUE(openWithHome(m_home.path()).isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien")), 45);
}

CAD_DB_TEST(GeneratedInstitution);

// The same seed gives the same institution; another seed another one.
TEST(GeneratedInstitutionSeed, SameSeedSameData)
{
    // Opens the SQLite file over a connection of its own, so the global one plays no part. Every
    // value becomes text, and each row carries its table's name.
    const auto dump = [](const QString &home) {
        db::Connection c;
        db::ConnectionSettings s;
        s.database = home + QStringLiteral("/") + QLatin1String(gen::kDatabaseFile);
        EXPECT_TRUE(c.open(s).isEmpty());
        QStringList rows;
        for (const char *table : {"Sinhvien", "Giaovien", "Lop", "LopHP", "SinhvienLopHP", "KetquaLopHP1", "Ketqua", "TKB",
                                  "Phongthi1", "Hocphi", "QuanheGD", "TongketHK", "CTDTLop"}) {
            c.forEach(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)), {}, [&](const QSqlQuery &q) {
                QStringList vals;
                // The Matkhau column is left out, so stored passwords may differ between two runs
                // with the same seed.
                for (int i = 0; i < q.record().count(); ++i)
                    if (q.record().fieldName(i).compare(QLatin1String("Matkhau"), Qt::CaseInsensitive) != 0)
                        vals << q.value(i).toString();
                rows << QLatin1String(table) + QLatin1Char(':') + vals.join(QLatin1Char('|'));
            });
        }
        c.close();
        // The queries give no order, so the rows are sorted before two dumps are compared.
        rows.sort();
        return rows;
    };
    QTemporaryDir a, b;
    // No PostgreSQL settings are given, so both runs write the database file that the dump opens.
    // Only the folder changes between them.
    gen::Options o;
    o.students = 100;
    o.seed = 5;
    o.home = a.path();
    gen::generate(o);
    o.home = b.path();
    gen::generate(o);
    const QStringList first = dump(a.path());
    EXPECT_GT(first.size(), 1000);
    // Compared as a plain truth value, so a failure does not print thousands of rows.
    EXPECT_TRUE(first == dump(b.path()));

    // Asks for the plan alone, without writing a database, and fixes the day so that the seed is
    // the only thing that varies.
    const auto names = [](quint64 seed) {
        QStringList out;
        for (const gen::Student &s : gen::plan(100, seed, QDate(2026, 3, 10)).students)
            out << s.p.holot + QLatin1Char(' ') + s.p.ten;
        return out;
    };
    EXPECT_EQ(names(5), names(5));
    EXPECT_NE(names(5), names(6));
}

} // namespace

// Every tool answers --help with its usage on standard output and ends cleanly.
TEST(ToolCommandLines, HelpPrintsUsageAndExitsCleanly)
{
    for (const char *tool : {"cadmostel-gen", "cadmostel-render", "cadmostel-shot", "vlxmsg-demo"}) {
        SCOPED_TRACE(tool);
        // Checked first, so that a tool which was not built is reported as such and not as a
        // failed run.
        ASSERT_TRUE(QFileInfo::exists(testkit::toolPath(QLatin1String(tool)))) << "build " << tool << " first";
        const testkit::ToolRun run = testkit::runTool(QLatin1String(tool), {QStringLiteral("--help")}, 60000);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // Leaves out the first letter, so that both Usage and usage match.
        EXPECT_TRUE(run.out.contains(QStringLiteral("sage"))) << run.out.toStdString();
    }
}
