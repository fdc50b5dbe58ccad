#pragma once
// What the registration windows save besides requests: a student's
// recognised results (exemptions and transferred grades), the credit limits
// of students for a term, and the students' specialisations. Each save is
// checked before anything is written and written in one transaction.
#include "shared/grid/GridSave.h"

#include <QString>
#include <QVector>
#include <optional>

namespace modMienchuyen {

inline const QString kMienhoc = QStringLiteral("Miễn học");
inline const QString kChuyendiem = QStringLiteral("Chuyển điểm");
// The name of a result kind ("" for any but 1 and 2).
QString TenLoai(int loai);

// One course of the exemptions window as it stands.
struct Dong {
    QString maHP;
    QString diemTL;     // a section grade shown (kind 0)
    int loai = 0;       // 0 none, 1 exemption, 2 transfer
    QString diemChuyen; // the transferred grade as typed
    QString maHK;       // the term from which it counts
    QString ghichu;
    int loaiCu = -1;    // the kind stored at load, -1 when the course had no result row
};

struct Loi {
    QString text;
    int row = 0; // 1-based
};
// The first row that cannot be saved, with its message.
std::optional<Loi> Kiemtra(const QVector<Dong> &rows);
// The save of a student's recognised results, one row per course keyed by
// MaHP: Loai ("1", "2" or "" for none), DiemChuyen (the transferred grade on
// the 10-point scale, one decimal), MaHK, Ghichu, compared with DiemTL (the
// section grade of a course without a recognised result). A row given a kind
// is written whole; a row whose kind was removed gets its section result
// back; with the log entry.
gridsave::Table BangKetqua(const QString &maSV, const QString &logWindow, const QString &logAction, const QString &note);

} // namespace modMienchuyen

namespace modKhoiluong {

// Default loads: the standard minimum and the weak minimum (14 and 10, or 18
// and 14 with the institution's higher loads).
struct Chuan {
    int chuan = 14, yeu = 10;
};
Chuan GetKLDKChuan();

inline const QString kBinhthuong = QStringLiteral("Bình thường");
inline const QString kYeu = QStringLiteral("Yếu");
// The default limits of a standing text: normal 14-99, weak 10-14, else 0-0.
void MacdinhKLDK(const QString &xeploai, int &min, int &max);

struct Dong {
    QString maSV;
    double min = 0, max = 0, dangky = 0;
    QString ghichu;
};
// The first row out of range: credits enrolled outside the limits, or a
// maximum below the minimum.
std::optional<modMienchuyen::Loi> Kiemtra(const QVector<Dong> &rows);
// The save of the term's limits and notes (TongketHK SotinchiMin,
// SotinchiMax, GhichuKLDK), keyed by MaSV; a student without the term's
// summary row gets it.
gridsave::Table BangKhoiluong(const QString &maHK);

} // namespace modKhoiluong

namespace modChuyennganh {

// The save of the students' specialisation (Sinhvien.MaCNG), keyed by MaSV,
// with the log entry.
gridsave::Table BangChuyennganh(const QString &logWindow, const QString &logAction, const QString &note);

} // namespace modChuyennganh
