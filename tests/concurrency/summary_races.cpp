// Term summaries opened on several workstations while a grade changes: each
// round one workstation changes the round's student's grade and opens the
// summary, three others open it at the same time. The average stored at the
// end is the one the new grade gives: a summary that read the old grade
// never stores its figure over the newer one.
#include "RaceData.h"

#include "shared/Globals.h"
#include "shared/db/OwnerLock.h"
#include "shared/db/Value.h"
#include "summaries/modTongket.h"
#include "testkit/Race.h"

using namespace racedata;

namespace summaryraces {

const QString kCourse = QStringLiteral("0911");

QString sectionOf()
{
    return kTerm + kUnit + kCourse + QStringLiteral("01");
}

modTongket::Options termSummary()
{
    modTongket::Options o;
    o.kind = modTongket::Kind::Term;
    o.period = kTerm;
    return o;
}

race::Outcome open(const QString &maSV)
{
    return race::attempt([&] { modTongket::load(termSummary(), {kLop}, {maSV}); });
}

// The grade written as the grade engine writes one, under its section's lock,
// then the summary opened on that workstation.
race::Outcome regrade(const QString &maSV)
{
    return race::attempt([&] {
        {
            db::Transaction tx(gConnection);
            db::lockOwners(gConnection, QStringLiteral("SinhvienLopHP"), {sectionOf()});
            gConnection.exec(QStringLiteral("UPDATE SinhvienLopHP SET DHP = 8, DHPBon = 3.5, DHPChu = 'B+' WHERE MaSV = ? AND MaLHP = ?"),
                             {maSV, sectionOf()});
            tx.commit();
        }
        modTongket::load(termSummary(), {kLop}, {maSV});
    });
}

const bool summaryCase = race::registerCase({
    .name = "summary figures",
    .shape = {4, 30},
    .prepare =
        [](const race::Shape &s) {
            institution();
            students(s.rounds);
            course(kCourse, QStringLiteral("Đại số"));
            section(kTerm, kCourse, 1, 1000);
            for (int n = 1; n <= s.rounds; ++n)
                enrol(student(n), sectionOf(), 0);
            gConnection.exec(QStringLiteral("UPDATE SinhvienLopHP SET DHP = 5, DHPBon = 1, DHPChu = 'D' WHERE MaLHP = ?"), {sectionOf()});
        },
    .begin = [](int) { signIn(QStringLiteral("admin")); },
    .act = [](int writer, int round) { return writer == 0 ? regrade(student(round + 1)) : open(student(round + 1)); },
    .check =
        [](int round, const QVector<race::Outcome> &outcomes, race::Tally &t) {
            t.declare(QStringLiteral("stale averages stored"));
            t.declare(QStringLiteral("grades lost"));
            if (!outcomes.at(0).ok)
                return;
            const QString maSV = student(round + 1);
            if (number(QStringLiteral("SELECT COUNT(*) FROM SinhvienLopHP WHERE MaSV = ? AND DHP = 8"), {maSV}) != 1)
                t.add(QStringLiteral("grades lost"));
            const db::Value dtb =
                gConnection.scalar(QStringLiteral("SELECT DTB FROM TongketHK WHERE MaSV = ? AND MaHK = ?"), {maSV, kTerm});
            if (dtb.isNull() || qAbs(dtb.toDouble() - 8.0) > 1e-4)
                t.add(QStringLiteral("stale averages stored"));
        },
    .finish = {},
    .expected = [](const QString &) { return false; },
});

} // namespace summaryraces
