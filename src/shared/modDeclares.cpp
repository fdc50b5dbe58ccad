#include "shared/modDeclares.h"

#include "shared/Globals.h"
#include "shared/Ini.h"
#include "shared/Paths.h"
#include "shared/db/CodeList.h"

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

QHash<QString, GradeSection> lockGradeSections(db::Connection &c, const QStringList &codes)
{
    QHash<QString, GradeSection> out;
    if (codes.isEmpty())
        return out;
    db::Params p;
    const QString in = db::codelist::in(c, QStringLiteral("MaLHP"), codes, p);
    c.forEach(QStringLiteral("SELECT MaLHP, MaHP, MaKND, LockND, MaGV, Tenlop FROM LopHP WHERE %1 ORDER BY MaLHP%2")
                  .arg(in, c.isPostgres() ? QStringLiteral(" FOR UPDATE") : QString()),
              p, [&out](const QSqlQuery &q) {
                  GradeSection s;
                  s.maLHP = db::Value(q.value(0)).toString();
                  s.maHP = db::Value(q.value(1)).toString();
                  s.kind = db::Value(q.value(2)).toInt();
                  s.locked = db::Value(q.value(3)).toInt() != 0;
                  s.tenlop = db::Value(q.value(5)).toString();
                  // A teacher's own sections while his entry is open, as his section tree shows them.
                  s.inScope = !gLaQuantri && !s.locked && !gMaGV.isEmpty() &&
                              db::Value(q.value(4)).toString().compare(gMaGV, Qt::CaseInsensitive) == 0;
                  out.insert(s.maLHP.toUpper(), s);
              });
    if (gLaQuantri && !out.isEmpty()) {
        db::Params r{gMaUser};
        const QString scoped = db::codelist::in(c, QStringLiteral("MaLHP"), codes, r);
        c.forEach(QStringLiteral("SELECT MaLHP FROM RightsLopHP WHERE MaUser = ? AND Ok = 1 AND %1").arg(scoped), r,
                  [&out](const QSqlQuery &q) {
                      auto it = out.find(db::Value(q.value(0)).toString().toUpper());
                      if (it != out.end())
                          it->inScope = true;
                  });
    }
    return out;
}

QString iniPath()
{
    return paths::workstationFile(gIniFile.isEmpty() ? QStringLiteral("Cadmostel.ini") : gIniFile);
}

QString ReadIni(const QString &section, const QString &key, const QString &def)
{
    return IniFile(iniPath()).read(section, key, def);
}

void WriteIni(const QString &section, const QString &key, const QString &value)
{
    IniFile(iniPath()).write(section, key, value);
}

QString ReadIniDB(const QString &section, const QString &name, const QString &def)
{
    const db::Value v = gConnection.scalar(
        QStringLiteral("SELECT iValue FROM IniString WHERE iSection = ? AND iName = ?"), {section, name});
    return v.isNull() ? def : v.toString();
}

void WriteIniDB(const QString &section, const QString &name, const QString &value)
{
    db::Transaction tx(gConnection);
    const int n = gConnection.exec(QStringLiteral("UPDATE IniString SET iValue = ? WHERE iSection = ? AND iName = ?"),
                                   {value, section, name});
    if (n == 0)
        gConnection.exec(QStringLiteral("INSERT INTO IniString (iSection, iName, iValue) VALUES (?, ?, ?)"),
                         {section, name, value});
    tx.commit();
}

} // namespace modDeclares
