#pragma once
// The options of a summary sheet: the term (school year for the year sheet),
// the exam attempt and scale, and the two title lines; OK previews the sheet
// for the chosen classes and students (gDSLop, gDSSV).
#include "summaries/modTongket.h"

#include <QDialog>
#include <QMap>

class bmTxCombo;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmOptTongket : public QDialog {
    Q_OBJECT
public:
    explicit frmOptTongket(modTongket::Kind kind, QWidget *parent = nullptr);

    // The first title line from the chosen period and attempt.
    void CapnhatTieude();
    // Checks the choices and hands them to the show-routine; false when refused.
    bool cmdOK_Click();
    void cmdPageSetup_Click();

    // The arguments OK hands to the show-routine.
    QMap<QString, QString> showArgs() const;

    bmTxCombo *cboPeriod = nullptr; // cboHocky or cboNamhoc
    bmTxCombo *cboLan = nullptr;
    QLabel *lblThang = nullptr;
    QRadioButton *optThang4 = nullptr, *optThang10 = nullptr, *optThangChu = nullptr;
    QLineEdit *txtHdr0 = nullptr, *txtHdr1 = nullptr;
    QPushButton *cmdPageSetup = nullptr, *cmdOK = nullptr, *cmdExit = nullptr;

private:
    void showScale();

    modTongket::Kind m_kind;
    QString m_maBC;
};
