// The rule checks on records read once against the checks done query by
// query as the curriculum rules describe them, for every course of every
// student of a generated course year, in the running term.
#include "curriculum/RuleChecks.h"
#include "gen/Generator.h"
#include "grades/modDiem.h"
#include "shared/db/Recordset.h"
#include "shared/modGlobal.h"
#include "testkit/Guard.h"
#include "testkit/TestDb.h"

namespace {

// Works out each rule with its own queries on every call and keeps nothing between calls, so it
// shares no loaded records with the checks it is compared to. rule() and electiveOpen() give the
// expected answers, and both rest on grade(), where an empty text means that there is no result.
class RuleDifferential : public testkit::DbTest {
protected:
    db::Connection &c() { return conn(); }

    QString spec(const QString &maSV)
    {
        return db::Value(c().scalar(QStringLiteral("SELECT MaCNG FROM Sinhvien WHERE MaSV = ?"), {maSV})).toString();
    }
    // The best grade up to a term: the best graded section, else a recognised result.
    QString grade(const QString &maSV, const QString &maHP, const QString &maHK)
    {
        // Terms are compared as text, which follows time for codes such as 231 and 241. A weaker
        // retake does not lower the result: 7 followed by 5 still gives 7.
        const db::Value best = c().scalar(QStringLiteral("SELECT A.DHP FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                                         "WHERE A.MaSV = ? AND B.MaHP = ? AND B.MaHK <= ? AND A.DHP IS NOT NULL "
                                                         "ORDER BY A.DHP DESC LIMIT 1"),
                                          {maSV, maHP, maHK});
        if (!best.isNull())
            return modDiem::gradeText(float(best.toDouble()));
        // This is reached only when no section up to the term has a grade, so a graded section
        // always goes before a recognised result. Loai 1 gives "M" whatever its grade, and another
        // kind without a grade counts as no result.
        const db::Recordset k = c().query(QStringLiteral("SELECT Loai, DHP FROM Ketqua WHERE MaSV = ? AND MaHP = ? AND Loai <> 0 "
                                                         "AND MaHK <= ?"),
                                          {maSV, maHP, maHK});
        if (k.isEmpty())
            return {};
        if (k.at(0, 0).toInt() == 1)
            return QStringLiteral("M");
        return k.at(0, 1).isNull() ? QString() : modDiem::gradeText(float(k.at(0, 1).toDouble()));
    }
    bool registeredUpTo(const QString &maSV, const QString &maHP, const QString &maHK)
    {
        return c().scalar(QStringLiteral("SELECT count(*) FROM Dangkyhoc A, LopHP B WHERE A.MaLHP = B.MaLHP AND A.MaSV = ? "
                                         "AND B.MaHP = ? AND B.MaHK <= ?"),
                          {maSV, maHP, maHK})
                   .toInt() > 0;
    }
    // One rule, kind 0 prerequisite, 1 taken-before, 2 parallel, group by group.
    QString rule(const QString &maSV, const QString &maHP, const QString &maHK, int kind)
    {
        static const char *columns[] = {"Tienquyet", "Hoctruoc", "Songhanh"};
        static const char *headings[] = {"Học phần tiên quyết không thỏa mãn:", "Học phần học trước không thỏa mãn:",
                                         "Học phần song hành không thỏa mãn:"};
        // The column name cannot be a bound parameter, so it is put into the text from the fixed
        // list above. The class is the first eight characters of the student code. Only the first
        // row is used, and '000' sorts ahead of codes that begin with a letter. A missing row or a
        // null text means no constraint, which counts as met.
        const db::Recordset row = c().query(QStringLiteral("SELECT %1 FROM CTDTLop WHERE MaL = ? AND MaHP = ? AND "
                                                           "(MaCN = '000' OR MaCN = ?) ORDER BY MaCN")
                                                .arg(QLatin1String(columns[kind])),
                                            {maSV.left(8), maHP, spec(maSV)});
        if (row.isEmpty() || row.at(0, 0).isNull())
            return {};
        QString text = row.at(0, 0).toString();
        // Grades are read up to T, the term that HockyTruoc gives for maHK, while registrations
        // for the parallel rule are read up to maHK itself. The pass mark P depends on the first
        // letter of the student code.
        const QString T = modDiem::HockyTruoc(maHK);
        const float P = modGlobal::GetDiemDat(maSV.left(1));
        while (!text.isEmpty()) {
            const int close = text.indexOf(QLatin1Char(')'));
            if (close < 0)
                break;
            // For ('0101''0102')('0103') the first pass cuts out '0101''0102', which without
            // quotes is 01010102 and is read as 0101 and 0102. The second pass handles 0103.
            QString group = text.mid(1, close - 1);
            group.remove(QLatin1Char('\''));
            QString message = QString::fromUtf8(headings[kind]);
            bool met = false;
            for (int i = 0; i < group.size(); i += 4) {
                const QString code = group.mid(i, 4);
                const QString G = grade(maSV, code, T);
                // "M" is tested by itself because toFloat() turns it into 0. Taken-before accepts
                // any result, even a failed one, and parallel also accepts a mere registration.
                const bool pass = kind == 0   ? (G == QLatin1String("M") || G.toFloat() >= P)
                                  : kind == 1 ? !G.isEmpty()
                                              : (!G.isEmpty() || registeredUpTo(maSV, code, maHK));
                if (pass) {
                    met = true;
                    continue;
                }
                const QString name =
                    db::Value(c().scalar(QStringLiteral("SELECT Hocphan FROM Hocphan WHERE MaHP = ?"), {code})).toString();
                // The texts are compared character by character with those of the checks, so line
                // breaks, brackets and the order of codes matter. A prerequisite shows the grade
                // reached or "chưa học", a taken-before course shows "chưa học", and a parallel
                // one shows its name alone.
                message += QStringLiteral("\r\n") + name;
                if (kind == 0)
                    message += QStringLiteral(" (") + (G.isEmpty() ? QStringLiteral("chưa học") : G) + QLatin1Char(')');
                if (kind == 1)
                    message += QStringLiteral(" (chưa học)");
            }
            // Codes within a group are alternatives, but every group has to be met. The first
            // unmet group ends the search, so its message is the only one returned; the message of
            // a met group is dropped.
            if (!met)
                return message;
            text = text.mid(close + 1);
        }
        return {};
    }
    bool electiveOpen(const QString &maSV, const QString &maHP, const QString &maHK)
    {
        const db::Value group = c().scalar(QStringLiteral("SELECT MaNHPTC FROM CTDTLop WHERE MaL = ? AND MaHP = ? ORDER BY MaCN LIMIT 1"),
                                           {maSV.left(8), maHP});
        if (group.isNull() || group.toString().isEmpty())
            return true;
        const float P = modGlobal::GetDiemDat(maSV.left(1));
        // C adds up the credits of the group's passed courses. Unlike rule(), it counts results up
        // to and including maHK.
        float C = 0;
        const db::Recordset rows = c().query(QStringLiteral("SELECT MaHP, Sotinchi FROM CTDTLop WHERE MaL = ? AND MaNHPTC = ? AND "
                                                            "(MaCN = '000' OR MaCN = ?)"),
                                             {maSV.left(8), group.toString(), spec(maSV)});
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QString G = grade(maSV, rows.at(r, 0).toString(), maHK);
            if (!G.isEmpty() && (G == QLatin1String("M") || G.toFloat() >= P))
                C += float(rows.at(r, 1).toDouble());
        }
        const db::Recordset quota = c().query(QStringLiteral("SELECT SoTCchon, Dieukienchon FROM NhomHPTCLop WHERE MaL = ? AND MaNHPTC = ?"),
                                              {maSV.left(8), group.toString()});
        if (quota.isEmpty())
            return true;
        const QString D = quota.at(0, 1).toString().trimmed();
        // With a quota of 3, one passed course of 3 credits makes C equal to 3 and closes the
        // group. Credits beyond the quota close it under "=" as well, and any other condition
        // leaves it open.
        const bool full = (D == QLatin1String("=") || D == QLatin1String(">=")) && C >= float(quota.at(0, 0).toDouble());
        return !full;
    }
};

