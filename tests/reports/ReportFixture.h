#pragma once
// Report settings tables with the columns the report framework reads, for the
// tests of this area, and a few helpers to fill them.
#include "testkit/TestDb.h"

#include <QString>
#include <QVariantMap>

namespace reporttest {

// Creates Baocao, Dinhdang, Dorongcot, NoidungBC, Hocphan, Users, Rights and Giaovien.
void createReportTables(db::Connection &c);
// A Baocao row: portrait A4, margins 10 mm, heights 300, Vietnamese, dated
// with the system date; values override columns by name.
void addBaocao(db::Connection &c, const QString &maBC, const QVariantMap &values = {});
void addText(db::Connection &c, const QString &maBC, const QString &maNDBC, const QString &vn, const QString &en = {});
void addFont(db::Connection &c, const QString &maBC, const QString &maKC, const QString &font, const QVariant &size);
void addColumn(db::Connection &c, const QString &maBC, const QString &maCot, int tt, int width);

class ReportDbTest : public testkit::DbTest {
protected:
    void SetUp() override;
};

} // namespace reporttest
