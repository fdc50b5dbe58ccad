/*
 * Loads, checks and saves the Khoahoc rows of the two kinds of intake, "C" and "T". Load takes a
 * snapshot of the stored columns along with the fields, and an edit hands it back so that SaveC or
 * SaveT can compare it with the row before updating. The checks belong before the saves, which
 * turn a date they cannot read into a null without complaint. A "C" code is derived from the year,
 * while a "T" code is the next serial, made under a lock. Both saves write the row and its log
 * entry in one transaction.
 */
#include "catalogues/modKhoahoc.h"

#include "shared/CodeMaker.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/db/Dialect.h"
#include "shared/db/Recordset.h"
#include "shared/modHethong.h"
#include <optional>

namespace catalogues::khoahoc {

namespace {

bool intakeExists(const QString &maKH)
{
    return !gConnection.scalar(QStringLiteral("SELECT MaKH FROM Khoahoc WHERE MaKH = ?"), {maKH}).isNull();
}

// Load's snapshot and the saves' comparison both name the row through this, so they look at the
// same record.
recordsave::RowRef intakeRow(const QString &maKH)
{
    return rowOf(QStringLiteral("Khoahoc"), QStringLiteral("MaKH"), maKH);
}

// A blank and an unreadable text both become null; checkDateAndSize is what tells them apart for
// the user.
QVariant dateOrNull(const QString &text)
{
    const QDate d = parseDate(text);
    return d.isValid() ? QVariant(d) : QVariant();
}

// A blank date or size passes, as both are optional. "abc" or "-5" as a size is refused.
Fault checkDateAndSize(const Intake &i)
{
    if (!i.ngayKG.trimmed().isEmpty() && !parseDate(i.ngayKG).isValid())
        return faultAt(QStringLiteral("Ngày khai giảng không hợp lệ."), QStringLiteral("txtNgayKG"));
    int n = 0;
    if (!i.soluong.trimmed().isEmpty() && (!wholeNumber(i.soluong, n) || n < 0))
        return faultAt(QStringLiteral("Số lượng không hợp lệ."), QStringLiteral("txtSoluong"));
    return {};
}

} // namespace

// With no such row the fields keep their defaults, so an empty maKH marks the intake as not found.
// HeDT is in the snapshot though it fills no field, because the saves write it.
Intake Load(const QString &maKH)
{
    Intake i;
    // Read before the fields, so a change between the two reads is refused at the save.
    i.stored = recordsave::readRow(gConnection, intakeRow(maKH),
                                   {QStringLiteral("Khoahoc"), QStringLiteral("TenKH"), QStringLiteral("NgayKG"),
                                    QStringLiteral("Soluong"), QStringLiteral("HeDT"), QStringLiteral("Nam")});
    db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT MaKH, Khoahoc, TenKH, NgayKG, Soluong, Nam FROM Khoahoc WHERE MaKH = ?"), {maKH});
    if (rs.isEmpty())
        return i;
    i.maKH = rs.at(0, 0).toString();
    i.khoahoc = rs.at(0, 1).toString();
    i.tenKH = rs.at(0, 2).toString();
    i.ngayKG = rs.at(0, 3).isNull() ? QString() : rs.at(0, 3).toDate().toString(QStringLiteral("dd/MM/yyyy"));
    i.soluong = rs.at(0, 4).toString();
    i.nam = rs.at(0, 5).toInt();
    return i;
}

// A first school year of 2006 gives 2006; one of 2015 still gives 2010.
int FirstIntakeYear()
{
    // Older intakes than the usual range when the data has them.
    return std::min(2010, modGlobal::FirstSchoolYear());
}

int LastIntakeYear()
{
    return 2050;
}

QString TenKH(int year)
{
    return QStringLiteral("Khóa %1").arg(year);
}

QString TaoMaKHThS()
{
    // Held until the saving transaction commits (nothing outside one).
    db::dialect::lockName(gConnection, QStringLiteral("Khoahoc"), QStringLiteral("T"));
    int k = 0;
    // Finds the highest number after the "T"; a code whose rest is not a number is passed over.
    // Numbers freed below the highest are not given again.
    gConnection.forEach(QStringLiteral("SELECT MaKH FROM Khoahoc WHERE substr(MaKH, 1, 1) = 'T'"), {}, [&k](const QSqlQuery &q) {
        bool ok = false;
        const int v = q.value(0).toString().trimmed().mid(1).toInt(&ok);
        if (ok && v > k)
            k = v;
    });
    // The empty text is passed on as it is: with "T" put in front, a used-up series would look
    // like a code.
    const QString n = nextSerial(k, 2, 99);
    return n.isEmpty() ? n : QStringLiteral("T") + n;
}

Fault CheckC(const Intake &i, int year)
{
    if (i.khoahoc.isEmpty() || year <= 0)
        return faultAt(QStringLiteral("Chưa nhập khoá hoặc tên hiển thị."), QStringLiteral("cboKH"));
    return checkDateAndSize(i);
}

// Field and control names cross here: tenKH belongs to txtKhoahoc, and khoahoc, the display name,
// to txtTenkhoa.
Fault CheckT(const Intake &i)
{
    if (i.tenKH.trimmed().isEmpty())
        return faultAt(QStringLiteral("Chưa nhập khoá học."), QStringLiteral("txtKhoahoc"));
    if (i.khoahoc.trimmed().isEmpty())
        return faultAt(QStringLiteral("Chưa nhập tên hiển thị."), QStringLiteral("txtTenkhoa"));
    if (i.nam <= 0)
        return faultAt(QStringLiteral("Chưa chọn năm."), QStringLiteral("cboNam"));
    return checkDateAndSize(i);
}

QString SaveC(const Intake &i, bool adding, int year, Fault &refused)
{
    int size = 0;
    wholeNumber(i.soluong, size);
    // 2015 gives "C15" and 2008 gives "C08", so two years a century apart would share a code. An
    // edit keeps its code whatever the year, though TenKH is written again from the year.
    const QString code = adding ? QStringLiteral("C%1").arg(year % 100, 2, 10, QLatin1Char('0')) : i.maKH;
    // In the order of the placeholders of both statements: the INSERT puts the code in front, the
    // UPDATE adds it at the end for its WHERE.
    const db::Params values{i.khoahoc, TenKH(year), dateOrNull(i.ngayKG), size};
    db::Transaction tx(gConnection);
    // An add has no stored record to compare: its writes are the record save's.
    if (adding)
        recordsave::adding(gConnection, {QStringLiteral("Khoahoc")});
    if (adding) {
        // The code follows from the year, so a taken one means the intake exists and no other code
        // is tried. The caller gets an empty code, with the reason in refused.
        if (intakeExists(code)) {
            refused = fault(QStringLiteral("Khóa học đã tồn tại."));
            return {};
        }
        gConnection.exec(QStringLiteral("INSERT INTO Khoahoc (MaKH, Khoahoc, TenKH, NgayKG, Soluong, HeDT) VALUES (?, ?, ?, ?, ?, 'C')"),
                         db::Params{code} + values);
    } else {
        // Has to come before the UPDATE, which would itself change the columns being compared.
        recordsave::requireRowAsLoaded(gConnection, intakeRow(code), i.stored);
        gConnection.exec(
            QStringLiteral("UPDATE Khoahoc SET Khoahoc = ?, TenKH = ?, NgayKG = ?, Soluong = ?, HeDT = 'C' WHERE MaKH = ?"),
            values + db::Params{code});
    }
    modHethong::GhiNhatky(kLogKhoahoc, adding ? QStringLiteral("Thêm") : QStringLiteral("Sửa"), i.khoahoc);
    tx.commit();
    return code;
}

QString SaveT(const Intake &i, bool adding)
{
    int size = 0;
    // A size that is not a whole number is stored as null here, where SaveC stores its int.
    const QVariant soluong = wholeNumber(i.soluong, size) ? QVariant(size) : QVariant();
    const db::Params values{i.tenKH, i.khoahoc, i.nam, dateOrNull(i.ngayKG), soluong};
    const QString insert =
        QStringLiteral("INSERT INTO Khoahoc (MaKH, TenKH, Khoahoc, Nam, NgayKG, Soluong, HeDT) VALUES (?, ?, ?, ?, ?, ?, 'T')");
    db::Transaction tx(gConnection);
    // An add has no stored record to compare: its writes are the record save's.
    if (adding)
        recordsave::adding(gConnection, {QStringLiteral("Khoahoc")});
    QString code = i.maKH;
    if (adding) {
        // TaoMaKHThS is called inside the transaction, so its lock lasts until the commit and two
        // workstations cannot take the same number.
        code = db::insertWithFreshCode(
            gConnection, TaoMaKHThS, [&](const QString &c) { gConnection.exec(insert, db::Params{c} + values); }, intakeExists,
            QStringLiteral("Đã dùng hết số khóa thạc sĩ."));
    } else {
        recordsave::requireRowAsLoaded(gConnection, intakeRow(code), i.stored);
        gConnection.exec(QStringLiteral("UPDATE Khoahoc SET TenKH = ?, Khoahoc = ?, Nam = ?, NgayKG = ?, Soluong = ?, "
                                        "HeDT = 'T' WHERE MaKH = ?"),
                         values + db::Params{code});
    }
    modHethong::GhiNhatky(kLogKhoahocThS, adding ? QStringLiteral("Thêm") : QStringLiteral("Sửa"), i.khoahoc);
    tx.commit();
    return code;
}

} // namespace catalogues::khoahoc
