#pragma once
#include "shared/grid/GridSave.h"
// Organising the final exam of one course in one term for one attempt: the
// candidates still to place, the course's exam rooms with their shares, and
// the placement that writes the rooms and seats the chosen candidates.
#include <QDialog>
#include <QStringList>

class bmSheet;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;

class frmPhongthiTochuc : public QDialog {
    Q_OBJECT
public:
    // key: the course node (term 3, unit 3, course 4); sections: its sections' codes.
    frmPhongthiTochuc(const QString &key, const QStringList &sections, QWidget *parent = nullptr);

    enum SVColumn { svMaSV = 2, svChon, svMaso, svHolot, svTen, svNgaysinh, svLopHP, svLopSH, svThighep };
    enum PTColumn { ptMaPT = 2, ptPhongthi, ptLich, ptHientai, ptThem };

    void LoadData();
    void cmdAdd_Click();
    void cmdDel_Click();
    void cmdPhanbo_Click();
    bool cmdLuu_Click();
    void cmdSave_Click();
    void cmdCheckAll_Click();
    void cmdNext_Click();
    void cmdPrev_Click();
    int lanThi() const { return m_lan; }
    int chosenCount() const { return m_chosen; }
    QString titleSV() const;
    QString titlePT() const;

    bmSheet *GridSV = nullptr, *GridPT = nullptr;
    QRadioButton *optLan1 = nullptr, *optLan2 = nullptr;
    QToolButton *cmdAdd = nullptr, *cmdDel = nullptr, *cmdPhanbo = nullptr, *cmdSave = nullptr, *cmdCheckAll = nullptr,
                *cmdNext = nullptr, *cmdPrev = nullptr, *cmdSX = nullptr, *cmdTKB = nullptr;
    QPushButton *cmdLuu = nullptr, *cmdClose = nullptr;

private:
    void SetupGrid();
    void LoadSinhvien();
    void LoadPhongthi();
    void SetRight();
    void SetBusy(bool on);
    void recount();
    // Sum of the shares after normalising them; false (row set) for a share that is no number.
    bool TongSoluongThem(int &sum, int *badRow = nullptr);
    void moveCandidate(int delta);

    QString m_maHK, m_maHP;
    QStringList m_sections;
    int m_lan = 1;
    int m_chosen = 0;
    QLabel *lblSV = nullptr, *lblPT = nullptr;
    gridsave::GridRows m_roomRows; // the room names GridPT saves
};
