/*
 * Turns the name of a table into the lock that guards its rows, and takes that lock through the
 * dialect layer. lockOwners and lockOwnersIn look the table up in one fixed list and throw before
 * locking anything when it has no entry; lockOwnersOf then does the work for a rule already in
 * hand. A rule leads to one of three locks: rows of an owner table, names within a space, or a
 * single name standing for the whole table. lockPlacement skips the lookup and locks four kinds of
 * owner rows directly. Two writers wait for each other only if their tables lead to the same
 * owner.
 */
#include "shared/db/OwnerLock.h"

#include <QSqlQuery>

#include <stdexcept>

namespace db {

namespace {

struct Rule {
    const char *table;
    Owner owner;
};

// Owners that are rows leave the space empty, which is what makes byName() false; the key is the
// column their codes are matched against.
const Owner kSection{QStringLiteral("LopHP"), QStringLiteral("MaLHP"), {}, {}};
const Owner kStudent{QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), {}, {}};
const Owner kRoom{QStringLiteral("Phonghoc"), QStringLiteral("MaPH"), {}, {}};
const Owner kTeacher{QStringLiteral("Giaovien"), QStringLiteral("MaGV"), {}, {}};
const Owner kClass{QStringLiteral("Lop"), QStringLiteral("MaL"), {}, {}};
const Owner kMajor{QStringLiteral("Nganhhoc"), QStringLiteral("MaNG"), {}, {}};
const Owner kCourseYear{QStringLiteral("Khoahoc"), QStringLiteral("MaKH"), {}, {}};
const Owner kUnit{QStringLiteral("Donvi"), QStringLiteral("MaDV"), {}, {}};
const Owner kRoomGroup{QStringLiteral("Nhomphong"), QStringLiteral("MaNP"), {}, {}};
const Owner kReport{QStringLiteral("Baocao"), QStringLiteral("MaBC"), {}, {}};
// The accounts window and the record dialogs' account ticks take one lock.
const Owner kAccounts{{}, {}, QStringLiteral("Users"), QStringLiteral("accounts")};
// A settings section by its name.
const Owner kIniSection{{}, {}, QStringLiteral("IniString"), {}};
// A course's results, by the course's code: every section of it writes them.
const Owner kCourseResults{{}, {}, QStringLiteral("Ketqua"), {}};
// A formula's details, by the formula's code: the formula page writes them,
// a grade save computes with them.
const Owner kFormula1{{}, {}, QStringLiteral("Congthuc1"), {}};
const Owner kFormula2{{}, {}, QStringLiteral("Congthuc2"), {}};
// An attempt's exam rooms of a course, by the term and course their codes begin with.
const Owner kExamRooms1{{}, {}, QStringLiteral("Phongthi1"), {}};
const Owner kExamRooms2{{}, {}, QStringLiteral("Phongthi2"), {}};

// Tables that share an owner share its lock: a write of Hocphi and one of TongketHK for the same
// MaSV both lock that Sinhvien row. Moving a table to another owner therefore changes which writes
// wait for each other. The first matching entry wins, so a table belongs here once.
const Rule kRules[] = {
    {"SinhvienLopHP", kSection}, {"KetquaLopHP1", kSection}, {"KetquaLopHP2", kSection}, {"TKB", kSection},
    {"Diemdanh", kSection},      {"LopHP", kSection},        {"Hocphi", kStudent},       {"TongketHK", kStudent},
    {"TongketNH", kStudent},     {"Sinhvien", kStudent},     {"Phonghoc", kRoom},        {"Giaovien", kTeacher},
    {"CTDTLop", kClass},         {"NhomHPTCLop", kClass},    {"Users", kAccounts},       {"Rights", kAccounts},
    {"RightsLop", kAccounts},    {"RightsDonvi", kAccounts}, {"RightsNhomphong", kAccounts},
    {"RightsLopHP", kAccounts},  {"IniString", kIniSection}, {"Baocao", kReport},        {"Dinhdang", kReport},
    {"Dorongcot", kReport},      {"NoidungBC", kReport},     {"DanhsachthuCT", kStudent},
    {"Phongthi1", kExamRooms1},  {"Phongthi2", kExamRooms2}, {"Nhapdiem", kSection},    {"KetquaLopHP1DC", kSection},
    {"KetquaLopHP2DC", kSection}, {"Ketqua", kCourseResults}, {"Lop", kClass},
    {"QTHoctap", kStudent},      {"CTDT", kMajor},           {"NhomHPTCNganh", kMajor},
    {"Dangkyhoc", kSection},     {"QuanheGD", kStudent},     {"QTCongtac", kStudent},    {"QTTamtru", kStudent},
    {"QTKhenthuong", kStudent},  {"QTKyluat", kStudent},   {"Danhsachthu", kStudent},  {"Hoidong", kStudent},
    {"Baove", kStudent},
    {"t_ThongbaoLHP", kSection}, {"Nganhhoc", kMajor},       {"Chuyennganh", kMajor},    {"Khoahoc", kCourseYear},
    {"KhoaNganh", kCourseYear},  {"Donvi", kUnit},           {"Nhomphong", kRoomGroup},
    {"Congthuc1CT", kFormula1},  {"Congthuc2CT", kFormula2},
};

// An empty text equals QString(), so null and empty codes both go. Duplicates are matched by case:
// "A1", "", "A1", "a1" leaves "A1" and "a1".
QStringList unique(QStringList codes)
{
    codes.removeAll(QString());
    codes.removeDuplicates();
    return codes;
}

} // namespace

