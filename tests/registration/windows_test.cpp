// The registration windows driven without a screen.
#include "RegistrationDb.h"
#include "shared/FormRegistry.h"
#include "shared/PersonShown.h"
#include "shared/db/CodeList.h"
#include "testkit/ShownPerson.h"

#include <memory>

#include "grades/modDiem.h"
#include "registration/frmDangky.h"
#include "registration/frmDangkyCN.h"
#include "registration/frmDangkyKhoiluong.h"
#include "registration/frmDangkyMul.h"
#include "registration/frmMienchuyen.h"
#include "registration/modDangkyHP.h"
#include "reports/GridPrint.h"
#include "shared/ListWindow.h"
#include "shared/RecordText.h"
#include "shared/MessageBoxes.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"

#include <QToolButton>

namespace registrationtest {
namespace {

// Fixture with one section for each of four courses. The tests use A1 and VL, in earlier terms,
// for results already earned, and S and P, both in kTerm, for registrations. S needs P's course
// alongside it.
class RegistrationWindows : public RegistrationDb {
protected:
    void SetUp() override
    {
        RegistrationDb::SetUp();
        // A fatal failure or a skip in the base SetUp leaves only that function, so it is tested
        // again here before rows are written to a database that may not be ready.
        if (HasFatalFailure() || IsSkipped())
            return;
        row("Hocky", {{"MaHK", kTerm}, {"Hocky", QStringLiteral("Học kỳ 1")}});
        A1 = section(QStringLiteral("231"), QStringLiteral("0101"));
        VL = section(QStringLiteral("232"), QStringLiteral("0103"));
        S = section(kTerm, QStringLiteral("0104"));
        P = section(kTerm, QStringLiteral("0105"));
    }
    // Sheet rows count from 1, which leaves 0 free to mean that the code was not found. The first
    // match wins. Most callers use the result unchecked, so a missing course shows up as a failed
    // check on row 0.
    static int rowOf(bmSheet *g, int col, const QString &code)
    {
        for (int r = 1; r <= g->Rows(); ++r)
            if (g->CellText(r, col) == code)
                return r;
        return 0;
    }
    // Holds the texts of the message boxes raised and the answer given to their questions. The
    // texts pile up until cleared, so a test that counts them clears them first.
    Boxes boxes;
    QString A1, VL, S, P;
};

// Follows one student through a registration that succeeds, one that is refused for its
// prerequisite, and a cancellation that is first declined and then confirmed.
TEST_P(RegistrationWindows, RegisterAndCancelOneStudent)
{
    graded(sv(1), A1, 3.0);
    // The letter is written straight to the table, so the shading checked below rests on a known
    // letter: F for 0101 and, further down, D+ for 0103.
    testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET DHPChu = 'F' WHERE MaLHP = ?"), {A1});
    graded(sv(1), VL, 5.0);
    testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET DHPChu = 'D+' WHERE MaLHP = ?"), {VL});
    frmDangky w(sv(1));
    w.cboHocky->setListIndex(w.cboHocky->FindItem(kTerm, bmTxCombo::bmSItemText));
    // The test calls the handler itself after setting the index, in the order a user's choice
    // would cause. The other tests drive the combos the same way.
    w.cboHocky_Click();
    // The course and section grids depend on the term, so nothing below means anything if it was
    // not taken.
    ASSERT_EQ(w.termCode(), kTerm);
    // A failed course is shaded, a passing plus letter is not.
    const int a1 = rowOf(w.GridHP, frmDangky::colMaHP, QStringLiteral("0101"));
    const int vl = rowOf(w.GridHP, frmDangky::colMaHP, QStringLiteral("0103"));
    EXPECT_EQ(w.GridHP->CellText(a1, frmDangky::colDiem), QStringLiteral("3.0"));
    EXPECT_EQ(w.GridHP->CellBackColor(a1, frmDangky::colDiem), QColor(255, 192, 192));
    EXPECT_EQ(w.GridHP->CellBackColor(vl, frmDangky::colDiem), QColor(Qt::white));

    // 0105 first, then 0104, which needs 0101 or 0102 passed.
    const int th = rowOf(w.GridHP, frmDangky::colMaHP, QStringLiteral("0105"));
    w.GridHP->setRow(th);
    // The row change loads the sections of the chosen course. Only P belongs to 0105 in this term,
    // hence the single row expected next.
    w.GridHP_RowChange(th);
    ASSERT_EQ(w.GridLHP->Rows(), 1);
    w.GridLHP->setRow(1);
    w.cmdDangky_Click();
    EXPECT_EQ(requests(P), 1);
    EXPECT_EQ(w.GridLHPDK->Rows(), 1);
    const int lt = rowOf(w.GridHP, frmDangky::colMaHP, QStringLiteral("0104"));
    w.GridHP->setRow(lt);
    w.GridHP_RowChange(lt);
    w.GridLHP->setRow(1);
    // Drops whatever the first registration raised, so that the count of one below is the refusal
    // alone. It is due because 0101 carries an F and 0102 has no result.
    boxes.texts.clear();
    w.cmdDangky_Click();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.first().startsWith(QStringLiteral("Học phần tiên quyết không thỏa mãn:"))) << boxes.texts.first().toStdString();
    EXPECT_EQ(requests(S), 0);

