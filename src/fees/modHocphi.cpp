#include "fees/modHocphi.h"

#include "shared/Globals.h"
#include "shared/db/Recordset.h"

#include <algorithm>
#include <cmath>

namespace modHocphi {

namespace {

qint64 money(const db::Value &v)
{
    return v.isNull() ? 0 : qint64(std::llround(v.toDouble()));
}

// The student's enrolments in term order (the section's term, then TTHP and
// the time of registration); Nulls sort as the lowest value on both engines.
db::Recordset enrolments(const QString &maSV, const QString &condition, bool descending)
{
    const QString dir = descending ? QStringLiteral("DESC NULLS LAST") : QStringLiteral("ASC NULLS FIRST");
    return gConnection.query(
        QStringLiteral("SELECT s.MaLHP, s.HocphiDanop, s.HocphiConlai FROM SinhvienLopHP s "
                       "LEFT JOIN LopHP l ON l.MaLHP = s.MaLHP WHERE s.MaSV = ? AND %1 "
                       "ORDER BY COALESCE(l.MaHK, substr(s.MaLHP, 1, 3)) %2, s.TTHP %2, s.Thoidiem %2")
            .arg(condition, dir),
        {maSV});
}

} // namespace

void PhanboHocphiSV(const QString &maSV)
{
    db::Transaction tx(gConnection);
    const qint64 paid = money(
        gConnection.scalar(QStringLiteral("SELECT SUM(Sotien) FROM Hocphi WHERE MaSV = ? AND MaKT = ?"), {maSV, MaKTHocphi}));
    const qint64 allocated =
        money(gConnection.scalar(QStringLiteral("SELECT SUM(HocphiDanop) FROM SinhvienLopHP WHERE MaSV = ?"), {maSV}));
    qint64 diff = paid - allocated;
    if (diff > 0) {
        const db::Recordset rs = enrolments(maSV, QStringLiteral("s.HocphiConlai > 0"), false);
        for (int r = 0; r < rs.rowCount() && diff > 0; ++r) {
            const qint64 give = std::min(diff, money(rs.at(r, 2)));
            gConnection.exec(QStringLiteral("UPDATE SinhvienLopHP SET HocphiDanop = COALESCE(HocphiDanop, 0) + ?, "
                                            "HocphiConlai = HocphiConlai - ? WHERE MaSV = ? AND MaLHP = ?"),
                             {give, give, maSV, rs.at(r, 0).variant()});
            diff -= give;
        }
    } else if (diff < 0) {
        const db::Recordset rs = enrolments(maSV, QStringLiteral("s.HocphiDanop > 0"), true);
        for (int r = 0; r < rs.rowCount() && diff < 0; ++r) {
            const qint64 take = std::min(-diff, money(rs.at(r, 1)));
            gConnection.exec(QStringLiteral("UPDATE SinhvienLopHP SET HocphiDanop = HocphiDanop - ?, "
                                            "HocphiConlai = COALESCE(HocphiConlai, 0) + ? WHERE MaSV = ? AND MaLHP = ?"),
                             {take, take, maSV, rs.at(r, 0).variant()});
            diff += take;
        }
    }
    tx.commit();
}

} // namespace modHocphi
