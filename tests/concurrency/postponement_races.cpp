// Postponement expiry under several workstations: each round one student's
// postponement is due; one workstation runs the expiry of his section while
// three others save a new deadline for him from a list loaded while it was
// still due. An extension reported saved is never expired or written over,
// and one the expiry went before is refused.
#include "testkit/SavedRows.h"
#include "RaceData.h"

#include "exams/Postponement.h"
#include "shared/Globals.h"
#include "shared/db/Value.h"
#include "shared/grid/GridSave.h"
#include "testkit/Race.h"

#include <QDateTime>

using namespace racedata;

namespace postponementraces {

const QString kCourse = QStringLiteral("0901");
const QDate kDue(2024, 1, 15);

QString sectionOf(int round)
{
    return kTerm + kUnit + kCourse + QStringLiteral("%1").arg(round + 1, 2, 10, QLatin1Char('0'));
}

// The deadline writer w sets.
QDate extended(int writer)
{
    return QDate(2099, 1, writer);
}

// The postponement's fields as the list showed them when it was loaded.
QStringList loadedFields()
{
    using K = gridsave::Kind;
    return {gridsave::shownValue(K::Flag, 1),
            gridsave::shownValue(K::Date, QDateTime(kDue, QTime(0, 0))),
            gridsave::shownValue(K::Text, QStringLiteral("Ốm")),
            gridsave::shownValue(K::Flag, QVariant()),
            gridsave::shownValue(K::Text, QVariant()),
            gridsave::shownValue(K::Flag, 0),
            gridsave::shownValue(K::Flag, 0),
            gridsave::shownValue(K::Flag, 0)};
}

race::Outcome extend(const QString &maSV, const QString &maLHP, int writer)
{
    return race::attempt([&] {
        const gridsave::Table t = exams::postponementsTable(QStringLiteral("Hoãn thi"), QStringLiteral("Lưu"), QString::number(writer));
        gridsave::Row r;
        r.key = QStringList{maSV, maLHP};
        r.name = maSV;
        r.loaded = loadedFields();
        r.values = r.loaded;
        r.values[1] = extended(writer).toString(QStringLiteral("dd/MM/yyyy"));
        r.shown = r.values;
        QVector<gridsave::Row> rows{r};
        testkit::loadPersons(t, rows);
        gridsave::save(t, rows);
    });
}

race::Outcome expire(const QString &maLHP)
{
    return race::attempt([&] {
        exams::expirePostponements(gConnection, {maLHP}, QStringLiteral("Hoãn thi"), QStringLiteral("Xử lý quá hạn"), maLHP);
    });
}

const bool expiryCase = race::registerCase({
    .name = "postponement expiry",
    .shape = {4, 30},
    .prepare =
        [](const race::Shape &s) {
            institution();
            students(s.rounds);
            course(kCourse, QStringLiteral("Giải tích"));
            for (int round = 0; round < s.rounds; ++round) {
                section(kTerm, kCourse, round + 1, 100);
                enrol(student(round + 1), sectionOf(round), 0);
                gConnection.exec(QStringLiteral("UPDATE SinhvienLopHP SET Hoanthi = 1, ThoihanHoanthi = ?, LydoHoanthi = ?, "
                                                "DaThiL1 = 0, DaThiL2 = 0, QuahanHoanthi = 0 WHERE MaLHP = ?"),
                                 {QDateTime(kDue, QTime(0, 0)), QStringLiteral("Ốm"), sectionOf(round)});
            }
        },
    .begin = [](int) { signIn(QStringLiteral("admin")); },
    .act =
        [](int writer, int round) {
            return writer == 0 ? expire(sectionOf(round)) : extend(student(round + 1), sectionOf(round), writer);
        },
    .check =
        [](int round, const QVector<race::Outcome> &outcomes, race::Tally &t) {
            t.declare(QStringLiteral("extensions lost"));
            t.declare(QStringLiteral("stale extensions saved"));
            t.declare(QStringLiteral("rounds with nothing done"));
            const QString maSV = student(round + 1), maLHP = sectionOf(round);
            const bool expired =
                number(QStringLiteral("SELECT COUNT(*) FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ? AND QuahanHoanthi = 1 "
                                      "AND DHPChu = 'F'"),
                       {maSV, maLHP})
                == 1;
            int saved = 0;
            for (int w = 1; w < outcomes.size(); ++w) {
                if (!outcomes.at(w).ok)
                    continue;
                ++saved;
                // The deadline saved is the one stored, and the postponement stands.
                const QDate stored =
                    db::Value(gConnection.scalar(QStringLiteral("SELECT ThoihanHoanthi FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?"),
                                                 {maSV, maLHP}))
                        .toDate();
                if (expired || stored != extended(w))
                    t.add(QStringLiteral("extensions lost"));
            }
            // Every extension was loaded with the same row: one at most may pass.
            if (saved > 1)
                t.add(QStringLiteral("stale extensions saved"), saved - 1);
            if (saved == 0 && !expired)
                t.add(QStringLiteral("rounds with nothing done"));
            t.note(expired ? QStringLiteral("expired") : QStringLiteral("extended"));
        },
    .finish = {},
    .expected = [](const QString &text) { return text.contains(QStringLiteral("ở máy khác")); },
});

} // namespace postponementraces
