// The set-based reviews against a plain reference that asks the database one
// value at a time, as the rules are written: term, year, scholarship,
// cumulative and whole-course averages and the standing verdicts of a whole
// course year of one major, term after term, on a generated institution.
#include "grades/modDiem.h"

#include "gen/Generator.h"
#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/Rounding.h"
#include "shared/db/CodeList.h"
#include "shared/db/Recordset.h"
#include "shared/modGlobal.h"
#include "testkit/Guard.h"
#include "testkit/TestDb.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlRecord>

namespace differential_test {

using modDiem::hasGrade;
using modDiem::kNoGrade;

// ---- the reference: one query per value ------------------------------------

class Reference {
    // The reference stores its figures straight into the database, as a test's own data.
    static void store(const QString &sql, const db::Params &params)
    {
        // Writes over the global connection. The tests undo these figures by rolling back conn(),
        // so both must stay the same connection.
        testkit::seeded(gConnection, sql, params);
    }

public:
    // Gives the credits of a course in the curriculum of the student's class, and 0 for a course
    // that is not in it, which then weighs nothing in an average. Results, zeros included, are
    // remembered, so the curriculum must not change while one Reference is in use.
    float credits(const QString &sv, const QString &hp)
    {
        const QString key = sv + QLatin1Char('|') + hp;
        if (m_credits.contains(key))
            return m_credits.value(key);
        // The class is the first eight characters of the student code. A course may be listed both
        // for everyone ('000') and for the specialisation; the row that sorts first by MaCN is the
        // one taken.
        const db::Value v = gConnection.scalar(
            QStringLiteral("SELECT Sotinchi FROM CTDTLop WHERE MaL = ? AND MaHP = ? AND (MaCN = '000' OR MaCN = ?) ORDER BY MaCN"),
            {sv.left(8), hp, specialisation(sv)});
        const float c = v.isNull() ? 0.0f : float(v.toString().toDouble());
        m_credits.insert(key, c);
        return c;
    }

    QString specialisation(const QString &sv)
    {
        return gConnection.scalar(QStringLiteral("SELECT MaCNG FROM Sinhvien WHERE MaSV = ?"), {sv}).toString();
    }

    // Courses flagged Khongtinhdiem in the student's own curriculum. Each average leaves them out
    // altogether, from the credits as well as from the sum.
    QStringList notAveraged(const QString &sv)
    {
        QStringList out;
        gConnection.forEach(QStringLiteral("SELECT MaHP FROM CTDTLop WHERE MaL = ? AND (MaCN = '000' OR MaCN = ?) "
                                           "AND Khongtinhdiem = 1"),
                            {sv.left(8), specialisation(sv)}, [&](const QSqlQuery &q) { out << q.value(0).toString(); });
        return out;
    }

    // Null becomes an empty text, a letter stays as stored, and a number is rounded to one decimal
    // with halves going away from zero: 6.25 gives 6.3 and 7 gives 7.0.
    static QString format(const QVariant &v, const QString &column)
    {
        if (v.isNull())
            return {};
        // The column is spelled both DHPChu and DHPchu. SQL accepts either, so the test for it
        // ignores case.
        if (column.compare(QLatin1String("DHPChu"), Qt::CaseInsensitive) == 0)
            return v.toString();
        return QString::number(rounding::halfAwayFromZero(double(float(v.toDouble())), 1), 'f', 1);
    }

