#pragma once
#include "shared/Globals.h"
#include "shared/db/PersonIdentity.h"

#include <QString>
#include <functional>
#include <optional>

namespace modGlobal {

// Start values of the shared state; run once at start after the profile is loaded.
void SetupGlobal();
// Asks every window but the main window (and it too when closeMain) to
// close, in opening order, then closes the connection and the local file and
// releases the report state. A window that refuses (an edit not saved) stops
// it: false, and the connection stays open.
bool UnloadAll(bool closeMain);
// Work that UnloadAll runs before it closes the connection (report state of other areas).
void addUnloadHook(std::function<void()> hook);

float GetDiemDat(const QString &bacDT);
QString GetDiemChuDat(const QString &bacDT);
QString GetHienthiDS();

// Opens the shared connection from the workstation settings; "" or the first error's text.
QString OpenConnection();
QString OpenConnectionWith(const QString &server, const QString &login, const QString &password,
                           const QString &database);

// One field of the row whose key column holds the value; "" when no row or Null.
// Table and column names must be the catalogue's; values are bound.
QString GetFieldValue(const QString &table, const QString &keyColumn, const QVariant &keyValue,
                      const QString &field);
QString GetFieldValue2(const QString &table, const QString &key1, const QVariant &value1,
                       const QString &key2, const QVariant &value2, const QString &field);
// Sum of a field over the rows of a query, in single precision; Nulls add nothing.
float SumField(const QString &sql, const QString &field, const db::Params &params = {});

// Report column widths: the workstation's width wins over the database's.
void LoadDorongcot(const QString &maBC);

// True when the table has the column (names compared trimmed, in any case).
bool KiemtraCot(const QString &table, const QString &column);
bool KiemtraCotSys(const QString &table, const QString &column);

// Record tests.
// Grades have been entered for the section (a Nhapdiem row exists).
bool KiemtraNhapdiem(const QString &maLHP);
// The student has a final course grade in the section.
bool CoDHP(const QString &maSV, const QString &maLHP);
// The teacher is the class's adviser.
bool KiemtraGVCN(const QString &maGV, const QString &maL);
// 1-based position of the key column among the foreign-key lookups of the
// student (teacher) list, exact comparison; 0 when there is none.
int IndexFieldSV(const QString &column);
int IndexFieldGV(const QString &column);

// Takes a student out of a section in one transaction: marks, registration
// request, attendance and the enrolment; the section's count goes down only
// when an enrolment was deleted (never below 0); the student's tuition
// payments are spread again over the remaining enrolments. No log entry.
// Refused (false, nothing deleted) while the student has a grade in the
// section (CoDHP), read under the section's lock that grade saves take.
// The student is the one his window showed (his code with who he is): one
// no longer holding the code as shown is refused (gridsave::Stale, the
// shared refusal naming him as shown) and nothing is deleted.
bool XoaSVLopHP(const persons::Identity &student, const QString &maLHP);
// The tables XoaSVLopHP writes (its fee recomputation's among them), for the
// save whose scope it runs in.
QStringList EnrolmentDeleteTables();

// Number texts.
// Value of a money text: thousands commas and blanks ignored, the leading
// number read ("." decimals), rounded half to even; 0 when there is none.
qint64 ValTien(const QString &text);
// Money is whole dong, and an amount stays well inside 64 bits so that a tax
// rate or a sum over many rows never overflows.
inline constexpr qint64 kTienToida = 999'999'999'999'999;
// A money field as typed: digits, with ".", "," or blanks only as thousands
// separators ("1.500", "1,500" and "1 500" are all 1500), blanks around it
// ignored. nullopt for anything else (a decimal part, a sign, letters, an
// empty text) and for amounts above kTienToida.
std::optional<qint64> DocTien(const QString &text);
// The last width characters of width zeros followed by the number: (7, 2) gives "07".
QString PadZero(qint64 number, int width);
// Non-overlapping occurrences of search in text (exact, case-sensitive).
int CountString(const QString &text, const QString &search);

} // namespace modGlobal
