// The grade-entry window over a section: typed marks checked and the row's
// grades shown at once, the save, and the buttons the account's rights allow.
#include "../shared/MessageBoxes.h"
#include "results/frmNhapdiem.h"

#include "shared/Globals.h"
#include "shared/ListWindow.h"
#include "shared/db/StatementCount.h"
#include "shared/controls/bmSheet.h"
#include "testkit/Guard.h"
#include "testkit/Refusal.h"
#include "testkit/SchemaTest.h"

#include <QApplication>
#include <QColor>
#include <QTest>
#include <QToolButton>

namespace gradeentry_window_test {

// The first eight characters are the class code and the last three the student's number within it;
// the rows seeded in SetUp repeat both parts.
const QString kSv = QStringLiteral("C12ABC01_001");
const QString kSection = QStringLiteral("121CDM100101");

// Seeds one student in one section with coursework marks 6 and 8 and no exam mark. The account
// gets the section itself but no right to type marks, so each test grants what it needs before it
// builds the window.
class EntryWindow : public testkit::SchemaTest {
protected:
    void SetUp() override
    {
        testkit::SchemaTest::SetUp();
        // A fatal failure in the base SetUp only returns from that method. Without this check the
        // seeding below would run on a database that was not set up.
        if (HasFatalFailure())
            return;
        // These globals outlive the test, so they are kept before being overwritten and put back
        // in TearDown.
        m_user = gMaUser;
        m_staff = gLaQuantri;
        gMaUser = QStringLiteral("thuky");
        gLaQuantri = true;
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Sinhvien (MaSV, MaL, Maso, Holot, Ten) VALUES (?, 'C12ABC01', '001', 'Lê', 'An')"), {kSv});
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Loaidiem (MaLD, Loaidiem, Viettat, TT) VALUES ('X1', 'A', 'CC', 1), ('X2', 'B', 'GK', 2)"));
        // The two coursework weights add up to 0.5. The other half of the grade belongs to the
        // exam mark, as the figures expected in the tests show.
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Congthuc1CT (MaCT1, MaLD, Trongso) VALUES ('F1', 'X1', 0.2), ('F1', 'X2', 0.3)"));
        testkit::seeded(conn(), QStringLiteral("INSERT INTO LopHP (MaLHP, MaHK, MaHP, MaKND, MaCT1, Tenlop) VALUES (?, '121', '1001', 1, 'F1', 'Lớp')"),
                                {kSection});
        testkit::seeded(conn(), QStringLiteral("INSERT INTO SinhvienLopHP (MaSV, MaLHP, TT, ThiL1) VALUES (?, ?, 1, 1)"), {kSv, kSection});
        testkit::seeded(conn(), QStringLiteral("INSERT INTO KetquaLopHP1 (MaLHP, MaSV, C01, C02) VALUES (?, ?, 6, 8)"), {kSection, kSv});
        // Access to the section is a row of its own, apart from the rights that grant() adds. With
        // this row alone the window opens and shows the marks, but they cannot be typed.
        testkit::seeded(conn(), QStringLiteral("INSERT INTO RightsLopHP (MaUser, MaLHP, Ok, Nochild, Expand) VALUES (?, ?, 1, 1, 1)"),
                                {gMaUser, kSection});
    }
    void TearDown() override
    {
        gMaUser = m_user;
        gLaQuantri = m_staff;
        testkit::SchemaTest::TearDown();
    }
    // Adds one right for the account set in SetUp. Call it before constructing the window that is
    // to have the right.
    void grant(const QString &right)
    {
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Rights (MaUser, MaND, Ok) VALUES (?, ?, 1)"), {gMaUser, right});
    }
    // The name must be the object name of an existing tool button, because the pointer found is
    // used at once. Qt also reports a button as disabled while a parent of it is disabled.
    static bool enabled(const frmNhapdiem &w, const char *name)
    {
        return w.findChild<QToolButton *>(QLatin1String(name))->isEnabled();
    }

