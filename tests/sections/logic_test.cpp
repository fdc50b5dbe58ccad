// Section codes, fees, grade-entry locks, saving a section and the life of a
// registration, on both engines.
#include "SectionsDb.h"
#include "testkit/ShownPerson.h"
#include "registration/modDangkyHP.h"

#include "sections/modDangky.h"
#include "sections/modLopHP.h"
#include "shared/db/DbError.h"
#include "testkit/Ticks.h"

namespace sectionstest {
namespace {

const QString kWin = QStringLiteral("Lớp học phần");
// A fixed moment, so that times stored by a request can be compared exactly after the move.
const QDateTime kT0(QDate(2024, 8, 1), QTime(8, 0));

// Saves sections through modLopHP the way the dialog does, starting from one valid input that each
// test alters where it needs to.
class SectionLogic : public SectionsDb {
protected:
    // The defaults give a section in term 241 under GV01 and course 2105. The teacher is read from
    // the database at the time of the call, so he must exist then, and later changes to him are
    // not in the input.
    modLopHP::LopHPInput input(const QString &maGV = QStringLiteral("GV01"), const QString &maHP = QStringLiteral("2105"))
    {
        modLopHP::LopHPInput in;
        in.maHK = QStringLiteral("241");
        // The blanks around the name are deliberate: the saved name is expected to be "CSDL 01".
        in.tenlop = QStringLiteral("  CSDL 01 ");
        in.maHP = maHP;
        in.maGV = maGV;
        in.teacher = persons::find(persons::read(gConnection, persons::Kind::Teacher, {maGV}), maGV); // as the dialog offers him
        in.maKND = 1;
        in.maCT = QStringLiteral("CT1");
        in.maLLHP = QStringLiteral("LT");
        // Coefficient 1.5 gives 180000 per credit, and with the 3 credits below a total of 540000.
        // Several tests count on these figures.
        in.hocphi = modLopHP::HocphiMacdinh(1.5);
        in.soTC = 3;
        in.tongsotiet = 45;
        in.soluong = 40;
        return in;
    }
    // A new section as its dialog saves it: seen by its creator and the administrators.
    static modLopHP::LopHPInput added(modLopHP::LopHPInput in)
    {
        in.rights = testkit::tickedRows(QStringLiteral("RightsLopHP"), QStringLiteral("MaLHP"), {}, {});
        return in;
    }
    int logEntries() { return count(QStringLiteral("SELECT count(*) FROM Nhatky")); }
};

TEST_P(SectionLogic, CodeSerialIsOneAboveTheHighestOfItsPrefix)
{
    const QString p = QStringLiteral("241CNT2105");
    EXPECT_EQ(modLopHP::TaoMaLHP(p), p + QStringLiteral("01"));
    section(p + QStringLiteral("01"));
    // Serial 02 is left free on purpose: the next code is 04, so gaps are not filled.
    section(p + QStringLiteral("03"));
    section(QStringLiteral("241KTE210507")); // another unit's prefix does not count
    EXPECT_EQ(modLopHP::TaoMaLHP(p), p + QStringLiteral("04"));
    EXPECT_EQ(modLopHP::TaoMaLHP(QStringLiteral("241KTE2105")), QStringLiteral("241KTE210508"));

    // The serial has two digits, so after 99 there is no further code and the call must throw
    // instead of making a longer one.
    section(p + QStringLiteral("99"));
    try {
        modLopHP::TaoMaLHP(p);
        FAIL() << "a 100th serial was made";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("99"))) << e.text().toStdString();
    }
}

