#include "catalogues/AccountTicks.h"

#include "shared/Globals.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modHethong.h"
#include "shared/modMessage.h"

#include <QAbstractItemModel>

namespace catalogues {

AccountTicks::AccountTicks(bmTxCombo *combo) : QObject(combo), m_combo(combo)
{
    m_combo->setCheckBoxes(true);
    connect(m_combo->model(), &QAbstractItemModel::dataChanged, this, [this] { checkChanged(); });
}

void AccountTicks::load(const QSet<QString> &visibleLower)
{
    m_restoring = true;
    m_combo->Clear();
    for (const modHethong::ComboUserItem &item : modHethong::ComboUserItems()) {
        const bool on = item.ticked || visibleLower.contains(item.key.toLower());
        m_combo->AddItem(item.text, -1, on, -1, item.key, item.data);
    }
    m_combo->setText(modHethong::ComboUserCaption());
    m_restoring = false;
}

QVector<QPair<QString, bool>> AccountTicks::ticks() const
{
    QVector<QPair<QString, bool>> out;
    for (int i = 0; i < m_combo->ListCount(); ++i)
        out.append({m_combo->ItemText(i), m_combo->Checked(i) || m_combo->ItemData(i) == 1});
    return out;
}

void AccountTicks::checkChanged()
{
    if (m_restoring)
        return;
    for (int i = 0; i < m_combo->ListCount(); ++i) {
        if (m_combo->ItemData(i) == 1 && !m_combo->Checked(i)) {
            m_restoring = true;
            m_combo->setChecked(i, true);
            m_restoring = false;
            modMessage::MsgWarning(QStringLiteral("Không thể bỏ chọn user hiện tại."));
        }
    }
}

QSet<QString> VisibleAccounts(const QString &table, const QString &column, const QString &code)
{
    QSet<QString> out;
    // Table and column come from the two fixed callers (RightsDonvi/MaDV, RightsLop/MaL).
    gConnection.forEach(QStringLiteral("SELECT MaUser FROM %1 WHERE %2 = ? AND Ok = 1").arg(table, column), {code},
                        [&out](const QSqlQuery &q) { out.insert(q.value(0).toString().trimmed().toLower()); });
    return out;
}

void WriteRights(const QString &table, const QString &column, const QString &code,
                 const QVector<QPair<QString, bool>> &ticks)
{
    for (const auto &t : ticks) {
        const int ok = t.second ? 1 : 0;
        // Account codes compare without regard to case (schema), so a row stored
        // under another case of the code is the account's own.
        if (gConnection.exec(QStringLiteral("UPDATE %1 SET Ok = ?, Nochild = 1, Expand = 1 WHERE MaUser = ? AND %2 = ?")
                                 .arg(table, column),
                             {ok, t.first, code})
            == 0)
            gConnection.exec(QStringLiteral("INSERT INTO %1 (MaUser, %2, Ok, Nochild, Expand) VALUES (?, ?, ?, 1, 1)").arg(table, column),
                             {t.first, code, ok});
    }
}

} // namespace catalogues