    QString m_user;
    bool m_staff = false;
};

TEST_P(EntryWindow, TypedMarksAreCheckedComputedAndSaved)
{
    grant(QStringLiteral("QL_KQHT_NDL1_KTR"));
    grant(QStringLiteral("QL_KQHT_NDL1_THI"));
    // Declared before the window so that it is already there for a message raised while the window
    // opens, and still there when the window is destroyed.
    Boxes boxes;
    frmNhapdiem w(kSection, {1, 1});
    bmSheet *g = w.grid();
    const int c01 = g->ColIndex(QStringLiteral("C01"));
    const int ct1 = g->ColIndex(QStringLiteral("CT1"));
    const int dhp1 = g->ColIndex(QStringLiteral("DHP1"));
    // Rows and columns count from 1, so the only student is row 1.
    ASSERT_EQ(g->Rows(), 1);
    EXPECT_EQ(c01, 7);
    EXPECT_EQ(g->CellText(1, c01), QStringLiteral("6"));
    // The exam mark is typed, while DHP1 is computed from the marks and stays closed even to an
    // account with both rights.
    EXPECT_TRUE(g->CellEditable(1, ct1));
    EXPECT_FALSE(g->CellEditable(1, dhp1));
    EXPECT_FALSE(w.DaSua());

    // Setting the text from code is followed by the signal sent by hand, which together stand in
    // for a user who types a mark and leaves the cell.
    g->setCellText(1, ct1, QStringLiteral("10.5"));
    emit g->CellEdited(1, ct1);
    // Comparing the whole list also proves that the bad mark raised exactly one message. The cell
    // is emptied, so no grade is computed from 10.5.
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Điểm không hợp lệ.")});
    EXPECT_TRUE(g->CellText(1, ct1).isEmpty());
    EXPECT_TRUE(g->CellText(1, dhp1).isEmpty());

    g->setCellText(1, ct1, QStringLiteral("7"));
    emit g->CellEdited(1, ct1);
    // 6 * 0.2 + 8 * 0.3 + 7 * 0.5 = 1.2 + 2.4 + 3.5 = 7.1.
    EXPECT_EQ(g->CellText(1, dhp1), QStringLiteral("7.1"));
    EXPECT_EQ(g->CellText(1, g->ColIndex(QStringLiteral("DHPchu"))), QStringLiteral("B"));
    EXPECT_TRUE(w.DaSua());

    EXPECT_TRUE(w.SaveGrades());
    EXPECT_FALSE(w.DaSua());
    // The final grade is read from the enrolment row, not from the marks table, so this proves
    // that the save writes both. Both sides are compared as float because 7.1 has no exact binary
    // form.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT DHP FROM SinhvienLopHP WHERE MaSV = ?"), {kSv}).toFloat(), 7.1f);
}

TEST_P(EntryWindow, SavingTwiceAndRefreshingAfterASave)
{
    grant(QStringLiteral("QL_KQHT_NDL1_KTR"));
    grant(QStringLiteral("QL_KQHT_NDL1_THI"));
    Boxes boxes;
    frmNhapdiem w(kSection, {1, 1});
    bmSheet *g = w.grid();
    const int c01 = g->ColIndex(QStringLiteral("C01"));
    const int ct1 = g->ColIndex(QStringLiteral("CT1"));
    g->setCellText(1, ct1, QStringLiteral("7.0"));
    emit g->CellEdited(1, ct1);
    ASSERT_TRUE(w.SaveGrades());
    // The grid shows the mark as stored.
    EXPECT_EQ(g->CellText(1, ct1), QStringLiteral("7"));
    // The second save starts from what the first one stored. If the window still compared with the
    // marks it had loaded at opening, it would take its own save for someone else's change and
    // refuse.
    g->setCellText(1, c01, QStringLiteral("6.50"));
    emit g->CellEdited(1, c01);
    EXPECT_TRUE(w.SaveGrades());
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT C01 FROM KetquaLopHP1 WHERE MaSV = ?"), {kSv}).toFloat(), 6.5f);
    EXPECT_FALSE(w.DaSua());
    // No question was asked and no warning given; the refresh asks nothing either.
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    // The refresh asks about saving only while something is unsaved, so silence here shows that
    // the second save left nothing pending.
    w.findChild<QToolButton *>(QStringLiteral("cmdRefresh"))->click();
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(g->CellText(1, c01), QStringLiteral("6.5"));
}

TEST_P(EntryWindow, OpeningReadsTheSheetOnce)
{
    // The catalogue known first, as in a session that has read these tables.
    gradeentry::load(kSection, {1, 1});
    // The cost of one plain load is measured first and then the cost of opening the window. A
    // window that loaded its sheet twice, or sent queries of its own, would exceed the first
    // figure.
    qint64 before = db::statementsSent();
    gradeentry::load(kSection, {1, 1});
    const qint64 sheet = db::statementsSent() - before;
    before = db::statementsSent();
    frmNhapdiem w(kSection, {1, 1});
    EXPECT_EQ(db::statementsSent() - before, sheet);
    EXPECT_EQ(w.grid()->Rows(), 1);
}

TEST_P(EntryWindow, ButtonsFollowTheRights)
{
    {
        // Without any right the window still opens, but saving, deleting, pasting and typing are
        // all closed.
        const frmNhapdiem w(kSection, {1, 1});
        EXPECT_FALSE(enabled(w, "cmdSave"));
        EXPECT_FALSE(enabled(w, "cmdDel"));
        EXPECT_FALSE(enabled(w, "cmdPaste"));
        EXPECT_FALSE(w.grid()->CellEditable(1, w.grid()->ColIndex(QStringLiteral("CT1"))));
    }
    // Only the exam right is added, so the exam column opens while the coursework columns stay
    // closed. Saving needs just one of the two rights.
    grant(QStringLiteral("QL_KQHT_NDL1_THI"));
    const frmNhapdiem w(kSection, {1, 1});
    EXPECT_TRUE(enabled(w, "cmdSave"));
    // Delete clears the coursework marks too, which this account may not type.
    EXPECT_FALSE(enabled(w, "cmdDel"));
    EXPECT_FALSE(w.grid()->CellEditable(1, w.grid()->ColIndex(QStringLiteral("C01"))));
    EXPECT_TRUE(w.grid()->CellEditable(1, w.grid()->ColIndex(QStringLiteral("CT1"))));
}

TEST_P(EntryWindow, CheckCopyMismatchStopsTheSave)
{
    grant(QStringLiteral("QL_KQHT_NDL1_KTR"));
    grant(QStringLiteral("QL_KQHT_NDL1_THI"));
    // Only the first user is flagged as a keeper of check copies. The second has a copy too, which
    // the comparison must leave out.
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Users (MaUser, Doichung) VALUES ('doichung', 1), ('khac', 0)"));
    // Against the stored 6 and 8 the flagged copy agrees on C01 and differs on C02 (9). The other
    // copy differs on both, so a coloured C01 would mean that it had been used.
    testkit::seeded(conn(), QStringLiteral("INSERT INTO KetquaLopHP1DC (MaLHP, MaSV, MaUser, C01, C02) VALUES (?, ?, 'doichung', 6, 9), "
                                           "(?, ?, 'khac', 1, 1)"),
                            {kSection, kSv, kSection, kSv});
    Boxes boxes;
    boxes.answer = controls::AnsYes;
    frmNhapdiem w(kSection, {1, 1});
    bmSheet *g = w.grid();
    const int c01 = g->ColIndex(QStringLiteral("C01"));
    const int c02 = g->ColIndex(QStringLiteral("C02"));
    // No CellEdited is sent here. The mark reaches the database in the second save all the same,
    // so the save takes the marks from the cells and does not rely on the signal.
    g->setCellText(1, g->ColIndex(QStringLiteral("CT1")), QStringLiteral("7"));
    EXPECT_FALSE(w.SaveGrades());
    // The question whether to compare comes before this message, hence the last text and not the
    // whole list.
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Không khớp dữ liệu."));
    EXPECT_EQ(g->CellBackColor(1, c02), QColor(255, 128, 128));
    EXPECT_NE(g->CellBackColor(1, c01), QColor(255, 128, 128));
    // The refusal comes before anything is written, so the exam mark is still null in the
    // database.
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT CT1 FROM KetquaLopHP1 WHERE MaSV = ?"), {kSv}).isNull());

    // Declining the comparison saves.
    boxes.answer = controls::AnsNo;
    EXPECT_TRUE(w.SaveGrades());
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT CT1 FROM KetquaLopHP1 WHERE MaSV = ?"), {kSv}).toFloat(), 7.0f);
}

// A mark typed as a user types it: the editor opened by a key, then Lưu
// pressed with the editor still open, or after leaving the cell by Enter,
// Tab or a click elsewhere. After the save every row shows what is stored:
// the row the user changed and the rows around it, as a fresh load shows them.
TEST_P(EntryWindow, AfterASaveEveryRowShowsWhatIsStored)
{
    grant(QStringLiteral("QL_KQHT_NDL1_KTR"));
    grant(QStringLiteral("QL_KQHT_NDL1_THI"));
    // Three students; the middle one has 4 in the exam: 5 * 0.2 + 5 * 0.3 + 4 * 0.5 = 4.5, D.
    testkit::seeded(conn(), QStringLiteral("UPDATE KetquaLopHP1 SET C01 = 7, C02 = 7, CT1 = 6, DHP1 = 6.5, DHP = 6.5, DHPchu = 'C' WHERE MaSV = ?"),
                            {kSv});
    const QString two = QStringLiteral("C12ABC01_002"), three = QStringLiteral("C12ABC01_003");
    int tt = 2;
    for (const QString &sv : {two, three}) {
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Sinhvien (MaSV, MaL, Maso, Holot, Ten) VALUES (?, 'C12ABC01', ?, 'Trần', 'Bình')"),
                                {sv, sv.right(3)});
        testkit::seeded(conn(), QStringLiteral("INSERT INTO SinhvienLopHP (MaSV, MaLHP, TT, ThiL1) VALUES (?, ?, ?, 1)"), {sv, kSection, tt++});
    }
    // The third student has 9 throughout, so a row that wrongly took over a neighbour's figures
    // would stand out.
    testkit::seeded(conn(), QStringLiteral("INSERT INTO KetquaLopHP1 (MaLHP, MaSV, C01, C02, CT1, DHP1, DHP, DHPchu) VALUES "
                                           "(?, ?, 5, 5, 4, 4.5, 4.5, 'D'), (?, ?, 9, 9, 9, 9, 9, 'A')"),
                            {kSection, two, kSection, three});
    // The final grade is also kept with the enrolment. It has to agree with the marks table before
    // the first save.
    testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET CT1 = 4, DHP1 = 4.5, DHP = 4.5, DHPchu = 'D' WHERE MaSV = ?"), {two});

