// The master's graduation review: admission to the defence and a thesis grade
// of at least 5.5, ticked over whatever was ticked by hand, saved without the
// classification; both engines.
#include "../shared/MessageBoxes.h"
#include "GraduationDb.h"

#include "graduation/frmXetTotnghiepThS.h"
#include "graduation/modXetTN.h"
#include "graduation/rptBangTNThS.h"
#include "graduation/rptChungnhanTNThS.h"
#include "graduation/rptQDTotnghiepDS.h"
#include "reports/Layout.h"
#include "reports/Render.h"
#include "shared/modGlobal.h"
#include "testkit/Guard.h"
#include "testkit/Tools.h"

#include <QTemporaryDir>
#include "shared/controls/bmSheet.h"

namespace graduation_test {

// Each test seeds a small master's class, runs a window or a report over it and reads back the
// grid, the stored rows or the text of the PDF. The fixture adds the class, programme and
// course-year rows, and master() then adds one student at a time with his thesis result under
// course 3000. In the report tests a print lambda loads the column settings, sets up a new report,
// lays it out and exports it. Settings changed in the database between two prints therefore show
// in the next one.
class MastersReview : public GraduationDb {
protected:
    const QString maL = QStringLiteral("T20XYZ01");
    // Pads the number to three digits, so code(7) is T20XYZ01_007 and the codes sort as text in
    // the order of their numbers.
    QString code(int n) const { return maL + QStringLiteral("_%1").arg(n, 3, 10, QLatin1Char('0')); }
    void SetUp() override
    {
        GraduationDb::SetUp();
        // A fatal failure or a skip in the base only returns from the base's own SetUp, so it has
        // to be checked here before rows are added.
        if (HasFatalFailure() || IsSkipped())
            return;
        row("Lop", {{"MaL", maL}, {"Tenlop", QStringLiteral("Cao học QTKD 20")}});
        row("Nganhhoc", {{"MaNG", QStringLiteral("TXYZ")}, {"SoHK", 4}});
        row("Khoahoc", {{"MaKH", QStringLiteral("T20")}, {"Khoahoc", QStringLiteral("Cao học 2020")}, {"Nam", 2020}});
    }
    // admitted: 1, 0 or -1 for Null; grade: negative for no result, 99 for an exemption.
    void master(int n, int admitted, double grade)
    {
        // Each student starts with the classification Khá, so a save that touches it can be
        // noticed. A negative admitted becomes an empty QVariant, which stores Null instead of 0.
        row("Sinhvien", {{"MaSV", code(n)}, {"MaL", maL}, {"TT", n}, {"Holot", QStringLiteral("Trần Thị")}, {"Ten", QStringLiteral("Hv%1").arg(n)},
                         {"Tinhtrang", 0}, {"TenDetai", QStringLiteral("Đề tài %1").arg(n)}, {"Hangtotnghiep", QStringLiteral("Khá")},
                         {"BaoveLV", admitted < 0 ? QVariant() : QVariant(admitted)}});
        // The exemption is tested first because 99 would also pass as a grade. It writes Loai 1
        // and no DHP; a negative grade matches neither branch and leaves the student without a
        // result row.
        if (grade >= 99)
            row("Ketqua", {{"MaSV", code(n)}, {"MaHP", QStringLiteral("3000")}, {"Loai", 1}});
        else if (grade >= 0)
            row("Ketqua", {{"MaSV", code(n)}, {"MaHP", QStringLiteral("3000")}, {"Loai", 0}, {"DHP", grade}});
    }
};

TEST_P(MastersReview, AdmittedWithFiveAndAHalfGraduates)
{
    // 5.5 and 5.4 stand on either side of the limit. The 9.0 rows with 0 and Null show that a good
    // grade does not replace admission, and the last two that neither a missing result nor an
    // exemption counts as a pass.
    const struct {
        int admitted;
        double grade;
        const char *shown;
        bool graduates;
    } cases[] = {
        {1, 5.5, "5.5", true}, {1, 5.4, "5.4", false}, {1, 9.0, "9.0", true}, {0, 9.0, "9.0", false},
        {-1, 9.0, "9.0", false}, {1, -1, "", false},   {1, 99, "M", false},
    };
    int n = 0;
    // The number is raised before use, so cases[0] becomes student 1 and n ends as the number of
    // cases.
    for (const auto &c : cases)
        master(++n, c.admitted, c.grade);

    Boxes boxes;
    frmXetTotnghiepThS w(maL);
    // Fatal, because the loops below pair grid row r, counted from 1, with cases[r - 1] and rely
    // on one row for each student in number order.
    ASSERT_EQ(w.Grid->Rows(), n);
    // A tick set by hand is overwritten by the review either way.
    for (int r = 1; r <= n; ++r)
        w.Grid->setCellText(r, frmXetTotnghiepThS::colDuocTN, QStringLiteral("1"));
    w.cmdXet_Click();
    for (int r = 1; r <= n; ++r) {
        const auto &c = cases[r - 1];
        SCOPED_TRACE(r);
        EXPECT_EQ(w.Grid->CellText(r, frmXetTotnghiepThS::colDiemLV), QString::fromUtf8(c.shown));
        EXPECT_EQ(w.Grid->CellText(r, frmXetTotnghiepThS::colDuocTN), c.graduates ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // The graduates' term cell shows 2 (24-25) and carries 242 as its data; the data is what the
    // query below finds in MaHKTN.
    for (int r = 1; r <= n; ++r)
        if (cases[r - 1].graduates)
            w.Grid->SetCell(r, frmXetTotnghiepThS::colHockyTN, QStringLiteral("2 (24-25)"), QStringLiteral("242"));
    ASSERT_TRUE(w.Save());
    // The two are the first and third cases, 5.5 and 9.0 with admission.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaL = ? AND Totnghiep = 1 AND MaHKTN = '242'"), {maL}), 2);
    // The other five must be stored as 0: a Totnghiep left Null would not match this condition and
    // the count would fall short.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaL = ? AND Totnghiep = 0 AND MaHKTN IS NULL"), {maL}), n - 2);
    // The master's review keeps no classification.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaL = ? AND Hangtotnghiep = 'Khá'"), {maL}), n);
}

TEST_P(MastersReview, RegisterFillsTheCoverAndHidesZeroWidthColumns)
{
    master(1, 1, 8.0);
    master(2, 1, 7.0);
    master(3, 1, 4.0);
    // Graduation is set directly, without the review. Student 3 is left out and must be missing
    // from the register. The two graduates share decision and signing data, so the cover can name
    // one of each.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Totnghiep = 1, QD = '12/QĐ-CDM', NguoikyQD = 'Lê Minh', NgaykyQD = ?, "
                                           "Nguoiky = 'Lê Minh', Ngayky = ? WHERE MaSV IN (?, ?)"),
                            {QDate(2025, 7, 1), QDate(2025, 7, 10), code(1), code(2)});
    // The entry numbers run against the student codes: student 1 gets TS-02 and student 2 TS-01,
    // so a register sorted by code would fail the order check.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Sovaoso = 'TS-02' WHERE MaSV = ?"), {code(1)});
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Sovaoso = 'TS-01' WHERE MaSV = ?"), {code(2)});
    row("Baove", {{"MaSV", code(1)}, {"Lanthu", 1}, {"QDHoidong", QStringLiteral("77/QĐ-HĐ")}, {"Ngaybaove", QDate(2025, 6, 20)}});
    QTemporaryDir dir;
    // Widths are loaded again on each call because the test changes Dorongcot between prints. The
    // row count is read after the layout has run.
    const auto print = [&](const QString &name) {
        modGlobal::LoadDorongcot(QStringLiteral("DSBTNTHS"));
        rptBangTNThS r;
        r.SetupReport(QStringLiteral("'','%1'").arg(maL));
        const QString file = dir.filePath(name);
        report::exportPdf(report::Layout(r).run(), file);
        EXPECT_EQ(r.rowCount(), 2);
        return testkit::pdfText(file);
    };

    QString text = print(QStringLiteral("a.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("12/QĐ-CDM, do Lê Minh ký ngày 01/07/2025"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Lê Minh ký ngày 10/07/2025")));
    EXPECT_TRUE(text.contains(QStringLiteral("Danh sách có 2 học viên.")));
    EXPECT_FALSE(text.contains(QStringLiteral("Hv3")));
    EXPECT_LT(text.indexOf(QStringLiteral("TS-01")), text.indexOf(QStringLiteral("TS-02")));
    // The committee decision's column is seeded at width 0: neither its caption nor its cells print.
    EXPECT_FALSE(text.contains(QStringLiteral("77/QĐ-HĐ")));
    EXPECT_FALSE(text.contains(QStringLiteral("QĐ hội đồng chấm LV")));

