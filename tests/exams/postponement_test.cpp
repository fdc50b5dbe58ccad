// Postponed exams: the save's checks as a table, a cleared tick dropping the
// deadline, and the expiry run compared row by row before and after on a
// fixture of deadlines yesterday and today, a row with a deadline but no
// postponement, and frozen rows; both engines.
#include "ExamDb.h"

#include "exams/Postponement.h"
#include "exams/frmHoanthi.h"
#include "../shared/MessageBoxes.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/CodeList.h"
#include "testkit/Guard.h"
#include "testkit/DoneNotices.h"

#include "shared/db/Recordset.h"
#include "shared/modSysDate.h"

using namespace examdb;

namespace {

exams::PostponedRow pr(bool hoanthi, bool deadline, const char *lydo, bool dangky, const char *ghichu, bool frozen = false)
{
    exams::PostponedRow r;
    r.hoanthi = hoanthi;
    r.thoihan = deadline ? QDate(2025, 1, 10) : QDate();
    r.lydo = QString::fromUtf8(lydo);
    r.dangkythi = dangky;
    r.ghichuDangky = QString::fromUtf8(ghichu);
    r.quahan = frozen;
    return r;
}

TEST(ExamPostponement, SaveChecks)
{
    struct Case {
        exams::PostponedRow row;
        QString message;
    } cases[] = {
        {pr(true, true, "ốm", false, ""), {}},
        {pr(true, false, "ốm", false, ""), "Chưa nhập thông tin hoãn thi."},
        {pr(true, true, " ", false, ""), "Chưa nhập thông tin hoãn thi."},
        {pr(true, true, "ốm", true, ""), "Chưa nhập thông tin đăng ký thi."},
        {pr(false, false, "", true, ""), "Chưa nhập thông tin đăng ký thi."}, // the note comes first
        {pr(false, false, "", true, "thi sau"), "Chỉ được đăng ký nếu hoãn thi."},
        {pr(true, false, "", true, "", true), {}}, // frozen rows are not checked
    };
    for (const Case &c : cases)
        EXPECT_EQ(exams::checkPostponements({c.row}), c.message) << c.message.toStdString();
    int bad = -1;
    exams::checkPostponements({pr(false, false, "", false, ""), pr(true, false, "", false, ""), pr(false, false, "", true, "")}, &bad);
    EXPECT_EQ(bad, 1);
}

class ExamPostponementDb : public ExamDb {
protected:
    // Every column of the enrolments and kind-1 marks rows, as text, by key.
    QMap<QString, QString> rows()
    {
        QMap<QString, QString> out;
        for (const char *sql : {"SELECT * FROM SinhvienLopHP ORDER BY MaSV, MaLHP", "SELECT * FROM KetquaLopHP1 ORDER BY MaSV, MaLHP"}) {
            const db::Recordset rs = conn().query(QLatin1String(sql));
            for (int r = 0; r < rs.rowCount(); ++r) {
                QString line;
                for (int c = 0; c < rs.fieldCount(); ++c)
                    line += rs.fieldName(c) + QLatin1Char('=') + rs.at(r, c).toString() + QLatin1Char(' ');
                out.insert(QLatin1String(sql).mid(14, 12) + rs.at(r, "MaSV").toString(), line);
            }
        }
        return out;
    }
};

TEST_P(ExamPostponementDb, ExpiryTouchesOnlyPostponedRowsPastTheirDeadline)
{
    const QDate today = modSysDate::ServerNow().date();
    const QDate yesterday = today.addDays(-1);
    // SV01 postponed, deadline yesterday, graded 6.5: expires.
    enrol(sv(1), kS1, {{"Hoanthi", 1}, {"ThoihanHoanthi", yesterday}, {"LydoHoanthi", "ốm"}, {"DHP1", 6.5}, {"DHP", 6.5},
                       {"DHPChu", "C"}});
    row("KetquaLopHP1", {{"MaSV", sv(1)}, {"MaLHP", kS1}, {"DHP1", 6.5}, {"DHP", 6.5}, {"DHPChu", "C"}});
    // SV02 postponed, deadline today: not yet.
    enrol(sv(2), kS1, {{"Hoanthi", 1}, {"ThoihanHoanthi", today}, {"LydoHoanthi", "ốm"}});
    // SV03 has a deadline left over but no postponement: its grade stays.
    enrol(sv(3), kS1, {{"Hoanthi", 0}, {"ThoihanHoanthi", yesterday}, {"DHP1", 8}, {"DHP", 8}, {"DHPChu", "B+"}});
    // SV04 postponed and already placed for attempt 1: frozen.
    enrol(sv(4), kS1, {{"Hoanthi", 1}, {"ThoihanHoanthi", yesterday}, {"DaThiL1", 1}});
    // SV05 postponed, deadline yesterday, no marks row and no grades yet.
    enrol(sv(5), kS1, {{"Hoanthi", 1}, {"ThoihanHoanthi", yesterday}, {"LydoHoanthi", "ốm"}});
    // SV06 in a section outside the list.
    enrol(sv(6), kS3, {{"Hoanthi", 1}, {"ThoihanHoanthi", yesterday}});

    const QMap<QString, QString> before = rows();
    const QStringList closed = exams::expirePostponements(conn(), {kS1, kS2}, "w", "Xử lý quá hạn", "n");
    EXPECT_EQ(closed, (QStringList{sv(1) + "|" + kS1, sv(5) + "|" + kS1}));
    const QMap<QString, QString> after = rows();

    // Every row that was not closed is exactly as it was.
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        if (!it.key().endsWith(sv(1)) && !it.key().endsWith(sv(5))) {
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        }
    }
    EXPECT_EQ(value("SELECT QuahanHoanthi FROM SinhvienLopHP WHERE MaSV = ?", {sv(1)}).toInt(), 1);
    EXPECT_DOUBLE_EQ(value("SELECT DHP1 FROM SinhvienLopHP WHERE MaSV = ?", {sv(1)}).toDouble(), 0.0);
    EXPECT_TRUE(value("SELECT DHP2 FROM SinhvienLopHP WHERE MaSV = ?", {sv(1)}).isNull());
    EXPECT_EQ(str("SELECT DHPChu FROM SinhvienLopHP WHERE MaSV = ?", {sv(1)}), "F");
    EXPECT_EQ(str("SELECT Ghichu FROM KetquaLopHP1 WHERE MaSV = ?", {sv(1)}), "Quá hạn hoãn thi");
    EXPECT_EQ(value("SELECT DiemF FROM KetquaLopHP1 WHERE MaSV = ?", {sv(1)}).toInt(), 1);
    // A missing marks row is made with only the forced F.
    EXPECT_TRUE(value("SELECT DHP1 FROM KetquaLopHP1 WHERE MaSV = ?", {sv(5)}).isNull());
    EXPECT_EQ(str("SELECT DHPChu FROM KetquaLopHP1 WHERE MaSV = ?", {sv(5)}), "F");
    EXPECT_DOUBLE_EQ(value("SELECT DHP FROM KetquaLopHP1 WHERE MaSV = ?", {sv(5)}).toDouble(), 0.0);
    // The course result follows the forced grade.
    EXPECT_EQ(str("SELECT DHPChu FROM Ketqua WHERE MaSV = ? AND MaHP = '0101'", {sv(1)}), "F");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nhatky"), 1);

