// The conduct-score window and its stored scores: saving writes the parsed
// scores, computes the year and cumulative scores and recomputes later
// years; deleting clears a year; bad scores are refused; both engines.
#include "../shared/MessageBoxes.h"
#include "results/Conduct.h"
#include "grades/modDiem.h"
#include "results/frmRenluyen.h"
#include "shared/FormRegistry.h"
#include "testkit/Guard.h"
#include "testkit/ServicesDb.h"

#include "shared/Globals.h"
#include "shared/ListWindow.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"

#include <QLineEdit>
#include <QToolButton>
#include <algorithm>
#include <memory>

namespace conduct_test {

const QString kClass = QStringLiteral("C10ABC01");
const QString kSV = QStringLiteral("C10ABC01_001");

// Two students of one class, seen from school year 12, for which SetUp stores no scores; a test
// that needs some adds them itself.
class Conduct : public testkit::ServicesDb {
protected:
    void SetUp() override
    {
        testkit::ServicesDb::SetUp();
        if (HasFatalFailure())
            return;
        row("Lop", {{"MaL", kClass}, {"Tenlop", QStringLiteral("ABC 10")}});
        row("Hocky", {{"MaHK", QStringLiteral("101")}});
        // The window allows saving and deleting only with this right; some tests take it away
        // again.
        row("Rights", {{"MaUser", QStringLiteral("admin")}, {"MaND", QStringLiteral("QL_KQRL")}, {"Ok", 1}});
        // A first term of 101 makes year 10 the first year, with weight 1.0; each later year
        // weighs 0.1 more, so year 12 weighs 1.2.
        row("Sinhvien", {{"MaSV", kSV}, {"MaL", kClass}, {"TT", 1}, {"MaHKdau", QStringLiteral("101")}, {"Tinhtrang", 0},
                         {"Holot", QStringLiteral("Nguyễn Văn")}, {"Ten", QStringLiteral("An")}});
        row("Sinhvien", {{"MaSV", QStringLiteral("C10ABC01_002")}, {"MaL", kClass}, {"TT", 2}, {"MaHKdau", QStringLiteral("101")},
                         {"Tinhtrang", 0}, {"Holot", QStringLiteral("Trần")}, {"Ten", QStringLiteral("Bình")}});
        // Earlier years 80 and 90; later years 13 and 14 hold stale cumulative scores.
        row("TongketNH", {{"MaSV", kSV}, {"MaNH", QStringLiteral("10")}, {"DiemRL", 80}});
        row("TongketNH", {{"MaSV", kSV}, {"MaNH", QStringLiteral("11")}, {"DiemRL", 90}});
        // A cumulative score of 1 cannot result from these year scores, so a recomputation that
        // was left out would show.
        row("TongketNH", {{"MaSV", kSV}, {"MaNH", QStringLiteral("13")}, {"DiemRL", 60}, {"DiemRLTL", 1}});
        // No DiemRL here: year 14 gets its cumulative score from the years before it alone.
        row("TongketNH", {{"MaSV", kSV}, {"MaNH", QStringLiteral("14")}, {"DiemRLTL", 1}});
    }
    // A column name cannot be bound as a parameter, so it goes into the text; the student and the
    // year are bound.
    QVariant nh(const QString &maSV, const char *maNH, const char *column)
    {
        return value(QStringLiteral("SELECT %1 FROM TongketNH WHERE MaSV = ? AND MaNH = ?").arg(QLatin1String(column)),
                     {maSV, QLatin1String(maNH)});
    }
    // The window on school year 2012-2013.
    std::unique_ptr<frmRenluyen> open()
    {
        auto w = std::make_unique<frmRenluyen>(kClass);
        w->cboNamhoc->setListIndex(w->cboNamhoc->FindItem(QStringLiteral("12"), bmTxCombo::bmSItemText));
        // Loads the chosen year into the grid; tests call the same handler again to reload.
        w->cboNamhoc_Click();
        return w;
    }
};

TEST_P(Conduct, SavingComputesTheYearAndCumulativeScoresAndRecomputesLaterYears)
{
    // Records the texts of message boxes and answers them, so none waits for a user. It is
    // declared before the window and so outlives it.
    Boxes boxes;
    auto w = open();
    ASSERT_EQ(w->Grid->Rows(), 2);
    EXPECT_EQ(w->yearCode(), QStringLiteral("12"));
    // A typed "70,4" reads as 70 and 70 is what is kept.
    w->Grid->setCellText(1, frmRenluyen::colHK1, QStringLiteral("70,4"));
    // Besides the typed cell, the check fills in the year score, cumulative score and band of the
    // row, before anything is saved.
    w->checkScoreCell(1, frmRenluyen::colHK1);
    EXPECT_EQ(w->Grid->CellText(1, frmRenluyen::colHK1), QStringLiteral("70"));
    // The second term is empty and is left out of the mean; counted as 0 it would give 35.
    EXPECT_EQ(w->Grid->CellText(1, frmRenluyen::colNam), QStringLiteral("70"));
    // (80 x 1.0 + 90 x 1.1 + 70 x 1.2) / 3.3 = 79.70
    EXPECT_EQ(w->Grid->CellText(1, frmRenluyen::colTL), QStringLiteral("80"));
    EXPECT_EQ(w->Grid->CellText(1, frmRenluyen::colXLTL), QStringLiteral("Tốt"));
    w->Grid->setCellText(1, frmRenluyen::colGhichu, QStringLiteral("Lớp trưởng's note"));
    ASSERT_TRUE(w->Save());

    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT DiemRL FROM TongketHK WHERE MaSV = ? AND MaHK = '121'"), {kSV}).toDouble(), 70);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TongketHK WHERE MaSV = ? AND MaHK = '122'"), {kSV}), 0);
    EXPECT_DOUBLE_EQ(nh(kSV, "12", "DiemRL").toDouble(), 70);
    EXPECT_DOUBLE_EQ(nh(kSV, "12", "DiemRLTL").toDouble(), 80);
    EXPECT_EQ(nh(kSV, "12", "GhichuRL").toString(), QStringLiteral("Lớp trưởng's note"));
    // Year 13: (80 + 99 + 84 + 60 x 1.3) / 4.6 = 74.13; year 14 has no year score of its own.
    EXPECT_DOUBLE_EQ(nh(kSV, "13", "DiemRLTL").toDouble(), 74);
    // An unscored year adds neither score nor weight, so year 14 repeats 341 / 4.6.
    EXPECT_DOUBLE_EQ(nh(kSV, "14", "DiemRLTL").toDouble(), 74);
    // The student with nothing entered gets no summary rows.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TongketNH WHERE MaSV = 'C10ABC01_002'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TongketHK WHERE MaSV = 'C10ABC01_002'")), 0);
    // One save adds one row here, although it writes several summary rows.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), 1);

    // A reload shows what was stored.
    w->cboNamhoc_Click();
    EXPECT_EQ(w->Grid->CellText(1, frmRenluyen::colHK1), QStringLiteral("70"));
    EXPECT_EQ(w->Grid->CellText(1, frmRenluyen::colTL), QStringLiteral("80"));
    EXPECT_EQ(w->Grid->CellText(1, frmRenluyen::colGhichu), QStringLiteral("Lớp trưởng's note"));
    EXPECT_FALSE(w->DaSua());
}

