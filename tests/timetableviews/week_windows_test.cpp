// The section's week and the slot editor: which periods open the editor, how
// many free periods it is given, a save refused by a clash with its message,
// and the editor's rights.
#include "shared/MessageBoxes.h"
#include "testkit/Guard.h"
#include "testkit/Refusal.h"
#include "testkit/ServicesDb.h"

#include "mainwindow/frmMain.h"
#include "shared/Globals.h"
#include "shared/controls/bmTxCombo.h"
#include "timetable/WeekView.h"
#include "timetableviews/WeekGrid.h"
#include "timetableviews/frmTKBTuan.h"
#include "timetableviews/frmChonTuan2.h"
#include "timetableviews/frmTKBTuanDetail.h"

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

const QString kLHP = QStringLiteral("241ABC010101");
const QString kLHP2 = QStringLiteral("241ABC010201");
const QDate kMon(2024, 9, 2);

class WeekWindowsTest : public testkit::ServicesDb {
protected:
    void SetUp() override
    {
        ServicesDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        m_savedDongY = gDongY;
        row("Hocky", {{"MaHK", "241"}, {"Hocky", "Học kỳ 1"}, {"Ngaybatdau", kMon}, {"Ngayketthuc", QDate(2024, 12, 22)},
                      {"Sotuan", 15}});
        row("Hocphan", {{"MaHP", "0101"}, {"Hocphan", "Cơ sở dữ liệu"}, {"Viettat", "CSDL"}});
        row("Hocphan", {{"MaHP", "0102"}, {"Hocphan", "Lập trình Web"}, {"Viettat", "LTW"}});
        row("Giaovien", {{"MaGV", "GV1"}, {"Hoten", "Nguyễn Văn An"}, {"Viettat", "An"}});
        row("Giaovien", {{"MaGV", "GV2"}, {"Hoten", "Trần Thị Bình"}, {"Viettat", "Bình"}});
        row("Phonghoc", {{"MaPH", "A101"}, {"Tenphong", "Phòng A101"}});
        row("Phonghoc", {{"MaPH", "A102"}, {"Tenphong", "Phòng A102"}});
        row("LopHP", {{"MaLHP", kLHP}, {"Tenlop", "CSDL.1"}, {"MaHK", "241"}, {"MaHP", "0101"}, {"MaGV", "GV1"}, {"Tongsotiet", 45}});
        row("LopHP", {{"MaLHP", kLHP2}, {"Tenlop", "LTW.1"}, {"MaHK", "241"}, {"MaHP", "0102"}, {"MaGV", "GV2"}, {"Tongsotiet", 45}});
        slot(kLHP, kMon, 1, 3, "A101");
        slot(kLHP, kMon, 5, 2, "A102");
        slot(kLHP2, kMon.addDays(1), 1, 3, "A101");
        right(true);
    }
    void TearDown() override
    {
        gDongY = m_savedDongY;
        ServicesDb::TearDown();
    }
    void slot(const QString &maLHP, const QDate &d, int tiet, int sotiet, const char *maPH)
    {
        row("TKB", {{"MaLHP", maLHP}, {"Ngay", d}, {"Tiet", tiet}, {"Sotiet", sotiet}, {"MaPH", QLatin1String(maPH)}});
    }
    void right(bool ok)
    {
        testkit::seeded(conn(), QStringLiteral("DELETE FROM Rights WHERE MaND = 'QL_TKB_LHP'"));
        row("Rights", {{"MaUser", gMaUser}, {"MaND", "QL_TKB_LHP"}, {"Ok", ok ? 1 : 0}});
    }
    Boxes boxes;

private:
    bool m_savedDongY = false;
};

TEST_P(WeekWindowsTest, SectionWeekOpensOnlyTheFirstPeriodOfAMeeting)
{
    frmTKBTuan w(kLHP);
    w.cboTuan->setListIndex(0);
    w.cboTuan_Click();
    ASSERT_EQ(w.Grid->first(), kMon);
    EXPECT_EQ(w.Grid->CellText(1, 2), "CSDL.1 (3t)");
    EXPECT_EQ(w.Grid->CellText(2, 2), "Phòng A101");
    EXPECT_EQ(w.Grid->CellText(3, 2), "An");
    EXPECT_EQ(w.Grid->Colour(1, 2), timetable::kMauCam);
    EXPECT_EQ(w.Grid->Colour(5, 2), timetable::kMauXanh);
    EXPECT_EQ(w.Grid->Colour(8, 2), timetable::kMauXam);

    struct Case {
        int row;
        bool first;
        int free;
    } cases[] = {
        {1, true, 4},  // its own three periods and the free one before the next slot
        {2, false, 3},
        {4, true, 1},  // free, up to the next slot
        {5, true, 2},  // the next slot to the end of the morning
        {6, false, 1},
        {7, true, 6},  // the first period of the afternoon
        {13, true, 6},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(w.LaTietDau(c.row, 2), c.first) << c.row;
        EXPECT_EQ(w.DemTietTrong(c.row, 2), c.free) << c.row;
    }
    w.Grid_DblClick(2, 2);
    EXPECT_EQ(boxes.texts, QStringList{"Phải chọn tiết học đầu tiên."});
    EXPECT_TRUE(w.cmdCopy->isEnabled());

    // Without the timetable right nothing that writes is enabled.
    right(false);
    frmTKBTuan ro(kLHP);
    for (QWidget *b : {static_cast<QWidget *>(ro.cmdCopy), static_cast<QWidget *>(ro.cmdDel),
                       static_cast<QWidget *>(ro.cmdPaste), static_cast<QWidget *>(ro.cmdPrint)})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
}

