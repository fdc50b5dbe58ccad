/*
 * Drives the input dialog of clsMsg through its child widgets and checks the answer it leaves in
 * RetString, RetString2 and RetNumber. MyInput blocks until the dialog closes, so an action is
 * queued with whenModal first and the results are read after the call returns. The last test
 * checks vlx::Val, the conversion from text to number, on its own.
 */
#include "Modal.h"
#include "vlxmsg/clsMsg.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace vlxtest;

namespace {

QLineEdit *field(QWidget *dlg, const char *name)
{
    return dlg->findChild<QLineEdit *>(QLatin1String(name));
}

TEST(InputBox, Answers)
{
    struct Case {
        const char *name;
        QString msg2;
        QVariant value1;
        std::function<void(QWidget *)> act;
        bool result;
        QString ret1, ret2;
        double number;
    };
    // Builds an action that fills both fields and then confirms; Text2 is set even when the second
    // prompt is hidden, which lets the one-prompt case prove that its 9 is ignored.
    auto type = [](QString a, QString b) {
        return [a, b](QWidget *dlg) {
            field(dlg, "Text1")->setText(a);
            field(dlg, "Text2")->setText(b);
            dlg->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        };
    };
    // Confirming with an empty first text still answers false, yet the second answer is delivered:
    // 3.5kg stays as the text and becomes 3.5 as the number.
    const Case cases[] = {
        {"cancel", QStringLiteral("Second"), QStringLiteral("x"),
         [](QWidget *d) { d->findChild<QPushButton *>(QStringLiteral("Command2"))->click(); },
         false, QString(), QString(), 0},
        {"escape", QStringLiteral("Second"), QStringLiteral("x"), [](QWidget *d) { key(d, Qt::Key_Escape); },
         false, QString(), QString(), 0},
        {"enter keeps the shown value", QString(), 12, [](QWidget *d) { key(d, Qt::Key_Return); },
         true, QStringLiteral("12"), QString(), 0},
        {"empty first text", QStringLiteral("Second"), QVariant(), type(QString(), QStringLiteral("3.5kg")),
         false, QString(), QStringLiteral("3.5kg"), 3.5},
        {"one prompt", QString(), QVariant(), type(QStringLiteral("abc"), QStringLiteral("9")),
         true, QStringLiteral("abc"), QString(), 0},
        {"two prompts", QStringLiteral("Second"), QVariant(), type(QStringLiteral("7"), QStringLiteral("2.5")),
         true, QStringLiteral("7"), QStringLiteral("2.5"), 2.5},
    };
    clsMsg msg;
    msg.setMyCaption(QStringLiteral("Nhập"));
    for (const Case &c : cases) {
        // Stale values are planted so that a call which left them alone, for instance on cancel,
        // would fail the checks.
        msg.setRetNumber(99);
        msg.setRetString(QStringLiteral("old"));
        QString title, shown;
        bool secondShown = false;
        whenModal([&](QWidget *dlg) {
            title = dlg->windowTitle();
            shown = field(dlg, "Text1")->text();
            secondShown = field(dlg, "Text2")->isVisible();
            c.act(dlg);
        });
        // The first pass uses the action queued above; the second needs its own, because whenModal
        // runs act once.
        for (bool num : {false, true}) { // Num changes nothing
            if (num) {
                whenModal([&](QWidget *dlg) { c.act(dlg); });
            }
            EXPECT_EQ(msg.MyInput(QStringLiteral("First"), c.value1, c.msg2, QStringLiteral("v2"), num), c.result)
                << c.name;
            EXPECT_EQ(msg.RetString(), c.ret1) << c.name;
            EXPECT_EQ(msg.RetString2(), c.ret2) << c.name;
            EXPECT_EQ(msg.RetNumber(), c.number) << c.name;
        }
        EXPECT_EQ(title, QStringLiteral("Nhập"));
        EXPECT_EQ(secondShown, !c.msg2.isEmpty()) << c.name;
        if (c.value1.isValid()) {
            EXPECT_EQ(shown, c.value1.toString()) << c.name;
        }
    }
}

TEST(InputBox, ShownValuesAndLayout)
{
    clsMsg msg;
    QString first, second;
    int height1 = 0, height2 = 0, top2 = 0;
    whenModal([&](QWidget *dlg) {
        first = field(dlg, "Text1")->text();
        second = field(dlg, "Text2")->text();
        height2 = dlg->height();
        top2 = dlg->findChild<QPushButton *>(QStringLiteral("Command1"))->y();
        key(dlg, Qt::Key_Escape);
    });
    msg.MyInput(QStringLiteral("Ngày"), QDate(2013, 3, 10), QStringLiteral("Số"), 2.5, false);
    EXPECT_EQ(first, QStringLiteral("10/03/2013"));
    EXPECT_EQ(second, QStringLiteral("2.5"));
    EXPECT_EQ(top2, 1590 / 15);

    whenModal([&](QWidget *dlg) {
        height1 = dlg->height();
        key(dlg, Qt::Key_Escape);
    });
    msg.MyInput(QStringLiteral("x"), QVariant(), QString(), QVariant(), false);
    EXPECT_LT(height1, height2);

    // A Null value fails before anything is shown and keeps the last answers.
    msg.setRetString(QStringLiteral("kept"));
    // A QVariant built from a type alone is null but valid, unlike the QVariant() accepted above
    // as an empty value. No action is queued, so a dialog opening here would block the test.
    EXPECT_THROW(msg.MyInput(QStringLiteral("x"), QVariant(QMetaType::fromType<int>()), QString(), QVariant(), false),
                 std::invalid_argument);
    EXPECT_EQ(msg.RetString(), QStringLiteral("kept"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(InputBox, NumberOfText)
{
    // Parsing skips blanks, tabs and line breaks and stops at the first character that does not
    // fit: 1 2 . 5 reads as 12.5, while 1,5 gives 1. D works as an exponent mark like E, so 1D3 is
    // 1000, and an exponent without digits is dropped, so 1e is 1. After &O the 8 is no octal
    // digit, which leaves 0.
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"12abc", 12}, {"1,5", 1}, {"", 0}, {"abc", 0}, {" 1 2\t.\n5 ", 12.5}, {"-2.5E2", -250},
        {"1D3", 1000}, {"1e", 1}, {"+.5", 0.5}, {"--1", 0}, {"&HFF", 255}, {"&hff", 255},
        {"&O17", 15}, {"&O8", 0}, {"&X1", 0}, {"3.", 3}, {"2.5.1", 2.5},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(vlx::Val(QString::fromLatin1(c.text)), c.value) << c.text;
}

} // namespace