    // The student's best result in a course up to and including a term, as text: a grade, a
    // letter, M for a Ketqua row with Loai 1, or empty when there is none. Term codes are compared
    // as text.
    QString bestUpTo(const QString &sv, const QString &hp, const QString &hk, const QString &col)
    {
        // The attempt is chosen by DHP whatever column is asked for, so the grade, its four-point
        // value and its letter come from the same attempt. On equal grades the highest section
        // code wins.
        const db::Recordset best = gConnection.query(
            QStringLiteral("SELECT A.%1 FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE A.MaSV = ? AND B.MaHP = ? "
                           "AND B.MaHK <= ? ORDER BY A.DHP DESC NULLS LAST, A.MaLHP DESC LIMIT 1")
                .arg(col),
            {sv, hp, hk});
        if (!best.isEmpty() && !best.at(0, 0).isNull())
            return format(best.at(0, 0).variant(), col);
        // Reached when no section gave a value. Only Ketqua rows with a Loai other than null or 0
        // count here.
        const db::Recordset r = gConnection.query(
            QStringLiteral("SELECT Loai, %1 FROM Ketqua WHERE MaSV = ? AND MaHP = ? AND COALESCE(Loai, 0) <> 0 AND MaHK <= ?").arg(col),
            {sv, hp, hk});
        if (r.isEmpty())
            return {};
        if (r.at(0, 0).toInt() == 1)
            return QStringLiteral("M");
        return format(r.at(0, 1).variant(), col);
    }

    // No credits gives null and not 0, which also avoids the division by zero. Otherwise the
    // result has two decimals: a sum of 17 over 6 credits is 2.8333 and is stored as 2.83.
    static QVariant average(float sum, float credits)
    {
        if (credits == 0.0f)
            return QVariant(QMetaType(QMetaType::Double));
        return QString::number(rounding::halfAwayFromZero(double(sum / credits), 2), 'f', 2).toDouble();
    }

