#pragma once
#include "shared/grid/GridSave.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>
#include <functional>

// The activity log (Nhatky) as its viewer reads and prunes it. A span of days
// runs from the start of its first day up to, not including, the start of the
// day after its last, so every row of the last day is in it.
namespace modNhatky {

QString LogWindow(); // "Nhật ký sử dụng"
// The chooser's key that stands for every account.
inline const QString kAll = QStringLiteral("All");

struct UserItem {
    QString key;  // the account name as stored
    QString text; // the name in lower case, " - " and the person's name
    qint64 rows = 0; // its log rows in the span
};
// One item per account with log rows in the span, in name order, then "Tất
// cả user" for all. A staff account's name is Users.Name, a teacher's
// Giaovien.Hoten of the login; empty when neither knows the account.
QVector<UserItem> Users(const QDate &first, const QDate &last);
// The same items for accounts already counted (account as stored -> rows).
QVector<UserItem> Items(const QHash<QString, qint64> &counts);

struct Row {
    qint64 id = 0;
    QString thoigian; // dd/MM/yyyy - hh:mm:ss
    QString key;      // the account as stored
    QString user;     // lower case
    QString cuaso, congviec, ghichu;
};
} // namespace modNhatky
Q_DECLARE_TYPEINFO(modNhatky::Row, Q_RELOCATABLE_TYPE);
namespace modNhatky {
// The rows of the span, of one account (kAll: every account), newest first.
// Texts that repeat (accounts, windows, actions) share one copy.
QVector<Row> Load(const QDate &first, const QDate &last, const QString &user);
void Load(const QDate &first, const QDate &last, const QString &user, const std::function<void(const Row &)> &each);
// "dd/MM/yyyy - hh:mm:ss" of a time as either engine hands it back.
QString TimeText(const QVariant &value);

// Deletes the rows with these ids and writes one log entry naming how many
// went and the span of their times, in one transaction. Only an administrator
// may: otherwise nothing is deleted and the refusal's text is returned. Sets
// *deleted to the number of rows deleted.
QString Delete(const QVector<qint64> &ids, qint64 *deleted = nullptr);

// The viewer's Delete through the grid save's (gridsave::erase): a row's key
// is its ID and it has no fields; each entry given goes, and one already
// deleted elsewhere since the load refuses nothing; then Delete above, its
// refusal thrown as gridsave::Refused.
gridsave::Table DeleteTable();

} // namespace modNhatky
