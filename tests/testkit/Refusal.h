#pragma once
// The shared refusal of a stale save as its box shows it, and the box a user
// meets answered by a key.
#include "shared/StaleRefusal.h"
#include "shared/controls/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace testkit {

// The box names what (when given), says the change came from another
// workstation or window, that the user's change was not stored (notDone) and
// offers the reload.
inline ::testing::AssertionResult isRefusal(const QString &box, const QString &what = {},
                                            const QString &notDone = refusal::notSaved())
{
    QStringList missing;
    if (!what.isEmpty() && !box.contains(what))
        missing << QStringLiteral("what changed (%1)").arg(what);
    if (!box.contains(refusal::elsewhere()))
        missing << QStringLiteral("where");
    if (!notDone.isEmpty() && !box.contains(notDone))
        missing << QStringLiteral("what was not done (%1)").arg(notDone);
    if (!box.endsWith(refusal::reloadOffer()))
        missing << QStringLiteral("the reload");
    if (missing.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << box.toStdString() << "\n  lacks " << missing.join(QStringLiteral(", ")).toStdString();
}

// Answers each box through the box itself, built as the program builds it:
// the key is pressed where the box has its focus, as a user presses it, and
// the box's own answer returned. Texts and flags are kept.
struct KeyAnswers {
    Qt::Key key = Qt::Key_Escape;
    QStringList texts;
    QVector<int> flags;
    controls::MessageHandler previous;

    explicit KeyAnswers(Qt::Key k) : key(k)
    {
        previous = controls::setMessageHandler([this](const controls::MessageRequest &r) {
            texts << r.text;
            flags << r.flags;
            std::unique_ptr<QMessageBox> box(controls::buildMessageBox(r.text, r.title, r.flags));
            QTimer::singleShot(0, box.get(), [b = box.get(), this] {
                QWidget *at = QApplication::focusWidget();
                QTest::keyClick(at && b->isAncestorOf(at) ? at : b, key);
            });
            return controls::execMessageBox(box.get(), r.flags);
        });
    }
    ~KeyAnswers() { controls::setMessageHandler(previous); }
    KeyAnswers(const KeyAnswers &) = delete;
    KeyAnswers &operator=(const KeyAnswers &) = delete;
};

} // namespace testkit
