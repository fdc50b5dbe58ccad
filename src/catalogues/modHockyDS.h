#pragma once
#include "catalogues/Common.h"
#include "shared/grid/GridSave.h"

// The term calendar (table Hocky) of one school year and level, as the
// catalogue window's term page keeps it. Level "C" uses the columns
// Ngaybatdau, Ngayketthuc, Sotuan; level "T" the same names followed by "T".
namespace catalogues::hocky {

// Terms in a year of the level, the summer term counted.
int TermCount(const QString &level);

// One term: start and end dates as dd/MM/yyyy texts, weeks as typed.
struct Row {
    QString start;
    QString end;
    QString weeks;
};
QVector<Row> Load(const QString &level, const QString &yearKey);

// The last day of a term: start + 7 × weeks - 1.
QDate TinhNgayKetthuc(const QDate &start, int weeks);
// Whether timetable or attendance rows of the term lie outside its new
// dates: nothing is tested, the saver removes no such rows.
bool KiemtraDulieuHocky(int term, const QDate &start, const QDate &end);
// True when a course section, a term summary or a payment names the term.
bool HockyDaSudung(const QString &maHK);

// The save's checks; fills each passing row's end date.
Fault Check(const QString &level, const QString &yearKey, QVector<Row> &rows);
// The save of the year's terms of the level, keyed by the term's number in
// the year (1, 2, ...): the start date and the weeks as the page shows them,
// and the end date, computed again from them inside the save; one log
// entry. The other level's columns of the same rows are left as they are.
gridsave::Table saveTable(const QString &level, const QString &yearKey, const QString &yearText, const QString &levelText);

enum class DeleteResult { Deleted, InUse };
// Clears the level's dates of the term; the row goes only when the other
// level has none either. A term in use is refused. The term is held first
// against a section saved in it meanwhile (recordsave::requireParents).
DeleteResult Delete(const QString &level, const QString &maHK);
// The page's Delete of a term (gridsave::erase of its row as the page loaded
// it, keyed as saveTable keys it): Delete, refused (gridsave::Refused) while
// the term is in use.
gridsave::Table deleteTable(const QString &level, const QString &yearKey, const QString &yearText, const QString &levelText);

} // namespace catalogues::hocky
