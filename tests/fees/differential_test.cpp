// The term-wide recomputation against a plain reference that charges each
// enrolment and spreads each student's payments one query at a time, step by
// step as the engine's rules read, on a generated institution.
#include "fees/Money.h"
#include "fees/modHocphi.h"
#include "gen/Generator.h"
#include "shared/modDocso.h"
#include "shared/Rounding.h"
#include "shared/db/Recordset.h"
#include "shared/modGlobal.h"
#include "testkit/Guard.h"
#include "testkit/TestDb.h"

#include <QMap>
#include <algorithm>
#include <array>
#include <memory>

namespace {

using Row = std::array<qint64, 5>;
using State = QMap<QString, Row>;

qint64 val(const db::Value &v)
{
    return fees::money(v);
}

// One enrolment's charge, as the rule reads.
void refTinhHocphiSV(const QString &maSV, const QString &maLHP)
{
    const testkit::Seeding reference("the rule's own charge");
    const QString term = maLHP.left(3);
    const qint64 fee = rounding::halfEven(LeadingNumber(modGlobal::GetFieldValue("LopHP", "MaLHP", maLHP, "Tonghocphi")));
    // The percentage is narrowed to single precision before it is used, so 33.3 enters the
    // calculation as about 33.2999992. Keeping it in double could change a rounded exemption.
    const float percent =
        float(LeadingNumber(modGlobal::GetFieldValue2("TongketHK", "MaSV", maSV, "MaHK", term, "Miengiam")));
    db::Recordset rs = gConnection.query(QStringLiteral("SELECT HocphiDanop FROM SinhvienLopHP WHERE MaLHP = ? AND MaSV = ?"),
                                         {maLHP, maSV});
    if (rs.isEmpty())
        return;
    const qint64 exemption = fees::percentOf(fee, double(percent));
    const qint64 payable = fee - exemption;
    qint64 held = val(rs.at(0, 0));
    // Held money is capped at what is payable: with fee 1000, exemption 500 and 700 held, 500
    // stays and the remainder is 0. The other 200 counts as unallocated when the student's
    // payments are spread afterwards.
    if (held > payable)
        held = payable;
    gConnection.exec(QStringLiteral("UPDATE SinhvienLopHP SET Hocphi = ?, HocphiMiengiam = ?, HocphiPhainop = ?, "
                                    "HocphiDanop = ?, HocphiConlai = ? WHERE MaLHP = ? AND MaSV = ?"),
                     {fee, exemption, payable, held, payable - held, maLHP, maSV});
}

qint64 walkSum(const QString &sql, const db::Params &p)
{
    // Each value is converted to whole money before it is added, and no rows give 0.
    qint64 total = 0;
    const db::Recordset rs = gConnection.query(sql, p);
    for (int r = 0; r < rs.rowCount(); ++r)
        total += val(rs.at(r, 0));
    return total;
}

// One student's allocation, as the rule reads.
void refPhanboHocphiSV(const QString &maSV)
{
    const testkit::Seeding reference("the rule's own allocation");
    // Only payments under MaKT 555 count towards tuition, but they are taken from all terms, as
    // are the allocations they are compared with.
    const qint64 paid = walkSum(QStringLiteral("SELECT Sotien FROM Hocphi WHERE MaSV = ? AND MaKT = '555'"), {maSV});
    const qint64 allocated =
        walkSum(QStringLiteral("SELECT HocphiDanop FROM SinhvienLopHP WHERE MaSV = ? AND HocphiDanop <> 0"), {maSV});
    // Equal totals end the work, even if the money could be distributed differently among the
    // enrolments.
    if (paid == allocated)
        return;
    const bool give = paid > allocated;
    qint64 rest = give ? paid - allocated : allocated - paid;
    // Giving starts with the oldest term, and taking back uses exactly the reverse order, so the
    // enrolment filled last is emptied first. The position of nulls is spelled out because
    // database engines differ in where they sort them by default.
    const QString sql = give ? QStringLiteral("SELECT B.MaLHP, B.HocphiDanop, B.HocphiConlai FROM LopHP A, SinhvienLopHP B "
                                              "WHERE A.MaLHP = B.MaLHP AND B.MaSV = ? AND B.HocphiConlai > 0 "
                                              "ORDER BY A.MaHK, B.TTHP NULLS FIRST, B.Thoidiem NULLS FIRST, B.MaLHP")
                             : QStringLiteral("SELECT B.MaLHP, B.HocphiDanop, B.HocphiConlai FROM LopHP A, SinhvienLopHP B "
                                              "WHERE A.MaLHP = B.MaLHP AND B.MaSV = ? AND B.HocphiDanop > 0 "
                                              "ORDER BY A.MaHK DESC, B.TTHP DESC NULLS LAST, B.Thoidiem DESC NULLS LAST, "
                                              "B.MaLHP DESC");
    const db::Recordset rs = gConnection.query(sql, {maSV});
    // With 700 to give and remainders of 500 and 400, the first enrolment gets 500 and the second
    // 200, leaving it 200 short. If the rows run out first, the surplus stays unallocated.
    for (int r = 0; r < rs.rowCount() && rest > 0; ++r) {
        const qint64 there = val(rs.at(r, give ? 2 : 1));
        const qint64 amount = std::min(rest, there);
        const qint64 sign = give ? 1 : -1;
        // The amount moves between held and remaining, so their sum stays as the charge left it.
        gConnection.exec(QStringLiteral("UPDATE SinhvienLopHP SET HocphiDanop = ?, HocphiConlai = ? WHERE MaSV = ? AND MaLHP = ?"),
                         {val(rs.at(r, 1)) + sign * amount, val(rs.at(r, 2)) - sign * amount, maSV, rs.at(r, 0).variant()});
        rest -= amount;
    }
}

State snapshot()
{
    State s;
    gConnection.forEach(QStringLiteral("SELECT MaSV, MaLHP, Hocphi, HocphiMiengiam, HocphiPhainop, HocphiDanop, HocphiConlai "
                                       "FROM SinhvienLopHP"),
                        {}, [&](const QSqlQuery &q) {
                            Row r;
                            // Null becomes -1, so a column that was never filled does not compare
                            // equal to a stored zero.
                            for (int i = 0; i < 5; ++i)
                                r[size_t(i)] = q.value(i + 2).isNull() ? -1 : fees::money(db::Value(q.value(i + 2)));
                            s.insert(q.value(0).toString() + QLatin1Char('/') + q.value(1).toString(), r);
                        });
    return s;
}

class Differential : public testkit::DbTest {};

// The reference runs inside a transaction, its result is captured and rolled back, and then the
// real recomputation runs on the same data. Both results are compared enrolment by enrolment.
TEST_P(Differential, TermRecomputationEqualsThePerEnrolmentRules)
{
    gen::Options o;
    o.students = 300;
    gen::fill(conn(), o);
    auto &c = conn();
    const QString term = gen::currentTerm();
    // Stir the data so the run has work: exemptions (some fractional), fees
    // changed, allocations lost or inflated, payments added and removed.
    testkit::seeded(c, QStringLiteral("UPDATE TongketHK SET Miengiam = 33.3 WHERE substr(MaSV, 11, 2) IN ('01', '07')"));
    testkit::seeded(c, QStringLiteral("UPDATE TongketHK SET Miengiam = 100 WHERE substr(MaSV, 11, 2) = '03'"));
    const QStringList students = [&] {
        QStringList s;
        c.forEach(QStringLiteral("SELECT DISTINCT B.MaSV FROM SinhvienLopHP B JOIN LopHP A ON A.MaLHP = B.MaLHP WHERE A.MaHK = ? "
                                 "ORDER BY B.MaSV"),
                  {term}, [&](const QSqlQuery &q) { s << q.value(0).toString(); });
        return s;
    }();
    ASSERT_GT(students.size(), 50);
    // Every fifth student without a row for the term gets one, alternating 50 at index 0, 12.5 at
    // index 5 and 50 at index 10. Existing rows keep their percentage, including those set just
    // above.
    for (int i = 0; i < students.size(); i += 5)
        testkit::seeded(c, QStringLiteral("INSERT INTO TongketHK (MaSV, MaHK, Miengiam) SELECT ?, ?, ? WHERE NOT EXISTS "
                              "(SELECT 1 FROM TongketHK WHERE MaSV = ? AND MaHK = ?)"),
               {students.at(i), term, i % 2 ? 12.5 : 50, students.at(i), term});
    testkit::seeded(c, QStringLiteral("UPDATE LopHP SET Tonghocphi = Tonghocphi + 12345 WHERE MaHK = ? AND substr(MaLHP, 12, 1) = '1'"), {term});
    testkit::seeded(c, QStringLiteral("UPDATE SinhvienLopHP SET HocphiDanop = 0, HocphiConlai = HocphiPhainop WHERE substr(MaSV, 12, 1) = '2'"));
    // Only the held column is raised, so held and remaining no longer add up to payable until the
    // charge is computed again.
    testkit::seeded(c, QStringLiteral("UPDATE SinhvienLopHP SET HocphiDanop = HocphiDanop + 999 WHERE substr(MaSV, 12, 1) = '4'"));
    // Null values here exercise the explicit null placement in the allocation order.
    testkit::seeded(c, QStringLiteral("UPDATE SinhvienLopHP SET TTHP = NULL WHERE substr(MaLHP, 11, 2) = '02'"));
    testkit::seeded(c, QStringLiteral("UPDATE Hocphi SET Sotien = Sotien + 2000000 WHERE substr(MaSV, 12, 1) = '6' AND MaKT = '555'"));
    testkit::seeded(c, QStringLiteral("DELETE FROM Hocphi WHERE substr(MaSV, 12, 1) = '8' AND MaKT = '555' AND Lan = 1"));

    const State before = snapshot();
    QStringList sections;
    c.forEach(QStringLiteral("SELECT MaLHP FROM LopHP WHERE MaHK = ? ORDER BY MaLHP"), {term},
              [&](const QSqlQuery &q) { sections << q.value(0).toString(); });
    c.begin();
    // Every section is charged before any student's payments are spread. Charging can lower held
    // amounts, and the allocation needs the final totals and remainders of all his sections.
    for (const QString &s : std::as_const(sections)) {
        QStringList enrolled;
        c.forEach(QStringLiteral("SELECT MaSV FROM SinhvienLopHP WHERE MaLHP = ?"), {s},
                  [&](const QSqlQuery &q) { enrolled << q.value(0).toString(); });
        for (const QString &sv : std::as_const(enrolled))
            refTinhHocphiSV(sv, s);
    }
    for (const QString &sv : students)
        refPhanboHocphiSV(sv);
    const State expected = snapshot();
    c.rollback();
    // If the rollback had not restored the data, the real run would start from the reference's
    // answer and prove nothing.
    ASSERT_EQ(snapshot(), before);

    modHocphi::CapnhatHocphiHK(term);
    const State got = snapshot();
    int changed = 0;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // A key absent from the result yields a row of zeros, which could match an expected row of
        // zeros; the size comparison after the loop covers that case.
        EXPECT_EQ(got.value(it.key()), it.value()) << it.key().toStdString();
        changed += before.value(it.key()) != it.value();
    }
    EXPECT_EQ(got.size(), expected.size());
    // Guards against an empty comparison in which the stirred data gave neither side anything to
    // change.
    EXPECT_GT(changed, 100);
    // A second run finds nothing to do.
    modHocphi::CapnhatHocphiHK(term);
    EXPECT_EQ(snapshot(), got);

