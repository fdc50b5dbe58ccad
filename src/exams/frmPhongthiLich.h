#pragma once
// The exam schedule of the chosen courses for one attempt: every exam room
// with its candidates and sitting, the sitting editor for one room and the
// graders set from the sections' teachers.
#include "shared/ListWindow.h"

class QRadioButton;

class frmPhongthiLich : public ListWindow {
    Q_OBJECT
public:
    // courses: quoted list of term+course codes (7 characters each).
    explicit frmPhongthiLich(const QString &courses, QWidget *parent = nullptr);

    enum Column { colMaPT = 2, colHocphan, colPhongthi, colSoSV, colNgay, colGio, colThoigian, colCBCT1, colCBCT2, colPhong,
                  colGVCT, colGhichu };

    void SetupGrid() override;
    void SetRight() override;
    void LoadRows();
    void NapDong(const QString &maPT, int row);
    bool KiemtraChon();
    void cmdEdit_Click();
    void cmdGVCT_Click();
    int lanThi() const { return m_lan; }

    QRadioButton *optLan1 = nullptr, *optLan2 = nullptr;
    QToolButton *cmdRefresh = nullptr, *cmdEdit = nullptr, *cmdGVCT = nullptr, *cmdSX = nullptr, *cmdPrint = nullptr,
                *cmdFilter = nullptr, *cmdExcel = nullptr;

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;

private:
    QStringList m_courses;
    int m_lan = 1;
};
