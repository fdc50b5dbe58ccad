// Registration under several workstations: one course taken once by a
// student whatever section each workstation picks, a section never filled
// beyond its places, and requests registered while the section's pending
// requests are being moved all end up enrolled with their tuition.
#include "RaceData.h"
#include "testkit/ShownPerson.h"

#include "fees/modHocphi.h"
#include "registration/modDangkyHP.h"
#include "sections/modDangky.h"
#include "shared/Globals.h"
#include "testkit/Race.h"

#include <QDateTime>

using namespace racedata;

namespace {

const QString kLogWindow = QStringLiteral("Đăng ký học");
const QString kLogAction = QStringLiteral("Đăng ký");

// A refusal comes back as a returned `Loi`, so its text is carried into the outcome unchanged;
// each case's `expected` compares that text to tell a rightful refusal from a failure.
race::Outcome registerOne(const QString &maSV, const QString &maLHP)
{
    const modDangkyHP::Loi loi =
        modDangkyHP::Dangky({testkit::shownStudent(maSV)}, maLHP, modDangkyHP::Cach::MotSV, QDateTime::currentDateTime(), kLogWindow, kLogAction);
    return loi.ok() ? race::Outcome::done() : race::Outcome::refused(loi.text);
}

// Looks for the request row itself, whatever the workstation was told, so a success reported
// without a stored row can be found.
bool registered(const QString &maSV, const QString &maLHP)
{
    return number(QStringLiteral("SELECT count(*) FROM Dangkyhoc WHERE MaSV = ? AND MaLHP = ?"), {maSV, maLHP}) > 0;
}

// Four workstations register one student at the same moment: two into the two
// sections of one course, two into sections of two courses that meet at the
// same hour. Each pair must end with exactly one request.
const QString kA1 = kTerm + kUnit + QStringLiteral("010101"), kA2 = kTerm + kUnit + QStringLiteral("010102");
const QString kB1 = kTerm + kUnit + QStringLiteral("010201"), kC1 = kTerm + kUnit + QStringLiteral("010301");
// Indexed by writer, and `check` reads `outcomes` by the same index, so the order matters: 0 and 1
// share a course, 2 and 3 share an hour. The case needs exactly four writers.
const QString kRulesSections[] = {kA1, kA2, kB1, kC1};

const bool rulesCase = race::registerCase({
    .name = "registration rules",
    .shape = {},
    .prepare =
        [](const race::Shape &s) {
            institution();
            // One student per round: requests from an earlier round can then never be the reason
            // for a refusal in a later one.
            students(s.rounds);
            course(QStringLiteral("0101"), QStringLiteral("Toán cao cấp"));
            course(QStringLiteral("0102"), QStringLiteral("Vật lý"));
            course(QStringLiteral("0103"), QStringLiteral("Hóa học"));
            // With 1000 places, and at most one request per student in each section, the places do
            // not run out within 1000 rounds. `expected` therefore has no entry for a full
            // section.
            section(kTerm, QStringLiteral("0101"), 1, 1000);
            section(kTerm, QStringLiteral("0101"), 2, 1000);
            section(kTerm, QStringLiteral("0102"), 1, 1000);
            section(kTerm, QStringLiteral("0103"), 1, 1000);
            // The two sections of the shared course meet on different days, so only the one-course
            // rule can refuse the second. The other two courses share 9 September with overlapping
            // hours, so only the timetable can refuse there. Neither pair clashes with the other.
            slot(kA1, QDate(2024, 9, 10), 1, 3);
            slot(kA2, QDate(2024, 9, 11), 1, 3);
            slot(kB1, QDate(2024, 9, 9), 1, 3);
            slot(kC1, QDate(2024, 9, 9), 2, 3);
        },
    .begin = [](int) { gMaUser = QStringLiteral("admin"); },
    .act = [](int writer, int round) { return registerOne(student(round + 1), kRulesSections[writer]); },
    .check =
        [](int round, const QVector<race::Outcome> &outcomes, race::Tally &t) {
            t.declare(QStringLiteral("double enrolments"));
            t.declare(QStringLiteral("lost updates"));
            const QString sv = student(round + 1);
            // A workstation told its registration succeeded must find its row. If neither section
            // of its pair has one, the pair check below adds a second "lost updates" for the same
            // loss.
            for (int w = 0; w < 4; ++w)
                if (outcomes.at(w).ok && !registered(sv, kRulesSections[w]))
                    t.add(QStringLiteral("lost updates"));
            // Judged from the rows alone: 2 means both requests got through, 0 that the rivals
            // were both refused or their rows vanished, and 1 is right whichever workstation won.
            for (const auto &pair : {std::pair{kA1, kA2}, std::pair{kB1, kC1}}) {
                const int n = int(registered(sv, pair.first)) + int(registered(sv, pair.second));
                if (n > 1)
                    t.add(QStringLiteral("double enrolments"));
                else if (n == 0)
                    t.add(QStringLiteral("lost updates"));
            }
        },
    .finish = {},
    .expected =
        [](const QString &text) {
            // The clash message is matched by its opening words only, so the text after them may
            // vary.
            return text == modDangkyHP::kDaDangkyHP || text.startsWith(QStringLiteral("Sinh viên bị trùng lịch."));
        },
});

// Four workstations fill one section of half as many places as they ask for.
const QString kFull = kTerm + kUnit + QStringLiteral("010601");

const bool capacityCase = race::registerCase({
    .name = "section capacity",
    .shape = {},
    .prepare =
        [](const race::Shape &s) {
            institution();
            // A student of its own for every attempt. `act` numbers them `round * 4 + writer + 1`,
            // giving 1 to 4 in round 0 and 5 to 8 in round 1, so the 4 there must equal
            // `s.writers`.
            students(s.rounds * s.writers);
            course(QStringLiteral("0106"), QStringLiteral("Triết học"));
            section(kTerm, QStringLiteral("0106"), 1, s.rounds * s.writers / 2);
        },
    .begin = [](int) { gMaUser = QStringLiteral("admin"); },
    .act = [](int writer, int round) { return registerOne(student(round * 4 + writer + 1), kFull); },
    .check = {},
    .finish =
        [](race::Tally &t) {
            // Judged once at the end, because the section fills up across all the rounds.
            const qint64 places = number(QStringLiteral("SELECT Soluong FROM LopHP WHERE MaLHP = ?"), {kFull});
            const qint64 taken = number(QStringLiteral("SELECT count(*) FROM Dangkyhoc WHERE MaLHP = ?"), {kFull});
            // With 20 places, 22 rows add 2 here and 0 to the next figure; 19 rows add 0 here and
            // 1 there. Twice as many students ask as there are places, so a free place means a
            // registration was wrongly refused.
            t.add(QStringLiteral("places taken beyond the section's"), std::max<qint64>(0, taken - places));
            t.add(QStringLiteral("places left free"), std::max<qint64>(0, places - taken));
            // The section keeps its own running count in `Dadangky`, which must agree with the
            // rows actually stored.
            t.add(QStringLiteral("miscounted sections"),
                  number(QStringLiteral("SELECT Dadangky FROM LopHP WHERE MaLHP = ?"), {kFull}) != taken ? 1 : 0);
            t.add(QStringLiteral("lost updates"), std::max<qint64>(0, t.notes().value(QStringLiteral("done")) - taken));
        },
    .expected = [](const QString &text) { return text == modDangkyHP::kDuSoluong; },
});

// One workstation moves the section's pending requests into enrolments every
// round while three register students into it. Every student paid part of
// his tuition before; the move gives it to his new enrolment.
const QString kMoved = kTerm + kUnit + QStringLiteral("010401");
// The earlier payment is smaller than the fee, so all of it fits into the one enrolment and
// `finish` can expect exactly 1000000 there.
constexpr qint64 kFee = 3000000, kPaidBefore = 1000000;

const bool moveCase = race::registerCase({
    .name = "request move",
    .shape = {},
    .prepare =
        [](const race::Shape &s) {
            institution();
            // Writer 0 only moves requests, so it needs no students. With four writers, round 0
            // uses students 1 to 3 and round 1 uses 4 to 6.
            students(s.rounds * (s.writers - 1));
            course(QStringLiteral("0104"), QStringLiteral("Lập trình"));
            section(kTerm, QStringLiteral("0104"), 1, 1000, kFee);
            for (int n = 1; n <= s.rounds * (s.writers - 1); ++n)
                pay(student(n), kTerm, 1, kPaidBefore, n, QStringLiteral("admin"));
        },
    .begin = [](int) { gMaUser = QStringLiteral("admin"); },
    .act =
        [](int writer, int round) {
            if (writer == 0)
                return race::attempt([] { modDangky::CapnhatDangky(kMoved); });
            return registerOne(student(round * 3 + writer), kMoved);
        },
    .check =
        [](int, const QVector<race::Outcome> &outcomes, race::Tally &t) {
            // Starts at 1 to leave out the mover, whose success stores no request of its own.
            for (int w = 1; w < outcomes.size(); ++w)
                if (outcomes.at(w).ok)
                    t.note(QStringLiteral("registered"));
        },
    .finish =
        [](race::Tally &t) {
            // Marked moved, never enrolled: no later move would take them.
            t.add(QStringLiteral("unenrolled moves"),
                  number(QStringLiteral("SELECT count(*) FROM Dangkyhoc D WHERE D.MaLHP = ? AND D.Capnhat = 1 AND NOT EXISTS "
                                        "(SELECT 1 FROM SinhvienLopHP E WHERE E.MaSV = D.MaSV AND E.MaLHP = D.MaLHP)"),
                         {kMoved}));
            // Counts pending and moved requests alike, and is taken before the last move; the
            // `Dadangky` comparison at the end uses it again.
            const qint64 requests = number(QStringLiteral("SELECT count(*) FROM Dangkyhoc WHERE MaLHP = ?"), {kMoved});
            t.add(QStringLiteral("lost updates"), std::max<qint64>(0, t.notes().value(QStringLiteral("registered")) - requests));
            // What the last move left pending, the next one moves.
            modDangky::CapnhatDangky(kMoved);
            // Must follow the last move, since requests still pending before it are no fault. A
            // request marked moved but never enrolled is counted here as well as under "unenrolled
            // moves".
            t.add(QStringLiteral("requests left behind"),
                  number(QStringLiteral("SELECT count(*) FROM Dangkyhoc D WHERE D.MaLHP = ? AND NOT EXISTS "
                                        "(SELECT 1 FROM SinhvienLopHP E WHERE E.MaSV = D.MaSV AND E.MaLHP = D.MaLHP)"),
                         {kMoved}));
            // The NULL test is needed because in SQL `NULL <> ?` is not true, so an enrolment
            // without any fee would otherwise go uncounted.
            t.add(QStringLiteral("uncharged enrolments"),
                  number(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE MaLHP = ? AND "
                                        "(HocphiPhainop IS NULL OR HocphiPhainop <> ?)"),
                         {kMoved, kFee}));
            t.add(QStringLiteral("unallocated tuition"),
                  number(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE MaLHP = ? AND "
                                        "(HocphiDanop IS NULL OR HocphiDanop <> ?)"),
                         {kMoved, kPaidBefore}));
            t.add(QStringLiteral("miscounted sections"),
                  number(QStringLiteral("SELECT Dadangky FROM LopHP WHERE MaLHP = ?"), {kMoved}) != requests ? 1 : 0);
        },
    .expected = {},
});

} // namespace
