/*
 * Describes the database tables in code, with their columns, keys, foreign keys and indexes; no
 * SQL runs here. makeBase lists the starting tables, while makeStepTables and addedKeys hold what
 * steps 11 and 21 bring in. baseTables, stepTable and addedKey hand out these parts, and
 * currentTables joins all three sources into one list. A static initialiser passes currentTables
 * itself to the write guard, so a cascade changed here also changes what the guard reads. Small
 * helpers build the repeated shapes, and column order matters because some inserts give values
 * without naming columns.
 */
#include "startup/SchemaTables.h"

#include "shared/db/DbError.h"
#include "shared/db/WriteGuard.h"

#include <QHash>

using namespace db;
using namespace db::col;

namespace schemaTables {

namespace {

// Code columns that hold the same kind of code share one width.
ColumnDef code(const QString &n) { return text(n, 10); }
// Every MaSV column comes from here, so the width stays equal on both sides of each foreign key to
// Sinhvien.
ColumnDef maSV() { return text(QStringLiteral("MaSV"), 12); }
// Section codes are 12 wide, not the 10 of code(). rightsScope repeats this width for its MaLHP
// column, so the two must change together.
ColumnDef maLHP() { return text(QStringLiteral("MaLHP"), 12); }
ColumnDef note(const QString &n) { return text(n, 255); }
// An insert that leaves the column out gets 0 rather than null.
ColumnDef flagOff(const QString &n) { return bit(n).withDefault(QStringLiteral("0")); }

// Every table that holds a student's code follows the student to another class.
ForeignKeyDef toSinhvien(const QString &table)
{
    // For Hocphi the name becomes FK_Hocphi_Sinhvien. Both sides use MaSV, and the first flag lets
    // a changed code pass on to the rows that hold it; examRooms calls the same position
    // roomCascade.
    return {QStringLiteral("FK_%1_Sinhvien").arg(table), {QStringLiteral("MaSV")}, QStringLiteral("Sinhvien"),
            {QStringLiteral("MaSV")}, true, false};
}

// A lookup code that the record lists offer as a choice list.
ForeignKeyDef lookup(const QString &table, const QString &column, const QString &catalogue)
{
    // For Sinhvien, MaDT and Dantoc this gives FK_Sinhvien_Dantoc on MaDT. One column name serves
    // both sides, so the catalogue's key must be named like the referring column. The key's name
    // holds only table and catalogue, so a second column of the same table pointing at the same
    // catalogue would need a name of its own.
    return {QStringLiteral("FK_%1_%2").arg(table, catalogue), {column}, catalogue, {column}, true, false};
}

// The student's code leads no key of the table: an index keeps the cascade and
// the per-student reads from scanning it.
IndexDef byStudent(const QString &table)
{
    // The last flag is false because one student may have several rows; the UX_ indexes of Hocphi
    // pass true there.
    return {QStringLiteral("IX_%1_MaSV").arg(table), {QStringLiteral("MaSV")}, false};
}

// A catalogue: key, the shown name right after it, then its other columns.
TableDef catalogue(const QString &table, const QString &key, const QString &name, int nameLength,
                   QVector<ColumnDef> more = {})
{
    // The braces fill TableDef by position: name, columns, primary key, foreign keys, indexes. The
    // definitions below rely on the same order, so a member inserted in the middle of TableDef
    // would shift these lists.
    TableDef t{table, {code(key), text(name, nameLength)}, {key}, {}, {}};
    // Appending keeps the shown name in second place whatever the caller adds: Dantoc ends up as
    // MaDT, Dantoc, TT, Macdinh.
    t.columns += more;
    return t;
}

// The marks of a section: components C01..C39, the coursework mean and the grades.
QVector<ColumnDef> markColumns()
{
    QVector<ColumnDef> cols{maLHP(), maSV()};
    // Two digits in base 10, padded with a zero: 1 becomes C01 and 39 becomes C39. With the two
    // codes before and the nine columns after, a row has 50 columns.
    for (int i = 1; i <= 39; ++i)
        cols << real(QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')));
    cols << real(QStringLiteral("TBHS")) << real(QStringLiteral("CT1")) << real(QStringLiteral("CT2"))
         << real(QStringLiteral("DHP1")) << real(QStringLiteral("DHP2")) << real(QStringLiteral("DHP"))
         << real(QStringLiteral("DHPBon")) << text(QStringLiteral("DHPChu"), 10) << note(QStringLiteral("Ghichu"));
    return cols;
}

// Builds the shared and the per-account mark tables from the same markColumns, so marks can be
// matched between them column by column. MaSV comes second in the key, which is why byStudent adds
// an index.
TableDef markTable(const QString &table, bool perUser)
{
    TableDef t{table, markColumns(), {QStringLiteral("MaLHP"), QStringLiteral("MaSV")}, {toSinhvien(table)},
               {byStudent(table)}};
    // MaUser goes last, as column 51, and joins the key. Several accounts can then hold their own
    // marks for the same student and section, where the plain table admits one row per pair.
    if (perUser) {
        t.columns << text(QStringLiteral("MaUser"), 50);
        t.primaryKey << QStringLiteral("MaUser");
    }
    return t;
}

// A curriculum table: the frame of a major (owner MaNG) or the curriculum of a class (MaL).
TableDef curriculum(const QString &table, const QString &owner)
{
    // Owner and course form the key, so a course stands once in each curriculum, with a single
    // Hocky. CTDT and CTDTLop differ only in the first column. ID is a plain integer here, not an
    // identity, so the database does not number it.
    return {table,
            {code(owner), code(QStringLiteral("MaHP")), integer(QStringLiteral("Hocky")), real(QStringLiteral("Sotinchi")),
             real(QStringLiteral("SotinchiLT")), real(QStringLiteral("SotinchiTH")), integer(QStringLiteral("Dieukien")),
             code(QStringLiteral("MaNHPTC")), text(QStringLiteral("Tienquyet"), 255), text(QStringLiteral("Hoctruoc"), 255),
             text(QStringLiteral("Songhanh"), 255), integer(QStringLiteral("ID"))},
            {owner, QStringLiteral("MaHP")},
            {},
            {}};
}

// A scope table of the rights: which classes, sections, units or room groups an account sees.
TableDef rightsScope(const QString &table, const QString &column)
{
    // One row per account and item. The item column must be as wide as the code it holds: 12 for
    // MaLHP, as in maLHP(), and 10 for MaL, MaDV and MaNP, as in code().
    return {table,
            {text(QStringLiteral("MaUser"), 50), text(column, column == QLatin1String("MaLHP") ? 12 : 10),
             bit(QStringLiteral("Ok")), smallInt(QStringLiteral("Nochild")), smallInt(QStringLiteral("Expand"))},
            {QStringLiteral("MaUser"), column},
            {},
            {}};
}

// The column sets of the student (TabCfg, TabCfgHV) and teacher (TabCfgGV) lists;
// their inserts give the values in this column order.
TableDef columnSet(const QString &table, bool identity)
{
    // The bool parameter hides the column function of the same name, so the call needs the full
    // db::col::identity. With true the database numbers the rows; with false the insert supplies
    // ID.
    TableDef t{table,
               {identity ? db::col::identity(QStringLiteral("ID")) : integer(QStringLiteral("ID")),
                text(QStringLiteral("FldName"), 20), text(QStringLiteral("TblName"), 20), text(QStringLiteral("Tengoi"), 50),
                text(QStringLiteral("TenCot"), 20), integer(QStringLiteral("Width")), integer(QStringLiteral("Wdth")),
                bit(QStringLiteral("Show")), bit(QStringLiteral("InDS")), integer(QStringLiteral("Align")),
                tinyInt(QStringLiteral("Algn")), smallInt(QStringLiteral("ColStyle")), tinyInt(QStringLiteral("Type")),
                tinyInt(QStringLiteral("STT")), text(QStringLiteral("KeyA"), 50)},
               {},
               {},
               {}};
    // Only the form without an identity column names ID as its key; for the other form the key
    // list stays empty.
    if (!identity)
        t.primaryKey << QStringLiteral("ID");
    return t;
}

// User-added columns of a list (TabCfg2, TabCfgGV2, TabCfgHV2).
TableDef userColumns(const QString &table)
{
    // FldName alone is the key, so a list cannot hold two added columns with the same field name.
    // It takes 12 characters here, fewer than the 20 that columnSet gives its FldName.
    return {table,
            {text(QStringLiteral("FldName"), 12), text(QStringLiteral("Tencot"), 200), integer(QStringLiteral("Width")),
             integer(QStringLiteral("Align")), bit(QStringLiteral("Show")), text(QStringLiteral("Kieu"), 50),
             integer(QStringLiteral("TT"))},
            {QStringLiteral("FldName")},
            {},
            {}};
}

// The two exam attempts share one room layout and differ in table name and key column. roomCascade
// decides what a changed MaPH in Phonghoc does: true passes the new code on to the exam rooms,
// false has the change refused while one of them uses it.
TableDef examRooms(const QString &table, const QString &key, bool roomCascade)
{
    return {table,
            {code(key), text(QStringLiteral("Phongthi"), 50), dateTime(QStringLiteral("Ngay")), integer(QStringLiteral("Gio")),
             integer(QStringLiteral("Phut")), integer(QStringLiteral("Thoigian")), integer(QStringLiteral("Tiet")),
             integer(QStringLiteral("Sotiet")), code(QStringLiteral("MaGV1")), code(QStringLiteral("MaGV2")),
             code(QStringLiteral("MaPH")), text(QStringLiteral("Ghichu"), 100)},
            {key},
            {{QStringLiteral("FK_%1_Phonghoc").arg(table), {QStringLiteral("MaPH")}, QStringLiteral("Phonghoc"),
              {QStringLiteral("MaPH")}, roomCascade, false}},
            {}};
}

// Lists each table after the tables its foreign keys name: catalogues first, and Sinhvien before
// the records that point at it. Keep that order when adding a table, since creating tables
// together with their keys in list order needs the target to exist already.
QVector<TableDef> makeBase()
{
    QVector<TableDef> v;
    const QString TT = QStringLiteral("TT");
    const QString Macdinh = QStringLiteral("Macdinh");

    // Lookup catalogues; the shown name directly follows the key.
    v << catalogue("Dantoc", "MaDT", "Dantoc", 100, {integer(TT), bit(Macdinh)});
    v << catalogue("Tongiao", "MaTG", "Tongiao", 100, {integer(TT), bit(Macdinh)});
    v << catalogue("DTCS", "MaDTCS", "DTCS", 200, {integer(TT), bit(Macdinh)});
    v << catalogue("Chinhsach", "MaDCS", "TenDCS", 200, {integer(TT), bit(Macdinh)});
    v << catalogue("Khuvuc", "MaKV", "Khuvuc", 100, {integer(TT), bit(Macdinh)});
    v << catalogue("TPGD", "MaTPGD", "TPGD", 100, {integer(TT), bit(Macdinh)});
    v << catalogue("Quanhe", "MaQH", "Quanhe", 100, {integer(TT)});
    v << catalogue("HinhthucTT", "MaHTTT", "HinhthucTT", 100);
    v << catalogue("HinhthucKT", "MaHTKT", "HinhthucKT", 100, {integer(TT)});
    // XetHV joins these columns in the loop at the end of the function, after XetTN.
    v << catalogue("HinhthucKL", "MaHTKL", "HinhthucKL", 100, {integer(TT), bit("XetTN")});
    v << catalogue("ChucvuSV", "MaCVSV", "ChucvuSV", 100, {integer(TT)});
    v << catalogue("Hocham", "MaHH", "Hocham", 100, {text("Viettat", 50)});
    v << catalogue("Hocvi", "MaHV", "Hocvi", 100, {text("Viettat", 50)});
    v << catalogue("Chucvu", "MaCV", "Chucvu", 100);
    v << catalogue("Loaiphong", "MaLP", "Loaiphong", 100, {integer(TT)});
    v << catalogue("LoaiLopHP", "MaLLHP", "LoaiLHP", 100, {real("HesoHocphi")});
    v << catalogue("NhomLHP", "MaNLHP", "Nhom", 100);
    v << catalogue("NhomHPTC", "MaNHPTC", "NhomHPTC", 200, {integer(TT)});
    // The section's formula kind is the number 1 or 2.
    v << TableDef{"Kieunhapdiem", {integer("MaKND"), text("Kieunhapdiem", 100)}, {"MaKND"}, {}, {}};
    v << catalogue("Loaiphieuthu", "MaLPT", "Loaiphieuthu", 100);
    // The pair is the key, giving one DiemUT value for each combination of MaKV and MaDTCS: three
    // codes of one and four of the other make at most twelve rows.
    v << TableDef{"DiemUT", {code("MaKV"), code("MaDTCS"), real("DiemUT")}, {"MaKV", "MaDTCS"}, {}, {}};
    // Inserted without a column list: exactly these four columns in this order.
    v << TableDef{"Danhmuc", {text("MaDM", 50), text("TenDM", 200), text("MaND", 50), text("PrimaryKey", 50)}, {"MaDM"}, {}, {}};

    // Units, intakes, majors, classes, terms, courses and curricula.
    v << TableDef{"Donvi",
                  {code("MaDV"), text("Donvi", 200), bit("Daotao"), text("Diachi", 200), text("Dienthoai", 50), code("MaDVcha"),
                   code("MaDVgoc")},
                  {"MaDV"}, {}, {}};
    v << TableDef{"Khoahoc",
                  {code("MaKH"), text("Khoahoc", 100), text("TenKH", 100), dateTime("NgayKG"), integer("Soluong"), code("HeDT")},
                  {"MaKH"}, {}, {}};
    v << TableDef{"Nganhhoc",
                  {code("MaNG"), text("Tennganh", 200), text("Dacdiem", 200), integer("Chuyennganh"), text("Thuocnganh", 200),
                   code("BacDT"), text("BacDTHienthi", 100), text("BacDTViettat", 50), code("HeDT"), integer("SoHK")},
                  {"MaNG"}, {}, {}};
    // Both columns form the key, so a pair is stored once, while either code may appear in many
    // rows.
    v << TableDef{"KhoaNganh", {code("MaKH"), code("MaNG")}, {"MaKH", "MaNG"}, {}, {}};
    // MaNG and MaGV are declared without foreign keys, so the database does not check that their
    // rows exist; code that deletes or renames a major or a teacher has to consider this table
    // itself.
    v << TableDef{"Lop",
                  {code("MaL"), text("Tenlop", 100), integer("Soluong"), text("Ma_L", 20), code("MaGV"), text("GVCN", 100),
                   code("MaNG"), integer("Tuyensinh"), integer(TT)},
                  {"MaL"}, {}, {}};
    v << TableDef{"Hocky",
                  {code("MaHK"), text("Hocky", 100), dateTime("Ngaybatdau"), dateTime("Ngayketthuc"), integer("Sotuan")},
                  {"MaHK"}, {}, {}};
    v << TableDef{"Hocphan", {code("MaHP"), text("Hocphan", 200), text("Viettat", 100)}, {"MaHP"}, {}, {}};
    v << curriculum("CTDT", "MaNG");
    v << curriculum("CTDTLop", "MaL");
    v << TableDef{"NhomHPTCNganh",
                  {code("MaNG"), code("MaNHPTC"), code("Dieukienchon"), real("SoTCchon"), integer(TT)},
                  {"MaNG", "MaNHPTC"}, {}, {}};
    v << TableDef{"NhomHPTCLop",
                  {code("MaL"), code("MaNHPTC"), code("Dieukienchon"), real("SoTCchon"), integer(TT)},
                  {"MaL", "MaNHPTC"}, {}, {}};
    v << TableDef{"Loaidiem",
                  {code("MaLD"), text("Loaidiem", 100), text("Viettat", 50), bit("Batbuoc"), integer(TT)},
                  {"MaLD"}, {}, {}};
    v << TableDef{"Congthuc1", {code("MaCT1"), text("Congthuc", 200)}, {"MaCT1"}, {}, {}};
    v << TableDef{"Congthuc2", {code("MaCT2"), text("Congthuc", 200)}, {"MaCT2"}, {}, {}};
    // Keyed by formula and MaLD, a formula has one row with its Trongso for each MaLD it uses.
    // Congthuc2CT below is keyed by MaCT2 alone, so there a formula is a single row with Hs1, Hs2
    // and Hs3 side by side.
    v << TableDef{"Congthuc1CT", {code("MaCT1"), code("MaLD"), real("Trongso")}, {"MaCT1", "MaLD"}, {}, {}};
    v << TableDef{"Congthuc2CT", {code("MaCT2"), integer("Hs1"), integer("Hs2"), integer("Hs3")}, {"MaCT2"}, {}, {}};
    v << TableDef{"Nhomphong",
                  {code("MaNP"), text("Nhomphong", 200), code("MaNPcha"), code("MaNPgoc")}, {"MaNP"}, {}, {}};
    v << TableDef{"Phonghoc",
                  {code("MaPH"), text("Tenphong", 100), integer("Socho"), code("MaLP"), note("Ghichu"), code("MaNP")},
                  {"MaPH"}, {}, {}};

    // Teachers.
    v << TableDef{"Giaovien",
                  {code("MaGV"),          code("MaDV"),          integer(TT),               text("Maso", 50),
                   text("Matkhau", 255),  text("Holot", 50),     text("Ten", 20),           text("Hoten", 100),
                   text("Viettat", 50),   text("Tenthuonggoi", 50), smallInt("Gioitinh"),   dateTime("Ngaysinh"),
                   text("Ngaysinh2", 20), text("Noisinh", 200),  text("Nguyenquan", 200),   text("Hokhau", 200),
                   text("Diachi", 200),   text("Dienthoai", 50), text("Email", 200),        text("Chuyennganh", 200),
                   note("Khenthuong"),    note("Ghichu"),        image("Hinh_anh"),         code("MaQT"),
                   code("MaDT"),          code("MaTG"),          code("MaHH"),              code("MaHV"),
                   code("MaCV"),          code("MaDCS"),         code("MaTPGD"),            dateTime("DoanTN"),
                   dateTime("DangCS"),    dateTime("DangCSCT"),  dateTime("NgayDoan"),      dateTime("NgayDang"),
                   dateTime("NgayDangCT"), text("SoCMND", 20),   dateTime("NgaycapCMND"),   text("NoicapCMND", 100),
                   text("Sotaikhoan", 50), dateTime("Denngay"),  integer("Het")},
                  {"MaGV"},
                  {lookup("Giaovien", "MaDT", "Dantoc"), lookup("Giaovien", "MaTG", "Tongiao"),
                   lookup("Giaovien", "MaHH", "Hocham"), lookup("Giaovien", "MaHV", "Hocvi"),
                   lookup("Giaovien", "MaCV", "Chucvu"), lookup("Giaovien", "MaDCS", "Chinhsach"),
                   lookup("Giaovien", "MaTPGD", "TPGD")},
                  {}};
    // With no key and no foreign key, a teacher may have many rows, and even two equal ones are
    // accepted. The student table QTCongtac has an identity ID to tell its rows apart.
    v << TableDef{"QTCongtacGV",
                  {code("MaGV"), integer("Tunam"), integer("Dennam"), text("Lamgi", 200), text("Odau", 200),
                   text("Chucvu", 100), integer(TT)},
                  {}, {}, {}};
    v << TableDef{"QuanheGDGV",
                  {code("MaGV"), code("MaQH"), text("Hoten", 100), text("Namsinh", 20), text("Nghenghiep", 100),
                   text("Hokhau", 200), note("Ghichu"), integer(TT)},
                  {}, {}, {}};

    // Students and their records.
    v << TableDef{"Sinhvien",
                  {maSV(),
                   code("MaL"),
                   integer(TT),
                   code("MaHKdau"),
                   text("Maso", 20),
                   text("Holot", 50),
                   text("Ten", 20),
                   text("Tenthuonggoi", 50),
                   smallInt("Gioitinh"),
                   dateTime("Ngaysinh"),
                   text("Ngaysinh2", 20),
                   text("Noisinh", 200),
                   text("Nguyenquan", 200),
                   text("Hokhau", 200),
                   text("Diachi", 200),
                   text("Dienthoai", 50),
                   note("Khenthuong"),
                   note("Ghichu"),
                   image("Hinh_anh"),
                   code("MaDT"),
                   code("MaTG"),
                   code("MaKV"),
                   code("MaDTCS"),
                   code("MaDCS"),
                   code("MaTPGD"),
                   code("MaDD"),
                   text("TrinhdoVH", 50),
                   dateTime("NgayDoanTN"),
                   dateTime("NgayDangCS"),
                   dateTime("NgayDangCSCT"),
                   text("SoCMND", 20),
                   dateTime("NgaycapCMND"),
                   text("NoicapCMND", 100),
                   text("Sotaikhoan", 50),
                   integer("Tuoidoi"),
                   integer("Tuoidang"),
                   integer("Tuoidoan"),
                   text("SBDThiDH", 20),
                   real("Mon1"),
                   real("Mon2"),
                   real("Mon3"),
                   real("DiemUT"),
                   real("Thuong"),
                   real("Tong"),
                   text("HotenBo", 100),
                   text("NghenghiepBo", 100),
                   note("GhichuBo"),
                   text("HotenMe", 100),
                   text("NghenghiepMe", 100),
                   note("GhichuMe"),
                   dateTime("Ngaytamtru"),
                   text("Hinhthuctamtru", 100),
                   text("Diachitamtru", 200),
                   text("Dienthoaitamtru", 50),
                   text("Chunhatamtru", 100),
                   note("Ghichutamtru"),
                   real("DTBTL"),
                   real("DTBTLBon"),
                   real("SotinchiTL"),
                   real("DiemRLTL"),
                   bit("Totnghiep"),
                   text("Hangtotnghiep", 50),
                   note("GhichuHV"),
                   text("QD", 100),
                   dateTime("NgaykyQD"),
                   text("NguoikyQD", 100),
                   text("Sohieu", 50),
                   dateTime("Ngayky"),
                   text("Nguoiky", 100),
                   text("Sovaoso", 50)},
                  {"MaSV"},
                  {lookup("Sinhvien", "MaDT", "Dantoc"), lookup("Sinhvien", "MaTG", "Tongiao"),
                   lookup("Sinhvien", "MaKV", "Khuvuc"), lookup("Sinhvien", "MaDTCS", "DTCS"),
                   lookup("Sinhvien", "MaDCS", "Chinhsach"), lookup("Sinhvien", "MaTPGD", "TPGD")},
                  {}};
    // Unlike QuanheGD and QTCongtac, this table has no ID, so a single row can be picked out only
    // by its contents.
    v << TableDef{"QTHoctap",
                  {maSV(), dateTime("Thoigian"), note("Noidung"), text("Lop", 50)},
                  {}, {toSinhvien("QTHoctap")}, {byStudent("QTHoctap")}};
    // ID numbers the rows because a student may have many of them and no other column has to be
    // unique.
    v << TableDef{"QuanheGD",
                  {identity("ID"), maSV(), code("MaQH"), text("Hoten", 100), text("Namsinh", 20), text("Nghenghiep", 100),
                   text("Hokhau", 200), note("Ghichu"), integer(TT)},
                  {}, {toSinhvien("QuanheGD")}, {byStudent("QuanheGD")}};
    v << TableDef{"QTCongtac",
                  {identity("ID"), maSV(), integer("Tunam"), integer("Dennam"), text("Lamgi", 200), text("Odau", 200),
                   text("Chucvu", 100), integer(TT)},
                  {}, {toSinhvien("QTCongtac")}, {byStudent("QTCongtac")}};
    v << TableDef{"QTTamtru",
                  {identity("ID"), maSV(), dateTime("Ngay"), code("MaHTTT"), text("Diachi", 200), text("Dienthoai", 50),
                   text("Chunha", 100), note("Ghichu"), integer(TT)},
                  {}, {toSinhvien("QTTamtru")}, {byStudent("QTTamtru")}};
    v << TableDef{"QTKhenthuong",
                  {identity("ID"), maSV(), code("MaHK"), code("MaHTKT"), note("Lydo"), text("Quyetdinh", 100),
                   dateTime("Ngay"), note("Ghichu"), integer(TT)},
                  {}, {toSinhvien("QTKhenthuong")}, {byStudent("QTKhenthuong")}};
    v << TableDef{"QTKyluat",
                  {identity("ID"), maSV(), code("MaHK"), code("MaHTKL"), note("Lydo"), text("Quyetdinh", 100),
                   dateTime("Tungay"), dateTime("Denngay"), integer(TT)},
                  {}, {toSinhvien("QTKyluat")}, {byStudent("QTKyluat")}};
    // The server working list, one per running program (scope column), no key:
    // deleting a student does not touch it.
    v << TableDef{"Danhsach",
                  {maSV(), integer(TT), text(kDanhsachScope, 40)},
                  {}, {}, {{"IX_Danhsach_Phien", {kDanhsachScope}, false}}};

    // Sections, registration, marks, results, attendance and timetable.
    v << TableDef{"LopHP",
                  {maLHP(), text("Tenlop", 100), code("MaHK"), code("MaHP"), code("MaGV"), code("MaDV"), integer("MaKND"),
                   code("MaCT1"), code("MaCT2"), code("MaLLHP"), integer("Hocphi"), integer("Soluong"), integer("Dadangky"),
                   integer("LockDK"), integer("LockND"), code("MaNLHP"), note("TKB"), bit("NhapdiemThiL1"),
                   bit("NhapdiemThiL2")},
                  {"MaLHP"}, {}, {}};
    // The key admits one registration per student and section and starts with MaSV, so it already
    // serves reads by student. Reads by section cannot use it from the front, hence the separate
    // index on MaLHP.
    v << TableDef{"Dangkyhoc",
                  {maSV(), maLHP(), dateTime("Thoidiem"), integer("Capnhat"), code("MaHK")},
                  {"MaSV", "MaLHP"}, {toSinhvien("Dangkyhoc")}, {{"IX_Dangkyhoc_MaLHP", {"MaLHP"}, false}}};
    // Keyed and indexed like Dangkyhoc. The foreign keys to the exam rooms are not listed here,
    // since those tables arrive with step 11; addedKeys holds them.
    v << TableDef{"SinhvienLopHP",
                  {maSV(), maLHP(), dateTime("Thoidiem"), bit("Dangkymoi"), integer(TT), code("MaCVSV"), real("CT1"),
                   real("CT2"), real("DHP1"), real("DHP2"), real("DHP"), real("DHPBon"), text("DHPChu", 10),
                   bigInt("HocphiPhainop"), bigInt("HocphiMiengiam"), bigInt("HocphiDanop"), bigInt("HocphiConlai")},
                  {"MaSV", "MaLHP"}, {toSinhvien("SinhvienLopHP")}, {{"IX_SinhvienLopHP_MaLHP", {"MaLHP"}, false}}};
    v << markTable("KetquaLopHP1", false);
    v << markTable("KetquaLopHP2", false);
    v << markTable("KetquaLopHP1DC", true);
    v << markTable("KetquaLopHP2DC", true);
    // Keyed like a per-account mark table without the student: one Thoigian for each section and
    // account.
    v << TableDef{"Nhapdiem", {maLHP(), text("MaUser", 50), dateTime("Thoigian")}, {"MaLHP", "MaUser"}, {}, {}};
    // One result per student and course. MaLHP stays outside the key, so a second section of the
    // same course cannot add a second row.
    v << TableDef{"Ketqua",
                  {maSV(), code("MaHP"), real("DHP"), real("DHPBon"), text("DHPChu", 10), maLHP()},
                  {"MaSV", "MaHP"}, {toSinhvien("Ketqua")}, {}};
    // One row per student and term; the key starts with MaSV, so no byStudent index is needed. The
    // loop at the end of the function appends DTB1 and DTB2 after Miengiam.
    v << TableDef{"TongketHK",
                  {maSV(), code("MaHK"), real("DTB"), real("DTBBon"), real("DTBTL"), real("DTBTLBon"), real("SotinchiTL"),
                   real("DTBHB"), real("DiemRL"), text("KQxetHV", 100), note("GhichuKQxetHV"), integer("SttHK"),
                   integer("XHhoc"), integer("XHnam"), note("GhichuTL"), note("GhichuHB"), note("Ghichu"), note("GhichuHV"),
                   code("MaCVSV"), integer("SolanCC"), real("Miengiam")},
                  {"MaSV", "MaHK"}, {toSinhvien("TongketHK")}, {}};
    v << TableDef{"TongketNH",
                  {maSV(), code("MaNH"), real("DTBHB"), real("DiemRL"), real("DiemRLTL"), note("GhichuRL"), note("GhichuHB"),
                   note("Ghichu")},
                  {"MaSV", "MaNH"}, {toSinhvien("TongketNH")}, {}};
    // Four parts make the key, so a student has one row per section, day and Buoi. Two sections on
    // the same day give two rows, while Tiet1 to Tiet6 add detail within a row.
    v << TableDef{"Diemdanh",
                  {maSV(), maLHP(), dateTime("Ngay"), smallInt("Buoi"), smallInt("Tiet1"), smallInt("Tiet2"),
                   smallInt("Tiet3"), smallInt("Tiet4"), smallInt("Tiet5"), smallInt("Tiet6"), bit("Phep"),
                   smallInt("Sotietvang"), note("Lydo")},
                  {"MaSV", "MaLHP", "Ngay", "Buoi"}, {toSinhvien("Diemdanh")}, {}};
    // A section has at most one entry for a given Ngay and Tiet. MaPH is not in the key, so a room
    // shared by two sections at the same time is not something this key rules out.
    v << TableDef{"TKB",
                  {maLHP(), dateTime("Ngay"), integer("Tiet"), code("MaPH"), integer("Sotiet")},
                  {"MaLHP", "Ngay", "Tiet"}, {}, {}};

    // Tuition and fees.
    v << TableDef{"Khoanthu", {code("MaKT"), text("Khoanthu", 200), note("Lydo")}, {"MaKT"}, {}, {}};
    v << TableDef{"KhoanthuHK", {code("MaKT"), text("Khoanthu", 200)}, {"MaKT"}, {}, {}};
    // The unique index on student, term and Lan is stricter than the primary key: once a fee item
    // uses Lan 1 in a term, another item of that student needs Lan 2, although the key with MaKT
    // would accept 1 again. In the receipt index year(Ngaynop) is an expression and not a column
    // name, so code that reads index columns must allow for it. Number 15 of one type may return
    // next year, but not within the same year.
    v << TableDef{"Hocphi",
                  {maSV(), code("MaHK"), code("MaKT"), bigInt("Lan"), note("Lydo"), note("Ghichu"), bigInt("SoCT"),
                   bigInt("Sotien"), integer("thue"), bigInt("Sotienthu"), code("MaLPT"), dateTime("Ngaynop"),
                   text("MaUser", 50), text("Hinhthucthanhtoan", 100), integer("IDDST"), integer(TT)},
                  {"MaSV", "MaHK", "MaKT", "Lan"}, {toSinhvien("Hocphi")},
                  // A payment is one Lan of its student and term over every fee item; a
                  // numbered receipt is one number of its type and calendar year.
                  {{"UX_Hocphi_Lan", {"MaSV", "MaHK", "Lan"}, true},
                   {"UX_Hocphi_SoCT", {"MaLPT", "year(Ngaynop)", "SoCT"}, true}}};
    v << TableDef{"Bangkethu", {text("MaBKT", 20), text("Bangkethu", 200)}, {"MaBKT"}, {}, {}};
    // MaBKT is 20 wide to match Bangkethu. The key lets a student stand once on each list,
    // whatever MaKT and MaHK hold, and because MaBKT leads it the index by student is added.
    v << TableDef{"Danhsachthu",
                  {text("MaBKT", 20), maSV(), code("MaKT"), code("MaHK"), integer(TT), integer("Trangthai")},
                  {"MaBKT", "MaSV"}, {toSinhvien("Danhsachthu")}, {byStudent("Danhsachthu")}};
    v << TableDef{"DanhsachthuCT", {identity("IDDST"), integer("Capnhat")}, {}, {}, {}};
    v << TableDef{"Lienphieuthu", {text("Lienphieuthu", 100)}, {}, {}, {}};
    v << TableDef{"LienPhieuthuGTGT", {text("Lien", 100)}, {}, {}, {}};

    // Accounts, rights, log, schema version and list settings.
    v << TableDef{"Users",
                  {text("MaUser", 50), text("pass", 255), text("Name", 100), bit("Quantri"), bit("Doichung")},
                  {"MaUser"}, {}, {}};
    // MaUser and MaND are 50 wide, as in Users and Noidung, so a code that fits there fits here.
    // The pair is the key: an account has one Ok per item.
    v << TableDef{"Rights", {text("MaUser", 50), text("MaND", 50), bit("Ok")}, {"MaUser", "MaND"}, {}, {}};
    v << rightsScope("RightsLop", "MaL");
    v << rightsScope("RightsLopHP", "MaLHP");
    v << rightsScope("RightsDonvi", "MaDV");
    v << rightsScope("RightsNhomphong", "MaNP");
    // Inserted without a column list: exactly these four columns in this order.
    v << TableDef{"Noidung", {text("MaND", 50), text("Noidung", 200), text("MaNDcha", 50), integer(TT)}, {"MaND"}, {}, {}};
    v << TableDef{"Nhatky",
                  {identity("ID"), dateTime("Thoigian"), text("MaUser", 50), text("Cuaso", 200), text("Congviec", 500),
                   text("Ghichu", 500)},
                  {}, {}, {}};
    v << TableDef{"Version", {integer("VersionID")}, {}, {}, {}};
    v << columnSet("TabCfg", true);
    v << columnSet("TabCfgGV", false);
    v << TableDef{"GridConfig", {identity("ID"), text("FldName", 50)}, {}, {}, {}};
    v << TableDef{"Thongtin",
                  {text("IDTT", 10), text("Thongtin", 255), integer(TT), longText("sSQL")}, {"IDTT"}, {}, {}};
    // A Thongtin entry can have many rows here, so IDTT carries a plain index instead of a key.
    // Both tables declare it 10 wide.
    v << TableDef{"Dieukien",
                  {text("IDTT", 10), integer("Nhom"), integer(TT), text("Tieudecot", 100), text("Tencot", 50),
                   integer("Pheptoan"), note("Giatri"), integer("KieuDL"), text("Tenbang", 50), text("TencotLK", 50)},
                  {}, {}, {{"IX_Dieukien_IDTT", {"IDTT"}, false}}};
    // Column descriptions shown by the lists (none are given for the base tables).
    v << TableDef{"SysColumnDesc",
                  {text("TableName", 128), text("ColumnName", 128), text("Description", 500)},
                  {"TableName", "ColumnName"}, {}, {}};

    // Report settings. Baocao keeps exactly these thirty columns in this order
    // until the upgrade adds its own after them.
    v << TableDef{"Baocao",
                  {code("MaBC"),          text("TenBC", 200),        integer("DvCT"),
                   text("Noiky", 100),    dateTime("Ngayky"),        text("Nguoiky", 100),
                   text("CVNguoiky", 100), integer("KyTL"),          text("TL", 100),
                   text("NguoikyTL", 100), text("CVNguoikyTL", 100), integer("Horizontal"),
                   integer("RowHeight"),  integer("Use"),            text("NguoikyLeft", 100),
                   text("CVNguoikyLeft", 100), integer("KyTLLeft"),   text("TLLeft", 100),
                   text("NguoikyTLLeft", 100), text("CVNguoikyTLLeft", 100), integer("SysDate"),
                   note("Tieude"),        integer("HeaderHeight"),   integer("MaKG").withDefault("9"),
                   integer("Width"),      integer("Height"),         real("Letrai"),
                   real("Lephai"),        real("Letren"),            real("Leduoi")},
                  {"MaBC"}, {}, {}};
    // One row per report and column. Dinhdang below works the same way with report and MaKC.
    v << TableDef{"Dorongcot",
                  {code("MaBC"), text("MaCot", 50), text("Tencot", 100), integer("Dorong"), integer(TT),
                   text("Tenhienthi", 200), integer("Show"), integer("Align")},
                  {"MaBC", "MaCot"}, {}, {}};
    v << TableDef{"Dinhdang", {code("MaBC"), text("MaKC", 20), text("Font", 50), real("SizeA")}, {"MaBC", "MaKC"}, {}, {}};
    v << TableDef{"Kieuchu", {text("MaKC", 20), text("TenKC", 100), integer(TT)}, {"MaKC"}, {}, {}};
    // The key is an integer like MaKG in Baocao, where a row inserted without one gets 9. No
    // foreign key ties the two, so removing a number here leaves reports that use it unchanged.
    v << TableDef{"KhoGiay", {integer("MaKG"), text("Khogiay", 100)}, {"MaKG"}, {}, {}};
    v << TableDef{"TheSV",
                  {text("MaObj", 50), integer("X"), integer("Y"), integer("w"), integer("h"), note("Caption")},
                  {"MaObj"}, {}, {}};

    // Tables of the web portal that shares the database (the columns the program uses).
    v << TableDef{"t_MenuAdmin",
                  {identity("ID"), text("Text", 200), text("URL", 255), integer(TT), integer("Parent")}, {}, {}, {}};
    v << TableDef{"t_MenuGiaovien",
                  {identity("ID"), text("Text", 200), text("URL", 255), integer(TT), integer("Parent"), text("IDLang", 50)},
                  {}, {}, {}};
    v << TableDef{"t_MenuSinhvien",
                  {identity("ID"), text("Text", 200), text("URL", 255), integer(TT), integer("Parent"), text("IDLang", 50)},
                  {}, {}, {}};
    v << TableDef{"t_Lang", {text("IDLang", 50), text("Lang", 100), integer(TT)}, {"IDLang"}, {}, {}};
    v << TableDef{"t_Quangcao",
                  {identity("ID"), text("Tieude", 200), longText("Noidung"), text("Link", 255), integer(TT)}, {}, {}, {}};
    v << TableDef{"t_Tructuyen", {identity("ID"), text("Hoten", 100), text("Nick", 100), integer(TT)}, {}, {}, {}};
    // The generated ID says nothing about the section, so notices of one section are found through
    // the index on MaLHP.
    v << TableDef{"t_ThongbaoLHP",
                  {identity("ID"), maLHP(), text("Tieude", 200), longText("Noidung"), dateTime("Ngay")},
                  {}, {}, {{"IX_t_ThongbaoLHP_MaLHP", {"MaLHP"}, false}}};

    // Grade engine: the term summary keeps the averages of each exam attempt,
    // and a disciplinary measure says whether it weighs on academic standing.
    for (TableDef &t : v) {
        // The loop takes t by reference because it changes the tables inside v; a copy would lose
        // the new columns. They land after the existing ones, so HinhthucKL ends as MaHTKL,
        // HinhthucKL, TT, XetTN, XetHV. Names are matched with exact case here, unlike in
        // stepTable.
        if (t.name == QLatin1String("TongketHK"))
            t.columns << real(QStringLiteral("DTB1")) << real(QStringLiteral("DTB2"));
        else if (t.name == QLatin1String("HinhthucKL"))
            t.columns << bit(QStringLiteral("XetHV"));
    }
    return v;
}

// Collects the tables of steps 11 and 21 and files them by lower-case name for stepTable. A QHash
// keeps no order, so the order of the lines below is lost to callers, and of two tables whose
// names differ only in case just the later one would remain.
QHash<QString, TableDef> makeStepTables()
{
    QVector<TableDef> v;
    // Step 11.
    v << userColumns("TabCfg2");
    v << userColumns("TabCfgGV2");
    v << examRooms("Phongthi1", "MaPT1", true);
    // A changed room code is refused while a second-attempt room uses it.
    v << examRooms("Phongthi2", "MaPT2", false);
    // Section and name form the key, so each setting has one value, of at most 2000 characters.
    v << TableDef{"IniString", {text("iSection", 50), text("iName", 50), text("iValue", 2000)}, {"iSection", "iName"}, {}, {}};
    // The key to Baocao sets both flags, which no other foreign key in this file does, so it is
    // not a pattern to copy for an ordinary lookup.
    v << TableDef{"NoidungBC",
                  {code("MaBC"), text("MaNDBC", 50), text("Noidung", 200), text("NoidungVN", 200), text("NoidungEN", 200),
                   integer("TT")},
                  {"MaBC", "MaNDBC"},
                  {{"FK_NoidungBC_Baocao", {"MaBC"}, "Baocao", {"MaBC"}, true, true}},
                  {}};
    v << TableDef{"Chuyennganh",
                  {code("MaCNG"), text("Chuyennganh", 50), text("ChuyennganhEN", 50), code("MaNG")},
                  {"MaCNG"},
                  {{"FK_Chuyennganh_Nganhhoc", {"MaNG"}, "Nganhhoc", {"MaNG"}, true, false}},
                  {}};
    // Step 21.
    v << columnSet("TabCfgHV", true);
    v << userColumns("TabCfgHV2");
    v << TableDef{"ChuctrachHD",
                  {code("MaCTHD"), text("Chuctrach", 200).required(), text("ChuctrachEN", 200),
                   integer("TT").withDefault("0")},
                  {"MaCTHD"}, {}, {}};
    // MaGV is outside the key: for one student and Lanthu each MaCTHD appears once, while the same
    // teacher may appear under two of them. Baove is keyed by the first two parts only, so its one
    // row covers the whole Lanthu.
    v << TableDef{"Hoidong",
                  {maSV(), integer("Lanthu"), code("MaCTHD"), code("MaGV")},
                  {"MaSV", "Lanthu", "MaCTHD"},
                  {toSinhvien("Hoidong"), {"FK_Hoidong_ChuctrachHD", {"MaCTHD"}, "ChuctrachHD", {"MaCTHD"}, true, false}},
                  {}};
    v << TableDef{"Baove",
                  {maSV(), integer("Lanthu"), text("QDHoidong", 200), dateTime("Ngaybaove"), text("Ghichu", 200)},
                  {"MaSV", "Lanthu"}, {toSinhvien("Baove")}, {}};
    // Id is a plain integer key, so the insert has to supply it; the t_Menu tables number their
    // own rows.
    v << TableDef{"t_Slider",
                  {integer("Id"), text("Title", 200), text("ThumbUrl", 200), text("FileName", 200), text("Link", 200),
                   bit("Active"), integer("OrderNumber"), text("IdLang", 50)},
                  {"Id"}, {}, {}};
    v << TableDef{"Ngaynghile", {code("MaNNL"), dateTime("Ngaynghile").required()}, {"MaNNL"}, {}, {}};
    // TT and Macdinh fall back to 0 when an insert omits them, but the name has no default and is
    // required.
    v << TableDef{"Quoctich",
                  {code("MaQT"), text("Quoctich", 200).required(), integer("TT").withDefault("0"), flagOff("Macdinh")},
                  {"MaQT"}, {}, {}};
    QHash<QString, TableDef> byName;
    // Lower case on insert and on lookup makes the search ignore case: TabCfg2 is stored under
    // tabcfg2.
    for (const TableDef &t : v)
        byName.insert(t.name.toLower(), t);
    return byName;
}

// Each pair names the base table that receives the key, then the key itself. They are kept apart
// from makeBase because their targets, Phongthi1, Phongthi2 and Quoctich, are step tables. The
// first part must match a table name, or currentTables passes over the entry without an error.
const QVector<QPair<QString, ForeignKeyDef>> &addedKeys()
{
    static const QVector<QPair<QString, ForeignKeyDef>> keys{
        // Step 11: the exam rooms of each attempt.
        {"SinhvienLopHP", {"FK_SinhvienLopHP_Phongthi1", {"MaPT1"}, "Phongthi1", {"MaPT1"}, true, false}},
        {"SinhvienLopHP", {"FK_SinhvienLopHP_Phongthi2", {"MaPT2"}, "Phongthi2", {"MaPT2"}, true, false}},
        // Step 21: nationalities.
        {"Sinhvien", {"FK_SinhVien_Quoctich", {"MaQT"}, "Quoctich", {"MaQT"}, true, false}},
    };
    return keys;
}

// The guard reads the cascades from the schema as declared here.
[[maybe_unused]] const bool schemaDeclared = db::writeguard::declareSchema(currentTables);

} // namespace

// The local static is built on the first call, so the list is ready even for a caller that runs
// during static initialisation, which is when the guard's registration happens. Later calls return
// the same list; code that wants to change it takes a copy, as currentTables does.
const QVector<TableDef> &baseTables()
{
    static const QVector<TableDef> tables = makeBase();
    return tables;
}

// Looks up one step table, in any letter case, in a map built on the first call. The returned
// reference stays valid because the map is static and is not changed afterwards. Base tables are
// not in the map, so asking for one throws DbError just as an unknown name does.
const TableDef &stepTable(const QString &name)
{
    static const QHash<QString, TableDef> tables = makeStepTables();
    const auto it = tables.constFind(name.toLower());
    if (it == tables.constEnd())
        throw DbError(QStringLiteral("Không có mô tả bảng %1.").arg(name));
    return it.value();
}

// Searches by the key's name, not by its table, and ignores case, so FK_Sinhvien_Quoctich finds
// the entry written FK_SinhVien_Quoctich. The result is a copy whose first part tells the caller
// which table the key goes on. An unknown name throws instead of returning an empty pair.
QPair<QString, ForeignKeyDef> addedKey(const QString &name)
{
    for (const auto &k : addedKeys())
        if (k.second.name.compare(name, Qt::CaseInsensitive) == 0)
            return k;
    throw DbError(QStringLiteral("Không có mô tả khóa %1.").arg(name));
}

// Joins base tables, step tables and added keys, building the list anew on each call. The step
// tables come out of a hash, so their order after the base tables is not fixed; a caller that
// needs a target before the tables pointing at it must order them by their foreign keys.
QVector<TableDef> currentTables()
{
    // This is a copy: Qt's implicit sharing detaches it on the first change, so the static base
    // list stays as makeBase left it.
    QVector<TableDef> all = baseTables();
    for (const TableDef &t : makeStepTables())
        all << t;
    // Runs once all tables are in the list. SinhvienLopHP ends with three foreign keys, its own to
    // Sinhvien and the two to the exam rooms, and Sinhvien goes from six to seven. Only foreign
    // keys are added, no columns.
    for (const auto &k : addedKeys())
        for (TableDef &t : all)
            if (t.name.compare(k.first, Qt::CaseInsensitive) == 0)
                t.foreignKeys << k.second;
    return all;
}

QStringList currentTableNames()
{
    // The lambda runs once, so the full schema is not rebuilt for each call. Names keep the
    // spelling of their definitions, base tables first.
    static const QStringList names = [] {
        QStringList out;
        for (const TableDef &t : currentTables())
            out << t.name;
        return out;
    }();
    return names;
}

} // namespace schemaTables
