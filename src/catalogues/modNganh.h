#pragma once
#include "catalogues/Common.h"

// Majors and specializations (table Nganhhoc) as the major dialog adds and
// edits them. A major's code is its level letter and three digits, counted
// per letter; the digits are characters 4 to 6 of its classes' codes.
namespace catalogues::nganh {

struct Major {
    QString maNG;
    QString manganh;     // the institution's code
    QString tennganh;    // interface name
    QString tenFull;     // Dacdiem and DacdiemEN as "Vietnamese/ English"
    QString thuocnganh;  // Thuocnganh and ThuocnganhEN the same way
    bool chuyennganh = false;
    QString bacDT;        // the level's text
    QString bacDTViettat; // the level's key: DH, CD, THS
    QString bacDTHienthi;
    int soHK = 0;         // 2 to 12; 0 when none is chosen
    recordsave::Snapshot stored; // the columns the save writes, as loaded
};
// The stored major; empty code when there is none.
Major Load(const QString &maNG);

// The levels offered under a tree key's first letter: key and text.
QVector<QPair<QString, QString>> Levels(const QString &letter);

// The next code of the letter after the highest one; "" past 999.
QString TaoMaNG(const QString &letter);
// The last term a curriculum of a course starting in the intake may use with n terms.
QString TaoMaHKCuoi(const QString &maKH, int n);
// The warning when the major's frame or one of its classes' curricula uses a
// term beyond n terms; "" when they all fit.
QString KiemtraSoHK(const QString &maNG, int n);

Fault Check(const Major &m, bool adding);
// Writes the major (its code made now when adding) with the log entry in one
// transaction; returns the code. An existing major is written only while it
// is stored as loaded (m.stored), else recordsave::Stale.
QString Save(const Major &m, bool adding, const QString &letter);

} // namespace catalogues::nganh
