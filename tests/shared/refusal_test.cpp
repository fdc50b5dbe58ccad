// The one refusal of a stale save: its words, its two buttons as a user
// presses them (Enter reloads, Esc keeps the window as it is), the question
// before a tree click replaces a list, and messages over the waiting notice.
#include "MessageBoxes.h"
#include "testkit/Refusal.h"

#include "shared/ListWindow.h"
#include "shared/RecordSave.h"
#include "shared/controls/bmSheet.h"
#include "shared/frmWaiting.h"
#include "shared/grid/GridSave.h"
#include "shared/modMessage.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(Refusal, TheBoxOffersNạpLạiByDefaultAndEscCancels)
{
    std::unique_ptr<QMessageBox> box(controls::buildMessageBox(QStringLiteral("x"), QString(), controls::MsgReloadCancel));
    ASSERT_EQ(box->buttons().size(), 2);
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
    EXPECT_EQ(box->button(QMessageBox::Yes)->text(), QStringLiteral("Nạp lại"));
    EXPECT_EQ(box->button(QMessageBox::Cancel)->text(), QStringLiteral("Hủy bỏ"));
    // Nobody to answer: the window stays as it is.
    EXPECT_EQ(controls::safeAnswer(controls::MsgReloadCancel), controls::AnsCancel);
}

TEST(Refusal, ARecordIsNamedWithWhatChangedWhereAndWhatWasNotDone)
{
    Boxes boxes;
    const recordsave::Stale changed(recordsave::Stale::Changed, QStringLiteral("BC01"), {QStringLiteral("letrai")},
                                    QStringLiteral("Lề trái"));
    EXPECT_FALSE(recordsave::refuse(changed, QStringLiteral("Lề giấy của báo cáo Danh sách lớp"), {}));
    const recordsave::Stale deleted(recordsave::Stale::Deleted, QStringLiteral("2201001"));
    EXPECT_FALSE(recordsave::refuse(deleted, QStringLiteral("Hồ sơ sinh viên 2201001 Nguyễn Văn An"), [] {},
                                    QStringLiteral("Hồ sơ chưa được xóa.")));
    ASSERT_EQ(boxes.texts.size(), 2);
    // No reload to offer: the refusal alone, with its one button.
    EXPECT_TRUE(boxes.texts.at(0).startsWith(
        QStringLiteral("Lề giấy của báo cáo Danh sách lớp (Lề trái) vừa được sửa ở máy khác hoặc cửa sổ khác sau khi bạn mở. "
                       "Thay đổi của bạn chưa được lưu.")))
        << boxes.texts.at(0).toStdString();
    EXPECT_EQ(boxes.seen.at(0).flags & 7, controls::MsgOK);
    EXPECT_TRUE(testkit::isRefusal(boxes.texts.at(1), QStringLiteral("Hồ sơ sinh viên 2201001 Nguyễn Văn An vừa bị xóa"),
                                   QStringLiteral("Hồ sơ chưa được xóa.")));
    EXPECT_EQ(boxes.seen.at(1).flags & 7, controls::MsgReloadCancel);
    EXPECT_FALSE(boxes.texts.join(QLatin1Char('|')).contains(QStringLiteral("Hồ sơ này")));
}

// A grid's refusal of rows changed elsewhere, answered by a key on the box:
// Enter reloads and the refused edits go with it, unasked; Esc leaves the
// grid and its edits as they are.
TEST(Refusal, EnterReloadsTheGridAndEscKeepsItsEdits)
{
    struct Key {
        Qt::Key key;
        bool reloads;
    };
    for (const Key k : {Key{Qt::Key_Return, true}, Key{Qt::Key_Escape, false}}) {
        SCOPED_TRACE(k.key);
        bmSheet grid;
        grid.setColSaved(grid.AddColumn(QStringLiteral("Ten"), QStringLiteral("Tên")), true);
        grid.setCellText(grid.AddRow(), 1, QStringLiteral("An"));
        grid.MarkLoaded();
        grid.setCellText(1, 1, QStringLiteral("Bình"));
        int reloads = 0;
        testkit::KeyAnswers answers(k.key);
        const gridsave::Stale stale(QStringLiteral("Hồ sơ của 2201001 Nguyễn Văn An vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ "
                                                   "khác. Dữ liệu chưa được lưu; hãy nạp lại danh sách rồi sửa lại."));
        EXPECT_EQ(listwin::ShowSaveError(&grid, stale, [&] { ++reloads; }), k.reloads);
        ASSERT_EQ(answers.texts.size(), 1);
        EXPECT_TRUE(testkit::isRefusal(answers.texts.at(0), QStringLiteral("2201001 Nguyễn Văn An"), QStringLiteral("chưa được lưu")));
        EXPECT_EQ(answers.flags.at(0) & 7, controls::MsgReloadCancel);
        EXPECT_EQ(reloads, k.reloads ? 1 : 0);
        EXPECT_EQ(grid.HasChanges(), !k.reloads);
        EXPECT_EQ(grid.CellText(1, 1), QStringLiteral("Bình"));
    }
}

// Before a tree click replaces a list with unsaved edits: Có saves, Không
// drops them, and Esc (Hủy bỏ) keeps the list and its edits.
TEST(Refusal, TheTreeClickQuestionHasACancelThatEscPresses)
{
    struct Case {
        int answer;
        bool goesOn, saves;
    };
    for (const Case c : {Case{controls::AnsYes, true, true}, Case{controls::AnsNo, true, false},
                         Case{controls::AnsCancel, false, false}}) {
        Boxes boxes;
        boxes.answer = c.answer;
        int saves = 0;
        EXPECT_EQ(listwin::TestSaveOrStay(true, [&] { return ++saves > 0; }), c.goesOn) << c.answer;
        EXPECT_EQ(saves, c.saves ? 1 : 0) << c.answer;
        ASSERT_EQ(boxes.seen.size(), 1);
        EXPECT_EQ(boxes.seen.at(0).flags & 7, controls::MsgYesNoCancel);
    }
    testkit::KeyAnswers esc(Qt::Key_Escape);
    int saves = 0;
    EXPECT_FALSE(listwin::TestSaveOrStay(true, [&] { return ++saves > 0; }));
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(listwin::TestSaveOrStay(false, [&] { return ++saves > 0; }));
    EXPECT_EQ(esc.texts.size(), 1) << "nothing unsaved, nothing asked";
}

// A message shown while the program is busy is not hidden behind the waiting
// notice: the notice steps aside while the box is open and comes back after.
TEST(Refusal, AMessageWhileBusyIsNotBehindTheWaitingNotice)
{
    modMessage::ShowWaiting();
    ASSERT_TRUE(modMessage::isWaitingShown());
    QVector<bool> noticeUp;
    const controls::MessageHandler previous = controls::setMessageHandler([&](const controls::MessageRequest &) {
        bool up = false;
        for (QWidget *w : QApplication::topLevelWidgets())
            up = up || (qobject_cast<frmWaiting *>(w) && w->isVisible());
        noticeUp << up;
        return int(controls::AnsOK);
    });
    modMessage::MsgWarning(QStringLiteral("Chưa chọn lớp."));
    modMessage::MsgReload(QStringLiteral("x"));
    controls::setMessageHandler(previous);
    EXPECT_EQ(noticeUp, QVector<bool>({false, false}));
    EXPECT_TRUE(modMessage::isWaitingShown()) << "still busy after the box";
    modMessage::HideWaiting();
}

} // namespace