    // A second run closes nothing more.
    EXPECT_TRUE(exams::expirePostponements(conn(), {kS1, kS2}, "w", "Xử lý quá hạn", "n").isEmpty());
}

TEST_P(ExamPostponementDb, SaveClearsTheDeadlineWithTheTickAndKeepsWhatIsPlacedMeanwhile)
{
    enrol(sv(1), kS1, {{"Hoanthi", 1}, {"ThoihanHoanthi", QDate(2025, 1, 10)}, {"LydoHoanthi", "ốm"}});
    enrol(sv(2), kS1, {{"Hoanthi", 1}, {"ThoihanHoanthi", QDate(2025, 1, 10)}, {"LydoHoanthi", "ốm"}});
    row("Rights", {{"MaUser", gMaUser}, {"MaND", "QL_PT_HOANTHI"}, {"Ok", 1}});
    Boxes boxes;
    testkit::DoneNotices notices;
    frmHoanthi w(db::codelist::make({kS1}));
    frmHoanthi stale(db::codelist::make({kS1}));
    ASSERT_EQ(w.Grid->Rows(), 2);
    // The tick cleared: the save drops the deadline and the reason with it.
    w.Grid->setCellText(1, frmHoanthi::colHoanthi, QStringLiteral("0"));
    ASSERT_TRUE(w.Save());
    EXPECT_TRUE(value("SELECT ThoihanHoanthi FROM SinhvienLopHP WHERE MaSV = ?", {sv(1)}).isNull());
    EXPECT_TRUE(value("SELECT LydoHoanthi FROM SinhvienLopHP WHERE MaSV = ?", {sv(1)}).isNull());
    EXPECT_EQ(value("SELECT Hoanthi FROM SinhvienLopHP WHERE MaSV = ?", {sv(2)}).toInt(), 1);

    // Another workstation's run places the second row meanwhile: a window
    // loaded before it may not change that row.
    testkit::seeded(conn(), "UPDATE SinhvienLopHP SET QuahanHoanthi = 1 WHERE MaSV = ?", {sv(2)});
    stale.Grid->setCellText(2, frmHoanthi::colLydo, QStringLiteral("đổi"));
    EXPECT_FALSE(stale.Save());
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_TRUE(boxes.texts.last().contains(QStringLiteral("ở máy khác"))) << boxes.texts.last().toStdString();
    EXPECT_EQ(str("SELECT LydoHoanthi FROM SinhvienLopHP WHERE MaSV = ?", {sv(2)}), QStringLiteral("ốm"));
}

} // namespace

CAD_DB_TEST(ExamPostponementDb);
