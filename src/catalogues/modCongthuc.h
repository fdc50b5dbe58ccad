#pragma once
#include "catalogues/Common.h"
#include "shared/grid/GridSave.h"

#include <array>

// Grade formulas of the catalogue window: the components and weights of a
// kind-1 formula (Congthuc1CT) and the three mark counts of a kind-2 formula
// (Congthuc2CT). Formula headers, components and kinds are read only.
namespace catalogues::congthuc {

// A grade component (Loaidiem) in display order.
struct Component {
    QString maLD;
    QString name;
    bool mandatory = false;
};
QVector<Component> Components();

// One row of a kind-1 formula: the component's code and name, the weight as typed.
struct Row {
    QString maLD;
    QString name;
    QString weight;
};
QVector<Row> Load1(const QString &maCT1);
// Hs1, Hs2, Hs3 as texts; empty texts when the formula has no counts yet.
std::array<QString, 3> Load2(const QString &maCT2);

// True when a section graded by the formula already has grades entered.
bool CongthucDaSudung(const QString &code, int kind);
QString InUseText(); // "Công thức đã được sử dụng."
// The weights' sum, accumulated in single precision, is exactly 1.
bool WeightsSumToOne(const QVector<double> &weights);

// The save's checks, in the window's order, from the formula-in-use test on.
// Rows without a component code get the code of the component of that name.
Fault Check1(const QString &maCT1, QVector<Row> &rows, const QVector<Component> &components);
Fault Check2(const QString &maCT2, const std::array<QString, 3> &counts);
// A formula's details as one text, to compare what a window loaded with what
// is stored: the components with their weights as typed, in code order; the
// three counts.
QString Chitiet1(const QVector<Row> &rows);
QString Chitiet2(const std::array<QString, 3> &counts);
// The save of a formula's details, one row keyed by the formula's code whose
// field Chitiet is the text above: the details are replaced whole, with the
// log entry (note: "Công thức  " and the formula's name), unless another
// workstation changed them since the window loaded them.
gridsave::Table saveTable1(const QString &name, const QVector<Row> &rows);
gridsave::Table saveTable2(const QString &name, const std::array<QString, 3> &counts);
// Removes a kind-2 formula's counts (its header stays), with no log entry;
// refused (gridsave::Refused, nothing written) when grades were entered by
// then with the formula.
void Delete2(const QString &maCT2);

} // namespace catalogues::congthuc
