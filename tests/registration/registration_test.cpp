// Registration of one student and of a list into a section: each test fails
// in turn with its message, nothing is written before all pass; cancelling.
#include "RegistrationDb.h"
#include "testkit/ShownPerson.h"

#include "registration/modDangkyHP.h"
#include "sections/modDangky.h"
#include "shared/StaleRefusal.h"
#include "shared/grid/GridSave.h"
#include "shared/modGlobal.h"
#include "testkit/Refusal.h"

namespace registrationtest {
namespace {

using modDangkyHP::Cach;

// Runs registrations and cancels against a small set of sections and checks the message, the
// stored requests, the section's counter and the log. S and S2 are two sections of course 0104,
// whose rules depend on other courses; P belongs to 0105, which must run alongside it, and X to
// 0106, used for clashes and cancels. The refusal tests plant several faults at once and repair
// them one by one, so the order of the steps pins the order in which the module reports them.
class Registering : public RegistrationDb {
protected:
    void SetUp() override
    {
        RegistrationDb::SetUp();
        // A fatal failure or skip in the base SetUp only returns from that function, so it must be
        // looked for here before sections are added.
        if (HasFatalFailure() || IsSkipped())
            return;
        S = section(kTerm, QStringLiteral("0104"), 1);
        S2 = section(kTerm, QStringLiteral("0104"), 2);
        P = section(kTerm, QStringLiteral("0105"));
        X = section(kTerm, QStringLiteral("0106"));
    }
    modDangkyHP::Loi registerList(const QStringList &students, Cach cach)
    {
        // Dangky takes the student as a window showed him, not just a code, so each code is first
        // turned into the identity currently stored for it.
        QVector<persons::Identity> shown;
        for (const QString &s : students)
            shown << testkit::shownStudent(s);
        return modDangkyHP::Dangky(shown, S, cach, QDateTime(QDate(2024, 8, 20), QTime(9, 0)), QStringLiteral("Đăng ký học"),
                                   QStringLiteral("Đăng ký"));
    }
    // What the student needs besides his own registration: 0101, 0103 passed, 0105 alongside.
    void readyStudent(int n)
    {
        // a1 and vl are not filled by SetUp; a test has to create those two sections before
        // calling this.
        graded(sv(n), a1, 6.0);
        graded(sv(n), vl, 5.0);
    }
    int logEntries() { return count(QStringLiteral("SELECT count(*) FROM Nhatky")); }