TEST_P(SectionLogic, FeeCoefficientIsAppliedOnce)
{
    struct Case {
        QVariant heso;
        qint64 hocphi;
    };
    // A null coefficient leaves the base of 120000, and 1.5 gives 180000. 1.1f is slightly above
    // 1.1 once widened to double, so 132000 comes out only if the conversion to whole units
    // absorbs that excess.
    for (const Case &c : {Case{1.5, 180000}, Case{QVariant(), 120000}, Case{1.1f, 132000}, Case{0.5, 60000}})
        EXPECT_EQ(modLopHP::HocphiMacdinh(c.heso), c.hocphi) << c.heso.toString().toStdString();
    EXPECT_EQ(modLopHP::TinhTonghocphi(180000, 3), 540000);
    EXPECT_EQ(modLopHP::TinhTonghocphi(150000, 2.5), 375000);

    // Saved: the total is the fee per credit times the credits, whatever the type.
    const QString code = modLopHP::LuuLopHP(added(input()), {}, kWin, QStringLiteral("Lưu"));
    EXPECT_EQ(value(QStringLiteral("SELECT Hocphi FROM LopHP WHERE MaLHP = ?"), {code}).toLongLong(), 180000);
    // 180000 already contains the coefficient, so the total is 180000 times 3. Applying 1.5 again
    // would give 810000.
    EXPECT_EQ(value(QStringLiteral("SELECT Tonghocphi FROM LopHP WHERE MaLHP = ?"), {code}).toLongLong(), 540000);
}

TEST_P(SectionLogic, GradeEntryLockFollowsTheClock)
{
    section(QStringLiteral("241CNT210501"));
    section(QStringLiteral("241CNT210502"));
    // Both limits are stored as midnight, because a null QTime with a valid date means the start
    // of that day. The second section gets a lock but no dates.
    testkit::seeded(conn(), QStringLiteral("UPDATE LopHP SET Nhapdiemtungay = ?, Nhapdiemdenngay = ?, LockND = 1 WHERE MaLHP = ?"),
                {QDateTime(QDate(2024, 6, 1), QTime()), QDateTime(QDate(2024, 6, 10), QTime()),
                 QStringLiteral("241CNT210501")});
    testkit::seeded(conn(), QStringLiteral("UPDATE LopHP SET LockND = 1 WHERE MaLHP = ?"), {QStringLiteral("241CNT210502")});
    struct Case {
        QDateTime now;
        int lock;
    };
    // The end date counts as a whole day: stored as 10 June 00:00, it keeps entry open up to and
    // including 11 June 00:00, and one minute later the lock is back. The start opens at its exact
    // minute.
    const Case cases[] = {
        {QDateTime(QDate(2024, 5, 31), QTime(23, 59)), 1}, {QDateTime(QDate(2024, 6, 1), QTime(0, 0)), 0},
        {QDateTime(QDate(2024, 6, 10), QTime(23, 59)), 0}, {QDateTime(QDate(2024, 6, 11), QTime(0, 0)), 0},
        {QDateTime(QDate(2024, 6, 11), QTime(0, 1)), 1},
    };
    for (const Case &c : cases) {
        // The moment is passed in, so the test does not depend on the real clock. The cases run on
        // the same row in turn, which covers unlocking a locked section as well as locking an open
        // one.
        modLopHP::CapnhatLockND(c.now);
        EXPECT_EQ(value(QStringLiteral("SELECT LockND FROM LopHP WHERE MaLHP = ?"), {QStringLiteral("241CNT210501")}).toInt(),
                  c.lock)
            << c.now.toString(Qt::ISODate).toStdString();
        // Without dates the lock stays as it was.
        EXPECT_EQ(value(QStringLiteral("SELECT LockND FROM LopHP WHERE MaLHP = ?"), {QStringLiteral("241CNT210502")}).toInt(), 1);
    }
}

