// The diploma register report as PDF, read back with pdftotext: graduates
// only, in entry-number order, whatever their status, with the padded
// diploma number, gender and birth date, and the count line; both engines.
#include "GraduationDb.h"

#include "graduation/rptBangTN.h"
#include "reports/Layout.h"
#include "reports/Render.h"
#include "shared/modGlobal.h"
#include "testkit/Guard.h"
#include "testkit/Tools.h"

#include <QTemporaryDir>

namespace graduation_test {

// The test seeds two graduates and one student who has not graduated, prints the class's register
// and checks the extracted text. The seed data pulls against the expected result: entry numbers
// run opposite to student codes, and one diploma number is too short and the other too long.
// Column settings are loaded before the report is set up, and its counter is read after the layout
// has run.
class RegisterPdf : public GraduationDb {};

TEST_P(RegisterPdf, GraduatesInEntryOrderWithTheirDiplomas)
{
    const auto sv = [](int n) { return kClass + QStringLiteral("_%1").arg(n, 3, 10, QLatin1Char('0')); };
    // Status 3 is the graduated status, while student 2 keeps the default; both must be listed.
    // The empty course lists leave the students without results.
    student(sv(1), {}, 3);
    student(sv(2), {});
    student(sv(3), {});
    // Sohieu 123 is to print as 0000123, filled to seven digits, and Gioitinh 1 as Nữ.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Totnghiep = 1, Hangtotnghiep = 'Giỏi', Sovaoso = 'B-002', Sohieu = '123', "
                                           "Gioitinh = 1, Ngaysinh = ?, Nguoiky = 'Trần Hùng', QD = '15/QĐ-CDM' WHERE MaSV = ?"),
                            {QDate(2002, 3, 4), sv(1)});
    // Nine digits are cut to the last seven, so 123456789 prints as 3456789.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Totnghiep = 1, Hangtotnghiep = 'Khá', Sovaoso = 'B-001', Sohieu = '123456789', "
                                           "Ten = 'Bình' WHERE MaSV = ?"),
                            {sv(2)});
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Ten = 'Chưa' WHERE MaSV = ?"), {sv(3)});

    modGlobal::LoadDorongcot(QStringLiteral("DSBTN"));
    rptBangTN r;
    r.SetupReport(kClass, QStringLiteral("'','%1'").arg(kClass));
    const QVector<report::Page> pages = report::Layout(r).run();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("DSBTN.pdf"));
    report::exportPdf(pages, file);
    const QString text = testkit::pdfText(file);

    EXPECT_EQ(r.counter(), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("HÌNH ẢNH"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Số lượng trong danh sách : 2.")));
    EXPECT_TRUE(text.contains(QStringLiteral("0000123")));
    EXPECT_TRUE(text.contains(QStringLiteral("3456789")));
    // Needed beside the check above, since 3456789 would also be found inside the uncut number.
    EXPECT_FALSE(text.contains(QStringLiteral("123456789")));
    EXPECT_TRUE(text.contains(QStringLiteral("Nữ 04/03/2002")) || text.contains(QStringLiteral("Nữ   04/03/2002")));
    // Searched in capitals because the register prints names in upper case; the stored Chưa would
    // not show up either way.
    EXPECT_FALSE(text.contains(QStringLiteral("CHƯA")));
    // B-001 before B-002.
    const int first = text.indexOf(QStringLiteral("NGUYỄN VĂN BÌNH")), second = text.indexOf(QStringLiteral("NGUYỄN VĂN SV001"));
    // indexOf gives -1 for a missing name, which would satisfy the order check below, so both
    // names must be found first.
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_LT(first, second);
}

CAD_DB_TEST(RegisterPdf);

} // namespace graduation_test
