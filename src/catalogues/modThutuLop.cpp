/*
 * Reads a set of classes in their stored order and describes to the grid save how a new order is
 * written back to Lop.TT.
 */
#include "catalogues/modThutuLop.h"

#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/db/CodeList.h"
#include "shared/db/Recordset.h"
#include "shared/modHethong.h"
#include "shared/grid/GridOrder.h"

namespace catalogues::thutulop {

QVector<Row> Load(const QStringList &codes)
{
    QVector<Row> out;
    db::Params p;
    // Also fills p with the values its condition binds, so it has to run before the query that
    // takes both.
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaL"), codes, p);
    // MaL settles ties, so classes with equal or no TT keep a stable order.
    db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT MaL, Tenlop, GVCN FROM Lop WHERE %1 ORDER BY TT NULLS FIRST, MaL").arg(in), p);
    for (int i = 0; i < rs.rowCount(); ++i)
        out.append({rs.at(i, 0).toString(), rs.at(i, 1).toString(), rs.at(i, 2).toString()});
    return out;
}

gridsave::Table orderTable(const QString &key)
{
    gridsave::Table t = gridsave::orderTable(
        QStringLiteral("Lop"), QStringLiteral("MaL"), QStringLiteral("TT"),
        QStringLiteral("Thứ tự của lớp %1 vừa được sửa hoặc lớp đã bị xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy mở lại danh sách."));
    t.rights = QStringList{QStringLiteral("TC_LSH_LO_ADD"), QStringLiteral("TC_LSH_LO_EDT")};
    t.noRightText = QStringLiteral("Bạn không có quyền sửa lớp, dữ liệu chưa được lưu.");
    // Captures the key by value because it runs after this function has returned.
    t.finish = [key](const QVector<gridsave::Row> &) {
        modHethong::GhiNhatky(kLogThutuLop, QStringLiteral("&Lưu"), key + QStringLiteral(" - ") + GetTennganh(key));
    };
    return t;
}

} // namespace catalogues::thutulop