TEST_P(SectionLogic, SavingKeepsOrChangesTheCodeAndEverythingFollows)
{
    const QString code = modLopHP::LuuLopHP(added(input()), {}, kWin, QStringLiteral("Lưu"));
    // GV01 sits in CN1, and the code takes CNT, the unit above it.
    ASSERT_EQ(code, QStringLiteral("241CNT210501"));
    EXPECT_EQ(value(QStringLiteral("SELECT Tenlop FROM LopHP WHERE MaLHP = ?"), {code}).toString(), QStringLiteral("CSDL 01"));
    // One row for each of the two seeded accounts: the creator and the administrator.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RightsLopHP WHERE MaLHP = ? AND Ok = 1"), {code}), 2);
    EXPECT_EQ(logEntries(), 1);

    student(QStringLiteral("C23CNT01_001"));
    // The request, the move and the two rows after it put something in every table that the loop
    // below checks. An empty table would fail the check for rows under the saved code.
    request(QStringLiteral("C23CNT01_001"), code, kT0);
    modDangky::CapnhatDangky(code);
    row("TKB", {{"MaLHP", code}, {"Ngay", kT0}, {"Tiet", 1}, {"Sotiet", 3}});
    row("Diemdanh", {{"MaSV", QStringLiteral("C23CNT01_001")}, {"MaLHP", code}, {"Ngay", kT0}, {"Buoi", 1}});

    // The teacher and course as loaded: the code stays, whatever unit the
    // teacher belongs to now. Another teacher, even of the same top-level
    // unit, or another course: the next code of the prefix, and every row
    // of the section follows it.
    section(QStringLiteral("241KTE210501"));
    struct Step {
        const char *maGV, *maHP, *code;
    };
    // GV02 stays in CNT but gets 02, because 01 is still held by the section itself. GV03 moves to
    // KTE, where 01 is taken by the section added above, so he gets 02. Course 2106 starts a new
    // prefix at 01.
    const Step steps[] = {
        {"GV01", "2105", "241CNT210501"},
        {"GV02", "2105", "241CNT210502"},
        {"GV03", "2105", "241KTE210502"},
        {"GV03", "2106", "241KTE210601"},
    };
    modLopHP::LoadedLopHP loaded{code, QStringLiteral("GV01"), QStringLiteral("2105"), 180000, 3, {}};
    // GV01 now belongs to KTE. The first step saves with teacher and course unchanged and must
    // still keep the CNT code.
    testkit::seeded(conn(), QStringLiteral("UPDATE Giaovien SET MaDV = 'KTE' WHERE MaGV = 'GV01'"));
    for (const Step &step : steps) {
        SCOPED_TRACE(step.code);
        // Read again before each save, since the previous step changed the row and an old copy
        // would be refused as stale.
        loaded.stored = modLopHP::LoadStored(loaded.code);
        const QString saved = modLopHP::LuuLopHP(input(QLatin1String(step.maGV), QLatin1String(step.maHP)), loaded, kWin,
                                                 QStringLiteral("Lưu"));
        EXPECT_EQ(saved, QLatin1String(step.code));
        for (const char *table : {"LopHP", "Dangkyhoc", "SinhvienLopHP", "TKB", "Diemdanh", "RightsLopHP"}) {
            // A table name cannot be a bound parameter, so it is put into the text; the code is
            // bound.
            EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM %1 WHERE MaLHP = ?").arg(QLatin1String(table)), {saved}), 0) << table;
            if (saved != loaded.code) {
                EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE MaLHP = ?").arg(QLatin1String(table)), {loaded.code}), 0)
                    << table;
            }
        }
        // The next step must start from what was just saved, or its teacher and course would be
        // compared with the wrong ones.
        loaded = {saved, QLatin1String(step.maGV), QLatin1String(step.maHP), 180000, 3, {}};
    }
}

TEST_P(SectionLogic, ChangingTheFeeRechargesTheStudents)
{
    const QString code = modLopHP::LuuLopHP(added(input()), {}, kWin, QStringLiteral("Lưu"));
    student(QStringLiteral("C23CNT01_001"));
    request(QStringLiteral("C23CNT01_001"), code, kT0);
    modDangky::CapnhatDangky(code);
    // The move charges 180000 times 3 credits.
    EXPECT_EQ(value(QStringLiteral("SELECT Hocphi FROM SinhvienLopHP WHERE MaLHP = ?"), {code}).toLongLong(), 540000);

    modLopHP::LopHPInput in = input();
    // Only the credits change, so the total falls to 180000 times 2, or 360000, and the enrolled
    // student's payable amount must follow.
    in.soTC = 2;
    modLopHP::LuuLopHP(in, {code, QStringLiteral("GV01"), QStringLiteral("2105"), 180000, 3, modLopHP::LoadStored(code)}, kWin,
                       QStringLiteral("Lưu"));
    EXPECT_EQ(value(QStringLiteral("SELECT HocphiPhainop FROM SinhvienLopHP WHERE MaLHP = ?"), {code}).toLongLong(), 360000);
}

