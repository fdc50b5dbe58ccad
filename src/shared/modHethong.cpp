/*
 * Builds password hashes and checks typed passwords, decides which account names may be used, and
 * writes the activity log, with the database work going through the shared gConnection. A stored
 * password is either a libsodium hash, told by its prefix, or an older readable value; a match on
 * the latter asks the caller to store a new hash. A name is first tested for its characters and
 * then looked up in Users or Giaovien, and the answer holds only while the lock from
 * LockAccountNames is held. gMaUser, the signed-in account, signs each log row and is ticked in
 * the user combo.
 */
#include "shared/modHethong.h"

#include "shared/Globals.h"
#include "shared/db/Dialect.h"
#include "shared/modUniAbc.h"

#include <sodium.h>
#include <stdexcept>

namespace modHethong {

namespace {
// Maps printable ASCII onto printable Latin-1, so a scrambled password stays
// on one line of the INI file.
constexpr ushort kMask = 0x80;

// sodium_init runs once, when the static is first reached. It gives 0 on success and 1 when the
// library was already set up, so only a negative result is an error. That result is kept too:
// after a failure each later call throws again without another try.
void initSodium()
{
    static const int rc = sodium_init();
    if (rc < 0)
        throw std::runtime_error("Không khởi tạo được thư viện mã hoá.");
}
} // namespace

// Flips a single bit of each character: "A" (0x41) becomes U+00C1, and U+00C1 becomes "A" again.
// The length stays the same.
QString ScrambleText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        out += QChar(ushort(c.unicode() ^ kMask));
    return out;
}

namespace {

// Widths of the log's text columns: a longer text is cut, never refused.
constexpr int kMaUserWidth = kLogUserWidth;
constexpr int kCuasoWidth = 200;
constexpr int kCongviecWidth = 500;
constexpr int kGhichuWidth = 500;

// Width counts UTF-16 units and must be at least 1, since width - 1 is used as an index. With
// width 50 and the first half of a pair at index 49, 49 units are kept.
QString cut(const QString &text, int width)
{
    if (text.size() <= width)
        return text;
    // Never split a character made of two UTF-16 units.
    const int n = text.at(width - 1).isHighSurrogate() ? width - 1 : width;
    return text.left(n);
}

} // namespace

void GhiNhatky(const QString &cuaso, const QString &congviec, const QString &ghichu)
{
    // The "&" marks go before the cut, so they take up none of the column's width.
    QString action = congviec;
    action.remove(QLatin1Char('&'));
    const QString note = cut(ghichu.trimmed(), kGhichuWidth);
    // Only the time expression is put into the SQL text, because a function call cannot be bound.
    // The window name is composed (NFC) before it is cut; otherwise a letter and its accents could
    // count as several characters and be cut apart.
    gConnection.exec(QStringLiteral("INSERT INTO Nhatky (Thoigian, MaUser, Cuaso, Congviec, Ghichu) "
                                    "VALUES (%1, ?, ?, ?, ?)")
                         .arg(db::dialect::now(gConnection)),
                     {cut(gMaUser, kMaUserWidth), cut(cuaso.normalized(QString::NormalizationForm_C), kCuasoWidth),
                      cut(action, kCongviecWidth), note.isEmpty() ? QVariant() : QVariant(note)});
}

bool IsQuantri(const QString &maUser)
{
    return gConnection.scalar(QStringLiteral("SELECT Quantri FROM Users WHERE MaUser = ?"), {maUser}).toBool();
}

QVector<ComboUserItem> ComboUserItems()
{
    QVector<ComboUserItem> items;
    gConnection.forEach(QStringLiteral("SELECT MaUser, Name, Quantri FROM Users ORDER BY MaUser"), {},
                        [&](const QSqlQuery &q) {
                            ComboUserItem item;
                            item.key = q.value(0).toString();
                            // Only the shown text is in lower case; key keeps the spelling stored
                            // in Users.
                            item.text = item.key.toLower();
                            const db::Value name(q.value(1));
                            if (!name.isNull())
                                item.text += QStringLiteral(" - ") + name.toString().trimmed();
                            // Case is ignored here, so a gMaUser of "Admin" still ticks the row
                            // "admin".
                            item.ticked = db::Value(q.value(2)).toBool()
                                          || item.key.compare(gMaUser, Qt::CaseInsensitive) == 0;
                            item.data = item.ticked ? 1 : 0;
                            items.append(item);
                        });
    return items;
}

QString ComboUserCaption()
{
    return QStringLiteral("Chọn user");
}

