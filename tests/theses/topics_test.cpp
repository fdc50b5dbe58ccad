// The thesis topics window on both engines: the six thesis columns round
// trip (apostrophes, blanks trimmed, empties stored as Null, a supervisor
// chosen and changed), a bad decision date refused before anything is
// written, a unit heading clearing the supervisor, hidden English titles and
// unknown supervisor codes kept, pasted names turned into teacher codes.
#include "../shared/MessageBoxes.h"
#include "ThesesDb.h"

#include "mainwindow/frmMain.h"
#include "reports/Layout.h"
#include "reports/ShowReport.h"
#include "reports/frmPrev.h"
#include "reports/modRpt.h"
#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "theses/frmDetai.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include "testkit/Guard.h"

namespace theses_test {

// The tests open the window on the seeded class, change cells as a user would, save, and read
// Sinhvien back with SQL, so that what is checked is the stored row and not the grid's own copy.
class Topics : public ThesesDb {
protected:
    // Plays the user's choice in the supervisor list. The cell has to be made current first, since
    // the handler is given no row, and the handler is called directly after the item is set. An
    // empty code picks item 0, which is a unit heading and not a teacher.
    static void chooseTeacher(frmDetai &w, int row, const QString &code)
    {
        w.Grid->setCurrentCell(row, frmDetai::colGVHD);
        w.cboGV->setListIndex(code.isEmpty() ? 0 : w.cboGV->FindItem(code, bmTxCombo::bmSItemText));
        w.cboGV_Click();
    }
    QVariant field(int student, const char *column)
    {
        // A column name can't be a bound parameter, so it is put into the text; the student code
        // is bound.
        return value(QStringLiteral("SELECT %1 FROM Sinhvien WHERE MaSV = ?").arg(QLatin1String(column)), {sv(student)});
    }
};

TEST_P(Topics, RoundTripWithApostrophesNullsAndASupervisorChange)
{
    // The second student starts with these four columns filled, so the Nulls checked at the end
    // can only come from the save.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET QDDetai = 'cũ', TenDetai = 'cũ', NgayQDDetai = ?, MaGVHD = 'KT_004' WHERE MaSV = ?"),
                            {QDate(2020, 1, 1), sv(2)});
    Boxes boxes;
    {
        // The inner block destroys this window before the database is read, and the window opened
        // later has to load its rows afresh.
        frmDetai w(kClass);
        ASSERT_EQ(w.Grid->Rows(), 3);
        EXPECT_TRUE(w.Grid->Editable());
        EXPECT_EQ(w.Grid->CellText(2, frmDetai::colGVHD), QStringLiteral("Phạm Minh Dũng"));
        w.Grid->setCellText(1, frmDetai::colQDDetai, QStringLiteral("  12/QĐ-SĐH "));
        w.Grid->setCellText(1, frmDetai::colNgayQDDetai, QStringLiteral("15/10/2024"));
        // The apostrophe would end the string early if the title were pasted into an SQL text
        // unescaped.
        w.Grid->setCellText(1, frmDetai::colTenDetai, QStringLiteral("Rủi ro tín dụng tại Công ty O'Neil"));
        w.Grid->setCellText(1, frmDetai::colGhichu, QStringLiteral(" bảo vệ sớm "));
        chooseTeacher(w, 1, QStringLiteral("KT_001"));
        EXPECT_EQ(w.Grid->CellText(1, frmDetai::colGVHD), QStringLiteral("Nguyễn Văn An"));
        EXPECT_TRUE(w.DaSua());
        // Emptied cells of the second student become Null, the supervisor too.
        for (int c : {frmDetai::colQDDetai, frmDetai::colNgayQDDetai, frmDetai::colTenDetai})
            w.Grid->setCellText(2, c, QStringLiteral("  "));
        // A supervisor cell holds the name as text and the code as data, so both are emptied here.
        w.Grid->SetCell(2, frmDetai::colGVHD, QString(), QString());
        ASSERT_TRUE(w.Save());
        EXPECT_FALSE(w.DaSua());
        // A second save with nothing changed writes nothing.
        ASSERT_TRUE(w.Save());
    }
    EXPECT_EQ(m_notices->texts, (QStringList{QStringLiteral("Lưu xong"), QStringLiteral("Lưu xong")}));
    // The blanks typed around the number are gone, while those inside a text, as in the note
    // below, are kept.
    EXPECT_EQ(field(1, "QDDetai").toString(), QStringLiteral("12/QĐ-SĐH"));
    EXPECT_EQ(db::Value(field(1, "NgayQDDetai")).toDate(), QDate(2024, 10, 15));
    EXPECT_EQ(field(1, "TenDetai").toString(), QStringLiteral("Rủi ro tín dụng tại Công ty O'Neil"));
    EXPECT_EQ(field(1, "MaGVHD").toString(), QStringLiteral("KT_001"));
    EXPECT_EQ(field(1, "GhichuDetai").toString(), QStringLiteral("bảo vệ sớm"));
    // The English title was never filled in, and it is stored as Null and not as an empty string.
    EXPECT_TRUE(field(1, "TenDetaiEN").isNull());
    for (const char *c : {"QDDetai", "NgayQDDetai", "TenDetai", "MaGVHD"})
        EXPECT_TRUE(field(2, c).isNull()) << c;
    // Both saves gave the notice "Lưu xong", but only the first changed anything, so there is one
    // log row for this class.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Cuaso = 'Đề tài luận văn' AND Congviec = 'Lưu dữ liệu' "
                                   "AND Ghichu = 'Cao học QTKD 23'")),
              1);

    // Reopened, the window shows what was stored; the supervisor changes.
    frmDetai w(kClass);
    EXPECT_EQ(w.Grid->CellText(1, frmDetai::colTenDetai), QStringLiteral("Rủi ro tín dụng tại Công ty O'Neil"));
    EXPECT_EQ(w.Grid->CellText(1, frmDetai::colNgayQDDetai), QStringLiteral("15/10/2024"));
    // The text of this cell is the teacher's name; the data behind it is the code that goes to
    // MaGVHD.
    EXPECT_EQ(w.Grid->CellData(1, frmDetai::colGVHD), QStringLiteral("KT_001"));
    chooseTeacher(w, 1, QStringLiteral("KT_002"));
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(field(1, "MaGVHD").toString(), QStringLiteral("KT_002"));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
}

