/*
 * Runs SQL for the program on one of two engines, a SQLite file or a PostgreSQL server, chosen in
 * open() by whether the server setting is empty. Statements go out through run() for single use,
 * prepared() for cached Qt statements, or withSqlite() for the raw SQLite handle; what the
 * database refuses there ends in fail(), which logs it and throws a DbError. Prepared statements,
 * catalogue facts and kept reads are cached per connection and dropped together when the schema
 * changes. Transactions nest through one depth counter, the inner levels being savepoints. open()
 * has to succeed before anything is sent, and it closes the previous connection first.
 */
#include "shared/db/Connection.h"
#include "shared/db/StatementCount.h"

#include "shared/ErrorLog.h"
#include "shared/Paths.h"
#include "shared/db/Recordset.h"
#include "shared/db/SqliteText.h"
#include "shared/db/WriteGuard.h"

#include <QAtomicInt>
#include <QMap>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QRegularExpression>
#include <mutex>
#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace db {

namespace {
// Numbers the connection names ("cadmostel-0", "cadmostel-1"). Qt finds a connection by its name,
// so two objects sharing one would replace each other's connection.
QAtomicInt s_counter;
// Statements sent by every connection of the process (see StatementCount.h).
qint64 s_sent = 0;
// Statements prepared for the caches of every connection (see StatementCount.h).
qint64 s_prepared = 0;

// A static inside the function is built at the first call, so a registration made during static
// initialization finds the list ready whatever the order in which the files are initialized.
std::vector<std::function<void(void *)>> &sqliteInits()
{
    static std::vector<std::function<void(void *)>> inits;
    return inits;
}

// What a failure of the embedded database's file was, told from SQLite's
// result code and the system's error number it met.
enum class Storage { None, Full, ReadOnlyDisk, ReadOnlyFile, ReadOnlyFolder, NoFolder, Unreadable, NotADatabase, Io };

// Of a refused write or open: the file or its folder, and why.
Storage refusedAt(const QString &file)
{
    const QFileInfo fi(file);
    const QByteArray path = QFile::encodeName(fi.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(fi.absolutePath());
    // AT_EACCESS asks with the effective user, the one an open is judged by. The folder comes
    // first: if it is missing, the tests on the file fail as well, and with a less useful reason.
    if (::faccessat(AT_FDCWD, folder.constData(), F_OK, AT_EACCESS) != 0)
        return Storage::NoFolder;
    // A file that does not exist is no reason by itself. The tests inside are skipped and the
    // folder decides, since that is where SQLite would have to create the file.
    if (::faccessat(AT_FDCWD, path.constData(), F_OK, AT_EACCESS) == 0) {
        if (::faccessat(AT_FDCWD, path.constData(), R_OK, AT_EACCESS) != 0)
            return Storage::Unreadable;
        // errno belongs to the faccessat() just made and has to be read before any other call.
        // EROFS means the whole disk is mounted read-only, where changing the file's permissions
        // would not help.
        if (::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0)
            return errno == EROFS ? Storage::ReadOnlyDisk : Storage::ReadOnlyFile;
    }
    // SQLite makes its journal files beside the database.
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK, AT_EACCESS) != 0)
        return errno == EROFS ? Storage::ReadOnlyDisk : Storage::ReadOnlyFolder;
    return Storage::None;
}

// The order ranks the causes: a full disk wins over whatever result code came with it, then a
// read-only disk, then a damaged file. Only for a plain refusal is the file system asked. With
// systemError 0 the result code decides alone.
Storage storageOf(int resultCode, int systemError, const QString &file)
{
    // Extended codes keep the primary code in their low byte: 778 (SQLITE_IOERR_WRITE) is 3 * 256
    // + 10, and 778 & 0xff gives 10, SQLITE_IOERR.
    const int primary = resultCode & 0xff;
    if (primary == SQLITE_FULL || systemError == ENOSPC || systemError == EDQUOT)
        return Storage::Full;
    if (systemError == EROFS)
        return Storage::ReadOnlyDisk;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
        return Storage::NotADatabase;
    if (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM || systemError == EACCES
        || systemError == EPERM) {
        // The result code does not tell whether the file or its folder refused, so both are tested
        // now, after the failure. If neither explains it, SQLITE_CANTOPEN goes on to Io below,
        // while SQLITE_READONLY and SQLITE_PERM end as None.
        const Storage at = refusedAt(file);
        if (at != Storage::None)
            return at;
    }
    if (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN)
        return Storage::Io;
    return Storage::None;
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// The cause, to follow "không ghi được vào cơ sở dữ liệu: ".
QString storageCause(Storage s, const QString &file)
{
    switch (s) {
    // An unknown cause gives an empty text, which fail() takes as the sign to use its general
    // message.
    case Storage::None:
        break;
    case Storage::Full:
        return QStringLiteral("ổ đĩa đã đầy (không còn chỗ trống)");
    case Storage::ReadOnlyDisk:
        return QStringLiteral("ổ đĩa chứa tệp %1 chỉ cho phép đọc").arg(shown(file));
    case Storage::ReadOnlyFile:
        return QStringLiteral("tệp %1 chỉ cho phép đọc").arg(shown(file));
    case Storage::ReadOnlyFolder:
        return QStringLiteral("không ghi được vào thư mục %1 (cơ sở dữ liệu ghi các tệp nhật ký bên cạnh tệp dữ liệu)")
            .arg(shown(QFileInfo(file).absolutePath()));
    case Storage::NoFolder:
        return QStringLiteral("không tìm thấy thư mục %1").arg(shown(QFileInfo(file).absolutePath()));
    case Storage::Unreadable:
        return QStringLiteral("không đọc được tệp %1").arg(shown(file));
    case Storage::NotADatabase:
        return QStringLiteral("tệp %1 không phải là cơ sở dữ liệu hoặc đã hỏng").arg(shown(file));
    case Storage::Io:
        return QStringLiteral("lỗi đọc ghi của ổ đĩa");
    }
    return {};
}

// Why the database could not be opened, as a sentence.
QString openSentence(Storage s, const QString &file)
{
    switch (s) {
    case Storage::NotADatabase:
        return QStringLiteral("Tệp %1 không phải là cơ sở dữ liệu hoặc đã hỏng.").arg(shown(file));
    case Storage::Unreadable:
        return QStringLiteral("Không đọc được tệp cơ sở dữ liệu %1.").arg(shown(file));
    case Storage::NoFolder:
        return QStringLiteral("Không tìm thấy thư mục %1.").arg(shown(QFileInfo(file).absolutePath()));
    case Storage::ReadOnlyFile:
    case Storage::ReadOnlyDisk:
        return QStringLiteral("Không mở được cơ sở dữ liệu %1: %2; chương trình cần ghi vào tệp này (nhật ký đăng nhập, "
                              "các lần nâng cấp). Hãy cho phép ghi tệp rồi mở lại.")
            .arg(shown(file), storageCause(s, file));
    // With an empty cause the sentence at the end would stop after its colon, so None has one of
    // its own. Full, ReadOnlyFolder and Io reach that last sentence through the default.
    case Storage::None:
        return QStringLiteral("Không mở được cơ sở dữ liệu %1.").arg(shown(file));
    default:
        break;
    }
    // Both texts go in through a single arg() call. Chained calls would look for markers inside
    // the inserted path too, and a file named "a%2.db" would get the cause put into its name.
    return QStringLiteral("Không mở được cơ sở dữ liệu %1: %2.").arg(shown(file), storageCause(s, file));
}

// Carries the storage cause from fail() to open(), which needs it to word its own sentence after
// catching the DbError. One per thread, so connections working on different threads do not
// overwrite each other's cause.
Storage &lastStorage()
{
    static thread_local Storage s = Storage::None;
    return s;
}
} // namespace

