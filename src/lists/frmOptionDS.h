#pragma once
// The editor of the columns the institution adds to the student lists or to
// the teacher list: name, type, width, alignment, shown flag and order of
// each; adding, changing the type and dropping change the table (Sinhvien,
// Giaovien) itself.
#include "shared/ListWindow.h"

class bmLabel;

class frmOptionDS : public ListWindow {
    Q_OBJECT
public:
    explicit frmOptionDS(QWidget *parent = nullptr);
    // The editor of one register: TabCfg2, TabCfgHV2 or TabCfgGV2 (teachers).
    explicit frmOptionDS(const QString &reg, QWidget *parent = nullptr);

    void SetupGrid() override;
    void LoadData();
    void SetRight() override;
    // Busy also makes the grid read-only; idle applies the rights again.
    void SetBusy(bool on) override;

    void cmdAdd_Click();
    void cmdDel_Click();
    void cmdPrev_Click();
    void cmdNext_Click();
    // Saves every row; false after a warning or an error (the grid keeps its edits).
    bool cmdSave_Click();
    // Rebuilds the student (teacher) list with the new columns and closes.
    void cmdExit_Click();

    // The register edited: TabCfg2, TabCfgHV2 or TabCfgGV2.
    QString registerName() const { return m_register; }

    bmLabel *lblCot = nullptr;
    bmTxCombo *cboType = nullptr;
    bmTxCombo *cboAlign = nullptr;
    QToolButton *cmdAdd = nullptr, *cmdDel = nullptr, *cmdPrev = nullptr, *cmdNext = nullptr, *cmdSave = nullptr,
                *cmdExit = nullptr;

private:
    void renumber();
    bool m_moved = false; // rows moved since the load
    bool teachers() const;
    QString m_register;
};

// The main list windows after their column sets changed: each builds its
// columns again and lists what it listed. Unsaved edits of a list are asked
// about first; a list whose save was refused stays as it is.
namespace listrefresh {
void StudentList();
void TeacherList();
} // namespace listrefresh
