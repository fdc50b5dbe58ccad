#pragma once
// The heading of official documents (governing body and institution with the
// logo on the left, the national motto on the right), the place-and-date line,
// the signature block, and the font pass of the report's text styles. Texts
// follow the report language loaded by LoadNoidungBC.
#include "reports/Report.h"
#include "shared/Bilingual.h" // FormatNgayVN, FormatNgayEN

#include <QString>
#include <initializer_list>

// Upper and lower unit lines of the heading by the report's issuing level;
// both "" when the code has no Baocao row.
void GetDonviBaocao(const QString &maBC, QString &upper, QString &lower);
// Fills the design-time heading labels (lblDonviCQ, lblDonvi, lblVietNam,
// lblDoclap) and gives every control with a format key the font of its
// Dinhdang row, hiding it when the size is 0; Baocao.Use = 0 keeps the
// designed fonts. Never fails.
void SetupRptHeader(report::Report &r, const QString &maBC, float printWidth = 0);
// The font pass over the sections: every control whose format key has a
// Dinhdang row of the report takes that row's font and size, and hides at
// size 0 (a Null size keeps the designed one). With a key, only that style.
void ApplyDinhdang(const QString &maBC, std::initializer_list<report::Section *> sections, const QString &key = {});
// Empties the format key of every control. Never fails.
void ClearHyperlinks(report::Report &r);
// The full heading from top; top moves below it. freeText and dateText are
// "No" to leave their line out.
void BuildRptHeader(report::Report &r, const QString &maBC, float &top, const QString &freeText,
                    const QString &dateText, const QString &section);
// The short heading (left column only, centred on the page); top moves below it.
void BuildRptHeaderDonvi(report::Report &r, const QString &maBC, float &top, const QString &section);
// The place-and-date line (unless dateText is "No") and the two signer columns
// with their signature pictures, from top in "Detail" or "ReportFooter"; top
// moves below the names. A signing date stored for the report (when it is not
// dated with today's date) replaces dateText.
void BuildRptSignature(const QString &maBC, report::Report &r, float &top, const QString &dateText,
                       const QString &section);
// The signature picture of column "ChukyLeft" or "ChukyRight" under a signer's title label.
void AddChukyImage(report::Report &r, const QString &maBC, const QString &column, const report::Label &title,
                   const QString &section);
// The signing date: today when the report is dated with the system date, else
// its stored date ("dd/MM/yyyy"), else "".
QString GetNgayky(const QString &maBC);
// Place, ", " and the long date in the report language; an empty date gives
// the dotted blank to fill in by hand.
QString GetNoiNgayky(const QString &maBC, const QString &dateText);
