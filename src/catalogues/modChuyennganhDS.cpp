/*
 * Reads the majors of a level and the specializations of a major, checks the edited rows, and
 * writes them to the table Chuyennganh. Saving goes through the gridsave::Table built by
 * saveTable, whose callbacks take the locks, confirm that the major still exists and write the
 * rows. An added row gets its code from TaoMaCNG during the write, under a lock that keeps two
 * saves from making the same code. Delete works apart from the grid save, in a transaction of its
 * own.
 */
#include "catalogues/modChuyennganhDS.h"

#include "shared/CodeMaker.h"
#include "shared/Globals.h"
#include "shared/RecordSave.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/OwnerLock.h"
#include "shared/db/Recordset.h"
#include "shared/modHethong.h"

namespace catalogues::chuyennganh {

namespace {

// Handed to insertWithFreshCode as its test for a code already present; a null result is taken to
// mean that there is no such row.
bool codeTaken(const QString &code)
{
    return !gConnection.scalar(QStringLiteral("SELECT MaCNG FROM Chuyennganh WHERE MaCNG = ?"), {code}).isNull();
}

} // namespace

QVector<QPair<QString, QString>> Majors(const QString &level)
{
    QVector<QPair<QString, QString>> out;
    // An empty prefix would match the majors of all levels, so no choice of level gives an empty
    // list.
    if (level.isEmpty())
        return out;
    db::Recordset rs = gConnection.query(QStringLiteral("SELECT MaNG, Chuyennganh, Thuocnganh, Dacdiem FROM Nganhhoc WHERE %1 "
                                                        "ORDER BY MaNG")
                                             .arg(db::dialect::likeLiteral(QStringLiteral("MaNG"))),
                                         {db::dialect::likePrefix(level)});
    for (int i = 0; i < rs.rowCount(); ++i) {
        const bool specialization = rs.at(i, 1).toInt() != 0;
        out.append({rs.at(i, 0).toString(), rs.at(i, specialization ? 2 : 3).toString()});
    }
    return out;
}

QVector<Row> Load(const QString &maNG)
{
    QVector<Row> out;
    db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT MaCNG, Chuyennganh, ChuyennganhEN FROM Chuyennganh WHERE MaNG = ? ORDER BY %1")
            .arg(db::dialect::orderText(gConnection, QStringLiteral("Chuyennganh"))),
        {maNG});
    for (int i = 0; i < rs.rowCount(); ++i)
        out.append({rs.at(i, 0).toString(), rs.at(i, 1).toString(), rs.at(i, 2).toString()});
    return out;
}

// Takes the highest code in use as a number, so gaps are not filled: 001, 002 and 007 lead to 008.
// Codes that do not read as a number are passed over.
QString TaoMaCNG()
{
    int n = 0;
    gConnection.forEach(QStringLiteral("SELECT MaCNG FROM Chuyennganh"), {}, [&n](const QSqlQuery &q) {
        bool ok = false;
        const int v = q.value(0).toString().trimmed().toInt(&ok);
        if (ok && v > n)
            n = v;
    });
    return nextSerial(n, 3, 999);
}

QString NoCodeLeft()
{
    return QStringLiteral("Đã dùng hết mã chuyên ngành.");
}

// Returns the first fault found, with rows counted from 1 for the message and the grid. An empty
// list of rows passes once a level and a major are chosen.
Fault Check(const QString &level, const QString &maNG, const QVector<Row> &rows)
{
    if (level.isEmpty())
        return faultAt(QStringLiteral("Chưa chọn bậc đào tạo."), QStringLiteral("cboBacDTCN"));
    if (maNG.isEmpty())
        return faultAt(QStringLiteral("Chưa chọn chuyên ngành."), QStringLiteral("cboNganh"));
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).name.trimmed().isEmpty())
            return fault(QStringLiteral("Chưa nhập đầy đủ thông tin."), i + 1, 3);
    // Names are compared trimmed but with case respected. If rows 2 and 5 are equal, the message
    // names both and the fault is placed on row 5.
    for (int j = 0; j < rows.size(); ++j)
        for (int k = j + 1; k < rows.size(); ++k)
            if (rows.at(j).name.trimmed() == rows.at(k).name.trimmed())
                return fault(QStringLiteral("Chuyên ngành trùng nhau tại hàng %1 và %2.").arg(j + 1).arg(k + 1), k + 1, 2);
    return {};
}

