/*
 * Prepares reports and opens their previews, one at a time or in batches. The Print functions read
 * sections or rooms into BatchItem lists and show one report for each suitable item, while the
 * student reports go through showGroups, which splits the students into groups of at most 20 by
 * way of ChiaNhomMaSV. Both paths end in ShowByName, which finds the routine by name in the
 * registry, so routines must be registered before they are shown. Much of the input comes from
 * globals such as gDSLopHP, gDSSV, gDSLop, gMaHK and gMaNH, which the caller sets first.
 */
#include "reports/modRpt.h"
#include "shared/db/Dialect.h"

#include "reports/GridPrint.h"
#include "reports/PendingServices.h"
#include "reports/frmPrev.h"
#include "reports/rptPrint.h"
#include "shared/FormRegistry.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/CodeList.h"
#include "shared/modDeclares.h"
#include "shared/modFillbar.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"
#include "vlxmsg/clsMsg.h"

#include <QDialog>
#include <QWidget>
#include <memory>
#include <mutex>

namespace modRpt {

namespace {

const QString kMakingSheets = QStringLiteral(" Đang tạo bảng điểm . . .");
const QString kMakingLists = QStringLiteral(" Đang tạo danh sách . . .");

// Attempts are 1 or 2; their tables and columns are named by the number.
QString attempt(int lan)
{
    // The result becomes part of table and column names, which cannot be bound as parameters, so
    // anything but 1 or 2 has to stop here. In rooms(), 2 gives MaPT2 and Phongthi2, while 3
    // throws.
    if (lan != 1 && lan != 2)
        throw db::DbError(QStringLiteral("Lần thi %1 không hợp lệ.").arg(lan));
    return QString::number(lan);
}

// Read from the settings at each call, with 2 as the default. The batches call it once before
// their loop, so all reports of a run carry the same number.
int solanthi()
{
    return int(vlx::Val(modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("Solanthi"), QStringLiteral("2"))));
}

// One section or room of a batch. Rooms leave ct1, ct2 and kind at their defaults.
struct BatchItem {
    QString code, name, ct1, ct2;
    int kind = 0;
};

// Reads the whole list before any report is made, which gives the progress bar its total and keeps
// the report queries out of the open loop. The code list goes into the condition through params.
QVector<BatchItem> sections(const QString &quoted)
{
    db::Params params;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaLHP"), quoted, params);
    QVector<BatchItem> out;
    gConnection.forEach(QStringLiteral("SELECT MaLHP, Tenlop, MaKND, MaCT1, MaCT2 FROM LopHP WHERE %1 ORDER BY %2").arg(in, db::dialect::orderText(gConnection, QStringLiteral("Tenlop"))),
                        params, [&](const QSqlQuery &q) {
                            // The fields are not in SELECT order: BatchItem takes columns 3 and 4
                            // (MaCT1, MaCT2) before column 2 (MaKND). A null MaKND gives kind 0,
                            // which matches neither score sheet.
                            out.append({q.value(0).toString(), db::Value(q.value(1)).toString(),
                                        db::Value(q.value(3)).toString(), db::Value(q.value(4)).toString(),
                                        q.value(2).toInt()});
                        });
    return out;
}

QVector<BatchItem> rooms(const QString &quoted, int lan)
{
    const QString l = attempt(lan);
    db::Params params;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaPT") + l, quoted, params);
    QVector<BatchItem> out;
    // %1 stands twice in the text and both places get the attempt number, so column and table
    // cannot get out of step.
    gConnection.forEach(QStringLiteral("SELECT MaPT%1, Phongthi FROM Phongthi%1 WHERE %2 ORDER BY %3").arg(l, in, db::dialect::orderText(gConnection, QStringLiteral("Phongthi"))),
                        params, [&](const QSqlQuery &q) {
                            out.append({q.value(0).toString(), db::Value(q.value(1)).toString(), {}, {}, 0});
                        });
    return out;
}

// The dialog that picks a kind-1 formula for an exam room; true when confirmed.
bool chooseRoomFormula()
{
    const QString name = QStringLiteral("frmOptDSGDThi1");
    // If the dialog is not registered, the answer is the same as a cancel, and the caller skips
    // the room.
    if (!forms::isRegistered(name))
        return false;
    std::unique_ptr<QWidget> w(forms::create(name));
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    // Reset first, because a true left by an earlier dialog would pass for a confirmation. It also
    // stays false if the created window is not a QDialog and is never run.
    gDongY = false;
    if (auto *d = qobject_cast<QDialog *>(w.get()))
        d->exec();
    return gDongY;
}

// Describes one student report for showGroups. Chosen takes the students in gDSSV, Graduates those
// among them with Totnghiep = 1, and Classes the students of the classes in gDSLop whose status is
// listed in gTinhtrangHienthi. An empty extraArg adds no argument.
struct Group {
    const char *routine;
    const char *suffix;
    enum Query { Chosen, Graduates, Classes } query;
    const char *listArg;  // the set-up argument that takes the group
    const char *extraArg; // MaHK or MaNH, from the term and year pickers
};

// Builds the student query, has ChiaNhomMaSV split its result into gNhomSV, and shows one report
// per group. Values are added to params in the order in which their marks stand in the SQL text.
void showGroups(const Group &g, const QString &formClose)
{
    db::Params params;
    QString where;
    if (g.query == Group::Classes) {
        where = db::codelist::in(gConnection, QStringLiteral("A.MaL"), gDSLop, params);
        // A list such as "1, 3,,4" gives the statuses 1, 3 and 4: empty parts are dropped and
        // blanks trimmed. If none remain, the condition 1=0 selects nobody, since an empty IN ()
        // is not valid SQL.
        QStringList statuses = gTinhtrangHienthi.split(QLatin1Char(','), Qt::SkipEmptyParts);
        QStringList placeholders;
        for (const QString &s : std::as_const(statuses)) {
            placeholders << QStringLiteral("?");
            params << s.trimmed().toInt();
        }
        where += placeholders.isEmpty() ? QStringLiteral(" AND 1=0")
                                        : QStringLiteral(" AND A.Tinhtrang IN (%1)").arg(placeholders.join(QLatin1Char(',')));
    } else {
        where = db::codelist::in(gConnection, QStringLiteral("A.MaSV"), gDSSV, params);
        if (g.query == Group::Graduates)
            where += QStringLiteral(" AND A.Totnghiep = 1");
    }
    // Class name and then TT set the order, and the groups keep it. The join with Lop is there to
    // supply the class name.
    ChiaNhomMaSV(
        QStringLiteral("SELECT A.MaSV FROM Sinhvien A, Lop B WHERE A.MaL = B.MaL AND %1 ORDER BY %2, A.TT").arg(where, db::dialect::orderText(gConnection, QStringLiteral("B.Tenlop"))),
        params);
    // Only the graduate reports explain an empty result. For the others the loop below simply does
    // not run.
    if (g.query == Group::Graduates && gSoNhomSV == 0) {
        modMessage::MsgWarning(QStringLiteral("Không có sinh viên đủ điều kiện tốt nghiệp."));
        return;
    }
    const QString suffix = QString::fromUtf8(g.suffix);
    // i starts at 1 and serves both as the index into gNhomSV and as the number in the title.
    for (int i = 1; i <= gSoNhomSV; ++i) {
        report::ReportArgs args{{QLatin1String(g.listArg), gNhomSV[i]}};
        if (qstrcmp(g.extraArg, "MaHK") == 0)
            args.insert(QStringLiteral("MaHK"), gMaHK);
        else if (qstrcmp(g.extraArg, "MaNH") == 0)
            args.insert(QStringLiteral("MaNH"), gMaNH);
        // A single group has the plain title "Bđ học kỳ"; with three groups the titles are "1 Bđ
        // học kỳ", "2 Bđ học kỳ" and "3 Bđ học kỳ".
        const QString title = gSoNhomSV == 1 ? suffix : QString::number(i) + QLatin1Char(' ') + suffix;
        ShowByName(QLatin1String(g.routine), args, title, formClose);
    }
}

// The first string has to equal the registered routine name exactly, or ShowByName throws. The
// suffix is read as UTF-8, the other strings as Latin-1, so those must stay plain ASCII.
constexpr Group kBDSinhvienHK{"ShowRptBDSinhvienHK", "Bđ học kỳ", Group::Chosen, "sMaSVs", "MaHK"};
constexpr Group kBDSinhvienNH{"ShowRptBDSinhvienNH", "Bđ năm học ", Group::Chosen, "sMaSVs", "MaNH"};
constexpr Group kBDSinhvienQT{"ShowRptBDSinhvienQT", "Bđ quá trình ", Group::Chosen, "sMaSVs", ""};
constexpr Group kBDSinhvienTL{"ShowRptBDSinhvienTL", "Bđ tích lũy", Group::Chosen, "sMaSVs", ""};
constexpr Group kBDSinhvienTLThS{"ShowRptBDSinhvienTLThS", "Bđ tích lũy", Group::Chosen, "sMaSVs", ""};
constexpr Group kBDSinhvienHT{"ShowRptBDSinhvienHT", "Bđ học tập", Group::Chosen, "sMaSVs", ""};
constexpr Group kBDSinhvienHTThS{"ShowRptBDSinhvienHTThS", "Bđ học tập", Group::Chosen, "sMaSVs", ""};
// This entry and the next two use Graduates, so chosen students without Totnghiep = 1 are left out
// of the report.
constexpr Group kBDSinhvienTN{"ShowRptBDSinhvienTN", "Bđ tốt nghiệp", Group::Graduates, "sMaSVs", ""};
constexpr Group kBDSinhvienTNThS{"ShowRptBDSinhvienTNThS", "Bđ tốt nghiệp", Group::Graduates, "sMaSVs", ""};
constexpr Group kChungnhanKQHT{"ShowRptChungnhanKQHT", "Giấy CN KQHT", Group::Graduates, "sMaSVs", ""};
// Takes whole classes instead of chosen students, and its list argument is MaSVs, without the
// leading s of the other entries.
constexpr Group kKQDangkyhoc{"ShowRptKQDangkyhoc", "Kq đăng ký", Group::Classes, "MaSVs", "MaHK"};

} // namespace