// Two windows of one class: the older one's save of a student the other
// saved since is refused, naming another window or workstation, and offers
// the reload; Yes reloads without asking to save the refused values, No
// keeps them.
TEST_P(Conduct, ARefusalOfARowSavedElsewhereOffersTheReload)
{
    Boxes boxes;
    // Both windows load before either saves, so b still holds the state without a score when a
    // stores 75.
    auto a = open(), b = open();
    a->Grid->setCellText(1, frmRenluyen::colHK1, QStringLiteral("75"));
    ASSERT_TRUE(a->Save());
    // No comes first because it leaves b with its old state, so the second pass is refused as
    // well; after a Yes the next save would go through.
    for (const bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "reloaded" : "kept");
        b->Grid->setCellText(1, frmRenluyen::colHK1, QStringLiteral("60"));
        boxes.texts.clear();
        boxes.seen.clear();
        boxes.answer = reload ? controls::AnsYes : controls::AnsNo;
        EXPECT_FALSE(b->Save());
        ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(QLatin1Char('|')).toStdString();
        // The mask keeps the low three bits, which tell which buttons the box offers.
        EXPECT_EQ(boxes.seen.first().flags & 7, int(controls::MsgReloadCancel));
        EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("Nguyễn Văn An"))) << boxes.texts.first().toStdString();
        EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("ở máy khác hoặc cửa sổ khác"))) << boxes.texts.first().toStdString();
        EXPECT_TRUE(boxes.texts.first().endsWith(listwin::ReloadNowQuestion())) << boxes.texts.first().toStdString();
        EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT DiemRL FROM TongketHK WHERE MaSV = ? AND MaHK = '121'"), {kSV}).toDouble(), 75);
        // After No the typed 60 stays as an unsaved change; after Yes the grid shows the stored 75
        // and nothing is pending.
        EXPECT_EQ(b->Grid->CellText(1, frmRenluyen::colHK1), reload ? QStringLiteral("75") : QStringLiteral("60"));
        EXPECT_EQ(b->DaSua(), !reload);
    }
    // Reloaded, its next save goes through.
    b->Grid->setCellText(1, frmRenluyen::colHK1, QStringLiteral("60"));
    boxes.texts.clear();
    ASSERT_TRUE(b->Save());
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT DiemRL FROM TongketHK WHERE MaSV = ? AND MaHK = '121'"), {kSV}).toDouble(), 60);
}

