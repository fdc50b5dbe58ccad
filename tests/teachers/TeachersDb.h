#pragma once
// A database with the program's schema on each engine, signed in as a staff
// account holding the teacher rights, with two units, the degree lookups and
// a teacher column set; message boxes are answered and recorded.
#include "shared/MessageBoxes.h"
#include "testkit/Guard.h"
#include "testkit/ServicesDb.h"

namespace teacherstest {

class TeachersDb : public testkit::ServicesDb {
protected:
    void SetUp() override;
    void TearDown() override;
    // A stored teacher of the code's unit.
    void teacher(const QString &maGV, const QString &holot, const QString &ten, int tt, const QString &maso = QString(),
                 const QString &maHV = QString());
    bool saw(const QString &part) const;

    Boxes boxes;

private:
    QString m_savedUnit, m_savedChosen;
};

} // namespace teacherstest
