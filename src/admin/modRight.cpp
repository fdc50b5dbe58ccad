#include "admin/modRight.h"

#include "shared/Globals.h"
#include "shared/GrantRule.h"
#include "shared/RecordSave.h"
#include "shared/db/CodeList.h"
#include "shared/db/Recordset.h"
#include "shared/modDeclares.h"
#include "shared/modHethong.h"

#include <functional>
#include <optional>

namespace modRight {

namespace {

struct TableName {
    const char *table;
    const char *column;
};
constexpr TableName kTables[kGrants] = {
    {"Rights", "MaND"}, {"RightsLop", "MaL"}, {"RightsLopHP", "MaLHP"}, {"RightsDonvi", "MaDV"}, {"RightsNhomphong", "MaNP"}};

QString forUpdate()
{
    return gConnection.isPostgres() ? QStringLiteral(" FOR UPDATE") : QString();
}

Codes grantedCodes(Grant g, const QString &user)
{
    Codes out;
    gConnection.forEach(QStringLiteral("SELECT %1 FROM %2 WHERE MaUser = ? AND Ok = 1").arg(GrantColumn(g), GrantTable(g)),
                        {user}, [&out](const QSqlQuery &q) {
                            const QString code = db::Value(q.value(0)).toString();
                            out.insert(code.toUpper(), code);
                        });
    return out;
}

// Saves and deletes of accounts run one after another, so two of them never
// both count on the other's holder of HT_RIGHT (SQLite's write transaction
// already serialises them).
void lockAccounts()
{
    modHethong::LockAccountNames();
}

bool mayAdminister()
{
    return modDeclares::CheckRight(kHT_RIGHT);
}

bool otherHolder(const QString &name)
{
    return !gConnection
                .scalar(QStringLiteral("SELECT MaUser FROM Rights WHERE MaND = ? AND MaUser <> ? AND Ok = 1 LIMIT 1"),
                        {kHT_RIGHT, name})
                .isNull();
}

// The groups above each group of a self-nested table (units, room groups), up
// to the top ("0"); a loop in the links ends where it closes.
QHash<QString, QString> parentLinks(Grant g)
{
    const bool units = g == Grant::Donvi;
    QHash<QString, QString> up;
    gConnection.forEach(units ? QStringLiteral("SELECT MaDV, MaDVcha FROM Donvi") : QStringLiteral("SELECT MaNP, MaNPcha FROM Nhomphong"),
                        {}, [&up](const QSqlQuery &q) {
                            up.insert(db::Value(q.value(0)).toString().toUpper(), db::Value(q.value(1)).toString());
                        });
    return up;
}

// The account as the comparison sees it: its name's row and the codes it is
// granted in each table, by upper-case code.
recordsave::Snapshot snapshotOf(const Account &a)
{
    recordsave::Snapshot s;
    if (a.name.isEmpty())
        return s;
    s.insert(QStringLiteral("name"), a.fullName);
    s.insert(QStringLiteral("quantri"), a.quantri);
    s.insert(QStringLiteral("doichung"), a.doichung);
    for (Grant g : kAllGrants)
        for (const QString &upper : a.granted[size_t(g)].keys())
            s.insert(GrantTable(g) + QLatin1Char('/') + upper, 1);
    return s;
}

// What a save or delete of an account writes: the account and its grants.
QStringList accountTables()
{
    QStringList out{QStringLiteral("Users")};
    for (Grant g : kAllGrants)
        out << GrantTable(g);
    return out;
}

// Inside the save's (delete's) transaction: the account is stored as the
// editor loaded it, held until the transaction ends; else recordsave::Stale.
void requireAccountAsLoaded(const QString &name, const Account &loaded, bool deleting)
{
    // Loaded as no account, or as another one: nothing of this name to compare.
    if (loaded.name.isEmpty() || loaded.name.compare(name, Qt::CaseInsensitive) != 0)
        throw recordsave::Stale(recordsave::Stale::Deleted, name);
    recordsave::requireAsLoaded(gConnection, QStringLiteral("Users"), QStringLiteral("MaUser"), loaded.name, snapshotOf(loaded),
                                [&loaded] { return snapshotOf(LoadAccount(loaded.name)); }, deleting, accountTables());
}

QString refusedAdministrator()
{
    return QStringLiteral("Chỉ quản trị hệ thống mới được sửa hoặc xóa tài khoản quản trị.");
}

// The first ticked code the saver may not hand out and the account does not
// already hold, named for the message; "" when there is none. Codes the
// account holds stay as they are whoever saves.
QString firstUngrantable(const Grantable &grantable, const std::array<Codes, kGrants> &ticked, const Account &stored)
{
    static const char *const kinds[kGrants] = {"quyền", "lớp", "lớp học phần", "đơn vị", "nhóm phòng"};
    for (Grant g : kAllGrants) {
        QStringList refused;
        const Codes &t = ticked[size_t(g)];
        for (auto it = t.cbegin(); it != t.cend(); ++it)
            if (!grantable.allows(g, it.key()) && !stored.granted[size_t(g)].contains(it.key()))
                refused << it.value();
        if (refused.isEmpty())
            continue;
        refused.sort(Qt::CaseInsensitive);
        QString what = refused.first();
        if (g == Grant::Chucnang) {
            const QString text =
                gConnection.scalar(QStringLiteral("SELECT Noidung FROM Noidung WHERE MaND = ?"), {what}).toString().trimmed();
            if (!text.isEmpty())
                what = QStringLiteral("'%1' (%2)").arg(text, what);
        }
        return QStringLiteral("Bạn không được cấp %1 %2 vì chính bạn không có.").arg(QString::fromUtf8(kinds[int(g)]), what);
    }
    return {};
}

// Sets the account's rows of one table to what is wanted, writing only the
// rows that change: granted codes get Ok = 1 (the row added when missing),
// held codes that may be reset and are not wanted get Ok = 0.
void writeGrants(Grant g, const QString &user, const Codes &wanted, const std::function<bool(const QString &)> &mayReset)
{
    const Codes current = grantedCodes(g, user);
    const QString table = GrantTable(g), column = GrantColumn(g);
    const QString reset = QStringLiteral("UPDATE %1 SET Ok = 0 WHERE MaUser = ? AND %2 = ?").arg(table, column);
    const QString set = g == Grant::Chucnang
                            ? QStringLiteral("INSERT INTO Rights (MaUser, MaND, Ok) VALUES (?, ?, 1) "
                                             "ON CONFLICT (MaUser, MaND) DO UPDATE SET Ok = 1")
                            : QStringLiteral("INSERT INTO %1 (MaUser, %2, Ok, Nochild, Expand) VALUES (?, ?, 1, 1, 1) "
                                             "ON CONFLICT (MaUser, %2) DO UPDATE SET Ok = 1")
                                  .arg(table, column);
    for (auto it = current.cbegin(); it != current.cend(); ++it)
        if (!wanted.contains(it.key()) && mayReset(it.key()))
            gConnection.exec(reset, {user, it.value()});
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        if (!current.contains(it.key()))
            gConnection.exec(set, {user, it.value()});
}

} // namespace

QString LogWindow()
{
    return QStringLiteral("Phân quyền sử dụng");
}

QString GrantTable(Grant g)
{
    return QLatin1String(kTables[int(g)].table);
}

QString GrantColumn(Grant g)
{
    return QLatin1String(kTables[int(g)].column);
}

Codes codes(const QStringList &list)
{
    Codes out;
    for (const QString &c : list)
        out.insert(c.toUpper(), c);
    return out;
}

QStringList LoadUsers()
{
    QStringList out;
    gConnection.forEach(QStringLiteral("SELECT MaUser FROM Users ORDER BY MaUser"), {},
                        [&out](const QSqlQuery &q) { out << db::Value(q.value(0)).toString(); });
    return out;
}

Account LoadAccount(const QString &name)
{
    Account a;
    const db::Recordset rs =
        gConnection.query(QStringLiteral("SELECT MaUser, Name, Quantri, Doichung FROM Users WHERE MaUser = ?"), {name});
    if (rs.isEmpty())
        return a;
    a.name = rs.at(0, 0).toString();
    a.fullName = rs.at(0, 1).toString();
    a.quantri = rs.at(0, 2).toBool();
    a.doichung = rs.at(0, 3).toBool();
    for (Grant g : kAllGrants)
        a.granted[size_t(g)] = grantedCodes(g, a.name);
    return a;
}

QVector<RightNode> RightTree()
{
    QHash<QString, QVector<RightNode>> children; // upper-case parent code -> children in order
    gConnection.forEach(QStringLiteral("SELECT MaND, Noidung, MaNDcha FROM Noidung ORDER BY TT, MaND"), {},
                        [&children](const QSqlQuery &q) {
                            RightNode n;
                            n.code = db::Value(q.value(0)).toString();
                            n.text = db::Value(q.value(1)).toString();
                            n.parent = db::Value(q.value(2)).toString();
                            children[n.parent.toUpper()].append(n);
                        });
    QVector<RightNode> out;
    QSet<QString> seen{QStringLiteral("ROOT")};
    const std::function<void(const QString &, int)> walk = [&](const QString &parent, int depth) {
        for (RightNode n : children.value(parent.toUpper())) {
            if (seen.contains(n.code.toUpper()))
                continue;
            seen.insert(n.code.toUpper());
            n.depth = depth;
            out.append(n);
            walk(n.code, depth + 1);
        }
    };
    walk(QStringLiteral("ROOT"), 1);
    return out;
}

Grantable GrantableBy(const QString &maUser)
{
    Grantable g;
    g.everything = gConnection.scalar(QStringLiteral("SELECT Quantri FROM Users WHERE MaUser = ?"), {maUser}).toBool();
    if (g.everything)
        return g;
    for (Grant t : kAllGrants)
        for (const QString &upper : grantedCodes(t, maUser).keys())
            g.held[size_t(t)].insert(upper);
    return g;
}

bool NameAllowed(const QString &name)
{
    return modHethong::AccountNameProblem(name.trimmed()).isEmpty();
}

bool MayGrantWhole(const Grantable &g, const Account &a)
{
    if (g.everything)
        return true;
    if (a.quantri)
        return false;
    for (Grant t : kAllGrants)
        for (const QString &upper : a.granted[size_t(t)].keys())
            if (!g.allows(t, upper))
                return false;
    return true;
}

QSet<QString> TickableAccounts(const QString &table, const QString &code, const QStringList &accounts)
{
    QSet<QString> out;
    std::optional<Grant> kind;
    for (Grant g : kAllGrants)
        if (g != Grant::Chucnang && GrantTable(g).compare(table, Qt::CaseInsensitive) == 0)
            kind = g;
    if (!kind || accounts.isEmpty() || !mayAdminister())
        return out;
    const Grantable grantable = GrantableBy(gMaUser);
    if (!code.isEmpty() && !grantable.allows(*kind, code))
        return out;
    // What each account holds, read set by set: its flag, then every table's codes.
    QHash<QString, Account> held;
    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaUser"), accounts, p);
    gConnection.forEach(QStringLiteral("SELECT MaUser, Quantri FROM Users WHERE %1").arg(in), p, [&held](const QSqlQuery &q) {
        Account a;
        a.name = db::Value(q.value(0)).toString();
        a.quantri = db::Value(q.value(1)).toBool();
        held.insert(a.name.toUpper(), a);
    });
    for (Grant g : kAllGrants)
        gConnection.forEach(QStringLiteral("SELECT MaUser, %1 FROM %2 WHERE Ok = 1 AND %3").arg(GrantColumn(g), GrantTable(g), in), p,
                            [&held, g](const QSqlQuery &q) {
                                const auto it = held.find(db::Value(q.value(0)).toString().toUpper());
                                if (it == held.end())
                                    return;
                                const QString c = db::Value(q.value(1)).toString();
                                it->granted[size_t(g)].insert(c.toUpper(), c);
                            });
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        if (MayGrantWhole(grantable, it.value()))
            out.insert(it.key());
    return out;
}

namespace {
// The record dialogs' account ticks follow this window's rule.
const bool kTickRule = [] {
    grantrule::registerRule(TickableAccounts);
    return true;
}();
} // namespace

Refusal Save(Edit e)
{
    e.name = e.name.trimmed();
    e.fullName = e.fullName.trimmed();
    if (!e.adding)
        e.name = e.selected.trimmed();
    if (e.name.isEmpty() || e.fullName.isEmpty())
        return {QStringLiteral("Chưa nhập user hoặc họ tên."), QStringLiteral("txtUser")};
    // A stored account keeps its name: only a new name is judged.
    if (e.adding)
        if (const QString problem = modHethong::AccountNameProblem(e.name); !problem.isEmpty())
            return {problem, QStringLiteral("txtUser")};
    const bool keepPassword = e.password.trimmed().isEmpty();
    const Refusal noPassword{QStringLiteral("Chưa nhập mật khẩu."), QStringLiteral("txtPass")};
    if (e.adding && keepPassword)
        return noPassword;
    // The slow hash before the transaction, so nobody waits on it.
    const QString hash = keepPassword ? QString() : modHethong::HashPassword(e.password);

    db::Transaction tx(gConnection);
    lockAccounts();
    if (!mayAdminister())
        return {QStringLiteral("Không được phân quyền sử dụng."), {}};
    const Grantable grantable = GrantableBy(gMaUser);
    // An add has no stored account to compare: its writes are the record save's.
    if (e.adding) {
        // An account added meanwhile under the same name is refused, never written over.
        if (!gConnection.scalar(QStringLiteral("SELECT MaUser FROM Users WHERE MaUser = ?"), {e.name}).isNull())
            return {QStringLiteral("Tên user đã tồn tại."), QStringLiteral("txtUser")};
        if (modHethong::TeacherLoginTaken(e.name))
            return {QStringLiteral("Tên user trùng với mã giáo viên."), QStringLiteral("txtUser")};
        recordsave::adding(gConnection, accountTables());
    } else {
        requireAccountAsLoaded(e.name, e.loaded, false);
    }
    const db::Recordset stored = gConnection.query(
        QStringLiteral("SELECT MaUser, Quantri, Name, Doichung FROM Users WHERE MaUser = ?") + forUpdate(), {e.name});
    const bool exists = !stored.isEmpty();
    if (exists)
        e.name = stored.at(0, 0).toString();
    const bool adminName = e.name.toLower() == kAdminName;
    if (!grantable.everything) {
        // Only an administrator makes or changes administrators.
        if ((exists && stored.at(0, 1).toBool()) || adminName)
            return {refusedAdministrator(), {}};
        e.quantri = false;
    }
    if (!exists && keepPassword)
        return noPassword;
    const Account account = exists ? LoadAccount(e.name) : Account();
    // Whoever sets a password signs in with that account's rights, and a
    // renamed or re-flagged account reads in the log as another: all three
    // only over an account holding nothing the saver could not grant itself.
    if (exists && !grantable.everything && !MayGrantWhole(grantable, account)) {
        if (!keepPassword)
            return {QStringLiteral("Chỉ được đặt mật khẩu cho tài khoản có các quyền và phạm vi mà bạn cũng cấp được."),
                    QStringLiteral("txtPass")};
        if (e.fullName != stored.at(0, 2).toString().trimmed())
            return {QStringLiteral("Chỉ được đổi họ tên của tài khoản có các quyền và phạm vi mà bạn cũng cấp được."),
                    QStringLiteral("txtName")};
        if (e.doichung != stored.at(0, 3).toBool())
            return {QStringLiteral("Chỉ được đổi lựa chọn 'Nhập điểm đối chứng' của tài khoản có các quyền và phạm vi mà bạn cũng cấp được."),
                    QStringLiteral("chkDoichung")};
    }
    // A right or scope the saver may not hand out is refused, never dropped unsaid.
    if (!grantable.everything)
        if (const QString refused = firstUngrantable(grantable, e.ticked, account); !refused.isEmpty())
            return {refused, {}};
    Codes &rights = e.ticked[size_t(Grant::Chucnang)];
    if (adminName) {
        e.quantri = true;
        rights.insert(kHT_RIGHT.toUpper(), kHT_RIGHT);
    }

    // What is granted: the ticked codes the saver may hand out, with the
    // groups above each ticked unit and room group.
    std::array<Codes, kGrants> wanted;
    for (Grant g : kAllGrants) {
        const Codes &ticked = e.ticked[size_t(g)];
        Codes &w = wanted[size_t(g)];
        for (auto it = ticked.cbegin(); it != ticked.cend(); ++it)
            if (grantable.allows(g, it.key()))
                w.insert(it.key(), it.value());
        if (g == Grant::Donvi || g == Grant::Nhomphong) {
            const QHash<QString, QString> up = parentLinks(g);
            const QStringList start = w.values();
            for (const QString &code : start) {
                QString parent = up.value(code.toUpper());
                QSet<QString> seen{code.toUpper()};
                while (!parent.isEmpty() && parent != QLatin1String("0") && !seen.contains(parent.toUpper())) {
                    seen.insert(parent.toUpper());
                    if (grantable.allows(g, parent))
                        w.insert(parent.toUpper(), parent);
                    parent = up.value(parent.toUpper());
                }
            }
        }
    }
    if (!wanted[size_t(Grant::Chucnang)].contains(kHT_RIGHT.toUpper()) && !otherHolder(e.name))
        return {QStringLiteral("Chức năng 'Phân quyền sử dụng' không được phân quyền cho bất kỳ user nào."), {}};

    if (!exists) {
        modHethong::GhiNhatky(LogWindow(), QStringLiteral("Thêm user"), e.name);
        gConnection.exec(QStringLiteral("INSERT INTO Users (MaUser, pass, Name, Quantri, Doichung) VALUES (?, ?, ?, ?, ?)"),
                         {e.name, hash, e.fullName, e.quantri ? 1 : 0, e.doichung ? 1 : 0});
    } else {
        modHethong::GhiNhatky(LogWindow(), QStringLiteral("Sửa user"), e.name);
        if (keepPassword)
            gConnection.exec(QStringLiteral("UPDATE Users SET Name = ?, Quantri = ?, Doichung = ? WHERE MaUser = ?"),
                             {e.fullName, e.quantri ? 1 : 0, e.doichung ? 1 : 0, e.name});
        else
            gConnection.exec(QStringLiteral("UPDATE Users SET pass = ?, Name = ?, Quantri = ?, Doichung = ? WHERE MaUser = ?"),
                             {hash, e.fullName, e.quantri ? 1 : 0, e.doichung ? 1 : 0, e.name});
    }
    for (Grant g : kAllGrants) {
        const QSet<QString> &shown = e.shown[size_t(g)];
        writeGrants(g, e.name, wanted[size_t(g)], [&](const QString &upper) {
            return grantable.everything || (shown.contains(upper) && grantable.allows(g, upper));
        });
    }
    tx.commit();
    return {};
}

Refusal Delete(const QString &name, const Account &loaded)
{
    const QString a = name.trimmed();
    if (a.isEmpty())
        return {QStringLiteral("Chưa chọn tên User."), {}};
    if (a.toLower() == kAdminName)
        return {QStringLiteral("Không thể xóa user Admin."), {}};
    db::Transaction tx(gConnection);
    lockAccounts();
    if (!mayAdminister())
        return {QStringLiteral("Không được phân quyền sử dụng."), {}};
    requireAccountAsLoaded(a, loaded, true);
    const bool administrator =
        gConnection.scalar(QStringLiteral("SELECT Quantri FROM Users WHERE MaUser = ?") + forUpdate(), {a}).toBool();
    const Grantable grantable = GrantableBy(gMaUser);
    if (administrator && !grantable.everything)
        return {refusedAdministrator(), {}};
    // Deleting and making again under the same name would take the account over.
    if (!grantable.everything && !MayGrantWhole(grantable, LoadAccount(a)))
        return {QStringLiteral("Chỉ được xóa tài khoản có các quyền và phạm vi mà bạn cũng cấp được."), {}};
    if (!otherHolder(a))
        return {QStringLiteral("Sau khi xóa user hiện tại chức năng 'Phân quyền sử dụng' không được phân quyền cho bất kỳ user nào."),
                {}};
    // Grade entry and fee collection keep the name of the account that wrote them.
    for (const char *t : {"Nhapdiem", "KetquaLopHP1DC", "KetquaLopHP2DC", "Hocphi"})
        if (!gConnection.scalar(QStringLiteral("SELECT MaUser FROM %1 WHERE MaUser = ? LIMIT 1").arg(QLatin1String(t)), {a})
                 .isNull())
            return {QStringLiteral("Không thể xóa vì user đã nhập điểm hoặc học phí."), {}};
    // The account's log rows stay: the log is the record of what was done.
    for (Grant g : kAllGrants)
        gConnection.exec(QStringLiteral("DELETE FROM %1 WHERE MaUser = ?").arg(GrantTable(g)), {a});
    gConnection.exec(QStringLiteral("DELETE FROM Users WHERE MaUser = ?"), {a});
    modHethong::GhiNhatky(LogWindow(), QStringLiteral("Xóa"), a);
    tx.commit();
    return {};
}

} // namespace modRight
