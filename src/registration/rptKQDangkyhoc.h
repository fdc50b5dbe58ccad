#pragma once
// The registration result of a term: one page per student with the heading,
// the title, the term, the student's identity, the sections the student is
// enrolled in (section, course, teacher, credits, timetable, weeks, tuition
// due) with their total, and the signatures. The students lie one under the
// other in one detail strip, each starting a page; the layout repeats the
// header row over a list longer than the page and fits the table to it.
#include "reports/Report.h"

#include <QString>
#include <QVariant>
#include <QVector>

class rptKQDangkyhoc : public report::Report {
public:
    // sMaSVs: a quoted list of student codes; maHK: the term.
    void SetupReport(const QString &sMaSVs, const QString &maHK);
    void ReportStart() override;

    // Print width, row and header heights (twips).
    float mRong = 0, mChieucaoDong = 300, mChieucaoTieude = 600;
    // The ten column widths as seeded.
    QVector<float> mDorong;

    struct Dong {
        QString maLHP, tenlop, hocphan, giaovien, tkb, tuanhoc;
        QVariant soTC, hocphi;
    };
    struct SinhvienKQ {
        QString maSV, hoten, maso, ngaysinh, lop;
        QVector<Dong> rows;
    };

private:
    // Lays out one student from origin; returns where the next one starts.
    float VeKetquaSV(const SinhvienKQ &s, const QString &maHK, float origin);
    float headerRow(float y);
};
