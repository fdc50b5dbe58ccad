#include "theses/modLuanvan.h"

#include "shared/Globals.h"
#include "shared/grid/CellText.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/DbError.h"
#include "shared/db/Recordset.h"
#include "shared/modHethong.h"
#include "shared/modHoso.h"

namespace modLuanvan {

namespace {

const QString kDetaiColumns = QStringLiteral(
    "S.MaSV, S.Maso, S.Holot, S.Ten, S.MaL, S.Ngaysinh, S.QDDetai, S.NgayQDDetai, S.TenDetai, S.TenDetaiEN, S.MaGVHD, "
    "G.Hoten, S.GhichuDetai");

// Inside a save: holds the teachers it names (student, teacher) against a
// delete until it ends. A teacher deleted meanwhile whom a row names anew
// refuses the whole save, so no thesis comes to name a teacher who no longer
// exists; a code the row already held stays as it was.
void holdNamedTeachers(const QVector<QPair<QString, QString>> &named,
                       const std::function<bool(const QString &maSV, const QString &maGV)> &heldAlready)
{
    QStringList codes;
    for (const auto &n : named)
        codes << n.second;
    const QStringList missing = modHoso::HoldTeachers(codes);
    QStringList refused;
    for (const auto &n : named)
        if (missing.contains(n.second, Qt::CaseInsensitive) && !refused.contains(n.second, Qt::CaseInsensitive)
            && !heldAlready(n.first, n.second))
            refused << n.second;
    if (!refused.isEmpty())
        throw db::DbError(QStringLiteral("Giáo viên %1 vừa bị xóa ở máy khác nên dữ liệu chưa được lưu. "
                                         "Hãy tải lại rồi chọn giáo viên khác.")
                              .arg(refused.join(QStringLiteral(", "))));
}

// "S.Tinhtrang IN (?, ...)" with the statuses bound.
QString statusCondition(const QList<int> &statuses, db::Params &params)
{
    if (statuses.isEmpty())
        return QStringLiteral("1=0");
    QStringList marks;
    for (int s : statuses) {
        marks << QStringLiteral("?");
        params << s;
    }
    return QStringLiteral("S.Tinhtrang IN (%1)").arg(marks.join(QLatin1Char(',')));
}

// A row of a query that selects kDetaiColumns first.
Detai detaiAt(const db::Recordset &rs, int r)
{
    Detai d;
    d.maSV = rs.at(r, 0).toString();
    d.maso = rs.at(r, 1).toString();
    d.holot = rs.at(r, 2).toString();
    d.ten = rs.at(r, 3).toString();
    d.maL = rs.at(r, 4).toString();
    d.ngaysinh = rs.at(r, 5).toDate();
    d.qdDetai = rs.at(r, 6).toString();
    d.ngayQDDetai = rs.at(r, 7).toDate();
    d.tenDetai = rs.at(r, 8).toString();
    d.tenDetaiEN = rs.at(r, 9).toString();
    d.maGVHD = rs.at(r, 10).toString();
    d.tenGVHD = rs.at(r, 11).toString();
    d.ghichu = rs.at(r, 12).toString();
    return d;
}

QVector<Detai> detaiRows(const db::Recordset &rs)
{
    QVector<Detai> out;
    out.reserve(rs.rowCount());
    for (int r = 0; r < rs.rowCount(); ++r)
        out << detaiAt(rs, r);
    return out;
}

// A trimmed text, or Null when nothing is left.
QVariant textOrNull(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

QVariant dateOrNull(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

Baove baoveAt(const db::Recordset &rs, int r, int first)
{
    Baove b;
    b.qdHoidong = rs.at(r, first).toString();
    b.ngayQDHoidong = rs.at(r, first + 1).toDate();
    b.ngaybaove = rs.at(r, first + 2).toDate();
    b.giobaove = rs.at(r, first + 3).toString();
    b.diadiembaove = rs.at(r, first + 4).toString();
    b.ghichu = rs.at(r, first + 5).toString();
    return b;
}

// The students of a class with a shown status (only those admitted to the
// defence when asked), in class order.
QVector<Detai> classStudents(const QString &maL, const QList<int> &statuses, bool admittedOnly)
{
    db::Params p{maL};
    const QString status = statusCondition(statuses, p);
    const db::Recordset rs = gConnection.query(QStringLiteral("SELECT %1 FROM Sinhvien S LEFT JOIN Giaovien G ON G.MaGV = S.MaGVHD "
                                                              "WHERE S.MaL = ? AND %2%3 ORDER BY S.TT, S.MaSV")
                                                   .arg(kDetaiColumns, status, admittedOnly ? QStringLiteral(" AND S.BaoveLV = 1") : QString()),
                                               p);
    return detaiRows(rs);
}

const QString kBaoveColumns = QStringLiteral("B.QDHoidong, B.NgayQDHoidong, B.Ngaybaove, B.Giobaove, B.Diadiembaove, B.Ghichu");

} // namespace

bool DocNgay(const QString &text, QDate &date)
{
    date = QDate();
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    date = celltext::parseDate(t).date();
    return date.isValid();
}

QString NgayText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString NgayKhongHopLe(const QString &hoten, const QString &maso)
{
    QString who = hoten.trimmed();
    if (!maso.trimmed().isEmpty())
        who += QStringLiteral(" (%1)").arg(maso.trimmed());
    return QStringLiteral("Ngày tháng không hợp lệ.\r\nHọc viên: %1.").arg(who);
}

QVector<Detai> DetaiLop(const QString &maL, const QList<int> &statuses)
{
    return classStudents(maL, statuses, false);
}

QVector<Detai> DetaiSinhvien(const QStringList &maSVs)
{
    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("S.MaSV"), maSVs, p);
    const db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT %1 FROM Sinhvien S INNER JOIN Lop L ON L.MaL = S.MaL LEFT JOIN Giaovien G ON G.MaGV = S.MaGVHD "
                       "WHERE %2 ORDER BY %3, S.TT, S.MaSV")
            .arg(kDetaiColumns, in, db::dialect::orderText(gConnection, QStringLiteral("L.Tenlop"))),
        p);
    return detaiRows(rs);
}

