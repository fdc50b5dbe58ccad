#pragma once
#include "results/GradeEntry.h"

#include <QWidget>

class bmSheet;
class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;

// The grade-entry window of one course section (formula kind 1 or 2) or of the
// candidates of one exam room (kind 1), exam attempt 1 or 2. The marks are typed into the grid, every row's grades come
// from the grade engine as they change, and the whole grid is saved at once.
class frmNhapdiem : public QWidget {
    Q_OBJECT
public:
    frmNhapdiem(const QString &maLHP, gradeentry::Variant variant, QWidget *parent = nullptr);
    ~frmNhapdiem() override;

    bmSheet *grid() const { return Grid; }
    const gradeentry::Sheet &sheet() const { return m_sheet; }
    // Unsaved edits: marks, ticks or notes changed since the load (bmSheet::HasChanges).
    bool DaSua() const;

    // The window's actions, also reached by its buttons.
    void LoadDiemLHP();
    void TinhDiemTatca();
    bool SaveGrades();
    void DeleteGrades();
    // By room: chooses the room as a click of the room list would.
    void ChonPhongthi(int index);
    void chooseRoomForShot(const QString &room);
    QComboBox *roomList() const { return cboPhongthi; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void SetupGridNhapdiem();
    // The sheet in the grid, read again first unless it was just read.
    void showSheet(bool reread);
    void fillRow(int row);
    void readRow(int row);
    void TinhDiemHP(int row);
    bool TestSave();
    void commitEdit();
    bool KiemtraPhongthi();
    void SetBusy(bool on);
    void SetRight();
    void cellEdited(int row, int col);
    void cellChanged(int row, int col);
    void paste();
    // The shared refusal of marks changed elsewhere; "Nạp lại" reads the
    // sheet again as stored. True when it did.
    bool refuseStale(const QString &text);
    // True when the save may go on: no check copy, no comparison wanted, or every mark agrees.
    bool compareWithCheckCopy();
    void print();
    int gridCol(int sheetColumn) const { return sheetColumn + kFirstMark; }
    QString windowTag() const;

    static constexpr int kFirstMark = 7;
    gradeentry::Sheet m_sheet;
    bool m_filling = false;
    bmSheet *Grid = nullptr;
    QToolButton *cmdSave = nullptr, *cmdDel = nullptr, *cmdDHP = nullptr, *cmdRefresh = nullptr, *cmdPrint = nullptr,
                *cmdExcel = nullptr, *cmdFilter = nullptr, *cmdPaste = nullptr, *cmdCopy = nullptr;
    QCheckBox *chkNhaphang = nullptr;
    QComboBox *cboPhongthi = nullptr;
    QLabel *lblHocphan = nullptr;
};
