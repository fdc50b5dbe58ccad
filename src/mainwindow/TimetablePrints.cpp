/*
 * Prints timetables for four report keys through one routine driven by a table. commands() wraps
 * each table row in a handler, and the handler passes that row to print(). There chosen() turns
 * the node selected in a tree into a list of codes, and the week chooser leaves its answer in the
 * globals gTuantu, gTuanden and gMaHKTuan. Equal weeks lead to a single weekly report over the
 * whole list; different weeks lead to one term report per code, each in its own preview.
 */
#include "mainwindow/TimetablePrints.h"

#include "mainwindow/modMain.h"
#include "reports/ReportText.h"
#include "reports/ShowReport.h"
#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/db/CodeList.h"
#include "shared/db/Value.h"
#include "shared/modFillbar.h"
#include "shared/modMessage.h"

#include <QDate>
#include <QSqlQuery>

namespace timetableprints {

namespace {

enum class Of { Sections, Teachers, Students, Rooms };

// One routine over four kinds of code.
struct Kind {
    const char *key;
    Of of;
    const char *rightCode;  // the report right the preview tests
    const char *reportCode; // the report's texts
    // The weekly routine runs once for all codes, the term routine once per code.
    const char *weekly, *term;
    // Argument names matching those two: listArg passes the whole code list to the weekly routine,
    // codeArg a single code to the term routine.
    const char *listArg, *codeArg;
    // Codes and names of the codes chosen (the list bound after WHERE), in the server's order.
    const char *names;
};

// Each query must select the code first and the name second, since print() reads them by position,
// and must end at WHERE, where the condition is appended. COALESCE keeps a student whose Holot or
// Ten is null from losing the whole name.
const Kind kKinds[] = {
    {"mnuBC_TKBLHP", Of::Sections, "BC_TKBTLHP", "TKBLHP", "ShowRptTKBTuan", "ShowRptTKBHocky", "MaLHPs", "MaLHP",
     "SELECT MaLHP, Tenlop FROM LopHP WHERE "},
    {"mnuBC_TKBGV", Of::Teachers, "BC_TKBTGV", "TKBGV", "ShowRptTKBTuanGV", "ShowRptTKBHockyGV", "MaGVs", "MaGV",
     "SELECT MaGV, Hoten FROM Giaovien WHERE "},
    {"mnuBC_TKBSV", Of::Students, "BC_TKBTSV", "TKBSV", "ShowRptTKBTuanSV", "ShowRptTKBHockySV", "MaSVs", "MaSV",
     "SELECT MaSV, COALESCE(Holot, '') || ' ' || COALESCE(Ten, '') FROM Sinhvien WHERE "},
    {"mnuBC_TKBPH", Of::Rooms, "BC_TKBTPH", "TKBPH", "ShowRptTKBTuanPH", "ShowRptTKBHockyPH", "MaPHs", "MaPH",
     "SELECT MaPH, Tenphong FROM Phonghoc WHERE "},
};

// Must name the same column that the kind's query selects as its code. The return after the switch
// only serves a value outside the enum.
const char *codeColumn(Of of)
{
    switch (of) {
    case Of::Sections:
        return "MaLHP";
    case Of::Teachers:
        return "MaGV";
    case Of::Students:
        return "MaSV";
    case Of::Rooms:
        return "MaPH";
    }
    return "MaGV";
}

// The selection test of the kind's tree; the codes to print, with the level
// and the term or year the week chooser starts on.
bool chosen(frmMain &m, Of of, QString &codes, QString &bacDT, QString &maHKNam)
{
    switch (of) {
    case Of::Sections: {
        if (!m.SelectDSLopHP(3, true))
            return false;
        codes = gDSLopHP;
        // Only the first section sets the chooser's start. From a code "abcdefghijkl" the level is
        // looked up with "ghij" and the term is "abc"; an empty list gives empty text for both.
        const QStringList list = db::codelist::parse(codes);
        const QString first = list.isEmpty() ? QString() : list.first().left(12);
        bacDT = GetBacDTHP(first.mid(6, 4));
        maHKNam = first.left(3);
        return true;
    }
    // Teachers and rooms leave bacDT and maHKNam empty, so the chooser gets no starting level or
    // term from them.
    case Of::Teachers:
        if (!m.SelectDSDonvi(true))
            return false;
        codes = modMain::DSGVDonvi(gDSDonvi);
        return true;
    case Of::Students: {
        if (!m.SelectDSLop(3, true))
            return false;
        codes = modMain::DSSVLop(gDSLop);
        const QStringList list = db::codelist::parse(codes);
        // The level is the first character of the first student code, even when the list holds
        // several classes.
        bacDT = list.isEmpty() ? QString() : list.first().left(1);
        return true;
    }
    case Of::Rooms:
        if (!m.SelectDSNhomphong(true))
            return false;
        codes = modMain::DSPHNhomphong(gDSNhomphong);
        return true;
    }
    return false;
}

void print(frmMain &m, const Kind &k)
{
    QString codes, bacDT, maHKNam;
    if (!chosen(m, k.of, codes, bacDT, maHKNam))
        return;
    // Emptied before the chooser opens, so weeks left from an earlier print cannot pass for a new
    // choice. If either is still empty afterwards, nothing is printed.
    gTuantu.clear();
    gTuanden.clear();
    m.ShowModal(QStringLiteral("frmChonTuan"), {{QStringLiteral("BacDT"), bacDT}, {QStringLiteral("MaHKNam"), maHKNam}});
    if (gTuantu.isEmpty() || gTuanden.isEmpty())
        return;
    gMaNDBaocao = QLatin1String(k.rightCode);
    LoadNoidungBC(QLatin1String(k.reportCode));
    // A gMaHKTuan of three characters is a term and becomes a label with the term's short name;
    // any other length is printed as it stands.
    const QString term = gMaHKTuan.size() == 3
                             ? GetNoidungBC(QStringLiteral("hocky")) + QLatin1Char(' ') + modGlobal::TenHockyNgan(gMaHKTuan, false)
                             : gMaHKTuan;
    const QString dateFormat = QStringLiteral("dd/MM/yyyy");

    if (gTuantu != gTuanden) {
        // One term timetable per code, in the order the server gives the names.
        db::Params p;
        // Fills p with the values that belong to the returned condition, so the text and p must go
        // to the same query.
        const QString in = db::codelist::in(gConnection, QLatin1String(codeColumn(k.of)), codes, p);
        QVector<report::ReportArgs> runs;
        // All runs are collected before any report starts, because the question below and the
        // progress bar need their number.
        gConnection.forEach(QLatin1String(k.names) + in, p, [&](const QSqlQuery &q) {
            runs << report::ReportArgs{{QLatin1String(k.codeArg), db::Value(q.value(0)).toString()},
                                       {QStringLiteral("Tuantu"), gTuantu},
                                       {QStringLiteral("Tuanden"), gTuanden},
                                       {QStringLiteral("Tieude2"), term},
                                       {QStringLiteral("Tieude3"), db::Value(q.value(1)).toString().trimmed()}};
        });
        // Every report opens a window of its own: a whole course year would open thousands.
        if (runs.size() > kManyPreviews &&
            !modMessage::MsgYesNo(QStringLiteral("Sẽ mở %1 cửa sổ xem trước, mỗi thời khóa biểu một cửa sổ. Tiếp tục?")
                                      .arg(runs.size())))
            return;
        modFillbar::Progress progress(qint32(runs.size()), QStringLiteral(" Đang tạo báo cáo . . ."));
        report::runShowRoutine(QLatin1String(k.term), runs, [&](report::PreparedReport r) {
            report::ShowPreview(std::move(r));
            progress.step();
            return true;
        });
        return;
    }
    // A week is named by its first day and runs six days further: 02/09/2024 gives a title from
    // 02/09/2024 to 08/09/2024.
    const QDate d = QDate::fromString(gTuantu.trimmed(), dateFormat);
    const QString first = d.toString(dateFormat);
    const QString title = GetNoidungBC(QStringLiteral("tungay")) + QLatin1Char(' ') + first + QLatin1Char(' ') +
                          GetNoidungBC(QStringLiteral("denngay")) + QLatin1Char(' ') + d.addDays(6).toString(dateFormat);
    m.RunReport(QLatin1String(k.weekly), {{QStringLiteral("Tuan"), first},
                                          {QLatin1String(k.listArg), codes},
                                          {QStringLiteral("Tieude2"), term},
                                          {QStringLiteral("Tieude3"), title}});
}

} // namespace

QVector<frmMain::MenuCommand> commands()
{
    QVector<frmMain::MenuCommand> t;
    // The handler keeps a reference to the row, not a copy. That holds because kKinds has static
    // storage and outlives every command.
    for (const Kind &k : kKinds)
        t << frmMain::MenuCommand{QLatin1String(k.key),
                                  {QStringLiteral("frmChonTuan")},
                                  {QLatin1String(k.weekly), QLatin1String(k.term)},
                                  [&k](frmMain &m) { print(m, k); }};
    return t;
}

} // namespace timetableprints
