#pragma once
// A small undergraduate class whose curriculum prescribes 120 credits:
// compulsory 1001 (105), 1002 (6), 1003 (1); elective group G1 "=" 6 of 2001,
// 2002, 2003 (2 each) and 2004 (1); conditional 3001 (2). A student passes
// what the test gives, with 8.5 (3.4 on the four-point scale).
#include "testkit/ServicesDb.h"

#include <QStringList>

namespace graduation_test {

inline const QString kClass = QStringLiteral("C20ABC01");
inline const QDate kToday(2025, 6, 1);

class GraduationDb : public testkit::ServicesDb {
protected:
    void SetUp() override;

    // A student of the class (status 0 unless given) with results in the courses.
    void student(const QString &maSV, const QStringList &courses, int tinhtrang = 0);
    // Results: 8.5 passed, or an exemption.
    void result(const QString &maSV, const QString &maHP, bool exempt = false);
    // A first-term enrolment with its two grades (Null when negative).
    void enrol(const QString &maSV, const QString &maHP, const QString &maHK, double dhp1, double dhp, int serial = 1);
    void conduct(const QString &maSV, double score);
    void discipline(const QString &maSV, const QDate &until);

    static QStringList allCourses();
};

} // namespace graduation_test
