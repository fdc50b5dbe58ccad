// The summaries on a generated institution: the set-based load against a
// plain reference that reads one value at a time (columns, cells, shades,
// credits, averages, classification, conduct, awards, notes, and the figures
// it stores), and the three sheets of two classes as PDF in Vietnamese and
// English, read back with pdftotext; both engines.
#include "summaries/modTongket.h"
#include "summaries/rptTongket.h"

#include "gen/Generator.h"
#include "grades/modDiem.h"
#include "reports/Layout.h"
#include "reports/LayoutAudit.h"
#include "reports/Render.h"
#include "reports/ReportBuilders.h"
#include "reports/ReportText.h"
#include "results/modRenluyen.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/db/CodeList.h"
#include "shared/db/Recordset.h"
#include "shared/db/Value.h"
#include "shared/modGlobal.h"
#include "testkit/Guard.h"
#include "testkit/TestDb.h"
#include "testkit/Tools.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace summaries_generated_test {

using modTongket::Kind;

// The tests share two classes and one term picked from generated data. The reference methods
// rebuild the columns and rows by single queries and modDiem calls, and sheet() prints a report
// and returns its text. Both the loads and the reference write to the summary tables, so the order
// of calls matters when stored figures are compared.
class GeneratedSummary : public testkit::DbTest {
protected:
    void SetUp() override
    {
        testkit::DbTest::SetUp();
        if (HasFatalFailure())
            return;
        // The scale and the list of shown states are globals that outlive a test, so their values
        // are kept before being overwritten and TearDown puts them back.
        m_scale = gThangXeploai;
        m_shown = gTinhtrangHienthi;
        gen::Options o;
        o.students = 120;
        o.seed = 7;
        gen::fill(conn(), o);
        gThangXeploai = QStringLiteral("Bon");
        gTinhtrangHienthi = QStringLiteral("0,1,2,3");
        // Two classes of one major and course year with the most enrolments, and their latest graded term.
        conn().forEach(QStringLiteral("SELECT S.MaL FROM Sinhvien S JOIN SinhvienLopHP A ON A.MaSV = S.MaSV "
                                      "WHERE S.MaL NOT LIKE '%TS' GROUP BY S.MaL ORDER BY count(*) DESC, S.MaL"),
                       {}, [&](const QSqlQuery &q) {
                           // Classes arrive with the most enrolments first. The first is taken as
                           // it is, the second must share its first six characters; later rows
                           // change nothing once two are held.
                           const QString c = q.value(0).toString();
                           if (m_classes.isEmpty() || (m_classes.size() == 1 && c.left(6) == m_classes.first().left(6)))
                               m_classes << c;
                       });
        // If no second class shares the prefix, the two largest classes of all are considered. At
        // least one of two differs from a class already held, so the pair can still be completed,
        // and the contains check keeps one class from being listed twice.
        if (m_classes.size() < 2) {
            conn().forEach(QStringLiteral("SELECT S.MaL FROM Sinhvien S JOIN SinhvienLopHP A ON A.MaSV = S.MaSV "
                                          "GROUP BY S.MaL ORDER BY count(*) DESC, S.MaL LIMIT 2"),
                           {}, [&](const QSqlQuery &q) {
                               if (!m_classes.contains(q.value(0).toString()) && m_classes.size() < 2)
                                   m_classes << q.value(0).toString();
                           });
        }
        db::Params p;
        // Enrolments without a mark are ignored, so the term has something to average. Students
        // are matched by the first eight characters of their code, not by their present class. MAX
        // compares the codes as text, which follows time as long as they have equal length, for
        // example "231" before "232".
        m_term = db::Value(conn().scalar(QStringLiteral("SELECT MAX(B.MaHK) FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                                        "WHERE A.DHP IS NOT NULL AND %1")
                                             .arg(db::codelist::in(conn(), QStringLiteral("substr(A.MaSV, 1, 8)"), m_classes, p)),
                                         p))
                     .toString();
    }
    void TearDown() override
    {
        gThangXeploai = m_scale;
        gTinhtrangHienthi = m_shown;
        testkit::DbTest::TearDown();
    }

    // Puts the stored term and year averages into one string with a fixed row order, so two states
    // of the tables can be compared with a single equality. It only reads, and can be called
    // before and after a calculation.
    QString snapshot()
    {
        QStringList rows;
        conn().forEach(QStringLiteral("SELECT MaSV, MaHK, DTB, DTB1, DTB2, DTBBon, DTBTL, DTBTLBon, SotinchiTL FROM TongketHK "
                                      "ORDER BY MaSV, MaHK"),
                       {}, [&](const QSqlQuery &q) {
                           QStringList v;
                           // A null becomes "-" and stays distinct from a stored 0. Numbers pass
                           // through float and the six significant digits of QString::number, so
                           // differences in the last digits of a double, which depend on how a
                           // figure was calculated, do not count.
                           for (int i = 0; i < 9; ++i)
                               v << (q.value(i).isNull() ? QStringLiteral("-") : QString::number(float(db::Value(q.value(i)).toDouble())));
                           rows << v.join(QLatin1Char('|'));
                       });
        conn().forEach(QStringLiteral("SELECT MaSV, MaNH, DTB, DTB1, DTB2, DTBBon FROM TongketNH ORDER BY MaSV, MaNH"), {},
                       [&](const QSqlQuery &q) {
                           QStringList v;
                           for (int i = 0; i < 6; ++i)
                               v << (q.value(i).isNull() ? QStringLiteral("-") : QString::number(float(db::Value(q.value(i)).toDouble())));
                           rows << v.join(QLatin1Char('|'));
                       });
        return rows.join(QLatin1Char('\n'));
    }

    // The course columns as the windows describe them: the courses taken, then
    // those of the curricula in their order.
    QStringList referenceColumns(const modTongket::Options &o)
    {
        db::Params p;
        QString taken;
        const QString by = db::codelist::in(conn(), QStringLiteral("substr(A.MaSV, 1, 8)"), m_classes, p);
        // The three kinds differ in the period condition alone: the exact term, the first two
        // characters of the term code for a year, or every term up to and including the given one.
        // For "23" the year query takes 231 and 232 alike.
        if (o.kind == Kind::Term)
            taken = QStringLiteral("SELECT B.MaHP FROM SinhvienLopHP A, LopHP B WHERE A.MaLHP = B.MaLHP AND %1 AND B.MaHK = ? GROUP BY B.MaHP").arg(by);
        else if (o.kind == Kind::Year)
            taken = QStringLiteral("SELECT B.MaHP FROM SinhvienLopHP A, LopHP B WHERE A.MaLHP = B.MaLHP AND %1 AND substr(B.MaHK, 1, 2) = ? "
                                   "GROUP BY B.MaHP").arg(by);
        else
            taken = QStringLiteral("SELECT B.MaHP FROM SinhvienLopHP A, LopHP B WHERE A.MaLHP = B.MaLHP AND %1 AND B.MaHK <= ? GROUP BY B.MaHP")
                        .arg(by);
        // The placeholders for the classes stand before the one for the period in each query, so
        // the period must be appended after the code list has added its values.
        p << o.period;
        QStringList list;
        conn().forEach(taken, p, [&](const QSqlQuery &q) { list << q.value(0).toString(); });
        // A cumulative summary also counts courses that have a stored result but no enrolment. A
        // course found by both queries is in the list twice, which does no harm: the list feeds an
        // IN condition and the final query groups by course.
        if (o.kind == Kind::Cumulative) {
            db::Params k;
            const QString kb = db::codelist::in(conn(), QStringLiteral("substr(MaSV, 1, 8)"), m_classes, k);
            k << o.period;
            conn().forEach(QStringLiteral("SELECT MaHP FROM Ketqua WHERE %1 AND MaHK <= ? GROUP BY MaHP").arg(kb), k,
                           [&](const QSqlQuery &q) { list << q.value(0).toString(); });
        }
        QStringList out;
        db::Params c;
        // Both lists append to the same parameters, so they are built in the order in which their
        // conditions appear in the query. Swapping these two lines would bind courses to the class
        // condition.
        const QString inL = db::codelist::in(conn(), QStringLiteral("MaL"), m_classes, c);
        const QString inH = db::codelist::in(conn(), QStringLiteral("MaHP"), list, c);
        // A course in both curricula gets one column, placed by its average position: with ID 3 in
        // one class and 5 in the other it sorts as 4. The course code settles ties, so both
        // engines give the same order. Courses taken outside the two curricula drop out here.
        conn().forEach(QStringLiteral("SELECT MaHP FROM CTDTLop WHERE %1 AND %2 GROUP BY MaHP ORDER BY AVG(CAST(MaCN AS INTEGER)), AVG(ID), MaHP")
                           .arg(inL, inH),
                       c, [&](const QSqlQuery &q) { out << q.value(0).toString(); });
        return out;
    }

    // One student's row following the windows' description value by value.
    modTongket::Row referenceRow(const modTongket::Options &o, const QString &sv, const QStringList &courses)
    {
        modTongket::Row r;
        // The scale suffix applies only when no single attempt is asked for. Attempt "1" therefore
        // reads DHP1 whatever the scale, while an empty attempt with scale "Bon" reads DHPBon.
        const QString S = o.attempt.isEmpty() ? o.scale : QString();
        const QString mark = QStringLiteral("DHP") + o.attempt + S;
        const QString G = gThangXeploai;
        const bool letter = o.attempt.isEmpty() && o.letter;
        // Letters are made from the 4-point mark at display time. Empty text and the exemption "M"
        // are no numbers and pass through unchanged; converting them would turn both into the
        // letter for 0.
        const auto toLetter = [&](const QString &v) {
            return letter && !v.isEmpty() && v != QLatin1String("M") ? modDiem::DiemChuTuBon(v.toFloat()) : v;
        };
        const auto num = [](const QVariant &v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2); };
        const auto field = [&](const char *table, const char *key, const QString &period, const QString &column) {
            return conn().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE MaSV = ? AND %3 = ?").arg(column, QLatin1String(table), QLatin1String(key)),
                                 {sv, period})
                .variant();
        };
        // A null average leaves the classification empty instead of ranking the student as if he
        // had 0. Averages of a single attempt are stored without a scale suffix, on the 10-point
        // scale, so they are converted first when the classification uses the 4-point one.
        const auto classify = [&](const QVariant &v, bool attempt) {
            if (v.isNull())
                return;
            float x = float(v.toDouble());
            if (attempt && G == QLatin1String("Bon"))
                x = modDiem::DiemBon(x);
            r.classification = modDiem::Xeploai(x, G);
        };
        if (o.kind == Kind::Term || o.kind == Kind::Year) {
            const bool year = o.kind == Kind::Year;
            // Cumulative averages are stored per term, so a year reads them at its third term:
            // "23" becomes "233".
            const QString cumTerm = year ? o.period + QLatin1Char('3') : o.period;
            // The classification reads the average on the scale in gThangXeploai even when the
            // sheet shows another. With an empty scale and "Bon" set, both have to be calculated
            // and stored before the fields are read below; otherwise the classification would use
            // a missing or old figure.
            if (o.attempt.isEmpty() && S != G)
                year ? modDiem::TinhTBNH(sv, o.period, QStringLiteral("DHP") + G) : modDiem::TinhTBHK(sv, o.period, QStringLiteral("DHP") + G);
            year ? modDiem::TinhTBNH(sv, o.period, mark) : modDiem::TinhTBHK(sv, o.period, mark);
            // The cumulative average is calculated without the attempt, since the attempt selects
            // marks for the period's own average alone.
            modDiem::TinhTBTL(sv, cumTerm, QStringLiteral("DHP") + S);
            for (const QString &c : courses) {
                modTongket::Cell cell;
                cell.text = toLetter(year ? modDiem::GetDiemNHHP(sv, c, o.period, mark) : modDiem::GetDiemHKHP(sv, c, o.period, mark));
                const QString cond = year ? QStringLiteral("substr(B.MaHK, 1, 2) = ?") : QStringLiteral("B.MaHK = ?");
                // In a year a student can take the same course in several sections. The order by
                // term and section makes the first row the earliest one, and that row alone
                // decides whether the enrolment is new.
                db::Recordset rs = conn().query(QStringLiteral("SELECT A.Dangkymoi FROM SinhvienLopHP A, LopHP B WHERE A.MaLHP = B.MaLHP "
                                                               "AND A.MaSV = ? AND B.MaHP = ? AND %1 ORDER BY B.MaHK, A.MaLHP")
                                                    .arg(cond),
                                                {sv, c, o.period});
                cell.enrolled = rs.rowCount() > 0;
                cell.isNew = cell.enrolled && rs.at(0, 0).toInt() == 1;
                r.cells << cell;
            }
            // The flag selects the credits: false counts all of the period's enrolments, true the
            // new ones.
            r.creditsAll = QString::number(double(year ? modDiem::TongSotinchiNH(sv, o.period, false) : modDiem::TongSotinchiHK(sv, o.period, false)));
            r.creditsNew = QString::number(double(year ? modDiem::TongSotinchiNH(sv, o.period, true) : modDiem::TongSotinchiHK(sv, o.period, true)));
            const char *table = year ? "TongketNH" : "TongketHK";
            const char *key = year ? "MaNH" : "MaHK";
            r.average = num(field(table, key, o.period, QStringLiteral("DTB") + o.attempt + S));
            // With attempt "1" this reads DTB1 and asks for the conversion; without an attempt it
            // reads the column of the classification scale, such as DTBBon, which needs none.
            classify(field(table, key, o.period, QStringLiteral("DTB") + o.attempt + (o.attempt.isEmpty() ? G : QString())), !o.attempt.isEmpty());
            r.cumulative = num(field("TongketHK", "MaHK", cumTerm, QStringLiteral("DTBTL") + S));
            const QVariant rl = field(table, key, o.period, QStringLiteral("DiemRL"));
            r.conduct = rl.isNull() ? QString() : modRenluyen::XeploaiRL(QString::number(rl.toDouble()));
            r.note = db::Value(field(table, key, o.period, QStringLiteral("Ghichu"))).toString();
            r.awards = year ? modDiem::DSKhenthuongNH(sv, o.period) : modDiem::DSKhenthuongHK(sv, o.period);
            r.discipline = year ? modDiem::DSKyluatNH(sv, o.period) : modDiem::DSKyluatHK(sv, o.period);
            return r;
        }
        // From here on the kind is cumulative. As above, the figure on the classification scale is
        // stored first when the shown scale is a different one.
        if (S != G)
            modDiem::TinhTBTL(sv, o.period, QStringLiteral("DHP") + G);
        modDiem::TinhTBTL(sv, o.period, QStringLiteral("DHP") + S);
        // The lowest passing letter depends on the first character of the student code, so it is
        // looked up per student and not once per sheet.
        const QString pass = modGlobal::GetDiemChuDat(sv.left(1));
        for (const QString &c : courses) {
            modTongket::Cell cell;
            const QString v = modDiem::GetDiemTLHP(sv, c, o.period, QStringLiteral("DHP") + S);
            cell.inCurriculum = modDiem::CoHPTrongCTDT(sv, c);
            // Failure is judged by the stored letter even when the cell shows a number, so the
            // mark's shade does not depend on the chosen scale. An exempted course is never
            // failed.
            cell.failed = v != QLatin1String("M") && !modDiem::letterPasses(modDiem::GetDiemTLHP(sv, c, o.period, QStringLiteral("DHPChu")), pass);
            // Every enrolment up to the period counts, so a course taken in 222 and repeated in
            // 231 gives 2 for period 231 and 1 for period 222.
            cell.enrolments = count(QStringLiteral("SELECT count(*) FROM SinhvienLopHP A, LopHP B WHERE A.MaLHP = B.MaLHP AND A.MaSV = ? "
                                                   "AND B.MaHP = ? AND B.MaHK <= ?"),
                                    {sv, c, o.period});
            cell.text = toLetter(v);
            r.cells << cell;
        }
        // The period average, the two credit counts, the awards and the discipline stay empty in a
        // cumulative row; the comparison therefore also checks that the load leaves them empty.
        r.cumulative = num(field("TongketHK", "MaHK", o.period, QStringLiteral("DTBTL") + S));
        classify(field("TongketHK", "MaHK", o.period, QStringLiteral("DTBTL") + G), false);
        const QVariant credits = field("TongketHK", "MaHK", o.period, QStringLiteral("SotinchiTL"));
        r.cumulativeCredits = credits.isNull() ? QString() : db::numberText(credits.toDouble());
        // Cumulative conduct is kept per year, so term "232" reads the row of year "23".
        const QVariant rl = field("TongketNH", "MaNH", o.period.left(2), QStringLiteral("DiemRLTL"));
        r.conduct = rl.isNull() ? QString() : modRenluyen::XeploaiRL(QString::number(rl.toDouble()));
        r.note = db::Value(field("TongketHK", "MaHK", o.period, QStringLiteral("GhichuTL"))).toString();
        return r;
    }

    int count(const QString &sql, const db::Params &p) { return conn().scalar(sql, p).toInt(); }

    // A sheet of the two classes as text, with the designer for its figures.
    QString sheet(Kind kind, const modTongket::Options &o, std::unique_ptr<rptTongket> &r, int language)
    {
        const QString code = QLatin1String(modTongket::spec(kind).reportCode);
        // The language is a column of the report's own record, so it has to be written before the
        // report texts are loaded. The test passes 0 for Vietnamese and 1 for English.
        testkit::seeded(conn(), QStringLiteral("UPDATE Baocao SET Ngonngu = ? WHERE MaBC = ?"), {language, code});
        modGlobal::LoadDorongcot(code);
        LoadNoidungBC(code);
        gTieude1 = GetTruongBaocao(code, QStringLiteral("Tieude")).toUpper();
        gTieude2 = QStringLiteral("KẾ TOÁN");
        // The caller owns the designer. It has to outlive the pages, whose placed controls are
        // read by pointer below, and the tests go on to read its summary after this method
        // returns.
        r = std::make_unique<rptTongket>(kind);
        r->SetupReport(db::codelist::make(m_classes), o.period, o.attempt, o.scale, o.letter,
                       db::codelist::make(modTongket::studentsOfClasses(m_classes)));
        const QVector<report::Page> pages = report::Layout(*r).run();
        // The cells as printed: a name too long for its narrow column wraps, so the PDF's lines break it.
        m_captions.clear();
        for (const report::Page &p : pages)
            for (const report::PlacedControl &pc : report::placedControls(p))
                if (pc.control->type() == report::ControlType::Label)
                    m_captions << static_cast<const report::Label *>(pc.control)->caption;
        // The language is part of the name, so the English sheet does not overwrite the Vietnamese
        // one of the same report.
        const QString file = m_dir.filePath(code + QString::number(language) + QStringLiteral(".pdf"));
        report::exportPdf(pages, file);
        // One line per label row; the statistics may wrap, so blanks are evened out.
        return testkit::pdfText(file).simplified();
    }

    QString m_scale, m_shown;
    QStringList m_captions;
    QStringList m_classes;
    QString m_term;
    QTemporaryDir m_dir;
};

