// Taking students out of their sections from the tuition windows: students
// with a final grade (even 0) stay, the others go with their enrolment and a
// log entry, and their payments are spread again; the right decides.
#include "FeesDb.h"
#include "MessageBoxes.h"

#include "feewindows/frmHocphi_LopHP.h"
#include "feewindows/frmHocphi_SV.h"
#include "fees/Payments.h"
#include "fees/modHocphi.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"

#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>

using namespace feestest;

namespace {

const QString kSecA = QStringLiteral("231CNT0101AA"), kSecB = QStringLiteral("231CNT0102BB");

class SectionWindows : public FeesDb {
protected:
    void SetUp() override
    {
        FeesDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        row("Hocphan", {{"MaHP", QStringLiteral("0101")}, {"Hocphan", QStringLiteral("Toán cao cấp")}});
        for (const QString &s : {kSecA, kSecB})
            row("LopHP", {{"MaLHP", s}, {"MaHK", QStringLiteral("231")}, {"MaHP", QStringLiteral("0101")},
                          {"Tenlop", s.right(2)}, {"Tonghocphi", 1000000}, {"Dadangky", 3}});
        for (int i = 1; i <= 3; ++i) {
            const QString sv = QStringLiteral("C23CNT01_00%1").arg(i);
            student(sv, QStringLiteral("Nguyễn Văn"), QStringLiteral("Sinh%1").arg(i));
            enrol(sv, kSecA, 1000000, 0, 1, QDateTime(QDate(2023, 8, 1), QTime(8, 0)));
            enrol(sv, kSecB, 1000000, 0, 2, QDateTime(QDate(2023, 8, 2), QTime(8, 0)));
        }
        // A final grade of 0 is a grade.
        testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET DHP = 0 WHERE MaSV = 'C23CNT01_002' AND MaLHP = ?"), {kSecA});
        pay(QStringLiteral("C23CNT01_001"), QStringLiteral("231"), 1500000);
        modHocphi::PhanboHocphiSV(QStringLiteral("C23CNT01_001"));
        gLaQuantri = true;
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Rights (MaUser, MaND, Ok) VALUES ('thuquy', 'TC_LHP_XOADS', 1)"));
    }
};

TEST_P(SectionWindows, RemovalKeepsStudentsWithAGrade)
{
    Boxes boxes;
    boxes.answer = controls::AnsYes;
    frmHocphi_LopHP w({kSecA}, QStringLiteral("HK1"));
    ASSERT_EQ(w.Grid->Rows(), 3);
    EXPECT_TRUE(w.cmdDel->isEnabled());
    EXPECT_EQ(held(QStringLiteral("C23CNT01_001"), kSecB), 500000);
    w.cmdDel_Click();
    EXPECT_EQ(w.Grid->Rows(), 1);
    EXPECT_EQ(w.Grid->CellText(1, 2), QStringLiteral("C23CNT01_002"));
    EXPECT_EQ(boxes.texts.filter(QStringLiteral("vì đã có điểm")), QStringList{QStringLiteral("Không thể xóa Nguyễn Văn Sinh2 vì đã có điểm.")});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE MaLHP = ?"), {kSecA}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT Dadangky FROM LopHP WHERE MaLHP = ?"), {kSecA}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Congviec = ?"), {QStringLiteral("Xóa tên sinh viên")}), 2);
    // The payment of the student taken out moves to his other section.
    EXPECT_EQ(held(QStringLiteral("C23CNT01_001"), kSecB), 1000000);

    // One row per section: nothing to take out.
    w.chkTonghop->setChecked(true);
    w.LoadAllSections();
    EXPECT_FALSE(w.cmdDel->isEnabled());
    EXPECT_FALSE(w.cmdDSchon->isEnabled());
}

