// Mail settings and sending, against real SMTP servers on the loopback
// address (aiosmtpd, started here): one requiring STARTTLS, one speaking TLS
// from the start, one without TLS at all. Their certificate is made here and
// trusted through CADMOSTEL_SMTP_CA only. Each server writes every message it
// accepts, decoded by Python's mail parser, as JSON into its own folder.
#include "AdminDb.h"

#include "admin/frmEmailSMTP.h"
#include "admin/frmEmailSend.h"
#include "admin/modEmail.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/modDeclares.h"
#include "shared/modUniAbc.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

namespace {

// One script plays all three servers; its first argument selects the mode. It binds port 0, lets
// the system choose a free port and prints "ready" with that number, which Mailhost waits for.
// Each accepted message is written to a .tmp file and then renamed, so a reader never finds a
// half-written .json. The file number is the count of .json files already there, so names run 0,
// 1, 2 without gaps.
const char *const kServerScript = R"PY(
import asyncio, email, json, logging, os, ssl, sys, warnings
from email import policy
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

warnings.simplefilter("ignore")
logging.disable(logging.CRITICAL)
mode, cert, key, outdir, user, password = sys.argv[1:7]
ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
ctx.load_cert_chain(cert, key)

def raw_header(content, name):
    lines = content.decode("ascii", "replace").split("\r\n\r\n", 1)[0].split("\r\n")
    i = next(k for k, l in enumerate(lines) if l.startswith(name))
    out = [lines[i][len(name):]]
    i += 1
    while i < len(lines) and lines[i][:1] in (" ", "\t"):
        out.append(lines[i])
        i += 1
    return "\r\n".join(out)

class Handler:
    async def handle_DATA(self, server, session, envelope):
        msg = email.message_from_bytes(envelope.content, policy=policy.default)
        body = msg.get_body(preferencelist=("plain",))
        out = {
            "mail_from": envelope.mail_from,
            "rcpt": list(envelope.rcpt_tos),
            "from": str(msg["From"]),
            "to": str(msg["To"]),
            "cc": str(msg["Cc"] or ""),
            "subject": str(msg["Subject"]),
            "raw_subject": raw_header(envelope.content, "Subject:"),
            "body": body.get_content() if body is not None else "",
            "charset": body.get_content_charset() if body is not None else "",
            "attachments": [{"name": p.get_filename(), "hex": p.get_payload(decode=True).hex()} for p in msg.iter_attachments()],
            "tls": server.transport.get_extra_info("ssl_object") is not None,
        }
        n = len([f for f in os.listdir(outdir) if f.endswith(".json")])
        tmp = os.path.join(outdir, "%d.tmp" % n)
        with open(tmp, "w", encoding="utf-8") as f:
            json.dump(out, f, ensure_ascii=False)
        os.rename(tmp, os.path.join(outdir, "%d.json" % n))
        return "250 OK"

def check(server, session, envelope, mechanism, data):
    ok = isinstance(data, LoginPassword) and data.login.decode() == user and data.password.decode() == password
    return AuthResult(success=ok, handled=False)

def factory():
    if mode == "plain":
        return SMTP(Handler(), authenticator=check, auth_required=True, auth_require_tls=False)
    if mode == "smtps":
        return SMTP(Handler(), authenticator=check, auth_required=True, auth_require_tls=False)
    return SMTP(Handler(), tls_context=ctx, require_starttls=True, authenticator=check,
                auth_required=True, auth_require_tls=True)

async def main():
    server = await asyncio.get_running_loop().create_server(
        factory, "127.0.0.1", 0, ssl=ctx if mode == "smtps" else None)
    print("ready", server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()

asyncio.run(main())
)PY";

// Serves as login name and as sender address, so the tests can compare both with one constant.
const QString kUser = QStringLiteral("phongdaotao@truong.test");
// Holds letters outside ASCII and a blank, so a login succeeds only if the password's UTF-8 bytes
// arrive unchanged.
const QString kPass = QStringLiteral("mật-khẩu đúng");

QString python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

// One server process with its folder of received messages.
struct Server {
    // Stays null for a server that was never reached because an earlier step of the start failed.
    std::unique_ptr<QProcess> process;
    QString outdir;
    int port = 0;

    // Reads 0.json, 1.json and so on and stops at the first number that cannot be opened. This
    // relies on the script's gapless numbering; the list is in order of arrival.
    QList<QJsonObject> received() const
    {
        QList<QJsonObject> out;
        const QDir d(outdir);
        for (int i = 0;; ++i) {
            QFile f(d.filePath(QStringLiteral("%1.json").arg(i)));
            if (!f.open(QIODevice::ReadOnly))
                break;
            out << QJsonDocument::fromJson(f.readAll()).object();
        }
        return out;
    }
    // Deleting the files also restarts the numbering at 0, because the script counts what is in
    // the folder. It is const since only the disk changes, not the struct.
    void clear() const
    {
        QDir d(outdir);
        for (const QString &f : d.entryList(QDir::Files))
            d.remove(f);
    }
};

// The servers and the certificate, shared by every test of the program.
struct Mailhost {
    // Declared first and so destroyed last: the folder with the key, the script and the messages
    // goes only after the server processes have ended.
    QTemporaryDir dir;
    // Empty means that all three servers are listening; tests must look at it before using a port.
    std::string skip; // why the servers could not start
    Server starttls, smtps, plain;

