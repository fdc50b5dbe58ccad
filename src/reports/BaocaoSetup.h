#pragma once
// What the report settings window edits and how it is checked and stored,
// without the window: the report's Baocao row, the fonts of its text styles
// (Dinhdang), its columns (Dorongcot, or this workstation's widths) and its
// fixed texts (NoidungBC), and the single values the margins, paper-size and
// text dialogs change. Every write checks MayChange first; a save runs
// in one transaction, so it is stored whole or not at all. Another
// workstation may change the same report meanwhile: a save writes only what
// its window changed since the load, each part compared with what was loaded.
#include "shared/RecordSave.h"

#include <QImage>
#include <QString>
#include <QVector>

namespace modBaocaoSetup {

// The report code whose columns are edited in the database (the fee list).
inline const QString kBangkeHP = QStringLiteral("BK_HP");
// The right to change report settings.
inline const QString kRight = QStringLiteral("HT_BC");
// Whether the signed-in account may change the report's settings: a staff
// account with the right kRight, a teacher for the five reports teachers see.
bool MayChange(const QString &maBC);

struct ReportItem {
    QString code;
    QString name;
};
// Staff: every report by name; teachers: those of their five that exist.
QVector<ReportItem> ReportList();

// How a refusal names a report's settings: "Báo cáo <name>" (its code when it
// has no name), then the settings found changed (Stale::columns) as the
// windows caption them, in brackets. part names a dialog's share of them
// ("Lề giấy"), put before the report.
QString RefusalWhat(const QString &maBC, const recordsave::Stale &stale, const QString &part = {});

// A picture side's state: a file chosen since loading (stored on save), the
// stored picture kept, or no picture (stored as Null).
inline const QString kHavePicture = QStringLiteral("HavePicture");

// The Baocao row as the window's boxes show it; VN/EN pairs joined by "/ ".
struct General {
    bool exists = false;
    QString tieude, noiky, ngayky;
    bool sysDate = true;
    QString rowHeight, headerHeight;
    QString tl, tl2, cv, ht, tlLeft, tlLeft2, cvLeft, htLeft;
    int capBanhanh = 1; // 0 governing body, 1 unit, 2 the subordinate unit typed in donvitructhuoc
    QString donvitructhuoc;
    bool horizontal = false;
    int maKG = -1; // -1: no paper size chosen
    int ngonngu = -1;
    bool tiengAnh = true;
    QString chukyLeft, chukyRight;
    QImage pictureLeft, pictureRight;
};
General LoadGeneral(const QString &maBC);

struct FontRow {
    bool on = false;
    QString tenKC;
    QString font = QStringLiteral("Arial");
    QString size = QStringLiteral("10");
    QString maKC;
};
// Every text style, with the report's font where it sets one.
QVector<FontRow> LoadFonts(const QString &maBC);

struct ColumnRow {
    QString maCot, tencot;
    int tt = 0;           // the stored order
    QString tenhienthi;   // BK_HP: the heading printed
    QString width;        // this workstation's width (BK_HP: the stored width)
    QString defaultWidth; // Dorong as stored
    bool show = true;     // BK_HP only
};
QVector<ColumnRow> LoadColumns(const QString &maBC);

struct TextRow {
    QString maNDBC, noidung, vn, en;
};
QVector<TextRow> LoadTexts(const QString &maBC);

// The first failing check of the window: its number (0 when all pass), the
// warning, the tab to show (0: leave as it is) and the control to focus.
struct Problem {
    int check = 0;
    QString message;
    int tab = 0;
    QString focus;
};
Problem KiemtraNhap(const QString &maBC, const General &g);

// Everything the window shows of a report, as loaded or as edited.
struct ReportSettings {
    General general;
    QVector<FontRow> fonts;
    QVector<ColumnRow> columns; // in their order
    QVector<TextRow> texts;
    // The Baocao columns a save writes, as the load read them (before the rest).
    recordsave::Snapshot stored;
};
ReportSettings Load(const QString &maBC);

// Stores in one transaction, under the report's lock, what changed from
// loaded to now: the Baocao columns that changed (the row compared whole with
// loaded.stored: recordsave::Stale when changed or deleted elsewhere), and
// through the grid save the font, column (BK_HP) and text rows that changed,
// each compared with its loaded row (gridsave::Refused naming it); nothing
// is written on a refusal. Then this workstation's widths. Throws DbError
// without the right or for a width that is not a number >= 0, and when the
// widths could not be written to the workstation file (the rest is stored then).
void Save(const QString &maBC, const QString &reportName, const ReportSettings &loaded, const ReportSettings &now);

// The dialogs' writes; each checks the right and, through the record save,
// writes only a report row still stored as its dialog loaded it (loaded:
// ReadBaocao of the columns it edits), else recordsave::Stale.
recordsave::Snapshot ReadBaocao(const QString &maBC, const QStringList &columns);
void SaveLegiay(const QString &maBC, double trai, double phai, double tren, double duoi, const recordsave::Snapshot &loaded);
void SaveKhogiay(const QString &maBC, double width, double height, const recordsave::Snapshot &loaded);
// One report text's row as its dialog loads it (empty: no such row).
recordsave::Snapshot ReadNoidungBC(const QString &maBC, const QString &maNDBC);
// A text of only blanks and an empty height are stored as Null; texts are
// kept as typed. Through the record save: the row must still be stored as
// loaded, else recordsave::Stale and nothing is written.
void SaveNoidungBC(const QString &maBC, const QString &maNDBC, const recordsave::Snapshot &loaded, const QString &vn,
                   const QString &chieucaoVN, const QString &en, const QString &chieucaoEN);

// Leading number of a text (0 when none), as the numeric boxes read.
double numberOf(const QString &text);
// "dd/MM/yyyy" only.
bool isDate(const QString &text);

} // namespace modBaocaoSetup
