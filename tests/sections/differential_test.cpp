// The set-based move of a section's pending requests against the move done
// request by request, as the registration rules describe it, on generated data.
#include "gen/Generator.h"
#include "fees/modHocphi.h"
#include "sections/modDangky.h"
#include "shared/db/Recordset.h"
#include "testkit/TestDb.h"

#include <QMap>

namespace {

// Runs the same move twice from the same data, once by the slow reference and once by
// CapnhatDangky, and compares what each leaves behind.
class MoveDifferential : public testkit::DbTest {
protected:
    // Every value the move may write: the section's count, the requests, and
    // every enrolment of the students who asked for the section.
    QMap<QString, QString> snapshot(const QString &maLHP)
    {
        // Keys are "Dadangky", "req " plus the student, and student/section, so a difference is
        // reported with the row it belongs to.
        QMap<QString, QString> out;
        auto &c = conn();
        out.insert(QStringLiteral("Dadangky"), c.scalar(QStringLiteral("SELECT Dadangky FROM LopHP WHERE MaLHP = ?"), {maLHP}).toString());
        c.forEach(QStringLiteral("SELECT MaSV, Capnhat FROM Dangkyhoc WHERE MaLHP = ?"), {maLHP}, [&](const QSqlQuery &q) {
            out.insert(QStringLiteral("req ") + q.value(0).toString(), q.value(1).toString());
        });
        // Enrolments in other sections are read too, because payments are allocated per student
        // and a new charge can shift what was allocated elsewhere.
        c.forEach(QStringLiteral("SELECT E.MaSV, E.MaLHP, E.Thoidiem, E.Dangkymoi, E.ThiL1, E.Hocphi, E.HocphiMiengiam, "
                                 "E.HocphiPhainop, E.HocphiDanop, E.HocphiConlai, E.DHP FROM SinhvienLopHP E "
                                 "WHERE E.MaSV IN (SELECT MaSV FROM Dangkyhoc WHERE MaLHP = ?)"),
                  {maLHP}, [&](const QSqlQuery &q) {
                      QStringList v;
                      // Columns 0 and 1 form the key; 2 to 10, from Thoidiem to DHP, are the
                      // compared values.
                      for (int i = 2; i < 11; ++i)
                          v << db::Value(q.value(i)).toString();
                      out.insert(q.value(0).toString() + QLatin1Char('/') + q.value(1).toString(), v.join(QLatin1Char('|')));
                  });
        return out;
    }

