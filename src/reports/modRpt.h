#pragma once
// Show-routines: every report of the program is started by one routine that
// makes its designer, runs the designer's set-up and hands it to a new preview
// window. The single-report routines live in the show-routine registry
// (ShowReport.h) under their names, so batches and tools reach them by name;
// the batch routines below make one report per section, exam room or group of
// students. Each report is built whole before the next one is made, so a batch
// never waits on a preview.
#include "reports/ShowReport.h"
#include "shared/Globals.h"

#include <QString>

class frmPrev;

namespace modRpt {

// Registers the engine's own show-routines (once; later calls do nothing).
// The program and the tools call it at start. Each area that prints registers
// its routines itself at start (a static registration in the area, kept by
// linking every area whole).
void RegisterShowRoutines();
// The report framework's own routines (ShowRptPrint).
void RegisterReportRoutines();

// The generic grid report over the local print tables, set up, titled
// "Bản in dữ liệu". With the argument "form" (a registered list window), that
// window's grid is first stored with the print options saved for it, as the
// options window's OK would; the titles then come from gTieude1..3, or from
// the saved titles when gTieude1 is empty.
report::PreparedReport MakeRptPrint(const report::ReportArgs &args);
frmPrev *ShowRptPrint(const QString &sFormClose);

// Runs a registered single-report routine and shows its preview; a non-empty
// title replaces the routine's. Throws DbError when no such routine exists.
frmPrev *ShowByName(const QString &routine, const report::ReportArgs &args, const QString &title = {},
                    const QString &formClose = {});

// Student groups of at most 20, in the order of the query (a field MaSV):
// quoted lists "'','A','B'..." in gNhomSV[1..gSoNhomSV].
inline Array1<QString> gNhomSV;
inline int gSoNhomSV = 0;
void ChiaNhomMaSV(const QString &sql, const db::Params &params = {});

// One report per course section of gDSLopHP (grade sheets of attempt nLan,
// attendance lists) or of the list given, and per exam room of an attempt,
// in the order of the section or room names.
void PrintBangdiemLHPs(int nLan);
void PrintDSDiemdanhLHPs();
void PrintDSThiLHPs(const QString &sMaLHPs, int nLanthi);
void PrintDSThiPhongs(const QString &sMaPTs, int nLanthi);
void PrintDSGhidiemLHPs(const QString &sMaLHPs);
void PrintDSThiGD1LHPs(const QString &sMaLHPs, int nLanthi);
void PrintDSThiGD1Phongs(const QString &sMaPTs, int nLanthi);

// One preview per group of 20 of the chosen students (gDSSV; gDSLop for the
// registration results), titled with the group number when there are several.
void ShowRptBDSinhvienHK(const QString &sFormClose);
void ShowRptBDSinhvienNH(const QString &sFormClose);
void ShowRptBDSinhvienQT(const QString &sFormClose);
void ShowRptBDSinhvienTL(const QString &sFormClose);
void ShowRptBDSinhvienTLThS(const QString &sFormClose);
void ShowRptBDSinhvienHT(const QString &sFormClose);
void ShowRptBDSinhvienHTThS(const QString &sFormClose);
void ShowRptBDSinhvienTN(const QString &sFormClose);
void ShowRptBDSinhvienTNThS(const QString &sFormClose);
void ShowRptChungnhanKQHT(const QString &sFormClose);
void ShowRptKQDangkyhoc(const QString &sFormClose);

} // namespace modRpt
