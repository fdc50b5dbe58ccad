#pragma once
// The master's transcripts: graduation, study record and cumulative. They are
// the transcript frame with the master's level (term column, thesis course
// left out, report codes ending in "THS"); the graduation transcript adds the
// averages, the thesis and its latest defence with the committee.
#include "theses/modLuanvan.h"
#include "transcripts/rptTranscript.h"

#include <QHash>

class rptThSTranscript : public transcripts::rptTranscript {
public:
    explicit rptThSTranscript(transcripts::Kind kind) : rptTranscript(kind, transcripts::Level::Master) {}

    // The course table's heading row at y, once per column block.
    void VeTieudeBang(float y) { TaoTieudeBang(y); }
    // The last shown table column (13 down to 5); 0 when none is shown.
    int GetCotCuoi() const;
    // 1 when columns first..last (last -1: first alone, and last becomes first)
    // hold the last shown column.
    int KiemtraCotCuoi(int first, int &last) const;
};

class rptBDSinhvienTNThS : public rptThSTranscript {
public:
    rptBDSinhvienTNThS() : rptThSTranscript(transcripts::Kind::Graduation) {}

protected:
    void loadMore(const QVector<transcripts::StudentData> &students) override;
    float closingLines(const transcripts::StudentData &s, float y, float credits) override;

private:
    QHash<QString, modLuanvan::Dotbaove> m_defences; // latest attempt by upper-case student code
    QHash<QString, QString> m_members;               // member names by upper-case teacher code
};

class rptBDSinhvienHTThS : public rptThSTranscript {
public:
    rptBDSinhvienHTThS() : rptThSTranscript(transcripts::Kind::StudyRecord) {}
};

class rptBDSinhvienTLThS : public rptThSTranscript {
public:
    rptBDSinhvienTLThS() : rptThSTranscript(transcripts::Kind::Cumulative) {}
};

namespace postgraduate {
// The thesis grade as the graduation transcript prints it: "M" for an
// exemption, "" without a result or grade, else the grade as "0.0".
QString diemLuanvan(const QVector<transcripts::CourseLine> &results);
} // namespace postgraduate
