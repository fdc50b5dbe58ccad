#include "shared/Ini.h"

#include "shared/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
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

// How the file's text is stored, kept when the file is written again.
enum class Encoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

struct Marked {
    const char *mark;
    int size;
    Encoding encoding;
    QStringConverter::Encoding qt;
};

// Byte-order marks, UTF-32 before UTF-16: FF FE 00 00 opens UTF-32LE (an
// INI file never holds a NUL character, so never UTF-16LE starting with one).
constexpr Marked kMarks[] = {
    {"\xFF\xFE\x00\x00", 4, Encoding::Utf32LE, QStringConverter::Utf32LE},
    {"\x00\x00\xFE\xFF", 4, Encoding::Utf32BE, QStringConverter::Utf32BE},
    {"\xFF\xFE", 2, Encoding::Utf16LE, QStringConverter::Utf16LE},
    {"\xFE\xFF", 2, Encoding::Utf16BE, QStringConverter::Utf16BE},
};

// The file's lines; Unreadable when it exists but cannot be read, Undecodable
// when its text cannot be told for certain (a NUL byte without a byte-order
// mark, a marked file with bytes its encoding does not allow, a NUL
// character). Either leaves lines empty.
Load readLines(const QString &path, QStringList *lines, Encoding *encoding = nullptr)
{
    lines->clear();
    if (encoding)
        *encoding = Encoding::Utf8;
    QFile f(path);
    if (!f.exists())
        return Load::Ok;
    if (!f.open(QIODevice::ReadOnly))
        return Load::Unreadable;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return Load::Unreadable;
    QString text;
    const Marked *marked = nullptr;
    for (const Marked &m : kMarks)
        if (bytes.startsWith(QByteArrayView(m.mark, m.size))) {
            marked = &m;
            break;
        }
    if (marked) {
        // Windows writes UTF-16 files with their byte-order mark.
        QStringDecoder decoder(marked->qt, QStringDecoder::Flag::Stateless);
        const QByteArray body = bytes.mid(marked->size);
        text = decoder.decode(body);
        // Certain only when the text gives its bytes back: a cut character or
        // half a surrogate pair decodes to a stand-in without an error.
        QStringEncoder back(marked->qt, QStringEncoder::Flag::Stateless);
        if (decoder.hasError() || text.contains(QChar(0)) || !QStringView(text).isValidUtf16()
            || QByteArray(back.encode(text)) != body)
            return Load::Undecodable;
        if (encoding)
            *encoding = marked->encoding;
    } else if (bytes.contains('\0')) {
        return Load::Undecodable;
    } else {
        const bool bom = bytes.startsWith("\xEF\xBB\xBF");
        if (encoding && bom)
            *encoding = Encoding::Utf8Bom;
        const QByteArray body = bom ? bytes.mid(3) : bytes;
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

// The text in the encoding the file had, with its byte-order mark.
QByteArray encode(const QString &text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    default:
        break;
    }
    for (const Marked &m : kMarks)
        if (m.encoding == encoding) {
            QStringEncoder encoder(m.qt, QStringEncoder::Flag::Stateless);
            return QByteArray(m.mark, m.size) + QByteArray(encoder.encode(text));
        }
    return text.toUtf8();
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

namespace {

// Why a file is not written when it cannot be read, or decoded for certain; "" when it can.
QString loadProblem(Load load, const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    switch (load) {
    case Load::Undecodable:
        return QStringLiteral("Tệp %1 không đọc được chắc chắn (không rõ bảng mã, hoặc có byte không hợp lệ với bảng mã của nó) "
                              "nên chương trình không ghi vào, để khỏi làm hỏng tệp.\r\n"
                              "Hãy lưu lại tệp ở dạng UTF-8, hoặc UTF-16/UTF-32 có dấu BOM.")
            .arg(shown);
    case Load::Unreadable:
        return QStringLiteral("Không đọc được tệp %1 nên chương trình không ghi vào.").arg(shown);
    case Load::Ok:
        break;
    }
    return {};
}

} // namespace

filewrite::Written IniFile::write(const QString &section, const QString &key, const QString &value) const
{
    return write(QVector<IniEntry>{{section, key, value}});
}

namespace {

// Puts one key in its section, creating the section or the key as needed.
void putEntry(QStringList &lines, const IniEntry &e)
{
    QString clean = e.value;
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString entry = e.key.trimmed() + QLatin1Char('=') + clean;

    int sectionAt = -1;
    int lastInSection = -1;
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (isSection(lines.at(i), &name)) {
            if (sectionAt >= 0)
                break;
            if (name.compare(e.section.trimmed(), Qt::CaseInsensitive) == 0) {
                sectionAt = i;
                lastInSection = i;
            }
            continue;
        }
        if (sectionAt < 0)
            continue;
        if (isKey(lines.at(i), e.key, nullptr)) {
            const QString original = lines.at(i).left(lines.at(i).indexOf(QLatin1Char('='))).trimmed();
            lines[i] = original + QLatin1Char('=') + clean;
            return;
        }
        if (!lines.at(i).trimmed().isEmpty())
            lastInSection = i;
    }
    if (sectionAt < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + e.section.trimmed() + QLatin1Char(']') << entry;
    } else {
        lines.insert(lastInSection + 1, entry);
    }
}

} // namespace

filewrite::Written IniFile::write(const QVector<IniEntry> &entries) const
{
    // A file that exists but cannot be read, or read for certain, is never
    // replaced by a few keys: every reader would lose the rest.
    if (entries.isEmpty())
        return {};
    QStringList lines;
    Encoding encoding = Encoding::Utf8;
    if (const QString why = loadProblem(readLines(m_path, &lines, &encoding), m_path); !why.isEmpty())
        return {why};
    for (const IniEntry &e : entries)
        putEntry(lines, e);
    // The file may hold the database login: owner-only, also when an older
    // file was readable by others.
    return filewrite::writeFile(m_path, encode(lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n"), encoding),
                                filewrite::Access::OwnerOnly);
}
