#pragma once
// The record form of one master's student of a home class: personal data,
// the workplace and the first degree, the photo, six history grids, and a
// toolbar to save, add, delete and step through the class's students. The
// student record family with the master's fields.
#include "students/StudentRecordForm.h"

class frmHosoThS : public StudentRecordForm {
    Q_OBJECT
public:
    explicit frmHosoThS(QWidget *parent = nullptr);
    ~frmHosoThS() override;

    const QString &MaSV = code(); // the record shown

    // The fields of a master's record: the boxes' columns in control order,
    // the look-ups, and the message for a number another student holds.
    static const studentrecord::FieldSet &Fields();

private:
    void buildFields();
};
