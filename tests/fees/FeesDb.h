#pragma once
// A database with the program's schema on each engine, signed in as "thuquy",
// with helpers that add students, sections, enrolments and payments and read
// an enrolment's fee columns back.
#include "shared/db/PersonIdentity.h"
#include "shared/db/Recordset.h"
#include "testkit/Guard.h"
#include "testkit/ShownPerson.h"
#include "testkit/ServicesDb.h"

#include <QDateTime>
#include <QString>

namespace feestest {

struct Fees {
    qint64 hocphi = 0, miengiam = 0, phainop = 0, danop = 0, conlai = 0;
    bool operator==(const Fees &o) const
    {
        return hocphi == o.hocphi && miengiam == o.miengiam && phainop == o.phainop && danop == o.danop && conlai == o.conlai;
    }
};
std::ostream &operator<<(std::ostream &os, const Fees &f);

// The student as a payment window shows him (his identity as stored now).
using testkit::shownStudent;

class FeesDb : public testkit::ServicesDb {
protected:
    void SetUp() override;

    void student(const QString &maSV, const QString &holot = QStringLiteral("Nguyễn Văn"),
                 const QString &ten = QStringLiteral("An"));
    // Another workstation moves the student away to a code no one holds
    // (his enrolments and payments following him) and, unless taker is
    // empty, the taker in under his code, as the first free serial gives it.
    void passCode(const QString &maSV, const QString &taker);
    // A section whose term is the first three characters of its code.
    void section(const QString &maLHP, qint64 fee);
    // An enrolment already charged at payable with `held` allocated.
    void enrol(const QString &maSV, const QString &maLHP, qint64 payable, qint64 held, const QVariant &tthp = {},
               const QDateTime &when = QDateTime(QDate(2023, 8, 1), QTime(8, 0)));
    void exemption(const QString &maSV, const QString &maHK, double percent);
    void pay(const QString &maSV, const QString &maHK, qint64 amount, const QString &maKT = QStringLiteral("555"),
             int lan = 0);
    Fees feesOf(const QString &maSV, const QString &maLHP);
    qint64 held(const QString &maSV, const QString &maLHP) { return feesOf(maSV, maLHP).danop; }
};

} // namespace feestest
