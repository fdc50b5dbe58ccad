#pragma once
// A database with the schema on each engine, signed in as a staff account,
// with two top-level units (CNT with a sub-unit CN1, and KTE), their teachers,
// two courses, section types and students.
#include "testkit/Guard.h"
#include "testkit/ServicesDb.h"

#include <QDateTime>
#include <QString>

namespace sectionstest {

class SectionsDb : public testkit::ServicesDb {
protected:
    void SetUp() override;

    void student(const QString &maSV);
    // A section whose term, unit and course are the parts of its code.
    void section(const QString &maLHP, int soluong = 40, qint64 tonghocphi = 1000000, int lockDK = 0);
    void request(const QString &maSV, const QString &maLHP, const QDateTime &when, int capnhat = 0);
    // Makes every update of the table fail, as a broken connection would.
    void failUpdatesOf(const QString &table);
    int dadangky(const QString &maLHP);
};

} // namespace sectionstest