    // The move request by request.
    void referenceMove(const QString &L)
    {
        const testkit::Seeding reference("the move request by request");
        auto &c = conn();
        // The pending requests are read in full before the loop, since the loop itself sets
        // Capnhat to 1 on them.
        const db::Recordset pending =
            c.query(QStringLiteral("SELECT MaSV, Thoidiem FROM Dangkyhoc WHERE MaLHP = ? AND Capnhat = 0 ORDER BY Thoidiem"), {L});
        for (int r = 0; r < pending.rowCount(); ++r) {
            const QString S = pending.at(r, 0).toString();
            // An enrolment that exists is kept and updated below, so its grade survives the move.
            if (c.scalar(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?"), {S, L}).toInt() == 0)
                testkit::seeded(c, QStringLiteral("INSERT INTO SinhvienLopHP (MaSV, MaLHP) VALUES (?, ?)"), {S, L});
            const QString hp = c.scalar(QStringLiteral("SELECT MaHP FROM LopHP WHERE MaLHP = ?"), {L}).toString();
            const int hk = c.scalar(QStringLiteral("SELECT MaHK FROM LopHP WHERE MaLHP = ?"), {L}).toInt();
            bool earlier = false;
            // Only a section of the course in a smaller term number makes this a retake: 231
            // counts against 241, another section in 241 does not. The row just inserted is read
            // as well but has the same term, so it changes nothing.
            c.forEach(QStringLiteral("SELECT B.MaHK FROM SinhvienLopHP A JOIN LopHP B ON B.MaLHP = A.MaLHP WHERE A.MaSV = ? AND B.MaHP = ?"),
                      {S, hp}, [&](const QSqlQuery &q) { earlier = earlier || q.value(0).toInt() < hk; });
            testkit::seeded(c, QStringLiteral("UPDATE SinhvienLopHP SET Thoidiem = ?, Dangkymoi = ?, ThiL1 = 1 WHERE MaSV = ? AND MaLHP = ?"),
                   {pending.at(r, 1).variant(), earlier ? 0 : 1, S, L});
            // The charge comes first, because the allocation spreads the student's payments over
            // the charges that stand at that moment.
            modHocphi::TinhHocphiSV(S, L);
            modHocphi::PhanboHocphiSV(S);
            testkit::seeded(c, QStringLiteral("UPDATE Dangkyhoc SET Capnhat = 1 WHERE MaSV = ? AND MaLHP = ?"), {S, L});
        }
        // The count is taken afresh from all requests, not raised by the number moved, so a wrong
        // starting count is corrected.
        testkit::seeded(c, QStringLiteral("UPDATE LopHP SET Dadangky = (SELECT count(*) FROM Dangkyhoc WHERE MaLHP = ?) WHERE MaLHP = ?"), {L, L});
    }
};

TEST_P(MoveDifferential, SetBasedMoveEqualsTheMoveRequestByRequest)
{
    gen::Options o;
    o.students = 300;
    gen::fill(conn(), o);
    auto &c = conn();
    const QString term = gen::currentTerm();
    // The current term's busiest section: some enrolments dropped (new ones
    // to make), the rest kept with their requests pending again; students of
    // other sections of the same course asking too (retakes and same-term
    // second sections), and the running count off.
    const QString L = c.scalar(QStringLiteral("SELECT A.MaLHP FROM LopHP A JOIN SinhvienLopHP B ON B.MaLHP = A.MaLHP WHERE A.MaHK = ? "
                                              "GROUP BY A.MaLHP ORDER BY count(*) DESC, A.MaLHP LIMIT 1"),
                               {term})
                            .toString();
    // Three characters of term, three of unit, four of course and two of serial. The cut L.mid(6,
    // 4) below relies on it, and an empty result, when the term has no section, stops here.
    ASSERT_EQ(L.size(), 12);
    testkit::seeded(c, QStringLiteral("UPDATE Dangkyhoc SET Capnhat = 0 WHERE MaLHP = ?"), {L});
    // Drops the students whose code ends in 1, 4 or 7, so the move has enrolments to insert as
    // well as enrolments to update.
    testkit::seeded(c, QStringLiteral("DELETE FROM SinhvienLopHP WHERE MaLHP = ? AND substr(MaSV, 12, 1) IN ('1', '4', '7')"), {L});
    // DISTINCT and NOT EXISTS keep it to one request per student, even for someone with several
    // sections of the course or a request here already.
    testkit::seeded(c, QStringLiteral("INSERT INTO Dangkyhoc (MaSV, MaLHP, Thoidiem, Capnhat, MaHK) "
                          "SELECT DISTINCT E.MaSV, ?, CURRENT_TIMESTAMP, 0, ? FROM SinhvienLopHP E JOIN LopHP B ON B.MaLHP = E.MaLHP "
                          "WHERE B.MaHP = ? AND E.MaLHP <> ? AND NOT EXISTS "
                          "(SELECT 1 FROM Dangkyhoc D WHERE D.MaSV = E.MaSV AND D.MaLHP = ?)"),
           {L, term, L.mid(6, 4), L, L});
    testkit::seeded(c, QStringLiteral("UPDATE LopHP SET Dadangky = 3 WHERE MaLHP = ?"), {L});
    const int pending = modDangky::DemDangkyChuaCapnhat(L);
    // Guards against a comparison that passes because there was hardly anything to move.
    ASSERT_GT(pending, 10);

    c.begin();
    referenceMove(L);
    const QMap<QString, QString> expected = snapshot(L);
    // The rollback returns the data to its seeded state, so the second move starts exactly where
    // the reference did.
    c.rollback();

    c.begin();
    EXPECT_EQ(modDangky::CapnhatDangky(L), pending);
    const QMap<QString, QString> actual = snapshot(L);
    c.rollback();

    // Equal sizes, with every expected key matched below, also rule out extra rows in the actual
    // result.
    ASSERT_EQ(actual.size(), expected.size());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(actual.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();
}

CAD_DB_TEST(MoveDifferential);

} // namespace
