#pragma once
// The curriculum rules a registration must meet (prerequisite, taken-before,
// parallel courses and the quota of an elective group), answered on a
// student's record read once by the grade engine's loader: courses of the
// student's curriculum with their constraint texts, graded sections, recognised
// results and registration requests. A rule that fails answers its message,
// which the caller shows; nothing here writes or asks.
#include "grades/StudentRecord.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace modCTDT {

// The parts of a record the checks read.
inline constexpr unsigned kPhanKiemtra =
    grades::Curriculum | grades::Enrolments | grades::Results | grades::Registrations;

// What the checks read besides the records: course names and the elective
// groups of the students' home classes, read once for any number of students.
struct DuLieuKiemtra {
    struct Quota {
        float soTCchon = 0;
        QString dieukien;
    };
    QHash<QString, QString> tenHP;      // upper MaHP -> course name
    QHash<QString, QString> nhomHP;     // upper MaL|MaHP -> elective group of the class's first row
    QHash<QString, Quota> quota;        // upper MaL|MaNHPTC -> quota

    static DuLieuKiemtra load(const QStringList &classes);
    QString tenHocphan(const QString &maHP) const;
};

// ---- registration rows (pending and moved alike; the section's term counts) --
bool DaDangkyLHP(const grades::StudentRecord &s, const QString &maLHP);
bool DaDangkyHPDenHK(const grades::StudentRecord &s, const QString &maHP, const QString &maHK);
bool DaDangkyHPTrongHK(const grades::StudentRecord &s, const QString &maHP, const QString &maHK);
bool HPThuocCTDT(const grades::StudentRecord &s, const QString &maHP);

// ---- the three constraints: "" when met, else the heading and the failing
// group's courses. maHK is the term in which the course is to be taken;
// grades count up to the term before it.
QString KiemtraTienquyet(const grades::StudentRecord &s, const DuLieuKiemtra &d, const QString &maHP, const QString &maHK);
QString KiemtraHoctruoc(const grades::StudentRecord &s, const DuLieuKiemtra &d, const QString &maHP, const QString &maHK);
QString KiemtraSonghanh(const grades::StudentRecord &s, const DuLieuKiemtra &d, const QString &maHP, const QString &maHK);
bool KiemtraDieukienHP(const grades::StudentRecord &s, const DuLieuKiemtra &d, const QString &maHP, const QString &maHK);

// ---- elective groups ----------------------------------------------------------
// The course may still be chosen (true also outside any group).
bool KiemtraNhomTuchon(const grades::StudentRecord &s, const DuLieuKiemtra &d, const QString &maHP, const QString &maHK);
// The passed credits of the group up to maHK reach its quota, under "=" as
// under ">=" (credits beyond an exact quota do not reopen the group). A group
// without its quota row, or with another condition, is never full.
bool DaDuNhomTuchon(const grades::StudentRecord &s, const DuLieuKiemtra &d, const QString &maNHPTC, const QString &maHK);

// Cancelling the registration of a section (course maHP, term maHK) is refused
// when another registration of that term needs it as the only course that
// meets one of its parallel groups. "" or the names of those courses, one per
// line after a line break.
QString KiemtraHuySonghanh(const grades::StudentRecord &s, const DuLieuKiemtra &d, const QString &maLHP,
                           const QString &maHP, const QString &maHK);

// ---- the same for many courses of many records, by number ---------------------
// The checks of the records read together, asked course after course: each
// constraint text is read once per curriculum row, each course's grade and
// requests once per record, and nothing is hashed per course asked. Answers
// as KiemtraDieukienHP, DaDuNhomTuchon and KiemtraNhomTuchon do.
class KiemtraTheoSo {
public:
    explicit KiemtraTheoSo(const DuLieuKiemtra &d) : m_d(d) {}
    // The record asked about next, and the term in which the courses are to be taken.
    void chon(const grades::StudentRecord &s, const QString &maHK);
    // The constraints of the record's course (an index in its courses, -1 outside them) hold.
    bool dieukien(int course);
    // The passed credits of the elective group reach its quota.
    bool nhomDaDu(const QString &maNHPTC);

private:
    struct Rules {
        QVector<QVector<int>> groups[3]; // course numbers; -1 for a code no record names
    };
    const Rules &rulesOf(const grades::CurriculumRow &row);
    bool ok(int kind, int code);

    const DuLieuKiemtra &m_d;
    const grades::StudentRecord *m_s = nullptr;
    QString m_maHK, m_bound;
    float m_pass = 0;
    QHash<const grades::CurriculumRow *, Rules> m_rules;
    // Per course number for the record: 0 not yet known, else 1 + the bits below.
    QVector<quint8> m_state;
    QVector<int> m_touched;
    QVector<QPair<QString, bool>> m_groups; // the record's groups asked so far
};

// ---- the same, read from the database for one student ------------------------
bool LHPDaCoDangky(const QString &maLHP);
QString KiemtraTienquyet(const QString &maSV, const QString &maHP, const QString &maHK);
QString KiemtraHoctruoc(const QString &maSV, const QString &maHP, const QString &maHK);
QString KiemtraSonghanh(const QString &maSV, const QString &maHP, const QString &maHK);
bool KiemtraDieukienHP(const QString &maSV, const QString &maHP, const QString &maHK);
bool KiemtraNhomTuchon(const QString &maSV, const QString &maHP, const QString &maHK);

} // namespace modCTDT
