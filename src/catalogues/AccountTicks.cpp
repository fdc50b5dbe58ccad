#include "catalogues/AccountTicks.h"

#include "shared/Globals.h"
#include "shared/GrantRule.h"
#include "shared/RecordSave.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/CodeList.h"
#include "shared/db/Value.h"
#include "shared/modHethong.h"
#include "shared/modMessage.h"

#include <QAbstractItemModel>
#include <QSqlQuery>

namespace catalogues {

namespace {

// An item's data: an account always ticked, or one whose tick stays as loaded.
constexpr qint64 kAlways = 1;
constexpr qint64 kKept = 2;

QString tick(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

AccountTicks::AccountTicks(bmTxCombo *combo, const QString &table, const QString &column)
    : QObject(combo), m_combo(combo), m_table(table), m_column(column)
{
    m_combo->setCheckBoxes(true);
    connect(m_combo->model(), &QAbstractItemModel::dataChanged, this, [this] { checkChanged(); });
}

void AccountTicks::load(const QString &code)
{
    m_restoring = true;
    m_adding = code.isEmpty();
    m_loaded.clear();
    m_combo->Clear();
    QSet<QString> visible;
    if (!code.isEmpty())
        // Table and column come from the four fixed callers.
        gConnection.forEach(QStringLiteral("SELECT MaUser FROM %1 WHERE %2 = ? AND Ok = 1").arg(m_table, m_column), {code},
                            [&visible](const QSqlQuery &q) { visible.insert(q.value(0).toString().trimmed().toUpper()); });
    const QVector<modHethong::ComboUserItem> items = modHethong::ComboUserItems();
    QStringList accounts;
    for (const modHethong::ComboUserItem &item : items)
        accounts << item.key;
    const QSet<QString> tickable = grantrule::tickable(m_table, code, accounts);
    for (const modHethong::ComboUserItem &item : items) {
        const QString account = item.key.toUpper();
        const bool stored = visible.contains(account);
        m_loaded.insert(account, stored);
        const qint64 data = item.ticked ? kAlways : tickable.contains(account) ? 0 : kKept;
        m_combo->AddItem(item.text, -1, item.ticked || stored, -1, item.key, data);
    }
    m_combo->setText(modHethong::ComboUserCaption());
    m_restoring = false;
}

QVector<gridsave::Row> AccountTicks::changed() const
{
    QVector<gridsave::Row> out;
    for (int i = 0; i < m_combo->ListCount(); ++i) {
        const QString account = m_combo->ItemText(i);
        const bool always = m_combo->ItemData(i) == kAlways;
        const bool now = m_combo->Checked(i) || always;
        const bool was = m_loaded.value(account.toUpper());
        // A new record is seen by its creator and the administrators; a
        // stored one keeps their rows as they are.
        if (now == was || (always && !m_adding))
            continue;
        gridsave::Row r;
        r.gridRow = i + 1;
        r.key = QStringList{account};
        r.name = account;
        r.loaded = QStringList{tick(was)};
        r.values = r.shown = QStringList{tick(now)};
        out << r;
    }
    return out;
}

void AccountTicks::checkChanged()
{
    if (m_restoring)
        return;
    for (int i = 0; i < m_combo->ListCount(); ++i) {
        const qint64 data = m_combo->ItemData(i);
        const bool was = m_loaded.value(m_combo->ItemText(i).toUpper());
        if (data == kAlways && !m_combo->Checked(i)) {
            m_restoring = true;
            m_combo->setChecked(i, true);
            m_restoring = false;
            modMessage::MsgWarning(QStringLiteral("Không thể bỏ chọn user hiện tại."));
        } else if (data == kKept && m_combo->Checked(i) != was) {
            m_restoring = true;
            m_combo->setChecked(i, was);
            m_restoring = false;
            modMessage::MsgWarning(QStringLiteral("Chỉ được chọn hoặc bỏ chọn tài khoản có các quyền và phạm vi mà bạn cũng cấp được."));
        }
    }
}

void SaveTicks(const QString &table, const QString &column, const QString &code, bool adding, QVector<gridsave::Row> rows)
{
    // The accounts window and the record dialogs write an account's views one after another.
    modHethong::LockAccountNames();
    // Administrators and the signed-in account always see the record: their
    // rows are written with Ok = 1 at every save, an administrator made since
    // the dialog loaded as well. Any other tick is the granting account's to
    // change, and only when it changed.
    QSet<QString> always;
    QStringList alwaysAccounts;
    gConnection.forEach(QStringLiteral("SELECT MaUser FROM Users WHERE Quantri = 1 OR MaUser = ?"), {gMaUser},
                        [&](const QSqlQuery &q) {
                            const QString account = db::Value(q.value(0)).toString();
                            always.insert(account.toUpper());
                            alwaysAccounts << account;
                        });
    QStringList accounts;
    for (const gridsave::Row &r : std::as_const(rows))
        accounts << r.key.value(0);
    const QSet<QString> tickable = grantrule::tickable(table, adding ? QString() : code, accounts);
    QSet<QString> listed;
    for (const gridsave::Row &r : std::as_const(rows)) {
        const QString account = r.key.value(0).toUpper();
        listed.insert(account);
        const bool allowed = always.contains(account) ? r.values.value(0) == QLatin1String("1") : tickable.contains(account);
        if (!allowed)
            throw db::DbError(QStringLiteral("Bạn không được đổi quyền xem của tài khoản %1: chỉ được chọn hoặc bỏ chọn tài khoản có các "
                                             "quyền và phạm vi mà bạn cũng cấp được. Dữ liệu chưa được lưu.")
                                  .arg(r.key.value(0)));
    }
    for (const QString &account : std::as_const(alwaysAccounts)) {
        if (listed.contains(account.toUpper()))
            continue;
        gridsave::Row r;
        r.key = QStringList{account};
        r.name = account;
        r.values = r.shown = QStringList{tick(true)};
        rows << r;
    }
    // Written whatever they held: "0" as loaded makes the write, and the
    // compare below passes them.
    for (gridsave::Row &r : rows)
        if (always.contains(r.key.value(0).toUpper()))
            r.loaded = QStringList{tick(false)};
    gridsave::Columns c;
    c.table = table;
    c.keys = QStringList{QStringLiteral("MaUser")};
    c.fixed = {{column, code}};
    c.columns = {{QStringLiteral("Ok"), gridsave::Kind::Flag}};
    // An account without a row for the record sees it not; a row is made for a tick.
    c.owner = QStringLiteral("Users");
    c.create = [table, column, code](const gridsave::Row &r) {
        gConnection.exec(QStringLiteral("INSERT INTO %1 (MaUser, %2, Ok, Nochild, Expand) VALUES (?, ?, 0, 1, 1)").arg(table, column),
                         {r.key.value(0), code});
    };
    gridsave::Table t = gridsave::columnsTable(c, QStringLiteral("%1"));
    t.lock = [](const QVector<gridsave::Row> &) { modHethong::LockAccountNames(); };
    // An always-seeing account's row holds nothing of another's to keep:
    // only whether its account still exists is compared.
    t.read = [read = t.read, always](const QVector<gridsave::Row> &rows) {
        QHash<QString, QStringList> stored = read(rows);
        for (const gridsave::Row &r : rows)
            if (always.contains(r.key.value(0).toUpper()) && stored.contains(r.id()))
                stored[r.id()] = r.loaded;
        return stored;
    };
    try {
        gridsave::save(t, rows);
    } catch (const gridsave::Refused &e) {
        // A tick changed (or an account deleted) since the dialog loaded: the
        // record is not as loaded, and the dialog offers it again, naming the accounts.
        throw recordsave::Stale(recordsave::Stale::Changed, code, {}, QStringLiteral("quyền xem của tài khoản %1").arg(e.text()));
    }
}

} // namespace catalogues
