#pragma once
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVector>

class bmTxCombo;

// The account list of the unit and class dialogs: one ticked item per staff
// account that sees the record. Administrators and the signed-in account are
// always ticked; unticking one of them is refused with a warning. Account
// codes are matched without regard to letter case, so an account stored as
// "Lan" keeps its tick whatever case the rights rows hold.
namespace catalogues {

class AccountTicks : public QObject {
    Q_OBJECT
public:
    explicit AccountTicks(bmTxCombo *combo);
    // Fills the list (LoadComboUser), then ticks the accounts of `visible` (any case).
    void load(const QSet<QString> &visibleLower = {});
    // Each account with its tick, administrators and the signed-in account always ticked.
    QVector<QPair<QString, bool>> ticks() const;

private:
    void checkChanged();

    bmTxCombo *m_combo;
    bool m_restoring = false;
};

// The accounts (lower case) whose rows of a rights table give Ok = 1 for the record.
QSet<QString> VisibleAccounts(const QString &table, const QString &column, const QString &code);
// One rights row per account for the record: Ok as ticked, Nochild and Expand 1.
void WriteRights(const QString &table, const QString &column, const QString &code,
                 const QVector<QPair<QString, bool>> &ticks);

} // namespace catalogues
