#pragma once
// The list window of the course-section tab. A node that is one section
// (a 12-character key) lists its students, enrolled or with pending requests;
// any other node lists the sections under it.
#include "shared/ListWindow.h"
#include "students/StudentList.h"

class QCheckBox;
class QToolButton;

class frmDSLHP : public ListWindow {
    Q_OBJECT
    // The main window reaches the student list by these names (mainwindow/MainLists.h).
    Q_PROPERTY(int ttMaSV MEMBER ttMaSV)
    Q_PROPERTY(int ttHolot MEMBER ttHolot)
    Q_PROPERTY(int ttTen MEMBER ttTen)
public:
    explicit frmDSLHP(QWidget *parent = nullptr);

    int ttMaSV = 0;
    int ttHolot = 0;
    int ttTen = 0;

    // Section grid columns.
    enum { ColMaLHP = 2, ColTenlop, ColHocphan, ColGiaovien, ColSoluong, ColDadangky, ColChuaCapnhat, ColTKB,
           ColTuanhoc, ColLockDK, ColLockND, ColSoTC, ColTongsotiet, ColSotietTKB };

    static bool CheDoSV() { return gKeyLHP.size() == 12; }

    Q_INVOKABLE void LoadData();
    void LoadDataLHP(const QString &key);
    void LoadDataSV(const QString &maLHP);
    void SetupGridLHP();
    void SetupGridSV();
    void SetRight() override;
    Q_INVOKABLE void cmdDel_Click();

    void cmdSave_Click() { Save(); }
    // Saves the registration locks changed in the sections list.
    bool Save() override;
    void cmdSaveSX_Click() { SaveOrder(); }
    // "Lưu thứ tự" of the listed section's students: false when refused or failed.
    bool SaveOrder() override;
    bool OrderMoved() const override;
    void cmdUpdate_Click();
    void cmdHocphi_Click();

    QToolButton *cmdSave = nullptr, *cmdSaveSX = nullptr, *cmdUpdate = nullptr, *cmdDel = nullptr, *cmdHocphi = nullptr,
                *cmdRefresh = nullptr, *cmdSX = nullptr, *cmdPrint = nullptr, *cmdFilter = nullptr, *cmdExcel = nullptr;
    QCheckBox *chkDangky = nullptr;

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;

private:
    void loadLopHP(const QString &key);
    void loadSVLopHP(const QString &maLHP);
    void cellEvent(int row, int col);

    QVector<studentlist::ListColumn> m_columns;
    // The section whose enrolments the list shows, and each one's stored
    // order, read with the rows.
    QString m_orderLHP;
    QHash<QString, QString> m_order;
    persons::Loaded m_persons; // the enrolled students as the list loaded them
    QVector<studentlist::LookupItems> m_lookups;
};
