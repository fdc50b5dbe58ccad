#pragma once
// A database with the program's schema on each engine, signed in as a staff
// account holding every right the student windows check, with one class, its
// lookups and a student column set; message boxes are answered and recorded.
#include "shared/controls/MessageBox.h"
#include "testkit/Guard.h"
#include "testkit/ServicesDb.h"

#include <QStringList>

namespace studentstest {

// Message boxes answered without a screen: Yes/No boxes get `answer`.
struct Boxes {
    QStringList texts;
    bool answer = true;
    controls::MessageHandler previous;
    Boxes();
    ~Boxes();
    bool saw(const QString &part) const;
};

class StudentsDb : public testkit::ServicesDb {
protected:
    void SetUp() override;
    void TearDown() override;
    // A stored student of the class C23CNT01 (or of maL).
    void student(const QString &maSV, const QString &holot, const QString &ten, int tt, int tinhtrang = 0,
                 const QString &maso = QString(), const QString &maDT = QString());
    // Takes a right away from the signed-in account.
    void revoke(const QString &right);

    static const QString kClass; // C23CNT01, prefix CNT23
    Boxes boxes;

private:
    QString m_savedKey, m_savedList, m_savedChosen, m_savedStatuses;
};

} // namespace studentstest
