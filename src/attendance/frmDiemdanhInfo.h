#pragma once
// The absences of one student of a course section on one class date: per part
// of the day the missed periods (only those the section has slots in can be
// ticked), excused or not and why. Saving rewrites the student's whole day.
#include "attendance/modDiemdanh.h"

#include <QDate>
#include <QDialog>
#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

class frmDiemdanhInfo : public QDialog {
    Q_OBJECT
public:
    // shown: the student as the opener's list showed him (his code may be
    // another's by now); none: the student holding the code as the dialog opens.
    frmDiemdanhInfo(const QString &maSV, const QString &maLHP, const QDate &ngay, QWidget *parent = nullptr,
                    const persons::Identity &shown = {});

    // True after a save or a delete (the opener reads the day again).
    bool saved() const { return m_saved; }

    void cmdSave_Click();
    void cmdDel_Click();
    void cmdExit_Click();
    // Shows the panel of a part of the day.
    void ChonBuoi(int buoi);
    int DemTietChon(int buoi) const;

    QLineEdit *txtHoten = nullptr, *txtNgaysinh = nullptr;
    QTabWidget *bmTab = nullptr;
    std::array<QCheckBox *, 18> chkTiet{};
    std::array<QRadioButton *, attendance::kParts> optPhep{}, optKhong{};
    std::array<QLineEdit *, attendance::kParts> txtLydo{};
    QPushButton *cmdSave = nullptr, *cmdDel = nullptr, *cmdExit = nullptr;

private:
    void loadRecord();
    // The shared refusal of a day changed or deleted elsewhere, with its reload.
    bool refused(const recordsave::Stale &e);
    attendance::DayEntry entry() const;
    void SetRight();

    QString m_maSV, m_maLHP;
    QString m_maso; // the student's number as the user knows it
    QDate m_ngay;
    persons::Identity m_person; // who the dialog shows, compared by its save
    attendance::DayEntry m_day; // as loaded: which periods the slots allow
    recordsave::Snapshot m_loaded; // the day's stored rows as loaded
    bool m_stored = false;
    bool m_saved = false;
};