// Reads "key=value" parts separated by spaces; keys are matched in lower case and unknown ones are
// ignored. "host=db1 port=6000 dbname=x" gives server "db1:6000" and database "x", the form that
// open() takes apart again. When a key comes twice the later one counts, and host and hostaddr
// fill the same place.
ConnectionSettings settingsFromConninfo(const QString &conninfo)
{
    ConnectionSettings s;
    QString host, port;
    const QStringList parts = conninfo.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &p : parts) {
        // The first "=" splits, so the value may contain more of them: "user=a=b" gives the user
        // "a=b". A part without any is skipped.
        const int eq = p.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString k = p.left(eq).trimmed().toLower();
        const QString v = p.mid(eq + 1).trimmed();
        if (k == QLatin1String("host") || k == QLatin1String("hostaddr"))
            host = v;
        else if (k == QLatin1String("port"))
            port = v;
        else if (k == QLatin1String("user"))
            s.user = v;
        else if (k == QLatin1String("password"))
            s.password = v;
        else if (k == QLatin1String("dbname"))
            s.database = v;
    }
    // The server must not stay empty here, because open() takes an empty server as the choice of
    // SQLite.
    if (host.isEmpty())
        host = QStringLiteral("127.0.0.1");
    s.server = port.isEmpty() ? host : host + QLatin1Char(':') + port;
    return s;
}

Connection::Connection()
    : m_name(QStringLiteral("cadmostel-%1").arg(s_counter.fetchAndAddRelaxed(1)))
{
}

// Reads kept while a ReadsKept lives, by statement text and values.
struct Connection::SqliteStatement {
    // Owned by this struct and finalized in its destructor, hence no copies: two owners would
    // finalize it twice. It has to be finalized before the database handle is closed.
    sqlite3_stmt *stmt = nullptr;
    // True while withSqlite() is working with the statement. A nested run of the same text then
    // prepares another one, since resetting this one would end the outer walk over its rows.
    bool busy = false;
    // Names and date flags from describe(), kept with the statement so that later runs need not
    // ask SQLite again.
    SqliteColumns columns;
    SqliteStatement() = default;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;
    ~SqliteStatement() { sqlite3_finalize(stmt); }
};

// Lives from the outermost ReadsKept to its end. exec(), resetCaches() and close() empty it, so no
// kept answer outlasts a write sent through exec(). What other connections write meanwhile does
// not show in a kept answer.
struct Connection::Kept {
    // Different values may give the same key text, so each key holds a list of runs, and through()
    // compares the values themselves before it uses one.
    template <typename T>
    using Runs = QHash<QString, QVector<QPair<Params, T>>>;
    Runs<Recordset> rows;
    Runs<Value> values;

    // Only plain reads are kept: a statement that writes runs every time.
    static bool keeps(const QString &sql)
    {
        return QStringView(sql).trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive);
    }

    // The text with its values, so many lookups of one statement stay quick to find.
    static QString keyOf(const QString &sql, const Params &params)
    {
        // The type id is part of the key because the text alone would not tell the number 1 from
        // the text "1": the first adds "2:1", the second "10:1", each after the separator \x1f.
        QString key = sql;
        for (const QVariant &v : params)
            key += QLatin1Char('\x1f') + QString::number(v.typeId()) + QLatin1Char(':') + v.toString();
        return key;
    }

    // What `read` gives, kept or read and kept. Not inside a transaction: a
    // read there may be one that locks.
    template <typename T, typename Read>
    static T through(Kept *kept, Runs<T> Kept::*runs, bool inTransaction, const QString &sql, const Params &params, Read read)
    {
        if (!kept || inTransaction || !keeps(sql))
            return read();
        const QString key = keyOf(sql, params);
        const auto it = (kept->*runs).constFind(key);
        if (it != (kept->*runs).constEnd())
            for (const auto &run : *it)
                if (run.first == params)
                    return run.second;
        // Looked up again: the read may keep reads of its own.
        T value = read();
        (kept->*runs)[key].append({params, value});
        return value;
    }
};

Connection::ReadsKept::ReadsKept(Connection &c) : m_c(c)
{
    // Only the outermost scope makes the store; nested ones raise the count and share the reads
    // already kept.
    if (c.m_keepDepth++ == 0)
        c.m_kept = std::make_unique<Kept>();
}

Connection::ReadsKept::~ReadsKept()
{
    // Results go when the last scope ends, so an inner scope leaving early takes nothing from the
    // outer one. The connection must outlive the scope.
    if (--m_c.m_keepDepth == 0)
        m_c.m_kept.reset();
}

Connection::~Connection()
{
    // At process exit Qt's connection registry may already be gone.
    if (QCoreApplication::instance())
        close();
}

