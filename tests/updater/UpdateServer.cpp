/*
 * Starts a Python web server as a child process, once per program, and gives the tests an address,
 * a folder to fill and a key pair to sign with. The constructor makes the keys, writes the script
 * into a temporary folder, tries for a certificate and waits for the script to print its ports. A
 * test then calls folder() for an empty folder, put() for the files to serve and last
 * putVersionFile(), which measures and signs what is on disk by then. Files reach the server only
 * through the shared temporary folder, so a change shows at the next request. When the start
 * fails, m_skip holds the reason and the ports stay 0.
 */
#include "UpdateServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <sodium.h>

namespace {

// The script takes the served folder and, optionally, a certificate and its key. Port 0 lets the
// system choose free ports, so test programs can run side by side; the chosen ones go out in the
// single "ready" line. Handlers look at the start of the last path part: only half.* and ordinary
// names need a stored file, the others answer without one. Each request has its own daemon thread,
// so a stalled answer neither blocks other requests nor delays the end of the script.
const char kScript[] = R"PY(
import http.server, os, socket, ssl, sys, threading, time

root = sys.argv[1]

class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *a, **kw):
        super().__init__(*a, directory=root, **kw)

    def log_message(self, *a):
        pass

    def do_GET(self):
        name = os.path.basename(self.path.split('?')[0])
        if name.startswith('error500.'):
            self.send_error(500, 'Server error')
            return
        if name.startswith('cut.'):
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        if name.startswith('half.'):
            with open(os.path.join(root, self.path.lstrip('/').split('?')[0]), 'rb') as f:
                data = f.read()
            self.send_response(200)
            self.send_header('Content-Type', 'application/octet-stream')
            self.end_headers()
            self.wfile.write(data[:len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        if name.startswith('trickle.'):
            self.send_response(200)
            self.send_header('Content-Type', 'application/octet-stream')
            self.send_header('Content-Length', '1000')
            self.end_headers()
            try:
                for _ in range(1000):
                    self.wfile.write(b'x')
                    self.wfile.flush()
                    time.sleep(0.1)
            except OSError:
                pass
            self.close_connection = True
            return
        if name.startswith('short.') or name.startswith('stall.'):
            self.send_response(200)
            self.send_header('Content-Type', 'application/octet-stream')
            self.send_header('Content-Length', '1000')
            self.end_headers()
            self.wfile.write(b'x' * 10)
            self.wfile.flush()
            if name.startswith('stall.'):
                time.sleep(4)
            self.close_connection = True
            return
        super().do_GET()

class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

plain = Server(('127.0.0.1', 0), Handler)
threading.Thread(target=plain.serve_forever, daemon=True).start()
secure_port = 0
if len(sys.argv) > 3:
    secure = Server(('127.0.0.1', 0), Handler)
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(sys.argv[2], sys.argv[3])
    secure.socket = ctx.wrap_socket(secure.socket, server_side=True)
    secure_port = secure.server_address[1]
    threading.Thread(target=secure.serve_forever, daemon=True).start()
print('ready', plain.server_address[1], secure_port, flush=True)
# Ends with the test program (its standard input closes) or after an hour.
sys.stdin.read()
)PY";

// Without the usual system path, the bare name leaves the search to PATH.
QString python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

} // namespace

UpdateServer &UpdateServer::instance()
{
    static UpdateServer server;
    return server;
}

