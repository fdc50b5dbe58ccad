#pragma once
#include "timetableviews/ThongkeRange.h"

#include <QStringList>

// What occupies each of a list of rooms in every period of every day of a
// range of up to 31 days: six rows per room, three part-of-day columns per
// day, class slots and exam sittings as coloured blocks that open read-only
// on a double-click.
class frmTKBThongkePH : public ThongkeRange {
    Q_OBJECT
public:
    explicit frmTKBThongkePH(const QStringList &rooms, QWidget *parent = nullptr);

    void SetupGrid() override;
    void Grid_DblClick(int row, int col);
    // The grid row of a room's first period row (room from 0).
    static int HangPhong(int room) { return room * 6 + 1; }
    // The grid column of a day of the range (from 0) and a part of the day.
    static int CotNgay(int ngay, int buoi) { return 3 + 3 * ngay + buoi; }

protected:
    void Load() override;
    void PrintTitles(QString &tieude1, QString &tieude2) const override;

private:
    QStringList m_rooms;
};