    // The shared body of the term, year and scholarship averages: it sums credits times grade over
    // the student's sections and stores the quotient in one column. Two courses of 3 and 2 credits
    // with grades 7 and 6 give (21 + 12) / 5 = 6.60.
    void weighted(const QString &table, const QString &key, const QString &sv, const QString &code, const QString &target, const QString &termTest, const QString &gradeColumn, bool onlyNew)
    {
        // Parameters are bound by position. Values that notIn adds come after these two, so its
        // clause has to follow both question marks in the SQL.
        db::Params p{sv, termTest};
        const QString out = db::codelist::notIn(gConnection, QStringLiteral("B.MaHP"), notAveraged(sv), p);
        float creditSum = 0, sum = 0;
        // A snapshot, not a cursor: the credit look-ups run their own queries meanwhile.
        const db::Recordset rows = gConnection.query(
            QStringLiteral("SELECT B.MaHP, A.%1 FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                           "WHERE A.MaSV = ? AND B.MaHK LIKE ? AND %2%3 ORDER BY A.MaLHP")
                .arg(gradeColumn, out, onlyNew ? QStringLiteral(" AND A.Dangkymoi = 1") : QString()),
            p);
        for (int i = 0; i < rows.rowCount(); ++i) {
            // A section without a grade adds neither credits nor points, so it does not pull the
            // average down.
            if (rows.at(i, 1).isNull())
                continue;
            const float c = credits(sv, rows.at(i, 0).toString());
            creditSum += c;
            sum += c * rows.at(i, 1).toFloat();
        }
        // A row is created only when there is something to average. An existing row is left alone,
        // since it may hold other figures already.
        if (creditSum != 0.0f)
            store(QStringLiteral("INSERT INTO %1 (MaSV, %2) VALUES (?, ?) ON CONFLICT DO NOTHING").arg(table, key),
                             {sv, code});
        // Runs even without credits: an existing row then has its old average replaced by null,
        // and where there is no row nothing happens.
        store(QStringLiteral("UPDATE %1 SET %2 = ? WHERE MaSV = ? AND %3 = ?").arg(table, target, key),
                         {average(sum, creditSum), sv, code});
    }

    // The target column is named after the grade column: DHP goes to DTB, DHP1 to DTB1 and DHPBon
    // to DTBBon. The term code holds no wildcard, so the LIKE in weighted matches that term alone.
    void termAverage(const QString &sv, const QString &hk, const QString &col)
    {
        weighted(QStringLiteral("TongketHK"), QStringLiteral("MaHK"), sv, hk, QString(col).replace(QLatin1String("DHP"), QLatin1String("DTB")),
                 hk, col, false);
    }
    // Term codes begin with the year, so year 12 is looked up as 12% and takes in a term such as
    // 121.
    void yearAverage(const QString &sv, const QString &nh, const QString &col)
    {
        weighted(QStringLiteral("TongketNH"), QStringLiteral("MaNH"), sv, nh, QString(col).replace(QLatin1String("DHP"), QLatin1String("DTB")),
                 nh + QLatin1Char('%'), col, false);
    }
    // Uses DHP1 instead of the final grade, and only sections marked Dangkymoi.
    void scholarshipTerm(const QString &sv, const QString &hk)
    {
        weighted(QStringLiteral("TongketHK"), QStringLiteral("MaHK"), sv, hk, QStringLiteral("DTBHB"), hk, QStringLiteral("DHP1"), true);
    }
    void scholarshipYear(const QString &sv, const QString &nh)
    {
        weighted(QStringLiteral("TongketNH"), QStringLiteral("MaNH"), sv, nh, QStringLiteral("DTBHB"), nh + QLatin1Char('%'),
                 QStringLiteral("DHP1"), true);
    }

    // Average and credits of all courses passed up to a term. It works from the grades alone and
    // reads no earlier TongketHK figure, so terms can be computed in any order.
    void cumulative(const QString &sv, const QString &hk, const QString &col)
    {
        const QString pass = modGlobal::GetDiemChuDat(sv.left(1));
        // The student and term appear twice because the query looks for courses in two places, in
        // the sections attended and in Ketqua.
        db::Params p{sv, hk, sv, hk};
        const QString out = db::codelist::notIn(gConnection, QStringLiteral("MaHP"), notAveraged(sv), p);
        QStringList courses;
        gConnection.forEach(QStringLiteral("SELECT MaHP FROM Hocphan WHERE (MaHP IN (SELECT B.MaHP FROM SinhvienLopHP A JOIN LopHP B "
                                           "ON A.MaLHP = B.MaLHP WHERE A.MaSV = ? AND B.MaHK <= ?) OR MaHP IN (SELECT MaHP FROM "
                                           "Ketqua WHERE MaSV = ? AND MaHK <= ?)) AND %1 ORDER BY MaHP")
                                .arg(out),
                            p, [&](const QSqlQuery &q) { courses << q.value(0).toString(); });
        // Two credit counts are kept. An M course counts as earned but has no grade: with an M
        // course of 3 credits and a 7.0 over 2 credits, SotinchiTL is 5 and the average is 7.00,
        // not 21 or 14 over 5.
        float total = 0, graded = 0, sum = 0;
        for (const QString &hp : std::as_const(courses)) {
            const QString r = bestUpTo(sv, hp, hk, col);
            if (r.isEmpty())
                continue;
            const QString l = bestUpTo(sv, hp, hk, QStringLiteral("DHPChu"));
            // Passing is judged by the letter, even when the average is taken over another column.
            if (!(modDiem::letterPasses(l, pass) || r == QLatin1String("M")))
                continue;
            const float c = credits(sv, hp);
            total += c;
            if (r != QLatin1String("M")) {
                graded += c;
                // The grade comes back from bestUpTo already rounded to one decimal, and it is
                // this rounded value that is weighted.
                sum += c * r.toFloat();
            }
        }
        if (graded != 0.0f)
            store(QStringLiteral("INSERT INTO TongketHK (MaSV, MaHK) VALUES (?, ?) ON CONFLICT DO NOTHING"), {sv, hk});
        const QString target = col == QLatin1String("DHP") ? QStringLiteral("DTBTL") : QStringLiteral("DTBTLBon");
        // The credits are stored as null when no graded course was passed, even if M courses were.
        // Both the DHP and the DHPBon run write SotinchiTL, so the later run decides its value.
        store(QStringLiteral("UPDATE TongketHK SET %1 = ?, SotinchiTL = ? WHERE MaSV = ? AND MaHK = ?").arg(target),
                         {average(sum, graded),
                          graded == 0.0f ? QVariant(QMetaType(QMetaType::Double)) : QVariant(db::numberText(double(total)).toDouble()),
                          sv, hk});
    }

    // The counterpart of cumulative for the whole course: it reads only Ketqua, limits the courses
    // to the student's curriculum, tests the pass by number instead of by letter, and stores the
    // result with the student.
    void wholeCourse(const QString &sv, const QString &col)
    {
        const float pass = modGlobal::GetDiemDat(sv.left(1));
        db::Params p{sv, sv.left(8), specialisation(sv)};
        const QString out = db::codelist::notIn(gConnection, QStringLiteral("MaHP"), notAveraged(sv), p);
        // Must stay after the call to notIn, because the pass mark belongs to the last question
        // mark in the query.
        p << pass;
        float total = 0, graded = 0, sum = 0;
        const db::Recordset rows =
            gConnection.query(QStringLiteral("SELECT MaHP, Loai, %1 FROM Ketqua WHERE MaSV = ? AND MaHP IN (SELECT MaHP FROM CTDTLop "
                                             "WHERE MaL = ? AND (MaCN = '000' OR MaCN = ?)) AND %2 AND (DHP >= ? OR Loai = 1) "
                                             "ORDER BY MaHP")
                                  .arg(col, out),
                              p);
        for (int i = 0; i < rows.rowCount(); ++i) {
            const float c = credits(sv, rows.at(i, 0).toString());
            total += c;
            // Loai 1 earns the credits without entering the average, and so does a passed course
            // whose value in this column is null.
            if (rows.at(i, 1).toInt() != 1 && !rows.at(i, 2).isNull()) {
                graded += c;
                sum += c * rows.at(i, 2).toFloat();
            }
        }
        const QString target = col == QLatin1String("DHP") ? QStringLiteral("DTBTL") : QStringLiteral("DTBTLBon");
        store(QStringLiteral("UPDATE Sinhvien SET %1 = ?, SotinchiTL = ? WHERE MaSV = ?").arg(target),
                         {average(sum, graded),
                          graded == 0.0f ? QVariant(QMetaType(QMetaType::Double)) : QVariant(db::numberText(double(total)).toDouble()),
                          sv});
    }

    // Derives the year of study, rating and verdict for one term. It reads the DHPBon term and
    // cumulative averages from TongketHK and counts earlier verdicts there, so both averages must
    // be stored first and the terms taken in ascending order.
    void standing(const QString &sv, const QString &hk)
    {
        const QString part = specialisation(sv);
        const float C = float(gConnection.scalar(QStringLiteral("SELECT SUM(Sotinchi) FROM CTDTLop WHERE MaL = ? AND (MaCN = '000' OR MaCN = ?)"),
                                                  {sv.left(8), part})
                                  .toDouble());
        const int H = gConnection.scalar(QStringLiteral("SELECT MAX(Hocky) FROM CTDTLop WHERE MaL = ? AND (MaCN = '000' OR MaCN = ?)"),
                                         {sv.left(8), part})
                          .toInt();
        // The longest stay allowed, from the last term of the curriculum: 4 terms give 6, 6 give
        // 10, 9 give 13 and 10 give 16.
        const int Hmax = H < 6 ? H + 2 : H <= 9 ? H + 4 : H + 6;
        const int k = modDiem::SohockyGiua(gConnection.scalar(QStringLiteral("SELECT MaHKdau FROM Sinhvien WHERE MaSV = ?"), {sv}).toString(), hk);
        const QString P = modDiem::HockyTruoc(hk);
        const db::Recordset row =
            gConnection.query(QStringLiteral("SELECT DTBBon, DTBTLBon, SotinchiTL FROM TongketHK WHERE MaSV = ? AND MaHK = ?"), {sv, hk});
        // A missing row and a null figure both become kNoGrade, so the rules below have a single
        // case to test with hasGrade.
        const auto fig = [&](int i) { return row.isEmpty() || row.at(0, i).isNull() ? kNoGrade : row.at(0, i).toFloat(); };
        const float dtbBon = fig(0), dtbtlBon = fig(1), stl = fig(2);
        QVariant year(QMetaType(QMetaType::Int)), rating(QMetaType(QMetaType::Int));
        // Stays 0 without accumulated credits, and then none of the rules by year of study can
        // apply.
        int y = 0;
        if (hasGrade(stl)) {
            y = modDiem::NamthuSV(stl, C, H);
            year = y;
            rating = dtbtlBon >= 2.00f ? 1 : 0;
        }
        const int d = gConnection.scalar(QStringLiteral("SELECT count(*) FROM QTKyluat K JOIN HinhthucKL H ON K.MaHTKL = H.MaHTKL "
                                                        "WHERE K.MaSV = ? AND H.XetHV = 1 AND K.MaHK <= ?"),
                                         {sv, hk})
                            .toInt();
        // Only warnings up to the previous term are counted, so a verdict already stored for this
        // term does not count towards itself.
        const int w = gConnection.scalar(QStringLiteral("SELECT count(*) FROM TongketHK WHERE MaSV = ? AND KQxetHV = ? AND MaHK <= ?"),
                                         {sv, modDiem::kCanhcao, P})
                            .toInt();
        // The first rule that applies gives the reason. With a term average of 0.90 in the second
        // term the reason is the term average, even if the cumulative average is too low as well.
        QString verdict, reason;
        if (k == 1 && hasGrade(dtbBon) && dtbBon < 0.80f)
            reason = QStringLiteral("ĐTB hk1 < 0.80");
        else if (k >= 2 && hasGrade(dtbBon) && dtbBon < 1.00f)
            reason = QStringLiteral("ĐTB hk%1 < 1.00").arg(k);
        else if (y == 1 && dtbtlBon < 1.20f)
            reason = QStringLiteral("ĐTBTL năm nhất < 1.20");
        else if (y == 2 && dtbtlBon < 1.40f)
            reason = QStringLiteral("ĐTBTL năm hai < 1.40");
        else if (y == 3 && dtbtlBon < 1.60f)
            reason = QStringLiteral("ĐTBTL năm ba < 1.6");
        else if (y >= 4 && dtbtlBon < 1.80f)
            reason = QStringLiteral("ĐTBTL năm < 1.8");
        if (!reason.isEmpty())
            verdict = modDiem::kCanhcao;
        if (profile().CanhcaoNoTinchi) {
            // Falls back to 4 when no positive pass mark is set for this kind of student.
            float bound = modGlobal::GetDiemDat(sv.left(1));
            if (bound <= 0)
                bound = 4;
            float failed = 0;
            const db::Recordset rows = gConnection.query(QStringLiteral("SELECT MaHP FROM Ketqua WHERE MaSV = ? AND DHP < ?"), {sv, bound});
            for (int i = 0; i < rows.rowCount(); ++i)
                failed += credits(sv, rows.at(i, 0).toString());
            // More than 24 is needed: exactly 24 failed credits change nothing. This rule replaces
            // a reason found above.
            if (failed > 24) {
                verdict = modDiem::kCanhcao;
                reason = QStringLiteral("Số tc thiếu điểm > 24");
            }
        }
        // Two earlier warnings and one now turn the warning into kThoihoc. The other two branches
        // need no warning at all, so they can also give a verdict to a student whose averages are
        // good.
        if (verdict == modDiem::kCanhcao && w >= 2) {
            verdict = modDiem::kThoihoc;
            reason = QStringLiteral("Số lần cảnh cáo >=2");
        } else if (k > 0 && k > Hmax) {
            verdict = modDiem::kThoihoc;
            reason = QStringLiteral("Số hk học > %1").arg(Hmax);
        } else if (d >= 2) {
            verdict = modDiem::kThoihoc;
            reason = QStringLiteral("Số lần bị kỷ luật >=2");
        }
        // An empty verdict or reason is stored as null, so a clean term also overwrites an older
        // verdict.
        const auto text = [](const QString &t) { return t.isEmpty() ? QVariant() : QVariant(t); };
        // Updates only. A student without a TongketHK row for the term gets no verdict stored,
        // although one was worked out.
        store(QStringLiteral("UPDATE TongketHK SET XHnam = ?, XHhoc = ?, SttHK = ?, KQxetHV = ?, GhichuKQxetHV = ? "
                                        "WHERE MaSV = ? AND MaHK = ?"),
                         {year, rating, k > 0 ? QVariant(k) : QVariant(QMetaType(QMetaType::Int)), text(verdict), text(reason), sv, hk});
    }

private:
    QHash<QString, float> m_credits;
};

// ---- the comparison ----------------------------------------------------------

class Differential : public testkit::DbTest {
protected:
    void SetUp() override
    {
        testkit::DbTest::SetUp();
        if (HasFatalFailure())
            return;
        // The profile is global and the review test switches a rule on in it, so a copy is kept
        // for TearDown.
        m_saved = profile();
        gen::Options o;
        o.students = 400;
        // The fixed seed gives the same institution in every run, so a difference found once can
        // be found again.
        o.seed = 11;
        gen::fill(conn(), o);
    }
    void TearDown() override
    {
        profile() = m_saved;
        testkit::DbTest::TearDown();
    }