// The function receives the sqlite3 handle as void*. It runs for SQLite databases opened
// afterwards; a connection already open does not get it.
void Connection::addSqliteInit(std::function<void(void *)> init)
{
    sqliteInits().push_back(std::move(init));
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool Connection::isOpen() const
{
    return m_engine != Engine::None && QSqlDatabase::contains(m_name) && database().isOpen();
}

// One name for the whole process. It is read when a PostgreSQL connection opens, so a change does
// not reach connections already open.
QString &Connection::applicationName()
{
    static QString name;
    return name;
}

void Connection::setApplicationName(const QString &name)
{
    // Only letters, digits and "-": it goes into the connection options as it is.
    QString clean;
    // A ";" let through would start another connection option. "Shop 2;x" becomes "Shop2x";
    // letters outside ASCII are dropped as well.
    for (const QChar ch : name)
        if (ch.isLetterOrNumber() && ch.unicode() < 128)
            clean += ch;
        else if (ch == QLatin1Char('-'))
            clean += ch;
    applicationName() = clean.left(63);
}

// Returns an empty text on success and the database's error text otherwise; it catches the
// DbErrors of its own first statements. For SQLite, m_openProblem and m_openCause then also hold
// the sentence and the cause meant for the user. Calling it on an open connection closes that one
// first, with its caches and transaction depth.
QString Connection::open(const ConnectionSettings &settings)
{
    close();
    m_openProblem.clear();
    m_openCause.clear();
    m_settings = settings;
    QString error;
    {
        // The block ends the life of this db object before close() is called below: Qt's
        // removeDatabase() expects that no copy of the connection is left.
        QSqlDatabase db;
        if (settings.server.trimmed().isEmpty()) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
            QString file = settings.database.trimmed();
            if (file.isEmpty())
                file = QStringLiteral("Cadmostel.db");
            // A relative name is placed in the workstation folder, not in the current directory,
            // which depends on how the program was started.
            if (QFileInfo(file).isRelative())
                file = QDir(paths::workstationFolder()).filePath(file);
            m_sqliteFile = file;
            // The file holds password hashes and personal records: a new one is
            // made readable by its owner only, and SQLite gives its -wal and
            // -shm files the mode of the database file.
            if (!QFileInfo::exists(file)) {
                // NewOnly fails if another process made the file since the test, and that file is
                // then left alone. SQLite accepts the empty file made here as a new database.
                QFile f(file);
                if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            }
            db.setDatabaseName(file);
            // In milliseconds: a statement that meets another connection's lock waits up to 15
            // seconds before it fails as busy.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
            m_engine = Engine::SQLite;
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
            QString host = settings.server.trimmed();
            int port = 5432;
            // "db1:6000" gives host "db1" and port 6000. If what follows the last colon is not a
            // number, the whole text stays the host and the port stays 5432.
            const int colon = host.lastIndexOf(QLatin1Char(':'));
            if (colon > 0) {
                bool ok = false;
                const int p = host.mid(colon + 1).toInt(&ok);
                if (ok) {
                    port = p;
                    host = host.left(colon);
                }
            }
            db.setHostName(host);
            db.setPort(port);
            db.setUserName(settings.user);
            db.setPassword(settings.password);
            db.setDatabaseName(settings.database.trimmed().isEmpty() ? QStringLiteral("cadmostel")
                                                                     : settings.database.trimmed());
            // In seconds. A server that does not answer is given up soon, where the system's own
            // network time-out could hold the window much longer.
            QString options = QStringLiteral("connect_timeout=5");
            if (!applicationName().isEmpty())
                options += QStringLiteral(";application_name=") + applicationName();
            db.setConnectOptions(options);
            m_engine = Engine::PostgreSQL;
        }
        db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!db.open()) {
            const QSqlError e = db.lastError();
            error = e.databaseText().isEmpty() ? e.text() : e.databaseText();
            if (error.trimmed().isEmpty())
                error = QStringLiteral("Không mở được cơ sở dữ liệu.");
            if (m_engine == Engine::SQLite) {
                // m_sqlite is not set when the open failed, so there is no handle to ask for the
                // system's error number. With 0 passed, the result code and the tests on the file
                // tell the cause.
                const Storage st = storageOf(e.nativeErrorCode().toInt(), 0, m_sqliteFile);
                m_openProblem = openSentence(st, m_sqliteFile);
                m_openCause = storageCause(st, m_sqliteFile);
            }
        } else if (m_engine == Engine::SQLite) {
            const QVariant h = db.driver()->handle();
            // The variant holds the driver's pointer, so data() points to that pointer and has to
            // be read through once more. The type name is compared first because reading another
            // kind of handle this way would give a wild pointer.
            if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
                m_sqlite = *static_cast<sqlite3 *const *>(h.data());
            // SQLite opens a file it may not write for reading only: every
            // start and sign-in would then fail at its first write.
            if (m_sqlite && sqlite3_db_readonly(m_sqlite, "main") == 1) {
                Storage st = refusedAt(m_sqliteFile);
                // SQLite did open the file, so it exists and can be read. Whatever else
                // refusedAt() found, or did not find, is reported as a file that cannot be
                // written.
                if (st != Storage::ReadOnlyDisk && st != Storage::ReadOnlyFolder)
                    st = Storage::ReadOnlyFile;
                m_openProblem = openSentence(st, m_sqliteFile);
                m_openCause = storageCause(st, m_sqliteFile);
                error = QStringLiteral("attempt to open a read-only database file");
            }
        }
    }
    if (!error.isEmpty()) {
        // A file opened for reading only is closed again.
        if (m_engine == Engine::SQLite && m_sqlite) {
            const QString problem = m_openProblem, cause = m_openCause;
            close();
            m_openProblem = problem;
            m_openCause = cause;
        }
        return error;
    }
    try {
        if (m_engine == Engine::SQLite) {
            exec(QStringLiteral("PRAGMA foreign_keys = ON"));
            // SQLite opens a file without reading it. A file that is no database is therefore
            // often first noticed here, and the catch below turns that into a failed open. In WAL
            // mode readers go on while another connection writes.
            exec(QStringLiteral("PRAGMA journal_mode = WAL"));
            // A commit reaches the disk before it returns: a payment whose
            // receipt was printed survives a power cut, and its number is
            // never handed out again.
            exec(QStringLiteral("PRAGMA synchronous = FULL"));
            const QVariant h = database().driver()->handle();
            if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) {
                void *handle = *static_cast<void *const *>(h.data());
                m_sqlite = static_cast<sqlite3 *>(handle);
                installSqliteText(handle);
                for (auto &init : sqliteInits())
                    init(handle);
            }
        } else {
            exec(QStringLiteral("SET client_min_messages = warning"));
        }
    } catch (const DbError &e) {
        if (m_engine == Engine::SQLite) {
            m_openProblem = openSentence(lastStorage(), m_sqliteFile);
            m_openCause = storageCause(lastStorage(), m_sqliteFile);
        }
        return e.text();
    }
    return {};
}

void Connection::close()
{
    // Own statements go before the handle: SQLite will not close under them.
    m_sqliteStatements.clear();
    // The handle belongs to Qt's driver, which closes it further down; here only the pointer is
    // dropped.
    m_sqlite = nullptr;
    m_statements.clear();
    m_pkCache.clear();
    m_columnCache.clear();
    m_tableCache.clear();
    m_schemaVersion = -1;
    m_tableStamps.clear();
    // Emptied and not freed: a ReadsKept may still be alive, and Kept::through() may be holding
    // this pointer while its read runs.
    if (m_kept)
        *m_kept = Kept();
    m_facts.clear();
    // The database undoes an unfinished transaction when the connection ends. A Transaction object
    // still alive then finds depth 0 in rollback() and sends nothing.
    m_depth = 0;
    if (QSqlDatabase::contains(m_name)) {
        {
            // This copy has to be gone before removeDatabase(), or Qt warns that the connection is
            // still in use; the inner block sees to that.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    m_engine = Engine::None;
}

// Forgets what depends on the shape of the tables. m_schemaVersion and m_tableStamps stay, because
// refreshCatalogue() compares with them. A statement in use is not destroyed by this:
// withStatement() and withSqlite() each hold a shared pointer to theirs.
void Connection::resetCaches()
{
    m_sqliteStatements.clear();
    m_statements.clear();
    m_pkCache.clear();
    m_columnCache.clear();
    m_tableCache.clear();
    if (m_kept)
        *m_kept = Kept();
    m_facts.clear();
}

// Brings values into the forms both engines are sent. NULL comes from an invalid variant or an
// invalid date, not from a null QString. Days and times go as one kind of text, a QDate as
// midnight of its day, so that the two compare with each other inside SQLite.
QVariant Connection::bindable(const QVariant &v)
{
    if (!v.isValid())
        return QVariant();
    switch (v.typeId()) {
    case QMetaType::QString:
        // A null QString would be bound as NULL. Sending an empty text instead means that a string
        // never assigned matches and is stored like "".
        return v.toString().isNull() ? QVariant(QString(QLatin1String(""))) : v;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.isValid() ? QVariant(sqliteDateTimeText(dt)) : QVariant();
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        return d.isValid() ? QVariant(sqliteDateTimeText(QDateTime(d, QTime(0, 0)))) : QVariant();
    }
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::Float:
        return double(v.toFloat());
    case QMetaType::Char:
    case QMetaType::QChar:
        return v.toString();
    default:
        // A Value inside the variant is unwrapped and goes through the same rules, so dates and
        // texts it holds are converted too.
        if (v.canConvert<Value>())
            return bindable(v.value<Value>().variant());
        return v;
    }
}

// Gives an empty list for any result that is not SQLite's. readValue() then converts nothing,
// which suits PostgreSQL, whose driver already delivers dates as Qt types.
QVector<bool> Connection::dateColumns(const QSqlQuery &q)
{
    QVector<bool> dates;
    const QVariant h = q.result() ? q.result()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
        return dates;
    auto *stmt = *static_cast<sqlite3_stmt *const *>(h.data());
    if (!stmt)
        return dates;
    const int n = sqlite3_column_count(stmt);
    dates.resize(n);
    for (int i = 0; i < n; ++i)
        dates[i] = sqliteDateColumn(stmt, i);
    return dates;
}

// SQLite has no date type, so the type written in CREATE TABLE decides: "DATETIME" and "timestamp"
// both match. An expression such as max(d) has no declared type, and its text stays a text.
bool Connection::sqliteDateColumn(sqlite3_stmt *stmt, int i)
{
    const char *decl = sqlite3_column_decltype(stmt, i);
    if (!decl)
        return false;
    const QLatin1StringView d(decl);
    return d.contains(QLatin1StringView("DATE"), Qt::CaseInsensitive) || d.contains(QLatin1StringView("TIME"), Qt::CaseInsensitive);
}

const Connection::SqliteColumns &Connection::describe(sqlite3_stmt *stmt, SqliteColumns &known)
{
    // SQLite prepares a statement again by itself after a schema change, and this counter then
    // moves. Comparing it shows that the stored names and date flags may be out of date. The 0
    // reads the counter without setting it back.
    const int prepared = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    const int n = sqlite3_column_count(stmt);
    if (known.prepared == prepared && known.names.size() == n)
        return known;
    known.names.clear();
    known.dates.resize(n);
    for (int i = 0; i < n; ++i) {
        known.names << QString::fromUtf8(sqlite3_column_name(stmt, i)).remove(QLatin1Char('"'));
        known.dates[i] = sqliteDateColumn(stmt, i);
    }
    known.prepared = prepared;
    return known;
}

QVariant Connection::readValue(const QSqlQuery &q, int i, const QVector<bool> &dates)
{
    QVariant v = q.value(i);
    return i < dates.size() && dates.at(i) ? dateValue(v) : v;
}

QVariant Connection::dateValue(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString) {
        // A day without a time stays a QDate: building a local QDateTime costs
        // a time-zone lookup per value.
        QDate d;
        QTime t;
        // Midnight counts as no time. That mirrors bindable(), which writes a QDate as midnight,
        // so a day comes back as a day. A caller must therefore expect both QDate and QDateTime
        // from one column. A text that cannot be read as a date is returned unchanged.
        if (parseIsoParts(v.toString(), d, t))
            return t == QTime(0, 0) ? QVariant(d) : QVariant(QDateTime(d, t));
        const QDateTime dt = parseDateTime(v.toString());
        if (dt.isValid())
            return dt;
    }
    return v;
}

