#pragma once
// What the class-review windows share: one grid of the students of a class
// (or a list of classes) with figures the window computes, a note or decision
// per student that the staff may save, the family's buttons (save, Excel,
// print, filter, refresh, sort), the four- or ten-point scale switch, the
// chosen-list button that hands the selected students to the main window, and
// the check that refuses an over-long note before anything is written.
#include "shared/ListWindow.h"

#include <QColor>

class QLabel;
class QRadioButton;

namespace classreview {

// The family's column colours as (red, green, blue).
inline const QColor kWhite(255, 255, 255), kLightBlue(228, 235, 252), kLightYellow(255, 255, 192), kLightGreen(192, 255, 192),
    kLightRed(255, 192, 192);

} // namespace classreview

class ClassReviewWindow : public ListWindow {
    Q_OBJECT
public:
    // The scale shown: "Bon" four-point, "" ten-point.
    QString scaleSuffix() const { return m_thang; }
    // Hands the selected rows, in grid order, to the main window's chosen list
    // (name from the name columns, the student code as the row's data).
    void cmdDSchon_Click();

    QToolButton *cmdSave = nullptr, *cmdExcel = nullptr, *cmdPrint = nullptr, *cmdFilter = nullptr, *cmdRefresh = nullptr,
                *cmdSX = nullptr, *cmdDSchon = nullptr, *cmdShowHide = nullptr;
    QRadioButton *optThang4 = nullptr, *optThang10 = nullptr;

protected:
    // tag: the window's name in the activity log; colMaSV, colHolot, colTen:
    // the student code and name columns of its grid.
    ClassReviewWindow(const QString &tag, int colMaSV, int colHolot, int colTen, QWidget *parent = nullptr);

    enum Button : unsigned {
        BtnSave = 1,
        BtnExcel = 2,
        BtnPrint = 4,
        BtnFilter = 8,
        BtnRefresh = 16,
        BtnSort = 32,
        BtnChosenList = 64,
        BtnShowHide = 128
    };
    // The family's buttons in the order of the bar. saveTip: the save
    // button's tip (also the action of the log entry); printRows: the print
    // refuses an empty grid.
    void addReviewButtons(unsigned which, const QString &saveTip = QStringLiteral("Lưu dữ liệu"), bool printRows = true);
    // "Thang điểm" with the options 4 and 10; changed runs after the scale moved.
    void addScaleOptions(const QString &initial, const std::function<void()> &changed);
    // The first row whose note in col is longer than max characters: made
    // current and named in a warning; false then, and nothing may be written.
    bool notesFit(int col, int max);

    QString m_tag;
    QString m_thang = QStringLiteral("Bon");
    int m_colMaSV, m_colHolot, m_colTen;
};
