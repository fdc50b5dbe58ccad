/*
 * Writes a student's change of status to his row, the study history and the log as one unit. The
 * actions open a transaction, demand the right, then compare the student with the snapshot
 * LoadedOf gave the dialog, and write after that; commit comes last, so an exception on the way
 * leaves nothing half done. History rows are tied to a status by its text from TenTinhtrang, not
 * by its number. CheckResumeClass stands apart: Resume does not call it, so the caller runs it
 * first.
 */
#include "students/StatusChange.h"

#include "shared/CodeMaker.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/db/DbError.h"
#include "shared/db/Dialect.h"
#include "shared/db/Recordset.h"
#include "shared/db/WriteGuard.h"
#include "shared/modDeclares.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"
#include "shared/modHoso.h"
#include "shared/modSysDate.h"
#include "students/StudentList.h"

namespace statuschange {

namespace {

// Blanks around the text are cut, and a text of blanks alone is stored as Null.
QVariant orNull(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// The day goes in as a date with time 00:00; an invalid date, such as an empty field of the
// dialog, becomes Null.
QVariant dateOrNull(const QDate &d)
{
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
}

QString dayText(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Writes the history row of a status: edits the status's own row when the
// student has the status already and the row exists, else appends one.
void writeHistoryRow(const QString &maSV, int status, bool editing, const QStringList &columns, const db::Params &values)
{
    // The history knows a status by this text, so it serves both as the key of the edited row and
    // as the content of a new one.
    const QString text = studentlist::TenTinhtrang(status);
    const QDateTime now = modSysDate::ServerNow();
    // Without editing the lookup is skipped and found stays false, which leads to the insert even
    // if the student has an older row of the same status.
    const StatusRow row = editing ? StatusRowOf(maSV, status) : StatusRow();
    if (row.found) {
        // The binds follow the statement: the new Thoigian first, then the values in the order of
        // columns, then the three keys. The last one is the old Thoigian as read above, which
        // picks this one row among several of the same status.
        db::Params p{now};
        p += values;
        p << maSV << text << row.thoigian;
        gConnection.exec(QStringLiteral("UPDATE QTHoctap SET %1 WHERE MaSV = ? AND Noidung = ? AND Thoigian = ?")
                             .arg(studentlist::SetList(QStringList{QStringLiteral("Thoigian")} + columns)),
                         p);
        return;
    }
    db::Params p{maSV, now, text, QStringLiteral("")};
    p += values;
    gConnection.exec(studentlist::InsertSql(QStringLiteral("QTHoctap"),
                                            QStringList{QStringLiteral("MaSV"), QStringLiteral("Thoigian"), QStringLiteral("Noidung"),
                                                        QStringLiteral("Lop")} + columns),
                     p);
}

// Checked where the status is written: the dialog's buttons show only what
// the rights were when it opened.
void requireStatusRight()
{
    modDeclares::RequireRight({QStringLiteral("QL_HS_SV_BL")});
}

// Inside the action's transaction: holds the student and refuses him when he
// is no longer stored as the dialog loaded him.
void requireLoaded(const QString &maSV, const recordsave::Snapshot &loaded, const QStringList &alsoWrites = {})
{
    // LoadedOf runs again here and its result is held against the dialog's snapshot, so both sides
    // are built by the same code. The list names the tables the action writes besides Sinhvien.
    recordsave::requireAsLoaded(gConnection, QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), maSV, loaded,
                                [&] { return LoadedOf(maSV); }, false, QStringList{QStringLiteral("QTHoctap")} + alsoWrites);
}

// Changes the status alone. Decide whether a history row is edited before calling this, since
// CurrentStatus returns the new value afterwards.
void setStatus(const QString &maSV, int status)
{
    gConnection.exec(QStringLiteral("UPDATE Sinhvien SET Tinhtrang = ? WHERE MaSV = ?"), {status, maSV});
}

} // namespace

int CurrentStatus(const QString &maSV)
{
    return modGlobal::GetFieldValue(QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), maSV, QStringLiteral("Tinhtrang")).toInt();
}

// Finds the row by the status's text and takes the newest; rows without a time sort last. The
// values are read by position, so the SELECT list and the assignments below must keep the same
// order.
StatusRow StatusRowOf(const QString &maSV, int status)
{
    StatusRow r;
    db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT Thoigian, Quyetdinh, Ngaybatdau, MaHKbatdau, Ngayketthuc, Lydo, Ghithem, Ngayhoctiep, MaHKhoctiep "
                       "FROM QTHoctap WHERE MaSV = ? AND Noidung = ? ORDER BY Thoigian DESC NULLS LAST LIMIT 1"),
        {maSV, studentlist::TenTinhtrang(status)});
    if (rs.isEmpty())
        return r;
    r.found = true;
    r.thoigian = rs.value(0).toDateTime();
    r.quyetdinh = rs.value(1).toString();
    r.ngaybatdau = rs.value(2).toDate();
    r.maHKbatdau = rs.value(3).toString();
    r.ngayketthuc = rs.value(4).toDate();
    r.lydo = rs.value(5).toString();
    r.ghithem = rs.value(6).toString();
    r.ngayhoctiep = rs.value(7).toDate();
    r.maHKhoctiep = rs.value(8).toString();
    return r;
}

