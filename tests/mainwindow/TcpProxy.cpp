/*
 * Relays TCP connections between a local port and a target host. Public calls come from another
 * thread and block while the proxy's own thread does the work, so calling them from that thread
 * would deadlock. Each accepted client is paired with an upstream socket, and both become children
 * of the server object, which is how stopping finds them.
 */
#include "TcpProxy.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

TcpProxy::TcpProxy(const QString &targetHost, quint16 targetPort) : m_host(targetHost), m_targetPort(targetPort)
{
    moveToThread(&m_thread);
    m_thread.start();
}

TcpProxy::~TcpProxy()
{
    stop();
    QMetaObject::invokeMethod(this, [this] {
        delete m_server;
        m_server = nullptr;
        // An object can only be pushed away from the thread it lives in, so this runs here, before
        // that thread quits.
        moveToThread(QCoreApplication::instance()->thread());
    }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

quint16 TcpProxy::start()
{
    quint16 port = 0;
    QMetaObject::invokeMethod(this, "startHere", Qt::BlockingQueuedConnection, Q_RETURN_ARG(quint16, port));
    return port;
}

void TcpProxy::stop()
{
    QMetaObject::invokeMethod(this, "stopHere", Qt::BlockingQueuedConnection);
}

quint16 TcpProxy::startHere()
{
    if (!m_server) {
        m_server = new QTcpServer;
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *c = m_server->nextPendingConnection())
                relay(c);
        });
    }
    // The port is 0 at first, which lets the system choose; later starts ask for the remembered
    // number.
    if (!m_server->isListening() && !m_server->listen(QHostAddress::LocalHost, m_port))
        return 0;
    m_port = m_server->serverPort();
    return m_port;
}

void TcpProxy::stopHere()
{
    if (!m_server)
        return;
    m_server->close();
    // Every relayed socket is a child of the server object's thread's sockets list below.
    const QList<QTcpSocket *> sockets = m_server->findChildren<QTcpSocket *>();
    for (QTcpSocket *s : sockets) {
        s->abort();
        s->deleteLater();
    }
}

void TcpProxy::relay(QTcpSocket *client)
{
    client->setParent(m_server);
    auto *upstream = new QTcpSocket(m_server);
    upstream->connectToHost(m_host, m_targetPort);
    const auto pipe = [](QTcpSocket *from, QTcpSocket *to) {
        QObject::connect(from, &QTcpSocket::readyRead, to, [from, to] {
            // While the other side is not connected the bytes stay unread in this socket, and the
            // connected handler below sends them.
            if (to->state() == QAbstractSocket::ConnectedState)
                to->write(from->readAll());
        });
    };
    pipe(client, upstream);
    pipe(upstream, client);
    // Data the client sent before the server answered the connection.
    connect(upstream, &QTcpSocket::connected, client, [client, upstream] { upstream->write(client->readAll()); });
    connect(client, &QTcpSocket::disconnected, upstream, [upstream] { upstream->disconnectFromHost(); });
    connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
}
