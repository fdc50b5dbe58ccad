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
    // The look-up lists both student forms show.
    bmTxCombo *cboQT = nullptr, *cboDT = nullptr, *cboTG = nullptr, *cboDCS = nullptr, *cboTPGD = nullptr;

protected:
    // logName: the window's name in the activity log (may be empty); quiet:
    // the boxes whose typing is no change of the record; labelColumn: the
    // field grid's column of the first label of a row.
    StudentRecordForm(const QString &name, Kind kind, const studentrecord::FieldSet &fields, QString logName,
                      QStringList quiet, int labelColumn, QWidget *parent);
    // A box of the form: numbers and the ID card take only what they hold.
    QLineEdit *studentBox(const char *column);
    bmTxCombo *studentCombo(bmTxCombo *&combo, const char *control, const char *column, const char *table = nullptr,
                            const char *nameColumn = nullptr);
    void studentRow(const char *label1, QWidget *field1, const char *label2 = nullptr, QWidget *field2 = nullptr);
    // The rows both forms show alike: number and code, name and sex, birth,
    // usual name and nationality, origin, residence, ethnic group and religion...
    void addIdentityRows(const char *numberLabel);
    // ... policy group and family background ...
    void addPolicyRow();
    // ... and the union, party and ID card dates.
    void addPartyRows();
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
    QVector<modDeclares::ComboFill> pickLists() override;
    bool loadRecord(const QString &code) override;
    Saved saveRecord() override;
    bool deleteStored(const QString &code, const recordsave::Snapshot &loaded) override;
    void listRowSaved(const QString &code) override;
    void listRowDeleted(const QString &code) override;
    void doneNotice(const QString &text) override;
    QString partOf(const QString &key) const override;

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
    QStringList m_quiet;
    int m_labelColumn;
    QString m_prefix; // the class's number prefix
    bool m_termsRead = false; // the term lists, read in this opening
};
