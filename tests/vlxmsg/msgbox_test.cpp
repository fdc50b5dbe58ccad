#include "Modal.h"
#include "vlxmsg/PictureBox.h"
#include "vlxmsg/clsMsg.h"

#include <gtest/gtest.h>
#include <QLabel>

using namespace vlxtest;

namespace {

struct Seen {
    QStringList captions; // of the buttons shown, left to right
    QList<int> lefts;
    QRect message;
    QString caption;
    bool icon = false;
};

// Shows a box, records what it shows and answers it with `answer`.
Seen showAndAnswer(clsMsg &msg, int buttons, int icon, int style, const QString &text,
                   std::function<void(QWidget *)> answer, bool *what = nullptr)
{
    Seen seen;
    whenModal([&](QWidget *box) {
        for (int i = 0; i < 3; ++i) {
            auto *b = box->findChild<QWidget *>(QStringLiteral("But1_%1").arg(i));
            if (b->isVisible()) {
                seen.captions << box->findChild<QLabel *>(QStringLiteral("Label1_%1").arg(i))->text();
                seen.lefts << b->x();
            }
        }
        seen.message = box->findChild<QLabel *>(QStringLiteral("Label2"))->geometry();
        seen.caption = box->findChild<QLabel *>(QStringLiteral("Label3"))->text();
        seen.icon = !box->findChild<QLabel *>(QStringLiteral("Image1"))->pixmap().isNull();
        answer(box);
    });
    const bool r = msg.What(text, MBoxButtons(buttons), IconValue(icon), MBoxStyle(style));
    if (what)
        *what = r;
    return seen;
}

QWidget *button(QWidget *box, int i)
{
    return box->findChild<QWidget *>(QStringLiteral("But1_%1").arg(i));
}

TEST(MessageBox, ButtonSetsLayoutAndEscape)
{
    struct Case {
        int set;
        QStringList captions;
        QList<int> lefts; // 51.5 and 139.5; 13.5, 95.5 and 177.5; 95.5
        bool whatOnEscape;
    };
    const Case cases[] = {
        {mbOkOnly, {"OK"}, {95}, true},
        {mbAgreeOnly, {"Agree !"}, {95}, true},
        {mbOKNoWay, {"OK", "No way !"}, {51, 139}, false},
        {mbYesNo, {"Yes", "No"}, {51, 139}, false},
        {mbYesNoCancel, {"Yes", "No", "Cancel"}, {13, 95, 177}, false},
        {mbExitNoWayCancel, {"Exit", "No way !", "Cancel"}, {13, 95, 177}, false},
        {mbSaveDontSave, {"Save", "Don't Save"}, {51, 139}, false},
        {MbEnterLeaveCancel, {"Enter", "Leave", "Cancel"}, {13, 95, 177}, false},
        {mbIAgreeDontAgree, {"Agree !", "Don't Agree !"}, {51, 139}, false},
        {14, {""}, {95}, true}, // an unknown set: one button without a caption
        {-1, {""}, {95}, true},
    };
    clsMsg msg;
    for (const Case &c : cases) {
        bool what = !c.whatOnEscape;
        const Seen s = showAndAnswer(msg, c.set, mbInfo, mbAutumn, QStringLiteral("x"),
                                     [](QWidget *box) { key(box, Qt::Key_Escape); }, &what);
        EXPECT_EQ(s.captions, c.captions) << c.set;
        EXPECT_EQ(s.lefts, c.lefts) << c.set;
        EXPECT_EQ(what, c.whatOnEscape) << c.set;
    }
}

TEST(MessageBox, AnswersByKeyAndMouse)
{
    clsMsg msg;
    // Escape answers the right-most button: Cancel of Yes/No/Cancel, No of Yes/No.
    struct Case {
        int set;
        std::function<void(QWidget *)> act;
        bool expected;
    };
    const Case cases[] = {
        {mbYesNoCancel, [](QWidget *b) { key(b, Qt::Key_Return); }, true},
        {mbYesNo, [](QWidget *b) { key(b, Qt::Key_Enter); }, true},
        {mbYesNo, [](QWidget *b) {
             key(b, Qt::Key_A); // other keys do nothing
             key(b, Qt::Key_Escape);
         }, false},
        // A right-button click answers too.
        {mbYesNo, [](QWidget *b) {
             mouse(button(b, 0), QEvent::MouseButtonPress, Qt::RightButton);
             mouse(button(b, 0), QEvent::MouseButtonRelease, Qt::RightButton);
         }, true},
        // Pressed on "Yes", released far outside it: still "Yes".
        {mbYesNo, [](QWidget *b) {
             mouse(button(b, 0), QEvent::MouseButtonPress, Qt::LeftButton);
             EXPECT_EQ(button(b, 0)->pos(), QPoint(52, 118)); // the pressed look moves it
             mouse(button(b, 0), QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(200, -50));
             EXPECT_EQ(button(b, 0)->pos(), QPoint(51, 117));
         }, true},
        {mbYesNo, [](QWidget *b) {
             mouse(button(b, 1), QEvent::MouseButtonPress, Qt::LeftButton);
             mouse(button(b, 1), QEvent::MouseButtonRelease, Qt::LeftButton);
         }, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        bool what = !c.expected;
        showAndAnswer(msg, c.set, mbQuestion, mbFlat, QStringLiteral("?"), c.act, &what);
        EXPECT_EQ(what, c.expected) << "case " << n++;
    }

    // MsgBx, Error and Warning show the buttons and return nothing.
    for (auto call : {&clsMsg::MsgBx, &clsMsg::Error, &clsMsg::Warning}) {
        bool shown = false;
        whenModal([&](QWidget *box) {
            shown = button(box, 2)->isVisible();
            key(box, Qt::Key_Escape);
        });
        (msg.*call)(QStringLiteral("m"), mbYesNoCancel, mbCritical, mbPink);
        EXPECT_TRUE(shown);
    }
}

TEST(MessageBox, MessageCaptionAndIcon)
{
    clsMsg msg;
    msg.setMyCaption(QStringLiteral("Cadmostel"));
    auto escape = [](QWidget *box) { key(box, Qt::Key_Escape); };
    Seen s = showAndAnswer(msg, mbOkOnly, mbExclamation, mbWinter, QStringLiteral("Một dòng"), escape);
    EXPECT_EQ(s.caption, QStringLiteral("Cadmostel"));
    EXPECT_TRUE(s.icon);
    EXPECT_EQ(s.message.left(), 52);
    EXPECT_EQ(s.message.width(), 207);
    EXPECT_NEAR(s.message.top() + s.message.height() / 2.0, 146 / 2.0 - 5, 0.5);

    // A long message is cut at 78 pixels and still centred 5 px above the middle.
    s = showAndAnswer(msg, mbOkOnly, mbNoIcon, mbWinter, QStringLiteral("lorem ipsum dolor ").repeated(40), escape);
    EXPECT_EQ(s.message.height(), 78);
    EXPECT_EQ(s.message.top(), 73 - 39 - 5);
    EXPECT_FALSE(s.icon); // a box without an icon shows none

    msg.setMyCaption(QString());
    s = showAndAnswer(msg, mbOkOnly, mbInfo, mbFlat, QStringLiteral("x"), escape);
    EXPECT_EQ(s.caption, QString());
}

TEST(MessageBox, ThemeColours)
{
    clsMsg msg;
    QImage strip, face, but;
    auto grabAndLeave = [&](QWidget *box) {
        strip = box->findChild<PictureBox *>(QStringLiteral("Pic1"))->surface();
        face = box->findChild<PictureBox *>(QStringLiteral("Form"))->surface();
        but = box->findChild<PictureBox *>(QStringLiteral("But1_0"))->surface();
        key(box, Qt::Key_Escape);
    };
    // mbBlue runs from dark at the top to light at the bottom of the strip.
    showAndAnswer(msg, mbOkOnly, mbInfo, mbBlue, QStringLiteral("x"), grabAndLeave);
    EXPECT_EQ(strip.pixelColor(10, 0), QColor(48, 0, 32));
    EXPECT_EQ(strip.pixelColor(10, 17), QColor(112, 112, 240));
    EXPECT_EQ(strip.pixelColor(10, 1), QColor(52, 7, 44));
    EXPECT_EQ(but.pixelColor(10, 5), strip.pixelColor(10, 5)); // buttons carry the same gradient
    EXPECT_EQ(face.pixelColor(100, 100), QColor(0x60, 0x50, 0xD0)); // 0xD05060 is B G R
    EXPECT_EQ(face.pixelColor(0, 50), QColor(0x50, 0x50, 0xD0));    // light frame
    EXPECT_EQ(face.pixelColor(1, 50), QColor(0x20, 0x20, 0x80));    // dark frame
    EXPECT_EQ(but.pixelColor(0, 0), QColor(0x50, 0x50, 0xD0));
    EXPECT_EQ(but.pixelColor(75, 17), QColor(0x20, 0x20, 0x80));

    // A theme outside the table keeps the previous window colour and draws black.
    showAndAnswer(msg, mbOkOnly, mbInfo, 10, QStringLiteral("x"), grabAndLeave);
    EXPECT_EQ(face.pixelColor(100, 100), QColor(0x60, 0x50, 0xD0));
    EXPECT_EQ(strip.pixelColor(10, 0), QColor(Qt::black));
    EXPECT_EQ(face.pixelColor(0, 50), QColor(Qt::black));
}

} // namespace
