/*
 * Keeps one workstation's SMTP settings and turns a composed message into MIME text that libcurl
 * delivers. Saving and reading split the settings: plain values live in the INI file, the password
 * in the secret store or, failing that, in the same file. A send runs in a fixed order:
 * CheckBeforeSend() refuses bad input, BuildMime() builds the whole message in memory, Envelope()
 * lists sender and recipients, then curl pulls the bytes through a callback. Headers and envelope
 * come from the same parser, which silently drops malformed addresses, so the check has to come
 * first.
 */
#include "admin/modEmail.h"

#include "shared/modDeclares.h"
#include "shared/modUniAbc.h"

#include <curl/curl.h>
#include <qt6keychain/keychain.h>

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <mutex>
#include <optional>

namespace modEmail {

namespace {

const QString kSection = QStringLiteral("OPTION");
// Read, write and delete jobs share this service name and keychainKey(); changing either leaves
// passwords already stored out of reach.
const QString kService = QStringLiteral("Cadmostel");

// One password per workstation file, so two installations on one desktop keep theirs apart.
QString keychainKey()
{
    // The path is part of the key, so an INI file moved elsewhere no longer finds the password
    // saved under its old path.
    return QStringLiteral("SMTPPass ") + modDeclares::iniPath();
}

// Runs a keychain job to its end (or gives up after a few seconds, which
// counts as no secret store). Returns the job's error.
QKeychain::Error runJob(QKeychain::Job &job)
{
    // Jobs delete themselves after finishing by default; these live on the caller's stack, and
    // error() is still read from them below.
    job.setAutoDelete(false);
    QEventLoop loop;
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    // The timer belongs to the loop and goes with it. When it fires first, done stays false and
    // the caller gets OtherError.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    job.start();
    // A job that finishes inside start() has already called quit(), which does nothing to a loop
    // not yet running; entering it then would wait out the full five seconds.
    if (!done)
        loop.exec();
    return done ? job.error() : QKeychain::OtherError;
}

// Unset until SecretStoreAvailable() first asks. After that the answer stands for the rest of the
// run, a "no" from a timeout included.
std::optional<bool> g_secretStore;

// The password from the secret store: nullopt when the store has none or cannot answer.
std::optional<QString> readSecret()
{
    if (!SecretStoreAvailable())
        return std::nullopt;
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(keychainKey());
    if (runJob(job) != QKeychain::NoError)
        return std::nullopt;
    return job.textData();
}

// True when the store holds no password of ours afterwards (or there is no store).
bool deleteSecret()
{
    if (!SecretStoreAvailable())
        return true;
    QKeychain::DeletePasswordJob job(kService);
    job.setKey(keychainKey());
    const QKeychain::Error e = runJob(job);
    // A missing entry is success too, since the goal is that no password is left. SaveSettings()
    // goes no further on false.
    return e == QKeychain::NoError || e == QKeychain::EntryNotFound;
}

// False covers both no store and a store that refused; in either case SaveSettings() keeps the
// password in the file instead.
bool writeSecret(const QString &password)
{
    if (!SecretStoreAvailable())
        return false;
    QKeychain::WritePasswordJob job(kService);
    job.setKey(keychainKey());
    job.setTextData(password);
    return runJob(job) == QKeychain::NoError;
}

QString iniPassword()
{
    try {
        // Text that HexToStr rejects with invalid_argument reads as no password, so a damaged
        // value ends as PassStore::None instead of an exception in ReadSettings().
        return modUniAbc::HexToStr(modDeclares::ReadIni(kSection, QStringLiteral("SMTPPass"), {}));
    } catch (const std::invalid_argument &) {
        return {};
    }
}

// The settings of the INI file but the password.
Settings storedWithoutPassword()
{
    // Trimmed here as SaveSettings() trims on writing, so stray blanks in the file do not make
    // ConnectionChanged() report a difference.
    const auto ini = [](const char *key, const QString &def) {
        return modDeclares::ReadIni(kSection, QLatin1String(key), def).trimmed();
    };
    Settings s;
    s.server = ini("SMTPServer", {});
    bool ok = false;
    s.port = ini("SMTPPort", QStringLiteral("465")).toInt(&ok);
    // A port that is no number, such as "abc", becomes 0, which CheckBeforeSend() refuses, rather
    // than quietly turning into the default 465.
    if (!ok)
        s.port = 0;
    s.user = ini("SMTPUser", {});
    // Only the number 1 means implicit TLS; "0" and also "true" (toInt() gives 0) select STARTTLS.
    s.ssl = ini("SMTPSSL", QStringLiteral("1")).toInt() == 1;
    s.name = ini("SMTPName", {});
    s.email = ini("SMTPEmail", {});
    return s;
}

// A CR or LF would end a header line early, and the rest of the text would be read as a header of
// its own.
bool hasLineBreak(const QString &s)
{
    return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n'));
}

// A plain address: no blank, no control character (NUL, DEL and C1 too, which
// would cut or change the envelope) and none of the marks that end one.
bool isAddress(const QString &a)
{
    // Exactly one "@" with at least one permitted character on each side: "a@x" passes without a
    // dot, "a@b@c" and "a b@x" do not. Letters outside ASCII are let through.
    static const QRegularExpression re(QStringLiteral(
        R"(^[^\s\x{0}-\x{1f}\x{7f}-\x{9f}@<>(),;:"\[\]\\]+@[^\s\x{0}-\x{1f}\x{7f}-\x{9f}@<>(),;:"\[\]\\]+$)"));
    return re.match(a).hasMatch();
}

// The name is bare text, without quotes or escapes, and is empty for an address typed alone;
// mailboxHeader() adds whatever quoting the header needs.
struct Mailbox {
    QString name;
    QString address;
};

// The pieces of a recipients text between commas or semicolons, those inside
// a quoted name ("Phòng, Khoa" <a@x>) excepted.
QStringList splitRecipients(const QString &text)
{
    // Starts with one empty piece so last() is valid at once; empty text therefore gives one empty
    // piece, which parseMailboxes() skips.
    QStringList out{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // An escaped character inside quotes is copied together with its backslash, so \" does not
        // end the quoted name. The escapes stay in the piece for parseMailboxes() to undo.
        if (quoted && c == QLatin1Char('\\') && i + 1 < text.size()) {
            out.last() += c;
            out.last() += text.at(++i);
            continue;
        }
        // The quotes themselves are kept. An unclosed one makes the rest of the text a single
        // piece, separators included.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && (c == QLatin1Char(',') || c == QLatin1Char(';')))
            out << QString();
        else
            out.last() += c;
    }
    return out;
}

// Returns the well-formed mailboxes in order and goes on past bad ones. *bad must be empty on
// entry and receives only the first bad piece; with a null pointer bad pieces vanish without
// notice.
QList<Mailbox> parseMailboxes(const QString &text, QString *bad)
{
    QList<Mailbox> out;
    for (const QString &raw : splitRecipients(text)) {
        const QString piece = raw.trimmed();
        // Blank pieces are no error, so "a@x, " and "a@x;;b@y" are accepted.
        if (piece.isEmpty())
            continue;
        Mailbox m;
        // The last "<" opens the address, so a quoted name may contain one. For "Tên <b@y>" the
        // size is 9 and lt is 4: mid(5, 3) gives b@y and left(4), trimmed, gives Tên.
        const qsizetype lt = piece.lastIndexOf(QLatin1Char('<'));
        if (lt >= 0 && piece.endsWith(QLatin1Char('>'))) {
            m.address = piece.mid(lt + 1, piece.size() - lt - 2).trimmed();
            m.name = piece.left(lt).trimmed();
            if (m.name.size() >= 2 && m.name.startsWith(QLatin1Char('"')) && m.name.endsWith(QLatin1Char('"'))) {
                // A quoted name as typed: its quoted pairs stand for their second character.
                const QString inner = m.name.mid(1, m.name.size() - 2);
                // The name has to end up unescaped, because DisplayName() escapes it again and
                // would otherwise double each backslash.
                m.name.clear();
                for (qsizetype i = 0; i < inner.size(); ++i) {
                    if (inner.at(i) == QLatin1Char('\\') && i + 1 < inner.size())
                        ++i;
                    m.name += inner.at(i);
                }
            }
        } else {
            // A piece with "<" but no closing ">" also comes here whole and fails isAddress() on
            // the "<".
            m.address = piece;
        }
        if (!isAddress(m.address)) {
            if (bad && bad->isEmpty())
                *bad = piece;
            continue;
        }
        out << m;
    }
    return out;
}

QByteArray mailboxHeader(const Mailbox &m)
{
    if (m.name.isEmpty())
        return m.address.toUtf8();
    return DisplayName(m.name) + " <" + m.address.toUtf8() + '>';
}

// True for characters 0x20 to 0x7e only, so a tab or any other control character sends the text to
// the encoded form. Empty text counts as plain.
bool isPlainAscii(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() >= 0x7f)
            return false;
    return true;
}

// The sender and the recipients, read once for the headers and the envelope alike.
struct Addresses {
    Mailbox from;
    QList<Mailbox> to, cc;
};
// BuildMime() and Envelope() both take their addresses from here, so the headers and the server
// are given the same people. Malformed pieces are dropped unreported; CheckBeforeSend() has
// refused them before Send() gets this far.
Addresses addressesOf(const Settings &s, const Message &m)
{
    return {{s.name.trimmed(), s.email.trimmed()}, parseMailboxes(m.to, nullptr), parseMailboxes(m.cc, nullptr)};
}

// "Name: value" folded onto lines of at most 78 characters where it can.
QByteArray addressHeader(const char *name, const QList<Mailbox> &list)
{
    QByteArray out = name;
    out += ':';
    int line = out.size();
    for (int i = 0; i < list.size(); ++i) {
        QByteArray item = mailboxHeader(list[i]);
        if (i + 1 < list.size())
            item += ',';
        // The break goes before the blank that leads the item, so the next line starts with white
        // space as folding requires. With items of 40 bytes, "To:" and the first take 44; the
        // second would reach 85, so it starts a new line. The first item never breaks, which would
        // leave the header's first line empty. A name already folded by EncodeHeader() counts in
        // full, so a break can only come early.
        if (i > 0 && line + 1 + item.size() > 76) {
            out += "\r\n";
            line = 0;
        }
        out += ' ';
        out += item;
        line += 1 + item.size();
    }
    return out + "\r\n";
}

// Lines of 76 characters, the MIME limit for base64: 60 bytes give 80 characters, as lines of 76
// and 4. The last line ends in CRLF too, which BuildMime() relies on to start its boundary on a
// fresh line.
QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray b = data.toBase64();
    QByteArray out;
    out.reserve(b.size() + b.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b.size(); i += 76) {
        out += b.mid(i, 76);
        out += "\r\n";
    }
    return out;
}

