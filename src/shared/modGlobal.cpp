/*
 * Sets up the program-wide globals, tears them down again and offers small database lookups over
 * gConnection. SetupGlobal fills the globals from the institution profile, the INI file and fixed
 * values; OpenConnection then takes its settings from the INI file too. UnloadAll goes the other
 * way: windows first, then the registered hooks, then both databases, then the report globals and
 * fonts. The lookup functions need an open gConnection.
 */
#include "shared/modGlobal.h"

#include "shared/Profile.h"
#include "shared/Version.h"
#include "shared/WindowManagement.h"
#include "shared/db/Catalogue.h"
#include "shared/db/Recordset.h"
#include "shared/modDeclares.h"
#include "shared/modHethong.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace modGlobal {

namespace {
std::vector<std::function<void()>> &unloadHooks()
{
    // A function-local static is built at its first use, so a hook can be added even while other
    // static objects are still being initialised.
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
} // namespace

void addUnloadHook(std::function<void()> hook)
{
    // Hooks run in the order they were added. They stay in the list afterwards, so a second
    // UnloadAll runs them again.
    unloadHooks().push_back(std::move(hook));
}

void SetupGlobal()
{
    const InstitutionProfile &p = profile();
    gMaDV = p.MaDV;
    gDonvi = p.Donvi;
    gDonviThe = p.DonviThe;
    gDonviKy = p.DonviKy;
    gDonviCQ = p.DonviCQ;
    gDonviCT = p.DonviCT;
    gDonviEN = p.DonviEN;
    gDonviTheEN = p.DonviTheEN;
    gDonviKyEN = p.DonviKyEN;
    gDonviCQEN = p.DonviCQEN;
    gDonviCTEN = p.DonviCTEN;

    // The expected schema version is the program's own constant, so a program
    // version such as 2.10 cannot change it.
    gVersionDB = version::kSchema;
    gTieude = p.ShowTieude ? QStringLiteral("Cadmostel ") + modNetRenew::GetExeVersion() : QString();
    gKetnoiKhoidong = true;
    gMainDaMo = false;
    gIniFile = QStringLiteral("Cadmostel.ini");
    bool ok = false;
    // Text that is no number and negative values fall back to 2: "abc" and "-1" both give 2, while
    // "0" is accepted.
    const int rows = modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("RowAdds"), QStringLiteral("2")).toInt(&ok);
    gRowAdds = ok && rows >= 0 ? rows : 2;
    gTruongSV = QStringLiteral(
        "'MaSV','Maso','Holot','Ten','Tenthuonggoi','Gioitinh','Ngaysinh','Noisinh','Nguyenquan','Hokhau',"
        "'Diachi','Dienthoai','Email','MaQT','MaDT','MaTG','MaKV','MaDTCS','MaDCS','MaTPGD','TrinhdoVH',"
        "'NgayDoanTN','NgayDangCS','NgayDangCSCT','SoCMND','NgaycapCMND','NoicapCMND','Sotaikhoan',"
        "'Khenthuong','Ghichu','SBDThiDH','Mon1','Mon2','Mon3','DiemUt','Thuong','Tong'");
    gTruongGV = QStringLiteral(
        "'MaGV','Maso','Holot','Ten','Viettat','Ngaysinh','Noisinh','Gioitinh','Nguyenquan','Hokhau',"
        "'Diachi','Dienthoai','Email','Chuyennganh','MaQT','MaDT','MaTG','MaHH','MaHV','MaDV','MaCV',"
        "'MaDCS','MaTPGD','DoanTN','DangCS','DangCSCT','SoCMND','NgaycapCMND','NoicapCMND','Sotaikhoan',"
        "'Khenthuong','Coquancongtac'");
    gChuyenPH = gChuyenSV = gChuyenGV = false;
    gGioBuoi = {7, 13, p.GioBuoiToi};
    gPhutBuoi = {0, 0, 0};
    gPhutTiet = 50;
    gSoTietBuoi = 6;
    gKeyLSHLuu = QStringLiteral("C");
    gBacDTLHPLuu = QStringLiteral("C");
    gKeyLHPLuu.clear();
    gKeyDVLuu.clear();
    gKeyNPLuu.clear();
    gNgaysinhField = QStringLiteral("Ngaysinh");
    gFontThuong = QFont(QStringLiteral("Tahoma"), 9);
    gFontThuong.setBold(false);
    gFontDam = QFont(QStringLiteral("Tahoma"), 9);
    gFontDam.setBold(true);
    gHocphiCoban = 120000;
    gTienFormat = modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("TienFormat"),
                                       QStringLiteral("###,###,###,###"));
    gThangXeploai = profile().ThangXeploai();
    gTinhtrangHienthi = GetHienthiDS();
}

