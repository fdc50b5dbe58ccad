/*
 * Finds and checks accounts, keeps the signed-in state and prepares the databases at start.
 * FindAccount tries the Users table and then Giaovien; the Account it returns goes to SetSignedIn,
 * which fills gMaUser, gLaQuantri and gMaGV. CheckSignedInPassword later reads these globals to
 * test the same account again, so they must be set first. A password that matches in an older form
 * is stored again as a hash along the way.
 */
#include "startup/modLogin.h"

#include "shared/Application.h"
#include "shared/Ini.h"
#include "shared/db/LockedWrite.h"
#include "shared/db/OpenError.h"
#include "shared/db/Recordset.h"
#include "shared/Paths.h"
#include "shared/modDeclares.h"
#include "shared/modHethong.h"
#include "shared/modSysDate.h"
#include "startup/UpgradeSeeds.h"
#include "startup/modSchema.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpSocket>

namespace modLogin {

using modHethong::PasswordMatch;

QString LoginTitle()
{
    return QStringLiteral("Đăng nhập");
}

QString ConnectTitle()
{
    return QStringLiteral("Kết nối cơ sở dữ liệu");
}

QString InvalidAccountText()
{
    return QStringLiteral("Tài khoản không hợp lệ.");
}

QString NoConnectionText()
{
    return QStringLiteral("Không thể kết nối đến máy chủ SQL Server");
}

// Words a failed open for the user. With a server set, a bare TCP connection tells two cases
// apart: if it succeeds, the machine answers and the login or database name is blamed; if not, the
// server is reported as silent. Without a server, fileProblem is used as it is, and a text naming
// the file is built only when that is empty.
QString ConnectionProblem(const db::ConnectionSettings &settings, const QString &fileProblem)
{
    if (!settings.server.trimmed().isEmpty()) {
        // A server that takes the connection but not the sign-in answers on its port.
        QString host = settings.server.trimmed();
        quint16 port = 5432;
        // The last colon splits off a port only if a number from 1 to 65535 follows. "srv:6000"
        // gives host "srv" and port 6000; "srv:abc" and "srv:70000" stay whole as the host, with
        // the default port.
        const int colon = int(host.lastIndexOf(QLatin1Char(':')));
        if (colon > 0) {
            bool ok = false;
            const uint p = host.mid(colon + 1).toUInt(&ok);
            if (ok && p > 0 && p < 65536) {
                port = quint16(p);
                host = host.left(colon);
            }
        }
        QTcpSocket probe;
        probe.connectToHost(host, port);
        // Blocks the caller for up to 3000 ms. The connection is only a test and is dropped at
        // once.
        const bool answers = probe.waitForConnected(3000);
        probe.abort();
        return NoConnectionText() + QStringLiteral("\r\n")
               + (answers ? QStringLiteral("Máy chủ từ chối đăng nhập: tên đăng nhập, mật khẩu hoặc tên cơ sở dữ liệu không đúng.")
                          : QStringLiteral("Máy chủ không trả lời."));
    }
    // The data layer words the embedded database's failure from the error itself.
    if (!fileProblem.isEmpty())
        return fileProblem;
    // An empty name falls back to the default file, and a relative one is placed in the
    // workstation folder, so the message shows a full path.
    QString file = settings.database.trimmed();
    if (file.isEmpty())
        file = QStringLiteral("Cadmostel.db");
    if (QFileInfo(file).isRelative())
        file = QDir(paths::workstationFolder()).filePath(file);
    return QStringLiteral("Không mở được cơ sở dữ liệu ") + QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()) + QLatin1Char('.');
}

namespace {

// Tells storeHash where a password is kept. These strings become part of the SQL text instead of
// being bound as values, so they must be fixed names from the code, never typed input.
struct PasswordColumn {
    QString table, key, column;
};

// Stores the hash of a password just checked, under the account's lock and
// only while the stored password is still the one checked: one changed
// meanwhile stays.
void storeHash(db::Connection &c, const PasswordColumn &at, const QString &code, const QString &checked, const QString &hash)
{
    // Carries the result of the first lambda to the second. It stays false when the stored
    // password is null or differs from the one checked, and then nothing is updated.
    bool asChecked = false;
    db::lockedWrite(
        c, {QStringLiteral("a password stored as a hash"), {{at.table, QStringList{code}}}, {}, {}},
        [&] {
            const db::Value stored = c.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(at.column, at.table, at.key), {code});
            asChecked = !stored.isNull() && stored.toString() == checked;
        },
        [&] {
            if (asChecked)
                c.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(at.table, at.column, at.key), {hash, code});
        });
}

