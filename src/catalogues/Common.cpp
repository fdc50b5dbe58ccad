/*
 * Shared helpers of the catalogue windows: building named controls, reading typed values, checking
 * rights, moving grid rows and running a save. The object names set by the builders are what
 * showFault finds a control by, so the two must agree. wholeNumber and number leave the caller's
 * variable alone when they answer false. runSave holds a BusyCursor around the caller's save and
 * turns a stale record or a database error into a message and false.
 */
#include "catalogues/Common.h"

#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/DbError.h"
#include "shared/db/Recordset.h"
#include "shared/modDeclares.h"
#include "shared/modMessage.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QRegularExpression>
#include <QWidget>

namespace catalogues {

namespace {

// Keeps a dialog busy while a save writes (hourglass, its buttons off) and
// makes it usable again however the save ends.
class BusyCursor {
public:
    explicit BusyCursor(std::initializer_list<QWidget *> controls) : m_controls(controls)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        for (QWidget *w : m_controls)
            w->setEnabled(false);
        // Runs after the buttons are off, so clicks already queued for them have no effect, and
        // the hourglass is painted before the save blocks the event loop.
        QCoreApplication::processEvents();
    }
    ~BusyCursor()
    {
        for (QWidget *w : m_controls)
            w->setEnabled(true);
        QApplication::restoreOverrideCursor();
        QCoreApplication::processEvents();
    }
    // A copy would restore the cursor twice, while Qt keeps override cursors on a stack that needs
    // one restore for one set.
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    QVector<QWidget *> m_controls;
};

} // namespace

QVariant textOrNull(const QString &s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

QString nextSerial(int highest, int width, int last)
{
    // With width 3 and last 999, 7 gives "008" and 999 gives ""; width only pads, so a longer
    // number is not cut.
    if (highest >= last)
        return {};
    return QStringLiteral("%1").arg(highest + 1, width, 10, QLatin1Char('0'));
}

bool codeUsedIn(std::initializer_list<const char *> tables, const char *column, const QString &code)
{
    for (const char *table : tables) {
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ? LIMIT 1").arg(QLatin1String(column), QLatin1String(table));
        if (!gConnection.query(sql, {code}).isEmpty())
            return true;
    }
    return false;
}

QLineEdit *lineEdit(QWidget *parent, const char *name, int minWidth)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (minWidth > 0)
        e->setMinimumWidth(minWidth);
    return e;
}

QPushButton *pushButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QToolButton *toolButton(QWidget *parent, const char *name, int icon, const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(parent->style()->standardIcon(QStyle::StandardPixmap(icon)));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

void layOutDialog(QDialog *d, QFormLayout *form, std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton *b : buttons)
        row->addWidget(b);
    auto *layout = new QVBoxLayout(d);
    layout->addLayout(form);
    layout->addLayout(row);
}

void showFault(QWidget *w, const Fault &f)
{
    modMessage::MsgWarning(f.text);
    if (auto *c = w->findChild<QWidget *>(f.control))
        c->setFocus();
}

// An argument that is absent leaves gThemMoi or key as it was; an "add" other than "1" means
// false.
void takeDialogArgs(const QMap<QString, QString> &args, QString &key)
{
    if (args.contains(QStringLiteral("add")))
        gThemMoi = args.value(QStringLiteral("add")) == QLatin1String("1");
    if (args.contains(QStringLiteral("key")))
        key = args.value(QStringLiteral("key"));
}

void moveRow(bmSheet *grid, int step)
{
    const int r = grid->Row();
    const int to = r + step;
    if (r == 0 || to < 1 || to > grid->Rows())
        return;
    grid->SwapRows(r, to, 2);
    // The selection follows the moved row, so pressing again carries the same row further.
    grid->setRow(to);
    grid->setFocus();
}

QDate parseDate(const QString &text)
{
    const QString t = text.trimmed();
    // "5/3/2024" fails the two-digit pattern and is read by the second one as 5 March.
    for (const char *format : {"dd/MM/yyyy", "d/M/yyyy"}) {
        const QDate d = QDate::fromString(t, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return {};
}

bool wholeNumber(const QString &text, int &value)
{
    // Nine digits at most keep toInt in range: 999999999 is below the int limit of 2147483647.
    static const QRegularExpression re(QStringLiteral("^[+-]?\\d{1,9}$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        return false;
    value = t.toInt();
    return true;
}

bool number(const QString &text, double &value)
{
    // Takes "5.", ".5" and "-1.25"; refuses a lone ".", "1,5" and "1e5".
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
    // Wednesday is 3 and reads "Thứ 4". The date must be valid, since Qt answers 0 for an invalid
    // one.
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

bool runSave(std::initializer_list<QWidget *> buttons, const std::function<void()> &save, const QString &what,
             const std::function<void(const recordsave::Stale &)> &reload)
{
    try {
        // Destroyed as an exception leaves the try block, so the buttons work again and the
        // hourglass is gone before a handler shows its message.
        BusyCursor busy(buttons);
        save();
        return true;
    } catch (const recordsave::Stale &e) {
        // A missing reload is passed on as an empty function, not as a lambda that would throw
        // when called.
        recordsave::refuse(e, what.isEmpty() ? QStringLiteral("Dữ liệu này") : what,
                           reload ? std::function<void()>([&reload, &e] { reload(e); }) : std::function<void()>());
        return false;
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: ") + e.text());
        return false;
    }
}

} // namespace catalogues
