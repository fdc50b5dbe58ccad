// The status dialog: leave, drop-out and graduation with their history rows,
// editing the status's own row, cancelling, resuming in another class, the
// checks and the right.
#include "StudentsDb.h"
#include "testkit/Refusal.h"

#include "shared/Globals.h"
#include "shared/RecordSave.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/Recordset.h"
#include "students/frmTinhtrang.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <functional>
#include <memory>

namespace status_change_test {

using studentstest::StudentsDb;

// Runs the status dialog against the test database. SetUp stores An in C23CNT01, Khác in C24CNT01
// and the classes a resume may or may not go to; open() builds a dialog on An; the tests then fill
// widgets, call the click handlers directly and read the tables back. gMaSVChon carries the
// student into the dialog and gDongY carries the outcome out, so a test that checks gDongY after a
// refusal sets it to false first. Boxes are read from boxes.texts by position, so a box left over
// from an earlier click would shift the index.
class StatusChange : public StudentsDb {
protected:
    void SetUp() override
    {
        StudentsDb::SetUp();
        // A fatal failure or a skip inside the base SetUp returns from that function alone, so it
        // is asked about here; the inserts below would otherwise run on a database that is not
        // ready.
        if (HasFatalFailure() || IsSkipped())
            return;
        row("Lop", {{"MaL", QStringLiteral("C24CNT01")}, {"Tenlop", QStringLiteral("CNTT 2024 A")}, {"MaNG", QStringLiteral("CCNT")}});
        row("Lop", {{"MaL", QStringLiteral("C22CNT01")}, {"Tenlop", QStringLiteral("CNTT 2022 A")}, {"MaNG", QStringLiteral("CCNT")}});
        // All three added classes carry the same MaNG, yet the resume test expects this one to be
        // refused for its major while C24CNT01 is accepted. That refusal therefore cannot come
        // from the MaNG column.
        row("Lop", {{"MaL", QStringLiteral("C23KTE01")}, {"Tenlop", QStringLiteral("Kế toán 2023")}, {"MaNG", QStringLiteral("CCNT")}});
        student(QStringLiteral("C23CNT01_001"), QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 1);
        // Khác holds number 001 of C24CNT01, so An's resume into that class has to give him
        // C24CNT01_002.
        student(QStringLiteral("C24CNT01_001"), QStringLiteral("Lê"), QStringLiteral("Khác"), 1);
    }
    // The constructor takes no student, so the code has to be in gMaSVChon before the dialog is
    // built. Each call gives a new dialog, which is how the tests see what an earlier one stored.
    std::unique_ptr<frmTinhtrang> open()
    {
        gMaSVChon = QStringLiteral("C23CNT01_001");
        return std::make_unique<frmTinhtrang>();
    }
    // Chooses a term by its code rather than by its place in the list. The checks test passes
    // "24", a code no term has, to get a dialog with no start term chosen.
    static void term(bmTxCombo *c, const char *code) { c->setListIndex(c->FindItem(QLatin1String(code), bmTxCombo::bmSItemText)); }
    // Fills the leave tab so that each check on it passes. Callers then spoil one field or change
    // the database, and a refusal can come from that one change alone.
    static void fillLeave(frmTinhtrang &w)
    {
        w.txtQuyetdinhBL->setText(QStringLiteral("QĐ 15"));
        w.licBatdauBL->setText(QStringLiteral("01/09/2024"));
        term(w.cboHKBatdauBL, "241");
        w.licKetthucBL->setText(QStringLiteral("01/09/2025"));
        w.txtLydoBL->setText(QStringLiteral("Ốm"));
        // Spaces only, to show that a blank note is stored as NULL and not as text.
        w.txtGhichuBL->setText(QStringLiteral("   "));
    }
    // The column name is put into the SQL text because a name cannot be a bound value. The
    // condition names no student, so the result is clear only while the table holds a single leave
    // row. A NULL comes back as an empty string, so a test for NULL has to read the value itself.
    QString leaveRow(const char *column)
    {
        return value(QStringLiteral("SELECT %1 FROM QTHoctap WHERE Noidung = 'Bảo lưu'").arg(QLatin1String(column))).toString();
    }
};

// Follows one leave through its life with three dialogs: the first records it, the second edits
// it, the third cancels it. Each later dialog is opened after the earlier one has saved, so it
// starts from the stored rows.
TEST_P(StatusChange, LeaveIsRecordedAndItsOwnRowEdited)
{
    auto w = open();
    EXPECT_EQ(w->currentTab(), 1);
    EXPECT_EQ(w->licBatdauBL->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(w->licKetthucBL->text(), QDate::currentDate().addDays(365).toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_FALSE(w->cmdDel->isEnabled());
    EXPECT_FALSE(w->cmdHoctiep->isEnabled());
    // A student with status 0 may switch freely between the tabs; the second dialog below shows
    // that this ends once a status is stored.
    w->TabClick(3);
    EXPECT_EQ(w->currentTab(), 3);
    w->TabClick(1);
    fillLeave(*w);
    gDongY = false;
    w->cmdOk_Click();
    EXPECT_TRUE(gDongY);
    // count() serves here to read one integer column, not to count rows: status 1 is on leave.
    EXPECT_EQ(count(QStringLiteral("SELECT Tinhtrang FROM Sinhvien WHERE MaSV = 'C23CNT01_001'")), 1);
    EXPECT_EQ(leaveRow("Ghichu"), QStringLiteral("QĐ 15 - 01/09/2024 - 01/09/2025 - Ốm"));
    EXPECT_EQ(leaveRow("MaHKbatdau"), QStringLiteral("241"));
    EXPECT_TRUE(value(QStringLiteral("SELECT Ghithem FROM QTHoctap WHERE Noidung = 'Bảo lưu'")).isNull());
    // The log note is the history note with the student's name and class name put in front, joined
    // by the same " - ".
    EXPECT_EQ(value(QStringLiteral("SELECT Ghichu FROM Nhatky WHERE Congviec = 'Bảo lưu'")).toString(),
              QStringLiteral("Nguyễn Văn An - CNTT 2023 A - QĐ 15 - 01/09/2024 - 01/09/2025 - Ốm"));

    // A later history row of another kind: the leave shown and edited is still the leave's own row.
    row("QTHoctap", {{"MaSV", QStringLiteral("C23CNT01_001")}, {"Thoigian", QDateTime::currentDateTime().addDays(2)},
                     {"Noidung", QStringLiteral("Chuyển lớp")}, {"Quyetdinh", QStringLiteral("QĐ khác")}});
    auto again = open();
    EXPECT_EQ(again->status(), 1);
    // The stored leave holds the dialog on its own tab, so the click on tab 2 changes nothing and
    // currentTab() stays 1.
    again->TabClick(2);
    EXPECT_EQ(again->currentTab(), 1);
    EXPECT_EQ(again->txtQuyetdinhBL->text(), QStringLiteral("QĐ 15"));
    EXPECT_EQ(again->cboHKBatdauBL->SelItemText(), QStringLiteral("241"));
    EXPECT_TRUE(again->cmdDel->isEnabled());
    EXPECT_TRUE(again->cmdHoctiep->isEnabled());
    again->txtQuyetdinhBL->setText(QStringLiteral("QĐ 16"));
    // The end now equals the start, 01/09/2024, and is accepted. The checks test uses 31/08/2024,
    // one day earlier, and is refused, so the rule is end not before start.
    again->licKetthucBL->setText(QStringLiteral("01/09/2024"));
    again->cmdOk_Click();
    // Still one leave row after the second OK: the edit updates the row the first OK inserted. The
    // row of the class move, though later in time, keeps its own decision.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QTHoctap WHERE Noidung = 'Bảo lưu'")), 1);
    EXPECT_EQ(leaveRow("Quyetdinh"), QStringLiteral("QĐ 16"));
    EXPECT_EQ(value(QStringLiteral("SELECT Quyetdinh FROM QTHoctap WHERE Noidung = 'Chuyển lớp'")).toString(),
              QStringLiteral("QĐ khác"));

    // Cancelling keeps the leave row and adds one of its own.
    auto cancel = open();
    cancel->cmdDel_Click();
    // Back to status 0, studying. The leave row itself stays as history, which the next count
    // shows.
    EXPECT_EQ(count(QStringLiteral("SELECT Tinhtrang FROM Sinhvien WHERE MaSV = 'C23CNT01_001'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QTHoctap WHERE Noidung = 'Bảo lưu'")), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COALESCE(Ghichu, '') FROM QTHoctap WHERE Noidung = 'Hủy bảo lưu'")).toString(), QString());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Congviec = 'Hủy bảo lưu'")), 1);
}

// Each case begins with a valid leave form, breaks one thing and presses OK. The message must be
// the one for that fault, and the dialog must neither report success nor close as accepted.
TEST_P(StatusChange, ChecksKeepTheDialogOpen)
{
    struct Case {
        std::function<void(frmTinhtrang &)> edit;
        QString message;
    };
    // The second case leaves no term chosen, the third sets the end one day before the start. The
    // last switches to graduation, for which this student has no Totnghiep mark;
    // GraduationWritesTheDecisionColumns sets that mark first for the same reason.
    const Case cases[] = {
        {[](frmTinhtrang &w) { w.txtQuyetdinhBL->setText(QStringLiteral("  ")); }, QStringLiteral("Chưa nhập quyết định.")},
        {[](frmTinhtrang &w) { term(w.cboHKBatdauBL, "24"); }, QStringLiteral("Cần phải chọn học kỳ bắt đầu.")},
        {[](frmTinhtrang &w) { w.licKetthucBL->setText(QStringLiteral("31/08/2024")); },
         QStringLiteral("Ngày bắt đầu sau ngày kết thúc.")},
        {[](frmTinhtrang &w) { w.txtLydoBL->clear(); }, QStringLiteral("Chưa nhập lý do.")},
        {[](frmTinhtrang &w) { w.TabClick(3); }, QStringLiteral("Sinh viên chưa được xét tốt nghiệp.")},
    };
    for (const Case &k : cases) {
        auto w = open();
        fillLeave(*w);
        k.edit(*w);
        // Cleared after opening and filling, so index 0 below is the first box that OK itself
        // raises.
        boxes.texts.clear();
        gDongY = false;
        w->cmdOk_Click();
        EXPECT_EQ(boxes.texts.value(0), k.message);
        EXPECT_FALSE(gDongY);
        // A dialog's result becomes 1 when it is accepted, so 0 shows that OK did not accept it.
        EXPECT_EQ(w->result(), 0);
    }
    // Asked once after the loop: a row written by any of the five cases would still be here.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QTHoctap")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT Tinhtrang FROM Sinhvien WHERE MaSV = 'C23CNT01_001'")), 0);
    // Without the right only Thoát works.
    revoke(QStringLiteral("QL_HS_SV_BL"));
    // The right is revoked before this dialog is opened, because the buttons take their state at
    // opening; a dialog already open keeps OK enabled, as the next test shows.
    auto w = open();
    EXPECT_FALSE(w->cmdOk->isEnabled());
    EXPECT_TRUE(w->cmdExit->isEnabled());
}

// The enabled button is not the guard. The right is asked for again when OK writes, so a dialog
// opened while the right was held cannot store anything after it is gone.
TEST_P(StatusChange, TheRightIsCheckedWhereTheStatusIsWritten)
{
    auto w = open();
    fillLeave(*w);
    ASSERT_TRUE(w->cmdOk->isEnabled());
    // Taken away while the dialog is open: OK still presses, and writes nothing.
    revoke(QStringLiteral("QL_HS_SV_BL"));
    gDongY = false;
    w->cmdOk_Click();
    // The list was not cleared in this test, so index 0 also shows that opening and filling the
    // form raised no box of their own.
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Không được phân quyền sử dụng."));
    EXPECT_FALSE(gDongY);
    EXPECT_EQ(count(QStringLiteral("SELECT Tinhtrang FROM Sinhvien WHERE MaSV = 'C23CNT01_001'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QTHoctap")), 0);
}

// Graduation stores its decision in the student's own row as well as in a history row. The input
// is padded or blank on purpose, to show what each of the two places does with spaces.
TEST_P(StatusChange, GraduationWritesTheDecisionColumns)
{
    // Without this mark OK on tab 3 is refused with "Sinh viên chưa được xét tốt nghiệp." and
    // nothing would be written.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Totnghiep = 1 WHERE MaSV = 'C23CNT01_001'"));
    auto w = open();
    w->TabClick(3);
    w->txtSoQD->setText(QStringLiteral(" QĐ-TN 9 "));
    w->licNgaykyQD->setText(QStringLiteral("30/06/2027"));
    w->txtSohieubang->setText(QStringLiteral("  "));
    term(w->cboHKBatdauTN, "262");
    w->cmdOk_Click();
    EXPECT_TRUE(gDongY);
    db::Recordset rs = conn().query(QStringLiteral("SELECT * FROM Sinhvien WHERE MaSV = 'C23CNT01_001'"));
    EXPECT_EQ(rs[QStringLiteral("Tinhtrang")].toInt(), 3);
    // The column gets the trimmed text, while the history note further down keeps it as typed. Its
    // two spaces before the dash are the typed trailing one and the one in " - ".
    EXPECT_EQ(rs[QStringLiteral("QD")].toString(), QStringLiteral("QĐ-TN 9"));
    EXPECT_EQ(rs[QStringLiteral("NgaykyQD")].toDate(), QDate(2027, 6, 30));
    // The two spaces typed as diploma number end up as NULL.
    EXPECT_TRUE(rs[QStringLiteral("Sohieu")].isNull());
    EXPECT_EQ(rs[QStringLiteral("MaHKTN")].toString(), QStringLiteral("262"));
    EXPECT_EQ(value(QStringLiteral("SELECT Ghichu FROM QTHoctap WHERE Noidung = 'Tốt nghiệp'")).toString(),
              QStringLiteral(" QĐ-TN 9  - 30/06/2027"));
    auto again = open();
    EXPECT_EQ(again->currentTab(), 3);
    EXPECT_EQ(again->txtSoQD->text(), QStringLiteral("QĐ-TN 9"));
    // Resuming is offered for a leave, as in the first test, but not for a graduate.
    EXPECT_FALSE(again->cmdHoctiep->isEnabled());
}

// Resuming moves the student to a class of another year, which gives him a new code. The refused
// picks come first on the same dialog, so it also shows that a refusal leaves the dialog usable
// and the student where he was.
TEST_P(StatusChange, ResumeMovesTheStudentWithEverythingToTheNewClass)
{
    auto w = open();
    fillLeave(*w);
    w->cmdOk_Click();
    // A row in another table that refers to the student by code, to check that it is carried over
    // to the new one.
    row("QuanheGD", {{"MaSV", QStringLiteral("C23CNT01_001")}, {"MaQH", QStringLiteral("BO")}, {"Hoten", QStringLiteral("Cha")}});

    auto r = open();
    r->licHoctiepBL->setText(QStringLiteral("01/09/2025"));
    term(r->cboHKHoctiepBL, "251");
    QString picked;
    // Stands in for the class chooser. It captures picked by reference, so assigning the variable
    // changes the answer of the next click; an empty string means that no class was chosen.
    r->pickClass = [&picked] { return picked; };
    struct Case {
        QString maL;
        QString message;
    };
    const Case refused[] = {
        {QString(), QString()},
        {QStringLiteral("C23KTE01"), QStringLiteral("Chọn lớp không đúng ngành.")},
        {QStringLiteral("C22CNT01"), QStringLiteral("Chọn lớp thuộc khóa không phù hợp.")},
        {QStringLiteral("C23CNT01"), QStringLiteral("Phải chọn khác lớp hiện tại.")},
    };
    for (const Case &k : refused) {
        picked = k.maL;
        boxes.texts.clear();
        r->cmdHoctiep_Click();
        // The answer is read at index 1 because another box comes first. With no class chosen
        // there is no second box, and value(1) gives the empty string the first case expects.
        EXPECT_EQ(boxes.texts.value(1), k.message) << k.maL.toStdString();
        EXPECT_EQ(r->result(), 0);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaSV = 'C23CNT01_001'")), 1);
    // A resume term before the start term is refused.
    term(r->cboHKHoctiepBL, "232");
    boxes.texts.clear();
    r->cmdHoctiep_Click();
    // This refusal is at index 0, so the order of the terms is checked before the box that comes
    // first in the loop above.
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Học kỳ học tiếp trước học kỳ bắt đầu."));

    // The same term as the start, 241, is allowed; 232 just before was refused. Together they fix
    // the rule as resume term not before start term.
    term(r->cboHKHoctiepBL, "241");
    picked = QStringLiteral("C24CNT01");
    r->cmdHoctiep_Click();
    EXPECT_TRUE(gDongY);
    // The old code is gone and not copied: the same student now stands under C24CNT01_002, since
    // Khác has 001.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaSV = 'C23CNT01_001'")), 0);
    db::Recordset rs = conn().query(QStringLiteral("SELECT * FROM Sinhvien WHERE MaSV = 'C24CNT01_002'"));
    ASSERT_FALSE(rs.isEmpty());
    EXPECT_EQ(rs[QStringLiteral("MaL")].toString(), QStringLiteral("C24CNT01"));
    EXPECT_EQ(rs[QStringLiteral("Tinhtrang")].toInt(), 0);
    // The history and the family rows follow the new code.
    EXPECT_EQ(leaveRow("MaSV"), QStringLiteral("C24CNT01_002"));
    // The leave row keeps the former code in MaSVcu, so the history still tells which code he had
    // when the leave began.
    EXPECT_EQ(leaveRow("MaSVcu"), QStringLiteral("C23CNT01_001"));
    EXPECT_EQ(leaveRow("MaHKhoctiep"), QStringLiteral("241"));
    EXPECT_EQ(value(QStringLiteral("SELECT MaSV FROM QuanheGD")).toString(), QStringLiteral("C24CNT01_002"));
    EXPECT_EQ(value(QStringLiteral("SELECT Ghichu FROM Nhatky WHERE Congviec = 'Chuyển học tiếp'")).toString(),
              QStringLiteral("Nguyễn Văn An -> CNTT 2024 A"));
}

// The dialog compares the student with what it loaded before it writes. The change from elsewhere
// is made after open() and before OK, and that order is what makes the dialog stale; both the
// student's row and the leave's history row are covered.
TEST_P(StatusChange, AStudentChangedOrDeletedElsewhereIsRefusedAndNotWritten)
{
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Totnghiep = 1, Tinhtrang = 3, QD = 'QĐ-TN 9', Sohieu = 'B001' "
                               "WHERE MaSV = 'C23CNT01_001'"));
    struct Case {
        const char *name;
        QString elsewhere;
        const char *check;    // what the other workstation stored, read back
        const char *expected; // as it stored it
        recordsave::Stale::Kind kind;
    };
    const Case cases[] = {
        {"diploma number", QStringLiteral("UPDATE Sinhvien SET Sohieu = 'B777' WHERE MaSV = 'C23CNT01_001'"),
         "SELECT Sohieu || '|' || QD FROM Sinhvien WHERE MaSV = 'C23CNT01_001'", "B777|QĐ-TN 9", recordsave::Stale::Changed},
        {"status", QStringLiteral("UPDATE Sinhvien SET Tinhtrang = 2 WHERE MaSV = 'C23CNT01_001'"),
         "SELECT Tinhtrang || '|' || QD FROM Sinhvien WHERE MaSV = 'C23CNT01_001'", "2|QĐ-TN 9", recordsave::Stale::Changed},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Each case runs in a transaction that is rolled back at its end, so the next one starts
        // again from the graduate seeded above.
        conn().begin();
        auto w = open();
        EXPECT_EQ(w->currentTab(), 3);
        // A complete graduation form, different from what is stored. The form's own checks pass,
        // so the comparison with the loaded row is what refuses it.
        w->txtSohieubang->setText(QStringLiteral("B002"));
        w->txtSoQD->setText(QStringLiteral("QĐ-TN 10"));
        w->licNgaykyQD->setText(QStringLiteral("30/06/2027"));
        term(w->cboHKBatdauTN, "262");
        testkit::seeded(conn(), k.elsewhere);
        boxes.texts.clear();
        // Answers No to the refusal's question, so the dialog does not load the student again.
        boxes.answer = false;
        gDongY = false;
        w->cmdOk_Click();
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(testkit::isRefusal(boxes.texts.at(0), QStringLiteral("Tình trạng của sinh viên")));
        EXPECT_FALSE(gDongY);
        EXPECT_EQ(w->result(), 0);
        // For the diploma case the result must stay B777|QĐ-TN 9: neither the typed B002 nor the
        // typed QĐ-TN 10 may reach the row.
        EXPECT_EQ(value(QString::fromUtf8(k.check)).toString(), QString::fromUtf8(k.expected));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QTHoctap")), 0);
        conn().rollback();
    }
    // A leave row edited elsewhere after the dialog opened on it.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Tinhtrang = 0 WHERE MaSV = 'C23CNT01_001'"));
    boxes.answer = true;
    auto first = open();
    fillLeave(*first);
    first->cmdOk_Click();
    auto w = open();
    w->txtLydoBL->setText(QStringLiteral("Đi làm"));
    testkit::seeded(conn(), QStringLiteral("UPDATE QTHoctap SET Lydo = 'Gia đình' WHERE Noidung = 'Bảo lưu'"));
    boxes.texts.clear();
    gDongY = false;
    w->cmdOk_Click();
    EXPECT_FALSE(gDongY);
    EXPECT_EQ(leaveRow("Lydo"), QStringLiteral("Gia đình"));
    // Yes reloaded the dialog: what is stored now, saved again as it is.
    EXPECT_EQ(w->txtLydoBL->text(), QStringLiteral("Gia đình"));
    // The reload also renewed what the dialog compares with, so the same click that was refused
    // now goes through.
    w->cmdOk_Click();
    EXPECT_TRUE(gDongY);
}