std::optional<Owner> ownerOf(const QString &table)
{
    // The case of the name is ignored, so "lophp" finds the LopHP entry.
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
    lockOwnersOf(c, ruleOf(table), ownerCodes, how);
}

void lockOwnersIn(Connection &c, const QString &table, const QString &ownerKeysQuery, const Params &params,
                  dialect::RowLock how)
{
    const Owner o = ruleOf(table);
    // For row owners the query is passed on as it stands, and no codes are read here first.
    if (!o.byName()) {
        dialect::lockRowsIn(c, o.table, o.key, ownerKeysQuery, params, how);
        return;
    }
    QStringList names;
    // With one name for the whole table the owners make no difference, so the query is not run;
    // the empty list passed below still takes that name.
    if (o.whole.isEmpty())
        c.forEach(ownerKeysQuery, params, [&names](const QSqlQuery &q) { names << q.value(0).toString(); });
    lockOwnersOf(c, o, names, how);
}

void lockOwnersOf(Connection &c, const Owner &o, const QStringList &ownerCodes, dialect::RowLock how)
{
    if (!o.byName()) {
        dialect::lockRows(c, o.table, o.key, unique(ownerCodes), how);
        return;
    }
    // Comes before any look at the codes, so an empty list still locks. Users and Rights both end
    // at the name "accounts" in the space Users.
    if (!o.whole.isEmpty()) {
        dialect::lockName(c, o.space, o.whole);
        return;
    }
    // Names in one order, as rows are, so two lockers never wait in a circle.
    QStringList names = unique(ownerCodes);
    // Names are locked as text, so two spellings of one code must become one name. Upper case can
    // create new duplicates, hence the second removal: "b", "B", "a" becomes "B", "B", "A", then
    // "B", "A", and is locked as "A", "B".
    for (QString &n : names)
        n = n.toUpper();
    names.removeDuplicates();
    names.sort();
    for (const QString &n : std::as_const(names))
        dialect::lockName(c, o.space, n);
}

void lockPlacement(Connection &c, const Placement &p)
{
    // Rooms, teachers, sections, students: one order for every placement.
    dialect::lockRows(c, kRoom.table, kRoom.key, unique(p.rooms));
    dialect::lockRows(c, kTeacher.table, kTeacher.key, unique(p.teachers));
    dialect::lockRows(c, kSection.table, kSection.key, unique(p.sections));
    // A query, when set, replaces the list: codes in p.students are then not locked by this call.
    if (!p.studentsQuery.isEmpty())
        dialect::lockRowsIn(c, kStudent.table, kStudent.key, p.studentsQuery, p.studentsParams);
    else
        dialect::lockRows(c, kStudent.table, kStudent.key, unique(p.students));
}

} // namespace db