// A file name parameter: quoted when plain ASCII, else in RFC 2231 form.
QByteArray fileParam(const char *param, const QString &fileName)
{
    bool ascii = true;
    for (QChar c : fileName)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (ascii) {
        QByteArray q = fileName.toLatin1();
        // Backslashes first: the other way round, those added before the quotes would be doubled
        // as well.
        q.replace('\\', "\\\\").replace('"', "\\\"");
        return QByteArray(param) + "=\"" + q + '"';
    }
    // "é.txt" becomes filename*=UTF-8''%C3%A9.txt. Control characters take this path too, so a
    // line break in a file name reaches the header only percent-encoded.
    return QByteArray(param) + "*=UTF-8''" + QUrl::toPercentEncoding(fileName);
}

// Every part body is base64, where "=" is only padding and "_" never occurs, so no content can
// look like the boundary. The "=" is also why the Content-Type header must quote it.
QByteArray boundary()
{
    return "=_cadmostel_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) +
           QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 16);
}

QString describe(CURLcode code, const Settings &s, const char *detail)
{
    const QString where = s.server + QLatin1Char(':') + QString::number(s.port);
    QString text;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        text = QStringLiteral("Không tìm thấy máy chủ thư %1.").arg(s.server);
        break;
    case CURLE_COULDNT_CONNECT:
        text = QStringLiteral("Không kết nối được máy chủ thư %1.").arg(where);
        break;
    // Covers both limits set in Send(): the connect timeout and a transfer that stays below one
    // byte a second for a minute.
    case CURLE_OPERATION_TIMEDOUT:
        text = QStringLiteral("Máy chủ thư %1 không trả lời trong thời gian chờ.").arg(where);
        break;
    case CURLE_LOGIN_DENIED:
        text = QStringLiteral("Máy chủ thư từ chối tài khoản hoặc mật khẩu. Hãy kiểm tra lại cấu hình.");
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
        text = QStringLiteral("Chứng chỉ của máy chủ thư %1 không hợp lệ hoặc không được tin cậy.").arg(s.server);
        break;
    case CURLE_USE_SSL_FAILED:
        text = QStringLiteral("Máy chủ thư %1 không hỗ trợ kết nối bảo mật (STARTTLS).").arg(where);
        break;
    case CURLE_SSL_CONNECT_ERROR:
        text = QStringLiteral("Không lập được kết nối bảo mật với máy chủ thư %1.").arg(where);
        break;
    // Comes from onProgress() returning 1, that is, from SendControl::cancel; it returns directly,
    // without curl's detail.
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("Đã hủy gửi email.");
    default:
        text = QStringLiteral("Gửi email không thành công.");
        break;
    }
    // The buffer starts zeroed, so it reads as empty when curl had nothing to add.
    if (detail && *detail)
        text += QStringLiteral("\n(") + QString::fromUtf8(detail).trimmed() + QLatin1Char(')');
    return text;
}