// Returns false as soon as CloseLoadedForms or the main window refuses, before the hooks run and
// the databases close, so the program can go on working with its connections. Without a
// QApplication there are no widgets, and the window part is skipped.
bool UnloadAll(bool closeMain)
{
    if (QApplication::instance() && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        if (!modHethong::CloseLoadedForms())
            return false;
        // Closing one window can delete others (its shadow strips, windows it
        // owns): hold the list by guarded pointers.
        QList<QPointer<QWidget>> tops;
        for (QWidget *w : QApplication::topLevelWidgets())
            tops.append(w);
        for (const QPointer<QWidget> &w : tops) {
            // A guarded pointer turns null when its window is deleted, so it is tested before use.
            // frmMain is passed over here because it closes last, and only when closeMain asks for
            // it.
            if (!w || w->objectName() == QLatin1String("frmMain"))
                continue;
            if (w->isWindow() && w->isVisible())
                w->close();
            QCoreApplication::processEvents();
        }
        if (closeMain) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("frmMain") && !w->close())
                    return false;
        }
    }
    // The hooks run while both databases are still open, so they can still use them. An exception
    // from one hook is dropped so that the remaining hooks and the closing below still happen.
    for (auto &hook : unloadHooks()) {
        try {
            hook();
        } catch (...) {
        }
    }
    try {
        gConnection.close();
    } catch (...) {
    }
    try {
        gLocalDB.close();
    } catch (...) {
    }
    gDorongcot.clear();
    gNoidungBC.clear();
    gSoNoidungBC = 0;
    gFontThuong = QFont();
    gFontDam = QFont();
    return true;
}

// Goes together with GetDiemChuDat, which gives the letter for the same codes: "T" is 4.0 here and
// "D" there. The comparison is case-sensitive, and any other code gives 0 here and an empty string
// there.
float GetDiemDat(const QString &bacDT)
{
    if (bacDT == QLatin1String("C"))
        return profile().DiemDatC;
    if (bacDT == QLatin1String("T"))
        return 4.0f;
    return 0.0f;
}

QString GetDiemChuDat(const QString &bacDT)
{
    if (bacDT == QLatin1String("C"))
        return profile().DiemChuDatC;
    if (bacDT == QLatin1String("T"))
        return QStringLiteral("D");
    return {};
}

QString GetHienthiDS()
{
    // The padding guarantees four characters, so at(i) stays in range. "101" becomes "1010000", is
    // cut to "1010" and gives "0,2"; the default "1000" gives "0".
    const QString flags = (modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("HienthiDS"), QStringLiteral("1000"))
                           + QStringLiteral("0000"))
                              .left(4);
    QStringList out;
    for (int i = 0; i < 4; ++i)
        if (flags.at(i) == QLatin1Char('1'))
            out << QString::number(i);
    return out.join(QLatin1Char(','));
}

QString OpenConnection()
{
    using modDeclares::ReadIni;
    const QString server = ReadIni(QStringLiteral("OPTION"), QStringLiteral("ServerName"), QString());
    const QString user = ReadIni(QStringLiteral("OPTION"), QStringLiteral("UserName"), QString());
    QString pass = modHethong::ScrambleText(ReadIni(QStringLiteral("OPTION"), QStringLiteral("Password"), QString()));
    // A result of "@" stands for an empty password.
    if (pass == QLatin1String("@"))
        pass.clear();
    const QString database = ReadIni(QStringLiteral("OPTION"), QStringLiteral("DatabaseName"), QString());
    return OpenConnectionWith(server, user, pass, database);
}

