#include "admin/modNhatky.h"

#include "shared/Globals.h"
#include "shared/db/Recordset.h"
#include "shared/modHethong.h"

#include <QDateTime>

namespace modNhatky {

namespace {

QDateTime dayStart(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

// " WHERE Thoigian >= ? AND Thoigian < ?" with the span's two bounds.
QString spanWhere(const QDate &first, const QDate &last, db::Params &params)
{
    params << dayStart(first) << dayStart(last.addDays(1));
    return QStringLiteral(" WHERE Thoigian >= ? AND Thoigian < ?");
}

QString plainTime(const QDateTime &t)
{
    return t.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// Ids in groups small enough for one statement's bound values.
constexpr int kChunk = 500;

QString idMarks(const QVector<qint64> &ids, int from, db::Params &params)
{
    QString marks;
    const int to = std::min(int(ids.size()), from + kChunk);
    for (int i = from; i < to; ++i) {
        marks += i == from ? QStringLiteral("?") : QStringLiteral(",?");
        params << ids.at(i);
    }
    return marks;
}

} // namespace

QString LogWindow()
{
    return QStringLiteral("Nhật ký sử dụng");
}

QVector<UserItem> Users(const QDate &first, const QDate &last)
{
    db::Params params;
    const QString sql = QStringLiteral("SELECT N.MaUser, U.MaUser, U.Name, "
                                       "(SELECT MIN(G.Hoten) FROM Giaovien G WHERE G.Maso = N.MaUser) "
                                       "FROM (SELECT MaUser FROM Nhatky%1 GROUP BY MaUser) N "
                                       "LEFT JOIN Users U ON U.MaUser = N.MaUser ORDER BY N.MaUser")
                            .arg(spanWhere(first, last, params));
    QVector<UserItem> out;
    gConnection.forEach(sql, params, [&out](const QSqlQuery &q) {
        UserItem item;
        item.key = db::Value(q.value(0)).toString();
        const bool staff = !db::Value(q.value(1)).isNull();
        const QString name = db::Value(q.value(staff ? 2 : 3)).toString();
        item.text = item.key.toLower() + QStringLiteral(" - ") + name;
        out.append(item);
    });
    out.append({kAll, QStringLiteral("Tất cả user")});
    return out;
}

QString TimeText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString) {
        // SQLite's "yyyy-MM-dd HH:mm:ss" rearranged without a parse.
        const QString t = value.toString();
        if (t.size() >= 19 && t.at(4) == QLatin1Char('-') && t.at(7) == QLatin1Char('-'))
            return t.mid(8, 2) + QLatin1Char('/') + t.mid(5, 2) + QLatin1Char('/') + t.left(4) + QStringLiteral(" - ")
                   + t.mid(11, 8);
    }
    const QDateTime dt = db::Value(value).toDateTime();
    if (!dt.isValid())
        return {};
    const QDate d = dt.date();
    const QTime tm = dt.time();
    return QString::asprintf("%02d/%02d/%04d - %02d:%02d:%02d", d.day(), d.month(), d.year(), tm.hour(), tm.minute(),
                             tm.second());
}

QVector<Row> Load(const QDate &first, const QDate &last, const QString &user)
{
    db::Params params;
    QString sql = QStringLiteral("SELECT ID, Thoigian, MaUser, Cuaso, Congviec, Ghichu FROM Nhatky") + spanWhere(first, last, params);
    if (user != kAll) {
        sql += QStringLiteral(" AND MaUser = ?");
        params << user;
    }
    sql += QStringLiteral(" ORDER BY Thoigian DESC, ID DESC");
    QVector<Row> rows;
    gConnection.forEach(sql, params, [&rows](const QSqlQuery &q) {
        Row r;
        r.id = q.value(0).toLongLong();
        r.thoigian = TimeText(q.value(1));
        r.user = q.value(2).toString().toLower();
        r.cuaso = q.value(3).toString();
        r.congviec = q.value(4).toString();
        r.ghichu = q.value(5).toString();
        rows.append(std::move(r));
    });
    return rows;
}

QString Delete(const QVector<qint64> &ids, qint64 *deleted)
{
    if (deleted)
        *deleted = 0;
    db::Transaction tx(gConnection);
    // The log is the record of what was done: only an administrator prunes it.
    if (!gLaQuantri || !modHethong::IsQuantri(gMaUser))
        return QStringLiteral("Chỉ quản trị hệ thống mới được xóa nhật ký.");
    qint64 count = 0;
    QDateTime earliest, latest;
    for (int from = 0; from < ids.size(); from += kChunk) {
        db::Params params;
        const QString marks = idMarks(ids, from, params);
        const db::Recordset rs = gConnection.query(
            QStringLiteral("SELECT MIN(Thoigian), MAX(Thoigian) FROM Nhatky WHERE ID IN (%1)").arg(marks), params);
        const QDateTime lo = rs.at(0, 0).toDateTime(), hi = rs.at(0, 1).toDateTime();
        if (lo.isValid() && (!earliest.isValid() || lo < earliest))
            earliest = lo;
        if (hi.isValid() && (!latest.isValid() || hi > latest))
            latest = hi;
        count += gConnection.exec(QStringLiteral("DELETE FROM Nhatky WHERE ID IN (%1)").arg(marks), params);
    }
    if (count > 0)
        modHethong::GhiNhatky(LogWindow(), QStringLiteral("Xóa"),
                              QStringLiteral("%1 mục, từ %2 đến %3").arg(count).arg(plainTime(earliest), plainTime(latest)));
    tx.commit();
    if (deleted)
        *deleted = count;
    return {};
}

} // namespace modNhatky