    enum Leave { EditorOpen, Enter, Tab, ClickElsewhere };
    for (const Leave leave : {EditorOpen, Enter, Tab, ClickElsewhere}) {
        SCOPED_TRACE(int(leave));
        // The previous pass stored 8, so the mark is set back to 4 before the window loads it;
        // otherwise typing 8 would change nothing.
        testkit::seeded(conn(), QStringLiteral("UPDATE KetquaLopHP1 SET CT1 = 4, DHP1 = 4.5, DHP = 4.5, DHPchu = 'D' WHERE MaSV = ?"), {two});
        Boxes boxes;
        frmNhapdiem w(kSection, {1, 1});
        w.resize(900, 300);
        w.show();
        // Keys, clicks and focus are sent as real events, which need a window that is shown and
        // active.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        bmSheet *g = w.grid();
        const int ct1 = g->ColIndex(QStringLiteral("CT1"));
        // The old letter must be on screen first, or finding C later would not prove that the row
        // was updated.
        ASSERT_EQ(g->CellText(2, g->ColIndex(QStringLiteral("DHPchu"))), QStringLiteral("D"));

        g->setFocus();
        g->setCurrentCell(2, ct1);
        // The key goes to the grid, which opens the editor with the 8 already in it. From then on
        // the editor has the focus and must be sent the keys that follow.
        QTest::keyClicks(g, QStringLiteral("8"));
        ASSERT_TRUE(g->IsEditing());
        QWidget *editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && editor != g);
        switch (leave) {
        case EditorOpen:
            break;
        case Enter:
            QTest::keyClick(editor, Qt::Key_Return);
            break;
        case Tab:
            QTest::keyClick(editor, Qt::Key_Tab);
            break;
        case ClickElsewhere:
            // Mouse events of a scroll area arrive at its viewport, so the cell's centre is mapped
            // from grid to viewport coordinates. The cell clicked is in row 1, outside the row
            // being edited.
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->viewport()->mapFrom(g, g->CellRect(1, 3).center()));
            break;
        }
        QApplication::processEvents();
        // By default a tool button takes no focus from a click, so in the EditorOpen case the
        // press alone does not close the editor. The save has to take the typed mark out of it
        // first.
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("cmdSave")), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(g->IsEditing());
        EXPECT_FALSE(w.DaSua()) << boxes.texts.join(QLatin1Char('|')).toStdString();

        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT CT1 FROM KetquaLopHP1 WHERE MaSV = ?"), {two}).toFloat(), 8.0f);
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT DHPchu FROM SinhvienLopHP WHERE MaSV = ?"), {two}).toString(), QStringLiteral("C"));
        // 5 * 0.2 + 5 * 0.3 + 8 * 0.5 = 1 + 1.5 + 4 = 6.5, which is a C in place of the former D.
        const QStringList expected{QStringLiteral("8"), QStringLiteral("6.5"), QStringLiteral("6.5"), QStringLiteral("C")};
        QStringList shown;
        for (const char *key : {"CT1", "DHP1", "DHP", "DHPchu"})
            shown << g->CellText(2, g->ColIndex(QLatin1String(key)));
        EXPECT_EQ(shown, expected);
        // Every cell of every row as a window opened now shows it.
        const frmNhapdiem fresh(kSection, {1, 1});
        ASSERT_EQ(fresh.grid()->Rows(), g->Rows());
        for (int row = 1; row <= g->Rows(); ++row)
            for (int col = 1; col <= g->Cols(); ++col)
                EXPECT_EQ(g->CellText(row, col), fresh.grid()->CellText(row, col)) << row << ", " << g->ColKey(col).toStdString();
    }
}