void RegisterReportRoutines()
{
    report::registerShowRoutine(QStringLiteral("ShowRptPrint"), QStringLiteral("BC_DSGRID"), MakeRptPrint);
}

// May be called repeatedly, also from several threads: call_once lets the registration through a
// single time.
void RegisterShowRoutines()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Areas above the engine register their own routines at start.
        RegisterReportRoutines();
    });
}

// Works in two ways. With a "form" argument it creates that window and fills the print tables from
// its grid; without one the tables must already be filled, as frmPrint::cmdOK_Click does before
// calling ShowRptPrint.
report::PreparedReport MakeRptPrint(const report::ReportArgs &args)
{
    const QString form = args.value(QStringLiteral("form"));
    if (!form.isEmpty()) {
        std::unique_ptr<QWidget> window(forms::create(form, args));
        // The unique_ptr deletes the window at the end of this block, so it must not delete itself
        // on closing. The grid is gone after that, and the report has to work from the stored
        // tables.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        const bmSheet *grid = modGridPrint::gridOf(window.get());
        // Checked before storeTables, so a missing or empty grid leaves the print tables as they
        // were.
        if (!grid || grid->Cols() == 0 || grid->Rows() == 0)
            throw db::DbError(QStringLiteral("Không có dữ liệu để in."));
        modGridPrint::storeTables(*grid, modGridPrint::loadColumns(*grid, form));
        // gTieude1 decides for all three titles: if it is set, the other two stay as they are,
        // even when empty.
        if (gTieude1.isEmpty()) {
            gTieude1 = modDeclares::ReadIniDB(form, QStringLiteral("Tieude1"));
            gTieude2 = modDeclares::ReadIniDB(form, QStringLiteral("Tieude2"));
            gTieude3 = modDeclares::ReadIniDB(form, QStringLiteral("Tieude3"));
        }
    }
    auto r = std::make_shared<rptPrint>();
    // The global shares ownership with the returned value, so the report lives on until both have
    // let go of it.
    gBaocao = r;
    r->SetupReport();
    return {r, QStringLiteral("Bản in dữ liệu")};
}

