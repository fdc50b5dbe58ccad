#pragma once
// A small institution on each engine for the registration tests: one home
// class of five students, a curriculum with prerequisite, taken-before and
// parallel constraints and an elective group, sections of earlier terms with
// grades, and sections of the term 241 to register into.
#include "testkit/Guard.h"
#include "testkit/ServicesDb.h"

#include <QDate>
#include <QString>

namespace registrationtest {

inline const QString kLop = QStringLiteral("C23CNT01");
inline const QString kTerm = QStringLiteral("241");
QString sv(int n); // C23CNT01_00n

class RegistrationDb : public testkit::ServicesDb {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    using ServicesDb::count;
    using ServicesDb::row;
    using ServicesDb::value;
    // A section of a course in a term: code term + "CNT" + course + serial.
    QString section(const QString &maHK, const QString &maHP, int serial = 1, int soluong = 40, int lockDK = 0);
    // The student enrolled in a section with a course grade (kNoGrade-less: a Null grade when grade < 0).
    void graded(const QString &maSV, const QString &maLHP, double grade);
    void request(const QString &maSV, const QString &maLHP);
    // A class meeting of the section on a day.
    void slot(const QString &maLHP, const QDate &day, int tiet, int sotiet);
    // A curriculum row of the class (common part unless a specialisation is given).
    void course(const QString &maHP, const QVariant &tienquyet = {}, const QVariant &hoctruoc = {},
                const QVariant &songhanh = {}, const QString &group = {}, double credits = 3, const QString &part = QStringLiteral("000"));
    int requests(const QString &maLHP);
    int dadangky(const QString &maLHP);
};

} // namespace registrationtest