// A save repaints what it changes: the edited row (and the buttons and the
// notices), never the rest of the sheet, on a shown window.
TEST_P(EntryWindow, ASavePaintsOnlyTheChangedRowOfTheSheet)
{
    grant(QStringLiteral("QL_KQHT_NDL1_KTR"));
    grant(QStringLiteral("QL_KQHT_NDL1_THI"));
    // Gives eight rows, so the edited third row has neighbours on both sides. The new students
    // have no marks row, so the first save of row 3 starts from nothing stored and the second from
    // a stored 7.
    for (int n = 2; n <= 8; ++n) {
        const QString sv = QStringLiteral("C12ABC01_%1").arg(n, 3, 10, QLatin1Char('0'));
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Sinhvien (MaSV, MaL, Maso, Holot, Ten) VALUES (?, 'C12ABC01', ?, 'Trần', 'Bình')"),
                                {sv, sv.right(3)});
        testkit::seeded(conn(), QStringLiteral("INSERT INTO SinhvienLopHP (MaSV, MaLHP, TT, ThiL1) VALUES (?, ?, ?, 1)"), {sv, kSection, n});
    }
    // Sits on the viewport and keeps, for each paint event, the part that falls outside the
    // allowed strip.
    struct PaintLog : QObject {
        QRect allowed;
        QVector<QRect> outside;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint) {
                // The region is used and not its bounding rectangle: two separate strips would
                // have a bounding rectangle that covers rows nobody painted.
                const QRegion rest = static_cast<QPaintEvent *>(e)->region().subtracted(allowed);
                if (!rest.isEmpty())
                    outside << rest.boundingRect();
            }
            // False passes the event on, so the viewport still paints as usual.
            return false;
        }
    };
    Boxes boxes;
    frmNhapdiem w(kSection, {1, 1});
    w.resize(900, 400);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    bmSheet *g = w.grid();
    g->setFocus(); // where the user types the mark
    const int ct1 = g->ColIndex(QStringLiteral("CT1"));
    for (const QString &mark : {QStringLiteral("7"), QStringLiteral("8")}) { // the first save and a later one
        SCOPED_TRACE(mark.toStdString());
        g->setCellText(3, ct1, mark);
        emit g->CellEdited(3, ct1);
        // Typing the mark repaints cells too. Those paints must be over before the log is
        // attached, or they would be counted against the save.
        QTest::qWait(20);
        PaintLog log;
        const QRect cell = g->CellRect(3, ct1);
        // The strip is as wide as the viewport, because the computed grades change along with the
        // mark, but only one row high.
        log.allowed = QRect(0, g->viewport()->mapFrom(g, cell.topLeft()).y(), g->viewport()->width(), cell.height());
        ASSERT_FALSE(log.allowed.isEmpty());
        g->viewport()->installEventFilter(&log);
        ASSERT_TRUE(w.SaveGrades());
        // Qt delivers paint requests through the event loop, after SaveGrades has returned, so the
        // log must stay attached for a while.
        QTest::qWait(50);
        g->viewport()->removeEventFilter(&log);
        EXPECT_TRUE(log.outside.isEmpty()) << "painted outside the saved row: " << log.outside.size() << " times, first "
                                           << log.outside.value(0).height() << " px high";
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    }
}

