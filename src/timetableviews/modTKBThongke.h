#pragma once
#include "shared/db/Connection.h"
#include "timetable/Occupancy.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

// What the timetable statistics show, without widgets: the use of rooms over
// a range of days, how many of chosen students or teachers are busy in each
// period of each day and who they are at one day and period, and how many
// periods each course section has had week by week. Each reads the slots and
// the exam sittings of its range once (one query per table) and counts in
// memory.
namespace modTKBThongke {

// ----- the range of days of the room usage and the busy counts -----

inline constexpr int kMaxNgay = 31; // days a range may hold

enum class Loi { None, ChuaTungay, ChuaDenngay, NguocNgay, QuaDai };
// The range check: both dates given, in order, at most kMaxNgay days.
Loi KiemtraNgay(const QDate &tu, const QDate &den);
QString ThongbaoNgay(Loi loi);
// Which calendar takes the focus after a refused range: true for the end calendar.
bool LoiODenngay(Loi loi);

// ----- room usage -----

struct KhoiPhong {
    int ngay = 0;   // day of the range, from 0
    int buoi = 0;   // part of the day 0 to 2
    int hang = 0;   // first row within the part, 0 to 5
    int soHang = 1; // rows drawn, never past the part's last row
    bool tiep = false; // the block runs on past the part's last period
    QString lines[3];
    QString key;    // "MaLHP$date$period" or "MaPT$attempt"
    quint32 colour = 0;
};

struct Phong {
    QString maPH, tenphong;
    QString socho; // empty when the room has no seat count
    QVector<KhoiPhong> khoi; // in the order found: days, parts, periods
};

// The rooms of the list in the order of their names, each with its blocks over
// the range: at each first period the class slot wins over an exam sitting of
// attempt 1, which wins over attempt 2; a block starting inside an earlier one
// of the same part is not shown. Colours alternate per room from orange.
QVector<Phong> SudungPhong(db::Connection &c, const QStringList &rooms, const QDate &tu, const QDate &den);

// ----- busy counts -----

enum class Ai { SinhVien, GiaoVien };

// Who of the chosen is busy at each day and period: each person once however
// many slots or sittings make him busy (a class and an exam, two sections, two
// rooms to invigilate). A student's classes are those of his enrolments.
struct SoBan {
    QDate tu;
    int soNgay = 0;
    QVector<QStringList> ai; // [day * 18 + period - 1]: the codes, each once, in code order
    const QStringList &at(int ngay, int tiet) const { return ai.at(ngay * 18 + tiet - 1); }
};
SoBan DemBan(db::Connection &c, Ai ai, const QStringList &codes, const QDate &tu, const QDate &den);

// ----- busy list of one day and period -----

struct DongBan {
    QString code, maso, holot, ten;
    QDate ngaysinh;
    QString hocphan, phong, thoigian;
    QString lop;          // a student's home class
    QString tenlopHP, maLHP; // a class slot's section
    QString phongthi;     // an exam sitting's label
};
// One row per person and slot or sitting covering the period: class slots
// first, then the sittings of attempt 1 and 2 (a teacher's: as first, then as
// second invigilator of each attempt), each group by given name, then family name.
QVector<DongBan> DanhsachBan(db::Connection &c, Ai ai, const QStringList &codes, const QDate &ngay, int tiet);

// ----- teaching progress -----

struct Tiendo {
    QString maLHP, tenlop, hocphan, giaovien;
    int tongsotiet = 0;     // planned, 0 when none
    QVector<int> tuan;      // periods timetabled in weeks 1 to W
    int dahoc = 0;          // their sum
    int conlai() const { return tongsotiet - dahoc; }
};
// The sections of the list in the order of their names, with the periods of
// their slots in each week from the first date (week i: first + 7(i-1) and the
// six days after).
QVector<Tiendo> TiendoGiangday(db::Connection &c, const QStringList &sections, const QDate &first, int weeks);

} // namespace modTKBThongke
