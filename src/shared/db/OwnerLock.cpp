#include "shared/db/OwnerLock.h"

#include "shared/db/CodeList.h"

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

void lockFigureSources(Connection &c, const QString &figuresTable, const QString &studentsQuery, const Params &params)
{
    const Owner figures = ruleOf(figuresTable);
    if (figures.table != kStudent.table)
        throw std::logic_error("figures not owned by students: " + figuresTable.toStdString());
    // The grades a figure reads are the enrolments' (and their marks'): one rule names their owner.
    const Owner grades = ruleOf(QStringLiteral("SinhvienLopHP"));
    dialect::lockRowsIn(c, grades.table, grades.key,
                        QStringLiteral("SELECT MaLHP FROM SinhvienLopHP WHERE MaSV IN (%1)").arg(studentsQuery), params,
                        dialect::RowLock::Read);
    dialect::lockRowsIn(c, figures.table, figures.key, studentsQuery, params);
}

void lockFigureSources(Connection &c, const QString &figuresTable, const QStringList &students)
{
    if (!c.isPostgres() || students.isEmpty())
        return;
    Params p;
    const QString in = codelist::inOne(c, kStudent.key, unique(students), p);
    lockFigureSources(c, figuresTable, QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(kStudent.key, kStudent.table, in), p);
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