TEST_P(Conduct, BadScoresAreRefusedAndNothingIsWritten)
{
    Boxes boxes;
    auto w = open();
    // One value above the range, one below it and one that is no number; each is reported once and
    // its cell emptied.
    for (const char *bad : {"100.5", "-1", "abc"}) {
        boxes.texts.clear();
        w->Grid->setCellText(1, frmRenluyen::colHK2, QString::fromLatin1(bad));
        w->checkScoreCell(1, frmRenluyen::colHK2);
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Điểm không hợp lệ.")}) << bad;
        EXPECT_EQ(w->Grid->CellText(1, frmRenluyen::colHK2), QString()) << bad;
    }
    for (const char *good : {"0", "100"}) {
        w->Grid->setCellText(1, frmRenluyen::colHK2, QString::fromLatin1(good));
        w->checkScoreCell(1, frmRenluyen::colHK2);
        EXPECT_EQ(w->Grid->CellText(1, frmRenluyen::colHK2), QString::fromLatin1(good));
    }
    // A pasted score out of range stops the save before anything is written.
    w->Grid->setCellText(2, frmRenluyen::colHK1, QStringLiteral("150"));
    boxes.texts.clear();
    EXPECT_FALSE(w->Save());
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Điểm không hợp lệ.")});
    // Row 1 holds a valid 100 by now, yet it is not stored either: one bad score stops the whole
    // save.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TongketHK")), 0);
}

// With year 12 gone, year 13 keeps its weight of 1.3, since weights go by distance from the first
// year and not by the number of scored years.
TEST_P(Conduct, DeleteClearsTheYearForTheClassAndRecomputesLaterYears)
{
    Boxes boxes;
    // Stored before open(), so that the window loads these values and the delete finds them as
    // loaded.
    row("TongketHK", {{"MaSV", kSV}, {"MaHK", QStringLiteral("121")}, {"DiemRL", 70}});
    row("TongketNH", {{"MaSV", kSV}, {"MaNH", QStringLiteral("12")}, {"DiemRL", 70}, {"DiemRLTL", 80}, {"GhichuRL", QStringLiteral("x")}});
    auto w = open();
    EXPECT_EQ(w->Grid->CellText(1, frmRenluyen::colHK1), QStringLiteral("70"));
    boxes.answer = controls::AnsYes;
    w->cmdDel_Click();
    EXPECT_TRUE(value(QStringLiteral("SELECT DiemRL FROM TongketHK WHERE MaSV = ? AND MaHK = '121'"), {kSV}).isNull());
    EXPECT_TRUE(nh(kSV, "12", "DiemRL").isNull());
    EXPECT_TRUE(nh(kSV, "12", "DiemRLTL").isNull());
    EXPECT_TRUE(nh(kSV, "12", "GhichuRL").isNull());
    // Year 13 without year 12: (80 + 99 + 60 x 1.3) / 3.4 = 75.59
    EXPECT_DOUBLE_EQ(nh(kSV, "13", "DiemRLTL").toDouble(), 76);
    // The window shows the cleared year without a separate reload.
    EXPECT_EQ(w->Grid->CellText(1, frmRenluyen::colHK1), QString());
}