    // A graduate with another decision: the paragraph that would name one
    // decision is left out, the signing paragraph stays; a width shows the column.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET QD = '13/QĐ-CDM' WHERE MaSV = ?"), {code(2)});
    testkit::seeded(conn(), QStringLiteral("UPDATE Dorongcot SET Dorong = 1800 WHERE MaBC = 'DSBTNTHS' AND MaCot = 'qdhoidong'"));
    text = print(QStringLiteral("b.pdf"));
    EXPECT_FALSE(text.contains(QStringLiteral("?"))) << text.toStdString();
    // Student 1 still has 12/QĐ-CDM while student 2 now has 13/QĐ-CDM; their signer and signing
    // date still agree.
    EXPECT_FALSE(text.contains(QStringLiteral("Quyết định công nhận tốt nghiệp số"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Lê Minh ký ngày 10/07/2025")));
    EXPECT_TRUE(text.contains(QStringLiteral("77/QĐ-HĐ")));

    // In English the register takes the English texts.
    testkit::seeded(conn(), QStringLiteral("UPDATE Baocao SET Ngonngu = 1 WHERE MaBC = 'DSBTNTHS'"));
    text = print(QStringLiteral("c.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("Date of birth"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("The list holds 2 students."))) << text.toStdString();
    // The date keeps its day/month/year form in the English text.
    EXPECT_TRUE(text.contains(QStringLiteral("Diploma signed by Lê Minh on 10/07/2025"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("?")));
}

TEST_P(MastersReview, DecisionListInBothLanguages)
{
    master(1, 1, 8.0);
    master(2, 1, 6.5);
    // The English title is built from the given name, so student 2 gets Thesis Hv2, which differs
    // from his Vietnamese title Đề tài 2.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Totnghiep = 1, TenDetaiEN = 'Thesis ' || Ten WHERE MaL = ?"), {maL});
    QTemporaryDir dir;
    const auto print = [&](const QString &name) {
        modGlobal::LoadDorongcot(QStringLiteral("QDCNTNDS"));
        rptQDTotnghiepDS r;
        // This report takes a quoted list of student codes, where the register above takes
        // classes.
        r.SetupReport(QStringLiteral("'','%1','%2'").arg(code(1), code(2)));
        const QString file = dir.filePath(name);
        report::exportPdf(report::Layout(r).run(), file);
        EXPECT_EQ(r.rowCount(), 2);
        return testkit::pdfText(file);
    };
    QString text = print(QStringLiteral("vn.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("Trần Thị Hv1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Đề tài 2")));
    EXPECT_TRUE(text.contains(QStringLiteral("8.0")));
    EXPECT_TRUE(text.contains(QStringLiteral("Danh sách có 2 học viên.")));
    // The class column is seeded at width 0.
    EXPECT_FALSE(text.contains(QStringLiteral("Cao học QTKD 20")));

    // The language belongs to the report's row in Baocao, so the next print picks it up without
    // any change to the call.
    testkit::seeded(conn(), QStringLiteral("UPDATE Baocao SET Ngonngu = 1 WHERE MaBC = 'QDCNTNDS'"));
    text = print(QStringLiteral("en.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("Student name"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Thesis Hv2")));
    EXPECT_TRUE(text.contains(QStringLiteral("2 students.")));
}

TEST_P(MastersReview, CertificateAPageEachInBothLanguages)
{
    master(1, 1, 8.0);
    master(2, 1, 6.5);
    // Student 1 becomes Yến and student 2 An under the same family name, so order by code and
    // order by given name disagree.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Ten = 'Yến', Ngaysinh = ?, TenDetaiEN = 'Thesis Y' WHERE MaSV = ?"), {QDate(1990, 3, 4), code(1)});
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Ten = 'An', TenDetaiEN = 'Thesis A' WHERE MaSV = ?"), {code(2)});
    // The test sets its own wording so that the filled text is known: with the title Đề tài 1 the
    // placeholder turns "đề tài <tendetai>." into "đề tài Đề tài 1."
    testkit::seeded(conn(), QStringLiteral("UPDATE NoidungBC SET NoidungVN = 'Bảo vệ ngày <ngaybaove>, đề tài <tendetai>.', "
                                           "NoidungEN = 'Defended on <ngaybaove>: <tendetai>.' WHERE MaBC = 'GCNTNTHS' AND MaNDBC = 'noidung'"));
    // Student 1 has two attempts, on 1 and 20 June, and student 2 has none, yet must still get his
    // page.
    row("Baove", {{"MaSV", code(1)}, {"Lanthu", 1}, {"Ngaybaove", QDate(2025, 6, 1)}});
    row("Baove", {{"MaSV", code(1)}, {"Lanthu", 2}, {"Ngaybaove", QDate(2025, 6, 20)}});
    QTemporaryDir dir;
    // The pages are counted and exported from the same layout run, so the count describes the file
    // whose text is returned.
    const auto print = [&](const QString &name, int *pages) {
        modGlobal::LoadDorongcot(QStringLiteral("GCNTNTHS"));
        rptChungnhanTNThS r;
        r.SetupReport(QStringLiteral("'','%1','%2'").arg(code(1), code(2)));
        const QVector<report::Page> out = report::Layout(r).run();
        *pages = int(out.size());
        const QString file = dir.filePath(name);
        report::exportPdf(out, file);
        return testkit::pdfText(file);
    };
    // Taken before the first print, which must add one log entry for each of the two certificates.
    // The comparison comes before the English print.
    const int logs = count(QStringLiteral("SELECT count(*) FROM Nhatky"));
    int pages = 0;
    QString text = print(QStringLiteral("vn.pdf"), &pages);
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), logs + 2);
    // By given name: An before Yến.
    EXPECT_LT(text.indexOf(QStringLiteral("TRẦN THỊ AN")), text.indexOf(QStringLiteral("TRẦN THỊ YẾN"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("đề tài Đề tài 1.")));
    // The latest defence attempt gives the date.
    EXPECT_TRUE(text.contains(QStringLiteral("20/06/2025")) || text.contains(QStringLiteral("2025-06-20")));

    testkit::seeded(conn(), QStringLiteral("UPDATE Baocao SET Ngonngu = 1 WHERE MaBC = 'GCNTNTHS'"));
    text = print(QStringLiteral("en.pdf"), &pages);
    EXPECT_TRUE(text.contains(QStringLiteral("Thesis Y."))) << text.toStdString();
    // The birth date is spelled out in English, unlike the numeric dates of the register.
    EXPECT_TRUE(text.contains(QStringLiteral("4 March, 1990")));
}

CAD_DB_TEST(MastersReview);

} // namespace graduation_test
