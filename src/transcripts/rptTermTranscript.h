#pragma once
// The transcripts that list a student's course sections in one table: of a
// term, of a school year, and of the whole course term by term. One designer
// with the period as a parameter; they share the frame of the other
// transcripts and the section table with its header row and page flow.
#include "grades/StudentRecord.h"
#include "reports/Report.h"
#include "transcripts/TranscriptFrame.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace transcripts {

enum class Period { Term, Year, WholeCourse };

// Report code of a period ("BDSVHK", "BDSVNH", "BDSVQT").
QString reportCodeOf(Period period);

// One enrolment with its grade row (the section's marks table).
struct SectionLine {
    QString maLHP, tenlop, maHP, maHK, maso, name;
    QVariant thoidiem;
    bool isNew = false;
    bool graded = false;
    QVariant dhp1, dhp2, dhp, dhpChu, dhpBon, ghichu;
};

// The texts of the grade columns 11 to 18: first attempt (only when there was
// a second one; letter and 4-point derived from the grade as printed), final
// grade in its three forms, the new-registration mark and the note.
QStringList gradeTexts(const SectionLine &line);

// A term's summary figures, computed in memory from the student's record.
struct TermFigures {
    QString termAverage, cumulativeAverage, accumulatedCredits;
};
TermFigures termFigures(const grades::StudentRecord &record, const QString &maHK);
// The cumulative average that closes a school year: that of the latest term
// row of the year holding one, so a year without a summer term still has it.
QString yearCumulative(const QHash<QString, Row> &termRows, const QString &maNH);

struct TermStudent {
    QString maSV;
    bool hasRow = false;
    Row row;
    QVector<SectionLine> sections; // in term, then enrolment order
    grades::StudentRecord record;
    QHash<QString, Row> termRows; // TongketHK by term code (db::codeKey)
    Row yearRow;                  // TongketNH of the year
};

class rptTermTranscript : public report::Report {
public:
    explicit rptTermTranscript(Period period);

    // Lays out every student of the quoted code list; `period` is the term
    // code, the school-year code, or empty for the whole course.
    void SetupReport(const QString &sMaSVs, const QString &period = {});
    void ReportStart() override;

    QString mMaBC, mDSMaSV, mNgonngu, mKy;
    float mRong = 0, mChieucaoDong = 0, mChieucaoTieude = 0, mLe = 0, mTongRong = 0;
    // The top of the table's last section row (a term's summary line is not one).
    float mDongCuoi = 0;
    int mCotCuoi = 0;
    bool mShowRenluyen = false;

private:
    QVector<TermStudent> loadGroup(const QStringList &codes) const;
    float TaoBangdiem(const TermStudent &s, float top);
    void TaoTieudeBang(float top);
    float sectionTable(const TermStudent &s, float top);
    // A term's closing line of the whole-course table: its credits and the figures it has.
    QString termLine(const TermStudent &s, const QString &term) const;
    void sectionRow(const TermStudent &s, const SectionLine &line, int number, float y);
    void fullRow(float y, const QString &caption, bool bold, const QString &formatKey);
    float summary(const TermStudent &s, float top);
    float width(int entry) const;

    Period m_period;
    ParticularsCache m_lookups;
};

} // namespace transcripts
