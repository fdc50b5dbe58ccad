/*
 * Finds the one MaCT1 shared by the sections of an exam room with a single DISTINCT query.
 */
#include "reports/PendingServices.h"

#include "shared/Globals.h"

namespace pending {

QString GetMaCT1Phongthi(const QString &maPT, int lanthi)
{
    // A column name cannot be a bound value, so it is picked from two constants; a lanthi other
    // than 2 means MaPT1.
    const QString column = lanthi == 2 ? QStringLiteral("MaPT2") : QStringLiteral("MaPT1");
    QStringList found;
    gConnection.forEach(QStringLiteral("SELECT DISTINCT B.MaCT1 FROM SinhvienLopHP A, LopHP B WHERE A.MaLHP = B.MaLHP "
                                       "AND A.%1 = ? AND B.MaCT1 IS NOT NULL").arg(column),
                        {maPT}, [&](const QSqlQuery &q) { found << q.value(0).toString(); });
    return found.size() == 1 ? found.first() : QString();
}

} // namespace pending