// Passes no "form", so the tables and titles set by the caller are used. It goes straight to the
// preview without the registry and without the run() call that ShowByName makes.
frmPrev *ShowRptPrint(const QString &sFormClose)
{
    return report::ShowPreview(MakeRptPrint({}), sFormClose);
}

frmPrev *ShowByName(const QString &routine, const report::ReportArgs &args, const QString &title,
                    const QString &formClose)
{
    const report::ShowRoutineEntry *entry = report::findShowRoutine(routine);
    // An unknown name is an error and not a silent skip; in a batch the exception ends the
    // remaining items too.
    if (!entry)
        throw db::DbError(QStringLiteral("Chương trình chưa có báo cáo %1.").arg(routine));
    report::PreparedReport prepared = entry->make(args);
    // An empty title keeps the one the routine has chosen itself.
    if (!title.isEmpty())
        prepared.title = title;
    // Built whole here, so the next report of a batch starts only after this one has its pages.
    prepared.report->run();
    return report::ShowPreview(std::move(prepared), formClose);
}

// Splits the codes in the first column of the query into lists of up to 20 and leaves them in
// gNhomSV, with their number in gSoNhomSV. 45 students give groups of 20, 20 and 5. The result of
// an earlier call is discarded first.
void ChiaNhomMaSV(const QString &sql, const db::Params &params)
{
    gNhomSV.clear();
    gSoNhomSV = 0;
    QStringList group;
    gConnection.forEach(sql, params, [&](const QSqlQuery &q) {
        group << q.value(0).toString();
        // A full group is stored at once and the collector emptied, so 40 students give exactly
        // two groups and no empty third.
        if (group.size() == 20) {
            gNhomSV.append(db::codelist::make(group));
            group.clear();
        }
    });
    // Stores the remainder. With no rows at all nothing is added and gSoNhomSV is 0, which
    // showGroups tests.
    if (!group.isEmpty())
        gNhomSV.append(db::codelist::make(group));
    gSoNhomSV = gNhomSV.count();
}

