#pragma once
// The report settings window: pick a report and edit, on five tabs, its page,
// title, issuing level, signing place and date, row heights, signers and
// signature pictures, the fonts of its text styles, its column widths, its
// language and its fixed texts; Save stores them all at once.
#include "reports/BaocaoSetup.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class bmSheet;
class bmTxCombo;

class frmBaocaoSetup : public QDialog {
    Q_OBJECT
public:
    // Starts with the report named by the workstation's OPTION/MaBC chosen.
    explicit frmBaocaoSetup(QWidget *parent = nullptr);

    bmTxCombo *cboBaocao = nullptr;
    QLineEdit *txtTieude = nullptr;
    QTabWidget *bmTab = nullptr;
    // Tab 1.
    QRadioButton *optDv0 = nullptr, *optDv1 = nullptr, *optDv2 = nullptr;
    QLineEdit *txtDonvitructhuoc = nullptr;
    QRadioButton *optDoc = nullptr, *optNgang = nullptr;
    bmTxCombo *cboKG = nullptr;
    QToolButton *cmdTC = nullptr, *cmdLegiay = nullptr;
    QLineEdit *txtNoiky = nullptr, *txtNgayky = nullptr;
    QCheckBox *chkSysDate = nullptr;
    QLineEdit *txtRowHeight = nullptr, *txtHeaderHeight = nullptr;
    // Tab 2.
    QLineEdit *txtTlLeft = nullptr, *txtTlLeft2 = nullptr, *txtCvLeft = nullptr, *txtHtLeft = nullptr;
    QLineEdit *txtTl = nullptr, *txtTl2 = nullptr, *txtCv = nullptr, *txtHt = nullptr;
    QLabel *picChukyLeft = nullptr, *picChukyRight = nullptr;
    QToolButton *cmdBrowseLeft = nullptr, *cmdDelLeft = nullptr, *cmdBrowseRight = nullptr, *cmdDelRight = nullptr;
    // Tab 3: fonts.
    bmSheet *Grid = nullptr;
    QToolButton *cmdFont = nullptr;
    QCheckBox *chkAll = nullptr;
    // Tab 4: columns.
    bmSheet *GridDR = nullptr;
    QToolButton *cmdDefault = nullptr, *cmdNext = nullptr, *cmdPrev = nullptr;
    // Tab 5: language and texts.
    QRadioButton *optNN[4] = {};
    bmSheet *GridNDBC = nullptr;
    QPushButton *cmdLuu = nullptr, *cmdOK = nullptr, *cmdExit = nullptr;

    QString currentCode() const { return m_code; }
    // Chooses a report of the list by its code (no report when it is not there).
    void chooseReport(const QString &maBC);
    // The edits as they stand.
    modBaocaoSetup::General general() const;
    QVector<modBaocaoSetup::FontRow> fonts() const;
    QVector<modBaocaoSetup::ColumnRow> columns() const;
    QVector<modBaocaoSetup::TextRow> texts() const;
    // Validation: shows the first failing check's warning, tab and control.
    bool KiemtraNhap();
    // Save: true when stored.
    bool cmdLuu_Click();
    void cmdOK_Click();
    // The font chosen in the font dialog, for the current row or every row with chkAll.
    void applyFont(const QString &family, double size);
    // A picture file for a side ("" clears it, as the delete buttons do).
    void setPicture(bool left, const QString &path);
    // Double-click in the texts grid: opens the text dialog for the row.
    void GridNDBC_DblClick(int row, int col);
    void cmdDefault_Click();
    void cmdNext_Click();
    void cmdPrev_Click();
    void cmdLegiay_Click();
    void cmdTC_Click();

private:
    QWidget *buildGeneralTab();
    QWidget *buildSignersTab();
    QWidget *buildFontsTab();
    QWidget *buildColumnsTab();
    QWidget *buildTextsTab();
    void SetupGrid();
    void setupColumnsGrid(bool bk);
    void loadReport();
    void fillFonts(const QVector<modBaocaoSetup::FontRow> &rows);
    void fillColumns(const QVector<modBaocaoSetup::ColumnRow> &rows);
    void fillTexts(const QVector<modBaocaoSetup::TextRow> &rows);
    void showPicture(bool left, const QImage &picture);
    void SetBusy(bool busy);
    void SetRight();
    void updateDonvi();

    QString m_code;
    // The report as loaded: what a save compares with and writes changes from.
    modBaocaoSetup::ReportSettings m_loaded;
    QString m_stateLeft, m_stateRight;
    bool m_bk = false;
    bool m_canEdit = true;
};