UpdateServer::UpdateServer()
{
    // sodium_init() gives 1 when it had already run, so only a negative result is a failure.
    // Returning here leaves m_process null, which the destructor allows for.
    if (sodium_init() < 0) {
        m_skip = "libsodium did not start";
        return;
    }
    // libsodium writes straight into these buffers, so they need their full size beforehand. The
    // public key is kept as base64 text, the form CheckSignature takes; the secret key stays raw
    // for signing.
    QByteArray pk(crypto_sign_PUBLICKEYBYTES, '\0');
    m_secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(pk.data()), reinterpret_cast<unsigned char *>(m_secretKey.data()));
    m_publicKey = QString::fromLatin1(pk.toBase64());

    const QString root = m_dir.filePath(QStringLiteral("www"));
    QDir().mkpath(root);
    QFile script(m_dir.filePath(QStringLiteral("server.py")));
    script.open(QIODevice::WriteOnly);
    script.write(kScript);
    script.close();

    QStringList args{script.fileName(), root};
    QProcess ssl;
    // key.pem and cert.pem are given as relative names, so openssl has to run in the temporary
    // folder.
    ssl.setWorkingDirectory(m_dir.path());
    ssl.start(QStringLiteral("openssl"),
              {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
               QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
               QStringLiteral("key.pem"), QStringLiteral("-out"), QStringLiteral("cert.pem"), QStringLiteral("-days"),
               QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
               QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // The script serves https only when it gets both paths. Without a working openssl it prints 0
    // as the second port, hasHttps() is false and plain http still runs.
    if (ssl.waitForFinished(60000) && ssl.exitCode() == 0)
        args << m_dir.filePath(QStringLiteral("cert.pem")) << m_dir.filePath(QStringLiteral("key.pem"));

    m_process = std::make_unique<QProcess>();
    // Python's errors go to the test's own error output, which keeps standard output to the one
    // line parsed below.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(python(), args);
    QByteArray line;
    QElapsedTimer t;
    t.start();
    // The line may come in pieces, so they are gathered up to the line end. The short waits let
    // the loop notice a dead process or the 60 s limit.
    while (!line.contains('\n') && t.elapsed() < 60000 && m_process->state() != QProcess::NotRunning) {
        m_process->waitForReadyRead(1000);
        line += m_process->readAllStandardOutput();
    }
    // "ready 40123 40124" gives both ports, "ready 40123 0" means http only.
    const QList<QByteArray> words = line.trimmed().split(' ');
    if (words.size() != 3 || words[0] != "ready") {
        m_skip = "python3's http.server did not start (tools/deps.sh installs python3)";
        return;
    }
    m_port = words[1].toInt();
    m_httpsPort = words[2].toInt();
}

UpdateServer::~UpdateServer()
{
    if (m_process) {
        // Closing its standard input ends the script's final read, and with it the daemon threads;
        // kill() is for a script that has not ended after 3 s.
        m_process->closeWriteChannel();
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
}

QUrl UpdateServer::folder(const QString &name, bool https) const
{
    // Emptying the folder keeps files of an earlier test with the same name out. put() creates no
    // folders, so this call comes first.
    QDir(m_dir.filePath(QStringLiteral("www/") + name)).removeRecursively();
    QDir().mkpath(m_dir.filePath(QStringLiteral("www/") + name));
    return QUrl(QStringLiteral("%1://127.0.0.1:%2/%3/")
                    .arg(https ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(https ? m_httpsPort : m_port)
                    .arg(name));
}

void UpdateServer::put(const QString &folder, const QString &file, const QByteArray &bytes) const
{
    QFile f(localPath(folder, file));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

QString UpdateServer::localPath(const QString &folder, const QString &file) const
{
    return m_dir.filePath(QStringLiteral("www/") + folder + QLatin1Char('/') + file);
}

QByteArray UpdateServer::get(const QString &folder, const QString &file) const
{
    QFile f(localPath(folder, file));
    // A file that is absent and one that is empty both give an empty array; putVersionFile()
    // treats them alike.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void UpdateServer::putVersionFile(const QString &folder, const QString &version, const QList<QPair<QString, QString>> &pairs) const
{
    QByteArray xml = "<?xml version=\"1.0\"?>\r\n<Cadmostel>\r\n  <Version>" + version.toUtf8() + "</Version>\r\n";
    for (const auto &[local, server] : pairs) {
        // The first name of a pair is the workstation's, the second the server's; length and hash
        // come from the served bytes as they are now. A file put afterwards no longer matches its
        // entry.
        QByteArray file = get(folder, server);
        if (file.isEmpty())
            file = "missing";
        xml += "  <File><File1>" + local.toUtf8() + "</File1>\r\n  <File2>" + server.toUtf8() + "</File2>\r\n  <Size>"
               + QByteArray::number(file.size()) + "</Size><SHA256>" + QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex()
               + "</SHA256></File>\r\n";
    }
    xml += "</Cadmostel>\r\n";
    put(folder, QStringLiteral("CadmostelNetRenew.xml"), xml);
    // sign() reads the version file back from disk, so it has to be written first.
    sign(folder);
}

void UpdateServer::sign(const QString &folder, const QByteArray &secretKey) const
{
    const QByteArray xml = get(folder, QStringLiteral("CadmostelNetRenew.xml"));
    // An empty argument selects the test key. A test can also put() an altered version file and
    // sign that again.
    const QByteArray &sk = secretKey.isEmpty() ? m_secretKey : secretKey;
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr, reinterpret_cast<const unsigned char *>(xml.constData()),
                         quint64(xml.size()), reinterpret_cast<const unsigned char *>(sk.constData()));
    put(folder, QStringLiteral("CadmostelNetRenew.xml.sig"), sig);
}

QByteArray UpdateServer::otherSecretKey()
{
    // Made once and then kept, so repeated calls give the same key. Its public half is dropped,
    // since signatures made with it are meant to fail against publicKey().
    static const QByteArray sk = [] {
        QByteArray pk(crypto_sign_PUBLICKEYBYTES, '\0'), key(crypto_sign_SECRETKEYBYTES, '\0');
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(pk.data()), reinterpret_cast<unsigned char *>(key.data()));
        return key;
    }();
    return sk;
}
