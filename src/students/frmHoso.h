#pragma once
// The record form of one undergraduate student of a home class: personal and
// admission data with the photo, six history grids, and a toolbar to save,
// add, delete and step through the class's students.
#include "students/StudentRecordForm.h"

class QLineEdit;

class frmHoso : public StudentRecordForm {
    Q_OBJECT
public:
    explicit frmHoso(QWidget *parent = nullptr);
    ~frmHoso() override;

    const QString &MaSV = code(); // the record shown

    QLineEdit *txtDiemUt = nullptr;
    QLineEdit *txtTong = nullptr;
    bmTxCombo *cboKV = nullptr, *cboDTCS = nullptr, *cboDD = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void clearRecord() override;

private:
    void buildFields();
    void recomputePoints();
    void recomputeTotal();
};
