#pragma once
// Thesis topics of one master's class: for each student with a shown status
// the number and date of the decision assigning the topic, the title, the
// English title, the supervisor (picked from the teachers by top unit) and a
// note, edited in the grid and written back to the students' rows.
#include "theses/ThesisListWindow.h"

class frmDetai : public ThesisListWindow {
    Q_OBJECT
public:
    explicit frmDetai(const QString &maL, QWidget *parent = nullptr);

    // After the student and topic columns.
    static constexpr int colGhichu = colGVHD + 1;

    void SetupGrid() override;
    void LoadData(const QString &maL) override;
    bool Save() override;

protected:
    QList<int> teacherColumns() const override { return {colGVHD}; }
};