TEST_P(SectionLogic, FailedCodeChangeLeavesEverythingAsItWas)
{
    const QString code = modLopHP::LuuLopHP(added(input()), {}, kWin, QStringLiteral("Lưu"));
    // The failing trigger works per row, so without a timetable row the code change would go
    // through.
    row("TKB", {{"MaLHP", code}, {"Ngay", kT0}, {"Tiet", 1}, {"Sotiet", 3}});
    const int logs = logEntries();
    failUpdatesOf(QStringLiteral("TKB"));
    // GV03 belongs to KTE, which forces a new code and with it the update of TKB that fails.
    EXPECT_THROW(modLopHP::LuuLopHP(input(QStringLiteral("GV03")),
                                    {code, QStringLiteral("GV01"), QStringLiteral("2105"), 180000, 3, modLopHP::LoadStored(code)},
                                    kWin,
                                    QStringLiteral("Lưu")),
                 db::DbError);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LopHP WHERE MaLHP = ? AND MaGV = ?"), {code, QStringLiteral("GV01")}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RightsLopHP WHERE MaLHP = ?"), {code}), 2);
    // Neither a second section under the new code nor a lost one under the old: the whole save was
    // undone.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LopHP")), 1);
    EXPECT_EQ(logEntries(), logs);
}

TEST_P(SectionLogic, ASectionChangedOrDeletedElsewhereIsRefusedAndNotWritten)
{
    // The Nothing round saves the same input successfully, which shows that the other two are
    // refused because of the change elsewhere and not because of the input.
    enum Elsewhere { Nothing, Changed, Deleted };
    for (const Elsewhere elsewhere : {Changed, Deleted, Nothing}) {
        SCOPED_TRACE(int(elsewhere));
        // Each round runs inside a transaction that is rolled back at its end, so the next one
        // again starts with no section and an unchanged log.
        conn().begin();
        const QString code = modLopHP::LuuLopHP(added(input()), {}, kWin, QStringLiteral("Lưu"));
        // The section as the dialog holds it, taken before the change elsewhere. Reading it later
        // would hide the change from the save.
        const modLopHP::LoadedLopHP loaded{code, QStringLiteral("GV01"), QStringLiteral("2105"), modLopHP::HocphiMacdinh(1.5), 3,
                                           modLopHP::LoadStored(code)};
        if (elsewhere == Changed)
            testkit::seeded(conn(), QStringLiteral("UPDATE LopHP SET Soluong = 82 WHERE MaLHP = ?"), {code});
        else if (elsewhere == Deleted)
            for (const char *table : {"RightsLopHP", "LopHP"})
                testkit::seeded(conn(), QStringLiteral("DELETE FROM %1 WHERE MaLHP = ?").arg(QLatin1String(table)), {code});
        const int logs = logEntries();
        modLopHP::LopHPInput in = input();
        // Differs from both the 40 first saved and the 82 written elsewhere, so the stored quota
        // tells which write won.
        in.soluong = 65;
        if (elsewhere == Nothing) {
            EXPECT_EQ(modLopHP::LuuLopHP(in, loaded, kWin, QStringLiteral("Lưu")), code);
            EXPECT_EQ(value(QStringLiteral("SELECT Soluong FROM LopHP WHERE MaLHP = ?"), {code}).toInt(), 65);
        } else {
            try {
                modLopHP::LuuLopHP(in, loaded, kWin, QStringLiteral("Lưu"));
                ADD_FAILURE() << "a stale section was saved";
            } catch (const recordsave::Stale &e) {
                // The refusal must also tell the two situations apart: a changed row and a deleted
                // one.
                EXPECT_EQ(e.kind(), elsewhere == Changed ? recordsave::Stale::Changed : recordsave::Stale::Deleted);
            }
            EXPECT_EQ(logEntries(), logs);
            // The quota saved elsewhere stays; a deleted section comes back under no code.
            if (elsewhere == Changed)
                EXPECT_EQ(value(QStringLiteral("SELECT Soluong FROM LopHP WHERE MaLHP = ?"), {code}).toInt(), 82);
            else
                EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LopHP")), 0);
        }
        conn().rollback();
    }
}

