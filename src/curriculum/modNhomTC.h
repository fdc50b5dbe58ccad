#pragma once
// Elective groups of a major's frame (NhomHPTCNganh) or of a class's
// curriculum (NhomHPTCLop): per group the choice rule ("=" or ">=") and the
// credits to choose, in the curriculum's order TT.
#include "curriculum/modCTDT.h"

#include <QString>
#include <QVector>
#include <optional>

namespace modNhomTC {

struct Nhom {
    QString maNHPTC, tenNhom;
    QString dieukienchon;
    QString soTCchon; // as typed; a number when saved
};

// The groups of the frame or class, in order; groups the catalogue lacks are left out.
QVector<Nhom> LoadData(modCTDT::Loai loai, const QString &owner);
// The catalogue of groups in its order: name and code.
QVector<modCTDT::MucHocky> DanhmucNhom();

// True when a curriculum row of the frame or class names the group.
bool NhomDangdung(modCTDT::Loai loai, const QString &owner, const QString &maNHPTC);
// The names of the courses of the frame or class that name the group.
QStringList HocphanCuaNhom(modCTDT::Loai loai, const QString &owner, const QString &maNHPTC);

// Deletes one group; false (nothing deleted) when a curriculum row names it.
bool Xoa(modCTDT::Loai loai, const QString &owner, const QString &maNHPTC);

// A refused save: the message and the grid row (1-based) to make current.
struct Loi {
    QString text;
    int row = 0;
};
// Writes every row (TT = its row number) and deletes the groups that left
// the grid, in one transaction. Refused, writing nothing, when a row lacks a
// group, rule or credits, or when a group to be deleted is still named by
// curriculum rows (the message names their courses).
std::optional<Loi> Luu(modCTDT::Loai loai, const QString &owner, const QVector<Nhom> &rows);

} // namespace modNhomTC
