#pragma once
// The record form of one teacher of a unit: personal data with the photo,
// the family and work-history grids, and a toolbar to save, add, delete and
// step through the unit's teachers.
#include "shared/RecordForm.h"
#include "teachers/TeacherRecord.h"

class bmSheet;

class frmHosoGV : public RecordForm {
    Q_OBJECT
public:
    explicit frmHosoGV(QWidget *parent = nullptr);
    ~frmHosoGV() override;

    const QString &MaGV = code(); // the record shown
    QString unit() const { return group(); }
    const QStringList &lstMaGV() const { return navigation(); }

    // Rebuilds both grids empty with their rows and the relation list.
    void SetupGrid();
    void LoadHosoGV(const QString &maGV) { loadRecord(maGV); }
    void XoaManhinh() { clearRecord(); }

    bmSheet *GridQHGD = nullptr, *GridQTHT = nullptr;
    bmTxCombo *cboQH = nullptr;

protected:
    QStringList loadNavigation(const QString &group) override;
    QString makeCode(const QString &group) override;
    QString groupFullMessage() const override;
    bool autoNumbers() const override;
    QString makeNumber(QString *message) override;
    void setupGrids() override { SetupGrid(); }
    bool loadRecord(const QString &code) override;
    Saved saveRecord() override;
    bool mayDelete(const QString &code) override;
    bool deleteStored(const QString &code, const recordsave::Snapshot &loaded) override;
    void listRowSaved(const QString &code) override;
    void listRowDeleted(const QString &code) override;
    void clearRecord() override;
    void doneNotice(const QString &text) override;
    QString partOf(const QString &key) const override;

private:
    void buildFields();
    void buildGrids();
    void fillGrid(teacherrecord::Grid g, const QVector<teacherrecord::GridRow> &rows);
    QVector<teacherrecord::GridRow> gridRows(teacherrecord::Grid g) const;
    teacherrecord::RecordData recordData() const;
};
