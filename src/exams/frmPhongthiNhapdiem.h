#pragma once
// Exam marks of one exam room of a course for one attempt: the candidates in
// seat order, each mark written to the candidate's own section.
#include "shared/ListWindow.h"

class QLabel;
class QRadioButton;

class frmPhongthiNhapdiem : public ListWindow {
    Q_OBJECT
public:
    // key: the course node (term 3, unit 3, course 4).
    explicit frmPhongthiNhapdiem(const QString &key, QWidget *parent = nullptr);

    enum Column { colMaSV = 2, colMaso, colHolot, colTen, colNgaysinh, colDiem, colLopHP, colLopSH };

    void SetupGrid() override;
    void SetRight() override;
    bool Save() override;
    void chonLan(int lan);
    void chonPhong();
    void LoadRoom();
    bool KiemtraPhongthi();
    void cmdDel_Click();
    // Entry check of a mark cell the user left.
    void checkMarkCell(int row, int col);
    int lanThi() const { return m_lan; }

    QRadioButton *optLan1 = nullptr, *optLan2 = nullptr;
    bmTxCombo *cboPhongthi = nullptr;
    QLabel *lblHocphan = nullptr;
    QToolButton *cmdSave = nullptr, *cmdDel = nullptr, *cmdCopy = nullptr, *cmdPaste = nullptr, *cmdRefresh = nullptr,
                *cmdPrint = nullptr, *cmdExcel = nullptr, *cmdSX = nullptr, *cmdFilter = nullptr;

private:
    QString rightCode() const;

    QString m_maHK, m_maHP, m_maPT;
    int m_lan = 1;
};
