/*
 * Lists, checks, numbers, stores and deletes the Hocphan rows of one level. A new code comes from
 * nextCode, which looks at the level's number range and the codes already taken; TaoMaHP hands it
 * the grid's codes together with the stored ones. The grid's save goes through the table built by
 * saveTable: edited rows take the generic column write, while added rows are inserted under a code
 * settled during the save, with a named lock on the level held. Delete opens its own transaction
 * and tests for use before it removes the row.
 */
#include "catalogues/modHocphanDS.h"
#include "shared/RecordSave.h"
#include "shared/db/Dialect.h"

#include "shared/CodeMaker.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/db/Recordset.h"
#include "shared/modHethong.h"

#include <QSet>

namespace catalogues::hocphan {

namespace {

// First and last number of a level's codes.
bool levelRange(const QString &level, int &first, int &last)
{
    if (level == QLatin1String("C")) {
        first = 0;
        last = 2999;
        return true;
    }
    if (level == QLatin1String("T")) {
        first = 3000;
        last = 4999;
        return true;
    }
    return false;
}

// Pads to four digits, so 7 becomes "0007" and the result can be compared as text with stored
// codes.
QString codeText(int n)
{
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

// Leading digits of a code as a number; 0 when it has none.
int leadingNumber(const QString &code)
{
    // "12A5" gives 12. The loop stops once the number passes 99999, so a long run of digits cannot
    // overflow the int.
    int n = 0;
    for (const QChar ch : code.trimmed()) {
        if (!ch.isDigit())
            break;
        n = n * 10 + ch.digitValue();
        if (n > 99999)
            break;
    }
    return n;
}

// Unlike Load, this keeps the codes ending in "000": they count as taken when the next code is
// worked out.
QStringList storedCodes(const QString &level)
{
    QStringList codes;
    gConnection.forEach(QStringLiteral("SELECT MaHP FROM Hocphan WHERE %1").arg(MaHPLevelCondition(QStringLiteral("MaHP"), level)),
                        {}, [&codes](const QSqlQuery &q) { codes << q.value(0).toString().trimmed(); });
    return codes;
}

// Numbers upwards from the highest taken code, so gaps left below it are not filled. For level "C"
// with 0005 and 1999 taken, m becomes 1999, 2000 is stepped over for its "000", and "2001" is
// returned. With nothing taken the result is "0001", or "3001" for level "T". An unknown level
// gives an empty text, as a used-up range does.
QString nextCode(const QString &level, const QStringList &taken)
{
    int first = 0, last = 0;
    if (!levelRange(level, first, last))
        return {};
    int m = first;
    QSet<QString> used;
    for (const QString &c : taken) {
        used.insert(c.trimmed().toUpper());
        const int v = leadingNumber(c);
        // Numbers above the level's range are ignored; otherwise a stray 9999 in the grid would
        // leave no code to give.
        if (v > m && v <= last)
            m = v;
    }
    for (int n = m + 1; n <= last; ++n) {
        const QString code = codeText(n);
        if (!code.endsWith(QLatin1String("000")) && !used.contains(code))
            return code;
    }
    return {};
}

bool exists(const QString &code)
{
    return !gConnection.scalar(QStringLiteral("SELECT MaHP FROM Hocphan WHERE MaHP = ?"), {code}).isNull();
}

} // namespace

QVector<Row> Load(const QString &level)
{
    QVector<Row> rows;
    // In LIKE the underscore stands for exactly one character, so '_000' leaves out 0000, 1000,
    // 2000 and so on. The column order here must match the indexes read below.
    db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT MaHP, Maso, Hocphan, Viettat, HocphanEN, ViettatEN, HocphanVN, ViettatVN FROM Hocphan "
                       "WHERE %1 AND MaHP NOT LIKE '_000' ORDER BY %2")
            .arg(MaHPLevelCondition(QStringLiteral("MaHP"), level), db::dialect::orderText(gConnection, QStringLiteral("Hocphan"))));
    for (int i = 0; i < rs.rowCount(); ++i) {
        Row r;
        r.maHP = rs.at(i, 0).toString();
        r.maso = rs.at(i, 1).toString();
        r.hocphan = rs.at(i, 2).toString();
        r.viettat = rs.at(i, 3).toString();
        r.hocphanEN = rs.at(i, 4).toString();
        r.viettatEN = rs.at(i, 5).toString();
        r.hocphanVN = rs.at(i, 6).toString();
        r.viettatVN = rs.at(i, 7).toString();
        rows.append(r);
    }
    return rows;
}

// The grid's codes are joined in because added rows are not stored yet: with 0118 the highest
// stored and an unsaved 0120 in the grid, the next code is 0121.
QString TaoMaHP(const QString &level, const QStringList &gridCodes)
{
    return nextCode(level, gridCodes + storedCodes(level));
}

QString NoCodeLeft()
{
    return QStringLiteral("Đã dùng hết mã học phần của bậc đào tạo này.");
}

