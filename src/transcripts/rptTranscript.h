#pragma once
// The per-student transcripts that list a student's courses in side-by-side
// blocks: cumulative, graduation, study record and the certificate of study
// results. One designer with the variant as a parameter: they share the
// frame (settings, members, a page per student, notes) and the course blocks, and
// differ in their information area, course filter and closing lines.
#include "grades/StudentRecord.h"
#include "reports/Report.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace transcripts {

enum class Kind { Cumulative, Graduation, StudyRecord, Certificate };

// Report code of a variant ("BDSVTL", "BDSVTN", "BDSVHT", "GCNKQHT").
QString reportCodeOf(Kind kind);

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
    QStringList curriculum;       // course codes of the student's curriculum
    grades::StudentRecord record;

    QVariant field(const QString &name) const { return row.value(name.toLower()); }
};

// The courses a variant prints: the cumulative, graduation and certificate
// lists keep passed or exempted courses of the curriculum; the study record
// keeps every result of the course list (the curriculum when it is empty).
QVector<CourseLine> chooseCourses(Kind kind, const QVector<CourseLine> &results, const QStringList &curriculum,
                                  float passMark, const QStringList &courseList);
// The study-year texts of rows in order: the year count on the first row of
// each school year, empty on the others.
QStringList studyYears(const QVector<CourseLine> &courses, const QString &firstTerm);

class rptTranscript : public report::Report {
public:
    explicit rptTranscript(Kind kind);

    // Lays out every student of the quoted code list. The study record takes
    // the chosen courses (quoted list); empty means each student's curriculum.
    void SetupReport(const QString &sMaSVs, const QString &sMaHPs = {});
    void ReportStart() override;

    Kind kind() const { return m_kind; }

    QString mMaBC, mDSMaSV, mNgonngu, mDonviKy;
    float mDiemDat = 0, mRong = 0, mChieucaoDong = 0, mChieucaoTieude = 0;
    int mSocot = 1, mCotCuoi = 0;
    bool mDvCT = false;
    bool mShowRenluyen = false;

private:
    QVector<StudentData> loadGroup(const QStringList &codes, const QStringList &courseList) const;
    float TaoBangdiem(const StudentData &s, float top);
    void TaoTieudeBang(float top);
    float courseTable(const StudentData &s, float top, float *creditSum);
    float infoArea(const StudentData &s, float y, float x0);
    float certificateInfo(const StudentData &s, float y, float x0);
    float width(int entry) const;
    float blockX(int block) const;

    Kind m_kind;
};

} // namespace transcripts
