#pragma once
#include "shared/grid/GridOrder.h"
#include "shared/Globals.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>

// The rows of the section list, read in one query (teacher, pending count
// and timetabled periods joined in), and the writes of its buttons.
namespace modDSLHP {

struct DongLHP {
    QString maLHP, tenlop, hocphan, giaovien, maGV;
    QVariant soluong, dadangky, tkb, tuanhoc, lockDK, lockND, soTC, tongsotiet;
    int chuaCapnhat = 0;
    int sotietTKB = 0;
};

// Who is looking: a staff account sees the sections its rights rows grant
// (Ok = 1); a teacher login its own sections open for grade entry.
struct NguoiXem {
    bool staff = true;
    QString maUser;
    QString maGV;
};
NguoiXem NguoiXemHientai();

// The sections whose code begins with the node key and whose course is of
// the level ("C" or "T"; any other level lists nothing), by name.
QVector<DongLHP> DanhsachLHP(const QString &key, const QString &bacDT, const NguoiXem &who);

// The save of the sections list's registration locks (LopHP.LockDK, a tick
// that may be unset), keyed by MaLHP; no log entry.
gridsave::Table BangKhoaDK();
// The stored order (TT) of the section's students through the grid save: the
// list keeps the order it read with its rows and saves gridsave::orderRows;
// every listed student is checked and refused when moved or taken out of the
// section elsewhere since, students enrolled since keep their places and the
// listed ones are numbered around them; no log entry.
gridsave::Table BangThutu(const QString &maLHP);

} // namespace modDSLHP
