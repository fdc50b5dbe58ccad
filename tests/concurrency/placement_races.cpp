// One exam room of a course under four workstations whose lists all showed
// it as "P" with no candidates: each round one deletes it, one renames it,
// and two place the section's candidates into it and into a room of their
// own, one renaming it as it places. Every action compares the room with
// the name it showed: of those that change it one is done, a room that
// takes candidates is not deleted, nobody is placed twice or into a room
// that is gone, and no room takes more than its share.
#include "RaceData.h"

#include "exams/Placement.h"
#include "shared/Globals.h"
#include "shared/grid/GridSave.h"
#include "testkit/Race.h"
#include "testkit/SavedRows.h"

using namespace racedata;

namespace placementraces {

const QString kCourse = QStringLiteral("0913");
constexpr int kCandidates = 6;
constexpr int kShare = kCandidates / 2;

QString sectionOf(int round)
{
    return kTerm + kUnit + kCourse + QStringLiteral("%1").arg(round + 1, 2, 10, QLatin1Char('0'));
}

QString roomOf(int round)
{
    return kTerm + kCourse + QStringLiteral("%1").arg(round + 1, 2, 10, QLatin1Char('0'));
}

// The round's candidates: students numbered on from the earlier rounds'.
QString candidate(int round, int i)
{
    return student(round * kCandidates + i + 1);
}

// The round's room as every list showed it.
gridsave::Row shownRoom(int round)
{
    return testkit::changedRow({roomOf(round)}, {QStringLiteral("P")}, {QStringLiteral("P")}, QStringLiteral("P"));
}

race::Outcome act(int writer, int round)
{
    return race::attempt([&] {
        if (writer == 0) {
            const gridsave::Table t = exams::roomDeleteTable(1);
            gridsave::erase(t, {shownRoom(round)});
        } else if (writer == 1) {
            const gridsave::Table t = exams::roomNamesTable(1);
            gridsave::Row r = shownRoom(round);
            r.values = r.shown = QStringList{QStringLiteral("P-1")};
            QVector<gridsave::Row> rows{r};
            gridsave::save(t, rows);
        } else {
            const QString name = writer == 2 ? QStringLiteral("P-2") : QStringLiteral("P");
            QVector<exams::RoomPlan> rooms{{roomOf(round), name, kShare, QStringLiteral("P")},
                                           {{}, QStringLiteral("N-%1").arg(writer), kCandidates - kShare, {}}};
            QVector<exams::PlacementCandidate> candidates;
            for (int i = 0; i < kCandidates; ++i)
                candidates.append({candidate(round, i), sectionOf(round), false});
            exams::place(gConnection, 1, kTerm, kCourse, rooms, candidates, QStringLiteral("w"), QStringLiteral("Lưu"), QString());
        }
    });
}

const bool placementCase = race::registerCase({
    .name = "exam placement",
    .shape = {4, 20},
    .prepare =
        [](const race::Shape &s) {
            institution();
            students(s.rounds * kCandidates);
            course(kCourse, QStringLiteral("Xác suất"));
            put("Rights", {{"MaUser", QStringLiteral("admin")}, {"MaND", QStringLiteral("QL_PT_TCT")}, {"Ok", 1}});
            for (int round = 0; round < s.rounds; ++round) {
                section(kTerm, kCourse, round + 1, 100);
                put("Phongthi1", {{"MaPT1", roomOf(round)}, {"Phongthi", QStringLiteral("P")}});
                for (int i = 0; i < kCandidates; ++i) {
                    enrol(candidate(round, i), sectionOf(round), 0);
                    gConnection.exec(QStringLiteral("UPDATE SinhvienLopHP SET ThiL1 = 1 WHERE MaSV = ? AND MaLHP = ?"),
                                     {candidate(round, i), sectionOf(round)});
                }
            }
        },
    .begin = [](int) { signIn(QStringLiteral("admin")); },
    .act = act,
    .check =
        [](int round, const QVector<race::Outcome> &outcomes, race::Tally &t) {
            t.declare(QStringLiteral("more than one change of the room done"));
            t.declare(QStringLiteral("a room deleted and placed into"));
            t.declare(QStringLiteral("candidates in a room that is gone"));
            t.declare(QStringLiteral("candidates lost"));
            t.declare(QStringLiteral("seats doubled"));
            t.declare(QStringLiteral("rooms over their share"));
            t.declare(QStringLiteral("name not the one written"));
            // The delete, the rename and the renaming placement.
            if (int(outcomes.at(0).ok) + int(outcomes.at(1).ok) + int(outcomes.at(2).ok) > 1)
                t.add(QStringLiteral("more than one change of the room done"));
            if (outcomes.at(0).ok && outcomes.at(3).ok)
                t.add(QStringLiteral("a room deleted and placed into"));
            const QString section = sectionOf(round);
            t.add(QStringLiteral("candidates in a room that is gone"),
                  number(QStringLiteral("SELECT COUNT(*) FROM SinhvienLopHP A WHERE MaLHP = ? AND MaPT1 IS NOT NULL AND NOT EXISTS "
                                        "(SELECT 1 FROM Phongthi1 B WHERE B.MaPT1 = A.MaPT1)"),
                         {section}));
            const bool placedBySomeone = outcomes.at(2).ok || outcomes.at(3).ok;
            const qint64 placed = number(QStringLiteral("SELECT COUNT(*) FROM SinhvienLopHP WHERE MaLHP = ? AND MaPT1 IS NOT NULL"), {section});
            if (placed != (placedBySomeone ? kCandidates : 0))
                t.add(QStringLiteral("candidates lost"));
            t.add(QStringLiteral("seats doubled"),
                  number(QStringLiteral("SELECT COUNT(*) FROM (SELECT MaPT1, TTPT1 FROM SinhvienLopHP WHERE MaLHP = ? AND MaPT1 IS NOT NULL "
                                        "GROUP BY MaPT1, TTPT1 HAVING COUNT(*) > 1) D"),
                         {section}));
            t.add(QStringLiteral("rooms over their share"),
                  number(QStringLiteral("SELECT COUNT(*) FROM (SELECT MaPT1 FROM SinhvienLopHP WHERE MaLHP = ? AND MaPT1 IS NOT NULL "
                                        "GROUP BY MaPT1 HAVING COUNT(*) > ?) D"),
                         {section, kShare}));
            // The room as the one action done left it.
            const QString name = gConnection.scalar(QStringLiteral("SELECT Phongthi FROM Phongthi1 WHERE MaPT1 = ?"), {roomOf(round)}).toString();
            QString want = QStringLiteral("P");
            if (outcomes.at(0).ok)
                want.clear();
            for (int w = 1; w < 3; ++w)
                if (outcomes.at(w).ok)
                    want = QStringLiteral("P-%1").arg(w);
            if (name != want)
                t.add(QStringLiteral("name not the one written"));
        },
    .finish = {},
    .expected =
        [](const QString &text) {
            return text.contains(QStringLiteral("vừa được sửa hoặc xóa ở máy khác")) || text == QStringLiteral("Không thể xóa vì tồn tại sinh viên.");
        },
});

} // namespace placementraces

