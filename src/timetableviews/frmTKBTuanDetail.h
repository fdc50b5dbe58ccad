#pragma once
#include "timetable/SlotEdit.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class bmTxCombo;

// One timetable slot of a course section, or one free period of it: shown,
// and with the timetable right and an editing opener, saved through the clash
// tests or deleted. gDongY is true after a save or a delete.
class frmTKBTuanDetail : public QDialog {
    Q_OBJECT
public:
    // sotietTrong: the free periods the week grid found from the period on;
    // choSua: opened by the section's week (the other views only show).
    frmTKBTuanDetail(const QString &maLHP, const QString &ngay, int tiet, int sotietTrong, bool choSua,
                     QWidget *parent = nullptr);

    void cmdSave_Click();
    void cmdDel_Click();
    void cmdExit_Click();

    QLineEdit *txtTenlop = nullptr, *txtGiaovien = nullptr, *txtGhichu = nullptr;
    bmTxCombo *cboSotiet = nullptr, *cboPhonghoc = nullptr;
    QPushButton *cmdSave = nullptr, *cmdDel = nullptr, *cmdExit = nullptr;

private:
    void SetRight();
    void loadSlot();
    // A slot changed or gone elsewhere since the load: says so and offers to load it again.
    void offerReload(const recordsave::Stale &stale);
    timetable::SlotEntry entry() const;

    timetable::SlotKey m_key;
    int m_sotietTrong = 0;
    bool m_choSua = false;
    bool m_coSlot = false; // a stored slot was found: it may be deleted
    recordsave::Snapshot m_loaded; // the slot as loaded (empty: none, a new one)
};
