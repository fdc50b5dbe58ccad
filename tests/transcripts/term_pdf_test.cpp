// The section-table transcripts and the certificates of generated students as
// PDF read back with pdftotext, the whole-course figures against the grade
// module's stored computation, the conduct line, the renderer and the keys
// that print them.
#include "transcripts/rptCertificate.h"
#include "transcripts/rptTermTranscript.h"
#include "transcripts/rptTranscript.h"

#include "gen/Generator.h"
#include "grades/modDiem.h"
#include "mainwindow/frmMain.h"
#include "reports/Layout.h"
#include "reports/LayoutAudit.h"
#include "reports/Render.h"
#include "shared/RecordText.h"
#include "shared/db/CodeList.h"
#include "shared/db/Value.h"
#include "shared/modDeclares.h"
#include "shared/modGlobal.h"
#include "testkit/Guard.h"
#include "testkit/TestDb.h"
#include "testkit/Tools.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace transcripts;

// Prints term, year and whole-course transcripts and certificates for three students of a
// generated class, and checks their text against direct queries and the grade module's stored
// figures. SetUp keeps the whole class for the figure comparison and its first three students for
// printing. The term() helper builds a report and hands it to pdf(), which lays it out, reports
// layout faults, exports it and returns the text. Rows, language and the workstation option must
// be changed before the report is set up. Further tests run the renderer as a separate program and
// check the menu keys, the latter without a database.
class SectionTranscripts : public testkit::DbTest {
protected:
    void SetUp() override
    {
        testkit::DbTest::SetUp();
        if (HasFatalFailure())
            return;
        gen::Options o;
        o.students = 60;
        // The tests need three students in the class and an enrolment for the first of them; a
        // different seed or size has to keep both true.
        o.seed = 7;
        gen::fill(conn(), o);
        // Three students of the class with the most enrolments, and a term the first one studied.
        const QString maL = conn()
                                .scalar(QStringLiteral("SELECT S.MaL FROM Sinhvien S, SinhvienLopHP K WHERE S.MaSV = K.MaSV "
                                                       "GROUP BY S.MaL ORDER BY count(*) DESC, S.MaL LIMIT 1"))
                                .toString();
        conn().forEach(QStringLiteral("SELECT MaSV, Holot, Ten FROM Sinhvien WHERE MaL = ? ORDER BY TT"), {maL},
                       [&](const QSqlQuery &q) {
                           m_class << q.value(0).toString();
                           // The whole class goes to m_class, while printing is limited to the
                           // first three by TT, which keeps page and log counts small and known.
                           if (m_codes.size() < 3) {
                               m_codes << q.value(0).toString();
                               m_names << (q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString()).toUpper();
                           }
                       });
        // The student's earliest term by code. value(0) yields an empty string when no student was
        // found, where first() would be undefined; m_term then stays empty and the size assertion
        // in the first test reports it.
        m_term = conn()
                     .scalar(QStringLiteral("SELECT B.MaHK FROM SinhvienLopHP A, LopHP B WHERE A.MaLHP = B.MaLHP AND A.MaSV = ? "
                                            "ORDER BY B.MaHK LIMIT 1"),
                             {m_codes.value(0)})
                     .toString();
    }
    void TearDown() override
    {
        // TearDown also runs after a fatal assertion, so a test that stops with the option at 1
        // does not leave the conduct line switched on for the next one.
        testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("ShowRenluyen"), QStringLiteral("0"));
        testkit::DbTest::TearDown();
    }

    // A template because three different report classes pass through here. The caller must have
    // run SetupReport() on r already.
    template <typename R>
    QString pdf(R &r, const QString &name, int *pages)
    {
        const QVector<report::Page> out = report::Layout(r).run();
        // Read after run(), since the faults concern the layout just made. It is an EXPECT because
        // the ASSERT macros return without a value and cannot be used in a function returning
        // QString.
        EXPECT_TRUE(r.layoutFaults().empty()) << report::describeFaults(r.layoutFaults(), name).join(QLatin1Char('\n')).toStdString();
        *pages = int(out.size());
        const QString file = m_dir.filePath(name + QStringLiteral(".pdf"));
        report::exportPdf(out, file);
        return testkit::pdfText(file);
    }
    // What code holds depends on the period: a term such as "231", a year such as "23", or nothing
    // for the whole course. An empty student list falls back to m_codes.
    QString term(Period period, const QString &code, int *pages, const QStringList &students = {})
    {
        modGlobal::LoadDorongcot(reportCodeOf(period));
        rptTermTranscript r(period);
        r.SetupReport(db::codelist::make(students.isEmpty() ? m_codes : students), code);
        return pdf(r, reportCodeOf(period), pages);
    }
    // Takes the report code itself, as the periods and the certificate layouts are separate types
    // with their own reportCodeOf().
    void setLanguage(const QString &maBC, int mode)
    {
        testkit::seeded(conn(), QStringLiteral("UPDATE Baocao SET Ngonngu = ? WHERE MaBC = ?"), {mode, maBC});
    }
    // Covers the term averages and credits as well as the log, so a print that stored the figures
    // it worked out would change the string.
    QString fingerprint()
    {
        QStringList rows;
        for (const char *sql : {"SELECT count(*), sum(DTB), sum(DTBBon), sum(DTBTLBon), sum(SotinchiTL) FROM TongketHK",
                                "SELECT count(*), sum(DTBTL) FROM Sinhvien", "SELECT count(*) FROM Nhatky"})
            rows << db::Value(conn().scalar(QLatin1String(sql))).toString();
        return rows.join(QLatin1Char('|'));
    }

    QTemporaryDir m_dir;
    QStringList m_class, m_codes, m_names;
    // Three characters, the first two being the year: "231" belongs to year "23", which is how the
    // year report's argument is derived.
    QString m_term;
};

