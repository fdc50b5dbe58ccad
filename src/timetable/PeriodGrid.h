#pragma once
#include <QDate>
#include <QString>
#include <QVector>

// The period grid and the calendar texts every timetable shares. Periods run
// 1 to 18 over the day, six to each part (morning, afternoon, evening), one
// after the other without breaks within a part. Clock times are minutes from
// midnight; 24:00 is 1440 and prints as 00:00.
namespace modTKB {

inline constexpr int kTietBuoi = 6;  // periods per part of the day
inline constexpr int kSoTiet = 18;   // periods per day

// Part of the day (0, 1, 2) of a period, -1 outside 1..18.
int BuoiCuaTiet(int tiet);
// First and last period of a part of the day.
inline int TietDauBuoi(int buoi) { return kTietBuoi * buoi + 1; }
inline int TietCuoiBuoi(int buoi) { return kTietBuoi * buoi + kTietBuoi; }

// Start and end of a run of periods, the end counted on from the part of the
// first period (never across the break). False, with both 0, for a first
// period outside 1..18.
bool TietSangGio(int tiet, int sotiet, int &batdau, int &ketthuc);
// The period in which a time starts (the next one past half a period), and
// the one in which it ends (the previous one up to half a period); 0 when no
// period holds the time.
int TietBatdau(int gio);
int TietKetthuc(int gio);
// First period and number of periods of a span of clock time. A span shorter
// than a period still occupies one period, so the count is never below 1.
void GioSangTiet(int batdau, int ketthuc, int &tiet, int &sotiet);
// Minutes from one time of day to another, within one day.
int SoPhut(int tu, int den);
// "hh:mm-hh:mm" from a start hour and minute and a length in minutes.
QString KhoangGio(int gio, int phut, int thoigian);
// A time of day as "hh:mm"; whole days wrap (1440 prints 00:00).
QString GioText(int phut);
// Minutes from midnight of an hour and minute, minutes carrying into hours.
inline int Phut(int gio, int phut) { return gio * 60 + phut; }

// Date captions.
QString TenThu(const QDate &d);     // "Thứ 2" .. "Thứ 7", "Chủ nhật"
QString TenThuNgan(const QDate &d); // "T2" .. "T7", "CN"
// Two lines: the weekday and the date, in the report language (gTiengViet).
QString TieudeNgay(const QDate &d);

// A date text in the program's short date form (dd/MM/yyyy, or d/M/yyyy).
// An unreadable text gives an invalid date.
QDate DocNgay(const QString &text);
QString NgayText(const QDate &d);

// A week list: each week's caption ("Tuần 01 (02/09/2024)") and first day,
// and the week to select (-1: none).
struct WeekItem {
    QString caption;
    QDate first;
};
struct WeekList {
    QVector<WeekItem> items;
    int selected = -1;
};
QString TieudeTuan(int so, const QDate &first);
// Weeks of a term: from its start, seven days each, every week that starts
// strictly before the end. With fewer than two weeks nothing is selected;
// otherwise the week holding today, or the first.
WeekList TuanHocky(const QDate &start, const QDate &end, const QDate &today);
// Weeks of a calendar year: from its first Monday while the week starts within
// the year; the week holding today, or the first, is always selected.
WeekList TuanNam(int year, const QDate &today);

} // namespace modTKB
