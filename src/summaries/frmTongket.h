#pragma once
// The term, year and cumulative summary windows of the home classes chosen in
// the class tree: one grid row per student with the marks of every course the
// classes took in the period, the credits, averages, classification, conduct,
// awards and discipline, and a note the staff may save. One window class; the
// kind decides the period chooser, the columns and the note it saves.
#include "results/ClassReviewWindow.h"
#include "summaries/modTongket.h"

class frmTongket : public ClassReviewWindow {
    Q_OBJECT
public:
    frmTongket(modTongket::Kind kind, const QStringList &classes, const QString &title, QWidget *parent = nullptr);

    // The trailing columns after the courses, by kind.
    enum Trailing {
        tCreditsAll,
        tCreditsNew,
        tAverage,
        tClassification,
        tCumulative,
        tCumulativeCredits,
        tConduct,
        tAwards,
        tDiscipline,
        tClass,
        tNote
    };
    static constexpr int kFixedColumns = 6;
    // Column of a trailing field in the current layout; 0 when the kind has none.
    int column(Trailing t) const;
    int courseCount() const { return int(m_courses.size()); }

    void SetupGrid() override;
    void SetRight() override;
    bool Save() override;

    // The period chooser's Click, the refresh button, the attempt and the scale options.
    void Reload();
    void cellActivated(int row, int col);

    modTongket::Kind kind() const { return m_kind; }
    QString period() const { return m_period; }
    modTongket::Options options() const;

    bmTxCombo *cboPeriod = nullptr; // cboHocky or cboNamhoc
    bmTxCombo *cboLan = nullptr;    // term and year only
    QLabel *lblThang = nullptr;
    QRadioButton *optThangChu = nullptr; // beside the family's 10 and 4

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;

private:
    bool checkPeriod();
    void updateButtons();
    void showScale();
    void fill(const modTongket::Summary &s);
    QVector<Trailing> trailing() const;

    modTongket::Kind m_kind;
    QString m_title;
    QString m_period, m_attempt;
    bool m_letter = false;
    bool m_loading = false;
    QVector<modTongket::Course> m_courses;
};
