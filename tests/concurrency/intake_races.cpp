// An intake and a major deleted from the tree while classes are added under
// both: writer 0 deletes the round's intake, writer 1 its major (whose Delete
// holds the intakes it is offered under too), the others add a class of that
// intake and major as the class dialog adds one, all at once. No class is
// left under an intake or a major that is gone, no add said done is lost, and
// nobody waits for another in a circle.
#include "RaceData.h"
#include "testkit/Guard.h"

#include "catalogues/modLop.h"
#include "mainwindow/modMain.h"
#include "shared/Globals.h"
#include "testkit/Race.h"

using namespace racedata;

namespace {

// Each round its own intake and major, so one deleted stays deleted.
QString intakeOf(int round)
{
    return QStringLiteral("C%1").arg(30 + round);
}

QString majorCode(int round)
{
    return QStringLiteral("M%1").arg(30 + round);
}

QString majorOf(int round)
{
    return QStringLiteral("C") + majorCode(round);
}

QString prefixOf(int round)
{
    return intakeOf(round) + majorCode(round);
}

QString className(int writer, int round)
{
    return QStringLiteral("Lớp %1 vòng %2").arg(writer).arg(round);
}

void putRound(int round)
{
    put("Khoahoc", {{"MaKH", intakeOf(round)}, {"Khoahoc", QStringLiteral("Khóa ") + intakeOf(round)}});
    put("Nganhhoc", {{"MaNG", majorOf(round)}, {"Tennganh", QStringLiteral("Ngành ") + majorOf(round)}, {"SoHK", 8}});
    put("KhoaNganh", {{"MaKH", intakeOf(round)}, {"MaNG", majorOf(round)}});
}

const bool intakeDeleteCase = race::registerCase({
    .name = "intake and major deletes and class adds",
    .shape = {4, 30},
    .prepare =
        [](const race::Shape &) {
            institution();
            putRound(0);
        },
    .begin = [](int) { signIn(QStringLiteral("admin")); },
    .act =
        [](int writer, int round) {
            return race::attempt([&] {
                // The node as the tree showed it, then its Delete.
                if (writer == 0) {
                    modMain::XoaKhoahoc({intakeOf(round), QStringLiteral("Khóa ") + intakeOf(round), std::nullopt, std::nullopt});
                    return;
                }
                if (writer == 1) {
                    modMain::XoaNganh({majorOf(round), QStringLiteral("Ngành ") + majorOf(round), std::nullopt, std::nullopt});
                    return;
                }
                catalogues::lop::Class c;
                c.ma_L = QStringLiteral("L%1-%2").arg(round).arg(writer);
                c.tenlop = className(writer, round);
                catalogues::lop::Save(c, true, prefixOf(round), {});
            });
        },
    .check =
        [](int round, const QVector<race::Outcome> &outcomes, race::Tally &t) {
            t.declare(QStringLiteral("classes under a deleted intake or major"));
            t.declare(QStringLiteral("adds lost"));
            const bool intakeGone = number(QStringLiteral("SELECT count(*) FROM Khoahoc WHERE MaKH = ?"), {intakeOf(round)}) == 0;
            const bool majorGone = number(QStringLiteral("SELECT count(*) FROM Nganhhoc WHERE MaNG = ?"), {majorOf(round)}) == 0;
            if (intakeGone || majorGone)
                t.add(QStringLiteral("classes under a deleted intake or major"),
                      number(QStringLiteral("SELECT count(*) FROM Lop WHERE substr(MaL, 1, 6) = ?"), {prefixOf(round)}));
            for (int w = 2; w < outcomes.size(); ++w)
                if (outcomes.at(w).ok && number(QStringLiteral("SELECT count(*) FROM Lop WHERE Tenlop = ?"), {className(w, round)}) != 1)
                    t.add(QStringLiteral("adds lost"));
            t.note(intakeGone || majorGone ? QStringLiteral("rounds a delete won") : QStringLiteral("rounds the adds won"));
            putRound(round + 1);
        },
    .finish = {},
    .expected =
        [](const QString &text) {
            // The dialog's refusal of a parent gone, the tree's of a node holding classes.
            return text.contains(QStringLiteral("vừa bị xóa ở máy khác")) || text == QStringLiteral("Không thể xóa vì còn chứa lớp.");
        },
});

} // namespace