// The kind of each section selects the score sheet. A kind other than 1 or 2 gets no report, but
// the bar still advances so that it reaches its total.
void PrintBangdiemLHPs(int nLan)
{
    const QVector<BatchItem> items = sections(gDSLopHP);
    modFillbar::Progress progress(qint32(items.size()), kMakingSheets);
    for (const BatchItem &s : items) {
        const report::ReportArgs args{{QStringLiteral("sMaLHP"), s.code}, {QStringLiteral("nLan"), QString::number(nLan)}};
        if (s.kind == 1)
            ShowByName(QStringLiteral("ShowRptBangdiem1"), args);
        else if (s.kind == 2)
            ShowByName(QStringLiteral("ShowRptBangdiem2"), args);
        progress.step();
    }
}

void PrintDSDiemdanhLHPs()
{
    // Loaded once, ahead of the reports of the whole batch.
    modGlobal::LoadDorongcot(QStringLiteral("DSDDA"));
    const QVector<BatchItem> items = sections(gDSLopHP);
    modFillbar::Progress progress(qint32(items.size()), kMakingLists);
    for (const BatchItem &s : items) {
        // The section name in the title tells the previews of one batch apart.
        ShowByName(QStringLiteral("ShowRptDSDDanh"), {{QStringLiteral("MaLHP"), s.code}},
                   QStringLiteral("Ds điểm danh ") + s.name);
        progress.step();
    }
}

void PrintDSThiLHPs(const QString &sMaLHPs, int nLanthi)
{
    modGlobal::LoadDorongcot(QStringLiteral("DSTHI"));
    const QVector<BatchItem> items = sections(sMaLHPs);
    modFillbar::Progress progress(qint32(items.size()), kMakingLists);
    for (const BatchItem &s : items) {
        // No title is passed here, so each preview keeps the one its routine gives.
        ShowByName(QStringLiteral("ShowRptDSThiLHP"), {{QStringLiteral("sMaLHP"), s.code},
                                                        {QStringLiteral("nLanthi"), QString::number(nLanthi)},
                                                        {QStringLiteral("sMaSVs"), QString()}});
        progress.step();
    }
}

void PrintDSThiPhongs(const QString &sMaPTs, int nLanthi)
{
    modGlobal::LoadDorongcot(QStringLiteral("DSTHI"));
    // An attempt other than 1 or 2 throws in here, before the progress bar is created or a report
    // is shown.
    const QVector<BatchItem> items = rooms(sMaPTs, nLanthi);
    modFillbar::Progress progress(qint32(items.size()), kMakingLists);
    for (const BatchItem &r : items) {
        ShowByName(QStringLiteral("ShowRptDSThiPhong"), {{QStringLiteral("sMaPT"), r.code},
                                                          {QStringLiteral("nLanthi"), QString::number(nLanthi)},
                                                          {QStringLiteral("sMaSVs"), QString()}});
        progress.step();
    }
}

void PrintDSGhidiemLHPs(const QString &sMaLHPs)
{
    const QString lans = QString::number(solanthi());
    const QVector<BatchItem> items = sections(sMaLHPs);
    modFillbar::Progress progress(qint32(items.size()), kMakingLists);
    for (const BatchItem &s : items) {
        // MaCT1 takes precedence: a section with both codes gets the first form only, and one with
        // neither is passed over while the bar moves on.
        if (!s.ct1.isEmpty())
            ShowByName(QStringLiteral("ShowRptDSGhidiem1"), {{QStringLiteral("sMaLHP"), s.code},
                                                              {QStringLiteral("sMaCT1"), s.ct1},
                                                              {QStringLiteral("nSolanthi"), lans}});
        else if (!s.ct2.isEmpty())
            ShowByName(QStringLiteral("ShowRptDSGhidiem2"), {{QStringLiteral("sMaLHP"), s.code},
                                                              {QStringLiteral("sMaCT2"), s.ct2},
                                                              {QStringLiteral("nSolanthi"), lans}});
        progress.step();
    }
}