// Two workstations: A's section dialog offers a term whose calendar is
// stored, and a course; B deletes one of them (nothing names it yet) before
// A's OK. A's new section is refused through the shared refusal naming what
// went, and nothing is stored. A term the dialog never saw stored takes the
// section as before.
TEST_P(SectionLogic, ANewSectionInATermCourseTeacherOrUnitDeletedMeanwhileIsRefused)
{
    const auto term = [this](const char *maHK) {
        row("Hocky", {{"MaHK", QLatin1String(maHK)}, {"Hocky", QStringLiteral("Học kỳ")},
                      {"Ngaybatdau", QDateTime(QDate(2024, 9, 2), QTime(0, 0))}, {"Sotuan", 15}});
    };
    term("241");
    term("242");
    // The deletions go through a connection of their own and are not rolled back, so they add up
    // from case to case.
    std::unique_ptr<db::Connection> b = openSecond();
    struct Case {
        const char *what;
        const char *maHK, *maHP, *maGV;
        const char *elsewhere;
        QString named;
    };
    // Because earlier deletions stay, each case removes something different and avoids what is
    // already gone: the first deletes term 241, so the others use 242. That way a single cause is
    // left for each refusal.
    const Case cases[] = {
        {"term deleted", "241", "2105", "GV01", "DELETE FROM Hocky WHERE MaHK = '241'", "Học kỳ 1 năm học 2024-2025 vừa bị xóa"},
        {"course deleted", "242", "2106", "GV01", "DELETE FROM Hocphan WHERE MaHP = '2106'", "Học phần 2106 vừa bị xóa"},
        {"teacher deleted", "242", "2105", "GV02", "DELETE FROM Giaovien WHERE MaGV = 'GV02'", "Giáo viên GV02 vừa bị xóa"},
        {"teacher's unit deleted", "242", "2105", "GV03", "DELETE FROM Donvi WHERE MaDV = 'KTE'", "Đơn vị KTE vừa bị xóa"},
        // Codes are given again at once: the teacher offered is not whoever holds his code now.
        {"teacher's code another's", "242", "2105", "GV01",
         "UPDATE Giaovien SET Holot = 'Phan', Ten = 'Bình', Maso = 'GV99' WHERE MaGV = 'GV01'", "Giáo viên GV01 vừa được sửa"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The input is built before the deletion, so it carries the teacher as he was when the
        // dialog offered him.
        modLopHP::LopHPInput in = added(input(QLatin1String(c.maGV), QLatin1String(c.maHP)));
        in.maHK = QLatin1String(c.maHK);
        // Says that the dialog saw the term's calendar stored, which is what makes its
        // disappearance a reason to refuse.
        in.termStored = true;
        testkit::seeded(*b, QLatin1String(c.elsewhere));
        const int logs = logEntries();
        try {
            modLopHP::LuuLopHP(in, {}, kWin, QStringLiteral("Lưu"));
            ADD_FAILURE() << "a section was stored under what is gone";
        } catch (const recordsave::ParentGone &e) {
            EXPECT_TRUE(e.text().contains(c.named)) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QStringLiteral("ở máy khác hoặc cửa sổ khác"))) << e.text().toStdString();
        }
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LopHP")), 0);
        EXPECT_EQ(logEntries(), logs);
        // The refusal must close the transaction it was raised in; one left open would take in
        // whatever the connection does next.
        EXPECT_EQ(conn().transactionDepth(), 0);
    }
    // A term whose calendar the dialog did not see stored: saved, as ever.
    modLopHP::LopHPInput in = added(input());
    const QString code = modLopHP::LuuLopHP(in, {}, kWin, QStringLiteral("Lưu"));
    EXPECT_EQ(value(QStringLiteral("SELECT MaHK FROM LopHP WHERE MaLHP = ?"), {code}).toString(), QStringLiteral("241"));
}

