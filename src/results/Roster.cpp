#include "results/Roster.h"

#include "shared/Globals.h"
#include "shared/db/Recordset.h"
#include "students/StudentList.h"

#include <QDate>

namespace results {

QVector<Student> classStudents(const QString &maL)
{
    db::Params params{maL};
    QStringList marks;
    for (int s : studentlist::ShownStatuses()) {
        marks << QStringLiteral("?");
        params << s;
    }
    db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT MaSV, Maso, Holot, Ten, Ngaysinh, MaHKdau FROM Sinhvien WHERE MaL = ? AND Tinhtrang IN (%1) "
                       "ORDER BY TT, MaSV")
            .arg(marks.join(QLatin1Char(','))),
        params);
    QVector<Student> out;
    out.reserve(rs.rowCount());
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QDate born = rs.at(r, 4).toDate();
        out.append(Student{rs.at(r, 0).toString(), rs.at(r, 1).toString(), rs.at(r, 2).toString(), rs.at(r, 3).toString(),
                    born.isValid() ? born.toString(QStringLiteral("dd/MM/yyyy")) : QString(), rs.at(r, 5).toString()});
    }
    return out;
}

} // namespace results
