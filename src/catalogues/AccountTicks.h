#pragma once
#include "shared/grid/GridSave.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>

class bmTxCombo;

// The account list of the class, unit, room-group and section dialogs: one
// ticked item per staff account that sees the record (its row of the
// record's rights table with Ok = 1). Administrators and the signed-in
// account are always ticked; unticking one of them is refused with a
// warning. Only an account holding the rights right changes the others, and
// only those it could grant whole (grantrule); any other tick stays as
// loaded, with a warning. Account codes are matched without regard to letter
// case, so an account stored as "Lan" keeps its tick whatever case the
// rights rows hold.
namespace catalogues {

class AccountTicks : public QObject {
    Q_OBJECT
public:
    // table and column: the rights table of the record's kind and its code column.
    AccountTicks(bmTxCombo *combo, const QString &table, const QString &column);
    // Fills the list with every account ticked as stored for the record ("":
    // a record not stored yet, which no account sees); what the save compares with.
    void load(const QString &code = {});
    // The accounts whose tick differs from the load, as rows of the grid save
    // (key: the account; field Ok "1" or "0").
    QVector<gridsave::Row> changed() const;

private:
    void checkChanged();

    bmTxCombo *m_combo;
    QString m_table, m_column;
    QHash<QString, bool> m_loaded; // upper-case account -> stored tick
    bool m_adding = true;
    bool m_restoring = false;
};

// Stores the changed ticks of the record's accounts (AccountTicks::changed)
// through the grid save, inside the record save's transaction, under the
// accounts' lock (the one the accounts window takes): only the changed rows,
// each compared with the tick loaded; one changed elsewhere since (by another
// dialog or the accounts window) refuses the whole save as the record's change
// (recordsave::Stale). A tick the signed-in account may not change (grantrule)
// refuses it too (db::DbError). The administrators (as the accounts hold
// them at the save) and the signed-in account see every record they save:
// their rows are written with Ok = 1 each time, compared with nothing.
// adding: the record is new (the signed-in account may tick who sees it).
void SaveTicks(const QString &table, const QString &column, const QString &code, bool adding, QVector<gridsave::Row> rows);

} // namespace catalogues