TEST_P(GeneratedSummary, SetBasedLoadEqualsTheValueByValueReference)
{
    // Later steps cut the year from the first two characters of the term and index the classes, so
    // both sizes are checked before anything else.
    ASSERT_EQ(m_classes.size(), 2);
    ASSERT_EQ(m_term.size(), 3);
    const QStringList students = modTongket::studentsOfClasses(m_classes);
    ASSERT_GE(students.size(), 4);
    const auto option = [](Kind k, const QString &period, const char *attempt, const char *scale, bool letter) {
        modTongket::Options o;
        o.kind = k;
        o.period = period;
        o.attempt = QLatin1String(attempt);
        o.scale = QLatin1String(scale);
        o.letter = letter;
        return o;
    };
    const QString year = m_term.left(2);
    // Builds the second term of the year before, padded to two digits: from "231" it makes "222",
    // and a year of 10 would give "092".
    const QString earlier = QStringLiteral("%1%2").arg(m_term.left(2).toInt() - 1, 2, 10, QLatin1Char('0')).arg(2);
    // Each kind runs at least twice. The letter cases use the "Bon" scale, because letters are
    // derived from 4-point marks; the empty scale makes the shown and the classification scale
    // differ, and the attempt cases read the separate mark columns.
    const modTongket::Options cases[] = {
        option(Kind::Term, m_term, "", "", false),       option(Kind::Term, earlier, "", "Bon", true),
        option(Kind::Term, earlier, "1", "", false),     option(Kind::Year, year, "", "", false),
        option(Kind::Year, year, "2", "", false),        option(Kind::Cumulative, m_term, "", "", false),
        option(Kind::Cumulative, earlier, "", "Bon", true),
    };
    for (const modTongket::Options &o : cases) {
        SCOPED_TRACE(std::string(modTongket::spec(o.kind).form) + " " + o.period.toStdString() + " lan " + o.attempt.toStdString() + " "
                     + o.scale.toStdString());
        const modTongket::Summary s = modTongket::load(o, m_classes, students);
        // The snapshot must be taken between the load and the first reference row. The reference
        // calls the modDiem calculations, which store into the same tables, so a later snapshot
        // would no longer show what the load had written.
        const QString stored = snapshot();
        QStringList codes;
        for (const modTongket::Course &c : s.courses)
            codes << c.maHP;
        // Cells are compared by position, so a difference in the columns has to stop the test
        // here; going on would compare marks of different courses or read past the end.
        ASSERT_EQ(codes, referenceColumns(o));
        ASSERT_EQ(s.rows.size(), students.size());
        for (const modTongket::Row &row : s.rows) {
            const modTongket::Row ref = referenceRow(o, row.maSV, codes);
            SCOPED_TRACE(row.maSV.toStdString());
            for (int i = 0; i < int(codes.size()); ++i) {
                const modTongket::Cell &a = row.cells.at(i), &b = ref.cells.at(i);
                EXPECT_EQ(a.text, b.text) << codes.at(i).toStdString();
                // Shades are compared in place of the raw flags, because the reference fills only
                // the flags its kind uses: enrolled and isNew for a term or year, inCurriculum,
                // failed and enrolments for a cumulative summary.
                EXPECT_EQ(modTongket::windowShade(o.kind, a), modTongket::windowShade(o.kind, b)) << codes.at(i).toStdString();
                EXPECT_EQ(modTongket::sheetShade(o.kind, a), modTongket::sheetShade(o.kind, b)) << codes.at(i).toStdString();
                EXPECT_EQ(modTongket::sheetUnderline(o.kind, a), modTongket::sheetUnderline(o.kind, b)) << codes.at(i).toStdString();
            }
            EXPECT_EQ(row.creditsAll, ref.creditsAll);
            EXPECT_EQ(row.creditsNew, ref.creditsNew);
            EXPECT_EQ(row.average, ref.average);
            EXPECT_EQ(row.cumulative, ref.cumulative);
            EXPECT_EQ(row.cumulativeCredits, ref.cumulativeCredits);
            EXPECT_EQ(row.classification, ref.classification);
            EXPECT_EQ(row.conduct, ref.conduct);
            EXPECT_EQ(row.awards, ref.awards);
            EXPECT_EQ(row.discipline, ref.discipline);
            EXPECT_EQ(row.note, ref.note);
        }
        // The reference stored its figures one by one: the load had stored the same.
        EXPECT_EQ(snapshot(), stored);
    }
}