// A mark left in its open cell editor is taken by whatever the user presses
// next: Tính computes with it; Nạp lại and closing ask to save it (answered
// Yes here, so it is stored) instead of dropping it with the editor.
TEST_P(EntryWindow, AMarkLeftInItsCellIsNeverDropped)
{
    grant(QStringLiteral("QL_KQHT_NDL1_KTR"));
    grant(QStringLiteral("QL_KQHT_NDL1_THI"));
    for (const QString &action : {QStringLiteral("cmdDHP"), QStringLiteral("cmdRefresh"), QStringLiteral("close")}) {
        SCOPED_TRACE(action.toStdString());
        // Clears the 8 that an earlier pass stored, so the mark and grades found afterwards can
        // only come from this pass.
        testkit::seeded(conn(), QStringLiteral("UPDATE KetquaLopHP1 SET CT1 = NULL, DHP1 = NULL, DHP = NULL, DHPchu = NULL WHERE MaSV = ?"), {kSv});
        Boxes boxes;
        boxes.answer = controls::AnsYes;
        frmNhapdiem w(kSection, {1, 1});
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        bmSheet *g = w.grid();
        const int ct1 = g->ColIndex(QStringLiteral("CT1"));
        g->setFocus();
        g->setCurrentCell(1, ct1);
        QTest::keyClicks(g, QStringLiteral("8"));
        ASSERT_TRUE(g->IsEditing());
        if (action == QLatin1String("close"))
            w.close();
        else
            QTest::mouseClick(w.findChild<QToolButton *>(action), Qt::LeftButton);
        QApplication::processEvents();
        // Computing fills in the grade but stores nothing, so the window still has unsaved changes
        // and the database checks below do not apply.
        if (action == QLatin1String("cmdDHP")) {
            // 6 * 0.2 + 8 * 0.3 + 8 * 0.5
            EXPECT_EQ(g->CellText(1, ct1), QStringLiteral("8"));
            EXPECT_EQ(g->CellText(1, g->ColIndex(QStringLiteral("DHP1"))), QStringLiteral("7.6"));
            EXPECT_TRUE(w.DaSua());
            continue;
        }
        EXPECT_TRUE(boxes.texts.contains(listwin::TestSaveQuestion())) << boxes.texts.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT CT1 FROM KetquaLopHP1 WHERE MaSV = ?"), {kSv}).toFloat(), 8.0f);
        if (action == QLatin1String("cmdRefresh")) {
            EXPECT_EQ(g->CellText(1, ct1), QStringLiteral("8"));
        }
    }
}

