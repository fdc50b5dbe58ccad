/*
 * Reads the students of one or more home classes with a single query and deals the rows out to one
 * list per requested class. The single-class call is the same read with a list of one, so both
 * give the same order and the same status filter.
 */
#include "results/Roster.h"

#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/db/Value.h"
#include "students/StudentList.h"

#include <QDate>
#include <QSqlQuery>

namespace results {

QVector<QVector<Student>> classesStudents(const QStringList &classes)
{
    // Sized before the query, so a class without students still has its empty list at its own
    // index.
    QVector<QVector<Student>> out(classes.size());
    if (classes.isEmpty())
        return out;
    db::Params params;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaL"), classes, params);
    QStringList marks;
    for (int s : studentlist::ShownStatuses()) {
        // One placeholder per status; the values follow the class codes in params because the
        // WHERE clause names them in that order.
        marks << QStringLiteral("?");
        params << s;
    }
    gConnection.forEach(QStringLiteral("SELECT MaSV, Maso, Holot, Ten, Ngaysinh, MaHKdau, MaL FROM Sinhvien WHERE %1 AND Tinhtrang IN (%2) "
                                       "ORDER BY MaL, TT, MaSV")
                            .arg(in, marks.join(QLatin1Char(','))),
                        params, [&](const QSqlQuery &q) {
                            // Both sides are compared in upper case, so a class code typed in
                            // another case still finds its students.
                            const QString maL = q.value(6).toString().toUpper();
                            const QDate born = db::Value(q.value(4)).toDate();
                            const Student s{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                            born.isValid() ? born.toString(QStringLiteral("dd/MM/yyyy")) : QString(), q.value(5).toString(),
                                            persons::fromQuery(q, 1, q.value(0).toString())};
                            // A class named twice gets its students each time, as one read per class gives them.
                            for (int i = 0; i < int(classes.size()); ++i)
                                if (classes.at(i).toUpper() == maL)
                                    out[i].append(s);
                        });
    return out;
}

QVector<Student> classStudents(const QString &maL)
{
    // One class in gives exactly one list out, so constFirst has an element even when the class is
    // empty.
    return classesStudents({maL}).constFirst();
}

} // namespace results
