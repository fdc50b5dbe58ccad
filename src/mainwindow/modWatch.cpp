/*
 * Runs single ticks of two watchers, one that restores a lost database connection and one that
 * offers a newer program version. Each tick does its work through the hooks it is given and
 * returns a result telling how far it came; nothing is remembered between ticks, so repeating or
 * stopping is up to the caller. The remaining functions build the messages and web addresses and
 * supply a probe for the shared connection.
 */
#include "mainwindow/modWatch.h"

#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/Version.h"
#include "shared/modNetRenew.h"

namespace modWatch {

WatchdogResult WatchdogTick(const WatchdogHooks &h)
{
    try {
        h.probe();
        return WatchdogResult::Alive;
    } catch (...) {
        // Any failure of the probe leads to reopening.
    }
    QString error = h.reopen();
    if (error.isEmpty())
        return WatchdogResult::Reconnected;
    // The message carries the first error. The second attempt starts once this hook returns, so
    // the hook has to block until the user closes the message.
    h.critical(NoConnectionMessage(error));
    error = h.reopen();
    if (error.isEmpty())
        return WatchdogResult::ReconnectedAfterMessage;
    h.endProgram();
    return WatchdogResult::Ended;
}

QString NoConnectionMessage(const QString &error)
{
    return QStringLiteral("Không thể kết nối đến máy chủ SQL Server") + QStringLiteral("\r\n") + error;
}

void ProbeConnection()
{
    if (!gConnection.isOpen())
        throw db::DbError(QStringLiteral("Chưa kết nối cơ sở dữ liệu."));
    // The value read is of no interest; a query that returns without throwing shows that the
    // connection works.
    gConnection.scalar(QStringLiteral("SELECT MaDT FROM Dantoc LIMIT 1"));
}

QString UpdateQuestion(const QString &l, const QString &s, bool showWeb)
{
    const QString nl = QStringLiteral("\r\n");
    QString q = QStringLiteral("Bạn đang sử dụng phiên bản ") + l + QStringLiteral(", phiên bản mới hơn là ") + s
                + QStringLiteral(".") + nl + nl;
    if (showWeb)
        q += QStringLiteral("Nội dung cập nhật của phiên bản mới xem tại website :") + nl + WebSite().toString() + nl + nl;
    q += QStringLiteral("Bạn nên nâng cấp lên phiên bản mới,") + nl
         + QStringLiteral("việc nâng cấp miễn phí và hoàn toàn không ảnh hưởng đến dữ liệu.") + nl + nl
         + QStringLiteral("Bạn có chấp nhận không?");
    return q;
}

UpdateResult UpdateTick(const UpdateHooks &h, bool showWeb)
{
    const QString s = h.serverVersion().trimmed();
    // An empty answer stops the tick before the program's own version is asked for.
    if (s.isEmpty())
        return UpdateResult::NoAnswer;
    const QString l = h.programVersion();
    if (!modNetRenew::IsNewer(s, l))
        return UpdateResult::NotNewer;
    if (!h.ask(UpdateQuestion(l, s, showWeb)))
        return UpdateResult::Declined;
    // The updater is started before the notes are opened, so an invalid notes address does not
    // hold up the update.
    h.startUpdater();
    if (showWeb) {
        const QUrl notes = ReleaseNotes(s);
        if (notes.isValid())
            h.openPage(notes);
    }
    return UpdateResult::Accepted;
}

namespace {
QString server()
{
    QString s = profile().UpdateServer.trimmed();
    // Trailing slashes are removed because both callers add their own. With no server configured,
    // the address has no scheme and webScheme rejects it.
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}

bool webScheme(const QUrl &u)
{
    return u.isValid() && (u.scheme() == QLatin1String("https") || u.scheme() == QLatin1String("http"));
}
} // namespace

QUrl WebSite()
{
    const QUrl u(server() + QLatin1Char('/'));
    return webScheme(u) ? u : QUrl();
}

QUrl ReleaseNotes(const QString &serverVersion)
{
    // The version comes from the network: only digits and dots make the address.
    if (!version::isWellFormed(serverVersion))
        return {};
    QString digits = serverVersion;
    digits.remove(QLatin1Char('.'));
    const QUrl u(server() + QStringLiteral("/Images/News/NewVersion") + digits + QStringLiteral(".html"));
    return webScheme(u) ? u : QUrl();
}

} // namespace modWatch
