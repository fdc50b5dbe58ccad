#pragma once
#include "timetableviews/ThongkeRange.h"

#include <QStringList>

// How many of a list of students (frmTKBThongkeSV) or teachers
// (frmTKBThongkeGV) are busy in each period of each day of a range of up to
// 31 days, each person once; a double-click on a count lists who they are.
class frmTKBThongke : public ThongkeRange {
    Q_OBJECT
public:
    frmTKBThongke(modTKBThongke::Ai ai, const QStringList &codes, QWidget *parent = nullptr);

    void SetupGrid() override;
    void Grid_DblClick(int row, int col);

protected:
    void Load() override;
    void PrintTitles(QString &tieude1, QString &tieude2) const override;

private:
    modTKBThongke::Ai m_ai;
    QStringList m_codes;
};

class frmTKBThongkeSV : public frmTKBThongke {
    Q_OBJECT
public:
    explicit frmTKBThongkeSV(const QStringList &maSVs, QWidget *parent = nullptr);
};

class frmTKBThongkeGV : public frmTKBThongke {
    Q_OBJECT
public:
    explicit frmTKBThongkeGV(const QStringList &maGVs, QWidget *parent = nullptr);
};