TEST_P(SectionTranscripts, TermYearAndWholeCourseInBothLanguagesWriteNothing)
{
    // Later steps call first() on the codes and cut the term in two, so a short list or an empty
    // term has to stop the test here.
    ASSERT_EQ(m_codes.size(), 3);
    ASSERT_EQ(m_term.size(), 3);
    const QString before = fingerprint();
    // A final grade of the first student in the term, as the table prints it.
    QString grade, course, section, courseName;
    conn().forEach(QStringLiteral("SELECT B.MaHP, A.DHP, B.Tenlop, C.Hocphan FROM SinhvienLopHP A, LopHP B, Hocphan C "
                                  "WHERE A.MaLHP = B.MaLHP AND B.MaHP = C.MaHP AND A.MaSV = ? "
                                  "AND B.MaHK = ? AND A.DHP IS NOT NULL ORDER BY B.MaHP"),
                   {m_codes.first(), m_term}, [&](const QSqlQuery &q) {
                       // Keeps the first graded row, the one with the lowest course code. If the
                       // term has none, grade and section stay empty and the checks that depend on
                       // them are skipped.
                       if (course.isEmpty()) {
                           course = q.value(0).toString();
                           grade = modDiem::gradeText(q.value(1).toFloat());
                           section = q.value(2).toString();
                           courseName = q.value(3).toString();
                       }
                   });
    // The expected headings for term and year are built here, before the loop switches any
    // language. The whole course has none, because its heading is worked out after its own print.
    struct Case {
        Period period;
        QString code, line;
    } cases[] = {
        {Period::Term, m_term, QStringLiteral("Học kỳ ") + modGlobal::TenHockyNgan(m_term, false)},
        {Period::Year, m_term.left(2), QStringLiteral("Năm học ") + modGlobal::TenNamhoc(m_term.left(2), true)},
        {Period::WholeCourse, QString(), QString()},
    };
    for (const Case &c : cases) {
        const QString code = reportCodeOf(c.period);
        int pages = 0;
        const QString text = term(c.period, c.code, &pages);
        // Three students are printed, so fewer pages would mean that two of them share one.
        EXPECT_GE(pages, 3) << code.toStdString();
        // Term headings follow the language the report has just set.
        const QString line = c.period == Period::WholeCourse ? modGlobal::TenHocky(m_term, false) : c.line;
        EXPECT_TRUE(text.contains(line)) << code.toStdString() << " " << line.toStdString();
        for (const QString &n : std::as_const(m_names))
            EXPECT_TRUE(text.contains(n)) << n.toStdString() << " in " << code.toStdString();
        if (!grade.isEmpty()) {
            EXPECT_TRUE(text.contains(grade)) << grade.toStdString() << " in " << code.toStdString();
        }
        // The section's column names its classes; the course's name prints once, in its own column.
        if (section.startsWith(courseName + QStringLiteral(" - "))) {
            // simplified() turns line breaks into single spaces, so a name wrapped in its column
            // can be matched. For course "Toan" and section "Toan - K1,K2", mid(4 + 3) gives
            // "K1,K2" and the part before the first comma, "K1", must be printed, while "Toan - "
            // must not.
            const QString flat = text.simplified();
            EXPECT_FALSE(flat.contains(courseName + QStringLiteral(" - "))) << code.toStdString();
            EXPECT_TRUE(flat.contains(section.mid(courseName.size() + 3).section(QLatin1Char(','), 0, 0))) << code.toStdString();
        }
        // A full-width line of the table may wrap.
        if (c.period == Period::WholeCourse) {
            // The whole-course line has no space before its colon, unlike the term and year line
            // below. The trailing space matters too: in simplified text it matches only when
            // something follows it.
            EXPECT_TRUE(text.simplified().contains(QStringLiteral("Số tín chỉ tích lũy từ đầu: "))) << text.left(3000).toStdString();
        } else {
            EXPECT_TRUE(text.contains(QStringLiteral("Số tín chỉ đăng ký : "))) << text.left(3000).toStdString();
        }
        setLanguage(code, 1);
        const QString english = term(c.period, c.code, &pages);
        EXPECT_TRUE(english.contains(QStringLiteral("Student ID"))) << code.toStdString();
        // The Vietnamese label for the date of birth must be gone, so a half-translated heading
        // fails.
        EXPECT_FALSE(english.contains(QStringLiteral("Ngày sinh"))) << code.toStdString();
        // Back to Vietnamese, the setting under which the expected texts were written.
        setLanguage(code, 0);
    }
    // The language updates touch Baocao alone, which the fingerprint does not read, so a
    // difference here comes from printing.
    EXPECT_EQ(fingerprint(), before);
}

