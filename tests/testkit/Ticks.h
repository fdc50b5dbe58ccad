#pragma once
// The account ticks a record dialog hands to its save: loaded for the record
// as the dialog loads them, then the accounts in `on` ticked and those in
// `off` unticked as a user would.
#include "catalogues/AccountTicks.h"
#include "shared/controls/bmTxCombo.h"

#include <QStringList>

namespace testkit {

inline QVector<gridsave::Row> tickedRows(const QString &table, const QString &column, const QString &code,
                                         const QStringList &on, const QStringList &off = {})
{
    bmTxCombo combo;
    catalogues::AccountTicks ticks(&combo, table, column);
    ticks.load(code);
    for (const QStringList *list : {&on, &off})
        for (const QString &account : *list) {
            const int i = combo.FindItem(account, bmTxCombo::bmSItemText);
            if (i >= 0)
                combo.setChecked(i, list == &on);
        }
    return ticks.changed();
}

} // namespace testkit
