// The transcripts of a generated class as PDF, read back with pdftotext:
// every student's name and grades, the titles in both languages, one
// transcript per page run, and nothing written to the database.
#include "transcripts/rptTranscript.h"

#include "gen/Generator.h"
#include "reports/Layout.h"
#include "reports/Render.h"
#include "shared/Profile.h"
#include "shared/db/CodeList.h"
#include "shared/db/Value.h"
#include "shared/modGlobal.h"
#include "testkit/Guard.h"
#include "testkit/TestDb.h"
#include "testkit/Tools.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace transcripts;

// Fills a test database with 60 generated students, prints four kinds of transcript to PDF and
// compares the extracted text with values queried straight from the tables. SetUp chooses one
// class and stores its codes and names; print() then lays out, exports and reads back a report for
// whatever m_codes holds at that moment. A test therefore narrows a report to one student by
// overwriting m_codes before it calls print(). Language is changed through the report's database
// row, so setLanguage() has to come before the print it is meant to affect.
class TranscriptPdf : public testkit::DbTest {
protected:
    void SetUp() override
    {
        testkit::DbTest::SetUp();
        // A fatal assertion inside the base SetUp returns from that function alone, so without
        // this check generation would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        m_saved = profile();
        gen::Options o;
        o.students = 60;
        // Size and seed decide the data the tests lean on: at least two students in the chosen
        // class, and five passed curriculum courses for its first student. Changing either can
        // trip those assertions.
        o.seed = 5;
        gen::fill(conn(), o);
        // The class with the most results: its students in class order.
        const QString maL = conn()
                                .scalar(QStringLiteral("SELECT S.MaL FROM Sinhvien S, Ketqua K WHERE S.MaSV = K.MaSV "
                                                       "GROUP BY S.MaL ORDER BY count(*) DESC, S.MaL LIMIT 1"))
                                .toString();
        // Ordering by TT fixes who m_codes.first() is; two tests below take that student as their
        // subject.
        conn().forEach(QStringLiteral("SELECT MaSV, Holot, Ten FROM Sinhvien WHERE MaL = ? ORDER BY TT"), {maL},
                       [&](const QSqlQuery &q) {
                           m_codes << q.value(0).toString();
                           // QString::contains is case-sensitive and the reports are searched for
                           // capitals, so "Nguyen Van" and "An" are kept as "NGUYEN VAN AN".
                           m_names << (q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString()).toUpper();
                       });
    }
    void TearDown() override
    {
        profile() = m_saved;
        testkit::DbTest::TearDown();
    }

    // The report as text, with its page count.
    QString print(Kind kind, int *pages, const QString &courses = {}, const QStringList &options = {})
    {
        // Loaded again for the code of the kind being printed, before the report object is built.
        modGlobal::LoadDorongcot(reportCodeOf(kind));
        rptTranscript r(kind);
        r.SetupReport(db::codelist::make(m_codes), courses);
        const QVector<report::Page> out = report::Layout(r).run();
        *pages = int(out.size());
        // Printing a kind in a second language reuses this path. The earlier result is unaffected
        // because its text is already in a QString when print() returns.
        const QString file = m_dir.filePath(reportCodeOf(kind) + QStringLiteral(".pdf"));
        report::exportPdf(out, file);
        return testkit::pdfText(file, options);
    }

    // The tests use mode 1 for English and 0 for Vietnamese. The row is chosen by report code, so
    // the other kinds keep their setting.
    void setLanguage(Kind kind, int mode)
    {
        testkit::seeded(conn(), QStringLiteral("UPDATE Baocao SET Ngonngu = ? WHERE MaBC = ?"), {mode, reportCodeOf(kind)});
    }

