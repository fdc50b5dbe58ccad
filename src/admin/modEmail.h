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
// Writes the seven settings. An empty password keeps the one stored. Returns
// where the password went (None when it was left as it was).
PassStore SaveSettings(const Settings &s);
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
// RFC 2047 encoded-word form of a header text (unchanged when plain ASCII).
QByteArray EncodeHeader(const QString &text);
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