    // Turns the stored figures of these students into one text per row, led by a tag for the
    // table. Null is written as a dash, which keeps it apart from an empty text, and the rows are
    // sorted because the queries set no order.
    QStringList snapshot(const QStringList &students)
    {
        QStringList rows;
        db::Params p;
        const QString in = db::codelist::in(conn(), QStringLiteral("MaSV"), students, p);
        const auto dump = [&](const QString &sql) {
            conn().forEach(sql.arg(in), p, [&](const QSqlQuery &q) {
                QStringList vals;
                for (int i = 0; i < q.record().count(); ++i)
                    vals << (q.value(i).isNull() ? QStringLiteral("-") : db::Value(q.value(i)).toString());
                rows << vals.join(QLatin1Char('|'));
            });
        };
        dump(QStringLiteral("SELECT 'HK', MaSV, MaHK, DTB, DTB1, DTB2, DTBBon, DTBTL, DTBTLBon, SotinchiTL, DTBHB, XHnam, XHhoc, "
                            "SttHK, KQxetHV, GhichuKQxetHV FROM TongketHK WHERE %1"));
        dump(QStringLiteral("SELECT 'NH', MaSV, MaNH, DTB, DTB1, DTBBon, DTBHB FROM TongketNH WHERE %1"));
        dump(QStringLiteral("SELECT 'SV', MaSV, DTBTL, DTBTLBon, SotinchiTL FROM Sinhvien WHERE %1"));
        rows.sort();
        return rows;
    }

