#pragma once
// Teacher logins stored equal to a staff name, from before the two were kept
// apart: sign-in refuses such a teacher until the login is changed, so the
// teacher windows name him.
#include <QString>
#include <QStringList>
#include <QVector>

namespace teacherlogin {

// The warning naming each teacher among maGVs whose stored login is a staff
// name, with that login; "" when none is. One statement.
QString Clashes(const QStringList &maGVs);
// The same warning for teachers found otherwise (a list read with its rows):
// each one's name and login, in code order; "" for none.
struct Clash {
    QString hoten, maso;
};
QString ClashText(const QVector<Clash> &clashes);

} // namespace teacherlogin
