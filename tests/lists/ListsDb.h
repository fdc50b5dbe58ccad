#pragma once
// A small institution on each engine for the lists windows: two course years,
// three classes of one major, students with look-up codes, family rows and
// term rows, the position catalogue and a course section. Message boxes are
// answered without a screen and recorded; done notices close at once.
#include "testkit/ServicesDb.h"

#include <QStringList>
#include <memory>

namespace testkit {
class DoneNotices;
}

class ListsDb : public testkit::ServicesDb {
protected:
    void SetUp() override;
    void TearDown() override;

    struct Student {
        const char *maSV;
        const char *holot;
        const char *ten;
        int gioitinh; // -1 for Null
        const char *ngaysinh; // dd/MM/yyyy or nullptr
        const char *maDT;     // nullptr for Null
        double mon1;
        int tinhtrang;
    };
    // The students the fixture writes, in class and place order.
    static const QVector<Student> &students();
    // Grants the signed-in account these rights only.
    void grant(const QStringList &rights);
    // Codes of a query's first column, in order.
    QStringList codes(const QString &sql, const db::Params &params = {});
    QStringList notices() const;

    QStringList messages;
    QList<bool> answers; // answers of the next Yes/No boxes (Yes when none is left)

private:
    testkit::DoneNotices *m_notices = nullptr;
    QString m_savedStatuses;
    int m_savedRowAdds = 2;
};