// The read position of one send. It does not own the data, which has to outlive the transfer.
struct Upload {
    const QByteArray *data = nullptr;
    qsizetype offset = 0;
};

// Curl calls this until it returns 0, the end of the message. Ten bytes read through an 8-byte
// buffer go out as 8, 2 and then 0.
size_t readChunk(char *buffer, size_t size, size_t items, void *user)
{
    auto *u = static_cast<Upload *>(user);
    const qsizetype n = std::min<qsizetype>(qsizetype(size * items), u->data->size() - u->offset);
    memcpy(buffer, u->data->constData() + u->offset, size_t(n));
    u->offset += n;
    return size_t(n);
}

// Runs on the thread that called Send(). A result other than 0 makes curl abort, so a cancel takes
// effect at the next call; a null control means neither progress nor cancel.
int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow)
{
    auto *c = static_cast<SendControl *>(user);
    if (!c)
        return 0;
    if (c->cancel.load())
        return 1;
    if (c->progress)
        c->progress(qint64(ulnow), qint64(ultotal));
    return 0;
}

struct CurlDeleter {
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

} // namespace

// The first call may wait as long as runJob() allows; later ones return the cached answer, which
// spares the read, write and delete helpers that wait on a desktop without a store.
bool SecretStoreAvailable()
{
    if (!g_secretStore) {
        // A read of our own entry: "not found" still means the store answered.
        QKeychain::ReadPasswordJob job(kService);
        job.setKey(keychainKey());
        const QKeychain::Error e = runJob(job);
        g_secretStore = e == QKeychain::NoError || e == QKeychain::EntryNotFound;
    }
    return *g_secretStore;
}

