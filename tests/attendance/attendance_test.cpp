// Attendance of a course section: the day texts and totals of the window, the
// periods a day's slots allow in the entry dialog, the reason an excused
// absence needs, and a save that replaces the whole day in one transaction;
// both engines.
#include "../shared/MessageBoxes.h"
#include "attendance/frmDiemdanh.h"
#include "attendance/frmDiemdanhInfo.h"
#include "attendance/modDiemdanh.h"
#include "testkit/Guard.h"
#include "testkit/Refusal.h"
#include "testkit/ServicesDb.h"

#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <memory>

namespace attendance_test {

using attendance::Absence;

// Rows may come in any order. The third case lists the evening (part 2) before the morning (part
// 0) and still expects "S:1K T:6P". Each token is the part's letter, the number of missed periods,
// then P for excused or K for unexcused.
TEST(AttendanceText, TokensInOrderOfThePartOfTheDay)
{
    const struct {
        QVector<Absence> rows;
        const char *text;
    } cases[] = {
        {{}, ""},
        {{{0, 2, false}, {1, 1, true}}, "S:2K C:1P"},
        {{{2, 6, true}, {0, 1, false}}, "S:1K T:6P"},
        {{{1, 3, false}}, "C:3K"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(attendance::dayText(c.rows), QLatin1String(c.text));
}

// kA, kB and kOut share a class, but only the first two are enrolled in kSection. kMon and kWed
// fall in the first week of the term, kNextWed and kThu in the second, so a week's totals differ
// from the totals over all dates.
const QString kSection = QStringLiteral("121CDM100101");
const QString kA = QStringLiteral("C12AAA01_001");
const QString kB = QStringLiteral("C12AAA01_002");
const QString kOut = QStringLiteral("C12AAA01_003");
const QDate kMon(2012, 9, 3), kWed(2012, 9, 5), kNextWed(2012, 9, 12), kThu(2012, 9, 13);

class Attendance : public testkit::ServicesDb {
protected:
    void SetUp() override
    {
        testkit::ServicesDb::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the rows below would be inserted into a database that was never set up.
        if (HasFatalFailure())
            return;
        row("Hocky", {{"MaHK", QStringLiteral("121")}, {"Hocky", QStringLiteral("Học kỳ 1")},
                      {"Ngaybatdau", QDateTime(QDate(2012, 9, 3), QTime())}, {"Ngayketthuc", QDateTime(QDate(2012, 12, 30), QTime())}});
        row("Lop", {{"MaL", QStringLiteral("C12AAA01")}, {"Tenlop", QStringLiteral("Kế toán 12")}});
        row("LopHP", {{"MaLHP", kSection}, {"MaHK", QStringLiteral("121")}, {"MaHP", QStringLiteral("1001")},
                      {"Tenlop", QStringLiteral("KTVM 01")}});
        // The two students differ on purpose. By code kA comes first, but TT puts kB at 1 and kA
        // at 2, and only kA has a nonzero Tinhtrang. A grid sorted by code or filtered by status
        // would therefore fail the window test.
        for (const QString &sv : {kA, kB}) {
            row("Sinhvien", {{"MaSV", sv}, {"MaL", QStringLiteral("C12AAA01")}, {"Holot", QStringLiteral("Lê")},
                             {"Ten", sv.right(3)}, {"Tinhtrang", sv == kA ? 2 : 0}});
            row("SinhvienLopHP", {{"MaSV", sv}, {"MaLHP", kSection}, {"TT", sv == kA ? 2 : 1}});
        }
        // Monday: periods 5 to 8 (the end of the morning, the start of the afternoon);
        // Wednesday: the afternoon only; a week later once more.
        slot(kMon, 5, 4);
        slot(kWed, 7, 3);
        slot(kNextWed, 7, 3);
        // kA's Monday becomes two rows, 000011 unexcused in the morning and 100000 excused in the
        // afternoon. Most tests below start from this pair.
        absent(kA, kMon, 0, {5, 6}, false, {});
        absent(kA, kMon, 1, {1}, true, QStringLiteral("Ốm"));
        absent(kA, kThu, 0, {1}, true, QStringLiteral("Việc nhà")); // a day without a slot
        absent(kA, kNextWed, 1, {1, 2, 3}, false, {});
        // A row of a student not enrolled in the section shows nowhere.
        row("Sinhvien", {{"MaSV", kOut}, {"MaL", QStringLiteral("C12AAA01")}, {"Holot", QStringLiteral("Lê")}, {"Ten", kOut.right(3)}});
        absent(kOut, kMon, 0, {1, 2, 3}, false, {});
    }
    // tiet is the first period counted through the whole day and sotiet the number of periods, so
    // (5, 4) covers periods 5 to 8. Periods 1 to 6 are the morning and 7 to 12 the afternoon.
    void slot(const QDate &d, int tiet, int sotiet)
    {
        row("TKB", {{"MaLHP", kSection}, {"Ngay", d}, {"Tiet", tiet}, {"Sotiet", sotiet}});
    }
    // Unlike in slot(), periods are numbered 1 to 6 within the part of the day given by buoi (0
    // morning, 1 afternoon, 2 evening). Sotietvang is taken from the size of the list, so a
    // repeated number would make it disagree with the flags.
    void absent(const QString &sv, const QDate &d, int buoi, const QVector<int> &periods, bool phep, const QString &lydo)
    {
        QVariantList t;
        for (int k = 1; k <= 6; ++k)
            t << (periods.contains(k) ? 1 : 0);
        // An empty reason is stored as NULL, which day() prints as "-".
        row("Diemdanh", {{"MaSV", sv}, {"MaLHP", kSection}, {"Ngay", d}, {"Buoi", buoi}, {"Tiet1", t[0]}, {"Tiet2", t[1]},
                         {"Tiet3", t[2]}, {"Tiet4", t[3]}, {"Tiet5", t[4]}, {"Tiet6", t[5]}, {"Phep", phep ? 1 : 0},
                         {"Sotietvang", int(periods.size())}, {"Lydo", lydo.isEmpty() ? QVariant() : QVariant(lydo)}});
    }
    // Tests that save or delete through the dialog call this first, because cmdSave and cmdDel are
    // disabled without the QL_DD right.
    void grant() { row("Rights", {{"MaUser", QStringLiteral("admin")}, {"MaND", QStringLiteral("QL_DD")}, {"Ok", 1}}); }
    // The stored rows of a student's day, as "buoi:flags:phep:sotiet:lydo".
    QStringList day(const QString &sv, const QDate &d)
    {
        // Reads the table directly instead of through the attendance module, so a fault in loading
        // cannot hide a fault in saving. The excused Monday afternoon of kA reads
        // "1:100000:1:1:Ốm".
        QStringList out;
        conn().forEach(QStringLiteral("SELECT Buoi, Tiet1, Tiet2, Tiet3, Tiet4, Tiet5, Tiet6, Phep, Sotietvang, Lydo FROM Diemdanh "
                                      "WHERE MaSV = ? AND MaLHP = ? AND Ngay = ? ORDER BY Buoi"),
                       {sv, kSection, d}, [&](const QSqlQuery &q) {
                           QString flags;
                           for (int i = 1; i <= 6; ++i)
                               flags += q.value(i).toString();
                           out << QStringLiteral("%1:%2:%3:%4:%5")
                                      .arg(q.value(0).toString(), flags, q.value(7).toString(), q.value(8).toString(),
                                           q.value(9).isNull() ? QStringLiteral("-") : q.value(9).toString());
                       });
        return out;
    }
};

TEST_P(Attendance, WindowSumsUpEachDateAndTotalsTheWeekOrEverything)
{
    Boxes boxes;
    frmDiemdanh w(kSection, QStringLiteral("KTVM 01"));
    // Today lies outside the term: the first week is chosen and loaded.
    ASSERT_EQ(w.cboTuan->SelItemText(), QStringLiteral("03/09/2012"));
    w.ChonTuan();
    // Six fixed columns, one column per date with a slot, then the excused and unexcused totals: 6
    // + 2 + 2 = 10. The dates therefore start at column 7, and the totals move right as dates are
    // added.
    ASSERT_EQ(w.Grid->Cols(), 10);
    EXPECT_EQ(w.Grid->ColCaption(7), QStringLiteral("Thứ 2 03/09/2012"));
    EXPECT_EQ(w.Grid->ColCaption(8), QStringLiteral("Thứ 4 05/09/2012"));
    ASSERT_EQ(w.Grid->Rows(), 2);
    // Enrolment order, whatever the status.
    EXPECT_EQ(w.Grid->CellText(1, frmDiemdanh::colMaSV), kB);
    EXPECT_EQ(w.Grid->CellText(2, frmDiemdanh::colMaSV), kA);
    EXPECT_EQ(w.Grid->CellText(2, 7), QStringLiteral("S:2K C:1P"));
    EXPECT_EQ(w.Grid->CellText(2, 8), QString());
    // Only Monday's rows fall in this week: one excused period in the afternoon, two unexcused in
    // the morning. The rows of kNextWed and kThu are left out.
    EXPECT_EQ(w.Grid->CellText(2, 9), QStringLiteral("1"));
    EXPECT_EQ(w.Grid->CellText(2, 10), QStringLiteral("2"));
    // A total of zero is shown as an empty cell, not as "0".
    EXPECT_EQ(w.Grid->CellText(1, 9), QString());
    EXPECT_EQ(w.Grid->CellText(1, 10), QString());

    w.cboTuan->setListIndex(w.cboTuan->FindItem(QStringLiteral("All"), bmTxCombo::bmSItemText));
    w.ChonTuan();
    // The second Wednesday adds a column, 6 + 3 + 2 = 11, so the totals now stand in columns 10
    // and 11. kThu has no slot and gets no column.
    ASSERT_EQ(w.Grid->Cols(), 11);
    EXPECT_EQ(w.Grid->CellText(2, 9), QStringLiteral("C:3K"));
    // Every stored row counts, that of a day without a slot too.
    EXPECT_EQ(w.Grid->CellText(2, 10), QStringLiteral("2"));
    // Two periods on Monday morning and three on the second Wednesday make 5.
    EXPECT_EQ(w.Grid->CellText(2, 11), QStringLiteral("5"));
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_P(Attendance, OnlyDateCellsOpenTheDialogAndItsSaveRefreshesOneCell)
{
    Boxes boxes;
    frmDiemdanh w(kSection, QStringLiteral("KTVM 01"));
    w.ChonTuan();
    QStringList opened;
    // The hook stands in for the modal dialog. It inserts the row a save would have written and
    // returns true to report that something was saved.
    w.entryDialog = [&](const QString &sv, const QDate &d) {
        opened << sv + QLatin1Char(' ') + d.toString(Qt::ISODate);
        absent(sv, d, 1, {2, 3}, false, {});
        return true;
    };
    // The student's columns and the totals columns are no dates: MoDiemdanh returns false there
    // without calling the hook. Column 9 holds the excused total in this two-date week.
    EXPECT_FALSE(w.MoDiemdanh(1, frmDiemdanh::colMaso));
    EXPECT_FALSE(w.MoDiemdanh(1, 9));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(w.MoDiemdanh(1, 8));
    EXPECT_EQ(opened, QStringList{kB + QStringLiteral(" 2012-09-05")});
    EXPECT_EQ(w.Grid->CellText(1, 8), QStringLiteral("C:2K"));
    // The student's total is brought up to date along with the cell, here from empty to 2.
    EXPECT_EQ(w.Grid->CellText(1, 10), QStringLiteral("2"));
    // Exit reads nothing again.
    w.entryDialog = [&](const QString &sv, const QDate &d) {
        absent(sv, d, 0, {1}, false, {});
        return false;
    };
    // The result says that the cell opened the dialog, not that anything was saved, so it is true
    // even though the hook returns false. The hook did insert a row, and the cell staying empty
    // shows that the grid was not read again.
    EXPECT_TRUE(w.MoDiemdanh(1, 7));
    EXPECT_EQ(w.Grid->CellText(1, 7), QString());
}

TEST_P(Attendance, ASlotAcrossTheMiddayBreakEnablesPeriodsOnBothPanels)
{
    grant();
    const attendance::DayEntry mon = attendance::loadDay(kB, kSection, kMon);
    using A = std::array<bool, 6>;
    // Periods 5 and 6 of the day are indexes 4 and 5 of the morning, and periods 7 and 8 are
    // indexes 0 and 1 of the afternoon.
    EXPECT_EQ(mon.parts[0].enabled, (A{false, false, false, false, true, true}));
    EXPECT_EQ(mon.parts[1].enabled, (A{true, true, false, false, false, false}));
    EXPECT_FALSE(mon.parts[2].timetabled());
    EXPECT_FALSE(mon.stored());

    frmDiemdanhInfo dlg(kB, kSection, kMon);
    EXPECT_EQ(dlg.bmTab->currentIndex(), 0);
    // chkTiet runs through the whole day from index 0: 0 to 5 morning, 6 to 11 afternoon, 12 to 17
    // evening. Index 4 is thus period 5, and index 7 is period 8, the second of the afternoon.
    EXPECT_TRUE(dlg.chkTiet[4]->isEnabled());
    EXPECT_FALSE(dlg.chkTiet[3]->isEnabled());
    EXPECT_TRUE(dlg.chkTiet[7]->isEnabled());
    EXPECT_FALSE(dlg.chkTiet[8]->isEnabled());
    EXPECT_FALSE(dlg.txtLydo[2]->isEnabled());
    // A part without a stored row starts as excused, so a test that ticks periods there must
    // choose optKhong or give a reason.
    EXPECT_TRUE(dlg.optPhep[1]->isChecked());
    EXPECT_TRUE(dlg.cmdSave->isEnabled());
    EXPECT_FALSE(dlg.cmdDel->isEnabled());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("03/09/2012"));

    // The afternoon only: its tab opens.
    frmDiemdanhInfo wed(kB, kSection, kWed);
    EXPECT_EQ(wed.bmTab->currentIndex(), 1);
}

TEST_P(Attendance, AnExcusedAbsenceWithoutReasonIsRefusedAndNothingIsWritten)
{
    Boxes boxes;
    grant();
    const QStringList before = day(kA, kMon);
    frmDiemdanhInfo dlg(kA, kSection, kMon);
    EXPECT_TRUE(dlg.cmdDel->isEnabled());
    dlg.optKhong[0]->setChecked(true);
    dlg.chkTiet[7]->setChecked(true); // afternoon period 2 beside the stored period 1
    dlg.optPhep[1]->setChecked(true);
    // A reason made only of spaces counts as missing.
    dlg.txtLydo[1]->setText(QStringLiteral("   "));
    dlg.cmdSave_Click();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Nghỉ có phép phải nhập lý do.")});
    // The refusal brings the tab of the part at fault to the front.
    EXPECT_EQ(dlg.bmTab->currentIndex(), 1);
    EXPECT_FALSE(dlg.saved());
    EXPECT_EQ(day(kA, kMon), before);
    // Excused with no period ticked needs no reason.
    dlg.chkTiet[6]->setChecked(false);
    dlg.chkTiet[7]->setChecked(false);
    boxes.texts.clear();
    dlg.cmdSave_Click();
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_TRUE(dlg.saved());
    // A part with nothing ticked is stored as no row at all, so the excused afternoon row
    // disappears and only the untouched morning is left.
    EXPECT_EQ(day(kA, kMon), QStringList{QStringLiteral("0:000011:0:2:-")});
}

TEST_P(Attendance, ASaveReplacesTheWholeDay)
{
    Boxes boxes;
    grant();
    // A row for the evening, in which the section has no slot that day, goes too.
    absent(kA, kMon, 2, {1}, false, {});
    frmDiemdanhInfo dlg(kA, kSection, kMon);
    // Index 12 is the first evening period. A stored mark outside the timetable is shown ticked
    // but cannot be edited.
    EXPECT_TRUE(dlg.chkTiet[12]->isChecked());
    EXPECT_FALSE(dlg.chkTiet[12]->isEnabled());
    EXPECT_EQ(dlg.txtLydo[1]->text(), QStringLiteral("Ốm"));
    EXPECT_TRUE(dlg.optKhong[0]->isChecked());
    dlg.chkTiet[4]->setChecked(false);
    dlg.chkTiet[5]->setChecked(false); // the morning is cleared
    dlg.chkTiet[7]->setChecked(true);
    dlg.optKhong[1]->setChecked(true);
    dlg.txtLydo[1]->setText(QStringLiteral("  Kẹt xe  "));
    dlg.cmdSave_Click();
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_TRUE(dlg.saved());
    // The stored first afternoon period plus the newly ticked second give 110000 and a count of 2,
    // now unexcused and with the reason trimmed. The cleared morning and the evening leave no row.
    EXPECT_EQ(day(kA, kMon), QStringList{QStringLiteral("1:110000:0:2:Kẹt xe")});
    // Other days stay.
    EXPECT_EQ(day(kA, kThu).size(), 1);
}

TEST_P(Attendance, AFailedSaveRollsTheWholeDayBack)
{
    grant();
    const QStringList before = day(kA, kMon);
    // The afternoon's insert fails after the morning has been rewritten.
    if (isPostgres()) {
        testkit::seeded(conn(), QStringLiteral("CREATE FUNCTION refuse_afternoon() RETURNS trigger AS $$ BEGIN IF NEW.Buoi = 1 THEN "
                                               "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"));
        testkit::seeded(conn(), QStringLiteral("CREATE TRIGGER refuse_afternoon BEFORE INSERT ON Diemdanh FOR EACH ROW "
                                               "EXECUTE FUNCTION refuse_afternoon()"));
    } else {
        testkit::seeded(conn(), QStringLiteral("CREATE TRIGGER refuse_afternoon BEFORE INSERT ON Diemdanh WHEN NEW.Buoi = 1 "
                                               "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    attendance::DayEntry d = attendance::loadDay(kA, kSection, kMon);
    // The morning goes from periods 5 and 6 to period 5 alone, so a morning left rewritten after
    // the failure would differ from the rows read before.
    d.parts[0].ticked = {false, false, false, false, true, false};
    d.parts[1].ticked = {true, true, false, false, false, false};
    const persons::Identity a = persons::find(persons::read(conn(), persons::Kind::Student, {kA}), kA);
    // The stored day is read just before the call, so it matches the database and the save gets as
    // far as the trigger instead of being refused as out of date.
    EXPECT_THROW(attendance::saveDay(a, kSection, kMon, d, attendance::storedDay(kA, kSection, kMon)), db::DbError);
    EXPECT_EQ(day(kA, kMon), before);
    // The failed save must also close its transaction, or later work on this connection would run
    // inside it.
    EXPECT_EQ(conn().transactionDepth(), 0);
}

TEST_P(Attendance, DeleteAsksFirstAndWithoutTheRightNothingCanBeWritten)
{
    Boxes boxes;
    grant();
    boxes.answer = controls::AnsNo;
    frmDiemdanhInfo dlg(kA, kSection, kMon);
    dlg.cmdDel_Click();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Bạn muốn xóa dữ liệu?")});
    EXPECT_FALSE(dlg.saved());
    // Answering No leaves both of Monday's rows. Yes then removes them together and leaves
    // Thursday's row alone.
    EXPECT_EQ(day(kA, kMon).size(), 2);
    boxes.answer = controls::AnsYes;
    dlg.cmdDel_Click();
    EXPECT_TRUE(dlg.saved());
    EXPECT_TRUE(day(kA, kMon).isEmpty());
    EXPECT_EQ(day(kA, kThu).size(), 1);

    testkit::seeded(conn(), QStringLiteral("DELETE FROM Rights"));
    // The right is taken away before this dialog is built, and the buttons are disabled although
    // the Thursday has a stored row that could be deleted.
    frmDiemdanhInfo readOnly(kA, kSection, kThu);
    EXPECT_FALSE(readOnly.cmdSave->isEnabled());
    EXPECT_FALSE(readOnly.cmdDel->isEnabled());
    readOnly.cmdExit_Click();
    EXPECT_FALSE(readOnly.saved());
}

TEST_P(Attendance, ADayChangedElsewhereSinceTheDialogOpenedIsRefusedAndNotWritten)
{
    grant();
    struct Case {
        const char *name;
        QString sv;
        QDate date;
        // Runs while the dialog is open and plays the other workstation, so the dialog still holds
        // the day, slots and enrolment it loaded before.
        std::function<void()> elsewhere;
        bool deleting;
        QStringList stored; // the day as the other workstation left it
    };
    // The cases cover the rows, the slots and the enrolment, since a change to any of them makes
    // the open dialog out of date. "slot moved" turns periods 5 to 8 into 1 to 4, so the afternoon
    // ticked in the dialog is no longer timetabled.
    const Case cases[] = {
        {"reason changed", kA, kMon,
         [&] { testkit::seeded(conn(), QStringLiteral("UPDATE Diemdanh SET Lydo = 'Đi viện' WHERE MaSV = ? AND Ngay = ? AND Buoi = 1"), {kA, kMon}); },
         false, {QStringLiteral("0:000011:0:2:-"), QStringLiteral("1:100000:1:1:Đi viện")}},
        {"day deleted", kA, kMon,
         [&] { testkit::seeded(conn(), QStringLiteral("DELETE FROM Diemdanh WHERE MaSV = ? AND Ngay = ?"), {kA, kMon}); }, false, {}},
        {"day entered", kB, kWed, [&] { absent(kB, kWed, 1, {1}, true, QStringLiteral("Ốm")); }, false,
         {QStringLiteral("1:100000:1:1:Ốm")}},
        // The slots decide which periods may be marked: the day's rows stay as they were.
        {"slot deleted", kA, kMon,
         [&] { testkit::seeded(conn(), QStringLiteral("DELETE FROM TKB WHERE MaLHP = ? AND Ngay = ?"), {kSection, kMon}); }, false,
         {QStringLiteral("0:000011:0:2:-"), QStringLiteral("1:100000:1:1:Ốm")}},
        {"slot moved", kB, kMon,
         [&] { testkit::seeded(conn(), QStringLiteral("UPDATE TKB SET Tiet = 1 WHERE MaLHP = ? AND Ngay = ?"), {kSection, kMon}); }, false, {}},
        {"delete after a slot deleted", kA, kMon,
         [&] { testkit::seeded(conn(), QStringLiteral("DELETE FROM TKB WHERE MaLHP = ? AND Ngay = ?"), {kSection, kMon}); }, true,
         {QStringLiteral("0:000011:0:2:-"), QStringLiteral("1:100000:1:1:Ốm")}},
        {"student taken out of the section", kB, kMon,
         [&] { testkit::seeded(conn(), QStringLiteral("DELETE FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?"), {kB, kSection}); }, false, {}},
        {"delete of a changed day", kA, kMon,
         [&] { testkit::seeded(conn(), QStringLiteral("UPDATE Diemdanh SET Lydo = 'Đi viện' WHERE MaSV = ? AND Ngay = ? AND Buoi = 1"), {kA, kMon}); },
         true, {QStringLiteral("0:000011:0:2:-"), QStringLiteral("1:100000:1:1:Đi viện")}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Each case runs inside an outer transaction that is rolled back at the end of the loop,
        // so its changes do not reach the next case.
        conn().begin();
        Boxes boxes;
        frmDiemdanhInfo dlg(k.sv, kSection, k.date);
        dlg.chkTiet[7]->setChecked(true);
        dlg.chkTiet[8]->setChecked(true);
        // Unexcused needs no reason, so the save cannot be stopped by the missing-reason check and
        // reaches the comparison with the stored day.
        dlg.optKhong[1]->setChecked(true);
        k.elsewhere();
        if (k.deleting) {
            // Yes to the delete's question, and to the reload.
            boxes.answer = controls::AnsYes;
            dlg.cmdDel_Click();
        } else {
            boxes.answer = controls::AnsNo;
            dlg.cmdSave_Click();
        }
        ASSERT_FALSE(boxes.texts.isEmpty());
        // The last message is the one to check, because a delete first asks its own question. For
        // kMon the text names 03/09/2012.
        EXPECT_TRUE(testkit::isRefusal(boxes.texts.last(), QStringLiteral("Điểm danh ngày %1 của sinh viên").arg(k.date.toString(QStringLiteral("dd/MM/yyyy")))));
        EXPECT_FALSE(dlg.saved());
        EXPECT_EQ(day(k.sv, k.date), k.stored);
        conn().rollback();
    }
}

CAD_DB_TEST(Attendance);

} // namespace attendance_test
