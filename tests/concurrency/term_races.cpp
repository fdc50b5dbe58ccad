// A term deleted while sections are saved in it: writer 0 deletes the
// round's term as the term page deletes it, the others save a new section in
// it as the section dialog saves one, all at once. Either the delete wins and
// every save is refused, or a save wins and the delete is refused: no section
// is left in a term that is gone, and no save said done is lost.
#include "RaceData.h"
#include "testkit/Guard.h"

#include "catalogues/modHockyDS.h"
#include "sections/modLopHP.h"
#include "shared/Globals.h"
#include "testkit/Race.h"

#include <QDateTime>

using namespace racedata;

namespace {

const QString kCourse = QStringLiteral("0101");

// Each round its own school year, so a term deleted stays deleted.
QString yearOf(int round)
{
    return QString::number(30 + round);
}

QString termOf(int round)
{
    return yearOf(round) + QStringLiteral("1");
}

QString sectionName(int writer, int round)
{
    return QStringLiteral("Lớp %1 vòng %2").arg(writer).arg(round);
}

void putTermOfRound(int round)
{
    const QDate start(2030 + round, 9, 2); // a Monday or not: the page's checks are not raced
    put("Hocky", {{"MaHK", termOf(round)},
                  {"Hocky", QStringLiteral("Học kỳ 1")},
                  {"Ngaybatdau", QDateTime(start, QTime(0, 0))},
                  {"Ngayketthuc", QDateTime(start.addDays(7 * 15 - 1), QTime(0, 0))},
                  {"Sotuan", 15}});
}

const bool termDeleteCase = race::registerCase({
    .name = "term delete and section saves",
    .shape = {4, 30},
    .prepare =
        [](const race::Shape &) {
            institution();
            course(kCourse, QStringLiteral("Lập trình"));
            putTermOfRound(0);
        },
    .begin = [](int) { signIn(QStringLiteral("admin")); },
    .act =
        [](int writer, int round) {
            return race::attempt([&] {
                if (writer == 0) {
                    // The term's row as the page loaded it, then its Delete.
                    const QString year = yearOf(round);
                    const catalogues::hocky::Row shown = catalogues::hocky::Load(QStringLiteral("C"), year).value(0);
                    gridsave::Row r;
                    r.key = QStringList{QStringLiteral("1")};
                    r.name = QStringLiteral("Học kỳ 1");
                    r.loaded = QStringList{shown.start, shown.end, shown.weeks};
                    r.values = r.loaded;
                    r.shown = r.loaded;
                    gridsave::erase(catalogues::hocky::deleteTable(QStringLiteral("C"), year, year, QStringLiteral("C")), {r});
                    return;
                }
                // A new section of the term the dialog offered, stored as it loaded.
                modLopHP::LopHPInput in;
                in.maHK = termOf(round);
                in.termStored = true;
                in.tenlop = sectionName(writer, round);
                in.maHP = kCourse;
                in.maGV = QStringLiteral("GV01");
                in.teacher = persons::find(persons::read(gConnection, persons::Kind::Teacher, {in.maGV}), in.maGV);
                in.soTC = 3;
                in.tongsotiet = 45;
                in.soluong = 40;
                modLopHP::LuuLopHP(in, modLopHP::LoadedLopHP{}, QStringLiteral("Lớp học phần"), QStringLiteral("Lưu"));
            });
        },
    .check =
        [](int round, const QVector<race::Outcome> &outcomes, race::Tally &t) {
            t.declare(QStringLiteral("sections in a deleted term"));
            t.declare(QStringLiteral("saves lost"));
            const QString term = termOf(round);
            const bool gone = number(QStringLiteral("SELECT count(*) FROM Hocky WHERE MaHK = ?"), {term}) == 0;
            if (gone)
                t.add(QStringLiteral("sections in a deleted term"),
                      number(QStringLiteral("SELECT count(*) FROM LopHP WHERE MaHK = ?"), {term}));
            for (int w = 1; w < outcomes.size(); ++w)
                if (outcomes.at(w).ok
                    && number(QStringLiteral("SELECT count(*) FROM LopHP WHERE MaHK = ? AND Tenlop = ?"), {term, sectionName(w, round)}) != 1)
                    t.add(QStringLiteral("saves lost"));
            t.note(gone ? QStringLiteral("rounds the delete won") : QStringLiteral("rounds a save won"));
            putTermOfRound(round + 1);
        },
    .finish = {},
    .expected =
        [](const QString &text) {
            // The dialog's refusal of a term gone, the page's of a term in use.
            return text.contains(QStringLiteral("vừa bị xóa ở máy khác")) || text == QStringLiteral("Học kỳ đã có dữ liệu, không thể xóa.");
        },
});

} // namespace
