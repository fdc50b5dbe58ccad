#pragma once
// Stand-ins for services that other areas are adding: CheckRight, GhiNhatky,
// GetTruongRS and SetTruongRS (src/shared) and GetMaCT1Phongthi (exams). They
// behave as those will; once those are in, the callers switch to them and
// this file goes.
#include "shared/db/Recordset.h"

#include <QString>

namespace pending {

// True when the signed-in staff account holds the right (its Rights row has
// Ok set); a teacher account holds none.
bool CheckRight(const QString &maND);
// One activity-log row (server time, account, window, action without "&",
// note trimmed or Null), bound; never throws.
void GhiNhatky(const QString &cuaso, const QString &congviec, const QString &ghichu);
// Column X and its twin X + "EN" of the current row, trimmed and joined by "/ ".
QString GetTruongRS(const db::Recordset &rs, const QString &column);
// Splits a joined text at its first "/ " into X and X + "EN", each trimmed,
// empty parts as Null; without "/ " the whole text goes to X, so a title such
// as "Số 12/QĐ" stays whole. The caller saves the row.
void SetTruongRS(db::Recordset &rs, const QString &column, const QString &text);

// The one kind-1 formula among the sections of an exam room's candidates
// (attempt 1 or 2); "" when there is none or more than one.
QString GetMaCT1Phongthi(const QString &maPT, int lanthi);

} // namespace pending
