#pragma once
#include <QString>
#include <stdexcept>

namespace db {

// A database failure: the text is the driver's description of the first error,
// which is what the windows show.
class DbError : public std::runtime_error {
public:
    // What a write that met another workstation's write can still run into; a
    // caller turns these into its own message instead of the server's text.
    enum class Kind {
        Other,
        Duplicate, // a unique key already taken
        Conflict,  // a serialisation failure, a deadlock or a lock not granted in time
    };

    explicit DbError(const QString &text, Kind kind = Kind::Other)
        : std::runtime_error(text.toStdString()), m_text(text), m_kind(kind)
    {
    }
    QString text() const { return m_text; }
    Kind kind() const { return m_kind; }
    bool isConcurrency() const { return m_kind != Kind::Other; }

private:
    QString m_text;
    Kind m_kind = Kind::Other;
};

} // namespace db
