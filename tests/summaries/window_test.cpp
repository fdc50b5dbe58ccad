// The summary windows on a small fixture: the course columns in curriculum
// order with their credits only where the chosen classes agree, the trailing
// columns of each kind, the cell shades, the classification from an average
// recomputed on the classification scale, and notes saved as typed (an
// apostrophe included), making the summary row a note needs; both engines.
#include "../shared/MessageBoxes.h"
#include "summaries/frmOptTongket.h"
#include "summaries/frmTongket.h"
#include "summaries/modTongket.h"

#include "grades/modDiem.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/CodeList.h"
#include "testkit/Guard.h"
#include "testkit/ServicesDb.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <memory>

namespace summaries_window_test {

using modTongket::Kind;

// The first eight characters of a student code are the class code and the last three serve as the
// name: SetUp fills MaL with left(8) and Ten with right(3), so a code of another shape would
// belong to no class here.
const QString kA1 = QStringLiteral("C12AAA01_001"); // first registration and a retake in 121
const QString kA2 = QStringLiteral("C12AAA01_002"); // an ungraded first registration: no summary rows
const QString kB1 = QStringLiteral("C12AAA02_001");
const QString kA = QStringLiteral("C12AAA01"), kB = QStringLiteral("C12AAA02");

class SummaryWindow : public testkit::ServicesDb {
protected:
    void SetUp() override
    {
        testkit::ServicesDb::SetUp();
        // A fatal assertion in the base leaves only the base's own SetUp, so it has to be asked
        // for here before any row is inserted.
        if (HasFatalFailure())
            return;
        // The institution's scale is a global, so it is kept for TearDown and set to the 4-point
        // one, which the classification checks count on whatever scale the window displays.
        m_scale = gThangXeploai;
        gThangXeploai = QStringLiteral("Bon");
        row("Lop", {{"MaL", kA}, {"Tenlop", QStringLiteral("Kế toán 12A")}});
        row("Lop", {{"MaL", kB}, {"Tenlop", QStringLiteral("Kế toán 12B")}});
        const struct {
            const char *code, *name, *shortName, *english;
        } courses[] = {{"1001", "Toán cao cấp", "TCC", "Math"},
                       {"1002", "Kinh tế vi mô", "KTVM", "Micro"},
                       {"1003", "Tiếng Anh", "TA", "Eng"},
                       {"1004", "Ngoài chương trình", "NCT", "Out"}};
        for (const auto &c : courses)
            row("Hocphan", {{"MaHP", QLatin1String(c.code)}, {"Hocphan", QString::fromUtf8(c.name)},
                            {"Viettat", QString::fromUtf8(c.shortName)}, {"ViettatEN", QLatin1String(c.english)}});
        // Class A lists 1003 in a specialisation; class B gives 1002 other credits.
        curriculum(kA, "1001", "000", 1, 3);
        curriculum(kA, "1002", "000", 2, 2);
        curriculum(kA, "1003", "001", 3, 2);
        curriculum(kB, "1001", "000", 4, 3);
        curriculum(kB, "1002", "000", 5, 4);
        int tt = 0;
        for (const QString &sv : {kA1, kA2, kB1})
            row("Sinhvien", {{"MaSV", sv}, {"MaL", sv.left(8)}, {"TT", ++tt}, {"MaHKdau", QStringLiteral("121")}, {"Tinhtrang", 0},
                             {"Holot", QStringLiteral("Lê")}, {"Ten", sv.right(3)}});
        // kA1 fails 1002 with 3.0 in 121 and passes it with 6.0 in 122, both entered as retakes
        // (0). The term window of 121 therefore sees the fail, the cumulative one at 122 the pass.
        enrol(kA1, "121", "1001", 1, 8.0f);
        enrol(kA1, "121", "1002", 0, 3.0f);
        enrol(kA1, "121", "1004", 1, 9.0f);
        enrol(kA1, "122", "1003", 1, 7.5f);
        enrol(kA1, "122", "1002", 0, 6.0f);
        enrol(kA2, "121", "1001", 1, -1);
        enrol(kB1, "121", "1002", 1, 7.0f);
        // A stale 4-point average that the classification must not read.
        row("TongketHK", {{"MaSV", kA1}, {"MaHK", QStringLiteral("121")}, {"DTBBon", 3.9}, {"DiemRL", 91}});
        gTinhtrangHienthi = QStringLiteral("0");
    }
    void TearDown() override
    {
        gThangXeploai = m_scale;
        testkit::ServicesDb::TearDown();
    }
    void curriculum(const QString &maL, const char *maHP, const char *maCN, int id, double credits)
    {
        row("CTDTLop", {{"MaL", maL}, {"MaHP", QLatin1String(maHP)}, {"MaCN", QLatin1String(maCN)}, {"ID", id},
                        {"Sotinchi", credits}, {"Hocky", 1}, {"Khongtinhdiem", 0}});
    }
    // Builds the section code from term, "CDM", course and "01": 121 and 1002 give 121CDM100201.
    // The 10-point grade goes into both DHP1 and DHP, and its 4-point and letter forms are derived
    // from it through modDiem, so the scales stay in step.
    void enrol(const QString &sv, const char *term, const char *maHP, int fresh, float grade)
    {
        const QString section = QLatin1String(term) + QStringLiteral("CDM") + QLatin1String(maHP) + QStringLiteral("01");
        // Students of one course and term share a section: kA1 and kB1 both take 1002 in 121, and
        // the second call must not insert the LopHP row again.
        if (count(QStringLiteral("SELECT count(*) FROM LopHP WHERE MaLHP = ?"), {section}) == 0)
            row("LopHP", {{"MaLHP", section}, {"MaHK", QLatin1String(term)}, {"MaHP", QLatin1String(maHP)}, {"MaKND", 1}});
        // A Null that still has the type double, for an enrolment without a grade. A grade of 0
        // would be a real one, so callers pass a negative number such as -1 instead.
        const QVariant none(QMetaType(QMetaType::Double));
        const bool graded = grade >= 0;
        row("SinhvienLopHP", {{"MaSV", sv}, {"MaLHP", section}, {"Dangkymoi", fresh}, {"DHP1", graded ? QVariant(grade) : none},
                              {"DHP", graded ? QVariant(grade) : none},
                              {"DHPBon", graded ? QVariant(modDiem::DiemBon(grade)) : none},
                              {"DHPChu", graded ? QVariant(modDiem::DiemChu(grade)) : QVariant(QMetaType(QMetaType::QString))}});
    }
    // Picks the period by its shown text, then reloads, so the grid belongs to that period when
    // the caller, who owns the window, gets it.
    std::unique_ptr<frmTongket> open(Kind kind, const QStringList &classes, const QString &period)
    {
        auto w = std::make_unique<frmTongket>(kind, classes, QStringLiteral("Kế toán 12"));
        w->cboPeriod->setListIndex(w->cboPeriod->FindItem(period, bmTxCombo::bmSItemText));
        w->Reload();
        return w;
    }
    // Columns count from 1 and hidden ones are included, which is why the expected lists contain
    // MaSV.
    static QStringList captions(const frmTongket &w)
    {
        QStringList out;
        for (int c = 1; c <= w.Grid->Cols(); ++c)
            out << w.Grid->ColCaption(c);
        return out;
    }
    // Finds a student by the hidden code in column 2, so the order of the rows does not matter.
    // Gives 0, which is no valid row, when the student is absent.
    int rowOf(const frmTongket &w, const QString &maSV)
    {
        for (int r = 1; r <= w.Grid->Rows(); ++r)
            if (w.Grid->CellText(r, 2) == maSV)
                return r;
        return 0;
    }

