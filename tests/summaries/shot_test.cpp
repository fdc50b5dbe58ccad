// Pictures of the three summary windows of two generated classes and of the
// three sheets' options dialogs.
#include "testkit/ShotTest.h"

namespace {

class SummaryShots : public testkit::ShotTest {};

TEST_F(SummaryShots, WindowsAndOptionDialogs)
{
    // The largest class with graded terms.
    const QString first = pick(QStringLiteral("SELECT C.MaL FROM SinhvienLopHP A INNER JOIN Sinhvien C ON A.MaSV = C.MaSV "
                                            "WHERE A.DHP IS NOT NULL GROUP BY C.MaL ORDER BY count(DISTINCT C.MaSV) DESC, C.MaL LIMIT 1"));
    // The largest other class that shares the first six characters; ties go by MaL, so the choice
    // repeats. With no such class it comes back empty.
    const QString second = pick(QStringLiteral("SELECT MaL FROM Sinhvien WHERE MaL <> ? AND substr(MaL, 1, 6) = ? GROUP BY MaL "
                                               "ORDER BY count(*) DESC, MaL LIMIT 1"),
                                {first, first.left(6)});
    // The highest term code in which a student of the first class has a graded section.
    const QString term = pick(QStringLiteral("SELECT MAX(B.MaHK) FROM SinhvienLopHP A INNER JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                             "INNER JOIN Sinhvien C ON A.MaSV = C.MaSV WHERE C.MaL = ? AND A.DHP IS NOT NULL"),
                              {first});
    // The year window takes the first two characters, so "121" gives "12"; another length ends the
    // test before a picture is taken.
    ASSERT_EQ(term.size(), 3);
    // The list begins with an empty entry and gets the second class only if one was found:
    // '','A','B' or just '','A'.
    const QString classes = QStringLiteral("Classes='','%1'").arg(first) + (second.isEmpty() ? QString() : QStringLiteral(",'%1'").arg(second));
    const struct {
        const char *form;
        QString period;
    } windows[] = {{"frmTongketHK", term}, {"frmTongketNH", term.left(2)}, {"frmTongketTL", term}};
    const QStringList students = picks(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL = ? AND Tinhtrang = 0"), {first});
    // Any text shoot returns is printed by the failed check, and the loop still goes on to the
    // next window.
    for (const auto &w : windows)
        EXPECT_EQ(shoot(QLatin1String(w.form), QLatin1String(w.form) + QStringLiteral(".png"),
                        {classes, QStringLiteral("Period=") + w.period, QStringLiteral("Title=") + first.left(6)}, students),
                  "");
    for (const char *form : {"frmOptTongketHK", "frmOptTongketNH", "frmOptTongketTL"})
        EXPECT_EQ(shoot(QLatin1String(form), QLatin1String(form) + QStringLiteral(".png")), "");
}

} // namespace