    // Cancel: asked first; No keeps it.
    w.GridLHPDK->setRow(1);
    boxes.answer = controls::AnsNo;
    w.cmdHuy_Click();
    EXPECT_EQ(requests(P), 1);
    // The second click selects no row again: it relies on the declined cancellation having left
    // the registration and the selection in place.
    boxes.answer = controls::AnsYes;
    w.cmdHuy_Click();
    EXPECT_EQ(requests(P), 0);
    EXPECT_EQ(w.GridLHPDK->Rows(), 0);
}

// Both reasons to refuse hold for P at the start, so the text that comes back tells which test
// runs first. Cancelling S removes the first reason and leaves the lock alone.
TEST_P(RegistrationWindows, CancelTestsTheParallelCourseBeforeTheLock)
{
    // 0104 needs 0105 alongside, and 0105's section is closed.
    request(sv(1), P);
    request(sv(1), S);
    testkit::seeded(conn(), QStringLiteral("UPDATE LopHP SET LockDK = 1 WHERE MaLHP = ?"), {P});
    frmDangky w(sv(1));
    w.cboHocky->setListIndex(w.cboHocky->FindItem(kTerm, bmTxCombo::bmSItemText));
    w.cboHocky_Click();
    boxes.answer = controls::AnsYes;
    // Selects the section's row, cancels it and returns the second box. The first box is the
    // question, answered Yes; when the cancellation goes through without a refusal, value(1) gives
    // an empty string instead of failing. EXPECT is used because gtest's ASSERT cannot stand in a
    // function that returns a value.
    const auto cancel = [&](const QString &maLHP) {
        const int r = rowOf(w.GridLHPDK, frmDangky::colMaLHP, maLHP);
        EXPECT_GT(r, 0);
        w.GridLHPDK->setRow(r);
        boxes.texts.clear();
        w.cmdHuy_Click();
        return boxes.texts.value(1);
    };
    EXPECT_EQ(cancel(P), modDangkyHP::kViphamSonghanh + QStringLiteral("\r\nLập trình cơ bản"));
    // Once nothing needs it, the lock refuses.
    cancel(S);
    EXPECT_EQ(requests(S), 0);
    EXPECT_EQ(cancel(P), modDangkyHP::kDaKhoa);
    EXPECT_EQ(requests(P), 1);
}

// Students 1 and 2 meet every condition of 0104 and student 3 meets none. One failing student must
// therefore stop the other two as well, and the same list without him must go through.
TEST_P(RegistrationWindows, ListRegistrationWritesTheWholeListOrNothing)
{
    // A 6.0 in 0101 covers the prerequisite and the request for P covers the course needed
    // alongside.
    for (int n : {1, 2}) {
        graded(sv(n), A1, 6.0);
        graded(sv(n), VL, 6.0);
        request(sv(n), P);
    }
    frmDangkyMul w({sv(1), sv(2), sv(3)});
    w.cboHocky->setListIndex(w.cboHocky->FindItem(kTerm, bmTxCombo::bmSItemText));
    w.cboHocky_Click();
    w.cboHocphan->setListIndex(w.cboHocphan->FindItem(QStringLiteral("0104"), bmTxCombo::bmSItemText));
    w.cboHocphan_Click();
    ASSERT_EQ(w.GridLHP->Rows(), 1);
    w.GridLHP->setRow(1);
    EXPECT_FALSE(w.cmdDangky_Click());
    ASSERT_EQ(boxes.texts.size(), 1);
    // The box opens with the name of the student who fails, then gives the reason on the next
    // line.
    EXPECT_TRUE(boxes.texts.first().startsWith(QStringLiteral("Nguyễn Văn Chi\r\nHọc phần tiên quyết"))) << boxes.texts.first().toStdString();
    EXPECT_EQ(requests(S), 0);

    // As the main window hands its chosen list over: the codes and who each student is.
    const std::unique_ptr<QWidget> made(forms::create(
        QStringLiteral("frmDangkyMul"), {{QStringLiteral("Students"), db::codelist::make({sv(1), sv(2)})},
                                         {QStringLiteral("Shown"), personshown::encode({testkit::shownStudent(sv(1)), testkit::shownStudent(sv(2))})}}));
    // Checked before the pointer is dereferenced below. The window stays owned by made, and two is
    // only a reference into it.
    ASSERT_TRUE(qobject_cast<frmDangkyMul *>(made.get()));
    frmDangkyMul &two = *qobject_cast<frmDangkyMul *>(made.get());
    two.cboHocky->setListIndex(two.cboHocky->FindItem(kTerm, bmTxCombo::bmSItemText));
    two.cboHocky_Click();
    two.cboHocphan->setListIndex(two.cboHocphan->FindItem(QStringLiteral("0104"), bmTxCombo::bmSItemText));
    two.cboHocphan_Click();
    two.GridLHP->setRow(1);
    EXPECT_TRUE(two.cmdDangky_Click());
    EXPECT_EQ(requests(S), 2);
    EXPECT_EQ(dadangky(S), 2);
}

// Enters a transfer for 0102 first as 75, then as 7.5. The first must change nothing in the table,
// the second must be stored and read back.
TEST_P(RegistrationWindows, ExemptionWindowRefusesAGradeOffTheScale)
{
    graded(sv(1), A1, 6.0);
    // Turns the section grade into the course result in Ketqua. It has to run before the window is
    // built, which reads that result.
    testkit::asGradeSave({A1}, {QStringLiteral("0101")}, [&] { modDiem::CapnhatKetqua(sv(1), QStringLiteral("0101")); });
    frmMienchuyen w(sv(1));
    const int a1 = rowOf(w.Grid, frmMienchuyen::colMaHP, QStringLiteral("0101"));
    const int a2 = rowOf(w.Grid, frmMienchuyen::colMaHP, QStringLiteral("0102"));
    EXPECT_EQ(w.Grid->CellText(a1, frmMienchuyen::colDiemTL), QStringLiteral("6.0"));
    // The credits are a count: exported, they sum as numbers.
    EXPECT_EQ(w.Grid->ColDataType(frmMienchuyen::colSotinchi), bmSheet::KindFixedNumber);
    // SetCell takes the text shown and the code behind it. It is the code, 2, that is expected in
    // Loai after saving.
    w.Grid->SetCell(a2, frmMienchuyen::colLoai, modMienchuyen::kChuyendiem, QStringLiteral("2"));
    w.Grid->SetCell(a2, frmMienchuyen::colHocky, QStringLiteral("1 (23-24)"), QStringLiteral("231"));
    w.Grid->setCellText(a2, frmMienchuyen::colDiemChuyen, QStringLiteral("75"));
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("ĐHP chuyển điểm phải là số từ 0 đến 10."));
    // The refused row becomes the current one, so the user lands on the grade to correct.
    EXPECT_EQ(w.Grid->Row(), a2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Ketqua WHERE MaHP = '0102'")), 0);
    w.Grid->setCellText(a2, frmMienchuyen::colDiemChuyen, QStringLiteral("7.5"));
    EXPECT_TRUE(w.Save());
    EXPECT_EQ(value(QStringLiteral("SELECT Loai FROM Ketqua WHERE MaHP = '0102'")).toInt(), 2);
    // The reload shows the stored transfer.
    EXPECT_EQ(w.Grid->CellText(a2, frmMienchuyen::colDiemChuyen), QStringLiteral("7.5"));
    EXPECT_EQ(w.Grid->CellText(a2, frmMienchuyen::colLoaiCu), QStringLiteral("2"));
}

// A note is kept here only on a recognised result: on a section result the
// grade engine rewrites the row, so the note is refused, not stored and lost.
TEST_P(RegistrationWindows, ExemptionWindowRefusesANoteOnASectionResult)
{
    // Gives 0101 a result that comes from a section, the kind of row on which a note is refused.
    graded(sv(1), A1, 6.0);
    testkit::asGradeSave({A1}, {QStringLiteral("0101")}, [&] { modDiem::CapnhatKetqua(sv(1), QStringLiteral("0101")); });
    frmMienchuyen w(sv(1));
    const int a1 = rowOf(w.Grid, frmMienchuyen::colMaHP, QStringLiteral("0101"));
    w.Grid->setCellText(a1, frmMienchuyen::colGhichu, QStringLiteral("Đã phúc khảo"));
    EXPECT_FALSE(w.Save());
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("có kết quả từ lớp học phần"))) << boxes.texts.first().toStdString();
    EXPECT_TRUE(value(QStringLiteral("SELECT Ghichu FROM Ketqua WHERE MaSV = ? AND MaHP = '0101'"), {sv(1)}).isNull());
}

