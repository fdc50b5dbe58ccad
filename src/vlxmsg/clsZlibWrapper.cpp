/*
 * Compresses and expands data in memory with zlib's compress2 and uncompress. The two byte array
 * methods do the work; the string methods convert to bytes and back around them, and the file
 * methods read the whole input, call them and write the result. New data is built in a separate
 * buffer and replaces the caller's only on Z_OK. Files are written through QSaveFile, so the
 * target is replaced at the commit and not before.
 */
#include "vlxmsg/clsZlibWrapper.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <cmath>
#include <limits>
#include <new>

namespace {

// QByteArray holds a little under 2 GiB.
constexpr qint64 kMaxBuffer = std::numeric_limits<int>::max() - 64;

// Turns both an oversized request and a failed allocation into false, so callers can return
// Z_MEM_ERROR instead of letting an exception out. A negative size gives an empty buffer.
bool allocate(QByteArray &buf, qint64 size)
{
    if (size > kMaxBuffer)
        return false;
    try {
        buf.resize(qsizetype(std::max<qint64>(size, 0)));
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

// A text as bytes, one per character; false when a character is not a byte.
bool textBytes(const QString &text, QByteArray &bytes)
{
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    bytes = text.toLatin1();
    return true;
}

bool writeFile(const QString &path, const QByteArray &head, const QByteArray &body)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The buffered bytes are flushed and checked before the commit: a commit
    // alone reports success after a failed flush and leaves the file emptied.
    // (This library stands apart from the data kit and its shared write.)
    if (f.write(head) != head.size() || f.write(body) != body.size() || !f.flush() || f.error() != QFileDevice::NoError) {
        // After cancelWriting(), commit() discards the temporary file and leaves the existing
        // target alone.
        f.cancelWriting();
        f.commit();
        return false;
    }
    return f.commit();
}

} // namespace

qint64 clsZlibWrapper::bufferSize(qint64 n)
{
    // For 100 bytes this gives 100 + 1 + 12 = 113. For 50 it is 62.5, which rounds to 62.
    return qint64(std::nearbyint(double(n) + double(n) * 0.01 + 12)); // halves to even
}

int clsZlibWrapper::CompressByteArray(QByteArray &TheData, int CompressionLevel)
{
    m_originalSize = int(TheData.size());
    QByteArray out;
    if (!allocate(out, bufferSize(TheData.size())))
        return Z_MEM_ERROR;
    // The length goes in as the buffer's capacity and comes back as the number of bytes written,
    // which is why the buffer is cut to it on success.
    uLongf len = uLongf(out.size());
    const int rc = compress2(reinterpret_cast<Bytef *>(out.data()), &len,
                             reinterpret_cast<const Bytef *>(TheData.constData()), uLong(TheData.size()),
                             CompressionLevel);
    m_compressedSize = int(len);
    if (rc == Z_OK) {
        out.truncate(qsizetype(len));
        TheData = out;
    }
    return rc;
}

int clsZlibWrapper::DecompressByteArray(QByteArray &TheData, int OrigSize)
{
    // OrigSize is the caller's figure and serves to size the buffer: 1000 gives room for 1022
    // bytes. The final length comes from the stream itself, and a result that does not fit makes
    // zlib return Z_BUF_ERROR.
    m_originalSize = OrigSize;
    m_compressedSize = int(TheData.size());
    QByteArray out;
    if (!allocate(out, bufferSize(OrigSize)))
        return Z_MEM_ERROR;
    uLongf len = uLongf(out.size());
    const int rc = uncompress(reinterpret_cast<Bytef *>(out.data()), &len,
                              reinterpret_cast<const Bytef *>(TheData.constData()), uLong(TheData.size()));
    if (rc == Z_OK) {
        out.truncate(qsizetype(len));
        TheData = out;
    }
    return rc;
}

int clsZlibWrapper::CompressString(QString &TheString, int CompressionLevel)
{
    QByteArray bytes;
    if (!textBytes(TheString, bytes)) {
        // No compression ran, so only the original size is updated, in characters; CompressedSize
        // keeps its earlier value.
        m_originalSize = int(TheString.size());
        return Z_DATA_ERROR;
    }
    const int rc = CompressByteArray(bytes, CompressionLevel);
    // Latin-1 maps each byte to the character with the same code, so the compressed bytes survive
    // being held in a string.
    if (rc == Z_OK)
        TheString = QString::fromLatin1(bytes);
    return rc;
}

int clsZlibWrapper::DecompressString(QString &TheString, int OrigSize)
{
    QByteArray bytes;
    if (!textBytes(TheString, bytes)) {
        m_originalSize = OrigSize;
        m_compressedSize = int(TheString.size());
        return Z_DATA_ERROR;
    }
    const int rc = DecompressByteArray(bytes, OrigSize);
    if (rc == Z_OK)
        TheString = QString::fromLatin1(bytes);
    return rc;
}

int clsZlibWrapper::CompressFile(const QString &FilePathIn, const QString &FilePathOut, int CompressionLevel)
{
    QFile in(FilePathIn);
    if (!in.open(QIODevice::ReadOnly))
        return Z_ERRNO;
    // Checked before reading, so a huge file is never loaded; the limit also keeps the length
    // within the 32-bit header field.
    if (in.size() > kMaxBuffer)
        return Z_MEM_ERROR;
    QByteArray data = in.readAll();
    if (data.size() != in.size())
        return Z_ERRNO;
    in.close();
    // Taken now because CompressByteArray replaces data with the compressed bytes.
    const qint32 length = qint32(data.size());
    const int rc = CompressByteArray(data, CompressionLevel);
    if (rc != Z_OK)
        return rc; // the old output file stays as it was
    QByteArray head(4, '\0');
    // A length of 1000 (hex 3E8) is stored as the bytes E8 03 00 00.
    qToLittleEndian<qint32>(length, head.data());
    return writeFile(FilePathOut, head, data) ? rc : Z_ERRNO;
}

int clsZlibWrapper::DecompressFile(const QString &FilePathIn, const QString &FilePathOut)
{
    QFile in(FilePathIn);
    if (!in.open(QIODevice::ReadOnly))
        return Z_ERRNO;
    if (in.size() > kMaxBuffer)
        return Z_MEM_ERROR;
    const QByteArray file = in.readAll();
    if (file.size() != in.size())
        return Z_ERRNO;
    // Anything shorter cannot hold the length field that is read next.
    if (file.size() < 4)
        return Z_DATA_ERROR;
    const qint32 length = qFromLittleEndian<qint32>(file.constData());
    if (length < 0)
        return Z_DATA_ERROR;
    // As long as the file: the stream, then four zero bytes after its end.
    QByteArray data = file.mid(4);
    // uncompress stops at the end of the stream, so the extra bytes do not change the output. They
    // make CompressedSize equal the file's size: a 104-byte file gives 100 + 4.
    data.append(4, '\0');
    const int rc = DecompressByteArray(data, length);
    if (rc != Z_OK)
        return rc;
    // The header is empty because the output is the plain data, without a length field.
    return writeFile(FilePathOut, QByteArray(), data) ? rc : Z_ERRNO;
}
