#pragma once
// The record form of one student of a home class: personal and admission
// data with the photo, six history grids, and a toolbar to save, add,
// delete and step through the class's students.
#include "shared/WindowManagement.h"
#include "students/StudentRecord.h"

#include <QHash>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class QToolButton;
class bmSheet;
class bmTxCombo;

class frmHoso : public QWidget, public modHethong::HoldsEdits {
    Q_OBJECT
public:
    explicit frmHoso(QWidget *parent = nullptr);
    ~frmHoso() override;

    // ----- state -----
    QString MaSV;            // code of the record shown
    bool bThem = false;      // a new record not yet stored
    QString strAnhHs;        // "HavePicture", "" or the chosen picture file
    bool DaSua = false;      // unsaved changes
    QString classCode() const { return m_classCode; }
    const QStringList &navigation() const { return m_lstMaSV; }
    int position() const { return m_pos; } // 0-based; -1 for none

    // ----- members of the family -----
    // Asks before unsaved changes are lost; false when a save was refused or
    // failed, so the caller stays on the record.
    bool TestSave();
    bool AskToSave() override { return TestSave(); }
    // Rebuilds the six history grids (rows go with them) and their pick lists.
    void SetupGrid();
    void LoadQTHoctap(const QString &maSV);
    void LoadHosoSV(const QString &maSV);
    void XoaTrang();
    void SetTieude(const QString &name);
    void SetRight();
    void SetBusy(bool on);

    // ----- toolbar -----
    // The save; false when refused by its checks or failed (nothing written).
    bool cmdSave_Click();
    void cmdNew_Click();
    void cmdDel_Click();
    void cmdPrev_Click();
    void cmdNext_Click();
    void cmdChonanhHS_Click();
    void cmdXoaanhHS_Click();
    // Takes a picture file as the record's photo: a JPEG or GIF that can be
    // read; anything else leaves the photo as it was.
    bool ChonAnh(const QString &path);

    // ----- history grids -----
    void cmdThem_Click();
    void cmdXoa_Click();
    void cmdExcel_Click();
    void showTab(int tab); // 1-based
    bmSheet *gridOfTab(int tab) const;

    // Fields (text boxes bound to Sinhvien columns by their names).
    QLineEdit *txtHoten = nullptr;
    QLineEdit *txtMaso = nullptr;
    QLineEdit *txtMaSV = nullptr;
    QLineEdit *txtDiemUt = nullptr;
    QLineEdit *txtTong = nullptr;
    QLineEdit *field(const QString &column) const { return m_fields.value(column); }
    QRadioButton *optGT[2] = {};
    bmTxCombo *cboQT = nullptr, *cboDT = nullptr, *cboTG = nullptr, *cboKV = nullptr, *cboDTCS = nullptr,
              *cboDCS = nullptr, *cboTPGD = nullptr, *cboDD = nullptr;
    bmTxCombo *lookupBox(const QString &column) const { return m_boxes.value(column); }
    QLabel *picAnhHsIn = nullptr;
    QLabel *lblThutu = nullptr;

    QToolButton *cmdSave = nullptr, *cmdNew = nullptr, *cmdDel = nullptr, *cmdPrev = nullptr, *cmdNext = nullptr,
                *cmdPrintSYLL = nullptr, *cmdChonanhHS = nullptr, *cmdXoaanhHS = nullptr;
    QTabWidget *bmTab = nullptr;
    bmSheet *GridQHGD = nullptr, *GridQTHT = nullptr, *GridTT = nullptr, *GridHTT = nullptr, *GridKT = nullptr,
            *GridKL = nullptr;
    bmTxCombo *cboQH = nullptr, *cboHTTT = nullptr, *cboHockyKT = nullptr, *cboHinhthucKT = nullptr, *cboHockyKL = nullptr,
              *cboHinhthucKL = nullptr;
    QToolButton *cmdThem = nullptr, *cmdXoa = nullptr, *cmdExcel = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // frmHoso.cpp
    void buildFields(QWidget *panel);
    void buildToolbar();
    void fillLookups();
    void showPhoto(const QImage &image);
    void showPosition();
    void recomputePoints();
    void recomputeTotal();
    studentrecord::RecordData recordData() const;
    void XoaDongDS(const QString &maSV);
    void CapnhatDS(const QString &maSV);
    static void ChonMaCombo(bmTxCombo *box, const QString &code);
    static int GetMacdinh(const bmTxCombo *box);
    // frmHosoGrids.cpp
    void buildGrids(QWidget *area);
    void connectGrid(bmSheet *grid);
    void fillGrid(studentrecord::Sub s, const QVector<studentrecord::SubRow> &rows);
    QVector<studentrecord::SubRow> gridRows(studentrecord::Sub s) const;
    void setGridIds(studentrecord::Sub s, const QVector<QString> &ids);
    bmSheet *gridOf(studentrecord::Sub s) const;
    void openPickList(bmSheet *grid, int row, int col);
    void writePick(bmTxCombo *list, bmSheet *grid);
    void writeTerm(bmTxCombo *list, bmSheet *grid);
    void hidePickLists(bmSheet *grid);

    QHash<QString, QLineEdit *> m_fields;
    QHash<QString, bmTxCombo *> m_boxes;
    QFrame *picAnhHsOut = nullptr;
    QScrollArea *picNen = nullptr;
    QString m_classCode;
    QString m_prefix;
    QStringList m_lstMaSV;
    int m_pos = -1;
    bool m_loading = false;
};
