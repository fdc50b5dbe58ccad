// The report keys that print timetables: what the week chooser is opened
// with, one week giving one weekly timetable of every code, several weeks a
// term timetable per code with the progress stepping, the chooser cancelled,
// and a run of many previews asked first.
#include "MainDb.h"

#include "mainwindow/TimetablePrints.h"
#include "mainwindow/frmMain.h"
#include "reports/ShowReport.h"
#include "shared/FormRegistry.h"
#include "shared/controls/bmTreeView.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modFillbar.h"
#include "timetableviews/frmChonTuan.h"
#include "timetableviews/print/rptTKB.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QTimer>

namespace timetable_keys_test {

using Dispatch = frmMain::Dispatch;

// The first Monday of the current year: week index 0 of the chooser's year list.
QDate firstMonday()
{
    // Starts at 1 January and steps at most six days forward. When 1 January is a Thursday the
    // result is 5 January, and the days before it belong to no week these tests use.
    QDate d(QDate::currentDate().year(), 1, 1);
    while (d.dayOfWeek() != Qt::Monday)
        d = d.addDays(1);
    return d;
}

// Works through frmMain::ChonMenu, as a menu click would. SetUp builds the main window and
// replaces the preview host, so each preview is noted in captions, reports and steps instead of
// being shown. A test sets the tree key, queues an answer for the week chooser, calls ChonMenu and
// then reads those three lists.
class TimetableKeys : public MainDb {
protected:
    void SetUp() override
    {
        // When the base stops with a fatal failure or a skip, no window is built and w stays null.
        // TearDown still runs then, and deleting a null pointer is harmless.
        MainDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The real week chooser, whatever stand-in an earlier test of this
        // program put under its name.
        forms::registerForm(QStringLiteral("frmChonTuan"), {}, [](const forms::Args &a) {
            return new frmChonTuan(a.value(QStringLiteral("BacDT")), a.value(QStringLiteral("MaHKNam")));
        });
        // The parameter w hides the member of that name, so what is deleted here is the preview
        // and not the main window. The report is stored first through its shared pointer, which
        // keeps it readable after its widget is gone.
        report::setPreviewHost([this](QWidget *w, const QString &caption, const QString &) {
            captions << caption;
            reports << gBaocao;
            steps << (modFillbar::isShowing() ? 1 : 0);
            delete w;
        });
        w = new frmMain;
        // The timers are stopped at once so that none of them fires in an event loop entered
        // during a test and adds work or messages of its own.
        for (QTimer *t : {w->Timer1, w->Timer2, w->timNetRenew})
            t->stop();
        // Seventy days are ten whole weeks, so this is the Monday of week index 10. Adding 14 days
        // gives the Monday of week 12, and adding 8 gives the Tuesday of week 11.
        week10 = firstMonday().addDays(70);
        // Toán 1 of KTO001 meets in the year's week 10 and 12, Toán 2 (no teacher) in week 11.
        row("TKB", {{"MaLHP", "121KTO010101"}, {"Ngay", week10}, {"Tiet", 1}, {"Sotiet", 3}, {"MaPH", "P101"}});
        row("TKB", {{"MaLHP", "121KTO010101"}, {"Ngay", week10.addDays(14)}, {"Tiet", 7}, {"Sotiet", 3}, {"MaPH", "P101"}});
        row("TKB", {{"MaLHP", "121KTO010102"}, {"Ngay", week10.addDays(8)}, {"Tiet", 1}, {"Sotiet", 2}, {"MaPH", "P102"}});
    }
    void TearDown() override
    {
        // The host lambda holds this fixture's address, so it is taken out before the fixture
        // ends. The window goes next, before the base class clears up what lies under it.
        report::setPreviewHost({});
        delete w;
        MainDb::TearDown();
    }
    // Answers the week chooser when it shows: weeks first to last of the
    // current year's list, or Thoát when first is negative. Keeps how it opened.
    void answer(int first, int last)
    {
        // A zero timer fires only once an event loop runs, so answer() must be called before the
        // ChonMenu that shows the chooser. It fires once: a second ChonMenu needs a second
        // answer(), and if no chooser is visible at that moment nothing is chosen.
        QTimer::singleShot(0, qApp, [this, first, last] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *d = qobject_cast<frmChonTuan *>(top);
                if (!d || !d->isVisible())
                    continue;
                // Read before anything is changed, since the steps below switch the chooser from
                // term to year mode.
                chooserTermMode = d->chkHocky->isChecked();
                chooserTerm = d->cboHocky->SelItemText();
                if (first < 0) {
                    d->cmdExit_Click();
                    return;
                }
                // setChecked() does not emit clicked(), so the click handler is called by hand
                // after it.
                d->chkHocky->setChecked(false);
                d->chkHocky_Click();
                // The year is found by its text, not by a fixed position. Its handler runs before
                // the weeks are set, because first and last are indexes into the chosen year's
                // list.
                d->cboNam->setListIndex(d->cboNam->FindItem(QString::number(QDate::currentDate().year()), bmTxCombo::bmSItemText));
                d->cboNam_Click();
                d->cboTuantunam->setListIndex(first);
                d->cboTuandennam->setListIndex(last);
                d->cmdOK_Click();
                return;
            }
        });
    }
    // A QPointer turns null if the window is destroyed earlier, so the delete in TearDown cannot
    // free it twice.
    QPointer<frmMain> w;
    QDate week10;
    // captions, reports and steps grow together, one entry per preview, so the same index in all
    // three means the same preview.
    QStringList captions;
    QVector<std::shared_ptr<report::Report>> reports;
    // Holds 1 where the progress display was up when the preview opened, otherwise 0.
    QVector<int> steps;
    bool chooserTermMode = false;
    QString chooserTerm;
};

