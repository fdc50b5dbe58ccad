// The section editor, the section list in both modes and the course results
// window, driven without a screen.
#include "SectionsDb.h"
#include "testkit/Refusal.h"

#include "sections/frmDSLHP.h"
#include "shared/RecordSave.h"
#include "shared/grid/modGrid.h"
#include "sections/frmKetquaHocphan.h"
#include "sections/frmLopHP.h"
#include "sections/modDangky.h"
#include "shared/MessageBoxes.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

namespace sectionstest {
namespace {

class SectionWindows : public SectionsDb {
protected:
    void SetUp() override
    {
        SectionsDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        gLaQuantri = true;
        for (const char *right : {"TC_LHP_ADD", "TC_LHP_EDT", "TC_LHP_CNDS", "TC_LHP_KHOADK", "TC_LHP_XOADS"})
            row("Rights", {{"MaUser", QStringLiteral("daotao")}, {"MaND", QLatin1String(right)}, {"Ok", 1}});
        row("Kieunhapdiem", {{"MaKND", 1}, {"Kieunhapdiem", QStringLiteral("Trọng số")}});
        row("Kieunhapdiem", {{"MaKND", 2}, {"Kieunhapdiem", QStringLiteral("Số lần")}});
        row("Congthuc1", {{"MaCT1", QStringLiteral("CT1")}, {"Congthuc", QStringLiteral("30-70")}});
        row("Congthuc2", {{"MaCT2", QStringLiteral("CT2")}, {"Congthuc", QStringLiteral("2 lần")}});
        gBacDTLHP = QStringLiteral("C");
    }
    void TearDown() override
    {
        gLaQuantri = false;
        gMaGV.clear();
        SectionsDb::TearDown();
    }
    void grant(const QString &maLHP)
    {
        row("RightsLopHP", {{"MaUser", QStringLiteral("daotao")}, {"MaLHP", maLHP}, {"Ok", 1}});
    }
    Boxes boxes;
};

void choose(bmTxCombo *c, const QString &key)
{
    c->setListIndex(c->FindItem(key, bmTxCombo::bmSItemText));
    emit c->Click();
}

TEST_P(SectionWindows, EditorChecksInOrderThenSavesANewSection)
{
    section(QStringLiteral("241KTE210501")); // the term list reaches back to 2024
    gThemMoi = true;
    gKeyLHP = QString();
    frmLopHP w;
    // Each step mends the previous failure; the next check in order then speaks.
    struct Step {
        std::function<void()> mend;
        const char *warning;
        int page; // 0: any
    };
    const Step steps[] = {
        {[&] { w.cboHocky->setListIndex(-1); }, "Chưa chọn học kỳ.", 0},
        {[&] { w.cboHocky->setListIndex(w.cboHocky->FindItem(QStringLiteral("24"), bmTxCombo::bmSItemText)); },
         "Chưa nhập tên lớp.", 0},
        {[&] { w.txtTenlop->setText(QStringLiteral(" CSDL 01 ")); }, "Cần phải chọn học kỳ.", 0},
        {[&] { w.cboHocky->setListIndex(w.cboHocky->FindItem(QStringLiteral("241"), bmTxCombo::bmSItemText)); },
         "Chưa chọn học phần.", 0},
        {[&] {
             choose(w.cboHocphan, QStringLiteral("2105"));
             w.cboKieunhapdiem->setListIndex(-1);
             w.ChonTrang(2);
         },
         "Chưa chọn kiểu nhập điểm.", 1},
        {[&] {
             choose(w.cboKieunhapdiem, QStringLiteral("1"));
             w.cboCongthuc->setListIndex(-1);
         },
         "Chưa chọn công thức điểm.", 1},
        {[&] {
             choose(w.cboCongthuc, QStringLiteral("CT1"));
             w.cboLoaiLHP->setListIndex(-1);
         },
         "Chưa chọn loại lớp.", 1},
        {[&] {
             choose(w.cboLoaiLHP, QStringLiteral("LT"));
             EXPECT_EQ(w.txtHocphi->text(), QStringLiteral("180,000"));
             w.txtHocphi->setText(QStringLiteral("0"));
         },
         "Chưa nhập học phí.", 1},
        {[&] {
             w.txtHocphi->setText(QStringLiteral("180,000"));
             w.cboGiaovien->setListIndex(-1);
         },
         "Chưa chọn giáo viên.", 2},
        {[&] { choose(w.cboGiaovien, QStringLiteral("GV01")); }, "Chưa nhập số tín chỉ.", 2},
        {[&] { w.txtSoTC->setText(QStringLiteral("3 tín chỉ")); }, "Chưa nhập số tiết.", 2},
        {[&] { w.txtSotiet->setText(QStringLiteral("45")); }, "Chưa nhập số sinh viên.", 2},
    };
    for (const Step &s : steps) {
        s.mend();
        boxes.texts.clear();
        if (s.page == 1)
            w.ChonTrang(2);
        w.cmdOk_Click();
        ASSERT_EQ(boxes.texts, QStringList{QString::fromUtf8(s.warning)});
        if (s.page) {
            EXPECT_EQ(w.bmTab->currentIndex() + 1, s.page) << s.warning;
        }
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LopHP")), 1);

    w.txtSosv->setText(QStringLiteral("40"));
    boxes.texts.clear();
    gDongY = false;
    w.cmdOk_Click();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(gDongY);
    EXPECT_EQ(gKeyLHPLuu, QStringLiteral("241CNT210501"));
    EXPECT_EQ(value(QStringLiteral("SELECT Tonghocphi FROM LopHP WHERE MaLHP = ?"), {gKeyLHPLuu}).toLongLong(), 540000);
    EXPECT_EQ(value(QStringLiteral("SELECT Tenlop FROM LopHP WHERE MaLHP = ?"), {gKeyLHPLuu}).toString(), QStringLiteral("CSDL 01"));
    EXPECT_TRUE(value(QStringLiteral("SELECT MaCT2 FROM LopHP WHERE MaLHP = ?"), {gKeyLHPLuu}).isNull());
}

TEST_P(SectionWindows, EditorRefusesFewerPeriodsThanTimetabledAndLocksWhatIsInUse)
{
    const QString code = QStringLiteral("241CNT210501");
    section(code);
    testkit::seeded(conn(), QStringLiteral("UPDATE LopHP SET MaKND = 1, MaCT1 = 'CT1', MaLLHP = 'LT', Hocphi = 180000, Tongsotiet = 45 "
                               "WHERE MaLHP = ?"),
                {code});
    for (int d = 0; d < 10; ++d)
        row("TKB", {{"MaLHP", code}, {"Ngay", QDateTime(QDate(2024, 9, 2 + d), QTime())}, {"Tiet", 1}, {"Sotiet", 3}});
    student(QStringLiteral("C23CNT01_001"));
    request(QStringLiteral("C23CNT01_001"), code, QDateTime(QDate(2024, 8, 1), QTime(8, 0)));
    gThemMoi = false;
    gKeyLHP = code;
    frmLopHP w;
    EXPECT_EQ(w.txtHocphi->text(), QStringLiteral("180,000"));
    EXPECT_EQ(w.cboCongthuc->SelItemText(), QStringLiteral("CT1"));
    EXPECT_FALSE(w.cboHocky->isEnabled());
    EXPECT_FALSE(w.cboHocphan->isEnabled()); // it has a registration
    EXPECT_FALSE(w.cboGiaovien->isEnabled()); // it has timetable slots
    EXPECT_TRUE(w.cboKieunhapdiem->isEnabled());

    w.txtSotiet->setText(QStringLiteral("28"));
    w.cmdOk_Click();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Số tiết < Số tiết phân bổ TKB (30).")});
    EXPECT_EQ(w.bmTab->currentIndex(), 1);

    boxes.texts.clear();
    w.txtSotiet->setText(QStringLiteral("30"));
    w.txtDongia->setText(QString());
    w.cmdOk_Click();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(gKeyLHPLuu, code);
    EXPECT_TRUE(value(QStringLiteral("SELECT Dongia FROM LopHP WHERE MaLHP = ?"), {code}).isNull());
}

// Who sees a section is changed in its dialog only by a holder of the rights
// right, and only for accounts it could grant whole, as in the accounts
// window; two workstations' ticks are compared as the other dialogs' are.
TEST_P(SectionWindows, OnlyAGrantingAccountTicksWhoSeesASection)
{
    const QString code = QStringLiteral("241CNT210501");
    section(code);
    section(QStringLiteral("241KTE210501"));
    testkit::seeded(conn(), QStringLiteral("UPDATE LopHP SET MaKND = 1, MaCT1 = 'CT1', MaLLHP = 'LT', Hocphi = 180000, Tongsotiet = 45"));
    grant(code);
    row("Users", {{"MaUser", QStringLiteral("lan")}, {"Name", QStringLiteral("Lan")}, {"Quantri", 0}});
    row("Users", {{"MaUser", QStringLiteral("minh")}, {"Name", QStringLiteral("Minh")}, {"Quantri", 0}});
    // Lan sees a section daotao does not: daotao cannot grant her whole.
    row("RightsLopHP", {{"MaUser", QStringLiteral("lan")}, {"MaLHP", QStringLiteral("241KTE210501")}, {"Ok", 1}});
    gThemMoi = false;
    gKeyLHP = code;
    const auto tick = [](frmLopHP &w, const char *user) {
        w.cboUser->setChecked(w.cboUser->FindItem(QLatin1String(user), bmTxCombo::bmSItemText), true);
    };
    {
        frmLopHP w;
        EXPECT_FALSE(w.cboUser->isEnabled());
    }
    row("Rights", {{"MaUser", QStringLiteral("daotao")}, {"MaND", QStringLiteral("HT_RIGHT")}, {"Ok", 1}});
    frmLopHP a, b;
    EXPECT_TRUE(a.cboUser->isEnabled());
    boxes.texts.clear();
    tick(a, "lan");
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Chỉ được chọn hoặc bỏ chọn tài khoản có các quyền và phạm vi mà bạn cũng cấp được.")});
    EXPECT_FALSE(a.cboUser->Checked(a.cboUser->FindItem(QStringLiteral("lan"), bmTxCombo::bmSItemText)));
    // B gives Minh the section; A, stale, does so as well: refused, B's stays.
    tick(b, "minh");
    b.cmdOk_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RightsLopHP WHERE MaLHP = ? AND MaUser = 'minh' AND Ok = 1"), {code}), 1);
    tick(a, "minh");
    a.txtSosv->setText(QStringLiteral("55"));
    boxes.answer = controls::AnsNo;
    boxes.texts.clear();
    a.cmdOk_Click();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(testkit::isRefusal(boxes.texts.at(0), QStringLiteral("Lớp học phần %1").arg(code)));
    EXPECT_EQ(value(QStringLiteral("SELECT Soluong FROM LopHP WHERE MaLHP = ?"), {code}).toInt(), 40);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RightsLopHP WHERE MaUser = 'lan'")), 1);
}

TEST_P(SectionWindows, SectionListShowsGrantedSectionsAndSavesLocks)
{
    section(QStringLiteral("241CNT210501"), 40);
    section(QStringLiteral("241CNT210502"), 30);
    section(QStringLiteral("241CNT210503")); // not granted
    section(QStringLiteral("241CNT310501")); // another level
    grant(QStringLiteral("241CNT210501"));
    grant(QStringLiteral("241CNT210502"));
    grant(QStringLiteral("241CNT310501"));
    student(QStringLiteral("C23CNT01_001"));
    request(QStringLiteral("C23CNT01_001"), QStringLiteral("241CNT210502"), QDateTime(QDate(2024, 8, 1), QTime()));
    row("TKB", {{"MaLHP", QStringLiteral("241CNT210502")}, {"Ngay", QDateTime(QDate(2024, 9, 2), QTime())}, {"Tiet", 1}, {"Sotiet", 4}});

    gKeyLHP = QStringLiteral("241");
    frmDSLHP w;
    w.LoadData();
    ASSERT_EQ(w.Grid->Rows(), 2);
    EXPECT_EQ(w.Grid->CellText(2, frmDSLHP::ColMaLHP), QStringLiteral("241CNT210502"));
    EXPECT_EQ(w.Grid->CellText(2, frmDSLHP::ColGiaovien), QStringLiteral("Trần An"));
    EXPECT_EQ(w.Grid->CellText(2, frmDSLHP::ColChuaCapnhat), QStringLiteral("1"));
    EXPECT_EQ(w.Grid->CellText(2, frmDSLHP::ColSotietTKB), QStringLiteral("4"));
    EXPECT_TRUE(w.cmdSave->isEnabled());
    EXPECT_FALSE(w.chkDangky->isVisibleTo(&w));

    w.Grid->setCellText(1, frmDSLHP::ColLockDK, QStringLiteral("1"));
    w.cmdSave_Click();
    EXPECT_EQ(gThamso, QStringLiteral("Lưu xong"));
    EXPECT_EQ(value(QStringLiteral("SELECT LockDK FROM LopHP WHERE MaLHP = ?"), {QStringLiteral("241CNT210501")}).toInt(), 1);

    // A teacher login sees its own sections open for grade entry only.
    gLaQuantri = false;
    gMaGV = QStringLiteral("GV01");
    testkit::seeded(conn(), QStringLiteral("UPDATE LopHP SET LockND = 1 WHERE MaLHP = ?"), {QStringLiteral("241CNT210501")});
    w.LoadData();
    ASSERT_EQ(w.Grid->Rows(), 2);
    EXPECT_EQ(w.Grid->CellText(1, frmDSLHP::ColMaLHP), QStringLiteral("241CNT210502"));
    EXPECT_FALSE(w.cmdSave->isEnabled());

    // A level letter other than C and T lists nothing.
    gBacDTLHP = QStringLiteral("X");
    w.LoadData();
    EXPECT_EQ(w.Grid->Rows(), 0);
}

TEST_P(SectionWindows, StudentListMovesPendingRequestsAndRemovesStudents)
{
    const QString code = QStringLiteral("241CNT210501");
    section(code, 40, 700000);
    for (const char *s : {"C23CNT01_001", "C23CNT01_002"}) {
        student(QLatin1String(s));
        request(QLatin1String(s), code, QDateTime(QDate(2024, 8, 1), QTime(8, 0)));
    }
    gKeyLHP = code;
    frmDSLHP w;
    w.LoadData();
    EXPECT_EQ(w.Grid->Rows(), 0);
    EXPECT_EQ(w.chkDangky->text(), QStringLiteral("Chưa cập nhật (2)"));
    ASSERT_GT(w.ttMaSV, 0);

    w.chkDangky->click();
    ASSERT_EQ(w.Grid->Rows(), 2);
    EXPECT_TRUE(w.cmdUpdate->isEnabled());
    EXPECT_FALSE(w.cmdDel->isEnabled());

    boxes.answer = controls::AnsNo;
    w.cmdUpdate_Click();
    EXPECT_EQ(modDangky::DemDangkyChuaCapnhat(code), 2);
    boxes.answer = controls::AnsYes;
    boxes.texts.clear();
    w.cmdUpdate_Click();
    EXPECT_EQ(gThamso, QStringLiteral("Cập nhật xong"));
    EXPECT_EQ(modDangky::DemDangkyChuaCapnhat(code), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE MaLHP = ? AND HocphiPhainop = 700000"), {code}), 2);

    w.chkDangky->click();
    ASSERT_EQ(w.Grid->Rows(), 2);
    EXPECT_TRUE(w.cmdDel->isEnabled());
    testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET DHP = 6 WHERE MaSV = ?"), {QStringLiteral("C23CNT01_001")});
    const int graded = w.Grid->CellText(1, w.ttMaSV) == QLatin1String("C23CNT01_001") ? 1 : 2;
    w.Grid->setRow(graded);
    boxes.texts.clear();
    w.cmdDel_Click();
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Không thể xóa vì sinh viên đã có điểm."));
    w.Grid->setRow(3 - graded);
    boxes.texts.clear();
    w.cmdDel_Click();
    EXPECT_EQ(gThamso, QStringLiteral("Xóa xong"));
    EXPECT_EQ(w.Grid->Rows(), 1);
    EXPECT_EQ(dadangky(code), 1);
}

// Two workstations hold a section's student list. "Lưu thứ tự" writes only
// the students whose place moved; one B moved since A loaded is refused with
// the window's message and B's order stays.
TEST_P(SectionWindows, AStaleOrderOfTheSectionsStudentsIsRefused)
{
    const QString code = QStringLiteral("241CNT210501");
    section(code);
    int tt = 0;
    for (const char *s : {"C23CNT01_001", "C23CNT01_002", "C23CNT01_003"}) {
        student(QLatin1String(s));
        row("SinhvienLopHP", {{"MaSV", QLatin1String(s)}, {"MaLHP", code}, {"TT", ++tt}});
    }
    const auto order = [&](const char *maSV) {
        return value(QStringLiteral("SELECT TT FROM SinhvienLopHP WHERE MaLHP = ? AND MaSV = ?"), {code, QLatin1String(maSV)}).toInt();
    };
    gKeyLHP = code;
    frmDSLHP a, b;
    a.LoadData();
    b.LoadData();
    ASSERT_EQ(a.Grid->Rows(), 3);
    // B swaps the first two and saves: only they are written.
    modGrid::DoiCotGrid(b.Grid, 1, 2);
    b.cmdSaveSX_Click();
    EXPECT_EQ(order("C23CNT01_001"), 2);
    EXPECT_EQ(order("C23CNT01_002"), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Ghichu = ?"), {code}), 1);
    // A, stale, moves the first student to the end: refused, B's order stays.
    modGrid::DoiCotGrid(a.Grid, 1, 2);
    modGrid::DoiCotGrid(a.Grid, 2, 3);
    boxes.texts.clear();
    a.cmdSaveSX_Click();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.at(0).contains(QStringLiteral("ở máy khác"))) << boxes.texts.at(0).toStdString();
    EXPECT_EQ(order("C23CNT01_001"), 2);
    EXPECT_EQ(order("C23CNT01_002"), 1);
    EXPECT_EQ(order("C23CNT01_003"), 3);
    // B's second save, after its first, writes from what it stored.
    modGrid::DoiCotGrid(b.Grid, 2, 3);
    b.cmdSaveSX_Click();
    EXPECT_EQ(order("C23CNT01_001"), 3);
    EXPECT_EQ(order("C23CNT01_003"), 2);
}

TEST_P(SectionWindows, CourseResultsListTheCourseUpToTheTerm)
{
    student(QStringLiteral("C23CNT01_001"));
    for (const char *s : {"241CNT210501", "232CNT210501", "153CNT210501", "161CNT210501", "241CNT210601"})
        section(QLatin1String(s));
    for (const char *s : {"241CNT210501", "232CNT210501", "153CNT210501", "161CNT210501", "241CNT210601"})
        row("SinhvienLopHP", {{"MaSV", QStringLiteral("C23CNT01_001")}, {"MaLHP", QLatin1String(s)}});
    testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET DHP = 4.5, DHPBon = 1 WHERE MaLHP = '232CNT210501'"));
    gMaSVChon = QStringLiteral("C23CNT01_001");
    gMaHPChon = QStringLiteral("2105");
    gMaHK = QStringLiteral("501");
    frmKetquaHocphan w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Nguyễn Văn 001"));
    EXPECT_EQ(w.lblHocphan->text(), QStringLiteral("Cơ sở dữ liệu - 2105"));
    ASSERT_EQ(w.Grid->Rows(), 4);
    EXPECT_EQ(w.Grid->CellText(1, 3), QStringLiteral("153CNT210501"));
    EXPECT_EQ(w.Grid->CellText(3, 3), QStringLiteral("232CNT210501"));
    EXPECT_EQ(w.Grid->CellText(3, 5), QStringLiteral("4.5"));
    EXPECT_EQ(w.Grid->CellText(3, 6), QStringLiteral("1.0"));
    EXPECT_EQ(w.Grid->CellText(1, 5), QString());

    w.LoadData(gMaSVChon, gMaHPChon, QStringLiteral("153"));
    ASSERT_EQ(w.Grid->Rows(), 1);
    w.LoadData(QStringLiteral("C23CNT01_999"), gMaHPChon, QStringLiteral("501"));
    EXPECT_EQ(w.Grid->Rows(), 0);
}

CAD_DB_TEST(SectionWindows);

} // namespace
} // namespace sectionstest
