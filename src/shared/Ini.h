#pragma once
#include "shared/FileWrite.h"

#include <QString>
#include <QVector>

// A Windows private-profile file: case-insensitive sections and keys, values
// kept whole (commas, TCVN3 bytes), nothing cached between calls. Files are
// created readable by their owner only, since the workstation file keeps the
// scrambled database password.
// One key to write, with its section.
struct IniEntry {
    QString section, key, value;
};

class IniFile {
public:
    explicit IniFile(QString path) : m_path(std::move(path)) {}
    QString path() const { return m_path; }

    // The value, trimmed, cut to 499 characters; the default when the section
    // or key is missing. An empty value is returned as empty, not as the default.
    QString read(const QString &section, const QString &key, const QString &def) const;
    // Writes the key, creating the file, section or key as needed, in the
    // encoding the file has. A failed write says why, for the user; the file
    // is then as it was, also when it cannot be read or decoded for certain.
    filewrite::Written write(const QString &section, const QString &key, const QString &value) const;
    // Writes several keys in one write of the file: all of them are stored,
    // or none is (one dialog's settings are never left half old, half new).
    filewrite::Written write(const QVector<IniEntry> &entries) const;

private:
    QString m_path;
};
