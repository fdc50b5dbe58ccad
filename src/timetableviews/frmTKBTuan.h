#pragma once
#include "timetable/SlotEdit.h"

#include <QDialog>

class QLabel;
class QToolButton;
class QPushButton;
class WeekGrid;
class bmTxCombo;

// The timetable of one course section, one week of its term at a time: the
// slot editor on a period, the previous week taken over, the shown week
// copied into later weeks, the week deleted, printed and exported.
class frmTKBTuan : public QDialog {
    Q_OBJECT
public:
    explicit frmTKBTuan(const QString &maLHP, QWidget *parent = nullptr);

    void cboTuan_Click();
    void Grid_DblClick(int row, int col);
    void cmdPaste_Click();
    void cmdCopy_Click();
    void cmdDel_Click();
    void cmdPrint_Click();
    void cmdExcel_Click();

    // A period that may open the editor: the first of a part of the day, a
    // free one, or the first of a slot.
    bool LaTietDau(int row, int col) const;
    // Periods from the row to the next other slot or the end of its part.
    int DemTietTrong(int row, int col) const;
    // Redraws the shown week.
    void LoadTuan();

    bmTxCombo *cboTuan = nullptr;
    WeekGrid *Grid = nullptr;
    QToolButton *cmdPaste = nullptr, *cmdCopy = nullptr, *cmdDel = nullptr, *cmdPrint = nullptr, *cmdExcel = nullptr;
    QPushButton *cmdExit = nullptr;

private:
    void SetRight();
    void SetBusy(bool enabled);
    bool weekChosen(bool msg);
    // A write refused because the week changed elsewhere since shown: says
    // what was not done and offers the week as stored now.
    void offerReload(const QString &notDone);
    bool mayEdit(QWidget *button) const;

    QString m_maLHP, m_bacDT, m_maHK, m_tenlop;
    // The slots of the week shown, as its Delete compares them.
    QVector<timetable::ShownSlot> m_shownSlots;
};
