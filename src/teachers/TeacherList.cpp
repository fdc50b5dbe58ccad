/*
 * Reads, orders, numbers, saves and deletes the teacher records in Giaovien for the teacher list.
 * Shape describes the list, and the column set, row check and save table are built from it.
 * ReadList returns the rows together with the identities and stored order that later saves compare
 * with the database. A new teacher gets a unit code and a number that doubles as his login, so
 * saves take locks in a set order: account names, the unit's codes, then the number. Changing that
 * order in one place can make two saves wait for each other.
 */
#include "teachers/TeacherList.h"

#include "shared/RecordSave.h"
#include "teachers/LoginClash.h"

#include "shared/CodeMaker.h"
#include "shared/StaleRefusal.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/Catalogue.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/LockedWrite.h"
#include "shared/modDeclares.h"
#include "shared/modDocso.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"
#include "shared/modHoso.h"
#include "shared/db/Value.h"
#include "shared/grid/GridOrder.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <memory>

namespace teacherlist {

namespace {

const QString kGiaovien = QStringLiteral("Giaovien");

// Pads to three digits, so 7 becomes "007". NextTeacherCode stops at 999, which keeps its codes at
// the length serialOf expects.
QString serial3(int n)
{
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

// The serial of a code "unit_NNN" of the unit; 0 for any other code.
int serialOf(const QString &unit, const QString &code)
{
    // The code must be exactly four characters longer than the unit: for unit "ABC", "ABC_012"
    // gives 12, while "ABC_12" and "ABC_0012" give 0. "ABC_000" also gives 0, so callers can treat
    // 0 as no serial.
    if (code.size() != unit.size() + 4 || !code.startsWith(unit + QLatin1Char('_'), Qt::CaseInsensitive))
        return 0;
    bool ok = false;
    const int n = code.right(3).toInt(&ok);
    return ok ? n : 0;
}

// Columns that name a teacher, by table; a column the database lacks is passed over.
const char *const kTeacherReferences[][2] = {
    {"LopHP", "MaGV"},      {"Phongthi1", "MaGV1"}, {"Phongthi1", "MaGV2"}, {"Phongthi1", "MaGVCT"},
    {"Phongthi2", "MaGV1"}, {"Phongthi2", "MaGV2"}, {"Phongthi2", "MaGVCT"}, {"Hoidong", "MaGV"},
    {"Sinhvien", "MaGVHD"}, {"Lop", "MaGV"},
};

} // namespace

QString Tag()
{
    return QStringLiteral("DS giáo viên");
}

QStringList ListFields()
{
    static const QStringList fields = db::codelist::parse(QStringLiteral(
        "'MaGV','Maso','Holot','Ten','Viettat','Ngaysinh','Noisinh','Gioitinh','Nguyenquan','Hokhau','Diachi',"
        "'Dienthoai','Email','Chuyennganh','MaQT','MaDT','MaTG','MaHH','MaHV','MaDV','MaCV','MaDCS','MaTPGD','DoanTN',"
        "'DangCS','DangCSCT','SoCMND','NgaycapCMND','NoicapCMND','Sotaikhoan','Khenthuong','Coquancongtac'"));
    return fields;
}

// Shape() copies its lookups from these two globals, so a shape made while they are still empty
// has no lookups. The count must be set together with the list because Shape() cuts the list to
// it.
void LoadDSTruongGV()
{
    gDSTruongGV = listcols::ForeignKeys(kGiaovien, ListFields());
    gSoTruongGV = int(gDSTruongGV.size());
}

listcols::ListShape Shape()
{
    listcols::ListShape s;
    s.table = kGiaovien;
    s.set = QStringLiteral("TabCfgGV");
    s.userSet = QStringLiteral("TabCfgGV2");
    s.fields = ListFields();
    s.codeKey = QStringLiteral("MaGV");
    s.autoNumberOption = QStringLiteral("TaoMaGV");
    s.lookups = gDSTruongGV.mid(0, gSoTruongGV);
    return s;
}

QVector<ListColumn> ColumnSet()
{
    return listcols::ColumnSet(Shape());
}

// Builds the text after ORDER BY. Only the pair "Ten, Holot" or an existing column of the table is
// accepted; anything else, an empty field included, orders by the stored place TT. Descending on
// the pair gives Ten DESC NULLS LAST, Holot DESC NULLS LAST, MaGV. The code at the end settles
// ties, so equal names come out in the same order each time.
QString OrderBy(const QString &field, bool ascending)
{
    QStringList parts;
    if (field.simplified().compare(QLatin1String("Ten, Holot"), Qt::CaseInsensitive) == 0)
        parts << db::dialect::orderText(gConnection, QStringLiteral("Ten"))
              << db::dialect::orderText(gConnection, QStringLiteral("Holot"));
    else if (db::isIdentifier(field.trimmed()) && modGlobal::KiemtraCotSys(kGiaovien, field.trimmed()))
        parts << db::checkedColumn(gConnection, kGiaovien, field.trimmed());
    else
        parts << QStringLiteral("TT");
    QStringList order;
    // Empty values first going up and last going down, on both engines alike.
    for (const QString &p : std::as_const(parts))
        order << p + (ascending ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" DESC NULLS LAST"));
    order << QStringLiteral("MaGV");
    return order.join(QStringLiteral(", "));
}

// Reads the units' teachers in one query and sorts each result row into several parallel results:
// cells, stored order, codes, identities and login clashes. Values are fetched by position, so the
// select text and the index arithmetic below must change together. No units means an empty result
// without a query.
ListData ReadList(const QVector<ListColumn> &columns, const QVector<LookupItems> &lookups, const QStringList &units,
                  const QString &field, bool ascending)
{
    ListData data;
    if (units.isEmpty())
        return data;
    // Beside the shown columns: the stored order, which the list's order
    // save compares with, and for a login that is a staff name the teacher's
    // name and login (Null for every other teacher). The code is read from
    // its shown column.
    const QString clash = QStringLiteral("EXISTS (SELECT 1 FROM Users U WHERE U.MaUser = Giaovien.Maso)");
    QString select = QStringLiteral("SELECT TT, CASE WHEN %1 THEN COALESCE(Hoten, '') END, CASE WHEN %1 THEN Maso END").arg(clash);
    int codeAt = -1;
    for (int i = 0; i < columns.size() && codeAt < 0; ++i)
        if (columns.at(i).key.compare(QLatin1String("MaGV"), Qt::CaseInsensitive) == 0)
            codeAt = i;
    if (codeAt < 0)
        select += QStringLiteral(", MaGV");
    // Positions 0 to 2 hold the place, the name and the login. If MaGV is the second shown column,
    // the shown columns start at 3 and the code is at 4. If it is not shown, it is selected as an
    // extra column at 3 and the shown columns start at 4.
    const int shownFrom = codeAt < 0 ? 4 : 3;
    const int code = codeAt < 0 ? 3 : shownFrom + codeAt;
    for (int i = 0; i < columns.size(); ++i)
        select += QStringLiteral(", %1 AS C%2").arg(db::checkedColumn(gConnection, kGiaovien, columns.at(i).key)).arg(i);
    // With five shown columns starting at 3, the unit is at 8 and the identity columns begin at 9.
    const int unitAt = shownFrom + int(columns.size());
    select += QStringLiteral(", MaDV, ") + persons::columns();
    db::Params params;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaDV"), units, params);
    QVector<bool> dates;
    bool first = true;
    QVector<QPair<QString, teacherlogin::Clash>> clashes;
    gConnection.forEach(select + QStringLiteral(" FROM Giaovien WHERE %1 ORDER BY %2").arg(in, OrderBy(field, ascending)), params,
                        [&](const QSqlQuery &q) {
                            // Which columns are dates is the same for the whole result, so it is
                            // worked out once, on the first row.
                            if (first)
                                dates = db::Connection::dateColumns(q);
                            first = false;
                            ListRow r;
                            r.maGV = q.value(code).toString();
                            r.maDV = db::Value(q.value(unitAt)).toString();
                            r.identity = persons::fromQuery(q, unitAt + 1, r.maGV);
                            listcols::ReadCells(q, shownFrom, dates, columns, lookups, r.texts, r.datas);
                            data.order.append({r.maGV, q.value(0)});
                            // The login column is Null unless the CASE found a staff account of
                            // that name, so this test alone decides whether the teacher is a
                            // clash.
                            const QVariant login = q.value(2);
                            if (!login.isNull())
                                clashes.append({r.maGV, {q.value(1).toString(), login.toString()}});
                            data.codes << r.maGV;
                            persons::add(data.persons, persons::fromQuery(q, unitAt + 1, r.maGV));
                            data.rows << std::move(r);
                        });
    // The codes are sorted by themselves, while rows and order keep the list's order. An index
    // into codes therefore does not point at the same teacher in rows.
    std::sort(data.codes.begin(), data.codes.end());
    // The list may be ordered by name or another column; sorting by code keeps the warning in code
    // order whatever the list shows.
    std::sort(clashes.begin(), clashes.end(),
              [](const auto &a, const auto &b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
    QVector<teacherlogin::Clash> named;
    for (const auto &c : std::as_const(clashes))
        named << c.second;
    data.clashes = teacherlogin::ClashText(named);
    return data;
}

// Gives the units' teachers new places in the chosen order, provided the database still holds what
// the list showed. The first callback locks, reads the teachers in the new order and compares; the
// second writes the places from the codes the first one collected. One difference is enough to
// refuse the whole renumbering.
void Renumber(const QStringList &units, const QString &field, bool ascending, const persons::Loaded &shown)
{
    if (units.isEmpty())
        return;
    db::Params params;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaDV"), units, params);
    // The units' teachers held, then read in the new order and numbered.
    const db::WritePlan plan{QStringLiteral("teachers renumbered"),
                             {{QStringLiteral("Giaovien"), QStringLiteral("SELECT MaGV FROM Giaovien WHERE %1").arg(in), params}},
                             {},
                             {}};
    QStringList codes;
    db::lockedWrite(
        gConnection, plan,
        [&] {
            // The units after their teachers, as a teacher's add takes them: one
            // added meanwhile is numbered after this renumbering.
            db::lockOwners(gConnection, QStringLiteral("Donvi"), units);
            QStringList other;
            QSet<QString> seen;
            gConnection.forEach(QStringLiteral("SELECT MaGV, %1 FROM Giaovien WHERE %2 ORDER BY %3")
                                    .arg(persons::columns(), in, OrderBy(field, ascending)),
                                params, [&](const QSqlQuery &q) {
                                    const QString code = q.value(0).toString();
                                    const persons::Identity stored = persons::fromQuery(q, 1, code);
                                    // Keys of shown are upper-case codes, so the stored code is
                                    // raised before the lookup. A teacher the list lacks is named
                                    // by his stored identity, one whose identity differs by what
                                    // the list showed.
                                    const auto it = shown.constFind(code.toUpper());
                                    if (it == shown.constEnd())
                                        other << stored.shown();
                                    else if (!it->sameAs(stored))
                                        other << it->shown();
                                    seen.insert(code.toUpper());
                                    codes << code;
                                });
            // What remains are teachers the list showed but the query did not return, such as one
            // deleted or moved to a unit outside the chosen ones.
            for (auto it = shown.cbegin(); it != shown.cend(); ++it)
                if (!seen.contains(it.key()))
                    other << it->shown();
            if (!other.isEmpty())
                throw gridsave::Stale(refusal::text(QStringLiteral("Danh sách giáo viên (%1)").arg(gridsave::namesText(other)),
                                                    refusal::Kind::Changed));
        },
        [&] {
            // The places run through all chosen units together: units with three and two teachers
            // get 1 to 5 in the new order, not a fresh count for each unit.
            for (int i = 0; i < codes.size(); ++i)
                gConnection.exec(QStringLiteral("UPDATE Giaovien SET TT = ? WHERE MaGV = ?"), {i + 1, codes.at(i)});
        });
}

// Looks for the lowest free serial in the list and then steps over the stored ones. With 001, 002
// and 004 listed the gap is 3; if 3 is stored but not listed, 4 is passed over as listed and the
// result is 005. An empty result means that the unit is not three characters long or has no serial
// left up to 999.
QString NextTeacherCode(const QString &unit, const QStringList &listCodes, const QSet<int> &storedSerials)
{
    if (unit.size() != 3)
        return {};
    QVector<int> mine;
    for (const QString &c : listCodes)
        if (const int n = serialOf(unit, c))
            mine << n;
    std::sort(mine.begin(), mine.end());
    int previous = 0;
    // Stops at the first gap. Duplicate serials do no harm, since a repeated n is never more than
    // one above previous.
    for (int n : std::as_const(mine)) {
        if (n > previous + 1)
            break;
        previous = n;
    }
    const QSet<int> listed(mine.begin(), mine.end());
    int next = previous + 1;
    // A code a stored teacher holds is never handed out again.
    while (next <= 999 && (listed.contains(next) || storedSerials.contains(next)))
        ++next;
    return next > 999 ? QString() : unit + QLatin1Char('_') + serial3(next);
}

// The query narrows by prefix, and serialOf then drops codes of another length or without a
// numeric end, so the set holds only serials NextTeacherCode could hand out.
QSet<int> StoredSerials(const QString &unit)
{
    QSet<int> out;
    if (unit.size() != 3)
        return out;
    gConnection.forEach(QStringLiteral("SELECT MaGV FROM Giaovien WHERE %1").arg(db::dialect::likeLiteral(QStringLiteral("MaGV"))),
                        {db::dialect::likePrefix(unit + QLatin1Char('_'))}, [&](const QSqlQuery &q) {
                            if (const int n = serialOf(unit, q.value(0).toString()))
                                out.insert(n);
                        });
    return out;
}

QString TaoMaGV(const QString &unit, const QStringList &listCodes)
{
    return NextTeacherCode(unit, listCodes, StoredSerials(unit));
}

// Proposes the lowest free number, written with leading zeros to width digits. It first tries the
// number that opens each gap between the given ones, then everything after the highest. With width
// 2 and 01, 02, 05 given, it asks about 03, and if that is taken goes on with 06, 07 and so on up
// to 99. The caller's taken function decides what counts as used.
QString NextTeacherNumber(int width, const QStringList &numbers, const std::function<bool(const QString &)> &taken,
                          QString *message)
{
    width = std::clamp(width, 1, 9);
    // The largest number that fits the width: 99 for width 2, 999 for width 3.
    const qint64 largest = qint64(std::pow(10.0, width)) - 1;
    const auto make = [width](qint64 n) { return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')); };
    QVector<qint64> serials;
    for (const QString &n : numbers)
        if (!n.trimmed().isEmpty())
            serials << qint64(LeadingNumber(n.trimmed()));
    std::sort(serials.begin(), serials.end());
    qint64 previous = 0;
    for (qint64 serial : std::as_const(serials)) {
        if (serial > previous + 1 && previous + 1 <= largest) {
            const QString candidate = make(previous + 1);
            if (!taken(candidate))
                return candidate;
        }
        // The serials are sorted, so one can lie below previous only when it is negative; the
        // maximum keeps the count from dropping under 0.
        previous = std::max(previous, serial);
    }
    // If the highest given number already lies above largest, for example 120 with width 2, this
    // loop does not run and the call ends with the message.
    for (qint64 n = previous + 1; n <= largest; ++n) {
        const QString candidate = make(n);
        if (!taken(candidate))
            return candidate;
    }
    // An empty result is the sign of failure. The message is optional, so callers that pass no
    // pointer must test the result itself.
    if (message)
        *message = modHoso::MsgSTTQuaDai();
    return {};
}

bool NumberTaken(const QString &maso)
{
    // A teacher's number is his login too: a staff account's name is taken.
    return modHoso::TrungMasoSV(maso, QString(), true) || modHoso::TrungMasoGV(maso, QString(), true) ||
           modHethong::StaffNameTaken(maso);
}

// A setting below 1 falls back to 2 and one above 9 is cut to 9, so the result stays within the
// range NextTeacherNumber clamps to.
int SerialWidth()
{
    const int w = int(LeadingNumber(modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("DodaiSTT"), QStringLiteral("2"))));
    return w < 1 ? 2 : std::min(w, 9);
}

// The option shares its name with TaoMaGV(), but in SaveTable it decides how the number Maso is
// treated: made again when taken, or refused as typed by hand. The code MaGV is generated in
// either case.
bool AutoNumbers()
{
    return LeadingNumber(modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("TaoMaGV"), QStringLiteral("0"))) != 0;
}

listcols::CheckResult CheckRows(const QVector<ListColumn> &columns, const QVector<EditRow> &rows, int first, int last)
{
    return listcols::CheckRows(Shape(), columns, rows, first, last, MsgListNumberTaken());
}

namespace {

// Under the account-name lock, so that an account made meanwhile cannot take the number.
void checkLogin(const QString &maso, const QString &maGV)
{
    // The lock comes before the question; asked the other way round, the answer could be out of
    // date when the number is stored. A clash ends the save with an exception that carries its
    // text.
    modHethong::LockAccountNames();
    const QString clash = modHethong::TeacherLoginProblem(maso, maGV);
    if (!clash.isEmpty())
        throw db::DbError(clash);
}

} // namespace

QString MsgNumberTaken()
{
    return QStringLiteral("Mã số đã tồn tại.");
}

QString MsgListNumberTaken()
{
    return QStringLiteral("Mã GV đã tồn tại.");
}

// Locks the number itself before looking it up, so two saves that bring the same number are
// checked one after the other. For an edit maGV is the teacher's own code; for an add it is empty.
bool TypedNumberTaken(const QString &maso, const QString &maGV, bool adding)
{
    db::dialect::lockName(gConnection, QStringLiteral("Giaovien.Maso"), maso);
    return modHoso::TrungMasoGV(maso, maGV, adding);
}

// Stores a new teacher and returns the code he really got, which may differ from proposed. The
// unit is read from the first three characters of proposed, so "ABC_012" adds to unit ABC, and a
// code without the underscore is refused before anything is locked.
QString InsertNewTeacher(const QString &proposed, int place, const QStringList &columns, const db::Params &values)
{
    const QString unit = proposed.left(3);
    if (unit.size() != 3 || proposed.mid(3, 1) != QLatin1String("_"))
        throw db::DbError(QStringLiteral("Chưa chọn đơn vị."));
    bool first = true;
    return db::insertWithFreshCode(
        gConnection,
        [&]() -> QString {
            // The unit's codes are locked before the proposed one is tested. That code is used on
            // the first call alone, and only if no stored teacher has it; any further call makes a
            // new one. The empty list passed to TaoMaGV lets the stored codes decide.
            modHoso::LockTeacherCodes(unit);
            const bool mine = first && !modHoso::TontaiMaGV(proposed);
            first = false;
            return mine ? proposed : TaoMaGV(unit, {});
        },
        [&](const QString &code) {
            // A unit deleted since the list showed it takes no teacher.
            recordsave::requireParents(gConnection, {{QStringLiteral("Donvi"), QStringLiteral("MaDV"), unit, QStringLiteral("Đơn vị ") + unit}});
            // The unit's places are read under its lock (after its codes'): a
            // teacher added meanwhile elsewhere, or one the list does not show,
            // keeps his own.
            const int tt = db::placeInOwner(gConnection, QStringLiteral("Donvi"), unit,
                                            QStringLiteral("SELECT MAX(TT) FROM Giaovien WHERE MaDV = ?"), {unit}, place);
            // The parameters must follow the column list below: code, unit, place, then the
            // caller's values in the order of columns.
            db::Params p{code, unit, tt};
            p += values;
            gConnection.exec(
                listcols::InsertSql(kGiaovien, QStringList{QStringLiteral("MaGV"), QStringLiteral("MaDV"), QStringLiteral("TT")} + columns),
                p);
        },
        [](const QString &code) { return modHoso::TontaiMaGV(code); }, modHoso::MsgDonviDu());
}

// Builds the save of the list in two parts. The insert hook handles new rows, and the write
// function of the finished table is wrapped so that a changed number on an existing row passes the
// same login checks. Both parts must be kept in step when the rules for numbers change.
gridsave::Table SaveTable(const QVector<ListColumn> &columns, const QVector<listcols::LookupItems> &lookups)
{
    listcols::ListSave save;
    save.shape = Shape();
    save.kept = QStringList{QStringLiteral("MaDV")};
    save.columns = columns;
    save.lookups = lookups;
    save.insert = [](gridsave::Row &row, const QStringList &names, const db::Params &given) {
        db::Params values = given;
        // names and given run in parallel. The index is -1 when the list has no Maso column, and
        // then every step about the number is skipped.
        const qsizetype maso = names.indexOf(QStringLiteral("Maso"));
        // The number is a login: it is made and checked under the account-name
        // lock, taken before the unit's codes as the record form takes them, so
        // an add there and one here never wait for each other in a circle, and
        // a number made meanwhile elsewhere is seen.
        if (maso >= 0)
            modHethong::LockAccountNames();
        // An automatic number someone stored meanwhile is made again here, inside the save.
        if (maso >= 0 && AutoNumbers()) {
            const QString number = values.at(maso).toString().trimmed();
            if (!number.isEmpty() && NumberTaken(number)) {
                QString message;
                // No listed numbers are passed, so the search starts at 1 and asks the database
                // each time: with width 3 and 001 and 002 taken, the new number is 003.
                const QString fresh = NextTeacherNumber(SerialWidth(), {}, NumberTaken, &message);
                if (fresh.isEmpty())
                    throw db::DbError(message);
                values[maso] = fresh;
            }
        }
        // A number typed by hand is checked again here, inside the save, under
        // the lock the record form takes for it.
        if (maso >= 0 && !AutoNumbers()) {
            const QString number = values.at(maso).toString().trimmed();
            // The unit's codes before the number, as the record form takes them.
            modHoso::LockTeacherCodes(row.key.value(0).left(3));
            if (!number.isEmpty() && TypedNumberTaken(number, {}, true))
                throw gridsave::Refused(MsgListNumberTaken());
        }
        // A teacher's number is his login: no staff account may hold it.
        if (maso >= 0)
            checkLogin(values.at(maso).toString(), {});
        const QString code = InsertNewTeacher(row.key.value(0), row.gridRow, names, values);
        // The stored code can differ from the proposed one, so the row takes it over before the
        // written hook below uses the key.
        row.key = QStringList{code};
        modHethong::GhiNhatky(Tag(), QStringLiteral("Thêm giáo viên"), GetGVHienthi(code));
    };
    // The full name is rebuilt from its two parts so that it follows an edit of either. The second
    // statement is not tied to this row: each teacher whose Viettat is Null gets his given name.
    save.written = [](const gridsave::Row &row) {
        gConnection.exec(QStringLiteral("UPDATE Giaovien SET Hoten = Holot || ' ' || Ten WHERE MaGV = ?"), {row.key.value(0)});
        gConnection.exec(QStringLiteral("UPDATE Giaovien SET Viettat = Ten WHERE Viettat IS NULL"));
    };
    gridsave::Table t = listcols::SaveTable(save, QStringLiteral("Hồ sơ giáo viên %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được "
                                                                 "lưu; hãy nạp lại danh sách rồi sửa lại."));
    const qsizetype maso = t.fields.indexOf(QStringLiteral("Maso"));
    if (maso >= 0) {
        // A copy of the existing function is kept, because the wrapper assigned next replaces it
        // and still has to call it to store the row.
        const auto write = t.write;
        t.write = [write, maso](gridsave::Row &row) {
            // Added rows are left out since the insert hook has checked them, and an unchanged
            // number needs no lock or check.
            if (!row.added && row.changed(int(maso))) {
                const QString number = row.values.at(maso).trimmed();
                const QString code = row.key.value(0);
                // Account names are locked before the number, in the same order as in the insert
                // hook.
                modHethong::LockAccountNames();
                if (!number.isEmpty() && TypedNumberTaken(number, code, false))
                    throw gridsave::Refused(MsgListNumberTaken());
                checkLogin(row.values.at(maso), code);
            }
            write(row);
        };
    }
    t.rights = QStringList{QStringLiteral("QL_HS_GV_ADD"), QStringLiteral("QL_HS_GV_EDT")};
    t.noRightText = QStringLiteral("Bạn không có quyền lưu hồ sơ giáo viên, dữ liệu chưa được lưu.");
    return t;
}

// Starts from the save table, so the rows carry the same fields, and replaces its texts, rights,
// locking and removal. Teachers that other records still name are not deleted and do not stop the
// rest; their names go to kept when the caller passes a list.
gridsave::Table DeleteTable(const QVector<ListColumn> &columns, const QVector<listcols::LookupItems> &lookups, QStringList *kept)
{
    gridsave::Table t = SaveTable(columns, lookups);
    t.staleText = QStringLiteral("Hồ sơ giáo viên %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Chưa xóa giáo viên nào; hãy nạp lại danh sách.");
    t.rights = QStringList{QStringLiteral("QL_HS_GV_DEL")};
    t.noRightText = QStringLiteral("Bạn không có quyền xóa hồ sơ giáo viên, dữ liệu chưa được xóa.");
    const auto codesOf = [](const QVector<gridsave::Row> &rows) {
        QStringList codes;
        for (const gridsave::Row &r : rows)
            codes << r.key.value(0);
        return codes;
    };
    t.lock = [codesOf](const QVector<gridsave::Row> &rows) {
        db::dialect::lockRows(gConnection, QStringLiteral("Giaovien"), QStringLiteral("MaGV"), codesOf(rows), db::dialect::RowLock::Delete);
    };
    // Read under the lock, before any teacher goes.
    auto referenced = std::make_shared<QSet<QString>>();
    // The references of all rows are read in one go and shared with remove below. The set is held
    // by a shared pointer because both functions run after this one has returned.
    t.check = [codesOf, referenced](const QVector<gridsave::Row> &rows) { *referenced = Referenced(codesOf(rows)); };
    t.remove = [referenced, kept](const gridsave::Row &r) {
        const QString code = r.key.value(0);
        // Referenced() returns lower-case codes, so the code has to be lowered here too or a
        // referenced teacher would be missed and deleted.
        if (referenced->contains(code.toLower())) {
            if (kept)
                *kept << gConnection.scalar(QStringLiteral("SELECT Hoten FROM Giaovien WHERE MaGV = ?"), {code}).toString();
            return;
        }
        modHoso::XoaGVHet(code);
    };
    t.tables += modHoso::TeacherDeleteTables();
    return t;
}

QStringList MissingCodes(const QStringList &codes)
{
    return listcols::MissingCodes(QStringLiteral("Giaovien"), QStringLiteral("MaGV"), codes);
}

gridsave::Table OrderTable(const QStringList &units, const QString &note)
{
    gridsave::Table t = gridsave::orderTable(
        QStringLiteral("Giaovien"), QStringLiteral("MaGV"), QStringLiteral("TT"),
        QStringLiteral("Thứ tự của giáo viên %1 vừa được sửa hoặc giáo viên đã bị xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp "
                       "lại danh sách."),
        // A teacher of the units the list does not hold (added elsewhere) keeps his place.
        {QStringLiteral("MaDV"), units});
    t.rights = QStringList{QStringLiteral("QL_HS_GV_ADD"), QStringLiteral("QL_HS_GV_EDT")};
    t.noRightText = QStringLiteral("Bạn không có quyền lưu hồ sơ giáo viên, dữ liệu chưa được lưu.");
    // The units after their teachers, as a teacher's add takes them: one
    // added meanwhile is numbered after this order, not at a place it gives.
    t.lock = [teachers = t.lock, units](const QVector<gridsave::Row> &rows) {
        // The table's own lock was copied into the capture before being replaced. It runs first so
        // that the teachers are held before their units.
        teachers(rows);
        db::lockOwners(gConnection, QStringLiteral("Donvi"), units);
    };
    t.finish = [note](const QVector<gridsave::Row> &) { modHethong::GhiNhatky(Tag(), QStringLiteral("Lưu thứ tự danh sách"), note); };
    return t;
}

// Returns, in lower case, those of the given codes that other tables still name. Each table and
// column pair gets its own query, and the loop does not stop at a hit because different codes may
// turn up in different tables.
QSet<QString> Referenced(const QStringList &codes)
{
    QSet<QString> out;
    if (codes.isEmpty())
        return out;
    for (const auto &ref : kTeacherReferences) {
        const QString table = QLatin1String(ref[0]);
        const QString column = QLatin1String(ref[1]);
        if (!modGlobal::KiemtraCotSys(table, column))
            continue;
        db::Params p;
        const QString in = db::codelist::in(gConnection, column, codes, p);
        gConnection.forEach(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %3").arg(column, table, in), p,
                            [&out](const QSqlQuery &q) { out.insert(q.value(0).toString().toLower()); });
    }
    return out;
}

bool TontaiDulieuGV(const QString &maGV)
{
    return !Referenced({maGV}).isEmpty();
}

// The check and the deletion share one transaction, and a referenced teacher raises the error
// before anything is removed. A code that no longer exists is not an error: nothing is deleted and
// the call ends normally.
void DeleteTeacher(const QString &maGV)
{
    db::Transaction tx(gConnection);
    if (TontaiDulieuGV(maGV))
        throw db::DbError(QStringLiteral("Không thể xóa vì tồn tại dữ liệu liên quan."));
    if (modHoso::TontaiMaGV(maGV))
        modHoso::XoaGVHet(maGV);
    tx.commit();
}

} // namespace teacherlist