TEST_P(Topics, ABadDecisionDateIsRefusedWithNothingWritten)
{
    frmDetai w(kClass);
    const int before = logs();
    // A good change in row 1 goes with the bad date in row 3. If rows were written as they are
    // checked, this title would already be stored when the date is refused.
    w.Grid->setCellText(1, frmDetai::colTenDetai, QStringLiteral("Đề tài mới"));
    // Day, month and year are in the right form, but February has no 31st, so a check of the form
    // alone would let it through.
    w.Grid->setCellText(3, frmDetai::colNgayQDDetai, QStringLiteral("31/02/2024"));
    Boxes boxes;
    EXPECT_FALSE(w.Save());
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.first().startsWith(QStringLiteral("Ngày tháng không hợp lệ.")));
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("Vũ Thị Lan"))) << boxes.texts.first().toStdString();
    // The refusal names the student and also moves the grid to that student's row.
    EXPECT_EQ(w.Grid->Row(), 3);
    EXPECT_TRUE(field(1, "TenDetai").isNull());
    EXPECT_EQ(logs(), before);
}

TEST_P(Topics, AUnitHeadingClearsTheSupervisor)
{
    // The student starts with a supervisor, so the Null at the end shows that the heading cleared
    // it.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET MaGVHD = 'KT_003' WHERE MaSV = ?"), {sv(1)});
    frmDetai w(kClass);
    Boxes boxes;
    chooseTeacher(w, 1, QString()); // item 0: the faculty's heading
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Cần chọn giáo viên.")});
    // Name and code must both go: a code left behind an empty cell would be saved again.
    EXPECT_TRUE(w.Grid->CellText(1, frmDetai::colGVHD).isEmpty());
    EXPECT_TRUE(w.Grid->CellData(1, frmDetai::colGVHD).isEmpty());
    ASSERT_TRUE(w.Save());
    EXPECT_TRUE(field(1, "MaGVHD").isNull());
}

TEST_P(Topics, HiddenEnglishTitlesAndUnknownSupervisorsSurviveASave)
{
    // GONE_01 belongs to no teacher, so the window has no name to show for it.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET TenDetaiEN = 'Credit risk', MaGVHD = 'GONE_01' WHERE MaSV = ?"), {sv(1)});
    // The second pass loads what the first one saved, so a title or code lost while the column was
    // hidden would show here too.
    for (bool shown : {false, true}) {
        // Set before the window is built, because the column's visibility is checked straight
        // after.
        profile().HienTenDetaiEN = shown;
        frmDetai w(kClass);
        EXPECT_EQ(w.Grid->ColVisible(frmDetai::colTenDetaiEN), shown);
        // The cell looks empty although the student has a code. Unlike a cell cleared through a
        // heading, it must not be saved as Null.
        EXPECT_TRUE(w.Grid->CellText(1, frmDetai::colGVHD).isEmpty());
        ASSERT_TRUE(w.Save());
        EXPECT_EQ(field(1, "TenDetaiEN").toString(), QStringLiteral("Credit risk"));
        EXPECT_EQ(field(1, "MaGVHD").toString(), QStringLiteral("GONE_01"));
    }
}