TEST_P(RuleDifferential, RecordChecksEqualTheChecksQueryByQuery)
{
    gen::Options o;
    o.students = 300;
    gen::fill(conn(), o);
    const QString term = gen::currentTerm();
    // Small quotas, so that students have filled some groups.
    testkit::seeded(c(), QStringLiteral("UPDATE NhomHPTCLop SET SoTCchon = 3"));
    // The course year whose students passed the most electives, so that full groups occur.
    const QString year = c().scalar(QStringLiteral("SELECT substr(S.MaL, 1, 3) FROM SinhvienLopHP E "
                                                   "JOIN Sinhvien S ON S.MaSV = E.MaSV JOIN LopHP L ON L.MaLHP = E.MaLHP "
                                                   "JOIN CTDTLop C ON C.MaL = S.MaL AND C.MaHP = L.MaHP "
                                                   "WHERE C.MaNHPTC IS NOT NULL AND E.DHP >= 4 "
                                                   "GROUP BY substr(S.MaL, 1, 3) ORDER BY count(*) DESC, 1 LIMIT 1"))
                             .toString();
    // The query returns no year if no elective was passed with 4 or more, and the test stops here
    // instead of comparing nothing.
    ASSERT_EQ(year.size(), 3);
    QStringList classes;
    c().forEach(QStringLiteral("SELECT DISTINCT MaL FROM Sinhvien WHERE substr(MaL, 1, 3) = ? ORDER BY MaL"), {year},
                [&](const QSqlQuery &q) { classes << q.value(0).toString(); });
    ASSERT_FALSE(classes.isEmpty());
    // The records are loaded after the data is generated and the quotas are lowered. Loaded
    // earlier, they would hold the old quotas while the queries saw the new ones.
    const QVector<grades::StudentRecord> records = grades::loadClasses(classes, modCTDT::kPhanKiemtra);
    const modCTDT::DuLieuKiemtra d = modCTDT::DuLieuKiemtra::load(classes);
    int checked = 0, failures = 0, closed = 0;
    for (const grades::StudentRecord &s : records) {
        for (const grades::CurriculumRow &row : s.curriculum) {
            const QString maHP = row.maHP;
            const QString expected[3] = {rule(s.maSV, maHP, term, 0), rule(s.maSV, maHP, term, 1), rule(s.maSV, maHP, term, 2)};
            EXPECT_EQ(modCTDT::KiemtraTienquyet(s, d, maHP, term), expected[0]) << s.maSV.toStdString() << ' ' << maHP.toStdString();
            EXPECT_EQ(modCTDT::KiemtraHoctruoc(s, d, maHP, term), expected[1]) << s.maSV.toStdString() << ' ' << maHP.toStdString();
            EXPECT_EQ(modCTDT::KiemtraSonghanh(s, d, maHP, term), expected[2]) << s.maSV.toStdString() << ' ' << maHP.toStdString();
            const bool open = electiveOpen(s.maSV, maHP, term);
            EXPECT_EQ(modCTDT::KiemtraNhomTuchon(s, d, maHP, term), open) << s.maSV.toStdString() << ' ' << maHP.toStdString();
            ++checked;
            // Each comparison with isEmpty() adds 0 or 1, so one course adds at most 3. That is
            // why the upper bound at the end is checked * 3.
            failures += !expected[0].isEmpty() + !expected[1].isEmpty() + !expected[2].isEmpty();
            closed += !open;
        }
        // The loop stops after the first student with a difference, once all courses of that
        // student are reported, so that one cause does not fill the output for the whole year.
        if (HasFailure())
            break;
    }
    // The data exercise both outcomes of the rules.
    EXPECT_GT(checked, 100);
    EXPECT_GT(failures, 0);
    EXPECT_LT(failures, checked * 3);
    EXPECT_GT(closed, 0);
}

CAD_DB_TEST(RuleDifferential);

} // namespace
