#pragma once
// The attendance of one course section: a row per enrolled student, a column
// per class date of the chosen week (or of the whole timetable) summing up the
// student's absences that day, and the excused and not excused totals.
// Activating a date cell opens the entry dialog for that student and date.
#include "shared/ListWindow.h"

#include <QDate>
#include <functional>

class frmDiemdanh : public ListWindow {
    Q_OBJECT
public:
    frmDiemdanh(const QString &maLHP, const QString &title, QWidget *parent = nullptr);

    enum Column { colMaSV = 2, colMaso, colHolot, colTen, colNgaysinh, colFirstDate };

    // The week chooser's Click and the refresh button.
    void ChonTuan();
    bool KiemtraTuan();
    void SetupGrid() override;
    // Fills the rows of the section for the chosen week.
    void LoadSection();
    // Opens the entry dialog for a date cell; false for any other cell.
    bool MoDiemdanh(int row, int col);

    // Shows the entry dialog for a student and date; true when it saved or
    // deleted. Modal by default.
    std::function<bool(const QString &maSV, const QDate &ngay)> entryDialog;

    QString sectionCode() const { return m_maLHP; }
    // First day of the chosen week; invalid for "Tất cả".
    QDate weekStart() const { return m_weekStart; }
    bmTxCombo *cboTuan = nullptr;
    QToolButton *cmdRefresh = nullptr, *cmdPrint = nullptr, *cmdSX = nullptr, *cmdFilter = nullptr, *cmdExcel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void print();
    void setTotals(int row, int phep, int khong);

    QString m_maLHP, m_title;
    persons::Loaded m_persons; // the students as the list loaded them
    QString m_week; // key of the chosen item: a date text or "All"
    QDate m_weekStart;
};
