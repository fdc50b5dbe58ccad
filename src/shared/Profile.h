#pragma once
#include <QString>

// The institution profile: installation settings read once at start from
// Cadmostel.profile (INI format, section PROFILE) in the program folder, with
// the defaults below. Nothing changes it while the program runs.
struct InstitutionProfile {
    // Unit code and names.
    QString MaDV = QStringLiteral("CDM");
    QString Donvi = QStringLiteral("TRƯỜNG ĐẠI HỌC CADMOSTEL");
    QString DonviThe = QStringLiteral("TRƯỜNG ĐẠI HỌC CADMOSTEL");
    // The institution's name in issuer lines ("HIỆU TRƯỞNG " + this + " CHỨNG NHẬN").
    QString DonviKy = QStringLiteral("TRƯỜNG ĐẠI HỌC CADMOSTEL");
    QString DonviCQ = QStringLiteral("BỘ GIÁO DỤC VÀ ĐÀO TẠO");
    QString DonviCT;
    QString DonviEN = QStringLiteral("CADMOSTEL UNIVERSITY");
    QString DonviTheEN = QStringLiteral("CADMOSTEL UNIVERSITY");
    QString DonviKyEN = QStringLiteral("CADMOSTEL UNIVERSITY");
    QString DonviCQEN = QStringLiteral("MINISTRY OF EDUCATION AND TRAINING");
    QString DonviCTEN;
    // Place of signing and default signer that seeded report rows receive.
    QString NoiKy;
    QString NguoiKy;

    // Behaviour options (shared services).
    bool ShowTieude = true; // stored inverted as AnThuonghieu as well
    int GioBuoiToi = 19;
    float DiemDatC = 4.0f;
    QString DiemChuDatC = QStringLiteral("D");
    bool TenBangCunhan = false;
    bool BonHockyNam = false;
    // Start-up, main window, fees.
    bool DungNgaysinh2 = false;
    bool DungNhapdiem2 = false;
    bool ShowWebCapnhat = true;
    // A course section may be saved with a fee per credit of 0.
    bool HocphiTuychon = false;
    bool DungPhieuthu153 = false;
    // Receipt layout of the payment windows: 0 plain, 1 official fee receipt, 2 VAT receipt.
    int MauPhieuthu = 0;
    // Width (twips) of the institution block at the top left of the plain receipt.
    int DorongDonviPhieuthu = 5000;
    // The official receipt prints the server's date and time at the foot of each copy.
    bool InNgaygioPhieuthu = true;
    // The record list copies its students to a class instead of moving them into the chosen list.
    bool HienSaochepLop = false;
    // Reports and catalogues.
    bool TieudeDonviRong = false;
    bool HienthiTenEN = false;
    // Student cards carry the signature block.
    bool InChukyTheSV = true;
    // Grade engine.
    int ThangDiemChu = 0;
    bool XeploaiThang10 = false;
    // Suffix of the classification scale's columns: "Bon" (4-point) unless
    // the institution classifies on the 10-point scale.
    QString ThangXeploai() const { return XeploaiThang10 ? QString() : QStringLiteral("Bon"); }
    bool TrongsoThi70 = false;
    bool KetquaLanCuoi = false;
    bool CanhcaoNoTinchi = false;
    bool TieudeHeso = false;
    // Presets of transcripts and graduation.
    bool DaotaoTiengAnh = false;
    bool ThangDiemCong = false;
    // Higher default credit loads per term (18 standard, 14 weak instead of 14 and 10).
    bool KhoiluongDKCao = false;
    // The thesis topics window shows the English titles.
    bool HienTenDetaiEN = false;
    // Update server (scheme and host) from which the program and the updater
    // read the version file and the program files.
    QString UpdateServer = QStringLiteral("http://localhost");
    // Base64 Ed25519 public key against which the updater checks the version
    // file's signature; without it nothing is installed.
    QString UpdateKey;

    bool AnThuonghieu() const { return !ShowTieude; }

    // Reads the file; missing keys keep their defaults. A missing file gives the defaults.
    static InstitutionProfile load(const QString &path);
};

// The running program's profile.
InstitutionProfile &profile();
// Loads the profile of the program folder into profile().
void loadProfile();