    // Joins row counts and sums of stored figures into one string, so an added log entry or a
    // rewritten average shows up as a difference. Baocao is left out, which lets a test switch
    // languages between two fingerprints.
    QString fingerprint()
    {
        QStringList rows;
        for (const char *sql : {"SELECT count(*), sum(DTBTL), sum(SotinchiTL) FROM Sinhvien", "SELECT count(*), sum(DTB) FROM TongketHK",
                                "SELECT count(*) FROM Nhatky", "SELECT count(*), sum(DHP) FROM Ketqua"})
            rows << db::Value(conn().scalar(QLatin1String(sql))).toString();
        return rows.join(QLatin1Char('|'));
    }

    InstitutionProfile m_saved;
    QTemporaryDir m_dir;
    // Filled in step, so an index means the same student in both; tests that shorten m_codes leave
    // m_names at full class length.
    QStringList m_codes, m_names;
};

TEST_P(TranscriptPdf, EveryTranscriptOfAClassInBothLanguages)
{
    // With a single student the page check below would hold for a report that ran everyone
    // together on one page.
    ASSERT_GE(m_codes.size(), 2);
    const QString before = fingerprint();

    struct Case {
        Kind kind;
        const char *titleVn;
    } cases[] = {{Kind::Cumulative, "BẢNG ĐIỂM TÍCH LŨY"}, {Kind::Graduation, "BẢNG ĐIỂM TỐT NGHIỆP"},
                 {Kind::StudyRecord, "BẢNG ĐIỂM HỌC TẬP"}, {Kind::Certificate, "GIẤY CHỨNG NHẬN KẾT QUẢ HỌC TẬP"}};
    for (const Case &c : cases) {
        int pages = 0;
        const QString text = print(c.kind, &pages);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.titleVn))) << reportCodeOf(c.kind).toStdString();
        for (const QString &name : std::as_const(m_names))
            EXPECT_TRUE(text.contains(name)) << name.toStdString() << " in " << reportCodeOf(c.kind).toStdString();
        // Each student starts a page of its own.
        EXPECT_GE(pages, m_codes.size()) << reportCodeOf(c.kind).toStdString();
        if (c.kind == Kind::Cumulative) {
            EXPECT_TRUE(text.contains(QStringLiteral("Tổng số tín chỉ tích lũy : "))) << text.left(3000).toStdString();
        }

        setLanguage(c.kind, 1);
        const QString english = print(c.kind, &pages);
        EXPECT_TRUE(english.contains(QStringLiteral("Student ID"))) << reportCodeOf(c.kind).toStdString();
        // Guards against a report that adds English labels but keeps its Vietnamese title.
        EXPECT_FALSE(english.contains(QString::fromUtf8(c.titleVn)));
        setLanguage(c.kind, 0);
    }
    EXPECT_EQ(fingerprint(), before);
}

