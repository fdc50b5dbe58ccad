#include "catalogues/modThutuLop.h"

#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/db/CodeList.h"
#include "shared/db/Recordset.h"
#include "shared/modHethong.h"

namespace catalogues::thutulop {

QVector<Row> Load(const QStringList &codes)
{
    QVector<Row> out;
    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaL"), codes, p);
    db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT MaL, Tenlop, GVCN FROM Lop WHERE %1 ORDER BY TT NULLS FIRST, MaL").arg(in), p);
    for (int i = 0; i < rs.rowCount(); ++i)
        out.append({rs.at(i, 0).toString(), rs.at(i, 1).toString(), rs.at(i, 2).toString()});
    return out;
}

void Save(const QStringList &codesInOrder, const QString &key)
{
    db::Transaction tx(gConnection);
    for (int i = 0; i < codesInOrder.size(); ++i)
        gConnection.exec(QStringLiteral("UPDATE Lop SET TT = ? WHERE MaL = ?"), {i + 1, codesInOrder.at(i)});
    modHethong::GhiNhatky(kLogThutuLop, QStringLiteral("&Lưu"), key + QStringLiteral(" - ") + GetTennganh(key));
    tx.commit();
}

} // namespace catalogues::thutulop
