// A class deleted from the tree while students are added to it: writers 0
// and 1 delete the round's class as the tree shows it, the others add a
// student as the class list adds one, all at once. The Delete and the adds
// take the class's row and then its codes in one order, so none waits for
// another in a circle: either the Delete wins and every add is refused, or
// an add wins and the Delete is refused. No student is left in a class that
// is gone, no add said done is lost or stored twice, and no server text.
#include "RaceData.h"
#include "testkit/Guard.h"

#include "mainwindow/modMain.h"
#include "shared/Globals.h"
#include "students/StudentList.h"
#include "testkit/Race.h"

using namespace racedata;

namespace {

constexpr int kDeleters = 2;

QString classOf(int round)
{
    return QStringLiteral("C24CNT%1").arg(round % 100, 2, 10, QLatin1Char('0'));
}

QString className(int round)
{
    return QStringLiteral("CNTT 2024 lớp %1").arg(round);
}

QString added(int writer)
{
    return QStringLiteral("Mới %1").arg(writer);
}

void putClassOfRound(int round)
{
    put("Lop", {{"MaL", classOf(round)}, {"Tenlop", className(round)}, {"MaGV", QStringLiteral("GV01")},
                {"MaNG", QStringLiteral("CCNT")}});
}

const bool classDeleteCase = race::registerCase({
    .name = "class delete and student adds",
    .shape = {5, 30},
    .prepare =
        [](const race::Shape &) {
            institution();
            putClassOfRound(0);
        },
    .begin = [](int) { signIn(QStringLiteral("admin")); },
    .act =
        [](int writer, int round) {
            return race::attempt([&] {
                const QString maL = classOf(round);
                if (writer < kDeleters) {
                    modMain::XoaLop({maL, className(round), std::nullopt, std::nullopt});
                    return;
                }
                // The list's new row, saved as the list saves it.
                testkit::insideSave(gConnection, {QStringLiteral("Sinhvien")}, [&] {
                    studentlist::InsertNewStudent(maL + QStringLiteral("_001"), maL, 1, {QStringLiteral("Holot"), QStringLiteral("Ten")},
                                                  {QStringLiteral("Lê"), added(writer)});
                });
            });
        },
    .check =
        [](int round, const QVector<race::Outcome> &outcomes, race::Tally &t) {
            t.declare(QStringLiteral("students in a deleted class"));
            t.declare(QStringLiteral("adds lost"));
            t.declare(QStringLiteral("adds doubled"));
            t.declare(QStringLiteral("deletes lost"));
            const QString maL = classOf(round);
            const bool gone = number(QStringLiteral("SELECT count(*) FROM Lop WHERE MaL = ?"), {maL}) == 0;
            if (gone)
                t.add(QStringLiteral("students in a deleted class"), number(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaL = ?"), {maL}));
            for (int w = 0; w < outcomes.size(); ++w) {
                if (!outcomes.at(w).ok)
                    continue;
                if (w < kDeleters) {
                    if (!gone)
                        t.add(QStringLiteral("deletes lost"));
                    continue;
                }
                const qint64 stored =
                    number(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaL = ? AND Ten = ?"), {maL, added(w)});
                if (stored == 0)
                    t.add(QStringLiteral("adds lost"));
                else if (stored > 1)
                    t.add(QStringLiteral("adds doubled"), stored - 1);
            }
            t.note(gone ? QStringLiteral("rounds the delete won") : QStringLiteral("rounds an add won"));
            putClassOfRound(round + 1);
        },
    .finish = {},
    .expected =
        [](const QString &text) {
            // The list's refusal of a class gone, the tree's of a class in use or gone.
            return text.contains(QStringLiteral("vừa bị xóa ở máy khác")) || text == QStringLiteral("Không thể xóa vì còn chứa sinh viên.");
        },
});

} // namespace
