#pragma once
#include "shared/ListWindow.h"
#include "timetableviews/modTKBThongke.h"

#include <QDate>

class QDateEdit;
class QToolButton;

// The list windows of the timetable statistics over a range of days: the two
// calendars (today to today plus 10 at open), the range check with its
// message on every change and refresh, the range of the last accepted load,
// the refresh, print and export buttons.
class ThongkeRange : public ListWindow {
    Q_OBJECT
public:
    explicit ThongkeRange(QWidget *parent = nullptr);

    // The check of the calendars: the message and the focus on the calendar
    // at fault when refused.
    bool KiemtraNgay();
    // Checks the calendars; when accepted keeps them as the range and loads it.
    void Refresh();
    // Sets both calendars and runs one refresh.
    void SetRange(const QDate &tu, const QDate &den);
    // The generic print of the grid; an empty grid is refused with a message.
    void Print();

    QDate tungay() const { return m_tu; }
    QDate denngay() const { return m_den; }

    QDateEdit *licTungay = nullptr, *licDenngay = nullptr;
    QToolButton *cmdRefresh = nullptr, *cmdPrint = nullptr, *cmdExcel = nullptr;

protected:
    // Builds the grid and fills it for the kept range.
    virtual void Load() = 0;
    // Calls Refresh once the window is built (the calendars set to their defaults).
    void Start();
    // The print checks the calendars first (the busy counts do, the room usage not).
    bool checksRangeOnPrint = false;

private:
    QDate m_tu, m_den;
    bool m_setting = false;
};
