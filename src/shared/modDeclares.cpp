#include "shared/modDeclares.h"

#include "shared/Globals.h"
#include "shared/db/DbError.h"
#include "shared/Ini.h"
#include "shared/Paths.h"
#include "shared/modMessage.h"
#include "shared/db/CodeList.h"
#include "shared/db/LockedWrite.h"
#include "shared/db/OwnerLock.h"
#include "shared/db/WriteGuard.h"

namespace modDeclares {

void OpenRS(db::Recordset &rs, const QString &sql, const db::Params &params)
{
    rs = db::Recordset::open(gConnection, sql, params);
}

int DemRS(db::Recordset &rs)
{
    int n = 0;
    while (!rs.Eof()) {
        ++n;
        rs.MoveNext();
    }
    rs.MoveFirst();
    return n;
}

void TimRS(db::Recordset &rs, const QString &criterion)
{
    rs.Find(criterion);
}

bool CheckRight(const QString &maND)
{
    if (!gLaQuantri)
        return false;
    return gConnection.scalar(QStringLiteral("SELECT Ok FROM Rights WHERE MaUser = ? AND MaND = ?"), {gMaUser, maND})
        .toBool();
}

void UpdateEntryLocks(const QDateTime &now, db::Connection &c)
{
    // Open from the first day's start up to and including the midnight that
    // ends the last day. Both sides are compared as date-times: SQLite
    // compares texts, and a day stored alone or in another form ("T", a
    // fraction) would not compare with the moment as its time says.
    const QString open = c.isSQLite()
                             ? QStringLiteral("datetime(Nhapdiemtungay) <= datetime(?) AND datetime(?) <= datetime(Nhapdiemdenngay, '+1 day')")
                             : QStringLiteral("Nhapdiemtungay <= CAST(? AS timestamp) AND CAST(? AS timestamp) <= Nhapdiemdenngay + interval '1 day'");
    const QString due = QStringLiteral("Nhapdiemtungay IS NOT NULL AND Nhapdiemdenngay IS NOT NULL AND COALESCE(LockND, -1) <> "
                                       "CASE WHEN %1 THEN 0 ELSE 1 END")
                            .arg(open);
    // The moment as the workstation's clock reads it, the days being local days.
    const QDateTime local = now.toLocalTime();
    const db::Params p{local, local};
    const db::WritePlan plan{
        QStringLiteral("teaching-deadline locks"), {{QStringLiteral("LopHP"), QStringLiteral("SELECT MaLHP FROM LopHP WHERE ") + due, p}}, {}, {}};
    // The sections whose lock differs, found again under their locks: only they are written.
    QStringList differ;
    db::lockedWrite(
        c, plan,
        [&] {
            c.forEach(QStringLiteral("SELECT MaLHP FROM LopHP WHERE ") + due, p,
                      [&differ](const QSqlQuery &q) { differ << q.value(0).toString(); });
        },
        [&] {
            if (differ.isEmpty())
                return;
            db::Params w = p;
            const QString in = db::codelist::inOne(c, QStringLiteral("MaLHP"), differ, w);
            c.exec(QStringLiteral("UPDATE LopHP SET LockND = CASE WHEN %1 THEN 0 ELSE 1 END WHERE ").arg(open) + in, w);
        });
}

QHash<QString, GradeSection> lockGradeSections(db::Connection &c, const QStringList &codes)
{
    QHash<QString, GradeSection> out;
    if (codes.isEmpty())
        return out;
    // A staff account's scope comes with the locked rows, in the same read.
    db::Params p{gMaUser};
    const QString in = db::codelist::in(c, QStringLiteral("L.MaLHP"), codes, p);
    c.forEach(QStringLiteral("SELECT L.MaLHP, L.MaHP, L.MaKND, L.LockND, L.MaGV, L.Tenlop, "
                             "(SELECT count(*) FROM RightsLopHP R WHERE R.MaLHP = L.MaLHP AND R.MaUser = ? AND R.Ok = 1), "
                             "L.MaCT1, L.MaCT2 FROM LopHP L WHERE %1 ORDER BY L.MaLHP%2")
                  .arg(in, c.isPostgres() ? QStringLiteral(" FOR UPDATE") : QString()),
              p, [&out](const QSqlQuery &q) {
                  GradeSection s;
                  s.maLHP = db::Value(q.value(0)).toString();
                  s.maHP = db::Value(q.value(1)).toString();
                  s.kind = db::Value(q.value(2)).toInt();
                  s.locked = db::Value(q.value(3)).toInt() != 0;
                  s.tenlop = db::Value(q.value(5)).toString();
                  s.formula1 = db::Value(q.value(7)).toString();
                  s.formula2 = db::Value(q.value(8)).toString();
                  // A teacher's own sections while his entry is open, as his section tree shows them.
                  s.inScope = gLaQuantri ? db::Value(q.value(6)).toInt() > 0
                                         : !s.locked && !gMaGV.isEmpty() &&
                                               db::Value(q.value(4)).toString().compare(gMaGV, Qt::CaseInsensitive) == 0;
                  out.insert(s.maLHP.toUpper(), s);
              });
    return out;
}

QStringList rightsHeld(const QStringList &codes)
{
    QStringList held;
    if (!gLaQuantri || codes.isEmpty())
        return held;
    db::Params p{gMaUser};
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaND"), codes, p);
    gConnection.forEach(QStringLiteral("SELECT MaND FROM Rights WHERE MaUser = ? AND Ok <> 0 AND %1").arg(in), p,
                        [&held](const QSqlQuery &q) { held << db::Value(q.value(0)).toString(); });
    return held;
}

void RequireRight(std::initializer_list<QString> anyOf)
{
    for (const QString &r : anyOf)
        if (CheckRight(r))
            return;
    throw db::DbError(QStringLiteral("Không được phân quyền sử dụng."));
}

namespace {
QString iniPath(bool make)
{
    return paths::workstationFile(gIniFile.isEmpty() ? QStringLiteral("Cadmostel.ini") : gIniFile, make);
}
} // namespace

QString iniPath()
{
    return iniPath(true);
}

QString ReadIni(const QString &section, const QString &key, const QString &def)
{
    // A read makes no folder: a missing one holds no settings.
    return IniFile(iniPath(false)).read(section, key, def);
}

filewrite::Written WriteIni(const QString &section, const QString &key, const QString &value)
{
    return IniFile(iniPath()).write(section, key, value);
}

bool WriteIniOrWarn(const QString &section, const QString &key, const QString &value, const QString &consequence)
{
    return WriteIniOrWarn(QVector<IniEntry>{{section, key, value}}, consequence);
}

filewrite::Written WriteIni(const QVector<IniEntry> &entries)
{
    return IniFile(iniPath()).write(entries);
}

bool WriteIniOrWarn(const QVector<IniEntry> &entries, const QString &consequence)
{
    const filewrite::Written w = WriteIni(entries);
    if (!w)
        modMessage::MsgWarning(consequence.isEmpty() ? w.error : w.error + QStringLiteral("\r\n") + consequence);
    return w.ok();
}

QString ReadIniText(const QString &section, const QString &key, const QString &def, modUniAbc::Stored form)
{
    // Stands for an absent key: no INI value can hold it.
    const QString missing(QChar(1));
    const QString stored = ReadIni(section, key, missing);
    return stored == missing ? def : modUniAbc::FromStored(stored, form);
}

QString IniTextValue(const QString &text, modUniAbc::Stored form)
{
    const QString t = text.trimmed();
    QString stored = modUniAbc::ToStored(t, form);
    // The file drops one pair of quotes around a value.
    if (stored.size() >= 2 && stored.startsWith(QLatin1Char('"')) && stored.endsWith(QLatin1Char('"')))
        stored = modUniAbc::kStoredUnicode + t;
    return stored;
}

filewrite::Written WriteIniText(const QString &section, const QString &key, const QString &text, modUniAbc::Stored form)
{
    return WriteIni(section, key, IniTextValue(text, form));
}

QString ReadIniDB(const QString &section, const QString &name, const QString &def)
{
    const db::Value v = gConnection.scalar(
        QStringLiteral("SELECT iValue FROM IniString WHERE iSection = ? AND iName = ?"), {section, name});
    return v.isNull() ? def : v.toString();
}

} // namespace modDeclares
