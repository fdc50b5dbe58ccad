#pragma once
// The graduation review of one undergraduate home class: every student with
// the grades of the curriculum courses, the credits earned per category, the
// verdict and classification of the graduation rules; the staff decide who
// graduates, in which term and with which note, save that, and can give the
// graduates the graduated status.
#include "graduation/modXetTN.h"
#include "graduation/GraduationReview.h"

class QCheckBox;
class QLabel;
class QRadioButton;

class frmXetTotnghiep : public GraduationReview {
    Q_OBJECT
public:
    explicit frmXetTotnghiep(const QString &maL, QWidget *parent = nullptr);

    enum FixedColumn { colMaSV = 2, colMaso, colHolot, colTen, colNgaysinh, colFirstCourse };

    void SetupGrid() override;

    // Builds the requirements of the chosen specialisation, the columns and the rows.
    void ChonChuyennganh();
    // Reviews the class again into the grid; false when a group has no rule row.
    bool LoadReview() override;
    QHash<QString, QString> classificationsNow(const QStringList &students) override;
    void cmdXet_Click() override;

    const graduation::Requirements &requirements() const { return m_req; }
    QString scaleSuffix() const { return m_thang; }
    int courseColumns() const { return int(m_req.columns.size()); }
    // Columns after the course columns, by what they hold.
    int colDTB = 0, colTCTL = 0, colBatbuoc = 0, colNhom1 = 0, colDieukien = 0, colTCThilai = 0, colHPThilai = 0,
        colTCCaithien = 0, colHPCaithien = 0, colRenluyen = 0, colKyluat = 0, colSoKyluat = 0, colHocphi = 0,
        colKetqua = 0;

    QRadioButton *optThang4 = nullptr, *optThang10 = nullptr;
    QCheckBox *chkChitiet = nullptr;
    bmTxCombo *cboCN = nullptr;
    QLabel *lblTongTC = nullptr;

private:
    void LoadComboCN();
    void showDetail();
    void openCourse(int row, int col);

    QString m_maCNG;
    QString m_thang = QStringLiteral("Bon");
    graduation::Requirements m_req;
};
