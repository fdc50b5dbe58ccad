#include "catalogues/modLop.h"

#include "catalogues/AccountTicks.h"
#include "shared/CodeMaker.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/db/Dialect.h"
#include "shared/db/Recordset.h"
#include "shared/modHethong.h"

#include <QSet>
#include <optional>

namespace catalogues::lop {

namespace {

bool classExists(const QString &maL)
{
    return !gConnection.scalar(QStringLiteral("SELECT MaL FROM Lop WHERE MaL = ?"), {maL}).isNull();
}

QString noCodeLeft(bool admission)
{
    return admission ? QStringLiteral("Tên lớp đã tồn tại.")
                     : QStringLiteral("Đã dùng hết số thứ tự lớp của khóa học và ngành học này.");
}

} // namespace

namespace {
// The columns the save writes.
const QStringList kClassColumns{QStringLiteral("Tenlop"), QStringLiteral("Soluong"), QStringLiteral("Ma_L"),
                           QStringLiteral("MaGV"), QStringLiteral("GVCN"), QStringLiteral("MaNG")};
} // namespace

Class Load(const QString &maL)
{
    Class c;
    // Read before the fields: a change made between the two reads is then
    // refused at the save instead of written over.
    c.stored = recordsave::readRow(gConnection, rowOf(QStringLiteral("Lop"), QStringLiteral("MaL"), maL), kClassColumns);
    // The homeroom teacher with the row: his code may be another's by the save.
    db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT L.MaL, L.Ma_L, L.Tenlop, L.MaGV, L.GVCN, L.Tuyensinh, %1 FROM Lop L "
                       "LEFT JOIN Giaovien G ON G.MaGV = L.MaGV WHERE L.MaL = ?")
            .arg(persons::columns(QStringLiteral("G"))),
        {maL});
    if (rs.isEmpty())
        return c;
    c.maL = rs.at(0, 0).toString();
    c.ma_L = rs.at(0, 1).toString();
    c.tenlop = rs.at(0, 2).toString();
    c.maGV = rs.at(0, 3).toString();
    c.gvcn = rs.at(0, 4).toString();
    c.tuyensinh = rs.at(0, 5).toInt() != 0;
    if (!c.maGV.isEmpty())
        c.teacher = persons::fromValues(c.maGV, rs.at(0, 6).variant(), rs.at(0, 7).variant(), rs.at(0, 8).variant(),
                                        rs.at(0, 9).variant());
    return c;
}

QString TaoMaL(const QString &prefix, bool admission)
{
    // Held until the saving transaction commits (nothing outside one).
    db::dialect::lockName(gConnection, QStringLiteral("Lop.MaL"), prefix);
    if (admission)
        return classExists(prefix + QStringLiteral("TS")) ? QString() : prefix + QStringLiteral("TS");
    QSet<QString> taken;
    gConnection.forEach(QStringLiteral("SELECT MaL FROM Lop WHERE substr(MaL, 1, 6) = ?"), {prefix},
                        [&taken](const QSqlQuery &q) { taken.insert(q.value(0).toString().trimmed().toUpper()); });
    // Gaps left by deleted classes are filled first; the hundredth class is "00".
    for (int n = 1; n <= 100; ++n) {
        const QString code = prefix + QStringLiteral("%1").arg(n % 100, 2, 10, QLatin1Char('0'));
        if (!taken.contains(code.toUpper()))
            return code;
    }
    return {};
}

QString KiemtraTenlop(const QString &name, const QString &maL, bool adding, const QString &prefix)
{
    db::Recordset rs;
    if (name == kTenlopTS) {
        // Admission classes share the name: the test is whether the prefix has one already.
        const QString ts = (adding ? prefix : maL).left(6) + QStringLiteral("TS");
        rs = gConnection.query(QStringLiteral("SELECT Tenlop FROM Lop WHERE MaL = ? AND MaL <> ?"), {ts, maL});
    } else if (adding) {
        rs = gConnection.query(QStringLiteral("SELECT Tenlop FROM Lop WHERE Tenlop = ?"), {name});
    } else {
        rs = gConnection.query(QStringLiteral("SELECT Tenlop FROM Lop WHERE Tenlop = ? AND MaL <> ?"), {name, maL});
    }
    return rs.isEmpty() ? QString() : rs.at(0, 0).toString();
}

