#pragma once
// What the graduation review windows share: the decision columns (graduates,
// graduation term with its chooser laid over the cell, note), the current
// term for graduates without one, the save of the decisions, the graduated
// status and the chosen list. Each review fills the rows and the verdict.
#include "shared/ListWindow.h"

#include <QHash>
#include <QVariant>

class GraduationReview : public ListWindow {
    Q_OBJECT
public:
    // tag: the window's name in the activity log.
    GraduationReview(const QString &maL, const QString &tag, QWidget *parent = nullptr);

    void SetRight() override;
    bool Save() override;
    // Lists the class again; false when the review cannot be made.
    virtual bool LoadReview() = 0;
    // Ticks the graduates column from the review.
    virtual void cmdXet_Click() = 0;
    void cmdHocky_Click();
    void cmdTinhtrang_Click();
    void cmdDSchon_Click();
    // Writes the term chooser's item into the current term cell.
    void ChonHocky();

    QString classCode() const { return m_maL; }

    // Student code and name columns of every review grid.
    static constexpr int kColMaSV = 2, kColHolot = 4, kColTen = 5;
    // Decision columns; colHang is 0 in a review that keeps no classification.
    int colHang = 0, colTotnghiep = 0, colHocky = 0, colGhichu = 0;

    QToolButton *cmdSave = nullptr, *cmdExcel = nullptr, *cmdPrint = nullptr, *cmdFilter = nullptr, *cmdRefresh = nullptr,
                *cmdSX = nullptr, *cmdDSchon = nullptr, *cmdXet = nullptr, *cmdHocky = nullptr, *cmdTinhtrang = nullptr;

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;
    // The buttons every review has, in the order of the bar.
    void addSaveButton();
    void addListButtons();
    void addDecisionButtons();
    // After the columns are made: the chooser takes the class's terms and the
    // decision columns are tied to the student row's fields.
    void setupTermChooser();
    // The classification of each of the students (by upper-case code) as a
    // review of what is stored now gives it; run inside the save, so the
    // classification stored goes with the results of that moment. A review
    // that keeps none returns nothing.
    virtual QHash<QString, QString> classificationsNow(const QStringList &students) { return {}; }

    QString m_maL;
    QString m_tag;
    // Each listed student's status as the list was read (by upper-case
    // code): the status change sets only students still so stored.
    QHash<QString, QVariant> m_loaded;
};
