#pragma once
// Defence committees of one master's class: for each student admitted to the
// defence and the chosen attempt (1 to 3), one teacher per committee role and
// the committee decision, the defence date, time and place and a note. A
// save rewrites the attempt's committee and defence rows of every listed
// student; the other attempts are left alone.
#include "shared/ListWindow.h"
#include "shared/controls/bmSheet.h"
#include "theses/TeacherCells.h"
#include "theses/modLuanvan.h"

class bmTxCombo;
class QLabel;

class frmHoidong : public ListWindow {
    Q_OBJECT
public:
    explicit frmHoidong(const QString &maL, QWidget *parent = nullptr);

    // Columns 1 to 11; the role columns follow, then the six defence columns.
    enum Column { colStt = 1, colMaSV, colMaso, colHolot, colTen, colNgaysinh, colQDDetai, colNgayQDDetai, colTenDetai,
                  colTenDetaiEN, colGVHD };
    static constexpr int kFirstRole = 12;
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
    void SetRight() override;
    bool Save() override;

    // An attempt chosen (also the refresh): unsaved edits are offered for
    // saving under the attempt they belong to, then the chosen one loads.
    void cboLanthu_Click();
    void cboGV_Click();
    // An attempt is chosen; otherwise "Chưa chọn lần." and the focus to the box.
    bool KiemtraLanthu();

    QString classCode() const { return m_maL; }
    modLuanvan::Lanthu attempt() const { return m_lan; }

    bmTxCombo *cboGV = nullptr;
    bmTxCombo *cboLanthu = nullptr;
    QToolButton *cmdSave = nullptr, *cmdExcel = nullptr, *cmdPrint = nullptr, *cmdSX = nullptr, *cmdFilter = nullptr,
                *cmdRefresh = nullptr, *cmdPaste = nullptr, *cmdShowHide = nullptr;

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;
    void BeforePaste() override;
    void AfterPaste() override;

private:
    // The row's student, committee and defence as the save writes them;
    // false with the warning shown when the row is refused.
    bool readRow(int row, modLuanvan::HoidongSV &out);

    QString m_maL;
    modLuanvan::Lanthu m_lan; // the attempt shown in the grid
    QLabel *lblLanthu = nullptr;
    teachercells::PastedTeachers m_pasted;
};
