#pragma once
#include "shared/controls/bmSheet.h"
#include "timetable/WeekView.h"

#include <QDate>

class QLayout;

// The grid of the weekly timetables: the period column and the seven days of
// a week against the 18 periods, the afternoon rows grey, and the blocks of a
// week view drawn over them with their texts, colours and hidden keys.
class WeekGrid : public bmSheet {
    Q_OBJECT
public:
    explicit WeekGrid(QWidget *parent = nullptr);

    // Empties the grid and lays out the week from its first date.
    void SetupGrid(const QDate &first);
    // Clears a day column back to the free colours of its rows.
    void ResetColumn(int col);
    // Clears every day column and draws the blocks of the view.
    void Draw(const timetable::WeekView &v);

    QDate first() const { return m_first; }
    // The date of a day column (2 to 8); invalid for any other.
    QDate dateOf(int col) const;
    // A cell's colour as the grid stores it (0x00BBGGRR).
    quint32 Colour(int row, int col) const;

    // Lays out a weekly window: its bar on top, the grid, the note on the
    // parts of the day and the exit button below.
    static void LayOut(QWidget *window, QLayout *top, WeekGrid *grid, QWidget *exit);

    // Opens, read-only, the slot or the exam sitting of a block's hidden key
    // ("MaLHP$date$period" or "MaPT$attempt"); nothing for any other text, or
    // for a sitting when exams is false.
    static void OpenBlock(const QString &key, bool exams, QWidget *parent);

private:
    QDate m_first;
};