    // Works in stages: look for the Python module, make a certificate, write the script, start
    // each server. The first stage that fails leaves its reason in skip and returns, so a machine
    // without the tools skips the tests instead of failing them.
    Mailhost()
    {
        QProcess probe;
        probe.start(python(), {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")});
        // waitForFinished() is also false when the program could not be started or did not end
        // within 60 seconds, so the exit code is read only after a real exit.
        if (!probe.waitForFinished(60000) || probe.exitCode() != 0) {
            skip = "python3-aiosmtpd is not installed (tools/deps.sh)";
            return;
        }
        QProcess ssl;
        ssl.setWorkingDirectory(dir.path());
        ssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), QStringLiteral("key.pem"), QStringLiteral("-out"), QStringLiteral("cert.pem"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
        if (!ssl.waitForFinished(60000) || ssl.exitCode() != 0) {
            skip = "openssl could not make the test certificate: " + ssl.readAllStandardError().toStdString();
            return;
        }
        QFile script(dir.filePath(QStringLiteral("smtpd.py")));
        script.open(QIODevice::WriteOnly);
        script.write(kServerScript);
        script.close();
        for (auto [server, mode] : {std::pair{&starttls, "starttls"}, {&smtps, "smtps"}, {&plain, "plain"}}) {
            server->outdir = dir.filePath(QLatin1String(mode));
            QDir().mkpath(server->outdir);
            server->process = std::make_unique<QProcess>();
            // Errors from Python go to the test's own error output, while standard output stays
            // reserved for the ready line.
            server->process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            server->process->start(python(), {script.fileName(), QLatin1String(mode), cert(), dir.filePath(QStringLiteral("key.pem")),
                                              server->outdir, kUser, kPass});
            QByteArray line;
            QElapsedTimer t;
            t.start();
            // The line may arrive in pieces, so output is collected until a newline shows up. The
            // loop also ends after 60 seconds or when the process has exited; the one-second waits
            // let it notice both.
            while (!line.contains('\n') && t.elapsed() < 60000 && server->process->state() != QProcess::NotRunning) {
                server->process->waitForReadyRead(1000);
                line += server->process->readAllStandardOutput();
            }
            // "ready 40123" with its newline trimmed splits into two words, and the second is the
            // port. Anything else, including no output at all, counts as a failed start.
            const QList<QByteArray> words = line.trimmed().split(' ');
            if (words.size() != 2 || words[0] != "ready") {
                skip = std::string("the ") + mode + " server did not start";
                return;
            }
            server->port = words[1].toInt();
        }
    }
    // The servers run for ever by themselves, so they are killed, and each is waited for before
    // its QProcess object goes away.
    ~Mailhost()
    {
        for (Server *s : {&starttls, &smtps, &plain})
            if (s->process) {
                s->process->kill();
                s->process->waitForFinished(5000);
            }
    }
    QString cert() const { return dir.filePath(QStringLiteral("cert.pem")); }
};

Mailhost *g_host = nullptr;

// Builds the servers on first use, so tests that never ask for them do not pay for the start. A
// failed start is kept too: later callers see the same skip reason and nothing is tried again.
Mailhost &host()
{
    if (!g_host)
        g_host = new Mailhost; // ends with the program; the destructor would run after QApplication
    return *g_host;
}

// googletest calls this TearDown once after the last test, which ends the servers while main() is
// still running rather than during static destruction.
class MailEnv : public ::testing::Environment {
public:
    void TearDown() override
    {
        delete g_host;
        g_host = nullptr;
    }
};
// The variable exists only to run the registration before main() starts the tests. googletest
// takes ownership of the environment object.
[[maybe_unused]] const auto *const g_env = ::testing::AddGlobalTestEnvironment(new MailEnv);

// The ssl argument has to suit the server: true speaks TLS from the first byte and belongs to
// smtps, false asks for STARTTLS. Login and sender address are the same value.
modEmail::Settings settingsFor(const Server &s, bool ssl)
{
    modEmail::Settings out;
    out.server = QStringLiteral("127.0.0.1");
    out.port = s.port;
    out.user = kUser;
    out.password = kPass;
    out.ssl = ssl;
    out.name = QStringLiteral("Phòng Đào tạo");
    out.email = kUser;
    return out;
}

// Returns the full path for use as an attachment. The file is closed, and so completely written,
// when f goes out of scope.
QString writeFile(const QTemporaryDir &d, const QString &name, const QByteArray &bytes)
{
    QFile f(d.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

// The sending routine itself, without a window or a database.
class MailSend : public ::testing::Test {
protected:
    // Skipping in SetUp keeps the test body from running. The servers are shared between tests, so
    // their folders are emptied here to let each test count its own messages from zero.
    void SetUp() override
    {
        if (!host().skip.empty())
            GTEST_SKIP() << host().skip;
        qputenv("CADMOSTEL_SMTP_CA", host().cert().toLocal8Bit());
        for (Server *s : {&host().starttls, &host().smtps, &host().plain})
            s->clear();
    }
    // Runs even when an ASSERT ended the test early, so the extra certificate is not left in the
    // environment for later tests.
    void TearDown() override { qunsetenv("CADMOSTEL_SMTP_CA"); }
    QTemporaryDir files;
};

// Sends one demanding message by STARTTLS and one simple message by direct TLS, then compares what
// the server's parser decoded with what was typed.
TEST_F(MailSend, AMessageArrivesIntactOverStartTlsAndOverTls)
{
    // All 256 byte values, repeated 40 times, make 10240 bytes. Among them are NUL, CR and LF,
    // which a transfer that treats the file as text would damage.
    QByteArray binary;
    for (int i = 0; i < 256 * 40; ++i)
        binary += char(i % 256);
    const QString subject = QStringLiteral("Thông báo lịch thi học kỳ 2 năm học 2025-2026 của các lớp Kế toán, Quản trị kinh doanh");
    // The line holding a single dot matters: in SMTP such a line ends the message, so the sender
    // has to double the dot or the text after it would be lost.
    const QString body = QStringLiteral("Kính gửi các em sinh viên,\nLịch thi đính kèm.\n.\nTrân trọng,\nPhòng Đào tạo");
    modEmail::Message m;
    m.to = QStringLiteral("an.nguyen@sv.test, Trần Bình <binh.tran@sv.test>");
    m.cc = QStringLiteral("covan@truong.test");
    m.subject = subject;
    m.body = body;
    m.attachments = {writeFile(files, QStringLiteral("lịch thi.bin"), binary),
                     writeFile(files, QStringLiteral("ghichu.txt"), QByteArray("Ghi chú\r\n").append('\0').append("x"))};
    modEmail::SendControl control;
    // The start values differ, and the total is negative, so the checks below fail if the progress
    // callback is never called.
    qint64 lastSent = 0, lastTotal = -1;
    control.progress = [&](qint64 sent, qint64 total) {
        lastSent = sent;
        lastTotal = total;
    };
    const modEmail::SendResult r = modEmail::Send(settingsFor(host().starttls, false), m, &control);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_GT(lastTotal, 0);
    EXPECT_EQ(lastSent, lastTotal);

    const QList<QJsonObject> got = host().starttls.received();
    // An ASSERT, because the next step reads the first element.
    ASSERT_EQ(got.size(), 1);
    const QJsonObject mail = got[0];
    EXPECT_TRUE(mail["tls"].toBool());
    EXPECT_EQ(mail["mail_from"].toString(), kUser);
    // The envelope carries bare addresses: the display name of the second recipient is gone, and
    // the copy recipient is listed after the direct ones.
    EXPECT_EQ(mail["rcpt"].toVariant().toStringList(),
              (QStringList{"an.nguyen@sv.test", "binh.tran@sv.test", "covan@truong.test"}));
    EXPECT_EQ(mail["subject"].toString(), subject);
    // Trimming removes the blank that starts each folded line, so that only the encoded word is
    // measured.
    for (const QString &line : mail["raw_subject"].toString().split(QStringLiteral("\r\n")))
        EXPECT_LE(line.trimmed().size(), 75) << "encoded words are at most 75 characters";
    EXPECT_EQ(mail["from"].toString(), QStringLiteral("Phòng Đào tạo <%1>").arg(kUser));
    EXPECT_EQ(mail["to"].toString(), QStringLiteral("an.nguyen@sv.test, Trần Bình <binh.tran@sv.test>"));
    EXPECT_EQ(mail["cc"].toString(), QStringLiteral("covan@truong.test"));
    EXPECT_EQ(mail["charset"].toString(), QStringLiteral("utf-8"));
    // Text travels in its canonical form, lines ended by CR LF.
    EXPECT_EQ(mail["body"].toString(), QString(body).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    const QJsonArray atts = mail["attachments"].toArray();
    ASSERT_EQ(atts.size(), 2);
    EXPECT_EQ(atts[0]["name"].toString(), QStringLiteral("lịch thi.bin"));
    EXPECT_EQ(QByteArray::fromHex(atts[0]["hex"].toString().toLatin1()), binary);
    EXPECT_EQ(atts[1]["name"].toString(), QStringLiteral("ghichu.txt"));
    // The hex form carries the bytes through JSON unchanged, so the NUL and the missing final line
    // end can be checked exactly.
    EXPECT_EQ(QByteArray::fromHex(atts[1]["hex"].toString().toLatin1()), QByteArray("Ghi chú\r\n").append('\0').append("x"));

    // SSL on: TLS from the first byte; no copies and no attachments.
    modEmail::Message plain;
    plain.to = QStringLiteral("an.nguyen@sv.test");
    plain.subject = QStringLiteral("  Chào  ");
    plain.body = QStringLiteral("Nội dung");
    // No control object is passed: progress and cancelling are optional for the caller.
    const modEmail::SendResult r2 = modEmail::Send(settingsFor(host().smtps, true), plain);
    ASSERT_TRUE(r2.ok) << r2.error.toStdString();
    const QList<QJsonObject> got2 = host().smtps.received();
    ASSERT_EQ(got2.size(), 1);
    EXPECT_TRUE(got2[0]["tls"].toBool());
    // Blanks at both ends belong to the subject and have to survive the trip.
    EXPECT_EQ(got2[0]["subject"].toString(), QStringLiteral("  Chào  "));
    EXPECT_EQ(got2[0]["cc"].toString(), QString());
    EXPECT_TRUE(got2[0]["attachments"].toArray().isEmpty());
}

// Covers the two ways an ASCII subject can be too long for one line, and display names that
// contain characters with a meaning in headers.
TEST_F(MailSend, QuotedNamesAndLongSubjectsArriveAsTyped)
{
    // 35 characters nine times, less the last blank, make 314, with blanks to fold at.
    const QString longSubject = QStringLiteral("Thong bao ve viec dang ky hoc phan ").repeated(9).trimmed();
    // 126 characters without a single blank, so folding between words cannot bring it under the
    // limit.
    const QString longWord = QStringLiteral("Ma-so-") + QString(120, QLatin1Char('7'));
    for (const QString &subject : {longSubject, longWord}) {
        // Each round counts its own message, so the one from the round before is removed.
        host().starttls.clear();
        modEmail::Message m;
        // A colon in a name needs quotes, and Bcc used as a name must stay a name and not become a
        // header or a hidden recipient.
        m.to = QStringLiteral("\"Evil: x\" <a@x.test>, Bcc <b@x.test>");
        // The comma inside the quotes is part of the name and must not split the address list.
        m.cc = QStringLiteral("\"Phong, Dao tao\" <c@x.test>");
        m.subject = subject;
        m.body = QStringLiteral("Nội dung");
        const modEmail::SendResult r = modEmail::Send(settingsFor(host().starttls, false), m);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        const QList<QJsonObject> got = host().starttls.received();
        ASSERT_EQ(got.size(), 1);
        const QJsonObject mail = got[0];
        EXPECT_EQ(mail["subject"].toString(), subject);
        const QStringList lines = mail["raw_subject"].toString().split(QStringLiteral("\r\n"));
        // raw_header() cuts off the 8 characters of "Subject:", so they are added again for the
        // first line: 70 characters at most may follow them.
        EXPECT_LE(lines.first().size() + 8, 78) << "with \"Subject:\" before it";
        for (const QString &line : lines)
            EXPECT_LE(line.size(), 78) << line.toStdString();
        EXPECT_EQ(mail["to"].toString(), QStringLiteral("\"Evil: x\" <a@x.test>, Bcc <b@x.test>"));
        EXPECT_EQ(mail["cc"].toString(), QStringLiteral("\"Phong, Dao tao\" <c@x.test>"));
        // The envelope and the headers name the same mailboxes.
        EXPECT_EQ(mail["mail_from"].toString(), kUser);
        EXPECT_EQ(mail["rcpt"].toVariant().toStringList(), (QStringList{"a@x.test", "b@x.test", "c@x.test"}));
    }
}

// Walks through the reasons for a refusal, each with its own error text, using one message m
// throughout. The last loop then checks that none of the three servers accepted anything.
TEST_F(MailSend, RefusalsGiveClearMessagesAndSendNothing)
{
    modEmail::Message m;
    m.to = QStringLiteral("an.nguyen@sv.test");
    m.subject = QStringLiteral("Thử");
    m.body = QStringLiteral("Thử");

    modEmail::Settings wrong = settingsFor(host().starttls, false);
    // Differs from kPass, so the encrypted connection works and the login is what fails.
    wrong.password = QStringLiteral("sai");
    modEmail::SendResult r = modEmail::Send(wrong, m);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("từ chối tài khoản hoặc mật khẩu"))) << r.error.toStdString();

    // SSL off requires STARTTLS: a server without it gets nothing, not even the login.
    r = modEmail::Send(settingsFor(host().plain, false), m);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("STARTTLS"))) << r.error.toStdString();

    // A certificate that nothing vouches for is refused.
    qunsetenv("CADMOSTEL_SMTP_CA");
    // Without the variable the self-made certificate has no known issuer. Both ways of starting
    // TLS must then stop, here after STARTTLS and below in the direct handshake.
    r = modEmail::Send(settingsFor(host().starttls, false), m);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("Chứng chỉ"))) << r.error.toStdString();
    r = modEmail::Send(settingsFor(host().smtps, true), m);
    EXPECT_FALSE(r.ok);
    // Put back at once; otherwise the sends that follow would fail on the certificate and not for
    // the reason they test.
    qputenv("CADMOSTEL_SMTP_CA", host().cert().toLocal8Bit());