// A room of another course holding three candidates with no seats (placed
// before seats were kept) under four workstations: two lists of the room,
// loaded before either acts, save its seat order 1 to 3; two organisation
// windows place three candidates of another section into it. Whatever the
// order, no seat is held twice, nobody leaves the room or is placed twice,
// and one seat order at most is done.
namespace seatraces {

const QString kCourse = QStringLiteral("0914");
constexpr int kEach = 3;

QString sectionOf(int round, int which)
{
    return kTerm + kUnit + kCourse + QStringLiteral("%1").arg(2 * round + which + 1, 2, 10, QLatin1Char('0'));
}

QString roomOf(int round)
{
    return kTerm + kCourse + QStringLiteral("%1").arg(round + 1, 2, 10, QLatin1Char('0'));
}

// Section 0's candidates sit in the room; section 1's wait.
QString candidate(int round, int which, int i)
{
    return student(round * 2 * kEach + which * kEach + i + 1);
}

race::Outcome act(int writer, int round)
{
    return race::attempt([&] {
        if (writer < 2) {
            QVector<gridsave::Row> rows;
            for (int i = 0; i < kEach; ++i)
                rows << testkit::changedRow({candidate(round, 0, i), sectionOf(round, 0)}, {roomOf(round), QString()},
                                            {roomOf(round), QString::number(i + 1)});
            const gridsave::Table seats = exams::seatOrderTable(1);
            testkit::loadPersons(seats, rows);
            gridsave::save(seats, rows);
        } else {
            QVector<exams::RoomPlan> rooms{{roomOf(round), QStringLiteral("P"), kEach, QStringLiteral("P")}};
            QVector<exams::PlacementCandidate> candidates;
            for (int i = 0; i < kEach; ++i)
                candidates.append({candidate(round, 1, i), sectionOf(round, 1), false});
            exams::place(gConnection, 1, kTerm, kCourse, rooms, candidates, QStringLiteral("w"), QStringLiteral("Lưu"), QString());
        }
    });
}

const bool seatCase = race::registerCase({
    .name = "exam seats",
    .shape = {4, 20},
    .prepare =
        [](const race::Shape &s) {
            institution();
            students(s.rounds * 2 * kEach);
            course(kCourse, QStringLiteral("Thống kê"));
            put("Rights", {{"MaUser", QStringLiteral("admin")}, {"MaND", QStringLiteral("QL_PT_HCDS")}, {"Ok", 1}});
            for (int round = 0; round < s.rounds; ++round) {
                put("Phongthi1", {{"MaPT1", roomOf(round)}, {"Phongthi", QStringLiteral("P")}});
                for (int which = 0; which < 2; ++which) {
                    section(kTerm, kCourse, 2 * round + which + 1, 100);
                    for (int i = 0; i < kEach; ++i) {
                        enrol(candidate(round, which, i), sectionOf(round, which), 0);
                        gConnection.exec(QStringLiteral("UPDATE SinhvienLopHP SET ThiL1 = 1, MaPT1 = ? WHERE MaSV = ? AND MaLHP = ?"),
                                         {which == 0 ? QVariant(roomOf(round)) : QVariant(), candidate(round, which, i), sectionOf(round, which)});
                    }
                }
            }
        },
    .begin = [](int) { signIn(QStringLiteral("admin")); },
    .act = act,
    .check =
        [](int round, const QVector<race::Outcome> &outcomes, race::Tally &t) {
            t.declare(QStringLiteral("seats doubled"));
            t.declare(QStringLiteral("candidates lost or not placed"));
            t.declare(QStringLiteral("both seat orders done"));
            t.declare(QStringLiteral("a seat order done and not stored"));
            const QString room = roomOf(round);
            t.add(QStringLiteral("seats doubled"),
                  number(QStringLiteral("SELECT COUNT(*) FROM (SELECT TTPT1 FROM SinhvienLopHP WHERE MaPT1 = ? AND TTPT1 IS NOT NULL "
                                        "GROUP BY TTPT1 HAVING COUNT(*) > 1) D"),
                         {room}));
            if (number(QStringLiteral("SELECT COUNT(*) FROM SinhvienLopHP WHERE MaPT1 = ?"), {room}) != 2 * kEach)
                t.add(QStringLiteral("candidates lost or not placed"));
            if (outcomes.at(0).ok && outcomes.at(1).ok)
                t.add(QStringLiteral("both seat orders done"));
            if ((outcomes.at(0).ok || outcomes.at(1).ok) &&
                number(QStringLiteral("SELECT COUNT(*) FROM SinhvienLopHP WHERE MaLHP = ? AND TTPT1 BETWEEN 1 AND ?"),
                       {sectionOf(round, 0), kEach}) != kEach)
                t.add(QStringLiteral("a seat order done and not stored"));
        },
    .finish = {},
    .expected = [](const QString &text) { return text.contains(QStringLiteral("vừa được sửa ở máy khác hoặc cửa sổ khác")); },
});

} // namespace seatraces
