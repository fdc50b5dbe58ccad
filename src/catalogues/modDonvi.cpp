/*
 * Loads, checks and stores one row of Donvi together with its account ticks. Load returns the
 * fields along with a snapshot of the stored columns; the caller edits the fields and passes the
 * snapshot back untouched, and Save compares it with the database before updating. Save does not
 * call Check, so the caller has to do that first.
 */
#include "catalogues/modDonvi.h"

#include "catalogues/AccountTicks.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/db/Recordset.h"
#include "shared/modHethong.h"
#include "shared/modUniAbc.h"

#include <QRegularExpression>
#include <optional>

namespace catalogues::donvi {

// Matches the code exactly as given, without trimming; Check passes it already trimmed.
bool MaDVDaCo(const QString &code)
{
    return !gConnection.scalar(QStringLiteral("SELECT MaDV FROM Donvi WHERE MaDV = ?"), {code}).isNull();
}

namespace {
recordsave::RowRef unitRow(const QString &code)
{
    return rowOf(QStringLiteral("Donvi"), QStringLiteral("MaDV"), code);
}
} // namespace

Unit Load(const QString &code)
{
    Unit u;
    // Read before the fields, so a change between the two reads is refused at the save.
    u.stored = recordsave::readRow(gConnection, unitRow(code),
                                   {QStringLiteral("Donvi"), QStringLiteral("Daotao"), QStringLiteral("Diachi"),
                                    QStringLiteral("Dienthoai")});
    db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT MaDV, Donvi, Daotao, Diachi, Dienthoai FROM Donvi WHERE MaDV = ?"), {code});
    // A missing unit is told by its empty code alone; stored has been assigned by then, so it is
    // no sign that the unit exists.
    if (rs.isEmpty())
        return u;
    u.code = rs.at(0, 0).toString();
    u.name = rs.at(0, 1).toString();
    u.daotao = rs.at(0, 2).toBool();
    u.diachi = rs.at(0, 3).toString();
    u.dienthoai = rs.at(0, 4).toString();
    return u;
}

Fault Check(const Unit &u, bool adding)
{
    // Blanks around the code are dropped, here and again in Save, so " K01 " passes as "K01". A
    // blank inside is refused below: "K 1" has length 3 but becomes "K1" once blanks are removed.
    const QString code = u.code.trimmed();
    if (code.size() != 3)
        return faultAt(QStringLiteral("Mã phải có độ dài là 3."), QStringLiteral("txtMaDV"));
    QString plain = modUniAbc::TCVN3ToKhongdau(code);
    plain.remove(QLatin1Char(' '));
    if (plain != code)
        return faultAt(QStringLiteral("Mã chứa khoảng trống hoặc dấu tiếng Việt."), QStringLiteral("txtMaDV"));
    // Codes travel in quoted code lists and tree keys: letters and digits only.
    static const QRegularExpression plainCode(QStringLiteral("^[A-Za-z0-9]{3}$"));
    if (!plainCode.match(code).hasMatch())
        return faultAt(QStringLiteral("Mã chỉ được gồm chữ cái không dấu và chữ số."), QStringLiteral("txtMaDV"));
    // Gives an early message in the dialog. It cannot rule out a code taken between this check and
    // the save.
    if (adding && MaDVDaCo(code))
        return faultAt(QStringLiteral("Mã đã được sử dụng."), QStringLiteral("txtMaDV"));
    if (u.name.trimmed().isEmpty())
        return faultAt(QStringLiteral("Chưa nhập tên đơn vị."), QStringLiteral("txtTenDV"));
    return {};
}

void Save(const Unit &u, bool adding, const QString &parent, const QVector<gridsave::Row> &ticks)
{
    const QString code = u.code.trimmed();
    db::Transaction tx(gConnection);
    // A unit deleted since the tree showed it takes no unit under it.
    if (adding && parent != QLatin1String("0"))
        recordsave::requireParents(gConnection, {{QStringLiteral("Donvi"), QStringLiteral("MaDV"), parent, QStringLiteral("Đơn vị ") + parent}});
    // An add has no stored record to compare: its writes are the record save's.
    if (adding)
        recordsave::adding(gConnection, {QStringLiteral("Donvi"), QStringLiteral("RightsDonvi")});
    if (adding) {
        // A unit at the root is the top of its own branch: parent "0" and code "K01" store MaDVcha
        // "0" and MaDVgoc "K01". Any other unit takes its parent's top, or the parent itself when
        // that comes back empty.
        const QString top = parent == QLatin1String("0") ? code : modGlobal::GetDonviGoc(parent);
        // A plain insert: a code another workstation took meanwhile fails on the key.
        gConnection.exec(QStringLiteral("INSERT INTO Donvi (MaDV, Donvi, Daotao, Diachi, Dienthoai, MaDVcha, MaDVgoc) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                         {code, u.name, u.daotao ? 1 : 0, textOrNull(u.diachi), textOrNull(u.dienthoai), parent,
                          top.isEmpty() ? parent : top});
    } else {
        // Has to come before the UPDATE, which would otherwise overwrite another workstation's
        // change. Editing leaves code, parent and branch top alone; the parent argument counts
        // only when adding.
        recordsave::requireRowAsLoaded(gConnection, unitRow(code), u.stored, false, {QStringLiteral("RightsDonvi")});
        gConnection.exec(QStringLiteral("UPDATE Donvi SET Donvi = ?, Daotao = ?, Diachi = ?, Dienthoai = ? WHERE MaDV = ?"),
                         {u.name, u.daotao ? 1 : 0, textOrNull(u.diachi), textOrNull(u.dienthoai), code});
    }
    // Follows the unit's own row, so an added unit is already there when its ticks are written.
    SaveTicks(QStringLiteral("RightsDonvi"), QStringLiteral("MaDV"), code, adding, ticks);
    modHethong::GhiNhatky(kLogDonvi, adding ? QStringLiteral("Thêm đơn vị") : QStringLiteral("Sửa đơn vị"),
                          code + QStringLiteral(" - ") + u.name);
    tx.commit();
}

} // namespace catalogues::donvi
