#pragma once
// The candidates of one exam room of a course: taken out of the room, put in
// a new seat order, copied into the main window's chosen list and printed.
#include "shared/ListWindow.h"

class QLabel;
class QRadioButton;

class frmPhongthiHieuchinh : public ListWindow {
    Q_OBJECT
public:
    // key: the course node (term 3, unit 3, course 4).
    explicit frmPhongthiHieuchinh(const QString &key, QWidget *parent = nullptr);

    enum Column { colMaSV = 2, colMaso, colHolot, colTen, colNgaysinh, colLopHP, colLopSH, colDangkymoi };

    void SetupGrid() override;
    void SetRight() override;
    void chonLan(int lan);
    void chonPhong();
    void LoadRoom(const QString &maPT, int lan);
    bool KiemtraPhongthi();
    void cmdDel_Click();
    void cmdSaveTT_Click();
    void cmdDSchon_Click();
    void cmdDSchonAll_Click();
    void cmdPrintDS_Click();
    void moveRow(int delta);

    int lanThi() const { return m_lan; }
    QString currentRoom() const { return m_maPT; }

    QRadioButton *optLan1 = nullptr, *optLan2 = nullptr;
    bmTxCombo *cboPhongthi = nullptr;
    QLabel *lblHocphan = nullptr;
    QToolButton *cmdRefresh = nullptr, *cmdDel = nullptr, *cmdNext = nullptr, *cmdPrev = nullptr, *cmdSaveTT = nullptr,
                *cmdDSchon = nullptr, *cmdDSchonAll = nullptr, *cmdPrint = nullptr, *cmdExcel = nullptr, *cmdSX = nullptr,
                *cmdFilter = nullptr;

private:
    QString m_maHK, m_maHP, m_maPT;
    QString m_loadedRoom; // the room whose candidates the grid lists
    QHash<QString, QString> m_seats; // each candidate's seat as loaded, by gridsave::idOf({MaSV, MaLHP})
    persons::Loaded m_persons;       // who the candidates are, as loaded
    int m_lan = 1;
};
