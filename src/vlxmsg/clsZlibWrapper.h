#pragma once
#include "vlxmsg/Export.h"

#include <QByteArray>
#include <QString>

#include <zlib.h>

// Result codes (Z_OK, Z_BUF_ERROR, Z_DATA_ERROR...) and compression levels
// (Z_NO_COMPRESSION, Z_BEST_SPEED, Z_BEST_COMPRESSION, Z_DEFAULT_COMPRESSION)
// are zlib's own names and values from zlib.h.
using CZErrors = int;
using CompressionLevels = int;

// Compresses and decompresses byte arrays, texts and files with zlib. Each call
// replaces its data in place and returns zlib's result code (0, Z_OK, on
// success); on any other code the data and the output file are left as they
// were. The sizes of the last operation stay readable.
//
// A text is taken one byte per character (characters 0 to 255, Latin-1), so a
// compressed text round-trips every byte; a text with other characters is
// refused with Z_DATA_ERROR. A compressed file holds the uncompressed length as
// a 4-byte little-endian integer followed by the zlib stream.
class VLXMSG_EXPORT clsZlibWrapper {
public:
    int CompressByteArray(QByteArray &TheData, int CompressionLevel);
    int CompressString(QString &TheString, int CompressionLevel);
    int DecompressByteArray(QByteArray &TheData, int OrigSize);
    int DecompressString(QString &TheString, int OrigSize);
    int CompressFile(const QString &FilePathIn, const QString &FilePathOut, int CompressionLevel);
    int DecompressFile(const QString &FilePathIn, const QString &FilePathOut);
    int CompressedSize() const { return m_compressedSize; }
    int OriginalSize() const { return m_originalSize; }

    // The capacity of the output buffer for n bytes: n + 1% + 12, rounded.
    static qint64 bufferSize(qint64 n);

private:
    int m_originalSize = 0, m_compressedSize = 0;
};
