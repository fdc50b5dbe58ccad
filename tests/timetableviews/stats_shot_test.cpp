// Pictures of the timetable statistics on a generated institution, in the
// busiest week of the term under way: the week of a section group, the room
// usage of a room group, the busy counts of a class's students and of the
// term's teachers with the busy list of their busiest period, and the
// teaching progress of the term's sections.
#include "testkit/ShotTest.h"

#include "gen/Generator.h"
#include "shared/db/CodeList.h"
#include "timetable/PeriodGrid.h"

#include <QSqlQuery>

namespace stats_shot_test {

class StatsShots : public testkit::ShotTest {
protected:
    QStringList list(const QString &sql, const db::Params &params)
    {
        QStringList v;
        m_db.forEach(sql, params, [&](const QSqlQuery &q) { v << q.value(0).toString(); });
        return v;
    }
};

TEST_F(StatsShots, StatisticsWindows)
{
    const QString term = gen::currentTerm();
    const QDate start = m_db.scalar(QStringLiteral("SELECT Ngaybatdau FROM Hocky WHERE MaHK = ?"), {term}).toDate();
    ASSERT_TRUE(start.isValid());
    const QString from = modTKB::NgayText(start), to = modTKB::NgayText(start.addDays(6));
    const QStringList range{QStringLiteral("Tungay=") + from, QStringLiteral("Denngay=") + to};

    // A section group of the term: the group of its first section, made for the picture when the institution has none.
    const QString section = pick(QStringLiteral("SELECT MIN(A.MaLHP) FROM TKB A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE B.MaHK = ?"), {term});
    ASSERT_FALSE(section.isEmpty());
    QString group = pick(QStringLiteral("SELECT MaNLHP FROM LopHP WHERE MaLHP = ?"), {section});
    if (group.isEmpty()) {
        group = QStringLiteral("SHOT1");
        m_db.exec(QStringLiteral("DELETE FROM NhomLHP WHERE MaNLHP = ?"), {group});
        m_db.exec(QStringLiteral("INSERT INTO NhomLHP (MaNLHP, Nhom) VALUES (?, ?)"), {group, QStringLiteral("Nhóm ") + section.mid(3, 4)});
        m_db.exec(QStringLiteral("UPDATE LopHP SET MaNLHP = ? WHERE MaHK = ? AND MaHP = (SELECT MaHP FROM LopHP WHERE MaLHP = ?)"),
                  {group, term, section});
    }
    EXPECT_EQ(shoot(QStringLiteral("frmTKBTuanNLHP"), QStringLiteral("frmTKBTuanNLHP.png"),
                    {QStringLiteral("MaNLHP=") + group, QStringLiteral("Tuan=") + from}),
              "");

    const QString roomGroup = pick(QStringLiteral("SELECT MaNP FROM Phonghoc GROUP BY MaNP ORDER BY count(*) DESC, MaNP LIMIT 1"));
    const QStringList rooms = list(QStringLiteral("SELECT MaPH FROM Phonghoc WHERE MaNP = ? ORDER BY MaPH"), {roomGroup});
    ASSERT_FALSE(rooms.isEmpty());
    EXPECT_EQ(shoot(QStringLiteral("frmTKBThongkePH"), QStringLiteral("frmTKBThongkePH.png"),
                    QStringList{QStringLiteral("Rooms=") + db::codelist::make(rooms)} + range),
              "");

    const QString maL = pick(QStringLiteral("SELECT S.MaL FROM SinhvienLopHP A JOIN Sinhvien S ON S.MaSV = A.MaSV JOIN LopHP B ON "
                                            "B.MaLHP = A.MaLHP WHERE B.MaHK = ? GROUP BY S.MaL ORDER BY COUNT(*) DESC, S.MaL LIMIT 1"),
                             {term});
    const QStringList students = list(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL = ? ORDER BY MaSV"), {maL});
    ASSERT_FALSE(students.isEmpty());
    EXPECT_EQ(shoot(QStringLiteral("frmTKBThongkeSV"), QStringLiteral("frmTKBThongkeSV.png"),
                    QStringList{QStringLiteral("Codes=") + db::codelist::make(students)} + range),
              "");
    const QStringList teachers = list(QStringLiteral("SELECT DISTINCT MaGV FROM LopHP WHERE MaHK = ? AND MaGV IS NOT NULL ORDER BY 1"), {term});
    ASSERT_FALSE(teachers.isEmpty());
    EXPECT_EQ(shoot(QStringLiteral("frmTKBThongkeGV"), QStringLiteral("frmTKBThongkeGV.png"),
                    QStringList{QStringLiteral("Codes=") + db::codelist::make(teachers)} + range),
              "");

    // The first period of the first day with classes, and who is there.
    const QDate d = m_db.scalar(QStringLiteral("SELECT MIN(Ngay) FROM TKB WHERE Ngay >= ? AND Ngay < ?"), {start, start.addDays(7)}).toDate();
    const QString tiet = pick(QStringLiteral("SELECT MIN(Tiet) FROM TKB WHERE Ngay = ?"), {d});
    const QStringList busyStudents = list(QStringLiteral("SELECT DISTINCT B.MaSV FROM TKB A JOIN SinhvienLopHP B ON A.MaLHP = B.MaLHP "
                                                         "WHERE A.Ngay = ? AND A.Tiet = ? ORDER BY 1"),
                                          {d, tiet.toInt()});
    const QStringList busyTeachers = list(QStringLiteral("SELECT DISTINCT B.MaGV FROM TKB A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                                         "WHERE A.Ngay = ? AND A.Tiet = ? AND B.MaGV IS NOT NULL ORDER BY 1"),
                                          {d, tiet.toInt()});
    const QStringList at{QStringLiteral("Ngay=") + modTKB::NgayText(d), QStringLiteral("Tiet=") + tiet};
    EXPECT_EQ(shoot(QStringLiteral("frmTKBThongkeSVInfo"), QStringLiteral("frmTKBThongkeSVInfo.png"),
                    QStringList{QStringLiteral("Codes=") + db::codelist::make(busyStudents.mid(0, 30))} + at),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmTKBThongkeGVInfo"), QStringLiteral("frmTKBThongkeGVInfo.png"),
                    QStringList{QStringLiteral("Codes=") + db::codelist::make(busyTeachers)} + at),
              "");

    const QStringList sections = list(QStringLiteral("SELECT MaLHP FROM LopHP WHERE MaHK = ? ORDER BY MaLHP"), {term});
    EXPECT_EQ(shoot(QStringLiteral("frmTKBThongkeLHP"), QStringLiteral("frmTKBThongkeLHP.png"),
                    {QStringLiteral("Sections=") + db::codelist::make(sections.mid(0, 60)), QStringLiteral("MaHK=") + term,
                     QStringLiteral("Title=") + QStringLiteral("Học kỳ ") + term, QStringLiteral("Tuan=") + modTKB::NgayText(start.addDays(21))}),
              "");
}

} // namespace stats_shot_test
