#pragma once
#include "testkit/SchemaTest.h"

#include "shared/controls/MessageBox.h"

#include <QStringList>

namespace cattest {

// A database with the program's schema, signed in as the staff account
// "admin" (an administrator) holding the rights given by grant(). Message
// boxes are answered without a screen: their texts are kept in `boxes`,
// questions get `answer`.
class CatalogueTest : public testkit::SchemaTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Inserts rows: the column list, then one value list per row.
    void rows(const QString &table, const QString &columns, const QList<db::Params> &values);
    // The first column of the first row as text.
    QString one(const QString &sql, const db::Params &params = {});
    int count(const QString &sql, const db::Params &params = {});
    // Gives the signed-in account these rights.
    void grant(const QStringList &rights);
    // Log rows written so far (action and note).
    QStringList logRows();

    QStringList boxes;
    QList<int> boxFlags; // each box's buttons and icon, as boxes
    int answer = controls::AnsYes;

private:
    controls::MessageHandler m_previous;
};

} // namespace cattest
