#pragma once
#include "shared/Globals.h"
#include "shared/db/PersonIdentity.h"

#include <QDateTime>
#include <QString>

// A student's place in a course section: the registration request
// (Dangkyhoc) and the enrolment (SinhvienLopHP), and the section's running
// count LopHP.Dadangky, which always equals its number of requests.
namespace modDangky {

// Moves every pending request of the section into an enrolment (first
// attempt or retake, eligible for the first exam, registration time copied),
// charges the moved students' tuition and spreads their payments, marks the
// requests moved and recounts the section, all in one transaction; no log
// entry. A student already enrolled keeps his row; only those three columns
// are rewritten. Returns the number of requests moved.
int CapnhatDangky(const QString &maLHP);

// Takes the student out of the section: marks, attendance, the request and
// the enrolment go together, the section is recounted and the student's
// payments are spread again; with the log entry, in one transaction. Refused
// (false, nothing written) once the student has a course grade there. The
// student is the one the window showed: one no longer holding his code as
// shown is refused (gridsave::Stale, the shared refusal naming him as shown)
// and nothing is written.
bool XoaSVLopHP(const persons::Identity &student, const QString &maLHP, const QString &logWindow, const QString &logAction,
                const QString &note);

// Pending requests of the section.
int DemDangkyChuaCapnhat(const QString &maLHP);
// True when the student has no enrolment in the section's course in an
// earlier term (term codes compared as numbers).
bool KiemtraDangkymoi(const QString &maSV, const QString &maLHP);

} // namespace modDangky
