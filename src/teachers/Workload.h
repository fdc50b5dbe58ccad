#pragma once
#include "shared/grid/GridSave.h"
// A teacher's workload in a term and the grade-entry deadlines of sections:
// the figures of the statistics window read in a few queries for all the
// teachers of the chosen units, the sections and invigilations behind them,
// and the deadline rows with their check and save.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace workload {

struct TeacherFigures {
    QString maGV, maso, holot, ten, donvi;
    QDate ngaysinh;
    int tiet = 0;   // planned periods of the term's sections
    int coithi = 0; // exam rooms of either attempt invigilated
};

// Every teacher of the units (in the order given, each by TT) with his two
// figures for the term.
QVector<TeacherFigures> loadFigures(const QStringList &units, const QString &maHK);
// The figures of one teacher, one query each.
int DemTietGiangday(const QString &maGV, const QString &maHK);
int DemBuoiCoithi(const QString &maGV, const QString &maHK);

struct SectionRow {
    QString maLHP, tenlop, hocphan, tkb, tuanhoc;
    int sinhvien = 0;
    QVariant sotc, sotiet;
};
// The teacher's sections of the term by name.
QVector<SectionRow> teacherSections(const QString &maGV, const QString &maHK);

struct InvigilationRow {
    QString maPT, hocphan, gio;
    int lan = 1;
    QVariant ngay, thoigian;
};
// The exam rooms the teacher invigilates in the term: attempt 1 first, each by date and time.
QVector<InvigilationRow> teacherInvigilations(const QString &maGV, const QString &maHK);

struct DeadlineRow {
    QString maLHP, tenlop, hocphan, giaovien, maGV;
    // Entry flags of the coursework and exam of attempts 1 and 2 and the lock: Null, 0 or 1.
    QVariant ktraL1, thiL1, ktraL2, thiL2, lock;
    QString tungay, denngay; // dd/MM/yyyy or ""
};
// The sections of a quoted code list, by the first keyLength characters of their code, then name.
QVector<DeadlineRow> loadDeadlines(const QString &quotedSections, int keyLength);
// The first row whose dates are refused, with its warning; -1 when all pass.
int checkDeadlines(const QVector<DeadlineRow> &rows, QString *warning);
// The save of the entry deadlines grid, keyed by MaLHP: the entry flags
// NhapdiemKiemtraL1, NhapdiemThiL1, NhapdiemKiemtraL2, NhapdiemThiL2 (ticks
// that may be unset), Nhapdiemtungay and Nhapdiemdenngay (dates) and LockND;
// then every section's entry lock is set by its dates at the moment now, as
// start-up sets it (modLopHP::CapnhatLockND), and the log entry written. The
// right QL_THGVND is read again inside.
gridsave::Table deadlinesTable(const QDateTime &now, const QString &note);

} // namespace workload
