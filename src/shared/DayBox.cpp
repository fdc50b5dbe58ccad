/*
 * Builds a date box owned by its parent and findable there under the given object name.
 */
#include "shared/DayBox.h"

#include <QDateEdit>

namespace listwin {

QDateEdit *DayBox(QWidget *parent, const QString &name)
{
    auto *box = new QDateEdit(parent);
    box->setObjectName(name);
    box->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    box->setCalendarPopup(true);
    return box;
}

} // namespace listwin
