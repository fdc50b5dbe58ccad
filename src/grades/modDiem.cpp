#include "grades/modDiem.h"

#include "shared/Profile.h"
#include "shared/Terms.h"

namespace modDiem {

QString ThangXeploai()
{
    return profile().ThangXeploai();
}

QString HockyHientai(const QDate &today)
{
    return terms::runningTerm(today);
}

} // namespace modDiem