    // A cancelled send stops.
    modEmail::SendControl cancelled;
    // Set before the call, so Send() has to notice it without any progress having been made.
    cancelled.cancel = true;
    r = modEmail::Send(settingsFor(host().starttls, false), m, &cancelled);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("Đã hủy gửi email."));

    // No server listening: told at once, well inside the time-out.
    modEmail::Settings gone = settingsFor(host().starttls, false);
    // A port on which nothing is expected to listen, so the connection is refused immediately.
    gone.port = 1;
    QElapsedTimer t;
    t.start();
    r = modEmail::Send(gone, m);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("Không kết nối được máy chủ thư 127.0.0.1:1"))) << r.error.toStdString();
    // ConnectTimeout is in seconds and elapsed() in milliseconds, hence the factor 1000.
    EXPECT_LT(t.elapsed(), modEmail::ConnectTimeout * 1000);

    // An unreadable attachment stops the send before anything goes out.
    m.attachments = {writeFile(files, QStringLiteral("a.txt"), "a"), files.filePath(QStringLiteral("thiếu.pdf"))};
    // The first attachment can be read and only the second is missing, so the error has to name
    // the right file, and the readable one must not be sent alone.
    r = modEmail::Send(settingsFor(host().starttls, false), m);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("thiếu.pdf"))) << r.error.toStdString();
    const QString locked = writeFile(files, QStringLiteral("khoa.txt"), "b");
    // An empty set takes every permission away, the owner's included.
    QFile::setPermissions(locked, QFileDevice::Permissions());
    // Tries the open itself instead of asking for the user id: where the file can be read all the
    // same, there is no refusal to test.
    if (!QFile(locked).open(QIODevice::ReadOnly)) { // root reads everything
        m.attachments = {locked};
        r = modEmail::Send(settingsFor(host().starttls, false), m);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(QStringLiteral("khoa.txt")));
    }

    // SetUp emptied the folders, so a file found here could only come from one of the sends above.
    for (const Server *s : {&host().starttls, &host().smtps, &host().plain})
        EXPECT_TRUE(s->received().isEmpty());
}

