#pragma once
// The per-student transcripts that list a student's courses in side-by-side
// blocks: cumulative, graduation, study record and the certificate of study
// results. One designer with the variant as a parameter: they share the
// frame (settings, members, a page per student, notes) and the course blocks, and
// differ in their information area, course filter and closing lines. The
// level is a second parameter: master's transcripts print each course's term
// instead of the study year, never list the thesis course and have report
// codes of their own; their graduation transcript adds its thesis lines
// through closingLines.
#include "grades/StudentRecord.h"
#include "reports/Report.h"
#include "transcripts/TranscriptFrame.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace transcripts {

enum class Kind { Cumulative, Graduation, StudyRecord, Certificate };
enum class Level { College, Master };

// Report code of a variant ("BDSVTL", "BDSVTN", "BDSVHT", "GCNKQHT"; the
// master's ones end in "THS").
QString reportCodeOf(Kind kind, Level level = Level::College);
// The course master's transcripts never list (the thesis).
inline constexpr const char *kMaHPLuanvan = "3000";

struct CourseLine {
    QString maHP, maHK, maLHP, maso, name, dhpChu, note;
    float dhp = -1.0f;
    bool hasDhp = false;
    QVariant dhpBon;
    int loai = 0;
};

// What one student's transcript prints, read for the whole group at once.
struct StudentData {
    QString maSV;
    bool hasRow = false;
    QHash<QString, QVariant> row; // Sinhvien columns by lower-case name
    QVector<CourseLine> courses;  // filtered and in term, section order
    QVector<CourseLine> results;  // every result read, before the variant's choice
    QStringList curriculum;       // course codes of the student's curriculum
    grades::StudentRecord record;

    QVariant field(const QString &name) const { return row.value(name.toLower()); }
};

// The courses a variant prints: the cumulative, graduation and certificate
// lists keep passed or exempted courses of the curriculum; the study record
// keeps every result of the course list (the curriculum when it is empty).
// The course leftOut is never listed.
QVector<CourseLine> chooseCourses(Kind kind, const QVector<CourseLine> &results, const QStringList &curriculum,
                                  float passMark, const QStringList &courseList, const QString &leftOut = {});
// The study-year texts of rows in order: the year count on the first row of
// each school year, empty on the others.
QStringList studyYears(const QVector<CourseLine> &courses, const QString &firstTerm);
// The term texts of rows in order: "1 (23-24)" on the first row of each term,
// empty on the others; a row without a term never starts one.
QStringList termTexts(const QVector<CourseLine> &courses);

class rptTranscript : public report::Report {
public:
    explicit rptTranscript(Kind kind, Level level = Level::College);

    // Lays out every student of the quoted code list. The study record takes
    // the chosen courses (quoted list); empty means each student's curriculum.
    void SetupReport(const QString &sMaSVs, const QString &sMaHPs = {});
    void ReportStart() override;

    Kind kind() const { return m_kind; }
    Level level() const { return m_level; }

    QString mMaBC, mDSMaSV, mNgonngu, mDonviKy;
    float mDiemDat = 0, mRong = 0, mChieucaoDong = 0, mChieucaoTieude = 0;
    int mSocot = 1, mCotCuoi = 0;
    bool mDvCT = false;
    bool mShowRenluyen = false;

protected:
    // What a designer reads besides the group's student, curriculum and
    // result rows, for the whole group at once (after them).
    virtual void loadMore(const QVector<StudentData> &students) { Q_UNUSED(students) }
    // The lines between the course table and the signatures, from y (just
    // under the table); returns the top of the signatures.
    virtual float closingLines(const StudentData &s, float y, float credits);
    float width(int entry) const;
    // One course block's width.
    float blockWidth() const;
    // Left edge of the student block, centred on the print width.
    float detailsX() const;
    // The course table's heading row at top, in the first `blocks` column
    // blocks (every block when not given).
    void TaoTieudeBang(float top, int blocks = 0);

private:
    QVector<StudentData> loadGroup(const QStringList &codes, const QStringList &courseList);
    float TaoBangdiem(const StudentData &s, float top);
    float courseTable(const StudentData &s, float top, float *creditSum);
    float infoArea(const StudentData &s, float y, float x0);
    float certificateInfo(const StudentData &s, float y, float x0);
    float blockX(int block) const;

    Kind m_kind;
    Level m_level;
    ParticularsCache m_lookups;
};

} // namespace transcripts