TEST_P(TranscriptPdf, CumulativeTranscriptListsEachPassedCourseOfTheCurriculumWithItsGrade)
{
    // The first student's courses as the curriculum and the results tables
    // hold them: passed (or exempted) courses of his class's common part and
    // specialisation, with their grades and credits.
    const QString code = m_codes.first();
    m_codes = QStringList{code};
    // The specialisation selects which curriculum rows count beside the common part, stored under
    // '000'.
    const QString specialisation = conn().scalar(QStringLiteral("SELECT MaCNG FROM Sinhvien WHERE MaSV = ?"), {code}).toString();
    struct Line {
        QString name, grade;
    };
    QVector<Line> lines;
    // Summed as a double and later put into the text by arg(), which drops trailing zeros: 62.0 is
    // looked for as "62".
    double credits = 0;
    // The bound values are, in order, the class (first eight characters of the student code), the
    // specialisation, the student and the pass mark found from the code's first character. A row
    // with Loai = 1 qualifies whatever its grade, even with none.
    conn().forEach(QStringLiteral("SELECT H.Hocphan, K.DHP, K.Loai, C.Sotinchi FROM Ketqua K JOIN Hocphan H ON H.MaHP = K.MaHP "
                                  "JOIN CTDTLop C ON C.MaHP = K.MaHP AND C.MaL = ? AND (C.MaCN = '000' OR C.MaCN = ?) "
                                  "WHERE K.MaSV = ? AND (K.Loai = 1 OR K.DHP >= ?)"),
                   {code.left(8), specialisation, code, double(modGlobal::GetDiemDat(code.left(1)))}, [&](const QSqlQuery &q) {
                       // A missing grade becomes an empty text, which the row check accepts on the
                       // name alone; a grade of 8 becomes "8.0".
                       lines << Line{q.value(0).toString(), q.value(1).isNull() ? QString()
                                                                                 : QString::number(q.value(1).toDouble(), 'f', 1)};
                       credits += q.value(3).toDouble();
                   });
    ASSERT_GE(lines.size(), 5);
    // Results stored under the code in other letters are the student's all the same.
    for (const bool lowered : {false, true}) {
        SCOPED_TRACE(lowered ? "results stored in lower case" : "results as generated");
        if (lowered) {
            // Must change at least one row, or the second pass would just repeat the first. The
            // expected lines and credits were read before this update, so they still describe the
            // original results.
            ASSERT_GT(testkit::seeded(conn(), QStringLiteral("UPDATE Ketqua SET MaSV = ? WHERE MaSV = ?"), {code.toLower(), code}), 0);
        }
        int pages = 0;
        // The -layout option makes pdftotext keep columns side by side, so a course and its grade
        // land in the same text row.
        const QString text = print(Kind::Cumulative, &pages, {}, {QStringLiteral("-layout")});
        const QStringList rows = text.split(QLatin1Char('\n'));
        for (const Line &l : std::as_const(lines)) {
            const bool shown = std::any_of(rows.cbegin(), rows.cend(), [&](const QString &row) {
                static const QRegularExpression word(QStringLiteral("\\s+"));
                // The name is cut to 24 characters so that a long one broken over two rows still
                // matches. The grade must equal a whole word of the row: "5.0" is not found in
                // "15.0".
                return row.contains(l.name.left(24)) && (l.grade.isEmpty() || row.split(word, Qt::SkipEmptyParts).contains(l.grade));
            });
            EXPECT_TRUE(shown) << l.name.toStdString() << " " << l.grade.toStdString() << "\n" << text.toStdString();
        }
        // No other course: the credits they add up to.
        EXPECT_TRUE(text.contains(QStringLiteral("Tổng số tín chỉ tích lũy : %1").arg(credits))) << credits << "\n" << text.toStdString();
    }
}

TEST_P(TranscriptPdf, StudyRecordOfChosenCourses)
{
    // Two of the first student's results, one of which is only in the list: both printed in term order.
    const QString code = m_codes.first();
    QStringList courses;
    QStringList names;
    conn().forEach(QStringLiteral("SELECT A.MaHP, B.Hocphan FROM Ketqua A, Hocphan B WHERE A.MaHP = B.MaHP AND A.MaSV = ? "
                                  "ORDER BY A.MaHK DESC, A.MaLHP"),
                   {code}, [&](const QSqlQuery &q) {
                       // The query runs from the latest term backwards, so the two courses kept
                       // are the student's most recent results.
                       if (courses.size() < 2) {
                           courses << q.value(0).toString();
                           names << q.value(1).toString();
                       }
                   });
    ASSERT_EQ(courses.size(), 2);
    m_codes = QStringList{code};
    int pages = 0;
    // The chosen courses travel as a code list in the second argument, which the other tests leave
    // empty.
    const QString text = print(Kind::StudyRecord, &pages, db::codelist::make(courses));
    EXPECT_EQ(pages, 1);
    // Twelve characters are enough to recognise a course whose name wraps in its column.
    for (const QString &n : std::as_const(names))
        EXPECT_TRUE(text.contains(n.left(12))) << n.toStdString() << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Tổng số tín chỉ đã học : ")));
}

CAD_DB_TEST(TranscriptPdf);
