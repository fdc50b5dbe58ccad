// Messages, waiting notice, progress display, window management, shadow and
// fade effects, the window registry and the file routines.
#include "MessageBoxes.h"
#include "fillbar/Fillbar.h"
#include "fillbar/StatusBar.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/MainHost.h"
#include "shared/Paths.h"
#include "shared/WindowManagement.h"
#include "shared/frmDropShadow.h"
#include "shared/frmWaiting.h"
#include "shared/modFiles.h"
#include "shared/modFillbar.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"
#include "shared/modSysDate.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <tuple>

namespace {

// With no Boxes object in place there is nobody to answer, so uniMsg has to return by itself. It
// gives the answer that changes least: Cancel where there is such a button, otherwise Abort or No,
// and OK only where that is the sole button. Icon bits in the flags make no difference.
TEST(Messages, NobodyToAnswerGivesTheSafeAnswer)
{
    const std::pair<int, int> cases[] = {
        {controls::MsgOK, controls::AnsOK},
        {controls::MsgOKCancel, controls::AnsCancel},
        {controls::MsgAbortRetryIgnore, controls::AnsAbort},
        {controls::MsgYesNoCancel | controls::MsgIconQuestion, controls::AnsCancel},
        {controls::MsgYesNoButtons | controls::MsgIconQuestion, controls::AnsNo},
        {controls::MsgRetryCancel, controls::AnsCancel},
    };
    for (const auto &[flags, answer] : cases)
        EXPECT_EQ(controls::uniMsg(QStringLiteral("Xóa?"), QString(), flags), answer) << flags;
    EXPECT_FALSE(modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa lớp không?")));
}

TEST(Messages, BoxesCarryTitleIconAndButtons)
{
    // While it lives, boxes stands in for the user: each message is recorded in seen and gets the
    // current value of answer, which therefore has to be set before the call.
    Boxes boxes;
    gTieude = QStringLiteral("Cadmostel 2.2");
    modMessage::MsgWarning(QStringLiteral("Chưa chọn tiêu chuẩn để sắp xếp."));
    modMessage::MsgInfo(QStringLiteral("Lưu xong"));
    modMessage::MsgCritical(QStringLiteral("Không thể kết nối"));
    boxes.answer = controls::AnsYes;
    EXPECT_TRUE(modMessage::MsgYesNo(QStringLiteral("Bạn muốn lưu dữ liệu hiện tại không?")));
    boxes.answer = controls::AnsNo;
    EXPECT_FALSE(modMessage::MsgYesNo(QStringLiteral("Xóa?")));
    // ASSERT rather than EXPECT, as the lines below index into the list.
    ASSERT_EQ(boxes.seen.size(), 5);
    EXPECT_EQ(boxes.seen[0].flags, 48);
    EXPECT_EQ(boxes.seen[1].flags, 64);
    EXPECT_EQ(boxes.seen[2].flags, 16);
    EXPECT_EQ(boxes.seen[3].flags, 36);
    EXPECT_EQ(boxes.seen[0].title, QStringLiteral("Cadmostel 2.2"));
    EXPECT_EQ(boxes.seen[1].text, QStringLiteral("Lưu xong"));

    // The box the user sees: Vietnamese buttons, the icon of the flags.
    std::unique_ptr<QMessageBox> box(controls::buildMessageBox(QStringLiteral("Xóa?"), gTieude, 36));
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    ASSERT_EQ(box->buttons().size(), 2);
    EXPECT_EQ(box->button(QMessageBox::Yes)->text(), QStringLiteral("Có"));
    EXPECT_EQ(box->button(QMessageBox::No)->text(), QStringLiteral("Không"));
}

// A main window with the status-bar controls, registered for the test's length.
struct MainWindow {
    QMainWindow w;
    // setCentralWidget hands the area over to w, which deletes it, so there is no delete for this
    // pointer.
    QMdiArea *mdi = new QMdiArea;
    MainWindow()
    {
        w.setObjectName(QStringLiteral("frmMain"));
        w.setCentralWidget(mdi);
        fillbar::installStatusBar(w.statusBar());
        mainhost::setMainWindow(&w, mdi);
        w.resize(900, 600);
        // Needed for the visibility checks: a child widget such as the progress bar reports
        // isVisible() only while its window is shown.
        w.show();
    }
    // The body of a destructor runs before the members go, so mainhost lets go of its pointers
    // while the window and its controls still exist. Left in place, they would dangle in the next
    // test.
    ~MainWindow()
    {
        mainhost::setMainWindow(nullptr, nullptr);
        mainhost::setStatusBar(nullptr, nullptr);
    }
};

TEST(Progress, ShowStepHideDriveTheStatusBar)
{
    MainWindow main;
    auto *bar = dynamic_cast<Fillbar *>(mainhost::progressBar());
    QLabel *status = mainhost::boxStatus();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->CaptionStyle(), Fillbar::eCap_PercentOnly);
    EXPECT_EQ(bar->FillColor(), QColor(0x42, 0x75, 0xC6));

    // A count of 0 shows nothing, but steps still count and Hide still clears.
    modFillbar::ShowProgress(0, QStringLiteral(" Đang nạp dữ liệu . . ."));
    EXPECT_FALSE(modFillbar::isShowing());
    EXPECT_FALSE(modMessage::isWaitingShown());
    EXPECT_TRUE(status->text().isEmpty());
    // With a count of 0 the bar is not shown, yet its value still moves, so callers need no
    // special case for an empty list.
    modFillbar::StepProgress(1);
    EXPECT_EQ(bar->Value(), 1);
    modFillbar::HideProgress();
    EXPECT_EQ(bar->Value(), 0);
    EXPECT_FALSE(bar->isVisible());

    // Counts beyond 16 bits.
    modFillbar::ShowProgress(100000, QStringLiteral(" Đang nạp dữ liệu . . ."));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->Max(), 100000);
    EXPECT_EQ(status->text(), QStringLiteral(" Đang nạp dữ liệu . . ."));
    EXPECT_TRUE(modMessage::isWaitingShown());
    EXPECT_EQ(main.w.cursor().shape(), Qt::WaitCursor);
    // Sets the value directly to reach 50000 quickly. The one real step after it makes 50001 of
    // 100000, which is drawn as 50%.
    for (int i = 0; i < 50000; ++i)
        bar->setValue(bar->Value() + 1); // as StepProgress does, without the yield
    modFillbar::StepProgress(1);
    EXPECT_EQ(bar->Value(), 50001);
    EXPECT_EQ(bar->drawnText(), QStringLiteral("50%"));
    // Value is not held to Max: 50001 + 200000 gives 250001, and only the drawn percentage stops
    // at 100.
    modFillbar::StepProgress(200000);
    EXPECT_EQ(bar->drawnText(), QStringLiteral("100%")) << "more steps than the count stay full";
    EXPECT_EQ(bar->Value(), 250001);
    // 250001 plus the largest qint32 would overflow, so the addition has to stop at the limit
    // instead of wrapping to a negative value.
    modFillbar::StepProgress(std::numeric_limits<qint32>::max());
    EXPECT_EQ(bar->Value(), std::numeric_limits<qint32>::max()) << "the sum stops at the limit";
    {
        Boxes boxes;
        modMessage::MsgWarning(QStringLiteral("giữa chừng"));
        EXPECT_EQ(main.w.cursor().shape(), Qt::WaitCursor) << "a box leaves the display as it is";
        EXPECT_TRUE(bar->isVisible());
    }
    modFillbar::HideProgress();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->Max(), 100000) << "Max stays at the last count";
    EXPECT_TRUE(status->text().isEmpty());
    EXPECT_FALSE(modMessage::isWaitingShown());
    EXPECT_NE(main.w.cursor().shape(), Qt::WaitCursor);

    // The scoped form hides the display when the loop fails.
    try {
        // Unwinding destroys p before the handler is entered, and its destructor does the hiding,
        // so the checks below already see a cleared display.
        modFillbar::Progress p(10, QStringLiteral(" Đang lưu . . ."));
        p.step();
        throw std::runtime_error("failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_FALSE(modFillbar::isShowing());
    EXPECT_FALSE(bar->isVisible());
}

// The notice as plain labels on its colour draw it: what its kept pictures
// of its texts must show.
QImage plainWaiting(const QString &dots)
{
    // The notice is compared with this picture pixel by pixel, so size, colours, font and label
    // positions have to be changed in both places together. grab() draws the widget without
    // showing it, and the labels are freed with w as its children.
    QWidget w;
    w.setFixedSize(190, 56);
    w.setAutoFillBackground(true);
    QPalette pal = w.palette();
    pal.setColor(QPalette::Window, QColor(0xCD, 0xE0, 0xF9));
    pal.setColor(QPalette::WindowText, Qt::black);
    w.setPalette(pal);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(9);
    for (const auto &[text, x, width] : {std::tuple{QStringLiteral("Xin vui lòng đợi"), 40, 100}, std::tuple{dots, 128, 60}}) {
        auto *l = new QLabel(text, &w);
        l->setFont(f);
        l->setGeometry(x, 18, width, 20);
    }
    return w.grab().toImage();
}

TEST(Waiting, DotsGrowAndStartAgain)
{
    // tick() is called by hand, so the test waits for no timer. The notice starts with three dots
    // and no trailing blank, whereas three dots reached by ticking end in one; the texts are
    // compared exactly.
    frmWaiting w;
    EXPECT_EQ(w.size(), QSize(190, 56));
    EXPECT_EQ(w.dots(), QStringLiteral(". . ."));
    EXPECT_EQ(w.grab().toImage(), plainWaiting(w.dots()));
    // The first tick clears the dots, the next three add one each, and the fifth clears them
    // again: a cycle of four.
    const QStringList expected = {QString(), QStringLiteral(". "), QStringLiteral(". . "),
                                  QStringLiteral(". . . "), QString(), QStringLiteral(". ")};
    for (const QString &e : expected) {
        w.tick();
        EXPECT_EQ(w.dots(), e);
        // Drawn again from its kept pictures, as the plain labels draw it.
        EXPECT_EQ(w.grab().toImage(), plainWaiting(e)) << e.toStdString();
    }
    // Shown twice, hidden once.
    modMessage::ShowWaiting();
    // Shows are not counted, so a single HideWaiting ends both.
    modMessage::ShowWaiting();
    EXPECT_TRUE(modMessage::isWaitingShown());
    modMessage::HideWaiting();
    EXPECT_FALSE(modMessage::isWaitingShown());
}

// A window that can refuse to close. Its object name is what the unload routines look it up by.
class Child : public QWidget {
public:
    explicit Child(const QString &name, bool refuse = false) : m_refuse(refuse) { setObjectName(name); }

protected:
    void closeEvent(QCloseEvent *e) override
    {
        // A close event arrives accepted, so doing nothing lets the window close; ignoring it
        // keeps the window open and undeleted.
        if (m_refuse)
            e->ignore();
    }

private:
    bool m_refuse;
};

TEST(Windows, ShowMDIFormPlacesChildrenAndUnloadsByName)
{
    MainWindow main;
    // The MDI area takes over the window, and the QPointer turns null when it is deleted, which is
    // how this test sees that a window is gone.
    QPointer<QWidget> first = new Child(QStringLiteral("frmDS"));
    modHethong::ShowMDIForm(first, QStringLiteral("Danh sách"), QString());
    ASSERT_TRUE(first);
    // The area wraps each form in a QMdiSubWindow, so position and size are read from that wrapper
    // and not from the form.
    auto *sub = qobject_cast<QMdiSubWindow *>(first->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(sub->size(), main.mdi->viewport()->size());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Danh sách"));

    // A second window of the same name replaces the first, not itself.
    QPointer<QWidget> second = new Child(QStringLiteral("frmDS"));
    // The third argument names the windows to unload first. Here it is also the name of the new
    // window, which must not be caught by its own unloading.
    modHethong::ShowMDIForm(second, QStringLiteral("Danh sách"), QStringLiteral("frmDS"));
    // Deletion by deleteLater is only a posted event, and no event loop runs between these lines.
    // Without this call the QPointer would still be set although the window was closed.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isVisible());

    QPointer<QWidget> a = new Child(QStringLiteral("frmX"));
    QPointer<QWidget> b = new Child(QStringLiteral("frmX"));
    QPointer<QWidget> stubborn = new Child(QStringLiteral("frmX"), true);
    // The order of showing, not of creation, decides which window is first of its name, so the one
    // that refuses is shown before the others.
    modHethong::ShowMDIForm(stubborn, QStringLiteral("X"));
    modHethong::ShowMDIForm(a, QStringLiteral("X"));
    modHethong::ShowMDIForm(b, QStringLiteral("X"));
    modHethong::UnloadFormByName(QStringLiteral("nobody"));
    // UnloadFormByName tries only the first match and stops there even when it refuses, so a
    // survives. UnloadFormsByName below goes through all of them, passing over a refusal.
    modHethong::UnloadFormByName(QStringLiteral("frmX"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(stubborn) << "the first of that name refused";
    EXPECT_TRUE(a);
    modHethong::UnloadFormsByName(QStringLiteral("frmX"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_TRUE(stubborn) << "one that refuses is passed over";
    // Closing would be refused again, while delete does not go through closeEvent.
    delete stubborn.data();
}

TEST(Windows, UnloadAllClosesWindowsThatCastAShadow)
{
    // Closing such a window deletes its strips, which are top-level windows too.
    QPointer<QWidget> w = new QWidget;
    // Makes closing the window delete it, which the QPointer then shows.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->resize(200, 100);
    w->show();
    // The last argument asks for the shadow, which comes as two strips that are children of the
    // window.
    modHethong::CenterForm(w, false, true);
    ASSERT_EQ(w->findChildren<frmDropShadow *>().size(), 2);
    // A list of top-level windows taken beforehand would hold the strips as well, and they die
    // with their owner. Each entry must therefore still be alive when its turn comes.
    modGlobal::UnloadAll(false);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
}

TEST(Windows, CenterShadowEnableAndMax3)
{
    QWidget dlg;
    dlg.resize(200, 100);
    modHethong::CenterForm(&dlg, true, false);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Centred on the whole screen, not on the area left free by panels. On a screen of 1920 x 1080
    // at the origin this gives (860, 490).
    EXPECT_EQ(dlg.pos(), QPoint(screen.x() + (screen.width() - 200) / 2, screen.y() + (screen.height() - 100) / 2));
    EXPECT_TRUE(dlg.findChildren<frmDropShadow *>().isEmpty());

    QWidget big;
    // The window is 400 wider than the screen, so centring puts its left edge 200 before the
    // screen's. The position is not pulled back to the edge.
    big.resize(screen.width() + 400, 50);
    modHethong::CenterForm(&big, true, false);
    EXPECT_LT(big.x(), screen.x());

    dlg.show();
    modHethong::CenterForm(&dlg, true, true);
    const auto strips = dlg.findChildren<frmDropShadow *>();
    // The strips are told apart by their order among the children: type 0, at the right side,
    // comes first and type 1, along the bottom, second.
    ASSERT_EQ(strips.size(), 2);
    EXPECT_EQ(strips[0]->ShadowSize(), 6);
    EXPECT_EQ(strips[0]->ShadowType(), 0);
    EXPECT_EQ(strips[1]->ShadowType(), 1);

    // Strips follow their owner: a move only moves them, a resize redraws them.
    frmDropShadow *bottom = strips[1];
    // Kept to show that moving the owner does not redraw the strip. Only its position may change,
    // as its picture depends on the owner's size.
    const QImage before = bottom->picture();
    dlg.move(dlg.pos() + QPoint(10, 10));
    QApplication::processEvents();
    EXPECT_EQ(bottom->picture(), before);
    // QRect::bottom() is the last line inside the rectangle, so one more is the first line below
    // the frame.
    EXPECT_EQ(bottom->geometry().top(), dlg.frameGeometry().bottom() + 1);
    dlg.resize(300, 100);
    QApplication::processEvents();
    EXPECT_EQ(bottom->picture().width(), dlg.frameGeometry().width());

    // Covers a tie for the largest and the largest in last and in first place.
    EXPECT_EQ(modHethong::Max3(5, 5, 3), 5);
    EXPECT_EQ(modHethong::Max3(7, 2, 9), 9);
    EXPECT_EQ(modHethong::Max3(9, 2, 7), 9);

    QWidget form;
    auto *cmdLuu = new QPushButton(&form);
    cmdLuu->setObjectName(QStringLiteral("cmdLuu"));
    // The frame holds both a grid and a text box. In Qt a disabled parent disables its children
    // too, so switching off the frame would take the grid with it; the controls have to be
    // switched one by one.
    auto *frame = new QWidget(&form);
    frame->setObjectName(QStringLiteral("fraTop"));
    auto *grid = new QWidget(frame);
    grid->setObjectName(QStringLiteral("Grid"));
    auto *txt = new QLineEdit(frame);
    txt->setObjectName(QStringLiteral("txtTen"));
    auto *fra = new QWidget(&form);
    fra->setObjectName(QStringLiteral("Frame1"));
    modGlobal::SetFormEnabled(&form, false);
    EXPECT_FALSE(cmdLuu->isEnabled());
    EXPECT_FALSE(txt->isEnabled());
    EXPECT_TRUE(grid->isEnabled()) << "grids keep their state, and so do the containers that hold them";
    EXPECT_TRUE(fra->isEnabled());
    modGlobal::SetFormEnabled(&form, true);
    EXPECT_TRUE(cmdLuu->isEnabled());
    EXPECT_TRUE(txt->isEnabled());
}

TEST(Effects, ShadowPicturesFadeAsDrawn)
{
    // Bottom strip of an owner 100 wide, shadow 6, no offset: 100 x 6, the
    // ends fading in and out over 6 columns.
    const QImage bottom = frmDropShadow::buildPicture(1, 100, 6);
    ASSERT_EQ(bottom.size(), QSize(100, 6));
    // Column k of the left end has k * 255 / 6 in whole numbers, so k = 1 gives 42. The right end
    // counts down the same way from 255.
    const int left[6] = {0, 42, 85, 127, 170, 212};
    const int right[6] = {255, 212, 170, 127, 85, 42};
    for (int k = 0; k < 6; ++k) {
        // The top line (j = 5 from the bottom) has (c * 5) / 6.
        EXPECT_EQ(qAlpha(bottom.pixel(k, 0)), left[k] * 5 / 6) << k;
        // The last 6 of 100 columns start at 94. There the alpha is 255 * 5 / 6 = 212, the same as
        // in the middle of the strip.
        EXPECT_EQ(qAlpha(bottom.pixel(94 + k, 0)), right[k] * 5 / 6) << k;
        EXPECT_EQ(qAlpha(bottom.pixel(k, 5)), 0) << "the bottom line is clear";
    }
    EXPECT_EQ(qAlpha(bottom.pixel(50, 0)), 255 * 5 / 6);

    // Right strip of an owner 80 high: 6 x 74, the top 6 lines fading in.
    frmDropShadow strip;
    // Size and type have to be set before drawFor, which uses them for both the picture and the
    // place.
    strip.setShadowSize(6);
    strip.setShadowType(0);
    strip.drawFor(QRect(100, 100, 50, 80), true);
    EXPECT_EQ(strip.picture().size(), QSize(6, 74));
    // The strip starts right of the owner, at 100 + 50, and one shadow size below its top, at 100
    // + 6. That leaves 80 - 6 = 74 lines.
    EXPECT_EQ(strip.geometry().topLeft(), QPoint(150, 106));
    EXPECT_EQ(qAlpha(strip.picture().pixel(0, 0)), 42);  // ((1*255)/6 * 6) / 6
    // Below the first 6 lines only the distance from the owner counts: 6/6 of 255 in column 0 down
    // to 1/6, which is 42, in column 5. The bottom strip starts one step lighter, at 5/6, and ends
    // at 0.
    EXPECT_EQ(qAlpha(strip.picture().pixel(0, 10)), 255);
    EXPECT_EQ(qAlpha(strip.picture().pixel(5, 10)), 42);
    // An owner smaller than the shadow gets no picture but is still placed.
    strip.drawFor(QRect(0, 0, 3, 4), true);
    EXPECT_TRUE(strip.picture().isNull());
}

TEST(Effects, FadeStepsAndRefusals)
{
    // A fade deletes itself when it is done, so it must be made with new and not be owned
    // elsewhere.
    auto *fade = new fFadeRect;
    EXPECT_EQ(fade->FadeStepSize(), 15);
    // A refused step size leaves the old one in force.
    EXPECT_THROW(fade->setFadeStepSize(0), std::invalid_argument);
    EXPECT_EQ(fade->FadeStepSize(), 15);
    // A step of 255 takes the alpha from full to 0 in a single tick. The window still exists then;
    // the tick after that removes it.
    fade->setFadeStepSize(255);
    // Forcing shows the fade whatever the desktop's effect settings are, so the test does not
    // depend on the machine.
    fade->setForceFade(true);
    QPixmap source(40, 20);
    source.fill(Qt::red);
    QPointer<fFadeRect> alive(fade);
    fade->FadeRect(0, 0, 10, 10, 40, 20, source);
    EXPECT_TRUE(fade->isVisible());
    fade->tick();
    EXPECT_EQ(fade->alpha(), 0) << "invisible at the first tick";
    fade->tick();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive) << "gone at the second";

    // Without forcing and without the desktop's fade effect nothing shows.
    QApplication::setEffectEnabled(Qt::UI_FadeMenu, false);
    QApplication::setEffectEnabled(Qt::UI_FadeTooltip, false);
    auto *quiet = new fFadeRect;
    QPointer<fFadeRect> q(quiet);
    // A fade that is not shown still deletes itself, so the caller has nothing to clean up in
    // either case.
    quiet->FadeRect(0, 0, 0, 0, 10, 10, source);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(q);

    // Step 15 lives 18 ticks.
    auto *slow = new fFadeRect;
    slow->setForceFade(true);
    QPointer<fFadeRect> s(slow);
    // 255 / 15 = 17 ticks bring the alpha to 0 and one more removes the window, which makes 18.
    slow->FadeRect(0, 0, 0, 0, 10, 10, source);
    int ticks = 0;
    // slow dangles once the window is deleted, so the loop tests the QPointer before each tick and
    // has the deletion carried out within the same round. The bound of 100 ends the loop if the
    // fade never finishes.
    while (s && ticks < 100) {
        slow->tick();
        ++ticks;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(ticks, 18);
}

TEST(Registry, FormsAreBuiltByNameWithTheirArguments)
{
    // Registers a name, the arguments that have to be given and the function that builds the form.
    // The builder sets only the title, so the object name and the delete-on-close flag checked
    // below come from create().
    forms::registerForm(QStringLiteral("frmTestRegistry"), {QStringLiteral("MaSV")}, [](const forms::Args &a) {
        auto *w = new QWidget;
        w->setWindowTitle(a.value(QStringLiteral("MaSV")));
        return w;
    });
    EXPECT_TRUE(forms::isRegistered(QStringLiteral("frmTestRegistry")));
    EXPECT_TRUE(forms::names().contains(QStringLiteral("frmTestRegistry")));
    EXPECT_EQ(forms::requiredArgs(QStringLiteral("frmTestRegistry")), QStringList{QStringLiteral("MaSV")});
    // The required MaSV is missing here. That raises the same error type as a name nobody
    // registered.
    EXPECT_THROW(forms::create(QStringLiteral("frmTestRegistry")), forms::FormError);
    EXPECT_THROW(forms::create(QStringLiteral("frmNobody")), forms::FormError);
    // The form is never closed in this test, so delete-on-close does not act and the unique_ptr
    // remains its only owner.
    std::unique_ptr<QWidget> w(forms::create(QStringLiteral("frmTestRegistry"), {{QStringLiteral("MaSV"), QStringLiteral("C12ABC01_001")}}));
    EXPECT_EQ(w->objectName(), QStringLiteral("frmTestRegistry"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("C12ABC01_001"));
    EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
}

// Answers the next file dialog once it is up: reads what it says (title,
// labels, buttons, column heads) into `texts`, then takes `name`.
void answerFileDialog(QStringList &texts, const QString &name)
{
    // A modal dialog blocks its caller in an event loop of its own, so this has to be set up
    // before the dialog is opened. The timer then fires inside that loop until a file dialog is
    // the active modal window. texts is held by reference and must outlive the dialog.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &texts, name] {
        auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        // The timer is in the middle of calling this function, which is stored with the
        // connection, so it must not be deleted on the spot. Stopping it keeps further ticks away
        // until the deletion is carried out.
        poll->deleteLater();
        poll->stop();
        texts = QStringList{dlg->windowTitle()};
        // These are object names inside Qt's own dialog. A native dialog of the desktop has no
        // such children, and the lookups would give null.
        for (const char *label : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
            texts << dlg->findChild<QLabel *>(QLatin1String(label))->text();
        for (const QAbstractButton *b : dlg->findChild<QDialogButtonBox *>()->buttons())
            texts << b->text();
        const QAbstractItemModel *files = dlg->findChild<QTreeView *>(QStringLiteral("treeView"))->model();
        for (int c = 0; c < files->columnCount(); ++c)
            texts << files->headerData(c, Qt::Horizontal).toString();
        // Typed into the name box, as a user does (whose typing drops the
        // file the dialog chose, once its folder is read).
        dlg->findChild<QAbstractItemView *>(QStringLiteral("listView"))->selectionModel()->clear();
        dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(name);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dlg, "accept");
    });
    poll->start(20);
}

// Every file dialog is Qt's own with the program's words (Qt has none in
// Vietnamese); the save dialog proposes the name last chosen and asks the
// program's question before a file that exists is replaced, No keeping it.
TEST(Files, DialogsSpeakVietnameseAndAskBeforeReplacing)
{
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("old.pdf"));
    {
        // The inner block closes the file, so its content is on disk before a dialog looks at it.
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    const QStringList heads{QStringLiteral("Tên"), QStringLiteral("Kích thước"), QStringLiteral("Kiểu"), QStringLiteral("Ngày sửa")};
    // Has to follow the order in which answerFileDialog collects: title, three labels, buttons,
    // column heads.
    const QStringList saveTexts = QStringList{QStringLiteral("Xuất báo cáo"), QStringLiteral("Tìm trong:"), QStringLiteral("Tên tệp tin:"),
                                              QStringLiteral("Kiểu tệp tin:"), QStringLiteral("Lưu"), QStringLiteral("Hủy bỏ")}
                                  + heads;
    Boxes boxes;
    QStringList texts;
    // Answering No to an existing name gives an empty result and Yes gives the name. A new name is
    // taken without a question, so its answer goes unused. The last row also sets the name the
    // next dialog proposes, so the order matters.
    const struct {
        QString name;
        int answer;
        QString chosen;
        QStringList asked;
    } saves[] = {
        {old, controls::AnsNo, QString(), {modFiles::OverwriteQuestion()}},
        {old, controls::AnsYes, old, {modFiles::OverwriteQuestion()}},
        {dir.filePath(QStringLiteral("new.pdf")), controls::AnsYes, dir.filePath(QStringLiteral("new.pdf")), {}},
    };
    for (const auto &c : saves) {
        // Boxes goes on collecting, so the texts of the round before have to go before this
        // round's are compared.
        boxes.texts.clear();
        boxes.answer = c.answer;
        answerFileDialog(texts, c.name);
        EXPECT_EQ(modFiles::ShowSaveDialog(QStringLiteral(".pdf"), nullptr, QStringLiteral("Xuất báo cáo")), c.chosen);
        EXPECT_EQ(texts, saveTexts);
        EXPECT_EQ(boxes.texts, c.asked);
    }
    // Proposed again: the last name chosen, in its folder.
    QString proposed;
    // Only looks and cancels, which makes ShowSaveDialog return an empty name. Folder and name box
    // are joined so that the proposal can be compared as a full path.
    QTimer::singleShot(50, [&proposed] {
        if (auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            proposed = QDir(dlg->directory()).filePath(dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text());
            dlg->reject();
        }
    });
    EXPECT_EQ(modFiles::ShowSaveDialog(QStringLiteral(".pdf")), QString());
    EXPECT_EQ(proposed, dir.filePath(QStringLiteral("new.pdf")));
    QFile kept(old);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old")) << "the dialog itself replaces nothing";

    // The file exists here too, but it is only opened. The texts differ from those of the save
    // dialog in the title and in the accepting button.
    answerFileDialog(texts, old);
    EXPECT_EQ(modFiles::ShowOpenDialog(nullptr, QStringLiteral("Acrobat files (*.pdf)|*.pdf"), 1, QStringLiteral("Chọn tệp tin"), dir.path()),
              old);
    EXPECT_EQ(texts, QStringList({QStringLiteral("Chọn tệp tin"), QStringLiteral("Tìm trong:"), QStringLiteral("Tên tệp tin:"),
                                  QStringLiteral("Kiểu tệp tin:"), QStringLiteral("Mở"), QStringLiteral("Hủy bỏ")})
                         + heads);
}

TEST(Files, DeleteCopyCreateAndTest)
{
    QTemporaryDir dir;
    const QString base = dir.path();
    // ASSERT_TRUE returns from this lambda alone; the test itself goes on. The file is closed when
    // the lambda ends, so the sizes read later are final.
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(base + QStringLiteral("/a.tmp"), "a");
    write(base + QStringLiteral("/b.tmp"), "bb");
    write(base + QStringLiteral("/.hidden.tmp"), "h");
    write(base + QStringLiteral("/keep.obj"), "k");
    QFile::setPermissions(base + QStringLiteral("/b.tmp"), QFileDevice::ReadOwner);
    // Only the names that match the pattern go, and a name starting with a dot is left out even
    // though it ends in .tmp. That file serves as a copy source further down.
    modFiles::XoaFiles(base + QLatin1Char('/'), QStringLiteral("*.tmp"));
    EXPECT_FALSE(QFile::exists(base + QStringLiteral("/a.tmp")));
    EXPECT_FALSE(QFile::exists(base + QStringLiteral("/b.tmp"))) << "read-only files go too";
    EXPECT_TRUE(QFile::exists(base + QStringLiteral("/.hidden.tmp")));
    EXPECT_TRUE(QFile::exists(base + QStringLiteral("/keep.obj")));

    const QString deep = base + QStringLiteral("/x/y/z");
    // Creates the missing parents x and x/y along the way.
    modFiles::TaoThumuc(deep);
    EXPECT_TRUE(QDir(deep).exists());
    // A folder is not a file: it does not count as existing here, and its size is 0 and not an
    // error.
    EXPECT_FALSE(modFiles::FileExists(deep));
    EXPECT_EQ(modFiles::GetFileSize(deep), 0);
    EXPECT_EQ(modFiles::GetFileSize(base + QStringLiteral("/keep.obj")), 1);
    EXPECT_TRUE(modFiles::CopyFileTo(base + QStringLiteral("/keep.obj"), deep + QStringLiteral("/copy.obj")));
    // The target exists from the line before and is replaced.
    EXPECT_TRUE(modFiles::CopyFileTo(base + QStringLiteral("/.hidden.tmp"), deep + QStringLiteral("/copy.obj")));
    EXPECT_EQ(modFiles::GetFileSize(deep + QStringLiteral("/copy.obj")), 1);
    EXPECT_FALSE(modFiles::CopyFileTo(base + QStringLiteral("/missing"), deep + QStringLiteral("/c2")));
    // A copy onto itself fails and leaves the file, also by another spelling of its path.
    EXPECT_FALSE(modFiles::CopyFileTo(deep + QStringLiteral("/copy.obj"), base + QStringLiteral("/x/y/../y/z/copy.obj")));
    EXPECT_EQ(modFiles::GetFileSize(deep + QStringLiteral("/copy.obj")), 1);
    EXPECT_TRUE(modFiles::CanOpenFile(deep + QStringLiteral("/copy.obj")));
    EXPECT_FALSE(modFiles::CanOpenFile(base + QStringLiteral("/missing")));
    EXPECT_FALSE(modFiles::CanOpenFile(deep));

    // A missing file of the program folder: a message, nothing started.
    Boxes boxes;
    // The folder is put back straight after the call, ahead of the ASSERT below, which could leave
    // the test early and pass the temporary folder on to later tests.
    const QString saved = paths::programFolder();
    paths::setProgramFolder(base);
    modHethong::OpenFileInAppFolder(QStringLiteral("Huongdansudung_Cadmostel.pdf"));
    paths::setProgramFolder(saved);
    ASSERT_EQ(boxes.seen.size(), 1);
    // The same flags as MsgCritical gives.
    EXPECT_EQ(boxes.seen[0].flags, 16);
    EXPECT_TRUE(boxes.seen[0].text.startsWith(QStringLiteral("Không tìm thấy tệp tin Huongdansudung_Cadmostel.pdf trong thư mục")));

    // The program's own formats; the system is left alone.
    EXPECT_TRUE(modSysDate::SetWinShortDate());
    EXPECT_TRUE(modSysDate::SetWinDecimal());
    EXPECT_TRUE(modSysDate::SetWinThousand());
    // QLocale() without arguments is the application's default locale, so this shows that the
    // grouping comma and the decimal point hold for text formatted anywhere in the program that
    // way.
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 1), QStringLiteral("1,234.5"));
}

} // namespace
