#pragma once
// The status dialog of the chosen student (gMaSVChon): records a leave, a
// drop-out or a graduation, edits or cancels the status the student has, and
// lets a student on leave resume in another class. gDongY tells the opener
// whether it wrote a change.
#include "shared/RecordSave.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class QTabWidget;
class bmTxCombo;

class frmTinhtrang : public QDialog {
    Q_OBJECT
public:
    explicit frmTinhtrang(QWidget *parent = nullptr);

    QString maSV() const { return m_maSV; }
    int status() const { return m_status; }

    // The class picker of a resume; returns the class chosen, "" when none.
    std::function<QString()> pickClass;

    void cmdOk_Click();
    void cmdDel_Click();
    void cmdHoctiep_Click();
    void cmdExit_Click();
    void SetRight();
    // The tab rule: a student with a status sees only that status's tab.
    void TabClick(int tab);
    int currentTab() const;

    QTabWidget *bmTab = nullptr;
    QLineEdit *txtQuyetdinhBL = nullptr, *licBatdauBL = nullptr, *licKetthucBL = nullptr, *txtLydoBL = nullptr,
              *txtGhichuBL = nullptr, *licHoctiepBL = nullptr;
    bmTxCombo *cboHKBatdauBL = nullptr, *cboHKHoctiepBL = nullptr;
    QLineEdit *txtQuyetdinhTH = nullptr, *licBatdauTH = nullptr, *txtLydoTH = nullptr, *txtGhichuTH = nullptr;
    bmTxCombo *cboHKBatdauTH = nullptr;
    QLineEdit *txtSoQD = nullptr, *licNgaykyQD = nullptr, *txtNguoikyQD = nullptr, *txtSohieubang = nullptr,
              *licNgaykybang = nullptr, *txtNguoikybang = nullptr, *txtSovaoso = nullptr, *txtGhichuTN = nullptr;
    bmTxCombo *cboHKBatdauTN = nullptr;
    QPushButton *cmdOk = nullptr, *cmdHoctiep = nullptr, *cmdDel = nullptr, *cmdExit = nullptr;

private:
    void loadRecord();
    // Runs an action; a refusal or failure is shown and answers false.
    bool run(const std::function<void()> &action);
    void LoadBaoluu();
    void LoadThoihoc();
    void LoadTotnghiep();
    bool KiemtraTinhtrang();
    // Writes the chosen tab's status; throws db::DbError when refused.
    bool save(int tab);
    bool KiemtraHoctiep();

    QString m_maSV;
    recordsave::Snapshot m_loaded;
    int m_status = 0;
    bool m_ruling = false;
};