void LuuDetai(const QVector<Detai> &rows, const LogEntry &log, const std::function<void()> &step)
{
    db::Transaction tx(gConnection);
    QVector<QPair<QString, QString>> supervisors;
    for (const Detai &d : rows)
        if (!d.maGVHD.trimmed().isEmpty())
            supervisors.append({d.maSV, d.maGVHD.trimmed()});
    holdNamedTeachers(supervisors, [](const QString &maSV, const QString &maGV) {
        return gConnection.scalar(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaSV = ? AND MaGVHD = ?"), {maSV, maGV}).toInt() > 0;
    });
    for (const Detai &d : rows) {
        gConnection.exec(QStringLiteral("UPDATE Sinhvien SET QDDetai = ?, NgayQDDetai = ?, TenDetai = ?, TenDetaiEN = ?, MaGVHD = ?, "
                                        "GhichuDetai = ? WHERE MaSV = ?"),
                         {textOrNull(d.qdDetai), dateOrNull(d.ngayQDDetai), textOrNull(d.tenDetai), textOrNull(d.tenDetaiEN),
                          textOrNull(d.maGVHD), textOrNull(d.ghichu), d.maSV});
        if (step)
            step();
    }
    modHethong::GhiNhatky(log.cuaso, log.congviec, log.ghichu);
    tx.commit();
}

QVector<Chuctrach> DanhsachChuctrach()
{
    const db::Recordset rs =
        gConnection.query(QStringLiteral("SELECT MaCTHD, Chuctrach, ChuctrachEN, TT FROM ChuctrachHD ORDER BY TT, MaCTHD"));
    QVector<Chuctrach> out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out << Chuctrach{rs.at(r, 0).toString(), rs.at(r, 1).toString(), rs.at(r, 2).toString(), rs.at(r, 3).toInt()};
    return out;
}

QStringList ChuctrachDaDung(const QString &maL)
{
    // The class's students are those whose code starts with the class code.
    QStringList out;
    gConnection.forEach(QStringLiteral("SELECT DISTINCT MaCTHD FROM Hoidong WHERE %1").arg(db::dialect::likeLiteral(QStringLiteral("MaSV"))),
                        {db::dialect::likePattern(maL, false, true)},
                        [&out](const QSqlQuery &q) { out << q.value(0).toString(); });
    return out;
}

QVector<HoidongSV> HoidongLop(const QString &maL, Lanthu lan, const QList<int> &statuses)
{
    QVector<HoidongSV> out;
    QHash<QString, int> index;
    for (const Detai &d : classStudents(maL, statuses, true)) {
        index.insert(d.maSV.toUpper(), int(out.size()));
        out << HoidongSV{d, {}, std::nullopt};
    }
    if (out.isEmpty())
        return out;
    // The attempt's committees and defences of the whole class, one query each.
    gConnection.forEach(QStringLiteral("SELECT H.MaSV, H.MaCTHD, H.MaGV, G.Hoten FROM Hoidong H INNER JOIN Sinhvien S ON S.MaSV = H.MaSV "
                                       "LEFT JOIN Giaovien G ON G.MaGV = H.MaGV WHERE S.MaL = ? AND H.Lanthu = ? AND H.MaGV IS NOT NULL"),
                        {maL, lan.number()}, [&](const QSqlQuery &q) {
                            const auto it = index.constFind(q.value(0).toString().toUpper());
                            if (it != index.constEnd())
                                out[*it].thanhvien.insert(q.value(1).toString(), Thanhvien{q.value(2).toString(), q.value(3).toString()});
                        });
    const db::Recordset bv = gConnection.query(
        QStringLiteral("SELECT B.MaSV, %1 FROM Baove B INNER JOIN Sinhvien S ON S.MaSV = B.MaSV WHERE S.MaL = ? AND B.Lanthu = ?")
            .arg(kBaoveColumns),
        {maL, lan.number()});
    for (int r = 0; r < bv.rowCount(); ++r) {
        const auto it = index.constFind(bv.at(r, 0).toString().toUpper());
        if (it != index.constEnd())
            out[*it].baove = baoveAt(bv, r, 1);
    }
    return out;
}

void LuuHoidong(Lanthu lan, const QVector<HoidongSV> &rows, const LogEntry &log, const std::function<void()> &step)
{
    db::Transaction tx(gConnection);
    QVector<QPair<QString, QString>> members;
    for (const HoidongSV &h : rows)
        for (const Thanhvien &t : h.thanhvien)
            if (!t.maGV.trimmed().isEmpty())
                members.append({h.sv.maSV, t.maGV.trimmed()});
    holdNamedTeachers(members, [&lan](const QString &maSV, const QString &maGV) {
        return gConnection.scalar(QStringLiteral("SELECT count(*) FROM Hoidong WHERE MaSV = ? AND Lanthu = ? AND MaGV = ?"),
                                  {maSV, lan.number(), maGV})
                   .toInt() > 0;
    });
    for (const HoidongSV &h : rows) {
        const QString &maSV = h.sv.maSV;
        // Two workstations saving the same student take turns; a student
        // deleted meanwhile is passed over.
        db::dialect::lockName(gConnection, QStringLiteral("Baove"), maSV);
        if (step)
            step();
        if (gConnection.scalar(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaSV = ?"), {maSV}).toInt() == 0)
            continue;
        gConnection.exec(QStringLiteral("DELETE FROM Hoidong WHERE MaSV = ? AND Lanthu = ?"), {maSV, lan.number()});
        for (auto it = h.thanhvien.constBegin(); it != h.thanhvien.constEnd(); ++it)
            if (!it->maGV.trimmed().isEmpty())
                gConnection.exec(QStringLiteral("INSERT INTO Hoidong (MaSV, Lanthu, MaCTHD, MaGV) VALUES (?, ?, ?, ?)"),
                                 {maSV, lan.number(), it.key(), it->maGV.trimmed()});
        gConnection.exec(QStringLiteral("DELETE FROM Baove WHERE MaSV = ? AND Lanthu = ?"), {maSV, lan.number()});
        if (h.baove)
            gConnection.exec(QStringLiteral("INSERT INTO Baove (MaSV, Lanthu, QDHoidong, NgayQDHoidong, Ngaybaove, Giobaove, Diadiembaove, "
                                            "Ghichu) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                             {maSV, lan.number(), textOrNull(h.baove->qdHoidong), dateOrNull(h.baove->ngayQDHoidong),
                              dateOrNull(h.baove->ngaybaove), textOrNull(h.baove->giobaove), textOrNull(h.baove->diadiembaove),
                              textOrNull(h.baove->ghichu)});
    }
    modHethong::GhiNhatky(log.cuaso, log.congviec, log.ghichu);
    tx.commit();
}

QHash<QString, Dotbaove> DotbaoveCuoi(const QStringList &maSVs)
{
    QHash<QString, Dotbaove> out;
    if (maSVs.isEmpty())
        return out;
    db::Params p;
    QString in = db::codelist::in(gConnection, QStringLiteral("B.MaSV"), maSVs, p);
    const db::Recordset bv = gConnection.query(
        QStringLiteral("SELECT B.MaSV, B.Lanthu, %1 FROM Baove B WHERE %2 AND B.Lanthu = (SELECT MAX(X.Lanthu) FROM Baove X WHERE X.MaSV = B.MaSV)")
            .arg(kBaoveColumns, in),
        p);
    for (int r = 0; r < bv.rowCount(); ++r) {
        Dotbaove d;
        d.lan = Lanthu(bv.at(r, 1).toInt());
        d.baove = baoveAt(bv, r, 2);
        out.insert(bv.at(r, 0).toString().toUpper(), d);
    }
    p.clear();
    in = db::codelist::in(gConnection, QStringLiteral("H.MaSV"), maSVs, p);
    gConnection.forEach(
        QStringLiteral("SELECT H.MaSV, H.MaCTHD, H.MaGV, C.Chuctrach, C.ChuctrachEN, C.TT, G.Coquancongtac, C.Thulao FROM Hoidong H "
                       "INNER JOIN ChuctrachHD C ON C.MaCTHD = H.MaCTHD LEFT JOIN Giaovien G ON G.MaGV = H.MaGV WHERE %1 "
                       "AND H.Lanthu = (SELECT MAX(X.Lanthu) FROM Baove X WHERE X.MaSV = H.MaSV) ORDER BY H.MaSV, C.TT, H.MaCTHD")
            .arg(in),
        p, [&out](const QSqlQuery &q) {
            const auto it = out.find(q.value(0).toString().toUpper());
            if (it == out.end())
                return;
            it->thanhvien << ThanhvienHD{q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                                         q.value(5).toInt(), q.value(6).toString(), q.value(7).toLongLong()};
        });
    return out;
}

Lanthu LanCuoi(const QString &maSV)
{
    return Lanthu(gConnection.scalar(QStringLiteral("SELECT MAX(Lanthu) FROM Baove WHERE MaSV = ?"), {maSV}).toInt());
}

} // namespace modLuanvan
