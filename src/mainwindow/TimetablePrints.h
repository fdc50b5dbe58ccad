#pragma once
// The report keys that print timetables of the sections, teachers, students or
// rooms under the node chosen in a tree: after the week chooser, one week
// prints one weekly timetable of all of them, several weeks one term
// timetable of each, each in its own preview.
#include "mainwindow/frmMain.h"

#include <QVector>

namespace timetableprints {

// Past this many term timetables (a preview each) the user is asked first.
inline constexpr int kManyPreviews = 20;

// mnuBC_TKBLHP, mnuBC_TKBGV, mnuBC_TKBSV and mnuBC_TKBPH.
QVector<frmMain::MenuCommand> commands();

} // namespace timetableprints