// The summary line of each printed term against what the grade module's
// per-term routines store for the same term.
TEST_P(SectionTranscripts, WholeCourseFiguresMatchTheStoredComputation)
{
    // Loaded once for the whole class, before the loop has the grade module store anything, so
    // termFigures() is given records taken before those writes.
    QVector<grades::StudentRecord> records =
        grades::loadStudents(m_class, grades::Curriculum | grades::Enrolments | grades::Results);
    ASSERT_FALSE(records.isEmpty());
    int compared = 0;
    for (const grades::StudentRecord &r : std::as_const(records)) {
        QStringList terms;
        // Collects the distinct terms; sorted afterwards, they are handled from the earliest, so
        // that earlier terms have been stored when a later cumulative average is computed.
        for (const grades::Enrolment &e : r.enrolments)
            if (!terms.contains(e.maHK))
                terms << e.maHK;
        std::sort(terms.begin(), terms.end());
        for (const QString &t : std::as_const(terms)) {
            const TermFigures f = termFigures(r, t);
            // Both routines must finish before the query below, which reads back what they leave
            // in TongketHK. They are given the 4-point column, matching the DTBBon and DTBTLBon
            // figures that are compared.
            modDiem::TinhTBHK(r.maSV, t, QStringLiteral("DHPBon"));
            modDiem::TinhTBTL(r.maSV, t, QStringLiteral("DHPBon"));
            QStringList stored;
            conn().forEach(QStringLiteral("SELECT DTBBon, DTBTLBon, SotinchiTL FROM TongketHK WHERE MaSV = ? AND MaHK = ?"),
                           {r.maSV, t}, [&](const QSqlQuery &q) {
                               // Both sides are compared as formatted text, so differences beyond
                               // the printed decimals do not count. A null credit total becomes an
                               // empty text.
                               stored << averageText(q.value(0)) << averageText(q.value(1))
                                      << (q.value(2).isNull() ? QString() : plainNumber(q.value(2).toDouble()));
                           });
            // Comparing whole lists also checks the number of rows: a missing row leaves stored
            // empty and a duplicate makes it six long, and either fails.
            EXPECT_EQ(QStringList({f.termAverage, f.cumulativeAverage, f.accumulatedCredits}), stored)
                << r.maSV.toStdString() << " " << t.toStdString();
            ++compared;
        }
    }
    // Without this the test would pass for a class whose students have no enrolments, as the loops
    // would compare nothing.
    EXPECT_GT(compared, 0);
}

