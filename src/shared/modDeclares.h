#pragma once
#include "shared/FileWrite.h"
#include "shared/Ini.h"
#include "shared/db/Recordset.h"
#include "shared/modUniAbc.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <initializer_list>

namespace modDeclares {

// Opens a static snapshot of a query on the shared connection.
void OpenRS(db::Recordset &rs, const QString &sql, const db::Params &params = {});
// Rows from the current one to the end; then moves to the first row.
int DemRS(db::Recordset &rs);
// Searches from the first row for the criterion; nothing when already at EOF.
void TimRS(db::Recordset &rs, const QString &criterion);

// The workstation file's value, or the default.
QString ReadIni(const QString &section, const QString &key, const QString &def = {});
// Says why when the file could not be written (nothing changed then): every
// caller shows that in its window.
filewrite::Written WriteIni(const QString &section, const QString &key, const QString &value);
// The same for a window's own setting: a failure is shown in a message box,
// with what it means for the user's action when given, and false returned.
bool WriteIniOrWarn(const QString &section, const QString &key, const QString &value, const QString &consequence = {});
// A dialog's settings: every key in one write of the file, all or none.
filewrite::Written WriteIni(const QVector<IniEntry> &entries);
bool WriteIniOrWarn(const QVector<IniEntry> &entries, const QString &consequence = {});
// A text the Parts keep in an 8-bit form (TCVN3: receipt data and captions;
// Windows-1258: the fee reasons), read back in Unicode, the default when the
// key is absent. A text the form cannot hold whole (a toned capital in TCVN3,
// a letter of another language) is stored in a marked Unicode form that
// reads back the same (modUniAbc::ToStored); blanks around it are not kept.
QString ReadIniText(const QString &section, const QString &key, const QString &def, modUniAbc::Stored form);
filewrite::Written WriteIniText(const QString &section, const QString &key, const QString &text, modUniAbc::Stored form);
// The value WriteIniText stores for a text, to write it with other keys.
QString IniTextValue(const QString &text, modUniAbc::Stored form);
// The shared settings table IniString.
QString ReadIniDB(const QString &section, const QString &name, const QString &def = {});

// True when the signed-in staff account holds the right: its Rights row for
// the code has Ok set. A teacher account (gLaQuantri false) holds none, even
// when its login equals a staff account's name.
bool CheckRight(const QString &maND);
// For write routines, inside their transaction: throws db::DbError with
// "Không được phân quyền sử dụng." unless the account holds one of the rights.
void RequireRight(std::initializer_list<QString> anyOf);

// A course section as a write of its grades finds it inside its transaction.
struct GradeSection {
    QString maLHP, maHP, tenlop;
    int kind = 0;         // LopHP.MaKND
    bool locked = false;  // LockND: the teachers' grade entry is closed
    bool inScope = false; // the signed-in account may write its grades
    QString formula1, formula2; // MaCT1 and MaCT2, read with the lock
};
// Locks the rows of the sections until the transaction ends, in code order
// (PostgreSQL; SQLite's write transaction already holds the database), and
// reads them with the account's scope: a staff account writes the sections of
// its scope (RightsLopHP), a teacher his own sections while their entry is
// open. Keyed by upper-case code; a section that does not exist is absent.
QHash<QString, GradeSection> lockGradeSections(db::Connection &c, const QStringList &codes);

// The teachers' grade entry of every section follows its dates at the moment
// now: open from the start of the first day until one day after the start of
// the last, closed outside; a section without both dates keeps its lock. Only
// the sections whose lock is not what their dates give are held (as every
// write of a section holds it) and written, in one transaction. Start-up runs
// it at each sign-in, the deadline save after its rows.
void UpdateEntryLocks(const QDateTime &now, db::Connection &c);

// Of the rights, those the signed-in staff account holds (as CheckRight
// tells each), read at once.
QStringList rightsHeld(const QStringList &codes);
// The same kept for a window that enables its keys by several rights: one
// read, whatever their number.
class Rights {
public:
    explicit Rights(const QStringList &codes) : m_held(rightsHeld(codes)) {}
    bool has(const QString &code) const { return m_held.contains(code, Qt::CaseInsensitive); }

private:
    QStringList m_held;
};

// Path of the workstation INI file.
QString iniPath();

} // namespace modDeclares
