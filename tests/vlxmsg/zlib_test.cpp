/*
 * Checks that clsZlibWrapper turns byte arrays, texts and files into ordinary zlib streams, by
 * holding its output against zlib's own compress2 and uncompress and not only against itself. A
 * stream in memory does not carry its original size, so the caller passes it to decompression; a
 * packed file keeps it in four bytes ahead of the stream. Failing calls must return a zlib code
 * and leave the data or the output file as it was.
 */
#include "vlxmsg/clsZlibWrapper.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

// Mixes compressible text with raw bytes at each multiple of 7. The lengths are given because the
// raw bytes begin with a zero, which would end a C string; the text is 12 bytes, as ê takes two in
// UTF-8.
QByteArray sample()
{
    QByteArray data;
    for (int i = 0; i < 5000; ++i)
        data += QByteArray::number(i % 97) + QByteArray(i % 7 ? " Sinh viên " : "\x00\xff\x81\x8d", i % 7 ? 12 : 4);
    return data;
}

// The size must be at least the original one: with less room uncompress fails, and the word
// returned then makes the caller's comparison fail.
QByteArray zlibUncompress(const QByteArray &stream, qsizetype size)
{
    QByteArray out(size, '\0');
    uLongf len = uLongf(size);
    if (uncompress(reinterpret_cast<Bytef *>(out.data()), &len, reinterpret_cast<const Bytef *>(stream.constData()),
                   uLong(stream.size())) != Z_OK)
        return "failed";
    out.truncate(qsizetype(len));
    return out;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT leaves only this helper, so the calling test goes on. Opening for writing alone
// empties an existing file first.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

TEST(Zlib, ByteArraysAreZlibStreams)
{
    QByteArray random(3000, '\0');
    for (char &c : random)
        c = char(QRandomGenerator::global()->bounded(256));
    const QByteArray inputs[] = {sample(), random, QByteArray("x"), QByteArray()};
    for (const QByteArray &input : inputs) {
        for (int level : {Z_DEFAULT_COMPRESSION, Z_NO_COMPRESSION, Z_BEST_SPEED, Z_BEST_COMPRESSION}) {
            clsZlibWrapper z;
            QByteArray data = input;
            ASSERT_EQ(z.CompressByteArray(data, level), Z_OK) << level << " " << input.size();
            EXPECT_EQ(z.OriginalSize(), input.size());
            EXPECT_EQ(z.CompressedSize(), data.size());
            // What compress2 itself writes, read back by zlib's own uncompress.
            QByteArray expected(compressBound(uLong(input.size())), '\0');
            // Goes in as the room available and comes back as the bytes written, hence the
            // truncation below.
            uLongf len = uLongf(expected.size());
            compress2(reinterpret_cast<Bytef *>(expected.data()), &len,
                      reinterpret_cast<const Bytef *>(input.constData()), uLong(input.size()), level);
            expected.truncate(qsizetype(len));
            EXPECT_EQ(data, expected);
            EXPECT_EQ(zlibUncompress(data, input.size()), input);

            ASSERT_EQ(z.DecompressByteArray(data, int(input.size())), Z_OK);
            EXPECT_EQ(data, input);
            EXPECT_EQ(z.OriginalSize(), input.size());
            EXPECT_EQ(z.CompressedSize(), int(expected.size()));
        }
    }
    // The three values fit size * 1.01 + 12 with halves rounded to even: 100 gives 101 + 12 = 113.
    EXPECT_EQ(clsZlibWrapper::bufferSize(100), 113);
    EXPECT_EQ(clsZlibWrapper::bufferSize(50), 62);  // 62.5 to the even one
    EXPECT_EQ(clsZlibWrapper::bufferSize(150), 164); // 163.5 to the even one
}

TEST(Zlib, FailuresLeaveTheDataAlone)
{
    clsZlibWrapper z;
    QByteArray data = sample();
    const int size = int(data.size());
    ASSERT_EQ(z.CompressByteArray(data, 6), Z_OK);
    const QByteArray compressed = data;
    // Half the room is too little for the output.
    EXPECT_EQ(z.DecompressByteArray(data, size / 2), Z_BUF_ERROR);
    EXPECT_EQ(data, compressed);
    QByteArray damaged = compressed;
    // Past the two-byte zlib header, so the damage lies in the compressed data. Which error it
    // causes depends on the bits hit, so just success is ruled out.
    damaged[10] = char(damaged[10] ^ 0x55);
    damaged[11] = char(damaged[11] ^ 0x55);
    EXPECT_NE(z.DecompressByteArray(damaged, size), Z_OK);
    QByteArray foreign("not a zlib stream at all");
    // The first byte, n, is 0x6E; its low four bits give method 14, where zlib accepts only 8.
    EXPECT_EQ(z.DecompressByteArray(foreign, 100), Z_DATA_ERROR);
    EXPECT_EQ(foreign, QByteArray("not a zlib stream at all"));
    QByteArray plain = sample();
    EXPECT_EQ(z.CompressByteArray(plain, 12), Z_STREAM_ERROR); // no such level
    EXPECT_EQ(plain, sample());
}

TEST(Zlib, TextsRoundTripEveryByte)
{
    QString all;
    for (int i = 0; i < 256; ++i)
        all += QChar(i);
    all = all.repeated(4);
    QString text = all;
    clsZlibWrapper z;
    ASSERT_EQ(z.CompressString(text, Z_BEST_COMPRESSION), Z_OK);
    EXPECT_EQ(z.OriginalSize(), 1024);
    EXPECT_EQ(z.CompressedSize(), text.size());
    // Checked before toLatin1 below, which would lose larger characters without an error.
    for (QChar c : text)
        ASSERT_LE(c.unicode(), 0xFF);
    // The compressed text is the zlib stream, one character per byte.
    EXPECT_EQ(zlibUncompress(text.toLatin1(), 1024), all.toLatin1());

    // A fresh object needs only the original size.
    const QString compressed = text;
    clsZlibWrapper other;
    ASSERT_EQ(other.DecompressString(text, 1024), Z_OK);
    EXPECT_EQ(text, all);
    EXPECT_EQ(other.OriginalSize(), 1024);
    EXPECT_EQ(other.CompressedSize(), compressed.size());

    // A text with characters that are not bytes is refused and kept.
    QString unicode = QStringLiteral("Nguyễn Văn Ánh");
    // ễ (U+1EC5) and ă (U+0103) do not fit in a byte, though Á (U+00C1) would.
    EXPECT_EQ(z.CompressString(unicode, 6), Z_DATA_ERROR);
    EXPECT_EQ(unicode, QStringLiteral("Nguyễn Văn Ánh"));
}

TEST(Zlib, Files)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.bin")), packed = dir.filePath(QStringLiteral("in.z")),
                  out = dir.filePath(QStringLiteral("out.bin"));
    writeFile(in, "0123456789");
    writeFile(packed, "old contents");
    clsZlibWrapper z;
    ASSERT_EQ(z.CompressFile(in, packed, Z_DEFAULT_COMPRESSION), Z_OK);
    const QByteArray file = readFile(packed);
    ASSERT_GT(file.size(), 4);
    // The original size, 10, with its lowest byte first.
    EXPECT_EQ(file.left(4), QByteArray("\x0a\x00\x00\x00", 4));
    EXPECT_EQ(zlibUncompress(file.mid(4), 10), QByteArray("0123456789"));

    writeFile(out, "to be replaced");
    ASSERT_EQ(z.DecompressFile(packed, out), Z_OK);
    EXPECT_EQ(readFile(out), QByteArray("0123456789"));
    EXPECT_EQ(z.OriginalSize(), 10);
    EXPECT_EQ(z.CompressedSize(), file.size()); // the stream and four bytes after it

    // A larger file round-trips byte for byte.
    writeFile(in, sample());
    ASSERT_EQ(z.CompressFile(in, packed, Z_BEST_SPEED), Z_OK);
    ASSERT_EQ(z.DecompressFile(packed, out), Z_OK);
    EXPECT_EQ(readFile(out), sample());

    // A damaged or foreign file, or a missing one, leaves the output file alone.
    writeFile(out, "keep me");
    QByteArray damaged = readFile(packed);
    // The size in front survives, but the stream breaks off early.
    damaged.truncate(damaged.size() / 2);
    writeFile(packed, damaged);
    EXPECT_NE(z.DecompressFile(packed, out), Z_OK);
    // Announces 0x7FFFFFFF = 2147483647 bytes, the largest signed 32-bit size, before data that is
    // no stream.
    writeFile(packed, QByteArray("\xff\xff\xff\x7f garbage", 12));
    EXPECT_NE(z.DecompressFile(packed, out), Z_OK);
    // A size of -1 if read as signed, with no stream behind it.
    writeFile(packed, QByteArray("\xff\xff\xff\xff", 4));
    EXPECT_EQ(z.DecompressFile(packed, out), Z_DATA_ERROR);
    EXPECT_EQ(z.DecompressFile(dir.filePath(QStringLiteral("missing")), out), Z_ERRNO);
    EXPECT_EQ(z.CompressFile(dir.filePath(QStringLiteral("missing")), out, 6), Z_ERRNO);
    // One look covers all five failed calls above, as each was given this file as its output.
    EXPECT_EQ(readFile(out), QByteArray("keep me"));
}

} // namespace