// Exercises the helper functions directly: the checks before a send, address parsing, display
// names, header folding and the envelope. No message is sent; the server only supplies a valid
// port for the settings.
TEST_F(MailSend, HeadersAndSettingsAreCheckedBeforeSending)
{
    const modEmail::Settings ok = settingsFor(host().starttls, false);
    modEmail::Message m;
    m.to = QStringLiteral("a@x.test");
    m.subject = QStringLiteral("Thử");
    m.body = QStringLiteral("Thử");
    // An empty result means ready to send. The unchanged pair must pass first, so that each
    // refusal below can be put down to the one change its case makes.
    EXPECT_EQ(modEmail::CheckBeforeSend(ok, m), QString());

    // The change function edits fresh copies of settings and message; expected is a piece of the
    // error text, not the whole, and what names the case when it fails.
    struct Case {
        const char *what;
        std::function<void(modEmail::Settings &, modEmail::Message &)> change;
        const char *expected;
    };
    // Port 70000 lies above 65535, the highest port there is. The line-break cases try to smuggle
    // a Bcc header into another field. A list of commas is not empty as text but holds no address,
    // so it gets the message for a missing recipient.
    const Case cases[] = {
        {"no server", [](auto &s, auto &) { s.server.clear(); }, "Chưa cấu hình gửi email"},
        {"no password", [](auto &s, auto &) { s.password.clear(); }, "Chưa cấu hình gửi email"},
        {"no sender", [](auto &s, auto &) { s.email.clear(); }, "Chưa cấu hình gửi email"},
        {"port", [](auto &s, auto &) { s.port = 70000; }, "Cổng"},
        {"LF in To", [](auto &, auto &msg) { msg.to = "a@x.test\nBcc: b@y.test"; }, "xuống dòng"},
        {"CR in Cc", [](auto &, auto &msg) { msg.cc = "a@x.test\rBcc: b@y.test"; }, "xuống dòng"},
        {"LF in subject", [](auto &, auto &msg) { msg.subject = "Thử\r\nBcc: b@y.test"; }, "Tiêu đề không được chứa"},
        {"CR in sender", [](auto &s, auto &) { s.name = "A\rBcc: b@y.test"; }, "xuống dòng"},
        {"bad address", [](auto &, auto &msg) { msg.to = "a@x.test, không phải địa chỉ"; }, "không hợp lệ: không phải địa chỉ"},
        // A NUL would cut the envelope's address short of the header's.
        {"NUL in To", [](auto &, auto &msg) { msg.to = QStringLiteral("a@x.test") + QChar(0) + "b.test"; }, "không hợp lệ"},
        {"DEL in Cc", [](auto &, auto &msg) { msg.cc = QStringLiteral("a\x7f@x.test"); }, "không hợp lệ"},
        {"C1 in To", [](auto &, auto &msg) { msg.to = QStringLiteral("a@x") + QChar(0x85) + "test"; }, "không hợp lệ"},
        {"NUL in sender", [](auto &s, auto &) { s.email = QStringLiteral("a@x.test") + QChar(0); }, "Email người gửi không hợp lệ"},
        {"only commas", [](auto &, auto &msg) { msg.to = " , ,"; }, "Chưa nhập email cần gửi tới."},
    };
    for (const Case &c : cases) {
        // Copied again for each case, so changes do not add up from one to the next.
        modEmail::Settings s = ok;
        modEmail::Message msg = m;
        c.change(s, msg);
        EXPECT_TRUE(modEmail::CheckBeforeSend(s, msg).contains(QString::fromUtf8(c.expected)))
            << c.what << ": " << modEmail::CheckBeforeSend(s, msg).toStdString();
    }
    // Comma and semicolon both separate addresses, and only the part in angle brackets is kept
    // from a named one.
    EXPECT_EQ(modEmail::ParseAddresses(QStringLiteral("a@x.test, \"B\" <b@y.test>; c@z.test")),
              (QStringList{"a@x.test", "b@y.test", "c@z.test"}));
    // Plain ASCII goes through as it is, without an encoded word.
    EXPECT_EQ(modEmail::EncodeHeader(QStringLiteral("Plain subject")), QByteArray("Plain subject"));

    // Display names as RFC 5322 writes them.
    const std::pair<QString, QByteArray> names[] = {
        {"Nguyen Van A", "Nguyen Van A"},
        {"Evil: x", "\"Evil: x\""},
        {"a, b", "\"a, b\""},
        {"P. Dao tao", "\"P. Dao tao\""},
        {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
        {"Trần", "=?UTF-8?B?VHLhuqdu?="},
    };
    // Colon, comma and dot force quotes; a quote or backslash inside gets a backslash before it.
    // Outside ASCII the name becomes an encoded word: Trần is the UTF-8 bytes 54 72 E1 BA A7 6E,
    // in base64 VHLhuqdu.
    for (const auto &[name, header] : names)
        EXPECT_EQ(modEmail::DisplayName(name), header) << name.toStdString();

    // Headers keep to 78 characters a line, however long the subject.
    const QString words = QStringLiteral("Lich thi hoc ky 2 ").repeated(20).trimmed();
    // No blank anywhere, so this one cannot be folded as plain words.
    const QString word = QString(200, QLatin1Char('x'));
    for (const QString &subject : {words, word, words + QStringLiteral(" Tiếng Việt")}) {
        // The 9 is the length of "Subject: ", colon and blank included; it tells the encoder how
        // much of the first line is already taken.
        const QByteArray folded = "Subject: " + modEmail::EncodeHeader(subject, 9);
        // Splitting at LF leaves the CR at the end of each piece; trimming drops it before
        // measuring.
        for (const QByteArray &line : folded.split('\n'))
            EXPECT_LE(line.trimmed().size(), 78) << line.toStdString();
    }
    // Only the CR LF pairs are taken out, so the test also demands that a fold keeps the blank it
    // stands at: a lost or doubled blank would change the text.
    EXPECT_EQ(QString::fromLatin1(modEmail::EncodeHeader(words, 9)).remove(QStringLiteral("\r\n")), words)
        << "plain words fold at their blanks and unfold to the text";

    // The envelope names exactly the header's addresses.
    m.to = QStringLiteral("\"Evil: x\" <a@x.test>; b@y.test");
    m.cc = QStringLiteral("Trần <c@z.test>");
    // The order is fixed: sender first, then the To addresses, then the Cc addresses.
    EXPECT_EQ(modEmail::Envelope(ok, m), (QStringList{kUser, "a@x.test", "b@y.test", "c@z.test"}));
}

// The two windows, with the log on both engines.
class MailWindows : public AdminDb {
protected:
    // Gives each test an INI file of its own, so settings saved by one test are not found by the
    // next, and keeps the two globals that tests change.
    void SetUp() override
    {
        AdminDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        m_savedIni = gIniFile;
        // The counter begins again in each run of the program, so a file of the same name may be
        // left from an earlier run; that is why it is removed next.
        gIniFile = QStringLiteral("mail-%1.ini").arg(++s_count);
        QFile::remove(modDeclares::iniPath());
        m_savedThamso = gThamso;
    }
    void TearDown() override
    {
        gIniFile = m_savedIni;
        gThamso = m_savedThamso;
        qunsetenv("CADMOSTEL_SMTP_CA");
        AdminDb::TearDown();
    }
    QString ini(const char *key) { return modDeclares::ReadIni(QStringLiteral("OPTION"), QLatin1String(key), QStringLiteral("<none>")); }

    // Static, because googletest makes a new fixture object for every test and a plain member
    // would start at 0 each time.
    static inline int s_count = 0;
    QString m_savedIni;
    QString m_savedThamso;
    QTemporaryDir files;
};

// Follows the settings window through its life: first opening, refused saves, a good save, opening
// again, and changes that do or do not require the password.
TEST_P(MailWindows, SettingsStartEmptyAndKeepThePasswordOutOfTheBox)
{
    {
        // The inner block destroys this window before the next is opened, so the second one can
        // only show what was really stored.
        frmEmailSMTP w;
        EXPECT_EQ(w.txtServer->text(), QString());
        EXPECT_EQ(w.txtPort->text(), QStringLiteral("465"));
        EXPECT_TRUE(w.chkSSL->isChecked());
        EXPECT_EQ(w.txtUser->text() + w.txtPass->text() + w.txtName->text() + w.txtEmail->text(), QString());
        if (!modEmail::SecretStoreAvailable()) {
            EXPECT_TRUE(w.lblPassStore->text().contains(QStringLiteral("tệp cấu hình")));
        }

        // Listed in the order in which the save checks the boxes, so entry i here belongs to
        // warning i below.
        const std::pair<QLineEdit *, QString> boxes[] = {
            {w.txtServer, " mail.truong.test "}, {w.txtPort, "587"}, {w.txtUser, kUser},
            {w.txtPass, " bí mật "},            {w.txtName, " Phòng Đào tạo "}, {w.txtEmail, kUser}};
        const QStringList warnings{"Chưa nhập máy chủ.", "Chưa nhập cổng.", "Chưa nhập tài khoản.",
                                   "Chưa nhập mật khẩu.", "Chưa nhập tên người gửi.", "Chưa nhập email người gửi."};
        // The port is the one text box with a starting value, so it has to be emptied to bring out
        // its warning.
        w.txtPort->clear();
        // In round i the boxes before i are filled, so the save stops at box i. Each round adds
        // one message, which makes messages[i] the warning of that round; the box is filled
        // afterwards to let the next round get further.
        for (int i = 0; i < 6; ++i) {
            EXPECT_FALSE(w.cmdSave_Click());
            EXPECT_EQ(messages.value(i), warnings[i]);
            EXPECT_EQ(ini("SMTPServer"), "<none>") << "nothing is written before the checks pass";
            boxes[i].first->setText(boxes[i].second);
        }
        w.chkSSL->setChecked(false);
        EXPECT_TRUE(w.cmdSave_Click());
        EXPECT_EQ(notices(), QStringList{"Lưu xong"});
    }
    // The blanks typed around the server name are gone; name and password below are trimmed in the
    // same way.
    EXPECT_EQ(ini("SMTPServer"), "mail.truong.test");
    EXPECT_EQ(ini("SMTPPort"), "587");
    EXPECT_EQ(ini("SMTPSSL"), "0");
    EXPECT_EQ(ini("SMTPName"), "Phòng Đào tạo");
    modEmail::PassStore store = modEmail::PassStore::None;
    // The argument reports where the password was kept, as this depends on whether the machine
    // offers a secret store.
    EXPECT_EQ(modEmail::ReadSettings(&store).password, "bí mật");
    if (store == modEmail::PassStore::IniFile) {
        EXPECT_EQ(ini("SMTPPass"), modUniAbc::StrToHex(QStringLiteral("bí mật")));
        // In Qt's permission bits 0x0070 stands for the group and 0x0007 for others, so the mask
        // leaves out the owner's own rights.
        EXPECT_EQ(QFile::permissions(modDeclares::iniPath()) & 0x0077, QFileDevice::Permissions())
            << "the file holding the password is its owner's only";
    }

    // Opened again: the password stays out of its box, and an empty box keeps
    // it while the server, port and account stay.
    frmEmailSMTP w;
    EXPECT_EQ(w.txtPass->text(), QString());
    EXPECT_FALSE(w.txtPass->placeholderText().isEmpty());
    EXPECT_FALSE(w.chkSSL->isChecked());
    // Switching SSL and changing the sender's name do not count as moving to another account, so
    // this save succeeds with the password box empty.
    w.chkSSL->setChecked(true);
    w.txtName->setText(QStringLiteral("Phòng Đào tạo Sau đại học"));
    EXPECT_TRUE(w.cmdSave_Click());
    EXPECT_EQ(modEmail::ReadSettings().password, "bí mật");
    EXPECT_EQ(ini("SMTPSSL"), "1");

    // Another server, port or account: the window asks for the password again and writes nothing.
    const std::pair<QLineEdit *, QString> moves[] = {
        {w.txtServer, "smtp.khac.test"}, {w.txtPort, "2525"}, {w.txtUser, "khac@truong.test"}};
    // One box is changed at a time and put back at the end of the round, so each of the three has
    // to trigger the question by itself.
    for (const auto &[box, text] : moves) {
        const QString before = box->text();
        box->setText(text);
        // Emptied so that the size check below counts the messages of this save alone.
        messages.clear();
        EXPECT_FALSE(w.cmdSave_Click());
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Chưa nhập mật khẩu."))) << messages[0].toStdString();
        EXPECT_EQ(ini("SMTPServer"), "mail.truong.test");
        EXPECT_EQ(ini("SMTPPort"), "587");
        EXPECT_EQ(modEmail::ReadSettings().password, "bí mật");
        box->setText(before);
    }
    // Typed again, it goes with the new server.
    w.txtServer->setText(QStringLiteral("smtp.khac.test"));
    // With a password typed in the same save, the change of server is accepted and the new
    // password replaces the old one.
    w.txtPass->setText(QStringLiteral("mới"));
    EXPECT_TRUE(w.cmdSave_Click());
    EXPECT_EQ(ini("SMTPServer"), "smtp.khac.test");
    EXPECT_EQ(modEmail::ReadSettings().password, "mới");
}

// Checks the same rule below the window, in SaveSettings() and Send(), and then a save whose file
// cannot be written.
TEST_P(MailWindows, TheStoredPasswordNeverReachesAnotherServer)
{
    if (!host().skip.empty())
        GTEST_SKIP() << host().skip;
    qputenv("CADMOSTEL_SMTP_CA", host().cert().toLocal8Bit());
    modEmail::Settings s = settingsFor(host().starttls, false);
    // Everything after this depends on a stored password, so a failed save ends the test.
    ASSERT_TRUE(modEmail::SaveSettings(s).ok);
    modEmail::Message m;
    m.to = QStringLiteral("an.nguyen@sv.test");
    m.subject = QStringLiteral("Thử");
    m.body = QStringLiteral("Thử");

    // Pointed at the other loopback server with the password box empty: the
    // stored password is dropped, and the send is refused before connecting.
    s.port = host().smtps.port;
    s.ssl = true;
    // An empty password asks SaveSettings() to keep the stored one; it may do so only while
    // server, port and account stay the same, and here the port has changed.
    s.password.clear();
    const modEmail::Saved saved = modEmail::SaveSettings(s);
    EXPECT_TRUE(saved.ok);
    EXPECT_TRUE(saved.passwordDropped);
    EXPECT_EQ(ini("SMTPPass"), QString());
    const modEmail::Settings now = modEmail::ReadSettings();
    EXPECT_EQ(now.port, host().smtps.port);
    EXPECT_EQ(now.password, QString());
    // This fixture's SetUp does not empty the mail folders, so messages from other tests are
    // removed before checking that none arrives.
    host().smtps.clear();
    const modEmail::SendResult r = modEmail::Send(now, m);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("Chưa cấu hình gửi email"))) << r.error.toStdString();
    EXPECT_TRUE(host().smtps.received().isEmpty());

    // A settings save that cannot write its file says so.
    QFile::remove(modDeclares::iniPath());
    // A directory at the path of the INI file makes writing impossible even for root, which file
    // permissions would not.
    ASSERT_TRUE(QDir().mkpath(modDeclares::iniPath()));
    frmEmailSMTP w;
    w.txtServer->setText(QStringLiteral("127.0.0.1"));
    w.txtUser->setText(kUser);
    w.txtPass->setText(kPass);
    w.txtName->setText(QStringLiteral("Phòng Đào tạo"));
    w.txtEmail->setText(kUser);
    messages.clear();
    EXPECT_FALSE(w.cmdSave_Click());
    // One message has to carry both facts: the path that could not be written and that the
    // settings were not saved completely.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(modDeclares::iniPath()))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("Cấu hình gửi email chưa được lưu đủ."))) << messages[0].toStdString();
    EXPECT_TRUE(notices().isEmpty());
    // SetUp removes a leftover with QFile::remove(), which does not delete directories, so this
    // one must go here.
    QDir(modDeclares::iniPath()).removeRecursively();
}

