#pragma once
#include <QString>
#include <stdexcept>

namespace db {

// A database failure: the text is what the windows show, always the
// program's own words: a constraint the server refused and a clash with
// another workstation (a key another one stored first, a row another one
// deleted, a lock or serialisation failure, a busy database) name the clash,
// and a window may put its own message in its place (isClash()); any other
// failure says what happened in the user's terms (the structure changed
// elsewhere, the connection lost, the disk full). The server's text stays in
// serverText() and goes to the log.
class DbError : public std::runtime_error {
public:
    enum class Kind {
        Other,
        Duplicate, // a unique key refused the row: another workstation stored it first
        Busy,      // a deadlock, a serialisation or lock failure, or a database that stayed busy
        Reference, // a foreign key refused the row: what it names was deleted, or still names it
        Invalid,   // another constraint (not null, check) refused a value the program let through
        Schema,    // a column or table named was dropped (or changed) elsewhere since it was read
    };

    explicit DbError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    DbError(Kind kind, const QString &serverText)
        : std::runtime_error(clashText(kind).toStdString()), m_text(clashText(kind)), m_server(serverText), m_kind(kind)
    {
    }

    // A failure in the program's words, the server's text kept for the log.
    DbError(const QString &text, const QString &serverText)
        : std::runtime_error(text.toStdString()), m_text(text), m_server(serverText)
    {
    }

    // A failure of that kind in the program's words.
    DbError(Kind kind, const QString &text, const QString &serverText)
        : std::runtime_error(text.toStdString()), m_text(text), m_server(serverText), m_kind(kind)
    {
    }

    // A failure of the database's storage whose cause is known, in the
    // user's words ("ổ đĩa đã đầy (không còn chỗ trống)", ...): cause().
    DbError(const QString &text, const QString &serverText, const QString &cause)
        : std::runtime_error(text.toStdString()), m_text(text), m_server(serverText), m_cause(cause)
    {
    }

    // The same clash worded by the routine or window it happened in.
    DbError(const DbError &clash, const QString &text)
        : std::runtime_error(text.toStdString()), m_text(text), m_server(clash.serverText()), m_kind(clash.kind())
    {
    }

    QString text() const { return m_text; }
    Kind kind() const { return m_kind; }
    bool isClash() const { return m_kind == Kind::Duplicate || m_kind == Kind::Busy || m_kind == Kind::Reference; }
    QString serverText() const { return m_server.isEmpty() ? m_text : m_server; }
    // Why the storage failed, in the user's words, when it said why (a full
    // disk, a read-only file, folder or disk, a file that is no database); "" else.
    QString cause() const { return m_cause; }

    // What a window shows for a refused constraint or a clash when it has no
    // message of its own.
    static QString clashText(Kind kind)
    {
        switch (kind) {
        case Kind::Duplicate:
            return QStringLiteral("Dữ liệu này vừa được lưu ở máy khác. Hãy tải lại rồi thử lại.");
        case Kind::Busy:
            return QStringLiteral("Máy khác đang lưu cùng dữ liệu này. Hãy thử lại sau giây lát.");
        case Kind::Reference:
            return QStringLiteral("Dữ liệu liên quan vừa được xóa hoặc thay đổi ở máy khác, dữ liệu chưa được lưu. "
                                  "Hãy tải lại rồi thử lại.");
        case Kind::Invalid:
            return QStringLiteral("Dữ liệu không hợp lệ nên chưa được lưu.");
        case Kind::Schema:
        case Kind::Other:
            break;
        }
        return {};
    }

    // Runs a write and gives a clash with another workstation the caller's
    // own words; any other failure passes unchanged.
    template <class Fn>
    static auto reworded(const QString &text, Fn &&fn) -> decltype(fn())
    {
        try {
            return fn();
        } catch (const DbError &e) {
            if (!e.isClash())
                throw;
            throw DbError(e, text);
        }
    }

private:
    QString m_text;
    QString m_server;
    QString m_cause;
    Kind m_kind = Kind::Other;
};

} // namespace db
