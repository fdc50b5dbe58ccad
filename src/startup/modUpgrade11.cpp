// Upgrade step 11: from the base schema (version 10) to version 11.
//
// The order of work is kept as the upgrade has always run it, since schema
// changes and seeded rows depend on each other (the first report rows are
// written before the report table gains any column). Every column, table and
// key is tested by itself before it is added; a fill of existing rows belongs
// to its column and runs only in the run that adds the column, and the seeds
// and data changes of a group run when the group's first column is added.
#include "startup/modSchema.h"

#include "startup/SchemaTables.h"
#include "startup/UpgradeHelpers.h"
#include "startup/UpgradeSeeds.h"

#include <QHash>

using namespace db;
using namespace db::col;

namespace modSchema {

using upgrade::add;
using upgrade::create;

namespace {

// The planned term of a curriculum row: the course year y (two digits) and the
// row's term h within the programme give year y + (h - 1) / 2 and its term 1 or
// 2, written as a three-character term code ("091" for y = 9, h = 1). Rows whose
// term or course year is no number keep Null.
QString plannedTerm(int y, int h)
{
    const int year = y + (h - 1) / 2;
    const int term = h - 2 * ((h - 1) / 2);
    return QStringLiteral("%1%2").arg(year, 2, 10, QLatin1Char('0')).arg(term);
}

void fillPlannedTerms(Connection &c, const QString &table, bool byClass)
{
    // One update per course year and term: the pairs are few, the rows many.
    const QString yearExpr = byClass ? QStringLiteral("substr(MaL, 2, 2)") : QStringLiteral("'10'");
    QVector<QPair<QString, int>> pairs;
    c.forEach(QStringLiteral("SELECT DISTINCT %1, Hocky FROM %2 WHERE Hocky IS NOT NULL").arg(yearExpr, table), {},
              [&](const QSqlQuery &q) { pairs.append({q.value(0).toString(), q.value(1).toInt()}); });
    for (const auto &p : pairs) {
        bool ok = false;
        const int y = p.first.toInt(&ok);
        if (!ok || p.first.size() != 2 || p.second < 1)
            continue;
        if (byClass)
            c.exec(QStringLiteral("UPDATE CTDTLop SET MaHK = ? WHERE substr(MaL, 2, 2) = ? AND Hocky = ?"),
                   {plannedTerm(y, p.second), p.first, p.second});
        else
            c.exec(QStringLiteral("UPDATE CTDT SET MaHK = ? WHERE Hocky = ?"), {plannedTerm(y, p.second), p.second});
    }
}

} // namespace

void UpgradeTo11(Connection &c)
{
    // 1-3: sections and enrolments.
    if (add(c, "LopHP", real("SoTC")))
        c.exec(QStringLiteral("UPDATE LopHP SET SoTC = 10"));
    add(c, "LopHP", integer("Tongsotiet"));
    add(c, "LopHP", integer("Sotiettuan"));
    add(c, "LopHP", integer("Solanmin"));
    add(c, "LopHP", integer("Solanmax"));
    add(c, "LopHP", text("MaLP", 10));
    if (add(c, "SinhvienLopHP", bigInt("Hocphi")))
        c.exec(QStringLiteral("UPDATE SinhvienLopHP SET Hocphi = 1200000"));

    // 4: report rows that go in while Baocao still has its thirty base columns.
    seed::ThemBaocao_KQDKH(c);
    seed::ThemBaocao_BDSVTN(c);
    seed::ThemBaocao_BDSVHT(c);
    seed::ThemBaocao_BDSVHK(c);

    // 5-6.
    add(c, "Baocao", image("ChukyLeft"));
    add(c, "Baocao", image("ChukyRight"));
    if (add(c, "Baocao", text("Dvtructhuoc", 200)))
        c.exec(QStringLiteral("UPDATE Baocao SET DvCT = 0"));
    add(c, "SinhvienLopHP", integer("TTHP"));

    // 7-10: column sets and user-added columns.
    seed::ThemTabCfg_Step11(c);
    create(c, "TabCfg2");
    create(c, "TabCfgGV2");
    seed::ThemNoidung_DinhnghiaCot(c);
    seed::ThemTabCfgGV_Step11(c);

    // 11-13.
    if (add(c, "Hocphan", text("Maso", 20)))
        c.exec(QStringLiteral("UPDATE Hocphan SET Maso = MaHP WHERE Maso IS NULL"));
    add(c, "Sinhvien", text("Email", 200));
    seed::ThemTabCfg_Email(c);
    // A student without a first term gets term 1 of the course year in the code.
    c.exec(QStringLiteral("UPDATE Sinhvien SET MaHKdau = substr(MaSV, 2, 2) || '1' WHERE MaHKdau IS NULL"));

    // 14: teaching weeks of every section.
    if (add(c, "LopHP", text("Tuanhoc", 100))) {
        seed::ThemDorongcot_KQDKH_Tuanhoc(c);
        upgradeCalls::CapnhatTuanhocTatca(c);
    }

    // 15-16.
    seed::ThemMenuSinhvien_Hocphi(c);
    seed::ThemNoidung_Diemdanh(c);

    // 17-21: exam eligibility and exam rooms.
    add(c, "SinhvienLopHP", integer("Sotietnghi"));
    add(c, "SinhvienLopHP", bit("ThiL1").withDefault("0"));
    add(c, "SinhvienLopHP", bit("ThiL2").withDefault("0"));
    add(c, "SinhvienLopHP", text("GhichuXetThi", 200));
    create(c, "Phongthi1");
    create(c, "Phongthi2");
    add(c, "SinhvienLopHP", text("MaPT1", 10));
    add(c, "SinhvienLopHP", text("MaPT2", 10));
    add(c, "SinhvienLopHP", integer("TTPT1"));
    add(c, "SinhvienLopHP", integer("TTPT2"));
    for (const char *name : {"FK_SinhvienLopHP_Phongthi1", "FK_SinhvienLopHP_Phongthi2"}) {
        const auto key = schemaTables::addedKey(QLatin1String(name));
        schema::addForeignKey(c, key.first, key.second);
    }
    seed::ThemNoidung_Phongthi(c);

    // 22-25.
    add(c, "Phongthi1", text("Ghichu", 100));
    add(c, "Phongthi2", text("Ghichu", 100));
    add(c, "TKB", text("Ghichu", 100));
    seed::ThemNoidung_ThongkeTKB(c);
    add(c, "TongketHK", real("SotinchiMin"));
    add(c, "TongketHK", real("SotinchiMax"));
    add(c, "TongketHK", text("GhichuKLDK", 100));
    seed::ThemNoidung_KhoiluongDangky(c);

    // 26-27: planned term of every curriculum row.
    if (add(c, "CTDTLop", text("MaHK", 10)))
        fillPlannedTerms(c, QStringLiteral("CTDTLop"), true);
    if (add(c, "CTDT", text("MaHK", 10)))
        fillPlannedTerms(c, QStringLiteral("CTDT"), false);

    // 28-31.
    seed::ThemNoidung_HocbongNamhoc(c);
    c.exec(QStringLiteral("UPDATE Giaovien SET Viettat = Ten WHERE Viettat IS NULL"));
    seed::ThemBaocao_GCN(c);
    create(c, "IniString");

    // 32: report language and report texts.
    const bool languageAdded = add(c, "Baocao", integer("Ngonngu").withDefault("0"));
    if (languageAdded)
        c.exec(QStringLiteral("UPDATE Baocao SET Ngonngu = 0 WHERE Ngonngu IS NULL"));
    if (add(c, "Baocao", integer("TiengAnh").withDefault("1"))) {
        c.exec(QStringLiteral("UPDATE Baocao SET TiengAnh = 1 WHERE TiengAnh IS NULL"));
        c.exec(QStringLiteral("UPDATE Baocao SET TiengAnh = 0 WHERE MaBC IN "
                              "('B_LAI', 'BK_HP', 'BK_HPN', 'DSBTN', 'DSGRID', 'DSLOP', 'TH_SV')"));
    }
    create(c, "NoidungBC");
    if (languageAdded) {
        seed::ThemNoidungBC_DSDDA(c);
        seed::ThemNoidungBC_BDLHP1(c);
        seed::ThemNoidungBC_BDLHP2(c);
        seed::ThemNoidungBC_DSTHI(c);
        seed::ThemNoidungBC_BDSVHK(c);
        seed::ThemNoidungBC_BDSVHT(c);
        seed::ThemNoidungBC_BDSVTN(c);
        seed::ThemNoidungBC_GCN(c);
        seed::ThemNoidungBC_KQDKH(c);
        seed::ThemNoidungBC_TKBGV(c);
        seed::ThemNoidungBC_TKBSV(c);
        seed::ThemNoidungBC_TKBPH(c);
        seed::ThemNoidungBC_TKBLHP(c);
    }

    // 33-39.
    seed::ThemBaocao_DSTHIGD1(c);
    seed::ThemBaocao_GCN2(c);
    if (add(c, "Loaidiem", text("ViettatEN", 50)))
        c.exec(QStringLiteral("UPDATE Loaidiem SET ViettatEN = Viettat WHERE ViettatEN IS NULL"));
    seed::ThemBaocao_GCNTNTT(c);
    if (add(c, "Hocphan", text("HocphanEN", 200)))
        c.exec(QStringLiteral("UPDATE Hocphan SET HocphanEN = Hocphan WHERE HocphanEN IS NULL"));
    if (add(c, "Hocphan", text("ViettatEN", 100)))
        c.exec(QStringLiteral("UPDATE Hocphan SET ViettatEN = Viettat WHERE ViettatEN IS NULL"));
    seed::ThemBaocao_GCNKQHT(c);
    seed::ThemDorongcot_BangdiemMoi(c);

    // 40-41: signatures and the portal's English language.
    add(c, "Baocao", text("TLLeft2", 255));
    add(c, "Baocao", text("TL2", 255));
    if (c.scalar(QStringLiteral("SELECT count(*) FROM t_Lang WHERE IDLang = 'EN'")).toInt() == 0)
        c.exec(QStringLiteral("INSERT INTO t_Lang (IDLang, Lang, TT) VALUES ('EN', 'English', 2)"));
    if (add(c, "t_Quangcao", text("IDLang", 50)))
        c.exec(QStringLiteral("UPDATE t_Quangcao SET IDLang = 'VN' WHERE IDLang IS NULL"));

    // 42-47.
    seed::ThemBaocao_TUIDETHI(c);
    add(c, "Phongthi1", text("MaGVCT", 10));
    add(c, "Phongthi2", text("MaGVCT", 10));
    seed::ThemBaocao_TUIBAITHI(c);
    seed::ThemNoidung_NhapdiemThiPhong(c);
    seed::ThemBaocao_BTKHK(c);
    seed::ThemBaocao_BTKTL(c);

    // 48: grade-entry periods of sections replace the old entry lock right.
    const bool entryAdded = add(c, "LopHP", bit("NhapdiemKiemtraL1").withDefault("0"));
    add(c, "LopHP", bit("NhapdiemKiemtraL2").withDefault("0"));
    add(c, "LopHP", dateTime("Nhapdiemtungay"));
    add(c, "LopHP", dateTime("Nhapdiemdenngay"));
    if (entryAdded) {
        seed::ThemNoidung_ThoihanNhapdiem(c);
        c.exec(QStringLiteral("DELETE FROM Rights WHERE MaND = 'TC_LHP_KHOAND'"));
        c.exec(QStringLiteral("DELETE FROM Noidung WHERE MaND = 'TC_LHP_KHOAND'"));
    }

    // 49-50. The year averages belong to the year summary whether or not its
    // report row was there before.
    seed::ThemNoidung_NhapdiemKiemtraThi(c);
    seed::ThemBaocao_BTKNH(c);
    add(c, "TongketNH", real("DTB1"));
    add(c, "TongketNH", real("DTB2"));
    add(c, "TongketNH", real("DTB"));
    add(c, "TongketNH", real("DTBBon"));

    // 51: student status.
    if (add(c, "Sinhvien", integer("Tinhtrang").withDefault("0")))
        c.exec(QStringLiteral("UPDATE Sinhvien SET Tinhtrang = 0 WHERE Tinhtrang IS NULL"));
    if (add(c, "QTHoctap", text("Ghichu", 255)))
        c.exec(QStringLiteral("UPDATE QTHoctap SET Ghichu = Lop WHERE Lop IS NOT NULL"));

    // 52-55. The unit price belongs to the section whether or not the annex report was there.
    seed::ThemBaocao_PLHDGD(c);
    add(c, "LopHP", integer("Dongia"));
    seed::DoiNoidungBC_PLHDGD(c);
    seed::ThemMenuGiaovien_Nhapdiem(c);
    seed::ThemNoidungBC_Chuyennganh(c);

    // 56: specialisations.
    const bool specialisationAdded = add(c, "Nganhhoc", text("DacdiemEN", 200));
    add(c, "Nganhhoc", text("ThuocnganhEN", 200));
    create(c, "Chuyennganh");
    add(c, "Sinhvien", text("MaCNG", 10));
    if (specialisationAdded)
        seed::ThemNoidung_Chuyennganh(c);

    // 57-58: course names in both languages, English report texts.
    if (add(c, "Hocphan", text("HocphanVN", 200)))
        c.exec(QStringLiteral("UPDATE Hocphan SET HocphanVN = Hocphan WHERE HocphanVN IS NULL"));
    if (add(c, "Hocphan", text("ViettatVN", 100)))
        c.exec(QStringLiteral("UPDATE Hocphan SET ViettatVN = Viettat WHERE ViettatVN IS NULL"));
    for (const char *name : {"TieudeEN", "NoikyEN", "TLEN", "TL2EN", "CVNguoikyEN", "NguoikyEN", "TLLeftEN", "TLLeft2EN",
                             "CVNguoikyLeftEN", "NguoikyLeftEN"})
        add(c, "Baocao", text(QLatin1String(name), 255));

    // 59-63.
    seed::ThemNoidungBC_Ketquarenluyen(c);
    seed::ThemBaocao_BDSVNH(c);
    if (add(c, "Lop", integer("DangkyCN").withDefault("0")))
        c.exec(QStringLiteral("UPDATE Lop SET DangkyCN = 0 WHERE DangkyCN IS NULL"));
    seed::ThemMenu_DangkyChuyennganh(c);
    seed::ThemDorongcot_BKHPN_Maso(c);
}

} // namespace modSchema
