#pragma once
// Changes of a student's study status (leave, drop-out, graduation), their
// cancelling and the resume of a student on leave in another class. Each
// action writes the student row, the study history and one log entry in one
// transaction. Each action writes only while the student is stored as the
// dialog loaded him (LoadedOf), else recordsave::Stale and nothing is written.
#include "shared/RecordSave.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace statuschange {

// Tinhtrang of the student; an empty or missing value counts as 0.
int CurrentStatus(const QString &maSV);

// The history row of a status: the latest row of the student with that
// status's text; none when the student has no such row.
struct StatusRow {
    bool found = false;
    QDateTime thoigian;
    QString quyetdinh, maHKbatdau, lydo, ghithem, maHKhoctiep;
    QDate ngaybatdau, ngayketthuc, ngayhoctiep;
};
StatusRow StatusRowOf(const QString &maSV, int status);

// What the status dialog shows of the student as the actions compare it: his
// status and graduation columns and the history row of his leave or
// drop-out; empty when there is no such student.
recordsave::Snapshot LoadedOf(const QString &maSV);

// A leave (status 1) or a drop-out (status 2) as the dialog's panel gives it.
struct LeaveData {
    QString quyetdinh;
    QDate batdau;
    QString maHKbatdau;
    QDate ketthuc; // leave only
    QString lydo;
    QString ghithem;
};
// Sets the status and writes its history row: the status's own row edited
// in place when the student has that status already, else a new row.
void RecordLeave(const QString &maSV, int status, const LeaveData &d, const QString &cuaso,
                 const recordsave::Snapshot &loaded);

struct GraduationData {
    QString qd, nguoikyQD, sohieu, nguoiky, sovaoso, maHKTN;
    QDate ngaykyQD, ngayky;
};
void RecordGraduation(const QString &maSV, const GraduationData &d, const QString &cuaso, const recordsave::Snapshot &loaded);

// Back to studying: the status's rows stay, a row with the cancel text is added.
void CancelStatus(const QString &maSV, int status, const QString &cuaso, const recordsave::Snapshot &loaded);

// The class checks of a resume: "" when the class may take the student.
QString CheckResumeClass(const QString &maSV, const QString &maL);
// Completes the latest leave row and moves the student to the class under the
// class's next free code, studying again. Returns the new code.
QString Resume(const QString &maSV, const QString &maL, const QDate &hoctiep, const QString &maHKhoctiep,
               const QString &cuaso, const recordsave::Snapshot &loaded);

} // namespace statuschange
