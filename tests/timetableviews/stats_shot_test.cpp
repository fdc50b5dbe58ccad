// Pictures of the timetable statistics on a generated institution, in the
// busiest week of the term under way: the week of a section group, the room
// usage of a room group, the busy counts of a class's students and of the
// term's teachers with the busy list of their busiest period, and the
// teaching progress of the term's sections; each window shows what the data
// hold (its sections, rooms, people and every busy count).
#include "testkit/Guard.h"
#include "testkit/ShotTest.h"

#include "gen/Generator.h"
#include "shared/db/CodeList.h"
#include "timetable/PeriodGrid.h"

#include <QHash>
#include <QMap>
#include <QSet>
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
    // The counts a busy-count grid shows, as value -> how often: its first
    // grid's texts between the heading "Tiết" and the next grid, less the
    // period labels 1 to 18 (an empty cell shows nothing).
    QMap<int, int> shownCounts() const
    {
        const QStringList lines = shownTexts().split(QLatin1Char('\n'));
        const qsizetype first = lines.indexOf(QStringLiteral("Tiết"));
        const qsizetype next = first < 0 ? -1 : lines.indexOf(QStringLiteral("Tiết"), first + 1);
        QMap<int, int> counts;
        for (qsizetype i = first + 1; first >= 0 && i < (next < 0 ? lines.size() : next); ++i) {
            bool ok = false;
            const int v = lines.at(i).toInt(&ok);
            if (ok)
                ++counts[v];
        }
        for (int p = 1; p <= 18; ++p)
            if (--counts[p] == 0)
                counts.remove(p);
        return counts;
    }
    // The same from the data: for each day of the range and period, how many
    // of the codes are busy then. `schedule` gives code, day, first period
    // and periods of every class and exam sitting, each part of it taking the
    // range's first and last day.
    QMap<int, int> busyCounts(const QString &schedule, const QStringList &codes, const QDate &from, const QDate &to)
    {
        QSet<QString> asked;
        for (const QString &c : codes)
            asked.insert(c.toUpper());
        db::Params p;
        for (qsizetype k = 0; k < schedule.count(QLatin1Char('?')) / 2; ++k)
            p << from << to;
        QHash<QPair<QDate, int>, QSet<QString>> busy;
        m_db.forEach(schedule, p, [&](const QSqlQuery &q) {
            const QString code = q.value(0).toString().toUpper();
            if (!asked.contains(code))
                return;
            for (int k = 0; k < qMax(1, q.value(3).toInt()); ++k)
                busy[{q.value(1).toDate(), q.value(2).toInt() + k}].insert(code);
        });
        QMap<int, int> counts;
        for (const QSet<QString> &who : std::as_const(busy))
            ++counts[int(who.size())];
        return counts;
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
        testkit::seeded(m_db, QStringLiteral("DELETE FROM NhomLHP WHERE MaNLHP = ?"), {group});
        testkit::seeded(m_db, QStringLiteral("INSERT INTO NhomLHP (MaNLHP, Nhom) VALUES (?, ?)"), {group, QStringLiteral("Nhóm ") + section.mid(3, 4)});
        testkit::seeded(m_db, QStringLiteral("UPDATE LopHP SET MaNLHP = ? WHERE MaHK = ? AND MaHP = (SELECT MaHP FROM LopHP WHERE MaLHP = ?)"),
                              {group, term, section});
    }
    // The group's sections of the week in their rooms.
    const QStringList week = list(QStringLiteral("SELECT x FROM (SELECT B.Tenlop AS x FROM TKB A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                                 "WHERE B.MaNLHP = ? AND A.Ngay >= ? AND A.Ngay <= ? "
                                                 "UNION SELECT P.Tenphong FROM TKB A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                                 "JOIN Phonghoc P ON P.MaPH = A.MaPH WHERE B.MaNLHP = ? AND A.Ngay >= ? AND A.Ngay <= ?) T"),
                                  {group, start, start.addDays(6), group, start, start.addDays(6)});
    ASSERT_FALSE(week.isEmpty());
    EXPECT_EQ(shoot(QStringLiteral("frmTKBTuanNLHP"), QStringLiteral("frmTKBTuanNLHP.png"),
                    {QStringLiteral("MaNLHP=") + group, QStringLiteral("Tuan=") + from}, week),
              "");

    const QString roomGroup = pick(QStringLiteral("SELECT MaNP FROM Phonghoc GROUP BY MaNP ORDER BY count(*) DESC, MaNP LIMIT 1"));
    const QStringList rooms = list(QStringLiteral("SELECT MaPH FROM Phonghoc WHERE MaNP = ? ORDER BY MaPH"), {roomGroup});
    ASSERT_FALSE(rooms.isEmpty());
    // The rooms with the sections held in them that week.
    db::Params used{start, start.addDays(6)};
    const QString inRooms = db::codelist::in(m_db, QStringLiteral("A.MaPH"), rooms, used);
    const QStringList usage = list(QStringLiteral("SELECT x FROM (SELECT B.Tenlop AS x FROM TKB A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                                  "WHERE A.Ngay >= ? AND A.Ngay <= ? AND %1 "
                                                  "UNION SELECT P.Tenphong FROM Phonghoc P JOIN TKB A ON A.MaPH = P.MaPH "
                                                  "WHERE A.Ngay >= ? AND A.Ngay <= ? AND %1) T").arg(inRooms),
                                   used + used);
    ASSERT_FALSE(usage.isEmpty());
    EXPECT_EQ(shoot(QStringLiteral("frmTKBThongkePH"), QStringLiteral("frmTKBThongkePH.png"),
                    QStringList{QStringLiteral("Rooms=") + db::codelist::make(rooms)} + range, usage),
              "");

    const QString maL = pick(QStringLiteral("SELECT S.MaL FROM SinhvienLopHP A JOIN Sinhvien S ON S.MaSV = A.MaSV JOIN LopHP B ON "
                                            "B.MaLHP = A.MaLHP WHERE B.MaHK = ? GROUP BY S.MaL ORDER BY COUNT(*) DESC, S.MaL LIMIT 1"),
                             {term});
    const QStringList students = list(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL = ? ORDER BY MaSV"), {maL});
    ASSERT_FALSE(students.isEmpty());
    // A student's classes are his enrolments and his requests, each section
    // once, and his exam sittings; a teacher's his sections and the sittings
    // he invigilates.
    const QString studentSchedule = QStringLiteral(
        "SELECT B.MaSV, T.Ngay, T.Tiet, T.Sotiet FROM TKB T JOIN (SELECT MaSV, MaLHP FROM SinhvienLopHP UNION "
        "SELECT MaSV, MaLHP FROM Dangkyhoc) B ON B.MaLHP = T.MaLHP WHERE T.Ngay >= ? AND T.Ngay <= ? "
        "UNION ALL SELECT B.MaSV, P.Ngay, P.Tiet, P.Sotiet FROM Phongthi1 P JOIN SinhvienLopHP B ON B.MaPT1 = P.MaPT1 "
        "WHERE P.Ngay >= ? AND P.Ngay <= ? "
        "UNION ALL SELECT B.MaSV, P.Ngay, P.Tiet, P.Sotiet FROM Phongthi2 P JOIN SinhvienLopHP B ON B.MaPT2 = P.MaPT2 "
        "WHERE P.Ngay >= ? AND P.Ngay <= ?");
    const QString teacherSchedule = QStringLiteral(
        "SELECT L.MaGV, T.Ngay, T.Tiet, T.Sotiet FROM TKB T JOIN LopHP L ON L.MaLHP = T.MaLHP WHERE T.Ngay >= ? AND T.Ngay <= ? "
        "UNION ALL SELECT MaGV1, Ngay, Tiet, Sotiet FROM Phongthi1 WHERE Ngay >= ? AND Ngay <= ? "
        "UNION ALL SELECT MaGV2, Ngay, Tiet, Sotiet FROM Phongthi1 WHERE Ngay >= ? AND Ngay <= ? "
        "UNION ALL SELECT MaGV1, Ngay, Tiet, Sotiet FROM Phongthi2 WHERE Ngay >= ? AND Ngay <= ? "
        "UNION ALL SELECT MaGV2, Ngay, Tiet, Sotiet FROM Phongthi2 WHERE Ngay >= ? AND Ngay <= ?");
    EXPECT_EQ(shoot(QStringLiteral("frmTKBThongkeSV"), QStringLiteral("frmTKBThongkeSV.png"),
                    QStringList{QStringLiteral("Codes=") + db::codelist::make(students)} + range),
              "");
    const QMap<int, int> studentCounts = busyCounts(studentSchedule, students, start, start.addDays(6));
    EXPECT_FALSE(studentCounts.isEmpty());
    EXPECT_EQ(shownCounts(), studentCounts);
    const QStringList teachers = list(QStringLiteral("SELECT DISTINCT MaGV FROM LopHP WHERE MaHK = ? AND MaGV IS NOT NULL ORDER BY 1"), {term});
    ASSERT_FALSE(teachers.isEmpty());
    EXPECT_EQ(shoot(QStringLiteral("frmTKBThongkeGV"), QStringLiteral("frmTKBThongkeGV.png"),
                    QStringList{QStringLiteral("Codes=") + db::codelist::make(teachers)} + range),
              "");
    const QMap<int, int> teacherCounts = busyCounts(teacherSchedule, teachers, start, start.addDays(6));
    EXPECT_FALSE(teacherCounts.isEmpty());
    EXPECT_EQ(shownCounts(), teacherCounts);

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
    ASSERT_FALSE(busyStudents.isEmpty());
    ASSERT_FALSE(busyTeachers.isEmpty());
    EXPECT_EQ(shoot(QStringLiteral("frmTKBThongkeSVInfo"), QStringLiteral("frmTKBThongkeSVInfo.png"),
                    QStringList{QStringLiteral("Codes=") + db::codelist::make(busyStudents.mid(0, 30))} + at, busyStudents.mid(0, 30)),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmTKBThongkeGVInfo"), QStringLiteral("frmTKBThongkeGVInfo.png"),
                    QStringList{QStringLiteral("Codes=") + db::codelist::make(busyTeachers)} + at, busyTeachers),
              "");

    const QStringList sections = list(QStringLiteral("SELECT MaLHP FROM LopHP WHERE MaHK = ? ORDER BY MaLHP"), {term}).mid(0, 60);
    // The timetabled ones among them, with their names.
    db::Params given;
    const QString inSections = db::codelist::in(m_db, QStringLiteral("B.MaLHP"), sections, given);
    const QStringList progress = list(QStringLiteral("SELECT x FROM (SELECT B.MaLHP AS x FROM LopHP B WHERE %1 "
                                                     "AND EXISTS (SELECT 1 FROM TKB A WHERE A.MaLHP = B.MaLHP) "
                                                     "UNION SELECT B.Tenlop FROM LopHP B WHERE %1 "
                                                     "AND EXISTS (SELECT 1 FROM TKB A WHERE A.MaLHP = B.MaLHP)) T")
                                          .arg(inSections),
                                      given + given);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(shoot(QStringLiteral("frmTKBThongkeLHP"), QStringLiteral("frmTKBThongkeLHP.png"),
                    {QStringLiteral("Sections=") + db::codelist::make(sections), QStringLiteral("MaHK=") + term,
                     QStringLiteral("Title=") + QStringLiteral("Học kỳ ") + term, QStringLiteral("Tuan=") + modTKB::NgayText(start.addDays(21))},
                    progress),
              "");
}

} // namespace stats_shot_test