TEST_P(WeekWindowsTest, SlotEditorRefusesAClashWithItsMessageAndSavesOtherwise)
{
    // A free Tuesday afternoon period: no periods chosen, nothing to delete, the
    // room of the section's latest slot before it preselected.
    frmTKBTuanDetail d(kLHP, QStringLiteral("03/09/2024"), 1, 6, true);
    EXPECT_EQ(d.txtTenlop->text(), "CSDL.1");
    EXPECT_EQ(d.txtGiaovien->text(), "Nguyễn Văn An");
    EXPECT_EQ(d.cboSotiet->ListIndex(), -1);
    EXPECT_EQ(d.cboPhonghoc->SelItemText(), "A102");
    EXPECT_TRUE(d.cmdSave->isEnabled());
    EXPECT_FALSE(d.cmdDel->isEnabled());

    // A101 is taken on Tuesday morning by LTW.1.
    d.cboPhonghoc->setListIndex(d.cboPhonghoc->FindItem("A101", bmTxCombo::bmSItemText));
    d.cboSotiet->setListIndex(1);
    gDongY = false;
    d.cmdSave_Click();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.at(0).startsWith("\r\nPhòng Phòng A101")) << boxes.texts.at(0).toStdString();
    EXPECT_FALSE(gDongY);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TKB WHERE MaLHP = ?", {kLHP}), 2);

    d.cboPhonghoc->setListIndex(d.cboPhonghoc->FindItem("A102", bmTxCombo::bmSItemText));
    d.cmdSave_Click();
    EXPECT_TRUE(gDongY);
    EXPECT_EQ(value("SELECT Sotiet FROM TKB WHERE MaLHP = ? AND Ngay = ? AND Tiet = 1", {kLHP, kMon.addDays(1)}), 2);
    EXPECT_EQ(value("SELECT TKB FROM LopHP WHERE MaLHP = ?", {kLHP}), "T2(1-3)Phòng A101,T2(5-6)Phòng A102,T3(1-2)Phòng A102");

    // Opened from a view, or without the right, it only shows the slot.
    frmTKBTuanDetail view(kLHP, QStringLiteral("02/09/2024"), 1, 0, false);
    EXPECT_EQ(view.cboSotiet->ListIndex(), 2);
    EXPECT_FALSE(view.cmdSave->isEnabled());
    EXPECT_FALSE(view.cmdDel->isEnabled());
    right(false);
    frmTKBTuanDetail noRight(kLHP, QStringLiteral("02/09/2024"), 1, 6, true);
    EXPECT_FALSE(noRight.cmdSave->isEnabled());
    EXPECT_FALSE(noRight.cmdDel->isEnabled());
}

TEST_P(WeekWindowsTest, TwoEditorsOfOneSlotTheSecondIsRefusedAndMayReload)
{
    // Both opened on Monday's first slot (3 periods in A101) before either acts.
    frmTKBTuanDetail a(kLHP, QStringLiteral("02/09/2024"), 1, 4, true);
    frmTKBTuanDetail b(kLHP, QStringLiteral("02/09/2024"), 1, 4, true);
    a.cboSotiet->setListIndex(1);
    a.cmdSave_Click();
    ASSERT_TRUE(gDongY);

    // B's note is refused, not written over A's two periods.
    boxes.answer = controls::AnsNo;
    b.txtGhichu->setText(QStringLiteral("Thực hành"));
    gDongY = false;
    b.cmdSave_Click();
    EXPECT_FALSE(gDongY);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(testkit::isRefusal(boxes.texts.at(0), QStringLiteral("Tiết 1 ngày 02/09/2024 của lớp học phần %1 vừa được sửa").arg(kLHP)));
    EXPECT_TRUE(value("SELECT Ghichu FROM TKB WHERE MaLHP = ? AND Ngay = ? AND Tiet = 1", {kLHP, kMon}).isNull());

    // B's delete is refused too; B then loads the slot again and shows A's periods.
    boxes.answer = controls::AnsYes;
    b.cmdDel_Click();
    EXPECT_FALSE(gDongY);
    EXPECT_EQ(boxes.texts.size(), 3); // the delete's question, the refusal with its offer
    EXPECT_EQ(value("SELECT Sotiet FROM TKB WHERE MaLHP = ? AND Ngay = ? AND Tiet = 1", {kLHP, kMon}), 2);
    EXPECT_EQ(b.cboSotiet->ListIndex(), 1);
    b.txtGhichu->setText(QStringLiteral("Thực hành"));
    b.cmdSave_Click();
    EXPECT_TRUE(gDongY);
    EXPECT_EQ(value("SELECT Ghichu FROM TKB WHERE MaLHP = ? AND Ngay = ? AND Tiet = 1", {kLHP, kMon}), "Thực hành");
}

