#pragma once
// A database with the program's schema, no account, an empty workstation
// file and message boxes answered without a screen.
#include "testkit/SchemaTest.h"

#include "shared/controls/MessageBox.h"

#include <QStringList>

class LoginDb : public testkit::SchemaTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void staff(const QString &name, const QVariant &storedPass);
    void teacher(const QString &maGV, const QString &maso, const QVariant &storedPass);
    void grant(const QString &user, const QString &maND);
    int count(const QString &sql, const db::Params &params = {});
    QString stored(const QString &sql, const db::Params &params = {});
    static QString ini(const QString &key);

    // Texts of the boxes shown, and the answer they get.
    QStringList messages;
    int answer = controls::AnsOK;

private:
    controls::MessageHandler m_previous;
};
