#include "reports/PendingServices.h"

#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/db/Dialect.h"

namespace pending {

bool CheckRight(const QString &maND)
{
    if (!gLaQuantri)
        return false;
    return gConnection.scalar(QStringLiteral("SELECT Ok FROM Rights WHERE MaUser = ? AND MaND = ?"), {gMaUser, maND})
               .toInt()
           != 0;
}

void GhiNhatky(const QString &cuaso, const QString &congviec, const QString &ghichu)
{
    try {
        QString action = congviec;
        action.remove(QLatin1Char('&'));
        const QString note = ghichu.trimmed();
        // A savepoint inside the caller's transaction: a failed log row never spoils the work.
        db::Transaction tx(gConnection);
        gConnection.exec(QStringLiteral("INSERT INTO Nhatky (Thoigian, MaUser, Cuaso, Congviec, Ghichu) VALUES (%1, ?, ?, ?, ?)")
                             .arg(db::dialect::now()),
                         {gMaUser, cuaso, action, note.isEmpty() ? QVariant() : QVariant(note)});
        tx.commit();
    } catch (...) {
    }
}

QString GetTruongRS(const db::Recordset &rs, const QString &column)
{
    if (rs.Eof() || rs.Bof())
        return {};
    return NoiVNEN(rs.value(column).toString().trimmed(), rs.value(column + QStringLiteral("EN")).toString().trimmed());
}

void SetTruongRS(db::Recordset &rs, const QString &column, const QString &text)
{
    const qsizetype at = text.indexOf(QStringLiteral("/ "));
    const QString vn = (at < 0 ? text : text.left(at)).trimmed();
    const QString en = at < 0 ? QString() : text.mid(at + 2).trimmed();
    rs.set(column, vn.isEmpty() ? QVariant() : QVariant(vn));
    rs.set(column + QStringLiteral("EN"), en.isEmpty() ? QVariant() : QVariant(en));
}

QString GetMaCT1Phongthi(const QString &maPT, int lanthi)
{
    const QString column = lanthi == 2 ? QStringLiteral("MaPT2") : QStringLiteral("MaPT1");
    QStringList found;
    gConnection.forEach(QStringLiteral("SELECT DISTINCT B.MaCT1 FROM SinhvienLopHP A, LopHP B WHERE A.MaLHP = B.MaLHP "
                                       "AND A.%1 = ? AND B.MaCT1 IS NOT NULL").arg(column),
                        {maPT}, [&](const QSqlQuery &q) { found << q.value(0).toString(); });
    return found.size() == 1 ? found.first() : QString();
}

} // namespace pending