// The print's second title is the student's line as written, not in capitals.
TEST_P(RegistrationWindows, ExemptionWindowPrintsTheStudentAsWritten)
{
    QStringList titles;
    // Stands in for the printer: it keeps the two titles and reports success without printing.
    listwin::setGridPrinter([&titles](bmSheet *, const QString &, const QString &t1, const QString &t2, QWidget *) {
        titles << t1 << t2;
        return true;
    });
    frmMienchuyen w(sv(1));
    w.cmdPrint_Click();
    listwin::setGridPrinter(&modGridPrint::PrintGrid);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("BẢNG KẾT QUẢ HỌC TẬP"), modGlobal::GetTenSVNgaysinh(sv(1))}));
}

// Opens the limits window on two terms in turn. The first follows a summer term and must create no
// review of it; the second follows kTerm, whose review then feeds the default limits.
TEST_P(RegistrationWindows, CreditLimitsDoNotReviewASummerTerm)
{
    row("Hocky", {{"MaHK", QStringLiteral("242")}, {"Hocky", QStringLiteral("Học kỳ 2")}});
    graded(sv(1), section(QStringLiteral("241"), QStringLiteral("0106")), 7.0);
    // Has no WHERE, so every section result in the table becomes 3 and B.
    testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET DHPBon = 3, DHPChu = 'B'"));
    frmDangkyKhoiluong w({kLop}, QStringLiteral("CNTT 2023 A"));
    // Term 1 follows the summer term 233: nothing is reviewed for it.
    w.cboHocky->setListIndex(w.cboHocky->FindItem(kTerm, bmTxCombo::bmSItemText));
    w.NapHocky();
    ASSERT_EQ(w.termCode(), kTerm);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TongketHK WHERE MaHK = '233'")), 0);
    // All five students are listed even though no earlier term was reviewed.
    EXPECT_EQ(w.Grid->Rows(), 5);
    // Term 2 follows term 1, which is reviewed.
    w.cboHocky->setListIndex(w.cboHocky->FindItem(QStringLiteral("242"), bmTxCombo::bmSItemText));
    w.NapHocky();
    EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM TongketHK WHERE MaHK = ?"), {kTerm}), 0);

    // Set before the call, which has no user to ask.
    boxes.answer = controls::AnsYes;
    w.GanKLDKMacdinh();
    const int r1 = rowOf(w.Grid, frmDangkyKhoiluong::colMaSV, sv(1));
    // Student 1 has the only grade entered here, so he gets limits of 14 to 99 while student 2,
    // without one, gets 0.
    EXPECT_EQ(w.Grid->CellText(r1, frmDangkyKhoiluong::colMin), QStringLiteral("14"));
    EXPECT_EQ(w.Grid->CellText(r1, frmDangkyKhoiluong::colMax), QStringLiteral("99"));
    // Without a standing the default is 0 to 0.
    EXPECT_EQ(w.Grid->CellText(rowOf(w.Grid, frmDangkyKhoiluong::colMaSV, sv(2)), frmDangkyKhoiluong::colMax), QStringLiteral("0"));
    EXPECT_TRUE(w.Save());
    // A limit of 0 is stored as a value, not as NULL, so all five students count here.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TongketHK WHERE MaHK = '242' AND SotinchiMax IS NOT NULL")), 5);
}