QString KiemtraMaLop(const QString &ma_L, const QString &maL, bool adding)
{
    const db::Recordset rs =
        adding ? gConnection.query(QStringLiteral("SELECT Tenlop FROM Lop WHERE Ma_L = ?"), {ma_L})
               : gConnection.query(QStringLiteral("SELECT Tenlop FROM Lop WHERE Ma_L = ? AND MaL <> ?"), {ma_L, maL});
    return rs.isEmpty() ? QString() : rs.at(0, 0).toString();
}

Fault Check(const Class &c, bool adding, const QString &prefix)
{
    const QString name = c.tenlop.trimmed();
    const QString code = c.ma_L.trimmed();
    if (name.isEmpty())
        return faultAt(QStringLiteral("Tên lớp không được rỗng."), QStringLiteral("txtTenlop"));
    if (code.isEmpty())
        return faultAt(QStringLiteral("Mã lớp không được rỗng."), QStringLiteral("txtMa_L"));
    if (!KiemtraTenlop(name, c.maL, adding, prefix).isEmpty())
        return faultAt(QStringLiteral("Tên lớp đã tồn tại."), QStringLiteral("txtTenlop"));
    const QString other = KiemtraMaLop(code, c.maL, adding);
    if (!other.isEmpty())
        return faultAt(QStringLiteral("Trùng với mã lớp của lớp %1.").arg(other), QStringLiteral("txtMa_L"));
    return {};
}

QString Save(const Class &c, bool adding, const QString &prefix, const QVector<gridsave::Row> &ticks)
{
    const QString name = c.tenlop.trimmed();
    const QString code = c.ma_L.trimmed();
    const QVariant maGV = c.maGV.isEmpty() ? QVariant() : QVariant(c.maGV);
    const QString gvcn = c.maGV.isEmpty() ? QString() : c.gvcn;
    const auto insert = [&](const QString &maL) {
        gConnection.exec(QStringLiteral("INSERT INTO Lop (MaL, Tenlop, Soluong, Ma_L, MaGV, GVCN, MaNG, Tuyensinh) "
                                        "VALUES (?, ?, 50, ?, ?, ?, ?, ?)"),
                         {maL, name, code, maGV, gvcn, MajorOf(maL), c.tuyensinh ? 1 : 0});
    };
    db::Transaction tx(gConnection);
    // A home teacher deleted since the dialog offered him is no class's.
    if (!c.maGV.isEmpty())
        recordsave::requireParents(gConnection, {{QStringLiteral("Giaovien"), QStringLiteral("MaGV"), c.maGV,
                                                  QStringLiteral("Giáo viên ") + (gvcn.trimmed().isEmpty() ? c.maGV : gvcn.trimmed()),
                                                  c.teacher}});
    // A new class's intake and major, as its code begins with them, deleted
    // since the dialog opened are no class's: held against their Delete,
    // which asks under that hold whether a class begins with them.
    if (adding)
        recordsave::requireParents(gConnection, {{QStringLiteral("Khoahoc"), QStringLiteral("MaKH"), prefix.left(3),
                                                  QStringLiteral("Khóa học ") + prefix.left(3)},
                                                 {QStringLiteral("Nganhhoc"), QStringLiteral("MaNG"), MajorOf(prefix),
                                                  QStringLiteral("Ngành ") + MajorOf(prefix)}});
    // An add has no stored record to compare: its writes are the record save's.
    if (adding)
        recordsave::adding(gConnection, {QStringLiteral("Lop"), QStringLiteral("RightsLop")});
    QString maL = c.maL;
    QString action = QStringLiteral("Sửa lớp");
    if (adding) {
        maL = db::insertWithFreshCode(
            gConnection, [&] { return TaoMaL(prefix, c.tuyensinh); }, insert, classExists, noCodeLeft(c.tuyensinh));
        action = QStringLiteral("Thêm lớp");
    } else {
        recordsave::requireRowAsLoaded(gConnection, rowOf(QStringLiteral("Lop"), QStringLiteral("MaL"), maL), c.stored, false,
                                       {QStringLiteral("RightsLop")});
        gConnection.exec(QStringLiteral("UPDATE Lop SET Tenlop = ?, Soluong = 50, Ma_L = ?, MaGV = ?, GVCN = ?, "
                                        "MaNG = ? WHERE MaL = ?"),
                         {name, code, maGV, gvcn, MajorOf(maL), maL});
    }
    SaveTicks(QStringLiteral("RightsLop"), QStringLiteral("MaL"), maL, adding, ticks);
    modHethong::GhiNhatky(kLogLophoc, action, maL + QStringLiteral(" - ") + name);
    tx.commit();
    return maL;
}

} // namespace catalogues::lop
