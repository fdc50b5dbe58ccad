#pragma once
// Attendance of course sections: one Diemdanh row per student, section, class
// date and part of the day (0 morning, 1 afternoon, 2 evening) in which the
// student missed a period, its six period flags, the number of them, whether
// the absence was excused and why. The attendance window reads a section in a
// few queries; the entry dialog rewrites one student's day in one transaction.
#include "shared/RecordSave.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>
#include <array>

namespace attendance {

inline constexpr int kParts = 3;
inline constexpr int kPeriods = 6; // periods of a part of the day

// One stored row: part of the day, absent periods, excused or not.
struct Absence {
    int buoi = 0;
    int sotietvang = 0;
    bool phep = false;
};

// "S:2K C:1P": per row in order of the part of the day, its letter (S, C, T),
// ":", the absent periods and P (excused) or K; "" for none.
QString dayText(QVector<Absence> rows);

// Ticked periods of a student in the section, excused and not excused.
struct Totals {
    int phep = 0, khong = 0;
};

struct StudentLine {
    QString maSV, maso, holot, ten, ngaysinh;
    persons::Identity person; // who the row is, as loaded
    QHash<QDate, QString> texts; // attendance text by class date
    Totals totals;
};

struct SectionSheet {
    QVector<QDate> dates; // class dates shown, ascending
    QVector<StudentLine> students;
};

// The students of the section in enrolment order (whatever their status), the
// class dates of the week from its first day (all of them for an invalid
// date), each student's text per date and totals over the week (or over every
// stored row of the section).
SectionSheet loadSection(const QString &maLHP, const QDate &weekStart);
// One cell and one row's totals again, after the entry dialog.
QString cellText(const QString &maSV, const QString &maLHP, const QDate &ngay);
Totals totals(const QString &maSV, const QString &maLHP, const QDate &weekStart);

// One student's day in the entry dialog.
struct DayEntry {
    struct Part {
        std::array<bool, kPeriods> enabled{}; // the section has a slot in that period
        std::array<bool, kPeriods> ticked{};
        bool phep = true;
        QString lydo;
        bool stored = false;
        bool timetabled() const;
        int ticks() const;
    };
    std::array<Part, kParts> parts;
    bool stored() const;
};

// The slots of the section on the date enable their periods (a slot running
// past the end of a part enables periods of the next one; periods beyond the
// day's last are ignored); the stored rows tick their periods.
DayEntry loadDay(const QString &maSV, const QString &maLHP, const QDate &ngay);
// The first part (0..2) with timetabled periods, a tick, "excused" and no
// reason after trimming; -1 when every part may be saved.
int failingPart(const DayEntry &d);
// Rewrites the student's day: every part's row goes, and a part with
// timetabled periods and a tick gets a row again. One transaction; throws
// db::DbError (and writes nothing) on failure or when a part fails the check.
// The student's stored rows of the day and the section's slots of the day,
// as the save compares them.
recordsave::Snapshot storedDay(const QString &maSV, const QString &maLHP, const QDate &ngay);
// Both write under the section's lock and only while the student is in the
// section, his code is his as the dialog showed him (who: else
// recordsave::Stale naming the column "masv") and the day's rows and slots
// are stored as loaded (storedDay at the load), else recordsave::Stale
// (Deleted: no longer in the section) and nothing is written.
void saveDay(const persons::Identity &who, const QString &maLHP, const QDate &ngay, const DayEntry &d,
             const recordsave::Snapshot &loaded);
// Removes the student's rows of the day (all parts) in one transaction.
void deleteDay(const persons::Identity &who, const QString &maLHP, const QDate &ngay, const recordsave::Snapshot &loaded);
// A stale of saveDay or deleteDay because the code is another student's now.
bool anotherStudent(const recordsave::Stale &stale);

} // namespace attendance
