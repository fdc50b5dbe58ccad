#pragma once
// A small course for the exam tests, on both engines: term 241 from Monday
// 02/09/2024 to 22/12/2024, course 0101 with two sections (CSDL.1 by GV1,
// CSDL.2 by GV2), course 0102 with one (LTW.1 by GV1), two rooms, students
// SV01..SV12 and their enrolments in CSDL.1 and CSDL.2.
#include "testkit/ServicesDb.h"

#include <QDate>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << s.toStdString();
}

namespace examdb {

inline const QString kS1 = QStringLiteral("241ABC010101");
inline const QString kS2 = QStringLiteral("241ABC010102");
inline const QString kS3 = QStringLiteral("241ABC010201");
inline const QString kCourseKey = QStringLiteral("241ABC0101");

class ExamDb : public testkit::ServicesDb {
protected:
    void SetUp() override;

    static QString sv(int i) { return QStringLiteral("SV%1").arg(i, 2, 10, QLatin1Char('0')); }
    void enrol(const QString &maSV, const QString &maLHP, std::initializer_list<Field> more = {});
    void room(int n, const QString &maPT, const QString &name, std::initializer_list<Field> more = {});
    void slot(const QString &maLHP, const QDate &d, int tiet, int sotiet);
    QString str(const QString &sql, const db::Params &p = {}) { return value(sql, p).toString(); }
};

} // namespace examdb