// Two workstations show the section's weeks before either acts. B empties
// the second week, then A pastes the week before into it from its stale view;
// B moves a slot of the first week, then A copies that week to the later
// weeks. Each of A's copies is refused with the window's words and offer,
// nothing is copied, and B's week stays as B left it.
TEST_P(WeekWindowsTest, ACopyOfAWeekChangedElsewhereSinceShownIsRefused)
{
    slot(kLHP, kMon.addDays(7), 1, 3, "A101");
    const auto week = [this](const QDate &first) {
        return value("SELECT COUNT(*) || '|' || COALESCE(MIN(MaPH), '') || '|' || COALESCE(SUM(Sotiet), 0) FROM TKB "
                     "WHERE MaLHP = ? AND Ngay >= ? AND Ngay < ?",
                     {kLHP, first, first.addDays(7)})
            .toString();
    };
    const auto show = [](frmTKBTuan &w, int index) {
        w.cboTuan->setListIndex(index);
        w.cboTuan_Click();
    };
    boxes.answer = controls::AnsYes;

    // The paste: the shown week is the target.
    {
        frmTKBTuan a(kLHP), b(kLHP);
        show(a, 1);
        show(b, 1);
        b.cmdDel_Click();
        ASSERT_EQ(week(kMon.addDays(7)), "0||0");
        boxes.texts.clear();
        a.cmdPaste_Click();
        ASSERT_EQ(boxes.texts.size(), 2) << boxes.texts.join('|').toStdString(); // the question, the refusal
        EXPECT_TRUE(testkit::isRefusal(boxes.texts.at(1), QStringLiteral("Thời khóa biểu tuần 09/09/2024 của lớp học phần CSDL.1"),
                                       QStringLiteral("Chưa sao chép tiết nào.")));
        EXPECT_EQ(week(kMon.addDays(7)), "0||0");
    }

    // The copy to later weeks: the shown week is the source.
    frmTKBTuan a(kLHP), b(kLHP);
    show(a, 0);
    show(b, 0);
    frmTKBTuanDetail move(kLHP, QStringLiteral("02/09/2024"), 5, 2, true);
    move.cboPhonghoc->setListIndex(move.cboPhonghoc->FindItem("A101", bmTxCombo::bmSItemText));
    gDongY = false;
    move.cmdSave_Click();
    ASSERT_TRUE(gDongY);
    const QString movedByB = week(kMon);
    ASSERT_EQ(movedByB, "2|A101|5");

    boxes.texts.clear();
    // The week picker: up to the fourth week.
    std::function<void(int)> pickWeek = [&pickWeek](int tries) {
        QTimer::singleShot(5, [&pickWeek, tries] {
            if (auto *pick = qobject_cast<frmChonTuan2 *>(QApplication::activeModalWidget())) {
                pick->cboTuan->setListIndex(3);
                pick->cmdOK_Click();
            } else if (tries > 0) {
                pickWeek(tries - 1);
            }
        });
    };
    pickWeek(200);
    a.cmdCopy_Click();
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_TRUE(testkit::isRefusal(boxes.texts.last(), QStringLiteral("Thời khóa biểu tuần 02/09/2024 của lớp học phần CSDL.1"),
                                   QStringLiteral("Chưa nhân bản tiết nào.")));
    EXPECT_EQ(week(kMon), movedByB);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TKB WHERE MaLHP = ? AND Ngay >= ?", {kLHP, kMon.addDays(7)}), 0);
    EXPECT_TRUE(a.cmdCopy->isEnabled());
}

// The main window's keys of these windows are offered once the windows exist.
TEST(WeekWindowKeys, MenuKeysAreAvailable)
{
    for (const char *key : {"mnuQL_TKBLHP", "mnuGV_TKBTuan", "mnuHS_TKBTuan", "mnuPH_TKB", "mnuPH_New", "mnuPH_Move"})
        EXPECT_TRUE(frmMain::commandAvailable(QLatin1String(key))) << key;
}

} // namespace

CAD_DB_TEST(WeekWindowsTest);