// Used twice, by the dialog when it loads and by requireLoaded inside the action. A column added
// here is therefore guarded against changes made elsewhere in both places at once.
recordsave::Snapshot LoadedOf(const QString &maSV)
{
    recordsave::Snapshot s = recordsave::readRow(
        gConnection, {QStringLiteral("Sinhvien"), {{QStringLiteral("MaSV"), maSV}}},
        QStringList{QStringLiteral("Tinhtrang"), QStringLiteral("QD"), QStringLiteral("NgaykyQD"), QStringLiteral("NguoikyQD"),
                    QStringLiteral("Sohieu"), QStringLiteral("Ngayky"), QStringLiteral("Nguoiky"), QStringLiteral("Sovaoso"),
                    QStringLiteral("MaHKTN")}
            + persons::columnNames());
    if (s.isEmpty())
        return s;
    const int status = db::Value(s.value(QStringLiteral("tinhtrang"))).toInt();
    // A leave or drop-out keeps its decision in the history, so that row joins the snapshot. For a
    // graduation the decision columns of Sinhvien read above suffice.
    if (status == 1 || status == 2) {
        const StatusRow r = StatusRowOf(maSV, status);
        // found goes in first, so a history row that was deleted or added since loading shows as a
        // difference. The values get the keys qthoctap.0 to qthoctap.9.
        const QVariantList row{r.found, r.thoigian, r.quyetdinh, r.ngaybatdau, r.maHKbatdau, r.ngayketthuc,
                               r.lydo, r.ghithem, r.ngayhoctiep, r.maHKhoctiep};
        for (int i = 0; i < row.size(); ++i)
            s.insert(QStringLiteral("qthoctap.%1").arg(i), row.at(i));
    }
    return s;
}

void RecordLeave(const QString &maSV, int status, const LeaveData &d, const QString &cuaso, const recordsave::Snapshot &loaded)
{
    const bool leave = status == 1;
    // Must be read before setStatus; after it the status would equal the new one and every new
    // leave would overwrite an old row.
    const bool editing = CurrentStatus(maSV) == status;
    QStringList parts{d.quyetdinh, dayText(d.batdau)};
    if (leave)
        parts << dayText(d.ketthuc);
    parts << d.lydo;
    // Empty parts keep their separators: a drop-out with decision "12", no start day and reason
    // "X" gives "12 -  - X". The text is cut at 255 characters and also goes to the log.
    const QString ghichu = parts.join(QStringLiteral(" - ")).left(255);
    QStringList columns{QStringLiteral("Quyetdinh"), QStringLiteral("Ngaybatdau"), QStringLiteral("MaHKbatdau"),
                        QStringLiteral("Lydo"), QStringLiteral("Ghithem"), QStringLiteral("Ghichu")};
    db::Params values{d.quyetdinh, dateOrNull(d.batdau), d.maHKbatdau, d.lydo, orNull(d.ghithem), ghichu};
    // Columns and values grow together, as they are matched by position. For a drop-out
    // Ngayketthuc is left out of the statement, so an edited row keeps what it holds there.
    if (leave) {
        columns << QStringLiteral("Ngayketthuc");
        values << dateOrNull(d.ketthuc);
    }
    db::Transaction tx(gConnection);
    requireStatusRight();
    requireLoaded(maSV, loaded);
    setStatus(maSV, status);
    writeHistoryRow(maSV, status, editing, columns, values);
    modHethong::GhiNhatky(cuaso, studentlist::TenTinhtrang(status), GetSVHienthi(maSV) + QStringLiteral(" - ") + ghichu);
    tx.commit();
}

// The decision and diploma data go to the student's own row; the history row gets just a remark of
// decision and day.
void RecordGraduation(const QString &maSV, const GraduationData &d, const QString &cuaso, const recordsave::Snapshot &loaded)
{
    db::Transaction tx(gConnection);
    requireStatusRight();
    requireLoaded(maSV, loaded);
    // Read after the student is held and before setStatus changes the value it tests.
    const bool editing = CurrentStatus(maSV) == 3;
    setStatus(maSV, 3);
    gConnection.exec(QStringLiteral("UPDATE Sinhvien SET QD = ?, NgaykyQD = ?, NguoikyQD = ?, Sohieu = ?, Ngayky = ?, Nguoiky = ?, "
                                    "Sovaoso = ?, MaHKTN = ? WHERE MaSV = ?"),
                     {orNull(d.qd), dateOrNull(d.ngaykyQD), orNull(d.nguoikyQD), orNull(d.sohieu), dateOrNull(d.ngayky),
                      orNull(d.nguoiky), orNull(d.sovaoso), orNull(d.maHKTN), maSV});
    writeHistoryRow(maSV, 3, editing, {QStringLiteral("Ghichu")},
                    {QString(d.qd + QStringLiteral(" - ") + dayText(d.ngaykyQD)).left(255)});
    modHethong::GhiNhatky(cuaso, studentlist::TenTinhtrang(3), GetSVHienthi(maSV));
    tx.commit();
}