Settings ReadSettings(PassStore *store)
{
    Settings s = storedWithoutPassword();
    PassStore where = PassStore::None;
    // The store wins over a copy in the file. An empty secret counts as none, so the file is still
    // tried.
    if (const auto secret = readSecret(); secret && !secret->isEmpty()) {
        s.password = *secret;
        where = PassStore::SecretStore;
    } else {
        s.password = iniPassword();
        if (!s.password.isEmpty())
            where = PassStore::IniFile;
    }
    if (store)
        *store = where;
    return s;
}

// SSL, sender name and sender email are left out on purpose of the comparison: changing only those
// keeps the stored password. " SMTP.X " equals a stored "smtp.x", but an account that differs in
// case is a different one.
bool ConnectionChanged(const Settings &s)
{
    const Settings stored = storedWithoutPassword();
    // Host names compare without case; the account as the server reads it.
    return stored.server.compare(s.server.trimmed(), Qt::CaseInsensitive) != 0 || stored.port != s.port ||
           stored.user != s.user.trimmed();
}

Saved SaveSettings(const Settings &s)
{
    Saved out;
    // The dialog's keys go in one write of the file: a failure leaves every
    // key as it was, never a new server beside the old account.
    QVector<IniEntry> keys;
    const auto put = [&keys](const char *key, const QString &value) { keys.append({kSection, QLatin1String(key), value}); };
    // Clearing the list after each write means a second call writes only the keys added since.
    const auto write = [&out, &keys] {
        const filewrite::Written w = modDeclares::WriteIni(keys);
        keys.clear();
        out.ok = w.ok();
        out.error = w.error;
        return out.ok;
    };
    // A password of blanks only counts as empty, which means "keep the stored one" and not "store
    // blanks".
    const QString pass = s.password.trimmed();
    // The stored password belongs to the stored server and account: it goes
    // before they change, so no other server is ever sent it.
    if (pass.isEmpty() && ConnectionChanged(s)) {
        // Nothing has been written yet, so the file still holds the complete old configuration
        // when the store will not give up its entry.
        if (!deleteSecret()) {
            out.ok = false;
            return out;
        }
        put("SMTPPass", QString());
        out.passwordDropped = true;
    }
    put("SMTPServer", s.server.trimmed());
    put("SMTPPort", QString::number(s.port));
    put("SMTPUser", s.user.trimmed());
    put("SMTPSSL", s.ssl ? QStringLiteral("1") : QStringLiteral("0"));
    put("SMTPName", s.name.trimmed());
    put("SMTPEmail", s.email.trimmed());
    // A new password goes to the secret store once the file names its server
    // (the file's old copy goes in the same write); without a store, the file
    // keeps it, its owner's only.
    const bool toStore = !pass.isEmpty() && SecretStoreAvailable();
    // With no new password the key stays out of the write, unless it was cleared above, and the
    // file's stored value is left alone.
    if (!pass.isEmpty())
        put("SMTPPass", toStore ? QString() : modUniAbc::StrToHex(pass));
    // Returning here leaves the new password out of the secret store, so it is never kept beside
    // settings that were not saved.
    if (!write())
        return out;
    if (toStore && writeSecret(pass)) {
        out.store = PassStore::SecretStore;
        return out;
    }
    if (toStore) {
        // The store answered but refused: the file keeps the password after all.
        put("SMTPPass", modUniAbc::StrToHex(pass));
        if (!write())
            return out;
    }
    // A password still in play here is in the file, since the store's success returned above.
    // Without one, store stays None.
    if (!pass.isEmpty()) {
        QFile::setPermissions(modDeclares::iniPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        out.store = PassStore::IniFile;
    }
    return out;
}

QStringList ParseAddresses(const QString &text, QString *bad)
{
    QStringList out;
    for (const Mailbox &m : parseMailboxes(text, bad))
        out << m.address;
    return out;
}

// Gives the first reason found, presence first and files last. Send() calls it itself, so a
// caller's earlier check is not relied on.
QString CheckBeforeSend(const Settings &s, const Message &m)
{
    if (s.server.isEmpty() || s.user.isEmpty() || s.password.isEmpty() || s.email.isEmpty())
        return QStringLiteral("Chưa cấu hình gửi email: hãy nhập máy chủ, tài khoản, mật khẩu và email người gửi "
                              "trong Cấu hình.");
    if (s.port < 1 || s.port > 65535)
        return QStringLiteral("Cổng của máy chủ thư không hợp lệ.");
    if (hasLineBreak(s.server) || hasLineBreak(s.user) || hasLineBreak(s.name) || hasLineBreak(s.email))
        return QStringLiteral("Cấu hình gửi email không được chứa dấu xuống dòng.");
    if (!isAddress(s.email))
        return QStringLiteral("Email người gửi không hợp lệ: %1").arg(s.email);
    // The parser trims each piece and would accept "a@x,\nb@y"; this test is what refuses a list
    // spread over lines.
    if (hasLineBreak(m.to) || hasLineBreak(m.cc))
        return QStringLiteral("Địa chỉ email không được chứa dấu xuống dòng.");
    if (hasLineBreak(m.subject))
        return QStringLiteral("Tiêu đề không được chứa dấu xuống dòng.");
    QString bad;
    const QStringList to = ParseAddresses(m.to, &bad);
    // Cc is parsed only while To is clean, so the message names the first bad address in reading
    // order.
    if (bad.isEmpty())
        ParseAddresses(m.cc, &bad);
    if (!bad.isEmpty())
        return QStringLiteral("Địa chỉ email không hợp lệ: %1").arg(bad);
    // Recipients in Cc alone are not enough.
    if (to.isEmpty())
        return QStringLiteral("Chưa nhập email cần gửi tới.");
    for (const QString &path : m.attachments) {
        // The file is actually opened, because isFile() rules out folders but says nothing about
        // the right to read. BuildMime() checks again in case it changes in between.
        QFile f(path);
        if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
            return QStringLiteral("Không đọc được file đính kèm:\n%1\nEmail chưa được gửi.").arg(path);
    }
    return {};
}

QByteArray EncodeHeader(const QString &text, int lead)
{
    constexpr int kLine = 78;
    // "=?" in plain text would read as an encoded word.
    if (isPlainAscii(text) && !text.contains(QStringLiteral("=?"))) {
        const QByteArray plain = text.toLatin1();
        if (lead + plain.size() <= kLine)
            return plain;
        // Folded before a blank that a word follows, so unfolding gives the text back.
        QByteArray out;
        qsizetype line = lead, start = 0;
        bool fits = true;
        // Appends one stretch of the text, breaking first when it would pass the limit; the first
        // stretch has no break before it. Once a line is too long, fits stays false and the folded
        // text is given up for encoded words.
        const auto piece = [&](qsizetype from, qsizetype to) {
            const QByteArray p = plain.mid(from, to - from);
            if (!out.isEmpty() && line + p.size() > kLine) {
                out += "\r\n";
                line = 0;
            }
            out += p;
            line += p.size();
            fits = fits && line <= kLine;
        };
        // Each fold point is the last blank of a run: "ab  cd" splits into "ab " and " cd".
        // Leading and trailing blanks are no fold points, so no line consists of blanks alone.
        for (qsizetype i = 1; i + 1 < plain.size(); ++i)
            if (plain[i] == ' ' && plain[i + 1] != ' ') {
                piece(start, i);
                start = i;
            }
        piece(start, plain.size());
        if (fits)
            return out;
    }
    // Encoded words of at most 75 characters, each on a line of at most 78
    // with what precedes it, cut between characters, joined by folding white space.
    QByteArray out;
    QByteArray chunk;
    const auto room = [&] {
        const int width = std::min(75, (out.isEmpty() ? kLine - lead : kLine - 1)) - 12; // "=?UTF-8?B?" "?="
        return std::max(3, width / 4 * 3);
    };
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        // Decoders drop white space between neighbouring encoded words, so the fold adds no blank
        // to the text.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is taken as one character; split, neither half would convert to valid
        // UTF-8.
        qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray ch = text.mid(i, len).toUtf8();
        i += len - 1;
        // room() is asked each time because it changes once the first word is out. An empty chunk
        // takes its character whatever the room.
        if (!chunk.isEmpty() && chunk.size() + ch.size() > room())
            flush();
        chunk += ch;
    }
    flush();
    return out;
}