// Sorts an error into the clashes a caller can react to by kind; Other leaves it to failureOf().
// The single codes are tested before their class: 23505 and 23503 also begin with "23" and would
// otherwise end as Invalid, as 23514 (a failed check) does.
DbError::Kind Connection::clashOf(Engine engine, const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    if (engine == Engine::PostgreSQL) {
        // SQLSTATE: unique_violation; foreign_key_violation; the other
        // integrity constraints (class 23) and data exceptions (class 22); serialization_failure,
        // deadlock_detected, lock_not_available (a lock time-out) and
        // query_canceled (a statement time-out).
        if (code == QLatin1String("23505"))
            return DbError::Kind::Duplicate;
        if (code == QLatin1String("23503"))
            return DbError::Kind::Reference;
        // Class 22: a value the column's type cannot hold (a text for a
        // small integer, a number out of range, a text too long).
        if (code.startsWith(QLatin1String("23")) || code.startsWith(QLatin1String("22")))
            return DbError::Kind::Invalid;
        if (code == QLatin1String("40001") || code == QLatin1String("40P01") || code == QLatin1String("55P03")
            || code == QLatin1String("57014"))
            return DbError::Kind::Busy;
        return DbError::Kind::Other;
    }
    if (engine == Engine::SQLite) {
        // Extended result codes: SQLITE_BUSY and SQLITE_LOCKED in any of their
        // forms; SQLITE_CONSTRAINT_UNIQUE and _PRIMARYKEY; _FOREIGNKEY;
        // _CHECK, _NOTNULL and _DATATYPE (a trigger's RAISE stays its own
        // text, as PostgreSQL's RAISE does).
        bool ok = false;
        const int n = code.toInt(&ok);
        if (!ok)
            return DbError::Kind::Other;
        // Here the low byte is enough, whatever the form: 517 (SQLITE_BUSY_SNAPSHOT) is 2 * 256 +
        // 5 and counts as 5.
        if ((n & 0xff) == 5 || (n & 0xff) == 6)
            return DbError::Kind::Busy;
        // Constraints share the low byte 19 and differ above it, so the whole number is compared:
        // 2067 is 8 * 256 + 19 and 1555 is 6 * 256 + 19. A trigger's 1811 (7 * 256 + 19) is in
        // none of the lists and ends as Other.
        if (n == 2067 || n == 1555)
            return DbError::Kind::Duplicate;
        if (n == 787)
            return DbError::Kind::Reference;
        // Every other constraint (and a value of the wrong type or too big),
        // but a trigger's own RAISE.
        if (n == 18 || n == 19 || n == 20 || n == 275 || n == 1043 || n == 1299 || n == 2323 || n == 2579 || n == 2835
            || n == 3091)
            return DbError::Kind::Invalid;
    }
    return DbError::Kind::Other;
}

// 0A000 stands for any unsupported feature, so the message has to name the cached plan as well.
// withStatement() uses the answer to decide whether preparing again can help.
bool Connection::outdatedPlan(const QSqlError &error) const
{
    return m_engine == Engine::PostgreSQL && error.nativeErrorCode() == QLatin1String("0A000")
           && error.databaseText().contains(QLatin1String("cached plan must not change result type"));
}

namespace {

// What a failure that is no clash means to the user.
enum class Failure { Schema, Connection, Storage, Other };

// Asked only after clashOf() said Other, so constraint and lock errors are already gone. The
// answer picks the sentence for the user, and Schema also makes fail() drop the caches.
Failure failureOf(Engine engine, const QSqlError &error, const QString &text)
{
    const QString code = error.nativeErrorCode();
    if (engine == Engine::PostgreSQL) {
        // undefined_column, undefined_table; a prepared statement whose
        // result changed shape; connection_exception (class 08) and the
        // server shutting down; disk_full and insufficient_resources.
        if (code == QLatin1String("42703") || code == QLatin1String("42P01")
            || (code == QLatin1String("0A000") && text.contains(QLatin1String("cached plan"))))
            return Failure::Schema;
        // A connection that breaks during a statement may give no SQLSTATE at all, because the
        // error then comes from the client library and not from the server. Hence the error type
        // and the message are looked at too.
        if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P"))
            || error.type() == QSqlError::ConnectionError
            || text.contains(QLatin1String("server closed the connection"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("no connection to the server"), Qt::CaseInsensitive))
            return Failure::Connection;
        if (code.startsWith(QLatin1String("53")))
            return Failure::Storage;
        return Failure::Other;
    }
    // SQLite: a name it does not know (its driver does not always give the
    // code); a read-only, I/O, full or unopenable database file. Qt's driver
    // types every failed step as a connection error, a trigger's refusal as
    // well: the file has no connection to lose.
    const int n = code.toInt() & 0xff;
    // These tests use the message because the result code for an unknown name is only the general
    // SQLITE_ERROR, which a syntax error gives as well.
    if (text.startsWith(QLatin1String("no such column")) || text.startsWith(QLatin1String("no such table"))
        || text.contains(QLatin1String("has no column named")))
        return Failure::Schema;
    if (n == SQLITE_READONLY || n == SQLITE_IOERR || n == SQLITE_CORRUPT || n == SQLITE_FULL || n == SQLITE_CANTOPEN
        || n == SQLITE_NOTADB)
        return Failure::Storage;
    return Failure::Other;
}

QString failureText(Failure f)
{
    switch (f) {
    case Failure::Schema:
        return QStringLiteral("Cấu trúc dữ liệu vừa được thay đổi ở máy khác hoặc cửa sổ khác (một cột hoặc bảng được thêm "
                              "hoặc xóa), thao tác chưa được thực hiện. Hãy nạp lại danh sách hoặc mở lại cửa sổ rồi thử lại.");
    case Failure::Connection:
        return QStringLiteral("Mất kết nối với cơ sở dữ liệu, thao tác chưa được thực hiện. Hãy kiểm tra kết nối rồi thử lại.");
    case Failure::Storage:
        return QStringLiteral("Không ghi được vào cơ sở dữ liệu (ổ đĩa đã đầy hoặc tệp dữ liệu không ghi được), thao tác "
                              "chưa được thực hiện.");
    case Failure::Other:
        break;
    }
    return QStringLiteral("Cơ sở dữ liệu không thực hiện được thao tác này. Chi tiết đã được ghi vào nhật ký lỗi "
                          "Cadmostel.log.");
}

} // namespace

