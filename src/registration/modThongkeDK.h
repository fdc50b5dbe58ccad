#pragma once
// The registration statistics of home classes in a term (which section of
// each course every student is in) and the opening forecast of a term (how
// many students of the classes will need each course). Both read every
// student's record once and judge every course in memory.
#include <QString>
#include <QStringList>
#include <QVector>

namespace modThongkeDK {

// ---- registration statistics ---------------------------------------------------

// Where the sections come from: the enrolments or the registration requests.
enum class Nguon { Capnhat, Dangky };

struct CotHP {
    QString maHP, caption; // caption: the abbreviation, and " (credits)" when the classes agree on them
};
struct O {
    QString tenlop, maLHP;
    bool hoclai = false; // an enrolment that is no first-time registration
};
struct DongSV {
    QString maSV, maso, holot, ten, ngaysinh, tenlop;
    QVector<O> cells; // one per course column
    float tc = 0, tcMoi = 0;
};
struct Thongke {
    QVector<CotHP> courses;
    QVector<DongSV> rows;
};
// classes: in the order the window lists them (class name order).
Thongke ThongkeDangky(const QStringList &classes, const QString &maHK, Nguon nguon);

// ---- opening forecast ------------------------------------------------------------

struct DongDuBao {
    QString maHP, tenHP;
    int tichluy = 0, nodiem = 0, dudieukien = 0, canhoc = 0, dukien = 0;
    int tong() const { return dukien + nodiem; }
};
// Credits a student is expected to take in a term: 10, or 7 after a weak term.
inline constexpr float kKhoiluongDukien = 10, kKhoiluongYeu = 7;
// One row per course of the classes' curricula, by course name. Passed and
// owing count grades up to the term before maHK; the course rules are judged
// at maHK itself, the term being planned.
QVector<DongDuBao> DuBaoMolop(const QStringList &classes, const QString &maHK);

} // namespace modThongkeDK
