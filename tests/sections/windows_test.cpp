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
#include "shared/ListWindow.h"
#include "shared/MessageBoxes.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QSqlQuery>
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

    // The locks' save writes no log entry.
    w.Grid->setCellText(1, frmDSLHP::ColLockDK, QStringLiteral("1"));
    w.cmdSave_Click();
    EXPECT_EQ(gThamso, QStringLiteral("Lưu xong"));
    EXPECT_EQ(value(QStringLiteral("SELECT LockDK FROM LopHP WHERE MaLHP = ?"), {QStringLiteral("241CNT210501")}).toInt(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), 0);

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
    // Moving the requests writes no log entry; removing a student writes one.
    boxes.answer = controls::AnsYes;
    boxes.texts.clear();
    w.cmdUpdate_Click();
    EXPECT_EQ(gThamso, QStringLiteral("Cập nhật xong"));
    EXPECT_EQ(modDangky::DemDangkyChuaCapnhat(code), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE MaLHP = ? AND HocphiPhainop = 700000"), {code}), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), 0);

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
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), 1);
}

// A section keeps its code while its teacher and course stay, even when the
// teacher has since moved to another unit: an OK with only an account ticked
// leaves its enrolments and another workstation's list on it. Another teacher
// gives the next code of term, that teacher's unit and course, and every row
// naming the section follows; the stale list on the old code is refused.
TEST_P(SectionWindows, ASectionKeepsItsCodeUnlessItsTeacherOrCourseChanges)
{
    const QString code = QStringLiteral("241CNT210501");
    section(code);
    testkit::seeded(conn(), QStringLiteral("UPDATE LopHP SET MaKND = 1, MaCT1 = 'CT1', MaLLHP = 'LT', Hocphi = 180000, Tongsotiet = 45"));
    grant(code);
    row("Rights", {{"MaUser", QStringLiteral("daotao")}, {"MaND", QStringLiteral("HT_RIGHT")}, {"Ok", 1}});
    row("Users", {{"MaUser", QStringLiteral("lan")}, {"Name", QStringLiteral("Lan")}, {"Quantri", 0}});
    for (int i = 1; i <= 3; ++i) {
        const QString maSV = QStringLiteral("C23CNT01_00%1").arg(i);
        student(maSV);
        row("SinhvienLopHP", {{"MaSV", maSV}, {"MaLHP", code}, {"TT", i}});
    }
    // The teacher moved to the other top-level unit after the section was opened.
    testkit::seeded(conn(), QStringLiteral("UPDATE Giaovien SET MaDV = 'KTE' WHERE MaGV = 'GV01'"));
    gKeyLHP = code;
    frmDSLHP list;
    list.LoadData();
    gThemMoi = false;
    {
        frmLopHP a;
        a.cboUser->setChecked(a.cboUser->FindItem(QStringLiteral("lan"), bmTxCombo::bmSItemText), true);
        a.cmdOk_Click();
        EXPECT_EQ(gKeyLHPLuu, code);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LopHP")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE MaLHP = ?"), {code}), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RightsLopHP WHERE MaLHP = ? AND MaUser = 'lan' AND Ok = 1"), {code}), 1);
    modGrid::DoiCotGrid(list.Grid, 1, 2);
    EXPECT_TRUE(list.SaveOrder());
    list.LoadData();

    section(QStringLiteral("241KTE210501"));
    {
        frmLopHP a;
        choose(a.cboGiaovien, QStringLiteral("GV03"));
        a.cmdOk_Click();
        EXPECT_EQ(gKeyLHPLuu, QStringLiteral("241KTE210502"));
    }
    for (const char *table : {"LopHP", "SinhvienLopHP", "RightsLopHP"}) {
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE MaLHP = ?").arg(QLatin1String(table)), {code}), 0) << table;
        EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM %1 WHERE MaLHP = '241KTE210502'").arg(QLatin1String(table))), 0) << table;
    }
    modGrid::DoiCotGrid(list.Grid, 1, 2);
    boxes.answer = controls::AnsNo;
    EXPECT_FALSE(list.SaveOrder());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE MaLHP = '241KTE210502' AND TT = 1 AND MaSV = 'C23CNT01_002'")), 1);
}

// The section's students by stored place (then code), each as "code:place".
QStringList storedOrder(db::Connection &c, const QString &maLHP)
{
    QStringList out;
    c.forEach(QStringLiteral("SELECT MaSV, TT FROM SinhvienLopHP WHERE MaLHP = ? ORDER BY TT, MaSV"), {maLHP},
              [&out](const QSqlQuery &q) { out << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString(); });
    return out;
}

QStringList listed(const frmDSLHP &w)
{
    QStringList out;
    for (int r = 1; r <= w.Grid->Rows(); ++r)
        out << w.Grid->CellText(r, w.ttMaSV);
    return out;
}

