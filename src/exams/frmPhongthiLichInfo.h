#pragma once
#include "shared/RecordSave.h"
// The sitting of one exam room of one attempt: date, start, length,
// invigilators, physical room, grader and note, checked and tested for
// clashes before it is written. Read-only when opened from a timetable view.
#include <QDate>
#include <QDialog>

class QLineEdit;
class QPushButton;
class bmTxCombo;

class frmPhongthiLichInfo : public QDialog {
    Q_OBJECT
public:
    frmPhongthiLichInfo(const QString &maPT, int lan, bool choSua, QWidget *parent = nullptr);

    bool cmdSave_Click();
    void cmdDel_Click();
    void cmdExit_Click();

    QLineEdit *licNgay = nullptr, *txtGhichu = nullptr;
    bmTxCombo *cboGio = nullptr, *cboPhut = nullptr, *cboThoigian = nullptr, *cboCBCT1 = nullptr, *cboCBCT2 = nullptr,
              *cboPhong = nullptr, *cboGVCT = nullptr;
    QPushButton *cmdSave = nullptr, *cmdDel = nullptr, *cmdExit = nullptr;

private:
    void NapDanhmuc();
    void loadRow();
    // Reads the teachers offered and the sitting again, as Nạp lại does.
    void reload();
    // The sitting changed or gone elsewhere since the load: says so and offers to load it again.
    void offerReload(const recordsave::Stale &stale, const QString &outcome);

    QString m_maPT;
    int m_lan;
    QDate m_start, m_end;
    recordsave::Snapshot m_loaded; // the sitting as loaded, for the save's comparison
    persons::Loaded m_teachers;    // the teachers the combos offer, as read then
};
