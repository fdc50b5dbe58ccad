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
#include "testkit/TestDb.h"
#include "testkit/Tools.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace transcripts;

class TranscriptPdf : public testkit::DbTest {
protected:
    void SetUp() override
    {
        testkit::DbTest::SetUp();
        if (HasFatalFailure())
            return;
        m_saved = profile();
        gen::Options o;
        o.students = 60;
        o.seed = 5;
        gen::fill(conn(), o);
        // The class with the most results: its students in class order.
        const QString maL = conn()
                                .scalar(QStringLiteral("SELECT S.MaL FROM Sinhvien S, Ketqua K WHERE S.MaSV = K.MaSV "
                                                       "GROUP BY S.MaL ORDER BY count(*) DESC, S.MaL LIMIT 1"))
                                .toString();
        conn().forEach(QStringLiteral("SELECT MaSV, Holot, Ten FROM Sinhvien WHERE MaL = ? ORDER BY TT"), {maL},
                       [&](const QSqlQuery &q) {
                           m_codes << q.value(0).toString();
                           m_names << (q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString()).toUpper();
                       });
    }
    void TearDown() override
    {
        profile() = m_saved;
        testkit::DbTest::TearDown();
    }

    // The report as text, with its page count.
    QString print(Kind kind, int *pages, const QString &courses = {})
    {
        modGlobal::LoadDorongcot(reportCodeOf(kind));
        rptTranscript r(kind);
        r.SetupReport(db::codelist::make(m_codes), courses);
        const QVector<report::Page> out = report::Layout(r).run();
        *pages = int(out.size());
        const QString file = m_dir.filePath(reportCodeOf(kind) + QStringLiteral(".pdf"));
        report::exportPdf(out, file);
        return testkit::pdfText(file);
    }

    void setLanguage(Kind kind, int mode)
    {
        conn().exec(QStringLiteral("UPDATE Baocao SET Ngonngu = ? WHERE MaBC = ?"), {mode, reportCodeOf(kind)});
    }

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
    QStringList m_codes, m_names;
};

TEST_P(TranscriptPdf, EveryTranscriptOfAClassInBothLanguages)
{
    ASSERT_GE(m_codes.size(), 2);
    const QString before = fingerprint();
    // The first student's best passed course, as the reference reads it.
    const QString code = m_codes.first();
    float passMark = modGlobal::GetDiemDat(code.left(1));
    QString grade;
    conn().forEach(QStringLiteral("SELECT A.DHP FROM Ketqua A, Hocphan B WHERE A.MaHP = B.MaHP AND A.MaSV = ? AND A.DHP >= ? "
                                  "ORDER BY A.DHP DESC"),
                   {code, passMark}, [&](const QSqlQuery &q) {
                       if (grade.isEmpty())
                           grade = QString::number(q.value(0).toDouble(), 'f', 1);
                   });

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
        if (!grade.isEmpty()) {
            EXPECT_TRUE(text.contains(grade)) << grade.toStdString();
        }
        if (c.kind == Kind::Cumulative) {
            EXPECT_TRUE(text.contains(QStringLiteral("Tổng số tín chỉ tích lũy : "))) << text.left(3000).toStdString();
        }

        setLanguage(c.kind, 1);
        const QString english = print(c.kind, &pages);
        EXPECT_TRUE(english.contains(QStringLiteral("Student ID"))) << reportCodeOf(c.kind).toStdString();
        EXPECT_FALSE(english.contains(QString::fromUtf8(c.titleVn)));
        setLanguage(c.kind, 0);
    }
    EXPECT_EQ(fingerprint(), before);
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
                       if (courses.size() < 2) {
                           courses << q.value(0).toString();
                           names << q.value(1).toString();
                       }
                   });
    ASSERT_EQ(courses.size(), 2);
    m_codes = QStringList{code};
    int pages = 0;
    const QString text = print(Kind::StudyRecord, &pages, db::codelist::make(courses));
    EXPECT_EQ(pages, 1);
    for (const QString &n : std::as_const(names))
        EXPECT_TRUE(text.contains(n.left(12))) << n.toStdString() << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Tổng số tín chỉ đã học : ")));
}

CAD_DB_TEST(TranscriptPdf);
