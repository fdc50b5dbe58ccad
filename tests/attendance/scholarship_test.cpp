// The term and year scholarship reviews: the average comes from first
// registrations only and is stored as the rows load; low first-attempt marks
// are listed below 5 only; terms studied, awards by term, notes saved as typed;
// both engines.
#include "../shared/MessageBoxes.h"
#include "attendance/frmHocbong.h"
#include "attendance/modHocbong.h"
#include "grades/modDiem.h"
#include "mainwindow/frmMain.h"
#include "testkit/Guard.h"
#include "testkit/ServicesDb.h"

#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"

#include <QCheckBox>
#include <memory>

namespace scholarship_test {

const QString kClass = QStringLiteral("C12AAA01");
// All three students share kClass and differ in what is missing: kGood has every registration,
// kNone has a first term but no registration, and kLate has neither a registration nor a first
// term.
const QString kGood = QStringLiteral("C12AAA01_001");
const QString kNone = QStringLiteral("C12AAA01_002");
const QString kLate = QStringLiteral("C12AAA01_003");

using W = frmHocbong;

// Each test starts from the same seeded class, opens a real review window on it and reads the
// results back from the grid and from the database. SetUp and enrol write the rows, open loads a
// period, and rowOf finds a student's line, so the checks do not depend on the sort order of the
// grid.
class Scholarship : public testkit::ServicesDb {
protected:
    void SetUp() override
    {
        // A fatal assertion inside the base SetUp leaves only that function, so its outcome has to
        // be tested here before any row is written.
        testkit::ServicesDb::SetUp();
        if (HasFatalFailure())
            return;
        // The grading scale is a global that outlives the fixture. Clearing it keeps the value
        // "Bon", which one test sets, from changing the classifications in the next.
        gThangXeploai.clear();
        row("Lop", {{"MaL", kClass}, {"Tenlop", QStringLiteral("Kế toán 12")}});
        row("Sinhvien", {{"MaSV", kGood}, {"MaL", kClass}, {"TT", 1}, {"MaHKdau", QStringLiteral("121")}, {"Tinhtrang", 0},
                         {"Holot", QStringLiteral("Lê")}, {"Ten", QStringLiteral("An")}});
        row("Sinhvien", {{"MaSV", kNone}, {"MaL", kClass}, {"TT", 2}, {"MaHKdau", QStringLiteral("121")}, {"Tinhtrang", 0},
                         {"Holot", QStringLiteral("Trần")}, {"Ten", QStringLiteral("Bình")}});
        row("Sinhvien", {{"MaSV", kLate}, {"MaL", kClass}, {"TT", 3}, {"Tinhtrang", 0}, {"Holot", QStringLiteral("Võ")},
                         {"Ten", QStringLiteral("Cúc")}});
        // The credits are chosen so that each rule gives its own total: 3 + 2 + 1 + 3 = 9 for
        // everything registered in 121, 6 without the retake of 1004, and 5 once 1003 is also left
        // out of the average.
        const struct {
            const char *hp, *viettat;
            int credits, notAveraged;
        } courses[] = {{"1001", "KTVM", 3, 0}, {"1002", "TCC", 2, 0}, {"1003", "GDTC", 1, 1}, {"1004", "LSĐ", 3, 0}};
        for (const auto &c : courses) {
            row("Hocphan", {{"MaHP", QLatin1String(c.hp)}, {"Hocphan", QLatin1String(c.hp)}, {"Viettat", QString::fromUtf8(c.viettat)}});
            row("CTDTLop", {{"MaL", kClass}, {"MaHP", QLatin1String(c.hp)}, {"MaCN", QStringLiteral("000")}, {"Sotinchi", c.credits},
                            {"Hocky", 1}, {"Khongtinhdiem", c.notAveraged}});
        }
        // First registrations of 121: 8.0 (3 credits) and 4.9 (2 credits); the
        // course without averaging and the retake (not new) stay out of the average.
        enrol(kGood, "121", "1001", "01", true, 8.0, 5.0, 1);
        // Both marks are under 5, so this course must appear in the list of course marks and in
        // that of exam marks. Course 1001 has an exam mark of exactly 5.0 and must stay out, which
        // fixes the limit as exclusive.
        enrol(kGood, "121", "1002", "01", true, 4.9, 3.0, 2);
        // This course is left out of the average but is a new registration, so its credit still
        // counts among the new ones.
        enrol(kGood, "121", "1003", "01", true, 9.0, 9.0, 3);
        enrol(kGood, "121", "1004", "01", false, 10.0, 10.0, 4);
        // Term 2 and the summer term of the same school year.
        enrol(kGood, "122", "1004", "02", true, 3.5, 2.5, 5);
        // A summer registration that is not new and has no exam mark: it adds to the registered
        // credits and to the course marks below 5, but neither to the average nor to the exam
        // list.
        enrol(kGood, "123", "1004", "03", false, 4.0, QVariant(), 6);
        row("HinhthucKT", {{"MaHTKT", QStringLiteral("01")}, {"HinhthucKT", QStringLiteral("Giấy khen")}});
        // The award of the later term is inserted first and has the lower TT. Ordering by
        // insertion or by TT alone would therefore put it first, and the year test would notice.
        row("QTKhenthuong", {{"MaSV", kGood}, {"MaHK", QStringLiteral("122")}, {"MaHTKT", QStringLiteral("01")},
                             {"Lydo", QStringLiteral("Thủ khoa")}, {"TT", 1}});
        row("QTKhenthuong", {{"MaSV", kGood}, {"MaHK", QStringLiteral("121")}, {"MaHTKT", QStringLiteral("01")},
                             {"Lydo", QStringLiteral("Mùa hè xanh")}, {"TT", 2}});
        // This gives kGood a summary row before any window opens, so the term average is stored in
        // an existing row. The other two students start without one.
        row("TongketHK", {{"MaSV", kGood}, {"MaHK", QStringLiteral("121")}, {"DiemRL", 91}});
    }
    // Registers a student in one section, creating the section on first use. The codes are joined,
    // so "121", "1002" and "01" give 121CDM100201, and the title takes the last digit of course
    // and term, here L21. The same mark goes into DHP1 and DHP. The order argument becomes the
    // minute after eight o'clock, so larger values mean later enrolment.
    void enrol(const QString &sv, const char *hk, const char *hp, const char *serial, bool isNew, double dhp1,
               const QVariant &ct1, int order)
    {
        const QString section = QLatin1String(hk) + QStringLiteral("CDM") + QLatin1String(hp) + QLatin1String(serial);
        // Students may share a section, so its row is added only when the code is not there yet.
        if (count(QStringLiteral("SELECT count(*) FROM LopHP WHERE MaLHP = ?"), {section}) == 0)
            row("LopHP", {{"MaLHP", section}, {"MaHK", QLatin1String(hk)}, {"MaHP", QLatin1String(hp)}, {"MaKND", 1},
                          {"Tenlop", QStringLiteral("L") + QLatin1String(hp).right(1) + QLatin1String(hk).right(1)}});
        row("SinhvienLopHP", {{"MaSV", sv}, {"MaLHP", section}, {"Dangkymoi", isNew ? 1 : 0}, {"DHP1", dhp1}, {"DHP", dhp1},
                              {"CT1", ct1}, {"Thoidiem", QDateTime(QDate(2012, 9, 1), QTime(8, order))}});
    }
    // Selects the period by its code and then calls ChonKy directly, so the rows are loaded when
    // the window is returned. Globals and rights that affect loading must be set before this call.
    // The caller owns the window.
    std::unique_ptr<frmHocbong> open(frmHocbong::Period period, const QString &code)
    {
        auto w = std::make_unique<frmHocbong>(period, QStringList{kClass}, QStringLiteral("Kế toán 12"));
        w->chooser()->setListIndex(w->chooser()->FindItem(code, bmTxCombo::bmSItemText));
        w->ChonKy();
        return w;
    }
    // Grid rows count from 1, which leaves 0 free to mean that the student is not listed.
    static int rowOf(const frmHocbong &w, const QString &sv)
    {
        for (int r = 1; r <= w.Grid->Rows(); ++r)
            if (w.Grid->CellText(r, W::colMaSV) == sv)
                return r;
        return 0;
    }
};

TEST_P(Scholarship, TermAverageFromFirstRegistrationsAndMarksBelowFive)
{
    Boxes boxes;
    auto w = open(frmHocbong::Period::Term, QStringLiteral("121"));
    ASSERT_EQ(w->Grid->Rows(), 3);
    // The row is looked up by student code because the test makes no assumption about the order of
    // the three lines.
    const int r = rowOf(*w, kGood);
    // (3 x 8.0 + 2 x 4.9) / 5: neither the retake nor the course without averaging counts.
    EXPECT_EQ(w->Grid->CellText(r, W::colDTBHB), QStringLiteral("6.76"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT DTBHB FROM TongketHK WHERE MaSV = ? AND MaHK = '121'"), {kGood}).toDouble(), 6.76);
    EXPECT_EQ(w->Grid->CellText(r, W::colXeploai), QStringLiteral("T.bình khá"));
    EXPECT_EQ(w->Grid->CellText(r, W::colRenluyen), QStringLiteral("Xuất sắc"));
    // Registered credits include the retake and the course without averaging, 3 + 2 + 1 + 3 = 9;
    // new credits drop only the retake, leaving 6.
    EXPECT_EQ(w->Grid->CellText(r, W::colTCDangky), QStringLiteral("9"));
    EXPECT_EQ(w->Grid->CellText(r, W::colTCMoi), QStringLiteral("6"));
    // 4.9 is listed with one decimal, 5.0 is not.
    EXPECT_EQ(w->Grid->CellText(r, W::colSoHPDuoi5), QStringLiteral("1"));
    // An entry is section title, course abbreviation and mark. The retake at 10.0 and the other
    // marks are not below 5, so one entry remains.
    EXPECT_EQ(w->Grid->CellText(r, W::colDSHPDuoi5), QStringLiteral("L21-TCC-4.9"));
    EXPECT_EQ(w->Grid->CellText(r, W::colSoThiDuoi5), QStringLiteral("1"));
    EXPECT_EQ(w->Grid->CellText(r, W::colDSThiDuoi5), QStringLiteral("L21-TCC-3.0"));
    EXPECT_EQ(w->Grid->CellText(r, W::colSoKy), QStringLiteral("1"));
    // Only the award of the chosen term may appear; the one from term 122 must not.
    EXPECT_EQ(w->Grid->CellText(r, W::colKhenthuong), QStringLiteral("Giấy khen: Mùa hè xanh"));
    // The lists show only while the details box is ticked; one class hides the class column.
    EXPECT_FALSE(w->Grid->ColVisible(W::colDSHPDuoi5));
    // In Qt, setChecked does not emit clicked, so the handler is called by hand to apply the new
    // state to the columns.
    w->chkChitiet->setChecked(true);
    w->chkChitiet_Click();
    EXPECT_TRUE(w->Grid->ColVisible(W::colDSHPDuoi5));
    EXPECT_TRUE(w->Grid->ColVisible(W::colDSThiDuoi5));
    EXPECT_FALSE(w->Grid->ColVisible(W::colLop));

    // No grade and no summary row: empty cells and no row made by loading.
    const int n = rowOf(*w, kNone);
    EXPECT_EQ(w->Grid->CellText(n, W::colDTBHB), QString());
    EXPECT_EQ(w->Grid->CellText(n, W::colXeploai), QString());
    EXPECT_EQ(w->Grid->CellText(n, W::colSoHPDuoi5), QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TongketHK WHERE MaSV = ?"), {kNone}), 0);
    // Without a first term the count of terms is unknown, not counted from year 00.
    EXPECT_EQ(w->Grid->CellText(rowOf(*w, kLate), W::colSoKy), QString());
    EXPECT_TRUE(boxes.texts.isEmpty());

    // Term 2 of a student who began in term 1, on the 4-point scale.
    gThangXeploai = QStringLiteral("Bon");
    // A second window is opened after the scale has changed, because the first has already
    // classified its rows. Only 1004 is new in 122, so the average is 3 x 3.5 / 3 = 3.50.
    auto second = open(frmHocbong::Period::Term, QStringLiteral("122"));
    const int s = rowOf(*second, kGood);
    EXPECT_EQ(second->Grid->CellText(s, W::colDTBHB), QStringLiteral("3.50"));
    EXPECT_EQ(second->Grid->CellText(s, W::colXeploai), QStringLiteral("Kém"));
    // The first term is 121, so 122 is the second term studied.
    EXPECT_EQ(second->Grid->CellText(s, W::colSoKy), QStringLiteral("2"));
}

TEST_P(Scholarship, YearCountsEveryTermWithTheSummerAndJoinsAwardsTermByTerm)
{
    Boxes boxes;
    // The year review is opened with the two-digit school year, which covers terms 121, 122 and
    // 123.
    auto w = open(frmHocbong::Period::Year, QStringLiteral("12"));
    const int r = rowOf(*w, kGood);
    ASSERT_GT(r, 0);
    // New registrations of the year: 8.0 x 3, 4.9 x 2, 3.5 x 3 over 8 credits.
    EXPECT_EQ(w->Grid->CellText(r, W::colDTBHB), QStringLiteral("5.54"));
    // The exact quotient is 44.3 / 8 = 5.5375. The comparison allows only a few units in the last
    // place, so it passes only if the value was rounded to 5.54 before being stored.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT DTBHB FROM TongketNH WHERE MaSV = ? AND MaNH = '12'"), {kGood}).toDouble(), 5.54);
    // Term 121 brings 9 credits and the other two terms 3 each, 15 in all. Of these, 6 from 121
    // and 3 from 122 are new.
    EXPECT_EQ(w->Grid->CellText(r, W::colTCDangky), QStringLiteral("15"));
    EXPECT_EQ(w->Grid->CellText(r, W::colTCMoi), QStringLiteral("9"));
    // The course failed in two terms stands twice, in enrolment order; the summer term counts.
    EXPECT_EQ(w->Grid->CellText(r, W::colSoHPDuoi5), QStringLiteral("3"));
    EXPECT_EQ(w->Grid->CellText(r, W::colDSHPDuoi5), QStringLiteral("L21-TCC-4.9, L42-LSĐ-3.5, L43-LSĐ-4.0"));
    // The summer registration has no exam mark, so this list has two entries where the list of
    // course marks has three.
    EXPECT_EQ(w->Grid->CellText(r, W::colDSThiDuoi5), QStringLiteral("L21-TCC-3.0, L42-LSĐ-2.5"));
    // In the year review this column counts school years, not terms, so a student who began in 121
    // is in the first one.
    EXPECT_EQ(w->Grid->CellText(r, W::colSoKy), QStringLiteral("1"));
    EXPECT_EQ(w->Grid->ColCaption(W::colSoKy), QStringLiteral("Số NH đã học"));
    // Term 1's award first, then term 2's.
    EXPECT_EQ(w->Grid->CellText(r, W::colKhenthuong), QStringLiteral("Giấy khen: Mùa hè xanh, Giấy khen: Thủ khoa"));
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_P(Scholarship, NotesAreSavedAsTypedAndEmptyNotesAddNoRow)
{
    Boxes boxes;
    // The right has to exist before the window opens, since the state of the save button is
    // checked straight afterwards.
    row("Rights", {{"MaUser", QStringLiteral("admin")}, {"MaND", QStringLiteral("TK_XETHBHK")}, {"Ok", 1}});
    auto w = open(frmHocbong::Period::Term, QStringLiteral("121"));
    ASSERT_TRUE(w->cmdSave->isEnabled());
    // The quote and the SQL words would break a statement put together from strings. Reading back
    // exactly the same text shows that the note is stored as data.
    w->Grid->setCellText(rowOf(*w, kGood), W::colGhichu, QStringLiteral("Đề nghị'; drop table Sinhvien --"));
    // kLate has no summary row yet, so saving this note has to create one, whereas the empty note
    // of kNone must not.
    w->Grid->setCellText(rowOf(*w, kLate), W::colGhichu, QStringLiteral("Xét lại"));
    ASSERT_TRUE(w->Save());
    EXPECT_EQ(value(QStringLiteral("SELECT GhichuHB FROM TongketHK WHERE MaSV = ? AND MaHK = '121'"), {kGood}).toString(),
              QStringLiteral("Đề nghị'; drop table Sinhvien --"));
    EXPECT_EQ(value(QStringLiteral("SELECT GhichuHB FROM TongketHK WHERE MaSV = ? AND MaHK = '121'"), {kLate}).toString(),
              QStringLiteral("Xét lại"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TongketHK WHERE MaSV = ?"), {kNone}), 0);
    // The log holds a single row at this point, so the query needs no condition or order. The
    // entry joins the title given to the window with the term in words.
    EXPECT_EQ(value(QStringLiteral("SELECT Ghichu FROM Nhatky")).toString(), QStringLiteral("Kế toán 12 - Hk1 2012-2013"));

    // Clearing a note stores Null; a reload shows what is stored.
    w->Grid->setCellText(rowOf(*w, kLate), W::colGhichu, QString());
    ASSERT_TRUE(w->Save());
    EXPECT_TRUE(value(QStringLiteral("SELECT GhichuHB FROM TongketHK WHERE MaSV = ? AND MaHK = '121'"), {kLate}).isNull());
    w->ChonKy();
    EXPECT_EQ(w->Grid->CellText(rowOf(*w, kGood), W::colGhichu), QStringLiteral("Đề nghị'; drop table Sinhvien --"));

    // The right taken while the window is open: the save is refused and writes nothing.
    testkit::seeded(conn(), QStringLiteral("DELETE FROM Rights"));
    w->Grid->setCellText(rowOf(*w, kLate), W::colGhichu, QStringLiteral("Muộn"));
    // Messages from earlier steps are dropped so that the count below covers the refusal alone.
    boxes.texts.clear();
    EXPECT_FALSE(w->Save());
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(value(QStringLiteral("SELECT GhichuHB FROM TongketHK WHERE MaSV = ? AND MaHK = '121'"), {kLate}).isNull());
    // The two successful saves logged one entry each; the refused one must not add a third.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), 2);

    // Without the right nothing may be saved.
    auto other = open(frmHocbong::Period::Term, QStringLiteral("121"));
    EXPECT_FALSE(other->cmdSave->isEnabled());
    EXPECT_FALSE(other->cmdPaste->isEnabled());
}

TEST_P(Scholarship, ASchoolYearLineIsNoTerm)
{
    Boxes boxes;
    // The term chooser also offers lines for whole school years, and "12" selects one of them.
    // ChonKy must then ask for a term, load no rows and store no average.
    auto w = open(frmHocbong::Period::Term, QStringLiteral("12"));
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Cần phải chọn học kỳ.")});
    EXPECT_EQ(w->Grid->Rows(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TongketHK WHERE DTBHB IS NOT NULL")), 0);
    EXPECT_FALSE(w->cmdPrint->isEnabled());
}

// TEST_P only defines the cases; googletest runs them once the suite is instantiated with
// parameters.
CAD_DB_TEST(Scholarship);

TEST(ScholarshipMenu, BothReviewsOpenFromTheirMenuKeys)
{
    // The check passes only a key to a static function, so it needs neither the database fixture
    // nor a window, and no form is opened here.
    EXPECT_TRUE(frmMain::commandAvailable(QStringLiteral("mnuQL_XetHBHK")));
    EXPECT_TRUE(frmMain::commandAvailable(QStringLiteral("mnuQL_XetHBNH")));
    EXPECT_TRUE(frmMain::commandAvailable(QStringLiteral("mnuQL_Diemdanh")));
    EXPECT_TRUE(frmMain::commandAvailable(QStringLiteral("mnuBC_DSDD")));
}

} // namespace scholarship_test
