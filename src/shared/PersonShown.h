#pragma once
// A person (student or teacher) as a list loaded him. His code names nobody
// for long: a moved or deleted person's code is given at once to the next
// one, and a number may be empty. What no other person holds at once is the
// code with his number, family name, name and date of birth, so a list reads
// these with every row whether or not it shows them, and whatever acts on the
// row compares them under its lock.
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class QSqlQuery;
class bmSheet;

namespace personshown {

// The identity's columns of Sinhvien and Giaovien, in the order read() takes them.
QString columns(const QString &alias = {});
// The identity from four result columns beginning at `at`: number, family
// name, name, date of birth (yyyy-MM-dd, "" when none).
QStringList read(const QSqlQuery &q, int at);
// Kept in a list's shown row ("number", "family", "given", "birth"), and
// taken back: nullopt when the row does not carry it whole.
void put(QVariantMap &row, const QStringList &identity);
std::optional<QStringList> take(const QVariantMap &row);
// A list row's identity: as loaded, with what the list's own columns of it
// (named Maso, Holot, Ten, Ngaysinh) show as loaded or saved since, so a
// person the list itself changed is still the one it shows.
QStringList shown(const bmSheet *grid, int row, QStringList loaded);
// The same person: the number as codes compare, names as written, the same day.
bool same(const QStringList &shown, const QStringList &stored);
// How a refusal names him: "name (number)" as loaded; his code when both are empty.
QString name(const QStringList &identity, const QString &code);

} // namespace personshown
