#pragma once
// Helpers for the samples a show-routine registers (ShowReport.h): values
// picked from the database at hand that strain a page most.
#include "reports/ShowReport.h"
#include "shared/db/Connection.h"

#include <QString>
#include <QStringList>

namespace report::samples {

// The first column of the first row of a query on the shared connection, "" when none.
QString pick(const QString &sql, const db::Params &params = {});
// The first column of every row.
QStringList pickAll(const QString &sql, const db::Params &params = {});
// The students with the longest full names (of one level letter when given),
// most first: the rows their names wrap in.
QStringList longestNamedStudents(int count, const QString &level = {});
// The students of the largest class (of one level letter when given), at
// most `count` of them, in class order: a whole class printed at once.
QStringList largestClass(int count, const QString &level = {});
// The student of the longest specialisation name (longest own name first), "" when none has one.
QString longestSpecialisedStudent(const QString &level = {});
// The section that holds the student with the longest name.
QString sectionOfLongestName();
// The first-attempt exam room that holds the student with the longest name.
QString examRoomOfLongestName();
// The term in which a student has the most graded sections, else took the
// most sections (the longest term table with figures).
QString busiestTermOf(const QString &maSV);
// The quoted list of codes the routines take ("'','A','B'").
QString quoted(const QStringList &codes);
// A sample of one label and its arguments.
ReportSample sample(const QString &label, const ReportArgs &args, const QMap<QString, QString> &settings = {});
// The same sample with both course blocks of the transcripts (workstation key OPTION/SocotBD = 2).
ReportSample twoBlocks(ReportSample s);
// The same sample with heading rows of 200 twips in every report.
ReportSample lowHeadings(ReportSample s);

} // namespace report::samples
