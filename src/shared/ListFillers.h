#pragma once
#include "shared/db/PersonIdentity.h"

#include <QString>
#include <QStringList>
#include <QVector>

class bmTxCombo;

// Combo fillers for terms, school years, years, teachers, levels,
// specialisations, course units and lookup tables; the code arrays of the
// tree selection; and small routines on quoted code lists.
namespace modGlobal {

// School years offered by the term and year lists: from the first year the
// data holds (terms, sections, course years) up to the year after the
// running school year.
int FirstSchoolYear();
int LastSchoolYear();

// Year items "2012 - 2013" (key "12"), each followed by its terms
// "- Học kỳ 1" (key "121"); selects the running term when asked.
void LoadComboHocky(bmTxCombo *combo, const QString &bacDT, bool countSummer, bool selectCurrent);
// The school years and terms that a class's curriculum spans; nothing selected.
void LoadComboHockyLop(bmTxCombo *combo, const QString &maL);
// School years; the running school year is selected.
void LoadComboNamhoc(bmTxCombo *combo);
// Calendar years (key = the year); the current year is selected when asked.
void LoadComboNam(bmTxCombo *combo, bool selectCurrent);
// Teachers under headings of their top units (headings have an empty key).
// Returns the teachers as offered, for the save to compare (their codes are
// given again at once).
persons::Loaded LoadComboGV(bmTxCombo *combo);

// Codes of the classes in gDSLop (units in gDSDonvi), ordered by name; returns their number.
int LoadDSLop(QStringList &codes);
int LoadDSDonvi(QStringList &codes);

} // namespace modGlobal

namespace modDeclares {

// Fills from a lookup table: display and key columns, ordered by the sort
// text ("Col [ASC|DESC], ..."), else TT when the table has it, else the
// display column. Rows with Macdinh set get item data 1; the last of them is
// selected. Table and column names must be the catalogue's.
void LoadCombo(bmTxCombo *combo, const QString &table, const QString &displayColumn, const QString &keyColumn,
               const QString &sort = QString());
// A list for LoadCombos: filled as LoadCombo fills it, or, with a sort
// column, in that column's order with nothing selected.
struct ComboFill {
    bmTxCombo *combo;
    QString table, displayColumn, keyColumn;
    QString sortColumn;
};
// Fills the lists in one statement.
void LoadCombos(const QVector<ComboFill> &fills);
// Position of the first item whose key (or shown text) equals the text
// exactly; 0 when none does, so a caller falls back to the first item.
int TimTrongCombo(const bmTxCombo *combo, const QString &text, bool searchKeys);

} // namespace modDeclares

namespace modHethong {

// "Đại học, Cao đẳng" (C) and "Thạc sĩ" (T); the first is selected.
void LoadComboHeDT(bmTxCombo *combo);
// Specialisations of a major; the first is selected.
void LoadComboChuyennganh(bmTxCombo *combo, const QString &maNG);

// The first 12-character (8-character) code of a quoted list.
QString CatMa12(const QString &list);
QString CatMa12b(const QString &list);
QString CatMa8(const QString &list);
// How many 12-character codes the list holds.
int DemMa12(const QString &list);
// Names of the course sections of the list, joined with ", ".
QString GetTenLopHPs(const QString &list);
// True for a text with "@" (an e-mail address).
bool HasAt(const QString &text);

} // namespace modHethong

namespace modHocphan {

// Course units of a level ("C": codes 0xxx-2xxx, "T": 3xxx-4xxx, any other level: none); nothing selected.
void LoadComboHocphan(bmTxCombo *combo, const QString &bacDT);

} // namespace modHocphan