// A term under way has no grade and no conduct score yet: its closing line
// leaves both out instead of printing them empty; the averages name their scale.
TEST_P(SectionTranscripts, WholeCourseTermUnderWayLeavesOutWhatItHasNotYet)
{
    const QString code = m_codes.first();
    // The latest term is used because its closing line is the last one printed for a single
    // student, which is how the text search below finds it.
    const QString last = conn()
                             .scalar(QStringLiteral("SELECT MAX(B.MaHK) FROM SinhvienLopHP A, LopHP B WHERE A.MaLHP = B.MaLHP "
                                                    "AND A.MaSV = ?"),
                                     {code})
                             .toString();
    ASSERT_FALSE(last.isEmpty());
    // The enrolments themselves stay and just lose their grades, so the term is still printed and
    // its registered credits can still be counted.
    testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET DHP = NULL, DHPBon = NULL, DHPChu = NULL, DHP1 = NULL, DHP2 = NULL "
                                           "WHERE MaSV = ? AND MaLHP IN (SELECT MaLHP FROM LopHP WHERE MaHK = ?)"),
                            {code, last});
    // A table name cannot be a bound value, so it is put into the statement from this fixed list;
    // the student and term are still bound.
    for (const char *table : {"KetquaLopHP1", "KetquaLopHP2"})
        testkit::seeded(conn(), QStringLiteral("DELETE FROM %1 WHERE MaSV = ? AND MaLHP IN (SELECT MaLHP FROM LopHP WHERE MaHK = ?)")
                                    .arg(QLatin1String(table)),
                                {code, last});
    // Removes the stored averages and conduct score of the term along with its row.
    testkit::seeded(conn(), QStringLiteral("DELETE FROM TongketHK WHERE MaSV = ? AND MaHK = ?"), {code, last});
    int pages = 0;
    const QString text = term(Period::WholeCourse, QString(), &pages, {code}).simplified();
    EXPECT_FALSE(text.contains(QStringLiteral(": ;"))) << text.toStdString();
    // Finds a colon followed by nothing but spaces up to a semicolon or the end of the text, as in
    // "A: ; B: 3" or a closing "B:". The check above covers just the exact ": ;" form.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral(":\\s*(;|$)"))));
    const qsizetype at = text.lastIndexOf(QStringLiteral("Kết quả:"));
    ASSERT_GE(at, 0) << text.toStdString();
    // Everything from the last result line to the end of the text; earlier terms do have averages
    // and would break the negative checks if the whole text were searched.
    const QString lastLine = text.mid(at);
    EXPECT_TRUE(lastLine.contains(QStringLiteral("Số tín chỉ đăng ký: "))) << lastLine.toStdString();
    EXPECT_FALSE(lastLine.contains(QStringLiteral("Điểm trung bình học kỳ"))) << lastLine.toStdString();
    EXPECT_FALSE(lastLine.contains(QStringLiteral("Điểm rèn luyện"))) << lastLine.toStdString();
    // The figures are on the 4-point scale and say so.
    EXPECT_TRUE(text.contains(QStringLiteral("Điểm trung bình tích lũy (thang điểm 4): "))) << text.toStdString();
}

TEST_P(SectionTranscripts, ConductLineFollowsTheWorkstationOption)
{
    const QString code = m_codes.first();
    // The two scores give different words, 85 \"Tốt\" and 72 \"Khá\", so the checks below can tell
    // whether a report took the student's overall score or the term's own.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET DiemRLTL = 85 WHERE MaSV = ?"), {code});
    // Generated data may already hold a row for this student and term; deleting it first leaves
    // exactly the one inserted next.
    testkit::seeded(conn(), QStringLiteral("DELETE FROM TongketHK WHERE MaSV = ? AND MaHK = ?"), {code, m_term});
    testkit::seeded(conn(), QStringLiteral("INSERT INTO TongketHK (MaSV, MaHK, DiemRL) VALUES (?, ?, 72)"), {code, m_term});
    auto cumulative = [&](Kind kind) {
        modGlobal::LoadDorongcot(reportCodeOf(kind));
        rptTranscript r(kind);
        r.SetupReport(db::codelist::make({code}));
        int pages = 0;
        return pdf(r, reportCodeOf(kind), &pages);
    };
    int pages = 0;
    for (const bool shown : {false, true}) {
        // Written before the reports of this pass are created. Comparing contains() with shown
        // tests both directions: the line must be absent at 0 and present at 1.
        testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("ShowRenluyen"), shown ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(cumulative(Kind::StudyRecord).contains(QStringLiteral("Kết quả rèn luyện : Tốt")), shown);
        EXPECT_EQ(cumulative(Kind::Graduation).contains(QStringLiteral("Kết quả rèn luyện : Tốt")), shown);
        EXPECT_EQ(term(Period::Term, m_term, &pages, {code}).contains(QStringLiteral("Kết quả rèn luyện : Khá")), shown);
    }
}

