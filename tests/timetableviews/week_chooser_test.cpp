// The week chooser: its modes, its checks in order and what it hands back.
#include "shared/MessageBoxes.h"
#include "testkit/ServicesDb.h"

#include "shared/Globals.h"
#include "shared/controls/bmTxCombo.h"
#include "timetableviews/frmChonTuan.h"

#include <QCheckBox>
#include <QDate>

namespace {

// Both tests share one recording of message boxes and three global strings through which the
// dialog returns its result. The globals are saved before each test and restored after it, so a
// value left by one test can't steer the next.
class WeekChooserTest : public testkit::ServicesDb {
protected:
    void SetUp() override
    {
        ServicesDb::SetUp();
        // Filled without an early return, because TearDown also runs after a skipped or failed
        // setup and reads all three entries by position, in this same order.
        m_saved = {gTuantu, gTuanden, gMaHKTuan};
    }
    void TearDown() override
    {
        gTuantu = m_saved[0];
        gTuanden = m_saved[1];
        gMaHKTuan = m_saved[2];
        ServicesDb::TearDown();
    }
    Boxes boxes;

private:
    QStringList m_saved;
};

TEST_P(WeekChooserTest, YearModeChecksAndHandsBackTheRun)
{
    const QString year = QString::number(QDate::currentDate().year());
    frmChonTuan d(QString(), year);
    EXPECT_FALSE(d.chkHocky->isChecked());
    EXPECT_EQ(d.cboNam->SelItemText(), year);
    ASSERT_GT(d.cboTuantunam->ListCount(), 10);
    EXPECT_EQ(d.cboTuantunam->ListCount(), d.cboTuandennam->ListCount());

    gTuantu = QStringLiteral("keep");
    gMaHKTuan = QStringLiteral("121");
    // A reversed run, from index 5 to index 2, must be refused before any global is written; the
    // placeholder values set above prove that.
    d.cboTuantunam->setListIndex(5);
    d.cboTuandennam->setListIndex(2);
    d.cmdOK_Click();
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Từ tuần lớn hơn đến tuần."));
    EXPECT_EQ(gTuantu, QStringLiteral("keep"));
    EXPECT_EQ(gMaHKTuan, QStringLiteral("121"));

    d.cboTuandennam->setListIndex(5);
    d.cmdOK_Click();
    // Still one text, the earlier refusal: equal ends pass without a new box.
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(gTuantu, d.cboTuantunam->ItemText(5));
    EXPECT_EQ(gTuanden, gTuantu) << "a one-week run";
    EXPECT_EQ(gMaHKTuan, year);
}

TEST_P(WeekChooserTest, TermModeChecksAndExitCancels)
{
    {
        // A term the list does not hold: nothing chosen, no weeks.
        frmChonTuan d(QStringLiteral("C"), QStringLiteral("991"));
        EXPECT_TRUE(d.chkHocky->isChecked());
        EXPECT_EQ(d.cboHocky->ListIndex(), -1);
        EXPECT_EQ(d.cboTuantu->ListCount(), 0);
        d.cmdOK_Click();
        EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Chưa chọn học kỳ."));

        // A school-year line is no term.
        ASSERT_GT(d.cboHocky->ListCount(), 0);
        // Two characters tell a year line from a term code such as 241, which has three.
        ASSERT_EQ(d.cboHocky->ItemText(0).size(), 2) << "the list opens with a school year";
        d.cboHocky->setListIndex(0);
        d.cboHocky_Click();
        d.cmdOK_Click();
        EXPECT_EQ(boxes.texts.value(1), QStringLiteral("Cần chọn học kỳ."));
    }
    gTuantu = gTuanden = QStringLiteral("x");
    gMaHKTuan = QStringLiteral("2024");
    // Braces are needed here: with parentheses this line would declare a function instead of a
    // dialog.
    frmChonTuan d{QString(), QString()};
    EXPECT_TRUE(d.chkHocky->isChecked());
    d.cmdExit_Click();
    // Cancelling shows as two empty weeks; the term global keeps its old value, so it can't tell a
    // caller that the user left.
    EXPECT_TRUE(gTuantu.isEmpty());
    EXPECT_TRUE(gTuanden.isEmpty());
    EXPECT_EQ(gMaHKTuan, QStringLiteral("2024"));
}

CAD_DB_TEST(WeekChooserTest);

} // namespace
