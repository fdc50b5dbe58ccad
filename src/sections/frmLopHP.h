#pragma once
#include <QSet>
// The course section editor: a new section (gThemMoi) or the section
// gKeyLHP, with its grade-entry kind, fee, teacher, size and account rights.
#include "sections/modLopHP.h"

#include <QDialog>

class bmTxCombo;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
namespace catalogues {
class AccountTicks;
}

class frmLopHP : public QDialog {
    Q_OBJECT
public:
    explicit frmLopHP(QWidget *parent = nullptr);

    void ChonTrang(int n);
    void cmdOk_Click();

    bmTxCombo *cboHocphan = nullptr, *cboHocky = nullptr, *cboGiaovien = nullptr, *cboLoaiphong = nullptr,
              *cboNhomLHP = nullptr, *cboKieunhapdiem = nullptr, *cboLoaiLHP = nullptr, *cboCongthuc = nullptr,
              *cboUser = nullptr;
    QLineEdit *txtTenlop = nullptr, *txtSoTC = nullptr, *txtSotiet = nullptr, *txtSotiettuan = nullptr,
              *txtSolanmin = nullptr, *txtSolanmax = nullptr, *txtSosv = nullptr, *txtHocphi = nullptr,
              *txtDongia = nullptr;
    QTabWidget *bmTab = nullptr;
    QWidget *picCH = nullptr, *picTKB = nullptr;
    QPushButton *cmdOk = nullptr, *cmdExit = nullptr;

    // Value of a box: its leading number ("." decimals), 0 when none.
    static double DocSo(const QString &text);

private:
    void buildControls();
    void loadData();
    void cboHocky_Click();
    void cboGiaovien_Click();
    void cboKieunhapdiem_Click();
    void cboLoaiLHP_Click();
    void formatMoney(QLineEdit *box);
    void selectByKey(bmTxCombo *combo, const QString &key, void (frmLopHP::*onClick)() = nullptr);
    bool refuse(int page, const QString &warning, QWidget *focus);
    bool kiemtraNhomHocky(const QString &group);
    bool kiemtraTrungNhom(const QString &code, const QString &group);

    catalogues::AccountTicks *m_users = nullptr;
    modLopHP::LoadedLopHP m_loaded;
    persons::Loaded m_teachers; // the teachers cboGiaovien offers, as read then
    QSet<QString> m_storedTerms; // the terms whose calendar was stored as the dialog loaded, upper case
};