void PrintDSThiGD1LHPs(const QString &sMaLHPs, int nLanthi)
{
    const QString lans = QString::number(solanthi());
    const QVector<BatchItem> items = sections(sMaLHPs);
    modFillbar::Progress progress(qint32(items.size()), kMakingLists);
    for (const BatchItem &s : items) {
        // Sections without a MaCT1 are skipped here; unlike PrintDSGhidiemLHPs there is no second
        // form to fall back on.
        if (!s.ct1.isEmpty())
            ShowByName(QStringLiteral("ShowRptDSThiGD1LHP"), {{QStringLiteral("sMaLHP"), s.code},
                                                               {QStringLiteral("sMaCT1"), s.ct1},
                                                               {QStringLiteral("nSolanthi"), lans},
                                                               {QStringLiteral("nLanthi"), QString::number(nLanthi)},
                                                               {QStringLiteral("sMaSVs"), QString()}});
        progress.step();
    }
}

void PrintDSThiGD1Phongs(const QString &sMaPTs, int nLanthi)
{
    // The count of attempts stays the one read here, whatever the dialog stores meanwhile.
    const QString lans = QString::number(solanthi());
    const QVector<BatchItem> items = rooms(sMaPTs, nLanthi);
    modFillbar::Progress progress(qint32(items.size()), kMakingLists);
    for (const BatchItem &r : items) {
        // The formula is looked up for each room separately, so the user is asked only about rooms
        // for which none is found, possibly several times in one batch.
        QString maCT1 = pending::GetMaCT1Phongthi(r.code, nLanthi);
        if (maCT1.isEmpty()) {
            modMessage::MsgWarning(QStringLiteral("Chọn công thức điểm cho phòng thi ") + r.name + QLatin1Char('.'));
            // The dialog returns just yes or no; the chosen code comes back through the settings,
            // in the section named after the dialog.
            if (chooseRoomFormula())
                maCT1 = modDeclares::ReadIni(QStringLiteral("frmOptDSGDThi1"), QStringLiteral("MaCT1"), QString());
        }
        // Still empty after a cancel or when no choice was stored: this room is left out and the
        // batch goes on with the next.
        if (!maCT1.isEmpty())
            ShowByName(QStringLiteral("ShowRptDSThiGD1Phong"), {{QStringLiteral("sMaPT"), r.code},
                                                                 {QStringLiteral("sMaCT1"), maCT1},
                                                                 {QStringLiteral("nSolanthi"), lans},
                                                                 {QStringLiteral("nLanthi"), QString::number(nLanthi)},
                                                                 {QStringLiteral("sMaSVs"), QString()}});
        progress.step();
    }
}

// This function and those below take only the form to close as a parameter. The students, and the
// term or year where the entry names one, must be in the globals before the call.
void ShowRptBDSinhvienHK(const QString &sFormClose) { showGroups(kBDSinhvienHK, sFormClose); }
void ShowRptBDSinhvienNH(const QString &sFormClose) { showGroups(kBDSinhvienNH, sFormClose); }
void ShowRptBDSinhvienQT(const QString &sFormClose) { showGroups(kBDSinhvienQT, sFormClose); }
void ShowRptBDSinhvienTL(const QString &sFormClose) { showGroups(kBDSinhvienTL, sFormClose); }
void ShowRptBDSinhvienTLThS(const QString &sFormClose) { showGroups(kBDSinhvienTLThS, sFormClose); }
void ShowRptBDSinhvienHT(const QString &sFormClose) { showGroups(kBDSinhvienHT, sFormClose); }
void ShowRptBDSinhvienHTThS(const QString &sFormClose) { showGroups(kBDSinhvienHTThS, sFormClose); }
void ShowRptBDSinhvienTN(const QString &sFormClose) { showGroups(kBDSinhvienTN, sFormClose); }
void ShowRptBDSinhvienTNThS(const QString &sFormClose) { showGroups(kBDSinhvienTNThS, sFormClose); }
void ShowRptChungnhanKQHT(const QString &sFormClose) { showGroups(kChungnhanKQHT, sFormClose); }
// Reads gDSLop and gTinhtrangHienthi, not gDSSV, so a selection of single students has no effect
// on it.
void ShowRptKQDangkyhoc(const QString &sFormClose) { showGroups(kKQDangkyhoc, sFormClose); }

} // namespace modRpt
