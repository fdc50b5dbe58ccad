#pragma once
// The students of a home class that the workstation lists, in class order.
#include <QString>
#include <QVector>

namespace results {

struct Student {
    QString maSV, maso, holot, ten, ngaysinh, maHKdau;
};

QVector<Student> classStudents(const QString &maL);

} // namespace results