// Two sheets of one section loaded before either saves: A stores 9, B's
// stale 4 is refused naming the student, with the reload offered. Esc keeps
// B as it is (its 4 unsaved); Enter (Nạp lại) shows the stored 9 and nothing
// unsaved, unasked. B's stale Delete is refused the same way.
TEST_P(EntryWindow, AStaleSheetIsRefusedAndItsReloadShowsTheStoredMark)
{
    grant(QStringLiteral("QL_KQHT_NDL1_KTR"));
    grant(QStringLiteral("QL_KQHT_NDL1_THI"));
    // Sets the mark and sends the signal without opening an editor, so the tests of staleness do
    // not depend on focus.
    const auto type = [](frmNhapdiem &w, const QString &mark) {
        bmSheet *g = w.grid();
        const int ct1 = g->ColIndex(QStringLiteral("CT1"));
        g->setCellText(1, ct1, mark);
        emit g->CellEdited(1, ct1);
    };
    const auto stored = [this] { return conn().scalar(QStringLiteral("SELECT CT1 FROM KetquaLopHP1 WHERE MaSV = ?"), {kSv}).toFloat(); };
    // Both windows must load before either saves. That is what makes B's picture of the stored
    // mark out of date once A has saved.
    frmNhapdiem a(kSection, {1, 1}), b(kSection, {1, 1});
    const int ct1 = b.grid()->ColIndex(QStringLiteral("CT1"));
    {
        // Kept in its own block so that it is gone before KeyAnswers takes over the message boxes.
        Boxes boxes;
        type(a, QStringLiteral("9.0"));
        ASSERT_TRUE(a.SaveGrades()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    }
    type(b, QStringLiteral("4"));
    {
        testkit::KeyAnswers esc(Qt::Key_Escape);
        EXPECT_FALSE(b.SaveGrades());
        ASSERT_EQ(esc.texts.size(), 1);
        EXPECT_TRUE(testkit::isRefusal(esc.texts.at(0), QStringLiteral("Điểm của sinh viên 001 Lê An vừa được sửa")));
        EXPECT_EQ(b.grid()->CellText(1, ct1), QStringLiteral("4"));
        EXPECT_TRUE(b.DaSua());
        EXPECT_EQ(stored(), 9.0f);
    }
    {
        // SaveGrades returns false here as well: the reload replaced the 4, it did not store it. A
        // single box means that the loss of the 4 was not asked about again.
        testkit::KeyAnswers enter(Qt::Key_Return);
        EXPECT_FALSE(b.SaveGrades());
        EXPECT_EQ(enter.texts.size(), 1) << enter.texts.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(b.grid()->CellText(1, ct1), QStringLiteral("9"));
        EXPECT_FALSE(b.DaSua());
        EXPECT_EQ(stored(), 9.0f);
    }
    // B, stale again, deletes: refused, nothing deleted; Nạp lại shows A's 7.
    type(a, QStringLiteral("7"));
    {
        Boxes boxes;
        ASSERT_TRUE(a.SaveGrades()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    }
    testkit::KeyAnswers enter(Qt::Key_Return);
    // Enter answers two boxes in a row. The refusal is the second, and taking its offer reloads
    // the sheet, so B ends up showing the 7 that A stored.
    b.findChild<QToolButton *>(QStringLiteral("cmdDel"))->click();
    ASSERT_EQ(enter.texts.size(), 2) << enter.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(testkit::isRefusal(enter.texts.at(1), QStringLiteral("Điểm của sinh viên 001 Lê An"), QStringLiteral("Chưa xóa điểm nào.")));
    EXPECT_EQ(stored(), 7.0f);
    EXPECT_EQ(b.grid()->CellText(1, ct1), QStringLiteral("7"));
}

// Tests written with TEST_P do not run until their fixture is instantiated with parameters, so
// this line must name the fixture.
CAD_DB_TEST(EntryWindow);

} // namespace gradeentry_window_test
