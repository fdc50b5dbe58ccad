#pragma once
// Mail from the program: the workstation's SMTP settings and the sending of
// one message over SMTP (libcurl), without widgets.
//
// Settings live in section OPTION of the workstation INI file. The password
// goes to the desktop's secret store when one answers; otherwise it stays in
// the INI file as hexadecimal text, and that file is kept readable by its
// owner only. Nothing is built in: with empty settings nothing is sent.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

namespace modEmail {

struct Settings {
    QString server;
    int port = 465;
    QString user;
    QString password;
    bool ssl = true;
    QString name;
    QString email;
};

// Where the password is kept.
enum class PassStore { None, SecretStore, IniFile };

// The settings with their defaults (port 465, SSL on, everything else empty);
// the password from the secret store, else from the INI file.
Settings ReadSettings(PassStore *store = nullptr);
// True when the server, port or account differ from the stored ones: the
// stored password is then not theirs.
bool ConnectionChanged(const Settings &s);

struct Saved {
    bool ok = true;                    // every setting written
    QString error;                     // why not, for the window
    PassStore store = PassStore::None; // where a new password went (None: none given)
    bool passwordDropped = false;      // the stored one went with the old connection
};
// Writes the seven settings. An empty password keeps the stored one only
// while the server, port and account stay the same; otherwise the stored
// password is dropped first, so it never reaches another server. Stops at
// the first setting it cannot write (ok false).
Saved SaveSettings(const Settings &s);
// Whether the desktop's secret store answers (asked once per run).
bool SecretStoreAvailable();

// The message as the user composed it.
struct Message {
    QString to;       // addresses separated by commas or semicolons
    QString cc;       // optional
    QString subject;
    QString body;
    QStringList attachments; // full paths, in order; a path may repeat
};

// Addresses of a recipients text: "a@x, Tên <b@y>" gives a@x and b@y.
// A piece that is no address is returned in *bad.
QStringList ParseAddresses(const QString &text, QString *bad = nullptr);
// The reason the message or the settings cannot be sent ("" when they can):
// settings missing, a line break in a header, a malformed address, an
// attachment that cannot be read.
QString CheckBeforeSend(const Settings &s, const Message &m);
// A header text as it goes out after `lead` characters of its first line:
// plain ASCII as it is, folded at blanks onto lines of at most 78
// characters; anything else (and an ASCII word too long to fold) as RFC 2047
// encoded words within the same line limit.
QByteArray EncodeHeader(const QString &text, int lead = 0);
// A display name as RFC 5322 writes it: plain words as they are, other ASCII
// in quotes (`"Evil: x"`), other text as encoded words.
QByteArray DisplayName(const QString &name);
// The addresses the server is given (MAIL FROM, then RCPT TO in order): those
// of the From, To and Cc headers, the same texts.
QStringList Envelope(const Settings &s, const Message &m);
// The whole message (headers, UTF-8 plain body, attachments) as sent.
// Reads every attachment; an unreadable one gives an empty result and *error.
QByteArray BuildMime(const Settings &s, const Message &m, QString *error);

// Progress and cancel of one send; the callback runs on the sending thread.
struct SendControl {
    std::atomic<bool> cancel{false};
    std::function<void(qint64 sent, qint64 total)> progress;
};

struct SendResult {
    bool ok = false;
    QString error; // the user's message when not ok
};

// Sends the message (blocking; meant for a worker thread). SSL on connects
// with implicit TLS (smtps), off requires STARTTLS; the server's certificate
// is always verified (an extra CA file may be named by CADMOSTEL_SMTP_CA).
SendResult Send(const Settings &s, const Message &m, SendControl *control = nullptr);

// Seconds allowed to reach the server.
constexpr int ConnectTimeout = 30;

} // namespace modEmail
