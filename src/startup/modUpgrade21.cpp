// Upgrade step 21: from version 11 to version 21 (master's records, theses and
// defences, exam postponement, result kinds, nationalities, holidays).
//
// As in step 11 every column, table and key is tested by itself; a fill of
// existing rows runs in the run that adds its column, and the seeds of a group
// run when the group's first column is added.
#include "startup/modSchema.h"

#include "startup/SchemaTables.h"
#include "startup/UpgradeHelpers.h"
#include "startup/UpgradeSeeds.h"

using namespace db;
using namespace db::col;

namespace modSchema {

using upgrade::add;
using upgrade::create;

void UpgradeTo21(Connection &c)
{
    // 1-3.
    add(c, "Khoahoc", integer("Nam"));
    if (add(c, "Nganhhoc", text("Manganh", 50)))
        c.exec(QStringLiteral("UPDATE Nganhhoc SET Manganh = substr(MaNG, 2, 3)"));
    create(c, "TabCfgHV");
    create(c, "TabCfgHV2");

    // 4: the master's student and the column set of the master's-student grid.
    const bool masterAdded = add(c, "Sinhvien", text("TrinhdoNN", 50));
    add(c, "Sinhvien", text("Coquancongtac", 200));
    add(c, "Sinhvien", text("Chucvucongtac", 100));
    add(c, "Sinhvien", text("TruongdaotaoDH", 200));
    add(c, "Sinhvien", text("NganhdaotaoDH", 100));
    add(c, "Sinhvien", text("HedaotaoDH", 100));
    add(c, "Sinhvien", text("NamtotnghiepDH", 50));
    add(c, "Sinhvien", text("XeploaitotnghiepDH", 50));
    if (masterAdded)
        seed::ThemTabCfgHV_Hocvien(c);

    // 5: the term calendar of the master's level.
    add(c, "Hocky", dateTime("NgaybatdauT"));
    add(c, "Hocky", integer("SotuanT"));
    add(c, "Hocky", dateTime("NgayketthucT"));
    for (const char *name : {"DkKehoach_tuT", "DkKehoach_denT", "DkHoclai_tuT", "DkHoclai_denT", "DkHoccaithien_tuT",
                             "DkHoccaithien_denT", "DkTudo_tuT", "DkTudo_denT"})
        add(c, "Hocky", dateTime(QLatin1String(name)));
    add(c, "Hocky", integer("DangkyhocT"));

    // 6-7.
    seed::ThemNoidungBC_BDLHP2_21(c);
    create(c, "ChuctrachHD");
    seed::ThemDanhmuc_ChuctrachHD(c);

    // 8-10: admission and thesis of a master's student, committees and defences.
    add(c, "Sinhvien", text("QDTrungtuyen", 200));
    const bool thesisAdded = add(c, "Sinhvien", text("QDDetai", 200));
    add(c, "Sinhvien", text("TenDetai", 500));
    add(c, "Sinhvien", text("TenDetaiEN", 500));
    add(c, "Sinhvien", text("MaGVHD", 10));
    add(c, "Sinhvien", text("GhichuDetai", 200));
    if (thesisAdded)
        seed::ThemNoidung_Detai(c);
    create(c, "Hoidong");
    create(c, "Baove");
    seed::ThemNoidung_Hoidong(c);
    seed::ThemNoidungBC_Hocvien(c);

    // 11-12: kinds and terms of results.
    const bool kindAdded = add(c, "Ketqua", integer("Loai").withDefault("0"));
    add(c, "Ketqua", text("Ghichu", 200));
    if (kindAdded) {
        c.exec(QStringLiteral("UPDATE Ketqua SET Loai = 0"));
        seed::ThemNoidung_Mienhoc(c);
    }
    if (add(c, "Ketqua", text("MaHK", 10)))
        c.exec(QStringLiteral("UPDATE Ketqua SET MaHK = substr(MaLHP, 1, 3) WHERE MaLHP IS NOT NULL"));

    // 13-14.
    seed::ThemDorongcot_GhichuBangdiem(c);
    seed::ThemMenuSinhvien_Tichluy(c);

    // 15: exam postponement and exam registration.
    const bool postponementAdded = add(c, "SinhvienLopHP", bit("Hoanthi").withDefault("0"));
    add(c, "SinhvienLopHP", dateTime("ThoihanHoanthi"));
    add(c, "SinhvienLopHP", text("LydoHoanthi", 200));
    add(c, "SinhvienLopHP", bit("Dangkythi").withDefault("0"));
    add(c, "SinhvienLopHP", text("GhichuDangkythi", 200));
    add(c, "SinhvienLopHP", bit("DaThiL1").withDefault("0"));
    add(c, "SinhvienLopHP", bit("DaThiL2").withDefault("0"));
    add(c, "SinhvienLopHP", bit("QuahanHoanthi").withDefault("0"));
    if (postponementAdded)
        seed::DoiNoidung_Phongthi(c);

    // 16: forced-fail marks.
    for (const char *table : {"KetquaLopHP1", "KetquaLopHP1DC", "KetquaLopHP2", "KetquaLopHP2DC"})
        add(c, table, integer("DiemF"));

    // 17-18: English names of academic titles and degrees, each table tested by itself.
    seed::ThemBaocao_BDSVTNTHS(c);
    add(c, "Hocham", text("HochamEN", 100));
    add(c, "Hocham", text("ViettatEN", 50));
    add(c, "Hocvi", text("HocviEN", 100));
    add(c, "Hocvi", text("ViettatEN", 50));

    // 19-22.
    seed::ThemHocphan_Luanvan(c);
    seed::ThemDorongcot_MaHPBangdiem(c);
    seed::ThemBaocao_BDSVHTTHS(c);
    create(c, "t_Slider");
    seed::ThemMenuAdmin_Slider(c);

    // 23-24: online contacts of the portal; longer report texts with their heights.
    add(c, "t_Tructuyen", integer("Skype").withDefault("0"));
    schema::changeColumnType(c, QStringLiteral("NoidungBC"), text(QStringLiteral("NoidungVN"), 3000));
    schema::changeColumnType(c, QStringLiteral("NoidungBC"), text(QStringLiteral("NoidungEN"), 3000));
    const bool heightsAdded = add(c, "NoidungBC", integer("ChieucaoVN"));
    add(c, "NoidungBC", integer("ChieucaoEN"));
    if (heightsAdded)
        seed::ChepNoidungBC_IniString(c);

    // 25-29.
    seed::ThemBaocao_QDHDCLV(c);
    add(c, "Giaovien", text("Coquancongtac", 200));
    seed::ThemTabCfgGV_Coquancongtac(c);
    seed::ThemBaocao_GCNTNTHS(c);
    seed::ThemNoidungBC_SoChungnhan(c);
    seed::ThemBaocao_QDGDTLV(c);
    seed::ThemBaocao_QDGDTLVDS(c);
    seed::ThemNoidungBC_QDGDTLVDS_21(c);

    // 30-33: holidays, thesis decision date, admission to the defence.
    create(c, "Ngaynghile");
    seed::ThemDanhmuc_Ngaynghile(c);
    add(c, "Sinhvien", dateTime("NgayQDDetai"));
    add(c, "Baove", dateTime("NgayQDHoidong"));
    add(c, "Sinhvien", integer("BaoveLV").withDefault("0"));
    add(c, "Sinhvien", text("GhichuBaoveLV", 200));
    seed::ThemNoidung_XetBaove(c);
    seed::ThemBaocao_QDCNTNDS(c);

    // 34-37: nationalities.
    if (add(c, "Sinhvien", text("MaQT", 10)))
        seed::ThemTabCfg_Quoctich(c);
    create(c, "Quoctich");
    const auto nationality = schemaTables::addedKey(QStringLiteral("FK_SinhVien_Quoctich"));
    schema::addForeignKey(c, nationality.first, nationality.second);
    seed::ThemDanhmuc_Quoctich(c);
    c.exec(QStringLiteral("UPDATE Quoctich SET Macdinh = 0 WHERE Macdinh IS NULL"));
    seed::DoiTenBaocao_DSBTN(c);

    // 38-40: committee fees.
    seed::ThemBaocao_DSBTNTHS(c);
    if (add(c, "ChuctrachHD", integer("Thulao")))
        c.exec(QStringLiteral("UPDATE ChuctrachHD SET Thulao = 832000 WHERE Thulao IS NULL"));
    seed::ThemBaocao_QDHDCLVDS(c);
}

} // namespace modSchema
