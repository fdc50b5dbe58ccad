#pragma once
// The student members of the record-form family (the undergraduate and the
// master's record): one student of a home class with the six history grids
// (family, work, residence, study history, awards, discipline), read and
// written through studentrecord with the member's field set, and the class
// list window kept in step. A member builds its fields and calls openClass.
#include "shared/RecordForm.h"
#include "students/StudentRecord.h"

class bmSheet;

class StudentRecordForm : public RecordForm {
    Q_OBJECT
public:
    ~StudentRecordForm() override;

    QString classCode() const { return group(); }
    QLineEdit *txtMaSV = nullptr;

    // Rebuilds the six history grids (rows go with them) and their pick lists.
    void SetupGrid();
    void LoadQTHoctap(const QString &maSV);
    // Shows the stored student; nothing changes when it has no row.
    void LoadHoso(const QString &maSV) { loadRecord(maSV); }
    void XoaTrang() { clearRecord(); }

    // ----- history grids -----
    void cmdThem_Click();
    void cmdXoa_Click();
    void cmdExcel_Click();
    bmSheet *gridOfTab(int tab) const;

    bmSheet *GridQHGD = nullptr, *GridQTHT = nullptr, *GridTT = nullptr, *GridHTT = nullptr, *GridKT = nullptr,
            *GridKL = nullptr;
    bmTxCombo *cboQH = nullptr, *cboHTTT = nullptr, *cboHockyKT = nullptr, *cboHinhthucKT = nullptr, *cboHockyKL = nullptr,
              *cboHinhthucKL = nullptr;
    QToolButton *cmdExcel = nullptr;

protected:
    // logName: the window's name in the activity log (may be empty).
    StudentRecordForm(const QString &name, Kind kind, const studentrecord::FieldSet &fields, QString logName,
                      QWidget *parent);
    // The tabs with the six grids, under the fields.
    void buildGrids();
    // Opens the class's list on the chosen student (none: a new record).
    void openClass(const QString &classCode, const QString &chosen);

    QStringList loadNavigation(const QString &group) override;
    QString makeCode(const QString &group) override;
    QString groupFullMessage() const override;
    bool autoNumbers() const override;
    QString makeNumber(QString *message) override;
    void setupGrids() override { SetupGrid(); }
    bool loadRecord(const QString &code) override;
    Saved saveRecord() override;
    bool isStored(const QString &code) override;
    bool deleteStored(const QString &code) override;
    void listRowSaved(const QString &code) override;
    void listRowDeleted(const QString &code) override;
    void doneNotice(const QString &text) override;

private:
    studentrecord::RecordData recordData() const;
    void connectGrid(bmSheet *grid);
    void fillGrid(studentrecord::Sub s, const QVector<studentrecord::SubRow> &rows);
    QVector<studentrecord::SubRow> gridRows(studentrecord::Sub s) const;
    void setGridIds(studentrecord::Sub s, const QVector<QString> &ids);
    bmSheet *gridOf(studentrecord::Sub s) const;
    void openPickList(bmSheet *grid, int row, int col);
    void writePick(bmTxCombo *list, bmSheet *grid);
    void writeTerm(bmTxCombo *list, bmSheet *grid);
    void hidePickLists(bmSheet *grid);

    const studentrecord::FieldSet &m_fieldSet;
    QString m_logName;
    QString m_prefix; // the class's number prefix
};
