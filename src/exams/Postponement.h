#pragma once
// Postponed exams of the enrolments of some course sections: the deadline
// and reason, the registration to sit later, and the expiry run that turns
// a postponement past its deadline into the failing grade F.
#include "shared/db/PersonIdentity.h"
#include "shared/Globals.h"
#include "shared/grid/GridSave.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

namespace exams {

struct PostponedRow {
    QString maSV, maso, holot, ten, maLHP, tenlop;
    QDate ngaysinh;
    persons::Identity person; // who the student is, as read
    bool thiL1 = false, thiL2 = false;
    bool hoanthi = false;
    QDate thoihan;   // invalid: none
    QString lydo;
    bool dangkythi = false;
    QString ghichuDangky;
    bool daThiL1 = false, daThiL2 = false, quahan = false;

    // Placed for a later sitting or expired: nothing of the row changes any more.
    bool frozen() const { return daThiL1 || daThiL2 || quahan; }
};

// Every enrolment of the sections by section name, order, given and family names.
QVector<PostponedRow> loadPostponements(db::Connection &c, const QStringList &sections);
// The first row that may not be saved and why ("" when all pass); frozen rows pass.
QString checkPostponements(const QVector<PostponedRow> &rows, int *badRow = nullptr);
// The save of the postponements grid, keyed by MaSV and MaLHP: Hoanthi (a
// tick), ThoihanHoanthi (a date), LydoHoanthi, Dangkythi (a tick) and
// GhichuDangkythi, compared with DaThiL1, DaThiL2 and QuahanHoanthi (ticks
// the grid shows and never changes: a row placed or expired meanwhile is
// refused). The window clears the deadline and reason of a row without the
// postponement tick; the log entry goes with the rows.
gridsave::Table postponementsTable(const QString &logWindow, const QString &logAction, const QString &logNote);
// Closes the postponements of the sections whose deadline is before the
// server's today: the enrolment and its marks row get F, the course result
// is rebuilt. Only postponed rows that are not frozen count. One
// transaction with the log entry; returns the enrolments closed (MaSV|MaLHP).
QStringList expirePostponements(db::Connection &c, const QStringList &sections, const QString &logWindow,
                                const QString &logAction, const QString &logNote);

} // namespace exams
