#pragma once
#include "shared/Bilingual.h"
#include "shared/db/Recordset.h"

#include <QString>

// Report texts and the report language: a report's fixed texts are NoidungBC
// rows, loaded in the language mode of its Baocao row (0 Vietnamese,
// 1 English, 2 Vietnamese/ English, 3 English/ Vietnamese).

// Loads the texts of a report and sets gTiengViet.
void LoadNoidungBC(const QString &maBC);
// The language a report is set to print in (modes 1 and 3 are English),
// read from its Baocao row, whatever gTiengViet holds.
ReportLanguage reportLanguageOf(const QString &maBC);
// The text of a pair by language mode; "" for an unknown mode.
QString ChonNgonngu(int mode, const QString &vn, const QString &en);
// A Baocao column and its EN twin in the report's mode; an empty English
// title is the report's own (defaultEnglishTitle).
QString GetTruongBaocao(const QString &maBC, const QString &column);
// The English title a report has by its code; "" for a code it does not know.
QString defaultEnglishTitle(const QString &maBC);
// The report's title (Tieude, TieudeEN) in its mode; a half left empty in the
// settings is the report's own default in that language.
QString GetTieudeBaocao(const QString &maBC, const QString &defaultVN, const QString &defaultEN);
// A column of the current row and its EN twin in a mode.
QString GetTruongVNEN(const db::Recordset &rs, const QString &column, int mode);
// Height of a text's row in the report's language (twips); 0 when none.
float GetChieucaoND(const QString &maBC, const QString &maNDBC);
// A section is named after its course and its classes ("Toán - DH24A01,
// DH24A02"); a row that prints the course's name in a column of its own
// prints only the classes in the section's column.
QString SectionClasses(const QString &section, const QString &course);
