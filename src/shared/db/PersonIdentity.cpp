/*
 * Builds identities from stored rows and tells which of those a window holds no longer match the
 * database. read fetches the current rows into a map keyed by trimmed, upper-case code;
 * notAsLoaded compares a list against that map by position; notAsOffered first finds what was
 * offered for each chosen code, then turns the failing positions into names to show. An identity
 * with an empty code counts as unknown and fails each comparison, which notAsOffered relies on.
 */
#include "shared/db/PersonIdentity.h"

#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/Value.h"

#include <QSqlQuery>

namespace persons {

// Only the code ignores case: "gv01" matches "GV01", but a name stored as "an" no longer matches
// "An". Two missing dates of birth are equal.
bool Identity::sameAs(const Identity &other) const
{
    // Codes compare as the database compares them; the rest as stored (a
    // Null and an empty text are one value).
    return code.compare(other.code, Qt::CaseInsensitive) == 0 && number == other.number && family == other.family
           && name == other.name && born == other.born;
}

QString Identity::shown() const
{
    // simplified() also drops the joining blank when either part is empty, so who is empty only if
    // both are.
    const QString who = (family + QLatin1Char(' ') + name).simplified();
    const QString no = number.trimmed();
    if (who.isEmpty())
        return no.isEmpty() ? code : no;
    return no.isEmpty() ? who : QStringLiteral("%1 (%2)").arg(who, no);
}

// A second identity whose code differs only in case or outer blanks replaces the first.
void add(Loaded &loaded, const Identity &identity)
{
    loaded.insert(identity.code.trimmed().toUpper(), identity);
}

// A code not in the map gives a default Identity, whose known() is false, so callers test that
// instead of a null.
Identity find(const Loaded &loaded, const QString &code)
{
    return loaded.value(code.trimmed().toUpper());
}

QString table(Kind kind)
{
    return kind == Kind::Student ? QStringLiteral("Sinhvien") : QStringLiteral("Giaovien");
}

QString keyColumn(Kind kind)
{
    return kind == Kind::Student ? QStringLiteral("MaSV") : QStringLiteral("MaGV");
}

std::optional<Kind> kindOfTable(const QString &name)
{
    for (Kind k : {Kind::Student, Kind::Teacher})
        if (name.compare(table(k), Qt::CaseInsensitive) == 0)
            return k;
    return std::nullopt;
}

std::optional<Kind> kindOfKey(const QString &column)
{
    for (Kind k : {Kind::Student, Kind::Teacher})
        if (column.compare(keyColumn(k), Qt::CaseInsensitive) == 0)
            return k;
    return std::nullopt;
}

// The order is a contract: fromQuery reads these by position, and read() treats the last one as
// the date of birth.
const QStringList &columnNames()
{
    static const QStringList names{QStringLiteral("Maso"), QStringLiteral("Holot"), QStringLiteral("Ten"),
                                   QStringLiteral("Ngaysinh")};
    return names;
}

QString columns(const QString &alias)
{
    QStringList out;
    for (const QString &n : columnNames())
        out << (alias.isEmpty() ? n : alias + QLatin1Char('.') + n);
    return out.join(QStringLiteral(", "));
}

// Trimming the code makes a blank one empty, so known() is false for it.
Identity fromValues(const QString &code, const QVariant &number, const QVariant &family, const QVariant &name,
                    const QVariant &born)
{
    Identity id;
    id.code = code.trimmed();
    id.number = db::Value(number).toString();
    id.family = db::Value(family).toString();
    id.name = db::Value(name).toString();
    id.born = db::Value(db::Connection::dateValue(born)).toDate();
    return id;
}

// Takes four columns in the order of columnNames(): with first = 1, as in read(), the number is
// column 1 and the date of birth column 4.
Identity fromQuery(const QSqlQuery &q, int first, const QString &code)
{
    return fromValues(code, q.value(first), q.value(first + 1), q.value(first + 2), q.value(first + 3));
}

Loaded read(db::Connection &c, Kind kind, const QStringList &codes)
{
    Loaded out;
    QStringList wanted;
    for (const QString &code : codes)
        if (!code.trimmed().isEmpty())
            wanted << code.trimmed();
    wanted.removeDuplicates();
    // With nothing to look for, no statement is sent.
    if (wanted.isEmpty())
        return out;
    db::Params p;
    const QString key = keyColumn(kind);
    // The day of birth is compared by its day alone: read as a day, it costs
    // PostgreSQL's driver no time-zone lookup per person.
    QStringList cols = columnNames();
    // cols is a copy, so the shared list keeps its plain column name.
    cols.last() = db::dialect::dayValue(c, cols.last());
    const QString sql = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4")
                            .arg(key, cols.join(QStringLiteral(", ")), table(kind), db::codelist::inOne(c, key, wanted, p));
    // The code is taken from the row, not from the request, so it has the stored spelling.
    c.forEach(sql, p, [&out](const QSqlQuery &q) { add(out, fromQuery(q, 1, db::Value(q.value(0)).toString())); });
    return out;
}

QVector<int> notAsLoaded(db::Connection &c, Kind kind, const QVector<Identity> &loaded)
{
    QStringList codes;
    for (const Identity &id : loaded)
        codes << id.code;
    const Loaded stored = read(c, kind, codes);
    QVector<int> out;
    for (int i = 0; i < loaded.size(); ++i) {
        const Identity &was = loaded.at(i);
        const auto now = stored.constFind(was.code.trimmed().toUpper());
        // The order matters: now may be dereferenced only once it is known not to be the end.
        if (!was.known() || now == stored.cend() || !was.sameAs(*now))
            out << i;
    }
    return out;
}

QStringList notAsOffered(db::Connection &c, Kind kind, const QStringList &codes, const Loaded &offered)
{
    QVector<Identity> loaded;
    QStringList asked;
    for (const QString &code : codes) {
        if (code.trimmed().isEmpty())
            continue;
        Identity id = find(offered, code);
        // Only the number is filled in; the code stays empty, so notAsLoaded is sure to report
        // this entry and shown() gives the typed code.
        if (!id.known())
            id.number = code.trimmed(); // named by the code, never taken as the same
        loaded << id;
    }
    QStringList out;
    // The positions count within loaded, which skips blank codes, so they must not be used on
    // codes: for "", "GV1" position 0 is GV1.
    for (int i : notAsLoaded(c, kind, loaded))
        if (!out.contains(loaded.at(i).shown()))
            out << loaded.at(i).shown();
    return out;
}

} // namespace persons