TEST_P(SectionWindows, RemovalTakesOnlyTheShownRowsAsLoaded)
{
    Boxes boxes;
    boxes.answer = controls::AnsYes;
    frmHocphi_LopHP w({kSecB}, QStringLiteral("HK1"));
    ASSERT_EQ(w.Grid->Rows(), 3);
    const QString hidden = w.Grid->CellText(1, 2), changed = w.Grid->CellText(3, 2);
    const auto enrolled = [&] { return count(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE MaLHP = ?"), {kSecB}); };
    // A filter hides the first student; another workstation changes the third's fees after the load.
    w.Grid->setRowSelected(1, false);
    testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET HocphiMiengiam = 100000 WHERE MaSV = ? AND MaLHP = ?"), {changed, kSecB});
    w.cmdDel_Click();
    EXPECT_EQ(boxes.texts.filter(QStringLiteral("Bạn muốn xóa 2 sinh viên")).size(), 1) << boxes.texts.join('\n').toStdString();
    EXPECT_EQ(boxes.texts.filter(QStringLiteral("ở máy khác")).size(), 1) << boxes.texts.join('\n').toStdString();
    EXPECT_EQ(enrolled(), 3);
    EXPECT_EQ(w.Grid->Rows(), 3);

    // Reloaded and filtered again: the shown students go in one Delete, the hidden one stays.
    w.LoadAllSections();
    w.Grid->setRowSelected(1, false);
    w.cmdDel_Click();
    EXPECT_EQ(enrolled(), 1);
    ASSERT_EQ(w.Grid->Rows(), 1);
    EXPECT_EQ(w.Grid->CellText(1, 2), hidden);
    // With every row hidden the list is empty: said so, nothing asked.
    w.Grid->setRowSelected(1, false);
    boxes.texts.clear();
    w.cmdDel_Click();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Danh sách rỗng.")});
    EXPECT_EQ(enrolled(), 1);
}

TEST_P(SectionWindows, StudentDialogRefusesAGradedSectionAndNeedsTheRight)
{
    Boxes boxes;
    boxes.answer = controls::AnsYes;
    frmHocphi_SV dlg(QStringLiteral("C23CNT01_002"), QStringLiteral("231"));
    ASSERT_EQ(dlg.Grid->Rows(), 2);
    EXPECT_EQ(dlg.Grid->CellText(1, 2), kSecA);
    // The row number and the credits are counts: exported, they sum as numbers.
    for (const int col : {1, 5})
        EXPECT_EQ(dlg.Grid->ColDataType(col), bmSheet::KindFixedNumber) << dlg.Grid->ColCaption(col).toStdString();
    dlg.Grid->setRow(1);
    dlg.cmdXoa_Click();
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Không thể xóa vì sinh viên đã có điểm."));
    dlg.Grid->setRow(2);
    dlg.cmdXoa_Click();
    EXPECT_EQ(dlg.Grid->Rows(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE MaSV = 'C23CNT01_002'")), 1);

    testkit::seeded(conn(), QStringLiteral("DELETE FROM Rights"));
    frmHocphi_SV other(QStringLiteral("C23CNT01_003"), QStringLiteral("231"));
    EXPECT_FALSE(other.cmdXoa->isEnabled());
    other.Grid->setRow(1);
    other.cmdXoa_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE MaSV = 'C23CNT01_003'")), 2);
}

// Two workstations hold one student's sections. B's dialog removes him from
// a section, then B's cashier takes a payment, spread over what he keeps.
// Each time A's removal, from its stale list, is refused with the dialog's
// words: no second removal is logged, and he keeps the section with B's
// allocation. Reloaded, A removes him.
TEST_P(SectionWindows, AStudentDialogRemovalFromAStaleListIsRefusedAndBsFeesKept)
{
    Boxes boxes;
    boxes.answer = controls::AnsYes;
    const QString sv = QStringLiteral("C23CNT01_003");
    frmHocphi_SV a(sv, QStringLiteral("231"));
    frmHocphi_SV b(sv, QStringLiteral("231"));
    ASSERT_EQ(a.Grid->Rows(), 2);
    ASSERT_EQ(a.Grid->CellText(2, 2), kSecB);
    const auto sections = [&] { return count(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE MaSV = ?"), {sv}); };
    const auto removals = [&] { return count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Congviec = ?"), {a.cmdXoa->toolTip()}); };
    const auto refused = [&](const char *section) {
        return !boxes.texts.filter(QStringLiteral("Đăng ký lớp %1 của sinh viên vừa được sửa hoặc xóa ở máy khác").arg(QLatin1String(section)))
                    .isEmpty();
    };

    b.Grid->setRow(2);
    b.cmdXoa_Click();
    ASSERT_EQ(sections(), 1);
    boxes.texts.clear();
    a.Grid->setRow(2);
    a.cmdXoa_Click();
    EXPECT_TRUE(refused("BB")) << boxes.texts.join('|').toStdString();
    EXPECT_EQ(removals(), 1);

    // Answered Yes: A shows the one section left. B's cashier takes a payment.
    ASSERT_EQ(a.Grid->Rows(), 1);
    modHocphi::Payment p;
    p.maSV = sv;
    p.person = shownStudent(sv);
    p.maHK = QStringLiteral("231");
    p.maKT = QStringLiteral("555");
    p.soCT = 901;
    p.ngaynop = QDate(2023, 9, 1);
    p.sotien = 400000;
    modHocphi::addPayment(p, {QStringLiteral("Thu học phí"), QStringLiteral("Thu"), [](const modHocphi::Payment &) { return QString(); }});
    ASSERT_EQ(held(sv, kSecA), 400000);
    boxes.texts.clear();
    a.Grid->setRow(1);
    a.cmdXoa_Click();
    EXPECT_TRUE(refused("AA")) << boxes.texts.join('|').toStdString();
    EXPECT_EQ(sections(), 1);
    EXPECT_EQ(held(sv, kSecA), 400000);

    // Reloaded, A removes him.
    a.Grid->setRow(1);
    a.cmdXoa_Click();
    EXPECT_EQ(sections(), 0);
    EXPECT_EQ(removals(), 2);
}

CAD_DB_TEST(SectionWindows);

} // namespace
