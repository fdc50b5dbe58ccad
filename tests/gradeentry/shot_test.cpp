// Pictures of every member of the grade-entry family on generated sections
// and an exam room that hold marks.
#include "testkit/ShotTest.h"

#include <QSqlQuery>

namespace {

class GradeEntryShots : public testkit::ShotTest {};

TEST_F(GradeEntryShots, EveryVariantOnGeneratedMarks)
{
    // The section with the most mark rows wins and a tie goes to the lowest code, so the same data
    // gives the same picture on each run.
    const QString kind1 = pick(QStringLiteral("SELECT A.MaLHP FROM KetquaLopHP1 A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                              "WHERE B.MaKND = 1 GROUP BY A.MaLHP ORDER BY count(*) DESC, A.MaLHP LIMIT 1"));
    const QString kind2 = pick(QStringLiteral("SELECT A.MaLHP FROM KetquaLopHP2 A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                              "WHERE B.MaKND = 2 GROUP BY A.MaLHP ORDER BY count(*) DESC, A.MaLHP LIMIT 1"));
    // This may come back empty, when no kind-1 section has a student marked for the second exam.
    // The shot then falls back to kind1, which is why this code is not asserted below.
    const QString second = pick(QStringLiteral("SELECT A.MaLHP FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                               "WHERE A.ThiL2 = 1 AND B.MaKND = 1 GROUP BY A.MaLHP ORDER BY count(*) DESC, A.MaLHP LIMIT 1"));
    // A room whose sections share one kind-1 formula.
    const QString room = pick(QStringLiteral("SELECT A.MaPT1 FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                             "WHERE A.MaPT1 IS NOT NULL GROUP BY A.MaPT1 "
                                             "HAVING count(DISTINCT B.MaCT1) = 1 AND count(B.MaCT1) = count(*) "
                                             "ORDER BY count(*) DESC, A.MaPT1 LIMIT 1"));
    ASSERT_FALSE(kind1.isEmpty());
    ASSERT_FALSE(kind2.isEmpty());
    ASSERT_FALSE(room.isEmpty());
    // The key is the first three characters of the room code, three zeros and the next four
    // characters: a room 1215678 would give 1210005678.
    const QString key = room.left(3) + QStringLiteral("000") + room.mid(3, 4);
    // A section's sheet lists its students with their final grades as stored.
    const auto sheet = [&](const QString &maLHP, const char *table) {
        // Holds student code and grade in turn, at most ten students and so twenty strings. A
        // stored 7 becomes 7.0, since the grade is written with one decimal.
        QStringList out;
        m_db.forEach(QStringLiteral("SELECT MaSV, DHP FROM %1 WHERE MaLHP = ? AND DHP IS NOT NULL ORDER BY MaSV LIMIT 10")
                         .arg(QLatin1String(table)),
                     {maLHP}, [&](const QSqlQuery &q) { out << q.value(0).toString() << QString::number(q.value(1).toDouble(), 'f', 1); });
        return out;
    };
    const QStringList inRoom = picks(QStringLiteral("SELECT MaSV FROM SinhvienLopHP WHERE MaPT1 = ?"), {room});
    // An empty shows list names no text to look for in that form's picture.
    const struct {
        const char *form;
        QStringList args;
        QStringList shows;
    } shots[] = {
        {"frmNhapdiem1", {QStringLiteral("MaLHP=") + kind1}, sheet(kind1, "KetquaLopHP1")},
        {"frmNhapdiem2", {QStringLiteral("MaLHP=") + kind2}, sheet(kind2, "KetquaLopHP2")},
        {"frmNhapdiem1L2", {QStringLiteral("MaLHP=") + (second.isEmpty() ? kind1 : second)}, {}},
        {"frmNhapdiem2L2", {QStringLiteral("MaLHP=") + kind2}, {}},
        {"frmNhapdiemP1", {QStringLiteral("Key=") + key, QStringLiteral("Room=") + room}, inRoom},
        {"frmNhapdiemP1L2", {QStringLiteral("Key=") + key}, {}},
    };
    // A section can have mark rows without a single final grade; the list would then be empty and
    // the first picture would have nothing to be checked against.
    ASSERT_FALSE(shots[0].shows.isEmpty());
    // EXPECT rather than ASSERT lets the remaining forms be shot after one has failed.
    for (const auto &s : shots)
        EXPECT_EQ(shoot(QLatin1String(s.form), QLatin1String(s.form) + QStringLiteral(".png"), s.args, s.shows), "") << s.form;
}

} // namespace
