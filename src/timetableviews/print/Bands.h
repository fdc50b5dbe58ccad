#pragma once
// Drawing the printed timetable grid into a report section: the heading row of
// a week, and the bands of the parts of the day with their period numbers and
// day cells (modInTKB.h builds them). Every report of the printed timetables
// draws with these; positions and sizes in twips.
#include "reports/Report.h"
#include "timetableviews/print/modInTKB.h"

#include <QDate>
#include <QString>

namespace modInTKB {

// Grid columns: part of the day, period, seven days.
inline constexpr float kBuoiRong = 600;
inline constexpr float kTietRong = 450;
inline constexpr float kNgayRong = 1400;
inline constexpr float kLuoiRong = kBuoiRong + kTietRong + 7 * kNgayRong; // 10850

// The settings and texts a report's grid is drawn with, read once per report
// from its settings (the report's texts loaded first, LoadNoidungBC).
struct GridStyle {
    float rowHeight = 0;  // a period row (Baocao.RowHeight)
    float headHeight = 0; // the heading row (Baocao.HeaderHeight)
    float cellSize = 10;  // text style NDTAB
    float headSize = 10;  // text style TDTAB
    QString buoi, tiet, sang, chieu, toi;

    static GridStyle load(const QString &maBC);
    QString partName(int buoi) const;
};

// The band of a part of the day with its top left corner at (x, y) in the
// named section ("Detail" or "PageHeader"): its label, its period numbers and
// the seven day columns, closed on the right by a thick line. Returns its
// height (rows x row height). The band draws no line along its top.
float VeBuoi(report::Report &r, const QString &section, const Band &band, const GridStyle &st, float x, float y);
// One day column of a band at (x, y): the day's cells and empty rows, a
// dashed line under each row but the last, whose line is solid.
void VeNgay(report::Report &r, const QString &section, const Band &band, int day, const GridStyle &st, float x, float y);
// The heading row at (x, y): part of the day, period and the seven days from
// first, a thin line after each, framed by a thick box. Height headHeight.
void VeTieudeTuan(report::Report &r, const QString &section, const QDate &first, const GridStyle &st, float x, float y);

} // namespace modInTKB
