#pragma once
// Cross-window state of the program: the connection, the signed-in account,
// the institution names, start-up settings, tree selections, hand-over values
// and the state of the report being built. Defined once here; modGlobal::SetupGlobal
// gives the start values.
#include "shared/db/Connection.h"

#include <QFont>
#include <QString>
#include <QVector>
#include <array>

class bmSheet;

namespace db {
// The local scratch database (grid filters, statistics, generic print tables).
Connection &local();
} // namespace db

// A 1-based array, as the shared arrays are indexed.
template <typename T>
class Array1 {
public:
    int count() const { return int(m_v.size()); }
    bool isEmpty() const { return m_v.isEmpty(); }
    T &operator[](int i) { return m_v[i - 1]; }
    const T &operator[](int i) const { return m_v[i - 1]; }
    void append(const T &v) { m_v.append(v); }
    void clear() { m_v.clear(); }
    const QVector<T> &values() const { return m_v; }

private:
    QVector<T> m_v;
};

// Connection, signed-in account and installation.
inline QString gTieude;
inline int gVersionDB = 0;
inline QString gMaDV;
inline QString gDonvi, gDonviThe, gDonviKy, gDonviCQ, gDonviCT;
inline QString gDonviEN, gDonviTheEN, gDonviKyEN, gDonviCQEN, gDonviCTEN;
inline QString gIniFile;
inline bool gKetnoiKhoidong = false;
inline bool gMainDaMo = false;
inline db::Connection &gConnection = db::shared();
inline db::Connection &gLocalDB = db::local();
inline QString gMaUser;
inline bool gLaQuantri = false;
inline QString gMaGV;
inline QString gNgaysinhField;

// Settings.
inline int gRowAdds = 2;
inline QString gTruongSV;
inline QString gTruongGV;
inline QString gTinhtrangHienthi;
inline std::array<int, 3> gGioBuoi{7, 13, 19};
inline std::array<int, 3> gPhutBuoi{0, 0, 0};
inline int gPhutTiet = 50;
inline int gSoTietBuoi = 6;
inline qint64 gHocphiCoban = 120000;
inline QString gTienFormat;
inline QString gThangXeploai;
inline QFont gFontThuong;
inline QFont gFontDam;

// Main-window state.
inline QString gKeyLSH, gKeyLHP, gBacDTLHP, gKeyDV, gKeyNP;
inline QString gKeyLSHLuu, gKeyLHPLuu, gBacDTLHPLuu, gKeyDVLuu, gKeyNPLuu;
inline bool gThemMoi = false;
inline bool gDangChonNut = false;
inline bool gChuyenSV = false, gChuyenGV = false, gChuyenPH = false;
inline QString gDSLop, gDSLopHP, gDSDonvi, gDSNhomphong, gDSSV, gDSGV, gDSPH, gDSPhongthi;
inline QString gSQL;
// The values of gSQL's "?" marks: whoever sets gSQL sets these with it.
inline db::Params gSQLParams;

// Hand-over before a modal window is shown.
inline QString gMaSVChon, gMaGVChon, gMaPHChon, gMaHPChon, gMaSVThu;
inline QString gMaHK, gMaNH, gMaHKTuan, gTuantu, gTuanden;
inline QString gDSHocphan;
inline QString gLopChon;
inline bmSheet *gGrid = nullptr;
inline QString gThamso;
inline QString gTieude1, gTieude2, gTieude3;
inline QString gMaNDBaocao;
inline bool gDongY = false;
inline bool gChoSua = false;

// Reports.
struct NoidungBCItem {
    QString MaNDBC;
    QString Noidung;
};
inline bool gInXong = false;
inline Array1<int> gDorongcot;
inline QVector<NoidungBCItem> gNoidungBC;
inline int gSoNoidungBC = 0;
inline bool gTiengViet = false;

// Foreign keys of Sinhvien (Giaovien): referenced key column, the column after it
// (the name column) and the referenced table.
struct TruongFK {
    QString KeyColumn;
    QString NameColumn;
    QString Table;
};
inline QVector<TruongFK> gDSTruongSV;
inline int gSoTruongSV = 0;
inline QVector<TruongFK> gDSTruongGV;
inline int gSoTruongGV = 0;