    // The course year of one major with the most students: its classes,
    // students and the terms they were enrolled in, with the current one.
    struct Cohort {
        QStringList classes, students, terms;
    };
    Cohort cohort()
    {
        Cohort y;
        // The first six characters of a class code stand for the major and course year, so
        // C12ABC01 and C12ABC02 fall together. On equal counts the lowest prefix is taken.
        const QString prefix = conn()
                                   .scalar(QStringLiteral("SELECT substr(MaL, 1, 6) FROM Sinhvien WHERE MaL LIKE 'C%' GROUP BY substr(MaL, 1, 6) "
                                                          "ORDER BY count(*) DESC, substr(MaL, 1, 6) LIMIT 1"))
                                   .toString();
        // An empty cohort is returned here; the tests stop on it when they check the number of
        // terms.
        if (prefix.isEmpty())
            return y;
        conn().forEach(QStringLiteral("SELECT DISTINCT MaL FROM Sinhvien WHERE MaL LIKE ? ORDER BY MaL"), {prefix + QLatin1Char('%')},
                       [&](const QSqlQuery &q) { y.classes << q.value(0).toString(); });
        conn().forEach(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL LIKE ? ORDER BY MaL, TT"), {prefix + QLatin1Char('%')},
                       [&](const QSqlQuery &q) { y.students << q.value(0).toString(); });
        db::Params p;
        const QString in = db::codelist::in(conn(), QStringLiteral("A.MaSV"), y.students, p);
        conn().forEach(QStringLiteral("SELECT DISTINCT B.MaHK FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE %1 ORDER BY B.MaHK")
                           .arg(in),
                       p, [&](const QSqlQuery &q) { y.terms << q.value(0).toString(); });
        // The current term is added even if nobody is enrolled in it. If it is in the list
        // already, removeDuplicates keeps the earlier entry and with it the order.
        y.terms << gen::currentTerm();
        y.terms.removeDuplicates();
        return y;
    }