QByteArray DisplayName(const QString &name)
{
    if (!isPlainAscii(name) || name.contains(QStringLiteral("=?")))
        return EncodeHeader(name);
    // Words of atext joined by single blanks go as they are.
    static const QRegularExpression atoms(QStringLiteral(R"(^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+( [A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*$)"));
    QByteArray plain = name.toLatin1();
    // "John Smith" goes as it is; "A. Smith", with its dot, or a name with two blanks in a row is
    // quoted.
    if (atoms.match(name).hasMatch())
        return plain;
    // Reverses the unescaping in parseMailboxes(): A "B" goes out as "A \"B\"".
    plain.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + plain + '"';
}

// The sender is always first, which Send() relies on when it splits the list. A recipient named
// twice appears twice.
QStringList Envelope(const Settings &s, const Message &m)
{
    const Addresses a = addressesOf(s, m);
    QStringList out{a.from.address};
    for (const Mailbox &b : a.to + a.cc)
        out << b.address;
    return out;
}

// Empty only on failure, since a built message has at least its headers; Send() tests for exactly
// that.
QByteArray BuildMime(const Settings &s, const Message &m, QString *error)
{
    const Addresses a = addressesOf(s, m);
    const QByteArray domain = a.from.address.mid(a.from.address.indexOf(QLatin1Char('@')) + 1).toUtf8();

    QByteArray head;
    head += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    head += addressHeader("From", {a.from});
    head += addressHeader("To", a.to);
    if (!a.cc.isEmpty())
        head += addressHeader("Cc", a.cc);
    head += "Subject: " + EncodeHeader(m.subject, 9) + "\r\n";
    head += "Message-ID: <" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + '.' +
            QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36) + '@' + domain + ">\r\n";
    head += "MIME-Version: 1.0\r\n";

    QString body = m.body;
    // Reduced to LF before expanding, so a body with mixed line ends gets CRLF throughout and an
    // existing CRLF does not become CR CR LF.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // Carries its own content headers, so the same block can follow the main headers directly or
    // stand as the first part of a multipart message.
    const QByteArray text = "Content-Type: text/plain; charset=utf-8\r\n"
                            "Content-Transfer-Encoding: base64\r\n\r\n" +
                            base64Lines(body.toUtf8());
    if (m.attachments.isEmpty())
        return head + text;

    const QByteArray b = boundary();
    QByteArray out = head + "Content-Type: multipart/mixed; boundary=\"" + b + "\"\r\n\r\n";
    out += "--" + b + "\r\n" + text;
    QMimeDatabase mimes;
    for (const QString &path : m.attachments) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("Không đọc được file đính kèm:\n%1\nEmail chưa được gửi.").arg(path);
            return {};
        }
        const QByteArray data = f.readAll();
        // readAll() returns what it got before an error, so without this test a cut-off attachment
        // would be sent as if whole.
        if (f.error() != QFileDevice::NoError) {
            if (error)
                *error = QStringLiteral("Không đọc được file đính kèm:\n%1\nEmail chưa được gửi.").arg(path);
            return {};
        }
        // Only the name goes into the message, never the folder it came from.
        const QString fileName = QFileInfo(path).fileName();
        out += "--" + b + "\r\n";
        out += "Content-Type: " + mimes.mimeTypeForFileNameAndData(fileName, data).name().toLatin1() + "; " +
               fileParam("name", fileName) + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment; " + fileParam("filename", fileName) + "\r\n\r\n";
        out += base64Lines(data);
    }
    out += "--" + b + "--\r\n";
    return out;
}