// The columns are the courses taken by the students whose codes carry the
// classes' codes, wherever they now belong: one of them moved to another
// class still brings his course, and a student moved in from elsewhere does
// not bring his.
TEST_P(GeneratedSummary, ColumnsFollowTheStudentsCodesNotTheirPresentClass)
{
    ASSERT_EQ(m_classes.size(), 2);
    db::Params p;
    const QString inL = db::codelist::in(conn(), QStringLiteral("MaL"), m_classes, p);
    // Any class other than the chosen two will do; the smallest code makes the choice the same on
    // each run.
    const QString outside = db::Value(conn().scalar(QStringLiteral("SELECT MIN(MaL) FROM Lop WHERE NOT %1").arg(inL), p)).toString();
    ASSERT_FALSE(outside.isEmpty());
    // Two courses of the classes' curricula that none of their students took.
    modTongket::Options o;
    o.kind = Kind::Cumulative;
    o.period = m_term;
    QStringList untaken;
    {
        // The taken courses are collected before the students are moved and enrolled below. Read
        // afterwards, they would already include the leaver's new course.
        const QStringList taken = referenceColumns(o);
        db::Params c;
        const QString in = db::codelist::in(conn(), QStringLiteral("MaL"), m_classes, c);
        conn().forEach(QStringLiteral("SELECT DISTINCT MaHP FROM CTDTLop WHERE %1 ORDER BY MaHP").arg(in), c, [&](const QSqlQuery &q) {
            if (!taken.contains(q.value(0).toString()))
                untaken << q.value(0).toString();
        });
    }
    // One course goes to each of the two students, so that a column can be traced to the student
    // who brought it.
    ASSERT_GE(untaken.size(), 2);
    const QString first = QStringLiteral("SELECT MIN(MaSV) FROM Sinhvien WHERE MaL = ?");
    const QString leaver = db::Value(conn().scalar(first, {m_classes.first()})).toString();
    const QString comer = db::Value(conn().scalar(first, {outside})).toString();
    ASSERT_FALSE(leaver.isEmpty());
    ASSERT_FALSE(comer.isEmpty());
    // The two students change places while their codes stay as they are. The leaver's code still
    // begins with the chosen class, the comer's does not, and that is the difference the columns
    // must follow.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET MaL = ? WHERE MaSV = ?"), {outside, leaver});
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET MaL = ? WHERE MaSV = ?"), {m_classes.first(), comer});
    for (const auto &[student, course] : {std::pair{leaver, untaken.at(0)}, std::pair{comer, untaken.at(1)}}) {
        // Each student gets a section of his own course, with a mark, in the term that ends the
        // cumulative period, so the period condition cannot be what keeps a course out.
        const QString section = QStringLiteral("ZZ") + course.right(8);
        testkit::seeded(conn(), QStringLiteral("INSERT INTO LopHP (MaLHP, MaHK, MaHP) VALUES (?, ?, ?)"), {section, m_term, course});
        testkit::seeded(conn(), QStringLiteral("INSERT INTO SinhvienLopHP (MaSV, MaLHP, DHP) VALUES (?, ?, 8)"), {student, section});
    }
    // The rows follow the present class, so the comer is among the students although his course
    // gets no column. Without the check below, a missing column could simply mean that he was not
    // loaded.
    const QStringList students = modTongket::studentsOfClasses(m_classes);
    ASSERT_TRUE(students.contains(comer));
    QStringList codes;
    for (const modTongket::Course &c : modTongket::load(o, m_classes, students).courses)
        codes << c.maHP;
    EXPECT_EQ(codes, referenceColumns(o));
    EXPECT_TRUE(codes.contains(untaken.at(0)));
    EXPECT_FALSE(codes.contains(untaken.at(1)));
}