// Gives No both for an unknown name and for a wrong password, so callers cannot tell the two
// apart. matchedName is written only on a match and takes the spelling stored in the table.
PasswordMatch checkStaff(db::Connection &c, const QString &name, const QString &typedPassword, QString *matchedName)
{
    db::Recordset rs = c.query(QStringLiteral("SELECT MaUser, pass FROM Users WHERE MaUser = ?"), {name});
    if (rs.isEmpty())
        return PasswordMatch::No;
    // The last argument names the older form a stored password may have: Scrambled for Users,
    // Plain for Giaovien in checkTeacher.
    const PasswordMatch m =
        modHethong::CheckPassword(rs[QStringLiteral("pass")], typedPassword, modHethong::LegacyPassword::Scrambled);
    if (m == PasswordMatch::No)
        return m;
    *matchedName = rs[QStringLiteral("MaUser")].toString();
    if (m == PasswordMatch::YesRehash) {
        // Only the password just checked is stored anew: one changed meanwhile stays.
        const QString checked = rs[QStringLiteral("pass")].toString();
        // Hashed before the lock: the hash takes long, the write does not.
        const QString hash = modHethong::HashPassword(typedPassword);
        storeHash(c, {QStringLiteral("Users"), QStringLiteral("MaUser"), QStringLiteral("pass")}, *matchedName, checked, hash);
    }
    return m;
}

// The column to search is a parameter: FindAccount looks up the typed login in Maso,
// CheckSignedInPassword the known teacher by MaGV. found is written only on a match, so on No the
// caller's account stays as it was.
PasswordMatch checkTeacher(db::Connection &c, const QString &where, const QVariant &key, const QString &typedPassword,
                           Account *found)
{
    // Logins are meant to be unique; should two teachers share one, the first by code is taken.
    db::Recordset rs = c.query(
        QStringLiteral("SELECT MaGV, Maso, Matkhau FROM Giaovien WHERE %1 = ? ORDER BY MaGV").arg(where), {key});
    if (rs.isEmpty())
        return PasswordMatch::No;
    const PasswordMatch m =
        modHethong::CheckPassword(rs[QStringLiteral("Matkhau")], typedPassword, modHethong::LegacyPassword::Plain);
    if (m == PasswordMatch::No)
        return m;
    found->kind = AccountKind::Teacher;
    found->name = rs[QStringLiteral("Maso")].toString().trimmed();
    found->maGV = rs[QStringLiteral("MaGV")].toString();
    if (m == PasswordMatch::YesRehash) {
        const QString checked = rs[QStringLiteral("Matkhau")].toString();
        const QString hash = modHethong::HashPassword(typedPassword);
        // Keyed by MaGV and not by the login: if two teachers shared a login, the update must
        // reach the row that was checked.
        storeHash(c, {QStringLiteral("Giaovien"), QStringLiteral("MaGV"), QStringLiteral("Matkhau")}, found->maGV, checked, hash);
    }
    return m;
}

} // namespace

// Returns an empty account when the name is blank or nothing matches. The name is trimmed but the
// password is compared as typed. refusal may be null; it is filled only when a correct teacher
// login is turned down.
Account FindAccount(const QString &typedName, const QString &typedPassword, db::Connection &c, QString *refusal)
{
    const QString name = typedName.trimmed();
    Account a;
    if (name.isEmpty())
        return a;
    QString staff;
    // A staff name with a wrong password does not end the search: the teachers are tried next,
    // which is how the name clash below can arise.
    if (checkStaff(c, name, typedPassword, &staff) != PasswordMatch::No) {
        a.kind = AccountKind::Staff;
        a.name = staff.trimmed();
        return a;
    }
    checkTeacher(c, QStringLiteral("Maso"), name, typedPassword, &a);
    // Names older than the rule that keeps logins and staff names apart.
    if (a.kind == AccountKind::Teacher &&
        !c.scalar(QStringLiteral("SELECT MaUser FROM Users WHERE MaUser = ?"), {a.name}).isNull()) {
        if (refusal)
            *refusal = QStringLiteral("Tên đăng nhập %1 của giáo viên trùng với một tài khoản người dùng. "
                                      "Hãy nhờ quản trị đổi mã giáo viên trong hồ sơ giáo viên.")
                           .arg(a.name);
        // Emptied although the password was right, so the caller sees no account and shows the
        // refusal text.
        a = {};
    }
    return a;
}

bool NoStaffAccount(db::Connection &c)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM Users")).toInt() == 0;
}

namespace {

// An empty result means that no teacher uses the name as a login.
QString teacherLoginProblem(const QString &user, db::Connection &c)
{
    return c.scalar(QStringLiteral("SELECT Maso FROM Giaovien WHERE Maso = ? LIMIT 1"), {user}).isNull()
               ? QString()
               : QStringLiteral("Tên user trùng với mã giáo viên.");
}

} // namespace

// Tests the form of the name first, then a clash with a teacher's login. It takes no lock, so the
// answer can be outdated by the time the account is made.
QString FirstAdministratorProblem(const QString &name, db::Connection &c)
{
    const QString user = name.trimmed();
    if (const QString problem = modHethong::AccountNameProblem(user); !problem.isEmpty())
        return problem;
    return teacherLoginProblem(user, c);
}

