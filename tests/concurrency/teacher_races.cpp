// A teacher deleted while thesis topics are saved naming him: writer 0
// deletes the round's teacher, the others save a topic of a student of their
// own that names him as supervisor, all at once. Either the delete wins and
// every such save is refused, or a save wins and the delete is refused: no
// student is left naming a teacher who is gone, and no save said done is lost.
#include "testkit/SavedRows.h"
#include "RaceData.h"
#include "testkit/Guard.h"

#include "shared/Globals.h"
#include "shared/db/Value.h"
#include "shared/grid/GridSave.h"
#include "shared/modHoso.h"
#include "testkit/Race.h"
#include "teachers/TeacherRecord.h"
#include "theses/modLuanvan.h"

using namespace racedata;

namespace {

QString teacher(int round)
{
    return QStringLiteral("GVR%1").arg(round, 3, 10, QLatin1Char('0'));
}

// The round's teacher, and the students' supervisors cleared.
void setRound(int round)
{
    gConnection.exec(QStringLiteral("UPDATE Sinhvien SET MaGVHD = NULL"));
    put("Giaovien", {{"MaGV", teacher(round)}, {"MaDV", kUnit}, {"Hoten", QStringLiteral("Lê Bình %1").arg(round)}});
}

const bool teacherDeleteCase = race::registerCase({
    .name = "teacher delete and topic saves",
    .shape = {4, 30},
    .prepare =
        [](const race::Shape &s) {
            institution();
            students(s.writers);
            setRound(0);
        },
    .begin = [](int) { signIn(QStringLiteral("admin")); },
    .act =
        [](int writer, int round) {
            return race::attempt([&] {
                if (writer == 0) {
                    // As his record window deletes him, compared as it loaded him.
                    const QString gv = teacher(round);
                    teacherrecord::DeleteRecord(gv, teacherrecord::SnapshotOf(teacherrecord::LoadRecord(gv, false)));
                    return;
                }
                // The topic row as the window loaded it (all empty), its supervisor chosen.
                // The supervisor as the window offered him.
                const persons::Loaded offered = persons::read(gConnection, persons::Kind::Teacher, {teacher(round)});
                const gridsave::Table t =
                    modLuanvan::BangDetai({QStringLiteral("Đề tài luận văn"), QStringLiteral("Lưu dữ liệu"), {}}, offered);
                gridsave::Row r;
                r.key = QStringList{student(writer)};
                r.name = student(writer);
                for (const QString &f : t.fields) {
                    r.loaded << QString();
                    r.values << (f == QLatin1String("MaGVHD") ? teacher(round) : QString());
                }
                r.shown = r.values;
                QVector<gridsave::Row> rows{r};
                testkit::loadPersons(t, rows);
                gridsave::save(t, rows);
            });
        },
    .check =
        [](int round, const QVector<race::Outcome> &outcomes, race::Tally &t) {
            t.declare(QStringLiteral("students naming a deleted teacher"));
            t.declare(QStringLiteral("saves lost"));
            const QString code = teacher(round);
            const bool gone = number(QStringLiteral("SELECT count(*) FROM Giaovien WHERE MaGV = ?"), {code}) == 0;
            if (gone)
                t.add(QStringLiteral("students naming a deleted teacher"),
                      number(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaGVHD = ?"), {code}));
            for (int w = 1; w < outcomes.size(); ++w) {
                const QString now = db::Value(gConnection.scalar(QStringLiteral("SELECT MaGVHD FROM Sinhvien WHERE MaSV = ?"), {student(w)}))
                                        .toString();
                if (outcomes.at(w).ok && now != code)
                    t.add(QStringLiteral("saves lost"));
            }
            t.note(gone ? QStringLiteral("rounds the delete won") : QStringLiteral("rounds a save won"));
            setRound(round + 1);
        },
    .finish = {},
    .expected =
        [](const QString &text) {
            // The record window's delete refuses a teacher a topic saved first names.
            return text.contains(QStringLiteral("vừa bị xóa ở máy khác")) || text.startsWith(QStringLiteral("Không xoá được giáo viên"))
                   || text == QStringLiteral("Không thể xóa vì tồn tại dữ liệu liên quan.");
        },
});

} // namespace
