#pragma once
// A master's class T23QTK01 of three students (the first two admitted to the
// defence), four teachers of one faculty with titles and workplaces, and the
// committee roles CT, PB1, TK and UV; the signed-in account holds the rights
// of the thesis windows.
#include "testkit/DoneNotices.h"
#include "testkit/ServicesDb.h"

#include <memory>

namespace theses_test {

inline const QString kClass = QStringLiteral("T23QTK01");
inline QString sv(int n)
{
    return kClass + QStringLiteral("_%1").arg(n, 3, 10, QLatin1Char('0'));
}

class ThesesDb : public testkit::ServicesDb {
protected:
    void SetUp() override;
    void TearDown() override;
    // The log rows written so far.
    int logs() { return count(QStringLiteral("SELECT count(*) FROM Nhatky")); }

    // The done notices shown ("Lưu xong"), closed at once.
    std::unique_ptr<testkit::DoneNotices> m_notices;
};

} // namespace theses_test
