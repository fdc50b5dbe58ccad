// The connection watchdog and the update check, one tick at a time.
#include "mainwindow/modWatch.h"
#include "shared/Profile.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using modWatch::UpdateResult;
using modWatch::WatchdogResult;

// Each case scripts one tick through the hooks: whether the probe fails and what each reopening
// returns. The hooks record the messages shown and whether the program was ended.
TEST(Watchdog, ReopensQuietlyWarnsOnceAndEndsOnlyAfterTheSecondFailure)
{
    struct Case {
        bool probeFails;
        QStringList reopenErrors; // "" = the reopening works
        WatchdogResult result;
        int messages;
        bool ended;
    };
    // In the third row the probe fails and the first reopening returns "refused", which is shown
    // once; the second returns an empty text and the tick ends as ReconnectedAfterMessage. In the
    // fourth the second reopening fails too, and the program ends without a second message.
    const Case cases[] = {
        {false, {}, WatchdogResult::Alive, 0, false},
        {true, {QString()}, WatchdogResult::Reconnected, 0, false},
        {true, {QStringLiteral("refused"), QString()}, WatchdogResult::ReconnectedAfterMessage, 1, false},
        {true, {QStringLiteral("refused"), QStringLiteral("refused again")}, WatchdogResult::Ended, 1, true},
    };
    for (const Case &c : cases) {
        QStringList errors = c.reopenErrors;
        QStringList shown;
        bool ended = false;
        modWatch::WatchdogHooks h;
        // The probe reports a lost connection by throwing, whereas reopen reports failure by
        // returning a text.
        h.probe = [&] {
            if (c.probeFails)
                throw std::runtime_error("lost");
        };
        // Each call uses up one scripted result. A call too many gets "unexpected", and a call too
        // few leaves an entry that the isEmpty check below finds.
        h.reopen = [&] { return errors.isEmpty() ? QStringLiteral("unexpected") : errors.takeFirst(); };
        h.critical = [&](const QString &t) { shown << t; };
        h.endProgram = [&] { ended = true; };
        EXPECT_EQ(modWatch::WatchdogTick(h), c.result);
        EXPECT_EQ(shown.size(), c.messages);
        EXPECT_EQ(ended, c.ended);
        EXPECT_TRUE(errors.isEmpty());
        // The message carries the first failure's text; "refused again" is never shown.
        if (!shown.isEmpty()) {
            EXPECT_EQ(shown.first(), QStringLiteral("Không thể kết nối đến máy chủ SQL Server\r\nrefused"));
        }
    }
}

// Versions are compared part by part as numbers: 10 is above 9 in the second part of 22.10.0, and
// 9 is below 10 in the last part of 2.2.0.9. Spaces around the server's text are accepted, an
// empty text counts as no answer, and a text that is no version is not newer, even when the
// program's version is unknown.
TEST(UpdateCheck, OffersANumericallyNewerVersionOnceAndStartsTheUpdaterOnYes)
{
    struct Case {
        const char *server;
        const char *program;
        bool answer;
        UpdateResult result;
        bool started;
    };
    const Case cases[] = {
        {"", "22.9.0", true, UpdateResult::NoAnswer, false},
        {"22.9.0", "22.9.0", true, UpdateResult::NotNewer, false},
        // As numbers 22.10.0 is newer than 22.9.0 (as text it would sort before).
        {"22.10.0", "22.9.0", true, UpdateResult::Accepted, true},
        {"22.10.0", "22.9.0", false, UpdateResult::Declined, false},
        {"2.2.0.9", "2.2.0.10", true, UpdateResult::NotNewer, false},
        // An unknown program version makes every readable version newer.
        {" 2.2.0.5 ", "", true, UpdateResult::Accepted, true},
        {"<b>x</b>", "", true, UpdateResult::NotNewer, false},
    };
    for (const Case &c : cases) {
        bool started = false;
        QStringList asked, pages;
        modWatch::UpdateHooks h;
        h.serverVersion = [&] { return QString::fromLatin1(c.server); };
        h.programVersion = [&] { return QString::fromLatin1(c.program); };
        h.ask = [&](const QString &q) {
            asked << q;
            return c.answer;
        };
        h.startUpdater = [&] { started = true; };
        h.openPage = [&](const QUrl &u) { pages << u.toString(); };
        EXPECT_EQ(modWatch::UpdateTick(h, true), c.result) << c.server;
        EXPECT_EQ(started, c.started) << c.server;
        // The page opens exactly when the updater starts, so a No opens nothing.
        EXPECT_EQ(pages.size(), c.started ? 1 : 0) << c.server;
        if (c.result == UpdateResult::Accepted || c.result == UpdateResult::Declined) {
            // value(0) gives an empty text when nothing was asked, so a missing question fails the
            // check instead of reading past the list's end.
            EXPECT_TRUE(asked.value(0).startsWith(QStringLiteral("Bạn đang sử dụng phiên bản ") + QString::fromLatin1(c.program)));
        }
    }
}

TEST(UpdateCheck, TheQuestionAndTheAddressesFollowTheProfile)
{
    const QString withWeb = modWatch::UpdateQuestion(QStringLiteral("2.2.0.4"), QStringLiteral("2.2.0.5"), true);
    EXPECT_TRUE(withWeb.contains(QStringLiteral("Nội dung cập nhật của phiên bản mới xem tại website :")));
    EXPECT_TRUE(withWeb.endsWith(QStringLiteral("Bạn có chấp nhận không?")));
    // Without a web site the question leaves out the line that points to it.
    EXPECT_FALSE(modWatch::UpdateQuestion(QStringLiteral("1"), QStringLiteral("2"), false).contains(QStringLiteral("website")));
    profile().UpdateServer = QStringLiteral("https://capnhat.example.vn/");
    EXPECT_EQ(modWatch::ReleaseNotes(QStringLiteral("2.2.0.10")).toString(),
              QStringLiteral("https://capnhat.example.vn/Images/News/NewVersion22010.html"));
    // A version text from the network never shapes the address beyond its digits.
    EXPECT_TRUE(modWatch::ReleaseNotes(QStringLiteral("2.2/../../x")).isEmpty());
    // A file address is refused as a web site and gives an empty URL.
    profile().UpdateServer = QStringLiteral("file:///etc");
    EXPECT_TRUE(modWatch::WebSite().isEmpty());
    // The profile is shared by the whole program, so the defaults are put back for the tests that
    // follow.
    profile() = InstitutionProfile();
}

} // namespace