TEST_P(SectionTranscripts, CertificatesOnePagePerStudentInGivenNameOrderWithALogEntryEach)
{
    // A known average, so that the provisional graduation certificate can be checked for "7.50".
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET DTBTL = 7.5 WHERE MaSV = ?"), {m_codes.first()});
    // Given names sort the pages whatever the order of the list.
    QStringList listed = m_codes;
    // The codes go in reversed, so pages that merely followed the order of the list would not keep
    // the class order.
    std::reverse(listed.begin(), listed.end());
    QStringList byGivenName;
    // The given name comes first in the key, then a tab, then the rest. A tab sorts below the
    // letters, so "An" comes before "Anh" whatever follows it.
    conn().forEach(QStringLiteral("SELECT Holot, Ten FROM Sinhvien WHERE MaSV IN (?, ?, ?)"), {m_codes[0], m_codes[1], m_codes[2]},
                   [&](const QSqlQuery &q) { byGivenName << (q.value(1).toString() + QLatin1Char('\t') + q.value(0).toString()); });
    for (const CertificateLayout layout :
         {CertificateLayout::Certificate, CertificateLayout::Certificate2, CertificateLayout::ProvisionalGraduation}) {
        const QString code = reportCodeOf(layout);
        // Counted anew for each layout, because the English print further down adds entries of its
        // own after the check.
        const int logBefore = conn().scalar(QStringLiteral("SELECT count(*) FROM Nhatky")).toInt();
        modGlobal::LoadDorongcot(code);
        rptCertificate r(layout);
        r.SetupReport(db::codelist::make(listed));
        int pages = 0;
        const QString text = pdf(r, code, &pages);
        EXPECT_EQ(pages, 3) << code.toStdString();
        int last = -1;
        bool ordered = true;
        for (const QString &n : std::as_const(m_names)) {
            EXPECT_TRUE(text.contains(n)) << n.toStdString() << " in " << code.toStdString();
        }
        // Pages follow the given names when these are plain distinct letters.
        QStringList sorted = byGivenName;
        std::sort(sorted.begin(), sorted.end());
        for (const QString &g : std::as_const(sorted)) {
            const QStringList parts = g.split(QLatin1Char('\t'));
            // Puts the name back in printed order and finds its first position. A name that is
            // missing gives -1, which is not greater than last, so it also counts as out of order.
            const int at = text.indexOf((parts[1] + QLatin1Char(' ') + parts[0]).toUpper());
            ordered = ordered && at > last;
            last = at;
        }
        // std::sort compares character codes, which is not Vietnamese alphabetical order: "Đ"
        // would land after "Z". The order is therefore judged only if the names start with ASCII
        // letters.
        bool plain = true;
        for (const QString &g : std::as_const(sorted))
            plain = plain && g.at(0).unicode() < 128;
        // In a sorted list of three, differing neighbours mean that all three initials differ, so
        // ties need no rule here.
        if (plain && sorted[0].at(0) != sorted[1].at(0) && sorted[1].at(0) != sorted[2].at(0)) {
            EXPECT_TRUE(ordered) << code.toStdString();
        }
        if (layout == CertificateLayout::ProvisionalGraduation) {
            EXPECT_TRUE(text.contains(QStringLiteral("7.50"))) << text.toStdString();
        }
        if (layout == CertificateLayout::Certificate) {
            // The default profile names the institution in the issuer line, not a title twice.
            EXPECT_EQ(text.count(QStringLiteral("HIỆU TRƯỞNG TRƯỜNG ĐẠI HỌC CADMOSTEL")), 3) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("HIỆU TRƯỞNG HIỆU TRƯỞNG")));
        }
        // One entry per student for this print, read before the English version is produced.
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT count(*) FROM Nhatky")).toInt(), logBefore + 3) << code.toStdString();

        setLanguage(code, 1);
        // A new report object, set up after the language change, instead of reusing the one
        // already printed.
        rptCertificate english(layout);
        english.SetupReport(db::codelist::make(listed));
        // The suffix gives the English PDF a file of its own beside the Vietnamese one.
        const QString englishText = pdf(english, code + QStringLiteral("EN"), &pages);
        EXPECT_TRUE(englishText.contains(QStringLiteral("Date of birth"))) << code.toStdString();
        EXPECT_TRUE(englishText.contains(m_names.first())) << code.toStdString();
        setLanguage(code, 0);
    }
}

