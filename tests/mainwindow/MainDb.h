#pragma once
// A small institution on each engine for the main window's tests: course
// years, majors, classes and students (one of them with an apostrophe in the
// name, one with a "%"), units and teachers, room groups and rooms, a section
// with an enrolment; the staff account "admin" sees all of it. Message boxes
// are answered without a screen and recorded; done notices close at once.
#include "mainwindow/modMain.h"
#include "testkit/ServicesDb.h"

namespace testkit {
class DoneNotices;
}

#include <QStringList>
#include <functional>

// The rows as a list loading them now shows them: code, class, unit or room
// group, a room's name, a person's identity. A move chosen in such a list carries them.
QVector<modMain::Shown> listedNow(modMain::Move kind, const QStringList &codes);
// A node as its tree built now shows it (a section with its rows as selected now).
modMain::ShownNode nodeNow(modMain::Node node, const QString &code);

class MainDb : public testkit::ServicesDb {
protected:
    void SetUp() override;
    void TearDown() override;

    // Gives the staff account these rights (Rights rows with Ok set), replacing its others.
    void grant(const QString &user, const QStringList &codes);
    void signInStaff(const QString &user);
    void signInTeacher(const QString &login, const QString &maGV);

    // Texts of the boxes shown since the test began (or since clear), and
    // the answers the next Yes/No boxes get (Yes when none is left).
    QStringList messages;
    QList<bool> answers;
    // Runs with each box's text before it is answered.
    std::function<void(const QString &)> onMessage;
    QStringList notices() const; // done notices shown ("Xóa xong", ...)

private:
    testkit::DoneNotices *m_notices = nullptr;
};