TEST_P(Conduct, DeleteClearsOnlyTheShownRowsAsLoadedAndNeedsTheRight)
{
    Boxes boxes;
    const QString other = QStringLiteral("C10ABC01_002");
    for (const QString &sv : {kSV, other})
        row("TongketHK", {{"MaSV", sv}, {"MaHK", QStringLiteral("121")}, {"DiemRL", 70}});
    const auto hk1 = [&](const QString &sv) {
        return value(QStringLiteral("SELECT DiemRL FROM TongketHK WHERE MaSV = ? AND MaHK = '121'"), {sv});
    };
    // Looks through all recorded boxes, since a delete can show a confirmation as well as a
    // refusal.
    const auto saw = [&boxes](const QString &part) {
        return std::any_of(boxes.texts.cbegin(), boxes.texts.cend(), [&](const QString &t) { return t.contains(part); });
    };
    auto w = open();
    boxes.answer = controls::AnsYes;
    // A filter hides the second student; the first was changed elsewhere since the load.
    w->Grid->setRowSelected(2, false);
    // Written past the window, which still has 70 as loaded, so the delete has to refuse this row
    // and name the student.
    testkit::seeded(conn(), QStringLiteral("UPDATE TongketHK SET DiemRL = 75 WHERE MaSV = ?"), {kSV});
    w->cmdDel_Click();
    EXPECT_TRUE(saw(QStringLiteral("Nguyễn Văn An")));
    EXPECT_EQ(hk1(kSV).toInt(), 75);

    // The reload picks up the 75, so the same delete now succeeds. Row 2 is deselected again
    // afterwards, to keep the count at one.
    w->cboNamhoc_Click();
    w->Grid->setRowSelected(2, false);
    boxes.texts.clear();
    w->cmdDel_Click();
    EXPECT_TRUE(saw(QStringLiteral("Bạn muốn xóa dữ liệu của 1 sinh viên")));
    EXPECT_TRUE(hk1(kSV).isNull());
    EXPECT_EQ(hk1(other).toInt(), 70);

    // The right taken while the window is open: refused where it writes.
    testkit::seeded(conn(), QStringLiteral("UPDATE Rights SET Ok = 0 WHERE MaND = 'QL_KQRL'"));
    boxes.texts.clear();
    // The window has not been refreshed since the right was taken, so the delete itself has to
    // read the right anew.
    w->cmdDel_Click();
    EXPECT_TRUE(saw(QStringLiteral("Bạn không có quyền nhập điểm rèn luyện")));
    EXPECT_EQ(hk1(other).toInt(), 70);
}

TEST_P(Conduct, SaveAndPrintNeedAChosenYearAndSavingTheRight)
{
    Boxes boxes;
    auto w = open();
    EXPECT_TRUE(w->cmdSave->isEnabled());
    EXPECT_TRUE(w->cmdDel->isEnabled());
    EXPECT_TRUE(w->cmdPrint->isEnabled());
    EXPECT_TRUE(w->Grid->Editable());
    // Without the right: no editing, no save or delete.
    testkit::seeded(conn(), QStringLiteral("DELETE FROM Rights"));
    // The refresh reads the rights again and sets the buttons and the grid to match.
    w->cmdRefresh->click();
    EXPECT_FALSE(w->Grid->Editable());
    EXPECT_FALSE(w->cmdSave->isEnabled());
    EXPECT_FALSE(w->cmdDel->isEnabled());
    // Printing depends on a chosen year, not on the right.
    EXPECT_TRUE(w->cmdPrint->isEnabled());
    // Typing in the chooser leaves no year chosen.
    w->cboNamhoc->lineEdit()->setText(QStringLiteral("20"));
    EXPECT_EQ(w->yearCode(), QString());
    EXPECT_FALSE(w->cmdSave->isEnabled());
    EXPECT_FALSE(w->cmdPrint->isEnabled());
    // Called directly, past the disabled button: Save() checks for itself and leaves no entry
    // behind.
    EXPECT_FALSE(w->Save());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), 0);
}

TEST_P(Conduct, AStudentWithoutAFirstTermCountsFromTheEarliestScoredYear)
{
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET MaHKdau = NULL WHERE MaSV = ?"), {kSV});
    Boxes boxes;
    auto w = open();
    w->Grid->setCellText(1, frmRenluyen::colHK1, QStringLiteral("70"));
    w->checkScoreCell(1, frmRenluyen::colHK1);
    // Year 10 is the earliest scored year and so takes weight 1.0, which gives the same 80 here
    // and 74 for year 13 as a first term of 101 does.
    EXPECT_EQ(w->Grid->CellText(1, frmRenluyen::colTL), QStringLiteral("80"));
    ASSERT_TRUE(w->Save());
    EXPECT_DOUBLE_EQ(nh(kSV, "13", "DiemRLTL").toDouble(), 74);
}

TEST_P(Conduct, OpensOnTheRunningSchoolYearAndLoadsIt)
{
    Boxes boxes;
    // The class code reaches the form through this global, so it has to be set before create().
    gKeyLSH = kClass;
    std::unique_ptr<QWidget> opened(forms::create(QStringLiteral("frmRenluyen")));
    // The cast gives a plain view of the window, null if the form is of another type; opened keeps
    // the ownership.
    auto *w = qobject_cast<frmRenluyen *>(opened.get());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->yearCode(), modDiem::HockyHientai().left(2));
    // No handler is called in this test, so the rows show that opening the form loaded the year.
    EXPECT_EQ(w->Grid->Rows(), 2);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

CAD_DB_TEST(Conduct);

} // namespace conduct_test