// Always throws, and callers count on it: the code after a call to fail() runs only when there was
// no error. Pass a copy of the error if the query it came from is removed or finished before the
// call.
void Connection::fail(const QSqlError &error, const QString &sql)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Lỗi cơ sở dữ liệu.");
    // The window shows the program's words; the server's go to the log
    // with the statement (its values are bound, so it holds none).
    errorlog::write(QStringLiteral("Cơ sở dữ liệu"), text.simplified() + QStringLiteral(" | ") + sql.simplified());
    const DbError::Kind clash = clashOf(m_engine, error);
    // A clash carries the database's own text and its kind, so that callers can word it
    // themselves. The other failures below carry a sentence for the user, with the database's text
    // beside it.
    if (clash != DbError::Kind::Other)
        throw DbError(clash, text);
    const Failure failure = failureOf(m_engine, error, text);
    // What was kept of the catalogue is what no longer holds: the next read
    // asks again.
    if (failure == Failure::Schema) {
        resetCaches();
        throw DbError(DbError::Kind::Schema, failureText(failure), text);
    }
    // A full disk, a read-only file: the window says which, from the error.
    lastStorage() = Storage::None;
    QString cause;
    if (failure == Failure::Storage && m_engine == Engine::SQLite) {
        // The system's error number makes the cause more exact: a write that fails with
        // SQLITE_IOERR while the system says ENOSPC is reported as a full disk and not as an I/O
        // error.
        lastStorage() = storageOf(error.nativeErrorCode().toInt(), m_sqlite ? sqlite3_system_errno(m_sqlite) : 0, m_sqliteFile);
        cause = storageCause(lastStorage(), m_sqliteFile);
    } else if (failure == Failure::Storage && error.nativeErrorCode() == QLatin1String("53100")) {
        cause = QStringLiteral("ổ đĩa của máy chủ cơ sở dữ liệu đã đầy");
    }
    if (!cause.isEmpty())
        throw DbError(QStringLiteral("Không ghi được vào cơ sở dữ liệu: %1. Thao tác chưa được thực hiện.").arg(cause), text, cause);
    throw DbError(failureText(failure), text);
}

// Gives the statement to use for a text. With fresh set it is not prepared yet: the caller must
// prepare it, and take it out of the cache again if that fails. The reference is good as long as
// the cache entry, or owner when that was filled.
QSqlQuery &Connection::prepared(const QString &sql, bool &fresh, std::unique_ptr<QSqlQuery> &owner)
{
    std::shared_ptr<QSqlQuery> *kept = m_statements.find(sql);
    // A count of 1 means that only the cache holds the statement. withStatement() takes a second
    // pointer while it works, so a nested run of the same text sees 2 and goes on to a private
    // one.
    if (kept && kept->use_count() == 1) {
        fresh = false;
        return **kept;
    }
    fresh = true;
    ++s_prepared;
    if (!kept) {
        auto q = std::make_shared<QSqlQuery>(database());
        m_statements.insert(sql, q);
        return *q;
    }
    // The cached one is busy (a nested use of the same text): use a private one.
    owner = std::make_unique<QSqlQuery>(database());
    return *owner;
}

// Sends one statement outside the cache and returns the query with its rows still to be read. The
// guard's check() comes before sending and ran() only after success, because fail() throws in
// between.
QSqlQuery Connection::run(const QString &sql, const Params &params, bool forwardOnly)
{
    if (m_engine == Engine::None || !QSqlDatabase::contains(m_name))
        throw DbError(QStringLiteral("Chưa kết nối cơ sở dữ liệu."));
    if (testing::beforeStatement())
        testing::beforeStatement()(*this, sql);
    // Every statement sent without a prepared one of the cache passes here.
    if (writeguard::on() || writeguard::refusing(*this))
        writeguard::check(*this, sql, params);
    ++s_sent;
    QSqlQuery q(database());
    q.setForwardOnly(forwardOnly);
    // Without values the text goes out in one step; with values it is prepared, so that they
    // travel bound and never become part of the SQL.
    if (params.isEmpty()) {
        if (!q.exec(sql))
            fail(q.lastError(), sql);
        if (writeguard::on() || writeguard::refusing(*this))
            writeguard::ran(*this);
        return q;
    }
    if (!q.prepare(sql))
        fail(q.lastError(), sql);
    for (const QVariant &p : params)
        q.addBindValue(bindable(p));
    if (!q.exec())
        fail(q.lastError(), sql);
    if (writeguard::on() || writeguard::refusing(*this))
        writeguard::ran(*this);
    return q;
}

