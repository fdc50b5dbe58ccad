// Grid saves of stale windows: four workstations loaded the same row before
// any of them saves, then each changes it and saves at the same moment. One
// save wins, the others are refused with the window's message, and the row
// holds the winner's value. Rounds alternate between a thesis topic (a column
// of the student row) and a term summary note (a row made by the first note).
#include "testkit/SavedRows.h"
#include "RaceData.h"

#include "shared/Globals.h"
#include "shared/db/Value.h"
#include "shared/grid/GridSave.h"
#include "summaries/modTongket.h"
#include "testkit/Race.h"
#include "theses/modLuanvan.h"

using namespace racedata;

namespace {

bool topicRound(int round)
{
    return round % 2 == 0;
}

// What every window loaded in the round: the test process sets it before the round.
QString baseline(int round)
{
    return QStringLiteral("Gốc %1").arg(round);
}

QString written(int writer, int round)
{
    return QStringLiteral("Máy %1 lần %2").arg(writer).arg(round);
}

QString stored(int round)
{
    const db::Value v = topicRound(round)
                            ? gConnection.scalar(QStringLiteral("SELECT TenDetai FROM Sinhvien WHERE MaSV = ?"), {student(1)})
                            : gConnection.scalar(QStringLiteral("SELECT Ghichu FROM TongketHK WHERE MaSV = ? AND MaHK = ?"), {student(1), kTerm});
    return v.toString();
}

void setBaseline(int round)
{
    if (topicRound(round))
        gConnection.exec(QStringLiteral("UPDATE Sinhvien SET TenDetai = ? WHERE MaSV = ?"), {baseline(round), student(1)});
    else
        gConnection.exec(QStringLiteral("UPDATE TongketHK SET Ghichu = ? WHERE MaSV = ? AND MaHK = ?"), {baseline(round), student(1), kTerm});
}

gridsave::Table tableOf(int round)
{
    if (topicRound(round))
        return modLuanvan::BangDetai({QStringLiteral("Đề tài luận văn"), QStringLiteral("Lưu dữ liệu"), {}}, {});
    return modTongket::notesTable(modTongket::Kind::Term, kTerm, QStringLiteral("Tổng kết học kỳ"), QStringLiteral("Lưu dữ liệu"), {});
}

// The row as a window loaded it before the round, changed by this writer.
gridsave::Row rowOf(const gridsave::Table &t, int writer, int round)
{
    gridsave::Row r;
    r.key = QStringList{student(1)};
    r.name = QStringLiteral("Nguyễn Văn An 1");
    for (const QString &f : t.fields) {
        const bool edited = f == (topicRound(round) ? QStringLiteral("TenDetai") : QStringLiteral("Ghichu"));
        const QString loaded = edited ? baseline(round) : QString();
        r.loaded << loaded;
        r.values << (edited ? written(writer, round) : loaded);
        r.shown << r.values.last();
    }
    return r;
}

const bool staleRowCase = race::registerCase({
    .name = "stale grid saves",
    .shape = {4, 40},
    .prepare =
        [](const race::Shape &) {
            institution();
            students(1);
            put("TongketHK", {{"MaSV", student(1)}, {"MaHK", kTerm}});
            put("Rights", {{"MaUser", QStringLiteral("admin")}, {"MaND", QLatin1String(modTongket::spec(modTongket::Kind::Term).right)},
                           {"Ok", 1}});
            setBaseline(0);
        },
    .begin = [](int) { signIn(QStringLiteral("admin")); },
    .act =
        [](int writer, int round) {
            return race::attempt([&] {
                const gridsave::Table t = tableOf(round);
                QVector<gridsave::Row> rows{rowOf(t, writer, round)};
                testkit::loadPersons(t, rows);
                gridsave::save(t, rows);
            });
        },
    .check =
        [](int round, const QVector<race::Outcome> &outcomes, race::Tally &t) {
            t.declare(QStringLiteral("saves lost"));
            t.declare(QStringLiteral("stale rows written"));
            t.declare(QStringLiteral("rounds without a save"));
            const QString now = stored(round);
            int saved = 0;
            for (int w = 0; w < outcomes.size(); ++w) {
                if (!outcomes.at(w).ok)
                    continue;
                ++saved;
                // A save that said it was done and whose value is not there was lost.
                if (now != written(w, round))
                    t.add(QStringLiteral("saves lost"));
            }
            // All loaded the same row: a second success wrote over the first from a stale copy.
            if (saved > 1)
                t.add(QStringLiteral("stale rows written"), saved - 1);
            if (saved == 0)
                t.add(QStringLiteral("rounds without a save"));
            setBaseline(round + 1);
        },
    .finish = {},
    .expected = [](const QString &text) { return text.contains(QStringLiteral("vừa được sửa hoặc xóa ở máy khác")); },
});

} // namespace
