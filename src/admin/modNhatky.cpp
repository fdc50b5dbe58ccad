#include "admin/modNhatky.h"

#include "shared/Globals.h"
#include "shared/db/OwnerLock.h"
#include "shared/db/Recordset.h"
#include "shared/modHethong.h"

#include <QDateTime>
#include <QSqlQuery>
#include <algorithm>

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

QVector<UserItem> Items(const QHash<QString, qint64> &counts)
{
    // Both tables are small beside the log: read whole, matched in memory
    // without regard to case, as the database matches names.
    QHash<QString, QString> staff, teachers;
    gConnection.forEach(QStringLiteral("SELECT MaUser, Name FROM Users"), {}, [&staff](const QSqlQuery &q) {
        staff.insert(q.value(0).toString().toUpper(), q.value(1).toString());
    });
    gConnection.forEach(QStringLiteral("SELECT Maso, Hoten FROM Giaovien WHERE Maso IS NOT NULL ORDER BY MaGV"), {},
                        [&teachers](const QSqlQuery &q) {
                            const QString login = q.value(0).toString().toUpper();
                            if (!teachers.contains(login))
                                teachers.insert(login, q.value(1).toString());
                        });
    QStringList keys = counts.keys();
    std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    QVector<UserItem> out;
    qint64 all = 0;
    for (const QString &key : std::as_const(keys)) {
        const QString upper = key.toUpper();
        const auto s = staff.constFind(upper);
        const QString name = s != staff.constEnd() ? s.value() : teachers.value(upper);
        out.append({key, key.toLower() + QStringLiteral(" - ") + name, counts.value(key)});
        all += counts.value(key);
    }
    out.append({kAll, QStringLiteral("Tất cả user"), all});
    return out;
}

QVector<UserItem> Users(const QDate &first, const QDate &last)
{
    db::Params params;
    QHash<QString, qint64> counts;
    gConnection.forEach(QStringLiteral("SELECT MaUser, COUNT(*) FROM Nhatky%1 GROUP BY MaUser").arg(spanWhere(first, last, params)),
                        params, [&counts](const QSqlQuery &q) { counts.insert(q.value(0).toString(), q.value(1).toLongLong()); });
    return Items(counts);
}

QString TimeText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString) {
        // SQLite's "yyyy-MM-dd HH:mm:ss" rearranged without a parse.
        const QString t = value.toString();
        if (t.size() >= 19 && t.at(4) == QLatin1Char('-') && t.at(7) == QLatin1Char('-')) {
            // dd/MM/yyyy - hh:mm:ss from the positions of yyyy-MM-dd hh:mm:ss.
            static constexpr int from[21] = {8, 9, -1, 5, 6, -1, 0, 1, 2, 3, -1, -1, -1, 11, 12, 13, 14, 15, 16, 17, 18};
            static constexpr char fixed[] = "  /  /     -         ";
            QString out(21, Qt::Uninitialized);
            QChar *o = out.data();
            const QChar *in = t.constData();
            for (int i = 0; i < 21; ++i)
                o[i] = from[i] < 0 ? QChar(QLatin1Char(fixed[i])) : in[from[i]];
            return out;
        }
    }
    const QDateTime dt = db::Value(value).toDateTime();
    if (!dt.isValid())
        return {};
    const QDate d = dt.date();
    const QTime tm = dt.time();
    return QString::asprintf("%02d/%02d/%04d - %02d:%02d:%02d", d.day(), d.month(), d.year(), tm.hour(), tm.minute(),
                             tm.second());
}

void Load(const QDate &first, const QDate &last, const QString &user, const std::function<void(const Row &)> &each)
{
    db::Params params;
    QString sql = QStringLiteral("SELECT ID, Thoigian, MaUser, Cuaso, Congviec, Ghichu FROM Nhatky") + spanWhere(first, last, params);
    if (user != kAll) {
        sql += QStringLiteral(" AND MaUser = ?");
        params << user;
    }
    sql += QStringLiteral(" ORDER BY Thoigian DESC, ID DESC");
    // A long span repeats a few accounts, windows and actions: one copy of each.
    QHash<QString, QString> shared;
    const auto once = [&shared](const QString &text) {
        const auto it = shared.constFind(text);
        return it != shared.constEnd() ? it.value() : shared.insert(text, text).value();
    };
    Row r;
    gConnection.forEach(sql, params, [&](const QSqlQuery &q) {
        r.id = q.value(0).toLongLong();
        r.thoigian = TimeText(q.value(1));
        r.key = once(q.value(2).toString());
        r.user = once(r.key.toLower());
        r.cuaso = once(q.value(3).toString());
        r.congviec = once(q.value(4).toString());
        r.ghichu = q.value(5).toString();
        each(r);
    });
}

QVector<Row> Load(const QDate &first, const QDate &last, const QString &user)
{
    QVector<Row> rows;
    Load(first, last, user, [&rows](const Row &r) { rows.append(r); });
    return rows;
}

namespace {
QString adminOnlyText()
{
    return QStringLiteral("Chỉ quản trị hệ thống mới được xóa nhật ký.");
}
} // namespace

QString Delete(const QVector<qint64> &ids, qint64 *deleted)
{
    if (deleted)
        *deleted = 0;
    db::Transaction tx(gConnection);
    // The log is the record of what was done: only an administrator prunes it.
    if (!gLaQuantri || !modHethong::IsQuantri(gMaUser))
        return adminOnlyText();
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

gridsave::Table DeleteTable()
{
    gridsave::Table t;
    // What the delete derives from is the account's right to prune the log,
    // read under the accounts' lock.
    t.lock = [](const QVector<gridsave::Row> &) { db::lockOwners(gConnection, QStringLiteral("Users"), {}); };
    // An entry deleted elsewhere since the load is as good as deleted here:
    // every entry asked for reads as it was loaded (an entry holds nothing
    // the window could have shown stale), so none refuses the others, and
    // the delete counts only what it removed.
    t.read = [](const QVector<gridsave::Row> &rows) {
        if (!gLaQuantri || !modHethong::IsQuantri(gMaUser))
            throw gridsave::Refused(adminOnlyText());
        QHash<QString, QStringList> asked;
        for (const gridsave::Row &r : rows)
            asked.insert(r.id(), r.loaded);
        return asked;
    };
    // The rows go together, in groups.
    t.tables = QStringList{QStringLiteral("Nhatky")};
    t.remove = [](const gridsave::Row &) {};
    t.finish = [](const QVector<gridsave::Row> &rows) {
        QVector<qint64> ids;
        for (const gridsave::Row &r : rows)
            ids << r.key.value(0).toLongLong();
        const QString refused = Delete(ids);
        if (!refused.isEmpty())
            throw gridsave::Refused(refused);
    };
    return t;
}

} // namespace modNhatky
