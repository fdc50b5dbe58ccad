#pragma once
#include "timetable/Occupancy.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>

// The blocks of one week of a weekly timetable grid: the class slots of a
// section, or the classes and exam sittings of a teacher, a student or a
// room, each with its three lines of text, its colour and the hidden key a
// double-click reads. The whole week comes from one occupancy load and one
// lookup of the names it shows.
namespace timetable {

// Colours as the grid stores them (0x00BBGGRR).
inline constexpr quint32 kMauTrang = 0xFFFFFF;  // free morning or evening period
inline constexpr quint32 kMauXam = 0xF0F0F0;    // free afternoon period
inline constexpr quint32 kMauCam = 0xC0E0FF;    // a block (light orange)
inline constexpr quint32 kMauXanh = 0xC0FFC0;   // a block (light green)

// The other block colour; 0 for anything but a block colour.
quint32 DoiMau(quint32 mau);
// The free colour of a period row.
quint32 MauTiet(int tiet);

enum class WeekOf { Section, Teacher, Student, Room };

struct WeekBlock {
    int day = 0;     // 0 to 6 from the week's first date
    int tiet = 0;    // first period
    int rows = 1;    // rows covered, at least one
    int sotiet = 0;  // periods as stored
    QString lines[3];
    // "MaLHP$date$period" for a class slot, "MaPT$attempt" for an exam sitting.
    QString key;
    quint32 colour = 0;
};

struct WeekView {
    QDate first;
    QVector<WeekBlock> blocks; // in drawing order
};

// Names the blocks show, read once for a whole load.
struct WeekNames {
    QHash<QString, QString> rooms, courses, teachers; // upper-case code -> name
    static WeekNames load(db::Connection &c, const Occupancy &o);
    QString room(const QString &maPH) const;
    QString course(const QString &maHP) const;
    QString teacher(const QString &maGV) const;
};

// The week of one section, teacher, student (classes of his registrations)
// or room from its first date.
WeekView buildWeek(db::Connection &c, WeekOf kind, const QString &code, const QDate &first);
// The same from items and names already loaded; the occupancy must cover the week.
WeekView layoutWeek(WeekOf kind, const Occupancy &o, const WeekNames &names, const QString &code, const QDate &first);
// What buildWeek loads for a run of dates.
Occupancy loadWeeks(db::Connection &c, WeekOf kind, const QString &code, const QDate &from, const QDate &to);

} // namespace timetable