// Runs in two passes and stops at the first fault. Since the first pass refuses blank required
// fields in changed rows, the second cannot report two blank cells as a duplicate.
Fault Check(const QString &level, const QVector<Row> &rows)
{
    if (level.isEmpty())
        return faultAt(QStringLiteral("Chưa chọn bậc đào tạo."), QStringLiteral("cboBacDT"));
    for (int i = 0; i < rows.size(); ++i) {
        const Row &r = rows.at(i);
        if (!r.changed)
            continue;
        const QString code = r.maHP.trimmed();
        if (code.isEmpty() || r.maso.trimmed().isEmpty() || r.hocphan.trimmed().isEmpty() || r.viettat.trimmed().isEmpty())
            return fault(QStringLiteral("Chưa nhập đầy đủ thông tin."), i + 1);
        if (code.size() != 4)
            return fault(QStringLiteral("Mã phải có độ dài là 4 ký tự."), i + 1);
    }
    // A pointer to a Row member lets one loop compare three different fields, each with its own
    // message and grid column.
    struct Test {
        QString Row::*field;
        const char *text;
        int col;
    };
    const Test tests[] = {{&Row::maHP, "Mã HP trùng nhau tại hàng ", 2},
                          {&Row::maso, "Mã số trùng nhau tại hàng ", 3},
                          {&Row::hocphan, "Tên trùng nhau tại hàng ", 4}};
    // Takes each pair of rows once. If the 2nd and 5th rows share a name and one of them was
    // changed, the message names rows 2 and 5 and the fault points at row 5, column 4.
    for (int j = 0; j < rows.size(); ++j)
        for (int k = j + 1; k < rows.size(); ++k)
            for (const Test &t : tests)
                if ((rows.at(j).changed || rows.at(k).changed) && (rows.at(j).*t.field).trimmed() == (rows.at(k).*t.field).trimmed())
                    return fault(QString::fromUtf8(t.text) + QStringLiteral("%1 và %2.").arg(j + 1).arg(k + 1), k + 1,
                                 t.col);
    return {};
}

gridsave::Table saveTable(const QString &level)
{
    gridsave::Columns c;
    c.table = QStringLiteral("Hocphan");
    c.keys = QStringList{QStringLiteral("MaHP")};
    // The order of these names fixes the positions in a row's values; the INSERT below and the log
    // entry's values.at(1), the Hocphan text, depend on it.
    for (const char *name : {"Maso", "Hocphan", "Viettat", "HocphanEN", "ViettatEN", "HocphanVN", "ViettatVN"}) {
        gridsave::Column col{QLatin1String(name)};
        col.store = [](const QString &value, const gridsave::Row &) { return QVariant(value); };
        c.columns << col;
    }
    c.lockTable = QStringLiteral("Hocphan");
    c.lockKey = QStringLiteral("MaHP");
    gridsave::Table t = gridsave::columnsTable(
        c, QStringLiteral("Học phần %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại danh sách rồi sửa lại."));
    // An added row's code is only proposed: another workstation may have taken it.
    const auto read = t.read;
    // An added row has no stored record of its own to compare with, so it is dropped before the
    // generic read runs.
    t.read = [read](const QVector<gridsave::Row> &rows) {
        QVector<gridsave::Row> stored;
        for (const gridsave::Row &r : rows)
            if (!r.added)
                stored << r;
        return read(stored);
    };
    // The generic write is copied before t.write is replaced, so the new function can still call
    // it for edited rows.
    const auto write = t.write;
    t.write = [write, level](gridsave::Row &r) {
        if (!r.added) {
            write(r);
            return;
        }
        // The level's codes are made under one lock, held until the save commits.
        db::dialect::lockName(gConnection, QStringLiteral("Hocphan"), level);
        const QString code = r.key.value(0).trimmed();
        // Lets the code shown in the window be tried once; a further call for a code goes to
        // TaoMaHP.
        bool first = true;
        const QString saved = db::insertWithFreshCode(
            gConnection,
            [&]() -> QString {
                // The code the window showed, unless it has been taken meanwhile.
                if (first && !code.isEmpty() && !exists(code) && !code.endsWith(QLatin1String("000"))) {
                    first = false;
                    return code;
                }
                first = false;
                // If the window showed 0121 and that is now the highest stored code, this gives
                // 0122.
                return TaoMaHP(level, {code});
            },
            [&](const QString &made) {
                const QStringList &v = r.values;
                gConnection.exec(QStringLiteral("INSERT INTO Hocphan (MaHP, Maso, Hocphan, Viettat, HocphanEN, ViettatEN, HocphanVN, "
                                                "ViettatVN) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                 {made, v.at(0), v.at(1), v.at(2), v.at(3), v.at(4), v.at(5), v.at(6)});
            },
            exists, NoCodeLeft());
        r.key = QStringList{saved};
        modHethong::GhiNhatky(kLogDataSys, QStringLiteral("Thêm học phần"), r.values.at(1));
    };
    return t;
}

// A match in one of these four tables is enough to make Delete refuse the course.
bool HocphanDaSudung(const QString &maHP)
{
    return codeUsedIn({"LopHP", "CTDT", "CTDTLop", "Ketqua"}, "MaHP", maHP);
}

// The order matters: the course is held, then tested for use, then removed. Testing before the
// hold would let a section be saved under the course between the two steps. The refusal is thrown
// before the commit, and the log entry is written in the same transaction as the removal.
void Delete(const QString &maHP, const QString &maso)
{
    db::Transaction tx(gConnection);
    // The schema declares no keys on course codes: the refusal is tested
    // here, with the course held against a section saved under it meanwhile.
    recordsave::holdParent(gConnection, QStringLiteral("Hocphan"), QStringLiteral("MaHP"), maHP.trimmed());
    if (HocphanDaSudung(maHP.trimmed()))
        throw db::DbError(QStringLiteral("Học phần %1 đang được sử dụng.").arg(maHP.trimmed()));
    gConnection.exec(QStringLiteral("DELETE FROM Hocphan WHERE MaHP = ?"), {maHP.trimmed()});
    modHethong::GhiNhatky(kLogDataSys, QStringLiteral("Xoá học phần"), maso);
    tx.commit();
}

} // namespace catalogues::hocphan
