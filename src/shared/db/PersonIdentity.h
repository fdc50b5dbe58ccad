#pragma once
// Who a student's or teacher's row is. Codes are reused at once: a student who
// leaves a class frees his code and the next student moved in takes it, a
// deleted teacher's code goes to the unit's next new teacher. So a code alone
// never says which person a window showed: a row carries, as its window
// loaded it, the code together with the person's number, family name, name
// and date of birth (a number may be empty), and a save compares all of them
// under its lock before it writes onto or removes anything of that person.
#include "shared/db/Connection.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class QSqlQuery;

namespace persons {

enum class Kind { Student, Teacher };

struct Identity {
    QString code;   // the code the row was found by
    QString number; // Maso
    QString family; // Holot
    QString name;   // Ten
    QDate born;     // Ngaysinh

    bool known() const { return !code.isEmpty(); }
    // The same person as stored: the same code (as the database compares
    // codes) and the same number, names and date of birth.
    bool sameAs(const Identity &other) const;
    // How refusals name the person: "Nguyễn Văn An (2201001)"; the number
    // alone without a name, the code without either.
    QString shown() const;
};

// Identities as a window loaded them, by code in upper case.
using Loaded = QHash<QString, Identity>;
void add(Loaded &loaded, const Identity &identity);
Identity find(const Loaded &loaded, const QString &code);
// The identities of a load's rows, each of which holds its `person`.
template <typename Rows>
Loaded loadedOf(const Rows &rows)
{
    Loaded out;
    for (const auto &r : rows)
        add(out, r.person);
    return out;
}

// The person table and its code column.
QString table(Kind kind);
QString keyColumn(Kind kind);
// The kind whose person table (Sinhvien, Giaovien) or code column (MaSV,
// MaGV) this is.
std::optional<Kind> kindOfTable(const QString &table);
std::optional<Kind> kindOfKey(const QString &column);

// The identity columns besides the code, as the person tables name them.
const QStringList &columnNames();
// The select list a load reads with its rows: "SV.Maso, SV.Holot, SV.Ten,
// SV.Ngaysinh" for alias "SV" (no alias: the bare names).
QString columns(const QString &alias = {});
// The identity of a row read with columns() from `first` on, found by code.
Identity fromQuery(const QSqlQuery &q, int first, const QString &code);
Identity fromValues(const QString &code, const QVariant &number, const QVariant &family, const QVariant &name,
                    const QVariant &born);

// The stored identities of these codes, read in one statement; a code no
// person holds is left out.
Loaded read(db::Connection &c, Kind kind, const QStringList &codes);

// Of identities a window loaded, the positions of those not stored as loaded
// now (gone, the code held by another person, or changed), read in one
// statement. An identity not known (no code) is among them: what cannot be
// compared is never taken as the same.
QVector<int> notAsLoaded(db::Connection &c, Kind kind, const QVector<Identity> &loaded);

// Of codes a window offered for the user to choose (a combo's or a grid
// look-up's teachers, offered as read then), how the window named each one
// not stored as offered now (gone, or his code another's), each once; a code
// not among those offered has nothing to compare and is given by its code.
// Empty codes are no choice.
QStringList notAsOffered(db::Connection &c, Kind kind, const QStringList &codes, const Loaded &offered);

} // namespace persons