// Repeats the tests of FirstAdministratorProblem, because the data may have changed while the user
// was being asked. Each refusal is thrown as FirstAdministratorRefused, which frmLogin shows while
// its window stays open.
Account CreateFirstAdministrator(const QString &name, const QString &password, db::Connection &c)
{
    const QString user = name.trimmed();
    if (user.isEmpty() || password.trimmed().isEmpty())
        throw FirstAdministratorRefused(QStringLiteral("Tài khoản quản trị cần có tên và mật khẩu."));
    if (const QString problem = modHethong::AccountNameProblem(user); !problem.isEmpty())
        throw FirstAdministratorRefused(problem);
    const QString hash = modHethong::HashPassword(password);
    // Under the accounts' lock: two workstations signing in to an empty
    // database make one administrator.
    db::lockedWrite(
        c, {QStringLiteral("the first administrator"), {{QStringLiteral("Users"), QStringList{user}}, {QStringLiteral("Rights"), QStringList{user}}}, {}, {}},
        [&] {
            if (!NoStaffAccount(c))
                throw FirstAdministratorRefused(QStringLiteral("Cơ sở dữ liệu đã có tài khoản người dùng."));
            if (const QString problem = teacherLoginProblem(user, c); !problem.isEmpty())
                throw FirstAdministratorRefused(problem);
        },
        [&] {
            c.exec(QStringLiteral("INSERT INTO Users (MaUser, pass, Name, Quantri, Doichung) VALUES (?, ?, ?, ?, ?)"),
                   {user, hash, QStringLiteral("Quản trị hệ thống"), 1, 0});
            // Grants everything listed in Noidung, one row for each MaND: 40 entries there give 40
            // rows with Ok = 1.
            c.exec(QStringLiteral("INSERT INTO Rights (MaUser, MaND, Ok) SELECT ?, MaND, 1 FROM Noidung"), {user});
        });
    return {AccountKind::Staff, user, QString()};
}

// The three globals are replaced together so that nothing of the previous account remains: when
// staff follows a teacher, gMaGV becomes empty. gLaQuantri is true for every staff account.
void SetSignedIn(const Account &a)
{
    gMaUser = a.name;
    gLaQuantri = a.kind == AccountKind::Staff;
    gMaGV = a.kind == AccountKind::Teacher ? a.maGV : QString();
}

// GhiNhatky is given no account, so the globals are set before it is called. The result is
// RememberUser's text, empty when the name was written.
QString SignIn(const Account &a, const QString &cuaso)
{
    SetSignedIn(a);
    modHethong::GhiNhatky(cuaso, QString(), QString());
    return RememberUser(a.name);
}

QString RememberUser(const QString &name)
{
    const filewrite::Written w = modDeclares::WriteIni(QStringLiteral("OPTION"), QStringLiteral("CurrentUser"), name);
    if (w)
        return {};
    return w.error + QStringLiteral("\r\nTên đăng nhập chưa được nhớ cho lần sau.");
}

// Chooses the table by gLaQuantri and gives false when nobody is signed in. It uses the same
// checks as sign-in, so a match here can also store a new hash.
bool CheckSignedInPassword(const QString &typedPassword, db::Connection &c)
{
    if (gMaUser.trimmed().isEmpty())
        return false;
    if (gLaQuantri) {
        QString matched;
        return checkStaff(c, gMaUser.trimmed(), typedPassword, &matched) != PasswordMatch::No;
    }
    Account a;
    return !gMaGV.isEmpty() && checkTeacher(c, QStringLiteral("MaGV"), gMaGV, typedPassword, &a) != PasswordMatch::No;
}

bool ConnectAtStart()
{
    bool ok = false;
    const int v = modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("ShowNext"), QStringLiteral("0"))
                      .trimmed()
                      .toInt(&ok);
    // Takes 1 to 255 as yes: "0", "-1", "256" and "abc" all give false, and so does a missing key,
    // which is read as "0".
    return ok && v > 0 && v <= 255;
}

bool PrepareStart()
{
    // Formats of this program only; the system's settings stay as they are.
    modSysDate::SetWinShortDate();
    modSysDate::SetWinDecimal();
    modSysDate::SetWinThousand();

    // Comes before the local database and the repairs, so a database newer than the program is
    // left alone by both. This is the only case that returns false; other failures leave as
    // exceptions.
    if (modSchema::CheckVersion(gConnection) == modSchema::UpgradeResult::DatabaseNewer)
        return false;

    // Skipped when already open, so a repeated call keeps the existing local connection.
    if (!gLocalDB.isOpen()) {
        db::ConnectionSettings s;
        s.database = modSchema::LocalDBFile();
        const QString err = gLocalDB.open(s);
        if (!err.isEmpty())
            throw db::openError(gLocalDB, err);
    }

    // The repairs choose gNgaysinhField too.
    upgradeCalls::EveryStartRepairs(gConnection);
    return true;
}

QString ChooseNgaysinhField(db::Connection &c)
{
    // Of the SinhVien fields whose names begin with "Ngaysinh", the one with the lowest ID wins.
    // No row, a null or a blank name gives plain "Ngaysinh".
    const db::Value field = c.scalar(
        QStringLiteral("SELECT FldName FROM TabCfg WHERE FldName LIKE ? AND TblName = ? ORDER BY ID"),
        {QStringLiteral("Ngaysinh%"), QStringLiteral("SinhVien")});
    const QString name = field.toString().trimmed();
    return field.isNull() || name.isEmpty() ? QStringLiteral("Ngaysinh") : name;
}

} // namespace modLogin
