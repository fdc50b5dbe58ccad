#include "curriculum/modNhomTC.h"

#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/db/Connection.h"

using db::Params;
using modCTDT::bang;
using modCTDT::Loai;

namespace modNhomTC {

namespace {

// The credits typed in a cell: a number with nothing else but blanks around it.
bool credits(const QString &text, double &value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

QVector<Nhom> LoadData(Loai loai, const QString &owner)
{
    const modCTDT::Bang &b = bang(loai);
    QVector<Nhom> out;
    gConnection.forEach(QStringLiteral("SELECT A.MaNHPTC, B.NhomHPTC, A.Dieukienchon, A.SoTCchon FROM %1 A "
                                       "INNER JOIN NhomHPTC B ON A.MaNHPTC = B.MaNHPTC WHERE A.%2 = ? ORDER BY A.TT")
                            .arg(b.groups, b.owner),
                        {owner}, [&](const QSqlQuery &q) {
                            const auto v = [&](int i) { return db::Value(q.value(i)); };
                            out << Nhom{v(0).toString(), v(1).toString(), v(2).toString().trimmed(),
                                        v(3).isNull() ? QString() : db::numberText(v(3).toDouble())};
                        });
    return out;
}

QVector<modCTDT::MucHocky> DanhmucNhom()
{
    QVector<modCTDT::MucHocky> out;
    gConnection.forEach(QStringLiteral("SELECT NhomHPTC, MaNHPTC FROM NhomHPTC ORDER BY TT, MaNHPTC"), {},
                        [&](const QSqlQuery &q) {
                            out << modCTDT::MucHocky{db::Value(q.value(0)).toString(), db::Value(q.value(1)).toString()};
                        });
    return out;
}

QStringList HocphanCuaNhom(Loai loai, const QString &owner, const QString &maNHPTC)
{
    const modCTDT::Bang &b = bang(loai);
    QStringList names;
    gConnection.forEach(QStringLiteral("SELECT DISTINCT COALESCE(B.Hocphan, A.MaHP) FROM %1 A LEFT JOIN Hocphan B "
                                       "ON A.MaHP = B.MaHP WHERE A.%2 = ? AND A.MaNHPTC = ? ORDER BY 1")
                            .arg(b.table, b.owner),
                        {owner, maNHPTC}, [&](const QSqlQuery &q) { names << db::Value(q.value(0)).toString(); });
    return names;
}

bool NhomDangdung(Loai loai, const QString &owner, const QString &maNHPTC)
{
    const modCTDT::Bang &b = bang(loai);
    return gConnection
               .scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ? AND MaNHPTC = ?").arg(b.table, b.owner),
                       {owner, maNHPTC})
               .toInt()
           > 0;
}

bool Xoa(Loai loai, const QString &owner, const QString &maNHPTC)
{
    const modCTDT::Bang &b = bang(loai);
    db::Transaction tx(gConnection);
    if (NhomDangdung(loai, owner, maNHPTC))
        return false;
    gConnection.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND MaNHPTC = ?").arg(b.groups, b.owner), {owner, maNHPTC});
    tx.commit();
    return true;
}

std::optional<Loi> Luu(Loai loai, const QString &owner, const QVector<Nhom> &rows)
{
    const modCTDT::Bang &b = bang(loai);
    for (int j = 0; j < rows.size(); ++j) {
        double value = 0;
        const Nhom &n = rows.at(j);
        if (n.maNHPTC.trimmed().isEmpty() || n.dieukienchon.trimmed().isEmpty() || !credits(n.soTCchon, value))
            return Loi{QStringLiteral("Dữ liệu không hợp lệ."), j + 1};
    }
    db::Connection &c = gConnection;
    db::Transaction tx(c);
    QStringList codes;
    for (const Nhom &n : rows)
        codes << n.maNHPTC.trimmed();
    // Groups that leave the grid must not leave curriculum rows without their group.
    Params p{owner};
    const QString notIn = db::codelist::notIn(c, QStringLiteral("A.MaNHPTC"), codes, p);
    QVector<QPair<QString, QString>> leaving;
    c.forEach(QStringLiteral("SELECT A.MaNHPTC, N.NhomHPTC FROM %1 A LEFT JOIN NhomHPTC N ON N.MaNHPTC = A.MaNHPTC "
                             "WHERE A.%2 = ? AND %3 AND EXISTS (SELECT 1 FROM %4 R WHERE R.%2 = A.%2 AND R.MaNHPTC = A.MaNHPTC) "
                             "ORDER BY A.TT")
                  .arg(b.groups, b.owner, notIn, b.table),
              p, [&](const QSqlQuery &q) {
                  leaving.append({db::Value(q.value(0)).toString(), db::Value(q.value(1)).toString()});
              });
    QStringList inUse;
    for (const auto &[code, name] : leaving)
        inUse << QStringLiteral("%1 (%2)").arg(name.isEmpty() ? code : name,
                                              HocphanCuaNhom(loai, owner, code).join(QStringLiteral(", ")));
    if (!inUse.isEmpty())
        return Loi{QStringLiteral("Nhóm đang được sử dụng, không xoá được: ") + inUse.join(QStringLiteral("; ")) + QLatin1Char('.'),
                   0};
    for (int j = 0; j < rows.size(); ++j) {
        const Nhom &n = rows.at(j);
        double value = 0;
        credits(n.soTCchon, value);
        const QString code = n.maNHPTC.trimmed();
        const int changed = c.exec(QStringLiteral("UPDATE %1 SET Dieukienchon = ?, SoTCchon = ?, TT = ? WHERE %2 = ? AND MaNHPTC = ?")
                                       .arg(b.groups, b.owner),
                                   {n.dieukienchon.trimmed(), value, j + 1, owner, code});
        if (changed == 0)
            c.exec(QStringLiteral("INSERT INTO %1 (%2, MaNHPTC, Dieukienchon, SoTCchon, TT) VALUES (?, ?, ?, ?, ?)")
                       .arg(b.groups, b.owner),
                   {owner, code, n.dieukienchon.trimmed(), value, j + 1});
    }
    Params d{owner};
    c.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3")
               .arg(b.groups, b.owner, db::codelist::notIn(c, QStringLiteral("MaNHPTC"), codes, d)),
           d);
    tx.commit();
    return std::nullopt;
}

} // namespace modNhomTC