// For statements whose rows nobody reads; returns the number of rows affected as the driver tells
// it. Statements with values stay prepared in the cache, those without, such as BEGIN or CREATE,
// go through run() and leave no entry.
int Connection::exec(const QString &sql, const Params &params)
{
    if (m_engine == Engine::None)
        throw DbError(QStringLiteral("Chưa kết nối cơ sở dữ liệu."));
    // A schema change makes the cached catalogue facts and prepared statements stale.
    static const QRegularExpression ddl(QStringLiteral("^\\s*(create|alter|drop)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    // The caches go before the statement runs, so they are empty even if it fails. Only the first
    // word counts: " ALTER TABLE ..." matches, while \b keeps a longer word such as "created" from
    // matching.
    if (ddl.match(sql).hasMatch())
        resetCaches();
    // Done for every statement, BEGIN and COMMIT included, so a read kept before a transaction is
    // not used again after it.
    if (m_kept)
        *m_kept = Kept();
    if (params.isEmpty()) {
        QSqlQuery q = run(sql, params, true);
        return q.numRowsAffected();
    }
    if (writeguard::on() || writeguard::refusing(*this))
        writeguard::check(*this, sql, params);
    bool fresh = false;
    std::unique_ptr<QSqlQuery> owner;
    QSqlQuery &q = prepared(sql, fresh, owner);
    if (fresh) {
        // The cache key here is the bare text, which withStatement() uses for its forward-only
        // statements. Entries under that key must therefore be forward-only too.
        q.setForwardOnly(true);
        if (!q.prepare(sql)) {
            const QSqlError e = q.lastError();
            // Left in the cache, the entry would be found next time as ready and executed without
            // being prepared. The error is copied first because the removal may destroy q.
            m_statements.remove(sql);
            fail(e, sql);
        }
    }
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, bindable(params.at(i)));
    ++s_sent;
    if (!q.exec()) {
        // finish() clears the error of an active query, so it is copied before.
        const QSqlError e = q.lastError();
        q.finish();
        fail(e, sql);
    }
    if (writeguard::on() || writeguard::refusing(*this))
        writeguard::ran(*this);
    // Read before finish(): Qt answers -1 for a query that is no longer active.
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

namespace {
// A value bound as Qt's SQLite driver binds it, so a text compares and is
// stored the same whichever way it was sent.
int bindSqlite(sqlite3_stmt *stmt, int i, const QVariant &v)
{
    // Positions count from 1. withSqlite() sends its values through bindable() first, so dates,
    // bools and null texts normally arrive here already converted to text or int.
    if (!v.isValid() || v.isNull())
        return sqlite3_bind_null(stmt, i);
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray *b = static_cast<const QByteArray *>(v.constData());
        if (b->isNull())
            return sqlite3_bind_null(stmt, i);
        // SQLITE_TRANSIENT makes SQLite copy the data at once. The texts built in the cases below
        // are temporaries, gone before the statement is stepped.
        return sqlite3_bind_blob(stmt, i, b->constData(), int(b->size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, i, v.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, i, v.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, i, v.toLongLong());
    case QMetaType::QDateTime:
        return sqlite3_bind_text16(stmt, i, v.toDateTime().toString(Qt::ISODateWithMs).utf16(), -1, SQLITE_TRANSIENT);
    case QMetaType::QTime:
        return sqlite3_bind_text16(stmt, i, v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).utf16(), -1,
                                   SQLITE_TRANSIENT);
    case QMetaType::QString: {
        const QString *t = static_cast<const QString *>(v.constData());
        if (t->isNull())
            return sqlite3_bind_null(stmt, i);
        // The length is in bytes, two for each QChar: a text of three letters passes 6. Giving the
        // length also keeps a text that contains a zero character whole.
        return sqlite3_bind_text16(stmt, i, t->utf16(), int(t->size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    default: {
        const QString t = v.toString();
        return sqlite3_bind_text16(stmt, i, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    }
}
} // namespace

// Builds the error as Qt's driver would, with the extended code as decimal text ("2067"), so that
// clashOf() and failureOf() read both paths alike. Message and code belong to the last call on the
// handle, so this has to come straight after the call that failed.
void Connection::failSqlite(const char *what, const QString &sql)
{
    fail(QSqlError(QString::fromLatin1(what), m_sqlite ? QString::fromUtf8(sqlite3_errmsg(m_sqlite)) : QString(),
                   QSqlError::StatementError, QString::number(m_sqlite ? sqlite3_extended_errcode(m_sqlite) : 0)),
         sql);
}

// Finds or prepares the statement, binds the values and hands it to use(), which does the stepping
// and must report step errors itself. The statement is reset when use() returns or throws, so
// neither it nor a pointer to its column data may be kept beyond the callback.
void Connection::withSqlite(const QString &sql, const Params &params,
                            const std::function<void(sqlite3_stmt *, SqliteColumns &)> &use)
{
    if (m_engine != Engine::SQLite || !m_sqlite)
        throw DbError(QStringLiteral("Chưa kết nối cơ sở dữ liệu."));
    if (writeguard::on() || writeguard::refusing(*this))
        writeguard::check(*this, sql, params);
    // As the kept statements of the driver: one per text, a private one
    // while the kept one is in use by a walk around it.
    std::shared_ptr<SqliteStatement> *kept = m_sqliteStatements.find(sql);
    // A copy of the pointer and not a reference into the cache: should something run by use()
    // clear the cache, the statement lives on until this call ends.
    std::shared_ptr<SqliteStatement> s = kept ? *kept : nullptr;
    if (!s || s->busy) {
        ++s_prepared;
        auto made = std::make_shared<SqliteStatement>();
        const QByteArray text = sql.toUtf8();
        const char *tail = nullptr;
        // For a text that is empty or only a comment SQLite reports success but gives no
        // statement, hence the second test on stmt. The persistent flag tells SQLite that the
        // statement will be kept for long.
        if (sqlite3_prepare_v3(m_sqlite, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &made->stmt,
                               &tail)
                != SQLITE_OK
            || !made->stmt)
            failSqlite("Unable to execute statement", sql);
        // One statement a text, as the driver allows.
        if (tail && !QByteArray(tail).trimmed().isEmpty())
            fail(QSqlError(QStringLiteral("Unable to execute multiple statements at a time"), QString(),
                           QSqlError::StatementError),
                 sql);
        // Only a text that had no entry is cached. A statement made because the cached one was
        // busy stays private and is finalized when this call ends.
        if (!s)
            m_sqliteStatements.insert(sql, made);
        s = std::move(made);
    }
    // Works on every way out, including a throw from fail() or use(). A statement left without
    // reset would hold its read transaction open, and clearing the bindings frees the copied
    // values. It is declared after s, so it runs while s still holds the statement.
    struct Reset {
        SqliteStatement &s;
        ~Reset()
        {
            sqlite3_reset(s.stmt);
            sqlite3_clear_bindings(s.stmt);
            s.busy = false;
        }
    } reset{*s};
    s->busy = true;
    // SQLite takes a parameter that was never bound as NULL without complaint, so a wrong number
    // of values has to be caught here.
    const int wanted = sqlite3_bind_parameter_count(s->stmt);
    if (wanted != params.size())
        fail(QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError), sql);
    for (int i = 0; i < params.size(); ++i)
        if (bindSqlite(s->stmt, i + 1, bindable(params.at(i))) != SQLITE_OK)
            failSqlite("Unable to bind parameters", sql);
    ++s_sent;
    use(s->stmt, s->columns);
    if (writeguard::on() || writeguard::refusing(*this))
        writeguard::ran(*this);
}

// Goes by the type of the stored value, not of the column, since a SQLite column may hold
// different types from row to row. Only texts are considered for dates.
QVariant Connection::sqliteValue(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_NULL:
        // A null variant of type QString, the form in which Qt's SQLite driver also gives NULL, so
        // callers see the same on both paths.
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i));
    default: {
        // Text first, length after: sqlite3_column_text() may convert the value to UTF-8, and
        // sqlite3_column_bytes() then counts the converted text.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
        const QVariant v(QString::fromUtf8(text, sqlite3_column_bytes(stmt, i)));
        return sqliteDateColumn(stmt, i) ? dateValue(v) : v;
    }
    }
}

// Runs a statement through Qt and hands the executed query to use(). It must not be kept beyond
// the callback, because it is finished on return and may be executed again with other values.
void Connection::withStatement(const QString &sql, const Params &params, bool forwardOnly,
                               const std::function<void(QSqlQuery &)> &use)
{
    if (m_engine == Engine::PostgreSQL && params.isEmpty()) {
        // Without parameters the text goes to the server once; preparing it
        // would cost a round trip more.
        QSqlQuery q = run(sql, params, forwardOnly);
        use(q);
        q.finish();
        return;
    }
    if (m_engine == Engine::None || !QSqlDatabase::contains(m_name))
        throw DbError(QStringLiteral("Chưa kết nối cơ sở dữ liệu."));
    if (testing::beforeStatement())
        testing::beforeStatement()(*this, sql);
    if (writeguard::on() || writeguard::refusing(*this))
        writeguard::check(*this, sql, params);
    // A text run again (a tree built again, a lookup per row) keeps its
    // prepared statement. The cache entry is held while it is in use, so the
    // same text run meanwhile (by a walk's callback) gets a statement of its own.
    const QString key = forwardOnly ? sql : QLatin1Char('\x01') + sql;
    bool fresh = false;
    std::unique_ptr<QSqlQuery> owner;
    QSqlQuery &q = prepared(key, fresh, owner);
    // The second pointer marks the cached statement as busy for prepared() and keeps it alive if
    // the cache is cleared meanwhile. A private statement needs neither.
    std::shared_ptr<QSqlQuery> held;
    if (!owner)
        held = *m_statements.find(key);
    if (fresh) {
        // The mode has to be set before the statement is prepared and run, so the two modes are
        // cached apart, the scrollable one under the text with \x01 in front. A caller that moves
        // backwards thus never gets a forward-only statement.
        q.setForwardOnly(forwardOnly);
        if (!q.prepare(sql)) {
            const QSqlError e = q.lastError();
            if (!owner) {
                m_statements.remove(key);
            }
            fail(e, sql);
        }
    }
    // Binds every value on each call, because the statement may be prepared a second time below
    // and needs them again.
    const auto run = [&] {
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, bindable(params.at(i)));
        ++s_sent;
        return q.exec();
    };
    // Whatever the user does, the statement is reset before it is used again.
    struct Finish {
        QSqlQuery &q;
        ~Finish() { q.finish(); }
    } finish{q};
    if (!run()) {
        // A kept statement whose result columns changed since (a column
        // added or dropped elsewhere) is prepared again, where no
        // transaction was lost with it.
        const bool again = !fresh && m_depth == 0 && outdatedPlan(q.lastError());
        // One retry only. It prepares the same QSqlQuery anew, so the cache entry serves later
        // callers as well. If that fails too, the error reported is that of the last step tried.
        if (!again || !q.prepare(sql) || !run())
            fail(q.lastError(), sql);
    }
    if (writeguard::on() || writeguard::refusing(*this))
        writeguard::ran(*this);
    use(q);
}

// The callback may run other statements on this connection, even the same text, as withStatement()
// holds the one being walked. An exception from the callback ends the walk, and the statement is
// still finished.
void Connection::forEach(const QString &sql, const Params &params,
                         const std::function<void(const QSqlQuery &)> &row)
{
    // PostgreSQL streams a forward-only result row by row, and any other query
    // run by the callback would silently end that stream: take the whole
    // result first there.
    withStatement(sql, params, m_engine != Engine::PostgreSQL, [&row](QSqlQuery &q) {
        while (q.next())
            row(q);
    });
}

Recordset Connection::query(const QString &sql, const Params &params)
{
    return Kept::through(m_kept.get(), &Kept::rows, m_depth > 0, sql, params,
                         [&] { return Recordset::open(*this, sql, params); });
}

// The first column of the first row; further rows are not fetched. No row at all is no error and
// gives a default Value. SQLite is read through its own handle, PostgreSQL through
// withStatement().
Value Connection::scalar(const QString &sql, const Params &params)
{
    return Kept::through(m_kept.get(), &Kept::values, m_depth > 0, sql, params, [&] {
        Value v;
        if (m_engine == Engine::SQLite) {
            withSqlite(sql, params, [&](sqlite3_stmt *stmt, SqliteColumns &) {
                const int rc = sqlite3_step(stmt);
                if (rc == SQLITE_ROW)
                    v = Value(sqlite3_column_count(stmt) > 0 ? sqliteValue(stmt, 0) : QVariant());
                else if (rc != SQLITE_DONE)
                    failSqlite("Unable to fetch row", sql);
            });
            return v;
        }
        withStatement(sql, params, true, [&v](QSqlQuery &q) {
            if (q.next())
                v = Value(readValue(q, 0, dateColumns(q)));
        });
        return v;
    });
}

// The first level is a real transaction, inner ones are savepoints named by depth. Two calls send
// BEGIN, then SAVEPOINT sp1. BEGIN IMMEDIATE takes SQLite's write lock at once; with a plain BEGIN
// a transaction that has already read could fail as busy at its first write.
void Connection::begin()
{
    if (m_depth == 0)
        exec(m_engine == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    else
        exec(QStringLiteral("SAVEPOINT sp%1").arg(m_depth));
    // Raised only once the statement succeeded, so a begin() that throws leaves the depth as it
    // was.
    ++m_depth;
}

void Connection::commit()
{
    if (m_depth <= 0)
        return;
    if (m_depth == 1 && testing::beforeCommit())
        testing::beforeCommit()(*this);
    // Lowered first, since the lowered number is the name that begin() used: at depth 2 it becomes
    // 1 and sp1 is released, at depth 1 it becomes 0 and COMMIT is sent.
    --m_depth;
    if (writeguard::on() || writeguard::refusing(*this))
        writeguard::transactionEnded(*this, m_depth);
    if (m_depth == 0)
        exec(QStringLiteral("COMMIT"));
    else
        exec(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_depth));
}

void Connection::rollback()
{
    if (m_depth <= 0)
        return;
    --m_depth;
    if (writeguard::on() || writeguard::refusing(*this))
        writeguard::transactionEnded(*this, m_depth);
    // A DbError must not leave this method. ~Transaction() calls it, often while another exception
    // is on its way, and a throw from there would end the program.
    try {
        if (m_depth == 0) {
            exec(QStringLiteral("ROLLBACK"));
        } else {
            // ROLLBACK TO undoes the work but leaves the savepoint in place; the RELEASE after it
            // removes it, so the next begin() at this depth can use the name again.
            exec(QStringLiteral("ROLLBACK TO SAVEPOINT sp%1").arg(m_depth));
            exec(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_depth));
        }
    } catch (const DbError &) {
        // A lost connection already ended the transaction on the server.
    }
}

