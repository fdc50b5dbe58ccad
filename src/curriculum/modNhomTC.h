#pragma once
// Elective groups of a major's frame (NhomHPTCNganh) or of a class's
// curriculum (NhomHPTCLop): per group the choice rule ("=" or ">=") and the
// credits to choose, in the curriculum's order TT.
#include "curriculum/modCTDT.h"
#include "shared/grid/GridSave.h"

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

// The Delete of groups the grid loaded (gridsave::erase): each is compared
// with its stored row as BangNhom reads it, under the owner's lock that a
// save of its curriculum takes too; a group a curriculum row names is
// refused ("Nhóm đang được sử dụng.") and nothing is deleted.
gridsave::Table Xoa(modCTDT::Loai loai, const QString &owner);

// A refused save: the message and the grid row (1-based) to make current.
struct Loi {
    QString text;
    int row = 0;
};
// The first row that lacks a group, a rule or credits (1-based), none when all have them.
std::optional<Loi> Kiemtra(const QVector<Nhom> &rows);
// The save of the groups grid of the frame or class, keyed by the group's
// code as loaded: MaNHPTC (a row may take another group), Dieukienchon,
// SoTCchon; a saved row also takes its grid row number as TT. A group a row leaves
// while curriculum rows still name it is refused (the message names their
// courses); groups another workstation added are never deleted.
gridsave::Table BangNhom(modCTDT::Loai loai, const QString &owner);

// A grid row's group: its code now and the code it was loaded with ("" for
// an added row), and its fields as loaded.
struct DongLuoi {
    int row = 0;
    QString code, loadedCode;
    QStringList loaded;
};
// A group chosen on several rows of the grid is stored once, with the lowest
// such row's rule, credits and position: the changed rows of a save (those of
// BangNhom) are brought to that. The lowest row updates the group's stored row
// when the grid loaded one; the rows above it are not written. A loaded row
// moved onto a group another row holds is refused, naming the rows.
std::optional<Loi> GopNhomLap(QVector<gridsave::Row> &rows, const QVector<DongLuoi> &grid);

} // namespace modNhomTC
