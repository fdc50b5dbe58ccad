#pragma once
// What the information window sums up for one student, each part read in a
// few queries: the courses of the class curriculum with the student's
// results, tuition per term, term summaries, and awards, discipline and
// conduct per term.
#include <QString>
#include <QVector>

namespace studentsummary {

struct CourseRow {
    QString maHP, hocphan, nhom;
    double sotinchi = 0;
    bool dieukien = false;
    QString grade;  // "M", "" or the grade on the chosen scale as "0.0"
    QString letter; // "M", "" or the letter
    bool passed = true;
};
// scale: "" the 10-point scale, "Bon" the 4-point one.
QVector<CourseRow> LoadKetqua(const QString &maSV, const QString &scale);

struct FeeRow {
    QString maHK;
    qint64 hocphi = 0, miengiam = 0, phainop = 0, danop = 0, conthieu = 0, conthieuDen = 0;
};
// Terms with enrolments up to the current term.
QVector<FeeRow> LoadHocphi(const QString &maSV, const QString &currentTerm);

struct TermRow {
    QString maHK;
    float tinchi = 0, tinchiMoi = 0;
    QString dtb, dtbtl, sotinchiTL, kqXetHV, ghichu;
    QString khenthuong, kyluat, diemRL, diemRLTL;
};
// The student's term summaries up to the current term.
QVector<TermRow> LoadTongket(const QString &maSV, const QString &currentTerm, const QString &scale);

// A letter passes when it ranks at or above the pass letter on the scale
// A+ .. F; an exemption ("M") passes; no result is not marked.
bool LetterPasses(const QString &letter, const QString &passLetter);

} // namespace studentsummary
