#pragma once
// A small institution on each engine for the administration windows: staff
// accounts (admin, an administrator holding every right and seeing
// everything), classes, sections, nested units and room groups, a teacher
// login. Message boxes are answered without a screen and recorded; done
// notices close at once and are recorded.
#include "testkit/ServicesDb.h"

namespace testkit {
class DoneNotices;
}

#include <QStringList>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

class AdminDb : public testkit::ServicesDb {
protected:
    void SetUp() override;
    void TearDown() override;

    // A staff account with a password, rights and scope rows (Ok = 1).
    void account(const QString &name, const QString &password, bool quantri, const QStringList &rights,
                 const QStringList &classes = {}, const QStringList &sections = {}, const QStringList &units = {},
                 const QStringList &rooms = {});
    void signInStaff(const QString &user);
    void signInTeacher(const QString &login, const QString &maGV);
    // Codes of an account's rows with Ok = 1 in a rights table, sorted.
    QStringList granted(const char *table, const char *column, const QString &user);
    // "action | note" of the log rows in order of writing.
    QStringList logRows();

    QStringList messages;
    // Answers of the next Yes/No boxes (Yes when none is left).
    QList<bool> answers;
    QStringList notices() const;

private:
    testkit::DoneNotices *m_notices = nullptr;
};
