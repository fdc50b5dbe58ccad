/*
 * Fills an institution profile from the PROFILE section of an INI file. load starts from the
 * struct's defaults and passes the current value, or an empty text for numbers, as the fallback of
 * each read; a number that fails to parse or is out of range is dropped silently and the default
 * stays. loadProfile assigns the result into the one object profile() hands out, so callers see
 * plain defaults before it runs, and references they hold stay valid but change content.
 */
#include "shared/Profile.h"

#include "shared/Ini.h"
#include "shared/Paths.h"

#include <QFileInfo>

namespace {

// Letter case and surrounding spaces do not matter. Any text outside the two lists, such as "on",
// gives def. The default is itself passed to read as "1" or "0", so it comes back through the same
// parsing.
bool readBool(const IniFile &f, const char *key, bool def)
{
    const QString v = f.read(QStringLiteral("PROFILE"), QLatin1String(key), def ? QStringLiteral("1") : QStringLiteral("0"))
                          .trimmed()
                          .toLower();
    if (v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("-1"))
        return true;
    if (v == QLatin1String("0") || v == QLatin1String("false") || v == QLatin1String("no"))
        return false;
    return def;
}

QString readText(const IniFile &f, const char *key, const QString &def)
{
    return f.read(QStringLiteral("PROFILE"), QLatin1String(key), def);
}

} // namespace

InstitutionProfile InstitutionProfile::load(const QString &path)
{
    InstitutionProfile p;
    if (!QFileInfo::exists(path))
        return p;
    const IniFile f(path);
    p.MaDV = readText(f, "MaDV", p.MaDV).toUpper();
    p.Donvi = readText(f, "Donvi", p.Donvi);
    p.DonviThe = readText(f, "DonviThe", p.DonviThe);
    p.DonviKy = readText(f, "DonviKy", p.DonviKy);
    p.DonviCQ = readText(f, "DonviCQ", p.DonviCQ);
    p.DonviCT = readText(f, "DonviCT", p.DonviCT);
    p.DonviEN = readText(f, "DonviEN", p.DonviEN);
    p.DonviTheEN = readText(f, "DonviTheEN", p.DonviTheEN);
    p.DonviKyEN = readText(f, "DonviKyEN", p.DonviKyEN);
    p.DonviCQEN = readText(f, "DonviCQEN", p.DonviCQEN);
    p.DonviCTEN = readText(f, "DonviCTEN", p.DonviCTEN);
    p.NoiKy = readText(f, "NoiKy", p.NoiKy);
    p.NguoiKy = readText(f, "NguoiKy", p.NguoiKy);

    // ShowTieude and AnThuonghieu are one value; AnThuonghieu wins when both are given.
    p.ShowTieude = readBool(f, "ShowTieude", p.ShowTieude);
    // The empty fallback shows whether the key was given at all. Its sense is the opposite of
    // ShowTieude, so both the default and the result are negated: AnThuonghieu=1 gives ShowTieude
    // false, while an unreadable value returns !ShowTieude and leaves ShowTieude as it was.
    if (!f.read(QStringLiteral("PROFILE"), QStringLiteral("AnThuonghieu"), QString()).isEmpty())
        p.ShowTieude = !readBool(f, "AnThuonghieu", !p.ShowTieude);
    bool ok = false;
    // An absent key reads as empty text, toInt then clears ok and the default stays; 0 and 23 are
    // accepted, 24 is not.
    const int hour = readText(f, "GioBuoiToi", QString()).toInt(&ok);
    if (ok && hour >= 0 && hour < 24)
        p.GioBuoiToi = hour;
    // toFloat expects a decimal point whatever the system locale: 4.5 is read, 4,5 fails and keeps
    // the default.
    const float pass = readText(f, "DiemDatC", QString()).toFloat(&ok);
    if (ok && pass > 0)
        p.DiemDatC = pass;
    // A blank entry trims to nothing and is ignored, so it cannot erase the default letter.
    const QString letter = readText(f, "DiemChuDatC", p.DiemChuDatC).trimmed().toUpper();
    if (!letter.isEmpty())
        p.DiemChuDatC = letter;
    p.TenBangCunhan = readBool(f, "TenBangCunhan", p.TenBangCunhan);
    p.BonHockyNam = readBool(f, "BonHockyNam", p.BonHockyNam);
    p.DungNgaysinh2 = readBool(f, "DungNgaysinh2", p.DungNgaysinh2);
    p.DungNhapdiem2 = readBool(f, "DungNhapdiem2", p.DungNhapdiem2);
    p.ShowWebCapnhat = readBool(f, "ShowWebCapnhat", p.ShowWebCapnhat);
    p.HocphiTuychon = readBool(f, "HocphiTuychon", p.HocphiTuychon);
    p.DungPhieuthu153 = readBool(f, "DungPhieuthu153", p.DungPhieuthu153);
    p.HienSaochepLop = readBool(f, "HienSaochepLop", p.HienSaochepLop);
    const int layout = readText(f, "MauPhieuthu", QString()).toInt(&ok);
    if (ok && layout >= 0 && layout <= 2)
        p.MauPhieuthu = layout;
    const int block = readText(f, "DorongDonviPhieuthu", QString()).toInt(&ok);
    if (ok && block > 0)
        p.DorongDonviPhieuthu = block;
    p.InNgaygioPhieuthu = readBool(f, "InNgaygioPhieuthu", p.InNgaygioPhieuthu);
    p.TieudeDonviRong = readBool(f, "TieudeDonviRong", p.TieudeDonviRong);
    p.HienthiTenEN = readBool(f, "HienthiTenEN", p.HienthiTenEN);
    p.InChukyTheSV = readBool(f, "InChukyTheSV", p.InChukyTheSV);
    const int scale = readText(f, "ThangDiemChu", QString()).toInt(&ok);
    if (ok && scale >= 0 && scale <= 2)
        p.ThangDiemChu = scale;
    p.XeploaiThang10 = readBool(f, "XeploaiThang10", p.XeploaiThang10);
    p.TrongsoThi70 = readBool(f, "TrongsoThi70", p.TrongsoThi70);
    p.KetquaLanCuoi = readBool(f, "KetquaLanCuoi", p.KetquaLanCuoi);
    p.CanhcaoNoTinchi = readBool(f, "CanhcaoNoTinchi", p.CanhcaoNoTinchi);
    p.TieudeHeso = readBool(f, "TieudeHeso", p.TieudeHeso);
    p.DaotaoTiengAnh = readBool(f, "DaotaoTiengAnh", p.DaotaoTiengAnh);
    p.ThangDiemCong = readBool(f, "ThangDiemCong", p.ThangDiemCong);
    p.KhoiluongDKCao = readBool(f, "KhoiluongDKCao", p.KhoiluongDKCao);
    p.HienTenDetaiEN = readBool(f, "HienTenDetaiEN", p.HienTenDetaiEN);
    const QString server = readText(f, "UpdateServer", p.UpdateServer).trimmed();
    if (!server.isEmpty())
        p.UpdateServer = server;
    // Stored even when it trims to nothing, unlike UpdateServer.
    p.UpdateKey = readText(f, "UpdateKey", p.UpdateKey).trimmed();
    return p;
}

InstitutionProfile &profile()
{
    static InstitutionProfile p;
    return p;
}

void loadProfile()
{
    profile() = InstitutionProfile::load(paths::programFile(QStringLiteral("Cadmostel.profile")));
}
