#pragma once
// The graduation review of one undergraduate home class: every student with
// the grades of the curriculum courses, the credits earned per category, the
// verdict and classification of the graduation rules; the staff decide who
// graduates, in which term and with which note, save that, and can give the
// graduates the graduated status.
#include "graduation/modXetTN.h"
#include "shared/ListWindow.h"

class QCheckBox;
class QLabel;
class QRadioButton;

class frmXetTotnghiep : public ListWindow {
    Q_OBJECT
public:
    explicit frmXetTotnghiep(const QString &maL, QWidget *parent = nullptr);

    enum FixedColumn { colMaSV = 2, colMaso, colHolot, colTen, colNgaysinh, colFirstCourse };

    void SetupGrid() override;
    void SetRight() override;
    bool Save() override;

    // Builds the requirements of the chosen specialisation, the columns and the rows.
    void ChonChuyennganh();
    // Reviews the class again into the grid; false when a group has no rule row.
    bool LoadReview();
    void cmdXet_Click();
    void cmdHocky_Click();
    void cmdTinhtrang_Click();
    void cmdDSchon_Click();
    // Writes the term chooser's item into the current term cell.
    void ChonHocky();

    const graduation::Requirements &requirements() const { return m_req; }
    QString scaleSuffix() const { return m_thang; }
    QString classCode() const { return m_maL; }
    int courseColumns() const { return int(m_req.columns.size()); }
    // Columns after the course columns, by what they hold.
    int colDTB = 0, colTCTL = 0, colBatbuoc = 0, colNhom1 = 0, colDieukien = 0, colTCThilai = 0, colHPThilai = 0,
        colTCCaithien = 0, colHPCaithien = 0, colRenluyen = 0, colKyluat = 0, colSoKyluat = 0, colHocphi = 0,
        colKetqua = 0, colHang = 0, colTotnghiep = 0, colHocky = 0, colGhichu = 0;

    QToolButton *cmdSave = nullptr, *cmdExcel = nullptr, *cmdPrint = nullptr, *cmdFilter = nullptr, *cmdRefresh = nullptr,
                *cmdSX = nullptr, *cmdDSchon = nullptr, *cmdXet = nullptr, *cmdHocky = nullptr, *cmdTinhtrang = nullptr;
    QRadioButton *optThang4 = nullptr, *optThang10 = nullptr;
    QCheckBox *chkChitiet = nullptr;
    bmTxCombo *cboCN = nullptr;
    QLabel *lblTongTC = nullptr;

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;

private:
    void LoadComboCN();
    void showDetail();
    void openCourse(int row, int col);

    QString m_maL;
    QString m_maCNG;
    QString m_thang = QStringLiteral("Bon");
    graduation::Requirements m_req;
};
