/*
 * Turns period numbers into clock minutes and back, and builds the date captions and week lists.
 * The conversions both ways rest on the same start-of-period calculation, which reads the globals
 * for each part's start and the period length, so a change to those globals shifts them together.
 * Nothing is kept between calls.
 */
#include "timetable/PeriodGrid.h"

#include "shared/Globals.h"
#include "shared/db/Value.h"

#include <QLocale>
#include <algorithm>

namespace modTKB {

namespace {

// Start of a period of a part, the part's start plus whole periods.
int periodStart(int buoi, int j)
{
    return Phut(gGioBuoi[buoi], gPhutBuoi[buoi]) + j * gPhutTiet;
}

} // namespace

int BuoiCuaTiet(int tiet)
{
    if (tiet < 1 || tiet > kSoTiet)
        return -1;
    return (tiet - 1) / kTietBuoi;
}

bool TietSangGio(int tiet, int sotiet, int &batdau, int &ketthuc)
{
    const int s = BuoiCuaTiet(tiet);
    if (s < 0) {
        batdau = ketthuc = 0;
        return false;
    }
    batdau = periodStart(s, tiet - kTietBuoi * s - 1);
    // The end counts on from the first period's own part: periods 6 and 7 end seven period lengths
    // after the morning start, not in the afternoon.
    ketthuc = periodStart(s, tiet + sotiet - kTietBuoi * s - 1);
    return true;
}

int TietBatdau(int gio)
{
    for (int s = 0; s < 3; ++s)
        for (int j = 0; j < kTietBuoi; ++j) {
            const int v = periodStart(s, j);
            // The start minute belongs to the period and the end minute to the next. With
            // 50-minute periods, 25 minutes in stays and 26 moves on.
            if (v <= gio && gio < v + gPhutTiet)
                return kTietBuoi * s + j + 1 + (SoPhut(v, gio) > gPhutTiet / 2 ? 1 : 0);
        }
    return 0;
}

int TietKetthuc(int gio)
{
    for (int s = 0; s < 3; ++s)
        for (int j = 0; j < kTietBuoi; ++j) {
            const int v = periodStart(s, j);
            // Here the end minute belongs to the period, so a sitting that stops on a boundary
            // ends in the period before it.
            if (v < gio && gio <= v + gPhutTiet)
                return kTietBuoi * s + j + 1 - (SoPhut(v, gio) <= gPhutTiet / 2 ? 1 : 0);
        }
    return 0;
}

void GioSangTiet(int batdau, int ketthuc, int &tiet, int &sotiet)
{
    tiet = TietBatdau(batdau);
    // A short sitting (7:30 for 30 minutes) rounds to no period at all; it
    // still takes the room and the people for one.
    sotiet = std::max(1, TietKetthuc(ketthuc) - tiet + 1);
}

int SoPhut(int tu, int den)
{
    // The remainder takes the sign of the dividend, hence the second step: 1410 to 30 gives -1380,
    // then 60. Equal times give 0, not a whole day.
    return ((den - tu) % 1440 + 1440) % 1440;
}

QString GioText(int phut)
{
    const int m = ((phut % 1440) + 1440) % 1440;
    return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

QString KhoangGio(int gio, int phut, int thoigian)
{
    const int tu = Phut(gio, phut);
    // The end may pass midnight: 23:30 for 60 minutes prints 23:30-00:30.
    return GioText(tu) + QLatin1Char('-') + GioText(tu + thoigian);
}

QString TenThu(const QDate &d)
{
    const int n = d.dayOfWeek() % 7 + 1; // Sunday 1, Monday 2 .. Saturday 7
    return n == 1 ? QStringLiteral("Chủ nhật") : QStringLiteral("Thứ %1").arg(n);
}

QString TenThuNgan(const QDate &d)
{
    const int n = d.dayOfWeek() % 7 + 1;
    return n == 1 ? QStringLiteral("CN") : QStringLiteral("T%1").arg(n);
}

QString TieudeNgay(const QDate &d)
{
    if (gTiengViet)
        return TenThu(d) + QStringLiteral("\r\n") + NgayText(d);
    const QLocale en(QLocale::English);
    return en.dayName(d.dayOfWeek(), QLocale::ShortFormat) + QStringLiteral("\r\n") +
           en.toString(d, QStringLiteral("d MMM, yy"));
}

QDate DocNgay(const QString &text)
{
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
    return d;
}

QString NgayText(const QDate &d)
{
    // Keys and labels take a date per block: the program's own writer, not the locale's formatter.
    return db::dayText(d);
}

QString TieudeTuan(int so, const QDate &first)
{
    return QStringLiteral("Tuần %1 (%2)").arg(so, 2, 10, QLatin1Char('0')).arg(NgayText(first));
}

WeekList TuanHocky(const QDate &start, const QDate &end, const QDate &today)
{
    WeekList list;
    if (!start.isValid() || !end.isValid())
        return list;
    int chosen = 0;
    int i = 1;
    // The end is exclusive: 02/09 to 16/09 gives the weeks of 02/09 and 09/09 only.
    for (QDate d = start; d < end; d = d.addDays(7), ++i) {
        list.items.append({TieudeTuan(i, d), d});
        if (d <= today && today <= d.addDays(6))
            chosen = i - 1;
    }
    if (list.items.size() >= 2)
        list.selected = chosen;
    return list;
}

WeekList TuanNam(int year, const QDate &today)
{
    WeekList list;
    // Days before the first Monday lie in no week, so on them the selection stays at index 0.
    QDate d(year, 1, 1);
    while (d.dayOfWeek() != Qt::Monday)
        d = d.addDays(1);
    const QDate last(year, 12, 31);
    int chosen = 0;
    for (int n = 1; d <= last; d = d.addDays(7), ++n) {
        list.items.append({TieudeTuan(n, d), d});
        if (d <= today && today <= d.addDays(6))
            chosen = n - 1;
    }
    list.selected = chosen;
    return list;
}

} // namespace modTKB