// Another workstation moves An out of his class and Khác into it, who takes
// An's code. A dialog opened on An before that writes nothing, for An or for
// Khác, from any of its four entries: it names An as it showed him, and its
// Nạp lại closes it rather than show Khác under An's dialog.
TEST_P(StatusChange, ADialogOnAStudentWhoseCodeAnotherTookRefusesEveryEntry)
{
    struct Case {
        const char *name;
        int status; // An's, when the dialog opens
        std::function<void(frmTinhtrang &)> act;
    };
    // Each entry is filled in completely, so that no form check stops it before the check on who
    // holds the code. The status fits the entry: 0 opens a free form, 3 opens on graduation, 2 and
    // 1 give something to cancel or resume.
    const Case cases[] = {
        {"leave", 0, [](frmTinhtrang &w) {
             fillLeave(w);
             w.cmdOk_Click();
         }},
        {"drop-out", 0, [](frmTinhtrang &w) {
             w.TabClick(2);
             w.txtQuyetdinhTH->setText(QStringLiteral("QĐ 16"));
             w.licBatdauTH->setText(QStringLiteral("01/09/2024"));
             term(w.cboHKBatdauTH, "241");
             w.txtLydoTH->setText(QStringLiteral("Ốm"));
             w.cmdOk_Click();
         }},
        {"graduation", 3, [](frmTinhtrang &w) {
             w.txtSohieubang->setText(QStringLiteral("B002"));
             w.txtSoQD->setText(QStringLiteral("QĐ-TN 10"));
             w.licNgaykyQD->setText(QStringLiteral("30/06/2027"));
             term(w.cboHKBatdauTN, "262");
             w.cmdOk_Click();
         }},
        {"cancel", 2, [](frmTinhtrang &w) { w.cmdDel_Click(); }},
        {"resume", 1, [](frmTinhtrang &w) {
             // This leave was set by SQL without a history row, so its start date and term have to
             // be typed before the resume term can be compared with them.
             w.licBatdauBL->setText(QStringLiteral("01/09/2024"));
             term(w.cboHKBatdauBL, "241");
             w.licHoctiepBL->setText(QStringLiteral("01/09/2025"));
             term(w.cboHKHoctiepBL, "251");
             w.pickClass = [] { return QStringLiteral("C24CNT01"); };
             w.cmdHoctiep_Click();
         }},
    };
    // Puts both tables into one string for comparing before and after: cells joined by "|",
    // students by "/", then the number of history rows. An's part begins
    // "C22CNT01_001|C22CNT01|0|Nguyễn Văn|An" in the leave case. ORDER BY keeps the text from
    // depending on the order of rows.
    const auto stored = [this] {
        QStringList out;
        const db::Recordset rs = conn().query(QStringLiteral("SELECT MaSV, MaL, Tinhtrang, Holot, Ten, QD, Sohieu FROM Sinhvien ORDER BY MaSV"));
        for (int r = 0; r < rs.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < rs.fieldCount(); ++c)
                cells << rs.at(r, c).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char('/')) + QStringLiteral(" history %1").arg(count(QStringLiteral("SELECT count(*) FROM QTHoctap")));
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        conn().begin();
        // Both reviewed as graduates: the graduation's own check passes for whoever holds the code.
        testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Totnghiep = 1"));
        testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Tinhtrang = ? WHERE MaSV = 'C23CNT01_001'"), {k.status});
        auto w = open();
        // Needed for the last check: a window that was never shown is not visible either, so
        // isVisible() would prove nothing.
        w->show();
        // An gives up the code before Khác takes it; the other way round two students would hold
        // C23CNT01_001 at once.
        testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET MaSV = 'C22CNT01_001', MaL = 'C22CNT01' WHERE MaSV = 'C23CNT01_001'"));
        testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET MaSV = 'C23CNT01_001', MaL = 'C23CNT01' WHERE MaSV = 'C24CNT01_001'"));
        const QString before = stored();
        boxes.texts.clear();
        boxes.answer = true;
        gDongY = false;
        k.act(*w);
        ASSERT_FALSE(boxes.texts.isEmpty());
        // The last box, not the first, because a cancel asks its question before the refusal
        // comes.
        const QString refusal = boxes.texts.last();
        EXPECT_TRUE(testkit::isRefusal(refusal, QStringLiteral("Tình trạng của sinh viên Nguyễn Văn An"))) << refusal.toStdString();
        EXPECT_FALSE(refusal.contains(QStringLiteral("Khác"))) << refusal.toStdString();
        EXPECT_FALSE(gDongY);
        EXPECT_EQ(stored(), before);
        EXPECT_FALSE(w->isVisible()) << "Nạp lại shows whoever holds the code now";
        conn().rollback();
    }
}

