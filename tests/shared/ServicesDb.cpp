/*
 * Builds the schema that the service tests run on and gives them short helpers to fill and read
 * it. SetUp saves the signed-in globals, lets the base fixture open the database, creates the
 * tables and then signs in a fixed administrator; TearDown puts the globals back before the base
 * closes down. Column lists are written in a small type code that is translated through the
 * dialect, so one list serves every engine. Rows go in with bound values, and results come back
 * through one-value queries on the same connection.
 */
#include "ServicesDb.h"

#include "shared/db/Dialect.h"

#include <QStringList>

namespace testkit {

namespace {

// "Name type, ..." with the types t<n> text, dt date-time, i int, r real,
// f double, b bit, id identity key.
QString columns(db::Connection &c, const char *definition)
{
    using namespace db::dialect;
    // Each part must be a name, one space and a type code: a part without a code has no second
    // element to read, and a doubled space makes the code empty. For example "MaBC t20, Ngonngu i"
    // yields MaBC with typeText(c, 20) and Ngonngu with typeInt(c).
    QStringList out;
    for (const QString &part : QString::fromLatin1(definition).split(QLatin1Char(','))) {
        const QStringList nt = part.trimmed().split(QLatin1Char(' '));
        const QString &t = nt.at(1);
        QString type;
        // This test comes first and takes any code starting with t, so a new code must start with
        // another letter. A code that no branch knows leaves the column without a type.
        if (t.startsWith(QLatin1Char('t')))
            type = typeText(c, t.mid(1).toInt());
        else if (t == QLatin1String("dt"))
            type = typeDateTime(c);
        else if (t == QLatin1String("i"))
            type = typeInt(c);
        else if (t == QLatin1String("r"))
            type = typeReal(c);
        else if (t == QLatin1String("f"))
            type = typeFloat(c);
        else if (t == QLatin1String("b"))
            type = typeBit(c);
        else if (t == QLatin1String("id"))
            type = typeIdentity(c);
        out << nt.at(0) + QLatin1Char(' ') + type;
    }
    return out.join(QStringLiteral(", "));
}

} // namespace

void ServicesDb::SetUp()
{
    // Saved before the base SetUp, because GoogleTest calls TearDown even when SetUp fails or
    // skips; saving later would make TearDown restore the member defaults.
    m_savedLanguage = gTiengViet;
    m_savedUser = gMaUser;
    m_savedQuantri = gLaQuantri;
    DbTest::SetUp();
    if (HasFatalFailure() || IsSkipped())
        return;
    // Reached only with a usable connection: a fatal failure in the base SetUp returns from that
    // function alone, hence the check above.
    createTables();
    gMaUser = QStringLiteral("admin");
    gLaQuantri = true;
    gTiengViet = true;
}

void ServicesDb::TearDown()
{
    gTiengViet = m_savedLanguage;
    gMaUser = m_savedUser;
    gLaQuantri = m_savedQuantri;
    // This one is reset to a fixed column name, not to a saved value, so a test may change it
    // without restoring it.
    gNgaysinhField = QStringLiteral("Ngaysinh");
    DbTest::TearDown();
}

void ServicesDb::createTables()
{
    db::Connection &c = conn();
    db::dialect::ensureTypes(c);
    // Puts `extra` after the columns word for word, so it can hold several constraints separated
    // by commas; without it the table has columns alone.
    const auto table = [&](const char *name, const char *definition, const char *extra = nullptr) {
        QString sql = QStringLiteral("CREATE TABLE %1 (%2").arg(QLatin1String(name), columns(c, definition));
        if (extra)
            sql += QStringLiteral(", ") + QLatin1String(extra);
        c.exec(sql + QLatin1Char(')'));
    };
    // Tables using this key must be created after Sinhvien. A changed MaSV is carried into their
    // rows, but there is no delete rule, so where the key is enforced those rows must go before
    // the student does.
    const char *student = "FOREIGN KEY (MaSV) REFERENCES Sinhvien (MaSV) ON UPDATE CASCADE";

    table("Users", "MaUser t50, pass t200, Name t100, Quantri b, Doichung b", "PRIMARY KEY (MaUser)");
    table("Rights", "MaUser t50, MaND t50, Ok b", "PRIMARY KEY (MaUser, MaND)");
    table("Nhatky", "ID id, Thoigian dt, MaUser t50, Cuaso t100, Congviec t200, Ghichu t500");
    table("Baocao", "MaBC t20, Ngonngu i", "PRIMARY KEY (MaBC)");
    table("NoidungBC", "MaBC t20, MaNDBC t20, NoidungVN t500, NoidungEN t500", "PRIMARY KEY (MaBC, MaNDBC)");
    table("Hocham", "MaHH t10, Hocham t100, Viettat t50, ViettatEN t50", "PRIMARY KEY (MaHH)");
    table("Hocvi", "MaHV t10, Hocvi t100, Viettat t50, ViettatEN t50", "PRIMARY KEY (MaHV)");
    table("Donvi", "MaDV t3, Donvi t200, MaDVcha t3", "PRIMARY KEY (MaDV)");
    table("Nhomphong", "MaNP t10, Nhomphong t100, MaNPcha t10", "PRIMARY KEY (MaNP)");
    table("Giaovien", "MaGV t10, MaDV t3, Maso t50, Matkhau t200, Holot t50, Ten t20, Hoten t70, Ngaysinh dt, "
                      "Ngaysinh2 t20, MaHH t10, MaHV t10",
          "PRIMARY KEY (MaGV)");
    table("QTCongtacGV", "MaGV t10, Lamgi t100");
    table("QuanheGDGV", "MaGV t10, Hoten t50");
    table("Khoahoc", "MaKH t3, Khoahoc t100, TenKH t100", "PRIMARY KEY (MaKH)");
    table("Nganhhoc", "MaNG t10, Tennganh t200, Dacdiem t200, DacdiemEN t200, Chuyennganh b, Thuocnganh t200, "
                      "ThuocnganhEN t200, BacDTHienthi t100, BacDTViettat t20, SoHK i",
          "PRIMARY KEY (MaNG)");
    table("Chuyennganh", "MaCNG t10, Chuyennganh t200, ChuyennganhEN t200", "PRIMARY KEY (MaCNG)");
    table("Lop", "MaL t8, Tenlop t100, Ma_L t20, MaGV t10, GVCN t100, MaNG t10", "PRIMARY KEY (MaL)");
    table("Hocphan", "MaHP t10, Hocphan t200", "PRIMARY KEY (MaHP)");
    table("LopHP", "MaLHP t12, Tenlop t100, MaHK t10, MaHP t10, MaGV t10, Dadangky i", "PRIMARY KEY (MaLHP)");
    table("Phongthi1", "MaPT1 t10, Phongthi t50, MaGV1 t10, MaGV2 t10", "PRIMARY KEY (MaPT1)");
    table("Phongthi2", "MaPT2 t10, Phongthi t50, MaGV1 t10, MaGV2 t10", "PRIMARY KEY (MaPT2)");
    table("Nhapdiem", "MaLHP t12, MaUser t50, Thoigian dt", "PRIMARY KEY (MaLHP, MaUser)");
    table("Sinhvien", "MaSV t12, MaL t8, Maso t20, Holot t50, Ten t20, Gioitinh i, Ngaysinh dt, Ngaysinh2 t20, "
                      "Noisinh t200, MaHKdau t10, MaCNG t10, QD t100, NgaykyQD dt, MaGVHD t10, NgayDangCS dt, "
                      "NgayDoanTN dt, Tuoidoi i, Tuoidang i, Tuoidoan i",
          "PRIMARY KEY (MaSV)");
    table("SinhvienLopHP", "MaSV t12, MaLHP t12, Thoidiem dt, TTHP i, DHP r, HocphiDanop f, HocphiConlai f",
          "PRIMARY KEY (MaSV, MaLHP), FOREIGN KEY (MaSV) REFERENCES Sinhvien (MaSV) ON UPDATE CASCADE");
    table("Hocphi", "MaSV t12, MaHK t10, MaKT t10, Lan i, Sotien f", student);
    table("QTHoctap", "MaSV t12, Thoigian dt, Noidung t200, Lop t50, Ghichu t255", student);
    table("Baove", "MaSV t12, Lanthu i, Ghichu t200", student);
    table("Hoidong", "MaSV t12, Lanthu i, MaCTHD t10, MaGV t10", student);
    for (const char *t : {"Diemdanh", "Dangkyhoc", "KetquaLopHP1", "KetquaLopHP2", "KetquaLopHP1DC", "KetquaLopHP2DC"})
        table(t, "MaSV t12, MaLHP t12", student);
    for (const char *t : {"Danhsachthu", "Ketqua", "QTCongtac", "QTKhenthuong", "QTKyluat", "QTTamtru", "QuanheGD",
                          "TongketHK", "TongketNH"})
        table(t, "MaSV t12, Noidung t50", student);
}

void ServicesDb::row(const char *table, std::initializer_list<Field> fields)
{
    // Names, marks and values grow together, so the n-th mark binds the n-th field. Two fields
    // MaSV and Ten give "(MaSV, Ten) VALUES (?, ?)". Values are bound, so quotes in them need no
    // escaping, while table and column names become SQL text. At least one field is needed.
    QStringList names, marks;
    db::Params params;
    for (const Field &f : fields) {
        names << QLatin1String(f.first);
        marks << QStringLiteral("?");
        params << f.second;
    }
    conn().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(QLatin1String(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                params);
}

// Reads any single integer, not just a count(*): the tests also fetch stored amounts and counters
// with it.
int ServicesDb::count(const QString &sql, const db::Params &params)
{
    return conn().scalar(sql, params).toInt();
}

// Returns the variant itself, so a caller can still tell NULL from a value with isNull().
QVariant ServicesDb::value(const QString &sql, const db::Params &params)
{
    return conn().scalar(sql, params).variant();
}

} // namespace testkit