TEST_P(GeneratedSummary, SheetsOfTwoClassesInBothLanguages)
{
    ASSERT_EQ(m_classes.size(), 2);
    QStringList names;
    // The states are the ones SetUp put in gTinhtrangHienthi; with another set the test would look
    // for names that the sheet leaves out, or miss some that it prints.
    conn().forEach(QStringLiteral("SELECT Ten FROM Sinhvien WHERE (MaL = ? OR MaL = ?) AND Tinhtrang IN (0, 1, 2, 3)"), {m_classes.at(0), m_classes.at(1)},
                   [&](const QSqlQuery &q) { names << q.value(0).toString(); });
    struct Case {
        Kind kind;
        QString period;
        const char *attempt;
        const char *titleVn, *titleEn;
    } cases[] = {{Kind::Term, m_term, "", "Xếp loại", "Classification"},
                 {Kind::Year, m_term.left(2), "", "Xếp loại", "Classification"},
                 {Kind::Cumulative, m_term, "", "Xếp loại", "Classification"}};
    // "label : class n (x.x%), ..." for the seven classes, then the unclassified when there are any.
    const auto statistics = [](const QString &head, const QStringList &classes) {
        // Each class adds two capture groups, first the count and then the share. The names are
        // escaped because "T.bình khá" contains a dot, which would otherwise match any character.
        QStringList parts;
        for (const QString &c : classes)
            parts << QRegularExpression::escape(c) + QStringLiteral(" (\\d+) \\((\\d+\\.\\d)%\\)");
        return QRegularExpression(QRegularExpression::escape(head) + QStringLiteral(" : ") + parts.join(QStringLiteral(", ")));
    };
    const QStringList vn{QStringLiteral("Xuất sắc"), QStringLiteral("Giỏi"), QStringLiteral("Khá"), QStringLiteral("T.bình khá"),
                         QStringLiteral("Trung bình"), QStringLiteral("Yếu"), QStringLiteral("Kém")};
    const QStringList en{QStringLiteral("Excellent"), QStringLiteral("Very good"), QStringLiteral("Good"),
                         QStringLiteral("Fairly good"), QStringLiteral("Average"), QStringLiteral("Weak"), QStringLiteral("Poor")};
    for (const Case &c : cases) {
        SCOPED_TRACE(modTongket::spec(c.kind).reportCode);
        modTongket::Options o;
        o.kind = c.kind;
        o.period = c.period;
        std::unique_ptr<rptTongket> r;
        const QString text = sheet(c.kind, o, r, 0);
        ASSERT_FALSE(r->summary().rows.isEmpty());
        for (const QString &n : std::as_const(names))
            EXPECT_TRUE(m_captions.contains(n)) << n.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Họ và tên")));
        // The statistics line counts every student of the sheet once: its
        // counts add up to the rows and its shares to 100 %.
        const QRegularExpressionMatch m = statistics(QString::fromUtf8(c.titleVn), vn).match(text);
        ASSERT_TRUE(m.hasMatch()) << text.toStdString();
        QString line = text.mid(m.capturedStart());
        // The conduct statistics follow in the same "n (x.x%)" form, so the text is cut before
        // them; otherwise those students would be counted twice. The text starts at the
        // classification heading, which is why a hit must lie beyond position 0.
        if (const qsizetype conduct = line.indexOf(QStringLiteral("Kết quả rèn luyện :")); conduct > 0)
            line.truncate(conduct);
        qint64 counted = 0, classified = 0;
        double share = 0;
        static const QRegularExpression entry(QStringLiteral("(\\d+) \\((\\d+\\.\\d)%\\)"));
        int entries = 0;
        for (auto it = entry.globalMatch(line); it.hasNext(); ++entries) {
            const QRegularExpressionMatch e = it.next();
            counted += e.captured(1).toLongLong();
            share += e.captured(2).toDouble();
        }
        for (const modTongket::Row &row : r->summary().rows)
            if (row.classified && row.classNumber >= 1 && row.classNumber <= 7)
                ++classified;
        EXPECT_GE(entries, 7);
        EXPECT_EQ(counted, r->summary().rows.size()) << line.left(300).toStdString();
        // A share printed with one decimal is off by up to 0.05, and these errors add up. The
        // tolerance grows with the number of entries: 0.7 for seven, 0.8 when the unclassified are
        // listed too.
        EXPECT_NEAR(share, 100.0, 0.1 * entries) << line.left(300).toStdString();
        qint64 listed = 0;
        // Counts are in the odd groups: class 1 in group 1, class 2 in group 3, class 7 in group
        // 13. They leave out the unclassified, so their sum must equal the rows with a class
        // number from 1 to 7.
        for (int i = 1; i <= 7; ++i)
            listed += m.captured(2 * i - 1).toLongLong();
        EXPECT_EQ(listed, classified);
        // The fixed columns alone are wider than portrait A4: the layout scales the table to the print width.
        EXPECT_TRUE(r->layoutFaults().empty()) << report::describeFaults(r->layoutFaults(), r->reportCode).join('\n').toStdString();

        // The turned course headings print whole.
        for (const modTongket::Course &course : r->summary().courses)
            EXPECT_TRUE(text.contains(course.viettat)) << course.viettat.toStdString();

        // This call replaces the designer in r, so the loop below reads the courses of the English
        // sheet and not those of the one before.
        const QString english = sheet(c.kind, o, r, 1);
        for (const modTongket::Course &course : r->summary().courses)
            EXPECT_TRUE(english.contains(course.viettatEN)) << course.viettatEN.toStdString();
        EXPECT_TRUE(english.contains(QStringLiteral("Full name")));
        EXPECT_FALSE(english.contains(QStringLiteral("Họ và tên")));
        EXPECT_TRUE(statistics(QString::fromUtf8(c.titleEn), en).match(english).hasMatch()) << english.toStdString();
    }
}

