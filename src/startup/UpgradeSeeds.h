#pragma once
#include "shared/db/Connection.h"

// Rows the upgrade writes at fixed places of its order of work (report settings,
// rights items, column sets, catalogue rows, portal menus). Each routine adds only
// what is missing and writes on the connection it is given, inside the step's
// transaction. The upgrade calls them in this order; the comment gives the place
// in the order of work of the step.
namespace seed {

// Base schema (version 10)
// Installation rows of a new database: the rights tree (ROOT, the parents HT, QL,
// DL, TK, CC, BC, QL_KQHT, QL_KQHT_NDL1, QL_KQHT_NDL2 and the base right codes,
// with the _ADD/_EDT/_DEL children that the catalogue editor checks); the base
// report rows with their Dorongcot and Dinhdang rows (BDLHP1, BDLHP2, BDSVQT,
// BK_HP, BK_HPN, B_LAI, DSBTN, DSDDA, DSGRID, DSLOP, DSTHI, TH_SV, TKBGV, TKBLHP,
// TKBPH, TKBSV: step 11 writes texts for eight of them, so they come first);
// Kieuchu, KhoGiay and the Danhmuc rows of the base catalogues.
void BaseRows(db::Connection &c);
// The paper sizes (KhoGiay) and text styles (Kieuchu) of an installation, each
// added when missing.
void InstallationRows(db::Connection &c);

// Step 11
void ThemBaocao_KQDKH(db::Connection &c); // 4. report block KQDKH (row test inside)
void ThemBaocao_BDSVTN(db::Connection &c); // 4. report block BDSVTN
void ThemBaocao_BDSVHT(db::Connection &c); // 4. report block BDSVHT
void ThemBaocao_BDSVHK(db::Connection &c); // 4. report block BDSVHK
void ThemTabCfg_Step11(db::Connection &c); // 7. student column-set rows MaDT ... SBDThiDH
void ThemNoidung_DinhnghiaCot(db::Connection &c); // 9. rights HT_DSMR, HT_DSMR_SV, HT_DSMR_GV
void ThemTabCfgGV_Step11(db::Connection &c); // 10. teacher column-set rows 20 to 38
void ThemTabCfg_Email(db::Connection &c); // 12. student column-set row Email
void ThemDorongcot_KQDKH_Tuanhoc(db::Connection &c); // 14. column tuanhoc of KQDKH (when LopHP.Tuanhoc is added)
void ThemMenuSinhvien_Hocphi(db::Connection &c); // 15. student portal fee entries
void ThemNoidung_Diemdanh(db::Connection &c); // 16. right QL_DD
void ThemNoidung_Phongthi(db::Connection &c); // 21. rights of exam rooms and room-wise grade entry
void ThemNoidung_ThongkeTKB(db::Connection &c); // 23. rights of timetable statistics
void ThemNoidung_KhoiluongDangky(db::Connection &c); // 25. rights QL_KLDK, CC_TKGD, CC_TKDK
void ThemNoidung_HocbongNamhoc(db::Connection &c); // 28. right TK_XETHBNH
void ThemBaocao_GCN(db::Connection &c); // 30. report block GCN
void ThemNoidungBC_DSDDA(db::Connection &c); // 32. report texts (when Baocao.Ngonngu is added), in this order
void ThemNoidungBC_BDLHP1(db::Connection &c); // 32.
void ThemNoidungBC_BDLHP2(db::Connection &c); // 32.
void ThemNoidungBC_DSTHI(db::Connection &c); // 32.
void ThemNoidungBC_BDSVHK(db::Connection &c); // 32.
void ThemNoidungBC_BDSVHT(db::Connection &c); // 32.
void ThemNoidungBC_BDSVTN(db::Connection &c); // 32.
void ThemNoidungBC_GCN(db::Connection &c); // 32.
void ThemNoidungBC_KQDKH(db::Connection &c); // 32.
void ThemNoidungBC_TKBGV(db::Connection &c); // 32.
void ThemNoidungBC_TKBSV(db::Connection &c); // 32.
void ThemNoidungBC_TKBPH(db::Connection &c); // 32.
void ThemNoidungBC_TKBLHP(db::Connection &c); // 32.
void ThemBaocao_DSTHIGD1(db::Connection &c); // 33. report block DSTHIGD1 with ThemNoidungBC_DSTHIGD1
void ThemBaocao_GCN2(db::Connection &c); // 34. report block GCN2 with ThemNoidungBC_GCN2
void ThemBaocao_GCNTNTT(db::Connection &c); // 36. report block GCNTNTT with ThemNoidungBC_GCNTNTT
void ThemBaocao_GCNKQHT(db::Connection &c); // 38. report block GCNKQHT with ThemNoidungBC_GCNKQHT
void ThemDorongcot_BangdiemMoi(db::Connection &c); // 39. new column layouts of BDSVHT, BDSVTN and BDSVHK
void ThemBaocao_TUIDETHI(db::Connection &c); // 42. report block TUIDETHI
void ThemBaocao_TUIBAITHI(db::Connection &c); // 44. report block TUIBAITHI
void ThemNoidung_NhapdiemThiPhong(db::Connection &c); // 45. rights QL_KQHT_NDTL1P, QL_KQHT_NDTL2P
void ThemBaocao_BTKHK(db::Connection &c); // 46. report block BTKHK
void ThemBaocao_BTKTL(db::Connection &c); // 47. report block BTKTL
void ThemNoidung_ThoihanNhapdiem(db::Connection &c); // 48. right QL_THGVND (when LopHP.NhapdiemKiemtraL1 is added)
void ThemNoidung_NhapdiemKiemtraThi(db::Connection &c); // 49. rights under grade entry (row test on QL_KQHT_NDL1_HS inside)
// The eight items of step 49 without its test: a new database holds them
// although its base tree already has QL_KQHT_NDL1_HS.
void AddGradeEntryRights(db::Connection &c);
void ThemBaocao_BTKNH(db::Connection &c); // 50. report block BTKNH with the right TK_NH
void ThemBaocao_PLHDGD(db::Connection &c); // 52. report block PLHDGD
void DoiNoidungBC_PLHDGD(db::Connection &c); // 53. text change of PLHDGD
void ThemMenuGiaovien_Nhapdiem(db::Connection &c); // 54. teacher portal grade entry
void ThemNoidungBC_Chuyennganh(db::Connection &c); // 55. text chuyennganh of BDSVTN, BDSVHT, BDSVHK
void ThemNoidung_Chuyennganh(db::Connection &c); // 56. rights of specialisations (when Nganhhoc.DacdiemEN is added)
void ThemNoidungBC_Ketquarenluyen(db::Connection &c); // 59. text ketquarenluyen of BDSVTN, BDSVHT, BDSVHK, GCNKQHT
void ThemBaocao_BDSVNH(db::Connection &c); // 60. report block BDSVNH with ThemNoidungBC_BDSVNH
void ThemMenu_DangkyChuyennganh(db::Connection &c); // 62. admin and student portal: specialisation registration
void ThemDorongcot_BKHPN_Maso(db::Connection &c); // 63. column Maso of BK_HPN

// Step 21
void ThemTabCfgHV_Hocvien(db::Connection &c); // 4. master's-student column set (when Sinhvien.TrinhdoNN is added)
void ThemNoidungBC_BDLHP2_21(db::Connection &c); // 6. two texts of BDLHP2
void ThemDanhmuc_ChuctrachHD(db::Connection &c); // 7. catalogue row and rights of committee roles (row test inside)
void ThemNoidung_Detai(db::Connection &c); // 9. right QL_DETAI (when Sinhvien.QDDetai is added)
void ThemNoidung_Hoidong(db::Connection &c); // 10. right QL_HOIDONG
void ThemNoidungBC_Hocvien(db::Connection &c); // 10. texts hocvien of GCN2, GCN, GCNTNTT
void ThemNoidung_Mienhoc(db::Connection &c); // 11. right QL_MHCD (when Ketqua.Loai is added)
void ThemDorongcot_GhichuBangdiem(db::Connection &c); // 13. note columns of BDSVHT, BDSVTN, GCNKQHT
void ThemMenuSinhvien_Tichluy(db::Connection &c); // 14. student portal cumulative results (row test inside)
void DoiNoidung_Phongthi(db::Connection &c); // 15. rework of the exam rights (when SinhvienLopHP.Hoanthi is added): QL_TCNT goes, TK_XETHP becomes QL_PT_XETHP in Noidung and Rights, QL_PT_HOANTHI
void ThemBaocao_BDSVTNTHS(db::Connection &c); // 17. report block BDSVTNTHS
void ThemHocphan_Luanvan(db::Connection &c); // 19. thesis course 3000 (row test inside)
void ThemDorongcot_MaHPBangdiem(db::Connection &c); // 20. course-code columns of BDSVTN, BDSVHT, BDSVNH, BDSVHK
void ThemBaocao_BDSVHTTHS(db::Connection &c); // 21. report block BDSVHTTHS
void ThemMenuAdmin_Slider(db::Connection &c); // 22. admin portal slider (row test inside)
void ChepNoidungBC_IniString(db::Connection &c); // 24. legacy certificate texts from IniString (when NoidungBC.ChieucaoVN is added)
void ThemBaocao_QDHDCLV(db::Connection &c); // 25. report block QDHDCLV
void ThemTabCfgGV_Coquancongtac(db::Connection &c); // 26. teacher column-set row Coquancongtac
void ThemBaocao_GCNTNTHS(db::Connection &c); // 27. report block GCNTNTHS
void ThemNoidungBC_SoChungnhan(db::Connection &c); // 27. number texts of GCN, GCN2, GCNTNTT
void ThemBaocao_QDGDTLV(db::Connection &c); // 28. report block QDGDTLV
void ThemBaocao_QDGDTLVDS(db::Connection &c); // 29. report block QDGDTLVDS
void ThemNoidungBC_QDGDTLVDS_21(db::Connection &c); // 29. its two texts written on every run
void ThemDanhmuc_Ngaynghile(db::Connection &c); // 30. catalogue row and rights of holidays (row test inside)
void ThemNoidung_XetBaove(db::Connection &c); // 32. right TK_XETBVLV
void ThemBaocao_QDCNTNDS(db::Connection &c); // 33. report block QDCNTNDS
void ThemTabCfg_Quoctich(db::Connection &c); // 34. nationality rows of two column sets (when Sinhvien.MaQT is added)
void ThemDanhmuc_Quoctich(db::Connection &c); // 36. catalogue row and rights of nationalities (row test inside)
void DoiTenBaocao_DSBTN(db::Connection &c); // 37. new name of DSBTN
void ThemBaocao_DSBTNTHS(db::Connection &c); // 38. report block DSBTNTHS
void ThemBaocao_QDHDCLVDS(db::Connection &c); // 40. report block QDHDCLVDS

} // namespace seed

// Work of other areas that the upgrade calls.
namespace upgradeCalls {
// Step 11, when LopHP.Tuanhoc is added: the teaching weeks of every section
// (the timetable's CapnhatTuanhoc for each LopHP row); the timetable area
// defines it, so the upgrade reaches it without including that area.
void CapnhatTuanhocTatca(db::Connection &c);
// The repairs that the sign-in window's load repeats at every start after the
// version check (columns added when missing, the report templates it seeds, the
// keys of the curriculum tables, refreshed values). BringToCurrent runs them
// too, so tools and test databases get the same schema as a started program.
void EveryStartRepairs(db::Connection &c);
} // namespace upgradeCalls
