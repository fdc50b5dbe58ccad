#include "reports/ReportText.h"

#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/db/Catalogue.h"
#include "shared/modGlobal.h"
#include "vlxmsg/clsMsg.h"

#include <cmath>

QString ChonNgonngu(int mode, const QString &vn, const QString &en)
{
    switch (mode) {
    case 0:
        return vn;
    case 1:
        return en;
    case 2:
        return NoiVNEN(vn, en);
    case 3:
        return NoiVNEN(en, vn);
    default:
        return {};
    }
}

void LoadNoidungBC(const QString &maBC)
{
    const int mode = int(std::lround(vlx::Val(modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"),
                                                                       maBC, QStringLiteral("Ngonngu")))));
    gTiengViet = mode % 2 == 0;
    gNoidungBC.clear();
    gSoNoidungBC = 0;
    gConnection.forEach(QStringLiteral("SELECT MaNDBC, NoidungVN, NoidungEN FROM NoidungBC WHERE MaBC = ?"), {maBC},
                        [&](const QSqlQuery &q) {
                            gNoidungBC.append({q.value(0).toString(),
                                               ChonNgonngu(mode, db::Value(q.value(1)).toString(),
                                                           db::Value(q.value(2)).toString())});
                            ++gSoNoidungBC;
                        });
}

QString GetTruongVNEN(const db::Recordset &rs, const QString &column, int mode)
{
    QString vn, en;
    if (!rs.Eof() && !rs.Bof()) {
        vn = rs.value(column).toString().trimmed();
        en = rs.value(column + QStringLiteral("EN")).toString().trimmed();
    }
    return ChonNgonngu(mode, vn, en);
}

QString GetTruongBaocao(const QString &maBC, const QString &column)
{
    const QString col = db::checkedColumn(gConnection, QStringLiteral("Baocao"), column);
    const QString colEN = db::checkedColumn(gConnection, QStringLiteral("Baocao"), column + QStringLiteral("EN"));
    db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT Ngonngu, %1, %2 FROM Baocao WHERE MaBC = ?").arg(col, colEN), {maBC});
    if (rs.Eof())
        return ChonNgonngu(0, QString(), QString());
    return ChonNgonngu(rs.value(0).toInt(), rs.value(1).toString().trimmed(), rs.value(2).toString().trimmed());
}

QString GetTieudeBaocao(const QString &maBC, const QString &defaultVN, const QString &defaultEN)
{
    const QString colEN = db::checkedColumn(gConnection, QStringLiteral("Baocao"), QStringLiteral("TieudeEN"));
    db::Recordset rs =
        gConnection.query(QStringLiteral("SELECT Ngonngu, Tieude, %1 FROM Baocao WHERE MaBC = ?").arg(colEN), {maBC});
    const int mode = rs.Eof() ? 0 : rs.value(0).toInt();
    const QString vn = rs.Eof() ? QString() : rs.value(1).toString().trimmed();
    const QString en = rs.Eof() ? QString() : rs.value(2).toString().trimmed();
    return ChonNgonngu(mode, vn.isEmpty() ? defaultVN : vn, en.isEmpty() ? defaultEN : en);
}

float GetChieucaoND(const QString &maBC, const QString &maNDBC)
{
    const QString v = modGlobal::GetFieldValue2(QStringLiteral("NoidungBC"), QStringLiteral("MaBC"), maBC,
                                                QStringLiteral("MaNDBC"), maNDBC,
                                                gTiengViet ? QStringLiteral("ChieucaoVN") : QStringLiteral("ChieucaoEN"));
    return float(vlx::Val(v));
}
