#pragma once
// Defence committees of one master's class: for each student admitted to the
// defence and the chosen attempt (1 to 3), one teacher per committee role and
// the committee decision, the defence date, time and place and a note. A
// save rewrites the attempt's committee and defence rows of every listed
// student; the other attempts are left alone.
#include "shared/controls/bmSheet.h"
#include "theses/ThesisListWindow.h"

class QLabel;

class frmHoidong : public ThesisListWindow {
    Q_OBJECT
public:
    explicit frmHoidong(const QString &maL, QWidget *parent = nullptr);

    // The student and topic columns, then one column per role, then the six defence columns.
    static constexpr int kFirstRole = colGVHD + 1;
    static constexpr int kDefenceColumns = 6;
    // Defence columns, from the sixth-last (QDHoidong) to the last (Ghichu).
    int colQDHoidong() const { return Grid->Cols() - 5; }
    int colNgayQDHoidong() const { return Grid->Cols() - 4; }
    int colNgaybaove() const { return Grid->Cols() - 3; }
    int colGiobaove() const { return Grid->Cols() - 2; }
    int colDiadiem() const { return Grid->Cols() - 1; }
    int colGhichu() const { return Grid->Cols(); }
    int lastRoleColumn() const { return Grid->Cols() - kDefenceColumns; }
    bool isRoleColumn(int col) const { return col >= kFirstRole && col <= lastRoleColumn(); }

    void SetupGrid() override;
    // Loads the class's admitted students for the current attempt.
    void LoadData(const QString &maL) override;
    bool Save() override;

    // An attempt chosen (also the refresh): unsaved edits are offered for
    // saving under the attempt they belong to, then the chosen one loads.
    void cboLanthu_Click();
    // An attempt is chosen; otherwise "Chưa chọn lần." and the focus to the box.
    bool KiemtraLanthu();

    modLuanvan::Lanthu attempt() const { return m_lan; }

    bmTxCombo *cboLanthu = nullptr;
    QToolButton *cmdShowHide = nullptr;

protected:
    QList<int> teacherColumns() const override;

private:
    // A member named twice in the row is refused with a warning: false.
    bool rowFits(int row);

    modLuanvan::Lanthu m_lan; // the attempt shown in the grid
    QLabel *lblLanthu = nullptr;
};