TEST_P(TimetableKeys, OneWeekPrintsOneWeeklyTimetableOfEveryCode)
{
    w->ChonTab(3);
    gKeyDV = QStringLiteral("KTO");
    // First and last week are equal, which selects the weekly form: one report for all codes
    // instead of one per code.
    answer(10, 10);
    EXPECT_EQ(w->ChonMenu(QStringLiteral("mnuBC_TKBGV")), Dispatch::Ran);
    EXPECT_TRUE(chooserTermMode) << "teachers: the chooser opens on the current term";
    ASSERT_EQ(captions, QStringList{QStringLiteral("Thời khóa biểu giáo viên")}) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(gMaNDBaocao, QStringLiteral("BC_TKBTGV"));
    // The cast gives null for any other kind of report, and the assertion below stops the test
    // before r is used.
    auto *r = dynamic_cast<rptTKBTuanGV *>(reports.first().get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->blockCodes(), QStringList{QStringLiteral("KTO001")});
    const report::Label *title = r->reportHeader().label(QStringLiteral("lblMon"));
    ASSERT_NE(title, nullptr);
    // The title spans the chosen week from its Monday to its Sunday, six days later.
    EXPECT_EQ(title->caption, QStringLiteral("Từ ngày %1 Đến ngày %2")
                                  .arg(week10.toString(QStringLiteral("dd/MM/yyyy")), week10.addDays(6).toString(QStringLiteral("dd/MM/yyyy"))));
    EXPECT_EQ(r->reportHeader().label(QStringLiteral("lblLop"))->caption, QString::number(QDate::currentDate().year()))
        << "a year chosen: the second title is the year";
}

