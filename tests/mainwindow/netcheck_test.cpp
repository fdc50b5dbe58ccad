// The main window's once-a-minute version check never holds the window:
// against an update server that takes the request and never answers, the
// window goes on with its events; an answer offers the updater when it comes,
// and no answer is simply no offer.
#include "MainDb.h"

#include "mainwindow/frmMain.h"
#include "shared/Profile.h"
#include "shared/modNetRenew.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// A loopback server: it keeps every connection open and says nothing, or
// answers each request with the body given.
class LoopbackServer {
public:
    explicit LoopbackServer(QByteArray body = {}) : m_body(std::move(body))
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                m_held << s;
                if (m_body.isEmpty())
                    continue;
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    s->readAll();
                    s->write("HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    int connections() const { return int(m_held.size()); }

private:
    QTcpServer m_server;
    QByteArray m_body;
    QList<QTcpSocket *> m_held;
};

class NetCheck : public MainDb {
protected:
    void TearDown() override
    {
        delete w;
        MainDb::TearDown();
    }
    frmMain *open(const QString &server)
    {
        profile().UpdateServer = server;
        w = new frmMain;
        for (QTimer *t : {w->Timer1, w->Timer2, w->timNetRenew})
            t->stop();
        return w;
    }
    // Runs the event loop for ms and returns the longest wait between two 10 ms ticks.
    static qint64 worstGap(int ms, const std::function<bool()> &until = {})
    {
        QElapsedTimer span, gap;
        qint64 worst = 0;
        QTimer tick;
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [&] { worst = std::max(worst, gap.restart()); });
        span.start();
        gap.start();
        tick.start();
        while (span.elapsed() < ms && !(until && until()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return std::max(worst, gap.elapsed());
    }

    QPointer<frmMain> w;
};

TEST_P(NetCheck, AHangingServerNeverHoldsTheWindow)
{
    LoopbackServer hanging;
    open(hanging.address());
    QElapsedTimer call;
    call.start();
    w->timNetRenew_Timer();
    EXPECT_LT(call.elapsed(), 100) << "the tick returns before any answer";
    EXPECT_FALSE(w->timNetRenew->isActive()) << "one check at a time";
    EXPECT_LT(worstGap(1200), 100);
    EXPECT_EQ(hanging.connections(), 1) << "the request went out and waits";
    EXPECT_TRUE(messages.isEmpty());
}

TEST_P(NetCheck, AnAnswerOffersTheUpdaterWhenItComes)
{
    LoopbackServer answering("<Version>99.0.0.1</Version>");
    open(answering.address());
    answers = {false};
    w->timNetRenew_Timer();
    EXPECT_TRUE(messages.isEmpty()) << "nothing is asked before the answer";
    worstGap(5000, [this] { return !messages.isEmpty(); });
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Bạn đang sử dụng phiên bản ") + modNetRenew::GetExeVersion()
                                            + QStringLiteral(", phiên bản mới hơn là 99.0.0.1.")))
        << messages.first().toStdString();
    // Declined: no more checks this session.
    EXPECT_FALSE(w->timNetRenew->isActive());
}

CAD_DB_TEST(NetCheck);

} // namespace