// A cancel pressed in a dialog opened before another workstation changed the
// student cancels nothing: the other's status stays, no history row is added.
TEST_P(StatusChange, ACancelOfAStudentChangedElsewhereIsRefusedAndNotWritten)
{
    // Yes to each question. The leave is stored before the loop and outside its transactions, so
    // every rollback returns to a student on leave.
    boxes.answer = true;
    auto first = open();
    fillLeave(*first);
    first->cmdOk_Click();
    const struct {
        const char *name;
        const char *elsewhere;
        int status; // as the other workstation left it
    } cases[] = {
        {"status", "UPDATE Sinhvien SET Tinhtrang = 2 WHERE MaSV = 'C23CNT01_001'", 2},
        {"decision", "UPDATE Sinhvien SET QD = 'QĐ 99' WHERE MaSV = 'C23CNT01_001'", 1},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        conn().begin();
        auto w = open();
        ASSERT_TRUE(w->cmdDel->isEnabled());
        testkit::seeded(conn(), QString::fromUtf8(k.elsewhere));
        boxes.texts.clear();
        gDongY = false;
        w->cmdDel_Click();
        EXPECT_FALSE(gDongY);
        // Exactly two boxes: the question whether to cancel, then the refusal.
        ASSERT_EQ(boxes.texts.size(), 2) << boxes.texts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(testkit::isRefusal(boxes.texts.at(1), QStringLiteral("Tình trạng của sinh viên")));
        // In the decision case the status is still 1, as the dialog loaded it. A changed QD alone
        // is enough to refuse the cancel.
        EXPECT_EQ(count(QStringLiteral("SELECT Tinhtrang FROM Sinhvien WHERE MaSV = 'C23CNT01_001'")), k.status);
        // Counts just the cancel rows, since the leave's own row is rightly there.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QTHoctap WHERE Noidung LIKE 'Hủy%'")), 0);
        conn().rollback();
    }
}

CAD_DB_TEST(StatusChange);

} // namespace status_change_test