    // Rows by their key (table, student, term or year): the differing ones side by side.
    static void expectSameRows(const QStringList &expected, const QStringList &actual)
    {
        const auto byKey = [](const QStringList &rows) {
            QMap<QString, QString> m;
            for (const QString &r : rows)
                m.insert(r.section(QLatin1Char('|'), 0, 2), r);
            return m;
        };
        const QMap<QString, QString> e = byKey(expected), a = byKey(actual);
        // The counter goes up with each difference but limits only what is printed: ten differing
        // rows, and rows found only in the module until twenty in all. Past the limit the test has
        // already failed.
        int shown = 0;
        for (auto it = e.cbegin(); it != e.cend(); ++it)
            if (a.value(it.key()) != it.value() && shown++ < 10)
                ADD_FAILURE() << "reference: " << it.value().toStdString() << "\nmodule:    " << a.value(it.key()).toStdString();
        for (auto it = a.cbegin(); it != a.cend(); ++it)
            if (!e.contains(it.key()) && shown++ < 20)
                ADD_FAILURE() << "module only: " << it.value().toStdString();
        EXPECT_EQ(expected.size(), actual.size());
    }

    InstitutionProfile m_saved;
};

TEST_P(Differential, CourseYearReviewMatchesTheOneQueryReference)
{
    const Cohort y = cohort();
    const QStringList &classes = y.classes, &students = y.students, &terms = y.terms;
    ASSERT_GE(terms.size(), 4);

    // Rules that the defaults leave quiet: failed credits, measures that count, a student without a first term.
    profile().CanhcaoNoTinchi = true;
    // Generated measures then count towards the rule on two disciplinary measures.
    testkit::seeded(conn(), QStringLiteral("UPDATE HinhthucKL SET XetHV = 1"));
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET MaHKdau = NULL WHERE MaSV = ?"), {students.first()});

    // The distinct years of the terms, in order: 121, 122 and 131 give 12 and 13.
    QStringList years;
    for (const QString &t : std::as_const(terms))
        if (!years.contains(t.left(2)))
            years << t.left(2);

    Reference ref;
    // The reference works inside a transaction, so its figures can be read and then taken back
    // before the module starts.
    conn().begin();
    // Terms form the outer loop because standing counts the warnings of earlier terms.
    for (const QString &t : std::as_const(terms))
        for (const QString &sv : std::as_const(students)) {
            ref.termAverage(sv, t, QStringLiteral("DHP"));
            ref.cumulative(sv, t, QStringLiteral("DHP"));
            ref.termAverage(sv, t, QStringLiteral("DHPBon"));
            ref.cumulative(sv, t, QStringLiteral("DHPBon"));
            // Has to come after both DHPBon averages of the same term, from which it reads its
            // figures.
            ref.standing(sv, t);
            ref.termAverage(sv, t, QStringLiteral("DHP1"));
            ref.termAverage(sv, t, QStringLiteral("DHP2"));
            ref.scholarshipTerm(sv, t);
        }
    for (const QString &sv : std::as_const(students)) {
        for (const QString &y : std::as_const(years)) {
            ref.yearAverage(sv, y, QStringLiteral("DHP"));
            ref.yearAverage(sv, y, QStringLiteral("DHP1"));
            ref.yearAverage(sv, y, QStringLiteral("DHPBon"));
            ref.scholarshipYear(sv, y);
        }
        // Both calls write the student's SotinchiTL. The module is called in the same order
        // further down, so the last value comes from DHP on both sides.
        ref.wholeCourse(sv, QStringLiteral("DHPBon"));
        ref.wholeCourse(sv, QStringLiteral("DHP"));
    }
    const QStringList expected = snapshot(students);
    // The module must start from the same data as the reference. Without the rollback it would
    // find the right figures already stored, and the comparison would prove nothing.
    conn().rollback();

    // The first term class by class as the review window runs it, the rest as one course-year review.
    for (const QString &cl : std::as_const(classes))
        modDiem::XetHocvuLop(cl, terms.first());
    // Needs the verdicts of the first term to be stored already, since they count as earlier
    // warnings for the terms that follow.
    modDiem::reviewStanding(classes, terms.mid(1));
    for (const QString &t : std::as_const(terms)) {
        modDiem::termAveragesOfClasses(classes, t, QStringLiteral("DHP1"));
        modDiem::termAveragesOfClasses(classes, t, QStringLiteral("DHP2"));
        for (const QString &sv : std::as_const(students))
            modDiem::TinhTBHocbongHK(sv, t);
    }
    for (const QString &sv : std::as_const(students)) {
        for (const QString &y : std::as_const(years)) {
            modDiem::TinhTBNH(sv, y, QStringLiteral("DHP"));
            modDiem::TinhTBNH(sv, y, QStringLiteral("DHP1"));
            modDiem::TinhTBNH(sv, y, QStringLiteral("DHPBon"));
            modDiem::TinhTBHocbongNH(sv, y);
        }
        modDiem::TinhTBToankhoa(sv, QStringLiteral("DHPBon"));
        modDiem::TinhTBToankhoa(sv, QStringLiteral("DHP"));
    }
    const QStringList actual = snapshot(students);

    // The data must exercise the rules, not only agree on empty rows.
    EXPECT_GT(expected.filter(QStringLiteral("Cảnh cáo")).size(), 0);
    // Asks for more than four stored rows per student on average.
    EXPECT_GT(expected.size(), students.size() * 4);
    expectSameRows(expected, actual);
}

// The cumulative averages of a course year's classes stored as the term
// after term reference stores them, student by student: new rows, rows
// already holding the figures, and rows whose figures change.
TEST_P(Differential, ClassCumulativeAveragesMatchTheOneQueryReference)
{
    const Cohort y = cohort();
    // With at least four terms the three picked below are distinct: of four they are the second,
    // third and fourth.
    ASSERT_GE(y.terms.size(), 4);
    const QStringList terms{y.terms.at(1), y.terms.at(y.terms.size() / 2), y.terms.last()};
    // Figures a review stored earlier for one term, so that some rows hold them already.
    modDiem::reviewStanding(y.classes, {terms.at(1)});
    // And a few that no longer hold.
    testkit::seeded(conn(), QStringLiteral("UPDATE TongketHK SET DTBTL = 9.99, SotinchiTL = 1 WHERE MaHK = ? AND MaSV IN (?, ?, ?)"),
                    {terms.at(1), y.students.at(0), y.students.at(1), y.students.at(2)});

    // Taken after the spoiled figures are in place, so that the check further down can tell that
    // the reference really changed something.
    const QStringList before = snapshot(y.students);
    Reference ref;
    conn().begin();
    for (const QString &t : terms)
        for (const QString &col : {QStringLiteral("DHP"), QStringLiteral("DHPBon")})
            for (const QString &sv : y.students)
                ref.cumulative(sv, t, col);
    const QStringList expected = snapshot(y.students);
    // Brings back the earlier review and the three spoiled rows, which the module then has to
    // correct by itself.
    conn().rollback();

    for (const QString &t : terms)
        for (const QString &col : {QStringLiteral("DHP"), QStringLiteral("DHPBon")})
            modDiem::cumulativeAveragesOfClasses(y.classes, t, col);
    // New rows (the first term had none) and changed ones.
    EXPECT_GT(expected.filter(QStringLiteral("|%1|").arg(terms.first())).size(), y.students.size() / 2);
    // Had the reference changed nothing, a module that did nothing would pass the comparison too.
    EXPECT_NE(expected, before);
    expectSameRows(expected, snapshot(y.students));
}

CAD_DB_TEST(Differential);

} // namespace differential_test
