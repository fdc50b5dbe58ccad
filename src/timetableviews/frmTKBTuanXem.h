#pragma once
// The weekly timetables of a teacher (frmTKBTuanGV), a student (frmTKBTuanSV)
// and a room (frmTKBTuanPH): one week of a term or of a calendar year with
// the classes and exam sittings of whom they show, read-only details on a
// double-click, a print over a run of weeks and a copy to a spreadsheet.
#include "timetable/WeekView.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QToolButton;
class WeekGrid;
class bmTxCombo;

class frmTKBTuanXem : public QDialog {
    Q_OBJECT
public:
    frmTKBTuanXem(timetable::WeekOf kind, const QString &code, QWidget *parent = nullptr);

    void chkHocky_Click();
    void cboHocky_Click();
    void cboNam_Click();
    // Shows the week chosen in a week list.
    void cboTuan_Click(bmTxCombo *list);
    void Grid_DblClick(int row, int col);
    void cmdPrint_Click();
    void cmdExcel_Click();
    // Term mode on a term and the week of it starting on a date (its key).
    void ShowWeek(const QString &maHK, const QString &tuan);

    QCheckBox *chkHocky = nullptr;
    bmTxCombo *cboHocky = nullptr, *cboTuan = nullptr, *cboNam = nullptr, *cboTuannam = nullptr;
    WeekGrid *Grid = nullptr;
    QToolButton *cmdPrint = nullptr, *cmdExcel = nullptr;
    QPushButton *cmdExit = nullptr;

private:
    void SetBusy(bool enabled);
    bool termMode() const;

    timetable::WeekOf m_kind;
    QString m_code, m_name, m_bacDT;
};

class frmTKBTuanGV : public frmTKBTuanXem {
    Q_OBJECT
public:
    explicit frmTKBTuanGV(const QString &maGV, QWidget *parent = nullptr)
        : frmTKBTuanXem(timetable::WeekOf::Teacher, maGV, parent) {}
};

class frmTKBTuanSV : public frmTKBTuanXem {
    Q_OBJECT
public:
    explicit frmTKBTuanSV(const QString &maSV, QWidget *parent = nullptr)
        : frmTKBTuanXem(timetable::WeekOf::Student, maSV, parent) {}
};

class frmTKBTuanPH : public frmTKBTuanXem {
    Q_OBJECT
public:
    explicit frmTKBTuanPH(const QString &maPH, QWidget *parent = nullptr)
        : frmTKBTuanXem(timetable::WeekOf::Room, maPH, parent) {}
};
