#pragma once
#include <QString>
#include <stdexcept>

namespace db {

// A database failure: the text is the driver's description of the first error,
// which is what the windows show.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

} // namespace db