// Lists the columns in the order of the key, not of the table: for a key (b, a) SQLite's pk is 1
// for b and 2 for a, which gives "b", "a". The result is cached under the lower-case name, an
// empty list for a table without a key included.
QStringList Connection::primaryKey(const QString &table)
{
    const QString key = table.toLower();
    auto it = m_pkCache.constFind(key);
    if (it != m_pkCache.constEnd())
        return it.value();
    QStringList pk;
    if (m_engine == Engine::SQLite) {
        QSqlQuery q = run(QStringLiteral("SELECT name, pk FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"),
                          {table}, true);
        while (q.next())
            pk << q.value(0).toString();
    } else {
        QSqlQuery q = run(QStringLiteral(
                              "SELECT a.attname FROM pg_index i "
                              "JOIN pg_class c ON c.oid = i.indrelid "
                              "JOIN pg_namespace n ON n.oid = c.relnamespace AND n.nspname = current_schema() "
                              "JOIN LATERAL unnest(i.indkey) WITH ORDINALITY AS k(attnum, ord) ON true "
                              "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = k.attnum "
                              "WHERE i.indisprimary AND c.relname = lower(?) ORDER BY k.ord"),
                          {table}, true);
        while (q.next())
            pk << q.value(0).toString();
    }
    m_pkCache.insert(key, pk);
    return pk;
}

// Views count as tables here. Both answers are cached, so a table made by another connection stays
// unknown until the caches are reset, for example by refreshCatalogue().
bool Connection::tableExists(const QString &table)
{
    const QString key = table.toLower();
    auto it = m_tableCache.constFind(key);
    if (it != m_tableCache.constEnd())
        return it.value();
    bool exists;
    if (m_engine == Engine::SQLite)
        exists = scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table','view') "
                                       "AND name = ? COLLATE NOCASE"),
                        {table})
                     .toInt() > 0;
    else
        exists = scalar(QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                       "WHERE n.nspname = current_schema() AND c.relkind IN ('r','v','p') "
                                       "AND c.relname = lower(?)"),
                        {table})
                     .toInt() > 0;
    m_tableCache.insert(key, exists);
    return exists;
}