SendResult Send(const Settings &s, const Message &m, SendControl *control)
{
    SendResult r;
    if (const QString refused = CheckBeforeSend(s, m); !refused.isEmpty()) {
        r.error = refused;
        return r;
    }
    // Built completely before any connection is made, so an unreadable attachment ends the send
    // with the server never contacted.
    const QByteArray mime = BuildMime(s, m, &r.error);
    if (mime.isEmpty())
        return r;

    static std::once_flag once;
    // The initialisation is process-wide; call_once keeps sends on several threads from running it
    // at the same time.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        r.error = QStringLiteral("Gửi email không thành công.");
        return r;
    }
    CURL *c = curl.get();
    const QByteArray url = QStringLiteral("%1://%2:%3")
                               .arg(s.ssl ? QStringLiteral("smtps") : QStringLiteral("smtp"), s.server)
                               .arg(s.port)
                               .toUtf8();
    const QByteArray user = s.user.toUtf8();
    const QByteArray pass = s.password.toUtf8();
    const QStringList envelope = Envelope(s, m);
    const QByteArray mailFrom = '<' + envelope.first().toUtf8() + '>';
    // Curl keeps only a pointer to this list, as it does to up and detail, so all three must live
    // until curl_easy_perform() returns.
    std::unique_ptr<curl_slist, SlistDeleter> rcpt;
    // Append returns the head of the list, hence the release and reset around it. mid(1) skips the
    // sender.
    for (const QString &a : envelope.mid(1))
        rcpt.reset(curl_slist_append(rcpt.release(), ('<' + a.toUtf8() + '>').constData()));
    const QByteArray caFile = qgetenv("CADMOSTEL_SMTP_CA");
    char detail[CURL_ERROR_SIZE] = {};
    Upload up{&mime, 0};

    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 also requires the certificate to name the host connected to, not merely to be
    // validly signed.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, pass.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, mailFrom.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readChunk);
    curl_easy_setopt(c, CURLOPT_READDATA, &up);
    // Tells curl the full size in advance, which gives the progress callback its total.
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(mime.size()));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(ConnectTimeout));
    // A server that stops answering mid-way ends the send instead of hanging it.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    // Keeps curl from using signals for its timeouts, which is needed when sends run on worker
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
    // Progress is off by default in curl; without this line onProgress() would not run and a
    // cancel would have no effect.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, control);

    const CURLcode code = curl_easy_perform(c);
    if (code == CURLE_OK) {
        r.ok = true;
        return r;
    }
    r.error = describe(code, s, detail);
    return r;
}

} // namespace modEmail