TEST_P(SectionTranscripts, RendererPrintsEveryTranscriptByName)
{
    // Fails early with a hint on what to build, rather than with an unclear error from starting a
    // missing program.
    ASSERT_TRUE(QFile::exists(testkit::toolPath(QStringLiteral("cadmostel-render")))) << "build cadmostel-render first";
    QTemporaryDir home;
    // The renderer runs in its own process and shares no memory with the test, so its settings are
    // handed over as files in a directory named by --home.
    testkit::writeWorkstation(home.path(), settings());
    const QString list = db::codelist::make(m_codes);
    // Pairs a routine with the right its user is granted and its arguments as name=value. The last
    // three certificate routines take the student list as DSSV, the others as sMaSVs.
    struct Case {
        const char *routine, *right;
        QStringList args;
    } cases[] = {
        {"ShowRptBDSinhvienTL", "BC_BDSVTL", {QStringLiteral("sMaSVs=") + list}},
        {"ShowRptBDSinhvienHT", "BC_BDSVHT", {QStringLiteral("sMaSVs=") + list}},
        {"ShowRptBDSinhvienHK", "BC_BDSVHK", {QStringLiteral("sMaSVs=") + list, QStringLiteral("MaHK=") + m_term}},
        {"ShowRptBDSinhvienNH", "BC_BDSVNH", {QStringLiteral("sMaSVs=") + list, QStringLiteral("MaNH=") + m_term.left(2)}},
        {"ShowRptBDSinhvienQT", "BC_BDSVQT", {QStringLiteral("sMaSVs=") + list}},
        {"ShowRptBDSinhvienTN", "BC_BDSVTN", {QStringLiteral("sMaSVs=") + list}},
        {"ShowRptChungnhanKQHT", "BC_GCNKQHT", {QStringLiteral("sMaSVs=") + list}},
        {"ShowRptChungnhan", "BC_GCN", {QStringLiteral("DSSV=") + list}},
        {"ShowRptChungnhan2", "BC_GCN2", {QStringLiteral("DSSV=") + list}},
        {"ShowRptChungnhanTNTT", "BC_GCNTNTT", {QStringLiteral("DSSV=") + list}},
    };
    for (const Case &c : cases) {
        // Deleting before inserting leaves a single row with Ok = 1, whether or not the generated
        // data already had one for this right.
        testkit::seeded(conn(), QStringLiteral("DELETE FROM Rights WHERE MaUser = 'admin' AND MaND = ?"), {QLatin1String(c.right)});
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Rights (MaUser, MaND, Ok) VALUES ('admin', ?, 1)"), {QLatin1String(c.right)});
        const QString out = home.filePath(QLatin1String(c.routine) + QStringLiteral(".pdf"));
        QStringList args{QStringLiteral("--home"), home.path(), QStringLiteral("--user"), QStringLiteral("admin"),
                         QStringLiteral("--show"), QLatin1String(c.routine), QStringLiteral("--out"), out};
        // The option is repeated for each pair, so a routine with two arguments gets --arg twice.
        for (const QString &a : c.args)
            args << QStringLiteral("--arg") << a;
        const testkit::ToolRun run = testkit::runTool(QStringLiteral("cadmostel-render"), args);
        // Stops at the first failed run, since there would be no PDF to read; the routine and both
        // output streams go into the message.
        ASSERT_EQ(run.exitCode, 0) << c.routine << run.err.toStdString() << run.out.toStdString();
        const QString text = testkit::pdfText(out);
        for (const QString &n : std::as_const(m_names))
            EXPECT_TRUE(text.contains(n)) << n.toStdString() << " in " << c.routine;
    }
}

// TEST_P bodies need an instantiation of their suite to run, which is left to this macro.
CAD_DB_TEST(SectionTranscripts);

// A plain TEST: it asks a static function about key names and needs neither the fixture nor its
// generated data.
TEST(TranscriptKeys, EveryPrintKeyIsBuilt)
{
    for (const char *key : {"mnuBC_BDSVHK", "mnuBC_BDSVNH", "mnuBC_BDSVQT", "mnuBC_BDSVTL", "mnuBC_BDSVHT", "mnuBC_BDSVTN",
                            "mnuBC_GCNKQHT", "mnuDS_BDSVHK", "mnuDS_BDSVNH", "mnuDS_BDSVQT", "mnuDS_BDSVTL", "mnuDS_BDSVHT",
                            "mnuDS_BDSVTN", "mnuDS_GCNKQHT", "mnuDS_GiayCN", "mnuDS_GiayCN2", "mnuDS_GiayCNTNTT"})
        EXPECT_TRUE(frmMain::commandAvailable(QLatin1String(key))) << key;
}
