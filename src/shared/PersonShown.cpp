#include "shared/PersonShown.h"

#include "shared/controls/bmSheet.h"
#include "shared/db/Connection.h"
#include "shared/grid/GridSave.h"
#include "shared/db/Value.h"

#include <QDateTime>
#include <QSqlQuery>

namespace personshown {

namespace {
const char *const kKeys[] = {"number", "family", "given", "birth"};
}

QString columns(const QString &alias)
{
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return QStringLiteral("%1Maso, %1Holot, %1Ten, %1Ngaysinh").arg(a);
}

QStringList read(const QSqlQuery &q, int at)
{
    QStringList out;
    for (int i = 0; i < 3; ++i)
        out << db::Value(q.value(at + i)).toString();
    const QVariant birth = db::Connection::dateValue(q.value(at + 3));
    QString day;
    if (birth.typeId() == QMetaType::QDateTime || birth.typeId() == QMetaType::QDate)
        day = birth.toDate().toString(Qt::ISODate);
    else
        day = db::Value(birth).toString(); // not a day: kept as read, compared as such
    out << day;
    return out;
}

void put(QVariantMap &row, const QStringList &identity)
{
    for (int i = 0; i < 4; ++i)
        row.insert(QLatin1String(kKeys[i]), identity.value(i));
}

std::optional<QStringList> take(const QVariantMap &row)
{
    QStringList out;
    for (const char *key : kKeys) {
        const auto it = row.constFind(QLatin1String(key));
        if (it == row.cend())
            return std::nullopt;
        out << it->toString();
    }
    return out;
}

QStringList shown(const bmSheet *grid, int row, QStringList loaded)
{
    static const char *const kColumns[] = {"Maso", "Holot", "Ten", "Ngaysinh"};
    while (loaded.size() < 4)
        loaded << QString();
    for (int i = 0; i < 4; ++i) {
        const int col = grid->ColIndex(QLatin1String(kColumns[i]));
        if (col <= 0)
            continue;
        const QString text = gridsave::shownText(grid, row, col).trimmed();
        if (i < 3) {
            loaded[i] = text;
            continue;
        }
        const QDate day = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
        loaded[i] = text.isEmpty() ? QString() : day.isValid() ? day.toString(Qt::ISODate) : text;
    }
    return loaded;
}

bool same(const QStringList &shown, const QStringList &stored)
{
    if (shown.size() != 4 || stored.size() != 4)
        return false;
    return shown.at(0).trimmed().compare(stored.at(0).trimmed(), Qt::CaseInsensitive) == 0
           && shown.at(1).simplified() == stored.at(1).simplified() && shown.at(2).simplified() == stored.at(2).simplified()
           && shown.at(3) == stored.at(3);
}

QString name(const QStringList &identity, const QString &code)
{
    QString who = (identity.value(1) + QLatin1Char(' ') + identity.value(2)).simplified();
    const QString number = identity.value(0).trimmed();
    if (!number.isEmpty())
        who = who.isEmpty() ? number : QStringLiteral("%1 (%2)").arg(who, number);
    return who.isEmpty() ? code : who;
}

} // namespace personshown
