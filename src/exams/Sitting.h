#pragma once
// The sitting of one exam room: the checks of what the editor took in, the
// clash tests of the invigilators, the physical room and every candidate
// (each leaving the room's own stored sitting out, never changing a row to
// do so), and the writes of a sitting and of its clearing.
#include "shared/Globals.h"
#include "shared/RecordSave.h"

#include <QDate>
#include <QString>

namespace exams {

struct SittingInput {
    QString ngay;     // date text as typed (dd/MM/yyyy)
    int gio = -1;     // -1: not chosen
    int phut = -1;
    int thoigian = -1;
    QString maGV1, maGV2, maPH, maGVCT, ghichu;
    // The teachers the editor offered, as read then: those chosen are
    // compared with them under the lock (codes are given again at once).
    persons::Loaded teachers{};
};

// The field a refused check points at.
enum class SittingField { None, Date, Hour, Minute, Duration, Room, Teacher1 };

struct SittingCheck {
    QString message; // "" when the fields pass
    SittingField field = SittingField::None;
};

// Start and end of the term for the room's course level ("" when a date is missing).
void termOfRoom(const QString &maPT, QDate &start, QDate &end);
// The fields in order: date, date within the term, hour, minute, duration,
// room, within one part of the day, two different invigilators.
SittingCheck checkSitting(const SittingInput &in, const QDate &termStart, const QDate &termEnd);
// The sitting lies inside one part of the day of the period grid.
bool TrongBuoi(int gio, int phut, int thoigian);
// The first clash: first invigilator, second, the room, then the candidates
// in student order; "" when none.
QString sittingClash(db::Connection &c, const QString &maPT, int lan, const SittingInput &in);
// The stored sitting as the editor loads it, for the save's comparison;
// empty when the room has no row.
recordsave::Snapshot sittingSnapshot(db::Connection &c, const QString &maPT, int lan);
// What a save came to: written, refused by a clash (its message), or no room row.
struct SittingSave {
    bool saved = false;
    QString clash;
};
// In one transaction: locks the physical room, the invigilators and the
// candidates (the data layer's placement lock), compares the sitting with
// what the editor loaded (recordsave::Stale when it changed or went since)
// and each teacher chosen with the one offered (recordsave::ParentGone when
// he went or his code is another's),
// runs the clash test and, when it passes, writes the sitting with its
// periods and the log entry.
[[nodiscard]] SittingSave saveSitting(db::Connection &c, const QString &maPT, int lan, const SittingInput &in,
                                      const recordsave::Snapshot &loaded, const QString &logWindow,
                                      const QString &logAction, const QString &logNote);
// Clears date, time, length, invigilators, room and note (periods and grader
// stay) with the log entry, when the sitting is still as loaded
// (recordsave::Stale otherwise).
void clearSitting(db::Connection &c, const QString &maPT, int lan, const recordsave::Snapshot &loaded,
                  const QString &logWindow, const QString &logAction, const QString &logNote);

} // namespace exams
