#pragma once
// The program's schema with the report settings columns the report framework
// reads (the later upgrade columns added where the schema does not have them
// yet), emptied of seeded report rows, and helpers to fill it.
#include "testkit/Guard.h"
#include "testkit/SchemaTest.h"

#include <QString>
#include <QVariantMap>

namespace reporttest {

// Adds the report columns the current schema lacks (English twins, second
// by-order lines, text heights, English course names).
void ensureReportColumns(db::Connection &c);
// A Baocao row: portrait A4, margins 10 mm, heights 300, Vietnamese, dated
// with the system date; values override columns by name.
void addBaocao(db::Connection &c, const QString &maBC, const QVariantMap &values = {});
void addText(db::Connection &c, const QString &maBC, const QString &maNDBC, const QString &vn, const QString &en = {});
void addFont(db::Connection &c, const QString &maBC, const QString &maKC, const QString &font, const QVariant &size);
void addColumn(db::Connection &c, const QString &maBC, const QString &maCot, int tt, int width);

class ReportDbTest : public testkit::SchemaTest {
protected:
    void SetUp() override;
};

} // namespace reporttest