// Saves a specialisation for student 1 while student 2 already has one, then tests who may edit
// the grid.
TEST_P(RegistrationWindows, SpecialisationsOfAClass)
{
    // Written before the window opens, so that row 2 has a name to show for the code MA1.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET MaCNG = 'MA1' WHERE MaSV = ?"), {sv(2)});
    frmDangkyCN w({kLop}, QStringLiteral("CNTT 2023 A"));
    EXPECT_EQ(w.majorCode(), QStringLiteral("CCNT"));
    ASSERT_EQ(w.Grid->Rows(), 5);
    EXPECT_FALSE(w.Grid->ColVisible(frmDangkyCN::colLop));
    EXPECT_EQ(w.Grid->CellText(2, frmDangkyCN::colChuyennganh), QStringLiteral("Mạng máy tính"));
    w.Grid->SetCell(1, frmDangkyCN::colChuyennganh, QStringLiteral("Phần mềm"), QStringLiteral("PM1"));
    EXPECT_TRUE(w.Save());
    EXPECT_EQ(value(QStringLiteral("SELECT MaCNG FROM Sinhvien WHERE MaSV = ?"), {sv(1)}).toString(), QStringLiteral("PM1"));
    // Student 2 was not edited, and saving the grid must leave his code as it was.
    EXPECT_EQ(value(QStringLiteral("SELECT MaCNG FROM Sinhvien WHERE MaSV = ?"), {sv(2)}).toString(), QStringLiteral("MA1"));

    // A teacher edits only the class he advises, known by his teacher code.
    gLaQuantri = false;
    gMaGV = QStringLiteral("GV02");
    // The rights come from the globals set above and are worked out when SetRight is called, so
    // each change of teacher needs another call.
    w.SetRight();
    EXPECT_FALSE(w.Grid->Editable());
    gMaGV = QStringLiteral("GV01");
    w.SetRight();
    EXPECT_TRUE(w.Grid->Editable());
}

CAD_DB_TEST(RegistrationWindows);

} // namespace
} // namespace registrationtest
