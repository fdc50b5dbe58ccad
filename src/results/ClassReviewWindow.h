#pragma once
// What the class-review windows share: one grid of the students of a class
// (or a list of classes) with figures the window computes, a note or decision
// per student that the staff may save, the family's buttons (save, Excel,
// paste, print, filter, refresh, sort, chosen list, column chooser), the term
// or school-year chooser, the four- or ten-point scale switch, the chosen
// list handed to the main window, and the check that refuses an over-long
// note before anything is written.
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
    // Hands the rows the user selected, in grid order, to the main window's
    // chosen list (name from the name columns, the student code as data); a
    // window that hands other rows overrides it.
    virtual void cmdDSchon_Click();

    QToolButton *cmdSave = nullptr, *cmdExcel = nullptr, *cmdPaste = nullptr, *cmdPrint = nullptr, *cmdFilter = nullptr,
                *cmdRefresh = nullptr, *cmdSX = nullptr, *cmdDSchon = nullptr, *cmdShowHide = nullptr;
    QRadioButton *optThang4 = nullptr, *optThang10 = nullptr;

protected:
    // tag: the window's name in the activity log; colMaSV, colHolot, colTen:
    // the student code and name columns of its grid.
    ClassReviewWindow(const QString &tag, int colMaSV, int colHolot, int colTen, QWidget *parent = nullptr);

    enum class Btn { Save, Excel, Paste, Print, Filter, Refresh, Sort, ChosenList, ShowHide };
    // One of the family's buttons, with its name, tip and text, added to the
    // bar in call order; handler replaces the family's own (the print's own
    // prints whatever the grid holds), tip the family's tip.
    QToolButton *addReviewButton(Btn b, const std::function<void()> &handler = {}, const QString &tip = {});
    // The label and the chooser of a term (cboHocky) or a school year
    // (cboNamhoc): chosen runs when a line is picked; typing that leaves no
    // line chosen runs cleared.
    bmTxCombo *addPeriodChooser(bool year, const std::function<void()> &chosen, const std::function<void()> &cleared);
    // "Thang điểm" with the options 4 and 10; changed runs after the scale moved.
    void addScaleOptions(const QString &initial, const std::function<void()> &changed);
    // Fills the main window's chosen list with these rows.
    void fillChosenList(const QList<int> &rows);
    // The first row whose note in col is longer than max characters: made
    // current and named in a warning; false then, and nothing may be written.
    bool notesFit(int col, int max);
    // How a message names the row's student: name and number (the family
    // keeps the number right after the code).
    QString studentName(int row) const;
    // Ties the saved columns to their fields, the rows keyed by the student code.
    void bindStudentFields(const QVector<gridsave::GridRows::Field> &fields);

    QString m_tag;
    QString m_thang = QStringLiteral("Bon");
    int m_colMaSV, m_colHolot, m_colTen;
};
