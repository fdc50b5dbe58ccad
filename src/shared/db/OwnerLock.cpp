#include "shared/db/OwnerLock.h"

#include <stdexcept>

namespace db {

namespace {

struct Rule {
    const char *table;
    Owner owner;
};

const Owner kSection{QStringLiteral("LopHP"), QStringLiteral("MaLHP")};
const Owner kStudent{QStringLiteral("Sinhvien"), QStringLiteral("MaSV")};
const Owner kRoom{QStringLiteral("Phonghoc"), QStringLiteral("MaPH")};
const Owner kTeacher{QStringLiteral("Giaovien"), QStringLiteral("MaGV")};
const Owner kClass{QStringLiteral("Lop"), QStringLiteral("MaL")};

const Rule kRules[] = {
    {"SinhvienLopHP", kSection}, {"KetquaLopHP1", kSection}, {"KetquaLopHP2", kSection}, {"TKB", kSection},
    {"Diemdanh", kSection},      {"LopHP", kSection},        {"Hocphi", kStudent},       {"TongketHK", kStudent},
    {"TongketNH", kStudent},     {"Sinhvien", kStudent},     {"Phonghoc", kRoom},        {"Giaovien", kTeacher},
    {"CTDTLop", kClass},         {"NhomHPTCLop", kClass},
};

QStringList unique(QStringList codes)
{
    codes.removeAll(QString());
    codes.removeDuplicates();
    return codes;
}

} // namespace

std::optional<Owner> ownerOf(const QString &table)
{
    for (const Rule &r : kRules)
        if (table.compare(QLatin1String(r.table), Qt::CaseInsensitive) == 0)
            return r.owner;
    return std::nullopt;
}

namespace {

Owner ruleOf(const QString &table)
{
    const std::optional<Owner> o = ownerOf(table);
    if (!o)
        throw std::logic_error("no owner rule for table " + table.toStdString());
    return *o;
}

} // namespace

void lockOwners(Connection &c, const QString &table, const QStringList &ownerCodes, dialect::RowLock how)
{
    const Owner o = ruleOf(table);
    dialect::lockRows(c, o.table, o.key, unique(ownerCodes), how);
}

void lockOwnersIn(Connection &c, const QString &table, const QString &ownerKeysQuery, const Params &params,
                  dialect::RowLock how)
{
    const Owner o = ruleOf(table);
    dialect::lockRowsIn(c, o.table, o.key, ownerKeysQuery, params, how);
}

void lockPlacement(Connection &c, const Placement &p)
{
    // Rooms, teachers, sections, students: one order for every placement.
    dialect::lockRows(c, kRoom.table, kRoom.key, unique(p.rooms));
    dialect::lockRows(c, kTeacher.table, kTeacher.key, unique(p.teachers));
    dialect::lockRows(c, kSection.table, kSection.key, unique(p.sections));
    if (!p.studentsQuery.isEmpty())
        dialect::lockRowsIn(c, kStudent.table, kStudent.key, p.studentsQuery, p.studentsParams);
    else
        dialect::lockRows(c, kStudent.table, kStudent.key, unique(p.students));
}

} // namespace db
