/*
 * Answers questions about one owner's week by loading its items, reducing them to a WeekAnswer in
 * one pass and returning a single field. The modTKB functions differ only in the kind of owner and
 * the field they pick. Each call that gets past its argument checks loads the week afresh, so a
 * caller that needs several fields can call loadWeek once and read them all from answerWeek.
 */
#include "timetable/WeekQueries.h"

#include "timetable/PeriodGrid.h"

#include <algorithm>

namespace timetable {

WeekAnswer answerWeek(const Occupancy &o, const QString &owner, const QDate &first)
{
    WeekAnswer a;
    const QDate last = first.addDays(6);
    // Kept per part of the day; 0 means nothing starts in that part.
    int maxEnd[3] = {0, 0, 0}; // one past the last period in use
    // The owner's items are in date order: walk the seven days only.
    const QVector<Busy> &all = o.of(owner);
    // Binary search for the first item on or after the first day, so an occupancy that covers more
    // than this week works too.
    auto it = std::lower_bound(all.begin(), all.end(), first, [](const Busy &b, const QDate &d) { return b.ngay < d; });
    for (; it != all.end() && it->ngay <= last; ++it) {
        const Busy *b = &*it;
        a.coLich = true;
        // Exams count for coLich, coBuoi and maxTiet, but add no periods to the total.
        if (!b->isExam())
            a.sotiet += b->sotiet;
        // Asked only after coLich and sotiet are updated, so an item outside the grid still counts
        // in those two.
        const int buoi = modTKB::BuoiCuaTiet(b->tiet);
        if (buoi < 0)
            continue; // a sitting outside the grid belongs to no part
        a.coBuoi[buoi] = true;
        // The maximum is needed because a long item can end after one that starts later.
        maxEnd[buoi] = std::max(maxEnd[buoi], b->tietCuoi() + 1);
    }
    // Turns the end into a row count from the start of the part: if a part begins at period 7 and
    // its last period in use is 10, maxEnd is 11 and the result is 4, empty leading rows included.
    // An item that runs on into the next part counts in full here, in the part where it starts.
    for (int buoi = 0; buoi < 3; ++buoi)
        a.maxTiet[buoi] = maxEnd[buoi] < 1 ? 0 : maxEnd[buoi] - modTKB::TietDauBuoi(buoi);
    return a;
}

Occupancy loadWeek(Owner owner, const QString &code, const QDate &first)
{
    return Occupancy::load(gConnection, Request::view(owner, QStringList{code}, first, first.addDays(6)));
}

} // namespace timetable

namespace modTKB {

using timetable::Owner;

namespace {

timetable::WeekAnswer week(Owner owner, const QString &code, const QString &tuan)
{
    const QDate first = DocNgay(tuan);
    // An invalid date gives the default answer, all false and zero, without a load.
    if (!first.isValid())
        return {};
    return timetable::answerWeek(timetable::loadWeek(owner, code, first), code, first);
}

bool part(Owner owner, const QString &code, const QString &tuan, int buoi)
{
    // The range test comes first: it guards the array index and spares the load for a part that
    // doesn't exist.
    return buoi >= 0 && buoi < 3 && week(owner, code, tuan).coBuoi[buoi];
}

int rows(Owner owner, const QString &code, const QString &tuan, int buoi)
{
    // A part outside 0 to 2 needs no rows and causes no load.
    return buoi >= 0 && buoi < 3 ? week(owner, code, tuan).maxTiet[buoi] : 0;
}

} // namespace

bool CoLichSVTuan(const QString &maSV, const QString &tuan) { return week(Owner::Student, maSV, tuan).coLich; }
bool CoLichSVBuoi(const QString &maSV, const QString &tuan, int buoi) { return part(Owner::Student, maSV, tuan, buoi); }
int MaxTietSV(const QString &maSV, const QString &tuan, int buoi) { return rows(Owner::Student, maSV, tuan, buoi); }
bool CoLichGVTuan(const QString &maGV, const QString &tuan) { return week(Owner::Teacher, maGV, tuan).coLich; }
bool CoLichGVBuoi(const QString &maGV, const QString &tuan, int buoi) { return part(Owner::Teacher, maGV, tuan, buoi); }
int MaxTietGV(const QString &maGV, const QString &tuan, int buoi) { return rows(Owner::Teacher, maGV, tuan, buoi); }
bool CoLichPHTuan(const QString &maPH, const QString &tuan) { return week(Owner::Room, maPH, tuan).coLich; }
bool CoLichPHBuoi(const QString &maPH, const QString &tuan, int buoi) { return part(Owner::Room, maPH, tuan, buoi); }
int MaxTietPH(const QString &maPH, const QString &tuan, int buoi) { return rows(Owner::Room, maPH, tuan, buoi); }
bool CoLichLopHPTuan(const QString &maLHP, const QString &tuan) { return week(Owner::Section, maLHP, tuan).coLich; }
bool CoLichLopHPBuoi(const QString &maLHP, const QString &tuan, int buoi)
{
    return part(Owner::Section, maLHP, tuan, buoi);
}
int MaxTietLopHP(const QString &maLHP, const QString &tuan, int buoi) { return rows(Owner::Section, maLHP, tuan, buoi); }
int SotietTuan(const QString &maLHP, const QString &tuan) { return week(Owner::Section, maLHP, tuan).sotiet; }

} // namespace modTKB