CAD_DB_TEST(SectionLogic);

// ---- Registration: request, enrolment, cancel or removal.

class Registration : public SectionsDb {
protected:
    const QString L = QStringLiteral("241CNT210501");
    const QString A = QStringLiteral("C23CNT01_001");
    const QString B = QStringLiteral("C23CNT01_002");
    const QString C = QStringLiteral("C23CNT01_003");

    void SetUp() override
    {
        SectionsDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        for (const QString &s : {A, B, C})
            student(s);
        // A quota of 2 for three students, so the third request meets a full section; 900000 is
        // the charge each enrolment should receive.
        section(L, 2, 900000);
        // The course is in the class's curriculum, so the registration rules let it through.
        row("CTDTLop", {{"MaL", QStringLiteral("C23CNT01")}, {"MaHP", QStringLiteral("2105")}, {"MaCN", QStringLiteral("000")},
                        {"Sotinchi", 3}, {"Hocky", 1}, {"ID", 1}, {"Khongtinhdiem", 0}});
    }

public:
    // The four figures that must move together. It is public because the output operator outside
    // the class names it.
    struct State {
        int requests, pending, enrolments, dadangky;
        bool operator==(const State &o) const
        {
            return requests == o.requests && pending == o.pending && enrolments == o.enrolments && dadangky == o.dadangky;
        }
    };

protected:
    // Pending requests are a part of all requests, so after a move the first figure stays and the
    // second falls to 0. Dadangky is the stored count, read to be compared with the real ones.
    State state()
    {
        return {count(QStringLiteral("SELECT count(*) FROM Dangkyhoc WHERE MaLHP = ?"), {L}),
                count(QStringLiteral("SELECT count(*) FROM Dangkyhoc WHERE MaLHP = ? AND Capnhat = 0"), {L}),
                count(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE MaLHP = ?"), {L}), dadangky(L)};
    }
    // A request as the registration window of one student makes it; the message of a refusal.
    QString registerInto(const QString &maSV, const QString &maLHP, const QDateTime &when)
    {
        return modDangkyHP::Dangky({testkit::shownStudent(maSV)}, maLHP, modDangkyHP::Cach::MotSV, when, QStringLiteral("DS"), QStringLiteral("Đăng ký"))
            .text;
    }
};

// Declared ahead of the tests so that a failed comparison of two states prints the named figures;
// without it GoogleTest would show raw bytes.
std::ostream &operator<<(std::ostream &os, const Registration::State &s);

TEST_P(Registration, RequestEnrolmentAndRemovalKeepTheCount)
{
    // A asks a minute after B, so the two enrolments can be told apart by their times.
    EXPECT_EQ(registerInto(A, L, kT0.addSecs(60)), QString());
    EXPECT_EQ(registerInto(B, L, kT0), QString());
    // A's second request is refused as a duplicate, C's as over the quota of 2, and the last one
    // because no such section exists. None of them may change the counts.
    EXPECT_EQ(registerInto(A, L, kT0), modDangkyHP::kDaDangkyLHP);
    EXPECT_EQ(registerInto(C, L, kT0), modDangkyHP::kDuSoluong);
    EXPECT_EQ(registerInto(C, QStringLiteral("241CNT210599"), kT0), modDangkyHP::kChuaChonLHP);
    // The stored count rises with the request, before there is any enrolment.
    EXPECT_EQ(state(), (State{2, 2, 0, 2}));

    EXPECT_EQ(modDangky::CapnhatDangky(L), 2);
    EXPECT_EQ(state(), (State{2, 0, 2, 2}));
    // The enrolment takes over the time of the request, not the time of the move.
    EXPECT_EQ(value(QStringLiteral("SELECT Thoidiem FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?"), {B, L}).toDateTime(), kT0);
    EXPECT_EQ(value(QStringLiteral("SELECT ThiL1 FROM SinhvienLopHP WHERE MaSV = ?"), {A}).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT HocphiPhainop FROM SinhvienLopHP WHERE MaSV = ?"), {A}).toLongLong(), 900000);

    // Removing an enrolled student takes every row of him in the section.
    row("KetquaLopHP1", {{"MaLHP", L}, {"MaSV", A}});
    row("Diemdanh", {{"MaSV", A}, {"MaLHP", L}, {"Ngay", kT0}, {"Buoi", 1}});
    const int logs = count(QStringLiteral("SELECT count(*) FROM Nhatky"));
    EXPECT_TRUE(modDangky::XoaSVLopHP(testkit::shownStudent(A), L, QStringLiteral("DS"), QStringLiteral("Xóa tên sinh viên"), A));
    // The request goes together with the enrolment, and the stored count drops from 2 to 1.
    EXPECT_EQ(state(), (State{1, 0, 1, 1}));
    for (const char *table : {"KetquaLopHP1", "Diemdanh", "Dangkyhoc", "SinhvienLopHP"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE MaSV = ?").arg(QLatin1String(table)), {A}), 0) << table;
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), logs + 1);

    // A pending request is cancelled by the same routine; the place is free again.
    EXPECT_EQ(registerInto(C, L, kT0), QString());
    EXPECT_TRUE(modDangky::XoaSVLopHP(testkit::shownStudent(C), L, QStringLiteral("DS"), QStringLiteral("Hủy"), C));
    EXPECT_EQ(state(), (State{1, 0, 1, 1}));

    // A graded student stays.
    testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET DHP = 7 WHERE MaSV = ?"), {B});
    EXPECT_FALSE(modDangky::XoaSVLopHP(testkit::shownStudent(B), L, QStringLiteral("DS"), QStringLiteral("Xóa"), B));
    EXPECT_EQ(state(), (State{1, 0, 1, 1}));

    // Closed for registration.
    testkit::seeded(conn(), QStringLiteral("UPDATE LopHP SET LockDK = 1, Soluong = 10"));
    EXPECT_EQ(registerInto(C, L, kT0), modDangkyHP::kDaKhoa);
    EXPECT_EQ(state(), (State{1, 0, 1, 1}));
}

TEST_P(Registration, MoveRewritesAnExistingEnrolmentAndJudgesRetakes)
{
    section(QStringLiteral("231CNT210501"));
    section(QStringLiteral("241CNT210502"));
    // A took the course in an earlier term, B in the same term only.
    row("SinhvienLopHP", {{"MaSV", A}, {"MaLHP", QStringLiteral("231CNT210501")}});
    // B's other section is in the same term, so it does not make the new one a retake, unlike A's
    // from term 231.
    row("SinhvienLopHP", {{"MaSV", B}, {"MaLHP", QStringLiteral("241CNT210502")}});
    // C is enrolled already, with a grade, but his request is pending again.
    row("SinhvienLopHP", {{"MaSV", C}, {"MaLHP", L}, {"DHP", 8.0}, {"ThiL1", 0}, {"Thoidiem", kT0.addDays(-9)}});
    for (const QString &s : {A, B, C})
        request(s, L, kT0);
    // A wrong count on purpose: the move recounts the requests and must arrive at 3, not 20.
    testkit::seeded(conn(), QStringLiteral("UPDATE LopHP SET Dadangky = 17 WHERE MaLHP = ?"), {L});

    EXPECT_EQ(modDangky::CapnhatDangky(L), 3);
    EXPECT_EQ(state(), (State{3, 0, 3, 3}));
    EXPECT_FALSE(modDangky::KiemtraDangkymoi(A, L));
    EXPECT_TRUE(modDangky::KiemtraDangkymoi(B, L));
    // The column name is put into the text because it cannot be bound.
    const auto col = [&](const char *c, const QString &s) {
        return value(QStringLiteral("SELECT %1 FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?").arg(QLatin1String(c)), {s, L});
    };
    EXPECT_EQ(col("Dangkymoi", A).toInt(), 0);
    EXPECT_EQ(col("Dangkymoi", B).toInt(), 1);
    EXPECT_EQ(col("ThiL1", C).toInt(), 1);
    // The move resets ThiL1 and the time on C's existing row but keeps the grade of 8.0; deleting
    // and inserting the row again would lose it.
    EXPECT_EQ(col("DHP", C).toDouble(), 8.0);
    EXPECT_EQ(col("Thoidiem", C).toDateTime(), kT0);

    // Nothing pending: only the count is taken again.
    testkit::seeded(conn(), QStringLiteral("UPDATE LopHP SET Dadangky = 0 WHERE MaLHP = ?"), {L});
    // With no request pending the move returns 0 yet still repairs the stored count from 0 to 3.
    EXPECT_EQ(modDangky::CapnhatDangky(L), 0);
    EXPECT_EQ(state(), (State{3, 0, 3, 3}));
}

TEST_P(Registration, MoveChargesAndAllocatesForTheMovedStudentsOnly)
{
    // A was moved before and holds a charge made before the fee changed; the
    // move of B leaves A's enrolment as it stands and gives B his payment.
    row("SinhvienLopHP", {{"MaSV", A}, {"MaLHP", L}, {"Hocphi", 700000}, {"HocphiMiengiam", 0}, {"HocphiPhainop", 700000},
                          {"HocphiDanop", 0}, {"HocphiConlai", 700000}});
    // A's payment is left unallocated. If the move touched A, his HocphiDanop would no longer be 0
    // and his charge would go from 700000 to 900000.
    row("Hocphi", {{"MaSV", A}, {"MaHK", QStringLiteral("241")}, {"MaKT", QStringLiteral("555")}, {"Lan", 1}, {"Sotien", 100000},
                   {"MaUser", QStringLiteral("thuquy")}});
    row("Hocphi", {{"MaSV", B}, {"MaHK", QStringLiteral("241")}, {"MaKT", QStringLiteral("555")}, {"Lan", 1}, {"Sotien", 250000},
                   {"MaUser", QStringLiteral("thuquy")}});
    // The last argument marks A's request as moved already, so only B's is pending.
    request(A, L, kT0, 1);
    request(B, L, kT0);
    EXPECT_EQ(modDangky::CapnhatDangky(L), 1);
    const auto fees = [&](const QString &s) {
        return QStringList{value(QStringLiteral("SELECT Hocphi FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?"), {s, L}).toString(),
                           value(QStringLiteral("SELECT HocphiDanop FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?"), {s, L}).toString()};
    };
    EXPECT_EQ(fees(A), (QStringList{QStringLiteral("700000"), QStringLiteral("0")}));
    // B is charged the current fee, and his whole 250000 is allocated to it.
    EXPECT_EQ(fees(B), (QStringList{QStringLiteral("900000"), QStringLiteral("250000")}));
}

TEST_P(Registration, FailedMoveLeavesEverythingPending)
{
    request(A, L, kT0);
    request(B, L, kT0);
    const int logs = count(QStringLiteral("SELECT count(*) FROM Nhatky"));
    // Marking a request as moved is an update of Dangkyhoc, so the move fails there and any
    // enrolment it has inserted must be undone with it.
    failUpdatesOf(QStringLiteral("Dangkyhoc"));
    EXPECT_THROW(modDangky::CapnhatDangky(L), db::DbError);
    // Dadangky is 0 because the helpers write requests without counting them; a count taken by the
    // failed move would show 2.
    EXPECT_EQ(state(), (State{2, 2, 0, 0}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), logs);
}

CAD_DB_TEST(Registration);

std::ostream &operator<<(std::ostream &os, const Registration::State &s)
{
    return os << "{requests " << s.requests << ", pending " << s.pending << ", enrolments " << s.enrolments
              << ", Dadangky " << s.dadangky << "}";
}

} // namespace
} // namespace sectionstest
