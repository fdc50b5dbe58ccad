#include "catalogues/Common.h"

#include "shared/modDeclares.h"
#include "shared/modMessage.h"

#include <QApplication>
#include <QRegularExpression>
#include <QWidget>

namespace catalogues {

QDate parseDate(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *format : {"dd/MM/yyyy", "d/M/yyyy"}) {
        const QDate d = QDate::fromString(t, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return {};
}

bool wholeNumber(const QString &text, int &value)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?\\d{1,9}$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        return false;
    value = t.toInt();
    return true;
}

bool number(const QString &text, double &value)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        return false;
    value = t.toDouble();
    return true;
}

QString tenThu(const QDate &d)
{
    const int day = d.dayOfWeek(); // 1 Monday .. 7 Sunday
    return day == 7 ? QStringLiteral("Chủ nhật") : QStringLiteral("Thứ %1").arg(day + 1);
}

bool requireRight(const QString &maND)
{
    if (modDeclares::CheckRight(maND))
        return true;
    modMessage::MsgWarning(QStringLiteral("Không được phân quyền sử dụng."));
    return false;
}

bool requireAnyRight(const QString &first, const QString &second)
{
    if (modDeclares::CheckRight(first) || modDeclares::CheckRight(second))
        return true;
    modMessage::MsgWarning(QStringLiteral("Không được phân quyền sử dụng."));
    return false;
}

BusyCursor::BusyCursor(std::initializer_list<QWidget *> controls) : m_controls(controls)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (QWidget *w : m_controls)
        w->setEnabled(false);
    QCoreApplication::processEvents();
}

BusyCursor::~BusyCursor()
{
    for (QWidget *w : m_controls)
        w->setEnabled(true);
    QApplication::restoreOverrideCursor();
    QCoreApplication::processEvents();
}

} // namespace catalogues
