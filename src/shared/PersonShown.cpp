/*
 * Carries a person's identity between three forms: keys in a row map, a compact JSON array of such
 * maps, and the cells of a list's grid. encode builds its maps with put and decode reads them with
 * take, so both share one key order. shown stands apart and lays grid cells over a loaded
 * identity.
 */
#include "shared/PersonShown.h"

#include "shared/controls/bmSheet.h"
#include "shared/grid/GridSave.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace personshown {

namespace {
// put and take match these to the identity's fields by position, so a new or moved key must change
// both, and the loop bound of 4 in put.
const char *const kKeys[] = {"number", "family", "given", "birth"};
}

void put(QVariantMap &row, const persons::Identity &identity)
{
    const QString values[] = {identity.number, identity.family, identity.name, identity.born.toString(Qt::ISODate)};
    for (int i = 0; i < 4; ++i)
        row.insert(QLatin1String(kKeys[i]), values[i]);
}

std::optional<persons::Identity> take(const QVariantMap &row)
{
    QStringList values;
    for (const char *key : kKeys) {
        const auto it = row.constFind(QLatin1String(key));
        // Only a missing key refuses the row: an empty birth passes and gives an invalid date.
        if (it == row.cend())
            return std::nullopt;
        values << it->toString();
    }
    persons::Identity id;
    id.code = row.value(QStringLiteral("code")).toString().trimmed();
    id.number = values.at(0);
    id.family = values.at(1);
    id.name = values.at(2);
    id.born = QDate::fromString(values.at(3), Qt::ISODate);
    return id;
}

QString encode(const QVector<persons::Identity> &shown)
{
    QJsonArray rows;
    for (const persons::Identity &p : shown) {
        QVariantMap row{{QStringLiteral("code"), p.code}};
        put(row, p);
        rows.append(QJsonObject::fromVariantMap(row));
    }
    return QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact));
}

QVector<persons::Identity> decode(const QString &text)
{
    QVector<persons::Identity> out;
    // Text that does not parse yields an empty array, hence no persons.
    for (const QJsonValue &v : QJsonDocument::fromJson(text.toUtf8()).array()) {
        const QVariantMap row = v.toObject().toVariantMap();
        if (std::optional<persons::Identity> p = take(row))
            out << *p;
        else { // carried without who he is: compared as a code alone, refused
            persons::Identity codeAlone;
            codeAlone.code = row.value(QStringLiteral("code")).toString().trimmed();
            out << codeAlone;
        }
    }
    return out;
}

persons::Identity shown(const bmSheet *grid, int row, persons::Identity loaded)
{
    const auto text = [&](const char *column, QString &into) {
        const int col = grid->ColIndex(QLatin1String(column));
        if (col > 0)
            into = gridsave::shownText(grid, row, col);
    };
    text("Maso", loaded.number);
    text("Holot", loaded.family);
    text("Ten", loaded.name);
    const int col = grid->ColIndex(QStringLiteral("Ngaysinh"));
    // The cell is read as day first, unlike the ISO text of put: 05/09/2003 is 5 September. An
    // empty or unreadable cell replaces the loaded date with an invalid one.
    if (col > 0)
        loaded.born = QDate::fromString(gridsave::shownText(grid, row, col).trimmed(), QStringLiteral("dd/MM/yyyy"));
    return loaded;
}

} // namespace personshown
