// The update check against a loopback HTTP server.
#include "shared/Profile.h"
#include "shared/modNetRenew.h"

#include <gtest/gtest.h>
#include <QTcpServer>
#include <QTcpSocket>

using namespace modNetRenew;

namespace {

// Answers every request with one fixed response.
class TinyHttpServer {
public:
    // listen() is given no port, so the system picks a free one and base() reads it back.
    // Connections are served from the event loop of the same thread, so the call under test has to
    // keep events running while it waits for its reply.
    TinyHttpServer(int status, const QByteArray &body)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this, status, body] {
            QTcpSocket *s = m_server.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [s, status, body] {
                if (!s->readAll().contains("\r\n\r\n"))
                    return;
                s->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: text/xml\r\nContent-Length: "
                         + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                // Bytes still waiting to be written go out before the socket closes, so the client
                // gets the whole body; the close then fires the handler that deletes the socket.
                s->disconnectFromHost();
            });
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
};

TEST(UpdateCheck, ReadsVersionFromServer)
{
    const QByteArray file = "<?xml version=\"1.0\"?>\r\n<Cadmostel><Version>2.2.1.0</Version>\r\n"
                            "<File1>Cadmostel.bmm</File1><File2>Cadmostel.bmm.txt</File2></Cadmostel>";
    TinyHttpServer server(200, file);
    // profile() hands out shared state, so this copy is put back at the end. The checks in between
    // are EXPECT, not ASSERT, so a mismatch still reaches that line.
    const InstitutionProfile saved = profile();
    profile().UpdateServer = server.base() + QLatin1Char('/');
    // The server address was set with a trailing slash, yet the joined address has a single slash
    // there. It is checked on its own because the server gives the same answer for any path.
    EXPECT_EQ(VersionFileUrl().toString(), server.base() + QStringLiteral("/Images/News/sys/Cadmostel_NetRenew/CadmostelNetRenew.xml"));
    EXPECT_EQ(GetServerVersion(), QStringLiteral("2.2.1.0"));
    profile() = saved;
}

TEST(UpdateCheck, FailuresGiveEmptyText)
{
    // The 404 body carries a complete version, so an empty result shows that the status counts and
    // not just the text.
    TinyHttpServer missing(404, "<Version>9.9.9.9</Version>");
    EXPECT_EQ(GetServerVersion(QUrl(missing.base() + QStringLiteral("/x.xml")), 5000), QString());
    TinyHttpServer noMarkers(200, "<Version>2.2.1.0");
    EXPECT_EQ(GetServerVersion(QUrl(noMarkers.base() + QStringLiteral("/x.xml")), 5000), QString());
    // Nobody listens on the port of a server that has gone.
    QString gone;
    {
        TinyHttpServer s(200, "");
        gone = s.base();
    }
    EXPECT_EQ(GetServerVersion(QUrl(gone + QStringLiteral("/x.xml")), 5000), QString());
}

TEST(UpdateCheck, VersionMarkersAndComparison)
{
    EXPECT_EQ(VersionOf(QStringLiteral("<Version> 2.2.1.0</Version>")), QStringLiteral(" 2.2.1.0"));
    EXPECT_EQ(VersionOf(QStringLiteral("</Version><Version>2.2.1.0")), QString());
    EXPECT_EQ(VersionOf(QStringLiteral("<version>2.2.1.0</version>")), QString());

    const struct { const char *server; const char *program; bool newer; } cases[] = {
        {"2.2.0.10", "2.2.0.4", true},   // numeric, not textual
        {"2.10.0.0", "2.9.0.0", true},
        {"2.2.0.4", "2.2.0.4", false},
        {"2.2.0.3", "2.2.0.4", false},
        {"2.2.1.0", "", true},
        {" 2.2.1.0", "2.2.0.4", true},
        {"2.2.1.0 <script>", "2.2.0.4", false}, // not a version text
        {"", "2.2.0.4", false},
        {"3", "2.2.0.4", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsNewer(QLatin1String(c.server), QLatin1String(c.program)), c.newer) << c.server << " vs " << c.program;
}

TEST(UpdateCheck, FilePairs)
{
    // Of the four pairs two are dropped, one for a path in its local name and one for a path in
    // its server name. Blanks around a name are trimmed.
    const QString file = QStringLiteral(
        "<Version>2.2.1.0</Version>\r\n"
        "<File1> Cadmostel.bmm </File1>\r\n<File2>Cadmostel.bmm.txt</File2>\r\n"
        "<File1>../evil.dll</File1><File2>evil.dll</File2>"
        "<File1>Help.pdf</File1><File2>/etc/passwd</File2>"
        "<File1>Report.dll</File1><File2>Report.dl_</File2>");
    const QVector<FilePair> pairs = ReadFilePairs(file);
    ASSERT_EQ(pairs.size(), 2);
    EXPECT_EQ(pairs[0].local, QStringLiteral("Cadmostel.bmm"));
    EXPECT_EQ(pairs[0].server, QStringLiteral("Cadmostel.bmm.txt"));
    EXPECT_EQ(pairs[1].local, QStringLiteral("Report.dll"));
    // The first pair whose local name occurs in a name renames it, also inside a longer name.
    EXPECT_EQ(ServerNameOf(QStringLiteral("Cadmostel.bmm"), pairs), QStringLiteral("Cadmostel.bmm.txt"));
    EXPECT_EQ(ServerNameOf(QStringLiteral("Old.Cadmostel.bmm"), pairs), QStringLiteral("Old.Cadmostel.bmm.txt"));
    EXPECT_EQ(ServerNameOf(QStringLiteral("Other.txt"), pairs), QStringLiteral("Other.txt"));
    EXPECT_FALSE(IsPlainFileName(QStringLiteral("a\\b")));
    EXPECT_FALSE(IsPlainFileName(QStringLiteral("C:x")));
    EXPECT_TRUE(IsPlainFileName(QStringLiteral("Cadmostel.pdf")));
}

} // namespace
