#pragma once
// Registration of one student at a time into the course sections of a term:
// the student's curriculum with the best grade so far (failed courses
// shaded), the sections of the chosen course in the term, and the sections
// the student has registered for; register, cancel, step through the class.
#include "shared/db/PersonIdentity.h"

#include <QWidget>

class bmSheet;
class bmTxCombo;
class QLabel;
class QListWidget;
class QRadioButton;
class QSplitter;
class QToolButton;

class frmDangky : public QWidget {
    Q_OBJECT
public:
    explicit frmDangky(const QString &maSV, QWidget *parent = nullptr);

    // Columns of the section grids.
    enum { colMaLHP = 2, colTenlop, colHocphan, colGiaovien, colSoluong, colDadangky, colTKB, colTuanhoc, colKhoa };
    // Columns of the course grid.
    enum { colMaHP = 2, colTenHP, colSotinchi, colDiem };

    void LoadSinhvien();
    void LoadCTDTSV();
    void TomauDiemTL();
    void LoadLHPHocphan(const QString &maHK, const QString &maHP);
    void LoadLHPDangky(const QString &maSV, const QString &maHK);
    void LoadDSSVLop(const QString &maL);
    void SetupGridDangky();
    void SetBusy(bool on);
    void SetRight();
    bool KiemtraHocky();

    void cboHocky_Click();
    void cmdDangky_Click();
    void cmdHuy_Click();
    void cmdPrev_Click();
    void cmdNext_Click();
    void cmdTKB_Click();
    void GridHP_RowChange(int row);

    QString studentCode() const { return m_maSV; }
    QString termCode() const { return m_maHK; }
    QString courseCode() const { return m_maHP; }

    bmTxCombo *cboHocky = nullptr;
    QLabel *lblHoten = nullptr;
    QToolButton *cmdDangky = nullptr, *cmdHuy = nullptr, *cmdRefresh = nullptr, *cmdTKB = nullptr, *cmdPrev = nullptr,
                *cmdNext = nullptr;
    QRadioButton *optThang10 = nullptr, *optThang4 = nullptr;
    bmSheet *GridHP = nullptr, *GridLHP = nullptr, *GridLHPDK = nullptr;
    QSplitter *vSplit = nullptr, *hSplit = nullptr;
    QListWidget *lstMaSVs = nullptr;

private:
    void fillSections(bmSheet *grid, const QString &where, const QVariantList &params, const QString &order);
    void sectionDblClick(bmSheet *grid, int row, int col, bool registered);

    // A registration or cancel refused as stale: says so and offers to load the student again.
    void offerReload(const QString &text);

    QString m_maSV, m_maHK, m_maHP, m_maCNG;
    // The student shown, as loaded with him; every registration and cancel compares him.
    persons::Identity m_person;
    QString m_thang; // "" the 10-point scale, "Bon" the 4-point scale
};
