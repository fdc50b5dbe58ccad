/*
 * Finds teachers whose Maso equals a MaUser in Users and words the warning about them. Clashes
 * looks them up by teacher code and hands them to ClashText, which callers that already hold the
 * pairs use directly for the same text.
 */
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
    QVector<Clash> found;
    gConnection.forEach(QStringLiteral("SELECT G.Hoten, G.Maso FROM Giaovien G JOIN Users U ON U.MaUser = G.Maso WHERE %1 "
                                       "ORDER BY G.MaGV")
                            .arg(in),
                        p, [&found](const QSqlQuery &q) { found.append({q.value(0).toString(), q.value(1).toString()}); });
    return ClashText(found);
}

QString ClashText(const QVector<Clash> &clashes)
{
    if (clashes.isEmpty())
        return {};
    QStringList named;
    // Both places are filled in one pass, so a name that happens to contain %2 is not filled in
    // again.
    for (const Clash &c : clashes)
        named << QStringLiteral("%1: tên đăng nhập %2").arg(c.hoten.trimmed(), c.maso);
    return QStringLiteral("Tên đăng nhập của giáo viên sau trùng với tên một tài khoản người dùng nên giáo viên không đăng nhập "
                          "được. Hãy đổi mã giáo viên:\r\n")
           + named.join(QStringLiteral("\r\n"));
}

} // namespace teacherlogin