TEST_P(TimetableKeys, SeveralWeeksPrintATermTimetablePerCodeAndCancelPrintsNothing)
{
    // The level letter and the code prefix 121 together take in both sections that SetUp put in
    // the timetable.
    gBacDTLHP = QStringLiteral("C");
    gKeyLHP = QStringLiteral("121");
    answer(10, 12);
    EXPECT_EQ(w->ChonMenu(QStringLiteral("mnuBC_TKBLHP")), Dispatch::Ran);
    EXPECT_TRUE(chooserTermMode) << "sections: the chooser opens on the first section's term";
    EXPECT_EQ(gMaNDBaocao, QStringLiteral("BC_TKBTLHP"));
    // In the order the server gives the names.
    ASSERT_EQ(captions.size(), 2);
    // The order is the server's, so each report is looked up by the position of its caption and
    // not by a fixed index.
    const int first = captions.indexOf(QStringLiteral("TKB Toán 1")), second = captions.indexOf(QStringLiteral("TKB Toán 2"));
    ASSERT_TRUE(first >= 0 && second >= 0) << captions.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(steps, (QVector<int>{1, 1})) << "each preview opens under the progress display";
    EXPECT_FALSE(modFillbar::isShowing());
    // Block weeks count from 1 at the first chosen week. With weeks 10 to 12 chosen, Toán 1 in
    // weeks 10 and 12 gives 1 and 3, and Toán 2 in week 11 gives 2.
    EXPECT_EQ(static_cast<TermTimetableReport &>(*reports.at(first)).blockWeeks(), (QVector<int>{1, 3}));
    EXPECT_EQ(static_cast<TermTimetableReport &>(*reports.at(second)).blockWeeks(), (QVector<int>{2}));

    // Without this the two captions of the first run would still be there and hide whether the
    // cancelled run printed anything.
    captions.clear();
    answer(-1, -1);
    EXPECT_EQ(w->ChonMenu(QStringLiteral("mnuBC_TKBLHP")), Dispatch::Ran);
    EXPECT_TRUE(captions.isEmpty());
    EXPECT_FALSE(modFillbar::isShowing());
}

TEST_P(TimetableKeys, ManyTermTimetablesAreAskedFirst)
{
    // These rooms, Q000 onwards, get no timetable rows, yet each one counts as a preview.
    for (int i = 0; i < timetableprints::kManyPreviews; ++i)
        row("Phonghoc", {{"MaPH", QStringLiteral("Q%1").arg(i, 3, 10, QLatin1Char('0'))}, {"Tenphong", QStringLiteral("Phòng Q%1").arg(i)},
                         {"MaNP", "NP2"}});
    w->ChonTab(4);
    gKeyNP = QStringLiteral("NP2");
    // The No is for the program's own question about many windows; the week chooser is answered
    // separately by answer().
    answers = {false};
    answer(10, 11);
    EXPECT_EQ(w->ChonMenu(QStringLiteral("mnuBC_TKBPH")), Dispatch::Ran);
    ASSERT_EQ(messages.size(), 1);
    // The 2 are rooms of NP2 that exist besides the ones added here, Phòng 101 among them.
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Sẽ mở %1 cửa sổ xem trước").arg(timetableprints::kManyPreviews + 2)))
        << messages.first().toStdString();
    EXPECT_TRUE(captions.isEmpty());

    answers = {true};
    answer(10, 11);
    EXPECT_EQ(w->ChonMenu(QStringLiteral("mnuBC_TKBPH")), Dispatch::Ran);
    EXPECT_EQ(captions.size(), timetableprints::kManyPreviews + 2);
    EXPECT_TRUE(captions.contains(QStringLiteral("TKB Phòng 101")));
}

TEST_P(TimetableKeys, StudentsOfTheChosenClassesAndTheirLevel)
{
    gKeyLSH = QStringLiteral("C12");
    w->bmTreeLSH->setSelectedNode(w->bmTreeLSH->FindKey(gKeyLSH));
    // Only Toán 2 meets in week 11, so this enrolment is what brings the student into that week's
    // timetable.
    row("Dangkyhoc", {{"MaSV", "C12ABC01_001"}, {"MaLHP", "121KTO010102"}});
    answer(11, 11);
    EXPECT_EQ(w->ChonMenu(QStringLiteral("mnuBC_TKBSV")), Dispatch::Ran);
    ASSERT_EQ(captions, QStringList{QStringLiteral("Thời khóa biểu sinh viên")});
    EXPECT_EQ(gMaNDBaocao, QStringLiteral("BC_TKBTSV"));
    // Enrolled in Toán 1 (weeks 10 and 12) and asked for Toán 2 (week 11).
    EXPECT_EQ(static_cast<WeeklyTimetableReport &>(*reports.first()).blockCodes(), QStringList{QStringLiteral("C12ABC01_001")});
}

CAD_DB_TEST(TimetableKeys);

} // namespace timetable_keys_test
