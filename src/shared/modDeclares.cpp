#include "shared/modDeclares.h"

#include "shared/Globals.h"
#include "shared/db/DbError.h"
#include "shared/Ini.h"
#include "shared/Paths.h"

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

void RequireRight(std::initializer_list<QString> anyOf)
{
    for (const QString &r : anyOf)
        if (CheckRight(r))
            return;
    throw db::DbError(QStringLiteral("Không được phân quyền sử dụng."));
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
