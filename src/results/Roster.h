#pragma once
// The students of a home class that the workstation lists, in class order.
#include "shared/db/PersonIdentity.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace results {

struct Student {
    QString maSV, maso, holot, ten, ngaysinh, maHKdau;
    persons::Identity person; // who the student is, as read
};

QVector<Student> classStudents(const QString &maL);
// The same for several classes in one read: each class's students, in the
// order of classes.
QVector<QVector<Student>> classesStudents(const QStringList &classes);

} // namespace results
