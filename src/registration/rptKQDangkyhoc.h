#pragma once
// The registration result of a term: one page per student with the heading,
// the title, the term, the student's identity, the sections the student is
// enrolled in (section, course, teacher, credits, timetable, weeks, tuition
// due) with their total, and the signatures. A list longer than the page
// goes on to the next page under its header row again; a table wider than
// the paper is narrowed to the print width.
#include "reports/Report.h"

#include <QString>
#include <QVariant>
#include <QVector>

class rptKQDangkyhoc : public report::Report {
public:
    // sMaSVs: a quoted list of student codes; maHK: the term.
    void SetupReport(const QString &sMaSVs, const QString &maHK);
    void ReportStart() override;

    // Print width and height, row and header heights (twips).
    float mRong = 0, mCao = 0, mChieucaoDong = 300, mChieucaoTieude = 600;
    // The ten column widths after narrowing to the print width.
    QVector<float> mDorong;
    // Pages the report takes (a student takes one or more).
    int mSotrang = 0;

    struct Dong {
        QString maLHP, tenlop, hocphan, giaovien, tkb, tuanhoc;
        QVariant soTC, hocphi;
    };
    struct SinhvienKQ {
        QString maSV, hoten, maso, ngaysinh, lop;
        QVector<Dong> rows;
    };

private:
    // Lays out one student from the top of a page; returns the top of the next free page.
    float VeKetquaSV(const SinhvienKQ &s, const QString &maHK, float origin);
    float headerRow(float y);
};