// Two workstations hold a section's student list. "Lưu thứ tự" checks every
// listed student against the order the list read with its rows: a student B
// moved is refused even where A left it in its place, the refusal names that
// student alone and offers the reload; a student enrolled since keeps his
// place and the listed ones are numbered around it.
TEST_P(SectionWindows, AnOrderSaveChecksEveryListedStudentAndNamesOnlyTheOneMovedElsewhere)
{
    const QString code = QStringLiteral("241CNT210501");
    section(code);
    for (int i = 1; i <= 6; ++i) {
        const QString maSV = QStringLiteral("C23CNT01_%1").arg(i, 3, 10, QLatin1Char('0'));
        student(maSV);
        if (i <= 5)
            row("SinhvienLopHP", {{"MaSV", maSV}, {"MaLHP", code}, {"TT", i}});
    }
    gKeyLHP = code;
    frmDSLHP a, b;
    a.LoadData();
    b.LoadData();
    ASSERT_EQ(a.Grid->Rows(), 5);
    // B moves the second student to the end; the order save writes no log entry.
    for (int r = 2; r < 5; ++r)
        modGrid::DoiCotGrid(b.Grid, r, r + 1);
    ASSERT_TRUE(b.SaveOrder());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), 0);
    const QStringList bs = {QStringLiteral("C23CNT01_001:1"), QStringLiteral("C23CNT01_003:2"), QStringLiteral("C23CNT01_004:3"),
                            QStringLiteral("C23CNT01_005:4"), QStringLiteral("C23CNT01_002:5")};
    EXPECT_EQ(storedOrder(conn(), code), bs);

    // A moves the first student down and back: its list is as loaded, B's order is not.
    modGrid::DoiCotGrid(a.Grid, 1, 2);
    modGrid::DoiCotGrid(a.Grid, 1, 2);
    const QStringList shown = listed(a);
    boxes.answer = controls::AnsNo;
    boxes.texts.clear();
    EXPECT_FALSE(a.SaveOrder());
    ASSERT_EQ(boxes.texts.size(), 1);
    const QString refusal = boxes.texts.at(0);
    EXPECT_TRUE(refusal.contains(QStringLiteral("C23CNT01_002"))) << refusal.toStdString();
    for (const char *other : {"C23CNT01_001", "C23CNT01_003", "C23CNT01_004", "C23CNT01_005"})
        EXPECT_FALSE(refusal.contains(QLatin1String(other))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(listwin::ReloadNowQuestion())) << refusal.toStdString();
    EXPECT_EQ(storedOrder(conn(), code), bs);
    EXPECT_EQ(listed(a), shown);
    // Yes reloads: A shows B's order.
    boxes.answer = controls::AnsYes;
    EXPECT_FALSE(a.SaveOrder());
    EXPECT_EQ(listed(a), (QStringList{QStringLiteral("C23CNT01_001"), QStringLiteral("C23CNT01_003"), QStringLiteral("C23CNT01_004"),
                                     QStringLiteral("C23CNT01_005"), QStringLiteral("C23CNT01_002")}));

    // A student enrolled elsewhere at place 2, which A does not list: A moves its
    // last student to the top; the listed students are numbered around place 2.
    row("SinhvienLopHP", {{"MaSV", QStringLiteral("C23CNT01_006")}, {"MaLHP", code}, {"TT", 2}});
    for (int r = 5; r > 1; --r)
        modGrid::DoiCotGrid(a.Grid, r - 1, r);
    ASSERT_TRUE(a.SaveOrder());
    EXPECT_EQ(storedOrder(conn(), code),
              (QStringList{QStringLiteral("C23CNT01_002:1"), QStringLiteral("C23CNT01_006:2"), QStringLiteral("C23CNT01_001:3"),
                           QStringLiteral("C23CNT01_003:4"), QStringLiteral("C23CNT01_004:5"), QStringLiteral("C23CNT01_005:6")}));
}

// A row moved and not saved is an unsaved change: the list asks before the
// tree replaces it (AskSave), Yes saves the order; nothing moved, no question.
TEST_P(SectionWindows, AnUnsavedMoveOfTheSectionsStudentsIsAskedAbout)
{
    const QString code = QStringLiteral("241CNT210501");
    section(code);
    for (const char *s : {"C23CNT01_001", "C23CNT01_002"}) {
        student(QLatin1String(s));
        row("SinhvienLopHP", {{"MaSV", QLatin1String(s)}, {"MaLHP", code}, {"TT", 3 - QString::fromLatin1(s).right(1).toInt()}});
    }
    gKeyLHP = code;
    frmDSLHP w;
    w.LoadData();
    boxes.texts.clear();
    EXPECT_TRUE(w.AskSave());
    EXPECT_TRUE(boxes.texts.isEmpty());
    modGrid::DoiCotGrid(w.Grid, 1, 2);
    boxes.answer = controls::AnsNo;
    EXPECT_TRUE(w.AskSave());
    EXPECT_EQ(boxes.texts, QStringList{listwin::TestSaveQuestion()});
    boxes.answer = controls::AnsYes;
    EXPECT_TRUE(w.AskSave());
    EXPECT_EQ(storedOrder(conn(), code), (QStringList{QStringLiteral("C23CNT01_001:1"), QStringLiteral("C23CNT01_002:2")}));
    boxes.texts.clear();
    EXPECT_TRUE(w.AskSave());
    EXPECT_TRUE(boxes.texts.isEmpty());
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
