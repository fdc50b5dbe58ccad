/*
 * Seeds the rows the exam tests share and gives them insert helpers for what differs per test.
 * SetUp adds terms, courses, lecturers and rooms before the sections that name them. A derived
 * fixture runs this SetUp first, then calls enrol, room or slot on top.
 */
#include "ExamDb.h"
#include "testkit/Guard.h"

namespace examdb {

void ExamDb::SetUp()
{
    ServicesDb::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check the
    // inserts would still run.
    if (HasFatalFailure() || IsSkipped())
        return;
    row("Hocky", {{"MaHK", "241"}, {"Hocky", "Học kỳ 1 năm học 2024-2025"}, {"Ngaybatdau", QDate(2024, 9, 2)},
                  {"Ngayketthuc", QDate(2024, 12, 22)}, {"Sotuan", 15}});
    row("Hocphan", {{"MaHP", "0101"}, {"Hocphan", "Cơ sở dữ liệu"}, {"Viettat", "CSDL"}});
    row("Hocphan", {{"MaHP", "0102"}, {"Hocphan", "Lập trình Web"}, {"Viettat", "LTW"}});
    row("Giaovien", {{"MaGV", "GV1"}, {"Hoten", "Nguyễn Văn An"}, {"Viettat", "An"}});
    row("Giaovien", {{"MaGV", "GV2"}, {"Hoten", "Trần Thị Bình"}, {"Viettat", "Bình"}});
    row("Phonghoc", {{"MaPH", "A101"}, {"Tenphong", "Phòng A101"}});
    row("Phonghoc", {{"MaPH", "A102"}, {"Tenphong", "Phòng A102"}});
    // The key repeats the row's term and course: 241ABC010101 starts with 241 and has 0101 at
    // offset 6.
    row("LopHP", {{"MaLHP", kS1}, {"Tenlop", "CSDL.1"}, {"MaHK", "241"}, {"MaHP", "0101"}, {"MaGV", "GV1"}, {"MaKND", 1},
                  {"Tongsotiet", 40}});
    row("LopHP", {{"MaLHP", kS2}, {"Tenlop", "CSDL.2"}, {"MaHK", "241"}, {"MaHP", "0101"}, {"MaGV", "GV2"}, {"MaKND", 1},
                  {"Tongsotiet", 40}});
    row("LopHP", {{"MaLHP", kS3}, {"Tenlop", "LTW.1"}, {"MaHK", "241"}, {"MaHP", "0102"}, {"MaGV", "GV1"}, {"MaKND", 1},
                  {"Tongsotiet", 30}});
    // i = 1 gives SV01, M1 and the name A; i = 12 gives SV12, M12 and L.
    for (int i = 1; i <= 12; ++i)
        row("Sinhvien", {{"MaSV", sv(i)}, {"Maso", QStringLiteral("M%1").arg(i)}, {"Holot", "Lê Văn"},
                         {"Ten", QString(QChar('A' + i - 1))}, {"TT", i}});
}

void ExamDb::enrol(const QString &maSV, const QString &maLHP, std::initializer_list<Field> more)
{
    QString cols = QStringLiteral("MaSV, MaLHP"), marks = QStringLiteral("?, ?");
    db::Params p{maSV, maLHP};
    // Columns, placeholders and values must grow in step; names enter the SQL text unescaped, only
    // values are bound.
    for (const Field &f : more) {
        cols += QStringLiteral(", ") + QLatin1String(f.first);
        marks += QStringLiteral(", ?");
        p << f.second;
    }
    testkit::seeded(conn(), QStringLiteral("INSERT INTO SinhvienLopHP (%1) VALUES (%2)").arg(cols, marks), p);
}

void ExamDb::room(int n, const QString &maPT, const QString &name, std::initializer_list<Field> more)
{
    // Any n other than 1 selects the second table and its MaPT2 key.
    const QString table = n == 1 ? QStringLiteral("Phongthi1") : QStringLiteral("Phongthi2");
    QString cols = (n == 1 ? QStringLiteral("MaPT1") : QStringLiteral("MaPT2")) + QStringLiteral(", Phongthi"),
            marks = QStringLiteral("?, ?");
    db::Params p{maPT, name};
    for (const Field &f : more) {
        cols += QStringLiteral(", ") + QLatin1String(f.first);
        marks += QStringLiteral(", ?");
        p << f.second;
    }
    testkit::seeded(conn(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols, marks), p);
}

void ExamDb::slot(const QString &maLHP, const QDate &d, int tiet, int sotiet)
{
    // Every slot uses A101, which SetUp has inserted, so slots at the same time share a room.
    row("TKB", {{"MaLHP", maLHP}, {"Ngay", d}, {"Tiet", tiet}, {"Sotiet", sotiet}, {"MaPH", "A101"}});
}

} // namespace examdb
