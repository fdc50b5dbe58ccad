#include "teachers/LoginClash.h"

#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/db/Connection.h"

#include <QSqlQuery>

namespace teacherlogin {

QString Clashes(const QStringList &maGVs)
{
    if (maGVs.isEmpty())
        return {};
    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("G.MaGV"), maGVs, p);
    QStringList named;
    gConnection.forEach(QStringLiteral("SELECT G.Hoten, G.Maso FROM Giaovien G JOIN Users U ON U.MaUser = G.Maso WHERE %1 "
                                       "ORDER BY G.MaGV")
                            .arg(in),
                        p, [&named](const QSqlQuery &q) {
                            named << QStringLiteral("%1: tên đăng nhập %2").arg(q.value(0).toString().trimmed(), q.value(1).toString());
                        });
    if (named.isEmpty())
        return {};
    return QStringLiteral("Tên đăng nhập của giáo viên sau trùng với tên một tài khoản người dùng nên giáo viên không đăng nhập "
                          "được. Hãy đổi mã giáo viên:\r\n")
           + named.join(QStringLiteral("\r\n"));
}

} // namespace teacherlogin