// Starts from the plain column save of columnsTable, then sets its own lock and check and wraps
// the write, so that existing rows keep the standard update while added ones are inserted with a
// fresh code.
gridsave::Table saveTable(const QString &maNG)
{
    gridsave::Columns c;
    c.table = QStringLiteral("Chuyennganh");
    c.keys = QStringList{QStringLiteral("MaCNG")};
    c.columns = {{QStringLiteral("Chuyennganh"), gridsave::Kind::Trimmed}, {QStringLiteral("ChuyennganhEN"), gridsave::Kind::Trimmed}};
    c.lockTable = QStringLiteral("Chuyennganh");
    c.lockKey = QStringLiteral("MaCNG");
    gridsave::Table t = gridsave::columnsTable(
        c, QStringLiteral("Chuyên ngành %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại danh sách rồi sửa lại."));
    // A delete takes the specialisation off its students.
    t.tables << QStringLiteral("Sinhvien");
    // The rules' locks: the students holding the rows' specialisations, then the major.
    t.lock = [maNG](const QVector<gridsave::Row> &rows) {
        QStringList codes;
        // value(0) gives an empty string for a row that has no key yet, as an added one may.
        for (const gridsave::Row &r : rows)
            codes << r.key.value(0);
        db::Params p;
        // Builds the condition and collects its parameters in p, so the two must be passed on
        // together.
        const QString in = db::codelist::in(gConnection, QStringLiteral("MaCNG"), codes, p);
        db::lockOwnersIn(gConnection, QStringLiteral("Sinhvien"), QStringLiteral("SELECT MaSV FROM Sinhvien WHERE %1").arg(in), p);
        // The lock is named by the major's code, so saves under the same major wait for each other
        // even when they touch different specializations.
        db::lockOwners(gConnection, QStringLiteral("Chuyennganh"), {maNG});
    };
    // A major deleted since the page showed it takes no new specialisation:
    // held against its Delete, which removes its specialisations under that hold.
    t.check = [maNG](const QVector<gridsave::Row> &rows) {
        // One test is enough however many rows were added, because they all go under the same
        // maNG.
        for (const gridsave::Row &r : rows)
            if (r.added) {
                recordsave::requireParents(gConnection, {{QStringLiteral("Nganhhoc"), QStringLiteral("MaNG"), maNG, QStringLiteral("Ngành ") + maNG}});
                return;
            }
    };
    // Copied before t.write is replaced; calling t.write from inside the new function would call
    // itself.
    const auto write = t.write;
    t.write = [write, maNG](gridsave::Row &r) {
        if (!r.added) {
            write(r);
            return;
        }
        // Codes are made under one lock, held until the save commits.
        db::dialect::lockName(gConnection, QStringLiteral("Chuyennganh"), QStringLiteral("MaCNG"));
        // The values stand in the order of c.columns: 0 is the name, 1 the English name. They are
        // trimmed here because this insert does not pass through the standard write.
        const QString name = r.values.at(0).trimmed();
        const QVariant nameEN = textOrNull(r.values.at(1).trimmed());
        // The code is made row by row, after the inserts before it: with 041 the highest, two
        // added rows get 042 and 043.
        const QString code = db::insertWithFreshCode(
            gConnection, TaoMaCNG,
            [&](const QString &made) {
                gConnection.exec(QStringLiteral("INSERT INTO Chuyennganh (MaCNG, Chuyennganh, ChuyennganhEN, MaNG) VALUES (?, ?, ?, ?)"),
                                 {made, name, nameEN, maNG});
            },
            codeTaken, NoCodeLeft());
        r.key = QStringList{code};
        modHethong::GhiNhatky(kLogDataSys, QStringLiteral("Thêm chuyên ngành"), name);
    };
    return t;
}

QString InUseText()
{
    return QStringLiteral("Chuyên ngành đã được sử dụng.");
}

// The curriculum tables hold the specialization in a column named MaCN, not MaCNG.
bool ChuyennganhDaSudung(const QString &code)
{
    return codeUsedIn({"CTDT", "CTDTLop"}, "MaCN", code);
}

void Delete(const QString &code, const QString &name)
{
    db::Transaction tx(gConnection);
    // Checked again where it is deleted, inside the delete's transaction.
    if (ChuyennganhDaSudung(code))
        throw gridsave::Refused(InUseText());
    gConnection.exec(QStringLiteral("DELETE FROM Chuyennganh WHERE MaCNG = ?"), {code});
    // Needed also because codes can come back: if 007 was the highest, the next one made is 007
    // again, and students still carrying it would land in the new specialization.
    gConnection.exec(QStringLiteral("UPDATE Sinhvien SET MaCNG = NULL WHERE MaCNG = ?"), {code});
    modHethong::GhiNhatky(kLogDataSys, QStringLiteral("Xoá chuyên ngành"), name);
    tx.commit();
}

} // namespace catalogues::chuyennganh
