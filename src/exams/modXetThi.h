#pragma once
#include "shared/db/PersonIdentity.h"
#include "shared/grid/GridSave.h"
// Exam eligibility of the enrolments of a course section: attempt 1 needs
// nothing owed and at most 20 percent of the section's periods missed;
// attempt 2 needs attempt 1 and an attempt-1 course grade below the pass mark.
// Everything a section's review shows is read in a few queries, whatever the
// number of students.
#include "shared/Globals.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace exams {

inline constexpr int kGioihanNghi = 20; // percent of the section's periods

// Whole percent of missed periods, halves to even; none for no count or no total.
std::optional<int> tileNghi(int tietNghi, int tongSotiet);

// The attempt-1 review of one row from what the window shows: the periods
// typed or loaded (capped at the section's total, whole part), their rate,
// and the verdict. An empty count leaves the rate empty.
struct XetL1 {
    QString tietNghi; // as it is to be shown
    QString tile;     // the rate as shown; unchanged (keepRate) when the section has no total
    bool keepRate = false;
    bool duocThi = false;
};
XetL1 XetThiL1(const QString &tietNghiText, double hocphiConlai, const QString &tileShown, int tongSotiet);
// Attempt 2: eligible at attempt 1 and the attempt-1 grade (empty = 0) below the pass mark.
bool XetThiL2(bool duocThiL1, const QString &dhp1Text, float diemDat);

// A mark column of the review grid: the column of KetquaLopHP1/2 it shows.
struct MarkColumn {
    QString key, caption;
};

// What a section's review reads once.
struct SectionFacts {
    QString maLHP, maHP;
    float diemDat = 0;
    int kind = 0;          // formula kind (MaKND)
    QString formula;       // MaCT1 or MaCT2 by the kind
    int tongSotiet = 0;
    QVector<MarkColumn> marks;
};
SectionFacts sectionFacts(db::Connection &c, const QString &maLHP);

struct ReviewRow {
    QString maSV, maso, holot, ten;
    QDate ngaysinh;
    persons::Identity person; // who the student is, as read
    qint64 hocphiConlai = 0;
    int tietNghi = 0;                 // by the chosen source
    std::optional<bool> thiL1, thiL2; // Null after a cleared review
    QString ct1, dhp1;                // as stored, "" for Null
    QString ghichu;
    QHash<QString, QString> marks;    // by mark-column key
};
// The section's enrolments by order, given name and family names, with the
// hand-entered counts (handEntered) or the unexcused periods of attendance.
QVector<ReviewRow> loadReview(db::Connection &c, const SectionFacts &f, bool handEntered);

// The save of the review grid of a section, keyed by MaSV: ThiL1 and ThiL2
// (ticks that may be unset), GhichuXetThi and, when the counts are entered
// by hand, Sotietnghi (0 or none as Null). An attempt saved as not eligible
// also leaves its exam room; the log entry goes with the rows.
gridsave::Table reviewTable(const QString &maLHP, bool handEntered, const QString &logWindow, const QString &logAction,
                            const QString &logNote);
// The grid's Delete of the review (the rows shown, as loaded with
// reviewTable's fields): clears each row's counts, verdicts and note (rooms
// stay), refusing rows changed elsewhere since the load; the eligibility
// right is checked where it writes. It writes no log entry.
gridsave::Table reviewDeleteTable(const QString &maLHP, bool handEntered);

// The review of every enrolment of several sections (a whole course) from
// the attendance rows, as the review buttons of both attempts would give it.
struct Verdict {
    QString maSV, maLHP;
    int tietNghi = 0;            // after the cap
    std::optional<int> tile;
    bool thiL1 = false, thiL2 = false;
};
QVector<Verdict> reviewSections(db::Connection &c, const QStringList &sections);

} // namespace exams
