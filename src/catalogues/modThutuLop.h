#pragma once
#include "catalogues/Common.h"
#include "shared/grid/GridSave.h"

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
// Stores each class's place in the list (1 for the first) through the grid
// save's order (gridsave::orderTable): a class reordered or deleted elsewhere
// since the load is refused; one log entry for the major node `key`.
gridsave::Table orderTable(const QString &key);

} // namespace catalogues::thutulop
