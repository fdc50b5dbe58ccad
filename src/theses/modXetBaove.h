#pragma once
// The review that admits the master's students of a class to their thesis
// defence: for every student the results of the class curriculum (common part
// and one chosen specialisation), the credits earned per category against
// those required, the cumulative average, retaken and improved courses, the
// disciplinary measures in force, the tuition owed and the verdict naming the
// first unmet condition. The whole class is read in a few queries and judged
// in memory; a load writes nothing. The save stores the decisions with the
// averages computed again from the stored results, in one transaction with
// its log entry.
#include "shared/db/PersonIdentity.h"
#include "graduation/modXetTN.h"
#include "shared/grid/GridSave.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

namespace xetbaove {

// The curriculum of a class as the review lists it: the thesis course never
// counts among the compulsory or conditional courses, and a group counts only
// when some course of it other than the thesis is listed. Groups are matched
// with their rule rows by code; a group without one is shown, never tested.
struct Curriculum : graduation::Requirements {};
Curriculum loadCurriculum(const QString &maL, const QString &maCNG);

// The average the verdict needs.
inline constexpr float kDiemTBBaove = 5.5f;
// The longest note the student row keeps.
inline constexpr int kGhichuMax = 200;

struct Admission {
    QString maSV, maso, holot, ten;
    QDate ngaysinh;
    persons::Identity person; // who the student is, as read
    QStringList grades;   // one per course column, on the scale shown ("M" exempt, "" none)
    QVector<bool> failed; // the ten-point grade is below the pass mark
    // The cumulative figures computed from the results (Null when no graded credit counts).
    QVariant dtbtl, dtbtlBon, sotinchiTL;
    QVariant averageShown; // on the scale shown
    QVariant averageTested; // ten-point: computed when the ten-point scale is shown, else as stored
    float compulsory = 0, conditional = 0;
    QVector<float> groups;
    float retakeCredits = 0, improvementCredits = 0;
    QString retakeNames, improvementNames;
    QString discipline;
    int disciplineCount = 0;
    qint64 owed = 0;
    QString verdict;
    // As stored.
    int baoveLV = 0;
    QString ghichu;
};

// The verdict: the first unmet condition, "" when admitted. A Null average fails.
QString verdictOf(const Curriculum &c, const Admission &a);

// The students whose code begins with the class code and whose status is
// listed, whatever their specialisation, in class order. scale: "" ten-point,
// "Bon" four-point; today: the day whose measures are in force.
QVector<Admission> review(const Curriculum &c, const QList<int> &statuses, const QString &scale, const QDate &today);

// The save of the review grid, keyed by MaSV: its fields are the student
// row's BaoveLV (a tick) and GhichuBaoveLV (empty as Null, at most
// kGhichuMax characters). The cumulative figures of each saved student
// (DTBTL, DTBTLBon, SotinchiTL) are computed again from his stored results
// inside the save, never taken from the window; the log entry goes with them.
gridsave::Table table(const QString &window, const QString &action, const QString &note);

} // namespace xetbaove