// Takes one window through refused input, a failed send, a declined send and a good one. Only the
// last may reach the server, show a notice and write a log row.
TEST_P(MailWindows, TheSendWindowSendsOnceAndLogsIt)
{
    if (!host().skip.empty())
        GTEST_SKIP() << host().skip;
    host().starttls.clear();
    // The window takes its recipients from this global when it is built, so it has to be set
    // first.
    gThamso = QStringLiteral("an.nguyen@sv.test, binh.tran@sv.test");
    frmEmailSend w;
    EXPECT_EQ(w.txtTo->text(), gThamso);
    w.cmdDel_Click();
    EXPECT_EQ(messages, QStringList{"Chưa chọn file cần xóa."});
    messages.clear();
    // 1024 * 1024 + 300000 = 1348576 bytes; divided by 1048576 that is 1.286, the size the grid
    // must show.
    w.AddFile(writeFile(files, QStringLiteral("bang diem.xlsx"), QByteArray(1024 * 1024 + 300000, 'x')));
    w.AddFile(writeFile(files, QStringLiteral("rong.txt"), {}));
    EXPECT_EQ(w.Grid->CellText(1, frmEmailSend::colName), QStringLiteral("bang diem.xlsx"));
    EXPECT_EQ(w.Grid->CellText(1, frmEmailSend::colSize), QStringLiteral("1.286 MB"));
    EXPECT_EQ(w.Grid->CellText(2, frmEmailSend::colSize), QStringLiteral("0 MB"));

    // Checks in their order, then the empty settings refuse.
    EXPECT_FALSE(w.GuiEmail());
    // A subject of blanks alone is treated like an empty one.
    w.txtSubject->setText(QStringLiteral("   "));
    EXPECT_FALSE(w.GuiEmail());
    w.txtSubject->setText(QStringLiteral("Bảng điểm"));
    EXPECT_FALSE(w.GuiEmail());
    w.txtMessage->setPlainText(QStringLiteral("Gửi các em bảng điểm."));
    EXPECT_FALSE(w.GuiEmail());
    // Four refused calls and four messages: the question whether to send is not among them, so it
    // comes only after all checks have passed.
    ASSERT_EQ(messages.size(), 4);
    EXPECT_EQ(messages.mid(0, 3), (QStringList{"Chưa nhập tiêu đề.", "Chưa nhập tiêu đề.", "Chưa nhập nội dung."}));
    EXPECT_TRUE(messages[3].startsWith(QStringLiteral("Chưa cấu hình gửi email"))) << messages[3].toStdString();
    messages.clear();

    // A failed send reports it, keeps everything and logs nothing.
    modEmail::Settings s = settingsFor(host().starttls, false);
    s.password = QStringLiteral("sai");
    modEmail::SaveSettings(s);
    qputenv("CADMOSTEL_SMTP_CA", host().cert().toLocal8Bit());
    // The spy is connected before the send starts, so the signal cannot be missed however fast the
    // send ends.
    QSignalSpy finished(&w, &frmEmailSend::sendFinished);
    // True only means that the send has begun. It goes on in the background while wait() runs the
    // event loop, so the busy state and the disabled button can be seen in between.
    ASSERT_TRUE(w.GuiEmail());
    EXPECT_TRUE(w.isBusy());
    EXPECT_FALSE(w.cmdSend->isEnabled());
    ASSERT_TRUE(finished.wait(60000));
    // takeFirst() also empties the spy, so the result read after the next send is that send's own.
    EXPECT_FALSE(finished.takeFirst()[0].toBool());
    // The first is the question, answered Yes because no answer is queued; the second is the
    // error.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], QStringLiteral("Bạn muốn gửi email không?"));
    EXPECT_TRUE(messages[1].contains(QStringLiteral("từ chối tài khoản"))) << messages[1].toStdString();
    EXPECT_TRUE(w.cmdSend->isEnabled());
    EXPECT_EQ(w.Grid->Rows(), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nhatky"), 0);
    messages.clear();

    // Answering No sends nothing.
    answers = {false};
    // The question uses up the queued No, so the send after this one gets Yes again.
    EXPECT_FALSE(w.GuiEmail());
    EXPECT_FALSE(w.isBusy());

    // The settings saved meanwhile are read at the next send.
    s.password = kPass;
    // The window stays open while the settings change; the next send succeeds only if it reads
    // them anew instead of keeping those of the failed try.
    modEmail::SaveSettings(s);
    ASSERT_TRUE(w.GuiEmail());
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_TRUE(finished.takeFirst()[0].toBool());
    EXPECT_EQ(notices(), QStringList{"Đã gửi xong"});
    const QList<QJsonObject> got = host().starttls.received();
    // The folder was emptied at the start, so one message shows that neither the failed nor the
    // declined send delivered anything.
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0]["subject"].toString(), QStringLiteral("Bảng điểm"));
    EXPECT_EQ(got[0]["attachments"].toArray().size(), 2);
    // A single row for three tries; its note joins the subject, the recipients as typed and the
    // number of attachments.
    EXPECT_EQ(logRows(), QStringList{"Gửi | Bảng điểm → an.nguyen@sv.test, binh.tran@sv.test; 2 file đính kèm"});
    EXPECT_EQ(value("SELECT Cuaso FROM Nhatky").toString(), QStringLiteral("Gửi email"));
}

CAD_DB_TEST(MailWindows);

} // namespace