// status supplies the wording alone, e.g. 1 gives "Hủy bảo lưu"; the student goes to 0 in any
// case. That text differs from the status's own, so StatusRowOf does not take the cancel row for a
// leave. Graduation columns on the student row keep their values.
void CancelStatus(const QString &maSV, int status, const QString &cuaso, const recordsave::Snapshot &loaded)
{
    const QString text = QStringLiteral("Hủy ") + studentlist::TenTinhtrang(status).toLower();
    db::Transaction tx(gConnection);
    requireStatusRight();
    requireLoaded(maSV, loaded);
    setStatus(maSV, 0);
    modHethong::GhiNhatky(cuaso, text, GetSVHienthi(maSV));
    modHoso::GhiQTHoctap(maSV, text, QString());
    tx.commit();
}

QString CheckResumeClass(const QString &maSV, const QString &maL)
{
    // The first character and characters 4 to 6 form the major; characters 2 and 3 are the course.
    // For student A21CNT02_015, class A22CNT01 passes: ACNT on both sides, 22 is not below 21, and
    // the class differs. A20CNT01 fails on the course and A21CNT02 as his present class.
    const auto major = [](const QString &code) { return code.left(1) + code.mid(3, 3); };
    if (major(maL).compare(major(maSV), Qt::CaseInsensitive) != 0)
        return QStringLiteral("Chọn lớp không đúng ngành.");
    if (maL.mid(1, 2).toInt() < maSV.mid(1, 2).toInt())
        return QStringLiteral("Chọn lớp thuộc khóa không phù hợp.");
    if (maL.compare(maSV.left(8), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Phải chọn khác lớp hiện tại.");
    return {};
}

QString Resume(const QString &maSV, const QString &maL, const QDate &hoctiep, const QString &maHKhoctiep, const QString &cuaso,
               const recordsave::Snapshot &loaded)
{
    const QString tenlop = modGlobal::GetFieldValue(QStringLiteral("Lop"), QStringLiteral("MaL"), maL, QStringLiteral("Tenlop"));
    db::Transaction tx(gConnection);
    requireStatusRight();
    // The new code follows into every row naming the student, through the keys' cascades.
    QStringList cascaded;
    // Changing MaSV also writes the tables that refer to it, so requireLoaded is told of them
    // along with QTHoctap.
    for (const db::writeguard::Cascade &k : db::writeguard::cascadesOf(QStringLiteral("Sinhvien"), {QStringLiteral("MaSV")}, false))
        cascaded << k.table;
    requireLoaded(maSV, loaded, cascaded);
    // The leave is completed while its row still carries the old code; the cascade then takes it
    // along. MaSVcu keeps the old code as the link back. A student without a leave row is moved
    // all the same.
    const StatusRow leave = StatusRowOf(maSV, 1);
    if (leave.found)
        gConnection.exec(QStringLiteral("UPDATE QTHoctap SET Ngayhoctiep = ?, MaHKhoctiep = ?, MaSVcu = ? "
                                        "WHERE MaSV = ? AND Noidung = ? AND Thoigian = ?"),
                         {dateOrNull(hoctiep), maHKhoctiep, maSV, maSV, studentlist::TenTinhtrang(1), leave.thoigian});
    // The name is looked up by the old code, so this must come before the update that replaces it.
    modHethong::GhiNhatky(cuaso, QStringLiteral("Chuyển học tiếp"),
                          modGlobal::GetTenSVNgaysinh(maSV) + QStringLiteral(" -> ") + tenlop);
    // The code is made and used in the same transaction; a code another
    // workstation takes meanwhile makes the next one be tried.
    const QString code = db::insertWithFreshCode(
        gConnection,
        [&] {
            // A class deleted since the dialog offered it takes nobody back.
            modHoso::HoldClassForNewStudents(maL);
            return modHoso::TaoMaSVLop(maL);
        },
        [&](const QString &newCode) {
            // Code, class and status change in one statement, so the student is not seen with a
            // new code in his old class.
            gConnection.exec(QStringLiteral("UPDATE Sinhvien SET MaSV = ?, MaL = ?, Tinhtrang = 0 WHERE MaSV = ?"),
                             {newCode, maL, maSV});
        },
        [](const QString &c) { return modHoso::TontaiMaSV(c); }, modHoso::MsgLopDu());
    tx.commit();
    return code;
}

} // namespace statuschange
