#pragma once
// The curricula: the frame of a major (CTDT) and the curriculum of a home
// class (CTDTLop), one row per course of a part ("000" the common part, else
// a specialisation). The two tables share their columns; what differs between
// the frame and a class is held by one Bang, so every routine serves both.
// Every write is one transaction with its activity-log entry inside.
#include "shared/RecordSave.h"
#include "shared/grid/GridSave.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

namespace modCTDT {

enum class Loai { Khung, Lop };

struct Bang {
    QString table;      // CTDT / CTDTLop
    QString owner;      // MaNG / MaL
    QString groups;     // NhomHPTCNganh / NhomHPTCLop
    QString rightAdd, rightEdit, rightDel;
    QString cuaso;      // the window's name in the activity log
    int keyLength;      // a major's code has 4 characters, a class's 8
};
const Bang &bang(Loai loai);

inline const QString kMaCNChung = QStringLiteral("000");

// The major of a class: level letter and characters 4 to 6 of its code.
QString NganhLop(const QString &maL);
// The two-digit year from which a class's terms count: characters 2 and 3 of
// a college class's code; for a master's class the first year of its cohort.
int NamKhoaLop(const QString &maL);
// A term code moved by a number of years: the year digits plus delta, then the
// term digit. Null stays Null; a code that does not begin with a two-digit
// number, or would leave the two-digit years, stays as it is.
QVariant DoiHocky(const QVariant &maHK, int delta);

// Frame terms: "2 (Năm 2)" for 112.
QString TenHockyCTDT(const QString &code);
// Term list of a major's frame: a line per year of study ("Năm thứ 1", code
// "10") followed by its terms ("- Học kỳ 1", code "101"). Empty when the
// major's number of terms is not a number.
struct MucHocky {
    QString text, code;
};
QVector<MucHocky> DSHockyCTDT(const QString &maNG);
// The text of a row's term code: frame terms as TenHockyCTDT, class terms "1 (15-16)".
QString TenHocky(Loai loai, const QString &code);

// One row of an editor grid: texts as shown, codes as held, numbers as the cells read them.
struct Dong {
    QString tenHP, maHP;
    QString tenHK, maHK;
    double sotinchi = 0;
    bool coSotinchi = false;
    double dieukien = 0, khongtinhdiem = 0;
    QString tenNhom, maNHPTC;
    double lt = 0, th = 0;
    bool coLT = false, coTH = false;
    QString id; // the stored order
};

// One part of a frame or class, ordered by term, then by the stored order;
// rows whose course the catalogue lacks are left out.
QVector<Dong> LoadPart(Loai loai, const QString &owner, const QString &part);

// A refused save: the message, the grid (0 common, 1 specialisation) and its
// row (1-based; 0 = the specialisation list).
struct Loi {
    QString text;
    int grid = 0;
    int row = 0;
};
// The checks before a save, in the editor's order. specChosen: a
// specialisation is chosen in the list.
std::optional<Loi> Kiemtra(const QVector<Dong> &chung, const QVector<Dong> &chuyennganh, bool specChosen);

// The save of one part's grid, keyed by the course a row was loaded with:
// MaHP (a row may take another course), MaHK, Sotinchi, Dieukien,
// Khongtinhdiem, MaNHPTC, SotinchiLT, SotinchiTH and ID (the order). Empty
// numbers are stored as 0. An added row is inserted; rows another workstation
// added are never deleted. Constraint texts and Hocky are kept. With the log
// entry.
gridsave::Table BangPhan(Loai loai, const QString &owner, const QString &part, const QString &action, const QString &note);
// The Delete of one part's row the grid loaded (BangPhan's fields, as
// loaded): refused when changed or deleted elsewhere since, else deleted with
// the log entry; the delete right is read where it writes.
gridsave::Table XoaPhan(Loai loai, const QString &owner, const QString &part, const QString &action, const QString &note);
// True when the row is stored.
bool CoDong(Loai loai, const QString &owner, const QString &maHP, const QString &part);

// The class becomes its major's frame: every frame row, every part, terms
// moved to the class's years; class rows the frame lacks deleted; the class's
// elective groups replaced by the major's. Under the class's lock; refused
// (DbError, nothing written) when the class's curriculum is no longer as
// shown (changed elsewhere since).
void ApKhungCTDT(const QString &maL, const QStringList &shown);
// A curriculum as a window shows it (every row of the curriculum and of its
// elective groups): what a copy or an apply compares before writing over it.
QStringList ChupCTDT(Loai loai, const QString &owner);
struct CopyShown {
    QStringList source, target;
};
// Copies a class curriculum onto another class: the common part and, when both
// belong to the same major, each of its specialisations; terms moved by the
// difference of the course years; the target's elective groups replaced by
// the source's. One transaction under both classes' lock (the one their
// curriculum saves take). Refused (DbError, nothing copied) when both are the
// same class, unless the account may add or edit class curricula, and when
// the source or the target is no longer as shown (changed elsewhere since).
void SaochepCTDTLop(const QString &source, const QString &target, const CopyShown &shown);
// Copies a frame's common part and elective groups onto another major. Groups
// of the target that the source lacks go, unless a target row still names them.
// Under both majors' lock; refused (DbError) unless the account may add or
// edit frames, and when the source or the target is no longer as shown.
void SaochepCTDT(const QString &source, const QString &target, const CopyShown &shown);

// The curriculum's courses other than the one given, by name (the lists of
// the constraint editor): name and code.
QVector<MucHocky> HocphanKhac(Loai loai, const QString &owner, const QString &maHP);

// The three constraint texts of a row; nothing when the row is missing.
std::optional<QVector<QVariant>> DocRangbuoc(Loai loai, const QString &owner, const QString &part, const QString &maHP);
// The three texts as the save compares them; empty when the row is missing.
recordsave::Snapshot RangbuocStored(Loai loai, const QString &owner, const QString &part, const QString &maHP);
// Writes the three texts (Null when empty) in one update while the row holds
// what RangbuocStored gave at the load (`loaded`), else recordsave::Stale.
void GhiRangbuoc(Loai loai, const QString &owner, const QString &part, const QString &maHP, const recordsave::Snapshot &loaded,
                 const QVector<QVariant> &texts);

} // namespace modCTDT