    QString S, S2, P, X;
    // Sections of 0101 and 0103 in earlier terms, in which the tests record the grades that the
    // rules of 0104 look for.
    QString a1, vl;
};

const QString kClash = QStringLiteral("Sinh viên bị trùng lịch.");

TEST_P(Registering, EachTestOfOneStudentFailsInTurn)
{
    a1 = section(QStringLiteral("231"), QStringLiteral("0101"));
    vl = section(QStringLiteral("232"), QStringLiteral("0103"));
    auto &c = conn();
    // Everything wrong at once; each repair uncovers the next test.
    testkit::seeded(c, QStringLiteral("UPDATE LopHP SET LockDK = 1, Soluong = 1 WHERE MaLHP = ?"), {S});
    // Student 1 is already in S, which gives the second refusal. Student 2 stays there after that
    // request is deleted, so with one place the section is still full and the third refusal
    // follows.
    request(sv(1), S);
    request(sv(2), S);
    // X meets S on the same day in the slots below, so this request is what causes the timetable
    // clash.
    request(sv(1), X);
    slot(S, QDate(2024, 9, 9), 2, 2);
    slot(X, QDate(2024, 9, 9), 1, 3);
    // The message expected while the fault stands, and the change that removes it after the check.
    struct Step {
        QString message;
        std::function<void()> repair;
    };
    // Both prerequisite courses are listed as missing, yet the repair grades only A1: one of the
    // two is enough for the next test to be reached.
    const QString noA = QStringLiteral("\r\nToán cao cấp A1 (chưa học)\r\nToán cao cấp A2 (chưa học)");
    const QVector<Step> steps = {
        {modDangkyHP::kDaKhoa, [&] { testkit::seeded(c, QStringLiteral("UPDATE LopHP SET LockDK = 0 WHERE MaLHP = ?"), {S}); }},
        {modDangkyHP::kDaDangkyLHP, [&] { testkit::seeded(c, QStringLiteral("DELETE FROM Dangkyhoc WHERE MaSV = ? AND MaLHP = ?"), {sv(1), S}); }},
        {modDangkyHP::kDuSoluong,
         [&] {
             // This repair also plants the next fault: there are now places, but the student holds
             // a request in the other section of the same course.
             testkit::seeded(c, QStringLiteral("UPDATE LopHP SET Soluong = 40 WHERE MaLHP = ?"), {S});
             request(sv(1), S2);
         }},
        {modDangkyHP::kDaDangkyHP, [&] { testkit::seeded(c, QStringLiteral("DELETE FROM Dangkyhoc WHERE MaSV = ? AND MaLHP = ?"), {sv(1), S2}); }},
        {kClash, [&] { testkit::seeded(c, QStringLiteral("DELETE FROM TKB WHERE MaLHP = ?"), {X}); }},
        {QStringLiteral("Học phần tiên quyết không thỏa mãn:") + noA, [&] { graded(sv(1), a1, 6.0); }},
        {QStringLiteral("Học phần học trước không thỏa mãn:\r\nVật lý đại cương (chưa học)"), [&] { graded(sv(1), vl, 5.0); }},
        {QStringLiteral("Học phần song hành không thỏa mãn:\r\nThực hành lập trình"), [&] { request(sv(1), P); }},
    };
    const int logs = logEntries();
    for (const Step &step : steps) {
        // Taken anew for each step, because some repairs delete or add requests themselves.
        const int before = requests(S);
        const modDangkyHP::Loi loi = registerList({sv(1)}, Cach::MotSV);
        // The clash message goes on with details of the clash, so only its beginning is compared;
        // the other messages must match in full.
        if (step.message == kClash)
            EXPECT_TRUE(loi.text.startsWith(kClash + QStringLiteral("\r\n"))) << loi.text.toStdString();
        else
            EXPECT_EQ(loi.text, step.message);
        EXPECT_EQ(requests(S), before) << "nothing written";
        EXPECT_EQ(logEntries(), logs);
        step.repair();
    }
    const modDangkyHP::Loi ok = registerList({sv(1)}, Cach::MotSV);
    EXPECT_TRUE(ok.ok()) << ok.text.toStdString();
    // Student 2's earlier request and the new one, in the rows as well as in the section's
    // counter.
    EXPECT_EQ(requests(S), 2);
    EXPECT_EQ(dadangky(S), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Dangkyhoc WHERE MaSV = ? AND MaLHP = ? AND Capnhat = 0 AND MaHK = ?"),
                    {sv(1), S, kTerm}),
              1);
    // The newest log entry must name the student by code and full name and the section by course
    // and number.
    EXPECT_EQ(value(QStringLiteral("SELECT Ghichu FROM Nhatky ORDER BY ID DESC LIMIT 1")).toString(),
              QStringLiteral("230001 - Nguyễn Văn An, Lớp 0104-1"));
}

TEST_P(Registering, EachTestOfAListFailsInTurnNamingTheStudent)
{
    a1 = section(QStringLiteral("231"), QStringLiteral("0101"));
    vl = section(QStringLiteral("232"), QStringLiteral("0103"));
    auto &c = conn();
    // Student 2 meets the grade and parallel-course rules from the start, so the refusals over
    // those rules can only come from student 1.
    readyStudent(2);
    request(sv(2), P);
    // Takes one of the two places set below. One taken plus a list of two makes three, so the list
    // is refused even though a place is free.
    request(sv(4), S);
    testkit::seeded(c, QStringLiteral("UPDATE LopHP SET LockDK = 1, Soluong = 2 WHERE MaLHP = ?"), {S});
    // The course only in a specialisation that student 1 lacks.
    testkit::seeded(c, QStringLiteral("UPDATE CTDTLop SET MaCN = 'MA1' WHERE MaHP = '0104'"));
    testkit::seeded(c, QStringLiteral("UPDATE Sinhvien SET MaCNG = 'MA1' WHERE MaSV = ?"), {sv(2)});
    // Student 2's own fault is present from the first step, but it is expected only at the end,
    // once student 1 has nothing left to refuse.
    request(sv(2), S2);
    request(sv(1), X);
    slot(S, QDate(2024, 9, 9), 2, 2);
    slot(X, QDate(2024, 9, 9), 1, 3);
    const QString an = QStringLiteral("Nguyễn Văn An\r\n"), binh = QStringLiteral("Nguyễn Văn Bình\r\n");
    struct Step {
        QString message;
        std::function<void()> repair;
    };
    // After the lock and the places, which concern the section, each message starts with the name
    // of the student who caused it.
    const QVector<Step> steps = {
        {modDangkyHP::kDaKhoa, [&] { testkit::seeded(c, QStringLiteral("UPDATE LopHP SET LockDK = 0 WHERE MaLHP = ?"), {S}); }},
        // One free place for a list of two.
        {modDangkyHP::kDuSoluong, [&] { testkit::seeded(c, QStringLiteral("UPDATE LopHP SET Soluong = 40 WHERE MaLHP = ?"), {S}); }},
        {an + modDangkyHP::kKhongThuocCN, [&] { testkit::seeded(c, QStringLiteral("UPDATE CTDTLop SET MaCN = '000' WHERE MaHP = '0104'")); }},
        {an + kClash, [&] { testkit::seeded(c, QStringLiteral("DELETE FROM TKB WHERE MaLHP = ?"), {X}); }},
        {an + QStringLiteral("Học phần tiên quyết không thỏa mãn:\r\nToán cao cấp A1 (chưa học)\r\nToán cao cấp A2 (chưa học)"),
         [&] { graded(sv(1), a1, 6.0); }},
        {an + QStringLiteral("Học phần học trước không thỏa mãn:\r\nVật lý đại cương (chưa học)"), [&] { graded(sv(1), vl, 5.0); }},
        {an + QStringLiteral("Học phần song hành không thỏa mãn:\r\nThực hành lập trình"), [&] { request(sv(1), P); }},
        {binh + modDangkyHP::kDaDangkyHP, [&] { testkit::seeded(c, QStringLiteral("DELETE FROM Dangkyhoc WHERE MaSV = ? AND MaLHP = ?"), {sv(2), S2}); }},
    };
    for (const Step &step : steps) {
        const modDangkyHP::Loi loi = registerList({sv(1), sv(2)}, Cach::DanhSach);
        if (step.message.endsWith(kClash))
            EXPECT_TRUE(loi.text.startsWith(step.message + QStringLiteral("\r\n"))) << loi.text.toStdString();
        else
            EXPECT_EQ(loi.text, step.message);
        // The one request is student 4's. Student 2 must not be registered while student 1 is
        // refused, nor the other way round.
        EXPECT_EQ(requests(S), 1) << "nothing written";
        step.repair();
    }
    // A student already in the section refuses the whole list.
    request(sv(2), S);
    EXPECT_EQ(registerList({sv(1), sv(2)}, Cach::DanhSach).text, binh + modDangkyHP::kDaDangkyLHP);
    testkit::seeded(c, QStringLiteral("DELETE FROM Dangkyhoc WHERE MaSV = ? AND MaLHP = ?"), {sv(2), S});

    const int logs = logEntries();
    // Student 1 is given twice on purpose. He must be registered and logged once: one request
    // before plus two students makes three, with two new log entries.
    const modDangkyHP::Loi ok = registerList({sv(1), sv(2), sv(1)}, Cach::DanhSach);
    EXPECT_TRUE(ok.ok()) << ok.text.toStdString();
    EXPECT_EQ(requests(S), 3);
    EXPECT_EQ(dadangky(S), 3);
    EXPECT_EQ(logEntries(), logs + 2);
}

TEST_P(Registering, CancelKeepsTheParallelCourseAnotherRegistrationNeeds)
{
    a1 = section(QStringLiteral("231"), QStringLiteral("0101"));
    vl = section(QStringLiteral("232"), QStringLiteral("0103"));
    readyStudent(1);
    // Registered first, because 0104 is refused without its parallel course.
    request(sv(1), P);
    ASSERT_TRUE(registerList({sv(1)}, Cach::MotSV).ok());
    const QString log = QStringLiteral("Đăng ký học"), huy = QStringLiteral("Hủy");
    // 0104 needs 0105 alongside: 0105 cannot go while 0104 stays.
    EXPECT_EQ(modDangkyHP::Huy(testkit::shownStudent(sv(1)), P, log, huy).text,
              modDangkyHP::kViphamSonghanh + QStringLiteral("\r\nLập trình cơ bản"));
    // The refused cancel must leave the request in place, as the message alone would not show
    // that.
    EXPECT_EQ(requests(P), 1);
    // 0104 itself may always go, and then 0105 may too.
    EXPECT_TRUE(modDangkyHP::Huy(testkit::shownStudent(sv(1)), S, log, huy).ok());
    EXPECT_TRUE(modDangkyHP::Huy(testkit::shownStudent(sv(1)), P, log, huy).ok());
    EXPECT_EQ(requests(S), 0);
    EXPECT_EQ(dadangky(P), 0);

    // With 0105 passed earlier, the registration of 0105 is no longer needed.
    request(sv(1), P);
    request(sv(1), S);
    // The grade comes from another section, in term 233. The request in S still stands, so it is
    // the earlier pass alone that lets P be cancelled this time.
    graded(sv(1), section(QStringLiteral("233"), QStringLiteral("0105")), 7.0);
    EXPECT_TRUE(modDangkyHP::Huy(testkit::shownStudent(sv(1)), P, log, huy).ok());
}

TEST_P(Registering, CancelRefusedWhenLockedOrGradedAndTakesTheEnrolmentAlong)
{
    request(sv(1), X);
    // The -1 stores an enrolment without a grade, so there is an enrolment to take along but no
    // grade to block the cancel.
    graded(sv(1), X, -1);
    // An attendance record, which must disappear together with the enrolment.
    row("Diemdanh", {{"MaSV", sv(1)}, {"MaLHP", X}, {"Ngay", QDateTime(QDate(2024, 9, 9), QTime(0, 0))}, {"Buoi", 0}});
    const QString log = QStringLiteral("Đăng ký học"), huy = QStringLiteral("Hủy");
    testkit::seeded(conn(), QStringLiteral("UPDATE LopHP SET LockDK = 1 WHERE MaLHP = ?"), {X});
    EXPECT_EQ(modDangkyHP::Huy(testkit::shownStudent(sv(1)), X, log, huy).text, modDangkyHP::kDaKhoa);
    testkit::seeded(conn(), QStringLiteral("UPDATE LopHP SET LockDK = 0 WHERE MaLHP = ?"), {X});
    // The row holds no marks; its presence in the result table is enough for the section to count
    // as graded for this student.
    row("KetquaLopHP1", {{"MaSV", sv(1)}, {"MaLHP", X}});
    EXPECT_EQ(modDangkyHP::Huy(testkit::shownStudent(sv(1)), X, log, huy).text, modDangkyHP::kDaCoDiem);
    testkit::seeded(conn(), QStringLiteral("DELETE FROM KetquaLopHP1"));
    EXPECT_TRUE(modDangkyHP::Huy(testkit::shownStudent(sv(1)), X, log, huy).ok());
    EXPECT_EQ(requests(X), 0);
    EXPECT_EQ(dadangky(X), 0);
    // The cancel has to clear the enrolment and the attendance as well as the request, or they
    // would be left without a registration.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE MaLHP = ?"), {X}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Diemdanh WHERE MaLHP = ?"), {X}), 0);
}

// Codes are given again at once: a registration, a cancel or a removal from
// a section that a window asks for a student whose code passed to another
// student, or to no one, since it showed him is refused naming him as shown
// (a list's whole request with him), and nothing is written.
TEST_P(Registering, AWriteForAStudentWhoseCodePassedElsewhereIsRefused)
{
    const QString log = QStringLiteral("Đăng ký học"), act = QStringLiteral("Hủy");
    // A code no student holds, where An is parked while his own code is empty or in use by
    // another.
    const QString kAway = QStringLiteral("C23CNT01_999");
    // An empty taker means the code is left without a holder.
    const struct {
        const char *elsewhere;
        QString taker;
    } moves[] = {{"another student took the code", sv(3)}, {"no one holds the code", {}}};
    // Each entry pairs a write with the closing sentence its refusal must carry: nothing saved for
    // registrations, nothing deleted for cancels and removals. The list's entry also contains an
    // unchanged student, who must not be registered either.
    const struct {
        const char *write;
        std::function<void(const persons::Identity &shown)> run;
        QString notDone;
    } writes[] = {
        {"one student's registration",
         [&](const persons::Identity &shown) {
             modDangkyHP::Dangky({shown}, S, Cach::MotSV, QDateTime(QDate(2024, 8, 20), QTime(9, 0)), log, QStringLiteral("Đăng ký"));
         },
         refusal::notSaved()},
        {"a list's registration",
         [&](const persons::Identity &shown) {
             modDangkyHP::Dangky({testkit::shownStudent(sv(2)), shown}, S, Cach::DanhSach, QDateTime(QDate(2024, 8, 20), QTime(9, 0)),
                                 log, QStringLiteral("Đăng ký"));
         },
         refusal::notSaved()},
        {"a cancel", [&](const persons::Identity &shown) { modDangkyHP::Huy(shown, X, log, act); }, QStringLiteral("Chưa xóa dữ liệu nào.")},
        {"a removal from the section's list",
         [&](const persons::Identity &shown) { modDangky::XoaSVLopHP(shown, X, QStringLiteral("DS"), QStringLiteral("Xóa"), shown.code); },
         QStringLiteral("Chưa xóa dữ liệu nào.")},
        {"a removal from a fee list", [&](const persons::Identity &shown) { modGlobal::XoaSVLopHP(shown, X); },
         QStringLiteral("Chưa xóa dữ liệu nào.")},
    };
    // Puts the rows of both tables, the number of log entries and the counter of X into one text,
    // so a single comparison shows whether a write left a trace in them.
    const auto stored = [this] {
        QStringList rows;
        for (const char *t : {"Dangkyhoc", "SinhvienLopHP"}) {
            const db::Recordset rs = conn().query(QStringLiteral("SELECT MaSV, MaLHP FROM %1 ORDER BY MaSV, MaLHP").arg(QLatin1String(t)));
            for (int r = 0; r < rs.rowCount(); ++r)
                rows << QLatin1String(t) + QLatin1Char(' ') + rs.at(r, 0).toString() + QLatin1Char(' ') + rs.at(r, 1).toString();
        }
        return rows.join(QLatin1Char('|')) + QStringLiteral(" log %1 count %2").arg(logEntries()).arg(dadangky(X));
    };
    const auto recode = [this](const QString &from, const QString &to) {
        testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET MaSV = ? WHERE MaSV = ?"), {to, from});
    };
    for (const auto &m : moves) {
        for (const auto &w : writes) {
            // Names the case in a failure message, since all ten combinations run through the same
            // lines.
            SCOPED_TRACE(std::string(m.elsewhere) + ", " + w.write);
            // An and Chi registered and enrolled in X, without grades; the window shows An.
            for (const QString &maSV : {sv(1), sv(3)}) {
                request(maSV, X);
                graded(maSV, X, -1);
            }
            // Must be read before the codes move: this is the outdated picture the window still
            // holds.
            const persons::Identity shown = testkit::shownStudent(sv(1));
            ASSERT_EQ(shown.shown(), QStringLiteral("Nguyễn Văn An (230001)"));
            // An has to leave his code before Chi can take it, or two students would hold the same
            // code.
            recode(sv(1), kAway);
            if (!m.taker.isEmpty())
                recode(m.taker, sv(1));
            // Taken after the codes have moved, so that only what the write does can make a
            // difference.
            const QString before = stored();
            try {
                w.run(shown);
                // Not fatal, so the codes are still put back and the remaining combinations run.
                ADD_FAILURE() << "written for whoever holds the code";
            } catch (const gridsave::Stale &e) {
                // The reload offer is appended here because the check expects a complete refusal,
                // naming An as he was shown and stating what was not done.
                EXPECT_TRUE(testkit::isRefusal(e.text() + QStringLiteral("\r\n") + refusal::reloadOffer(), shown.shown(), w.notDone));
                // Chi may hold the code by now, but the message must not mention her, as the
                // window never showed her.
                EXPECT_FALSE(e.text().contains(QStringLiteral("Chi"))) << e.text().toStdString();
            }
            EXPECT_EQ(stored(), before);
            // Both back as they were.
            if (!m.taker.isEmpty())
                recode(sv(1), m.taker);
            // The reverse of the move: the taker has given the code back first, so it is free for
            // An.
            recode(kAway, sv(1));
            for (const char *t : {"Dangkyhoc", "SinhvienLopHP"})
                testkit::seeded(conn(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
            // The tables were emptied directly, so the stored counters are set back to match
            // before the next combination.
            testkit::seeded(conn(), QStringLiteral("UPDATE LopHP SET Dadangky = 0"));
        }
    }
}

CAD_DB_TEST(Registering);

} // namespace
} // namespace registrationtest
