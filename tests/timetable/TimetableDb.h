#pragma once
// A small institution for the timetable tests, on both engines: one term from
// Monday 02/09/2024 (15 weeks; 10 weeks from 09/09/2024 for level T), two
// teachers, two rooms, a section group and four sections, two students.
#include "testkit/ServicesDb.h"

#include <QDate>
#include <ostream>

// Messages print as text when a check fails.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << s.toStdString();
}

namespace ttdb {

inline const QString kS1 = QStringLiteral("241ABC010101"); // CSDL.1, GV1, group N1
inline const QString kS2 = QStringLiteral("241ABC010201"); // LTW.1, GV2, group N1
inline const QString kS3 = QStringLiteral("241ABC010102"); // CSDL.2, GV1, no group
inline const QString kS4 = QStringLiteral("241ABC310101"); // PPNC.1 (level T), GV2
inline const QDate kStart(2024, 9, 2);

class TimetableDb : public testkit::ServicesDb {
protected:
    void SetUp() override;

    void slot(const QString &maLHP, const QDate &d, int tiet, int sotiet, const QString &maPH = QStringLiteral("A101"));
    // An exam sitting of attempt n; gio < 0 leaves the start time Null.
    void sitting(int n, const QString &maPT, const QDate &d, int gio, int phut, int thoigian, int tiet, int sotiet,
                 const QVariant &gv1 = {}, const QVariant &gv2 = {}, const QVariant &maPH = {});
    void enrol(const QString &maSV, const QString &maLHP, int tt, const QVariant &maPT1 = {}, const QVariant &maPT2 = {});
    void registerFor(const QString &maSV, const QString &maLHP);
    int slotCount(const QString &maLHP);
};

} // namespace ttdb
