#pragma once
#include "catalogues/Common.h"

#include <QStringList>

// The order of the classes of a major in an intake (Lop.TT), as the class
// order dialog shows and stores it.
namespace catalogues::thutulop {

struct Row {
    QString maL;
    QString tenlop;
    QString gvcn;
};
// The listed classes in their stored order; classes never ordered come first.
QVector<Row> Load(const QStringList &codes);
// Stores each class's position (1 for the first) with one log entry for the
// major node `key`, in one transaction. Classes that no longer exist are skipped.
void Save(const QStringList &codesInOrder, const QString &key);

} // namespace catalogues::thutulop
