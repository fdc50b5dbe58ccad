#pragma once
// The record form of one teacher of a unit: personal data with the photo,
// the family and work-history grids, and a toolbar to save, add, delete and
// step through the unit's teachers.
#include "teachers/TeacherRecord.h"

#include <QHash>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QToolButton;
class bmSheet;
class bmTxCombo;

class frmHosoGV : public QWidget {
    Q_OBJECT
public:
    explicit frmHosoGV(QWidget *parent = nullptr);
    ~frmHosoGV() override;

    QString MaGV;       // code of the record shown
    bool bThem = false; // a new record not stored yet
    bool DaSua = false; // unsaved changes
    QString strAnhHs;   // "HavePicture", "" or the chosen picture file
    QString unit() const { return m_unit; }
    const QStringList &lstMaGV() const { return m_lstMaGV; }
    int position() const { return m_pos; } // 0-based; -1 for none

    // Asks before unsaved changes are lost; false when the save was refused
    // or failed, so the caller stays on the record.
    bool TestSave();
    // Rebuilds both grids empty with their rows and the relation list.
    void SetupGrid();
    void LoadHosoGV(const QString &maGV);
    void XoaManhinh();
    void SetTieude(const QString &name);
    void SetRight();
    void SetBusy(bool on);

    // The save; false when refused by its checks or failed (nothing written).
    bool cmdSave_Click();
    void cmdNew_Click();
    void cmdDel_Click();
    void cmdPrev_Click();
    void cmdNext_Click();
    void cmdChonanhHS_Click();
    void cmdXoaanhHS_Click();
    // Takes a JPEG or GIF file as the photo; anything else changes nothing.
    bool ChonAnh(const QString &path);
    void showTab(int tab); // 1-based

    QLineEdit *txtHoten = nullptr;
    QLineEdit *field(const QString &column) const { return m_fields.value(column); }
    QRadioButton *optGT[2] = {};
    bmTxCombo *lookupBox(const QString &column) const { return m_boxes.value(column); }
    QLabel *picAnhHsIn = nullptr;
    QLabel *lblThutu = nullptr;
    QToolButton *cmdSave = nullptr, *cmdNew = nullptr, *cmdDel = nullptr, *cmdPrev = nullptr, *cmdNext = nullptr,
                *cmdPrintSYLL = nullptr, *cmdChonanhHS = nullptr, *cmdXoaanhHS = nullptr;
    QTabWidget *bmTab = nullptr;
    bmSheet *GridQHGD = nullptr, *GridQTHT = nullptr;
    bmTxCombo *cboQH = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildToolbar();
    void buildFields(QWidget *panel);
    void buildGrids(QWidget *panel);
    void fillLookups();
    void showPhoto(const QImage &image);
    void showPosition();
    void fillGrid(teacherrecord::Grid g, const QVector<teacherrecord::GridRow> &rows);
    QVector<teacherrecord::GridRow> gridRows(teacherrecord::Grid g) const;
    teacherrecord::RecordData recordData() const;
    bool navigate(int step);
    void CapnhatDSGV(const QString &maGV);
    void XoaDongDSGV(const QString &maGV);
    void proposeNumber();

    QHash<QString, QLineEdit *> m_fields;
    QHash<QString, bmTxCombo *> m_boxes;
    QFrame *picAnhHsOut = nullptr;
    QString m_unit;
    QStringList m_lstMaGV;
    int m_pos = -1;
    bool m_loading = false;
};