    // A section's allocation after one student's lost his: he alone is read
    // again and held; another of the section, held meanwhile by a second
    // workstation (PostgreSQL), is not waited for.
    QString section;
    QStringList pair;
    c.forEach(QStringLiteral("SELECT B.MaLHP, B.MaSV FROM SinhvienLopHP B JOIN LopHP A ON A.MaLHP = B.MaLHP WHERE A.MaHK = ? "
                             "AND B.HocphiDanop > 0 ORDER BY B.MaLHP, B.MaSV"),
              {term}, [&](const QSqlQuery &q) {
                  // Rows arrive sorted by section, and a new section restarts the pair. For A/s1,
                  // B/s2, B/s3 the result is section B with s2 and s3; later rows are then
                  // ignored, so section and pair stay matched.
                  if (pair.size() == 2)
                      return;
                  if (q.value(0).toString() != section) {
                      section = q.value(0).toString();
                      pair.clear();
                  }
                  pair << q.value(1).toString();
              });
    ASSERT_EQ(pair.size(), 2);
    // His allocations are cleared in every section, not just the chosen one, while his payments
    // stay, so the whole paid sum has to be spread again.
    testkit::seeded(c, QStringLiteral("UPDATE SinhvienLopHP SET HocphiDanop = 0, HocphiConlai = HocphiPhainop WHERE MaSV = ?"), {pair.at(0)});
    const State lost = snapshot();
    c.begin();
    // The run above has already settled everyone else, so applying the reference to this one
    // student gives the complete expected state.
    refPhanboHocphiSV(pair.at(0));
    const State settled = snapshot();
    c.rollback();
    // Ensures that there is money to hand back; otherwise a call that did nothing would pass.
    ASSERT_NE(settled, lost);
    std::unique_ptr<db::Connection> other;
    if (isPostgres()) {
        other = openSecond();
        other->begin();
        // The row lock lasts until the second connection's transaction ends.
        other->forEach(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaSV = ? FOR UPDATE"), {pair.at(1)}, [](const QSqlQuery &) {});
        // That lock is released further down by this same thread, so waiting for it would hang
        // forever. The timeout turns such a wait into an error, which the next check reports.
        c.exec(QStringLiteral("SET lock_timeout = '5s'"));
    }
    EXPECT_NO_THROW(modHocphi::PhanboHocphiLopHP(section));
    if (other) {
        other->rollback();
        // The timeout is a session setting that the rollback on the other connection does not
        // touch, so it is reset here.
        c.exec(QStringLiteral("RESET lock_timeout"));
    }
    EXPECT_EQ(snapshot(), settled);
}

CAD_DB_TEST(Differential);

} // namespace