QStringList Connection::columns(const QString &table)
{
    const QString key = table.toLower();
    auto it = m_columnCache.constFind(key);
    if (it != m_columnCache.constEnd())
        return it.value();
    QStringList cols;
    if (m_engine == Engine::SQLite) {
        QSqlQuery q = run(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table}, true);
        while (q.next())
            cols << q.value(0).toString();
    } else {
        // The catalogue itself, with the rows information_schema.columns
        // would give: that view costs a fresh session about ten times more.
        QSqlQuery q = run(QStringLiteral("SELECT a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                                         "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                         "WHERE n.nspname = current_schema() AND c.relname = lower(?) "
                                         "AND c.relkind IN ('r', 'v', 'f', 'p') AND a.attnum > 0 AND NOT a.attisdropped "
                                         "AND (pg_has_role(c.relowner, 'USAGE') "
                                         "OR has_column_privilege(c.oid, a.attnum, 'SELECT, INSERT, UPDATE, REFERENCES')) "
                                         "ORDER BY a.attnum"),
                          {table}, true);
        while (q.next())
            cols << q.value(0).toString();
    }
    // An empty list means that no such table was seen. It is not kept, so the table is found as
    // soon as it exists.
    if (!cols.isEmpty())
        m_columnCache.insert(key, cols);
    return cols;
}

// Fills the caches behind tableExists(), columns() and primaryKey() for many tables with one
// statement, where asking one by one could take three for each table.
void Connection::knowTables(const QStringList &tables)
{
    QStringList unknown;
    for (const QString &t : tables) {
        const QString key = t.toLower();
        const auto exists = m_tableCache.constFind(key);
        // Known means either recorded as absent, or present with both its columns and its key
        // cached. A table that only tableExists() has seen so far is asked again.
        const bool known = exists != m_tableCache.cend() && (!*exists || (m_columnCache.contains(key) && m_pkCache.contains(key)));
        if (!known && !unknown.contains(key))
            unknown << key;
    }
    if (unknown.isEmpty())
        return;
    Params p;
    QString in;
    for (const QString &t : std::as_const(unknown)) {
        in += in.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        p << t;
    }
    // Each table's columns in order, with their place in its primary key (0: none).
    const QString sql =
        m_engine == Engine::SQLite
            ? QStringLiteral("SELECT lower(m.name), c.name, c.pk FROM sqlite_master m JOIN pragma_table_info(m.name) c "
                             "WHERE m.type IN ('table','view') AND lower(m.name) IN (%1) ORDER BY m.name, c.cid")
            : QStringLiteral("SELECT c.relname, a.attname, COALESCE((SELECT k.ord FROM unnest(i.indkey) WITH ORDINALITY AS k(attnum, ord) "
                             "WHERE k.attnum = a.attnum), 0) FROM pg_class c "
                             "JOIN pg_namespace n ON n.oid = c.relnamespace AND n.nspname = current_schema() "
                             "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
                             "LEFT JOIN pg_index i ON i.indrelid = c.oid AND i.indisprimary "
                             "WHERE c.relkind IN ('r','v','p') AND c.relname IN (%1) "
                             "AND (pg_has_role(c.relowner, 'USAGE') "
                             "OR has_column_privilege(c.oid, a.attnum, 'SELECT, INSERT, UPDATE, REFERENCES')) "
                             "ORDER BY c.relname, a.attnum");
    QHash<QString, QStringList> cols;
    // The inner map sorts by the place in the key. Rows arrive in column order, so for a key (b,
    // a) they bring a with 2 and b with 1, and values() still gives b, a.
    QHash<QString, QMap<int, QString>> keys;
    QSqlQuery q = run(sql.arg(in), p, true);
    while (q.next()) {
        const QString t = q.value(0).toString().toLower();
        cols[t] << q.value(1).toString();
        if (const int at = q.value(2).toInt(); at > 0)
            keys[t].insert(at, q.value(1).toString());
        else
            keys[t];
    }
    // A name for which no row came is recorded as absent. A table without a key gets an empty key
    // list, so primaryKey() will not ask again.
    for (const QString &t : std::as_const(unknown)) {
        const auto found = cols.constFind(t);
        m_tableCache.insert(t, found != cols.cend());
        if (found == cols.cend())
            continue;
        m_columnCache.insert(t, *found);
        m_pkCache.insert(t, keys.value(t).values());
    }
}

// Tells whether the schema may have changed since the last call and drops the caches if so. SQLite
// answers for the whole database, PostgreSQL for the given table. The first call counts as a
// change, having nothing to compare with.
bool Connection::refreshCatalogue(const QString &table)
{
    bool changed = false;
    if (m_engine == Engine::SQLite) {
        // Any change of any table's definition moves the database's version.
        const qint64 version = scalar(QStringLiteral("PRAGMA schema_version")).toLongLong();
        changed = version != m_schemaVersion;
        if (changed) {
            resetCaches();
            m_schemaVersion = version;
        }
    } else if (m_engine == Engine::PostgreSQL) {
        // A column added, dropped, renamed or retyped writes a row of the
        // table's catalogue anew, under a new transaction number.
        // Read past any kept reads: the stamp is what must be asked again.
        QString stamp;
        // The stamp joins the number of catalogue rows and the sum of their transaction numbers,
        // such as "12/8400". The aggregates always return one row, so a table that does not exist
        // has the stamp "0/0", and creating it changes that.
        withStatement(QStringLiteral("SELECT count(*) || '/' || COALESCE(sum(a.xmin::text::bigint), 0) "
                                     "FROM pg_attribute a WHERE a.attrelid = (SELECT c.oid FROM pg_class c "
                                     "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                     "WHERE n.nspname = current_schema() AND c.relname = lower(?))"),
                      {table}, true, [&stamp](QSqlQuery &q) {
                          if (q.next())
                              stamp = q.value(0).toString();
                      });
        const QString key = table.toLower();
        const auto known = m_tableStamps.constFind(key);
        changed = known == m_tableStamps.constEnd() || *known != stamp;
        if (changed) {
            // Facts of this table may have been read before its first stamp.
            resetCaches();
            m_tableStamps.insert(key, stamp);
        }
    }
    return changed;
}

Transaction::Transaction(Connection &c) : m_c(c)
{
    // If this throws, the object was never built and its destructor does not run, so no rollback
    // is sent for a level that was not opened.
    m_c.begin();
}

// Leaving the scope without commit(), by return or by exception, undoes the work of this level
// only.
Transaction::~Transaction()
{
    if (!m_done)
        m_c.rollback();
}

void Transaction::commit()
{
    if (m_done)
        return;
    // Set before the commit is sent. Connection::commit() lowers the depth before its statement,
    // so a rollback after a failed COMMIT or RELEASE would hit the enclosing level.
    m_done = true;
    m_c.commit();
}

// Counts for all connections together and is never set back; the difference between two readings
// tells how many statements the work between them sent.
qint64 statementsSent()
{
    return s_sent;
}

qint64 statementsPrepared()
{
    return s_prepared;
}

// Built at the first call and not open until open() is called on it. Qt allows a connection to be
// used only from the thread that created it, so this one belongs to the thread that opens it.
Connection &shared()
{
    static Connection c;
    return c;
}

} // namespace db
