#include "shared/Ini.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>

namespace {

constexpr int kMaxValue = 499;

// Windows trims blanks and tabs only: other characters (a scrambled space is
// U+00A0) belong to the value.
QString trimBlanks(const QString &s)
{
    int b = 0, e = int(s.size());
    while (b < e && (s.at(b) == QLatin1Char(' ') || s.at(b) == QLatin1Char('\t')))
        ++b;
    while (e > b && (s.at(e - 1) == QLatin1Char(' ') || s.at(e - 1) == QLatin1Char('\t')))
        --e;
    return s.mid(b, e - b);
}

// One line of a file in UTF-8, or byte for character where it is not UTF-8
// (a value another tool wrote in an 8-bit code page, TCVN3 bytes): a stray
// byte spoils only its own value, never the file.
QString decodeLine(const QByteArray &line)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(line);
    return utf8.hasError() ? QString::fromLatin1(line) : text;
}

enum class Load { Ok, Unreadable, Undecodable };

// The file's lines; Unreadable when it exists but cannot be read, Undecodable
// when its text cannot be told for certain (a NUL byte without a byte-order
// mark: UTF-16 whose byte order is unknown). Either leaves lines empty.
Load readLines(const QString &path, QStringList *lines)
{
    lines->clear();
    QFile f(path);
    if (!f.exists())
        return Load::Ok;
    if (!f.open(QIODevice::ReadOnly))
        return Load::Unreadable;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return Load::Unreadable;
    QString text;
    // Windows writes UTF-16 files with their byte-order mark.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                             QStringDecoder::Flag::Stateless);
        text = utf16.decode(bytes.mid(2));
    } else if (bytes.contains('\0')) {
        return Load::Undecodable;
    } else {
        const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
        for (const QByteArray &line : body.split('\n'))
            text += decodeLine(line) + QLatin1Char('\n');
        text.chop(1);
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    *lines = text.split(QLatin1Char('\n'));
    if (!lines->isEmpty() && lines->last().isEmpty())
        lines->removeLast();
    return Load::Ok;
}

QStringList readLines(const QString &path)
{
    QStringList lines;
    readLines(path, &lines);
    return lines;
}

bool isSection(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const int end = t.indexOf(QLatin1Char(']'));
    if (end < 0)
        return false;
    if (name)
        *name = t.mid(1, end - 1).trimmed();
    return true;
}

bool isKey(const QString &line, const QString &key, QString *value)
{
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    if (line.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) != 0)
        return false;
    if (value)
        *value = line.mid(eq + 1);
    return true;
}

} // namespace

QString IniFile::read(const QString &section, const QString &key, const QString &def) const
{
    const QStringList lines = readLines(m_path);
    bool inSection = false;
    QString raw = def;
    bool found = false;
    for (const QString &line : lines) {
        QString name;
        if (isSection(line, &name)) {
            inSection = name.compare(section.trimmed(), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (inSection && isKey(line, key, &raw)) {
            found = true;
            break;
        }
    }
    QString v = found ? trimBlanks(raw) : raw;
    // Windows drops one pair of quotes around a stored value.
    if (found && v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        v = v.mid(1, v.size() - 2);
    v.truncate(kMaxValue);
    return trimBlanks(v);
}

bool IniFile::write(const QString &section, const QString &key, const QString &value) const
{
    // A file that exists but cannot be read, or read for certain, is never
    // replaced by one key: every reader would lose the rest.
    QStringList lines;
    if (readLines(m_path, &lines) != Load::Ok)
        return false;
    QString clean = value;
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString entry = key.trimmed() + QLatin1Char('=') + clean;

    int sectionAt = -1;
    int lastInSection = -1;
    bool written = false;
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (isSection(lines.at(i), &name)) {
            if (sectionAt >= 0)
                break;
            if (name.compare(section.trimmed(), Qt::CaseInsensitive) == 0) {
                sectionAt = i;
                lastInSection = i;
            }
            continue;
        }
        if (sectionAt < 0)
            continue;
        if (isKey(lines.at(i), key, nullptr)) {
            const QString original = lines.at(i).left(lines.at(i).indexOf(QLatin1Char('='))).trimmed();
            lines[i] = original + QLatin1Char('=') + clean;
            written = true;
            break;
        }
        if (!lines.at(i).trimmed().isEmpty())
            lastInSection = i;
    }
    if (!written) {
        if (sectionAt < 0) {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines << QString();
            lines << QLatin1Char('[') + section.trimmed() + QLatin1Char(']') << entry;
        } else {
            lines.insert(lastInSection + 1, entry);
        }
    }

    // The file may hold the database login: owner-only, also when an older
    // file was readable by others (the saved copy would take its mode).
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(lines.join(QLatin1String("\r\n")).toUtf8());
    f.write("\r\n");
    if (!f.commit())
        return false;
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

QString IniFile::writeProblem() const
{
    const QString name = QDir::toNativeSeparators(m_path);
    QStringList lines;
    switch (readLines(m_path, &lines)) {
    case Load::Undecodable:
        return QStringLiteral("Tệp %1 không đọc được chắc chắn (có thể là UTF-16 không có dấu BOM) nên chương trình không ghi vào, "
                              "để khỏi làm hỏng tệp.\r\nHãy lưu lại tệp ở dạng UTF-8 hoặc UTF-16 có dấu BOM.")
            .arg(name);
    case Load::Unreadable:
        return QStringLiteral("Không đọc được tệp %1 nên chương trình không ghi vào.").arg(name);
    case Load::Ok:
        break;
    }
    return QStringLiteral("Không ghi được tệp %1: hãy kiểm tra quyền ghi vào tệp và thư mục chứa nó.").arg(name);
}