TEST_P(Topics, PastedNamesBecomeCodesAndUnknownNamesAreRefused)
{
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET MaGVHD = 'KT_004' WHERE MaSV = ?"), {sv(2)});
    frmDetai w(kClass);
    // The paste starts at the current cell and goes down one row for each line: a name in small
    // letters for row 1, an unknown name for row 2, a teacher code for row 3.
    w.Grid->setCurrentCell(1, frmDetai::colGVHD);
    controls::setClipboardText(QStringLiteral("trần thị bình\r\nAi Đó\r\nKT_003\r\n"));
    Boxes boxes;
    w.cmdPaste_Click();
    // One message for the one unknown name; the lines before and after it are still taken.
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("Ai Đó"))) << boxes.texts.first().toStdString();
    EXPECT_EQ(w.Grid->CellData(1, frmDetai::colGVHD), QStringLiteral("KT_002"));
    // The cell shows the name as the teacher's record spells it, not as it was pasted.
    EXPECT_EQ(w.Grid->CellText(1, frmDetai::colGVHD), QStringLiteral("Trần Thị Bình"));
    // The refused cell keeps what it held.
    EXPECT_EQ(w.Grid->CellData(2, frmDetai::colGVHD), QStringLiteral("KT_004"));
    EXPECT_EQ(w.Grid->CellText(2, frmDetai::colGVHD), QStringLiteral("Phạm Minh Dũng"));
    // A pasted code is accepted as well and is shown as the teacher's name.
    EXPECT_EQ(w.Grid->CellText(3, frmDetai::colGVHD), QStringLiteral("Lê Văn Cường"));
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(field(1, "MaGVHD").toString(), QStringLiteral("KT_002"));
    EXPECT_EQ(field(2, "MaGVHD").toString(), QStringLiteral("KT_004"));
    EXPECT_EQ(field(3, "MaGVHD").toString(), QStringLiteral("KT_003"));
}

TEST_P(Topics, WithoutTheRightTheListIsReadOnly)
{
    // The right is removed before the window is built, and the window is checked as it opens.
    testkit::seeded(conn(), QStringLiteral("DELETE FROM Rights WHERE MaND = 'QL_DETAI'"));
    frmDetai w(kClass);
    EXPECT_FALSE(w.Grid->Editable());
    EXPECT_FALSE(w.cmdSave->isEnabled());
    w.Grid->setCellText(1, frmDetai::colTenDetai, QStringLiteral("Đề tài"));
    // The cell was set by code and the save is called directly, past the disabled button, so the
    // save itself has to refuse.
    EXPECT_FALSE(w.Save());
    EXPECT_TRUE(field(1, "TenDetai").isNull());
}

CAD_DB_TEST(Topics);

// The main window's four thesis keys on a master's class: the topics and
// committees windows open as its children listing the class, and the two
// decisions print for the chosen students (the committee's for those admitted).
class ThesisMenu : public ThesesDb {
protected:
    void SetUp() override
    {
        ThesesDb::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be tested for here before a window is built on a database that may not be ready.
        if (HasFatalFailure() || IsSkipped())
            return;
        modRpt::RegisterShowRoutines();
        // The texts of each preview's pages, as the viewer laid them out.
        report::setPreviewHost([this](QWidget *preview, const QString &caption, const QString &) {
            QStringList texts;
            if (auto *p = qobject_cast<frmPrev *>(preview))
                for (const report::Page &page : p->ARV->pages())
                    for (const report::PlacedControl &c : report::placedControls(page))
                        if (c.control->type() == report::ControlType::Label)
                            texts << static_cast<const report::Label *>(c.control)->caption;
            // Both lists get one entry for each preview, even when the widget is not a frmPrev and
            // its texts stay empty. The number printed and the last report therefore belong
            // together.
            printed << caption;
            reports << texts;
            // The host owns the preview it is handed. The captions were copied out above, so
            // nothing kept points into it.
            delete preview;
        });
        w = new frmMain;
        // With its timers stopped the main window does no work of its own between the steps of a
        // test.
        for (QTimer *t : {w->Timer1, w->Timer2, w->timNetRenew})
            t->stop();
    }
    void TearDown() override
    {
        // The host holds a pointer to this fixture, so it is taken out before the fixture goes;
        // the window is deleted before the base class tears down.
        report::setPreviewHost({});
        delete w;
        ThesesDb::TearDown();
    }
    // The cells of the child window opened under a form name ("" when none is open).
    QStringList childCells(const QString &form)
    {
        // Child windows are told apart by object name. The cells come row by row, counted from 1.
        for (QMdiSubWindow *sub : w->MDITab->subWindowList())
            if (sub->widget() && sub->widget()->objectName() == form) {
                QStringList cells;
                const auto *grid = sub->widget()->findChild<bmSheet *>(QStringLiteral("Grid"));
                // A window without a grid gives an empty list, the same result as no window at
                // all.
                for (int r = 1; grid && r <= grid->Rows(); ++r)
                    for (int c = 1; c <= grid->Cols(); ++c)
                        cells << grid->CellText(r, c);
                return cells;
            }
        return {};
    }
    // The texts of the last report printed.
    QStringList lastReport() const { return reports.isEmpty() ? QStringList() : reports.last(); }

