#pragma once
// Thesis data of master's students: the topic, its decision and the
// supervisor (kept in the student's own row), the defence committees
// (Hoidong) and the defences (Baove) of each attempt, and a student's latest
// attempt. The thesis windows and reports read and write through here; each
// write is one transaction with its activity-log entry.
#include "shared/db/PersonIdentity.h"
#include "shared/grid/GridSave.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

namespace modLuanvan {

// A thesis defence attempt: 1 to 3 from the committee window, 0 for none.
// A type of its own so it is never mixed up with an exam attempt.
class Lanthu {
public:
    constexpr Lanthu() = default;
    constexpr explicit Lanthu(int n) : m_n(n) {}
    constexpr int number() const { return m_n; }
    constexpr bool valid() const { return m_n >= 1 && m_n <= 3; }
    friend constexpr bool operator==(Lanthu, Lanthu) = default;

private:
    int m_n = 0;
};

// The activity-log entry written with a save.
struct LogEntry {
    QString cuaso, congviec, ghichu;
};

// A date typed in a grid cell (dd/MM/yyyy and the other forms the grid
// takes): an empty or blank text is no date; false when the text names none.
bool DocNgay(const QString &text, QDate &date);
// A stored date as the grids and reports show it (dd/MM/yyyy); "" for none.
QString NgayText(const QDate &date);
// The warning for a date a save refuses, naming the student.
QString NgayKhongHopLe(const QString &hoten, const QString &maso);

// A student with the thesis columns of the student row.
struct Detai {
    QString maSV, maso, holot, ten, maL;
    QDate ngaysinh;
    persons::Identity person; // who the student is, as read
    QString qdDetai;
    QDate ngayQDDetai;
    QString tenDetai, tenDetaiEN;
    QString maGVHD;  // the supervisor's teacher code
    QString tenGVHD; // the supervisor's Hoten; "" when no teacher has the code
    QString ghichu;  // GhichuDetai
};

// The students of a class whose status is among the given ones, in class order.
QVector<Detai> DetaiLop(const QString &maL, const QList<int> &statuses);
// The chosen students that have a student and a class row, by class name and
// then class order (the order the decisions print in).
QVector<Detai> DetaiSinhvien(const QStringList &maSVs);
// The save of the topics grid: its fields are the six thesis columns of the
// student row (QDDetai, NgayQDDetai, TenDetai, TenDetaiEN, MaGVHD,
// GhichuDetai; texts trimmed, empty as Null), keyed by MaSV. A supervisor
// chosen must still be a teacher, the one offered (teachers: as the window's
// list offered them); the log entry goes with the rows.
gridsave::Table BangDetai(const LogEntry &log, const persons::Loaded &teachers);

// A committee role of ChuctrachHD.
struct Chuctrach {
    QString ma, ten, tenEN;
    int tt = 0;
};
// Every role, in display order.
QVector<Chuctrach> DanhsachChuctrach();
// The roles in which some student of the class has a member, in any attempt.
QStringList ChuctrachDaDung(const QString &maL);

// The defence of one attempt.
struct Baove {
    QString qdHoidong;
    QDate ngayQDHoidong, ngaybaove;
    QString giobaove, diadiembaove, ghichu;
};

struct Thanhvien {
    QString maGV;
    QString hoten; // Giaovien.Hoten; "" when no teacher has the code
};

// A student admitted to the defence with the committee and defence of one attempt.
struct HoidongSV {
    Detai sv;
    QMap<QString, Thanhvien> thanhvien; // by role code
    std::optional<Baove> baove;
};

// The admitted students (BaoveLV = 1) of a class with a shown status, in
// class order, with the committee and defence of the attempt.
QVector<HoidongSV> HoidongLop(const QString &maL, Lanthu lan, const QList<int> &statuses);
// The field of a committee role in the committees grid.
QString TruongThanhvien(const QString &maCTHD);
// The defence fields, in the grid's order: Baove's QDHoidong, NgayQDHoidong,
// Ngaybaove, Giobaove, Diadiembaove and Ghichu.
const QStringList &TruongBaove();
// The save of the committees grid for the attempt, keyed by MaSV: a role's
// field (TruongThanhvien) is its member's teacher code (a member row per
// role with a code), then the defence fields (a defence row only while one
// of them is filled). Other attempts are left alone; a member chosen must
// still be a teacher, the one offered (as BangDetai); the log entry goes with
// the rows.
gridsave::Table BangHoidong(Lanthu lan, const QStringList &roles, const LogEntry &log, const persons::Loaded &teachers);

// A member of a committee with the role's names and order.
struct ThanhvienHD {
    QString maCTHD, maGV;
    QString chuctrach, chuctrachEN;
    int tt = 0;
    QString coquancongtac; // the teacher's workplace
    qint64 thulao = 0;     // the role's fee in whole dong (Null counts 0)
};

// A student's latest defence attempt: the highest Lanthu of Baove.
struct Dotbaove {
    Lanthu lan;
    Baove baove;
    QVector<ThanhvienHD> thanhvien; // in role order
};
// The latest attempt of each listed student that has a defence row, keyed
// by the student code in upper case (two queries whatever the count).
QHash<QString, Dotbaove> DotbaoveCuoi(const QStringList &maSVs);
// The latest attempt of one student; attempt 0 when there is none.
Lanthu LanCuoi(const QString &maSV);

} // namespace modLuanvan