    QString m_scale;
};

TEST_P(SummaryWindow, ColumnsInCurriculumOrderWithAgreedCredits)
{
    Boxes boxes;
    // Six fixed columns put the first course in column 7, the number the cell checks of the other
    // tests build on.
    const QStringList fixed{QStringLiteral("Stt"), QStringLiteral("MaSV"), QStringLiteral("Mã số"), QStringLiteral("Họ lót"),
                            QStringLiteral("Tên"), QStringLiteral("Ngày sinh")};
    const QStringList periodTail{QStringLiteral("Số TC đăng ký"), QStringLiteral("Số TC mới"), QStringLiteral("ĐTB"),
                                 QStringLiteral("Xếp loại"),      QStringLiteral("ĐTB tích lũy"), QStringLiteral("Kết quả rèn luyện"),
                                 QStringLiteral("Khen thưởng"),   QStringLiteral("Kỷ luật"),      QStringLiteral("Lớp"),
                                 QStringLiteral("Ghi chú")};
    const QStringList cumulativeTail{QStringLiteral("ĐTB tích lũy"), QStringLiteral("Xếp loại"), QStringLiteral("Số TC tích lũy"),
                                     QStringLiteral("Kết quả rèn luyện"), QStringLiteral("Lớp"), QStringLiteral("Ghi chú")};
    // A term lists only the courses taken in it: 122 gives 1002 and 1003, so its first code is
    // 1002. Year 12 joins 121 and 122. Cumulative at 121 lacks TA, taken in 122, while at 122 it
    // still has TCC from 121. The tails are pointed to, so both lists must outlive the table.
    struct Case {
        Kind kind;
        QStringList classes;
        const char *period;
        QStringList courses; // 1004 is in no curriculum; 1003 only in A's specialisation
        const char *firstCode;
        const QStringList *tail;
    } cases[] = {
        // Both classes: 1002 has 2 credits in A and 4 in B, so its caption shows none.
        {Kind::Term, {kA, kB}, "121", {QStringLiteral("TCC (3)"), QStringLiteral("KTVM")}, "1001", &periodTail},
        {Kind::Term, {kA}, "121", {QStringLiteral("TCC (3)"), QStringLiteral("KTVM (2)")}, "1001", &periodTail},
        {Kind::Term, {kA}, "122", {QStringLiteral("KTVM (2)"), QStringLiteral("TA (2)")}, "1002", &periodTail},
        {Kind::Year, {kA, kB}, "12", {QStringLiteral("TCC (3)"), QStringLiteral("KTVM"), QStringLiteral("TA (2)")}, "1001",
         &periodTail},
        {Kind::Cumulative, {kA, kB}, "121", {QStringLiteral("TCC (3)"), QStringLiteral("KTVM")}, "1001", &cumulativeTail},
        {Kind::Cumulative, {kA}, "122", {QStringLiteral("TCC (3)"), QStringLiteral("KTVM (2)"), QStringLiteral("TA (2)")}, "1001",
         &cumulativeTail},
    };
    for (const Case &c : cases) {
        auto w = open(c.kind, c.classes, QLatin1String(c.period));
        SCOPED_TRACE(std::string(modTongket::spec(c.kind).form) + " " + c.period + " " + c.classes.join(',').toStdString());
        EXPECT_EQ(captions(*w), fixed + c.courses + *c.tail);
        // A course column is tagged with its course code and the note column has no tag, so the
        // two can be told apart.
        EXPECT_EQ(w->Grid->ColTag(7), QLatin1String(c.firstCode));
        EXPECT_TRUE(w->Grid->ColTag(w->column(frmTongket::tNote)).isEmpty());
        EXPECT_FALSE(w->Grid->ColVisible(2));
        EXPECT_EQ(w->Grid->ColVisible(w->column(frmTongket::tClass)), c.classes.size() > 1);
        EXPECT_EQ(w->Grid->Rows(), c.classes.size() > 1 ? 3 : 2);
    }
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
}

TEST_P(SummaryWindow, TermCellsShadesAndClassificationOnTheInstitutionScale)
{
    Boxes boxes;
    auto w = open(Kind::Term, {kA, kB}, QStringLiteral("121"));
    w->optThang10->click(); // shown on the 10-point scale, classified on the 4-point one
    const int r = rowOf(*w, kA1), r2 = rowOf(*w, kA2);
    ASSERT_GT(r, 0);
    ASSERT_GT(r2, 0);
    EXPECT_EQ(w->Grid->CellText(r, 7), QStringLiteral("8.0"));
    EXPECT_EQ(w->Grid->CellBackColor(r, 7), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(w->Grid->CellText(r, 8), QStringLiteral("3.0"));
    EXPECT_EQ(w->Grid->CellBackColor(r, 8), QColor(0xC0, 0xFF, 0xC0)); // a retake
    EXPECT_EQ(w->Grid->CellText(r2, 8), QString());
    EXPECT_EQ(w->Grid->CellBackColor(r2, 8), QColor(0xE0, 0xE0, 0xE0)); // not taken
    // 1004 counts in the credits only through the curriculum, where it has none.
    EXPECT_EQ(w->Grid->CellText(r, w->column(frmTongket::tCreditsAll)), QStringLiteral("5"));
    // Only 1001 was a first registration, with 3 credits; the retake of 1002 adds its 2 to the
    // total alone, 3 + 2 = 5.
    EXPECT_EQ(w->Grid->CellText(r, w->column(frmTongket::tCreditsNew)), QStringLiteral("3"));
    // Credits weigh the grades: (3 * 8.0 + 2 * 3.0) / 5 = 6.00. 1002 counts with the 2 credits of
    // the student's own class; the 4 of class B would give 36 / 7 = 5.14.
    EXPECT_EQ(w->Grid->CellText(r, w->column(frmTongket::tAverage)), QStringLiteral("6.00"));
    // Classified on the 4-point average recomputed now, whatever the stale 3.9 said.
    const float bon = (3 * modDiem::DiemBon(8.0f) + 2 * modDiem::DiemBon(3.0f)) / 5;
    // If both averages had the same classification, the next check would pass even on the stale
    // value, so the test stops here instead.
    ASSERT_NE(modDiem::Xeploai(bon, QStringLiteral("Bon")), modDiem::Xeploai(3.9f, QStringLiteral("Bon")));
    EXPECT_EQ(w->Grid->CellText(r, w->column(frmTongket::tClassification)), modDiem::Xeploai(bon, QStringLiteral("Bon")));
    // The recomputed average has also replaced the 3.9 in TongketHK; the tolerance leaves room for
    // rounding to two decimals.
    EXPECT_NEAR(value(QStringLiteral("SELECT DTBBon FROM TongketHK WHERE MaSV = ? AND MaHK = '121'"), {kA1}).toDouble(), bon, 0.005);
    EXPECT_EQ(w->Grid->CellText(r, w->column(frmTongket::tConduct)), QStringLiteral("Xuất sắc"));
    // An attempt's average has no 4-point column: its 10-point average is converted.
    w->cboLan->setListIndex(0);
    w->Reload();
    EXPECT_EQ(w->Grid->CellText(r, w->column(frmTongket::tAverage)), QStringLiteral("6.00"));
    // enrol put the same grades in DHP1, so the average is 6.00 again, but now that average itself
    // is converted, whereas the final result above averaged the converted grades. The two need not
    // agree.
    EXPECT_EQ(w->Grid->CellText(r, w->column(frmTongket::tClassification)), modDiem::Xeploai(modDiem::DiemBon(6.0f), QStringLiteral("Bon")));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
}

TEST_P(SummaryWindow, CumulativeCellsMarkFailedAndOutsideCourses)
{
    Boxes boxes;
    auto w = open(Kind::Cumulative, {kA}, QStringLiteral("122"));
    // The window opens on the institution's 4-point scale; the 10-point grades are asked for.
    EXPECT_TRUE(w->optThang4->isChecked());
    w->optThang10->click();
    const int r = rowOf(*w, kA1);
    ASSERT_GT(r, 0);
    EXPECT_EQ(w->Grid->CellText(r, 7), QStringLiteral("8.0"));
    EXPECT_EQ(w->Grid->CellBackColor(r, 7), QColor(0xFF, 0xFF, 0xFF));
    // Best of two enrolments: a pass on the retake, shown green.
    EXPECT_EQ(w->Grid->CellText(r, 8), QStringLiteral("6.0"));
    EXPECT_EQ(w->Grid->CellBackColor(r, 8), QColor(0xC0, 0xFF, 0xC0));
    // In the class's specialisation only: outside this student's curriculum.
    EXPECT_EQ(w->Grid->CellText(r, 9), QStringLiteral("7.5"));
    // Grey although it was taken and graded: the grade stays readable while the shade sets it
    // apart.
    EXPECT_EQ(w->Grid->CellBackColor(r, 9), QColor(0xE0, 0xE0, 0xE0));
    // 3 for 1001 and 2 for 1002, which counts once despite its two enrolments. The 2 credits of
    // 1003 stay out; with them it would be 7.
    EXPECT_EQ(w->Grid->CellText(r, w->column(frmTongket::tCumulativeCredits)), QStringLiteral("5"));
    // Letters: from the 4-point grades; the cumulative average stays a number.
    w->optThangChu->click();
    // There is no Reload after the click: a change of scale has to refresh the cells by itself.
    EXPECT_EQ(w->Grid->CellText(r, 7), QStringLiteral("B"));
    EXPECT_EQ(w->Grid->CellText(r, 8), QStringLiteral("C"));

    // Up to 121 the pass of 122 does not count yet, so 3.0 is the best grade for 1002.
    auto failed = open(Kind::Cumulative, {kA}, QStringLiteral("121"));
    failed->optThang10->click();
    EXPECT_EQ(failed->Grid->CellText(rowOf(*failed, kA1), 8), QStringLiteral("3.0"));
    // The same retake is green in the term window; here the red of a failed course takes
    // precedence.
    EXPECT_EQ(failed->Grid->CellBackColor(rowOf(*failed, kA1), 8), QColor(0xFF, 0xC0, 0xC0));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
}

TEST_P(SummaryWindow, NotesAreSavedAsTypedAndMakeTheirRow)
{
    // The apostrophe would end a string literal if the note were pasted into the SQL text, and the
    // accented letters must come back unchanged.
    const QString note = QStringLiteral("Nghỉ ốm, xin hoãn 'thi lại'");
    // Term and cumulative notes share the table TongketHK and differ by column, Ghichu against
    // GhichuTL; the year note has its own table, keyed by MaNH.
    struct Case {
        Kind kind;
        const char *period;
        const char *table, *key, *column;
    } cases[] = {{Kind::Term, "122", "TongketHK", "MaHK", "Ghichu"},
                 {Kind::Year, "12", "TongketNH", "MaNH", "Ghichu"},
                 {Kind::Cumulative, "121", "TongketHK", "MaHK", "GhichuTL"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(modTongket::spec(c.kind).form);
        Boxes boxes;
        // Each round starts without rights and grants just the one this kind names, so a save
        // cannot pass on the right of another window.
        testkit::seeded(conn(), QStringLiteral("DELETE FROM Rights"));
        row("Rights", {{"MaUser", gMaUser}, {"MaND", QLatin1String(modTongket::spec(c.kind).right)}, {"Ok", 1}});
        auto w = open(c.kind, {kA}, QLatin1String(c.period));
        // Table and column names cannot be bound as parameters, so they are filled in from the
        // cases above; student and period are bound.
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE MaSV = ? AND %3 = ?")
                                .arg(QLatin1String(c.column), QLatin1String(c.table), QLatin1String(c.key));
        // The ungraded student has no summary row for the period.
        ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE MaSV = ? AND %2 = ?").arg(QLatin1String(c.table), QLatin1String(c.key)),
                        {kA2, QLatin1String(c.period)}),
                  0);
        const int nc = w->column(frmTongket::tNote);
        w->Grid->setCellText(rowOf(*w, kA2), nc, note);
        w->Grid->setCellText(rowOf(*w, kA1), nc, QStringLiteral("x"));
        EXPECT_TRUE(w->DaSua());
        ASSERT_TRUE(w->Save());
        EXPECT_EQ(value(sql, {kA2, QLatin1String(c.period)}).toString(), note);
        EXPECT_EQ(value(sql, {kA1, QLatin1String(c.period)}).toString(), QStringLiteral("x"));
        // An emptied note stores Null; a reload shows what was saved.
        w->Grid->setCellText(rowOf(*w, kA1), nc, QString());
        ASSERT_TRUE(w->Save());
        // An empty string would look just as blank in the grid; only the query tells it from Null.
        EXPECT_TRUE(value(sql, {kA1, QLatin1String(c.period)}).isNull());
        w->Reload();
        EXPECT_EQ(w->Grid->CellText(rowOf(*w, kA2), nc), note);
        // Two saves went through and each left one log row, although the first changed two notes.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Cuaso = ?"), {QString::fromUtf8(modTongket::spec(c.kind).logTag)}), 2);

        // The right taken while the window is open: the save is refused and writes nothing.
        testkit::seeded(conn(), QStringLiteral("DELETE FROM Rights"));
        w->Grid->setCellText(rowOf(*w, kA1), nc, QStringLiteral("muộn"));
        boxes.texts.clear();
        EXPECT_FALSE(w->Save());
        EXPECT_EQ(boxes.texts.size(), 1);
        // The grid holds the late note, but the database keeps the Null of the second save.
        EXPECT_TRUE(value(sql, {kA1, QLatin1String(c.period)}).isNull());
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Cuaso = ?"), {QString::fromUtf8(modTongket::spec(c.kind).logTag)}), 2);
    }
}

TEST_P(SummaryWindow, SheetOptionsRefuseMissingChoicesAndPassTheScale)
{
    Boxes boxes;
    // The class list is swapped only around the constructor and put back at once, so the dialog
    // has to take what it needs from it while it is being built.
    const QString savedList = gDSLop;
    gDSLop = db::codelist::make({kA});
    frmOptTongket d(Kind::Term);
    gDSLop = savedList;
    // The final result is chosen with the scale options shown.
    EXPECT_EQ(d.cboLan->SelItemText(), QString());
    EXPECT_FALSE(d.lblThang->isHidden());
    // "12" is a year, not a term: the list offers it, but OK refuses it with another message than
    // the one for no choice at all.
    d.cboPeriod->setListIndex(d.cboPeriod->FindItem(QStringLiteral("12"), bmTxCombo::bmSItemText));
    EXPECT_FALSE(d.cmdOK_Click());
    d.cboPeriod->setListIndex(-1);
    EXPECT_FALSE(d.cmdOK_Click());
    // A valid term gets past the period check, so that the missing attempt is what OK refuses.
    d.cboPeriod->setListIndex(d.cboPeriod->FindItem(QStringLiteral("121"), bmTxCombo::bmSItemText));
    d.cboLan->setListIndex(-1);
    EXPECT_FALSE(d.cmdOK_Click());
    EXPECT_EQ(boxes.texts, QStringList({QStringLiteral("Cần phải chọn học kỳ."), QStringLiteral("Chưa chọn học kỳ."),
                                        QStringLiteral("Chưa chọn lần thi.")}));
    // Letters are the 4-point scale; for an attempt the scale options do not count.
    d.optThangChu->setChecked(true);
    d.cboLan->setListIndex(2);
    EXPECT_EQ(d.showArgs().value(QStringLiteral("sThang")), QStringLiteral("Bon"));
    EXPECT_EQ(d.showArgs().value(QStringLiteral("bThangchu")), QStringLiteral("1"));
    // Index 0 is the first attempt. optThangChu is still checked, yet the arguments now carry an
    // empty scale and "0" for letters.
    d.cboLan->setListIndex(0);
    d.CapnhatTieude();
    EXPECT_EQ(d.showArgs().value(QStringLiteral("sThang")), QString());
    EXPECT_EQ(d.showArgs().value(QStringLiteral("bThangchu")), QStringLiteral("0"));
    EXPECT_TRUE(d.txtHdr0->text().contains(QStringLiteral("LẦN 1"))) << d.txtHdr0->text().toStdString();
}

// TEST_P only defines the tests; without an instantiation of the suite their bodies would not run.
CAD_DB_TEST(SummaryWindow);

} // namespace summaries_window_test
