#include "startup/UpgradeSeeds.h"

// Rows still to be written here; the calls are in place in the steps.
namespace seed {

// Base schema (version 10)
void BaseRows(db::Connection &) {}

// Step 11
void ThemBaocao_KQDKH(db::Connection &) {}
void ThemBaocao_BDSVTN(db::Connection &) {}
void ThemBaocao_BDSVHT(db::Connection &) {}
void ThemBaocao_BDSVHK(db::Connection &) {}
void ThemTabCfg_Step11(db::Connection &) {}
void ThemNoidung_DinhnghiaCot(db::Connection &) {}
void ThemTabCfgGV_Step11(db::Connection &) {}
void ThemTabCfg_Email(db::Connection &) {}
void ThemDorongcot_KQDKH_Tuanhoc(db::Connection &) {}
void ThemMenuSinhvien_Hocphi(db::Connection &) {}
void ThemNoidung_Diemdanh(db::Connection &) {}
void ThemNoidung_Phongthi(db::Connection &) {}
void ThemNoidung_ThongkeTKB(db::Connection &) {}
void ThemNoidung_KhoiluongDangky(db::Connection &) {}
void ThemNoidung_HocbongNamhoc(db::Connection &) {}
void ThemBaocao_GCN(db::Connection &) {}
void ThemNoidungBC_DSDDA(db::Connection &) {}
void ThemNoidungBC_BDLHP1(db::Connection &) {}
void ThemNoidungBC_BDLHP2(db::Connection &) {}
void ThemNoidungBC_DSTHI(db::Connection &) {}
void ThemNoidungBC_BDSVHK(db::Connection &) {}
void ThemNoidungBC_BDSVHT(db::Connection &) {}
void ThemNoidungBC_BDSVTN(db::Connection &) {}
void ThemNoidungBC_GCN(db::Connection &) {}
void ThemNoidungBC_KQDKH(db::Connection &) {}
void ThemNoidungBC_TKBGV(db::Connection &) {}
void ThemNoidungBC_TKBSV(db::Connection &) {}
void ThemNoidungBC_TKBPH(db::Connection &) {}
void ThemNoidungBC_TKBLHP(db::Connection &) {}
void ThemBaocao_DSTHIGD1(db::Connection &) {}
void ThemBaocao_GCN2(db::Connection &) {}
void ThemBaocao_GCNTNTT(db::Connection &) {}
void ThemBaocao_GCNKQHT(db::Connection &) {}
void ThemDorongcot_BangdiemMoi(db::Connection &) {}
void ThemBaocao_TUIDETHI(db::Connection &) {}
void ThemBaocao_TUIBAITHI(db::Connection &) {}
void ThemNoidung_NhapdiemThiPhong(db::Connection &) {}
void ThemBaocao_BTKHK(db::Connection &) {}
void ThemBaocao_BTKTL(db::Connection &) {}
void ThemNoidung_ThoihanNhapdiem(db::Connection &) {}
void ThemNoidung_NhapdiemKiemtraThi(db::Connection &) {}
void ThemBaocao_BTKNH(db::Connection &) {}
void ThemBaocao_PLHDGD(db::Connection &) {}
void DoiNoidungBC_PLHDGD(db::Connection &) {}
void ThemMenuGiaovien_Nhapdiem(db::Connection &) {}
void ThemNoidungBC_Chuyennganh(db::Connection &) {}
void ThemNoidung_Chuyennganh(db::Connection &) {}
void ThemNoidungBC_Ketquarenluyen(db::Connection &) {}
void ThemBaocao_BDSVNH(db::Connection &) {}
void ThemMenu_DangkyChuyennganh(db::Connection &) {}
void ThemDorongcot_BKHPN_Maso(db::Connection &) {}

// Step 21
void ThemTabCfgHV_Hocvien(db::Connection &) {}
void ThemNoidungBC_BDLHP2_21(db::Connection &) {}
void ThemDanhmuc_ChuctrachHD(db::Connection &) {}
void ThemNoidung_Detai(db::Connection &) {}
void ThemNoidung_Hoidong(db::Connection &) {}
void ThemNoidungBC_Hocvien(db::Connection &) {}
void ThemNoidung_Mienhoc(db::Connection &) {}
void ThemDorongcot_GhichuBangdiem(db::Connection &) {}
void ThemMenuSinhvien_Tichluy(db::Connection &) {}
void DoiNoidung_Phongthi(db::Connection &) {}
void ThemBaocao_BDSVTNTHS(db::Connection &) {}
void ThemHocphan_Luanvan(db::Connection &) {}
void ThemDorongcot_MaHPBangdiem(db::Connection &) {}
void ThemBaocao_BDSVHTTHS(db::Connection &) {}
void ThemMenuAdmin_Slider(db::Connection &) {}
void ChepNoidungBC_IniString(db::Connection &) {}
void ThemBaocao_QDHDCLV(db::Connection &) {}
void ThemTabCfgGV_Coquancongtac(db::Connection &) {}
void ThemBaocao_GCNTNTHS(db::Connection &) {}
void ThemNoidungBC_SoChungnhan(db::Connection &) {}
void ThemBaocao_QDGDTLV(db::Connection &) {}
void ThemBaocao_QDGDTLVDS(db::Connection &) {}
void ThemNoidungBC_QDGDTLVDS_21(db::Connection &) {}
void ThemDanhmuc_Ngaynghile(db::Connection &) {}
void ThemNoidung_XetBaove(db::Connection &) {}
void ThemBaocao_QDCNTNDS(db::Connection &) {}
void ThemTabCfg_Quoctich(db::Connection &) {}
void ThemDanhmuc_Quoctich(db::Connection &) {}
void DoiTenBaocao_DSBTN(db::Connection &) {}
void ThemBaocao_DSBTNTHS(db::Connection &) {}
void ThemBaocao_QDHDCLVDS(db::Connection &) {}

} // namespace seed

namespace upgradeCalls {
void CapnhatTuanhocTatca(db::Connection &) {}
void EveryStartRepairs(db::Connection &) {}
} // namespace upgradeCalls