QString OpenConnectionWith(const QString &server, const QString &login, const QString &password,
                           const QString &database)
{
    db::ConnectionSettings s;
    s.server = server;
    s.user = login;
    s.password = password;
    s.database = database;
    return gConnection.open(s);
}

// Names can't be bound as SQL parameters, so table and columns go through the db checks and the
// returned names are put into the text; the value itself is bound. With several matching rows
// LIMIT 1 takes one of them, and no order is set.
QString GetFieldValue(const QString &table, const QString &keyColumn, const QVariant &keyValue,
                      const QString &field)
{
    const QString t = db::checkedTable(gConnection, table);
    const QString k = db::checkedColumn(gConnection, t, keyColumn);
    const QString f = db::checkedColumn(gConnection, t, field);
    const db::Value v = gConnection.scalar(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1").arg(f, t, k), {keyValue});
    return v.toString();
}

QString GetFieldValue2(const QString &table, const QString &key1, const QVariant &value1,
                       const QString &key2, const QVariant &value2, const QString &field)
{
    const QString t = db::checkedTable(gConnection, table);
    const QString k1 = db::checkedColumn(gConnection, t, key1);
    const QString k2 = db::checkedColumn(gConnection, t, key2);
    const QString f = db::checkedColumn(gConnection, t, field);
    // The four-argument arg fills all markers in one pass, so a name is never searched for markers
    // itself. The values must be bound in the order of the two question marks.
    const db::Value v = gConnection.scalar(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ? LIMIT 1").arg(f, t, k1, k2), {value1, value2});
    return v.toString();
}

float SumField(const QString &sql, const QString &field, const db::Params &params)
{
    db::Recordset rs = db::Recordset::open(gConnection, sql, params);
    // The column is looked up before the loop, so a wrong name throws even when the query returns
    // no rows. With a right name and no rows the sum is 0.
    const int col = rs.fieldIndex(field);
    if (col < 0)
        throw db::DbError(QStringLiteral("Không có cột %1.").arg(field));
    float total = 0;
    for (int r = 0; r < rs.rowCount(); ++r) {
        // Null cells are skipped. Each addition is done in double and the running total is then
        // stored as a float.
        const db::Value v = rs.at(r, col);
        if (!v.isNull())
            total = float(total + v.toDouble());
    }
    return total;
}

// The widths are appended in TT order, so a position in gDorongcot is the column's place in the
// report. The old list is cleared first and does not survive a failure.
void LoadDorongcot(const QString &maBC)
{
    gDorongcot.clear();
    gConnection.forEach(QStringLiteral("SELECT MaCot, Dorong FROM Dorongcot WHERE MaBC = ? ORDER BY TT"), {maBC},
                        [&](const QSqlQuery &q) {
                            // The INI entry, with the report code as section and MaCot as key,
                            // overrides the width from the table, which serves as the default.
                            // Either one must be a whole number; "12a" throws.
                            const QString width = modDeclares::ReadIni(maBC, q.value(0).toString(),
                                                                       db::Value(q.value(1)).toString());
                            bool ok = false;
                            const int w = width.toInt(&ok);
                            if (!ok)
                                throw db::DbError(QStringLiteral("Độ rộng cột %1 của báo cáo %2 không hợp lệ: %3")
                                                      .arg(q.value(0).toString(), maBC, width));
                            gDorongcot.append(w);
                        });
}

// Compares without regard to case and with blanks trimmed on both sides, so " maso " finds "MaSo".
bool KiemtraCot(const QString &table, const QString &column)
{
    const QString t = db::checkedTable(gConnection, table);
    const QString want = column.trimmed();
    for (const QString &c : gConnection.columns(t))
        if (c.trimmed().compare(want, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool KiemtraCotSys(const QString &table, const QString &column)
{
    // A table that does not exist gives false here, whereas KiemtraCot passes the name to
    // checkedTable. Only the wanted name is trimmed, not the names from the database.
    if (!gConnection.tableExists(table))
        return false;
    const QString want = column.trimmed();
    for (const QString &c : gConnection.columns(table))
        if (c.compare(want, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace modGlobal
