#pragma once
#include "shared/grid/GridSave.h"

#include <memory>
// Exam marks entered for the candidates of one exam room: each goes to the
// marks row of the candidate's own section, in the table of that section's
// formula kind, and the section grade is recomputed by the grade engine.
#include "shared/Globals.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace exams {

// A typed exam mark: empty is no mark; otherwise a number from 0 to 10.
bool parseExamMark(const QString &text, std::optional<float> &mark);

struct RoomMark {
    QString maSV, maLHP;
    std::optional<float> mark; // none: Null
};

struct MarksResult {
    int written = 0;
    // Sections outside the account's scope (by name): their rows are left as they were.
    QStringList skippedSections;
};

// The right of the attempt's exam marks by room.
QString roomMarksRight(int lan);

// The sections of the rows whose formula kind is neither 1 nor 2 (their
// marks have no table); empty when every row has one.
QStringList sectionsWithoutKind(db::Connection &c, const QVector<RoomMark> &rows);

// Writes the attempt's marks (a missing marks row is made) and recomputes
// each grade, with the log entry, in one transaction. Inside it the sections'
// rows are locked, the account's right is read again (refused with a
// db::DbError carrying the message when gone) and only the sections of its
// scope are written; a staff account writes whatever the teachers' entry
// deadline, as in the section's own window. Callers refuse rows of sections
// without a kind first.
//
// The save of the room's marks grid, keyed by MaSV and MaLHP: its field
// Diem is the attempt's exam mark as the enrolment shows it (a candidate moved out of
// the room meanwhile is refused); result tells what was written. Its remove
// clears a row's marks, for the grid's Delete (gridsave::erase).
struct MarksSave {
    gridsave::Table table;
    std::shared_ptr<MarksResult> result;
};
MarksSave roomMarksTable(const QString &maPT, int lan, const QString &logWindow, const QString &logAction, const QString &logNote);

} // namespace exams
