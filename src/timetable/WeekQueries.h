#pragma once
#include "timetable/Occupancy.h"

#include <QString>

// What the weekly timetables of a student, teacher, room or section ask before
// they draw a week: anything at all in the seven days from the given first day,
// anything starting in a part of the day (0 morning, 1 afternoon, 2 evening),
// and how many period rows that part needs. A student's classes are those of
// his registration requests; exams count where he, as invigilator, or the room
// is placed. An item belongs to the part in which it starts.
namespace timetable {

struct WeekAnswer {
    bool coLich = false;
    bool coBuoi[3] = {false, false, false};
    int maxTiet[3] = {0, 0, 0}; // period rows from the part's first period to the last in use
    int sotiet = 0;             // periods of the class slots
};

// From an occupancy that covers the week.
WeekAnswer answerWeek(const Occupancy &o, const QString &owner, const QDate &first);
// One load of the owner's week.
Occupancy loadWeek(Owner owner, const QString &code, const QDate &first);

} // namespace timetable

namespace modTKB {

bool CoLichSVTuan(const QString &maSV, const QString &tuan);
bool CoLichSVBuoi(const QString &maSV, const QString &tuan, int buoi);
int MaxTietSV(const QString &maSV, const QString &tuan, int buoi);
bool CoLichGVTuan(const QString &maGV, const QString &tuan);
bool CoLichGVBuoi(const QString &maGV, const QString &tuan, int buoi);
int MaxTietGV(const QString &maGV, const QString &tuan, int buoi);
bool CoLichPHTuan(const QString &maPH, const QString &tuan);
bool CoLichPHBuoi(const QString &maPH, const QString &tuan, int buoi);
int MaxTietPH(const QString &maPH, const QString &tuan, int buoi);
bool CoLichLopHPTuan(const QString &maLHP, const QString &tuan);
bool CoLichLopHPBuoi(const QString &maLHP, const QString &tuan, int buoi);
int MaxTietLopHP(const QString &maLHP, const QString &tuan, int buoi);
// The section's periods in the week.
int SotietTuan(const QString &maLHP, const QString &tuan);

} // namespace modTKB
