#pragma once
// The tables the shared services read and write, with the columns they use,
// on a fresh database of each engine.
#include "testkit/TestDb.h"

#include <QVariant>
#include <initializer_list>
#include <utility>

namespace testkit {

class ServicesDb : public DbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    using Field = std::pair<const char *, QVariant>;
    // Inserts one row with the given columns.
    void row(const char *table, std::initializer_list<Field> fields);
    int count(const QString &sql, const db::Params &params = {});
    QVariant value(const QString &sql, const db::Params &params = {});

private:
    void createTables();
    bool m_savedLanguage = false;
    QString m_savedUser;
    bool m_savedQuantri = false;
};

} // namespace testkit