// Started without its options dialog (no titles handed over), each sheet
// makes its titles from its arguments and prints them, with the class and the
// period, on every page.
TEST_P(GeneratedSummary, SheetsTitledFromTheirArgumentsOnEveryPage)
{
    ASSERT_FALSE(m_classes.isEmpty());
    const QStringList one{m_classes.first()};
    const struct {
        Kind kind;
        QString period, attempt;
    } cases[] = {{Kind::Term, m_term, QStringLiteral("1")}, {Kind::Year, m_term.left(2), QString()}, {Kind::Cumulative, m_term, QString()}};
    for (const auto &c : cases) {
        const QString code = QLatin1String(modTongket::spec(c.kind).reportCode);
        SCOPED_TRACE(code.toStdString());
        // Tall rows make the class run over several pages, on the sheet's
        // stored turned paper: a page turned for its table gives its rows'
        // blank room back for the sheets the turn cost.
        testkit::seeded(conn(), QStringLiteral("UPDATE Baocao SET RowHeight = 1500, Ngonngu = 0, Horizontal = 1 WHERE MaBC = ?"), {code});
        modGlobal::LoadDorongcot(code);
        LoadNoidungBC(code);
        // The titles are globals that sheet() fills, so they are cleared for each case; a title
        // left over from another sheet would be printed in place of the one under test.
        gTieude1.clear();
        gTieude2.clear();
        rptTongket r(c.kind);
        r.SetupReport(db::codelist::make(one), c.period, c.attempt, QString(), false,
                      db::codelist::make(modTongket::studentsOfClasses(one)));
        const QVector<report::Page> pages = report::Layout(r).run();
        ASSERT_GE(pages.size(), 2);
        const QString file = m_dir.filePath(code + QStringLiteral("-own.pdf"));
        report::exportPdf(pages, file);
        // pdftotext ends each page with a form feed, so the empty piece after the last one is
        // dropped. The count is then compared with the layout's pages, which lets an index in the
        // messages below stand for a page number.
        const QStringList texts = testkit::pdfText(file).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        ASSERT_EQ(texts.size(), pages.size());
        const QString title = sheetTitle(c.kind, c.period, c.attempt);
        const QString periodName = c.kind == Kind::Year ? modGlobal::TenNamhoc(c.period, false) : modGlobal::TenHocky(c.period, false);
        // The expected title comes from the program's own function, so it is first checked for the
        // period's name. This also rules out an empty title, which every page would seem to
        // contain.
        ASSERT_TRUE(title.contains(periodName.toUpper())) << title.toStdString();
        if (!c.attempt.isEmpty()) {
            EXPECT_TRUE(title.contains(GetNoidungBC(QStringLiteral("lan1")).toUpper())) << title.toStdString();
        }
        const QString classLine = sheetClassTitle(c.kind, one);
        // QString::contains is true for an empty string, so without this check the search for the
        // class line could pass on pages that print none.
        ASSERT_FALSE(classLine.isEmpty());
        for (int p = 0; p < texts.size(); ++p) {
            // Long titles may wrap in the PDF; evening out the blanks turns the line breaks into
            // single spaces, so that a wrapped title is still found.
            const QString page = texts.at(p).simplified();
            EXPECT_TRUE(page.contains(title)) << "page " << p + 1 << ": " << page.left(400).toStdString();
            EXPECT_TRUE(page.contains(classLine)) << "page " << p + 1 << ": " << page.left(400).toStdString();
        }
    }
}

CAD_DB_TEST(GeneratedSummary);

} // namespace summaries_generated_test
