#pragma once
// A fresh database with the program's schema on each engine, signed in as a
// staff account, with helpers to add rows.
#include "testkit/SchemaTest.h"

#include <QVariant>
#include <initializer_list>
#include <utility>

namespace testkit {

using Field = std::pair<const char *, QVariant>;
// Inserts one row with the given columns.
void insertRow(db::Connection &c, const char *table, std::initializer_list<Field> fields);

class ServicesDb : public SchemaTest {
protected:
    void SetUp() override;
    void TearDown() override;

    using Field = testkit::Field;
    // Inserts one row with the given columns.
    void row(const char *table, std::initializer_list<Field> fields);
    int count(const QString &sql, const db::Params &params = {});
    QVariant value(const QString &sql, const db::Params &params = {});

private:
    bool m_savedLanguage = false;
    QString m_savedUser;
    bool m_savedQuantri = false;
};

} // namespace testkit
