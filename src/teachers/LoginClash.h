#pragma once
// Teacher logins stored equal to a staff name, from before the two were kept
// apart: sign-in refuses such a teacher until the login is changed, so the
// teacher windows name him.
#include <QString>
#include <QStringList>

namespace teacherlogin {

// The warning naming each teacher among maGVs whose stored login is a staff
// name, with that login; "" when none is. One statement.
QString Clashes(const QStringList &maGVs);

} // namespace teacherlogin
