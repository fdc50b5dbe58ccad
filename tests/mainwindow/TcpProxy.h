#pragma once
// A loopback TCP relay in a thread of its own, standing between the program
// and the test's PostgreSQL server, so a test can take "the server" away and
// bring it back without touching the server the other tests use.
#include <QObject>
#include <QThread>

class QTcpServer;
class QTcpSocket;

class TcpProxy : public QObject {
    Q_OBJECT
public:
    TcpProxy(const QString &targetHost, quint16 targetPort);
    ~TcpProxy() override;

    // Starts listening on a free loopback port (the same port again after stop()).
    quint16 start();
    // Stops listening and cuts every relayed connection, as a server that goes down.
    void stop();
    quint16 port() const { return m_port; }

private:
    Q_INVOKABLE quint16 startHere();
    Q_INVOKABLE void stopHere();
    void relay(QTcpSocket *client);

    QString m_host;
    quint16 m_targetPort;
    quint16 m_port = 0;
    QThread m_thread;
    QTcpServer *m_server = nullptr;
};