// Each call draws a new random salt and writes it, with the cost settings, into the result.
// Hashing one password twice therefore gives two different texts, and a password can be tested
// only through CheckPassword, not by comparing hashes.
QString HashPassword(const QString &password)
{
    initSodium();
    const QByteArray plain = password.trimmed().toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, plain.constData(), quint64(plain.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("Không đủ bộ nhớ để mã hoá mật khẩu.");
    return QString::fromLatin1(out);
}

bool IsPasswordHash(const QString &stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_STRPREFIX));
}

PasswordMatch CheckPassword(const db::Value &stored, const QString &typed, LegacyPassword legacy)
{
    if (stored.isNull())
        return PasswordMatch::No;
    const QString value = stored.toString();
    const QString plainText = typed.trimmed();
    // The form of the stored value decides the path, so legacy matters only for values without the
    // hash prefix.
    if (IsPasswordHash(value)) {
        initSodium();
        const QByteArray hash = value.trimmed().toLatin1();
        // Hashes are made of the trimmed password.
        const QByteArray plain = plainText.toUtf8();
        if (crypto_pwhash_str_verify(hash.constData(), plain.constData(), quint64(plain.size())) != 0)
            return PasswordMatch::No;
        // Reached only after the password matched. A nonzero answer means the hash was made with
        // other cost settings than HashPassword uses now, so raising those settings renews old
        // hashes as their owners sign in.
        const bool outdated = crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                             crypto_pwhash_MEMLIMIT_INTERACTIVE)
                              != 0;
        return outdated ? PasswordMatch::YesRehash : PasswordMatch::Yes;
    }
    // A match on an older value gives YesRehash and not Yes, because the value still has to be
    // replaced by a hash.
    const QString clear = legacy == LegacyPassword::Scrambled ? ScrambleText(value) : value;
    return clear.trimmed() == plainText ? PasswordMatch::YesRehash : PasswordMatch::No;
}

QString AccountNameProblem(const QString &name)
{
    if (name.size() > kLogUserWidth)
        return QStringLiteral("Tên user dài quá %1 ký tự.").arg(kLogUserWidth);
    static const QString marks = QStringLiteral("._-@'");
    // Both flags are gathered over the whole name before a message is chosen, so the wider one
    // wins: "a b#" is answered with the list of allowed characters, "a b" with the message on
    // blanks and accents.
    bool blankOrAccent = false, other = false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || marks.contains(c))
            continue;
        if (u == ' ' || modUniAbc::UnicodeAlphabet().contains(c))
            blankOrAccent = true;
        else
            other = true;
    }
    if (other)
        return QStringLiteral("Tên user chỉ được gồm chữ cái không dấu, chữ số và các dấu . _ - @ '");
    if (blankOrAccent)
        return QStringLiteral("Tên user chứa khoảng trống hoặc dấu tiếng Việt.");
    return {};
}

// One key serves all names, since a clash can come from either of two tables and a lock on rows
// could not cover a name that does not exist yet.
void LockAccountNames()
{
    db::dialect::lockName(gConnection, QStringLiteral("Users"), QStringLiteral("accounts"));
}

bool StaffNameTaken(const QString &name)
{
    return !gConnection.scalar(QStringLiteral("SELECT MaUser FROM Users WHERE MaUser = ?"), {name.trimmed()}).isNull();
}

bool TeacherLoginTaken(const QString &login, const QString &exceptMaGV)
{
    return !gConnection
                .scalar(QStringLiteral("SELECT Maso FROM Giaovien WHERE Maso = ? AND MaGV <> ? LIMIT 1"),
                        {login.trimmed(), exceptMaGV})
                .isNull();
}

// Does not look for another teacher with the same login; TeacherLoginTaken answers that. An empty
// login means the teacher has none and is accepted.
QString TeacherLoginProblem(const QString &login, const QString &maGV)
{
    const QString l = login.trimmed();
    if (l.isEmpty())
        return {};
    // A login the teacher already holds stays his, whatever it is made of.
    if (!maGV.isEmpty() &&
        !gConnection.scalar(QStringLiteral("SELECT MaGV FROM Giaovien WHERE MaGV = ? AND Maso = ?"), {maGV, l}).isNull())
        return {};
    // The log names teachers by their login too: a look-alike of another name is no login.
    if (const QString problem = AccountNameProblem(l); !problem.isEmpty())
        return QStringLiteral("Mã giáo viên %1 không dùng được để đăng nhập: ").arg(l) + problem;
    if (!StaffNameTaken(l))
        return {};
    return QStringLiteral("Mã giáo viên %1 trùng với tên một tài khoản người dùng.").arg(l);
}

} // namespace modHethong
