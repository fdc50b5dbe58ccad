#pragma once
#include "shared/grid/GridSave.h"
// Placing chosen candidates of one course into its exam rooms of one attempt:
// the even split, the room codes, and the placement itself, which writes the
// rooms and fills them in candidate order in one transaction, skipping a
// candidate whose timetable clashes with the room's sitting or who was placed
// meanwhile from elsewhere.
#include "shared/Globals.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

namespace exams {

// Shares of an even split of the chosen candidates over the rooms, in room
// order: the first rooms take one more while there is a rest.
QVector<int> phanboDeu(int chosen, int rooms);
// A typed share: the absolute value of its whole part (rounded down, so -2.5
// gives 3 and 2.7 gives 2); empty is 0. False for text that is no number.
bool soluongThem(const QString &text, int &share);

// The code a new room of the course gets: term, course and the serial after
// the greatest of that attempt's table; "" when the two-digit serials are used up.
QString nextRoomCode(db::Connection &c, int lan, const QString &maHK, const QString &maHP);
// The term and course a room's code begins with (the code without its serial):
// the name of the lock a placement of the course takes.
QString courseOfRoom(const QString &maPT);

struct RoomPlan {
    QString maPT;     // empty: a new room, coded when written
    QString phongthi; // the name as typed
    int quota = 0;
    QString loaded;   // a room with a code: its name as the list loaded it
};

struct PlacementCandidate {
    QString maSV, maLHP;
    bool postponed = false; // joins from a postponement: marks the attempt as sat
};

struct PlacementResult {
    int placed = 0;
    QSet<int> placedRows;    // indexes into the candidates
    QStringList warnings;    // one per candidate left out, in order
};

// Writes the rooms (codes made for new ones are put back into rooms) and
// places the candidates still waiting as listed (no room of the attempt,
// eligible); one log entry when anyone was placed. All or
// nothing: a failure rolls back every room and placement. A listed room
// takes its name only when it was renamed in the list; one renamed or
// deleted elsewhere since the list's load is refused (gridsave::Stale),
// nothing written.
PlacementResult place(db::Connection &c, int lan, const QString &maHK, const QString &maHP, QVector<RoomPlan> &rooms,
                      const QVector<PlacementCandidate> &candidates, const QString &logWindow, const QString &logAction,
                      const QString &logNote);

// The save of the exam rooms' names (Phongthi) of the attempt, keyed by the
// room's code; only rooms that exist, under their courses' lock as a
// placement takes it.
gridsave::Table roomNamesTable(int lan);
// The course list's Delete of an exam room it loaded (roomNamesTable's
// field): refused when renamed or deleted elsewhere since, or while a
// candidate sits in it; the organising right is read where it writes.
gridsave::Table roomDeleteTable(int lan);

// Candidates still to place for the sections of a course node: the regular
// ones (not postponed, eligible, without a room of the attempt) by name, then
// the postponed ones of any section of the course who registered, have not
// expired and have not sat the attempt.
struct Waiting {
    QString maSV, maso, holot, ten, ngaysinh, maLHP, tenlop, maL;
    bool postponed = false;
};
QVector<Waiting> waitingCandidates(db::Connection &c, int lan, const QStringList &sections, const QString &maHP);

// The Delete of candidates a room's list shows (a row's key: the student
// and his section; its fields: the attempt's room and seat as loaded, "" for
// no seat): takes each out of the room (room and sat mark cleared, seat kept)
// under the sections' lock, refusing a candidate moved, reseated or taken out
// elsewhere since the load; the log entry goes with them.
gridsave::Table candidatesTable(int lan, const QString &logWindow, const QString &logAction, const QString &logNote);
// The save of a room's seat order (a row's key: the student and his
// section; its fields: the attempt's room and seat as loaded, "" for no
// seat): only the candidates whose seat changed are written, under the
// sections' lock and then the course's, as a placement takes it; one
// reseated, moved or taken out elsewhere since the load is refused, and so
// is a seat held by a candidate the list did not show.
gridsave::Table seatOrderTable(int lan);

} // namespace exams
