/*
 * Runs the schema upgrade on databases in different states and compares the outcome. Text dumps of
 * columns, keys, indexes and rows make two databases comparable, so an upgraded one can be held
 * against a freshly made one. The Upgrade suite starts from an empty database and drives the steps
 * itself: straight through, from an older version filled with rows, after a step that failed, and
 * from two threads at once. The CurrentSchema suite starts from an up-to-date database and covers
 * the version check, the list indexes and the purge of working rows. The last test builds the
 * local database file.
 */
#include "testkit/SchemaTest.h"
#include "testkit/Guard.h"

#include "shared/db/Catalogue.h"
#include "shared/db/Recordset.h"
#include "shared/modSQLsys.h"
#include "startup/SchemaTables.h"
#include "startup/UpgradeSeeds.h"
#include "startup/modSchema.h"

#include <QFile>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QSqlRecord>
#include <thread>

using namespace db;
using modSchema::UpgradeResult;

namespace {

// Every table's columns (name, type, nullability, default, key), foreign keys and
// indexes, in a form that compares between two databases of one engine.
QStringList schemaDump(Connection &c)
{
    QStringList out;
    // Tables and columns stay in the order in which the catalogue functions give them, so a column
    // added at another place changes the dump. That matters because rows go into some tables
    // without a column list.
    for (const QString &t : tables(c)) {
        const QString table = t.toLower();
        for (const ColumnInfo &ci : columnsOf(c, t))
            out << QStringLiteral("%1.%2 %3 nn=%4 d=%5 pk=%6")
                       .arg(table, ci.name.toLower(), ci.type)
                       .arg(ci.notNull)
                       .arg(ci.defaultValue)
                       .arg(ci.primaryKey);
        for (const ForeignKeyInfo &fk : foreignKeysOf(c, t))
            out << QStringLiteral("%1 fk (%2) -> %3(%4) u=%5 d=%6")
                       .arg(table, fk.columns.join(QLatin1Char(',')).toLower(), fk.refTable.toLower(),
                            fk.refColumns.join(QLatin1Char(',')).toLower(), fk.onUpdate, fk.onDelete);
    }
    // Each engine lists its indexes in a catalogue of its own. On SQLite the names beginning with
    // sqlite_ are left out, as they belong to indexes SQLite makes by itself for keys.
    const QString indexes = c.isSQLite()
                                ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%'")
                                : QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()");
    QStringList ix;
    c.forEach(indexes, {}, [&](const QSqlQuery &q) { ix << QStringLiteral("index ") + q.value(0).toString().toLower(); });
    // Neither query asks for an order, so the names are sorted here; otherwise two equal schemas
    // could give different dumps.
    ix.sort();
    return out + ix;
}

// Turns each row into one line such as "dantoc:K|Kinh" and sorts the lines within their table,
// because a SELECT without ORDER BY promises no order. Null is written as "<null>" to keep it
// apart from an empty text.
QStringList dataDump(Connection &c)
{
    QStringList out;
    for (const QString &t : tables(c)) {
        QStringList rows;
        c.forEach(QStringLiteral("SELECT * FROM %1").arg(t), {}, [&](const QSqlQuery &q) {
            QStringList vals;
            for (int i = 0; i < q.record().count(); ++i)
                vals << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            rows << t.toLower() + QLatin1Char(':') + vals.join(QLatin1Char('|'));
        });
        rows.sort();
        out += rows;
    }
    return out;
}

// Gives the dump that an upgraded database is compared with. If the new database cannot be opened
// the dump stays empty, so the caller's comparison fails. The connection is closed and destroyed
// in the inner block before the database is dropped, as PostgreSQL refuses to drop one that is in
// use.
QStringList dumpOfFreshDatabase(testkit::Engine e)
{
    const ConnectionSettings s = testkit::createSchemaDatabase(e);
    QStringList dump;
    {
        Connection other;
        const QString err = other.open(s);
        if (err.isEmpty())
            dump = schemaDump(other);
        other.close();
    }
    testkit::dropDatabase(e, s);
    return dump;
}

// The result points into the list passed in, so it is valid for as long as that list is unchanged
// and alive. Names are compared without case, and an unknown name gives a null pointer.
const ColumnInfo *findColumn(const QVector<ColumnInfo> &cols, const QString &name)
{
    for (const ColumnInfo &ci : cols)
        if (ci.name.compare(name, Qt::CaseInsensitive) == 0)
            return &ci;
    return nullptr;
}

class Upgrade : public testkit::DbTest {
protected:
    int count(const QString &sql, const Params &p = {}) { return conn().scalar(sql, p).toInt(); }
    QString text(const QString &sql, const Params &p = {}) { return conn().scalar(sql, p).toString(); }
};

// The tables and columns that the two steps create and add, with the SQL Server
// type code each must report. "=" marks a table the steps create: its columns
// are listed whole and in order.
const char *const kStepColumns[] = {
    "LopHP: SoTC 59, Tongsotiet 56, Sotiettuan 56, Solanmin 56, Solanmax 56, MaLP 231, Tuanhoc 231, NhapdiemKiemtraL1 104, "
    "NhapdiemKiemtraL2 104, Nhapdiemtungay 61, Nhapdiemdenngay 61, Dongia 56",
    // The charge is money: 64-bit like every amount.
    "SinhvienLopHP: Hocphi 127, TTHP 56, Sotietnghi 56, ThiL1 104, ThiL2 104, GhichuXetThi 231, MaPT1 231, MaPT2 231, TTPT1 56, "
    "TTPT2 56, Hoanthi 104, ThoihanHoanthi 61, LydoHoanthi 231, Dangkythi 104, GhichuDangkythi 231, DaThiL1 104, DaThiL2 104, "
    "QuahanHoanthi 104",
    "Baocao: ChukyLeft 34, ChukyRight 34, Dvtructhuoc 231, Ngonngu 56, TiengAnh 56, TLLeft2 231, TL2 231, TieudeEN 231, NoikyEN 231, "
    "TLEN 231, TL2EN 231, CVNguoikyEN 231, NguoikyEN 231, TLLeftEN 231, TLLeft2EN 231, CVNguoikyLeftEN 231, NguoikyLeftEN 231",
    "Hocphan: Maso 231, HocphanEN 231, ViettatEN 231, HocphanVN 231, ViettatVN 231",
    "Sinhvien: Email 231, Tinhtrang 56, MaCNG 231, TrinhdoNN 231, Coquancongtac 231, Chucvucongtac 231, TruongdaotaoDH 231, "
    "NganhdaotaoDH 231, HedaotaoDH 231, NamtotnghiepDH 231, XeploaitotnghiepDH 231, QDTrungtuyen 231, QDDetai 231, TenDetai 231, "
    "TenDetaiEN 231, MaGVHD 231, GhichuDetai 231, NgayQDDetai 61, BaoveLV 56, GhichuBaoveLV 231, MaQT 231",
    "=Phongthi1: MaPT1 231, Phongthi 231, Ngay 61, Gio 56, Phut 56, Thoigian 56, Tiet 56, Sotiet 56, MaGV1 231, MaGV2 231, MaPH 231, "
    "Ghichu 231, MaGVCT 231",
    "=Phongthi2: MaPT2 231, Phongthi 231, Ngay 61, Gio 56, Phut 56, Thoigian 56, Tiet 56, Sotiet 56, MaGV1 231, MaGV2 231, MaPH 231, "
    "Ghichu 231, MaGVCT 231",
    "TKB: Ghichu 231",
    "TongketHK: SotinchiMin 59, SotinchiMax 59, GhichuKLDK 231",
    "TongketNH: DTB1 59, DTB2 59, DTB 59, DTBBon 59",
    "CTDTLop: MaHK 231",
    "CTDT: MaHK 231",
    "Loaidiem: ViettatEN 231",
    "QTHoctap: Ghichu 231",
    "Nganhhoc: DacdiemEN 231, ThuocnganhEN 231, Manganh 231",
    "Lop: DangkyCN 56",
    "t_Quangcao: IDLang 231",
    "=TabCfg2: FldName 231, Tencot 231, Width 56, Align 56, Show 104, Kieu 231, TT 56",
    "=TabCfgGV2: FldName 231, Tencot 231, Width 56, Align 56, Show 104, Kieu 231, TT 56",
    "=IniString: iSection 231, iName 231, iValue 231",
    "=NoidungBC: MaBC 231, MaNDBC 231, Noidung 231, NoidungVN 231, NoidungEN 231, TT 56, ChieucaoVN 56, ChieucaoEN 56",
    "=Chuyennganh: MaCNG 231, Chuyennganh 231, ChuyennganhEN 231, MaNG 231",
    "Khoahoc: Nam 56",
    "Hocky: NgaybatdauT 61, SotuanT 56, NgayketthucT 61, DkKehoach_tuT 61, DkKehoach_denT 61, DkHoclai_tuT 61, DkHoclai_denT 61, "
    "DkHoccaithien_tuT 61, DkHoccaithien_denT 61, DkTudo_tuT 61, DkTudo_denT 61, DangkyhocT 56",
    "Ketqua: Loai 56, Ghichu 231, MaHK 231",
    "KetquaLopHP1: DiemF 56",
    "KetquaLopHP1DC: DiemF 56",
    "KetquaLopHP2: DiemF 56",
    "KetquaLopHP2DC: DiemF 56",
    "Hocham: HochamEN 231, ViettatEN 231",
    "Hocvi: HocviEN 231, ViettatEN 231",
    "t_Tructuyen: Skype 56",
    "Giaovien: Coquancongtac 231",
    "=TabCfgHV: ID 56, FldName 231, TblName 231, Tengoi 231, TenCot 231, Width 56, Wdth 56, Show 104, InDS 104, Align 56, Algn 48, "
    "ColStyle 52, Type 48, STT 48, KeyA 231",
    "=TabCfgHV2: FldName 231, Tencot 231, Width 56, Align 56, Show 104, Kieu 231, TT 56",
    "=ChuctrachHD: MaCTHD 231, Chuctrach 231, ChuctrachEN 231, TT 56, Thulao 56",
    "=Hoidong: MaSV 231, Lanthu 56, MaCTHD 231, MaGV 231",
    "=Baove: MaSV 231, Lanthu 56, QDHoidong 231, Ngaybaove 61, Ghichu 231, NgayQDHoidong 61",
    "=t_Slider: Id 56, Title 231, ThumbUrl 231, FileName 231, Link 231, Active 104, OrderNumber 56, IdLang 231",
    "=Ngaynghile: MaNNL 231, Ngaynghile 61",
    "=Quoctich: MaQT 231, Quoctich 231, TT 56, Macdinh 104",
};

// Tables that hold a student's code: each follows a change of the code.
const char *const kStudentTables[] = {"QTHoctap",     "QuanheGD",      "QTCongtac",    "QTTamtru",       "QTKhenthuong",
                                      "QTKyluat",     "Dangkyhoc",     "SinhvienLopHP", "KetquaLopHP1",  "KetquaLopHP2",
                                      "KetquaLopHP1DC", "KetquaLopHP2DC", "Ketqua",     "TongketHK",      "TongketNH",
                                      "Diemdanh",     "Hocphi",        "Danhsachthu",  "Hoidong",        "Baove"};

// One expected foreign key. The names of columns and tables are compared without case, the two
// rules exactly, so they have to be spelled as foreignKeysOf reports them.
struct KeyCase {
    const char *table, *columns, *refTable, *onUpdate, *onDelete;
};
const KeyCase kKeys[] = {
    {"SinhvienLopHP", "MaPT1", "Phongthi1", "CASCADE", "NO ACTION"},
    {"SinhvienLopHP", "MaPT2", "Phongthi2", "CASCADE", "NO ACTION"},
    {"Phongthi1", "MaPH", "Phonghoc", "CASCADE", "NO ACTION"},
    {"Phongthi2", "MaPH", "Phonghoc", "NO ACTION", "NO ACTION"},
    {"NoidungBC", "MaBC", "Baocao", "CASCADE", "CASCADE"},
    {"Chuyennganh", "MaNG", "Nganhhoc", "CASCADE", "NO ACTION"},
    {"Hoidong", "MaCTHD", "ChuctrachHD", "CASCADE", "NO ACTION"},
    {"Sinhvien", "MaQT", "Quoctich", "CASCADE", "NO ACTION"},
};

// Checks the finished schema against lists written out in this test file, not against the
// upgrade's own definitions alone. A mistake made in a step is thus not repeated in the
// expectation.
TEST_P(Upgrade, FirstStartOnAnEmptyDatabaseBuildsEveryTableColumnAndKey)
{
    Connection &c = conn();
    // -1 is the answer for a database that holds no version yet, and shows that the fixture's
    // database starts out empty.
    ASSERT_EQ(modSchema::StoredVersion(c), -1);
    EXPECT_EQ(modSchema::Upgrade(c), UpgradeResult::Upgraded);
    EXPECT_EQ(modSchema::StoredVersion(c), version::kSchema);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Version")), 1);

    for (const db::TableDef &t : schemaTables::baseTables())
        EXPECT_TRUE(c.tableExists(t.name)) << t.name.toStdString();

    // An entry is taken apart at the colon, the commas and the blanks. "=Quoctich: MaQT 231,
    // Quoctich 231, TT 56, Macdinh 104" gives the table Quoctich and four columns, which must be
    // the whole table with the ordinals 1 to 4. Without "=" the columns need to exist with their
    // type code, at whatever place.
    for (const char *entry : kStepColumns) {
        QString line = QString::fromLatin1(entry);
        const bool whole = line.startsWith(QLatin1Char('='));
        if (whole)
            line.remove(0, 1);
        const QString table = line.section(QLatin1Char(':'), 0, 0);
        const QVector<ColumnInfo> cols = columnsOf(c, table);
        ASSERT_FALSE(cols.isEmpty()) << "missing table " << table.toStdString();
        const QStringList items = line.section(QLatin1Char(':'), 1).split(QLatin1Char(','));
        if (whole) {
            EXPECT_EQ(cols.size(), items.size()) << table.toStdString();
        }
        for (int i = 0; i < items.size(); ++i) {
            const QString name = items.at(i).trimmed().section(QLatin1Char(' '), 0, 0);
            const int xtype = items.at(i).trimmed().section(QLatin1Char(' '), 1, 1).toInt();
            const ColumnInfo *ci = findColumn(cols, name);
            ASSERT_NE(ci, nullptr) << table.toStdString() << "." << name.toStdString();
            EXPECT_EQ(ci->xtype, xtype) << table.toStdString() << "." << name.toStdString();
            if (whole) {
                EXPECT_EQ(ci->ordinal, i + 1) << table.toStdString() << "." << name.toStdString();
            }
        }
    }

    for (const char *t : kStudentTables) {
        bool found = false;
        // The result is gathered with "or", since a table may have further foreign keys, and one
        // that points to Sinhvien and cascades is enough.
        for (const ForeignKeyInfo &fk : foreignKeysOf(c, QLatin1String(t)))
            found = found
                    || (fk.refTable.compare(QLatin1String("Sinhvien"), Qt::CaseInsensitive) == 0
                        && fk.onUpdate == QLatin1String("CASCADE"));
        EXPECT_TRUE(found) << t;
    }
    for (const KeyCase &k : kKeys) {
        bool found = false;
        // Looks the key up by its column first and judges target and rules afterwards, so a key on
        // the right column with a wrong rule fails just like an absent one.
        for (const ForeignKeyInfo &fk : foreignKeysOf(c, QLatin1String(k.table)))
            if (fk.columns.join(QLatin1Char(',')).compare(QLatin1String(k.columns), Qt::CaseInsensitive) == 0)
                found = fk.refTable.compare(QLatin1String(k.refTable), Qt::CaseInsensitive) == 0
                        && fk.onUpdate == QLatin1String(k.onUpdate) && fk.onDelete == QLatin1String(k.onDelete);
        EXPECT_TRUE(found) << k.table << "." << k.columns;
    }
    // The list holds names of foreign keys, primary keys and an index, so TableExists has to
    // answer for these too. The made-up name after the loop shows that it does not say yes to
    // everything.
    for (const char *name : {"FK_SinhvienLopHP_Phongthi1", "FK_SinhvienLopHP_Phongthi2", "FK_Phongthi1_Phonghoc",
                             "FK_Phongthi2_Phonghoc", "FK_NoidungBC_Baocao", "FK_Chuyennganh_Nganhhoc", "FK_Hoidong_Sinhvien",
                             "FK_Hoidong_ChuctrachHD", "FK_Baove_Sinhvien", "FK_SinhVien_Quoctich", "PK_CTDT", "PK_CTDTLop",
                             "FK_Sinhvien_Dantoc", "FK_SinhvienLopHP_Sinhvien", "IX_SinhvienLopHP_MaLHP"})
        EXPECT_TRUE(modSchema::TableExists(c, QLatin1String(name))) << name;
    EXPECT_FALSE(modSchema::TableExists(c, QStringLiteral("FK_Khong_Co")));

    const struct {
        const char *table, *key;
    } keys[] = {{"Hoidong", "masv,lanthu,macthd"}, {"Baove", "masv,lanthu"}, {"IniString", "isection,iname"},
                {"NoidungBC", "mabc,mandbc"},      {"CTDT", "mang,mahp"},    {"Diemdanh", "masv,malhp,ngay,buoi"}};
    // The columns of a key are compared in order, because the order is part of the expectation:
    // masv before lanthu, for example.
    for (const auto &k : keys)
        EXPECT_EQ(c.primaryKey(QLatin1String(k.table)).join(QLatin1Char(',')).toLower(), QLatin1String(k.key)) << k.table;
    EXPECT_TRUE(findColumn(columnsOf(c, QStringLiteral("ChuctrachHD")), QStringLiteral("Chuctrach"))->notNull);
    EXPECT_TRUE(findColumn(columnsOf(c, QStringLiteral("Ngaynghile")), QStringLiteral("Ngaynghile"))->notNull);

    // Rows go into these tables without a column list.
    EXPECT_EQ(c.columns(QStringLiteral("Baocao")).mid(0, 30).join(QLatin1Char(',')).toLower(),
              QStringLiteral("mabc,tenbc,dvct,noiky,ngayky,nguoiky,cvnguoiky,kytl,tl,nguoikytl,cvnguoikytl,horizontal,"
                             "rowheight,use,nguoikyleft,cvnguoikyleft,kytlleft,tlleft,nguoikytlleft,cvnguoikytlleft,sysdate,"
                             "tieude,headerheight,makg,width,height,letrai,lephai,letren,leduoi"));
    EXPECT_EQ(c.columns(QStringLiteral("Noidung")).join(QLatin1Char(',')).toLower(), QStringLiteral("mand,noidung,mandcha,tt"));
    EXPECT_EQ(c.columns(QStringLiteral("Danhmuc")).join(QLatin1Char(',')).toLower(), QStringLiteral("madm,tendm,mand,primarykey"));
    EXPECT_EQ(c.columns(QStringLiteral("Danhsach")).join(QLatin1Char(',')).toLower(), QStringLiteral("masv,tt,phien"));
    EXPECT_EQ(modSQLsys::GetColumnDesc(QStringLiteral("Sinhvien"), QStringLiteral("MaSV")), QString());
}

// Stops the upgrade at version 10, fills the tables as a program of that time would have, and lets
// the remaining steps run over the rows. It then checks the schema, the values the steps filled
// in, the untouched rows and the behaviour of the new keys.
TEST_P(Upgrade, VersionTenDatabaseKeepsItsRowsAndEndsLikeAFreshOne)
{
    Connection &c = conn();
    // The second argument is the version to stop at. That NoidungBC does not exist afterwards
    // confirms that the later steps have not run.
    ASSERT_EQ(modSchema::Upgrade(c, 10), UpgradeResult::Upgraded);
    ASSERT_EQ(modSchema::StoredVersion(c), 10);
    ASSERT_FALSE(c.tableExists(QStringLiteral("NoidungBC")));
    // Most rows feed a check further down. Several come in pairs, one for a step to fill and one
    // it has to leave alone, such as the student with MaHKdau 092 or the Ketqua row without MaLHP.
    const QStringList base{
        "INSERT INTO Dantoc (MaDT, Dantoc) VALUES ('K', 'Kinh')",
        "INSERT INTO Nganhhoc (MaNG, Tennganh) VALUES ('CABC', 'Tin học')",
        "INSERT INTO Lop (MaL, Tenlop) VALUES ('C12ABC01', 'Lớp 1')",
        "INSERT INTO Khoahoc (MaKH, Khoahoc) VALUES ('C12', 'Khóa 12')",
        "INSERT INTO Hocham (MaHH, Hocham) VALUES ('GS', 'Giáo sư')",
        "INSERT INTO Sinhvien (MaSV, MaL, Holot, Ten, MaDT) VALUES ('C12ABC01_001', 'C12ABC01', 'Nguyễn Văn', 'An', 'K')",
        "INSERT INTO Sinhvien (MaSV, MaL, MaHKdau) VALUES ('C09ABC01_002', 'C09ABC01', '092')",
        "INSERT INTO QTHoctap (MaSV, Noidung, Lop) VALUES ('C12ABC01_001', 'Nhập học', 'C12ABC01')",
        "INSERT INTO QuanheGD (MaSV, MaQH, Hoten) VALUES ('C12ABC01_001', 'BO', 'Nguyễn Văn Ba')",
        "INSERT INTO LopHP (MaLHP, Tenlop) VALUES ('121ABC000101', 'Toán 01')",
        "INSERT INTO SinhvienLopHP (MaSV, MaLHP, DHP) VALUES ('C12ABC01_001', '121ABC000101', 7.5)",
        "INSERT INTO KetquaLopHP1 (MaLHP, MaSV, C01) VALUES ('121ABC000101', 'C12ABC01_001', 8)",
        "INSERT INTO Ketqua (MaSV, MaHP, DHP, MaLHP) VALUES ('C12ABC01_001', '0001', 7.5, '121ABC000101')",
        "INSERT INTO Ketqua (MaSV, MaHP, DHP) VALUES ('C12ABC01_001', '0002', 8)",
        "INSERT INTO TongketHK (MaSV, MaHK, DTB) VALUES ('C12ABC01_001', '121', 7.5)",
        "INSERT INTO Hocphi (MaSV, MaHK, MaKT, Lan, Sotien) VALUES ('C12ABC01_001', '121', '555', 1, 1000000)",
        "INSERT INTO Hocphan (MaHP, Hocphan, Viettat) VALUES ('0001', 'Toán cao cấp', 'Toán')",
        "INSERT INTO Loaidiem (MaLD, Loaidiem, Viettat) VALUES ('001', 'Thi', 'T')",
        "INSERT INTO Giaovien (MaGV, MaDV, Holot, Ten) VALUES ('KTN001', 'KTN', 'Trần', 'Bình')",
        "INSERT INTO CTDTLop (MaL, MaHP, Hocky) VALUES ('C10ABC01', 'A001', 1), ('C10ABC01', 'A002', 2), "
        "('C10ABC01', 'A003', 3), ('C10ABC01', 'A004', 4), ('C09ABC01', 'A001', 1), ('C09ABC01', 'A002', 2), "
        "('C09ABC01', 'A003', NULL), ('CxxABC01', 'A001', 1)",
        "INSERT INTO CTDT (MaNG, MaHP, Hocky) VALUES ('CABC', 'A001', 5)",
        "UPDATE Baocao SET DvCT = 1 WHERE MaBC IN ('BK_HP', 'DSDDA')",
        "INSERT INTO Phonghoc (MaPH, Tenphong) VALUES ('P1', 'Phòng 1'), ('P2', 'Phòng 2')",
        "INSERT INTO t_Quangcao (Tieude) VALUES ('Tin')",
        "INSERT INTO t_Lang (IDLang, Lang, TT) VALUES ('VN', 'Tiếng Việt', 1)",
    };
    for (const QString &sql : base)
        testkit::seeded(c, sql);

    EXPECT_EQ(modSchema::Upgrade(c), UpgradeResult::Upgraded);
    EXPECT_EQ(modSchema::StoredVersion(c), version::kSchema);
    upgradeCalls::EveryStartRepairs(c);
    // Equal dumps mean that an old database ends with the same columns in the same order, the same
    // keys and the same indexes as a new one.
    EXPECT_EQ(schemaDump(c), dumpOfFreshDatabase(engine()));

    // Filled by the steps.
    EXPECT_EQ(count(QStringLiteral("SELECT SoTC FROM LopHP")), 10);
    EXPECT_EQ(count(QStringLiteral("SELECT Hocphi FROM SinhvienLopHP")), 1200000);
    // The first student had no MaHKdau and gets 121, which fits the class code C12. The second
    // brought 092 along, and the step must not overwrite it.
    EXPECT_EQ(text(QStringLiteral("SELECT MaHKdau FROM Sinhvien WHERE MaSV = 'C12ABC01_001'")), QStringLiteral("121"));
    EXPECT_EQ(text(QStringLiteral("SELECT MaHKdau FROM Sinhvien WHERE MaSV = 'C09ABC01_002'")), QStringLiteral("092"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE Tinhtrang = 0")), 2);
    EXPECT_EQ(text(QStringLiteral("SELECT Ghichu FROM QTHoctap")), QStringLiteral("C12ABC01"));
    EXPECT_EQ(text(QStringLiteral("SELECT Maso || '/' || HocphanEN || '/' || ViettatEN || '/' || HocphanVN || '/' || ViettatVN "
                                  "FROM Hocphan")),
              QStringLiteral("0001/Toán cao cấp/Toán/Toán cao cấp/Toán"));
    EXPECT_EQ(text(QStringLiteral("SELECT ViettatEN FROM Loaidiem")), QStringLiteral("T"));
    EXPECT_EQ(text(QStringLiteral("SELECT Viettat FROM Giaovien")), QStringLiteral("Bình"));
    EXPECT_EQ(text(QStringLiteral("SELECT Manganh FROM Nganhhoc")), QStringLiteral("ABC"));
    EXPECT_EQ(count(QStringLiteral("SELECT DangkyCN FROM Lop")), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT IDLang FROM t_Quangcao")), QStringLiteral("VN"));
    EXPECT_EQ(text(QStringLiteral("SELECT Lang FROM t_Lang WHERE IDLang = 'EN'")), QStringLiteral("English"));
    // Both reports were given DvCT = 1 before the upgrade and end with 0. TiengAnh differs: 0 for
    // BK_HP and 1 for DSDDA, so the step treats reports by their code.
    EXPECT_EQ(text(QStringLiteral("SELECT DvCT || '/' || Ngonngu || '/' || TiengAnh FROM Baocao WHERE MaBC = 'BK_HP'")),
              QStringLiteral("0/0/0"));
    EXPECT_EQ(text(QStringLiteral("SELECT DvCT || '/' || Ngonngu || '/' || TiengAnh FROM Baocao WHERE MaBC = 'DSDDA'")),
              QStringLiteral("0/0/1"));
    // The result row with the class code 121ABC000101 gets the term 121. The row stored without a
    // class code has nothing to take a term from and keeps Null.
    EXPECT_EQ(text(QStringLiteral("SELECT Loai || '/' || MaHK FROM Ketqua WHERE MaHP = '0001'")), QStringLiteral("0/121"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Ketqua WHERE MaHP = '0002' AND Loai = 0 AND MaHK IS NULL")), 1);
    // The class code gives the first year, and Hocky counts terms from there, two to a year. For
    // C10 and term 3 the year is 10 + (3 - 1) / 2 = 11 and the term in it 1, so 111; term 4 gives
    // 112. Without a term number, or with letters in place of the year, MaHK stays Null.
    const struct {
        const char *maL, *maHP, *maHK;
    } terms[] = {{"C10ABC01", "A001", "101"}, {"C10ABC01", "A002", "102"}, {"C10ABC01", "A003", "111"},
                 {"C10ABC01", "A004", "112"}, {"C09ABC01", "A001", "091"}, {"C09ABC01", "A002", "092"},
                 {"C09ABC01", "A003", nullptr}, {"CxxABC01", "A001", nullptr}};
    for (const auto &t : terms) {
        const Value v = c.scalar(QStringLiteral("SELECT MaHK FROM CTDTLop WHERE MaL = ? AND MaHP = ?"),
                                 {QLatin1String(t.maL), QLatin1String(t.maHP)});
        if (t.maHK) {
            EXPECT_EQ(v.toString(), QLatin1String(t.maHK)) << t.maL << " " << t.maHP;
        } else {
            EXPECT_TRUE(v.isNull()) << t.maL << " " << t.maHP;
        }
    }
    EXPECT_EQ(text(QStringLiteral("SELECT MaHK FROM CTDT")), QStringLiteral("121"));
    // Columns added with a default leave the rows that were there Null.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE ThiL1 IS NULL AND Hoanthi IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE BaoveLV IS NULL")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LopHP WHERE NhapdiemKiemtraL1 IS NULL")), 1);
    // The rows are all still there.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM CTDTLop")), 8);
    // The stored code is a capital K and the query asks for a small one, so this also shows that
    // the column still compares without case after the upgrade.
    EXPECT_EQ(text(QStringLiteral("SELECT Holot FROM Sinhvien WHERE MaDT = 'k'")), QStringLiteral("Nguyễn Văn"));

    // A student moved to another class: every table that keys on the code follows.
    testkit::seeded(c, QStringLiteral("INSERT INTO ChuctrachHD (MaCTHD, Chuctrach) VALUES ('CT', 'Chủ tịch')"));
    // The role CT had to be inserted first, because Hoidong refers to it by a foreign key. The
    // same holds for the nationality VN, which is given to the student below.
    testkit::seeded(c, QStringLiteral("INSERT INTO Hoidong (MaSV, Lanthu, MaCTHD) VALUES ('C12ABC01_001', 1, 'CT')"));
    testkit::seeded(c, QStringLiteral("INSERT INTO Baove (MaSV, Lanthu) VALUES ('C12ABC01_001', 1)"));
    testkit::seeded(c, QStringLiteral("INSERT INTO Quoctich (MaQT, Quoctich) VALUES ('VN', 'Việt Nam')"));
    testkit::seeded(c, QStringLiteral("UPDATE Sinhvien SET MaQT = 'VN' WHERE MaSV = 'C12ABC01_001'"));
    // One update changes the student's code itself; the rows in the other tables have to follow
    // through ON UPDATE CASCADE, as no further statement touches them.
    testkit::seeded(c, QStringLiteral("UPDATE Sinhvien SET MaSV = 'C12ABC02_001', MaL = 'C12ABC02' WHERE MaSV = 'C12ABC01_001'"));
    // A table without rows passes this check by itself, so the next loop counts the moved rows in
    // those tables that were given exactly one. Ketqua holds two and is counted apart.
    for (const char *t : kStudentTables) {
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE MaSV = 'C12ABC01_001'").arg(QLatin1String(t))), 0) << t;
    }
    for (const char *t : {"QTHoctap", "QuanheGD", "SinhvienLopHP", "KetquaLopHP1", "TongketHK", "Hocphi", "Hoidong", "Baove"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE MaSV = 'C12ABC02_001'").arg(QLatin1String(t))), 1) << t;
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Ketqua WHERE MaSV = 'C12ABC02_001'")), 2);
    // A nationality and a committee role follow their code; an unknown one is refused.
    testkit::seeded(c, QStringLiteral("UPDATE Quoctich SET MaQT = 'VNM' WHERE MaQT = 'VN'"));
    EXPECT_EQ(text(QStringLiteral("SELECT MaQT FROM Sinhvien WHERE MaSV = 'C12ABC02_001'")), QStringLiteral("VNM"));
    EXPECT_THROW(testkit::seeded(c, QStringLiteral("UPDATE Sinhvien SET MaQT = 'XX'")), DbError);
    testkit::seeded(c, QStringLiteral("UPDATE ChuctrachHD SET MaCTHD = 'CT1' WHERE MaCTHD = 'CT'"));
    EXPECT_EQ(text(QStringLiteral("SELECT MaCTHD FROM Hoidong")), QStringLiteral("CT1"));

    // A changed room code follows into the first-attempt rooms and is refused
    // while a second-attempt room uses it.
    testkit::seeded(c, QStringLiteral("INSERT INTO Phongthi1 (MaPT1, MaPH) VALUES ('A', 'P1')"));
    testkit::seeded(c, QStringLiteral("INSERT INTO Phongthi2 (MaPT2, MaPH) VALUES ('B', 'P2')"));
    testkit::seeded(c, QStringLiteral("UPDATE Phonghoc SET MaPH = 'P1X' WHERE MaPH = 'P1'"));
    EXPECT_EQ(text(QStringLiteral("SELECT MaPH FROM Phongthi1")), QStringLiteral("P1X"));
    // The key from Phongthi2 to Phonghoc has NO ACTION for updates, so room P2 cannot change its
    // code while row B uses it. P1 could, as the key from Phongthi1 cascades.
    EXPECT_THROW(testkit::seeded(c, QStringLiteral("UPDATE Phonghoc SET MaPH = 'P2X' WHERE MaPH = 'P2'")), DbError);
    // Exam rooms of an enrolment follow their code.
    testkit::seeded(c, QStringLiteral("UPDATE SinhvienLopHP SET MaPT1 = 'A'"));
    testkit::seeded(c, QStringLiteral("UPDATE Phongthi1 SET MaPT1 = 'A2'"));
    EXPECT_EQ(text(QStringLiteral("SELECT MaPT1 FROM SinhvienLopHP")), QStringLiteral("A2"));
    // A report's texts go with the report.
    testkit::seeded(c, QStringLiteral("INSERT INTO NoidungBC (MaBC, MaNDBC, Noidung) VALUES ('DSDDA', 'x', 'y')"));
    testkit::seeded(c, QStringLiteral("DELETE FROM Baocao WHERE MaBC = 'DSDDA'"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NoidungBC WHERE MaBC = 'DSDDA'")), 0);
}

// Each step has to be undone as a whole when it fails, and the stored version has to name the last
// complete step. The next start can then go on from there without meeting tables or columns that
// are half made.
TEST_P(Upgrade, FailedStepLeavesNothingHalfDoneAndRunsAgain)
{
    Connection &c = conn();
    ASSERT_EQ(modSchema::Upgrade(c, 11), UpgradeResult::Upgraded);
    ASSERT_EQ(modSchema::StoredVersion(c), 11);
    // Step 21 needs the portal's online-contact table.
    testkit::seeded(c, QStringLiteral("DROP TABLE t_Tructuyen"));
    // Upgrading from 11 gets as far as step 21, which changes the dropped table and so raises the
    // error.
    EXPECT_THROW(modSchema::Upgrade(c), DbError);
    // The empty steps before it are done; step 21 left nothing behind.
    EXPECT_EQ(modSchema::StoredVersion(c), 20);
    // Khoahoc.Nam and TabCfgHV are both work of step 21. Their absence shows that what the step
    // did was taken back, besides the version number.
    EXPECT_FALSE(db::schema::hasColumn(c, QStringLiteral("Khoahoc"), QStringLiteral("Nam")));
    EXPECT_FALSE(c.tableExists(QStringLiteral("TabCfgHV")));
    if (c.isSQLite()) {
        // On SQLite the enforcement of foreign keys is a setting of the connection. It has to be
        // on again after the failure, or later changes would go unchecked.
        EXPECT_EQ(count(QStringLiteral("PRAGMA foreign_keys")), 1);
    }

    {
        const testkit::Seeding seed("the missing table put back");
        for (const db::TableDef &t : schemaTables::baseTables())
            if (t.name == QLatin1String("t_Tructuyen"))
                db::schema::createTable(c, t);
    }
    // Goes on at step 21 with the stored version 20. The dump below shows that the interrupted
    // upgrade ends in the same schema as one that ran straight through.
    EXPECT_EQ(modSchema::Upgrade(c), UpgradeResult::Upgraded);
    EXPECT_EQ(modSchema::StoredVersion(c), version::kSchema);
    upgradeCalls::EveryStartRepairs(c);
    EXPECT_EQ(schemaDump(c), dumpOfFreshDatabase(engine()));
}

TEST_P(Upgrade, TwoProgramsStartingAtOnceBothSucceedAndApplyTheSchemaOnce)
{
    QString errors[2];
    // A thread that cannot open its connection or meets a DbError leaves its entry at Current and
    // writes its text into errors. Each thread uses its own index, and the arrays are read after
    // both joins, so no lock is needed.
    UpgradeResult results[2] = {UpgradeResult::Current, UpgradeResult::Current};
    const ConnectionSettings s = settings();
    const auto start = [&](int i) {
        // A database connection in Qt belongs to the thread that created it, so each thread opens
        // its own. This is also closer to two separate programs than a shared connection would be.
        Connection own;
        const QString err = own.open(s);
        if (!err.isEmpty()) {
            errors[i] = err;
            return;
        }
        try {
            results[i] = modSchema::Upgrade(own);
        } catch (const DbError &e) {
            errors[i] = e.text();
        }
        own.close();
    };
    std::thread a(start, 0), b(start, 1);
    a.join();
    b.join();
    EXPECT_TRUE(errors[0].isEmpty()) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].isEmpty()) << errors[1].toStdString();
    // Which thread does the work is not fixed, so the test asks for at least one that reports
    // Upgraded. The single Version row and the schema dump show that the steps were not applied
    // twice.
    EXPECT_TRUE(results[0] == UpgradeResult::Upgraded || results[1] == UpgradeResult::Upgraded);
    Connection &c = conn();
    // The schema was changed through other connections, so what this one remembers of tables and
    // columns has to be dropped before it is asked.
    c.resetCaches();
    EXPECT_EQ(modSchema::StoredVersion(c), version::kSchema);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Version")), 1);
    upgradeCalls::EveryStartRepairs(c);
    EXPECT_EQ(schemaDump(c), dumpOfFreshDatabase(engine()));
}

CAD_DB_TEST(Upgrade);

class CurrentSchema : public testkit::SchemaTest {
protected:
    int count(const QString &sql, const Params &p = {}) { return conn().scalar(sql, p).toInt(); }
};

TEST_P(CurrentSchema, StartsAgainstEachStoredVersion)
{
    Connection &c = conn();
    // Both dumps are taken before the version is touched. They are the reference for each round,
    // since none of the three cases may change tables or rows.
    const QStringList schema = schemaDump(c);
    const QStringList data = dataDump(c);
    const struct {
        int stored;
        UpgradeResult result;
        int after;
    } cases[] = {
        {version::kSchema, UpgradeResult::Current, version::kSchema},
        {21, UpgradeResult::Upgraded, version::kSchema}, // only the empty step 22
        {version::kSchema + 1, UpgradeResult::DatabaseNewer, version::kSchema + 1},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.stored);
        testkit::seeded(c, QStringLiteral("UPDATE Version SET VersionID = ?"), {k.stored});
        // Deleted in each round, so that its existence afterwards proves that CheckVersion made
        // the local file, even when the database turned out to be newer.
        QFile::remove(modSchema::LocalDBFile());
        EXPECT_EQ(modSchema::CheckVersion(c), k.result);
        EXPECT_EQ(modSchema::StoredVersion(c), k.after);
        EXPECT_TRUE(QFile::exists(modSchema::LocalDBFile()));
        EXPECT_EQ(schemaDump(c), schema);
        // Puts the true version back, first because the data dump includes the Version table, and
        // second so that each round begins from the same state.
        testkit::seeded(c, QStringLiteral("UPDATE Version SET VersionID = ?"), {version::kSchema});
        EXPECT_EQ(dataDump(c), data);
    }
    testkit::seeded(c, QStringLiteral("UPDATE Version SET VersionID = ?"), {version::kSchema + 1});
    // CheckVersion reports a newer database through its result, while BringToCurrent raises an
    // error for it. Callers of the latter have to expect DbError.
    EXPECT_THROW(modSchema::BringToCurrent(c), DbError);
}

TEST_P(CurrentSchema, StartMakesTheListIndexesThatAreMissing)
{
    Connection &c = conn();
    const char *const names[] = {"IX_Sinhvien_MaL", "IX_Lop_MaNG",      "IX_LopHP_MaHP",  "IX_LopHP_MaGV",
                                 "IX_LopHP_MaDV",   "IX_Giaovien_MaDV", "IX_Ketqua_MaHP", "IX_Hocphi_MaSV"};
    // One of the eight indexes is dropped and its absence confirmed; the repair then has to bring
    // it back and leave the other seven in place.
    testkit::seeded(c, QStringLiteral("DROP INDEX IX_LopHP_MaHP"));
    EXPECT_FALSE(db::schema::objectExists(c, QStringLiteral("IX_LopHP_MaHP")));
    upgradeCalls::EveryStartRepairs(c);
    for (const char *name : names)
        EXPECT_TRUE(db::schema::objectExists(c, QLatin1String(name))) << name;
}

TEST_P(CurrentSchema, WorkingListRowsOfEndedProgramsArePurged)
{
    Connection &c = conn();
    const QString mine = modSchema::DanhsachScope();
    // The scope consists of 14 digits, the number of this process and 12 hexadecimal digits,
    // joined by hyphens. A second call has to give the same text, since the rows of a running
    // program are found by it.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}-%1-[0-9a-f]{12}$").arg(QCoreApplication::applicationPid()))
                    .match(mine)
                    .hasMatch())
        << mine.toStdString();
    // 14 and 12 digits with two hyphens make 28 characters, which leaves 12 for the process number
    // within the limit of 40.
    EXPECT_LE(mine.size(), 40);
    EXPECT_EQ(modSchema::DanhsachScope(), mine);

    // A program started long ago that still runs: on the server a connection
    // of its own under its scope's name, here a process that lives.
    // No process has a number beyond the system's largest.
    const qint64 endedPid = 999999999;
    QString stillRunning;
    std::unique_ptr<Connection> other;
    if (isPostgres()) {
        stillRunning = QStringLiteral("20000101000000-1-00000000000a");
        // Declared outside this block because the session has to be open while the purge runs.
        // Once it closed, its name would no longer be listed and its row would count as left over.
        other = openSecond();
        other->scalar(QStringLiteral("SELECT set_config('application_name', ?, false)"), {stillRunning});
    } else {
        stillRunning = QStringLiteral("20000101000000-%1-00000000000a").arg(QCoreApplication::applicationPid());
    }
    // No session carries this name on the server, and on SQLite no process has this number, so on
    // both engines its program counts as ended.
    const QString gone = QStringLiteral("20000101000000-%1-00000000000b").arg(isPostgres() ? 2 : endedPid);
    // The next two scopes have another form, a time and 16 digits without a process number. With
    // no program to look up, the age decides: the one with this start's time stays and the one
    // from the year 2000 goes.
    const QString recentOld = modSchema::DanhsachScope().left(14) + QStringLiteral("-0000000000000001");
    const QString ancientOld = QStringLiteral("20000101000000-0000000000000001");
    for (const QString &scope : {mine, stillRunning, gone, recentOld, ancientOld})
        testkit::seeded(c, QStringLiteral("INSERT INTO Danhsach (MaSV, TT, Phien) VALUES ('a', 1, ?)"), {scope});
    modSchema::PurgeStaleDanhsach(c);
    QStringList left;
    c.forEach(QStringLiteral("SELECT Phien FROM Danhsach ORDER BY Phien"), {},
              [&left](const QSqlQuery &q) { left << q.value(0).toString(); });
    // Two of the five rows are gone, those of the ended program and of the ancient scope. The list
    // is sorted because the query returns the scopes in order.
    QStringList expected{mine, stillRunning, recentOld};
    expected.sort();
    EXPECT_EQ(left, expected);
}

CAD_DB_TEST(CurrentSchema);

TEST(LocalDB, MissingFileIsCreatedWithDanhsachAndRegisteredTables)
{
    using namespace db::col;
    QFile::remove(modSchema::LocalDBFile());
    // Registered before the file is made, because CreateLocalDB creates the registered tables
    // together with Danhsach. The second call below meets an existing file and has to leave it
    // usable.
    modSchema::AddLocalTable({QStringLiteral("FilterGrid"), {text(QStringLiteral("Cot"), 50), longText(QStringLiteral("Dieukien"))}, {}, {}, {}});
    modSchema::CreateLocalDB();
    modSchema::CreateLocalDB();
    Connection local;
    ConnectionSettings s;
    s.database = modSchema::LocalDBFile();
    ASSERT_TRUE(local.open(s).isEmpty());
    // The local Danhsach has no Phien column, unlike the table of that name in the main database,
    // whose rows are kept apart by scope.
    EXPECT_EQ(local.columns(QStringLiteral("Danhsach")).join(QLatin1Char(',')), QStringLiteral("MaSV,TT"));
    EXPECT_TRUE(local.tableExists(QStringLiteral("FilterGrid")));
    local.close();
}

} // namespace