    // If anything else deletes the window first, this turns null and the delete in TearDown does
    // nothing.
    QPointer<frmMain> w;
    QStringList printed;
    QVector<QStringList> reports;
};

TEST_P(ThesisMenu, TheFourKeysOpenTheirWindowsAndReports)
{
    Boxes boxes;
    // Looks for the name anywhere inside a text, so a given name is found in a cell that holds
    // more than that.
    const auto has = [](const QStringList &texts, const char *name) {
        return std::any_of(texts.cbegin(), texts.cend(), [&](const QString &t) { return t.contains(QString::fromUtf8(name)); });
    };
    // The menu keys take no class argument; the class is set here before they run.
    gKeyLSH = kClass;
    for (const char *key : {"mnuQL_Detai", "mnuQL_Hoidong"})
        EXPECT_EQ(w->ChonMenu(QLatin1String(key)), frmMain::Dispatch::Ran) << key;
    const QStringList topics = childCells(QStringLiteral("frmDetai"));
    const QStringList committees = childCells(QStringLiteral("frmHoidong"));
    for (const char *name : {"Hoa", "Khôi", "Lan"})
        EXPECT_TRUE(has(topics, name)) << name << ": " << topics.join(QLatin1Char('|')).toStdString();
    for (const char *name : {"Hoa", "Khôi"})
        EXPECT_TRUE(has(committees, name)) << name << ": " << committees.join(QLatin1Char('|')).toStdString();

    // The chosen students, each with a topic the decisions quote; the third
    // is not admitted to the defence.
    for (int n = 1; n <= 3; ++n)
        testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET TenDetai = ? WHERE MaSV = ?"), {QStringLiteral("Đề tài số %1").arg(n), sv(n)});
    w->ChonTab(1);
    // The list is emptied first, so the decisions are printed for exactly the three students added
    // below.
    w->GridDS->ClearRows();
    for (int n = 1; n <= 3; ++n)
        w->AddChosenRow(w->GridDS, sv(n), sv(n));
    EXPECT_EQ(w->ChonMenu(QStringLiteral("mnuDS_QDDetaiLV")), frmMain::Dispatch::Ran);
    // The report must have reached the host by the time the menu call returns. Stopping here also
    // keeps lastReport from being read with nothing printed.
    ASSERT_EQ(printed.size(), 1) << boxes.texts.join(QLatin1Char('|')).toStdString();
    const QStringList decisions = lastReport();
    for (const char *topic : {"\"Đề tài số 1\"", "\"Đề tài số 2\"", "\"Đề tài số 3\""})
        EXPECT_TRUE(has(decisions, topic)) << topic;
    EXPECT_EQ(w->ChonMenu(QStringLiteral("mnuDS_QDHoidongCLV")), frmMain::Dispatch::Ran);
    // Two printed means that lastReport is now the committee decision and no longer the topic
    // decision.
    ASSERT_EQ(printed.size(), 2) << boxes.texts.join(QLatin1Char('|')).toStdString();
    const QStringList committee = lastReport();
    for (const char *topic : {"\"Đề tài số 1\"", "\"Đề tài số 2\""})
        EXPECT_TRUE(has(committee, topic)) << topic;
    // The third student was chosen like the others but is left out, and the check below shows that
    // this happens without a message.
    EXPECT_FALSE(has(committee, "\"Đề tài số 3\""));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
}

CAD_DB_TEST(ThesisMenu);

} // namespace theses_test
